// The particle system as scripts reach it: emits, the read of live particles into an array, the module views
// and their values without a system, curves and gradients, the particle record's conversions, the renderer's
// meshes, the hierarchy calls, and the wait for a simulation job still in flight.

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/AnimationCurve.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemRenderer.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/Array.h"
#include "Tarvik/CommonClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ScriptParticle = ZorvaEngine::ParticleSystem::Particle;
using scriptingtest::RaisedBy;

// Fixture for these tests: it adds a script domain to the native particle fixture, so one test can
// drive a system through its script wrapper and check the native state, or the other way round.
// Systems belong to game objects and go with them, while meshes have to be tracked here.
class ParticleSystemScriptTest : public particletest::ParticleFrameTest
{
protected:
    void SetUp() override
    {
        // The native side comes up before the script domain, and TearDown takes the two down in
        // the opposite order.
        ParticleFrameTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Particle Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kParticleSystemModuleImage});
    }
    void TearDown() override
    {
        // A simulation job may still be in flight when a test ends, so jobs are finished before
        // the systems they work on are destroyed.
        GetParticleSystemManagerPtr()->SyncAllJobs();
        DestroyGameObjects();
        // Meshes hang on no game object, so DestroyGameObjects does not reach them and each one is
        // destroyed by hand.
        for (Mesh* mesh : m_Meshes)
            DestroyObjectHighLevel(mesh);
        m_Meshes.clear();
        // The domain goes after the native objects that had wrappers in it, but before the base
        // fixture it was built on.
        m_Scripts.reset();
        ParticleFrameTest::TearDown();
    }
    template <class T> static T* Script(Object& native)
    {
        // The wrapper is fetched if the native object already has one and created otherwise. The
        // renderer test relies on this when it compares wrapper pointers to tell meshes apart.
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    // A stopped system that emits only when asked: particles live ten seconds where they are born.
    ParticleSystem& NewSystem(const char* name, Transform* parent = nullptr)
    {
        ParticleSystem& system = ParticleFrameTest::NewSystem(name);
        if (parent != nullptr)
            system.GetGameObject().GetTransformPtr()->SetParent(parent);
        // With a lifetime of ten seconds, a step of 0.1 s ages a particle by one percent, which
        // the test of jobs in flight counts on. A speed of zero lets a particle's position
        // identify it.
        system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 10.0f);
        system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
        return system;
    }
    // n particles, particle i at (i, 0, 0).
    static void EmitRow(ParticleSystem& system, int n)
    {
        // One emit for each particle, since each needs a position of its own. Afterwards a
        // particle's x equals its index, so a reader can tell which particle it got.
        for (int i = 0; i < n; ++i)
        {
            ParticleSystemEmitParams params{};
            params.particle.position = Vector3f(float(i), 0.0f, 0.0f);
            params.positionSet = true;
            system.EmitWithParams(params, 1);
        }
    }
    static Tarvik::Array<ScriptParticle>* MarkedArray(int length)
    {
        // The seed serves as a mark: an element that still holds it after a read was not written,
        // which a zeroed element could not show as clearly.
        auto* array = Tarvik::Array<ScriptParticle>::New(length);
        for (ScriptParticle& particle : *array)
            particle.m_RandomSeed = 0xA5A5A5A5u;
        return array;
    }
    Mesh* NewMesh(const char* name)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        mesh->SetName(name);
        m_Meshes.push_back(mesh);
        return mesh;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::vector<Mesh*> m_Meshes;
};

TEST_F(ParticleSystemScriptTest, GetParticlesCopiesFromTheOffsetNoFurtherThanTheArrayAndTheLiveCount)
{
    // The expected count is the smallest of the particles left after the offset, the array's
    // length and the size asked for, and not below zero. With 6 live, offset 3, size 5 and length
    // 10 that is min(3, 10, 5) = 3; with 12 live, offset 5, size -1 and length 4 it is min(7, 4) =
    // 4.
    struct Case
    {
        const char* name;
        int live;
        int arrayLength;
        int size;
        int offset;
        int copied;
    };
    const Case cases[] = {
        {"size -1 means the array's length", 4, 10, -1, 0, 4},
        {"from the offset to the last particle", 6, 10, 5, 3, 3},
        {"an offset at the count copies nothing", 6, 10, 5, 6, 0},
        {"an offset past the count copies nothing", 6, 10, -1, 9, 0},
        {"a size above the array's length", 12, 10, 20, 0, 10},
        {"the array's length limits an offset read", 12, 4, -1, 5, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own system, so particles of the cases before it do not count.
        ParticleSystem& native = NewSystem("Row");
        EmitRow(native, c.live);
        ASSERT_EQ(size_t(c.live), native.GetParticleCount());
        auto* particles = MarkedArray(c.arrayLength);
        EXPECT_EQ(c.copied, Script<ZorvaEngine::ParticleSystem>(native)->GetParticles(particles, c.size, c.offset));
        for (int i = 0; i < c.arrayLength; ++i)
        {
            // Copies land from element 0 whatever the offset: with offset 3, element 0 holds the
            // particle at x = 3. Elements past the copied count must still carry the mark.
            if (i < c.copied)
                EXPECT_EQ(float(c.offset + i), (*particles)[i].m_Position.x) << i;
            else
                EXPECT_EQ(0xA5A5A5A5u, (*particles)[i].m_RandomSeed) << "element " << i << " untouched";
        }
    }
}

TEST_F(ParticleSystemScriptTest, GetParticlesRejectsANegativeOffsetANullArrayAndAGoneSystem)
{
    ParticleSystem& native = NewSystem("Row");
    EmitRow(native, 6);
    ZorvaEngine::ParticleSystem* system = Script<ZorvaEngine::ParticleSystem>(native);
    auto* particles = MarkedArray(4);

    // RaisedBy runs the call and hands back what it raised, so the class, message and parameter
    // name can be compared as text. The marks below show that the offset is refused before
    // anything is written.
    const auto negative = RaisedBy([&] { system->GetParticles(particles, 2, -1); });
    EXPECT_EQ("ArgumentOutOfRangeException", negative.className);
    for (const ScriptParticle& particle : *particles)
        EXPECT_EQ(0xA5A5A5A5u, particle.m_RandomSeed) << "nothing copied";

    const auto null = RaisedBy([&] { system->GetParticles(nullptr); });
    EXPECT_EQ("ArgumentNullException", null.className);
    EXPECT_EQ("particles", null.paramName);

    // The script object outlives the native system. The array is still a valid one, so the
    // exception raised here can only be about the system.
    DestroyGameObjects();
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { system->GetParticles(particles); }).className);
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { system->Emit(1); }).className);
}

TEST_F(ParticleSystemScriptTest, EmitsByCountFromParametersAndAsOneParticle)
{
    ParticleSystem& native = NewSystem("Emitter");
    ZorvaEngine::ParticleSystem* system = Script<ZorvaEngine::ParticleSystem>(native);
    // Zero and negative counts are accepted quietly: they raise nothing and add nothing.
    system->Emit(0);
    system->Emit(-1);
    EXPECT_EQ(0u, native.GetParticleCount()) << "no count, no particle";
    system->Emit(3);
    EXPECT_EQ(3u, native.GetParticleCount());

    ZorvaEngine::ParticleSystem::EmitParams params{};
    // The position counts as given through m_PositionSet, and both particles of this emit share
    // it.
    params.m_Particle.set_position(ZorvaEngine::Vector3(7.0f, 8.0f, 9.0f));
    params.m_PositionSet = true;
    system->Emit(params, 2);
    ASSERT_EQ(5u, native.GetParticleCount());
    auto* read = Tarvik::Array<ScriptParticle>::New(5);
    ASSERT_EQ(5, system->GetParticles(read));
    // Three particles came from the plain count and two from the parameters, so indices 3 and 4
    // hold the latter and index 4 is the last of them.
    EXPECT_EQ(7.0f, (*read)[4].m_Position.x);
    EXPECT_EQ(9.0f, (*read)[4].m_Position.z);

    struct Case
    {
        const char* name;
        float remaining;
        float start;
        size_t added;
        // Remaining life after the emit. It is capped at the start lifetime, so 5 seconds left of
        // 2 becomes 2, while a particle with 0 left is not added at all.
        float kept;
    };
    const Case cases[] = {{"no life left", 0.0f, 2.0f, 0, 0.0f}, {"more life left than it started with", 5.0f, 2.0f, 1, 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& single = NewSystem("Single");
        ScriptParticle particle{};
        particle.set_remainingLifetime(c.remaining);
        particle.set_startLifetime(c.start);
        particle.set_startSize(1.0f);
        Script<ZorvaEngine::ParticleSystem>(single)->Emit(particle);
        ASSERT_EQ(c.added, single.GetParticleCount());
        // The case that adds nothing leaves no particle to read back.
        if (c.added == 1)
        {
            auto* back = Tarvik::Array<ScriptParticle>::New(1);
            Script<ZorvaEngine::ParticleSystem>(single)->GetParticles(back);
            EXPECT_NEAR(c.kept, (*back)[0].get_remainingLifetime(), 1e-4f);
            EXPECT_NEAR(c.start, (*back)[0].get_startLifetime(), 1e-4f);
        }
    }
}

TEST_F(ParticleSystemScriptTest, TheDeprecatedEmitBuildsAParticleOfTheGivenValues)
{
    ParticleSystem& native = NewSystem("Old");
    ZorvaEngine::ParticleSystem* system = Script<ZorvaEngine::ParticleSystem>(native);
    // The arguments are position, velocity, size, lifetime and colour, in that order; the checks
    // below look for 0.5 as the size and 4 as the lifetime.
    system->Emit(ZorvaEngine::Vector3(1.0f, 2.0f, 3.0f), ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f), 0.5f, 4.0f,
                 ZorvaEngine::Color32(10, 20, 30, 40));
    ASSERT_EQ(1u, native.GetParticleCount());
    auto* back = Tarvik::Array<ScriptParticle>::New(1);
    ASSERT_EQ(1, system->GetParticles(back));
    const ScriptParticle& p = (*back)[0];
    EXPECT_EQ(2.0f, p.m_Position.y);
    EXPECT_EQ(0.5f, p.m_StartSize.x);
    // No argument carries a seed: the overload supplies 5 itself, and likewise the 3D rotation
    // flag checked below.
    EXPECT_EQ(5u, p.m_RandomSeed);
    EXPECT_EQ(40, p.m_StartColor.a);
    EXPECT_NEAR(4.0f, p.m_StartLifetime, 1e-4f);
    EXPECT_NE(0u, p.m_Flags & ScriptParticle::kFlag3DRotation);

    // The obsolete texts go with the methods.
    std::vector<std::string> texts;
    // Overloads share the name Emit, so the attribute tells the obsolete ones apart. Only the
    // first 30 characters of each text are compared, and the comparison of the vectors also fixes
    // the order in which Methods() lists the two.
    for (const Tarvik::Method* method : ZorvaEngine::ParticleSystem::StaticClass()->Methods())
        if (std::strcmp(method->Name(), "Emit") == 0 && method->Attributes() != nullptr)
            if (auto* obsolete = Tarvik::As<Tarvik::ObsoleteAttribute>(
                    method->Attributes()->Get(Tarvik::ObsoleteAttribute::StaticClass())))
                texts.push_back(obsolete->m_message->ToUtf8().substr(0, 30));
    EXPECT_EQ((std::vector<std::string>{"Emit with a single particle st", "Emit with specific parameters "}), texts);
}

TEST_F(ParticleSystemScriptTest, ModuleValuesReadAndSetTheirSystemAndStoreWhatItKeeps)
{
    ParticleSystem& native = NewSystem("Modules");
    ZorvaEngine::ParticleSystem* system = Script<ZorvaEngine::ParticleSystem>(native);

    // Both values are set in turn, so neither can pass merely because it was already there. Each
    // get_main() returns a fresh view, so the value read back must have been kept by the system
    // and not by the view.
    for (const bool loop : {true, false})
    {
        system->get_main().set_loop(loop);
        EXPECT_EQ(loop, native.GetLooping());
        EXPECT_EQ(loop, system->get_main().get_loop());
    }
    // Now the other direction: the native side changes and the script view has to show it.
    native.GetModules().initial.maxNumParticles = 321;
    EXPECT_EQ(321, system->get_main().get_maxParticles());
    native.GetReadOnlyState().moveWithTransform = 1;
    EXPECT_EQ(1, system->get_main().get_simulationSpace());

    struct Threshold
    {
        float set;
        float stored;
    };
    // The setter clamps to the range 0 to 1 before storing: 1.5 becomes 1, -0.2 becomes 0 and 0.25
    // stays. Checking the native field as well shows that the clamping happens on the way in, not
    // in the getter.
    for (const Threshold& t : {Threshold{1.5f, 1.0f}, Threshold{-0.2f, 0.0f}, Threshold{0.25f, 0.25f}})
    {
        system->get_shape().set_textureClipThreshold(t.set);
        EXPECT_EQ(t.stored, native.GetModules().shape.textureClipThreshold) << t.set;
        EXPECT_EQ(t.stored, system->get_shape().get_textureClipThreshold()) << t.set;
    }

    UVModule& uv = native.GetModules().uv;
    uv.enabled = true;
    uv.tilesX = 4;
    uv.tilesY = 3;
    uv.animationType = UVModule::kSingleRow;
    uv.rowIndex = 2;
    // 2.9 separates truncation, which gives 2, from rounding, which would give 3.
    uv.cycles = 2.9f;
    ZorvaEngine::ParticleSystem::TextureSheetAnimationModule sheet = system->get_textureSheetAnimation();
    EXPECT_TRUE(sheet.get_enabled());
    EXPECT_EQ(4, sheet.get_numTilesX());
    EXPECT_EQ(3, sheet.get_numTilesY());
    EXPECT_EQ(1, sheet.get_animation());
    EXPECT_EQ(2, sheet.get_rowIndex());
    EXPECT_EQ(2, sheet.get_cycleCount()) << "the stored 2.9 truncated";
    // The same view is kept while the native mode changes, so it must read through to the system
    // each time. The older yes-or-no property is true for mode 1 alone.
    for (const int32_t mode : {0, 1, 2})
    {
        uv.rowMode = mode;
        EXPECT_EQ(mode, sheet.get_rowMode());
        EXPECT_EQ(mode == 1, sheet.get_useRandomRow()) << mode;
    }

    native.GetModules().velocity.enabled = true;
    EXPECT_TRUE(system->get_velocityOverLifetime().get_enabled());
}

TEST_F(ParticleSystemScriptTest, AViewWithoutASystemAnswersDefaultsAndRefusesChanges)
{
    const char* const message = "Do not create your own module instances, get them from a ParticleSystem instance";
    // A view built by hand has no system behind it. Its getters answer fixed defaults, while its
    // setters raise an exception that tells the script author where views come from.
    ZorvaEngine::ParticleSystem::MainModule made;
    const auto raised = RaisedBy([&] { made.set_loop(true); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ(message, raised.message);
    EXPECT_FALSE(made.get_loop());
    EXPECT_EQ(0, made.get_maxParticles());
    ZorvaEngine::ParticleSystem::TextureSheetAnimationModule sheet;
    // This default is 1 and not 0, so a view without a system can be told from one whose system
    // has row mode 0; the second half of the test uses that.
    EXPECT_EQ(1, sheet.get_rowMode()) << "random rows without a system";
    EXPECT_TRUE(sheet.get_useRandomRow());
    EXPECT_EQ(0, sheet.get_numTilesX());
    EXPECT_EQ(0, ZorvaEngine::ParticleSystem::VelocityOverLifetimeModule().get_x().mode);
    EXPECT_EQ(nullptr, ZorvaEngine::ParticleSystem::ShapeModule().get_texture());
    EXPECT_EQ(message, RaisedBy([] { ZorvaEngine::ParticleSystem::ShapeModule().set_textureClipThreshold(0.5f); })
                           .message);

    // A view kept past its system's end behaves alike.
    ParticleSystem& native = NewSystem("Gone");
    ZorvaEngine::ParticleSystem::TextureSheetAnimationModule kept =
        Script<ZorvaEngine::ParticleSystem>(native)->get_textureSheetAnimation();
    // 0 differs from the default of 1, so the change to 1 after the system is destroyed proves
    // that the view has stopped reading it.
    native.GetModules().uv.rowMode = 0;
    EXPECT_EQ(0, kept.get_rowMode());
    // A second view is made from the pointer the first one holds, which gives a main module on the
    // same system to try a setter on once that system is gone.
    ZorvaEngine::ParticleSystem::MainModule main(kept.m_ParticleSystem);
    DestroyGameObjects();
    EXPECT_EQ(1, kept.get_rowMode());
    EXPECT_EQ(message, RaisedBy([&] { main.set_loop(false); }).message);
}

TEST_F(ParticleSystemScriptTest, CurvesComeBackAsScriptCurvesAndEvaluateByTheirMode)
{
    ParticleSystem& native = NewSystem("Curves");
    VelocityModule& velocity = native.GetModules().velocity;
    // Reset sets the upper constant to 4 and the next line the lower one to 2. The three axes use
    // three different modes, so one view covers a pair of constants, one curve and two curves.
    velocity.x.Reset(MinMaxCurveMode::ScalarPair, 4.0f);
    velocity.x.minScalar = 2.0f;
    velocity.y.Reset(MinMaxCurveMode::Curve, 3.0f);
    velocity.z.Reset(MinMaxCurveMode::CurvePair, 2.0f);
    ZorvaEngine::ParticleSystem::VelocityOverLifetimeModule view =
        Script<ZorvaEngine::ParticleSystem>(native)->get_velocityOverLifetime();

    const ZorvaEngine::ParticleSystem::MinMaxCurve constants = view.get_x();
    EXPECT_EQ(3, constants.get_mode());
    EXPECT_EQ(nullptr, constants.highCurve);
    // The first argument is the time, which constants ignore; the second blends from low to high:
    // 2 + (4 - 2) * 0.5 = 3. With the factor left at 1 the upper constant 4 comes back.
    EXPECT_FLOAT_EQ(3.0f, constants.Evaluate(0.9f, 0.5f)) << "the two constants' midpoint";
    EXPECT_FLOAT_EQ(4.0f, constants.Evaluate(0.1f)) << "the lerp factor defaults to 1";

    // The script curve is a separate object with an evaluator of its own, so it is compared with
    // the native curve at both ends and in the middle, scale included.
    const ZorvaEngine::ParticleSystem::MinMaxCurve ramp = view.get_y();
    ASSERT_EQ(1, ramp.get_mode());
    ASSERT_NE(nullptr, ramp.highCurve);
    for (const float t : {0.0f, 0.5f, 1.0f})
        EXPECT_NEAR(velocity.y.Evaluate(t, 1.0f), ramp.Evaluate(t), 1e-4f) << t;

    // A factor of 0.25 weights the two curves unequally, so swapping low and high would show
    // wherever they differ.
    const ZorvaEngine::ParticleSystem::MinMaxCurve pair = view.get_z();
    ASSERT_EQ(2, pair.get_mode());
    ASSERT_NE(nullptr, pair.lowCurve);
    EXPECT_NEAR(velocity.z.Evaluate(0.5f, 0.25f), pair.Evaluate(0.5f, 0.25f), 1e-4f);

    // A single constant ignores both arguments, even times outside 0 to 1 and a blend factor of 0.
    ZorvaEngine::ParticleSystem::MinMaxCurve one{};
    one.mode = 0;
    one.highConstant = 6.0f;
    for (const float t : {-3.0f, 0.0f, 0.7f, 50.0f})
        EXPECT_EQ(6.0f, one.Evaluate(t, 0.0f)) << t;
    // Curve mode with no curve object: evaluating it raises an exception instead of answering 0.
    ZorvaEngine::ParticleSystem::MinMaxCurve missing{};
    missing.mode = 1;
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { missing.Evaluate(0.5f); }).className);

    // The frame curve of the texture sheet comes back as it is stored.
    native.GetModules().uv.frameOverTime.Reset(MinMaxCurveMode::Curve, 0.5f);
    const ZorvaEngine::ParticleSystem::MinMaxCurve frames =
        Script<ZorvaEngine::ParticleSystem>(native)->get_textureSheetAnimation().get_frameOverTime();
    EXPECT_EQ(1, frames.mode);
    // The scale is held beside the curve rather than multiplied into its keys, so the 0.5 given to
    // Reset is found here unchanged.
    EXPECT_EQ(0.5f, frames.curveScale);
}

TEST_F(ParticleSystemScriptTest, AGradientFromAColourIsThatColourOverBlackAndSetsTheStartColour)
{
    const ZorvaEngine::Color orange(1.0f, 0.5f, 0.0f, 1.0f);
    // The constructor and the implicit conversion must give the same result: the colour goes into
    // the high slot, and the low slot is black with full alpha, not a cleared colour.
    for (const ZorvaEngine::ParticleSystem::MinMaxGradient& gradient :
         {ZorvaEngine::ParticleSystem::MinMaxGradient(orange), ZorvaEngine::ParticleSystem::MinMaxGradient::op_Implicit(orange)})
    {
        EXPECT_EQ(0, gradient.mode);
        EXPECT_EQ(nullptr, gradient.lowGradient);
        EXPECT_EQ(nullptr, gradient.highGradient);
        EXPECT_EQ(0.0f, gradient.lowColor.r);
        EXPECT_EQ(1.0f, gradient.lowColor.a);
        EXPECT_EQ(0.5f, gradient.highColor.g);
    }
    ParticleSystem& native = NewSystem("Tinted");
    // The system starts in another mode, so the check below shows that assigning a plain colour
    // also switches the mode and not only the colour.
    native.GetModules().initial.startColor.SetMode(MinMaxGradientMode::ColorPair);
    Script<ZorvaEngine::ParticleSystem>(native)->get_main().set_startColor(orange);
    const MinMaxGradient& start = native.GetModules().initial.startColor;
    EXPECT_EQ(MinMaxGradientMode::SingleColor, start.minMaxState);
    EXPECT_EQ(0.5f, start.maxColor.g);
    EXPECT_EQ(1.0f, start.maxColor.r);
}

TEST_F(ParticleSystemScriptTest, RotationsAreDegreesToScriptsAndRadiansInTheRecord)
{
    ScriptParticle particle{};
    particle.set_rotation3D(ZorvaEngine::Vector3(90.0f, 0.0f, 0.0f));
    // The record is viewed as 32 four-byte slots to pin its layout as well as its values: rotation
    // x must sit in slot 15, at byte 60, and the flags in slot 31, at byte 124. Moving a field in
    // the script struct breaks this test.
    float slots[32];
    std::memcpy(slots, &particle, sizeof slots);
    // 90 degrees are stored as pi / 2, and the getter converts them back to 90.
    EXPECT_NEAR(1.5707963f, slots[15], 1e-6f);
    EXPECT_NEAR(90.0f, particle.get_rotation3D().x, 1e-4f);
    uint32_t flags;
    // The flags are an integer, so their bits are copied out rather than converted from the float
    // that shares the slot.
    std::memcpy(&flags, &slots[31], sizeof flags);
    EXPECT_EQ(ScriptParticle::kFlag3DRotation, flags);

    ScriptParticle spinning{};
    // Angular speed follows the same rule, 180 degrees a second being stored as pi, and setting it
    // on three axes raises the 3D rotation flag too.
    spinning.set_rotationalSpeed3D(ZorvaEngine::Vector3(0.0f, 180.0f, 0.0f));
    EXPECT_NEAR(3.1415926f, spinning.m_AngularVelocity.y, 1e-5f);
    EXPECT_EQ(ScriptParticle::kFlag3DRotation, spinning.m_Flags);
}

TEST_F(ParticleSystemScriptTest, CurrentSizeAndColourFollowTheEnabledModules)
{
    ParticleSystem& native = NewSystem("Sized");
    ZorvaEngine::ParticleSystem* system = Script<ZorvaEngine::ParticleSystem>(native);
    ScriptParticle particle{};
    // Three different sizes, so that an axis copied from another one shows.
    particle.m_StartSize = ZorvaEngine::Vector3(2.0f, 5.0f, 7.0f);
    particle.m_StartColor = ZorvaEngine::Color32(200, 100, 50, 255);
    particle.m_StartLifetime = particle.m_Lifetime = 1.0f;

    ZorvaEngine::Vector3 size = particle.GetCurrentSize3D(system);
    EXPECT_EQ(2.0f, size.y) << "without a 3D start size y and z follow x";
    EXPECT_EQ(2.0f, size.z);
    // With no colour module enabled the start colour comes back unchanged.
    const ZorvaEngine::Color32 plain = particle.GetCurrentColor(system);
    EXPECT_EQ(200, plain.r);
    EXPECT_EQ(50, plain.b);

    // With 3D sizes on, each axis keeps its own start size, and the module's constant halves it:
    // (2, 5, 7) becomes (1, 2.5, 3.5). This time the call goes through the system instead of the
    // particle.
    native.GetModules().initial.size3D = true;
    native.GetModules().size.enabled = true;
    native.GetModules().size.curve.Reset(MinMaxCurveMode::Scalar, 0.5f);
    size = system->GetParticleCurrentSize3D(particle);
    EXPECT_FLOAT_EQ(1.0f, size.x);
    EXPECT_FLOAT_EQ(2.5f, size.y);
    EXPECT_FLOAT_EQ(3.5f, size.z);

    EXPECT_EQ("NullReferenceException", RaisedBy([&] { particle.GetCurrentSize3D(nullptr); }).className);
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { particle.GetCurrentColor(nullptr); }).className);
}

TEST_F(ParticleSystemScriptTest, PlayStopAndClearReachTheChildSystems)
{
    ParticleSystem& parent = NewSystem("Parent");
    // The child system is tied to its parent only by the transform hierarchy, which is what the
    // calls without arguments have to walk.
    ParticleSystem& child = NewSystem("Child", parent.GetGameObject().GetTransformPtr());
    ZorvaEngine::ParticleSystem* system = Script<ZorvaEngine::ParticleSystem>(parent);
    system->Play();
    EXPECT_TRUE(child.IsPlaying());
    EXPECT_TRUE(system->get_isPlaying());
    // Only the child gets particles and no frame runs in between, so the parent stays empty. That
    // is why, after the stop, IsAlive(true) and IsAlive(false) differ.
    EmitRow(child, 3);
    system->Stop();
    EXPECT_TRUE(child.GetState().stoppedEmitting) << "Stop() is Stop(true, 1)";
    EXPECT_EQ(3u, child.GetParticleCount()) << "stopping emission keeps what flies";
    EXPECT_TRUE(system->IsAlive(true));
    EXPECT_FALSE(system->IsAlive(false));
    // Called on the parent without arguments, Clear also removes the child's three particles,
    // after which nothing in the hierarchy is alive.
    system->Clear();
    EXPECT_EQ(0u, child.GetParticleCount());
    EXPECT_FALSE(system->IsAlive(true));
}

TEST_F(ParticleSystemScriptTest, TheRendererGivesItsModeAndMeshes)
{
    ParticleSystem& native = NewSystem("Drawn");
    ParticleSystemRenderer* renderer = native.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(nullptr, renderer);
    renderer->SetRenderMode(ParticleSystemRenderer::kMesh);
    Mesh* drawn = NewMesh("Drawn");
    // Meshes are assigned by slot and instance ID, not by pointer. One slot is filled, so one mesh
    // is expected back.
    renderer->SetMesh(0, drawn->GetInstanceID());
    auto* script = Script<ZorvaEngine::ParticleSystemRenderer>(*renderer);
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(int32_t(ParticleSystemRenderer::kMesh), script->get_renderMode());

    // The array is longer than the renderer's list and prefilled with another mesh, so elements
    // that GetMeshes leaves alone can be recognised: min(4, 1) = 1 is written and elements 1 to 3
    // keep theirs.
    auto* meshes = Tarvik::Array<ZorvaEngine::Mesh*>::New(4);
    ZorvaEngine::Mesh* held = Script<ZorvaEngine::Mesh>(*NewMesh("Held"));
    for (ZorvaEngine::Mesh*& mesh : *meshes)
        mesh = held;
    EXPECT_EQ(1, script->GetMeshes(meshes));
    EXPECT_EQ(Script<ZorvaEngine::Mesh>(*drawn), (*meshes)[0]);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(held, (*meshes)[i]) << "element " << i << " keeps its mesh";
    const auto null = RaisedBy([&] { script->GetMeshes(nullptr); });
    EXPECT_EQ("ArgumentNullException", null.className);
    EXPECT_EQ("meshes", null.paramName);
}

// Holds the job system's workers until released.
struct WorkerGate
{
    // Atomic, because the thread that opens the gate is not one of those polling it.
    std::atomic<bool> open{false};
    // Has the shape of a job function: data is the gate, which must therefore outlive each job
    // scheduled with it.
    static void Wait(void* data)
    {
        auto* gate = static_cast<WorkerGate*>(data);
        while (!gate->open.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(ParticleSystemScriptTest, CallsWaitForTheSystemsJobInFlightAndSeeItsResult)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*call)(ZorvaEngine::ParticleSystem*);
    };
    const Case cases[] = {
        {"a read of the particles",
         [](ZorvaEngine::ParticleSystem* s) { s->GetParticles(Tarvik::Array<ScriptParticle>::New(1)); }},
        {"a change of the shape", [](ZorvaEngine::ParticleSystem* s) { s->get_shape().set_textureClipThreshold(0.5f); }},
        {"an emit", [](ZorvaEngine::ParticleSystem* s) { s->Emit(1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& native = NewSystem("InFlight");
        native.Play();
        EmitRow(native, 2);
        // The age before the step. Advancing 0.1 s of a ten-second life adds 1 to the percentage,
        // which is the change expected at the end.
        const float age = native.GetParticles().agePercent[0];
        Advance(0.1);

        WorkerGate gate;
        // One waiting job more than there are worker threads, so no worker is free to finish the
        // update early and it is still pending when the script call is made.
        std::vector<JobFence> held(size_t(GetJobQueueThreadCount() + 1));
        for (JobFence& fence : held)
            ScheduleJobDepends(fence, &WorkerGate::Wait, &gate, JobFence());
        ParticleSystem::BeginUpdateAll();
        ASSERT_TRUE(native.IsJobScheduled());
        // The gate has to be opened from another thread, since this one is expected to block
        // inside the call. The 30 ms give the call time to begin while the update is still held
        // back; a call that did not wait would return with the job still scheduled.
        std::thread opener(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                gate.open.store(true);
            });
        c.call(Script<ZorvaEngine::ParticleSystem>(native));
        EXPECT_FALSE(native.IsJobScheduled()) << "the job was waited for";
        EXPECT_NEAR(age + 1.0f, native.GetParticles().agePercent[0], 1e-3f) << "and its tenth of a second applied";
        // The gate and the fences live on this iteration's stack, so the opener and the waiting
        // jobs must be done with them before the body ends.
        opener.join();
        for (JobFence& fence : held)
            CompleteFence(fence);
        // Closes the update that BeginUpdateAll started, before the next case starts another.
        ParticleSystem::EndUpdateAll();
    }
}
} // namespace
