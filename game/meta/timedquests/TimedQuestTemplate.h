#pragma once
// A timed quest as the economy configuration (or the built-in list) describes it: what kind of quest it is,
// the amount to reach before the tier scales it, its weight in the draw, the level ids it is offered at, and
// the reward options its quests draw their rewards from.

#include "game/board/config/RewardBundle.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
// A reward paid with a chance from 0 to 1: approximately 0 never pays, approximately 1 always pays, the
// others compete in one weighted draw.
class RewardOption final : public Tarvik::Object
{
    TARVIK_CLASS(RewardOption, Tarvik::Object)

public:
    RewardOption() : Rewards(Tarvik::New<RewardBundle>()) {}

    float Chance = 0.0f;
    RewardBundle* Rewards = nullptr;
};

class TimedQuestTemplate final : public Tarvik::Object
{
    TARVIK_CLASS(TimedQuestTemplate, Tarvik::Object)

public:
    TimedQuestTemplate() : RewardOptions(Tarvik::New<Tarvik::List<RewardOption*>>()) {}

    // MaxLevelId 0 is no upper bound.
    bool IsEligible(int32_t levelId) const
    {
        return MinLevelId <= levelId && (MaxLevelId == 0 || levelId <= MaxLevelId);
    }
    // A field-by-field copy; the reward options are shared, not copied.
    TimedQuestTemplate* Clone() const;

    int32_t Id = 0;
    // The group the draw takes its candidates from.
    int32_t Stage = 0;
    // The quest kind, 1 to 14: what the quest counts.
    int32_t Type = 0;
    int32_t Target = 0;
    float Weight = 0.0f;
    int32_t MinLevelId = 0;
    int32_t MaxLevelId = 0;
    Tarvik::List<RewardOption*>* RewardOptions = nullptr;
};
} // namespace Game
