#include "base/OwnedTempFile.h"

#include "base/ProcessIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;
const QByteArray kPrefix = QByteArrayLiteral("tessaview-");

QByteArray readFirstLine(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readLine(256).trimmed();
}

// The machine (its id, else its host name) and the pid namespace: files of
// another place name processes this one cannot look up.
QByteArray placeTag()
{
    static const QByteArray tag = [] {
        QByteArray machine = readFirstLine("/etc/machine-id");
        if (machine.isEmpty())
            machine = readFirstLine("/var/lib/dbus/machine-id");
        if (machine.isEmpty()) {
            char host[256] = {};
            if (::gethostname(host, sizeof host - 1) == 0)
                machine = host;
        }
        const QByteArray place = machine + '\n' + ThisProcessIdentity().pidNamespace;
        const QByteArray digest = QCryptographicHash::hash(place, QCryptographicHash::Sha256);
        return digest.left(4).toHex();
    }();
    return tag;
}

// "<pid>-<start>-<place>-" of this process; the start is "0" when /proc
// cannot say, which no sweep takes for a process that ended.
QByteArray ownerPart()
{
    static std::mutex mutex;
    static pid_t cachedPid = 0;
    static QByteArray cached;
    const std::lock_guard<std::mutex> lock(mutex);
    if (cachedPid != ::getpid()) {
        const ProcessIdentity self = ThisProcessIdentity();
        cachedPid = ::getpid();
        cached = self.pid + '-' + (self.start.isEmpty() ? QByteArray("0") : self.start) + '-' + placeTag() + '-';
    }
    return cached;
}

constexpr qsizetype kNameBytes = 80;

// ".<target's name cut to kNameBytes>." before our part; "." for no name.
QByteArray namePart(const QString& target)
{
    QByteArray name = QFile::encodeName(target.mid(target.lastIndexOf(u'/') + 1));
    if (name.size() > kNameBytes) {
        qsizetype cut = kNameBytes;
        // Not inside a character of several bytes.
        while (cut > 0 && (static_cast<unsigned char>(name.at(cut)) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    return name.isEmpty() ? QByteArray(".") : '.' + name + '.';
}

QByteArray nameWith(const QString& target, quint32 random)
{
    return namePart(target) + kPrefix + ownerPart() + QByteArray::number(random, 16).rightJustified(8, '0') + ".tmp";
}

// Each folder is swept once per process, the first time a file is made in it.
bool firstTimeIn(const QString& folder)
{
    static std::mutex mutex;
    static QSet<QString> swept;
    const std::lock_guard<std::mutex> lock(mutex);
    if (swept.contains(folder))
        return false;
    swept.insert(folder);
    return true;
}

// Removes a lock file of this user that no process holds. One that is taken
// meanwhile is left to its holder, which sees by its name that the file it
// holds is gone (AppendLock).
bool removeFreeLockFile(int dirFd, const char* name)
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        removed = ::unlinkat(dirFd, name, 0) == 0;
    ::close(fd);
    return removed;
}

} // namespace

QString AppendLockFileName(const QString& target)
{
    return QFile::decodeName(namePart(target) + kPrefix + "lock");
}

QString OwnedTempFileName(const QString& target, quint32 random)
{
    return QFile::decodeName(nameWith(target, random));
}

namespace {

// Makes a name of this process's beside `target` with `make`, which gives
// -1 with errno set when the name could not be made; the result of the
// first that did not fail with EEXIST.
template <typename Make>
int makeOwnedName(const QString& target, QByteArray& path, Make make)
{
    const qsizetype slash = target.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : target.left(slash + 1);
    const QString cleaned = folder.isEmpty() ? QStringLiteral(".") : QDir::cleanPath(folder);
    if (firstTimeIn(cleaned))
        RemoveStaleTempFiles(cleaned);
    const QByteArray stem = QFile::encodeName(folder);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray candidate = stem + nameWith(target, QRandomGenerator::global()->generate());
        const int made = make(candidate);
        if (made >= 0) {
            path = candidate;
            return made;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

int OpenOwnedTempFile(const QString& target, mode_t mode, QByteArray& path)
{
    return makeOwnedName(target, path, [mode](const QByteArray& candidate) {
        return ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    });
}

bool LinkOwnedTempFile(const QString& target, QByteArray& path)
{
    const QByteArray existing = QFile::encodeName(target);
    return makeOwnedName(target, path, [&existing](const QByteArray& candidate) {
               return ::link(existing.constData(), candidate.constData());
           })
           == 0;
}

bool IsOwnedTempFileOfThisProcess(const QString& path)
{
    const QByteArray name = QFile::encodeName(path.mid(path.lastIndexOf(u'/') + 1));
    const QByteArray mine = '.' + kPrefix + ownerPart();
    const qsizetype at = name.lastIndexOf(mine);
    if (!name.startsWith('.') || at < 0)
        return false;
    // The random part: eight hex digits, then ".tmp".
    const QByteArray rest = name.mid(at + mine.size());
    if (rest.size() != 12 || !rest.endsWith(".tmp"))
        return false;
    for (const char c : rest.left(8))
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

QStringList RemoveStaleTempFiles(const QString& folder)
{
    static const QRegularExpression ownName(
        QStringLiteral("^\\.(?:.*\\.)?tessaview-([1-9][0-9]*)-([1-9][0-9]*)-([0-9a-f]{8})-[0-9a-f]{8}\\.tmp$"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression lockName(QStringLiteral("^\\.(?:.*\\.)?tessaview-lock$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    QStringList removed;
    const ProcessIdentity self = ThisProcessIdentity();
    if (self.start.isEmpty())
        return removed; // which processes run is unknown here
    const QByteArray place = placeTag();
    const int dirFd = ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return removed;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return removed;
    }
    // Whether each owner still runs, asked of /proc once per sweep.
    QHash<QByteArray, bool> mayRun;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] != '.' || !std::strstr(name, kPrefix.constData()))
            continue;
        const QString text = QFile::decodeName(name);
        if (lockName.match(text).hasMatch()) {
            if (removeFreeLockFile(dirFd, name))
                removed << text;
            continue;
        }
        const QRegularExpressionMatch match = ownName.match(text);
        if (!match.hasMatch() || match.captured(3).toLatin1() != place)
            continue;
        ProcessIdentity owner = self;
        owner.pid = match.captured(1).toLatin1();
        owner.start = match.captured(2).toLatin1();
        const QByteArray key = owner.pid + '-' + owner.start;
        auto known = mayRun.constFind(key);
        if (known == mayRun.constEnd())
            known = mayRun.insert(key, ProcessMayStillRun(owner, self));
        if (*known)
            continue;
        struct stat st {};
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(dirFd, name, 0) == 0)
            removed << text;
    }
    ::closedir(dir);
    return removed;
}
