#pragma once
// A new file beside a target, written by its owner and then renamed over
// the target in one step, so that whatever happens meanwhile (a failure, a
// kill, a power loss) the target is its old self or the whole new file,
// never a piece. The file is one of this process's temporary files beside
// the target (OwnedTempFile.h), so what a killed process left is removed by
// a later one.
//
// A target that is a symbolic link stands for the file it names. The new
// file takes the permissions and owner of the one it replaces, or, for a
// target that does not exist yet, those a new file of ours gets.
#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

class ReplacementFile
{
public:
    ReplacementFile() = default;
    ~ReplacementFile();   // removes the file unless it was put in place
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Makes the empty file beside `target`, open for reading and writing;
    // a target that does not exist yet will be made with `newMode` (less
    // the umask). False, with the system's reason, when the target is not
    // a regular file or no file can be made in its folder.
    bool Create(const QString& target, mode_t newMode = 0666, QString* reason = nullptr);
    // Takes a file of this process's beside `target` (an earlier one of
    // ours, named as Create names them) as the new file, with its contents.
    bool Adopt(const QString& target, const QByteArray& path, int fd, QString* reason = nullptr);

    int fd() const { return m_fd; }
    const QByteArray& path() const { return m_path; }
    // The file that is replaced (a link followed), and what it was when the
    // new file was made.
    const QString& target() const { return m_target; }
    bool targetExisted() const { return m_targetExisted; }
    const struct stat& targetStat() const { return m_old; }

    // Writes the new file to the disk and renames it over the target. With
    // `keepOldAs`, the file it replaces stays, when it had no other name,
    // under a new temporary name of this process's beside it, which
    // *keepOldAs gets ("" when it could not stay). False, with the reason,
    // when the file could not be put in place; the new file is then still
    // this object's, the target as it was.
    bool Commit(QString* reason = nullptr, QByteArray* keepOldAs = nullptr);
    // Removes the new file now.
    void Discard();
    // The new target as it was once put in place.
    const struct stat& committedStat() const { return m_committed; }

private:
    bool takeTarget(const QString& target, QString* reason);

    QString m_target;
    QByteArray m_path;
    int m_fd = -1;
    bool m_targetExisted = false;
    struct stat m_old {};
    struct stat m_committed {};
    mode_t m_mode = 0;   // what the new target gets
};
