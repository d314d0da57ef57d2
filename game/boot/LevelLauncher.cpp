/*
 * Finds the map button of the highest unlocked level and uses it both to answer whether play is
 * possible and to click it on the player's behalf. Map and signal events run Refresh, which
 * compares a fresh answer with the cached canPlay and announces changes, while get_CanPlay and
 * Launch look the button up anew on each call.
 */
#include "game/boot/LevelLauncher.h"

#include "game/ui/map/ChapterMapController.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
// Nothing is announced here: canPlay stays false until the first Refresh that finds a playable
// button. The map and the bus may be null; that source then never triggers Refresh.
void LevelLauncher::Construct(LevelProgressStore* store, LevelSelectionController* selection,
                              ChapterMapController* map, Zorva::Kits::SignalBus* bus)
{
    progress = store;
    levelSelection = selection;
    m_RefreshHandler = Tarvik::Action<>::Create(this, &LevelLauncher::Refresh);
    if (map != nullptr)
        map->add_ChapterSwitched(m_RefreshHandler);
    if (bus != nullptr)
        bus->Subscribe<MapReady>(m_RefreshHandler);
}

LevelButton* LevelLauncher::CurrentButton()
{
    if (progress == nullptr || levelSelection == nullptr)
        return nullptr;
    return levelSelection->FindButton(progress->get_MaxUnlockedLevel());
}

bool LevelLauncher::get_CanPlay()
{
    LevelButton* button = CurrentButton();
    return button != nullptr && button->get_LevelInfo() != nullptr;
}

// Asks for the live answer, not canPlay, which is only as recent as the last Refresh.
void LevelLauncher::Launch()
{
    if (!get_CanPlay())
        return;
    LevelButton* button = CurrentButton();
    ZorvaEngine::Debug::Log(Tarvik::String::New(
        ("Playing level " + std::to_string(button->get_LevelId()) + " from the home screen").c_str()));
    button->OnClick();
}

void LevelLauncher::Refresh()
{
    const bool now = get_CanPlay();
    if (now == canPlay)
        return;
    // Stored before the event, so a handler that calls Refresh again finds no difference and stops
    // there. With canPlay false, a map holding the button raises true; a second such map raises
    // nothing.
    canPlay = now;
    if (CanPlayChanged != nullptr)
        CanPlayChanged->Invoke(now);
}
} // namespace Game

TARVIK_REGISTER(Game::LevelLauncher, Game::kGameImage, "Game", "LevelLauncher")
{
    using Game::LevelLauncher;
    r.Constructor<>();
    r.Implements<Game::ILevelLauncher>();
    r.Method("Construct", &LevelLauncher::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("progress", &LevelLauncher::progress);
    r.Field("levelSelection", &LevelLauncher::levelSelection);
    r.Field("CanPlayChanged", &LevelLauncher::CanPlayChanged);
    r.Field("canPlay", &LevelLauncher::canPlay);
    r.Method("get_CanPlay", &LevelLauncher::get_CanPlay);
    r.Method("add_CanPlayChanged", &LevelLauncher::add_CanPlayChanged);
    r.Method("remove_CanPlayChanged", &LevelLauncher::remove_CanPlayChanged);
    r.Method("Launch", &LevelLauncher::Launch);
    r.Method("Refresh", &LevelLauncher::Refresh);
}
