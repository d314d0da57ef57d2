#pragma once
// The folders that only the host knows: the application bundle and the sandbox's documents, library and
// caches folders. The host (the shell, or a test with temporary folders) sets them before the engine
// starts; the engine reads them without a lock.

struct HostFolders
{
    const char* bundle = nullptr;
    const char* documents = nullptr;
    const char* library = nullptr;
    const char* caches = nullptr;
};

// Copies the texts; a null or empty text means the host has none. False, and nothing changed, when a path
// does not fit a path buffer.
bool SetHostFolders(const HostFolders& folders);

// Null when the host gave no bundle.
const char* GetApplicationBundlePath();
// Empty texts when the host gave none.
const char* GetDocumentsDirectory();
const char* GetLibraryDirectory();
const char* GetCachesDirectory();
