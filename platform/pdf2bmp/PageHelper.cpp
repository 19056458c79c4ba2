#include "pdf2bmp/PageHelper.h"

#include "base/BuildIdentity.h"
#include "base/ProgramModule.h"
#include "pdf2bmp/MemoryBudget.h"
#include "pdf2bmp/PageHelperProtocol.h"
#include "pdf2bmp/PageTimeLimit.h"
#include "pdf2bmp/Pdf2BmpReason.h"
#include "pdf2bmp/pdf2bmp.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

using pagehelper::Reply;
using pagehelper::Request;

namespace {

using Clock = std::chrono::steady_clock;

// How long a page past its time limit may take to stop itself before its
// helper is ended.
constexpr long long kCutOffGraceMs = 1000;
constexpr int kPollMs = 100;
// Helpers kept between calls.
constexpr std::size_t kKeptHelpers = 32;

struct ProgramFiles {
    std::string helper;        // empty: not found
    std::string helperMissing; // why not
    std::string poppler;       // the poppler module's path; empty: not found
    std::string popplerMissing;
};

ProgramFiles findProgramFiles()
{
    ProgramFiles found;
    // Both carry the build's identity: a helper or module of another
    // build is refused, with its path and why, as a module is.
    QString why;
    const QString helper
        = FindProgramLibrary(QString::fromLatin1(pagehelper::kProgramName), QStringLiteral("The program"), why);
    found.helper = QFile::encodeName(helper).toStdString();
    if (helper.isEmpty())
        found.helperMissing = why.toStdString();
    // A script or any other file that is no program of this machine's
    // (which the identity check leaves to the system) is not one.
    if (!helper.isEmpty() && !BuildIdentityOfFile(helper)) {
        found.helperMissing = pdf2bmp_reason::Text("The program %1 is not a page helper of this program.", found.helper);
        found.helper.clear();
    }
    why.clear();
    const QString poppler = FindProgramLibrary(QStringLiteral("libtessaview_poppler.so"), QStringLiteral("The module"), why);
    found.poppler = QFile::encodeName(poppler).toStdString();
    if (poppler.isEmpty())
        found.popplerMissing = why.toStdString();
    return found;
}

// Found once and never destroyed: the thread that starts a helper ahead may
// read it while the program ends.
const ProgramFiles& programFiles()
{
    static const ProgramFiles* files = new ProgramFiles(findProgramFiles());
    return *files;
}

void appendText(std::vector<char>& message, const std::string& text)
{
    message.insert(message.end(), text.begin(), text.end());
}

std::vector<char> requestMessage(const Request& request, const std::string* texts = nullptr)
{
    std::vector<char> message(sizeof request);
    Request sent = request;
    if (texts) {
        for (int i = 0; i < 3; ++i)
            sent.textBytes[i] = static_cast<std::uint32_t>(texts[i].size());
    }
    std::memcpy(message.data(), &sent, sizeof sent);
    if (texts) {
        for (int i = 0; i < 3; ++i)
            appendText(message, texts[i]);
    }
    return message;
}

Request pageRequest(std::uint32_t op, int pageIndex, int width, int height, int dpi, long long memoryBytes)
{
    Request request;
    request.op = op;
    request.page = pageIndex;
    request.width = width;
    request.height = height;
    request.dpi = dpi;
    request.memoryBytes = memoryBytes;
    return request;
}

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

} // namespace

std::string PageDocumentFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::string();
    return std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' + std::to_string(st.st_size) + ':'
        + std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec);
}

struct PageHelper::Answer {
    Reply reply;
    std::string reason;
};

std::unique_ptr<PageHelper> PageHelper::Start()
{
    const ProgramFiles& files = programFiles();
    if (files.helper.empty()) {
        pdf2bmp_reason::Set(files.helperMissing);
        return nullptr;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("cannot start %1: %2", files.helper, pdf2bmp_reason::ErrnoText(errno)));
        return nullptr;
    }
    // The helper's end becomes its descriptor 3; dup2 onto itself would
    // keep close-on-exec.
    int theirs = pair[1];
    if (theirs == pagehelper::kSocketFd) {
        theirs = ::fcntl(pair[1], F_DUPFD_CLOEXEC, pagehelper::kSocketFd + 1);
        ::close(pair[1]);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // poppler may still print what it thinks of a file; the program's
    // standard error is the user's.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, theirs, pagehelper::kSocketFd);
    // Nothing of the program's but the socket, also what a library left
    // open without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, pagehelper::kSocketFd + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: the terminal's Ctrl+C is the program's to act on
    // (a stop ends the helpers it needs to); default signal actions and no
    // blocked signals, whatever the program set for itself.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string popplerMissing = files.popplerMissing;
    char version[] = TESSAVIEW_MODULE_VERSION_TEXT;
    char* argv[] = {const_cast<char*>(files.helper.c_str()), version, const_cast<char*>(files.poppler.c_str()),
                    popplerMissing.data(), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, files.helper.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(theirs);
    if (failed != 0) {
        ::close(pair[0]);
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("cannot start %1: %2", files.helper, pdf2bmp_reason::ErrnoText(failed)));
        return nullptr;
    }
    std::unique_ptr<PageHelper> helper(new PageHelper);
    helper->m_pid = pid;
    helper->m_socket = pair[0];
    return helper;
}

PageHelper::~PageHelper()
{
    end();
    if (m_raster)
        ::munmap(const_cast<std::uint8_t*>(m_raster), m_rasterSize);
    if (m_rasterFd >= 0)
        ::close(m_rasterFd);
}

void PageHelper::end()
{
    if (m_keptGrant > 0)
        m_keptGrant = MemoryBudget::instance().grantKept(m_keptGrant, 0);
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        m_killed = true;
        while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = -1;
    m_open = false;
}

std::string PageHelper::endedReason()
{
    if (m_pid > 0) {
        // It closed its end: it has ended or is about to.
        ::close(m_socket);
        m_socket = -1;
        m_keptGrant = MemoryBudget::instance().grantKept(m_keptGrant, 0);
        while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        m_open = false;
    }
    if (WIFSIGNALED(m_status))
        return pdf2bmp_reason::Text("its drawing ended with signal %1 (%2)", WTERMSIG(m_status),
                                    ::strsignal(WTERMSIG(m_status)));
    if (WIFEXITED(m_status) && WEXITSTATUS(m_status) == pagehelper::kOtherVersionStatus)
        return pdf2bmp_reason::Text("%1 was built for another version of this program (%2)", programFiles().helper,
                                    TESSAVIEW_MODULE_VERSION_TEXT);
    return pdf2bmp_reason::Text("its drawing ended with status %1", WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1);
}

// Sends the request and waits for the answer. PDF2BMP_OK: *answer holds
// it. PDF2BMP_ERR_TIME_LIMIT when deadlineMs (0: none) passed and
// kPageCutOff when cutOff answered true (the helper is ended for both);
// PDF2BMP_ERR_RENDER with no reason set when the helper ended on its own.
int PageHelper::ask(const std::vector<char>& request, long long deadlineMs, const std::function<bool()>& cutOff,
                    Answer* answer)
{
    if (m_socket < 0)
        return PDF2BMP_ERR_RENDER;
    ssize_t sent;
    do
        sent = ::send(m_socket, request.data(), request.size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0)
        return PDF2BMP_ERR_RENDER;
    const Clock::time_point start = Clock::now();
    for (;;) {
        int wait = kPollMs;
        if (deadlineMs > 0)
            wait = static_cast<int>(std::clamp<long long>(deadlineMs - msSince(start), 0, kPollMs));
        pollfd ready{m_socket, POLLIN, 0};
        const int polled = ::poll(&ready, 1, wait);
        if (polled < 0 && errno != EINTR)
            return PDF2BMP_ERR_RENDER;
        if (polled > 0)
            break;
        if (cutOff && cutOff()) {
            end();
            return kPageCutOff;
        }
        if (deadlineMs > 0 && msSince(start) >= deadlineMs) {
            end();
            return PDF2BMP_ERR_TIME_LIMIT;
        }
    }
    std::vector<char> buffer(sizeof(Reply) + 4096);
    iovec part{buffer.data(), buffer.size()};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do
        got = ::recvmsg(m_socket, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    if (got < static_cast<ssize_t>(sizeof(Reply)))
        return PDF2BMP_ERR_RENDER;
    std::memcpy(&answer->reply, buffer.data(), sizeof(Reply));
    const std::size_t reasonBytes = std::min<std::size_t>(answer->reply.reasonBytes, got - sizeof(Reply));
    answer->reason.assign(buffer.data() + sizeof(Reply), reasonBytes);
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
            if (m_raster)
                ::munmap(const_cast<std::uint8_t*>(m_raster), m_rasterSize);
            m_raster = nullptr;
            m_rasterSize = 0;
            if (m_rasterFd >= 0)
                ::close(m_rasterFd);
            m_rasterFd = fd;
        }
    }
    return PDF2BMP_OK;
}

bool PageHelper::alive()
{
    if (m_pid > 0 && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
        m_pid = -1;
        end();
    }
    return m_pid > 0;
}

// A helper that hit its memory limit in poppler ends after its answer: it is
// ended here, so that no later call waits on it.
void PageHelper::takeAnswer(const Answer& answer, bool* memoryLimitHit)
{
    m_mupdfBytes = static_cast<std::size_t>(std::max<std::int64_t>(0, answer.reply.mupdfBytes));
    if (memoryLimitHit)
        *memoryLimitHit = (answer.reply.flags & pagehelper::kMemoryLimitHit) != 0;
    if (answer.reply.flags & pagehelper::kEnding)
        end();
}

int PageHelper::open(const PageDocument& document, long long memoryBytes, int* pageCount)
{
    if (m_open && m_document == document) {
        *pageCount = m_pageCount;
        return PDF2BMP_OK;
    }
    m_open = false;
    Request request;
    request.op = pagehelper::kOpen;
    request.memoryBytes = memoryBytes;
    const std::string texts[3] = {document.path, document.password, document.owner};
    for (const std::string& text : texts) {
        if (text.size() > 4096) {
            pdf2bmp_reason::Set("the path or a password is too long");
            return PDF2BMP_ERR_ARGUMENT;
        }
    }
    Answer answer;
    const int asked = ask(requestMessage(request, texts), 0, {}, &answer);
    if (asked != PDF2BMP_OK) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("cannot open %1: %2", document.path, endedReason()));
        return PDF2BMP_ERR_OPEN;
    }
    bool memoryLimitHit = false;
    takeAnswer(answer, &memoryLimitHit);
    if (answer.reply.result != PDF2BMP_OK) {
        pdf2bmp_reason::Set(memoryLimitHit ? DocumentMemoryReason(static_cast<std::size_t>(memoryBytes)) : answer.reason);
        return answer.reply.result;
    }
    m_document = document;
    m_open = true;
    m_pageCount = answer.reply.pageCount;
    *pageCount = m_pageCount;
    return PDF2BMP_OK;
}

int PageHelper::measure(int pageIndex, int width, int height, int dpi, long long memoryBytes, PageSize* size,
                        bool* memoryLimitHit, const std::function<bool()>& cutOff)
{
    if (memoryLimitHit)
        *memoryLimitHit = false;
    const Request request = pageRequest(pagehelper::kMeasure, pageIndex, width, height, dpi, memoryBytes);
    Answer answer;
    const long long limitMs = PageTimeLimitMs(0);
    const int asked = ask(requestMessage(request), limitMs > 0 ? limitMs + kCutOffGraceMs : 0, cutOff, &answer);
    if (asked == kPageCutOff)
        return kPageCutOff;
    if (asked == PDF2BMP_ERR_TIME_LIMIT) {
        pdf2bmp_reason::Set(PageLoadTimeLimitReason(pageIndex + 1, limitMs));
        return PDF2BMP_ERR_TIME_LIMIT;
    }
    if (asked != PDF2BMP_OK) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be loaded: %2", pageIndex + 1, endedReason()));
        return PDF2BMP_ERR_RENDER;
    }
    takeAnswer(answer, memoryLimitHit);
    if (answer.reply.result != PDF2BMP_OK) {
        pdf2bmp_reason::Set(answer.reason);
        return answer.reply.result;
    }
    size->width = answer.reply.width;
    size->height = answer.reply.height;
    size->dpiX = answer.reply.dpiX;
    size->dpiY = answer.reply.dpiY;
    return PDF2BMP_OK;
}

int PageHelper::draw(int pageIndex, int width, int height, int dpi, long long memoryBytes, long long timeLimitMs,
                     const PageSize& expected, const std::function<bool()>& cutOff, RasterImage* out,
                     bool* memoryLimitHit)
{
    if (memoryLimitHit)
        *memoryLimitHit = false;
    Request request = pageRequest(pagehelper::kDraw, pageIndex, width, height, dpi, memoryBytes);
    request.timeLimitMs = timeLimitMs;
    Answer answer;
    const int asked = ask(requestMessage(request), timeLimitMs > 0 ? timeLimitMs + kCutOffGraceMs : 0, cutOff, &answer);
    if (asked == kPageCutOff)
        return kPageCutOff;
    if (asked == PDF2BMP_ERR_TIME_LIMIT) {
        pdf2bmp_reason::Set(PageTimeLimitReason(pageIndex + 1, timeLimitMs, expected.width, expected.height));
        return PDF2BMP_ERR_TIME_LIMIT;
    }
    if (asked != PDF2BMP_OK) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be drawn: %2", pageIndex + 1, endedReason()));
        return PDF2BMP_ERR_RENDER;
    }
    takeAnswer(answer, memoryLimitHit);
    if (answer.reply.result != PDF2BMP_OK) {
        pdf2bmp_reason::Set(answer.reason);
        return answer.reply.result;
    }
    // What a helper says is checked as anything from outside is: a damaged
    // file may have made it say anything.
    if (answer.reply.width <= 0 || answer.reply.height <= 0
        || static_cast<long long>(answer.reply.width) * answer.reply.height > kPdf2BmpMaxPixels) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 came back without its image", pageIndex + 1));
        return PDF2BMP_ERR_RENDER;
    }
    const std::size_t bytes = static_cast<std::size_t>(answer.reply.width) * answer.reply.height * 3;
    m_pageBytes = (answer.reply.flags & pagehelper::kRasterInHelper)
        ? bytes
        : static_cast<std::size_t>(std::max<std::int64_t>(0, answer.reply.rasterFileBytes));
    out->width = answer.reply.width;
    out->height = answer.reply.height;
    out->dpiX = answer.reply.dpiX;
    out->dpiY = answer.reply.dpiY;
    if (answer.reply.flags & pagehelper::kRasterInHelper)
        return readFromHelper(pageIndex, answer.reply.rasterAddress, bytes, out);
    const auto fileBytes = static_cast<std::size_t>(answer.reply.rasterFileBytes);
    if (m_rasterFd < 0 || fileBytes < bytes) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 came back without its image", pageIndex + 1));
        return PDF2BMP_ERR_RENDER;
    }
    if (!m_raster || m_rasterSize != fileBytes) {
        if (m_raster)
            ::munmap(const_cast<std::uint8_t*>(m_raster), m_rasterSize);
        m_raster = nullptr;
        m_rasterSize = 0;
        void* mapped = ::mmap(nullptr, fileBytes, PROT_READ, MAP_SHARED, m_rasterFd, 0);
        if (mapped == MAP_FAILED) {
            pdf2bmp_reason::Set(
                pdf2bmp_reason::Text("cannot map page %1: %2", pageIndex + 1, pdf2bmp_reason::ErrnoText(errno)));
            return PDF2BMP_ERR_TOO_LARGE;
        }
        m_raster = static_cast<const std::uint8_t*>(mapped);
        m_rasterSize = fileBytes;
    }
    out->rgb.view(m_raster, bytes);
    return PDF2BMP_OK;
}

void PageHelper::release()
{
    if (m_socket < 0)
        return;
    m_keptGrant = MemoryBudget::instance().grantKept(m_keptGrant, m_pageBytes + m_mupdfBytes);
    if (m_pageBytes > m_keptGrant) {
        m_pageBytes = 0;
        if (m_raster)
            ::munmap(const_cast<std::uint8_t*>(m_raster), m_rasterSize);
        m_raster = nullptr;
        m_rasterSize = 0;
    }
    Request request;
    request.op = pagehelper::kRelease;
    request.memoryBytes = static_cast<long long>(m_keptGrant);
    const std::vector<char> message = requestMessage(request);
    while (::send(m_socket, message.data(), message.size(), MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

// A page the helper drew into its own memory: copied from there.
int PageHelper::readFromHelper(int pageIndex, std::uint64_t address, std::size_t bytes, RasterImage* out)
{
    try {
        out->rgb.resize(bytes);
    } catch (const std::bad_alloc&) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("not enough memory for page %1", pageIndex + 1));
        return PDF2BMP_ERR_TOO_LARGE;
    }
    std::size_t done = 0;
    while (done < bytes) {
        const iovec local{out->rgb.data() + done, bytes - done};
        const iovec remote{reinterpret_cast<void*>(address + done), bytes - done};
        const ssize_t got = ::process_vm_readv(m_pid, &local, 1, &remote, 1, 0);
        if (got <= 0) {
            pdf2bmp_reason::Set(pdf2bmp_reason::Text("cannot read page %1 from its helper: %2", pageIndex + 1,
                                                     pdf2bmp_reason::ErrnoText(got < 0 ? errno : EIO)));
            return PDF2BMP_ERR_RENDER;
        }
        done += static_cast<std::size_t>(got);
    }
    return PDF2BMP_OK;
}

PageHelpers& PageHelpers::instance()
{
    static PageHelpers* helpers = [] {
        // The kept helpers end with the program, not a moment after it:
        // whoever waits for the program waits for them too.
        std::atexit([] { PageHelpers::instance().clear(); });
        return new PageHelpers; // outlives every thread
    }();
    return *helpers;
}

std::unique_ptr<PageHelper> PageHelpers::take(const PageDocument& document)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        waitForStart(lock);
        auto holding = std::find_if(m_kept.begin(), m_kept.end(), [&](const std::unique_ptr<PageHelper>& helper) {
            return helper->document() && *helper->document() == document;
        });
        if (holding == m_kept.end() && !m_kept.empty())
            holding = m_kept.end() - 1;
        if (holding != m_kept.end()) {
            std::unique_ptr<PageHelper> helper = std::move(*holding);
            m_kept.erase(holding);
            return helper;
        }
    }
    return PageHelper::Start();
}

void PageHelpers::give(std::unique_ptr<PageHelper> helper)
{
    if (!helper || !helper->alive())
        return;
    helper->release();
    std::unique_ptr<PageHelper> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kept.push_back(std::move(helper));
    if (m_kept.size() > kKeptHelpers) {
        dropped = std::move(m_kept.front());
        m_kept.erase(m_kept.begin());
    }
}

void PageHelpers::prepare()
{
    // Looked for on the caller's thread (with Qt, which the program's end
    // tears down): the thread below then uses nothing that ends before the
    // end waits for it (clear).
    programFiles();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_kept.empty() || m_starting)
        return;
    m_starting = true;
    // Starting a process holds its caller until the process has started
    // the program, a while on a busy machine: a thread of its own waits
    // for that. The helpers outlive every thread.
    try {
        std::thread([this] {
            std::unique_ptr<PageHelper> helper = PageHelper::Start();
            std::lock_guard<std::mutex> started(m_mutex);
            if (helper)
                m_kept.push_back(std::move(helper));
            m_starting = false;
            m_started.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // The system refuses a thread (a limit on its processes): the
        // helper is started when a page needs it, which says why it cannot
        // be, if it cannot.
        m_starting = false;
    }
}

void PageHelpers::waitForStart(std::unique_lock<std::mutex>& lock)
{
    m_started.wait(lock, [this] { return !m_starting; });
}

void PageHelpers::clear()
{
    std::vector<std::unique_ptr<PageHelper>> kept;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        waitForStart(lock);
        kept.swap(m_kept);
    }
}

bool TakenPageHelper::restart()
{
    if (m_helper && m_helper->alive())
        return true;
    m_helper = PageHelper::Start();
    return m_helper != nullptr;
}
