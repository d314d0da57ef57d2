#pragma once
// ZorvaEngine.Time: the engine's frame clock; ZorvaEngine.LocalClock: the wall clock with its epoch.

#include "Tarvik/CommonClasses.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class Time final : public Tarvik::Object
{
    TARVIK_CLASS(Time, Tarvik::Object)

public:
    static float get_time();
    static float get_deltaTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    static float get_smoothDeltaTime();
    static float get_timeScale();
    // A negative or NaN scale is refused by the engine, which keeps the present one.
    static void set_timeScale(float value);
    static float get_realtimeSinceStartup();
    // The frames that took input, from 1 at the first frame after the splash screen (0 before it, under its
    // fade too): the frame the player's "-frames" and its input scripts count.
    static int32_t get_frameCount();
};

class LocalClock final : public Tarvik::Object
{
    TARVIK_CLASS(LocalClock, Tarvik::Object)

public:
    // The local date and time now.
    static Tarvik::DateTime get_now();
    static void InitializeClass();

    // 1970-01-01 00:00:00 UTC.
    static Tarvik::DateTime epoch;
};
} // namespace ZorvaEngine
