#include "linesmith/Linesmith.h"

#include "base/AppendLock.h"
#include "base/FileBytes.h"
#include "base/ReplacementFile.h"
#include "base/TextFileEncoding.h"
#include "base/WriteFailure.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Encoding = TextFileEncoding;

// Files are read and written a piece at a time (TextFilePieceBytes), so
// that a text of any size takes no more memory than a few pieces.

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file's bytes from an offset on, a piece at a time.
class PieceReader
{
public:
    PieceReader(int fd, qint64 from) : m_fd(fd), m_offset(from) {}

    // The next piece; false at the end, or on a failure (error()).
    bool next(QByteArray& piece)
    {
        piece.resize(TextFilePieceBytes());
        for (;;) {
            const ssize_t got = ::pread(m_fd, piece.data(), size_t(piece.size()), m_offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                m_error = errno;
            if (got <= 0) {
                piece.clear();
                return false;
            }
            piece.resize(got);
            m_offset += got;
            return true;
        }
    }
    qint64 offset() const { return m_offset; }
    int error() const { return m_error; }

private:
    int m_fd;
    qint64 m_offset;
    int m_error = 0;
};

// Bytes written to a descriptor through a buffer of a piece.
class PieceWriter
{
public:
    explicit PieceWriter(int fd) : m_fd(fd) {}
    bool add(QByteArrayView bytes)
    {
        if (m_buffer.size() + bytes.size() > TextFilePieceBytes() && !flush())
            return false;
        if (bytes.size() > TextFilePieceBytes())
            return write(bytes);
        m_buffer.append(bytes);
        return true;
    }
    bool flush()
    {
        const bool ok = write(m_buffer);
        m_buffer.clear();
        return ok;
    }
    int error() const { return m_error; }

private:
    bool write(QByteArrayView bytes)
    {
        if (m_error == 0 && !WriteAllToDescriptor(m_fd, bytes.data(), bytes.size()))
            m_error = errno;
        return m_error == 0;
    }

    int m_fd;
    QByteArray m_buffer;
    int m_error = 0;
};

qint64 fileSize(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// The mark a file starts with, read from its first bytes.
qsizetype readMark(int fd, Encoding& encoding, QByteArray& markBytes)
{
    char head[4];
    ssize_t got;
    do
        got = ::pread(fd, head, sizeof head, 0);
    while (got < 0 && errno == EINTR);
    encoding = Encoding::Ascii;
    const qsizetype mark = got > 0 ? TextFileByteOrderMark(QByteArrayView(head, got), encoding) : 0;
    markBytes = QByteArray(head, mark);
    return mark;
}

char16_t unitOf(QChar c)
{
    return c.unicode();
}

char16_t unitOf(char c)
{
    return static_cast<unsigned char>(c);
}

// Finds the first line end (LF, CR LF, or a CR alone) of a text given a
// piece at a time.
class FirstLineEnd
{
public:
    template <typename Text>
    void add(const Text& text)
    {
        for (qsizetype i = 0; i < text.size() && !found(); ++i) {
            const char16_t c = unitOf(text[i]);
            if (m_afterCr) {
                m_lineEnd = c == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
                return;
            }
            if (c == u'\n')
                m_lineEnd = QStringLiteral("\n");
            else if (c == u'\r')
                m_afterCr = true;
        }
    }
    bool found() const { return !m_lineEnd.isEmpty(); }
    // "" when the text has none.
    QString lineEnd() const { return found() ? m_lineEnd : m_afterCr ? QStringLiteral("\r") : QString(); }

private:
    bool m_afterCr = false;
    QString m_lineEnd;
};

// The appended file, read whole once before anything is written: its
// encoding, whether it holds any character beyond ASCII, its first line
// end.
struct SourceText
{
    qint64 size = 0;
    qsizetype mark = 0;
    QByteArray markBytes;
    Encoding encoding = Encoding::Ascii;
    bool ascii = true;
    bool hasCr = false;   // a CR anywhere: its line ends are not all LF
    QString firstLineEnd;

    bool hasText() const { return size - mark >= (IsUtf16Encoding(encoding) ? 2 : 1); }
};

bool readSourceText(int fd, SourceText& source, QString& why)
{
    source.size = fileSize(fd);
    source.mark = readMark(fd, source.encoding, source.markBytes);
    const bool utf16 = IsUtf16Encoding(source.encoding);
    EightBitTextScan scan;
    TextFileDecoder decoder(source.encoding);
    FirstLineEnd lineEnd;
    PieceReader reader(fd, source.mark);
    QByteArray piece;
    QString text;
    while (reader.next(piece)) {
        if (utf16) {
            text.clear();
            decoder.decode(piece, text);
            lineEnd.add(text);
            source.ascii = source.ascii && IsAsciiText(QStringView(text));
            source.hasCr = source.hasCr || text.contains(u'\r');
        } else {
            if (source.mark == 0)
                scan.add(piece);
            if (!lineEnd.found())
                lineEnd.add(QByteArrayView(piece));
            source.hasCr = source.hasCr || piece.contains('\r');
        }
    }
    if (reader.error() != 0) {
        why = errnoText(reader.error());
        return false;
    }
    if (utf16) {
        text.clear();
        decoder.finish(text);
        lineEnd.add(text);
        source.ascii = source.ascii && IsAsciiText(QStringView(text));
        source.hasCr = source.hasCr || text.contains(u'\r');
    } else if (source.mark == 0) {
        source.encoding = scan.encoding();
        source.ascii = source.encoding == Encoding::Ascii;
    } else {
        source.ascii = false;   // a UTF-8 mark: the text may hold anything
    }
    source.firstLineEnd = lineEnd.lineEnd();
    return true;
}

// What the target holds at its start and its end; its whole text is read
// only when its 8-bit encoding matters.
struct TargetShape
{
    qint64 size = 0;
    Encoding encoding = Encoding::Ascii;
    qsizetype mark = 0;
    QString tail;      // the last characters, up to two
    QString lineEnd;   // the target's line-end style, "" when it has no line end
    EightBitTextScan scan;   // of its 8-bit text, when read
    bool scanned = false;
};

// How far into the target its line-end style is looked for.
constexpr qint64 kStyleBytes = 64 * 1024;

bool readShape(int fd, TargetShape& shape, bool needEncoding, const EightBitTextScan* known)
{
    shape.size = fileSize(fd);
    if (shape.size <= 0)
        return shape.size == 0;
    QByteArray markBytes;
    shape.mark = readMark(fd, shape.encoding, markBytes);
    const int unit = IsUtf16Encoding(shape.encoding) ? 2 : 1;
    const qint64 tailBytes = std::min<qint64>(2 * unit, shape.size - shape.mark);
    QByteArray tail;
    if (!ReadFileBytes(fd, shape.size - tailBytes, tailBytes, tail))
        return false;
    if (shape.mark == 0 && needEncoding) {
        if (known) {
            shape.scan = *known;
        } else {
            PieceReader reader(fd, 0);
            QByteArray piece;
            while (reader.next(piece) && !shape.scan.notUtf8())
                shape.scan.add(piece);
            if (reader.error() != 0)
                return false;
        }
        shape.scanned = true;
        shape.encoding = shape.scan.encoding();
    }
    shape.tail = IsUtf16Encoding(shape.encoding) ? DecodeTextFileBytes(tail, shape.encoding) : QString::fromLatin1(tail);
    if (shape.tail.endsWith(QLatin1String("\r\n")))
        shape.lineEnd = QStringLiteral("\r\n");
    else if (shape.tail.endsWith(u'\n'))
        shape.lineEnd = QStringLiteral("\n");
    else if (shape.tail.endsWith(u'\r'))
        shape.lineEnd = QStringLiteral("\r");
    else {
        // The last line has no end: the first line end tells the style.
        QByteArray head;
        if (!ReadFileBytes(fd, shape.mark, std::min(kStyleBytes, shape.size - shape.mark), head))
            return false;
        FirstLineEnd first;
        if (IsUtf16Encoding(shape.encoding))
            first.add(DecodeTextFileBytes(head, shape.encoding));
        else
            first.add(QByteArrayView(head));
        shape.lineEnd = first.lineEnd();
    }
    return true;
}

// The encoding the appended text is written in.
Encoding appendEncoding(const TargetShape& target, Encoding source)
{
    if (target.size == 0)
        return source;
    if (target.encoding != Encoding::Ascii)
        return target.encoding;
    return source == Encoding::Windows1252 ? Encoding::Windows1252 : Encoding::Utf8;
}

bool sameEightBitBytes(Encoding source, Encoding out)
{
    if (IsUtf16Encoding(source) || IsUtf16Encoding(out))
        return false;
    return source == out || source == Encoding::Ascii || (out == Encoding::Ascii);
}

// Writes each line end (LF, CR LF or a CR alone) of a text given a piece
// at a time as `lineEnd`; a CR LF cut between two pieces counts once.
template <typename Text, typename Unit>
class LineEndStyle
{
public:
    explicit LineEndStyle(const Text& lineEnd) : m_lineEnd(lineEnd) {}

    void restyle(const Text& text, Text& out)
    {
        const qsizetype n = text.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const Unit c = text[i];
            if (c != Unit(u'\n') && c != Unit(u'\r')) {
                m_afterCr = false;
                continue;
            }
            out.append(text.data() + start, i - start);
            start = i + 1;
            if (c == Unit(u'\n') && m_afterCr) {
                m_afterCr = false;   // the end of a CR LF, written with its CR
                continue;
            }
            out.append(m_lineEnd);
            m_afterCr = c == Unit(u'\r');
        }
        out.append(text.data() + start, n - start);
    }

private:
    Text m_lineEnd;
    bool m_afterCr = false;
};

// The spare kept between appends to one target: the file the last append
// replaced, which holds the start of the target as it is now, so the next
// append copies only what came since instead of the whole target. It is
// used only while the target and the spare are as that append left them.
struct Spare
{
    QString target;
    QByteArray path;
    int fd = -1;
    struct stat spareStat {};
    struct stat targetStat {};
    EightBitTextScan scan;   // of the target's 8-bit text
    bool scanned = false;
};

// Never destroyed: the spare is dropped at exit by an object of its own.
std::mutex& spareMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::optional<Spare>& theSpare()
{
    static auto* spare = new std::optional<Spare>;
    return *spare;
}

void dropSpare(std::optional<Spare>& spare)
{
    if (!spare)
        return;
    ::close(spare->fd);
    ::unlink(spare->path.constData());
    spare.reset();
}

// The spare dies with the process; a killed one's is swept as any
// temporary file of a process that no longer runs.
struct SpareAtExit
{
    ~SpareAtExit()
    {
        const std::lock_guard<std::mutex> lock(spareMutex());
        dropSpare(theSpare());
    }
} g_spareAtExit;

bool sameStat(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec
           && a.st_nlink == b.st_nlink;
}

// The spare for `target` as it stands now, or none.
Spare* fittingSpare(const QString& target, int targetFd)
{
    std::optional<Spare>& spare = theSpare();
    if (!spare)
        return nullptr;
    struct stat now {};
    struct stat spareNow {};
    if (spare->target == target && targetFd >= 0 && ::fstat(targetFd, &now) == 0 && sameStat(now, spare->targetStat)
        && ::fstat(spare->fd, &spareNow) == 0 && sameStat(spareNow, spare->spareStat)
        && spareNow.st_size <= now.st_size)
        return &*spare;
    dropSpare(spare);
    return nullptr;
}

// Keeps the file a put-in-place new target replaced as the spare for the
// next append to it. Called with spareMutex held.
void keepSpare(const QString& target, const QByteArray& keptAs, const struct stat& committed,
               const EightBitTextScan& scan, bool scanned)
{
    if (keptAs.isEmpty())
        return;
    Spare next;
    next.target = target;
    next.path = keptAs;
    next.fd = ::open(keptAs.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    next.targetStat = committed;
    next.scan = scan;
    next.scanned = scanned;
    if (next.fd >= 0 && ::fstat(next.fd, &next.spareStat) == 0 && next.spareStat.st_nlink == 1) {
        dropSpare(theSpare());
        theSpare() = next;
        return;
    }
    if (next.fd >= 0)
        ::close(next.fd);
    ::unlink(keptAs.constData());
}

// A new target in the making: the old one and what was appended, under the
// target's lock, with its 8-bit encoding as far as it is known. An append
// makes one and puts it in place; appends that are gathered
// (BeginTextFileAppends) keep it for the next append to the same target.
struct NewTarget
{
    QString target;
    AppendLock lock;        // let go after the file is gone or in place
    ReplacementFile file;
    EightBitTextScan scan;
    bool scanned = false;
    QString broken;         // why it can no longer be put in place
};

// The appends this thread gathers, and the new target they are gathered in.
thread_local bool t_gathering = false;
thread_local std::unique_ptr<NewTarget> t_gathered;

// Puts the new target in place, its replaced file kept as the spare.
// 0, or kLinesmithTargetError with the reason; the target is then as it
// was.
int putInPlace(std::unique_ptr<NewTarget> made, QString& why)
{
    if (!made)
        return 0;
    if (!made->broken.isEmpty()) {
        why = made->broken;
        return kLinesmithTargetError;
    }
    QByteArray keptAs;
    if (!made->file.Commit(&why, &keptAs))
        return kLinesmithTargetError;
    const std::lock_guard<std::mutex> lock(spareMutex());
    keepSpare(made->target, keptAs, made->file.committedStat(), made->scan, made->scanned);
    return 0;
}

// The file an append to `target` writes: a link followed, as the rename
// replaces the file it names.
QString appendTarget(const QString& sTargetFile)
{
    const QFileInfo info(sTargetFile);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        return info.canonicalFilePath();
    return sTargetFile;
}

bool sameFileOnDisk(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The new target in the making, starting as a copy of the old one.
bool stageCopyOfTarget(ReplacementFile& staged, const QString& target, int targetFd, qint64 targetSize,
                       Spare* spare, QString& why)
{
    qint64 have = 0;
    if (spare) {
        const int fd = spare->fd;
        spare->fd = -1;
        have = spare->spareStat.st_size;
        if (!staged.Adopt(target, spare->path, fd, &why))
            return false;
        spare->path.clear();
    } else if (!staged.Create(target, 0666, &why)) {
        return false;
    }
    if (targetFd >= 0 && !CopyFileBytes(targetFd, have, staged.fd(), have, targetSize - have)) {
        why = CannotWriteText(target, errno);
        return false;
    }
    if (::ftruncate(staged.fd(), targetSize) != 0 || ::lseek(staged.fd(), targetSize, SEEK_SET) != targetSize) {
        why = CannotWriteText(target, errno);
        return false;
    }
    return true;
}

// Appends the source's body to `writer`, the new `target`, in `out` and,
// into a target with text, with `lineEnd`. 0 or a Linesmith code.
int appendSourceBody(int sourceFd, const SourceText& source, Encoding out, bool restyle, const QString& lineEnd,
                     PieceWriter& writer, const QString& target, EightBitTextScan* scan, QString& why)
{
    PieceReader reader(sourceFd, source.mark);
    QByteArray piece;
    QByteArray bytes;
    const auto put = [&](QByteArrayView b) {
        if (scan)
            scan->add(b);
        return writer.add(b);
    };
    if (sameEightBitBytes(source.encoding, out)) {
        LineEndStyle<QByteArray, char> style(lineEnd.toLatin1());
        while (reader.next(piece)) {
            if (restyle) {
                bytes.clear();
                style.restyle(piece, bytes);
                if (!put(bytes))
                    break;
            } else if (!put(piece)) {
                break;
            }
        }
    } else {
        TextFileDecoder decoder(source.encoding);
        LineEndStyle<QString, QChar> style(lineEnd);
        QString text;
        QString styled;
        bool more = true;
        while (more) {
            more = reader.next(piece);
            text.clear();
            if (more)
                decoder.decode(piece, text);
            else
                decoder.finish(text);
            if (restyle) {
                styled.clear();
                style.restyle(text, styled);
                text.swap(styled);
            }
            bytes.clear();
            if (!EncodeTextFileText(text, out, bytes))
                return kLinesmithEncodingError;
            if (!put(bytes))
                break;
        }
    }
    if (reader.error() != 0) {
        why = errnoText(reader.error());
        return kLinesmithSourceError;
    }
    if (!writer.flush()) {
        why = CannotWriteText(target, writer.error());
        return kLinesmithTargetError;
    }
    return 0;
}

bool isBlankByte(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

// Runs `work`, which gives a result code and the reason of a failure, and
// hands the reason on when it failed.
template <typename Work>
int withReason(QString* reason, Work work)
{
    QString why;
    const int code = work(why);
    if (code != 0 && reason)
        *reason = why;
    return code;
}

// Begins the new target of an append: under the target's lock, the old
// target copied (from the spare where it fits) and its shape read. 0 or a
// Linesmith code.
int beginNewTarget(NewTarget& made, const QString& target, bool needEncoding,
                   const std::function<bool()>& keepWaiting, TargetShape& shape, QString& why)
{
    // From reading the target until the new one is in place, no other
    // process adds to it.
    switch (made.lock.Acquire(target, keepWaiting, &why)) {
    case AppendLock::Held:
        break;
    case AppendLock::Stopped:
        return kLinesmithStopped;
    case AppendLock::Failed:
        return kLinesmithTargetError;
    }
    made.target = target;
    const std::lock_guard<std::mutex> spareLock(spareMutex());

    FileDescriptor targetFd(::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC));
    if (targetFd.get() < 0 && errno != ENOENT) {
        why = errnoText(errno);
        return kLinesmithTargetError;
    }
    // A target its owner may not write to is not added to, though a new
    // file could take its place.
    if (targetFd.get() >= 0 && ::access(QFile::encodeName(target).constData(), W_OK) != 0) {
        why = errnoText(errno);
        return kLinesmithTargetError;
    }
    Spare* spare = fittingSpare(target, targetFd.get());
    if (targetFd.get() >= 0
        && !readShape(targetFd.get(), shape, needEncoding, spare && spare->scanned ? &spare->scan : nullptr)) {
        why = errnoText(errno);
        return kLinesmithTargetError;
    }
    const bool staging = stageCopyOfTarget(made.file, target, targetFd.get(), shape.size, spare, why);
    if (spare) {
        // The spare is the new file now, or gone.
        if (!spare->path.isEmpty())
            ::unlink(spare->path.constData());
        theSpare().reset();
    }
    return staging ? 0 : kLinesmithTargetError;
}

int concatenate(const QString& sSourceFile, const QString& sTargetFile, int lAddPageBreak, int lPlaceFilePath,
                const std::function<bool()>& keepWaiting, QString& why)
{
    const QString target = appendTarget(sTargetFile);
    // What this thread gathered for another target, or for the file that
    // is appended now, is put in place first: a file is read as it is.
    if (t_gathered && (t_gathered->target != target || sameFileOnDisk(sSourceFile, target))) {
        if (const int code = putInPlace(std::move(t_gathered), why); code != 0)
            return code;
    }

    FileDescriptor sourceFd(OpenTextFile(sSourceFile, &why));
    if (sourceFd.get() < 0)
        return kLinesmithSourceError;
    SourceText source;
    if (!readSourceText(sourceFd.get(), source, why))
        return kLinesmithSourceError;

    const QFileInfo targetInfo(sTargetFile);
    if (targetInfo.exists() && !targetInfo.isFile()) {
        why = QStringLiteral("%1 is not a file").arg(sTargetFile);
        return kLinesmithTargetError;
    }

    // The target's 8-bit encoding matters only for what is not ASCII.
    const bool needEncoding = !(source.ascii && IsAsciiText(QStringView(sSourceFile)));
    // The new target is the old one and the appended text, put in place
    // whole: a failure or a kill leaves the old one. Gathered appends add
    // to the one the earlier ones made.
    std::unique_ptr<NewTarget> made = std::move(t_gathered);
    const bool gathered = bool(made);
    TargetShape shape;
    if (gathered) {
        if (!readShape(made->file.fd(), shape, needEncoding, made->scanned ? &made->scan : nullptr)) {
            why = errnoText(errno);
            t_gathered = std::move(made);
            return kLinesmithTargetError;
        }
    } else {
        made = std::make_unique<NewTarget>();
        if (const int code = beginNewTarget(*made, target, needEncoding, keepWaiting, shape, why); code != 0)
            return code;
    }
    // A failed append leaves what earlier gathered appends made as they
    // left it.
    const auto failed = [&](int code) {
        if (gathered) {
            if (::ftruncate(made->file.fd(), shape.size) != 0 && made->broken.isEmpty())
                made->broken = CannotWriteText(target, errno);
            t_gathered = std::move(made);
        }
        return code;
    };

    const Encoding out = appendEncoding(shape, source.encoding);
    const bool targetHasText = shape.size > shape.mark;
    // A target with text has a style of its own (its last line end, or its
    // first when its last line is open); an empty one takes the source's.
    const QString lineEnd = !shape.lineEnd.isEmpty()       ? shape.lineEnd
                            : !source.firstLineEnd.isEmpty() ? source.firstLineEnd
                                                             : QStringLiteral("\n");
    const bool openLastLine = targetHasText && !shape.tail.endsWith(u'\n') && !shape.tail.endsWith(u'\r');
    QString lead;
    // What is appended starts on a line of its own: joined to the target's
    // open last line, its first line would read as a line neither file has.
    if (openLastLine && (source.hasText() || lAddPageBreak != 0 || lPlaceFilePath != 0))
        lead += lineEnd;
    if (targetHasText && lAddPageBreak != 0)
        lead += QChar(12);
    if (lPlaceFilePath != 0)
        lead += sSourceFile + lineEnd;

    QByteArray head;
    if (shape.size == 0)
        head = source.markBytes;   // a new target takes the source's mark
    const qsizetype leadStart = head.size();
    if (!EncodeTextFileText(lead, out, head))
        return failed(kLinesmithEncodingError);

    // The new target's 8-bit encoding, known when the old one's was, for
    // the next append.
    EightBitTextScan scan = shape.scan;
    const bool tracksScan = shape.size == 0 ? source.mark == 0 : shape.scanned;
    if (tracksScan)
        scan.add(QByteArrayView(head).sliced(leadStart));
    if (::lseek(made->file.fd(), shape.size, SEEK_SET) != shape.size) {
        why = errnoText(errno);
        return failed(kLinesmithTargetError);
    }
    PieceWriter writer(made->file.fd());
    if (!writer.add(head)) {
        why = CannotWriteText(target, writer.error());
        return failed(kLinesmithTargetError);
    }
    // Into a target with text, the appended lines end as the target's do
    // (as they are when they all are LF already); into an empty one the
    // source comes as it is.
    const bool restyle = targetHasText && !(lineEnd == QLatin1String("\n") && !source.hasCr);
    if (const int code = appendSourceBody(sourceFd.get(), source, out, restyle, lineEnd, writer, target,
                                          tracksScan ? &scan : nullptr, why);
        code != 0)
        return failed(code);

    made->scan = scan;
    made->scanned = tracksScan;
    if (t_gathering) {
        t_gathered = std::move(made);
        return 0;
    }
    return putInPlace(std::move(made), why);
}

int deleteEmptyLines(const QString& sSourceFile, const QString& sTargetFile, QString& why)
{
    // Gathered appends are put in place first: the file read or replaced
    // may be theirs.
    if (const int code = putInPlace(std::move(t_gathered), why); code != 0)
        return code;
    FileDescriptor sourceFd(OpenTextFile(sSourceFile, &why));
    if (sourceFd.get() < 0)
        return kLinesmithSourceError;
    Encoding encoding;
    QByteArray markBytes;
    const qsizetype mark = readMark(sourceFd.get(), encoding, markBytes);
    const qint64 size = fileSize(sourceFd.get());

    // Written beside the target and renamed over it, so the source may be
    // the target.
    ReplacementFile staged;
    if (!staged.Create(sTargetFile, 0666, &why))
        return kLinesmithTargetError;
    PieceWriter writer(staged.fd());
    writer.add(markBytes);

    // A line ends with LF, CR LF or a CR alone, and is empty when it holds
    // nothing but blanks, tabs and vertical tabs. The lines kept are
    // written as the bytes they are, a run of them at a time.
    const bool utf16 = IsUtf16Encoding(encoding);
    const bool bigEndian = encoding == Encoding::Utf16BE;
    const int unit = utf16 ? 2 : 1;
    const qint64 end = mark + ((size - mark) / unit) * unit;   // an odd last byte is no character
    const qint64 pieceBytes = std::max<qint64>(2, TextFilePieceBytes() & ~qint64(1));
    qint64 lineStart = mark;       // where the current line starts
    bool lineHasText = false;
    bool lastLineKept = false;
    bool afterCr = false;
    qint64 keepFrom = -1;          // the start of the kept bytes not written yet
    QByteArray piece;
    qint64 pieceStart = mark;
    QByteArray earlier;
    // Writes the source's bytes from `from` to `to`: from the piece, or,
    // for the leading blanks of a line that began in an earlier piece, from
    // the file again.
    const auto keep = [&](qint64 from, qint64 to) {
        for (qint64 at = from; at < std::min(to, pieceStart);) {
            const qint64 count = std::min(std::min(to, pieceStart) - at, pieceBytes);
            if (!ReadFileBytes(sourceFd.get(), at, count, earlier))
                return false;
            writer.add(earlier);
            at += count;
        }
        from = std::max(from, pieceStart);
        if (to > from)
            writer.add(QByteArrayView(piece).sliced(from - pieceStart, to - from));
        return true;
    };
    const auto readFailed = [&] {
        why = errnoText(errno ? errno : EIO);
        return kLinesmithSourceError;
    };
    for (; pieceStart < end; pieceStart += piece.size()) {
        if (!ReadFileBytes(sourceFd.get(), pieceStart, std::min(pieceBytes, end - pieceStart), piece))
            return readFailed();
        const auto* bytes = reinterpret_cast<const unsigned char*>(piece.constData());
        const qint64 n = piece.size();
        // A line end at `i`: the line before it is kept or dropped.
        const auto endOfLine = [&](qint64 i, char16_t c) {
            const qint64 at = pieceStart + i;
            if (c == u'\n' && afterCr) {
                // The LF of a CR LF goes with the line the CR ended.
                afterCr = false;
                if (lastLineKept && keepFrom < 0)
                    keepFrom = at;
                lineStart = at + unit;
                return true;
            }
            if (lineHasText) {
                if (keepFrom < 0)
                    keepFrom = lineStart;
            } else if (keepFrom >= 0) {
                if (!keep(keepFrom, lineStart))
                    return false;
                keepFrom = -1;
            }
            lastLineKept = lineHasText;
            lineStart = at + unit;
            lineHasText = false;
            afterCr = c == u'\r';
            return true;
        };
        if (!utf16) {
            // A line at a time: its end found by memchr, its blanks only
            // looked at while there is no text before them.
            for (qint64 i = 0; i < n;) {
                if (afterCr && bytes[i] == '\n') {
                    if (!endOfLine(i, u'\n'))
                        return readFailed();
                    ++i;
                    continue;
                }
                afterCr = false;
                const auto* lf = static_cast<const unsigned char*>(std::memchr(bytes + i, '\n', size_t(n - i)));
                const qint64 limit = lf ? lf - bytes : n;
                const auto* cr = static_cast<const unsigned char*>(std::memchr(bytes + i, '\r', size_t(limit - i)));
                const qint64 lineEnd = cr ? cr - bytes : limit;
                for (qint64 j = i; j < lineEnd && !lineHasText; ++j)
                    lineHasText = !isBlankByte(bytes[j]);
                if (lineEnd == n)
                    break;
                if (!endOfLine(lineEnd, bytes[lineEnd]))
                    return readFailed();
                i = lineEnd + 1;
            }
        } else {
            for (qint64 i = 0; i < n; i += unit) {
                const char16_t c = bigEndian ? char16_t((bytes[i] << 8) | bytes[i + 1]) : char16_t(bytes[i] | (bytes[i + 1] << 8));
                if (c != u'\n' && c != u'\r') {
                    afterCr = false;
                    if (!lineHasText && !(c < 0x80 && isBlankByte(static_cast<unsigned char>(c))))
                        lineHasText = true;
                    continue;
                }
                if (!endOfLine(i, c))
                    return readFailed();
            }
        }
        // What is decided leaves with the piece.
        const qint64 pieceEnd = pieceStart + n;
        if (lineHasText && keepFrom < 0)
            keepFrom = lineStart;
        if (keepFrom >= 0) {
            if (!keep(keepFrom, lineHasText ? pieceEnd : lineStart))
                return readFailed();
            keepFrom = lineHasText ? pieceEnd : -1;
        }
    }
    // The last line, without a line end.
    if (lineHasText && keepFrom < 0)
        keepFrom = lineStart;
    if (keepFrom >= 0 && !keep(keepFrom, lineHasText ? end : lineStart))
        return readFailed();
    if (end < size) {
        QByteArray odd;
        if (!ReadFileBytes(sourceFd.get(), end, size - end, odd))
            return readFailed();
        writer.add(odd);   // a stray last byte stays as it was
    }
    if (!writer.flush()) {
        why = CannotWriteText(sTargetFile, writer.error());
        return kLinesmithTargetError;
    }
    return staged.Commit(&why) ? 0 : kLinesmithTargetError;
}

} // namespace

bool IsUnicodeFile(const QString& path)
{
    // A pipe or a device named as a text file would hold up whoever opens
    // it; it is no Unicode file.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    Encoding encoding = Encoding::Ascii;
    return TextFileByteOrderMark(head, encoding) > 0 && encoding == Encoding::Utf16LE;
}

int ConcatenateTwoTextFiles(const QString& sSourceFile, const QString& sTargetFile)
{
    return ConcatenateTwoTextFilesEx(sSourceFile, sTargetFile, 0, 0);
}

void BeginTextFileAppends()
{
    t_gathering = true;
}

int FlushTextFileAppends(QString* reason)
{
    return withReason(reason, [](QString& why) { return putInPlace(std::move(t_gathered), why); });
}

void DiscardTextFileAppends()
{
    t_gathered.reset();
}

int EndTextFileAppends(QString* reason)
{
    const int code = FlushTextFileAppends(reason);
    t_gathering = false;
    const std::lock_guard<std::mutex> lock(spareMutex());
    dropSpare(theSpare());
    return code;
}

QString PendingTextFileAppends(const QString& sTargetFile)
{
    if (!t_gathered || t_gathered->target != appendTarget(sTargetFile))
        return QString();
    return QFile::decodeName(t_gathered->file.path());
}

int ConcatenateTwoTextFilesEx(const QString& sSourceFile, const QString& sTargetFile, int lAddPageBreak,
                              int lPlaceFilePath, QString* reason, const std::function<bool()>& keepWaiting)
{
    return withReason(reason, [&](QString& why) {
        return concatenate(sSourceFile, sTargetFile, lAddPageBreak, lPlaceFilePath, keepWaiting, why);
    });
}

int DeleteEmptyLinesFromTextFile(const QString& sSourceFile, const QString& sTargetFile, QString* reason)
{
    return withReason(reason, [&](QString& why) { return deleteEmptyLines(sSourceFile, sTargetFile, why); });
}
