#include "rexhound/Rexhound.h"

#include "base/FileBytes.h"
#include "base/ReplacementFile.h"
#include "base/RunShare.h"
#include "base/StopSignals.h"
#include "base/TextFileEncoding.h"
#include "base/WriteFailure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace rexhoundcode;

namespace {

// A replacement cut into literal pieces and group numbers.
struct ReplacementPiece
{
    QString text;
    int group = -1;   // -1: the text itself
};

std::vector<ReplacementPiece> parseReplacement(const QString& replacement, bool groups, int& highestGroup)
{
    std::vector<ReplacementPiece> pieces;
    highestGroup = -1;
    if (!groups) {
        pieces.push_back({replacement});
        return pieces;
    }
    QString literal;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c == u'\\' && i + 1 < replacement.size()) {
            const QChar next = replacement.at(i + 1);
            if (next.isDigit() && next.unicode() < 0x80) {
                pieces.push_back({literal});
                literal.clear();
                const int group = next.unicode() - u'0';
                pieces.push_back({QString(), group});
                highestGroup = std::max(highestGroup, group);
                ++i;
                continue;
            }
            if (next == u'\\') {
                literal += u'\\';
                ++i;
                continue;
            }
        }
        literal += c;
    }
    pieces.push_back({literal});
    return pieces;
}

// PCRE2 matches sound UTF-16 only. A UTF-16 file may hold a surrogate
// without its other half, which is written back as it was; the matcher is
// given a copy where each such one stands as U+FFFD. Returns the text to
// match: `text` itself, or that copy in `standIns`.
bool hasUnpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

QStringView matchableText(QStringView text, QString& standIns)
{
    if (!hasUnpairedSurrogate(text))
        return text;
    standIns = text.toString();
    for (qsizetype i = 0; i < standIns.size(); ++i) {
        const QChar c = standIns.at(i);
        if (c.isHighSurrogate() && i + 1 < standIns.size() && standIns.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            standIns[i] = QChar::ReplacementCharacter;
    }
    return standIns;
}

// One search over one subject (a line, or the whole text): matches from
// left to right without overlap, each replaced; an empty match moves the
// next attempt on by one character. The subject with its replacements goes
// to `put` as it is made. Each match is sought from where the last one
// ended, in sound UTF-16 (`matched`, the subject or its stand-in copy)
// that the matcher need not check again: checking it on each attempt would
// go over the rest of the text each time, and a search would take time
// with the square of its text. What is copied out and recorded is the
// subject's own.
struct SubjectSearch
{
    const QRegularExpression& re;
    const std::vector<ReplacementPiece>& pieces;
    const QElapsedTimer& timer;
    int timeLimitMs;
    const std::function<bool()>& stopAsked;

    // Calls found(start, text) for each match; returns 0 or a code.
    template <typename Put, typename Found>
    int run(QStringView subject, QStringView matched, Put put, Found found) const
    {
        const auto captured = [&](const QRegularExpressionMatch& match, int group) {
            const qsizetype start = match.capturedStart(group);
            return start < 0 ? QStringView() : subject.sliced(start, match.capturedEnd(group) - start);
        };
        qsizetype position = 0;
        qsizetype copied = 0;
        while (position <= subject.size()) {
            const QRegularExpressionMatch match = re.match(matched, position, QRegularExpression::NormalMatch,
                                                           QRegularExpression::DontCheckSubjectStringMatchOption);
            if (!match.isValid())
                return TooLong;   // the matcher gave up: it backtracked past its limits
            if (timer.hasExpired(timeLimitMs))
                return TooLong;
            if (stopAsked())
                return ThreadKilled;
            if (!match.hasMatch())
                break;
            const qsizetype start = match.capturedStart();
            const qsizetype end = match.capturedEnd();
            put(subject.sliced(copied, start - copied));
            for (const ReplacementPiece& piece : pieces)
                put(piece.group < 0 ? QStringView(piece.text) : captured(match, piece.group));
            copied = end;
            if (const int code = found(start, captured(match, 0)); code != 0)
                return code;
            if (end > start) {
                position = end;
            } else {
                position = end + 1;
                // Never between the halves of a surrogate pair.
                if (position < subject.size() && subject.at(position).isLowSurrogate()
                    && subject.at(position - 1).isHighSurrogate())
                    ++position;
                if (position <= subject.size() && copied < position) {
                    put(subject.sliced(copied, std::min(position, subject.size()) - copied));
                    copied = std::min(position, subject.size());
                }
            }
        }
        put(subject.sliced(copied));
        return 0;
    }
};

// Bytes that characters take in the file's encoding.
qint64 bytesOf(QStringView text, TextFileEncoding encoding)
{
    if (IsUtf16Encoding(encoding))
        return 2 * text.size();
    if (encoding == TextFileEncoding::Windows1252)
        return text.size();
    qint64 bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
    }
    return bytes;
}

// The same counted forward from where the last count stopped, over a text
// searched whole.
class ByteCounter
{
public:
    ByteCounter(QStringView text, TextFileEncoding encoding, qint64 start)
        : m_text(text)
        , m_encoding(encoding)
        , m_bytes(start)
    {
    }

    qint64 bytesBefore(qsizetype position)
    {
        m_bytes += bytesOf(m_text.sliced(m_position, position - m_position), m_encoding);
        m_position = position;
        return m_bytes;
    }

private:
    QStringView m_text;
    TextFileEncoding m_encoding;
    qsizetype m_position = 0;
    qint64 m_bytes = 0;
};

// Where line counting stands in a text searched whole.
class LineCounter
{
public:
    explicit LineCounter(QStringView text) : m_text(text) {}

    // A line ends with LF, CR LF or a CR alone.
    void moveTo(qsizetype position)
    {
        for (; m_position < position; ++m_position) {
            const QChar c = m_text.at(m_position);
            const bool crBeforeLf = c == u'\r' && m_position + 1 < m_text.size() && m_text.at(m_position + 1) == u'\n';
            if ((c == u'\n' || c == u'\r') && !crBeforeLf) {
                ++m_line;
                m_lineStart = m_position + 1;
            }
        }
    }
    int line() const { return m_line; }
    int column(qsizetype position) const { return int(position - m_lineStart + 1); }

private:
    QStringView m_text;
    qsizetype m_position = 0;
    qsizetype m_lineStart = 0;
    int m_line = 1;
};

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A text file's body a line at a time, as the bytes it is: its content and
// its line end (LF, CR LF, a CR alone, or none for the last line). Only
// the line being read is held.
class LineReader
{
public:
    LineReader(int fd, qint64 from, qint64 end, int unit, bool bigEndian)
        : m_fd(fd)
        , m_next(from)
        , m_end(from + ((end - from) / unit) * unit)
        , m_unit(unit)
        , m_bigEndian(bigEndian)
    {
    }

    // The next line, its views valid until the next call; false at the end,
    // on a failure (error()), or when a line passes `maxLineBytes`.
    bool next(QByteArrayView& content, QByteArrayView& lineEnd)
    {
        for (;;) {
            const qsizetype size = m_data.size();
            bool waitForLf = false;
            if (const qsizetype i = nextLineEnd(m_scan, size); i + m_unit <= size) {
                qsizetype endBytes = m_unit;
                if (unit(i) == u'\r') {
                    // A LF may follow in the next piece.
                    waitForLf = i + 2 * m_unit > size && m_next < m_end;
                    if (i + 2 * m_unit <= size && unit(i + m_unit) == u'\n')
                        endBytes = 2 * m_unit;
                }
                if (waitForLf) {
                    m_scan = i;
                } else {
                    content = QByteArrayView(m_data).sliced(m_pos, i - m_pos);
                    lineEnd = QByteArrayView(m_data).sliced(i, endBytes);
                    m_pos = m_scan = i + endBytes;
                    return true;
                }
            }
            if (!waitForLf)
                m_scan = m_pos + ((size - m_pos) / m_unit) * m_unit;
            if (m_next >= m_end) {
                if (m_pos >= size)
                    return false;
                content = QByteArrayView(m_data).sliced(m_pos);
                lineEnd = QByteArrayView();
                m_pos = m_scan = size;
                return true;
            }
            // More of the line: what was read before it goes.
            if (m_pos > 0) {
                m_data.remove(0, m_pos);
                m_scan -= m_pos;
                m_pos = 0;
            }
            if (maxLineBytes >= 0 && m_data.size() > maxLineBytes) {
                m_tooLong = true;
                return false;
            }
            const qint64 count = std::min(TextFilePieceBytes(), m_end - m_next);
            if (!ReadFileBytes(m_fd, m_next, count, m_piece)) {
                m_error = errno;
                return false;
            }
            // The line's room doubles, but never past what the limit lets
            // it hold and one more piece.
            const qint64 grown = m_data.size() + count;
            if (maxLineBytes >= 0 && m_data.capacity() < grown)
                m_data.reserve(std::max(grown, std::min(2 * qint64(m_data.capacity()), maxLineBytes + count)));
            m_data.append(m_piece);
            m_next += count;
        }
    }

    // After next() found a line too long: the line's whole length in
    // bytes, its line end left out, read on to its end a piece at a time
    // without holding it; -1 when `stopAsked` answers true meanwhile.
    qint64 longLineLength(const std::function<bool()>& stopAsked)
    {
        const qsizetype held = nextLineEnd(m_pos, m_data.size());
        if (held < m_data.size())
            return held - m_pos;
        qint64 length = m_data.size() - m_pos;
        for (qint64 at = m_next; at < m_end; at += m_piece.size()) {
            if (stopAsked())
                return -1;
            if (!ReadFileBytes(m_fd, at, std::min(TextFilePieceBytes(), m_end - at), m_piece)) {
                m_error = errno;
                break;
            }
            const qsizetype end = lineEndIn(m_piece);
            if (end < m_piece.size())
                return length + end;
            length += m_piece.size();
        }
        return length;
    }

    bool tooLong() const { return m_tooLong; }
    int error() const { return m_error; }
    // Bytes of the line being gathered.
    qsizetype held() const { return m_data.size() - m_pos; }

    qint64 maxLineBytes = -1;

private:
    // Where the next LF or CR from `from` is; `size` when there is none.
    qsizetype nextLineEnd(qsizetype from, qsizetype size) const { return lineEndIn(m_data, from, size); }

    qsizetype lineEndIn(const QByteArray& bytes, qsizetype from = 0, qsizetype size = -1) const
    {
        if (size < 0)
            size = bytes.size();
        const char* data = bytes.constData();
        if (m_unit == 1) {
            const auto* lf = static_cast<const char*>(std::memchr(data + from, '\n', size_t(size - from)));
            const qsizetype limit = lf ? lf - data : size;
            const auto* cr = static_cast<const char*>(std::memchr(data + from, '\r', size_t(limit - from)));
            return cr ? cr - data : limit;
        }
        for (qsizetype i = from; i + m_unit <= size; i += m_unit) {
            const char16_t c = unitOf(bytes, i);
            if (c == u'\n' || c == u'\r')
                return i;
        }
        return size;
    }

    char16_t unit(qsizetype i) const { return unitOf(m_data, i); }

    char16_t unitOf(const QByteArray& bytes, qsizetype i) const
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData()) + i;
        if (m_unit == 1)
            return b[0];
        return m_bigEndian ? char16_t((b[0] << 8) | b[1]) : char16_t(b[0] | (b[1] << 8));
    }

    int m_fd;
    qint64 m_next;
    qint64 m_end;
    int m_unit;
    bool m_bigEndian;
    QByteArray m_data;
    QByteArray m_piece;
    qsizetype m_pos = 0;
    qsizetype m_scan = 0;
    bool m_tooLong = false;
    int m_error = 0;
};

// The text of a line's bytes in the file's encoding.
QString decodeLine(QByteArrayView bytes, TextFileEncoding encoding)
{
    if (encoding == TextFileEncoding::Ascii || encoding == TextFileEncoding::Utf8)
        return DecodeUtf8Text(bytes);
    return DecodeTextFileBytes(bytes, encoding);
}

QString sizeText(qint64 bytes)
{
    constexpr qint64 kMega = 1024 * 1024;
    if (bytes < kMega)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    if (bytes < 1024 * kMega)
        return QStringLiteral("%1 MB").arg((bytes + kMega - 1) / kMega);
    return QStringLiteral("%1 GB").arg(double(bytes) / double(1024 * kMega), 0, 'f', 1);
}

// How much a search may hold at once, and how to say it.
struct MemoryLimit
{
    qint64 bytes = std::numeric_limits<qint64>::max();
    QString said;   // " (half of ... )": where the limit comes from

    explicit MemoryLimit(qint64 set)
    {
        if (set >= 0) {
            bytes = set;
            return;
        }
        const RunShare share = ThisRunShare();
        const qint64 room = share.freeBytes >= 0 ? share.freeBytes : share.memoryBytes;
        if (room <= 0)
            return;
        bytes = room / 2;
        said = QStringLiteral(", half of the %1 left of the %2 this run may use").arg(sizeText(room), sizeText(share.memoryBytes));
    }

    QString refusal(const QString& path, const QString& what, qint64 need) const
    {
        // Rounded, a need just past the limit would read as the limit.
        QString needText = sizeText(need);
        QString limitText = sizeText(bytes);
        if (needText == limitText) {
            needText = QStringLiteral("%1 bytes").arg(need);
            limitText = QStringLiteral("%1 bytes").arg(bytes);
        }
        return QStringLiteral("%1: %2 takes about %3 of memory, more than the %4 a search may take%5")
            .arg(path, what, needText, limitText, said);
    }

    // The same where what it would take is not known before it is done:
    // `filled` says what filled the limit.
    QString filledRefusal(const QString& path, const QString& what, const QString& filled) const
    {
        return QStringLiteral("%1: %2 takes more memory than the %3 a search may take%4: %5")
            .arg(path, what, sizeText(bytes), said, filled);
    }
};

} // namespace

int RexhoundPatternErrorCode(const QString& errorString)
{
    static const std::pair<const char*, int> kTable[] = {
        {"missing closing parenthesis", UnbalancedParentheses},
        {"unmatched closing parenthesis", UnbalancedParentheses},
        {"missing terminating ]", UnbalancedBrackets},
        {"range out of order in character class", BadRange},
        {"invalid range in character class", BadRange},
        {"reference to non-existent subpattern", BadBackReference},
        {"at end of pattern", BadEscape},
        {"unrecognized character follows \\", BadEscape},
        {"quantifier does not follow a repeatable item", InvalidRepeat},
        {"in {} quantifier", InvalidRepeatCounts},
        {"unknown POSIX class name", BadClass},
        {"POSIX collating elements are not supported", Collation},
        {"regular expression is too large", ExpressionTooBig},
        {"failed to allocate", OutOfMemory},
        {"failed to get memory", OutOfMemory},
        {"internal error", InternalError},
    };
    for (const auto& [text, code] : kTable)
        if (errorString.contains(QLatin1String(text), Qt::CaseInsensitive))
            return code;
    return PatternError;
}

bool Rexhound::makeRoomForRecord(qsizetype textLength, qint64 limit)
{
    // The records themselves take their room as they come (in blocks,
    // never copied); the found texts are one text whose room grows by
    // doubling, and where that would pass the limit by half of what is left
    // below it, so that it grows rarely and never past the limit.
    const qint64 records = (qint64(m_records.size()) + 1) * qint64(sizeof(StoredRecord));
    const qint64 texts = qint64(m_recordTexts.size()) + textLength;
    const qint64 textRoom = qint64(m_recordTexts.capacity());
    if (records + 2 * std::max(texts, textRoom) > limit)
        return false;
    if (texts > textRoom) {
        const qint64 fits = (limit - records) / 2;
        const qint64 doubled = std::max({texts, 2 * textRoom, qint64(64)});
        m_recordTexts.reserve(qsizetype(doubled <= fits ? doubled : texts + (fits - texts) / 2));
    }
    return true;
}

int Rexhound::fail(int code)
{
    clearRecords();
    m_lastError = code;
    return code;
}

void Rexhound::clearRecords()
{
    m_records = {};
    m_recordTexts = QString();
    m_count = 0;
}

int Rexhound::SearchAndReplaceRegEx(const QString& path, const QString& find, const QString& replacement)
{
    // The new text goes beside the file, to take its place when complete.
    // Where no file can be made the search still runs: a file without a
    // match needs none.
    ReplacementFile staged;
    QString why;
    const bool canWrite = !path.isEmpty() && staged.Create(path, 0666, &why);
    const int code = run(path, canWrite ? staged.fd() : -1, path, find, replacement);
    if (code != 0 || m_count == 0)
        return code;
    if (!canWrite || !staged.Commit(&why)) {
        m_failure = why;
        return fail(FileRenameError);
    }
    return 0;
}

int Rexhound::SearchAndReplaceInto(const QString& path, int outputFd, const QString& recordPath, const QString& find,
                                   const QString& replacement)
{
    return run(path, outputFd, recordPath, find, replacement);
}

int Rexhound::run(const QString& path, int outputFd, const QString& recordPath, const QString& find,
                  const QString& replacement)
{
    clearRecords();
    m_currentFile = recordPath;
    m_recordPath = recordPath;
    m_finished = false;
    m_failure.clear();
    if (m_separateThread)
        return fail(ThreadCreationError);
    if (path.isEmpty())
        return fail(BadArgument);
    if (find.isEmpty())
        return fail(EmptyExpression);

    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!m_caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (m_multiLine)
        options |= QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption;
    const QString core = m_regularExpressions ? find : QRegularExpression::escape(find);
    // The user's expression is checked alone, so that its errors are its own.
    const QRegularExpression alone(core, options);
    if (!alone.isValid())
        return fail(RexhoundPatternErrorCode(alone.errorString()));

    QString pattern = QStringLiteral("(?:") + core + u')';
    if (m_wholeWord)
        pattern = QStringLiteral("(?<!\\w)") + pattern + QStringLiteral("(?!\\w)");
    if (!m_matchAtLineStart)
        pattern.prepend(QStringLiteral("(?!^)"));
    if (!m_matchAtLineEnd)
        pattern.append(QStringLiteral("(?!$)"));
    if (m_multiLine)
        pattern.prepend(QStringLiteral("(*ANYCRLF)"));   // ^ and $ at CR LF line ends too
    const QRegularExpression re(pattern, options);
    if (!re.isValid())
        return fail(PatternError);
    re.optimize();

    int highestGroup = -1;
    const std::vector<ReplacementPiece> pieces = parseReplacement(replacement, m_regularExpressions, highestGroup);
    if (highestGroup > re.captureCount())
        return fail(BadBackReference);

    // The file, read a piece at a time from here on.
    const FileDescriptor file(OpenTextFile(path, &m_failure));
    const int fd = file.get();
    if (fd < 0)
        return fail(InputFileError);
    struct stat st {};
    ::fstat(fd, &st);
    const qint64 size = st.st_size;
    QByteArray markBytes;
    if (!ReadFileBytes(fd, 0, std::min<qint64>(4, size), markBytes)) {
        m_failure = errnoText(errno);
        return fail(InputFileError);
    }
    TextFileEncoding encoding = TextFileEncoding::Ascii;
    const qsizetype mark = TextFileByteOrderMark(markBytes, encoding);
    markBytes.truncate(mark);
    const bool utf16 = IsUtf16Encoding(encoding);
    const int unit = utf16 ? 2 : 1;
    const qint64 end = mark + ((size - mark) / unit) * unit;   // an odd last byte is no character

    const MemoryLimit limit(m_memoryLimit);
    // The whole text as one subject: its characters, twice (the text, and
    // the pieces it is read in and written out).
    const qint64 textBytes = 2 * (utf16 ? (size - mark) / 2 : size - mark);
    const auto wholeTextFits = [&](qint64 need) {
        if (need <= limit.bytes)
            return true;
        m_failure = limit.refusal(path, QStringLiteral("searching its whole text at once (multi-line)"), need);
        return false;
    };
    if (m_multiLine && !wholeTextFits(textBytes + 4 * TextFilePieceBytes()))
        return fail(OutOfMemory);

    QElapsedTimer timer;
    timer.start();
    // Asked between the pieces of the work: a stop ends the search, and the
    // file (or an earlier output) stays as it was.
    const std::function<bool()> stopAsked = m_stopAsked ? m_stopAsked : [] { return StopSignalNumber() != 0; };
    const SubjectSearch search{re, pieces, timer, m_timeLimitMs, stopAsked};

    // 8-bit text is read as UTF-8 until a byte says it is not; then the
    // search starts again as Windows-1252, which every byte is.
    const bool knownEncoding = mark > 0 || utf16;
    for (bool windows1252 = false;; windows1252 = true) {
        if (windows1252)
            encoding = TextFileEncoding::Windows1252;
        clearRecords();
        m_failure.clear();
        EightBitTextScan scan;
        const bool checkUtf8 = !knownEncoding && !windows1252;
        bool notUtf8 = false;
        if (outputFd >= 0 && (::ftruncate(outputFd, 0) != 0 || ::lseek(outputFd, 0, SEEK_SET) != 0)) {
            m_failure = CannotWriteText(recordPath, errno);
            return fail(FileRenameError);
        }
        QByteArray written = markBytes;
        int writeError = 0;
        const auto flush = [&](bool always) {
            if (outputFd < 0 || writeError != 0 || (!always && written.size() < TextFilePieceBytes()))
                return;
            if (!WriteAllToDescriptor(outputFd, written.constData(), written.size()))
                writeError = errno;
            written.clear();
        };
        // Records cost memory as they come. Their room grows before it is
        // needed, by doubling as far as the limit allows: a search whose
        // records would pass the limit stops before they do.
        const auto keep = [&](int line, int column, QStringView text) {
            ++m_count;
            if (!m_keepRecords)
                return 0;
            if (!makeRoomForRecord(text.size(), limit.bytes)) {
                m_failure = limit.filledRefusal(
                    path, QStringLiteral("keeping a record of every match"),
                    QStringLiteral("the records of its first %1 matches fill it").arg(m_count - 1));
                return int(OutOfMemory);
            }
            m_records.push_back({line, column, m_recordTexts.size(), text.size()});
            m_recordTexts += text;
            return 0;
        };

        int code = 0;
        if (m_multiLine) {
            QString text;
            text.reserve(utf16 ? (end - mark) / 2 : end - mark);
            TextFileDecoder decoder(encoding);
            QByteArray piece;
            for (qint64 at = mark; at < size && !notUtf8; at += piece.size()) {
                if (stopAsked())
                    return fail(ThreadKilled);
                if (!ReadFileBytes(fd, at, std::min(TextFilePieceBytes(), size - at), piece)) {
                    m_failure = errnoText(errno);
                    return fail(InputFileError);
                }
                if (checkUtf8) {
                    scan.add(piece);
                    notUtf8 = scan.notUtf8();
                }
                decoder.decode(piece, text);
            }
            decoder.finish(text);
            if (checkUtf8 && scan.encoding() == TextFileEncoding::Windows1252)
                continue;
            // Only UTF-16 text can hold a surrogate without its other half;
            // its stand-in copy takes the text's size again.
            QString standIns;
            if (utf16 && hasUnpairedSurrogate(text) && !wholeTextFits(2 * textBytes + 4 * TextFilePieceBytes()))
                return fail(OutOfMemory);
            const QStringView matched = utf16 ? matchableText(text, standIns) : QStringView(text);
            ByteCounter bytes(text, encoding, mark);
            LineCounter lines(text);
            QString out;
            bool encodable = true;
            code = search.run(
                text, matched,
                [&](QStringView part) {
                    out += part;
                    if (out.size() >= TextFilePieceBytes()) {
                        encodable = encodable && EncodeTextFileText(out, encoding, written);
                        out.clear();
                        flush(false);
                    }
                },
                [&](qsizetype start, QStringView found) {
                    int line = 0;
                    int column = 0;
                    if (m_byteOffsets) {
                        column = int(bytes.bytesBefore(start));
                    } else {
                        lines.moveTo(start);
                        line = lines.line();
                        column = lines.column(start);
                    }
                    return keep(line, column, found);
                });
            encodable = encodable && EncodeTextFileText(out, encoding, written);
            if (code == 0 && !encodable)
                code = EncodingError;
        } else {
            // A line ends with LF, CR LF or a CR alone; its line end is no
            // part of the subject and is copied as it is.
            LineReader reader(fd, mark, size, unit, encoding == TextFileEncoding::Utf16BE);
            // The line's bytes, its text, and the text with its
            // replacements: about three times its size as UTF-16, and a
            // fourth for a stand-in copy (hasUnpairedSurrogate).
            const int lineTimes = utf16 ? 4 : 5;
            reader.maxLineBytes = std::max<qint64>(TextFilePieceBytes(), limit.bytes / lineTimes);
            QByteArrayView content;
            QByteArrayView lineEnd;
            QString out;
            qint64 lineStart = mark;
            int lineNumber = 0;
            while (code == 0 && reader.next(content, lineEnd)) {
                ++lineNumber;
                if ((lineNumber & 1023) == 0 && stopAsked()) {
                    code = ThreadKilled;
                    break;
                }
                if (checkUtf8) {
                    scan.add(content);
                    scan.add(lineEnd);
                    if ((notUtf8 = scan.notUtf8()))
                        break;
                }
                const QString text = decodeLine(content, encoding);
                QString standIns;
                const QStringView matched = utf16 ? matchableText(text, standIns) : QStringView(text);
                out.clear();
                bool changed = false;
                qint64 counted = lineStart;
                qsizetype countedTo = 0;
                code = search.run(
                    text, matched, [&](QStringView part) { out += part; },
                    [&](qsizetype start, QStringView found) {
                        changed = true;
                        if (!m_byteOffsets)
                            return keep(lineNumber, int(start + 1), found);
                        counted += bytesOf(QStringView(text).sliced(countedTo, start - countedTo), encoding);
                        countedTo = start;
                        return keep(0, int(counted), found);
                    });
                if (code != 0)
                    break;
                // A line without a match is written as the bytes it was.
                if (!changed)
                    written += content;
                else if (!EncodeTextFileText(out, encoding, written))
                    code = EncodingError;
                written += lineEnd;
                flush(false);
                lineStart += content.size() + lineEnd.size();
            }
            if (code == 0 && !notUtf8 && reader.tooLong()) {
                // The line is told by its whole length, read on to its end.
                const qint64 length = reader.longLineLength(stopAsked);
                if (length < 0) {
                    code = ThreadKilled;
                } else {
                    m_failure = limit.refusal(path, QStringLiteral("searching its line %1 (%2 long)")
                                                        .arg(lineNumber + 1)
                                                        .arg(sizeText(length)),
                                              length * lineTimes);
                    code = OutOfMemory;
                }
            }
            if (code == 0 && !notUtf8 && reader.error() != 0) {
                m_failure = errnoText(reader.error());
                code = InputFileError;
            }
            // An empty text is one empty line.
            if (code == 0 && !notUtf8 && lineNumber == 0)
                code = search.run(QStringView(), QStringView(), [&](QStringView part) { out += part; },
                                  [&](qsizetype, QStringView found) { return keep(1, 1, found); });
            if (code == 0 && !notUtf8 && lineNumber == 0 && !EncodeTextFileText(out, encoding, written))
                code = EncodingError;
            if (checkUtf8 && !notUtf8 && scan.encoding() == TextFileEncoding::Windows1252)
                notUtf8 = true;
        }
        if (notUtf8)
            continue;
        if (code != 0)
            return fail(code);
        // A stray last byte stays as it was.
        if (end < size) {
            QByteArray odd;
            if (!ReadFileBytes(fd, end, size - end, odd)) {
                m_failure = errnoText(errno);
                return fail(InputFileError);
            }
            written += odd;
        }
        flush(true);
        if (writeError != 0) {
            m_failure = CannotWriteText(recordPath, writeError);
            return fail(FileRenameError);
        }
        break;
    }
    m_finished = true;
    m_lastError = 0;
    return 0;
}

const Rexhound::StoredRecord* Rexhound::stored(int thread, int number, int& status) const
{
    if (thread != 0) {
        status = ThreadNotActive;
        return nullptr;
    }
    if (number < 0 || number >= int(m_records.size())) {
        status = InvalidRecordNumber;
        return nullptr;
    }
    status = 0;
    return &m_records[size_t(number)];
}

int Rexhound::GetSearchCount(int thread) const
{
    return thread == 0 ? m_count : 0;
}

int Rexhound::GetRecordLocus(int thread, int number, int& line, int& column) const
{
    int status = 0;
    if (const StoredRecord* r = stored(thread, number, status)) {
        line = r->line;
        column = r->column;
    }
    return status;
}

int Rexhound::GetRecordText(QString& text, int thread, int number) const
{
    int status = 0;
    if (const StoredRecord* r = stored(thread, number, status))
        text = m_recordTexts.mid(r->textStart, r->textLength);
    return status;
}

int Rexhound::GetRecordPath(QString& path, int thread, int number) const
{
    int status = 0;
    if (stored(thread, number, status))
        path = m_recordPath;
    return status;
}

double Rexhound::GetFolderProgress(int thread) const
{
    return thread == 0 && m_finished ? 1.0 : 0.0;
}

QString Rexhound::GetCurrentFile(int thread) const
{
    return thread == 0 ? m_currentFile : QString();
}

int Rexhound::Error(int thread) const
{
    return thread == 0 ? m_lastError : ThreadNotActive;
}

void Rexhound::KillThread(int /*thread*/)
{
}

void Rexhound::CleanUpRexhound()
{
    clearRecords();
    m_currentFile.clear();
    m_finished = false;
    m_lastError = 0;
}
