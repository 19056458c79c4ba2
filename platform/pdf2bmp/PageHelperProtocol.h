#pragma once
// What the rasteriser and its page helpers (the program tessaview-pages)
// say to each other over a socket pair (SOCK_SEQPACKET: one message is one
// request or one reply). The helper holds one document and answers one
// request at a time; a page it draws goes into a memory file that both map,
// sent once with the reply that first uses it.
#include <cstdint>

namespace pagehelper {

// The helper's end of the socket pair: its descriptor 3.
inline constexpr int kSocketFd = 3;

// The program's name, looked for where the modules are.
inline constexpr char kProgramName[] = "tessaview-pages";

enum Op : std::uint32_t {
    kOpen = 1,    // texts: path, password, owner; opens the document in place of the one held
    kMeasure = 2, // the size the page would be drawn at
    kDraw = 3,    // the page into the memory file
    kRelease = 4, // no answer: the rasteriser is done with the page; the helper keeps at most memoryBytes of it and MuPDF's caches
};

struct Request {
    std::uint32_t op = 0;
    std::int32_t page = 0; // from 0
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t dpi = 0;
    // Memory the call may take beyond what the helper held when it began
    // (the document, the caches); 0 for none (a test's budget of nothing).
    std::int64_t memoryBytes = 0;
    // Draw: the page's time limit in ms, 0 for none. The helper stops the
    // drawing at it where it can; the rasteriser ends the helper soon after.
    std::int64_t timeLimitMs = 0;
    std::uint32_t textBytes[3] = {}; // the texts, in order, after the request
};

enum ReplyFlag : std::uint32_t {
    kMemoryLimitHit = 1, // an allocation was refused for the call's memory limit
    kRasterFile = 2,     // the reply carries the memory file (SCM_RIGHTS)
    kEnding = 4,         // the helper ends after this reply (poppler ran out of memory)
    kRasterInHelper = 8, // the page is in the helper's own memory at rasterAddress (no memory file could grow)
};

struct Reply {
    std::int32_t result = 0;    // a Pdf2BmpResult
    std::int32_t pageCount = 0; // open
    std::int32_t width = 0;     // measure and draw: the page in pixels
    std::int32_t height = 0;
    std::int32_t dpiX = 0;
    std::int32_t dpiY = 0;
    std::uint32_t flags = 0;
    std::uint32_t reasonBytes = 0; // the reason, after the reply
    std::int64_t rasterFileBytes = 0; // draw: the memory file's size now
    std::uint64_t rasterAddress = 0;  // draw, with kRasterInHelper
    std::int64_t mupdfBytes = 0;      // what MuPDF holds after the call (the document, its caches)
};

// The helper's exit status when it was started by another version of the
// program (its first argument names the program's version).
inline constexpr int kOtherVersionStatus = 3;

// The largest message: a request with three texts of up to 4096 bytes.
inline constexpr std::size_t kMaxMessageBytes = sizeof(Request) + 3 * 4096 + 64;

} // namespace pagehelper
