/*
 * Copies quest templates and registers them, with their reward options, as serializable types.
 * Clone lets a quest scale its own Target without changing the template it came from. A new field
 * has to be added both to Clone and to the registration.
 */
#include "game/meta/timedquests/TimedQuestTemplate.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
TimedQuestTemplate* TimedQuestTemplate::Clone() const
{
    auto* copy = Tarvik::New<TimedQuestTemplate>();
    copy->Id = Id;
    copy->Stage = Stage;
    copy->Type = Type;
    copy->Target = Target;
    copy->Weight = Weight;
    copy->MinLevelId = MinLevelId;
    copy->MaxLevelId = MaxLevelId;
    // This replaces the empty list the constructor made. Both templates now point to one list, so
    // an option changed through the copy changes for the source too, whereas Target is a plain
    // number and stays separate.
    copy->RewardOptions = RewardOptions;
    return copy;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(RewardOption, kGameImage, "Game", "RewardOption")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Chance", &RewardOption::Chance);
    r.Field("Rewards", &RewardOption::Rewards);
}
TARVIK_REGISTER(TimedQuestTemplate, kGameImage, "Game", "TimedQuestTemplate")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Id", &TimedQuestTemplate::Id);
    r.Field("Stage", &TimedQuestTemplate::Stage);
    r.Field("Type", &TimedQuestTemplate::Type);
    r.Field("Target", &TimedQuestTemplate::Target);
    r.Field("Weight", &TimedQuestTemplate::Weight);
    r.Field("MinLevelId", &TimedQuestTemplate::MinLevelId);
    r.Field("MaxLevelId", &TimedQuestTemplate::MaxLevelId);
    r.Field("RewardOptions", &TimedQuestTemplate::RewardOptions);
    r.Method("IsEligible", &TimedQuestTemplate::IsEligible);
    r.Method("Clone", &TimedQuestTemplate::Clone);
}
