/*
 * Creates uniquely named empty files, by default in a per-process folder, and unlinks them unless
 * moveOver renamed them onto a target. A TemporaryFile owns at most one path, and an empty path
 * means it owns nothing; remove, the destructor and move assignment unlink whatever path is still
 * held.
 */
#include "TemporaryFile.h"

#include "base/OwnedTempFolder.h"
#include "base/RegularFileTarget.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Each try takes a fresh random name; only EEXIST leads to another try.
constexpr int kNameAttempts = 100;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The system's reason, saying in plain words when it is a full disk.
QString roomText(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("the disk is full (%1)").arg(errnoText(error));
    return errnoText(error);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Made once per process and named after it, so that what a killed
// process left there is removed by a later start (OwnedTempFolder.h); at
// the end only an empty folder is removed, so a file someone put there is
// never swept away.
ProcessTempFolder& privateFolder()
{
    static ProcessTempFolder folder(QStringLiteral("temp"));
    return folder;
}

} // namespace

QString ProgramTempFolder()
{
    return privateFolder().path();
}

TemporaryFile::~TemporaryFile()
{
    remove();
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : m_path(std::move(other.m_path))
{
    // Cleared so that the moved-from object's destructor does not unlink the file now owned here.
    other.m_path.clear();
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept
{
    if (this != &other) {
        // The file held before is unlinked first; self-assignment is skipped so that an object
        // never deletes its own file.
        remove();
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

bool TemporaryFile::create(const QString& folder, const QString& name, const QString& suffix, QString* error)
{
    remove();
    int folderError = 0;
    const QString directory = folder.isEmpty() ? privateFolder().path(&folderError) : folder;
    if (directory.isEmpty()) {
        setError(error, QStringLiteral("The program's temporary folder cannot be made in %1: %2")
                            .arg(QDir::tempPath(), roomText(folderError)));
        return false;
    }
    const QString stem = QDir(directory).filePath(name) + QLatin1Char('.');
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate =
            stem + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')) + suffix;
        // O_EXCL fails with EEXIST when the name exists, so an existing file is never taken over;
        // the file is closed at once and only its path is kept.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_path = candidate;
            return true;
        }
        if (errno != EEXIST) {
            setError(error, QStringLiteral("Cannot create a file in %1: %2").arg(directory, roomText(errno)));
            return false;
        }
    }
    setError(error, QStringLiteral("Cannot create a file in %1: %2").arg(directory, errnoText(EEXIST)));
    return false;
}

bool TemporaryFile::moveOver(const QString& target, QString* error)
{
    if (m_path.isEmpty()) {
        setError(error, QStringLiteral("There is no temporary file to move to %1.").arg(target));
        return false;
    }
    // A FIFO, a device or another non-regular target is refused rather than replaced.
    if (IsNonRegularTarget(target)) {
        setError(error, QStringLiteral("Cannot replace %1: %2").arg(target, QString::fromLatin1(kNotARegularFile)));
        return false;
    }
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0) {
        setError(error, QStringLiteral("Cannot replace %1: %2").arg(target, errnoText(errno)));
        return false;
    }
    // After the rename the file belongs to the target, so the path is dropped and the destructor
    // leaves it alone.
    m_path.clear();
    return true;
}

void TemporaryFile::remove()
{
    if (m_path.isEmpty())
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    m_path.clear();
}
