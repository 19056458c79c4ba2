// Page-range texts of tasks and the command line (/1), against documents
// of up to 65535 pages: the result is a sorted list of distinct numbers
// that never goes past the page after the last; the rasteriser's reading
// as runs names the same pages of the document, or refuses a text whose
// list would hold page 0 or nothing.
#include "FuzzSupport.h"

#include "engine/PageRanges.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int lastPage = int(data[0]) << 8 | data[1];
    const QString original = fuzz::text(data + 2, size - 2);
    QString range = original;
    bool valid = false;
    const int flags = ParseRangeString(range, &valid, lastPage);
    const PageRangeRuns read = ReadPageRanges(original);
    QStringList inDocument;
    qint64 end = -1;
    for (const auto& run : read.runs) {
        fuzz::check(run.first >= 1 && run.first <= run.second, "a run is empty or starts below page 1");
        fuzz::check(qint64(run.first) > end + 1, "runs overlap, touch or are out of order");
        end = run.second;
        for (qint64 page = run.first; page <= std::min<qint64>(run.second, lastPage); ++page)
            inDocument << QString::number(page);
    }
    const QStringList listed = range.split(u',', Qt::SkipEmptyParts);
    if (read.valid) {
        fuzz::check(valid, "runs were read from an invalid range");
        QStringList listedInDocument;
        for (const QString& number : listed)
            if (number.toLongLong() <= lastPage)
                listedInDocument << number;
        fuzz::check(listedInDocument == inDocument, "the runs name other pages than the list", range.left(200));
    } else {
        fuzz::check(!valid || listed.isEmpty() || listed.first() == QLatin1String("0"),
                    "a range that names pages was refused", original.left(200));
    }
    if (!valid) {
        fuzz::check(range == original, "an invalid range was changed");
        return 0;
    }
    if (range.isEmpty()) {
        fuzz::check(flags & kRangeEmpty, "an empty result was not flagged");
        return 0;
    }
    qint64 previous = -1;
    const QStringList numbers = range.split(u',');
    for (const QString& number : numbers) {
        bool ok = false;
        const qint64 n = number.toLongLong(&ok);
        fuzz::check(ok, "the result holds a non-number", range.left(200));
        fuzz::check(n > previous, "the result is not sorted and distinct", range.left(200));
        fuzz::check(n <= lastPage + 1, "the result goes past the page after the last", range.left(200));
        previous = n;
    }
    return 0;
}
