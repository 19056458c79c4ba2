// The window keeps the user's tasks: the editor shows the task of the
// current row after whatever moved it (a run, a pause, Rewind, Add, Delete,
// Open, New, a tab switch), an edit not yet written stays and goes to the
// task it came from, also through a scheduled run that reloads the job with
// that task in another row, the
// image options chosen are part of that edit, a task that is refused leaves
// the job unchanged, a paused single task resumes where it stopped, the
// status bar says when items failed, and where the unsaved job that a
// scheduled run replaced was kept.
#include "core/Globals.h"
#include "engine/JobEngine.h"
#include "engine/LogRows.h"
#include "jobs/FlexGrid.h"
#include "jobs/GridSetup.h"
#include "jobs/MainFormState.h"
#include "jobs/clsMRU.h"
#include "scheduler/SchedulerModel.h"
#include "scheduler/frmScheduler.h"
#include "ui/ElidedLabel.h"
#include "ui/FormUtilities.h"
#include "ui/GridView.h"
#include "ui/TaskEditor.h"
#include "ui/frmConversionOptions.h"
#include "ui/frmMain.h"
#include "ui/frmMainMDI.h"
#include "PersonAtWindow.h"
#include "MainWindowRun.h"
#include "TestUtil.h"
#include "WindowTestDoubles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <functional>

namespace {

QByteArray pdfTaskLine(int number, const QString& pdf, const QString& png)
{
    return (QStringLiteral("*^0^FALSE^75^36^0^0^0^\t\t") + QString::number(number) + QStringLiteral("\tC\t") + pdf
            + QStringLiteral("\t12\tPDF\t") + png + QStringLiteral("\t8\tpng\t\t\r\n"))
        .toUtf8();
}

const QByteArray kNewTaskLine = "\t\t*\t\t\t\t\t\t\t\t\t\r\n";

// A task converting a DOCX document to PDF/A, with the given option string.
QByteArray docxTaskLine(int number, const QString& options, const QString& docx, const QString& pdf)
{
    return (options + QStringLiteral("\t\t") + QString::number(number) + QStringLiteral("\tC\t") + docx
            + QStringLiteral("\t13\tDOCX\t") + pdf + QStringLiteral("\t14\tpdf\t\t\r\n"))
        .toUtf8();
}

// The cells of a job file's line, without its line end.
QStringList lineCells(const QByteArray& line)
{
    QStringList cells = QString::fromUtf8(line).remove(u'\r').split(u'\t');
    if (!cells.isEmpty() && cells.constLast().isEmpty())
        cells.removeLast();   // every cell ends with a TAB
    return cells;
}

// Sets the pages and the resolution in the image options dialog that the
// next step opens, and applies them.
void chooseImageOptions(const QString& pages, const QString& resolution)
{
    answerModal([pages, resolution](QWidget* modal) {
        auto* dialog = qobject_cast<frmConversionOptions*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        for (const auto& [edit, text] : {std::pair{dialog->txtTiffPagesToDo, pages},
                                         std::pair{dialog->txtResolution, resolution}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        QTest::mouseClick(dialog->cmdDone, Qt::LeftButton);
    });
}

QStringList column(const FlexGrid& grid, int col)
{
    QStringList texts;
    for (int r = 1; r <= grid.Rows() - 2; ++r)
        texts << grid.TextMatrix(r, col);
    return texts;
}

std::filesystem::file_time_type writeTime(const QString& path)
{
    return std::filesystem::last_write_time(path.toStdString());
}

} // namespace

class TestWindowKeepsTasks : public QObject
{
    Q_OBJECT

    WindowUser m_user;

    QString pdf() const { return testutil::corpusFile(QStringLiteral("pdf/minimal-document.pdf")); }

    int withWindow(const QStringList& arguments, const std::function<void(frmMainMDI&)>& body)
    {
        return m_user.withWindow(arguments, body);
    }

    QString writeJob(const QString& name, const QByteArray& lines)
    {
        const QString path = m_user.path(QStringLiteral("home/") + name);
        return testutil::writeFile(path, lines + kNewTaskLine) ? path : QString();
    }

    // Tasks A and B, each one PDF to PNG.
    QString twoTaskJob(const QString& name)
    {
        return writeJob(name, pdfTaskLine(1, m_user.path(QStringLiteral("in/a.pdf")), m_user.path(QStringLiteral("out/a.png")))
                                  + pdfTaskLine(2, m_user.path(QStringLiteral("in/b.pdf")),
                                                m_user.path(QStringLiteral("out/b.png"))));
    }

    static void clickToolbar(frmMain& main, const char* key)
    {
        QTest::mouseClick(main.tbMain->widgetForAction(main.toolbarButton(QString::fromLatin1(key))), Qt::LeftButton);
    }

    // F8, then in the scheduler: the job file, every hour, Begin, Done.
    static void beginHourlySchedule(frmMain& main, const QString& job)
    {
        frmScheduler& scheduler = *main.frmSched();
        QTimer::singleShot(0, &scheduler, [&scheduler, job] {
            scheduler.optTimeBased->click();
            scheduler.txtHours->setText(QStringLiteral("1"));
            scheduler.cbScheduledJobFile->setEditText(job);
            scheduler.cmdStartTimer->click();
            scheduler.cmdDone->click();
        });
        main.menuItem(QStringLiteral("mnuScheduleConversionJob"))->trigger();
        QVERIFY(scheduler.model().Timer1Enabled());
    }

    // The schedule's next run, brought forward rather than waited for.
    static void runScheduleNow(frmMain& main)
    {
        SchedulerModel& schedule = main.frmSched()->model();
        schedule.dtTimeTarget = schedule.Now();
        schedule.Timer1_Timer();
    }

    // Saves the job under a new name and gives back its task lines' inputs.
    QStringList savedInputs(frmMain& main, const QString& name)
    {
        const QString path = m_user.path(QStringLiteral("home/") + name);
        m_user.chooser.paths = {path};
        main.menuItem(QStringLiteral("mnuSaveConversionJobAs"))->trigger();
        QStringList inputs;
        for (const QByteArray& line : testutil::readFile(path).split('\n')) {
            const QList<QByteArray> cells = line.split('\t');
            if (cells.size() > 4 && cells.at(3) == "C")
                inputs << QString::fromUtf8(cells.at(4));
        }
        return inputs;
    }

private slots:
    void initTestCase()
    {
        m_user.setUp({QStringLiteral("out"), QStringLiteral("in")});
        TESSAVIEW_REQUIRE_CORPUS(QStringLiteral("pdf/minimal-document.pdf"), QStringLiteral("pdf/pdflatex-4-pages.pdf"));
        for (const char* name : {"in/a.pdf", "in/b.pdf", "in/typed.pdf", "in/other.pdf", "in/pdfs/c.pdf"})
            QVERIFY(QDir().mkpath(QFileInfo(m_user.path(QString::fromLatin1(name))).path())
                    && QFile::copy(pdf(), m_user.path(QString::fromLatin1(name))));
        QVERIFY(testutil::writeFile(m_user.path(QStringLiteral("in/report.docx")), "x"));
    }

    void init()
    {
        m_user.reset();
    }

    void cleanup() { m_user.reportIfFailed(); }

    void cleanupTestCase() { m_user.tearDown(); }

    // Whatever moved the current row, an edit and Update change the task
    // the editor showed and no other, and the job saved then holds every
    // task once. An edit made before the row moved stays in the editor and
    // goes to its own task.
    void updateChangesTheTaskShown_data()
    {
        QTest::addColumn<int>("clicked");        // the row clicked before the steps
        // F run, R Rewind, E edit the task shown, P a run paused at once, T a
        // run during which the task shown is edited
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("shown");          // the task the editor shows then
        QTest::newRow("run from task 1 ends on task 2") << 1 << "F" << 2;
        QTest::newRow("run then Rewind") << 2 << "FR" << 1;
        QTest::newRow("run paused in task 1") << 2 << "P" << 1;
        QTest::newRow("edit of task 2 kept over Rewind") << 2 << "FER" << 2;
        QTest::newRow("edit of task 1 typed during the run") << 1 << "T" << 1;
    }

    void updateChangesTheTaskShown()
    {
        QFETCH(int, clicked);
        QFETCH(QString, steps);
        QFETCH(int, shown);
        const QString job = twoTaskJob(QStringLiteral("update.KRJ"));
        const QString edited = m_user.path(QStringLiteral("out/edited.png"));
        const int status = withWindow({}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            const FlexGrid& grid = main.form().fgToDo;
            main.ConversionJobOpen(job);
            const QStringList inputs = column(grid, todocol::Input);
            const QStringList outputs = column(grid, todocol::Output);
            clickRow(main.fgToDo, clicked);
            QCOMPARE(editor.cbOriginalFile->currentText(), inputs.at(clicked - 1));
            for (const QChar step : steps) {
                if (step == u'F') {
                    clickToolbar(main, "keyConvert");
                    QCOMPARE(column(grid, todocol::Pass), (QStringList{"+", "+"}));
                } else if (step == u'P') {
                    QTimer::singleShot(0, &main, [&] { clickToolbar(main, "keyPause"); });
                    clickToolbar(main, "keyConvert");
                    QCOMPARE(frame.statusPanelText(6), QStringLiteral("Pause"));
                } else if (step == u'T') {
                    QTimer::singleShot(0, &main, [&] { typeInto(editor.cbTargetFile, edited); });
                    clickToolbar(main, "keyConvert");
                    QCOMPARE(column(grid, todocol::Pass), (QStringList{"+", "+"}));
                    QCOMPARE(editor.cbTargetFile->currentText(), edited);
                } else if (step == u'R') {
                    clickToolbar(main, "keyRewind");
                    QCOMPARE(grid.Row(), 1);
                } else if (step == u'E') {
                    typeInto(editor.cbTargetFile, edited);
                }
            }
            QCOMPARE(editor.cbOriginalFile->currentText(), inputs.at(shown - 1));
            if (!steps.contains(u'E') && !steps.contains(u'T'))
                typeInto(editor.cbTargetFile, edited);
            QVERIFY(editor.cmdUpdate->isEnabled());
            QTest::mouseClick(editor.cmdUpdate, Qt::LeftButton);
            QCOMPARE(m_user.sink.shown, QStringList());

            QStringList expected = outputs;
            expected[shown - 1] = edited;
            QCOMPARE(column(grid, todocol::Output), expected);
            QCOMPARE(column(grid, todocol::Input), inputs);
            QCOMPARE(grid.Row(), shown);
            QVERIFY(!editor.cmdUpdate->isEnabled());
            QCOMPARE(savedInputs(main, QStringLiteral("update-saved.KRJ")), inputs);
        });
        QCOMPARE(status, 0);
    }

    // Leaving the task page and coming back keeps an edit not yet written;
    // Update is enabled exactly while the editor differs from its row, also
    // when a change was typed back.
    void tabSwitchKeepsTheEdit()
    {
        const QString job = twoTaskJob(QStringLiteral("tabs.KRJ"));
        const QString typed = m_user.path(QStringLiteral("in/typed.pdf"));
        const int status = withWindow({}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            const FlexGrid& grid = main.form().fgToDo;
            main.ConversionJobOpen(job);
            clickRow(main.fgToDo, 2);
            QVERIFY(!editor.cmdUpdate->isEnabled());
            // Unchanged, the editor shows its row again after the switch.
            QTest::keyClick(main.fgToDo, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(main.selectedTab(), 2);
            QTest::keyClick(main.fgLog, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(main.selectedTab(), 1);
            QCOMPARE(editor.cbOriginalFile->currentText(), grid.TextMatrix(2, todocol::Input));
            QVERIFY(!editor.cmdUpdate->isEnabled());

            typeInto(editor.cbOriginalFile, typed);
            QVERIFY(editor.cmdUpdate->isEnabled());
            QTest::keyClick(editor.cbOriginalFile->lineEdit(), Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(main.selectedTab(), 2);
            QTest::keyClick(main.fgLog, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(main.selectedTab(), 1);
            QCOMPARE(editor.cbOriginalFile->currentText(), typed);
            QVERIFY(editor.cmdUpdate->isEnabled());
            QCOMPARE(m_user.sink.shown, QStringList());
            QTest::mouseClick(editor.cmdUpdate, Qt::LeftButton);
            QCOMPARE(grid.TextMatrix(2, todocol::Input), typed);
            QCOMPARE(grid.TextMatrix(1, todocol::Input), m_user.path(QStringLiteral("in/a.pdf")));
            QVERIFY(!editor.cmdUpdate->isEnabled());

            // A change typed back is no change: Update goes off, and leaving
            // the task asks nothing.
            const QString output = grid.TextMatrix(2, todocol::Output);
            typeInto(editor.cbTargetFile, m_user.path(QStringLiteral("out/elsewhere.png")));
            QVERIFY(editor.cmdUpdate->isEnabled());
            typeInto(editor.cbTargetFile, output);
            QVERIFY(!editor.cmdUpdate->isEnabled());
            clickRow(main.fgToDo, 1);
            QCOMPARE(m_user.sink.shown, QStringList());
            clickRow(main.fgToDo, 2);

            // Leaving the task with No: the editor shows the row entered
            // and Update is off again.
            typeInto(editor.cbOriginalFile, m_user.path(QStringLiteral("in/other.pdf")));
            m_user.sink.answers = {MessageAnswer::No};
            clickRow(main.fgToDo, 1);
            QCOMPARE(editor.cbOriginalFile->currentText(), m_user.path(QStringLiteral("in/a.pdf")));
            QVERIFY(!editor.cmdUpdate->isEnabled());
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }

    // After an open (from the menu, or with /J and /O) the editor shows
    // row 1 of the opened job, and the job is among the recent ones; an
    // edit of the job that goes is asked for first.
    void openShowsTheFirstTask()
    {
        const QString first = twoTaskJob(QStringLiteral("first.KRJ"));
        const QString second = writeJob(QStringLiteral("second.KRJ"),
                                        pdfTaskLine(1, m_user.path(QStringLiteral("in/b.pdf")),
                                                    m_user.path(QStringLiteral("out/second.png"))));
        int status = withWindow({QStringLiteral("/J"), first, QStringLiteral("/O")}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            QCOMPARE(main.form().fgToDo.Row(), 1);
            QCOMPARE(editor.cbOriginalFile->currentText(), m_user.path(QStringLiteral("in/a.pdf")));
            QVERIFY(main.form().mruFileOpen);
            QVERIFY(main.form().mruFileOpen->clnMRU.contains(first));
            QCOMPARE(CountMRUMenuItems(main.mruMenu()), 1);
            QVERIFY(main.mruMenu().items().constFirst()->text().contains(QStringLiteral("first.KRJ")));

            clickRow(main.fgToDo, 2);
            typeInto(editor.cbTargetFile, m_user.path(QStringLiteral("out/b-edited.png")));
            m_user.sink.answers = {MessageAnswer::Cancel};
            m_user.chooser.paths = {second};
            main.menuItem(QStringLiteral("mnuOpenConversionJob"))->trigger();
            QCOMPARE(m_user.sink.shown.size(), 1);
            QVERIFY(m_user.sink.shown.constFirst().startsWith(QStringLiteral("Update Conversion Item: ")));
            QCOMPARE(main.form().sConversionJobFileName, first);
            QCOMPARE(editor.cbTargetFile->currentText(), m_user.path(QStringLiteral("out/b-edited.png")));

            m_user.sink.shown.clear();
            m_user.sink.answers = {MessageAnswer::No};   // the edit is not kept: the job is as it was
            m_user.chooser.paths = {second};
            main.menuItem(QStringLiteral("mnuOpenConversionJob"))->trigger();
            QCOMPARE(m_user.sink.shown.size(), 1);
            QCOMPARE(main.form().sConversionJobFileName, second);
            QCOMPARE(main.form().fgToDo.Row(), 1);
            QCOMPARE(editor.cbOriginalFile->currentText(), m_user.path(QStringLiteral("in/b.pdf")));
            QCOMPARE(editor.cbTargetFile->currentText(), m_user.path(QStringLiteral("out/second.png")));
            QVERIFY(!editor.cmdUpdate->isEnabled());
            QVERIFY(main.form().mruFileOpen->clnMRU.contains(second));
        });
        QCOMPARE(status, 0);
    }

    // Closing the window with an edited task asks for the edit before the
    // job: Cancel keeps the window and the edit, Yes writes it into its
    // task, which the saved job then holds.
    void closingAsksForTheEdit()
    {
        const QString job = twoTaskJob(QStringLiteral("closing.KRJ"));
        const QString edited = m_user.path(QStringLiteral("out/closing.png"));
        const int status = withWindow({}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            main.ConversionJobOpen(job);
            clickRow(main.fgToDo, 2);
            typeInto(main.editor->cbTargetFile, edited);
            m_user.sink.answers = {MessageAnswer::Cancel};
            QVERIFY(!frame.close());
            QCOMPARE(m_user.sink.shown.size(), 1);
            QVERIFY(m_user.sink.shown.constFirst().startsWith(
                QStringLiteral("Update Conversion Item: You've changed the current conversion item #2")));
            QCOMPARE(main.editor->cbTargetFile->currentText(), edited);
            m_user.sink.answers = {MessageAnswer::Yes, MessageAnswer::Yes};   // the edit, then the job
            QVERIFY(frame.close());
        });
        QCOMPARE(status, 0);
        QCOMPARE(m_user.sink.shown.size(), 3);
        const QList<QByteArray> lines = testutil::readFile(job).split('\n');
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.at(0).split('\t').value(7), m_user.path(QStringLiteral("out/a.png")).toUtf8());
        QCOMPARE(lines.at(1).split('\t').value(7), edited.toUtf8());
    }

    // A schedule's run reloads its job unattended. While a schedule is
    // active the editor takes no edit, as Add and Update take none; an edit
    // it held before stays through the run, for Update once the schedule
    // has ended, and closing the window meanwhile asks for it. The edit
    // belongs to its task, not to a row: where the tasks were moved and not
    // saved, the run keeps the moved job in a recovery file and reloads the
    // job file, which holds the edited task in another row; the edit goes
    // with it, its row is the one selected, and leaving the task asks for
    // it by that row.
    void aScheduledRunKeepsTheEdit_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("the task in its row") << false;
        QTest::newRow("the task moved, the job not saved") << true;
    }

    void aScheduledRunKeepsTheEdit()
    {
        QFETCH(bool, moved);
        const QString job = twoTaskJob(QStringLiteral("scheduled-edit.KRJ"));
        const QString edited = m_user.path(QStringLiteral("out/scheduled-edit.png"));
        const QString a = m_user.path(QStringLiteral("out/a.png"));
        const QString b = m_user.path(QStringLiteral("in/b.pdf"));
        const int status = withWindow({}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            const FlexGrid& grid = main.form().fgToDo;
            main.ConversionJobOpen(job);
            clickRow(main.fgToDo, 2);
            if (moved) {
                main.MoveTask(frmMain::Move::Up);
                QCOMPARE(grid.TextMatrix(1, todocol::Input), b);
            }
            typeInto(editor.cbTargetFile, edited);
            beginHourlySchedule(main, job);
            QVERIFY(!editor.cbTargetFile->isEnabled());
            QVERIFY(!editor.rbActionToDo[1]->isEnabled());
            QVERIFY(!editor.cmdUpdate->isEnabled());
            QVERIFY(editor.cmdPause->isEnabled());
            QTest::keyClicks(editor.cbTargetFile->lineEdit(), QStringLiteral("zzz"));
            clickRow(main.fgToDo, moved ? 2 : 1);
            QCOMPARE(editor.cbTargetFile->currentText(), edited);
            // A double click, which opens the options of the task, opens nothing.
            bool optionsOpened = false;
            main.commands.ShowConversionOptions = [&](QString&) { optionsOpened = true; };
            QTest::mouseDClick(main.fgToDo->viewport(), Qt::LeftButton, {},
                               main.fgToDo->visualRect(main.fgToDo->model()->index(0, todocol::Input)).center());
            QVERIFY(!optionsOpened);

            QFile::remove(a);
            runScheduleNow(main);
            QVERIFY(QFileInfo(a).size() > 0);
            QCOMPARE(column(grid, todocol::Pass), (QStringList{"+", "+"}));
            QCOMPARE(column(grid, todocol::Input), (QStringList{m_user.path(QStringLiteral("in/a.pdf")), b}));
            QCOMPARE(m_user.sink.shown, QStringList());
            QCOMPARE(grid.Row(), 2);
            QCOMPARE(editor.cbOriginalFile->currentText(), b);
            QCOMPARE(editor.cbTargetFile->currentText(), edited);

            m_user.sink.answers = {MessageAnswer::Cancel};
            QVERIFY(!frame.close());
            QCOMPARE(m_user.sink.shown.size(), 1);
            QVERIFY(m_user.sink.shown.constFirst().startsWith(
                QStringLiteral("Update Conversion Item: You've changed the current conversion item #2")));

            clickToolbar(main, "keyPause");   // ends the schedule
            QVERIFY(!main.frmSched()->model().Timer1Enabled());
            QVERIFY(editor.cbTargetFile->isEnabled());
            QVERIFY(editor.cmdUpdate->isEnabled());
            if (moved) {
                m_user.sink.answers = {MessageAnswer::Yes};
                clickRow(main.fgToDo, 1);   // leaves the task: asked, Yes writes it
                QCOMPARE(m_user.sink.shown.size(), 2);
                QVERIFY(m_user.sink.shown.constLast().contains(QStringLiteral("conversion item #2")));
            } else {
                QTest::mouseClick(editor.cmdUpdate, Qt::LeftButton);
            }
            QCOMPARE(column(grid, todocol::Output), (QStringList{a, edited}));
            main.menuItem(QStringLiteral("mnuSaveConversionJob"))->trigger();
            QCOMPARE(m_user.sink.shown.size(), moved ? 2 : 1);
        });
        QCOMPARE(status, 0);
        const QList<QByteArray> lines = testutil::readFile(job).split('\n');
        QVERIFY(lines.size() > 2);
        QCOMPARE(lineCells(lines.at(0)).value(todocol::Output), a);
        QCOMPARE(lineCells(lines.at(1)).value(todocol::Output), edited);
    }

    // A scheduled run that replaces a job with unsaved changes keeps them
    // in a recovery job file, and names it once the run has ended: in the
    // status bar and in a row of the log that is no failure, whether or not
    // items of the run failed.
    void aScheduledRunNamesTheRecoveryFile_data()
    {
        QTest::addColumn<bool>("itemFails");
        QTest::newRow("the run succeeds") << false;
        QTest::newRow("an item of the run fails") << true;
    }

    void aScheduledRunNamesTheRecoveryFile()
    {
        QFETCH(bool, itemFails);
        const QString job = twoTaskJob(QStringLiteral("recovered.KRJ"));
        const QString broken = m_user.path(QStringLiteral("in/broken.pdf"));
        QVERIFY(testutil::writeFile(broken, "this is not a PDF\n"));
        const QString scheduled = writeJob(
            QStringLiteral("scheduled-other.KRJ"),
            pdfTaskLine(1, itemFails ? broken : m_user.path(QStringLiteral("in/other.pdf")),
                        m_user.path(QStringLiteral("out/other.png"))));
        const QDir userData(QFileInfo(m_user.settingsFile()).path());
        for (const QString& name : userData.entryList({QStringLiteral("Recovered Job *")}, QDir::Files))
            QVERIFY(QFile::remove(userData.filePath(name)));
        QString recovery;
        const int status = withWindow({}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            const FlexGrid& log = main.form().fgLog;
            main.ConversionJobOpen(job);
            clickRow(main.fgToDo, 1);
            clickToolbar(main, "keyRemove");   // task B is left, not saved
            beginHourlySchedule(main, scheduled);
            runScheduleNow(main);
            QCOMPARE(m_user.sink.shown, QStringList());
            QCOMPARE(main.form().sConversionJobFileName, scheduled);

            const QStringList recovered = userData.entryList({QStringLiteral("Recovered Job *.KRJ")}, QDir::Files);
            QCOMPARE(recovered.size(), 1);
            recovery = userData.filePath(recovered.constFirst());
            const QString note = QStringLiteral("Unsaved changes of the job were saved to ") + recovery;
            QCOMPARE(frame.statusPanelText(statuspanel::Status), note);
            QCOMPARE(frame.runStateFailures(), itemFails ? 1 : 0);
            QCOMPARE(CountFailedLogRows(log), itemFails ? 1 : 0);
            const int last = log.Rows() - 2;
            QCOMPARE(log.TextMatrix(last, todocol::Status), note);
            QCOMPARE(log.TextMatrix(last, todocol::Input), recovery);
            QCOMPARE(log.TextMatrix(last, todocol::Pass), kPassMark);
            // However long the path, its end, the date and time that tell one
            // recovery file from another, shows in the status bar, and the
            // tips of the panel and of the log cell hold the note whole.
            const auto* panel = frame.findChild<ElidedLabel*>(QStringLiteral("sbMainPanel%1").arg(statuspanel::Status));
            QVERIFY(panel);
            QVERIFY2(panel->shownText().endsWith(recovered.constFirst()), qPrintable(panel->shownText()));
            QCOMPARE(panel->toolTip(), note);
            const QModelIndex cell = main.fgLog->model()->index(FlexGridModel::modelRow(last), todocol::Status);
            QCOMPARE(cell.data(Qt::ToolTipRole).toString(), note);
            QCOMPARE(main.fgLog->textElideMode(), Qt::ElideMiddle);
            clickToolbar(main, "keyPause");
        });
        QCOMPARE(status, 0);
        const QList<QByteArray> lines = testutil::readFile(recovery).split('\n');
        QCOMPARE(lines.size(), 3);   // task B, the "*" row, nothing after the last line end
        QCOMPARE(lineCells(lines.at(0)).value(todocol::Input), m_user.path(QStringLiteral("in/b.pdf")));
    }

    // Options chosen while the editor holds a new task typed over task 1
    // go with that task when it is added; task 1 stays as it was, in the
    // grid and in the job saved.
    void optionsGoWithTheTaskAdded()
    {
        const QByteArray docx = docxTaskLine(1, QStringLiteral("*^0^FALSE^75^100^0^0^0^^"),
                                             m_user.path(QStringLiteral("in/report.docx")),
                                             m_user.path(QStringLiteral("out/report.pdf")));
        const QString job = writeJob(QStringLiteral("options-add.KRJ"), docx);
        const QString input = m_user.path(QStringLiteral("in/pdfs/*.pdf"));
        const QString output = m_user.path(QStringLiteral("out/png/*.png"));
        const int status = withWindow({QStringLiteral("/J"), job, QStringLiteral("/O")}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            const FlexGrid& grid = main.form().fgToDo;
            const QStringList task1 = grid.RowTexts(1);
            QCOMPARE(editor.cbOriginalFile->currentText(), m_user.path(QStringLiteral("in/report.docx")));
            typeInto(editor.cbOriginalFile, input);
            typeInto(editor.cbTargetFile, output);
            QCOMPARE(editor.cbFileTypeTarget->currentData().toInt(), 8);   // PNG
            chooseImageOptions(QStringLiteral("1-2"), QStringLiteral("150"));
            QTest::mouseClick(editor.cmdAdvancedOptions, Qt::LeftButton);
            QCOMPARE(m_user.sink.shown, QStringList());
            QCOMPARE(grid.RowTexts(1), task1);
            QVERIFY(editor.cmdUpdate->isEnabled());

            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            QCOMPARE(m_user.sink.shown, QStringList());
            QCOMPARE(grid.Rows(), 4);
            QCOMPARE(grid.RowTexts(1), task1);
            QCOMPARE(grid.TextMatrix(2, todocol::Input), input);
            QCOMPARE(grid.TextMatrix(2, todocol::Output), output);
            QCOMPARE(grid.TextMatrix(2, todocol::Options), QStringLiteral("1-2^0^FALSE^75^150^0^0^0^"));
            QVERIFY(!editor.cmdUpdate->isEnabled());
            main.menuItem(QStringLiteral("mnuSaveConversionJob"))->trigger();
            QCOMPARE(m_user.sink.shown, QStringList());
        });
        QCOMPARE(status, 0);
        const QList<QByteArray> lines = testutil::readFile(job).split('\n');
        QCOMPARE(lines.size(), 4);   // two tasks, the "*" row, nothing after the last line end
        QCOMPARE(lines.at(0) + '\n', docx);
        const QStringList added = lineCells(lines.at(1));
        QCOMPARE(added.size(), 11);
        QCOMPARE(added.at(todocol::Options), QStringLiteral("1-2^0^FALSE^75^150^0^0^0^"));
        QCOMPARE(added.at(todocol::Number), QStringLiteral("2"));
        QCOMPARE(added.at(todocol::Input), input);
        QCOMPARE(added.at(todocol::InputType), QStringLiteral("12"));
        QCOMPARE(added.at(todocol::Output), output);
        QCOMPARE(added.at(todocol::OutputType), QStringLiteral("8"));
    }

    // Options chosen for the task the editor shows unchanged are an edit
    // of it: the row stays as it is until Update writes them, or leaving
    // the task asks, and they are kept or dropped with the answer; its
    // paths and types stay either way.
    void optionsOfTheTaskShownAreAnEdit_data()
    {
        QTest::addColumn<QChar>("how");   // U Update, Y or N the answer on leaving the task
        QTest::addColumn<bool>("written");
        QTest::newRow("Update") << QChar(u'U') << true;
        QTest::newRow("leaving, Yes") << QChar(u'Y') << true;
        QTest::newRow("leaving, No") << QChar(u'N') << false;
    }

    void optionsOfTheTaskShownAreAnEdit()
    {
        QFETCH(QChar, how);
        QFETCH(bool, written);
        const QString options = QStringLiteral("*^0^FALSE^75^100^0^0^0^");
        const QString job = writeJob(QStringLiteral("options-shown.KRJ"),
                                     docxTaskLine(1, options, m_user.path(QStringLiteral("in/report.docx")),
                                                  m_user.path(QStringLiteral("out/report.pdf")))
                                         + pdfTaskLine(2, m_user.path(QStringLiteral("in/b.pdf")),
                                                       m_user.path(QStringLiteral("out/b.png"))));
        const QStringList before = lineCells(testutil::readFile(job).split('\n').constFirst());
        QStringList expected = before;
        if (written)
            expected[todocol::Options] = QStringLiteral("3^0^FALSE^75^300^0^0^0^");
        const int status = withWindow({}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            const FlexGrid& grid = main.form().fgToDo;
            main.ConversionJobOpen(job);
            clickRow(main.fgToDo, 1);
            QVERIFY(!editor.cmdUpdate->isEnabled());
            chooseImageOptions(QStringLiteral("3"), QStringLiteral("300"));
            QTest::mouseDClick(main.fgToDo->viewport(), Qt::LeftButton, {},
                               main.fgToDo->visualRect(main.fgToDo->model()->index(0, todocol::Input)).center());
            QCOMPARE(grid.RowTexts(1), before);
            QVERIFY(editor.cmdUpdate->isEnabled());
            QCOMPARE(m_user.sink.shown, QStringList());
            if (how == u'U') {
                QTest::mouseClick(editor.cmdUpdate, Qt::LeftButton);
                QCOMPARE(m_user.sink.shown, QStringList());
            } else {
                m_user.sink.answers = {how == u'Y' ? MessageAnswer::Yes : MessageAnswer::No};
                clickRow(main.fgToDo, 2);
                QCOMPARE(m_user.sink.shown.size(), 1);
                QVERIFY(m_user.sink.shown.constFirst().startsWith(
                    QStringLiteral("Update Conversion Item: You've changed the current conversion item #1")));
            }
            QCOMPARE(grid.RowTexts(1), expected);
            main.menuItem(QStringLiteral("mnuSaveConversionJob"))->trigger();
        });
        QCOMPARE(status, 0);
        QCOMPARE(lineCells(testutil::readFile(job).split('\n').constFirst()), expected);
    }

    // A task that validation refuses, added or updated, leaves the job
    // unchanged: closing the window then asks to save nothing.
    void refusedTaskLeavesTheJobUnchanged()
    {
        // Task 1 carries no image options, which a conversion needs.
        const QByteArray lines = docxTaskLine(1, QString(), m_user.path(QStringLiteral("in/report.docx")),
                                              m_user.path(QStringLiteral("out/report.pdf")))
                                 + pdfTaskLine(2, m_user.path(QStringLiteral("in/b.pdf")),
                                               m_user.path(QStringLiteral("out/b.png")));
        const QString job = writeJob(QStringLiteral("refused.KRJ"), lines);
        const QString refused = QStringLiteral("Error: Conversion Options empty.");
        const int status = withWindow({}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            const FlexGrid& grid = main.form().fgToDo;
            main.ConversionJobOpen(job);
            clickRow(main.fgToDo, 1);
            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            QCOMPARE(m_user.sink.shown, QStringList{refused});
            QCOMPARE(grid.Rows(), 4);
            QVERIFY(!main.form().bAskToSaveKRJFileBeforeExit);

            typeInto(editor.cbTargetFile, m_user.path(QStringLiteral("out/other.pdf")));
            QTest::mouseClick(editor.cmdUpdate, Qt::LeftButton);
            QCOMPARE(m_user.sink.shown, (QStringList{refused, refused}));
            QCOMPARE(grid.TextMatrix(1, todocol::Output), m_user.path(QStringLiteral("out/report.pdf")));

            // The edit is not kept; the job was never changed.
            m_user.sink.answers = {MessageAnswer::No};
            QVERIFY(frame.close());
            QCOMPARE(m_user.sink.shown.size(), 3);
            QVERIFY(m_user.sink.shown.at(2).startsWith(QStringLiteral("Update Conversion Item: ")));
        });
        QCOMPARE(status, 0);
        QCOMPARE(testutil::readFile(job), lines + kNewTaskLine);
    }

    // A single task paused part way goes on from the file it stopped at:
    // no file converted before the Pause is written again.
    void pausedSingleTaskResumes()
    {
        const QString in = m_user.path(QStringLiteral("in/single"));
        const QString out = m_user.path(QStringLiteral("out/single"));
        QDir().mkpath(in);
        QDir().mkpath(out);
        const QStringList names = {"a", "b", "c", "d", "e", "f"};
        for (const QString& name : names)
            QVERIFY(QFile::copy(testutil::corpusFile(QStringLiteral("pdf/pdflatex-4-pages.pdf")),
                                in + u'/' + name + QStringLiteral(".pdf")));
        const QString job = writeJob(QStringLiteral("single.KRJ"),
                                     pdfTaskLine(1, in + QStringLiteral("/*.pdf"), out + QStringLiteral("/*.png")));
        const int status = withWindow({}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            main.ConversionJobOpen(job);
            bool paused = false;
            QTimer probe;
            connect(&probe, &QTimer::timeout, this, [&] {
                if (paused || QDir(out).entryList(QDir::Files).isEmpty())
                    return;
                paused = true;
                clickToolbar(main, "keyPause");
            });
            probe.start(0);
            clickToolbar(main, "keyConvert");
            probe.stop();
            QVERIFY(paused);
            QCOMPARE(frame.statusPanelText(6), QStringLiteral("Pause"));
            const QStringList before = QDir(out).entryList(QDir::Files, QDir::Name);
            QVERIFY(!before.isEmpty());
            QVERIFY2(before.size() < names.size() * 4, "the pause came too late to cut the task short");
            // Stamped far in the past: a file written again gets a new time.
            const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
            for (const QString& name : before)
                std::filesystem::last_write_time(QString(out + u'/' + name).toStdString(), past);

            clickToolbar(main, "keyConvert");
            QCOMPARE(main.form().fgToDo.TextMatrix(1, todocol::Pass), QStringLiteral("+"));
            const QStringList after = QDir(out).entryList(QDir::Files, QDir::Name);
            QCOMPARE(after.size(), names.size() * 4);   // four pages of each
            for (const QString& name : before)
                QVERIFY2(writeTime(out + u'/' + name) == past, qPrintable(name + QStringLiteral(" was written again")));
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }

    // The end of a run tells success from failure at a glance: the failure
    // mark carries the number of failed items, the texts stay; New leaves
    // no trace of the last job's run.
    void statusBarTellsFailures_data()
    {
        QTest::addColumn<int>("broken");
        QTest::addColumn<int>("picture");
        QTest::newRow("all converted") << 0 << 9;
        QTest::newRow("one failed") << 1 << 11;
        QTest::newRow("two failed") << 2 << 11;
    }

    void statusBarTellsFailures()
    {
        QFETCH(int, broken);
        QFETCH(int, picture);
        const QString tag = QString::number(broken);
        const QString in = m_user.path(QStringLiteral("in/failures-") + tag);
        const QString out = m_user.path(QStringLiteral("out/failures-") + tag);
        QDir().mkpath(in);
        QDir().mkpath(out);
        QVERIFY(QFile::copy(pdf(), in + QStringLiteral("/good.pdf")));
        for (int i = 0; i < broken; ++i)
            QVERIFY(testutil::writeFile(in + QStringLiteral("/broken%1.pdf").arg(i), "this is not a PDF\n"));
        const QString job = writeJob(QStringLiteral("failures.KRJ"),
                                     pdfTaskLine(1, in + QStringLiteral("/*.pdf"), out + QStringLiteral("/*.png")));
        const int status = withWindow({}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            main.ConversionJobOpen(job);
            clickToolbar(main, "keyConvert");
            QCOMPARE(frame.statusPanelText(6), QStringLiteral(" 100 Percent Complete "));
            QCOMPARE(frame.runStatePicture(), picture);
            QCOMPARE(frame.runStateFailures(), broken);
            auto* mark = frame.findChild<QLabel*>(QStringLiteral("sbMainPanel6Picture"));
            QVERIFY(mark);
            QVERIFY(!mark->pixmap().isNull());
            if (broken > 0) {
                QVERIFY(frame.statusPanelText(8).startsWith(QStringLiteral("!!! Error:  ")));
                // The blinker keeps the failure mark.
                for (int tick = 0; tick < 4; ++tick) {
                    main.Timer1_Timer();
                    QVERIFY(frame.runStatePicture() == 11 || frame.runStatePicture() == 12);
                }
            }

            main.menuItem(QStringLiteral("mnuNewConversionJob"))->trigger();
            QCOMPARE(frame.statusPanelText(6), QString());
            QCOMPARE(frame.statusPanelText(8), QString());
            QCOMPARE(frame.runStatePicture(), 0);
            QVERIFY(mark->pixmap().isNull());
        });
        QCOMPARE(status, 0);
    }

    // Del in the task grid removes the selected task, as the Delete
    // button's tip says; the "*" row and a job's last task stay.
    void deleteKeyRemovesTheTask()
    {
        const QString job = writeJob(
            QStringLiteral("delete.KRJ"),
            pdfTaskLine(1, m_user.path(QStringLiteral("in/a.pdf")), m_user.path(QStringLiteral("out/1.png")))
                + pdfTaskLine(2, m_user.path(QStringLiteral("in/b.pdf")), m_user.path(QStringLiteral("out/2.png")))
                + pdfTaskLine(3, m_user.path(QStringLiteral("in/a.pdf")), m_user.path(QStringLiteral("out/3.png"))));
        const int status = withWindow({}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            const FlexGrid& grid = main.form().fgToDo;
            main.ConversionJobOpen(job);
            frame.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&frame));
            QVERIFY(main.toolbarButton(QStringLiteral("keyRemove"))->toolTip().contains(QStringLiteral("(Del)")));
            clickRow(main.fgToDo, 2);
            QTest::keyClick(main.fgToDo, Qt::Key_Delete);
            QCOMPARE(column(grid, todocol::Output),
                     (QStringList{m_user.path(QStringLiteral("out/1.png")), m_user.path(QStringLiteral("out/3.png"))}));
            QCOMPARE(column(grid, todocol::Number), (QStringList{"1", "2"}));
            // The editor shows the task that is now current.
            QCOMPARE(main.editor->cbTargetFile->currentText(), grid.TextMatrix(grid.Row(), todocol::Output));

            clickRow(main.fgToDo, 3);   // the "*" row
            QTest::keyClick(main.fgToDo, Qt::Key_Delete);
            QCOMPARE(grid.Rows(), 4);
            clickRow(main.fgToDo, 1);
            QTest::keyClick(main.fgToDo, Qt::Key_Delete);
            QCOMPARE(grid.Rows(), 3);
            QTest::keyClick(main.fgToDo, Qt::Key_Delete);   // the last task
            QCOMPARE(grid.Rows(), 3);
            QCOMPARE(grid.TextMatrix(1, todocol::Output), m_user.path(QStringLiteral("out/3.png")));
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }
};

QTEST_MAIN(TestWindowKeepsTasks)
#include "test_window_keeps_tasks.moc"
