#pragma once
// A small cache of files kept open for reading, so that many reads from the same file do not reopen it.
// The least recently used of its ten files makes room for a new one. Not locked: its owner guards it.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/FileVFS.h"

#include <cstdint>

class OpenFileCache
{
public:
    enum
    {
        kEntryCount = 10,
    };

    explicit OpenFileCache(MemLabelId label);
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;
    ~OpenFileCache();

    // The open file of the path, opened when it is not cached; null (and an error posted) when it cannot
    // be opened.
    File* OpenForRead(const core::string& path);
    void Close(const core::string& path);
    void CloseAll();

private:
    struct Entry
    {
        explicit Entry(MemLabelId label) : path(label) {}

        File file;
        core::string path;
        // 0 with an empty path: free.
        uint32_t stamp = 0;
    };

    void Free(Entry& entry);

    Entry m_Entries[kEntryCount];
    uint32_t m_UseCounter;
};
