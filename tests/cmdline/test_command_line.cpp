// The command-line parser and runner in one process: switches as whole
// arguments, every switch's field, types from extensions, the /G rule, the
// option-string slots, the job-opening marker, help, the log file and the
// run codes.
#include "base/MessageSink.h"
#include "base/SpecialFolders.h"
#include "startup/CommandLine.h"
#include "startup/CommandLineHelp.h"
#include "startup/CommandLineRunner.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/clsConversionOptions.h"
#include "help/HelpOpener.h"
#include "jobs/MainFormState.h"
#include "TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Help opener that records each URL it is asked to open instead of showing anything. init installs
// it with SetHelpOpener, so the /? tests can count the pages a run opened.
class RecordingOpener : public HelpOpener
{
public:
    // Every URL passed to open, in call order. init assigns a fresh RecordingOpener to the member,
    // so this list starts empty in every test.
    QList<QUrl> opened;
    // When true, open still records the URL but reports failure by returning false.
    bool refuse = false;
    bool open(const QUrl& url) override
    {
        opened << url;
        return !refuse;
    }
};

// Message sink that keeps the text of every message and answers Ok at once. A run that shows a
// message therefore never waits for a user. The title, buttons and icon are ignored.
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

// Booleans become "1" or "0", so fieldsOf can compare them as text with the expected "key=value"
// strings of the data tables.
QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The fields the command line sets, by switch letter.
QMap<QString, QString> fieldsOf(const clsConversionOptions& o, const MainFormState& form)
{
    // The keys are switch letters plus named entries for values no single letter sets.
    // "command-line mode" reads the global G_bCommandLineMode, so the map shows that global as it
    // stands when called. Keys absent from a row's expected list are not checked.
    return {
        {"S", o.sOriginalFile}, {"F", QString::number(o.lOriginalFileType)},
        {"T", o.sTargetFile}, {"C", QString::number(o.lTargetFileType)},
        {"V", flag(o.bVerbose)}, {"R", flag(o.bDoSubFolders)}, {"G", flag(o.bSaveInOriginalFolder)},
        {"M", QString::number(o.lConversionMethod)}, {"P", flag(o.bPostErrorLevel)},
        {"L", o.sLogFile}, {"I", o.sIniFileOverride}, {"B", o.sLogAsConversionJobFile},
        {"J", o.sCLBatchJobFile}, {"O", flag(o.bOpenButDoNotRun)},
        {"Z", form.sInputFile_Password}, {"W", form.sVyxPDFUserPassword},
        {"PDF override", flag(form.bOverridePDFSettings)}, {"options", o.sExtraParams},
        {"command-line mode", flag(G_bCommandLineMode)}, {"action", o.sActionToDo},
    };
}

// Builds the 20-slot option string: each slot is followed by '^', and slots past the given list
// are empty. For example {"*", "0"} gives "*^0^" followed by 18 more carets, 20 carets in all.
QString optionSlots(const QStringList& first)
{
    QString text;
    for (int i = 0; i < 20; ++i)
        text += (i < first.size() ? first.at(i) : QString()) + u'^';
    return text;
}

// The option string a line without digit switches is expected to carry. The rows show that switch
// /n fills slot n, counting from 1: /3 TRUE replaces the third entry, "FALSE".
const QString kDefaultSlots = optionSlots({"*", "0", "FALSE", "75", "100", "0", "0", "0"});

} // namespace

// Each test runs in a fresh temporary folder, which is made the current folder. The app data
// folder is redirected into it and a recording help opener is installed. init resets the globals
// the parser and runner set; cleanup undoes the overrides and the current folder before the folder
// is deleted.
class TestCommandLine : public QObject
{
    Q_OBJECT
    QTemporaryDir* m_dir = nullptr;
    RecordingOpener m_opener;
    // Captured once in initTestCase, so cleanup can step out of each temporary folder before
    // deleting it.
    QString m_startFolder;

    // Replaces every "{d}" with the temporary folder's path, so table rows can name files in it.
    // For example "{d}/in/a.doc" becomes "<temp>/in/a.doc". The argument is taken by value, so the
    // caller's text stays as it was.
    QString d(QString text) const { return text.replace(QStringLiteral("{d}"), m_dir->path()); }
    // Applies the same "{d}" replacement to every word of a list, such as the arguments of a row
    // and its expected values.
    QStringList d(QStringList list) const
    {
        for (QString& s : list)
            s = d(s);
        return list;
    }
    // The contents of run.log in the temporary folder, decoded as UTF-8. Runs given "/L run.log"
    // write there, because relative names resolve against the current folder.
    QString log() const { return QString::fromUtf8(testutil::readFile(d("{d}/run.log"))); }

private slots:
    void initTestCase() { m_startFolder = QDir::currentPath(); }

    // The temporary folder must exist before d() is used, since d reads its path. Both spellings
    // of the job marker name are created so the rows about its letter case each find their file.
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // Points the runtime folder into this test's own temporary folder.
        qputenv("XDG_RUNTIME_DIR", m_dir->path().toUtf8());
        // Makes %APPDATA% in a path resolve to {d}/config, where x.doc is created below for the
        // "path macros" row.
        OverrideSpecialFolder(csidl::AppData, d("{d}/config"));
        QVERIFY(QDir().mkpath(d("{d}/in")) && QDir().mkpath(d("{d}/out")) && QDir().mkpath(d("{d}/config")));
        for (const char* name : {"a.doc", "b.pdf", "my file.doc", "-embedding.doc", "Job#OPEN.KRJ", "job#open.krj", "job.krj"})
            QVERIFY(testutil::writeFile(d("{d}/in/") + QString::fromLatin1(name), "x"));
        QVERIFY(testutil::writeFile(d("{d}/config/x.doc"), "x"));
        // Relative arguments such as "in/a.doc" now resolve to "{d}/in/a.doc".
        QVERIFY(QDir::setCurrent(m_dir->path()));
        // m_opener lives across tests, so its recorded URLs and refuse flag are reset here.
        m_opener = RecordingOpener();
        SetHelpOpener(&m_opener);
        // parse sets G_bCommandLineMode to true and RunCommandLine sets G_bPostErrorLevel, so both
        // are cleared for the next test.
        G_bCommandLineMode = false;
        G_bPostErrorLevel = false;
        G_sLastRunError.clear();
    }

    // The current folder is restored first because the folder about to be deleted is current. The
    // message sink is cleared because tests point it at local RecordingSinks that no longer exist
    // after the test returns.
    void cleanup()
    {
        QDir::setCurrent(m_startFolder);
        SetHelpOpener(nullptr);
        SetMessageSink(nullptr);
        ClearSpecialFolderOverrides();
        delete m_dir;
    }

    // Reads the raw switch list only: "read" is letter=value pairs joined by "|", and an empty
    // string means no switch was read.
    void switchesAreWholeArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("read"); // letter=value pairs joined by "|"

        // Separate words after a switch form one value joined by single blanks. Lower-case letters
        // such as /t are read as upper-case letters.
        QTest::newRow("values joined by one blank") << QStringList{"/S", "my", "file.doc", "/t", "x"} << "S=my file.doc|T=x";
        // Words before the first switch produce no pair. A switch with no words after it has an
        // empty value.
        QTest::newRow("text before the first switch is ignored") << QStringList{"junk", "/P"} << "P=";
        // A switch must be a whole argument. Here the glued word comes before any switch, so
        // nothing at all is read.
        QTest::newRow("glued letter is a value") << QStringList{"/Sfile.doc"} << "";
        // A switch is a slash and one character, so "/10" is not a switch and becomes the value of
        // /1.
        QTest::newRow("/10 is a value") << QStringList{"/1", "/10"} << "1=/10";
        // A value word that starts with a slash but is longer than two characters stays part of
        // the value.
        QTest::newRow("paths beginning with a slash") << QStringList{"/S", "/home/ann/a.doc"} << "S=/home/ann/a.doc";
        // A slash and a letter given as separate words make no switch. The lone "/" is a
        // separator, and the words after it are not read.
        QTest::newRow("blank between slash and letter") << QStringList{"/", "S", "x.doc"} << "";
        // "?" and digits count as switch characters.
        QTest::newRow("help and digits") << QStringList{"/?", "/9", "v"} << "?=|9=v";
        // A "/" alone is a separator without a letter: it ends a value and
        // is no value itself.
        QTest::newRow("lone slash at the end") << QStringList{"/T", "o.png", "/"} << "T=o.png";
        QTest::newRow("lone slash as the value") << QStringList{"/T", "/", "/P"} << "T=|P=";
        QTest::newRow("words after a lone slash") << QStringList{"/T", "o.png", "/", "S", "x.doc", "/P"} << "T=o.png|P=";
        // '0', '!' and 'é' are not switch characters, so no word here is a switch and nothing is
        // read.
        QTest::newRow("not a switch character") << QStringList{"/0", "/!", "/é"} << "";
    }

    // Joins the switches read as letter=value pairs with "|", in the order ReadCommandLineSwitches
    // returns them.
    void switchesAreWholeArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, read);
        QStringList pairs;
        for (const CommandLineSwitch& s : ReadCommandLineSwitches(arguments))
            pairs << QString(s.letter) + u'=' + s.value;
        QCOMPARE(pairs.join(u'|'), read);
    }

    // A source or target column holds kUnsetNumber when the name maps to no type. Matching ignores
    // letter case (a.DOC, a.Html, a.JPEG). For text, log and dat names, the file content decides
    // the type, so content is written first when one is given.
    void typeFromExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");

        const int unset = kUnsetNumber;
        // The explicit length 6 keeps the zero bytes; a plain C string would end at the first one.
        const QByteArray utf16("\xFF\xFE" "a\0b\0", 6);
        QTest::newRow("doc") << "a.DOC" << QByteArray() << 9 << unset;
        QTest::newRow("htm") << "a.htm" << QByteArray() << 4 << unset;
        QTest::newRow("html") << "a.Html" << QByteArray() << 4 << unset;
        QTest::newRow("rtf") << "a.rtf" << QByteArray() << 5 << unset;
        // A .pdf name maps to source type 12 but target type 14. The PDF/A rows below rely on this
        // target.
        QTest::newRow("pdf is PDF/A as output") << "a.pdf" << QByteArray() << 12 << 14;
        QTest::newRow("docx") << "a.docx" << QByteArray() << 13 << unset;
        QTest::newRow("xml") << "a.xml" << QByteArray() << 10 << unset;
        QTest::newRow("css") << "a.css" << QByteArray() << 11 << unset;
        QTest::newRow("8-bit text") << "t.txt" << QByteArray("plain") << 1 << unset;
        QTest::newRow("UTF-16 text") << "u.txt" << utf16 << 6 << unset;
        QTest::newRow("UTF-16 log") << "u.LOG" << utf16 << 6 << unset;
        QTest::newRow("UTF-16 dat") << "u.dat" << utf16 << 6 << unset;
        // A text name whose file does not exist gets the same type, 1, as the 8-bit text row.
        QTest::newRow("missing text file") << "none.txt" << QByteArray() << 1 << unset;
        QTest::newRow("jpg") << "a.jpg" << QByteArray() << unset << 1;
        QTest::newRow("jpeg") << "a.JPEG" << QByteArray() << unset << 1;
        QTest::newRow("bmp") << "a.bmp" << QByteArray() << unset << 2;
        QTest::newRow("tiff") << "a.tiff" << QByteArray() << unset << 3;
        QTest::newRow("tif") << "a.tif" << QByteArray() << unset << 3;
        QTest::newRow("gif") << "a.gif" << QByteArray() << unset << 4;
        QTest::newRow("emf") << "a.emf" << QByteArray() << unset << 5;
        QTest::newRow("j2k") << "a.j2k" << QByteArray() << unset << 6;
        QTest::newRow("pcx") << "a.pcx" << QByteArray() << unset << 7;
        QTest::newRow("png") << "a.png" << QByteArray() << unset << 8;
        QTest::newRow("ras") << "a.ras" << QByteArray() << unset << 9;
        QTest::newRow("tga") << "a.tga" << QByteArray() << unset << 10;
        QTest::newRow("wmf") << "a.wmf" << QByteArray() << unset << 11;
        QTest::newRow("unknown") << "a.odt" << QByteArray() << unset << unset;
        // Only the last path component's extension counts: a dot in a folder name gives no type.
        QTest::newRow("dot in a folder name") << "x.doc/readme" << QByteArray() << unset << unset;
    }

    void typeFromExtension()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, source);
        QFETCH(int, target);
        // Content is written only for rows that give some. All other files are never created, so
        // their type comes from the name alone.
        const QString path = d("{d}/") + name;
        if (!content.isEmpty())
            QVERIFY(testutil::writeFile(path, content));
        QCOMPARE(SourceTypeFromExtension(path), source);
        QCOMPARE(TargetTypeFromExtension(path), target);
    }

    // "expected" lists only the fields a row checks. "valid" is what ParseCommandLine must return.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected"); // field=value
        QTest::addColumn<bool>("valid");

        using L = QStringList;
        // The types come from the extensions (9 for .doc, 1 for .jpg). M defaults to 2, the option
        // slots take their defaults, and the parser sets command-line mode and action C.
        QTest::newRow("input and output") << L{"/S", "{d}/in/a.doc", "/T", "{d}/out/a.jpg"}
            << L{"S={d}/in/a.doc", "F=9", "T={d}/out/a.jpg", "C=1", "M=2", "options=" + kDefaultSlots,
                 "command-line mode=1", "action=C", "P=0", "V=0"} << true;
        // Relative names resolve against the current folder that init set. The .png target gives
        // type 8.
        QTest::newRow("relative names from the current folder") << L{"/S", "in/a.doc", "/T", "out/new.png", "/L", "run.log"}
            << L{"S={d}/in/a.doc", "T={d}/out/new.png", "C=8", "L={d}/run.log"} << true;
        // The path is normalised: "./out/../out" reduces to {d}/out, and the wildcard survives.
        QTest::newRow("relative wildcard") << L{"/S", "in/*.doc", "/T", "./out/../out/*.png"}
            << L{"S={d}/in/*.doc", "T={d}/out/*.png"} << true;
        QTest::newRow("value of several arguments") << L{"/S", "{d}/in/my", "file.doc", "/T", "{d}/out/x.jpg"}
            << L{"S={d}/in/my file.doc", "F=9"} << true;
        // Double quotes are removed wherever they stand in a path, including mid-name.
        QTest::newRow("quotes removed from paths") << L{"/S", "\"{d}/in/a.doc\"", "/T", "{d}/out/\"x\".jpg"}
            << L{"S={d}/in/a.doc", "T={d}/out/x.jpg"} << true;
        // The macro matches in either letter case. The .pdf target gives type 14.
        QTest::newRow("path macros") << L{"/S", "%APPDATA%/x.doc", "/T", "%appdata%/x.pdf"}
            << L{"S={d}/config/x.doc", "F=9", "T={d}/config/x.pdf", "C=14"} << true;
        // An explicit /F wins over the extension whether it comes before or after /S. The line is
        // invalid only because it names no output.
        QTest::newRow("/F before /S wins") << L{"/F", "5", "/S", "{d}/in/a.doc"} << L{"F=5"} << false;
        QTest::newRow("/F after /S wins") << L{"/S", "{d}/in/a.doc", "/F", "5"} << L{"F=5"} << false;
        QTest::newRow("/C before /T wins") << L{"/C", "14", "/T", "{d}/out/a.jpg"} << L{"C=14"} << false;
        QTest::newRow("/C after /T wins") << L{"/T", "{d}/out/a.jpg", "/C", "2"} << L{"C=2"} << false;
        // A type is taken from the extension only while still unset. The first /T sets C=1 from
        // .jpg, and the later .png path replaces the name but not the type.
        QTest::newRow("type only while unset") << L{"/T", "{d}/out/a.jpg", "/T", "{d}/out/b.png"} << L{"T={d}/out/b.png", "C=1"} << false;
        // A value that is not a number leaves the field as it was: C stays at 2 and M at its
        // default of 2.
        QTest::newRow("not a number") << L{"/C", "2", "/C", "two", "/M", "x"} << L{"C=2", "M=2"} << false;
        QTest::newRow("method") << L{"/M", "1"} << L{"M=1"} << false;
        // Flag switches become 1 and ignore any words after them, so "yes" and "no" change
        // nothing.
        QTest::newRow("flags ignore values") << L{"/S", "{d}/in/*.doc", "/V", "yes", "/R", "/G", "/P", "no"} << L{"V=1", "R=1", "G=1", "P=1"} << false;
        QTest::newRow("lower-case switches") << L{"/s", "{d}/in/a.doc", "/t", "{d}/out/a.jpg", "/p"}
            << L{"S={d}/in/a.doc", "T={d}/out/a.jpg", "P=1"} << true;
        QTest::newRow("file switches") << L{"/L", "{d}/l.log", "/I", "{d}/s.ini", "/B", "{d}/failed.krj"}
            << L{"L={d}/l.log", "I={d}/s.ini", "B={d}/failed.krj"} << false;
        QTest::newRow("later switch overwrites") << L{"/L", "{d}/1.log", "/L", "{d}/2.log"} << L{"L={d}/2.log"} << false;
        // An unknown switch is skipped together with its value words, and the switches after it
        // are still read.
        QTest::newRow("unknown switch and its value ignored") << L{"/X", "{d}/in/zzz", "/S", "{d}/in/a.doc", "/T", "{d}/out/a.jpg"}
            << L{"S={d}/in/a.doc"} << true;
        QTest::newRow("glued letter is no switch") << L{"/S{d}/in/a.doc"} << L{"S="} << false;
        QTest::newRow("slot 3") << L{"/3", "TRUE"} << L{"options=" + optionSlots({"*", "0", "TRUE", "75", "100", "0", "0", "0"})} << false;
        QTest::newRow("slots 1, 5, 8 and 9") << L{"/1", "1-3", "/5", "150", "/8", "1", "/9", "nine"}
            << L{"options=" + optionSlots({"1-3", "0", "FALSE", "75", "150", "0", "0", "1", "nine"})} << false;
        // "/10" is not a switch, so it joins the value of /2 after a blank, giving slot 2 the
        // value "4 /10".
        QTest::newRow("/10 is the value of the slot before") << L{"/2", "4", "/10"}
            << L{"options=" + optionSlots({"*", "4 /10", "FALSE", "75", "100", "0", "0", "0"})} << false;
        // With /G the given /T is replaced: the output goes to the input folder, named by the
        // input wildcard with the extension of /C (1, so .jpg).
        QTest::newRow("/G: input folder and output type") << L{"/S", "{d}/in/*.doc", "/G", "/C", "1", "/T", "{d}/out/x.png"}
            << L{"T={d}/in/*.jpg", "C=1", "G=1"} << true;
        // A single-file input still gets the derived target, but G is read back as 0 and the line
        // is refused.
        QTest::newRow("/G with a single input") << L{"/S", "{d}/in/a.doc", "/G", "/C", "8"} << L{"T={d}/in/*.png", "G=0"} << false;
        QTest::newRow("a folder stands for its files of the input type") << L{"/S", "{d}/in", "/F", "12", "/T", "{d}/out/*.png"}
            << L{"S={d}/in/*.pdf", "F=12"} << true;
        // A trailing slash is accepted. /F after /T still applies, giving *.doc for type 9.
        QTest::newRow("a folder with its slash") << L{"/S", "{d}/in/", "/T", "{d}/out/*.jpg", "/F", "9"}
            << L{"S={d}/in/*.doc", "F=9"} << true;
        QTest::newRow("/G with a folder") << L{"/S", "in", "/F", "12", "/G", "/C", "8"}
            << L{"S={d}/in/*.pdf", "T={d}/in/*.png", "G=1"} << true;
        // Without /F a folder input keeps its path unchanged, and the line is refused.
        QTest::newRow("a folder without a type") << L{"/S", "{d}/in", "/T", "{d}/out/*.png"} << L{"S={d}/in"} << false;
        // "#OPEN" in upper case in the job name opens the job instead of running it, and turns
        // command-line mode off.
        QTest::newRow("job opened by its name") << L{"/J", "{d}/in/Job#OPEN.KRJ"}
            << L{"J={d}/in/Job#OPEN.KRJ", "O=1", "command-line mode=0"} << true;
        QTest::newRow("marker in lower case runs the job") << L{"/J", "{d}/in/job#open.krj"}
            << L{"O=0", "command-line mode=1"} << true;
        QTest::newRow("/O opens the job") << L{"/J", "{d}/in/job.krj", "/O"} << L{"O=1", "command-line mode=0"} << true;
        // /O with no /J is recorded as set, but the line is refused.
        QTest::newRow("/O without a job is refused") << L{"/O", "/S", "{d}/in/a.doc", "/T", "{d}/out/a.jpg"}
            << L{"O=1", "command-line mode=1"} << false;
        QTest::newRow("missing job") << L{"/J", "{d}/in/none.krj"} << L{"J={d}/in/none.krj"} << false;
        // Quotes are removed from passwords and the words are joined, so "\"open" "sesame\"" gives
        // "open sesame" and "se\"cr\"et" gives "secret". A PDF password turns the PDF override on.
        QTest::newRow("passwords") << L{"/Z", "\"open", "sesame\"", "/W", "se\"cr\"et"}
            << L{"Z=open sesame", "W=secret", "PDF override=1"} << false;
        // The .pdf target is PDF/A (14), which is refused when a PDF password is given. With /C
        // 12, as in the next row, the same line is accepted.
        QTest::newRow("PDF/A output with a PDF password") << L{"/S", "{d}/in/a.doc", "/T", "{d}/out/a.pdf", "/W", "pw"}
            << L{"C=14", "W=pw", "PDF override=1"} << false;
        QTest::newRow("plain PDF output with a PDF password") << L{"/S", "{d}/in/a.doc", "/T", "{d}/out/a.pdf", "/C", "12", "/W", "pw"}
            << L{"C=12", "W=pw", "PDF override=1"} << true;
        // "-embed" inside a path is just part of the path.
        QTest::newRow("-embed inside a path runs normally") << L{"/S", "{d}/in/-embedding.doc", "/T", "{d}/out/e.jpg"}
            << L{"S={d}/in/-embedding.doc", "command-line mode=1"} << true;
        // With other arguments, "-Embedding" is plain text before the first switch, so the line
        // runs normally.
        QTest::newRow("-Embedding among switches is no automation start") << L{"-Embedding", "/S", "{d}/in/a.doc", "/T", "{d}/out/e.jpg"}
            << L{"command-line mode=1"} << true;
        // A lone -embedding in any letter case is an automation start. It parses nothing, returns
        // false and leaves command-line mode off.
        QTest::newRow("automation start") << L{"-embeDDing"} << L{"command-line mode=0", "S="} << false;
        QTest::newRow("no arguments") << L{} << L{"command-line mode=0"} << false;
    }

    // G_bCommandLineMode is set beforehand, so rows expecting "command-line mode=0" show that the
    // parser clears it. Automation starts and empty lines are not validated, so they skip the
    // error check.
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QFETCH(bool, valid);
        G_bCommandLineMode = true;
        MainFormState form;
        clsConversionOptions o;
        QCOMPARE(ParseCommandLine(d(arguments), o, form), valid);
        const QMap<QString, QString> fields = fieldsOf(o, form);
        for (const QString& pair : expected) {
            // Splits at the first '=' only, so a value keeps any later '=' characters.
            const qsizetype eq = pair.indexOf(u'=');
            const QString key = pair.left(eq);
            QVERIFY2(fields.contains(key), qPrintable(key));
            QCOMPARE(fields.value(key), d(pair.mid(eq + 1)));
        }
        // A parsed line is valid exactly when validation passed; a refused
        // one carries its message.
        if (!arguments.isEmpty() && !IsAutomationStart(arguments)) {
            QCOMPARE(o.lErr == 0, valid);
            QCOMPARE(o.sErr.isEmpty(), valid);
        }
    }

    // Here the password comes from the settings, not the line: the override is on and a master
    // password is set. The refusal carries its own code, names PDF/A, advises "/C 12", and is also
    // written to the /L log.
    void pdfAWithAPasswordIsRefusedWithAdvice()
    {
        G_bCommandLineMode = true;
        MainFormState form;
        form.bOverridePDFSettings = true;
        form.sVyxPDFMasterPassword = QStringLiteral("from the settings");
        clsConversionOptions o;
        QVERIFY(!ParseCommandLine(d(QStringList{"/S", "{d}/in/a.doc", "/T", "{d}/out/a.pdf", "/L", "{d}/run.log"}), o, form));
        QCOMPARE(o.lErr, kErrPdfAWithPassword);
        QVERIFY2(o.sErr.contains(QLatin1String("PDF/A")) && o.sErr.contains(QLatin1String("/C 12")), qPrintable(o.sErr));
        QVERIFY(log().contains(o.sErr));

        // Switched off, the settings' password does not count.
        form.bOverridePDFSettings = false;
        clsConversionOptions plain;
        QVERIFY(ParseCommandLine(d(QStringList{"/S", "{d}/in/a.doc", "/T", "{d}/out/a.pdf"}), plain, form));
    }

    // Neither an empty line nor an automation start writes the log, even with sLogFile set.
    // IsAutomationStart accepts only that exact single word: a second argument or a shortened
    // "-Embed" is no automation start.
    void noArgumentsAndAutomationWriteNothing()
    {
        for (const QStringList& arguments : {QStringList{}, QStringList{"-EMBEDDING"}}) {
            MainFormState form;
            clsConversionOptions o;
            o.sLogFile = d("{d}/run.log");
            QVERIFY(!ParseCommandLine(arguments, o, form));
            QVERIFY(!QFile::exists(d("{d}/run.log")));
        }
        QVERIFY(IsAutomationStart({"-embedding"}));
        QVERIFY(!IsAutomationStart({"-embedding", "/P"}));
        QVERIFY(!IsAutomationStart({"-Embed"}));
    }

    // The log has a header with the program name between dashes, a Date line, the validation
    // message and the summary line. The final newline leaves a fifth, empty entry after the split.
    // /P makes the run set G_bPostErrorLevel.
    void logFileGetsHeaderThenTheValidationMessage()
    {
        MainFormState form;
        const QStringList arguments = d(QStringList{"/L", "run.log", "/S", "in/gone.doc", "/T", "out/a.jpg", "/P"});
        QCOMPARE(RunCommandLine(form, arguments), -3);
        QVERIFY(G_bPostErrorLevel);
        const QStringList lines = log().split(u'\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("-----------------------------test_command_line-------"));
        // "Date: " is 6 characters, so a size above 12 requires a date text longer than 6
        // characters after it.
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("Date: ")) && lines.at(1).size() > 12, qPrintable(lines.at(1)));
        QCOMPARE(lines.mid(2), d(QStringList{"Input File {d}/in/gone.doc does not exist.",
                                             "Missing required or invalid command line argument(s)", ""}));
    }

    // A folder holds files of any type: without /F the line is refused
    // with what to add.
    void folderInputWithoutATypeSaysToAddIt()
    {
        MainFormState form;
        // mid(2) skips the header and Date lines. The message names the folder and gives /F 12 as
        // an example.
        QCOMPARE(RunCommandLine(form, d(QStringList{"/L", "run.log", "/S", "in", "/T", "out/*.png", "/P"})), -3);
        QCOMPARE(log().split(u'\n').mid(2),
                 d(QStringList{"Input Folder {d}/in holds files of any type: give the type of the files in it to "
                               "convert with /F, for example /F 12 for its PDF files.",
                               "Missing required or invalid command line argument(s)", ""}));
    }

    // With /V and no task, the messages go to the current sink. Without /P, G_bPostErrorLevel
    // stays false.
    void switchesWithoutATaskAreShownWhenVerbose()
    {
        RecordingSink sink;
        SetMessageSink(&sink);
        MainFormState form;
        QCOMPARE(RunCommandLine(form, {"/V"}), -3);
        QVERIFY(!G_bPostErrorLevel);
        QCOMPARE(sink.texts, (QStringList{"Input File has not been specified.",
                                          "Missing required or invalid command line argument(s)"}));
    }

    // A verbose run's messages go to the boxes the program gives it, for
    // that run only; a sink the run put in place itself (the window it
    // opened) stays after it.
    void verboseRunsShowTheirMessagesInTheirBoxes()
    {
        // The sink in place before the run must receive nothing and be current again after the
        // run.
        RecordingSink before;
        SetMessageSink(&before);
        RecordingSink boxes;
        StartupHooks hooks;
        hooks.VerboseMessages = &boxes;
        MainFormState form;
        QCOMPARE(RunCommandLine(form, d(QStringList{"/S", "in/gone.doc", "/T", "out/a.jpg", "/V"}), hooks), -3);
        QCOMPARE(boxes.texts, d(QStringList{"Input File {d}/in/gone.doc does not exist.",
                                            "Missing required or invalid command line argument(s)"}));
        QVERIFY(before.texts.isEmpty());
        QCOMPARE(&CurrentMessageSink(), &before);

        // Not verbose: nothing is shown.
        QCOMPARE(RunCommandLine(form, d(QStringList{"/S", "in/gone.doc", "/T", "out/a.jpg"}), hooks), -3);
        // A run without /V shows nothing, so the count stays at the 2 texts of the verbose run.
        QCOMPARE(boxes.texts.size(), 2);

        // The window hook installs its own sink. Opening a job returns 1, and that sink stays
        // current after the run.
        RecordingSink window;
        hooks.ShowMainWindow = [&](MainFormState&) { SetMessageSink(&window); };
        QCOMPARE(RunCommandLine(form, d(QStringList{"/J", "in/job.krj", "/O", "/V"}), hooks), 1);
        QCOMPARE(&CurrentMessageSink(), &window);
    }

    // Arguments before the first switch are not read: the run says so and
    // goes on; a line of nothing else holds no task.
    void argumentsBeforeTheFirstSwitch()
    {
        // The words before the first switch are logged as not read, and the line is still
        // accepted.
        MainFormState form;
        clsConversionOptions o;
        QVERIFY(ParseCommandLine(d(QStringList{"scan.pdf", "-v", "/S", "{d}/in/a.doc", "/T", "{d}/out/a.jpg", "/L", "{d}/run.log"}), o, form));
        QVERIFY2(log().endsWith("\nNot read, as they stand before the first switch: scan.pdf -v\n"), qPrintable(log()));

        // A line with no switch is refused with kErrNoTask, and its message quotes the unread
        // words.
        clsConversionOptions none;
        QVERIFY(!ParseCommandLine({"my scan.pdf"}, none, form));
        QCOMPARE(none.lErr, kErrNoTask);
        QVERIFY2(none.sErr.startsWith("The command line holds no switch, so it names no task.")
                     && none.sErr.endsWith("Not read: 'my scan.pdf'"),
                 qPrintable(none.sErr));
    }

    // A /S or /T made of several existing paths is what a shell makes of an
    // unquoted wildcard. The refusal gives the line with the one wildcard
    // that matches exactly those paths in their folder, as typed; paths a
    // wildcard would not give back exactly, or from several folders, get
    // the advice without a line; a value whose words only together name a
    // file is a path with blanks.
    void severalPathsForOneSwitch_data()
    {
        // Each file is created under {d} before the test parses. An empty refusal means the line
        // is valid.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refusal"); // "" for a valid line
        // The advice names the program passed to SeveralPathsText ("qvim") and ends with the
        // suggested line.
        const QString quote = "Quote the wildcard so that the program receives it: qvim ";
        const QString noLine = "A path names several files, and a switch takes one path.";
        QTest::newRow("every PDF of a folder") << QStringList{"w/a.pdf", "w/b.pdf", "w/c.txt"}
                                               << QStringList{"/S", "w/a.pdf", "w/b.pdf", "/T", "out/*.png", "/P"}
                                               << quote + "/S 'w/*.pdf' /T 'out/*.png' /P";
        // other.pdf is excluded, so the suggested wildcard keeps the "scan" prefix.
        QTest::newRow("a wildcard with a prefix") << QStringList{"w/scan1.pdf", "w/scan2.pdf", "w/other.pdf"}
                                                  << QStringList{"/S", "{d}/w/scan1.pdf", "{d}/w/scan2.pdf", "/T", "{d}/out/"}
                                                  << quote + "/S '{d}/w/scan*.pdf' /T {d}/out/";
        QTest::newRow("every file, in a folder with a blank") << QStringList{"my w/a.pdf", "my w/b.rtf"}
                                                              << QStringList{"/S", "my w/a.pdf", "my w/b.rtf", "/T", "x"}
                                                              << quote + "/S 'my w/*' /T x";
        QTest::newRow("an output the shell expanded too") << QStringList{"w/a.pdf", "w/b.pdf", "o/a.png", "o/b.png"}
                                                          << QStringList{"/S", "w/a.pdf", "w/b.pdf", "/T", "o/a.png", "o/b.png"}
                                                          << quote + "/S 'w/*.pdf' /T 'o/*.png'";
        // Only a.pdf and c.pdf are named, and no wildcard gives exactly these two without b.pdf,
        // so only the advice without a line is expected.
        QTest::newRow("two files named") << QStringList{"w/a.pdf", "w/b.pdf", "w/c.pdf"}
                                         << QStringList{"/S", "w/a.pdf", "w/c.pdf", "/T", "x.png"} << noLine;
        QTest::newRow("files of two folders") << QStringList{"w/a/x.pdf", "w/b/x.pdf"}
                                              << QStringList{"/S", "w/a/x.pdf", "w/b/x.pdf", "/T", "x.png"} << noLine;
        // "w/my" and "file.doc" each exist, but together they name "w/my file.doc", so the value
        // is read as one path with a blank.
        QTest::newRow("a path with a blank") << QStringList{"w/my", "w/my file.doc", "file.doc"}
                                             << QStringList{"/S", "w/my", "file.doc", "/T", "{d}/out/a.pdf"} << "";
        QTest::newRow("one file") << QStringList{"w/a.pdf"} << QStringList{"/S", "w/a.pdf", "/T", "{d}/out/a.png"} << "";
    }

    void severalPathsForOneSwitch()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, arguments);
        QFETCH(QString, refusal);
        for (const QString& file : files) {
            QVERIFY(QDir().mkpath(QFileInfo(d("{d}/") + file).path()));
            QVERIFY(testutil::writeFile(d("{d}/") + file, "x"));
        }
        // For a refusal with a line, the text must end with that line. Rows starting "A path" only
        // need to contain the advice.
        const QString text = SeveralPathsText(d(arguments), "qvim");
        if (refusal.isEmpty())
            QVERIFY2(text.isEmpty(), qPrintable(text));
        else
            QVERIFY2(text.contains(d(refusal)) && (refusal.startsWith("A path") || text.endsWith(d(refusal))), qPrintable(text));
        MainFormState form;
        clsConversionOptions o;
        // Parsing refuses exactly when advice is expected, with kErrNoTask as its code.
        QCOMPARE(ParseCommandLine(d(arguments), o, form), refusal.isEmpty());
        if (!refusal.isEmpty())
            QCOMPARE(o.lErr, kErrNoTask);

        // Nothing expands the words of an automation call: no such advice.
        G_bAutomationMode = true;
        clsConversionOptions automation;
        ParseCommandLine(d(arguments), automation, form);
        G_bAutomationMode = false;
        QVERIFY(automation.lErr != kErrNoTask);
    }

    // A word as the refusal writes it is read back by a shell as it was.
    void shellQuotedWordsReadBack_data()
    {
        QTest::addColumn<QString>("word");
        // The words cover quotes, a dollar sign, a backslash, a tilde, "/?" and the empty word.
        // The next row adds a trailing newline.
        for (const char* word : {"plain/path-1.pdf", "*.pdf", "my file", "it's", "'", "$HOME", "a\"b", "back\\slash", "/?", "~", ""})
            QTest::newRow(word) << QString::fromUtf8(word);
        QTest::newRow("a line end at the end") << QStringLiteral("name.pdf\n");
    }

    // The quoted word goes through a real /bin/sh printf with the format '%s|'. The output must be
    // the word followed by '|', so even the empty word must reach printf as one argument.
    void shellQuotedWordsReadBack()
    {
        QFETCH(QString, word);
        QProcess shell;
        shell.start("/bin/sh", {"-c", "printf '%s|' " + ShellQuoted(word)});
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), word + u'|');
    }

    // /? returns -3 and opens the local command-line help page exactly once.
    void helpOpensTheCommandLinePage()
    {
        InitHelpFile(QStringLiteral("English"));
        MainFormState form;
        QCOMPARE(RunCommandLine(form, {"/?"}), -3);
        QCOMPARE(m_opener.opened.size(), 1);
        QVERIFY(m_opener.opened.first().isLocalFile());
        QVERIFY(m_opener.opened.first().toLocalFile().endsWith(QStringLiteral("/help/command-line.html")));
    }

    // /? amid a task opens the page and leaves the task as it is.
    void helpAmidATaskLeavesTheTask()
    {
        InitHelpFile(QStringLiteral("English"));
        MainFormState form;
        clsConversionOptions o;
        QVERIFY(ParseCommandLine(d(QStringList{"/S", "{d}/in/a.doc", "/?", "/T", "{d}/out/a.jpg"}), o, form));
        QCOMPARE(m_opener.opened.size(), 1);
    }

    // With no arguments the run shows the window and returns 1. The 99 from RunParsedCommandLine
    // does not reach the result.
    void windowedStartShowsTheWindow()
    {
        int shown = 0;
        StartupHooks hooks;
        hooks.ShowMainWindow = [&](MainFormState&) { ++shown; };
        hooks.RunParsedCommandLine = [](MainFormState&, clsConversionOptions&, const StartupHooks&) { return 99; };
        MainFormState form;
        QCOMPARE(RunCommandLine(form, {}, hooks), 1);
        QCOMPARE(shown, 1);
    }

    // G_IniFilePath already holds the absolute /I path when ReadIniFile is called, before the run
    // hook. The hook's -4 is returned unchanged.
    void validLineGoesOnWithTheParsedTask()
    {
        QStringList calls;
        StartupHooks hooks;
        hooks.ReadIniFile = [&](MainFormState&) { calls << "settings from " + G_IniFilePath; };
        hooks.RunParsedCommandLine = [&](MainFormState&, clsConversionOptions& o, const StartupHooks&) {
            calls << "run " + o.sOriginalFile + " -> " + o.sTargetFile;
            return -4;
        };
        G_IniFilePath = QStringLiteral("/default.ini");
        // A file with only the section header lets the /I path be checked without any settings
        // from it.
        QVERIFY(testutil::writeFile(d("{d}/other.ini"), "[frmMain]\r\n"));
        MainFormState form;
        const QStringList arguments = d(QStringList{"/S", "in/a.doc", "/T", "out/a.jpg", "/I", "other.ini", "/P"});
        QCOMPARE(RunCommandLine(form, arguments, hooks), -4);
        QCOMPARE(G_IniFilePath, d("{d}/other.ini"));
        QCOMPARE(calls, d(QStringList{"settings from {d}/other.ini", "run {d}/in/a.doc -> {d}/out/a.jpg"}));
        QVERIFY(G_bPostErrorLevel);
    }

    // The /I file is read before the switches: /Z and /W win over its
    // passwords, and the task is checked against its settings.
    void switchesOverrideTheSettingsFileOfI()
    {
        // The file sets passwords and the PDF override. /Z, given before /I, and /W, given after
        // it, both win. The master password, which no switch sets, comes from the file, and the
        // file stays byte-for-byte unchanged.
        QVERIFY(testutil::writeFile(d("{d}/other.ini"),
                                    "[frmMain]\r\nsInputFile_Password=file-open\r\nbOverridePDFSettings=TRUE\r\n"
                                    "sVyxPDFUserPassword=file-user\r\nsVyxPDFMasterPassword=file-master\r\n"
                                    "bRetainInputFileTimeStamp=TRUE\r\n"));
        const QByteArray before = testutil::readFile(d("{d}/other.ini"));
        clsConversionOptions* ran = nullptr;
        MainFormState* seen = nullptr;
        StartupHooks hooks;
        hooks.RunParsedCommandLine = [&](MainFormState& form, clsConversionOptions& o, const StartupHooks&) {
            ran = &o;
            seen = &form;
            return 0;
        };
        MainFormState form;
        QCOMPARE(RunCommandLine(form, d(QStringList{"/S", "in/b.pdf", "/T", "out/b.png", "/Z", "line-open", "/I",
                                                    "other.ini", "/W", "line-user"}),
                                hooks),
                 0);
        QVERIFY(ran && seen == &form);
        QVERIFY(form.bRetainInputFileTimeStamp);
        QCOMPARE(form.sInputFile_Password, QStringLiteral("line-open"));
        QCOMPARE(form.sVyxPDFUserPassword, QStringLiteral("line-user"));
        QCOMPARE(form.sVyxPDFMasterPassword, QStringLiteral("file-master"));
        QCOMPARE(testutil::readFile(d("{d}/other.ini")), before);

        // A PDF/A output is refused for the file's PDF password too.
        MainFormState second;
        // The .pdf target means PDF/A output, and the file's PDF password alone is enough for the
        // refusal, -3.
        QCOMPARE(RunCommandLine(second, d(QStringList{"/S", "in/a.doc", "/T", "out/a.pdf", "/I", "other.ini", "/L",
                                                      "run.log"}),
                                hooks),
                 -3);
        QVERIFY2(log().contains(QStringLiteral("PDF/A does not allow encryption")), qPrintable(log()));
    }

    // The window hook must see the form not running: the job is only opened, and the run returns
    // 1.
    void openingAJobShowsTheWindow()
    {
        int shown = 0;
        StartupHooks hooks;
        hooks.ShowMainWindow = [&](MainFormState& form) {
            QVERIFY(!form.bRunning);
            ++shown;
        };
        MainFormState form;
        QCOMPARE(RunCommandLine(form, d(QStringList{"/J", "{d}/in/job.krj", "/O", "/P"}), hooks), 1);
        QCOMPARE(shown, 1);
    }

    // 0 and 1 pass through. -3 and -4 become the exit status only with G_bPostErrorLevel set, and
    // any other code gives 0.
    void exitStatus_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("postErrorLevel");
        QTest::addColumn<int>("status");
        QTest::newRow("success") << 0 << true << 0;
        QTest::newRow("invalid, /P") << -3 << true << -3;
        QTest::newRow("invalid") << -3 << false << 0;
        QTest::newRow("failed, /P") << -4 << true << -4;
        QTest::newRow("failed") << -4 << false << 0;
        QTest::newRow("window without a window") << 1 << true << 1;
        QTest::newRow("any other code") << 7 << true << 0;
    }

    // The test sets the global directly and passes empty hooks, so no window loop runs.
    void exitStatus()
    {
        QFETCH(int, code);
        QFETCH(bool, postErrorLevel);
        QFETCH(int, status);
        G_bPostErrorLevel = postErrorLevel;
        QCOMPARE(ExitStatusForRunCode(code, {}), status);
    }

    // With a RunWindowLoop hook, run code 1 gives the loop's result, here 5, as the exit status.
    void windowLoopGivesTheExitStatus()
    {
        StartupHooks hooks;
        hooks.RunWindowLoop = [] { return 5; };
        QCOMPARE(ExitStatusForRunCode(1, hooks), 5);
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
