#pragma once
// Weighted rolls of the quest logic: a quest category (a template's stage), a quest template by weight, the
// rewards a template's reward options grant, and the merge of reward bundles. Every draw comes from the
// engine's global random numbers. The templates are those of the quest economy of the built-in resources.

#include "game/board/config/Economy.h"
#include "game/meta/timedquests/TimedQuestTemplate.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
// One candidate template's share of the draw: (start, end].
class WeightRange final : public Tarvik::Object
{
    TARVIK_CLASS(WeightRange, Tarvik::Object)

public:
    float start = 0.0f;
    float end = 0.0f;
    float weight = 0.0f;
    TimedQuestTemplate* quest = nullptr;
};

// One uncertain chance entry's share of the draw: (start, end].
struct ChanceRange
{
    TARVIK_STRUCT(ChanceRange)

    float start;
    float end;
    float weight;
    RewardBundle* reward;
};

class RewardRolls final : public Tarvik::Object
{
    TARVIK_CLASS(RewardRolls, Tarvik::Object)

public:
    static constexpr const char* kEconomyPath = "Settings/QuestEconomy";

    // The economy set, else the one of the built-in resources, loaded on first use (null when absent).
    static QuestEconomy* get_Economy();
    static void set_Economy(QuestEconomy* economy) { s_Economy = economy; }

    // The stage of the first of the first list's eligible templates after ordering them by a fresh random
    // key each. InvalidOperationException when none is eligible.
    static int32_t PickCategory(int32_t level);
    // A template of the picked stage, eligible at the level and of a type not excluded, drawn by weight from
    // the second list or the first; null when there is no candidate.
    static TimedQuestTemplate* RollTemplate(Tarvik::List<int32_t>* excludedTypes, int32_t level, bool useSecondList);
    // The rewards of the options of chance 1 merged with one option drawn by chance among the uncertain ones.
    static RewardBundle* RollChanceRewards(Tarvik::List<RewardOption*>* entries);
    // A new bundle with the summed coins, energy and unlimited energy and copies of every unit upgrade entry,
    // in order.
    static RewardBundle* MergeRewards(Tarvik::List<RewardBundle*>* bundles);

    // The index of the range the draw falls in: the first with start < draw <= end, the first range for a
    // draw of 0; -1 when there is none.
    static int32_t IndexOfDraw(const float* starts, const float* ends, int32_t count, float draw);

private:
    static QuestEconomy* s_Economy;
};
} // namespace Game
