/*
 * Holds the level results as one list in memory and mirrors it to disk as a whole. Construction
 * converts the old file first and then loads, since loading reads what the conversion wrote. A
 * finished level goes through CompleteLevel, which stores the result and then unlocks the
 * follower; that in turn adds an empty record for the newly opened level. The unlocked level
 * itself lives in the profile and is cached here. Gains on a known record are announced after they
 * are saved.
 */
#include "game/ui/map/LevelProgressStore.h"

#include "game/board/config/Economy.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/GameFiles.h"
#include "game/boot/profile/LevelIds.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/NumberUtil.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <climits>

namespace Game
{
namespace
{
using Records = Tarvik::List<LevelProgressRecord*>;

constexpr const char* kUnreadableSuffix = ".unreadable";

// Shared by Load and MigrateLegacyFile. Malformed text leaves here as an exception; Load handles
// the JSON kind, while the migration lets it pass to its caller. The result is never null, so
// callers can count it directly.
Records* ReadRecords(Tarvik::String* path)
{
    auto* list = Tarvik::Cast<Records>(Zorva::Kits::JsonConvert::DeserializeObject(
        Tarvik::File::ReadAllText(path), Records::StaticClass()->GetSystemType(), GameFiles::CreateJsonSettings()));
    // A file holding "null" reads as no list.
    return list != nullptr ? list : Tarvik::New<Records>();
}
} // namespace

void LevelProgressStore::Construct(PlayerProfile* owner)
{
    results = Tarvik::New<Records>();
    // Both caches go back to -1, so the next getter call asks the new owner's profile.
    unlockedCache = kUnread;
    shownCache = kUnread;
    profile = owner;
    // The order matters: Load replaces the list with the file's contents, so the converted results
    // must already be written by then.
    MigrateLegacyFile();
    Load();
}

int32_t LevelProgressStore::get_MaxUnlockedLevel()
{
    if (unlockedCache == kUnread)
        unlockedCache = profile->get_LastLevelUnlocked();
    return unlockedCache;
}

// Until SetShownLevel is called this starts from the same profile value as the unlocked level.
// Afterwards the two move apart: unlocking a level leaves the shown one where it was.
int32_t LevelProgressStore::get_ShownLevel()
{
    if (shownCache == kUnread)
        shownCache = profile->get_LastLevelUnlocked();
    return shownCache;
}

// The flag tells whether the map shows the level just before the unlocked one: with 8 cached as
// unlocked, showing 7 sets it and showing 8 or 6 clears it. The difference is taken in 64 bits so
// that extreme ids cannot overflow.
void LevelProgressStore::SetShownLevel(int32_t id)
{
    shownCache = id;
    // The field as it stands, unread or not.
    shownIsPrevious = static_cast<int64_t>(unlockedCache) - id == 1;
}

void LevelProgressStore::SetMaxUnlockedLevel(int32_t id)
{
    // Compares with the cache field, which is -1 until read. UnlockLevel fills it through the
    // getter before it calls here.
    if (unlockedCache >= id)
        return;
    // Only the lower bound has an effect on a 32-bit id: 0 or a negative id is stored as 1.
    id = std::clamp(id, 1, INT32_MAX);
    unlockedCache = id;
    profile->SetLastLevelUnlocked(id);
}

// An id equal to the unlocked level skips the raise but still reaches SaveResult, which is how the
// current level gets its record. For a level that has one, zero stars and zero score raise
// nothing, so nothing is written.
void LevelProgressStore::UnlockLevel(int32_t id)
{
    const int32_t unlocked = get_MaxUnlockedLevel();
    if (id < unlocked)
        return;
    if (id > unlocked)
        SetMaxUnlockedLevel(id);
    SaveResult(id, 0, 0);
}

void LevelProgressStore::UnlockFirstLevel()
{
    // Chapter 0, level 1, joined the same way as the ids in CompleteLevel.
    UnlockLevel(NumberUtil::ConcatInts(0, 1));
}

// Linear scan in which the first record with the id wins; null entries, which a file may contain,
// are skipped.
LevelProgressRecord* LevelProgressStore::Find(int32_t id)
{
    for (int32_t i = 0; i < results->Count(); ++i)
        if (LevelProgressRecord* record = (*results)[i]; record != nullptr && record->Level == id)
            return record;
    return nullptr;
}

int32_t LevelProgressStore::GetStars(int32_t id)
{
    LevelProgressRecord* record = Find(id);
    return record != nullptr ? record->Stars : 0;
}

// Having a record is not enough, because UnlockLevel adds one with score 0 before the level is
// played.
bool LevelProgressStore::IsLevelScored(int32_t id)
{
    LevelProgressRecord* record = Find(id);
    return record != nullptr && record->Best > 0;
}

// Looks the stars up again by id for each record, so the cost grows with the square of the record
// count.
int32_t LevelProgressStore::GetTotalStars()
{
    int32_t total = 0;
    for (int32_t i = 0; i < results->Count(); ++i)
        if (LevelProgressRecord* record = (*results)[i])
            total += GetStars(record->Level);
    return total;
}

// Stars and score rise independently. With 2 stars and 500 points stored, a result of 1 star and
// 900 points keeps the 2 stars, stores 900 and announces a gain of 400. If both rise, the file is
// written twice.
void LevelProgressStore::SaveResult(int32_t id, int32_t stars, int32_t score)
{
    if (LevelProgressRecord* record = Find(id))
    {
        RaiseStars(record, stars);
        RaiseScore(record, score);
        return;
    }
    results->Add(Tarvik::New<LevelProgressRecord>(id, stars, score));
    Save();
}

// The record is changed and saved before the event, so a handler that asks the store already gets
// the new stars. An equal value ends here without an event.
void LevelProgressStore::RaiseStars(LevelProgressRecord* record, int32_t stars)
{
    const int32_t old = record->Stars;
    if (old >= stars)
        return;
    record->Stars = stars;
    Save();
    if (Tarvik::Action<StarsChange*>* handlers = StarsChanged)
        handlers->Invoke(Tarvik::New<StarsChange>(record->Level, old, stars));
}

void LevelProgressStore::RaiseScore(LevelProgressRecord* record, int32_t score)
{
    const int32_t old = record->Best;
    if (old >= score)
        return;
    record->Best = score;
    Save();
    // Handlers get the increase, not the new best: 500 raised to 900 sends 400.
    if (Tarvik::Action<int32_t>* handlers = ScoreGained)
        handlers->Invoke(score - old);
}

// Takes the maximum, so the table need not be sorted. A missing or empty table gives 0.
int32_t LevelProgressStore::LastLevelOfChapter(int32_t chapter)
{
    int32_t last = 0;
    Tarvik::List<LevelEconomy*>* levels = ContentCache::LoadChapterKind3(chapter)->Levels;
    for (int32_t i = 0; levels != nullptr && i < levels->Count(); ++i)
        if (LevelEconomy* level = (*levels)[i])
            last = std::max(last, LevelIds::LevelOf(level->LevelId));
    return last;
}

// Suppose chapter 2 ends at level 15: finishing level 7 unlocks level 8 of chapter 2, finishing 15
// unlocks level 1 of chapter 3. Replaying an old level changes no unlock, since UnlockLevel
// ignores ids below the highest one.
void LevelProgressStore::CompleteLevel(int32_t id, int32_t stars, int32_t score)
{
    SaveResult(id, stars, score);
    const LevelRef split = LevelIds::Parse(id);
    if (split.level == LastLevelOfChapter(split.chapter))
        UnlockLevel(NumberUtil::ConcatInts(split.chapter + 1, 1));
    else
        UnlockLevel(NumberUtil::ConcatInts(split.chapter, split.level + 1));
}

// Uses the same JSON settings as ReadRecords; the two must stay matched or saved files will not
// read back.
void LevelProgressStore::Save()
{
    GameFiles::WriteReplacing(
        GameFiles::LevelProgressPath(),
        Zorva::Kits::JsonConvert::SerializeObject(results, GameFiles::CreateJsonSettings())->ToUtf8());
}

void LevelProgressStore::Load()
{
    Tarvik::String* path = GameFiles::LevelProgressPath();
    if (Tarvik::File::Exists(path))
    {
        // A file that does not read (cut by a run killed before saves were atomic, or changed by hand) must
        // not stop the start: it is kept aside for a look and the results start afresh; the unlocked level
        // lives in the profile and stays.
        Zorva::Kits::JsonException* unreadable = nullptr;
        try
        {
            results = ReadRecords(path);
            return;
        }
        catch (const Tarvik::ThrownException& e)
        {
            // Only JSON errors count as an unreadable file; anything else is thrown on unchanged.
            unreadable = Tarvik::As<Zorva::Kits::JsonException>(e.Get());
            if (unreadable == nullptr)
                throw;
        }
        Tarvik::String* aside = Tarvik::String::Concat(path, Tarvik::String::New(kUnreadableSuffix));
        // Must come before the Save below, which writes to this same path and would replace the
        // contents being kept.
        Tarvik::File::Move(path, aside, true);
        ZorvaEngine::Debug::LogError(Tarvik::String::New("The level progress could not be read and was kept as " +
                                                         aside->ToUtf8() + ": " + unreadable->GetMessage()->ToUtf8()));
    }
    // Reached when there was no file or when it was moved aside. Saving the empty list at once
    // gives the next start a file to read.
    results = Tarvik::New<Records>();
    Save();
}

void LevelProgressStore::MigrateLegacyFile()
{
    Tarvik::String* path = GameFiles::LegacyProgressPath();
    if (!Tarvik::File::Exists(path))
        return;
    Records* legacy = ReadRecords(path);
    auto* converted = Tarvik::New<Records>();
    // Stars and best score are copied as they are; only the level number is translated to an id.
    for (int32_t i = 0; i < legacy->Count(); ++i)
        if (LevelProgressRecord* record = (*legacy)[i])
            converted->Add(Tarvik::New<LevelProgressRecord>(LevelIds::FromLegacyNumber(record->Level), record->Stars,
                                                            record->Best));
    results = converted;
    // Written before the old file is deleted: if the run stops in between, the old file is still
    // there and the next start converts it again.
    Save();
    Tarvik::File::Delete(path);
}
} // namespace Game

TARVIK_REGISTER(Game::StarsChange, Game::kGameImage, "Game", "StarsChange")
{
    r.Constructor<int32_t, int32_t, int32_t>();
    r.Field("levelId", &Game::StarsChange::levelId);
    r.Field("oldStars", &Game::StarsChange::oldStars);
    r.Field("newStars", &Game::StarsChange::newStars);
}
// The strings are the names seen through registration, so renaming a C++ member does not change
// them. Construct carries the inject attribute, which marks it as the container's entry point.
TARVIK_REGISTER(Game::LevelProgressStore, Game::kGameImage, "Game", "LevelProgressStore")
{
    using Game::LevelProgressStore;
    r.Field("results", &LevelProgressStore::results);
    r.Field("StarsChanged", &LevelProgressStore::StarsChanged);
    r.Field("ScoreGained", &LevelProgressStore::ScoreGained);
    r.Field("unlockedCache", &LevelProgressStore::unlockedCache);
    r.Field("shownCache", &LevelProgressStore::shownCache);
    r.Field("shownIsPrevious", &LevelProgressStore::shownIsPrevious);
    r.Field("profile", &LevelProgressStore::profile);
    r.Method("Construct", &LevelProgressStore::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Method("get_MaxUnlockedLevel", &LevelProgressStore::get_MaxUnlockedLevel);
    r.Method("get_ShownLevel", &LevelProgressStore::get_ShownLevel);
    r.Method("SetShownLevel", &LevelProgressStore::SetShownLevel);
    r.Method("SetMaxUnlockedLevel", &LevelProgressStore::SetMaxUnlockedLevel);
    r.Method("UnlockLevel", &LevelProgressStore::UnlockLevel);
    r.Method("UnlockFirstLevel", &LevelProgressStore::UnlockFirstLevel);
    r.Method("IsLevelBelowUnlocked", &LevelProgressStore::IsLevelBelowUnlocked);
    r.Method("GetStars", &LevelProgressStore::GetStars);
    r.Method("IsLevelScored", &LevelProgressStore::IsLevelScored);
    r.Method("GetTotalStars", &LevelProgressStore::GetTotalStars);
    r.Method("SaveResult", &LevelProgressStore::SaveResult);
    r.Method("CompleteLevel", &LevelProgressStore::CompleteLevel);
    r.Method("Save", &LevelProgressStore::Save);
    r.Method("Load", &LevelProgressStore::Load);
    r.Method("MigrateLegacyFile", &LevelProgressStore::MigrateLegacyFile);
}
