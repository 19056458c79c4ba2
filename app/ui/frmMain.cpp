/*
 * Builds the main form's toolbar, tab strip, task editor and both grids, and connects their
 * signals to the form's handlers. It fills the function hooks of the shared MainFormState and of
 * its own JobEngine, so that code outside the widgets can drive the window. The constructor builds
 * widgets, menus, toolbar and then hooks, because the hooks use all of them. Form_Load moves the
 * stored settings into the controls, resets the run flags, loads the scheduler form and enables
 * only the commands that have been plugged in. Every button and menu item gets its enabled state
 * from UpdateMenuToolbar, which computes a CommandState and applies it through actions looked up
 * by name.
 */
#include "frmMain.h"

#include "core/FileSystem.h"
#include "core/Globals.h"
#include "core/SuppressControlEvents.h"
#include "core/Translator.h"
#include "engine/WordRoute.h"
#include "engine/JobLoop.h"
#include "engine/LogRows.h"
#include "jobs/GridSetup.h"
#include "jobs/MainFormSettings.h"
#include "jobs/MainFormState.h"
#include "scheduler/frmScheduler.h"
#include "ui/GridView.h"
#include "ui/MainFormLayout.h"
#include "ui/OptionDialogs.h"
#include "ui/FormTranslation.h"
#include "ui/TaskEditor.h"
#include "ui/WheelRule.h"
#include "ui/frmMainMDI.h"
#include "ui/frmPromptWithDisableOption.h"
#include "base/Prompter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns a stored integer into a check state: 1 gives Checked, 2 gives PartiallyChecked, and 0 or
// any other value gives Unchecked.
Qt::CheckState checkState(int value)
{
    switch (value) {
    case 1:
        return Qt::Checked;
    case 2:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

// Does the reverse of checkState, so a value saved from a box and loaded again gives back the same
// state, for example PartiallyChecked to 2 and back.
int checkValue(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// Applies only an index the box can take. -1 clears the selection, while a stored 7 for a box of 5
// items is ignored and leaves the box as it was.
void selectIndex(QComboBox* box, int index)
{
    if (index >= -1 && index < box->count())
        box->setCurrentIndex(index);
}

} // namespace

// m_engine is built on the same shared state that m_form refers to, so the engine and the widgets
// work on one job.
frmMain::frmMain(MainFormState& form, frmMainMDI& frame)
    : m_form(form)
    , m_frame(frame)
    , m_engine(form)
{
    setObjectName(QStringLiteral("frmMain"));
    // Before any box is made: the editor's boxes, and the dialogs' after.
    InstallWheelRule();
    buildWidgets();
    buildMenus();
    buildToolbar();
    // This comes last because the hooks call menuItem, toolbarButton, the grids, the editor and
    // Timer1, which must all exist first.
    installHooks();
}

frmMain::~frmMain()
{
    // The engine's hooks reach the scheduler form, which goes first.
    m_engine.hooks.bSchedularEnabled = {};
    m_engine.hooks.StopSchedule = {};
    m_frmSched.reset();
    // m_form is held by reference and owned elsewhere, so without this reset its hooks would still
    // call into this form after it is gone.
    removeHooks();
}

// A prompter set through setPrompter takes priority. Otherwise a WindowPrompter is made on the
// first call and kept for the life of the form. The form does not take ownership of a prompter it
// is given.
Prompter& frmMain::prompter()
{
    if (m_prompter)
        return *m_prompter;
    if (!m_ownPrompter)
        m_ownPrompter = std::make_unique<WindowPrompter>();
    return *m_ownPrompter;
}

void frmMain::setPrompter(Prompter* prompter)
{
    m_prompter = prompter;
}

void frmMain::buildWidgets()
{
    // The layout has no margins or spacing, so the toolbar sits directly on top of the tabs.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbMain->setIconSize(QSize(24, 24));
    column->addWidget(tbMain);

    ts = new QTabWidget(this);
    ts->setObjectName(QStringLiteral("ts"));
    ts->setDocumentMode(true);
    // A stretch of 1 gives the tab widget all the height the toolbar does not use.
    column->addWidget(ts, 1);

    // The pages are created without a parent. addTab below reparents them to the tab widget.
    frameCF[0] = new QWidget;
    frameCF[0]->setObjectName(QStringLiteral("frameCF0"));
    auto* taskPage = new QVBoxLayout(frameCF[0]);
    taskPage->setContentsMargins(4, 4, 4, 4);
    editor = new TaskEditor(m_form, frameCF[0]);
    taskPage->addWidget(editor);
    fgToDo = new FlexGridView(m_form.fgToDo, frameCF[0]);
    fgToDo->setObjectName(QStringLiteral("fgToDo"));
    fgToDo->setStretch(FlexGridView::Stretch::ToDoFileColumns);
    // Three tasks and the new-task row, whichever panel the editor shows.
    fgToDo->setMinimumRows(4);
    fgToDo->setAccessibleName(QStringLiteral("Conversion tasks"));
    fgToDo->setContextMenuPolicy(Qt::CustomContextMenu);
    taskPage->addWidget(fgToDo, 1);

    frameCF[1] = new QWidget;
    frameCF[1]->setObjectName(QStringLiteral("frameCF1"));
    auto* logPage = new QVBoxLayout(frameCF[1]);
    logPage->setContentsMargins(4, 4, 4, 4);
    fgLog = new FlexGridView(m_form.fgLog, frameCF[1]);
    fgLog->setObjectName(QStringLiteral("fgLog"));
    fgLog->setStretch(FlexGridView::Stretch::LogStatusColumn);
    fgLog->setLastRowHidden(true);
    fgLog->setAccessibleName(QStringLiteral("Log"));
    logPage->addWidget(fgLog, 1);

    ts->addTab(frameCF[0], style()->standardIcon(QStyle::SP_FileDialogDetailedView),
               QStringLiteral("Select Files/Folders"));
    ts->addTab(frameCF[1], style()->standardIcon(QStyle::SP_FileDialogInfoView), QStringLiteral("Log"));
    connect(ts, &QTabWidget::currentChanged, this, [this] { ts_Click(); });

    connect(fgToDo, &FlexGridView::rowEntered, this, [this] { fgToDo_EnterCell(); });
    // Both move keys are wrapped in unlessScheduled. While a schedule is active they only show the
    // wait message in the status bar.
    connect(fgToDo, &FlexGridView::moveUpKey, this, unlessScheduled([this] { MoveTask(Move::Up); }));
    connect(fgToDo, &FlexGridView::moveDownKey, this, unlessScheduled([this] { MoveTask(Move::Down); }));
    connect(fgToDo, &QAbstractItemView::doubleClicked, this, [this] { fgToDo_DblClick(); });
    // This is a callback, not a signal, because the grid needs the bool result of fgToDo_LeaveCell
    // back.
    fgToDo->leaveRow = [this](int) { return fgToDo_LeaveCell(); };
    // Focus moves to the grid first, and the click point is mapped from viewport to global
    // coordinates so the popup opens under the pointer.
    connect(fgToDo, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        fgToDo->setFocus();
        mnuPopup->popup(fgToDo->viewport()->mapToGlobal(at));
    });
    // Log rows are selected as whole rows only for the user's own moves, not while a run or a load
    // is moving through them.
    connect(fgLog, &FlexGridView::rowEntered, this, [this] {
        if (!m_form.bRunning && !G_bSuppressControlEvents)
            SelectWholeGridRow(m_form.fgLog);
    });

    connect(editor, &TaskEditor::rbActionToDoClicked, this, &frmMain::rbActionToDo_Click);
    connect(editor->cmdAdvancedOptions, &QPushButton::clicked, this, [this] { cmdAdvancedOptions_Click(); });
    connect(editor->cmdAdvancedOptionsRexhound, &QPushButton::clicked, this,
            [this] { cmdAdvancedOptionsRexhound_Click(); });

    // The timer ticks every 1000 ms. It is started and stopped only by the engine's
    // SetEndOfJobTimer hook.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    flashFrame = [this] { QApplication::alert(&m_frame); };
    // Each toggle writes straight into the shared state. Form_Load sets these boxes from that same
    // state, so its toggles write back the values already stored.
    connect(editor->cbAddPageBrake, &QCheckBox::toggled, this, [this](bool on) { m_form.cbAddPageBrake = on; });
    connect(editor->cbPlacePathAtTopOfEachFile, &QCheckBox::toggled, this,
            [this](bool on) { m_form.cbPlacePathAtTopOfEachFile = on; });
}

void frmMain::installHooks()
{
    MainFormHooks& h = m_form.hooks;
    h.UpdateMenuToolbar = [this] { UpdateMenuToolbar(); };
    h.DoEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    h.SetStatusPanelText = [this](int panel, const QString& text) { m_frame.SetStatusPanelText(panel, text); };
    // Columns in the hidden lists get width 0. Entry i of each width array goes to the i-th kept
    // column, the same order ReadControlSettings uses, so saved widths come back to the same
    // columns.
    h.ApplyGridColumnWidths = [this](const MainFormControlSettings& c) {
        for (int col : kLogHiddenColumns)
            fgLog->setColumnWidthTwips(col, 0);
        for (size_t i = 0; i < kLogKeptColumns.size(); ++i)
            fgLog->setColumnWidthTwips(kLogKeptColumns[i], c.fgLogColWidth[i]);
        for (int col : kToDoHiddenColumns)
            fgToDo->setColumnWidthTwips(col, 0);
        for (size_t i = 0; i < kToDoKeptColumns.size(); ++i)
            fgToDo->setColumnWidthTwips(kToDoKeptColumns[i], c.fgToDoColWidth[i]);
        fgLog->layoutColumns();
        fgToDo->layoutColumns();
    };
    // A list is matched to a combo by its name. A list with no matching combo is ignored.
    h.FillComboFromMRU = [this](const clsMRU& list) {
        if (QComboBox* box = editor->comboOfList(list.Name()))
            FillComboFromMRU(box, list);
    };
    h.ApplyEditorChoices = [this](const MainFormControlSettings& c) {
        selectIndex(editor->cbSpecialProcesses, c.cbSpecialProcessesListIndex);
        selectIndex(editor->cbCommandLineWindowState, c.cbCommandLineWindowStateListIndex);
        selectIndex(editor->cbCommandLineThreadPriority, c.cbCommandLineThreadPriorityListIndex);
        editor->txtCommandLineWaitTimeInSeconds->setText(c.txtCommandLineWaitTimeInSeconds);
    };
    h.RefreshConvertOptionsGUI = [this] { editor->RefreshConvertOptionsGUI(); };
    h.GetOptionsFromGUI = [this](clsConversionOptions& options) { editor->GetOptionsFromGUI(options); };
    h.AddFileToConvertGUI = [this] { return AddFileToConvertGUI(); };
    // The Begin menu item and the Convert button are enabled here, as soon as the choices are
    // applied.
    h.ApplyTypeChoices = [this](const MainFormControlSettings& c) {
        selectIndex(editor->cbFileTypeTarget, c.cbFileTypeTargetListIndex);
        menuItem(QStringLiteral("mnuBeginConversionJob"))->setEnabled(true);
        toolbarButton(QStringLiteral("keyConvert"))->setEnabled(true);
        selectIndex(editor->cbFileTypeOriginal, c.cbFileTypeOriginalListIndex);
        editor->cbDoSubfolders->setCheckState(checkState(c.cbDoSubfolders));
        editor->cbDoSubfoldersSpecialized->setCheckState(checkState(c.cbDoSubfoldersSpecialized));
        selectIndex(editor->cbFileTypeOriginalSpecialized, c.cbFileTypeOriginalSpecializedListIndex);
    };
    h.MaximiseMainForm = [this] {
        if (QMdiSubWindow* window = m_frame.mainFormWindow())
            window->showMaximized();
    };
    // Reads back everything that ApplyGridColumnWidths, ApplyEditorChoices and ApplyTypeChoices
    // put into the controls, in the same encodings: list indices, and 0/1/2 for the check boxes.
    h.ReadControlSettings = [this](MainFormControlSettings& c) {
        for (size_t i = 0; i < kLogKeptColumns.size(); ++i)
            c.fgLogColWidth[i] = fgLog->columnWidthTwips(kLogKeptColumns[i]);
        for (size_t i = 0; i < kToDoKeptColumns.size(); ++i)
            c.fgToDoColWidth[i] = fgToDo->columnWidthTwips(kToDoKeptColumns[i]);
        c.cbSpecialProcessesListIndex = editor->cbSpecialProcesses->currentIndex();
        c.cbCommandLineWindowStateListIndex = editor->cbCommandLineWindowState->currentIndex();
        c.cbCommandLineThreadPriorityListIndex = editor->cbCommandLineThreadPriority->currentIndex();
        c.txtCommandLineWaitTimeInSeconds = editor->txtCommandLineWaitTimeInSeconds->text();
        c.cbFileTypeTargetListIndex = editor->cbFileTypeTarget->currentIndex();
        c.cbFileTypeOriginalListIndex = editor->cbFileTypeOriginal->currentIndex();
        c.cbDoSubfolders = checkValue(editor->cbDoSubfolders);
        c.cbDoSubfoldersSpecialized = checkValue(editor->cbDoSubfoldersSpecialized);
        c.cbFileTypeOriginalSpecializedListIndex = editor->cbFileTypeOriginalSpecialized->currentIndex();
    };

    JobWindowHooks& j = m_engine.hooks;
    j.bPauseEnabled = [this] { return bPauseEnabled(); };
    // The frame gets the picture together with the number of failed log rows, counted at the
    // moment of the call.
    j.SetRunStatePicture = [this](int image) { m_frame.SetRunStatePicture(image, CountFailedLogRows(m_form.fgLog)); };
    j.FocusTaskGrid = [this] { fgToDo->setFocus(); };
    j.bCheckToUpdateDirtyConversionItem = [this] { return bCheckToUpdateDirtyConversionItem(); };
    j.bCheckToZeroConversionItems = [this] { return bCheckToZeroConversionItems(); };
    j.SetEndOfJobTimer = [this](bool enabled) {
        if (enabled)
            Timer1->start();
        else
            Timer1->stop();
    };
}

void frmMain::removeHooks()
{
    m_form.hooks = MainFormHooks();
}

// A field hidden during this load would keep its state, because the editor's setEditable is
// applied only later, through UpdateMenuToolbar at the end.
void frmMain::Form_Load()
{
    // The grids were set up with the shared state, and the settings read at
    // start (a job opened with /O is in the grid already); here they come
    // into the controls.
    // The texts as designed are translated before data goes into the
    // controls, so that no file name or number is looked up as a phrase.
    TranslateForm(this);
    editor->FillLists();
    ShowSettingsInWindow(m_form);
    {
        SuppressControlEvents suppress;
        editor->cbAddPageBrake->setChecked(m_form.cbAddPageBrake);
        editor->cbPlacePathAtTopOfEachFile->setChecked(m_form.cbPlacePathAtTopOfEachFile);
    }
    SelectWholeGridRow(m_form.fgToDo);

    // The run state starts from nothing: no resume point, no run, no pending edit and no unsaved
    // job to ask about.
    m_engine.lResumeFileIndex = 0;
    m_form.bRunning = false;
    m_form.bCurrentActionItemDirty = false;
    m_form.bAskToSaveKRJFileBeforeExit = false;

    // A job file name shorter than 2 characters counts as no file, and the caption then shows only
    // "*".
    setCaption(m_form.sConversionJobFileName.size() < 2 ? QStringLiteral("*")
                                                         : GetFileNameFromPath(m_form.sConversionJobFileName));
    // The recent-files list is created only once, with 5 entries under the mruFileOpen key of the
    // settings file. A list that already exists is kept.
    if (!m_form.mruFileOpen) {
        m_form.mruFileOpen.emplace();
        m_form.mruFileOpen->Setup(5, G_IniFilePath, QStringLiteral("mruFileOpen"), QStringLiteral("-1"));
    }
    // A job the command line opened for the window is opened in the window.
    if (m_form.sConversionJobFileName.size() >= 2)
        addToRecentJobs(m_form.sConversionJobFileName);
    FillMRUMenu(*m_mnuMRU, *m_form.mruFileOpen);
    showCurrentRowInEditor();
    LoadSchedulerForm();
    // The enable lines below read commands, which LoadSchedulerForm and this call fill, so they
    // must come after both.
    InstallOptionDialogs(*this);
    // A dialog that is not part of this window yet is not offered.
    menuItem(QStringLiteral("mnuFolioshiftOptions"))->setEnabled(bool(commands.ShowProgramOptions));
    menuItem(QStringLiteral("mnuScheduleConversionJob"))->setEnabled(bool(commands.ShowScheduler));
    editor->cmdAdvancedOptions->setEnabled(bool(commands.ShowConversionOptions));
    editor->cmdAdvancedOptionsRexhound->setEnabled(bool(commands.ShowRexhoundOptions));
    // This last update sets every command from the state loaded above.
    UpdateMenuToolbar();
}

// When a run is active the editor question is skipped. If the user cancels it, the save question
// is never asked. Either refusal leaves the form open, and nothing is released or written.
bool frmMain::Form_Unload()
{
    // An edit of a task is asked for before the job is, as when leaving it,
    // also while a schedule is active.
    if (!(m_form.bRunning || askToKeepEditorChange()) || !CheckToSaveFileBeforeErasing())
        return false;
    releaseWordControl();
    SaveIniFile(m_form);
    // The scheduler form exists only after Form_Load, so an unload before that skips it.
    if (m_frmSched)
        m_frmSched->model().Form_Unload();
    return true;
}

void frmMain::LoadSchedulerForm()
{
    // The scheduler form lives as long as this form. It is translated
    // before its settings come in; a schedule saved to restart at load
    // begins here.
    m_frmSched = std::make_unique<frmScheduler>();
    TranslateForm(m_frmSched.get());
    // The window value is copied into the ShowScheduler lambda, so it stays valid after this
    // function returns.
    const SchedulerWindow window = schedulerWindow();
    // The connection is made before LoadScheduler, which may restart a saved schedule, so that a
    // schedule already has the engine when it starts.
    ConnectScheduler(m_frmSched->model(), m_engine, window);
    // A ShowScheduler that is already installed is kept.
    if (!commands.ShowScheduler)
        commands.ShowScheduler = [this, window] { ShowScheduler(*m_frmSched, m_form, window); };
    LoadScheduler(m_frmSched->model(), m_form);
}

SchedulerWindow frmMain::schedulerWindow()
{
    SchedulerWindow window;
    // These lambdas capture this. The destructor destroys the scheduler form before this form, so
    // they never outlive it.
    window.SetFrameCaption = [this](const QString& caption) { m_frame.setCaption(caption); };
    // Through this form's own commands, so that its recent files, its
    // caption and its guard against closing during a run hold for a
    // scheduled run too.
    window.ConversionJobOpen = [this](QString& sPath) { return ConversionJobOpen(sPath); };
    window.ConversionJobBegin = [this] { ConversionJobBegin(); };
    return window;
}

void frmMain::releaseWordControl()
{
    // The office the Word-conversion control keeps between conversions goes.
    ReleaseWordInstance(m_engine);
}

// Reads the last computed command state, so the value is only as current as the last
// UpdateMenuToolbar call.
bool frmMain::bPauseEnabled() const
{
    return m_state.keyPause;
}

// An empty hook counts as no schedule, as before the scheduler is connected or after the
// destructor has cleared it.
bool frmMain::scheduleActive() const
{
    return m_engine.hooks.bSchedularEnabled && m_engine.hooks.bSchedularEnabled();
}

QString frmMain::ScheduleWaitText()
{
    // The text is translated on each call, so it follows the current language.
    return Translate(QStringLiteral(
        "The tasks cannot be changed while a schedule is active: each run reloads the job file. Pause ends the schedule."));
}

bool frmMain::waitsForSchedule()
{
    if (!scheduleActive())
        return false;
    m_frame.ShowStatusMessage(ScheduleWaitText());
    return true;
}

// The schedule is checked each time the command runs, not when it is connected. The command is
// moved into the closure.
std::function<void()> frmMain::unlessScheduled(std::function<void()> command)
{
    return [this, command = std::move(command)] {
        if (!waitsForSchedule())
            command();
    };
}

void frmMain::UpdateMenuToolbar()
{
    // The tab is passed 1-based, and the engine's resume index decides how the run commands are
    // offered.
    CommandFacts facts = FactsOfForm(m_form, m_engine.lResumeFileIndex, selectedTab(), scheduleActive());
    // Update is offered while the editor differs from its task, not merely
    // since it was last touched, and only while that task is still there.
    facts.bCurrentActionItemDirty = editorHoldsEdit() && editorRow() != 0;
    // The previous state goes in with the facts, and the result becomes the new previous state.
    m_state = ::UpdateMenuToolbar(facts, m_state);
    applyCommandState(m_state);
}

// Lookups go by name, so each key here must match one used when the toolbar and menus were built.
void frmMain::applyCommandState(const CommandState& s)
{
    const std::pair<const char*, bool> buttons[] = {
        {"keyNew", s.keyNew},         {"keyOpen", s.keyOpen},       {"keyAdd", s.keyAdd},
        {"keyRemove", s.keyRemove},   {"keyUpdate", s.keyUpdate},   {"keyConvert", s.keyConvert},
        {"keyPause", s.keyPause},     {"keyRewind", s.keyRewind},
    };
    for (const auto& [key, enabled] : buttons)
        toolbarButton(QString::fromLatin1(key))->setEnabled(enabled);
    const std::pair<const char*, bool> entries[] = {
        {"KeySave", s.KeySave},
        {"KeySaveAs", s.KeySaveAs},
        {"KeyOpen", s.KeyOpen},
        {"KeySaveLogAsConversionJob", s.KeySaveLogAsConversionJob},
    };
    for (const auto& [key, enabled] : entries)
        dropDownEntry(QString::fromLatin1(key))->setEnabled(enabled);
    const std::pair<const char*, bool> items[] = {
        {"mnuNewConversionJob", s.mnuNewConversionJob},
        {"mnuOpenConversionJob", s.mnuOpenConversionJob},
        {"mnuSaveConversionJob", s.mnuSaveConversionJob},
        {"mnuSaveConversionJobAs", s.mnuSaveConversionJobAs},
        {"mnuSaveLogAsConversionJob", s.mnuSaveLogAsConversionJob},
        {"mnuBeginConversionJob", s.mnuBeginConversionJob},
        {"mnuAddConversionJob", s.mnuAddConversionJob},
        {"mnuRemoveConversionJob", s.mnuRemoveConversionJob},
        {"mnuUpdateConversionJob", s.mnuUpdateConversionJob},
        {"mnuPause", s.mnuPause},
        {"mnuRewindConversionJob", s.mnuRewindConversionJob},
        {"mnuPopupDelete", s.mnuPopupDelete},
    };
    for (const auto& [name, enabled] : items)
        menuItem(QString::fromLatin1(name))->setEnabled(enabled);
    m_mnuMRU->setEnabled(s.mnuMRU);

    mnuMoveConversionTask->menuAction()->setVisible(s.mnuMoveConversionTask);
    // Each First item follows the visibility of its Up item, and each Last item follows its Down
    // item. All eight items share the single moveCommands flag for being enabled.
    const std::pair<const char*, bool> moves[] = {
        {"mnuMoveUp", s.mnuMoveUp},           {"mnuMoveFirst", s.mnuMoveUp},
        {"mnuMoveDown", s.mnuMoveDown},       {"mnuMoveLast", s.mnuMoveDown},
        {"mnuPopupMoveUp", s.mnuPopupMoveUp}, {"mnuPopupMoveFirst", s.mnuPopupMoveUp},
        {"mnuPopupMoveDown", s.mnuPopupMoveDown}, {"mnuPopupMoveLast", s.mnuPopupMoveDown},
    };
    for (const auto& [name, visible] : moves) {
        QAction* item = menuItem(QString::fromLatin1(name));
        item->setVisible(visible);
        item->setEnabled(s.moveCommands);
    }

    // What waits for a schedule says why where the user meets it.
    const QString why = s.taskEditor ? QString() : ScheduleWaitText();
    editor->setEditable(s.taskEditor, why);
    fgToDo->setToolTip(why);
    editor->cmdUpdate->setEnabled(s.cmdUpdate);
    editor->cmdRemove->setEnabled(s.cmdRemove);
    editor->cmdAdd->setEnabled(s.cmdAdd);
    editor->cmdPause->setEnabled(s.cmdPause);
}

// Returns 1 for the task page and 2 for the log page. A tab widget with no tabs would give 0.
int frmMain::selectedTab() const
{
    return ts->currentIndex() + 1;
}

void frmMain::SelectTab(int index)
{
    ts->setCurrentIndex(index - 1);
}

// Only the Tab key counts. Shift value 2 moves to the next tab, 3 to the previous one, and any
// other value does nothing.
void frmMain::Form_KeyUp(int keyCode, int shift)
{
    if (keyCode != Qt::Key_Tab)
        return;
    if (shift == 2)
        SelectTab(NextTabIndex(selectedTab(), ts->count()));
    else if (shift == 3)
        SelectTab(PreviousTabIndex(selectedTab(), ts->count()));
}

void frmMain::ts_Click()
{
    UpdateMenuToolbar();
    // Back on the task page an edit not yet written is still there.
    if (selectedTab() == 1 && !m_form.bRunning && !G_bSuppressControlEvents)
        showCurrentRowInEditor();
}

void frmMain::rbActionToDo_Click(int index)
{
    // Index 0 stores "C", and any other index stores "S". The value is stored even while events
    // are suppressed, so a load keeps the state in step with the buttons.
    m_form.sActionToDo = index != 0 ? QStringLiteral("S") : QStringLiteral("C");
    if (G_bSuppressControlEvents)
        return;
    // Only a click by the user refreshes the options and marks the editor's task as changed.
    editor->RefreshConvertOptionsGUI();
    m_form.bCurrentActionItemDirty = true;
    UpdateMenuToolbar();
}

void frmMain::fgToDo_EnterCell()
{
    // Rows a run or a load moves through do not reach the editor.
    if (m_form.bRunning || G_bSuppressControlEvents)
        return;
    // The row is selected again at the end, after the editor load and the toolbar update that run
    // in between.
    SelectWholeGridRow(m_form.fgToDo);
    // While a schedule is active the editor shows tasks but takes no edit;
    // one it holds from before stays in it.
    if (!(scheduleActive() && editorHoldsEdit()))
        showRowInEditor();
    UpdateMenuToolbar();
    SelectWholeGridRow(m_form.fgToDo);
}

// Both the form and its MDI subwindow get the caption, then the frame rebuilds its own title from
// them.
void frmMain::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    if (QMdiSubWindow* window = m_frame.mainFormWindow())
        window->setWindowTitle(caption);
    m_frame.updateTitle();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, so the grids lay out their stretched columns for the new width.
    QWidget::resizeEvent(event);
    fgToDo->layoutColumns();
    fgLog->layoutColumns();
}

// An unknown name gives nullptr, because QHash::value returns a default-constructed value when the
// key is missing. The same holds for the two lookups below.
QAction* frmMain::menuItem(const QString& name) const
{
    return m_menuItems.value(name);
}

QAction* frmMain::toolbarButton(const QString& key) const
{
    return m_toolbarButtons.value(key);
}

QAction* frmMain::dropDownEntry(const QString& key) const
{
    return m_dropDownEntries.value(key);
}
