// The translator as the program starts it: the language from the settings
// file, the first-run question, the language file read and added to, its
// failures, and the language dialog's choice. Message boxes and the dialog
// are scripted.
#include "base/Profile.h"
#include "core/Globals.h"
#include "core/LanguageFile.h"
#include "core/StartupLock.h"
#include "core/StringRoutines.h"
#include "core/Translator.h"
#include "core/UserLocale.h"
#include "RecordingMessageSink.h"
#include "TestUtil.h"

#include <QDir>
#include <QScopedPointer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers every language-dialog request with the preset answer. Each call is counted and the
// offered listing is kept for inspection. It also notes whether the global start-up lock was held
// during any showing, so firstRun can check that the translator lets the lock go before asking.
class ScriptedChooser : public LanguageChooser
{
public:
    // Returned unchanged from each choose call; an empty Language is how the cancel rows model the
    // user closing the dialog without a choice.
    LanguageChoice answer;
    int shown = 0;
    bool lockHeldWhileShown = false;
    LanguageListing listing;
    LanguageChoice choose(const LanguageListing& offered) override
    {
        ++shown;
        listing = offered;
        // ORed with the earlier value so a later showing without the lock cannot clear a showing
        // that happened with it held.
        lockHeldWhileShown = lockHeldWhileShown || G_hGlobalMutex.isLocked();
        return answer;
    }
};

// Encodes text as UTF-16LE and prepends the FF FE byte-order mark, so "A" becomes FF FE 41 00.
// Tests use mid(2) to drop the mark, either to build a file without one or to get only the bytes
// appended after an existing mark.
QByteArray utf16(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

// Uses CRLF line endings, as the appended lines do. The first line opens with a quote and '!' and
// has no closing quote, yet skippedLinesAreNamed never reports it, while an unquoted later line is
// reported. The second line maps Error to Fehler, the one translation most tests check.
const QByteArray kGermanFile = "\"! German\r\n\"Error\",\"Fehler\"\r\n";

} // namespace

// Every test function and every data row gets a fresh temporary folder, used as both the user data
// folder and the settings-file location, so no run sees files or settings left by another.
class TestTranslator : public QObject
{
    Q_OBJECT
    QScopedPointer<QTemporaryDir> m_dir;
    testutil::RecordingMessageSink m_sink;
    ScriptedChooser m_chooser;

    // Builds the path data/Languages/<language>-'Tessaview'.txt under the temporary folder. This
    // matches G_UserDataFolder as set in init, so it is the file the translator opens for that
    // language.
    QString languageFile(const QString& language) const
    {
        return m_dir->filePath(QStringLiteral("data/Languages/") + language + QStringLiteral("-'Tessaview'.txt"));
    }
    // Writes the bytes exactly as given, with no encoding step, so each test controls the file's
    // encoding, mark and line endings byte for byte.
    void writeLanguageFile(const QString& language, const QByteArray& bytes) const
    {
        QVERIFY(testutil::writeFile(languageFile(language), bytes));
    }
    // Writes into the [Language] section of G_IniFilePath. It must run after init has pointed that
    // global at the temporary folder.
    static void setSetting(const char* key, const QString& value)
    {
        QVERIFY(WritePrivateProfileString(QStringLiteral("Language"), QString::fromLatin1(key), value, G_IniFilePath));
    }
    static QString setting(const char* key)
    {
        return GetPrivateProfileString(QStringLiteral("Language"), QString::fromLatin1(key), QStringLiteral("<none>"),
                                       G_IniFilePath);
    }

private slots:
    // QTest calls this before each data row as well as each function. Paths are set before
    // ResetTranslator, so the reset and the next InitializeTranslator work on the fresh folder.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("data/Languages"))));
        qputenv("XDG_RUNTIME_DIR", m_dir->path().toUtf8());
        G_UserDataFolder = m_dir->filePath(QStringLiteral("data/"));
        G_IniFilePath = m_dir->filePath(QStringLiteral("QVIM_SearchHistory.INI"));
        G_bCommandLineMode = false;
        G_bAutomationMode = false;
        ResetTranslator();
        m_sink.clear();
        // Replaces the chooser wholesale so its answer, call count and lock flag from the previous
        // row do not carry over.
        m_chooser = ScriptedChooser();
        SetMessageSink(&m_sink);
        // With the C locale as default, InitializeTranslator asks nothing on a first run, as the
        // "C locale" row of firstRun shows. Tests that need a question set another locale.
        QLocale::setDefault(QLocale::c());
    }

    // Detaches the sink and chooser so no later translator call reaches members of a finished
    // test, and restores the system locale changed in init.
    void cleanup()
    {
        SetMessageSink(nullptr);
        SetLanguageChooser(nullptr);
        QLocale::setDefault(QLocale::system());
        G_bCommandLineMode = false;
        ResetTranslator();
    }

    // A phrase the file lacks comes back as it is and goes into the file
    // once, as a quoted line in the file's own encoding.
    void missingPhraseAddedOnceInTheFilesEncoding_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("added");
        const QString phrase = QStringLiteral("Größe €");
        // The expected addition is the phrase in UTF-8: ö as C3 B6, ß as C3 9F and € as E2 82 AC,
        // wrapped in quotes and ended with CRLF like the existing lines.
        QTest::newRow("UTF-8") << kGermanFile << QByteArray("\"Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC\"\r\n");
        // The lone C4 byte followed by 'r' is not valid UTF-8, so the file must be taken as
        // Windows-1252. There ö, ß and € become the single bytes F6, DF and 80 in the appended
        // line.
        QTest::newRow("Windows-1252") << QByteArray("\"\xC4rger\",\"\xC4rger\"\r\n\"Error\",\"Fehler\"\r\n")
                                      << QByteArray("\"Gr\xF6\xDF" "e \x80\"\r\n");
        // mid(2) removes the mark from the expected addition, because the mark appears only once,
        // at the start of the file.
        QTest::newRow("UTF-16") << utf16(QString::fromLatin1(kGermanFile)) << utf16(u'"' + phrase + QStringLiteral("\"\r\n")).mid(2);
    }

    void missingPhraseAddedOnceInTheFilesEncoding()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, added);
        writeLanguageFile(QStringLiteral("German"), before);
        setSetting("Language_Code", QStringLiteral("German"));
        InitializeTranslator();
        QCOMPARE(G_sLanguage, QStringLiteral("German"));

        QCOMPARE(Translate(QStringLiteral("Error")), QStringLiteral("Fehler"));
        const QString phrase = QStringLiteral("Größe €");
        // The second identical call must not append again: the phrase went into the table on the
        // first call, and the byte comparison below would catch a second line.
        QCOMPARE(Translate(phrase), phrase);
        QCOMPARE(Translate(phrase), phrase);
        // A phrase of spaces alone comes back unchanged and is not appended, since the expected
        // file holds only one added line.
        QCOMPARE(Translate(QStringLiteral("   ")), QStringLiteral("   "));
        QCOMPARE(testutil::readFile(languageFile(QStringLiteral("German"))), before + added);
        QVERIFY(m_sink.boxes.isEmpty());

        // The next start reads it back.
        ResetTranslator();
        // A new start reloads the grown file. The unchanged bytes afterwards show the appended
        // line was parsed back as a known phrase rather than appended a second time.
        InitializeTranslator();
        QCOMPARE(Translate(phrase), phrase);
        QCOMPARE(testutil::readFile(languageFile(QStringLiteral("German"))), before + added);
    }

    // A file that cannot be used: one box naming it, English for the run
    // and for the next start, no font read, nothing written to the file.
    void failureMessages_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // No file is written for this row, so the translator fails while looking for the file
        // rather than while reading it.
        QTest::newRow("no file") << false << QByteArray() << "Unable to locate Language file";
        QTest::newRow("empty file") << true << QByteArray() << "Unable to read Language file";
        // A bad first line fails the whole file. By contrast, skippedLinesAreNamed shows that bad
        // later lines are only skipped.
        QTest::newRow("first line without a quote") << true << QByteArray("Error,Fehler\r\n") << "Unable to read Language file";
        // The same UTF-16LE bytes without their mark cannot be processed; only marked UTF-16 is
        // accepted.
        QTest::newRow("UTF-16 without its mark")
            << true << utf16(QString::fromLatin1(kGermanFile)).mid(2) << "Unable to process Language file";
        // Chopping one byte leaves an odd byte count, cutting the last UTF-16 unit in half.
        QTest::newRow("UTF-16 cut in a character") << true << utf16(QString::fromLatin1(kGermanFile)).chopped(1)
                                                   << "Unable to process Language file";
    }

    void failureMessages()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = languageFile(QStringLiteral("German"));
        if (exists)
            writeLanguageFile(QStringLiteral("German"), bytes);
        setSetting("Language_Code", QStringLiteral("German"));
        // A font is saved so the test can show that, after a failure, G_sLanguageFont stays empty
        // and the saved font is not applied.
        setSetting("Language_Font", QStringLiteral("DejaVu Serif"));

        InitializeTranslator();
        QCOMPARE(m_sink.boxes.size(), 1);
        // The box text is the row's message, then ": " and CRLF, the file path, CRLF, and
        // "Defaulting to English".
        QCOMPARE(m_sink.boxes[0].text, message + QStringLiteral(": \r\n") + path + QStringLiteral("\r\nDefaulting to English"));
        QCOMPARE(m_sink.boxes[0].title, QStringLiteral("Error"));
        QCOMPARE(m_sink.boxes[0].icon, MessageIcon::Warning);
        QCOMPARE(G_sLanguage, QStringLiteral("English"));
        // The saved language is rewritten to English, so the next start does not hit the same
        // failure and box again.
        QCOMPARE(setting("Language_Code"), QStringLiteral("English"));
        QCOMPARE(G_sLanguageFont, QString());

        QCOMPARE(Translate(QStringLiteral("Error")), QStringLiteral("Error"));
        QCOMPARE(Translate(QStringLiteral("New phrase")), QStringLiteral("New phrase"));
        // A missing file is not created by the new phrase, and an existing one keeps its exact
        // bytes, because nothing is appended while running in English.
        QCOMPARE(QFile::exists(path), exists);
        if (exists)
            QCOMPARE(testutil::readFile(path), bytes);
        // Still one box: translating in the fallback English raises no further messages.
        QCOMPARE(m_sink.boxes.size(), 1);
    }

    // The phrase is in the table before the write is tried, so the failure
    // box's own texts never start another failing write without end.
    void failingAppendIsReportedOncePerPhrase()
    {
        writeLanguageFile(QStringLiteral("German"), kGermanFile);
        setSetting("Language_Code", QStringLiteral("German"));
        InitializeTranslator();
        // The table stays loaded while the file disappears. The last check of this test shows the
        // append then fails instead of creating the file anew.
        QVERIFY(QFile::remove(languageFile(QStringLiteral("German"))));

        QCOMPARE(Translate(QStringLiteral("First")), QStringLiteral("First"));
        // "First", then the box's text, which is missing as well.
        QCOMPARE(m_sink.boxes.size(), 2);
        for (const auto& box : m_sink.boxes) {
            QCOMPARE(box.text, QStringLiteral("Unable to add to Language file"));
            QCOMPARE(box.title, QStringLiteral("Fehler"));
            QCOMPARE(box.icon, MessageIcon::Warning);
        }
        // "First" is now in the table, so no write is tried and no box appears.
        QCOMPARE(Translate(QStringLiteral("First")), QStringLiteral("First"));
        QCOMPARE(m_sink.boxes.size(), 2);
        // Only one new box, since the failure text itself is already in the table from the first
        // round.
        QCOMPARE(Translate(QStringLiteral("Second")), QStringLiteral("Second"));
        QCOMPARE(m_sink.boxes.size(), 3);
        QVERIFY(!QFile::exists(languageFile(QStringLiteral("German"))));
    }

    // Such a line would break the file for the next start.
    void phrasesNoLineCanHoldAreNotAdded_data()
    {
        QTest::addColumn<QString>("phrase");
        // A CR LF inside the phrase would split its line in two when the file is read again.
        QTest::newRow("CR LF") << "Input File\r\n/in/a.doc";
        QTest::newRow("LF") << "a\nb";
        // The quote-comma-quote sequence is the pair separator, so this phrase would be read back
        // as two fields.
        QTest::newRow("separator") << "a\",\"b";
        // A leading '!' would make the line read back as a comment, losing the phrase.
        QTest::newRow("read as a comment") << "!note";
    }

    void phrasesNoLineCanHoldAreNotAdded()
    {
        QFETCH(QString, phrase);
        writeLanguageFile(QStringLiteral("German"), kGermanFile);
        setSetting("Language_Code", QStringLiteral("German"));
        InitializeTranslator();
        // Such phrases come back unchanged, leave the file's bytes as they were, and raise no box.
        QCOMPARE(Translate(phrase), phrase);
        QCOMPARE(testutil::readFile(languageFile(QStringLiteral("German"))), kGermanFile);
        QVERIFY(m_sink.boxes.isEmpty());
    }

    // With English chosen, no language file path is set and the German file is neither read nor
    // appended to, even for a phrase unknown everywhere.
    void englishReadsAndWritesNoFile()
    {
        writeLanguageFile(QStringLiteral("German"), kGermanFile);
        setSetting("Language_Code", QStringLiteral("English"));
        InitializeTranslator();
        QCOMPARE(G_sLanguage, QStringLiteral("English"));
        QCOMPARE(G_sLanguageFilePath, QString());
        QCOMPARE(Translate(QStringLiteral("Error")), QStringLiteral("Error"));
        QCOMPARE(Translate(QStringLiteral("New phrase")), QStringLiteral("New phrase"));
        QCOMPARE(testutil::readFile(languageFile(QStringLiteral("German"))), kGermanFile);
        QVERIFY(m_sink.boxes.isEmpty());
    }

    // A reason is given in the language by its template: the parts filled
    // in stay, and are translated in turn when they are reasons too; the
    // template with the most words of its own wins; one of placeholders
    // and punctuation alone is never used; a reason the file lacks stays in
    // English and is never added to the file, in the log's text as well.
    void reasonsByTheirTemplates_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a phrase") << "not a regular file" << "keine reguläre Datei";
        // "%1: %2" also fits this reason, but the page template has more words of its own and
        // wins. %2, "syntax error in xref", matches no template, so it stays English.
        QTest::newRow("parts kept") << "page 3 cannot be loaded: syntax error in xref"
                                    << "Seite 3 kann nicht geladen werden: syntax error in xref";
        // %2 of "cannot open %1: %2" is itself a reason that fits the signal template, so it is
        // translated in turn. The path %1 is kept, space included.
        QTest::newRow("a reason in a reason")
            << "cannot open /in/a b.pdf: its drawing ended with signal 9 (Killed)"
            << "/in/a b.pdf kann nicht geöffnet werden: das Zeichnen endete mit Signal 9 (Killed)";
        // Placeholders are filled by number, so the German order puts %2 (-5) first and %1 (0) in
        // brackets.
        QTest::newRow("parts in another order") << "the program runs at nice 0, not -5: Permission denied"
                                                << "Nice -5 nicht erreicht (0): Permission denied";
        // Both Cannot write templates fit; the one naming the folder has more words of its own and
        // is chosen.
        QTest::newRow("the most words win") << "Cannot write into the folder /out: No space left on device"
                                            << "In den Ordner /out kann nicht geschrieben werden: No space left on device";
        // %1 takes ": the disk is full (2 MB)", joining colon included. The part inside it after
        // that colon is translated by its own template while the colon stays.
        QTest::newRow("a part with what joins it")
            << "The office ended at start: the disk is full (2 MB)."
            << "Das Office wurde beim Start beendet: der Datenträger ist voll (2 MB).";
        // Only "%1: %2" fits, and it has no words of its own. It is never used, so the text is not
        // rearranged into "%2 (%1)".
        QTest::newRow("placeholders alone") << "/in/a.pdf: Permission denied" << "/in/a.pdf: Permission denied";
        // No template fits; the reason is shown as given and, as the file comparison below
        // confirms, not added to the file.
        QTest::newRow("not in the file") << "page 3 came back without its image" << "page 3 came back without its image";
    }

    void reasonsByTheirTemplates()
    {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        const QByteArray file = kGermanFile
            + "\"not a regular file\",\"keine reguläre Datei\"\r\n"
              "\"page %1 cannot be loaded: %2\",\"Seite %1 kann nicht geladen werden: %2\"\r\n"
              "\"cannot open %1: %2\",\"%1 kann nicht geöffnet werden: %2\"\r\n"
              "\"its drawing ended with signal %1 (%2)\",\"das Zeichnen endete mit Signal %1 (%2)\"\r\n"
              "\"the program runs at nice %1, not %2: %3\",\"Nice %2 nicht erreicht (%1): %3\"\r\n"
              "\"Cannot write %1: %2\",\"%1 kann nicht geschrieben werden: %2\"\r\n"
              "\"Cannot write into the folder %1: %2\",\"In den Ordner %1 kann nicht geschrieben werden: %2\"\r\n"
              "\"The office ended at start%1.\",\"Das Office wurde beim Start beendet%1.\"\r\n"
              "\"the disk is full (%1)\",\"der Datenträger ist voll (%1)\"\r\n"
              "\"%1: %2\",\"%2 (%1)\"\r\n";
        writeLanguageFile(QStringLiteral("German"), file);
        setSetting("Language_Code", QStringLiteral("German"));
        InitializeTranslator();
        QCOMPARE(TranslateReason(reason), shown);
        // TextWithReason joins the text and the translated reason with " - ".
        QCOMPARE(TextWithReason(QStringLiteral("Fehler."), reason), QStringLiteral("Fehler. - ") + shown);
        // Neither TranslateReason nor TextWithReason appended anything for any row.
        QCOMPARE(testutil::readFile(languageFile(QStringLiteral("German"))), file);

        // In English every reason is shown as it is given.
        ResetTranslator();
        setSetting("Language_Code", QStringLiteral("English"));
        InitializeTranslator();
        QCOMPARE(TranslateReason(reason), reason);
        QCOMPARE(TextWithReason(QStringLiteral("Error."), reason), QStringLiteral("Error. - ") + reason);
    }

    // Lines that cannot be used are skipped and named; the others load.
    void skippedLinesAreNamed()
    {
        writeLanguageFile(QStringLiteral("German"), kGermanFile + "Datei\r\n\"" + QByteArray(kMaxLanguageFileLine, 'x')
                                                        + "\"\r\n\"File\",\"Datei\"\r\n");
        setSetting("Language_Code", QStringLiteral("German"));
        InitializeTranslator();
        QCOMPARE(G_sLanguage, QStringLiteral("German"));
        QCOMPARE(Translate(QStringLiteral("File")), QStringLiteral("Datei"));
        // All skipped lines are named together in a single warning box, each with its line number
        // and reason.
        QCOMPARE(m_sink.boxes.size(), 1);
        QCOMPARE(m_sink.boxes[0].icon, MessageIcon::Warning);
        QCOMPARE(m_sink.boxes[0].text,
                 QStringLiteral("These lines of the language file were skipped:\r\n") + languageFile(QStringLiteral("German"))
                     + QStringLiteral("\r\nLine 3: The line does not begin and end with a double quote."
                                      "\r\nLine 4: The line is too long."));
    }

    // A first run asks on a locale that is not English, with the start-up
    // lock let go meanwhile; without a display it asks nothing, stays in
    // English and saves nothing, so that the first run with a window asks.
    void firstRun_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("language");
        // The C locale counts as English: nothing is asked and English is saved.
        QTest::newRow("C locale") << "C" << true << false << "German" << 0 << "English" << "English";
        QTest::newRow("US English") << "en_US" << true << false << "German" << 0 << "English" << "English";
        QTest::newRow("British English") << "en_GB" << true << false << "German" << 0 << "English" << "English";
        QTest::newRow("German, chooses German") << "de_DE" << true << false << "German" << 1 << "German" << "German";
        QTest::newRow("German, cancels") << "de_DE" << true << false << "" << 1 << "English" << "English";
        // en_US and en_GB ask nothing, but en_CA does; cancelling then saves English.
        QTest::newRow("Canadian English asks") << "en_CA" << true << false << "" << 1 << "English" << "English";
        QTest::newRow("German, no display") << "de_DE" << false << false << "German" << 0 << "<none>" << "English";
        // Command-line mode asks nothing but saves English, unlike the no-display row.
        QTest::newRow("German, command line") << "de_DE" << true << true << "German" << 0 << "English" << "English";
    }

    void firstRun()
    {
        QFETCH(QString, locale);
        QFETCH(bool, display);
        QFETCH(bool, commandLine);
        QFETCH(QString, answer);
        QFETCH(int, asked);
        QFETCH(QString, saved);
        QFETCH(QString, language);
        writeLanguageFile(QStringLiteral("German"), kGermanFile);
        QLocale::setDefault(QLocale(locale));
        G_bCommandLineMode = commandLine;
        m_chooser.answer.Language = answer;
        // Leaving the chooser unset is how the rows model a run without a display.
        if (display)
            SetLanguageChooser(&m_chooser);

        // The lock is taken before InitializeTranslator, as at program start. The chooser's flag
        // checks that the lock is let go while asking, and lockedAfter checks it is held again on
        // return.
        AcquireGlobalMutex();
        InitializeTranslator();
        // Read before ReleaseGlobalMutex so it shows the state InitializeTranslator left behind.
        const bool lockedAfter = G_hGlobalMutex.isLocked();
        ReleaseGlobalMutex();

        QCOMPARE(m_chooser.shown, asked);
        QVERIFY(!m_chooser.lockHeldWhileShown);
        QVERIFY(lockedAfter);
        QCOMPARE(setting("Language_Code"), saved);
        QCOMPARE(G_sLanguage, language);
        QCOMPARE(Translate(QStringLiteral("Error")), language == QLatin1String("German") ? QStringLiteral("Fehler")
                                                                                          : QStringLiteral("Error"));
        QVERIFY(m_sink.boxes.isEmpty());
    }

    void localeIdentifiers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("lcid");
        QTest::addColumn<bool>("eastAsian");
        // C and POSIX get the same identifier as en_US.
        QTest::newRow("C") << "C" << 1033 << false;
        QTest::newRow("POSIX") << "POSIX" << 1033 << false;
        QTest::newRow("en_US") << "en_US" << 1033 << false;
        QTest::newRow("en_GB") << "en_GB" << 2057 << false;
        QTest::newRow("de_DE") << "de_DE" << 1031 << false;
        QTest::newRow("de_AT") << "de_AT" << 3079 << false;
        QTest::newRow("fr_FR") << "fr_FR" << 1036 << false;
        QTest::newRow("fr_CA") << "fr_CA" << 3084 << false;
        // Only the Japanese, Korean and Chinese rows set the East Asian flag.
        QTest::newRow("ja_JP") << "ja_JP" << 1041 << true;
        QTest::newRow("ko_KR") << "ko_KR" << 1042 << true;
        QTest::newRow("zh_TW") << "zh_TW" << 1028 << true;
        QTest::newRow("zh_CN") << "zh_CN" << 2052 << true;
        QTest::newRow("zh_HK") << "zh_HK" << 3076 << true;
        QTest::newRow("zh_SG") << "zh_SG" << 4100 << true;
        QTest::newRow("zh_MO") << "zh_MO" << 5124 << true;
    }

    void localeIdentifiers()
    {
        QFETCH(QString, locale);
        QFETCH(int, lcid);
        QFETCH(bool, eastAsian);
        // English is saved so no file is read and no question asked; only the locale globals are
        // under test.
        setSetting("Language_Code", QStringLiteral("English"));
        QLocale::setDefault(QLocale(locale));
        InitializeTranslator();
        QCOMPARE(G_iUserLCID, lcid);
        QCOMPARE(G_bEastAsianLocale, eastAsian);
    }

    // The choice from the main window's language command: a new language
    // waits for the next start, a new font alone takes effect at once.
    void languageDialogFromTheMenu_data()
    {
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<QString>("chosenLanguage");
        QTest::addColumn<QString>("chosenFont");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("savedCode");
        QTest::addColumn<QString>("savedFont");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("font");
        QTest::newRow("another language") << false << "French" << "" << true << "French" << "<none>" << true << "German"
                                          << "";
        QTest::newRow("another language and a font") << false << "French" << "DejaVu Serif" << true << "French"
                                                     << "DejaVu Serif" << true << "German" << "";
        // Choosing the current language with no font saves nothing and returns false.
        QTest::newRow("the same language") << false << "German" << "" << false << "German" << "<none>" << false
                                           << "German" << "";
        // A font alone returns true, is saved, and sets G_sLanguageFont at once, with no restart
        // notice.
        QTest::newRow("a font alone") << false << "German" << "DejaVu Serif" << true << "German" << "DejaVu Serif"
                                      << false << "German" << "DejaVu Serif";
        QTest::newRow("cancel") << false << "" << "" << false << "German" << "<none>" << false << "German" << "";
        // In command-line mode the dialog is not shown and nothing is saved, and afterwards
        // G_sLanguage reads English.
        QTest::newRow("command line") << true << "French" << "DejaVu Serif" << false << "German" << "<none>" << false
                                      << "English" << "";
    }

    void languageDialogFromTheMenu()
    {
        QFETCH(bool, commandLine);
        QFETCH(QString, chosenLanguage);
        QFETCH(QString, chosenFont);
        QFETCH(bool, result);
        QFETCH(QString, savedCode);
        QFETCH(QString, savedFont);
        QFETCH(bool, announced);
        QFETCH(QString, language);
        QFETCH(QString, font);
        writeLanguageFile(QStringLiteral("German"), kGermanFile);
        writeLanguageFile(QStringLiteral("French"), "\"Error\",\"Erreur\"\r\n");
        setSetting("Language_Code", QStringLiteral("German"));
        InitializeTranslator();
        // The chooser is installed after InitializeTranslator, so only the dialog call below can
        // raise its shown count.
        SetLanguageChooser(&m_chooser);
        m_chooser.answer = {chosenLanguage, chosenFont};
        G_bCommandLineMode = commandLine;

        bool announce = true;
        QCOMPARE(ShowLanguageDialog(announce), result);
        QCOMPARE(m_chooser.shown, commandLine ? 0 : 1);
        QCOMPARE(setting("Language_Code"), savedCode);
        QCOMPARE(setting("Language_Font"), savedFont);
        QCOMPARE(G_sLanguage, language);
        QCOMPARE(G_sLanguageFont, font);
        QCOMPARE(m_sink.boxes.size(), announced ? 1 : 0);
        if (announced) {
            // The notice text and title name the program in quotes.
            QCOMPARE(m_sink.boxes[0].text, QStringLiteral("Your changes will take effect next time you run 'Tessaview'"));
            QCOMPARE(m_sink.boxes[0].title, QStringLiteral("'Tessaview'"));
        }
    }

    // The list names the files the translator loads, by the same name.
    void languageListMatchesTheFilesThatLoad()
    {
        // Only German and french are listed. The others are excluded by their suffix case, the
        // program name's case, an empty name, a leading space, or being no language file at all.
        // English has its own file yet appears only as the fixed first entry.
        for (const char* name : {"German-'Tessaview'.txt", "french-'Tessaview'.txt", "Spanish-'tessaview'.TXT",
                                 "Dutch-'Tessaview'.TXT", "English-'Tessaview'.txt", "-'Tessaview'.txt",
                                 " Greek-'Tessaview'.txt", "notes.txt"})
            QVERIFY(testutil::writeFile(G_UserDataFolder + QStringLiteral("Languages/") + QString::fromLatin1(name),
                                        "\"Error\",\"x\"\r\n"));
        // A directory with a language file's name is not listed.
        QVERIFY(QDir().mkpath(G_UserDataFolder + QStringLiteral("Languages/Italian-'Tessaview'.txt")));

        // The lowercase "french" is selected at index 2 by its exact name.
        G_sLanguage = QStringLiteral("french");
        LanguageListing listing = FillLanguageList();
        QCOMPARE(listing.languages, (QStringList{"English", "German", "french"}));
        QCOMPARE(listing.selected, 2);
        // Each listed name except English resolves through GetLanguageFilePath to an existing
        // file, so the list and the loader agree on name case and suffix.
        for (const QString& language : listing.languages.mid(1))
            QVERIFY2(QFile::exists(GetLanguageFilePath(language)), qPrintable(language));

        G_sLanguage = QStringLiteral("English");
        // English is always index 0.
        QCOMPARE(FillLanguageList().selected, 0);
    }
};

// The test runs under QCoreApplication with no GUI, so no real dialog or message box can appear;
// the scripted chooser and the recording sink receive them.
QTEST_GUILESS_MAIN(TestTranslator)
#include "test_translator.moc"
