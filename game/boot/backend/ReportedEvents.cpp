// The catalogue of the client state's reports: each builds a new dictionary of its parameters, in a fixed
// order, and hands it with its event name to the backend client, which puts the common parameters first.

#include "game/boot/backend/ReportedEvents.h"

#include "game/boot/backend/ClientState.h"
#include "game/boot/backend/EventParameters.h"
#include "game/boot/content/ContentCache.h"
#include "game/meta/GameTime.h"
#include "game/meta/timedquests/TimedQuest.h"

#include "Tarvik/Invoke.h"

#include <cmath>

namespace Game
{
namespace
{
// A parameter dictionary filled in order: Of(key, value).Of(key, value)...
class Parameters
{
public:
    Parameters() : m_Entries(Tarvik::New<EventDictionary>()) {}
    Parameters& Of(const char* key, Tarvik::Object* value)
    {
        // The value may be null: the key is then still set, as ReportQuestsReplaced relies on.
        m_Entries->Set(Tarvik::String::New(key), value);
        // Returning the builder allows the chain, and the order of the calls is the order in which
        // the entries are set.
        return *this;
    }
    // A literal 0, as in ReportQuestStarted, matches this overload exactly. It is boxed as a
    // number and not taken for a null object pointer.
    Parameters& Of(const char* key, int32_t value) { return Of(key, Tarvik::Box(value)); }
    // Keeps values such as that of a reward cycle at 64 bits; the overload above would narrow
    // them.
    Parameters& Of(const char* key, int64_t value) { return Of(key, Tarvik::Box(value)); }
    // Boxes a true boolean, where Text sends a word. The two give different parameter types, so
    // changing one for the other changes the report.
    Parameters& Of(const char* key, bool value) { return Of(key, Tarvik::Box(value)); }
    // A boolean as the text True or False.
    Parameters& Text(const char* key, bool value) { return Of(key, Tarvik::String::New(value ? "True" : "False")); }
    // Plain C strings have to come through here. Passed to Of, a const char* would convert to bool
    // and go out as true.
    Parameters& Text(const char* key, const char* value) { return Of(key, Tarvik::String::New(value)); }
    // The builder is a temporary in the reports below. The dictionary it points to is a separate
    // object, so the pointer stays usable after the builder is gone.
    EventDictionary* Get() const { return m_Entries; }

private:
    EventDictionary* m_Entries;
};

// Gives a report counts of its own: later changes to the level's counters do not reach a
// dictionary that was already handed over. Null counts give an empty dictionary, so the parameter
// is present in either case.
Tarvik::Dictionary<int32_t, int32_t>* CopyOf(Tarvik::Dictionary<int32_t, int32_t>* counts)
{
    auto* copy = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    if (counts != nullptr)
        for (auto& entry : *counts)
            copy->Set(entry.key, entry.value);
    return copy;
}

// Read while the parameters are being built, so the name is that of the state at the moment of the
// call.
Tarvik::Object* CurrentState()
{
    return EventParameters::get_Instance()->CurrentStateName();
}
} // namespace

void ClientState::Report(const char* name, EventDictionary* parameters)
{
    // Every report below ends in this call, directly or through ReportLevelEnd or
    // ReportQuestCounter, so the name is turned into a managed string in one place.
    Backend()->Report(Tarvik::String::New(name), parameters);
}

// The common last step of the won, lost and abandoned reports. The caller has built the parameters
// before it runs, so they can still draw on data that is cleared here.
void ClientState::ReportLevelEnd(const char* name, EventDictionary* parameters)
{
    // The level's end is now being reported, so a level event still held in the data is dropped.
    // The change is saved before the report goes out, and nothing is written when no event was
    // pending.
    if (data->pendingLevelEvent != nullptr)
    {
        data->pendingLevelEvent = nullptr;
        data->Save();
    }
    Report(name, parameters);
    // The flush comes after the report, so that the level's end is already with the backend client
    // when it is asked to flush.
    Backend()->Flush(true);
}

// ---- level ----

void ClientState::ReportLevelStart(bool repeated, Tarvik::List<Booster*>* boosters)
{
    auto* taken = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    // A null list gives an empty dictionary and null entries are passed over, so the boosters
    // parameter is there even when nothing was equipped.
    for (int32_t i = 0; boosters != nullptr && i < boosters->Count(); ++i)
    {
        // An equipped kind the player owns none of takes nothing into the level.
        if (Booster* booster = (*boosters)[i])
            taken->Set(booster->get_Kind(), booster->get_Count());
    }
    // The repeated flag goes out as the word True or False, while the level and the booster counts
    // stay numbers.
    Report(events::kLevelStart, Parameters()
                                    .Of(events::kLevelKey, counters->levelId)
                                    .Text(events::kRepeatedKey, repeated)
                                    .Of(events::kBoostersKey, taken)
                                    .Get());
}

void ClientState::ReportLevelWon(int32_t result1, int32_t result2, int32_t result3)
{
    // Read once and used for both the level parameter and the lookup of its attempts, so the two
    // belong to the same level.
    const int32_t level = counters->levelId;
    // Both sides become text: the kind is replaced by its name, and a count of 12 by the text 12.
    // Entries under kind 0 are left out.
    auto* unitKinds = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>>();
    for (auto& entry : *counters->countsByUnitKind)
        if (entry.key != 0)
            unitKinds->Set(RequestContext::UnitKindName(entry.key), Tarvik::String::New(std::to_string(entry.value)));
    // The three results are not neighbours in the report: the first goes under the score key, the
    // second follows it, and the third comes only after the increments. The item counts are copied
    // because the counters own them; the unit kinds were built above and need no copy.
    ReportLevelEnd(events::kLevelWon, Parameters()
                                          .Of(events::kLevelKey, level)
                                          .Of(events::kScoreKey, result1)
                                          .Of(events::kResult2Key, result2)
                                          .Of(events::kAttemptsKey, data->AttemptsOf(level))
                                          .Of(events::kUnitKindsKey, unitKinds)
                                          .Of(events::kItemCountsKey, CopyOf(counters->countsById))
                                          .Of(events::kIncrementsKey, counters->incrementCount)
                                          .Of(events::kResult3Key, result3)
                                          .Of(events::kTurnsKey, counters->turnLimit)
                                          .Of(events::kBonusKey, counters->bonus)
                                          .Get());
}

void ClientState::ReportLevelLost()
{
    // The summary is an argument, so it is complete before ReportLevelEnd clears the pending
    // event.
    ReportLevelEnd(events::kLevelLost, LevelSummaryParameters());
}

void ClientState::ReportLevelAbandoned(EventDictionary* parameters)
{
    // The parameters come ready from the caller and nothing is read from the counters, so the
    // report describes the moment at which they were built.
    ReportLevelEnd(events::kLevelAbandoned, parameters);
}

void ClientState::ReportItemUsed(Tarvik::String* item)
{
    // The level is that of the current counters, so the call has to come while they still belong
    // to the level the item was used in.
    Report(events::kItemUsed, Parameters().Of(events::kLevelKey, counters->levelId).Of(events::kItemKey, item).Get());
}

// ---- quest counters ----

int32_t ClientState::QuestElapsed()
{
    // Whole seconds since the quest timer was last set, with the fraction cut off: a timer of 10.5
    // and a clock of 14.25 give 3.75, sent as 3.
    return static_cast<int32_t>(
        std::trunc(static_cast<double>(TimeSource::Get().RealtimeSinceStartup()) - static_cast<double>(questTimer)));
}

void ClientState::ReportQuestCounter(EventDictionary* parameters)
{
    Report(events::kQuestProgress, parameters);
    // Setting the timer after each report makes the elapsed values gaps between reports. With a
    // start at 10 seconds and reports at 25 and 40, they are 15 and 15, not 15 and 30. The
    // parameters were built before this call, so they used the old timer.
    questTimer = TimeSource::Get().RealtimeSinceStartup();
}

void ClientState::ReportQuestStarted(int32_t questId)
{
    // A start sends a fixed 0 whatever the timer says. Sending it sets the timer, and the next
    // quest report counts from here.
    ReportQuestCounter(Parameters()
                           .Of(events::kQuestIdKey, questId)
                           .Text(events::kStatusKey, events::kQuestStartedStatus)
                           .Of(events::kElapsedKey, 0)
                           .Get());
}

void ClientState::ReportQuestProgress(int32_t questId, Tarvik::String* status)
{
    // The status is the caller's text; the other three quest counter reports send fixed ones.
    ReportQuestCounter(Parameters()
                           .Of(events::kQuestIdKey, questId)
                           .Of(events::kStatusKey, status)
                           .Of(events::kElapsedKey, QuestElapsed())
                           .Get());
}

void ClientState::ReportQuestStatus()
{
    // Sent without a quest id. It still restarts the timer, so the next progress report counts
    // from this one.
    ReportQuestCounter(Parameters()
                           .Text(events::kStatusKey, events::kQuestStatusStatus)
                           .Of(events::kElapsedKey, QuestElapsed())
                           .Get());
}

void ClientState::ReportQuestFinished(int32_t questId)
{
    // The elapsed time covers only the stretch since the last quest counter report. One timer
    // serves all quests, so a report for another quest in between shortens the value.
    ReportQuestCounter(Parameters()
                           .Of(events::kQuestIdKey, questId)
                           .Text(events::kStatusKey, events::kQuestFinishedStatus)
                           .Of(events::kElapsedKey, QuestElapsed())
                           .Get());
}

// ---- quests of the profile's slots ----

void ClientState::ReportQuestStateChanged(TimedQuest* quest)
{
    // The category is what goes out under the quest state key, beside the description that
    // FromQuest builds of the quest.
    const int32_t category = Tarvik::Ref<TimedQuest>(quest)->get_Category();
    Report(events::kQuestStateChanged, Parameters()
                                           .Of(events::kQuestKey, EventParameters::get_Instance()->FromQuest(quest))
                                           .Of(events::kQuestStateKey, category)
                                           .Get());
}

void ClientState::ReportQuestAssigned(TimedQuest* quest)
{
    Report(events::kQuestAssigned,
           Parameters().Of(events::kQuestKey, EventParameters::get_Instance()->FromQuest(quest)).Get());
}

void ClientState::ReportQuestsAssigned(Tarvik::List<TimedQuest*>* quests)
{
    // A whole list makes one event, under a name and key of its own, and not one event for each
    // quest.
    Report(events::kQuestsAssigned,
           Parameters().Of(events::kQuestListKey, EventParameters::get_Instance()->FromQuestList(quests)).Get());
}

void ClientState::ReportQuestsReplaced(Tarvik::List<TimedQuest*>* quests, TimedQuest* quest, bool flag)
{
    // Fetched once because both the list and the single quest are described through it.
    EventParameters* builders = EventParameters::get_Instance();
    // All three keys are set whether or not there is a single quest, so the report keeps the same
    // shape.
    Report(events::kQuestsReplaced,
           Parameters()
               .Of(events::kReplacedQuestListKey, builders->FromQuestList(quests))
               // The board may have no weekly quest: the entry is then null.
               .Of(events::kReplacedQuestKey, quest != nullptr ? builders->FromQuest(quest) : nullptr)
               .Of(events::kReplacedFlagKey, flag)
               .Get());
}

// ---- coins, offers and rewards ----

void ClientState::ReportBoosterBought(Tarvik::String* kindName, int32_t price, int32_t count)
{
    // The state name is sent beside the level, since the level number alone does not tell where in
    // the game the purchase was made.
    Report(events::kBoosterBought, Parameters()
                                       .Of(events::kLevelKey, counters->levelId)
                                       .Of(events::kItemKey, kindName)
                                       .Of(events::kPriceKey, price)
                                       .Of(events::kCountKey, count)
                                       .Of(events::kStateKey, CurrentState())
                                       .Get());
}

namespace
{
// Shared by both offer reports, so their parameters cannot drift apart; only the event name and
// the item text differ. The level is an argument because a free function has no access to the
// counters.
EventDictionary* OfferClosed(int32_t level, const char* item, int32_t price, int32_t count, int32_t amount, bool flag)
{
    return Parameters()
        .Of(events::kLevelKey, level)
        .Text(events::kItemKey, item)
        .Of(events::kPriceKey, price)
        .Of(events::kCountKey, count)
        .Of(events::kAmountKey, amount)
        .Of(events::kFlagKey, flag)
        .Of(events::kStateKey, CurrentState())
        .Get();
}
} // namespace

void ClientState::ReportOfferClosed(int32_t price, int32_t count, int32_t amount, bool flag)
{
    Report(events::kOfferClosed, OfferClosed(counters->levelId, events::kOfferItem, price, count, amount, flag));
}

void ClientState::ReportSecondOfferClosed(int32_t price, int32_t count, int32_t amount, bool flag)
{
    Report(events::kSecondOfferClosed,
           OfferClosed(counters->levelId, events::kSecondOfferItem, price, count, amount, flag));
}

void ClientState::ReportOfferChoice(int32_t level, int32_t value)
{
    // The level is the caller's, whereas the reports of a closed offer read it from the counters.
    Report(events::kOfferChoice, Parameters().Of(events::kLevelKey, level).Of(events::kAnswerKey, value).Get());
}

void ClientState::ReportSecondOfferChoice(int32_t level, int32_t value)
{
    // Uses the same two keys as the first offer's choice, so only the event name tells the answers
    // apart.
    Report(events::kSecondOfferChoice, Parameters().Of(events::kLevelKey, level).Of(events::kAnswerKey, value).Get());
}

void ClientState::ReportBuildingCompleted(Tarvik::String* building, int32_t value1, int32_t value2,
                                          RewardBundle* reward)
{
    // A reward bundle is described by FromReward, here and in the next four reports. Those that
    // take a list of profile rewards use FromRewards, under the same reward key.
    Report(events::kBuildingCompleted, Parameters()
                                           .Of(events::kBuildingKey, building)
                                           .Of(events::kBuildingValue1Key, value1)
                                           .Of(events::kBuildingValue2Key, value2)
                                           .Of(events::kRewardKey, EventParameters::get_Instance()->FromReward(reward))
                                           .Get());
}

void ClientState::ReportChapterBuildingReward(int32_t chapter, int32_t value, RewardBundle* reward)
{
    Report(events::kChapterBuildingReward,
           Parameters()
               .Of(events::kChapterKey, chapter)
               .Of(events::kChapterValueKey, value)
               .Of(events::kRewardKey, EventParameters::get_Instance()->FromReward(reward))
               .Get());
}

void ClientState::ReportChapterReward(int32_t chapter, RewardBundle* reward)
{
    // Shares the chapter and reward keys with the report above but carries no value.
    Report(events::kChapterReward, Parameters()
                                       .Of(events::kChapterKey, chapter)
                                       .Of(events::kRewardKey, EventParameters::get_Instance()->FromReward(reward))
                                       .Get());
}

void ClientState::ReportChestOpened(Tarvik::String* chest, int32_t totalStars, int32_t chestStars,
                                    RewardBundle* reward)
{
    // Total and chest stars are neighbouring integers, so a call that swaps them still compiles;
    // the order is total first, then the chest's.
    Report(events::kChestOpened, Parameters()
                                     .Of(events::kChestKey, chest)
                                     .Of(events::kTotalStarsKey, totalStars)
                                     .Of(events::kChestStarsKey, chestStars)
                                     .Of(events::kRewardKey, EventParameters::get_Instance()->FromReward(reward))
                                     .Get());
}

void ClientState::ReportRewardCycleClaimed(Tarvik::String* cycle, int64_t value, RewardBundle* reward)
{
    // The value is 64 bits wide and keeps that width through its own overload of Of.
    Report(events::kRewardCycleClaimed, Parameters()
                                            .Of(events::kCycleKey, cycle)
                                            .Of(events::kCycleValueKey, value)
                                            .Of(events::kRewardKey, EventParameters::get_Instance()->FromReward(reward))
                                            .Get());
}

void ClientState::ReportLevelReward(Tarvik::String* level, int64_t value, Tarvik::List<ProfileReward*>* rewards)
{
    // The level text and its value go out under the keys of a reward cycle. Only the event name
    // tells the two reports apart.
    Report(events::kLevelReward, Parameters()
                                     .Of(events::kCycleKey, level)
                                     .Of(events::kCycleValueKey, value)
                                     .Of(events::kRewardKey, EventParameters::get_Instance()->FromRewards(rewards))
                                     .Get());
}

void ClientState::ReportDailyReward(int32_t chapter, int32_t day, Tarvik::List<ProfileReward*>* rewards)
{
    // Chapter and day are both plain integers, so the compiler does not notice a swapped pair; the
    // chapter comes first.
    Report(events::kDailyReward, Parameters()
                                     .Of(events::kChapterKey, chapter)
                                     .Of(events::kDayKey, day)
                                     .Of(events::kRewardKey, EventParameters::get_Instance()->FromRewards(rewards))
                                     .Get());
}

void ClientState::ReportTimedReward(int32_t chapter, Tarvik::List<ProfileReward*>* rewards)
{
    Report(events::kTimedReward, Parameters()
                                     .Of(events::kChapterKey, chapter)
                                     .Of(events::kRewardKey, EventParameters::get_Instance()->FromRewards(rewards))
                                     .Get());
}

void ClientState::ReportPurchase(Tarvik::String* name, double price, EventDictionary* granted)
{
    // The price is boxed here because Of has no overload for double: a bare one could convert
    // equally well to either integer type or to bool, and the call would not compile. The granted
    // rewards are the caller's own dictionary, put in without a copy.
    Report(events::kPurchase, Parameters()
                                  .Of(events::kNameKey, name)
                                  .Of(events::kPriceKey, Tarvik::Box(price))
                                  .Of(events::kRewardKey, granted)
                                  .Get());
}

// ---- units, shop, settings, prompts and notifications ----

void ClientState::ReportUpgradeScreenOpened()
{
    // An event without parameters of its own still hands over a dictionary, empty but not null.
    Report(events::kUpgradeScreenOpened, Parameters().Get());
}

void ClientState::ReportUnitSelected(Tarvik::String* unit, int32_t coins)
{
    // The coin balance is the figure the caller passes; it is not looked up here.
    Report(events::kUnitSelected, Parameters().Of(events::kUnitKey, unit).Of(events::kCoinBalanceKey, coins).Get());
}

void ClientState::ReportOfferPurchase(int32_t price, int32_t amount, bool noVideo, bool videoOffered)
{
    // Both video flags go out as boxed booleans, not as the words that the settings reports use.
    Report(events::kOfferPurchased, Parameters()
                                        .Of(events::kLevelKey, counters->levelId)
                                        .Of(events::kPriceKey, price)
                                        .Of(events::kAmountKey, amount)
                                        .Of(events::kNoVideoKey, noVideo)
                                        .Of(events::kVideoOfferedKey, videoOffered)
                                        .Get());
}

void ClientState::ReportContinueResult(int32_t price, int32_t bonus, int32_t blocked, bool adOffered)
{
    // The bonus is the caller's value here, while ReportLevelWon fills the same key from the
    // counters. Blocked is an integer and goes out as a number; only the ad flag is a boolean.
    Report(events::kContinueResult, Parameters()
                                        .Of(events::kLevelKey, counters->levelId)
                                        .Of(events::kPriceKey, price)
                                        .Of(events::kBonusKey, bonus)
                                        .Of(events::kBlockedKey, blocked)
                                        .Of(events::kAdOfferedKey, adOffered)
                                        .Get());
}

void ClientState::ReportAdRewarded(int32_t offerId, int32_t watchCount)
{
    // A rewarded and a missed ad send the same two parameters, so the outcome shows only in the
    // event name.
    Report(events::kAdRewarded,
           Parameters().Of(events::kOfferKey, offerId).Of(events::kWatchCountKey, watchCount).Get());
}

void ClientState::ReportAdMissed(int32_t offerId, int32_t watchCount)
{
    Report(events::kAdMissed, Parameters().Of(events::kOfferKey, offerId).Of(events::kWatchCountKey, watchCount).Get());
}

void ClientState::ReportLevelResult(int32_t score, int32_t coins, int32_t stars)
{
    // Unlike the reports of a level's end, this one leaves the pending level event in place and
    // asks for no flush.
    Report(events::kLevelResult, Parameters()
                                     .Of(events::kLevelKey, counters->levelId)
                                     .Of(events::kScoreKey, score)
                                     .Of(events::kLevelCoinsKey, coins)
                                     .Of(events::kStarsKey, stars)
                                     .Get());
}

void ClientState::ReportRewardShown()
{
    // Showing the reward also settles a level event that is still pending. It is cleared and saved
    // before the report, as in ReportLevelEnd, but no flush follows.
    if (data->pendingLevelEvent != nullptr)
    {
        data->pendingLevelEvent = nullptr;
        data->Save();
    }
    // The counts are copied here as well, since the counters may change after the report has been
    // handed over.
    Report(events::kRewardShown, Parameters()
                                     .Of(events::kLevelKey, counters->levelId)
                                     .Of(events::kItemCountsKey, CopyOf(counters->countsById))
                                     .Get());
}

void ClientState::ReportShopOpened()
{
    Report(events::kShopOpened, Parameters().Of(events::kStateKey, CurrentState()).Get());
}

void ClientState::ReportShopClosed(bool shopFlag)
{
    // The shop flag is sent as a boolean, next to the name of the state at the moment of closing.
    Report(events::kShopClosed,
           Parameters().Of(events::kStateKey, CurrentState()).Of(events::kShopFlagKey, shopFlag).Get());
}

void ClientState::ReportSoundToggled(bool enabled)
{
    // The setting goes out as the word True or False. The music and setting reports below use the
    // same key and form, so the event name alone says which switch was changed.
    Report(events::kSoundToggled, Parameters().Text(events::kEnabledKey, enabled).Get());
}

void ClientState::ReportMusicToggled(bool enabled)
{
    Report(events::kMusicToggled, Parameters().Text(events::kEnabledKey, enabled).Get());
}

void ClientState::ReportSettingChanged(bool enabled)
{
    Report(events::kSettingChanged, Parameters().Text(events::kEnabledKey, enabled).Get());
}

void ClientState::ReportConsent(Tarvik::String* firstAddress, Tarvik::String* secondAddress, int32_t value)
{
    // Both addresses are strings passed on unchanged, so their order in the call decides which key
    // each one gets.
    Report(events::kConsentGiven, Parameters()
                                      .Of(events::kConsentFirstAddressKey, firstAddress)
                                      .Of(events::kConsentSecondAddressKey, secondAddress)
                                      .Of(events::kConsentValueKey, value)
                                      .Get());
}

void ClientState::ReportPromptAnswered(Tarvik::String* text1, Tarvik::String* text2, int32_t value)
{
    // The two texts keep the order of the arguments, and the value follows them as a number.
    Report(events::kPromptAnswered, Parameters()
                                        .Of(events::kPromptText1Key, text1)
                                        .Of(events::kPromptText2Key, text2)
                                        .Of(events::kPromptValueKey, value)
                                        .Get());
}

void ClientState::ReportUpdateRequired()
{
    // The required version is read from the content cache at the moment of the call, and not
    // passed in.
    Report(events::kUpdateRequired,
           Parameters().Of(events::kRequiredVersionKey, ContentCache::GetRequiredAppVersion()).Get());
}

void ClientState::ReportUpdateAccepted()
{
    // Read from the cache again, so it can differ from the version in the earlier report if the
    // cached one has changed in between.
    Report(events::kUpdateAccepted,
           Parameters().Of(events::kRequiredVersionKey, ContentCache::GetRequiredAppVersion()).Get());
}

void ClientState::ReportExternalData(Tarvik::String* externalData)
{
    // The text is handed on as it came; nothing here parses or checks it.
    Report(events::kExternalData, Parameters().Of(events::kDataKey, externalData).Get());
}

void ClientState::ReportNotificationOpened(Tarvik::String* notification)
{
    // NotificationPlatform::ReportOpened passes a text such as reminder_3 and holds the call back
    // until the client state is initialised.
    Report(events::kNotificationOpened, Parameters().Of(events::kNotificationKey, notification).Get());
}

void ClientState::ReportNotificationReceived(Tarvik::String* notification)
{
    // Takes the same form of text under the same key as an opened notification; the event name
    // makes the difference.
    Report(events::kNotificationReceived, Parameters().Of(events::kNotificationKey, notification).Get());
}
} // namespace Game
