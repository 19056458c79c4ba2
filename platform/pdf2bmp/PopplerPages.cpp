/*
 * Loads the poppler module once per process and returns its function table, or the reason it could
 * not be had. The first call's outcome, table or failure text, is cached in function statics, so
 * later calls ignore their path and neither retry nor reload.
 */
#include "pdf2bmp/PopplerPages.h"

#include "base/ModuleVersion.h"
#include "pdf2bmp/Pdf2BmpReason.h"

#include <dlfcn.h>

namespace popplerpages {

const PopplerTable* Module(const std::string& path, std::string* reason)
{
    static const PopplerTable* table = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // An empty path skips dlopen and is reported as the module not being found.
        void* handle = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        const auto entry = handle ? reinterpret_cast<const void* (*)(const char*)>(::dlsym(handle, "tessaview_poppler_module"))
                                  : nullptr;
        if (path.empty())
            failure = pdf2bmp_reason::Text("the module %1 was not found", "libtessaview_poppler.so");
        else if (!handle)
            failure = pdf2bmp_reason::Text("The module %1 cannot be loaded: %2", path, ::dlerror());
        else if (!entry)
            failure = pdf2bmp_reason::Text("The module %1 has no entry point %2.", path, "tessaview_poppler_module");
        else if (!(table = static_cast<const PopplerTable*>(entry(TESSAVIEW_MODULE_VERSION_TEXT))))
            failure = pdf2bmp_reason::Text("The module %1 was built for another version of this program (%2).", path,
                                           TESSAVIEW_MODULE_VERSION_TEXT);
    }
    // reason is written only on failure, and may be null.
    if (!table && reason)
        *reason = failure;
    return table;
}

} // namespace popplerpages
