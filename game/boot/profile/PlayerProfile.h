#pragma once
// The player's lasting state: identity, energy and coins, level and chapter progress, boosters, unit upgrades,
// offer timers, bonus boxes, quest bookkeeping and timed boosts. One document, one JSON file under the
// persistent data path, written whole after every change before the change returns. The file is replaced
// through a temporary file and a rename, so a run that dies mid-save leaves the previous profile readable.

#include "game/boot/profile/ProfileRecords.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>

namespace Game
{
class GameItem;
class ProfileStore;

class PlayerProfileData final : public Tarvik::Object
{
    TARVIK_CLASS(PlayerProfileData, Tarvik::Object)

public:
    PlayerProfileData();
    Tarvik::String* ToString() override;

    Tarvik::String* UserId = nullptr;
    Tarvik::String* AdvertisingId = nullptr;
    int32_t Energy = 0;
    int32_t Coins = 0;
    Tarvik::DateTime EnergyRegenStart{};
    int32_t LastLevelUnlocked = 0;
    int32_t CurrentChapter = 0;
    int32_t MaxChapter = 0;
    Tarvik::List<int32_t>* ClaimedChapterRewards = nullptr;
    Tarvik::List<BonusBoxStatus*>* BonusBoxStatuses = nullptr;
    Tarvik::List<int32_t>* MarkedItemIds = nullptr;
    TimeWindow* PrimaryOfferWindow = nullptr;
    TimeWindow* SecondaryOfferWindow = nullptr;
    BoosterInventory* Boosters = nullptr;
    UnitSelection* Selection = nullptr;
    UnitUpgradeProgress* UnitUpgrades = nullptr;
    // The points progress: its snapshot, the last level whose reward was claimed, and whether the reward of
    // the level reached last was claimed (1) or not (0).
    ProgressSnapshot* RewardCycle = nullptr;
    int32_t RewardCycleIndex = 0;
    int32_t RewardCycleDone = 1;
    UnlimitedEnergy* Unlimited = nullptr;
    QuestProgress* Quests = nullptr;
    PromptCounter* Prompt = nullptr;
    QuestSlots* Slots = nullptr;
    ActiveBoosts* Boosts = nullptr;
    TestGroup Group{};
    int32_t LastPlayDayOfYear = 0;
    int32_t DaysPlayed = 0;
    // The name the player chose (null until the first choice) and the avatar picked with it.
    Tarvik::String* PlayerName = nullptr;
    int32_t AvatarId = 0;
    // The six slot values a restart writes, by slot.
    Tarvik::Dictionary<int32_t, int32_t>* SlotValues = nullptr;
    // The running totals of every level's tallies, by id.
    Tarvik::Dictionary<int32_t, int32_t>* Totals = nullptr;
    // The ids of the comic pages already shown once.
    Tarvik::List<int32_t>* SeenComics = nullptr;
    // The featured characters of the home screen, by record id.
    Tarvik::List<FeaturedRecord*>* FeaturedRecords = nullptr;
    // Obsolete: the earlier release's sequential level number and bonus-box list, converted on load.
    int32_t LastLevelCompleted = 0;
    Tarvik::List<int32_t>* LegacyBonusBoxes = nullptr;
};

class PlayerProfile final : public Tarvik::Object
{
    TARVIK_CLASS(PlayerProfile, Tarvik::Object)

public:
    static constexpr int32_t kStartEnergy = 15;
    static constexpr int32_t kStartCoins = 2500;

    // Loads (or creates and saves) the profile; every start begins in the highest chapter reached. A file
    // that cannot be read or parsed raises, and the file is left as it is. The document is kept in the store
    // given, else in the project's bound ProfileStore, else in the profile's file.
    PlayerProfile();
    explicit PlayerProfile(ProfileStore* store);

    void Load();
    void Save();
    void Migrate();
    void FillMissing();
    void MigrateLegacy();
    static PlayerProfileData* CreateDefault();
    static TestGroup RandomEnumValue();
    void OnAdvertisingId(Tarvik::String* id, bool trackingEnabled, Tarvik::String* error);

    // Getters.
    PlayerProfileData* get_Data() { return Data; }
    Tarvik::String* get_UserId() { return Data->UserId; }
    Tarvik::String* get_AdvertisingId() { return Data->AdvertisingId; }
    int32_t get_Energy() { return Data->Energy; }
    int32_t get_Coins() { return Data->Coins; }
    Tarvik::DateTime get_EnergyRegenStart() { return Data->EnergyRegenStart; }
    int32_t get_LastLevelUnlocked() { return Data->LastLevelUnlocked; }
    // The unlocked level as a whole-game number (chapter 0's levels first); the stored value itself when it is
    // not a level.
    int32_t get_CurrentLevel();
    int32_t get_CurrentChapter() { return Data->CurrentChapter; }
    int32_t get_MaxChapter() { return Data->MaxChapter; }
    Tarvik::List<BonusBoxStatus*>* get_BonusBoxStatuses() { return Data->BonusBoxStatuses; }
    Tarvik::List<int32_t>* get_MarkedItemIds() { return Data->MarkedItemIds; }
    TimeWindow* get_PrimaryOfferWindow() { return Data->PrimaryOfferWindow; }
    TimeWindow* get_SecondaryOfferWindow() { return Data->SecondaryOfferWindow; }
    UnitUpgradeProgress* get_UnitUpgrades() { return Data->UnitUpgrades; }
    ProgressSnapshot* get_RewardCycleData() { return Data->RewardCycle; }
    int32_t get_RewardCycleIndex() { return Data->RewardCycleIndex; }
    int32_t get_RewardCycleDone() { return Data->RewardCycleDone; }
    UnlimitedEnergy* get_UnlimitedEnergy() { return Data->Unlimited; }
    QuestProgress* get_QuestProgress() { return Data->Quests; }
    QuestSlots* get_QuestSlots() { return Data->Slots; }
    TestGroup get_TestGroup() { return Data->Group; }

    // Setters that save.
    void SetEnergy(int32_t value);
    void SetEnergyRegenStart(Tarvik::DateTime value);
    void SetLastLevelUnlocked(int32_t value);
    void SetPrimaryOfferWindow(TimeWindow* window);
    void SetSecondaryOfferWindow(TimeWindow* window);
    void SetRewardCycleData(ProgressSnapshot* record);
    void SetRewardCycleIndex(int32_t value);
    void SetRewardCycleDone(int32_t value);
    void SetUnlimitedEnergy(UnlimitedEnergy* record);
    void SetCoins(int32_t value);
    // A negative amount spends; the balance check is the caller's.
    void AddCoins(int32_t amount);
    // Counts today once; does not save.
    int32_t GetDaysPlayed();
    void SetCurrentChapter(int32_t chapter);
    // Stores an already-ended window first when there is none; does not save.
    TimeWindow* GetPrimaryOfferWindow();
    bool IsChapterRewardClaimed(int32_t chapter);
    void ClaimChapterReward(int32_t chapter);
    void AddMarkedItemId(int32_t id);
    Tarvik::List<int32_t>* get_SeenComics() { return Data->SeenComics; }
    // The featured record with that id, or null.
    FeaturedRecord* GetFeaturedRecord(int32_t id);
    // Adds and saves; nothing for an id already seen.
    void MarkComicSeen(int32_t id);
    void MarkBonusBoxClaimed(int32_t id);
    void MarkBonusBoxEarned(int32_t id, int32_t chapter);

    void AddBoosters(int32_t kind, int32_t count, int32_t tier);
    void RemoveBooster(Booster* booster);
    void SetEquippedBoosters(Tarvik::List<BoosterKey>* keys);
    // For each equipped key, the owned booster of that kind and tier (null when none is owned).
    Tarvik::List<Booster*>* GetEquippedBoosters();
    Tarvik::List<Booster*>* GetOwnedBoosters() { return Data->Boosters->Owned; }
    int32_t GetBoosterCount(int32_t kind, int32_t tier);
    void MarkBoosterSeen(int32_t kind, int32_t tier);
    bool IsBoosterSeen(int32_t kind, int32_t tier);

    // The boosters as the screens' items: each call gives new item records with the owned counts.
    Tarvik::List<GameItem*>* get_OwnedItems();
    // The owned items the loadout names, in its order; keys of items not owned are left out.
    Tarvik::List<GameItem*>* GetLoadoutItems();
    int32_t GetItemCount(int32_t kind, int32_t level) { return GetBoosterCount(kind, level); }
    // Nothing for a count of 0 or less; else as AddBoosters.
    void AddItems(int32_t kind, int32_t count, int32_t level);
    // One copy fewer, never below 0, and saved; nothing for an item not owned.
    void ConsumeItem(GameItem* item);
    void SetLoadout(Tarvik::List<BoosterKey>* entries) { SetEquippedBoosters(entries); }
    bool IsUnlockAnnounced(int32_t kind, int32_t level);
    // Does not save: the grant that follows does.
    void MarkUnlockAnnounced(int32_t kind, int32_t level);

    // Stores the table (ArgumentNullException for null) and saves.
    void SetSlotValues(Tarvik::Dictionary<int32_t, int32_t>* values);
    Tarvik::Dictionary<int32_t, int32_t>* get_SlotValues() { return Data->SlotValues; }

    // Adds each count to the running total of its id (saturating) and saves.
    void AddTallies(Tarvik::Dictionary<int32_t, int32_t>* tallies);
    // A level's end: the tallies into the totals and the coins to the balance, saved once.
    void AddLevelRewards(Tarvik::Dictionary<int32_t, int32_t>* tallies, int32_t coins);
    Tarvik::Dictionary<int32_t, int32_t>* get_Totals() { return Data->Totals; }

    // Unit id to card count, in insertion order.
    void AddUnitCards(Tarvik::Dictionary<int32_t, int32_t>* cardsByUnit);
    void UpgradeUnit(int32_t unitId);

    Tarvik::String* GetUnitSelectionKey() { return Data->Selection->Key; }
    int32_t GetUnitSelectionValue() { return Data->Selection->Value; }
    void SetUnitSelectionKey(Tarvik::String* key);

    // Null until the player first chose a name; an empty name counts as chosen.
    Tarvik::String* get_PlayerName() { return Data->PlayerName; }
    void set_PlayerName(Tarvik::String* name);
    int32_t get_AvatarId() { return Data->AvatarId; }
    // A negative id keeps the avatar and saves nothing.
    void set_AvatarId(int32_t id);
    // A negative value is ignored.
    void SetUnitSelectionValue(int32_t value);

    bool IsQuestIdDone(int32_t questId) { return Data->Quests->QuestIds->Contains(questId); }
    bool IsLevelIdDone(int32_t levelId) { return Data->Quests->LevelIds->Contains(levelId); }
    // levelId -1 records the quest alone.
    void AddQuestProgress(int32_t questId, int32_t levelId);

    int32_t PromptCount() { return Data->Prompt->Count; }
    void IncrementPromptCount();
    void ResetPromptCount();
    bool IsPromptDone() { return Data->Prompt->Done; }
    void SetPromptDone(bool done);

    // A boost whose key is present already is refused with an error line.
    void AddActiveBoost(ActiveBoost* boost);
    void RemoveActiveBoost(Tarvik::Object* key);
    ActiveBoost* FindActiveBoost(int32_t kind);

    // After items are added and after the loadout is stored.
    void add_InventoryChanged(Tarvik::Action<>* handler) { Tarvik::AddHandler(InventoryChanged, handler); }
    void remove_InventoryChanged(Tarvik::Action<>* handler) { Tarvik::RemoveHandler(InventoryChanged, handler); }
    void add_ActiveBoostsChanged(Tarvik::Action<>* handler) { Tarvik::AddHandler(ActiveBoostsChanged, handler); }
    void remove_ActiveBoostsChanged(Tarvik::Action<>* handler) { Tarvik::RemoveHandler(ActiveBoostsChanged, handler); }

    Tarvik::Action<>* InventoryChanged = nullptr;
    Tarvik::Action<>* ActiveBoostsChanged = nullptr;
    Tarvik::Action<>* CoinsChanged = nullptr;
    Tarvik::Action<>* UnitUpgraded = nullptr;
    Tarvik::Action<>* MaxChapterRaised = nullptr;
    PlayerProfileData* Data = nullptr;
    ProfileStore* Store = nullptr;

private:
    void AddToTotals(Tarvik::Dictionary<int32_t, int32_t>* tallies);
    static void Raise(Tarvik::Action<>* handler)
    {
        if (handler != nullptr)
            handler->Invoke();
    }
    void RequestAdvertisingId();
};
} // namespace Game
