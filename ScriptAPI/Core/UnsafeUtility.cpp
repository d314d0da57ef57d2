/*
 * Forwards two low-level script calls to the engine, the freeing of native memory and the release
 * of scheduled jobs, and registers their types. No state is kept here, and the arguments are not
 * checked.
 */
#include "ScriptAPI/Core/UnsafeUtility.h"

#include "Runtime/Export/Graphics/NoAllocHelpersBindings.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace Zorva
{
namespace
{
Tarvik::InternalCall<UnsafeUtility_Free_Function>
    s_Free("Zorva.Collections.LowLevel.Unsafe.UnsafeUtility::Free(System.Void*,Zorva.Collections.Allocator)");
Tarvik::InternalCall<JobHandle_ScheduleBatchedJobs_Function>
    s_ScheduleBatchedJobs("Zorva.Jobs.JobHandle::ScheduleBatchedJobs()");
} // namespace

void Collections::LowLevel::Unsafe::UnsafeUtility::Free(void* memory, Allocator allocator)
{
    // The allocator crosses as its number, TempJob as 3 for example, so the enum's values must
    // stay in step with the engine's. It should name the allocator the block came from.
    s_Free(memory, static_cast<int32_t>(allocator));
}

// Static, so it concerns the scheduled jobs as a whole and reads no handle's fields.
void Jobs::JobHandle::ScheduleBatchedJobs()
{
    s_ScheduleBatchedJobs();
}
} // namespace Zorva

TARVIK_REGISTER_ENUM(Zorva::Collections::Allocator, ZorvaEngine::kCoreModuleImage, "Zorva.Collections", "Allocator");
TARVIK_REGISTER(Zorva::Collections::LowLevel::Unsafe::UnsafeUtility, ZorvaEngine::kCoreModuleImage,
                "Zorva.Collections.LowLevel.Unsafe", "UnsafeUtility")
{
    r.Method("Free", &Zorva::Collections::LowLevel::Unsafe::UnsafeUtility::Free);
}
TARVIK_REGISTER(Zorva::Jobs::JobHandle, ZorvaEngine::kCoreModuleImage, "Zorva.Jobs", "JobHandle")
{
    using Zorva::Jobs::JobHandle;
    r.Field("jobGroup", &JobHandle::jobGroup).Flags(Tarvik::FieldAttributes::Private);
    r.Field("version", &JobHandle::version).Flags(Tarvik::FieldAttributes::Private);
    r.Method("ScheduleBatchedJobs", &JobHandle::ScheduleBatchedJobs);
}
