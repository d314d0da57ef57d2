#pragma once
// ZorvaEngine.ReflectionProbe: the script class of the reflection-probe component. The engine calls its two
// static entries by name when a probe joins or leaves the active probes and when the default reflection changes;
// they pass the news on to the two static delegates when a script set them.

#include "ScriptAPI/Core/Component.h"

#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
class Texture;

class ReflectionProbe final : public Behaviour
{
    TARVIK_CLASS(ReflectionProbe, Behaviour)

public:
    enum class ReflectionProbeEvent : int32_t
    {
        ReflectionProbeAdded = 0,
        ReflectionProbeRemoved = 1,
    };
    using ProbeChanged = Tarvik::Action<ReflectionProbe*, ReflectionProbeEvent>;
    using DefaultReflectionSet = Tarvik::Action<Texture*>;

    ReflectionProbe() = default;

    static void CallReflectionProbeEvent(ReflectionProbe* probe, ReflectionProbeEvent probeEvent);
    static void CallSetDefaultReflection(Texture* texture);

    static ProbeChanged* reflectionProbeChanged;
    static DefaultReflectionSet* defaultReflectionSet;
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::ReflectionProbe::ReflectionProbeEvent)
