// The task editor as a person uses it, on the offscreen platform: typing
// and picking paths, adding, updating, removing and moving tasks with the
// buttons, keys and the pop-up menu, saving and reopening jobs, the checks
// before a run, opening paths and programs, the never-show-again
// question, the search options only a search and replace sets, and the
// output a special process saves beside its inputs.
#include "core/Globals.h"
#include "jobs/FlexGrid.h"
#include "jobs/GridSetup.h"
#include "jobs/IniValues.h"
#include "jobs/MainFormState.h"
#include "ui/DesktopLauncher.h"
#include "ui/GridView.h"
#include "ui/TaskEditor.h"
#include "ui/frmMain.h"
#include "ui/frmMainMDI.h"
#include "ui/frmPromptWithDisableOption.h"
#include "PersonAtWindow.h"
#include "MainWindowRun.h"
#include "QvimUser.h"
#include "TestUtil.h"
#include "WindowTestDoubles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

namespace {

// Records what the editor asked the desktop to open or start; `fails`
// makes every request fail as a desktop without a handler would.
class RecordingLauncher : public DesktopLauncher
{
public:
    // Records each requested URL in order; the result reports success unless `fails` is set, so
    // the "desktop fails" row of openingPaths can reach the editor's error message.
    bool openUrl(const QUrl& url) override
    {
        urls << url;
        return !fails;
    }
    // Either passes the request to the real system launcher or only records it, depending on
    // `realPrograms`.
    bool startDetached(const QString& program, const QStringList& arguments, QString& reason) override
    {
        // With `realPrograms` set, nothing is recorded in `started`; launchingAProgram uses this
        // to really run its script and checks the script's own output instead.
        if (realPrograms)
            return SystemDesktopLauncher().startDetached(program, arguments, reason);
        // Stores the program followed by its arguments as one list, so a test can compare a whole
        // command line in one check.
        started << (QStringList{program} + arguments);
        // The reason text is written on every recorded call, including calls that report success.
        reason = QStringLiteral("no such desktop");
        return !fails;
    }
    // Each opened URL in request order; init() empties it before every test and every data row.
    QList<QUrl> urls;
    // One entry per recorded start: the program first, then its arguments.
    QList<QStringList> started;
    // Makes both openUrl and a recorded startDetached report failure.
    bool fails = false;
    // Sends startDetached to the real system launcher instead of recording it.
    bool realPrograms = false;
};

// Describes an image file by running the ImageMagick identify tool with format "%m %wx%h": the
// image format, a space, then width x height. The tests compare whole strings, or take the first
// word with section(' ', 0, 0) to get the format, e.g. "PNG".
QString identify(const QString& path)
{
    // start() returns at once, so waitForFinished below is what makes this call blocking.
    QProcess p;
    // The format string and the path are passed as separate arguments, so a path containing spaces
    // stays one argument.
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), path});
    // Gives up after 30 seconds, or if identify cannot start or exits non-zero, and returns an
    // empty string; a comparison against an expected format then fails instead of hanging the
    // test.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    // Trimmed so that any trailing whitespace from the tool does not affect the string
    // comparisons.
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// Every cell of the task grid, row by row.
QList<QStringList> gridCells(const FlexGrid& grid)
{
    // Includes row 0 (the header) and the "*" row, so a before/after comparison also covers the
    // rows that the editor must never write into.
    QList<QStringList> rows;
    // Row texts are collected in grid order, one string list per row.
    for (int r = 0; r < grid.Rows(); ++r)
        rows << grid.RowTexts(r);
    return rows;
}

// The Number column from row 1 down, skipping the header; with three tasks this gives {"1", "2",
// "3", "*"}, because the closing "*" row is included.
QStringList numbers(const FlexGrid& grid)
{
    QStringList column;
    // Starts at 1 because row 0 is the header, not a task.
    for (int r = 1; r < grid.Rows(); ++r)
        column << grid.TextMatrix(r, todocol::Number);
    return column;
}

} // namespace

// QTest runs initTestCase once, then init, the test and cleanup for every private slot and every
// data row, and finally cleanupTestCase. The doubles below are members, so they keep one address
// for the whole run; initTestCase registers the help opener and launcher by that address, and
// withWindow hands the sink and chooser to each window it builds.
class TestTaskEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_user;
    // Registered as the help opener in initTestCase and cleared in cleanupTestCase.
    RecordingOpener m_opener;
    // Tests queue replies in `answers` before an action that asks a question, and read back the
    // texts of the messages shown from `shown`.
    ScriptedSink m_sink;
    // Hands out `paths` as the user's choice in file dialogs and records every dialog it was asked
    // for in `requests`, including mode, filter and filter index.
    ScriptedChooser m_chooser;
    // Registered as the desktop launcher in initTestCase; init resets it in place before each
    // test.
    RecordingLauncher m_launcher;

    // Every file the tests make lives under the temporary user directory; QTemporaryDir deletes it
    // when the test object is destroyed.
    QString userPath(const QString& sub) const { return m_user.filePath(sub); }
    // The INI file inside the temporary user's config folder. Tests write the search options or
    // the Word setting here before opening a window, and read the options back after the window is
    // closed.
    QString settingsFile() const
    {
        return userPath(QStringLiteral("config/Kestrova, Inc/Tessaview/QVIM_SearchHistory.INI"));
    }
    // The corpus PDF; initTestCase stops the whole test case if it is missing.
    QString pdf() const { return testutil::corpusFile(QStringLiteral("pdf/minimal-document.pdf")); }

    // Builds a main window from the command-line arguments and the scripted sink and chooser, runs
    // body on it, and returns the exit status. Every test expects 0. Most bodies clear
    // bAskToSaveKRJFileBeforeExit before returning, so the window is left without the job's
    // unsaved mark.
    int withWindow(const std::function<void(frmMainMDI&)>& body, const QStringList& arguments = {})
    {
        return RunWithMainWindow(arguments, m_sink, m_chooser, body);
    }

    // A PDF-to-PNG task typed into the conversion panel.
    static void editPdfTask(TaskEditor& editor, const QString& input, const QString& output)
    {
        // Picks the first action button so the conversion panel is shown.
        QTest::mouseClick(editor.rbActionToDo[0], Qt::LeftButton);
        // The output type is chosen before the input path is typed.
        selectData(editor.cbFileTypeTarget, 8);   // PNG
        // Typing the input fills in the output box from the input's name (see
        // inputPathInfersTypeAndOutput), so the output must be typed after it to take effect.
        typeInto(editor.cbOriginalFile, input);
        // A ".png" output also selects the PNG type again, as an output extension chooses the
        // output type.
        typeInto(editor.cbTargetFile, output);
    }

    // Looks up the toolbar action stored under the given key; the key is given as Latin-1 text.
    static QAction* toolbar(frmMain& main, const char* key) { return main.toolbarButton(QString::fromLatin1(key)); }
    // Clicks the widget that the toolbar created for the action, so the request goes through the
    // toolbar button as a person's click would, rather than triggering the action directly.
    static void clickToolbar(frmMain& main, const char* key)
    {
        QTest::mouseClick(main.tbMain->widgetForAction(toolbar(main, key)), Qt::LeftButton);
    }

private slots:
    // Runs once, before any test.
    void initTestCase()
    {
        // Creates the temporary user with "out" and "in" folders under it.
        SetUpWindowUser(m_user, {QStringLiteral("out"), QStringLiteral("in")});
        SetHelpOpener(&m_opener);
        SetDesktopLauncher(&m_launcher);
        // Stops the whole test case when the corpus PDF is missing, since the run tests need a
        // real document.
        TESSAVIEW_REQUIRE_CORPUS(QStringLiteral("pdf/minimal-document.pdf"));
        // The inputs exist, so validation accepts tasks that name them. Tests that want a refusal
        // name files created nowhere, such as in/none.pdf or in/missing.pdf. Only a.pdf becomes a
        // real document; the others hold just "x".
        for (const char* name : {"in/report.docx", "in/a.pdf", "in/b.pdf", "in/c.pdf", "in/notes.txt"})
            QVERIFY(testutil::writeFile(userPath(QString::fromLatin1(name)), "x"));
        // The placeholder is removed first because QFile::copy does not overwrite an existing
        // file.
        QVERIFY(QFile::remove(userPath(QStringLiteral("in/a.pdf"))) && QFile::copy(pdf(), userPath(QStringLiteral("in/a.pdf"))));
    }

    // Runs after every test and data row.
    void cleanup()
    {
        // On failure, prints the messages the sink collected; a failing check often follows a
        // message box nobody expected.
        if (QTest::currentTestFailed())
            qDebug() << "messages:" << m_sink.shown;
    }

    // Runs before every test and every data row, so queued answers, dialog paths and launcher
    // records never carry over from one test to the next.
    void init()
    {
        m_sink.shown.clear();
        m_sink.answers.clear();
        m_chooser.clear();
        // Assigning in place resets the recorded URLs, recorded starts and both flags, and keeps
        // the same object, whose address SetDesktopLauncher holds.
        m_launcher = RecordingLauncher();
    }

    // Clears every global hook, so nothing still points at these members once the test object is
    // destroyed.
    void cleanupTestCase()
    {
        SetHelpOpener(nullptr);
        SetMessageSink(nullptr);
        SetFileChooser(nullptr);
        SetDesktopLauncher(nullptr);
    }

    // The input path chooses the input type and gives the output its name
    // and folder; a pattern switches the panel to its folder boxes.
    void inputPathInfersTypeAndOutput_data()
    {
        // The path that is entered.
        QTest::addColumn<QString>("input");
        // 0 uses the file picker, 1 types key by key, and 2 sets the whole text in one change, as
        // a paste does.
        QTest::addColumn<int>("how");   // 0 picked, 1 typed, 2 pasted
        // The input type data that is expected after entry.
        QTest::addColumn<int>("inputType");
        // The expected text of the output box.
        QTest::addColumn<QString>("output");
        // Whether the folder boxes for a pattern are shown.
        QTest::addColumn<bool>("folderBoxes");
        // A picked .docx gives input type 13, and an output in the same folder with ".pdf",
        // because the test has chosen PDF as the output type.
        QTest::newRow("picked .docx") << QStringLiteral("/home/ann/in/report.docx") << 0 << 13
                                      << QStringLiteral("/home/ann/in/report.pdf") << false;
        // A "*" pattern gives input type 5 and an output pattern with ".pdf", and it switches the
        // panel to its folder boxes.
        QTest::newRow("typed .rtf pattern") << QStringLiteral("/home/ann/in/*.rtf") << 1 << 5
                                            << QStringLiteral("/home/ann/in/*.pdf") << true;
        // The quotes around the path are dropped from the box (checked with remove('"')), and the
        // name still gives type 4 and page.pdf.
        QTest::newRow("quotes removed") << QStringLiteral("\"/home/ann/in/page.html\"") << 1 << 4
                                        << QStringLiteral("/home/ann/in/page.pdf") << false;
        // The only dot is in a folder name, so nothing is inferred: the input type stays at the
        // preset 1, and the output box keeps "/keep/me.pdf".
        QTest::newRow("dot in a folder only") << QStringLiteral("/home/ann.d/readme") << 2 << 1
                                              << QStringLiteral("/keep/me.pdf") << false;
    }
    void inputPathInfersTypeAndOutput()
    {
        QFETCH(QString, input);
        QFETCH(int, how);
        QFETCH(int, inputType);
        QFETCH(QString, output);
        QFETCH(bool, folderBoxes);
        // Each data row gets its own window.
        const int status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            // These presets make inference visible. A changed input type, or a rewritten output
            // box, can only come from the path that is entered.
            selectData(editor.cbFileTypeOriginal, 1);    // [1] Text
            selectData(editor.cbFileTypeTarget, 12);     // PDF
            editor.cbTargetFile->setEditText(QStringLiteral("/keep/me.pdf"));
            // The edit flag is cleared, so the check further down proves that entering the path
            // alone marked the task as edited.
            main.form().bCurrentActionItemDirty = false;
            // The chooser hands out `input` when the Select button opens its dialog.
            if (how == 0) {
                m_chooser.paths = {input};
                QTest::mouseClick(editor.cmdSelectSourceFile, Qt::LeftButton);
            } else if (how == 1) {
                // Types the path key by key, as a person would.
                typeInto(editor.cbOriginalFile, input);
            } else {
                // Sets the whole text in one change, as a paste does.
                editor.cbOriginalFile->setEditText(input);
            }
            // The box holds the path without its quotes; for the other rows, remove('"') leaves
            // the text as it was.
            QCOMPARE(editor.cbOriginalFile->currentText(), QString(input).remove(u'"'));
            QCOMPARE(editor.cbFileTypeOriginal->currentData().toInt(), inputType);
            QCOMPARE(editor.cbTargetFile->currentText(), output);
            // The output type stays 12 (PDF); entering the input changes only the input type and
            // the output name.
            QCOMPARE(editor.cbFileTypeTarget->currentData().toInt(), 12);
            // A pattern shows both folder boxes and hides the output picker button; without a
            // pattern it is the other way round.
            QCOMPARE(editor.cbSaveToOriginalFolder->isVisibleTo(&editor), folderBoxes);
            QCOMPARE(editor.cbDoSubfolders->isVisibleTo(&editor), folderBoxes);
            QCOMPARE(editor.cmdSelectTargetFile->isVisibleTo(&editor), !folderBoxes);
            // The edit flag cleared above has been set again by entering the path.
            QVERIFY(main.form().bCurrentActionItemDirty);
            // Typing an output extension chooses the output type.
            typeInto(editor.cbTargetFile, QStringLiteral("/home/ann/out/x.tif"));
            // Typing "x.tif" into the output box has switched the output type to 3.
            QCOMPARE(editor.cbFileTypeTarget->currentData().toInt(), 3);
            // The job is left without its unsaved mark before the body returns.
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
        // A non-zero status means the window run itself failed, whatever the checks inside did.
        QCOMPARE(status, 0);
    }

    // Add, update, remove and move from the buttons, the keys and the
    // pop-up menu keep the tasks numbered 1, 2, 3 with "*" last.
    void editingKeepsTheNumbering()
    {
        // The output folder made by initTestCase.
        const QString out = userPath(QStringLiteral("out"));
        const int status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            // The editor and the grid are the ones the window owns; checks read the grid through
            // main.form().
            TaskEditor& editor = *main.editor;
            FlexGrid& grid = main.form().fgToDo;
            // Adds three tasks, in the order a, b, c.
            for (const char* name : {"a", "b", "c"}) {
                editPdfTask(editor, userPath(QStringLiteral("in/%1.pdf").arg(QLatin1String(name))),
                            out + QStringLiteral("/%1.png").arg(QLatin1String(name)));
                // Each Add appends a task above the "*" row.
                QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            }
            // No message was shown, so all three tasks were accepted.
            QCOMPARE(m_sink.shown, QStringList());
            // Three tasks numbered 1 to 3, then the "*" row.
            QCOMPARE(numbers(grid), (QStringList{"1", "2", "3", "*"}));
            // After the last Add the cursor rests on row 3, the task just added, not on the "*"
            // row.
            QCOMPARE(grid.Row(), 3);
            // Adding tasks marks the job as unsaved.
            QVERIFY(main.form().bAskToSaveKRJFileBeforeExit);
            // The edit flag is cleared once Add has stored the editor's task.
            QVERIFY(!main.form().bCurrentActionItemDirty);
            // Add writes "D" into the flags; the Update further down writes none.
            QCOMPARE(grid.TextMatrix(2, todocol::Flags), QStringLiteral("D"));
            // The output type name is written in lower case, and the recently used list now starts
            // with c.pdf, the last input added.
            QCOMPARE(grid.TextMatrix(2, todocol::OutputTypeName), QStringLiteral("png"));
            // The recently used lists took the paths.
            QCOMPARE(editor.cbOriginalFile->itemText(0), userPath(QStringLiteral("in/c.pdf")));

            // Clicking task 2 shows it; Update writes the edit back into it.
            grid.setTextMatrix(2, todocol::Pass, QStringLiteral("+"));
            // Clicking a row loads its task into the editor and clears the edit flag; task 2 has a
            // "+" in Pass, set just before, so the test can show that Update keeps it.
            clickRow(main.fgToDo, 2);
            QCOMPARE(grid.Row(), 2);
            QCOMPARE(editor.cbOriginalFile->currentText(), userPath(QStringLiteral("in/b.pdf")));
            QVERIFY(!main.form().bCurrentActionItemDirty);
            // Any typed change marks the shown task as edited.
            typeInto(editor.cbTargetFile, out + QStringLiteral("/b2.png"));
            QVERIFY(main.form().bCurrentActionItemDirty);
            // Update writes the editor's task back into the row the cursor is on.
            QTest::mouseClick(editor.cmdUpdate, Qt::LeftButton);
            // The new output replaces the old one.
            QCOMPARE(grid.TextMatrix(2, todocol::Output), out + QStringLiteral("/b2.png"));
            // The number is kept.
            QCOMPARE(grid.TextMatrix(2, todocol::Number), QStringLiteral("2"));
            // The "+" in Pass is kept.
            QCOMPARE(grid.TextMatrix(2, todocol::Pass), QStringLiteral("+"));
            // The "D" that Add wrote is gone after Update.
            QCOMPARE(grid.TextMatrix(2, todocol::Flags), QString());   // Update writes no "D"
            // Update clears the edit flag, as Add does.
            QVERIFY(!main.form().bCurrentActionItemDirty);

            // Ctrl+D moves it down; the numbers stay with the places.
            QTest::keyClick(main.fgToDo, Qt::Key_D, Qt::ControlModifier);
            // Ctrl+D moved task 2 to row 3, so b2.png is now in row 3.
            QCOMPARE(grid.TextMatrix(3, todocol::Output), out + QStringLiteral("/b2.png"));
            // The numbers stay with the rows, not with the tasks, so the column still reads 1, 2,
            // 3, "*".
            QCOMPARE(numbers(grid), (QStringList{"1", "2", "3", "*"}));

            // Delete on the toolbar removes task 1 and renumbers.
            clickRow(main.fgToDo, 1);
            // Removes task 1 (a.pdf) through the toolbar's Delete button.
            clickToolbar(main, "keyRemove");
            // The two remaining tasks are renumbered 1 and 2.
            QCOMPARE(numbers(grid), (QStringList{"1", "2", "*"}));
            // c.pdf, formerly task 2, is now row 1.
            QVERIFY(grid.TextMatrix(1, todocol::Input).endsWith(QStringLiteral("c.pdf")));

            // The pop-up menu's Delete, on the "*" row, removes nothing.
            clickRow(main.fgToDo, 3);
            // Row 3 is now the "*" row, and Delete there leaves every row as it was.
            main.menuItem(QStringLiteral("mnuPopupDelete"))->trigger();
            QCOMPARE(numbers(grid), (QStringList{"1", "2", "*"}));
            // Row 2 holds b2.png; Move First puts it in row 1.
            clickRow(main.fgToDo, 2);
            main.menuItem(QStringLiteral("mnuPopupMoveFirst"))->trigger();
            QVERIFY(grid.TextMatrix(1, todocol::Output).endsWith(QStringLiteral("b2.png")));
            // This Delete removes one more task, leaving a single task numbered 1.
            main.menuItem(QStringLiteral("mnuPopupDelete"))->trigger();
            QCOMPARE(numbers(grid), (QStringList{"1", "*"}));
            // The job is left without its unsaved mark before the body returns.
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }

    // Leaving an edited task asks to store it; Cancel keeps the cursor and
    // the edits on the task.
    void leavingAnEditedTaskAsks()
    {
        const int status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            FlexGrid& grid = main.form().fgToDo;
            // Adds two tasks, a and b.
            for (const char* name : {"a", "b"}) {
                editPdfTask(editor, userPath(QStringLiteral("in/%1.pdf").arg(QLatin1String(name))),
                            userPath(QStringLiteral("out/%1.png").arg(QLatin1String(name))));
                QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            }
            // Shows task 1, then edits its output so it is marked as edited.
            clickRow(main.fgToDo, 1);
            typeInto(editor.cbTargetFile, userPath(QStringLiteral("out/edited.png")));
            // The queued Cancel answers the question that leaving the edited task raises.
            m_sink.answers = {MessageAnswer::Cancel};
            // Clicking another row first asks whether to store the edit.
            clickRow(main.fgToDo, 2);
            // Exactly one question was shown.
            QCOMPARE(m_sink.shown.size(), 1);
            // The question names task 1 by its number.
            QVERIFY(m_sink.shown.constFirst().startsWith(
                QStringLiteral("Update Conversion Item: You've changed the current conversion item #1")));
            // After Cancel, the cursor stays on task 1.
            QCOMPARE(grid.Row(), 1);
            // After Cancel, the editor still holds the edit.
            QCOMPARE(editor.cbTargetFile->currentText(), userPath(QStringLiteral("out/edited.png")));
            // With Yes, the edit is stored into task 1 before the cursor moves on.
            m_sink.answers = {MessageAnswer::Yes};
            clickRow(main.fgToDo, 2);
            // The cursor has moved to row 2.
            QCOMPARE(grid.Row(), 2);
            // Row 1 now holds the edited output.
            QCOMPARE(grid.TextMatrix(1, todocol::Output), userPath(QStringLiteral("out/edited.png")));
            // The editor now shows task 2's own output.
            QCOMPARE(editor.cbTargetFile->currentText(), userPath(QStringLiteral("out/b.png")));
            // The job is left without its unsaved mark before the body returns.
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }

    // The editor never writes into the header or the "*" row; a launch
    // task's wait is stored as the whole number validation read.
    void updateWritesOnlyTaskRows()
    {
        const int status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            FlexGrid& grid = main.form().fgToDo;
            // One conversion task, so row 2 is the "*" row.
            editPdfTask(editor, userPath(QStringLiteral("in/a.pdf")), userPath(QStringLiteral("out/a.png")));
            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            // A snapshot that includes the header and the "*" row.
            const QList<QStringList> before = gridCells(grid);
            // Row 0 is the header and row 2 the "*" row; neither may take an edit.
            for (int row : {0, 2}) {
                // setRow moves the cursor without the row-click handling, so the editor keeps its
                // task and the edit below applies to it.
                grid.setRow(row);
                typeInto(editor.cbTargetFile, userPath(QStringLiteral("out/other.png")));
                // The update function refuses on these rows and returns false.
                QVERIFY(!main.ConversionJobUpdate());
                // The menu's Update is tried as well.
                main.menuItem(QStringLiteral("mnuUpdateConversionJob"))->trigger();
                // Every cell is as it was before the attempts.
                QCOMPARE(gridCells(grid), before);
            }

            // A launch task whose wait box holds "1e1" is stored waiting 10 s.
            QTest::mouseClick(editor.rbActionToDo[1], Qt::LeftButton);
            // Process 60 is the launch task; it shows the command-line frame, not the file
            // selection.
            selectData(editor.cbSpecialProcesses, 60);
            QVERIFY(editor.frameCommandLine->isVisibleTo(&editor));
            QVERIFY(!editor.frameSelectFilesForSpecialProcessing->isVisibleTo(&editor));
            typeInto(editor.cbCommandLine, QStringLiteral("/bin/true"));
            // Validation reads "1e1" as the whole number 10, which Add stores as "W10".
            editor.txtCommandLineWaitTimeInSeconds->setText(QStringLiteral("1e1"));
            // Add appends the launch task as row 2.
            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            // No message was shown, so the launch task was accepted.
            QCOMPARE(m_sink.shown, QStringList());
            // The stored flags end with the wait read from the box.
            QCOMPARE(grid.TextMatrix(2, todocol::Flags), QStringLiteral("T32 S1 W10"));
            // " 7 " is read as 7 despite the spaces, and the box later shows "7".
            editor.txtCommandLineWaitTimeInSeconds->setText(QStringLiteral(" 7 "));
            // Update writes the new wait into the flags.
            QTest::mouseClick(editor.cmdUpdate, Qt::LeftButton);
            QCOMPARE(grid.TextMatrix(2, todocol::Flags), QStringLiteral("T32 S1 W7"));
            // The launch task is stored with input type 0.
            QCOMPARE(grid.TextMatrix(2, todocol::InputType), QStringLiteral("0"));
            // Not a number at all: refused with the reason, nothing added.
            editor.txtCommandLineWaitTimeInSeconds->setText(QStringLiteral("soon"));
            // "soon" cannot be read as a number, so Add is refused.
            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            // Still four rows: the header, two tasks and "*".
            QCOMPARE(grid.Rows(), 4);
            // One message gives the reason for the refusal.
            QCOMPARE(m_sink.shown.size(), 1);
            QVERIFY(m_sink.shown.constFirst().startsWith(QStringLiteral("Error: AddFileToConvertGUIErr: Unable to add")));

            // Entering the launch row shows it again; the conversion row the
            // conversion panel. The refused edit is not kept.
            m_sink.answers = {MessageAnswer::No};
            // The refused edit leaves the shown task marked as edited; the queued No discards it
            // when row 1 is clicked.
            clickRow(main.fgToDo, 1);
            // Row 1, a conversion task, selects the first action again.
            QVERIFY(editor.rbActionToDo[0]->isChecked());
            // Row 1's own output is shown.
            QCOMPARE(editor.cbTargetFile->currentText(), userPath(QStringLiteral("out/a.png")));
            // Row 2, the launch task, selects the second action again.
            clickRow(main.fgToDo, 2);
            // The launch action is selected.
            QVERIFY(editor.rbActionToDo[1]->isChecked());
            // The stored program is shown again.
            QCOMPARE(editor.cbCommandLine->currentText(), QStringLiteral("/bin/true"));
            // The box shows the stored wait, not the refused "soon".
            QCOMPARE(editor.txtCommandLineWaitTimeInSeconds->text(), QStringLiteral("7"));
            // The job is left without its unsaved mark before the body returns.
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }

    // A double click opens the image options of the task; a change there
    // is an edit of the task, which Update writes into its row. During a
    // run it does neither.
    void doubleClickDuringARunDoesNothing()
    {
        const int status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            FlexGrid& grid = main.form().fgToDo;
            // Counts how often the options dialog is asked for.
            int shown = 0;
            // Replaces the options dialog with a stub that counts the call and returns a fixed
            // options string.
            main.commands.ShowConversionOptions = [&](QString& options) {
                ++shown;
                options = QStringLiteral("1-2^0^FALSE^75^150^0^0^0^^");
            };
            editPdfTask(editor, userPath(QStringLiteral("in/a.pdf")), userPath(QStringLiteral("out/a.png")));
            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            // The cell is taken from the view's model at row 0 in the Input column; the checks
            // that follow read grid row 1, where Add wrote the task.
            const QRect cell = main.fgToDo->visualRect(main.fgToDo->model()->index(0, todocol::Input));

            // The running flag is set so the window acts as it does during a run.
            main.form().bRunning = true;
            QTest::mouseDClick(main.fgToDo->viewport(), Qt::LeftButton, {}, cell.center());
            // While the flag is set, the double click opens nothing.
            QCOMPARE(shown, 0);
            // The row keeps the options Add wrote.
            QCOMPARE(grid.TextMatrix(1, todocol::Options), QStringLiteral("*^0^FALSE^75^100^0^0^0^^"));
            // The running flag is cleared again, so the same double click now works.
            main.form().bRunning = false;

            QTest::mouseDClick(main.fgToDo->viewport(), Qt::LeftButton, {}, cell.center());
            // The dialog was asked for exactly once.
            QCOMPARE(shown, 1);
            // The dialog alone does not change the row.
            QCOMPARE(grid.TextMatrix(1, todocol::Options), QStringLiteral("*^0^FALSE^75^100^0^0^0^^"));
            // The changed options count as an edit, which enables Update.
            QVERIFY(editor.cmdUpdate->isEnabled());
            QTest::mouseClick(editor.cmdUpdate, Qt::LeftButton);
            // Update writes the options returned by the dialog.
            QCOMPARE(grid.TextMatrix(1, todocol::Options), QStringLiteral("1-2^0^FALSE^75^150^0^0^0^^"));
            // The input path is left as it was.
            QCOMPARE(grid.TextMatrix(1, todocol::Input), userPath(QStringLiteral("in/a.pdf")));
            // The job is left without its unsaved mark before the body returns.
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }

    // Save As, close and open again: the same grid. A failed Save As keeps
    // the old name and the unsaved mark; a failed Save leaves the old file
    // whole; a missing file is reported and opens nothing; a job loaded in
    // part has no file of its own.
    void saveCloseAndReopen()
    {
        // The job file used by every save and open below.
        const QString job = userPath(QStringLiteral("home/editor.KRJ"));
        // A snapshot of the saved grid, compared with the grid the second window reopens.
        QList<QStringList> saved;
        int status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            // A conversion task, then a search and replace task.
            editPdfTask(editor, userPath(QStringLiteral("in/a.pdf")), userPath(QStringLiteral("out/a.png")));
            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            QTest::mouseClick(editor.rbActionToDo[1], Qt::LeftButton);
            // Process 56 is search and replace, which shows its own frame.
            selectData(editor.cbSpecialProcesses, 56);
            QVERIFY(editor.frameSearchAndReplace->isVisibleTo(&editor));
            typeInto(editor.cbOriginalFileSpecialized, userPath(QStringLiteral("in/notes.txt")));
            // The ".txt" input chose input type 1.
            QCOMPARE(editor.cbFileTypeOriginalSpecialized->currentData().toInt(), 1);
            typeInto(editor.cbTargetFileSpecialized, userPath(QStringLiteral("out/notes.txt")));
            typeInto(editor.cbFindString, QStringLiteral("ZEBRA"));
            // Picking an entry appends its index to the find string between two U+00A9 characters,
            // then sets the list back to index 0.
            editor.cbCharacter1->setCurrentIndex(13);   // a person picks [13] from the list
            // The find string now ends with the marker for index 13.
            QCOMPARE(editor.cbFindString->currentText(), QStringLiteral("ZEBRA\u00A913\u00A9"));
            // The list is back at index 0.
            QCOMPARE(editor.cbCharacter1->currentIndex(), 0);
            typeInto(editor.cbReplacementString, QStringLiteral("zebra"));
            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            // No message was shown, so both tasks were accepted.
            QCOMPARE(m_sink.shown, QStringList());
            // Four rows: the header, two tasks and "*".
            QCOMPARE(main.form().fgToDo.Rows(), 4);

            // Save As to a folder nobody may write: refused, nothing changes.
            main.form().sConversionJobFileName = QStringLiteral("/nowhere/old.KRJ");
            // No file can be created under /proc, so this Save As fails.
            m_chooser.paths = {QStringLiteral("/proc/job.KRJ")};
            // Save As is triggered from the toolbar's drop-down menu.
            main.dropDownEntry(QStringLiteral("KeySaveAs"))->trigger();
            // One message is shown, the "Unable to create file" error.
            QCOMPARE(m_sink.shown.size(), 1);
            QVERIFY(m_sink.shown.constFirst().contains(QStringLiteral("Unable to create file")));
            // The old job name is kept.
            QCOMPARE(main.form().sConversionJobFileName, QStringLiteral("/nowhere/old.KRJ"));
            // The unsaved mark is kept.
            QVERIFY(main.form().bAskToSaveKRJFileBeforeExit);

            // A writable path; this Save As goes through the main menu.
            m_chooser.paths = {job};
            main.menuItem(QStringLiteral("mnuSaveConversionJobAs"))->trigger();
            // The job name becomes the new path.
            QCOMPARE(main.form().sConversionJobFileName, job);
            // Saving clears the unsaved mark.
            QVERIFY(!main.form().bAskToSaveKRJFileBeforeExit);
            // The window title is the job's file name.
            QCOMPARE(main.windowTitle(), QStringLiteral("editor.KRJ"));
            // The snapshot the second window must reproduce.
            saved = gridCells(main.form().fgToDo);

            // A save that fails part way leaves the file as it was, and the
            // job still marked changed.
            const QByteArray onDisk = testutil::readFile(job);
            // A TAB inside a cell, the character the job format uses between cells, makes this
            // save fail.
            main.form().fgToDo.setTextMatrix(1, todocol::Output, QStringLiteral("bad\tcell"));
            // The mark is set again, so the check below shows that the failed save did not clear
            // it.
            main.form().bAskToSaveKRJFileBeforeExit = true;
            m_sink.shown.clear();
            main.menuItem(QStringLiteral("mnuSaveConversionJob"))->trigger();
            // One message reports the failure.
            QCOMPARE(m_sink.shown.size(), 1);
            // The file on disk is byte for byte what the successful Save As wrote.
            QCOMPARE(testutil::readFile(job), onDisk);
            // The job is still marked as unsaved.
            QVERIFY(main.form().bAskToSaveKRJFileBeforeExit);
            // The job name is unchanged.
            QCOMPARE(main.form().sConversionJobFileName, job);
            // The mark is cleared so the window can close.
            main.form().bAskToSaveKRJFileBeforeExit = false;
            // close() returns true when the window accepted closing.
            QVERIFY(frame.close());
        });
        QCOMPARE(status, 0);

        // The second window starts with an empty message list.
        m_sink.shown.clear();
        status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            // Without a job, the title is "*".
            QCOMPARE(main.windowTitle(), QStringLiteral("*"));
            m_chooser.paths = {job};
            // Opens the saved job.
            main.menuItem(QStringLiteral("mnuOpenConversionJob"))->trigger();
            // The grid matches the snapshot; the failed save wrote nothing, so the cell with the
            // TAB does not come back.
            QCOMPARE(gridCells(main.form().fgToDo), saved);
            // The title is the job's file name again.
            QCOMPARE(main.windowTitle(), QStringLiteral("editor.KRJ"));
            // The search task comes back into the editor whole.
            clickRow(main.fgToDo, 2);
            // Row 2's find string comes back with its marker, and the search and replace frame is
            // shown.
            QCOMPARE(main.editor->cbFindString->currentText(), QStringLiteral("ZEBRA\u00A913\u00A9"));
            // The replacement text comes back as well.
            QCOMPARE(main.editor->cbReplacementString->currentText(), QStringLiteral("zebra"));
            // The search and replace frame is shown for the reopened task.
            QVERIFY(main.editor->frameSearchAndReplace->isVisibleTo(main.editor));

            // A file that is not there: said so, and nothing changes.
            m_chooser.paths = {userPath(QStringLiteral("home/gone.KRJ"))};
            // Opening a path that does not exist.
            main.menuItem(QStringLiteral("mnuOpenConversionJob"))->trigger();
            // One message is shown.
            QCOMPARE(m_sink.shown.size(), 1);
            // The message begins with the missing-file error.
            QVERIFY(m_sink.shown.constFirst().startsWith(QStringLiteral("Error: File does not exist:")));
            // The message ends with the file's name.
            QVERIFY(m_sink.shown.constFirst().endsWith(QStringLiteral("gone.KRJ")));
            // The grid is untouched.
            QCOMPARE(gridCells(main.form().fgToDo), saved);
            // The job name is untouched.
            QCOMPARE(main.form().sConversionJobFileName, job);
            // A cancelled dialog changes nothing either.
            main.menuItem(QStringLiteral("mnuOpenConversionJob"))->trigger();
            // After this third open, the job name is still the saved one.
            QCOMPARE(main.form().sConversionJobFileName, job);
            // close() returns true when the window accepted closing.
            QVERIFY(frame.close());
        });
        QCOMPARE(status, 0);
    }

    // Saving a job without a task saves the editor's task, and nothing
    // when the editor's task is refused.
    void savingAnEmptyJobTakesTheEditorsTask()
    {
        // A Save As that must not create this file.
        const QString refused = userPath(QStringLiteral("home/refused.KRJ"));
        // A Save As that must create this file.
        const QString taken = userPath(QStringLiteral("home/taken.KRJ"));
        const int status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            // The input does not exist, so validation refuses this task.
            editPdfTask(*main.editor, userPath(QStringLiteral("in/none.pdf")), userPath(QStringLiteral("out/n.png")));
            m_chooser.paths = {refused};
            // With no task in the grid, Save As tries to add the editor's task first.
            main.menuItem(QStringLiteral("mnuSaveConversionJobAs"))->trigger();
            // The refused task means no file is written.
            QVERIFY(!QFileInfo::exists(refused));
            // The grid holds only the header and the "*" row.
            QCOMPARE(main.form().fgToDo.Rows(), 2);

            // The same task with an existing input.
            editPdfTask(*main.editor, userPath(QStringLiteral("in/a.pdf")), userPath(QStringLiteral("out/n.png")));
            m_chooser.paths = {taken};
            // Save As adds this task and then writes the job.
            main.menuItem(QStringLiteral("mnuSaveConversionJobAs"))->trigger();
            // The editor's task was added as row 1.
            QCOMPARE(main.form().fgToDo.Rows(), 3);
            // The file is split at '\n'.
            const QList<QByteArray> lines = testutil::readFile(taken).split('\n');
            // The file ends with a newline, so the split yields the task line, the "*" line and an
            // empty last piece.
            QCOMPARE(lines.size(), 3);   // the task, the "*" line, and the end
            // The task line has "C" in the action cell followed by the input path, as the
            // hand-written jobs in the other tests have.
            QVERIFY(lines.at(0).contains(QByteArray(QByteArray("\tC\t") + userPath(QStringLiteral("in/a.pdf")).toUtf8())));
            // close() returns true when the window accepted closing.
            QVERIFY(frame.close());
        });
        QCOMPARE(status, 0);
    }

    // A job whose load was paused is named "*": Save asks for a new name.
    void partlyLoadedJobHasNoFile()
    {
        // A job large enough that loading it is still under way when Pause is clicked.
        QByteArray lines;
        // 2500 numbered task lines in the job format, each ending in CRLF.
        for (int i = 1; i <= 2500; ++i)
            lines += "*^0^FALSE^75^72^0^0^0^^\t\t" + QByteArray::number(i) + "\tC\t/in/x.pdf\t12\tPDF\t/out/x.png\t8\tpng\t\t\r\n";
        // The job file the window loads.
        const QString job = userPath(QStringLiteral("home/big.KRJ"));
        // The "*" line closes the job.
        QVERIFY(testutil::writeFile(job, lines + "\t\t*\t\t\t\t\t\t\t\t\t\r\n"));
        const int status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            // A zero-delay timer fires only when control returns to the event loop, so this Pause
            // click lands during the load only because ConversionJobOpen lets events run while it
            // loads.
            QTimer::singleShot(0, this, [&] { clickToolbar(main, "keyPause"); });
            // Loads the job while the queued Pause waits.
            main.ConversionJobOpen(job);
            // A full load would give 2502 rows (2500 tasks plus the header and "*"); fewer rows
            // mean the load stopped early.
            QVERIFY(main.form().fgToDo.Rows() < 2502);
            // The partly loaded job has the name "*".
            QCOMPARE(main.form().sConversionJobFileName, QStringLiteral("*"));
            // The title is "*" as well.
            QCOMPARE(main.windowTitle(), QStringLiteral("*"));
            // Save on a job named "*" must ask for a file name.
            main.menuItem(QStringLiteral("mnuSaveConversionJob"))->trigger();
            // Exactly one dialog was asked for.
            QCOMPARE(m_chooser.requests.size(), 1);
            // The dialog is a Save dialog.
            QCOMPARE(m_chooser.requests.constFirst().mode, FileDialogMode::Save);
            // close() returns true when the window accepted closing.
            QVERIFY(frame.close());
        });
        QCOMPARE(status, 0);
    }

    // F5 on an empty job adds the editor's task first and runs it; a task
    // that validation refuses starts nothing. With two tasks an edited
    // task is asked for, and Cancel does not start the run.
    void checksBeforeARun()
    {
        // The run writes its pages into this folder.
        const QString out = userPath(QStringLiteral("out/run"));
        // The folder is made before the window opens.
        QDir().mkpath(out);
        const int status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            FlexGrid& grid = main.form().fgToDo;
            // A missing input, so validation refuses this task.
            editPdfTask(editor, userPath(QStringLiteral("in/missing.pdf")), out + QStringLiteral("/m.png"));
            // The toolbar's Convert first tries to add the editor's task to the empty job.
            clickToolbar(main, "keyConvert");
            // Nothing was added: only the header and "*" rows remain.
            QCOMPARE(grid.Rows(), 2);
            // One message explains the refusal.
            QCOMPARE(m_sink.shown.size(), 1);   // why it was refused
            // Nothing was made.
            QVERIFY(!QFileInfo::exists(out + QStringLiteral("/m.png")));

            // A task with the real corpus PDF as its input.
            editPdfTask(editor, pdf(), out + QStringLiteral("/first.png"));
            // Convert adds this task and runs it.
            clickToolbar(main, "keyConvert");
            // The task was added as row 1.
            QCOMPARE(grid.Rows(), 3);
            // Pass shows "+" after the run.
            QCOMPARE(grid.TextMatrix(1, todocol::Pass), QStringLiteral("+"));
            // Lists the images whose names start with "first".
            const QStringList pages = QDir(out).entryList({QStringLiteral("first*.png")}, QDir::Files);
            // One file was made, so the corpus PDF gave a single page image.
            QCOMPARE(pages.size(), 1);
            // identify reports the file as PNG.
            QCOMPARE(identify(out + u'/' + pages.constFirst()).section(u' ', 0, 0), QStringLiteral("PNG"));

            // The end of the run blinks four times, one second apart.
            QVERIFY(main.Timer1->isActive());
            // The timer is active at a one-second interval.
            QCOMPARE(main.Timer1->interval(), 1000);
            // The picture shown after each tick.
            QList<int> pictures;
            // The ticks are called directly, so the test does not wait four seconds.
            for (int tick = 0; tick < 4; ++tick) {
                main.Timer1_Timer();
                pictures << frame.runStatePicture();
            }
            // The pictures alternate between the two values 10 and 9.
            QCOMPARE(pictures, (QList<int>{10, 9, 10, 9}));
            // The run state panel is enabled again.
            QVERIFY(frame.runStatePanelEnabled());
            // After four ticks the timer has stopped itself.
            QVERIFY(!main.Timer1->isActive());

            // A second task is added, then task 1 is shown and edited.
            editPdfTask(editor, pdf(), out + QStringLiteral("/second.png"));
            // Adds the second task.
            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            clickRow(main.fgToDo, 1);
            typeInto(editor.cbTargetFile, out + QStringLiteral("/edited.png"));
            // The message list is emptied, so the count below covers only this Convert.
            m_sink.shown.clear();
            // The queued Cancel answers the store-the-edit question.
            m_sink.answers = {MessageAnswer::Cancel};
            // Convert asks about the edited task before starting.
            clickToolbar(main, "keyConvert");
            // One question was shown.
            QCOMPARE(m_sink.shown.size(), 1);
            // The question is the Update Conversion Item question.
            QVERIFY(m_sink.shown.constFirst().startsWith(QStringLiteral("Update Conversion Item")));
            // Only first.png is in the folder, so Cancel stopped the run before anything was made.
            QCOMPARE(QDir(out).entryList(QDir::Files).size(), 1);   // nothing more was made

            // Minimised, the blinker flashes the frame instead.
            int flashes = 0;
            // The frame flash is replaced by a counter.
            main.flashFrame = [&] { ++flashes; };
            // The window is minimised.
            frame.showMinimized();
            // The timer is restarted.
            main.Timer1->start();
            // Four ticks while minimised.
            for (int tick = 0; tick < 4; ++tick)
                main.Timer1_Timer();
            // Each of the four ticks flashed the frame once.
            QCOMPARE(flashes, 4);
            // After four ticks the timer has stopped itself.
            QVERIFY(!main.Timer1->isActive());
            // The job is left without its unsaved mark before the body returns.
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }

    // A job made and saved in the window runs from the command line with
    // /J and gives the same outputs as the run in the window.
    void savedJobRunsFromTheCommandLine()
    {
        // Both the window run and the command-line run write into this folder.
        const QString windowOut = userPath(QStringLiteral("out/window"));
        // The folder is made before the window opens.
        QDir().mkpath(windowOut);
        // The job file saved from the window and run from the command line.
        const QString job = userPath(QStringLiteral("home/cli.KRJ"));
        // The input the job names.
        const QString input = userPath(QStringLiteral("in/cli.pdf"));
        // A copy of the corpus PDF named cli.pdf.
        QVERIFY(QFile::copy(pdf(), input));
        const int status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            // A PNG task for cli.pdf.
            editPdfTask(editor, input, windowOut + QStringLiteral("/page.png"));
            // Adds the PNG task.
            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            // The same pages again as JPEG, beside the input's folder pattern.
            selectData(editor.cbFileTypeTarget, 1);
            // Among the inputs under in/, "cli*.pdf" matches only cli.pdf; a.pdf, b.pdf and c.pdf
            // do not start with "cli".
            typeInto(editor.cbOriginalFile, userPath(QStringLiteral("in/cli*.pdf")));
            // The "*" output names each JPEG after its input.
            typeInto(editor.cbTargetFile, windowOut + QStringLiteral("/*.jpg"));
            // Adds the JPEG task.
            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            // No message was shown, so both tasks were accepted.
            QCOMPARE(m_sink.shown, QStringList());
            m_chooser.paths = {job};
            // Saves the job, then runs it in the window.
            main.menuItem(QStringLiteral("mnuSaveConversionJobAs"))->trigger();
            clickToolbar(main, "keyConvert");
            // Task 1 passed.
            QCOMPARE(main.form().fgToDo.TextMatrix(1, todocol::Pass), QStringLiteral("+"));
            // Task 2 passed.
            QCOMPARE(main.form().fgToDo.TextMatrix(2, todocol::Pass), QStringLiteral("+"));
            // close() returns true when the window accepted closing.
            QVERIFY(frame.close());
        });
        QCOMPARE(status, 0);
        // Sorted by name; the checks at the end expect the JPEG first, then the PNG.
        const QStringList made = QDir(windowOut).entryList(QDir::Files, QDir::Name);
        // Two files were made.
        QCOMPARE(made.size(), 2);
        // Maps each file name to its identify result.
        QMap<QString, QString> fromWindow;
        for (const QString& name : made)
            fromWindow[name] = identify(windowOut + u'/' + name);

        // The command line writes the same files again.
        QVERIFY(QDir(windowOut).removeRecursively());
        // The folder is emptied and made again, so every file found afterwards was written by the
        // command-line run.
        QVERIFY(QDir().mkpath(windowOut));
        // The command-line program is run with the saved job.
        QvimUser user;
        // Runs the saved job with /J and /P; the exit code must be 0.
        QCOMPARE(user.qvim({QStringLiteral("/J"), job, QStringLiteral("/P")}), 0);
        // The command-line run made the same file names.
        QCOMPARE(QDir(windowOut).entryList(QDir::Files, QDir::Name), made);
        for (const QString& name : made)
            QCOMPARE(identify(windowOut + u'/' + name), fromWindow.value(name));
        // The first file by name is the JPEG.
        QCOMPARE(fromWindow.value(made.at(0)).section(u' ', 0, 0), QStringLiteral("JPEG"));
        // The second file by name is the PNG.
        QCOMPARE(fromWindow.value(made.at(1)).section(u' ', 0, 0), QStringLiteral("PNG"));
    }

    // The open buttons: a file opens itself, a pattern or a file not made
    // yet its folder; a path in no folder, and a desktop that cannot open
    // it, are reported.
    void openingPaths_data()
    {
        // The text put into the input box.
        QTest::addColumn<QString>("text");
        // Whether the launcher fails every request.
        QTest::addColumn<bool>("fails");
        // The local path the launcher was asked to open, or empty when nothing was opened.
        QTest::addColumn<QString>("opened");
        // The one expected message, or empty for none.
        QTest::addColumn<QString>("message");
        // The folder the rows' paths are built on.
        const QString in = userPath(QStringLiteral("in"));
        // An existing file is opened itself.
        QTest::newRow("file") << in + QStringLiteral("/a.pdf") << false << in + QStringLiteral("/a.pdf") << QString();
        // A pattern opens its folder, with a trailing slash.
        QTest::newRow("pattern") << in + QStringLiteral("/*.pdf") << false << in + u'/' << QString();
        // A file not made yet opens its folder.
        QTest::newRow("not made yet") << in + QStringLiteral("/new.png") << false << in + u'/' << QString();
        // %USERPROFILE% is expanded to the temporary user's home folder.
        QTest::newRow("macro") << QStringLiteral("%USERPROFILE%/") << false << userPath(QStringLiteral("home")) + u'/'
                               << QString();
        // The folder does not exist, so nothing is opened and the error names the path after two
        // CRLFs.
        QTest::newRow("no folder") << QStringLiteral("/no/such/x.png") << false << QString()
                                   << QStringLiteral("Error: File/Folder does not exist:\r\n\r\n/no/such/x.png");
        // The URL is still requested; the launcher's failure then produces this error.
        QTest::newRow("desktop fails") << in + QStringLiteral("/a.pdf") << true << in + QStringLiteral("/a.pdf")
                                       << QStringLiteral("Error: Unable to open:\r\n\r\n") + in + QStringLiteral("/a.pdf");
    }
    void openingPaths()
    {
        // The row's text, failure switch, expected path and expected message.
        QFETCH(QString, text);
        QFETCH(bool, fails);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        const int status = withWindow([&](frmMainMDI& frame) {
            // Each data row opens its own window.
            TaskEditor& editor = *frame.mainForm()->editor;
            // Sets the launcher's failure switch for this row.
            m_launcher.fails = fails;
            // Sets the text in one change; no path is typed key by key.
            editor.cbOriginalFile->setEditText(text);
            // Clicks the open button next to the input box.
            QTest::mouseClick(editor.cmdLaunchOriginal, Qt::LeftButton);
            // An empty URL list compares as an empty path, matching the rows that open nothing.
            QCOMPARE(m_launcher.urls.isEmpty() ? QString() : m_launcher.urls.constFirst().toLocalFile(), opened);
            // Either no message or exactly the expected one.
            QCOMPARE(m_sink.shown, message.isEmpty() ? QStringList() : QStringList{message});
            // The job is left without its unsaved mark before the body returns.
            frame.mainForm()->form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }

    // The launch panel starts its program with the arguments split as a
    // shell splits words, and no shell; the picker keeps its filter.
    void launchingAProgram()
    {
        // A script that records its arguments.
        const QString script = userPath(QStringLiteral("home/args.sh"));
        // The file the script writes them to.
        const QString record = userPath(QStringLiteral("home/args.txt"));
        // The script writes one argument per line to a ".part" file and then renames it, so
        // args.txt only appears once it is complete and the polling below never reads half a file.
        QVERIFY(testutil::writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.txt.part\"\n"
                                            "mv \"$0.txt.part\" \"" + userPath(QStringLiteral("home/args.txt")).toUtf8() + "\"\n"));
        // Read, write and execute for the owner only.
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const int status = withWindow([&](frmMainMDI& frame) {
            TaskEditor& editor = *frame.mainForm()->editor;
            // Starts programs for real, so the script runs.
            m_launcher.realPrograms = true;
            QTest::mouseClick(editor.rbActionToDo[1], Qt::LeftButton);
            // Process 60 is the launch task.
            selectData(editor.cbSpecialProcesses, 60);
            // The chooser returns the script and reports filter index 2 as the one chosen.
            m_chooser.paths = {script};
            m_chooser.chosenIndex = 2;
            // Picks the program with the chooser.
            QTest::mouseClick(editor.cmdCommandLineSelectApplication, Qt::LeftButton);
            // The picked program fills the command box.
            QCOMPARE(editor.cbCommandLine->currentText(), script);
            // The dialog's filter includes "*.sh".
            QVERIFY(m_chooser.requests.constFirst().filter.contains(QStringLiteral("*.sh")));
            // A second pick opens the dialog again.
            QTest::mouseClick(editor.cmdCommandLineSelectApplication, Qt::LeftButton);
            // The second dialog opens on filter index 2, the one chosen the first time.
            QCOMPARE(m_chooser.requests.constLast().filterIndex, 2);

            // Split as a shell splits words, but without a shell: the quoted words stay one
            // argument, and "$HOME" reaches the program unexpanded.
            typeInto(editor.cbCommandLineArguments, QStringLiteral("one 'two words' $HOME"));
            // Starts the program with those arguments.
            QTest::mouseClick(editor.cmdLaunchCommandLine, Qt::LeftButton);
            // No message was shown, so the start was accepted.
            QCOMPARE(m_sink.shown, QStringList());
            // The program runs detached, so the test polls for up to 10 seconds until the record
            // file appears.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);
            // Three arguments, exactly as written.
            QCOMPARE(testutil::readFile(record), QByteArray("one\ntwo words\n$HOME\n"));

            // A program path that does not exist.
            typeInto(editor.cbCommandLine, QStringLiteral("/no/such/program"));
            // Tries to start it.
            QTest::mouseClick(editor.cmdLaunchCommandLine, Qt::LeftButton);
            // Reported as missing, with the path after two CRLFs.
            QCOMPARE(m_sink.shown, QStringList{QStringLiteral("Error: File does not exist:\r\n\r\n/no/such/program")});
            // The job is left without its unsaved mark before the body returns.
            frame.mainForm()->form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }

    // The "not listed" process asks twice and offers a mail; the choice
    // always goes back to the first process.
    void notListedProcessAsksForAMail()
    {
        const int status = withWindow([&](frmMainMDI& frame) {
            TaskEditor& editor = *frame.mainForm()->editor;
            // Shows the special-process panel.
            QTest::mouseClick(editor.rbActionToDo[1], Qt::LeftButton);
            // One Ok for each of the two questions.
            m_sink.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
            // The entry with data -1 is the "not listed" process.
            selectData(editor.cbSpecialProcesses, -1);
            // The choice is back at the first entry.
            QCOMPARE(editor.cbSpecialProcesses->currentIndex(), 0);
            // Two questions were shown.
            QCOMPARE(m_sink.shown.size(), 2);
            // One mail was offered.
            QCOMPARE(m_launcher.urls.size(), 1);
            // The offered URL uses the mailto scheme.
            QCOMPARE(m_launcher.urls.constFirst().scheme(), QStringLiteral("mailto"));
            // Cancel ends the questions.
            m_sink.answers = {MessageAnswer::Cancel};
            // Chooses the "not listed" process again.
            selectData(editor.cbSpecialProcesses, -1);
            // The choice goes back to the first entry again.
            QCOMPARE(editor.cbSpecialProcesses->currentIndex(), 0);
            // No second mail is offered after Cancel.
            QCOMPARE(m_launcher.urls.size(), 1);
            // The job is left without its unsaved mark before the body returns.
            frame.mainForm()->form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }

    // The never-show-again question: the state the box is left in counts,
    // and Escape is Cancel.
    void neverShowAgainDialog_data()
    {
        // How many times the box is clicked; two clicks leave it unticked.
        QTest::addColumn<int>("boxClicks");
        // How the dialog is left.
        QTest::addColumn<int>("leave");   // 0 Continue, 1 Cancel, 2 Escape
        // The expected bClickedContinue.
        QTest::addColumn<bool>("clickedContinue");
        // The expected bClickedCheckBox.
        QTest::addColumn<bool>("clickedCheckBox");
        // Continue without touching the box.
        QTest::newRow("continue") << 0 << 0 << true << false;
        // The box ticked, then Continue.
        QTest::newRow("ticked, continue") << 1 << 0 << true << true;
        // Cancel after ticking and clearing reports the box as clear.
        QTest::newRow("ticked and cleared, cancel") << 2 << 1 << false << false;
        // Escape counts as Cancel, but the ticked box is still reported.
        QTest::newRow("ticked, escape") << 1 << 2 << false << true;
    }
    void neverShowAgainDialog()
    {
        // The row's clicks, way out and expected answer.
        QFETCH(int, boxClicks);
        QFETCH(int, leave);
        QFETCH(bool, clickedContinue);
        QFETCH(bool, clickedCheckBox);
        // The dialog is built directly, with no main window.
        frmPromptWithDisableOption prompt(QStringLiteral("Caption"), QStringLiteral("Text"));
        // The box carries its fixed text.
        QCOMPARE(prompt.chkDontShowAgain->text(), QStringLiteral("Never show this message again"));
        // The clicks are arranged before exec(), which blocks until the dialog closes.
        answerModal([&](QWidget*) {
            // Clicks the box the given number of times.
            for (int i = 0; i < boxClicks; ++i)
                QTest::mouseClick(prompt.chkDontShowAgain, Qt::LeftButton);
            // Leaves by Continue, by Cancel or by Escape.
            if (leave == 0)
                QTest::mouseClick(prompt.cmdContinue, Qt::LeftButton);
            else if (leave == 1)
                QTest::mouseClick(prompt.cmdCancel, Qt::LeftButton);
            else
                QTest::keyClick(&prompt, Qt::Key_Escape);
        });
        // Blocks until the clicks above close the dialog.
        prompt.exec();
        // Whether Continue was clicked.
        QCOMPARE(prompt.answer().bClickedContinue, clickedContinue);
        // The box's final state.
        QCOMPARE(prompt.answer().bClickedCheckBox, clickedCheckBox);
    }

    // A type that does not fit the input asks the question; Continue with
    // the box ticked adds the task and asks no more.
    void mismatchQuestionInTheWindow()
    {
        const int status = withWindow([&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            TaskEditor& editor = *main.editor;
            // A task whose input is a PDF.
            editPdfTask(editor, userPath(QStringLiteral("in/a.pdf")), userPath(QStringLiteral("out/a.png")));
            // The input type is then set to DOCX, which does not fit the PDF input.
            selectData(editor.cbFileTypeOriginal, 13);   // DOCX for a PDF
            // The prompt's title, kept for the check below.
            QString caption;
            // Modals that are not the prompt are left unanswered.
            answerModal([&](QWidget* modal) {
                // Only the never-show-again prompt is handled.
                auto* prompt = qobject_cast<frmPromptWithDisableOption*>(modal);
                // Any other modal is ignored.
                if (!prompt)
                    return;
                // Keeps the prompt's title.
                caption = prompt->windowTitle();
                // Ticks the box.
                QTest::mouseClick(prompt->chkDontShowAgain, Qt::LeftButton);
                // Then clicks Continue.
                QTest::mouseClick(prompt->cmdContinue, Qt::LeftButton);
            });
            // Add asks the mismatch question.
            QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
            // The prompt had the mismatch title.
            QCOMPARE(caption, QStringLiteral("Input File Type Mismatch"));
            // Continue still added the task.
            QCOMPARE(main.form().fgToDo.Rows(), 3);
            // The ticked box turns the question off.
            QVERIFY(main.form().bConv_DontShowFileMismatchAgain);
            // The job is left without its unsaved mark before the body returns.
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
        QCOMPARE(status, 0);
    }

    // Only a search and replace sets the search options. Add gives every
    // special row the "D" of a case-sensitive search; a remove-empty-lines
    // or append row shown in the editor leaves the user's search options as
    // they were (and so as they are saved), and Update writes its letters
    // back as they were read.
    void otherSpecialRowsLeaveTheSearchOptions_data()
    {
        // 55 is remove empty lines and 50 is append, as the row names say.
        QTest::addColumn<int>("process");
        // The flag letters that task 1 carries in the job file.
        QTest::addColumn<QString>("letters");
        // A remove-empty-lines row with the letters Add writes.
        QTest::newRow("remove empty lines, as Add writes it") << 55 << "D";
        // A remove-empty-lines row with no letter.
        QTest::newRow("remove empty lines, no letter") << 55 << "";
        // A remove-empty-lines row with three letters.
        QTest::newRow("remove empty lines, three letters") << 55 << "DXJ";
        // An append row with the letters Add writes.
        QTest::newRow("append, as Add writes it") << 50 << "D";
    }
    void otherSpecialRowsLeaveTheSearchOptions()
    {
        // The row's process and letters.
        QFETCH(int, process);
        QFETCH(QString, letters);
        // The seven option keys, in the same order as the flags in searchOptions below.
        const QStringList keys = {"bRXHDCaseSensitive", "bRXHDUseRegularExpression", "bRXHDWholeWordOnly",
                                  "bRXHDBeginningOfLine", "bRXHDEndOfLine", "bRXHDMultiLine",
                                  "bRXHDGenerateReportWhenDone"};
        // Makes the folder for the INI file.
        QDir().mkpath(QFileInfo(settingsFile()).path());
        // Every option starts as FALSE, so any TRUE seen later came from a task.
        for (const QString& key : keys)
            QVERIFY(WriteIniText(QStringLiteral("frmMain"), key, QStringLiteral("FALSE"), settingsFile()));
        // Both tasks read this file.
        const QString notes = userPath(QStringLiteral("in/notes.txt"));
        // Builds one task line of 11 cells joined by TABs, plus a closing TAB. For example line(1,
        // "S55", "D", out) gives "\tD\t1\tS55\t" + notes + "\t1\tTXT\t" + out + "\t1\tTXT\t\t".
        const auto line = [&](int number, const QString& action, const QString& flags, const QString& output) {
            return QStringList{QString(), flags, QString::number(number), action, notes, QStringLiteral("1"),
                               QStringLiteral("TXT"), output, QStringLiteral("1"), QStringLiteral("TXT"), QString()}
                       .join(u'\t')
                   + u'\t';   // every cell ends with a TAB
        };
        // Task 1 uses the row's process and letters.
        QString task1 = line(1, QStringLiteral("S%1").arg(process), letters, userPath(QStringLiteral("out/notes-1.txt")));
        // Task 2 finds whole words only.
        const QString task2 = line(2, QStringLiteral("S56"), QStringLiteral("W          Find{{x}}Replace{{y}}"),
                                   userPath(QStringLiteral("out/notes-2.txt")));
        // The job file that both tasks are written to.
        const QString job = userPath(QStringLiteral("home/letters.KRJ"));
        // The two task lines, each followed by CRLF, then the "*" line.
        QVERIFY(testutil::writeFile(job, (task1 + QStringLiteral("\r\n") + task2 + QStringLiteral("\r\n")).toUtf8()
                                             + "\t\t*\t\t\t\t\t\t\t\t\t\r\n"));
        // The window's search options in key order.
        const auto searchOptions = [](const MainFormState& form) {
            return QList<bool>{form.bRXHDCaseSensitive,   form.bRXHDUseRegularExpression, form.bRXHDWholeWordOnly,
                               form.bRXHDBeginningOfLine, form.bRXHDEndOfLine,           form.bRXHDMultiLine,
                               form.bRXHDGenerateReportWhenDone};
        };
        // All seven options off.
        const QList<bool> none(7, false);
        // Only the third option on, which is bRXHDWholeWordOnly.
        QList<bool> wholeWords = none;
        wholeWords[2] = true;
        // The output that Update writes into task 1.
        const QString updated = userPath(QStringLiteral("out/notes-updated.txt"));
        // Opens the window on the job with /J and /O.
        const int status = withWindow(
            [&](frmMainMDI& frame) {
                frmMain& main = *frame.mainForm();
                TaskEditor& editor = *main.editor;
                const FlexGrid& grid = main.form().fgToDo;
                // Task 1 is shown when the window opens.
                QCOMPARE(editor.cbOriginalFileSpecialized->currentText(), notes);   // task 1 is shown
                // Showing task 1 left the options as the INI set them.
                QCOMPARE(searchOptions(main.form()), none);
                // Edits task 1's output.
                typeInto(editor.cbTargetFileSpecialized, updated);
                // Writes the edit back into task 1.
                QTest::mouseClick(editor.cmdUpdate, Qt::LeftButton);
                // No message was shown.
                QCOMPARE(m_sink.shown, QStringList());
                // Update wrote task 1's letters back exactly as read, e.g. "DXJ" stays "DXJ".
                QCOMPARE(grid.TextMatrix(1, todocol::Flags), letters);
                // Showing task 2 sets whole words only.
                clickRow(main.fgToDo, 2);
                // The options now match task 2's.
                QCOMPARE(searchOptions(main.form()), wholeWords);
                // Showing task 1 again keeps task 2's options.
                clickRow(main.fgToDo, 1);
                // The options still match task 2's.
                QCOMPARE(searchOptions(main.form()), wholeWords);
                // Saves the job before closing.
                main.menuItem(QStringLiteral("mnuSaveConversionJob"))->trigger();
                QVERIFY(frame.close());
            },
            {QStringLiteral("/J"), job, QStringLiteral("/O")});
        // The window closed normally.
        QCOMPARE(status, 0);
        // No message was shown at all.
        QCOMPARE(m_sink.shown, QStringList());
        // The file should differ from the one written above only in task 1's output.
        task1 = line(1, QStringLiteral("S%1").arg(process), letters, updated);
        // Byte for byte, the expected job text.
        QCOMPARE(testutil::readFile(job), (task1 + QStringLiteral("\r\n") + task2 + QStringLiteral("\r\n")).toUtf8()
                                              + "\t\t*\t\t\t\t\t\t\t\t\t\r\n");
        // The options as saved in the INI.
        QStringList saved;
        // Reads each key back.
        for (const QString& key : keys)
            saved << ReadIniText(QStringLiteral("frmMain"), key, QString(), settingsFile());
        // The INI holds the options the window had when it closed, namely task 2's whole words.
        QCOMPARE(saved, (QStringList{"FALSE", "FALSE", "TRUE", "FALSE", "FALSE", "FALSE", "FALSE"}));
    }

    // With "Save to Input folder" a special process's hidden output stands
    // beside its inputs under the process's own file type, whichever engine
    // the conversion panel renders with: a remove-empty-lines task on a
    // pattern is added, also when Word was chosen in the options or came
    // with the conversion task shown.
    void specialOutputBesideItsInputsUnderWord_data()
    {
        // The first row sets the Word setting in the INI; the second sets it off and opens a job
        // whose conversion task chose it.
        QTest::addColumn<bool>("wordInOptions");   // else the Word task shown chose it
        // The first data row.
        QTest::newRow("Word chosen in the options") << true;
        // The second data row.
        QTest::newRow("a Word task shown") << false;
    }
    void specialOutputBesideItsInputsUnderWord()
    {
        // The row's choice.
        QFETCH(bool, wordInOptions);
        // Makes the folder for the INI file.
        QDir().mkpath(QFileInfo(settingsFile()).path());
        // Writes the Word setting for this row.
        QVERIFY(WriteIniText(QStringLiteral("frmMain"), QStringLiteral("bUserMSWordToConvert"),
                             wordInOptions ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), settingsFile()));
        // The input of the first row's task.
        const QString notes = userPath(QStringLiteral("in/notes.txt"));
        // Either a remove-empty-lines task on notes.txt, or a conversion task for report.docx
        // whose flags cell is " M".
        const QByteArray task1 =
            wordInOptions
                ? (QStringLiteral("\tD\t1\tS55\t") + notes + QStringLiteral("\t1\tTXT\t")
                   + userPath(QStringLiteral("out/notes.txt")) + QStringLiteral("\t1\tTXT\t\t\r\n"))
                      .toUtf8()
                : (QStringLiteral("*^0^FALSE^75^100^0^0^0^^\t M\t1\tC\t") + userPath(QStringLiteral("in/report.docx"))
                   + QStringLiteral("\t13\t\t") + userPath(QStringLiteral("out/report.pdf")) + QStringLiteral("\t14\tpdf\t\t\r\n"))
                      .toUtf8();
        // The job file opened by the window.
        const QString job = userPath(QStringLiteral("home/word-method.KRJ"));
        // The task line, then the "*" line.
        QVERIFY(testutil::writeFile(job, task1 + "\t\t*\t\t\t\t\t\t\t\t\t\r\n"));
        // The input pattern of the task that is added.
        const QString pattern = userPath(QStringLiteral("in/*.txt"));
        const int status = withWindow(
            [&](frmMainMDI& frame) {
                // The window was opened on this row's job.
                frmMain& main = *frame.mainForm();
                TaskEditor& editor = *main.editor;
                const FlexGrid& grid = main.form().fgToDo;
                // Both rows start with conversion method 1, the value this test takes for Word.
                QCOMPARE(main.form().lConversionMethod, 1);
                // Shows the special-process panel.
                QTest::mouseClick(editor.rbActionToDo[1], Qt::LeftButton);
                // Process 55, remove empty lines.
                selectData(editor.cbSpecialProcesses, 55);
                // Types the input pattern.
                typeInto(editor.cbOriginalFileSpecialized, pattern);
                // Input type 1, the type of the process's own TXT files.
                selectData(editor.cbFileTypeOriginalSpecialized, 1);
                // The "Save to Input folder" box is shown.
                QVERIFY(editor.cbSaveToOriginalFolderSpecialized->isVisible());
                // Ticks the box.
                QTest::mouseClick(editor.cbSaveToOriginalFolderSpecialized, Qt::LeftButton);
                // Ticking it hides the output box.
                QVERIFY(!editor.cbTargetFileSpecialized->isVisible());
                // Adds the task.
                QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
                // No message was shown.
                QCOMPARE(m_sink.shown, QStringList());
                // Four rows: the header, the job's task, the new task and "*".
                QCOMPARE(grid.Rows(), 4);
                // The new task's action is S55.
                QCOMPARE(grid.TextMatrix(2, todocol::Do), QStringLiteral("S55"));
                // The input is the pattern.
                QCOMPARE(grid.TextMatrix(2, todocol::Input), pattern);
                QCOMPARE(grid.TextMatrix(2, todocol::Output), userPath(QStringLiteral("in/*.TXT")));
                // The new task's flags.
                QCOMPARE(grid.TextMatrix(2, todocol::Flags), QStringLiteral("GD"));
                // The job is left without its unsaved mark before the body returns.
                main.form().bAskToSaveKRJFileBeforeExit = false;
            },
            {QStringLiteral("/J"), job, QStringLiteral("/O")});
        // The window closed normally.
        QCOMPARE(status, 0);
        // Sets the Word setting back to FALSE, so it does not carry over into anything that later
        // reads the same INI.
        QVERIFY(WriteIniText(QStringLiteral("frmMain"), QStringLiteral("bUserMSWordToConvert"), QStringLiteral("FALSE"),
                             settingsFile()));
    }
};

// QTEST_MAIN creates the application object, runs every test slot of TestTaskEditor, and returns
// the number of failures as the exit code.
QTEST_MAIN(TestTaskEditor)
#include "test_task_editor.moc"
