/*
 * Wraps a POSIX descriptor as a stream that gathers writes in memory and reads without a buffer.
 * The constructors all go through Open, which checks the arguments, turns them into open flags and
 * fills the members once the file is open. Write collects bytes in m_buffer, and Flush passes them
 * to WriteOut. Read, Seek and get_Length flush first, so that the descriptor's offset and size
 * agree with what the caller has written. A negative m_fd means closed: CheckOpen then throws,
 * while Dispose simply returns.
 */
#include "Tarvik/FileStream.h"

#include "Tarvik/Exception.h"
#include "Tarvik/IOException.h"
#include "Tarvik/Registration.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tarvik
{
FileStream::FileStream(String* path, FileMode mode)
{
    // Append is paired with write access because Open refuses it with any other.
    Open(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite, FileShare::Read,
         kDefaultBufferSize, false);
}

FileStream::FileStream(String* path, FileMode mode, FileAccess access)
{
    Open(path, mode, access, FileShare::Read, kDefaultBufferSize, false);
}

FileStream::FileStream(String* path, FileMode mode, FileAccess access, FileShare share, int32_t bufferSize,
                       bool useAsync)
{
    Open(path, mode, access, share, bufferSize, useAsync);
}

// Argument errors are raised before the file system is touched, so a bad combination neither
// creates nor empties a file.
void FileStream::Open(String* path, FileMode mode, FileAccess access, FileShare share, int32_t bufferSize,
                      bool useAsync)
{
    if (path == nullptr)
        Throw<ArgumentNullException>("path");
    if (path->Length() == 0)
        Throw<ArgumentException>("The path is empty.", "path");
    // Required of read-only streams too, although they get no buffer.
    if (bufferSize <= 0)
        Throw<ArgumentOutOfRangeException>("bufferSize", "Positive number required.");
    int flags = O_CLOEXEC;
    switch (access)
    {
    case FileAccess::Read:
        flags |= O_RDONLY;
        break;
    case FileAccess::Write:
        flags |= O_WRONLY;
        break;
    case FileAccess::ReadWrite:
        flags |= O_RDWR;
        break;
    default:
        Throw<ArgumentOutOfRangeException>("access");
    }
    const bool writes = access != FileAccess::Read;
    // Only modes with O_CREAT make a missing file; Open and Truncate fail on one. O_EXCL makes
    // CreateNew fail with EEXIST when the file is there, which gets its own message below.
    switch (mode)
    {
    case FileMode::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case FileMode::Create:
        flags |= O_CREAT | O_TRUNC;
        break;
    case FileMode::Open:
        break;
    case FileMode::OpenOrCreate:
        flags |= O_CREAT;
        break;
    case FileMode::Truncate:
        flags |= O_TRUNC;
        break;
    case FileMode::Append:
        flags |= O_CREAT | O_APPEND;
        break;
    default:
        Throw<ArgumentOutOfRangeException>("mode");
    }
    // Only Open and OpenOrCreate are left for read access. This must be settled before open, since
    // POSIX leaves O_TRUNC together with O_RDONLY undefined.
    if (!writes && mode != FileMode::Open && mode != FileMode::OpenOrCreate)
        Throw<ArgumentException>("The mode changes the file, which read access does not allow.", "access");
    if (mode == FileMode::Append && access != FileAccess::Write)
        Throw<ArgumentException>("Append needs write access alone.", "access");
    std::string name = path->ToUtf8();
    int fd = open(name.c_str(), flags, 0644);
    if (fd < 0)
    {
        if (errno == EEXIST)
            Throw<IOException>(("The file '" + name + "' already exists.").c_str());
        detail::ThrowIOError(errno, "Could not open", name);
    }
    // A folder can be opened for reading, so the type is tested on the open descriptor.
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
    {
        // Closed by hand: m_fd is not set yet, so Dispose would not know of this descriptor.
        close(fd);
        Throw<IOException>(("Cannot open '" + name + "' as a file: it is a folder.").c_str());
    }
    // Set only now, so a throw further up leaves m_fd at -1 and Finalize finds nothing to close.
    m_fd = fd;
    m_name = path;
    m_access = access;
    m_share = share;
    m_isAsync = useAsync;
    // Read-only streams keep m_buffer null. That holds because Write refuses them before using it,
    // and Flush returns early while m_buffered is 0.
    if (writes)
        m_buffer = Array<uint8_t>::New(bufferSize);
}

int FileStream::CheckOpen() const
{
    if (m_fd < 0)
        Throw<ObjectDisposedException>("FileStream", "Cannot access a closed file.");
    return m_fd;
}

bool FileStream::get_CanRead()
{
    // The three capability getters answer false once the stream is closed and do not throw.
    return m_fd >= 0 && m_access != FileAccess::Write;
}

bool FileStream::get_CanSeek()
{
    return m_fd >= 0;
}

bool FileStream::get_CanWrite()
{
    return m_fd >= 0 && m_access != FileAccess::Read;
}

int64_t FileStream::get_Length()
{
    int fd = CheckOpen();
    // Pending bytes may lie beyond the current end, and fstat would not count them.
    Flush();
    struct stat info;
    if (fstat(fd, &info) != 0)
        detail::ThrowIOError(errno, "Could not measure", m_name->ToUtf8());
    return info.st_size;
}

int64_t FileStream::get_Position()
{
    int fd = CheckOpen();
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        detail::ThrowIOError(errno, "Could not seek in", m_name->ToUtf8());
    // The descriptor's offset does not include pending bytes. With offset 100 and 20 bytes
    // buffered the position is 120, found without flushing.
    return at + m_buffered;
}

int32_t FileStream::Read(Array<uint8_t>* buffer, int32_t offset, int32_t count)
{
    int fd = CheckOpen();
    CheckStreamBuffer(buffer, offset, count);
    if (m_access == FileAccess::Write)
        Throw<NotSupportedException>("Stream does not support reading.");
    // Pending bytes belong at the current offset. Reading first would move the offset and put them
    // in the wrong place.
    Flush();
    for (;;)
    {
        ssize_t n = read(fd, buffer->Items() + offset, static_cast<std::size_t>(count));
        // May be less than count; 0 means the end of the file when count is above 0. The cast
        // loses nothing, as n is at most count.
        if (n >= 0)
            return static_cast<int32_t>(n);
        if (errno != EINTR)
            detail::ThrowIOError(errno, "Could not read", m_name->ToUtf8());
    }
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    int fd = CheckOpen();
    // Writes the pending bytes where they belong and makes SEEK_CUR count from the caller's
    // position: offset 100 with 20 pending becomes 120, so Seek(-5, Current) gives 115.
    Flush();
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    off_t at = lseek(fd, static_cast<off_t>(offset), whence);
    if (at < 0)
        detail::ThrowIOError(errno, "Could not seek in", m_name->ToUtf8());
    return at;
}

// Repeats until all is written, since write may take only a part. It does not test m_fd; its
// callers have called CheckOpen.
void FileStream::WriteOut(const uint8_t* bytes, std::size_t count)
{
    while (count > 0)
    {
        ssize_t n = write(m_fd, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            detail::ThrowIOError(errno, "Could not write", m_name->ToUtf8());
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

void FileStream::Write(Array<uint8_t>* buffer, int32_t offset, int32_t count)
{
    CheckOpen();
    CheckStreamBuffer(buffer, offset, count);
    if (m_access == FileAccess::Read)
        Throw<NotSupportedException>("Stream does not support writing.");
    const uint8_t* bytes = buffer->Items() + offset;
    // With a 4096-byte buffer holding 4000, a write of 96 still fits and stays in memory until
    // something flushes it. One of 200 does not: the 4000 go out and the 200 start a new buffer.
    if (m_buffered + count <= m_buffer->Length())
    {
        std::memcpy(m_buffer->Items() + m_buffered, bytes, static_cast<std::size_t>(count));
        m_buffered += count;
        return;
    }
    Flush();
    // Bytes that would fill the buffer go straight to the file. The flush before keeps them behind
    // the earlier ones.
    if (count >= m_buffer->Length())
        WriteOut(bytes, static_cast<std::size_t>(count));
    else
    {
        std::memcpy(m_buffer->Items(), bytes, static_cast<std::size_t>(count));
        m_buffered = count;
    }
}

// Hands the bytes to the system and does not call fsync. On a closed stream it throws even when
// nothing is pending.
void FileStream::Flush()
{
    CheckOpen();
    if (m_buffered == 0)
        return;
    int32_t pending = m_buffered;
    m_buffered = 0; // a failed write is not retried by every later call
    WriteOut(m_buffer->Items(), static_cast<std::size_t>(pending));
}

void FileStream::Dispose()
{
    // Makes a second call harmless, and so the finalizer after an explicit Dispose.
    if (m_fd < 0)
        return;
    try
    {
        Flush();
    }
    catch (...)
    {
        // The descriptor is released even when the last bytes cannot be written, and the caller
        // still gets the error. Setting m_fd to -1 matters because the system may give the same
        // number to another file.
        close(m_fd);
        m_fd = -1;
        throw;
    }
    close(m_fd);
    m_fd = -1;
}

// Catches the ThrownException a failed last flush raises; by then Dispose has closed the
// descriptor.
void FileStream::Finalize()
{
    try
    {
        Dispose();
    }
    catch (const ThrownException&)
    {
        // Nobody is left to tell: the file is closed either way.
    }
}
} // namespace Tarvik

TARVIK_REGISTER_ENUM(Tarvik::FileMode, "mscorlib.dll", "System.IO", "FileMode");
TARVIK_REGISTER_ENUM(Tarvik::FileAccess, "mscorlib.dll", "System.IO", "FileAccess");
TARVIK_REGISTER_ENUM(Tarvik::FileShare, "mscorlib.dll", "System.IO", "FileShare");

TARVIK_REGISTER(Tarvik::FileStream, "mscorlib.dll", "System.IO", "FileStream")
{
    using namespace Tarvik;
    // These signatures match the three public constructors one to one.
    r.Constructor<String*, FileMode>();
    r.Constructor<String*, FileMode, FileAccess>();
    r.Constructor<String*, FileMode, FileAccess, FileShare, int32_t, bool>();
    r.Method("get_Position", &FileStream::get_Position);
    r.Method("get_Name", &FileStream::get_Name);
    r.Method("get_IsAsync", &FileStream::get_IsAsync);
}
