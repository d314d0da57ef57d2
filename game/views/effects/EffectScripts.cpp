#include "game/views/effects/EffectScripts.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Light.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/Physics/Physics.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Game
{
using ZorvaEngine::Vector3;

namespace
{
Vector3 DriftScaled(Vector3 value, Vector3 scale)
{
    value.Scale(scale);
    return value;
}

Vector3 RandomEulerAngles()
{
    const float x = ZorvaEngine::Random::Range(0.0f, 360.0f);
    const float y = ZorvaEngine::Random::Range(0.0f, 360.0f);
    const float z = ZorvaEngine::Random::Range(0.0f, 360.0f);
    return Vector3(x, y, z);
}
} // namespace

void ParticleStopTimer::Update()
{
    if (remaining <= 0.0f)
        return;
    remaining -= ZorvaEngine::Time::get_deltaTime();
    if (remaining > 0.0f)
        return;
    if (auto* system = GetComponent<ZorvaEngine::ParticleSystem>(); ZorvaEngine::Object::op_Implicit(system))
        system->Stop(true);
    if (ZorvaEngine::Object::op_Implicit(stopBehaviour) && stopBehaviour->get_gameObject() == get_gameObject())
        stopBehaviour->set_enabled(false);
}

void ParticleAutoDestroy::OnEnable()
{
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(CheckRoutine()));
}

Tarvik::Enumerator ParticleAutoDestroy::CheckRoutine()
{
    ZorvaEngine::ParticleSystem* system = GetComponent<ZorvaEngine::ParticleSystem>();
    if (!ZorvaEngine::Object::op_Implicit(system))
        co_return;
    auto* wait = Tarvik::New<ZorvaEngine::WaitForSeconds>(kCheckInterval);
    for (;;)
    {
        co_yield wait;
        if (!Tarvik::Ref<ZorvaEngine::ParticleSystem>(system)->IsAlive(true))
            break;
    }
    if (onlyDeactivate)
        get_gameObject()->SetActive(false);
    else
        ZorvaEngine::Object::Destroy(get_gameObject());
}

void Effects::Rotator::Update()
{
    get_transform()->Rotate(rotation * ZorvaEngine::Time::get_deltaTime(), space);
}

void RandomStartRotation::Start()
{
    const float x = ZorvaEngine::Random::Range(min.x, max.x);
    const float y = ZorvaEngine::Random::Range(min.y, max.y);
    const float z = ZorvaEngine::Random::Range(min.z, max.z);
    get_transform()->set_eulerAngles(Vector3(x, y, z));
}

void RandomDriftMover::Start()
{
    direction = DriftScaled(RandomEulerAngles().get_normalized(), scale) + offset;
}

void RandomDriftMover::Update()
{
    const float dt = ZorvaEngine::Time::get_deltaTime();
    ZorvaEngine::Transform* transform = get_transform();
    transform->Translate(direction * speed * dt, ZorvaEngine::Space::Self);
    if (useGravity)
        transform->Translate(ZorvaEngine::Physics::get_gravity() * dt, ZorvaEngine::Space::Self);
}

bool Orbiter::orbitEnabled = true;

void Orbiter::Update()
{
    if (!orbitEnabled)
        return;
    const Vector3 centre = Tarvik::Ref<ZorvaEngine::Transform>(pivot)->get_position();
    get_transform()->RotateAround(centre, Vector3::get_up(), speed * ZorvaEngine::Time::get_deltaTime());
}

void RandomSpinMover::Start()
{
    spin = DriftScaled(RandomEulerAngles(), axes);
    get_transform()->set_localEulerAngles(spin);
}

void RandomSpinMover::Update()
{
    get_transform()->Translate(velocity * speed * ZorvaEngine::Time::get_deltaTime(), ZorvaEngine::Space::Self);
}

void LightFlicker::Awake()
{
    baseIntensity = Tarvik::Ref<ZorvaEngine::Light>(GetComponent<ZorvaEngine::Light>())->get_intensity();
}

void LightFlicker::Start()
{
    low = baseIntensity;
    high = baseIntensity + range;
}

void LightFlicker::Update()
{
    const float noise = ZorvaEngine::Mathf::PerlinNoise(ZorvaEngine::Time::get_time() * speed, 0.0f);
    Tarvik::Ref<ZorvaEngine::Light>(GetComponent<ZorvaEngine::Light>())
        ->set_intensity(ZorvaEngine::Mathf::Lerp(low, high, noise));
}

Tarvik::Ref<ZorvaEngine::Light> LightFade::LightOrThrow()
{
    return GetComponent<ZorvaEngine::Light>();
}

void LightFade::Awake()
{
    startIntensity = LightOrThrow()->get_intensity();
}

void LightFade::OnEnable()
{
    elapsed = 0.0f;
    countdown = delay;
    if (delay > 0.0f)
        LightOrThrow()->set_enabled(false);
}

void LightFade::Update()
{
    if (countdown > 0.0f)
    {
        countdown -= ZorvaEngine::Time::get_deltaTime();
        if (countdown <= 0.0f)
            LightOrThrow()->set_enabled(true);
        return;
    }
    if (elapsed / duration >= 1.0f)
    {
        if (destroyAtEnd)
            ZorvaEngine::Object::Destroy(get_gameObject());
        return;
    }
    LightOrThrow()->set_intensity(ZorvaEngine::Mathf::Lerp(startIntensity, endIntensity, elapsed / duration));
    elapsed += ZorvaEngine::Time::get_deltaTime();
}

void ParticleColorSetter::SetColor(int32_t index)
{
    const ZorvaEngine::Color colour = (*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Color>>(colors))[index];
    Tarvik::Ref<ZorvaEngine::ParticleSystem>(particles)->get_main().set_startColor(
        ZorvaEngine::ParticleSystem::MinMaxGradient(colour));
}
} // namespace Game

TARVIK_REGISTER(Game::ParticleStopTimer, Game::kGameImage, "Game", "ParticleStopTimer")
{
    using T = Game::ParticleStopTimer;
    r.Field("duration", &T::duration);
    r.Field("remaining", &T::remaining);
    r.Field("stopBehaviour", &T::stopBehaviour);
    r.Method("OnEnable", &T::OnEnable);
    r.Method("Restart", &T::Restart);
    r.Method("Update", &T::Update);
}

TARVIK_REGISTER(Game::ParticleAutoDestroy, Game::kGameImage, "Game", "ParticleAutoDestroy")
{
    using T = Game::ParticleAutoDestroy;
    r.Field("onlyDeactivate", &T::onlyDeactivate);
    r.Method("OnEnable", &T::OnEnable);
}

TARVIK_REGISTER(Game::Effects::Rotator, Game::kGameImage, "Game.Effects", "Rotator")
{
    using T = Game::Effects::Rotator;
    r.Field("rotation", &T::rotation);
    r.Field("space", &T::space);
    r.Method("Update", &T::Update);
}

TARVIK_REGISTER(Game::RandomStartRotation, Game::kGameImage, "Game", "RandomStartRotation")
{
    using T = Game::RandomStartRotation;
    r.Field("min", &T::min);
    r.Field("max", &T::max);
    r.Method("Start", &T::Start);
}

TARVIK_REGISTER(Game::RandomDriftMover, Game::kGameImage, "Game", "RandomDriftMover")
{
    using T = Game::RandomDriftMover;
    r.Field("speed", &T::speed);
    r.Field("offset", &T::offset);
    r.Field("scale", &T::scale);
    r.Field("useGravity", &T::useGravity);
    r.Field("direction", &T::direction);
    r.Method("Start", &T::Start);
    r.Method("Update", &T::Update);
}

TARVIK_REGISTER(Game::Orbiter, Game::kGameImage, "Game", "Orbiter")
{
    using T = Game::Orbiter;
    r.Field("speed", &T::speed);
    r.Field("pivot", &T::pivot);
    r.StaticField("orbitEnabled", &T::orbitEnabled);
    r.Method("Update", &T::Update);
}

TARVIK_REGISTER(Game::RandomSpinMover, Game::kGameImage, "Game", "RandomSpinMover")
{
    using T = Game::RandomSpinMover;
    r.Field("speed", &T::speed);
    r.Field("axes", &T::axes);
    r.Field("velocity", &T::velocity);
    r.Field("spin", &T::spin);
    r.Method("Start", &T::Start);
    r.Method("Update", &T::Update);
}

TARVIK_REGISTER(Game::LightFlicker, Game::kGameImage, "Game", "LightFlicker")
{
    using T = Game::LightFlicker;
    r.Field("speed", &T::speed);
    r.Field("range", &T::range);
    r.Field("low", &T::low);
    r.Field("high", &T::high);
    r.Field("baseIntensity", &T::baseIntensity);
    r.Method("Awake", &T::Awake);
    r.Method("Start", &T::Start);
    r.Method("Update", &T::Update);
}

TARVIK_REGISTER(Game::LightFade, Game::kGameImage, "Game", "LightFade")
{
    using T = Game::LightFade;
    r.Field("duration", &T::duration);
    r.Field("delay", &T::delay);
    r.Field("endIntensity", &T::endIntensity);
    r.Field("startIntensity", &T::startIntensity);
    r.Field("destroyAtEnd", &T::destroyAtEnd);
    r.Field("elapsed", &T::elapsed);
    r.Field("countdown", &T::countdown);
    r.Method("Awake", &T::Awake);
    r.Method("OnEnable", &T::OnEnable);
    r.Method("Update", &T::Update);
}

TARVIK_REGISTER(Game::ParticleColorSetter, Game::kGameImage, "Game", "ParticleColorSetter")
{
    using T = Game::ParticleColorSetter;
    r.Field("colors", &T::colors);
    r.Field("particles", &T::particles);
    r.Method("SetColor", &T::SetColor);
}
