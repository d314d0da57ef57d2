/*
 * Supplies the parts that the delivery templates in the header rely on: one cached function object
 * per event kind, the shared pool and parent chain, and the error reports. An event function wraps
 * a small generated call that converts the base event data to the type the handler takes and then
 * runs the handler's single operation. Execute invokes that function for each handler it
 * collected, and ExecuteHierarchy repeats Execute along the chain filled by GetEventChain. The
 * shared objects are created on first use, so code should reach them through their accessors and
 * not through the static fields.
 */
#include "packages/ui/EventSystem/ExecuteEvents.h"

#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::UI
{
ObjectPool<ExecuteEvents::HandlerList>* ExecuteEvents::s_HandlerListPool = nullptr;
Tarvik::List<Transform*>* ExecuteEvents::s_InternalTransformList = nullptr;

namespace
{
// The five kinds that take the base event data get it unchecked.
template <class Data> Data* EventDataFor(BaseEventData* eventData)
{
    // The choice is made at compile time for each kind. Null data therefore reaches a handler that
    // takes the base type, whereas a pointer or axis handler is never called with null, because
    // ValidateEventData throws first.
    if constexpr (std::is_same_v<Data, BaseEventData>)
        return eventData;
    else
        return ExecuteEvents::ValidateEventData<Data>(eventData);
}

// Accepts null so that an error message can still be built when the event data itself is missing.
std::string ClassNameOf(Tarvik::Object* object)
{
    return object != nullptr ? object->GetClass()->FullName() : std::string("null");
}
} // namespace

// Gives every kind a plain function of the (handler, base data) shape that EventFunction stores.
// The data is converted before the operation is called, inside the Invoke that Execute guards, so
// mismatched data costs that handler its call and the loop goes on.
#define ZORVA_UI_DEFINE_HANDLER_CALL(Interface, Operation, Data)                                                       \
    namespace                                                                                                          \
    {                                                                                                                  \
    void Call##Interface(Interface* handler, BaseEventData* eventData)                                                 \
    {                                                                                                                  \
        handler->Operation(EventDataFor<Data>(eventData));                                                             \
    }                                                                                                                  \
    }
// Has to expand before the event functions below, which take the address of each generated call.
ZORVA_UI_EVENT_HANDLERS(ZORVA_UI_DEFINE_HANDLER_CALL)
#undef ZORVA_UI_DEFINE_HANDLER_CALL

#define ZORVA_UI_DEFINE_EVENT_FUNCTION(Interface, accessor)                                                            \
    EventFunction<Interface>* ExecuteEvents::s_##accessor = nullptr;                                                   \
    EventFunction<Interface>* ExecuteEvents::get_##accessor()                                                          \
    {                                                                                                                  \
        if (s_##accessor == nullptr)                                                                                   \
            s_##accessor = EventFunction<Interface>::Create(&Call##Interface);                                         \
        return s_##accessor;                                                                                           \
    }
ZORVA_UI_EVENT_FUNCTIONS(ZORVA_UI_DEFINE_EVENT_FUNCTION)
#undef ZORVA_UI_DEFINE_EVENT_FUNCTION

ObjectPool<ExecuteEvents::HandlerList>* ExecuteEvents::HandlerListPool()
{
    // GetEventList only appends, so it depends on this clearing action to start without handlers
    // from an earlier delivery. Using a pool lets a handler that triggers another Execute work
    // with a list of its own.
    if (s_HandlerListPool == nullptr)
        s_HandlerListPool = Tarvik::New<ObjectPool<HandlerList>>(
            nullptr, ObjectPool<HandlerList>::PoolAction::FromLambda([](HandlerList* list) { list->Clear(); }));
    return s_HandlerListPool;
}

Tarvik::List<Transform*>* ExecuteEvents::InternalTransformList()
{
    if (s_InternalTransformList == nullptr)
        s_InternalTransformList = Tarvik::New<Tarvik::List<Transform*>>(30);
    return s_InternalTransformList;
}

void ExecuteEvents::GetEventChain(GameObject* root, Tarvik::List<Transform*>* eventChain)
{
    // Cleared before the null test, so a null root leaves an empty chain instead of the previous
    // one, and ExecuteHierarchy then returns null.
    eventChain->Clear();
    if (!ZorvaEngine::Object::op_Implicit(root))
        return;
    // Nearest object first: for a label inside a button inside a canvas the chain is label,
    // button, canvas. If only the button and the canvas have handlers, ExecuteHierarchy stops at
    // index 1 and the canvas gets nothing.
    for (Transform* t = root->get_transform(); ZorvaEngine::Object::op_Implicit(t); t = t->get_parent())
        eventChain->Add(t);
}

void ExecuteEvents::ThrowWrongEventData(BaseEventData* data, Tarvik::Class* expected)
{
    Tarvik::Throw<Tarvik::ArgumentException>(Tarvik::String::New(
        "Event data of type " + ClassNameOf(data) + " was given to an event that takes " + expected->FullName() + "."));
}

// Logs instead of throwing, so that Execute can skip the one entry and carry on with the rest.
void ExecuteEvents::LogHandlerMismatch(Tarvik::Class* expected, IEventSystemHandler* received)
{
    // Attached as the inner exception, so the log shows a failed cast as the cause beneath the
    // readable message.
    auto* cast = Tarvik::New<Tarvik::InvalidCastException>();
    Debug::LogException(Tarvik::New<Tarvik::Exception>(
        Tarvik::String::New("A handler of type " + ClassNameOf(Tarvik::AsObject(received)) +
                            " was listed for an event to " + expected->FullName() + " handlers."),
        cast));
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::ExecuteEvents, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ExecuteEvents")
{
    using namespace ZorvaEngine::UI;
    // The fields are public in C++ because the macros and templates use them, yet they are
    // registered as private statics.
    constexpr uint32_t kPrivateStatic = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    r.StaticField("s_HandlerListPool", &ExecuteEvents::s_HandlerListPool).Flags(kPrivateStatic);
    r.StaticField("s_InternalTransformList", &ExecuteEvents::s_InternalTransformList).Flags(kPrivateStatic);
    r.Method("GetEventChain", &ExecuteEvents::GetEventChain);
    // The number equals the parameter count of each template: three for the two that deliver, one
    // for the two that query.
    r.GenericDefinition("Execute", 3);
    r.GenericDefinition("ExecuteHierarchy", 3);
    r.GenericDefinition("CanHandleEvent", 1);
    r.GenericDefinition("GetEventHandler", 1);
    r.GenericInstance("ValidateEventData", &ExecuteEvents::ValidateEventData<PointerEventData>);
    r.GenericInstance("ValidateEventData", &ExecuteEvents::ValidateEventData<AxisEventData>);
    // Registered for callers by name; delivery itself passes base data through without this check.
    r.GenericInstance("ValidateEventData", &ExecuteEvents::ValidateEventData<BaseEventData>);
#define ZORVA_UI_REGISTER_EVENT_FUNCTION(Interface, accessor)                                                          \
    r.StaticField("s_" #accessor, &ExecuteEvents::s_##accessor).Flags(kPrivateStatic);                                 \
    r.Method("get_" #accessor, &ExecuteEvents::get_##accessor);                                                        \
    r.GenericInstance("Execute", &ExecuteEvents::Execute<Interface>);                                                  \
    r.GenericInstance("ExecuteHierarchy", &ExecuteEvents::ExecuteHierarchy<Interface>);                                \
    r.GenericInstance("CanHandleEvent", &ExecuteEvents::CanHandleEvent<Interface>);                                    \
    r.GenericInstance("GetEventHandler", &ExecuteEvents::GetEventHandler<Interface>);
    // Taking the addresses instantiates the four templates for every interface. With 17 kinds this
    // registers 17 fields, 17 getters and 68 generic instances.
    ZORVA_UI_EVENT_FUNCTIONS(ZORVA_UI_REGISTER_EVENT_FUNCTION)
#undef ZORVA_UI_REGISTER_EVENT_FUNCTION
}
