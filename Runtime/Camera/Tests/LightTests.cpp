// Lights as tables (setters and consistency, cookies, older data), the copy-on-write of their shared record, and
// the light manager's list and listeners.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraCullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// Owns the lights and textures a test makes. The helpers hand out plain references that stay valid
// until TearDown, so a test can keep several at once and never destroys one itself.
class LightTest : public EngineTest
{
public:
    // Game objects go before the textures, so no light is left holding a cookie that is already
    // destroyed. The base class comes last, because both loops still need the engine it tears
    // down.
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        for (Texture* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        EngineTest::TearDown();
    }
    // The type is written straight into the shared record, past the setters, so nothing checks it
    // here and a test may pass one that does not fit the light's other values. GetSharedLightData
    // does not split a shared record: what is written through it is seen by every holder.
    Light& Make(int32_t type = kLightPoint, bool enabled = true)
    {
        GameObject& go = NewGameObject("light");
        m_Objects.push_back(&go);
        Light& light = AddComponent<Light>(go);
        light.SetEnabled(enabled);
        light.GetSharedLightData()->type = type;
        return light;
    }
    Texture2D& NewTexture(int width, int height)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(texture->InitTexture(width, height, 4, 0));
        m_Textures.push_back(texture);
        return *texture;
    }
    Cubemap& NewCube()
    {
        Cubemap* cube = CreateObjectFromCode<Cubemap>();
        EXPECT_TRUE(cube->InitCubemap(8, 8, 4, 0, 1, nullptr));
        m_Textures.push_back(cube);
        return *cube;
    }
    // Reads a stored record through its own tree into the light, as an older build would have left it.
    template <class Stored> void ReadStored(Stored& stored, Light& light)
    {
        // The tree describes the stored struct, not Light, so the reader sees the old version
        // number and the old set of fields while the light's own reading code does the conversion.
        const TypeTree tree = transfertest::BuildTree(stored, "Light");
        const std::vector<uint8_t> written = transfertest::WriteFast(stored);
        // Declared before the reader that is built on it, so the bytes are still there until the
        // reader is gone.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(written.data(), written.data() + written.size());
        MemoryCacheReader cache(bytes);
        ReadObjectWithTypeTree(light, cache, 0, bytes.size(), tree.Root(), 0);
    }

    std::vector<GameObject*> m_Objects;
    std::vector<Texture*> m_Textures;
};

// A table of one change and one check per row. Rows that call only a setter prove the setter
// clamps by itself; rows that end in CheckConsistency prove the state after both, not which of the
// two did the clamping.
TEST_F(LightTest, SettersAndConsistencyKeepValuesInRange)
{
    struct Case
    {
        const char* what;
        std::function<void(Light&)> change;
        std::function<void(const SharedLightData&)> check;
    };
    const Case cases[] = {
        {"negative intensity", [](Light& l) { l.SetIntensity(-1.0f); },
         [](const SharedLightData& d) { EXPECT_EQ(0.0f, d.intensity); }},
        {"range 0", [](Light& l) { l.SetRange(0.0f); }, [](const SharedLightData& d) { EXPECT_EQ(0.0f, d.range); }},
        {"range -3", [](Light& l) { l.SetRange(-3.0f); }, [](const SharedLightData& d) { EXPECT_EQ(0.0f, d.range); }},
        {"spot angle 200", [](Light& l) { l.SetSpotAngle(200.0f); },
         [](const SharedLightData& d) { EXPECT_EQ(179.0f, d.spotAngle); }},
        {"spot angle 0.5", [](Light& l) { l.SetSpotAngle(0.5f); },
         [](const SharedLightData& d) { EXPECT_EQ(1.0f, d.spotAngle); }},
        {"inner above outer",
         [](Light& l)
         {
             // The inner angle is put at 50 directly, so that narrowing the outer angle to 30 has
             // to pull it down: the inner cone may never be wider than the outer.
             l.GetSharedLightData()->innerSpotAngle = 50.0f;
             l.SetSpotAngle(30.0f);
         },
         [](const SharedLightData& d) { EXPECT_EQ(30.0f, d.innerSpotAngle); }},
        {"near plane 20",
         [](Light& l)
         {
             l.SetShadowNearPlane(20.0f);
             l.CheckConsistency();
         },
         [](const SharedLightData& d) { EXPECT_EQ(10.0f, d.shadows.m_NearPlane); }},
        {"near plane on range 5",
         [](Light& l)
         {
             // The lowest near plane depends on the range. Here it is 1% of the range, 0.01 * 5 =
             // 0.05, so 0.0001 is raised to that.
             l.SetRange(5.0f);
             l.SetShadowNearPlane(0.0001f);
             l.CheckConsistency();
         },
         [](const SharedLightData& d) { EXPECT_FLOAT_EQ(0.05f, d.shadows.m_NearPlane); }},
        {"near plane on range 50",
         [](Light& l)
         {
             // 1% of this range would be 0.5, but the expected floor is 0.1: it stops growing with
             // the range there.
             l.SetRange(50.0f);
             l.SetShadowNearPlane(0.0001f);
             l.CheckConsistency();
         },
         [](const SharedLightData& d) { EXPECT_FLOAT_EQ(0.1f, d.shadows.m_NearPlane); }},
        {"type 7",
         [](Light& l)
         {
             // A type beyond the known ones ends up as a disc, and a disc is forced to baked
             // lightmapping, so one bad value changes two fields.
             l.GetSharedLightData()->type = 7;
             l.CheckConsistency();
         },
         [](const SharedLightData& d)
         {
             EXPECT_EQ(kLightDisc, d.type);
             EXPECT_EQ(kLightmapBaked, d.lightmapping);
         }},
        {"lightmapping 3",
         [](Light& l)
         {
             // This value and the 0 of the next row are both replaced by realtime, so an unknown
             // lightmapping value never survives the check.
             l.GetSharedLightData()->lightmapping = 3;
             l.CheckConsistency();
         },
         [](const SharedLightData& d) { EXPECT_EQ(kLightmapRealtime, d.lightmapping); }},
        {"lightmapping 0",
         [](Light& l)
         {
             l.GetSharedLightData()->lightmapping = 0;
             l.CheckConsistency();
         },
         [](const SharedLightData& d) { EXPECT_EQ(kLightmapRealtime, d.lightmapping); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new light for each row, so no value set by an earlier row can make a later one pass.
        Light& light = Make(kLightSpot);
        c.change(light);
        // The record is fetched after the change, since a setter may have replaced it with a copy.
        c.check(light.GetLightData());
    }
}

// NaN takes the same path as a value that is too large: it becomes 1, not 0, and warns once. The
// equality check would also catch a NaN that slipped through, as NaN equals nothing.
TEST_F(LightTest, ShadowStrengthWarnsWhenItIsClamped)
{
    Light& light = Make();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float strength : {1.5f, nan})
    {
        // Made anew in each pass, so the count of 1 belongs to this strength alone.
        LogCapture log;
        light.SetShadowStrength(strength);
        EXPECT_EQ(1.0f, light.GetShadowStrength());
        EXPECT_EQ(1, log.Count("was clamped to 0..1 range.")) << strength;
    }
    // The counterpart: 0.25 is in range, is stored exactly and logs nothing at all, not just no
    // clamp warning.
    LogCapture quiet;
    light.SetShadowStrength(0.25f);
    EXPECT_EQ(0.25f, light.GetShadowStrength());
    EXPECT_TRUE(quiet.Entries().empty());
}

// Two different reasons drop a cookie. One of the wrong texture kind for the light type goes
// silently; a spot cookie of the right kind that is not square goes with an error.
TEST_F(LightTest, CookiesOfTheWrongKindAreDropped)
{
    struct Case
    {
        const char* what;
        int32_t type;
        // A function rather than a texture, so that each row makes its cookie through the fixture,
        // which then destroys it in TearDown.
        std::function<Texture*(LightTest&)> cookie;
        bool kept;
        bool error;
    };
    const Case cases[] = {
        {"point light, 2D cookie", kLightPoint, [](LightTest& t) { return &t.NewTexture(16, 16); }, false, false},
        {"point light, cube cookie", kLightPoint, [](LightTest& t) { return &t.NewCube(); }, true, false},
        {"directional light, cube cookie", kLightDirectional, [](LightTest& t) { return &t.NewCube(); }, false, false},
        {"spot light, 256 x 128", kLightSpot, [](LightTest& t) { return &t.NewTexture(256, 128); }, false, true},
        {"spot light, 128 x 128", kLightSpot, [](LightTest& t) { return &t.NewTexture(128, 128); }, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Light& light = Make(c.type);
        Texture* cookie = c.cookie(*this);
        // Written into the record directly, so that CheckConsistency is the call that has to judge
        // it.
        light.GetSharedLightData()->cookie = cookie;
        // Capturing starts after the setup, so only messages from CheckConsistency are counted.
        LogCapture log;
        light.CheckConsistency();
        // Compared by instance ID: a dropped cookie no longer has the ID of the texture just made.
        EXPECT_EQ(c.kept, light.GetLightData().cookie.GetInstanceID() == cookie->GetInstanceID());
        EXPECT_EQ(c.error ? 1 : 0, log.Count("Spotlight cookies must be square (width and height must be equal)"));
        if (!c.error)
        {
            EXPECT_TRUE(log.Entries().empty());
        }
    }
}

// A light as older builds stored it.
struct StoredBaking
{
    // One packed number that the conversion splits into a bake type and a mixed lighting mode.
    int32_t mask;
    // The type name the nested field gets in the tree.
    static const char* GetTypeString() { return "LightBakingOutput"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mask, "lightmapBakeMask");
    }
};

// An aggregate whose first member is the version, so StoredLight{5} sets the version and leaves
// the rest at their defaults. The strings in Transfer are the stored field names and have to stay
// as they are for the reader to match them.
struct StoredLight
{
    int version;
    int32_t type = kLightSpot;
    float intensity = 1.0f;
    float spotAngle = 30.0f;
    Vector2f areaSize = Vector2f(1.0f, 1.0f);
    // The baking block is written only on request, so the earlier versions are stored without it.
    bool withBaking = false;
    StoredBaking baking = {0};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version comes from the object, so one struct can stand for several stages of the
        // format.
        transfer.SetVersion(version);
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(spotAngle, "m_SpotAngle");
        transfer.Transfer(areaSize, "m_AreaSize");
        if (withBaking)
            transfer.Transfer(baking, "m_BakingOutput");
    }
};

// Each block stores one version and reads it into a disabled light, which stays out of the
// manager's list while its record is filled.
TEST_F(LightTest, OlderDataIsConverted)
{
    {
        StoredLight stored{2};
        stored.spotAngle = 40.0f;
        Light& light = Make(kLightSpot, false);
        ReadStored(stored, light);
        // Version 2 has no cookie size or inner angle. The size becomes twice the spot angle, 2 *
        // 40 = 80, and the inner angle is the default for 40 degrees.
        EXPECT_EQ(80.0f, light.GetLightData().cookieSize);
        EXPECT_FLOAT_EQ(SharedLightData::GetDefaultInnerSpotAngle(40.0f), light.GetLightData().innerSpotAngle);
    }
    {
        StoredLight stored{5};
        stored.intensity = 2.0f;
        Light& light = Make(kLightSpot, false);
        ReadStored(stored, light);
        // A stored intensity of 2 becomes 4. In colour space 1 that result is also taken to gamma
        // space, so the expected value follows the project setting instead of being fixed.
        const float expected = GetActiveColorSpace() == 1 ? LinearToGammaSpace(4.0f) : 4.0f;
        EXPECT_FLOAT_EQ(expected, light.GetIntensity());
    }
    {
        StoredLight stored{8};
        stored.type = kLightRectangle;
        stored.intensity = 0.02f;
        stored.areaSize = Vector2f(2.0f, 1.0f);
        Light& light = Make(kLightSpot, false);
        ReadStored(stored, light);
        // No range is stored, so this one is derived from intensity and area size; 1.732 is the
        // square root of 3.
        EXPECT_NEAR(1.732f, light.GetRange(), 1e-3f);
        // Below the old cut-off the square root has no real value: the light reaches nothing.
        stored.intensity = 0.002f;
        // The same light is read a second time, so the 0 also proves that the 1.732 from the first
        // read is overwritten.
        ReadStored(stored, light);
        EXPECT_EQ(0.0f, light.GetRange());
    }
    struct BakeCase
    {
        int32_t mask;
        int32_t type;
        int32_t mode;
    };
    // Both masks have bit 0 set and both count as baked. The extra bit 17 in the first is what
    // turns realtime with mode 2 into mixed with mode 0.
    for (const BakeCase& c : {BakeCase{0x20001, kLightmapMixed, 0}, BakeCase{1, kLightmapRealtime, 2}})
    {
        StoredLight stored{9};
        stored.withBaking = true;
        stored.baking.mask = c.mask;
        Light& light = Make(kLightSpot, false);
        ReadStored(stored, light);
        const LightBakingOutput& out = light.GetLightData().bakingOutput;
        EXPECT_EQ(c.type, out.lightmapBakeMode.lightmapBakeType) << c.mask;
        EXPECT_EQ(c.mode, out.lightmapBakeMode.mixedLightingMode) << c.mask;
        EXPECT_TRUE(out.isBaked) << c.mask;
        // Reset restores the light's settings but not its baking result. The record is fetched
        // again afterwards instead of using the reference above, because Reset may have replaced
        // it.
        light.Reset();
        EXPECT_EQ(c.type, light.GetLightData().bakingOutput.lightmapBakeMode.lightmapBakeType) << "reset keeps it";
    }
}

// The rule under test: a setter edits the record in place when the light is its only holder, and
// otherwise copies it first and edits the copy.
TEST_F(LightTest, AJobKeepsItsSnapshotWhileTheLightChanges)
{
    Light& light = Make();
    light.SetColor(ColorRGBAf(1, 0, 0, 1));
    SharedLightData* held = light.GetSharedLightData();
    // Stands in for a job that took a reference. The count is now 2, so the next setter has to
    // copy.
    held->AddRef();
    light.SetColor(ColorRGBAf(0, 1, 0, 1));
    EXPECT_NE(held, light.GetSharedLightData());
    EXPECT_EQ(1.0f, held->color.r) << "the job still reads the old colour";
    EXPECT_EQ(1.0f, light.GetColor().g);
    // The light dropped its reference when it moved to the copy, leaving only the test's own.
    // After the Release below, this pointer may not be read until it is assigned again.
    EXPECT_EQ(1, held->GetReferenceCount());
    held->Release();

    // A change that derives nothing still gives the copy the precomputed shader values.
    held = light.GetSharedLightData();
    held->AddRef();
    light.SetShadowBias(0.5f);
    ASSERT_NE(held, light.GetSharedLightData());
    const ShaderLightParameters& copied = light.GetSharedLightData()->shaderParameters;
    EXPECT_EQ(held->shaderParameters.color, copied.color);
    EXPECT_EQ(-1.0f, copied.spotAngle) << "a point light's";
    // The old record is still held here, which is what allows comparing it with the copy; it is
    // released only after the last comparison.
    EXPECT_EQ(held->shaderParameters.attenuationFactor, copied.attenuationFactor);
    held->Release();

    // The extra reference is gone, so the light is the sole holder again and the pointer must stay
    // the same through the setter.
    SharedLightData* own = light.GetSharedLightData();
    light.SetIntensity(3.0f);
    EXPECT_EQ(own, light.GetSharedLightData()) << "with no other holder the record is edited in place";
    EXPECT_EQ(3.0f, light.GetIntensity());
}

// Writes down each notification in order as a sign and the light: '+' added, '-' removed, '~'
// changed. The hook lets a test change the listener list from inside a notification.
class RecordingListener : public LightListener
{
public:
    std::function<void(Light&)> onAdded;
    std::vector<std::pair<char, Light*>> calls;
    void OnLightAdded(Light& light) override
    {
        calls.push_back({'+', &light});
        // The call is recorded before the hook runs. The check is needed because calling an empty
        // std::function throws.
        if (onAdded)
            onAdded(light);
    }
    void OnLightRemoved(Light& light) override { calls.push_back({'-', &light}); }
    void OnLightChanged(Light& light) override { calls.push_back({'~', &light}); }
};

TEST_F(LightTest, TheManagerListsEnabledLightsNewestFirst)
{
    LightManager& manager = GetLightManager();
    // Counts are compared with this starting value, so lights that were listed before the test do
    // not matter.
    const size_t before = manager.GetLightCount();
    Light& a = Make();
    Light& b = Make();
    Light& off = Make(kLightPoint, false);
    EXPECT_EQ(before + 2, manager.GetLightCount());
    EXPECT_EQ(&b, manager.GetFirstLight());
    EXPECT_FALSE(off.IsListed());

    RecordingListener first, late;
    // The second listener is registered while the manager is walking its listeners; it must
    // neither disturb that walk nor be called in it.
    first.onAdded = [&](Light&) { manager.AddListener(&late); };
    manager.AddListener(&first);
    // The light is already listed. Adding it again moves it from behind the second light to the
    // front and notifies the listeners, but leaves the count alone.
    manager.AddLight(a);
    EXPECT_EQ(&a, manager.GetFirstLight()) << "a listed light moves to the front";
    EXPECT_EQ(before + 2, manager.GetLightCount()) << "and is not listed twice";
    EXPECT_EQ(1u, first.calls.size());
    EXPECT_TRUE(late.calls.empty()) << "a listener added during a notification is not called for it";

    a.SetEnabled(false);
    EXPECT_FALSE(a.IsListed());
    b.SetRange(4.0f);
    // By now the calls are '+' from adding again, '-' from disabling and '~' from the new range.
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(3u, first.calls.size());
    EXPECT_EQ('-', first.calls[1].first);
    EXPECT_EQ('~', first.calls[2].first);
    EXPECT_EQ(&b, first.calls[2].second);

    // Written without a setter, so no listener hears of it; GetLights reads the mask when it is
    // asked. Only this light can match layer 3, as the other listed one was just disabled.
    b.GetSharedLightData()->cullingMask = 1u << 3;
    EXPECT_EQ(1u, manager.GetLights(kLightPoint, 3).size());
    EXPECT_TRUE(manager.GetLights(kLightPoint, 4).empty()) << "a layer outside the culling mask";
    // Both listeners are locals, and the lights are destroyed only in TearDown, after these are
    // gone. Left registered, they would be called through dangling pointers.
    manager.RemoveListener(&first);
    manager.RemoveListener(&late);
}

TEST_F(LightTest, AMovedLightRefreshesItsMatricesOnce)
{
    Light& light = Make(kLightDirectional);
    GameObject* go = light.GetGameObjectPtr();
    LightManager& manager = GetLightManager();
    // Clears what is pending from the light's creation, so the changed state below can only come
    // from the move.
    manager.UpdateChangedLights();
    go->GetTransformPtr()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(manager.IsLightTransformUnchanged(light));
    // Brings the record up to date with the transform. Until then its matrices still hold the old
    // position.
    light.FlushTransformChanges();
    EXPECT_TRUE(manager.IsLightTransformUnchanged(light));
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), light.GetLightData().localToWorld.GetPosition());
}

// A camera view for light culling: a box of planes |x|, |y| <= 100 and 0 <= z <= 100, looking down +z, with an
// orthographic world-to-clip of the same box.
struct CullingView
{
    CullingView()
    {
        // A point is inside a plane when normal dot point plus distance is not negative: x + 100
        // >= 0 keeps x >= -100. A negative result is how far outside the point lies, which the
        // sphere tests rely on.
        planes[0] = Plane(1, 0, 0, 100);
        planes[1] = Plane(-1, 0, 0, 100);
        planes[2] = Plane(0, 1, 0, 100);
        planes[3] = Plane(0, -1, 0, 100);
        planes[4] = Plane(0, 0, 1, 0);
        planes[5] = Plane(0, 0, -1, 100);
        camera.cullingMask = 0xFFFFFFFFu;
        camera.viewDirection = Vector3f(0, 0, 1);
        camera.position = Vector3f(0, 0, 0);
        camera.nearPlane = 0.3f;
        camera.farPlane = 100.0f;
        camera.shadowDistance = 50.0f;
        // The view looks down +z: the projection's -z forward is flipped.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
        camera.cullingViewProjection.SetOrtho(-100, 100, -100, 100, 0, 100);
        // Multiplied on the right, so the flip is applied to a point first: z = 50 becomes -50,
        // which the projection then takes as 50 in front.
        camera.cullingViewProjection *= flip;
    }
    // The order matters: directional lights are added to the set first, the local lights are
    // culled in jobs, and Finish may run only once the fence is complete, since it gathers what
    // the jobs wrote.
    void Cull(VisibleLightSet& out)
    {
        LightCulling culling(camera, planes, 6, ~uint64_t(0));
        culling.CollectAndAddDirectional(out);
        JobFence fence;
        culling.ScheduleJobs(fence);
        CompleteFence(fence);
        culling.Finish(out);
    }
    Plane planes[6];
    CameraCullingParameters camera;
};

// A module's own point light, added through the light-culling callbacks.
SharedLightData* s_ModuleLight = nullptr;
// The callback is asked once for a light type and answers for one type only; without this check
// the light would be added under other types as well. It is a plain function, so the light reaches
// it through the static above.
void AddModuleLight(int32_t type, const CameraCullingParameters&, ExtraVisibleLights& extra)
{
    if (type != kLightPoint)
        return;
    VisibleLight record;
    record.light = s_ModuleLight;
    record.lightType = kLightPoint;
    // The callback fills in the visibility itself. The sphere of radius 1 sits in the middle of
    // the view's box.
    record.onScreen = true;
    record.sphereCentre = Vector3f(0, 0, 50);
    record.sphereRadius = 1.0f;
    extra.lights.push_back(record);
}

TEST_F(LightTest, LightCullingCallbacksAddTheirLightsAfterTheVisibleOnesOfTheirType)
{
    CullingView view;
    Light& point = Make(kLightPoint);
    point.SetRange(2.0f);
    point.GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(0, 0, 20));
    // A record on the stack, whose count starts at 1. The set is declared after it and so is
    // destroyed first, which keeps the set's reference from outliving the record.
    SharedLightData module(kMemCamera);
    module.type = kLightPoint;
    s_ModuleLight = &module;
    GetModuleCallbackRecord().lightCulling.Register(&AddModuleLight);
    VisibleLightSet set;
    view.Cull(set);
    // Unregistered straight after culling and before any ASSERT can leave the test, so the
    // callback cannot leak into later tests.
    GetModuleCallbackRecord().lightCulling.Unregister(&AddModuleLight);
    EXPECT_EQ(0, set.visibleCounts[0]);
    ASSERT_EQ(2, set.visibleCounts[1]);
    // The scene's own light comes first, the callback's after it, and both count as visible point
    // lights.
    EXPECT_EQ(point.GetSharedLightData(), set.lights[0].light);
    EXPECT_EQ(&module, set.lights[1].light);
    EXPECT_EQ(2, module.GetReferenceCount()) << "the results hold the module's light";
    set.Clear();
    EXPECT_EQ(1, module.GetReferenceCount());
}

// A light whose sphere lies outside the view by less than a fade margin still gets a record,
// marked as fading, instead of being dropped at once.
TEST_F(LightTest, LocalLightsAreKeptByTheirSpheresAndFadeJustOutside)
{
    CullingView view;
    // Only the first plane in the way: the point light's centre 1.5 radii left of x = -100.
    Light& fading = Make(kLightPoint);
    fading.SetRange(2.0f);
    fading.GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(-103.0f, 0.0f, 50.0f));
    // Outside two planes, by 5 and by 0.5, with radius 1: the smaller violation decides.
    Light& corner = Make(kLightPoint);
    corner.SetRange(1.0f);
    corner.GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(-105.0f, 0.0f, -0.5f));
    // 200 beyond the far plane at z = 100 with a radius of 1, so far outside that no margin keeps
    // it.
    Light& far = Make(kLightPoint);
    far.SetRange(1.0f);
    far.GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 300.0f));
    VisibleLightSet set;
    view.Cull(set);
    EXPECT_EQ(0, set.visibleCounts[1]);
    EXPECT_EQ(2, set.fadingCounts[1]);
    ASSERT_EQ(2u, set.lights.size()) << "the far light is culled";
    // Kept by the smaller violation, but nothing of it is on screen: it fades in fully.
    const VisibleLight& kept = set.lights[0];
    // The corner light comes first although it was made second, because the manager lists the
    // newest light first.
    EXPECT_EQ(corner.GetSharedLightData(), kept.light);
    EXPECT_TRUE(kept.fading);
    EXPECT_EQ(1.0f, kept.fade);
    const VisibleLight& faded = set.lights[1];
    EXPECT_EQ(fading.GetSharedLightData(), faded.light);
    EXPECT_TRUE(faded.fading);
    EXPECT_FALSE(faded.onScreen);
    // The centre is 3 outside with radius 2, so the sphere misses the plane by 1, half a radius,
    // and the fade is half gone.
    EXPECT_FLOAT_EQ(0.5f, faded.fade);
    // One reference is the light's own, the other the record's; Clear gives the second one back.
    EXPECT_EQ(2, fading.GetSharedLightData()->GetReferenceCount()) << "the record holds the light";
    set.Clear();
    EXPECT_EQ(1, fading.GetSharedLightData()->GetReferenceCount());
}

TEST_F(LightTest, SpotSpheresRectanglesAndObliqueViews)
{
    Light& spot = Make(kLightSpot);
    spot.SetRange(10.0f);
    spot.SetSpotAngle(60.0f);
    Vector3f centre;
    float radius;
    GetLightCullingSphere(spot.GetLightData(), centre, radius);
    // The radius is the slant length of the cone: 10 / cos(30 degrees) = 11.547, with half of the
    // full angle of 60.
    EXPECT_NEAR(11.547f, radius, 1e-3f);

    CullingView view;
    Light& point = Make(kLightPoint);
    point.SetRange(10.0f);
    point.GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(50.0f, 0.0f, 50.0f));
    spot.GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 20.0f));
    {
        VisibleLightSet set;
        view.Cull(set);
        ASSERT_EQ(2u, set.lights.size());
        // The point light is second although it is newer: records are grouped by type, and newest
        // first holds only within a type.
        const VisibleLight& p = set.lights[1];
        ASSERT_EQ(point.GetSharedLightData(), p.light);
        // The cube of radius 10 around x = 50 of a 200-wide view: 0.7 to 0.8 across, 0.45 to 0.55 up.
        EXPECT_NEAR(0.7f, p.screenRects[0][0], 1e-5f);
        EXPECT_NEAR(0.45f, p.screenRects[0][1], 1e-5f);
        // The last two values are width and height, not the far edge: 0.8 - 0.7 and 0.55 - 0.45.
        EXPECT_NEAR(0.1f, p.screenRects[0][2], 1e-5f);
        EXPECT_NEAR(0.1f, p.screenRects[0][3], 1e-5f);
    }
    // With an oblique view no tight rectangle is computed and each light gets the whole screen, 0,
    // 0, 1, 1.
    view.camera.oblique = true;
    VisibleLightSet set;
    view.Cull(set);
    for (const VisibleLight& light : set.lights)
    {
        const float whole[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(whole[k], light.screenRects[0][k]);
    }
}

TEST_F(LightTest, TheMainDirectionalLightComesFirst)
{
    struct Case
    {
        const char* what;
        std::function<void(Light& older, Light& newer)> setup;
        // Used as a flag that picks which of the two lights has to be first in the results.
        int mainIsNewer;
    };
    const Case cases[] = {
        {"equal: the first listed (the newest)", [](Light&, Light&) {}, 1},
        {"shadows count 16 times",
         [](Light& older, Light& newer)
         {
             // Shadows outweigh brightness: 0.25 * 16 = 4 beats the newer light's 1, although the
             // newer one would win a tie.
             older.GetSharedLightData()->shadows.m_Type = 1;
             older.SetIntensity(0.25f);
             newer.SetIntensity(1.0f);
         },
         0},
        {"render mode 2 never leads", [](Light&, Light& newer) { newer.GetSharedLightData()->renderMode = 2; }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Light& older = Make(kLightDirectional);
        Light& newer = Make(kLightDirectional);
        c.setup(older, newer);
        CullingView view;
        VisibleLightSet set;
        view.Cull(set);
        ASSERT_GE(set.lights.size(), 2u);
        EXPECT_TRUE(set.hasMainLight);
        EXPECT_EQ((c.mainIsNewer ? newer : older).GetSharedLightData(), set.lights[0].light);
        EXPECT_EQ(2, set.directionalCount) << "both get a record";
        // The lights live until TearDown, so they are taken off the list here. Otherwise the next
        // row would find four directional lights and its count of 2 would fail.
        older.SetEnabled(false);
        newer.SetEnabled(false);
    }
}

TEST_F(LightTest, BakedLightsAndMaskedLightsGetNoRecord)
{
    Light& baked = Make(kLightPoint);
    // Both fields are needed to make the light fully baked: the result has to exist and its type
    // has to be baked, not mixed.
    baked.GetSharedLightData()->bakingOutput.isBaked = true;
    baked.GetSharedLightData()->bakingOutput.lightmapBakeMode.lightmapBakeType = kLightmapBaked;
    Light& masked = Make(kLightPoint);
    masked.GetSharedLightData()->cullingMask = 1u << 5;
    // Both lights sit well inside the box, so their position cannot be the reason they get no
    // record.
    for (Light* light : {&baked, &masked})
        light->GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 50.0f));
    CullingView view;
    // The camera sees layer 4 only and the masked light lights layer 5 only, so the two masks
    // share no bit.
    view.camera.cullingMask = 1u << 4;
    VisibleLightSet set;
    view.Cull(set);
    EXPECT_TRUE(set.lights.empty());
}

TEST(LightUtil, FalloffRenderabilityAndBakeState)
{
    EXPECT_EQ(1.0f, EvaluateLightFalloff(0.0f));
    // The argument is the squared distance divided by the squared range. This is the largest float
    // below 0.64, where the plain curve 1 / (1 + 25 * x) still holds, about 1/17. At 1 that curve
    // would give 1/26, so the part above 0.64 has to fade to exactly 0.
    const float below = std::nextafter(0.8f * 0.8f, 0.0f);
    EXPECT_EQ(1.0f / (1.0f + 25.0f * below), EvaluateLightFalloff(below)) << "no fade below 0.8 squared";
    EXPECT_EQ(0.0f, EvaluateLightFalloff(1.0f));
    EXPECT_EQ(0.0f, EvaluateLightFalloff(1.0001f));
    // Large enough to put such a light behind others of ordinary intensity when the main light is
    // chosen.
    EXPECT_EQ(-1000.0f, GetRenderModeImportanceBias(2));

    struct Case
    {
        const char* what;
        std::function<void(SharedLightData&)> setup;
        bool renderable;
        int32_t bakeState;
    };
    const Case cases[] = {
        {"spot of angle 0.0005",
         [](SharedLightData& d)
         {
             // A cone this narrow counts as having no extent, as does a point light with range 0,
             // so neither is renderable.
             d.type = kLightSpot;
             d.spotAngle = 0.0005f;
         },
         false, 0},
        {"point of range 0", [](SharedLightData& d) { d.range = 0.0f; }, false, 0},
        {"disc", [](SharedLightData& d) { d.type = kLightDisc; }, true, 2},
        {"rectangle without realtime area lights", [](SharedLightData& d) { d.type = kLightRectangle; }, true, 2},
        {"mixed in shadow-mask mode",
         [](SharedLightData& d)
         {
             // Differs from the next row only in the mixed mode: 2 leaves the bake state at 0, 1
             // makes it 1.
             d.bakingOutput.isBaked = true;
             d.bakingOutput.lightmapBakeMode = {kLightmapMixed, 2};
         },
         true, 0},
        {"mixed in subtractive mode",
         [](SharedLightData& d)
         {
             d.bakingOutput.isBaked = true;
             d.bakingOutput.lightmapBakeMode = {kLightmapMixed, 1};
         },
         true, 1},
    };
    for (const Case& c : cases)
    {
        SharedLightData data(kMemCamera);
        c.setup(data);
        EXPECT_EQ(c.renderable, IsLightRenderable(data)) << c.what;
        // The false means no realtime area lights, which is why the rectangle row gets the same
        // state as the disc.
        EXPECT_EQ(c.bakeState, GetLightBakeState(data, false)) << c.what;
    }
    SharedLightData realtime(kMemCamera);
    realtime.bakingOutput.occlusionMaskChannel = 2;
    for (bool flag : {true, false})
        EXPECT_EQ(flag, ExcludesLightmappedShadowCasters(realtime, false, flag));
    // With the default mode the flag is passed straight through; this caster mode overrides it, so
    // even true gives false.
    realtime.shadowCasterMode = 2;
    EXPECT_FALSE(ExcludesLightmappedShadowCasters(realtime, false, true));
}

TEST(LightUtil, ShaderParametersAndTheCookieMatrix)
{
    SharedLightData spot(kMemCamera);
    spot.type = kLightSpot;
    spot.range = 5.0f;
    spot.spotAngle = 40.0f;
    spot.intensity = 2.0f;
    spot.color = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    spot.localToWorld.SetTranslate(Vector3f(1, 2, 3));
    // The record is filled by hand with no transform behind it, so the inverse has to be kept in
    // step here.
    spot.localToWorld.InvertAffine(spot.worldToLocal);
    // Has to run before the shader parameters are computed, as they are built from the final
    // colour it fills in.
    spot.Precalc(true);
    ShaderLightParameters p;
    ComputeShaderLightParameters(spot, false, p);
    // The fourth component tells the two uses apart: 1 for a position, 0 for a direction, as the
    // directional light below shows.
    EXPECT_EQ(Vector4f(1, 2, 3, 1), p.positionOrDirection);
    EXPECT_EQ(Vector4f(0, 0, 1, 0), p.spotDirection);
    // 25 / (range * range) = 25 / 25 = 1, the same factor 25 as in the falloff curve.
    EXPECT_FLOAT_EQ(1.0f, p.attenuationFactor);
    EXPECT_EQ(40.0f, p.spotAngle);
    EXPECT_EQ(spot.finalColor.r, p.color.x) << "linear values in linear space";
    ShaderLightParameters gamma;
    ComputeShaderLightParameters(spot, true, gamma);
    EXPECT_FLOAT_EQ(LinearToGammaSpace(spot.finalColor.g), gamma.color.y);

    SharedLightData sun(kMemCamera);
    sun.type = kLightDirectional;
    sun.Precalc(false);
    ComputeShaderLightParameters(sun, false, p);
    EXPECT_EQ(Vector4f(0, 0, 1, 0), p.positionOrDirection);
    // A light that is not a spot gets -1 as its angle, and a directional one has no attenuation,
    // so its factor is 0.
    EXPECT_EQ(-1.0f, p.spotAngle);
    EXPECT_EQ(0.0f, p.attenuationFactor);
    Matrix4x4f matrix = Matrix4x4f::identity;
    EXPECT_FALSE(ComputeWorldToLightMatrix(sun, matrix)) << "a directional light without a cookie writes nothing";

    SharedLightData point(kMemCamera);
    point.range = 2.0f;
    point.localToWorld.SetTranslate(Vector3f(1, 0, 0));
    point.localToWorld.InvertAffine(point.worldToLocal);
    ASSERT_TRUE(ComputeWorldToLightMatrix(point, matrix));
    // The point at x = 3 is 2 away from the light, exactly its range, and so lands at length 1:
    // light space is scaled so that the range is the unit sphere.
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 0, 0), matrix.MultiplyPoint3(Vector3f(3, 0, 0))));

    SharedLightData odd(kMemCamera);
    // An unknown type is reported once but still copied through. The output is reused from the
    // directional light, so the 9 can only come from this call.
    odd.type = 9;
    LogCapture log;
    ComputeShaderLightParameters(odd, false, p);
    EXPECT_EQ(1, log.Count("Unsupported light type"));
    EXPECT_EQ(9, p.type);
}

TEST(LightUtil, LightsFoldIntoHarmonicsAsSeenFromTheBounds)
{
    // A point light 4 away along +x with range 10, bounds of extent 1: attenuation 1 / (1 + 25 * 16 / 100).
    SharedLightData point(kMemCamera);
    point.range = 10.0f;
    point.localToWorld.SetTranslate(Vector3f(4, 0, 0));
    point.Precalc(false);
    // The second vector is the extent, 1 along x. The distance is measured from the centre at 0,
    // giving the 4 above.
    const AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    SphericalHarmonicsL2 folded{}, expected{};
    AddLightToSH(bounds, point, folded, 0.5f);
    const ColorRGBAf& c = point.finalColor;
    // The weight 0.5 times the attenuation 1/5 is 0.1. The squared ratio 16 / 100 = 0.16 is below
    // 0.64, so no fade enters. The direction points from the bounds towards the light.
    expected.AddDirectionalLight(Vector3f(1, 0, 0), Vector3f(c.r, c.g, c.b) * (0.5f / 5.0f));
    // Nine coefficients for each of the three colour channels.
    for (int i = 0; i < 27; ++i)
        EXPECT_NEAR(expected.sh[i], folded.sh[i], 1e-6f) << i;

    SharedLightData sun(kMemCamera);
    sun.type = kLightDirectional;
    sun.Precalc(false);
    SphericalHarmonicsL2 fromSun{}, alongMinusZ{};
    AddLightToSH(bounds, sun, fromSun, 1.0f);
    // The sun shines along +z, so from the bounds it is seen towards -z. With weight 1 and no
    // attenuation the results must match exactly, not just closely.
    alongMinusZ.AddDirectionalLight(Vector3f(0, 0, -1), Vector3f(sun.finalColor.r, sun.finalColor.g, sun.finalColor.b));
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(alongMinusZ.sh[i], fromSun.sh[i]) << i;
}
} // namespace
