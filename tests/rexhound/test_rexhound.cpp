/*
 * Tests the Rexhound search-and-replace engine against files in a temporary folder, checking the
 * rewritten bytes, the records of matches and the returned codes. searchAndReplace runs each table
 * row once per size in testutil::kTextPieceSizes: first it rewrites the file in place, then it
 * writes into a caller's open file and leaves the input alone. The remaining slots each set
 * options on a fresh engine and check one limit or error path: byte offsets, the memory limit,
 * stop requests, large texts, pattern errors, backtracking, the time limit and file or thread
 * errors. setOptions, recordsOf and utf16le turn table data into engine calls, comparable strings
 * and file bytes.
 */
#include "rexhound/Rexhound.h"

#include "TestUtil.h"
#include "TextPieces.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Option letters: X regular expression, C case-sensitive, W whole word,
// B no match at the beginning of a line, E none at its end (the engine's
// value 0 for those two), M multi-line.
void setOptions(Rexhound& engine, const QString& letters)
{
    // Each option is set whether or not its letter is present, so an absent letter switches the
    // option off rather than leaving an earlier setting in place.
    engine.UseRegularExpressions(letters.contains(u'X'));
    engine.CaseSensitive(letters.contains(u'C'));
    engine.WholeWordOnly(letters.contains(u'W'));
    engine.BeginningOfLine(letters.contains(u'B') ? 0 : 1);
    engine.EndOfLine(letters.contains(u'E') ? 0 : 1);
    engine.MultiLine(letters.contains(u'M'));
}

// "line:column:text" of every record, joined by "|".
QString recordsOf(const Rexhound& engine)
{
    QStringList list;
    // Only thread 0's records are read; every slot here searches on thread 0.
    for (int i = 0; i < engine.GetSearchCount(0); ++i) {
        // Starting at -1 makes a locus the engine did not fill show up in the joined string
        // instead of passing as a real line or column.
        int line = -1;
        int column = -1;
        QString text;
        engine.GetRecordLocus(0, i, line, column);
        engine.GetRecordText(text, 0, i);
        list << QStringLiteral("%1:%2:%3").arg(line).arg(column).arg(text);
    }
    // With no records the result is an empty string, which is what the "no match" rows expect.
    return list.join(u'|');
}

QByteArray utf16le(const QString& text)
{
    // Writes the little-endian byte-order mark FF FE, then each UTF-16 unit low byte first, so
    // "ab" becomes FF FE 61 00 62 00; a lone surrogate is written as its own unit unchanged.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// A data column "multiLine": a line at a time, and the whole text at once.
void searchModes()
{
    // The data slots of the stop and large-text tests share this column, which their tests read
    // with QFETCH(bool, multiLine).
    QTest::addColumn<bool>("multiLine");
    QTest::newRow("a line at a time") << false;
    QTest::newRow("multi-line") << true;
}

} // namespace

class TestRexhound : public QObject
{
    Q_OBJECT
private slots:
    void searchAndReplace_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("records");

        // After the match at column 1 the search resumes at column 3, past the end of "aa", so the
        // third 'a' is never the start of a second match.
        QTest::newRow("plain, left to right without overlap") << "C" << "aa" << "X" << QByteArray("aaa\n") << QByteArray("Xa\n") << "1:1:aa";
        QTest::newRow("plain text is not a pattern") << "C" << "a.c" << "-" << QByteArray("abc a.c") << QByteArray("abc -") << "1:5:a.c";
        QTest::newRow("without case") << "" << "abc" << "x" << QByteArray("ABC abc") << QByteArray("x x") << "1:1:ABC|1:5:abc";
        QTest::newRow("with case") << "C" << "abc" << "x" << QByteArray("ABC abc") << QByteArray("ABC x") << "1:5:abc";
        // "concat" has a letter before "cat" and "cat_" has an underscore after it, so both are
        // skipped; the period after the last "cat" ends the word, giving column 17.
        QTest::newRow("whole word") << "CW" << "cat" << "dog" << QByteArray("cat concat cat_ cat.") << QByteArray("dog concat cat_ dog.") << "1:1:cat|1:17:cat";
        // é counts as one column and as a word character, so "écat" is no whole word and the
        // second "cat" is at column 6.
        QTest::newRow("whole word, letters beyond ASCII") << "CW" << "cat" << "dog" << QByteArray("\xC3\xA9" "cat cat") << QByteArray("\xC3\xA9" "cat dog") << "1:6:cat";
        // Each line's first 'a' is left alone, including the lone 'a' of the unterminated last
        // line; CR LF counts as a single line end.
        QTest::newRow("not at the beginning of a line") << "CB" << "a" << "X" << QByteArray("aa\r\nba\r\na") << QByteArray("aX\r\nbX\r\na") << "1:2:a|2:2:a";
        QTest::newRow("not at the end of a line, CR LF") << "CE" << "a" << "X" << QByteArray("aa\r\nab\r\na") << QByteArray("Xa\r\nXb\r\na") << "1:1:a|2:1:a";
        QTest::newRow("neither at the beginning nor at the end") << "CBE" << "a" << "X" << QByteArray("a\naa\nbab\n") << QByteArray("a\naa\nbXb\n") << "3:2:a";
        QTest::newRow("not at the beginning, CR line ends") << "CB" << "a" << "X" << QByteArray("aa\raa\r") << QByteArray("aX\raX\r") << "1:2:a|2:2:a";
        QTest::newRow("not at the end, LF line ends") << "CE" << "cat" << "dog" << QByteArray("cat cat\ncat\n") << QByteArray("dog cat\ncat\n") << "1:1:cat";
        // The match "aaa" at column 1 is refused because it starts the line, and the next try
        // starts at column 2 rather than after "aaa", so "aa" matches there.
        QTest::newRow("a match left alone at the beginning: the search goes on after it") << "CXB" << "a+" << "-" << QByteArray("aaa b") << QByteArray("a- b") << "1:2:aa";
        // With options "C" both line positions are 1, so matches at a line's start and end are all
        // taken.
        QTest::newRow("line positions unset: matches there are taken") << "C" << "a" << "X" << QByteArray("aa\nba\n") << QByteArray("XX\nbX\n") << "1:1:a|1:2:a|2:2:a";
        QTest::newRow("regular expression with groups") << "CX" << "(\\w+)@(\\w+)" << "\\2 at \\1 \\\\ \\0" << QByteArray("ann@host\n")
                                                         << QByteArray("host at ann \\ ann@host\n") << "1:1:ann@host";
        QTest::newRow("a line at a time: no match over a line end") << "CX" << "a\\s+b" << "-" << QByteArray("a\nb a  b") << QByteArray("a\nb -") << "2:3:a  b";
        // The record's text keeps the line end it matched, and its locus is where the match
        // starts.
        QTest::newRow("multi-line: over line ends") << "CXM" << "a\\s+b" << "-" << QByteArray("a\nb a  b") << QByteArray("- -") << "1:1:a\nb|2:3:a  b";
        QTest::newRow("multi-line: dot takes line ends") << "CXM" << "x.y" << "-" << QByteArray("x\ny") << QByteArray("-") << "1:1:x\ny";
        QTest::newRow("multi-line: line positions at every line") << "CXMB" << "b" << "-" << QByteArray("ab\r\nb\r\n") << QByteArray("a-\r\nb\r\n") << "1:2:b";
        // ^ matches after CR LF, after a lone CR and after LF alike, so both later lines starting
        // with "b" match.
        QTest::newRow("multi-line: ^ at every line") << "CXM" << "^b" << "-" << QByteArray("ab\r\nb\rb\n") << QByteArray("ab\r\n-\r-\n") << "2:1:b|3:1:b";
        // x* matches empty before 'a', before 'b' and at the end, columns 1 to 3, and each empty
        // match gets a "-".
        QTest::newRow("empty matches") << "CX" << "x*" << "-" << QByteArray("ab") << QByteArray("-a-b-") << "1:1:|1:2:|1:3:";
        QTest::newRow("no match: file unchanged") << "C" << "zzz" << "-" << QByteArray("abc\n") << QByteArray("abc\n") << "";
        // The single byte E9 makes the file Windows-1252, so € is written back as the single byte
        // 80.
        QTest::newRow("Windows-1252 stays Windows-1252") << "C" << "\u00E9" << "\u20AC" << QByteArray("caf\xE9\n") << QByteArray("caf\x80\n") << "1:4:\u00E9";
        QTest::newRow("UTF-8 stays UTF-8") << "C" << "\u00E9" << "e" << QByteArray("caf\xC3\xA9") << QByteArray("cafe") << "1:4:\u00E9";
        // The byte-order mark stays at the front and every character is written back as two bytes,
        // low byte first.
        QTest::newRow("UTF-16 keeps its mark") << "C" << "b" << "\u00E9" << utf16le("ab\nb") << utf16le("a\u00E9\n\u00E9") << "1:2:b|2:1:b";
        // The odd byte 'z' after the last whole unit is copied to the output as it was.
        QTest::newRow("UTF-16, a stray last byte stays") << "C" << "b" << "c" << utf16le("ab\n") + "z" << utf16le("ac\n") + "z" << "1:2:b";
        // Columns count UTF-16 units from 1; the pair starts at column 2, and the 'b' after it
        // would be at column 4.
        QTest::newRow("UTF-16 surrogate pair") << "C" << "\U0001F600" << "x" << utf16le("a\U0001F600b") << utf16le("axb") << "1:2:\U0001F600";
        // A surrogate without its other half is written back as it was,
        // and matches as one character.
        const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        // The lone D800 takes one column, so "b" is at column 3 on both lines.
        QTest::newRow("UTF-16 unpaired surrogate stays") << "C" << "b" << "c" << utf16le(lone + u'\n' + lone)
                                                         << utf16le(QString(lone).replace(u'b', u'c') + u'\n' + QString(lone).replace(u'b', u'c'))
                                                         << "1:3:b|2:3:b";
        // With a regular expression the dot matches the lone surrogate, and \0 puts the whole
        // match, half included, between the brackets.
        QTest::newRow("UTF-16 unpaired surrogate in a match") << "CXM" << "a.b" << "[\\0]" << utf16le(u'x' + lone)
                                                              << utf16le(u"x[" + lone + u']') << "1:2:" + lone;
        // Empty matches step over a pair whole and over each half alone.
        const QString halves = QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("\U0001F600") + QChar(0xD800);
        // halves is a, DC00, a pair (units 3 and 4) and D800: empty matches fall at columns 1, 2,
        // 3, 5 and 6, never at 4 between the pair's halves.
        QTest::newRow("UTF-16 empty matches beside surrogates")
            << "CX" << "x*" << "-" << utf16le(halves)
            << utf16le(QStringLiteral("-a-") + halves.mid(1, 1) + u'-' + halves.mid(2, 2) + u'-' + halves.right(1) + u'-')
            << "1:1:|1:2:|1:3:|1:5:|1:6:";
        QTest::newRow("UTF-16 big-endian CR line ends") << "C" << "b" << "c" << QByteArray("\xFE\xFF\0a\0\r\0b", 8)
                                                         << QByteArray("\xFE\xFF\0a\0\r\0c", 8) << "2:1:b";
        // Bytes that are UTF-8 until the last line: the file is
        // Windows-1252 throughout.
        QTest::newRow("Windows-1252 found late") << "C" << "\u00C3" << "A" << QByteArray("caf\xC3\xA9\ncaf\xC3\xA9\n\xE9\n")
                                                 << QByteArray("cafA\xA9\ncafA\xA9\n\xE9\n") << "1:4:\u00C3|2:4:\u00C3";
        // The whole text at once gives the same decision as line by line: the later E9 makes C3 A9
        // two Windows-1252 characters.
        QTest::newRow("Windows-1252 found late, multi-line") << "CM" << "\u00C3" << "A" << QByteArray("caf\xC3\xA9\n\xE9")
                                                             << QByteArray("cafA\xA9\n\xE9") << "1:4:\u00C3";
        // E2 82 stops before a whole UTF-8 sequence, so the text is read as Windows-1252 and E2 is
        // â, replaced by "a" with 82 left after it.
        QTest::newRow("a cut UTF-8 sequence at the end is Windows-1252") << "C" << "\u00E2" << "a" << QByteArray("x\n\xE2\x82")
                                                                         << QByteArray("x\na\x82") << "2:1:\u00E2";
        // Only the first EF BB BF is taken as the mark; the later ones stay in the text as
        // characters, so each "b" is at column 2.
        QTest::newRow("a mark inside UTF-8 text stays") << "C" << "b" << "c" << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "b\n\xEF\xBB\xBF" "b")
                                                        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "c\n\xEF\xBB\xBF" "c") << "1:2:b|2:2:b";
    }

    // Each piece size gets two passes: a rewrite of the file in place, then output into a separate
    // open file whose records carry the name passed in.
    void searchAndReplace()
    {
        QFETCH(QString, options);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        QFETCH(QString, records);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        // The whole check repeats for every listed piece size, so the output and records must come
        // out the same for each.
        for (const qint64 piece : testutil::kTextPieceSizes) {
            const testutil::TextPieceSize pieces(piece);
            // The file is written again each time because the previous pass rewrote it.
            QVERIFY(testutil::writeFile(path, input));
            Rexhound engine;
            setOptions(engine, options);
            QCOMPARE(engine.SearchAndReplaceRegEx(path, find, replacement), 0);
            QCOMPARE(testutil::readFile(path), output);
            QCOMPARE(recordsOf(engine), records);
            QString recordPath;
            if (!records.isEmpty()) {
                QCOMPARE(engine.GetRecordPath(recordPath, 0, 0), 0);
                QCOMPARE(recordPath, path);
            }
            QCOMPARE(engine.Error(0), 0);
            QCOMPARE(engine.GetFolderProgress(0), 1.0);
            // Only a.txt remains, so the in-place rewrite leaves no other file in the folder.
            QCOMPARE(testutil::folderEntries(dir.path()), QStringList{"a.txt"});

            // Into a file of the caller's, the input left alone: the whole
            // text, also where nothing matched.
            QVERIFY(testutil::writeFile(path, input));
            QFile into(dir.filePath(QStringLiteral("into.txt")));
            QVERIFY(into.open(QIODevice::WriteOnly));
            // into.handle() passes the open descriptor; "named.txt" is only the path the records
            // report.
            QCOMPARE(engine.SearchAndReplaceInto(path, into.handle(), QStringLiteral("named.txt"), find, replacement), 0);
            into.close();
            QCOMPARE(testutil::readFile(into.fileName()), output);
            // The source keeps its original bytes; only the caller's file receives the result.
            QCOMPARE(testutil::readFile(path), input);
            QCOMPARE(recordsOf(engine), records);
            if (!records.isEmpty()) {
                QCOMPARE(engine.GetRecordPath(recordPath, 0, 0), 0);
                QCOMPARE(recordPath, QStringLiteral("named.txt"));
            }
            // Removing into.txt lets the next pass's folder check find only a.txt.
            QVERIFY(into.remove());
        }
    }

    // With byte offsets only, the line is 0 and the column is the match's byte offset in the file
    // from 0: in C3 A9 0A 78 62 0A 62 the two 'b' bytes are at 4 and 6.
    void byteOffsets()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(testutil::writeFile(path, "\xC3\xA9\nxb\nb"));
        Rexhound engine;
        engine.CaseSensitive(1);
        engine.ByteOffsetsOnly(1);
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("b"), QStringLiteral("c")), 0);
        QCOMPARE(recordsOf(engine), QStringLiteral("0:4:b|0:6:b"));

        // The offset counts the mark: FF FE 61 00 62 00 puts 'b' at byte 4.
        QVERIFY(testutil::writeFile(path, utf16le(QStringLiteral("ab"))));
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("b"), QStringLiteral("c")), 0);
        QCOMPARE(recordsOf(engine), QStringLiteral("0:4:b"));
    }

    // A search holds its line, or with multi-line its whole text, and its
    // records: one that would hold more than its memory limit fails before
    // it starts, or as soon as it passes it, names the file and the limit,
    // and leaves the file as it was. The same text a line at a time fits.
    void memoryLimit()
    {
        // Each 50-byte line fits the 20 KB limit, but 2000 of them plus "the end\n" (100008 bytes)
        // do not fit as one multi-line text.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        const QByteArray line = QByteArray(49, 'x') + "\n";
        const QByteArray text = line.repeated(2000) + "the end\n";
        const testutil::TextPieceSize pieces(1024);
        Rexhound engine;
        engine.CaseSensitive(1);
        engine.SetMemoryLimit(20 * 1024);

        // Checks the whole failure: the out-of-memory code, a reason naming the file, the cause
        // and the limit, no records, the file unchanged and no file left beside it.
        const auto failsAlone = [&](const QByteArray& input, const QString& find, const QString& what) {
            QVERIFY(testutil::writeFile(path, input));
            QCOMPARE(engine.SearchAndReplaceRegEx(path, find, QStringLiteral("-")), kRexhoundOutOfMemory);
            QVERIFY2(engine.FailureReason().startsWith(path + QStringLiteral(": ")), qPrintable(engine.FailureReason()));
            QVERIFY2(engine.FailureReason().contains(what), qPrintable(engine.FailureReason()));
            QVERIFY2(engine.FailureReason().contains(QStringLiteral(" than the 20 KB a search may take")),
                     qPrintable(engine.FailureReason()));
            QCOMPARE(engine.GetSearchCount(0), 0);
            QCOMPARE(testutil::readFile(path), input);
            QCOMPARE(testutil::folderEntries(dir.path()), QStringList{"a.txt"});
        };

        engine.MultiLine(1);
        failsAlone(text, QStringLiteral("end"), QStringLiteral("whole text at once (multi-line)"));
        // A UTF-16 text with a surrogate without its other half is matched
        // in a copy, which counts too: the text fits alone, not with it.
        QString halves(6000, u'x');
        QVERIFY(testutil::writeFile(path, utf16le(halves)));
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("y"), QStringLiteral("-")), 0);
        halves[0] = QChar(0xD800);
        failsAlone(utf16le(halves), QStringLiteral("y"), QStringLiteral("whole text at once (multi-line)"));
        // A line at a time only one 50-byte line is held at once, so the same text is replaced.
        engine.MultiLine(0);
        QVERIFY(testutil::writeFile(path, text));
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("end"), QStringLiteral("last")), 0);
        QCOMPARE(testutil::readFile(path), line.repeated(2000) + "the last\n");

        // The line is told by its whole length, not by what was read of it
        // when it passed the limit.
        failsAlone("a\n" + QByteArray(16 * 1024, 'y') + "\nb\n", QStringLiteral("b"),
                   QStringLiteral("its line 2 (16 KB long) takes about 80 KB of memory"));

        // One record for each of 3000 matches passes the limit; their
        // count alone does not. The records stop before they would pass
        // it, and the reason says how many filled it.
        const QByteArray many = QByteArray("z\n").repeated(3000);
        // Each "z" line matches once, giving 3000 records.
        failsAlone(many, QStringLiteral("z"), QStringLiteral("keeping a record of every match takes more memory"));
        static const QRegularExpression filled(QStringLiteral(": the records of its first ([0-9]+) matches fill it$"));
        const QRegularExpressionMatch kept = filled.match(engine.FailureReason());
        QVERIFY2(kept.hasMatch(), qPrintable(engine.FailureReason()));
        // The count kept must be more than none and fewer than all the matches.
        QVERIFY(kept.captured(1).toInt() > 0 && kept.captured(1).toInt() < 3000);
        // With records switched off only the count is kept, so all 3000 matches fit and are
        // replaced.
        engine.KeepRecords(0);
        QVERIFY(testutil::writeFile(path, many));
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("z"), QStringLiteral("w")), 0);
        QCOMPARE(engine.GetSearchCount(0), 3000);
        QCOMPARE(testutil::readFile(path), QByteArray("w\n").repeated(3000));
    }

    // A stop asked for between the pieces of a search ends it with
    // THREAD_KILLED: the file is as it was, nothing of the search is left
    // beside it, and the next search runs as usual.
    void aStopEndsTheSearch_data() { searchModes(); }

    // The stop check answers true from its eleventh call on, so the search stops after it has
    // begun but well before the 800000-byte text is done.
    void aStopEndsTheSearch()
    {
        QFETCH(bool, multiLine);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        const QByteArray text = QByteArray("a fox and a dog\n").repeated(50000);
        QVERIFY(testutil::writeFile(path, text));
        const testutil::TextPieceSize pieces(1024);
        Rexhound engine;
        engine.MultiLine(multiLine ? 1 : 0);
        int asked = 0;
        engine.SetStopCheck([&asked] { return ++asked > 10; });
        // The stopped search returns ThreadKilled, keeps no records, leaves the text as it was and
        // leaves no file beside it.
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("fox"), QStringLiteral("cat")),
                 rexhoundcode::ThreadKilled);
        QCOMPARE(engine.GetSearchCount(0), 0);
        QCOMPARE(testutil::readFile(path), text);
        QCOMPARE(testutil::folderEntries(dir.path()), QStringList{"a.txt"});

        // With a check that never asks to stop, the same engine completes the search and replaces
        // every "fox".
        engine.SetStopCheck([] { return false; });
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("fox"), QStringLiteral("cat")), 0);
        QCOMPARE(testutil::readFile(path), QByteArray("a cat and a dog\n").repeated(50000));
    }

    // A plain word over a text of many megabytes and a match on every line
    // is no expression that backtracks without end: the search finishes,
    // on its whole text at once as a line at a time. Each match is sought
    // from where the last one ended; going over the text again for each
    // one would pass the time limit long before the end.
    void aLargeTextIsSearchedToItsEnd_data() { searchModes(); }

    void aLargeTextIsSearchedToItsEnd()
    {
        QFETCH(bool, multiLine);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        // 250000 lines of 16 bytes make a text of 4000000 bytes, each line with one "fox".
        const int lines = 4 * 1000 * 1000 / 16;
        QVERIFY(testutil::writeFile(path, QByteArray("a fox and a dog\n").repeated(lines)));
        Rexhound engine;
        engine.MultiLine(multiLine ? 1 : 0);
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("fox"), QStringLiteral("cat")), 0);
        QCOMPARE(engine.GetSearchCount(0), lines);
        QCOMPARE(testutil::readFile(path), QByteArray("a cat and a dog\n").repeated(lines));
    }

    // Each row pairs a find or replacement text with the code the engine gives for its fault; the
    // pair of groups with one name expects the general PatternError.
    void patternErrors_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("code");
        QTest::newRow("empty") << "" << "" << rexhoundcode::EmptyExpression;
        QTest::newRow("missing )") << "(a" << "" << rexhoundcode::UnbalancedParentheses;
        QTest::newRow("missing (") << "a)" << "" << rexhoundcode::UnbalancedParentheses;
        QTest::newRow("missing ]") << "[a" << "" << rexhoundcode::UnbalancedBrackets;
        QTest::newRow("range out of order") << "[z-a]" << "" << rexhoundcode::BadRange;
        QTest::newRow("back reference") << "(a)\\2" << "" << rexhoundcode::BadBackReference;
        QTest::newRow("replacement's group") << "(a)" << "\\2" << rexhoundcode::BadBackReference;
        QTest::newRow("escape at the end") << "a\\" << "" << rexhoundcode::BadEscape;
        QTest::newRow("unknown escape") << "\\i" << "" << rexhoundcode::BadEscape;
        QTest::newRow("nothing to repeat") << "*a" << "" << rexhoundcode::InvalidRepeat;
        QTest::newRow("repeat counts") << "a{3,2}" << "" << rexhoundcode::InvalidRepeatCounts;
        QTest::newRow("POSIX class") << "[[:foo:]]" << "" << rexhoundcode::BadClass;
        QTest::newRow("collation") << "[[.a.]]" << "" << rexhoundcode::Collation;
        QTest::newRow("other") << "(?<n>a)(?<n>b)" << "" << rexhoundcode::PatternError;
    }

    // The failing pattern's code is returned and also kept for Error(0), with no records and the
    // file untouched.
    void patternErrors()
    {
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(testutil::writeFile(path, "aaa (a) [a\n"));
        Rexhound engine;
        engine.UseRegularExpressions(1);
        QCOMPARE(engine.SearchAndReplaceRegEx(path, find, replacement), code);
        QCOMPARE(engine.Error(0), code);
        QCOMPARE(engine.GetSearchCount(0), 0);
        QCOMPARE(testutil::readFile(path), QByteArray("aaa (a) [a\n"));
    }

    void plainTextHasNoPatternErrors()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(testutil::writeFile(path, "f(a [b\\\n"));
        Rexhound engine;
        engine.CaseSensitive(1);
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("(a [b\\"), QStringLiteral("\\1")), 0);
        QCOMPARE(testutil::readFile(path), QByteArray("f\\1\n"));
    }

    // (a+)+$ on 40 a's and a b has very many ways to fail; the engine returns kRexhoundTooLong,
    // leaves the file unchanged and keeps no records.
    void backtrackingWithoutEndFailsTheFileOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        const QByteArray text = QByteArray(40, 'a') + "b\n";
        QVERIFY(testutil::writeFile(path, text));
        Rexhound engine;
        engine.UseRegularExpressions(1);
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("(a+)+$"), QStringLiteral("-")), kRexhoundTooLong);
        QCOMPARE(testutil::readFile(path), text);
        QCOMPARE(engine.GetSearchCount(0), 0);
        // The next search runs as usual.
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("b"), QStringLiteral("c")), 0);
        QCOMPARE(testutil::readFile(path), QByteArray(40, 'a') + "c\n");
    }

    // Each of the 20000 lines ends in "b", so (a|aa)+$ fails on every one after many tries.
    void timeLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QByteArray text;
        for (int i = 0; i < 20000; ++i)
            text += QByteArray(20, 'a') + "b\n";
        QVERIFY(testutil::writeFile(path, text));
        Rexhound engine;
        engine.UseRegularExpressions(1);
        engine.SetTimeLimit(1);
        // Slow enough per line (but within the matcher's limits) that the
        // whole file takes longer than a millisecond.
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("(a|aa)+$"), QStringLiteral("-")), kRexhoundTooLong);
        QCOMPARE(testutil::readFile(path), text);
    }

    // A missing file and a folder are both input-file errors, and an empty path is a bad argument.
    void fileAndThreadErrors()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(testutil::writeFile(path, "caf\xE9 a\n"));
        Rexhound engine;
        engine.CaseSensitive(1);
        QCOMPARE(engine.SearchAndReplaceRegEx(dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("a"), QString()),
                 rexhoundcode::InputFileError);
        QCOMPARE(engine.SearchAndReplaceRegEx(dir.path(), QStringLiteral("a"), QString()), rexhoundcode::InputFileError);
        QCOMPARE(engine.SearchAndReplaceRegEx(QString(), QStringLiteral("a"), QString()), rexhoundcode::BadArgument);
        // Windows-1252 has no omega: the file stays as it was.
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("a"), QStringLiteral("\u03A9")), rexhoundcode::EncodingError);
        QCOMPARE(testutil::readFile(path), QByteArray("caf\xE9 a\n"));

        // "a" matches at columns 2 and 5, so records 0 and 1 exist and record numbers 2 and -1 are
        // refused.
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("a"), QStringLiteral("b")), 0);
        int line = 0;
        int column = 0;
        QString text;
        // Thread 1 has run no search, so asking for its records gives ThreadNotActive and its
        // count is 0.
        QCOMPARE(engine.GetRecordLocus(1, 0, line, column), rexhoundcode::ThreadNotActive);
        QCOMPARE(engine.GetRecordText(text, 0, 2), rexhoundcode::InvalidRecordNumber);
        QCOMPARE(engine.GetRecordPath(text, 0, -1), rexhoundcode::InvalidRecordNumber);
        QCOMPARE(engine.GetSearchCount(1), 0);
        QCOMPARE(engine.GetCurrentFile(0), path);
        // CleanUpRexhound drops the records of the last search, so thread 0's count returns to 0.
        engine.CleanUpRexhound();
        QCOMPARE(engine.GetSearchCount(0), 0);

        // With a separate thread switched on, this search returns ThreadCreationError.
        engine.RunOnSeparateThread(1);
        QCOMPARE(engine.SearchAndReplaceRegEx(path, QStringLiteral("b"), QStringLiteral("a")), rexhoundcode::ThreadCreationError);
    }
};

// QTEST_GUILESS_MAIN provides a main that runs every private slot with a QCoreApplication and no
// GUI.
QTEST_GUILESS_MAIN(TestRexhound)
#include "test_rexhound.moc"
