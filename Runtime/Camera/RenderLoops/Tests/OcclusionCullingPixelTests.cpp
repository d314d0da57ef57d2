// Baked occlusion culling through the camera on Mesa, in the door room: a red wall across the view with a
// gap (the door) at its middle, a green cube behind it. The cube shows through the gap only while the door's
// portal is open; with the portal closed the occlusion query drops it, so the gap shows the blue background.
// A camera outside every baked cell gets no answer from the query and culls by the frustum alone; dynamic
// renderers go through the occlusion buffer unless they are not dynamic occludees. Lights, culling-group
// spheres and a sun's shadow casters behind the closed door are culled with the same query.

#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/OcclusionCullingData.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tests/Support/TomeBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};
const shaderdraw::Pixel kGreen = {0, 255, 0, 255};

class OcclusionCullingPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Camera = &MakeCamera(ColorRGBAf(0, 0, 1, 1));
        m_Camera->SetOcclusionCulling(true);
        MeshRenderer& left =
            MakeQuad("LeftWall", Vector3f(-1.25f, 0, doorroom::kWallZ), {Opaque(ColorRGBAf(1, 0, 0, 1))}, 2.0f);
        MeshRenderer& right =
            MakeQuad("RightWall", Vector3f(1.25f, 0, doorroom::kWallZ), {Opaque(ColorRGBAf(1, 0, 0, 1))}, 2.0f);
        MeshRenderer& cube = MakeCube("Cube", Vector3f(0, 0, 5), 0.4f);

        GameObject& door = NewGameObject("Door");
        m_GameObjects.push_back(&door);
        m_Door = &AddComponent<OcclusionPortal>(door);

        const std::vector<uint8_t> tome = doorroom::Builder().Build();
        m_Data = CreateObjectFromCode<OcclusionCullingData>();
        m_Data->LoadTome(tome.data(), tome.size());
        OcclusionScene scene;
        scene.sizeRenderers = doorroom::kStaticRendererCount;
        scene.sizePortals = 1;
        scene.scene.data[0] = 0x1234;
        m_Data->GetScenes().push_back(scene);

        m_Settings = CreateObjectFromCode<OcclusionCullingSettings>();
        m_Settings->SetSceneGUID(scene.scene);
        m_Settings->SetOcclusionCullingData(m_Data);
        for (Renderer* renderer :
             {static_cast<Renderer*>(&left), static_cast<Renderer*>(&right), static_cast<Renderer*>(&cube)})
            m_Settings->GetStaticRenderers().push_back(PPtr<Renderer>(renderer));
        m_Settings->GetPortals().push_back(PPtr<OcclusionPortal>(m_Door));
        m_PreviousSettings = GetManagerBySlot(ManagerContext::kOcclusionCullingSettings);
        // Made after everything it lists: its awakening asked for the binding that the next frame makes.
        SetManagerInSlot(ManagerContext::kOcclusionCullingSettings, m_Settings);
    }
    void TearDown() override
    {
        SetManagerInSlot(ManagerContext::kOcclusionCullingSettings, m_PreviousSettings);
        DestroyObjectHighLevel(m_Settings);
        DestroyObjectHighLevel(m_Data);
        GetRendererScene().ApplyPendingChanges();
        RenderLoopGLESTest::TearDown();
    }
    // A cube of side `size` with outward faces.
    MeshRenderer& MakeCube(const char* name, const Vector3f& position, float size)
    {
        Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
        const float h = 0.5f * size;
        const Vector3f corners[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                                     {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
        const uint32_t triangles[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                        3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
        mesh->SetVertices(corners, 8);
        EXPECT_TRUE(mesh->SetIndices(triangles, 36, 0, kPrimitiveTriangles));
        mesh->RecalculateBounds();
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        renderer.SetMeshID(mesh->GetInstanceID());
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(Opaque(ColorRGBAf(0, 1, 0, 1))->GetInstanceID(), 0);
        return renderer;
    }
    // A range's visible list as the camera's culling left it.
    std::vector<int32_t> CullStatic(bool& occlusionUsed, int32_t range = kSceneRangeStatic)
    {
        GetRendererScene().ApplyPendingChanges();
        if (RendererUpdateManager* updates = GetRendererUpdateManagerPtr())
            updates->UpdateAll(GetRendererScene());
        CullResults results;
        m_Camera->Cull(results);
        CompleteFence(results.sceneCullingFence);
        occlusionUsed = results.cullingOutput.useOcclusionCulling;
        const IndexList& list = results.cullingOutput.visible[range];
        return std::vector<int32_t>(list.indices, list.indices + list.size);
    }

    Camera* m_Camera = nullptr;
    OcclusionPortal* m_Door = nullptr;
    OcclusionCullingData* m_Data = nullptr;
    OcclusionCullingSettings* m_Settings = nullptr;
    Object* m_PreviousSettings = nullptr;
};

TEST_F(OcclusionCullingPixelTest, TheCubeBehindTheWallShowsOnlyThroughAnOpenDoor)
{
    m_Door->SetOpen(false);
    std::vector<Pixel> pixels = Render(*m_Camera);
    ASSERT_EQ(size_t(doorroom::kStaticRendererCount), GetRendererScene().GetStaticNodeCount());
    EXPECT_EQ(doorroom::kDoorGate, m_Door->GetPortalIndex());
    EXPECT_EQ(kBlue, At(pixels, 32, 32));
    EXPECT_EQ(kRed, At(pixels, 4, 32));
    EXPECT_EQ(kRed, At(pixels, 59, 32));

    m_Door->SetOpen(true);
    pixels = Render(*m_Camera);
    EXPECT_EQ(kGreen, At(pixels, 32, 32));
    EXPECT_EQ(kGreen, At(pixels, 28, 36));
    EXPECT_EQ(kBlue, At(pixels, 32, 50));
    EXPECT_EQ(kRed, At(pixels, 4, 32));

    // Closed again, and the camera not asking for occlusion: the frustum alone keeps the cube.
    m_Door->SetOpen(false);
    EXPECT_EQ(kBlue, At(Render(*m_Camera), 32, 32));
    m_Camera->SetOcclusionCulling(false);
    EXPECT_EQ(kGreen, At(Render(*m_Camera), 32, 32));
}

TEST_F(OcclusionCullingPixelTest, ACameraOutsideTheCellsCullsByTheFrustumOnly)
{
    m_Door->SetOpen(false);
    bool occlusionUsed = false;
    EXPECT_EQ((std::vector<int32_t>{doorroom::kLeftWall, doorroom::kRightWall}), CullStatic(occlusionUsed));
    EXPECT_TRUE(occlusionUsed);

    // Behind the front cell's far end: the query answers code 5.
    m_Camera->GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(0, 0, -30));
    EXPECT_EQ((std::vector<int32_t>{doorroom::kLeftWall, doorroom::kRightWall, doorroom::kCube}),
              CullStatic(occlusionUsed));
    EXPECT_FALSE(occlusionUsed);
    EXPECT_EQ(kGreen, At(Render(*m_Camera), 32, 32));
}

TEST_F(OcclusionCullingPixelTest, DynamicRenderersThatAreNotOccludeesKeepOnlyTheFrustumTest)
{
    m_Door->SetOpen(false);
    bool occlusionUsed = false;
    CullStatic(occlusionUsed);
    // Dynamic indices 0 to 3, in this order, after the bound static range.
    MakeQuad("BehindTheWall", Vector3f(0.5f, 0, 6), {Opaque(ColorRGBAf(1, 1, 0, 1))}, 0.2f);
    MeshRenderer& notOccludee =
        MakeQuad("NotAnOccludee", Vector3f(-0.5f, 0, 6), {Opaque(ColorRGBAf(1, 1, 0, 1))}, 0.2f);
    MeshRenderer& outOfView = MakeQuad("OutOfView", Vector3f(30, 0, 6), {Opaque(ColorRGBAf(1, 1, 0, 1))}, 0.2f);
    MakeQuad("BeforeTheWall", Vector3f(0.5f, 0.5f, 0), {Opaque(ColorRGBAf(1, 1, 0, 1))}, 0.2f);
    for (MeshRenderer* renderer : {&notOccludee, &outOfView})
    {
        renderer->GetRendererData().flags &= ~kRendererDynamicOccludee;
        renderer->ApplySceneState();
    }
    // The module keeps 3, the frustum 1; merged in ascending order.
    EXPECT_EQ((std::vector<int32_t>{1, 3}), CullStatic(occlusionUsed, kSceneRangeDynamic));
    EXPECT_TRUE(occlusionUsed);
    m_Door->SetOpen(true);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3}), CullStatic(occlusionUsed, kSceneRangeDynamic));
}

TEST_F(OcclusionCullingPixelTest, LightsBehindTheClosedDoorAreCulled)
{
    struct PlacedLight
    {
        const char* name;
        Vector3f position;
        bool shadows;
    };
    // Two lights whose range lies wholly behind the wall (one shadowed, tested more closely), one before it.
    const PlacedLight placed[] = {{"Behind", Vector3f(0, 0, 6), false},
                                  {"BehindShadowed", Vector3f(0.5f, 0, 8), true},
                                  {"Before", Vector3f(0.5f, 0.5f, 0), false}};
    for (const PlacedLight& at : placed)
    {
        GameObject& go = NewGameObject(at.name);
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(at.position);
        Light& light = AddComponent<Light>(go);
        light.GetSharedLightData()->type = kLightPoint;
        light.SetRange(0.5f);
        if (at.shadows)
        {
            light.GetSharedLightData()->shadows.m_Type = 1;
            light.SetShadowStrength(1.0f);
        }
    }
    struct Case
    {
        bool doorOpen;
        bool cameraInCell;
        std::vector<Vector3f> expected;
    };
    const Case cases[] = {
        {false, true, {Vector3f(0.5f, 0.5f, 0)}},
        {true, true, {Vector3f(0, 0, 6), Vector3f(0.5f, 0, 8), Vector3f(0.5f, 0.5f, 0)}},
        // Outside every cell the query fails: the planes alone decide.
        {false, false, {Vector3f(0, 0, 6), Vector3f(0.5f, 0, 8), Vector3f(0.5f, 0.5f, 0)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.doorOpen ? "open" : "closed") + (c.cameraInCell ? "" : ", camera outside"));
        m_Door->SetOpen(c.doorOpen);
        m_Camera->GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(0, 0, c.cameraInCell ? -10 : -30));
        GetRendererScene().ApplyPendingChanges();
        CullResults results;
        m_Camera->Cull(results);
        EXPECT_EQ(c.cameraInCell, results.cullingOutput.useOcclusionCulling);
        const VisibleLightSet& set = results.visibleLights;
        ASSERT_EQ(int32_t(c.expected.size()), set.visibleCounts[1]);
        EXPECT_EQ(0, set.fadingCounts[1]);
        // The light manager's order is not the point: compare by depth.
        std::vector<Vector3f> positions;
        for (size_t i = 0; i < c.expected.size(); ++i)
            positions.push_back(set.lights[size_t(set.directionalCount) + i].position);
        std::sort(positions.begin(), positions.end(), [](const Vector3f& a, const Vector3f& b) { return a.z < b.z; });
        std::vector<Vector3f> expected = c.expected;
        std::sort(expected.begin(), expected.end(), [](const Vector3f& a, const Vector3f& b) { return a.z < b.z; });
        EXPECT_EQ(expected, positions);
    }
}

TEST_F(OcclusionCullingPixelTest, ACullingGroupSphereBehindTheClosedDoorIsInvisible)
{
    // Behind the door, and before the wall.
    const Sphere spheres[2] = {Sphere(Vector3f(0, 0, 5), 0.3f), Sphere(Vector3f(0.5f, 0.5f, 0), 0.3f)};
    CullingGroup* group = ZORVA_NEW(CullingGroup, kMemCulling)(nullptr);
    group->SetBoundingSpheres(spheres, 2);
    group->SetTargetCamera(m_Camera->GetInstanceID());
    struct Case
    {
        bool doorOpen;
        bool occlusion;
        int behind;
    };
    // The camera without occlusion culling tests the planes only.
    const Case cases[] = {{false, true, 0}, {true, true, 0x80}, {false, true, 0}, {false, false, 0x80}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.doorOpen ? "open" : "closed") + (c.occlusion ? "" : ", no occlusion"));
        m_Door->SetOpen(c.doorOpen);
        m_Camera->SetOcclusionCulling(c.occlusion);
        GetRendererScene().ApplyPendingChanges();
        CullResults results;
        m_Camera->Cull(results);
        EXPECT_EQ(c.behind, group->GetState(0));
        EXPECT_EQ(0x80, group->GetState(1));
    }
    ZORVA_DELETE(group, kMemCulling);
}

TEST_F(OcclusionCullingPixelTest, ASunDropsTheCastersWhoseShadowFallsOnlyBehindTheClosedDoor)
{
    CurrentQuality().shadows = 1;
    // Travelling along +x: the cube's shadow stays in the back cell, the walls' in the front one.
    GameObject& go = NewGameObject("Sun");
    m_GameObjects.push_back(&go);
    const float half = 0.25f * 3.14159265f;
    go.GetTransformPtr()->SetRotation(Quaternionf(0, std::sin(half), 0, std::cos(half)));
    Light& sun = AddComponent<Light>(go);
    sun.SetEnabled(false);
    sun.GetSharedLightData()->type = kLightDirectional;
    sun.GetSharedLightData()->shadows.m_Type = 1;
    sun.SetShadowStrength(1);
    sun.CheckConsistency();
    sun.SetEnabled(true);

    struct Case
    {
        const char* name;
        bool doorOpen;
        bool occlusion;
        std::vector<std::string> casters;
        float cameraZ = -10.0f;
    };
    const Case cases[] = {
        {"door closed", false, true, {"LeftWall", "RightWall"}},
        {"door open", true, true, {"Cube", "LeftWall", "RightWall"}},
        {"no occlusion: the planes keep the cube", false, false, {"Cube", "LeftWall", "RightWall"}},
        // Outside every cell the query fails: the planes keep the cube.
        {"camera outside the cells", false, true, {"Cube", "LeftWall", "RightWall"}, -30.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Door->SetOpen(c.doorOpen);
        m_Camera->SetOcclusionCulling(c.occlusion);
        m_Camera->GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(0, 0, c.cameraZ));
        GetRendererScene().ApplyPendingChanges();
        CullResults results;
        m_Camera->Cull(results);
        ASSERT_EQ(1u, results.shadowedLights.size());
        ShadowedLight* record = GetShadowedLight(results, results.visibleLights.lights[0]);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.occlusion, record->occlusionShadowCuller != nullptr);
        EXPECT_EQ(c.casters, ShadowCasterNames(results, *record));
    }
}

TEST_F(OcclusionCullingPixelTest, ACasterOutsideTheViewInTheSeenCellStillShadowsWithTheDoorClosed)
{
    CurrentQuality().shadows = 1;
    CurrentQuality().shadowProjection = 0;
    // A lit receiver across the view before the wall; left of the view, one unit in front of it, a caster whose
    // shadow the sun (along (1, 0, 1)) moves one unit along +x, into the view at pixels 12 to 19.
    MakeFacingQuad("Receiver", Vector3f(0, 0, 1), {ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1))}, 2.0f);
    MakeFacingQuad("Outside", Vector3f(-1.5f, 0.25f, 0), {ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 0, 0, 1))},
                   0.25f);
    GameObject& go = NewGameObject("Sun");
    m_GameObjects.push_back(&go);
    const float half = 0.5f * 0.25f * 3.14159265f;
    go.GetTransformPtr()->SetRotation(Quaternionf(0, std::sin(half), 0, std::cos(half)));
    Light& sun = AddComponent<Light>(go);
    sun.SetEnabled(false);
    sun.GetSharedLightData()->type = kLightDirectional;
    sun.GetSharedLightData()->shadows.m_Type = 1;
    sun.SetColor(ColorRGBAf(1, 1, 1, 1));
    sun.SetIntensity(1);
    sun.SetShadowStrength(1);
    sun.CheckConsistency();
    sun.SetEnabled(true);

    // With and without occlusion the same shadow: the close fit follows the casters' bounds (the cube behind
    // the door leaves them with occlusion), so only its outline may move by a texel.
    m_Door->SetOpen(false);
    for (bool occlusion : {true, false})
    {
        m_Camera->SetOcclusionCulling(occlusion);
        const std::vector<Pixel> pixels = Render(*m_Camera);
        int darkRows = 0;
        for (int y = 0; y < 64; ++y)
            darkRows += At(pixels, 16, y)[1] < 30 ? 1 : 0;
        EXPECT_GE(darkRows, 6) << "occlusion " << occlusion;
        EXPECT_LE(darkRows, 9) << "occlusion " << occlusion;
        EXPECT_NEAR(180, At(pixels, 48, 32)[1], 4) << "occlusion " << occlusion;
    }
}
} // namespace
