/*
 * Reads text files, tells their encoding and converts between bytes and text. Bytes first go
 * through TextFileByteOrderMark; without a mark, EightBitTextScan (whole through
 * EightBitTextEncoding, or piece by piece) checks for strict UTF-8 and falls back to Windows-1252.
 * DecodeTextFileBytes decodes a whole body, and TextFileDecoder decodes one piece at a time,
 * holding a cut character in m_held until the next piece or finish(). EncodeTextFileText turns
 * text back into bytes. OpenTextFile and WriteWholeFile refuse non-regular targets before touching
 * them, and WriteWholeFile replaces a file through QSaveFile.
 */
#include "TextFileEncoding.h"

#include "RegularFileTarget.h"
#include "Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Needs i + 1 < bytes.size(). Bytes 41 00 give U+0041 in little-endian and U+4100 in big-endian.
char16_t unitAt(QByteArrayView bytes, qsizetype i, TextFileEncoding e)
{
    const auto lo = static_cast<unsigned char>(bytes[i]);
    const auto hi = static_cast<unsigned char>(bytes[i + 1]);
    return e == TextFileEncoding::Utf16LE ? char16_t(lo | (hi << 8)) : char16_t((lo << 8) | hi);
}

// The bytes of a UTF-8 sequence that starts with `lead`; 0 for a byte no
// sequence starts with.
int utf8SequenceLength(unsigned char lead)
{
    // 0x80..0xC1 give 0: continuation bytes, and C0/C1, which could only begin overlong two-byte
    // forms. F5 and above would pass U+10FFFF.
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return lead < 0xF5 ? 4 : 0;
}

// Where the bytes stop being whole UTF-8 sequences: a sequence cut at their
// end starts there.
qsizetype wholeUtf8Length(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    // Looks back at most three bytes, since a sequence is at most four long. A lead of length 0
    // returns n, so invalid bytes are never held back. When all three bytes are continuations, n
    // is returned as well.
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80)
            continue;   // a continuation byte: its lead lies further back
        const int length = utf8SequenceLength(c);
        // Bytes ending E2 82 (two of the three bytes of U+20AC): back 1 is a continuation, back 2
        // is E2 with length 3 > 2, so n - 2 is returned and E2 82 waits. With E2 82 AC, 3 is not >
        // 3, so n is returned.
        return length > back ? n - back : n;
    }
    return n;
}

} // namespace

bool IsUtf16Encoding(TextFileEncoding encoding)
{
    return encoding == TextFileEncoding::Utf16LE || encoding == TextFileEncoding::Utf16BE;
}

qsizetype TextFileByteOrderMark(QByteArrayView head, TextFileEncoding& encoding)
{
    // FF FE 00 00 is the UTF-32 little-endian mark and is not taken as UTF-16. A head of only two
    // or three bytes cannot show this and is taken as UTF-16LE.
    if (head.startsWith("\xFF\xFE") && !(head.size() >= 4 && head[2] == '\0' && head[3] == '\0')) {
        encoding = TextFileEncoding::Utf16LE;
        return 2;
    }
    if (head.startsWith("\xFE\xFF")) {
        encoding = TextFileEncoding::Utf16BE;
        return 2;
    }
    if (head.startsWith("\xEF\xBB\xBF")) {
        encoding = TextFileEncoding::Utf8;
        return 3;
    }
    return 0;
}

bool IsAsciiText(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool IsAsciiText(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

TextFileEncoding EightBitTextEncoding(QByteArrayView bytes)
{
    EightBitTextScan scan;
    scan.add(bytes);
    return scan.encoding();
}

void EightBitTextScan::add(QByteArrayView piece)
{
    // Once invalid, later pieces cannot make the bytes UTF-8, so they are skipped and encoding()
    // stays Windows1252.
    if (m_invalid)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* const end = p + piece.size();
    while (p < end) {
        if (m_pending == 0) {
            // Runs of ASCII, eight bytes at a time.
            while (end - p >= 8) {
                quint64 word;
                // memcpy reads the eight bytes without an alignment requirement. The mask tests
                // the top bit of each byte, so one set bit stops the fast run.
                std::memcpy(&word, p, 8);
                if (word & 0x8080808080808080ull)
                    break;
                p += 8;
            }
            if (p == end)
                break;
            const unsigned char c = *p++;
            if (c < 0x80)
                continue;
            m_ascii = false;
            // Length 0 gives -1: a continuation byte or C0, C1 or F5..FF where a lead belongs.
            m_pending = utf8SequenceLength(c) - 1;
            if (m_pending < 0) {
                m_invalid = true;
                return;
            }
            // No overlong form, no surrogate, nothing past U+10FFFF.
            m_low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
            m_high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
            continue;
        }
        // m_pending, m_low and m_high persist between calls, so a sequence split across two pieces
        // is checked the same as a whole one.
        const unsigned char c = *p++;
        if (c < m_low || c > m_high) {
            m_invalid = true;
            return;
        }
        --m_pending;
        m_low = 0x80;
        m_high = 0xBF;
    }
}

TextFileEncoding EightBitTextScan::encoding() const
{
    // A sequence still pending when the bytes end is counted as invalid, so a cut last character
    // makes the file Windows-1252.
    if (m_invalid || m_pending != 0)
        return TextFileEncoding::Windows1252;
    return m_ascii ? TextFileEncoding::Ascii : TextFileEncoding::Utf8;
}

QString DecodeUtf8Text(QByteArrayView bytes)
{
    // QString::fromUtf8 drops a mark at the start; it is text here.
    QString text;
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    // Every leading mark is turned into U+FEFF, so fromUtf8 never sees one to drop. EF BB BF EF BB
    // BF 41 gives U+FEFF U+FEFF 'A'.
    while (bytes.startsWith(kMark)) {
        text += QChar(0xFEFF);
        bytes = bytes.sliced(3);
    }
    if (text.isEmpty())
        return QString::fromUtf8(bytes);
    return text + QString::fromUtf8(bytes);
}

void TextFileDecoder::decode(QByteArrayView piece, QString& out)
{
    QByteArrayView bytes = piece;
    QByteArray joined;
    // Held bytes from the previous piece go first. `joined` owns the combined bytes, so the
    // `bytes` view stays valid to the end of the call.
    if (!m_held.isEmpty()) {
        joined = m_held + piece;
        m_held.clear();
        bytes = joined;
    }
    switch (m_encoding) {
    case TextFileEncoding::Utf16LE:
    case TextFileEncoding::Utf16BE: {
        // Clearing bit 0 leaves an odd last byte for the next piece.
        qsizetype whole = bytes.size() & ~qsizetype(1);
        // A high surrogate at the end waits for its other half.
        if (whole >= 2 && QChar::isHighSurrogate(unitAt(bytes, whole - 2, m_encoding)))
            whole -= 2;
        const qsizetype start = out.size();
        out.resize(start + whole / 2);
        QChar* to = out.data() + start;
        for (qsizetype i = 0; i < whole; i += 2)
            *to++ = QChar(unitAt(bytes, i, m_encoding));
        // At most three bytes stay: a high surrogate, an odd byte, or both.
        m_held = bytes.sliced(whole).toByteArray();
        return;
    }
    // Each Windows-1252 byte is a character of its own, so nothing is held.
    case TextFileEncoding::Windows1252:
        out += DecodeWindows1252(bytes);
        return;
    case TextFileEncoding::Ascii:
    case TextFileEncoding::Utf8:
        break;
    }
    const qsizetype whole = wholeUtf8Length(bytes);
    out += DecodeUtf8Text(bytes.first(whole));
    // A UTF-8 sequence cut at the end stays in m_held and is joined to the next piece.
    m_held = bytes.sliced(whole).toByteArray();
}

void TextFileDecoder::finish(QString& out)
{
    // For UTF-16, two or more held bytes start with an unpaired high surrogate, which is given out
    // on its own. A lone odd byte, or a cut UTF-8 sequence, is dropped.
    if (IsUtf16Encoding(m_encoding) && m_held.size() >= 2)
        out += QChar(unitAt(m_held, 0, m_encoding));
    m_held.clear();
}

QString DecodeTextFileBytes(QByteArrayView body, TextFileEncoding encoding)
{
    switch (encoding) {
    case TextFileEncoding::Utf16LE:
    case TextFileEncoding::Utf16BE: {
        // size / 2 units. The loop needs i + 1 < size, so an odd last byte is skipped.
        QString text(body.size() / 2, Qt::Uninitialized);
        QChar* out = text.data();
        for (qsizetype i = 0; i + 1 < body.size(); i += 2)
            *out++ = QChar(unitAt(body, i, encoding));
        return text;
    }
    case TextFileEncoding::Windows1252:
        return DecodeWindows1252(body);
    case TextFileEncoding::Ascii:
    case TextFileEncoding::Utf8:
        break;
    }
    return DecodeUtf8Text(body);
}

bool EncodeTextFileText(QStringView text, TextFileEncoding encoding, QByteArray& out)
{
    switch (encoding) {
    case TextFileEncoding::Utf16LE:
    case TextFileEncoding::Utf16BE:
        // Each QChar is one UTF-16 code unit and is written as it is, so surrogates come out
        // paired or unpaired just as they stand in the text.
        out.reserve(out.size() + 2 * text.size());
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xFF);
            const char hi = char(c.unicode() >> 8);
            if (encoding == TextFileEncoding::Utf16LE)
                out.append(lo).append(hi);
            else
                out.append(hi).append(lo);
        }
        return true;
    case TextFileEncoding::Windows1252: {
        QByteArray bytes;
        // Encoded into a separate array, so on failure `out` is left untouched.
        if (!EncodeWindows1252(text, bytes))
            return false;
        out += bytes;
        return true;
    }
    case TextFileEncoding::Ascii:
    case TextFileEncoding::Utf8:
        break;
    }
    out += text.toUtf8();
    return true;
}

int OpenTextFile(const QString& path, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return -1;
    };
    const QFileInfo info(path);
    // Checked before open(), which could block on a pipe. A missing path passes both checks, and
    // open() then fails with the system's reason.
    if (info.isDir())
        return fail(QString::fromLocal8Bit(std::strerror(EISDIR)));
    if (info.exists() && !info.isFile())
        return fail(QString::fromLatin1(kNotARegularFile));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return fd;
}

bool ReadTextFileContent(const QString& path, TextFileContent& content, QString* reason)
{
    const int fd = OpenTextFile(path, reason);
    if (fd < 0)
        return false;
    QFile file;
    // If QFile does not take the descriptor, it is closed here so it does not leak.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = file.errorString();
        return false;
    }
    content.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    // The encoding stays as the mark names it. Only a file without a mark is scanned.
    content.mark = TextFileByteOrderMark(content.bytes, content.encoding);
    if (content.mark == 0)
        content.encoding = EightBitTextEncoding(content.bytes);
    return true;
}

namespace {
// 4 << 20 = 4,194,304 bytes.
constexpr qint64 kDefaultPieceBytes = 4 << 20;
std::atomic<qint64> g_pieceBytes{kDefaultPieceBytes};
} // namespace

qint64 TextFilePieceBytes()
{
    return g_pieceBytes.load(std::memory_order_relaxed);
}

void SetTextFilePieceBytes(qint64 bytes)
{
    // Zero or negative restores the default. Relaxed order is enough because no other data is
    // published with the value.
    g_pieceBytes.store(bytes > 0 ? bytes : kDefaultPieceBytes, std::memory_order_relaxed);
}

bool WriteAllBytes(QFileDevice& file, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.data() + done, bytes.size() - done);
        // A return of 0 or -1 ends the loop instead of retrying forever. A short write is followed
        // by a second write for the rest, and that one reports the system's error.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    if (IsNonRegularTarget(path)) {
        if (reason)
            *reason = QString::fromLatin1(kNotARegularFile);
        return false;
    }
    // QSaveFile writes to a temporary file and renames it on commit(). On any failure the old file
    // stays and errorString() gives the reason.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && WriteAllBytes(file, bytes) && file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}
