// The effect prefabs' life-cycle and motion components stepped through player frames: particle stop timers and
// auto-destroy checks, drifting, light flicker and fade, and a pooled effect shown again starting over.

#include "game/views/effects/EffectScripts.h"
#include "game/views/effects/Tests/EffectViewFixture.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Light.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include "Tarvik/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

namespace effectscripttest
{
using namespace Game;
using ZorvaEngine::Vector3;

// Fixture that runs effect components through whole player frames stepped by hand. Many tests
// build their object inactive and switch it on last, so that the components wake with their fields
// already set.
class EffectScriptTest : public effectviewtest::BoardItemViewTest
{
protected:
    void SetUp() override
    {
        BoardItemViewTest::SetUp();
        UseComponents({ParticleStopTimer::StaticClass(), ParticleAutoDestroy::StaticClass(),
                       RandomDriftMover::StaticClass(), LightFlicker::StaticClass(), LightFade::StaticClass(),
                       Orbiter::StaticClass(), Effects::Rotator::StaticClass(),
                       ParticleColorSetter::StaticClass()});
    }
    // One player frame: start messages and updates, then routines and the end of the frame.
    void PlayerFrame(double seconds)
    {
        // The order matters. The clock moves first, so the later steps see the new time; delayed
        // calls get their turn before and after the behaviours' update; particles move after the
        // scripts, so a stop ordered by a script counts in the same frame. End-of-frame work comes
        // last.
        AdvanceEngine(seconds);
        m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);
        GetBehaviourManager().Update();
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        ::ParticleSystem::UpdateAllNow();
        m_Calls->Update(DelayedCallManager::kEndOfFrame);
        TriggerEndOfFrameCallbacks();
    }
    // A looping system with three particles that live a second.
    static ZorvaEngine::ParticleSystem* Emitting(ZorvaEngine::GameObject* go)
    {
        auto* particles = go->AddComponent<ZorvaEngine::ParticleSystem>();
        // The script object is a wrapper; the settings below are made on the engine's system
        // behind it.
        auto* system = static_cast<::ParticleSystem*>(particles->GetCachedPtr());
        system->SetLooping(true);
        // A fixed lifetime of one second lets the tests work out when the last particle dies.
        system->GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 1.0f);
        system->Play();
        // Emitted by hand, so there are living particles to wait for whatever the emission rate.
        system->EmitCount(3);
        return particles;
    }
    static bool Emits(ZorvaEngine::ParticleSystem* particles)
    {
        // Asks about emission, not about living particles: after a stop the old particles live on
        // while this is already false.
        return !static_cast<::ParticleSystem*>(particles->GetCachedPtr())->GetState().stoppedEmitting;
    }
    static ZorvaEngine::GameObject* NewObject(const char* name)
    {
        return Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New(name));
    }
};

TEST_F(EffectScriptTest, TheStopTimerStopsEmittingOnTheFirstFrameAfterItsDurationAndNeverWithNone)
{
    struct Case
    {
        float duration;
        int framesBeforeStop; // -1: never
    };
    // Quarter-second frames (under the engine's longest frame step): 2.5 runs out on the tenth.
    for (const Case c : {Case{2.5f, 9}, Case{0.0f, -1}})
    {
        auto* go = NewObject("Timed");
        // Inactive until the duration is set, so the timer cannot start with another value.
        go->SetActive(false);
        ZorvaEngine::ParticleSystem* particles = Emitting(go);
        auto* timer = go->AddComponent<ParticleStopTimer>();
        timer->duration = c.duration;
        go->SetActive(true);
        for (int frame = 0; frame < 14; ++frame)
        {
            PlayerFrame(0.25);
            // The index counts from 0: after frame 8, 2.25 s have passed and the system still
            // emits; after frame 9 it is 2.5 s and emission has stopped. With -1 the 14 frames,
            // 3.5 s, pass without a stop.
            const bool stopped = c.framesBeforeStop >= 0 && frame >= c.framesBeforeStop;
            EXPECT_EQ(!stopped, Emits(particles)) << c.duration << " at frame " << frame;
        }
    }
}

TEST_F(EffectScriptTest, TheStopTimerSwitchesOffItsBehaviourOnlyOnItsOwnObject)
{
    auto* go = NewObject("Timed");
    go->SetActive(false);
    Emitting(go);
    auto* timer = go->AddComponent<ParticleStopTimer>();
    auto* own = go->AddComponent<LightFlicker>();
    go->AddComponent<ZorvaEngine::Light>();
    timer->stopBehaviour = own;
    timer->duration = 0.2f;
    go->SetActive(true);
    // One frame of 0.25 s is longer than the duration of 0.2 s, so a single frame runs the timer
    // out.
    PlayerFrame(0.25);
    EXPECT_FALSE(own->get_enabled());

    auto* other = NewObject("Other");
    // This object is active, so its light goes on before the flicker, which wakes as soon as it is
    // added. On the inactive object above the order was free.
    other->AddComponent<ZorvaEngine::Light>();
    auto* elsewhere = other->AddComponent<LightFlicker>();
    timer->stopBehaviour = elsewhere;
    // The timer has already run out, so it is started again to reach its stop with a behaviour
    // that sits on another object.
    timer->Restart();
    PlayerFrame(0.25);
    EXPECT_TRUE(elsewhere->get_enabled());
}

TEST_F(EffectScriptTest, AutoDestroyDeactivatesOrDestroysOnceTheParticlesDieAndIgnoresObjectsWithout)
{
    // Has no particle system, so there is nothing whose end could put it away; it must still be
    // there and active after the same two seconds.
    auto* bare = NewObject("Bare");
    bare->AddComponent<ParticleAutoDestroy>();

    auto* kept = NewObject("Kept");
    kept->SetActive(false);
    ZorvaEngine::ParticleSystem* keptParticles = Emitting(kept);
    // The flag is the one difference between the two particle objects: this one is switched off at
    // the end, the other is destroyed.
    kept->AddComponent<ParticleAutoDestroy>()->onlyDeactivate = true;
    kept->SetActive(true);

    auto* gone = NewObject("Gone");
    ZorvaEngine::ParticleSystem* goneParticles = Emitting(gone);
    gone->AddComponent<ParticleAutoDestroy>();

    // A frame with both systems still emitting, so that the components have started before the
    // stop.
    PlayerFrame(0.1);
    keptParticles->Stop(true);
    goneParticles->Stop(true);
    // The last particles live a second after the stop; checks come every half second.
    for (int i = 0; i < 20; ++i)
        PlayerFrame(0.1);
    // Two seconds have passed since the stop. Particles need at most one and the next check comes
    // within another half, so both objects are dealt with after 1.5 s at the latest.
    EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(bare));
    EXPECT_TRUE(bare->get_activeSelf());
    // An ASSERT, because the next line calls into the object and needs it to exist.
    ASSERT_TRUE(ZorvaEngine::Object::op_Implicit(kept));
    EXPECT_FALSE(kept->get_activeSelf());
    // A destroyed object converts to false although the pointer to it is not null.
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(gone));
}

TEST_F(EffectScriptTest, ADefaultDriftMoverMovesAlongItsForwardAxisAtThirtyTimesTheDirectionsDepth)
{
    for (int32_t seed : {1, 7, 42})
    {
        ZorvaEngine::Random::InitState(seed);
        auto* go = NewObject("Drift");
        // A quarter turn about the up axis points forward along world x, so a mover that used the
        // world's z axis would fail the checks below.
        go->get_transform()->set_eulerAngles(Vector3(0, 90, 0));
        auto* mover = go->AddComponent<RandomDriftMover>();
        PlayerFrame(0.25);
        const Vector3 d = mover->direction;
        EXPECT_EQ(0.0f, d.x);
        EXPECT_EQ(0.0f, d.y);
        EXPECT_GE(d.z, 0.0f);
        EXPECT_LE(d.z, 1.0f);
        const Vector3 at = go->get_transform()->get_position();
        const Vector3 forward = go->get_transform()->get_forward();
        // The object starts at the origin, so the dot product with forward is the distance it
        // covered. A depth of 0.4 gives 30 * 0.4 * 0.25 = 3.
        EXPECT_NEAR(30.0f * d.z * 0.25f, at.x * forward.x + at.z * forward.z, 1e-3f) << seed;
        EXPECT_NEAR(0.0f, at.y, 1e-4f);
        // This is the cross product in the ground plane, which is zero when position and forward
        // lie on one line.
        EXPECT_NEAR(0.0f, at.x * forward.z - at.z * forward.x, 1e-3f) << "nothing across the forward axis";
    }
}

TEST_F(EffectScriptTest, AFlickerWithoutRangeHoldsItsBaseIntensityAndOneWithRangeStaysInside)
{
    for (float range : {0.0f, 2.0f})
    {
        auto* go = NewObject("Flicker");
        go->SetActive(false);
        // The base intensity is set before the object wakes. It is the floor of the flicker: with
        // a range of 2 the light stays between 1.5 and 3.5.
        go->AddComponent<ZorvaEngine::Light>()->set_intensity(1.5f);
        auto* flicker = go->AddComponent<LightFlicker>();
        flicker->range = range;
        flicker->speed = 3.0f;
        go->SetActive(true);
        // Both start outside the expected band on the far side, so the first frame replaces them.
        float lowest = 10.0f, highest = 0.0f;
        for (int i = 0; i < 40; ++i)
        {
            PlayerFrame(0.13);
            const float now = go->GetComponent<ZorvaEngine::Light>()->get_intensity();
            lowest = std::fmin(lowest, now);
            highest = std::fmax(highest, now);
        }
        EXPECT_GE(lowest, 1.5f - 1e-5f) << range;
        EXPECT_LE(highest, 1.5f + range + 1e-5f) << range;
        // The lowest value is already known to be at least 1.5, so a highest of 1.5 means that the
        // light held still throughout.
        if (range == 0.0f)
            EXPECT_FLOAT_EQ(1.5f, highest);
        else
            EXPECT_GT(highest - lowest, 0.1f) << "the noise moves it";
    }
}

// A fade with a second's delay in quarter-second frames: dark, lit after the delay, then 2 -> 0 over a second.
TEST_F(EffectScriptTest, ADelayedFadeStartsDarkLightsAfterTheDelayAndFadesFromTheNextFrameEveryTimeItIsShown)
{
    auto* go = NewObject("Fade");
    go->SetActive(false);
    auto* light = go->AddComponent<ZorvaEngine::Light>();
    auto* fade = go->AddComponent<LightFade>();
    light->set_intensity(2.0f);
    fade->delay = 1.0f;
    // The intensity after each frame once lit: the fade starts on the next frame and never writes the end value.
    const float fading[] = {2.0f, 2.0f, 1.5f, 1.0f, 0.5f, 0.5f, 0.5f};
    for (int shown = 0; shown < 2; ++shown)
    {
        // The first round ends at 0.5, so the full intensity is put back before the object is
        // shown again.
        light->set_intensity(2.0f);
        go->SetActive(true);
        // Dark from the activation itself, before a frame has run; otherwise the light would flash
        // up for a moment.
        EXPECT_FALSE(light->get_enabled()) << shown;
        // Three frames make 0.75 s, still short of the delay of one second; the fourth lights it.
        for (int i = 0; i < 3; ++i)
        {
            PlayerFrame(0.25);
            EXPECT_FALSE(light->get_enabled()) << shown << " frame " << i;
        }
        // Entry 0 is the frame that completes the delay and entry 1 the start of the fade, both at
        // 2. Each further quarter second takes off 2 * 0.25 = 0.5, down to 0.5; the step that
        // would reach 0 is not written, so 0.5 stays.
        for (size_t i = 0; i < std::size(fading); ++i)
        {
            PlayerFrame(0.25);
            EXPECT_TRUE(light->get_enabled()) << shown;
            EXPECT_FLOAT_EQ(fading[i], light->get_intensity()) << shown << " frame " << i + 3;
        }
        // Back to the pool, shown again.
        go->SetActive(false);
    }
}

TEST_F(EffectScriptTest, APooledEffectShownAgainRunsItsStopTimerAndAliveCheckFromTheStart)
{
    auto* go = NewObject("Pooled");
    go->SetActive(false);
    ZorvaEngine::ParticleSystem* particles = Emitting(go);
    auto* timer = go->AddComponent<ParticleStopTimer>();
    timer->duration = 1.0f;
    go->AddComponent<ParticleAutoDestroy>()->onlyDeactivate = true;
    // Two rounds on the same object: a timer or check left over from the first would show in the
    // second as a stop at the wrong time.
    for (int shown = 0; shown < 2; ++shown)
    {
        go->SetActive(true);
        // Needed for the second round, since the first one ended with the system stopped.
        particles->Play();
        for (int i = 0; i < 3; ++i)
            PlayerFrame(0.25);
        EXPECT_TRUE(Emits(particles)) << shown;
        // The fourth quarter second completes the duration of 1 s, after 0.75 s in which the
        // system had to go on emitting.
        PlayerFrame(0.25);
        EXPECT_FALSE(Emits(particles)) << shown;
        // Up to 3 s for particles that live one second and a check each half second; the loop ends
        // as soon as the object is put away.
        for (int i = 0; i < 12 && go->get_activeSelf(); ++i)
            PlayerFrame(0.25);
        EXPECT_FALSE(go->get_activeSelf()) << shown << ": put away once the particles died";
    }
}
TEST_F(EffectScriptTest, OrbitersTurnAboutTheirPivotOnlyWhileOrbitingIsOnAndRotatorsSpinBySpeedAndTime)
{
    auto* pivot = NewObject("Pivot");
    pivot->get_transform()->set_position(Vector3(1, 0, 0));
    auto* go = NewObject("Orbiting");
    go->get_transform()->set_position(Vector3(3, 0, 0));
    auto* orbiter = go->AddComponent<Orbiter>();
    orbiter->pivot = pivot->get_transform();
    orbiter->speed = 360.0f; // a quarter turn in a quarter second
    auto* rotator = go->AddComponent<Effects::Rotator>();
    rotator->rotation = Vector3(0, 0, 40);
    PlayerFrame(0.25);
    const Vector3 turned = go->get_transform()->get_position();
    // The object began 2 to the side of the pivot at x = 1. A quarter turn brings it to the
    // pivot's own x with z at 2 or -2; the absolute value leaves the sense of the turn open.
    EXPECT_NEAR(1.0f, turned.x, 1e-3f);
    EXPECT_NEAR(2.0f, std::fabs(turned.z), 1e-3f) << "two units from the pivot, about the up axis";
    // 40 degrees a second for 0.25 s is 10 degrees.
    EXPECT_NEAR(10.0f, go->get_transform()->get_localEulerAngles().z, 1e-2f);
    // The switch is static and holds for the orbiters of later tests too, so it is turned on again
    // right after the one frame that needs it off.
    Orbiter::orbitEnabled = false;
    PlayerFrame(0.25);
    Orbiter::orbitEnabled = true;
    EXPECT_NEAR(turned.x, go->get_transform()->get_position().x, 1e-4f);
    EXPECT_NEAR(turned.z, go->get_transform()->get_position().z, 1e-4f);
}

TEST_F(EffectScriptTest, TheColourSetterGivesTheSystemTheChosenStartColourAndRejectsOtherIndices)
{
    auto* go = NewObject("Coloured");
    auto* setter = go->AddComponent<ParticleColorSetter>();
    setter->particles = Emitting(go);
    setter->colors = Tarvik::Array<ZorvaEngine::Color>::New(2);
    (*setter->colors)[1] = ZorvaEngine::Color(0, 1, 0, 1);
    setter->SetColor(1);
    // Read from the engine's system behind the wrapper, so the colour is seen to have arrived
    // there.
    const MinMaxGradient& start = static_cast<::ParticleSystem*>(setter->particles->GetCachedPtr())
                                      ->GetModules()
                                      .initial.startColor;
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), start.maxColor);
    bool raised = false;
    try
    {
        // Two colours have the indices 0 and 1, so 2 is the first one past the end.
        setter->SetColor(2);
    }
    catch (const Tarvik::ThrownException& e)
    {
        // The script exception travels inside a C++ one, so its kind is told by its class name; a
        // different kind leaves raised false and fails the check.
        raised = std::string(e.Get()->GetClass()->Name()) == "IndexOutOfRangeException";
    }
    EXPECT_TRUE(raised) << "an index past the colours";
}
} // namespace effectscripttest
