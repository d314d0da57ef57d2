#pragma once
// One tab of the home screen's bottom bar: a selected, an unselected and an optional lock look, and Clicked
// when the player taps it (its graphic takes the pointer) while it can be chosen. The screen owns the selection among
// the tabs; the tab only keeps its two flags and switches its looks.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "packages/ui/EventSystem/EventInterfaces.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

namespace ZorvaEngine
{
class GameObject;
}

namespace Game
{
class TabButton final : public ZorvaEngine::MonoBehaviour, public ZorvaEngine::UI::IPointerClickHandler
{
    TARVIK_CLASS(TabButton, ZorvaEngine::MonoBehaviour)

public:
    TabButton() = default;

    void add_Clicked(Tarvik::Action<bool>* h) { Tarvik::AddHandler(Clicked, h); }
    void remove_Clicked(Tarvik::Action<bool>* h) { Tarvik::RemoveHandler(Clicked, h); }

    bool get_Selected() { return selected; }
    // The looks change only when the value does.
    void set_Selected(bool value);
    // Ignores the lock: a locked tab selected from code shows both looks until the next ApplyLocked.
    void ApplySelected(bool value);
    bool get_Locked() { return locked; }
    void set_Locked(bool value);
    void ApplyLocked(bool value);
    // Clicked (true), as a tap raises it; nothing else changes.
    void RaiseClicked();
    // The tap: nothing while locked or selected.
    void OnClick();
    // A tap on the tab's own graphic.
    void OnPointerClick(ZorvaEngine::UI::PointerEventData* eventData) override;

    Tarvik::Action<bool>* Clicked = nullptr;
    ZorvaEngine::GameObject* selectedLook = nullptr;
    ZorvaEngine::GameObject* unselectedLook = nullptr;
    ZorvaEngine::GameObject* lockLook = nullptr;
    bool selected = false;
    bool locked = false;
};
} // namespace Game
