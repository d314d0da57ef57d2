// Runs of mesh nodes through the camera on Mesa: small quads dynamically batched into one chunk, and the
// sub-meshes of one combined static mesh drawn as merged ranges, each read back equal to the same quads drawn
// one by one; and which meshes may join a dynamic batch.

#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"

#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace
{
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};

constexpr int kGrid = 10;
// Quads of 4 pixels, 6 pixels apart: every corner lies on a pixel edge, so a CPU transform and the GPU's agree.
constexpr float kQuadScale = 0.125f;
constexpr float kSpacing = 0.1875f;
constexpr float kFirst = -0.84375f;

class BatchRenderingPixelTest : public RenderLoopGLESTest
{
protected:
    Vector3f GridPosition(int i) const
    {
        return Vector3f(kFirst + kSpacing * float(i % kGrid), kFirst + kSpacing * float(i / kGrid), 0);
    }
    // 100 small quads; each with its own material when alone is set, so that none can join another's batch.
    void MakeGrid(bool alone)
    {
        Material* shared = Opaque(ColorRGBAf(1, 0, 0, 1));
        for (int i = 0; i < kGrid * kGrid; ++i)
            MakeQuad("Tile", GridPosition(i), {alone ? Opaque(ColorRGBAf(1, 0, 0, 1)) : shared}, kQuadScale);
    }
    void ClearScene()
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
    // The grid drawn with a material each and then with one shared material, cell i showing meshOf(i) (the quad
    // when null): the batched frame reads back as the one drawn one by one, which shows redPixels red pixels.
    // Answers the batched frame's figures.
    template <class MeshOf> GfxDrawStats ExpectBatchedGridAsDrawnOneByOne(MeshOf meshOf, int redPixels = 100 * 16)
    {
        const auto makeGrid = [&](bool alone)
        {
            Material* shared = Opaque(ColorRGBAf(1, 0, 0, 1));
            for (int i = 0; i < kGrid * kGrid; ++i)
            {
                MeshRenderer& renderer =
                    MakeQuad("Tile", GridPosition(i), {alone ? Opaque(ColorRGBAf(1, 0, 0, 1)) : shared}, kQuadScale);
                if (Mesh* mesh = meshOf(i))
                    renderer.SetMeshID(mesh->GetInstanceID());
            }
        };
        makeGrid(true);
        GfxDrawStats single = {};
        const std::vector<Pixel> reference = RenderCounting(MakeCamera(ColorRGBAf(0, 0, 1, 1)), single);
        ClearScene();
        makeGrid(false);
        GfxDrawStats batched = {};
        const std::vector<Pixel> pixels = RenderCounting(MakeCamera(ColorRGBAf(0, 0, 1, 1)), batched);
        ClearScene();
        EXPECT_EQ(0, single.dynamicBatches);
        EXPECT_EQ(kGrid * kGrid, batched.dynamicBatchedMeshes);
        EXPECT_EQ(redPixels, CountPixels(reference, kRed));
        EXPECT_TRUE(reference == pixels);
        return batched;
    }
    // The frame and the device's draw figures it added.
    std::vector<Pixel> RenderCounting(Camera& camera, GfxDrawStats& added)
    {
        const GfxDrawStats before = m_Device->GetFrameStats().GetDrawStats();
        std::vector<Pixel> pixels = Render(camera);
        const GfxDrawStats& after = m_Device->GetFrameStats().GetDrawStats();
        added.dynamicBatches = after.dynamicBatches - before.dynamicBatches;
        added.dynamicBatchedMeshes = after.dynamicBatchedMeshes - before.dynamicBatchedMeshes;
        return pixels;
    }
};

TEST_F(BatchRenderingPixelTest, DynamicallyBatchedQuadsReadBackAsTheQuadsDrawnOneByOne)
{
    MakeGrid(true);
    GfxDrawStats single = {};
    const std::vector<Pixel> reference = RenderCounting(MakeCamera(ColorRGBAf(0, 0, 1, 1)), single);
    EXPECT_EQ(0, single.dynamicBatchedMeshes);
    ClearScene();

    MakeGrid(false);
    GfxDrawStats batched = {};
    const std::vector<Pixel> pixels = RenderCounting(MakeCamera(ColorRGBAf(0, 0, 1, 1)), batched);
    EXPECT_EQ(1, batched.dynamicBatches);
    EXPECT_EQ(kGrid * kGrid, batched.dynamicBatchedMeshes);
    EXPECT_EQ(100 * 16, CountPixels(reference, kRed));
    EXPECT_EQ(kRed, At(pixels, 5, 5));
    EXPECT_EQ(kBlue, At(pixels, 2, 2));
    EXPECT_TRUE(reference == pixels);
}

// The same grid with four job workers writing the batch, for quads made of triangles, of one strip and of one
// quad, and for pairs of lines: a job takes at most 64 meshes, so the 100 meshes are two jobs of one draw; strips,
// whose joins read the indices before them, take one job per draw, so two draws. Each reads back equal to the
// meshes drawn one by one.
TEST_F(BatchRenderingPixelTest, GeometryJobsWriteDynamicBatchesOfEveryTopology)
{
    GlobalJobQueueScope jobs(4);
    struct TopologyCase
    {
        const char* name;
        int32_t topology;
        std::vector<uint32_t> indices;
        int32_t draws;
        int redPixels;
    };
    const TopologyCase cases[] = {
        {"triangles", kPrimitiveTriangles, {0, 2, 1, 0, 3, 2}, 1, 16},
        {"strip", kPrimitiveTriangleStrip, {0, 1, 3, 2}, 2, 16},
        // Odd: each strip repeats its last index before the next one's join.
        {"odd strip", kPrimitiveTriangleStrip, {0, 1, 3, 2, 2}, 2, 16},
        {"quads", kPrimitiveQuads, {0, 1, 2, 3}, 1, 16},
        // Lines 3 pixels long: the end pixel of each is not drawn.
        {"lines", kPrimitiveLines, {4, 5, 6, 7}, 1, 6},
    };
    for (const TopologyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
        // The quad's corners on pixel edges; then two lines whose ends lie on pixel centres, so that both ways of
        // transforming them reach the same pixels.
        const Vector3f corners[8] = {{-0.5f, -0.5f, 0},    {0.5f, -0.5f, 0},    {0.5f, 0.5f, 0},
                                     {-0.5f, 0.5f, 0},     {-0.375f, 0.125f, 0}, {0.375f, 0.125f, 0},
                                     {-0.375f, -0.125f, 0}, {0.375f, -0.125f, 0}};
        mesh->SetVertices(corners, 8);
        ASSERT_TRUE(mesh->SetIndices(c.indices.data(), uint32_t(c.indices.size()), 0, c.topology));
        mesh->RecalculateBounds();
        EXPECT_EQ(c.draws,
                  ExpectBatchedGridAsDrawnOneByOne([&](int) { return mesh; }, kGrid * kGrid * c.redPixels)
                      .dynamicBatches);
    }
}

TEST_F(BatchRenderingPixelTest, StaticBatchSubMeshesReadBackAsTheQuadsDrawnOneByOne)
{
    MakeGrid(true);
    GfxDrawStats ignored = {};
    const std::vector<Pixel> reference = RenderCounting(MakeCamera(ColorRGBAf(0, 0, 1, 1)), ignored);
    ClearScene();

    // One combined mesh in world space, a sub-mesh a quad, as a static batch leaves it.
    Mesh& combined = *Track(CreateObjectFromCode<Mesh>());
    std::vector<Vector3f> corners;
    const float half = 0.5f * kQuadScale;
    for (int i = 0; i < kGrid * kGrid; ++i)
    {
        const Vector3f p = GridPosition(i);
        corners.push_back(Vector3f(p.x - half, p.y - half, 0));
        corners.push_back(Vector3f(p.x + half, p.y - half, 0));
        corners.push_back(Vector3f(p.x + half, p.y + half, 0));
        corners.push_back(Vector3f(p.x - half, p.y + half, 0));
    }
    combined.SetVertices(corners.data(), uint32_t(corners.size()));
    combined.SetSubMeshCount(kGrid * kGrid, false);
    for (int i = 0; i < kGrid * kGrid; ++i)
    {
        const uint32_t v = uint32_t(4 * i);
        const uint32_t triangles[6] = {v, v + 2, v + 1, v, v + 3, v + 2};
        ASSERT_TRUE(combined.SetIndices(triangles, 6, i, kPrimitiveTriangles));
    }
    combined.RecalculateBounds();
    Material* red = Opaque(ColorRGBAf(1, 0, 0, 1));
    std::vector<Material*> materials(kGrid * kGrid, red);
    MeshRenderer& renderer = MakeQuad("Combined", Vector3f(0, 0, 0), materials);
    renderer.SetMeshID(combined.GetInstanceID());
    renderer.SetStaticBatchInfo(0, kGrid * kGrid);
    const std::vector<Pixel> pixels = Render(MakeCamera(ColorRGBAf(0, 0, 1, 1)));
    EXPECT_EQ(100 * 16, CountPixels(pixels, kRed));
    EXPECT_TRUE(reference == pixels);
}

TEST_F(BatchRenderingPixelTest, ALoneQuadAndMirroredQuadsDrawThroughTheirOwnDraw)
{
    Material* red = Opaque(ColorRGBAf(1, 0, 0, 1));
    MakeQuad("Alone", GridPosition(0), {red}, kQuadScale);
    GfxDrawStats added = {};
    std::vector<Pixel> pixels = RenderCounting(MakeCamera(ColorRGBAf(0, 0, 1, 1)), added);
    EXPECT_EQ(0, added.dynamicBatches);
    EXPECT_EQ(16, CountPixels(pixels, kRed));
    ClearScene();

    // A mirroring transform flips the winding, which a batch in world space cannot keep per mesh.
    for (int i = 0; i < 3; ++i)
    {
        MeshRenderer& mirrored = MakeQuad("Mirrored", GridPosition(i), {red});
        mirrored.GetGameObject().GetTransformPtr()->SetLocalScale(Vector3f(-kQuadScale, kQuadScale, 1));
    }
    pixels = RenderCounting(MakeCamera(ColorRGBAf(0, 0, 1, 1)), added);
    EXPECT_EQ(0, added.dynamicBatches);
    EXPECT_EQ(3 * 16, CountPixels(pixels, kRed));
}

TEST_F(BatchRenderingPixelTest, ContiguousStaticSubMeshesMergeIntoOneRangeAndAGapStartsAnother)
{
    Mesh& combined = *Track(CreateObjectFromCode<Mesh>());
    std::vector<Vector3f> corners;
    const float half = 0.5f * kQuadScale;
    for (int i = 0; i < 5; ++i)
    {
        const Vector3f p = GridPosition(i);
        corners.push_back(Vector3f(p.x - half, p.y - half, 0));
        corners.push_back(Vector3f(p.x + half, p.y - half, 0));
        corners.push_back(Vector3f(p.x + half, p.y + half, 0));
        corners.push_back(Vector3f(p.x - half, p.y + half, 0));
    }
    combined.SetVertices(corners.data(), uint32_t(corners.size()));
    combined.SetSubMeshCount(5, false);
    for (int i = 0; i < 5; ++i)
    {
        const uint32_t v = uint32_t(4 * i);
        const uint32_t triangles[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        ASSERT_TRUE(combined.SetIndices(triangles, 6, i, kPrimitiveTriangles));
    }
    combined.UploadMeshData(false);
    Material* red = Opaque(ColorRGBAf(1, 0, 0, 1));
    struct RangeCase
    {
        std::vector<uint32_t> subMeshes;
        int32_t draws;
    };
    const RangeCase cases[] = {{{0, 1, 2, 3, 4}, 1}, {{0, 1, 3, 4}, 2}, {{4, 3}, 2}};
    for (const RangeCase& c : cases)
    {
        SCOPED_TRACE(c.subMeshes.size());
        ClearTarget(ColorRGBAf(0, 0, 1, 1));
        const int32_t channels = ApplyPassWithIdentityView(*red);
        ASSERT_GE(channels, 0);
        MeshDrawBuffers buffers;
        ASSERT_TRUE(combined.GetMeshBuffers(buffers, uint32_t(channels)));
        std::vector<BatchInstanceData> entries;
        for (uint32_t subMesh : c.subMeshes)
            entries.push_back(BatchInstanceData{0, subMesh, {}});
        const SharedMeshData& data = combined.GetSharedMeshData();
        Matrix4x4f identity;
        identity.SetIdentity();
        const int32_t before = m_Device->GetFrameStats().GetDrawStats().drawCalls;
        DrawStaticBatch(*m_Device, identity, data.m_SubMeshes.data(), uint32_t(data.m_SubMeshes.size()), buffers,
                        entries.data(), uint32_t(entries.size()));
        EXPECT_EQ(c.draws, m_Device->GetFrameStats().GetDrawStats().drawCalls - before);
        const std::vector<Pixel> pixels = CaptureAll();
        EXPECT_EQ(int(c.subMeshes.size()) * 16, CountPixels(pixels, kRed));
        // Quad 2 lies at pixels 16 to 19 of the bottom row of quads.
        const bool second = std::find(c.subMeshes.begin(), c.subMeshes.end(), 2u) != c.subMeshes.end();
        EXPECT_EQ(second ? kRed : kBlue, At(pixels, 17, 5));
    }
}

TEST(BatchRendering, TextureChannelsWidenToOneBlock)
{
    const uint32_t uv0 = 1u << 4, uv1 = 1u << 5, uv2 = 1u << 6;
    EXPECT_EQ(1u | uv0 | uv1 | uv2, WidenBatchChannels(1u | uv0 | uv2));
    EXPECT_EQ(3u, WidenBatchChannels(3u));
    EXPECT_EQ((1u << 3) | uv0 | (1u << 12), WidenBatchChannels((1u << 3) | uv0 | (1u << 12)));
}

// A geometry job takes an equal share of a chunk's 32,000 indices per worker, but never fewer than 4,000.
TEST(BatchRendering, TheIndexThresholdFollowsTheWorkers)
{
    const std::pair<int32_t, uint32_t> cases[] = {{0, 32000}, {1, 32000}, {4, 8000}, {8, 4000}, {16, 4000}};
    for (const auto& [workers, threshold] : cases)
        EXPECT_EQ(threshold, GetDynamicBatchIndexThreshold(workers)) << workers;
}

struct DynamicBatchCase
{
    uint32_t vertices;
    uint32_t channels;
    int32_t indexFormat;
    uint32_t baseVertex;
    bool batchable;
};

// Meshes of different layouts join one batch when the shader reads only what they share: every other quad also
// has normals, texture coordinates and colours, which the flat-colour shader never reads, and the batch writes
// positions alone.
TEST_F(BatchRenderingPixelTest, MeshesWithChannelsTheShaderIgnoresShareOneBatchOfTheChannelsItReads)
{
    Mesh& rich = *Track(CreateObjectFromCode<Mesh>());
    const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const ColorRGBA32 colours[4] = {ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                    ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 255, 0, 255)};
    rich.SetVertices(corners, 4);
    rich.SetNormals(normals, 4);
    rich.SetUVs(0, uvs, 2, 4);
    rich.SetColors32(colours, 4);
    const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
    ASSERT_TRUE(rich.SetIndices(triangles, 6, 0, kPrimitiveTriangles));
    rich.RecalculateBounds();
    ASSERT_NE(rich.GetSharedMeshData().m_VertexData.GetStream(0).stride,
              QuadMesh().GetSharedMeshData().m_VertexData.GetStream(0).stride);
    EXPECT_EQ(1, ExpectBatchedGridAsDrawnOneByOne([&](int i) { return i % 2 == 1 ? &rich : nullptr; }).dynamicBatches);
}

TEST_F(BatchRenderingPixelTest, OnlySmallSixteenBitMeshesMayJoinADynamicBatch)
{
    const DynamicBatchCase cases[] = {
        {300, 1, kMeshIndexFormat16, 0, true},  {301, 1, kMeshIndexFormat16, 0, false},
        {225, 15, kMeshIndexFormat16, 0, true}, {226, 15, kMeshIndexFormat16, 0, false},
        {4, 1, kMeshIndexFormat32, 0, false},   {4, 1, kMeshIndexFormat16, 1, false},
    };
    for (const DynamicBatchCase& c : cases)
    {
        SCOPED_TRACE(c.vertices);
        Mesh& mesh = *Track(CreateObjectFromCode<Mesh>());
        std::vector<Vector3f> positions(c.vertices, Vector3f(0, 0, 0));
        mesh.SetVertices(positions.data(), c.vertices);
        mesh.SetIndexFormat(c.indexFormat);
        const uint32_t triangle[3] = {0, 1, 2};
        ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles));
        EXPECT_EQ(c.batchable, CanDynamicBatchMesh(mesh.GetSharedMeshData(), c.channels, c.vertices, c.baseVertex));
    }
    // No CPU copy of the indices: nothing to rebase.
    Mesh& empty = *Track(CreateObjectFromCode<Mesh>());
    const Vector3f three[3] = {};
    empty.SetVertices(three, 3);
    EXPECT_FALSE(CanDynamicBatchMesh(empty.GetSharedMeshData(), 1, 3, 0));
}
} // namespace
