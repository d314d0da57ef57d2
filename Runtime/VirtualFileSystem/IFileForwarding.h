#pragma once
// File I/O of handlers whose open entries hold an IFile (memory files, archive nodes, the IFile adapter):
// each operation goes to the entry's IFile and answers false or 0 when the entry holds none. Open, Close
// and Size stay with the handler.

#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/IFile.h"

template <class Base> class IFileForwarding : public Base
{
public:
    static IFile* GetIFile(const FilePathEntry& entry) { return static_cast<IFile*>(entry.GetFile()); }

    bool ReadAt(FilePathEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override
    {
        IFile* file = GetIFile(entry);
        return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
    }
    bool Read(FilePathEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override
    {
        IFile* file = GetIFile(entry);
        return file != nullptr && file->Read(size, buffer, bytesRead);
    }
    bool WriteAt(FilePathEntry& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t& bytesWritten) override
    {
        IFile* file = GetIFile(entry);
        return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
    }
    bool Write(FilePathEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override
    {
        IFile* file = GetIFile(entry);
        return file != nullptr && file->Write(size, data, bytesWritten);
    }
    bool Seek(FilePathEntry& entry, int64_t offset, FileSeekOrigin origin) override
    {
        IFile* file = GetIFile(entry);
        return file != nullptr && file->Seek(offset, origin);
    }
    int64_t Position(FilePathEntry& entry) override
    {
        IFile* file = GetIFile(entry);
        return file != nullptr ? file->Position() : 0;
    }
    bool SetLength(FilePathEntry& entry, uint64_t length) override
    {
        IFile* file = GetIFile(entry);
        return file != nullptr && file->SetLength(length);
    }
};
