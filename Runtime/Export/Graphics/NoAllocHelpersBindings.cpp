/*
 * Reads a list's array field straight from object memory, frees native blocks under the label
 * their allocator number selects, and kicks the global job batch; the three calls share no state.
 */
#include "Runtime/Export/Graphics/NoAllocHelpersBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Jobs/BatchedJobs.h"

// The result is the list's own storage: a list of 3 items with room for 8 gives an array of length
// 8, so the caller must bring the count itself.
ScriptingArrayPtr NoAllocHelpers_CUSTOM_ExtractArrayFromList(ScriptingObjectPtr list)
{
    if (list == nullptr)
        return nullptr;
    // A list's first field, right after the object header, is its items array; the count is not looked at.
    return *reinterpret_cast<ScriptingArrayPtr*>(reinterpret_cast<char*>(list) + kScriptingObjectHeaderSize);
}

void UnsafeUtility_CUSTOM_Free(void* memory, int32_t allocator)
{
    // The number has to be the one the block was allocated with, since it alone decides the label.
    if (allocator == kScriptingAllocatorPersistent)
        FreeWithLabel(memory, kMemNativeArray);
    else if (allocator == kScriptingAllocatorTempJob)
        FreeWithLabel(memory, kMemTempJobAlloc);
}

void JobHandle_CUSTOM_ScheduleBatchedJobs()
{
    KickGlobalJobBatch();
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(NoAllocHelpers, ExtractArrayFromList)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_Zorva_Collections_LowLevel_Unsafe_UnsafeUtility_Free,
                                  UnsafeUtility_Free_Function, "Zorva.Collections.LowLevel.Unsafe.UnsafeUtility::Free",
                                  UnsafeUtility_CUSTOM_Free)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_Zorva_Jobs_JobHandle_ScheduleBatchedJobs,
                                  JobHandle_ScheduleBatchedJobs_Function, "Zorva.Jobs.JobHandle::ScheduleBatchedJobs",
                                  JobHandle_CUSTOM_ScheduleBatchedJobs)
