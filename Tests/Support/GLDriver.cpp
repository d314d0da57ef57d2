/*
 * Walks the loaded modules and reopens those whose path contains libLLVM or _dri.so with
 * RTLD_NODELETE, which pins them until the process ends.
 */
#include "Tests/Support/GLDriver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

void KeepGLDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*)
        {
            const char* name = info->dlpi_name;
            if (name != nullptr && (std::strstr(name, "libLLVM") != nullptr || std::strstr(name, "_dri.so") != nullptr))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
