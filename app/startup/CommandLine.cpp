/*
 * Turns the program's arguments into one conversion task. ReadCommandLineSwitches splits the
 * arguments into letter and value pairs, and ParseCommandLine feeds each pair in order to a
 * SwitchReader. The reader writes paths, types and flags into the clsConversionOptions, writes the
 * /Z and /W passwords into the MainFormState, and gathers /1 to /9 into a caret-joined option
 * string. ParseCommandLine then rewrites folder inputs and outputs placed beside their inputs,
 * decides whether the run leaves command-line mode (G_bCommandLineMode), picks one refusal by a
 * fixed precedence, and writes the log header, notes and message. The smaller predicates read the
 * switches again on their own, so they can be called before ParseCommandLine.
 */
#include "CommandLine.h"

#include "base/Profile.h"
#include "core/FileSystem.h"
#include "startup/CommandLineHelp.h"
#include "core/Globals.h"
#include "core/DateRoutines.h"
#include "core/Help.h"
#include "core/LogFile.h"
#include "core/StringRoutines.h"
#include "core/Translator.h"
#include "core/clsConversionOptions.h"
#include "core/FileTypes.h"
#include "jobs/MainFormState.h"
#include "jobs/TaskPaths.h"
#include "jobs/TextNumbers.h"
#include "jobs/Validation.h"
#include "linesmith/Linesmith.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cstdio>

namespace {

// The option string has twenty slots; /1 to /9 fill the first nine.
constexpr int kOptionSlots = 20;
// The first eight of the twenty slots start with these texts. The ninth slot, and every slot after
// it, starts empty.
const std::array<const char*, 8> kSlotDefaults = {"*", "0", "FALSE", "75", "100", "0", "0", "0"};
// Given in a job name, the job opens in the window instead of running.
const QString kOpenMarker = QStringLiteral("#OPEN.KRJ");

// Trimmed and lower-cased, so that the comparisons below ignore letter case and surrounding
// blanks.
QString lowerExtension(const QString& path)
{
    return NamePartExtension(path).trimmed().toLower();
}

void readNumber(const QString& value, int& field)
{
    TextToWholeNumber(value, field);
}

// Applies switches one at a time in line order, so a later switch of the same letter overwrites an
// earlier value, and a flag, once set, stays set. It holds references to the options and the form,
// so it must not outlive them.
class SwitchReader
{
public:
    // Always fills exactly kOptionSlots slots, so the digit switches can index slots 0 to 8
    // without a size check.
    SwitchReader(clsConversionOptions& options, MainFormState& form) : m_o(options), m_form(form)
    {
        for (int i = 0; i < kOptionSlots; ++i)
            m_slots << (i < int(kSlotDefaults.size()) ? QString::fromLatin1(kSlotDefaults[size_t(i)]) : QString());
    }

    void apply(const CommandLineSwitch& s);

    bool helpAsked() const { return m_helpAsked; }

    // Each slot is followed by "^", the last one included. The defaults alone give
    // "*^0^FALSE^75^100^0^0^0^" followed by twelve more carets.
    QString optionString() const
    {
        QString text;
        for (const QString& slot : m_slots)
            text += slot + u'^';
        return text;
    }

private:
    clsConversionOptions& m_o;
    MainFormState& m_form;
    QStringList m_slots;
    bool m_helpAsked = false;
};

void SwitchReader::apply(const CommandLineSwitch& s)
{
    const QChar letter = s.letter;
    // /n writes slot n-1: "/3 x" sets the third slot. A digit switch with nothing after it sets
    // its slot to "", which replaces the default.
    if (letter >= u'1' && letter <= u'9') {
        m_slots[letter.unicode() - u'1'] = s.value;
        return;
    }
    switch (letter.unicode()) {
    // The type is guessed from the extension only while it is still unset. A /F given earlier is
    // kept, and a /F given later sets the field again. A second /S does not guess again, because
    // the type is no longer unset.
    case u'S':
        m_o.sOriginalFile = ResolveCommandLinePath(s.value);
        if (m_o.lOriginalFileType == kUnsetNumber)
            m_o.lOriginalFileType = SourceTypeFromExtension(m_o.sOriginalFile);
        break;
    case u'F':
        readNumber(s.value, m_o.lOriginalFileType);
        break;
    // The same rule as /S, with the output table, so ".pdf" becomes PDF/A unless /C gives another
    // type.
    case u'T':
        m_o.sTargetFile = ResolveCommandLinePath(s.value);
        if (m_o.lTargetFileType == kUnsetNumber)
            m_o.lTargetFileType = TargetTypeFromExtension(m_o.sTargetFile);
        break;
    case u'C':
        readNumber(s.value, m_o.lTargetFileType);
        break;
    case u'V':
        m_o.bVerbose = true;
        break;
    case u'R':
        m_o.bDoSubFolders = true;
        break;
    case u'G':
        m_o.bSaveInOriginalFolder = true;
        break;
    case u'M':
        readNumber(s.value, m_o.lConversionMethod);
        break;
    case u'P':
        m_o.bPostErrorLevel = true;
        break;
    case u'L':
        m_o.sLogFile = ResolveCommandLinePath(s.value);
        break;
    case u'I':
        m_o.sIniFileOverride = ResolveCommandLinePath(s.value);
        break;
    case u'B':
        m_o.sLogAsConversionJobFile = ResolveCommandLinePath(s.value);
        break;
    case u'J':
        m_o.sCLBatchJobFile = ResolveCommandLinePath(s.value);
        break;
    case u'O':
        m_o.bOpenButDoNotRun = true;
        break;
    case u'?':
        // Once, however often the line asks.
        if (!m_helpAsked)
            ShowHelpTopic(helpcontext::CommandLine, OnlineHelpTopicPage(helpcontext::CommandLine));
        m_helpAsked = true;
        break;
    // Passwords are only unquoted, not resolved as paths, and they go to the form state rather
    // than the task.
    case u'Z':
        m_form.sInputFile_Password = RemoveQuotes(s.value);
        break;
    // Also marks the PDF settings as overridden; pdfAWithPassword requires that flag.
    case u'W':
        m_form.bOverridePDFSettings = true;
        m_form.sVyxPDFUserPassword = RemoveQuotes(s.value);
        break;
    default:
        break; // a letter the program does not know is no error
    }
}

// Output beside the input: the input's folder and every file of the output
// type.
void applySaveInOriginalFolder(clsConversionOptions& o)
{
    // The slash keeps the folder and the text that GetFileTypeExtension returns from running
    // together.
    QString folder = GetParentFolderName(o.sOriginalFile);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    o.sTargetFile = folder + GetFileTypeExtension(o.lTargetFileType, true, extensiontable::PDFtoImage);
}

// Only a direct task (no /J) whose output is PDF/A and whose PDF settings are overridden, with
// either password set. The master password is not set by any switch, so it can come only from the
// PDF settings already held in the form.
bool pdfAWithPassword(const MainFormState& form, const clsConversionOptions& o)
{
    return o.sCLBatchJobFile.isEmpty() && o.lTargetFileType == filetype::PdfA && form.bOverridePDFSettings
           && (!form.sVyxPDFUserPassword.isEmpty() || !form.sVyxPDFMasterPassword.isEmpty());
}

QString pdfAWithPasswordText()
{
    return Translate(QStringLiteral("PDF/A does not allow encryption, so a PDF/A output cannot have a password. "
                                    "An output named .pdf is made as PDF/A; ask for a plain PDF with /C 12 to "
                                    "protect it with a password."));
}

QString openWithoutJobText()
{
    return Translate(QStringLiteral("/O opens a conversion job file in the window, and the command line names none: "
                                    "give the job file with /J."));
}

void writeToStderr(const QString& message)
{
    // Flushed at once, so the line appears even when the process ends right after.
    const QByteArray line = "qvim: " + LogFileLine(message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QString folderWithoutTypeText(const QString& folder)
{
    return Translate(QStringLiteral("Input Folder")) + QStringLiteral("\r\n") + folder + QStringLiteral("\r\n")
           + Translate(QStringLiteral("holds files of any type: give the type of the files in it to convert with /F, "
                                      "for example /F 12 for its PDF files."));
}

QString programName()
{
    // Without an application object it falls back to a fixed name, so the log header can also be
    // written before one exists.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("qvim");
}

// The program as the user typed it to start it.
QString commandName()
{
    const QStringList process = QCoreApplication::arguments();
    // The first argument of the process is the program as the user invoked it. An empty list, or
    // an empty first argument, gives the fixed name instead. SeveralPathsText uses it to rebuild a
    // line the user can type again.
    return process.isEmpty() || process.first().isEmpty() ? QStringLiteral("qvim") : process.first();
}

} // namespace

// Exactly two characters: "/s" and "/S" are switches, while "/0", "/10" and "/Sx" are values.
bool IsCommandLineSwitch(const QString& argument)
{
    if (argument.size() != 2 || argument.at(0) != u'/')
        return false;
    const char16_t c = argument.at(1).unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'?' || (c >= u'1' && c <= u'9');
}

bool IsBareSlash(const QString& argument)
{
    return argument == QLatin1String("/");
}

// The flag reading tells whether words belong to the last switch, and close joins them into that
// switch's value. A bare "/" closes the value and turns reading off, so later words are dropped
// until the next switch. Words before the first switch are dropped too. Example: "/S my file.txt /
// extra /V" gives S = "my file.txt" and V = "".
QList<CommandLineSwitch> ReadCommandLineSwitches(const QStringList& arguments)
{
    QList<CommandLineSwitch> switches;
    QStringList values;
    bool reading = false;
    const auto close = [&] {
        if (reading)
            switches.last().value = values.join(u' ');
        values.clear();
        reading = false;
    };
    for (const QString& argument : arguments) {
        if (IsCommandLineSwitch(argument)) {
            close();
            // Upper-cased here, so apply and the predicates compare only upper-case letters.
            switches.append({argument.at(1).toUpper(), QString()});
            reading = true;
        } else if (IsBareSlash(argument)) {
            close();
        } else if (reading) {
            values << argument;
        }
    }
    close();
    return switches;
}

bool IsAutomationStart(const QStringList& arguments)
{
    return arguments.size() == 1 && arguments.first().compare(QLatin1String("-Embedding"), Qt::CaseInsensitive) == 0;
}

// /O may appear anywhere, but the last /J decides whether there is a job, because an empty /J
// later resets it. The marker in any /J value returns at once, with exact letter case. "/O /J
// a.krj" gives true; "/O /J" gives false.
bool StartMayOpenWindow(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return true;
    bool open = false;
    bool job = false;
    for (const CommandLineSwitch& s : ReadCommandLineSwitches(arguments)) {
        open = open || s.letter == u'O';
        if (s.letter == u'J') {
            job = !s.value.isEmpty();
            if (s.value.contains(kOpenMarker, Qt::CaseSensitive))
                return true;
        }
    }
    return open && job;
}

bool LineIsVerbose(const QStringList& arguments)
{
    for (const CommandLineSwitch& s : ReadCommandLineSwitches(arguments))
        if (s.letter == u'V')
            return true;
    return false;
}

int SourceTypeFromExtension(const QString& path)
{
    const QString ext = lowerExtension(path);
    if (ext == QLatin1String("doc"))
        return filetype::Doc;
    if (ext == QLatin1String("htm") || ext == QLatin1String("html"))
        return filetype::Html;
    if (ext == QLatin1String("rtf"))
        return filetype::Rtf;
    if (ext == QLatin1String("pdf"))
        return filetype::Pdf;
    if (ext == QLatin1String("docx"))
        return filetype::Docx;
    if (ext == QLatin1String("xml"))
        return filetype::Xml;
    if (ext == QLatin1String("css"))
        return filetype::Css;
    if (ext == QLatin1String("txt") || ext == QLatin1String("log") || ext == QLatin1String("dat"))
        return IsUnicodeFile(path) ? filetype::UnicodeText : filetype::Text;
    return kUnsetNumber;
}

int TargetTypeFromExtension(const QString& path)
{
    static const struct
    {
        const char* ext;
        int type;
    } table[] = {
        {"jpg", filetype::Jpeg}, {"jpeg", filetype::Jpeg}, {"bmp", filetype::Bmp}, {"tif", filetype::Tiff},
        {"tiff", filetype::Tiff}, {"gif", filetype::Gif}, {"emf", filetype::Emf}, {"j2k", filetype::J2k},
        {"pcx", filetype::Pcx}, {"png", filetype::Png}, {"ras", filetype::Ras}, {"tga", filetype::Tga},
        {"wmf", filetype::Wmf}, {"pdf", filetype::PdfA},
    };
    const QString ext = lowerExtension(path);
    for (const auto& entry : table)
        if (ext == QLatin1String(entry.ext))
            return entry.type;
    return kUnsetNumber;
}

QString ResolveCommandLinePath(const QString& value)
{
    // An absolute path is returned as it stands. A relative one is made absolute and cleaned: with
    // the current folder /home/u, "docs/../in.txt" becomes "/home/u/in.txt".
    const QString path = TrimBlanks(RemoveQuotes(ExpandPathMacros(value)));
    if (path.isEmpty() || path.startsWith(u'/'))
        return path;
    // A trailing "/" says "a folder" to validation; keep it.
    QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // cleanPath drops a trailing slash, so "out/" would come back as "/home/u/out" without this
    // step.
    if (path.endsWith(u'/') && !absolute.endsWith(u'/'))
        absolute += u'/';
    return absolute;
}

bool LineConvertsPdfs(const QStringList& arguments)
{
    for (const CommandLineSwitch& s : ReadCommandLineSwitches(arguments))
        if (s.letter == u'S' && lowerExtension(QString(s.value).remove(u'"').trimmed()) == QLatin1String("pdf"))
            return true;
    return false;
}

QString SettingsFileOfCommandLine(const QStringList& arguments)
{
    QString file;
    for (const CommandLineSwitch& s : ReadCommandLineSwitches(arguments))
        if (s.letter == u'I')
            file = ResolveCommandLinePath(s.value);
    return file;
}

QString SettingsFileRefusal(const QString& file)
{
    const QFileInfo info(file);
    QString problem;
    // The checks run in order (exists, folder, regular file, readable, text), and the first
    // failure is the one reported.
    if (!info.exists()) {
        problem = Translate(QStringLiteral("The settings file that /I names does not exist:"));
    } else if (info.isDir()) {
        problem = Translate(QStringLiteral("The settings file that /I names is a folder:"));
    } else if (!info.isFile()) {
        problem = Translate(QStringLiteral("The settings file that /I names is not a regular file:"));
    } else {
        QFile opened(file);
        // The file is opened only as a test; QFile closes it when it leaves scope. This failure
        // returns at once, so that the system's reason is joined to the message.
        if (!opened.open(QIODevice::ReadOnly))
            return TextWithReason(Translate(QStringLiteral("The settings file that /I names cannot be read:")) + u' '
                                      + file,
                                  opened.errorString());
        if (IsDamagedProfile(file))
            problem = Translate(QStringLiteral("The settings file that /I names is not a settings file (it is not text):"));
    }
    return problem.isEmpty() ? QString() : problem + u' ' + file;
}

QStringList CommandLineLogHeader()
{
    return {QStringLiteral("-----------------------------") + programName() + QStringLiteral("-------"),
            Translate(QStringLiteral("Date")) + QStringLiteral(": ") + FormatGeneralDate(QDateTime::currentDateTime())};
}

bool ParseCommandLine(const QStringList& arguments, clsConversionOptions& options, MainFormState& form)
{
    // Returns before anything is read or written, so such a start leaves no log and no message.
    if (arguments.isEmpty() || IsAutomationStart(arguments)) {
        G_bCommandLineMode = false;
        return false;
    }
    G_bCommandLineMode = true;

    SwitchReader reader(options, form);
    for (const CommandLineSwitch& s : ReadCommandLineSwitches(arguments))
        reader.apply(s);
    // Set even when the line is refused further down.
    options.sExtraParams = reader.optionString();

    // A folder input takes the files of the input type in it; the outputs
    // beside the inputs then go into that folder.
    QString typelessFolder;
    // Folder inputs apply only to direct tasks. A folder without a type is remembered for the
    // refusal instead of being expanded.
    if (options.sCLBatchJobFile.isEmpty() && !FolderInputMask(options).isEmpty()) {
        if (options.lOriginalFileType == kUnsetNumber)
            typelessFolder = options.sOriginalFile;
        else
            ApplyFolderInput(options);
    }
    // Runs after ApplyFolderInput has rewritten the input, so the parent folder it takes is that
    // of the rewritten input.
    if (options.bSaveInOriginalFolder)
        applySaveInOriginalFolder(options);
    // Opening a job in the window leaves the command-line mode; /O without a
    // job has nothing to open, so the task stays a command-line task.
    if (!options.sCLBatchJobFile.isEmpty()
        && (options.bOpenButDoNotRun || options.sCLBatchJobFile.contains(kOpenMarker, Qt::CaseSensitive))) {
        // The marker is turned into the flag, so later code treats both ways of opening alike.
        options.bOpenButDoNotRun = true;
        G_bCommandLineMode = false;
    }

    // Arguments before the first switch are not read. A line with no switch
    // has no task, and a path a shell made several of is no input: each is
    // told as it is rather than as a task that names nothing.
    const QStringList ignored = ArgumentsBeforeFirstSwitch(arguments);
    QString refusal;
    // Every argument stands before the first switch only when there is no switch at all. Otherwise
    // SeveralPathsText gives "" unless it finds a shell expansion.
    if (ignored.size() == arguments.size())
        refusal = NoSwitchText(ignored);
    else if (!G_bAutomationMode) // nothing expands an automation call's words
        refusal = SeveralPathsText(arguments, commandName());
    const bool helpOnly = reader.helpAsked() && options.sOriginalFile.isEmpty() && options.sTargetFile.isEmpty()
                          && options.sCLBatchJobFile.isEmpty();
    const QString settingsRefusal =
        options.sIniFileOverride.isEmpty() ? QString() : SettingsFileRefusal(options.sIniFileOverride);
    // The first case that matches wins: no task, then help only, then the settings file, then /O
    // without a job, then a folder without a type, then validation. So /? with an unusable /I
    // still ends as help only, and only a line that passes every earlier check is validated.
    if (!refusal.isEmpty()) {
        options.lErr = kErrNoTask;
    } else if (helpOnly) {
        options.lErr = kErrHelpOnly;
    } else if (!settingsRefusal.isEmpty()) {
        // Run with the default settings, a part would lose the passwords,
        // moves and page settings the file holds.
        options.lErr = kErrSettingsFile;
        refusal = settingsRefusal;
    } else if (options.bOpenButDoNotRun && options.sCLBatchJobFile.isEmpty()) {
        options.lErr = kErrOpenWithoutJob;
        refusal = openWithoutJobText();
    } else if (!typelessFolder.isEmpty()) {
        options.lErr = kErrFolderWithoutType;
        refusal = folderWithoutTypeText(typelessFolder);
    } else {
        ValidateConversionOptions(form, options);
        // The PDF/A password check runs only when validation found nothing else.
        if (options.lErr == 0 && pdfAWithPassword(form, options))
            options.lErr = kErrPdfAWithPassword;
    }
    // The header is written whenever /L is given, for refused and help-only lines too.
    if (!options.sLogFile.isEmpty())
        WriteLinesToLogFile(CommandLineLogHeader(), options.sLogFile);
    // Only when a switch exists; with none, NoSwitchText already lists the words.
    if (!ignored.isEmpty() && ignored.size() < arguments.size())
        WriteMessageToLogFile(IgnoredArgumentsText(ignored), options.sLogFile, options.bVerbose);
    const QStringList afterSlash = ArgumentsAfterBareSlash(arguments);
    if (!afterSlash.isEmpty())
        WriteMessageToLogFile(ArgumentsAfterBareSlashText(afterSlash), options.sLogFile, options.bVerbose);
    if (options.lErr == 0)
        return true;
    // Help only ends without a message; the help page was already opened by apply.
    if (options.lErr == kErrHelpOnly)
        return false;
    if (options.lErr == kErrNoTask || options.lErr == kErrFolderWithoutType || options.lErr == kErrPdfAWithPassword
        || options.lErr == kErrSettingsFile || options.lErr == kErrOpenWithoutJob) {
        // The PDF/A case leaves refusal empty, so its text is made here instead.
        options.sErr = options.lErr == kErrPdfAWithPassword ? pdfAWithPasswordText() : refusal;
        WriteMessageToLogFile(options.sErr, options.sLogFile, options.bVerbose);
        // Said where it is seen even when the log is a file: the settings
        // a script gave are not the ones it gets.
        if (options.lErr == kErrSettingsFile && !options.sLogFile.isEmpty())
            writeToStderr(options.sErr);
    } else {
        // Errors found by ValidateConversionOptions are reported by its own reporter.
        ReportConversionItemErrorCommandLine(options);
    }
    return false;
}
