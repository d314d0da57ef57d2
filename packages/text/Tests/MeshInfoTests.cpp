// Text mesh buffers: the caps of flat and volumetric buffers, the quad and box index patterns, growing and
// shrinking with the upload order an engine mesh accepts, clearing and reordering quads.

#include "ScriptAPI/Core/Mesh.h"
#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/core/RGX_MeshInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using namespace Zorva::Text;
using ZorvaEngine::Vector3;

// The helpers number the quads through their positions, so a test can tell which quad ended up
// where, and compare a buffer with what its mesh really received.
class MeshInfoTest : public texttest::TextAssetTest
{
protected:
    // With a null mesh the constructor makes one itself, which is handed to Kept because the
    // buffer alone would not destroy it.
    RGX_MeshInfo Buffer(int32_t quads, bool volumetric = false)
    {
        RGX_MeshInfo info(nullptr, quads, volumetric);
        Kept(info.mesh);
        return info;
    }
    // Quad q's four positions at (q, corner, 0).
    static void MarkQuads(RGX_MeshInfo& info, int32_t quads)
    {
        for (int32_t q = 0; q < quads; ++q)
            for (int32_t k = 0; k < 4; ++k)
                (*info.positions)[q * 4 + k] = Vector3(float(q), float(k), 0);
        // Clearing and reordering go by this count, so it has to match the quads marked: 5 quads
        // give 20.
        info.usedVertexCount = quads * 4;
    }
    static std::vector<int32_t> QuadOrder(const RGX_MeshInfo& info, int32_t quads)
    {
        // Reads the x of each quad's first corner, which MarkQuads set to the quad's original
        // number.
        std::vector<int32_t> order;
        for (int32_t q = 0; q < quads; ++q)
            order.push_back(int32_t((*info.positions)[q * 4].x));
        return order;
    }
    // A mesh that refuses an array logs an error and carries on, so the tests look for refusals in
    // the log.
    int32_t Errors() const
    {
        int32_t errors = 0;
        for (const LogCapture::Entry& entry : m_Log->Entries())
            errors += entry.type == kLogTypeError;
        return errors;
    }
    // The mesh holds exactly the buffer's positions and indices.
    static void ExpectUploaded(const RGX_MeshInfo& info)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The positions are
        // compared by y, the corner number after MarkQuads.
        Tarvik::Array<Vector3>* vertices = info.mesh->get_vertices();
        Tarvik::Array<int32_t>* indices = info.mesh->GetIndices(0);
        ASSERT_EQ(info.positions->Length(), vertices->Length());
        ASSERT_EQ(info.indices->Length(), indices->Length());
        for (int32_t i = 0; i < indices->Length(); ++i)
            ASSERT_EQ((*info.indices)[i], (*indices)[i]) << i;
        for (int32_t i = 0; i < vertices->Length(); ++i)
            ASSERT_EQ((*info.positions)[i].y, (*vertices)[i].y) << i;
    }
};

TEST_F(MeshInfoTest, BuffersAreCappedBelowTheSixteenBitIndexRange)
{
    RGX_MeshInfo flat = Buffer(20000);
    // 20000 quads would need 80000 vertices. The cap is 16383 quads: 16383 * 4 = 65532 vertices
    // and 16383 * 6 = 98298 indices. One more quad would make 65536 vertices.
    EXPECT_EQ(65532, flat.positions->Length());
    EXPECT_EQ(98298, flat.indices->Length());
    for (int32_t channel : {flat.normals->Length(), flat.tangents->Length(), flat.texCoords0->Length(),
                            flat.texCoords1->Length(), flat.colors->Length()})
        EXPECT_EQ(65532, channel);
    RGX_MeshInfo volumetric = Buffer(20000, true);
    // A box takes 8 vertices and 36 indices, so the cap is 8191 boxes with 65528 vertices; 8192
    // would reach 65536.
    EXPECT_EQ(8191 * 8, volumetric.positions->Length());
    EXPECT_EQ(8191 * 36, volumetric.indices->Length());
    EXPECT_EQ(0, Errors());
    // The flat-only constructor caps the same.
    RGX_MeshInfo plain(nullptr, 20000);
    Kept(plain.mesh);
    EXPECT_EQ(65532, plain.positions->Length());
}

TEST_F(MeshInfoTest, QuadsAndBoxesTakeTheirIndexPatternsAndDefaults)
{
    RGX_MeshInfo flat = Buffer(2);
    // The second quad starts at vertex 4 and index 6. Its two triangles, 4-5-6 and 6-7-4, share
    // the diagonal from 4 to 6.
    const int32_t quad[] = {4, 5, 6, 6, 7, 4};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(quad[i], (*flat.indices)[6 + i]) << i;
    const ZorvaEngine::Color32 white(255, 255, 255, 255);
    EXPECT_EQ(0, std::memcmp(&white, &(*flat.colors)[7], 4));
    EXPECT_EQ(Vector3(0, 0, -1), (*flat.normals)[7]);
    EXPECT_EQ(ZorvaEngine::Vector4(-1, 0, 0, 1), (*flat.tangents)[7]);
    EXPECT_EQ(0, flat.usedVertexCount);
    ExpectUploaded(flat);

    RGX_MeshInfo box = Buffer(2, true);
    // Six faces of two triangles each, as offsets from the box's first vertex. The second box
    // starts at vertex 8 and index 36, so offset 6 becomes index 14.
    const int32_t offsets[] = {0, 1, 2, 2, 3, 0, 4, 5, 1, 1, 0, 4, 3, 2, 6, 6, 7, 3,
                               1, 5, 6, 6, 2, 1, 4, 0, 3, 3, 7, 4, 7, 6, 5, 5, 4, 7};
    for (int32_t i = 0; i < 36; ++i)
        EXPECT_EQ(8 + offsets[i], (*box.indices)[36 + i]) << i;
}

TEST_F(MeshInfoTest, ResizingKeepsContentsAndUploadsInAnOrderTheMeshAccepts)
{
    RGX_MeshInfo info = Buffer(100);
    MarkQuads(info, 100);
    // Shrinking: the indices go first, else the mesh would refuse the smaller vertex array.
    info.Resize(10);
    EXPECT_EQ(40, info.positions->Length());
    EXPECT_EQ(60, info.indices->Length());
    // Vertex 36 is the first corner of quad 9, the last one kept, so its x is still 9.
    EXPECT_EQ(9.0f, (*info.positions)[36].x);
    ExpectUploaded(info);
    EXPECT_EQ(0, Errors());
    // Growing: the vertices first; new quads get defaults and their pattern, zero colours.
    info.Resize(100);
    EXPECT_EQ(400, info.positions->Length());
    EXPECT_EQ(9.0f, (*info.positions)[36].x);
    EXPECT_EQ(Vector3(0, 0, -1), (*info.normals)[399]);
    // Index 594 is the first of quad 99 (99 * 6), and points to that quad's first vertex, 99 * 4 =
    // 396.
    EXPECT_EQ(396, (*info.indices)[594]);
    // Unlike the constructor, which fills the colours with white, growing leaves the new ones at
    // zero.
    EXPECT_EQ(0, (*info.colors)[399].a);
    ExpectUploaded(info);
    EXPECT_EQ(0, Errors());
    // The mesh that is passed is reused and cleared.
    RGX_MeshInfo reused(info.mesh, 3);
    EXPECT_EQ(info.mesh, reused.mesh);
    ExpectUploaded(reused);
}

TEST_F(MeshInfoTest, ClearingZeroesPositionsAndNeverAllocatedBuffersStayAlone)
{
    // A default-constructed buffer has no arrays, and both forms of Clear must cope with that.
    RGX_MeshInfo never;
    never.Clear();
    never.Clear(true);
    EXPECT_EQ(nullptr, never.positions);

    RGX_MeshInfo info = Buffer(3);
    MarkQuads(info, 3);
    info.usedVertexCount = 4;
    // Clears from usedVertexCount on: with 4 in use, vertex 1 keeps its y of 1 and vertex 5
    // becomes zero.
    info.ClearUnused();
    EXPECT_EQ(1.0f, (*info.positions)[1].y);
    EXPECT_EQ(Vector3(0, 0, 0), (*info.positions)[5]);
    // Here the start is given, so vertex 2 is cleared although it lies below the 4 in use. The
    // flag also uploads, which the next check on the mesh relies on.
    info.ClearUnused(2, true);
    EXPECT_EQ(Vector3(0, 0, 0), (*info.positions)[2]);
    EXPECT_EQ(1.0f, (*info.positions)[1].y);
    ExpectUploaded(info);
    info.Clear(true);
    EXPECT_EQ(0, info.usedVertexCount);
    EXPECT_EQ(Vector3(0, 0, 0), (*info.positions)[1]);
    ExpectUploaded(info);
}

TEST_F(MeshInfoTest, ReorderingReversesOrPermutesTheQuadsInUse)
{
    RGX_MeshInfo info = Buffer(5);
    MarkQuads(info, 5);
    info.ReorderQuads(0);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4}), QuadOrder(info, 5));
    // Quads 0 and 4 change places, as do 1 and 3; the middle one stays.
    info.ReorderQuads(1);
    EXPECT_EQ((std::vector<int32_t>{4, 3, 2, 1, 0}), QuadOrder(info, 5));
    // The indices stay: only what the quads show moves.
    EXPECT_EQ(4, (*info.indices)[6]);

    MarkQuads(info, 5);
    // Entry i names the quad that is to stand at place i, so the result reads like the list
    // itself. Read the other way round, this order would give 1, 2, 0, 4, 3. It holds a cycle of
    // three and a swap.
    auto* order = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t q : {2, 0, 1, 4, 3})
        order->Add(q);
    info.ReorderQuads(order);
    EXPECT_EQ((std::vector<int32_t>{2, 0, 1, 4, 3}), QuadOrder(info, 5));
    // An order that names a placed quad again ends instead of looping.
    MarkQuads(info, 5);
    auto* repeated = Tarvik::New<Tarvik::List<int32_t>>();
    // Quad 0 is named twice, and quads 2 to 4 not at all.
    for (int32_t q : {1, 0, 0})
        repeated->Add(q);
    info.ReorderQuads(repeated);
    std::vector<int32_t> placed = QuadOrder(info, 5);
    // Sorted, because the final places are left open for such a list; what counts is that no quad
    // is lost or doubled.
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4}), placed) << "still the same quads";
}
} // namespace
