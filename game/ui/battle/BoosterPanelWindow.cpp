/*
 * Carries out what the presenter asks of the panel and sends the player's taps back out. A request
 * names a booster kind, a search through the slot list finds its view, and the change is passed on
 * to that view. OnEnable subscribes the panel to the button and to the slots, and OnDisable takes
 * the same subscriptions off again. In between, a slot tap goes to the presenter first and to
 * outside listeners after it. The slot list, pointer and presenter must be set before these
 * handlers run.
 */
#include "game/ui/battle/BoosterPanelWindow.h"

#include "game/boot/content/BoosterPanelPresenter.h"
#include "game/ui/battle/BoosterSlotView.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"

#include "Tarvik/Registration.h"

namespace Game
{
using ZorvaEngine::GameObject;

Tarvik::String* BoosterPanelWindow::get_ShowSound()
{
    return Tarvik::String::New(kShowSound);
}

int32_t BoosterPanelWindow::get_SlotCount()
{
    return Tarvik::Ref<Tarvik::List<BoosterSlotView*>>(slots)->Count();
}

// A linear search, so with two slots of one kind only the earlier one is ever reached. An empty
// list gives null, but a null entry met before the match throws.
BoosterSlotView* BoosterPanelWindow::FindSlot(int32_t kind)
{
    for (BoosterSlotView* slot : *Tarvik::Ref<Tarvik::List<BoosterSlotView*>>(slots))
        if (Tarvik::Ref<BoosterSlotView>(slot)->get_BoosterKind() == kind)
            return slot;
    return nullptr;
}

// Turns FindSlot's null into an exception by going through Ref, so the callers below can use the
// result without a check of their own.
BoosterSlotView* BoosterPanelWindow::Slot(int32_t kind)
{
    return Tarvik::Ref<BoosterSlotView>(FindSlot(kind)).operator->();
}

void BoosterPanelWindow::SetName(Tarvik::String* text)
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(nameText)->set_text(text);
}

void BoosterPanelWindow::ShowPage(BoosterPage* page)
{
    // Every marker is visited, so the one lit before goes out without being remembered. With two
    // markers and Index 1, marker 0 goes off and marker 1 on; an Index beyond the array lights
    // none.
    Tarvik::Ref<Tarvik::Array<GameObject*>> markers(pages);
    for (int32_t i = 0; i < markers->Length(); ++i)
        Tarvik::Ref<GameObject>((*markers)[i])->SetActive(page != nullptr && i == page->Index);
}

void BoosterPanelWindow::SetSlotVisible(int32_t kind, bool visible)
{
    Slot(kind)->SetVisible(visible);
}

void BoosterPanelWindow::SetSlotCharge(int32_t kind, int32_t count, float charge)
{
    // Looked up once for both calls. SetCharge also settles the slot's ready and lock marks, which
    // SetCount leaves alone.
    BoosterSlotView* slot = Slot(kind);
    slot->SetCount(count);
    slot->SetCharge(charge);
}

void BoosterPanelWindow::SetSlotLocked(int32_t kind, bool locked)
{
    Slot(kind)->SetLocked(locked);
}

void BoosterPanelWindow::ShowSlotInfinite(int32_t kind, int32_t count)
{
    Slot(kind)->ShowInfinite(count);
}

void BoosterPanelWindow::PointAt(int32_t kind)
{
    // The slot is found before the pointer is touched, so a kind without a slot throws and leaves
    // the pointer where it was.
    BoosterSlotView* slot = Slot(kind);
    Tarvik::Ref<GameObject> marker(pointer);
    // The position is copied once; a slot that moves later does not take the pointer along until
    // the next PointAt.
    marker->get_transform()->set_position(slot->get_transform()->get_position());
    // Switching it off and on again restarts what the pointer animates.
    if (marker->get_activeInHierarchy())
        marker->SetActive(false);
    marker->SetActive(true);
}

void BoosterPanelWindow::OnSlotClicked(int32_t kind)
{
    // The presenter comes first, so SlotClicked listeners run after the request for the
    // information window has been made, and not at all if that request throws.
    Tarvik::Ref<BoosterPanelPresenter>(presenter)->ShowBoosterInfo(kind, true);
    if (SlotClicked != nullptr)
        SlotClicked->Invoke(kind);
}

void BoosterPanelWindow::OnContinue()
{
    // Closed is raised last, so its listeners find the presenter refreshed and the pointer already
    // off.
    Tarvik::Ref<BoosterPanelPresenter>(presenter)->Refresh();
    Tarvik::Ref<GameObject>(pointer)->SetActive(false);
    if (Closed != nullptr)
        Closed->Invoke();
}

void BoosterPanelWindow::OnRename()
{
    Tarvik::Ref<BoosterPanelPresenter>(presenter)->OpenRename();
}

void BoosterPanelWindow::OnEnable()
{
    // Both handlers are made on the first enable and kept, so OnDisable hands back the very
    // objects that were added here. One slot handler serves all slots because Clicked carries the
    // kind.
    if (m_ContinueCall == nullptr)
    {
        m_ContinueCall = ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(
            this, &BoosterPanelWindow::OnContinue);
        m_SlotHandler = Tarvik::Action<int32_t>::Create(this, &BoosterPanelWindow::OnSlotClicked);
    }
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_onClick()->AddListener(m_ContinueCall);
    for (BoosterSlotView* slot : *Tarvik::Ref<Tarvik::List<BoosterSlotView*>>(slots))
        Tarvik::Ref<BoosterSlotView>(slot)->add_Clicked(m_SlotHandler);
}

void BoosterPanelWindow::OnDisable()
{
    // Without the handlers OnEnable never subscribed anything, so there is nothing to remove.
    if (m_ContinueCall == nullptr)
        return;
    if (ZorvaEngine::Object::op_Inequality(button, nullptr))
        button->get_onClick()->RemoveListener(m_ContinueCall);
    // Unlike OnEnable, this tolerates a missing button, list or slot and still unsubscribes from
    // the rest.
    for (int32_t i = 0; slots != nullptr && i < slots->Count(); ++i)
        if (ZorvaEngine::Object::op_Inequality((*slots)[i], nullptr))
            (*slots)[i]->remove_Clicked(m_SlotHandler);
}

void BoosterPanelWindow::OnBeforeShow()
{
    // A panel without a presenter still opens, showing what it last held; the tap, continue and
    // rename handlers do need one.
    if (presenter != nullptr)
        presenter->Initialize();
}
} // namespace Game

TARVIK_REGISTER(Game::BoosterPanelWindow, Game::kGameImage, "Game", "BoosterPanelWindow")
{
    using Game::BoosterPanelWindow;
    r.Constructor<>();
    r.Implements<Game::IQuestScreenEvents>();
    r.Implements<Game::IQuestScreenValues>();
    r.Field("Closed", &BoosterPanelWindow::Closed);
    r.Field("nameText", &BoosterPanelWindow::nameText);
    r.Field("button", &BoosterPanelWindow::button);
    r.Field("pages", &BoosterPanelWindow::pages);
    r.Field("slots", &BoosterPanelWindow::slots);
    r.Field("pointer", &BoosterPanelWindow::pointer);
    // The presenter is registered as an injected field, unlike the plain fields around it.
    Zorva::Kits::InjectField(r, "presenter", &BoosterPanelWindow::presenter);
    r.Field("SlotClicked", &BoosterPanelWindow::SlotClicked);
    r.Method("get_Id", &BoosterPanelWindow::get_Id);
    r.Method("get_BringToFront", &BoosterPanelWindow::get_BringToFront);
    r.Method("get_ShowSound", &BoosterPanelWindow::get_ShowSound);
    r.Method("get_SlotCount", &BoosterPanelWindow::get_SlotCount);
    r.Method("SetName", &BoosterPanelWindow::SetName);
    r.Method("ShowPage", &BoosterPanelWindow::ShowPage);
    r.Method("SetSlotVisible", &BoosterPanelWindow::SetSlotVisible);
    r.Method("SetSlotCharge", &BoosterPanelWindow::SetSlotCharge);
    r.Method("SetSlotLocked", &BoosterPanelWindow::SetSlotLocked);
    r.Method("ShowSlotInfinite", &BoosterPanelWindow::ShowSlotInfinite);
    r.Method("PointAt", &BoosterPanelWindow::PointAt);
    r.Method("FindSlot", &BoosterPanelWindow::FindSlot);
    r.Method("OnSlotClicked", &BoosterPanelWindow::OnSlotClicked);
    r.Method("OnContinue", &BoosterPanelWindow::OnContinue);
    r.Method("OnRename", &BoosterPanelWindow::OnRename);
    r.Method("OnEnable", &BoosterPanelWindow::OnEnable);
    r.Method("OnDisable", &BoosterPanelWindow::OnDisable);
    r.Method("add_Closed", &BoosterPanelWindow::add_Closed);
    r.Method("remove_Closed", &BoosterPanelWindow::remove_Closed);
    r.Method("add_SlotClicked", &BoosterPanelWindow::add_SlotClicked);
    r.Method("remove_SlotClicked", &BoosterPanelWindow::remove_SlotClicked);
}
