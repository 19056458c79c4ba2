#pragma once
// The reason behind the calling thread's last failed rasteriser call, kept
// per thread as errno is: each public call clears it, the step that fails
// sets it. Read through pdf_last_error().
#include <initializer_list>
#include <string>
#include <type_traits>

namespace pdf2bmp_reason {

void Clear();
// Keeps the first reason of a call: it names the failure, later ones only
// its consequences.
void Set(std::string text);
const std::string& Get();

// The system's text of an error number.
std::string ErrnoText(int error);

// `text` with %1, %2, ... replaced by `parts` in turn, as QString::arg
// does. A reason is written as such a template, whose words the program
// translates while the parts (a page, a path, the system's reason) stay.
std::string Fill(const char* text, std::initializer_list<std::string> parts);

inline std::string Part(const std::string& part) { return part; }
inline std::string Part(const char* part) { return part ? part : ""; }
template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
std::string Part(Number number)
{
    return std::to_string(number);
}

template <typename... Parts>
std::string Text(const char* text, const Parts&... parts)
{
    return Fill(text, {Part(parts)...});
}

} // namespace pdf2bmp_reason
