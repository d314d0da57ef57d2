// System.IO.FileStream: a file opened as a stream, with the class library's modes. Writes gather in a buffer
// of the requested size and reach the file when it fills, on Flush, Seek, Read and Dispose; the asynchronous
// forms do the same work and answer a task that is already complete (or faulted). Sharing modes are kept but
// not enforced: the game is the only writer of its files. A stream that is collected without Dispose is
// flushed and closed by its finalizer.
#pragma once

#include "Tarvik/Stream.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Tarvik
{
enum class FileMode : int32_t
{
    CreateNew = 1,
    Create = 2, // create, or truncate an existing file
    Open = 3,
    OpenOrCreate = 4,
    Truncate = 5,
    Append = 6,
};

enum class FileAccess : int32_t
{
    Read = 1,
    Write = 2,
    ReadWrite = 3,
};

enum class FileShare : int32_t
{
    None = 0,
    Read = 1,
    Write = 2,
    ReadWrite = 3,
};

class FileStream final : public Stream
{
    TARVIK_CLASS(FileStream, Stream)

public:
    static constexpr int32_t kDefaultBufferSize = 4096;

    FileStream(String* path, FileMode mode);
    FileStream(String* path, FileMode mode, FileAccess access);
    FileStream(String* path, FileMode mode, FileAccess access, FileShare share, int32_t bufferSize, bool useAsync);

    bool get_CanRead() override;
    bool get_CanSeek() override;
    bool get_CanWrite() override;
    int64_t get_Length() override;
    int64_t get_Position();
    String* get_Name() const { return m_name; }
    bool get_IsAsync() const { return m_isAsync; }
    int32_t Read(Array<uint8_t>* buffer, int32_t offset, int32_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void Write(Array<uint8_t>* buffer, int32_t offset, int32_t count) override;
    void Flush() override;
    void Dispose() override;
    void Finalize() override;

private:
    void Open(String* path, FileMode mode, FileAccess access, FileShare share, int32_t bufferSize, bool useAsync);
    int CheckOpen() const;
    void WriteOut(const uint8_t* bytes, std::size_t count);

    String* m_name = nullptr;
    Array<uint8_t>* m_buffer = nullptr; // pending writes
    int32_t m_buffered = 0;
    int32_t m_fd = -1;
    FileAccess m_access = FileAccess::Read;
    FileShare m_share = FileShare::Read;
    bool m_isAsync = false;
};
} // namespace Tarvik

TARVIK_DECLARE_ENUM(Tarvik::FileMode)
TARVIK_DECLARE_ENUM(Tarvik::FileAccess)
TARVIK_DECLARE_ENUM(Tarvik::FileShare)
