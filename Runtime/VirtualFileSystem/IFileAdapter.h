#pragma once
// Drives an IFile through the FileAccessorHandler interface, so that an IFile can be read and written
// through a FileAccessor. The adapter ends itself when its entry is closed.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/IFileForwarding.h"

class IFileAdapter : public IFileForwarding<FileAccessorHandler>
{
public:
    IFileAdapter(MemLabelId label, IFile* file, bool ownsFile) : m_File(file), m_Label(label), m_OwnsFile(ownsFile) {}

    bool Open(FilePathEntry& entry, FileOpenMode mode) override;
    // Closes and frees an owned file, then frees the adapter itself.
    bool Close(FilePathEntry& entry) override;
    uint64_t Size(FilePathEntry& entry) override;

private:
    IFile* m_File;
    MemLabelId m_Label;
    bool m_OwnsFile;
};

// An entry with an empty path and no handler whose accessor is a new adapter (allocated under label) over
// the file. Opening it through a FileAccessor reads and writes the file; closing it ends the adapter and,
// when owned, the file, which must have been allocated under the same label.
FilePathEntry CreateFileEntryForIFile(MemLabelId label, IFile* file, bool ownsFile);
