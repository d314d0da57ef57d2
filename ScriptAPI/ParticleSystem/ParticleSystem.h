#pragma once
// ZorvaEngine.ParticleSystem of the particle module: scripts play, stop and clear systems with their children,
// emit particles, read the live ones back, and reach four module views (main, shape, texture sheet, velocity
// over lifetime) that hold only their system, so that every property goes to the engine and none is cached.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
class AnimationCurve;
class Gradient;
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
    // A curve setting: mode 0 one constant, 1 one curve, 2 two curves, 3 two constants.
    struct MinMaxCurve
    {
        TARVIK_STRUCT(MinMaxCurve)

        int32_t mode;
        float curveScale;
        AnimationCurve* lowCurve;
        AnimationCurve* highCurve;
        float lowConstant;
        float highConstant;

        int32_t get_mode() const { return mode; }
        float Evaluate(float time) const { return Evaluate(time, 1.0f); }
        // A missing curve of the curve modes raises System.NullReferenceException.
        float Evaluate(float time, float lerpFactor) const;
    };

    // A colour setting: mode 0 one colour.
    struct MinMaxGradient
    {
        TARVIK_STRUCT(MinMaxGradient)

        int32_t mode;
        Gradient* lowGradient;
        Gradient* highGradient;
        Color lowColor;
        Color highColor;

        MinMaxGradient() = default;
        // One colour, over opaque black as the other.
        MinMaxGradient(Color color)
            : mode(0), lowGradient(nullptr), highGradient(nullptr), lowColor(0.0f, 0.0f, 0.0f, 1.0f),
              highColor(color)
        {
        }
        static MinMaxGradient op_Implicit(Color color) { return MinMaxGradient(color); }
    };

    // The whole particle the engine reads and writes, 32 four-byte fields; rotations are kept in radians.
    struct Particle
    {
        TARVIK_STRUCT(Particle)

        static constexpr uint32_t kFlag3DSize = 1;
        static constexpr uint32_t kFlag3DRotation = 2;

        Vector3 m_Position;
        Vector3 m_Velocity;
        Vector3 m_AnimatedVelocity;
        Vector3 m_InitialVelocity;
        Vector3 m_AxisOfRotation;
        Vector3 m_Rotation;
        Vector3 m_AngularVelocity;
        Vector3 m_StartSize;
        Color32 m_StartColor;
        uint32_t m_RandomSeed;
        float m_Lifetime;
        float m_StartLifetime;
        int32_t m_MeshIndex;
        float m_EmitAccumulator0;
        float m_EmitAccumulator1;
        uint32_t m_Flags;

        Vector3 get_position() const { return m_Position; }
        void set_position(Vector3 value) { m_Position = value; }
        Vector3 get_velocity() const { return m_Velocity; }
        void set_velocity(Vector3 value) { m_Velocity = value; }
        float get_remainingLifetime() const { return m_Lifetime; }
        void set_remainingLifetime(float value) { m_Lifetime = value; }
        // Obsolete: "Please use Particle.remainingLifetime instead. ..."
        void set_lifetime(float value) { m_Lifetime = value; }
        float get_startLifetime() const { return m_StartLifetime; }
        void set_startLifetime(float value) { m_StartLifetime = value; }
        void set_startColor(Color32 value) { m_StartColor = value; }
        uint32_t get_randomSeed() const { return m_RandomSeed; }
        void set_randomSeed(uint32_t value) { m_RandomSeed = value; }
        void set_startSize(float value) { m_StartSize = Vector3(value, value, value); }
        // Degrees, as scripts give them.
        Vector3 get_rotation3D() const;
        void set_rotation3D(Vector3 degrees);
        void set_rotationalSpeed3D(Vector3 degreesPerSecond);
        // A null system raises System.NullReferenceException.
        Vector3 GetCurrentSize3D(ParticleSystem* system);
        Color32 GetCurrentColor(ParticleSystem* system);
    };
    static_assert(sizeof(Particle) == 128, "the particle record is 32 fields");

    // An emit request: the particle, then which of its values replace the system's start values.
    struct EmitParams
    {
        TARVIK_STRUCT(EmitParams)

        Particle m_Particle;
        bool m_PositionSet;
        bool m_VelocitySet;
        bool m_AxisOfRotationSet;
        bool m_RotationSet;
        bool m_AngularVelocitySet;
        bool m_StartSizeSet;
        bool m_StartColorSet;
        bool m_RandomSeedSet;
        bool m_StartLifetimeSet;
        bool m_MeshIndexSet;
        bool m_ApplyShapeToPosition;
    };

    // The module views: each holds its system only, and every property asks the engine.
    struct MainModule
    {
        TARVIK_STRUCT(MainModule)

        ParticleSystem* m_ParticleSystem = nullptr;

        MainModule() = default;
        explicit MainModule(ParticleSystem* system) : m_ParticleSystem(system) {}
        bool get_loop();
        void set_loop(bool loop);
        void set_startColor(MinMaxGradient value);
        int32_t get_simulationSpace();
        int32_t get_maxParticles();
    };

    struct ShapeModule
    {
        TARVIK_STRUCT(ShapeModule)

        ParticleSystem* m_ParticleSystem = nullptr;

        ShapeModule() = default;
        explicit ShapeModule(ParticleSystem* system) : m_ParticleSystem(system) {}
        bool get_enabled();
        void set_enabled(bool enabled);
        Texture2D* get_texture();
        void set_texture(Texture2D* texture);
        // Births where the texture's clip channel is below it are discarded; 0 to 1.
        float get_textureClipThreshold();
        void set_textureClipThreshold(float threshold);
    };

    struct TextureSheetAnimationModule
    {
        TARVIK_STRUCT(TextureSheetAnimationModule)

        ParticleSystem* m_ParticleSystem = nullptr;

        TextureSheetAnimationModule() = default;
        explicit TextureSheetAnimationModule(ParticleSystem* system) : m_ParticleSystem(system) {}
        bool get_enabled();
        int32_t get_numTilesX();
        int32_t get_numTilesY();
        int32_t get_animation();
        int32_t get_rowMode();
        MinMaxCurve get_frameOverTime();
        int32_t get_cycleCount();
        int32_t get_rowIndex();
        // Obsolete: "useRandomRow property is deprecated. Use rowMode instead."
        bool get_useRandomRow() { return get_rowMode() == 1; }
    };

    struct VelocityOverLifetimeModule
    {
        TARVIK_STRUCT(VelocityOverLifetimeModule)

        ParticleSystem* m_ParticleSystem = nullptr;

        VelocityOverLifetimeModule() = default;
        explicit VelocityOverLifetimeModule(ParticleSystem* system) : m_ParticleSystem(system) {}
        bool get_enabled();
        MinMaxCurve get_x();
        MinMaxCurve get_y();
        MinMaxCurve get_z();
    };

    ParticleSystem() = default;

    bool get_isPlaying();
    void Play() { Play(true); }
    // With withChildren, every system below this one's transform plays too.
    void Play(bool withChildren);
    void Stop() { Stop(true, ParticleSystemStopBehavior::StopEmitting); }
    void Stop(bool withChildren) { Stop(withChildren, ParticleSystemStopBehavior::StopEmitting); }
    void Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior);
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    bool IsAlive(bool withChildren);

    // The live particles from offset on into particles from index 0; a negative size means the array's length.
    // Returns how many were copied.
    int32_t GetParticles(Tarvik::Array<Particle>* particles, int32_t size, int32_t offset);
    int32_t GetParticles(Tarvik::Array<Particle>* particles, int32_t size) { return GetParticles(particles, size, 0); }
    int32_t GetParticles(Tarvik::Array<Particle>* particles) { return GetParticles(particles, -1, 0); }

    void Emit(int32_t count);
    void Emit(EmitParams emitParams, int32_t count);
    // Obsolete: "Emit with a single particle structure is deprecated. ..."
    void Emit(Particle particle);
    // Obsolete: "Emit with specific parameters is deprecated. ..."
    void Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color);

    Vector3 GetParticleCurrentSize3D(Particle& particle);
    Color32 GetParticleCurrentColor(Particle& particle);

    MainModule get_main() { return MainModule(this); }
    ShapeModule get_shape() { return ShapeModule(this); }
    VelocityOverLifetimeModule get_velocityOverLifetime() { return VelocityOverLifetimeModule(this); }
    TextureSheetAnimationModule get_textureSheetAnimation() { return TextureSheetAnimationModule(this); }
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::ParticleSystemStopBehavior)
