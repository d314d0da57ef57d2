/*
 * Bridges the script-side operation object to the engine's functions and keeps the list of
 * completion handlers on the script side. State queries and the activation switch are forwarded to
 * the engine. A handler added before the operation is done waits in m_CompletedHandlers until
 * InvokeCompletionEvent runs it, while one added later is called within add_completed. Finalize
 * ends the link by handing the stored native address to InternalDestroy.
 */
#include "ScriptAPI/Core/AsyncOperation.h"

#include "Runtime/Export/SceneManager/ResourcesBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// Takes the raw address instead of the script object, unlike the two calls below, so Finalize can
// clear the object's field before making the call.
InternalCall<AsyncOperation_InternalDestroy_Function>
    s_InternalDestroy("ZorvaEngine.AsyncOperation::InternalDestroy(System.IntPtr)");
InternalCall<AsyncOperation_get_isDone_Function> s_GetIsDone("ZorvaEngine.AsyncOperation::get_isDone()");
InternalCall<AsyncOperation_set_allowSceneActivation_Function>
    s_SetAllowSceneActivation("ZorvaEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)");
} // namespace

bool AsyncOperation::get_isDone()
{
    return s_GetIsDone(ToScriptingObject(this));
}

void AsyncOperation::set_allowSceneActivation(bool allow)
{
    s_SetAllowSceneActivation(ToScriptingObject(this), allow);
}

void AsyncOperation::InternalDestroy(void* ptr)
{
    s_InternalDestroy(ptr);
}

// Handlers receive this operation as their argument. Dropping the list afterwards makes a repeated
// call end at the null test, and releases the references to the handlers.
void AsyncOperation::InvokeCompletionEvent()
{
    if (m_CompletedHandlers == nullptr)
        return;
    m_CompletedHandlers->Invoke(this);
    m_CompletedHandlers = nullptr;
}

void AsyncOperation::add_completed(CompletedHandler* handler)
{
    // A finished operation may already have had its completion event, after which a stored handler
    // would wait for a call that does not come.
    if (get_isDone())
    {
        Tarvik::Ref<CompletedHandler>(handler)->Invoke(this);
        return;
    }
    // Combining yields a delegate instead of changing the one in the field, so the result has to
    // be stored. It comes back as the base delegate type, hence the cast. Removal below follows
    // the same pattern.
    m_CompletedHandlers = Tarvik::Cast<CompletedHandler>(Tarvik::DelegateBase::Combine(m_CompletedHandlers, handler));
}

void AsyncOperation::remove_completed(CompletedHandler* handler)
{
    m_CompletedHandlers = Tarvik::Cast<CompletedHandler>(Tarvik::DelegateBase::Remove(m_CompletedHandlers, handler));
}

void AsyncOperation::Finalize()
{
    // The address moves to a local and the field is cleared before the native reference is given
    // up, so the object does not hold a stale address during or after that call.
    void* operation = m_OperationPtr;
    m_OperationPtr = nullptr;
    InternalDestroy(operation);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::AsyncOperation, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "AsyncOperation")
{
    using ZorvaEngine::AsyncOperation;
    // This field is declared ahead of the handler list because the engine writes the operation's
    // address into the first field; reordering the two would put the address into the handler
    // reference.
    r.Field("m_OperationPtr", &AsyncOperation::m_OperationPtr);
    r.Field("m_CompletedHandlers", &AsyncOperation::m_CompletedHandlers);
    r.Method("get_isDone", &AsyncOperation::get_isDone);
    r.Method("set_allowSceneActivation", &AsyncOperation::set_allowSceneActivation);
    r.Method("InternalDestroy", &AsyncOperation::InternalDestroy);
    r.Method("InvokeCompletionEvent", &AsyncOperation::InvokeCompletionEvent);
    r.Method("add_completed", &AsyncOperation::add_completed);
    r.Method("remove_completed", &AsyncOperation::remove_completed);
}
