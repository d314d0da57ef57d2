// Lens flares on Mesa: records and their reuse, per-camera fades and their steps, visibility by viewport,
// far distance and raycasts that skip the ignored layers, the texture layouts, the fog factor, draw calls per
// run of flares sharing a texture, and a visible flare's quads along the line through the screen centre.

#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Tests/BuiltinEffectGLESTestSupport.h"
#include "Runtime/Camera/Tests/TransformReplacementTestSupport.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/Tests/NullPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <vector>

namespace
{
// Colliders on one layer that block every ray whose mask holds that layer; the rays are recorded.
struct RecordingRaycast : IRaycast
{
    void ApplyParticleForces(const ColliderForceRecord*, size_t) override {}
    bool Raycast(const GameObject&, const Ray& ray, float distance, uint32_t layerMask, int32_t,
                 RaycastHitObjects&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        rays.push_back({ray, distance, layerMask});
        return (layerMask & (1u << colliderLayer)) != 0;
    }
    struct Cast
    {
        Ray ray;
        float distance;
        uint32_t mask;
    };
    uint32_t colliderLayer = 0;
    std::mutex mutex;
    std::vector<Cast> rays;
};

const BuiltinEffect kLensFlareEffect = {kBuiltinShaderLensFlare, "Internal-Flare.shader", &CreateFlareManager,
                                        &DestroyFlareManager, [] { return GetFlareManager().GetFlareMaterial(); }};

class FlareGLESTest : public BuiltinEffectGLESTest
{
protected:
    FlareGLESTest() : BuiltinEffectGLESTest(kLensFlareEffect) {}
    void SetUp() override
    {
        BuiltinEffectGLESTest::SetUp();
        // Not playing: every pass moves a fade by the whole fade speed.
        SetIsWorldPlaying(false);
    }
    void TearDown() override
    {
        SetIsWorldPlaying(true);
        SetIRaycast(nullptr);
        BuiltinEffectGLESTest::TearDown();
    }

    Camera& FlareCamera()
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        AddComponent<FlareLayer>(camera.GetGameObject());
        return camera;
    }
    Texture2D* WhiteTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.insert(m_Objects.begin(), texture);
        EXPECT_TRUE(texture->InitTexture(4, 4, 4, 0));
        std::vector<ColorRGBA32> texels(16, ColorRGBA32(255, 255, 255, 255));
        texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
        texture->UploadTexture();
        return texture;
    }
    // A flare of the texture whose white elements sit at the positions on the line.
    Flare* MakeFlare(Texture* texture, const std::vector<float>& positions)
    {
        Flare* flare = CreateObjectFromCode<Flare>();
        m_Objects.insert(m_Objects.begin(), flare);
        flare->SetTexture(texture);
        flare->SetTextureLayout(2);
        flare->GetElements().clear();
        for (float position : positions)
        {
            FlareElement element;
            element.m_Position = position;
            element.m_Size = 2.0f;
            element.m_Color = ColorRGBAf(1, 1, 1, 1);
            flare->GetElements().push_back(element);
        }
        return flare;
    }
    LensFlare& MakeLensFlare(const Vector3f& position, Flare* flare = nullptr)
    {
        GameObject& go = NewGameObject("Flare");
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        LensFlare& lens = AddComponent<LensFlare>(go);
        lens.SetColor(ColorRGBAf(1, 1, 1, 1));
        if (flare != nullptr)
            lens.SetFlare(flare);
        return lens;
    }
    float Fade(Camera& camera, int32_t index)
    {
        const std::vector<float>* fades = GetFlareManager().GetFades(camera);
        return fades != nullptr && index >= 0 && size_t(index) < fades->size() ? (*fades)[size_t(index)] : -1.0f;
    }
};

TEST_F(FlareGLESTest, AReleasedRecordIsReusedWithItsFadesAtZero)
{
    Camera& camera = FlareCamera();
    FlareManager& manager = GetFlareManager();
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(i, manager.AddFlare(kFlareSystemLensFlare));
    // Records without a transform sit at the origin, in front of the camera: one pass takes them to 1.
    manager.UpdateVisibility(camera);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(1.0f, Fade(camera, i));
    manager.ReleaseFlare(2);
    EXPECT_EQ(2, manager.AddFlare(kFlareSystemLight));
    EXPECT_FLOAT_EQ(0.0f, Fade(camera, 2));
    EXPECT_FLOAT_EQ(1.0f, Fade(camera, 3));
    EXPECT_EQ(5, manager.AddFlare(kFlareSystemLensFlare));
    EXPECT_EQ(6u, manager.GetFades(camera)->size());

    // Switching the camera's flare layer off and on starts all its fades over.
    FlareLayer* layer = camera.GetGameObject().QueryComponent<FlareLayer>();
    layer->SetEnabled(false);
    EXPECT_EQ(nullptr, manager.GetFades(camera));
    layer->SetEnabled(true);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(0.0f, Fade(camera, i));
}

struct VisibleCase
{
    Vector3f position;
    bool directional;
    bool visible;
};

TEST_F(FlareGLESTest, SourcesAreVisibleStrictlyInsideTheViewportAndNearerThanTheFarPlane)
{
    Camera& camera = FlareCamera();
    camera.SetFar(20.0f);
    // The camera at z -10 sees x and y in -1..1.
    const VisibleCase cases[] = {
        {Vector3f(0, 0, 0), false, true},   {Vector3f(0, 0, 10), false, false},    {Vector3f(0, 0, 9.99f), false, true},
        {Vector3f(-1, 0, 0), false, false}, {Vector3f(-0.99f, 0, 0), false, true}, {Vector3f(0, 1, 0), false, false},
        {Vector3f(5, 0, 0), true, true},
    };
    for (const VisibleCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y << ", " << c.position.z);
        LensFlare& lens = MakeLensFlare(c.position);
        lens.SetDirectional(c.directional);
        GetFlareManager().UpdateVisibility(camera);
        EXPECT_FLOAT_EQ(c.visible ? 1.0f : 0.0f, Fade(camera, lens.GetHandle()));
        lens.SetEnabled(false);
    }
}

TEST_F(FlareGLESTest, CollidersOnIgnoredLayersNeverHideAFlare)
{
    RecordingRaycast raycast;
    SetIRaycast(&raycast);
    Camera& camera = FlareCamera();
    LensFlare& lens = MakeLensFlare(Vector3f(0, 0, 0));
    struct LayerCase
    {
        uint32_t colliderLayer;
        uint32_t ignoreLayers;
        bool visible;
    };
    const LayerCase cases[] = {{1, 6, true}, {2, 6, true}, {3, 6, false}, {2, 0, false}, {0, 6, false}};
    for (const LayerCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "collider layer " << c.colliderLayer << " ignoring " << c.ignoreLayers);
        raycast.colliderLayer = c.colliderLayer;
        lens.SetIgnoreLayers(c.ignoreLayers);
        lens.SetEnabled(false);
        lens.SetEnabled(true);
        GetFlareManager().UpdateVisibility(camera);
        EXPECT_FLOAT_EQ(c.visible ? 1.0f : 0.0f, Fade(camera, lens.GetHandle()));
    }
    // The ray goes from the camera to the source, as long as their distance.
    ASSERT_FALSE(raycast.rays.empty());
    EXPECT_FLOAT_EQ(10.0f, raycast.rays.back().distance);
    EXPECT_EQ(Vector3f(0, 0, 1), raycast.rays.back().ray.direction);
    EXPECT_EQ(~6u, raycast.rays.back().mask);
}

TEST_F(FlareGLESTest, FadesStepUpBySpeedTimesDeltaAndDownByHalfThat)
{
    const float in[] = {0.0f, 0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
    float fade = 0.0f;
    for (float expected : in)
    {
        EXPECT_NEAR(expected, fade, 1e-6f);
        fade = StepFlareFade(fade, 1.0f, 3.0f, 0.1f);
    }
    const float out[] = {1.0f, 0.85f, 0.7f, 0.55f};
    fade = 1.0f;
    for (float expected : out)
    {
        EXPECT_NEAR(expected, fade, 1e-6f);
        fade = StepFlareFade(fade, 0.0f, 3.0f, 0.1f);
    }
    EXPECT_FLOAT_EQ(0.0f, StepFlareFade(0.1f, 0.0f, 3.0f, 1.0f));
    EXPECT_FLOAT_EQ(0.5f, StepFlareFade(0.5f, 0.5f, 3.0f, 1.0f));
}

struct LayoutCase
{
    int32_t layout;
    uint32_t image;
    float x0, y0, x1, y1;
};

TEST_F(FlareGLESTest, ImagesOfTheTextureLayouts)
{
    const LayoutCase cases[] = {
        {0, 0, 0, 0, 1, 0.5f},
        {0, 4, 0.5f, 0.75f, 1, 1},
        {1, 10, 0.75f, 0.875f, 1, 1},
        {1, 2, 0, 0.75f, 0.5f, 1},
        {3, 3, 0.5f, 0.5f, 1, 1},
        {2, 0, 0, 0, 1, 1},
        {2, 1, 0, 1, 1, 2},
        {5, 6, 0.5f, 0.25f, 0.75f, 0.5f},
        // Damaged layouts give the whole texture rather than a division by zero.
        {-3, 0, 0, 0, 1, 1},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " image " << c.image);
        float uL, vT, uR, vB;
        FlareImageUV(c.layout, c.image, 0, 0, uL, vT, uR, vB);
        EXPECT_FLOAT_EQ(c.x0, uL);
        EXPECT_FLOAT_EQ(c.x1, uR);
        EXPECT_FLOAT_EQ(1 - c.y0, vT);
        EXPECT_FLOAT_EQ(1 - c.y1, vB);
    }
    // Half a texel of a 64-wide texture: all sides, except the left and top of layout 1's large images.
    float uL, vT, uR, vB;
    FlareImageUV(2, 0, 1.0f / 128, 1.0f / 128, uL, vT, uR, vB);
    EXPECT_FLOAT_EQ(1.0f / 128, uL);
    EXPECT_FLOAT_EQ(127.0f / 128, uR);
    FlareImageUV(1, 0, 1.0f / 128, 1.0f / 128, uL, vT, uR, vB);
    EXPECT_FLOAT_EQ(0, uL);
    EXPECT_FLOAT_EQ(1, vT);
    EXPECT_FLOAT_EQ(127.0f / 128, uR);
}

TEST_F(FlareGLESTest, FogAndPositionsPlaceAndScaleTheElementQuads)
{
    FlareElement elements[2];
    elements[0].m_Position = 1.0f;
    elements[1].m_Position = 2.0f;
    FlareGeometryInput input{};
    input.view = Matrix4x4f::identity;
    input.intensity = 1.0f;
    input.color = ColorRGBAf(1, 1, 1, 1);
    input.textureLayout = 2;
    input.fogDensity = 0.01f;
    input.worldPoint = Vector3f(3, 4, -100);
    input.elements = elements;
    input.elementCount = 2;
    FlareVertex clear[8], foggy[8];
    uint16_t indices[12];
    BuildFlareGeometry(input, clear, indices);
    input.useFog = true;
    BuildFlareGeometry(input, foggy, indices);
    // Zoomed elements scale with the intensity, which the fog multiplies by e^-1.
    const float clearHalf = clear[2].position.x - (clear[0].position.x + clear[2].position.x) / 2;
    const float foggyHalf = foggy[2].position.x - (foggy[0].position.x + foggy[2].position.x) / 2;
    EXPECT_NEAR(0.3679f, foggyHalf / clearHalf, 1e-3f);
    // Position 1 sits on the axis, 2 mirrors the source through it.
    EXPECT_NEAR(0.0f, (clear[0].position.x + clear[2].position.x) / 2, 1e-4f);
    EXPECT_NEAR(-3.0f, (clear[4].position.x + clear[6].position.x) / 2, 1e-4f);
    EXPECT_NEAR(-4.0f, (clear[4].position.y + clear[6].position.y) / 2, 1e-4f);
    const uint16_t second[6] = {4, 5, 6, 4, 6, 7};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(second[i], indices[6 + i]);
}

TEST_F(FlareGLESTest, AVisibleFlareDrawsItsElementsAlongTheLineThroughTheScreenCentre)
{
    Camera& camera = FlareCamera();
    Texture2D* white = WhiteTexture();
    // Elements at the source, the centre and the mirror point.
    MakeLensFlare(Vector3f(0.5f, 0.5f, 0), MakeFlare(white, {0.0f, 1.0f, 2.0f}));
    const std::vector<Pixel> pixels = Render(camera);
    const Pixel kWhite = {255, 255, 255, 255}, kBlue = {0, 0, 255, 255};
    EXPECT_EQ(kWhite, At(pixels, 48, 48));
    EXPECT_EQ(kWhite, At(pixels, 32, 32));
    EXPECT_EQ(kWhite, At(pixels, 16, 16));
    EXPECT_EQ(kBlue, At(pixels, 48, 16));
    EXPECT_EQ(kBlue, At(pixels, 16, 48));
    // Each quad spans 0.2 either side: 6.4 pixels.
    EXPECT_EQ(kWhite, At(pixels, 53, 48));
    EXPECT_EQ(kBlue, At(pixels, 56, 48));

    // Without its flare layer the camera draws no flare.
    camera.GetGameObject().QueryComponent<FlareLayer>()->SetEnabled(false);
    EXPECT_EQ(kBlue, At(Render(camera), 32, 32));
}

TEST_F(FlareGLESTest, ALightWithAFlareAndAHaloHoldsBothRecordsWhileEnabled)
{
    Texture2D* white = WhiteTexture();
    Flare* flare = MakeFlare(white, {0.0f});
    GameObject& go = NewGameObject("Light");
    m_GameObjects.push_back(&go);
    Light& light = AddComponent<Light>(go);
    light.SetDrawHalo(true);
    light.SetFlare(flare->GetInstanceID());
    ASSERT_NE(-1, light.GetFlareHandle());
    ASSERT_NE(0, light.GetHaloHandle());
    const FlareRecord& record = GetFlareManager().GetRecords()[size_t(light.GetFlareHandle())];
    EXPECT_TRUE(record.inUse);
    EXPECT_EQ(flare->GetInstanceID(), record.flare);
    EXPECT_EQ(uint32_t(kFlareSystemLight), record.transformSystem);
    // Lights' flares ignore layers 1 and 2, as lens flares do by default.
    EXPECT_EQ(6u, record.ignoreLayers);
    EXPECT_EQ(light.GetLightType() == 1, record.directional);

    const int32_t flareHandle = light.GetFlareHandle(), haloHandle = light.GetHaloHandle();
    light.SetEnabled(false);
    EXPECT_EQ(-1, light.GetFlareHandle());
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_FALSE(GetFlareManager().GetRecords()[size_t(flareHandle)].inUse);
    EXPECT_EQ(nullptr, GetHaloManager().FindEntry(haloHandle));
    // Enabled again, both come back; without the asset the flare goes.
    light.SetEnabled(true);
    EXPECT_NE(-1, light.GetFlareHandle());
    EXPECT_NE(0, light.GetHaloHandle());
    light.SetFlare(kInstanceIDNone);
    EXPECT_EQ(-1, light.GetFlareHandle());
}

TEST_F(FlareGLESTest, OneDrawPerRunOfFlaresSharingATexture)
{
    Texture2D* t = WhiteTexture();
    Texture2D* u = WhiteTexture();
    struct RunCase
    {
        std::vector<Texture2D*> textures;
        int32_t draws;
    };
    const RunCase cases[] = {{{t, t, u}, 2}, {{t, u, t}, 3}, {{t, t, t}, 1}};
    for (const RunCase& c : cases)
    {
        SCOPED_TRACE(c.draws);
        Camera& camera = FlareCamera();
        std::vector<LensFlare*> lenses;
        for (Texture2D* texture : c.textures)
            lenses.push_back(&MakeLensFlare(Vector3f(0, 0, 0), MakeFlare(texture, {0.0f})));
        // A lens flare without an asset keeps its record but draws nothing.
        LensFlare& empty = MakeLensFlare(Vector3f(0, 0, 0));
        m_Device->SetRenderTargets(BackBufferSetup());
        EXPECT_EQ(c.draws, GetFlareManager().RenderFlares(camera, camera.GetWorldToCameraMatrix()));
        EXPECT_FLOAT_EQ(1.0f, Fade(camera, empty.GetHandle()));
        for (LensFlare* lens : lenses)
            lens->SetEnabled(false);
        empty.SetEnabled(false);
        camera.GetGameObject().QueryComponent<FlareLayer>()->SetEnabled(false);
    }
}

TEST_F(FlareGLESTest, AMaterialTheShutdownDestroyedFirstIsLeftAlone)
{
    ExpectTheShutdownLeavesADestroyedMaterialAlone();
}

// Lens flares and lights' flares are watched by their own hierarchy systems while they hold a record; a
// transform replaced under them hands both records the transform now at its place.
TEST_F(FlareGLESTest, RecordsFollowTheTransformThatReplacesTheirs)
{
    using namespace transformreplacement;
    FlareManager& manager = GetFlareManager();
    const int32_t lensSystem = manager.GetHierarchySystem(kFlareSystemLensFlare);
    const int32_t lightSystem = manager.GetHierarchySystem(kFlareSystemLight);
    ASSERT_GE(lensSystem, 0);
    ASSERT_GE(lightSystem, 0);
    Flare* flare = MakeFlare(WhiteTexture(), {0.0f});
    LensFlare& lens = MakeLensFlare(Vector3f(0, 0, 0), flare);
    GameObject& go = lens.GetGameObject();
    Light& light = AddComponent<Light>(go);
    light.SetFlare(flare->GetInstanceID());
    ASSERT_NE(-1, light.GetFlareHandle());
    Transform& original = *go.GetTransformPtr();
    EXPECT_TRUE(Interested(original, lensSystem));
    EXPECT_TRUE(Interested(original, lightSystem));
    lens.SetEnabled(false);
    EXPECT_FALSE(Interested(original, lensSystem)) << "a released record watches nothing";
    lens.SetEnabled(true);

    Transform& replacement = MakeReplacement(go);
    ReportReplaced(original, replacement);
    EXPECT_EQ(replacement.GetInstanceID(), manager.GetRecords()[size_t(lens.GetHandle())].transform);
    EXPECT_EQ(replacement.GetInstanceID(), manager.GetRecords()[size_t(light.GetFlareHandle())].transform);
    EXPECT_FALSE(Interested(original, lensSystem));
    lens.SetEnabled(false);
    light.SetEnabled(false);
    ReleaseReplacement(replacement);
}

// What both physics modules saw: their automatic transform synchronisation at every ray and the
// synchronisations asked for.
struct PhysicsSyncLog
{
    void Ray(int32_t& count)
    {
        std::lock_guard<std::mutex> lock(mutex);
        autoSyncDuringRays = autoSyncDuringRays || autoSync[0] || autoSync[1];
        ++count;
    }
    std::mutex mutex;
    bool autoSync[2] = {true, false};
    bool autoSyncDuringRays = false;
    int32_t syncs[2] = {0, 0};
    int32_t rays = 0, rays2D = 0;
};

struct SyncingPhysics : IPhysics, IRaycast
{
    explicit SyncingPhysics(PhysicsSyncLog& log) : log(log) {}
    Vector3f GetGravity() override { return Vector3f(0, -9.81f, 0); }
    void ApplyParticleForces(const ColliderForceRecord*, size_t) override {}
    bool Raycast(const GameObject&, const Ray&, float, uint32_t, int32_t, RaycastHitObjects&) override
    {
        log.Ray(log.rays);
        return false;
    }
    bool GetAutoSyncTransforms() override { return log.autoSync[0]; }
    void SetAutoSyncTransforms(bool on) override { log.autoSync[0] = on; }
    void SyncTransforms() override { ++log.syncs[0]; }
    PhysicsSyncLog& log;
};

struct SyncingPhysics2D : NullPhysics2D
{
    explicit SyncingPhysics2D(PhysicsSyncLog& log) : log(log) {}
    bool GetRayIntersection(PhysicsSceneHandle2D, const Ray&, uint32_t, RaycastHit2D&, float) override
    {
        log.Ray(log.rays2D);
        return false;
    }
    bool GetAutoSyncTransforms() override { return log.autoSync[1]; }
    void SetAutoSyncTransforms(bool on) override { log.autoSync[1] = on; }
    void AutoSyncTransforms() override
    {
        if (log.autoSync[1])
            ++log.syncs[1];
    }
    PhysicsSyncLog& log;
};

// The rays are cast from jobs: a module that syncs by itself syncs once before the pass, and neither syncs by
// itself during it; afterwards each has its own setting back. Without a source nothing syncs.
TEST_F(FlareGLESTest, ThePhysicsModulesSyncOnceBeforeTheRaysAndNotDuringThem)
{
    PhysicsSyncLog log;
    SyncingPhysics physics(log);
    SyncingPhysics2D physics2D(log);
    SetIPhysics(&physics);
    SetIPhysics2D(&physics2D);
    SetIRaycast(&physics);
    Camera& camera = FlareCamera();
    GetFlareManager().UpdateVisibility(camera);
    EXPECT_EQ(0, log.syncs[0]) << "no source, no pass";
    std::vector<LensFlare*> lenses;
    for (int32_t i = 0; i < 25; ++i)
        lenses.push_back(&MakeLensFlare(Vector3f(0.02f * float(i), 0, 0)));
    GetFlareManager().UpdateVisibility(camera);
    EXPECT_EQ(1, log.syncs[0]);
    EXPECT_EQ(0, log.syncs[1]) << "the 2D module does not sync by itself";
    EXPECT_EQ(25, log.rays);
    EXPECT_EQ(25, log.rays2D) << "no 3D hit, so the 2D query runs";
    EXPECT_FALSE(log.autoSyncDuringRays);
    EXPECT_TRUE(log.autoSync[0]);
    EXPECT_FALSE(log.autoSync[1]);
    for (LensFlare* lens : lenses)
        lens->SetEnabled(false);
    SetIPhysics2D(nullptr);
    SetIPhysics(nullptr);
}
// A stereo camera's element quads lie in world space, across the direction to the camera and as large as the
// camera-space ones; for a source straight ahead an unrotated one is the camera-space quad carried into the
// world, corner for corner with the same texture coordinates.
TEST_F(FlareGLESTest, StereoQuadsFaceTheCameraInWorldSpace)
{
    const float angle = 30.0f * 3.14159265f / 180.0f;
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, std::sin(angle / 2), 0, std::cos(angle / 2)),
                         Vector3f(1, 1, -1));
    Matrix4x4f view;
    cameraToWorld.InvertFull(view);
    const Vector3f forward = cameraToWorld.MultiplyVector3(Vector3f(0, 0, -1));
    for (bool rotate : {false, true})
        for (float offAxis : {0.0f, 2.0f})
        {
            SCOPED_TRACE(testing::Message() << "rotate " << rotate << " off axis " << offAxis);
            FlareElement element;
            element.m_Position = 0.0f;
            element.m_Size = 20.0f;
            element.m_Rotate = rotate;
            FlareGeometryInput input{};
            input.view = view;
            input.intensity = 1.0f;
            input.color = ColorRGBAf(1, 1, 1, 1);
            input.textureLayout = 2;
            input.worldPoint =
                Vector3f(1, 2, 3) + forward * 10.0f + cameraToWorld.MultiplyVector3(Vector3f(offAxis, 0, 0));
            input.elements = &element;
            input.elementCount = 1;
            FlareVertex mono[4], stereo[4];
            uint16_t indices[6];
            BuildFlareGeometry(input, mono, indices);
            input.stereo = true;
            BuildFlareGeometry(input, stereo, indices);
            const Vector3f centre = (stereo[0].position + stereo[2].position) * 0.5f;
            const Vector3f toCamera = Normalize(Vector3f(1, 2, 3) - centre);
            for (const FlareVertex& corner : stereo)
                EXPECT_NEAR(0.0f, Dot(corner.position - centre, toCamera), 1e-4f);
            EXPECT_NEAR(Magnitude(mono[2].position - mono[0].position),
                        Magnitude(stereo[2].position - stereo[0].position), 1e-4f);
            // Rotated elements turn the other way round in the world; unrotated ones match corner for corner.
            if (offAxis != 0.0f || rotate)
                continue;
            for (const FlareVertex& m : mono)
            {
                int matches = 0;
                for (const FlareVertex& st : stereo)
                    matches +=
                        Magnitude(view.MultiplyPoint3(st.position) - m.position) < 1e-4f && st.u == m.u && st.v == m.v;
                EXPECT_EQ(1, matches);
            }
        }
}
// A stereo camera draws its flares once per eye into each eye's texture, each from its eye's place.
TEST_F(FlareGLESTest, AStereoCameraDrawsTheFlareIntoBothEyesFromEachEyesPlace)
{
    TestXRDevice xr(32, 32);
    Camera& camera = FlareCamera();
    Flare* flare = MakeFlare(WhiteTexture(), {0.0f});
    flare->GetElements()[0].m_Size = 20.0f;
    MakeLensFlare(Vector3f(0, 0, 0), flare);
    ExpectBothEyesDrawItFromTheirPlaces(xr, camera);
}
} // namespace
