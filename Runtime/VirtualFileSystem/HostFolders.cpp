/*
 * Keeps the host's four folder paths in static buffers that live as long as the process.
 * SetHostFolders checks the whole set before storing it, and the getters hand out pointers into
 * the buffers, so a later successful call changes the text behind pointers already given out.
 */
#include "Runtime/VirtualFileSystem/HostFolders.h"

#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstring>

namespace
{
// Plain buffers: no allocation, so the folders are usable before the memory manager and after it.
char s_Bundle[kFilePathBufferSize];
char s_Documents[kFilePathBufferSize];
char s_Library[kFilePathBufferSize];
char s_Caches[kFilePathBufferSize];

bool Fits(const char* path)
{
    return path == nullptr || std::strlen(path) <= kFilePathMaxLength;
}

// Does no length check of its own; the path must have passed Fits first.
void Store(char* buffer, const char* path)
{
    if (path == nullptr)
        path = "";
    std::memcpy(buffer, path, std::strlen(path) + 1);
}
} // namespace

bool SetHostFolders(const HostFolders& folders)
{
    // All four are checked before the first Store, so a refused set leaves no mix of old and new
    // folders.
    if (!Fits(folders.bundle) || !Fits(folders.documents) || !Fits(folders.library) || !Fits(folders.caches))
        return false;
    Store(s_Bundle, folders.bundle);
    Store(s_Documents, folders.documents);
    Store(s_Library, folders.library);
    Store(s_Caches, folders.caches);
    return true;
}

const char* GetApplicationBundlePath()
{
    return s_Bundle[0] ? s_Bundle : nullptr;
}

const char* GetDocumentsDirectory()
{
    return s_Documents;
}

const char* GetLibraryDirectory()
{
    return s_Library;
}

const char* GetCachesDirectory()
{
    return s_Caches;
}
