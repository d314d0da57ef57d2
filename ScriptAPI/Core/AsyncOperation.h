#pragma once
// ZorvaEngine.AsyncOperation: a native long-running operation handed to scripts. The engine creates the object
// (without a constructor), stores the operation's address in its first field and keeps the object alive until
// the operation completes; then `completed` runs once. The finaliser gives the native reference back.

#include "ScriptAPI/Core/Coroutine.h"

#include "Tarvik/Delegate.h"

namespace ZorvaEngine
{
class AsyncOperation : public YieldInstruction
{
    TARVIK_CLASS(AsyncOperation, YieldInstruction)

public:
    using CompletedHandler = Tarvik::Action<AsyncOperation*>;

    AsyncOperation() = default;

    // A cleared pointer raises ArgumentNullException "_zorva_self".
    bool get_isDone();
    void set_allowSceneActivation(bool allow);
    static void InternalDestroy(void* ptr);

    // Called by the engine on the main thread when the operation completes: each handler runs once.
    void InvokeCompletionEvent();
    // A handler added to a finished operation runs at once and is not kept.
    void add_completed(CompletedHandler* handler);
    void remove_completed(CompletedHandler* handler);

    void Finalize() override;

    void* m_OperationPtr = nullptr;
    CompletedHandler* m_CompletedHandlers = nullptr;
};
} // namespace ZorvaEngine
