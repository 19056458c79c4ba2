#include "process/LaunchedProgram.h"

#include "base/ChildExit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// What the child tells the parent through the status pipe before exec.
struct ChildReport
{
    int stage = 0;   // kNiceRefused or kExecFailed
    int error = 0;   // errno
};
constexpr int kNiceRefused = 1;
constexpr int kExecFailed = 2;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes the whole report; only async-signal-safe calls (the child runs it).
void report(int fd, int stage, int error)
{
    const ChildReport r{stage, error};
    const char* p = reinterpret_cast<const char*>(&r);
    size_t left = sizeof r;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= size_t(n);
    }
}

// Whether a process of group `group` other than its leader still runs (one
// that has ended and waits to be collected does not).
bool othersInGroup(pid_t group)
{
    const QStringList ids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& id : ids) {
        bool number = false;
        const pid_t pid = pid_t(id.toInt(&number));
        if (!number || pid == group)
            continue;
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.read(1024);
        // "pid (name) state ppid pgrp ...": the name may hold anything.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 3 || fields.at(0) == "Z" || fields.at(0) == "X")
            continue;
        if (fields.at(2).toInt() == group)
            return true;
    }
    return false;
}

int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}

} // namespace

LaunchedProgram::~LaunchedProgram()
{
    if (m_pidFd >= 0)
        ::close(m_pidFd);
    if (m_pid > 0 && !m_ended) {
        // It outlives our wait: collect it whenever it ends (or, where the
        // system refuses a thread, when the program ends).
        const pid_t pid = m_pid;
        try {
            std::thread([pid] {
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        } catch (const std::system_error&) {
        }
    }
}

bool LaunchedProgram::Start(const QString& program, const QStringList& arguments, std::optional<int> niceValue,
                            QString& error)
{
    if (program.trimmed().isEmpty()) {
        error = QStringLiteral("no program named");
        return false;
    }
    // Everything the child needs is prepared before fork: between fork and
    // exec only async-signal-safe calls are allowed.
    std::vector<QByteArray> bytes;
    bytes.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const bool setNice = niceValue.has_value();
    const bool outputToError = m_outputToError;
    const int nice = niceValue.value_or(0);
    const bool inputIsTerminal = ::isatty(STDIN_FILENO) == 1;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = errorText(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int e = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        error = errorText(e);
        return false;
    }
    if (child == 0) {
        // A session of its own, without a terminal, and so a group of its
        // own, so that what it starts can be ended with it.
        if (::setsid() < 0)
            ::setpgid(0, 0);
        if (inputIsTerminal) {
            const int empty = ::open("/dev/null", O_RDONLY);
            if (empty >= 0 && empty != STDIN_FILENO) {
                ::dup2(empty, STDIN_FILENO);
                ::close(empty);
            }
        }
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGCHLD, SIG_DFL);
        if (setNice && ::setpriority(PRIO_PROCESS, 0, nice) != 0)
            report(fds[1], kNiceRefused, errno);
        if (outputToError)
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
        // Our own descriptors (office pipes, open files) stay with us.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execve(argv[0], argv.data(), environ);
        report(fds[1], kExecFailed, errno);
        ::_exit(127);
    }
    ::close(fds[1]);
    ChildReport r;
    int execError = 0;
    for (;;) {
        const ssize_t n = ::read(fds[0], &r, sizeof r);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != ssize_t(sizeof r))
            break;   // end of the pipe: exec succeeded
        if (r.stage == kNiceRefused)
            m_priorityNote = QStringLiteral("the program runs at nice %1, not %2: %3")
                                 .arg(::getpriority(PRIO_PROCESS, 0))
                                 .arg(nice)
                                 .arg(errorText(r.error));
        else if (r.stage == kExecFailed)
            execError = r.error;
    }
    ::close(fds[0]);
    m_pid = child;
    if (execError != 0) {
        reap(true);
        m_pid = 0;
        error = errorText(execError);
        return false;
    }
    m_pidFd = OpenChildPidFd(child);
    return true;
}

bool LaunchedProgram::reap(bool block)
{
    if (m_ended)
        return true;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return false;
    m_ended = true;
    m_exitCode = r == m_pid ? exitCodeOf(status) : 0;
    return true;
}

bool LaunchedProgram::WaitForEnd(int milliseconds)
{
    if (m_pid <= 0)
        return false;
    if (reap(false))
        return true;
    if (milliseconds <= 0)
        return false;
    if (m_pidFd >= 0) {
        WaitForChildPidFd(m_pidFd, milliseconds);
        return reap(false);
    }
    // Without a pidfd, look again every few milliseconds.
    for (int waited = 0; waited < milliseconds; waited += 5) {
        const timespec step{0, 5 * 1000 * 1000};
        ::nanosleep(&step, nullptr);
        if (reap(false))
            return true;
    }
    return false;
}

bool LaunchedProgram::hasExited() const
{
    // Looked at without collecting it: while it is not collected its id
    // stays its own and its group's.
    siginfo_t info{};
    int r;
    do {
        r = ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    return r == 0 && info.si_pid == m_pid;
}

void LaunchedProgram::signalGroup(int signal) const
{
    // A program whose group could not be made is signalled alone.
    if (::kill(-m_pid, signal) != 0 && errno == ESRCH)
        ::kill(m_pid, signal);
}

bool LaunchedProgram::End(int graceMs)
{
    // Once collected its id may be another process's: nothing is sent.
    if (m_pid <= 0 || m_ended)
        return false;
    const bool wasRunning = !hasExited();
    if (!wasRunning && !othersInGroup(m_pid)) {
        reap(true);
        return false;
    }
    // The program and what it started: its group, whose id stays ours
    // while the program is not collected.
    signalGroup(SIGTERM);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(graceMs, 0));
    for (;;) {
        if (hasExited() && !othersInGroup(m_pid))
            break;
        if (Clock::now() >= deadline) {
            signalGroup(SIGKILL);
            break;
        }
        const timespec step{0, 10 * 1000 * 1000};
        ::nanosleep(&step, nullptr);
    }
    reap(true);
    return true;
}
