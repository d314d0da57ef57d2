#pragma once
// The parts of the reported events' parameter dictionaries that describe rewards and quests, and the name
// of the game flow's current state that every such event carries. The bootstrap hands it the game flow as
// its last start-up step.

#include "game/board/config/RewardBundle.h"
#include "game/boot/GameFlow.h"
#include "game/boot/backend/BackendEvent.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

namespace Game
{
class TimedQuest;

class EventParameters final : public Tarvik::Object
{
    TARVIK_CLASS(EventParameters, Tarvik::Object)

public:
    static constexpr const char* kCoinsKey = "coins";
    static constexpr const char* kEnergyKey = "energy";
    static constexpr const char* kUnlimitedEnergyKey = "unlimited_energy";
    // Filled with the item id.
    static constexpr const char* kItemKeyFormat = "item_{0}";
    static constexpr const char* kQuestKindKey = "quest_kind";
    static constexpr const char* kQuestTargetKey = "quest_target";
    static constexpr const char* kQuestCountKey = "quest_count";
    // Filled with the quest's number, from 1.
    static constexpr const char* kQuestNumberKeyFormat = "quest_{0}";

    static EventParameters* get_Instance();
    void SetGameFlow(GameFlow* flow) { gameFlow = flow; }
    // NullReferenceException before the game flow is set.
    Tarvik::Object* CurrentStateName();

    // One entry per part of the bundle that gives something; parts of unknown kinds are skipped.
    EventDictionary* FromReward(RewardBundle* reward);
    // One entry per report key (coins, energy, unlimited energy, each unit's cards), amounts added up.
    EventDictionary* FromRewards(Tarvik::List<ProfileReward*>* parts);
    // The quest's type, its target and its progress.
    EventDictionary* FromQuest(TimedQuest* quest);
    EventDictionary* FromQuestList(Tarvik::List<TimedQuest*>* quests);

    GameFlow* gameFlow = nullptr;

private:
    static EventParameters* s_Instance;
};
} // namespace Game
