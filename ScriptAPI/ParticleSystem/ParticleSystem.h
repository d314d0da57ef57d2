#pragma once
// ZorvaEngine.ParticleSystem of the particle module, as far as scripts start, stop and clear systems, turn
// their loop on or off, and set the texture and threshold that clip where the shape module places births.

#include "ScriptAPI/Core/Component.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
class Texture2D;

constexpr const char* kParticleSystemModuleImage = "ZorvaEngine.ParticleSystemModule.dll";

enum class ParticleSystemStopBehavior : int32_t
{
    StopEmittingAndClear = 0,
    StopEmitting = 1,
};

class ParticleSystem final : public Component
{
    TARVIK_CLASS(ParticleSystem, Component)

public:
    // The main module of a system: a view of the system's own settings, not a copy.
    struct MainModule
    {
        TARVIK_STRUCT(MainModule)

        ParticleSystem* m_ParticleSystem = nullptr;

        bool get_loop() const;
        void set_loop(bool loop);
    };

    // The shape module of a system: a view of the system's own settings, not a copy.
    struct ShapeModule
    {
        TARVIK_STRUCT(ShapeModule)

        ParticleSystem* m_ParticleSystem = nullptr;

        bool get_enabled() const;
        void set_enabled(bool enabled);
        Texture2D* get_texture() const;
        void set_texture(Texture2D* texture);
        // Births where the texture's clip channel is below it are discarded; 0 to 1.
        float get_textureClipThreshold() const;
        void set_textureClipThreshold(float threshold);
    };

    ParticleSystem() = default;

    void Play() { Play(true); }
    // With withChildren, every system below this one's transform plays too.
    void Play(bool withChildren);
    void Stop() { Stop(true, ParticleSystemStopBehavior::StopEmitting); }
    void Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior);
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    MainModule get_main()
    {
        MainModule module;
        module.m_ParticleSystem = this;
        return module;
    }
    ShapeModule get_shape()
    {
        ShapeModule module;
        module.m_ParticleSystem = this;
        return module;
    }
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::ParticleSystemStopBehavior)
