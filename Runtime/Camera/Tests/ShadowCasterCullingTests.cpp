#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraCullingParameters.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/SceneNodeCulling.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// An orthographic camera whose clip space is world space: the cube [-1, 1]^3, looking along +z.
struct UnitOrthoFrustum
{
    Matrix4x4f cullingMatrix;
    Plane planes[6];

    UnitOrthoFrustum()
    {
        cullingMatrix.SetIdentity();
        ExtractProjectionPlanes(cullingMatrix, planes);
    }
};

bool InsideAll(const Plane* planes, int count, const Vector3f& p)
{
    for (int i = 0; i < count; ++i)
        if (planes[i].GetDistanceToPoint(p) < -1e-4f)
            return false;
    return true;
}

const bool kNoneExcluded[6] = {};
} // namespace

TEST(ShadowCasterPlanes, DirectionalLightKeepsOnlyPlanesThatFaceIt)
{
    UnitOrthoFrustum frustum;
    Plane out[kMaxShadowCasterCullingPlanes];
    // Light travelling along the view: the side planes are perpendicular to it and are no caster planes of
    // their own; the far plane is, and its four edges give the side bounds back as silhouette planes.
    const int count =
        CalculateShadowCasterCullingPlanes(true, frustum.planes, frustum.cullingMatrix, Vector3f(0, 0, -1),
                                           kLightDirectional, Vector3f(0, 0, 1), out, kNoneExcluded, 1, 1);
    ASSERT_EQ(5, count);
    EXPECT_FLOAT_EQ(-1.0f, out[0].normal.z);
    struct Probe
    {
        const char* name;
        Vector3f point;
        bool caster;
    };
    const Probe probes[] = {
        {"in view", {0, 0, 0}, true},
        {"behind the camera, throws into the view", {0.5f, 0.5f, -50}, true},
        {"beyond the far plane", {0, 0, 1.5f}, false},
        {"beside the view", {1.5f, 0, 0}, false},
        {"below the view", {0, -1.5f, -3}, false},
    };
    for (const Probe& probe : probes)
    {
        SCOPED_TRACE(probe.name);
        EXPECT_EQ(probe.caster, InsideAll(out, count, probe.point));
    }
}

TEST(ShadowCasterPlanes, EdgesParallelToADirectionalLightGiveNoSilhouette)
{
    UnitOrthoFrustum frustum;
    // Tilted toward -x: the left plane faces the light, so its two side edges (running along z) are silhouette
    // edges; nearly parallel to the light they give no plane.
    struct Case
    {
        float tilt;
        int count;
    };
    // left, far; far's edges to bottom, right and top; near's edge to left; the side edges only when tilted enough.
    const Case cases[] = {{0.0005f, 6}, {0.01f, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tilt);
        Plane out[kMaxShadowCasterCullingPlanes];
        const Vector3f light = Normalize(Vector3f(-c.tilt, 0, 1));
        EXPECT_EQ(c.count,
                  CalculateShadowCasterCullingPlanes(true, frustum.planes, frustum.cullingMatrix, Vector3f(0, 0, -1),
                                                     kLightDirectional, light, out, kNoneExcluded, 1, 1));
    }
}

TEST(ShadowCasterPlanes, LocalLightJustOutsideAPlaneMovesItThroughTheLight)
{
    UnitOrthoFrustum frustum;
    struct Case
    {
        float x;
        bool keepsLeft;
    };
    const Case cases[] = {{-1.005f, true}, {-1.02f, false}, {-0.5f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        const Vector3f light(c.x, 0, 0);
        Plane out[kMaxShadowCasterCullingPlanes];
        const int count =
            CalculateShadowCasterCullingPlanes(true, frustum.planes, frustum.cullingMatrix, Vector3f(0, 0, -1),
                                               kLightPoint, light, out, kNoneExcluded, 1, 1);
        bool leftKept = false;
        for (int i = 0; i < count; ++i)
        {
            // The left plane itself, not a silhouette plane leaning toward it.
            if (out[i].normal.x > 0.999f && std::fabs(out[i].normal.y) < 1e-6f && std::fabs(out[i].normal.z) < 1e-6f)
            {
                leftKept = true;
                // Moved only when the light was outside; never left with the light outside it.
                EXPECT_GE(out[i].GetDistanceToPoint(light), -1e-6f);
                EXPECT_NEAR(c.x < -1.0f ? -c.x : 1.0f, out[i].distance, 1e-6f);
            }
            EXPECT_GE(out[i].GetDistanceToPoint(light), -1e-4f) << "plane " << i << " leaves out the light";
        }
        EXPECT_EQ(c.keepsLeft, leftKept);
    }
}

TEST(ShadowCasterPlanes, NeverMoreThanTenPlanesAndTheViewStaysInside)
{
    // A perspective camera at the origin looking along +z, 60 degrees, near 0.3, far 20.
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 20.0f);
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f culling = projection;
    culling *= view;
    Matrix4x4f inverse;
    ASSERT_TRUE(culling.InvertFull(inverse));
    Plane planes[6];
    ExtractProjectionPlanes(culling, planes);

    std::mt19937 random(118);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 200; ++trial)
    {
        const Vector3f v(unit(random), unit(random), unit(random));
        if (Magnitude(v) < 0.05f)
            continue;
        const bool directional = trial % 2 == 0;
        const Vector3f lightVector = directional ? Normalize(v) : v * 30.0f;
        Plane out[kMaxShadowCasterCullingPlanes];
        const int count = CalculateShadowCasterCullingPlanes(false, planes, inverse, Vector3f(0, 0, 0),
                                                             directional ? kLightDirectional : kLightPoint, lightVector,
                                                             out, kNoneExcluded, 1, 1);
        ASSERT_LE(count, kMaxShadowCasterCullingPlanes);
        // Everything the camera sees may throw a shadow on itself: it must survive the caster planes.
        for (const Vector3f& p : {Vector3f(0, 0, 1), Vector3f(0.5f, -0.5f, 5), Vector3f(-3, 2, 10)})
            EXPECT_TRUE(InsideAll(out, count, p)) << "trial " << trial;
    }
}

namespace
{
struct CasterFilterCase
{
    const char* name;
    uint32_t castingMode;
    bool lightmapped;
    bool excludeLightmapped;
    uint32_t layer;
    float layerDistance;
    bool spherical;
    float z;
    bool expected;
};

TEST(ShadowCasterFilters, CastingModeLightmapsLayersAndLayerDistancesAsATable)
{
    // A camera at z -10 looking along +z; a layer distance of 5 ends at z -5 (planar) or 5 from the camera.
    ShadowCullData cull;
    cull.cameraPosition = Vector3f(0, 0, -10);
    cull.layerCullPlaneOffset = -10.0f;
    cull.shadowCullingPlanes[kCullingPlaneFar] = Plane(Vector3f(0, 0, -1), 40.0f);
    const CasterFilterCase cases[] = {
        {"casting off", 0, false, false, 0, 0, false, -6, false},
        {"casting on", 1, false, false, 0, 0, false, -6, true},
        {"two-sided", 2, false, false, 0, 0, false, -6, true},
        {"shadows only", 3, false, false, 0, 0, false, -6, true},
        {"lightmapped, excluded", 1, true, true, 0, 0, false, -6, false},
        {"lightmapped, kept", 1, true, false, 0, 0, false, -6, true},
        {"layer outside the mask", 1, false, false, 3, 0, false, -6, false},
        {"planar, before the layer plane", 1, false, false, 1, 5, false, -6, true},
        {"planar, box wholly past the layer plane", 1, false, false, 1, 5, false, -4.4f, false},
        {"planar, box across the layer plane", 1, false, false, 1, 5, false, -4.6f, true},
        {"spherical, centre within", 1, false, false, 1, 5, true, -5.5f, true},
        {"spherical, centre beyond", 1, false, false, 1, 5, true, -4.6f, false},
    };
    for (const CasterFilterCase& c : cases)
    {
        renderertest::TestRenderer renderer;
        renderer.GetRendererData().lightmapIndex = c.lightmapped ? 0 : BaseRenderer::kNoLightmap;
        cull.layerCullSpherical = c.spherical;
        ShadowCasterCullingContext context;
        context.cullData = &cull;
        context.layerMask = 0x3;
        context.layerCullDistances[c.layer] = c.layerDistance;
        context.excludeLightmapped = c.excludeLightmapped;
        SceneNode node;
        node.renderer = &renderer;
        node.layer = c.layer;
        node.flags = c.castingMode << kSceneNodeShadowCastingShift;
        const AABB bounds(Vector3f(0, 0, c.z), Vector3f(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(c.expected, ShadowCasterPasses(context, node, bounds)) << c.name;
        int32_t index = 0;
        IndexList list{&index, 1, 1};
        FilterShadowCasters(&bounds, &node, context, list);
        EXPECT_EQ(c.expected ? 1 : 0, list.size) << c.name;
    }
}

TEST(ShadowCasterFilters, APointLightsSphereKeepsOnlyBoxesItReaches)
{
    ShadowCullData cull;
    ShadowCasterCullingContext context;
    context.cullData = &cull;
    context.layerMask = 1;
    renderertest::TestRenderer renderer;
    std::vector<SceneNode> nodes(4);
    for (SceneNode& node : nodes)
    {
        node.renderer = &renderer;
        node.flags = 1u << kSceneNodeShadowCastingShift;
    }
    // Range 2 round the origin: a box whose face lies at 1.5, one touching the sphere at 2 exactly, one
    // beyond, and one across the corner within reach.
    const std::vector<AABB> bounds = {
        AABB(Vector3f(2, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), AABB(Vector3f(2.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)),
        AABB(Vector3f(3, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), AABB(Vector3f(1.5f, 1.5f, 0), Vector3f(0.5f, 0.5f, 0.5f))};
    int32_t indices[4] = {0, 1, 2, 3};
    IndexList list{indices, 4, 4};
    FilterShadowCastersBySphere(bounds.data(), nodes.data(), context, Vector3f(0, 0, 0), 2.0f, list);
    ASSERT_EQ(2, list.size);
    EXPECT_EQ(0, indices[0]);
    EXPECT_EQ(3, indices[1]);
}
} // namespace

namespace
{
// Three workers cull one range of 9,000 nodes for a sun travelling along (1, 0, 1) in slices; the light's list
// is the one a plain loop of the same tests gives, in the same order, and its bounds are those casters' union.
TEST(ShadowCasterJobs, SlicesOnWorkersGiveThePlainLoopsCastersInOrderAndTheirBounds)
{
    JobQueue::CreateGlobal("Job", "Worker", 3);
    {
        renderertest::TestRenderer renderer;
        const int count = 9000;
        std::vector<SceneNode> nodes(9000);
        std::vector<AABB> bounds(9000, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
        for (int i = 0; i < count; ++i)
        {
            nodes[size_t(i)].renderer = &renderer;
            // Every seventh casts no shadow.
            nodes[size_t(i)].flags = (i % 7 == 0 ? 0u : 1u) << kSceneNodeShadowCastingShift;
            // A grid from -6 to 6 in x and z: up the light, in the view and down the light.
            const float x = float(i % 100) * 0.12f - 6.0f, z = float(i / 100) * 0.135f - 6.0f;
            bounds[size_t(i)] = AABB(Vector3f(x, float(i % 5) * 0.4f - 0.8f, z), Vector3f(0.05f, 0.05f, 0.05f));
        }
        CullResults results;
        SceneRange* ranges = static_cast<SceneRange*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(SceneRange) * 2));
        ranges[0] = SceneRange();
        ranges[1] = SceneRange{bounds.data(), nodes.data(), size_t(count)};
        results.SetSceneRanges(ranges, 2);
        results.parameters.cullingMask = 0xFFFFFFFFu;

        // The unit cube seen along +z, shadows to its far face.
        CameraCullingParameters camera;
        ExtractProjectionPlanes(Matrix4x4f::identity, camera.cullingPlanes);
        for (int i = 0; i < 6; ++i)
            camera.shadowCullPlanes[i] = camera.cullingPlanes[i];
        camera.position = Vector3f(0, 0, -1);
        camera.forward = Vector3f(0, 0, 1);
        camera.nearPlane = 0.0f;
        camera.farPlane = camera.shadowDistance = 2.0f;
        camera.cullingMask = 0xFFFFFFFFu;
        results.shadowCullData = ZORVA_NEW(ShadowCullData, kMemTempJobAlloc)();
        SetupShadowCullData(camera, nullptr, results.parameters, 0, *results.shadowCullData);

        SharedLightData* sun = ZORVA_NEW(SharedLightData, kMemCamera)(kMemCamera);
        sun->type = kLightDirectional;
        sun->shadows.m_Type = 1;
        sun->cullingMask = 0xFFFFFFFFu;
        const float h = std::sqrt(0.5f);
        const float columns[3][3] = {{h, 0, -h}, {0, 1, 0}, {h, 0, h}};
        sun->localToWorld.SetIdentity();
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                sun->localToWorld.Get(r, c) = columns[c][r];
        VisibleLight visible = MakeVisibleLight(*sun, false);
        visible.lightType = kLightDirectional;
        visible.shadowsPossible = true;
        results.visibleLights.lights.push_back(visible);
        results.visibleLights.directionalCount = 1;

        const int32_t first = CreateShadowCasterCullingRecords(results, 0, 1);
        ASSERT_EQ(0, first);
        CullDirectionalShadowCasters(results, first, int32_t(results.shadowedLights.size()));
        ShadowedLight* light = GetShadowedLight(results, results.visibleLights.lights[0]);
        ASSERT_NE(nullptr, light);
        const IndexList& jobs = light->visible[1];

        std::vector<int32_t> plain(9000);
        IndexList expected{plain.data(), 0, count};
        CullNodesByPlanes(bounds.data(), nodes.data(), 0, size_t(count), light->cullingParameters, expected);
        ShadowCasterCullingContext context;
        context.cullData = results.shadowCullData;
        context.layerMask = 0xFFFFFFFFu;
        FilterShadowCasters(bounds.data(), nodes.data(), context, expected);
        ASSERT_GT(expected.size, 1000);
        ASSERT_LT(expected.size, count / 2);
        EXPECT_EQ(std::vector<int32_t>(plain.begin(), plain.begin() + expected.size),
                  std::vector<int32_t>(jobs.indices, jobs.indices + jobs.size));
        const MinMaxAABB box = ComputeBoundsUnion(bounds.data(), expected);
        EXPECT_EQ(box.m_Min, light->casterBounds.m_Min);
        EXPECT_EQ(box.m_Max, light->casterBounds.m_Max);
        for (int32_t i = 0; i < jobs.size; ++i)
            EXPECT_NE(0, jobs.indices[i] % 7) << "casts no shadow";
        DestroyShadowCasterCullingRecords(results);
        sun->Release();
    }
    JobQueue::DestroyGlobal();
}
} // namespace

namespace
{
std::vector<std::pair<uint32_t, std::vector<BaseRenderer*>>> s_DispatchedCasters;
const VisibleLight* s_DispatchedLight = nullptr;

void RecordBillboardCasters(BaseRenderer* const* renderers, size_t count, const ShadowCasterCallbackContext& context)
{
    s_DispatchedCasters.push_back({kRendererBillboard, std::vector<BaseRenderer*>(renderers, renderers + count)});
    s_DispatchedLight = context.light;
}
void RecordParticleCasters(BaseRenderer* const* renderers, size_t count, const ShadowCasterCallbackContext&)
{
    s_DispatchedCasters.push_back({kRendererParticleSystem, std::vector<BaseRenderer*>(renderers, renderers + count)});
}

// Visible casters of billboards and particle systems in the dynamic range and in the terrain range: each type
// with a callback gets its own casters in list order, a type without one gets nothing, terrains never come.
TEST(ShadowCasterTypeCallbacks, EachTypeGetsItsVisibleCastersButTheTerrainRange)
{
    renderertest::TestRenderer billboardA(kRendererBillboard), billboardB(kRendererBillboard);
    renderertest::TestRenderer particles(kRendererParticleSystem), trail(kRendererTrail);
    renderertest::TestRenderer terrain(kRendererBillboard);
    SceneNode nodes[4];
    nodes[0].renderer = &billboardA;
    nodes[1].renderer = &particles;
    nodes[2].renderer = &trail;
    nodes[3].renderer = &billboardB;
    SceneNode terrainNode;
    terrainNode.renderer = &terrain;
    SceneRange ranges[kSceneRangeTerrainPatches + 1];
    ranges[kSceneRangeDynamic].nodes = nodes;
    ranges[kSceneRangeDynamic].count = 4;
    ranges[kSceneRangeTerrainPatches].nodes = &terrainNode;
    ranges[kSceneRangeTerrainPatches].count = 1;
    int32_t dynamicVisible[4] = {3, 1, 2, 0};
    int32_t terrainVisible[1] = {0};
    IndexList lists[kSceneRangeTerrainPatches + 1];
    lists[kSceneRangeDynamic] = IndexList{dynamicVisible, 4, 4};
    lists[kSceneRangeTerrainPatches] = IndexList{terrainVisible, 1, 1};
    CullingOutput visible;
    visible.visible = lists;
    visible.totalVisibleListsCount = kSceneRangeTerrainPatches + 1;
    ShadowCullData cull;
    cull.sceneRanges = ranges;
    cull.sceneRangeCount = kSceneRangeTerrainPatches + 1;
    VisibleLight light;

    s_DispatchedCasters.clear();
    DispatchShadowCasterTypeCallbacks(visible, cull, light);
    EXPECT_TRUE(s_DispatchedCasters.empty()) << "no type has callbacks";

    ASSERT_TRUE(RegisterShadowCasterTypeCallback(kRendererBillboard, &RecordBillboardCasters));
    ASSERT_TRUE(RegisterShadowCasterTypeCallback(kRendererParticleSystem, &RecordParticleCasters));
    EXPECT_FALSE(RegisterShadowCasterTypeCallback(kRendererTypeCount, &RecordParticleCasters));
    DispatchShadowCasterTypeCallbacks(visible, cull, light);
    UnregisterShadowCasterTypeCallback(kRendererBillboard, &RecordBillboardCasters);
    UnregisterShadowCasterTypeCallback(kRendererParticleSystem, &RecordParticleCasters);

    // Types in number order: particle systems (7) before billboards (8).
    ASSERT_EQ(2u, s_DispatchedCasters.size());
    EXPECT_EQ(uint32_t(kRendererParticleSystem), s_DispatchedCasters[0].first);
    EXPECT_EQ((std::vector<BaseRenderer*>{&particles}), s_DispatchedCasters[0].second);
    EXPECT_EQ(uint32_t(kRendererBillboard), s_DispatchedCasters[1].first);
    EXPECT_EQ((std::vector<BaseRenderer*>{&billboardB, &billboardA}), s_DispatchedCasters[1].second);
    EXPECT_EQ(&light, s_DispatchedLight);

    s_DispatchedCasters.clear();
    DispatchShadowCasterTypeCallbacks(visible, cull, light);
    EXPECT_TRUE(s_DispatchedCasters.empty()) << "unregistered";
}
} // namespace
