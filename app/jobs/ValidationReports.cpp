// The two reporters of a refused task: the window's boxes and prompts, and
// the command line's log line.
#include "Validation.h"

#include "base/Prompter.h"
#include "base/RegularFileTarget.h"
#include "core/FileSystem.h"
#include "core/FileTypes.h"
#include "core/LogFile.h"
#include "core/StringRoutines.h"
#include "core/Translator.h"
#include "core/clsConversionOptions.h"
#include "jobs/MainFormState.h"
#include "jobs/OverrideSettingsCheck.h"
#include "jobs/TaskRowTexts.h"
#include "jobs/ValidationInternal.h"

using namespace validation_detail;

namespace {

// Command-line texts join their pieces with CRLF so that each piece starts a new line in the log
// file. The window joins the same pieces with two line breaks.
const QString kCrLf = QStringLiteral("\r\n");
const QString kTwoBreaks = QStringLiteral("\n\n");

// Each message passes through Translate as its English wording. Changing a literal therefore gives
// Translate a different phrase to look up.
QString tr(const char* text)
{
    return Translate(QString::fromUtf8(text));
}

// Why the tested folder cannot take the output, and a path to offer instead.
struct FolderVerdict
{
    // A fresh verdict says "not writeable" until CheckOutputFolderSafety fills it in.
    int code = outputfolder::NotWriteable;
    QString reason;
    QString recommended;
};

// Runs the output-folder test again on OutputPathTested, because the reporters need its reason and
// recommended folder and validation kept only the code. A second run that now reports Safe becomes
// NotWriteable with a fixed reason. The window then offers no recommendation, since its offer
// needs a code other than NotWriteable.
FolderVerdict judgeOutputFolder(const clsConversionOptions& o)
{
    FolderVerdict verdict;
    verdict.code = CheckOutputFolderSafety(OutputPathTested(o), verdict.recommended, verdict.reason);
    // The folder may have changed since the test: it still failed.
    if (verdict.code == outputfolder::Safe) {
        verdict.code = outputfolder::NotWriteable;
        verdict.reason = QStringLiteral("Output folder is not writeable.");
    }
    return verdict;
}

// The reason in the user's language. The failure text that follows an
// unknown status is the system's own: as part of the phrase it would make
// a new phrase for the language file each time.
QString translatedReason(const QString& reason)
{
    // For example, for a reason that is the unknown-status phrase followed by " (access denied)",
    // only the phrase is translated and " (access denied)" is kept exactly as the system wrote it.
    const QString unknown = QString::fromLatin1(kOutputFolderUnknownStatus);
    if (reason.startsWith(unknown))
        return Translate(unknown) + reason.mid(unknown.size());
    return Translate(reason);
}

// Used when something that is not a folder occupies a place in the output path. The message names
// that path, not the folder asked for.
QString notAFolderText(const QString& path, const QString& sep)
{
    return tr("Output Folder") + sep + path + sep + tr("is not a folder.");
}

// What is wrong with an input file that no task can read: it is missing,
// or it is a pipe, a socket or a device, which would hang whoever read it.
QString inputFileMissingReason(const QString& path)
{
    // The same reason text serves the window's "Add anyway?" box and the command-line log line.
    return IsNonRegularTarget(path) ? tr("is not a regular file (a pipe, a socket or a device).")
                                    : tr("does not exist.");
}

// Message pieces both reporters share; `sep` joins the pieces.
QString outputFolderMissingText(const QString& folder, const QString& sep)
{
    // A non-empty result is the first path part that exists but is not a folder. In that case the
    // message says it is not a folder instead of claiming the whole folder is missing.
    const QString inTheWay = NonFolderInTheWay(folder);
    if (!inTheWay.isEmpty())
        return notAFolderText(inTheWay, sep);
    return tr("Output Folder") + sep + folder + sep + tr("does not exist.");
}

// The editor offers DOCX for every special process, but the text processes
// cannot read it: the refusal says so.
QString invalidSpecialInputText(const clsConversionOptions& o)
{
    QString text = tr("Invalid Input file type for the Special Process specified.");
    // Only Append, RemoveEmptyLines and SearchAndReplace count as text processes here. A DOCX
    // input to any other special process gets only the general sentence.
    const bool textProcess = o.lSpecialProcess == specialprocess::Append
                             || o.lSpecialProcess == specialprocess::RemoveEmptyLines
                             || o.lSpecialProcess == specialprocess::SearchAndReplace;
    if (textProcess && o.lOriginalFileType == filetype::Docx)
        text += u' ' + tr("Word (DOCX) files cannot be used by this special process; save them as Word 97-2003 "
                          "(DOC) or Rich Text Format (RTF) first.");
    return text;
}

QString inputFolderMissingText(const clsConversionOptions& o, const QString& sep)
{
    return tr("Input Folder") + sep + InputFolderTested(o) + sep + tr("does not exist.");
}

QString outputWildcardText(const clsConversionOptions& o, const QString& sep, const char* tail)
{
    // `tail` is an untranslated English phrase. It goes through tr like the other pieces, so
    // callers pass one of the constants below.
    return tr("Output File") + sep + o.sTargetFile + sep + tr(tail);
}

QString needsWildcardText(const QString& sep)
{
    return tr("'Output File' must have wild card (*) since Input file has a wildcard.") + sep
           + tr("For example: 'C:\\MyFiles\\*.PDF'");
}

// The two possible endings of the wildcard refusal. The first is for an ordinary conversion with a
// single input, the second for an append special process.
const char kNotUnlessInput[] = "cannot have a wildcard (*) in it unless the Input file does.";
const char kNotForProcess[] = "cannot have a wildcard (*) for this special process";

// Holds everything one window report needs. run picks the dialog from lErr and may change the
// task's output, the editor's text, the form's don't-show-again flags and lErr itself. It can also
// validate the task again and then report the new verdict.
class WindowReport
{
public:
    WindowReport(MainFormState& form, clsConversionOptions& o, Prompter& prompter, TaskEditorFields* editor)
        : m_form(form), m_o(o), m_prompter(prompter), m_editor(editor)
    {
    }

    bool run(bool offerRecommendation);

private:
    // Every box is captioned "Error" whatever it asks. Without arguments it is an Ok box with the
    // information icon.
    MessageAnswer box(const QString& text, MessageButtons buttons = MessageButtons::Ok,
                      MessageIcon icon = MessageIcon::Information)
    {
        return m_prompter.ask(text, tr("Error"), buttons, icon);
    }
    // Prefixes the message with "Unable to add/update:". With an empty message, as the default
    // case passes, the box shows the prefix alone.
    void closingBox(const QString& message) { box(tr("Unable to add/update: ") + kTwoBreaks + message); }
    // Without an editor (command line, job runs) focusing does nothing, so each case can call it
    // unconditionally.
    void focus(EditorField field)
    {
        if (m_editor)
            m_editor->focus(field);
    }
    void focusIfVisible(EditorField field)
    {
        if (m_editor && m_editor->isVisible(field))
            m_editor->focus(field);
    }

    bool outputFolderNotWritable(bool offerRecommendation);
    bool typeMismatch(const char* caption, const char* text, EditorField field);
    bool offerToCreate(const QString& folder, const char* question, const char* repeat, bool focusOnlyIfVisible);

    MainFormState& m_form;
    clsConversionOptions& m_o;
    Prompter& m_prompter;
    TaskEditorFields* m_editor;
};

bool WindowReport::outputFolderNotWritable(bool offerRecommendation)
{
    const FolderVerdict verdict = judgeOutputFolder(m_o);
    const QString message = translatedReason(verdict.reason) + kTwoBreaks + OutputFolderTested(m_o) + kTwoBreaks;
    // Another output folder cannot help an output that goes beside its input.
    const bool offer = offerRecommendation && verdict.code != outputfolder::NotWriteable
                       && !m_o.bSaveInOriginalFolder && !verdict.recommended.isEmpty();
    bool accepted = false;
    if (!offer) {
        box(message, MessageButtons::Ok, MessageIcon::Critical);
    } else if (box(message + tr("Do you want to use the recommended output folder path below instead") + u':'
                       + kTwoBreaks + verdict.recommended,
                   MessageButtons::OkCancel, MessageIcon::Warning)
               == MessageAnswer::Ok) {
        // The task takes the recommended path, and the editor shows it too, so the editor and the
        // stored task agree when the update goes ahead.
        m_o.sTargetFile = verdict.recommended;
        if (m_editor)
            m_editor->setText(EditorField::TargetFile, verdict.recommended);
        accepted = true;
    }
    // The output field gets the focus whether the user accepted, declined or was only told.
    focus(EditorField::TargetFile);
    if (!accepted)
        return false;
    // The recommended folder has to pass the same checks as a typed one.
    ValidateConversionOptions(m_form, m_o, m_editor);
    // Returns true (add) when the recommended path now passes. Otherwise the new refusal is
    // reported with offerRecommendation false, so a failing recommended folder cannot lead to
    // another offer and an endless chain of boxes.
    return m_o.lErr == taskerror::Valid || run(false);
}

bool WindowReport::typeMismatch(const char* caption, const char* text, EditorField field)
{
    // Continue clears lErr, which tells bConfirmConversionItemGUI's caller to go on although false
    // is returned. Otherwise the field is focused so the user can correct it. The checkbox state
    // is returned for the caller to store as its don't-show-again flag.
    const NeverShowAgainAnswer answer = m_prompter.askWithNeverShowAgain(tr(caption), tr(text));
    if (answer.bClickedContinue)
        m_o.lErr = taskerror::Valid;
    else
        focusIfVisible(field);
    return answer.bClickedCheckBox;
}

bool WindowReport::offerToCreate(const QString& folder, const char* question, const char* repeat,
                                 bool focusOnlyIfVisible)
{
    // A folder that is empty or only blanks means the output named no folder at all, so there is
    // nothing to create.
    if (TrimBlanks(folder).isEmpty()) {
        box(tr("Output file not specified. Use a wildcard to specify whole folder."));
        focus(EditorField::TargetFile);
        return false;
    }
    // No folder can be made where a file stands.
    const QString inTheWay = NonFolderInTheWay(folder);
    if (!inTheWay.isEmpty()) {
        box(notAFolderText(inTheWay, kTwoBreaks));
        focus(EditorField::TargetFile);
        return false;
    }
    // `repeat`, when given, adds the question a second time below the folder. One caller passes it
    // and the other passes nullptr.
    QString text = tr("Output Folder") + kTwoBreaks + folder + kTwoBreaks + tr(question);
    if (repeat)
        text += kTwoBreaks + tr(repeat);
    // Yes creates the whole folder path and returns true, so the task is added without being
    // validated again.
    if (box(text, MessageButtons::YesNo) == MessageAnswer::Yes) {
        CreateFolderPath(folder);
        return true;
    }
    if (focusOnlyIfVisible)
        focusIfVisible(EditorField::TargetFile);
    else
        focus(EditorField::TargetFile);
    return false;
}

bool WindowReport::run(bool offerRecommendation)
{
    switch (m_o.lErr) {
    case taskerror::OutputFolderNotWritable:
        return outputFolderNotWritable(offerRecommendation);
    case taskerror::SpecialInputTypeMismatch:
        // Once its box has been silenced, a special-process mismatch is not asked about again. The
        // task is simply not added unless lErr is cleared by other means.
        if (m_form.bSP_DontShowFileMismatchAgain)
            return false;
        m_form.bSP_DontShowFileMismatchAgain = typeMismatch(
            "File Type Mismatch",
            "'File Format' and 'Input File' extension do not match.  For example, you may have chosen .RTF for "
            "the file format, but specified .HTM for the file extension.  Do you want to continue?",
            EditorField::OriginalFileSpecialized);
        return false;
    case taskerror::OutputTypeMismatch:
    case taskerror::OutputTypeMismatchOther:
        // The output and input mismatch questions are skipped only when both the conversion and
        // the special-process flags are set. The answer is stored in the conversion flag alone.
        if (m_form.bConv_DontShowFileMismatchAgain && m_form.bSP_DontShowFileMismatchAgain)
            return false;
        m_form.bConv_DontShowFileMismatchAgain = typeMismatch(
            "Output File Type Mismatch",
            "'Convert to File Format' and 'Output File' extension do not match.  For example, you may have "
            "chosen .HTM for the file format, but specified .DOC for the file extension.  Do you want to "
            "continue?",
            EditorField::TargetFile);
        return false;
    case taskerror::InputTypeMismatch:
        if (m_form.bConv_DontShowFileMismatchAgain && m_form.bSP_DontShowFileMismatchAgain)
            return false;
        m_form.bConv_DontShowFileMismatchAgain = typeMismatch(
            "Input File Type Mismatch",
            "'Input File Format' and 'Input File' extension do not match.  For example, you may have chosen .RTF "
            "for the file format, but specified .HTM for the file extension.  Do you want to continue?",
            EditorField::OriginalFile);
        return false;
    // A task whose texts cannot be stored in a task row gets the explanation TaskRowTextsMessage
    // builds from the task.
    case kErrTaskTextNotStorable:
        closingBox(TaskRowTextsMessage(m_o, kTwoBreaks));
        return false;
    case kErrPdfPasswordTooLong:
    case kErrPdfPasswordOnWordRoute:
    case kErrPageLeavesNoRoom:
        closingBox(m_o.sErr);   // the validator's reason
        return false;
    case taskerror::FindStringEmpty:
        box(tr("String to find and replace is empty."));
        focus(EditorField::FindString);
        return false;
    case taskerror::NegativeWaitTime:
        box(tr("Wait time cannot be negative"));
        focus(EditorField::CommandLineWaitTime);
        return false;
    case taskerror::AppendOutputIsFolder:
        box(tr("Output must be a specific file. Not a folder."));
        focusIfVisible(EditorField::TargetFileSpecialized);
        return false;
    case taskerror::AppendOntoItself:
        box(tr("Input and Output File are the same. Cannot concatenate a file onto itself"));
        focusIfVisible(EditorField::TargetFileSpecialized);
        return false;
    case taskerror::AppendOutputWildcard:
        box(outputWildcardText(m_o, kTwoBreaks, kNotForProcess));
        focusIfVisible(EditorField::TargetFileSpecialized);
        return false;
    case taskerror::InvalidSpecialInput:
        box(invalidSpecialInputText(m_o));
        return false;
    case taskerror::InvalidSpecialProcess:
        box(tr("Invalid Special Process Identifier specified"));
        return false;
    case taskerror::PdfToPdf:
        box(tr("Input and Output file types are identical."));
        return false;
    case taskerror::ConversionOptionsEmpty:
        box(tr("Conversion Options empty."));
        return false;
    case taskerror::OutputEmpty:
        // Here the focus moves before the box opens, unlike most cases below.
        focus(EditorField::TargetFile);
        box(tr("Unable to add/update: ") + kTwoBreaks + tr("Output File has not been specified."));
        return false;
    case taskerror::InvalidOutputType:
        box(tr("Invalid Output File type specified"));
        return false;
    case taskerror::InvalidInputType:
        box(UnconvertibleInputText(m_o.sOriginalFile, kTwoBreaks));
        focus(EditorField::OriginalFile);
        return false;
    case taskerror::OutputFolderMissing:
        // Missing folder of a single output, taken from the output's parent. It asks the question
        // twice and focuses the output only if that field is visible.
        return offerToCreate(GetParentFolderName(m_o.sTargetFile), "does not exist.  Create it?", "Create it?", true);
    case taskerror::WildOutputFolderMissing:
        // Missing folder for a wildcard output. It asks once and always focuses the output.
        return offerToCreate(WildOutputFolderTested(m_o), "does not exist. Create it?", nullptr, false);
    case taskerror::OutputHasWildcard: {
        // The same text is shown twice: first alone, then behind the closing "Unable to
        // add/update" prefix.
        const QString message = outputWildcardText(m_o, kTwoBreaks, kNotUnlessInput);
        box(message);
        focusIfVisible(EditorField::TargetFile);
        closingBox(message);
        return false;
    }
    case taskerror::InputFileMissing:
        focus(EditorField::OriginalFile);
        // An empty input is reported as unspecified, with no offer to add anyway.
        if (m_o.sOriginalFile.isEmpty()) {
            closingBox(tr("Input File has not been specified."));
            return false;
        }
        // This is the one refusal the user may override. Yes returns true and the task is added
        // with its missing or non-regular input.
        return box(tr("Unable to add/update: ") + kTwoBreaks + tr("Input File") + kTwoBreaks + m_o.sOriginalFile
                       + kTwoBreaks + inputFileMissingReason(m_o.sOriginalFile) + QStringLiteral("\n\n")
                       + tr("Add anyway?"),
                   MessageButtons::YesNo)
               == MessageAnswer::Yes;
    case taskerror::OutputNeedsWildcard: {
        const QString message = needsWildcardText(kTwoBreaks);
        box(message);
        focusIfVisible(EditorField::TargetFile);
        closingBox(message);
        return false;
    }
    case taskerror::InputFolderMissing: {
        const QString message = inputFolderMissingText(m_o, kTwoBreaks);
        box(message);
        focus(EditorField::OriginalFile);
        closingBox(message);
        return false;
    }
    // Any code without a case, including -8 when it means the job file, gets the bare closing box.
    default:
        closingBox(QString());
        return false;
    }
}

// Builds one log text per verdict, with no questions and nothing created. Here -8 is read as the
// job-file refusal, because the type-mismatch checks that also use -8 do not run in command-line
// mode. -9, -10 and -111 have no case and give "".
QString commandLineText(const clsConversionOptions& o)
{
    switch (o.lErr) {
    case taskerror::OutputFolderNotWritable:
        // The output folder is judged again to recover the reason, which validation did not keep.
        return tr("Output Folder") + QStringLiteral(": ") + translatedReason(judgeOutputFolder(o).reason) + kCrLf
               + OutputFolderTested(o);
    case kErrTaskTextNotStorable:
        return TaskRowTextsMessage(o, kCrLf);
    case kErrPdfPasswordTooLong:
    case kErrPdfPasswordOnWordRoute:
    case kErrPageLeavesNoRoom:
        // These texts are the validator's own reason, already in sErr. Returning it unchanged lets
        // ReportConversionItemErrorCommandLine store it back into sErr.
        return o.sErr;
    case taskerror::FindStringEmpty:
        return tr("String to find and replace is empty.");
    case taskerror::NegativeWaitTime:
        return tr("Wait time cannot be negative");
    case taskerror::AppendOutputIsFolder:
        return tr("Output must be a specific file. Not a folder.");
    case taskerror::AppendOntoItself:
        return tr("Cannot concatenate a file with itself.");
    case taskerror::AppendOutputWildcard:
        return outputWildcardText(o, kCrLf, kNotForProcess);
    case taskerror::InvalidSpecialInput:
        return invalidSpecialInputText(o);
    case taskerror::InvalidSpecialProcess:
        return tr("Invalid Special Process Identifier specified");
    case taskerror::PdfToPdf:
        return tr("Input and Output file types are identical.");
    case taskerror::ConversionOptionsEmpty:
        return tr("Conversion Options empty.");
    case taskerror::OutputEmpty:
        return tr("Output File has not been specified.");
    case taskerror::JobFileMissing:
        return tr("Conversion Job File (*.KRJ) specified in the command line (/J) does not exist.");
    case taskerror::InvalidInputType:
        return UnconvertibleInputText(o.sOriginalFile, kCrLf);
    case taskerror::InvalidOutputType:
        // These two pieces are joined by "\n\n", not CRLF.
        return tr("Invalid Output File type specified (/C# switch).") + QStringLiteral("\n\n")
               + tr("If you are not using the built in 'Tessaview' conversion, use the correct Output type "
                    "lookup table");
    case taskerror::OutputFolderMissing:
        // As in the window, a file standing where the folder should be is named in place of the
        // folder.
        return outputFolderMissingText(GetParentFolderName(o.sTargetFile), kCrLf);
    case taskerror::WildOutputFolderMissing:
        return outputFolderMissingText(WildOutputFolderTested(o), kCrLf);
    case taskerror::OutputHasWildcard:
        return outputWildcardText(o, kCrLf, kNotUnlessInput);
    case taskerror::InputFileMissing:
        if (o.sOriginalFile.isEmpty())
            return tr("Input File has not been specified.");
        return tr("Input File") + kCrLf + o.sOriginalFile + kCrLf + inputFileMissingReason(o.sOriginalFile);
    case taskerror::OutputNeedsWildcard:
        return needsWildcardText(kCrLf);
    case taskerror::InputFolderMissing:
        return inputFolderMissingText(o, kCrLf);
    default:
        return QString();
    }
}

} // namespace

// The first report may offer a recommended output folder. Any report after a re-validation may
// not.
bool bConfirmConversionItemGUI(MainFormState& form, clsConversionOptions& options, Prompter& prompter,
                               TaskEditorFields* editor)
{
    return WindowReport(form, options, prompter, editor).run(true);
}

void ReportConversionItemErrorCommandLine(clsConversionOptions& options)
{
    // sErr always ends up holding the logged text, even when lErr has no case and the text is
    // empty.
    options.sErr = commandLineText(options);
    WriteMessageToLogFile(options.sErr, options.sLogFile, options.bVerbose);
}

QString OutputWildcardText(const clsConversionOptions& options, const QString& sep)
{
    // The append wording applies only when the action string contains 'S' and the special process
    // is Append. Every other task gets the single-input wording.
    const bool append = options.sActionToDo.contains(u'S') && options.lSpecialProcess == specialprocess::Append;
    return outputWildcardText(options, sep, append ? kNotForProcess : kNotUnlessInput);
}
