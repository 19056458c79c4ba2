// How many processors and how much memory a run may use: the fewest of the
// affinity mask's processors and those the CPU quotas of the process's own
// cgroups and their parents give (a quota over a period, rounded up), and
// the least of the machine's memory and the cgroups' limits; "max", -1, the
// v1 "unlimited" value and missing files are no limit. Read from stand-in
// trees of /proc and /sys files, as the program reads the system's.
#include "base/RunShare.h"
#include "StandInSystem.h"

#include <QTest>

#include <sched.h>
#include <thread>

namespace {

// Memory columns are written in these units; 4 * GiB is 4294967296 bytes, the figure the cgroup
// files below spell out in full.
constexpr qint64 GiB = qint64(1) << 30;
// Rows whose free column holds this expect freeBytes, cast to qint64, to compare equal to -1; rows
// expecting 0 mean a cgroup with no room left.
constexpr qint64 kFreeUnknown = -1; // nothing says what is free

using Files = StandInSystem::Files;

// One mountinfo line: mount root "/" at /sys/fs/cgroup with type cgroup2 after the "-" separator,
// so a "0::/job" line in /proc/self/cgroup leads to /sys/fs/cgroup/job.
const QByteArray kUnifiedMount =
    "30 25 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";

// cgroup v1 as on a host of the older kind: each controller of its own, and
// an empty v2 hierarchy beside them.
const QByteArray kV1Mounts = "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                             "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
                             "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,relatime - cgroup cgroup rw,cpu,cpuacct\n"
                             "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
                             "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

} // namespace

// Each function builds its own tree of files and reads it through ReadRunShare, or reads this
// machine through ThisRunShare and SystemRoot.
class TestRunShare : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so the root set in systemRootFromTheEnvironment is dropped
    // even when a QCOMPARE there returns early.
    void cleanup() { qunsetenv("TESSAVIEW_SYSTEM_ROOT"); }

    // Each row gives the files of the tree, the affinity count and machine memory passed in, and
    // the processors, memory and free bytes expected back.
    void shareOfTheRun_data()
    {
        QTest::addColumn<Files>("files");
        // A count handed to ReadRunShare in place of a real affinity mask; the processor result
        // never exceeds it.
        QTest::addColumn<int>("affinity");
        // The machine's memory in bytes; 0 stands for unknown, which leaves the cgroup limit as
        // the answer.
        QTest::addColumn<qint64>("machine");
        QTest::addColumn<int>("processors");
        QTest::addColumn<qint64>("memory");
        QTest::addColumn<qint64>("free"); // 0: nothing says

        // The fewest of 64 and the quota's 2 is 2; the least of 256 GiB and 4 GiB is 4 GiB.
        QTest::newRow("v2: a pod of 2 processors and 4 GB on a large node")
            << StandInSystem::limitedV2(2, 4 * GiB) << 64 << 256 * GiB << 2 << 4 * GiB << kFreeUnknown;
        // "max" in cpu.max, memory.max and memory.high adds no limit, so the affinity count 8 and
        // the machine's 24 GiB come back unchanged.
        QTest::newRow("v2: max is no limit")
            << Files{{"/proc/self/cgroup", "0::/user.slice/session-2.scope\n"},
                     {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/user.slice/session-2.scope/cpu.max", "max 100000\n"},
                     {"/sys/fs/cgroup/user.slice/session-2.scope/memory.max", "max\n"},
                     {"/sys/fs/cgroup/user.slice/session-2.scope/memory.high", "max\n"}}
            << 8 << 24 * GiB << 8 << 24 * GiB << kFreeUnknown;
        // A quota of 150000 over a period of 100000 is 1.5 processors, rounded up to 2.
        QTest::newRow("v2: a part of a processor counts as one")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/job/cpu.max", "150000 100000\n"}}
            << 8 << 24 * GiB << 2 << 24 * GiB << kFreeUnknown;
        // 5000 over 100000 is 0.05 of a processor; rounding up gives 1, so a run never gets zero
        // processors.
        QTest::newRow("v2: less than a processor is one")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/job/cpu.max", "5000 100000\n"}}
            << 8 << 24 * GiB << 1 << 24 * GiB << kFreeUnknown;
        // Both files are limits: 4 GiB in memory.max and 3 GiB in memory.high, and the lower, 3
        // GiB, wins.
        QTest::newRow("v2: memory.high below memory.max")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/job/memory.max", "4294967296\n"},
                     {"/sys/fs/cgroup/job/memory.high", "3221225472\n"}}
            << 8 << 24 * GiB << 8 << 3 * GiB << kFreeUnknown;
        // Every parent of the process's cgroup is read too: processors are the fewest of 64, 4, 3
        // and no limit, which is 3; memory is the least of 2 GiB, 8 GiB and max, which is 2 GiB.
        QTest::newRow("v2: limits on parents of a nested cgroup")
            << Files{{"/proc/self/cgroup", "0::/kubepods.slice/pod7.slice/cri-1.scope\n"},
                     {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/kubepods.slice/cpu.max", "400000 100000\n"},
                     {"/sys/fs/cgroup/kubepods.slice/pod7.slice/cpu.max", "300000 100000\n"},
                     {"/sys/fs/cgroup/kubepods.slice/pod7.slice/cri-1.scope/cpu.max", "max 100000\n"},
                     {"/sys/fs/cgroup/kubepods.slice/memory.max", "2147483648\n"},
                     {"/sys/fs/cgroup/kubepods.slice/pod7.slice/memory.max", "8589934592\n"},
                     {"/sys/fs/cgroup/kubepods.slice/pod7.slice/cri-1.scope/memory.max", "max\n"}}
            << 64 << 256 * GiB << 3 << 2 * GiB << kFreeUnknown;
        // The quota allows 4 processors but the affinity count is 2, and the fewer wins.
        QTest::newRow("v2: the affinity mask is smaller than the quota")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/job/cpu.max", "400000 100000\n"}}
            << 2 << 24 * GiB << 2 << 24 * GiB << kFreeUnknown;
        // A 64 GiB limit on a 24 GiB machine gives the machine's 24 GiB.
        QTest::newRow("v2: a limit above the machine's memory")
            << StandInSystem::limitedV2(4, 64 * GiB) << 8 << 24 * GiB << 4 << 24 * GiB << kFreeUnknown;
        // Room below the limit is 4 GiB less 1 GiB used, 3 GiB; MemAvailable is 20971520 kB, 20
        // GiB, so the smaller 3 GiB stands, and MemFree's 1 GiB does not bound it.
        QTest::newRow("v2: free is the room left below the limit, and no more than the system has")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/proc/meminfo", "MemTotal:       25165824 kB\nMemFree:         1048576 kB\n"
                                       "MemAvailable:   20971520 kB\n"},
                     {"/sys/fs/cgroup/job/memory.max", "4294967296\n"},
                     {"/sys/fs/cgroup/job/memory.current", "1073741824\n"}}
            << 8 << 24 * GiB << 8 << 4 * GiB << 3 * GiB;
        // memory.current equals memory.max at 8 GiB, so free is 0, kept apart from the -1 of
        // unknown.
        QTest::newRow("v2: a cgroup that holds its whole limit has no room, which is not unknown")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/proc/meminfo", "MemAvailable:   20971520 kB\n"},
                     {"/sys/fs/cgroup/job/memory.max", "8589934592\n"},
                     {"/sys/fs/cgroup/job/memory.current", "8589934592\n"}}
            << 8 << 24 * GiB << 8 << 8 * GiB << qint64(0);
        // The cgroup is full at 8 GiB, but its inactive_file of 5 GiB counts as room;
        // active_file's 1 GiB does not, giving 5 GiB free.
        QTest::newRow("v2: the inactive page cache a full cgroup holds is room")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/job/memory.max", "8589934592\n"},
                     {"/sys/fs/cgroup/job/memory.current", "8589934592\n"},
                     {"/sys/fs/cgroup/job/memory.stat", "anon 2147483648\nfile 6442450944\n"
                                                        "active_file 1073741824\ninactive_file 5368709120\n"}}
            << 8 << 24 * GiB << 8 << 8 * GiB << 5 * GiB;
        // Usage equals the 4 GiB limit; the expected 1 GiB comes from total_inactive_file, so the
        // lone byte in inactive_file is not the figure used.
        QTest::newRow("v1: the inactive page cache of the hierarchy is room")
            << Files{{"/proc/self/cgroup", "11:memory:/slurm/job_7\n0::/\n"},
                     {"/proc/self/mountinfo", kV1Mounts},
                     {"/sys/fs/cgroup/memory/slurm/job_7/memory.limit_in_bytes", "4294967296\n"},
                     {"/sys/fs/cgroup/memory/slurm/job_7/memory.usage_in_bytes", "4294967296\n"},
                     {"/sys/fs/cgroup/memory/slurm/job_7/memory.stat",
                      "cache 3221225472\ninactive_file 1\ntotal_inactive_file 1073741824\n"}}
            << 8 << 24 * GiB << 8 << 4 * GiB << GiB;
        // With no cgroup at all, free is MemAvailable, 20971520 kB or 20 GiB, and memory is the
        // machine's 24 GiB.
        QTest::newRow("free: what the system has, without a limit")
            << Files{{"/proc/meminfo", "MemTotal:       25165824 kB\nMemAvailable:   20971520 kB\n"}}
            << 8 << 24 * GiB << 8 << 24 * GiB << 20 * GiB;

        // cfs_quota_us 200000 over cfs_period_us 100000 gives 2 processors; 4 GiB limit less 1 GiB
        // usage leaves 3 GiB free.
        QTest::newRow("v1: a batch job of 2 processors and 4 GB")
            << Files{{"/proc/self/cgroup", "11:memory:/slurm/uid_1000/job_7\n4:cpu,cpuacct:/slurm/uid_1000/job_7\n"
                                           "0::/\n"},
                     {"/proc/self/mountinfo", kV1Mounts},
                     {"/sys/fs/cgroup/cpu,cpuacct/slurm/uid_1000/job_7/cpu.cfs_quota_us", "200000\n"},
                     {"/sys/fs/cgroup/cpu,cpuacct/slurm/uid_1000/job_7/cpu.cfs_period_us", "100000\n"},
                     {"/sys/fs/cgroup/memory/slurm/uid_1000/job_7/memory.limit_in_bytes", "4294967296\n"},
                     {"/sys/fs/cgroup/memory/slurm/uid_1000/job_7/memory.usage_in_bytes", "1073741824\n"}}
            << 64 << 256 * GiB << 2 << 4 * GiB << 3 * GiB;
        // A quota of -1 and the v1 unlimited value in memory.limit_in_bytes, at the root and in
        // the process's cgroup, leave the affinity count and the machine's memory.
        QTest::newRow("v1: -1 and the unlimited value are no limit")
            << Files{{"/proc/self/cgroup", "4:memory:/process_api/136c1d2d\n1:cpu:/\n0::/\n"},
                     {"/proc/self/mountinfo", "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
                                              "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"},
                     {"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "-1\n"},
                     {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"},
                     {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
                     {"/sys/fs/cgroup/memory/process_api/136c1d2d/memory.limit_in_bytes", "9223372036854771712\n"}}
            << 8 << 24 * GiB << 8 << 24 * GiB << kFreeUnknown;
        // Only the parent "batch" limits, at 6 GiB; "run" has no file, which is no limit, and
        // "step" holds the unlimited value.
        QTest::newRow("v1: a limit on a parent")
            << Files{{"/proc/self/cgroup", "11:memory:/batch/run/step\n"},
                     {"/proc/self/mountinfo", kV1Mounts},
                     {"/sys/fs/cgroup/memory/batch/memory.limit_in_bytes", "6442450944\n"},
                     {"/sys/fs/cgroup/memory/batch/run/step/memory.limit_in_bytes", "9223372036854771712\n"}}
            << 8 << 24 * GiB << 8 << 6 * GiB << kFreeUnknown;
        // The mount's root equals the process's cgroup path, so the limits are read at the mount
        // point itself: 100000 over 100000 is 1 processor, and 2 GiB.
        QTest::newRow("v1: a container sees its own cgroup at the mount point")
            << Files{{"/proc/self/cgroup", "11:memory:/docker/0f3c\n4:cpu,cpuacct:/docker/0f3c\n"},
                     {"/proc/self/mountinfo",
                      "700 690 0:29 /docker/0f3c /sys/fs/cgroup/cpu,cpuacct ro,nosuid - cgroup cgroup rw,cpu,cpuacct\n"
                      "703 690 0:32 /docker/0f3c /sys/fs/cgroup/memory ro,nosuid - cgroup cgroup rw,memory\n"},
                     {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "100000\n"},
                     {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
                     {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "2147483648\n"}}
            << 64 << 256 * GiB << 1 << 2 * GiB << kFreeUnknown;
        // mountinfo writes a blank in a mount point as \040, and the file is found under
        // "/srv/cgroup tree", outside /sys/fs/cgroup, by its cgroup2 type.
        QTest::newRow("a mount point with a blank in its name")
            << Files{{"/proc/self/cgroup", "0::/job\n"},
                     {"/proc/self/mountinfo", "30 25 0:26 / /srv/cgroup\\040tree rw - cgroup2 cgroup2 rw\n"},
                     {"/srv/cgroup tree/job/memory.max", "1073741824\n"}}
            << 8 << 24 * GiB << 8 << GiB << kFreeUnknown;

        // The cgroup is found but holds no limit files, so nothing narrows 8 processors and 24
        // GiB.
        QTest::newRow("no limit files") << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount}}
                                        << 8 << 24 * GiB << 8 << 24 * GiB << kFreeUnknown;
        // A memory.max of 1 GiB sits where a cgroup2 mount would be, but no mountinfo line names
        // one, so it is not read.
        QTest::newRow("no cgroup mounted")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"},
                     {"/sys/fs/cgroup/job/memory.max", "1073741824\n"}}
            << 8 << 24 * GiB << 8 << 24 * GiB << kFreeUnknown;
        // An empty tree: with no /proc files every figure falls back to what was passed in.
        QTest::newRow("no /proc at all") << Files{} << 8 << 24 * GiB << 8 << 24 * GiB << kFreeUnknown;
        // "lots" holds no number and the memory figure is too large for 64 bits; both count as no
        // limit rather than a wrapped value.
        QTest::newRow("files that hold no number")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/job/cpu.max", "lots\n"},
                     {"/sys/fs/cgroup/job/memory.max", "99999999999999999999999\n"}}
            << 8 << 24 * GiB << 8 << 24 * GiB << kFreeUnknown;
        // With the machine's memory given as 0, the 4 GiB limit is the answer instead of a least
        // taken with zero.
        QTest::newRow("the machine's memory unknown: the limit")
            << StandInSystem::limitedV2(2, 4 * GiB) << 8 << qint64(0) << 2 << 4 * GiB << kFreeUnknown;
    }

    void shareOfTheRun()
    {
        QFETCH(Files, files);
        QFETCH(int, affinity);
        QFETCH(qint64, machine);
        QFETCH(int, processors);
        QFETCH(qint64, memory);
        QFETCH(qint64, free);
        // Writes the row's files into a tree under system.root(), which must outlive the read
        // below.
        const StandInSystem system(files);
        // The root is the prefix of every path read, so /proc/self/cgroup is looked up inside the
        // tree.
        const RunShare share = ReadRunShare(system.root().toStdString(), affinity, machine);
        QCOMPARE(share.processors, processors);
        // The casts make both sides of QCOMPARE the column's qint64 type.
        QCOMPARE(qint64(share.memoryBytes), memory);
        QCOMPARE(qint64(share.freeBytes), free);
    }

    // The threads and processes that may still start below a pids limit:
    // the office is not started where there is no room for it.
    void roomForTasks_data()
    {
        QTest::addColumn<Files>("files");
        // Expected freeTasks; -1 means no pids limit was found.
        QTest::addColumn<qint64>("tasks");
        // 64 allowed less 20 running leaves 44.
        QTest::newRow("v2: the limit less what runs")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/job/pids.max", "64\n"}, {"/sys/fs/cgroup/job/pids.current", "20\n"}}
            << qint64(44);
        // The parent box has 100 - 90 = 10; job's max adds no limit, so the least room is 10.
        QTest::newRow("v2: the least room of the cgroup and its parents")
            << Files{{"/proc/self/cgroup", "0::/box/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/box/pids.max", "100\n"}, {"/sys/fs/cgroup/box/pids.current", "90\n"},
                     {"/sys/fs/cgroup/box/job/pids.max", "max\n"}, {"/sys/fs/cgroup/box/job/pids.current", "5\n"}}
            << qint64(10);
        // 8 allowed less 9 running would be -1; it is held at 0, since -1 would read as no limit.
        QTest::newRow("v2: a cgroup over its limit has no room")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/job/pids.max", "8\n"}, {"/sys/fs/cgroup/job/pids.current", "9\n"}}
            << qint64(0);
        // kV1Mounts plus a v1 pids mount; 32 less 30 leaves room for 2.
        QTest::newRow("v1: the pids hierarchy")
            << Files{{"/proc/self/cgroup", "7:pids:/docker/0f3c\n11:memory:/docker/0f3c\n"},
                     {"/proc/self/mountinfo",
                      kV1Mounts + "44 31 0:40 / /sys/fs/cgroup/pids rw,relatime - cgroup cgroup rw,pids\n"},
                     {"/sys/fs/cgroup/pids/docker/0f3c/pids.max", "32\n"},
                     {"/sys/fs/cgroup/pids/docker/0f3c/pids.current", "30\n"}}
            << qint64(2);
        // Any running count under "max" gives -1.
        QTest::newRow("max is no limit")
            << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount},
                     {"/sys/fs/cgroup/job/pids.max", "max\n"}, {"/sys/fs/cgroup/job/pids.current", "20\n"}}
            << qint64(-1);
        QTest::newRow("no pids files") << Files{{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnifiedMount}}
                                       << qint64(-1);
    }

    void roomForTasks()
    {
        QFETCH(Files, files);
        QFETCH(qint64, tasks);
        const StandInSystem system(files);
        // The affinity and memory passed are fixed, as only freeTasks is checked here.
        QCOMPARE(qint64(ReadRunShare(system.root().toStdString(), 8, 24 * GiB).freeTasks), tasks);
    }

    // This machine: no more than the affinity mask gives, the memory within
    // the machine's, and the same count on a thread kept on one processor
    // (the office pool's workers are), since the mask is the process's.
    void shareOfThisProcess()
    {
        cpu_set_t usable;
        CPU_ZERO(&usable);
        // Pid 0 asks for the calling thread's mask, taken before any thread narrows its own.
        QCOMPARE(::sched_getaffinity(0, sizeof usable, &usable), 0);
        const RunShare share = ThisRunShare();
        QVERIFY(share.processors >= 1);
        QVERIFY(share.processors <= CPU_COUNT(&usable));
        QVERIFY(share.memoryBytes > 0);
        QVERIFY(share.memoryBytes <= MachineMemoryBytes());
        // These checks read the real machine, so they only bound the result rather than fix it.
        QVERIFY(share.freeBytes > 0);

        int onOne = 0;
        std::thread kept([&] {
            cpu_set_t one;
            CPU_ZERO(&one);
            // Picks the first processor the mask allows and pins this thread to it alone.
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &usable)) {
                    CPU_SET(cpu, &one);
                    break;
                }
            // sched_setaffinity with pid 0 changes only this thread; if it fails onOne stays 0 and
            // the comparison below fails.
            if (::sched_setaffinity(0, sizeof one, &one) == 0)
                onOne = ThisRunShare().processors;
        });
        kept.join();
        // join orders the thread's write to onOne before this read, so a plain int suffices.
        QCOMPARE(onOne, share.processors);
    }

    // TESSAVIEW_SYSTEM_ROOT moves where the limits are read from.
    void systemRootFromTheEnvironment()
    {
        // Holds only while TESSAVIEW_SYSTEM_ROOT is unset when the test starts; cleanup unsets it
        // after each function.
        QCOMPARE(SystemRoot(), std::string("/"));
        const StandInSystem system(StandInSystem::limitedV2(1, GiB));
        qputenv("TESSAVIEW_SYSTEM_ROOT", system.root().toLocal8Bit());
        QCOMPARE(SystemRoot(), system.root().toStdString());
        const RunShare share = ThisRunShare();
        QCOMPARE(share.processors, 1);
        // The tree limits memory to 1 GiB, so the expected figure is the lesser of that and
        // MachineMemoryBytes().
        QCOMPARE(qint64(share.memoryBytes), std::min<qint64>(GiB, MachineMemoryBytes()));
    }
};

// Runs the slots with a QCoreApplication and no GUI, each _data row feeding its function once.
QTEST_GUILESS_MAIN(TestRunShare)
#include "test_run_share.moc"
