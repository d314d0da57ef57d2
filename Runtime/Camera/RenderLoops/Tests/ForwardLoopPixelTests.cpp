// The built-in render loop on Mesa through the camera: opaque quads over the background, transparent quads
// blended back to front whatever their creation order, materials beyond the sub-meshes, shadows-only
// renderers and disabled passes drawing nothing, and the render-object lists with their queues and distances.

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"

#include <gtest/gtest.h>

namespace
{
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};

class ForwardLoopPixelTest : public RenderLoopGLESTest
{
protected:
    // Culls the camera and fills the context's lists as DoRenderLoop does; the caller releases the holder.
    void BuildLists(Camera& camera, CullResults& results, RenderLoopHolder& holder)
    {
        GetRendererScene().ApplyPendingChanges();
        if (RendererUpdateManager* updates = GetRendererUpdateManagerPtr())
            updates->UpdateAll(GetRendererScene());
        camera.Cull(results);
        CreateRenderLoopContext(camera, results.PrepareForRendering(), holder);
        SetupRenderLoopSorting(holder, false);
        BuildRenderObjectLists(*holder.context, results);
    }
};

TEST_F(ForwardLoopPixelTest, AnOpaqueQuadDrawsOverTheBackground)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeQuad("Tile", Vector3f(0, 0, 0), {Opaque(ColorRGBAf(1, 0, 0, 1))});
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kRed, At(pixels, 32, 32));
    EXPECT_EQ(kRed, At(pixels, 17, 46));
    EXPECT_EQ(kBlue, At(pixels, 2, 2));
    EXPECT_EQ(kBlue, At(pixels, 50, 32));
}

TEST_F(ForwardLoopPixelTest, TransparentQuadsBlendFartherFirstOverTheOpaqueOnes)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    // The near one is made first: only the sort puts the far one under it.
    MakeQuad("Near", Vector3f(0, 0, 1), {Transparent(ColorRGBAf(1, 0, 0, 0.5f))});
    MakeQuad("Far", Vector3f(0, 0, 2), {Transparent(ColorRGBAf(0, 1, 0, 0.5f))});
    // An opaque quad behind both, on the right half only; it draws first although it is listed last.
    MakeQuad("Back", Vector3f(0.5f, 0, 3), {Opaque(ColorRGBAf(1, 1, 1, 1))});
    const std::vector<Pixel> pixels = Render(camera);
    // Over blue: green half over it gives (0, .5, .5), red half over that (.5, .25, .25).
    const Pixel left = At(pixels, 20, 32);
    EXPECT_NEAR(128, left[0], 2);
    EXPECT_NEAR(64, left[1], 2);
    EXPECT_NEAR(64, left[2], 2);
    // Over white: (.5, 1, .5) then (.75, .5, .25).
    const Pixel right = At(pixels, 40, 32);
    EXPECT_NEAR(191, right[0], 2);
    EXPECT_NEAR(128, right[1], 2);
    EXPECT_NEAR(64, right[2], 2);
    EXPECT_EQ(kBlue, At(pixels, 2, 2));
}

TEST_F(ForwardLoopPixelTest, ShadowsOnlyRenderersAndDisabledPassesDrawNothing)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MeshRenderer& shadowsOnly = MakeQuad("ShadowsOnly", Vector3f(-0.5f, 0, 0), {Opaque(ColorRGBAf(1, 0, 0, 1))});
    shadowsOnly.SetShadowCastingMode(3);
    Material* disabled = Opaque(ColorRGBAf(0, 1, 0, 1));
    // What a stored material's disabled-pass list loads into.
    SharedMaterialData* data = disabled->AcquireSharedMaterialData();
    data->m_DisabledPasses.push_back(GetShaderTagID("ALWAYS"));
    data->Release();
    MakeQuad("Disabled", Vector3f(0.5f, 0, 0), {disabled});
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(CountPixels(pixels, kBlue), 64 * 64);
}

struct QueueCase
{
    int32_t customQueue;
    bool opaque;
};

TEST_F(ForwardLoopPixelTest, RenderQueuesSplitTheListsAtTheOpaqueBoundary)
{
    const QueueCase cases[] = {{2500, true}, {2501, false}, {-1, true}, {3000, false}, {1000, true}};
    for (const QueueCase& c : cases)
    {
        SCOPED_TRACE(c.customQueue);
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        Material* material = Opaque(ColorRGBAf(1, 0, 0, 1));
        material->SetCustomRenderQueue(c.customQueue);
        MakeQuad("Tile", Vector3f(0, 0, 0), {material});
        CullResults results;
        RenderLoopHolder holder;
        BuildLists(camera, results, holder);
        const RenderLoopContext& context = *holder.context;
        ASSERT_EQ(c.opaque ? 1u : 0u, context.opaqueObjects.size());
        ASSERT_EQ(c.opaque ? 0u : 1u, context.transparentObjects.size());
        const RenderObjectEntry& entry = c.opaque ? context.opaqueObjects[0] : context.transparentObjects[0];
        EXPECT_EQ(c.customQueue >= 0 ? c.customQueue : 2000, entry.renderQueue);
        EXPECT_EQ(-1, entry.subShaderIndex);
        EXPECT_EQ(uint32_t(material->GetInstanceID()) & 0xFFFu, entry.sortKey >> 20);
        ReleaseRenderLoopContext(holder);
        EXPECT_EQ(nullptr, holder.context);
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}

TEST_F(ForwardLoopPixelTest, MaterialsBeyondTheSubMeshesOfAStaticBatchDrawTheLastOneAgain)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Material* red = Opaque(ColorRGBAf(1, 0, 0, 1));
    MeshRenderer& renderer = MakeQuad("Batched", Vector3f(0, 0, 0), {red, red, red});
    renderer.SetStaticBatchInfo(4, 2);
    CullResults results;
    RenderLoopHolder holder;
    BuildLists(camera, results, holder);
    const dynamic_array<RenderObjectEntry>& entries = holder.context->opaqueObjects;
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(4, entries[0].subMeshIndex);
    EXPECT_EQ(5, entries[1].subMeshIndex);
    EXPECT_EQ(5, entries[2].subMeshIndex);
    EXPECT_EQ(0u, entries[0].GetMaterialIndex());
    EXPECT_EQ(2u, entries[2].GetMaterialIndex());
    ReleaseRenderLoopContext(holder);
}

struct DistanceCase
{
    int32_t mode;
    bool orthographic;
    Vector3f point;
    float fudge;
    float sortDistance;
};

TEST_F(ForwardLoopPixelTest, SortDistancesFollowTheCameraSortMode)
{
    // The camera is at (0, 0, -10) looking along +z: view-space z of a point is -(z + 10).
    const DistanceCase cases[] = {
        {1, false, {0, 0, -7}, 0.0f, -9.0f},  // perspective: minus the squared distance
        {1, false, {0, 0, -9}, -2.0f, 1.0f},  // h = 1 - 2 = -1: +1
        {1, false, {0, 0, -6}, 1.0f, -25.0f}, // h = 4 + 1
        {0, true, {0, 0, 2}, 0.5f, -12.5f},   // default on an orthographic camera: z - fudge
        {0, false, {0, 0, -7}, 0.0f, -9.0f},  // default on a perspective camera
        {3, false, {0, 2, 5}, 1.0f, -3.0f},   // along the axis (0, 1, 0): -(2 + 1)
    };
    for (const DistanceCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        camera.SetOrthographic(c.orthographic);
        camera.SetTransparencySortMode(c.mode);
        camera.SetTransparencySortAxis(Vector3f(0, 1, 0));
        RenderLoopHolder holder;
        CullResults results;
        camera.Cull(results);
        CreateRenderLoopContext(camera, results.PrepareForRendering(), holder);
        SetupRenderLoopSorting(holder, false);
        EXPECT_EQ(c.mode == 0 ? (c.orthographic ? 2 : 1) : c.mode, holder.context->sortMode);
        const RenderObjectDistance distance = ComputeRenderObjectDistance(*holder.context, c.point, c.fudge);
        EXPECT_FLOAT_EQ(c.sortDistance, distance.sortDistance);
        EXPECT_FLOAT_EQ(-(c.point.z + 10.0f), distance.viewSpaceZ);
        ReleaseRenderLoopContext(holder);
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
    }
}
} // namespace
