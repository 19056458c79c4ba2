#pragma once
// How a text file's bytes stand for its text. A file that starts with FF FE
// is UTF-16 little-endian, with FE FF UTF-16 big-endian, with EF BB BF
// UTF-8; any other file is 8-bit text: plain ASCII, UTF-8 when its bytes are
// valid UTF-8, and Windows-1252 otherwise. Decoding keeps every byte (an
// unpaired UTF-16 surrogate stays one code unit), so a file decoded and
// encoded again is what it was.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

enum class TextFileEncoding { Ascii, Utf8, Windows1252, Utf16LE, Utf16BE };

bool IsUtf16Encoding(TextFileEncoding encoding);

// The length of the byte-order mark the bytes start with (FF FE 00 00, the
// UTF-32 mark, is none), and the encoding it names; 0 when there is none.
qsizetype TextFileByteOrderMark(QByteArrayView head, TextFileEncoding& encoding);

// The encoding of 8-bit text without a mark.
TextFileEncoding EightBitTextEncoding(QByteArrayView bytes);

// EightBitTextEncoding over bytes given a piece at a time, so that a file
// is judged without being held whole: the pieces, one after the other, are
// the bytes.
class EightBitTextScan
{
public:
    void add(QByteArrayView piece);
    // Ascii, Utf8 or Windows1252 for the bytes given so far, taken as the
    // whole (a character cut at their end is no UTF-8).
    TextFileEncoding encoding() const;
    // The bytes given so far are no UTF-8 whatever follows.
    bool notUtf8() const { return m_invalid; }

private:
    bool m_invalid = false;
    bool m_ascii = true;
    int m_pending = 0;          // continuation bytes the current character still needs
    unsigned char m_low = 0x80; // the range the next continuation byte must lie in
    unsigned char m_high = 0xBF;
};

bool IsAsciiText(QByteArrayView bytes);
bool IsAsciiText(QStringView text);

// The text of the bytes after the mark. An odd last byte of UTF-16 text is
// left out; a mark inside the text (U+FEFF) is a character of it.
QString DecodeTextFileBytes(QByteArrayView body, TextFileEncoding encoding);

// Decodes a file's body a piece at a time, so that a file need not be held
// whole: what the pieces give, one after the other, is what
// DecodeTextFileBytes gives for the whole body. A character cut between two
// pieces (a UTF-8 sequence, a UTF-16 unit or surrogate pair) waits for the
// next piece, so the text handed out never ends inside a character.
class TextFileDecoder
{
public:
    explicit TextFileDecoder(TextFileEncoding encoding) : m_encoding(encoding) {}
    // Appends the text of `piece`, after what was held back, to `out`.
    void decode(QByteArrayView piece, QString& out);
    // The end of the body: appends what was held back that makes a
    // character of its own (an unpaired high surrogate). An odd last byte
    // of UTF-16, or a cut UTF-8 sequence, stays out as DecodeTextFileBytes
    // leaves it out.
    void finish(QString& out);

private:
    TextFileEncoding m_encoding;
    QByteArray m_held;
};

// The text of valid UTF-8 bytes; unlike QString::fromUtf8, a mark (U+FEFF)
// at their start is kept.
QString DecodeUtf8Text(QByteArrayView bytes);

// Appends the text's bytes to `out` (no mark). False when the encoding
// cannot hold some character (Windows-1252 only); ASCII is written as UTF-8.
bool EncodeTextFileText(QStringView text, TextFileEncoding encoding, QByteArray& out);

// A text file read whole.
struct TextFileContent
{
    QByteArray bytes;
    qsizetype mark = 0;
    TextFileEncoding encoding = TextFileEncoding::Ascii;

    QByteArrayView body() const { return QByteArrayView(bytes).sliced(mark); }
    QByteArray markBytes() const { return bytes.left(mark); }
};

// False when the path is no readable file, with the system's reason in
// *reason when given.
bool ReadTextFileContent(const QString& path, TextFileContent& content, QString* reason = nullptr);

// Opens a text file to read it (closed on exec); -1 with the system's
// reason in *reason, when given, for a path that is no readable file: a
// folder, a pipe or a device (which an open would wait on), one missing.
int OpenTextFile(const QString& path, QString* reason = nullptr);

// How many bytes the text-file routines read or write at a time: a text of
// any size takes no more memory than a few pieces. Tests make it small, so
// that short texts are cut where long ones are.
qint64 TextFilePieceBytes();
void SetTextFilePieceBytes(qint64 bytes);   // 0: the default, 4 MB

class QFileDevice;

// Writes all the bytes to a file opened with QIODevice::Unbuffered: a short
// write is tried again for the rest, so that a failure leaves the system's
// reason (a full disk, say) in the file's errorString(). False on failure.
bool WriteAllBytes(QFileDevice& file, QByteArrayView bytes);

// Writes the bytes as the whole file through a temporary file in its folder
// that is renamed over it (an existing file keeps its permissions; a link
// is followed). False, with the file as it was and the system's reason in
// *reason when given, when that fails or when what stands there is not a
// regular file (RegularFileTarget.h).
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
