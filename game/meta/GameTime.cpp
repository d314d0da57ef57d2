#include "game/meta/GameTime.h"

#include "game/boot/ServerTime.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cstdio>

namespace Game
{
namespace
{
TimeSource* s_Source = nullptr;
} // namespace

Tarvik::DateTime TimeSource::UtcNow()
{
    return Tarvik::DateTime::UtcNow();
}

Tarvik::DateTime TimeSource::LocalNow()
{
    return Tarvik::DateTime::Now();
}

float TimeSource::RealtimeSinceStartup()
{
    return ZorvaEngine::Time::get_realtimeSinceStartup();
}

float TimeSource::DeltaTime()
{
    return ZorvaEngine::Time::get_deltaTime();
}

bool TimeSource::IsInternetReachable()
{
    // 0 is "not reachable".
    return ZorvaEngine::Application::get_internetReachability() != 0;
}

void TimeSource::Set(TimeSource* source)
{
    s_Source = source;
}

TimeSource& TimeSource::Get()
{
    static TimeSource s_Engine;
    return s_Source != nullptr ? *s_Source : s_Engine;
}

Tarvik::DateTime GameTime::Now()
{
    // Without a synchronisation the server clock answers the device's universal time, reachable or not: the
    // reachability (a read of the network interfaces) cannot change the answer, so it is not asked.
    if (!ServerTime::HasServerTime())
        return TimeSource::Get().UtcNow();
    try
    {
        return ServerTime::Now();
    }
    catch (const Tarvik::ThrownException& e)
    {
        // Any failure of the synchronised clock falls back to the device's clock.
        const Tarvik::DateTime utc = TimeSource::Get().UtcNow();
        char stamp[32];
        std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d %02d:%02d:%02d", utc.Year(), utc.Month(), utc.Day(),
                      utc.Hour(), utc.Minute(), utc.Second());
        ZorvaEngine::Debug::LogError(Tarvik::String::New("Game clock: " + e.Get()->GetMessage()->ToUtf8() +
                                                         "; device time " + stamp + " is used"));
        return utc;
    }
}
} // namespace Game

TARVIK_REGISTER(Game::GameTime, Game::kGameImage, "Game", "GameTime")
{
    r.Method("get_Now", &Game::GameTime::Now);
}
