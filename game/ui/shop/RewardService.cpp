/*
 * Builds reward windows from catalogue bundles and applies the result when the player claims. Each
 * Show method picks a source and an id, turns the bundle into icon and caption rows, attaches one
 * shared handler and opens the window. The window's Claimed event comes back to OnRewardClaimed,
 * which detaches the handler, runs the Claim method for that source and then grants the extras
 * filed while the window was being filled. Between show and claim the state lives in pendingExtras
 * and in the profile, whose two offer windows time the daily and the timed reward. Claiming either
 * of those writes a new record and passes it to the shop's timer.
 */
#include "game/ui/shop/RewardService.h"

#include "game/board/config/GameSignals.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/GameTime.h"
#include "game/meta/Rewards.h"
#include "game/meta/rewards/RewardCatalogs.h"
#include "game/meta/rewards/RewardSprites.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/meta/timedquests/TimedQuestState.h"
#include "game/ui/menu/ReminderSetup.h"
#include "game/ui/shop/OfferTimerWidget.h"
#include "game/ui/shop/RewardArgs.h"
#include "game/ui/shop/RewardWindows.h"
#include "game/ui/shop/ShopWindows.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cstdio>

namespace Game
{
namespace
{
constexpr int32_t kRewardWindowId = 20;
constexpr int32_t kChapterRewardWindowId = 38;
constexpr int32_t kShopWindowId = 9;
constexpr int32_t kBonusKind = 1;

// The 64-bit hour count keeps the multiplication in 64 bits; a few hours in ticks would already
// overflow 32.
Tarvik::DateTime HoursAfter(Tarvik::DateTime time, int64_t hours)
{
    return time.AddTicks(hours * Tarvik::DateTime::kTicksPerHour);
}

// A source and id without a bundle count as an empty reward, so callers can loop over or report
// the list without a null test of their own.
Tarvik::List<ProfileReward*>* RewardsOf(ClaimBundle* bundle)
{
    return bundle != nullptr ? bundle->Rewards : Tarvik::New<Tarvik::List<ProfileReward*>>();
}
} // namespace

// The claim handler is created once and kept, so that the windows are given the same delegate to
// remove that they were given to add.
RewardService::RewardService()
    : pendingExtras(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()),
      m_ClaimHandler(Tarvik::Action<int32_t, int32_t>::Create(this, &RewardService::OnRewardClaimed))
{
}

RewardRevealWindow* RewardService::get_RewardWindow()
{
    // Tested through the engine's own conversion, since a destroyed window can leave a pointer
    // behind that is not null.
    if (!ZorvaEngine::Object::op_Implicit(rewardWindow))
        rewardWindow =
            Tarvik::Cast<RewardRevealWindow>(Tarvik::Ref<KeyedObjectMap>(windows)->GetObject(kRewardWindowId));
    return rewardWindow;
}

ItemRewardWindow* RewardService::get_ChapterRewardWindow()
{
    if (!ZorvaEngine::Object::op_Implicit(chapterRewardWindow))
        chapterRewardWindow =
            Tarvik::Cast<ItemRewardWindow>(Tarvik::Ref<KeyedObjectMap>(windows)->GetObject(kChapterRewardWindowId));
    return chapterRewardWindow;
}

Tarvik::List<RewardItem*>* RewardService::ToItems(ClaimBundle* bundle)
{
    auto* items = Tarvik::New<Tarvik::List<RewardItem*>>();
    Tarvik::List<ProfileReward*>* rewards = RewardsOf(bundle);
    for (int32_t i = 0; i < rewards->Count(); ++i)
    {
        Tarvik::Ref<ProfileReward> reward((*rewards)[i]);
        auto* item = Tarvik::New<RewardItem>();
        item->set_Icon(reward->Icon());
        item->set_Caption(reward->Text());
        items->Add(item);
    }
    return items;
}

// An id the catalogue doesn't know gives no rows, so the window would open empty rather than fail.
Tarvik::List<RewardItem*>* RewardService::ItemsOf(int32_t source, int32_t id)
{
    return ToItems(Tarvik::Ref<RewardCatalogRegistry>(rewardSources)->GetBundle(source, id));
}

// Has a side effect besides building rows: the suggested bonus is filed here, and ClaimExtras
// later grants exactly what was filed. Extras that were shown but not claimed stay filed and
// appear again with the next reward.
Tarvik::List<RewardItem*>* RewardService::ExtraItems()
{
    if (bonusProvider != nullptr)
    {
        const int32_t bonus = bonusProvider->Suggest(kBonusKind);
        // -1 means there is nothing to suggest. The dictionary is keyed by source, so at most one
        // bonus waits at a time and a newer suggestion replaces the older one.
        if (bonus != -1)
            pendingExtras->Set(kBonusSource, bonus);
    }
    auto* items = Tarvik::New<Tarvik::List<RewardItem*>>();
    for (auto& entry : *pendingExtras)
        items->AddRange(ItemsOf(entry.key, entry.value));
    return items;
}

void RewardService::ShowInRewardWindow(RewardArgs* args)
{
    // Source and SourceId must be set on the arguments before this call, because the rows are
    // looked up from them.
    args->SetItems(ItemsOf(args->Source, args->SourceId))->SetExtraItems(ExtraItems());
    RewardRevealWindow* window = get_RewardWindow();
    window->add_Claimed(m_ClaimHandler);
    window->Show(args);
}

void RewardService::ShowChestReward(int32_t chest)
{
    GameAudioManager::PlaySound(Tarvik::String::New(kChestSound), 0, 1.0f);
    ShowInRewardWindow(Tarvik::New<RewardArgs>()->SetSource(kChestSource)->SetSourceId(chest)->SetColorIndex(2));
}

void RewardService::ShowLevelReward(int32_t level)
{
    // Reopens the cycle before the window appears. If the player leaves without claiming, the flag
    // stays 0 and ShowPendingLevelReward can offer the reward again.
    Tarvik::Ref<PlayerProfile>(profile)->SetRewardCycleDone(0);
    ShowInRewardWindow(Tarvik::New<RewardArgs>()->SetSource(kLevelSource)->SetSourceId(level)->SetColorIndex(0));
}

void RewardService::ShowPendingLevelReward()
{
    Tarvik::Ref<PlayerProfile> player(profile);
    // The index holds the last level claimed, so the unclaimed one is the next. After level 5 is
    // claimed the index is 5; showing level 6 sets the flag to 0, and this line shows 5 + 1 = 6
    // until the claim stores 6 and sets the flag to 1.
    if (player->get_RewardCycleDone() == 0)
        ShowLevelReward(player->get_RewardCycleIndex() + 1);
}

// Needs an existing daily record; ShowDailyReward checks for it first.
int32_t RewardService::NextDailyDay()
{
    TimeWindow* record = Tarvik::Ref<PlayerProfile>(profile)->get_Data()->PrimaryOfferWindow;
    const Tarvik::TimeSpan elapsed = GameTime::Now() - Tarvik::Ref<TimeWindow>(record)->End;
    const double days = double(elapsed._ticks) / double(Tarvik::DateTime::kTicksPerDay);
    // Count holds the whole id of the last claim, and the remainder drops the chapter from it: 17
    // is day 3 of chapter 2, 17 % 7 + 1 = 4. After day 7, 21 % 7 + 1 starts again at 1. More than
    // a full day past End breaks the streak; exactly one day still continues it.
    return days > 1.0 ? 1 : record->Count % kDaysInCycle + 1;
}

void RewardService::ShowDailyReward()
{
    Tarvik::Ref<PlayerProfile> player(profile);
    if (player->get_Data()->PrimaryOfferWindow == nullptr)
        return;
    // Each chapter owns seven consecutive ids: 1 to 7 for chapter 0, 8 to 14 for chapter 1. Day 3
    // in chapter 2 is 3 + 7 * 2 = 17.
    const int32_t id = NextDailyDay() + kDaysInCycle * player->get_CurrentChapter();
    ShowInRewardWindow(Tarvik::New<RewardArgs>()->SetSource(kDailySource)->SetSourceId(id)->SetColorIndex(1));
}

void RewardService::ShowTimedReward()
{
    // Chapters count from 0 here and the timed ids from 1, so chapter 0 shows id 1.
    const int32_t id = Tarvik::Ref<PlayerProfile>(profile)->get_CurrentChapter() + 1;
    ShowInRewardWindow(Tarvik::New<RewardArgs>()->SetSource(kTimedSource)->SetSourceId(id)->SetColorIndex(1));
}

void RewardService::ShowQuestReward(TimedQuest* quest)
{
    // The quest records carry no reward skin: the first one.
    const int32_t id = Tarvik::Ref<TimedQuestState>(Tarvik::Ref<TimedQuest>(quest)->get_State())->Id;
    // A quest handed out after the quest catalogue was last filled would otherwise show and pay nothing.
    RewardCatalogRegistry* sources = Tarvik::Ref<RewardCatalogRegistry>(rewardSources).operator->();
    // The catalogs are indexed by source number. The rows are looked up again in
    // ShowInRewardWindow, so they include what this fill adds.
    if (sources->GetBundle(kQuestSource, id) == nullptr)
        Tarvik::Ref<RewardCatalog>((*sources->catalogs)[kQuestSource])->Fill(0);
    ShowInRewardWindow(
        Tarvik::New<RewardArgs>()->SetSource(kQuestSource)->SetSourceId(id)->SetColorIndex(3)->SetSkinIndex(0));
}

void RewardService::ShowChapterReward(int32_t chapter, int32_t coins)
{
    ClaimBundle* bundle = Tarvik::Ref<RewardCatalogRegistry>(rewardSources)->GetBundle(kChapterSource, chapter);
    // Leaves before the signal and the window, even when coins were passed in.
    if (bundle == nullptr || bundle->Rewards->Count() == 0)
        return;
    Tarvik::List<RewardItem*>* items = ToItems(bundle);
    // The coin row is for display: the reward object lends its icon and is then dropped, and
    // ClaimChapterReward grants the bundle alone.
    if (coins != 0)
    {
        auto* coinReward = Tarvik::New<CoinsReward>(coins);
        coinReward->spriteProvider = sprites;
        char caption[96];
        // The caption is the amount and the localised word, cut at 95 bytes. The temporary UTF-8
        // string lives until the call ends, so its pointer holds for the formatting.
        std::snprintf(caption, sizeof caption, kCoinCaptionFormat, coins,
                      Zorva::Kits::LocalizationTable::Text(kCoinWordKey)->ToUtf8().c_str());
        auto* row = Tarvik::New<RewardItem>();
        row->set_Icon(coinReward->Icon());
        row->set_Caption(Tarvik::String::New(caption));
        // Coins come first, ahead of the bundle's own rows.
        items->Insert(0, row);
    }
    auto* signal = Tarvik::New<ChapterRewardSignal>();
    signal->Chapter = chapter;
    // False announces that the reward is on offer; ClaimChapterReward fires the same signal with
    // true once it is granted.
    signal->Claimed = false;
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(signal);
    auto* args = Tarvik::New<CountedItemArgs>()->SetCount(coins);
    args->SetSource(kChapterSource)->SetSourceId(chapter)->SetItems(items)->SetExtraItems(ExtraItems());
    ItemRewardWindow* window = get_ChapterRewardWindow();
    window->Show(args);
    window->add_Claimed(m_ClaimHandler);
}

int32_t RewardService::CurrentLevel()
{
    return Tarvik::Ref<ProgressTracker>(progress)->get_Level();
}

bool RewardService::IsFirstTimedRewardPending()
{
    TimeWindow* record = Tarvik::Ref<PlayerProfile>(profile)->get_Data()->PrimaryOfferWindow;
    // A daily claim stores its id in Count and those ids start at 1, so 0 means that none was
    // claimed yet.
    return CurrentLevel() == kFirstRewardLevel && Tarvik::Ref<TimeWindow>(record)->Count == 0;
}

bool RewardService::CanClaimDaily()
{
    TimeWindow* record = Tarvik::Ref<PlayerProfile>(profile)->get_Data()->PrimaryOfferWindow;
    if (record == nullptr)
        return true;
    if (!GameClock::TestTimeSwitch && !IsFirstTimedRewardPending())
        return false;
    // Strictly later than End. NextDailyTime sets End one second before the reset, so by 04:00
    // sharp the wait is over.
    return GameTime::Now().Ticks() > record->End.Ticks();
}

bool RewardService::CanClaimTimedReward()
{
    // The test switch lifts the level limit only; the wait below applies either way.
    if (!GameClock::TestTimeSwitch && CurrentLevel() < kFirstRewardLevel)
        return false;
    TimeWindow* record = Tarvik::Ref<PlayerProfile>(profile)->get_Data()->SecondaryOfferWindow;
    return GameTime::Now().Ticks() > Tarvik::Ref<TimeWindow>(record)->End.Ticks();
}

// The id comes first and the source second, both plain integers, so the compiler won't notice a
// swap. The source decides which window the handler is taken from and which Claim method runs.
void RewardService::OnRewardClaimed(int32_t sourceId, int32_t source)
{
    if (source == kChapterSource)
    {
        get_ChapterRewardWindow()->remove_Claimed(m_ClaimHandler);
        ClaimChapterReward(sourceId);
    }
    else
    {
        // Detached before the grant, so a claim that throws doesn't leave the handler on the
        // window for the next show.
        get_RewardWindow()->remove_Claimed(m_ClaimHandler);
        switch (source)
        {
        case kChestSource:
            ClaimChestReward(sourceId);
            break;
        case kLevelSource:
            ClaimLevelReward(sourceId);
            break;
        case kDailySource:
            ClaimDailyReward(sourceId);
            break;
        case kTimedSource:
            ClaimTimedReward(sourceId);
            break;
        case kQuestSource:
            ClaimQuestReward(sourceId);
            break;
        // A source without a case grants nothing itself, but the extras below are still paid.
        default:
            break;
        }
    }
    // Runs last: if the main claim throws, the extras stay filed for the next reward.
    ClaimExtras();
}

void RewardService::ClaimChestReward(int32_t id)
{
    Tarvik::Ref<RewardCatalogRegistry>(rewardSources)->Claim(kChestSource, id);
    Tarvik::Ref<PlayerProfile>(profile)->AddMarkedItemId(id);
    // Fired after the grant and the profile mark, so listeners find both done.
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<ChestRewardedSignal>());
}

void RewardService::ClaimLevelReward(int32_t id)
{
    Tarvik::Ref<RewardCatalogRegistry> sources(rewardSources);
    sources->Claim(kLevelSource, id);
    Tarvik::Ref<PlayerProfile> player(profile);
    // Closes the cycle that ShowLevelReward opened; the stored id is what the next pending level
    // is counted from.
    player->SetRewardCycleDone(1);
    player->SetRewardCycleIndex(id);
    char level[32];
    // Level 7 is reported as "level_7".
    std::snprintf(level, sizeof level, kLevelReportFormat, id);
    // Without a progress tracker the report goes out with 0 points.
    const int64_t points = progress != nullptr ? progress->get_Current() : 0;
    ClientState::get_Instance()->ReportLevelReward(Tarvik::String::New(level), points,
                                                   RewardsOf(sources->GetBundle(kLevelSource, id)));
}

void RewardService::ClaimDailyReward(int32_t id)
{
    Tarvik::Ref<RewardCatalogRegistry> sources(rewardSources);
    sources->Claim(kDailySource, id);
    Tarvik::Ref<PlayerProfile> player(profile);
    const int32_t chapter = player->get_CurrentChapter();
    // Turns the id back into the day of the cycle: 17 in chapter 2 gives 17 - 14 = 3.
    ClientState::get_Instance()->ReportDailyReward(chapter, id - kDaysInCycle * chapter,
                                                   RewardsOf(sources->GetBundle(kDailySource, id)));
    auto* record = Tarvik::New<TimeWindow>();
    record->Start = GameTime::Now();
    // This call also schedules the reminder, so it should run once per claim.
    record->End = NextDailyTime();
    // The whole id, not the day; NextDailyDay takes the remainder.
    record->Count = id;
    player->SetPrimaryOfferWindow(record);
    RestartOfferTimer(record, true);
    // Restarts the timed reward's wait as well, so a daily claim renews both periods of the shop's
    // timer.
    ResetTimedReward();
}

void RewardService::ClaimTimedReward(int32_t id)
{
    Tarvik::Ref<RewardCatalogRegistry> sources(rewardSources);
    sources->Claim(kTimedSource, id);
    ClientState::get_Instance()->ReportTimedReward(Tarvik::Ref<PlayerProfile>(profile)->get_CurrentChapter(),
                                                   RewardsOf(sources->GetBundle(kTimedSource, id)));
    ResetTimedReward();
}

void RewardService::ClaimQuestReward(int32_t id)
{
    Tarvik::Ref<RewardCatalogRegistry>(rewardSources)->Claim(kQuestSource, id);
    // The event is null while nobody has subscribed.
    if (QuestRewardClaimed != nullptr)
        QuestRewardClaimed->Invoke();
}

void RewardService::ClaimChapterReward(int32_t id)
{
    Tarvik::Ref<RewardCatalogRegistry>(rewardSources)->Claim(kChapterSource, id);
    Tarvik::Ref<PlayerProfile>(profile)->ClaimChapterReward(id);
    auto* signal = Tarvik::New<ChapterRewardSignal>();
    signal->Chapter = id;
    signal->Claimed = true;
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(signal);
}

void RewardService::ClaimExtras()
{
    if (pendingExtras->Count() == 0)
        return;
    // Cleared first: a failing grant must not leave the rest to be granted a second time.
    auto* extras = pendingExtras;
    // A new dictionary instead of emptying the old one, which the loop below still walks.
    pendingExtras = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    for (auto& entry : *extras)
        Tarvik::Ref<RewardCatalogRegistry>(rewardSources)->Claim(entry.key, entry.value);
}

Tarvik::DateTime RewardService::NextDailyTime()
{
    const Tarvik::DateTime now = GameTime::Now();
    Tarvik::DateTime t = now.Date();
    // From 04:00 on the next reset is tomorrow's. A claim at 10:00 gives 03:59:59 the next day, a
    // claim at 02:00 gives 03:59:59 the same day.
    if (now.Hour() >= kDailyResetHour)
        t = t.AddTicks(Tarvik::DateTime::kTicksPerDay);
    t = HoursAfter(t, kDailyResetHour).AddTicks(-Tarvik::DateTime::kTicksPerSecond);
    if (CurrentLevel() >= kFirstRewardLevel)
    {
        // The reward is granted by now but its record isn't saved yet. A reminder error that
        // escaped would skip the save in ClaimDailyReward and leave the old End in force, so it is
        // only logged.
        try
        {
            Tarvik::Ref<ReminderSetup>(notifications)->ScheduleDailyReward(t);
        }
        catch (const Tarvik::ThrownException& e)
        {
            ZorvaEngine::Debug::LogWarning(e.Get()->GetMessage());
        }
    }
    return t;
}

void RewardService::ResetTimedReward()
{
    const Tarvik::DateTime now = GameTime::Now();
    auto* record = Tarvik::New<TimeWindow>();
    record->Start = now;
    // Counted from the moment of the claim, not from a fixed hour: at 10:15 the next one is due at
    // 14:15.
    record->End = HoursAfter(now, kTimedRewardHours);
    if (CurrentLevel() >= kFirstRewardLevel)
    {
        // Caught for the same reason as in NextDailyTime: the new wait must reach the profile even
        // if the reminder fails.
        try
        {
            Tarvik::Ref<ReminderSetup>(notifications)->ScheduleTimedReward(record->End);
        }
        catch (const Tarvik::ThrownException& e)
        {
            ZorvaEngine::Debug::LogError(e.Get()->GetMessage());
        }
    }
    Tarvik::Ref<PlayerProfile>(profile)->SetSecondaryOfferWindow(record);
    RestartOfferTimer(record, false);
}

void RewardService::RestartOfferTimer(TimeWindow* record, bool first)
{
    auto* shop = Tarvik::As<ShopWindow>(Tarvik::Ref<KeyedObjectMap>(windows)->Find(kShopWindowId));
    // With no shop window or timer to update there is nothing to do; the caller has already stored
    // the record in the profile.
    if (shop == nullptr || !ZorvaEngine::Object::op_Implicit(shop->get_OfferTimer()))
        return;
    OfferTimerWidget* timer = shop->get_OfferTimer();
    if (first)
        timer->firstPeriod = record;
    else
        timer->secondPeriod = record;
    // The timer runs only once it has a first period. A timed record that arrives earlier is kept
    // as the second period until a daily record starts the timer.
    if (timer->firstPeriod != nullptr)
        timer->Restart();
}
} // namespace Game

using namespace Game;

// Members are registered under names given as strings, which the compiler doesn't tie to the C++
// names, so a rename has to be carried over by hand. The collaborators go through InjectField; the
// cached windows, the event and the pending extras are plain fields that the service fills itself.
TARVIK_REGISTER(RewardService, kGameImage, "Game", "RewardService")
{
    r.Constructor<>();
    r.Field("rewardWindow", &RewardService::rewardWindow);
    r.Field("chapterRewardWindow", &RewardService::chapterRewardWindow);
    r.Field("QuestRewardClaimed", &RewardService::QuestRewardClaimed);
    Zorva::Kits::InjectField(r, "windows", &RewardService::windows);
    Zorva::Kits::InjectField(r, "profile", &RewardService::profile);
    Zorva::Kits::InjectField(r, "rewardSources", &RewardService::rewardSources);
    Zorva::Kits::InjectField(r, "signalBus", &RewardService::signalBus);
    Zorva::Kits::InjectField(r, "notifications", &RewardService::notifications);
    Zorva::Kits::InjectField(r, "bonusProvider", &RewardService::bonusProvider);
    Zorva::Kits::InjectField(r, "progress", &RewardService::progress);
    Zorva::Kits::InjectField(r, "sprites", &RewardService::sprites);
    r.Field("pendingExtras", &RewardService::pendingExtras);
    r.Method("get_RewardWindow", &RewardService::get_RewardWindow);
    r.Method("get_ChapterRewardWindow", &RewardService::get_ChapterRewardWindow);
    r.Method("add_QuestRewardClaimed", &RewardService::add_QuestRewardClaimed);
    r.Method("remove_QuestRewardClaimed", &RewardService::remove_QuestRewardClaimed);
    r.Method("ToItems", &RewardService::ToItems);
    r.Method("ExtraItems", &RewardService::ExtraItems);
    r.Method("ShowChestReward", &RewardService::ShowChestReward);
    r.Method("ShowLevelReward", &RewardService::ShowLevelReward);
    r.Method("ShowPendingLevelReward", &RewardService::ShowPendingLevelReward);
    r.Method("ShowDailyReward", &RewardService::ShowDailyReward);
    r.Method("ShowTimedReward", &RewardService::ShowTimedReward);
    r.Method("ShowQuestReward", &RewardService::ShowQuestReward);
    r.Method("ShowChapterReward", &RewardService::ShowChapterReward);
    r.Method("CanClaimDaily", &RewardService::CanClaimDaily);
    r.Method("CanClaimTimedReward", &RewardService::CanClaimTimedReward);
    r.Method("IsFirstTimedRewardPending", &RewardService::IsFirstTimedRewardPending);
    r.Method("OnRewardClaimed", &RewardService::OnRewardClaimed);
    r.Method("ClaimExtras", &RewardService::ClaimExtras);
    r.Method("NextDailyTime", &RewardService::NextDailyTime);
    r.Method("ResetTimedReward", &RewardService::ResetTimedReward);
}
