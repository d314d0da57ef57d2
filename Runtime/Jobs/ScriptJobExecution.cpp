/*
 * Runs the body of a script job on the calling thread. Execute takes a slot from a shared free
 * list, writes it into the job data, runs the native function if the kind has one for the given
 * buffers and the script method otherwise, then returns the slot. In between, t_CurrentSlot ties
 * the thread to its slot. ThrowFromCompiledJob uses that value to find the jump buffer and lands
 * back in RunCompiled, so the slot is returned after a raise too.
 */
#include "Runtime/Jobs/ScriptJobExecution.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ManagedTempMemScope.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int32_t kNoFreeSlot = -1;
// Held while one thread unlinks the first slot, so that no other thread can pop or push between
// its read of next and its store of the new head.
constexpr int32_t kHeadTaken = -2;
// Strips both run flags from a current-slot value: 0x40000005 becomes slot 5.
constexpr int32_t kSlotMask = ~(kScriptJobRunsCompiled | kScriptJobRunsScript);
// The thread's current-slot value while nothing runs.
constexpr int32_t kNoSlot = -1;

struct ExecutionSlot
{
    int32_t next;
    std::jmp_buf jump;
};

struct SlotTable
{
    SlotTable()
    {
        // Slot 0 links to 1, 1 to 2 and so on; slot 127 ends the list with kNoFreeSlot.
        for (int i = 0; i < kScriptJobSlotCount; ++i)
            slots[i].next = i + 1 < kScriptJobSlotCount ? i + 1 : kNoFreeSlot;
        head.store(0);
    }

    ExecutionSlot slots[kScriptJobSlotCount];
    std::atomic<int32_t> head;
};

SlotTable& Slots()
{
    static SlotTable table;
    return table;
}

thread_local int32_t t_CurrentSlot = kNoSlot;

// Spins while no slot is free or another thread is taking the head.
int32_t TakeSlot()
{
    SlotTable& table = Slots();
    for (;;)
    {
        int32_t head = table.head.load(std::memory_order_acquire);
        // Covers both negative states; with all 128 slots in use, one more job waits here until a
        // slot is returned.
        if (head < 0)
            continue;
        if (table.head.compare_exchange_weak(head, kHeadTaken, std::memory_order_acquire))
        {
            // This one store both installs the next free slot and lifts kHeadTaken, which lets the
            // other threads go on.
            table.head.store(table.slots[head].next, std::memory_order_release);
            table.slots[head].next = kNoFreeSlot;
            return head;
        }
    }
}

void ReturnSlot(int32_t slot)
{
    SlotTable& table = Slots();
    for (;;)
    {
        int32_t head = table.head.load(std::memory_order_acquire);
        // May store kHeadTaken for a moment, but no thread reads this link until the exchange
        // below publishes the slot, and a retry rewrites it.
        table.slots[slot].next = head;
        if (head != kHeadTaken && table.head.compare_exchange_weak(head, slot, std::memory_order_release))
            return;
    }
}

void PrepareJobData(void* jobData, const ScriptJobReflectionData& reflection, int32_t slot)
{
    char* bytes = static_cast<char*>(jobData);
    // Slot 0 is written as 1, so a filled field is never zero.
    const int32_t slotValue = slot + 1;
    for (uint32_t offset : reflection.slotFieldOffsets)
        std::memcpy(bytes + offset, &slotValue, sizeof(slotValue));
    for (uint32_t offset : reflection.indirectFieldOffsets)
    {
        uint64_t word = 0;
        std::memcpy(&word, bytes + offset, sizeof(word));
        // A word of 0x1001 copies 12 bytes from 0x1000 over the field, tagged word included; a
        // field with bit 0 clear stays as it is.
        if ((word & 1) != 0)
            std::memmove(bytes + offset, reinterpret_cast<const void*>(word & ~uint64_t(1)), 12);
    }
}

// setjmp's frame must stay live while the compiled function runs: the call happens in this function.
void RunCompiled(int32_t slot, const ScriptJobReflectionData::Kind& kind, void* jobData, void* secondData,
                 void* argument1, void* argument2)
{
    ManagedTempMemScope scope;
    ManagedTempMemScope::Begin(scope);
    t_CurrentSlot = slot | kScriptJobRunsCompiled;
    // A raise comes back here with the value 1, skips the call and falls through to the same
    // cleanup as a normal return.
    if (setjmp(Slots().slots[slot].jump) == 0)
    {
        if (secondData != nullptr && kind.compiledTwoBuffers != nullptr)
            kind.compiledTwoBuffers(jobData, secondData, argument1, argument2, 0, -1);
        else if (kind.compiled != nullptr)
            kind.compiled(jobData, argument1, argument2, nullptr, -1);
    }
    t_CurrentSlot = kNoSlot;
    ManagedTempMemScope::End(scope);
}

void RunScriptMethod(int32_t slot, const ScriptJobReflectionData& reflection, const ScriptJobReflectionData::Kind& kind,
                     void* jobData, void* secondData, void* argument1, void* argument2)
{
    ScopedThreadAttach attach;
    ScopedThreadAttach::Begin(attach, GetScriptingDomain());
    t_CurrentSlot = slot | kScriptJobRunsScript;
    // The direct object wins; the handle is resolved only without one, and after the thread has
    // been attached.
    ScriptingObjectPtr target = reflection.jobObject;
    if (target == nullptr)
        target = ScriptingGCHandle::ResolveTarget(reflection.jobObjectHandle);
    ScriptingInvocation call(target, kind.method);
    call.AddStruct(jobData);
    if (secondData != nullptr)
        call.AddStruct(secondData);
    // These follow the data buffers in the same order as in the compiled call, ending with the
    // index -1.
    call.AddIntPtr(argument1);
    call.AddIntPtr(argument2);
    call.AddIntPtr(nullptr);
    call.AddInt(-1);
    if (kind.method != nullptr)
        call.Invoke();
    t_CurrentSlot = kNoSlot;
    ScopedThreadAttach::End(attach);
}

void Execute(void* jobData, const ScriptJobReflectionData& reflection, int kindIndex, void* secondData,
             const ScriptJobReflectionData* secondReflection, void* argument1, void* argument2)
{
    // Rejects a bad kind before a slot is taken, so this early return has nothing to give back.
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (kindIndex < 0 || static_cast<size_t>(kindIndex) >= reflection.kinds.size())
        return;
    const ScriptJobReflectionData::Kind& kind = reflection.kinds[static_cast<size_t>(kindIndex)];
    const int32_t slot = TakeSlot();
    PrepareJobData(jobData, reflection, slot);
    if (secondData != nullptr && secondReflection != nullptr)
        PrepareJobData(secondData, *secondReflection, slot);
    // With a second buffer only the two-buffer function counts: a kind that has just the
    // one-buffer form runs its script method, which receives both buffers.
    const bool compiled = secondData != nullptr ? kind.compiledTwoBuffers != nullptr : kind.compiled != nullptr;
    if (compiled)
        RunCompiled(slot, kind, jobData, secondData, argument1, argument2);
    else
        RunScriptMethod(slot, reflection, kind, jobData, secondData, argument1, argument2);
    ReturnSlot(slot);
}
} // namespace

void ExecuteScriptJob(void* jobData, void* argument1, void* argument2, const ScriptJobReflectionData& reflection,
                      int kind)
{
    Execute(jobData, reflection, kind, nullptr, nullptr, argument1, argument2);
}

void ExecuteScriptJobWithTwoBuffers(void* jobData, const ScriptJobReflectionData& reflection, int kind,
                                    void* secondData, const ScriptJobReflectionData& secondReflection, void* argument1,
                                    void* argument2)
{
    Execute(jobData, reflection, kind, secondData, &secondReflection, argument1, argument2);
}

void ThrowFromCompiledJob(const char* exceptionTypeName, const char* message)
{
    char text[2048];
    // Text beyond 2047 characters is cut off, and a null name or message prints as empty.
    std::snprintf(text, sizeof(text),
                  "%s: %s\nThis Exception was thrown from a job compiled with Vornic, which has limited exception "
                  "support. Turn off vornic (Jobs -> Enable Vornic Compiler) to inspect full exceptions & "
                  "stacktraces.",
                  exceptionTypeName != nullptr ? exceptionTypeName : "", message != nullptr ? message : "");
    DebugStringToFile(text, "", -1, kLogModeScriptingException | kLogModeNoStackTrace | kLogModeDispatchUnchanged);
    // The test against kNoSlot has to stay beside the flag test: -1 has every bit set, so it would
    // pass for a compiled job.
    const int32_t current = t_CurrentSlot;
    // Only a compiled job has a jump buffer to go back to.
    if (current == kNoSlot || (current & kScriptJobRunsCompiled) == 0)
        std::abort();
    std::longjmp(Slots().slots[current & kSlotMask].jump, 1);
}

int32_t GetCurrentScriptJobSlot()
{
    return t_CurrentSlot;
}
