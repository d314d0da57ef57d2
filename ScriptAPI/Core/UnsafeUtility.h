#pragma once
// Zorva.Collections.LowLevel.Unsafe.UnsafeUtility.Free and Zorva.Jobs.JobHandle.ScheduleBatchedJobs: plain
// wrappers of their internal calls, for the native containers and jobs of scripts.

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
class JobHandle final : public Tarvik::Object
{
    TARVIK_CLASS(JobHandle, Tarvik::Object)

public:
    // Hands the jobs scheduled so far to the worker threads.
    static void ScheduleBatchedJobs();
};
} // namespace Jobs
} // namespace Zorva

TARVIK_DECLARE_ENUM(Zorva::Collections::Allocator)
