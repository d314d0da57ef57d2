/*
 * Ties a path text to the handler that serves it and passes each operation on to that handler. Set
 * and CopyFrom put the text in the entry's own buffer and then let Bind fill in handler and
 * accessor; the forwarders test the pointer they use first, so an unbound entry answers false or
 * 0. An entry that has a handler gives itself back through Release before it is rebound or
 * destroyed.
 */
#include "Runtime/VirtualFileSystem/FilePathEntry.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstring>

FilePathEntry::FilePathEntry()
{
    Reset();
}

FilePathEntry::FilePathEntry(const char* path)
{
    // Set tests m_Handler before anything else, so the fields need values first.
    Reset();
    Set(path);
}

FilePathEntry::FilePathEntry(const FilePathEntry& other)
{
    Reset();
    CopyFrom(other);
}

FilePathEntry& FilePathEntry::operator=(const FilePathEntry& other)
{
    if (this == &other)
        return *this;
    // Release has to come before Reset, which clears the handler pointer and the open file that
    // the handler may still want to see.
    if (m_Handler)
        m_Handler->Release(*this);
    Reset();
    CopyFrom(other);
    return *this;
}

FilePathEntry::~FilePathEntry()
{
    if (m_Handler)
        m_Handler->Release(*this);
}

void FilePathEntry::Reset()
{
    m_Path[0] = 0;
    m_Handler = nullptr;
    m_Accessor = nullptr;
    m_File = nullptr;
    m_Status = kFileSystemErrorNone;
}

// Expects a freshly Reset entry: the open file and status are not taken over, so the copy starts
// closed with status None.
void FilePathEntry::CopyFrom(const FilePathEntry& other)
{
    std::memcpy(m_Path, other.m_Path, std::strlen(other.m_Path) + 1);
    m_Handler = other.m_Handler;
    m_Accessor = other.m_Accessor;
    if (m_Handler)
        m_Handler->Bind(*this);
}

// The text must not be this entry's own GetPath(), because Reset empties that buffer before the
// text is read. Null counts as the empty path.
void FilePathEntry::Set(const char* path)
{
    if (m_Handler)
        m_Handler->Release(*this);
    Reset();
    if (path == nullptr)
        path = "";

    // The handler is chosen from the whole text, so a cut path could reach another file than the one the
    // handler was chosen for: refuse it instead.
    size_t length = std::strlen(path);
    if (length > kFilePathMaxLength)
    {
        m_Status = kFileSystemErrorFailed;
        return;
    }
    // Running to i == length copies the terminator too; the longest accepted text, 1039
    // characters, fills the 1040-byte buffer exactly. "a\b" is stored as "a/b".
    for (size_t i = 0; i <= length; ++i)
        m_Path[i] = path[i] == '\\' ? '/' : path[i];

    VirtualFileSystem* vfs = GetVirtualFileSystem();
    if (vfs == nullptr)
        return;
    // The lookup gets the text as the caller wrote it, while Bind sees the stored form with
    // forward slashes.
    vfs->FindHandler(path)->Bind(*this);
}

const char* FilePathEntry::GetFileName() const
{
    const char* slash = std::strrchr(m_Path, '/');
    if (slash)
        return slash + 1;
    const char* backslash = std::strrchr(m_Path, '\\');
    return backslash ? backslash + 1 : m_Path;
}

bool FilePathEntry::Exists()
{
    return m_Handler && m_Handler->Exists(*this);
}

bool FilePathEntry::IsDirectory()
{
    return m_Handler && m_Handler->IsDirectory(*this);
}

bool FilePathEntry::IsExistingDirectory()
{
    return m_Handler && m_Handler->IsDirectory(*this) && m_Handler->Exists(*this);
}

bool FilePathEntry::Delete(bool recursive)
{
    return m_Handler && m_Handler->Delete(*this, recursive);
}

bool FilePathEntry::CreateAsDirectory()
{
    return m_Handler && m_Handler->CreateAsDirectory(*this);
}

bool FilePathEntry::CreateAsFile()
{
    return m_Handler && m_Handler->CreateAsFile(*this);
}

bool FilePathEntry::SetAttributes(uint32_t mask, uint32_t value)
{
    return m_Handler && m_Handler->SetAttributes(*this, mask, value);
}

bool FilePathEntry::IsLocked()
{
    return m_Handler && m_Handler->IsLocked(*this);
}

bool FilePathEntry::GetFileLocation(core::string& path, uint64_t& offset, uint64_t& size)
{
    return m_Handler && m_Handler->GetFileLocation(*this, path, offset, size);
}

uint64_t FilePathEntry::Size()
{
    return m_Accessor ? m_Accessor->Size(*this) : 0;
}

bool FilePathEntry::Lock(FileLockMode mode, FileAccessor* accessor)
{
    if (m_Handler == nullptr || !m_Handler->Lock(*this, mode))
        return false;
    if (accessor)
        accessor->ViewOpenFile(*this);
    return true;
}
