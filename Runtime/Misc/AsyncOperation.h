#pragma once
// The base of every long-running operation that scripts can hold and wait on (scene loads, asset loads,
// unloads, bundle operations, web requests). Reference-counted across the main and loading threads; the
// completion callback, the clean-up callback and the script wrapper are main-thread state.

#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/SharedObject.h"

class AsyncOperation : public ThreadSharedObject<AsyncOperation>
{
public:
    typedef void (*CompletionCallback)(Object* object, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    explicit AsyncOperation(MemLabelId label) : ThreadSharedObject<AsyncOperation>(label) {}
    ~AsyncOperation() override;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int32_t GetPriority() { return 0; }
    virtual void SetPriority(int32_t priority) { (void)priority; }
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool allow) { (void)allow; }
    // Operations owning more resources call this first, then release their own.
    virtual void InvokeCompletionEvent();

    // All four empty clears a registration without calling anything.
    void SetFinalCallback(CompletionCallback callback, Object* object, void* userData, CleanupCallback cleanup);
    bool HasFinalCallback() const { return m_CompletionCallback != nullptr; }
    // Calls only the clean-up callback, then forgets the registration.
    void CancelFinalCallback();

    void SetScriptWrapper(ScriptingObjectPtr scriptObject);
    void ReleaseScriptWrapper();
    const ScriptingGCHandle& GetScriptWrapper() const { return m_ScriptWrapper; }

private:
    CompletionCallback m_CompletionCallback = nullptr;
    CleanupCallback m_CleanupCallback = nullptr;
    void* m_UserData = nullptr;
    InstanceID m_CallbackObject = kInstanceIDNone;
    ScriptingGCHandle m_ScriptWrapper;
};

// The script side's completion event ("InvokeCompletionEvent" of ZorvaEngine.AsyncOperation), installed by
// the script bridge; without a bridge no script object exists to be told.
typedef void (*AsyncOperationScriptEvent)(ScriptingObjectPtr scriptObject);
void SetAsyncOperationScriptEvent(AsyncOperationScriptEvent invoke);
// The internal call behind the script object's finaliser: drop the wrapper and one reference.
void AsyncOperation_InternalDestroy(AsyncOperation* operation);
