#pragma once
// ZorvaEngine.Analytics.ContinuousEvent: the class the analytics module's table resolves at start-up. Scripts have
// no continuous-event calls in this engine (the service configures its continuous events from the remote
// settings), so the class has no members.

#include "ScriptAPI/ZorvaAnalytics/CustomEventData.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine::Analytics
{
class ContinuousEvent final : public Tarvik::Object
{
    TARVIK_CLASS(ContinuousEvent, Tarvik::Object)
};
} // namespace ZorvaEngine::Analytics
