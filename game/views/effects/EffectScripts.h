#pragma once
// Small life-cycle and motion components of effect prefabs: stopping and removing particles, spinning,
// drifting, orbiting, flickering or fading a light, recolouring a particle system. Whatever a run starts
// from (timers, countdowns, the alive check) starts again on enable, so a pooled effect shown a second time
// plays from the beginning.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace ZorvaEngine
{
class Light;
class ParticleSystem;
} // namespace ZorvaEngine

namespace Game
{
class ParticleStopTimer : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ParticleStopTimer, ZorvaEngine::MonoBehaviour)

public:
    ParticleStopTimer() = default;

    void OnEnable() { Restart(); }
    void Restart() { remaining = duration; }
    void Update();

    float duration = 2.5f;
    float remaining = 0.0f;
    // The prefab's behaviour to switch off with the particles; left alone unless it sits on this object.
    ZorvaEngine::Behaviour* stopBehaviour = nullptr;
};

class ParticleAutoDestroy : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ParticleAutoDestroy, ZorvaEngine::MonoBehaviour)

public:
    static constexpr float kCheckInterval = 0.5f;

    ParticleAutoDestroy() = default;

    // Routines stop with the object, so each enable starts the check again.
    void OnEnable();
    Tarvik::Enumerator CheckRoutine();

    bool onlyDeactivate = false;
};

// Apart from the log viewer's self-test rotator, which takes the plain name.
namespace Effects
{
class Rotator : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Rotator, ZorvaEngine::MonoBehaviour)

public:
    Rotator() = default;

    void Update();

    ZorvaEngine::Vector3 rotation{};
    ZorvaEngine::Space space = ZorvaEngine::Space::Self;
};
} // namespace Effects

class RandomStartRotation : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RandomStartRotation, ZorvaEngine::MonoBehaviour)

public:
    RandomStartRotation() = default;

    void Start();

    ZorvaEngine::Vector3 min{};
    ZorvaEngine::Vector3 max{0, 360, 0};
};

class RandomDriftMover : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RandomDriftMover, ZorvaEngine::MonoBehaviour)

public:
    RandomDriftMover() = default;

    void Start();
    void Update();

    float speed = 30.0f;
    ZorvaEngine::Vector3 offset{};
    ZorvaEngine::Vector3 scale{0, 0, 1};
    bool useGravity = false;
    ZorvaEngine::Vector3 direction{};
};

class Orbiter : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Orbiter, ZorvaEngine::MonoBehaviour)

public:
    Orbiter() = default;

    void Update();

    // Shared by every orbiter; the effects showcase switches it.
    static bool orbitEnabled;

    float speed = 30.0f;
    ZorvaEngine::Transform* pivot = nullptr;
};

class RandomSpinMover : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RandomSpinMover, ZorvaEngine::MonoBehaviour)

public:
    RandomSpinMover() = default;

    void Start();
    void Update();

    float speed = 30.0f;
    ZorvaEngine::Vector3 axes{0, 0, 1};
    ZorvaEngine::Vector3 velocity{0, 0, 1};
    ZorvaEngine::Vector3 spin{};
};

class LightFlicker : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(LightFlicker, ZorvaEngine::MonoBehaviour)

public:
    LightFlicker() = default;

    void Awake();
    void Start();
    void Update();

    float speed = 1.0f;
    float range = 1.0f;
    float low = 0.0f;
    float high = 0.0f;
    float baseIntensity = 0.0f;
};

class LightFade : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(LightFade, ZorvaEngine::MonoBehaviour)

public:
    LightFade() = default;

    void Awake();
    // The start of a fade: on every enable, so a reused light fades again from its first intensity.
    void OnEnable();
    void Update();

    float duration = 1.0f;
    float delay = 0.0f;
    float endIntensity = 0.0f;
    float startIntensity = 0.0f;
    bool destroyAtEnd = false;
    float elapsed = 0.0f;
    float countdown = 0.0f;

private:
    Tarvik::Ref<ZorvaEngine::Light> LightOrThrow();
};

class ParticleColorSetter : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ParticleColorSetter, ZorvaEngine::MonoBehaviour)

public:
    ParticleColorSetter() = default;

    // Throws System.IndexOutOfRangeException for an index outside the colours.
    void SetColor(int32_t index);

    Tarvik::Array<ZorvaEngine::Color>* colors = nullptr;
    ZorvaEngine::ParticleSystem* particles = nullptr;
};
} // namespace Game
