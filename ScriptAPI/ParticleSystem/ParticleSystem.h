#pragma once
// ZorvaEngine.ParticleSystem of the particle module, as far as scripts start systems.

#include "ScriptAPI/Core/Component.h"

namespace ZorvaEngine
{
constexpr const char* kParticleSystemModuleImage = "ZorvaEngine.ParticleSystemModule.dll";

class ParticleSystem final : public Component
{
    TARVIK_CLASS(ParticleSystem, Component)

public:
    ParticleSystem() = default;

    void Play() { Play(true); }
    // With withChildren, every system below this one's transform plays too.
    void Play(bool withChildren);
};
} // namespace ZorvaEngine
