#include "Platform/iOS/DynamicLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace ios
{
namespace
{
// dlerror's text is per thread but its state is not kept between calls: one open at a time keeps each
// failure's text with its open.
std::mutex s_OpenLock;

std::map<std::string, std::string>& Replacements()
{
    static std::map<std::string, std::string> replacements;
    return replacements;
}

void ClearSlots(const DynamicSymbol* symbols, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        std::memset(symbols[i].slot, 0, sizeof(void*));
}
} // namespace

bool OpenDynamicLibrary(const char* soname, const DynamicSymbol* symbols, size_t count, std::string& why)
{
    std::lock_guard<std::mutex> lock(s_OpenLock);
    ClearSlots(symbols, count);
    std::string name = soname;
    if (auto found = Replacements().find(name); found != Replacements().end())
        name = found->second;
    // Bound at once: a dependency missing shows here, not as a failed look-up in the middle of a call. Local:
    // the library's names stay out of the way of every later look-up in the process.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* error = dlerror();
        why = error != nullptr ? error : name + " could not be opened";
        return false;
    }
    for (size_t i = 0; i < count; ++i)
    {
        dlerror();
        void* address = dlsym(handle, symbols[i].name);
        if (address == nullptr)
        {
            ClearSlots(symbols, count);
            why = name + " has no function " + symbols[i].name;
            // Never closed: a library another part of the program had loaded stays in use there.
            return false;
        }
        // POSIX makes a function's address from dlsym a valid function pointer of the same representation.
        std::memcpy(symbols[i].slot, &address, sizeof(void*));
    }
    why.clear();
    return true;
}

bool OpenDynamicLibraryOrSay(const char* soname, const DynamicSymbol* symbols, size_t count, const char* unavailable)
{
    std::string why;
    if (OpenDynamicLibrary(soname, symbols, count, why))
        return true;
    std::fprintf(stderr, "%s: %s\n", unavailable, why.c_str());
    return false;
}

void ReplaceDynamicLibraryForTests(const char* soname, const char* replacement)
{
    std::lock_guard<std::mutex> lock(s_OpenLock);
    if (replacement == nullptr)
        Replacements().erase(soname);
    else
        Replacements()[soname] = replacement;
}
} // namespace ios
