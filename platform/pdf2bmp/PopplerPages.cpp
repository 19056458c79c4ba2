#include "pdf2bmp/PopplerPages.h"

#include "base/ModuleVersion.h"

#include <dlfcn.h>

namespace popplerpages {

const PopplerTable* Module(const std::string& path, std::string* reason)
{
    static const PopplerTable* table = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        void* handle = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        const auto entry = handle ? reinterpret_cast<const void* (*)(const char*)>(::dlsym(handle, "tessaview_poppler_module"))
                                  : nullptr;
        if (path.empty())
            failure = "the module libtessaview_poppler.so was not found";
        else if (!handle)
            failure = "The module " + path + " cannot be loaded: " + ::dlerror();
        else if (!entry)
            failure = "The module " + path + " has no entry point tessaview_poppler_module.";
        else if (!(table = static_cast<const PopplerTable*>(entry(TESSAVIEW_MODULE_VERSION_TEXT))))
            failure = "The module " + path + " was built for another version of this program ("
                TESSAVIEW_MODULE_VERSION_TEXT ").";
    }
    if (!table && reason)
        *reason = failure;
    return table;
}

} // namespace popplerpages
