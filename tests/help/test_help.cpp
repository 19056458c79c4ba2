/*
 * Checks how help requests are routed. ShowHelpTopic opens the local HTML page for a context when
 * the data folder has one. Otherwise it falls back to an online topic page, or to the online start
 * page, and hands every address to the registered HelpOpener, which here is a recorder.
 * InitHelpFile must run after TESSAVIEW_DATA_DIR and TESSAVIEW_HELP_SITE are set, because
 * G_sHelpFilePath and G_sOnlineHelpPage come out of it. init and cleanup reset the recorder and
 * both variables around each test. The shipped pages are also checked for links that lead nowhere.
 */
#include "core/Help.h"
#include "core/InstalledData.h"
#include "help/HelpOpener.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The data folder of the source tree, fixed at build time; the tests point TESSAVIEW_DATA_DIR at
// it, and InstalledDataFolder falls back to it when that variable names a folder that does not
// exist.
const QString kSourceData = QStringLiteral(TESSAVIEW_SOURCE_DIR "/data");

// Records every address instead of starting a browser; can refuse local
// pages to stand for a system without a browser for files.
class RecordingOpener : public HelpOpener
{
public:
    // Appends the address before deciding, so a refused page still shows in opened; the result is
    // false only when refuseLocalPages is set and the address is a local file, which the help code
    // sees as a failed open.
    bool open(const QUrl& url) override
    {
        opened << url;
        return !(refuseLocalPages && url.isLocalFile());
    }
    QList<QUrl> opened;
    bool refuseLocalPages = false;
};

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT
private:
    // One recorder for the whole test object; init resets it by assignment rather than replacing
    // it, so the address handed to SetHelpOpener stays the same.
    RecordingOpener opener;

    // The variable is set before InitHelpFile because InitHelpFile is what picks up the data
    // folder, as choosesTheHelpFolderByLanguage shows.
    void useDataFolder(const QString& folder, const QString& language = QStringLiteral("English"))
    {
        qputenv("TESSAVIEW_DATA_DIR", folder.toUtf8());
        InitHelpFile(language);
    }

private slots:
    void init()
    {
        // Clears the opened list and refuseLocalPages left by the previous test or data row.
        opener = RecordingOpener();
        SetHelpOpener(&opener);
    }

    void cleanup()
    {
        // Unregisters the recorder and clears both variables so the next InitHelpFile starts from
        // the defaults; onlineAddressesFollowTheConfiguredSite relies on TESSAVIEW_HELP_SITE being
        // unset for its first comparison.
        SetHelpOpener(nullptr);
        qunsetenv("TESSAVIEW_DATA_DIR");
        qunsetenv("TESSAVIEW_HELP_SITE");
    }

    // Japanese has pages of its own, one for each topic.
    void opensTheLocalPageOfTheContext_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("page");
        // Each language gets the same five contexts; the /? switch and the command-line button
        // share one page, and the help menu opens the folder's index.html.
        for (const char* language : {"English", "Japanese"}) {
            const QString folder = QString::fromLatin1(language) == QLatin1String("Japanese") ? "/help-jp/" : "/help/";
            QTest::addRow("%s, program options", language) << language << helpcontext::ProgramOptions
                                                           << folder + "program-options.html";
            QTest::addRow("%s, /? switch", language) << language << helpcontext::CommandLine << folder + "command-line.html";
            QTest::addRow("%s, command-line button", language) << language << helpcontext::UsingTheCommandLine
                                                               << folder + "command-line.html";
            QTest::addRow("%s, search and replace", language) << language << helpcontext::SearchAndReplace
                                                              << folder + "search-and-replace.html";
            QTest::addRow("%s, help menu", language) << language << helpcontext::HelpFile << folder + "index.html";
        }
    }

    void opensTheLocalPageOfTheContext()
    {
        QFETCH(QString, language);
        QFETCH(int, context);
        QFETCH(QString, page);
        useDataFolder(kSourceData, language);
        // An online topic address is passed but must not be used while the local page exists:
        // exactly one address, the local file, is expected.
        ShowHelpTopic(context, QStringLiteral("https://help.example.org/topic.htm"));

        const QString expected = kSourceData + page;
        // Checked first so a page missing from the source tree fails with its path instead of a
        // list mismatch.
        QVERIFY2(QFile::exists(expected), qPrintable(expected));
        QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(expected)});
    }

    void fallsBackToTheOnlinePage_data()
    {
        QTest::addColumn<bool>("emptyHelpFolder");
        QTest::addColumn<bool>("refuseLocalPages");
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("topicPage");
        QTest::addColumn<bool>("expectStartPage");
        QTest::addColumn<int>("openCalls");

        // Rows cover a help folder with no pages and context 4711, which no page belongs to; in
        // both the topic page is opened if one is given, the online start page if it is empty,
        // with exactly one open call.
        const QString topic = QStringLiteral("https://help.example.org/QVIM/Topic.htm");
        QTest::newRow("local page missing") << true << false << helpcontext::CommandLine << topic << false << 1;
        QTest::newRow("local page missing, no topic page")
            << true << false << helpcontext::CommandLine << QString() << true << 1;
        QTest::newRow("unknown context") << false << false << 4711 << topic << false << 1;
        QTest::newRow("unknown context, no topic page") << false << false << 4711 << QString() << true << 1;
    }

    void fallsBackToTheOnlinePage()
    {
        QFETCH(bool, emptyHelpFolder);
        QFETCH(bool, refuseLocalPages);
        QFETCH(int, context);
        QFETCH(QString, topicPage);
        QFETCH(bool, expectStartPage);
        QFETCH(int, openCalls);

        QTemporaryDir data;
        // The help subfolder exists but is empty, so the folder is found while every local page is
        // missing.
        QVERIFY(QDir(data.path()).mkdir(QStringLiteral("help")));
        useDataFolder(emptyHelpFolder ? data.path() : kSourceData);
        opener.refuseLocalPages = refuseLocalPages;

        ShowHelpTopic(context, topicPage);

        QCOMPARE(opener.opened.size(), openCalls);
        // The last address opened is the start page when no topic page was given, else the topic
        // page, and never a local file.
        const QUrl expected(expectStartPage ? G_sOnlineHelpPage : topicPage);
        QCOMPARE(opener.opened.last(), expected);
        QVERIFY(!expected.isLocalFile());
    }

    // A local page that no program could show is not followed by the online
    // page, which would go to the same program: the page is tried once.
    void aLocalPageNoProgramShowsIsTriedOnce()
    {
        useDataFolder(kSourceData);
        opener.refuseLocalPages = true;
        ShowHelpTopic(helpcontext::ProgramOptions, QStringLiteral("https://help.example.org/QVIM/Topic.htm"));
        // open returned false for the local page, yet the list holds only that page.
        QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(kSourceData + "/help/program-options.html")});
    }

    void choosesTheHelpFolderByLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("folder");
        // The match is case-sensitive: only the exact word Japanese selects help-jp; any other
        // text, an empty language included, selects help.
        QTest::newRow("English") << "English" << "/help";
        QTest::newRow("Japanese") << "Japanese" << "/help-jp";
        QTest::newRow("japanese in other case") << "japanese" << "/help";
        QTest::newRow("no language yet") << "" << "/help";
    }

    void choosesTheHelpFolderByLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, folder);
        qputenv("TESSAVIEW_DATA_DIR", kSourceData.toUtf8());
        InitHelpFile(language);
        QCOMPARE(G_sHelpFilePath, kSourceData + folder);
    }

    void onlineAddressesFollowTheConfiguredSite()
    {
        InitHelpFile(QString());
        // With no site variable the start page is kDefaultOnlineHelpSite followed by a fixed path.
        QCOMPARE(G_sOnlineHelpPage,
                 QString::fromLatin1(kDefaultOnlineHelpSite) + QStringLiteral("/KRJ/QVIM/English/WebHelpNew/qvim.htm"));

        // The configured site ends in a slash, yet the expected page has a single slash before
        // KRJ, so the trailing slash is not doubled.
        qputenv("TESSAVIEW_HELP_SITE", "https://docs.example.org/");
        InitHelpFile(QString());
        QCOMPARE(G_sOnlineHelpPage, QStringLiteral("https://docs.example.org/KRJ/QVIM/English/WebHelpNew/qvim.htm"));
        // A topic page is the start page's folder plus QVIM and the topic file; the help-menu
        // context and unknown context 4711 have none and give an empty string.
        QCOMPARE(OnlineHelpTopicPage(helpcontext::CommandLine),
                 QStringLiteral("https://docs.example.org/KRJ/QVIM/English/WebHelpNew/QVIM/"
                                "Helpful_Hints_For_Creating_a_Command_Line.htm"));
        QCOMPARE(OnlineHelpTopicPage(helpcontext::HelpFile), QString());
        QCOMPARE(OnlineHelpTopicPage(4711), QString());
    }

    void installedDataFolderTakesTheFirstExistingCandidate()
    {
        // The variable wins when it names an existing folder, returned in canonical form so links
        // in the temporary path are resolved.
        QTemporaryDir own;
        qputenv("TESSAVIEW_DATA_DIR", own.path().toUtf8());
        QCOMPARE(InstalledDataFolder(), QDir(own.path()).canonicalPath());

        // A folder that does not exist falls back to the source data path, cleaned.
        qputenv("TESSAVIEW_DATA_DIR", (own.path() + QStringLiteral("/missing")).toUtf8());
        QCOMPARE(InstalledDataFolder(), QDir::cleanPath(kSourceData));
    }

    void helpPagesLinkOnlyToPagesThatExist_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("English") << "/help";
        QTest::newRow("Japanese") << "/help-jp";
    }

    // Every relative href or src in each shipped page must name an existing file, and a #part must
    // match an id attribute in that file; addresses containing :// are skipped.
    void helpPagesLinkOnlyToPagesThatExist()
    {
        QFETCH(QString, folder);
        const QDir help(kSourceData + folder);
        const QStringList pages = help.entryList({QStringLiteral("*.html")}, QDir::Files);
        // At least four pages, so an empty or misnamed folder cannot pass with nothing checked.
        QVERIFY(pages.size() >= 4);
        const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
        for (const QString& page : pages) {
            QFile file(help.filePath(page));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            for (auto it = link.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                if (target.contains(QLatin1String("://")))
                    continue;
                // For options.html#top the file is options.html and the anchor top; a bare #top
                // gives an empty file name and is looked up in the page itself.
                const QString fileName = target.section(QLatin1Char('#'), 0, 0);
                const QString anchor = target.section(QLatin1Char('#'), 1);
                const QString targetPath = help.filePath(fileName.isEmpty() ? page : fileName);
                QVERIFY2(QFile::exists(targetPath), qPrintable(page + QStringLiteral(" -> ") + target));
                if (!anchor.isEmpty()) {
                    QFile targetFile(targetPath);
                    QVERIFY(targetFile.open(QIODevice::ReadOnly));
                    QVERIFY2(targetFile.readAll().contains(("id=\"" + anchor + "\"").toUtf8()),
                             qPrintable(page + QStringLiteral(" -> ") + target));
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestHelp)
#include "test_help.moc"
