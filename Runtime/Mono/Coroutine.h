#pragma once
// The native record of a running script coroutine: a script enumerator that its MonoBehaviour steps one
// MoveNext at a time, continuing it when what it yielded says so (the next frame, some seconds, the fixed
// step, the end of the frame, an operation or another coroutine). The record is reference-counted by
// whatever may still continue it; the script's Coroutine handle keeps it beyond that until finalized.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class AsyncOperation;
class MonoBehaviour;
class Object;

struct Coroutine
{
    Coroutine();
    ~Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // Creates the record and runs the first step. On success `out` is the record when it is still waiting,
    // null when it already finished. Fails when it cannot start or the first step raised.
    static bool CreateAndStartCoroutine(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator,
                                        ScriptingMethodPtr method, Coroutine** out);
    // A new ZorvaEngine.Coroutine handle on the record; null for null.
    static ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine);
    // One step; true while something other than this step still refers to the record.
    static bool Run(Coroutine* coroutine, bool* exceptionRaised);
    // The continuation given to the delayed calls; 1 asks for the clean-up (Release) afterwards.
    static int32_t ContinueCoroutine(Object* object, void* userData);
    static void Release(void* userData);
    // The script handle was finalized.
    static void CleanupCoroutineGC(Coroutine* coroutine);

    // Unlinks the record from its behaviour and cancels what would continue it.
    void Stop(int32_t ownerInstanceID);
    bool IsInList() const { return listNode.IsInList(); }
    const char* GetMethodName() const;
    ScriptingObjectPtr GetEnumerator() const { return enumerator.Resolve(); }

    IntrusiveListNode<Coroutine> listNode;
    ScriptingGCHandle enumerator;
    ScriptingMethodPtr method = nullptr;
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr getCurrent = nullptr;
    MonoBehaviour* behaviour = nullptr;
    int32_t refCount = 0;
    int32_t isReferencedByScript = 0;
    bool isDone = false;
    bool isNested = false;
    // A wait for NaN seconds: no delayed call holds the reference, so stopping releases it.
    bool waitsForever = false;
    Coroutine* waitingCoroutine = nullptr;
    Coroutine* awaitedCoroutine = nullptr;
    AsyncOperation* asyncOperation = nullptr;

private:
    void ProcessCurrent();
    void HandleYield(ScriptingObjectPtr yielded);
    void ContinueLater(int32_t mode, float delay);
    void WaitForOperation(AsyncOperation& operation);
};

// Cancels the pending continuations of the behaviour whose record matches (all of them for null).
void CancelCoroutineContinuations(int32_t ownerInstanceID, bool (*matches)(Coroutine*, void*), void* userData);
