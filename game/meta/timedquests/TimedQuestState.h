#pragma once
// A timed quest as the profile saves it: a private copy of its template (whose target the tier scales), the
// progress so far, the tier, the status, the end time and the rewards that claiming pays.

#include "game/meta/timedquests/TimedQuestTemplate.h"

#include "Tarvik/CommonClasses.h"

#include <cstdint>

namespace Game
{
class TimedQuestState final : public Tarvik::Object
{
    TARVIK_CLASS(TimedQuestState, Tarvik::Object)

public:
    static constexpr int32_t kNew = 0;
    static constexpr int32_t kActive = 1;
    static constexpr int32_t kCompleted = 2;
    static constexpr int32_t kClaimed = 3;

    // For the reader of the profile.
    TimedQuestState() = default;
    // Keeps both; the id is drawn anew. Progress, status and end time start at 0, new and none.
    TimedQuestState(TimedQuestTemplate* questTemplate, int32_t tier);

    // Scales the target by the tier's target factor and the coins, energy, unlimited energy and unit cards
    // of the rewards by its reward factor; bonuses stay. ArgumentOutOfRangeException for a tier outside 1..4.
    void ApplyTier();
    void SetExpiresAt(Tarvik::DateTime time)
    {
        ExpiresAt = time;
        HasExpiresAt = true;
    }

    // A random non-negative number. The generator is seeded once per run from the millisecond tick count,
    // so states made within one millisecond still get ids of their own.
    static int32_t NextId();

    int32_t Id = 0;
    TimedQuestTemplate* Template = nullptr;
    int32_t Progress = 0;
    int32_t Tier = 0;
    int32_t Status = kNew;
    // The end time is optional: HasExpiresAt says whether ExpiresAt holds one.
    bool HasExpiresAt = false;
    Tarvik::DateTime ExpiresAt{};
    RewardBundle* Rewards = nullptr;
};
} // namespace Game
