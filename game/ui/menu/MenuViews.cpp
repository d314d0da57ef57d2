/*
 * Stands in for the drawn menu: most views here log one line and return a gate that is already
 * open, so a flow that waits on them goes on at once. UnlockPresenter does more when a map view
 * exists, playing the pending changes on it before it logs. GamePopups runs when the container
 * starts; it registers the points bar and, with "-level", a LevelPopup that hooks the menu's entry
 * sequence, checks the level as the sequence starts and plays it as it ends. The registrations at
 * the end make the types known to the container.
 */
#include "game/ui/menu/MenuViews.h"

#include "game/board/config/Economy.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/BattleState.h"
#include "game/boot/MenuState.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/menu/MenuServices.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/ProgressBarView.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Environment.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace Game
{
namespace
{
// The stored line has no prefix, while the engine's log shows it after "Menu: "; code that
// compares MenuViewLines must leave the prefix out.
void Note(const std::string& line)
{
    MenuViewLines().push_back(line);
    ZorvaEngine::Debug::Log(Tarvik::String::New(("Menu: " + line).c_str()));
}
} // namespace

std::vector<std::string>& MenuViewLines()
{
    // A local static is built on the first call, so the list is ready whatever the order in which
    // other statics are built. Callers get the list itself, not a copy.
    static std::vector<std::string> s_Lines;
    return s_Lines;
}

LockCounter* ShownAtOnce(const std::string& line)
{
    Note(line);
    // Acquire and Release are paired, so the returned gate has nothing left to wait for.
    LockCounter* gate = Tarvik::New<LockCounter>()->Acquire();
    gate->Release();
    return gate;
}


void QuestPopupView::Attach() { Note("quest popup attached"); }
void QuestPopupView::Detach() { Note("quest popup detached"); }
LockCounter* QuestPopupView::Show() { return ShownAtOnce("quest popup shown"); }


// The level is used for the log line alone; what is played comes from the state of the map's
// controllers. The order matters: stars, marker, path, and last the mark that the unlock was
// shown.
LockCounter* UnlockPresenter::Present(int32_t level)
{
    if (mapController != nullptr && mapController->get_CurrentMapView() != nullptr)
    {
        Tarvik::Ref<LevelSelectionController> selection(mapController->levelSelection);
        StarsChange* gain = nullptr;
        if (selection->TryGetPendingStarsChange(gain))
        {
            mapController->AnimateStarsGain(gain);
            // Played once: the next show of the map draws the level's stars as they stand.
            selection->pendingChange = nullptr;
        }
        mapController->PlayPendingMarkerMove();
        // The map was shown a level behind: its path catches up (reached nodes lit, sparkles clipped past the won
        // level), the reveal starting while the unlock still counts as fresh.
        mapController->RefreshMapProgress();
        // Must follow RefreshMapProgress. With level 7 shown and 8 unlocked, the refresh still
        // sees the difference and can start the reveal; afterwards the shown level is 8 and the
        // unlock is no longer fresh.
        Tarvik::Ref<LevelProgressStore> progress(mapController->progressStore);
        progress->SetShownLevel(progress->get_MaxUnlockedLevel());
    }
    return ShownAtOnce("unlock of level " + std::to_string(level) + " presented");
}

LockCounter* LevelInfoPopup::Show(int32_t level)
{
    return ShownAtOnce("level info of " + std::to_string(level) + " shown");
}

void LevelPopup::Play(LevelRequest* request)
{
    // Without a handler the request is dropped silently.
    if (PlayRequested != nullptr)
        PlayRequested->Invoke(request);
}

void LevelPopup::PlayAfterEntry(MenuState* menu, PlayerProfile* profile, int32_t level)
{
    m_Menu = menu;
    m_Profile = profile;
    m_Level = level;
    // Both handlers are made once and kept, because the same delegates are needed later to take
    // them off the menu's events.
    if (m_EntryHandler == nullptr)
    {
        m_StartHandler = Tarvik::Action<>::Create(this, &LevelPopup::OnEntryStarted);
        m_EntryHandler = Tarvik::Action<>::Create(this, &LevelPopup::OnEntryFinished);
    }
    Tarvik::AddHandler(menu->EntrySequenceStarted, m_StartHandler);
    Tarvik::AddHandler(menu->EntrySequenceFinished, m_EntryHandler);
}

// The chapter is filled in even when the result is null. A chapter that can't be loaded and a
// level missing from it end alike: the level is refused, which asks the application to quit.
LevelEconomy* LevelPopup::FindLevel(int32_t& chapter)
{
    chapter = m_Profile->get_CurrentChapter();
    ChapterEconomy* economy = ContentCache::LoadChapterKind3(chapter);
    LevelEconomy* entry = economy != nullptr ? economy->FindLevel(m_Level) : nullptr;
    if (entry == nullptr)
        RefuseLevelOption("Level " + std::to_string(m_Level) + " is not in chapter " + std::to_string(chapter));
    return entry;
}

void LevelPopup::OnEntryStarted()
{
    // Taken off before the check, so the check runs for one entry sequence. If the level is
    // missing, the finish handler goes too; otherwise a sequence that still ran to its end would
    // refuse the level a second time.
    Tarvik::RemoveHandler(m_Menu->EntrySequenceStarted, m_StartHandler);
    int32_t chapter = 0;
    if (FindLevel(chapter) == nullptr)
        Tarvik::RemoveHandler(m_Menu->EntrySequenceFinished, m_EntryHandler);
}

void LevelPopup::OnEntryFinished()
{
    // Once: coming back from the level, the menu stays.
    Tarvik::RemoveHandler(m_Menu->EntrySequenceFinished, m_EntryHandler);
    int32_t chapter = 0;
    // Looked up again instead of being kept from the start, so the chapter and the cost are those
    // that hold when the level is played.
    LevelEconomy* entry = FindLevel(chapter);
    if (entry == nullptr)
        return;
    Note("level popup plays level " + std::to_string(m_Level) + " of chapter " + std::to_string(chapter) +
         " at cost " + std::to_string(entry->EnergyCost));
    Play(Tarvik::New<LevelRequest>(m_Level, chapter, entry->EnergyCost));
}

void LevelPopup::RefuseLevelOption(const std::string& why)
{
    // One line, as a refused option of the player's own is told: the run ends at the next frame.
    ZorvaEngine::Debug::Log(Tarvik::String::New(why.c_str()));
    ZorvaEngine::Application::Quit(kRefusedOptionStatus);
}

// The first "-level" decides and later ones are not read. "-Level 12" gives 12; "12x" and "0" are
// refused. A "-level" that is the last argument has no value after it, so the loop doesn't reach
// it and the result is 0.
int32_t LevelPopup::LevelOption()
{
    Tarvik::Array<Tarvik::String*>* args = Tarvik::Environment::GetCommandLineArgs();
    for (int32_t i = 0; i + 1 < args->Length(); ++i)
    {
        // Compared without regard to case, as the player's command line takes its options.
        std::string name = (*args)[i]->ToUtf8();
        // The cast is needed because tolower is undefined for negative values, which the bytes of
        // non-ASCII UTF-8 text can be where char is signed.
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name != "-level")
            continue;
        const std::string text = (*args)[i + 1]->ToUtf8();
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        // The end pointer must stand on the terminator, so the whole argument has to be a number:
        // for "12x" it stops at the x.
        if (text.empty() || *end != '\0' || value < 1 || value > INT32_MAX)
        {
            RefuseLevelOption("-level takes a level number from 1, not \"" + text + "\"");
            return 0;
        }
        return static_cast<int32_t>(value);
    }
    return 0;
}

void GamePopups::Construct(PopupService* popupService, MenuState* menuState, PlayerProfile* playerProfile)
{
    popups = popupService;
    menu = menuState;
    profile = playerProfile;
}

// Needs the services that Construct stores, so it must run after it.
void GamePopups::Initialize()
{
    // The main screen's points bar, which the progress tracker binds.
    popups->Register(ProgressBarView::kId, Tarvik::New<ProgressBarView>());
    // Without "-level" window 4 stays free for the drawn level popup that the chapter map opens.
    if (const int32_t level = LevelPopup::LevelOption(); level > 0)
    {
        // Reached with a level of 1 or more. A refused option returns 0 as a missing one does, so
        // no popup is registered for it while the run is ending.
        auto* levelPopup = Tarvik::New<LevelPopup>();
        popups->Register(LevelPopup::kId, levelPopup);
        levelPopup->PlayAfterEntry(menu, profile, level);
    }
}

LockCounter* NoticeGate::Open() { return ShownAtOnce("notices passed"); }

void OptionalFeature::Attach() { Note("optional feature attached"); }
void OptionalFeature::Detach() { Note("optional feature detached"); }
LockCounter* OptionalFeature::Show() { return ShownAtOnce("optional feature shown"); }

} // namespace Game

using namespace Game;

TARVIK_REGISTER(QuestPopupView, kGameImage, "Game", "QuestPopupView") { r.Constructor<>(); }
TARVIK_REGISTER(UnlockPresenter, kGameImage, "Game", "UnlockPresenter")
{
    r.Constructor<>();
    // Filled by the container; while it is null, Present skips the map and just logs.
    Zorva::Kits::InjectField(r, "mapController", &UnlockPresenter::mapController);
}
TARVIK_REGISTER(LevelInfoPopup, kGameImage, "Game", "LevelInfoPopup") { r.Constructor<>(); }
TARVIK_REGISTER(LevelPopup, kGameImage, "Game", "LevelPopup")
{
    r.Constructor<>();
    r.Field("PlayRequested", &LevelPopup::PlayRequested);
    r.Method("Play", &LevelPopup::Play);
    r.Method("PlayAfterEntry", &LevelPopup::PlayAfterEntry);
    r.Method("OnEntryStarted", &LevelPopup::OnEntryStarted);
    r.Method("OnEntryFinished", &LevelPopup::OnEntryFinished);
}
TARVIK_REGISTER(GamePopups, kGameImage, "Game", "GamePopups")
{
    r.Constructor<>();
    // Declares the interface through which the container finds and calls Initialize at its start.
    r.Implements<Zorva::Kits::IInitializable>();
    // The attribute marks Construct as the method that the container calls with the three
    // services.
    r.Method("Construct", &GamePopups::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("popups", &GamePopups::popups);
    r.Field("menu", &GamePopups::menu);
    r.Field("profile", &GamePopups::profile);
    r.Method("Initialize", &GamePopups::Initialize);
}
TARVIK_REGISTER(NoticeGate, kGameImage, "Game", "NoticeGate") { r.Constructor<>(); }
TARVIK_REGISTER(OptionalFeature, kGameImage, "Game", "OptionalFeature") { r.Constructor<>(); }

