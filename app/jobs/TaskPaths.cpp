/*
 * Decides what a task's input and output paths may hold: whether a folder input is widened to a
 * mask of its type's files, and whether a wildcard in the output breaks a rule. A task counts as
 * special when sActionToDo holds 'S'. Every non-special task takes a list of files, but of the
 * special ones only append, remove empty lines and search and replace do.
 */
#include "jobs/TaskPaths.h"

#include "core/FileSystem.h"
#include "core/FileTypes.h"
#include "core/StringRoutines.h"
#include "core/clsConversionOptions.h"
#include "jobs/Validation.h"
#include "jobs/ValidationInternal.h"

namespace {

bool isSpecial(const clsConversionOptions& task)
{
    return task.sActionToDo.contains(u'S');
}

// The tasks whose input is a list of files.
bool takesFileList(const clsConversionOptions& task)
{
    if (!isSpecial(task))
        return true;
    switch (task.lSpecialProcess) {
    case specialprocess::Append:
    case specialprocess::RemoveEmptyLines:
    case specialprocess::SearchAndReplace:
        return true;
    default:
        return false;
    }
}

} // namespace

bool bPathHoldsWildcard(const QString& path)
{
    return validation_detail::HoldsWildcard(path);
}

QString FolderInputMask(const clsConversionOptions& task)
{
    const QString input = TrimBlanks(task.sOriginalFile);
    // An empty input, a wildcard input or an input that is not an existing folder gives no mask.
    // So does a task that takes a single item.
    if (input.isEmpty() || bPathHoldsWildcard(input) || !takesFileList(task) || !FolderExists(input))
        return QString();
    const std::optional<QString> extension = FindTheExtension(task.lOriginalFileType);
    // For example, a type whose extension FindTheExtension gives as rtf yields "*.rtf".
    return extension ? QStringLiteral("*.") + *extension : QStringLiteral("*");
}

QString FolderWithMask(const QString& folder, const QString& mask)
{
    return folder.endsWith(u'/') ? QString(folder + mask) : QString(folder + u'/' + mask);
}

bool ApplyFolderInput(clsConversionOptions& task)
{
    const QString mask = FolderInputMask(task);
    if (mask.isEmpty())
        return false;
    task.sOriginalFile = FolderWithMask(TrimBlanks(task.sOriginalFile), mask);
    return true;
}

int OutputWildcardRefusal(const clsConversionOptions& task)
{
    // An append writes one file, so any '*' in its output is refused whatever its input holds; '?'
    // is not checked for it.
    if (isSpecial(task) && task.lSpecialProcess == specialprocess::Append)
        return task.sTargetFile.contains(u'*') ? taskerror::AppendOutputWildcard : 0;
    // Otherwise a wildcard output is refused only for a list-taking task with a single-file input.
    // A wildcard input lets the output carry one.
    if (!takesFileList(task) || bPathHoldsWildcard(task.sOriginalFile) || !bPathHoldsWildcard(task.sTargetFile))
        return 0;
    return taskerror::OutputHasWildcard;
}
