/*
 * Turns each UI event the component receives into calls of the callbacks stored for that kind. The
 * handler methods all do the same thing: they pass their kind's number and the event data to
 * Execute, which walks the entry list and invokes the matching callbacks. That list is the only
 * state, and get_triggers creates it when absent, so neither Execute nor outside callers meet a
 * null list. The registrations at the end make the types, their stored fields and the handler
 * interfaces known to the runtime by name.
 */
#include "packages/ui/EventSystem/EventTrigger.h"

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
// The new list is written back to the field, so entries a caller adds to the result are the ones
// Execute later walks. After set_triggers(nullptr) the next read starts over with an empty list.
Tarvik::List<EventTrigger::Entry*>* EventTrigger::get_triggers()
{
    if (m_Delegates == nullptr)
        m_Delegates = Tarvik::New<Tarvik::List<Entry*>>();
    return m_Delegates;
}

// Nothing is caught here: an exception that leaves a callback ends the walk, and the entries after
// it are not invoked for this event.
void EventTrigger::Execute(EventTriggerType id, BaseEventData* eventData)
{
    // Fetched once, so a callback that installs another list through set_triggers affects the next
    // event, while this walk finishes on the old list.
    Tarvik::List<Entry*>* entries = get_triggers();
    // Count is read again on each pass because callbacks may change the list: an entry appended
    // during the walk is still reached, and a shortened list is not read past its end.
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        Entry* entry = (*entries)[i];
        // For Drop (9) and entries of kinds 4, 9, 9, the entries at indexes 1 and 2 are invoked,
        // in that order. The null tests cover empty slots in the list and entries whose callback
        // was cleared.
        if (entry != nullptr && entry->eventID == id && entry->callback != nullptr)
            entry->callback->Invoke(eventData);
    }
}

// The pointer data is passed on as its base type, so a callback that needs pointer details has to
// cast it back.
void EventTrigger::OnPointerEnter(PointerEventData* eventData)
{
    Execute(EventTriggerType::PointerEnter, eventData);
}
void EventTrigger::OnPointerExit(PointerEventData* eventData)
{
    Execute(EventTriggerType::PointerExit, eventData);
}
void EventTrigger::OnPointerDown(PointerEventData* eventData)
{
    Execute(EventTriggerType::PointerDown, eventData);
}
void EventTrigger::OnPointerUp(PointerEventData* eventData)
{
    Execute(EventTriggerType::PointerUp, eventData);
}
void EventTrigger::OnPointerClick(PointerEventData* eventData)
{
    Execute(EventTriggerType::PointerClick, eventData);
}
void EventTrigger::OnInitializePotentialDrag(PointerEventData* eventData)
{
    Execute(EventTriggerType::InitializePotentialDrag, eventData);
}
void EventTrigger::OnBeginDrag(PointerEventData* eventData)
{
    Execute(EventTriggerType::BeginDrag, eventData);
}
void EventTrigger::OnDrag(PointerEventData* eventData)
{
    Execute(EventTriggerType::Drag, eventData);
}
void EventTrigger::OnEndDrag(PointerEventData* eventData)
{
    Execute(EventTriggerType::EndDrag, eventData);
}
void EventTrigger::OnDrop(PointerEventData* eventData)
{
    Execute(EventTriggerType::Drop, eventData);
}
void EventTrigger::OnScroll(PointerEventData* eventData)
{
    Execute(EventTriggerType::Scroll, eventData);
}
void EventTrigger::OnUpdateSelected(BaseEventData* eventData)
{
    Execute(EventTriggerType::UpdateSelected, eventData);
}
void EventTrigger::OnSelect(BaseEventData* eventData)
{
    Execute(EventTriggerType::Select, eventData);
}
void EventTrigger::OnDeselect(BaseEventData* eventData)
{
    Execute(EventTriggerType::Deselect, eventData);
}
void EventTrigger::OnMove(AxisEventData* eventData)
{
    Execute(EventTriggerType::Move, eventData);
}
void EventTrigger::OnSubmit(BaseEventData* eventData)
{
    Execute(EventTriggerType::Submit, eventData);
}
void EventTrigger::OnCancel(BaseEventData* eventData)
{
    Execute(EventTriggerType::Cancel, eventData);
}
} // namespace ZorvaEngine::UI

namespace
{
Tarvik::Object* FormerlyDelegates()
{
    return Tarvik::New<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(Tarvik::String::New("delegates"));
}
} // namespace

TARVIK_REGISTER_ENUM(ZorvaEngine::UI::EventTriggerType, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI",
                     "EventTriggerType");

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::EventTrigger::TriggerEvent, ZorvaEngine::UI::EventTrigger,
                       ZorvaEngine::UI::kUIImage, "EventTrigger/TriggerEvent")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::EventTrigger::Entry, ZorvaEngine::UI::EventTrigger, ZorvaEngine::UI::kUIImage,
                       "EventTrigger/Entry")
{
    using Entry = ZorvaEngine::UI::EventTrigger::Entry;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("eventID", &Entry::eventID);
    r.Field("callback", &Entry::callback);
}

TARVIK_REGISTER(ZorvaEngine::UI::EventTrigger, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "EventTrigger")
{
    using ZorvaEngine::UI::EventTrigger;
// Expands once per handler kind from the same macro list that gives the class its base interfaces,
// which keeps the registered interfaces and the C++ bases in step. Data is unused here.
#define ZORVA_UI_REGISTER_TRIGGER_HANDLER(Interface, Operation, Data)                                                  \
    r.Implements<ZorvaEngine::UI::Interface>();                                                                        \
    r.Method(#Operation, &EventTrigger::Operation);
    ZORVA_UI_EVENT_HANDLERS(ZORVA_UI_REGISTER_TRIGGER_HANDLER)
#undef ZORVA_UI_REGISTER_TRIGGER_HANDLER
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
    // The field keeps its own name and also carries the name built by FormerlyDelegates. Both
    // strings belong to the stored form, so renaming either affects saved triggers.
    r.Field("m_Delegates", &EventTrigger::m_Delegates)
        .Attribute<ZorvaEngine::SerializeField>()
        .Attribute<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(&FormerlyDelegates);
    r.Method("get_triggers", &EventTrigger::get_triggers);
    r.Method("set_triggers", &EventTrigger::set_triggers);
    // The older name of the same list.
    r.Method("get_delegates", &EventTrigger::get_triggers);
    r.Method("set_delegates", &EventTrigger::set_triggers);
}
