#pragma once
// The kit's streams: the kit reads its objects from, and writes them to, a stream that its user implements over
// its own files. Reads and writes count elements; a stream that failed once stays failed (IsOk false).

#include <cstddef>
#include <cstdint>

namespace Geo
{
class IGeoInputStream
{
public:
    virtual ~IGeoInputStream() = default;
    // Elements read: count, or 0 when they could not all be read.
    virtual size_t Read(void* destination, size_t elementSize, size_t count) = 0;
    // Moves the position forward by that many bytes; the kit's own, over GetPosition and SetPosition.
    virtual bool Skip(int64_t bytes);
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    // Set once a read was served straight from the underlying file rather than from a buffer.
    virtual bool IsUnbufferedRead() const = 0;
    virtual bool IsOk() const = 0;
};

class IGeoStream : public IGeoInputStream
{
public:
    virtual size_t Write(const void* source, size_t elementSize, size_t count) = 0;
    // Bytes in the whole stream, or -1 when the stream cannot tell. Readers check what a stream declares against
    // what remains before they allocate for it.
    virtual int64_t GetLength() const;
};

// Bytes from the position to the end; INT64_MAX when the length is unknown, 0 when the position lies beyond it.
int64_t GetRemainingLength(const IGeoStream& stream);

template <class T> bool ReadValue(IGeoInputStream& stream, T& value)
{
    return stream.Read(&value, sizeof(T), 1) == 1;
}
} // namespace Geo
