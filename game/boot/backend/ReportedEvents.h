/*
 * Gives the code that sends events one shared vocabulary of C string constants, with nothing to
 * run. Event names come first, grouped by subject, then the parameter keys, then a few texts that
 * serve as values. An event starts from the dictionary that RequestContext::BuildEvent has filled
 * with the 17 common parameters, so a key added here is checked against that list too. Each
 * constant has internal linkage, so every source file gets its own pointer: compare these texts by
 * content, not by address.
 */
#pragma once
// The fixed texts of the events the client state reports: event names and parameter keys. Every parameter
// role has one key, the same in every event that carries it, and none equals a key of the common
// parameters.

namespace Game::events
{
// Sessions and levels.
constexpr const char* kSessionStart = "session_start";
constexpr const char* kSessionEnd = "session_end";
constexpr const char* kLevelStart = "level_start";
constexpr const char* kLevelWon = "level_won";
constexpr const char* kLevelLost = "level_lost";
// Also the pending event of a level that has not ended.
constexpr const char* kLevelAbandoned = "level_abandoned";
constexpr const char* kItemUsed = "item_used";
// Quests.
constexpr const char* kQuestProgress = "quest_progress";
constexpr const char* kQuestStateChanged = "quest_state_changed";
constexpr const char* kQuestAssigned = "quest_assigned";
// One letter separates this name from the one above, "quests_assigned" against "quest_assigned".
// They are two events, and a swap compiles without a word.
constexpr const char* kQuestsAssigned = "quests_assigned";
constexpr const char* kQuestsReplaced = "quests_replaced";
// Coins, offers and rewards.
constexpr const char* kBoosterBought = "booster_bought";
constexpr const char* kOfferClosed = "offer_closed";
// The second offer is told apart by the event's name, here and in the choice events below, so a
// count of all closed offers has to add up both names.
constexpr const char* kSecondOfferClosed = "second_offer_closed";
constexpr const char* kOfferChoice = "offer_choice";
constexpr const char* kSecondOfferChoice = "second_offer_choice";
constexpr const char* kBuildingCompleted = "building_completed";
constexpr const char* kChapterBuildingReward = "chapter_building_reward";
constexpr const char* kChapterReward = "chapter_reward";
constexpr const char* kChestOpened = "chest_opened";
constexpr const char* kRewardCycleClaimed = "reward_cycle_claimed";
constexpr const char* kLevelReward = "level_reward";
constexpr const char* kDailyReward = "daily_reward";
constexpr const char* kTimedReward = "timed_reward";
constexpr const char* kPurchase = "purchase";
constexpr const char* kOfferPurchased = "offer_purchased";
constexpr const char* kContinueResult = "continue_result";
constexpr const char* kAdRewarded = "ad_rewarded";
constexpr const char* kAdMissed = "ad_missed";
constexpr const char* kLevelResult = "level_result";
constexpr const char* kRewardShown = "reward_shown";
// Units, shop, settings, prompts and notifications.
constexpr const char* kUpgradeScreenOpened = "upgrade_screen_opened";
constexpr const char* kUnitSelected = "unit_selected";
constexpr const char* kShopOpened = "shop_opened";
constexpr const char* kShopClosed = "shop_closed";
constexpr const char* kSoundToggled = "sound_toggled";
constexpr const char* kMusicToggled = "music_toggled";
constexpr const char* kSettingChanged = "setting_changed";
constexpr const char* kPromptAnswered = "prompt_answered";
constexpr const char* kUpdateRequired = "update_required";
constexpr const char* kUpdateAccepted = "update_accepted";
constexpr const char* kExternalData = "external_data";
constexpr const char* kNotificationOpened = "notification_opened";
constexpr const char* kNotificationReceived = "notification_received";
constexpr const char* kConsentGiven = "consent_given";

// Parameter keys.
constexpr const char* kSessionLengthKey = "session_length";
// RequestContext uses the text "level" as well, but inside the serialized value of "units". That
// one is nested in a string, so the two never meet in one dictionary.
constexpr const char* kLevelKey = "level";
constexpr const char* kRepeatedKey = "repeated";
constexpr const char* kBoostersKey = "boosters";
constexpr const char* kScoreKey = "score";
constexpr const char* kResult2Key = "result_2";
constexpr const char* kAttemptsKey = "attempts";
constexpr const char* kUnitKindsKey = "unit_kinds";
// Shares the "item_" prefix with the numbered item keys made from kLatestKeyFormat. They cannot
// collide while the format is filled with a number: index 2 gives "item_2".
constexpr const char* kItemCountsKey = "item_counts";
constexpr const char* kIncrementsKey = "increments";
constexpr const char* kResult3Key = "result_3";
constexpr const char* kTurnsKey = "turns";
constexpr const char* kBonusKey = "bonus";
constexpr const char* kLatestKey = "latest";
// Filled with the index of the in-level item.
constexpr const char* kLatestKeyFormat = "item_{0}";
constexpr const char* kQuestIdKey = "quest_id";
// The same text is also a value, kQuestStatusStatus below. The two constants are independent, so
// changing one leaves the other as it is.
constexpr const char* kStatusKey = "status";
constexpr const char* kElapsedKey = "elapsed";
constexpr const char* kItemKey = "item";
constexpr const char* kPriceKey = "price";
constexpr const char* kCountKey = "count";
constexpr const char* kStateKey = "state";
constexpr const char* kAmountKey = "amount";
constexpr const char* kFlagKey = "flag";
constexpr const char* kAnswerKey = "answer";
constexpr const char* kBuildingKey = "building";
constexpr const char* kBuildingValue1Key = "building_value_1";
constexpr const char* kBuildingValue2Key = "building_value_2";
constexpr const char* kRewardKey = "reward";
constexpr const char* kChapterKey = "chapter";
constexpr const char* kChapterValueKey = "chapter_value";
constexpr const char* kCycleKey = "cycle";
constexpr const char* kCycleValueKey = "cycle_value";
constexpr const char* kDayKey = "day";
constexpr const char* kNameKey = "name";
// One letter short of the common key "units", which is already in the dictionary of a new event.
// Writing a single unit under the plural would land on the entry that holds the text of all units.
constexpr const char* kUnitKey = "unit";
constexpr const char* kCoinBalanceKey = "coin_balance";
constexpr const char* kShopFlagKey = "shop_flag";
constexpr const char* kEnabledKey = "enabled";
constexpr const char* kDataKey = "data";
constexpr const char* kPromptText1Key = "prompt_1";
constexpr const char* kPromptText2Key = "prompt_2";
constexpr const char* kPromptValueKey = "prompt_value";
// Differs from the common "app_version", so one event can carry both the version asked for and the
// version that is running.
constexpr const char* kRequiredVersionKey = "required_version";
constexpr const char* kQuestKey = "quest";
constexpr const char* kQuestStateKey = "quest_state";
constexpr const char* kQuestListKey = "quest_list";
constexpr const char* kReplacedQuestListKey = "replaced_quest_list";
constexpr const char* kReplacedQuestKey = "replaced_quest";
constexpr const char* kReplacedFlagKey = "replaced_flag";
constexpr const char* kNotificationKey = "notification";
// The constant speaks of an address and the text of a document; the text is what an event carries.
// The numbers 1 and 2 keep the two entries apart in one dictionary.
constexpr const char* kConsentFirstAddressKey = "consent_document_1";
constexpr const char* kConsentSecondAddressKey = "consent_document_2";
constexpr const char* kConsentValueKey = "consent_value";
constexpr const char* kChestKey = "chest";
// Three star counts have keys of their own, "total_stars", "chest_stars" and "stars", so an event
// can hold several without one replacing another.
constexpr const char* kTotalStarsKey = "total_stars";
constexpr const char* kChestStarsKey = "chest_stars";
constexpr const char* kOfferKey = "offer";
constexpr const char* kWatchCountKey = "watch_count";
constexpr const char* kBlockedKey = "blocked";
constexpr const char* kAdOfferedKey = "ad_offered";
constexpr const char* kNoVideoKey = "no_video";
constexpr const char* kVideoOfferedKey = "video_offered";
// A level's coin award; "coins" stays the common parameter of the profile's balance.
constexpr const char* kLevelCoinsKey = "level_coins";
constexpr const char* kStarsKey = "stars";

// The fixed texts of some parameters.
constexpr const char* kQuestStartedStatus = "started";
constexpr const char* kQuestStatusStatus = "status";
constexpr const char* kQuestFinishedStatus = "finished";
// This text and the next are values, not keys; the key for an offer is kOfferKey, "offer".
constexpr const char* kOfferItem = "coin_offer";
constexpr const char* kSecondOfferItem = "second_coin_offer";
} // namespace Game::events
