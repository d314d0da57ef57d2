#pragma once
// Counts whole periods of wall-clock time from an anchor, at most maxCount at a time. A timer made without an
// anchor has one period already due. The clock is the game's (GameTime.Now); a clock behind the anchor counts
// zero or negative periods.

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class CountdownTimer final : public Tarvik::Object
{
    TARVIK_CLASS(CountdownTimer, Tarvik::Object)

public:
    static constexpr Tarvik::TimeSpan kZero{0};
    // The default date-time (tick 0): no anchor.
    static constexpr Tarvik::DateTime kNoAnchor{0};

    CountdownTimer() = default;
    CountdownTimer(Tarvik::TimeSpan period, Tarvik::DateTime anchor, int32_t maxCount);

    // Until the end of the current period; zero once it is over.
    Tarvik::TimeSpan Remaining();
    Tarvik::String* RemainingText();
    // Whole periods since the anchor, capped at maxCount; consuming moves the anchor past them.
    int32_t Collect(bool consume);

    Tarvik::DateTime anchor{};
    Tarvik::TimeSpan period{};
    int32_t maxCount = 0;
};
} // namespace Game
