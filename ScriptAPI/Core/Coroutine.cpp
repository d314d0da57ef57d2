/*
 * Runs the script side of coroutines: the waiting conditions, the release of a finished handle,
 * and the two entry points through which the engine steps an enumerator or calls a method by name.
 * A polled instruction reaches get_stillWaiting through its MoveNext, so true means another round
 * and false ends the wait. Errors leave as script exceptions. The registrations at the end expose
 * the fields and methods by name.
 */
#include "ScriptAPI/Core/Coroutine.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<void(void*)> s_ReleaseCoroutine("ZorvaEngine.Coroutine::ReleaseCoroutine(System.IntPtr)");
Tarvik::InternalCall<float()> s_RealtimeSinceStartup("ZorvaEngine.Time::get_realtimeSinceStartup()");
} // namespace

bool WaitForSecondsRealtime::get_stillWaiting()
{
    // A negative end time means that no wait is running. The first poll at 10 s with a wait of 2 s
    // sets it to 12; later polls keep it, so changing the wait time meanwhile has no effect until
    // the next wait.
    if (m_WaitUntilTime < 0.0f)
        m_WaitUntilTime = s_RealtimeSinceStartup() + m_WaitTime;
    // Strictly less, so in that example a poll at 11 s still waits and one at exactly 12 s does
    // not.
    const bool waiting = s_RealtimeSinceStartup() < m_WaitUntilTime;
    // Back to the idle mark, or a second yield of the same instruction would end at once.
    if (!waiting)
        m_WaitUntilTime = -1.0f;
    return waiting;
}

bool WaitWhileTrue::get_stillWaiting()
{
    if (m_Predicate == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // Asked again at every poll, so the predicate should be cheap; an exception from it passes to
    // whoever polls.
    return m_Predicate->Invoke();
}

void Coroutine::Finalize()
{
    // The release may throw (the engine is gone); the base finalizer still runs before it is raised again.
    try
    {
        s_ReleaseCoroutine(m_Ptr);
    }
    catch (...)
    {
        // Needed here as well, because the rethrow skips the call below.
        YieldInstruction::Finalize();
        throw;
    }
    YieldInstruction::Finalize();
}

void SetupCoroutine::InvokeMoveNext(Tarvik::IEnumerator* enumerator, void* result)
{
    // Both arguments are checked before the step, so a bad call does not advance the enumerator.
    if (result == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>("The result address of a coroutine step must not be zero.",
                                                 "returnValueAddress");
    if (enumerator == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // If MoveNext throws, the result byte is left unwritten.
    const bool more = enumerator->MoveNext();
    *static_cast<unsigned char*>(result) = more ? 1 : 0;
}

Tarvik::Object* SetupCoroutine::InvokeMember(Tarvik::Object* behaviour, Tarvik::String* name, Tarvik::Object* value)
{
    if (behaviour == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    Tarvik::Object* arguments[1] = {value};
    // A null value means no argument at all: the search is then for a method without parameters,
    // and one that takes a single parameter is not called with null.
    const int32_t count = value != nullptr ? 1 : 0;
    const std::string methodName = name != nullptr ? name->ToUtf8() : std::string();
    // Instance methods of any visibility, from the object's run-time class up.
    const Tarvik::Method* method = behaviour->GetClass()->FindMethod(methodName, count, Tarvik::MethodSearch::Instance);
    // The search failed for this name and argument count together, so a method with that name but
    // another number of parameters also ends here.
    if (method == nullptr)
        Tarvik::Throw<Tarvik::MissingMethodException>(("Method not found: " + methodName).c_str());
    Tarvik::Exception* exception = nullptr;
    Tarvik::Object* result =
        Tarvik::InvokeConverted(method, behaviour, count != 0 ? arguments : nullptr, count, &exception);
    // The call reports a script exception through the out parameter; it has to be raised here or
    // it would be lost and the result taken as valid.
    if (exception != nullptr)
        Tarvik::Raise(exception);
    return result;
}
} // namespace ZorvaEngine

namespace ZorvaEngine
{

TARVIK_REGISTER(YieldInstruction, kCoreModuleImage, "ZorvaEngine", "YieldInstruction") {}
TARVIK_REGISTER(Coroutine, kCoreModuleImage, "ZorvaEngine", "Coroutine")
{
    r.Field("m_Ptr", &Coroutine::m_Ptr);
}
TARVIK_REGISTER(WaitForSeconds, kCoreModuleImage, "ZorvaEngine", "WaitForSeconds")
{
    r.Field("m_Seconds", &WaitForSeconds::m_Seconds);
    r.Constructor<float>();
}
TARVIK_REGISTER(WaitForFixedUpdate, kCoreModuleImage, "ZorvaEngine", "WaitForFixedUpdate") {}
TARVIK_REGISTER(WaitForEndOfFrame, kCoreModuleImage, "ZorvaEngine", "WaitForEndOfFrame") {}
TARVIK_REGISTER(PollingYieldInstruction, kCoreModuleImage, "ZorvaEngine", "PollingYieldInstruction")
{
    r.Implements<Tarvik::IEnumerator>();
    // Abstract in C++; registered on the base so that a call by name can reach the override of the
    // derived class.
    r.Method("get_stillWaiting", &PollingYieldInstruction::get_stillWaiting);
    r.Method("MoveNext", &PollingYieldInstruction::MoveNext);
    r.Method("get_Current", &PollingYieldInstruction::get_Current);
    r.Method("Reset", &PollingYieldInstruction::Reset);
}
TARVIK_REGISTER(WaitForSecondsRealtime, kCoreModuleImage, "ZorvaEngine", "WaitForSecondsRealtime")
{
    // Public in C++ so that the registration can take its address, but marked private for scripts,
    // which use get_waitTime and set_waitTime.
    r.Field("m_WaitTime", &WaitForSecondsRealtime::m_WaitTime).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_WaitUntilTime", &WaitForSecondsRealtime::m_WaitUntilTime).Flags(Tarvik::FieldAttributes::Private);
    r.Constructor<float>();
    r.Method("get_waitTime", &WaitForSecondsRealtime::get_waitTime);
    r.Method("set_waitTime", &WaitForSecondsRealtime::set_waitTime);
    r.Method("get_stillWaiting", &WaitForSecondsRealtime::get_stillWaiting);
}
TARVIK_REGISTER(WaitWhileTrue, kCoreModuleImage, "ZorvaEngine", "WaitWhileTrue")
{
    r.Field("m_Predicate", &WaitWhileTrue::m_Predicate).Flags(Tarvik::FieldAttributes::Private);
    r.Constructor<WaitWhileTrue::Predicate*>();
    r.Method("get_stillWaiting", &WaitWhileTrue::get_stillWaiting);
}
TARVIK_REGISTER(SetupCoroutine, kCoreModuleImage, "ZorvaEngine", "SetupCoroutine")
{
    r.Method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext);
    r.Method("InvokeMember", &SetupCoroutine::InvokeMember);
}
} // namespace ZorvaEngine
