/*
 * Checks canvas batching step by step on hand-made instructions: the depth sort, the reasons that
 * break a batch, the split into batches and draws, the property sheets, and the vertices and
 * indices written at the end. Most cases feed flat rectangles to the sort or straight to batch
 * generation, whose results stay in the fixture's batch data. The geometry cases build items by
 * hand around a real mesh and also follow its reference count, because writing an item uses up the
 * reference it holds.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "Modules/UI/CanvasBatching.h"
#include "Modules/UI/Tests/UITestSupport.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
using namespace UI;

// A flat batch instruction over a rectangle of canvas space.
BatchInstruction Flat(int32_t index, int32_t material, int32_t texture, float x0, float y0, float x1, float y1,
                      uint32_t vertices = 4, uint32_t indices = 6)
{
    BatchInstruction bi;
    // The instruction starts as all zero bytes, so a test that sets one field knows that clipping,
    // nesting and alpha flags are otherwise off.
    std::memset(static_cast<void*>(&bi), 0, sizeof(bi));
    bi.index = index;
    bi.material = material;
    bi.texture = texture;
    // With the maxima negated, overlap is one lane-by-lane "less than" of one element's rectA
    // against the other's rectB. For x ranges 0 to 10 and 5 to 15, 0 < 15 and -10 < -5 both hold;
    // for 0 to 10 and 10 to 20, -10 < -10 fails, so touching edges stay apart.
    const float a[4] = {x0, y0, -x1, -y1};
    const float b[4] = {x1, y1, -x0, -y0};
    std::memcpy(bi.rectA, a, 16);
    std::memcpy(bi.rectB, b, 16);
    bi.bounds = CanvasBounds{Vector3f(x0, y0, 0), Vector3f(x1, y1, 0)};
    bi.color = ColorRGBAf(1, 1, 1, 1);
    bi.inheritedAlpha = 1;
    bi.subMesh.vertexCount = vertices;
    bi.subMesh.indexCount = indices;
    bi.transform.SetIdentity();
    bi.flat = 1;
    bi.valid = 1;
    return bi;
}

// Runs the sort and reports each instruction by the index it was given, so an expected list reads
// as the drawing order of the original elements.
std::vector<int32_t> SortedIndices(const std::vector<BatchInstruction>& in, int32_t bucket = 120)
{
    std::vector<BatchInstruction> out(in.size());
    SortBatchInstructions(in.data(), int32_t(in.size()), out.data(), bucket);
    std::vector<int32_t> order;
    for (const BatchInstruction& bi : out)
        order.push_back(bi.index);
    return order;
}

class CanvasBatchingTest : public CanvasTest
{
protected:
    void TearDown() override
    {
        m_Batches.Release();
        CanvasTest::TearDown();
    }
    // Batches of sorted instructions; the items are returned.
    std::vector<BatchItem> Generate(const std::vector<BatchInstruction>& sorted, bool linear = false)
    {
        std::vector<BatchItem> items(sorted.size());
        // The counts go back to zero but the draws themselves stay, so a second run meets the
        // property sheets of the first. The sheet test depends on that.
        m_Batches.batches.resize_uninitialized(0);
        m_Batches.drawsUsed = 0;
        GenerateBatches(m_Batches, sorted.data(), items.data(), int32_t(sorted.size()), linear);
        return items;
    }
    CanvasBatchData m_Batches;
};

// Elements sort by depth first, then by state. In the third case the x ranges 0 to 10, 5 to 15 and
// 12 to 20 form a chain of overlaps with differing textures, so the depths rise 0, 1, 2. In the
// last, had B been raised to depth 1, C at depth 0 would come before it and the order would be 0,
// 2, 1.
TEST_F(CanvasBatchingTest, TheDepthSortLetsElementsThatDoNotOverlapShareADraw)
{
    // A (texture 1), B (texture 2), C (texture 1) side by side, one material: A and C may draw together.
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1}),
              SortedIndices({Flat(0, 5, 1, 0, 0, 10, 10), Flat(1, 5, 2, 20, 0, 30, 10), Flat(2, 5, 1, 40, 0, 50, 10)}));
    // Touching edges do not overlap either.
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1}),
              SortedIndices({Flat(0, 5, 1, 0, 0, 10, 10), Flat(1, 5, 2, 10, 0, 20, 10), Flat(2, 5, 1, 20, 0, 30, 10)}));
    // Overlaps keep the hierarchy order where the state differs.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}),
              SortedIndices({Flat(0, 5, 1, 0, 0, 10, 10), Flat(1, 5, 2, 5, 0, 15, 10), Flat(2, 5, 1, 12, 0, 20, 10)}));
    // An element that could batch with all it overlaps keeps their depth: B sorts before C.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}),
              SortedIndices({Flat(0, 5, 1, 0, 0, 10, 10), Flat(1, 5, 1, 5, 0, 15, 10), Flat(2, 6, 1, 40, 0, 50, 10)}));
}

// Element 1 acts as a fence. Sorted by material with the others at one depth it would leave its
// place, with material 0 going before them and material 9 behind, and elements 2 and 3 would move
// across it.
TEST_F(CanvasBatchingTest, MarkersAndRaisedElementsKeepTheirPlaceWhateverTheOverlaps)
{
    std::vector<BatchInstruction> in = {Flat(0, 5, 1, 0, 0, 10, 10), Flat(1, 0, 0, 100, 100, 110, 110),
                                        Flat(2, 5, 1, 200, 0, 210, 10), Flat(3, 5, 1, 300, 0, 310, 10)};
    in[1].nestedCanvas = 1;
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), SortedIndices(in));
    in[1].nestedCanvas = 0;
    in[1].flat = 0;
    in[1].material = 9;
    // The raised element does not overlap anything and still sorts between them.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), SortedIndices(in));
}

// The bucket of 1 makes the huge rectangle span as many cells as possible: about 2e30 on each
// axis, far beyond what a 32-bit cell number can hold.
TEST_F(CanvasBatchingTest, RectanglesThatAreNotNumbersOrHugeStillSort)
{
    // Stored geometry is not trusted: a rectangle of NaN covers no cell, one of 1e30 a bounded run of cells.
    std::vector<BatchInstruction> in = {Flat(0, 5, 1, 0, 0, 10, 10), Flat(1, 5, 2, NAN, NAN, NAN, NAN),
                                        Flat(2, 5, 2, -1e30f, -1e30f, 1e30f, 1e30f), Flat(3, 5, 1, 0, 0, 10, 10)};
    // Nothing overlaps element 0 but element 3 (which batches with it): all at depth 0, by texture.
    EXPECT_EQ((std::vector<int32_t>{0, 3, 1, 2}), SortedIndices(in, 1));
}

TEST_F(CanvasBatchingTest, TheBreakReasonsAreCheckedInOrder)
{
    const BatchInstruction a = Flat(0, 5, 1, 0, 0, 1, 1);
    struct Case
    {
        // Lambdas without captures convert to this plain function pointer. Each changes a single
        // field of a copy of a, so the reason returned belongs to that field alone.
        void (*change)(BatchInstruction&);
        int32_t reason;
    };
    // The last two rows must not break: a differing alphaTexture is no reason, and a differing
    // clipRect does not count while clipping is off on both sides.
    const Case cases[] = {
        {[](BatchInstruction&) {}, 0},
        {[](BatchInstruction& b) { b.flat = 0; }, 1},
        {[](BatchInstruction& b) { b.nestedCanvas = 1; }, 2},
        {[](BatchInstruction& b) { b.material = 6; }, 4},
        {[](BatchInstruction& b) { b.rectClipping = 1; }, 8},
        {[](BatchInstruction& b) { b.texture = 2; }, 16},
        {[](BatchInstruction& b) { b.alphaOnlyTexture = 1; }, 32},
        {[](BatchInstruction& b) { b.alphaTexture = 7; }, 0},
        {[](BatchInstruction& b) { b.clipRect[0] = 3; }, 0},
    };
    for (const Case& c : cases)
    {
        BatchInstruction b = a;
        c.change(b);
        EXPECT_EQ(c.reason, BatchBreakReason(a, b));
    }
    BatchInstruction clipped = a;
    clipped.rectClipping = 1;
    BatchInstruction near = clipped;
    // Clip rectangles compare with a tolerance: a difference of 0.0000005 still batches, one of
    // 0.00001 does not.
    near.clipRect[2] += 0.0000005f;
    EXPECT_EQ(0, BatchBreakReason(clipped, near));
    near.clipRect[2] = clipped.clipRect[2] + 0.00001f;
    EXPECT_EQ(64, BatchBreakReason(clipped, near));
    // Any comparison with NaN is false, so a check of the form "difference above the tolerance"
    // would let this pair batch. It has to count as a difference.
    near.clipRect[2] = NAN;
    EXPECT_EQ(64, BatchBreakReason(clipped, near));
}

// Generate does not sort, so the instructions are batched exactly in the order listed here. The
// third element has the first one's texture but cannot join its draw across the second.
TEST_F(CanvasBatchingTest, BatchesSplitByMaterialAndDrawsByTextureClipAndSize)
{
    // Same material, B with another texture: one batch, three draws.
    Generate({Flat(0, 5, 1, 0, 0, 1, 1), Flat(1, 5, 2, 0, 0, 1, 1), Flat(2, 5, 1, 0, 0, 1, 1)});
    ASSERT_EQ(1u, m_Batches.batches.size());
    EXPECT_EQ(3, m_Batches.batches[0].drawCount);
    Generate({Flat(0, 5, 1, 0, 0, 1, 1), Flat(1, 5, 1, 0, 0, 1, 1), Flat(2, 5, 1, 0, 0, 1, 1)});
    ASSERT_EQ(1u, m_Batches.batches.size());
    EXPECT_EQ(1, m_Batches.batches[0].drawCount);
    // Three quads of 4 vertices and 6 indices each.
    EXPECT_EQ(12u, m_Batches.draws[0].range.vertexCount);
    EXPECT_EQ(18u, m_Batches.draws[0].range.indexCount);

    // A marker splits one material into two batches around it.
    std::vector<BatchInstruction> marked = {Flat(0, 5, 1, 0, 0, 1, 1), Flat(1, 0, 0, 0, 0, 1, 1),
                                            Flat(2, 5, 1, 0, 0, 1, 1)};
    marked[1].nestedCanvas = 1;
    Generate(marked);
    ASSERT_EQ(3u, m_Batches.batches.size());
    EXPECT_EQ(0, m_Batches.batches[0].nestedCanvas);
    EXPECT_EQ(1, m_Batches.batches[1].nestedCanvas);
    // The marker takes a batch of its own that draws nothing; it only holds the nested canvas's
    // place.
    EXPECT_EQ(0, m_Batches.batches[1].drawCount);
    EXPECT_EQ(5, m_Batches.batches[2].material);

    // 40000 and 30000 vertices cannot share a 16-bit draw.
    const std::vector<BatchItem> items =
        Generate({Flat(0, 5, 1, 0, 0, 1, 1, 40000, 60000), Flat(1, 5, 1, 0, 0, 1, 1, 30000, 45000)});
    ASSERT_EQ(1u, m_Batches.batches.size());
    // Together they would need 70000 vertices, more than 16-bit indices can address, though each
    // fits alone. The second draw starts at vertex 40000, and its indices count from there.
    ASSERT_EQ(2, m_Batches.batches[0].drawCount);
    EXPECT_EQ(40000u, m_Batches.draws[1].range.baseVertex);
    // Two bytes for each of the 60000 indices before it.
    EXPECT_EQ(2u * 60000u, m_Batches.draws[1].range.firstIndexByte);
    EXPECT_EQ(40000u, items[1].drawBaseVertex);
    // One instruction too large for any draw is dropped and the walk goes on.
    const std::vector<BatchItem> dropped =
        Generate({Flat(0, 5, 1, 0, 0, 1, 1, 70000, 6), Flat(1, 5, 1, 0, 0, 1, 1, 4, 6)});
    EXPECT_EQ(0, dropped[0].valid);
    EXPECT_EQ(1, dropped[1].valid);
    // The dropped instruction takes up no room: the next one starts at vertex 0, not 70000.
    EXPECT_EQ(0u, dropped[1].drawBaseVertex);
}

// The two instructions differ in clipping and in the alpha-only flag, so they give two draws whose
// sheets can be compared side by side.
TEST_F(CanvasBatchingTest, DrawSheetsCarryTextureAndClipping)
{
    std::vector<BatchInstruction> in = {Flat(0, 5, 3, 0, 0, 1, 1), Flat(1, 5, 3, 0, 0, 1, 1)};
    in[1].rectClipping = 1;
    const float clip[4] = {10, 20, 30, 40};
    std::memcpy(in[1].clipRect, clip, 16);
    in[1].alphaOnlyTexture = 1;
    Generate(in);
    ASSERT_EQ(2, m_Batches.drawsUsed);
    const CanvasShaderProperties& names = GetCanvasShaderProperties();
    const auto vector = [&](int draw, int32_t name)
    {
        const ShaderPropertySheet& sheet = *m_Batches.draws[size_t(draw)].sheet;
        const float* v = sheet.ValueAt<float>(uint32_t(sheet.FindPropertyOffset(name, kShaderPropVector)));
        return std::vector<float>(v, v + 4);
    };
    const float inf = INFINITY;
    // An unclipped draw gets an infinite rectangle, which no position falls outside.
    EXPECT_EQ((std::vector<float>{-inf, -inf, inf, inf}), vector(0, names.clipRect));
    // The instruction holds position and size, the sheet minimum and maximum corner: 10 + 30 = 40
    // and 20 + 40 = 60.
    EXPECT_EQ((std::vector<float>{10, 20, 40, 60}), vector(1, names.clipRect));
    // Added to the sampled colour, this lifts red, green and blue to white and leaves alpha to the
    // texture.
    EXPECT_EQ((std::vector<float>{1, 1, 1, 0}), vector(1, names.textureSampleAdd));
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), vector(0, names.textureSampleAdd));
    // A sheet still held elsewhere (a queued batch renderer) is replaced, not rewritten.
    ShaderPropertySheet* held = m_Batches.draws[0].sheet;
    // Stands in for the other holder. Generating again must give the draw a new sheet and drop its
    // own reference, which leaves the count at 1.
    held->AddRef();
    Generate(in);
    EXPECT_NE(held, m_Batches.draws[0].sheet);
    EXPECT_EQ(1, held->GetRefCount());
    held->Release();
}

TEST_F(CanvasBatchingTest, LinearColourSpaceConvertsTheItemColourButNotItsAlpha)
{
    BatchInstruction bi = Flat(0, 5, 1, 0, 0, 1, 1);
    bi.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    bi.inheritedAlpha = 0.5f;
    const std::vector<BatchItem> items = Generate({bi}, true);
    EXPECT_NEAR(0.214f, items[0].color.r, 0.001f);
    EXPECT_NEAR(0.214f, items[0].color.b, 0.001f);
    EXPECT_FLOAT_EQ(0.25f, items[0].color.a);
    EXPECT_FLOAT_EQ(1.0f, GammaToLinearSpace(1.0f));
    EXPECT_NEAR(std::pow(2.0f, 2.2f), GammaToLinearSpace(2.0f), 1e-4f);
}

// With no flags a vertex is 12 bytes of position, 4 of colour and 8 of uv0, 24 in all, and mask
// 0x19 has three bits set for them. Flag 1 adds 8 bytes; all five flags together add 52.
TEST_F(CanvasBatchingTest, VertexLayoutFollowsTheShaderChannelFlags)
{
    EXPECT_EQ(24u, GetCanvasVertexStride(0));
    EXPECT_EQ(0x19, GetCanvasVertexChannelMask(0));
    EXPECT_EQ(76u, GetCanvasVertexStride(31));
    EXPECT_EQ(0xFF, GetCanvasVertexChannelMask(31));
    EXPECT_EQ(32u, GetCanvasVertexStride(1));
}

TEST_F(CanvasBatchingTest, GeometryIsWrittenInCanvasSpaceWithIndicesFromTheDrawBase)
{
    // 30 quads: 120 vertices; quad 3's corner "b" (vertex 12) is index position 20.
    Mesh* mesh = NewQuadMesh(0, 0, 1, 1, 30);
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    ASSERT_EQ(12u, shared->GetIndex(20));
    std::vector<BatchItem> items(3);
    std::memset(static_cast<void*>(items.data()), 0, sizeof(BatchItem) * items.size());
    for (BatchItem& item : items)
    {
        // Each item owns one reference, which WriteBatchGeometry gives back. The count goes from 2
        // to 5 here, to 4 once the invalid item's is released, and to 2 after the write.
        shared->AddRef();
        item.mesh = shared;
        item.transform.SetIdentity();
        item.color = ColorRGBAf(1, 1, 1, 1);
        item.valid = 1;
    }
    // No indices, just vertices: this item moves the write position on, so that the next one
    // starts at vertex 100.
    items[0].vertexCount = 100;
    // Written at vertex 100 into a draw based at 64, from mesh vertex 10: 12 + 100 - 10 - 64 = 38.
    items[1].firstVertex = 10;
    items[1].vertexCount = 4;
    items[1].firstIndexByte = 2 * 20;
    items[1].indexCount = 1;
    items[1].drawBaseVertex = 64;
    items[1].transform.SetTranslate(Vector3f(5, 6, 0));
    items[1].color = ColorRGBAf(1, 0.5f, 1, 1);
    // An invalid item writes nothing and holds no reference.
    shared->Release();
    items[2].valid = 0;
    // Would land at vertices 104 to 107, past the end of the buffer below, if the item were not
    // skipped.
    items[2].vertexCount = 4;
    // Filled with a pattern, as the indices are, so that an untouched place can be told from a
    // written one.
    std::vector<uint8_t> vertices(24 * 104, 0xAB);
    std::vector<uint16_t> indices(2, 0xFFFF);
    WriteBatchGeometry(items.data(), int32_t(items.size()), vertices.data(), indices.data(), 0, false);
    EXPECT_EQ(38, indices[0]);
    EXPECT_EQ(0xFFFF, indices[1]);
    const uint8_t* v = vertices.data() + 24 * 100;
    float position[3];
    std::memcpy(position, v, 12);
    const Vector3f source = shared->m_VertexData.GetChannelPointer(kVertexChannelPosition, 10).data != nullptr
                                ? *reinterpret_cast<const Vector3f*>(
                                      shared->m_VertexData.GetChannelPointer(kVertexChannelPosition, 10).data)
                                : Vector3f(0, 0, 0);
    EXPECT_FLOAT_EQ(source.x + 5, position[0]);
    EXPECT_FLOAT_EQ(source.y + 6, position[1]);
    // The mesh's white times the item colour; uv0 from the mesh.
    EXPECT_EQ(255, v[12]);
    // Green 0.5 of the item colour times the mesh's 255, rounded.
    EXPECT_EQ(128, v[13]);
    EXPECT_EQ(255, v[15]);
    float uv[2];
    std::memcpy(uv, v + 16, 8);
    EXPECT_FLOAT_EQ(0.5f, uv[0]);
    // Every valid item released its reference: the mesh's and ours are left.
    EXPECT_EQ(2, shared->GetRefCount());
    shared->Release();
}

// The quad has vertices 0 to 3 and the item asks for 2 to 7. Output vertex 5 stands for mesh
// vertex 7, which does not exist: its position must come out as zero, not as whatever lies behind
// the mesh's data.
TEST_F(CanvasBatchingTest, SubMeshesReachingPastTheVerticesReadNothingBeyond)
{
    Mesh* mesh = NewQuadMesh(0, 0, 1, 1);
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    BatchItem item;
    std::memset(static_cast<void*>(&item), 0, sizeof(item));
    item.mesh = shared;
    item.valid = 1;
    item.firstVertex = 2;
    item.vertexCount = 6;
    item.transform.SetIdentity();
    item.color = ColorRGBAf(1, 1, 1, 1);
    shared->AddRef();
    std::vector<uint8_t> vertices(24 * 6, 0xAB);
    uint16_t index = 0;
    WriteBatchGeometry(&item, 1, vertices.data(), &index, 0, false);
    float last[3];
    std::memcpy(last, vertices.data() + 24 * 5, 12);
    EXPECT_EQ(0.0f, last[0]);
    EXPECT_EQ(255, vertices[24 * 5 + 12]) << "white where there is no colour";
    shared->Release();
}

// The count is 2 after acquiring and 3 with the item's reference; the call must bring it back to 2
// even with nowhere to write.
TEST_F(CanvasBatchingTest, MissingOutputsStillReleaseTheReferences)
{
    Mesh* mesh = NewQuadMesh(0, 0, 1, 1);
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    shared->AddRef();
    BatchItem item;
    std::memset(static_cast<void*>(&item), 0, sizeof(item));
    item.mesh = shared;
    item.valid = 1;
    item.vertexCount = 4;
    WriteBatchGeometry(&item, 1, nullptr, nullptr, 0, false);
    EXPECT_EQ(2, shared->GetRefCount()) << "the mesh's and ours";
    shared->Release();
}
} // namespace
