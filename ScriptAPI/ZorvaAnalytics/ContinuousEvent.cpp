/*
 * Registers ContinuousEvent under its script name, with no fields or methods.
 */
#include "ScriptAPI/ZorvaAnalytics/ContinuousEvent.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::Analytics::ContinuousEvent, ZorvaEngine::kZorvaAnalyticsModuleImage,
                "ZorvaEngine.Analytics", "ContinuousEvent")
{
}
