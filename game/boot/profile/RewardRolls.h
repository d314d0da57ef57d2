#pragma once
// Weighted rolls of the quest logic: a quest category, a quest template by weight, the rewards a template's
// chance entries grant, and the merge of reward bundles. Every draw comes from the engine's global random
// numbers. The templates are those of the quest economy the content provides.

#include "game/board/config/Economy.h"
#include "game/meta/Quests.h"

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
    QuestTemplate* quest = nullptr;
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
    static QuestEconomy* get_Economy() { return s_Economy; }
    static void set_Economy(QuestEconomy* economy) { s_Economy = economy; }

    // The category of the first of the first list's eligible templates after ordering them by a fresh random
    // key each. InvalidOperationException when none is eligible.
    static int32_t PickCategory(int32_t level);
    // A template of the picked category, eligible at the level and not excluded, drawn by weight from the
    // second list or the first; null when there is no candidate.
    static QuestTemplate* RollTemplate(Tarvik::List<int32_t>* excludedIds, int32_t level, bool useSecondList);
    // The rewards of the entries of chance 1 merged with one entry drawn by chance among the uncertain ones.
    static RewardBundle* RollChanceRewards(Tarvik::List<ChanceEntry*>* entries);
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
