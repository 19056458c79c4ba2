/*
 * Builds the PATH that office processes are started with, so that folders holding the GnuPG
 * programs are swapped for private folders of links to everything else in them. OfficeSearchPath
 * walks the colon-separated entries. For each absolute folder that holds an executable hidden
 * program, it makes one mirror folder for each real folder, keyed by realpath.
 * OfficeProcessSearchPath builds that PATH once per process under a mutex and keeps the mirror
 * folder in a static that removes it at normal exit. When no entry was replaced, it drops the
 * folder and keeps the program's own PATH.
 */
#include "office/OfficeSearchPath.h"

#include "base/OwnedTempFolder.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isHidden(const char* name)
{
    for (const char* hidden : kOfficeHiddenPrograms)
        if (std::strcmp(name, hidden) == 0)
            return true;
    return false;
}

// Asks access(X_OK), so a file of that name that this user cannot execute does not make the folder
// be mirrored.
bool holdsHiddenProgram(const std::string& folder)
{
    for (const char* hidden : kOfficeHiddenPrograms) {
        const std::string program = folder + '/' + hidden;
        if (::access(program.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// Links in the new folder `mirror` to every entry of `folder` but the
// hidden programs. False, with the folder removed, when one cannot be made.
bool mirrorFolder(const std::string& folder, const std::string& mirror)
{
    if (::mkdir(mirror.c_str(), 0700) != 0)
        return false;
    DIR* dir = ::opendir(folder.c_str());
    bool ok = dir != nullptr;
    while (ok) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const char* name = entry->d_name;
        // Skips "." and "..". Subfolders and non-programs are linked like any other entry, so the
        // office still finds them under the mirror.
        if ((name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) || isHidden(name))
            continue;
        // One failed link ends the loop with ok false. A folder that cannot be opened also leaves
        // ok false, and the partly made mirror is then removed below.
        ok = ::symlink((folder + '/' + name).c_str(), (mirror + '/' + name).c_str()) == 0;
    }
    if (dir)
        ::closedir(dir);
    if (!ok) // links only: the programs they name are not touched
        QDir(QFile::decodeName(QByteArray::fromStdString(mirror))).removeRecursively();
    return ok;
}

} // namespace

QByteArray OfficeSearchPath(const QByteArray& path, bool isSet, const QString& privateFolder)
{
    // Only an unset PATH falls back to the default; a set but empty PATH splits into one empty
    // entry, which is kept as it is.
    const QByteArray searched = isSet ? path : QByteArrayLiteral("/bin:/usr/bin");
    const std::string base = QFile::encodeName(privateFolder).toStdString();
    // A folder named twice (or under two names, as /bin and /usr/bin often
    // are) is mirrored once.
    std::map<std::string, std::string> mirrors;
    QByteArray result;
    int made = 0;
    const QList<QByteArray> entries = searched.split(':');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QByteArray entry = entries[i];
        // Relative and empty entries are never mirrored: their links would depend on the office's
        // working folder.
        if (entry.startsWith('/') && holdsHiddenProgram(entry.toStdString())) {
            // Where /bin links to /usr/bin, both resolve to the same key, so "/bin:/usr/bin"
            // becomes "<base>/path-1:<base>/path-1".
            char* real = ::realpath(entry.constData(), nullptr);
            const std::string key = real ? real : entry.toStdString();
            std::free(real);
            auto known = mirrors.find(key);
            if (known == mirrors.end()) {
                std::string mirror = base + "/path-" + std::to_string(++made);
                // On failure the original folder is recorded under the key, so later entries of
                // the same real folder are not tried again.
                if (!mirrorFolder(entry.toStdString(), mirror))
                    mirror = entry.toStdString();
                known = mirrors.emplace(key, mirror).first;
            }
            entry = QByteArray::fromStdString(known->second);
        }
        // Separators are written back between entries, so "a::b" keeps its empty middle entry in
        // place.
        if (i > 0)
            result += ':';
        result += entry;
    }
    return result;
}

QByteArray OfficeProcessSearchPath()
{
    struct Made
    {
        QString folder;
        QByteArray path;
        ~Made()
        {
            if (!folder.isEmpty())
                QDir(folder).removeRecursively();
        }
    };
    static std::mutex mutex;
    static Made made;
    static bool done = false;
    // Concurrent first calls wait here, so the mirror is built once; every later call returns the
    // cached path.
    std::lock_guard<std::mutex> lock(mutex);
    if (!done) {
        done = true;
        const char* path = std::getenv("PATH");
        const QByteArray given = path ? QByteArray(path) : QByteArray();
        made.folder = MakeOwnedTempFolder(kOfficeSearchPathKind);
        made.path = made.folder.isEmpty() ? given : OfficeSearchPath(given, path != nullptr, made.folder);
        // Compared with what OfficeSearchPath searched: equal means no entry was replaced. With
        // PATH unset, an unchanged default still keeps made.path empty.
        if (made.path == (path ? given : QByteArrayLiteral("/bin:/usr/bin"))) {
            // Nothing to leave out: the office keeps the program's PATH.
            made.path = given;
            if (!made.folder.isEmpty())
                QDir(made.folder).removeRecursively();
            made.folder.clear();
        }
    }
    return made.path;
}
