// Pages as MuPDF and poppler draw them, in runs of the real program: a page
// both draw as one colour is written so, whatever either complains of, and
// the pages after it are written too; a page MuPDF leaves white where
// poppler draws something is written as poppler (and pdftoppm) draws it; a
// page they draw as two colours while one of them could not read it fails,
// saying why; and each file of a batch is drawn as if it were alone.
#include "ImageProbe.h"
#include "QvimUser.h"
#include "TestPdf.h"

#include <QDir>
#include <QTest>

using testpdf::PageSpec;

Q_DECLARE_METATYPE(testpdf::PageSpec)

namespace {

PageSpec contentPage(const QByteArray& content)
{
    PageSpec spec;
    spec.content = content;
    return spec;
}

} // namespace

class TestQvimPageAgreement : public QObject
{
    Q_OBJECT

private slots:
    // A blank second page of a file MuPDF and poppler repair, between two
    // pages of text: all three are written, the second white, and the run
    // succeeds, however MuPDF and poppler complain of it.
    void blankPageBetweenTwoTextPages_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("withPoppler");
        QTest::newRow("a font the page does not have") << QByteArray("BT /F2 12 Tf ET") << true;
        QTest::newRow("an empty content stream") << QByteArray(" ") << true;
        QTest::newRow("an empty content stream, without poppler") << QByteArray(" ") << false;
        QTest::newRow("an operator no reader knows") << QByteArray("foo") << true;
        // MuPDF draws a text, in white, so poppler is asked too; poppler
        // warns of the stray EMC as it draws.
        QTest::newRow("poppler warns") << QByteArray("EMC BT /F1 24 Tf 1 1 1 rg 100 100 Td (white) Tj ET") << true;
    }

    void blankPageBetweenTwoTextPages()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, withPoppler);
        QvimUser user;
        if (!withPoppler)
            QVERIFY(!user.useCopyWithoutModules().isEmpty());
        const QString pdf = user.write(
            "in/three.pdf", testpdf::movedObjects(testpdf::makePdf({PageSpec(), contentPage(content), PageSpec()})));
        QDir().mkpath(user.path("out"));
        const QvimRun run = user.run({"/S", pdf, "/T", user.path("out/page.png"), "/5", "40", "/L",
                                      user.path("run.log"), "/P"});
        QVERIFY2(run.status == 0, qPrintable(user.log("run.log")));
        QCOMPARE(user.entries("out"), (QStringList{"page-00001.png", "page-00002.png", "page-00003.png"}));
        QVERIFY(probe::showsPage(user.path("out/page-00001.png"), 1));
        QCOMPARE(probe::colourCount(user.path("out/page-00002.png")), 1);
        QVERIFY(probe::near(probe::pixel(user.path("out/page-00002.png"), 10, 10), {255, 255, 255}, 0));
        QVERIFY(probe::showsPage(user.path("out/page-00003.png"), 3));
    }

    // A page MuPDF draws white, which poppler draws: written as pdftoppm
    // draws it, whether MuPDF warned of what it could not decode or said
    // nothing.
    void pageMuPdfLeavesWhite_data()
    {
        QTest::addColumn<PageSpec>("page");
        QTest::newRow("a JBIG2 region refining another, MuPDF warns") << testpdf::refinedJbig2Page();
        QTest::newRow("a JBIG2 region refining its page, MuPDF says nothing") << testpdf::pageRefinedJbig2Page();
    }

    void pageMuPdfLeavesWhite()
    {
        QFETCH(PageSpec, page);
        QvimUser user;
        const QString pdf = user.write("in/refined.pdf", testpdf::makePdf({page}));
        const QString expected = probe::pdftoppmPage(pdf, user.path("pdftoppm"), 50);
        QVERIFY(!expected.isEmpty());
        QVERIFY(probe::colourCount(expected) > 1);
        QCOMPARE(user.qvim({"/S", pdf, "/T", user.path("out/page.png"), "/5", "50", "/P"}), 0);
        QCOMPARE(probe::differingPixels(user.path("out/page.png"), expected), 0LL);
    }

    // MuPDF cannot decode the page's image and draws it black, poppler
    // draws it white: the page fails, saying what MuPDF warned of, and the
    // next file of the run is converted.
    void pageTheLibrariesDrawAsTwoColours()
    {
        QvimUser user;
        const QString pdf = user.write("in/a.pdf", testpdf::makePdf({testpdf::blackOrWhiteJbig2Page()}));
        user.write("in/b.pdf", testpdf::makePdf(1));
        QDir().mkpath(user.path("out"));
        const QvimRun run = user.run({"/S", user.path("in/*.pdf"), "/T", user.path("out/*.png"), "/5", "40", "/L",
                                      user.path("run.log"), "/P"});
        QCOMPARE(run.status, 252);
        const QStringList lines = user.logLines("run.log").filter(QStringLiteral("Job # 1"));
        QCOMPARE(lines, QStringList{
                            "Job # 1  Unable to save output file. - page 1 cannot be drawn: MuPDF drew it as one "
                            "colour, warning \"jbig2dec error: unhandled segment type 'intermediate generic region' "
                            "(NYI) (segment 1)\", and poppler as another colour - "
                            + pdf});
        QCOMPARE(user.entries("out"), QStringList{"b.png"});
        QVERIFY(probe::showsPage(user.path("out/b.png"), 1));
    }

    // Two files whose tiling patterns have the same object number, drawn
    // one after the other by the one page helper of the run: the second
    // comes out as it does alone, not with the first one's tiles.
    void eachFileOfABatchIsDrawnAsIfAlone()
    {
        QvimUser user;
        user.write("in/a.pdf", testpdf::makePdf({testpdf::tilingPatternPage("0 0 0 rg 0 0 10 10 re f 10 10 10 10 re f")}));
        const QString second = user.write("in/b.pdf", testpdf::makePdf({testpdf::tilingPatternPage("0 0.6 0 rg 0 0 20 5 re f")}));
        testutil::Descendants* helpers = nullptr;
        QCOMPARE(user.qvim({"/S", user.path("in/*.pdf"), "/T", user.path("out/*.png"), "/5", "50", "/P"}, &helpers), 0);
        QCOMPARE(helpers->count(), 1);
        QCOMPARE(user.qvim({"/S", second, "/T", user.path("alone/b.png"), "/5", "50", "/P"}), 0);
        QCOMPARE(probe::differingPixels(user.path("out/b.png"), user.path("alone/b.png")), 0LL);
        QVERIFY(probe::differingPixels(user.path("out/a.png"), user.path("out/b.png")) > 10000);
    }
};

QTEST_GUILESS_MAIN(TestQvimPageAgreement)
#include "test_qvim_page_agreement.moc"
