/*
 * Holds the player's saved state in one data object and is the place where game code reads and
 * changes it. Construction finds a store and loads the document, which is then either completed
 * and migrated or replaced by a default one. A typical setter changes the data and then saves,
 * which serializes the whole document again and hands it to the store. Some changes also raise an
 * event, and a few touch memory only and reach the store with the next save. The advertising
 * identifier arrives separately through a callback.
 */
#include "game/boot/profile/PlayerProfile.h"

#include "game/boot/ServerTime.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/LevelIds.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/GameTime.h"
#include "game/ui/shop/GameItem.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Equality.h"
#include "Tarvik/Guid.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

namespace Game
{
namespace
{
using Tarvik::DateTime;

// The default document's regeneration start lies this far back (0:05:01).
constexpr int64_t kRegenStartBackTicks = 301 * DateTime::kTicksPerSecond;
constexpr int64_t kMinuteTicks = 60 * DateTime::kTicksPerSecond;
// RandomEnumValue takes its range from this array's size, so a group added here joins the draw
// without further changes.
constexpr TestGroup kTestGroups[] = {TestGroup::A, TestGroup::B};

// One settings object for every load and save, in static memory (which the collector scans): nothing changes
// it after it is made.
Zorva::Kits::JsonSerializerSettings* ProfileSettings()
{
    // Built on the first call and then shared. Load and Save must use the same settings, so that
    // type information written on saving is understood on loading.
    static Zorva::Kits::JsonSerializerSettings* const s_Settings = []
    {
        auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
        settings->set_TypeNameHandling(Zorva::Kits::TypeNameHandling::Auto);
        return settings;
    }();
    return s_Settings;
}

// An already-ended window: started two minutes and ended one minute before `end + 1 minute`, as plain dates.
TimeWindow* EndedWindow(DateTime start, DateTime end)
{
    // With both arguments at 12:00 the window runs from 11:58 to 11:59, so it is over from the
    // moment it is made.
    auto* window = Tarvik::New<TimeWindow>();
    window->Start = DateTime::FromTicks(start.Ticks() - 2 * kMinuteTicks, DateTime::kUnspecified);
    window->End = DateTime::FromTicks(end.Ticks() - kMinuteTicks, DateTime::kUnspecified);
    window->Count = 0;
    return window;
}

Tarvik::String* NewUserId()
{
    return Tarvik::Guid::NewGuid().ToString();
}
} // namespace

// Members created here have a usable value even when the document being read does not mention
// them. Quests, Prompt, Slots and Boosts are not among them; CreateDefault, FillMissing and
// MigrateLegacy supply those.
PlayerProfileData::PlayerProfileData()
    : ClaimedChapterRewards(Tarvik::New<Tarvik::List<int32_t>>()),
      BonusBoxStatuses(Tarvik::New<Tarvik::List<BonusBoxStatus*>>()),
      MarkedItemIds(Tarvik::New<Tarvik::List<int32_t>>()), Boosters(Tarvik::New<BoosterInventory>()),
      Selection(Tarvik::New<UnitSelection>()), UnitUpgrades(Tarvik::New<UnitUpgradeProgress>()),
      SlotValues(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()),
      Totals(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()), SeenComics(Tarvik::New<Tarvik::List<int32_t>>()),
      FeaturedRecords(Tarvik::New<Tarvik::List<FeaturedRecord*>>())
{
    // Chapter 0 counts as claimed from the start, so IsChapterRewardClaimed(0) is true on new
    // data.
    ClaimedChapterRewards->Add(0);
}

Tarvik::String* PlayerProfileData::ToString()
{
    return Tarvik::String::New("Energy: " + std::to_string(Energy) + " Coins: " + std::to_string(Coins) +
                               " EnergyRegenStart: " + std::to_string(EnergyRegenStart.Ticks()));
}

// Delegates with no store, which makes the main constructor ask ProfileStore for one.
PlayerProfile::PlayerProfile() : PlayerProfile(nullptr) {}

PlayerProfile::PlayerProfile(ProfileStore* store) : Data(Tarvik::New<PlayerProfileData>()), Store(store)
{
    // The store has to be settled before Load, which reads from it and may write to it.
    if (Store == nullptr)
        Store = ProfileStore::Resolve();
    Load();
    // Play resumes in the highest chapter reached, whatever current chapter was saved. This must
    // follow Load, which replaces Data.
    Data->CurrentChapter = Data->MaxChapter;
}

// Null text from the store means there is no document yet, and a default one is made and saved at
// once. Text that deserializes to null is an error instead, so an existing file is not overwritten
// with a fresh profile.
void PlayerProfile::Load()
{
    if (Tarvik::String* text = Tarvik::Ref<ProfileStore>(Store)->Read(SavedDocument::Profile))
    {
        auto* loaded = Zorva::Kits::JsonConvert::DeserializeObject<PlayerProfileData>(text, ProfileSettings());
        if (loaded == nullptr)
            Tarvik::Throw<Tarvik::FormatException>("The profile file holds no profile.");
        // Assigned only after the null check, so a failed load leaves the previous data in place.
        Data = loaded;
        Migrate();
    }
    else
    {
        Data = CreateDefault();
        Save();
    }
    RequestAdvertisingId();
}

// Writes the complete document on every call, so a caller making several changes should finish
// them first and save once. The text buffer is shared by all instances, so two saves must not
// overlap.
void PlayerProfile::Save()
{
    // The profile's text, in room kept from save to save.
    static std::string s_Text;
    Zorva::Kits::JsonConvert::SerializeUtf8(Data, nullptr, ProfileSettings(), s_Text);
    Tarvik::Ref<ProfileStore>(Store)->Write(SavedDocument::Profile, s_Text);
}

// FillMissing has to run first, because MigrateLegacy uses Quests without a null check. The final
// save stores the filled and converted values, among them the zeroed LastLevelCompleted that marks
// the level conversion as done.
void PlayerProfile::Migrate()
{
    FillMissing();
    MigrateLegacy();
    Save();
}

// Supplies members that a loaded document left null and corrects chapters that cannot be shown.
// Values already present are kept, apart from those chapters.
void PlayerProfile::FillMissing()
{
    if (Data->Quests == nullptr)
        Data->Quests = Tarvik::New<QuestProgress>();
    // The zero value stands for no group drawn yet. Once Migrate has saved the drawn group, later
    // loads keep it.
    if (Data->Group == TestGroup{})
        Data->Group = RandomEnumValue();
    if (Data->MarkedItemIds == nullptr)
        Data->MarkedItemIds = Tarvik::New<Tarvik::List<int32_t>>();
    if (Data->Prompt == nullptr)
        Data->Prompt = Tarvik::New<PromptCounter>();
    if (Data->Totals == nullptr)
        Data->Totals = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    if (Data->SlotValues == nullptr)
        Data->SlotValues = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    // A chapter below 0 or one the content does not list has no map to show: the start would fall back
    // chapter by chapter and never reach the menu.
    // A profile read without a persistent data path (kept in memory) has no saved manifest to ask.
    const bool listed = !ZorvaEngine::Application::get_persistentDataPath()->ToUtf8().empty() &&
                        ContentCache::ManifestExists();
    // Without a manifest to ask, only negative chapters are rejected. With one, an unlisted
    // chapter goes back to 0, not to the nearest listed one: 4 becomes 0 even if 3 exists.
    const auto known = [listed](int32_t chapter)
    { return chapter >= 0 && (!listed || ContentCache::HasChapterEntry(chapter)); };
    if (!known(Data->MaxChapter))
        Data->MaxChapter = 0;
    if (!known(Data->CurrentChapter))
        Data->CurrentChapter = 0;
    if (Data->SeenComics == nullptr)
        Data->SeenComics = Tarvik::New<Tarvik::List<int32_t>>();
    if (Data->FeaturedRecords == nullptr)
        Data->FeaturedRecords = Tarvik::New<Tarvik::List<FeaturedRecord*>>();
    if (Data->Boosters->Announced == nullptr)
        Data->Boosters->Announced = Tarvik::New<Tarvik::List<BoosterKey>>();
    if (Data->UserId == nullptr)
        Data->UserId = NewUserId();
    if (Data->AdvertisingId == nullptr)
        RequestAdvertisingId();
    if (Data->SecondaryOfferWindow == nullptr)
    {
        // The clock is synchronized before it is read, and the same instant serves for both ends
        // of the window.
        ServerTime::Sync();
        const DateTime now = GameTime::Now();
        Data->SecondaryOfferWindow = EndedWindow(now, now);
    }
}

void PlayerProfile::MigrateLegacy()
{
    if (Data->LegacyBonusBoxes != nullptr)
    {
        Data->BonusBoxStatuses->AddRange(LevelIds::MigrateLegacyGroups(Data->LegacyBonusBoxes));
        Data->LegacyBonusBoxes->Clear();
    }
    // A positive old number is the sign that the level data still has the old form. It is set to 0
    // below, so the next load skips this block.
    if (Data->LastLevelCompleted > 0)
    {
        // Old number 37 becomes chapter 2, level 2. The quest levels are converted in the same
        // pass, so both end up in one numbering.
        Data->LastLevelUnlocked = LevelIds::FromLegacyNumber(Data->LastLevelCompleted);
        Data->LastLevelCompleted = 0;
        auto* converted = Tarvik::New<Tarvik::List<int32_t>>();
        // Converted into a new list that then replaces the old one; order and length stay the
        // same.
        for (int32_t i = 0; i < Data->Quests->LevelIds->Count(); ++i)
            converted->Add(LevelIds::FromLegacyNumber((*Data->Quests->LevelIds)[i]));
        Data->Quests->LevelIds = converted;
    }
    if (Data->Slots == nullptr)
        Data->Slots = Tarvik::New<QuestSlots>();
    if (Data->Boosts == nullptr)
        Data->Boosts = Tarvik::New<ActiveBoosts>();
    const int32_t maxChapter = Data->MaxChapter;
    // If the highest chapter is not in the claimed list, the whole run up to it is added: 3 adds
    // 0, 1, 2 and 3. Numbers already present are repeated, which makes no difference to the
    // Contains test.
    if (maxChapter > 0 && !Data->ClaimedChapterRewards->Contains(maxChapter))
        for (int32_t chapter = 0; chapter <= maxChapter; ++chapter)
            Data->ClaimedChapterRewards->Add(chapter);
}

// Returns a separate object and leaves Data alone; Load assigns and saves it. The advertising
// identifier is not set here, since it comes later through the callback.
PlayerProfileData* PlayerProfile::CreateDefault()
{
    const DateTime now = GameTime::Now();
    auto* data = Tarvik::New<PlayerProfileData>();
    data->UserId = NewUserId();
    data->Energy = kStartEnergy;
    data->Coins = kStartCoins;
    data->EnergyRegenStart = now.AddTicks(-kRegenStartBackTicks);
    // No level is unlocked yet. ToLegacyNumber passes values of 0 or less through, so
    // get_CurrentLevel reports -1 as well.
    data->LastLevelUnlocked = -1;
    data->PrimaryOfferWindow = EndedWindow(now, now);
    data->SecondaryOfferWindow = EndedWindow(now, now);
    data->LegacyBonusBoxes = Tarvik::New<Tarvik::List<int32_t>>();
    data->RewardCycleIndex = -1;
    data->RewardCycleDone = 1;
    data->Quests = Tarvik::New<QuestProgress>();
    data->Prompt = Tarvik::New<PromptCounter>();
    data->Slots = Tarvik::New<QuestSlots>();
    data->Boosts = Tarvik::New<ActiveBoosts>();
    data->Group = RandomEnumValue();
    return data;
}

TestGroup PlayerProfile::RandomEnumValue()
{
    // Seeded from the clock without disturbing the engine's own random sequence.
    const ZorvaEngine::Random::State saved = ZorvaEngine::Random::get_state();
    // The seed is the millisecond part alone, 0 to 999. The saved state must be put back after the
    // draw, or later users of the engine's random, such as NameGenerator, would continue from this
    // small seed.
    ZorvaEngine::Random::InitState(TimeSource::Get().LocalNow().Millisecond());
    const int32_t index = ZorvaEngine::Random::Range(0, static_cast<int32_t>(std::size(kTestGroups)));
    ZorvaEngine::Random::set_state(saved);
    return kTestGroups[index];
}

// The answer is delivered to OnAdvertisingId, so callers must not count on the identifier being
// set when this returns.
void PlayerProfile::RequestAdvertisingId()
{
    ZorvaEngine::Application::RequestAdvertisingIdentifierAsync(
        Tarvik::Delegate<void(Tarvik::String*, bool, Tarvik::String*)>::Create<
            ZorvaEngine::Application::AdvertisingIdentifierCallback>(this, &PlayerProfile::OnAdvertisingId));
}

// Accepts the answer only when the error is null or empty; otherwise the identifier already held
// stays. The new value is not saved here and reaches the store with the next save.
void PlayerProfile::OnAdvertisingId(Tarvik::String* id, bool trackingEnabled, Tarvik::String* error)
{
    // The error is named only when there is one, so a plain answer does not read as a failure.
    const std::string failure = error != nullptr ? error->ToUtf8() : std::string();
    ZorvaEngine::Debug::Log(Tarvik::String::New("Advertising identifier: " + (id ? id->ToUtf8() : std::string()) +
                                                " tracking: " + (trackingEnabled ? "on" : "off") +
                                                (failure.empty() ? std::string() : " error: " + failure)));
    if (error != nullptr && error->Length() > 0)
        return;
    if (!Tarvik::String::Equals(id, Data->AdvertisingId))
        Data->AdvertisingId = id;
}

// Stores the value as given, with no range check and no event. The other plain setters below work
// the same way.
void PlayerProfile::SetEnergy(int32_t value)
{
    Data->Energy = value;
    Save();
}

void PlayerProfile::SetEnergyRegenStart(DateTime value)
{
    Data->EnergyRegenStart = value;
    Save();
}

void PlayerProfile::SetLastLevelUnlocked(int32_t value)
{
    Data->LastLevelUnlocked = value;
    Save();
}

// The caller's window object itself is kept, so changing it afterwards changes the profile, and
// the next save writes that change.
void PlayerProfile::SetPrimaryOfferWindow(TimeWindow* window)
{
    Data->PrimaryOfferWindow = window;
    Save();
}

void PlayerProfile::SetSecondaryOfferWindow(TimeWindow* window)
{
    Data->SecondaryOfferWindow = window;
    Save();
}

void PlayerProfile::SetRewardCycleData(ProgressSnapshot* record)
{
    Data->RewardCycle = record;
    Save();
}

void PlayerProfile::SetRewardCycleIndex(int32_t value)
{
    Data->RewardCycleIndex = value;
    Save();
}

void PlayerProfile::SetRewardCycleDone(int32_t value)
{
    Data->RewardCycleDone = value;
    Save();
}

void PlayerProfile::SetUnlimitedEnergy(UnlimitedEnergy* record)
{
    Data->Unlimited = record;
    Save();
}

void PlayerProfile::SetCoins(int32_t value)
{
    Data->Coins = value;
    Save();
    // Raised after the save, so listeners find the new balance both in Data and in the store.
    Raise(CoinsChanged);
}

// The amount is added unchecked: a negative one lowers the balance, and nothing stops it at zero.
// Callers must check that the player can pay.
void PlayerProfile::AddCoins(int32_t amount)
{
    Data->Coins += amount;
    Save();
    Raise(CoinsChanged);
}

// Asking also counts: the first call on a new day raises the number, and repeats on that day
// return it unchanged. With 45 stored and today being day 46, the count grows by one. The change
// is written by the next save.
int32_t PlayerProfile::GetDaysPlayed()
{
    const int32_t today = TimeSource::Get().LocalNow().DayOfYear();
    if (Data->LastPlayDayOfYear != today)
    {
        Data->DaysPlayed += 1;
        Data->LastPlayDayOfYear = today;
    }
    return Data->DaysPlayed;
}

void PlayerProfile::SetCurrentChapter(int32_t chapter)
{
    // The highest chapter only rises. With a maximum of 3, choosing 2 changes just the current
    // chapter, while choosing 4 changes both.
    if (Data->MaxChapter < chapter)
    {
        Data->MaxChapter = chapter;
        // Listeners run before the current chapter is updated and before the save, so they see the
        // new maximum beside the old current chapter.
        Raise(MaxChapterRaised);
    }
    Data->CurrentChapter = chapter;
    Save();
}

// A missing window is replaced by one that has already ended and is kept in Data, so later calls
// return the same object. Nothing is saved here.
TimeWindow* PlayerProfile::GetPrimaryOfferWindow()
{
    if (Data->PrimaryOfferWindow == nullptr)
        Data->PrimaryOfferWindow = EndedWindow(GameTime::Now(), TimeSource::Get().UtcNow());
    return Data->PrimaryOfferWindow;
}

bool PlayerProfile::IsChapterRewardClaimed(int32_t chapter)
{
    return Data->ClaimedChapterRewards->Contains(chapter);
}

void PlayerProfile::ClaimChapterReward(int32_t chapter)
{
    Data->ClaimedChapterRewards->Add(chapter);
    Save();
}

// Gives the position in the whole game instead of the packed identifier: 2002 is reported as 37.
int32_t PlayerProfile::get_CurrentLevel()
{
    return LevelIds::ToLegacyNumber(Data->LastLevelUnlocked);
}

// Returns the first record with this id, or null when there is none, so callers must check.
FeaturedRecord* PlayerProfile::GetFeaturedRecord(int32_t id)
{
    // A stored list may hold null entries: they are no record.
    for (FeaturedRecord* record : *Data->FeaturedRecords)
        if (record != nullptr && record->Id == id)
            return record;
    return nullptr;
}

// A repeated id returns early, which keeps the list free of duplicates and avoids a needless
// write. AddMarkedItemId follows the same rule.
void PlayerProfile::MarkComicSeen(int32_t id)
{
    if (Data->SeenComics->Contains(id))
        return;
    Data->SeenComics->Add(id);
    Save();
}

void PlayerProfile::AddMarkedItemId(int32_t id)
{
    if (Data->MarkedItemIds->Contains(id))
        return;
    Data->MarkedItemIds->Add(id);
    Save();
}

// A known box changes state only and keeps its chapter. An unknown one is added under the current
// chapter, because the caller passes none.
void PlayerProfile::MarkBonusBoxClaimed(int32_t id)
{
    for (int32_t i = 0; i < Data->BonusBoxStatuses->Count(); ++i)
        if ((*Data->BonusBoxStatuses)[i]->Id == id)
        {
            (*Data->BonusBoxStatuses)[i]->State = BonusBoxStatus::kClaimed;
            Save();
            return;
        }
    Data->BonusBoxStatuses->Add(Tarvik::New<BonusBoxStatus>(id, Data->CurrentChapter, BonusBoxStatus::kClaimed));
    Save();
}

// The chapter argument matters only for a box that is not in the list yet; a known box keeps the
// chapter it has.
void PlayerProfile::MarkBonusBoxEarned(int32_t id, int32_t chapter)
{
    for (int32_t i = 0; i < Data->BonusBoxStatuses->Count(); ++i)
        if ((*Data->BonusBoxStatuses)[i]->Id == id)
        {
            (*Data->BonusBoxStatuses)[i]->State = BonusBoxStatus::kEarned;
            Save();
            return;
        }
    Data->BonusBoxStatuses->Add(Tarvik::New<BonusBoxStatus>(id, chapter, BonusBoxStatus::kEarned));
    Save();
}

void PlayerProfile::AddBoosters(int32_t kind, int32_t count, int32_t tier)
{
    // Boosters are added one unit at a time. A count of 0 or less adds nothing but still raises
    // the event and saves, which is why AddItems filters such counts first.
    for (int32_t i = 0; i < count; ++i)
        Data->Boosters->Add(kind, tier);
    Raise(InventoryChanged);
    Save();
}

void PlayerProfile::RemoveBooster(Booster* booster)
{
    if (booster == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("booster");
    // The booster object serves only to name a kind and tier; one unit of that pair is removed.
    Data->Boosters->RemoveOne(booster->get_Kind(), booster->get_Tier());
    Save();
}

// The list is kept as passed and must not be null, because GetEquippedBoosters asks it for its
// count without a check.
void PlayerProfile::SetEquippedBoosters(Tarvik::List<BoosterKey>* keys)
{
    Data->Boosters->Equipped = keys;
    Raise(InventoryChanged);
    Save();
}

// The result has one entry for each equipped key, in the same order. A key whose booster Find does
// not return leaves a null in its place, so callers must expect gaps.
Tarvik::List<Booster*>* PlayerProfile::GetEquippedBoosters()
{
    auto* result = Tarvik::New<Tarvik::List<Booster*>>();
    Tarvik::List<BoosterKey>* equipped = Data->Boosters->Equipped;
    for (int32_t i = 0; i < equipped->Count(); ++i)
        result->Add(Data->Boosters->Find((*equipped)[i].Kind, (*equipped)[i].Tier));
    return result;
}

int32_t PlayerProfile::GetBoosterCount(int32_t kind, int32_t tier)
{
    Booster* booster = Data->Boosters->Find(kind, tier);
    return booster != nullptr ? booster->get_Count() : 0;
}

// Changes memory only; the mark is written by whichever save comes next.
void PlayerProfile::MarkBoosterSeen(int32_t kind, int32_t tier)
{
    Data->Boosters->Seen->Add(BoosterKey{kind, tier});
}

bool PlayerProfile::IsBoosterSeen(int32_t kind, int32_t tier)
{
    return BoosterInventory::Contains(Data->Boosters->Seen, kind, tier);
}

namespace
{
// The count is taken at the moment of the call, so the item does not follow later changes to the
// booster. The booster must not be null; both callers check.
GameItem* ItemOf(Booster* booster)
{
    return Tarvik::New<GameItem>(booster->get_Kind(), booster->get_Tier(), booster->get_Count());
}
} // namespace

Tarvik::List<GameItem*>* PlayerProfile::get_OwnedItems()
{
    auto* items = Tarvik::New<Tarvik::List<GameItem*>>();
    Tarvik::List<Booster*>* owned = Data->Boosters->Owned;
    for (int32_t i = 0; i < owned->Count(); ++i)
        if ((*owned)[i] != nullptr)
            items->Add(ItemOf((*owned)[i]));
    return items;
}

// Unlike GetEquippedBoosters, this drops the gaps, so a position in the result need not match the
// position in the equipped list.
Tarvik::List<GameItem*>* PlayerProfile::GetLoadoutItems()
{
    auto* items = Tarvik::New<Tarvik::List<GameItem*>>();
    Tarvik::List<Booster*>* equipped = GetEquippedBoosters();
    for (int32_t i = 0; i < equipped->Count(); ++i)
        if ((*equipped)[i] != nullptr)
            items->Add(ItemOf((*equipped)[i]));
    return items;
}

// The level of an item and the tier of a booster are the same number, passed on unchanged.
void PlayerProfile::AddItems(int32_t kind, int32_t count, int32_t level)
{
    if (count > 0)
        AddBoosters(kind, count, level);
}

// Uses up one unit, whatever count the item carries. If the kind and level are not owned, nothing
// changes and nothing is saved.
void PlayerProfile::ConsumeItem(GameItem* item)
{
    Tarvik::Ref<GameItem> used(item);
    if (Data->Boosters->Find(used->get_Kind(), used->get_Level()) == nullptr)
        return;
    Data->Boosters->RemoveOne(used->get_Kind(), used->get_Level());
    Save();
}

bool PlayerProfile::IsUnlockAnnounced(int32_t kind, int32_t level)
{
    return BoosterInventory::Contains(Data->Boosters->Announced, kind, level);
}

// Adds the pair only once and does not save, so the mark waits for the next save.
void PlayerProfile::MarkUnlockAnnounced(int32_t kind, int32_t level)
{
    if (!IsUnlockAnnounced(kind, level))
        Data->Boosters->Announced->Add(BoosterKey{kind, level});
}

// Replaces the whole dictionary instead of merging. Null is refused, so SlotValues stays usable
// after the call.
void PlayerProfile::SetSlotValues(Tarvik::Dictionary<int32_t, int32_t>* values)
{
    if (values == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("values");
    Data->SlotValues = values;
    Save();
}

void PlayerProfile::AddTallies(Tarvik::Dictionary<int32_t, int32_t>* tallies)
{
    AddToTotals(tallies);
    Save();
}

// Does not save, so that AddLevelRewards can put totals and coins into one write; callers must
// save afterwards.
void PlayerProfile::AddToTotals(Tarvik::Dictionary<int32_t, int32_t>* tallies)
{
    if (tallies == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("tallies");
    for (auto& pair : *tallies)
    {
        int32_t total = 0;
        Data->Totals->TryGetValue(pair.key, total);
        // Summed in 64 bits and then clamped, so a total stops at the limit instead of wrapping:
        // 2147483640 plus 100 is stored as 2147483647. A key not seen before starts from 0.
        const int64_t sum = static_cast<int64_t>(total) + pair.value;
        Data->Totals->Set(pair.key, static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
    }
}

// Totals and coins go out in a single save, so the store does not receive one without the other.
// Null tallies throw before the coins are touched.
void PlayerProfile::AddLevelRewards(Tarvik::Dictionary<int32_t, int32_t>* tallies, int32_t coins)
{
    AddToTotals(tallies);
    Data->Coins += coins;
    Save();
    Raise(CoinsChanged);
}

void PlayerProfile::AddUnitCards(Tarvik::Dictionary<int32_t, int32_t>* cardsByUnit)
{
    if (cardsByUnit == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("cardsByUnit");
    // GetEntry is relied on to give an entry for every unit id passed in. The save comes once,
    // after the last unit.
    for (auto& pair : *cardsByUnit)
        Data->UnitUpgrades->GetEntry(pair.key)->Cards += pair.value;
    Save();
}

// The card count restarts at 0 whatever it was, and nothing here checks whether there were enough
// cards; the caller decides that. The event follows the save, so listeners read the new level.
void PlayerProfile::UpgradeUnit(int32_t unitId)
{
    UnitUpgradeEntry* entry = Data->UnitUpgrades->GetEntry(unitId);
    entry->Level += 1;
    entry->Cards = 0;
    Save();
    Raise(UnitUpgraded);
}

void PlayerProfile::SetUnitSelectionKey(Tarvik::String* key)
{
    Data->Selection->Key = key;
    Save();
}

void PlayerProfile::set_PlayerName(Tarvik::String* name)
{
    Data->PlayerName = name;
    Save();
}

// A negative id is ignored without an error or a save. SetUnitSelectionValue treats negative
// values the same way.
void PlayerProfile::set_AvatarId(int32_t id)
{
    if (id < 0)
        return;
    Data->AvatarId = id;
    Save();
}

void PlayerProfile::SetUnitSelectionValue(int32_t value)
{
    if (value < 0)
        return;
    Data->Selection->Value = value;
    Save();
}

void PlayerProfile::AddQuestProgress(int32_t questId, int32_t levelId)
{
    Data->Quests->QuestIds->Add(questId);
    // A level of -1 means the quest has no level to record. The two lists can therefore differ in
    // length, and equal positions need not belong together.
    if (levelId != -1)
        Data->Quests->LevelIds->Add(levelId);
    Save();
}

void PlayerProfile::IncrementPromptCount()
{
    Data->Prompt->Count += 1;
    Save();
}

// Only the count restarts; the done flag has its own setter and stays as it is.
void PlayerProfile::ResetPromptCount()
{
    Data->Prompt->Count = 0;
    Save();
}

void PlayerProfile::SetPromptDone(bool done)
{
    Data->Prompt->Done = done;
    Save();
}

// Keys are unique among active boosts, while several boosts may share a kind. A second boost with
// a key already in use is logged and dropped, with no save and no event.
void PlayerProfile::AddActiveBoost(ActiveBoost* boost)
{
    if (boost == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("boost");
    Tarvik::List<ActiveBoost*>* items = Data->Boosts->Items;
    // Keys are compared as values through the comparer, since a key read back from the document is
    // a different object from the one a caller holds.
    for (int32_t i = 0; i < items->Count(); ++i)
        if (Tarvik::EqualityComparer<Tarvik::Object*>::Equals((*items)[i]->Key, boost->Key))
        {
            ZorvaEngine::Debug::LogError(
                Tarvik::String::New("A boost of kind " + std::to_string(boost->Kind) + " with key " +
                                    (boost->Key != nullptr ? boost->Key->ToString()->ToUtf8() : std::string("null")) +
                                    " is active already"));
            return;
        }
    items->Add(boost);
    Save();
    Raise(ActiveBoostsChanged);
}

void PlayerProfile::RemoveActiveBoost(Tarvik::Object* key)
{
    Tarvik::List<ActiveBoost*>* items = Data->Boosts->Items;
    for (int32_t i = 0; i < items->Count(); ++i)
        if (Tarvik::EqualityComparer<Tarvik::Object*>::Equals((*items)[i]->Key, key))
        {
            // The loop must end here, because removal shifts the later entries. One removal is
            // enough, as AddActiveBoost refuses a second equal key.
            items->RemoveAt(i);
            break;
        }
    // Reached even when no key matched, so listeners must accept an event without an actual
    // change.
    Save();
    Raise(ActiveBoostsChanged);
}

// When several boosts share the kind, the one earliest in the list is returned; null means none is
// active.
ActiveBoost* PlayerProfile::FindActiveBoost(int32_t kind)
{
    Tarvik::List<ActiveBoost*>* items = Data->Boosts->Items;
    for (int32_t i = 0; i < items->Count(); ++i)
        if ((*items)[i]->Kind == kind)
            return (*items)[i];
    return nullptr;
}
} // namespace Game

using namespace Game;

namespace
{
// The field is marked obsolete but stays registered, because MigrateLegacy still takes the old
// number from it.
Tarvik::Object* LastLevelCompletedObsolete()
{
    return Tarvik::New<Tarvik::ObsoleteAttribute>(
        Tarvik::String::New("\nLastLevelCompleted is deprecated after migration to new level ID format.\n"
                            "Please use LastLevelUnlocked instead."));
}
Tarvik::Object* LegacyBonusBoxesObsolete()
{
    return Tarvik::New<Tarvik::ObsoleteAttribute>(Tarvik::String::New("Use BonusBoxStatuses instead"));
}
} // namespace

// Several registered names differ from the C++ members, such as UnitSelection for Selection,
// UnlimitedEnergy for Unlimited and TestGroup for Group. Renaming a member must leave its string
// alone, or code that looks fields up by name will no longer find it.
TARVIK_REGISTER(PlayerProfileData, kGameImage, "Game", "PlayerProfileData")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("UserId", &PlayerProfileData::UserId);
    r.Field("AdvertisingId", &PlayerProfileData::AdvertisingId);
    r.Field("Energy", &PlayerProfileData::Energy);
    r.Field("Coins", &PlayerProfileData::Coins);
    r.Field("EnergyRegenStart", &PlayerProfileData::EnergyRegenStart);
    r.Field("LastLevelUnlocked", &PlayerProfileData::LastLevelUnlocked);
    r.Field("CurrentChapter", &PlayerProfileData::CurrentChapter);
    r.Field("MaxChapter", &PlayerProfileData::MaxChapter);
    r.Field("ClaimedChapterRewards", &PlayerProfileData::ClaimedChapterRewards);
    r.Field("BonusBoxStatuses", &PlayerProfileData::BonusBoxStatuses);
    r.Field("MarkedItemIds", &PlayerProfileData::MarkedItemIds);
    r.Field("PrimaryOfferWindow", &PlayerProfileData::PrimaryOfferWindow);
    r.Field("SecondaryOfferWindow", &PlayerProfileData::SecondaryOfferWindow);
    r.Field("Boosters", &PlayerProfileData::Boosters);
    r.Field("UnitSelection", &PlayerProfileData::Selection);
    r.Field("UnitUpgrades", &PlayerProfileData::UnitUpgrades);
    r.Field("RewardCycleData", &PlayerProfileData::RewardCycle);
    r.Field("RewardCycleIndex", &PlayerProfileData::RewardCycleIndex);
    r.Field("RewardCycleDone", &PlayerProfileData::RewardCycleDone);
    r.Field("UnlimitedEnergy", &PlayerProfileData::Unlimited);
    r.Field("QuestProgress", &PlayerProfileData::Quests);
    r.Field("PromptCounter", &PlayerProfileData::Prompt);
    r.Field("QuestSlots", &PlayerProfileData::Slots);
    r.Field("ActiveBoosts", &PlayerProfileData::Boosts);
    r.Field("TestGroup", &PlayerProfileData::Group);
    r.Field("LastPlayDayOfYear", &PlayerProfileData::LastPlayDayOfYear);
    r.Field("DaysPlayed", &PlayerProfileData::DaysPlayed);
    r.Field("PlayerName", &PlayerProfileData::PlayerName);
    r.Field("AvatarId", &PlayerProfileData::AvatarId);
    r.Field("SlotValues", &PlayerProfileData::SlotValues);
    r.Field("Totals", &PlayerProfileData::Totals);
    r.Field("SeenComics", &PlayerProfileData::SeenComics);
    r.Field("FeaturedRecords", &PlayerProfileData::FeaturedRecords);
    r.Field("LastLevelCompleted", &PlayerProfileData::LastLevelCompleted)
        .Attribute<Tarvik::ObsoleteAttribute>(&LastLevelCompletedObsolete);
    r.Field("LegacyBonusBoxes", &PlayerProfileData::LegacyBonusBoxes)
        .Attribute<Tarvik::ObsoleteAttribute>(&LegacyBonusBoxesObsolete);
    r.Method("ToString", &PlayerProfileData::ToString);
}
TARVIK_REGISTER(PlayerProfile, kGameImage, "Game", "PlayerProfile")
{
    r.Constructor<>();
    // These two events are registered as private fields and reached through the add and remove
    // methods below; the other three are registered without that flag.
    r.Field("InventoryChanged", &PlayerProfile::InventoryChanged).Flags(Tarvik::FieldAttributes::Private);
    r.Field("ActiveBoostsChanged", &PlayerProfile::ActiveBoostsChanged).Flags(Tarvik::FieldAttributes::Private);
    r.Field("CoinsChanged", &PlayerProfile::CoinsChanged);
    r.Field("UnitUpgraded", &PlayerProfile::UnitUpgraded);
    r.Field("MaxChapterRaised", &PlayerProfile::MaxChapterRaised);
    r.Field("Data", &PlayerProfile::Data);
    r.Field("Store", &PlayerProfile::Store);
    r.Method("Load", &PlayerProfile::Load);
    r.Method("Save", &PlayerProfile::Save);
    r.Method("AddCoins", &PlayerProfile::AddCoins);
    r.Method("AddTallies", &PlayerProfile::AddTallies);
    r.Method("AddLevelRewards", &PlayerProfile::AddLevelRewards);
    r.Method("SetCoins", &PlayerProfile::SetCoins);
    r.Method("SetCurrentChapter", &PlayerProfile::SetCurrentChapter);
    r.Method("get_CurrentLevel", &PlayerProfile::get_CurrentLevel);
    r.Method("get_SeenComics", &PlayerProfile::get_SeenComics);
    r.Method("GetFeaturedRecord", &PlayerProfile::GetFeaturedRecord);
    r.Method("MarkComicSeen", &PlayerProfile::MarkComicSeen);
    r.Method("AddBoosters", &PlayerProfile::AddBoosters);
    r.Method("RemoveBooster", &PlayerProfile::RemoveBooster);
    r.Method("OnAdvertisingId", &PlayerProfile::OnAdvertisingId);
    r.Method("get_OwnedItems", &PlayerProfile::get_OwnedItems);
    r.Method("GetLoadoutItems", &PlayerProfile::GetLoadoutItems);
    r.Method("GetItemCount", &PlayerProfile::GetItemCount);
    r.Method("AddItems", &PlayerProfile::AddItems);
    r.Method("ConsumeItem", &PlayerProfile::ConsumeItem);
    r.Method("SetLoadout", &PlayerProfile::SetLoadout);
    r.Method("IsUnlockAnnounced", &PlayerProfile::IsUnlockAnnounced);
    r.Method("MarkUnlockAnnounced", &PlayerProfile::MarkUnlockAnnounced);
    r.Method("SetSlotValues", &PlayerProfile::SetSlotValues);
    r.Method("add_InventoryChanged", &PlayerProfile::add_InventoryChanged);
    r.Method("remove_InventoryChanged", &PlayerProfile::remove_InventoryChanged);
    r.Method("add_ActiveBoostsChanged", &PlayerProfile::add_ActiveBoostsChanged);
    r.Method("remove_ActiveBoostsChanged", &PlayerProfile::remove_ActiveBoostsChanged);
}
