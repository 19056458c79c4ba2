// The special processes on text files and programs, through the item runner
// and the task runner: append, remove empty lines, search and replace with
// its report, launch a program; the runner's checks, post-steps and
// messages.
#include "../engine/EngineHarness.h"
#include "ProcessWatch.h"
#include "SpecialTestSupport.h"
#include "TestUtil.h"

#include "core/FileTimes.h"
#include "core/FileTypes.h"
#include "engine/LogRows.h"
#include "engine/SearchAndReplace.h"
#include "engine/SpecialProcess.h"
#include "engine/TaskRunners.h"
#include "engine/clsRexhound.h"
#include "jobs/JobFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <chrono>
#include <sys/stat.h>

using specialtest::jobEndLine;
using specialtest::specialItem;
using specialtest::specialTaskLine;

namespace {

// The character that brackets a decimal code in find and replacement texts, as marker, number,
// marker. 0x00A9 is 169, which is why the "code 169" row in decodeSpecialCharacters gives back the
// marker itself.
const QString kMarker(QChar(0x00A9));

// A folder of the test's own; "@" in a path stands for it.
class Files
{
public:
    // The path is taken by value, so replace edits a copy. Every "@" becomes the temporary
    // folder's path, so "@/in/a.txt" becomes "<tmp>/in/a.txt".
    QString at(QString path) const { return path.replace(u'@', m_dir.path()); }
    // The parent folder is made first, so a test can name a nested path in one call. A failed
    // write ends the whole test program through qFatal rather than failing one case. The full path
    // is returned so the caller can hand it straight to an item.
    QString write(const QString& path, const QByteArray& bytes) const
    {
        const QString full = at(path);
        QDir().mkpath(QFileInfo(full).path());
        if (!testutil::writeFile(full, bytes))
            qFatal("cannot write %s", qPrintable(full));
        return full;
    }
    // Reads through testutil::readFile after expanding "@". The expected byte arrays in the tests
    // compare against these raw bytes, with no decoding.
    QByteArray read(const QString& path) const { return testutil::readFile(at(path)); }
    bool exists(const QString& path) const { return QFileInfo::exists(at(path)); }

private:
    // QTemporaryDir removes the folder and its contents when it is destroyed. Each test makes its
    // own Files, so no test sees another's files.
    QTemporaryDir m_dir;
};

// A monotonic clock in milliseconds. The time-out and stop tests install it as engine.tickCount,
// so the engine's wait limits count real elapsed time.
qint64 realMilliseconds()
{
    using namespace std::chrono;
    // The steady_clock epoch is unspecified. Only differences between two calls mean anything, as
    // in launchFailures' start-to-end check.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Search options as letters: C case-sensitive, X regular expression, W whole
// word, B beginning of line, E end of line, M multi-line, J report.
void setSearchOptions(clsConversionOptions& item, const QString& letters)
{
    // Every flag is assigned whether or not its letter is present, so no earlier option value
    // survives. For example, "CXJ" sets case, regular expression and report, and clears W, B, E
    // and M. Letters are matched case-sensitively, so a lower-case "c" sets nothing.
    item.bCaseSensitive = letters.contains(u'C');
    item.bUseRegularExpression = letters.contains(u'X');
    item.bRXHDWholeWordOnly = letters.contains(u'W');
    item.bRXHDBeginningOfLine = letters.contains(u'B');
    item.bRXHDEndOfLine = letters.contains(u'E');
    item.bRXHDMultiLine = letters.contains(u'M');
    item.bRXHDGenerateReportWhenDone = letters.contains(u'J');
}

// A search-and-replace item with its option letters and texts.
clsConversionOptions searchItem(const QString& in, const QString& out, const QString& letters, const QString& find,
                                const QString& replacement)
{
    // Process 56 is search and replace, as the S77 message lists. The option letters are applied
    // first, then the two texts, which are taken as given; any marker codes in them are decoded
    // later by the engine.
    clsConversionOptions item = specialItem(56, in, out);
    setSearchOptions(item, letters);
    item.sFindString = find;
    item.sReplaceString = replacement;
    return item;
}

} // namespace

// Each private slot is one QtTest case. A slot ending in _data supplies rows, and its partner of
// the same name runs once per row. Every case builds a fresh Files and EngineHarness, so no state
// carries from one case to the next.
class TestSpecialProcesses : public QObject
{
    Q_OBJECT

private slots:
    // Maps an item's lErr code to the text GetItemErrorText gives. The -2 message ends with the
    // output's path in parentheses and the -3 message with the input's; -3 starts with a space.
    // Code -5 has no text and yields an empty string.
    void itemMessages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("0") << 0 << "Successfully Processed.";
        QTest::newRow("-2") << -2
                            << "Unable to open or save to output file.  Could be a sharing violation, or invalid file type: (/out/a.rtf)";
        QTest::newRow("-3") << -3 << " Unable to open input file. Check file format. Could be a sharing violation: (/in/a.rtf)";
        QTest::newRow("-6") << -6 << "Source and output File are the same.";
        QTest::newRow("-7") << -7 << "Unable to create output File.";
        QTest::newRow("-10") << -10 << "Unable to launch application.";
        QTest::newRow("-11") << -11 << "Process did not complete in the specified time (Timeout)";
        QTest::newRow("no text") << -5 << "";
    }

    void itemMessages()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        // The paths need not exist. Only the message text is compared, and the -2 and -3 rows
        // expect these two paths quoted in it.
        clsConversionOptions item = specialItem(50, QStringLiteral("/in/a.rtf"), QStringLiteral("/out/a.rtf"));
        item.lErr = code;
        QCOMPARE(GetItemErrorText(item), message);
    }

    void engineMessages()
    {
        // Codes 0 and -5 give an empty string. Positive codes are expression errors (11 matches
        // the "unbalanced ()" row of searchAndReplaceFailures), and -22 gives a name in capitals.
        clsRexhound rexhound;
        QCOMPARE(rexhound.SearchAndReplaceErrorString(0), QString());
        QCOMPARE(rexhound.SearchAndReplaceErrorString(-5), QString());
        QCOMPARE(rexhound.SearchAndReplaceErrorString(11), QStringLiteral("unbalanced ()"));
        QCOMPARE(rexhound.SearchAndReplaceErrorString(-22), QStringLiteral("INVALID_RECORD_NUMBER"));
    }

    // A number that names no process runs nothing, and that is no success:
    // the item fails, whatever its record held, and hears which there are.
    void aProcessThatDoesNotExistFails()
    {
        Files files;
        EngineHarness h;
        const QString in = files.write("@/in/a.txt", "one\n\ntwo\n");
        // The item runs once with a prior lErr of 0 and once with -5. This shows the result
        // replaces whatever the record held, including a 0 that would otherwise read as success.
        for (const int earlier : {0, -5}) {
            clsConversionOptions item = specialItem(77, in, files.at("@/out/a.txt"));
            item.lErr = earlier;
            QCOMPARE(PerformSpecialProcessItem(h.engine, item), specialcode::NoSuchProcess);
            QCOMPARE(item.lErr, specialcode::NoSuchProcess);
            QCOMPARE(item.sErr, QStringLiteral("The task names no special process there is: 'S77'. The special "
                                               "processes are S50 append files, S55 remove empty lines, S56 search "
                                               "and replace, S60 launch a program and S1 load another job file."));
        }
        // No output folder was made and the input is byte for byte unchanged, so an unknown
        // process touches nothing on disk.
        QVERIFY(!QFileInfo::exists(files.at("@/out")));
        QCOMPARE(files.read("@/in/a.txt"), QByteArray("one\n\ntwo\n"));
    }

    void appendTextFiles_data()
    {
        // pageBreak puts "\f" before the appended text, and path puts the input's path on a line
        // of its own. When both are on, the order is line break, page break, path, text. In the
        // last row the output "one\rend" ends with an open line and uses CR, so "\r" is added
        // first, then "\f", the path, "\r", and "two\n" becomes "two\r".
        QTest::addColumn<bool>("pageBreak");
        QTest::addColumn<bool>("path");
        QTest::addColumn<QByteArray>("target");     // empty: no output yet
        QTest::addColumn<QByteArray>("expected");   // "{in}" is the input's path
        QTest::newRow("target missing") << false << false << QByteArray() << QByteArray("two\n");
        QTest::newRow("target present") << false << false << QByteArray("one\n") << QByteArray("one\ntwo\n");
        QTest::newRow("page break") << true << false << QByteArray("one\n") << QByteArray("one\n\ftwo\n");
        QTest::newRow("path") << false << true << QByteArray("one\n") << QByteArray("one\n{in}\ntwo\n");
        QTest::newRow("both, target missing") << true << true << QByteArray() << QByteArray("{in}\ntwo\n");
        // The input starts a line of its own, its lines ended as the output's.
        QTest::newRow("CR LF output with an open last line")
            << false << false << QByteArray("one\r\nend") << QByteArray("one\r\nend\r\ntwo\r\n");
        QTest::newRow("both, CR output with an open last line")
            << true << true << QByteArray("one\rend") << QByteArray("one\rend\r\f{in}\rtwo\r");
    }

    void appendTextFiles()
    {
        QFETCH(bool, pageBreak);
        QFETCH(bool, path);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, expected);
        Files files;
        EngineHarness h;
        // The form's setting is named cbAddPageBrake, and the tests use that name as it stands.
        h.form.cbAddPageBrake = pageBreak;
        h.form.cbPlacePathAtTopOfEachFile = path;
        const QString in = files.write("@/in/b.txt", "two\n");
        // An empty row value means no output file is written beforehand. In the "target missing"
        // row the append must create the file, and the result is just the input.
        if (!target.isEmpty())
            files.write("@/out/all.txt", target);
        // A missing output folder is made.
        clsConversionOptions item = specialItem(50, in, files.at("@/out/all.txt"));
        // Return 0 is success, and sErr then carries the same text as code 0 in itemMessages.
        QCOMPARE(PerformSpecialProcessItem(h.engine, item), 0);
        // expected is a local copy from QFETCH, so replacing "{in}" with the input's UTF-8 path in
        // place is harmless.
        QCOMPARE(files.read("@/out/all.txt"), expected.replace("{in}", in.toUtf8()));
        QCOMPARE(item.sErr, QStringLiteral("Successfully Processed."));
    }

    // A task that appends a folder of text files to one output: each file
    // once, in turn; a file the output cannot take fails alone and the
    // others are there; the output keeps the last input's times when asked;
    // nothing of the task's is left beside the output.
    void appendingAFolderOfFiles_data()
    {
        // The word "missing" means no output file is written. Any other value is written as the
        // output's old content.
        QTest::addColumn<QByteArray>("old");        // "missing": no output yet
        QTest::addColumn<QByteArray>("thirdFile");
        QTest::addColumn<bool>("keepTimes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("result");
        QTest::newRow("into a new output") << QByteArray("missing") << QByteArray("three\n") << false
                                           << QByteArray("one\ntwo\nthree\nfour\n") << 0;
        QTest::newRow("into an output with text, its times kept")
            << QByteArray("zero\r\nopen") << QByteArray("three\n") << true
            << QByteArray("zero\r\nopen\r\none\r\ntwo\r\nthree\r\nfour\r\n") << 0;
        // The output is Windows-1252, which has no omega.
        QTest::newRow("a file the output cannot hold")
            << QByteArray("\xFC\n") << QByteArray("\xCE\xA9\n") << false << QByteArray("\xFC\none\ntwo\nfour\n")
            << int(specialcode::EncodingMismatch);
    }

    void appendingAFolderOfFiles()
    {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, thirdFile);
        QFETCH(bool, keepTimes);
        QFETCH(QByteArray, expected);
        QFETCH(int, result);
        Files files;
        EngineHarness h;
        // Set before PerformBlock, as in every block test here. aStopEndsTheWaitAndTheProgram
        // clears it to end a run mid-wait.
        h.form.bRunning = true;
        h.form.bRetainInputFileTimeStamp = keepTimes;
        // A fixed instant in whole seconds since the epoch, so the times set on each file can be
        // compared exactly.
        const QDateTime first = QDateTime::fromSecsSinceEpoch(1500000000);
        int n = 0;
        for (const QByteArray& text : {QByteArray("one\n"), QByteArray("two\n"), thirdFile, QByteArray("four\n")}) {
            const QString in = files.write(QStringLiteral("@/in/%1.txt").arg(++n), text);
            // SetFileTimes reports success as false here. File n gets first + n*100 as its third
            // time, so the fourth file gets first + 400. The keepTimes check below shows this
            // third time is what lastModified reads.
            QVERIFY(SetFileTimes(in, first, first, first.addSecs(n * 100), true) == false);
        }
        if (old != "missing")
            files.write("@/out/all.txt", old);
        // The output folder is made even in the "missing" row; only the output file itself is left
        // absent.
        QDir().mkpath(files.at("@/out"));
        // A wildcard input makes this a folder task. The expected text shows the files appended in
        // name order, 1 to 4.
        clsConversionOptions task = specialItem(50, files.at("@/in/*.txt"), files.at("@/out/all.txt"));

        // A clean run returns 0. When a file fails, the task returns that file's code, and the
        // other files still land in the output.
        QCOMPARE(PerformBlock(h.engine, 1, task), result);
        QCOMPARE(files.read("@/out/all.txt"), expected);
        if (result == 0) {
            // Successful appends write no log row. In the failing row only the third file is
            // logged, so one bad file does not mark its neighbours.
            QCOMPARE(h.logRows(), 0);
        } else {
            QCOMPARE(h.logRows(), 1);
            QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Input), files.at("@/in/3.txt"));
        }
        // The output takes the last input's time, first + 400, not the first input's, even though
        // the output existed before with its own times.
        if (keepTimes)
            QCOMPARE(QFileInfo(files.at("@/out/all.txt")).lastModified(), first.addSecs(400));
        // The listing shows that no temporary or backup file is left in the output folder after
        // the task.
        QCOMPARE(QDir(files.at("@/out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"all.txt"});
    }

    // When what a task appended cannot be put in place (a pipe took the
    // output's place meanwhile), every file it held fails with the reason,
    // and the pipe is left alone.
    void appendsThatCannotBePutInPlaceFailEachFile()
    {
        Files files;
        EngineHarness h;
        h.form.bRunning = true;
        for (const char* name : {"a", "b", "c"})
            files.write(QStringLiteral("@/in/%1.txt").arg(QLatin1String(name)), QByteArray(name) + '\n');
        const QString output = files.at("@/out/all.txt");
        QDir().mkpath(files.at("@/out"));
        // Wraps the engine's per-file hook. Each file is still processed by the real function, and
        // only afterwards is a FIFO put at the output path. The failure expected below therefore
        // comes from the step that puts the gathered appends in place after the files are done.
        h.engine.performSpecialProcessItem = [&](clsConversionOptions& item) {
            const int code = PerformSpecialProcessItem(h.engine, item);
            // After the last file.
            if (item.sOriginalFile.endsWith(QStringLiteral("/c.txt")))
                ::mkfifo(QFile::encodeName(output).constData(), 0600);
            return code;
        };
        clsConversionOptions task = specialItem(50, files.at("@/in/*.txt"), output);

        // The task returns OutputNotSaved, and each of the three files gets its own log row with
        // the FIFO's reason.
        QCOMPARE(PerformBlock(h.engine, 1, task), int(specialcode::OutputNotSaved));
        QCOMPARE(h.logRows(), 3);
        for (int row = 1; row <= 3; ++row) {
            // Row 1 maps to a.txt, row 2 to b.txt and row 3 to c.txt, because u'a' + row - 1 steps
            // through the letters.
            QCOMPARE(h.form.fgLog.TextMatrix(row, todocol::Input), files.at(QStringLiteral("@/in/%1.txt").arg(QChar(u'a' + row - 1))));
            const QString status = h.form.fgLog.TextMatrix(row, todocol::Status);
            QVERIFY2(status.contains(QStringLiteral("not a regular file")), qPrintable(status));
        }
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(output).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        // QDir::System is included so the FIFO itself is listed. "all.txt" is the FIFO, and
        // nothing else sits beside it.
        QCOMPARE(QDir(files.at("@/out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"all.txt"});
    }

    void appendUnicodeTarget()
    {
        Files files;
        EngineHarness h;
        // The input is UTF-8 "café\n", with é as the two bytes C3 A9.
        const QString in = files.write("@/b.txt", "caf\xC3\xA9\n");
        // The output starts with the UTF-16LE byte order mark FF FE. Lengths are given explicitly
        // because the embedded zero bytes would otherwise end the literal early.
        files.write("@/all.txt", QByteArray("\xFF\xFE" "a\0\n\0", 6));
        clsConversionOptions item = specialItem(50, in, files.at("@/all.txt"));
        QCOMPARE(PerformSpecialProcessItem(h.engine, item), 0);
        // The appended text is re-encoded into the output's UTF-16LE, with é becoming E9 00. The
        // total is 2 BOM bytes, 4 for "a\n" and 10 for "café\n", which makes 16.
        QCOMPARE(files.read("@/all.txt"), QByteArray("\xFF\xFE" "a\0\n\0c\0a\0f\0\xE9\0\n\0", 16));
    }

    void appendFailures()
    {
        Files files;
        EngineHarness h;
        const QString in = files.write("@/a.txt", "a\n");
        // The same file under another spelling, or through a link.
        clsConversionOptions same = specialItem(50, in, files.at("@/./a.txt"));
        QCOMPARE(PerformSpecialProcessItem(h.engine, same), -6);
        QCOMPARE(same.sErr, QStringLiteral("Source and output File are the same."));
        QVERIFY(QFile::link(in, files.at("@/link.txt")));
        // The input is a symbolic link to the output, which is caught as the same file too. a.txt
        // stays "a\n", so nothing was appended to itself.
        clsConversionOptions linked = specialItem(50, files.at("@/link.txt"), in);
        QCOMPARE(PerformSpecialProcessItem(h.engine, linked), -6);
        QCOMPARE(files.read("@/a.txt"), QByteArray("a\n"));

    }

    // An input that cannot be read is what the message names, with the
    // system's reason, whether or not an output exists yet.
    void unreadableInput_data()
    {
        // Both the append process (50) and the remove-empty-lines process (55) are run with and
        // without an existing output.
        QTest::addColumn<int>("process");
        QTest::addColumn<bool>("outputPresent");
        QTest::newRow("append, no output") << 50 << false;
        QTest::newRow("append, output present") << 50 << true;
        QTest::newRow("remove empty lines, no output") << 55 << false;
        QTest::newRow("remove empty lines, output present") << 55 << true;
    }

    void unreadableInput()
    {
        QFETCH(int, process);
        QFETCH(bool, outputPresent);
        Files files;
        EngineHarness h;
        if (outputPresent)
            files.write("@/out.txt", "kept\n");
        const QString missing = files.at("@/missing.txt");
        // The input path names no file. The expected message ends with " - " and the system's
        // reason for that failure.
        clsConversionOptions item = specialItem(process, missing, files.at("@/out.txt"));
        QCOMPARE(PerformSpecialProcessItem(h.engine, item), -3);
        QCOMPARE(item.sErr, " Unable to open input file. Check file format. Could be a sharing violation: (" + missing
                                + ") - No such file or directory");
        // A missing output is not created, and an existing one keeps its content, so a failed
        // input read writes nothing.
        QCOMPARE(files.exists("@/out.txt"), outputPresent);
        if (outputPresent)
            QCOMPARE(files.read("@/out.txt"), QByteArray("kept\n"));
    }

    void removeEmptyLinesFromText()
    {
        Files files;
        EngineHarness h;
        // The input holds an empty line, a line of only a space and a tab, and a final "  " with
        // no line end.
        const QString in = files.write("@/a.txt", "a\r\n\r\n \t\r\nb\r\n  ");
        clsConversionOptions item = specialItem(55, in, files.at("@/out/a.txt"));
        QDir().mkpath(files.at("@/out"));
        QCOMPARE(PerformSpecialProcessItem(h.engine, item), 0);
        // Blank and whitespace-only lines are dropped, including the unterminated one at the end.
        // The CR LF line ends of the kept lines stay as they were.
        QCOMPARE(files.read("@/out/a.txt"), QByteArray("a\r\nb\r\n"));

        // In place, with the delete setting on: the input is the output and stays.
        h.form.bDeleteOriginalFileAfterProcessing = true;
        clsConversionOptions inPlace = specialItem(55, in, in);
        QCOMPARE(PerformSpecialProcessItem(h.engine, inPlace), 0);
        QCOMPARE(files.read("@/a.txt"), QByteArray("a\r\nb\r\n"));

        clsConversionOptions nowhere = specialItem(55, in, files.at("@/no/such/folder/a.txt"));
        // Unlike append, which made its missing output folder, this process returns -7 when the
        // output's folder does not exist. The system's reason follows " - ".
        QCOMPARE(PerformSpecialProcessItem(h.engine, nowhere), -7);
        QVERIFY2(nowhere.sErr.startsWith(QStringLiteral("Unable to create output File. - ")), qPrintable(nowhere.sErr));
    }

    // What happens to the input after a successful item.
    void postSteps_data()
    {
        // The inputAfter column says where the input should be afterwards. Search and replace
        // keeps its input even with delete on, but it is still moved when move is on.
        QTest::addColumn<int>("process");
        QTest::addColumn<bool>("deleteInput");
        QTest::addColumn<bool>("moveInput");
        QTest::addColumn<QString>("inputAfter");   // "kept", "gone" or "moved"
        QTest::newRow("append, delete") << 50 << true << false << "gone";
        QTest::newRow("append, move") << 50 << false << true << "moved";
        QTest::newRow("remove empty lines, delete") << 55 << true << false << "gone";
        QTest::newRow("remove empty lines, move") << 55 << false << true << "moved";
        QTest::newRow("search and replace, delete: kept") << 56 << true << false << "kept";
        QTest::newRow("search and replace, move") << 56 << false << true << "moved";
        QTest::newRow("no setting") << 50 << false << false << "kept";
    }

    void postSteps()
    {
        QFETCH(int, process);
        QFETCH(bool, deleteInput);
        QFETCH(bool, moveInput);
        QFETCH(QString, inputAfter);
        Files files;
        EngineHarness h;
        h.form.bDeleteOriginalFileAfterProcessing = deleteInput;
        h.form.bMoveOriginalFileAfterProcessing = moveInput;
        h.form.sMoveFileToFolder = files.at("@/done");
        // Set so the output's modified time can be checked against the input's below.
        h.form.bRetainInputFileTimeStamp = true;
        const QString in = files.write("@/in/sub/a.txt", "a\n\nb\n");
        const QDateTime old = QDateTime::fromSecsSinceEpoch(1500000000);
        // All three times are set to the same instant, so whichever one the runner copies, the
        // check at the output agrees.
        QVERIFY(SetFileTimes(in, old, old, old, true) == false);
        clsConversionOptions item = specialItem(process, in, files.at("@/out/a.txt"));
        // The sub-folder is kept under the move folder, so a moved input ends up in
        // "@/done/sub/a.txt".
        item.sSubFolder = QStringLiteral("sub/");
        // The find and replace texts are set for every row, and they change the output only in the
        // search-and-replace rows.
        item.sFindString = QStringLiteral("b");
        item.sReplaceString = QStringLiteral("c");
        // The output folder is made here because remove empty lines does not create one, as
        // removeEmptyLinesFromText shows.
        QDir().mkpath(files.at("@/out"));

        QCOMPARE(PerformSpecialProcessItem(h.engine, item), 0);
        QVERIFY(files.exists("@/out/a.txt"));
        // Compared in whole seconds, since the input's times were set in whole seconds.
        QCOMPARE(QFileInfo(files.at("@/out/a.txt")).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        QCOMPARE(files.exists("@/in/sub/a.txt"), inputAfter == QStringLiteral("kept"));
        QCOMPARE(files.exists("@/done/sub/a.txt"), inputAfter == QStringLiteral("moved"));
        // After a move, the form's move folder has gained a trailing slash.
        if (moveInput)
            QCOMPARE(h.form.sMoveFileToFolder, files.at("@/done/"));
    }

    void decodeSpecialCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("decoded");
        const QString m = kMarker;
        QTest::newRow("no marker") << "plain" << true << "plain";
        QTest::newRow("empty") << "" << true << "";
        // Markers pair up, and each pair holds a decimal code from 0 to 255 that becomes one
        // character. Here 13 and 10 give CR LF, and text outside the pairs passes through
        // unchanged.
        QTest::newRow("CR LF") << m + "13" + m + m + "10" + m << true << "\r\n";
        QTest::newRow("text around codes") << "a" + m + "9" + m + "b" << true << "a\tb";
        // Codes from 128 up follow Windows-1252, so 128 gives U+20AC and 150 gives U+2013 rather
        // than control characters.
        QTest::newRow("code 128 is the euro sign") << m + "128" + m << true << QStringLiteral("\u20AC");
        QTest::newRow("code 150 is an en dash") << m + "150" + m << true << QStringLiteral("\u2013");
        QTest::newRow("code 169 is the marker itself") << m + "169" + m << true << m;
        QTest::newRow("code 0") << m + "0" + m << true << QString(QChar(0));
        // An odd number of markers, a code above 255, non-digits, an empty code or a sign all
        // return false with an empty result.
        QTest::newRow("three markers") << m + "13" + m + "10" + m << false << "";
        QTest::newRow("one marker") << "a" + m + "b" << false << "";
        QTest::newRow("256") << m + "256" + m << false << "";
        QTest::newRow("not a number") << m + "x" + m << false << "";
        QTest::newRow("empty code") << m + m << false << "";
        QTest::newRow("negative") << m + "-1" + m << false << "";
    }

    void decodeSpecialCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, decoded);
        // The result is pre-filled so the test can see it is always overwritten, cleared to "" on
        // failure.
        QString out = QStringLiteral("left over");
        QCOMPARE(DecodeSpecialCharacters(text, out), ok);
        QCOMPARE(out, decoded);
    }

    // The text-file route with each option, and the report it writes.
    void searchAndReplaceOptions_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");
        // Report columns are Record, Line, Column, Text Found and File. Record counts from 0,
        // while line and column count from 1. In the regular expression row, "a1 b22" gives "1" at
        // column 2 as record 0 and "22" at column 5 as record 1.
        QTest::addColumn<QStringList>("report");   // lines after the header, "{f}" the output's path
        const QString m = kMarker;
        QTest::newRow("plain, with case") << "CJ" << "aa" << "X" << QByteArray("aaa\nAA\n") << QByteArray("Xa\nAA\n")
                                          << QStringList{"0\t1\t1\taa\t{f}"};
        QTest::newRow("plain, without case") << "J" << "aa" << "X" << QByteArray("aaa\nAA\n") << QByteArray("Xa\nX\n")
                                             << QStringList{"0\t1\t1\taa\t{f}", "1\t2\t1\tAA\t{f}"};
        QTest::newRow("regular expression") << "CXJ" << "[0-9]+" << "#" << QByteArray("a1 b22\n") << QByteArray("a# b#\n")
                                            << QStringList{"0\t1\t2\t1\t{f}", "1\t1\t5\t22\t{f}"};
        QTest::newRow("whole word") << "CWJ" << "to" << "TO" << QByteArray("to top to\n") << QByteArray("TO top TO\n")
                                    << QStringList{"0\t1\t1\tto\t{f}", "1\t1\t8\tto\t{f}"};
        // "Do not match if found at BEGINNING (END) of line".
        QTest::newRow("beginning of line") << "CBJ" << "x" << "-" << QByteArray("xx\nax\n") << QByteArray("x-\na-\n")
                                           << QStringList{"0\t1\t2\tx\t{f}", "1\t2\t2\tx\t{f}"};
        QTest::newRow("end of line") << "CEJ" << "x" << "-" << QByteArray("xx\nxa\n") << QByteArray("-x\n-a\n")
                                     << QStringList{"0\t1\t1\tx\t{f}", "1\t2\t1\tx\t{f}"};
        QTest::newRow("beginning and end of line") << "CBEJ" << "x" << "-" << QByteArray("x\nxxx\r\n")
                                                   << QByteArray("x\nx-x\r\n") << QStringList{"0\t2\t2\tx\t{f}"};
        QTest::newRow("neither: matches at both are replaced") << "CJ" << "x" << "-" << QByteArray("xax\n")
                                                                 << QByteArray("-a-\n")
                                                                 << QStringList{"0\t1\t1\tx\t{f}", "1\t1\t3\tx\t{f}"};
        // M lets the expression cross a line break. The report shows the break inside "a\nb" as a
        // space, so every report row stays on one line.
        QTest::newRow("multi-line, a cell without its line break")
            << "CXMJ" << "a\\nb" << "-" << QByteArray("a\nb\n") << QByteArray("-\n") << QStringList{"0\t1\t1\ta b\t{f}"};
        // The find text decodes to "a\r\n", and the replacement "a;" joins the two lines. The
        // report shows the CR and LF of the match as two spaces.
        QTest::newRow("coded line ends in the find text")
            << "CMJ" << "a" + m + "13" + m + m + "10" + m << "a;" << QByteArray("a\r\nb\r\n") << QByteArray("a;b\r\n")
            << QStringList{"0\t1\t1\ta  \t{f}"};
        QTest::newRow("tab in the replacement") << "CJ" << "," << m + "9" + m << QByteArray("a,b\n") << QByteArray("a\tb\n")
                                                << QStringList{"0\t1\t2\t,\t{f}"};
        QTest::newRow("no match") << "CJ" << "zzz" << "-" << QByteArray("abc\n") << QByteArray("abc\n") << QStringList();
    }

    void searchAndReplaceOptions()
    {
        QFETCH(QString, options);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        QFETCH(QStringList, report);
        Files files;
        EngineHarness h;
        // Set per test so the report is written inside the temporary folder.
        h.form.sRXHDReportFileName = files.at("@/report.tsv");
        const QString in = files.write("@/in.txt", input);
        const QString out = files.at("@/out.txt");
        clsConversionOptions item = specialItem(56, in, out);
        setSearchOptions(item, options);
        item.sFindString = find;
        item.sReplaceString = replacement;
        // Starts an empty report, as a task does at its start in reportGathersEveryFileOfATask, so
        // the file holds only this item's lines.
        h.engine.cRexhound().StartNewReport();

        QCOMPARE(PerformSpecialProcessItem(h.engine, item), 0);
        QCOMPARE(files.read("@/out.txt"), output);
        // The output is a separate file, so the input is left as written.
        QCOMPARE(files.read("@/in.txt"), input);
        QStringList expected;
        if (report.isEmpty())
            expected << QStringLiteral("No matches found.");
        else
            expected << QStringLiteral("Record\tLine\tColumn\tText Found\tFile") << report.replaceInStrings("{f}", out);
        // The report is read as UTF-8, with each line ending CR LF, the last one included.
        QCOMPARE(QString::fromUtf8(files.read("@/report.tsv")), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    void reportGathersEveryFileOfATask()
    {
        Files files;
        EngineHarness h;
        h.form.bRunning = true;
        h.form.sRXHDReportFileName = files.at("@/report.tsv");
        files.write("@/in/a.txt", "cat\n");
        files.write("@/in/b.txt", "dog cat\ncat\n");
        files.write("@/in/c.txt", "none\n");
        // Both paths are wildcards, so each input gets an output of the same name in "@/out".
        clsConversionOptions task = specialItem(56, files.at("@/in/*.txt"), files.at("@/out/*.txt"));
        setSearchOptions(task, QStringLiteral("CJ"));
        task.sFindString = QStringLiteral("cat");
        task.sReplaceString = QStringLiteral("cow");

        QCOMPARE(PerformBlock(h.engine, 1, task), 0);
        QCOMPARE(files.read("@/out/b.txt"), QByteArray("dog cow\ncow\n"));
        const QStringList lines = QString::fromUtf8(files.read("@/report.tsv")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Record numbers run on across files (0, then 1 and 2 for b.txt), and each row names its
        // own output. c.txt has no match and adds no row.
        QCOMPARE(lines, (QStringList{"Record\tLine\tColumn\tText Found\tFile", "0\t1\t1\tcat\t" + files.at("@/out/a.txt"),
                                     "1\t1\t5\tcat\t" + files.at("@/out/b.txt"), "2\t2\t1\tcat\t" + files.at("@/out/b.txt")}));

        // The next task starts a report of its own.
        clsConversionOptions again = specialItem(56, files.at("@/in/c.txt"), files.at("@/out/c.txt"));
        setSearchOptions(again, QStringLiteral("CJ"));
        again.sFindString = QStringLiteral("cat");
        // A second block for row 2 with no match rewrites the report as "No matches found." rather
        // than adding to the first task's lines.
        QCOMPARE(PerformBlock(h.engine, 2, again), 0);
        QCOMPARE(files.read("@/report.tsv"), QByteArray("No matches found.\r\n"));
    }

    void searchAndReplaceFailures_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString m = kMarker;
        // The positive codes and texts are clsRexhound's, as in engineMessages. The option letters
        // are passed without J here; the test appends it.
        QTest::newRow("unbalanced ()") << "X" << "(a" << "" << 11 << "unbalanced ()";
        QTest::newRow("unbalanced []") << "X" << "[a" << "" << 6 << "unbalanced []";
        QTest::newRow("bad range") << "X" << "[z-a]" << "" << 12 << "bad range inside []";
        QTest::newRow("? * + invalid") << "X" << "*a" << "" << 4 << "? * + invalid";
        QTest::newRow("repeat counts") << "X" << "a{3,2}" << "" << 2 << "invalid repeat counts in {}";
        QTest::newRow("bad escape") << "X" << "a\\" << "" << 9 << "bad escape sequence";
        QTest::newRow("bad back reference") << "X" << "(a)\\2" << "" << 15 << "bad back reference";
        // With no options and an empty find text, the result is code 10.
        QTest::newRow("empty expression") << "" << "" << "x" << 10 << "empty expression";
        // Against the input of forty "a" then "b", this expression fails only after trying very
        // many ways to split the a's, so the engine's time limit ends it with code 18.
        QTest::newRow("backtracking without end") << "X" << "(a+)+$" << "-" << 18
                                                  << "the search took too long on this file: the expression may backtrack without end";
        // Three markers and the code 300 are rejected by DecodeSpecialCharacters, as the decode
        // rows show, and the item fails with -30.
        QTest::newRow("malformed code in the find text") << "" << m + "13" + m + "10" + m << "x" << -30 << "malformed";
        QTest::newRow("malformed code in the replacement") << "" << "a" << m + "300" + m << -30 << "malformed";
    }

    void searchAndReplaceFailures()
    {
        QFETCH(QString, options);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, code);
        QFETCH(QString, message);
        Files files;
        EngineHarness h;
        h.form.sRXHDReportFileName = files.at("@/report.tsv");
        // Forty a's before a "b" makes the backtracking row take long; the other rows simply fail
        // on the expression.
        const QByteArray text = QByteArray(40, 'a') + "b\n";
        const QString in = files.write("@/in.txt", text);
        // An earlier run's good output.
        const QByteArray earlier("the good output of an earlier run\n");
        files.write("@/out.txt", earlier);
        // J is added so that a success would write the report. The missing report below therefore
        // comes from the failure, not from the option being off.
        clsConversionOptions item = searchItem(in, files.at("@/out.txt"), options + QStringLiteral("J"), find, replacement);

        QCOMPARE(PerformSpecialProcessItem(h.engine, item), code);
        QVERIFY2(item.sErr.contains(message), qPrintable(item.sErr));
        QCOMPARE(files.read("@/in.txt"), text);
        // No report after a failure, the earlier output as it was, and no
        // copy of the input left behind.
        QVERIFY(!files.exists("@/report.tsv"));
        QCOMPARE(files.read("@/out.txt"), earlier);
        // Only the two files are there, so the failed attempt left no working copy in the folder.
        QCOMPARE(QDir(files.at("@")).entryList(QDir::Files | QDir::Hidden), (QStringList{"in.txt", "out.txt"}));

        // In place, the input is byte for byte what it was.
        clsConversionOptions inPlace = searchItem(in, in, options, find, replacement);
        QCOMPARE(PerformSpecialProcessItem(h.engine, inPlace), code);
        QCOMPARE(files.read("@/in.txt"), text);
        QCOMPARE(QDir(files.at("@")).entryList(QDir::Files | QDir::Hidden), (QStringList{"in.txt", "out.txt"}));
    }

    void searchAndReplaceCopyAndInPlace()
    {
        Files files;
        EngineHarness h;
        const QString in = files.write("@/a.txt", "one two\n");
        // In place: no copy, the input itself is edited.
        clsConversionOptions inPlace = searchItem(in, in, QStringLiteral("C"), QStringLiteral("one"), QStringLiteral("1"));
        // Output equal to input: the input is edited directly, and no copy is needed.
        QCOMPARE(PerformSpecialProcessItem(h.engine, inPlace), 0);
        QCOMPARE(files.read("@/a.txt"), QByteArray("1 two\n"));

        // A new output replaces an earlier one and keeps its permissions.
        const QString out = files.write("@/out/a.txt", "old\n");
        const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(out, mode));
        clsConversionOptions replaced = searchItem(in, out, QStringLiteral("C"), QStringLiteral("two"), QStringLiteral("2"));
        QCOMPARE(PerformSpecialProcessItem(h.engine, replaced), 0);
        QCOMPARE(files.read("@/out/a.txt"), QByteArray("1 2\n"));
        // The mask 0x7077 keeps the Owner, Group and Other bits of QFileDevice::Permissions and
        // drops the User bits (0x0700), which reflect the running user rather than the file's
        // mode.
        QCOMPARE(QFile::permissions(out) & 0x7077, mode & 0x7077);
        // The earlier output was replaced in place, with no temporary or backup name left beside
        // it.
        QCOMPARE(QDir(files.at("@/out")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});

        // A read-only input still gives a new output, with the input's
        // permissions.
        const QString locked = files.write("@/locked.txt", "one two\n");
        // The input is read-only. The new output still gets written, and its mode bits match the
        // input's.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        clsConversionOptions fresh = searchItem(locked, files.at("@/out/b.txt"), QStringLiteral("C"),
                                                QStringLiteral("one"), QStringLiteral("1"));
        QCOMPARE(PerformSpecialProcessItem(h.engine, fresh), 0);
        QCOMPARE(files.read("@/out/b.txt"), QByteArray("1 two\n"));
        QCOMPARE(QFile::permissions(files.at("@/out/b.txt")) & 0x7077, QFile::permissions(locked) & 0x7077);
        // Removed so the next step's folder holds only a.txt.
        QVERIFY(QFile::remove(files.at("@/out/b.txt")));

        // A copy that cannot be made gives the stop code and leaves the old
        // output.
        files.write("@/out/a.txt", "old\n");
        // The input does not exist, so the copy that search and replace works on cannot be made.
        clsConversionOptions copy = specialItem(56, files.at("@/missing.txt"), files.at("@/out/a.txt"));
        copy.sFindString = QStringLiteral("o");
        // This failure returns kStopCode, the code that ends a whole job in
        // anOutputThatCannotBeWrittenEndsTheJob, and the message is "FILE_RENAME_ERROR" with the
        // system's reason.
        QCOMPARE(PerformSpecialProcessItem(h.engine, copy), kStopCode);
        QCOMPARE(copy.sErr, QStringLiteral("FILE_RENAME_ERROR - No such file or directory"));
        QCOMPARE(files.read("@/out/a.txt"), QByteArray("old\n"));
    }

    // A search and replace whose output cannot be written ends the job in
    // the window too: the item is logged, its task marked failed, the
    // task's later files and the task after it do not run.
    void anOutputThatCannotBeWrittenEndsTheJob()
    {
        Files files;
        EngineHarness h;
        const QString gaps = files.write("@/gaps.txt", "one\n\ntwo\n");
        files.write("@/in/a.txt", "cat\n");
        files.write("@/in/b.txt", "cat\n");
        // mkpath makes "a.txt" a folder, so the second task's first output cannot be written as a
        // file.
        QVERIFY(QDir().mkpath(files.at("@/out/a.txt")));
        const QString job = files.write(
            "@/job.krj",
            specialTaskLine(1, 55, QString(), gaps, files.at("@/out/first.txt"), 1, QStringLiteral("TXT"))
                + specialTaskLine(2, 56, QStringLiteral("D          Find{{cat}}Replace{{dog}}"), files.at("@/in/*.txt"),
                                  files.at("@/out/*.txt"), 1, QStringLiteral("TXT"))
                + specialTaskLine(3, 55, QString(), gaps, files.at("@/out/last.txt"), 1, QStringLiteral("TXT"))
                + jobEndLine());
        // The job is loaded into the form's to-do grid before it is run.
        QCOMPARE(LoadConversionJobFile(h.form, job, 1, h.form.fgToDo), JobLoadResult::Complete);

        // The job reports failure because the second task stopped it.
        QVERIFY(!ConversionJobBegin(h.engine));

        // Task 1 passed, task 2 failed and task 3 never ran, so it has no mark.
        QCOMPARE(h.passMarks(), (QStringList{"+", "-", ""}));
        QCOMPARE(h.logRows(), 1);
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Input), files.at("@/in/a.txt"));
        QVERIFY2(h.form.fgLog.TextMatrix(1, todocol::Status).startsWith(QStringLiteral("FILE_RENAME_ERROR")),
                 qPrintable(h.form.fgLog.TextMatrix(1, todocol::Status)));
        // The first task's work stays done, while b.txt and the third task's output never appear,
        // so the stop took effect right after a.txt.
        QCOMPARE(files.read("@/out/first.txt"), QByteArray("one\ntwo\n"));
        QVERIFY(!files.exists("@/out/b.txt"));
        QVERIFY(!files.exists("@/out/last.txt"));
        // The engine records the task row that raised the stop code.
        QCOMPARE(h.engine.lStopCodeRow, 2);
    }

    void aReportThatCannotBeWrittenFailsTheItem()
    {
        Files files;
        EngineHarness h;
        // The report's folder does not exist, so the report cannot be written even though the
        // replacement itself succeeds.
        h.form.sRXHDReportFileName = files.at("@/no/such/folder/report.tsv");
        const QString in = files.write("@/in.txt", "cat\n");
        clsConversionOptions item = specialItem(56, in, files.at("@/out.txt"));
        setSearchOptions(item, QStringLiteral("CJ"));
        item.sFindString = QStringLiteral("cat");
        item.sReplaceString = QStringLiteral("dog");
        QCOMPARE(PerformSpecialProcessItem(h.engine, item), kReportNotWritten);
        // The message ends with the report's path after " - ".
        QCOMPARE(item.sErr, QStringLiteral("The search-and-replace report could not be written. - ")
                                + h.form.sRXHDReportFileName);
    }

    // An output path where a FIFO stands is no file to write: the item
    // fails with that reason and the FIFO is left as it was.
    void outputThatIsNotARegularFileIsLeftAlone_data()
    {
        QTest::addColumn<int>("process");
        QTest::addColumn<QString>("reason");
        // Append gives a different reason text from the other two processes, so the test checks
        // each process's own text.
        QTest::newRow("append") << 50 << "is not a file";
        QTest::newRow("remove empty lines") << 55 << "not a regular file";
        QTest::newRow("search and replace") << 56 << "not a regular file";
    }

    void outputThatIsNotARegularFileIsLeftAlone()
    {
        QFETCH(int, process);
        QFETCH(QString, reason);
        Files files;
        EngineHarness h;
        const QString in = files.write("@/in.txt", "one\n\ntwo\n");
        const QString fifo = files.at("@/out.txt");
        // The FIFO is made at the output path before the item runs, and a failure to make it fails
        // the test here.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        clsConversionOptions item = specialItem(process, in, fifo);
        item.sFindString = QStringLiteral("one");
        item.sReplaceString = QStringLiteral("1");
        // Only a non-zero code is required, since the processes differ in which code they use.
        QVERIFY(PerformSpecialProcessItem(h.engine, item) != 0);
        QVERIFY2(item.sErr.contains(reason), qPrintable(item.sErr));
        struct stat st {};
        // lstat reads the path itself without opening the FIFO, so the check cannot block waiting
        // for a writer.
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        QCOMPARE(files.read("@/in.txt"), QByteArray("one\n\ntwo\n"));
        // Only the input and the FIFO remain, so nothing was written beside them.
        QCOMPARE(QDir(files.at("@")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{"in.txt", "out.txt"}));
    }

    void launchLogsTheExitCode()
    {
        EngineHarness h;
        h.form.bRunning = true;
        // For process 60 the input slot holds the program and the output slot holds its argument
        // line.
        h.addTask(QStringLiteral("/bin/sh"), QStringLiteral("-c 'exit 3'"), QStringLiteral("S60"));
        clsConversionOptions task = specialItem(60, QStringLiteral("/bin/sh"), QStringLiteral("-c 'exit 3'"));
        // A wait time of -1 means no time limit; the stop tests call it "no time limit".
        task.lCommandLineWaitTime = -1;

        // A non-zero exit still lets the block return 0, and the exit code is kept on the task.
        QCOMPARE(PerformBlock(h.engine, 1, task), 0);
        QCOMPARE(task.lCommandLineExitCode, 3);
        QCOMPARE(h.logRows(), 1);
        // The window's row names the program that ended so.
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Status), QStringLiteral("Exit Code: 3 - /bin/sh"));
        // Although the block returned 0, the row is marked failed because the program's exit code
        // was 3.
        QVERIFY(bLogRowFailed(h.form.fgLog, 1));
    }

    void launchArgumentsAreSplitWithoutAShell()
    {
        Files files;
        EngineHarness h;
        // The space in the name tests that quoted arguments reach the program whole.
        const QString out = files.at("@/my out.txt");
        // Quotes group words, and nothing is expanded by a shell of ours.
        clsConversionOptions item = specialItem(
            60, QStringLiteral("/bin/sh"), QStringLiteral("-c 'printf \"%s|\" \"$@\" > \"$0\"' \"%1\" \"a b\" '$HOME'").arg(out));
        QCOMPARE(PerformSpecialProcessItem(h.engine, item), 0);
        QCOMPARE(item.lCommandLineExitCode, 0);
        QCOMPARE(files.read("@/my out.txt"), QByteArray("a b|$HOME|"));
    }

    void launchFailures_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("waitSeconds");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The status names the program, the row's input.
        QTest::newRow("missing program") << "/no/such/program" << "" << -1 << -10
                                         << "Unable to launch application. - /no/such/program: No such file or directory";
        QTest::newRow("open quote") << "/bin/true" << "'a" << -1 << -10 << "Unable to launch application. - ";
        // sleep 3 with a 1-second limit times out with -11.
        QTest::newRow("time-out") << "/bin/sleep" << "3" << 1 << -11 << "Process did not complete in the specified time (Timeout)";
    }

    void launchFailures()
    {
        QFETCH(QString, program);
        QFETCH(QString, arguments);
        QFETCH(int, waitSeconds);
        QFETCH(int, code);
        QFETCH(QString, message);
        EngineHarness h;
        h.form.bRunning = true;
        // Makes the engine's wait limit count real time, so the time-out row really waits its
        // second.
        h.engine.tickCount = realMilliseconds;
        h.addTask(program, arguments, QStringLiteral("S60"));
        clsConversionOptions task = specialItem(60, program, arguments);
        task.lCommandLineWaitTime = waitSeconds;

        const qint64 start = realMilliseconds();
        QCOMPARE(PerformBlock(h.engine, 1, task), code);
        if (code == -11) {
            const qint64 waited = realMilliseconds() - start;
            // It waited its second; the code says it did not wait for the end.
            QVERIFY2(waited >= 1000, qPrintable(QString::number(waited)));
        }
        // No exit code is recorded when the program failed to start or was not waited for to the
        // end.
        QCOMPARE(task.lCommandLineExitCode, 0);
        QCOMPARE(h.logRows(), 1);
        QVERIFY2(h.form.fgLog.TextMatrix(1, todocol::Status).startsWith(message),
                 qPrintable(h.form.fgLog.TextMatrix(1, todocol::Status)));
        QVERIFY(bLogRowFailed(h.form.fgLog, 1));
    }

    // A stop of the run while the program runs ends the wait, and the log
    // says so: no time limit ran out. A run that goes (a signal, the
    // automation caller gone) takes the program it waits for with it,
    // together with the processes the program started; a Pause in the
    // window leaves them to the user.
    void aStopEndsTheWaitAndTheProgram_data()
    {
        QTest::addColumn<int>("waitSeconds");
        QTest::addColumn<bool>("betweenFiles");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("programRunsOn");
        QTest::addColumn<QString>("message");
        // A stop with bStopBetweenFiles set (-12) ends the shell and its child. A plain clear of
        // bRunning, the Pause (-13), leaves both running. Each case is tried with no limit and
        // with a 600-second limit.
        const QString ended = QStringLiteral("The run was stopped before the program ended; the program and the processes it started were ended.");
        const QString goesOn = QStringLiteral("The run was paused before the program ended; the program goes on.");
        QTest::newRow("no time limit, a Pause") << -1 << false << -13 << true << goesOn;
        QTest::newRow("no time limit, the caller gone") << -1 << true << -12 << false << ended;
        QTest::newRow("within its time limit, a Pause") << 600 << false << -13 << true << goesOn;
        QTest::newRow("within its time limit, the caller gone") << 600 << true << -12 << false << ended;
    }

    void aStopEndsTheWaitAndTheProgram()
    {
        QFETCH(int, waitSeconds);
        QFETCH(bool, betweenFiles);
        QFETCH(int, result);
        QFETCH(bool, programRunsOn);
        QFETCH(QString, message);
        Files files;
        const QString pidFile = files.at("@/pid");
        const QString childFile = files.at("@/child");
        EngineHarness h;
        h.form.bRunning = true;
        h.engine.tickCount = realMilliseconds;
        // The program, a shell, waits for a child of its own.
        const QString arguments =
            QStringLiteral("-c 'echo $$ > \"$0\"; sleep 600 & echo $! > \"$1\"; wait' '%1' '%2'").arg(pidFile, childFile);
        h.addTask(QStringLiteral("/bin/sh"), arguments, QStringLiteral("S60"));
        // Called while the engine waits. Only once both pid files end in a newline, meaning both
        // were fully written, is the run stopped, so the pids read later are complete.
        h.onDoEvents = [&] {
            if (testutil::readFile(pidFile).endsWith('\n') && testutil::readFile(childFile).endsWith('\n')) {
                h.form.bRunning = false;
                // True simulates the caller gone and false simulates a Pause, matching the result
                // column.
                h.form.bStopBetweenFiles = betweenFiles;
            }
        };
        clsConversionOptions task = specialItem(60, QStringLiteral("/bin/sh"), arguments);
        task.lCommandLineWaitTime = waitSeconds;

        QCOMPARE(PerformBlock(h.engine, 1, task), result);

        const pid_t pid = pid_t(testutil::readFile(pidFile).trimmed().toInt());
        const pid_t child = pid_t(testutil::readFile(childFile).trimmed().toInt());
        QVERIFY(pid > 0 && child > 0);
        // A process counts as running only if it can be read and has not ended.
        const auto running = [](pid_t p) {
            testutil::ProcessEntry entry;
            return testutil::readProcess(p, entry) && !entry.ended;
        };
        const bool runsOn = running(pid);
        const bool childRunsOn = running(child);
        // Cleanup comes before the comparisons, because a failed QCOMPARE returns at once and
        // would leave sleep 600 behind. The negative pid signals the whole process group led by
        // the shell.
        if (runsOn || childRunsOn)
            ::kill(-pid, SIGKILL); // the program's group: the test started it
        QCOMPARE(runsOn, programRunsOn);
        // The child must share the program's fate, so a stop also reached the processes the
        // program started.
        QCOMPARE(childRunsOn, programRunsOn);
        QCOMPARE(task.lCommandLineExitCode, 0);
        QCOMPARE(h.logRows(), 1);
        // The status is the stop message followed by " - " and the program, and the row is marked
        // failed in both cases.
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Status), message + QStringLiteral(" - /bin/sh"));
        QVERIFY(bLogRowFailed(h.form.fgLog, 1));
    }
};

// Builds main around a QCoreApplication with no GUI. The moc include follows because this Q_OBJECT
// class is declared in the .cpp file.
QTEST_GUILESS_MAIN(TestSpecialProcesses)
#include "test_special_processes.moc"
