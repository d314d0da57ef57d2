#pragma once
// Jobs whose body is script code, run on any job thread: through the native function the job compiler made
// for the job kind, or through the script method of the job type. Each running job owns one of 128 execution
// slots; a compiled job that raises abandons its work through the slot's jump buffer, which skips C++
// destructors: compiled job functions hold no objects with destructors.

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

typedef void (*CompiledScriptJobFunction)(void* jobData, void* argument1, void* argument2, void* unused, int32_t index);
typedef void (*CompiledScriptJobTwoBufferFunction)(void* jobData, void* secondData, void* argument1, void* argument2,
                                                   int32_t unused, int32_t index);

// What a job type tells the runner; the scripting side owns it.
struct ScriptJobReflectionData
{
    struct Kind
    {
        // Either form, or none: then the script method runs.
        CompiledScriptJobFunction compiled = nullptr;
        CompiledScriptJobTwoBufferFunction compiledTwoBuffers = nullptr;
        ScriptingMethodPtr method = nullptr;
    };

    // 32-bit fields of the job data that receive the execution slot + 1.
    dynamic_array<uint32_t> slotFieldOffsets;
    // 12-byte fields whose first word, with bit 0 set, points at the 12 bytes that replace them.
    dynamic_array<uint32_t> indirectFieldOffsets;
    dynamic_array<Kind> kinds;
    // The job object for the script method: a direct object, else a GC handle (~0 when none).
    ScriptingObjectPtr jobObject = nullptr;
    uint64_t jobObjectHandle = ~uint64_t(0);
};

constexpr int kScriptJobSlotCount = 128;
// Flags of the current-slot value while a compiled function or a script method runs.
constexpr int32_t kScriptJobRunsCompiled = 0x40000000;
constexpr int32_t kScriptJobRunsScript = 0x20000000;

void ExecuteScriptJob(void* jobData, void* argument1, void* argument2, const ScriptJobReflectionData& reflection,
                      int kind);
void ExecuteScriptJobWithTwoBuffers(void* jobData, const ScriptJobReflectionData& reflection, int kind,
                                    void* secondData, const ScriptJobReflectionData& secondReflection, void* argument1,
                                    void* argument2);
// Called by compiled job code that raises: logs the exception and unwinds the job. Never returns.
[[noreturn]] void ThrowFromCompiledJob(const char* exceptionTypeName, const char* message);
// The calling thread's current slot value (with its flag); -1 while no script job runs on it.
int32_t GetCurrentScriptJobSlot();
