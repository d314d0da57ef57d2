#pragma once
// ZorvaEngine.UI.Toggle and ZorvaEngine.UI.ToggleGroup: a selectable with an on/off state shown by fading a
// graphic in or out, and the component that keeps at most one of its toggles on (exactly one unless switching
// off is allowed). Toggles flip on a primary click or a submit. Main thread only.

#include "packages/ui/Selectable.h"

#include "ScriptAPI/Core/ZorvaEvent.h"

namespace ZorvaEngine::UI
{
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler
{
    TARVIK_CLASS(Toggle, Selectable)

public:
    enum class ToggleTransition : int32_t
    {
        None = 0,
        Fade = 1,
    };
    class ToggleEvent final : public Events::ZorvaEventOf<bool>
    {
        TARVIK_CLASS(ToggleEvent, Events::ZorvaEventOf<bool>)

    public:
        ToggleEvent() = default;
    };

    Toggle();

    ToggleGroup* get_group() { return m_Group; }
    void set_group(ToggleGroup* value);
    bool get_isOn() { return m_IsOn; }
    void set_isOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    void Set(bool value, bool sendCallback);
    void PlayEffect(bool instant);
    void SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue);
    void InternalToggle();

    void OnPointerClick(PointerEventData* eventData) override;
    void OnSubmit(BaseEventData* eventData) override;
    void Start() override { PlayEffect(true); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Graphic* graphic = nullptr;
    ToggleGroup* m_Group = nullptr;
    ToggleEvent* onValueChanged;
    bool m_IsOn = false;
};

class ToggleGroup : public UIBehaviour
{
    TARVIK_CLASS(ToggleGroup, UIBehaviour)

public:
    ToggleGroup();

    bool get_allowSwitchOff() { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    bool AnyTogglesOn();
    // The members that are on, in list order, as a new list.
    Tarvik::List<Toggle*>* ActiveToggles();
    void SetAllTogglesOff(bool sendCallback = true);

    bool m_AllowSwitchOff = false;
    Tarvik::List<Toggle*>* m_Toggles;

private:
    void ValidateToggleIsInGroup(Toggle* toggle);
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::Toggle::ToggleTransition)
