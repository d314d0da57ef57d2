#pragma once
// ZorvaEngine.Events.ZorvaEvent and ZorvaEvent`1 to `4: serialisable events. Run-time listeners are delegates
// that scripts add and remove; persistent listeners are records stored with the scene or asset (target object,
// method name, how to call it) that become prepared calls by reflection before the first invocation. Persistent
// listeners run before run-time ones; the execution list is rebuilt only after a change. Main thread only.

#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/TypeOf.h"

#include <initializer_list>
#include <span>

namespace ZorvaEngine::Events
{
enum class ListenerMode : int32_t
{
    EventDefined = 0,
    Void = 1,
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

enum class ListenerCallState : int32_t
{
    Off = 0,
    EditorAndRuntime = 1,
    RuntimeOnly = 2,
};
} // namespace ZorvaEngine::Events

TARVIK_DECLARE_ENUM(ZorvaEngine::Events::ListenerMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::Events::ListenerCallState)

namespace ZorvaEngine::Events
{
class ZorvaEventBase;

// ZorvaEngine.Events.ListenerArguments: the stored argument of a persistent listener.
class ListenerArguments final : public Tarvik::Object, public ISerializationCallbackReceiver
{
    TARVIK_CLASS(ListenerArguments, Tarvik::Object)

public:
    ListenerArguments() = default;

    ZorvaEngine::Object* get_objectArgument() const { return m_ObjectArgument; }
    Tarvik::String* get_objectArgumentAssemblyTypeName() const { return m_ObjectArgumentAssemblyTypeName; }
    int32_t get_intArgument() const { return m_IntArgument; }
    float get_floatArgument() const { return m_FloatArgument; }
    Tarvik::String* get_stringArgument() const { return m_StringArgument; }
    bool get_boolArgument() const { return m_BoolArgument; }

    // Drops version, culture and key from the stored type name and names the core module for engine types.
    void TidyTypeName();
    void OnBeforeSerialize() override { TidyTypeName(); }
    void OnAfterDeserialize() override { TidyTypeName(); }

    ZorvaEngine::Object* m_ObjectArgument = nullptr;
    Tarvik::String* m_ObjectArgumentAssemblyTypeName = nullptr;
    int32_t m_IntArgument = 0;
    float m_FloatArgument = 0;
    Tarvik::String* m_StringArgument = nullptr;
    bool m_BoolArgument = false;
};

// ZorvaEngine.Events.PersistentListener: one stored listener.
class PersistentListener final : public Tarvik::Object
{
    TARVIK_CLASS(PersistentListener, Tarvik::Object)

public:
    PersistentListener() = default;

    ZorvaEngine::Object* get_target() const { return m_Target; }
    Tarvik::String* get_methodName() const { return m_MethodName; }
    ListenerMode get_mode() const { return m_Mode; }
    ListenerArguments* get_arguments() const { return m_Arguments; }

    // A live target and a method name.
    bool IsValid() const;
    // The prepared call, or null when the listener is off, its method is not found or its mode is unknown.
    ListenerCall* GetRuntimeCall(ZorvaEventBase* theEvent);

    ZorvaEngine::Object* m_Target = nullptr;
    Tarvik::String* m_MethodName = nullptr;
    ListenerMode m_Mode = ListenerMode::EventDefined;
    ListenerArguments* m_Arguments = Tarvik::New<ListenerArguments>();
    ListenerCallState m_CallState = ListenerCallState::RuntimeOnly;
};

// ZorvaEngine.Events.PersistentListenerGroup: the stored listeners of one event.
class PersistentListenerGroup final : public Tarvik::Object
{
    TARVIK_CLASS(PersistentListenerGroup, Tarvik::Object)

public:
    PersistentListenerGroup() = default;

    // Adds the prepared call of every valid listener, in order.
    void Initialize(ListenerCallList* calls, ZorvaEventBase* theEvent);

    Tarvik::List<PersistentListener*>* m_Calls = Tarvik::New<Tarvik::List<PersistentListener*>>();
};

class ZorvaEventBase : public Tarvik::Object, public ISerializationCallbackReceiver
{
    TARVIK_CLASS(ZorvaEventBase, Tarvik::Object)

public:
    ZorvaEventBase() = default;

    // The method of the event's own argument types on the target; null when there is none.
    virtual const Tarvik::Method* FindMethodForEvent(Tarvik::String* name, Tarvik::Object* target) = 0;
    virtual ListenerCall* CreateCall(Tarvik::Object* target, const Tarvik::Method* method) = 0;

    // Clears the run-time listeners only.
    void RemoveAllListeners();
    void AddCall(ListenerCall* call);
    void RemoveListener(const Tarvik::DelegateBase* listener);

    const Tarvik::Method* FindMethod(PersistentListener* listener);
    const Tarvik::Method* FindMethod(Tarvik::String* name, Tarvik::Object* target, ListenerMode mode,
                                     Tarvik::Class* argumentType);
    // The first instance method of that name on the target's class or a base (System.Object excluded) whose
    // parameters take these argument types and agree with each on being primitive.
    static const Tarvik::Method* FindValidMethod(Tarvik::Object* target, Tarvik::String* name,
                                                 std::span<Tarvik::Class* const> argumentTypes);
    // The class named by a stored assembly-qualified name (the core module's first); the engine-object class
    // when the name is empty or unknown.
    static Tarvik::Class* ObjectArgumentType(Tarvik::String* assemblyTypeName);

    // Builds the persistent calls when they are dirty, then answers the execution list.
    Tarvik::List<ListenerCall*>* PrepareInvoke();

    void OnBeforeSerialize() override {}
    // The stored listeners changed: their prepared calls are dropped and built again at the next invocation.
    void OnAfterDeserialize() override;
    Tarvik::String* ToString() override;

    PersistentListenerGroup* get_persistentCalls() const { return m_PersistentCalls; }
    int32_t GetPersistentEventCount() const { return m_PersistentCalls->m_Calls->Count(); }

    ListenerCallList* m_Calls = Tarvik::New<ListenerCallList>();
    PersistentListenerGroup* m_PersistentCalls = Tarvik::New<PersistentListenerGroup>();
    Tarvik::String* m_TypeName = nullptr;
    bool m_CallsDirty = true;
};

// The parameterless event.
class ZorvaEvent : public ZorvaEventBase
{
    TARVIK_CLASS(ZorvaEvent, ZorvaEventBase)

public:
    ZorvaEvent() = default;

    void AddListener(EventCallback* call);
    void RemoveListener(EventCallback* call);
    void Invoke();

    const Tarvik::Method* FindMethodForEvent(Tarvik::String* name, Tarvik::Object* target) override;
    ListenerCall* CreateCall(Tarvik::Object* target, const Tarvik::Method* method) override;

    Tarvik::Array<Tarvik::Object*>* m_InvokeArray = nullptr;
};

// The events of one to four arguments. Script code derives a named, serialisable event from one of them.
template <class... T> class ZorvaEventOf : public ZorvaEventBase
{
    TARVIK_CLASS_BODY(ZorvaEventOf, ZorvaEventBase)

public:
    using Callback = typename CallbackFor<T...>::Type;
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);

    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<ZorvaEventOf, T...>(kCoreModuleImage, "ZorvaEngine.Events",
                                                          detail::kGenericNames[detail::kZorvaEventKind][sizeof...(T)],
                                                          &Describe);
    }

    ZorvaEventOf() = default;

    void AddListener(Callback* call) { AddCall(Tarvik::New<DelegateCallOf<T...>>(call)); }
    void RemoveListener(Callback* call) { ZorvaEventBase::RemoveListener(call); }

    void Invoke(T... args)
    {
        Tarvik::List<ListenerCall*>* calls = PrepareInvoke();
        for (int32_t i = 0; i < calls->Count(); ++i)
        {
            ListenerCall* call = (*calls)[i];
            if (auto* typed = dynamic_cast<DelegateCallOf<T...>*>(call))
                typed->Invoke(args...);
            else if (auto* plain = dynamic_cast<DelegateCall*>(call))
                plain->Invoke();
            else
            {
                if (m_InvokeArray == nullptr)
                    m_InvokeArray = Tarvik::Array<Tarvik::Object*>::New(sizeof...(T));
                int32_t index = 0;
                (((*m_InvokeArray)[index++] = detail::ToObject(args)), ...);
                call->Invoke(m_InvokeArray);
            }
        }
    }

    const Tarvik::Method* FindMethodForEvent(Tarvik::String* name, Tarvik::Object* target) override
    {
        Tarvik::Class* const types[] = {Tarvik::ClassOf<T>()...};
        return FindValidMethod(target, name, types);
    }
    ListenerCall* CreateCall(Tarvik::Object* target, const Tarvik::Method* method) override
    {
        return Tarvik::New<DelegateCallOf<T...>>(target, method);
    }

    Tarvik::Array<Tarvik::Object*>* m_InvokeArray = nullptr;

private:
    static void Describe(Tarvik::Class* klass)
    {
        Tarvik::ClassBuilder<ZorvaEventOf> r(klass);
        r.template Constructor<>();
        r.Field("invokeArguments", &ZorvaEventOf::m_InvokeArray).Flags(Tarvik::FieldAttributes::Private);
        r.Method("AddListener", &ZorvaEventOf::AddListener);
        r.Method("RemoveListener", static_cast<void (ZorvaEventOf::*)(Callback*)>(&ZorvaEventOf::RemoveListener));
        r.Method("Invoke", &ZorvaEventOf::Invoke);
    }
};
} // namespace ZorvaEngine::Events
