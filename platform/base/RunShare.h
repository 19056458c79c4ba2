#pragma once
// How many processors and how much memory this run may use: the fewest of
// the processors in the process's affinity mask and those its cgroups'
// CPU quotas allow, and the least of the machine's memory and its cgroups'
// memory limits. A container or a batch-system job sees the whole
// machine's processors and memory, but the kernel holds it to its limits:
// a run that sized itself by the machine would start more than it may run,
// and be ended by the kernel's OOM killer as a whole, before any budget of
// its own is reached.
//
// The cgroups are those of the process itself (/proc/self/cgroup), found
// where /proc/self/mountinfo says each hierarchy is mounted, and every
// parent up to the mount's root, since a limit on an ancestor applies too.
// cgroup v2 gives cpu.max ("quota period" or "max ...") and memory.max and
// memory.high; v1 gives cpu.cfs_quota_us over cpu.cfs_period_us and
// memory.limit_in_bytes. A quota of q over a period of p gives ceil(q / p)
// processors, at least one. "max", -1, a missing or unreadable file, and a
// value past any machine's memory (v1 writes 9223372036854771712 for none)
// are no limit. The room left below a memory limit is the limit less the
// cgroup's usage (memory.current, memory.usage_in_bytes) without the
// inactive page cache that memory.stat counts (inactive_file,
// total_inactive_file), which the kernel takes back first. The room left
// for processes and threads is pids.max less pids.current (v2, and v1's
// pids hierarchy): the kernel refuses a thread past it.
#include <cstdint>
#include <string>

struct RunShare {
    int processors = 1;           // at least one
    std::int64_t memoryBytes = 0; // 0 only when neither the machine nor a limit says
    // What may still be taken when it was read: the system's MemAvailable
    // and, below a memory limit, the limit less what the cgroup holds (0
    // when it holds all of it, as a cgroup filled by the page cache does);
    // -1 when nothing says.
    std::int64_t freeBytes = -1;
    // The processes and threads that may still be started below a pids
    // limit when it was read (0 when none); -1 when no limit says.
    std::int64_t freeTasks = -1;
};

// The share of the process whose /proc is below `root` ("/" for this
// system; tests give a tree of stand-in files), within `processors` (the
// affinity mask's) and the machine's `memoryBytes` (0: unknown). The
// system's MemAvailable is read from root/proc/meminfo.
RunShare ReadRunShare(const std::string& root, int processors, std::int64_t memoryBytes);

// The folder the share is read below: TESSAVIEW_SYSTEM_ROOT when set (so a
// test can run the program under stand-in cgroup files), else "/". Only
// where the limits are read from changes; the program runs as ever.
std::string SystemRoot();

// The processors of the process's affinity mask (taskset, cpusets): the
// main thread's, which a thread kept on one processor does not narrow.
int ProcessAffinityCount();

// The physical memory of the machine in bytes.
std::int64_t MachineMemoryBytes();

// This run's share, read anew at each call: the affinity mask and the
// machine's memory within the limits read below SystemRoot().
RunShare ThisRunShare();
