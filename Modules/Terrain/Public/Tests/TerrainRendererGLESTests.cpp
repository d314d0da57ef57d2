// The terrain renderer on Mesa: the sample hill drawn through a camera's render loop as patch renderers of
// the scene's intermediate list, its silhouette where the heights put it, the basemap material beyond the
// basemap distance, and vertex buffers handed out again only in a later frame.

#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Support/TerrainTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
const shaderdraw::Pixel kBackground = {0, 0, 255, 255};
const shaderdraw::Pixel kSplat = {255, 0, 0, 255};
const shaderdraw::Pixel kBasemap = {0, 255, 0, 255};

class TerrainRendererGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Sample = terrain_test_data::MakeSampleTerrain();
        ASSERT_NE(nullptr, m_Sample.data);
        m_Renderer = std::make_unique<TerrainRenderer>(m_Sample.data->GetInstanceID(), Vector3f(0.0f, 0.0f, 0.0f));
        m_Splat = Opaque(ColorRGBAf(1, 0, 0, 1))->GetInstanceID();
        m_Basemap = Opaque(ColorRGBAf(0, 1, 0, 1))->GetInstanceID();
    }
    void TearDown() override
    {
        GetRendererScene().ClearIntermediateRenderers();
        m_Renderer.reset();
        terrain_test_data::DestroySampleTerrain(m_Sample);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DestroyObjectHighLevel(m_Time);
        RenderLoopGLESTest::TearDown();
    }
    // An orthographic camera of the half size given at the position, looking along +z, or down when asked.
    Camera& View(const Vector3f& position, float size, bool down)
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        camera.GetGameObject().GetTransformPtr()->SetPosition(position);
        if (down)
            camera.GetGameObject().GetTransformPtr()->SetRotation(
                EulerToQuaternion(Vector3f(float(M_PI) / 2.0f, 0.0f, 0.0f)));
        camera.SetOrthographicSize(size);
        camera.SetFar(1000.0f);
        return camera;
    }
    // One frame of the terrain: every patch at full detail (factor 0 keeps the root alone), then drawn.
    std::vector<Pixel> Frame(Camera& camera, float factor, float basemapDistance, InstanceID basemap)
    {
        m_Renderer->SelectLevelOfDetail(camera.GetGameObject().GetTransformPtr()->GetPosition(), factor, 0,
                                        basemapDistance);
        m_Renderer->EnforceNeighborConstraint();
        m_Renderer->BuildRenderers(0, 0, 0, kInstanceIDNone, &m_Splat, 1, basemap);
        std::vector<Pixel> pixels = Render(camera);
        GetRendererScene().ClearIntermediateRenderers();
        return pixels;
    }
    int BufferedPatches() const
    {
        int count = 0;
        for (int i = 0; i < m_Renderer->GetNodeCount(); ++i)
            count += m_Renderer->GetNodeAt(i).vertexBuffer != nullptr ? 1 : 0;
        return count;
    }

    TimeManager* m_Time = nullptr;
    terrain_test_data::SampleTerrain m_Sample;
    std::unique_ptr<TerrainRenderer> m_Renderer;
    InstanceID m_Splat = kInstanceIDNone;
    InstanceID m_Basemap = kInstanceIDNone;
};

TEST_F(TerrainRendererGLESTest, TheHillsSilhouetteStandsWhereItsHeightsPutIt)
{
    // Seen from the front: x 48..80 and y -8..24 over 64 pixels, half a unit each.
    Camera& camera = View(Vector3f(64.0f, 8.0f, -50.0f), 16.0f, false);
    const std::vector<Pixel> pixels = Frame(camera, 1e6f, 1e6f, kInstanceIDNone);
    const Heightmap& heightmap = m_Sample.data->GetHeightmap();
    for (int column : {4, 20, 32, 44, 60})
    {
        const float x = 48.0f + (column + 0.5f) * 0.5f;
        // The highest point along z of the hill's section at x.
        float top = 0.0f;
        for (int z = 0; z <= 128; ++z)
            top = std::max(top, heightmap.GetInterpolatedHeight(x / 128.0f, z / 128.0f));
        const int below = int((top - 1.0f + 8.0f) / 0.5f), above = int((top + 1.0f + 8.0f) / 0.5f);
        EXPECT_EQ(kSplat, At(pixels, column, below)) << "column " << column << ", top " << top;
        EXPECT_EQ(kBackground, At(pixels, column, above)) << "column " << column << ", top " << top;
    }
}

TEST_F(TerrainRendererGLESTest, PatchesBeyondTheBasemapDistanceDrawWithTheBasemapMaterial)
{
    // From above the middle: the whole terrain over the 64 pixels.
    Camera& camera = View(Vector3f(64.0f, 60.0f, 64.0f), 64.0f, true);
    std::vector<Pixel> pixels = Frame(camera, 1e6f, 70.0f, m_Basemap);
    EXPECT_EQ(kSplat, At(pixels, 32, 32));
    for (const std::pair<int, int>& corner : {std::pair<int, int>{2, 2}, {61, 2}, {2, 61}, {61, 61}})
        EXPECT_EQ(kBasemap, At(pixels, corner.first, corner.second)) << corner.first << ", " << corner.second;
    // With the greatest basemap distance every patch takes the splat passes.
    pixels = Frame(camera, 1e6f, std::numeric_limits<float>::max(), m_Basemap);
    EXPECT_EQ(64 * 64, CountPixels(pixels, kSplat));
}

TEST_F(TerrainRendererGLESTest, AVertexBufferGivenBackIsNotHandedOutAgainInTheSameFrame)
{
    Camera& camera = View(Vector3f(64.0f, 60.0f, 64.0f), 64.0f, true);
    m_Time->Update();
    Frame(camera, 1e6f, 1e6f, kInstanceIDNone);
    const int fine = BufferedPatches();
    ASSERT_GT(fine, 1);
    EXPECT_EQ(0, m_Renderer->GetPooledVertexBufferCount());

    // Same frame, coarse: the fine patches give their buffers back and the root gets a new one.
    Frame(camera, 0.0f, 1e6f, kInstanceIDNone);
    EXPECT_EQ(1, BufferedPatches());
    EXPECT_EQ(fine, m_Renderer->GetPooledVertexBufferCount());

    // Next frame, fine again: the buffers of the frame before are taken, the root's of this frame stays.
    m_Time->Update();
    Frame(camera, 1e6f, 1e6f, kInstanceIDNone);
    EXPECT_EQ(fine, BufferedPatches());
    EXPECT_EQ(1, m_Renderer->GetPooledVertexBufferCount());

    m_Renderer->ReleaseGraphicsResources();
    EXPECT_EQ(0, BufferedPatches());
    EXPECT_EQ(0, m_Renderer->GetPooledVertexBufferCount());
}
} // namespace
