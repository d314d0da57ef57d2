#pragma once
// Folder listings. Records are kept in blocks of 32 so that earlier records never move while a listing
// grows; a listing that ends up empty is valid.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstddef>

struct FileEnumerationRecord
{
    char path[kFilePathBufferSize];
    DateTime lastModified;
    bool isDirectory;
    bool isSymbolicLink;
    bool isHidden;
};

class FileEnumerationList
{
public:
    enum
    {
        kRecordsPerBlock = 32,
        kBlocksReserved = 64,
    };

    explicit FileEnumerationList(MemLabelId label = kMemDynamicArray);
    FileEnumerationList(const FileEnumerationList&) = delete;
    FileEnumerationList& operator=(const FileEnumerationList&) = delete;
    ~FileEnumerationList();

    // Appends a record for the path; false (and nothing appended) when the path does not fit a record.
    bool Add(const char* path, size_t pathLength, DateTime lastModified, bool isDirectory, bool isSymbolicLink,
             bool isHidden);

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    const FileEnumerationRecord& operator[](size_t i) const
    {
        return m_Blocks[i / kRecordsPerBlock][i % kRecordsPerBlock];
    }
    void clear();

private:
    dynamic_array<FileEnumerationRecord*> m_Blocks;
    size_t m_Size = 0;
};

// Name filters shared by the handlers' listings. The name is the last component of an item's path.
bool IsClutterName(const char* name, size_t length);
bool IsTemporaryFileName(const char* name, size_t length);
