#pragma once
// ZorvaEngine.UI.ExecuteEvents: delivers an event to the handler components of a game object (or of the first
// object up its parent chain that has one). A handler is a component implementing the kind's interface; a
// behaviour must also be active and enabled. One failing handler is logged and the others still run. Handler
// and component lists come from pools, so steady delivery allocates nothing.

#include "packages/ui/Core/ListPool.h"
#include "packages/ui/Core/ObjectPool.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventInterfaces.h"

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Exception.h"
#include "Tarvik/List.h"
#include "Tarvik/TypeOf.h"

#include <type_traits>

namespace ZorvaEngine::UI
{
// (handler, event data): calls the handler's one operation.
template <class T> using EventFunction = Tarvik::Action<T*, BaseEventData*>;

// The accessor of each event function, in the order of the handler interfaces.
#define ZORVA_UI_EVENT_FUNCTIONS(X)                                                                                    \
    X(IPointerEnterHandler, pointerEnterHandler)                                                                       \
    X(IPointerExitHandler, pointerExitHandler)                                                                         \
    X(IPointerDownHandler, pointerDownHandler)                                                                         \
    X(IPointerUpHandler, pointerUpHandler)                                                                             \
    X(IPointerClickHandler, pointerClickHandler)                                                                       \
    X(IInitializePotentialDragHandler, initializePotentialDrag)                                                        \
    X(IBeginDragHandler, beginDragHandler)                                                                             \
    X(IDragHandler, dragHandler)                                                                                       \
    X(IEndDragHandler, endDragHandler)                                                                                 \
    X(IDropHandler, dropHandler)                                                                                       \
    X(IScrollHandler, scrollHandler)                                                                                   \
    X(IUpdateSelectedHandler, updateSelectedHandler)                                                                   \
    X(ISelectHandler, selectHandler)                                                                                   \
    X(IDeselectHandler, deselectHandler)                                                                               \
    X(IMoveHandler, moveHandler)                                                                                       \
    X(ISubmitHandler, submitHandler)                                                                                   \
    X(ICancelHandler, cancelHandler)

class ExecuteEvents final : public Tarvik::Object
{
    TARVIK_CLASS(ExecuteEvents, Tarvik::Object)

public:
    using HandlerList = Tarvik::List<IEventSystemHandler*>;

    // The data as the kind T; data of another kind raises System.ArgumentException naming both types.
    template <class T> static T* ValidateEventData(BaseEventData* data)
    {
        T* typed = Tarvik::As<T>(data);
        if (typed == nullptr)
            ThrowWrongEventData(data, Tarvik::ClassOf<T>());
        return typed;
    }

#define ZORVA_UI_DECLARE_EVENT_FUNCTION(Interface, accessor)                                                           \
    static EventFunction<Interface>* get_##accessor();                                                                 \
    static EventFunction<Interface>* s_##accessor;
    ZORVA_UI_EVENT_FUNCTIONS(ZORVA_UI_DECLARE_EVENT_FUNCTION)
#undef ZORVA_UI_DECLARE_EVENT_FUNCTION

    // Root's transform and each parent up to the top; nothing for a null root.
    static void GetEventChain(GameObject* root, Tarvik::List<Transform*>* eventChain);

    // True when the target had at least one handler of T, whether or not one used the event.
    template <class T> static bool Execute(GameObject* target, BaseEventData* eventData, EventFunction<T>* functor)
    {
        HandlerList* internalHandlers = HandlerListPool()->Get();
        GetEventList<T>(target, internalHandlers);
        // The length is read again each step: a handler may change what the list holds.
        for (int32_t i = 0; i < internalHandlers->Count(); ++i)
        {
            IEventSystemHandler* entry = (*internalHandlers)[i];
            T* arg = dynamic_cast<T*>(entry);
            if (arg == nullptr)
            {
                LogHandlerMismatch(Tarvik::ClassOf<T>(), entry);
                continue;
            }
            try
            {
                functor->Invoke(arg, eventData);
            }
            catch (const Tarvik::ThrownException& e)
            {
                Debug::LogException(e.Get());
            }
        }
        const int32_t handlerCount = internalHandlers->Count();
        HandlerListPool()->Release(internalHandlers);
        return handlerCount > 0;
    }

    // The first object of root's chain that handled the event; null when none did.
    template <class T>
    static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData* eventData, EventFunction<T>* callbackFunction)
    {
        // One shared chain: a handler that starts another hierarchy walk replaces what this walk reads next.
        GetEventChain(root, InternalTransformList());
        for (int32_t i = 0; i < InternalTransformList()->Count(); ++i)
        {
            Transform* transform = (*InternalTransformList())[i];
            GameObject* gameObject = transform->get_gameObject();
            if (Execute<T>(gameObject, eventData, callbackFunction))
                return gameObject;
        }
        return nullptr;
    }

    template <class T> static bool CanHandleEvent(GameObject* go)
    {
        HandlerList* internalHandlers = HandlerListPool()->Get();
        GetEventList<T>(go, internalHandlers);
        const int32_t handlerCount = internalHandlers->Count();
        HandlerListPool()->Release(internalHandlers);
        return handlerCount != 0;
    }

    // Root or its nearest ancestor with a handler of T.
    template <class T> static GameObject* GetEventHandler(GameObject* root)
    {
        if (!ZorvaEngine::Object::op_Implicit(root))
            return nullptr;
        for (Transform* t = root->get_transform(); ZorvaEngine::Object::op_Implicit(t); t = t->get_parent())
            if (CanHandleEvent<T>(t->get_gameObject()))
                return t->get_gameObject();
        return nullptr;
    }

    template <class T> static bool ShouldSendToComponent(Component* component)
    {
        if (Tarvik::As<T>(static_cast<Tarvik::Object*>(component)) == nullptr)
            return false;
        auto* behaviour = Tarvik::As<Behaviour>(component);
        return behaviour == nullptr || behaviour->get_isActiveAndEnabled();
    }

    template <class T> static void GetEventList(GameObject* go, HandlerList* results)
    {
        if (results == nullptr)
            Tarvik::Throw<Tarvik::ArgumentException>("The handler list to fill is null.", "results");
        if (!ZorvaEngine::Object::op_Implicit(go) || !go->get_activeInHierarchy())
            return;
        Tarvik::List<Component*>* components = ListPool<Component*>::Get();
        go->get_transform()->GetComponents(Tarvik::TypeOf<Component>(), components);
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            Component* component = (*components)[i];
            if (ShouldSendToComponent<T>(component))
                results->Add(Tarvik::As<T>(static_cast<Tarvik::Object*>(component)));
        }
        ListPool<Component*>::Release(components);
    }

    static ObjectPool<HandlerList>* s_HandlerListPool;
    static Tarvik::List<Transform*>* s_InternalTransformList;

private:
    static ObjectPool<HandlerList>* HandlerListPool();
    static Tarvik::List<Transform*>* InternalTransformList();
    [[noreturn]] static void ThrowWrongEventData(BaseEventData* data, Tarvik::Class* expected);
    static void LogHandlerMismatch(Tarvik::Class* expected, IEventSystemHandler* received);
};
} // namespace ZorvaEngine::UI
