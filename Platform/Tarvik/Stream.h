// System.IO.Stream: the abstract byte stream that script code hands to the engine: whether it reads and seeks,
// reading into a byte array (also as a task), seeking and its length; writing, flushing (also as tasks) and
// disposing for the streams that write.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Tarvik
{
class Task;
template <class T> class TaskOf;

// System.IO.SeekOrigin.
enum class SeekOrigin : int32_t
{
    Begin = 0,
    Current = 1,
    End = 2,
};

// A stream's buffer arguments: ArgumentNullException, ArgumentOutOfRangeException for a negative offset or count,
// ArgumentException for a range past the array's end.
void CheckStreamBuffer(Array<uint8_t>* buffer, int32_t offset, int32_t count);

class Stream : public Object
{
    TARVIK_CLASS(Stream, Object)

public:
    virtual bool get_CanRead() = 0;
    virtual bool get_CanSeek() = 0;
    virtual int64_t get_Length() = 0;
    // Up to count bytes into buffer from offset; the number read, 0 at the end.
    virtual int32_t Read(Array<uint8_t>* buffer, int32_t offset, int32_t count) = 0;
    // The new position.
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    // Read as a task: completed with the number read, faulted with its exception when it fails. Streams whose
    // bytes arrive from elsewhere complete it when they come, instead of blocking the caller.
    virtual TaskOf<int32_t>* ReadAsync(Array<uint8_t>* buffer, int32_t offset, int32_t count);

    virtual bool get_CanWrite() { return false; }
    // NotSupportedException unless the stream writes.
    virtual void Write(Array<uint8_t>* buffer, int32_t offset, int32_t count);
    virtual void Flush() {}
    // Write and Flush as tasks: completed when the work is done, faulted with its exception when it fails.
    virtual Task* WriteAsync(Array<uint8_t>* buffer, int32_t offset, int32_t count);
    virtual Task* FlushAsync();
    // Releases what the stream holds; later calls raise ObjectDisposedException. Close is the same.
    virtual void Dispose() {}
    void Close() { Dispose(); }

protected:
    Stream() = default;
};
} // namespace Tarvik

TARVIK_DECLARE_ENUM(Tarvik::SeekOrigin)
