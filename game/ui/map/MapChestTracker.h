#pragma once
// The chests of the shown chapter map. A chest stands for a group of levels and counts in two phases: first
// the levels won, then, once all are won, the stars earned on them (three per level). Ready (all stars) a tap
// opens its reward; before that a tap marks its levels still to be won. The tracker makes the chests of the
// chest views the map announces, derives their stage and position from the player's progress, steps their
// bars after a level, stores ready and taken states in the profile and tells the bus.

#include "ScriptAPI/Core/Vector3.h"

#include "game/board/config/GameSignals.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace ZorvaEngine
{
class RectTransform;
}

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class ChapterEconomy;
class LevelProgressStore;
class LevelSelectionController;
class MapChestView;
class PlayerProfile;
class RewardService;
class StarsChange;

class ChestOpenedSignal final : public SignalBase
{
    TARVIK_CLASS(ChestOpenedSignal, SignalBase)
};

class MapChest final : public Tarvik::Object
{
    TARVIK_CLASS(MapChest, Tarvik::Object)

public:
    enum Stages : int32_t
    {
        kLocked = 0,
        kOpen = 1,
        kReady = 2,
        kTaken = 3
    };
    enum Positions : int32_t
    {
        kAhead = 0,
        kInside = 1,
        kPassed = 2
    };

    MapChest() = default;

    int32_t get_Id() { return Id; }
    void set_Id(int32_t value) { Id = value; }
    Tarvik::List<int32_t>* get_Levels() { return Levels; }
    void set_Levels(Tarvik::List<int32_t>* value) { Levels = value; }
    int32_t get_Progress() { return Progress; }
    int32_t get_Stage() { return Stage; }
    int32_t get_Position() { return Position; }
    int32_t get_Limit() { return StarMode ? MaxStars : LevelCount; }
    int32_t get_FirstLevel();
    int32_t get_LastLevel();

    // Clamped to the phase's limit; reaching it raises LevelsDone (level mode) or StarsFilled (star mode).
    void SetProgress(int32_t value);
    // Both raise their event even when the value stays.
    void SetStage(int32_t stage);
    void SetPosition(int32_t position);

    Tarvik::Action<int32_t>* ProgressChanged = nullptr;
    Tarvik::Action<MapChest*>* StarsFilled = nullptr;
    Tarvik::Action<MapChest*>* LevelsDone = nullptr;
    Tarvik::Action<int32_t>* PositionChanged = nullptr;
    Tarvik::Action<int32_t>* StageChanged = nullptr;
    int32_t LevelCount = 0;
    int32_t MaxStars = 0;
    bool StarMode = false;
    int32_t Id = 0;
    Tarvik::List<int32_t>* Levels = nullptr;
    int32_t Progress = 0;
    int32_t Stage = kLocked;
    int32_t Position = kAhead;
};

class MapChestTracker final : public Tarvik::Object
{
    TARVIK_CLASS(MapChestTracker, Tarvik::Object)

public:
    static constexpr int32_t StarsPerLevel = 3;
    static constexpr int32_t StepMilliseconds = 500;
    static constexpr const char* kOpenSound = "chest_unlock";
    static constexpr const char* kReportNameFormat = "chest_{0}";

    MapChestTracker() = default;
    void Construct(LevelProgressStore* store, RewardService* rewards, LevelSelectionController* selection,
                   PlayerProfile* playerProfile, Zorva::Kits::SignalBus* signalBus);

    int32_t get_ChapterIndex() { return ChapterIndex; }
    void set_ChapterIndex(int32_t value) { ChapterIndex = value; }
    void RegisterView(MapChestView* view);
    void Subscribe();
    void Unsubscribe();
    void ApplyPendingChange();
    bool FindViewPosition(int32_t levelId, ZorvaEngine::Vector3& position);
    ZorvaEngine::RectTransform* GetViewTransform(int32_t chestId);

    MapChest* CreateChest(int32_t id);
    int32_t CountCompleted(MapChest* chest);
    int32_t CountStars(MapChest* chest);
    void UpdateStage(MapChest* chest);
    void UpdatePosition(MapChest* chest);
    bool TryMarkReady(MapChest* chest);
    void MarkReady(MapChest* chest);
    MapChest* FindChest(int32_t levelId);
    int32_t GetStoredState(int32_t chestId);
    void OpenChest(int32_t levelId);
    void AnimateChest(int32_t levelId);
    void StartProgressAnimation(MapChest* chest, int32_t completed, int32_t stars);
    Tarvik::Async<> ProgressAnimation(MapChest* chest, int32_t completed, int32_t stars);
    void OnStarsChanged(StarsChange* change);
    void OnLevelsDone(MapChest* chest);
    void OnChestClicked(MapChest* chest);

    int32_t ChapterIndex = 0;
    PlayerProfile* profile = nullptr;
    Zorva::Kits::SignalBus* bus = nullptr;
    Tarvik::Dictionary<int32_t, MapChest*>* chests = nullptr;
    Tarvik::Dictionary<int32_t, MapChestView*>* views = nullptr;
    LevelProgressStore* levelStore = nullptr;
    RewardService* rewardService = nullptr;
    LevelSelectionController* levelSelection = nullptr;
    int32_t pendingLevel = 0;
    bool pending = false;
    // Where the chest entries come from: the chapter's economy content.
    ChapterEconomy* (*loadEconomy)(int32_t chapter) = nullptr;

private:
    Tarvik::Action<MapChest*>* m_ReadyHandler = nullptr;
    Tarvik::Action<MapChest*>* m_DoneHandler = nullptr;
    Tarvik::Action<MapChest*>* m_ClickHandler = nullptr;
};
} // namespace Game
