/*
 * Builds timed quest states and scales them by tier. The constructor draws an id and keeps the
 * template it is given, while rewards are set separately; ApplyTier then multiplies the template's
 * target and the reward amounts in place. Rewards must therefore be set before ApplyTier runs, and
 * a second run would multiply everything again. The registration at the end gives the runtime the
 * fields and methods by name.
 */
#include "game/meta/timedquests/TimedQuestState.h"

#include "game/boot/profile/GameClock.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <random>
#include <time.h>

namespace Game
{
namespace
{
int64_t QuestIdSeedMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds both become milliseconds: 12 s and 345678901 ns give 12000 + 345 =
    // 12345.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void ScaleReward(ProfileReward* reward, int32_t factor)
{
    if (reward != nullptr)
        reward->Amount *= factor;
}
} // namespace

int32_t TimedQuestState::NextId()
{
    // Main thread only, as every quest state is made there.
    static std::mt19937 s_Generator(static_cast<uint32_t>(QuestIdSeedMilliseconds()));
    // Clearing the top bit keeps the cast non-negative: 0x80000005 becomes 5.
    return static_cast<int32_t>(s_Generator() & 0x7fffffffu);
}

TimedQuestState::TimedQuestState(TimedQuestTemplate* questTemplate, int32_t tier)
    : Id(NextId()), Template(questTemplate), Tier(tier)
{
}

void TimedQuestState::ApplyTier()
{
    // Both factors are fetched before anything is multiplied, so a tier out of range throws with
    // the quest unchanged.
    const int32_t rewardFactor = TierMultipliers::Reward(Tier);
    const int32_t targetFactor = TierMultipliers::Target(Tier);
    Tarvik::Ref<TimedQuestTemplate>(Template)->Target *= targetFactor;
    RewardBundle* rewards = Tarvik::Ref<RewardBundle>(Rewards).operator->();
    ScaleReward(rewards->Coins, rewardFactor);
    ScaleReward(rewards->Energy, rewardFactor);
    ScaleReward(rewards->UnlimitedEnergy, rewardFactor);
    for (int32_t i = 0; rewards->Upgrades != nullptr && i < rewards->Upgrades->Count(); ++i)
        ScaleReward((*rewards->Upgrades)[i], rewardFactor);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(TimedQuestState, kGameImage, "Game", "TimedQuestState")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<TimedQuestTemplate*, int32_t>();
    r.Field("Id", &TimedQuestState::Id);
    r.Field("Template", &TimedQuestState::Template);
    r.Field("Progress", &TimedQuestState::Progress);
    r.Field("Tier", &TimedQuestState::Tier);
    r.Field("Status", &TimedQuestState::Status);
    r.Field("HasExpiresAt", &TimedQuestState::HasExpiresAt);
    r.Field("ExpiresAt", &TimedQuestState::ExpiresAt);
    r.Field("Rewards", &TimedQuestState::Rewards);
    r.Method("ApplyTier", &TimedQuestState::ApplyTier);
}
