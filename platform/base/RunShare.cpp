#include "base/RunShare.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sched.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

// `absolute` (a path from "/") below `root`.
std::string below(const std::string& root, const std::string& absolute)
{
    std::string base = root;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + absolute;
}

// A small file of the kernel's, whole; nullopt when it cannot be read.
std::optional<std::string> readSmallFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return text;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A whole decimal number; nullopt for anything else ("max", "-1" when
// negatives are not taken, a number past 64 bits).
std::optional<std::int64_t> number(const std::string& text, bool negative = false)
{
    const std::string t = trimmed(text);
    if (t.empty() || (!negative && t[0] == '-'))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || end != t.c_str() + t.size())
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// A limit in bytes from a file that holds one, or "max"; kNoLimit when it
// holds none or cannot be read.
std::int64_t byteLimit(const std::string& path)
{
    const std::optional<std::string> text = readSmallFile(path);
    if (!text)
        return kNoLimit;
    const std::optional<std::int64_t> value = number(*text);
    return value ? *value : kNoLimit;
}

// The processors a quota over a period gives, kNoLimit for none.
std::int64_t processorsOfQuota(std::optional<std::int64_t> quota, std::optional<std::int64_t> period)
{
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return kNoLimit;
    return std::max<std::int64_t>(1, *quota / *period + (*quota % *period != 0 ? 1 : 0));
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// mountinfo writes a blank, a tab, a line end and a backslash in a path as
// \040, \011, \012 and \134.
std::string unescaped(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out.push_back(static_cast<char>(std::strtol(digits.c_str(), nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

struct Mount {
    std::string root;  // the folder of the hierarchy mounted there
    std::string point; // where it is mounted
};

struct Hierarchies {
    std::optional<Mount> unified; // cgroup v2
    std::optional<Mount> cpu;     // cgroup v1 with the cpu controller
    std::optional<Mount> memory;  // cgroup v1 with the memory controller
    std::optional<Mount> pids;    // cgroup v1 with the pids controller
};

Hierarchies mountedHierarchies(const std::string& root)
{
    Hierarchies found;
    const std::optional<std::string> info = readSmallFile(below(root, "/proc/self/mountinfo"));
    if (!info)
        return found;
    std::istringstream lines(*info);
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root point options [optional...] - type source super-options
        std::vector<std::string> fields;
        std::istringstream words(line);
        for (std::string word; words >> word;)
            fields.push_back(word);
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 2)
            continue;
        const std::string& type = *(dash + 1);
        const Mount mount{unescaped(fields[3]), unescaped(fields[4])};
        if (type == "cgroup2") {
            if (!found.unified)
                found.unified = mount;
        } else if (type == "cgroup" && fields.end() - dash >= 4) {
            for (const std::string& option : split(*(dash + 3), ',')) {
                if (option == "cpu" && !found.cpu)
                    found.cpu = mount;
                else if (option == "memory" && !found.memory)
                    found.memory = mount;
                else if (option == "pids" && !found.pids)
                    found.pids = mount;
            }
        }
    }
    return found;
}

struct OwnCgroups {
    std::optional<std::string> unified;
    std::optional<std::string> cpu;
    std::optional<std::string> memory;
    std::optional<std::string> pids;
};

// The process's path in each hierarchy: "hierarchy-id:controllers:path"
// lines, v2's with no controllers.
OwnCgroups ownCgroups(const std::string& root)
{
    OwnCgroups own;
    const std::optional<std::string> text = readSmallFile(below(root, "/proc/self/cgroup"));
    if (!text)
        return own;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty()) {
            if (line.compare(0, first, "0") == 0)
                own.unified = path;
            continue;
        }
        for (const std::string& controller : split(controllers, ',')) {
            if (controller == "cpu")
                own.cpu = path;
            else if (controller == "memory")
                own.memory = path;
            else if (controller == "pids")
                own.pids = path;
        }
    }
    return own;
}

// The folders of the process's cgroup and of each parent up to the mount's
// root, the process's own first. A path outside the mount's root (the
// mount is the process's own cgroup, as in a container) is the mount
// point itself.
std::vector<std::string> cgroupFolders(const std::string& root, const Mount& mount, const std::string& path)
{
    std::string relative;
    if (mount.root == "/")
        relative = path;
    else if (path.compare(0, mount.root.size(), mount.root) == 0
             && (path.size() == mount.root.size() || path[mount.root.size()] == '/'))
        relative = path.substr(mount.root.size());
    const std::string top = below(root, mount.point);
    std::vector<std::string> folders;
    std::vector<std::string> parts;
    for (const std::string& part : split(relative, '/'))
        if (!part.empty() && part != ".")
            parts.push_back(part);
    for (size_t depth = parts.size() + 1; depth-- > 0;) {
        std::string folder = top;
        for (size_t i = 0; i < depth; ++i)
            folder += '/' + parts[i];
        folders.push_back(folder);
    }
    return folders;
}

struct Limits {
    std::int64_t processors = kNoLimit;
    std::int64_t memory = kNoLimit;
    std::int64_t free = kNoLimit; // the least room below a memory limit
    std::int64_t tasks = kNoLimit; // the least room below a pids limit
};

// The bytes of the key `key` in a cgroup's memory.stat ("key value"
// lines); 0 when it does not say.
std::int64_t statValue(const std::string& statFile, const std::string& key)
{
    const std::optional<std::string> text = readSmallFile(statFile);
    if (!text)
        return 0;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line))
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ' ')
            return number(line.substr(key.size() + 1)).value_or(0);
    return 0;
}

// A cgroup's usage counts the page cache of the files it read, which the
// kernel gives back before it would end a process: the inactive part of
// that cache is room, as container runtimes reckon a working set.
void takeMemoryLimit(Limits& limits, std::int64_t limit, const std::string& usageFile,
                     const std::string& statFile, const std::string& inactiveFileKey)
{
    if (limit == kNoLimit)
        return;
    limits.memory = std::min(limits.memory, limit);
    std::int64_t used = byteLimit(usageFile);
    if (used == kNoLimit)
        return;
    used -= std::min(used, statValue(statFile, inactiveFileKey));
    limits.free = std::min(limits.free, std::max<std::int64_t>(0, limit - used));
}

// The same files in v2 and v1: "max" or a count, and the count there now.
void readPids(Limits& limits, const std::string& folder)
{
    const std::int64_t limit = byteLimit(folder + "/pids.max");
    if (limit == kNoLimit)
        return;
    const std::int64_t current = byteLimit(folder + "/pids.current");
    if (current != kNoLimit)
        limits.tasks = std::min(limits.tasks, std::max<std::int64_t>(0, limit - current));
}

void readUnified(Limits& limits, const std::string& folder)
{
    readPids(limits, folder);
    if (const std::optional<std::string> max = readSmallFile(folder + "/cpu.max")) {
        const std::vector<std::string> fields = split(trimmed(*max), ' ');
        if (fields.size() == 2)
            limits.processors = std::min(limits.processors, processorsOfQuota(number(fields[0]), number(fields[1])));
    }
    takeMemoryLimit(limits, std::min(byteLimit(folder + "/memory.max"), byteLimit(folder + "/memory.high")),
                    folder + "/memory.current", folder + "/memory.stat", "inactive_file");
}

void readCpuV1(Limits& limits, const std::string& folder)
{
    const std::optional<std::string> quota = readSmallFile(folder + "/cpu.cfs_quota_us");
    const std::optional<std::string> period = readSmallFile(folder + "/cpu.cfs_period_us");
    if (quota && period)
        limits.processors = std::min(limits.processors,
                                     processorsOfQuota(number(*quota, true), number(*period)));
}

void readMemoryV1(Limits& limits, const std::string& folder)
{
    takeMemoryLimit(limits, byteLimit(folder + "/memory.limit_in_bytes"), folder + "/memory.usage_in_bytes",
                    folder + "/memory.stat", "total_inactive_file");
}

// MemAvailable of /proc/meminfo in bytes; kNoLimit when it does not say.
std::int64_t memAvailable(const std::string& root)
{
    const std::optional<std::string> info = readSmallFile(below(root, "/proc/meminfo"));
    if (!info)
        return kNoLimit;
    std::istringstream lines(*info);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned long long kib = 0;
        if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kib) == 1
            && kib <= static_cast<unsigned long long>(kNoLimit / 1024))
            return static_cast<std::int64_t>(kib) * 1024;
    }
    return kNoLimit;
}

} // namespace

RunShare ReadRunShare(const std::string& root, int processors, std::int64_t memoryBytes)
{
    Limits limits;
    const Hierarchies mounts = mountedHierarchies(root);
    const OwnCgroups own = ownCgroups(root);
    if (mounts.unified && own.unified)
        for (const std::string& folder : cgroupFolders(root, *mounts.unified, *own.unified))
            readUnified(limits, folder);
    if (mounts.cpu && own.cpu)
        for (const std::string& folder : cgroupFolders(root, *mounts.cpu, *own.cpu))
            readCpuV1(limits, folder);
    if (mounts.memory && own.memory)
        for (const std::string& folder : cgroupFolders(root, *mounts.memory, *own.memory))
            readMemoryV1(limits, folder);
    if (mounts.pids && own.pids)
        for (const std::string& folder : cgroupFolders(root, *mounts.pids, *own.pids))
            readPids(limits, folder);

    RunShare share;
    const std::int64_t count = std::min<std::int64_t>(processors > 0 ? processors : kNoLimit, limits.processors);
    share.processors = count == kNoLimit ? 1
                                         : static_cast<int>(std::clamp<std::int64_t>(
                                             count, 1, std::numeric_limits<int>::max()));
    const std::int64_t memory = std::min(memoryBytes > 0 ? memoryBytes : kNoLimit, limits.memory);
    share.memoryBytes = memory == kNoLimit ? 0 : memory;
    const std::int64_t free = std::min(memAvailable(root), limits.free);
    share.freeBytes = free == kNoLimit ? -1 : free;
    share.freeTasks = limits.tasks == kNoLimit ? -1 : limits.tasks;
    return share;
}

std::string SystemRoot()
{
    const char* root = std::getenv("TESSAVIEW_SYSTEM_ROOT");
    return root && *root ? std::string(root) : std::string("/");
}

int ProcessAffinityCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The process's id names its main thread.
    if (::sched_getaffinity(::getpid(), sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::int64_t MachineMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? std::int64_t(pages) * pageSize : 0;
}

RunShare ThisRunShare()
{
    return ReadRunShare(SystemRoot(), ProcessAffinityCount(), MachineMemoryBytes());
}
