// The main form's menus and toolbar, and the commands they give: the job
// files, the run, the task moves and the Help menu's pages.
#include "frmMain.h"

#include "base/MessageSink.h"
#include "core/FilePickers.h"
#include "core/FileSystem.h"
#include "core/FileTimes.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/Translator.h"
#include "engine/JobLoop.h"
#include "help/HelpOpener.h"
#include "jobs/GridSetup.h"
#include "jobs/JobFiles.h"
#include "jobs/MainFormState.h"
#include "ui/GridView.h"
#include "ui/TaskEditor.h"
#include "ui/WebPages.h"
#include "ui/frmAbout.h"
#include "ui/frmMainMDI.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// Filter in "description|pattern" form, run through Translate before it reaches the dialogs; the
// job's open and save-as dialogs share it, so both offer the same file type.
const char* const kJobFilter = "Conversion Job (*.KRJ)|*.KRJ";

// A plus sign: the add command has no stock picture of its own.
QIcon plusIcon(const QColor& colour)
{
    // A 32 by 32 transparent canvas, so the plus keeps clear corners on any toolbar background.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Two rounded bars 6 wide and 24 long, each centred on (16, 16): the vertical one spans x 13
    // to 19 and y 4 to 28, and the horizontal one is the same bar turned.
    p.drawRoundedRect(QRectF(13, 4, 6, 24), 2, 2);
    p.drawRoundedRect(QRectF(4, 13, 24, 6), 2, 2);
    return QIcon(pixmap);
}

// Takes the desktop theme's icon of that name, and the style's standard picture when the theme has
// none, so a button never goes without a picture.
QIcon themed(const char* name, QStyle::StandardPixmap fallback, const QStyle* style)
{
    return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
}

// Shared failure message of the three save commands; a non-empty reason from the writer follows
// after a blank line, and an empty one adds nothing.
void unableToCreate(const QString& reason)
{
    QString text = Translate(QStringLiteral("Unable to create file. Try a different folder such as 'My Documents'"));
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    ShowMessage(text, QString(), MessageButtons::Ok, MessageIcon::Information);
}

} // namespace

// Creates an action owned by the form, stores it in m_menuItems under its object name so
// menuItem(name) can find it later, and adds it to the menu. An empty shortcut sets none, and an
// empty command leaves the item with no handler, as with the hidden Conversion Options entry.
QAction* frmMain::addMenuItem(QMenu* menu, const char* name, const char* caption, const QKeySequence& shortcut,
                              std::function<void()> command)
{
    auto* item = new QAction(QString::fromLatin1(caption), this);
    item->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    if (command)
        connect(item, &QAction::triggered, this, [command = std::move(command)] { command(); });
    menu->addAction(item);
    m_menuItems.insert(item->objectName(), item);
    return item;
}

void frmMain::buildMenus()
{
    // Captures the std::function member by reference, so the slot is read at click time: a handler
    // assigned to commands after the menus are built still runs, and a slot still empty then does
    // nothing.
    auto command = [](std::function<void()>& slot) {
        return [&slot] {
            if (slot)
                slot();
        };
    };
    auto separator = [this](QMenu* menu, const char* name) {
        QAction* line = menu->addSeparator();
        line->setObjectName(QString::fromLatin1(name));
        m_menuItems.insert(line->objectName(), line);
        return line;
    };
    // The toolbar's Add button gates the menu item and the editor's Add button too, read at click
    // time. The grid gets focus back only when AddFileToConvertGUI reports success.
    auto cmdAdd = [this] {
        if (toolbarButton(QStringLiteral("keyAdd"))->isEnabled() && m_form.AddFileToConvertGUI())
            fgToDo->setFocus();
    };
    // The same removal runs from the menu, the popup, the editor button and Del in the grid, and
    // does nothing while the toolbar's Delete button is disabled.
    auto cmdRemove = unlessScheduled([this] {
        if (!toolbarButton(QStringLiteral("keyRemove"))->isEnabled())
            return;
        RemoveActionItem();
        fgToDo->setFocus();
    });
    auto cmdUpdate = unlessScheduled([this] { ConversionJobUpdate(); });
    // Makes one wrapped command per direction; the Move Conversion Task submenu and the grid's
    // popup each take their own four.
    auto move = [this](Move direction) { return unlessScheduled([this, direction] { MoveTask(direction); }); };

    // The bar itself stays hidden: frmMainMDI::MDIForm_Load moves these three menus onto the
    // frame's menu bar.
    menus = new QMenuBar(this);
    menus->setObjectName(QStringLiteral("frmMainMenus"));
    menus->hide();
    mnuFile = menus->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    addMenuItem(mnuFile, "mnuNewConversionJob", "&New Conversion Job", QKeySequence(Qt::CTRL | Qt::Key_N),
                unlessScheduled([this] { ConversionJobNew(); }));
    addMenuItem(mnuFile, "mnuOpenConversionJob", "&Open Conversion Job", QKeySequence(Qt::CTRL | Qt::Key_O),
                unlessScheduled([this] { ConversionJobOpen(); }));
    addMenuItem(mnuFile, "mnuSaveConversionJob", "Save Conversion Job", QKeySequence(Qt::CTRL | Qt::Key_S),
                [this] { ConversionJobSave(); });
    addMenuItem(mnuFile, "mnuSaveConversionJobAs", "Save Conversion Job &As..", {}, [this] { ConversionJobSaveAs(); });
    addMenuItem(mnuFile, "mnuSaveLogAsConversionJob", "Save &Log as a Conversion Job", {},
                [this] { SaveLogAsConversionJob(); });
    separator(mnuFile, "languageSeparatorTop");
    // ShowLanguageDialog is called with tellUser set to true.
    addMenuItem(mnuFile, "mnuLanguage", "Lan&guage", {}, [] {
        bool tellUser = true;
        ShowLanguageDialog(tellUser);
    });
    addMenuItem(mnuFile, "mnuFolioshiftOptions", "Options", {}, command(commands.ShowProgramOptions));
    separator(mnuFile, "languageSeparatorBottom");
    QAction* mruBottom = separator(mnuFile, "MRUSeparatorBottom");
    // Recent jobs are listed above the MRUSeparatorBottom separator. A click passes the entry's
    // index on to mnuMRU_Click, but only when waitsForSchedule() is false.
    m_mnuMRU = std::make_unique<MRUMenu>(mnuFile, mruBottom, [this](int index) {
        if (!waitsForSchedule())
            mnuMRU_Click(index);
    });
    // Exit closes the frame, so frmMainMDI::closeEvent decides what happens: it pauses a run that
    // is going, or asks Form_Unload before the window goes.
    addMenuItem(mnuFile, "mnuExit", "E&xit", {}, [this] { m_frame.mnuExit_Click(); });

    mnuConversion = menus->addMenu(QStringLiteral("C&onversion"));
    mnuConversion->setObjectName(QStringLiteral("mnuConversion"));
    addMenuItem(mnuConversion, "mnuAddConversionJob", "&Add Conversion Job", {}, cmdAdd);
    addMenuItem(mnuConversion, "mnuRemoveConversionJob", "&Delete Conversion Job", {}, cmdRemove);
    addMenuItem(mnuConversion, "mnuUpdateConversionJob", "&Update Conversion Job", {}, cmdUpdate);
    mnuMoveConversionTask = mnuConversion->addMenu(QStringLiteral("&Move Conversion Task"));
    mnuMoveConversionTask->setObjectName(QStringLiteral("mnuMoveConversionTask"));
    // The "(Ctrl+U)" and "(Ctrl+D)" are captions only: the task grid takes those keys.
    addMenuItem(mnuMoveConversionTask, "mnuMoveUp", "Move Up (Ctrl+U)", {}, move(Move::Up));
    addMenuItem(mnuMoveConversionTask, "mnuMoveDown", "Move Down (Ctrl+D)", {}, move(Move::Down));
    addMenuItem(mnuMoveConversionTask, "mnuMoveFirst", "Move to First", {}, move(Move::First));
    addMenuItem(mnuMoveConversionTask, "mnuMoveLast", "Move To Last", {}, move(Move::Last));
    separator(mnuMoveConversionTask, "mnuDash1234");
    // Separates the task commands above from the run commands below.
    separator(mnuConversion, "mnuSeperator10");
    addMenuItem(mnuConversion, "mnuBeginConversionJob", "&Begin Conversion Job", QKeySequence(Qt::Key_F5),
                [this] { ConversionJobBegin(); });
    addMenuItem(mnuConversion, "mnuPause", "&Pause Conversion Job", QKeySequence(Qt::Key_F9),
                [this] { ConversionJobPause(); });
    addMenuItem(mnuConversion, "mnuRewindConversionJob", "&Rewind Conversion Job", QKeySequence(Qt::Key_F4),
                unlessScheduled([this] { ConversionJobRewind(); }));
    addMenuItem(mnuConversion, "mnuScheduleConversionJob", "Schedule a Conversion Job", QKeySequence(Qt::Key_F8),
                command(commands.ShowScheduler));
    // Both entries stay registered under their names, though they are never shown.
    separator(mnuConversion, "mnuDash33")->setVisible(false);
    addMenuItem(mnuConversion, "mnuConversionOptions", "Conversion &Options", {}, {})->setVisible(false);

    mnuHelp = menus->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    // F1 opens the help file at its general topic; the command-line entry below passes an online
    // page for its topic too.
    addMenuItem(mnuHelp, "mnuLaunchHelpFile", "&Help File", QKeySequence(Qt::Key_F1),
                [] { ShowHelpTopic(helpcontext::HelpFile, QString()); });
    addMenuItem(mnuHelp, "mnuAbout", "&About", {}, [this] {
        frmAbout about(this);
        about.exec();
    });
    addMenuItem(mnuHelp, "mnuHelpOnLine", "Web Help (Most up to date)", {},
                [this] { openWebPage(G_sOnlineHelpPage); });
    separator(mnuHelp, "mnuDash");
    addMenuItem(mnuHelp, "mnuHelpProductHomePage", "Product Home &Page", {}, [this] { openWebPage(kProductHomePage); });
    addMenuItem(mnuHelp, "mnuHelpProductUpdates", "Product &Updates", {},
                [this] { openWebPage(kProductUpdatesPage); });
    addMenuItem(mnuHelp, "mnuKestrovaHomePage", "&Kestrova Home Page", {}, [this] { openWebPage(kMakerHomePage); });
    separator(mnuHelp, "mnuDash2");
    addMenuItem(mnuHelp, "cmdHelpCommandLine", "Using the &Command Line", {}, [] {
        ShowHelpTopic(helpcontext::UsingTheCommandLine, OnlineHelpTopicPage(helpcontext::UsingTheCommandLine));
    });

    // Context menu for the task grid; it shares the move commands and cmdRemove with the main
    // menus.
    mnuPopup = new QMenu(QStringLiteral("Popup"), this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    addMenuItem(mnuPopup, "mnuPopupMoveUp", "Move Up (Ctrl+U)", {}, move(Move::Up));
    addMenuItem(mnuPopup, "mnuPopupMoveDown", "Move Down (Ctrl+D)", {}, move(Move::Down));
    addMenuItem(mnuPopup, "mnuPopupMoveFirst", "Move to First", {}, move(Move::First));
    addMenuItem(mnuPopup, "mnuPopupMoveLast", "Move To Last", {}, move(Move::Last));
    separator(mnuPopup, "mnuDash22");
    addMenuItem(mnuPopup, "mnuPopupDelete", "&Delete", {}, cmdRemove);

    // The save entries wait for the first command-state update.
    for (const char* name : {"mnuSaveConversionJob", "mnuSaveConversionJobAs", "mnuSaveLogAsConversionJob"})
        menuItem(QString::fromLatin1(name))->setEnabled(false);

    // The editor's buttons run the same commands as the menus, so the gating and the focus
    // handling are the same whichever one is used.
    connect(editor->cmdAdd, &QPushButton::clicked, this, cmdAdd);
    connect(editor->cmdRemove, &QPushButton::clicked, this, cmdRemove);
    // Del in the task grid, as the Delete button's tip says.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), fgToDo, nullptr, nullptr, Qt::WidgetShortcut);
    // WidgetShortcut fires only while the grid itself has focus, so Del typed in the editor's
    // fields still edits their text.
    connect(deleteKey, &QShortcut::activated, this, cmdRemove);
    connect(editor->cmdUpdate, &QPushButton::clicked, this, cmdUpdate);
    connect(editor->cmdPause, &QPushButton::clicked, this, [this] { ConversionJobPause(); });
}

void frmMain::buildToolbar()
{
    // Null key entries in the table below stand for separators.
    const QStyle* st = style();
    struct Button
    {
        const char* key;
        const char* caption;
        const char* tip;
        QIcon icon;
        std::function<void()> command;
    };
    // Buttons appear in table order; the two entries with null members divide file, task and run
    // buttons.
    const Button buttons[] = {
        {"keyNew", "New", "Create a new conversion job", themed("document-new", QStyle::SP_FileIcon, st),
         unlessScheduled([this] { ConversionJobNew(); })},
        {"keyOpen", "Open", "", themed("document-open", QStyle::SP_DialogOpenButton, st),
         unlessScheduled([this] { ConversionJobOpen(); })},
        {nullptr, nullptr, nullptr, {}, {}},
        {"keyAdd", "&Add", "Add a conversion Task", QIcon::fromTheme(QStringLiteral("list-add"), plusIcon(Qt::darkGreen)),
         [this] { m_form.AddFileToConvertGUI(); }},
        {"keyRemove", "&Delete", "Remove currently selected conversion Task (Del)",
         themed("list-remove", QStyle::SP_TrashIcon, st),
         unlessScheduled([this] { RemoveActionItem(); })},
        {"keyUpdate", "&Update", "Update currently selected conversion task",
         themed("view-refresh", QStyle::SP_BrowserReload, st),
         unlessScheduled([this] { ConversionJobUpdate(); })},
        {nullptr, nullptr, nullptr, {}, {}},
        {"keyRewind", "Rewind", "Rewind to the first conversion task",
         themed("media-skip-backward", QStyle::SP_MediaSkipBackward, st),
         unlessScheduled([this] { ConversionJobRewind(); })},
        {"keyConvert", "Convert", "Begin Conversion (F5)", themed("media-playback-start", QStyle::SP_MediaPlay, st),
         [this] { ConversionJobBegin(); }},
        {"keyPause", "&Pause", "Pause conversion process", themed("media-playback-pause", QStyle::SP_MediaPause, st),
         [this] { ConversionJobPause(); }},
    };
    for (const Button& b : buttons) {
        // A null key is the only separator marker; no other member of such an entry is read.
        if (!b.key) {
            tbMain->addSeparator();
            continue;
        }
        auto* button = new QAction(b.icon, QString::fromLatin1(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.key));
        // Empty tip strings set no tooltip; keyOpen has one and shows its drop-down instead.
        if (*b.tip)
            button->setToolTip(QString::fromLatin1(b.tip));
        // The command is copied, because the table is const and goes out of scope when this method
        // returns.
        connect(button, &QAction::triggered, this, [command = b.command] { command(); });
        // Registered for toolbarButton(name), which cmdAdd, cmdRemove and the Open drop-down setup
        // below look up.
        m_toolbarButtons.insert(button->objectName(), button);
        tbMain->addAction(button);
    }

    // Drop-down menu of the Open button, holding the save commands beside a second Open.
    auto* dropDown = new QMenu(this);
    dropDown->setObjectName(QStringLiteral("keyOpenMenu"));
    const std::pair<const char*, const char*> entries[] = {
        {"KeySave", "Save Conversion Job"},
        {"KeySaveAs", "Save Conversion Job As.."},
        {"KeyOpen", "Open Conversion Job.."},
        {"KeySaveLogAsConversionJob", "Save &Log as a Conversion Job"},
    };
    for (const auto& [key, text] : entries) {
        auto* entry = dropDown->addAction(QString::fromLatin1(text));
        entry->setObjectName(QString::fromLatin1(key));
        m_dropDownEntries.insert(entry->objectName(), entry);
    }
    // Each key looked up here matches one in the entries table, so none of these lookups comes
    // back null.
    connect(m_dropDownEntries.value(QStringLiteral("KeySave")), &QAction::triggered, this, [this] { ConversionJobSave(); });
    connect(m_dropDownEntries.value(QStringLiteral("KeySaveAs")), &QAction::triggered, this,
            [this] { ConversionJobSaveAs(); });
    connect(m_dropDownEntries.value(QStringLiteral("KeyOpen")), &QAction::triggered, this,
            unlessScheduled([this] { ConversionJobOpen(); }));
    connect(m_dropDownEntries.value(QStringLiteral("KeySaveLogAsConversionJob")), &QAction::triggered, this,
            [this] { SaveLogAsConversionJob(); });
    // Disabled until the first command-state update, as the save entries of the File menu are.
    for (const char* key : {"KeySave", "KeySaveAs", "KeySaveLogAsConversionJob"})
        dropDownEntry(QString::fromLatin1(key))->setEnabled(false);

    QAction* open = toolbarButton(QStringLiteral("keyOpen"));
    open->setMenu(dropDown);
    // Qt creates a QToolButton for the action; with MenuButtonPopup its face opens a job and its
    // arrow shows the drop-down. If the cast fails, openButton stays null and the mode is left
    // unset.
    openButton = qobject_cast<QToolButton*>(tbMain->widgetForAction(open));
    if (openButton)
        openButton->setPopupMode(QToolButton::MenuButtonPopup);
}

// Returns true when the caller may drop the current job and false to keep it. Command-line mode,
// or a job not marked for asking, goes ahead without a question.
bool frmMain::CheckToSaveFileBeforeErasing()
{
    if (G_bCommandLineMode || !m_form.bAskToSaveKRJFileBeforeExit)
        return true;
    const QString& name = m_form.sConversionJobFileName;
    // "*" marks a new job that has no file yet; it counts as no file here.
    const bool hasFile = !name.isEmpty() && name != QLatin1String("*");
    // A single task that was never saved is a job too: it is asked for.
    if (m_form.fgToDo.Rows() - 2 < 1 && !hasFile)
        return true;
    const MessageAnswer answer = ShowMessage(Translate(QStringLiteral("Save Conversion Job")) + u'?',
                                             Translate(QStringLiteral("Save")), MessageButtons::YesNo,
                                             MessageIcon::Question);
    // Escape or the box's close button: the job stays as it is, and so
    // does the window.
    if (answer == MessageAnswer::Cancel)
        return false;
    // No (or any answer other than Cancel and Yes) drops the changes and lets the caller go on.
    if (answer != MessageAnswer::Yes)
        return true;
    // The user asked for the job to be kept: without a saved file, it stays.
    return ConversionJobSave();
}

// Resets both grids to a blank job named "*"; on its way out it refreshes the editor from the new
// current row and clears the status bar.
void frmMain::ConversionJobNew()
{
    // An edit of a task goes with its job: asked for first, as when leaving it.
    if (!bCheckToUpdateDirtyConversionItem() || !CheckToSaveFileBeforeErasing())
        return;
    // A fresh job has nothing to save yet, so closing or replacing it asks nothing.
    m_form.bAskToSaveKRJFileBeforeExit = false;
    SetUpToDoGrid(m_form.fgToDo);
    SetUpLogGrid(m_form.fgLog);
    G_bSuppressControlEvents = false;
    // Every name check in this file (size() < 2) treats "*" and empty alike as a job with no file.
    m_form.sConversionJobFileName = QStringLiteral("*");
    setCaption(QStringLiteral("*"));
    // The editor keeps its text for the first task of the new job.
    m_form.bCurrentActionItemDirty = false;
    clearRunStatus();
    showCurrentRowInEditor();
}

// Returns NotFound when the user declines a question, cancels the dialog or picks a missing file;
// otherwise it returns the loader's result.
JobLoadResult frmMain::ConversionJobOpen(QString sPath)
{
    if (!bCheckToUpdateDirtyConversionItem() || !CheckToSaveFileBeforeErasing())
        return JobLoadResult::NotFound;
    // An edit still held after the check (a scheduled run asks nothing)
    // stays in the editor, with the row it came from should the job
    // opened hold the same task there.
    const bool keepEdit = editorHoldsEdit();
    // The dialog starts in the user data folder the first time. After that, with no job file
    // (empty or "*"), it opens at the dialog's default; otherwise it starts from the current job's
    // file.
    if (sPath.isEmpty()) {
        int index = 1;
        const QString title = Translate(QStringLiteral("Open Conversion Job"));
        const QString filter = Translate(QString::fromLatin1(kJobFilter));
        if (m_firstOpenDialog) {
            m_firstOpenDialog = false;
            QString start = G_UserDataFolder;
            sPath = ShowFileDialogInitDir(FileDialogMode::Open, title, filter, index, start);
        } else if (m_form.sConversionJobFileName.size() < 2) {
            sPath = ShowFileDialog(FileDialogMode::Open, title, filter, index);
        } else {
            QString start = m_form.sConversionJobFileName;
            sPath = ShowFileDialogInitDir(FileDialogMode::Open, title, filter, index, start);
        }
    }
    // A cancelled dialog, or a file that is not there, changes nothing.
    if (sPath.isEmpty())
        return JobLoadResult::NotFound;
    if (!QFileInfo(ExpandPathMacros(sPath)).isFile()) {
        ShowMessage(Translate(QStringLiteral("File does not exist:")) + QStringLiteral("\r\n\r\n")
                        + ExpandPathMacros(sPath),
                    Translate(QStringLiteral("Error")), MessageButtons::Ok, MessageIcon::Information);
        return JobLoadResult::NotFound;
    }
    // m_runDepth is raised for the whole load, so a ConversionJobBegin reached in the meantime
    // returns at once.
    ++m_runDepth;
    GridReplacedWatch watch(m_form.fgToDo);
    const JobLoadResult loaded = ::ConversionJobOpen(m_engine, sPath);
    --m_runDepth;
    // The editor and the status bar are refreshed only when the watch reports that the load
    // replaced the task grid.
    if (watch.replaced) {
        // The editor shows the opened job's first task, unless it keeps an
        // edit; the last job's status goes with its log.
        if (!keepEdit)
            m_editorRow = 0;
        m_form.bCurrentActionItemDirty = keepEdit;
        clearRunStatus();
        showCurrentRowInEditor();
        selectEditorRow();
    }
    // Partial loads are added to the recent jobs as well, so the file can be opened again from the
    // menu.
    if (loaded == JobLoadResult::Complete || loaded == JobLoadResult::Partial) {
        addToRecentJobs(sPath);
        // A job loaded in part has no file of its own ("*"): saving it asks
        // for a new name instead of writing the part over the whole. The
        // caption is the file's own name, without a dot it does not have.
        setCaption(m_form.sConversionJobFileName.size() < 2 ? QStringLiteral("*") : GetFileName(sPath));
        m_form.bCurrentActionItemDirty = keepEdit;
    } else if (loaded == JobLoadResult::Failed && m_form.sConversionJobFileName.size() < 2) {
        // The loader said why. A damaged job keeps the rows before the
        // damage, with no file of its own; after a file that is no job the
        // job on screen is the one that was there, under its own name.
        setCaption(QStringLiteral("*"));
    }
    // Command states are refreshed for every outcome. runEnded reaches the frame's closeAfterRun
    // through a queued connection, which closes the window when a close was waiting on this.
    UpdateMenuToolbar();
    emit runEnded();
    return loaded;
}

// Returns true only when the file was written and is found on disk; a job with no file ("*" or
// empty) goes to Save As instead.
bool frmMain::ConversionJobSave()
{
    const QString name = m_form.sConversionJobFileName;
    if (name.size() < 2)
        return ConversionJobSaveAs();
    QString reason;
    if (!SaveConversionJobFile(m_form, name, m_form.fgToDo, &reason) || !FileExists(name)) {
        // The changes are still only on screen: the job stays marked changed.
        unableToCreate(reason);
        return false;
    }
    // Only a confirmed write clears the flag, so a job whose save failed is still asked about on
    // exit.
    m_form.bAskToSaveKRJFileBeforeExit = false;
    return true;
}

// Returns false on cancel, on a folder that can't be written or on a failed write; the job's name,
// caption and recent list change only after a confirmed write.
bool frmMain::ConversionJobSaveAs()
{
    int index = 1;
    const QString title = Translate(QStringLiteral("Save"));
    const QString filter = Translate(QString::fromLatin1(kJobFilter));
    QString path;
    if (m_form.sConversionJobFileName.size() >= 2) {
        QString start = m_form.sConversionJobFileName;
        path = ShowFileDialogInitDir(FileDialogMode::Save, title, filter, index, start);
    } else {
        path = ShowFileDialog(FileDialogMode::Save, title, filter, index);
    }
    if (path.isEmpty())
        return false;
    // The folder is checked first, so a read-only target gives the plain message with no writer's
    // reason.
    if (!bFolderIsWriteable(QFileInfo(path).absolutePath())) {
        unableToCreate(QString());
        return false;
    }
    QString reason;
    if (!SaveConversionJobFile(m_form, path, m_form.fgToDo, &reason) || !FileExists(path)) {
        unableToCreate(reason);
        return false;
    }
    m_form.sConversionJobFileName = path;
    m_form.bAskToSaveKRJFileBeforeExit = false;
    setCaption(GetFileName(path));
    addToRecentJobs(path);
    return true;
}

// Writes the log grid's rows as a job file. Rows the writer leaves out are then listed one line
// each in a single message, and a write that is complete shows nothing.
void frmMain::SaveLogAsConversionJob()
{
    int index = 1;
    const QString path = ShowFileDialog(FileDialogMode::Save, Translate(QStringLiteral("Save")),
                                        Translate(QStringLiteral("Tessaview (*.KRJ)|*.KRJ")), index);
    if (path.isEmpty())
        return;
    QString reason;
    QList<int> leftOut;
    const bool written = SaveLogGridToFile(path, m_form.fgLog, &reason, &leftOut) && FileExists(path);
    if (!written) {
        // This message names the chosen path ahead of the reason, which the job saves do not.
        unableToCreate(path + QStringLiteral("\n\n") + reason);
        return;
    }
    if (leftOut.isEmpty())
        return;
    QStringList lines;
    for (const int row : leftOut)
        lines << LeftOutLogRowText(m_form.fgLog, row);
    ShowMessage(lines.join(u'\n'), QString(), MessageButtons::Ok, MessageIcon::Information);
}

// Indexes count from the newest entry: with Count() at 4, index 1 opens the entry at position 3. A
// missing file is reported and nothing is opened.
void frmMain::mnuMRU_Click(int index)
{
    if (!m_form.mruFileOpen)
        return;
    const QString entry = m_form.mruFileOpen->clnMRU.value(m_form.mruFileOpen->Count() - index);
    if (FileExists(entry))
        ConversionJobOpen(entry);
    else
        ShowMessage(entry + u' ' + Translate(QStringLiteral("does not exist.")));
}

// The path is added only once; then the whole recent menu is refilled from the collection.
void frmMain::addToRecentJobs(const QString& path)
{
    if (!m_form.mruFileOpen)
        return;
    m_form.mruFileOpen->AddUniqueItemToCollection(path);
    FillMRUMenu(*m_mnuMRU, *m_form.mruFileOpen);
}

void frmMain::ConversionJobBegin()
{
    // One run at a time: the window stays live while it runs.
    if (m_runDepth > 0)
        return;
    // The depth stays raised for the whole run, so a second F5 or Convert click made while the
    // window stays live is ignored.
    ++m_runDepth;
    ::ConversionJobBegin(m_engine);
    --m_runDepth;
    // The run moved the current row through the job.
    showCurrentRowInEditor();
    selectEditorRow();
    emit runEnded();
}

// Pause goes to the engine; it sits outside the unlessScheduled wrapping in the menus, the toolbar
// and the editor.
void frmMain::ConversionJobPause()
{
    ::ConversionJobPause(m_engine);
}

// The editor follows the rewound row only when no run is going.
void frmMain::ConversionJobRewind()
{
    ::ConversionJobRewind(m_engine);
    if (!m_form.bRunning)
        showCurrentRowInEditor();
}

// Puts the status bar back to idle: the timer stopped, the run-state panel enabled, its picture
// cleared (0 matches none of the pictures 9 to 12) and the four text panels emptied.
void frmMain::clearRunStatus()
{
    Timer1->stop();
    m_frame.SetRunStatePanelEnabled(true);
    m_frame.SetRunStatePicture(0);
    for (const int panel : {statuspanel::TaskRow, statuspanel::RunState, statuspanel::Status, statuspanel::Elapsed})
        m_frame.SetStatusPanelText(panel, QString());
}

// Task rows run from 1 to Rows() - 2. For example, with Rows() at 7, Move to First targets row 1
// and Move To Last targets row 5. MoveGridRow decides whether the target is taken.
void frmMain::MoveTask(Move move)
{
    // Rows must not change under a run or a load, nor while a schedule's
    // next run would put them back.
    if (m_form.bRunning || m_form.bLoadingJobFile || waitsForSchedule())
        return;
    FlexGrid& grid = m_form.fgToDo;
    int target = 0;
    switch (move) {
    case Move::Up:
        target = grid.RowSel() - 1;
        break;
    case Move::Down:
        target = grid.RowSel() + 1;
        break;
    case Move::First:
        target = 1;
        break;
    case Move::Last:
        target = grid.Rows() - 2;
        break;
    }
    const int from = grid.Row();
    const int shown = editorRow();
    // The global flag is raised only around the move itself and is lowered again before any other
    // step.
    G_bSuppressControlEvents = true;
    const bool moved = MoveGridRow(m_form, grid, target);
    G_bSuppressControlEvents = false;
    // The rows between moved by one; the editor's task keeps its row.
    if (moved && shown != 0) {
        if (shown == from)
            rememberEditorRow(target);
        else if (from < shown && shown <= target)
            rememberEditorRow(shown - 1);
        else if (target <= shown && shown < from)
            rememberEditorRow(shown + 1);
    }
    fgToDo->setFocus();
}

// Online help and the product pages all open through the current help opener.
void frmMain::openWebPage(const QString& address)
{
    // A page that cannot be opened is not reported.
    CurrentHelpOpener().open(QUrl(address));
}
