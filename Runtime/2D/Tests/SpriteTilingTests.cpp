// Sliced and tiled sprite meshes: the 3 x 3 cell layout and its shrinking, tile counts (continuous and
// adaptive), the geometry the fill job writes, and the single quad of the failure path.

#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/SpriteTiling/SpriteTiling.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>

namespace
{
using namespace spritetest;

// Adds what the fill job needs to run and a helper that carries a mesh through preparing and
// filling. The global job queue is created only if none exists, and m_OwnQueue makes TearDown
// destroy only a queue created here.
class SpriteTilingTest : public SpriteTest
{
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        m_OwnQueue = !JobQueueExists();
        if (m_OwnQueue)
            JobQueue::CreateGlobal("Job", "Worker", 1);
    }
    void TearDown() override
    {
        if (m_OwnQueue)
            JobQueue::DestroyGlobal();
        SpriteTest::TearDown();
    }
    // A sprite of one unit square, 100 pixels at 100 pixels per unit, so a border of 25 pixels is
    // 0.25 units on each side.
    Sprite* Bordered(float border)
    {
        Texture2D* texture = NewOpaqueTexture(100, 100);
        return NewSprite(texture, Rectf(0, 0, 100, 100), Vector2f(0.5f, 0.5f), 100, Sprite::kMeshFullRect,
                         Vector4f(border, border, border, border));
    }
    // Prepares and fills a mesh; the counted record the caller releases.
    SharedMeshData* Build(const Sprite& sprite, const Vector2f& size, int32_t mode, bool adaptive, float threshold,
                          SpriteTilingData& data)
    {
        SharedMeshData* mesh = m_RenderData.GetWritableSharedData();
        // This reference belongs to the caller, who must release it. It keeps the mesh readable
        // after the build, whatever the tiling code does with its own reference.
        mesh->AddRef();
        // On failure the single quad is already in the mesh, so there is nothing to schedule.
        if (SpriteTiling::PrepareTilingMesh(mesh, size, mode, adaptive, sprite, data, threshold))
        {
            JobFence fence;
            EXPECT_TRUE(SpriteTiling::ScheduleTilingJob(fence, mode, data));
            // The job writes the vertices, so it has to finish before the mesh is read.
            CompleteFence(fence);
        }
        return mesh;
    }
    // Distinct tile widths of the quads whose left edge lies at or right of x.
    static std::vector<float> QuadWidths(const std::vector<Vector3f>& positions)
    {
        // Four vertices make a quad and the first two are the ends of its bottom edge. Each quad
        // adds one entry in mesh order, equal widths included.
        std::vector<float> widths;
        for (size_t q = 0; q + 3 < positions.size(); q += 4)
            widths.push_back(positions[q + 1].x - positions[q].x);
        return widths;
    }

    SpriteRenderData m_RenderData;
    bool m_OwnQueue = false;
};

TEST_F(SpriteTilingTest, SlicedLayoutsKeepTheBordersAndDropEmptyCells)
{
    Sprite* sprite = Bordered(25);
    struct Case
    {
        Vector2f size;
        int32_t sections;
        float leftWidth, centreWidth, centreHeight;
    };
    // At 3 x 2 the borders leave 3 - 0.5 = 2.5 by 2 - 0.5 = 1.5 for the centre. At a width of 0.3
    // the two side borders need 0.5, so each shrinks to 0.15 and the centre column has no width;
    // its three cells are dropped and six remain.
    const Case cases[] = {{{3, 2}, 9, 0.25f, 2.5f, 1.5f}, {{0.3f, 2}, 6, 0.15f, 0, 1.5f}};
    for (const Case& c : cases)
    {
        SpriteTilingData data;
        SharedMeshData* mesh = Build(*sprite, c.size, SpriteTiling::kDrawModeSliced, false, 0, data);
        EXPECT_EQ(c.sections, data.sectionCount);
        // A sliced cell is a single quad, so nine sections give 36 vertices and 54 indices.
        EXPECT_EQ(uint32_t(4 * c.sections), mesh->GetVertexCount());
        EXPECT_EQ(size_t(6 * c.sections), mesh->m_IndexBuffer.size() / 2);
        EXPECT_FLOAT_EQ(c.leftWidth, data.sections[0].drawnSize.x);
        // The axes shrink separately: a height of 2 has room for both borders, so the bottom one
        // keeps 0.25 even when the width is squeezed.
        EXPECT_FLOAT_EQ(0.25f, data.sections[0].drawnSize.y);
        // Cell 4 is the middle of the grid. It is found by its cell index because dropped cells
        // shift the places in the section array.
        bool centreFound = false;
        for (int32_t i = 0; i < data.sectionCount; ++i)
            if (data.sections[i].cellIndex == 4)
            {
                centreFound = true;
                EXPECT_FLOAT_EQ(c.centreWidth, data.sections[i].drawnSize.x);
                EXPECT_FLOAT_EQ(c.centreHeight, data.sections[i].drawnSize.y);
            }
        EXPECT_EQ(c.centreWidth > 0, centreFound);
        // The quads cover the drawn rectangle around the pivot.
        const std::vector<Vector3f> positions = Positions(*mesh);
        float minX = 1e9f, maxX = -1e9f;
        for (const Vector3f& p : positions)
        {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
        EXPECT_FLOAT_EQ(-c.size.x / 2, minX);
        EXPECT_FLOAT_EQ(c.size.x / 2, maxX);
        EXPECT_TRUE(IsSpriteGeometryComplete(*mesh));
        mesh->Release();
    }

    // Without borders the eight outer cells are empty, and only the centre remains.
    SpriteTilingData plain;
    SharedMeshData* mesh = Build(*Bordered(0), Vector2f(2, 2), SpriteTiling::kDrawModeSliced, false, 0, plain);
    EXPECT_EQ(1, plain.sectionCount);
    EXPECT_EQ(4, plain.sections[0].cellIndex);
    mesh->Release();
}

TEST_F(SpriteTilingTest, ContinuousTilesKeepTheirSizeAndTheLastShowsWhatFits)
{
    // Borders of 25 pixels leave a centre source of 0.5 units.
    Sprite* sprite = Bordered(25);
    SpriteTilingData data;
    SharedMeshData* mesh = Build(*sprite, Vector2f(1.75f, 1.0f), SpriteTiling::kDrawModeTiled, false, 0, data);
    // Centre drawn 1.25 wide over a 0.5 source: columns 0.5, 0.5, 0.25.
    int32_t centre = -1;
    for (int32_t i = 0; i < data.sectionCount; ++i)
        if (data.sections[i].cellIndex == 4)
            centre = i;
    ASSERT_GE(centre, 0);
    EXPECT_FLOAT_EQ(1.25f, data.sections[centre].drawnSize.x);
    const std::vector<Vector3f> positions = Positions(*mesh);
    const std::vector<Vector2f> uvs = UVs(*mesh);
    // Sections before the centre: bottom row (3 cells, one quad each, the bottom centre tiled 3 x 1).
    std::vector<float> widths;
    std::vector<float> uSpans;
    // The centre covers x from -0.625 to 0.625 and y from -0.25 to 0.25. Testing each quad's
    // bottom left corner keeps the columns starting at -0.625, -0.125 and 0.375 and leaves out the
    // right border, which starts at 0.625.
    for (size_t q = 0; q + 3 < positions.size(); q += 4)
        if (positions[q].y >= -0.25f && positions[q].y < 0.25f && positions[q].x > -0.63f && positions[q].x < 0.62f)
        {
            widths.push_back(positions[q + 1].x - positions[q].x);
            uSpans.push_back(uvs[q + 1].x - uvs[q].x);
        }
    // The centre is 0.5 high over a source of 0.5, so there is one row and three quads in all.
    ASSERT_EQ(3u, widths.size());
    EXPECT_FLOAT_EQ(0.5f, widths[0]);
    EXPECT_FLOAT_EQ(0.5f, widths[1]);
    EXPECT_FLOAT_EQ(0.25f, widths[2]);
    EXPECT_NEAR(uSpans[0] / 2, uSpans[2], 1e-6f) << "the last tile shows the left half of the centre texture";
    mesh->Release();
}

TEST_F(SpriteTilingTest, AdaptiveTilesStretchAWholeNumberChosenByTheThreshold)
{
    Sprite* sprite = Bordered(0);
    struct Case
    {
        float threshold;
        int tiles;
    };
    // A width of 2.3 over a one-unit tile leaves a remainder of 0.3. That is below a threshold of
    // 0.5, so two tiles stretch to 1.15 each; it is above 0.2, so a third is added and each is
    // about 0.767 wide.
    for (const Case& c : {Case{0.5f, 2}, Case{0.2f, 3}})
    {
        SpriteTilingData data;
        SharedMeshData* mesh =
            Build(*sprite, Vector2f(2.3f, 1.0f), SpriteTiling::kDrawModeTiled, true, c.threshold, data);
        ASSERT_EQ(uint32_t(4 * c.tiles), mesh->GetVertexCount()) << c.threshold;
        for (float width : QuadWidths(Positions(*mesh)))
            EXPECT_NEAR(2.3f / float(c.tiles), width, 1e-5f) << c.threshold;
        const std::vector<Vector2f> uvs = UVs(*mesh);
        EXPECT_FLOAT_EQ(1.0f, uvs[1].x - uvs[0].x) << "every tile shows the whole texture";
        mesh->Release();
    }
}

TEST_F(SpriteTilingTest, TooLargeOrEmptyLayoutsGiveOneQuadAndNegativeSizesMovePlacement)
{
    Sprite* sprite = Bordered(0);
    {
        LogCapture log;
        SpriteTilingData data;
        SharedMeshData* mesh = m_RenderData.GetWritableSharedData();
        mesh->AddRef();
        // One-unit tiles over 300 x 300 make 90000 quads, and at four vertices and six indices
        // each that gives the numbers in the message. 16-bit indices cannot address so many
        // vertices.
        EXPECT_FALSE(SpriteTiling::PrepareTilingMesh(mesh, Vector2f(300, 300), SpriteTiling::kDrawModeTiled, false,
                                                     *sprite, data, 0));
        EXPECT_EQ(1, log.Count("Cannot generate 9 slice most likely because the size is too big. Requires 360000 "
                               "vertices and 540000 indices"));
        EXPECT_EQ(4u, mesh->GetVertexCount());
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 3, 1, 2, 3}), Indices(*mesh));
        // The one quad spans the whole requested size around the centred pivot, so its top right
        // corner lies at 300 / 2 on both axes.
        EXPECT_EQ(Vector3f(150, 150, 0), Positions(*mesh)[2]);
        EXPECT_EQ(2, mesh->GetRefCount()) << "the handed reference was dropped: the render data's and ours remain";
        mesh->Release();
    }
    {
        LogCapture log;
        SpriteTilingData data;
        SharedMeshData* mesh = m_RenderData.GetWritableSharedData();
        mesh->AddRef();
        // An empty size also returns false, but with no sections and a quad collapsed onto the
        // pivot.
        EXPECT_FALSE(SpriteTiling::PrepareTilingMesh(mesh, Vector2f(0, 0), SpriteTiling::kDrawModeSliced, false,
                                                     *sprite, data, 0));
        EXPECT_EQ(0u, log.Entries().size()) << "silently";
        EXPECT_EQ(0, data.sectionCount);
        for (const Vector3f& p : Positions(*mesh))
            EXPECT_EQ(Vector3f(0, 0, 0), p);
        mesh->Release();
    }
    Sprite* bordered = Bordered(25);
    SpriteTilingData forward, mirrored;
    SharedMeshData* a = Build(*bordered, Vector2f(3, 2), SpriteTiling::kDrawModeSliced, false, 0, forward);
    // The comparison below reads only the layout data, so the mesh can go at once.
    a->Release();
    SharedMeshData* b = Build(*bordered, Vector2f(-3, 2), SpriteTiling::kDrawModeSliced, false, 0, mirrored);
    ASSERT_EQ(forward.sectionCount, mirrored.sectionCount);
    // With a centred pivot a width of 3 starts at -1.5 and runs to 1.5, while -3 starts at 1.5 and
    // runs back to -1.5. Both cover the same range, so every section must match in size and x
    // position.
    for (int32_t i = 0; i < forward.sectionCount; ++i)
    {
        EXPECT_EQ(forward.sections[i].drawnSize, mirrored.sections[i].drawnSize) << "the cells are not mirrored";
        EXPECT_FLOAT_EQ(forward.sections[i].position.x, mirrored.sections[i].position.x)
            << "placed over [origin + size, origin]";
    }
    b->Release();
}
} // namespace
