#include "base/ProgramModule.h"

#include "base/BuildIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace {

QString programFolder()
{
    // /proc/self/exe names the program also before Qt's application object
    // exists (the window's module is loaded to make it).
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

struct Loaded
{
    const void* table = nullptr;
    QString error;
};

// Every failure to find or load a library of the program's, as it was
// worded, so that a message that tells of one can be told apart.
std::mutex& failuresMutex()
{
    static std::mutex mutex;
    return mutex;
}

QStringList& failures()
{
    static QStringList* noted = new QStringList;
    return *noted;
}

const QString& noteFailure(const QString& failure)
{
    const std::lock_guard<std::mutex> lock(failuresMutex());
    if (!failure.isEmpty() && !failures().contains(failure))
        failures() << failure;
    return failure;
}

// True when the program in `folder` is one the build tree holds: below the
// build folder, and not in an installed layout there (a prefix inside the
// build folder).
bool runsFromBuildTree(const QString& folder)
{
    const QString tree = QFileInfo(QStringLiteral(TESSAVIEW_BUILD_TREE)).canonicalFilePath();
    if (tree.isEmpty() || !(folder == tree || folder.startsWith(tree + u'/')))
        return false;
    return !QFileInfo(QDir::cleanPath(folder + QStringLiteral("/../" TESSAVIEW_MODULE_INSTALL_DIR))).isDir();
}

Loaded load(const char* fileName, const char* entry)
{
    Loaded loaded;
    const QString path = FindProgramLibrary(QString::fromLatin1(fileName), QStringLiteral("The module"), loaded.error);
    if (path.isEmpty())
        return loaded;
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        loaded.error = noteFailure(
            QStringLiteral("The module %1 cannot be loaded: %2").arg(path, QString::fromLocal8Bit(::dlerror())));
        return loaded;
    }
    const auto start = reinterpret_cast<ProgramModuleEntry>(::dlsym(handle, entry));
    if (!start) {
        loaded.error = noteFailure(QStringLiteral("The module %1 has no entry point %2.").arg(path, QLatin1String(entry)));
        return loaded;
    }
    loaded.table = start(TESSAVIEW_MODULE_VERSION_TEXT);
    if (!loaded.table)
        loaded.error = noteFailure(QStringLiteral("The module %1 was built for another version of this program (%2).")
                                       .arg(path, QStringLiteral(TESSAVIEW_MODULE_VERSION_TEXT)));
    return loaded;
}

} // namespace

QStringList ProgramLibraryCandidates(const QString& fileName, const QString& buildFolder)
{
    QStringList candidates;
    const QString program = programFolder();
    if (program.isEmpty())
        return candidates;
    candidates << program + u'/' + fileName
               << QDir::cleanPath(program + QStringLiteral("/../" TESSAVIEW_MODULE_INSTALL_DIR "/") + fileName);
    if (!buildFolder.isEmpty() && runsFromBuildTree(program)) {
        const QString built = QDir::cleanPath(buildFolder + u'/' + fileName);
        if (!candidates.contains(built))
            candidates << built;
    }
    return candidates;
}

QString FindProgramLibrary(const QString& fileName, const QString& what, const QString& buildFolder, QString& error)
{
    const QStringList candidates = ProgramLibraryCandidates(fileName, buildFolder);
    for (const QString& path : candidates) {
        if (!QFileInfo(path).isFile())
            continue;
        // The first one found is the one: another copy further on, of
        // whatever build, is no better than one that does not load.
        const QString refusal = BuildIdentityRefusal(path);
        if (refusal.isEmpty())
            return path;
        error = noteFailure(QStringLiteral("%1 %2 %3.").arg(what, path, refusal));
        return QString();
    }
    error = noteFailure(
        QStringLiteral("%1 %2 was not found (looked for %3).").arg(what, fileName, candidates.join(QStringLiteral(", "))));
    return QString();
}

QString ProgramLibraryFailureIn(const QString& text)
{
    const std::lock_guard<std::mutex> lock(failuresMutex());
    for (const QString& failure : failures())
        if (text.contains(failure))
            return failure;
    return QString();
}

QString FindProgramLibrary(const QString& fileName, const QString& what, QString& error)
{
    return FindProgramLibrary(fileName, what, QStringLiteral(TESSAVIEW_MODULE_BUILD_DIR), error);
}

const void* LoadProgramModule(const char* fileName, const char* entry, QString& error)
{
    static std::mutex mutex;
    static std::map<std::string, Loaded>* modules = new std::map<std::string, Loaded>;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = modules->find(fileName);
    if (found == modules->end())
        found = modules->emplace(fileName, load(fileName, entry)).first;
    error = found->second.error;
    return found->second.table;
}
