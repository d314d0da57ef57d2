/*
 * Supplies the base behaviour that concrete streams inherit or override. The task methods call the
 * virtual synchronous ones on the calling thread and return tasks that are already finished, so a
 * stream that implements only the synchronous side still works with callers that expect tasks. A
 * script exception becomes a faulted task instead of leaving the method.
 */
#include "Tarvik/Stream.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

namespace Tarvik
{
void CheckStreamBuffer(Array<uint8_t>* buffer, int32_t offset, int32_t count)
{
    if (buffer == nullptr)
        Throw<ArgumentNullException>("buffer");
    if (offset < 0)
        Throw<ArgumentOutOfRangeException>("offset");
    if (count < 0)
        Throw<ArgumentOutOfRangeException>("count");
    // The sum is 64-bit because offset 2147483647 plus count 1 would overflow 32 bits. A range
    // that ends exactly at the array's length passes, including an empty one there.
    if (static_cast<int64_t>(offset) + count > buffer->Length())
        Throw<ArgumentException>("Offset and length were out of bounds for the array.");
}

void Stream::Write(Array<uint8_t>*, int32_t, int32_t)
{
    Throw<NotSupportedException>("Stream does not support writing.");
}

TaskOf<int32_t>* Stream::ReadAsync(Array<uint8_t>* buffer, int32_t offset, int32_t count)
{
    auto* task = New<TaskOf<int32_t>>();
    try
    {
        task->TrySetResult(Read(buffer, offset, count));
    }
    catch (const ThrownException& e)
    {
        // Completion is claimed before the exception is handed over. The task has not been
        // returned to the caller yet, so the result of the claim is not checked.
        task->TryBeginCompletion();
        task->FinishCompletion(e.Get());
    }
    return task;
}

Task* Stream::WriteAsync(Array<uint8_t>* buffer, int32_t offset, int32_t count)
{
    try
    {
        // Only ThrownException is turned into a task; any other C++ exception passes through to
        // the caller.
        Write(buffer, offset, count);
    }
    catch (const ThrownException& e)
    {
        return Task::FromException(e.Get());
    }
    return Task::get_CompletedTask();
}

Task* Stream::FlushAsync()
{
    try
    {
        Flush();
    }
    catch (const ThrownException& e)
    {
        return Task::FromException(e.Get());
    }
    return Task::get_CompletedTask();
}
} // namespace Tarvik

TARVIK_REGISTER_ENUM(Tarvik::SeekOrigin, "mscorlib.dll", "System.IO", "SeekOrigin");

TARVIK_REGISTER(Tarvik::Stream, "mscorlib.dll", "System.IO", "Stream")
{
    using Tarvik::Stream;
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Method("get_CanRead", &Stream::get_CanRead);
    r.Method("get_CanSeek", &Stream::get_CanSeek);
    r.Method("get_Length", &Stream::get_Length);
    r.Method("Read", &Stream::Read);
    r.Method("Seek", &Stream::Seek);
    r.Method("ReadAsync", &Stream::ReadAsync);
    r.Method("get_CanWrite", &Stream::get_CanWrite);
    r.Method("Write", &Stream::Write);
    r.Method("Flush", &Stream::Flush);
    r.Method("WriteAsync", &Stream::WriteAsync);
    r.Method("FlushAsync", &Stream::FlushAsync);
    r.Method("Dispose", &Stream::Dispose);
    r.Method("Close", &Stream::Close);
}
