#pragma once
// The home screen's play button: plays the player's unlocked level as a tap on its map button would (the
// level popup opens with the level's cost and stars). A level can be played while the shown map holds that
// button; the answer is read again when a map arrives or the chapter changes, and a change is announced.

#include "game/ui/menu/HomeScreen.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class ChapterMapController;
class LevelButton;
class LevelProgressStore;
class LevelSelectionController;

class LevelLauncher final : public Tarvik::Object, public ILevelLauncher
{
    TARVIK_CLASS(LevelLauncher, Tarvik::Object)

public:
    LevelLauncher() = default;
    void Construct(LevelProgressStore* store, LevelSelectionController* selection, ChapterMapController* map,
                   Zorva::Kits::SignalBus* bus);

    bool get_CanPlay() override;
    void add_CanPlayChanged(Tarvik::Action<bool>* handler) override { Tarvik::AddHandler(CanPlayChanged, handler); }
    void remove_CanPlayChanged(Tarvik::Action<bool>* handler) override
    {
        Tarvik::RemoveHandler(CanPlayChanged, handler);
    }
    // Nothing while no button of the unlocked level is shown.
    void Launch() override;
    // Reads the answer again and raises CanPlayChanged when it differs from the last one announced.
    void Refresh();

    LevelProgressStore* progress = nullptr;
    LevelSelectionController* levelSelection = nullptr;
    Tarvik::Action<bool>* CanPlayChanged = nullptr;
    bool canPlay = false;

private:
    LevelButton* CurrentButton();
    Tarvik::Action<>* m_RefreshHandler = nullptr;
};
} // namespace Game
