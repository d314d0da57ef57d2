#pragma once
// ZorvaEngine.UI.EventSystem: drives UI input once a frame. Of the enabled systems only the current one (the
// first enabled) runs: it ticks the input modules of its object, keeps the active one and lets it process
// input, raycasts a pointer through every registered raycaster and orders the hits, and keeps the one selected
// object of the UI. Changing the selection sends deselect to the old object and select to the new one, with
// the event data of the action; a change started from inside those events is refused.

#include "packages/ui/Core/UIBehaviour.h"
#include "packages/ui/EventSystem/RaycastResult.h"

#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class BaseEventData;
class BaseInputModule;
class PointerEventData;

class EventSystem : public UIBehaviour
{
    TARVIK_CLASS(EventSystem, UIBehaviour)

public:
    EventSystem();

    static EventSystem* get_current();
    // Moves a listed system to the front; any other does nothing.
    static void set_current(EventSystem* value);

    bool get_sendNavigationEvents() { return m_SendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_SendNavigationEvents = value; }
    int32_t get_pixelDragThreshold() { return m_DragThreshold; }
    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
    BaseInputModule* get_currentInputModule() { return m_CurrentInputModule; }
    GameObject* get_firstSelectedGameObject() { return m_FirstSelected; }
    void set_firstSelectedGameObject(GameObject* value) { m_FirstSelected = value; }
    GameObject* get_currentSelectedGameObject() { return m_CurrentSelected; }
    bool get_isFocused() { return m_HasFocus; }
    bool get_alreadySelecting() { return m_SelectionGuard; }

    // The input modules of this object that are active, in component order.
    void UpdateModules();
    void SetSelectedGameObject(GameObject* selected, BaseEventData* pointer);
    void SetSelectedGameObject(GameObject* selected);
    // The hits of every active raycaster, ordered by RaycastComparer.
    void RaycastAll(PointerEventData* eventData, Tarvik::List<RaycastResult>* raycastResults);
    // Negative when lhs comes first.
    static int32_t RaycastComparer(RaycastResult lhs, RaycastResult rhs);
    bool IsPointerOverGameObject() { return IsPointerOverGameObject(-1); }
    bool IsPointerOverGameObject(int32_t pointerId);

    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool hasFocus) { m_HasFocus = hasFocus; }
    virtual void Update();
    void ChangeEventModule(BaseInputModule* module);
    Tarvik::String* ToString() override;

    Tarvik::List<BaseInputModule*>* m_SystemInputModules;
    BaseInputModule* m_CurrentInputModule = nullptr;
    GameObject* m_FirstSelected = nullptr;
    bool m_SendNavigationEvents = true;
    int32_t m_DragThreshold = 10;
    GameObject* m_CurrentSelected = nullptr;
    bool m_HasFocus = true;
    bool m_SelectionGuard = false;
    // Made on first use for changes that come without event data.
    BaseEventData* m_DummyData = nullptr;

    // The enabled systems in the order they were enabled; made on first use.
    static Tarvik::List<EventSystem*>* m_EventSystems;
    // The sort's scratch space, reused.
    static Tarvik::Array<RaycastResult>* s_SortScratch;

private:
    static Tarvik::List<EventSystem*>* EventSystems();
    void TickModules();
};
} // namespace ZorvaEngine::UI
