/*
 * Hands the engine's probe and default-reflection events to a pair of static script delegates.
 * Nothing is queued, so an event that arrives while its delegate is null is dropped.
 */
#include "ScriptAPI/Core/ReflectionProbe.h"

#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
// Plain statics without a class constructor, so that a delegate set before the first probe event stays.
ReflectionProbe::ProbeChanged* ReflectionProbe::reflectionProbeChanged = nullptr;
ReflectionProbe::DefaultReflectionSet* ReflectionProbe::defaultReflectionSet = nullptr;

void ReflectionProbe::CallReflectionProbeEvent(ReflectionProbe* probe, ReflectionProbeEvent probeEvent)
{
    // The static is read once into a local, so the null test and the call use the same delegate
    // even if a handler replaces the static while it runs.
    if (ProbeChanged* handler = reflectionProbeChanged)
        handler->Invoke(probe, probeEvent);
}

void ReflectionProbe::CallSetDefaultReflection(Texture* texture)
{
    if (DefaultReflectionSet* handler = defaultReflectionSet)
        handler->Invoke(texture);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::ReflectionProbe, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "ReflectionProbe")
{
    using ZorvaEngine::ReflectionProbe;
    r.StaticField("reflectionProbeChanged", &ReflectionProbe::reflectionProbeChanged);
    r.StaticField("defaultReflectionSet", &ReflectionProbe::defaultReflectionSet);
    // These strings are what the calls by name look for, so they stay as they are if the C++
    // functions are renamed.
    r.Method("CallReflectionProbeEvent", &ReflectionProbe::CallReflectionProbeEvent);
    r.Method("CallSetDefaultReflection", &ReflectionProbe::CallSetDefaultReflection);
}

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::ReflectionProbe::ReflectionProbeEvent, ZorvaEngine::ReflectionProbe,
                            ZorvaEngine::kCoreModuleImage, "ReflectionProbeEvent");
