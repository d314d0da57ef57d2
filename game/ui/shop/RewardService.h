#pragma once
// The one place that shows a reward and, once the player takes it, grants it. A reward is named by its
// source (0 map chest, 2 level, 3 daily, 4 timed, 5 quest, 6 chapter, 7 bonus extra) and an id within it; the
// reward catalogues hold what each gives. The service shows the reveal window (20), or the item reward
// window (38) for a chapter, listens to its Claimed event and applies the claim: the grant, the profile's
// bookkeeping, the signals, the reports and the reminders. The daily reward runs a 7-day cycle that resets
// at 04:00 of the game clock; the timed reward comes 4 hours after the last daily or timed claim. A pending
// bonus is shown as an extra with the next reward and granted by its claim, once. Main thread only.

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BonusOfferCatalog;
class ClaimBundle;
class ItemRewardWindow;
class KeyedObjectMap;
class PopupService;
class PlayerProfile;
class ProgressTracker;
class ReminderSetup;
class RewardSpriteProvider;
class RewardArgs;
class RewardCatalogRegistry;
class RewardItem;
class RewardRevealWindow;
class TimedQuest;
class TimeWindow;

class RewardService final : public Tarvik::Object
{
    TARVIK_CLASS(RewardService, Tarvik::Object)

public:
    static constexpr int32_t kChestSource = 0;
    static constexpr int32_t kLevelSource = 2;
    static constexpr int32_t kDailySource = 3;
    static constexpr int32_t kTimedSource = 4;
    static constexpr int32_t kQuestSource = 5;
    static constexpr int32_t kChapterSource = 6;
    static constexpr int32_t kBonusSource = 7;
    static constexpr int32_t kDaysInCycle = 7;
    static constexpr int32_t kDailyResetHour = 4;
    static constexpr int32_t kTimedRewardHours = 4;
    // From this player level on the daily and timed rewards run without the test switch, and remind.
    static constexpr int32_t kFirstRewardLevel = 4;
    static constexpr const char* kChestSound = "chest_open";
    static constexpr const char* kCoinCaptionFormat = "%d %s";
    static constexpr const char* kCoinWordKey = "reward.coins";
    static constexpr const char* kLevelReportFormat = "level_%d";

    RewardService();

    // Window 20 and window 38, looked up again once destroyed.
    RewardRevealWindow* get_RewardWindow();
    ItemRewardWindow* get_ChapterRewardWindow();
    void add_QuestRewardClaimed(Tarvik::Action<>* h) { Tarvik::AddHandler(QuestRewardClaimed, h); }
    void remove_QuestRewardClaimed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(QuestRewardClaimed, h); }

    // One row per reward of the bundle, in its order; an empty list for none.
    static Tarvik::List<RewardItem*>* ToItems(ClaimBundle* bundle);
    // Files a pending bonus as an extra, then the rows of every extra in filing order.
    Tarvik::List<RewardItem*>* ExtraItems();

    void ShowChestReward(int32_t chest);
    void ShowLevelReward(int32_t level);
    void ShowPendingLevelReward();
    // Nothing without a daily record.
    void ShowDailyReward();
    void ShowTimedReward();
    void ShowQuestReward(TimedQuest* quest);
    // Nothing when the chapter has no reward with items.
    void ShowChapterReward(int32_t chapter, int32_t coins);
    // The day of the cycle the next daily claim gives (1 after a missed day).
    int32_t NextDailyDay();

    bool CanClaimDaily();
    bool CanClaimTimedReward();
    // The player's first daily reward is waiting: level 4 exactly, no daily reward claimed yet.
    bool IsFirstTimedRewardPending();
    // The player's level in the points progress.
    int32_t CurrentLevel();

    void OnRewardClaimed(int32_t sourceId, int32_t source);
    void ClaimChestReward(int32_t id);
    void ClaimLevelReward(int32_t id);
    void ClaimDailyReward(int32_t id);
    void ClaimTimedReward(int32_t id);
    void ClaimQuestReward(int32_t id);
    void ClaimChapterReward(int32_t id);
    void ClaimExtras();
    // 03:59:59 before the coming 04:00 reset; reminds of it from level 4 on.
    Tarvik::DateTime NextDailyTime();
    // The timed reward 4 hours from now.
    void ResetTimedReward();

    RewardRevealWindow* rewardWindow = nullptr;
    ItemRewardWindow* chapterRewardWindow = nullptr;
    Tarvik::Action<>* QuestRewardClaimed = nullptr;
    // The window registry as the container binds it.
    PopupService* windows = nullptr;
    PlayerProfile* profile = nullptr;
    RewardCatalogRegistry* rewardSources = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    ReminderSetup* notifications = nullptr;
    BonusOfferCatalog* bonusProvider = nullptr;
    ProgressTracker* progress = nullptr;
    // The coin row's icon.
    RewardSpriteProvider* sprites = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* pendingExtras = nullptr;

private:
    void ShowInRewardWindow(RewardArgs* args);
    Tarvik::List<RewardItem*>* ItemsOf(int32_t source, int32_t id);
    // The shop's offer timer shows the daily record as its first period and the timed one as its second.
    void RestartOfferTimer(TimeWindow* record, bool first);

    Tarvik::Action<int32_t, int32_t>* m_ClaimHandler = nullptr;
};
} // namespace Game
