/*
 * Checks the Linesmith text-file functions against exact bytes on disk: detecting a leading
 * UTF-16LE mark, appending one text file to another with optional page break and source path,
 * gathering appends until they are flushed, and dropping blank lines. Each test writes its input
 * into a fresh QTemporaryDir, calls the function and compares the resulting files byte for byte,
 * often with QTest data tables driving one body. Several bodies repeat the call once for each size
 * in testutil::kTextPieceSizes. Append tests call EndTextFileAppends before checking the folder
 * listing, which must then hold only the files the test made.
 */
#include "linesmith/Linesmith.h"

#include "TestUtil.h"
#include "TextPieces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

// UTF-16 bytes of an ASCII or Latin-1 text.
QByteArray utf16le(const QString& text, bool mark = false)
{
    // A true mark puts the two bytes FF FE in front, so utf16le("a", true) yields FF FE 61 00.
    QByteArray bytes = mark ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// Marker meaning "create no target file"; concatenate compares against it instead of writing it,
// so a target holding exactly these bytes cannot be tested.
const QByteArray kMissing = QByteArrayLiteral("<missing>");

} // namespace

// QTest slots run in declaration order, and each *_data slot feeds the rows of the slot with the
// same name minus that suffix.
class TestLinesmith : public QObject
{
    Q_OBJECT
private slots:
    void isUnicodeFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("unicode");
        // By these rows only a file that starts with FF FE counts as UTF-16LE: a mark with nothing
        // or one byte after it is true, FF FE 00 00 is false, and unmarked or big-endian UTF-16 is
        // false.
        QTest::newRow("UTF-16LE with mark") << QByteArray("\xFF\xFEH\0i\0", 6) << true;
        QTest::newRow("UTF-16LE mark alone") << QByteArray("\xFF\xFE", 2) << true;
        QTest::newRow("UTF-16LE mark, one more byte") << QByteArray("\xFF\xFEH", 3) << true;
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFHi") << false;
        QTest::newRow("UTF-16BE with mark") << QByteArray("\xFE\xFF\0H\0i", 6) << false;
        QTest::newRow("UTF-32LE with mark") << QByteArray("\xFF\xFE\0\0H\0\0\0", 8) << false;
        QTest::newRow("UTF-16LE without mark") << QByteArray("H\0i\0", 4) << false;
        QTest::newRow("8-bit text") << QByteArray("Caf\xE9\r\n") << false;
        // Zero bytes and a single FF byte are both too short to hold the two-byte mark, so both
        // expect false.
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("one byte") << QByteArray("\xFF") << false;
    }

    // The bytes go to disk unchanged, so the function is judged only on file content, not on any
    // text decoding by the test.
    void isUnicodeFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, unicode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sample.txt"));
        QVERIFY(testutil::writeFile(path, bytes));
        QCOMPARE(IsUnicodeFile(path), unicode);
    }

    void unreadablePathsAreNotUnicode()
    {
        QTemporaryDir dir;
        // A wildcard is a name, not a pattern, even when a file matches it.
        QVERIFY(testutil::writeFile(dir.filePath(QStringLiteral("a.txt")), QByteArray("\xFF\xFEH\0", 4)));
        QVERIFY(!IsUnicodeFile(dir.filePath(QStringLiteral("missing.txt"))));
        QVERIFY(!IsUnicodeFile(dir.filePath(QStringLiteral("*.txt"))));
        // A directory, a missing file and an empty path are all expected to give false rather than
        // an error.
        QVERIFY(!IsUnicodeFile(dir.path()));
        QVERIFY(!IsUnicodeFile(QString()));
    }

    // "{src}" in the expected bytes stands for the source's path in the
    // target's encoding.
    void concatenate_data()
    {
        // pageBreak and placePath go straight to ConcatenateTwoTextFilesEx as ints; expected is
        // the whole target after the append.
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("pageBreak");
        QTest::addColumn<int>("placePath");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("plain") << QByteArray("a\n") << QByteArray("b\n") << 0 << 0 << QByteArray("a\nb\n");
        // With no target the result is the source alone, created at the target's path.
        QTest::newRow("target missing") << kMissing << QByteArray("b\n") << 0 << 0 << QByteArray("b\n");
        QTest::newRow("page break") << QByteArray("a\n") << QByteArray("b\n") << 1 << 0 << QByteArray("a\n\fb\n");
        QTest::newRow("path") << QByteArray("a\n") << QByteArray("b\n") << 0 << 1 << QByteArray("a\n{src}\nb\n");
        // Trace: the target's open last line "z" first gets the target's CR LF, then the form
        // feed, the path line ending in CR LF, and the source.
        QTest::newRow("both, CR LF target without a last line end")
            << QByteArray("a\r\nz") << QByteArray("b\r\n") << 1 << 1 << QByteArray("a\r\nz\r\n\f{src}\r\nb\r\n");
        // A missing target yields no page break even with pageBreak set, yet the path line is
        // still written; row 91 shows an empty target behaves the same for the page break.
        QTest::newRow("both, target missing: no page break")
            << kMissing << QByteArray("b") << 1 << 1 << QByteArray("{src}\nb");
        QTest::newRow("page break, empty target") << QByteArray() << QByteArray("b") << 1 << 0 << QByteArray("b");
        QTest::newRow("no options, open last line: the appended text starts a line")
            << QByteArray("a") << QByteArray("b") << 0 << 0 << QByteArray("a\nb");
        QTest::newRow("UTF-16 target, 8-bit source")
            << utf16le("a\n", true) << QByteArray("\xC3\xA9\n") << 0 << 0 << utf16le(QStringLiteral("a\n\u00E9\n"), true);
        QTest::newRow("UTF-16 target and source: one mark")
            << utf16le("a\n", true) << utf16le("b\n", true) << 1 << 0 << utf16le("a\n\fb\n", true);
        QTest::newRow("UTF-16 target, path in UTF-16")
            << utf16le("a\r\n", true) << QByteArray("b") << 0 << 1 << (utf16le("a\r\n", true) + "{src}" + utf16le("\r\nb"));
        QTest::newRow("UTF-16 source, target missing")
            << kMissing << utf16le("b\n", true) << 0 << 0 << utf16le("b\n", true);
        QTest::newRow("UTF-16 source, ASCII target: UTF-8")
            << QByteArray("a\n") << utf16le(QStringLiteral("\u00E9"), true) << 0 << 0 << QByteArray("a\n\xC3\xA9");
        QTest::newRow("Windows-1252 source, UTF-8 target")
            << QByteArray("\xC3\xBC\n") << QByteArray("\xE9\x80\n") << 0 << 0 << QByteArray("\xC3\xBC\n\xC3\xA9\xE2\x82\xAC\n");
        QTest::newRow("UTF-8 source, Windows-1252 target")
            << QByteArray("\xFC\n") << QByteArray("\xC3\xA9\xE2\x82\xAC") << 0 << 0 << QByteArray("\xFC\n\xE9\x80");
        QTest::newRow("UTF-8 source with mark, UTF-8 target: no mark inside")
            << QByteArray("\xC3\xBC\n") << QByteArray("\xEF\xBB\xBF" "b") << 0 << 0 << QByteArray("\xC3\xBC\nb");
        QTest::newRow("Windows-1252 source, ASCII target keeps its bytes")
            << QByteArray("a\n") << QByteArray("\xE9") << 0 << 0 << QByteArray("a\n\xE9");
        QTest::newRow("CR target: the path's line end is CR")
            << QByteArray("a\r") << QByteArray("b\r") << 1 << 1 << QByteArray("a\r\f{src}\rb\r");
        QTest::newRow("CR source, target missing: the path's line end is CR")
            << kMissing << QByteArray("b\rc\r") << 0 << 1 << QByteArray("{src}\rb\rc\r");
        QTest::newRow("CR target without a last line end")
            << QByteArray("a\rz") << QByteArray("b") << 0 << 1 << QByteArray("a\rz\r{src}\rb");
        QTest::newRow("the appended lines end as the target's do")
            << QByteArray("a\r\n") << QByteArray("b\nc\rd\r\n") << 0 << 0 << QByteArray("a\r\nb\r\nc\r\nd\r\n");
        QTest::newRow("CR LF target, LF source")
            << QByteArray("a\r\n") << QByteArray("b\nc\n") << 0 << 0 << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("CR target, LF source")
            << QByteArray("a\r") << QByteArray("b\nc\n") << 0 << 0 << QByteArray("a\rb\rc\r");
        QTest::newRow("LF target, CR LF source, path")
            << QByteArray("a\n") << QByteArray("b\r\nc\r\n") << 0 << 1 << QByteArray("a\n{src}\nb\nc\n");
        QTest::newRow("CR LF target with an open last line, LF source")
            << QByteArray("a\r\nz") << QByteArray("b\nc") << 0 << 0 << QByteArray("a\r\nz\r\nb\r\nc");
        QTest::newRow("a target without line ends takes the source's first")
            << QByteArray("z") << QByteArray("b\r\nc\n") << 0 << 0 << QByteArray("z\r\nb\r\nc\r\n");
        QTest::newRow("an empty target takes the source as it is")
            << QByteArray() << QByteArray("b\nc\r\nd") << 0 << 1 << QByteArray("{src}\nb\nc\r\nd");
        QTest::newRow("a missing target takes the source as it is")
            << kMissing << QByteArray("b\r\nc\rd\n") << 0 << 0 << QByteArray("b\r\nc\rd\n");
        QTest::newRow("empty source: the target stays")
            << QByteArray("a\r\nz") << QByteArray() << 0 << 0 << QByteArray("a\r\nz");
        QTest::newRow("empty source, page break after an open last line")
            << QByteArray("a\r\nz") << QByteArray() << 1 << 0 << QByteArray("a\r\nz\r\n\f");
        QTest::newRow("UTF-16 CR LF target with an open last line, Windows-1252 LF source")
            << utf16le("a\r\nz", true) << QByteArray("\xC4\nb\n") << 0 << 0
            << utf16le(QStringLiteral("a\r\nz\r\n\u00C4\r\nb\r\n"), true);
        QTest::newRow("UTF-16 LF source into a UTF-8 CR LF target")
            << QByteArray("\xC3\xBC\r\n") << utf16le(QStringLiteral("\u00E9\nx"), true) << 0 << 0
            << QByteArray("\xC3\xBC\r\n\xC3\xA9\r\nx");
        QTest::newRow("UTF-16 source into a UTF-16 CR target")
            << utf16le("a\r", true) << utf16le("b\r\nc\n", true) << 0 << 0 << utf16le("a\rb\rc\r", true);
        QTest::newRow("UTF-16 big-endian LF target, CR LF source")
            << QByteArray("\xFE\xFF\0a\0\n", 6) << QByteArray("b\r\n") << 0 << 0 << QByteArray("\xFE\xFF\0a\0\n\0b\0\n", 10);
        QTest::newRow("UTF-16 target holding its mark alone takes the source as it is")
            << utf16le("", true) << QByteArray("b\nc\r\n") << 0 << 0 << utf16le("b\nc\r\n", true);
        QTest::newRow("Windows-1252 CR target with an open last line, UTF-8 source")
            << QByteArray("\xFC\rz") << QByteArray("\xC3\xA9\n") << 0 << 0 << QByteArray("\xFC\rz\r\xE9\r");
        QTest::newRow("UTF-16 CR target, Windows-1252 source")
            << utf16le("a\r", true) << QByteArray("\xC4\r") << 0 << 1
            << (utf16le("a\r", true) + "{src}" + utf16le(QStringLiteral("\r\u00C4\r")));
    }

    // Each row is run once per piece size, and every pass must give the same bytes.
    void concatenate()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, source);
        QFETCH(int, pageBreak);
        QFETCH(int, placePath);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString sourcePath = dir.filePath(QStringLiteral("in.txt"));
        const QString targetPath = dir.filePath(QStringLiteral("out.txt"));
        QVERIFY(testutil::writeFile(sourcePath, source));
        if (target != kMissing)
            QVERIFY(testutil::writeFile(targetPath, target));

        // The path goes in as UTF-16LE exactly when the result is UTF-16LE: a marked target, or no
        // target and a marked source.
        const bool utf16 = target.startsWith("\xFF\xFE") || (target == kMissing && source.startsWith("\xFF\xFE"));
        // The path is put into expected only after the files exist, since it is the real temporary
        // path.
        expected.replace("{src}", utf16 ? utf16le(sourcePath) : sourcePath.toUtf8());
        for (const qint64 piece : testutil::kTextPieceSizes) {
            const testutil::TextPieceSize pieces(piece);
            // The previous pass changed the target, so it is removed and rewritten to start each
            // pass from the row's bytes.
            QFile::remove(targetPath);
            if (target != kMissing)
                QVERIFY(testutil::writeFile(targetPath, target));
            QCOMPARE(ConcatenateTwoTextFilesEx(sourcePath, targetPath, pageBreak, placePath), 0);
            QCOMPARE(testutil::readFile(targetPath), expected);
            // The source must be left untouched by the append.
            QCOMPARE(testutil::readFile(sourcePath), source);
            // Ends any appends left open so no state carries into the next pass before the folder
            // listing is checked.
            EndTextFileAppends();
            // Only the two files may remain, so no helper file from the append is left beside
            // them.
            QCOMPARE(testutil::folderEntries(dir.path()), (QStringList{"in.txt", "out.txt"}));
        }
    }

    // Each file in turn starts on a line of its own, also after one whose
    // last line has no line end, and all of them end their lines as the
    // first one did.
    void filesAppendedInTurn()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("all.txt"));
        // Counts the inputs so each gets its own name in1.txt to in4.txt.
        int n = 0;
        for (const char* text : {"one\r\n", "two", "three\nfour\n", "five\rsix"}) {
            const QString in = dir.filePath(QStringLiteral("in%1.txt").arg(++n));
            QVERIFY(testutil::writeFile(in, text));
            // The first call finds no target and creates it from "one\r\n", which fixes CR LF for
            // every later line.
            QCOMPARE(ConcatenateTwoTextFiles(in, out), 0);
        }
        // "two" is closed with CR LF before "three", the LF and CR ends become CR LF, and "six"
        // stays open because its source ends there.
        QCOMPARE(testutil::readFile(out), QByteArray("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix"));
        EndTextFileAppends();
        QCOMPARE(testutil::folderEntries(dir.path()), (QStringList{"all.txt", "in1.txt", "in2.txt", "in3.txt", "in4.txt"}));
    }

    // Appends in a row to one target build on the target as it is at each
    // append: one changed, replaced or given a second name in between by
    // someone else keeps that change, and a second name of the target
    // never sees an append.
    void appendsInARowSeeTheTargetAsItIs()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("all.txt"));
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        // Rewrites in.txt with the given text and appends it to all.txt, checking success each
        // time.
        const auto append = [&](const QByteArray& text) {
            QVERIFY(testutil::writeFile(in, text));
            QCOMPARE(ConcatenateTwoTextFiles(in, out), 0);
        };
        QVERIFY(testutil::writeFile(out, "a\n"));
        append("b\n");
        append("c\n");
        QCOMPARE(testutil::readFile(out), QByteArray("a\nb\nc\n"));

        // Changed in place, same size.
        QThread::msleep(20);
        {
            QFile file(out);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Overwrites the first byte of the ReadWrite file, so the size stays the same; the
            // next append must still keep the "A".
            QCOMPARE(file.write("A"), 1);
        }
        append("d\n");
        QCOMPARE(testutil::readFile(out), QByteArray("A\nb\nc\nd\n"));

        // Grown by another writer.
        {
            QFile file(out);
            // Append mode writes after the current end, so the file grows behind the appends'
            // back.
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write("x\n"), 2);
        }
        append("e\n");
        QCOMPARE(testutil::readFile(out), QByteArray("A\nb\nc\nd\nx\ne\n"));

        // Replaced by a file of its own.
        QVERIFY(testutil::writeFile(out + QStringLiteral(".new"), "new\n"));
        // rename swaps in a different file under the same name; the next append must build on
        // "new\n" and lose the old text.
        QVERIFY(::rename(QFile::encodeName(out + QStringLiteral(".new")).constData(), QFile::encodeName(out).constData()) == 0);
        append("f\n");
        QCOMPARE(testutil::readFile(out), QByteArray("new\nf\n"));

        // A second name: it keeps the text it had, whatever comes after.
        const QString second = dir.filePath(QStringLiteral("second.txt"));
        // A hard link gives the same file a second name; after the appends below, that name must
        // still hold only "new\nf\n".
        QVERIFY(::link(QFile::encodeName(out).constData(), QFile::encodeName(second).constData()) == 0);
        append("g\n");
        append("h\n");
        append("i\n");
        QCOMPARE(testutil::readFile(out), QByteArray("new\nf\ng\nh\ni\n"));
        QCOMPARE(testutil::readFile(second), QByteArray("new\nf\n"));
        EndTextFileAppends();
        // No helper files from the appends are left in the folder.
        QCOMPARE(testutil::folderEntries(dir.path()), (QStringList{"all.txt", "in.txt", "second.txt"}));
    }

    // The encoding a target was found in by an earlier append holds for
    // the next one; each append converts its source into it.
    void appendsInARowKeepTheTargetsEncoding()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("all.txt"));
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        // The target is not valid UTF-8, which fixes its encoding for all three appends.
        QVERIFY(testutil::writeFile(out, "\xFC\n"));   // Windows-1252
        for (const QByteArray& text : {QByteArray("\xC3\xA9\n"), QByteArray("a\n"), QByteArray("\xE2\x82\xAC\n")}) {
            QVERIFY(testutil::writeFile(in, text));
            QCOMPARE(ConcatenateTwoTextFiles(in, out), 0);
        }
        // The ASCII append needs no conversion, yet the third append is still converted into the
        // target's single-byte code page.
        QCOMPARE(testutil::readFile(out), QByteArray("\xFC\n\xE9\na\n\x80\n"));
        EndTextFileAppends();
    }

    // Gathered appends: the target stays as it was until they are put in
    // place, then holds each once; an append that fails midway leaves the
    // earlier ones whole and adds nothing of its own; an append to another
    // target, or of the target itself, puts the gathered ones in place
    // first.
    void gatheredAppends()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("all.txt"));
        const QString other = dir.filePath(QStringLiteral("other.txt"));
        // qFatal stops the run, because QVERIFY returns void and cannot be used in a lambda that
        // returns the path.
        const auto write = [&](const char* name, const QByteArray& text) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            if (!testutil::writeFile(path, text))
                qFatal("cannot write %s", name);
            return path;
        };
        const QString a = write("a.txt", "a\n");
        const QString b = write("b.txt", "b\n");
        // Lines its target takes, then one its code page cannot hold.
        const QString bad = write("bad.txt", QByteArray("fine\n").repeated(50) + "\xCE\xA9\n");
        QVERIFY(testutil::writeFile(out, "\xFC\n"));   // Windows-1252
        const testutil::TextPieceSize pieces(7);

        // From here appends to a target are gathered instead of written at once.
        BeginTextFileAppends();
        QCOMPARE(ConcatenateTwoTextFiles(a, out), 0);
        // The failing append returns kLinesmithEncodingError and, as row 305 shows, adds none of
        // its fine lines.
        QCOMPARE(ConcatenateTwoTextFiles(bad, out), kLinesmithEncodingError);
        QCOMPARE(ConcatenateTwoTextFiles(b, out), 0);
        // While appends are gathered, the target still holds only its original bytes.
        QCOMPARE(testutil::readFile(out), QByteArray("\xFC\n"));
        // While appends to out are gathered, PendingTextFileAppends gives the path of an existing
        // file.
        QVERIFY(QFileInfo(PendingTextFileAppends(out)).isFile());
        // Flushing writes the gathered appends a and b into the target in order.
        QCOMPARE(FlushTextFileAppends(), 0);
        QCOMPARE(testutil::readFile(out), QByteArray("\xFC\na\nb\n"));
        // After the flush nothing is pending, so the path is empty.
        QVERIFY(PendingTextFileAppends(out).isEmpty());

        QCOMPARE(ConcatenateTwoTextFiles(a, out), 0);
        // Switching to another target puts out's gathered "a\n" in place first, as the read on the
        // next line checks.
        QCOMPARE(ConcatenateTwoTextFiles(b, other), 0);
        QCOMPARE(testutil::readFile(out), QByteArray("\xFC\na\nb\na\n"));
        // Using other as the source puts its gathered "b\n" in place first, so the source read
        // holds "b\n".
        QCOMPARE(ConcatenateTwoTextFiles(other, out), 0);
        QCOMPARE(testutil::readFile(other), QByteArray("b\n"));
        // Appending out to itself puts out's gathered "b\n" in place first, so the source is the
        // five-line text.
        QCOMPARE(ConcatenateTwoTextFiles(out, out), 0);
        QCOMPARE(testutil::readFile(out), QByteArray("\xFC\na\nb\na\nb\n"));
        QCOMPARE(EndTextFileAppends(), 0);
        // End writes the gathered self-append, doubling the five-line text.
        QCOMPARE(testutil::readFile(out), QByteArray("\xFC\na\nb\na\nb\n\xFC\na\nb\na\nb\n"));

        // Ended, each append is in place at once.
        QCOMPARE(ConcatenateTwoTextFiles(a, other), 0);
        // After End no gathering is active, so this append lands at once.
        QCOMPARE(testutil::readFile(other), QByteArray("b\na\n"));
        // Ending again when nothing is gathered is allowed.
        EndTextFileAppends();
        QCOMPARE(testutil::folderEntries(dir.path()),
                 (QStringList{"a.txt", "all.txt", "b.txt", "bad.txt", "other.txt"}));
    }

    void fileAppendedToItself()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(testutil::writeFile(path, "a\n"));
        // The source is read as it was before the append, so the text appears twice with the form
        // feed between.
        QCOMPARE(ConcatenateTwoTextFilesEx(path, path, 1, 0), 0);
        QCOMPARE(testutil::readFile(path), QByteArray("a\n\fa\n"));
    }

    void concatenateFailures_data()
    {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("targetName");
        QTest::addColumn<int>("code");
        // The reason is matched as a substring, ignoring case.
        QTest::addColumn<QString>("reason");   // what the reason holds
        QTest::newRow("source missing") << "missing.txt" << "out.txt" << kLinesmithSourceError << "No such file or directory";
        QTest::newRow("source is a folder") << "folder" << "out.txt" << kLinesmithSourceError << "Is a directory";
        QTest::newRow("target is a folder") << "in.txt" << "folder" << kLinesmithTargetError << "is not a file";
        QTest::newRow("target's folder missing") << "in.txt" << "nowhere/out.txt" << kLinesmithTargetError << "No such file or directory";
        // An empty reason always matches, so this row checks only the code, not the text of why.
        QTest::newRow("character outside the target's code page") << "omega.txt" << "out.txt" << kLinesmithEncodingError << "";
    }

    void concatenateFailures()
    {
        QFETCH(QString, sourceName);
        QFETCH(QString, targetName);
        QFETCH(int, code);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // The folder serves as a source in one row and as a target in another.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(testutil::writeFile(dir.filePath(QStringLiteral("in.txt")), "b\n"));
        // This source holds a character the Windows-1252 target cannot take.
        QVERIFY(testutil::writeFile(dir.filePath(QStringLiteral("omega.txt")), "\xCE\xA9\n"));
        const QByteArray before("\xFC\n");   // Windows-1252
        QVERIFY(testutil::writeFile(dir.filePath(QStringLiteral("out.txt")), before));

        QString why;
        // Page break and path are both on, so every row also tries to write these parts before
        // failing.
        QCOMPARE(ConcatenateTwoTextFilesEx(dir.filePath(sourceName), dir.filePath(targetName), 1, 1, &why), code);
        QVERIFY2(why.contains(reason, Qt::CaseInsensitive), qPrintable(why));
        // out.txt must keep its bytes in every row, including when it is only the source's target
        // and the source fails.
        QCOMPARE(testutil::readFile(dir.filePath(QStringLiteral("out.txt"))), before);
        // A failed target must not create the folder it names.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
        // No file of ours is left behind.
        QCOMPARE(testutil::folderEntries(dir.path()), (QStringList{"folder", "in.txt", "omega.txt", "out.txt"}));
    }

    void deleteEmptyLines_data()
    {
        // Each source is passed through DeleteEmptyLinesFromTextFile and must give exactly the
        // expected bytes.
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("LF") << QByteArray("a\n\nb\n") << QByteArray("a\nb\n");
        QTest::newRow("CR LF") << QByteArray("a\r\n\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        // A line holding only spaces, tabs, vertical tabs and a CR before its LF counts as empty
        // and is dropped.
        QTest::newRow("blanks, tabs, vertical tabs, CR") << QByteArray("a\n \t\v\r\n  \nb\n") << QByteArray("a\nb\n");
        QTest::newRow("text around blanks stays") << QByteArray(" a \n\t\n") << QByteArray(" a \n");
        QTest::newRow("blank last line without line end") << QByteArray("a\n  ") << QByteArray("a\n");
        QTest::newRow("last line without line end") << QByteArray("a\n\n\nb") << QByteArray("a\nb");
        // Every line is empty, so the output file is zero bytes.
        QTest::newRow("nothing but empty lines") << QByteArray("\n\r\n \n") << QByteArray();
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        // A form feed is not a blank character here, so its line stays.
        QTest::newRow("a page-break line stays") << QByteArray("a\n\f\nb") << QByteArray("a\n\f\nb");
        QTest::newRow("8-bit bytes unchanged") << QByteArray("\xE9\n\n\xC3\xA9\n") << QByteArray("\xE9\n\xC3\xA9\n");
        // The first line after the UTF-8 mark is empty and is dropped, but the mark stays.
        QTest::newRow("UTF-8 mark kept") << QByteArray("\xEF\xBB\xBF\n" "a\n") << QByteArray("\xEF\xBB\xBF" "a\n");
        // The character U+0A0D is stored as 0D 0A, which reads as CR LF byte by byte; the line is
        // kept, so the file must be read in 16-bit units.
        QTest::newRow("UTF-16") << utf16le(QStringLiteral("a\r\n\r\n \u0A0D\n\n"), true)
                                << utf16le(QStringLiteral("a\r\n \u0A0D\n"), true);
        QTest::newRow("UTF-16 big-endian")
            << QByteArray("\xFE\xFF\0a\0\n\0\n\0b", 10) << QByteArray("\xFE\xFF\0a\0\n\0b", 8);
        QTest::newRow("CR") << QByteArray("a\r\r  \rb\r") << QByteArray("a\rb\r");
        QTest::newRow("CR, last line without line end") << QByteArray("a\r\rb") << QByteArray("a\rb");
        // Each kept line keeps its own line end: LF, CR and CR LF all stay as they are.
        QTest::newRow("mixed line ends keep their own") << QByteArray("a\n\r\nb\r\r\nc\r\n\nd")
                                                        << QByteArray("a\nb\rc\r\nd");
        // The first CR ends "a"; the CR LF that follows ends an empty line, which is dropped.
        QTest::newRow("a CR before CR LF ends a line of its own") << QByteArray("a\r\r\nb") << QByteArray("a\rb");
        QTest::newRow("UTF-16 CR") << utf16le(QStringLiteral("\u00C4\r\r\t\r\u00DF\r"), true)
                                   << utf16le(QStringLiteral("\u00C4\r\u00DF\r"), true);
        QTest::newRow("Windows-1252 CR") << QByteArray("\xC4\r\r\x80\r") << QByteArray("\xC4\r\x80\r");
        // An odd last byte that does not form a full UTF-16 unit is kept as is.
        QTest::newRow("UTF-16, a stray last byte stays")
            << utf16le(QStringLiteral("a\n\n"), true) + "z" << utf16le(QStringLiteral("a\n"), true) + "z";
        QTest::newRow("long blank starts of kept and dropped lines")
            << QByteArray("      \t   x\n          \n    \v\r\n y") << QByteArray("      \t   x\n y");
    }

    void deleteEmptyLines()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        const QString out = dir.filePath(QStringLiteral("out.txt"));
        QVERIFY(testutil::writeFile(in, source));
        // The run is repeated for each piece size and must give the same output each time.
        for (const qint64 piece : testutil::kTextPieceSizes) {
            const testutil::TextPieceSize pieces(piece);
            QCOMPARE(DeleteEmptyLinesFromTextFile(in, out), 0);
            QCOMPARE(testutil::readFile(out), expected);
            // The source must be left unchanged when the output goes elsewhere.
            QCOMPARE(testutil::readFile(in), source);
        }

        // Onto itself, and through another name of the same file.
        QCOMPARE(DeleteEmptyLinesFromTextFile(in, in), 0);
        QCOMPARE(testutil::readFile(in), expected);
        // Restores the original text for the symbolic link case below.
        QVERIFY(testutil::writeFile(in, source));
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        QVERIFY(QFile::link(in, link));
        // The source is read through the link and the target is the file it points to.
        QCOMPARE(DeleteEmptyLinesFromTextFile(link, in), 0);
        QCOMPARE(testutil::readFile(in), expected);
        // Writing the target must not replace the link with a plain file.
        QVERIFY(QFileInfo(link).isSymLink());
    }

    void deleteEmptyLinesKeepsTheTargetsMode()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        QVERIFY(testutil::writeFile(in, "a\n\nb\n"));
        // Owner read and write plus group read, so a rewrite that does not keep the mode would
        // show up as a change.
        const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(in, mode));
        QCOMPARE(DeleteEmptyLinesFromTextFile(in, in), 0);
        // 0x7077 keeps owner, group and other bits and masks out the user bits, which Qt reports
        // for the current user.
        QCOMPARE(QFile::permissions(in) & 0x7077, mode & 0x7077);
    }

    void deleteEmptyLinesFailures()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        QVERIFY(testutil::writeFile(in, "a\n\nb\n"));
        QString why;
        // A missing source fails with kLinesmithSourceError, and why holds exactly the system's
        // message.
        QCOMPARE(DeleteEmptyLinesFromTextFile(dir.filePath(QStringLiteral("missing.txt")),
                                              dir.filePath(QStringLiteral("out.txt")), &why),
                 kLinesmithSourceError);
        QCOMPARE(why, QStringLiteral("No such file or directory"));
        // Failing on the source must not create the target.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.txt"))));
        // A target inside a missing folder fails with kLinesmithTargetError and a reason that is
        // not empty.
        QCOMPARE(DeleteEmptyLinesFromTextFile(in, dir.filePath(QStringLiteral("nowhere/out.txt")), &why), kLinesmithTargetError);
        QVERIFY2(!why.isEmpty(), "no reason for a target that cannot be written");
        // A directory as target also fails; why is optional and not passed here.
        QCOMPARE(DeleteEmptyLinesFromTextFile(in, dir.path()), kLinesmithTargetError);
        // None of the failures may touch the source.
        QCOMPARE(testutil::readFile(in), QByteArray("a\n\nb\n"));
        // No file of ours is left behind.
        QCOMPARE(testutil::folderEntries(dir.path()), QStringList{"in.txt"});
    }
};

// Runs the tests with QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestLinesmith)
#include "test_linesmith.moc"
