/*
 * Keeps open files in ten fixed slots and picks the slot to reuse by its use stamp. OpenForRead
 * raises the counter and stamps the slot it returns, so the lowest stamp marks a free slot or the
 * file unused for longest. The returned pointer belongs to the cache and stands for its path only
 * until that slot is reused or closed.
 */
#include "Runtime/File/OpenFileCache.h"

#include "Runtime/Utilities/LogAssert.h"

OpenFileCache::OpenFileCache(MemLabelId label)
    : m_Entries{Entry(label), Entry(label), Entry(label), Entry(label), Entry(label),
                Entry(label), Entry(label), Entry(label), Entry(label), Entry(label)},
      m_UseCounter(0)
{
    static_assert(kEntryCount == 10, "one initialiser per entry");
}

OpenFileCache::~OpenFileCache()
{
    CloseAll();
}

void OpenFileCache::Free(Entry& entry)
{
    entry.file.Close();
    entry.path.clear();
    entry.stamp = 0;
}

File* OpenFileCache::OpenForRead(const core::string& path)
{
    // Raised first, so the first stamp is 1 and differs from the 0 of a free slot.
    ++m_UseCounter;
    Entry* oldest = &m_Entries[0];
    for (Entry& entry : m_Entries)
    {
        if (entry.stamp != 0 && entry.path == path)
        {
            entry.stamp = m_UseCounter;
            return &entry.file;
        }
        // The first of equal stamps, so free entries go first.
        if (entry.stamp < oldest->stamp)
            oldest = &entry;
    }

    if (oldest->file.IsValid())
        oldest->file.Close();
    if (!oldest->file.Open(path, kFileOpenRead))
    {
        DebugStringToFilePrintf("Runtime/File/OpenFileCache", __LINE__, kLogModeError,
                                "Could not open file %s for read", path.c_str());
        // The evicted file is already closed, so its path and stamp must go too; otherwise a later
        // lookup would return a closed file.
        Free(*oldest);
        return nullptr;
    }
    oldest->stamp = m_UseCounter;
    oldest->path = path;
    return &oldest->file;
}

void OpenFileCache::Close(const core::string& path)
{
    for (Entry& entry : m_Entries)
    {
        if (entry.stamp != 0 && entry.path == path)
            Free(entry);
    }
}

void OpenFileCache::CloseAll()
{
    for (Entry& entry : m_Entries)
    {
        if (entry.file.IsValid())
            Free(entry);
    }
}
