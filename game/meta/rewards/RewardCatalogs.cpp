/*
 * Turns economy data and saved quests into claims that can be looked up and granted by kind and
 * id. The loader registers a catalogue and then fills it; each Fill reads its records and passes
 * every reward list to File, which wraps it in a bundle and a claim. A later request goes from the
 * registry to the catalogue of the kind, to the claim of the id and on to the applier. Most
 * catalogues only ever add entries, so the loader's record of what it has loaded is what keeps the
 * same ids from being filed twice. The bonus offers also compute which of their own keys to
 * suggest to the player.
 */
#include "game/meta/rewards/RewardCatalogs.h"

#include "game/board/config/Economy.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/NumberUtil.h"
#include "game/ui/map/MapItem.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <vector>

namespace Game
{
namespace
{
// The list form of an economy reward record; null for a missing record.
Tarvik::List<ProfileReward*>* ListForm(RewardBundle* rewards)
{
    return rewards != nullptr ? rewards->All() : nullptr;
}
} // namespace

RewardCatalog::RewardCatalog(int32_t kind)
    : claims(Tarvik::New<Tarvik::Dictionary<int32_t, RewardClaim*>>()), Kind(kind)
{
}

void RewardCatalog::Claim(int32_t id)
{
    RewardClaim* claim = nullptr;
    // The claim stays filed after it is granted, so a second call with the same id grants the
    // bundle again; remembering what was claimed is left to the caller.
    if (claims->TryGetValue(id, claim))
        claim->Claim();
}

ClaimBundle* RewardCatalog::GetBundle(int32_t id)
{
    RewardClaim* claim = nullptr;
    // The caller gets the filed bundle itself, not a copy, so a change to its list changes what
    // Claim grants.
    return claims->TryGetValue(id, claim) ? claim->Bundle : nullptr;
}

// The template can be defined here because the Fill methods that instantiate it are in the same
// source file.
template <class ClaimType, class BundleType>
void RewardCatalog::File(int32_t id, int32_t bundleId, Tarvik::List<ProfileReward*>* rewards)
{
    auto* bundle = Tarvik::New<BundleType>();
    bundle->Id = bundleId;
    // Without rewards the bundle stays empty, so that claiming it grants nothing.
    if (rewards != nullptr)
        bundle->Rewards = rewards;
    auto* claim = Tarvik::New<ClaimType>();
    claim->Bundle = bundle;
    // The applier is copied into the claim at this point, so it must be injected before the first
    // Fill; a claim filed earlier would keep a null applier.
    claim->Applier = applier;
    // Added last, when the claim is complete. A duplicate id throws here and leaves the claim
    // filed first in place.
    Add(id, claim);
}

ChapterEconomy* RewardCatalog::ChapterData(int32_t chapter)
{
    // Ref throws on a null economy, which lets the Fill methods dereference the result directly.
    return Tarvik::Ref<ChapterEconomy>(ContentCache::LoadChapterKind3(chapter)).operator->();
}

GlobalEconomy* RewardCatalog::SharedData()
{
    return Tarvik::Ref<GlobalEconomy>(ContentCache::LoadSharedKind5()).operator->();
}

void MapItemRewardCatalog::Fill(int32_t chapter)
{
    // A chapter without this list files nothing, and null entries are skipped. The other
    // list-driven fills treat economy data the same way.
    Tarvik::List<BuildingEconomy*>* entries = ChapterData(chapter)->Buildings;
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i)
        if (BuildingEconomy* entry = (*entries)[i])
            File<MapItemRewardClaim, MapItemRewardBundle>(entry->Id, entry->Id, ListForm(entry->Reward));
}

void CoinRewardCatalog::Fill(int32_t chapter)
{
    Tarvik::List<LevelEconomy*>* entries = ChapterData(chapter)->Levels;
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i)
        if (LevelEconomy* entry = (*entries)[i])
        {
            // The economy holds a bare number for a level, so a list of one reward is built around
            // it: 50 becomes a single CoinsReward of 50. A level with 0 coins is filed too.
            auto* rewards = Tarvik::New<Tarvik::List<ProfileReward*>>();
            rewards->Add(Tarvik::New<CoinsReward>(entry->CoinReward));
            File<CoinRewardClaim, CoinRewardBundle>(entry->LevelId, entry->LevelId, rewards);
        }
}

// The chapter is ignored and the ids are the same on every call, so a second fill would hit the
// duplicate-key error; LoadChapter runs this one only while no chapter is recorded as loaded.
void GlobalRewardCatalog::Fill(int32_t)
{
    Tarvik::List<StageReward*>* entries = SharedData()->Rewards;
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i)
        if (StageReward* entry = (*entries)[i])
            File<GlobalRewardClaim, GlobalRewardBundle>(entry->Id, entry->Id, ListForm(entry->Reward));
}

void DailyRewardCatalog::Fill(int32_t chapter)
{
    // Seven days per chapter keep the chapters' keys apart.
    Tarvik::List<StageReward*>* entries = ChapterData(chapter)->StageRewards;
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i)
        if (StageReward* entry = (*entries)[i])
        {
            // With ids 1 to 7, chapter 2 takes the keys 15 to 21 and chapter 3 takes 22 to 28; id
            // 3 of chapter 2 is 3 + 14 = 17. An id of 8 would fall on the next chapter's first
            // key. Whoever asks for a daily reward must use the same formula.
            const int32_t key = entry->Id + 7 * chapter;
            File<DailyRewardClaim, DailyRewardBundle>(key, key, ListForm(entry->Reward));
        }
}

void ChapterListRewardCatalog::Fill(int32_t chapter)
{
    Tarvik::List<TierReward*>* entries = ChapterData(chapter)->TierRewards;
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i)
        if (TierReward* entry = (*entries)[i])
            File<ChapterListRewardClaim, ChapterListRewardBundle>(entry->Id, entry->Id, ListForm(entry->Reward));
}

void ChapterRewardCatalog::Fill(int32_t chapter)
{
    ChapterRewardRecord* record = ChapterData(chapter)->ChapterReward;
    // The key and the bundle's id differ here: chapter 4 is filed under 4 but its bundle carries
    // 0, so the key cannot be read back from the bundle.
    File<ChapterRewardClaim, ChapterRewardBundle>(chapter, 0, record != nullptr ? ListForm(record->Reward) : nullptr);
}

void QuestRewardCatalog::Fill(int32_t)
{
    // Each chapter load fills this catalogue again from the same profile. Without the clearing,
    // quests filed for an earlier chapter would be skipped below and keep their old reward lists.
    claims->Clear();
    Tarvik::List<TimedQuestState*>* states = Tarvik::Ref<PlayerProfile>(profile)->get_QuestSlots()->All();
    for (int32_t i = 0; i < states->Count(); ++i)
    {
        TimedQuestState* state = (*states)[i];
        // Checked before File because Add throws on a duplicate; the first state with an id wins.
        if (state == nullptr || claims->ContainsKey(state->Id))
            continue;
        File<QuestRewardClaim, QuestRewardBundle>(state->Id, state->Id, ListForm(state->Rewards));
    }
}

void BonusOfferCatalog::Fill(int32_t)
{
    // Kept in a field because Suggest reads the same table later; calling Suggest before the fill
    // can throw on the null table.
    table = Tarvik::Ref<UnitUpgradeTable>(SharedData()->UnitUpgrades).operator->();
    // Rows count from 1, hence the inclusive bound: 20 rows with 6 targets give 120 offers.
    for (int32_t row = kFirstRow; row <= table->LevelCount(); ++row)
        for (int32_t target = kFirstTarget; target <= kLastTarget; ++target)
        {
            const UpgradeRequirement entry = table->GetRequirement(target, row);
            auto* bonus = Tarvik::New<BonusReward>();
            bonus->Amount = entry.BonusMinutes;
            bonus->BonusId = target;
            bonus->BonusType = 1;
            auto* rewards = Tarvik::New<Tarvik::List<ProfileReward*>>();
            rewards->Add(bonus);
            // Suggest builds its result with the same call and argument order, so the two must
            // change together for a suggested key to find its offer.
            const int32_t key = NumberUtil::ConcatInts(target, row);
            File<BonusOfferClaim, BonusOfferBundle>(key, key, rewards);
        }
}

// Adds up, for each target, the cards the player still lacks over the rows that are open and not
// yet passed, then picks the target with the smallest sum. The steps before the loops return early
// when no offer is due.
int32_t BonusOfferCatalog::Suggest(int32_t kind)
{
    if (kind != 1)
        return -1;
    PlayerProfile* player = Tarvik::Ref<PlayerProfile>(profile).operator->();
    // A type 1 boost that is already running rules out another offer; type 1 is also what Fill
    // gives its bonuses.
    if (player->FindActiveBoost(1) != nullptr)
        return -1;
    const int32_t levelId = player->get_LastLevelUnlocked();
    if (levelId < kSuggestLevelId)
        return -1;
    UnitUpgradeTable* rows = Tarvik::Ref<UnitUpgradeTable>(table).operator->();
    UnitUpgradeProgress* units = player->get_UnitUpgrades();
    std::vector<BonusSuggestion*> suggestions;
    for (int32_t row = kFirstRow; row <= rows->LevelCount(); ++row)
        for (int32_t target = kFirstTarget; target <= kLastTarget; ++target)
        {
            // Rows below the target's current level are done: at level 3 the sum starts with row
            // 3.
            if (row < units->GetLevel(target))
                continue;
            const UpgradeRequirement entry = rows->GetRequirement(target, row);
            // Rows that need a level beyond the last unlocked one do not count towards the sum.
            if (levelId < entry.RequiredLevelId)
                continue;
            // At most six targets can be in the vector, so a linear search is enough.
            auto found = std::find_if(suggestions.begin(), suggestions.end(),
                                      [target](BonusSuggestion* s) { return s->Target == target; });
            BonusSuggestion* suggestion = nullptr;
            if (found != suggestions.end())
            {
                suggestion = *found;
                suggestion->Row = row - 1;
                suggestion->Total += static_cast<float>(entry.Cards);
            }
            else
            {
                suggestion = Tarvik::New<BonusSuggestion>();
                suggestion->Target = target;
                suggestion->Row = row;
                // The cards in hand are subtracted once, on the target's first counted row; later
                // rows add their full cost. With 40 cards and rows costing 100 and 150, the total
                // goes from 60 to 210. It can be negative when the player holds more than the
                // first row costs.
                suggestion->Total = static_cast<float>(entry.Cards) - units->GetCards(target);
                suggestions.push_back(suggestion);
            }
            // Logged once per counted row, so a target with several rows appears several times
            // with its running total.
            ZorvaEngine::Debug::Log(Zorva::Kits::JsonConvert::SerializeObject(suggestion));
        }
    // The stable sort keeps ties in the order of discovery: the target whose first counted row is
    // lower comes first, then the lower target number.
    std::stable_sort(suggestions.begin(), suggestions.end(),
                     [](BonusSuggestion* a, BonusSuggestion* b) { return a->Total < b->Total; });
    // Only the smallest total is tested, and it must be above the minimum: exactly 200 gives -1,
    // even if other targets cost more.
    if (suggestions.empty() || suggestions.front()->Total <= kSuggestMinimumTotal)
        return -1;
    return NumberUtil::ConcatInts(suggestions.front()->Target, suggestions.front()->Row);
}

void RewardCatalogRegistry::Register(RewardCatalog* catalog)
{
    RewardCatalog* added = Tarvik::Ref<RewardCatalog>(catalog).operator->();
    // Add throws on a key already present, and the loader registers the same catalogue again for
    // each new chapter. The catalogue object keeps its claims through this.
    catalogs->Remove(added->Kind);
    catalogs->Add(added->Kind, added);
}

void RewardCatalogRegistry::Claim(int32_t kind, int32_t id)
{
    (*catalogs)[kind]->Claim(id);
}

ClaimBundle* RewardCatalogRegistry::GetBundle(int32_t kind, int32_t id)
{
    // An unregistered kind throws here, whereas an id that is not filed gives null.
    return (*catalogs)[kind]->GetBundle(id);
}

void ChapterRewardLoader::RegisterAndFill(RewardCatalog* catalog, int32_t chapter)
{
    // Register rejects a null catalogue by throwing, so the plain call to Fill after it needs no
    // check.
    Tarvik::Ref<RewardCatalogRegistry>(registry)->Register(catalog);
    catalog->Fill(chapter);
}

void ChapterRewardLoader::LoadChapter(int32_t chapter)
{
    // The bonus offers have a flag of their own because they do not depend on the chapter; the
    // flag is set only after the fill has succeeded.
    if (!globalLoaded)
    {
        RegisterAndFill(bonusOffers, chapter);
        globalLoaded = true;
    }
    if (loaded->Contains(chapter))
        return;
    // The casts give the braced list a single element type, which the loop needs to deduce it from
    // six different classes.
    for (RewardCatalog* catalog : {static_cast<RewardCatalog*>(mapItems), static_cast<RewardCatalog*>(coins),
                                   static_cast<RewardCatalog*>(daily), static_cast<RewardCatalog*>(chapterList),
                                   static_cast<RewardCatalog*>(quests), static_cast<RewardCatalog*>(chapterReward)})
        RegisterAndFill(catalog, chapter);
    // This test must run before the chapter is added to the list below, or the count would never
    // be 0 and the global rewards would not be filed.
    if (loaded->Count() == 0)
        RegisterAndFill(global, chapter);
    // Recorded last, so a fill that throws leaves the chapter unrecorded.
    loaded->Add(chapter);
}

void ChapterRewardLoader::AttachMapItemRewards(int32_t chapter, Tarvik::List<MapItem*>* items)
{
    // Reads the economy directly and not the catalogue, so it does not depend on LoadChapter
    // having run.
    ChapterEconomy* economy = RewardCatalog::ChapterData(chapter);
    for (int32_t i = 0; i < Tarvik::Ref<Tarvik::List<MapItem*>>(items)->Count(); ++i)
    {
        MapItem* item = Tarvik::Ref<MapItem>((*items)[i]).operator->();
        if (BuildingEconomy* entry = economy->FindBuilding(item->Id))
        {
            item->RewardInfo = Tarvik::New<MapItemRewardInfo>(entry->Id, entry->Parts);
            Tarvik::List<ProfileReward*>* rewards = ListForm(entry->Reward);
            // A building without rewards gets an empty list, so an item with an entry is not given
            // null.
            item->set_Rewards(rewards != nullptr ? rewards : Tarvik::New<Tarvik::List<ProfileReward*>>());
        }
    }
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(RewardCatalog, kGameImage, "Game", "RewardCatalog")
{
    // Matches the pure virtual Fill: only the derived catalogues can be created.
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("claims", &RewardCatalog::claims);
    // The injected applier is declared on the base class, so the derived registrations do not list
    // it.
    Zorva::Kits::InjectField(r, "applier", &RewardCatalog::applier);
    r.Field("Kind", &RewardCatalog::Kind);
    r.Method("get_Kind", &RewardCatalog::get_Kind);
    r.Method("Fill", &RewardCatalog::Fill);
    r.Method("Claim", &RewardCatalog::Claim);
    r.Method("GetBundle", &RewardCatalog::GetBundle);
    r.Method("Add", &RewardCatalog::Add);
}

// The class name is pasted for the type and turned into text for the registered name:
// MapItemReward yields MapItemRewardClaim, MapItemRewardBundle and MapItemRewardCatalog. The
// bodies are empty because these classes add no fields of their own.
#define GAME_REGISTER_REWARD_CATALOG(Name)                                                                             \
    TARVIK_REGISTER(Name##Claim, kGameImage, "Game", #Name "Claim") {}                                                 \
    TARVIK_REGISTER(Name##Bundle, kGameImage, "Game", #Name "Bundle") {}                                               \
    TARVIK_REGISTER(Name##Catalog, kGameImage, "Game", #Name "Catalog") {}
GAME_REGISTER_REWARD_CATALOG(MapItemReward)
GAME_REGISTER_REWARD_CATALOG(CoinReward)
GAME_REGISTER_REWARD_CATALOG(GlobalReward)
GAME_REGISTER_REWARD_CATALOG(DailyReward)
GAME_REGISTER_REWARD_CATALOG(ChapterListReward)
GAME_REGISTER_REWARD_CATALOG(ChapterReward)
#undef GAME_REGISTER_REWARD_CATALOG

TARVIK_REGISTER(BonusOfferClaim, kGameImage, "Game", "BonusOfferClaim") {}
TARVIK_REGISTER(BonusOfferBundle, kGameImage, "Game", "BonusOfferBundle") {}
// Registered by hand, like the quest catalogue, because it has an injected profile that the macro
// has no place for.
TARVIK_REGISTER(BonusOfferCatalog, kGameImage, "Game", "BonusOfferCatalog")
{
    Zorva::Kits::InjectField(r, "profile", &BonusOfferCatalog::profile);
    r.Field("table", &BonusOfferCatalog::table);
    r.Method("Suggest", &BonusOfferCatalog::Suggest);
}

TARVIK_REGISTER(QuestRewardClaim, kGameImage, "Game", "QuestRewardClaim") {}
TARVIK_REGISTER(QuestRewardBundle, kGameImage, "Game", "QuestRewardBundle") {}
TARVIK_REGISTER(QuestRewardCatalog, kGameImage, "Game", "QuestRewardCatalog")
{
    Zorva::Kits::InjectField(r, "profile", &QuestRewardCatalog::profile);
}
TARVIK_REGISTER(BonusSuggestion, kGameImage, "Game", "BonusSuggestion")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Target", &BonusSuggestion::Target);
    r.Field("Row", &BonusSuggestion::Row);
    r.Field("Total", &BonusSuggestion::Total);
}
TARVIK_REGISTER(RewardCatalogRegistry, kGameImage, "Game", "RewardCatalogRegistry")
{
    r.Field("catalogs", &RewardCatalogRegistry::catalogs);
    r.Method("Register", &RewardCatalogRegistry::Register);
    r.Method("Claim", &RewardCatalogRegistry::Claim);
    r.Method("GetBundle", &RewardCatalogRegistry::GetBundle);
}
TARVIK_REGISTER(ChapterRewardLoader, kGameImage, "Game", "ChapterRewardLoader")
{
    // The registry and the eight catalogues come from injection and must be set before
    // LoadChapter; the two plain fields at the end are the loader's own progress.
    Zorva::Kits::InjectField(r, "registry", &ChapterRewardLoader::registry);
    Zorva::Kits::InjectField(r, "mapItems", &ChapterRewardLoader::mapItems);
    Zorva::Kits::InjectField(r, "coins", &ChapterRewardLoader::coins);
    Zorva::Kits::InjectField(r, "global", &ChapterRewardLoader::global);
    Zorva::Kits::InjectField(r, "daily", &ChapterRewardLoader::daily);
    Zorva::Kits::InjectField(r, "chapterList", &ChapterRewardLoader::chapterList);
    Zorva::Kits::InjectField(r, "quests", &ChapterRewardLoader::quests);
    Zorva::Kits::InjectField(r, "chapterReward", &ChapterRewardLoader::chapterReward);
    Zorva::Kits::InjectField(r, "bonusOffers", &ChapterRewardLoader::bonusOffers);
    r.Field("loaded", &ChapterRewardLoader::loaded);
    r.Field("globalLoaded", &ChapterRewardLoader::globalLoaded);
    r.Method("LoadChapter", &ChapterRewardLoader::LoadChapter);
    r.Method("AttachMapItemRewards", &ChapterRewardLoader::AttachMapItemRewards);
}
