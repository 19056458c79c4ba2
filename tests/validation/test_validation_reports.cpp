// The two reporters of a refused task: the command line's text in sErr and
// the log file, and the window's boxes, prompts and fixes answered by a
// script.
#include "ValidationFixture.h"

#include "base/MessageSink.h"
#include "core/LogFile.h"
#include "base/Prompter.h"
#include "core/FileTypes.h"
#include "jobs/MainFormState.h"
#include "jobs/TaskRowTexts.h"
#include "jobs/Validation.h"

#include <QFileInfo>

namespace {

// One question put to the prompter, kept whole so a test can check each box's text and title in
// the order the boxes came, and, for the offered folder, its buttons.
struct Asked
{
    QString text;
    QString title;
    MessageButtons buttons;
    MessageIcon icon;
};

// Answers from a script, in order; records every question.
class ScriptedPrompter : public Prompter
{
public:
    // Script of answers, used front first; once it is empty every further box gets Ok, so the
    // script {Yes} answers the first box Yes and any later one Ok.
    QList<MessageAnswer> answers;
    // The one answer given to every never-show-again prompt; mismatchPrompt sets it from the row's
    // clickedContinue and ticked.
    NeverShowAgainAnswer neverShowAgain;
    // Every box asked through ask, in call order, including boxes that no scripted answer was left
    // for.
    QList<Asked> asked;
    // Caption of each never-show-again prompt; its second argument is not kept, so tests check
    // only which caption was used and how often.
    QStringList neverShowAgainCaptions;

    // Records the question before answering, so a box counts even when the script is empty.
    MessageAnswer ask(const QString& text, const QString& title, MessageButtons buttons, MessageIcon icon) override
    {
        asked.append({text, title, buttons, icon});
        // An empty script answers Ok, which is why rows with A{} still finish; "-5 two boxes" gets
        // Ok for both of its boxes.
        return answers.isEmpty() ? MessageAnswer::Ok : answers.takeFirst();
    }
    // Returns the same preset answer on each call and keeps only the caption.
    NeverShowAgainAnswer askWithNeverShowAgain(const QString& caption, const QString&) override
    {
        neverShowAgainCaptions << caption;
        return neverShowAgain;
    }
};

// Editor fields held in a map: written text can be read back, each focus request is recorded, and
// one flag makes every field visible or hidden together.
class FakeEditor : public TaskEditorFields
{
public:
    // A field never set reads as an empty QString through value().
    QMap<EditorField, QString> texts;
    // Fields asked to take the focus, in order; tests compare this list exactly, so a second focus
    // call on the same field would show up.
    QList<EditorField> focused;
    // Visibility of all fields at once; mismatchPrompt turns it off to check that a hidden field
    // is never focused.
    bool visible = true;

    QString text(EditorField field) const override { return texts.value(field); }
    void setText(EditorField field, const QString& text) override { texts[field] = text; }
    bool isVisible(EditorField) const override { return visible; }
    void focus(EditorField field) override { focused << field; }
};

// Sink that keeps the text of each message shown and answers Ok, so the verbose command-line
// report can be seen without a window.
class RecordingSink : public MessageSink
{
public:
    QStringList texts;
    MessageAnswer showMessage(const QString& text, const QString&, MessageButtons, MessageIcon) override
    {
        texts << text;
        return MessageAnswer::Ok;
    }
};

} // namespace

// Each test function and each data row runs on a fresh fixture tree made in init and removed in
// cleanup.
class TestValidationReports : public QObject
{
    Q_OBJECT
    ValidationFixture* m_tree = nullptr;

private slots:
    // A new fixture per run keeps folders made by one row, such as {d}/out/made, from being seen
    // by the next; a failed setUp stops the row.
    void init()
    {
        m_tree = new ValidationFixture;
        QVERIFY(m_tree->setUp());
    }
    // The message sink is cleared first because verboseReportIsShownAsWell installs a sink that
    // lives on its stack, and no later test may reach that object.
    void cleanup()
    {
        SetMessageSink(nullptr);
        m_tree->tearDown();
        delete m_tree;
    }

    // Expected command-line texts per error code; lines are joined with \r\n, and the paths in
    // each row are the ones the text must quote.
    void commandLineText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("text");

        QTest::newRow("-1") << -1 << "C" << "/in/x/*.doc" << "/out/*.jpg" << "Input Folder\r\n/in/x\r\ndoes not exist.";
        // A mask with a name prefix on a special process still quotes only the parent, "/in" for
        // "/in/report*.txt".
        QTest::newRow("-1 special") << -1 << "S55" << "/in/report*.txt" << "/out/*.txt" << "Input Folder\r\n/in\r\ndoes not exist.";
        QTest::newRow("-2") << -2 << "C" << "/in/*.doc" << "/out/a.jpg"
                            << "'Output File' must have wild card (*) since Input file has a wildcard.\r\nFor example: 'C:\\MyFiles\\*.PDF'";
        QTest::newRow("-3") << -3 << "C" << "/in/*.doc" << "/out/new/*.jpg" << "Output Folder\r\n/out/new\r\ndoes not exist.";
        QTest::newRow("-3 special") << -3 << "S55" << "/in/*.txt" << "/out/new/r*.txt" << "Output Folder\r\n/out/new\r\ndoes not exist.";
        QTest::newRow("-4") << -4 << "C" << "/in/a.doc" << "/out/a.jpg" << "Input File\r\n/in/a.doc\r\ndoes not exist.";
        QTest::newRow("-5") << -5 << "C" << "/in/a.doc" << "/out/*.jpg"
                            << "Output File\r\n/out/*.jpg\r\ncannot have a wildcard (*) in it unless the Input file does.";
        QTest::newRow("-6") << -6 << "C" << "/in/a.doc" << "/out/new/a.jpg" << "Output Folder\r\n/out/new\r\ndoes not exist.";
        // This row's expected text is joined with \n\n where the others use \r\n, and it keeps its
        // own wording.
        QTest::newRow("-7") << -7 << "C" << "/in/a.doc" << "/out/a"
                            << "Invalid Output File type specified (/C# switch).\n\nIf you are not using the built in 'Tessaview' conversion, use the correct Output type lookup table";
        // The text quotes the input path and then lists the types the task's input type takes; the
        // input here is an .odt path under action C.
        QTest::newRow("-14") << -14 << "C" << "/in/notes.odt" << "/out/notes.pdf"
                             << "Invalid Input File type specified.\r\n/in/notes.odt: the file's type is not one the "
                                "task's input type covers.\r\nExpected one of the input file types: TXT, HTM, RTF, DOC, "
                                "XML, CSS, DOCX, PDF";
        // Code -8 needs neither path: both columns are empty and the text names only the job file
        // switch.
        QTest::newRow("-8") << -8 << "C" << "" << ""
                            << "Conversion Job File (*.KRJ) specified in the command line (/J) does not exist.";
        // The same code -4 gives a different text when the input is empty: "has not been
        // specified" instead of the "does not exist" of the -4 row.
        QTest::newRow("-4 no input") << -4 << "C" << "" << "/out/a.jpg" << "Input File has not been specified.";
        QTest::newRow("-11") << -11 << "C" << "/in/a.doc" << "" << "Output File has not been specified.";
        QTest::newRow("-12") << -12 << "C" << "" << "" << "Conversion Options empty.";
        QTest::newRow("-13") << -13 << "C" << "" << "" << "Input and Output file types are identical.";
        // The special-process codes from -101 to -110 need no paths; each row carries only the
        // action that names the process.
        QTest::newRow("-101") << -101 << "S9" << "" << "" << "Invalid Special Process Identifier specified";
        QTest::newRow("-102") << -102 << "S55" << "" << "" << "Invalid Input file type for the Special Process specified.";
        QTest::newRow("-103") << -103 << "S50" << "/in/*.txt" << "/out/*.txt"
                              << "Output File\r\n/out/*.txt\r\ncannot have a wildcard (*) for this special process";
        QTest::newRow("-104") << -104 << "S50" << "" << "" << "Cannot concatenate a file with itself.";
        QTest::newRow("-105") << -105 << "S50" << "" << "" << "Output must be a specific file. Not a folder.";
        QTest::newRow("-106") << -106 << "S60" << "" << "" << "Wait time cannot be negative";
        QTest::newRow("-110") << -110 << "S56" << "" << "" << "String to find and replace is empty.";
        // A TAB in the input gives a text that names the field but not the path.
        QTest::newRow("-112") << -112 << "C" << "/in/a\tb.doc" << "" << "Input File\r\ncannot contain a TAB or a line break.";
        // Code -9 has no command-line text, so sErr must end up empty and the log gets the line
        // LogFileLine makes from an empty string.
        QTest::newRow("window-only code") << -9 << "C" << "/in/a.doc" << "/out/a.jpg" << "";
    }

    // Only the action, paths, log path and code are set; the reporter must put the text in sErr
    // and add it to the log file.
    void commandLineText()
    {
        QFETCH(int, code);
        QFETCH(QString, action);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, text);

        // The log sits inside the fresh fixture tree, so it holds nothing until the reporter
        // writes to it.
        const QString log = m_tree->path("{d}/run.log");
        clsConversionOptions o;
        o.sActionToDo = action;
        o.sOriginalFile = input;
        o.sTargetFile = output;
        o.sLogFile = log;
        o.lErr = code;
        ReportConversionItemErrorCommandLine(o);
        QCOMPARE(o.sErr, text);
        // Compared whole, so the reporter must write exactly one line: the LogFileLine form of the
        // text in UTF-8, ending in "\n".
        QCOMPARE(testutil::readFile(log), LogFileLine(text).toUtf8() + "\n");
    }

    // The editor offers DOCX for the text processes, which cannot read it;
    // both reporters keep the refusal's text and say why.
    void docxInputOfATextProcessIsExplained_data()
    {
        // Whether the explanation is added depends on both numbers: the rows expect it for
        // processes 50 and 56 with input type 13, and not for 55 with 12 or 60 with 13.
        QTest::addColumn<int>("process");
        QTest::addColumn<int>("inputType");
        QTest::addColumn<bool>("explained");
        QTest::newRow("append DOCX") << 50 << 13 << true;
        QTest::newRow("search DOCX") << 56 << 13 << true;
        QTest::newRow("remove lines PDF") << 55 << 12 << false;
        QTest::newRow("launch with a wildcard") << 60 << 13 << false;
    }

    void docxInputOfATextProcessIsExplained()
    {
        QFETCH(int, process);
        QFETCH(int, inputType);
        QFETCH(bool, explained);
        const QString refusal = QStringLiteral("Invalid Input file type for the Special Process specified.");
        const QString why = QStringLiteral(" Word (DOCX) files cannot be used by this special process; save them as "
                                           "Word 97-2003 (DOC) or Rich Text Format (RTF) first.");
        // The explanation starts with a space and is appended directly to the refusal.
        const QString expected = explained ? refusal + why : refusal;

        clsConversionOptions o;
        // The action is "S" followed by the process number, 50 giving "S50", so it agrees with
        // lSpecialProcess.
        o.sActionToDo = QStringLiteral("S") + QString::number(process);
        o.lSpecialProcess = process;
        o.lOriginalFileType = inputType;
        o.sLogFile = m_tree->path("{d}/run.log");
        o.lErr = -102;
        ReportConversionItemErrorCommandLine(o);
        QCOMPARE(o.sErr, expected);

        MainFormState form;
        ScriptedPrompter prompter;
        // The code is set again so the window reporter starts from -102 whatever the command-line
        // reporter left in lErr.
        o.lErr = -102;
        // With no editor, the window refuses and asks exactly one box whose text equals the
        // command-line text; the test expects no "Unable to add/update" prefix on it.
        QVERIFY(!bConfirmConversionItemGUI(form, o, prompter, nullptr));
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked.first().text, expected);
    }

    void unwritableFolderReportNamesTheFolderTested_data()
    {
        // besideInput sets bSaveInOriginalFolder, which makes the input's folder the one tested;
        // both rows expect the report to name "/proc".
        QTest::addColumn<bool>("besideInput");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("folder");
        QTest::newRow("output folder") << false << "{d}/in/a.doc" << "/proc/a.jpg" << "/proc";
        QTest::newRow("beside the input") << true << "/proc/*.txt" << "{d}/out/*.jpg" << "/proc";
    }

    void unwritableFolderReportNamesTheFolderTested()
    {
        QFETCH(bool, besideInput);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, folder);
        // Global command-line mode is switched on before validating.
        G_bCommandLineMode = true;
        MainFormState form;
        clsConversionOptions o;
        o.sExtraParams = kDefaultOptions;
        o.sOriginalFile = m_tree->path(input);
        o.lOriginalFileType = 9;
        o.sTargetFile = m_tree->path(output);
        o.lTargetFileType = 1;
        o.bSaveInOriginalFolder = besideInput;
        // Validation itself must arrive at OutputFolderNotWritable; the report then adds "\r\n"
        // and the folder that was tested.
        ValidateConversionOptions(form, o);
        QCOMPARE(o.lErr, taskerror::OutputFolderNotWritable);
        ReportConversionItemErrorCommandLine(o);
        QCOMPARE(o.sErr, QStringLiteral("Output Folder: Output folder is not writeable.\r\n") + folder);
    }

    // A folder typed as the input is shown in the editor as what it stands
    // for: the folder with the files of the input type.
    void folderInputIsShownWithItsMask()
    {
        MainFormState form;
        FakeEditor editor;
        editor.texts[EditorField::OriginalFile] = m_tree->path("{d}/in");
        clsConversionOptions o;
        o.sExtraParams = kDefaultOptions;
        o.sOriginalFile = m_tree->path("{d}/in");
        o.lOriginalFileType = filetype::Pdf;
        o.sTargetFile = m_tree->path("{d}/out/*.png");
        o.lTargetFileType = filetype::Png;
        // Passing the editor lets validation write the rewritten input back into the field it came
        // from.
        ValidateConversionOptions(form, o, &editor);
        QCOMPARE(o.lErr, 0);
        QCOMPARE(o.sOriginalFile, m_tree->path("{d}/in/*.pdf"));
        QCOMPARE(editor.texts.value(EditorField::OriginalFile), m_tree->path("{d}/in/*.pdf"));

        FakeEditor special;
        // The special process reads its input from the specialized field, and this path ends in a
        // slash.
        special.texts[EditorField::OriginalFileSpecialized] = m_tree->path("{d}/in/");
        clsConversionOptions lines;
        lines.sActionToDo = QStringLiteral("S55");
        lines.lSpecialProcess = specialprocess::RemoveEmptyLines;
        lines.lConversionMethod = extensiontable::TXInput;
        lines.sOriginalFile = m_tree->path("{d}/in/");
        lines.lOriginalFileType = filetype::Text;
        lines.sTargetFile = m_tree->path("{d}/out/*.txt");
        ValidateConversionOptions(form, lines, &special);
        QCOMPARE(lines.lErr, 0);
        QCOMPARE(special.texts.value(EditorField::OriginalFileSpecialized), m_tree->path("{d}/in/*.txt"));
    }

    void verboseReportIsShownAsWell()
    {
        // With bVerbose the command-line reporter must also show the text through the sink,
        // exactly once and with nothing else.
        RecordingSink sink;
        SetMessageSink(&sink);
        clsConversionOptions o;
        o.lErr = taskerror::ConversionOptionsEmpty;
        o.bVerbose = true;
        ReportConversionItemErrorCommandLine(o);
        QCOMPARE(sink.texts, QStringList{QStringLiteral("Conversion Options empty.")});
    }

    // The window: each code's questions, what the answers change, and where
    // the focus goes.
    void windowReport_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QList<MessageAnswer>>("answers");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("codeAfter");
        QTest::addColumn<QStringList>("texts");   // every box, in order
        QTest::addColumn<QList<EditorField>>("focus");

        using A = QList<MessageAnswer>;
        using F = QList<EditorField>;
        // Prefix of the final refusal box; some codes show a plain box first and then this
        // prefixed copy, some show only the prefixed box, and some show no prefix at all.
        const QString unable = QStringLiteral("Unable to add/update: \n\n");

        // Answering Yes makes the window return true, yet lErr stays -4 and the input field still
        // takes the focus.
        QTest::newRow("-4 add anyway") << -4 << "C" << "{d}/in/gone.doc" << "{d}/out/a.jpg" << A{MessageAnswer::Yes} << true << -4
            << QStringList{unable + "Input File\n\n{d}/in/gone.doc\n\ndoes not exist.\n\nAdd anyway?"} << F{EditorField::OriginalFile};
        QTest::newRow("-4 no") << -4 << "C" << "{d}/in/gone.doc" << "{d}/out/a.jpg" << A{MessageAnswer::No} << false << -4
            << QStringList{unable + "Input File\n\n{d}/in/gone.doc\n\ndoes not exist.\n\nAdd anyway?"} << F{EditorField::OriginalFile};
        // With an empty input nothing is asked, so the script is empty and the single box only
        // informs.
        QTest::newRow("-4 empty input") << -4 << "C" << "" << "{d}/out/a.jpg" << A{} << false << -4
            << QStringList{unable + "Input File has not been specified."} << F{EditorField::OriginalFile};
        QTest::newRow("-5 two boxes") << -5 << "C" << "{d}/in/a.doc" << "{d}/out/*.jpg" << A{} << false << -5
            << QStringList{"Output File\n\n{d}/out/*.jpg\n\ncannot have a wildcard (*) in it unless the Input file does.",
                           unable + "Output File\n\n{d}/out/*.jpg\n\ncannot have a wildcard (*) in it unless the Input file does."}
            << F{EditorField::TargetFile};
        // Yes creates the folder, which windowReport checks afterwards, and no field is focused.
        QTest::newRow("-6 create") << -6 << "C" << "{d}/in/a.doc" << "{d}/out/made/a.jpg" << A{MessageAnswer::Yes} << true << -6
            << QStringList{"Output Folder\n\n{d}/out/made\n\ndoes not exist.  Create it?\n\nCreate it?"} << F{};
        QTest::newRow("-6 no") << -6 << "C" << "{d}/in/a.doc" << "{d}/out/made/a.jpg" << A{MessageAnswer::No} << false << -6
            << QStringList{"Output Folder\n\n{d}/out/made\n\ndoes not exist.  Create it?\n\nCreate it?"} << F{EditorField::TargetFile};
        // An output with no folder part gets its own text, no question, and the focus.
        QTest::newRow("-6 no folder") << -6 << "C" << "{d}/in/a.doc" << "a.jpg" << A{} << false << -6
            << QStringList{"Output file not specified. Use a wildcard to specify whole folder."} << F{EditorField::TargetFile};
        // Yes on a mask whose folder is missing returns true; only -6 rows check that the folder
        // was made.
        QTest::newRow("-3 create") << -3 << "C" << "{d}/in/*.doc" << "{d}/out/made/x*.jpg" << A{MessageAnswer::Yes} << true << -3
            << QStringList{"Output Folder\n\n{d}/out/made\n\ndoes not exist. Create it?"} << F{};
        QTest::newRow("-2 two boxes") << -2 << "C" << "{d}/in/*.doc" << "{d}/out/a.jpg" << A{} << false << -2
            << QStringList{"'Output File' must have wild card (*) since Input file has a wildcard.\n\nFor example: 'C:\\MyFiles\\*.PDF'",
                           unable + "'Output File' must have wild card (*) since Input file has a wildcard.\n\nFor example: 'C:\\MyFiles\\*.PDF'"}
            << F{EditorField::TargetFile};
        QTest::newRow("-1") << -1 << "C" << "{d}/none/*.doc" << "{d}/out/*.jpg" << A{} << false << -1
            << QStringList{"Input Folder\n\n{d}/none\n\ndoes not exist.", unable + "Input Folder\n\n{d}/none\n\ndoes not exist."}
            << F{EditorField::OriginalFile};
        QTest::newRow("-11") << -11 << "C" << "{d}/in/a.doc" << "" << A{} << false << -11
            << QStringList{unable + "Output File has not been specified."} << F{EditorField::TargetFile};
        QTest::newRow("-7") << -7 << "C" << "" << "" << A{} << false << -7 << QStringList{"Invalid Output File type specified"} << F{};
        QTest::newRow("-12") << -12 << "C" << "" << "" << A{} << false << -12 << QStringList{"Conversion Options empty."} << F{};
        QTest::newRow("-13") << -13 << "C" << "" << "" << A{} << false << -13 << QStringList{"Input and Output file types are identical."} << F{};
        QTest::newRow("-101") << -101 << "S9" << "" << "" << A{} << false << -101 << QStringList{"Invalid Special Process Identifier specified"} << F{};
        QTest::newRow("-102") << -102 << "S55" << "" << "" << A{} << false << -102 << QStringList{"Invalid Input file type for the Special Process specified."} << F{};
        QTest::newRow("-103") << -103 << "S50" << "" << "{d}/out/*.txt" << A{} << false << -103
            << QStringList{"Output File\n\n{d}/out/*.txt\n\ncannot have a wildcard (*) for this special process"} << F{EditorField::TargetFileSpecialized};
        QTest::newRow("-104") << -104 << "S50" << "" << "" << A{} << false << -104
            << QStringList{"Input and Output File are the same. Cannot concatenate a file onto itself"} << F{EditorField::TargetFileSpecialized};
        QTest::newRow("-105") << -105 << "S50" << "" << "" << A{} << false << -105
            << QStringList{"Output must be a specific file. Not a folder."} << F{EditorField::TargetFileSpecialized};
        QTest::newRow("-106") << -106 << "S60" << "" << "" << A{} << false << -106
            << QStringList{"Wait time cannot be negative"} << F{EditorField::CommandLineWaitTime};
        QTest::newRow("-110") << -110 << "S56" << "" << "" << A{} << false << -110
            << QStringList{"String to find and replace is empty."} << F{EditorField::FindString};
        QTest::newRow("-112") << -112 << "C" << "" << "{d}/out/a\nb.jpg" << A{} << false << -112
            << QStringList{unable + "Output File\n\ncannot contain a TAB or a line break."} << F{};
        // For this code the box names the folder and ends with "\n\n"; no recommended path is
        // offered, and the output field takes the focus.
        QTest::newRow("unwritable, no offer") << -1000000 << "C" << "{d}/in/a.doc" << "/proc/a.jpg" << A{} << false << -1000000
            << QStringList{"Output folder is not writeable.\n\n/proc\n\n"} << F{EditorField::TargetFile};
        // An unknown code shows only the prefix, returns false and focuses nothing.
        QTest::newRow("unknown code") << -42 << "C" << "" << "" << A{} << false << -42 << QStringList{unable} << F{};
    }

    // Each row checks the return value, lErr afterwards, every box's text in order, every box's
    // title "Error" and the focus; in every row here lErr stays as it was.
    void windowReport()
    {
        QFETCH(int, code);
        QFETCH(QString, action);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QList<MessageAnswer>, answers);
        QFETCH(bool, result);
        QFETCH(int, codeAfter);
        QFETCH(QStringList, texts);
        QFETCH(QList<EditorField>, focus);

        MainFormState form;
        ScriptedPrompter prompter;
        prompter.answers = answers;
        FakeEditor editor;
        clsConversionOptions o;
        o.sActionToDo = action;
        o.sOriginalFile = m_tree->path(input);
        o.sTargetFile = m_tree->path(output);
        o.lErr = code;
        QCOMPARE(bConfirmConversionItemGUI(form, o, prompter, &editor), result);
        QCOMPARE(o.lErr, codeAfter);
        QStringList shown;
        // std::as_const keeps the range-for from detaching the shared QList.
        for (const Asked& a : std::as_const(prompter.asked)) {
            shown << a.text;
            QCOMPARE(a.title, QStringLiteral("Error"));
        }
        // Expected texts go through path() like the inputs, so "{d}" in them matches the paths the
        // boxes quote.
        for (QString& t : texts)
            t = m_tree->path(t);
        QCOMPARE(shown, texts);
        QCOMPARE(editor.focused, focus);
        // Only an accepted -6 has to leave a new folder behind.
        if (code == -6 && result)
            QVERIFY(QFileInfo(m_tree->path("{d}/out/made")).isDir());
    }

    // Type-mismatch codes open the never-show-again prompt with their caption: Continue clears
    // lErr, Cancel keeps the code and focuses the field, and the tick is stored in the form.
    void mismatchPrompt_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("clickedContinue");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("codeAfter");
        QTest::addColumn<QList<EditorField>>("focus");

        using F = QList<EditorField>;
        QTest::newRow("-8 continue, ticked") << -8 << true << true << "Output File Type Mismatch" << 0 << F{};
        QTest::newRow("-8 cancel") << -8 << false << false << "Output File Type Mismatch" << -8 << F{EditorField::TargetFile};
        // -10 behaves as -8, with the same caption and the same flag.
        QTest::newRow("-10 as -8") << -10 << true << false << "Output File Type Mismatch" << 0 << F{};
        QTest::newRow("-9 cancel, ticked") << -9 << false << true << "Input File Type Mismatch" << -9 << F{EditorField::OriginalFile};
        QTest::newRow("-111 continue") << -111 << true << false << "File Type Mismatch" << 0 << F{};
        // -111 uses the specialized input field and the special-process flag instead.
        QTest::newRow("-111 cancel") << -111 << false << true << "File Type Mismatch" << -111 << F{EditorField::OriginalFileSpecialized};
    }

    void mismatchPrompt()
    {
        QFETCH(int, code);
        QFETCH(bool, clickedContinue);
        QFETCH(bool, ticked);
        QFETCH(QString, caption);
        QFETCH(int, codeAfter);
        QFETCH(QList<EditorField>, focus);

        MainFormState form;
        ScriptedPrompter prompter;
        prompter.neverShowAgain = {clickedContinue, ticked};
        FakeEditor editor;
        clsConversionOptions o;
        o.lErr = code;
        // The procedure answers False even on Continue: the caller goes on
        // because lErr is 0.
        QVERIFY(!bConfirmConversionItemGUI(form, o, prompter, &editor));
        QCOMPARE(prompter.neverShowAgainCaptions, QStringList{caption});
        QCOMPARE(o.lErr, codeAfter);
        QCOMPARE(editor.focused, focus);
        // The tick lands in bSP_DontShowFileMismatchAgain for -111 and in
        // bConv_DontShowFileMismatchAgain for the other codes.
        const bool flag = code == -111 ? form.bSP_DontShowFileMismatchAgain : form.bConv_DontShowFileMismatchAgain;
        QCOMPARE(flag, ticked);

        // A field that is not shown does not take the focus.
        editor.focused.clear();
        editor.visible = false;
        o.lErr = code;
        // Both flags are cleared so the prompt runs again; a set flag skips the prompt, as
        // specialMismatchNotAskedAgain shows.
        form.bConv_DontShowFileMismatchAgain = form.bSP_DontShowFileMismatchAgain = false;
        // The answer is the same preset as before; only the focus list is checked this time.
        bConfirmConversionItemGUI(form, o, prompter, &editor);
        QVERIFY(editor.focused.isEmpty());
    }

    // With the special-process flag already set, the prompt is skipped, the code stays and the
    // call returns false.
    void specialMismatchNotAskedAgain()
    {
        MainFormState form;
        form.bSP_DontShowFileMismatchAgain = true;
        ScriptedPrompter prompter;
        clsConversionOptions o;
        o.lErr = taskerror::SpecialInputTypeMismatch;
        QVERIFY(!bConfirmConversionItemGUI(form, o, prompter));
        QVERIFY(prompter.neverShowAgainCaptions.isEmpty());
        QCOMPARE(o.lErr, taskerror::SpecialInputTypeMismatch);
    }

    // A system folder: the window offers the same path below the documents
    // folder; taking it validates the task again.
    void recommendedFolderIsValidatedAgain()
    {
        const QString system = m_tree->path("{d}/sys");
        const QString documents = m_tree->path("{d}/docs");
        QVERIFY(QDir().mkpath(system + "/share") && QDir().mkpath(documents));
        OverrideSpecialFolder(csidl::Windows, system);
        OverrideSpecialFolder(csidl::Personal, documents);

        MainFormState form;
        ScriptedPrompter prompter;
        prompter.answers = {MessageAnswer::Ok};
        FakeEditor editor;
        clsConversionOptions o;
        o.sExtraParams = kDefaultOptions;
        o.sOriginalFile = m_tree->path("{d}/in/*.doc");
        o.lOriginalFileType = 9;
        o.sTargetFile = system + "/share/out/*.jpg";
        o.lTargetFileType = 1;
        o.lErr = taskerror::OutputFolderNotWritable;

        // Ok takes the offer; the task is validated again, returns true with lErr 0, and no second
        // box is asked.
        QVERIFY(bConfirmConversionItemGUI(form, o, prompter, &editor));
        QCOMPARE(o.lErr, 0);
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked.first().buttons, MessageButtons::OkCancel);
        // The box names "{d}/sys/share" rather than the full output folder, then the recommended
        // path with its mask.
        QCOMPARE(prompter.asked.first().text,
                 "Output folder is a system folder and should not be used.\n\n" + system
                     + "/share\n\nDo you want to use the recommended output folder path below instead:\n\n" + documents
                     + "/share/out/*.jpg");
        QCOMPARE(o.sTargetFile, documents + "/share/out/*.jpg");
        QCOMPARE(editor.texts.value(EditorField::TargetFile), documents + "/share/out/*.jpg");
        QVERIFY(QFileInfo(documents + "/share/out").isDir()); // made by the second validation
    }

    void recommendedFolderThatFailsIsReportedInItsTurn()
    {
        const QString system = m_tree->path("{d}/sys");
        QVERIFY(QDir().mkpath(system));
        OverrideSpecialFolder(csidl::Windows, system);
        // The documents folder is set to a file path, so the recommended folder cannot be made
        // there.
        OverrideSpecialFolder(csidl::Personal, m_tree->path("{d}/file.txt")); // no folder can go there

        MainFormState form;
        ScriptedPrompter prompter;
        prompter.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
        clsConversionOptions o;
        o.sExtraParams = kDefaultOptions;
        o.sOriginalFile = m_tree->path("{d}/in/a.doc");
        o.lOriginalFileType = 9;
        o.sTargetFile = system + "/out/a.jpg";
        o.lTargetFileType = 1;
        o.lErr = taskerror::OutputFolderNotWritable;

        // After Ok the second validation fails: lErr turns to OutputFolderMissing, a second box is
        // shown, and the call returns false.
        QVERIFY(!bConfirmConversionItemGUI(form, o, prompter));
        QCOMPARE(o.lErr, taskerror::OutputFolderMissing);
        QCOMPARE(prompter.asked.size(), 2);
        // No folder can be made where the file stands: nothing is offered.
        QCOMPARE(prompter.asked.at(1).text, "Output Folder\n\n" + m_tree->path("{d}/file.txt") + "\n\nis not a folder.");
    }

    // Cancel on the offer leaves sTargetFile as typed and sends the focus to the output field.
    void cancelKeepsTheOutput()
    {
        const QString system = m_tree->path("{d}/sys");
        QVERIFY(QDir().mkpath(system));
        OverrideSpecialFolder(csidl::Windows, system);
        MainFormState form;
        ScriptedPrompter prompter;
        prompter.answers = {MessageAnswer::Cancel};
        FakeEditor editor;
        clsConversionOptions o;
        o.sTargetFile = system + "/a.jpg";
        o.lErr = taskerror::OutputFolderNotWritable;
        QVERIFY(!bConfirmConversionItemGUI(form, o, prompter, &editor));
        QCOMPARE(o.sTargetFile, system + "/a.jpg");
        QCOMPARE(editor.focused, QList<EditorField>{EditorField::TargetFile});
    }
};

// Runs without a GUI application; every box goes to the scripted prompter, so no window is needed.
QTEST_GUILESS_MAIN(TestValidationReports)
#include "test_validation_reports.moc"
