/*
 * Forwards script calls on a behaviour to the engine for delayed invokes, coroutines, the GUI
 * layout flag and the script class name. Nothing is stored here: a method checks what it must,
 * turns the receiver and its arguments into handles with ToScriptingObject and makes an internal
 * call through the handles at the top. Object results come back through FromScriptingObject.
 * Starting a coroutine, or stopping one by enumerator or Coroutine, first asks the engine whether
 * the receiver is a MonoBehaviour, so a refused request never reaches the start or stop call.
 * Printing goes to DebugLogHandler instead. The table at the end registers the methods under their
 * script names.
 */
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Runtime/Export/Scripting/MonoBehaviourBindings.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/ZorvaException.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
// The text is the key the call is resolved by, so it must stay in step with the engine's name for
// it, and the template type with that function's parameters. Invoke and InvokeRepeating share this
// handle.
Tarvik::InternalCall<MonoBehaviour_InvokeDelayed_Function> s_InvokeDelayed(
    "ZorvaEngine.MonoBehaviour::InvokeDelayed(ZorvaEngine.MonoBehaviour,System.String,System.Single,System.Single)");
Tarvik::InternalCall<MonoBehaviour_NameAction_Function>
    s_CancelInvoke("ZorvaEngine.MonoBehaviour::CancelInvoke(ZorvaEngine.MonoBehaviour,System.String)");
Tarvik::InternalCall<MonoBehaviour_NameQuery_Function>
    s_IsInvoking("ZorvaEngine.MonoBehaviour::IsInvoking(ZorvaEngine.MonoBehaviour,System.String)");
Tarvik::InternalCall<MonoBehaviour_Action_Function>
    s_CancelInvokeAll("ZorvaEngine.MonoBehaviour::Internal_CancelInvokeAll(ZorvaEngine.MonoBehaviour)");
Tarvik::InternalCall<MonoBehaviour_Query_Function>
    s_IsInvokingAll("ZorvaEngine.MonoBehaviour::Internal_IsInvokingAll(ZorvaEngine.MonoBehaviour)");
Tarvik::InternalCall<MonoBehaviour_Query_Function>
    s_IsObjectMonoBehaviour("ZorvaEngine.MonoBehaviour::IsObjectMonoBehaviour(ZorvaEngine.Object)");
Tarvik::InternalCall<MonoBehaviour_StartCoroutineManaged_Function>
    s_StartCoroutineManaged("ZorvaEngine.MonoBehaviour::StartCoroutineManaged(System.String,System.Object)");
Tarvik::InternalCall<MonoBehaviour_StartCoroutineManaged2_Function>
    s_StartCoroutineManaged2("ZorvaEngine.MonoBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)");
Tarvik::InternalCall<MonoBehaviour_ObjectAction_Function> s_StopCoroutineFromEnumeratorManaged(
    "ZorvaEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)");
Tarvik::InternalCall<MonoBehaviour_ObjectAction_Function>
    s_StopCoroutineManaged("ZorvaEngine.MonoBehaviour::StopCoroutineManaged(ZorvaEngine.Coroutine)");
Tarvik::InternalCall<MonoBehaviour_NameAction_Function>
    s_StopCoroutine("ZorvaEngine.MonoBehaviour::StopCoroutine(System.String)");
Tarvik::InternalCall<MonoBehaviour_Action_Function>
    s_StopAllCoroutines("ZorvaEngine.MonoBehaviour::StopAllCoroutines()");
Tarvik::InternalCall<MonoBehaviour_Query_Function> s_GetUseGUILayout("ZorvaEngine.MonoBehaviour::get_useGUILayout()");
Tarvik::InternalCall<MonoBehaviour_SetBool_Function>
    s_SetUseGUILayout("ZorvaEngine.MonoBehaviour::set_useGUILayout(System.Boolean)");
Tarvik::InternalCall<MonoBehaviour_GetScriptClassName_Function>
    s_GetScriptClassName("ZorvaEngine.MonoBehaviour::GetScriptClassName()");

// An enumerator arrives as an interface pointer, so it is turned into its object before a handle
// is made from it. The start and stop paths both use this and so hand the engine the same object
// for the same routine.
ScriptingObjectPtr EnumeratorObject(Tarvik::IEnumerator* routine)
{
    return ToScriptingObject(Tarvik::AsObject(routine));
}
} // namespace

void MonoBehaviour::Invoke(Tarvik::String* methodName, float time)
{
    // The final 0 is the repeat rate: one call, no repetition.
    s_InvokeDelayed(ToScriptingObject(this), ToScriptingObject(methodName), time, 0.0f);
}

void MonoBehaviour::InvokeRepeating(Tarvik::String* methodName, float time, float repeatRate)
{
    // Zero is let through and makes the same engine call as Invoke. Other rates up to 0.00001
    // raise before anything is scheduled: -1 and 0.000005 throw, 0.00002 passes.
    if (repeatRate <= 0.00001f && repeatRate != 0.0f)
        Tarvik::Throw<ZorvaException>("Invoke repeat rate has to be larger than 0.00001F");
    s_InvokeDelayed(ToScriptingObject(this), ToScriptingObject(methodName), time, repeatRate);
}

void MonoBehaviour::CancelInvoke()
{
    s_CancelInvokeAll(ToScriptingObject(this));
}

void MonoBehaviour::CancelInvoke(Tarvik::String* methodName)
{
    s_CancelInvoke(ToScriptingObject(this), ToScriptingObject(methodName));
}

bool MonoBehaviour::IsInvoking()
{
    return s_IsInvokingAll(ToScriptingObject(this));
}

bool MonoBehaviour::IsInvoking(Tarvik::String* methodName)
{
    return s_IsInvoking(ToScriptingObject(this), ToScriptingObject(methodName));
}

// Shared by the two StopCoroutine overloads that take an object. The parameter is an untyped
// pointer because it is only compared with null, which lets an enumerator and a Coroutine use one
// check.
void MonoBehaviour::CheckCoroutineTarget(const void* routine)
{
    if (routine == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("routine is null");
    // The question is about the receiver, not the routine. It comes second, so a null routine
    // raises without an engine call.
    if (!s_IsObjectMonoBehaviour(ToScriptingObject(this)))
        Tarvik::Throw<Tarvik::ArgumentException>("Coroutines can only be stopped on a MonoBehaviour");
}

Coroutine* MonoBehaviour::StartCoroutine(Tarvik::String* methodName)
{
    // A null value stands for no argument; the name and receiver checks happen in the overload
    // called.
    return StartCoroutine(methodName, nullptr);
}

Coroutine* MonoBehaviour::StartCoroutine(Tarvik::String* methodName, Tarvik::Object* value)
{
    // Null must be tested before the length is read. An empty name raises the same
    // NullReferenceException as a null one.
    if (methodName == nullptr || methodName->Length() == 0)
        Tarvik::Throw<Tarvik::NullReferenceException>("methodName is null or empty");
    if (!s_IsObjectMonoBehaviour(ToScriptingObject(this)))
        Tarvik::Throw<Tarvik::ArgumentException>("Coroutines can only be started on a MonoBehaviour");
    return FromScriptingObject<Coroutine>(
        s_StartCoroutineManaged(ToScriptingObject(this), ToScriptingObject(methodName), ToScriptingObject(value)));
}

Coroutine* MonoBehaviour::StartCoroutine(Tarvik::IEnumerator* routine)
{
    // Same checks and order as CheckCoroutineTarget, written out because the second message speaks
    // of starting rather than stopping.
    if (routine == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("routine is null");
    if (!s_IsObjectMonoBehaviour(ToScriptingObject(this)))
        Tarvik::Throw<Tarvik::ArgumentException>("Coroutines can only be started on a MonoBehaviour");
    return FromScriptingObject<Coroutine>(s_StartCoroutineManaged2(ToScriptingObject(this), EnumeratorObject(routine)));
}

Coroutine* MonoBehaviour::StartCoroutine_Auto(Tarvik::IEnumerator* routine)
{
    return StartCoroutine(routine);
}

void MonoBehaviour::StopCoroutine(Tarvik::IEnumerator* routine)
{
    // Must precede the stop call: it throws on a null routine or a refused receiver, so the line
    // below runs only when both pass.
    CheckCoroutineTarget(routine);
    s_StopCoroutineFromEnumeratorManaged(ToScriptingObject(this), EnumeratorObject(routine));
}

void MonoBehaviour::StopCoroutine(Coroutine* routine)
{
    CheckCoroutineTarget(routine);
    s_StopCoroutineManaged(ToScriptingObject(this), ToScriptingObject(routine));
}

void MonoBehaviour::StopCoroutine(Tarvik::String* methodName)
{
    // No check on this path: the name goes to the engine as given.
    s_StopCoroutine(ToScriptingObject(this), ToScriptingObject(methodName));
}

void MonoBehaviour::StopAllCoroutines()
{
    s_StopAllCoroutines(ToScriptingObject(this));
}

bool MonoBehaviour::get_useGUILayout()
{
    // The flag is held by the engine and read afresh on each call, with no copy to keep in step.
    return s_GetUseGUILayout(ToScriptingObject(this));
}

void MonoBehaviour::set_useGUILayout(bool value)
{
    s_SetUseGUILayout(ToScriptingObject(this), value);
}

void MonoBehaviour::print(Tarvik::Object* message)
{
    // A null message is logged as the text Null, so ToString is never called on a null pointer.
    Tarvik::String* text = message != nullptr ? message->ToString() : Tarvik::String::New("Null");
    DebugLogHandler::Internal_Log(LogType::Log, LogOption::None, text, nullptr);
}

Tarvik::String* MonoBehaviour::GetScriptClassName()
{
    return FromScriptingObject<Tarvik::String>(s_GetScriptClassName(ToScriptingObject(this)));
}
} // namespace ZorvaEngine

using ZorvaEngine::MonoBehaviour;

TARVIK_REGISTER(MonoBehaviour, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "MonoBehaviour")
{
    r.Method("Invoke", &MonoBehaviour::Invoke);
    r.Method("InvokeRepeating", &MonoBehaviour::InvokeRepeating);
    // The cast picks one overload, since the bare member name would be ambiguous. Names with a
    // single overload, such as Invoke, need none.
    r.Method("CancelInvoke", static_cast<void (MonoBehaviour::*)()>(&MonoBehaviour::CancelInvoke));
    r.Method("CancelInvoke", static_cast<void (MonoBehaviour::*)(Tarvik::String*)>(&MonoBehaviour::CancelInvoke));
    r.Method("IsInvoking", static_cast<bool (MonoBehaviour::*)()>(&MonoBehaviour::IsInvoking));
    r.Method("IsInvoking", static_cast<bool (MonoBehaviour::*)(Tarvik::String*)>(&MonoBehaviour::IsInvoking));
    // Three entries share this name and differ only in parameter types, so a changed signature has
    // to be changed in its cast too.
    r.Method("StartCoroutine",
             static_cast<ZorvaEngine::Coroutine* (MonoBehaviour::*)(Tarvik::String*)>(&MonoBehaviour::StartCoroutine));
    r.Method("StartCoroutine",
             static_cast<ZorvaEngine::Coroutine* (MonoBehaviour::*)(Tarvik::String*, Tarvik::Object*)>(
                 &MonoBehaviour::StartCoroutine));
    r.Method("StartCoroutine", static_cast<ZorvaEngine::Coroutine* (MonoBehaviour::*)(Tarvik::IEnumerator*)>(
                                   &MonoBehaviour::StartCoroutine));
    r.Method("StopCoroutine",
             static_cast<void (MonoBehaviour::*)(Tarvik::IEnumerator*)>(&MonoBehaviour::StopCoroutine));
    r.Method("StopCoroutine",
             static_cast<void (MonoBehaviour::*)(ZorvaEngine::Coroutine*)>(&MonoBehaviour::StopCoroutine));
    r.Method("StopCoroutine", static_cast<void (MonoBehaviour::*)(Tarvik::String*)>(&MonoBehaviour::StopCoroutine));
    r.Method("StopAllCoroutines", &MonoBehaviour::StopAllCoroutines);
    r.Method("get_useGUILayout", &MonoBehaviour::get_useGUILayout);
    r.Method("set_useGUILayout", &MonoBehaviour::set_useGUILayout);
    r.Method("print", &MonoBehaviour::print);
    r.Method("GetScriptClassName", &MonoBehaviour::GetScriptClassName);
}
