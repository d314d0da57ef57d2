/*
 * Lets an entry without a path drive an IFile: Open puts the file into the entry, the inherited
 * forwarding and Size read it from there, and Close takes both file and adapter out again.
 */
#include "Runtime/VirtualFileSystem/IFileAdapter.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/IFile.h"

bool IFileAdapter::Open(FilePathEntry& entry, FileOpenMode)
{
    if (m_File == nullptr || !m_File->IsValid())
        return false;
    entry.SetFile(m_File);
    return true;
}

bool IFileAdapter::Close(FilePathEntry& entry)
{
    bool result = true;
    // A file that is not owned stays open and remains the caller's to free.
    if (m_OwnsFile && m_File != nullptr)
    {
        result = m_File->Close();
        ZORVA_DELETE(m_File, m_Label);
    }
    entry.SetFile(nullptr);
    // The accessor is cleared before the adapter deletes itself, so the entry keeps no pointer to
    // freed memory. After the delete only the local result may be used.
    entry.SetHandler(entry.GetHandler(), nullptr);
    ZORVA_DELETE(this, m_Label);
    return result;
}

uint64_t IFileAdapter::Size(FilePathEntry& entry)
{
    IFile* file = GetIFile(entry);
    return file != nullptr ? file->Size() : 0;
}

FilePathEntry CreateFileEntryForIFile(MemLabelId label, IFile* file, bool ownsFile)
{
    FilePathEntry entry;
    entry.SetHandler(nullptr, ZORVA_NEW(IFileAdapter, label)(label, file, ownsFile));
    return entry;
}
