// The decisions of deferred shading as tables: the light-layer stencil bits, the stencil reference an object
// writes, how each light is drawn (shape, two-pass stencil, culling, depth test, blending), the order and
// values of reflection probes, and which lights the deferred paths collect with which shadow maps.

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SharedLightData.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Builds small hand-made lights, render nodes and probes, passes them to the deferred decision
// functions and compares the results with literal numbers. Several tests share one chain of
// stencil values: AssignLightLayerStencilBits hands bits to the excluded layers,
// GetDeferredStencilReference writes those bits with an object, and ChooseDeferredLightDraw puts
// them into a light's read mask. A change to one of these values therefore touches the other
// tables too. The last test collects shadowed lights against a real shadow-map cache and balances
// the reference counts by hand.
TEST(DeferredLightLayers, TheFourLowestExcludedLayersGetBitsThreeToZero)
{
    LightLayerStencilTable table;
    // Layers 2, 5, 8, 9 and 30.
    AssignLightLayerStencilBits(table, (1u << 2) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 30));
    // The count takes in layer 30 as well, which found no free bit, so it can exceed the four bits
    // handed out.
    EXPECT_EQ(5, table.layerCount);
    EXPECT_EQ(3, table.bitOfLayer[2]);
    EXPECT_EQ(2, table.bitOfLayer[5]);
    EXPECT_EQ(1, table.bitOfLayer[8]);
    EXPECT_EQ(0, table.bitOfLayer[9]);
    EXPECT_EQ(-1, table.bitOfLayer[30]) << "the fifth is lit by every light";
    EXPECT_EQ(-1, table.bitOfLayer[0]);

    struct Case
    {
        uint32_t cullingMask;
        uint32_t bits;
    } cases[] = {
        {~0u, 0u},
        {~(1u << 5), 1u << 2},
        {~((1u << 2) | (1u << 9)), (1u << 3) | 1u},
        {~(1u << 30), 0u},
        {0u, 0xFu},
    };
    // A light's bits are those of the layers it leaves out: ~(1u << 5) leaves out layer 5, which
    // has bit 2, giving 4. Leaving out only layer 30 gives 0, as that layer has no bit, and a mask
    // of 0 gives all four bits, 0xF.
    for (const Case& c : cases)
        EXPECT_EQ(c.bits, GetLightLayerStencilBits(c.cullingMask, table)) << std::hex << c.cullingMask;
}

TEST(DeferredLightLayers, ExcludedLayersAreThoseSomeLightLeavesOut)
{
    VisibleLightSet none;
    EXPECT_EQ(0u, GetLayersExcludedByLights(none));
    VisibleLightSet lights;
    lights.lights.resize_initialized(3, VisibleLight());
    lights.lights[0].cullingMask = ~0u;
    lights.lights[1].cullingMask = ~(1u << 4);
    // A light without layers leaves nothing out.
    lights.lights[2].cullingMask = 0;
    // Only the second light adds to the result. Were the third light's mask of 0 inverted like the
    // others, the result would be ~0u instead of 0x10.
    EXPECT_EQ(1u << 4, GetLayersExcludedByLights(lights));
}

TEST(DeferredStencil, TheReferenceMarksObjectsUnlightmappedPixelsAndLightLayers)
{
    LightLayerStencilTable table;
    // Layer 3 is the only excluded layer, so it takes the first bit handed out, bit 3, with the
    // value 8.
    AssignLightLayerStencilBits(table, 1u << 3);
    struct Case
    {
        uint16_t lightmapIndex;
        uint32_t probeUsage;
        int32_t layer;
        // Made of 0x80, which every row has, 0x40 for an object without a lightmap whose probe
        // usage is not 2, and the bit of its layer. The last row adds up as 0x80 + 0x40 + 0x08 =
        // 0xC8; lightmap index 0 or probe usage 2 drops the 0x40.
        uint32_t reference;
    } cases[] = {
        {0xFFFF, 1, 0, 0xC0},
        // 0xFFFE counts as not lightmapped.
        {0xFFFE, 1, 0, 0xC0},
        {0, 1, 0, 0x80},
        {0xFFFF, 2, 0, 0x80},
        {0xFFFF, 0, 3, 0xC8},
    };
    for (const Case& c : cases)
    {
        RenderNode node = {};
        node.rendererData.lightmapIndex = c.lightmapIndex;
        // Probe usage sits in the renderer flags from bit 15 up, so usage 2 is stored as 0x10000.
        node.rendererData.flags = c.probeUsage << 15;
        node.layer = c.layer;
        EXPECT_EQ(c.reference, GetDeferredStencilReference(node, table)) << c.lightmapIndex << " " << c.layer;
    }
}

// One row of the table below, filled by position: the fields up to hdr are inputs, the rest the
// expected draw. A field added in the middle shifts the values of every row.
struct DeferredLightCase
{
    const char* name;
    int32_t type;
    bool nearPlane, farPlane;
    int32_t bakeState;
    uint32_t cullingMask;
    bool hdr;
    // Expected.
    bool quad, twoPass;
    uint32_t cull;
    uint8_t depthFunc;
    // With read mask 0x88 an object on layer 3 (stencil 0xC8) yields 0x88, which differs from the
    // reference 0x80, while one on a layer without a bit (0xC0) yields 0x80 and equals it.
    uint8_t readMask, writeMask;
    int32_t reference;
    float src, dst;
};

// Touching both planes turns the volume into a quad, as being directional does. A point or spot
// light of mode 0 that touches neither plane gets the two-pass stencil: 0x10 joins the read mask
// and the reference (0x80 + 0x10 = 0x90), and writes are limited to that one bit.
TEST(DeferredLightDraws, EachLightIsDrawnByHowItMeetsTheDepthRange)
{
    const DeferredLightCase cases[] = {
        // Crossing the near plane only: the back faces behind the scene, no two-pass stencil.
        {"near", kLightPoint, true, false, 0, ~0u, false, false, false, 1, 5, 0x80, 0xFF, 0x80, 2, 0},
        {"both", kLightPoint, true, true, 0, ~0u, false, true, false, 2, 4, 0x80, 0xFF, 0x80, 2, 0},
        {"inside", kLightSpot, false, false, 0, ~0u, false, false, true, 2, 4, 0x90, 0x10, 0x90, 2, 0},
        // A mixed light keeps to pixels without lightmaps, and skips the two-pass marking.
        {"mixed", kLightPoint, false, false, 1, ~0u, false, false, false, 2, 4, 0xC0, 0xFF, 0xC0, 2, 0},
        {"directional HDR", kLightDirectional, false, false, 0, ~0u, true, true, false, 2, 4, 0x80, 0xFF, 0x80, 1,
         1},
        // Layer 3 has bit 3; a light leaving it out reads the bit without referencing it.
        {"layers", kLightDirectional, false, false, 0, ~(1u << 3), false, true, false, 2, 4, 0x88, 0xFF, 0x80, 2, 0},
    };
    LightLayerStencilTable table;
    AssignLightLayerStencilBits(table, 1u << 3);
    for (const DeferredLightCase& c : cases)
    {
        SharedLightData light(kMemTempAlloc);
        light.type = c.type;
        VisibleLight visible;
        visible.light = &light;
        visible.touchesNearPlane = c.nearPlane;
        visible.touchesFarPlane = c.farPlane;
        // Mode 1 is the mixed row's. It adds 0x40, the bit of objects without lightmaps, to read
        // mask and reference: 0x80 + 0x40 = 0xC0.
        visible.lightMode = c.bakeState;
        visible.cullingMask = c.cullingMask;
        const DeferredLightDraw draw = ChooseDeferredLightDraw(visible, table, c.hdr);
        EXPECT_EQ(c.quad, draw.asQuad) << c.name;
        EXPECT_EQ(c.twoPass, draw.twoPassStencil) << c.name;
        EXPECT_EQ(c.cull, draw.raster.cullMode) << c.name;
        EXPECT_EQ(c.depthFunc, draw.depth.depthFunc) << c.name;
        EXPECT_EQ(c.readMask, draw.stencil.readMask) << c.name;
        EXPECT_EQ(c.writeMask, draw.stencil.writeMask) << c.name;
        EXPECT_EQ(c.reference, draw.stencilReference) << c.name;
        // The comparison is the same for all rows; the masks, the reference and the pass operation
        // make the difference.
        EXPECT_EQ(3, draw.stencil.frontFunction) << c.name;
        EXPECT_EQ(c.twoPass ? 1 : 0, draw.stencil.frontPassOp) << c.name;
        // HDR changes the blend pair from 2 and 0 to 1 and 1.
        EXPECT_EQ(c.src, draw.srcBlend) << c.name;
        EXPECT_EQ(c.dst, draw.dstBlend) << c.name;
    }
}

TEST(DeferredLightDraws, ACachedPointShadowClampsItsNearPlane)
{
    // Range 20: n = max(0.05, min(0.2, 0.1)) = 0.1, f = 20.2.
    Vector4f params = GetCachedPointLightProjectionParams(20, 0.05f, 0.3f);
    // With x = f / (n - f) and y = f * n / (n - f), the term (x * z + y) / -z is 0 at z = -n and 1
    // at z = -f. Here x is about -1.005 and y about -0.1005.
    EXPECT_FLOAT_EQ(20.2f / (0.1f - 20.2f), params.x);
    EXPECT_FLOAT_EQ(20.2f * 0.1f / (0.1f - 20.2f), params.y);
    EXPECT_FLOAT_EQ(0.3f, params.z);
    EXPECT_FLOAT_EQ(0.97f, params.w);
    // A larger shadow near plane wins.
    params = GetCachedPointLightProjectionParams(2, 0.5f, 0);
    // Here f is 2.02, a hundredth above the range, and n is the 0.5 passed in, so y is about
    // -0.664.
    EXPECT_FLOAT_EQ(2.02f * 0.5f / (0.5f - 2.02f), params.y);
}

TEST(DeferredReflectionProbes, EqualImportanceDrawsTheLargerBoxFirst)
{
    ReflectionProbeData low, small, large;
    low.importance = 0;
    small.importance = large.importance = 2;
    const DeferredReflectionProbe a{AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), &small};
    const DeferredReflectionProbe b{AABB(Vector3f(0, 0, 0), Vector3f(3, 1, 1)), &large};
    const DeferredReflectionProbe c{AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), &low};
    // Both have importance 2, so size decides: b is three times as wide as a in x.
    EXPECT_TRUE(ReflectionProbeDrawLess(b, a));
    EXPECT_FALSE(ReflectionProbeDrawLess(a, b));
    EXPECT_TRUE(ReflectionProbeDrawLess(c, b)) << "lower importance first, whatever its size";
    // A probe must not come before itself, or the comparison would break the strict order a sort
    // relies on.
    EXPECT_FALSE(ReflectionProbeDrawLess(a, a));
    // A missing probe counts as importance 1 with an empty box.
    const DeferredReflectionProbe missing{AABB(Vector3f(0, 0, 0), Vector3f(9, 9, 9)), nullptr};
    // Importance 1 puts the missing probe before a, which has 2, and after c, which has 0. Its box
    // of 9 has no say in either.
    EXPECT_TRUE(ReflectionProbeDrawLess(missing, a));
    EXPECT_TRUE(ReflectionProbeDrawLess(c, missing));
}

TEST(DeferredReflectionProbes, TheBoxMeetsTheDepthRangeAsAVolumeOrAQuad)
{
    ReflectionProbeData data;
    data.blendDistance = 0;
    data.boxProjection = true;
    data.localToWorld.SetTranslate(Vector3f(1, 2, 3));
    const Vector3f camera(0, 0, 0), forward(0, 0, 1);
    struct Case
    {
        Vector3f centre, extents;
        // Depth runs along z, with the planes at 0.3 and 50. A box from 9 to 11 touches neither
        // and gets the two-pass stencil; -100 to 100 crosses both and becomes a quad; -2 to 2
        // crosses the near plane only and 46 to 52 the far plane only, and both stay volumes
        // without the two-pass stencil.
        bool quad, twoPass, reachesNear;
    } cases[] = {
        {{0, 0, 10}, {1, 1, 1}, false, true, false},
        // Around the camera and beyond the far plane of 50.
        {{0, 0, 0}, {100, 100, 100}, true, false, true},
        {{0, 0, 0}, {2, 2, 2}, false, false, true},
        {{0, 0, 49}, {3, 3, 3}, false, false, false},
    };
    for (const Case& c : cases)
    {
        const DeferredReflectionProbe probe{AABB(c.centre, c.extents), &data};
        const DeferredProbeDraw draw = ChooseDeferredProbeDraw(probe, camera, forward, 0.3f, 50.0f);
        EXPECT_EQ(c.quad, draw.asQuad) << c.centre.z << " " << c.extents.x;
        EXPECT_EQ(c.twoPass, draw.twoPassStencil) << c.centre.z << " " << c.extents.x;
        EXPECT_EQ(c.reachesNear, draw.reachesNearPlane) << c.centre.z << " " << c.extents.x;
        EXPECT_FLOAT_EQ(0.001f, draw.probePosition1.w) << "a blend distance of 0";
        // The position is the translation of localToWorld, not the centre of the box, so it is the
        // same for all rows.
        EXPECT_EQ(Vector4f(1, 2, 3, 1), draw.probePosition0);
    }
}

TEST(DeferredShadowLightList, LightsAreCollectedOnScreenWithTheirCachedMaps)
{
    SharedLightData sun(kMemTempAlloc), spot(kMemTempAlloc), hidden(kMemTempAlloc), point(kMemTempAlloc),
        area(kMemTempAlloc);
    sun.ownerInstanceID = 10;
    spot.ownerInstanceID = 11;
    hidden.ownerInstanceID = 12;
    point.ownerInstanceID = 13;
    area.ownerInstanceID = 14;
    VisibleLightSet lights;
    // The order matters, because the counts set below divide the list into runs by position: one
    // directional light, two spots, one point light, one area light.
    SharedLightData* records[5] = {&sun, &spot, &hidden, &point, &area};
    for (SharedLightData* light : records)
    {
        VisibleLight visible;
        visible.light = light;
        visible.onScreen = light != &hidden;
        // The value -1 stands for no shadow index. The spot has it and is still collected, only
        // without a map.
        visible.shadowSlot = light == &point ? 0 : -1;
        lights.lights.push_back(visible);
    }
    lights.hasMainLight = true;
    lights.directionalCount = 1;
    lights.visibleCounts[0] = 2;
    lights.visibleCounts[1] = 1;
    lights.visibleCounts[2] = 1;

    PersistentShadowMaps* cache = CreatePersistentShadowMaps();
    PersistentShadowMap cachedMap;
    // The cache is keyed by the light's owner instance ID, and 13 is the point light's.
    AddPersistentShadowMap(cache, cachedMap, 13);
    CullResults results;
    DeferredShadowLights collected;
    CollectDeferredShadowLights(collected, lights, results, cache, MinMaxAABB());
    // The spot whose on-screen flag was cleared and the area light get none.
    ASSERT_EQ(2, collected.count);
    EXPECT_EQ(&spot, collected.entries[0].light->light);
    EXPECT_EQ(nullptr, collected.entries[0].cached);
    EXPECT_EQ(nullptr, collected.entries[0].prepared) << "no shadow index, nothing cached";
    EXPECT_EQ(&point, collected.entries[1].light->light);
    EXPECT_EQ(FindPersistentShadowMap(cache, 13), collected.entries[1].cached);
    EXPECT_EQ(nullptr, collected.entries[1].prepared) << "the cached map is used, not prepared again";
    // The sun is kept apart in main and is not among the two entries.
    ASSERT_NE(nullptr, collected.main.light);
    EXPECT_EQ(&sun, collected.main.light->light);
    // The release comes before the cache is destroyed, since an entry still points at a map in it.
    ReleaseDeferredShadowLights(collected);
    EXPECT_EQ(nullptr, collected.entries);
    DestroyPersistentShadowMaps(cache);
    // The set drops its records' references.
    for (VisibleLight& visible : lights.lights)
    {
        // The records went in as bare pointers without a reference being taken, so each gets one
        // here for the set to drop. The set is declared after the records and is destroyed first,
        // while they still exist.
        visible.light->AddRef();
    }
}
} // namespace
