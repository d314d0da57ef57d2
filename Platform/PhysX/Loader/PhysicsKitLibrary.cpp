#include "Platform/PhysX/Loader/PhysicsKitLibrary.h"

#include "Platform/iOS/DynamicLibrary.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

// The generated entry table (cmake/PhysicsKitEntries.cmake).
extern "C"
{
    extern void* zorva_physx_slots[];
    extern const unsigned zorva_physx_count;
    extern const char zorva_physx_names[];
    __attribute__((visibility("hidden"))) void* ZorvaPhysicsKitResolve(unsigned index);
}

namespace
{
std::once_flag s_Opened;
bool s_Open = false;
std::string s_Why;

void OpenOnce()
{
    const std::string path = PhysicsKitLibraryPath();
    if (path.empty())
    {
        s_Why = "the program's folder is unknown";
        return;
    }
    std::vector<ios::DynamicSymbol> symbols(zorva_physx_count);
    const char* name = zorva_physx_names;
    for (unsigned i = 0; i < zorva_physx_count; ++i)
    {
        symbols[i] = ios::DynamicSymbol{name, &zorva_physx_slots[i]};
        name += std::strlen(name) + 1;
    }
    s_Open = ios::OpenDynamicLibrary(path.c_str(), symbols.data(), symbols.size(), s_Why);
}

const char* EntryName(unsigned index)
{
    const char* name = zorva_physx_names;
    for (unsigned i = 0; i < index; ++i)
        name += std::strlen(name) + 1;
    return name;
}
} // namespace

std::string PhysicsKitLibraryPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0 || length == ssize_t(sizeof(path) - 1))
        return std::string();
    path[length] = '\0';
    std::string folder(path);
    folder.erase(folder.find_last_of('/') + 1);
    return folder + "libzorva_physx.so";
}

bool OpenPhysicsKitLibrary(std::string& why)
{
    std::call_once(s_Opened, OpenOnce);
    why = s_Why;
    return s_Open;
}

// Reached from an entry whose slot is empty: the first call into the kit, or one racing it on another thread
// (which waits for the first to fill the table).
void* ZorvaPhysicsKitResolve(unsigned index)
{
    std::string why;
    if (index < zorva_physx_count && OpenPhysicsKitLibrary(why))
        return __atomic_load_n(&zorva_physx_slots[index], __ATOMIC_ACQUIRE);
    // Only a kit object leads to a kit call, and the physics module makes none once the library is missing.
    std::fprintf(stderr, "The physics kit cannot be called (%s): %s\n",
                 index < zorva_physx_count ? EntryName(index) : "?", why.c_str());
    std::abort();
}
