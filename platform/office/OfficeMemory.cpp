/*
 * Works out how many offices a run keeps and how much memory each may use, from the processors,
 * memory and free task room that ThisRunShare reports. It also reads the
 * TESSAVIEW_OFFICE_MEMORY_BUDGET override, turns sizes into message text and reads a process's
 * resident size from /proc. OfficeMemoryBudget tries the override first and falls back to
 * OfficeMemoryBudgetFor. An override that cannot be read is reported through reportUnreadBudget.
 */
#include "office/OfficeMemory.h"

#include "base/RunShare.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unistd.h>

int OfficeCountFor(int processors, qint64 memoryBytes)
{
    // With 24 GiB this gives 24 / 2 = 12, so 8 processors decide; a memory of 0 gives 0 here, and
    // the max below still yields 1.
    const qint64 byMemory = memoryBytes / (2 * kOfficeMemoryFloor);
    return static_cast<int>(std::max<qint64>(1, std::min<qint64>(processors, byMemory)));
}

int DefaultOfficeCount()
{
    const RunShare share = ThisRunShare();
    const int count = OfficeCountFor(share.processors, share.memoryBytes);
    // A negative freeTasks means no task limit is known, so the count stands as sized.
    if (share.freeTasks < 0)
        return count;
    // With 60 tasks free, 60 / 24 = 2 offices. Fewer than 24 free still gives 1, and
    // NoRoomForAnOffice is what refuses the start.
    return static_cast<int>(std::clamp<qint64>(share.freeTasks / kTasksOfAnOffice, 1, count));
}

QString NoRoomForAnOffice()
{
    const qint64 free = ThisRunShare().freeTasks;
    // An empty result means there is room, and a negative count means there is no known limit.
    if (free < 0 || free >= kTasksOfAnOffice)
        return {};
    return QStringLiteral("Only %1 more processes and threads may start under this run's limit; "
                          "an office needs %2.").arg(free).arg(kTasksOfAnOffice);
}

qint64 OfficeMemoryBudgetFor(qint64 memoryBytes, int offices)
{
    qint64 budget = memoryBytes / (2 * qint64(std::max(1, offices)));
    budget = std::min(kOfficeMemoryCeiling, std::max(kOfficeMemoryFloor, budget));
    // The floor is no more than the run has either.
    return memoryBytes > 0 ? std::min(budget, memoryBytes / 2) : budget;
}

bool ParseMemorySize(const QString& text, qint64& bytes)
{
    QString number = text.trimmed();
    qint64 unit = 1;
    if (!number.isEmpty()) {
        // Only the last character counts, in either case: "3g" is 3 GiB, but "3KB" keeps its text
        // and fails to parse.
        switch (number.back().toUpper().unicode()) {
        case 'K': unit = qint64(1) << 10; break;
        case 'M': unit = qint64(1) << 20; break;
        case 'G': unit = qint64(1) << 30; break;
        default: break;
        }
        if (unit != 1)
            number.chop(1);
    }
    bool ok = false;
    const qint64 value = number.toLongLong(&ok);
    // Empty text fails here, as do negatives and any value whose product with the unit would
    // overflow qint64.
    if (!ok || value < 0 || value > std::numeric_limits<qint64>::max() / unit)
        return false;
    bytes = value * unit;
    return true;
}

namespace {

// A value that is not read is said once, not for every office started.
void reportUnreadBudget(const QString& value, qint64 budget)
{
    // Only the last value reported is remembered, so a different value is reported again.
    static QMutex lock;
    static QString told;
    const QMutexLocker locked(&lock);
    if (value == told)
        return;
    told = value;
    const QByteArray line = QStringLiteral("qvim: TESSAVIEW_OFFICE_MEMORY_BUDGET=%1 is not read (a number of bytes, "
                                           "or one followed by K, M or G; 0 for no limit): each office may use %2\n")
                                .arg(value, MemorySizeText(budget))
                                .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

qint64 OfficeMemoryBudget()
{
    const QString value = qEnvironmentVariable("TESSAVIEW_OFFICE_MEMORY_BUDGET");
    qint64 bytes = 0;
    if (ParseMemorySize(value, bytes))
        return bytes;
    const RunShare share = ThisRunShare();
    // The pool size here comes from processors and memory alone; the task room that
    // DefaultOfficeCount applies is not used.
    bytes = OfficeMemoryBudgetFor(share.memoryBytes, OfficeCountFor(share.processors, share.memoryBytes));
    // An unset or blank variable takes the computed budget without a message.
    if (!value.trimmed().isEmpty())
        reportUnreadBudget(value, bytes);
    return bytes;
}

QString MemorySizeText(qint64 bytes)
{
    constexpr double kGiB = double(qint64(1) << 30);
    constexpr double kMiB = double(qint64(1) << 20);
    if (bytes >= qint64(1) << 30) {
        QString number = QString::number(bytes / kGiB, 'f', 1);
        // 3 GiB prints "3 GB"; 1.5 GiB stays "1.5 GB".
        if (number.endsWith(QLatin1String(".0")))
            number.chop(2);
        return QStringLiteral("%1 GB").arg(number);
    }
    if (bytes < qint64(1) << 20)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    // Rounded to whole MiB: 1.5 MiB gives "2 MB".
    return QStringLiteral("%1 MB").arg(qRound64(bytes / kMiB));
}

qint64 ProcessResidentBytes(pid_t pid)
{
    if (pid <= 0)
        return -1;
    // The second field of statm: resident pages.
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readLine(128).split(' ');
    bool ok = false;
    const qint64 pages = fields.size() > 1 ? fields.at(1).toLongLong(&ok) : 0;
    // For example, 1000 resident pages of 4096 bytes give 4096000.
    return ok ? pages * ::sysconf(_SC_PAGESIZE) : -1;
}
