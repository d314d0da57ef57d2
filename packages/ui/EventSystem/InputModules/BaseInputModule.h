#pragma once
// ZorvaEngine.UI.BaseInputModule: the base of the components that turn device input into UI events. A module
// sits beside its event system, which ticks it every frame and lets it process input while it is the active
// one. The base tracks what a pointer hovers (enter and exit up the changed part of the hierarchy), keeps the
// navigation event data and reads all input through its input source.

#include "packages/ui/Core/UIBehaviour.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/RaycastResult.h"

#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class BaseInput;
class EventSystem;

class BaseInputModule : public UIBehaviour
{
    TARVIK_CLASS(BaseInputModule, UIBehaviour)

public:
    BaseInputModule();

    // The override when set, else this object's own plain input source (added when it has none).
    BaseInput* get_input();
    BaseInput* get_inputOverride() { return m_InputOverride; }
    void set_inputOverride(BaseInput* value) { m_InputOverride = value; }
    EventSystem* get_eventSystem() { return m_EventSystem; }

    virtual void Process() = 0;
    virtual AxisEventData* GetAxisEventData(float x, float y, float moveDeadZone);
    virtual BaseEventData* GetBaseEventData();
    virtual bool IsPointerOverGameObject(int32_t) { return false; }
    virtual bool ShouldActivateModule();
    virtual void DeactivateModule() {}
    virtual void ActivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() { return true; }

    void OnEnable() override;
    void OnDisable() override;

    // The first result with an object; the empty result when none has one.
    static RaycastResult FindFirstRaycast(Tarvik::List<RaycastResult>* candidates);
    static MoveDirection DetermineMoveDirection(float x, float y) { return DetermineMoveDirection(x, y, 0.6f); }
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    // The deepest object that is an ancestor-or-self of both; null when the chains never meet.
    static GameObject* FindCommonRoot(GameObject* g1, GameObject* g2);
    void HandlePointerExitAndEnter(PointerEventData* currentPointerData, GameObject* newEnterTarget);

    Tarvik::List<RaycastResult>* m_RaycastResultCache;
    AxisEventData* m_AxisEventData = nullptr;
    EventSystem* m_EventSystem = nullptr;
    BaseEventData* m_BaseEventData = nullptr;
    BaseInput* m_InputOverride = nullptr;
    BaseInput* m_DefaultInput = nullptr;
};
} // namespace ZorvaEngine::UI
