// The page helper, tessaview-pages: draws the pages of one PDF at a time for
// the rasteriser, in a process of its own, so that a page whose drawing
// would not end, or would take all memory, can be ended with its process
// without the program's (PageHelper.h). MuPDF draws; a page or a file it
// refuses goes to poppler (its module, loaded when first needed).
//
//   tessaview-pages VERSION POPPLER_MODULE [WHY_NOT]
// VERSION is the program's, which must be the helper's own; POPPLER_MODULE
// is the module's path, empty when it was not found, and WHY_NOT then says
// so. Requests come on descriptor 3 (PageHelperProtocol.h); the helper ends
// when the other end goes.
#include "base/ModuleVersion.h"
#include "pdf2bmp/MuPdfMemory.h"
#include "pdf2bmp/MuPdfPages.h"
#include "pdf2bmp/PageHelperProtocol.h"
#include "pdf2bmp/PageScale.h"
#include "pdf2bmp/Pdf2BmpReason.h"
#include "pdf2bmp/PopplerPages.h"
#include "pdf2bmp/pdf2bmp.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

using pagehelper::Reply;
using pagehelper::Request;

namespace {

constexpr int kSocket = pagehelper::kSocketFd;
// A raster file kept from page to page unless a page grew it past this.
constexpr std::size_t kKeptRasterBytes = 32u << 20;
// How long a helper waits for its next request before it rests.
constexpr int kRestAfterMs = 1000;

std::string g_popplerModule;
std::string g_popplerMissing;

// The memory file the pages are drawn into, which the rasteriser maps too.
// Where a file cannot grow to the page (a limit on the size of files the
// program runs under, as a full disk is tried), the page is drawn into the
// helper's own memory, and the rasteriser reads it from there.
struct RasterFile {
    int fd = -1;
    std::size_t size = 0;
    unsigned char* map = nullptr;
    bool fresh = false; // not sent yet
    std::vector<unsigned char> own;
    bool inOwn = false; // this page is in `own`

    unsigned char* data() { return inOwn ? own.data() : map; }

    // A file that cannot be emptied keeps its memory until the helper ends.
    void emptyFile() { [[maybe_unused]] const int ignored = ::ftruncate(fd, 0); }

    // Lets a large page's memory go (any page's with `all`); the file
    // stays, empty, for the next.
    void release(bool all = false)
    {
        if ((all || size > kKeptRasterBytes) && map) {
            ::munmap(map, size);
            map = nullptr;
            size = 0;
            emptyFile();
        }
        if (all || own.capacity() > kKeptRasterBytes)
            own = std::vector<unsigned char>();
    }

    // False, with the reason, when the memory cannot be had.
    bool reserve(std::size_t bytes)
    {
        inOwn = false;
        if (inFile(bytes))
            return true;
        pdf2bmp_reason::Clear();
        try {
            own.resize(bytes);
            if (own.capacity() > kKeptRasterBytes && bytes <= kKeptRasterBytes)
                own.shrink_to_fit();
        } catch (const std::bad_alloc&) {
            pdf2bmp_reason::Set("not enough memory for the page's image");
            return false;
        }
        inOwn = true;
        return true;
    }

    bool inFile(std::size_t bytes)
    {
        const bool shrink = size > kKeptRasterBytes && bytes <= kKeptRasterBytes;
        if (fd >= 0 && bytes <= size && !shrink)
            return true;
        if (fd < 0) {
            fd = ::memfd_create("tessaview-page", MFD_CLOEXEC);
            if (fd < 0) {
                pdf2bmp_reason::Set(pdf2bmp_reason::Text("cannot make a page's memory: %1", pdf2bmp_reason::ErrnoText(errno)));
                return false;
            }
            fresh = true;
        }
        if (map)
            ::munmap(map, size);
        map = nullptr;
        if (::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            const int error = errno;
            size = 0;
            emptyFile();
            pdf2bmp_reason::Set(pdf2bmp_reason::Text("cannot make a page's memory: %1", pdf2bmp_reason::ErrnoText(error)));
            return false;
        }
        size = bytes;
        void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED) {
            pdf2bmp_reason::Set(pdf2bmp_reason::Text("cannot map a page's memory: %1", pdf2bmp_reason::ErrnoText(errno)));
            return false;
        }
        map = static_cast<unsigned char*>(mapped);
        return true;
    }
};

// poppler's allocations are not MuPDF's: while poppler works the process's
// address space is held to what it is now and the call's memory, and a
// poppler that runs out ends the helper (it aborts); the reply it would
// have sent says why.
std::atomic<bool> g_inPoppler{false};
char g_outOfMemoryReply[sizeof(Reply) + 256];
std::size_t g_outOfMemoryBytes = 0;

void endedInPoppler(int signal)
{
    if (g_inPoppler.load() && g_outOfMemoryBytes > 0)
        (void)::send(kSocket, g_outOfMemoryReply, g_outOfMemoryBytes, MSG_NOSIGNAL);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

std::size_t addressSpaceBytes()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f) {
        if (std::fscanf(f, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

class PopplerCall
{
public:
    PopplerCall(long long memoryBytes, int pageIndex)
    {
        if (memoryBytes >= 0) {
            const rlimit limit{addressSpaceBytes() + static_cast<rlim_t>(memoryBytes), RLIM_INFINITY};
            m_limited = ::setrlimit(RLIMIT_AS, &limit) == 0;
        }
        Reply reply;
        reply.result = PDF2BMP_ERR_RENDER;
        reply.flags = pagehelper::kMemoryLimitHit | pagehelper::kEnding;
        const std::string reason = pageIndex >= 0
                                       ? pdf2bmp_reason::Text("page %1 ran out of memory in poppler", pageIndex + 1)
                                       : std::string("the document ran out of memory in poppler");
        reply.reasonBytes = static_cast<std::uint32_t>(reason.size());
        std::memcpy(g_outOfMemoryReply, &reply, sizeof reply);
        std::memcpy(g_outOfMemoryReply + sizeof reply, reason.data(), reason.size());
        g_outOfMemoryBytes = sizeof reply + reason.size();
        g_inPoppler.store(m_limited);
    }
    ~PopplerCall()
    {
        g_inPoppler.store(false);
        if (m_limited) {
            const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &none);
        }
    }
    PopplerCall(const PopplerCall&) = delete;
    PopplerCall& operator=(const PopplerCall&) = delete;

private:
    bool m_limited = false;
};

class Helper
{
public:
    Helper() : m_ctx(mupdf::NewContext()) {}

    bool ready() const { return m_ctx != nullptr; }

    void serve()
    {
        std::vector<char> buffer(pagehelper::kMaxMessageBytes);
        for (;;) {
            // A helper kept for later calls holds nothing it can load again.
            pollfd ready{kSocket, POLLIN, 0};
            if (!m_resting && ::poll(&ready, 1, kRestAfterMs) == 0)
                rest();
            const ssize_t got = ::recv(kSocket, buffer.data(), buffer.size(), 0);
            if (got == 0)
                return;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (static_cast<std::size_t>(got) < sizeof(Request))
                return;
            Request request;
            std::memcpy(&request, buffer.data(), sizeof request);
            std::string texts[3];
            std::size_t at = sizeof request;
            for (int i = 0; i < 3; ++i) {
                const std::size_t bytes = request.textBytes[i];
                if (bytes > static_cast<std::size_t>(got) - at)
                    return;
                texts[i].assign(buffer.data() + at, bytes);
                at += bytes;
            }
            pdf2bmp_reason::Clear();
            Reply reply;
            switch (request.op) {
            case pagehelper::kOpen:
                open(request, texts, reply);
                break;
            case pagehelper::kMeasure:
                measure(request, reply);
                break;
            case pagehelper::kDraw:
                draw(request, reply);
                break;
            case pagehelper::kRelease:
                keepAtMost(static_cast<std::size_t>(std::max<std::int64_t>(0, request.memoryBytes)));
                m_released = true;
                continue;
            default:
                return;
            }
            if (!send(reply))
                return;
        }
    }

private:
    bool send(Reply& reply)
    {
        const std::string& reason = pdf2bmp_reason::Get();
        reply.reasonBytes = static_cast<std::uint32_t>(std::min<std::size_t>(reason.size(), 4096));
        reply.rasterFileBytes = static_cast<std::int64_t>(m_raster.size);
        reply.mupdfBytes = static_cast<std::int64_t>(mupdfmemory::HeldBytes());
        if (m_raster.inOwn) {
            reply.flags |= pagehelper::kRasterInHelper;
            reply.rasterAddress = reinterpret_cast<std::uintptr_t>(m_raster.own.data());
        }
        const bool withFile = m_raster.fresh && m_raster.fd >= 0;
        if (withFile)
            reply.flags |= pagehelper::kRasterFile;
        iovec parts[2] = {{&reply, sizeof reply}, {const_cast<char*>(reason.data()), reply.reasonBytes}};
        msghdr message {};
        message.msg_iov = parts;
        message.msg_iovlen = 2;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (withFile) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &m_raster.fd, sizeof(int));
        }
        ssize_t sent;
        do
            sent = ::sendmsg(kSocket, &message, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        if (sent < 0)
            return false;
        if (withFile)
            m_raster.fresh = false;
        return true;
    }

    // The page has been handed over: what the helper holds past `bytes`,
    // beside its document, goes back to the system. The page's memory
    // first, then MuPDF's caches, then what the allocator kept of what was
    // freed.
    void keepAtMost(std::size_t bytes)
    {
        std::size_t held = m_raster.inOwn ? m_raster.own.capacity() : m_raster.size;
        if (held > bytes) {
            m_raster.release(true);
            held = 0;
        }
        if (held + mupdfmemory::HeldBytes() > bytes) {
            fz_empty_store(m_ctx);
            ::malloc_trim(0);
            return;
        }
        const struct mallinfo2 heap = ::mallinfo2();
        if (held + mupdfmemory::HeldBytes() + heap.fordblks > bytes)
            ::malloc_trim(0);
    }

    // Lets go of the documents; `m_popplerOnly` and the texts stay, for
    // opening them again. Nothing MuPDF decoded for a document outlives it:
    // its store knows a resource by its object number alone (a tiling
    // pattern's tile, for one), which the next document may give to
    // another.
    void dropDocuments()
    {
        mupdf::DropPage(m_ctx, &m_page);
        if (m_doc) {
            mupdf::CloseDocument(m_ctx, m_doc);
            fz_empty_store(m_ctx);
        }
        m_doc = nullptr;
        // poppler's module is there when it gave a document.
        if (m_poppler)
            popplerpages::Module(g_popplerModule, nullptr)->close(m_poppler);
        m_poppler = nullptr;
        m_popplerTried = false;
        m_treePages = -2;
    }

    void closeDocument()
    {
        dropDocuments();
        m_popplerOnly = false;
        m_resting = false;
    }

    // Idle for a while: the document, MuPDF's caches and the memory they
    // took go back to the system; the next request opens the document
    // again.
    void rest()
    {
        m_resting = true;
        // The page's memory too, once no raster of the program's views it.
        if (m_released)
            m_raster.release(true);
        dropDocuments();
        fz_empty_store(m_ctx);
        ::malloc_trim(0);
    }

    // The document the last open named, opened again after a rest. False,
    // with the reason, when it no longer opens.
    bool awake()
    {
        if (!m_resting)
            return true;
        m_resting = false;
        if (m_popplerOnly)
            return true;
        int count = 0;
        const int result
            = mupdf::OpenDocument(m_ctx, m_path.c_str(), m_password.c_str(), m_owner.c_str(), &m_doc, &count);
        // What it warns of opening the document is no page's.
        mupdf::TakeWarning(m_ctx);
        return result == PDF2BMP_OK;
    }

    // poppler's document, opened once when first needed; null when poppler
    // cannot read it (*result says how it refused).
    poppler::document* popplerDocument(long long memoryBytes, int* result, int* pageCount = nullptr)
    {
        if (!m_popplerTried) {
            m_popplerTried = true;
            std::string missing;
            const popplerpages::PopplerTable* poppler = popplerpages::Module(g_popplerModule, &missing);
            m_popplerResult = PDF2BMP_ERR_OPEN;
            if (!poppler) {
                m_popplerReason = pdf2bmp_reason::Text("poppler, which reads some files MuPDF refuses, is not available: %1",
                                                       g_popplerMissing.empty() ? missing : g_popplerMissing);
            } else {
                const PopplerCall call(memoryBytes, -1);
                m_popplerResult = poppler->open(m_path.c_str(), m_password.c_str(), m_owner.c_str(), &m_poppler,
                                                &m_popplerPages);
                m_popplerReason = poppler->reason();
            }
        }
        *result = m_popplerResult;
        if (pageCount)
            *pageCount = m_popplerPages;
        return m_poppler;
    }

    void open(const Request& request, const std::string texts[3], Reply& reply)
    {
        closeDocument();
        m_path = texts[0];
        m_password = texts[1];
        m_owner = texts[2];
        mupdfmemory::LimitFromNow(request.memoryBytes);
        int count = 0;
        int result = mupdf::OpenDocument(m_ctx, m_path.c_str(), m_password.c_str(), m_owner.c_str(), &m_doc, &count);
        mupdf::TakeWarning(m_ctx);
        if (result != PDF2BMP_OK) {
            // poppler reads files MuPDF refuses, also some MuPDF takes for
            // encrypted; a password poppler also refuses is wrong.
            const bool memory = mupdfmemory::LimitHit();
            int popplerResult = PDF2BMP_ERR_OPEN;
            int popplerCount = 0;
            if (!memory && popplerDocument(request.memoryBytes, &popplerResult, &popplerCount)
                && popplerCount > 0) {
                m_popplerOnly = true;
                count = popplerCount;
                pdf2bmp_reason::Clear();
                result = PDF2BMP_OK;
            } else if (memory) {
                reply.flags |= pagehelper::kMemoryLimitHit;
            } else if (popplerResult == PDF2BMP_ERR_PASSWORD && result == PDF2BMP_ERR_OPEN) {
                result = PDF2BMP_ERR_PASSWORD;
                pdf2bmp_reason::Clear();
                pdf2bmp_reason::Set(m_popplerReason);
            } else if (popplerResult == PDF2BMP_OK && popplerCount == 0) {
                result = PDF2BMP_ERR_OPEN;
                pdf2bmp_reason::Clear();
                pdf2bmp_reason::Set("the document has no pages");
            }
            if (result == PDF2BMP_ERR_RENDER)
                result = PDF2BMP_ERR_OPEN;
        }
        mupdfmemory::LimitFromNow(-1);
        reply.result = result;
        reply.pageCount = result == PDF2BMP_OK ? count : 0;
        m_claimedPages = reply.pageCount;
    }

    // Whether MuPDF's refusal of the page is the document's lie about its
    // pages: then the reason says so, and poppler is not asked either.
    bool pageIsMissing(int pageIndex)
    {
        if (!m_doc)
            return false;
        if (m_treePages == -2)
            m_treePages = mupdf::PagesInTree(m_ctx, m_doc);
        if (m_treePages < 0 || pageIndex < m_treePages)
            return false;
        pdf2bmp_reason::Clear();
        pdf2bmp_reason::Set(pdf2bmp_reason::Text(
            m_treePages == 1 ? "page %1 is not in the document: its page tree holds %2 page, though the document says it has %3"
                             : "page %1 is not in the document: its page tree holds %2 pages, though the document says it has %3",
            pageIndex + 1, m_treePages, m_claimedPages));
        return true;
    }

    // The size of the page at the request's size; MuPDF first, poppler for
    // a page MuPDF cannot load. A kid of the page tree that is no page
    // (MuPDF loads an empty page for it) is not in the document, and not
    // handed to poppler either: poppler may count the kids past it one
    // page lower, and draw the next page in its place.
    int scaleFor(const Request& request, PageScale* scale, bool* viaPoppler)
    {
        *viaPoppler = false;
        if (!m_popplerOnly) {
            if (!m_page.page || m_page.index != request.page) {
                // What MuPDF warns of from here on is this page's.
                mupdf::TakeWarning(m_ctx);
                m_pageWarning.clear();
            }
            int result = mupdf::LoadPage(m_ctx, m_doc, request.page, &m_page);
            if (m_pageWarning.empty())
                m_pageWarning = mupdf::TakeWarning(m_ctx);
            if (result == PDF2BMP_OK) {
                const std::string notInDocument = mupdf::PageNotInDocument(m_ctx, m_page);
                if (notInDocument.empty())
                    return ComputePageScale(m_page.x1 - m_page.x0, m_page.y1 - m_page.y0, request.width,
                                            request.height, request.dpi, scale);
                mupdf::DropPage(m_ctx, &m_page);
                pdf2bmp_reason::Set(notInDocument);
                return PDF2BMP_ERR_RENDER;
            }
            if (mupdfmemory::LimitHit() || pageIsMissing(request.page))
                return result;
        }
        int opened = PDF2BMP_OK;
        poppler::document* doc = popplerDocument(request.memoryBytes, &opened);
        if (!doc) {
            if (m_popplerOnly)
                pdf2bmp_reason::Set(m_popplerReason);
            return m_popplerOnly ? opened : PDF2BMP_ERR_RENDER;
        }
        const popplerpages::PopplerTable* poppler = popplerpages::Module(g_popplerModule, nullptr);
        const PopplerCall call(request.memoryBytes, request.page);
        const int result = poppler->measure(doc, request.page, request.width, request.height, request.dpi, scale);
        if (result != PDF2BMP_OK) {
            pdf2bmp_reason::Set(poppler->reason());
            return result;
        }
        *viaPoppler = true;
        return result;
    }

    void measure(const Request& request, Reply& reply)
    {
        if (!awake()) {
            reply.result = PDF2BMP_ERR_RENDER;
            return;
        }
        mupdfmemory::LimitFromNow(request.memoryBytes);
        PageScale scale;
        bool viaPoppler = false;
        reply.result = scaleFor(request, &scale, &viaPoppler);
        if (mupdfmemory::LimitHit())
            reply.flags |= pagehelper::kMemoryLimitHit;
        mupdfmemory::LimitFromNow(-1);
        if (reply.result == PDF2BMP_OK) {
            reply.width = scale.pixelWidth;
            reply.height = scale.pixelHeight;
            reply.dpiX = scale.dpiX;
            reply.dpiY = scale.dpiY;
        }
    }

    // The page drawn by poppler, in place of MuPDF's drawing. On failure
    // *why says why poppler could not; on success it holds what poppler
    // reported while drawing, if anything.
    int drawWithPoppler(const Request& request, PageScale* scale, std::string* why)
    {
        int opened = PDF2BMP_OK;
        poppler::document* doc = popplerDocument(request.memoryBytes, &opened);
        if (!doc) {
            *why = m_popplerReason;
            return PDF2BMP_ERR_RENDER;
        }
        const popplerpages::PopplerTable* poppler = popplerpages::Module(g_popplerModule, nullptr);
        const PopplerCall call(request.memoryBytes, request.page);
        PageScale own;
        if (poppler->measure(doc, request.page, request.width, request.height, request.dpi, &own) != PDF2BMP_OK) {
            *why = poppler->reason();
            return PDF2BMP_ERR_RENDER;
        }
        const std::size_t bytes = static_cast<std::size_t>(own.pixelWidth) * own.pixelHeight * 3;
        if (!m_raster.reserve(bytes))
            return PDF2BMP_ERR_TOO_LARGE;
        std::memset(m_raster.data(), 255, bytes);
        const int result = poppler->render(doc, request.page, own, m_raster.data());
        *why = poppler->reason();
        if (result != PDF2BMP_OK)
            return PDF2BMP_ERR_RENDER;
        *scale = own;
        return PDF2BMP_OK;
    }

    // A page MuPDF drew as one colour where poppler may draw more (MuPDF
    // warned of the page, skipped part of it, or drew a text, a shading or
    // an image on it that came out as nothing): drawn again by poppler, which decodes some of what MuPDF
    // does not. Where the two agree, or poppler cannot tell, MuPDF's page
    // stands; where poppler draws more, its page is written. The page fails
    // only where they draw two colours and one of them said it could not
    // read what the page holds, or where MuPDF said so and poppler cannot
    // draw the page at all.
    int drawAgainWithPoppler(const Request& request, PageScale* scale, const std::string& warning)
    {
        const PageScale mupdfScale = *scale;
        const unsigned char* drawn = m_raster.data();
        const unsigned char mupdfColour[3] = {drawn[0], drawn[1], drawn[2]};
        std::string why;
        PageScale popplerScale;
        const int result = drawWithPoppler(request, &popplerScale, &why);
        const int page = request.page + 1;
        if (result != PDF2BMP_OK) {
            if (warning.empty())
                return fillOneColour(mupdfScale, mupdfColour, scale);
            const std::string cannot = why.empty() ? pdf2bmp_reason::Get() : why;
            pdf2bmp_reason::Clear();
            pdf2bmp_reason::Set(pdf2bmp_reason::Text(
                "page %1 cannot be drawn: MuPDF drew it as one colour, warning \"%2\", and poppler cannot draw it (%3)",
                page, warning, cannot));
            return PDF2BMP_ERR_RENDER;
        }
        const std::size_t bytes = static_cast<std::size_t>(popplerScale.pixelWidth) * popplerScale.pixelHeight * 3;
        if (!oneColour(m_raster.data(), bytes)) {
            *scale = popplerScale;
            pdf2bmp_reason::Clear();
            return PDF2BMP_OK;
        }
        if (std::memcmp(m_raster.data(), mupdfColour, 3) == 0 || (warning.empty() && why.empty()))
            return fillOneColour(mupdfScale, mupdfColour, scale);
        pdf2bmp_reason::Clear();
        if (why.empty())
            pdf2bmp_reason::Set(pdf2bmp_reason::Text(
                "page %1 cannot be drawn: MuPDF drew it as one colour, warning \"%2\", and poppler as another colour",
                page, warning));
        else if (warning.empty())
            pdf2bmp_reason::Set(pdf2bmp_reason::Text(
                "page %1 cannot be drawn: MuPDF drew it as one colour, and poppler as another, reporting \"%2\"", page,
                why));
        else
            pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be drawn: MuPDF drew it as one colour, warning "
                                                     "\"%2\", and poppler as another, reporting \"%3\"",
                                                     page, warning, why));
        return PDF2BMP_ERR_RENDER;
    }

    // MuPDF's page of one colour, put back at its size where poppler drew
    // over it.
    int fillOneColour(const PageScale& mupdfScale, const unsigned char colour[3], PageScale* scale)
    {
        const unsigned char rgb[3] = {colour[0], colour[1], colour[2]};
        const std::size_t bytes = static_cast<std::size_t>(mupdfScale.pixelWidth) * mupdfScale.pixelHeight * 3;
        pdf2bmp_reason::Clear();
        if (!m_raster.reserve(bytes))
            return PDF2BMP_ERR_TOO_LARGE;
        unsigned char* out = m_raster.data();
        if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) {
            std::memset(out, rgb[0], bytes);
        } else {
            for (std::size_t i = 0; i < bytes; i += 3)
                std::memcpy(out + i, rgb, 3);
        }
        *scale = mupdfScale;
        return PDF2BMP_OK;
    }

    // Every pixel the same: each byte equals the one three before it.
    static bool oneColour(const unsigned char* rgb, std::size_t bytes)
    {
        return bytes <= 3 || std::memcmp(rgb, rgb + 3, bytes - 3) == 0;
    }

    void draw(const Request& request, Reply& reply)
    {
        m_released = false;
        if (!awake()) {
            reply.result = PDF2BMP_ERR_RENDER;
            return;
        }
        mupdfmemory::LimitFromNow(request.memoryBytes);
        PageScale scale;
        bool viaPoppler = false;
        int result = scaleFor(request, &scale, &viaPoppler);
        const std::size_t bytes = static_cast<std::size_t>(scale.pixelWidth) * scale.pixelHeight * 3;
        if (result == PDF2BMP_OK && !m_raster.reserve(bytes))
            result = PDF2BMP_ERR_TOO_LARGE;
        if (result == PDF2BMP_OK) {
            std::memset(m_raster.data(), 255, bytes);
            if (!viaPoppler) {
                bool skipped = false;
                const auto start = std::chrono::steady_clock::now();
                result = mupdf::DrawPage(m_ctx, m_page, scale, m_raster.data(), request.timeLimitMs, &skipped);
                if (m_pageWarning.empty())
                    m_pageWarning = mupdf::TakeWarning(m_ctx);
                // Only a page of one colour is looked at again: others
                // differ from their first pixel within a few rows. Where
                // MuPDF lost nothing that it knows of, it is not drawn again
                // once MuPDF took half the page's time: poppler would
                // take as long, and the page be cut off.
                const bool inTime = request.timeLimitMs <= 0
                    || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(request.timeLimitMs / 2);
                const bool again = result == PDF2BMP_OK && oneColour(m_raster.data(), bytes)
                    && (skipped || !m_pageWarning.empty() || (inTime && mupdf::PageDrawsTextOrPictures(m_ctx, m_page)));
                // MuPDF keeps the page for a measure and its draw only: a
                // page holds its resources.
                mupdf::DropPage(m_ctx, &m_page);
                std::string why;
                // MuPDF's reason stays when poppler cannot draw it either.
                if (result == PDF2BMP_ERR_RENDER && !mupdfmemory::LimitHit())
                    result = drawWithPoppler(request, &scale, &why);
                else if (again)
                    result = drawAgainWithPoppler(request, &scale, m_pageWarning);
                if (result == PDF2BMP_OK)
                    pdf2bmp_reason::Clear();
            } else {
                const popplerpages::PopplerTable* poppler = popplerpages::Module(g_popplerModule, nullptr);
                int opened = PDF2BMP_OK;
                poppler::document* doc = popplerDocument(request.memoryBytes, &opened);
                const PopplerCall call(request.memoryBytes, request.page);
                result = poppler->render(doc, request.page, scale, m_raster.data());
                if (result != PDF2BMP_OK)
                    pdf2bmp_reason::Set(poppler->reason());
            }
        }
        if (mupdfmemory::LimitHit())
            reply.flags |= pagehelper::kMemoryLimitHit;
        mupdfmemory::LimitFromNow(-1);
        reply.result = result;
        if (result == PDF2BMP_OK) {
            reply.width = scale.pixelWidth;
            reply.height = scale.pixelHeight;
            reply.dpiX = scale.dpiX;
            reply.dpiY = scale.dpiY;
        }
    }

    fz_context* m_ctx = nullptr;
    fz_document* m_doc = nullptr;
    mupdf::LoadedPage m_page;
    poppler::document* m_poppler = nullptr;
    int m_popplerPages = 0;
    bool m_popplerTried = false;
    bool m_popplerOnly = false;
    int m_popplerResult = PDF2BMP_ERR_OPEN;
    std::string m_popplerReason;
    int m_claimedPages = 0;
    long long m_treePages = -2; // -2: not counted yet
    std::string m_pageWarning; // the first thing MuPDF warned of while it loaded and drew the page at hand
    bool m_resting = false;      // the documents were let go until the next request
    bool m_released = false;     // no raster of the program's views the page's memory
    std::string m_path;
    std::string m_password;
    std::string m_owner;
    RasterFile m_raster;
};

// Ends the helper when the rasteriser's end of the socket goes (its
// process ended), also while a page is being drawn. Where the system
// refuses the thread (a limit on its processes), the helper ends once the
// page at hand is drawn, when it finds nobody asking.
void watchTheOtherEnd()
{
    try {
        std::thread([] {
            pollfd watched{kSocket, POLLRDHUP, 0};
            for (;;) {
                const int ready = ::poll(&watched, 1, -1);
                if (ready > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
                    ::_exit(0);
                if (ready < 0 && errno != EINTR)
                    ::_exit(0);
            }
        }).detach();
    } catch (const std::system_error&) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    int type = 0;
    socklen_t length = sizeof type;
    if (argc < 3 || ::getsockopt(kSocket, SOL_SOCKET, SO_TYPE, &type, &length) != 0) {
        std::fprintf(stderr, "%s is started by the program, which draws PDF pages with it\n", argv[0]);
        return 2;
    }
    if (std::string_view(argv[1]) != TESSAVIEW_MODULE_VERSION_TEXT)
        return pagehelper::kOtherVersionStatus;
    g_popplerModule = argv[2];
    if (argc > 3)
        g_popplerMissing = argv[3];
    ::signal(SIGPIPE, SIG_IGN);
    // A page file past a limit on file sizes fails as a write, not as the
    // end of the helper.
    ::signal(SIGXFSZ, SIG_IGN);
    ::signal(SIGABRT, endedInPoppler);
    ::signal(SIGSEGV, endedInPoppler);
    watchTheOtherEnd();
    Helper helper;
    if (!helper.ready())
        return 1;
    helper.serve();
    return 0;
}
