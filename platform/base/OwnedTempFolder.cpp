/*
 * Makes, finds and clears temporary folders tied to the process that made them.
 * MakeOwnedTempFolder creates tessaview-<kind>-<pid>-<start>-XXXXXX in the system temporary folder
 * and writes a marker file there with the process's identity. StaleOwnedTempFolders lists folders
 * named this way whose marker agrees with the name and whose process no longer runs;
 * RemoveStaleTempFolder deletes such a folder. RemoveUnfinishedTempFolders removes folders that
 * are empty or hold only an empty marker, judging the owner by the name alone. ProcessTempFolder
 * makes its folder on first use under a mutex, makes it again if it is gone, and removes it on
 * destruction when only the marker is left.
 */
#include "base/OwnedTempFolder.h"

#include "base/ProcessIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("tessaview-");
// Marker files of this size or larger are not read.
constexpr qsizetype kMarkerLimit = 512;

// tessaview-<kind>-<pid>-<start>-, what every folder of the process's of
// `kind` is named after.
QString nameStem(const QString& kind, const ProcessIdentity& self)
{
    // For example, kind "work", pid 123 and start 456 give "tessaview-work-123-456-"; a start that
    // is not known becomes "0".
    return QStringLiteral("%1%2-%3-%4-").arg(kPrefix, kind, QString::fromLatin1(self.pid),
                                             QString::fromLatin1(self.start.isEmpty() ? QByteArray("0") : self.start));
}

QByteArray markerText(const ProcessIdentity& id)
{
    // Each line is key=value, and readMarker takes its four keys back.
    return "pid=" + id.pid + "\nstart=" + id.start + "\nboot=" + id.boot + "\nns=" + id.pidNamespace + "\n";
}

bool readMarker(const QByteArray& text, ProcessIdentity& id)
{
    // Lines without '=' and lines with unknown keys are skipped; only the four known keys are
    // counted.
    int found = 0;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        if (equals < 0)
            continue;
        if (key == "pid")
            id.pid = value;
        else if (key == "start")
            id.start = value;
        else if (key == "boot")
            id.boot = value;
        else if (key == "ns")
            id.pidNamespace = value;
        else
            continue;
        ++found;
    }
    return found == 4;
}

// The marker of `folder`, read only when it is a plain file of this user.
bool folderMarker(const QString& folder, ProcessIdentity& owner)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(kOwnerMarkerName));
    // O_NOFOLLOW keeps a link placed under the marker's name from being followed.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    QByteArray text(kMarkerLimit, '\0');
    ssize_t got = -1;
    // If any check fails, got stays -1 and the marker counts as unreadable.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size < kMarkerLimit)
        got = ::read(fd, text.data(), static_cast<size_t>(text.size()));
    ::close(fd);
    if (got < 0)
        return false;
    // The text is cut to the bytes actually read.
    text.truncate(got);
    return readMarker(text, owner);
}

} // namespace

QString MakeOwnedTempFolder(const QString& kind, int* error)
{
    const ProcessIdentity self = ThisProcessIdentity();
    QByteArray pattern =
        QFile::encodeName(QDir(QDir::tempPath()).filePath(nameStem(kind, self) + QStringLiteral("XXXXXX")));
    // mkdtemp replaces XXXXXX with six characters and creates the folder readable only by this
    // user.
    if (!::mkdtemp(pattern.data())) {
        if (error)
            *error = errno;
        return QString();
    }
    const QString folder = QFile::decodeName(pattern);
    const QByteArray marker = QFile::encodeName(QDir(folder).filePath(kOwnerMarkerName));
    const QByteArray text = markerText(self);
    // O_EXCL makes sure the marker is a new file made here.
    const int fd = ::open(marker.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A short write counts as failure.
    bool written = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
    int failure = written ? 0 : errno;
    // A close that fails after a good write is also a failure.
    if (fd >= 0 && ::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    // Both are removed so that no half-made folder named as ours stays behind.
    if (!written) {
        ::unlink(marker.constData());
        ::rmdir(pattern.constData());
        if (error)
            *error = failure != 0 ? failure : EIO;
        return QString();
    }
    return folder;
}

QStringList OwnedTempFoldersOfThisProcess(const QString& kind)
{
    const ProcessIdentity self = ThisProcessIdentity();
    const QDir temp(QDir::tempPath());
    QStringList folders;
    // The name stem carries this process's pid and start, so only its own folders of `kind` match.
    for (const QString& entry : temp.entryList({nameStem(kind, self) + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        folders << temp.filePath(entry);
    return folders;
}

namespace {

// A folder in the temporary folder named as ours and owned by this user
// (not a link): its path, kind, and the pid and start time its name gives.
struct NamedFolder
{
    QString path;
    QString kind;
    QByteArray pid;
    QByteArray start;
};

QList<NamedFolder> foldersNamedAsOurs()
{
    // The kind is lowercase letters and the pid and start are digits; the last six characters are
    // the ones mkdtemp chose.
    static const QRegularExpression ownedName(
        QStringLiteral("^%1([a-z]+)-([0-9]+)-([0-9]+)-[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(kPrefix)));
    QList<NamedFolder> found;
    const QDir temp(QDir::tempPath());
    const QStringList entries =
        temp.entryList({kPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = ownedName.match(entry);
        if (!match.hasMatch())
            continue;
        const QString folder = temp.filePath(entry);
        struct stat st {};
        // lstat excludes links, anything that is not a folder, and folders of other users.
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        found.append({folder, match.captured(1), match.captured(2).toLatin1(), match.captured(3).toLatin1()});
    }
    return found;
}

} // namespace

QList<StaleTempFolder> StaleOwnedTempFolders()
{
    QList<StaleTempFolder> stale;
    const ProcessIdentity self = ThisProcessIdentity();
    if (self.start.isEmpty())
        return stale; // which processes run is unknown here
    for (const NamedFolder& folder : foldersNamedAsOurs()) {
        ProcessIdentity owner;
        // The marker must be readable and agree with the folder's name on pid and start. A folder
        // whose name and marker differ is never reported.
        if (!folderMarker(folder.path, owner) || owner.pid != folder.pid || owner.start != folder.start
            || ProcessMayStillRun(owner, self))
            continue;
        stale.append({folder.path, folder.kind});
    }
    return stale;
}

void RemoveUnfinishedTempFolders()
{
    const ProcessIdentity self = ThisProcessIdentity();
    if (self.start.isEmpty())
        return;
    for (const NamedFolder& folder : foldersNamedAsOurs()) {
        const QStringList entries =
            QDir(folder.path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QByteArray marker = QFile::encodeName(QDir(folder.path).filePath(kOwnerMarkerName));
        struct stat st {};
        // This is the case when a folder was made but its marker was never written: the marker is
        // the only entry, a regular empty file of this user.
        const bool emptyMarker = entries == QStringList{kOwnerMarkerName} && ::lstat(marker.constData(), &st) == 0
                                 && S_ISREG(st.st_mode) && st.st_size == 0 && st.st_uid == ::geteuid();
        // Folders with any other content are left to the stale-folder sweep.
        if (!entries.isEmpty() && !emptyMarker)
            continue;
        // Only the name tells the process here, as seen from this boot.
        ProcessIdentity owner = self;
        owner.pid = folder.pid;
        owner.start = folder.start;
        if (ProcessMayStillRun(owner, self))
            continue;
        if (emptyMarker)
            ::unlink(marker.constData());
        ::rmdir(QFile::encodeName(folder.path).constData());
    }
}

bool RemoveStaleTempFolder(const StaleTempFolder& folder)
{
    // Everything below the folder is deleted with it.
    return QDir(folder.path).removeRecursively();
}

ProcessTempFolder::~ProcessTempFolder()
{
    if (m_path.isEmpty())
        return;
    const QStringList left =
        QDir(m_path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Anything besides the marker keeps the folder in place.
    if (left != QStringList{kOwnerMarkerName})
        return;
    ::unlink(QFile::encodeName(QDir(m_path).filePath(kOwnerMarkerName)).constData());
    ::rmdir(QFile::encodeName(m_path).constData());
}

QString ProcessTempFolder::path(int* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The folder is made again if it was removed meanwhile; `error` is set only when making it
    // fails.
    if (!m_path.isEmpty() && QFileInfo(m_path).isDir())
        return m_path;
    m_path = MakeOwnedTempFolder(m_kind, error);
    return m_path;
}
