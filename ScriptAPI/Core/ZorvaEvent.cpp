/*
 * Runs events whose listeners are delegates added by scripts or stored records resolved by
 * reflection. Invoking an event first prepares its list: if the event is dirty, its records are
 * matched to methods on their targets and turned into call objects, which the call list then
 * merges ahead of the run-time calls. Two flags keep this work from being repeated, one on the
 * event for the resolved records and one on the call list for the merged order. Deserialisation
 * drops the resolved calls and marks the event dirty again. The registrations at the end give
 * scripts and the serialiser their names for these types and fields.
 */
#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"
#include "Tarvik/TypeName.h"

#include <string>
#include <vector>

namespace ZorvaEngine::Events
{
using Tarvik::Class;
using Tarvik::Method;

namespace
{
// Tells whether a class is a boolean, a character or a number, native-sized integers included.
// FindValidMethod uses it to refuse matches that would need boxing.
bool IsPrimitive(const Class* klass)
{
    switch (klass->Code())
    {
    case Tarvik::TypeCode::Boolean:
    case Tarvik::TypeCode::Char:
    case Tarvik::TypeCode::I1:
    case Tarvik::TypeCode::U1:
    case Tarvik::TypeCode::I2:
    case Tarvik::TypeCode::U2:
    case Tarvik::TypeCode::I4:
    case Tarvik::TypeCode::U4:
    case Tarvik::TypeCode::I8:
    case Tarvik::TypeCode::U8:
    case Tarvik::TypeCode::R4:
    case Tarvik::TypeCode::R8:
    case Tarvik::TypeCode::I:
    case Tarvik::TypeCode::U:
        return true;
    default:
        return false;
    }
}

// What the class library's binder accepts: the same class, a derived one, or any value for System.Object.
bool ParameterTakes(const Class* parameter, const Class* argument)
{
    // The test goes one way: the argument may be more derived than the parameter, but not less. No
    // numeric widening happens either, so a float argument does not fit a double parameter.
    return parameter == argument || argument->IsSubclassOf(parameter);
}

// Answers the first fitting method in the order of the class's method list, not the closest
// overload. Static methods, constructors and generic definitions are passed over, since a call is
// bound to a target object by name and argument types alone.
const Method* MatchingMethod(const Class* klass, const std::string& name, std::span<Class* const> argumentTypes)
{
    klass->EnsureDescribed();
    for (const Method* method : klass->Methods())
    {
        if (method->IsStatic() || method->IsConstructor() || method->IsGenericDefinition() || name != method->Name() ||
            method->ParamCount() != static_cast<int32_t>(argumentTypes.size()))
            continue;
        // The parameter counts are already equal here, so the index is in range for both sides.
        // With no argument types the loop is skipped and the method fits at once.
        bool takes = true;
        for (size_t i = 0; takes && i < argumentTypes.size(); ++i)
        {
            const Tarvik::Type* parameter = method->ParamType(static_cast<int32_t>(i));
            // A by-reference parameter is refused whatever its class.
            takes = !parameter->IsByRef() && ParameterTakes(parameter->GetClass(), argumentTypes[i]);
        }
        if (takes)
            return method;
    }
    return nullptr;
}

// Asks the engine object's own conversion to bool instead of comparing the pointer with null, so
// that the engine's idea of a usable object decides.
bool IsLiveObject(ZorvaEngine::Object* object)
{
    return ZorvaEngine::Object::op_Implicit(object);
}

// Prepares the call for a listener that passes a stored engine object. The argument is settled
// here, when the call is built, not at each invocation.
ListenerCall* ObjectArgumentCall(ZorvaEngine::Object* target, const Method* method, ListenerArguments* arguments)
{
    Tarvik::Ref<ListenerArguments> stored(arguments);
    Class* type = ZorvaEventBase::ObjectArgumentType(stored->m_ObjectArgumentAssemblyTypeName);
    ZorvaEngine::Object* argument = stored->m_ObjectArgument;
    // A stored object of another type arrives as null.
    if (IsLiveObject(argument) && !argument->GetClass()->IsSubclassOf(type))
        argument = nullptr;
    // The call is typed on the engine-object base whatever type name is stored; the more specific
    // type has already served to choose the method.
    return Tarvik::New<FixedArgumentCall<ZorvaEngine::Object*>>(target, method, argument);
}
} // namespace

// ---- Calls ----

bool detail::IsInstanceOf(Tarvik::Object* object, Class* klass)
{
    // Null passes for whatever class is asked about, so a failed test means that there is an
    // object whose class can be named.
    return object == nullptr || object->GetClass() == klass || object->GetClass()->IsSubclassOf(klass);
}

void detail::ThrowWrongArgumentCount()
{
    Tarvik::Throw<Tarvik::ArgumentException>("Passed argument 'args' is invalid size. Expected size is the number of "
                                             "type arguments.");
}

// The object must not be null, because its class is read for the message. A caller that comes here
// after IsInstanceOf has failed meets this.
void detail::ThrowWrongArgumentType(Tarvik::Object* object, Class* expected)
{
    const std::string text = "Passed argument 'args' is of the wrong type. Type:" + object->GetClass()->FullName() +
                              " Expected:" + expected->FullName();
    Tarvik::Throw<Tarvik::ArgumentException>(text.c_str());
}

// As the base constructor, this runs before the derived body, so a missing target or function is
// reported before a delegate is made from them.
ListenerCall::ListenerCall(Tarvik::Object* target, const Method* function)
{
    if (target == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("target");
    if (function == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("function");
}

// Decides whether a delegate may run now. Without a target, as for a static method, the answer is
// true; an engine object must still be live; other targets pass. Since this is asked at every
// invocation, a listener whose object has died is skipped quietly while its call stays in the
// list.
bool ListenerCall::AllowInvoke(const Tarvik::DelegateBase* callback)
{
    Tarvik::Object* target = callback != nullptr ? callback->GetTarget() : nullptr;
    if (target == nullptr)
        return true;
    if (auto* engineObject = Tarvik::As<ZorvaEngine::Object>(target))
        return IsLiveObject(engineObject);
    return true;
}

// Used for stored listeners: the method found by reflection is bound to its target once, and later
// invocations go through the delegate.
DelegateCallOf<>::DelegateCallOf(Tarvik::Object* target, const Method* function) : ListenerCall(target, function)
{
    add_Callback(Tarvik::Delegate<void()>::CreateForMethod<EventCallback>(target, function));
}

// Used for run-time listeners: the script's own delegate is kept, which lets Find recognise it
// later. The target and function checks of the other constructor do not apply on this path.
DelegateCallOf<>::DelegateCallOf(EventCallback* callback)
{
    add_Callback(callback);
}

void DelegateCallOf<>::Invoke()
{
    if (AllowInvoke(callback))
        Tarvik::Ref<EventCallback>(callback)->Invoke();
}

// Lets a caller that knows just the array form run a parameterless call; the array is neither read
// nor checked for length.
void DelegateCallOf<>::Invoke(Tarvik::Array<Tarvik::Object*>*)
{
    Invoke();
}

bool DelegateCallOf<>::Find(const Tarvik::DelegateBase* listener)
{
    // Compares target and method, not the delegate's identity, so a new delegate made for the same
    // method on the same object still finds this call.
    return callback != nullptr && callback->SameTargetAndMethod(listener);
}

void DelegateCallOf<>::add_Callback(EventCallback* value)
{
    Tarvik::AddHandler(callback, value);
}

void DelegateCallOf<>::remove_Callback(EventCallback* value)
{
    Tarvik::RemoveHandler(callback, value);
}

// Adds to the end without looking for duplicates. Whoever resolves the stored listeners again must
// call ClearPersistent first, or their calls would run twice.
void ListenerCallList::AddPersistentCall(ListenerCall* call)
{
    m_PersistentCalls->Add(call);
    // Without the flag PrepareInvoke would go on answering the old merged list. The other methods
    // that change a source list set it for the same reason.
    m_NeedsUpdate = true;
}

void ListenerCallList::AddListener(ListenerCall* call)
{
    m_RuntimeCalls->Add(call);
    m_NeedsUpdate = true;
}

void ListenerCallList::RemoveListener(const Tarvik::DelegateBase* listener)
{
    // Matches are collected before anything is removed. A delegate that was added twice is
    // therefore removed twice: from A, B, A, removing A leaves B. Persistent calls are not
    // searched.
    auto* found = Tarvik::New<Tarvik::List<ListenerCall*>>();
    for (int32_t i = 0; i < m_RuntimeCalls->Count(); ++i)
        if ((*m_RuntimeCalls)[i]->Find(listener))
            found->Add((*m_RuntimeCalls)[i]);
    // Walking backwards keeps the remaining indices valid, as RemoveAt shifts just the entries
    // already visited.
    for (int32_t i = m_RuntimeCalls->Count() - 1; i >= 0; --i)
        if (found->Contains((*m_RuntimeCalls)[i]))
            m_RuntimeCalls->RemoveAt(i);
    m_NeedsUpdate = true;
}

void ListenerCallList::Clear()
{
    m_RuntimeCalls->Clear();
    m_NeedsUpdate = true;
}

// Leaves the run-time calls alone, so listeners added by scripts survive a deserialisation.
void ListenerCallList::ClearPersistent()
{
    m_PersistentCalls->Clear();
    m_NeedsUpdate = true;
}

// Answers the list object it keeps, not a copy, so callers must not change it. A listener that
// adds or removes listeners during an invocation touches the source lists and the flag; the merged
// list stays as it is until the next call of this method.
Tarvik::List<ListenerCall*>* ListenerCallList::PrepareInvoke()
{
    if (m_NeedsUpdate)
    {
        m_ExecutingCalls->Clear();
        // Persistent calls go in first, which fixes the order of execution.
        m_ExecutingCalls->AddRange(m_PersistentCalls);
        m_ExecutingCalls->AddRange(m_RuntimeCalls);
        m_NeedsUpdate = false;
    }
    return m_ExecutingCalls;
}

// ---- Persistent listeners ----

void ListenerArguments::TidyTypeName()
{
    if (Tarvik::String::IsNullOrEmpty(m_ObjectArgumentAssemblyTypeName))
        return;
    std::string text = m_ObjectArgumentAssemblyTypeName->ToUtf8();
    size_t cut = std::string::npos;
    // A missing marker gives npos, the largest size_t, which the minimum ignores. For "Game.Door,
    // GameCode, Culture=neutral, PublicKeyToken=null" the earliest hit is the culture, leaving
    // "Game.Door, GameCode".
    for (const char* marker : {", Version=", ", Culture=", ", PublicKeyToken="})
        cut = std::min(cut, text.find(marker));
    if (cut != std::string::npos)
        text.erase(cut);
    // Engine types stored under the engine's former single assembly live in the core module.
    static const std::string kAssemblyMarker = ", ZorvaEngine";
    // The name must end with the marker, which is why the version part is cut first.
    // "ZorvaEngine.Sprite, ZorvaEngine" becomes "ZorvaEngine.Sprite, ZorvaEngine.CoreModule". A
    // name already in that form no longer ends with the marker and stays unchanged, so tidying on
    // both saving and loading does no harm.
    const size_t marker = text.find(kAssemblyMarker);
    if (marker != std::string::npos && text.size() >= kAssemblyMarker.size() &&
        text.compare(text.size() - kAssemblyMarker.size(), kAssemblyMarker.size(), kAssemblyMarker) == 0)
        text.replace(marker, std::string::npos, ", ZorvaEngine.CoreModule");
    m_ObjectArgumentAssemblyTypeName = Tarvik::String::New(text);
}

bool PersistentListener::IsValid() const
{
    return IsLiveObject(m_Target) && !Tarvik::String::IsNullOrEmpty(m_MethodName);
}

// Looks up the method through the event, then picks the kind of call by mode. In EventDefined mode
// the call takes the event's own arguments; in the other modes those are ignored in favour of a
// stored argument or none.
ListenerCall* PersistentListener::GetRuntimeCall(ZorvaEventBase* theEvent)
{
    // Off is the one state tested, so EditorAndRuntime and RuntimeOnly behave alike here.
    if (m_CallState == ListenerCallState::Off || theEvent == nullptr)
        return nullptr;
    const Method* method = theEvent->FindMethod(this);
    if (method == nullptr)
        return nullptr;
    switch (m_Mode)
    {
    case ListenerMode::EventDefined:
        return theEvent->CreateCall(m_Target, method);
    case ListenerMode::Void:
        return Tarvik::New<DelegateCall>(m_Target, method);
    case ListenerMode::Object:
        return ObjectArgumentCall(m_Target, method, m_Arguments);
    case ListenerMode::Int:
        // The stored value is read while the call is being built. Changing it afterwards has no
        // effect on this call until the persistent calls are built again.
        return Tarvik::New<FixedArgumentCall<int32_t>>(m_Target, method,
                                                       Tarvik::Ref<ListenerArguments>(m_Arguments)->m_IntArgument);
    case ListenerMode::Float:
        return Tarvik::New<FixedArgumentCall<float>>(m_Target, method,
                                                     Tarvik::Ref<ListenerArguments>(m_Arguments)->m_FloatArgument);
    case ListenerMode::String:
        return Tarvik::New<FixedArgumentCall<Tarvik::String*>>(
            m_Target, method, Tarvik::Ref<ListenerArguments>(m_Arguments)->m_StringArgument);
    case ListenerMode::Bool:
        return Tarvik::New<FixedArgumentCall<bool>>(m_Target, method,
                                                    Tarvik::Ref<ListenerArguments>(m_Arguments)->m_BoolArgument);
    }
    // A mode outside the enumeration has already left above, because FindMethod answers null for
    // it.
    return nullptr;
}

void PersistentListenerGroup::Initialize(ListenerCallList* calls, ZorvaEventBase* theEvent)
{
    // Stored order becomes calling order. Empty entries, dead targets and methods that cannot be
    // found are left out without an error, so one broken record does not stop the others.
    for (PersistentListener* listener : *m_Calls)
    {
        if (listener == nullptr || !listener->IsValid())
            continue;
        if (ListenerCall* call = listener->GetRuntimeCall(theEvent))
            calls->AddPersistentCall(call);
    }
}

// ---- Events ----

void ZorvaEventBase::RemoveAllListeners()
{
    m_Calls->Clear();
}

void ZorvaEventBase::AddCall(ListenerCall* call)
{
    m_Calls->AddListener(call);
}

void ZorvaEventBase::RemoveListener(const Tarvik::DelegateBase* listener)
{
    m_Calls->RemoveListener(listener);
}

// Turns a stored type name into a class, trying the core module before the name as it stands.
Class* ZorvaEventBase::ObjectArgumentType(Tarvik::String* assemblyTypeName)
{
    if (!Tarvik::String::IsNullOrEmpty(assemblyTypeName))
    {
        const std::string name = assemblyTypeName->ToUtf8();
        if (Class* klass = Tarvik::ClassFromAssemblyQualifiedName(name, "ZorvaEngine.CoreModule"))
            return klass;
        if (Class* klass = Tarvik::ClassFromAssemblyQualifiedName(name))
            return klass;
    }
    // This fallback spares callers a null test: they use the class directly for matching.
    return ZorvaEngine::Object::StaticClass();
}

const Method* ZorvaEventBase::FindMethod(PersistentListener* listener)
{
    Tarvik::Ref<PersistentListener> stored(listener);
    // The engine-object class stands in when the listener has no arguments record. The type
    // matters in Object mode alone; the other modes pass it along unused.
    Class* argumentType = ZorvaEngine::Object::StaticClass();
    if (stored->m_Arguments != nullptr)
        argumentType = ObjectArgumentType(stored->m_Arguments->m_ObjectArgumentAssemblyTypeName);
    return FindMethod(stored->m_MethodName, stored->m_Target, stored->m_Mode, argumentType);
}

// Translates a mode into the argument types that the method must take, then searches the target
// for it. EventDefined is passed to the derived event, which knows its own argument types.
const Method* ZorvaEventBase::FindMethod(Tarvik::String* name, Tarvik::Object* target, ListenerMode mode,
                                         Class* argumentType)
{
    switch (mode)
    {
    case ListenerMode::EventDefined:
        return FindMethodForEvent(name, target);
    case ListenerMode::Void:
        // An empty list of types asks for a method without parameters.
        return FindValidMethod(target, name, {});
    case ListenerMode::Object:
    {
        Class* const types[] = {argumentType != nullptr ? argumentType : ZorvaEngine::Object::StaticClass()};
        return FindValidMethod(target, name, types);
    }
    case ListenerMode::Int:
    {
        Class* const types[] = {Tarvik::ClassOf<int32_t>()};
        return FindValidMethod(target, name, types);
    }
    case ListenerMode::Float:
    {
        Class* const types[] = {Tarvik::ClassOf<float>()};
        return FindValidMethod(target, name, types);
    }
    case ListenerMode::String:
    {
        Class* const types[] = {Tarvik::ClassOf<Tarvik::String*>()};
        return FindValidMethod(target, name, types);
    }
    case ListenerMode::Bool:
    {
        Class* const types[] = {Tarvik::ClassOf<bool>()};
        return FindValidMethod(target, name, types);
    }
    }
    return nullptr;
}

const Method* ZorvaEventBase::FindValidMethod(Tarvik::Object* target, Tarvik::String* name,
                                              std::span<Class* const> argumentTypes)
{
    // A record without a target or name finds nothing instead of failing.
    if (target == nullptr || name == nullptr)
        return nullptr;
    const std::string methodName = name->ToUtf8();
    // The walk starts at the target's own class, so the nearest declaration wins over one in a
    // base. It stops before System.Object, whose methods therefore cannot be reached by a stored
    // name.
    for (const Class* klass = target->GetClass(); klass != nullptr && klass != Tarvik::Object::StaticClass();
         klass = klass->GetParent())
    {
        const Method* method = MatchingMethod(klass, methodName, argumentTypes);
        if (method == nullptr)
            continue;
        bool agrees = true;
        // Both sides must be primitive or neither. An int argument does fit a System.Object
        // parameter by class, but int is primitive and Object is not, so the match is refused and
        // the search moves on to the parent class.
        for (size_t i = 0; agrees && i < argumentTypes.size(); ++i)
            agrees = IsPrimitive(method->ParamType(static_cast<int32_t>(i))->GetClass()) == IsPrimitive(argumentTypes[i]);
        if (agrees)
            return method;
    }
    return nullptr;
}

// Brings the event's calls up to date before an invocation. Resolving must precede the merge in
// the return line, since it adds to the list being merged.
Tarvik::List<ListenerCall*>* ZorvaEventBase::PrepareInvoke()
{
    if (m_CallsDirty)
    {
        m_PersistentCalls->Initialize(m_Calls, this);
        // Initialize appends, so leaving the flag set would add the persistent calls again at each
        // invocation. It is cleared even if some records gave no call; those are not tried again
        // until the event is next marked dirty.
        m_CallsDirty = false;
    }
    return m_Calls->PrepareInvoke();
}

void ZorvaEventBase::OnAfterDeserialize()
{
    // The old calls must go before the next Initialize, which adds to whatever is there. Nothing
    // is resolved at this point; the flag just puts that off.
    m_Calls->ClearPersistent();
    m_CallsDirty = true;
}

Tarvik::String* ZorvaEventBase::ToString()
{
    return Tarvik::String::New(Tarvik::Object::ToString()->ToUtf8() + " " + GetClass()->GetType()->AssemblyQualifiedName());
}

void ZorvaEvent::AddListener(EventCallback* call)
{
    AddCall(Tarvik::New<DelegateCall>(call));
}

void ZorvaEvent::RemoveListener(EventCallback* call)
{
    // The base name is spelled out because this method hides the one in the base; an unqualified
    // call would come back here without end.
    ZorvaEventBase::RemoveListener(call);
}

// Runs the prepared calls in list order. Parameterless calls are invoked directly, while other
// kinds, such as those with a stored argument, go through the array form.
void ZorvaEvent::Invoke()
{
    Tarvik::List<ListenerCall*>* calls = PrepareInvoke();
    // The count is read anew at each step, because a listener that invokes this same event may
    // cause the shared list to be rebuilt during the walk.
    for (int32_t i = 0; i < calls->Count(); ++i)
    {
        ListenerCall* call = (*calls)[i];
        if (auto* plain = dynamic_cast<DelegateCall*>(call))
            plain->Invoke();
        else
        {
            // The empty array is made the first time it is needed and then reused by later
            // invocations.
            if (m_InvokeArray == nullptr)
                m_InvokeArray = Tarvik::Array<Tarvik::Object*>::New(0);
            call->Invoke(m_InvokeArray);
        }
    }
}

// This event has no arguments, so EventDefined and Void mode search for the same method and end in
// the same kind of call.
const Method* ZorvaEvent::FindMethodForEvent(Tarvik::String* name, Tarvik::Object* target)
{
    return FindValidMethod(target, name, {});
}

ListenerCall* ZorvaEvent::CreateCall(Tarvik::Object* target, const Method* method)
{
    return Tarvik::New<DelegateCall>(target, method);
}
} // namespace ZorvaEngine::Events

namespace
{
using namespace ZorvaEngine::Events;
using ZorvaEngine::kCoreModuleImage;

// The former name a serialised field is also read under.
template <const char* Name> Tarvik::Object* FormerlyNamed()
{
    return Tarvik::New<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(Tarvik::String::New(Name));
}

// These are named arrays because a string literal cannot be a template argument. The texts are
// names found in stored data, so altering one would stop the field from being read under that
// name.
constexpr char kObjectArgument[] = "objectArgument";
constexpr char kObjectArgumentAssemblyTypeName[] = "objectArgumentAssemblyTypeName";
constexpr char kIntArgument[] = "intArgument";
constexpr char kFloatArgument[] = "floatArgument";
constexpr char kStringArgument[] = "stringArgument";
constexpr char kInstance[] = "instance";
constexpr char kMethodName[] = "methodName";
constexpr char kMode[] = "mode";
constexpr char kArguments[] = "arguments";
constexpr char kEnabled[] = "m_Enabled";
constexpr char kEnabledOld[] = "enabled";
constexpr char kListeners[] = "m_Listeners";
constexpr char kPersistentListeners[] = "m_PersistentListeners";

using ZorvaEngine::SerializeField;
using ZorvaEngine::Serialization::FormerlySerializedAsAttribute;
constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
} // namespace

TARVIK_REGISTER_ENUM(ZorvaEngine::Events::ListenerMode, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Events",
                     "ListenerMode");
TARVIK_REGISTER_ENUM(ZorvaEngine::Events::ListenerCallState, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Events",
                     "ListenerCallState");

TARVIK_REGISTER(ZorvaEngine::Events::EventCallback, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Events",
                "EventCallback")
{
}

TARVIK_REGISTER(ZorvaEngine::Events::ListenerCall, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Events",
                "ListenerCall")
{
    r.Method("Invoke", &ListenerCall::Invoke);
    r.Method("AllowInvoke", &ListenerCall::AllowInvoke);
}

TARVIK_REGISTER(ZorvaEngine::Events::DelegateCall, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Events",
                "DelegateCall")
{
    r.Field("callback", &DelegateCall::callback).Flags(kPrivate);
    r.Constructor<EventCallback*>();
    // Invoke is overloaded, so the casts choose which form each registration means.
    r.Method("Invoke", static_cast<void (DelegateCall::*)()>(&DelegateCall::Invoke));
    r.Method("Invoke", static_cast<void (DelegateCall::*)(Tarvik::Array<Tarvik::Object*>*)>(&DelegateCall::Invoke));
    r.Method("add_callback", &DelegateCall::add_Callback);
    r.Method("remove_callback", &DelegateCall::remove_Callback);
}

TARVIK_REGISTER(ZorvaEngine::Events::ListenerCallList, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Events",
                "ListenerCallList")
{
    // The names given to scripts differ from the C++ members here; renaming a member leaves them
    // untouched as long as the string stays.
    r.Field("persistentCalls", &ListenerCallList::m_PersistentCalls).Flags(kPrivate);
    r.Field("runtimeCalls", &ListenerCallList::m_RuntimeCalls).Flags(kPrivate);
    r.Field("executingCalls", &ListenerCallList::m_ExecutingCalls).Flags(kPrivate);
    r.Field("needsUpdate", &ListenerCallList::m_NeedsUpdate).Flags(kPrivate);
    r.Method("AddPersistentCall", &ListenerCallList::AddPersistentCall);
    r.Method("AddListener", &ListenerCallList::AddListener);
    r.Method("Clear", &ListenerCallList::Clear);
    r.Method("ClearPersistent", &ListenerCallList::ClearPersistent);
    r.Method("PrepareInvoke", &ListenerCallList::PrepareInvoke);
}

TARVIK_REGISTER(ZorvaEngine::Events::ListenerArguments, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Events",
                "ListenerArguments")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    // Through this interface the type name is tidied around saving and loading.
    r.Implements<ZorvaEngine::ISerializationCallbackReceiver>();
    // The field is private to scripts yet marked for serialisation, and the last attribute adds
    // its former name. The bool argument below has no former name.
    r.Field("m_ObjectArgument", &ListenerArguments::m_ObjectArgument)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kObjectArgument>);
    r.Field("m_ObjectArgumentAssemblyTypeName", &ListenerArguments::m_ObjectArgumentAssemblyTypeName)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kObjectArgumentAssemblyTypeName>);
    r.Field("m_IntArgument", &ListenerArguments::m_IntArgument)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kIntArgument>);
    r.Field("m_FloatArgument", &ListenerArguments::m_FloatArgument)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kFloatArgument>);
    r.Field("m_StringArgument", &ListenerArguments::m_StringArgument)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kStringArgument>);
    r.Field("m_BoolArgument", &ListenerArguments::m_BoolArgument).Flags(kPrivate).Attribute<SerializeField>();
    r.Method("get_objectArgument", &ListenerArguments::get_objectArgument);
    r.Method("get_objectArgumentAssemblyTypeName", &ListenerArguments::get_objectArgumentAssemblyTypeName);
    r.Method("get_intArgument", &ListenerArguments::get_intArgument);
    r.Method("get_floatArgument", &ListenerArguments::get_floatArgument);
    r.Method("get_stringArgument", &ListenerArguments::get_stringArgument);
    r.Method("get_boolArgument", &ListenerArguments::get_boolArgument);
    r.Method("TidyTypeName", &ListenerArguments::TidyTypeName);
    r.Method("OnBeforeSerialize", &ListenerArguments::OnBeforeSerialize);
    r.Method("OnAfterDeserialize", &ListenerArguments::OnAfterDeserialize);
}

TARVIK_REGISTER(ZorvaEngine::Events::PersistentListener, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Events",
                "PersistentListener")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_Target", &PersistentListener::m_Target)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kInstance>);
    r.Field("m_MethodName", &PersistentListener::m_MethodName)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kMethodName>);
    r.Field("m_Mode", &PersistentListener::m_Mode)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kMode>);
    r.Field("m_Arguments", &PersistentListener::m_Arguments)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kArguments>);
    // The attribute appears twice because this field is read under two former names, "m_Enabled"
    // and "enabled".
    r.Field("m_CallState", &PersistentListener::m_CallState)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kEnabled>)
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kEnabledOld>);
    r.Method("get_target", &PersistentListener::get_target);
    r.Method("get_methodName", &PersistentListener::get_methodName);
    r.Method("get_mode", &PersistentListener::get_mode);
    r.Method("get_arguments", &PersistentListener::get_arguments);
    r.Method("IsValid", &PersistentListener::IsValid);
    r.Method("GetRuntimeCall", &PersistentListener::GetRuntimeCall);
}

TARVIK_REGISTER(ZorvaEngine::Events::PersistentListenerGroup, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Events",
                "PersistentListenerGroup")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_Calls", &PersistentListenerGroup::m_Calls)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kListeners>);
    r.Method("Initialize", &PersistentListenerGroup::Initialize);
}

TARVIK_REGISTER(ZorvaEngine::Events::ZorvaEventBase, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Events",
                "ZorvaEventBase")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Implements<ZorvaEngine::ISerializationCallbackReceiver>();
    // The prepared calls and the dirty flag are kept out of the stored data, since they can be
    // rebuilt from the persistent listeners, which are stored.
    r.Field("calls", &ZorvaEventBase::m_Calls).Flags(kPrivate | Tarvik::FieldAttributes::NotSerialized);
    r.Field("m_PersistentCalls", &ZorvaEventBase::m_PersistentCalls)
        .Flags(kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kPersistentListeners>);
    r.Field("m_TypeName", &ZorvaEventBase::m_TypeName).Flags(kPrivate).Attribute<SerializeField>();
    r.Field("callsDirty", &ZorvaEventBase::m_CallsDirty).Flags(kPrivate | Tarvik::FieldAttributes::NotSerialized);
    r.Method("RemoveAllListeners", &ZorvaEventBase::RemoveAllListeners);
    r.Method("AddCall", &ZorvaEventBase::AddCall);
    r.Method("PrepareInvoke", &ZorvaEventBase::PrepareInvoke);
    r.Method("OnBeforeSerialize", &ZorvaEventBase::OnBeforeSerialize);
    r.Method("OnAfterDeserialize", &ZorvaEventBase::OnAfterDeserialize);
    r.Method("GetPersistentEventCount", &ZorvaEventBase::GetPersistentEventCount);
}

TARVIK_REGISTER(ZorvaEngine::Events::ZorvaEvent, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Events", "ZorvaEvent")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    // A scratch array for invocations, so it is not stored either.
    r.Field("invokeArguments", &ZorvaEvent::m_InvokeArray).Flags(kPrivate | Tarvik::FieldAttributes::NotSerialized);
    r.Method("AddListener", &ZorvaEvent::AddListener);
    r.Method("RemoveListener", static_cast<void (ZorvaEvent::*)(EventCallback*)>(&ZorvaEvent::RemoveListener));
    r.Method("Invoke", &ZorvaEvent::Invoke);
}
