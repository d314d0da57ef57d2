// The lights module: which new particles carry a light, the records it rebuilds from its template every step,
// what a camera's light culling receives, the pools across template changes, stored settings, and its place in a
// written system.

#include "Modules/ParticleSystem/Modules/LightsModule.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"
#include "Modules/ParticleSystem/Tests/ParticleCollisionSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraCullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lightsmoduletest
{
// Which of n new particles the module marks.
std::vector<size_t> Marked(LightsModule& module, particletest::ModuleFixture& f)
{
    // The marks are read back from these bits, so they have to exist before the module writes
    // them.
    f.buffer.EnsureLightBits();
    // Marks the whole buffer again on each call. The restart test depends on this, as it marks the
    // same buffer four times and compares the results.
    module.MarkNewParticles(f.buffer, 0, f.buffer.GetCount());
    std::vector<size_t> marked;
    for (size_t i = 0; i < f.buffer.GetCount(); ++i)
        if (f.buffer.lightAttached.Get(i))
            marked.push_back(i);
    return marked;
}

// When counting, a mark falls where the number of particles so far times the ratio reaches the
// next whole number. For 0.3 that is 4 * 0.3 = 1.2 at index 3, 2.1 at index 6 and 3.0 at index 9.
TEST(LightsModuleTest, TheRatioMarksByChanceOrByCounting)
{
    struct Case
    {
        bool random;
        float ratio;
        std::vector<size_t> marked;
    };
    const Case cases[] = {
        {true, 0.0f, {}},
        {true, 1.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {false, 0.5f, {1, 3, 5, 7, 9}},
        {false, 0.3f, {3, 6, 9}},
        {false, 0.0f, {}},
    };
    for (const Case& c : cases)
    {
        particletest::ModuleFixture f(10);
        // A new module for each case, so neither the generator nor the count carries over from the
        // previous ratio.
        LightsModule module(kMemParticles);
        module.randomDistribution = c.random;
        module.ratio = c.ratio;
        // Keeps the four words of the generator's state from before the marking, to compare them
        // afterwards.
        const uint32_t before[4] = {module.lightRandom[0], module.lightRandom[1], module.lightRandom[2],
                                    module.lightRandom[3]};
        EXPECT_EQ(c.marked, Marked(module, f)) << c.random << " " << c.ratio;
        if (c.random && c.ratio == 0.0f)
        {
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(before[k], module.lightRandom[k]) << "ratio 0 leaves the generator still";
        }
    }
}

TEST(LightsModuleTest, TheSameSeedMarksTheSameParticlesAfterARestart)
{
    particletest::ModuleFixture f(64);
    LightsModule module(kMemParticles);
    module.ratio = 0.5f;
    // The seed has to be in the settings before ResetSeed, which derives the generator's state
    // from them.
    f.settings.randomSeed = 1234;
    module.ResetSeed(f.settings);
    const std::vector<size_t> first = Marked(module, f);
    // About 32 of 64 marks are expected, with a standard deviation of 4. The bounds lie more than
    // five deviations away, so they catch a broken ratio without depending on the exact sequence.
    EXPECT_GT(first.size(), 10u);
    EXPECT_LT(first.size(), 54u);
    EXPECT_NE(first, Marked(module, f)) << "the generator moves on";
    module.ResetSeed(f.settings);
    EXPECT_EQ(first, Marked(module, f));
    f.settings.randomSeed = 99;
    module.ResetSeed(f.settings);
    EXPECT_NE(first, Marked(module, f));
}

// A system whose module runs on a buffer of particles placed by hand, with template lights on game objects.
class LightsModuleStepTest : public particletest::ParticleSimulationTest
{
protected:
    // Gives the job the fixture's own settings and state, but a real system, because the module
    // also looks at the system's components. The ratio is set to 1 before marking so that all five
    // particles carry a light.
    void SetUp() override
    {
        ParticleSimulationTest::SetUp();
        m_System = &NewSystem("Lit");
        job.system = m_System;
        job.settings = &f.settings;
        job.state = &f.state;
        module.enabled = true;
        module.ratio = 1.0f;
        // Five particles occupy two groups of four, so the colours of the unused lanes are filled
        // as well.
        for (size_t i = 0; i < RoundUpToGroup(f.End()); ++i)
            f.buffer.color[i] = 0xFFFFFFFFu;
        f.buffer.EnsureLightBits();
        module.MarkNewParticles(f.buffer, 0, f.buffer.GetCount());
    }
    // The module gives its records back while the engine fixture is still up, before the base
    // class tears it down.
    void TearDown() override
    {
        module.ReleaseAll();
        ParticleSimulationTest::TearDown();
    }
    // Writes the range into both range fields, so one argument serves every light type. The full
    // culling mask leaves the camera's own mask to decide visibility.
    Light& MakeLight(int32_t type, float range = 2.0f)
    {
        GameObject& go = NewGameObject("Template");
        m_GameObjects.push_back(&go);
        Light& light = AddComponent<Light>(go);
        SharedLightData& data = *light.GetSharedLightData();
        data.type = type;
        data.range = range;
        data.areaRange = range;
        data.intensity = 1.0f;
        data.cullingMask = ~0u;
        return light;
    }
    // Setting the light is not enough: the module keeps working from the old template until
    // ResolveTemplateLight runs.
    void Use(Light& light)
    {
        module.light = &light;
        module.ResolveTemplateLight();
    }
    void Run() { module.Update(job, f.buffer, 0, f.End()); }
    // Returns plain pointers. The references held by the culling results end with this call, so
    // the pointers stay valid only as long as the module or the test keeps the records.
    std::vector<SharedLightData*> Seen(int32_t type)
    {
        CameraCullingParameters camera;
        camera.cullingMask = ~0u;
        ExtraVisibleLights out;
        module.AddVisibleLights(camera, out, type);
        std::vector<SharedLightData*> seen;
        for (const VisibleLight& v : out.lights)
            seen.push_back(v.light);
        return seen;
    }
    // Every particle carries a light and records are built in particle order, so after a plain Run
    // index k is also the particle's index.
    const SharedLightData& Record(size_t k) const { return *module.GetActiveLights()[k]; }

    particletest::ModuleFixture f{5};
    LightsModule module{kMemParticles};
    ParticleSystemUpdateJobData job;
    ParticleSystem* m_System = nullptr;
};

TEST_F(LightsModuleStepTest, MaxLightsLimitsOnlyWhatCamerasReceive)
{
    // The template's range is 2, and with size 1 and emitter scale 1 the records keep it.
    Use(MakeLight(kLightPoint));
    // The second particle's light has no range.
    f.buffer.startSize[0][1] = 0.0f;
    module.maxLights = 0;
    // Five records are built even with a limit of 0, so the limit takes effect when a camera asks
    // and not during the step.
    Run();
    ASSERT_EQ(5u, module.GetActiveLights().size());
    EXPECT_FLOAT_EQ(2.0f, Record(0).range);
    EXPECT_TRUE(Seen(kLightPoint).empty());
    module.maxLights = 3;
    const std::vector<SharedLightData*> seen = Seen(kLightPoint);
    // The limit of 3 covers records 0, 1 and 2. Record 1 has range 0 and is left out but still
    // uses up its place, so record 3 does not move up.
    const std::vector<SharedLightData*> expected = {module.GetActiveLights()[0], module.GetActiveLights()[2]};
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(1, Record(0).GetReferenceCount()) << "the culling's results take their own reference";
    EXPECT_TRUE(Seen(kLightSpot).empty()) << "a point template answers only for points";
}

TEST_F(LightsModuleStepTest, PointLightsIgnoreDirectionAndSpotsLookAlongTheVelocity)
{
    f.SetPosition(0, Vector3f(1.0f, 2.0f, 3.0f));
    f.SetVelocity(0, Vector3f(0.0f, 0.0f, -4.0f));
    // Almost parallel to the usual up vector, where a look rotation built from forward and up
    // would degenerate.
    f.SetVelocity(2, Vector3f(0.0f, 3.0f, 0.0001f));
    for (int32_t type : {kLightPoint, kLightSpot})
    {
        // The second pass swaps the template on the same module, so the spot records are built
        // after the point records were released.
        Use(MakeLight(type));
        Run();
        ASSERT_EQ(5u, module.GetActiveLights().size());
        const Matrix4x4f& moving = Record(0).localToWorld;
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), moving.GetPosition());
        const Vector3f forward = moving.GetAxisZ();
        if (type == kLightPoint)
        {
            // The particle flies along -z, yet a point light keeps the unrotated +z axis.
            EXPECT_NEAR(1.0f, forward.z, 1e-5f);
            EXPECT_NEAR(1.0f, Record(1).localToWorld.GetAxisZ().z, 1e-5f);
        }
        else
        {
            EXPECT_NEAR(-1.0f, forward.z, 1e-5f);
            EXPECT_NEAR(1.0f, Record(1).localToWorld.GetAxisZ().x, 1e-5f) << "at rest along +x";
            // Nearly parallel to up: the other up vector still gives a rotation along the velocity.
            EXPECT_NEAR(1.0f, Record(2).localToWorld.GetAxisZ().y, 1e-3f);
        }
        // The inverse matrix has to match the forward one: the light's own world position maps
        // back to the origin.
        Vector3f back = Record(0).worldToLocal.MultiplyPoint3(Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_NEAR(0.0f, Magnitude(back), 1e-5f);
    }
}

// Directional and area lights still cost records in each step, but a camera's request for spots or
// points must not return them.
TEST_F(LightsModuleStepTest, TemplatesOfOtherTypesUpdateRecordsThatNoCameraReceives)
{
    for (int32_t type : {kLightDirectional, kLightRectangle, kLightDisc})
    {
        Use(MakeLight(type));
        Run();
        EXPECT_EQ(5u, module.GetActiveLights().size()) << type;
        EXPECT_EQ(type, Record(0).type);
        EXPECT_TRUE(Seen(kLightSpot).empty()) << type;
        EXPECT_TRUE(Seen(kLightPoint).empty()) << type;
    }
}

TEST_F(LightsModuleStepTest, EmitterScaleAndSizesScaleTheRange)
{
    Use(MakeLight(kLightPoint, 3.0f));
    struct Case
    {
        Vector3f scale;
        float range;
    };
    // A scale that is 0 on one axis leaves a factor of 1e-5 instead of 0, so the range is 3 * 1e-5
    // = 0.00003.
    const Case cases[] = {{Vector3f(1, 1, 1), 3.0f}, {Vector3f(2, 2, 2), 6.0f}, {Vector3f(1, 1, 0), 0.00003f}};
    for (const Case& c : cases)
    {
        f.state.emitterScale = c.scale;
        Run();
        // The tolerance grows with the expected range, since a fixed one would accept almost
        // anything for the tiny third case.
        EXPECT_NEAR(c.range, Record(0).range, c.range * 1e-5f) << c.scale.x << c.scale.y << c.scale.z;
    }
    f.state.emitterScale = Vector3f(1, 1, 1);
    f.buffer.Ensure3DSize();
    // The square root of 1 * 4 and the cube root of 1 * 4 * 2 are both 2, so a mean over two axes
    // and one over three give the same range, 3 * 2 = 6. Taking the largest size would give 12.
    const float sizes[3] = {1.0f, 4.0f, 2.0f};
    for (int a = 0; a < 3; ++a)
        f.buffer.startSize[a][0] = sizes[a];
    ParticleSystemRenderer* renderer = m_System->GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(nullptr, renderer);
    for (uint16_t mode : {uint16_t(ParticleSystemRenderer::kBillboard), uint16_t(ParticleSystemRenderer::kMesh)})
    {
        renderer->SetRenderMode(mode);
        Run();
        EXPECT_NEAR(6.0f, Record(0).range, 1e-5f) << mode;
    }
    // With the sizes ignored and the emitter scale back at 1, the template's 3 comes through
    // unchanged.
    module.sizeAffectsRange = false;
    Run();
    EXPECT_FLOAT_EQ(3.0f, Record(0).range);
}

TEST_F(LightsModuleStepTest, ColourAndIntensityFollowTheParticleAndItsAlpha)
{
    Light& light = MakeLight(kLightPoint);
    // Green against a red particle shows that the particle's colour replaces the template's, since
    // multiplying the two would give black.
    light.GetSharedLightData()->color = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    light.GetSharedLightData()->intensity = 2.0f;
    Use(light);
    // Red at half alpha.
    f.buffer.color[0] = 0x800000FFu;
    Run();
    EXPECT_EQ(ColorRGBAf(1.0f, 0.0f, 0.0f, 128.0f / 255.0f), Record(0).color);
    // Alpha 0x80 is 128 of 255, so an intensity of 2 becomes about 1.004.
    EXPECT_FLOAT_EQ(2.0f * 128.0f / 255.0f, Record(0).intensity);
    // Colour and alpha are independent switches: the record goes back to the template's green
    // while its intensity is still scaled by the particle's alpha.
    module.useParticleColor = false;
    Run();
    EXPECT_EQ(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), Record(0).color);
    EXPECT_FLOAT_EQ(2.0f * 128.0f / 255.0f, Record(0).intensity);
    module.alphaAffectsIntensity = false;
    Run();
    EXPECT_FLOAT_EQ(2.0f, Record(0).intensity);
}

TEST_F(LightsModuleStepTest, RecordsArePooledWhileHeldAndReleasedForANewTemplate)
{
    Light& first = MakeLight(kLightPoint);
    Use(first);
    Run();
    // Copies the plain pointers to recognise the records later. They may be followed only until
    // the template changes, when the module releases its records.
    std::vector<SharedLightData*> records(module.GetActiveLights().begin(), module.GetActiveLights().end());
    // A camera still holds the first record: it stays in use, and the others are taken from the pool.
    records[0]->AddRef();
    Run();
    // The held record cannot be rewritten, so it stays in front while five others are filled: the
    // four free ones and a new one.
    ASSERT_EQ(6u, module.GetActiveLights().size());
    EXPECT_EQ(records[0], module.GetActiveLights()[0]);
    for (size_t k = 1; k < 5; ++k)
        EXPECT_EQ(records[k], module.GetActiveLights()[k]) << k;
    // Drops the test's reference. At the next step all six records return to the pool, five are
    // taken again and one stays free.
    records[0]->Release();
    Run();
    EXPECT_EQ(5u, module.GetActiveLights().size());
    EXPECT_EQ(1u, module.GetFreeLights().size());

    // The same light again keeps the pools; another releases them at the next preparation.
    module.ResolveTemplateLight();
    EXPECT_EQ(5u, module.GetActiveLights().size());
    Light& second = MakeLight(kLightSpot);
    module.light = &second;
    // Assigning the light alone leaves the old records in place; the next ResolveTemplateLight
    // lets them go.
    EXPECT_EQ(5u, module.GetActiveLights().size());
    module.ResolveTemplateLight();
    EXPECT_TRUE(module.GetActiveLights().empty());
    EXPECT_TRUE(module.GetFreeLights().empty());
    Run();
    EXPECT_EQ(kLightSpot, Record(0).type);

    // No light: nothing updated, and the records go back to the pool.
    module.light = PPtr<Light>();
    module.ResolveTemplateLight();
    Run();
    // Losing the light differs from changing it: the records are kept for reuse, so five of them
    // are now free.
    EXPECT_TRUE(module.GetActiveLights().empty());
    EXPECT_EQ(5u, module.GetFreeLights().size());
    EXPECT_TRUE(Seen(kLightSpot).empty());
}

// The IDs must be non-zero, differ from the template's and from one another, and resolve to no
// object, so that a lookup by ID never takes a copy for a real light.
TEST_F(LightsModuleStepTest, EachCopiedRecordHasAnInstanceIDOfItsOwnThatNoObjectHas)
{
    Light& light = MakeLight(kLightSpot);
    Use(light);
    Run();
    ASSERT_EQ(5u, module.GetActiveLights().size());
    std::set<int32_t> ids;
    for (const SharedLightData* record : module.GetActiveLights())
    {
        EXPECT_NE(0, record->ownerInstanceID);
        EXPECT_NE(light.GetInstanceID(), record->ownerInstanceID) << "the template's events stay its own";
        EXPECT_EQ(nullptr, Object::IDToPointer(record->ownerInstanceID));
        ids.insert(record->ownerInstanceID);
    }
    // Caches by light, such as the cameras' kept shadow maps, keep every copy apart.
    EXPECT_EQ(5u, ids.size());
    // A pooled record keeps its ID when it is used again.
    const int32_t first = Record(0).ownerInstanceID;
    Run();
    EXPECT_EQ(first, Record(0).ownerInstanceID);
}

// Writes a stored module whose values lie outside their limits. The type string and field names
// have to match the real module's, because the reader finds fields by name; fields not written
// here keep their defaults.
struct StoredLights
{
    float ratio = 2.0f;
    int32_t maxLights = -5;
    float rangeScalar = -1.0f;
    static const char* GetTypeString() { return "LightsModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        bool enabled = true;
        transfer.Transfer(enabled, "enabled");
        // The bool takes one byte, so the stream is padded before the float that follows.
        transfer.Align();
        transfer.Transfer(ratio, "ratio");
        MinMaxCurve curve(kMemParticles);
        curve.Reset(MinMaxCurveMode::Scalar, rangeScalar);
        transfer.Transfer(curve, "rangeCurve");
        transfer.Transfer(maxLights, "maxLights");
    }
};
// Wraps the module under the name it has inside a particle system, leaving the other modules out
// of the stored data.
struct StoredSystem
{
    StoredLights lights;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lights, "LightsModule");
    }
};

class LightsSystemTest : public particlecollisiontest::ParticleCollisionTest
{
};

TEST_F(LightsSystemTest, StoredSettingsAreLimitedAndTheModuleIsStoredBeforeTheTrails)
{
    ParticleSystem& system = NewSystem();
    StoredSystem stored;
    ReadFromStoredLayout(stored, system, "ParticleSystem");
    const LightsModule& lights = system.GetModules().lights;
    EXPECT_TRUE(lights.enabled);
    // Reading pulls each value to its nearest limit: ratio 2 to 1, light count -5 to 0 and range
    // scalar -1 to 0.
    EXPECT_EQ(1.0f, lights.ratio);
    EXPECT_EQ(0, lights.maxLights);
    EXPECT_EQ(0.0f, lights.rangeCurve.scalar);

    TypeTree tree;
    GenerateTypeTree(system, tree, kNoTransferInstructionFlags);
    std::vector<std::string> modules;
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
    {
        const std::string name = it.Name();
        // The length test comes first because size() is unsigned, and subtracting 6 from a shorter
        // name would wrap around.
        if (name.size() > 6 && name.compare(name.size() - 6, 6, "Module") == 0)
            modules.push_back(name);
    }
    // An assertion that stops the test, since the fixed indices below would read past the end of a
    // shorter list.
    ASSERT_EQ(22u, modules.size());
    EXPECT_EQ("SubModule", modules[18]);
    EXPECT_EQ("LightsModule", modules[19]);
    EXPECT_EQ("TrailModule", modules[20]);
    EXPECT_EQ("CustomDataModule", modules[21]);
}

// Runs the whole path with nothing called on the module by hand: emission marks the particles, the
// frame builds the records, and the registered callback hands them to a camera.
TEST_F(LightsSystemTest, AFrameMarksNewParticlesAndCamerasGetTheirLightsThroughTheCullingHook)
{
    GameObject& go = NewGameObject("Template");
    m_GameObjects.push_back(&go);
    Light& light = AddComponent<Light>(go);
    light.GetSharedLightData()->type = kLightPoint;
    light.GetSharedLightData()->range = 1.0f;
    light.GetSharedLightData()->cullingMask = ~0u;
    ParticleSystem& system = NewSystem("Lit");
    LightsModule& lights = system.GetModules().lights;
    lights.enabled = true;
    lights.ratio = 1.0f;
    lights.maxLights = 2;
    lights.light = &light;
    // Ten seconds outlast the single frame of 0.1 s, so none of the three particles dies before
    // its light is counted.
    system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 10.0f);
    system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
    system.Play();
    system.EmitCount(3);
    Frame(0.1);
    EXPECT_EQ(3u, lights.GetActiveLights().size());

    CameraCullingParameters camera;
    camera.cullingMask = ~0u;
    ExtraVisibleLights points, spots;
    GetModuleCallbackRecord().lightCulling.Invoke(int32_t(kLightPoint), camera, points);
    GetModuleCallbackRecord().lightCulling.Invoke(int32_t(kLightSpot), camera, spots);
    // Three records exist, but the limit of 2 set above applies to what the camera receives.
    EXPECT_EQ(2u, points.lights.size());
    EXPECT_TRUE(spots.lights.empty());
    // A camera that sees none of the template's layers gets nothing.
    camera.cullingMask = 0;
    // Uses a list of its own, so the two lights found earlier cannot be mistaken for results of
    // the masked request.
    ExtraVisibleLights masked;
    GetModuleCallbackRecord().lightCulling.Invoke(int32_t(kLightPoint), camera, masked);
    EXPECT_TRUE(masked.lights.empty());
}
} // namespace lightsmoduletest
