// What real-time GI hashes and gathers from the scene, as tables: quantisation, the environment hash of each
// ambient mode, the material hash that ignores the order of properties, the light property hash that ignores a
// directional light's position, and the lights that take part.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GI/EnvironmentHash.h"
#include "Runtime/GI/QuantizedHash.h"
#include "Runtime/GI/RealtimeGILights.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
namespace giinputtest
{
// A quarter turn in radians, the unit of the Euler angles these tests pass to EulerToQuaternion.
constexpr float kHalfPi = 1.57079633f;

// Fixture that owns what its helpers make: each Make call records the object and hands back a
// reference, and TearDown destroys it. A test must not delete such an object itself unless it also
// takes it out of the list.
class GIInputTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Users go before what they use: the game objects with their lights first, then the
        // settings that may point at a skybox material, then the materials and textures.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        if (m_Settings != nullptr)
        {
            // The slot is emptied before the settings are destroyed, so no manager lookup can find
            // a dead object in between.
            SetManagerInSlot(ManagerContext::kRenderSettings, nullptr);
            DestroyObjectHighLevel(m_Settings);
        }
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    RenderSettings& Settings()
    {
        // Created on first use and put in the manager slot, because ComputeEnvironmentHash takes
        // no argument and has to find the settings by itself. Later calls return the same object,
        // with whatever values the previous case left in it.
        if (m_Settings == nullptr)
        {
            m_Settings = CreateObjectFromCode<RenderSettings>();
            SetManagerInSlot(ManagerContext::kRenderSettings, m_Settings);
        }
        return *m_Settings;
    }
    Light& MakeLight(int32_t type, const char* name = "light")
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        Light& light = AddComponent<Light>(go);
        light.GetSharedLightData()->type = type;
        // An intensity above zero is needed for the gathering test, where a light of intensity 0
        // does not take part.
        light.SetIntensity(1.0f);
        return light;
    }
    Material& MakeMaterial()
    {
        Material* material = CreateObjectFromCode<Material>();
        m_Objects.push_back(material);
        return *material;
    }
    Texture2D& MakeTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(4, 4, 4, 0));
        m_Objects.push_back(texture);
        return *texture;
    }
    // The light's data after its transform changes reached it.
    Hash128 LightHash(Light& light)
    {
        // Moving a transform does not by itself renew the light data that is hashed. Without this
        // call a hash taken right after SetPosition or SetRotation could still describe the old
        // placement.
        GetLightManager().UpdateChangedLights();
        return ComputeLightPropertyHash(light.GetLightData());
    }

    RenderSettings* m_Settings = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

// The hash is taken by value, so the seed passed in stays as it was and calls can be nested:
// Chain(Chain(seed, a), b) feeds a first and b second.
template <class T> Hash128 Chain(Hash128 hash, const T& value)
{
    SpookyHash128Value(value, hash);
    return hash;
}

Hash128 LinearColorHash(Hash128 hash, const ColorRGBAf& c)
{
    // Red, green and blue are converted to linear and alpha is kept as it is. The four floats are
    // hashed as one run of 16 bytes, which is not the same as chaining four single values.
    const float linear[4] = {GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a};
    SpookyHash128(linear, sizeof(linear), hash);
    return hash;
}

Hash128 CloseEnvironment(Hash128 hash, float mode)
{
    // Each ambient mode's hash ends in the same way: the mode, then a fixed integer. The argument
    // types matter because bytes are hashed: mode 3 goes in as the float 3.0, whose bytes differ
    // from those of the integer 3.
    return Chain(Chain(hash, mode), int32_t(201512230));
}
} // namespace giinputtest

using namespace giinputtest;

TEST(GIQuantizedHash, ValuesAreTruncatedTowardZeroAfterAddingHalfAThousandth)
{
    struct Case
    {
        float value;
        int32_t quantized;
    };
    // A value is multiplied by 1000, gets 0.5 added and loses its fraction. So 1.001 gives 1001.5
    // and then 1001, but -1.001 gives -1000.5 and then -1000, and -0.0016 gives -1.1 and then -1.
    // Values beyond the range of int32 stop at its limits, and NaN becomes 0.
    const Case cases[] = {{0.0004f, 0},      {-0.0004f, 0},    {0.0006f, 1},        {-0.0016f, -1},
                          {1.001f, 1001},    {-1.001f, -1000}, {1e12f, 2147483647}, {-1e12f, -2147483647 - 1},
                          {std::nanf(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.quantized, QuantizeForHash(c.value)) << c.value;

    // The matrix is hashed as its 16 quantised words from (0, 0); values a rounding apart hash alike.
    float matrix[16] = {};
    int32_t words[16] = {};
    for (int i = 0; i < 16; ++i)
    {
        // Steps of a quarter are exact in a float and land on multiples of 250, so the element
        // changed further down starts at 1.25, or 1250 when quantised.
        matrix[i] = float(i) * 0.25f;
        words[i] = QuantizeForHash(matrix[i]);
    }
    Hash128 expected;
    SpookyHash128(words, sizeof(words), expected);
    EXPECT_EQ(expected, HashMatrixQuantized(matrix));
    // 1.2501 still quantises to 1250, since 1250.1 plus 0.5 is cut to 1250. The next step brings
    // it to about 1.2521, which becomes 1252 and changes the hash.
    matrix[5] += 0.0001f;
    EXPECT_EQ(expected, HashMatrixQuantized(matrix));
    matrix[5] += 0.002f;
    EXPECT_NE(expected, HashMatrixQuantized(matrix));

    const Hash128 seed = Hash128::FromHalves(1, 2), a = Hash128::FromHalves(3, 4), b = Hash128::FromHalves(5, 6);
    EXPECT_EQ(Chain(Chain(seed, a), b), CombineHashes(seed, a, b));
    // The order of the parts counts: swapping the last two has to give another hash.
    EXPECT_NE(CombineHashes(seed, b, a), CombineHashes(seed, a, b));
}

TEST_F(GIInputTest, TheEnvironmentHashFollowsTheAmbientMode)
{
    const ColorRGBAf sky(0.5f, 0.25f, 1.0f, 1.0f), equator(0, 1, 0, 1), ground(0.2f, 0, 0, 0.5f);
    Material& skybox = MakeMaterial();
    // The zero hash, which is the seed for the modes that do not start from a skybox hash.
    const Hash128 none;
    struct Case
    {
        const char* name;
        int32_t mode;
        ColorRGBAf sky;
        bool withSkybox;
        // A function rather than a value, so that the expected hash is worked out when its case
        // runs, with that case's settings in place.
        std::function<Hash128()> expected;
    };
    // In flat mode a colour with no red, green or blue adds nothing, whether its alpha is 0 or 1,
    // and just the mode and the fixed integer remain. Skybox mode without a material falls back to
    // the sky colour alone. The ambient intensity enters the hash just in the case with a
    // material, although it is set to 1.5 in all of them.
    const Case cases[] = {
        {"flat, black sky", 3, ColorRGBAf(0, 0, 0, 0), false, [&] { return CloseEnvironment(none, 3.0f); }},
        {"flat, only alpha", 3, ColorRGBAf(0, 0, 0, 1), false, [&] { return CloseEnvironment(none, 3.0f); }},
        {"flat, a colour", 3, sky, false, [&] { return CloseEnvironment(LinearColorHash(none, sky), 3.0f); }},
        {"three colours", 1, sky, false,
         [&] {
             return CloseEnvironment(LinearColorHash(LinearColorHash(LinearColorHash(none, sky), equator), ground),
                                     1.0f);
         }},
        {"skybox without a material", 0, sky, false,
         [&] { return CloseEnvironment(LinearColorHash(none, sky), 0.0f); }},
        {"skybox", 0, sky, true, [&] { return CloseEnvironment(Chain(ComputeSkyboxHash(&skybox), 1.5f), 0.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSettings& settings = Settings();
        settings.SetAmbientMode(c.mode);
        // All the values are set again in each pass because the settings object is shared by the
        // cases. Equator and ground are set even for the modes whose hash must leave them out.
        settings.SetAmbientColors(c.sky, equator, ground);
        settings.SetAmbientIntensity(1.5f);
        settings.SetSkyboxMaterial(c.withSkybox ? &skybox : nullptr);
        EXPECT_EQ(c.expected(), ComputeEnvironmentHash());
    }
    // This relies on the last case having left the skybox material and the intensity in the
    // settings. The result is the same hash without the closing mode and integer.
    EXPECT_EQ(Chain(ComputeSkyboxHash(&skybox), 1.5f), ComputeSkyboxEnvironmentHash());
}

TEST_F(GIInputTest, TheMaterialHashIgnoresTheOrderOfPropertiesAndSeesTheirTexturesSampling)
{
    EXPECT_EQ(Hash128(), ComputeMaterialHash(nullptr));
    Texture2D& texture = MakeTexture();
    Material& a = MakeMaterial();
    Material& b = MakeMaterial();
    const int32_t tex = GetPropertyID("_MainTex"), gloss = GetPropertyID("_Glossiness"),
                  color = GetPropertyID("_Color"), cutoff = GetPropertyID("_Cutoff");
    ZorvaTexEnv env;
    env.m_Texture = PPtr<Texture>(&texture);
    env.m_Scale = Vector2f(2, 2);
    // Filled in two orders; the maps themselves keep no order of addition, the entries' sort does the rest.
    a.GetSavedProperties().m_Floats[gloss] = 0.5f;
    a.GetSavedProperties().m_TexEnvs[tex] = env;
    a.GetSavedProperties().m_Colors[color] = ColorRGBAf(1, 0, 0, 1);
    a.GetSavedProperties().m_Floats[cutoff] = 0.25f;
    b.GetSavedProperties().m_Colors[color] = ColorRGBAf(1, 0, 0, 1);
    b.GetSavedProperties().m_Floats[cutoff] = 0.25f;
    b.GetSavedProperties().m_TexEnvs[tex] = env;
    b.GetSavedProperties().m_Floats[gloss] = 0.5f;
    const Hash128 hash = ComputeMaterialHash(&a);
    EXPECT_EQ(hash, ComputeMaterialHash(&b));
    // Two zero hashes would also be equal, so this makes sure that something was hashed.
    EXPECT_NE(Hash128(), hash);

    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    // Each undo has to bring back exactly the state in which the reference hash was taken. For the
    // lightmap flags this means that a new material starts with 4.
    const Case cases[] = {
        {"wrap U", [&] { texture.GetSettings().m_WrapU = 1; }, [&] { texture.GetSettings().m_WrapU = 0; }},
        {"filter", [&] { texture.GetSettings().m_FilterMode = 2; }, [&] { texture.GetSettings().m_FilterMode = 1; }},
        {"a float", [&] { a.GetSavedProperties().m_Floats[gloss] = 0.75f; },
         [&] { a.GetSavedProperties().m_Floats[gloss] = 0.5f; }},
        {"lightmap flags", [&] { a.SetLightmapFlags(2); }, [&] { a.SetLightmapFlags(4); }},
    };
    // The sampling settings get known values before the reference hash is taken, and these are the
    // values the undo steps write back.
    texture.GetSettings().m_WrapU = 0;
    texture.GetSettings().m_FilterMode = 1;
    const Hash128 before = ComputeMaterialHash(&a);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_NE(before, ComputeMaterialHash(&a));
        c.undo();
        // An equal hash after the undo shows that it depends on the current values and not on how
        // they were reached. It also gives the next case a clean start.
        EXPECT_EQ(before, ComputeMaterialHash(&a));
    }
    {
        ColorSpaceScope linear(1);
        const Hash128 inLinear = ComputeMaterialHash(&a);
        ColorSpaceScope gamma(0);
        // The same material has to hash differently in the two colour spaces.
        EXPECT_NE(inLinear, ComputeMaterialHash(&a));
    }
    // A texture that no longer resolves adds no sampling settings, like no texture at all.
    Material& unresolved = MakeMaterial();
    Material& empty = MakeMaterial();
    ZorvaTexEnv dangling;
    dangling.m_Texture = PPtr<Texture>(&texture);
    unresolved.GetSavedProperties().m_TexEnvs[tex] = dangling;
    empty.GetSavedProperties().m_TexEnvs[tex] = ZorvaTexEnv();
    // While the texture is alive the two must differ; otherwise their equality after its
    // destruction would prove nothing.
    EXPECT_NE(ComputeMaterialHash(&empty), ComputeMaterialHash(&unresolved));
    // Taken out of the list first, or TearDown would destroy the texture a second time.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &texture));
    DestroyObjectHighLevel(&texture);
    EXPECT_EQ(ComputeMaterialHash(&empty), ComputeMaterialHash(&unresolved));
}

TEST_F(GIInputTest, TheSkyboxHashTurnsWithTheSunAndTreatsAnUninitialisedSunAsNone)
{
    Material& skybox = MakeMaterial();
    Settings();
    const float down[3] = {0, 0, -1};
    // The skybox hash combines the material's hash, a zero hash and the quantised direction of the
    // sun. Without a sun the direction is (0, 0, -1).
    const Hash128 withoutSun = CombineHashes(ComputeMaterialHash(&skybox), Hash128(), HashVectorQuantized(down));
    EXPECT_EQ(withoutSun, ComputeSkyboxHash(&skybox));
    Light& sun = MakeLight(kLightDirectional, "sun");
    Transform& transform = *sun.GetGameObject().GetTransformPtr();
    // An unrotated directional light gives that same direction, so adding one leaves the hash
    // alone until it is turned.
    EXPECT_EQ(withoutSun, ComputeSkyboxHash(&skybox));
    transform.SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.2f, 0)));
    const Hash128 turned = ComputeSkyboxHash(&skybox);
    EXPECT_NE(withoutSun, turned);
    // Its rotation cannot be read without a hierarchy: the hash takes the direction of no sun.
    transform.ReleaseTreeBlock();
    ASSERT_FALSE(transform.HasHierarchy());
    EXPECT_EQ(withoutSun, ComputeSkyboxHash(&skybox));
    transform.RebuildTransformHierarchy();
    // The rebuilt hierarchy brings back the rotation, and with it the earlier hash.
    EXPECT_EQ(turned, ComputeSkyboxHash(&skybox));
}

TEST_F(GIInputTest, TheLightPropertyHashSeesWhatTheKitSeesOfALight)
{
    Light& directional = MakeLight(kLightDirectional);
    Transform& sunTransform = *directional.GetGameObject().GetTransformPtr();
    const Hash128 sun = LightHash(directional);
    sunTransform.SetPosition(Vector3f(10, -4, 3));
    EXPECT_EQ(sun, LightHash(directional));
    sunTransform.SetRotation(EulerToQuaternion(Vector3f(0, kHalfPi, 0)));
    EXPECT_NE(sun, LightHash(directional));

    Light& point = MakeLight(kLightPoint);
    Transform& pointTransform = *point.GetGameObject().GetTransformPtr();
    pointTransform.SetPosition(Vector3f(1.0f, 0, 0));
    const Hash128 atOne = LightHash(point);
    // Positions are quantised to thousandths: 1.001 becomes 1001 and differs from 1000, while the
    // 1.0001 tried next becomes 1000 again and matches.
    pointTransform.SetPosition(Vector3f(1.001f, 0, 0));
    EXPECT_NE(atOne, LightHash(point));
    pointTransform.SetPosition(Vector3f(1.0001f, 0, 0));
    EXPECT_EQ(atOne, LightHash(point));

    struct Case
    {
        const char* name;
        std::function<void(Light&)> change;
    };
    const Case cases[] = {
        {"range", [](Light& l) { l.SetRange(20.0f); }},
        {"spot angle", [](Light& l) { l.SetSpotAngle(45.0f); }},
        {"intensity", [](Light& l) { l.SetIntensity(2.0f); }},
        {"bounce", [](Light& l) { l.GetSharedLightData()->bounceIntensity = 2.0f; }},
        {"shadows", [](Light& l) { l.GetSharedLightData()->shadows.m_Type = 2; }},
        {"colour temperature", [](Light& l) { l.GetSharedLightData()->colorTemperature = 3000.0f; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new light for each case, so that changes do not pile up. All are point lights, so even
        // the spot angle counts for a light that has no cone.
        Light& light = MakeLight(kLightPoint);
        const Hash128 before = LightHash(light);
        c.change(light);
        // Bounce, shadows and colour temperature are written straight into the shared data without
        // a setter, so Precalc is called by hand before the second hash.
        light.Precalc();
        EXPECT_NE(before, LightHash(light));
    }
    // An area light's reach is its effective range.
    Light& area = MakeLight(kLightRectangle);
    const Hash128 rectangle = LightHash(area);
    // The plain range is ignored for a rectangle, and the separate area range written next is what
    // changes the hash.
    area.GetSharedLightData()->range = 50.0f;
    EXPECT_EQ(rectangle, LightHash(area));
    area.GetSharedLightData()->areaRange = 51.0f;
    EXPECT_NE(rectangle, LightHash(area));
}

TEST_F(GIInputTest, OnlyEnabledUnbakedLightsWithIntensityOnActiveObjectsAreGathered)
{
    struct Case
    {
        const char* name;
        std::function<void(Light&)> prepare;
        bool gathered;
    };
    // Mixed lights are left out just like fully baked ones. The disc is left out for its type
    // alone, as its baking output is not touched.
    const Case cases[] = {
        {"real-time", [](Light&) {}, true},
        {"intensity 0", [](Light& l) { l.SetIntensity(0.0f); }, false},
        {"disabled", [](Light& l) { l.SetEnabled(false); }, false},
        {"inactive game object", [](Light& l) { l.GetGameObject().SetActive(false); }, false},
        {"baked",
         [](Light& l)
         {
             l.GetSharedLightData()->bakingOutput.isBaked = true;
             l.GetSharedLightData()->bakingOutput.lightmapBakeMode.lightmapBakeType = kLightmapBaked;
         },
         false},
        {"mixed",
         [](Light& l)
         {
             l.GetSharedLightData()->bakingOutput.isBaked = true;
             l.GetSharedLightData()->bakingOutput.lightmapBakeMode.lightmapBakeType = kLightmapMixed;
         },
         false},
        {"a disc, always baked", [](Light& l) { l.GetSharedLightData()->type = kLightDisc; }, false},
    };
    std::vector<Light*> expected;
    for (const Case& c : cases)
    {
        // The lights of all cases stay in the scene together until TearDown, so one gathering has
        // to pick the right one out of seven.
        Light& light = MakeLight(kLightPoint, c.name);
        c.prepare(light);
        if (c.gathered)
            expected.push_back(&light);
    }
    dynamic_array<Light*> gathered(kMemTempAlloc);
    // An entry already in the array shows that gathering appends. The returned count covers the
    // added lights alone: 1 here, while the array holds 2.
    gathered.push_back(nullptr);
    EXPECT_EQ(expected.size(), GatherRealtimeGILights(gathered));
    // This has to stop the test on a mismatch, because the loop below indexes the array by the
    // expected count.
    ASSERT_EQ(expected.size() + 1, gathered.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], gathered[i + 1]) << gathered[i + 1]->GetGameObject().GetName();
}
} // namespace
