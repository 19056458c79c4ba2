/*
 * Parses page-range texts made of digits, commas and dashes in two ways. ParseRangeString and
 * ExpandRangeItem turn each entry into single page numbers through expandEntry. Numbers above a
 * last page are capped so that a huge range stays small, and the results are sorted, freed of
 * repeats and joined with commas. ReadPageRanges instead checks each entry strictly and keeps it
 * as a (first, last) pair, merging the sorted pairs into runs that neither overlap nor touch. All
 * three read numbers through toPageNumber.
 */
#include "engine/PageRanges.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A side of an entry: digits only by now. Empty or too large fails.
bool toPageNumber(const QString& text, qint32* number)
{
    // An empty side fails here, so "5-" or "-5" splits into an empty text and the entry is
    // rejected.
    if (text.isEmpty())
        return false;
    bool ok = false;
    // toInt reports failure beyond the qint32 range, as for "3000000000", so such an entry fails
    // instead of wrapping.
    const qint32 value = text.toInt(&ok);
    if (ok)
        *number = value;
    return ok;
}

qint32 capped(qint32 number, int lastPage)
{
    // Every number past lastPage becomes lastPage + 1: with lastPage 3, both 9 and 2000000000
    // become 4. A negative lastPage leaves numbers unchanged.
    return lastPage >= 0 && number > lastPage ? lastPage + 1 : number;
}

// Appends the numbers of one entry to the list.
bool expandEntry(const QString& entry, int lastPage, std::vector<qint32>& numbers)
{
    const qsizetype dashes = entry.count(QLatin1Char('-'));
    if (dashes == 0) {
        qint32 number = 0; // an empty entry is page 0
        if (!entry.isEmpty() && !toPageNumber(entry, &number))
            return false;
        numbers.push_back(capped(number, lastPage));
        return true;
    }
    if (dashes >= 2) {
        numbers.push_back(0);
        return true;
    }
    // Exactly one dash remains here; left and mid give its two sides, so "7-4" reads as 7 and 4,
    // which are swapped below into 4..7.
    const qsizetype dash = entry.indexOf(QLatin1Char('-'));
    qint32 low = 0;
    qint32 high = 0;
    if (!toPageNumber(entry.left(dash), &low) || !toPageNumber(entry.mid(dash + 1), &high))
        return false;
    if (high < low)
        std::swap(low, high);
    const qint32 last = capped(high, lastPage);
    // Both ends are capped, so with lastPage 3, "2-900" yields only 2, 3 and 4.
    for (qint32 n = capped(low, lastPage); n <= last; ++n) {
        numbers.push_back(n);
        if (n == last) // also ends the loop at INT32_MAX without overflow
            break;
    }
    return true;
}

QString joined(const std::vector<qint32>& numbers)
{
    QString text;
    // About four characters per number, its digits plus a comma, as a size guess.
    text.reserve(static_cast<qsizetype>(numbers.size()) * 4);
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(numbers[i]);
    }
    return text;
}

void setValid(bool* valid, bool value)
{
    if (valid)
        *valid = value;
}

} // namespace

int ParseRangeString(QString& sRange, bool* valid, int lLastPage)
{
    // valid starts true, so every return that does not fail reports a valid text.
    setValid(valid, true);
    if (sRange.isEmpty())
        return kRangeEmpty;

    int flags = 0;
    QString kept;
    kept.reserve(sRange.size());
    for (const QChar c : std::as_const(sRange)) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',')
            || c == QLatin1Char('-'))
            kept += c;
    }
    // Any dropped character sets the flag, even when what is kept then expands normally.
    if (kept.size() != sRange.size())
        flags |= kRangeCharactersRemoved;
    if (kept.isEmpty()) {
        sRange.clear();
        return flags | kRangeEmpty;
    }

    std::vector<qint32> numbers;
    const QStringList entries = kept.split(QLatin1Char(','));
    for (const QString& entry : entries) {
        // sRange is only reassigned at the end, so on this failure it keeps its old text.
        if (!expandEntry(entry, lLastPage, numbers)) {
            setValid(valid, false);
            return flags;
        }
    }
    // Sorting first lets std::unique drop every repeat: "3,1-3" becomes 1,2,3.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    sRange = joined(numbers);
    return flags;
}

QString ExpandRangeItem(const QString& sItem, bool* valid, int lLastPage)
{
    setValid(valid, true);
    // Checked before expandEntry, which would otherwise push page 0 for two dashes.
    if (sItem.count(QLatin1Char('-')) >= 2)
        return QString();
    std::vector<qint32> numbers;
    if (!expandEntry(sItem, lLastPage, numbers)) {
        setValid(valid, false);
        return QString();
    }
    return joined(numbers);
}

PageRangeRuns ReadPageRanges(const QString& sRange)
{
    PageRangeRuns read;
    QString kept;
    kept.reserve(sRange.size());
    for (const QChar c : sRange) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('-'))
            kept += c;
    }
    // Each refusal clears runs, so an invalid result never carries partial runs; why keeps its %1
    // for the caller to fill with badEntry.
    const auto refuse = [&read](const QString& entry, const char* why) {
        read.valid = false;
        read.badEntry = entry;
        read.why = QString::fromLatin1(why);
        read.runs.clear();
        return read;
    };
    if (kept.isEmpty())
        return refuse(QString(), "it names no page");
    std::vector<std::pair<qint32, qint32>> runs;
    const QStringList entries = kept.split(QLatin1Char(','));
    for (const QString& entry : entries) {
        if (entry.isEmpty())
            return refuse(entry, "an entry is empty (two commas in a row, or one at either end)");
        const qsizetype dashes = entry.count(QLatin1Char('-'));
        if (dashes >= 2)
            return refuse(entry, "\"%1\" holds more than one \"-\"");
        qint32 low = 0;
        qint32 high = 0;
        if (dashes == 0) {
            if (!toPageNumber(entry, &low))
                return refuse(entry, "\"%1\" is larger than any page number");
            high = low;
        } else {
            const qsizetype dash = entry.indexOf(QLatin1Char('-'));
            // An empty side gets its own reason here; toPageNumber would otherwise report it as
            // too large.
            if (dash == 0 || dash == entry.size() - 1)
                return refuse(entry, "\"%1\" lacks a page on one side of its \"-\"");
            if (!toPageNumber(entry.left(dash), &low) || !toPageNumber(entry.mid(dash + 1), &high))
                return refuse(entry, "\"%1\" is larger than any page number");
            if (high < low)
                std::swap(low, high);
        }
        // After the swap low <= high, so a zero on either side of the dash shows up as low.
        if (low == 0)
            return refuse(entry, "\"%1\" names page 0; pages count from 1");
        runs.emplace_back(low, high);
    }
    // Pairs sort by first page, then by last, so each run can only merge into the one before it.
    std::sort(runs.begin(), runs.end());
    for (const auto& run : runs) {
        // Overlapping or touching runs become one.
        if (!read.runs.empty()) {
            auto& last = read.runs.back();
            // The INT32_MAX test keeps last.second + 1 from overflowing. For example, (1,3),(4,6)
            // merge into (1,6), and (1,3),(2,5) merge into (1,5).
            if (run.first <= last.second || (last.second != INT32_MAX && run.first == last.second + 1)) {
                last.second = std::max(last.second, run.second);
                continue;
            }
        }
        read.runs.push_back(run);
    }
    return read;
}
