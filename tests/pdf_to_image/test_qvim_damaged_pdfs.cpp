// PDFs the real program cannot draw as they stand: a page tree that names
// pages the document does not hold, an image MuPDF cannot decode, a
// document that needs a password, and a page helper that is none; and the
// temporary names of the page files. Pages are read back with ImageMagick
// and compared with pdftoppm's.
#include "ImageProbe.h"
#include "QvimUser.h"
#include "TestPdf.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

using testpdf::PageSpec;

namespace {

// The names that came into a folder (made there, or renamed into it)
// while it was watched, in order.
class FolderWatch
{
public:
    explicit FolderWatch(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool watching() const { return m_watch >= 0; }

    // The names made there, and (moved) those renamed into it, so far.
    QStringList made(QStringList* moved)
    {
        QStringList names;
        alignas(inotify_event) char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                if (event->mask & IN_CREATE)
                    names << name;
                if (moved && (event->mask & IN_MOVED_TO))
                    *moved << name;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

} // namespace

class TestQvimDamagedPdfs : public QObject
{
    Q_OBJECT

private slots:
    // A page tree whose second kid names an object the document does not
    // hold, or a font dictionary (which MuPDF and poppler draw as a blank
    // page): the first page is written, the second is not (no blank page in
    // its place), and the item says why and that it is incomplete, in the
    // language chosen.
    void pageTheTreeDoesNotHold_data()
    {
        QTest::addColumn<QByteArray>("kid");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("English") << QByteArray("99 0 R") << QByteArray()
                                 << "Job # 1  Unable to save output file. - page 2 is not in the document: its page "
                                    "tree names object 99 for it, which the document does not hold - 1 of 2 pages "
                                    "were written; the item is incomplete. - %1";
        QTest::newRow("French") << QByteArray("99 0 R") << QByteArray("French")
                                << "Travail n° 1  Impossible d'enregistrer le fichier de sortie. - la page 2 ne figure pas "
                                   "dans le document : son arbre des pages désigne pour elle l'objet 99, que le "
                                   "document ne contient pas - 1 pages sur 2 ont été écrites ; l'élément est "
                                   "incomplet. - %1";
        // Object 3 is the pages' font.
        QTest::newRow("a font") << QByteArray("3 0 R") << QByteArray()
                                << "Job # 1  Unable to save output file. - page 2 is not in the document: its page "
                                   "tree names object 3 for it, which is no page - 1 of 2 pages were written; the "
                                   "item is incomplete. - %1";
    }

    void pageTheTreeDoesNotHold()
    {
        QFETCH(QByteArray, kid);
        QFETCH(QByteArray, language);
        QFETCH(QString, line);
        QvimUser user;
        if (!language.isEmpty())
            user.write(QStringLiteral("config/Kestrova, Inc/Tessaview/QVIM_SearchHistory.INI"),
                       "[Language]\r\nLanguage_Code=" + language + "\r\n");
        const QString pdf = user.write("in/missing-kid.pdf", testpdf::makePdf({PageSpec()}, {1, kid, true}));
        QDir().mkpath(user.path("out"));
        const QvimRun run = user.run({"/S", pdf, "/T", user.path("out/page.png"), "/5", "50", "/L",
                                      user.path("run.log"), "/P"});
        QCOMPARE(run.status, 252);
        const QStringList lines = user.logLines("run.log");
        QVERIFY2(lines.contains(line.arg(pdf)), qPrintable(lines.join(u'\n')));
        QCOMPARE(user.entries("out"), QStringList{QStringLiteral("page-00001.png")});
        QVERIFY(probe::showsPage(user.path("out/page-00001.png"), 1));
    }

    // A page tree whose only kid names an object the document does not
    // hold: a document without pages, and nothing is written.
    void treeThatHoldsNoPage()
    {
        QvimUser user;
        const QString pdf
            = user.write("in/no-page.pdf", testpdf::makePdf(std::vector<PageSpec>(), {0, "99 0 R", true}));
        QDir().mkpath(user.path("out"));
        const QvimRun run = user.run({"/S", pdf, "/T", user.path("out/page.png"), "/L", user.path("run.log"), "/P"});
        QCOMPARE(run.status, 252);
        const QStringList lines = user.logLines("run.log");
        QVERIFY2(lines.contains(QStringLiteral("Job # 1  Unable to open the input file. - the document has no pages - ")
                                + pdf),
                 qPrintable(lines.join(u'\n')));
        QCOMPARE(user.entries("out"), QStringList());
    }

    // A page MuPDF cannot decode and leaves white (which poppler draws)
    // cannot be drawn at all by a program without poppler's module: the
    // page fails, saying what MuPDF warned of and why poppler could not
    // help, and nothing is written.
    void imageMuPdfCannotDecode()
    {
        QvimUser user;
        const QString pdf = user.write("in/refined.pdf", testpdf::makePdf({testpdf::refinedJbig2Page()}));
        QVERIFY(!user.useCopyWithoutModules().isEmpty());
        QDir().mkpath(user.path("out"));
        const QvimRun run = user.run({"/S", pdf, "/T", user.path("out/page.png"), "/5", "50", "/L",
                                      user.path("run.log"), "/P"});
        QCOMPARE(run.status, 252);
        const QString log = user.log("run.log");
        // The missing library leads the line, as for any item that needs it.
        QVERIFY2(log.contains(QStringLiteral("Job # 1  The module libtessaview_poppler.so was not found (")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral(
                     " - Unable to save output file. - page 1 cannot be drawn: MuPDF drew it as one colour, "
                     "warning \"jbig2dec error: unhandled segment type 'intermediate generic region' (NYI) (segment "
                     "1)\", and poppler cannot draw it (poppler, which reads some files MuPDF refuses, is not "
                     "available) - ")
                              + pdf),
                 qPrintable(log));
        QCOMPARE(user.entries("out"), QStringList());
    }

    // A document that needs a password: without /Z the item says so and
    // how to give one; a wrong one does not open it; the right one does.
    void documentThatNeedsAPassword_data()
    {
        QTest::addColumn<QStringList>("password");
        QTest::addColumn<QString>("reason"); // empty: converted
        QTest::newRow("none given") << QStringList()
                                    << "the document needs a password: give it with /Z on the command line, or as "
                                       "\"Password To OPEN Input File\" in File > Options";
        QTest::newRow("a wrong one") << QStringList{"/Z", "guess"} << "the password does not open the document";
        QTest::newRow("the user's") << QStringList{"/Z", "open sesame"} << QString();
        QTest::newRow("the owner's") << QStringList{"/Z", "boss"} << QString();
    }

    void documentThatNeedsAPassword()
    {
        QFETCH(QStringList, password);
        QFETCH(QString, reason);
        QvimUser user;
        const QString plain = user.write("in/plain.pdf", testpdf::makePdf(1));
        const QString secret = user.path("in/secret.pdf");
        QVERIFY(testpdf::encryptPdf(plain, secret, "open sesame", "boss"));
        QDir().mkpath(user.path("out"));
        const QvimRun run = user.run(QStringList{"/S", secret, "/T", user.path("out/page.png"), "/5", "50", "/L",
                                                 user.path("run.log"), "/P"}
                                     + password);
        if (reason.isEmpty()) {
            QCOMPARE(run.status, 0);
            QVERIFY(probe::showsPage(user.path("out/page.png"), 1));
            return;
        }
        QCOMPARE(run.status, 252);
        const QStringList lines = user.logLines("run.log");
        QVERIFY2(lines.contains(QStringLiteral("Job # 1  Unable to open the input file. - ") + reason + " - " + secret),
                 qPrintable(lines.join(u'\n')));
        QCOMPARE(user.entries("out"), QStringList());
    }

    // Each page file is written under one temporary name of its own beside
    // it, whichever writer makes it, and renamed to its name.
    void pageFilesHaveOneTemporaryNameEach_data()
    {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {"png", "jpg", "bmp", "tif", "gif"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }

    void pageFilesHaveOneTemporaryNameEach()
    {
        QFETCH(QString, extension);
        QvimUser user;
        const QString pdf = user.write("in/three.pdf", testpdf::makePdf(3));
        QDir().mkpath(user.path("out"));
        FolderWatch watch(user.path("out"));
        QVERIFY(watch.watching());
        QCOMPARE(user.qvim({"/S", pdf, "/T", user.path("out/page." + extension), "/5", "30", "/P"}), 0);
        QStringList moved;
        const QStringList made = watch.made(&moved);
        const QStringList pages = {"page-00001." + extension, "page-00002." + extension, "page-00003." + extension};
        QCOMPARE(user.entries("out"), pages);
        QStringList temporaryOf;
        static const QRegularExpression temporary(
            QStringLiteral("^\\.(.+)\\.tessaview-[0-9]+-[0-9]+-[0-9a-f]{8}-[0-9a-f]{8}\\.tmp$"));
        for (const QString& name : made) {
            // The test of whether the folder can be written has a name of
            // its own.
            if (!name.contains(QLatin1String("page")))
                continue;
            const QRegularExpressionMatch match = temporary.match(name);
            QVERIFY2(match.hasMatch(), qPrintable(name));
            temporaryOf << match.captured(1);
        }
        // Pages are drawn at once, in any order, and put in place in
        // page order.
        temporaryOf.sort();
        QCOMPARE(temporaryOf, pages);
        QCOMPARE(moved, pages);
    }

    // A script in the page helper's place is no page helper, and the item
    // says so with its path.
    void pageHelperThatIsNone()
    {
        QvimUser user;
        QVERIFY(!user.useCopyWithoutModules().isEmpty());
        const QString script = user.path("bin/tessaview-pages");
        QFile::remove(script);
        user.write("bin/tessaview-pages", "#!/bin/sh\nexit 3\n");
        QVERIFY(QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner));
        const QString pdf = user.write("in/one.pdf", testpdf::makePdf(1));
        QDir().mkpath(user.path("out"));
        const QvimRun run = user.run({"/S", pdf, "/T", user.path("out/page.png"), "/L", user.path("run.log"), "/P"});
        QCOMPARE(run.status, 252);
        const QStringList lines = user.logLines("run.log");
        QVERIFY2(lines.contains(QStringLiteral("Job # 1  Unable to open the input file. - The program %1 is not a page "
                                               "helper of this program. - %2")
                                    .arg(script, pdf)),
                 qPrintable(lines.join(u'\n')));
        QCOMPARE(user.entries("out"), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestQvimDamagedPdfs)
#include "test_qvim_damaged_pdfs.moc"
