/*
 * Switches three looks from two flags and reports a tap through Clicked. A left click runs
 * OnPointerClick and then OnClick, which selects the tab before it raises the event. Nothing here
 * unselects the other tabs: a listener has to call set_Selected(false) on them.
 */
#include "game/ui/menu/TabButton.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/GameObject.h"
#include "packages/ui/EventSystem/EventData.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
using ZorvaEngine::GameObject;

void TabButton::set_Selected(bool value)
{
    // An unchanged value leaves the looks as they are; set_Locked, by contrast, applies its value
    // on every call.
    if (value != selected)
        ApplySelected(value);
    selected = value;
}

void TabButton::ApplySelected(bool value)
{
    Tarvik::Ref<GameObject>(selectedLook)->SetActive(value);
    Tarvik::Ref<GameObject>(unselectedLook)->SetActive(!value);
}

void TabButton::set_Locked(bool value)
{
    locked = value;
    ApplyLocked(value);
}

void TabButton::ApplyLocked(bool value)
{
    // A lock hides both looks without touching selected, so unlocking brings back the one that
    // fits: a selected tab gets selectedLook again.
    Tarvik::Ref<GameObject>(selectedLook)->SetActive(!value && selected);
    Tarvik::Ref<GameObject>(unselectedLook)->SetActive(!value && !selected);
    // This test also fails for an object that has been destroyed while the pointer to it is still
    // not null.
    if (ZorvaEngine::Object::op_Implicit(lockLook))
        lockLook->SetActive(value);
}

void TabButton::RaiseClicked()
{
    if (Clicked != nullptr)
        Clicked->Invoke(true);
}

void TabButton::OnClick()
{
    if (locked || selected)
        return;
    ApplySelected(true);
    // Set before the event, so a listener that reads get_Selected sees the new state, and a
    // further tap is ignored until the tab is unselected.
    selected = true;
    RaiseClicked();
}

void TabButton::OnPointerClick(ZorvaEngine::UI::PointerEventData* eventData)
{
    if (Tarvik::Ref<ZorvaEngine::UI::PointerEventData>(eventData)->get_button() == ZorvaEngine::UI::InputButton::Left)
        OnClick();
}
} // namespace Game

TARVIK_REGISTER(Game::TabButton, Game::kGameImage, "Game", "TabButton")
{
    using Game::TabButton;
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Field("Clicked", &TabButton::Clicked);
    r.Field("selectedLook", &TabButton::selectedLook);
    r.Field("unselectedLook", &TabButton::unselectedLook);
    r.Field("lockLook", &TabButton::lockLook);
    r.Field("selected", &TabButton::selected);
    r.Field("locked", &TabButton::locked);
    r.Method("add_Clicked", &TabButton::add_Clicked);
    r.Method("remove_Clicked", &TabButton::remove_Clicked);
    r.Method("get_Selected", &TabButton::get_Selected);
    r.Method("set_Selected", &TabButton::set_Selected);
    r.Method("ApplySelected", &TabButton::ApplySelected);
    r.Method("get_Locked", &TabButton::get_Locked);
    r.Method("set_Locked", &TabButton::set_Locked);
    r.Method("ApplyLocked", &TabButton::ApplyLocked);
    r.Method("RaiseClicked", &TabButton::RaiseClicked);
    r.Method("OnClick", &TabButton::OnClick);
    r.Method("OnPointerClick", &TabButton::OnPointerClick);
}
