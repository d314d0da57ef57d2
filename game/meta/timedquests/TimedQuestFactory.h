#pragma once
// Wraps a saved quest state in the quest object of its template's type, first giving it the end time of its
// category when it has none: an hourly quest ends 61 seconds short of an hour, a daily one at 03:59:59 of the
// game day, a weekly one at 03:59:59 of the next Monday (UTC, on the game's clock).

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class PlayerProfile;
class TimedQuest;
class TimedQuestState;

class TimedQuestFactory final : public Tarvik::Object
{
    TARVIK_CLASS(TimedQuestFactory, Tarvik::Object)

public:
    static constexpr int32_t kFirstType = 1;
    static constexpr int32_t kLastType = 14;

    // Not subscribed yet. ArgumentOutOfRangeException naming the type for a template type outside 1..14.
    static TimedQuest* Create(PlayerProfile* profile, TimedQuestState* state, int32_t category);
    // A state that has an end time keeps it; another category than 1, 2 and 3 gets none.
    static void SetExpiry(TimedQuestState* state, int32_t category);
};
} // namespace Game
