#include "engine/clsRexhound.h"

#include "base/FileBytes.h"
#include "base/ReplacementFile.h"
#include "base/TextFileEncoding.h"
#include "core/FileSystem.h"
#include "core/Translator.h"

#include <QFile>

#include <sys/stat.h>

namespace {

int flag(bool value)
{
    return value ? 1 : 0;
}

// A report cell holds no TAB, CR or LF: they would break its row.
QString reportCell(QString text)
{
    for (QChar& c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

} // namespace

int clsRexhound::SearchAndReplace(const QString& sFileIn, const QString& sFileOut, const QString& sFindString,
                                  const QString& ReplaceWith)
{
    m_engine.UseRegularExpressions(flag(bUseRegularExpressions));
    m_engine.RunOnSeparateThread(flag(bRunOnSeparateThread));
    m_engine.ByteOffsetsOnly(flag(bByteOffsetsOnly));
    m_engine.DoSubFolders(flag(bDoSubFolders));
    m_engine.WholeWordOnly(flag(bWholeWordOnly));
    m_engine.CaseSensitive(flag(bCaseSensitive));
    m_engine.MultiLine(flag(bMultiLine));
    // The engine takes 0 as "leave matches at the line's start (end)
    // alone", which is what these two options ask for when True.
    m_engine.BeginningOfLine(flag(!bBeginningOfLine));
    m_engine.EndOfLine(flag(!bEndOfLine));
    // Only a report reads the matches one by one.
    m_engine.KeepRecords(flag(!bByteOffsetsOnly));
    ++m_run;
    m_failure.clear();

    // In place the engine edits the file itself; it writes only a finished
    // text, so a failure leaves the file as it was.
    if (sFileOut == sFileIn || bSameFile(sFileIn, sFileOut)) {
        const int code = m_engine.SearchAndReplaceRegEx(sFileOut, sFindString, ReplaceWith);
        m_failure = m_engine.FailureReason();
        return code;
    }

    // Otherwise it writes the input's text, replaced, into a file of our
    // own beside the output, which takes the output's place only when the
    // search succeeded: a failure leaves an earlier output as it was, and
    // no file behind. The new output keeps the old one's permissions, or
    // takes the input's.
    struct stat input {};
    const mode_t inputMode = ::stat(QFile::encodeName(sFileIn).constData(), &input) == 0 ? input.st_mode & 0777 : 0666;
    ReplacementFile output;
    if (!output.Create(sFileOut, inputMode, &m_failure))
        return rexhoundcode::FileRenameError;
    const int code = m_engine.SearchAndReplaceInto(sFileIn, output.fd(), sFileOut, sFindString, ReplaceWith);
    if (code != 0) {
        m_failure = m_engine.FailureReason();
        // An input that cannot be read is a copy that cannot be made.
        return code == rexhoundcode::InputFileError ? rexhoundcode::FileRenameError : code;
    }
    if (!output.Commit(&m_failure))
        return rexhoundcode::FileRenameError;
    return 0;
}

QString clsRexhound::SearchAndReplaceErrorString(int lErrorCode) const
{
    using namespace rexhoundcode;
    const char* text = nullptr;
    switch (lErrorCode) {
    case InternalError: text = "internal error"; break;
    case InvalidRepeatCounts: text = "invalid repeat counts in {}"; break;
    case PatternError: text = "pattern error"; break;
    case InvalidRepeat: text = "? * + invalid"; break;
    case UnbalancedBraces: text = "unbalanced {}"; break;
    case UnbalancedBrackets: text = "unbalanced []"; break;
    case Collation: text = "collation Error - Not relevant"; break;
    case BadClass: text = "bad class"; break;
    case BadEscape: text = "bad escape sequence"; break;
    case EmptyExpression: text = "empty expression"; break;
    case UnbalancedParentheses: text = "unbalanced ()"; break;
    case BadRange: text = "bad range inside []"; break;
    case ExpressionTooBig: text = "expression too big"; break;
    case OutOfMemory: text = "failed to get memory"; break;
    case BadBackReference: text = "bad back reference"; break;
    case BadArgument: text = "bad argument"; break;
    case MatchFailed: text = "match failed"; break;
    case TooLong: text = "the search took too long on this file: the expression may backtrack without end"; break;
    case EncodingError: text = "the file's character set cannot hold the replacement text"; break;
    case FileRenameError: text = "FILE_RENAME_ERROR"; break;
    case ThreadNotActive: text = "THREAD_NOT_ACTIVE"; break;
    case ThreadKilled: text = "THREAD_KILLED"; break;
    case InputFileError: text = "INPUT_FILE_ERROR"; break;
    case ThreadMax: text = "THREAD_MAX"; break;
    case ThreadCreationError: text = "THREAD_CREATION_ERROR"; break;
    case InvalidRecordNumber: text = "INVALID_RECORD_NUMBER"; break;
    case kReportNotWritten: text = "The search-and-replace report could not be written."; break;
    default: return QString();
    }
    return Translate(QString::fromLatin1(text));
}

void clsRexhound::StartNewReport()
{
    m_report.clear();
    m_collectedRun = m_run;
}

void clsRexhound::collectLastRun()
{
    if (m_collectedRun == m_run)
        return;
    m_collectedRun = m_run;
    const int n = GetSearchCountInfo(0);
    ReportRun run;
    for (int r = 0; r < n; ++r) {
        int line = 0;
        int column = 0;
        QString text;
        // A record that cannot be read is reported with what could be.
        GetRecordLocusInfo(0, r, line, column);
        GetRecordTextInfo(text, 0, r);
        if (run.rows.isEmpty())
            GetRecordPathInfo(run.path, 0, r);   // one file per run
        run.rows += QByteArray::number(line) + '\t' + QByteArray::number(column) + '\t' + reportCell(text).toUtf8() + '\n';
    }
    if (!run.rows.isEmpty())
        m_report.push_back(run);
}

bool clsRexhound::SaveDataToTabFile(const QString& sReportPath)
{
    collectLastRun();
    ReplacementFile report;
    if (!report.Create(sReportPath))
        return false;
    QByteArray bytes;
    bool written = true;
    const auto flush = [&](bool always) {
        if (written && (always || bytes.size() >= TextFilePieceBytes()))
            written = WriteAllToDescriptor(report.fd(), bytes.constData(), bytes.size());
        if (always || bytes.size() >= TextFilePieceBytes())
            bytes.clear();
    };
    if (m_report.isEmpty()) {
        bytes = (Translate(QStringLiteral("No matches found.")) + QStringLiteral("\r\n")).toUtf8();
    } else {
        const QChar tab(u'\t');
        bytes = (Translate(QStringLiteral("Record")) + tab + Translate(QStringLiteral("Line")) + tab
                 + Translate(QStringLiteral("Column")) + tab + Translate(QStringLiteral("Text Found")) + tab
                 + Translate(QStringLiteral("File")) + QStringLiteral("\r\n"))
                    .toUtf8();
        qint64 number = 0;
        for (const ReportRun& run : m_report) {
            const QByteArray path = reportCell(run.path).toUtf8();
            for (qsizetype start = 0; start < run.rows.size();) {
                const qsizetype end = run.rows.indexOf('\n', start);
                bytes += QByteArray::number(number++) + '\t';
                bytes += QByteArrayView(run.rows).sliced(start, end - start);
                bytes += '\t' + path + "\r\n";
                start = end + 1;
                flush(false);
            }
        }
    }
    flush(true);
    return written && report.Commit();
}

int clsRexhound::GetRecordPathInfo(QString& RecordPath, int Thread, int RecordNumber) const
{
    return m_engine.GetRecordPath(RecordPath, Thread, RecordNumber);
}

int clsRexhound::GetRecordTextInfo(QString& StringFound, int Thread, int RecordNumber) const
{
    return m_engine.GetRecordText(StringFound, Thread, RecordNumber);
}

int clsRexhound::GetRecordLocusInfo(int Thread, int RecordNumber, int& LineNumber, int& ColumnNumber) const
{
    return m_engine.GetRecordLocus(Thread, RecordNumber, LineNumber, ColumnNumber);
}

int clsRexhound::GetSearchCountInfo(int Thread) const
{
    return m_engine.GetSearchCount(Thread);
}

double clsRexhound::GetFolderProgressInfo(int Thread) const
{
    return m_engine.GetFolderProgress(Thread);
}

QString clsRexhound::GetCurrentFileInfo(int Thread) const
{
    return m_engine.GetCurrentFile(Thread);
}

int clsRexhound::ErrorInfo(int Thread) const
{
    return m_engine.Error(Thread);
}

void clsRexhound::KillThreadNumber(int Thread)
{
    m_engine.KillThread(Thread);
}

void clsRexhound::CleanUp()
{
    m_engine.CleanUpRexhound();
}
