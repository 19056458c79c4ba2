// Override settings that would give an output nobody can use refuse the
// task at validation, with a reason that names the setting and the limit:
// a PDF password longer than the 127 bytes readers take, page margins that
// leave no room for text. Settings the task's route does not apply refuse
// nothing.
#include "ValidationFixture.h"

#include "base/Prompter.h"
#include "core/FileTypes.h"
#include "core/LogFile.h"
#include "jobs/MainFormState.h"
#include "jobs/OverrideSettingsCheck.h"
#include "jobs/Validation.h"

#include <QFileInfo>

namespace {

// The settings of one case, written over the defaults.
struct Settings
{
    bool page = false;
    int width = 12240, height = 15840;
    int left = 1440, top = 1440, right = 1440, bottom = 1440;
    bool pdf = false;
    QString open;
    QString permissions;

    // Copies every field onto the form, group flags included. A case built by passwords()
    // therefore still writes the default page values, but with the page group off, and a margins()
    // case writes empty passwords with the PDF group off.
    void applyTo(MainFormState& form) const
    {
        form.bOverridePageSettings = page;
        form.lVyxPageWidth = width;
        form.lVyxPageHeight = height;
        form.lVyxPageMarginL = left;
        form.lVyxPageMarginT = top;
        form.lVyxPageMarginR = right;
        form.lVyxPageMarginB = bottom;
        form.bOverridePDFSettings = pdf;
        form.sVyxPDFUserPassword = open;
        form.sVyxPDFMasterPassword = permissions;
    }
};

// Turns the page group on. Width and height default to the struct's own defaults, so only the
// margins differ from the normal page unless a row asks for another size.
Settings margins(int left, int top, int right, int bottom, int width = 12240, int height = 15840)
{
    Settings s;
    s.page = true;
    s.width = width;
    s.height = height;
    s.left = left;
    s.top = top;
    s.right = right;
    s.bottom = bottom;
    return s;
}

// Turns the PDF group on. The permissions password defaults to an empty string, so a row can test
// the open password alone.
Settings passwords(const QString& open, const QString& permissions = QString())
{
    Settings s;
    s.pdf = true;
    s.open = open;
    s.permissions = permissions;
    return s;
}

// n times "é": two bytes of UTF-8 each.
QString accents(int n)
{
    // With 63 of these plus one 'a' the password is 127 bytes, right at the limit. With 64 of them
    // it is 128 bytes, but only 64 characters.
    return QString(n, QChar(0xE9));
}

// Records every text the validation shows and answers each one without choosing anything. The
// window test then compares the whole list, so an extra or a missing question fails it.
class ScriptedPrompter : public Prompter
{
public:
    QStringList asked;
    // Returning Ok would pass any confirmation question, so a refusal the test sees cannot come
    // from the answer.
    MessageAnswer ask(const QString& text, const QString&, MessageButtons, MessageIcon) override
    {
        asked << text;
        return MessageAnswer::Ok;
    }
    NeverShowAgainAnswer askWithNeverShowAgain(const QString& caption, const QString&) override
    {
        asked << caption;
        // The value-initialized answer is returned together with the caption recorded above it.
        return {};
    }
};

// The %1 is filled with the byte count through arg(). This text names /W as well, while the
// permissions text does not, so the two cannot be mixed up in a row.
const QString kOpenTooLong = QStringLiteral(
    "PDF Document Open Password: %1 bytes (UTF-8) are too long; PDF readers use at most 127 bytes of a password, "
    "so the PDF would not open with it. Enter a shorter password with /W, in the PDF security settings or as "
    "sVyxPDFUserPassword in the settings file.");
const QString kPermissionsTooLong = QStringLiteral(
    "PDF Permissions Password: %1 bytes (UTF-8) are too long; PDF readers use at most 127 bytes of a password, "
    "so the PDF would not open with it. Enter a shorter password in the PDF security settings or as "
    "sVyxPDFMasterPassword in the settings file.");
// Appended, with its leading blank, after every page reason, both in the log line and in the
// window's question.
const QString kCorrectPage = QStringLiteral(" Correct the page settings in Page Setup or in the settings file.");

} // namespace

// Needed so QTest::addColumn<Settings> and QFETCH can carry the struct as one column.
Q_DECLARE_METATYPE(Settings)

class TestOverrideSettings : public QObject
{
    Q_OBJECT
    ValidationFixture* m_tree = nullptr;

private slots:
    // Runs again before every test run, data rows included, so each row gets a fresh tree.
    // Command-line mode is the default here; the window test switches it off itself.
    void init()
    {
        m_tree = new ValidationFixture;
        QVERIFY(m_tree->setUp());
        G_bCommandLineMode = true;
    }
    // The fixture is deleted after tearDown. init() assigns a new one before the next run.
    void cleanup()
    {
        m_tree->tearDown();
        delete m_tree;
    }

    // The command line: the verdict, and the one log line that says why.
    void commandLineVerdict_data()
    {
        // The three type and route numbers go straight into the options. The code column is
        // compared with lErr, and the text column with both sErr and the log.
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("inType");
        QTest::addColumn<int>("outType");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");

        const QString doc = QStringLiteral("{d}/in/a.doc");
        // 6200 + 6200 = 12400 is more than the 12240 width, so no room is left. The reason quotes
        // both margins and the width.
        QTest::newRow("left and right reach the width")
            << margins(6200, 1440, 6200, 1440) << doc << 9 << 12 << 2 << kErrPageLeavesNoRoom
            << QStringLiteral("Page Setup: the left and right margins (lVyxPageMarginL 6200 + lVyxPageMarginR 6200 "
                              "twips) leave no room for text on a page 12240 twips wide (lVyxPageWidth).")
                   + kCorrectPage;
        // 6120 + 6120 = 12240 equals the width, and this is refused too: a sum equal to the page
        // dimension already counts as no room.
        QTest::newRow("left and right exactly the width")
            << margins(6120, 1440, 6120, 1440) << doc << 9 << 1 << 2 << kErrPageLeavesNoRoom
            << QStringLiteral("Page Setup: the left and right margins (lVyxPageMarginL 6120 + lVyxPageMarginR 6120 "
                              "twips) leave no room for text on a page 12240 twips wide (lVyxPageWidth).")
                   + kCorrectPage;
        // 6120 + 6119 = 12239 leaves one twip, and that passes. The limit is therefore a sum at or
        // above the dimension.
        QTest::newRow("left and right a twip inside") << margins(6120, 1440, 6119, 1440) << doc << 9 << 12 << 2 << 0
                                                      << QString();
        QTest::newRow("top and bottom exactly the height")
            << margins(1440, 7920, 1440, 7920) << doc << 9 << 12 << 2 << kErrPageLeavesNoRoom
            << QStringLiteral("Page Setup: the top and bottom margins (lVyxPageMarginT 7920 + lVyxPageMarginB 7920 "
                              "twips) leave no room for text on a page 15840 twips high (lVyxPageHeight).")
                   + kCorrectPage;
        // 7920 + 7919 = 15839 passes against the 15840 height. Zero left and right margins are
        // accepted as well.
        QTest::newRow("top and bottom a twip inside") << margins(0, 7920, 0, 7919) << doc << 9 << 12 << 2 << 0
                                                      << QString();
        // With width 0, a margin sum of 0 would also reach the width. The reason given is the
        // page-size one, so the size check answers first.
        QTest::newRow("no width") << margins(0, 0, 0, 0, 0) << doc << 9 << 12 << 2 << kErrPageLeavesNoRoom
                                  << QStringLiteral("Page Setup: a page needs a width and a height above 0 "
                                                    "(lVyxPageWidth 0, lVyxPageHeight 15840 twips).")
                                         + kCorrectPage;
        // A single negative margin is enough to refuse. The reason lists all four margins, not
        // only the bad one.
        QTest::newRow("negative margin")
            << margins(-1, 0, 0, 0) << doc << 9 << 12 << 2 << kErrPageLeavesNoRoom
            << QStringLiteral("Page Setup: a margin cannot be negative (lVyxPageMarginL -1, lVyxPageMarginT 0, "
                              "lVyxPageMarginR 0, lVyxPageMarginB 0 twips).")
                   + kCorrectPage;
        // The same margins as the first row, with the group flag off: the values stay on the form
        // but refuse nothing.
        Settings off = margins(6200, 1440, 6200, 1440);
        off.page = false;
        QTest::newRow("margins with the page group off") << off << doc << 9 << 12 << 2 << 0 << QString();
        // The same bad margins with input type 12 and output type 8 are not checked at all.
        QTest::newRow("margins, PDF input (no page laid out)")
            << margins(6200, 1440, 6200, 1440) << QStringLiteral("{d}/in/b.pdf") << 12 << 8 << 2 << 0 << QString();
        // With method 1 instead of 2, the same margins pass.
        QTest::newRow("margins, Word route") << margins(6200, 1440, 6200, 1440) << doc << 9 << 12 << 1 << 0
                                             << QString();

        // 63 × 2 + 1 = 127 bytes passes.
        QTest::newRow("open password of 127 bytes") << passwords(accents(63) + u'a') << doc << 9 << 12 << 2 << 0
                                                    << QString();
        // 128 bytes from 64 characters is refused, and the message says 128. The limit counts
        // UTF-8 bytes, not characters.
        QTest::newRow("open password of 64 accents")
            << passwords(accents(64)) << doc << 9 << 12 << 2 << kErrPdfPasswordTooLong << kOpenTooLong.arg(128);
        QTest::newRow("open password of 130 letters")
            << passwords(QString(130, u'a')) << doc << 9 << 12 << 2 << kErrPdfPasswordTooLong
            << kOpenTooLong.arg(130);
        // The open password is short, so the reason names only the permissions password.
        QTest::newRow("permissions password of 128 bytes")
            << passwords(QStringLiteral("open"), QString(128, u'p')) << doc << 9 << 12 << 2 << kErrPdfPasswordTooLong
            << kPermissionsTooLong.arg(128);
        QTest::newRow("permissions password of 127 bytes")
            << passwords(QStringLiteral("open"), QString(127, u'p')) << doc << 9 << 12 << 2 << 0 << QString();
        // 130 bytes is refused in the row above, but with the PDF group off it passes.
        Settings pdfOff = passwords(QString(130, u'a'));
        pdfOff.pdf = false;
        QTest::newRow("long password with the PDF group off") << pdfOff << doc << 9 << 12 << 2 << 0 << QString();
        // An output type of 1 on the same route does not check the passwords.
        QTest::newRow("long password, image output") << passwords(QString(130, u'a')) << doc << 9 << 1 << 2 << 0
                                                     << QString();
    }

    // Only refused rows go on to the report. The log comparison proves the file holds exactly the
    // one formatted line and nothing before it.
    void commandLineVerdict()
    {
        QFETCH(Settings, settings);
        QFETCH(QString, input);
        QFETCH(int, inType);
        QFETCH(int, outType);
        QFETCH(int, method);
        QFETCH(int, code);
        QFETCH(QString, text);

        MainFormState form;
        settings.applyTo(form);
        clsConversionOptions o;
        // Non-empty extra parameters are needed here. In the validation tests, blank ones are
        // refused with their own code before any of these checks.
        o.sExtraParams = kDefaultOptions;
        o.sOriginalFile = m_tree->path(input);
        o.lOriginalFileType = inType;
        o.sTargetFile = m_tree->path(QStringLiteral("{d}/out/"));
        o.lTargetFileType = outType;
        o.lConversionMethod = method;
        o.sLogFile = m_tree->path(QStringLiteral("{d}/run.log"));
        ValidateConversionOptions(form, o);
        QCOMPARE(o.lErr, code);
        if (code == 0)
            return;
        // The report fills sErr and writes the log line that are compared below.
        ReportConversionItemErrorCommandLine(o);
        QCOMPARE(o.sErr, text);
        QCOMPARE(testutil::readFile(o.sLogFile), LogFileLine(text).toUtf8() + "\n");
    }

    // The window does not add the task, says why, and asks no question
    // that could let it through (the output's extension does not match
    // its type here).
    void windowRefusesWithTheReason()
    {
        // The output is a .png given the Jpeg type, a mismatch the window would otherwise ask
        // about. 9000 + 9000 = 18000 is more than the 15840 height, so the page refusal comes
        // first.
        G_bCommandLineMode = false;
        MainFormState form;
        margins(1440, 9000, 1440, 9000).applyTo(form);
        clsConversionOptions o;
        o.sExtraParams = kDefaultOptions;
        o.sOriginalFile = m_tree->path(QStringLiteral("{d}/in/a.doc"));
        o.lOriginalFileType = filetype::Doc;
        o.sTargetFile = m_tree->path(QStringLiteral("{d}/out/a.png"));
        o.lTargetFileType = filetype::Jpeg;
        ValidateConversionOptions(form, o);
        QCOMPARE(o.lErr, kErrPageLeavesNoRoom);
        ScriptedPrompter prompter;
        // The confirmation refuses the task, and it leaves the page code in place rather than
        // replacing it with the mismatch.
        QVERIFY(!bConfirmConversionItemGUI(form, o, prompter));
        QCOMPARE(o.lErr, kErrPageLeavesNoRoom);
        // Exactly one text was shown, the page reason behind the refusal heading. No mismatch
        // question was asked.
        QCOMPARE(prompter.asked,
                 QStringList{QStringLiteral("Unable to add/update: \n\nPage Setup: the top and bottom margins "
                                            "(lVyxPageMarginT 9000 + lVyxPageMarginB 9000 twips) leave no room for "
                                            "text on a page 15840 twips high (lVyxPageHeight).")
                             + kCorrectPage});
    }
};

QTEST_GUILESS_MAIN(TestOverrideSettings)
#include "test_override_settings.moc"
