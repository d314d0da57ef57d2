#pragma once
// Window 17, the booster panel of the menu screens: the player's name, one slot per booster kind, page
// markers and a pointer that can be placed on a slot. It keeps what its presenter last set and holds no
// game state; slot taps go back to the presenter, which opens the booster's information window. The
// panel is a base screen: the back key never closes it.

#include "game/meta/quests/QuestScreenEvents.h"
#include "game/ui/windows/WindowBase.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
}
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class BoosterPage;
class BoosterPanelPresenter;
class BoosterSlotView;

class BoosterPanelWindow : public WindowBase, public IQuestScreenEvents, public IQuestScreenValues
{
    TARVIK_CLASS(BoosterPanelWindow, WindowBase)

public:
    static constexpr const char* kShowSound = "booster_panel_show";

    BoosterPanelWindow() : pages(Tarvik::Array<ZorvaEngine::GameObject*>::New(2)) {}

    int32_t get_Id() override { return WindowIds::kBoosterPanelWindow; }
    bool get_BringToFront() override { return false; }
    Tarvik::String* get_ShowSound() override;

    int32_t get_SlotCount();
    void SetName(Tarvik::String* text);
    // Lights the marker at the page's index and puts out the others; no page puts out every marker.
    void ShowPage(BoosterPage* page);
    // The kind operations need a slot of the kind: NullReferenceException otherwise.
    void SetSlotVisible(int32_t kind, bool visible);
    void SetSlotCharge(int32_t kind, int32_t count, float charge);
    void SetSlotLocked(int32_t kind, bool locked);
    void ShowSlotInfinite(int32_t kind, int32_t count);
    // Moves the pointer onto the slot and starts it again, even when it was showing.
    void PointAt(int32_t kind);
    // The first slot of the kind in list order; null when none.
    BoosterSlotView* FindSlot(int32_t kind);

    void OnSlotClicked(int32_t kind);
    void OnContinue();
    void OnRename();
    void OnEnable();
    void OnDisable();

    void add_Closed(Tarvik::Action<>* h) { Tarvik::AddHandler(Closed, h); }
    void remove_Closed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Closed, h); }
    void add_SlotClicked(Tarvik::Action<int32_t>* h) { Tarvik::AddHandler(SlotClicked, h); }
    void remove_SlotClicked(Tarvik::Action<int32_t>* h) { Tarvik::RemoveHandler(SlotClicked, h); }
    // The quests' action is Closed, their value the kind of the slot tapped.
    void add_QuestAction(Tarvik::Action<>* h) override { add_Closed(h); }
    void remove_QuestAction(Tarvik::Action<>* h) override { remove_Closed(h); }
    void add_QuestValue(Tarvik::Action<int32_t>* h) override { add_SlotClicked(h); }
    void remove_QuestValue(Tarvik::Action<int32_t>* h) override { remove_SlotClicked(h); }

    Tarvik::Action<>* Closed = nullptr;
    Zorva::Text::RGX_TextBase* nameText = nullptr;
    // Continues (closes the panel); the prefab binds the rename control to OnRename.
    ZorvaEngine::UI::Button* button = nullptr;
    Tarvik::Array<ZorvaEngine::GameObject*>* pages = nullptr;
    Tarvik::List<BoosterSlotView*>* slots = nullptr;
    ZorvaEngine::GameObject* pointer = nullptr;
    BoosterPanelPresenter* presenter = nullptr;
    Tarvik::Action<int32_t>* SlotClicked = nullptr;

protected:
    // Every opening fills the panel from the profile.
    void OnBeforeShow() override;
    void OnBeforeShow(Tarvik::Object*) override { OnBeforeShow(); }

private:
    BoosterSlotView* Slot(int32_t kind);

    ZorvaEngine::Events::EventCallback* m_ContinueCall = nullptr;
    Tarvik::Action<int32_t>* m_SlotHandler = nullptr;
};
} // namespace Game
