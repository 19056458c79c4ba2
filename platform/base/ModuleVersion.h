#pragma once
// What a module and the program that loads it agree on, without Qt: the
// version a module is built for and its entry point's form
// (base/ProgramModule.h). The page helper, which has no Qt, loads a module
// with these alone.
#include <string_view>

// The version a module is built for (its entry point compares).
#define TESSAVIEW_MODULE_VERSION_TEXT                                                              \
    TESSAVIEW_MODULE_STRINGIFY(TESSAVIEW_VERSION_MAJOR) "." TESSAVIEW_MODULE_STRINGIFY(            \
        TESSAVIEW_VERSION_MINOR) "." TESSAVIEW_MODULE_STRINGIFY(TESSAVIEW_VERSION_PATCH)
#define TESSAVIEW_MODULE_STRINGIFY(x) TESSAVIEW_MODULE_STRINGIFY2(x)
#define TESSAVIEW_MODULE_STRINGIFY2(x) #x

// Marks a module's entry point for export from the module.
#define TESSAVIEW_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

// What a module's entry point gives for `version`: its `table` when the
// module was built for that version of the program, else null.
inline const void* ModuleTableFor(const char* version, const void* table)
{
    return std::string_view(version) == TESSAVIEW_MODULE_VERSION_TEXT ? table : nullptr;
}
