/*
 * Runs script enumerators as coroutines: steps them, looks at what they yielded and arranges the
 * next step. CreateAndStartCoroutine builds a record and calls Run; Run makes one step and hands
 * the yielded value through ProcessCurrent to HandleYield, which queues a delayed call, links to
 * another coroutine or hooks an async operation. These lead back to Run. Records live by refCount:
 * a pending wait holds a reference and Run holds one while it steps. Release may free the record,
 * so callers read the count before it. Stop detaches a record from its behaviour, after which
 * ContinueCoroutine refuses it.
 */
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
const char* const kCoroutineFile = "Runtime/Mono/Coroutine";
const char* const kBehaviourFile = "Runtime/Mono/MonoBehaviour";

// Delayed-call modes of continuations: the next frame's per-frame runs, the fixed step, the end of the frame.
constexpr int32_t kNextFrameMode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;
constexpr int32_t kFixedStepMode = DelayedCallManager::kRunFixedFrameRate;
constexpr int32_t kEndOfFrameMode = DelayedCallManager::kEndOfFrame;

// The attribute lets the compiler check the arguments from the fifth on against the format in the
// fourth. Text beyond 1023 characters is cut off.
void LogFormatted(const char* file, uint32_t mode, int32_t instanceID, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void LogFormatted(const char* file, uint32_t mode, int32_t instanceID, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    DebugStringToFile(text, file, 0, mode, instanceID);
}

// Can be null; both callers test for that before using it.
DelayedCallManager* CoroutineDelayedCalls()
{
    return static_cast<DelayedCallManager*>(GetManagerBySlot(ManagerContext::kDelayedCallManager));
}

ScriptingClassPtr EnumeratorInterface()
{
    return ScriptingClassFromName(ScriptingCorlibImage(), "System.Collections", "IEnumerator");
}

// Gives 0 once Stop has cleared the behaviour. Stop therefore takes the owner's ID as a parameter
// instead of asking here.
int32_t OwnerID(const Coroutine* coroutine)
{
    return coroutine->behaviour != nullptr ? coroutine->behaviour->GetInstanceID() : 0;
}

// The owner is a behaviour whose game object is in the middle of deactivating its components.
bool IsBeingDeactivated(const MonoBehaviour& behaviour)
{
    const GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && (gameObject->GetActivationState() & GameObject::kDeactivatingComponents) != 0;
}

// A class that was not found (null) matches nothing, so HandleYield simply moves on to its next
// case.
bool IsA(ScriptingClassPtr klass, ScriptingClassPtr expected)
{
    return expected != nullptr && ScriptingClassIsSubclassOf(klass, expected);
}

// An operation's completion: the record no longer holds the operation once it continues.
void ContinueAfterOperation(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    AsyncOperation* operation = coroutine->asyncOperation;
    coroutine->asyncOperation = nullptr;
    Coroutine::ContinueCoroutine(object, coroutine);
    if (operation != nullptr)
        operation->Release();
}

// Carries a typed predicate and its data through the manager's untyped user-data pointer. It sits
// on the stack of CancelCoroutineContinuations, so it is valid only during that call.
struct CancelFilter
{
    bool (*matches)(Coroutine*, void*);
    void* userData;
};

int32_t ShouldCancelContinuation(void* recordUserData, void* userData)
{
    const CancelFilter* filter = static_cast<const CancelFilter*>(userData);
    return filter->matches(static_cast<Coroutine*>(recordUserData), filter->userData) ? 1 : 0;
}

bool IsSameRecord(Coroutine* coroutine, void* userData)
{
    return coroutine == userData;
}
} // namespace

// Matches calls by the owner's ID and the ContinueCoroutine function. Without a predicate it
// cancels the continuations of the whole owner; with one, those whose record the predicate
// accepts.
void CancelCoroutineContinuations(int32_t ownerInstanceID, bool (*matches)(Coroutine*, void*), void* userData)
{
    DelayedCallManager* calls = CoroutineDelayedCalls();
    if (calls == nullptr)
        return;
    if (matches == nullptr)
    {
        calls->CancelCallDelayed(ownerInstanceID, &Coroutine::ContinueCoroutine, nullptr, nullptr);
        return;
    }
    CancelFilter filter{matches, userData};
    calls->CancelCallDelayed(ownerInstanceID, &Coroutine::ContinueCoroutine, &ShouldCancelContinuation, &filter);
}

// The list node points back at its record, so the behaviour's list of active coroutines can lead
// to it.
Coroutine::Coroutine() : listNode(this) {}

Coroutine::~Coroutine()
{
    enumerator.Release();
}

const char* Coroutine::GetMethodName() const
{
    return method != nullptr ? ScriptingMethodGetName(method) : nullptr;
}

// Returns true with *out set while the coroutine is still waiting, true with *out null when it
// already ended during its first step, and false when it could not start or that step threw.
// HandleYield relies on the difference for nested enumerators.
bool Coroutine::CreateAndStartCoroutine(MonoBehaviour& behaviour, ScriptingObjectPtr enumeratorObject,
                                        ScriptingMethodPtr method, Coroutine** out)
{
    *out = nullptr;
    const char* methodName = method != nullptr ? ScriptingMethodGetName(method) : nullptr;
    ScriptingClassPtr iface = EnumeratorInterface();
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr getCurrent = nullptr;
    if (enumeratorObject != nullptr && iface != nullptr &&
        ScriptingClassIsSubclassOf(ScriptingObjectGetClass(enumeratorObject), iface))
    {
        // The interface's declaration is resolved to the object's own implementation. getCurrent
        // is later invoked directly by ProcessCurrent, while Run steps through a script helper.
        if (ScriptingMethodPtr declared = ScriptingClassFindMethod(iface, "MoveNext", 0))
            moveNext = ScriptingObjectGetVirtualMethod(enumeratorObject, declared);
        if (ScriptingMethodPtr declared = ScriptingClassFindMethod(iface, "get_Current", 0))
            getCurrent = ScriptingObjectGetVirtualMethod(enumeratorObject, declared);
    }
    if (moveNext == nullptr || getCurrent == nullptr)
    {
        if (methodName != nullptr)
            LogFormatted(kBehaviourFile, kLogModeLog, behaviour.GetInstanceID(), "Coroutine '%s' couldn't be started!",
                         methodName);
        else
            DebugStringToFile("Coroutine couldn't be started!", kBehaviourFile, 0, kLogModeLog,
                              behaviour.GetInstanceID());
        return false;
    }
    // Checked before a record exists, so a refused start leaves nothing in the behaviour's list.
    if (IsBeingDeactivated(behaviour))
    {
        if (methodName != nullptr)
            LogFormatted(kBehaviourFile, kLogModeError, behaviour.GetInstanceID(),
                         "Coroutine '%s' couldn't be started because the game object '%s' is being deactivated!",
                         methodName, behaviour.GetName());
        else
            LogFormatted(kBehaviourFile, kLogModeError, behaviour.GetInstanceID(),
                         "Coroutine couldn't be started because the game object '%s' is being deactivated!",
                         behaviour.GetName());
        return false;
    }

    Coroutine* coroutine = ZORVA_NEW(Coroutine, kMemMono)();
    coroutine->enumerator.AcquireStrong(enumeratorObject);
    coroutine->method = method;
    coroutine->moveNext = moveNext;
    coroutine->getCurrent = getCurrent;
    coroutine->behaviour = &behaviour;
    // This first reference belongs to this function and keeps the record alive across the first
    // step; it is dropped right after Run.
    coroutine->refCount = 1;
    behaviour.GetActiveCoroutines().push_back(coroutine->listNode);

    bool exceptionRaised = false;
    Run(coroutine, &exceptionRaised);
    // Read before Release, which may free the record. A count of 1 means that no wait took a
    // reference, so the record ends here; 2 means one wait still holds it, and the pointer may be
    // handed out.
    const int32_t references = coroutine->refCount;
    Release(coroutine);
    if (references > 1)
    {
        *out = coroutine;
        return true;
    }
    return !exceptionRaised;
}

// Makes the script object whose cached pointer HandleYield later turns back into the record. Null
// is returned without marking the record when the class or the object is not available.
ScriptingObjectPtr Coroutine::WrapCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingClassPtr klass = CoreScriptingClasses::Get().coroutine;
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr handle = ScriptingObjectNew(klass);
    if (handle == nullptr)
        return nullptr;
    ScriptingObjectSetCachedPtr(handle, coroutine);
    // From now on Release no longer frees the memory by itself; a finished record stays until
    // CleanupCoroutineGC, so the script object's pointer does not dangle.
    coroutine->isReferencedByScript = 1;
    return handle;
}

// Makes one step. False means the record may already be freed and must not be used; an exception
// is reported through the flag, with true as the result.
bool Coroutine::Run(Coroutine* coroutine, bool* exceptionRaised)
{
    *exceptionRaised = false;
    // Script code in the step can stop this very coroutine and release its other references; this
    // one keeps the record valid until the step returns.
    ++coroutine->refCount;
    uint8_t more = 0;
    ScriptingExceptionPtr exception = nullptr;
    {
        ScriptingInvocation step(CoreScriptingClasses::Get().setupCoroutine_InvokeMoveNext);
        step.AddObject(coroutine->enumerator.Resolve());
        step.AddIntPtr(&more);
        step.objectInstanceIDContextForException = OwnerID(coroutine);
        // Without the helper method nothing is stepped and `more` stays 0, so the coroutine is
        // treated as finished.
        if (step.method != nullptr)
            step.Invoke(&exception);
    }
    const int32_t references = coroutine->refCount;
    Release(coroutine);
    // Only the reference taken above was left, so Release has just ended the record. Nothing below
    // may touch it.
    if (references == 1)
        return false;
    // No new wait is set up after an exception, so the record ends when its remaining references
    // are dropped. A coroutine waiting for it is then released, not continued.
    if (exception != nullptr)
    {
        *exceptionRaised = true;
        return true;
    }
    if (more != 0)
    {
        // Stop clears the behaviour, so a coroutine stopped during its own step does not queue
        // another one.
        if (coroutine->behaviour != nullptr)
            coroutine->ProcessCurrent();
        return true;
    }

    // Finished: the coroutine waiting for this one goes on now.
    ++coroutine->refCount;
    if (Coroutine* waiter = coroutine->waitingCoroutine)
    {
        // The links are cut on both sides before the waiter runs. Otherwise Release on this record
        // would find the waiter again and drop its reference a second time.
        coroutine->waitingCoroutine = nullptr;
        waiter->awaitedCoroutine = nullptr;
        if (waiter->behaviour != nullptr)
        {
            // Set before the waiter runs, so that a waiter which yields this same coroutine again
            // goes straight on instead of waiting for something that has ended.
            coroutine->isDone = true;
            bool waiterRaised = false;
            Run(waiter, &waiterRaised);
        }
        // Drops the reference the waiter took when it began to wait; a new wait begun in the Run
        // above has taken its own.
        Release(waiter);
    }
    const bool stillReferenced = coroutine->refCount != 1;
    Release(coroutine);
    return stillReferenced;
}

// Reads the yielded value and turns it into a wait. If the getter throws, no reference is taken
// and nothing is queued, so the coroutine goes no further.
void Coroutine::ProcessCurrent()
{
    ScriptingObjectPtr enumeratorObject = enumerator.Resolve();
    ScriptingInvocation current(enumeratorObject, getCurrent);
    // An instance method of a struct works on the address of the value, not on the box around it,
    // so the invocation is redirected to the unboxed data.
    if (ScriptingClassIsValueType(ScriptingObjectGetClass(enumeratorObject)))
    {
        current.object = nullptr;
        current.targetAddress = ScriptingObjectUnbox(enumeratorObject);
    }
    current.objectInstanceIDContextForException = OwnerID(this);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr yielded = current.Invoke(&exception);
    if (exception != nullptr)
        return;
    if (yielded == nullptr)
    {
        ++refCount;
        ContinueLater(kNextFrameMode, 0.0f);
        return;
    }
    HandleYield(yielded);
}

// The caller must have raised refCount already. That reference goes along with the delayed call,
// with Release as its clean-up function, or is dropped at once when there is no manager.
void Coroutine::ContinueLater(int32_t mode, float delay)
{
    DelayedCallManager* calls = CoroutineDelayedCalls();
    if (calls == nullptr)
    {
        // Nothing can continue it: drop the reference taken for the wait.
        Release(this);
        return;
    }
    calls->CallDelayed(&ContinueCoroutine, OwnerID(this), this, &Release, mode, delay, 0.0f);
}

// Cases are tried in order, and a value that fits none of them waits until the next frame. Paths
// that set up a wait raise refCount first, because the wait owns that reference.
void Coroutine::HandleYield(ScriptingObjectPtr yielded)
{
    const CoreScriptingClasses& core = CoreScriptingClasses::Get();
    ScriptingClassPtr klass = ScriptingObjectGetClass(yielded);
    const int32_t owner = OwnerID(this);

    if (IsA(klass, core.waitForSeconds))
    {
        ++refCount;
        float seconds = 0.0f;
        // The field is read straight from the object's memory at its offset. If the field is not
        // found, the delay stays 0 and the coroutine goes on in the next frame.
        if (ScriptingFieldPtr field = ScriptingClassGetField(core.waitForSeconds, "m_Seconds"))
            std::memcpy(&seconds, reinterpret_cast<const char*>(yielded) + ScriptingFieldGetOffset(field),
                        sizeof(seconds));
        if (std::isnan(seconds))
        {
            DebugStringToFile("float.NaN has been passed into WaitForSeconds which will result in an infinite wait "
                              "time.",
                              kCoroutineFile, 0, kLogModeError, owner);
            // Never continued, and kept out of the delayed calls so that no other call waits behind it.
            waitsForever = true;
            return;
        }
        ContinueLater(kNextFrameMode, seconds);
        return;
    }
    if (IsA(klass, core.waitForFixedUpdate))
    {
        ++refCount;
        ContinueLater(kFixedStepMode, 0.0f);
        return;
    }
    if (IsA(klass, core.waitForEndOfFrame))
    {
        ++refCount;
        ContinueLater(kEndOfFrameMode, -1.0f);
        return;
    }
    // A yielded enumerator is started as a coroutine of the same behaviour, and this one waits for
    // it. The reference is taken before the start, since the nested code can run and stop things
    // at once.
    if (IsA(klass, EnumeratorInterface()))
    {
        ++refCount;
        Coroutine* nested = nullptr;
        if (!CreateAndStartCoroutine(*behaviour, yielded, nullptr, &nested))
        {
            // Not continued; the reference of the wait goes with it.
            Release(this);
            return;
        }
        if (nested != nullptr)
        {
            nested->isNested = true;
            isNested = true;
            nested->waitingCoroutine = this;
            awaitedCoroutine = nested;
            return;
        }
        // The nested enumerator ended during its first step, so there is no record to link to and
        // this coroutine continues in the next frame.
        ContinueLater(kNextFrameMode, 0.0f);
        return;
    }
    if (IsA(klass, core.coroutine))
    {
        if (Coroutine* awaited = static_cast<Coroutine*>(ScriptingObjectGetCachedPtr(yielded)))
        {
            // A finished coroutine causes no wait: the next step is made at once, inside the
            // current call. No reference is added here, as Run takes its own.
            if (awaited->isDone)
            {
                ContinueCoroutine(behaviour, this);
                return;
            }
            if (awaited->waitingCoroutine == nullptr)
            {
                // The reference belongs to the link. It is dropped when the awaited coroutine
                // finishes and has continued this one, or when the awaited record ends early.
                ++refCount;
                awaited->waitingCoroutine = this;
                awaitedCoroutine = awaited;
                return;
            }
            DebugStringToFile("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                              "coroutine can wait for another coroutine!",
                              kCoroutineFile, 0, kLogModeLog, owner);
            return;
        }
    }
    if (IsA(klass, core.asyncOperation))
    {
        if (AsyncOperation* operation = static_cast<AsyncOperation*>(ScriptingObjectGetCachedPtr(yielded)))
        {
            ++refCount;
            if (operation->IsDone())
            {
                ContinueLater(kNextFrameMode, 0.0f);
                return;
            }
            // An operation has one final callback, and setting a second would cut off the
            // coroutine that waits already. The later one reports the error and continues in the
            // next frame instead.
            if (operation->HasFinalCallback())
            {
                DebugStringToFile("This asynchronous operation is already being yielded from another coroutine. An "
                                  "asynchronous operation can only be yielded once.",
                                  kCoroutineFile, 0, kLogModeError, owner);
                ContinueLater(kNextFrameMode, 0.0f);
                return;
            }
            WaitForOperation(*operation);
            return;
        }
    }
    ++refCount;
    ContinueLater(kNextFrameMode, 0.0f);
}

// The wait's reference goes to the callback, with Release as its clean-up. The operation is also
// kept alive by a reference of its own, given back in ContinueAfterOperation or in Release.
void Coroutine::WaitForOperation(AsyncOperation& operation)
{
    operation.SetFinalCallback(&ContinueAfterOperation, behaviour, this, &Release);
    if (asyncOperation != nullptr)
        asyncOperation->Release();
    asyncOperation = &operation;
    operation.AddRef();
}

int32_t Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // Also catches a continuation that arrives after Stop: the behaviour is null by then, so no
    // object matches and the script is not stepped.
    if (object == nullptr || object != coroutine->behaviour)
    {
        DebugStringToFile("Coroutine continue failure", kCoroutineFile, 0, kLogModeError,
                          object != nullptr ? object->GetInstanceID() : 0);
        return 1;
    }
    bool exceptionRaised = false;
    return Run(coroutine, &exceptionRaised) ? 1 : 0;
}

// Takes an untyped pointer so that it can serve as the clean-up function of delayed calls and
// operations. At zero it undoes the links and frees the record, unless a script object still
// refers to it.
void Coroutine::Release(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->refCount > 0)
        return;
    coroutine->isDone = true;
    // The waiter loses the reference of its wait and is not continued. If a nested coroutine C
    // ends early while B waits for C and A for B, releasing C releases B, which in turn releases
    // A.
    if (Coroutine* waiter = coroutine->waitingCoroutine)
    {
        coroutine->waitingCoroutine = nullptr;
        waiter->awaitedCoroutine = nullptr;
        Release(waiter);
    }
    // The awaited coroutine is only unlinked; it keeps running, and another coroutine may wait for
    // it afterwards.
    if (Coroutine* awaited = coroutine->awaitedCoroutine)
    {
        awaited->waitingCoroutine = nullptr;
        coroutine->awaitedCoroutine = nullptr;
    }
    coroutine->listNode.RemoveFromList();
    if (AsyncOperation* operation = coroutine->asyncOperation)
    {
        coroutine->asyncOperation = nullptr;
        // The callback holds a pointer to this record, so it is removed before the record can be
        // freed.
        operation->SetFinalCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    // Done here and not left to the destructor, because a record that a script object still refers
    // to stays allocated and would keep the enumerator alive.
    coroutine->enumerator.Release();
    if (coroutine->isReferencedByScript == 0)
        ZORVA_DELETE(coroutine, kMemMono);
}

// The other half of the shared ownership: whichever ends last frees the record, the native
// references or the script object. Calling it for null or for a record without a script object
// does nothing.
void Coroutine::CleanupCoroutineGC(Coroutine* coroutine)
{
    if (coroutine == nullptr || coroutine->isReferencedByScript == 0)
        return;
    if (coroutine->refCount != 0)
    {
        // Still running: the native side frees it when its last reference goes.
        coroutine->isReferencedByScript = 0;
        return;
    }
    if (coroutine->IsInList())
        DebugStringToFile("Assertion failed: coroutine->IsInList()", kCoroutineFile, 0, kLogModeError);
    ZORVA_DELETE(coroutine, kMemMono);
}

void Coroutine::Stop(int32_t ownerInstanceID)
{
    // Cancelling the nested coroutine's continuation may release the last reference on this one.
    ++refCount;
    listNode.RemoveFromList();
    // Cleared before anything is cancelled, so script code reached from here on finds the
    // coroutine detached and Run queues no further step for it.
    behaviour = nullptr;
    if (awaitedCoroutine != nullptr)
    {
        Coroutine* innermost = this;
        // Only the end of a nested chain has a continuation of its own. If A waits for B and B for
        // C, the search ends at C; cancelling its call releases C, then B, then the reference A's
        // wait held.
        while (innermost->awaitedCoroutine != nullptr && innermost->awaitedCoroutine->isNested)
            innermost = innermost->awaitedCoroutine;
        CancelCoroutineContinuations(ownerInstanceID, &IsSameRecord, innermost);
    }
    else if (asyncOperation != nullptr)
        CancelCoroutineContinuations(ownerInstanceID, &IsSameRecord, this);
    // A NaN wait has no delayed call that could give its reference back, so it is dropped here;
    // the flag is cleared first so that this happens once.
    if (waitsForever)
    {
        waitsForever = false;
        Release(this);
    }
    Release(this);
}
