#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

FileAccessor::~FileAccessor()
{
    if (m_Opened)
        Close();
}

bool FileAccessor::Open(const FilePathEntry& entry, FileOpenMode mode)
{
    UncountOpenFile();
    m_Entry = entry;
    m_Entry.SetFile(nullptr);
    m_Opened = true;
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    if (accessor == nullptr || !accessor->Open(m_Entry, mode))
        return false;
    CountOpenFile();
    return true;
}

void FileAccessor::CountOpenFile()
{
    m_CountedHandler = m_Entry.GetHandler();
    if (m_CountedHandler != nullptr)
        m_CountedHandler->AddOpenFile();
}

void FileAccessor::UncountOpenFile()
{
    if (m_CountedHandler != nullptr)
        m_CountedHandler->RemoveOpenFile();
    m_CountedHandler = nullptr;
}

bool FileAccessor::Open(const char* path, FileOpenMode mode)
{
    FilePathEntry entry(path);
    return Open(entry, mode);
}

bool FileAccessor::Close()
{
    if (!m_Opened)
        return true;
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    const bool closed = accessor != nullptr && accessor->Close(m_Entry);
    UncountOpenFile();
    return closed;
}

void FileAccessor::ViewOpenFile(const FilePathEntry& lockedEntry)
{
    if (m_Opened)
        Close();
    m_Entry = lockedEntry;
    m_Entry.SetFile(lockedEntry.GetFile());
    m_Opened = false;
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t& bytesRead)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->ReadAt(m_Entry, position, size, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t& bytesWritten)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Write(m_Entry, size, data, bytesWritten);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->WriteAt(m_Entry, position, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, FileSeekOrigin origin)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Seek(m_Entry, offset, origin);
}

int64_t FileAccessor::Position()
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->Position(m_Entry) : 0;
}

bool FileAccessor::SetLength(uint64_t length)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->SetLength(m_Entry, length);
}

uint64_t FileAccessor::Size()
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->Size(m_Entry) : 0;
}
