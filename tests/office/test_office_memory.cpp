// How many offices a run keeps at once (one per processor it may use, as
// far as its memory gives each its budget) and the memory budget of one
// office: half the run's memory shared by the pool, never below 1 GiB nor
// above 4 GiB, never more than half of what the run has, or what
// TESSAVIEW_OFFICE_MEMORY_BUDGET says; the processors and memory are the
// run's, its cgroup's limits included; and the sizes its messages name.
#include "base/RunShare.h"
#include "office/OfficeMemory.h"
#include "StandInSystem.h"
#include "StderrCapture.h"

#include <QTest>

#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qint64 GiB = qint64(1) << 30;
constexpr qint64 MiB = qint64(1) << 20;

} // namespace

class TestOfficeMemory : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        qunsetenv("TESSAVIEW_OFFICE_MEMORY_BUDGET");
        qunsetenv("TESSAVIEW_SYSTEM_ROOT");
    }

    void officesOfAMachine_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<qint64>("machine");
        QTest::addColumn<int>("offices");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("24 GiB, 8 processors") << 8 << 24 * GiB << 8 << 3 * GiB / 2;
        QTest::newRow("one processor: not half the machine") << 1 << 24 * GiB << 1 << 4 * GiB;
        QTest::newRow("2 processors, 4 GiB") << 2 << 4 * GiB << 2 << GiB;
        QTest::newRow("little memory: 16 processors, 8 GiB") << 16 << 8 * GiB << 4 << GiB;
        QTest::newRow("little memory: 8 processors, 3 GiB") << 8 << 3 * GiB << 1 << 3 * GiB / 2;
        QTest::newRow("less than 2 GiB: one office of half of it") << 4 << GiB << 1 << GiB / 2;
        QTest::newRow("a little memory: 1.5 GiB") << 2 << 3 * GiB / 2 << 1 << 3 * GiB / 4;
        QTest::newRow("large machine") << 64 << 512 * GiB << 64 << 4 * GiB;
        QTest::newRow("large memory, few processors") << 4 << 256 * GiB << 4 << 4 * GiB;
        QTest::newRow("no processor counts as one") << 0 << 8 * GiB << 1 << 4 * GiB;
    }

    // One office per processor, bounded by memory, and the budgets of all
    // of them together within half the run's memory.
    void officesOfAMachine()
    {
        QFETCH(int, processors);
        QFETCH(qint64, machine);
        QFETCH(int, offices);
        QFETCH(qint64, budget);
        QCOMPARE(OfficeCountFor(processors, machine), offices);
        QCOMPARE(OfficeMemoryBudgetFor(machine, offices), budget);
        QVERIFY(offices * budget <= machine / 2);
    }

    // This machine's pool, no larger than the processors the process may
    // use, and the budget that each of its offices is given.
    void officesOfThisMachine()
    {
        cpu_set_t usable;
        CPU_ZERO(&usable);
        QCOMPARE(::sched_getaffinity(0, sizeof usable, &usable), 0);
        const int offices = DefaultOfficeCount();
        QVERIFY(offices >= 1);
        QVERIFY(offices <= CPU_COUNT(&usable));
        QCOMPARE(OfficeMemoryBudget(), OfficeMemoryBudgetFor(ThisRunShare().memoryBytes, offices));
    }

    // A pool worker keeps to one processor of its own and makes its office
    // there: the office's budget is still one of the pool's, not that of a
    // run of one processor.
    void anOfficeMadeOnAKeptThreadHasThePoolsBudget()
    {
        if (DefaultOfficeCount() < 2)
            QSKIP("needs a pool of two offices");
        const qint64 budget = OfficeMemoryBudget();
        qint64 kept = -1;
        std::thread worker([&] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(::sched_getcpu(), &one);
            if (::sched_setaffinity(0, sizeof one, &one) == 0)
                kept = OfficeMemoryBudget();
        });
        worker.join();
        QCOMPARE(kept, budget);
    }

    void officesOfALimitedRun_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<qint64>("memory");
        QTest::addColumn<int>("offices");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("2 processors, 4 GiB") << 2 << 4 * GiB << 2 << GiB;
        QTest::newRow("1 processor, 3 GiB") << 1 << 3 * GiB << 1 << 3 * GiB / 2;
        QTest::newRow("2 processors, 1 GiB") << 2 << GiB << 1 << GiB / 2;
    }

    // A run held to fewer processors and less memory than the machine has,
    // by the quota and the limit of its cgroup (stand-in files): its pool
    // and every office's budget follow them.
    void officesOfALimitedRun()
    {
        QFETCH(int, processors);
        QFETCH(qint64, memory);
        QFETCH(int, offices);
        QFETCH(qint64, budget);
        cpu_set_t usable;
        CPU_ZERO(&usable);
        QCOMPARE(::sched_getaffinity(0, sizeof usable, &usable), 0);
        if (CPU_COUNT(&usable) < processors || MachineMemoryBytes() < memory)
            QSKIP("the machine is smaller than the limit");
        const StandInSystem system(StandInSystem::limitedV2(processors, memory));
        qputenv("TESSAVIEW_SYSTEM_ROOT", system.root().toLocal8Bit());
        QCOMPARE(DefaultOfficeCount(), offices);
        QCOMPARE(OfficeMemoryBudget(), budget);
    }

    void budgetOfOneOffice_data()
    {
        QTest::addColumn<qint64>("machine");
        QTest::addColumn<int>("offices");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("24 GiB shared by 4 offices") << 24 * GiB << 4 << 3 * GiB;
        QTest::newRow("one office has half") << 8 * GiB << 1 << 4 * GiB;
        QTest::newRow("but no more than 4 GiB") << 24 * GiB << 1 << 4 * GiB;
        QTest::newRow("never below 1 GiB") << 4 * GiB << 8 << GiB;
        QTest::newRow("nor more than half the memory") << GiB << 8 << GiB / 2;
        QTest::newRow("no count counts as one") << 8 * GiB << 0 << 4 * GiB;
        QTest::newRow("memory unknown: the floor") << qint64(0) << 4 << GiB;
    }

    void budgetOfOneOffice()
    {
        QFETCH(qint64, machine);
        QFETCH(int, offices);
        QFETCH(qint64, budget);
        QCOMPARE(OfficeMemoryBudgetFor(machine, offices), budget);
    }

    void environmentReplacesTheBudget_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("budget"); // -1: the formula's
        QTest::newRow("bytes") << QByteArray("123456789") << qint64(123456789);
        QTest::newRow("megabytes") << QByteArray("400M") << 400 * MiB;
        QTest::newRow("gigabytes, lower case, blanks") << QByteArray(" 2g ") << 2 * GiB;
        QTest::newRow("kilobytes") << QByteArray("512K") << qint64(512 * 1024);
        QTest::newRow("0 turns the watch off") << QByteArray("0") << qint64(0);
        QTest::newRow("not a size") << QByteArray("lots") << qint64(-1);
        QTest::newRow("negative") << QByteArray("-5M") << qint64(-1);
        QTest::newRow("unknown unit") << QByteArray("3T") << qint64(-1);
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999G") << qint64(-1);
        QTest::newRow("empty") << QByteArray("") << qint64(-1);
    }

    void environmentReplacesTheBudget()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, budget);
        qputenv("TESSAVIEW_OFFICE_MEMORY_BUDGET", value);
        const qint64 formula = OfficeMemoryBudgetFor(ThisRunShare().memoryBytes, DefaultOfficeCount());
        StderrCapture err;
        // Every office asks; a value that is not read is said once.
        for (int office = 0; office < 3; ++office)
            QCOMPARE(OfficeMemoryBudget(), budget >= 0 ? budget : formula);
        const QString said = err.text();
        if (budget >= 0 || value.isEmpty())
            QCOMPARE(said, QString());
        else
            QCOMPARE(said, QStringLiteral("qvim: TESSAVIEW_OFFICE_MEMORY_BUDGET=%1 is not read (a number of bytes, or "
                                          "one followed by K, M or G; 0 for no limit): each office may use %2\n")
                               .arg(QString::fromUtf8(value), MemorySizeText(formula)));
    }

    void sizesInMessages_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole gigabytes") << 3 * GiB << "3 GB";
        QTest::newRow("a part of one") << 3 * GiB / 2 << "1.5 GB";
        QTest::newRow("megabytes below one") << 400 * MiB << "400 MB";
        QTest::newRow("ten") << 10 * GiB << "10 GB";
        QTest::newRow("kilobytes below a megabyte") << qint64(64 * 1024) << "64 KB";
    }

    void sizesInMessages()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(MemorySizeText(bytes), text);
    }

    void residentSizeOfAProcess()
    {
        const qint64 own = ProcessResidentBytes(::getpid());
        QVERIFY(own > 0);
        QVERIFY(own < MachineMemoryBytes());
        QCOMPARE(ProcessResidentBytes(0), qint64(-1));
    }
};

QTEST_GUILESS_MAIN(TestOfficeMemory)
#include "test_office_memory.moc"
