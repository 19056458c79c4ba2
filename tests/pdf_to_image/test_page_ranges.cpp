// Page-range texts: normalising, the flags, invalid entries and the bound
// on very long ranges.
#include "engine/PageRanges.h"

#include <QtTest>

class TestPageRanges : public QObject
{
    Q_OBJECT

private slots:
    // Rows give the text, the last page (-1 in rows with no bound), the rewritten text, the
    // returned flags and the validity. In these rows the flags are 1 for an empty text, 2 where a
    // blank was dropped and pages remain, 3 where the text ends empty after characters were
    // dropped, and 0 otherwise.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("valid");
        QTest::newRow("range and page") << "1-3,5" << -1 << "1,2,3,5" << 0 << true;
        QTest::newRow("sorted, repeats dropped") << "5,3,3,1" << -1 << "1,3,5" << 0 << true;
        QTest::newRow("high-low range") << "7-4" << -1 << "4,5,6,7" << 0 << true;
        QTest::newRow("overlapping ranges") << "3-5,4-6,1" << -1 << "1,3,4,5,6" << 0 << true;
        QTest::newRow("blank removed") << "1, 3" << -1 << "1,3" << 2 << true;
        QTest::newRow("letters only") << "abc" << -1 << "" << 3 << true;
        QTest::newRow("star") << "*" << -1 << "" << 3 << true;
        QTest::newRow("empty") << "" << -1 << "" << 1 << true;
        // An empty entry and a text with two dashes parse as page 0 here instead of making the
        // text invalid; the converter's own checks in test_pdf_to_image refuse them.
        QTest::newRow("empty entry is page 0") << "2,,4" << -1 << "0,2,4" << 0 << true;
        QTest::newRow("two dashes is page 0") << "1-2-3" << -1 << "0" << 0 << true;
        QTest::newRow("zero kept") << "0" << -1 << "0" << 0 << true;
        QTest::newRow("leading zeros") << "007,010" << -1 << "7,10" << 0 << true;
        QTest::newRow("largest number") << "2147483647" << -1 << "2147483647" << 0 << true;
        QTest::newRow("range to the largest number") << "2147483646-2147483647" << -1
                                                     << "2147483646,2147483647" << 0 << true;
        // Invalid texts stay as they were.
        QTest::newRow("open end") << "5-" << -1 << "5-" << 0 << false;
        QTest::newRow("open start") << "-5" << -1 << "-5" << 0 << false;
        QTest::newRow("lone dash") << "1,-" << -1 << "1,-" << 0 << false;
        QTest::newRow("open start after removal") << "a-5" << -1 << "a-5" << 2 << false;
        // 2147483648 is one past the largest int, so it and the eleven-digit range end are refused
        // and the text is left unchanged.
        QTest::newRow("overflow") << "2147483648" << -1 << "2147483648" << 0 << false;
        QTest::newRow("range overflow") << "1-99999999999" << -1 << "1-99999999999" << 0 << false;
        // Past the last page everything is one entry, lastPage + 1.
        QTest::newRow("bounded huge range") << "1-2000000000" << 3 << "1,2,3,4" << 0 << true;
        // With lastPage 3, pages 5 and 9 both become the one entry 4, and that repeat collapses as
        // any repeat does.
        QTest::newRow("bounded pages past the end") << "5,9" << 3 << "4" << 0 << true;
        QTest::newRow("bounded mixed") << "7,2" << 3 << "2,4" << 0 << true;
        // With a bound of 3, even the whole int range expands to only five entries.
        QTest::newRow("bounded whole int range") << "0-2147483647" << 3 << "0,1,2,3,4" << 0 << true;
        QTest::newRow("bounded range past the end") << "6-9" << 3 << "4" << 0 << true;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, lastPage);
        QFETCH(QString, result);
        QFETCH(int, flags);
        QFETCH(bool, valid);
        // Starting isValid at the opposite of the expected value proves that the call writes it
        // instead of leaving it as it was.
        bool isValid = !valid;
        // The call rewrites text in place and returns the flags, so text is compared with the
        // expected rewrite after the call.
        QCOMPARE(ParseRangeString(text, &isValid, lastPage), flags);
        QCOMPARE(isValid, valid);
        QCOMPARE(text, result);
    }

    void expandItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("valid");
        QTest::newRow("low-high") << "2-4" << "2,3,4" << true;
        QTest::newRow("high-low") << "7-4" << "4,5,6,7" << true;
        QTest::newRow("single") << "3-3" << "3" << true;
        // Two dashes give an empty expansion yet stay valid, while a missing side gives an empty
        // expansion and is invalid.
        QTest::newRow("two dashes") << "1-2-3" << "" << true;
        QTest::newRow("empty side") << "5-" << "" << false;
    }

    void expandItem()
    {
        QFETCH(QString, item);
        QFETCH(QString, result);
        QFETCH(bool, valid);
        bool isValid = !valid;
        QCOMPARE(ExpandRangeItem(item, &isValid), result);
        QCOMPARE(isValid, valid);
    }

    // The rasteriser's reading: the same pages as runs, never one by one,
    // so that a range of two thousand million pages is two numbers.
    void readsRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runs"); // first-last, joined by ","
        QTest::newRow("range and page") << "1-3,5" << "1-3,5-5";
        // 3,1,2 make 1-3, 7-4 is turned round to 4-7 and touches it, and 6-9 overlaps it, so the
        // result is the one run 1-9.
        QTest::newRow("touching and overlapping") << "3,1,2,7-4,6-9" << "1-9";
        QTest::newRow("blanks and letters left out") << "1, 3 a" << "1-1,3-3";
        // 2000000001 directly follows 2000000000, so it extends the run, and 5 lies inside it.
        QTest::newRow("two thousand million pages") << "1-2000000000,5,2000000001" << "1-2000000001";
        QTest::newRow("to the largest number") << "2147483646-2147483647,2147483647" << "2147483646-2147483647";
    }

    void readsRuns()
    {
        QFETCH(QString, text);
        QFETCH(QString, runs);
        const PageRangeRuns read = ReadPageRanges(text);
        QVERIFY(read.valid);
        QStringList got;
        // Each run is a first and last page pair, printed as first-last so the list matches the
        // runs column.
        for (const auto& run : read.runs)
            got << QStringLiteral("%1-%2").arg(run.first).arg(run.second);
        QCOMPARE(got.join(u','), runs);
    }
};

// The tests run without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPageRanges)
#include "test_page_ranges.moc"
