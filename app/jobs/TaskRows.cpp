/*
 * Turns a conversion task into a tab-separated row of the to-do grid, and reads a grid row back
 * into a task. BuildTaskRowText writes ten cells in column order. Column 1 holds flag letters, a
 * launch program's settings or the find and replace strings, depending on the task, and
 * GetConversionItemFromGridRow parses that cell back the same way. Reading first resets the
 * row-set fields to a new record's values, so nothing carries over from an earlier row.
 * G_bSuppressControlEvents is set while a row is added or read, as the grid's current row moves.
 */
#include "TaskRows.h"

#include "core/Globals.h"
#include "core/clsConversionOptions.h"
#include "core/FileTypes.h"
#include "jobs/FlexGrid.h"
#include "jobs/GridSetup.h"
#include "jobs/MainFormState.h"
#include "jobs/TaskRowTexts.h"
#include "jobs/TextNumbers.h"

#include <QStringList>

namespace {

// Flag letters count only within the first nine characters of column 1.
constexpr int kFlagWindow = 9;
// These markers wrap the find and replace strings in a search-and-replace row's column 1.
// kSplitMarker is where the find string ends and the replacement begins.
const QString kFindMarker = QStringLiteral("Find{{");
const QString kReplaceMarker = QStringLiteral("Replace{{");
const QString kCloseMarker = QStringLiteral("}}");
const QString kSplitMarker = QStringLiteral("}}Replace{{");

bool isConversion(const clsConversionOptions& o)
{
    // The code tests for a conversion before it looks at the special process, so a conversion's
    // lSpecialProcess is never consulted.
    return o.sActionToDo.contains(u'C');
}

bool hasFlag(const QString& cell, QChar letter)
{
    return HasFlagLetter(cell, letter);
}

QString flagsCell(const clsConversionOptions& o)
{
    // Conversions and any special process other than launch or search and replace get flag
    // letters. Those two get their own cell text.
    if (isConversion(o))
        return GetOptionFlagLetters(o);
    if (o.lSpecialProcess == specialprocess::LaunchProgram)
        return LaunchSettingsCell(o);
    if (o.lSpecialProcess == specialprocess::SearchAndReplace)
        return FindReplaceCell(o);
    return GetOptionFlagLetters(o);
}

// Every field that a row can set goes back to a new record's value.
void resetRowFields(clsConversionOptions& o)
{
    // A default-constructed record supplies the reset values, so a field the row leaves blank does
    // not keep the previous row's value. The paths, the action and the flag booleans are not
    // listed because the reader always overwrites them.
    const clsConversionOptions fresh;
    o.lOriginalFileType = fresh.lOriginalFileType;
    o.lTargetFileType = fresh.lTargetFileType;
    o.lConversionMethod = fresh.lConversionMethod;
    o.lSpecialProcess = fresh.lSpecialProcess;
    o.sFindString = fresh.sFindString;
    o.sReplaceString = fresh.sReplaceString;
    o.lCommandLineThreadPriority = fresh.lCommandLineThreadPriority;
    o.lCommandLineWindowState = fresh.lCommandLineWindowState;
    o.lCommandLineWaitTime = fresh.lCommandLineWaitTime;
    o.lErr = fresh.lErr;
    o.sErr = fresh.sErr;
}

void readFlags(clsConversionOptions& o, const QString& cell)
{
    // Each boolean is set, true or false, from whether its letter lies inside the flag window. An
    // empty cell clears them all.
    o.bSaveInOriginalFolder = hasFlag(cell, u'G');
    o.bDoSubFolders = hasFlag(cell, u'R');
    o.bCaseSensitive = hasFlag(cell, u'D');
    o.bRXHDWholeWordOnly = hasFlag(cell, u'W');
    o.bRXHDBeginningOfLine = hasFlag(cell, u'B');
    o.bRXHDEndOfLine = hasFlag(cell, u'L');
    o.bRXHDMultiLine = hasFlag(cell, u'Z');
    o.bRXHDGenerateReportWhenDone = hasFlag(cell, u'J');
    o.bUseRegularExpression = hasFlag(cell, u'X');
}

void readTypeNumber(const QString& cell, int& field)
{
    // An empty cell leaves the field at its reset value.
    if (!cell.isEmpty())
        TextToWholeNumber(cell, field);
}

void readLaunchSettings(clsConversionOptions& o, QString cell)
{
    // Strips the T, S and W labels written by LaunchSettingsCell, so "T32 S1 W-1" splits on spaces
    // into 32, 1 and -1 for priority, window state and wait time. Missing parts leave their fields
    // as they were.
    cell.remove(u'T').remove(u'S').remove(u'W');
    const QStringList parts = cell.split(u' ');
    int* const fields[] = {&o.lCommandLineThreadPriority, &o.lCommandLineWindowState,
                           &o.lCommandLineWaitTime};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        TextToWholeNumber(parts.at(i), *fields[i]);
}

void readFindReplace(clsConversionOptions& o, const QString& cell)
{
    std::optional<QString> replacement;
    // The replacement is only taken when the cell held the split marker. Otherwise sReplaceString
    // keeps its reset value.
    if (ReadFindReplaceCell(cell, o.sFindString, replacement) && replacement)
        o.sReplaceString = *replacement;
}

} // namespace

void GetOptionsFromGUI(MainFormState& form, clsConversionOptions& options)
{
    // Does nothing when no hook is installed.
    if (form.hooks.GetOptionsFromGUI)
        form.hooks.GetOptionsFromGUI(options);
}

QString JoinFlagLetters(std::initializer_list<std::pair<bool, QChar>> flags)
{
    QString letters;
    // Letters are appended in the order given, so the caller's list fixes their order in the cell.
    for (const auto& [set, letter] : flags)
        if (set)
            letters += letter;
    return letters;
}

bool HasFlagLetter(const QString& cell, QChar letter)
{
    // A letter whose first occurrence is at index 9 or later, such as a W inside a find string, is
    // not a flag.
    const qsizetype at = cell.indexOf(letter);
    return at >= 0 && at < kFlagWindow;
}

QString FindReplaceCellText(const QString& letters, const QString& find, const QString& replace)
{
    // Ten spaces keep the Find marker past the nine-character flag window, so letters inside the
    // find or replace strings are not read as flags. For example, letters "RD", find "a" and
    // replace "b" give "RD", ten spaces, then "Find{{a}}Replace{{b}}".
    return letters + QString(10, u' ') + kFindMarker + find + kCloseMarker + kReplaceMarker + replace + kCloseMarker;
}

// The cell always ends with "}}", so the replacement runs to the last "}}":
// a replacement that itself ends in "}" reads back whole.
bool ReadFindReplaceCell(const QString& cell, QString& find, std::optional<QString>& replace)
{
    const qsizetype at = cell.indexOf(kFindMarker);
    // A missing marker gives -1 and fails this test. So does a marker that starts inside the flag
    // window.
    if (at < kFlagWindow)
        return false;
    const QStringView rest = QStringView(cell).mid(at + kFindMarker.size());
    // close is the last "}}" after the Find marker, and split is the first "}}Replace{{".
    const qsizetype close = rest.lastIndexOf(kCloseMarker);
    const qsizetype split = rest.indexOf(kSplitMarker);
    // Without a split marker only the find string is read and replace is left unset. A missing
    // "}}" makes the find string run to the end.
    if (split < 0) {
        find = (close < 0 ? rest : rest.left(close)).toString();
        return true;
    }
    find = rest.left(split).toString();
    const qsizetype replaceStart = split + kSplitMarker.size();
    const QStringView replacement = rest.mid(replaceStart);
    // When no "}}" follows the replacement's start, the replacement runs to the end of the cell.
    // For rest "a}}Replace{{b}}}": split is 1, replaceStart is 12 and close is 14, so end is 2 and
    // replace is "b}".
    const qsizetype end = close >= replaceStart ? close - replaceStart : replacement.size();
    replace = replacement.left(end).toString();
    return true;
}

QString GetOptionFlagLetters(const clsConversionOptions& o)
{
    // 'M' stands for conversion method 1 and is read back by GetConversionItemFromGridRow; the
    // other letters mirror readFlags.
    return JoinFlagLetters({
        {o.bDoSubFolders, u'R'},
        {o.bSaveInOriginalFolder, u'G'},
        {o.lConversionMethod == 1, u'M'},
        {o.bUseRegularExpression, u'X'},
        {o.bCaseSensitive, u'D'},
        {o.bRXHDWholeWordOnly, u'W'},
        {o.bRXHDBeginningOfLine, u'B'},
        {o.bRXHDEndOfLine, u'L'},
        {o.bRXHDMultiLine, u'Z'},
        {o.bRXHDGenerateReportWhenDone, u'J'},
    });
}

QString LaunchSettingsCell(const clsConversionOptions& o)
{
    // Written as "T<priority> S<state> W<wait>", for example "T32 S1 W-1", which is the form
    // readLaunchSettings parses.
    return QStringLiteral("T") + QString::number(o.lCommandLineThreadPriority)
           + QStringLiteral(" S") + QString::number(o.lCommandLineWindowState)
           + QStringLiteral(" W") + QString::number(o.lCommandLineWaitTime);
}

QString FindReplaceCell(const clsConversionOptions& o)
{
    return FindReplaceCellText(GetOptionFlagLetters(o), o.sFindString, o.sReplaceString);
}

void GetTaskRowTypeNames(const clsConversionOptions& o, QString& inputName, QString& outputName)
{
    inputName.clear();
    outputName.clear();
    // A row that loads a job file holds no file types: its output type
    // cell is the task to start from.
    if (!isConversion(o) && o.lSpecialProcess == specialprocess::ReloadJob)
        return;
    if (isConversion(o)) {
        // For a conversion the input name is filled only on the TXOutput route, and the output
        // name always comes from the PDFtoImage table.
        if (o.lConversionMethod == extensiontable::TXOutput)
            inputName = GetFileTypeExtension_TXOutput(o.lOriginalFileType, false);
        outputName = GetFileTypeExtension(o.lTargetFileType, false, extensiontable::PDFtoImage);
    } else {
        // Special tasks look up both names in the table of their own method.
        inputName = GetFileTypeExtension(o.lOriginalFileType, false, o.lConversionMethod);
        outputName = GetFileTypeExtension(o.lTargetFileType, false, o.lConversionMethod);
    }
}

QString BuildTaskRowText(const clsConversionOptions& o, int lTaskNumber)
{
    const bool conversion = isConversion(o);
    QString inputName, outputName;
    GetTaskRowTypeNames(o, inputName, outputName);
    // The cells are in grid column order, and the options cell is blank for special tasks. The
    // type numbers sit beside their names; a read takes only the numbers.
    const QStringList cells = {
        conversion ? o.sExtraParams : QString(),
        flagsCell(o),
        QString::number(lTaskNumber),
        o.sActionToDo,
        o.sOriginalFile,
        QString::number(o.lOriginalFileType),
        inputName,
        o.sTargetFile,
        QString::number(o.lTargetFileType),
        outputName,
    };
    return cells.join(u'\t');
}

bool AddOptionsToGrid(clsConversionOptions& options, FlexGrid& grid)
{
    // A task whose texts a row cannot hold is not added, and the grid is left unchanged.
    if (ValidateTaskRowTexts(options) != 0)
        return false;
    // An empty task number in row 1 leads to SetUpToDoGrid before the first row is added.
    if (grid.TextMatrix(1, todocol::Number).isEmpty())
        SetUpToDoGrid(grid);
    // The new row is inserted before the grid's last row, and its task number is that index. After
    // the insert Rows() has grown by one, so Rows() - 2 is the new row.
    const int index = grid.Rows() - 1;
    G_bSuppressControlEvents = true;
    grid.AddItem(BuildTaskRowText(options, index), index);
    grid.setRow(grid.Rows() - 2);
    SelectWholeGridRow(grid);
    return true;
}

void GetConversionItemFromGridRow(clsConversionOptions& o, int lRow, FlexGrid& grid)
{
    // Row 0 and the last row are not task rows; for them the record is left untouched.
    if (lRow <= 0 || lRow >= grid.Rows() - 1)
        return;
    G_bSuppressControlEvents = true;
    grid.setRow(lRow);
    resetRowFields(o);

    const QString flags = grid.TextMatrix(lRow, todocol::Flags);
    o.sExtraParams = grid.TextMatrix(lRow, todocol::Options);
    o.sActionToDo = grid.TextMatrix(lRow, todocol::Do);
    // The special process number is what remains of sActionToDo once every 'S' is removed.
    const bool special = o.sActionToDo.contains(u'S');
    if (isConversion(o))
        o.lConversionMethod = hasFlag(flags, u'M') ? 1 : 2;
    else if (special)
        o.lConversionMethod = 4; // what the runners expect of a special process

    readTypeNumber(grid.TextMatrix(lRow, todocol::InputType), o.lOriginalFileType);
    readTypeNumber(grid.TextMatrix(lRow, todocol::OutputType), o.lTargetFileType);
    if (special)
        TextToWholeNumber(QString(o.sActionToDo).remove(u'S'), o.lSpecialProcess);

    const bool launch = special && o.lSpecialProcess == specialprocess::LaunchProgram;
    // A launch row's column 1 holds its settings ("T32 S1 W-1"), whose W is
    // no flag letter.
    readFlags(o, launch ? QString() : flags);
    // Backslashes in the typed input path become '/'.
    o.sOriginalFile = ConvertTypedPathSeparators(grid.TextMatrix(lRow, todocol::Input));
    // A launch row's output column holds the program's arguments, not a path.
    const QString output = grid.TextMatrix(lRow, todocol::Output);
    o.sTargetFile = launch ? output : ConvertTypedPathSeparators(output);

    // Column 1 is parsed again for the two processes that store something other than flag letters
    // there.
    if (special) {
        if (launch)
            readLaunchSettings(o, flags);
        else if (o.lSpecialProcess == specialprocess::SearchAndReplace)
            readFindReplace(o, flags);
    }
    // Cleared only once the row has been fully read.
    G_bSuppressControlEvents = false;
}

QString ConvertTypedPathSeparators(const QString& path)
{
    // Every backslash is replaced, so a path typed with either separator is stored with '/'.
    return QString(path).replace(u'\\', u'/');
}
