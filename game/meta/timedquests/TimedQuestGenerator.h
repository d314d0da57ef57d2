#pragma once
// Hands the quest board its quest objects: rebuilt from the states saved in the profile, drawn anew from the
// quest economy (daily slots 1 to 3 with the slot's number as tier, the weekly quest with tier 4), or taken
// from the built-in list for a new player. New states go into the profile's quest store, which the profile
// saves with its next save. Main thread only.

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class HardCodedQuests;
class PlayerProfile;
class TimedQuest;

class TimedQuestGenerator final : public Tarvik::Object
{
    TARVIK_CLASS(TimedQuestGenerator, Tarvik::Object)

public:
    static constexpr int32_t kDailySlots = 3;
    static constexpr int32_t kWeeklyTier = 4;

    // Modes: 0 CompleteDaily, 1 LoadDaily, 2 BuiltIn(2), 3 GenerateDaily(startIndex); another mode is an
    // ArgumentOutOfRangeException naming it.
    Tarvik::List<TimedQuest*>* GetDailyQuests(int32_t startIndex, int32_t mode);
    // Modes: 0 the saved one, else a new one; 1 the saved one or null; 2 the first built-in weekly quest;
    // 3 a new one; another mode as above.
    TimedQuest* GetWeeklyQuest(int32_t mode);

    // One quest per saved daily state, in store order.
    Tarvik::List<TimedQuest*>* LoadDaily();
    // The saved daily quests, then new ones for the free slots.
    Tarvik::List<TimedQuest*>* CompleteDaily();
    // New quests for slots startIndex + 1 to 3; a slot without a fitting template stays empty.
    Tarvik::List<TimedQuest*>* GenerateDaily(int32_t startIndex);
    // Null when no template fits.
    TimedQuest* GenerateWeekly();
    // A quest of a template type the category's saved quests do not have yet, with drawn rewards scaled by
    // the tier; its state is not stored. Null when no template fits.
    TimedQuest* GenerateQuest(int32_t category, int32_t tier, bool weekly);
    // The category's first built-in entries by order (three daily ones, else one), each paying its first
    // reward option unscaled, stored.
    Tarvik::List<TimedQuest*>* BuiltIn(int32_t category);

    // The built-in list set, else the one of the built-in resources, loaded on first use (null when absent).
    HardCodedQuests* BuiltInList();

    PlayerProfile* profile = nullptr;
    HardCodedQuests* builtIn = nullptr;
};
} // namespace Game
