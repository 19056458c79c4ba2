// The job loop over a task grid, with the task blocks replaced by a fake
// that records each call and answers as each test tells it.
#include "EngineHarness.h"
#include "TestUtil.h"

#include "engine/LogRows.h"
#include "engine/TaskRunners.h"
#include "jobs/JobFiles.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// A snapshot of one block call, taken on entry: the grid row, the task's input, the error fields
// the task arrived with, and the engine's resume index at that moment.
struct BlockCall
{
    int row = 0;
    QString input;
    int lErrOnEntry = 0;
    QString sErrOnEntry;
    int resumeIndex = 0;
};

// Stands in for PerformBlock. A behaviour keyed by the task's input
// decides the result; without one the task succeeds.
class FakeBlocks
{
public:
    // Installs itself as the engine's performBlock. The lambda captures this, so the FakeBlocks
    // must outlive every run started on the harness.
    explicit FakeBlocks(EngineHarness& h) : m_h(h)
    {
        h.engine.performBlock = [this](int row, clsConversionOptions& task) {
            // Recorded before the behaviour runs, so lErr and sErr show what the loop handed in,
            // not what the behaviour sets.
            calls << BlockCall{row, task.sOriginalFile, task.lErr, task.sErr, m_h.engine.lResumeFileIndex};
            // Keyed by the task's input text, which for a reload row is its description. A missing
            // key yields an empty function, and the task then succeeds with 0.
            const auto behaviour = behaviours.value(task.sOriginalFile);
            return behaviour ? behaviour(task) : 0;
        };
    }

    // Inputs in call order, used to compare which rows ran.
    QStringList inputs() const
    {
        QStringList out;
        for (const BlockCall& c : calls)
            out << c.input;
        return out;
    }

    QList<BlockCall> calls;
    QMap<QString, std::function<int(clsConversionOptions&)>> behaviours;

private:
    EngineHarness& m_h;
};

// Sets both error fields and returns the code, so a behaviour can fail in one line.
int fail(clsConversionOptions& task, int code, const QString& message)
{
    task.lErr = code;
    task.sErr = message;
    return code;
}

// A job file of task lines t<first>..t<last>, each a conversion of /in/t<k>.
QByteArray jobLines(int first, int last)
{
    // Every line begins with *^ and ends in CRLF; jobLines(3, 6) gives four tasks, /in/t3 to
    // /in/t6.
    QByteArray bytes;
    for (int k = first; k <= last; ++k)
        bytes += QStringLiteral("*^0^FALSE^75^100^0^0^0^\t\t%1\tC\t/in/t%1\t12\t\t/out/*.png\t8\tpng\t\t\r\n")
                     .arg(k)
                     .toUtf8();
    return bytes;
}

void addReloadRow(EngineHarness& h, const QString& jobFile, int startTask)
{
    // The grid ends with a trailing row, so the reload row is inserted at Rows() - 1, just before
    // it; the number column holds that same index.
    FlexGrid& grid = h.form.fgToDo;
    const int row = grid.Rows() - 1;
    // The description goes into the column the block reads as the task's input, which is why
    // behaviours are keyed by this text. The job file and start task follow at the end.
    grid.AddItem(QStringList{QString(), QStringLiteral(" "), QString::number(row), QStringLiteral("S1"),
                             QStringLiteral("Reload conversion job start at task %1").arg(startTask),
                             QStringLiteral("0"), QStringLiteral("0"), jobFile, QString::number(startTask)}
                     .join(u'\t'),
                 row);
}

} // namespace

class TestJobLoop : public QObject
{
    Q_OBJECT

private slots:
    void runsEveryRowMarksItAndKeepsTheLatestFailure()
    {
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        h.addTask("/in/b");
        h.addTask("/in/c");
        // Only b fails; a and c take the default success.
        blocks.behaviours["/in/b"] = [](clsConversionOptions& t) {
            return fail(t, -13, QStringLiteral("Unable to save output file."));
        };

        ConversionJobBegin(h.engine);

        // The failure does not stop the job: every row runs and is marked by its own result.
        QCOMPARE(blocks.inputs(), (QStringList{"/in/a", "/in/b", "/in/c"}));
        QCOMPARE(h.passMarks(), (QStringList{"+", "-", "+"}));
        // The task after a failure starts clean, yet the run still reports
        // the failure at its end.
        QCOMPARE(blocks.calls[2].lErrOnEntry, 0);
        QVERIFY(blocks.calls[2].sErrOnEntry.isEmpty());
        QCOMPARE(h.panels[statuspanel::Status], QStringLiteral("!!! Error:  Unable to save output file."));
        QCOMPARE(h.panels[statuspanel::TaskRow], QStringLiteral("-"));
        QCOMPARE(h.panels[statuspanel::RunState], QStringLiteral(" 100 Percent Complete "));
        QVERIFY(h.timerEnabled);
        // Signs of a finished run: the timer is enabled and the run-state picture is set.
        // Afterwards the form is no longer running and control events are no longer suppressed.
        QCOMPARE(h.runStatePicture, 9);
        QVERIFY(!h.form.bRunning);
        QVERIFY(!G_bSuppressControlEvents);
        // The menus are refreshed more than once during the run, so only a lower bound is checked.
        QVERIFY(h.menuUpdates >= 2);
    }

    void startRow_data()
    {
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"/in/a", "/in/b", "/in/c"};
        // In the window, a partly marked grid resumes at its first empty mark, while a fully
        // marked grid starts over from row 1.
        QTest::newRow("window resumes at the first unmarked row")
            << false << QStringList{"+", "", ""} << QStringList{"/in/b", "/in/c"};
        QTest::newRow("window rewinds a finished job") << false << QStringList{"+", "-", "+"} << all;
        // From the command line the marks are ignored and every row runs.
        QTest::newRow("command line starts at row 1") << true << QStringList{"+", "", ""} << all;
        QTest::newRow("command line runs a finished job again") << true << QStringList{"+", "-", "+"} << all;
    }

    void startRow()
    {
        QFETCH(bool, commandLine);
        QFETCH(QStringList, marks);
        QFETCH(QStringList, expected);
        EngineHarness h;
        FakeBlocks blocks(h);
        // Rows get the inputs /in/a, /in/b and /in/c from their index, with the mark the data row
        // gives.
        for (int i = 0; i < marks.size(); ++i)
            h.addTask(QStringLiteral("/in/") + QChar(u'a' + i), QStringLiteral("/out/*.png"), QStringLiteral("C"),
                      marks[i]);
        G_bCommandLineMode = commandLine;

        ConversionJobBegin(h.engine);

        QCOMPARE(blocks.inputs(), expected);
        QCOMPARE(h.passMarks(), (QStringList{"+", "+", "+"}));
        // The attention signs of a finished run belong to the window.
        QCOMPARE(h.timerEnabled, !commandLine);
        QCOMPARE(h.panels[statuspanel::RunState].contains(QStringLiteral("100")), !commandLine);
    }

    // A task that returns the stop code is marked failed and ends the job:
    // no later task runs, and no sign of a finished run follows. Any other
    // failure fails its own row and the job goes on.
    void theStopCodeEndsTheJob_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("the stop code") << kStopCode;
        QTest::newRow("another failure") << -2;
    }

    void theStopCodeEndsTheJob()
    {
        QFETCH(int, code);
        // Any code other than kStopCode, here -2, fails only its own row.
        const bool stops = code == kStopCode;
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        h.addTask("/in/b");
        h.addTask("/in/c");
        blocks.behaviours["/in/b"] = [code](clsConversionOptions& t) { return fail(t, code, "FILE_RENAME_ERROR"); };

        // The start returns false exactly when the stop code ended the job.
        QCOMPARE(ConversionJobBegin(h.engine), !stops);

        if (stops) {
            QCOMPARE(blocks.inputs(), (QStringList{"/in/a", "/in/b"}));
            QCOMPARE(h.passMarks(), (QStringList{"+", "-", ""}));
            // lStopCodeRow records the grid row of the stopping task, 2 for /in/b; without a stop
            // it stays 0.
            QCOMPARE(h.engine.lStopCodeRow, 2);
        } else {
            QCOMPARE(blocks.inputs(), (QStringList{"/in/a", "/in/b", "/in/c"}));
            QCOMPARE(h.passMarks(), (QStringList{"+", "-", "+"}));
            QCOMPARE(h.engine.lStopCodeRow, 0);
        }
        QCOMPARE(h.panels[statuspanel::Status], QStringLiteral("!!! Error:  FILE_RENAME_ERROR"));
        QCOMPARE(h.timerEnabled, !stops);
        QCOMPARE(h.panels[statuspanel::RunState].contains(QStringLiteral("Percent")), !stops);
        // Ended, not paused.
        QVERIFY(!h.panels[statuspanel::RunState].contains(QStringLiteral("Pause")));
        QVERIFY(!h.form.bRunning);

        // The next run goes on after the row that ended the job.
        blocks.calls.clear();
        blocks.behaviours.clear();
        QVERIFY(ConversionJobBegin(h.engine));
        // After a stop, the next run starts after the recorded row, so only /in/c runs, and the
        // record is reset. After a finished job every row is marked and the run starts over.
        QCOMPARE(blocks.inputs(), stops ? QStringList{"/in/c"} : (QStringList{"/in/a", "/in/b", "/in/c"}));
        QCOMPARE(h.engine.lStopCodeRow, 0);
    }

    void reloadRowContinuesAtRowOneOfTheNextSlice()
    {
        QTemporaryDir dir;
        // Holds tasks 1 to 6, so reloading at task 3 gives a slice of four, more than the two task
        // rows the grid held.
        const QString job = dir.filePath("big.krj");
        // The next slice is longer than the first one.
        QVERIFY(testutil::writeFile(job, jobLines(1, 6)));
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        h.addTask("/in/b");
        addReloadRow(h, job, 3);
        // The reload row runs for real; the conversions are faked.
        blocks.behaviours["Reload conversion job start at task 3"] = [&h](clsConversionOptions& t) {
            // Forwards to the real PerformBlock with row 3, the reload row's index (header, a, b,
            // then the reload row), so the job file is really loaded.
            return PerformBlock(h.engine, 3, t);
        };

        ConversionJobBegin(h.engine);

        // The grid is replaced by the slice and the loop carries on at its row 1, running t3 to t6
        // without going back to a or b.
        QCOMPARE(blocks.inputs(), (QStringList{"/in/a", "/in/b", "Reload conversion job start at task 3",
                                               "/in/t3", "/in/t4", "/in/t5", "/in/t6"}));
        QCOMPARE(blocks.calls[3].row, 1);
        // Row 1 of the new grid shows task number 3, the first task of the slice.
        QCOMPARE(h.form.fgToDo.TextMatrix(1, todocol::Number), QStringLiteral("3"));
        // Marks are read from the new grid, hence four, all passed.
        QCOMPARE(h.passMarks(), (QStringList{"+", "+", "+", "+"}));
        // The successful reload leaves no log row.
        QCOMPARE(h.logRows(), 0);
        QVERIFY(h.timerEnabled);
    }

    void reloadOfAMissingJobFileFailsItsRowOnce()
    {
        QTemporaryDir dir;
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        // This job file is never written, so the reload must fail.
        addReloadRow(h, dir.filePath("gone.krj"), 2);
        blocks.behaviours["Reload conversion job start at task 2"] = [&h](clsConversionOptions& t) {
            return PerformBlock(h.engine, 2, t);
        };

        ConversionJobBegin(h.engine);

        // Two calls, /in/a and the reload row once; the failing reload is not retried.
        QCOMPARE(blocks.calls.size(), 2);
        QCOMPARE(h.passMarks(), (QStringList{"+", "-"}));
        QCOMPARE(h.logRows(), 1);
        // The single log row names the missing job file.
        QVERIFY(h.form.fgLog.TextMatrix(1, todocol::Status).contains(dir.filePath("gone.krj")));
    }

    void pauseStopsAtOnceAndResumesTheInterruptedRow()
    {
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        h.addTask("/in/b");
        h.addTask("/in/c");
        // Pause clicked while the task's third file converts.
        blocks.behaviours["/in/b"] = [&h](clsConversionOptions&) {
            // Pauses only on the first visit; on the resumed run the index arrives as 3 and the
            // block just succeeds.
            if (h.engine.lResumeFileIndex == 0) {
                ConversionJobPause(h.engine);
                // Stands for a block stopped at the task's third file.
                h.engine.lResumeFileIndex = 3;
            }
            return 0;
        };

        ConversionJobBegin(h.engine);

        QCOMPARE(blocks.inputs(), (QStringList{"/in/a", "/in/b"}));
        // The interrupted row stays unmarked, /in/c never starts, and the resume index survives
        // the end of the run.
        QCOMPARE(h.passMarks(), (QStringList{"+", "", ""}));
        QCOMPARE(h.panels[statuspanel::RunState], QStringLiteral("Pause"));
        QVERIFY(!h.timerEnabled);
        QVERIFY(!h.form.bRunning);
        QCOMPARE(h.engine.lResumeFileIndex, 3);

        blocks.calls.clear();
        ConversionJobBegin(h.engine);

        // The resumed run restarts the paused row at its index, then clears the index, so the next
        // row starts at 0.
        QCOMPARE(blocks.inputs(), (QStringList{"/in/b", "/in/c"}));
        QCOMPARE(blocks.calls[0].resumeIndex, 3);
        QCOMPARE(blocks.calls[1].resumeIndex, 0);
        QCOMPARE(h.passMarks(), (QStringList{"+", "+", "+"}));
        QCOMPARE(h.engine.lResumeFileIndex, 0);
    }

    // A file that failed before the Pause stays in the log across the
    // resumed run and marks its task "-" when the task completes; the run
    // still ends with the error and the percent of a finished job.
    void aFailureBeforeAPauseDecidesTheResumedTasksMark()
    {
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        h.addTask("/in/b");
        h.addTask("/in/c");
        // The failure is logged against a file inside the task, then copied into the task's own
        // error fields before the Pause.
        blocks.behaviours["/in/a"] = [&h](clsConversionOptions& t) {
            clsConversionOptions item = t;
            item.sOriginalFile = QStringLiteral("/in/a/1.pdf");
            fail(item, -10, QStringLiteral("Unable to open the input file."));
            LogConversionError(h.form, 1, item);
            t.lErr = item.lErr;
            t.sErr = item.sErr;
            ConversionJobPause(h.engine);
            // A nonzero resume index means the task was cut short, so its row stays unmarked even
            // though it returned -10.
            h.engine.lResumeFileIndex = 2;
            return item.lErr;
        };
        ConversionJobBegin(h.engine);
        QCOMPARE(h.passMarks(), (QStringList{"", "", ""}));
        QCOMPARE(h.logRows(), 1);

        // The rest of the first task's files pass.
        blocks.behaviours["/in/a"] = [](clsConversionOptions&) { return 0; };
        // The last task fails and logs itself, which gives the second log row.
        blocks.behaviours["/in/c"] = [&h](clsConversionOptions& t) {
            fail(t, -13, QStringLiteral("Unable to save output file."));
            LogConversionError(h.form, 3, t);
            return t.lErr;
        };
        ConversionJobBegin(h.engine);
        // /in/a passes on resume but is marked -, because its log row from before the Pause
        // survived.
        QCOMPARE(h.passMarks(), (QStringList{"-", "+", "-"}));
        QCOMPARE(h.logRows(), 2);
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Input), QStringLiteral("/in/a/1.pdf"));
        QCOMPARE(h.form.fgLog.TextMatrix(2, todocol::Input), QStringLiteral("/in/c"));
        QCOMPARE(h.panels[statuspanel::RunState], QStringLiteral(" 100 Percent Complete "));

        // Paused again, once the first task is done: its mark stays, the
        // log too; only a run from the top starts a new log.
        ConversionJobRewind(h.engine);
        // Rewind empties the log, so the rows below count only this run's failure.
        QCOMPARE(h.logRows(), 0);
        // Pauses, then fails, with the resume index left at 0, so the task counts as finished and
        // gets its - mark.
        blocks.behaviours["/in/b"] = [&h](clsConversionOptions& t) {
            ConversionJobPause(h.engine);
            fail(t, -10, QStringLiteral("Unable to open the input file."));
            LogConversionError(h.form, 2, t);
            return t.lErr;
        };
        ConversionJobBegin(h.engine);
        QCOMPARE(h.passMarks(), (QStringList{"+", "-", ""}));
        blocks.behaviours.clear();
        ConversionJobBegin(h.engine);
        // Continuing after a Pause keeps the log, so there is still one row.
        QCOMPARE(h.passMarks(), (QStringList{"+", "-", "+"}));
        QCOMPARE(h.logRows(), 1);
        // The status bar names the input that failed, as its log row does.
        QCOMPARE(h.panels[statuspanel::Status], QStringLiteral("!!! Error:  Unable to open the input file. - /in/b"));
    }

    void pauseAfterATaskFinishedMarksItAndStops()
    {
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        h.addTask("/in/b");
        h.addTask("/in/c");
        // A failed task with a Pause pending still stops the job at once.
        blocks.behaviours["/in/b"] = [&h](clsConversionOptions& t) {
            ConversionJobPause(h.engine);
            // With the resume index still 0, the row is marked - before the Pause takes effect,
            // and /in/c is left for the next run.
            return fail(t, -10, "Unable to open the input file.");
        };

        ConversionJobBegin(h.engine);
        QCOMPARE(h.passMarks(), (QStringList{"+", "-", ""}));
        // There is nothing to resume inside a row, so the next run starts at /in/c.
        QCOMPARE(h.engine.lResumeFileIndex, 0);

        blocks.calls.clear();
        blocks.behaviours.clear();
        ConversionJobBegin(h.engine);
        QCOMPARE(blocks.inputs(), (QStringList{"/in/c"}));
    }

    void resumeIndexAppliesToItsOwnRowOnly()
    {
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        h.addTask("/in/b");
        blocks.behaviours["/in/a"] = [&h](clsConversionOptions&) {
            if (h.engine.lResumeFileIndex == 0) {
                ConversionJobPause(h.engine);
                // Row 1 pauses with index 7.
                h.engine.lResumeFileIndex = 7;
            }
            return 0;
        };
        ConversionJobBegin(h.engine);
        QCOMPARE(h.passMarks(), (QStringList{"", ""}));

        // The paused row was edited into another task meanwhile.
        h.form.fgToDo.setTextMatrix(1, todocol::Input, QStringLiteral("/in/z"));
        blocks.calls.clear();
        ConversionJobBegin(h.engine);
        QCOMPARE(blocks.inputs(), (QStringList{"/in/z", "/in/b"}));
        // The edited row runs from its first file: the index belonged to the task that was paused
        // there, not to the row number.
        QCOMPARE(blocks.calls[0].resumeIndex, 0);
    }

    void pauseIsIgnoredWhileItsCommandIsDisabled()
    {
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        h.addTask("/in/b");
        // The hook reports the Pause command as disabled, so the Pause call inside the block has
        // no effect.
        h.engine.hooks.bPauseEnabled = [] { return false; };
        blocks.behaviours["/in/a"] = [&h](clsConversionOptions&) {
            ConversionJobPause(h.engine);
            return 0;
        };

        ConversionJobBegin(h.engine);

        QCOMPARE(blocks.inputs(), (QStringList{"/in/a", "/in/b"}));
        QCOMPARE(h.passMarks(), (QStringList{"+", "+"}));
    }

    void pauseEndsAnActiveSchedule()
    {
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        bool scheduleStopped = false;
        // With a schedule active, a Pause must also call StopSchedule.
        h.engine.hooks.bSchedularEnabled = [] { return true; };
        h.engine.hooks.StopSchedule = [&] { scheduleStopped = true; };
        blocks.behaviours["/in/a"] = [&h](clsConversionOptions&) {
            ConversionJobPause(h.engine);
            return 0;
        };

        ConversionJobBegin(h.engine);

        QVERIFY(scheduleStopped);
        // A paused run leaves the timer off.
        QVERIFY(!h.timerEnabled);
    }

    void errorRaisedInABlockEndsTheRunCleanly()
    {
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        h.addTask("/in/b");
        h.addTask("/in/c");
        // Fails by throwing an exception, not by returning a code.
        blocks.behaviours["/in/b"] = [](clsConversionOptions&) -> int { throw std::runtime_error("grid broke"); };

        ConversionJobBegin(h.engine);

        QCOMPARE(blocks.inputs(), (QStringList{"/in/a", "/in/b"}));
        // The raising row is left unmarked and /in/c never runs. The message is shown once, put in
        // the status bar and kept in sRunAbortError.
        QCOMPARE(h.passMarks(), (QStringList{"+", "", ""}));
        QCOMPARE(h.shownErrors, (QStringList{"grid broke"}));
        QVERIFY(h.panels[statuspanel::Status].endsWith(QStringLiteral("grid broke")));
        QCOMPARE(h.engine.sRunAbortError, QStringLiteral("grid broke"));
        QVERIFY(!h.form.bRunning);
        // The run flags are reset as after a normal end.
        QVERIFY(!G_bSuppressControlEvents);
        QVERIFY(!h.timerEnabled);
    }

    void startChecksCanRefuseTheRun()
    {
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        // The dirty-item check refuses the first start.
        h.engine.hooks.bCheckToUpdateDirtyConversionItem = [] { return false; };
        ConversionJobBegin(h.engine);
        // Cleared, so that the second refusal comes from the zero-items check alone.
        h.engine.hooks.bCheckToUpdateDirtyConversionItem = {};
        h.engine.hooks.bCheckToZeroConversionItems = [] { return true; };
        ConversionJobBegin(h.engine);

        // Neither start reaches a block or leaves the form running.
        QVERIFY(blocks.calls.isEmpty());
        QVERIFY(!h.form.bRunning);
    }

    void elapsedSecondsUseTheUsersDecimalsWithoutGroups_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << "en_US" << "1234.6";
        QTest::newRow("German") << "de_DE" << "1234,6";
    }

    void elapsedSecondsUseTheUsersDecimalsWithoutGroups()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // The default locale is saved here and restored right after the run, before any compare
        // can end the test and leave it changed.
        const QLocale was;
        QLocale::setDefault(QLocale(locale));
        EngineHarness h;
        FakeBlocks blocks(h);
        h.addTask("/in/a");
        blocks.behaviours["/in/a"] = [&h](clsConversionOptions&) {
            // 1234567 clock units become 1234.567 seconds, shown with one decimal as 1234.6 and
            // with no group separator in either locale.
            h.clock += 1234567;
            h.engine.ShowElapsed();
            return 0;
        };
        ConversionJobBegin(h.engine);
        QLocale::setDefault(was);
        // German uses a comma as the decimal point.
        QCOMPARE(h.panels[statuspanel::Elapsed], expected);
    }

    void rewindClearsMarksResumePointAndLog()
    {
        EngineHarness h;
        // The rows come in with marks, a log row, a resume index and an enabled timer, all of
        // which Rewind must clear.
        h.addTask("/in/a", "/out/*.png", "C", "+");
        h.addTask("/in/b", "/out/*.png", "C", "-");
        clsConversionOptions failed;
        failed.sErr = QStringLiteral("bad");
        LogConversionError(h.form, 2, failed);
        h.engine.lResumeFileIndex = 4;
        h.timerEnabled = true;

        ConversionJobRewind(h.engine);

        QCOMPARE(h.passMarks(), (QStringList{"", ""}));
        QCOMPARE(h.engine.lResumeFileIndex, 0);
        QCOMPARE(h.logRows(), 0);
        // Rewind also selects row 1.
        QCOMPARE(h.form.fgToDo.Row(), 1);
        QVERIFY(!h.timerEnabled);
        QVERIFY(!G_bSuppressControlEvents);
    }

    // Open of a file that is not there or is no job keeps the job that was
    // there whole: its tasks and marks, its file name, its unsaved changes,
    // its log and where a Pause left it. A job, or a damaged one whose rows
    // before the damage are loaded, takes its place.
    void openKeepsTheJobUnlessAnotherTakesItsPlace_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // "missing": no file at all
        QTest::addColumn<QString>("name");     // the job's file name afterwards; "{path}" for the file opened
        QTest::addColumn<QStringList>("inputs");
        const QStringList kept = {"/in/a", "/in/b"};
        // A file that is not a job, or no file at all, keeps the old job's name.
        QTest::newRow("missing") << QByteArray("missing") << "/jobs/kept.KRJ" << kept;
        QTest::newRow("empty") << QByteArray() << "/jobs/kept.KRJ" << kept;
        QTest::newRow("plain text") << QByteArray("Things to do:\n- call Ann\n") << "/jobs/kept.KRJ" << kept;
        QTest::newRow("NUL bytes") << QByteArray(64, '\0') << "/jobs/kept.KRJ" << kept;
        QTest::newRow("a job") << jobLines(1, 1) << "{path}" << QStringList{"/in/t1"};
        // The second line's input holds a NUL byte; sizeof less one drops only the terminating NUL
        // and keeps the one inside.
        const char nul[] = "\t\t1\tC\t/in/t1\t12\r\n\t\t2\tC\t/in/t\0002\t12\r\n";
        // A damaged job loads the rows before the damage, and the file name becomes * instead of
        // the path.
        QTest::newRow("damaged job") << QByteArray(nul, sizeof nul - 1) << "*" << QStringList{"/in/t1"};
    }

    void openKeepsTheJobUnlessAnotherTakesItsPlace()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QStringList, inputs);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("opened.KRJ"));
        if (bytes != "missing")
            QVERIFY(testutil::writeFile(path, bytes));
        EngineHarness h;
        h.addTask("/in/a", "/out/*.png", "C", "+");
        h.addTask("/in/b");
        clsConversionOptions failed;
        failed.sErr = QStringLiteral("bad");
        // State a kept job must carry through: a log row, a resume row and file index, the file
        // name and the ask-to-save flag.
        LogConversionError(h.form, 1, failed);
        h.engine.lResumeRow = 2;
        h.engine.lResumeFileIndex = 3;
        h.form.sConversionJobFileName = QStringLiteral("/jobs/kept.KRJ");
        h.form.bAskToSaveKRJFileBeforeExit = true;

        const JobLoadResult loaded = ConversionJobOpen(h.engine, path);

        QStringList loadedInputs;
        // Skips the header row and the final trailing row.
        for (int r = 1; r < h.form.fgToDo.Rows() - 1; ++r)
            loadedInputs << h.form.fgToDo.TextMatrix(r, todocol::Input);
        QCOMPARE(loadedInputs, inputs);
        // {path} is replaced by the opened path before comparing; other names compare as given.
        QCOMPARE(h.form.sConversionJobFileName, name.replace(QStringLiteral("{path}"), path));
        const bool keptWhole = name == QLatin1String("/jobs/kept.KRJ");
        // Complete is reported only for bytes beginning with *^, the form jobLines writes.
        QCOMPARE(loaded == JobLoadResult::Complete, bytes.startsWith("*^"));
        // When another job takes the place, the ask-to-save flag, the log and the resume point are
        // all reset.
        QCOMPARE(h.form.bAskToSaveKRJFileBeforeExit, keptWhole);
        QCOMPARE(h.logRows(), keptWhole ? 1 : 0);
        QCOMPARE(h.engine.lResumeRow, keptWhole ? 2 : 0);
        QCOMPARE(h.engine.lResumeFileIndex, keptWhole ? 3 : 0);
        if (keptWhole)
            QCOMPARE(h.passMarks(), (QStringList{"+", ""}));
    }
};

// Runs without a GUI; the moc include supplies this file's Q_OBJECT code.
QTEST_GUILESS_MAIN(TestJobLoop)
#include "test_job_loop.moc"
