#pragma once
// What the quest logic keeps of quests here: the templates the weighted rolls draw from, with their
// chance entries, and the tracker a battle's progress record holds.

#include "game/board/config/RewardBundle.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
// A reward granted with a chance from 0 to 1.
class ChanceEntry final : public Tarvik::Object
{
    TARVIK_CLASS(ChanceEntry, Tarvik::Object)

public:
    ChanceEntry() : reward(Tarvik::New<RewardBundle>()) {}

    float chance = 0.0f;
    RewardBundle* reward = nullptr;
};

// A quest the player may be handed between levels minLevel and maxLevel (level identifiers; maxLevel 0 is
// no upper bound), drawn by weight within its category.
class QuestTemplate final : public Tarvik::Object
{
    TARVIK_CLASS(QuestTemplate, Tarvik::Object)

public:
    QuestTemplate() : chances(Tarvik::New<Tarvik::List<ChanceEntry*>>()) {}

    bool IsEligible(int32_t level) const { return minLevel <= level && (maxLevel == 0 || level <= maxLevel); }

    int32_t category = 0;
    float weight = 0.0f;
    int32_t minLevel = 0;
    int32_t maxLevel = 0;
    int32_t id = 0;
    Tarvik::List<ChanceEntry*>* chances = nullptr;
};

// What a handed-out quest has reached so far.
class QuestState final : public Tarvik::Object
{
    TARVIK_CLASS(QuestState, Tarvik::Object)

public:
    int32_t Count = 0;
};

// A quest handed to the player: its kind (an enumeration value of the quest logic), the count it asks for
// and its own progress record.
class QuestRecord final : public Tarvik::Object
{
    TARVIK_CLASS(QuestRecord, Tarvik::Object)

public:
    QuestRecord() : State(Tarvik::New<QuestState>()) {}

    int32_t Kind = 0;
    int32_t Target = 0;
    QuestState* State = nullptr;
};

// The quest progress of one battle, made with the battle's progress record.
class QuestTracker final : public Tarvik::Object
{
    TARVIK_CLASS(QuestTracker, Tarvik::Object)
};
} // namespace Game
