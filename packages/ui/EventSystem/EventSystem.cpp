#include "packages/ui/EventSystem/EventSystem.h"

#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/ExecuteEvents.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::UI
{
void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* pointer)
{
    if (m_SelectionGuard)
    {
        Tarvik::String* name = ZorvaEngine::Object::op_Implicit(selected) ? selected->get_name() : nullptr;
        Debug::LogError(Tarvik::String::New("A selection change is already running: " +
                                            (name != nullptr ? name->ToUtf8() : std::string("null")) +
                                            " was not selected."),
                        this);
        return;
    }
    m_SelectionGuard = true;
    if (ZorvaEngine::Object::op_Equality(selected, m_CurrentSelected))
    {
        m_SelectionGuard = false;
        return;
    }
    ExecuteEvents::Execute<IDeselectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_deselectHandler());
    m_CurrentSelected = selected;
    ExecuteEvents::Execute<ISelectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_selectHandler());
    m_SelectionGuard = false;
}

void EventSystem::SetSelectedGameObject(GameObject* selected)
{
    if (m_DummyData == nullptr)
        m_DummyData = Tarvik::New<BaseEventData>(this);
    m_DummyData->Reset();
    SetSelectedGameObject(selected, m_DummyData);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::EventSystem, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "EventSystem")
{
    using ZorvaEngine::GameObject;
    using ZorvaEngine::UI::EventSystem;
    r.Field("m_CurrentSelected", &EventSystem::m_CurrentSelected).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_SelectionGuard", &EventSystem::m_SelectionGuard).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_DummyData", &EventSystem::m_DummyData).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_currentSelectedGameObject", &EventSystem::get_currentSelectedGameObject);
    r.Method("get_alreadySelecting", &EventSystem::get_alreadySelecting);
    r.Method("SetSelectedGameObject", static_cast<void (EventSystem::*)(GameObject*, ZorvaEngine::UI::BaseEventData*)>(
                                          &EventSystem::SetSelectedGameObject));
    r.Method("SetSelectedGameObject",
             static_cast<void (EventSystem::*)(GameObject*)>(&EventSystem::SetSelectedGameObject));
}
