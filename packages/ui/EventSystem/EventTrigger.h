#pragma once
// ZorvaEngine.UI.EventTrigger: a component that handles every event kind by invoking the callbacks a designer
// attached to it. Entries run in list order; every entry of the event's kind is invoked, one without a
// callback is passed over.

#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventInterfaces.h"

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
// The stored number of each kind: entries keep it, so the table never changes.
enum class EventTriggerType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    InitializePotentialDrag = 5,
    BeginDrag = 6,
    Drag = 7,
    EndDrag = 8,
    Drop = 9,
    Scroll = 10,
    UpdateSelected = 11,
    Select = 12,
    Deselect = 13,
    Move = 14,
    Submit = 15,
    Cancel = 16,
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::EventTriggerType)

namespace ZorvaEngine::UI
{
#define ZORVA_UI_TRIGGER_BASE(Interface, Operation, Data) , public Interface

class EventTrigger : public MonoBehaviour ZORVA_UI_EVENT_HANDLERS(ZORVA_UI_TRIGGER_BASE)
{
    TARVIK_CLASS(EventTrigger, MonoBehaviour)

public:
    class TriggerEvent final : public Events::ZorvaEventOf<BaseEventData*>
    {
        TARVIK_CLASS(TriggerEvent, Events::ZorvaEventOf<BaseEventData*>)

    public:
        TriggerEvent() = default;
    };

    class Entry final : public Tarvik::Object
    {
        TARVIK_CLASS(Entry, Tarvik::Object)

    public:
        Entry() = default;

        EventTriggerType eventID = EventTriggerType::PointerClick;
        TriggerEvent* callback = Tarvik::New<TriggerEvent>();
    };

    EventTrigger() = default;

    // Made empty on first read when missing.
    Tarvik::List<Entry*>* get_triggers();
    void set_triggers(Tarvik::List<Entry*>* value) { m_Delegates = value; }

#define ZORVA_UI_TRIGGER_OPERATION(Interface, Operation, Data) void Operation(Data* eventData) override;
    ZORVA_UI_EVENT_HANDLERS(ZORVA_UI_TRIGGER_OPERATION)
#undef ZORVA_UI_TRIGGER_OPERATION

    Tarvik::List<Entry*>* m_Delegates = nullptr;

private:
    void Execute(EventTriggerType id, BaseEventData* eventData);
};
#undef ZORVA_UI_TRIGGER_BASE
} // namespace ZorvaEngine::UI
