#include "Runtime/Misc/AsyncOperation.h"

namespace
{
AsyncOperationScriptEvent s_ScriptEvent = nullptr;
}

AsyncOperation::~AsyncOperation()
{
    m_ScriptWrapper.Release();
}

void AsyncOperation::SetFinalCallback(CompletionCallback callback, Object* object, void* userData,
                                      CleanupCallback cleanup)
{
    m_CompletionCallback = callback;
    m_CallbackObject = object != nullptr ? object->GetInstanceID() : kInstanceIDNone;
    m_UserData = userData;
    m_CleanupCallback = cleanup;
}

void AsyncOperation::CancelFinalCallback()
{
    if (m_CompletionCallback == nullptr)
        return;
    if (m_CleanupCallback != nullptr)
        m_CleanupCallback(m_UserData);
    SetFinalCallback(nullptr, nullptr, nullptr, nullptr);
}

void AsyncOperation::InvokeCompletionEvent()
{
    if (m_CompletionCallback != nullptr)
    {
        // A destroyed callback object skips the completion, never the clean-up.
        // Objects not yet loaded are brought in by the persistent manager once it exists.
        if (Object* object = Object::IDToPointer(m_CallbackObject))
            m_CompletionCallback(object, m_UserData);
        if (m_CleanupCallback != nullptr)
            m_CleanupCallback(m_UserData);
        m_CompletionCallback = nullptr;
        m_CleanupCallback = nullptr;
        m_UserData = nullptr;
        m_CallbackObject = kInstanceIDNone;
    }

    if (m_ScriptWrapper.IsEmpty())
        return;
    ScriptingObjectPtr scriptObject = m_ScriptWrapper.Resolve();
    if (scriptObject != nullptr && s_ScriptEvent != nullptr)
        s_ScriptEvent(scriptObject);
    // Once told, the script object is no longer kept alive by the operation.
    m_ScriptWrapper.Release();
}

void AsyncOperation::SetScriptWrapper(ScriptingObjectPtr scriptObject)
{
    m_ScriptWrapper.Release();
    m_ScriptWrapper.AcquireStrong(scriptObject);
}

void AsyncOperation::ReleaseScriptWrapper()
{
    m_ScriptWrapper.Release();
}

void SetAsyncOperationScriptEvent(AsyncOperationScriptEvent invoke)
{
    s_ScriptEvent = invoke;
}

void AsyncOperation_InternalDestroy(AsyncOperation* operation)
{
    if (operation == nullptr)
        return;
    operation->ReleaseScriptWrapper();
    operation->Release();
}
