// The task between its forms: the editor into a task record, the editor
// into the selected task row (the Update command), a task row back into
// the editor, and the recently-used lists the edited task feeds.
#include "TaskEditor.h"

#include "core/FileSystem.h"
#include "core/FileTypes.h"
#include "core/SuppressControlEvents.h"
#include "core/Translator.h"
#include "core/clsConversionOptions.h"
#include "jobs/FlexGrid.h"
#include "jobs/GridSetup.h"
#include "jobs/MainFormState.h"
#include "jobs/TaskRows.h"
#include "jobs/TextNumbers.h"
#include "ui/EditorPickers.h"
#include "ui/FormUtilities.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>

namespace {

// Tells whether the letter appears in a row's flag cell, as HasFlagLetter judges it. The row
// readers below test each option letter with it, such as R for subfolders and G for the input
// folder.
bool hasFlag(const QString& cell, QChar letter)
{
    return HasFlagLetter(cell, letter);
}

// Selects the first entry whose item data is the number in the text; no
// match (or no number) keeps the selection.
void selectItemData(QComboBox* box, const QString& number)
{
    int value = 0;
    if (!TextToWholeNumber(number, value))
        return;
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Goes through setCheckState, so stateChanged fires when the state really changes. The row readers
// hold SuppressControlEvents, so MarkTaskChanged returns early, but handlers that don't check the
// flag, such as the "save to input folder" click handlers, still show or hide their frames.
void setChecked(QCheckBox* box, bool on)
{
    box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Reads the launch wait time as whole seconds. When TextToWholeNumber rejects the text, it throws
// a runtime_error with the translated message instead of returning a default. GetOptionsFromGUI
// lets that error through, so a launch task with such text yields no record.
int waitTimeOf(const QLineEdit* box)
{
    int seconds = 0;
    if (!TextToWholeNumber(box->text(), seconds))
        throw std::runtime_error(
            Translate(QStringLiteral("The wait time must be a whole number of seconds.")).toStdString());
    return seconds;
}

} // namespace

// The editor's fields as validation sees them.
class TaskEditor::EditorFields : public TaskEditorFields
{
public:
    // Keeps a reference to the editor that owns it. TaskEditor::fields creates it and the
    // destructor deletes it, so the reference never outlives the editor.
    explicit EditorFields(TaskEditor& editor) : m_editor(editor) {}

    // Every field except CommandLineWaitTime maps to a combo, so a null combo means the field is
    // the wait-time line edit.
    QString text(EditorField field) const override
    {
        if (QComboBox* box = combo(field))
            return box->currentText();
        return m_editor.txtCommandLineWaitTimeInSeconds->text();
    }
    void setText(EditorField field, const QString& text) override
    {
        // Writing a corrected value must not run the change handlers. Without this, a new input
        // path would rerun the type and output inference and mark the task changed a second time.
        SuppressControlEvents suppress;
        if (QComboBox* box = combo(field))
            box->setEditText(text);
        else
            m_editor.txtCommandLineWaitTimeInSeconds->setText(text);
    }
    // Qt's isVisible is false when any ancestor is hidden, so a field inside a hidden panel reads
    // as not visible even if the field itself was shown.
    bool isVisible(EditorField field) const override { return widget(field)->isVisible(); }
    void focus(EditorField field) override
    {
        QWidget* w = widget(field);
        w->setFocus();
        // Selecting all the text lets the user's next keystrokes replace the rejected value. A
        // combo without a line edit only takes focus.
        if (QComboBox* box = combo(field); box && box->lineEdit())
            box->lineEdit()->selectAll();
        else if (field == EditorField::CommandLineWaitTime)
            m_editor.txtCommandLineWaitTimeInSeconds->selectAll();
    }

private:
    // The switch lists every EditorField. Only CommandLineWaitTime falls through to nullptr, which
    // text, setText and widget then treat as the wait-time box.
    QComboBox* combo(EditorField field) const
    {
        switch (field) {
        case EditorField::OriginalFile:
            return m_editor.cbOriginalFile;
        case EditorField::TargetFile:
            return m_editor.cbTargetFile;
        case EditorField::OriginalFileSpecialized:
            return m_editor.cbOriginalFileSpecialized;
        case EditorField::TargetFileSpecialized:
            return m_editor.cbTargetFileSpecialized;
        case EditorField::FindString:
            return m_editor.cbFindString;
        case EditorField::CommandLineWaitTime:
            break;
        }
        return nullptr;
    }
    QWidget* widget(EditorField field) const
    {
        if (QComboBox* box = combo(field))
            return box;
        return m_editor.txtCommandLineWaitTimeInSeconds;
    }

    TaskEditor& m_editor;
};

// m_fields is created only on the first call to fields(). Deleting a null pointer does nothing, so
// an editor that was never validated is torn down the same way.
TaskEditor::~TaskEditor()
{
    delete m_fields;
}

// Created lazily and then kept, so every caller gets the same EditorFields object for this
// editor's lifetime.
TaskEditorFields& TaskEditor::fields()
{
    if (!m_fields)
        m_fields = new EditorFields(*this);
    return *m_fields;
}

// Fills the record from whichever panel the radio buttons pick, where rbActionToDo[0] means
// conversion. With "save to input folder" ticked, the output box is first rewritten, so the
// record's target is the rewritten text. A launch task can throw from waitTimeOf.
void TaskEditor::GetOptionsFromGUI(clsConversionOptions& o)
{
    if (rbActionToDo[0]->isChecked()) {
        o.sActionToDo = QStringLiteral("C");
        const int outputType = SelectedItemData(cbFileTypeTarget);
        // The output box becomes the input's parent folder joined with what GetFileTypeExtension
        // gives for the output type. It is written before the box is read, so sTargetFile carries
        // that path.
        if (cbSaveToOriginalFolder->isChecked()) {
            // Output type numbers are those of the image and PDF table,
            // whichever engine renders.
            cbTargetFile->setEditText(
                JoinFolder(GetParentFolderName(cbOriginalFile->currentText().trimmed()),
                           GetFileTypeExtension(outputType, true, extensiontable::PDFtoImage)));
        }
        // The method and the extra image options are not edited by controls here. They come from
        // the form state, where the conversion panel keeps them.
        o.lConversionMethod = m_form.lConversionMethod;
        o.lOriginalFileType = SelectedItemData(cbFileTypeOriginal);
        o.sOriginalFile = cbOriginalFile->currentText().trimmed();
        o.lTargetFileType = outputType;
        o.sTargetFile = cbTargetFile->currentText().trimmed();
        o.bDoSubFolders = cbDoSubfolders->isChecked();
        o.bSaveInOriginalFolder = cbSaveToOriginalFolder->isChecked();
        o.sExtraParams = m_form.sImageConversionOptions;
        return;
    }

    // Every special process uses method 4. The action text is "S" followed by the process number,
    // so process 3 gives "S3", the same text UpdateGridFromGUI_SpecializedItem writes into the Do
    // column.
    o.lConversionMethod = 4;
    o.lSpecialProcess = SelectedItemData(cbSpecialProcesses);
    o.sActionToDo = QStringLiteral("S") + QString::number(o.lSpecialProcess);
    // A launch reuses the file fields: sOriginalFile holds the command and sTargetFile holds its
    // arguments. No file types or folder options are set for it.
    if (o.lSpecialProcess == specialprocess::LaunchProgram) {
        o.sOriginalFile = cbCommandLine->currentText();
        o.sTargetFile = cbCommandLineArguments->currentText();
        o.lCommandLineThreadPriority = SelectedItemData(cbCommandLineThreadPriority);
        o.lCommandLineWindowState = SelectedItemData(cbCommandLineWindowState);
        o.lCommandLineWaitTime = waitTimeOf(txtCommandLineWaitTimeInSeconds);
        return;
    }
    // A special process keeps the file type, so the one selected type serves as both the input and
    // the output type.
    const int type = SelectedItemData(cbFileTypeOriginalSpecialized);
    // The type numbers are the special processes' own, whichever engine
    // the conversion panel last chose.
    if (cbSaveToOriginalFolderSpecialized->isChecked())
        cbTargetFileSpecialized->setEditText(
            JoinFolder(GetParentFolderName(cbOriginalFileSpecialized->currentText().trimmed()),
                       GetFileTypeExtension(type, true, extensiontable::TXInput)));
    o.lTargetFileType = type;
    o.lOriginalFileType = type;
    o.sOriginalFile = cbOriginalFileSpecialized->currentText().trimmed();
    o.sTargetFile = cbTargetFileSpecialized->currentText().trimmed();
    o.bDoSubFolders = cbDoSubfoldersSpecialized->isChecked();
    o.bSaveInOriginalFolder = cbSaveToOriginalFolderSpecialized->isChecked();
    // The search options live in the form state, not in controls on this editor, so they are
    // copied from m_form.
    if (o.lSpecialProcess == specialprocess::SearchAndReplace) {
        o.sFindString = cbFindString->currentText();
        o.sReplaceString = cbReplacementString->currentText();
        o.bCaseSensitive = m_form.bRXHDCaseSensitive;
        o.bUseRegularExpression = m_form.bRXHDUseRegularExpression;
        o.bRXHDWholeWordOnly = m_form.bRXHDWholeWordOnly;
        o.bRXHDBeginningOfLine = m_form.bRXHDBeginningOfLine;
        o.bRXHDEndOfLine = m_form.bRXHDEndOfLine;
        o.bRXHDMultiLine = m_form.bRXHDMultiLine;
        o.bRXHDGenerateReportWhenDone = m_form.bRXHDGenerateReportWhenDone;
    }
}

// Writes the conversion panel into the selected row. Flags are R for subfolders, G for the input
// folder, and " M" for method 1; all three give "RG M". The input type name is filled only for
// method 2.
void TaskEditor::UpdateGridFromGUI_ConversionItem(FlexGrid& grid)
{
    const QString input = cbOriginalFile->currentText().trimmed();
    const int inputType = SelectedItemData(cbFileTypeOriginal);
    const int outputType = SelectedItemData(cbFileTypeTarget);
    const QString output = cbTargetFile->currentText().trimmed();
    QString flags;
    if (cbDoSubfolders->isChecked())
        flags += u'R';
    if (cbSaveToOriginalFolder->isChecked())
        flags += u'G';
    if (m_form.lConversionMethod == 1)
        flags += QStringLiteral(" M");
    const QString outputName = GetFileTypeExtension(outputType, false, extensiontable::PDFtoImage);
    const QString inputName =
        m_form.lConversionMethod == 2 ? GetFileTypeExtension_TXOutput(inputType, false) : QString();

    // Every write targets grid.Row(), so the row to update must already be selected.
    const int r = grid.Row();
    grid.setTextMatrix(r, todocol::Options, m_form.sImageConversionOptions);
    grid.setTextMatrix(r, todocol::Flags, flags);
    grid.setTextMatrix(r, todocol::Do, QStringLiteral("C"));
    grid.setTextMatrix(r, todocol::Input, input);
    grid.setTextMatrix(r, todocol::InputTypeName, inputName);
    grid.setTextMatrix(r, todocol::InputType, QString::number(inputType));
    grid.setTextMatrix(r, todocol::Output, output);
    grid.setTextMatrix(r, todocol::OutputTypeName, outputName);
    grid.setTextMatrix(r, todocol::OutputType, QString::number(outputType));
    UpdateMRUs();
}

// The wait time comes from the record that validation already built, not from the box again, so a
// bad wait text cannot fail here. A launch row's flag cell holds its settings: priority 2, window
// state 1 and a 30-second wait give "T2 S1 W30".
void TaskEditor::UpdateGridFromGUI_SpecializedItem(FlexGrid& grid, const clsConversionOptions& validated)
{
    const int process = SelectedItemData(cbSpecialProcesses);
    QString input, output, flags, typeName;
    int type = 0;
    if (process == specialprocess::LaunchProgram) {
        input = cbCommandLine->currentText();
        output = cbCommandLineArguments->currentText();
        flags = QStringLiteral("T") + QString::number(SelectedItemData(cbCommandLineThreadPriority))
                + QStringLiteral(" S") + QString::number(SelectedItemData(cbCommandLineWindowState))
                + QStringLiteral(" W") + QString::number(validated.lCommandLineWaitTime);
    } else {
        input = cbOriginalFileSpecialized->currentText().trimmed();
        type = SelectedItemData(cbFileTypeOriginalSpecialized);
        output = cbTargetFileSpecialized->currentText().trimmed();
        flags = JoinFlagLetters({
            {cbDoSubfoldersSpecialized->isChecked(), u'R'},
            {cbSaveToOriginalFolderSpecialized->isChecked(), u'G'},
        });
        if (process == specialprocess::SearchAndReplace) {
            flags += JoinFlagLetters({
                {m_form.bRXHDCaseSensitive, u'D'},
                {m_form.bRXHDUseRegularExpression, u'X'},
                {m_form.bRXHDWholeWordOnly, u'W'},
                {m_form.bRXHDBeginningOfLine, u'B'},
                {m_form.bRXHDEndOfLine, u'L'},
                {m_form.bRXHDMultiLine, u'Z'},
                {m_form.bRXHDGenerateReportWhenDone, u'J'},
            });
            // FindReplaceCellText packs the find and replace texts into the flag cell next to the
            // letters. ReadFindReplaceCell in the row reader takes them back out.
            flags = FindReplaceCellText(flags, cbFindString->currentText(), cbReplacementString->currentText());
        } else {
            // For other processes, the search letters kept when the row was loaded are written
            // back unchanged, so an Update keeps them although the editor does not show them.
            flags += m_otherSpecialRowLetters;
        }
        typeName = GetFileTypeExtension(type, false, extensiontable::TXInput);
    }

    const int r = grid.Row();
    // A special row has no image options, so the column is emptied, which also clears any value
    // left from a conversion row.
    grid.setTextMatrix(r, todocol::Options, QString());
    grid.setTextMatrix(r, todocol::Flags, flags);
    grid.setTextMatrix(r, todocol::Do, QStringLiteral("S") + QString::number(process));
    grid.setTextMatrix(r, todocol::Input, input);
    grid.setTextMatrix(r, todocol::InputTypeName, typeName);
    grid.setTextMatrix(r, todocol::InputType, QString::number(type));
    grid.setTextMatrix(r, todocol::Output, output);
    grid.setTextMatrix(r, todocol::OutputTypeName, typeName);
    grid.setTextMatrix(r, todocol::OutputType, QString::number(type));
    UpdateMRUs();
}

// Loads a conversion row into the editor. Suppressing events keeps the text writes below from
// running the type and output inference, so the row's own types and output stay as stored.
void TaskEditor::UpdateGUI_ConversionItemViaCellContents(FlexGrid& grid)
{
    SuppressControlEvents suppress;
    const int r = grid.Row();
    m_form.sActionToDo = QStringLiteral("C");
    // Resets the kept letters to "D", the same value the special-row reader sets for search and
    // launch rows.
    m_otherSpecialRowLetters = QStringLiteral("D");
    rbActionToDo[0]->setChecked(true);
    m_conversionPanel->show();
    frameSpecializedAction->hide();
    m_form.sImageConversionOptions = grid.TextMatrix(r, todocol::Options);

    const QString flags = grid.TextMatrix(r, todocol::Flags);
    setChecked(cbDoSubfolders, hasFlag(flags, u'R'));
    setChecked(cbSaveToOriginalFolder, hasFlag(flags, u'G'));
    frameTargetFile->setVisible(!hasFlag(flags, u'G'));
    // Only a row flagged M loads as method 1. Every other conversion row loads as method 2, so its
    // input type name is filled at the next Update.
    const bool word = hasFlag(flags, u'M');
    m_form.lConversionMethod = word ? 1 : 2;
    m_form.bUserMSWordToConvert = word;

    cbFileTypeOriginal->show();
    cbOriginalFile->setEditText(grid.TextMatrix(r, todocol::Input));
    // Types are selected from the row after the paths are written, because the suppressed handlers
    // would not have inferred them anyway.
    selectItemData(cbFileTypeOriginal, grid.TextMatrix(r, todocol::InputType));
    cbTargetFile->setEditText(grid.TextMatrix(r, todocol::Output));
    selectItemData(cbFileTypeTarget, grid.TextMatrix(r, todocol::OutputType));

    const bool wildcard = cbOriginalFile->currentText().contains(u'*');
    // The rule unticks "Save to Input folder" only for a single input.
    if (wildcard) {
        cbSaveToOriginalFolder->show();
        cbDoSubfolders->show();
        cmdSelectTargetFile->hide();
    } else {
        // The rule unticks "Save to Input folder", hides the subfolder box and shows the target
        // file picker.
        showWildcardRule(false);
    }
}

void TaskEditor::UpdateGUI_SpecializedToDOItemViaCellContents(FlexGrid& grid)
{
    SuppressControlEvents suppress;
    const int r = grid.Row();
    m_form.sActionToDo = QStringLiteral("S");
    rbActionToDo[1]->setChecked(true);
    m_conversionPanel->hide();
    frameSpecializedAction->show();

    const QString flags = grid.TextMatrix(r, todocol::Flags);
    // The Do cell "S3" loses its S and becomes 3. If TextToWholeNumber fails, p keeps 0.
    QString process = grid.TextMatrix(r, todocol::Do);
    process.remove(QChar(u'S'), Qt::CaseInsensitive);
    int p = 0;
    TextToWholeNumber(process, p);
    // A launch row's column 1 holds its settings, whose letters are no flags.
    const QString letters = p == specialprocess::LaunchProgram ? QString() : flags;
    setChecked(cbDoSubfoldersSpecialized, hasFlag(letters, u'R'));
    // Only a search and replace sets the search options the user works
    // with; another row keeps its letters for its own Update.
    if (p == specialprocess::SearchAndReplace) {
        m_form.bRXHDCaseSensitive = hasFlag(letters, u'D');
        m_form.bRXHDUseRegularExpression = hasFlag(letters, u'X');
        m_form.bRXHDWholeWordOnly = hasFlag(letters, u'W');
        m_form.bRXHDBeginningOfLine = hasFlag(letters, u'B');
        m_form.bRXHDEndOfLine = hasFlag(letters, u'L');
        m_form.bRXHDMultiLine = hasFlag(letters, u'Z');
        m_form.bRXHDGenerateReportWhenDone = hasFlag(letters, u'J');
    }
    // Search and launch rows reset the kept letters to "D". Any other row keeps whichever of
    // DXWBLZJ its cell holds, in that order, so flags "RGZB" keep "BZ".
    if (p == specialprocess::SearchAndReplace || p == specialprocess::LaunchProgram) {
        m_otherSpecialRowLetters = QStringLiteral("D");
    } else {
        m_otherSpecialRowLetters.clear();
        for (const QChar letter : QStringLiteral("DXWBLZJ"))
            if (hasFlag(letters, letter))
                m_otherSpecialRowLetters += letter;
    }
    // The box is shown again after ShowControlsInContainer, in the same order as the click handler
    // uses.
    const bool inputFolder = hasFlag(letters, u'G');
    setChecked(cbSaveToOriginalFolderSpecialized, inputFolder);
    ShowControlsInContainer(frameTargetFileSpecialized, !inputFolder);
    cbSaveToOriginalFolderSpecialized->show();

    QString find;
    std::optional<QString> replacement;
    // If the cell holds no replacement part, the replacement box keeps its current text.
    if (ReadFindReplaceCell(flags, find, replacement)) {
        cbFindString->setEditText(find);
        if (replacement)
            cbReplacementString->setEditText(*replacement);
    }

    // With events suppressed, selecting the process does not run cbSpecialProcesses_Click, so the
    // "not listed" prompt and the panel refresh stay off.
    selectItemData(cbFileTypeOriginalSpecialized, grid.TextMatrix(r, todocol::InputType));
    // A process number with no entry in the list keeps the previous selection.
    const int index = cbSpecialProcesses->findData(p);
    if (index >= 0)
        cbSpecialProcesses->setCurrentIndex(index);

    const QString input = grid.TextMatrix(r, todocol::Input);
    const QString output = grid.TextMatrix(r, todocol::Output);
    switch (p) {
    case specialprocess::Append:
        cbOriginalFileSpecialized->setEditText(input);
        cbTargetFileSpecialized->setEditText(output);
        frameConcatenate->show();
        frameCommandLine->hide();
        frameSearchAndReplace->hide();
        cbSaveToOriginalFolderSpecialized->hide();
        break;
    case specialprocess::RemoveEmptyLines:
        cbOriginalFileSpecialized->setEditText(input);
        cbTargetFileSpecialized->setEditText(output);
        for (QWidget* w : {static_cast<QWidget*>(frameCommandLine), static_cast<QWidget*>(frameSearchAndReplace),
                           static_cast<QWidget*>(frameConcatenate)})
            w->hide();
        break;
    case specialprocess::SearchAndReplace:
        cbOriginalFileSpecialized->setEditText(input);
        cbTargetFileSpecialized->setEditText(output);
        frameSearchAndReplace->show();
        frameCommandLine->hide();
        frameConcatenate->hide();
        break;
    case specialprocess::LaunchProgram: {
        cbCommandLine->setEditText(input);
        cbCommandLineArguments->setEditText(output);
        frameCommandLine->show();
        frameSearchAndReplace->hide();
        frameConcatenate->hide();
        // Reverses the launch settings text: "T2 S1 W30" without T, S and W is "2 1 30", which
        // splits into priority 2, window state 1 and wait "30". A missing part leaves its control
        // as it was.
        QString settings = flags;
        settings.remove(u'T').remove(u'S').remove(u'W');
        const QStringList parts = settings.split(u' ');
        if (parts.size() > 0)
            selectItemData(cbCommandLineThreadPriority, parts.at(0));
        if (parts.size() > 1)
            selectItemData(cbCommandLineWindowState, parts.at(1));
        if (parts.size() > 2)
            txtCommandLineWaitTimeInSeconds->setText(parts.at(2));
        break;
    }
    default:
        break;
    }
    // A launch has no input or output files, so the file frames are hidden, as
    // RefreshConvertOptionsGUI also does.
    const bool launch = p == specialprocess::LaunchProgram;
    frameSelectFilesForSpecialProcessing->setVisible(!launch);
    frameTargetFileSpecialized->setVisible(!launch);

    const bool wildcard = cbOriginalFileSpecialized->currentText().contains(u'*');
    if (wildcard) {
        cbSaveToOriginalFolderSpecialized->show();
        cbDoSubfoldersSpecialized->show();
        cmdSelectTargetFileSpecialized->hide();
    } else {
        showWildcardRuleSpecialized(false);
    }
    // An append never offers "save to input folder". The wildcard branch above may have shown the
    // box, so it is hidden again.
    if (p == specialprocess::Append)
        cbSaveToOriginalFolderSpecialized->hide();
    // Runs last so that the per-process picker buttons follow the process and path just loaded.
    RefreshFileFolderGUISpecialized();
}

// Takes a snapshot of everything the editor shows, plus the form settings that a task row carries,
// as 29 strings in a fixed order. Two snapshots are equal only when each of those values is.
QStringList TaskEditor::shownTaskState() const
{
    QStringList state;
    for (const QComboBox* box : {cbOriginalFile, cbTargetFile, cbOriginalFileSpecialized, cbTargetFileSpecialized,
                                 cbCommandLine, cbCommandLineArguments, cbFindString, cbReplacementString})
        state << box->currentText();
    for (const QComboBox* box : {cbFileTypeOriginal, cbFileTypeTarget, cbFileTypeOriginalSpecialized,
                                 cbSpecialProcesses, cbCommandLineWindowState, cbCommandLineThreadPriority})
        state << QString::number(box->currentIndex());
    for (const QCheckBox* box :
         {cbDoSubfolders, cbSaveToOriginalFolder, cbDoSubfoldersSpecialized, cbSaveToOriginalFolderSpecialized})
        state << QString::number(int(box->checkState()));
    const bool flags[] = {rbActionToDo[0]->isChecked(),   m_form.bRXHDCaseSensitive,    m_form.bRXHDUseRegularExpression,
                          m_form.bRXHDWholeWordOnly,      m_form.bRXHDBeginningOfLine, m_form.bRXHDEndOfLine,
                          m_form.bRXHDMultiLine,          m_form.bRXHDGenerateReportWhenDone};
    for (const bool flag : flags)
        state << QString::number(int(flag));
    state << txtCommandLineWaitTimeInSeconds->text() << m_form.sImageConversionOptions
          << QString::number(m_form.lConversionMethod);
    return state;
}

// Adds each edited box's current text to its recently used list and refills the box from that
// list. The action decides which boxes take part; a list that has not been created is skipped.
void TaskEditor::UpdateMRUs()
{
    struct Pair
    {
        QComboBox* box;
        // A reference to the form's optional, so the push changes the form's own list, not a copy.
        std::optional<clsMRU>& list;
    };
    const auto push = [](const Pair& pair) {
        if (!pair.list)
            return;
        pair.list->AddUniqueItemToCollection(pair.box->currentText());
        FillComboFromMRU(pair.box, *pair.list);
    };
    // S is tested first, so an action text with both letters feeds the special-process lists.
    if (m_form.sActionToDo.contains(u'S')) {
        const Pair pairs[] = {
            {cbOriginalFileSpecialized, m_form.mruSourceSpecialized},
            {cbTargetFileSpecialized, m_form.mruTargetSpecialized},
            {cbCommandLine, m_form.mruCommandLine},
            {cbCommandLineArguments, m_form.mruCommandLineArguments},
            {cbFindString, m_form.mruFindString},
        };
        for (const Pair& pair : pairs)
            push(pair);
        // An empty replacement stays empty in its box.
        if (!cbReplacementString->currentText().isEmpty())
            push({cbReplacementString, m_form.mruReplaceString});
    } else if (m_form.sActionToDo.contains(u'C')) {
        // A conversion feeds only the input and output path lists.
        push({cbOriginalFile, m_form.mruSource});
        push({cbTargetFile, m_form.mruTarget});
    }
}
