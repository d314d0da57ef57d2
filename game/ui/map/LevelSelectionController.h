#pragma once
// The chapter map's level buttons as one service: remembers where each level's button stood (for the whole
// run, first position kept), holds the buttons of the shown map by level number, sets their locked and current
// states from the level progress, opens the level popup (window 4) on a click, keeps the last stars gain for
// the map to animate, and stands quest markers on levels that still need playing.

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class Component;
}

namespace Game
{
class ChapterMapView;
class KeyedObjectMap;
class PopupService;
class LevelButton;
class LevelInfo;
class LevelProgressStore;
class StarsChange;

// The quests' markers on the map: told which chapter comes, then handed its map. Bound by its interface by
// whoever provides the quests; without a binding the map shows no quest markers.
class IQuestMarkers
{
    TARVIK_INTERFACE(IQuestMarkers)

public:
    virtual void PrepareMarkers(int32_t chapter) = 0;
    virtual void AttachMarkers(ChapterMapView* map) = 0;

protected:
    ~IQuestMarkers() = default;
};

class LevelSelectionController final : public Tarvik::Object
{
    TARVIK_CLASS(LevelSelectionController, Tarvik::Object)

public:
    static constexpr int32_t kLevelWindow = 4;
    static constexpr const char* kMarkerPath = "Map/QuestMarker";

    LevelSelectionController() = default;
    LevelSelectionController(LevelProgressStore* store, PopupService* windows) { Construct(store, windows); }
    void Construct(LevelProgressStore* progressStore, PopupService* windowMap);

    void OnStarsChanged(StarsChange* change);
    // False without a gain waiting (a blank change is given out then).
    bool TryGetPendingStarsChange(StarsChange*& change);
    void RegisterLevelButton(LevelButton* button);
    void RefreshLevelButton(LevelButton* button);
    // Every shown button again, after the menu's presentations.
    void RefreshLevelButtons();
    void UnregisterLevelButton(LevelButton* button);
    bool TryGetLevelPosition(int32_t levelId, ZorvaEngine::Vector3& position);
    // The shown map's button of that level id, or null.
    LevelButton* FindButton(int32_t levelId);
    void Clear();
    void OnLevelButtonClicked(LevelInfo* info);
    void PrepareQuestMarkers(int32_t chapter);
    void AttachQuestMarkers(ChapterMapView* map);
    // Marks the levels of the id range that still need playing.
    void MarkLevels(Tarvik::List<int32_t>* ids);
    Tarvik::List<ZorvaEngine::Component*>* EnsureMarkerPool(int32_t count);

    // Shared by every instance for the whole run.
    static Tarvik::Dictionary<int32_t, ZorvaEngine::Vector3>* Positions();
    static Tarvik::Dictionary<int32_t, LevelButton*>* Buttons();
    // Forgets both tables (tests start afresh).
    static void ResetTables();

    LevelProgressStore* store = nullptr;
    // An IQuestMarkers, taken from the container on first use when it binds one.
    Tarvik::Object* questMarkers = nullptr;
    KeyedObjectMap* windows = nullptr;
    StarsChange* pendingChange = nullptr;
    Tarvik::List<ZorvaEngine::Component*>* markerPool = nullptr;

private:
    IQuestMarkers* QuestMarkers();

    Tarvik::Action<StarsChange*>* m_StarsHandler = nullptr;
    Tarvik::Action<LevelInfo*>* m_ClickHandler = nullptr;
    static Tarvik::Dictionary<int32_t, ZorvaEngine::Vector3>* s_Positions;
    static Tarvik::Dictionary<int32_t, LevelButton*>* s_Buttons;
};
} // namespace Game
