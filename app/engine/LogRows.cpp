#include "engine/LogRows.h"

#include "base/ProgramModule.h"
#include "core/Globals.h"
#include "core/Translator.h"
#include "core/clsConversionOptions.h"
#include "core/FileTypes.h"
#include "jobs/FlexGrid.h"
#include "jobs/GridSetup.h"
#include "jobs/MainFormState.h"
#include "jobs/TaskRows.h"

namespace {

// Task rows of a sliced job are numbered within their slice; the reload row
// of a full slice carries this number and reads the header's cell.
constexpr int kSliceRows = 30000;

// Selecting a row clears the event-suppression flag; a running job keeps it.
void selectRowKeepingFlag(FlexGrid& grid, int row)
{
    const bool suppressed = G_bSuppressControlEvents;
    G_bSuppressControlEvents = true;
    grid.setRow(row);
    SelectWholeGridRow(grid);
    G_bSuppressControlEvents = suppressed;
}

// Cells are set one by one rather than as TAB-joined text: a file name
// found by listing may itself hold a TAB.
void appendLogRow(MainFormState& form, const QString (&cells)[kLogGridCols], bool failed)
{
    FlexGrid& log = form.fgLog;
    const int row = log.Rows() - 1;
    if (!log.AddItem(QString(), row))
        return;
    for (int c = 0; c < kLogGridCols; ++c)
        if (c != todocol::Pass)
            log.setTextMatrix(row, c, cells[c]);
    log.setTextMatrix(row, todocol::Pass, failed ? kFailMark : kPassMark);
    selectRowKeepingFlag(log, log.Rows() - 1);
}

void fillTaskColumns(QString (&cells)[kLogGridCols], const clsConversionOptions& record,
                     const QString& flags, int lJobNumber)
{
    cells[todocol::Options] = record.sExtraParams;
    cells[todocol::Flags] = flags;
    cells[todocol::Number] = QString::number(lJobNumber);
    cells[todocol::Do] = record.sActionToDo;
    cells[todocol::Input] = record.sOriginalFile;
    cells[todocol::InputType] = QString::number(record.lOriginalFileType);
    cells[todocol::Output] = record.sTargetFile;
    cells[todocol::OutputType] = QString::number(record.lTargetFileType);
}

bool isBlank(QChar c)
{
    return c.isSpace();
}

// Whether the mention of the input ends at `end`: the text ends there, or a
// blank, a quote or a closing parenthesis follows, or a full stop, comma,
// colon or semicolon that ends a word.
bool mentionEndsAt(const QString& text, qsizetype end)
{
    if (end >= text.size())
        return true;
    const QChar next = text.at(end);
    if (isBlank(next) || next == u'\'' || next == u'"' || next == u')')
        return true;
    if (next == u'.' || next == u',' || next == u':' || next == u';')
        return end + 1 >= text.size() || isBlank(text.at(end + 1));
    return false;
}

// A message that tells of a library of the program's that could not be
// found or loaded leads with that failure: the item's own words (advice on
// the resolution, a file that could not be opened) are not its cause.
QString leadWithLibraryFailure(const QString& text)
{
    const QString failure = ProgramLibraryFailureIn(text);
    if (failure.isEmpty() || text.startsWith(failure))
        return text;
    QString rest = text;
    const qsizetype at = rest.indexOf(failure);
    qsizetype from = at;
    for (const QLatin1String separator : {QLatin1String(" - "), QLatin1String(": ")}) {
        if (from >= separator.size() && QStringView(rest).sliced(from - separator.size(), separator.size()) == separator) {
            from -= separator.size();
            break;
        }
    }
    rest.remove(from, at + failure.size() - from);
    rest = rest.trimmed();
    return rest.isEmpty() ? failure : failure + QStringLiteral(" - ") + rest;
}

bool mentionStartsAt(const QString& text, qsizetype start)
{
    if (start == 0)
        return true;
    const QChar before = text.at(start - 1);
    return isBlank(before) || before == u'\'' || before == u'"' || before == u'(';
}

} // namespace

QString StatusWithoutInput(const QString& status, const QString& input)
{
    if (input.isEmpty())
        return status;
    QString text = status;
    qsizetype from = 0;
    while ((from = text.indexOf(input, from)) >= 0) {
        qsizetype start = from;
        qsizetype end = from + input.size();
        if (!mentionStartsAt(text, start) || !mentionEndsAt(text, end)) {
            from = end;
            continue;
        }
        // Quotes or brackets around it go with it: empty ones would say
        // nothing.
        if (start > 0 && end < text.size()) {
            const QChar open = text.at(start - 1);
            const QChar close = open == u'(' ? QChar(u')') : open;
            if ((open == u'\'' || open == u'"' || open == u'(') && text.at(end) == close) {
                --start;
                ++end;
            }
        }
        qsizetype blanks = start;
        while (blanks > 0 && isBlank(text.at(blanks - 1)))
            --blanks;
        const QChar before = blanks > 0 ? text.at(blanks - 1) : QChar();
        // "...while loading <input> and was stopped": the sentence needs a word.
        if (blanks < start && blanks >= 3 && text.mid(blanks - 3, 3) == QLatin1String("ing")) {
            text.replace(start, end - start, QStringLiteral("it"));
            from = start + 2;
            continue;
        }
        // "<input>: <reason>" where a sentence or a " - " begins: the reason
        // alone, as its own sentence.
        const bool sentenceStarts = blanks == 0 || before == u'.' || before == u'!' || before == u'?';
        const bool reasonStarts = sentenceStarts || (before == u'-' && (blanks < 2 || isBlank(text.at(blanks - 2))));
        if (reasonStarts && end < text.size() && text.at(end) == u':'
            && (end + 1 == text.size() || isBlank(text.at(end + 1)))) {
            qsizetype rest = end + 1;
            while (rest < text.size() && isBlank(text.at(rest)))
                ++rest;
            text.remove(start, rest - start);
            if (blanks == 0)
                text.remove(0, start); // blanks the text began with
            const qsizetype next = blanks == 0 ? 0 : start;
            if (sentenceStarts && next < text.size())
                text[next] = text.at(next).toUpper();
            from = next;
            continue;
        }
        // "...for the Input File: <input>" before " - <reason>" or the end
        // loses its colon as well, and "<reason> - <input>" at the end its
        // dash.
        start = blanks;
        qsizetype after = end;
        while (after < text.size() && isBlank(text.at(after)))
            ++after;
        const bool reasonFollows = after >= text.size() || text.mid(after, 2) == QLatin1String("- ");
        if (start > 0 && text.at(start - 1) == u':' && reasonFollows)
            --start;
        else if (start > 1 && text.at(start - 1) == u'-' && isBlank(text.at(start - 2)) && after >= text.size())
            for (start -= 1; start > 0 && isBlank(text.at(start - 1));)
                --start;
        text.remove(start, end - start);
        if (start == 0)
            while (!text.isEmpty() && (isBlank(text.at(0)) || text.at(0) == u':'))
                text.remove(0, 1);
        from = start;
    }
    return text;
}

QString StatusNamingInput(const QString& status, const QString& input)
{
    if (input.isEmpty() || StatusWithoutInput(status, input) != status)
        return status;
    // Not TextWithReason: the path stays as it is, blanks at its ends
    // included, so that the command line's line still finds it.
    return status.isEmpty() ? input : status + QStringLiteral(" - ") + input;
}

QString LogRowLine(const FlexGrid& log, int lRow)
{
    const QString input = log.TextMatrix(lRow, todocol::Input);
    return StatusWithoutInput(log.TextMatrix(lRow, todocol::Status), input) + QStringLiteral(" - ") + input;
}

void LogConversionError(MainFormState& form, int lJobNumber, clsConversionOptions& record)
{
    QString cells[kLogGridCols];
    // The type names of the item's task row, so that the row saved as a job
    // is that task's row again.
    GetTaskRowTypeNames(record, cells[todocol::InputTypeName], cells[todocol::OutputTypeName]);

    record.sErr = leadWithLibraryFailure(record.sErr);
    if (!G_bCommandLineMode && !G_bAutomationMode) {
        record.sErr.replace(u'\n', u' ');
        record.sErr.replace(u'\r', u' ');
        // The window shows no input cell: the reason names the input.
        record.sErr = StatusNamingInput(record.sErr, record.sOriginalFile);
    }
    const QString flags = form.fgToDo.TextMatrix(lJobNumber % kSliceRows, todocol::Flags);
    fillTaskColumns(cells, record, flags, lJobNumber);
    cells[todocol::Status] = record.sErr;
    appendLogRow(form, cells, true);
}

void LogExitCode(MainFormState& form, int lJobNumber, clsConversionOptions& record, const QString& note)
{
    QString cells[kLogGridCols];
    fillTaskColumns(cells, record, form.fgToDo.TextMatrix(lJobNumber, todocol::Flags), lJobNumber);
    cells[todocol::Status] =
        Translate(QStringLiteral("Exit Code: ")) + QString::number(record.lCommandLineExitCode);
    if (!note.isEmpty())
        cells[todocol::Status] += QStringLiteral("  ") + note;
    // The window names the program, as it names a failed item's input.
    if (!G_bCommandLineMode && !G_bAutomationMode)
        cells[todocol::Status] = StatusNamingInput(cells[todocol::Status], record.sOriginalFile);
    appendLogRow(form, cells, record.lCommandLineExitCode != 0);
}

void LogNote(MainFormState& form, int lJobNumber, const clsConversionOptions& record, const QString& note)
{
    QString cells[kLogGridCols];
    GetTaskRowTypeNames(record, cells[todocol::InputTypeName], cells[todocol::OutputTypeName]);
    fillTaskColumns(cells, record, QString(), lJobNumber);
    cells[todocol::Status] = note;
    appendLogRow(form, cells, false);
}

void UpdatePassedCell(MainFormState& form, FlexGrid& grid, int lRow, int lResult)
{
    if (!grid.setCol(todocol::Pass) || grid.Col() != todocol::Pass)
        return;
    if (!grid.setTextMatrix(lRow, todocol::Pass, lResult == 0 ? kPassMark : kFailMark))
        return;
    selectRowKeepingFlag(grid, lRow);
    form.DoEvents();
}

bool bLogRowFailed(const FlexGrid& log, int lRow)
{
    return log.TextMatrix(lRow, todocol::Pass) != kPassMark;
}

int CountFailedLogRows(const FlexGrid& log)
{
    int failed = 0;
    for (int r = 1; r <= log.Rows() - 2; ++r)
        if (bLogRowFailed(log, r))
            ++failed;
    return failed;
}
