#pragma once
// Every reward handed out outside a shop purchase is filed in advance in one of eight catalogues, each keyed
// by an integer id: 0 the chapter's map items, 1 its level coins, 2 the chapter-independent rewards, 3 its
// daily rewards (keyed id + 7 x chapter), 4 its tier rewards, 5 the player's saved timed quests, 6 the
// chapter's own reward (keyed by the chapter) and 7 the timed bonus offers (keyed by target and row). The
// screens ask the registry for the bundle behind an id and ask it to grant it; the loader fills the
// catalogues when a chapter map is entered. Catalogues keep what they filed for the run (kind 5 is filed
// anew each time) and save nothing. Main thread only.

#include "game/meta/rewards/RewardApplier.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class ChapterEconomy;
class GlobalEconomy;
class MapItem;
class PlayerProfile;
class RewardBundle;
class UnitUpgradeTable;

class RewardCatalog : public Tarvik::Object
{
    TARVIK_CLASS(RewardCatalog, Tarvik::Object)

public:
    int32_t get_Kind() const { return Kind; }
    // Files the catalogue's entries of the chapter; an id filed twice is the map's duplicate-key error and
    // ends the fill.
    virtual void Fill(int32_t chapter) = 0;
    // Grants the bundle filed under the id; nothing for an id not filed.
    void Claim(int32_t id);
    // Null for an id not filed.
    ClaimBundle* GetBundle(int32_t id);
    void Add(int32_t id, RewardClaim* claim) { claims->Add(id, claim); }
    int32_t Count() const { return claims->Count(); }

    // The economies the catalogues read: the content cache's errors when they are not installed.
    static ChapterEconomy* ChapterData(int32_t chapter);
    static GlobalEconomy* SharedData();

    Tarvik::Dictionary<int32_t, RewardClaim*>* claims = nullptr;
    RewardApplier* applier = nullptr;
    int32_t Kind = 0;

protected:
    explicit RewardCatalog(int32_t kind);
    // A claim of the rewards (null: none) filed under the id, its bundle carrying bundleId.
    template <class ClaimType, class BundleType>
    void File(int32_t id, int32_t bundleId, Tarvik::List<ProfileReward*>* rewards);
};

// Every catalogue has a claim and a bundle class of its own, without behaviour of their own.
#define GAME_REWARD_CATALOG(Name, KindNumber)                                                                          \
    class Name##Claim final : public RewardClaim                                                                       \
    {                                                                                                                  \
        TARVIK_CLASS(Name##Claim, RewardClaim)                                                                         \
    };                                                                                                                 \
    class Name##Bundle final : public ClaimBundle                                                                      \
    {                                                                                                                  \
        TARVIK_CLASS(Name##Bundle, ClaimBundle)                                                                        \
    };                                                                                                                 \
    class Name##Catalog final : public RewardCatalog                                                                   \
    {                                                                                                                  \
        TARVIK_CLASS(Name##Catalog, RewardCatalog)                                                                     \
                                                                                                                       \
    public:                                                                                                            \
        static constexpr int32_t kKind = KindNumber;                                                                   \
        Name##Catalog() : RewardCatalog(kKind) {}                                                                      \
        void Fill(int32_t chapter) override;                                                                           \
    };

// The chapter's map items, by entry id.
GAME_REWARD_CATALOG(MapItemReward, 0)
// One coins reward per level of the chapter, by level id.
GAME_REWARD_CATALOG(CoinReward, 1)
// The rewards of the global economy, by entry id; the same for every chapter.
GAME_REWARD_CATALOG(GlobalReward, 2)
// The chapter's daily rewards, by entry id + 7 x chapter.
GAME_REWARD_CATALOG(DailyReward, 3)
// The chapter's tier rewards, by entry id.
GAME_REWARD_CATALOG(ChapterListReward, 4)
// The chapter's own reward under the chapter's number (bundle id 0); a record without rewards, or none at
// all, files an empty bundle.
GAME_REWARD_CATALOG(ChapterReward, 6)
#undef GAME_REWARD_CATALOG

class QuestRewardClaim final : public RewardClaim
{
    TARVIK_CLASS(QuestRewardClaim, RewardClaim)
};
class QuestRewardBundle final : public ClaimBundle
{
    TARVIK_CLASS(QuestRewardBundle, ClaimBundle)
};

// The saved timed quests, daily then weekly, by state id; filed anew at every fill. A state whose id is
// filed already is skipped.
class QuestRewardCatalog final : public RewardCatalog
{
    TARVIK_CLASS(QuestRewardCatalog, RewardCatalog)

public:
    static constexpr int32_t kKind = 5;
    QuestRewardCatalog() : RewardCatalog(kKind) {}
    void Fill(int32_t chapter) override;

    PlayerProfile* profile = nullptr;
};

class BonusOfferClaim final : public RewardClaim
{
    TARVIK_CLASS(BonusOfferClaim, RewardClaim)
};
class BonusOfferBundle final : public ClaimBundle
{
    TARVIK_CLASS(BonusOfferBundle, ClaimBundle)
};

// A candidate of the bonus offer: a target (a unit colour), the table row it starts at and what it would
// cost the player in total.
class BonusSuggestion final : public Tarvik::Object
{
    TARVIK_CLASS(BonusSuggestion, Tarvik::Object)

public:
    int32_t Target = 0;
    int32_t Row = 0;
    float Total = 0.0f;
};

// One unit bonus (type 1) per target and row of the global economy's bonus table, filed under the level id
// made of target and row; the same for every chapter.
class BonusOfferCatalog final : public RewardCatalog
{
    TARVIK_CLASS(BonusOfferCatalog, RewardCatalog)

public:
    static constexpr int32_t kKind = 7;
    static constexpr int32_t kFirstRow = 1;
    // The targets 1 to 6: the unit colours.
    static constexpr int32_t kFirstTarget = 1;
    static constexpr int32_t kLastTarget = 6;
    static constexpr int32_t kSuggestLevelId = 2002;
    static constexpr float kSuggestMinimumTotal = 200.0f;

    BonusOfferCatalog() : RewardCatalog(kKind) {}
    void Fill(int32_t chapter) override;
    // The key of the offer the screens should show for an offer of the kind (only kind 1 has offers), or -1.
    int32_t Suggest(int32_t kind);

    PlayerProfile* profile = nullptr;
    UnitUpgradeTable* table = nullptr;
};

class RewardCatalogRegistry final : public Tarvik::Object
{
    TARVIK_CLASS(RewardCatalogRegistry, Tarvik::Object)

public:
    RewardCatalogRegistry() : catalogs(Tarvik::New<Tarvik::Dictionary<int32_t, RewardCatalog*>>()) {}

    // Replaces the catalogue registered under the same kind.
    void Register(RewardCatalog* catalog);
    // KeyNotFoundException for a kind not registered.
    void Claim(int32_t kind, int32_t id);
    ClaimBundle* GetBundle(int32_t kind, int32_t id);
    bool IsRegistered(int32_t kind) { return catalogs->ContainsKey(kind); }

    Tarvik::Dictionary<int32_t, RewardCatalog*>* catalogs = nullptr;
};

// Fills the catalogues when a chapter map is entered: the bonus offers once per run, the catalogues of the
// chapter once per chapter, the chapter-independent rewards with the first chapter.
class ChapterRewardLoader final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterRewardLoader, Tarvik::Object)

public:
    ChapterRewardLoader() : loaded(Tarvik::New<Tarvik::List<int32_t>>()) {}

    // The chapter's economy must be installed: its absence is the content cache's error.
    void LoadChapter(int32_t chapter);
    // Gives each map item of the chapter's map the building entry of its id and that entry's rewards; an
    // item without an entry is left as it is.
    void AttachMapItemRewards(int32_t chapter, Tarvik::List<MapItem*>* items);

    RewardCatalogRegistry* registry = nullptr;
    MapItemRewardCatalog* mapItems = nullptr;
    CoinRewardCatalog* coins = nullptr;
    GlobalRewardCatalog* global = nullptr;
    DailyRewardCatalog* daily = nullptr;
    ChapterListRewardCatalog* chapterList = nullptr;
    QuestRewardCatalog* quests = nullptr;
    ChapterRewardCatalog* chapterReward = nullptr;
    BonusOfferCatalog* bonusOffers = nullptr;
    Tarvik::List<int32_t>* loaded = nullptr;
    bool globalLoaded = false;

private:
    void RegisterAndFill(RewardCatalog* catalog, int32_t chapter);
};
} // namespace Game
