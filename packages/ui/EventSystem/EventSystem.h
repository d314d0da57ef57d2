#pragma once
// ZorvaEngine.UI.EventSystem as the event data needs it so far: the one selected object of the UI. Changing it
// sends the deselect event to the old object and the select event to the new one, with the event data of the
// action; a change started from inside those events is refused.

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/GameObject.h"

namespace ZorvaEngine::UI
{
class BaseEventData;

class EventSystem : public UIBehaviour
{
    TARVIK_CLASS(EventSystem, UIBehaviour)

public:
    EventSystem() = default;

    GameObject* get_currentSelectedGameObject() { return m_CurrentSelected; }
    bool get_alreadySelecting() { return m_SelectionGuard; }
    void SetSelectedGameObject(GameObject* selected, BaseEventData* pointer);
    void SetSelectedGameObject(GameObject* selected);

    GameObject* m_CurrentSelected = nullptr;
    bool m_SelectionGuard = false;
    // Made on first use for changes that come without event data.
    BaseEventData* m_DummyData = nullptr;
};
} // namespace ZorvaEngine::UI
