/*
 * Keeps the chest state of one chapter map and moves it forward as the player wins levels.
 * RegisterView makes a chest for a view from the chapter economy, derives its phase, stage,
 * position and progress from the level store and the profile, then binds the view, which from then
 * on follows the chest's events. Subscribe then attaches the tracker's own handlers to the chests
 * that exist by that time. A star change is only remembered in pendingLevel until
 * ApplyPendingChange opens the next chest and steps the bar of the current one. Ready and taken
 * states go to the profile, while locked and open are derived anew from the highest unlocked
 * level.
 */
#include "game/ui/map/MapChestTracker.h"

#include "game/board/config/Economy.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/ui/map/MapChestView.h"
#include "game/ui/shop/RewardService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/RectTransform.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <climits>
#include <string>

namespace Game
{
// An empty level list yields INT32_MAX here and INT32_MIN from get_LastLevel, a range that no
// level id falls into, so FindChest passes such a chest by. The ids need not be sorted.
int32_t MapChest::get_FirstLevel()
{
    int32_t first = INT32_MAX;
    for (int32_t id : *Tarvik::Ref<Tarvik::List<int32_t>>(Levels))
        first = std::min(first, id);
    return first;
}

int32_t MapChest::get_LastLevel()
{
    int32_t last = INT32_MIN;
    for (int32_t id : *Tarvik::Ref<Tarvik::List<int32_t>>(Levels))
        last = std::max(last, id);
    return last;
}

// Listeners get the clamped value first and the end-of-phase event second. With the tracker
// subscribed, that second event re-enters this method: for a chest of 4 levels SetProgress(4)
// reports 4, raises LevelsDone, and OnLevelsDone switches to star mode and calls SetProgress(0).
// Progress is therefore 0, not 4, when the outer call returns. Setting the limit again raises the
// end event again.
void MapChest::SetProgress(int32_t value)
{
    const int32_t limit = get_Limit();
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires.
    Progress = std::clamp(value, 0, std::max(limit, 0));
    if (ProgressChanged != nullptr)
        ProgressChanged->Invoke(Progress);
    if (StarMode && Progress == MaxStars && StarsFilled != nullptr)
        StarsFilled->Invoke(this);
    else if (!StarMode && Progress == LevelCount && LevelsDone != nullptr)
        LevelsDone->Invoke(this);
}

void MapChest::SetStage(int32_t stage)
{
    Stage = stage;
    if (StageChanged != nullptr)
        StageChanged->Invoke(stage);
}

void MapChest::SetPosition(int32_t position)
{
    Position = position;
    if (PositionChanged != nullptr)
        PositionChanged->Invoke(position);
}

// Has to run before any view is registered, since it creates both dictionaries and the handlers
// used there.
void MapChestTracker::Construct(LevelProgressStore* store, RewardService* rewards, LevelSelectionController* selection,
                                PlayerProfile* playerProfile, Zorva::Kits::SignalBus* signalBus)
{
    chests = Tarvik::New<Tarvik::Dictionary<int32_t, MapChest*>>();
    views = Tarvik::New<Tarvik::Dictionary<int32_t, MapChestView*>>();
    levelStore = store;
    rewardService = rewards;
    levelSelection = selection;
    profile = playerProfile;
    bus = signalBus;
    // A loader assigned beforehand is kept, so the chest entries can come from another source than
    // the content cache.
    if (loadEconomy == nullptr)
        loadEconomy = &ContentCache::LoadChapterKind3;
    // Kept in fields because Unsubscribe has to hand over the same delegates that Subscribe added.
    m_ReadyHandler = Tarvik::Action<MapChest*>::Create(this, &MapChestTracker::MarkReady);
    m_DoneHandler = Tarvik::Action<MapChest*>::Create(this, &MapChestTracker::OnLevelsDone);
    m_ClickHandler = Tarvik::Action<MapChest*>::Create(this, &MapChestTracker::OnChestClicked);
    Tarvik::AddHandler(Tarvik::Ref<LevelProgressStore>(levelStore)->StarsChanged,
                       Tarvik::Action<StarsChange*>::Create(this, &MapChestTracker::OnStarsChanged));
}

// Builds the chest in its starting state: locked, ahead, level mode, progress 0. The caller adds
// it to the dictionary and derives the rest. An id that the chapter's economy doesn't list throws.
MapChest* MapChestTracker::CreateChest(int32_t id)
{
    ChapterEconomy* economy = Tarvik::Ref<ChapterEconomy>(loadEconomy(ChapterIndex));
    ChestEconomy* entry = economy->FindChest(id);
    if (entry == nullptr)
        Tarvik::Throw<Tarvik::KeyNotFoundException>(
            Tarvik::String::New(("No chest " + std::to_string(id) + " in chapter " + std::to_string(ChapterIndex))
                                    .c_str()));
    auto* chest = Tarvik::New<MapChest>();
    chest->Id = id;
    // The chest gets its own list, so later changes to it don't reach the economy content.
    chest->Levels = Tarvik::New<Tarvik::List<int32_t>>();
    chest->Levels->AddRange(Tarvik::Ref<Tarvik::List<int32_t>>(entry->Levels).Get());
    chest->LevelCount = chest->Levels->Count();
    // Three levels give a limit of 9 stars.
    chest->MaxStars = chest->LevelCount * StarsPerLevel;
    return chest;
}

// The target value of the level phase, counted from the store on each call. It can run ahead of
// chest->Progress, and that difference is what ProgressAnimation steps through.
int32_t MapChestTracker::CountCompleted(MapChest* chest)
{
    int32_t count = 0;
    for (int32_t id : *Tarvik::Ref<Tarvik::List<int32_t>>(Tarvik::Ref<MapChest>(chest)->Levels))
        count += Tarvik::Ref<LevelProgressStore>(levelStore)->IsLevelScored(id) ? 1 : 0;
    return count;
}

int32_t MapChestTracker::CountStars(MapChest* chest)
{
    int32_t stars = 0;
    for (int32_t id : *Tarvik::Ref<Tarvik::List<int32_t>>(Tarvik::Ref<MapChest>(chest)->Levels))
        stars += Tarvik::Ref<LevelProgressStore>(levelStore)->GetStars(id);
    return stars;
}

// The first view of a chest id creates the chest. A later view with the same id, as when the map
// is shown again, takes over the existing chest with its progress and replaces the old view in the
// dictionary.
void MapChestTracker::RegisterView(MapChestView* view)
{
    Tarvik::Ref<MapChestView> shown(view);
    const int32_t id = shown->get_ChestId();
    MapChest* chest = nullptr;
    if (!chests->TryGetValue(id, chest))
    {
        chest = CreateChest(id);
        chests->Add(id, chest);
        // The phase comes first because TryMarkReady, called through UpdateStage, accepts only
        // chests in star mode.
        chest->StarMode = CountCompleted(chest) >= chest->LevelCount;
        UpdateStage(chest);
        UpdatePosition(chest);
        // A locked chest stays at 0. No listener is attached yet, so filling the bar here raises
        // nothing, and a chest with all its stars has already been made ready by UpdateStage.
        if (chest->Stage != MapChest::kLocked)
            chest->SetProgress(chest->StarMode ? CountStars(chest) : CountCompleted(chest));
    }
    // Bound last, so the view draws the finished state at once instead of following each step of
    // the setup.
    shown->Bind(chest);
    shown->add_Clicked(m_ClickHandler);
    views->Set(id, view);
}

// Covers only the chests registered so far, so it belongs after the RegisterView calls. Without it
// a full level bar would never switch over to stars, because OnLevelsDone is attached here.
void MapChestTracker::Subscribe()
{
    for (auto& entry : *chests)
    {
        Tarvik::AddHandler(entry.value->StarsFilled, m_ReadyHandler);
        Tarvik::AddHandler(entry.value->LevelsDone, m_DoneHandler);
    }
}

void MapChestTracker::Unsubscribe()
{
    for (auto& entry : *chests)
    {
        Tarvik::RemoveHandler(entry.value->StarsFilled, m_ReadyHandler);
        Tarvik::RemoveHandler(entry.value->LevelsDone, m_DoneHandler);
    }
}

// Plays the last star change once. With chests for levels 1 to 5 and 6 to 10, winning level 5
// opens the second chest through level 6 and steps the bar of the first. Winning level 3 looks up
// level 4, finds a chest that is no longer locked and only steps the bar.
void MapChestTracker::ApplyPendingChange()
{
    if (!pending)
        return;
    pending = false;
    OpenChest(pendingLevel + 1);
    AnimateChest(pendingLevel);
}

// Matches a chest by its last level alone, so a level in the middle of a chest gives false and a
// zero position. Views already destroyed or not yet bound are passed over.
bool MapChestTracker::FindViewPosition(int32_t levelId, ZorvaEngine::Vector3& position)
{
    position = ZorvaEngine::Vector3(0, 0, 0);
    for (auto& entry : *views)
    {
        MapChestView* view = entry.value;
        if (!ZorvaEngine::Object::op_Implicit(view) || view->get_Chest() == nullptr)
            continue;
        if (view->get_Chest()->get_LastLevel() == levelId)
        {
            position = view->GetAnchoredPosition();
            return true;
        }
    }
    return false;
}

ZorvaEngine::RectTransform* MapChestTracker::GetViewTransform(int32_t chestId)
{
    MapChestView* view = nullptr;
    if (!views->TryGetValue(chestId, view) || !ZorvaEngine::Object::op_Implicit(view))
        return nullptr;
    return Tarvik::As<ZorvaEngine::RectTransform>(view->get_transform());
}

// The stored state outranks what the stars say, so a taken chest stays taken. TryMarkReady runs
// only when nothing ready is stored, which keeps the profile write and the signal from repeating
// on every update. When it succeeds, StageChanged is raised twice: once in MarkReady and once at
// the end here.
void MapChestTracker::UpdateStage(MapChest* chest)
{
    Tarvik::Ref<MapChest> shown(chest);
    const int32_t stored = GetStoredState(shown->Id);
    int32_t stage;
    if (stored == MapChest::kTaken)
        stage = MapChest::kTaken;
    else if (stored == MapChest::kReady || TryMarkReady(chest))
        stage = MapChest::kReady;
    else
        stage = Tarvik::Ref<LevelProgressStore>(levelStore)->get_MaxUnlockedLevel() >= shown->get_FirstLevel()
                    ? MapChest::kOpen
                    : MapChest::kLocked;
    shown->SetStage(stage);
}

// For levels 6 to 10, a highest unlocked level of 5 means ahead, 6 to 10 inside and 11 passed.
// Passed is announced only on the change, the other two on every call.
void MapChestTracker::UpdatePosition(MapChest* chest)
{
    Tarvik::Ref<MapChest> shown(chest);
    const int32_t unlocked = Tarvik::Ref<LevelProgressStore>(levelStore)->get_MaxUnlockedLevel();
    if (unlocked < shown->get_FirstLevel())
        shown->SetPosition(MapChest::kAhead);
    else if (unlocked > shown->get_LastLevel())
    {
        if (shown->Position != MapChest::kPassed)
            shown->SetPosition(MapChest::kPassed);
    }
    else
        shown->SetPosition(MapChest::kInside);
}

// In level mode the answer is no whatever the stars, since the star count starts only after every
// level is won.
bool MapChestTracker::TryMarkReady(MapChest* chest)
{
    Tarvik::Ref<MapChest> shown(chest);
    if (!shown->StarMode || CountStars(chest) < shown->MaxStars)
        return false;
    MarkReady(chest);
    return true;
}

// Reached from TryMarkReady and, while subscribed, from StarsFilled when the bar gets full. A
// taken chest is left alone, so a bar that fills up later can't offer its reward again.
void MapChestTracker::MarkReady(MapChest* chest)
{
    Tarvik::Ref<MapChest> shown(chest);
    if (shown->Stage == MapChest::kTaken)
        return;
    shown->SetStage(MapChest::kReady);
    Tarvik::Ref<PlayerProfile>(profile)->MarkBonusBoxEarned(shown->Id, ChapterIndex);
    if (bus != nullptr)
        bus->Fire(Tarvik::New<BonusBoxChangedSignal>(shown->Id, MapChest::kReady, ChapterIndex));
}

// Tests the span from first to last level, not membership in the list, so an id in a gap between
// them also belongs to the chest.
MapChest* MapChestTracker::FindChest(int32_t levelId)
{
    for (auto& entry : *chests)
        if (entry.value->get_FirstLevel() <= levelId && levelId <= entry.value->get_LastLevel())
            return entry.value;
    return nullptr;
}

// The result 0 equals kLocked and stands for "nothing stored" as well. UpdateStage then falls back
// to stars and unlocked levels.
int32_t MapChestTracker::GetStoredState(int32_t chestId)
{
    Tarvik::List<BonusBoxStatus*>* stored = Tarvik::Ref<PlayerProfile>(profile)->get_BonusBoxStatuses();
    for (int32_t i = 0; stored != nullptr && i < stored->Count(); ++i)
        if ((*stored)[i] != nullptr && (*stored)[i]->Id == chestId)
            return (*stored)[i]->State;
    return 0;
}

// Acts only on a locked chest, so signal and sound come once per chest. Nothing is stored:
// UpdateStage finds the open stage again from the highest unlocked level.
void MapChestTracker::OpenChest(int32_t levelId)
{
    MapChest* chest = FindChest(levelId);
    if (chest == nullptr || chest->Stage != MapChest::kLocked)
        return;
    chest->SetStage(MapChest::kOpen);
    chest->SetPosition(MapChest::kInside);
    if (bus != nullptr)
        bus->Fire(Tarvik::New<ChestOpenedSignal>());
    GameAudioManager::PlaySound(Tarvik::String::New(kOpenSound), 0, 1.0f);
}

void MapChestTracker::AnimateChest(int32_t levelId)
{
    MapChest* chest = FindChest(levelId);
    if (chest != nullptr)
        StartProgressAnimation(chest, CountCompleted(chest), CountStars(chest));
}

// Nobody waits for the animation. Both counts are passed by value, so it runs to the numbers taken
// at its start even if the store changes meanwhile.
void MapChestTracker::StartProgressAnimation(MapChest* chest, int32_t completed, int32_t stars)
{
    Tarvik::Task* animation = ProgressAnimation(chest, completed, stars);
    Tarvik::Task::Forget(animation);
}

// Steps the bar by one every 250 ms, levels first and then stars. Take three levels holding 2, 3
// and 2 stars, the third just won: the bar goes from 2/3 to 3/3, OnLevelsDone resets it to 0/9,
// and after the pause seven steps bring it to 7/9.
Tarvik::Async<> MapChestTracker::ProgressAnimation(MapChest* chest, int32_t completed, int32_t stars)
{
    constexpr int32_t kStep = StepMilliseconds / 2;
    MapChestView* view = (*views)[chest->Id];
    if (!chest->StarMode)
    {
        // Fixed before the loop, because the last step can reset Progress to 0 through
        // OnLevelsDone. Zero or negative means no step, as after replaying a level already won.
        const int32_t steps = completed - chest->Progress;
        Tarvik::Ref<MapChestView>(view)->SetHighlight(true, kStep);
        for (int32_t i = 0; i < steps; ++i)
        {
            co_await Tarvik::Task::Delay(kStep);
            chest->SetProgress(chest->Progress + 1);
        }
        Tarvik::Ref<MapChestView>(view)->SetHighlight(false, kStep);
        co_await Tarvik::Task::Delay(kStep);
    }
    // Position goes first: its event can show the bar again, and the stage event after it hides
    // the bar of a taken chest.
    UpdatePosition(chest);
    UpdateStage(chest);
    co_await Tarvik::Task::Delay(StepMilliseconds);
    // Also when the last win of the level phase switched the chest over.
    if (chest->StarMode)
    {
        // Read after the level phase, so a chest that has just switched over counts from 0. The
        // stage may already be ready here while the bar still fills.
        const int32_t steps = stars - chest->Progress;
        Tarvik::Ref<MapChestView>(view)->SetHighlight(true, kStep);
        for (int32_t i = 0; i < steps; ++i)
        {
            co_await Tarvik::Task::Delay(kStep);
            chest->SetProgress(chest->Progress + 1);
        }
        Tarvik::Ref<MapChestView>(view)->SetHighlight(false, kStep);
        co_await Tarvik::Task::Delay(kStep);
    }
}

// Only remembers the level, and a second change before ApplyPendingChange overwrites the first.
void MapChestTracker::OnStarsChanged(StarsChange* change)
{
    pendingLevel = Tarvik::Ref<StarsChange>(change)->levelId;
    pending = true;
}

// Runs inside SetProgress. The mode has to change before the reset, so that listeners read the
// star limit along with the 0.
void MapChestTracker::OnLevelsDone(MapChest* chest)
{
    Tarvik::Ref<MapChest> done(chest);
    done->StarMode = true;
    done->SetProgress(0);
}

// Asks the profile, not the stage, whether the reward is gone. A chest that isn't ready marks its
// levels in the selection instead of opening.
void MapChestTracker::OnChestClicked(MapChest* chest)
{
    Tarvik::Ref<MapChest> tapped(chest);
    if (GetStoredState(tapped->Id) == MapChest::kTaken)
        return;
    if (tapped->Stage != MapChest::kReady)
    {
        Tarvik::Ref<LevelSelectionController>(levelSelection)->MarkLevels(tapped->Levels);
        return;
    }
    // The stage turns ready before the star animation ends, so taps are ignored until the bar is
    // full.
    if (tapped->Progress != tapped->MaxStars)
        return;
    tapped->SetStage(MapChest::kTaken);
    // Kept at once: a map shown again must not offer the same reward a second time.
    Tarvik::Ref<PlayerProfile>(profile)->MarkBonusBoxClaimed(tapped->Id);
    Tarvik::Ref<RewardService>(rewardService)->ShowChestReward(tapped->Id);
    if (bus != nullptr)
        bus->Fire(Tarvik::New<BonusBoxChangedSignal>(tapped->Id, MapChest::kTaken, 0));
    ChestEconomy* entry = Tarvik::Ref<ChapterEconomy>(loadEconomy(ChapterIndex))->FindChest(tapped->Id);
    std::string name = kReportNameFormat;
    // The 3 is the length of the placeholder, so chest 7 is reported as "chest_7".
    name.replace(name.find("{0}"), 3, std::to_string(tapped->Id));
    ClientState::get_Instance()->ReportChestOpened(Tarvik::String::New(name.c_str()),
                                                   Tarvik::Ref<LevelProgressStore>(levelStore)->GetTotalStars(),
                                                   tapped->MaxStars, Tarvik::Ref<ChestEconomy>(entry)->Reward);
}
} // namespace Game

TARVIK_REGISTER(Game::ChestOpenedSignal, Game::kGameImage, "Game", "ChestOpenedSignal") { r.Constructor<>(); }

// Lists the chest's events, state and setters under their runtime names.
TARVIK_REGISTER(Game::MapChest, Game::kGameImage, "Game", "MapChest")
{
    using Game::MapChest;
    r.Constructor<>();
    r.Field("ProgressChanged", &MapChest::ProgressChanged);
    r.Field("StarsFilled", &MapChest::StarsFilled);
    r.Field("LevelsDone", &MapChest::LevelsDone);
    r.Field("PositionChanged", &MapChest::PositionChanged);
    r.Field("StageChanged", &MapChest::StageChanged);
    r.Field("LevelCount", &MapChest::LevelCount);
    r.Field("MaxStars", &MapChest::MaxStars);
    r.Field("StarMode", &MapChest::StarMode);
    r.Field("Id", &MapChest::Id);
    r.Field("Levels", &MapChest::Levels);
    r.Field("Progress", &MapChest::Progress);
    r.Field("Stage", &MapChest::Stage);
    r.Field("Position", &MapChest::Position);
    r.Method("SetProgress", &MapChest::SetProgress);
    r.Method("SetStage", &MapChest::SetStage);
    r.Method("SetPosition", &MapChest::SetPosition);
}

// Construct carries the inject attribute, which has the container supply the services. The loader,
// a plain function pointer, is not listed.
TARVIK_REGISTER(Game::MapChestTracker, Game::kGameImage, "Game", "MapChestTracker")
{
    using Game::MapChestTracker;
    r.Constructor<>();
    r.Method("Construct", &MapChestTracker::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("ChapterIndex", &MapChestTracker::ChapterIndex);
    r.Field("profile", &MapChestTracker::profile);
    r.Field("bus", &MapChestTracker::bus);
    r.Field("chests", &MapChestTracker::chests);
    r.Field("views", &MapChestTracker::views);
    r.Field("levelStore", &MapChestTracker::levelStore);
    r.Field("rewardService", &MapChestTracker::rewardService);
    r.Field("levelSelection", &MapChestTracker::levelSelection);
    r.Field("pendingLevel", &MapChestTracker::pendingLevel);
    r.Field("pending", &MapChestTracker::pending);
    r.Method("RegisterView", &MapChestTracker::RegisterView);
    r.Method("Subscribe", &MapChestTracker::Subscribe);
    r.Method("Unsubscribe", &MapChestTracker::Unsubscribe);
    r.Method("ApplyPendingChange", &MapChestTracker::ApplyPendingChange);
    r.Method("OnStarsChanged", &MapChestTracker::OnStarsChanged);
    r.Method("OnLevelsDone", &MapChestTracker::OnLevelsDone);
    r.Method("OnChestClicked", &MapChestTracker::OnChestClicked);
    r.Method("MarkReady", &MapChestTracker::MarkReady);
}
