/*
 * Hands out the fixed seed on every call until it is cleared, otherwise a new one from the local
 * clock.
 */
#include "game/board/model/LevelSeed.h"

#include <chrono>
#include <ctime>

using namespace Game;

namespace
{
// A flag of its own, so that 0 can be a fixed seed too.
bool s_Fixed = false;
int32_t s_Seed = 0;

// Ticks of the Unix epoch, counted from the year 1.
constexpr int64_t kEpochTicks = 621355968000000000LL;
} // namespace

int32_t LevelSeed::Next()
{
    return s_Fixed ? s_Seed : FromClock();
}

void LevelSeed::Set(int32_t seed)
{
    s_Fixed = true;
    s_Seed = seed;
}

void LevelSeed::Clear()
{
    s_Fixed = false;
}

int32_t LevelSeed::FromClock()
{
    const auto now = std::chrono::system_clock::now();
    const int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Microseconds times 10 give ticks; an offset of one hour adds 3600 * 1000000 * 10.
    const int64_t ticks = kEpochTicks + (micros + static_cast<int64_t>(local.tm_gmtoff) * 1000000) * 10;
    // The low half wraps about every 429 seconds and may come out negative.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ticks) & 0xffffffffULL));
}
