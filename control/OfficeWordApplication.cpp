/*
 * Implements the word-processing automation interfaces over an office engine driven through UNO.
 * OfficeWordAutomation finds the office version once and refuses versions below 7. It then creates
 * an OfficeWordApplication that owns one engine and a list of OfficeWordDocument objects, each
 * wrapping a loaded or created OfficeDocument. Loads take their options from
 * WordSourceLoadOptions, which sniffs the file head, and saves take theirs from WordSaveOptions,
 * which maps format numbers. Engine failures become WordError through Raise and NumberFor; after
 * Quit, or once a started office process is gone, the application calls that check their state
 * throw OfficeLost.
 */
#include "OfficeWordApplication.h"

#include "office/OfficeEngine.h"
#include "office/OfficeUno.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <com/sun/star/beans/XPropertySet.hpp>

#include <list>

namespace {

// How long OfficeProgramVersion waits for --version to finish, 20000 ms or 20 seconds, before it
// kills the process.
constexpr int kVersionQueryMs = 20000;

// Several engine failures share one automation number: both password failures become BadPassword,
// and every start, timeout or lost-process failure becomes OfficeLost. Callers can tell those
// apart only by the message.
int NumberFor(OfficeFailure failure)
{
    switch (failure) {
    case OfficeFailure::None: return 0;
    case OfficeFailure::FileNotFound: return wordautomation::FileNotFound;
    case OfficeFailure::PasswordRequired:
    case OfficeFailure::WrongPassword: return wordautomation::BadPassword;
    case OfficeFailure::WrongFormat:
    case OfficeFailure::LoadFailed: return wordautomation::CannotOpen;
    case OfficeFailure::SaveFailed:
    case OfficeFailure::CallFailed: return wordautomation::SaveFailed;
    case OfficeFailure::Refused: return wordautomation::BadArgument;
    case OfficeFailure::StartFailed:
    case OfficeFailure::LoadTimeout:
    case OfficeFailure::SaveTimeout:
    case OfficeFailure::CallTimeout:
    case OfficeFailure::OfficeDied:
    case OfficeFailure::DocumentLost: return wordautomation::OfficeLost;
    case OfficeFailure::MemoryExceeded: return wordautomation::OutOfMemory;
    }
    // Reached only by a value outside the listed enumerators, which is reported as a lost office.
    return wordautomation::OfficeLost;
}

// Never returns, so callers can use it on a failed status without a following return.
[[noreturn]] void Raise(const OfficeStatus& status)
{
    throw WordError{NumberFor(status.failure), status.message};
}

// What a source's extension says it is.
enum class SourceKind { WordProcessing, Html, Xml, Text, Other };

// Takes an extension already lowercased and without its dot, as WordSourceLoadOptions passes it.
// Matching is exact, so "DOCX" would fall to Other. Example: "letter.v2.DOCX" gives the suffix
// "DOCX", which is lowered to "docx" and classed as WordProcessing.
SourceKind SourceKindOfExtension(const QString& extension)
{
    static const QStringList documents = {"doc", "dot", "docx", "docm", "dotx", "dotm", "rtf", "odt", "ott"};
    // The program's text types: text, Unicode text and style sheets.
    static const QStringList texts = {"txt", "text", "asc", "log", "dat", "css"};
    if (documents.contains(extension))
        return SourceKind::WordProcessing;
    if (extension == QLatin1String("htm") || extension == QLatin1String("html"))
        return SourceKind::Html;
    if (extension == QLatin1String("xml"))
        return SourceKind::Xml;
    if (texts.contains(extension))
        return SourceKind::Text;
    return SourceKind::Other;
}

class OfficeWordApplication;

// Wraps one OfficeDocument for the automation interface. It keeps a reference to the application
// that owns it through m_documents, so the application must outlive it.
class OfficeWordDocument : public WordDocument
{
public:
    OfficeWordDocument(OfficeWordApplication& application, std::unique_ptr<OfficeDocument> document)
        : m_application(application)
        , m_document(std::move(document))
    {
    }

    void SetTrackRevisions(bool track) override
    {
        // The change runs against the document model through RunOnDocument. UNO_QUERY_THROW throws
        // if the model offers no property set, and any status that is not ok becomes a WordError.
        const OfficeStatus status = RunOnDocument(*m_document, QStringLiteral("setting change tracking"),
                                                  [track](const css::uno::Reference<css::lang::XComponent>& model) {
            css::uno::Reference<css::beans::XPropertySet> properties(model, css::uno::UNO_QUERY_THROW);
            properties->setPropertyValue("RecordChanges", css::uno::Any(track));
        });
        if (!status.ok())
            Raise(status);
    }

    void Convert() override
    {
        // The office reads older formats into its current model as it
        // loads them: there is nothing left to bring up to date.
        if (!m_document->isOpen())
            Raise({OfficeFailure::DocumentLost, QStringLiteral("The document is no longer open in the office.")});
    }

    // The unnamed flags are accepted and ignored. Format and passwords go to WordSaveOptions,
    // which throws for an unsupported format or a write password before anything is saved.
    void SaveAs(const QString& fileName, int fileFormat, bool, const QString& password, bool,
                const QString& writePassword, bool) override
    {
        save(fileName, WordSaveOptions(fileFormat, password, writePassword));
    }

    void ExportAsFixedFormat(const QString& outputFileName, int exportFormat, bool) override
    {
        // Only FormatPdf is taken, and any other number throws BadArgument. The remaining flag is
        // ignored, and the save uses default-constructed options.
        if (exportFormat != wordautomation::FormatPdf)
            throw WordError{wordautomation::BadArgument,
                            QStringLiteral("The export format %1 is not offered; 17 is PDF.").arg(exportFormat)};
        save(outputFileName, OfficeSaveOptions{});
    }

    void Close(bool) override;

private:
    void save(const QString& fileName, const OfficeSaveOptions& options)
    {
        // A blank or whitespace-only name is refused with SaveFailed before the engine is asked to
        // save.
        if (fileName.trimmed().isEmpty())
            throw WordError{wordautomation::SaveFailed, QStringLiteral("No file name was given to save to.")};
        const OfficeStatus status = m_document->save(fileName, options);
        if (!status.ok())
            Raise(status);
    }

    OfficeWordApplication& m_application;
    std::unique_ptr<OfficeDocument> m_document;
};

class OfficeWordApplication : public WordApplication
{
public:
    // Negative timeouts leave the engine's own load and save timeouts in place; zero and positive
    // values are passed on.
    OfficeWordApplication(const QString& program, const QString& officeVersion, int loadMs, int saveMs)
        : m_officeVersion(officeVersion)
    {
        m_engine->setProgram(program);
        m_engine->setKeepAlive(true); // the control decides when the instance goes
        if (loadMs >= 0)
            m_engine->setLoadTimeout(loadMs);
        if (saveMs >= 0)
            m_engine->setSaveTimeout(saveMs);
    }

    ~OfficeWordApplication() override
    {
        // The documents go before the office that holds them.
        m_documents.clear();
    }

    // Documents are dropped before the engine shuts down, and m_quit makes every later call that
    // checks it throw OfficeLost. The flag argument is ignored.
    void Quit(bool) override
    {
        m_documents.clear();
        m_engine->shutdown();
        m_quit = true;
    }

    // Reports the Word version level mapped from the office version given at construction, for
    // example "16.0" for 7.x and later.
    QString Version() override
    {
        answer();
        return WordLevelForOfficeVersion(m_officeVersion);
    }

    QString Build() override
    {
        answer();
        return m_officeVersion;
    }

    void SetDisplayAlerts(int level) override
    {
        answer();
        m_displayAlerts = level;
    }

    bool Visible() override
    {
        answer();
        return false; // the office runs without a window
    }

    void SetVisible(bool) override { answer(); }
    void SetNormalTemplateSaved(bool) override { answer(); }

    WordDocument& DocumentsOpen(const QString& fileName, bool, bool, bool, const QString& passwordDocument,
                                const QString&, bool, const QString&, const QString&) override
    {
        // Always read-only, and the write passwords are only needed to
        // write the source back, which never happens.
        notQuit();
        // The load options come from sniffing the file, and the open password is set afterwards,
        // replacing whatever the options held.
        OfficeLoadOptions options = WordSourceLoadOptions(fileName);
        options.password = passwordDocument;
        OfficeStatus status;
        // m_started is set before the load, so even a failed load makes answer() watch the office
        // process from then on.
        m_started = true;
        std::unique_ptr<OfficeDocument> document = m_engine->load(fileName, options, status);
        if (!document)
            Raise(status);
        return adopt(std::move(document));
    }

    WordDocument& DocumentsAdd() override
    {
        notQuit();
        OfficeStatus status;
        m_started = true;
        std::unique_ptr<OfficeDocument> document = m_engine->createDocument(status);
        if (!document)
            Raise(status);
        return adopt(std::move(document));
    }

    // The active document is the most recently adopted one still open. Example: open A, then B,
    // then close B, and A is active again.
    WordDocument& ActiveDocument() override
    {
        notQuit();
        if (m_documents.empty())
            throw WordError{wordautomation::NoDocument, QStringLiteral("No document is open.")};
        return *m_documents.back();
    }

    // Removing the owning unique_ptr destroys the document; a pointer that is not in the list
    // removes nothing.
    void forget(OfficeWordDocument* document)
    {
        m_documents.remove_if([document](const std::unique_ptr<OfficeWordDocument>& d) { return d.get() == document; });
    }

private:
    void notQuit() const
    {
        if (m_quit)
            throw WordError{wordautomation::OfficeLost, QStringLiteral("The office application has quit.")};
    }

    // An application whose office ended (crashed, killed, stopped by the
    // watchdog) no longer answers.
    void answer()
    {
        notQuit();
        // Before the first load or create, a zero process id is expected and is not taken as a
        // loss; after that, it means the office process ended.
        if (m_started && m_engine->processId() == 0)
            throw WordError{wordautomation::OfficeLost, QStringLiteral("The office process of this application has ended.")};
    }

    // A std::list keeps references to its elements valid while other elements are added or
    // removed. The reference returned here therefore stays good until this document is closed or
    // the application quits.
    WordDocument& adopt(std::unique_ptr<OfficeDocument> document)
    {
        m_documents.push_back(std::make_unique<OfficeWordDocument>(*this, std::move(document)));
        return *m_documents.back();
    }

    const std::unique_ptr<OfficeEngine> m_engine = OfficeEngine::Create();
    QString m_officeVersion;
    std::list<std::unique_ptr<OfficeWordDocument>> m_documents;
    int m_displayAlerts = 0;
    bool m_started = false;
    bool m_quit = false;
};

// Once forget returns, this object has been destroyed, so nothing may follow that call here and
// callers must drop their reference.
void OfficeWordDocument::Close(bool)
{
    // Closing never saves: the source was opened read-only. This object
    // goes with the call.
    m_application.forget(this);
}

} // namespace

// Default options leave format detection to the office. They are returned for an unreadable file,
// for a head starting with one of the three listed headers, and for a head HoldsNoText rejects.
// Otherwise an html, xml or text extension forces that input format.
OfficeLoadOptions WordSourceLoadOptions(const QString& path)
{
    OfficeLoadOptions options;
    const SourceKind kind = SourceKindOfExtension(QFileInfo(path).suffix().toLower());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return options; // the load says what is wrong with it
    // Only the first 4096 bytes are inspected; a shorter file gives a shorter head.
    const QByteArray head = file.read(4096);
    // A document in a container is one whatever its name says, and bytes
    // that are no text (a PDF among them) are never shown as text: the
    // office's detection takes both, and it refuses what is not a
    // word-processing document.
    if (head.startsWith("{\\rtf") || head.startsWith("PK\x03\x04") || head.startsWith("\xD0\xCF\x11\xE0"))
        return options;
    if (HoldsNoText(head))
        return options;
    // Extensions are trusted only after the head has passed the checks above.
    switch (kind) {
    case SourceKind::Html:
        options.format = OfficeInputFormat::Html;
        return options;
    case SourceKind::Xml:
        options.format = OfficeInputFormat::Xml;
        return options;
    case SourceKind::Text:
        options.format = OfficeInputFormat::Text;
        return options;
    case SourceKind::WordProcessing:
    case SourceKind::Other:
        break;
    }
    // A web page saved under a document's name is read as one; any other
    // text under such a name, or under a name of no text type, is no
    // document.
    const QByteArray start = head.trimmed().left(512).toLower();
    if (start.startsWith("<!doctype html") || start.startsWith("<html") || start.contains("<html"))
        options.format = OfficeInputFormat::Html;
    else if (kind == SourceKind::Other && start.startsWith("<?xml"))
        options.format = OfficeInputFormat::Xml;
    return options;
}

OfficeSaveOptions WordSaveOptions(int fileFormat, const QString& password, const QString& writePassword)
{
    using namespace wordautomation;
    OfficeSaveOptions options;
    // Format numbers that are not listed are refused with BadArgument before the passwords are
    // looked at. The two text numbers, the two HTML numbers and the two DOCX numbers each share
    // one output format.
    switch (fileFormat) {
    case FormatDocument: options.format = OfficeOutputFormat::Doc; break;
    case FormatText:
    case FormatTextLineBreaks: options.format = OfficeOutputFormat::Text; break;
    case FormatRtf: options.format = OfficeOutputFormat::Rtf; break;
    case FormatUnicodeText: options.format = OfficeOutputFormat::UnicodeText; break;
    case FormatHtml:
    case FormatFilteredHtml: options.format = OfficeOutputFormat::Html; break;
    case FormatXmlDocument:
    case FormatDocumentDefault: options.format = OfficeOutputFormat::Docx; break;
    case FormatXmlDocumentMacroEnabled: options.format = OfficeOutputFormat::Docm; break;
    case FormatPdf: options.format = OfficeOutputFormat::Pdf; break;
    case FormatOpenDocumentText: options.format = OfficeOutputFormat::Odt; break;
    default:
        throw WordError{BadArgument,
                        QStringLiteral("The save format %1 is not offered; the formats are 0 DOC, 2 and 3 text, "
                                       "6 RTF, 7 Unicode text, 8 and 10 HTML, 12 and 16 DOCX, 13 DOCM, 17 PDF "
                                       "and 23 ODT.").arg(fileFormat)};
    }
    // A write password is refused for every format. It is checked after the format, so an
    // unsupported format is reported first.
    if (!writePassword.isEmpty())
        throw WordError{BadArgument, QStringLiteral("An output cannot be given a password to modify; nothing was written.")};
    // The password, empty or not, becomes the PDF open password for PDF output and the document
    // password for every other format.
    if (options.format == OfficeOutputFormat::Pdf)
        options.pdf.openPassword = password;
    else
        options.documentPassword = password;
    return options;
}

QString OfficeProgramVersion(const QString& program)
{
    QString version;
    // Returns empty if the program is not executable, does not finish within kVersionQueryMs, or
    // prints no LibreOffice version. CreateApplication treats an empty result as failure.
    if (QFileInfo(program).isExecutable()) {
        QProcess process;
        // Merged channels let the pattern match whether the version is printed to standard output
        // or to standard error.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {QStringLiteral("--version")});
        if (process.waitForFinished(kVersionQueryMs)) {
            static const QRegularExpression pattern(QStringLiteral("LibreOffice ([0-9]+(?:\\.[0-9]+)*)"));
            const auto match = pattern.match(QString::fromLocal8Bit(process.readAll()));
            if (match.hasMatch())
                version = match.captured(1);
        } else {
            // A process that has not finished in time is killed and waited for before the function
            // returns empty.
            process.kill();
            process.waitForFinished();
        }
    }
    return version;
}

QString WordLevelForOfficeVersion(const QString& officeVersion)
{
    bool numeric = false;
    const int major = officeVersion.section(u'.', 0, 0).toInt(&numeric);
    return numeric && major >= 7 ? QStringLiteral("16.0") : QString();
}

// The office binary path is fixed at build time from TESSAVIEW_LO_PROGRAM_DIR.
OfficeWordAutomation::OfficeWordAutomation()
    : m_program(QStringLiteral(TESSAVIEW_LO_PROGRAM_DIR "/soffice.bin"))
{
}

// The stored values take effect only for applications created afterwards, and a negative value
// keeps the engine default.
void OfficeWordAutomation::SetTimeouts(int loadMs, int saveMs)
{
    m_loadTimeoutMs = loadMs;
    m_saveTimeoutMs = saveMs;
}

std::unique_ptr<WordApplication> OfficeWordAutomation::CreateApplication()
{
    // An application is made three times as a control first gets one: the
    // version is asked once, and again only while it has not been told.
    if (m_officeVersion.isEmpty())
        m_officeVersion = OfficeProgramVersion(m_program);
    const QString version = m_officeVersion;
    // An empty level means either no version at all or one below 7, and the message tells the two
    // apart. Example: version "6.4.7" throws CannotCreate saying LibreOffice 6.4.7 is older than
    // 7.0.
    if (WordLevelForOfficeVersion(version).isEmpty()) {
        const QString why = version.isEmpty()
            ? QStringLiteral("%1 does not run or does not report a LibreOffice version").arg(m_program)
            : QStringLiteral("LibreOffice %1 is older than 7.0").arg(version);
        throw WordError{wordautomation::CannotCreate, QStringLiteral("No office application can be made: %1.").arg(why)};
    }
    return std::make_unique<OfficeWordApplication>(m_program, version, m_loadTimeoutMs, m_saveTimeoutMs);
}
