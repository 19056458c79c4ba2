// Log rows of failed items and pass marks: what each column holds.
#include "EngineHarness.h"

#include "core/FileTypes.h"
#include "engine/LogRows.h"

#include <QTest>

// Each slot builds its own EngineHarness, so rows logged in one case never reach the next.
class TestLogRows : public QObject
{
    Q_OBJECT

private slots:
    // The window's status is the item's reason on one line, naming the
    // input it failed on; the command line keeps the line breaks, and its
    // log line names the input after the status.
    void failedItemRow_data()
    {
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("inputTypeName");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("outputTypeName");
        // In the window "\n" becomes one space and "\r\n" two, so "first\nsecond\r\nthird" reads
        // "first second  third", followed by " - " and the input path with its tab kept.
        QTest::newRow("window: one line") << false << 1 << "first second  third - /in/a\tb.rtf" << "" << "C" << "png";
        // On the command line the status is the message as it stands, with no input appended.
        QTest::newRow("command line keeps the breaks") << true << 1 << "first\nsecond\r\nthird" << "" << "C" << "png";
        // Method 2 fills the input type name column with "RTF"; method 1 leaves it empty.
        QTest::newRow("text engine names the input type") << false << 2 << "first second  third - /in/a\tb.rtf" << "RTF"
                                                          << "C" << "png";
        // A special process's row names its types as its task row does, so
        // that the log saved as a job gives that task row back.
        QTest::newRow("special process") << false << 4 << "first second  third - /in/a\tb.rtf" << "RTF" << "S55"
                                         << "RTF";
    }

    void failedItemRow()
    {
        QFETCH(bool, commandLine);
        QFETCH(int, method);
        QFETCH(QString, status);
        QFETCH(QString, inputTypeName);
        QFETCH(QString, action);
        QFETCH(QString, outputTypeName);
        EngineHarness h;
        // The form the status takes depends on this global, so it is set before anything is
        // logged.
        G_bCommandLineMode = commandLine;
        h.addTask("/in/*.rtf", "/out/*.png", "C", QString(), "8", "RG");
        clsConversionOptions item;
        // The extra parameter string is copied as it stands into the row's first column.
        item.sExtraParams = QStringLiteral("*^0^FALSE^75^100^0^0^0^");
        item.sOriginalFile = QStringLiteral("/in/a\tb.rtf");
        item.lOriginalFileType = filetype::Rtf;
        item.sTargetFile = QStringLiteral("/out/a\tb.png");
        item.lTargetFileType = filetype::Png;
        item.lConversionMethod = method;
        item.sActionToDo = action;
        // For any action other than "C" the target type becomes RTF, so the row's target type
        // number and name are those of RTF, as the special process row expects.
        if (action != u"C")
            item.lTargetFileType = filetype::Rtf;
        item.sErr = QStringLiteral("first\nsecond\r\nthird");

        // Logs against task row 1, the row addTask has just filled.
        LogConversionError(h.form, 1, item);
        // The same record again (an item logged twice) names its input once.
        LogConversionError(h.form, 1, item);

        const FlexGrid& log = h.form.fgLog;
        // The header, the two logged rows and one blank row after them.
        QCOMPARE(log.Rows(), 4);
        for (int row : {1, 2})
            QCOMPARE(log.RowTexts(row),
                     (QStringList{"*^0^FALSE^75^100^0^0^0^", "RG", "1", action, "/in/a\tb.rtf", "5", inputTypeName,
                                  "/out/a\tb.png", QString::number(item.lTargetFileType), outputTypeName, "-", status}));
        QCOMPARE(item.sErr, status);
        // The grid's current row is left on the blank row 3, ready for the next entry.
        QCOMPARE(log.Row(), 3);
        QVERIFY(log.RowTexts(3).join(QString()).isEmpty());
    }

    // In the window the status names its input, where the reason does not
    // already; the command line's line names it once, after the status,
    // which then leaves its own mentions out (not a longer path that
    // begins with it).
    void statusNamesItsInputOnce_data()
    {
        // Each row gives the item's message, the status expected in the window, and the command
        // line's log line.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("line");
        const QString input = QStringLiteral(" - /in/a b.rtf");
        // In the window "\n\n" becomes two spaces and the rest is kept, since it already names the
        // path; the line drops both mentions and the colon, keeps the " - " before the reason, and
        // appends the input once.
        QTest::newRow("message, file, reason naming it")
            << "Invalid File Type or password specified for the Input File:\n\n/in/a b.rtf - The document /in/a b.rtf "
               "is damaged and cannot be read."
            << "Invalid File Type or password specified for the Input File:  /in/a b.rtf - The document /in/a b.rtf "
               "is damaged and cannot be read."
            << "Invalid File Type or password specified for the Input File - The document is damaged and cannot be "
               "read." + input;
        QTest::newRow("before a colon") << "Cannot read /in/a b.rtf: Permission denied"
                                        << "Cannot read /in/a b.rtf: Permission denied"
                                        << "Cannot read: Permission denied" + input;
        // At the start the path and its colon go, and the next word gets a capital: "no objects
        // found" becomes "No objects found".
        QTest::newRow("at the start") << "/in/a b.rtf: no objects found" << "/in/a b.rtf: no objects found"
                                      << "No objects found" + input;
        // The quotes go with the path, leaving one space: "Unable to open now".
        QTest::newRow("in quotes") << "Unable to open '/in/a b.rtf' now" << "Unable to open '/in/a b.rtf' now"
                                   << "Unable to open now" + input;
        QTest::newRow("in brackets before the reason")
            << " Unable to open input file. Check file format. Could be a sharing violation: (/in/a b.rtf) - No such "
               "file or directory"
            << " Unable to open input file. Check file format. Could be a sharing violation: (/in/a b.rtf) - No such "
               "file or directory"
            << " Unable to open input file. Check file format. Could be a sharing violation - No such file or "
               "directory" + input;
        QTest::newRow("in brackets at the end")
            << " Unable to open input file. Check file format. Could be a sharing violation: (/in/a b.rtf)"
            << " Unable to open input file. Check file format. Could be a sharing violation: (/in/a b.rtf)"
            << " Unable to open input file. Check file format. Could be a sharing violation" + input;
        // After a gerund such as "loading" the path is replaced by "it", so the sentence still
        // reads.
        QTest::newRow("after a gerund") << "The office hung while loading /in/a b.rtf and was stopped."
                                        << "The office hung while loading /in/a b.rtf and was stopped."
                                        << "The office hung while loading it and was stopped." + input;
        QTest::newRow("starting the reason") << "Unable to launch application. - /in/a b.rtf: No such file or directory"
                                             << "Unable to launch application. - /in/a b.rtf: No such file or directory"
                                             << "Unable to launch application. - No such file or directory" + input;
        // The line keeps "\r\n" and capitalises "the" after the removed path; the window turns
        // "\r\n" into two spaces.
        QTest::newRow("starting a sentence")
            << "Invalid Input File type specified.\r\n/in/a b.rtf: the file's type is not one the task's input type "
               "covers."
            << "Invalid Input File type specified.  /in/a b.rtf: the file's type is not one the task's input type "
               "covers."
            << "Invalid Input File type specified.\r\nThe file's type is not one the task's input type covers."
                   + input;
        QTest::newRow("after the reason") << "Unable to open the input file. - No such file or directory - /in/a b.rtf"
                                          << "Unable to open the input file. - No such file or directory - /in/a b.rtf"
                                          << "Unable to open the input file. - No such file or directory" + input;
        // "/in/a b.rtf.png" only begins with the input path, so it is not a mention: both forms
        // keep it and append the input.
        QTest::newRow("a longer path") << "Unable to write /in/a b.rtf.png: No space left on device"
                                       << "Unable to write /in/a b.rtf.png: No space left on device" + input
                                       << "Unable to write /in/a b.rtf.png: No space left on device" + input;
        // Likewise "/old/in/a b.rtf" only ends with the input path, so it does not count as naming
        // it.
        QTest::newRow("a path ending in it") << "Unable to read /old/in/a b.rtf"
                                             << "Unable to read /old/in/a b.rtf" + input
                                             << "Unable to read /old/in/a b.rtf" + input;
        // With no mention anywhere, both forms append the input to the unchanged message.
        QTest::newRow("not named") << "Unable to open the input file. - No such file or directory"
                                   << "Unable to open the input file. - No such file or directory" + input
                                   << "Unable to open the input file. - No such file or directory" + input;
    }

    void statusNamesItsInputOnce()
    {
        QFETCH(QString, message);
        QFETCH(QString, window);
        QFETCH(QString, line);
        // Every case runs in both modes, each with a fresh harness, so row 1 is the only row
        // logged.
        for (const bool commandLine : {false, true}) {
            EngineHarness h;
            G_bCommandLineMode = commandLine;
            h.addTask("/in/*.rtf", "/out/*.pdf");
            clsConversionOptions item;
            item.sOriginalFile = QStringLiteral("/in/a b.rtf");
            item.sErr = message;
            LogConversionError(h.form, 1, item);
            // The record keeps what the log shows; on the command line, the
            // item's own message, which automation hands on.
            const QString status = commandLine ? message : window;
            QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Status), status);
            QCOMPARE(item.sErr, status);
            // The input column holds the path alone, whatever the status says.
            QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Input), QStringLiteral("/in/a b.rtf"));
            // LogRowLine is checked only in command-line mode, where its form differs from the
            // window's status.
            if (commandLine)
                QCOMPARE(LogRowLine(h.form.fgLog, 1), line);
        }
    }

    // No task is added, so row 30000 names no task row; the flags column then comes from header
    // row 0 of fgToDo, as "hdr" shows.
    void sliceReloadRowReadsTheHeaderFlags()
    {
        EngineHarness h;
        h.form.fgToDo.setTextMatrix(0, todocol::Flags, QStringLiteral("hdr"));
        clsConversionOptions item;
        LogConversionError(h.form, 30000, item);
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Flags), QStringLiteral("hdr"));
    }

    void passMarks_data()
    {
        // Result 0 gives "+"; both negative results, a failure code and -1 for a stop, give "-".
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("mark");
        QTest::newRow("success") << 0 << "+";
        QTest::newRow("failure") << -13 << "-";
        QTest::newRow("stop") << -1 << "-";
    }

    void passMarks()
    {
        QFETCH(int, result);
        QFETCH(QString, mark);
        EngineHarness h;
        h.addTask("/in/a");
        h.addTask("/in/b");
        int yields = 0;
        h.onDoEvents = [&] { ++yields; };

        // Marks row 2 only: row 1 keeps an empty mark, the grid's current row moves to 2, and the
        // event loop gets exactly one turn through onDoEvents.
        UpdatePassedCell(h.form, h.form.fgToDo, 2, result);

        QCOMPARE(h.passMarks(), (QStringList{"", mark}));
        QCOMPARE(h.form.fgToDo.Row(), 2);
        QCOMPARE(yields, 1);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI application created.
QTEST_GUILESS_MAIN(TestLogRows)
#include "test_log_rows.moc"
