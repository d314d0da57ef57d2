#pragma once
// Native ends of three small calls that give scripts engine-side storage directly: a script list's items
// array without a copy (the mesh list setters pass it with the list's count), freeing a block that scripts
// allocated for a native container, and handing the jobs scheduled so far to the workers. None of them acts
// on an engine object, raises or logs.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// The script enumeration Zorva.Collections.Allocator: the values whose blocks the engine frees.
enum ScriptingNativeAllocator : int32_t
{
    kScriptingAllocatorTempJob = 3,
    kScriptingAllocatorPersistent = 4,
};

typedef ScriptingArrayPtr NoAllocHelpers_ExtractArrayFromList_Function(ScriptingObjectPtr list);
typedef void UnsafeUtility_Free_Function(void* memory, int32_t allocator);
typedef void JobHandle_ScheduleBatchedJobs_Function();

// The list's items array itself (its length is the capacity); null for a null list.
NoAllocHelpers_ExtractArrayFromList_Function NoAllocHelpers_CUSTOM_ExtractArrayFromList;
// Allocator 4 frees under "NativeArray", 3 under "TempJobAlloc"; any other value frees nothing.
UnsafeUtility_Free_Function UnsafeUtility_CUSTOM_Free;
JobHandle_ScheduleBatchedJobs_Function JobHandle_CUSTOM_ScheduleBatchedJobs;

void Register_ZorvaEngine_NoAllocHelpers_ExtractArrayFromList();
void Register_Zorva_Collections_LowLevel_Unsafe_UnsafeUtility_Free();
void Register_Zorva_Jobs_JobHandle_ScheduleBatchedJobs();
