/*
 * Holds the shared defaults for a playable's outputs and duration, and makes sure they are set
 * before they are read. The statics start as null and 0.0, the registered static constructor fills
 * them, and the Read functions ask for class initialisation before they return a value.
 * OutputCreator is registered separately, as a type nested in PlayableBinding.
 */
#include "ScriptAPI/Core/PlayableBinding.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

#include <limits>

namespace ZorvaEngine::Playables
{
Tarvik::Array<PlayableBinding>* PlayableBinding::NoBindings = nullptr;
// Until class initialisation this reads 0.0, no length at all instead of an endless one, so read
// it through ReadInfiniteDuration.
double PlayableBinding::InfiniteDuration = 0.0;

namespace
{
void InitializePlayableBinding()
{
    // With length 0 there is no element that one user of the shared array could change for
    // another.
    PlayableBinding::NoBindings = Tarvik::Array<PlayableBinding>::New(0);
    PlayableBinding::InfiniteDuration = std::numeric_limits<double>::infinity();
}
} // namespace

Tarvik::Array<PlayableBinding>* PlayableBinding::ReadNoBindings()
{
    // Without this step an early caller could receive the null pointer instead of the empty array.
    Tarvik::EnsureClassInitialized<PlayableBinding>();
    return NoBindings;
}

double PlayableBinding::ReadInfiniteDuration()
{
    Tarvik::EnsureClassInitialized<PlayableBinding>();
    return InfiniteDuration;
}
} // namespace ZorvaEngine::Playables

TARVIK_REGISTER(ZorvaEngine::Playables::PlayableBinding, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Playables",
                "PlayableBinding")
{
    using ZorvaEngine::Playables::PlayableBinding;
    r.Field("m_StreamName", &PlayableBinding::m_StreamName).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_SourceBindingType", &PlayableBinding::m_SourceBindingType).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_CreateOutputMethod", &PlayableBinding::m_CreateOutputMethod).Flags(Tarvik::FieldAttributes::Private);
    // InitOnly describes the field in the registration; the C++ static stays writable, which
    // InitializePlayableBinding relies on.
    r.StaticField("NoBindings", &PlayableBinding::NoBindings)
        .Flags(Tarvik::FieldAttributes::Public | Tarvik::FieldAttributes::Static | Tarvik::FieldAttributes::InitOnly);
    r.StaticField("InfiniteDuration", &PlayableBinding::InfiniteDuration)
        .Flags(Tarvik::FieldAttributes::Public | Tarvik::FieldAttributes::Static | Tarvik::FieldAttributes::InitOnly);
    r.StaticConstructor(&ZorvaEngine::Playables::InitializePlayableBinding);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::Playables::PlayableBinding::OutputCreator, ZorvaEngine::Playables::PlayableBinding,
                       ZorvaEngine::kCoreModuleImage, "OutputCreator")
{
    using OutputCreator = ZorvaEngine::Playables::PlayableBinding::OutputCreator;
    r.Method("Invoke", &OutputCreator::Invoke);
}
