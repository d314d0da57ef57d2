#include "Runtime/VirtualFileSystem/FileEnumeration.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

FileEnumerationList::FileEnumerationList(MemLabelId label) : m_Blocks(label) {}

FileEnumerationList::~FileEnumerationList()
{
    clear();
}

void FileEnumerationList::clear()
{
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        ZORVA_FREE(m_Blocks.get_memory_label(), m_Blocks[i]);
    m_Blocks.clear_dealloc();
    m_Size = 0;
}

bool FileEnumerationList::Add(const char* path, size_t pathLength, DateTime lastModified, bool isDirectory,
                              bool isSymbolicLink, bool isHidden)
{
    if (pathLength > kFilePathMaxLength)
        return false;

    if (m_Size == m_Blocks.size() * kRecordsPerBlock)
    {
        if (m_Blocks.size() == m_Blocks.capacity())
            m_Blocks.reserve(m_Blocks.capacity() + kBlocksReserved);
        m_Blocks.push_back(static_cast<FileEnumerationRecord*>(
            ZORVA_MALLOC(m_Blocks.get_memory_label(), kRecordsPerBlock * sizeof(FileEnumerationRecord))));
    }

    FileEnumerationRecord& record = m_Blocks[m_Size / kRecordsPerBlock][m_Size % kRecordsPerBlock];
    std::memcpy(record.path, path, pathLength);
    record.path[pathLength] = 0;
    record.lastModified = lastModified;
    record.isDirectory = isDirectory;
    record.isSymbolicLink = isSymbolicLink;
    record.isHidden = isHidden;
    ++m_Size;
    return true;
}

bool IsClutterName(const char* name, size_t length)
{
    if (length > 0 && (name[0] == '.' || name[length - 1] == '~'))
        return true;
    return length == 3 && StrNICmp(name, "cvs", 3) == 0;
}

bool IsTemporaryFileName(const char* name, size_t length)
{
    return EndsWith(name, length, ".tmp", 4);
}
