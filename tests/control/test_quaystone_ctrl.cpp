// The control against a word processor of the test's own: the result codes
// of a conversion with their texts and events, conversions onto the source
// and over an old output, the instance it holds, the PDF and password
// tests, its saved properties, and the same members by dispatch id.
#include "FakeWord.h"
#include "OfficeWordApplication.h"
#include "QuaystoneCtrl.h"
#include "QuaystoneDispatch.h"
#include "QuaystoneIds.h"
#include "TestUtil.h"

#include "dispatch/Dispatch.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A control on a fake word processor, with its events recorded.
struct Harness
{
    // Tests QuaystoneCtrl against FakeWordScript, a scripted word processor whose fields
    // (installed, version, openError, saveError, quitError, written, createFailures and more) each
    // test sets before calling the control. Each test then checks four things: the control's
    // return code, ErrorString, the OnError events recorded by Harness, and the fake's call log
    // and counters (calls, openDocuments, liveApplications). initTestCase points the configuration
    // and temporary folders into m_home before any control is made, so the default state-file path
    // and the PDF test's scratch file are predictable. Later functions also cover free helpers
    // without a control: WordSaveOptions, WordSourceLoadOptions, WordLevelForOfficeVersion and
    // OfficeWordAutomation. They also cover the same members reached by dispatch id.
    std::shared_ptr<FakeWordScript> word = std::make_shared<FakeWordScript>();
    QuaystoneCtrl ctrl{std::make_shared<FakeWordAutomation>(word)};
    QStringList events;

    // InitProperties runs before the OnError handler is set, so any event raised while the
    // properties are set up is not recorded.
    Harness()
    {
        ctrl.InitProperties();
        // Each event is recorded as "code:text". For example, code -2 with text T gives "-2:T",
        // the form the expected event lists in the data functions use.
        ctrl.OnError = [this](int code, const QString& text) { events << QStringLiteral("%1:%2").arg(code).arg(text); };
    }
};

// Lists only files, hidden and system ones included, with folders left out. The tests use it to
// prove no scratch or leftover file remains, and the expected list assumes QDir's default name
// order.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// QTest data columns and QFETCH need the type registered as a metatype. Without this, the optional
// error columns would not compile.
Q_DECLARE_METATYPE(std::optional<WordError>)

class TestQuaystoneCtrl : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the config and tmp folders named in the environment
    // stay valid for every test function.
    QTemporaryDir m_home;

private slots:
    // QtTest runs this once before the first test function, so every control made later already
    // sees the redirected folders.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The default state file and the PDF test's temporary file land in
        // folders of the test's own.
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        // The folder is made ahead of time because TMPDIR must name an existing folder.
        // testSaveAsPdf later requires it to be empty.
        QDir().mkpath(m_home.filePath("tmp"));
        qputenv("TMPDIR", m_home.filePath("tmp").toUtf8());
    }

    void resultCodes_data()
    {
        QTest::addColumn<QString>("source");   // "" for the existing one; "-" empty; "missing"
        QTest::addColumn<QString>("target");   // "" for out.pdf; "-" blank
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("version");
        QTest::addColumn<std::optional<WordError>>("openError");
        QTest::addColumn<std::optional<WordError>>("saveError");
        QTest::addColumn<bool>("quitFails");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("errorString"); // "{src}" is the source path
        QTest::addColumn<QStringList>("events");

        using E = std::optional<WordError>;
        const QString v16 = QStringLiteral("16.0");
        const QString missing = kSourceMissingText();
        const QString notOpened = quaystonetext::kNotOpened;
        const QString noWord = quaystonetext::kWordNotStarted;
        const QString noRelease = quaystonetext::kWordNotReleased;
        // An unset optional means the fake raises no error at that step.
        const E none;
        const E badPassword = WordError{wordautomation::BadPassword, QStringLiteral("The password is incorrect.")};
        const E damaged = WordError{wordautomation::CannotOpen, QStringLiteral("The file is damaged.")};
        const E diskFull = WordError{wordautomation::SaveFailed, QStringLiteral("No space left on the device.")};
        const E noExport = WordError{wordautomation::CommandFailed, QStringLiteral("The command failed.")};
        // A raw error number outside the named wordautomation codes. The row using it expects -10,
        // so an unknown number from the save still counts as a failure.
        const E serverFault = WordError{int(0x80010105), QStringLiteral("The server threw an exception.")};
        const E lost = WordError{wordautomation::OfficeLost, QStringLiteral("The office process ended.")};
        const E memory = WordError{wordautomation::OutOfMemory,
                                   QStringLiteral("The office used more than 3 GB of memory while loading it.")};

        // On success ErrorString reads a single space, not an empty string, and no event is
        // raised.
        QTest::newRow("success") << "" << "" << true << v16 << none << none << false << 0 << " " << QStringList();
        QTest::newRow("missing source") << "missing" << "" << true << v16 << none << none << false << -2
                                        << missing << QStringList{"-2:" + missing};
        // An empty source reports -2 like a missing file. The event text is built with an empty
        // path, so no "{src}" is left to replace.
        QTest::newRow("empty source: the existence test comes first")
            << "-" << "" << true << v16 << none << none << false << -2 << kSourceMissingText(QString())
            << QStringList{"-2:" + kSourceMissingText(QString())};
        // The blank target is three spaces (see resultCodes), not an empty string, and it yields
        // -8.
        QTest::newRow("blank target") << "" << "-" << true << v16 << none << none << false << -8
                                      << quaystonetext::kPathEmpty << QStringList{"-8:" + quaystonetext::kPathEmpty};
        QTest::newRow("no word processor: one event") << "" << "" << false << v16 << none << none << false << -3
                                                      << noWord << QStringList{"-3:" + noWord};
        QTest::newRow("wrong password") << "" << "" << true << v16 << badPassword << none << false << -10 << notOpened
                                        << QStringList{"-10:" + notOpened};
        QTest::newRow("damaged source") << "" << "" << true << v16 << damaged << none << false << -10 << notOpened
                                        << QStringList{"-10:" + notOpened};
        QTest::newRow("office past its memory on the open: the reason is named")
            << "" << "" << true << v16 << memory << none << false << -10 << memory->description
            << QStringList{"-10:" + memory->description};
        QTest::newRow("store fails") << "" << "" << true << v16 << none << diskFull << false << -10
                                     << diskFull->description << QStringList{"-10:" + diskFull->description};
        // The returned code and the event differ here. The call returns -11 with the PDF add-in
        // text, while the event carries -10 with the export error's own description.
        QTest::newRow("no PDF export after the open") << "" << "" << true << v16 << none << noExport << false << -11
                                                      << quaystonetext::kPdfAddInMissing
                                                      << QStringList{"-10:" + noExport->description};
        QTest::newRow("a server fault is no success") << "" << "" << true << v16 << none << serverFault << false << -10
                                                      << serverFault->description
                                                      << QStringList{"-10:" + serverFault->description};
        QTest::newRow("office lost while saving") << "" << "" << true << v16 << none << lost << false << -10
                                                  << lost->description << QStringList{"-10:" + lost->description};
        // Only the version differs from "wrong password". With "11.0" the call returns -9 and the
        // password-protection text, but the event is still -10 with the not-opened text.
        QTest::newRow("older word, wrong password") << "" << "" << true << "11.0" << badPassword << none << false << -9
                                                    << quaystonetext::kPasswordProtection
                                                    << QStringList{"-10:" + notOpened};
        QTest::newRow("older word, store fails: the conversion ends")
            << "" << "" << true << "11.0" << none << diskFull << false << -10 << diskFull->description
            << QStringList{"-10:" + diskFull->description};
        // quitsBeforeFailing lets the first two quits succeed, so only releasing the held instance
        // fails, giving -4.
        QTest::newRow("release fails") << "" << "" << true << v16 << none << none << true << -4 << noRelease
                                       << QStringList{"-4:" + noRelease};
        // When both steps fail the release code -4 is returned, but both events are raised in
        // order: the save's first, then the release's.
        QTest::newRow("store and release fail") << "" << "" << true << v16 << none << diskFull << true << -4 << noRelease
                                                << QStringList{"-10:" + diskFull->description, "-4:" + noRelease};
    }

    // One conversion per data row. It checks the code, the text, the events, and the state the run
    // leaves behind.
    void resultCodes()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, installed);
        QFETCH(QString, version);
        QFETCH(std::optional<WordError>, openError);
        QFETCH(std::optional<WordError>, saveError);
        QFETCH(bool, quitFails);
        QFETCH(int, result);
        QFETCH(QString, errorString);
        QFETCH(QStringList, events);

        QTemporaryDir dir;
        const QString existing = dir.filePath("in.docx");
        QVERIFY(testutil::writeFile(existing, "PK source"));
        // The source column is read three ways: empty means the real in.docx, "-" means a null
        // QString, and any other text means a path in the folder that was never written.
        QString src = source.isEmpty() ? existing : source == "-" ? QString() : dir.filePath("missing.docx");
        // "-" gives a path of three spaces, so the blank-target test is on whitespace rather than
        // on an empty string.
        const QString out = target == "-" ? QStringLiteral("   ") : dir.filePath("out.pdf");
        // The "{src}" placeholder from kSourceMissingText is replaced only now that the real
        // source path is known.
        errorString.replace(QStringLiteral("{src}"), src);
        for (QString& e : events)
            e.replace(QStringLiteral("{src}"), src);

        Harness h;
        h.word->installed = installed;
        h.word->version = version;
        h.word->openError = openError;
        h.word->saveError = saveError;
        if (quitFails) {
            // The installed test and the first of two instances quit; the
            // held one does not.
            h.word->quitError = WordError{-1, QStringLiteral("quit failed")};
            h.word->quitsBeforeFailing = 2;
        }

        QCOMPARE(h.ctrl.OpenWordSaveAs(src, out, quaystone::kWordFormatPdf), result);
        QCOMPARE(h.ctrl.ErrorString(), errorString);
        QCOMPARE(h.events, events);
        // Whatever happened, no document stays open and the source is
        // untouched.
        QCOMPARE(h.word->openDocuments, 0);
        // The fake must not change the source, whatever the row, so it always holds the bytes
        // written above.
        QCOMPARE(testutil::readFile(existing), QByteArray("PK source"));
        // The output is there when the save worked (a failed release
        // comes after it).
        QCOMPARE(QFileInfo::exists(out), result == 0 || (result == -4 && !saveError));
        // No conversion in these rows leaves anything counted in FilesJustCreatedCount.
        QCOMPARE(h.ctrl.FilesJustCreatedCount(), 0);
    }

    // The calls expected right after the open. Type 17 goes through the fixed-format export and 12
    // through saveas with an empty password. An .rtf source skips "convert", and "{d}" stands for
    // the test folder.
    void conversionCalls_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("calls"); // after the open
        QTest::newRow("PDF through the fixed-format export")
            << "a.docx" << 17 << QStringList{"track", "convert", "export {d}/out @17", "close"};
        QTest::newRow("another format through the save")
            << "a.docx" << 12 << QStringList{"track", "convert", "saveas {d}/out @12 pw=", "close"};
        QTest::newRow("an RTF source is never converted")
            << "a.rtf" << 17 << QStringList{"track", "export {d}/out @17", "close"};
    }

    void conversionCalls()
    {
        QFETCH(QString, source);
        QFETCH(int, type);
        QFETCH(QStringList, calls);
        QTemporaryDir dir;
        const QString input = dir.filePath(source);
        QVERIFY(testutil::writeFile(input, "source"));
        Harness h;
        QCOMPARE(h.ctrl.OpenWordSaveAs(input, dir.filePath("out"), type), 0);
        // The open uses kDummyPassword although no input password was set. Finding this call
        // anchors the comparison, so the installed test and instance calls before it do not
        // matter.
        const qsizetype open = h.word->calls.indexOf(QStringLiteral("open %1 pw=%2").arg(input, kDummyPassword));
        QVERIFY2(open >= 0, qPrintable(h.word->calls.join(u'|')));
        for (QString& c : calls)
            c.replace(QStringLiteral("{d}"), dir.path());
        // Only the calls.size() entries after the open are compared, so any later calls (a quit,
        // for instance) are ignored.
        QCOMPARE(h.word->calls.mid(open + 1, calls.size()), calls);
        // The dummy password stays in the property.
        QCOMPARE(h.ctrl.InputFile_PassWord(), kDummyPassword);
    }

    // An existing output must keep its old bytes when the save fails (-10). The target is
    // therefore not emptied or removed before a save succeeds.
    void anOldOutputSurvivesAFailedConversion()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath("in.docx");
        const QString out = dir.filePath("out.pdf");
        QVERIFY(testutil::writeFile(input, "source"));
        QVERIFY(testutil::writeFile(out, "old output"));
        Harness h;
        h.word->saveError = WordError{wordautomation::SaveFailed, QStringLiteral("cannot write")};
        QCOMPARE(h.ctrl.OpenWordSaveAs(input, out, 17), -10);
        QCOMPARE(testutil::readFile(out), QByteArray("old output"));
    }

    // "dotted" names the source as dir/./report.doc, a different string for the same file, so
    // matching it as the source takes more than string equality. "nothing written" has the fake
    // report success but write no bytes, which still gives -10.
    void conversionOntoTheSource_data()
    {
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("through"); // the path text naming the source as target
        QTest::addColumn<int>("result");
        QTest::newRow("replaced once complete") << false << QByteArray("converted") << "same" << 0;
        QTest::newRow("same file under another name") << false << QByteArray("converted") << "dotted" << 0;
        QTest::newRow("save fails: the source stays") << true << QByteArray("converted") << "same" << -10;
        QTest::newRow("nothing written: the source stays") << false << QByteArray() << "same" << -10;
    }

    void conversionOntoTheSource()
    {
        QFETCH(bool, saveFails);
        QFETCH(QByteArray, written);
        QFETCH(QString, through);
        QFETCH(int, result);
        QTemporaryDir dir;
        const QString source = dir.filePath("report.doc");
        QVERIFY(testutil::writeFile(source, "original"));
        // Owner read-write plus group read are set here, so the check further down can tell
        // whether replacing the file kept its permission bits.
        QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // A file of the user's with the name a fixed temporary name would take.
        QVERIFY(testutil::writeFile(source + ".krj", "the user's own file"));
        const QString target = through == "dotted" ? dir.path() + QStringLiteral("/./report.doc") : source;

        Harness h;
        h.word->written = written;
        if (saveFails)
            h.word->saveError = WordError{wordautomation::SaveFailed, QStringLiteral("cannot write")};
        QCOMPARE(h.ctrl.OpenWordSaveAs(source, target, 12), result);

        // The source changes only on success (0), and then holds exactly the bytes the fake wrote.
        // A failed or empty save leaves "original".
        QCOMPARE(testutil::readFile(source), result == 0 ? written : QByteArray("original"));
        QCOMPARE(testutil::readFile(source + ".krj"), QByteArray("the user's own file"));
        // Only the source and the user's .krj file remain, so no scratch file is left beside the
        // source in any row.
        QCOMPARE(filesIn(dir.path()), (QStringList{"report.doc", "report.doc.krj"}));
        // ReadOther is included in the mask so that a replacement carrying extra permission bits
        // would fail the comparison.
        QCOMPARE(QFile::permissions(source) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // It went through the save, PDF export or not.
        QCOMPARE(h.word->count(QStringLiteral("saveas ")), 1);
        QCOMPARE(h.word->openDocuments, 0);
    }

    void aWebAddressSkipsTheExistenceTest_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << "https://example.org/a.docx" << true;
        QTest::newRow("http in capitals") << "HTTP://example.org/a.docx" << true;
        // Text that merely contains "http" is not a web address, and the relative name "http.docx"
        // is not one either.
        QTest::newRow("a path holding http") << "/data/http-docs/a.docx" << false;
        QTest::newRow("a relative name") << "http.docx" << false;
    }

    void aWebAddressSkipsTheExistenceTest()
    {
        QFETCH(QString, source);
        QFETCH(bool, web);
        Harness h;
        QCOMPARE(h.ctrl.bLoadingFromSkyDrive(source), web);
        // Testing a path never starts the word processor.
        QCOMPARE(h.word->count(QStringLiteral("create")), web ? 3 : 0);
        QTemporaryDir dir;
        const int result = h.ctrl.OpenWordSaveAs(source, dir.filePath("out.pdf"), 17);
        // A web address skips the existence test, so the fake opens it and the call returns 0. A
        // local path that does not exist stops at -2 without any open.
        QCOMPARE(result, web ? 0 : -2);
        QCOMPARE(h.word->count(QStringLiteral("open ") + source), web ? 1 : 0);
    }

    void instanceHandling()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath("in.docx");
        QVERIFY(testutil::writeFile(input, "source"));
        Harness h;
        // The first acquisition: the installed test, then two instances, the
        // second one held.
        h.ctrl.SetOptimizeForSpeed(true);
        QVERIFY(h.ctrl.OptimizeForSpeed());
        // The first acquisition creates an instance and quits it (the installed test), then
        // creates two more and quits the first of them, leaving one live.
        QCOMPARE(h.word->calls.mid(0, 5), (QStringList{"create", "quit", "create", "create", "quit"}));
        QCOMPARE(h.word->liveApplications, 1);
        WordApplication* held = h.ctrl.HeldApplication();

        // Kept across conversions.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(h.ctrl.OpenWordSaveAs(input, dir.filePath(QStringLiteral("out%1.pdf").arg(i)), 17), 0);
        QCOMPARE(h.ctrl.HeldApplication(), held);
        // Three conversions add no create, so the held instance is reused rather than started
        // again.
        QCOMPARE(h.word->count("create"), 3);

        // One that stopped answering is replaced at the next conversion.
        static_cast<FakeWordApplication*>(held)->die();
        QCOMPARE(h.ctrl.OpenWordSaveAs(input, dir.filePath("after.pdf"), 17), 0);
        QVERIFY(h.ctrl.HeldApplication() != held);
        // The dead instance is replaced, which costs two more creates (3 to 5), and the conversion
        // still returns 0.
        QCOMPARE(h.word->count("create"), 5);

        // Speed off quits it.
        h.ctrl.SetOptimizeForSpeed(false);
        // Turning speed off releases the held instance at once, not at the next conversion.
        QVERIFY(!h.ctrl.HeldApplication());
        QCOMPARE(h.word->liveApplications, 0);

        // Without speed, every conversion quits its instance.
        QCOMPARE(h.ctrl.OpenWordSaveAs(input, dir.filePath("alone.pdf"), 17), 0);
        QCOMPARE(h.word->liveApplications, 0);
        // Without a held instance, the conversion's own instance is quit as its last call.
        QVERIFY(h.word->calls.endsWith(QStringLiteral("quit")));
    }

    // Destroying the control must quit the instance it holds. The inner scope ends the control
    // before the two checks that follow it.
    void theControlQuitsWhatItHoldsWhenItGoes()
    {
        auto word = std::make_shared<FakeWordScript>();
        {
            QuaystoneCtrl ctrl(std::make_shared<FakeWordAutomation>(word));
            ctrl.InitProperties();
            ctrl.SetOptimizeForSpeed(true);
            QCOMPARE(word->liveApplications, 1);
        }
        QCOMPARE(word->liveApplications, 0);
        QVERIFY(word->calls.endsWith(QStringLiteral("quit")));
    }

    void withoutAWordProcessor()
    {
        Harness h;
        h.word->installed = false;
        h.ctrl.SetOptimizeForSpeed(true);
        // Speed cannot be switched on without a word processor: the setter is refused and a single
        // -3 event is raised.
        QVERIFY(!h.ctrl.OptimizeForSpeed());
        QVERIFY(!h.ctrl.WordIsInstalled());
        QCOMPARE(h.ctrl.WordVersion(), 0.0);
        QCOMPARE(h.events, QStringList{"-3:" + quaystonetext::kWordNotStarted});
        // Asked once: installing one later changes nothing for this control.
        h.word->installed = true;
        QVERIFY(!h.ctrl.WordIsInstalled());
        QCOMPARE(h.word->count("create"), 1);
        // TestSaveAsPDF also relies on the remembered answer and returns -3 without starting
        // anything.
        QCOMPARE(h.ctrl.TestSaveAsPDF(), -3);
    }

    void versionAndBuild_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<double>("wordVersion");
        QTest::addColumn<int>("wordBuild");
        // The build number is the last dot- or comma-separated part ("16.0.4266.1001" gives 1001,
        // "7,4,7,2" gives 2). A version read as "160" comes back as 16.0.
        QTest::newRow("dotted") << "16.0" << "16.0.4266.1001" << 16.0 << 1001;
        QTest::newRow("read with the wrong separator") << "160" << "7,4,7,2" << 16.0 << 2;
        // A build with no separator ("12"), or a last part that is not a number ("beta"), gives 0.
        QTest::newRow("no dot in the build") << "12.0" << "12" << 12.0 << 0;
        QTest::newRow("a build that is no number") << "15.0" << "15.0.beta" << 15.0 << 0;
    }

    void versionAndBuild()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(double, wordVersion);
        QFETCH(int, wordBuild);
        Harness h;
        h.word->version = version;
        h.word->build = build;
        QCOMPARE(h.ctrl.WordVersion(), wordVersion);
        QCOMPARE(h.ctrl.WordBuild(), wordBuild);
        // The create count after the first reads. The second reads must not raise it, which shows
        // both values are remembered per control.
        const int created = h.word->count("create");
        // Asked of the word processor once per control.
        QCOMPARE(h.ctrl.WordVersion(), wordVersion);
        QCOMPARE(h.ctrl.WordBuild(), wordBuild);
        QCOMPARE(h.word->count("create"), created);
        QVERIFY(h.events.isEmpty());
    }

    void aFailedVersionReadIsTriedAgain()
    {
        Harness h;
        QVERIFY(h.ctrl.WordIsInstalled());
        // WordIsInstalled has already been answered and remembered, so the next create fails
        // inside the version read instead.
        h.word->createFailures = 1;
        // The failed read gives 0.0 and one -3 event, but it is not remembered: the next read
        // creates again and gets 16.0.
        QCOMPARE(h.ctrl.WordVersion(), 0.0);
        QCOMPARE(h.events, QStringList{"-3:" + quaystonetext::kWordNotStarted});
        QCOMPARE(h.ctrl.WordVersion(), 16.0);
    }

    void hideWordIfVisible()
    {
        Harness h;
        // Speed is on so there is a held instance whose visibility can be tested.
        h.ctrl.SetOptimizeForSpeed(true);
        h.word->visible = true;
        // The call returns false even when it hid a visible window, and again when nothing was
        // visible, while the fake's visible flag does go false.
        QCOMPARE(h.ctrl.HideWordIfVisible(), false);
        QVERIFY(!h.word->visible);
        QCOMPARE(h.ctrl.HideWordIfVisible(), false);
    }

    void testSaveAsPdf_data()
    {
        QTest::addColumn<std::optional<WordError>>("saveError");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("quitFails");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("errorString");
        using E = std::optional<WordError>;
        // A save that reports no error but writes no bytes still fails with -1, and ErrorString
        // stays " ".
        QTest::newRow("saves PDF") << E() << QByteArray("%PDF") << false << 0 << " ";
        QTest::newRow("saves without error but writes nothing") << E() << QByteArray() << false << -1 << " ";
        QTest::newRow("save fails") << E(WordError{wordautomation::SaveFailed, "cannot save"}) << QByteArray("%PDF")
                                    << false << -1 << "cannot save";
        // A failed save gives -1, but a failed command gives -11, both with the error's
        // description as ErrorString. OpenWordSaveAs returns -10 for the same save failure.
        QTest::newRow("no PDF export") << E(WordError{wordautomation::CommandFailed, "command failed"})
                                       << QByteArray("%PDF") << false << -11 << "command failed";
        QTest::newRow("release fails") << E() << QByteArray("%PDF") << true << -4 << quaystonetext::kWordNotReleased;
    }

    void testSaveAsPdf()
    {
        QFETCH(std::optional<WordError>, saveError);
        QFETCH(QByteArray, written);
        QFETCH(bool, quitFails);
        QFETCH(int, result);
        QFETCH(QString, errorString);
        Harness h;
        h.word->saveError = saveError;
        h.word->written = written;
        if (quitFails) {
            h.word->quitError = WordError{-1, QStringLiteral("quit failed")};
            h.word->quitsBeforeFailing = 2;
        }
        QCOMPARE(h.ctrl.TestSaveAsPDF(), result);
        QCOMPARE(h.ctrl.ErrorString(), errorString);
        // No event, and nothing left in the temporary folder.
        QVERIFY(h.events.isEmpty());
        // The scratch document is removed whatever the outcome, leaving the TMPDIR folder from
        // initTestCase empty.
        QCOMPARE(filesIn(m_home.filePath("tmp")), QStringList());
        // The test goes through saveas with format 17, not through the export that OpenWordSaveAs
        // uses. With no saveas call, value(0) is "" and the checks below fail, printing it.
        const QString save = h.word->calls.filter(QStringLiteral("saveas ")).value(0);
        // The saved path is the second space-separated field of the call, and its file name must
        // start with "Del".
        QVERIFY2(QFileInfo(save.section(u' ', 1, 1)).fileName().startsWith(QLatin1String("Del")), qPrintable(save));
        QVERIFY2(save.contains(QLatin1String(".DOC @17")), qPrintable(save));
        QCOMPARE(h.word->openDocuments, 0);
    }

    void wordDocIsPasswordProtected_data()
    {
        QTest::addColumn<std::optional<WordError>>("openError");
        QTest::addColumn<bool>("isProtected");
        QTest::addColumn<QString>("errorString");
        using E = std::optional<WordError>;
        QTest::newRow("opens") << E() << false << " ";
        QTest::newRow("wants a password") << E(WordError{wordautomation::BadPassword, "password"}) << true << " ";
        // Any open failure other than a wrong password also answers true, and only then is the
        // error written to ErrorString. A wrong password leaves " ".
        QTest::newRow("missing file") << E(WordError{wordautomation::FileNotFound, "not found"}) << true << "5174:not found";
    }

    void wordDocIsPasswordProtected()
    {
        QFETCH(std::optional<WordError>, openError);
        QFETCH(bool, isProtected);
        QFETCH(QString, errorString);
        Harness h;
        h.word->openError = openError;
        QCOMPARE(h.ctrl.WordDocIsPasswordProtected(QStringLiteral("/in/a.docx")), isProtected);
        QCOMPARE(h.ctrl.ErrorString(), errorString);
        // The check opens the file with the dummy password, so a document with a real password
        // fails the open instead of being read.
        QVERIFY(h.word->calls.contains(QStringLiteral("open /in/a.docx pw=") + kDummyPassword));
        QCOMPARE(h.word->openDocuments, 0);
        QVERIFY(h.events.isEmpty());
    }

    void savedProperties_data()
    {
        QTest::addColumn<QVariantMap>("bag"); // empty: placed new on a form
        QTest::addColumn<QString>("stateFile"); // "default" for the default path
        QTest::addColumn<QString>("errorString");
        QVariantMap program{{"msStateFile", "/usr/QSTX.INI"}, {"bUseStateFile", true}};
        QVariantMap off{{"msStateFile", "/usr/QSTX.INI"}, {"bUseStateFile", false}};
        QTest::newRow("new on a form") << QVariantMap() << "default" << " ";
        // Only the program's own bag leaves ErrorString empty. The other rows leave " ".
        QTest::newRow("the program's form") << program << "/usr/QSTX.INI" << "";
        QTest::newRow("saved without the state file") << off << "default" << " ";
        QTest::newRow("saved with nothing") << QVariantMap{{"other", 1}} << "default" << " ";
    }

    void savedProperties()
    {
        QFETCH(QVariantMap, bag);
        QFETCH(QString, stateFile);
        QFETCH(QString, errorString);
        QuaystoneCtrl ctrl(std::make_shared<FakeWordAutomation>(std::make_shared<FakeWordScript>()));
        if (bag.isEmpty())
            ctrl.InitProperties();
        else
            ctrl.ReadProperties(bag);
        // The default path lies under XDG_CONFIG_HOME, which initTestCase pointed at
        // m_home/config.
        const QString expected = stateFile == "default"
            ? m_home.filePath(QStringLiteral("config/Kestrova, Inc/Quaystone/Quaystone.INI")) : stateFile;
        QCOMPARE(ctrl.StateFile(), expected);
        // UseStateFile is true in all four rows, even when the bag stored false, and
        // WriteProperties writes true back.
        QVERIFY(ctrl.UseStateFile());
        QCOMPARE(ctrl.ErrorString(), errorString);
        QCOMPARE(ctrl.WriteProperties(), (QVariantMap{{"msStateFile", expected}, {"bUseStateFile", true}}));
        QVERIFY(!ctrl.OptimizeForSpeed());
        QVERIFY(!ctrl.Verbose());
    }

    void membersByDispatchId()
    {
        auto word = std::make_shared<FakeWordScript>();
        // The control is reached only through the dispatch client, which calls members by id the
        // way an automation caller would.
        DispatchClient control(ExposeDispatchTarget(MakeQuaystoneDispatchTarget(std::make_shared<FakeWordAutomation>(word))));
        QStringList events;
        control.Advise([&](int dispid, const QVariantList& args) {
            // The only event the control sends is OnError. It arrives as two arguments, code then
            // text, formatted like Harness's events.
            QCOMPARE(dispid, quaystone::dispid::OnError);
            events << QStringLiteral("%1:%2").arg(args.value(0).toInt()).arg(args.value(1).toString());
        });
        // InitNew stands for a control placed new on a form, as InitProperties does in Harness.
        control.InitNew();
        namespace id = quaystone::dispid;

        // Every read-write property keeps what was put, and only that.
        const QList<QPair<int, QVariant>> properties = {
            {id::Verbose, true}, {id::StateFile, "/x/state.ini"}, {id::UseStateFile, false},
            {id::ErrorString, "text"}, {id::OutputFile_PassWord, "out"}, {id::OutputFile_PassWord_TW, "out-tw"},
            {id::InputFile_PassWord, "in"}, {id::InputFile_PassWord_TW, "in-tw"},
            {id::InputFileTemplate_PassWord, "tpl"}, {id::InputFileTemplate_PassWord_TW, "tpl-tw"},
            {id::ConvertSpecificPages, "1-3"}};
        for (const auto& [dispid, value] : properties)
            control.Put(dispid, value);
        for (const auto& [dispid, value] : properties)
            QCOMPARE(control.Get(dispid), value);
        // Setting and reading the properties never calls the word processor.
        QVERIFY(word->calls.isEmpty());

        QCOMPARE(control.Get(id::WordVersion).toDouble(), 16.0);
        QCOMPARE(control.Get(id::WordBuild).toInt(), 1001);
        QCOMPARE(control.Call(id::WordIsInstalled).toBool(), true);
        QCOMPARE(control.Call(id::HideWordIfVisible).toBool(), false);
        QCOMPARE(control.Call(id::StateFileSave), QVariant());
        QCOMPARE(control.Call(id::StateFileLoad), QVariant());
        QCOMPARE(control.Get(id::FilesJustCreatedCount).toInt(), 0);
        // A missing source reaches the caller as -2 and raises one OnError event with the path in
        // its text.
        QCOMPARE(control.Call(id::OpenWordSaveAs, {"/no/such.docx", "/out/x.pdf", 17}).toInt(), -2);
        QCOMPARE(events, QStringList{"-2:" + kSourceMissingText(QStringLiteral("/no/such.docx"))});
        control.Put(id::OptimizeForSpeed, true);
        QCOMPARE(control.Get(id::OptimizeForSpeed).toBool(), true);
        QCOMPARE(control.Call(id::TestSaveAsPDF).toInt(), 0);

        // Failures of the call itself.
        auto code = [&](auto&& call) {
            try {
                call();
            } catch (const DispatchError& e) {
                return e.code();
            }
            return int32_t(0);
        };
        // An argument the member rejects while it runs is reported as an exception from inside the
        // call, not as an argument error.
        QCOMPARE(code([&] { control.Call(id::FilesJustCreated, {1}); }), DISPATCH_E_EXCEPTION);
        // Putting a read-only property is reported as no such member, as is the unknown id below.
        QCOMPARE(code([&] { control.Put(id::WordVersion, 12.0); }), DISPATCH_E_MEMBERNOTFOUND);
        QCOMPARE(code([&] { control.Call(0x60030099); }), DISPATCH_E_MEMBERNOTFOUND);
        // Two arguments where three are needed give the parameter-count error, and a text where a
        // number is needed gives the type error.
        QCOMPARE(code([&] { control.Call(id::OpenWordSaveAs, {"a", "b"}); }), DISPATCH_E_BADPARAMCOUNT);
        QCOMPARE(code([&] { control.Call(id::OpenWordSaveAs, {"a", "b", "pdf"}); }), DISPATCH_E_TYPEMISMATCH);

        // Save returns the state-file values put through dispatch, including UseStateFile false.
        // This contrasts with savedProperties, where a bag's false is not kept.
        QCOMPARE(control.Save(), (QVariantMap{{"msStateFile", "/x/state.ini"}, {"bUseStateFile", false}}));
    }

    void textFileMembersPassThrough()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.txt");
        const QString b = dir.filePath("b.txt");
        QVERIFY(testutil::writeFile(a, "one\n\n  \ntwo\n"));
        QVERIFY(testutil::writeFile(b, "start\n"));
        QVERIFY(testutil::writeFile(dir.filePath("u.txt"), QByteArray("\xFF\xFEh\0i\0", 6)));
        Harness h;
        QCOMPARE(h.ctrl.ConcatenateTwoTextFiles(a, b), 0);
        // The whole of a is appended after b's existing text, empty and blank lines included.
        QCOMPARE(testutil::readFile(b), QByteArray("start\none\n\n  \ntwo\n"));
        QCOMPARE(h.ctrl.ConcatenateTwoTextFilesEx(a, b, 1, 0), 0);
        // With these arguments the second append puts a form feed between b's earlier text and
        // a's.
        QVERIFY(testutil::readFile(b).contains("\ntwo\n\x0Cone\n"));
        QCOMPARE(h.ctrl.DeleteEmptyLinesFromTextFile(a, dir.filePath("c.txt")), 0);
        // Lines that are empty or hold only spaces are dropped: "one\n\n  \ntwo\n" becomes
        // "one\ntwo\n".
        QCOMPARE(testutil::readFile(dir.filePath("c.txt")), QByteArray("one\ntwo\n"));
        // u.txt starts with the UTF-16 little-endian byte order mark FF FE. Plain ASCII, and a
        // file that does not exist, both answer false.
        QVERIFY(h.ctrl.IsFileUnicode(dir.filePath("u.txt")));
        QVERIFY(!h.ctrl.IsFileUnicode(a));
        QVERIFY(!h.ctrl.IsFileUnicode(dir.filePath("missing.txt")));
        // A failure of the routines is their own code; the control adds
        // nothing and never asks the word processor.
        QVERIFY(h.ctrl.ConcatenateTwoTextFiles(dir.filePath("missing.txt"), b) != 0);
        QCOMPARE(h.ctrl.ErrorString(), QStringLiteral(" "));
        QVERIFY(h.events.isEmpty());
        QVERIFY(h.word->calls.isEmpty());
    }

    void saveFormats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("office"); // OfficeOutputFormat, -1 refused
        // Several numbers share an office format: 2 and 3 give Text, 8 and 10 give Html, 12 and 16
        // give Docx.
        QTest::newRow("0 DOC") << 0 << int(OfficeOutputFormat::Doc);
        QTest::newRow("2 text") << 2 << int(OfficeOutputFormat::Text);
        QTest::newRow("3 text with line breaks") << 3 << int(OfficeOutputFormat::Text);
        QTest::newRow("6 RTF") << 6 << int(OfficeOutputFormat::Rtf);
        QTest::newRow("7 Unicode text") << 7 << int(OfficeOutputFormat::UnicodeText);
        QTest::newRow("8 HTML") << 8 << int(OfficeOutputFormat::Html);
        QTest::newRow("10 filtered HTML") << 10 << int(OfficeOutputFormat::Html);
        QTest::newRow("12 DOCX") << 12 << int(OfficeOutputFormat::Docx);
        QTest::newRow("13 DOCM") << 13 << int(OfficeOutputFormat::Docm);
        QTest::newRow("16 default DOCX") << 16 << int(OfficeOutputFormat::Docx);
        QTest::newRow("17 PDF") << 17 << int(OfficeOutputFormat::Pdf);
        QTest::newRow("23 ODT") << 23 << int(OfficeOutputFormat::Odt);
        for (int refused : {-1, 1, 4, 9, 11, 14, 18, 19, 24, 99})
            QTest::addRow("%d refused", refused) << refused << -1;
    }

    void saveFormats()
    {
        QFETCH(int, format);
        QFETCH(int, office);
        try {
            // A refused number makes WordSaveOptions throw a WordError instead of returning
            // options, which the catch below checks.
            const OfficeSaveOptions options = WordSaveOptions(format, QStringLiteral("pw"), QString());
            QCOMPARE(int(options.format), office);
            // The open password goes where the format keeps one.
            QCOMPARE(format == 17 ? options.pdf.openPassword : options.documentPassword, QStringLiteral("pw"));
        } catch (const WordError& e) {
            QCOMPARE(office, -1);
            QCOMPARE(e.number, wordautomation::BadArgument);
            // The message names the refused number and lists the offered formats, "23 ODT" among
            // them.
            QVERIFY2(e.description.contains(QStringLiteral("save format %1 is not offered").arg(format))
                         && e.description.contains(QLatin1String("23 ODT")),
                     qPrintable(e.description));
        }
    }

    void aPasswordToModifyIsRefused()
    {
        try {
            // A password to modify is refused with BadArgument even for an accepted format such as
            // 12.
            WordSaveOptions(12, QString(), QStringLiteral("modify"));
            QFAIL("accepted");
        } catch (const WordError& e) {
            QCOMPARE(e.number, wordautomation::BadArgument);
        }
    }

    void loadFilters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format"); // OfficeInputFormat
        const int wp = int(OfficeInputFormat::WordProcessing);
        const int text = int(OfficeInputFormat::Text);
        const int html = int(OfficeInputFormat::Html);
        const int xml = int(OfficeInputFormat::Xml);
        QTest::newRow("DOCX") << "a.docx" << QByteArray("PK\x03\x04rest") << wp;
        QTest::newRow("DOC") << "a.doc" << QByteArray("\xD0\xCF\x11\xE0rest") << wp;
        QTest::newRow("RTF") << "a.rtf" << QByteArray("{\\rtf1 x}") << wp;
        QTest::newRow("HTML by its extension") << "a.htm" << QByteArray("<p>x</p>") << html;
        // The bytes win over the extension: leading spaces followed by an HTML doctype make HTML
        // even under a .doc name.
        QTest::newRow("HTML by its bytes") << "a.doc" << QByteArray("  <!DOCTYPE html><html><body>x") << html;
        QTest::newRow("8-bit text") << "a.txt" << QByteArray("caf\xE9\n") << text;
        // A UTF-16 mark makes text under a name that is no document type, but under .docx the same
        // bytes stay word processing (see below).
        QTest::newRow("UTF-16 text by its mark") << "a.dat" << QByteArray("\xFF\xFEh\0", 4) << text;
        QTest::newRow("text of a log") << "a.log" << QByteArray("line\n") << text;
        QTest::newRow("style sheet") << "a.css" << QByteArray("p { color: red }\n") << text;
        QTest::newRow("XML") << "a.xml" << QByteArray("<?xml version=\"1.0\"?><a/>") << xml;
        QTest::newRow("XML under a name of no known type") << "a.feed" << QByteArray("<?xml version=\"1.0\"?><a/>") << xml;
        QTest::newRow("binary of another kind") << "a.wpd" << QByteArray("\xFFWPC\0\0\0", 7) << wp;
        // Only a text type is read as plain text: anything else goes to
        // the office's detection, which opens word-processing documents
        // alone, so a PDF or a line of text never becomes a document.
        const QByteArray pdf("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
        QTest::newRow("PDF under a DOCX name") << "a.docx" << pdf << wp;
        QTest::newRow("PDF under a text name") << "a.txt" << pdf << wp;
        QTest::newRow("PDF under a web page's name") << "a.html" << pdf << wp;
        QTest::newRow("PDF under an XML name") << "a.xml" << pdf << wp;
        QTest::newRow("text line under a DOCX name") << "a.docx" << QByteArray("A plain text line\n") << wp;
        QTest::newRow("text line under a DOC name") << "a.DOC" << QByteArray("A plain text line\n") << wp;
        QTest::newRow("text line under an RTF name") << "a.rtf" << QByteArray("A plain text line\n") << wp;
        QTest::newRow("text line under a DOCM name") << "a.docm" << QByteArray("A plain text line\n") << wp;
        QTest::newRow("UTF-16 text under a DOCX name") << "a.docx" << QByteArray("\xFF\xFEh\0", 4) << wp;
        QTest::newRow("text under a name of no text type") << "readme" << QByteArray("plain words\n") << wp;
        QTest::newRow("empty DOCX") << "a.docx" << QByteArray() << wp;
        // A NUL byte keeps a .txt file from being read as plain text.
        QTest::newRow("bytes with a NUL under a text name") << "a.txt" << QByteArray("ab\0cd", 5) << wp;
        QTest::newRow("DOCX under a text name") << "a.txt" << QByteArray("PK\x03\x04rest") << wp;
        QTest::newRow("RTF under a web page's name") << "a.htm" << QByteArray("{\\rtf1 x}") << wp;
    }

    void loadFilters()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        QTemporaryDir dir;
        QVERIFY(testutil::writeFile(dir.filePath(name), bytes));
        // The options are worked out from both the file name and the bytes read at that path,
        // which is why the file is written first.
        const OfficeLoadOptions options = WordSourceLoadOptions(dir.filePath(name));
        QCOMPARE(int(options.format), format);
        // The character set is the office's to find from the bytes.
        QVERIFY(options.textEncoding.isEmpty());
    }

    void compatibilityLevel_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("level");
        // Office 7.4 and 24.2 both map to level "16.0", while 6.4 and an empty version give no
        // level.
        QTest::newRow("7.4") << "7.4.7.2" << "16.0";
        QTest::newRow("24.2") << "24.2.0.3" << "16.0";
        QTest::newRow("6.4 is too old") << "6.4.7.2" << "";
        QTest::newRow("none") << "" << "";
    }

    void compatibilityLevel()
    {
        QFETCH(QString, office);
        QFETCH(QString, level);
        QCOMPARE(WordLevelForOfficeVersion(office), level);
    }

    void noOfficeProgramMeansNoApplication()
    {
        OfficeWordAutomation automation;
        // A program path that does not exist, so CreateApplication must throw CannotCreate with
        // that path in its description.
        automation.SetProgram(QStringLiteral("/nonexistent/soffice.bin"));
        try {
            automation.CreateApplication();
            QFAIL("made an application");
        } catch (const WordError& e) {
            QCOMPARE(e.number, wordautomation::CannotCreate);
            QVERIFY2(e.description.contains(QLatin1String("/nonexistent/soffice.bin")), qPrintable(e.description));
        }
        QuaystoneCtrl ctrl(std::make_shared<OfficeWordAutomation>(automation));
        ctrl.InitProperties();
        // A control on an automation that cannot create an application reports no word processor
        // installed.
        QVERIFY(!ctrl.WordIsInstalled());
    }

private:
    // The expected source-missing text is kSourceMissing, two CRs, then the path. The default
    // "{src}" is replaced in resultCodes once the real path is known.
    static QString kSourceMissingText(const QString& source = QStringLiteral("{src}"))
    {
        return quaystonetext::kSourceMissing + QStringLiteral("\r\r") + source;
    }
};

// Runs the tests with a core application and no GUI, which is all a control with a scripted word
// processor needs.
QTEST_GUILESS_MAIN(TestQuaystoneCtrl)
#include "test_quaystone_ctrl.moc"
