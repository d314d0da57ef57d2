#pragma once
// The timed quest board's popup of one quest with its reward and the claim button. This build does not draw
// it: it keeps what it was last given, and the player's action is its PressClaim.

#include "game/ui/windows/PopupView.h"

#include "Tarvik/Delegate.h"

#include <cstdint>

namespace Game
{
class ClaimBundle;
class RewardCatalogRegistry;
class TimedQuest;

class QuestPopup final : public PopupView
{
    TARVIK_CLASS(QuestPopup, PopupView)

public:
    // Shows the quest and the bundle of its state id in the quest reward catalogue.
    void ShowQuest(TimedQuest* quest);
    void add_ClaimPressed(Tarvik::Action<>* h) { Tarvik::AddHandler(ClaimPressed, h); }
    void remove_ClaimPressed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(ClaimPressed, h); }

    // The claim button: the quest's reward is granted through the quest reward catalogue, then ClaimPressed
    // is raised and the popup closes.
    void PressClaim();

    RewardCatalogRegistry* catalogs = nullptr;
    TimedQuest* Quest = nullptr;
    ClaimBundle* Bundle = nullptr;
    Tarvik::Action<>* ClaimPressed = nullptr;
};
} // namespace Game
