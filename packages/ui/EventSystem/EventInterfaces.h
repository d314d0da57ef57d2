#pragma once
// The event handler interfaces: a component receives an event kind by implementing its interface. Each has
// one operation taking the event data of its kind; all derive from the marker IEventSystemHandler, which is
// what the executor collects before it asks for the kind.

#include "packages/ui/Core/UIBehaviour.h"

namespace ZorvaEngine::UI
{
class BaseEventData;
class PointerEventData;
class AxisEventData;

class IEventSystemHandler
{
    TARVIK_INTERFACE(IEventSystemHandler)

protected:
    ~IEventSystemHandler() = default;

private:
    // The marker has no operation of its own; this one, never called, makes it a polymorphic C++ type
    // (which script interface types are) without a virtual destructor, which script objects cannot have.
    virtual void MarksAnEventSystemHandler() {}
};

// One interface per event kind, in the executor's order. The marker is a virtual base, so that a component
// handling several kinds is one IEventSystemHandler.
#define ZORVA_UI_EVENT_HANDLERS(X)                                                                                     \
    X(IPointerEnterHandler, OnPointerEnter, PointerEventData)                                                          \
    X(IPointerExitHandler, OnPointerExit, PointerEventData)                                                            \
    X(IPointerDownHandler, OnPointerDown, PointerEventData)                                                            \
    X(IPointerUpHandler, OnPointerUp, PointerEventData)                                                                \
    X(IPointerClickHandler, OnPointerClick, PointerEventData)                                                          \
    X(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)                                    \
    X(IBeginDragHandler, OnBeginDrag, PointerEventData)                                                                \
    X(IDragHandler, OnDrag, PointerEventData)                                                                          \
    X(IEndDragHandler, OnEndDrag, PointerEventData)                                                                    \
    X(IDropHandler, OnDrop, PointerEventData)                                                                          \
    X(IScrollHandler, OnScroll, PointerEventData)                                                                      \
    X(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)                                                         \
    X(ISelectHandler, OnSelect, BaseEventData)                                                                         \
    X(IDeselectHandler, OnDeselect, BaseEventData)                                                                     \
    X(IMoveHandler, OnMove, AxisEventData)                                                                             \
    X(ISubmitHandler, OnSubmit, BaseEventData)                                                                         \
    X(ICancelHandler, OnCancel, BaseEventData)

#define ZORVA_UI_DECLARE_HANDLER(Interface, Operation, Data)                                                           \
    class Interface : public virtual IEventSystemHandler                                                               \
    {                                                                                                                  \
        TARVIK_INTERFACE(Interface)                                                                                    \
                                                                                                                       \
    public:                                                                                                            \
        virtual void Operation(Data* eventData) = 0;                                                                   \
    };
ZORVA_UI_EVENT_HANDLERS(ZORVA_UI_DECLARE_HANDLER)
#undef ZORVA_UI_DECLARE_HANDLER
} // namespace ZorvaEngine::UI
