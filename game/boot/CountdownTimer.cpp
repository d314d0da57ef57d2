/*
 * Turns the time between an anchor and the game clock into a remaining time and a count of whole
 * periods. Both read the same anchor, so a consuming Collect also sets Remaining going again.
 */
#include "game/boot/CountdownTimer.h"

#include "game/meta/GameTime.h"
#include "game/meta/TimeFormat.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <cstdint>

namespace Game
{
CountdownTimer::CountdownTimer(Tarvik::TimeSpan period, Tarvik::DateTime anchor, int32_t maxCount)
    : anchor(anchor), period(period), maxCount(maxCount)
{
    if (anchor.m_dateData == kNoAnchor.m_dateData)
        this->anchor = GameTime::Now().AddTicks(-period._ticks);
}

Tarvik::TimeSpan CountdownTimer::Remaining()
{
    const Tarvik::TimeSpan left = anchor.Add(period) - GameTime::Now();
    return left._ticks < 0 ? kZero : left;
}

Tarvik::String* CountdownTimer::RemainingText()
{
    return TimeFormat::Remaining(Remaining());
}

int32_t CountdownTimer::Collect(bool consume)
{
    // A zero period, as in a default-made timer, would divide by zero below.
    if (period._ticks == 0)
        return 0;
    const int64_t whole = (GameTime::Now() - anchor)._ticks / period._ticks;
    // A clock far behind the anchor still counts within range.
    const int32_t count = static_cast<int32_t>(std::clamp<int64_t>(whole, INT32_MIN, maxCount));
    // Only the periods counted are consumed: with a 5-minute period and an anchor at 12:00,
    // Collect(true) at 12:12 returns 2 and moves the anchor to 12:10, leaving 3 minutes. Periods
    // above maxCount stay for the next call.
    if (count > 0 && consume)
        anchor = anchor.AddTicks(count * period._ticks);
    return count;
}
} // namespace Game

TARVIK_REGISTER(Game::CountdownTimer, Game::kGameImage, "Game", "CountdownTimer")
{
    r.Constructor<Tarvik::TimeSpan, Tarvik::DateTime, int32_t>();
    r.Field("anchor", &Game::CountdownTimer::anchor);
    r.Field("period", &Game::CountdownTimer::period);
    r.Field("maxCount", &Game::CountdownTimer::maxCount);
    r.Method("Remaining", &Game::CountdownTimer::Remaining);
    r.Method("RemainingText", &Game::CountdownTimer::RemainingText);
    r.Method("Collect", &Game::CountdownTimer::Collect);
}
