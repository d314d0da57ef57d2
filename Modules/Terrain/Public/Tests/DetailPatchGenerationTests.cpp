// Detail patch meshes: object counts from density and dither, the vertex limit, one mesh per render mode,
// prototype warnings, and the same bytes whatever the number of job workers.

#include "Modules/Terrain/Public/DetailPatchGeneration.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
const char kOverLimit[] = "The combined number of detail object vertices in one single patch is exceeding the limit "
                          "(65536). Try decreasing detail density or detail resolution per patch.";

template <class T> void Fill(dynamic_array<T>& array, std::initializer_list<T> values)
{
    array.assign(values.begin(), values.end());
}

class DetailPatchGenerationTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Data = TerrainData::CreateFromCode();
        // A slope with a bump, so that heights and normals differ from place to place.
        Heightmap& heightmap = m_Data->GetHeightmap();
        heightmap.SetScale(Vector3f(2.0f, 30.0f, 2.0f));
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                heightmap.SetRawHeight(x, z, int16_t(x * 300 + (x * z % 7) * 150));
    }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DeleteObjectAndUnregister(mesh);
        DestroyObjectHighLevel(m_Data);
        EngineTest::TearDown();
    }

    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }

    static DetailPrototype Quad(int32_t mode)
    {
        DetailPrototype prototype;
        prototype.renderMode = mode;
        Fill(prototype.vertices, {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                         Vector3f(0.5f, 0, 0)});
        Fill(prototype.uvs, {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)});
        prototype.colors.resize_initialized(4, ColorRGBA32(200, 100, 50, 255));
        Fill(prototype.triangles, {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(2), uint16_t(3), uint16_t(0)});
        return prototype;
    }
    // A mesh prototype of `vertices` points and one triangle, with normals.
    static DetailPrototype Points(int32_t mode, int32_t vertices)
    {
        DetailPrototype prototype;
        prototype.renderMode = mode;
        for (int32_t i = 0; i < vertices; ++i)
        {
            prototype.vertices.push_back(Vector3f(float(i % 3), float(i % 5) * 0.1f, 0.0f));
            prototype.normals.push_back(Vector3f(0.0f, 0.0f, 1.0f));
            prototype.uvs.push_back(Vector2f(0.5f, 0.5f));
            prototype.colors.push_back(ColorRGBA32(255, 255, 255, 255));
        }
        Fill(prototype.triangles, {uint16_t(0), uint16_t(1), uint16_t(2)});
        return prototype;
    }
    // One patch per side of the given samples; each layer its prototype index and one count for every cell.
    void Layout(int32_t patchCount, int32_t samples)
    {
        Details().SetPatchLayout(patchCount, samples);
        Details().GetPatches().resize_initialized(size_t(patchCount * patchCount));
    }
    void AddLayer(int32_t patch, uint8_t prototype, const std::vector<uint8_t>& counts)
    {
        DetailPatch& p = Details().GetPatches()[size_t(patch)];
        p.layerIndices.push_back(prototype);
        for (uint8_t n : counts)
            p.numberOfObjects.push_back(n);
    }
    std::vector<uint8_t> Cells(uint8_t n)
    {
        const size_t samples = size_t(Details().GetPatchSamples());
        return std::vector<uint8_t>(samples * samples, n);
    }
    // The mesh of a patch in one mode, its job done; null when the patch has nothing in the mode.
    Mesh* Generate(int32_t patchX, int32_t patchZ, int32_t mode, float density, DetailPatchRenderData* out = nullptr)
    {
        DetailPatchRenderData record;
        Mesh* mesh = CreatePatchMesh(Details(), record, patchX, patchZ, Vector3f(64.0f, 30.0f, 64.0f), mode, density);
        CompleteFence(record.fence);
        if (mesh != nullptr)
            m_Meshes.push_back(mesh);
        if (out != nullptr)
            *out = record;
        return mesh;
    }
    // Objects per cell of the patch, from the second texture coordinates every object's vertices share.
    std::map<std::pair<int, int>, int> ObjectsPerCell(const Mesh& mesh, int32_t vertices, int32_t patchX, int32_t patchZ)
    {
        dynamic_array<float> uv(kMemTempAlloc);
        mesh.GetUVs(1, uv, 2);
        const float cells = float(Details().GetPatchCount() * Details().GetPatchSamples());
        std::map<std::pair<int, int>, int> result;
        for (size_t v = 0; v < uv.size() / 2; v += size_t(vertices))
        {
            const int x = int(uv[2 * v] * cells) - patchX * Details().GetPatchSamples();
            const int z = int(uv[2 * v + 1] * cells) - patchZ * Details().GetPatchSamples();
            ++result[{x, z}];
        }
        return result;
    }

    TerrainData* m_Data = nullptr;
    std::vector<Mesh*> m_Meshes;
};

TEST_F(DetailPatchGenerationTest, DensityAndDitherGiveTheCellCounts)
{
    GlobalJobQueueScope jobs(1);
    Layout(1, 8);
    Details().GetDetailPrototypes().push_back(Quad(kDetailBillboard));
    AddLayer(0, 0, Cells(3));
    // Density 1: every cell keeps its count, the dither never reaching a whole object.
    const Mesh* full = Generate(0, 0, kDetailBillboard, 1.0f);
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(uint32_t(4 * 3 * 64), full->GetVertexCount());
    for (const auto& [cell, count] : ObjectsPerCell(*full, 4, 0, 0))
        EXPECT_EQ(3, count) << cell.first << "," << cell.second;

    const std::vector<uint8_t> ones = Cells(1);
    Details().GetPatches()[0].numberOfObjects.assign(ones.data(), ones.data() + ones.size());
    // Density 0.5 and one object: exactly the cells whose dither entry is 33 or more.
    const Mesh* half = Generate(0, 0, kDetailBillboard, 0.5f);
    ASSERT_NE(nullptr, half);
    const auto cells = ObjectsPerCell(*half, 4, 0, 0);
    EXPECT_EQ(32u, cells.size());
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 8; ++z)
            EXPECT_EQ(kDetailBayer8[x * 8 + z] >= 33 ? 1u : 0u, cells.count({x, z})) << x << "," << z;
}

TEST_F(DetailPatchGenerationTest, APatchPastTheVertexLimitIsCutAtTheLastWholeObject)
{
    GlobalJobQueueScope jobs(1);
    Layout(1, 2);
    Details().GetDetailPrototypes().push_back(Points(kDetailMeshGrass, 300));
    AddLayer(0, 0, {150, 150, 0, 0});
    LogCapture log;
    const Mesh* mesh = Generate(0, 0, kDetailMeshGrass, 1.0f);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(1, log.Count(kOverLimit));
    EXPECT_EQ(65400u, mesh->GetVertexCount());
    const auto cells = ObjectsPerCell(*mesh, 300, 0, 0);
    EXPECT_EQ(150, cells.at({0, 0}));
    EXPECT_EQ(68, cells.at({1, 0}));
    EXPECT_EQ(2u, cells.size());
}

TEST_F(DetailPatchGenerationTest, EachRenderModeGetsAMeshOfItsOwnLayers)
{
    GlobalJobQueueScope jobs(1);
    Layout(2, 4);
    Details().GetDetailPrototypes().push_back(Quad(kDetailBillboard));
    Details().GetDetailPrototypes().push_back(Points(kDetailMeshGrass, 5));
    // Patch (1, 0): billboards of two per cell, grass meshes of one per cell.
    AddLayer(1, 0, Cells(2));
    AddLayer(1, 1, Cells(1));
    DetailPatchRenderData billboardRecord;
    const Mesh* billboards = Generate(1, 0, kDetailBillboard, 1.0f, &billboardRecord);
    const Mesh* meshes = Generate(1, 0, kDetailMeshGrass, 1.0f);
    ASSERT_NE(nullptr, billboards);
    ASSERT_NE(nullptr, meshes);
    EXPECT_EQ(nullptr, Generate(1, 0, kDetailMeshLit, 1.0f));
    EXPECT_EQ(nullptr, Generate(0, 0, kDetailBillboard, 1.0f));
    EXPECT_EQ(uint32_t(4 * 2 * 16), billboards->GetVertexCount());
    EXPECT_EQ(uint32_t(5 * 16), meshes->GetVertexCount());
    EXPECT_EQ(63u, billboards->GetAvailableChannels());
    EXPECT_EQ(59u, meshes->GetAvailableChannels());
    EXPECT_EQ(uint32_t(6 * 2 * 16), billboards->GetSubMesh(0).indexCount);
    EXPECT_EQ(61u, billboards->GetHideFlags());
    // Every billboard object lies in the patch's quarter of the terrain and in its bounds.
    const auto cells = ObjectsPerCell(*billboards, 4, 1, 0);
    EXPECT_EQ(16u, cells.size());
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    billboards->GetVertices(positions);
    const AABB& bounds = billboardRecord.bounds;
    for (const Vector3f& p : positions)
    {
        EXPECT_GE(p.x, 32.0f);
        EXPECT_LE(p.x, 64.0f);
        EXPECT_LE(p.z, 32.0f);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(std::abs(p[axis] - bounds.m_Center[axis]), bounds.m_Extent[axis] + 1e-4f);
    }
    // The quad's indices point at each object's own four vertices.
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    billboards->GetIndices(indices, 0);
    EXPECT_EQ(4u + 2u, indices[6 + 2]);
}

TEST_F(DetailPatchGenerationTest, ALitPrototypeWithoutNormalsIsNamedAndGetsZeroNormals)
{
    GlobalJobQueueScope jobs(1);
    Layout(1, 2);
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName("Tuft");
    DetailPrototype lit = Quad(kDetailMeshLit);
    lit.prototypeTexture = texture;
    Details().GetDetailPrototypes().push_back(lit);
    AddLayer(0, 0, Cells(1));
    LogCapture log;
    const Mesh* mesh = Generate(0, 0, kDetailMeshLit, 1.0f);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(1, log.Count("Terrain detail prototype 'Tuft' has the mode of Mesh Vertex Lit but has no mesh normal."));
    const VertexChannelPointer normals = mesh->GetChannelPointer(kVertexChannelNormal);
    for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v)
    {
        Vector3f n;
        std::memcpy(&n, normals.data + v * normals.stride, sizeof(n));
        EXPECT_EQ(Vector3f(0, 0, 0), n) << v;
    }
    DeleteObjectAndUnregister(texture);
}

// All vertex and index bytes of the patch meshes of a 3 x 3 layout, in both modes.
std::vector<uint8_t> MeshBytes(const std::vector<Mesh*>& meshes)
{
    std::vector<uint8_t> bytes;
    for (const Mesh* mesh : meshes)
    {
        const VertexData& data = mesh->GetVertexData();
        bytes.insert(bytes.end(), data.GetData(), data.GetData() + data.GetDataSize());
        bytes.insert(bytes.end(), mesh->GetIndexBuffer().begin(), mesh->GetIndexBuffer().end());
    }
    return bytes;
}

// A stored patch size whose layers times cells pass the size_t range: the layer counts are not there, so
// nothing is read or made.
TEST_F(DetailPatchGenerationTest, LayersBeyondTheStoredCountsMakeNothingWhateverThePatchSize)
{
    Details().GetDetailPrototypes().push_back(Quad(kDetailBillboard));
    Layout(1, 1 << 30);
    for (int layer = 0; layer < 16; ++layer)
        AddLayer(0, 0, {3, 3, 3, 3});
    const DetailPatchGeometry geometry =
        CountPatchGeometry(Details(), Details().GetPatches()[0], kDetailBillboard, 1.0f);
    EXPECT_EQ(0, geometry.vertices);
    EXPECT_EQ(0, geometry.indices);
    EXPECT_EQ(nullptr, Generate(0, 0, kDetailBillboard, 1.0f));
}

TEST_F(DetailPatchGenerationTest, TheSameDatabaseGivesTheSameBytesWithAnyNumberOfWorkers)
{
    Layout(3, 6);
    Details().GetDetailPrototypes().push_back(Quad(kDetailBillboard));
    Details().GetDetailPrototypes().push_back(Points(kDetailMeshGrass, 7));
    Details().GetDetailPrototypes().back().noiseSpread = 0.3f;
    for (int32_t patch = 0; patch < 9; ++patch)
    {
        std::vector<uint8_t> counts = Cells(0);
        for (size_t i = 0; i < counts.size(); ++i)
            counts[i] = uint8_t((i * 7 + size_t(patch) * 3) % 5);
        AddLayer(patch, 0, counts);
        AddLayer(patch, 1, counts);
    }
    // The queue keeps one worker at the least: waiting on each patch at once stands for no workers, each job run
    // alone (mostly by the waiting thread itself).
    auto run = [&](int workers, bool oneAtATime) {
        GlobalJobQueueScope jobs(workers);
        std::vector<std::unique_ptr<DetailPatchRenderData>> records;
        std::vector<Mesh*> meshes;
        for (int32_t mode : {kDetailBillboard, kDetailMeshGrass})
            for (int32_t z = 0; z < 3; ++z)
                for (int32_t x = 0; x < 3; ++x)
                {
                    records.push_back(std::make_unique<DetailPatchRenderData>());
                    if (Mesh* mesh = CreatePatchMesh(Details(), *records.back(), x, z, Vector3f(64, 30, 64), mode, 0.8f))
                        meshes.push_back(mesh);
                    if (oneAtATime)
                        CompleteFence(records.back()->fence);
                }
        for (auto& record : records)
            CompleteFence(record->fence);
        m_Meshes.insert(m_Meshes.end(), meshes.begin(), meshes.end());
        return MeshBytes(meshes);
    };
    const std::vector<uint8_t> first = run(1, false);
    ASSERT_GT(first.size(), 1000u);
    EXPECT_EQ(first, run(1, false));
    EXPECT_EQ(first, run(1, true));
    EXPECT_EQ(first, run(7, false));
}

} // namespace
