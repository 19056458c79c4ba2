/*
 * Builds the task editor: a row with the choice between converting and special processing,
 * followed by the command buttons, then the conversion panel and the special-process panel stacked
 * in one column. The constructor calls build(), which creates both panels, then the command
 * buttons, then wires the picker buttons and the other handlers; every control pointer stays null
 * until build() has run. Each path row shares one layout helper, so their buttons line up. The
 * picker handlers read the chosen type or process to pick a dialog filter or a folder pattern, and
 * write the result into the matching path combo. comboOfList maps recently-used list names to
 * combos, FillLists fills the fixed lists from the form state, and setEditable locks the choice
 * and both panels together.
 */
#include "TaskEditor.h"

#include "core/FilePickers.h"
#include "core/FileTypes.h"
#include "core/SuppressControlEvents.h"
#include "core/Translator.h"
#include "jobs/EditorTypeLists.h"
#include "jobs/MainFormState.h"
#include "ui/EditorPickers.h"
#include "ui/FormTranslation.h"
#include "ui/FormUtilities.h"
#include "ui/WidgetNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// An editable combo for paths and free text; its list holds only what other code puts in it.
QComboBox* pathCombo(const char* name)
{
    auto* box = named(new QComboBox, name);
    box->setEditable(true);
    // Pressing Enter does not append the typed text as a new item, so the list keeps the entries
    // it was filled with.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The box's own completer matches ignoring case and, when typing ends,
    // puts the matching entry's spelling in place of the typed one: on a
    // case-sensitive file system that is another file. Matched with case,
    // it only suggests what the user goes on to type.
    box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // At least twenty characters wide whatever the entries hold, and long entries do not widen the
    // combo or push the buttons after it off the row.
    box->setMinimumContentsLength(20);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// A fixed-choice list that sizes itself to its widest item.
QComboBox* listCombo(const char* name)
{
    auto* box = named(new QComboBox, name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// A text button with a standard style icon; the caption is taken as Latin-1.
QPushButton* pickerButton(const char* name, const char* caption, QStyle::StandardPixmap icon)
{
    auto* button = named(new QPushButton(QString::fromLatin1(caption)), name);
    button->setIcon(QApplication::style()->standardIcon(icon));
    return button;
}

// Icon-only button, so its tooltip is the only text it shows.
QPushButton* launchButton(const char* name)
{
    auto* button = named(new QPushButton, name);
    button->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton));
    button->setToolTip(QStringLiteral("Open"));
    return button;
}

// The four controls of one path row, handed back so the caller can store each in its own field.
struct PathRow
{
    QComboBox* path;
    QPushButton* launch;
    QPushButton* folder;
    QPushButton* file;
};

// A path combo with its open, folder and file buttons right-aligned after
// it, as one row of the grid; the controls get the names given. The
// buttons keep their natural widths and their places when one of them is
// hidden, so that the buttons of every path row stand under each other.
PathRow addPathRow(QGridLayout* grid, int row, const char* path, const char* launch, const char* folder,
                   const char* file)
{
    // The fields are brace-initialised in declaration order, so the combo is created first and
    // precedes the buttons in the Tab order.
    const PathRow r{pathCombo(path), launchButton(launch), pickerButton(folder, "    Folder..", QStyle::SP_DirIcon),
                    pickerButton(file, "   File..", QStyle::SP_FileIcon)};
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    // Stretch 1 on the combo alone gives it all the spare width, while the fixed-policy buttons
    // keep their own sizes.
    line->addWidget(r.path, 1);
    line->addSpacing(4);
    for (QPushButton* button : {r.launch, r.folder, r.file}) {
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        line->addWidget(button);
    }
    // A column span of -1 runs the row to the grid's last column, so the row does not tie its
    // width to the columns of the rows below.
    grid->addLayout(line, row, 0, 1, -1);
    return r;
}

// The frames' insides: close enough that every panel fits over the task
// grid at the window's first size.
void compact(QLayout* layout)
{
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(4);
}

// A caption tied to the control it names, so a mnemonic in the caption would move focus to that
// control.
QLabel* label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// The form state is held by reference and read later by FillLists and the folder pickers, so it
// must outlive the editor.
TaskEditor::TaskEditor(MainFormState& form, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
{
    setObjectName(QStringLiteral("frameSelectAction"));
    // The editor itself is the widget the program knows as frameSelectAction, so this field points
    // at the editor rather than at a child.
    frameSelectAction = this;
    // Every control is built here, so all the public pointers are set once the constructor
    // returns.
    build();
}

void TaskEditor::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    auto* actions = new QHBoxLayout;
    rbActionToDo[0] = named(new QRadioButton(QStringLiteral("(&C)onvert Files")), "rbActionToDo0");
    rbActionToDo[1] = named(new QRadioButton(QStringLiteral("(&S)pecial Processing on Files")), "rbActionToDo1");
    for (int i = 0; i < 2; ++i) {
        actions->addWidget(rbActionToDo[i]);
        // clicked fires on user activation but not on setChecked, so code that sets the choice
        // does not emit rbActionToDoClicked; i is captured by value, so each button reports its
        // own element.
        connect(rbActionToDo[i], &QRadioButton::clicked, this, [this, i] { emit rbActionToDoClicked(i); });
    }
    // The stretch sits between the radio buttons and the command buttons added later to this row,
    // pushing the buttons to the right end.
    actions->addStretch(1);
    column->addLayout(actions);

    // Both panels go into the same column; nothing in build() hides either of them.
    column->addWidget(buildConversionPanel());
    column->addWidget(buildSpecialPanel());

    // The command buttons share the choice's row, which leaves the panels
    // and the task grid their height; made after the panels, they come
    // after them in the Tab order, as under them.
    cmdAdd = named(new QPushButton(QStringLiteral("&Add")), "cmdAdd");
    cmdRemove = named(new QPushButton(QStringLiteral("&Delete")), "cmdRemove");
    cmdUpdate = named(new QPushButton(QStringLiteral("&Update")), "cmdUpdate");
    cmdPause = named(new QPushButton(QStringLiteral("&Pause")), "cmdPause");
    for (QPushButton* b : {cmdAdd, cmdRemove, cmdUpdate, cmdPause})
        actions->addWidget(b);

    // The picker buttons are created inside the panel builders, so they can be connected only
    // after both builders have run.
    connect(cmdSelectSourceFile, &QPushButton::clicked, this, &TaskEditor::cmdSelectSourceFile_Click);
    connect(cmdSelectTargetFile, &QPushButton::clicked, this, &TaskEditor::cmdSelectTargetFile_Click);
    connect(cmdSelectSourceFolder, &QPushButton::clicked, this, &TaskEditor::cmdSelectSourceFolder_Click);
    connect(cmdSelectTargetFolder, &QPushButton::clicked, this, &TaskEditor::cmdSelectTargetFolder_Click);
    connect(cmdSelectSourceFileSpecialized, &QPushButton::clicked, this,
            &TaskEditor::cmdSelectSourceFileSpecialized_Click);
    connect(cmdSelectTargetFileSpecialized, &QPushButton::clicked, this,
            &TaskEditor::cmdSelectTargetFileSpecialized_Click);
    connect(cmdSelectSourceFolderSpecialized, &QPushButton::clicked, this,
            &TaskEditor::cmdSelectSourceFolderSpecialized_Click);
    connect(cmdSelectTargetFolderSpecialized, &QPushButton::clicked, this,
            &TaskEditor::cmdSelectTargetFolderSpecialized_Click);
    // The edit handlers and open buttons are wired last, once every control they touch exists.
    connectHandlers();
    connectLaunchers();
}

// The panel is kept in m_conversionPanel so setEditable can enable or disable it as a whole.
QWidget* TaskEditor::buildConversionPanel()
{
    auto* panel = named(new QWidget, "conversionPanel");
    m_conversionPanel = panel;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    frameSelectOriginal = named(new QGroupBox(QStringLiteral(" Select Input File(s)")), "frameSelectOriginal");
    auto* in = new QGridLayout(frameSelectOriginal);
    compact(in);
    // Row 0 of the input grid is the full-width path row; row 1 holds the type caption, the type
    // list and the subfolder box.
    const PathRow input = addPathRow(in, 0, "cbOriginalFile", "cmdLaunchOriginal", "cmdSelectSourceFolder",
                                     "cmdSelectSourceFile");
    cbOriginalFile = input.path;
    cmdLaunchOriginal = input.launch;
    cmdSelectSourceFolder = input.folder;
    cmdSelectSourceFile = input.file;
    cbFileTypeOriginal = listCombo("cbFileTypeOriginal");
    cbDoSubfolders = named(new QCheckBox(QStringLiteral("Do Subfolders")), "cbDoSubfolders");
    in->addWidget(label(QStringLiteral("Type:"), cbFileTypeOriginal), 1, 0);
    in->addWidget(cbFileTypeOriginal, 1, 1);
    in->addWidget(cbDoSubfolders, 1, 2, Qt::AlignLeft);
    // The subfolder column takes the spare width, so the type list stays as wide as its contents.
    in->setColumnStretch(2, 1);
    column->addWidget(frameSelectOriginal);

    frameSelectTarget = named(new QGroupBox(QStringLiteral(" Select Target File(s)")), "frameSelectTarget");
    auto* outer = new QVBoxLayout(frameSelectTarget);
    compact(outer);
    // "Save to Input folder" hides the output path alone: the box itself,
    // the output type and the options stay below it.
    frameTargetFile = named(new QWidget, "frameTargetFile");
    outer->addWidget(frameTargetFile);
    // Zero margins inside the wrapper, added to the outer frame's compact margins, start the
    // output path at the same x as the input path above it.
    auto* path = new QGridLayout(frameTargetFile);
    path->setContentsMargins(0, 0, 0, 0);
    const PathRow output = addPathRow(path, 0, "cbTargetFile", "cmdLaunchTarget", "cmdSelectTargetFolder",
                                      "cmdSelectTargetFile");
    cbTargetFile = output.path;
    cmdLaunchTarget = output.launch;
    cmdSelectTargetFolder = output.folder;
    cmdSelectTargetFile = output.file;
    cbFileTypeTarget = listCombo("cbFileTypeTarget");
    cbSaveToOriginalFolder = named(new QCheckBox(QStringLiteral("Save to Input folder")), "cbSaveToOriginalFolder");
    cmdAdvancedOptions = named(new QPushButton(QStringLiteral("  Options")), "cmdAdvancedOptions");
    // This grid has no parent until it is added to the outer layout, which takes ownership of it.
    auto* out = new QGridLayout;
    out->setSpacing(4);
    out->addWidget(label(QStringLiteral("Type:"), cbFileTypeTarget), 0, 0);
    out->addWidget(cbFileTypeTarget, 0, 1);
    out->addWidget(cbSaveToOriginalFolder, 0, 2, Qt::AlignLeft);
    // With column 2 stretching, the Options button stays at the right edge whatever the width of
    // the type list.
    out->addWidget(cmdAdvancedOptions, 0, 3, Qt::AlignRight);
    out->setColumnStretch(2, 1);
    outer->addLayout(out);
    column->addWidget(frameSelectTarget);
    return panel;
}

// Returns frameSpecializedAction, the widget setEditable enables and disables for this whole
// panel.
QWidget* TaskEditor::buildSpecialPanel()
{
    frameSpecializedAction = named(new QWidget, "frameSpecializedAction");
    auto* column = new QVBoxLayout(frameSpecializedAction);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    cbSpecialProcesses = listCombo("cbSpecialProcesses");
    auto* processRow = new QHBoxLayout;
    processRow->addWidget(cbSpecialProcesses);
    // The stretch keeps the process list at its content width, on the left.
    processRow->addStretch(1);
    column->addLayout(processRow);

    frameSelectFilesForSpecialProcessing =
        named(new QGroupBox(QStringLiteral(" Select Input File(s)")), "frameSelectFilesForSpecialProcessing");
    auto* in = new QGridLayout(frameSelectFilesForSpecialProcessing);
    compact(in);
    const PathRow input = addPathRow(in, 0, "cbOriginalFileSpecialized", "cmdLaunchOriginalSpecialized",
                                     "cmdSelectSourceFolderSpecialized", "cmdSelectSourceFileSpecialized");
    cbOriginalFileSpecialized = input.path;
    cmdLaunchOriginalSpecialized = input.launch;
    cmdSelectSourceFolderSpecialized = input.folder;
    cmdSelectSourceFileSpecialized = input.file;
    cbFileTypeOriginalSpecialized = listCombo("cbFileTypeOriginalSpecialized");
    cbDoSubfoldersSpecialized = named(new QCheckBox(QStringLiteral("Do Subfolders")), "cbDoSubfoldersSpecialized");
    in->addWidget(label(QStringLiteral("Type:"), cbFileTypeOriginalSpecialized), 1, 0);
    in->addWidget(cbFileTypeOriginalSpecialized, 1, 1);
    in->addWidget(cbDoSubfoldersSpecialized, 1, 2, Qt::AlignLeft);
    in->setColumnStretch(2, 1);
    column->addWidget(frameSelectFilesForSpecialProcessing);

    frameTargetFileSpecialized =
        named(new QGroupBox(QStringLiteral(" Select Target File(s)")), "frameTargetFileSpecialized");
    auto* out = new QVBoxLayout(frameTargetFileSpecialized);
    compact(out);
    // The output path and its buttons hide as one, and their row with them:
    // whatever shows or hides a button inside while "Save to Input folder"
    // is ticked, none of them stands there alone.
    frameTargetPathSpecialized = named(new QWidget, "frameTargetPathSpecialized");
    auto* path = new QGridLayout(frameTargetPathSpecialized);
    path->setContentsMargins(0, 0, 0, 0);
    const PathRow output = addPathRow(path, 0, "cbTargetFileSpecialized", "cmdLaunchTargetSpecialized",
                                      "cmdSelectTargetFolderSpecialized", "cmdSelectTargetFileSpecialized");
    cbTargetFileSpecialized = output.path;
    cmdLaunchTargetSpecialized = output.launch;
    cmdSelectTargetFolderSpecialized = output.folder;
    cmdSelectTargetFileSpecialized = output.file;
    out->addWidget(frameTargetPathSpecialized);
    cbSaveToOriginalFolderSpecialized =
        named(new QCheckBox(QStringLiteral("Save to Input folder")), "cbSaveToOriginalFolderSpecialized");
    // The checkbox sits below the path wrapper and outside it, so hiding the wrapper leaves the
    // checkbox in place to be unticked.
    out->addWidget(cbSaveToOriginalFolderSpecialized, 0, Qt::AlignLeft);
    column->addWidget(frameTargetFileSpecialized);

    frameCommandLine = named(new QGroupBox(QStringLiteral(" Launch (Run) a program")), "frameCommandLine");
    auto* launch = new QGridLayout(frameCommandLine);
    compact(launch);
    // The program path uses the path combo, with its case-sensitive completion and no insertion on
    // Enter.
    cbCommandLine = pathCombo("cbCommandLine");
    cmdLaunchCommandLine = launchButton("cmdLaunchCommandLine");
    cmdCommandLineSelectApplication =
        pickerButton("cmdCommandLineSelectApplication", "   File..", QStyle::SP_FileIcon);
    auto* programButtons = new QHBoxLayout;
    programButtons->addWidget(cmdLaunchCommandLine);
    programButtons->addWidget(cmdCommandLineSelectApplication);
    // The program combo spans columns 0 to 5, across the caption-and-list pairs of row 2, and its
    // two buttons sit in column 6.
    launch->addWidget(cbCommandLine, 0, 0, 1, 6);
    launch->addLayout(programButtons, 0, 6);
    cbCommandLineArguments = pathCombo("cbCommandLineArguments");
    launch->addWidget(label(QStringLiteral("Arguments:"), cbCommandLineArguments), 1, 0);
    // The arguments box starts after its caption and spans columns 1 to 6, reaching under the
    // program buttons.
    launch->addWidget(cbCommandLineArguments, 1, 1, 1, 6);
    txtCommandLineWaitTimeInSeconds = named(new QLineEdit, "txtCommandLineWaitTimeInSeconds");
    txtCommandLineWaitTimeInSeconds->setMaximumWidth(80);
    // A number, never a phrase.
    txtCommandLineWaitTimeInSeconds->setProperty("Tag", QString::fromLatin1(kTranslateFalse));
    cbCommandLineWindowState = listCombo("cbCommandLineWindowState");
    cbCommandLineThreadPriority = listCombo("cbCommandLineThreadPriority");
    launch->addWidget(label(QStringLiteral("Wait (seconds):"), txtCommandLineWaitTimeInSeconds), 2, 0);
    launch->addWidget(txtCommandLineWaitTimeInSeconds, 2, 1);
    launch->addWidget(label(QStringLiteral("Window:"), cbCommandLineWindowState), 2, 2);
    launch->addWidget(cbCommandLineWindowState, 2, 3);
    launch->addWidget(label(QStringLiteral("Priority:"), cbCommandLineThreadPriority), 2, 4);
    launch->addWidget(cbCommandLineThreadPriority, 2, 5);
    // Only the priority column stretches, so the wait box and window list keep their sizes and the
    // row fills to the frame's right edge.
    launch->setColumnStretch(5, 1);
    column->addWidget(frameCommandLine);

    frameSearchAndReplace = named(new QGroupBox(QStringLiteral(" Search and Replace")), "frameSearchAndReplace");
    auto* search = new QGridLayout(frameSearchAndReplace);
    compact(search);
    // Search and replacement texts use the path combo as well, so completion does not switch their
    // case, which matters in text being searched for.
    cbFindString = pathCombo("cbFindString");
    cbReplacementString = pathCombo("cbReplacementString");
    // Unlike the other captions, this one is kept in a named field so that other code can reach
    // it.
    lblReplaceWithString = named(new QLabel(QStringLiteral("Replace with:")), "lblReplaceWithString");
    lblReplaceWithString->setBuddy(cbReplacementString);
    cbCharacter1 = listCombo("cbCharacter1");
    cbCharacter2 = listCombo("cbCharacter2");
    cmdAdvancedOptionsRexhound =
        named(new QPushButton(QStringLiteral("  Advanced Options")), "cmdAdvancedOptionsRexhound");
    // Each caption stands before its box rather than over it, so that with
    // a pattern's boxes shown too the panel fits over the task grid at the
    // window's first size; each character list stays under its box.
    search->addWidget(label(QStringLiteral("Find:"), cbFindString), 0, 0);
    search->addWidget(cbFindString, 0, 1);
    search->addWidget(lblReplaceWithString, 0, 2);
    search->addWidget(cbReplacementString, 0, 3);
    search->addWidget(cmdAdvancedOptionsRexhound, 0, 4);
    search->addWidget(cbCharacter1, 1, 1, Qt::AlignRight);
    search->addWidget(cbCharacter2, 1, 3, Qt::AlignRight);
    // The find and replace columns stretch equally, so both boxes share the spare width.
    search->setColumnStretch(1, 1);
    search->setColumnStretch(3, 1);
    column->addWidget(frameSearchAndReplace);

    frameConcatenate = named(new QGroupBox(QStringLiteral(" Append")), "frameConcatenate");
    auto* append = new QVBoxLayout(frameConcatenate);
    compact(append);
    cbAddPageBrake = named(new QCheckBox(QStringLiteral("Add a Page Break")), "cbAddPageBrake");
    cbPlacePathAtTopOfEachFile = named(
        new QCheckBox(QStringLiteral("Add the file name and path at top of each file appended")),
        "cbPlacePathAtTopOfEachFile");
    append->addWidget(cbAddPageBrake);
    append->addWidget(cbPlacePathAtTopOfEachFile);
    column->addWidget(frameConcatenate);
    return frameSpecializedAction;
}

// Clears each tip when editable, so a reason shown earlier does not stay; cmdPause gets neither a
// tip nor a change of state here.
void TaskEditor::setEditable(bool editable, const QString& whyNot)
{
    // The casts give the initializer list a single element type, because the radio buttons and the
    // panel widgets have different static types.
    for (QWidget* part : {static_cast<QWidget*>(rbActionToDo[0]), static_cast<QWidget*>(rbActionToDo[1]),
                          m_conversionPanel, frameSpecializedAction}) {
        part->setEnabled(editable);
        part->setToolTip(editable ? QString() : whyNot);
    }
    // The command buttons get only the tip; their enabled state is left untouched.
    for (QPushButton* button : {cmdAdd, cmdRemove, cmdUpdate})
        button->setToolTip(editable ? QString() : whyNot);
}

// A linear, exact and case-sensitive search over eight name–combo pairs, for example "mruTarget"
// gives cbTargetFile, while "mrutarget" or any unlisted name gives nullptr.
QComboBox* TaskEditor::comboOfList(const QString& listName) const
{
    const struct
    {
        const char* list;
        QComboBox* box;
    } lists[] = {
        {"mruSourceSpecialized", cbOriginalFileSpecialized}, {"mruTargetSpecialized", cbTargetFileSpecialized},
        {"mruSource", cbOriginalFile},                      {"mruCommandLine", cbCommandLine},
        {"mruCommandLineArguments", cbCommandLineArguments}, {"mruFindString", cbFindString},
        {"mruReplaceString", cbReplacementString},          {"mruTarget", cbTargetFile},
    };
    // The table is rebuilt on each call from the current pointers, so it reflects the controls
    // build() created.
    for (const auto& l : lists)
        if (listName == QLatin1String(l.list))
            return l.box;
    return nullptr;
}

// Uses the form's input, output and specialised type collections, so those must be loaded before
// this call; both character lists are filled in the same way.
void TaskEditor::FillLists()
{
    // The three type lists and the process list are filled through a ComboTypeListBox around their
    // combo; the window-state, priority and character lists take the combo directly.
    ComboTypeListBox original(cbFileTypeOriginal);
    FillInInputFileTypeComboBox(original, m_form.clnInputFileTypes);
    ComboTypeListBox target(cbFileTypeTarget);
    FillInFileOutputTypeComboBox(target, m_form.clnOutputFileTypes);
    ComboTypeListBox specialized(cbFileTypeOriginalSpecialized);
    FillInFileTypeComboBoxSpecialized(specialized, m_form.clnSpecializedFileTypes);
    ComboTypeListBox processes(cbSpecialProcesses);
    FillInSpecialProcessesComboBox(processes);
    FillInCommandLineWindowStateComboBox(cbCommandLineWindowState);
    FillInCommandLineThreadPriorityComboBox(cbCommandLineThreadPriority);
    FillInCharacterSelectionListBox(cbCharacter1);
    FillInCharacterSelectionListBox(cbCharacter2);
}

namespace {

// Shows a file picker starting at the combo's path and writes a chosen
// path into the combo; a cancelled picker leaves it.
void pickFileInto(QComboBox* box, FileDialogMode mode, const char* title, const QString& filter, int index)
{
    QString start = box->currentText();
    // The title is translated each time the picker opens, so it follows the current language.
    const QString path = ShowFileDialogInitDir(mode, Translate(QString::fromLatin1(title)), filter, index, start);
    if (!path.isEmpty())
        box->setCurrentText(path);
}

// The folder chosen in a browser that starts at the combo's path; "" when cancelled.
QString pickFolderFor(const QComboBox* box)
{
    QString start = box->currentText();
    return BrowseForFolder(start);
}

} // namespace

void TaskEditor::cmdSelectSourceFile_Click()
{
    // The dialog opens on the filter that SourceFileFilterIndex derives from the data of the
    // chosen input type.
    pickFileInto(cbOriginalFile, FileDialogMode::Open, "Select Input", InputFileFilter(),
                 SourceFileFilterIndex(SelectedItemData(cbFileTypeOriginal)));
}

// The filter index is the output type's position plus one: with the third type chosen (index 2)
// the dialog opens on filter 3, and with none chosen (index -1) it gets 0.
void TaskEditor::cmdSelectTargetFile_Click()
{
    // An output may be a file that does not exist yet.
    pickFileInto(cbTargetFile, FileDialogMode::OpenOrNew, "Select Output", ImageFileFilter(),
                 cbFileTypeTarget->currentIndex() + 1);
}

void TaskEditor::cmdSelectSourceFileSpecialized_Click()
{
    // The filter list comes from the chosen process and the starting filter from the chosen input
    // type.
    pickFileInto(cbOriginalFileSpecialized, FileDialogMode::Open, "Select Input",
                 SpecializedFileFilter(SelectedItemData(cbSpecialProcesses)),
                 SpecializedFileFilterIndex(SelectedItemData(cbFileTypeOriginalSpecialized)));
}

void TaskEditor::cmdSelectTargetFileSpecialized_Click()
{
    // The output picker uses the same filter and starting filter as the input picker, both taken
    // from the process and the input type.
    pickFileInto(cbTargetFileSpecialized, FileDialogMode::OpenOrNew, "Select Output",
                 SpecializedFileFilter(SelectedItemData(cbSpecialProcesses)),
                 SpecializedFileFilterIndex(SelectedItemData(cbFileTypeOriginalSpecialized)));
}

void TaskEditor::cmdSelectSourceFolder_Click()
{
    // An empty result means the browser was cancelled, and the combo is left as it was.
    const QString folder = pickFolderFor(cbOriginalFile);
    if (folder.isEmpty())
        return;
    // SourceFolderPattern depends on the form's conversion method and the input type, and may
    // return no path; in that case the combo keeps its text.
    if (const std::optional<QString> path =
            SourceFolderPattern(folder, m_form.lConversionMethod, SelectedItemData(cbFileTypeOriginal)))
        cbOriginalFile->setCurrentText(*path);
}

void TaskEditor::cmdSelectTargetFolder_Click()
{
    const QString folder = pickFolderFor(cbTargetFile);
    // Unlike the input side, a chosen folder always replaces the text with the folder joined to
    // the output type's pattern.
    if (!folder.isEmpty())
        cbTargetFile->setCurrentText(TargetFolderPattern(folder, SelectedItemData(cbFileTypeTarget)));
}

void TaskEditor::cmdSelectSourceFolderSpecialized_Click()
{
    const QString folder = pickFolderFor(cbOriginalFileSpecialized);
    // The folder is joined with an empty name, so only the folder goes into the combo.
    if (!folder.isEmpty())
        cbOriginalFileSpecialized->setCurrentText(JoinFolder(folder, QString()));
}

void TaskEditor::cmdSelectTargetFolderSpecialized_Click()
{
    const QString folder = pickFolderFor(cbTargetFileSpecialized);
    if (!folder.isEmpty())
        cbTargetFileSpecialized->setCurrentText(
            SpecializedTargetFolderPath(folder, cbOriginalFileSpecialized->currentText()));
}
