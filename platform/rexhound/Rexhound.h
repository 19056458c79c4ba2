#pragma once
// The search-and-replace engine: one call searches a text file for a plain
// text or a regular expression (PCRE2 through QRegularExpression), replaces
// every match, writes the file back in its own encoding and keeps a record
// of each match (path, found text, line, column) for a report.
//
// Matching: a line ends with LF, CR LF or a CR alone. Without MultiLine
// each line is searched by itself (a match never runs over a line end, ^
// and $ are the line's start and end); with it the whole text is one
// subject, "." also matches line ends and ^ and $ match at every line.
// WholeWordOnly wants no letter, digit or "_" just before and after a
// match. BeginningOfLine(0) leaves alone a match that starts a line, and
// EndOfLine(0) one that ends a line: such a match is not taken, and the
// search goes on from the next character; with 1, as at the start, they
// count like any other. Without UseRegularExpressions the find text is plain text. In
// a replacement of a regular expression "\1" to "\9" stand for the groups
// and "\0" for the whole match, "\\" for one backslash.
//
// Records: lines and columns count from 1, in characters. With
// ByteOffsetsOnly the line is 0 and the column is the match's byte offset
// in the file, which needs no line counting. KeepRecords(0) keeps only
// their count, for a caller that reports none.
//
// Memory: a file is read and written a piece at a time. Without MultiLine
// only the line being searched is held whole; with it the whole text is,
// which takes about twice the file's size (UTF-16 text its size). What a
// search would hold at once (its line or text, its records) may not pass
// the memory limit (SetMemoryLimit: by default half of what is left of the
// memory this run may use, RunShare.h): a search that would is refused
// before it starts, or stopped when a line or its records grow past it,
// with kRexhoundOutOfMemory and a reason (FailureReason) that names the
// file, what it needs and the limit, and the file stays as it was.
//
// The engine works on the caller's thread only: there is one thread of
// records, number 0, and asking for a separate thread fails. It works on
// the one file it is given, so DoSubFolders changes nothing. A search is limited in time (SetTimeLimit); one that
// backtracks without end fails with kRexhoundTooLong and leaves the file
// as it was.
#include <QString>

#include <deque>
#include <functional>

// Codes of SearchAndReplaceRegEx: 0 success, 1 to 17 pattern errors, 18
// the time limit, 19 a replacement the file's encoding cannot hold,
// negative codes file and thread errors.
namespace rexhoundcode {
constexpr int InternalError = 1;
constexpr int InvalidRepeatCounts = 2;   // "a{3,2}"
constexpr int PatternError = 3;          // any other error in the pattern
constexpr int InvalidRepeat = 4;         // "*a"
constexpr int UnbalancedBraces = 5;
constexpr int UnbalancedBrackets = 6;    // "[a"
constexpr int Collation = 7;             // "[[.a.]]"
constexpr int BadClass = 8;              // "[[:foo:]]"
constexpr int BadEscape = 9;             // "a\"
constexpr int EmptyExpression = 10;      // an empty find text
constexpr int UnbalancedParentheses = 11;
constexpr int BadRange = 12;             // "[z-a]"
constexpr int ExpressionTooBig = 13;
constexpr int OutOfMemory = 14;         // past the memory limit (FailureReason says how far)
constexpr int BadBackReference = 15;     // "(a)\2", or a replacement's "\2"
constexpr int BadArgument = 16;          // an empty file path
constexpr int MatchFailed = 17;
constexpr int TooLong = 18;              // the time limit, or backtracking without end
constexpr int EncodingError = 19;        // the file's code page cannot hold the replacement
constexpr int FileRenameError = -1;      // the new text could not be written
constexpr int ThreadNotActive = -2;      // a thread number other than 0
constexpr int ThreadKilled = -3;         // a stop asked for while it ran (SetStopCheck)
constexpr int InputFileError = -4;       // the file could not be read
constexpr int ThreadMax = -9;
constexpr int ThreadCreationError = -14; // separate threads are not offered
constexpr int InvalidRecordNumber = -22;
} // namespace rexhoundcode

inline constexpr int kRexhoundTooLong = rexhoundcode::TooLong;
inline constexpr int kRexhoundOutOfMemory = rexhoundcode::OutOfMemory;

// One match of the last search.
struct RexhoundRecord
{
    QString path;
    QString text;
    int line = 0;
    int column = 0;
};

class Rexhound
{
public:
    // Options: 1 on, 0 off; all off at the start but the two line
    // positions, which start at 1 (matches there are taken).
    void UseRegularExpressions(int value) { m_regularExpressions = value != 0; }
    void RunOnSeparateThread(int value) { m_separateThread = value != 0; }
    void ByteOffsetsOnly(int value) { m_byteOffsets = value != 0; }
    void DoSubFolders(int value) { m_subFolders = value != 0; }
    void WholeWordOnly(int value) { m_wholeWord = value != 0; }
    void CaseSensitive(int value) { m_caseSensitive = value != 0; }
    void MultiLine(int value) { m_multiLine = value != 0; }
    void BeginningOfLine(int value) { m_matchAtLineStart = value != 0; }
    void EndOfLine(int value) { m_matchAtLineEnd = value != 0; }

    void KeepRecords(int value) { m_keepRecords = value != 0; }

    // Milliseconds one search may take; 60 seconds at the start.
    void SetTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }
    // Asked between the pieces of a search (lines, matches, pieces read):
    // true ends it with ThreadKilled, the file as it was. Empty (the start):
    // a stop signal (base/StopSignals.h) asks it.
    void SetStopCheck(std::function<bool()> stopAsked) { m_stopAsked = std::move(stopAsked); }
    // Bytes one search may hold at once; -1 (the start) for half of what is
    // left of the run's memory when the search starts.
    void SetMemoryLimit(qint64 bytes) { m_memoryLimit = bytes; }

    // Replaces every match in the file and keeps the records (cleared
    // first). The new text is written beside the file and renamed over it
    // (ReplacementFile.h); a file without a match is not rewritten. On
    // failure the file is as it was and no records are kept.
    int SearchAndReplaceRegEx(const QString& path, const QString& find, const QString& replacement);
    // The same, but the file is left alone and its text, with every match
    // replaced, is written to `outputFd` (an empty file of the caller's,
    // open for writing), also when nothing matched; the records name
    // `recordPath`. On failure what was written to `outputFd` is no result.
    int SearchAndReplaceInto(const QString& path, int outputFd, const QString& recordPath, const QString& find,
                             const QString& replacement);
    // Why the last search failed, where the code alone does not say (the
    // system's reason for a file, what a search would need past the memory
    // limit); "" otherwise.
    const QString& FailureReason() const { return m_failure; }

    // Records of a thread; only thread 0 has any.
    int GetSearchCount(int thread) const;
    int GetRecordLocus(int thread, int record, int& line, int& column) const;
    int GetRecordText(QString& text, int thread, int record) const;
    int GetRecordPath(QString& path, int thread, int record) const;
    // 1 when the last search went through its whole file, else 0.
    double GetFolderProgress(int thread) const;
    QString GetCurrentFile(int thread) const;
    // The code of the last search.
    int Error(int thread) const;
    // No search runs on its own thread, so there is nothing to stop.
    void KillThread(int thread);
    // Drops the records.
    void CleanUpRexhound();

private:
    struct StoredRecord
    {
        int line = 0;
        int column = 0;
        qsizetype textStart = 0;
        qsizetype textLength = 0;
    };

    const StoredRecord* stored(int thread, int number, int& status) const;
    // The search itself: into outputFd, or, with -1, nowhere (only the
    // records are made).
    int run(const QString& path, int outputFd, const QString& recordPath, const QString& find,
            const QString& replacement);
    int fail(int code);
    void clearRecords();
    // Makes room for one more record whose found text has `textLength`
    // characters, within `limit` bytes for all of them; false when they
    // would not fit.
    bool makeRoomForRecord(qsizetype textLength, qint64 limit);

    bool m_regularExpressions = false;
    bool m_separateThread = false;
    bool m_byteOffsets = false;
    bool m_subFolders = false;
    bool m_wholeWord = false;
    bool m_caseSensitive = false;
    bool m_multiLine = false;
    bool m_matchAtLineStart = true;
    bool m_matchAtLineEnd = true;
    bool m_keepRecords = true;
    int m_timeLimitMs = 60000;
    std::function<bool()> m_stopAsked;
    qint64 m_memoryLimit = -1;

    std::deque<StoredRecord> m_records;   // grows without copying what it holds
    QString m_recordTexts;    // the found texts, one after the other
    int m_count = 0;          // the matches, kept or not
    QString m_recordPath;
    QString m_failure;
    QString m_currentFile;
    int m_lastError = 0;
    bool m_finished = false;
};

// The engine's code for a pattern that QRegularExpression refuses, by its
// error text.
int RexhoundPatternErrorCode(const QString& errorString);
