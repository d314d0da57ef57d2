#pragma once
// Zorva.Collections.LowLevel.Unsafe.UnsafeUtility.Free and Zorva.Jobs.JobHandle: plain wrappers of their
// internal calls for the native containers and jobs of scripts, and the job handle value, laid out as the
// engine's job fence.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Zorva
{
namespace Collections
{
// Where a native container's block lives; only TempJob and Persistent blocks are freed by the engine.
enum class Allocator : int32_t
{
    Invalid = 0,
    None = 1,
    Temp = 2,
    TempJob = 3,
    Persistent = 4,
};

namespace LowLevel::Unsafe
{
class UnsafeUtility final : public Tarvik::Object
{
    TARVIK_CLASS(UnsafeUtility, Tarvik::Object)

public:
    static void Free(void* memory, Allocator allocator);
};
} // namespace LowLevel::Unsafe
} // namespace Collections

namespace Jobs
{
struct JobHandle
{
    TARVIK_STRUCT(JobHandle)

    // Null for the empty handle of no job.
    void* jobGroup = nullptr;
    int32_t version = 0;

    // Hands the jobs scheduled so far to the worker threads.
    static void ScheduleBatchedJobs();
};
} // namespace Jobs
} // namespace Zorva

TARVIK_DECLARE_ENUM(Zorva::Collections::Allocator)
