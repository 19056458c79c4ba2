// The option dialogs as a person uses them, on the offscreen platform:
// opened from the main window's menu and the task editor's buttons,
// driven with the mouse and the keyboard, applied and cancelled; and the
// settings they make, saved by the window, shaping the PDF that a later
// command-line run writes.
#include "core/Globals.h"
#include "jobs/GridSetup.h"
#include "jobs/MainFormState.h"
#include "ui/OptionDialogs.h"
#include "ui/TaskEditor.h"
#include "ui/TextFormatDialogs.h"
#include "ui/frmConversionOptions.h"
#include "ui/frmMain.h"
#include "ui/frmMainMDI.h"
#include "ui/frmOptions.h"
#include "ui/frmRexhoundAdvancedOptions.h"
#include "ui/frmVyxAdvancedOptions.h"
#include "ui/frmVyxPDFOptions.h"
#include "ui/frmVyxPageDlg.h"
#include "MainWindowRun.h"
#include "TestUtil.h"
#include "WindowTestDoubles.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QListView>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Answers the next modal dialog of type T once it is up; a dialog the
// answer leaves open is cancelled, so that a failed check never hangs.
template <typename T>
void answer(const std::function<void(T&)>& body)
{
    // The answer is set before the call that opens the dialog, because a modal dialog's exec
    // blocks that call; a timer with no parent keeps firing inside the dialog's own event loop and
    // looks every 10 ms for the dialog.
    auto* poll = new QTimer;
    // Kept in shared storage because the lambda is copied into the connection; 500 empty polls at
    // 10 ms give the dialog about five seconds to come up.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, body] {
        // Only the topmost modal dialog is looked at, so while a dialog of another type is in
        // front, such as the one whose button opens T, the poll keeps waiting and counting.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // Goes back to waiting while nothing of type T is up and tries remain; the 500th empty
        // poll falls through and gives up.
        if (!dialog && ++*tries < 500)
            return;
        // Stopped before body runs, since body clicks buttons that open further modal dialogs with
        // their own event loops, where this timer would otherwise fire again and run body a second
        // time.
        poll->stop();
        // deleteLater rather than delete, because this lambda is running inside the timer's own
        // timeout signal.
        poll->deleteLater();
        if (!dialog) {
            // Only a warning here: the test then fails on the state the dialog should have left
            // behind.
            QWARN("the dialog did not come up");
            return;
        }
        body(*dialog);
        // A failed check inside body returns early and leaves the dialog up; rejecting it ends its
        // exec, so the blocked call returns and the test can report the failure.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start(10);
}

void click(QWidget* widget)
{
    // Clicking a hidden or disabled control would do nothing, so that is checked first, and the
    // failure names the control; as in any helper, a failed check returns from click only, not
    // from the test.
    QVERIFY2(widget->isVisible() && widget->isEnabled(), qPrintable(widget->objectName()));
    // The press lands 4 pixels from the left edge at half the height, which is where a check box
    // or option button draws its indicator, however wide its label is.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
}

void typeInto(QLineEdit* edit, const QString& text)
{
    // Focus, select all and Backspace empty the box as a person would, so the box's edit signals
    // fire for the clearing as well as for each typed letter.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // A letter of no key of QTest's is typed as the text of a key press.
    for (const QChar ch : text) {
        // ASCII characters go through keyClick, which maps them to keys; anything else, such as
        // U+00E9 in the PDF password test, is sent as the text of a key press with no key code.
        if (ch.unicode() < 0x80)
            QTest::keyClick(edit, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Picks an entry of a drop-down list with the keyboard.
void choose(QComboBox* box, int index)
{
    // Home always lands on entry 0, so index presses of Down reach the entry: for index 4, Home
    // and then four Downs; the check after the loop fails if the keys could not get there.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentIndex(), index);
}

void ctrlTab(QWidget* focus, bool back = false)
{
    // The key goes to a control inside a tab widget, which passes it up; Ctrl+Tab shows the next
    // tab and Ctrl+Shift+Backtab the previous one, wrapping at either end, as the tests check.
    QTest::keyClick(focus, back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
}

void selectData(QComboBox* box, int data)
{
    // The entry is found by its item data, not by its position in the list; a missing value fails
    // with that number, and the entry is then set directly rather than with keys.
    const int index = box->findData(data);
    QVERIFY2(index >= 0, qPrintable(QString::number(data)));
    box->setCurrentIndex(index);
}

// What a person sets or presses in a dialog: buttons, boxes, lists, sliders,
// tabs; not the scroll bars of a list or text, nor a box that only shows.
bool personSets(const QWidget* w)
{
    // The scroll bars of a scroll area sit in a parent whose object name starts with qt_scrollarea
    // and are left out; a scroll bar anywhere else, such as the quality slider of the image
    // options, counts as a control.
    if (const auto* bar = qobject_cast<const QScrollBar*>(w))
        return !bar->parentWidget() || !bar->parentWidget()->objectName().startsWith(QLatin1String("qt_scrollarea"));
    // A read-only line edit counts only when it passes its focus on to another widget through a
    // focus proxy.
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return !edit->isReadOnly() || edit->focusProxy();
    // Everything else counts only if it is a button, a drop-down list, a spin box, an item view or
    // a tab bar; labels and frames never do.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w)
        || qobject_cast<const QTabBar*>(w);
}

// The controls of `dialog`, shown on each of its tabs in turn, that the
// focus never reaches when Tab is pressed round from where it starts.
QStringList unreachedByTab(QDialog& dialog)
{
    // Shown and activated first, because without an active window there is no focus widget and the
    // Tab walk below would stop at once.
    dialog.show();
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog))
        return {QStringLiteral("the dialog never had the keyboard")};
    auto* tabs = dialog.findChild<QTabWidget*>();
    QStringList missed;
    // Each page of the first tab widget found is walked in turn; a dialog without one is walked
    // once.
    for (int page = 0; page < (tabs ? tabs->count() : 1); ++page) {
        if (tabs)
            tabs->setCurrentIndex(page);
        // Reset for each page, so a control counts as reached only if Tab finds it while its own
        // page is up.
        QSet<QWidget*> reached;
        // Records each widget the focus lands on and presses Tab from it, stopping if the focus is
        // lost; once the order has come round, further presses only revisit widgets already in the
        // set.
        for (int stop = 0; stop < 120 && QApplication::focusWidget(); ++stop) {   // more than any dialog has
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Every widget of the whole dialog is checked on each page, so controls outside the tab
        // widget, such as the dialog's buttons, are checked on every page.
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || !personSets(w))
                continue;
            // The focus lands on the end of a focus-proxy chain, so that end is what must have
            // been reached.
            QWidget* target = w;
            while (target->focusProxy())
                target = target->focusProxy();
            // Tab stops once in a group of option buttons, on the one
            // selected; the arrow keys choose among them.
            const auto sameGroup = [w](QWidget* other) {
                const auto* option = qobject_cast<const QRadioButton*>(other);
                return option && option->autoExclusive() && other->parentWidget() == w->parentWidget();
            };
            // A control is missed unless its focus target was reached, or it is an auto-exclusive
            // option button and some option button under the same parent was reached.
            if (!reached.contains(target) && !(sameGroup(w) && std::any_of(reached.begin(), reached.end(), sameGroup))) {
                const auto* button = qobject_cast<const QAbstractButton*>(w);
                // Each miss reads as class name, object name and, for a button, its text in
                // quotes; other controls get empty quotes.
                missed << QStringLiteral("%1 %2 \"%3\"")
                              .arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                                   button ? button->text() : QString());
            }
        }
    }
    dialog.hide();
    // Controls outside the tab widget are checked once per page, so a missed one would otherwise
    // be listed once per page.
    missed.removeDuplicates();
    return missed;
}

// The controls of the dialog `make` gives from which Enter does not end it
// as its default button (Apply or Ok) does: each control Tab reaches, on
// each tab, but the push buttons, which Enter presses as Space does.
QStringList enterMisses(const std::function<std::unique_ptr<QDialog>()>& make)
{
    QStringList missed;
    // Starts at 1 and is reset from each dialog built, so the outer loop learns the tab count on
    // its first round: with three tabs, page 0 sets it to 3 and pages 1 and 2 follow.
    int pages = 1;
    for (int page = 0; page < pages; ++page) {
        // Holds where the focus starts on this page, to tell when Tab has come all the way round.
        int first = -1;
        for (int stop = 0; stop < 60; ++stop) {   // more than any dialog has
            // Enter may close the dialog, so every control is tried in a fresh one from make,
            // reached by pressing Tab stop times from where the focus starts.
            const std::unique_ptr<QDialog> dialog = make();
            dialog->show();
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog.get()))
                return {QStringLiteral("the dialog never had the keyboard")};
            auto* tabs = dialog->findChild<QTabWidget*>();
            pages = tabs ? tabs->count() : 1;
            if (tabs)
                tabs->setCurrentIndex(page);
            for (int i = 0; i < stop; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // Pointers differ between fresh dialogs, so the control is named by its index among
            // the dialog's children; make builds each dialog the same way, so one index stands for
            // one control each time.
            const int position = int(dialog->findChildren<QWidget*>().indexOf(focus));
            // At stop 0 the starting index is kept; a later stop that comes back to it has gone
            // round, which ends this page.
            if (stop == 0)
                first = position;
            else if (position == first)
                break;   // round
            // Push buttons are stepped over but still use up a stop, so the next, longer Tab count
            // reaches the control after them.
            if (qobject_cast<QPushButton*>(focus))
                continue;
            QTest::keyClick(focus, Qt::Key_Return);
            // Enter must have ended the dialog as accepted; anything else is listed with the
            // control and the page number.
            if (dialog->result() != QDialog::Accepted)
                missed << QStringLiteral("%1 %2 on tab %3")
                              .arg(QLatin1String(focus->metaObject()->className()), focus->objectName())
                              .arg(page);
        }
    }
    return missed;
}

QString run(const QString& program, const QStringList& arguments, int* status = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    // Waits up to 240000 ms, four minutes; on a timeout an empty string comes back and status is
    // left as the caller set it.
    if (!p.waitForFinished(240000))
        return QString();
    if (status)
        *status = p.exitCode();
    // Standard output comes first and standard error after it, not interleaved; the text is used
    // in checks and failure messages.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

// Drives the option dialogs through the main window and, where a dialog can stand alone, directly;
// the three recorders below take the place of help pages, messages and file browsers, and the
// tests read them back.
class TestOptionDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_user;
    // Records the help addresses asked for; the program options test counts them after a Help
    // click.
    RecordingOpener m_opener;
    // Collects each message shown in its shown list; init clears it, and tests compare its count
    // and text.
    ScriptedSink m_sink;
    // Hands out queued answers to folder and file requests, an empty string acting as a cancelled
    // browser, and records each request.
    ScriptedChooser m_chooser;

    QString userPath(const QString& sub) const { return m_user.filePath(sub); }
    // Runs body against the main form in a running main window and returns the run's exit status;
    // the prompt to save the job file is switched off afterwards, also when a failed check ended
    // body early, so closing the window never waits on a question.
    int withWindow(const std::function<void(frmMain&)>& body)
    {
        return RunWithMainWindow({}, m_sink, m_chooser, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            body(main);
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
    }

    // A PDF-to-PNG task added from the conversion panel.
    static void addPdfTask(frmMain& main, const QString& input, const QString& output)
    {
        // Each step goes through the editor's own controls: the first action option, the target
        // type whose item data is 8, the two file names and Add, after which the task is row 1 of
        // the grid.
        TaskEditor& editor = *main.editor;
        QTest::mouseClick(editor.rbActionToDo[0], Qt::LeftButton);
        selectData(editor.cbFileTypeTarget, 8);
        editor.cbOriginalFile->setEditText(input);
        editor.cbTargetFile->setEditText(output);
        QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        // The user folder gets in, out and moved folders: inputs and outputs go to in and out, and
        // the program options test picks moved as its move folder.
        SetUpWindowUser(m_user, {QStringLiteral("in"), QStringLiteral("out"), QStringLiteral("moved")});
        SetHelpOpener(&m_opener);
        // The C locale shows numbers with a decimal point, as the page dialog's 21.59 is compared
        // below.
        QLocale::setDefault(QLocale::c());
        TESSAVIEW_REQUIRE_CORPUS(QStringLiteral("pdf/minimal-document.pdf"), QStringLiteral("docx/single-paragraph.docx"));
        // The corpus PDF and Word files are copied into the user's in folder, so tasks and the
        // command-line run can point at them.
        QVERIFY(QFile::copy(testutil::corpusFile(QStringLiteral("pdf/minimal-document.pdf")), userPath("in/a.pdf")));
        QVERIFY(QFile::copy(testutil::corpusFile(QStringLiteral("docx/single-paragraph.docx")),
                            userPath("in/letter.docx")));
    }

    void init()
    {
        // Cleared so that each test's counts of messages and requests start from zero.
        m_sink.shown.clear();
        m_sink.answers.clear();
        m_chooser.clear();
        // glnMeasurement is a global that outlives a test; the formatting test sets it to 2 and
        // then to 1 through the units options, so each test starts from 1.
        glnMeasurement = 1;
    }

    void cleanup()
    {
        // On a failure the messages shown are printed, since they often say why a dialog stayed
        // open.
        if (QTest::currentTestFailed())
            qDebug() << "messages:" << m_sink.shown;
    }

    void cleanupTestCase()
    {
        // The recorders are unhooked before the members they point to go away with this object.
        SetHelpOpener(nullptr);
        SetMessageSink(nullptr);
        SetFileChooser(nullptr);
    }

    // File > Options: moving and deleting exclude each other, a cancelled
    // folder browser keeps the folder, Ctrl+Tab wraps, and Apply writes
    // the form; a move folder that does not exist keeps the dialog open.
    void programOptionsFromTheFileMenu()
    {
        const int status = withWindow([&](frmMain& main) {
            MainFormState& form = main.form();
            QAction* item = main.menuItem(QStringLiteral("mnuFolioshiftOptions"));
            QVERIFY(item->isEnabled());
            const QString moved = userPath(QStringLiteral("moved"));
            // The chooser answers in order: the first Browse gets an empty string, which leaves
            // the typed folder as it was, and the second gets the moved folder.
            m_chooser.folders << QString() << moved;   // cancelled, then a folder

            // Set before trigger, which blocks inside the dialog until this answer closes it.
            answer<frmOptions>([&](frmOptions& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("'Tessaview' Program Options"));
                QVERIFY(!d.txtMoveToFolder->isEnabled());
                click(d.cbMoveAfterProcessing);
                QVERIFY(d.txtMoveToFolder->isEnabled());
                typeInto(d.txtMoveToFolder, QStringLiteral("/typed"));
                click(d.cmdSelectMoveFolder);   // cancelled
                QCOMPARE(d.txtMoveToFolder->text(), QStringLiteral("/typed"));
                click(d.cmdSelectMoveFolder);
                QCOMPARE(d.txtMoveToFolder->text(), moved);

                // Ticking delete clears move and disables its folder box and Browse button;
                // ticking move again clears delete.
                click(d.cbDeleteAfterProcessing);
                QVERIFY(!d.cbMoveAfterProcessing->isChecked());
                QVERIFY(!d.txtMoveToFolder->isEnabled() && !d.cmdSelectMoveFolder->isEnabled());
                click(d.cbMoveAfterProcessing);
                QVERIFY(!d.cbDeleteAfterProcessing->isChecked());

                ctrlTab(d.cbMoveAfterProcessing, true);   // from the first tab to the last
                QCOMPARE(d.TabStrip1->currentIndex(), 2);
                // The password box keeps its masked echo mode with typed text in it.
                typeInto(d.txtInputFile_Password, QStringLiteral("secret"));
                QCOMPARE(d.txtInputFile_Password->echoMode(), QLineEdit::Password);
                ctrlTab(d.txtInputFile_Password);        // and on to the first
                QCOMPARE(d.TabStrip1->currentIndex(), 0);
                // One more Ctrl+Tab shows the second tab, where the memory option clears
                // bOptimizeForSpeed on Apply.
                ctrlTab(d.cbMoveAfterProcessing);
                click(d.rbOptimizeForMemory);
                m_opener.urls.clear();
                // Help goes through the recording opener, one address per click.
                click(d.cmdHelp);
                QCOMPARE(m_opener.urls.size(), 1);
                click(d.cmdApply);
                QVERIFY(!d.isVisible());
            });
            // Returns once Apply has closed the dialog, so the form is checked right after.
            item->trigger();
            QVERIFY(form.bMoveOriginalFileAfterProcessing);
            QVERIFY(!form.bDeleteOriginalFileAfterProcessing);
            QCOMPARE(form.sMoveFileToFolder, moved);
            QCOMPARE(form.sInputFile_Password, QStringLiteral("secret"));
            QVERIFY(!form.bOptimizeForSpeed);
            QVERIFY(!form.bCurrentActionItemDirty);   // the engine did not change

            // A folder that does not exist: the message, and the dialog stays.
            answer<frmOptions>([&](frmOptions& d) {
                QVERIFY(d.txtMoveToFolder->isEnabled());
                // Moving is still ticked from the first round, so the folder box is enabled; a
                // folder that does not exist under the user folder is typed.
                typeInto(d.txtMoveToFolder, userPath(QStringLiteral("no-such")));
                typeInto(d.txtInputFile_Password, QStringLiteral("changed"));
                // Apply with that folder shows one message and keeps the dialog up, with the
                // folder text selected for changing.
                click(d.cmdApply);
                QVERIFY(d.isVisible());
                QCOMPARE(d.txtMoveToFolder->selectedText(), userPath(QStringLiteral("no-such")));
                // Escape cancels, and the password typed in this round goes with it, as the checks
                // after trigger show.
                QTest::keyClick(d.txtMoveToFolder, Qt::Key_Escape);
                QVERIFY(!d.isVisible());
            });
            item->trigger();
            QCOMPARE(m_sink.shown.size(), 1);
            QVERIFY(m_sink.shown.first().endsWith(QStringLiteral("does not exist.")));
            QCOMPARE(form.sMoveFileToFolder, moved);
            QCOMPARE(form.sInputFile_Password, QStringLiteral("secret"));
        });
        QCOMPARE(status, 0);
    }

    // "Use MS Word" stays ticked only when the office can render; otherwise
    // the dialog says how to install it.
    void wordEngineCheck_data()
    {
        // The third row differs from the first only in the save result, so a result other than 0
        // must leave the box unticked as a missing office does.
        QTest::addColumn<bool>("versionOk");
        QTest::addColumn<int>("saveResult");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("usable") << true << 0 << true;
        QTest::newRow("missing") << false << 0 << false;
        QTest::newRow("cannot save PDF") << true << -10 << false;
    }

    void wordEngineCheck()
    {
        QFETCH(bool, versionOk);
        QFETCH(int, saveResult);
        QFETCH(bool, ticked);
        // No window runs here, so the sink is registered directly and unregistered at the end.
        SetMessageSink(&m_sink);
        int tested = 0;
        WordEngineProbe probe;
        probe.versionOk = [&] { return versionOk; };
        // Counts the test saves, so the test can tell that one is tried only after a good version
        // check.
        probe.testSaveAsPdf = [&] {
            ++tested;
            return saveResult;
        };
        // Built from default values and the probe alone, without a main window.
        frmOptions dialog(ProgramOptionsValues{}, probe);
        dialog.show();
        click(dialog.cbUseMSWordToRender);
        QCOMPARE(dialog.cbUseMSWordToRender->isChecked(), ticked);
        // A good version check leads to one test save, in the first and third rows; the second row
        // tries none.
        QCOMPARE(tested, versionOk ? 1 : 0);
        QCOMPARE(m_sink.shown.size(), ticked ? 0 : 1);
        // Each refusal shows a single message naming the package to install.
        if (!ticked)
            QVERIFY(m_sink.shown.first().contains(QStringLiteral("apt-get install libreoffice-writer")));
        // Unticking asks nothing.
        if (ticked) {
            // Clicking the ticked box again unticks it without another test save.
            click(dialog.cbUseMSWordToRender);
            QCOMPARE(tested, 1);
        }
        // In every row the box ends unticked, refused or unticked again, so applying the values to
        // a fresh form gives conversion method 2.
        MainFormState form;
        ApplyProgramOptions(dialog.values(), form);
        QCOMPARE(form.lConversionMethod, 2);
        SetMessageSink(nullptr);
    }

    // With the real office: "Use MS Word" asks the Word-conversion control,
    // which saves a test document as PDF, and the engine change marks the
    // edited task.
    void wordEngineThroughTheControl()
    {
        // Needs the real office on the path; without it the test is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("needs soffice");
        const int status = withWindow([&](frmMain& main) {
            MainFormState& form = main.form();
            // The window starts with method 2; ticking the box and applying turns it to 1 and
            // marks the current task edited, which the first test's options change did not.
            QCOMPARE(form.lConversionMethod, 2);
            answer<frmOptions>([&](frmOptions& d) {
                click(d.cbUseMSWordToRender);
                QVERIFY(d.cbUseMSWordToRender->isChecked());
                click(d.cmdApply);
            });
            main.menuItem(QStringLiteral("mnuFolioshiftOptions"))->trigger();
            // Any message here means the real test save was refused; the messages are joined into
            // the failure text.
            QVERIFY2(m_sink.shown.isEmpty(), qPrintable(m_sink.shown.join(u'\n')));
            QCOMPARE(form.lConversionMethod, 1);
            QVERIFY(form.bUserMSWordToConvert);
            QVERIFY(form.bCurrentActionItemDirty);
        });
        QCOMPARE(status, 0);
    }

    // The editor's Options button: Apply without a change leaves the task
    // as it was; a new compression is an edit of the task, which Update
    // writes into its row; Cancel after moving the quality changes nothing.
    void imageOptionsFromTheEditor()
    {
        const int status = withWindow([&](frmMain& main) {
            FlexGrid& grid = main.form().fgToDo;
            addPdfTask(main, userPath(QStringLiteral("in/a.pdf")), userPath(QStringLiteral("out/a.png")));
            // A new task's options field holds values separated by ^: the page list first, then
            // the compression, and the quality 75 and resolution 100 that the dialog shows.
            QCOMPARE(grid.TextMatrix(1, todocol::Options), QStringLiteral("*^0^FALSE^75^100^0^0^0^^"));
            QVERIFY(!main.form().bCurrentActionItemDirty);
            QVERIFY(main.editor->cmdAdvancedOptions->isEnabled());

            answer<frmConversionOptions>([&](frmConversionOptions& d) {
                QCOMPARE(d.txtTiffPagesToDo->text(), QStringLiteral("*"));
                QVERIFY(d.rbTiffCompressionMethod[0]->isChecked());
                QCOMPARE(d.LabelValue->text(), QStringLiteral("75"));
                QCOMPARE(d.txtResolution->text(), QStringLiteral("100"));
                QVERIFY(d.rbSingleFile[0]->isChecked());
                // The program options open from here too, and leave this dialog as it was.
                answer<frmOptions>([&](frmOptions& o) { click(o.cmdCancel); });
                click(d.cmdOptions);
                QVERIFY(d.isVisible());
                click(d.cmdDone);
            });
            QTest::mouseClick(main.editor->cmdAdvancedOptions, Qt::LeftButton);
            // Done without a change writes nothing and leaves the task unedited.
            QCOMPARE(grid.TextMatrix(1, todocol::Options), QStringLiteral("*^0^FALSE^75^100^0^0^0^^"));
            QVERIFY(!main.form().bCurrentActionItemDirty);

            answer<frmConversionOptions>([&](frmConversionOptions& d) {
                // Ctrl+Tab from the first tab shows the second, with the compression and
                // single-file options.
                ctrlTab(d.txtTiffPagesToDo);
                QCOMPARE(d.SSTab1->currentIndex(), 1);
                click(d.rbTiffCompressionMethod[1]);
                click(d.rbSingleFile[1]);
                ctrlTab(d.rbSingleFile[1], true);
                // "1^3" holds the grid's separator; the field comes back as 13, so the ^ is
                // dropped, while "high" as a resolution leaves 100 in place.
                typeInto(d.txtTiffPagesToDo, QStringLiteral("1^3"));
                typeInto(d.txtResolution, QStringLiteral("high"));
                click(d.cmdDone);
            });
            QTest::mouseClick(main.editor->cmdAdvancedOptions, Qt::LeftButton);
            // Done leaves the row as it was; the change waits in the editor, whose Update button
            // is now enabled.
            QCOMPARE(grid.TextMatrix(1, todocol::Options), QStringLiteral("*^0^FALSE^75^100^0^0^0^^"));
            QVERIFY(main.editor->cmdUpdate->isEnabled());
            QTest::mouseClick(main.editor->cmdUpdate, Qt::LeftButton);
            // After Update: pages 13, compression 1, quality and resolution unchanged, and the
            // single-file choice as 1 in the eighth field.
            QCOMPARE(grid.TextMatrix(1, todocol::Options), QStringLiteral("13^1^FALSE^75^100^0^0^1^"));

            answer<frmConversionOptions>([&](frmConversionOptions& d) {
                QCOMPARE(d.txtTiffPagesToDo->text(), QStringLiteral("13"));
                // PageUp moves the slider by a page step away from 75, and the label follows its
                // value.
                d.HScrollValue->setFocus();
                QTest::keyClick(d.HScrollValue, Qt::Key_PageUp);
                QVERIFY(d.HScrollValue->value() != 75);
                QCOMPARE(d.LabelValue->text(), QString::number(d.HScrollValue->value()));
                click(d.cmdCancel);
            });
            QTest::mouseClick(main.editor->cmdAdvancedOptions, Qt::LeftButton);
            // The row, and an Update button now disabled, show that Cancel left no pending edit.
            QCOMPARE(grid.TextMatrix(1, todocol::Options), QStringLiteral("13^1^FALSE^75^100^0^0^1^"));
            QVERIFY(!main.editor->cmdUpdate->isEnabled());
        });
        QCOMPARE(status, 0);
    }

    // From the image options to the formatting dialog and on to the page
    // and PDF dialogs: what those two apply stays when the formatting
    // dialog is cancelled; the formatting dialog's own font does not.
    void formattingPageAndPdfDialogs()
    {
        const int status = withWindow([&](frmMain& main) {
            MainFormState& form = main.form();
            // The form's font before the test, to show later that the formatting dialog's own font
            // never reached it.
            const int fontSize = form.lVyxFontSize;
            const QString fontName = form.sVyxFontName;
            addPdfTask(main, userPath(QStringLiteral("in/a.pdf")), userPath(QStringLiteral("out/a.png")));

            answer<frmConversionOptions>([&](frmConversionOptions& d) {
                ctrlTab(d.txtTiffPagesToDo, true);   // wraps to "Document Format"
                QCOMPARE(d.SSTab1->currentIndex(), 2);
                // Set before the Document Format button below opens the formatting dialog.
                answer<frmVyxAdvancedOptions>([&](frmVyxAdvancedOptions& f) {
                    // The three change buttons and the image quality frame stay hidden until their
                    // groups are ticked.
                    for (QWidget* w : {static_cast<QWidget*>(f.cmdChangePageSettings),
                                       static_cast<QWidget*>(f.cmdChangeFontSettings),
                                       static_cast<QWidget*>(f.cmdChangePDFSettings),
                                       static_cast<QWidget*>(f.frameImageQuality)})
                        QVERIFY(!w->isVisibleTo(&f));
                    // The units take effect at once.
                    click(f.rbUnits[2]);
                    QCOMPARE(glnMeasurement, 2);

                    // Two forward Ctrl+Tabs from the first tab show the font tab, index 2.
                    ctrlTab(f.rbUnits[2]);
                    ctrlTab(f.tsDisplay);
                    QCOMPARE(f.tsDisplay->currentIndex(), 2);
                    click(f.cbChangeFontSettings);
                    answer<TextFontDialog>([&](TextFontDialog& font) {
                        QFont chosen = font.fontChooser->currentFont();
                        chosen.setPointSize(31);
                        chosen.setBold(true);
                        font.fontChooser->setCurrentFont(chosen);
                        choose(font.cboUnderlineStyle, 1);
                        click(font.cmdOK);
                    });
                    // The button appears once the font group is ticked; the answer above picks
                    // 31-point bold with the second underline entry, choices later shown not to
                    // reach the form.
                    click(f.cmdChangeFontSettings);

                    // Page set-up in centimetres: Legal, landscape.
                    ctrlTab(f.cbChangeFontSettings, true);
                    ctrlTab(f.tsDisplay, true);
                    QCOMPARE(f.tsDisplay->currentIndex(), 0);
                    click(f.cbChangePageSettings);
                    answer<frmVyxPageDlg>([&](frmVyxPageDlg& p) {
                        // The units are now centimetres, so Letter's 8.5-inch width shows as
                        // 21.59, that is 8.5 × 2.54.
                        QCOMPARE(p.lblMeasurement[0]->text(), QStringLiteral("cm"));
                        QCOMPARE(p.cboPaperSize->currentText(), QStringLiteral("Letter"));
                        QCOMPARE(p.txtPaperWidth->text(), QStringLiteral("21.59"));
                        click(p.rbLandscape);
                        // Entry 4 is Legal: 14 inches make 35.56 cm, and landscape puts the long
                        // side as the width.
                        choose(p.cboPaperSize, 4);
                        QCOMPARE(p.txtPaperWidth->text(), QStringLiteral("35.56"));
                        QCOMPARE(p.txtPaperHeight->text(), QStringLiteral("21.59"));
                        // Margins that leave no room: Apply waits.
                        typeInto(p.txtLeftMargin, QStringLiteral("20"));
                        typeInto(p.txtRightMargin, QStringLiteral("20"));
                        QVERIFY(!p.btnOK->isEnabled());
                        QVERIFY(p.lblInvalidData->isVisible());
                        typeInto(p.txtRightMargin, QStringLiteral("1"));
                        QVERIFY(p.btnOK->isEnabled());
                        QVERIFY(!p.lblInvalidData->isVisible());
                        QVERIFY(!p.txtStylesheetFile->isEnabled());
                        // Stylesheet option 3 enables the stylesheet file box.
                        click(p.optStylesheetOptions[3]);
                        QVERIFY(p.txtStylesheetFile->isEnabled());
                        click(p.btnOK);
                    });
                    click(f.cmdChangePageSettings);

                    // Three forward steps from the page tab show the PDF tab, index 3.
                    ctrlTab(f.cbChangePageSettings, false);
                    ctrlTab(f.tsDisplay, false);
                    ctrlTab(f.tsDisplay, false);
                    QCOMPARE(f.tsDisplay->currentIndex(), 3);
                    click(f.cbChangePDFSettings);
                    answer<frmVyxPDFOptions>([&](frmVyxPDFOptions& s) {
                        QVERIFY(s.lblEncryption->text().contains(QStringLiteral("AES-256")));
                        // The permission choices stay disabled until the permissions password is
                        // ticked.
                        QVERIFY(!s.cboPrinting->isEnabled());
                        click(s.chkMasterPassword);
                        QVERIFY(s.cboPrinting->isEnabled());
                        click(s.cmdOK);   // the permissions password is empty
                        QVERIFY(s.isVisible());
                        QCOMPARE(m_sink.shown.size(), 1);
                        QVERIFY(m_sink.shown.first().contains(QStringLiteral("Permissions Password field is empty")));
                        // With the password typed, the permission choices below are set before a
                        // second Ok.
                        typeInto(s.txtMasterPassword, QStringLiteral("owner"));
                        choose(s.cboPrinting, 2);
                        choose(s.cboChangesAllowed, 3);
                        click(s.chkAllowContentAccessibility);
                        click(s.chkAllowExtractContents);
                        click(s.cmdOK);
                        QVERIFY(!s.isVisible());
                    });
                    click(f.cmdChangePDFSettings);
                    // The formatting dialog is cancelled after the page and PDF dialogs have
                    // already applied.
                    click(f.cmdCancel);
                });
                // Opens the formatting dialog answered above; the image options are then cancelled
                // as well.
                click(d.cmdApplyDocumentFormatting);
                click(d.cmdCancel);
            });
            QTest::mouseClick(main.editor->cmdAdvancedOptions, Qt::LeftButton);

            // The page and PDF dialogs wrote at once; the units stay.
            QCOMPARE(glnMeasurement, 2);
            // Legal as chosen, not its sides as shown (35.56 x 21.59 cm).
            QCOMPARE(form.lVyxPageWidth, 20160);
            // Twips, 1440 to the inch: the width 20160 is Legal's 14 inches and the height 12240
            // its 8.5 inches, the page lying landscape.
            QCOMPARE(form.lVyxPageHeight, 12240);
            // The 20 cm left margin typed in the page dialog is kept in twips too.
            QCOMPARE(form.lVyxPageMarginL, 11340);
            QVERIFY(!form.bVyxPortrait);
            QCOMPARE(form.lVyxStyleSheetOption, 3);
            QCOMPARE(form.sVyxPDFMasterPassword, QStringLiteral("owner"));
            QCOMPARE(form.lDocAccessPermissions, 85);
            // The formatting dialog's own choices did not.
            QVERIFY(!form.bOverrideFontSettings && !form.bOverridePageSettings && !form.bOverridePDFSettings);
            QCOMPARE(form.lVyxFontSize, fontSize);

            // A cancelled font does not come back when the group is ticked later.
            answer<frmConversionOptions>([&](frmConversionOptions& d) {
                answer<frmVyxAdvancedOptions>([&](frmVyxAdvancedOptions& f) {
                    // Units option 1 sets glnMeasurement back to 1, checked at the end.
                    click(f.rbUnits[1]);
                    ctrlTab(f.tsDisplay, true);   // wraps to "Image Quality"
                    QCOMPARE(f.tsDisplay->currentIndex(), 4);
                    // Ticking image quality shows its frame; entry 60 is chosen as the compression
                    // quality, and "abc" is typed where a number belongs.
                    click(f.cbChangeImageQuality);
                    QVERIFY(f.frameImageQuality->isVisible());
                    choose(f.comboImageCompressionQuality, 60);
                    typeInto(f.txtImageResolution, QStringLiteral("abc"));
                    // The other three groups are ticked on their own tabs, shown directly rather
                    // than with Ctrl+Tab; no change dialog is opened this time.
                    f.tsDisplay->setCurrentIndex(2);
                    click(f.cbChangeFontSettings);
                    f.tsDisplay->setCurrentIndex(0);
                    click(f.cbChangePageSettings);
                    f.tsDisplay->setCurrentIndex(3);
                    click(f.cbChangePDFSettings);
                    click(f.cmdApply);
                });
                // Back to the Document Format tab, whose button opens the formatting dialog
                // answered above; Done then ends the image options.
                ctrlTab(d.txtTiffPagesToDo, true);
                click(d.cmdApplyDocumentFormatting);
                click(d.cmdDone);
            });
            QTest::mouseClick(main.editor->cmdAdvancedOptions, Qt::LeftButton);
            // All groups are on, yet with no font dialog opened this round the form keeps its old
            // size and family, not the 31-point font cancelled earlier.
            QVERIFY(form.bOverrideFontSettings && form.bOverridePageSettings && form.bOverridePDFSettings);
            QCOMPARE(form.lVyxFontSize, fontSize);
            QCOMPARE(form.sVyxFontName, fontName);
            QVERIFY(form.bOverrideImageSettings);
            QCOMPARE(form.lImageComparessionQuality, 60);
            QCOMPARE(form.lImageMaxResolution, 0);   // "abc" kept the old value
            QCOMPARE(glnMeasurement, 1);
        });
        QCOMPARE(status, 0);
    }

    // A password longer than the 127 bytes of UTF-8 that PDF readers take
    // is refused on Ok as an empty one is: the dialog stays open and says
    // the limit; 127 bytes are taken and written.
    void pdfPasswordsBeyondWhatReadersTakeAreRefused()
    {
        SetMessageSink(&m_sink);
        MainFormState form;
        // 63 copies of é take 126 bytes of UTF-8; one more é makes 128, an "a" instead makes 127.
        const QString accents = QString(63, QChar(0xE9));   // two bytes each
        answer<frmVyxPDFOptions>([&](frmVyxPDFOptions& s) {
            click(s.chkUserPassword);
            typeInto(s.txtUserPassword, accents + QChar(0xE9));
            click(s.chkMasterPassword);
            typeInto(s.txtMasterPassword, QString(130, u'm'));
            // Both passwords are too long, but only the first checked is reported: the open
            // password at 128 bytes.
            click(s.cmdOK);
            QVERIFY(s.isVisible());
            // 126 bytes and one more make 127, the limit; now the permissions password at 130
            // bytes is reported.
            typeInto(s.txtUserPassword, accents + u'a');
            click(s.cmdOK);
            QVERIFY(s.isVisible());
            // 127 ASCII letters take 127 bytes, so this Ok is taken.
            typeInto(s.txtMasterPassword, QString(127, u'm'));
            click(s.cmdOK);
            QVERIFY(!s.isVisible());
        });
        // The answer above was set before this call, which runs the dialog with no parent and
        // writes what Ok took into form.
        ShowPdfSecurityDialog(nullptr, form);
        const QString tail = QStringLiteral(" bytes long (UTF-8), but PDF readers use at most 127 bytes of a password "
                                            "and could not open the document with it. Please enter a shorter "
                                            "password.");
        // Exactly two messages, one for each refused Ok, in that order.
        QCOMPARE(m_sink.shown, (QStringList{QStringLiteral(": The Document Open Password is 128") + tail,
                                            QStringLiteral(": The Permissions Password is 130") + tail}));
        QCOMPARE(form.sVyxPDFUserPassword, accents + u'a');
        QCOMPARE(form.sVyxPDFMasterPassword, QString(127, u'm'));
    }

    // The search options of a DOC input offer case sensitivity alone; those
    // of a text input the rest, with the report frame following its box.
    void searchOptionsFromTheEditor()
    {
        const int status = withWindow([&](frmMain& main) {
            MainFormState& form = main.form();
            TaskEditor& editor = *main.editor;
            // The second action option, special process 56 and original type 9 open the search
            // options for a DOC input; the values are picked by item data.
            QTest::mouseClick(editor.rbActionToDo[1], Qt::LeftButton);
            selectData(editor.cbSpecialProcesses, 56);
            selectData(editor.cbFileTypeOriginalSpecialized, 9);
            // Multi-line is set before opening, to show that the hidden box keeps it; the dirty
            // flag is cleared so that only the dialog can set it.
            form.bRXHDMultiLine = true;
            form.bCurrentActionItemDirty = false;

            answer<frmRexhoundAdvancedOptions>([&](frmRexhoundAdvancedOptions& d) {
                QVERIFY(d.cbCaseSensitive->isVisible());
                QVERIFY(!d.cbMultiLine->isVisible() && !d.frameSelectReportFileName->isVisible());
                click(d.cbCaseSensitive);
                // Ticking and unticking leave the box as loaded, yet bDirty stays set.
                click(d.cbCaseSensitive);   // and back: still a change
                QVERIFY(d.bDirty);
                click(d.cmdApply);
            });
            QTest::mouseClick(editor.cmdAdvancedOptionsRexhound, Qt::LeftButton);
            QVERIFY(form.bRXHDMultiLine);   // a hidden box keeps what it was loaded with
            QVERIFY(form.bCurrentActionItemDirty);

            form.bCurrentActionItemDirty = false;
            selectData(editor.cbFileTypeOriginalSpecialized, 1);
            // Changing the input type may mark the task, so the flag is cleared again after the
            // change.
            form.bCurrentActionItemDirty = false;
            m_chooser.paths << QString();   // the file dialog is cancelled
            answer<frmRexhoundAdvancedOptions>([&](frmRexhoundAdvancedOptions& d) {
                QVERIFY(d.cbMultiLine->isVisible());
                QVERIFY(d.frameSelectReportFileName->isVisible());   // shown at load, box cleared or not
                click(d.cbGenerateReportWhenDone);
                QVERIFY(d.frameSelectReportFileName->isVisible());
                typeInto(d.txtRexhoundReportPath, QStringLiteral("/tmp/typed.tsv"));
                // The chooser's empty answer cancels the browse, and the typed path stays.
                click(d.cmdSelectScheduledJobFile);
                QCOMPARE(d.txtRexhoundReportPath->text(), QStringLiteral("/tmp/typed.tsv"));
                click(d.cbGenerateReportWhenDone);
                QVERIFY(!d.frameSelectReportFileName->isVisible());
                // Escape cancels, so nothing is written: the task stays unmarked and the report
                // flag off.
                QTest::keyClick(d.cbMultiLine, Qt::Key_Escape);
            });
            QTest::mouseClick(editor.cmdAdvancedOptionsRexhound, Qt::LeftButton);
            // Only one file request was made, under the report title.
            QCOMPARE(m_chooser.requests.size(), 1);
            QCOMPARE(m_chooser.requests.first().title, QStringLiteral("Report File Path"));
            QVERIFY(!form.bCurrentActionItemDirty);
            QVERIFY(!form.bRXHDGenerateReportWhenDone);
        });
        QCOMPARE(status, 0);
    }

    // Page size and PDF security set in the dialogs, saved when the window
    // closes, shape the PDF that the command line writes next.
    void savedSettingsShapeTheCommandLinesPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("needs soffice and pdfinfo");
        const int status = withWindow([&](frmMain& main) {
            // Neither dialog is up yet: both answers keep polling while the editor's Options
            // button below opens the image options, whose Document Format button opens this one.
            answer<frmVyxAdvancedOptions>([&](frmVyxAdvancedOptions& f) {
                click(f.cbChangePageSettings);
                answer<frmVyxPageDlg>([&](frmVyxPageDlg& p) {
                    click(p.rbLandscape);
                    choose(p.cboPaperSize, 4);   // Legal
                    click(p.btnOK);
                });
                click(f.cmdChangePageSettings);
                // The PDF group sits on tab 3 and the font group on tab 2; each tab is shown
                // directly before its box is ticked.
                f.tsDisplay->setCurrentIndex(3);
                click(f.cbChangePDFSettings);
                answer<frmVyxPDFOptions>([&](frmVyxPDFOptions& s) {
                    click(s.chkMasterPassword);
                    typeInto(s.txtMasterPassword, QStringLiteral("owner"));
                    choose(s.cboPrinting, 2);
                    // The first changes-allowed entry, printing entry 2 and content extraction
                    // ticked are the permissions the pdfinfo checks below expect.
                    choose(s.cboChangesAllowed, 0);
                    click(s.chkAllowExtractContents);
                    click(s.cmdOK);
                });
                click(f.cmdChangePDFSettings);
                f.tsDisplay->setCurrentIndex(2);
                click(f.cbChangeFontSettings);
                answer<TextFontDialog>([&](TextFontDialog& font) {
                    // Liberation Mono at 20 points, bold, is set directly in the chooser; the PDF
                    // written later is checked for its bold face.
                    QFont mono(QStringLiteral("Liberation Mono"));
                    mono.setPointSize(20);
                    mono.setBold(true);
                    font.fontChooser->setCurrentFont(mono);
                    click(font.cmdOK);
                });
                click(f.cmdChangeFontSettings);
                click(f.cmdApply);
            });
            answer<frmConversionOptions>([&](frmConversionOptions& d) {
                d.SSTab1->setCurrentIndex(2);
                click(d.cmdApplyDocumentFormatting);
            });
            addPdfTask(main, userPath(QStringLiteral("in/a.pdf")), userPath(QStringLiteral("out/a.png")));
            QTest::mouseClick(main.editor->cmdAdvancedOptions, Qt::LeftButton);
            // Both groups must be on in the form for the saved settings to shape the command
            // line's PDF.
            QVERIFY(main.form().bOverridePageSettings && main.form().bOverridePDFSettings);
            main.form().bAskToSaveKRJFileBeforeExit = false;
            // Closing the main form has to succeed; the settings written then are what the command
            // line reads next.
            QVERIFY(main.Form_Unload());
        });
        QCOMPARE(status, 0);

        const QString output = userPath(QStringLiteral("out/letter.pdf"));
        int code = -1;
        // The command line runs as its own process, turning the Word file in the in folder into
        // out/letter.pdf; its output is shown if it exits with anything but 0.
        const QString said = run(QStringLiteral(QVIM_BINARY),
                                 {QStringLiteral("/S"), userPath(QStringLiteral("in/letter.docx")), QStringLiteral("/T"),
                                  output, QStringLiteral("/C"), QStringLiteral("12"), QStringLiteral("/P")},
                                 &code);
        QVERIFY2(code == 0, qPrintable(said));
        const QString info = run(QStringLiteral("pdfinfo"), {output});
        // 1008 x 612 points is Legal lying landscape at 72 points to the inch: 14 × 72 and 8.5 ×
        // 72.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size: +1008 x 612 pts"))), qPrintable(info));
        // Encrypted with AES-256, with the permissions chosen in the PDF dialog.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Encrypted: +yes"))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("print:yes")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("copy:yes")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("change:no")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("algorithm:AES-256")), qPrintable(info));
        // The enforced font is the document's.
        const QString fonts = run(QStringLiteral("pdffonts"), {output});
        // The bold Liberation Mono chosen in the font dialog.
        QVERIFY2(fonts.contains(QStringLiteral("LiberationMono-Bold")), qPrintable(fonts));
    }

    // Every control of every option dialog, with all its groups shown, is
    // reached with Tab (the quality slider and the font's size box were
    // not), and the quality slider reached so moves with the arrow keys.
    void everyControlIsReachedWithTab()
    {
        // A failure lists each missed control after the dialog's object name.
        const auto allReached = [](QDialog& dialog) {
            const QStringList missed = unreachedByTab(dialog);
            QVERIFY2(missed.isEmpty(), qPrintable(dialog.objectName() + QStringLiteral(": ") + missed.join(u',')));
        };
        ProgramOptionsValues program;
        // Moving is ticked, so the folder box and its Browse button are enabled and must be
        // reached too.
        program.bMoveOriginalFileAfterProcessing = true;
        frmOptions options(program, WordEngineProbe{});
        allReached(options);

        FormattingValues formatting;
        // Every override group ticked, so the controls of every group are shown.
        formatting.bOverridePageSettings = formatting.bOverrideParagraphSettings = formatting.bOverrideFontSettings =
            formatting.bOverridePDFSettings = formatting.bOverrideImageSettings = true;
        frmVyxAdvancedOptions advanced(formatting, FormattingDialogOpeners{});
        allReached(advanced);

        FontValues font;
        font.sVyxFontName = QStringLiteral("DejaVu Serif");
        font.lVyxTextBkColor = 0xFFFFFF;
        TextFontDialog fontDialog(font);
        allReached(fontDialog);
        TextParagraphDialog paragraph{ParagraphValues{}};
        allReached(paragraph);

        // Page values as loaded from a default form, with stylesheet option 3, which enables the
        // stylesheet file box.
        PageSetupValues page = LoadPageSetup(MainFormState{});
        page.lVyxStyleSheetOption = 3;
        frmVyxPageDlg pageDialog(page);
        allReached(pageDialog);

        PdfSecurityValues security;
        // Both passwords ticked, so both boxes and the permission choices are enabled.
        security.bUserPassword = security.bMasterPassword = true;
        frmVyxPDFOptions pdf(security);
        allReached(pdf);

        SearchOptionsValues search;
        search.bRXHDGenerateReportWhenDone = true;
        frmRexhoundAdvancedOptions rexhound(search, 1);
        allReached(rexhound);

        frmConversionOptions image;
        // The same options string a new PDF task gets; Setup loads it into the controls.
        image.sDataTransfer = QStringLiteral("*^0^FALSE^75^100^0^0^0^^");
        image.Setup();
        allReached(image);

        // The quality slider, reached from the resolution, moves with the
        // arrow keys, and Enter there applies; choosing a compression
        // after "Single file" keeps it.
        frmConversionOptions keys;
        keys.sDataTransfer = QStringLiteral("*^0^FALSE^75^100^0^0^0^^");
        keys.Setup();
        keys.show();
        keys.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&keys));
        // Focus goes on the resolution box and one Tab follows: the next stop must be the quality
        // slider.
        keys.txtResolution->setFocus();
        QTest::keyClick(keys.txtResolution, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), keys.HScrollValue);
        // Two Right presses move the slider from 75 to 77, and the label shows it.
        QTest::keyClick(keys.HScrollValue, Qt::Key_Right);
        QTest::keyClick(keys.HScrollValue, Qt::Key_Right);
        QCOMPARE(keys.LabelValue->text(), QStringLiteral("77"));
        keys.SSTab1->setCurrentIndex(1);
        // The single-file option set first must survive a compression chosen after it.
        click(keys.rbSingleFile[1]);
        click(keys.rbTiffCompressionMethod[4]);
        QVERIFY(keys.rbSingleFile[1]->isChecked());
        keys.HScrollValue->setFocus();
        // Enter on the slider ends the dialog as accepted and writes the options string.
        QTest::keyClick(keys.HScrollValue, Qt::Key_Return);
        QCOMPARE(keys.result(), int(QDialog::Accepted));
        // Compression 4, quality 77 and single file 1 are written; pages and resolution are as
        // loaded.
        QCOMPARE(keys.sDataTransfer, QStringLiteral("*^4^FALSE^77^100^0^0^1^"));
    }

    // Enter in any control but a push button ends every option dialog as
    // its Apply or Ok does (in the font dialog it emptied the dialog).
    void enterAppliesFromEveryControl()
    {
        using Make = std::function<std::unique_ptr<QDialog>()>;
        // Each entry pairs a name for the failure text with a factory, called anew for every
        // control tried, since Enter may close the dialog.
        const QList<std::pair<const char*, Make>> dialogs = {
            {"program options", [] { return std::make_unique<frmOptions>(ProgramOptionsValues{}, WordEngineProbe{}); }},
            {"formatting",
             [] {
                 FormattingValues v;
                 // Image settings on, so the image quality controls are shown and tried too.
                 v.bOverrideImageSettings = true;
                 return std::make_unique<frmVyxAdvancedOptions>(v, FormattingDialogOpeners{});
             }},
            {"font", [] { return std::make_unique<TextFontDialog>(FontValues{}); }},
            {"paragraph", [] { return std::make_unique<TextParagraphDialog>(ParagraphValues{}); }},
            {"page set-up", [] { return std::make_unique<frmVyxPageDlg>(LoadPageSetup(MainFormState{})); }},
            {"PDF security", [] { return std::make_unique<frmVyxPDFOptions>(PdfSecurityValues{}); }},
            {"search options", [] { return std::make_unique<frmRexhoundAdvancedOptions>(SearchOptionsValues{}, 1); }},
            {"image options",
             [] {
                 auto dialog = std::make_unique<frmConversionOptions>();
                 dialog->Setup();
                 return dialog;
             }},
        };
        for (const auto& [name, make] : dialogs) {
            const QStringList missed = enterMisses(make);
            QVERIFY2(missed.isEmpty(), qPrintable(QLatin1String(name) + QStringLiteral(": ") + missed.join(u',')));
        }
    }

    // In the font dialog, a family typed into its list keeps the style
    // chosen before where the family has it, and Enter there, or in the
    // size box, closes the whole dialog with what was chosen.
    void fontDialogKeys()
    {
        // Both families are needed: the dialog starts on Liberation Sans, and DejaVu Serif is
        // typed.
        if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Serif"))
            || !QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
            QSKIP("needs the DejaVu and Liberation fonts");
        FontValues font;
        font.sVyxFontName = QStringLiteral("Liberation Sans");
        // Bold at 12 points are the choices the change of family must keep.
        font.lVyxFontBold = 1;
        font.lVyxFontSize = 12;
        TextFontDialog dialog(font);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The family list holds the focus when the dialog comes up.
        auto* families = qobject_cast<QListView*>(QApplication::focusWidget());
        QVERIFY(families);
        // Typing a name into the list selects the family through its type-ahead search.
        QTest::keyClicks(families, QStringLiteral("DejaVu Serif"));
        QCOMPARE(dialog.fontChooser->currentFont().family(), QStringLiteral("DejaVu Serif"));
        // Return in the list ends the whole dialog as accepted, not just a step inside the list.
        QTest::keyClick(families, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        FontValues chosen = dialog.values();
        QCOMPARE(chosen.sVyxFontName, QStringLiteral("DejaVu Serif"));
        QCOMPARE(chosen.lVyxFontBold, 1);
        QCOMPARE(chosen.lVyxFontItalic, 0);
        QCOMPARE(chosen.lVyxFontSize, 12);

        // A size the list lacks, typed into the size box reached with Tab.
        TextFontDialog again(chosen);
        again.show();
        again.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        QLineEdit* size = nullptr;
        // Up to five Tabs from the start; the size box is told apart from other line edits by
        // having a validator.
        for (int stop = 0; stop < 5 && !size; ++stop) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            size = box && box->validator() ? box : nullptr;
        }
        QVERIFY(size);
        // A size the list lacks, 13, is typed over the selected text.
        size->selectAll();
        QTest::keyClicks(size, QStringLiteral("13"));
        QTest::keyClick(size, Qt::Key_Return);
        QCOMPARE(again.result(), int(QDialog::Accepted));
        chosen = again.values();
        QCOMPARE(chosen.lVyxFontSize, 13);
        QCOMPARE(chosen.sVyxFontName, QStringLiteral("DejaVu Serif"));
        QCOMPARE(chosen.lVyxFontBold, 1);
    }

    // The paragraph and font dialogs hand back what was chosen in the
    // control's own units: twips, percent, 0x00BBGGRR colours.
    void paragraphAndFontDialogs()
    {
        ParagraphValues paragraph;
        // 360 twips at 20 to the point are 18 points, the value the spin box shows.
        paragraph.lVyxIndentL = 360;
        // Frame style 16 ticks frame box 4, the bit 1 << 4.
        paragraph.lVyxFrameStyle = 16;
        TextParagraphDialog p(paragraph);
        p.show();
        QCOMPARE(p.spnIndentL->value(), 18.0);
        QVERIFY(p.chkFrame[4]->isChecked());
        // Alignment entry 3 comes back as 3 and shows in the preview as justified.
        choose(p.cboAlignment, 3);
        p.spnIndentL->setFocus();
        p.spnIndentL->selectAll();
        // 36 points come back as 720 twips.
        QTest::keyClicks(p.spnIndentL, QStringLiteral("36"));
        p.spnLineSpacing->setFocus();
        p.spnLineSpacing->selectAll();
        QTest::keyClicks(p.spnLineSpacing, QStringLiteral("150"));
        // Ticking box 0 and unticking box 4 turn the style from 16 into 1.
        click(p.chkFrame[0]);
        click(p.chkFrame[4]);
        const ParagraphValues chosen = p.values();
        QCOMPARE(chosen.lVyxAlignment, 3);
        QCOMPARE(chosen.lVyxIndentL, 720);
        QCOMPARE(chosen.lVyxLineSpacing, 150);
        QCOMPARE(chosen.lVyxFrameStyle, 1);
        QCOMPARE(p.txtPreview->document()->firstBlock().blockFormat().alignment(), Qt::AlignJustify);
        // Escape rejects the dialog; the values were read before and stay as read.
        QTest::keyClick(p.spnLineSpacing, Qt::Key_Escape);
        QCOMPARE(p.result(), int(QDialog::Rejected));

        FontValues font;
        font.sVyxFontName = QStringLiteral("Liberation Serif");
        font.lVyxFontSize = 11;
        font.lVyxForeColor = 0x0000FF;   // red, as blue-green-red
        // A baseline of -40 twips shows as -2.0 points.
        font.lVyxBaseLine = -40;
        TextFontDialog f(font);
        f.show();
        // Colours are kept blue-green-red, so 0x0000FF shows as red in the preview.
        QCOMPARE(f.lblPreview->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(f.spnBaseLine->value(), -2.0);
        QVERIFY(!f.chkTextBackground->isChecked() && !f.cmdTextBkColor->isEnabled());
        // Ticking the background makes the values carry white, 0xFFFFFF.
        click(f.chkTextBackground);
        // Underline entry 4 comes back as style 5, unlike alignment, where entry and value are
        // equal.
        choose(f.cboUnderlineStyle, 4);
        const FontValues shown = f.values();
        QCOMPARE(shown.lVyxForeColor, 0x0000FF);
        QCOMPARE(shown.lVyxTextBkColor, 0xFFFFFF);
        QCOMPARE(shown.lVyxFontUnderlineStyle, 5);
        QCOMPARE(shown.lVyxBaseLine, -40);
        QCOMPARE(shown.lVyxFontSize, 11);
        // BgrOfColor puts red in the low byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
        QCOMPARE(BgrOfColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    }
};

// QTEST_MAIN makes the application object and runs the private slots in order, with init and
// cleanup around each test.
QTEST_MAIN(TestOptionDialogs)
#include "test_option_dialogs.moc"
