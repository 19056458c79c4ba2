/*
 * Keeps one failure reason per thread, where only the first one set after a Clear survives, and
 * fills the numbered placeholders of a reason template.
 */
#include "pdf2bmp/Pdf2BmpReason.h"

#include <cstring>

namespace {

thread_local std::string g_reason;

} // namespace

namespace pdf2bmp_reason {

void Clear()
{
    g_reason.clear();
}

void Set(std::string text)
{
    if (g_reason.empty())
        g_reason = std::move(text);
}

const std::string& Get()
{
    return g_reason;
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

std::string Fill(const char* text, std::initializer_list<std::string> parts)
{
    std::string filled;
    for (const char* c = text; *c; ++c) {
        // Only %1 to %9 count. Example: Fill("page %1 of %2", {"3"}) gives "page 3 of %2", because
        // a number past the count of parts is left as written.
        const std::size_t number = c[0] == '%' && c[1] >= '1' && c[1] <= '9' ? std::size_t(c[1] - '0') : 0;
        if (number != 0 && number <= parts.size()) {
            filled += parts.begin()[number - 1];
            // Skips the digit that was just replaced.
            ++c;
        } else {
            filled += *c;
        }
    }
    return filled;
}

} // namespace pdf2bmp_reason
