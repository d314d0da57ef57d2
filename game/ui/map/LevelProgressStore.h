#pragma once
// The player's result of every level played: the best stars and the best score per level id, kept in
// "progressData.json" under the persistent data path and replaced whole after every change. It also answers
// the highest unlocked level (kept in the profile) and the level the chapter map last showed as current.
// Values only rise: an equal or lower result changes and saves nothing. An old "progress.json" with
// sequential level numbers is converted once at construction and deleted. A results file that does not
// read is kept aside as "progressData.json.unreadable" with one error line and the results start empty;
// other file and JSON errors reach the caller. Main thread only.

#include "game/ui/LevelProgressRecord.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class PlayerProfile;

class StarsChange final : public Tarvik::Object
{
    TARVIK_CLASS(StarsChange, Tarvik::Object)

public:
    StarsChange() = default;
    StarsChange(int32_t levelId, int32_t oldStars, int32_t newStars)
        : levelId(levelId), oldStars(oldStars), newStars(newStars)
    {
    }

    int32_t levelId = 0;
    int32_t oldStars = 0;
    int32_t newStars = 0;
};

class LevelProgressStore final : public Tarvik::Object
{
    TARVIK_CLASS(LevelProgressStore, Tarvik::Object)

public:
    static constexpr int32_t kUnread = -1;

    // The container's way: made empty, then Construct.
    LevelProgressStore() = default;
    explicit LevelProgressStore(PlayerProfile* profile) { Construct(profile); }
    // Converts an old file, then loads (or creates) the results file.
    void Construct(PlayerProfile* profile);

    int32_t get_MaxUnlockedLevel();
    int32_t get_ShownLevel();
    void SetShownLevel(int32_t id);
    void SetMaxUnlockedLevel(int32_t id);
    // Below the unlocked level nothing; otherwise raises the unlocked level and makes sure the level has a
    // record.
    void UnlockLevel(int32_t id);
    void UnlockFirstLevel();
    bool IsLevelBelowUnlocked(int32_t id) { return id < get_MaxUnlockedLevel(); }
    int32_t GetStars(int32_t id);
    bool IsLevelScored(int32_t id);
    int32_t GetTotalStars();
    // Appends a new level without events; raises the stars and the score of a known one.
    void SaveResult(int32_t id, int32_t stars, int32_t score);
    // Records the result and unlocks the next level: level 1 of the next chapter after a chapter's last level
    // (the largest level of the chapter's economy table).
    void CompleteLevel(int32_t id, int32_t stars, int32_t score);
    void Save();
    void Load();
    void MigrateLegacyFile();

    Tarvik::List<LevelProgressRecord*>* get_Results() { return results; }

    Tarvik::List<LevelProgressRecord*>* results = nullptr;
    Tarvik::Action<StarsChange*>* StarsChanged = nullptr;
    Tarvik::Action<int32_t>* ScoreGained = nullptr;
    int32_t unlockedCache = kUnread;
    int32_t shownCache = kUnread;
    bool shownIsPrevious = false;
    PlayerProfile* profile = nullptr;

private:
    LevelProgressRecord* Find(int32_t id);
    void RaiseStars(LevelProgressRecord* record, int32_t stars);
    void RaiseScore(LevelProgressRecord* record, int32_t score);
    static int32_t LastLevelOfChapter(int32_t chapter);
};
} // namespace Game
