/*
 * Path services over the POSIX file system, working on "/"-separated text, with Qt for listing and
 * encoding and raw system calls where the outcome matters (mkdir, rename, open with O_EXCL, stat
 * and lstat). Small helpers normalize slashes so that prefix tests on folders compare whole
 * components. CheckOutputFolderSafety builds on the rest: it expands macros, makes the path
 * absolute, finds its deepest existing folder, resolves links there and compares the result with
 * special folders, falling back to a write test made through GetUniqueTempFileName. The functions
 * keep no state between calls.
 */
#include "FileSystem.h"

#include "FileTimes.h"
#include "SpecialFolderPath.h"
#include "StringRoutines.h"
#include "base/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1Char kSlash('/');
// The text a failed GetSpecialFolderPathOrError lookup is compared with.
const QLatin1String kFolderError("(error)");

// Used before prefix tests so that "/usr2/" does not count as inside "/usr/"; an empty path
// becomes "/".
QString withSlash(const QString& path)
{
    return path.endsWith(kSlash) ? path : path + kSlash;
}

// Joins a folder and one more component without doubling the "/".
QString joinPath(const QString& folder, const QString& name)
{
    return withSlash(folder) + name;
}

// The path without trailing "/" characters; the root stays "/".
QString withoutTrailingSlashes(QString path)
{
    // Chops one "/" at a time: "/a/b//" gives "/a/b", and "///" gives "/".
    while (path.size() > 1 && path.endsWith(kSlash))
        path.chop(1);
    return path;
}

bool statPath(const QString& path, struct stat& st)
{
    // An empty path fails without a system call; stat follows symbolic links, so a link is judged
    // by its target.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    // Device plus inode identifies a file whatever path or link names it.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void replaceFirstIgnoringCase(QString& text, const QString& what, const QString& with)
{
    // Only the first match is replaced, letter case ignored; with no match the text is unchanged.
    const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, what.size(), with);
}

struct MacroFamily
{
    QLatin1String macro;
    QLatin1String alias; // empty when the family has one macro
    int folder;
};

// Tried in this order; only the first family found is expanded. The
// (X86) macro comes before the plain one, which is not a part of it.
const MacroFamily kMacroFamilies[] = {
    {QLatin1String("%USERPROFILE%"), QLatin1String("%HOMEPATH%"), csidl::Profile},
    {QLatin1String("%APPDATA%"), QLatin1String(), csidl::AppData},
    {QLatin1String("%LOCALAPPDATA%"), QLatin1String(), csidl::LocalAppData},
    {QLatin1String("%WINDIR%"), QLatin1String(), csidl::Windows},
    {QLatin1String("%PROGRAMFILES(X86)%"), QLatin1String(), csidl::ProgramFilesX86},
    {QLatin1String("%PROGRAMFILES%"), QLatin1String(), csidl::ProgramFiles},
    {QLatin1String("%MYDOCUMENTS%"), QLatin1String(), csidl::Personal},
};

bool containsMacro(const QString& text, QLatin1String macro)
{
    // An empty alias never matches, so a one-macro family is tested by its macro alone.
    return !macro.isEmpty() && text.contains(macro, Qt::CaseInsensitive);
}

// A special folder as the safety test compares it: with a trailing "/",
// or "(error)/", which no real path begins with.
QString specialFolderWithSlash(int folder)
{
    return withSlash(GetSpecialFolderPathOrError(folder));
}

// The folder that holds the users' home folders.
QString usersFolderWithSlash()
{
    const QString profile = GetSpecialFolderPathOrError(csidl::Profile);
    // Needed because the parent of "(error)" is "", which withSlash would turn into "/", making
    // the root look like the users folder.
    if (profile == kFolderError)
        return withSlash(kFolderError);
    return withSlash(GetParentFolderName(profile));
}

bool copyTree(const QString& source, const QString& destination, bool overwrite)
{
    // The destination is made first; if it cannot be made, the copy fails before any entry is
    // read.
    CreateFolderPath(destination);
    if (!FolderExists(destination))
        return false;
    bool complete = true;
    // Hidden and system entries are included so the copy is whole; sorting by name fixes the
    // order.
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = joinPath(destination, entry.fileName());
        // isDir and isFile follow links, so a link to a file is copied as a file and a link to a
        // folder reaches the check below.
        if (entry.isDir()) {
            // A linked folder could lead back into the tree; it is not copied.
            if (entry.isSymLink() || !copyTree(entry.filePath(), target, overwrite))
                complete = false;
        } else if (entry.isFile()) {
            int error = 0;
            // Without overwrite an existing target, even a dangling link (bPathExists uses lstat),
            // is kept and marks the copy incomplete; the loop still goes on with the other
            // entries.
            if (!overwrite && bPathExists(target))
                complete = false;
            else if (!CopyFileSafe(entry.filePath(), target, error))
                complete = false;
        } else {
            complete = false; // devices, pipes, dangling links
        }
    }
    return complete;
}

} // namespace

void CreateFolderPath(const QString& folder)
{
    MakeMissingFolders(folder);
}

QStringList MakeMissingFolders(const QString& folder)
{
    QStringList made;
    if (folder.isEmpty())
        return made;
    const QString parent = GetParentFolderName(folder);
    // Parents are made first, from the root down; the recursion ends at "", the parent of a bare
    // name or of "/".
    if (!parent.isEmpty() && !FolderExists(parent))
        made = MakeMissingFolders(parent);
    // mkdir fails on a folder that already exists, so only folders this call made are listed;
    // prepend puts the deepest first: "/a/b/c" with only "/a" present gives ["/a/b/c", "/a/b"].
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
        made.prepend(folder);
    return made;
}

void RemoveEmptyFolders(const QStringList& folders)
{
    // rmdir fails on a folder that holds anything; removing the deepest first lets its parent
    // become empty in time.
    for (const QString& folder : folders)
        ::rmdir(QFile::encodeName(folder).constData());
}

bool FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString GetAbsolutePathName(const QString& path)
{
    // An empty path means the current folder itself.
    if (path.isEmpty())
        return QDir::currentPath();
    // cleanPath works on text only, so ".." goes up in the text even past a symbolic link.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

bool bCopyFolder(const QString& source, const QString& destination, bool overwrite)
{
    if (!FolderExists(source) || destination.isEmpty())
        return false;
    QString target = destination;
    // Example: source "/x/data" with destination "/y/" copies into "/y/data".
    if (target.endsWith(kSlash))
        target += GetFileName(source);
    // Copying a folder into itself would never end.
    const QString from = QFileInfo(source).canonicalFilePath();
    const QString to = GetAbsolutePathName(target);
    // The source is canonical, the target only cleaned text, and the prefix ends in "/": "/a/bc"
    // is not inside "/a/b", while "/a/b/c" is.
    if (to == from || to.startsWith(withSlash(from)))
        return false;
    return copyTree(source, target, overwrite);
}

QString GetFileName(const QString& path)
{
    const QString p = withoutTrailingSlashes(path);
    // "/a/b/" gives "b"; a name with no "/" is returned whole, as lastIndexOf then gives -1.
    if (p == QLatin1String("/"))
        return QString();
    return p.mid(p.lastIndexOf(kSlash) + 1);
}

QString GetBaseName(const QString& path)
{
    const QString name = GetFileName(path);
    // ".bashrc" has its dot at 0, so its base name is "" and its extension "bashrc".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString GetExtensionName(const QString& path)
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString GetFileNameFromPath(const QString& path)
{
    return GetBaseName(path) + QLatin1Char('.') + GetExtensionName(path);
}

QString GetParentFolderName(const QString& path)
{
    const QString p = withoutTrailingSlashes(path);
    const qsizetype slash = p.lastIndexOf(kSlash);
    // A bare name and the root have no parent.
    if (slash < 0 || p == QLatin1String("/"))
        return QString();
    qsizetype end = slash;
    // Repeated slashes before the last component are skipped: "/a//b" gives "/a", and "/a" gives
    // "/".
    while (end > 0 && p.at(end - 1) == kSlash)
        --end;
    return end == 0 ? QStringLiteral("/") : p.left(end);
}

bool bMoveFileToFolder(const QString& file, QString& folder)
{
    if (folder.isEmpty())
        return false; // "/" would be the root, never what an empty setting means
    folder = withSlash(folder);
    const QString target = folder + GetFileName(file);
    if (!FolderExists(folder))
        CreateFolderPath(folder);

    // stat follows links, so a link is judged by the file it leads to.
    struct stat from {};
    if (!statPath(file, from) || !S_ISREG(from.st_mode))
        return false;
    struct stat existing {};
    if (statPath(target, existing)) {
        // Already in that folder: copying onto itself and deleting the
        // source would destroy the file.
        if (sameFile(from, existing))
            return true;
        // A FIFO or a device is not replaced by the file.
        if (!S_ISREG(existing.st_mode) || (existing.st_mode & S_IWUSR) == 0)
            return false;
    }

    // rename replaces an existing target in one step; across file systems it fails with EXDEV and
    // the copy below takes over.
    if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;

    // Another file system: copy, make sure the copy is whole, then delete.
    int error = 0;
    if (!CopyFileSafe(file, target, error))
        return false;
    struct stat copied {};
    // A size equal to the source's is the only completeness check before the source is deleted.
    if (!statPath(target, copied) || copied.st_size != from.st_size)
        return false;
    return DeleteFileNow(file);
}

bool bMoveFileToFolder(const QString& file, const QString& folder)
{
    QString copy = folder;
    return bMoveFileToFolder(file, copy);
}

QString ExpandPathMacros(QString& path)
{
    path = TrimBlanks(path);
    for (const MacroFamily& family : kMacroFamilies) {
        if (!containsMacro(path, family.macro) && !containsMacro(path, family.alias))
            continue;
        const QString folder = GetSpecialFolderPathOrError(family.folder);
        // A failed lookup returns the trimmed text unchanged, even when a later family could have
        // been expanded.
        if (folder == kFolderError)
            return path;
        // Plain text replacement: "$" or "\" in the folder stays as it is.
        QString result = path;
        // Every occurrence of the macro and its alias is replaced, in any case; later families
        // stay as written because the function returns here.
        result.replace(family.macro, folder, Qt::CaseInsensitive);
        if (!family.alias.isEmpty())
            result.replace(family.alias, folder, Qt::CaseInsensitive);
        return result;
    }
    return path;
}

QString ExpandPathMacros(const QString& path)
{
    QString copy = path;
    return ExpandPathMacros(copy);
}

QString GetNearestExistingFolder(QString& path)
{
    // Passing the non-const path trims the caller's text.
    const QString folder = GetFolderPart(ExpandPathMacros(path));
    if (FolderExists(folder))
        return folder;
    // Shorter prefixes down to the root "/" (a drive root "C:\" had three
    // characters).
    for (qsizetype length = folder.size() - 1; length >= 1; --length) {
        // Each shorter prefix ending in "/" is tried, down to "/" at length 1; for a missing
        // "/home/u/x/" the first hit might be "/home/u/", returned with the path's file name
        // appended.
        const QString prefix = folder.left(length);
        if (prefix.endsWith(kSlash) && FolderExists(prefix))
            return prefix + GetFileNameFromPath(path);
    }
    return path;
}

int CheckOutputFolderSafety(const QString& folder, QString& recommended, QString& message)
{
    int code = outputfolder::Safe;
    // Macros are expanded in a copy; the caller's text stays as given.
    QString expanded = ExpandPathMacros(folder);
    QString result = withSlash(expanded);
    QString failure;

    // A relative path goes where the current folder is, so judge it there.
    if (!expanded.startsWith(kSlash) && QDir::currentPath().isEmpty()) {
        // Only a relative path depends on the current folder; here result stays the expanded text
        // with a "/" added.
        failure = QStringLiteral("The current folder cannot be read.");
    } else {
        expanded = GetAbsolutePathName(expanded);
        // Judge the real folder: /bin is a link to /usr/bin, and a link of
        // the user's own may lead into a system folder.
        const QString existing = GetDeepestExistingFolder(expanded);
        // Links are resolved only in the part that exists; canonicalFilePath gives "" on failure,
        // and the text is used as it is then.
        QString real = QFileInfo(existing).canonicalFilePath();
        if (real.isEmpty())
            real = existing;
        // The missing tail is joined back onto the real folder: "/link/new/dir" with "/link"
        // leading to "/usr/share" becomes "/usr/share/new/dir/".
        const QString rest = TrimToken(expanded.mid(existing.size()), QStringLiteral("/"));
        const QString deepest = withSlash(real);
        result = withSlash(rest.isEmpty() ? real : joinPath(real, rest));

        const QString safe = specialFolderWithSlash(csidl::Personal);
        const QString windows = specialFolderWithSlash(csidl::Windows);
        // root is "/" when the Windows folder is absolute; a failed lookup gives "(error)/", so
        // root is "" and the system-root test is skipped.
        const QString root = GetDriveOrShareFromPath(windows, true);
        const QString programFilesX86 = specialFolderWithSlash(csidl::ProgramFilesX86);
        QString programFiles = specialFolderWithSlash(csidl::ProgramFiles);
        // The first " (x86)" in the Program Files path is removed, case ignored, before comparing.
        replaceFirstIgnoringCase(programFiles, QStringLiteral(" (x86)"), QString());
        const QString users = usersFolderWithSlash();

        // Tests run in this order and the first match decides. Each compared folder ends in "/",
        // so only whole components match; the matched prefix in result is swapped for the Personal
        // folder, keeping the rest of the path.
        if (StartsWithText(deepest, windows)) {
            replaceFirstIgnoringCase(result, windows, safe);
            code = outputfolder::SystemFolder;
        } else if (!root.isEmpty() && deepest.compare(root, Qt::CaseInsensitive) == 0) {
            // Only the root itself is refused here, not the folders below it.
            replaceFirstIgnoringCase(result, root, safe);
            code = outputfolder::SystemRoot;
        } else if (StartsWithText(deepest, programFilesX86)) {
            replaceFirstIgnoringCase(result, programFilesX86, safe);
            code = outputfolder::SystemFolder;
        } else if (StartsWithText(deepest, programFiles)) {
            replaceFirstIgnoringCase(result, programFiles, safe);
            code = outputfolder::SystemFolder;
        } else if (deepest.compare(users, Qt::CaseInsensitive) == 0) {
            // The users folder itself counts, not the home folders inside it.
            replaceFirstIgnoringCase(result, users, safe);
            code = outputfolder::ProtectedFolder;
        } else if (!bFolderIsWriteable(deepest)) {
            // Nothing of an unwritable path is kept; the whole recommendation becomes the Personal
            // folder.
            result = safe;
            code = outputfolder::NotWriteable;
        } else {
            // With no match the verdict stays 0 and the folder is recommended as given, made
            // absolute but with its links unresolved.
            result = withSlash(expanded);
        }
    }

    if (!failure.isEmpty())
        code = outputfolder::UnknownStatus;
    // The trailing "/" goes, but "/" itself stays.
    if (result.size() > 1 && result.endsWith(kSlash))
        result.chop(1);
    recommended = result;
    switch (code) {
    case outputfolder::UnknownStatus:
        message = QString::fromLatin1(kOutputFolderUnknownStatus) + failure;
        break;
    case outputfolder::SystemFolder:
        message = QStringLiteral("Output folder is a system folder and should not be used.");
        break;
    case outputfolder::ProtectedFolder:
        message = QStringLiteral("Output folder is a protected folder and should not be used.");
        break;
    case outputfolder::SystemRoot:
        message = QStringLiteral(
            "Output folder: You should not write or create sub directories in the system root directory.");
        break;
    case outputfolder::NotWriteable:
        message = QStringLiteral("Output folder is not writeable.");
        break;
    default:
        break;
    }
    return code;
}

QString GetDriveOrShareFromPath(const QString& path, bool /*appendSlash*/)
{
    return path.startsWith(kSlash) ? QStringLiteral("/") : QString();
}

QString GetUniqueTempFileName(const QString& folder, const QString& prefix, const QString& extension)
{
    const QString namePrefix = TrimBlanks(prefix);
    QString suffix = TrimBlanks(extension);
    if (suffix.isEmpty())
        suffix = QStringLiteral("TMP");
    QString directory = folder;
    if (directory.isEmpty())
        directory = QDir::tempPath();
    if (directory.isEmpty() && QCoreApplication::instance())
        directory = QCoreApplication::applicationDirPath();
    directory = withSlash(directory);

    // The digits fill the name up to 8 characters.
    const qsizetype digits = 8 - namePrefix.size();
    // A prefix longer than 8 characters leaves no room for digits.
    if (digits < 0)
        return QString();
    // One try per possible digit string: a 6-character prefix leaves 2 digits and 100 tries; an
    // 8-character prefix gives 1 try, with no digits in the name.
    const qint64 tries = static_cast<qint64>(std::pow(10.0, static_cast<double>(digits)));
    for (qint64 attempt = 0; attempt < tries; ++attempt) {
        // nearbyint rounds halves to even.
        const auto number = static_cast<qint64>(
            std::nearbyint(QRandomGenerator::global()->generateDouble() * 100000000.0));
        // The random number, from 0 to 100000000, is cut to its first `digits` characters; a
        // shorter number gives a shorter name.
        const QString candidate = directory + namePrefix + QString::number(number).left(digits)
            + QLatin1Char('.') + suffix;
        // Made exclusively: a name handed out is a file nobody else got.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Any error but a name collision ends the search.
        if (errno != EEXIST)
            return QString(); // a missing or closed folder will not get better
    }
    return QString();
}

bool bFolderIsWriteable(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // A relative path cannot be placed without the current folder.
    if (!folder.startsWith(kSlash) && QDir::currentPath().isEmpty())
        return false;
    const QString existing = GetDeepestExistingFolder(GetAbsolutePathName(folder));
    if (existing.isEmpty())
        return false;
    // The test file is made exclusively by GetUniqueTempFileName, so no existing file is touched.
    const QString name = GetUniqueTempFileName(existing, QString(), QString());
    if (name.isEmpty())
        return false;

    bool written = false;
    const QByteArray nativeName = QFile::encodeName(name);
    // Reopened without O_CREAT: only the file just made is written.
    const int fd = ::open(nativeName.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) {
        static const char line[] = "Hello World\n";
        written = ::write(fd, line, sizeof line - 1) == static_cast<ssize_t>(sizeof line - 1);
        // close can report a write error that write did not, so both must succeed.
        written = ::close(fd) == 0 && written;
    }
    // The test file is removed even when writing failed.
    if (bPathExists(name))
        ::unlink(nativeName.constData());
    return written;
}

QString GetDeepestExistingFolder(const QString& path)
{
    if (path.isEmpty())
        return QString();
    // Only an absolute path has a root here; a relative one gets "", which bPathExists rejects.
    const QString root = GetDriveOrShareFromPath(path, false);
    if (!bPathExists(root))
        return QString();
    // Blanks stay part of the names: Linux folder names may hold them.
    const QString rest = TrimToken(path.mid(root.size()), QStringLiteral("/"));
    QString result = root;
    // Empty pieces from doubled slashes are skipped: "/home/u/new/x" with "/home/u" present gives
    // "/home/u".
    const QStringList pieces = rest.split(kSlash, Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        const QString current = joinPath(result, piece);
        if (!FolderExists(current))
            break;
        result = current;
    }
    return result;
}

bool bPathExists(const QString& path)
{
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing.
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool bSameFile(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    // stat follows links, so a link and its target count as the same file.
    return statPath(a, sa) && statPath(b, sb) && sameFile(sa, sb);
}

QString TrimToken(const QString& text, const QString& token)
{
    if (text.isEmpty() || token.isEmpty())
        return text;
    QString result = text;
    // Ends are trimmed before starts, case ignored: "//a//" with "/" gives "a".
    while (result.endsWith(token, Qt::CaseInsensitive))
        result.chop(token.size());
    while (result.startsWith(token, Qt::CaseInsensitive))
        result.remove(0, token.size());
    return result;
}
