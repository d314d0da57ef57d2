// Ground heights from height meshes and terrains: the highest point in the search square up to the climb,
// stacked floors, terrains strictly below the point, ties, and height meshes that point outside their arrays.

#include "Modules/AI/Obstacles/HeightMeshQuery.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/BaseClasses/Object.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
using navmeshtest::FlatHeightMesh;

// A terrain sampler that returns a preset answer and records what it was asked. The query takes a
// plain function pointer, so the state has to be static; it outlives each test.
struct FakeTerrain
{
    static inline float height = 0.0f;
    static inline bool present = false;
    static inline Object* lastObject = nullptr;
    static inline Vector3f lastPoint;
    static bool Sample(Object* terrainData, const Vector3f&, const Vector3f& point, float& out)
    {
        lastObject = terrainData;
        lastPoint = point;
        // The height is written even when false is returned, so a caller has to go by the result
        // and not by the output.
        out = height;
        return present;
    }
};

class HeightMeshQueryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Static values carry over from the previous test. Height is not reset, so a test that
        // turns the terrain on sets it first.
        FakeTerrain::present = false;
        FakeTerrain::lastObject = nullptr;
    }
    dynamic_array<HeightMeshData> meshes{kMemAI};
    dynamic_array<HeightmapData> heightmaps{kMemAI};
    const dynamic_array<HeightMeshData> noMeshes{kMemAI};
    const dynamic_array<HeightmapData> noHeightmaps{kMemAI};
};

TEST_F(HeightMeshQueryTest, MeshesGiveTheHighestFloorBelowTheClimbWithAndWithoutTrees)
{
    // Meshes with and without a tree must give the same answers, so one set of checks runs on
    // both.
    for (const bool tree : {true, false})
    {
        SCOPED_TRACE(tree ? "BV tree" : "every triangle");
        meshes.clear();
        meshes.push_back(FlatHeightMesh(1.0f, 0, 10, 0, 10, tree));
        meshes.push_back(FlatHeightMesh(3.0f, 0, 10, 0, 10, tree));
        HeightMeshQuery query;
        // The search radius is 0.2 and the climb 0.5. A floor counts up to p.y + 0.5: from 2.0 the
        // limit is 2.5, which excludes the floor at 3; from 2.6 it is 3.1, which includes it; from
        // 0.4 it is 0.9, below both floors.
        query.AddSurface(7, meshes, noHeightmaps, 0.2f, 0.5f);

        Vector3f above(4, 2.0f, 4);
        EXPECT_TRUE(query.GetHeight(above));
        EXPECT_FLOAT_EQ(1.0f, above.y) << "the upper floor is above p.y + climb";
        Vector3f near(4, 2.6f, 4);
        EXPECT_TRUE(query.GetHeight(near));
        EXPECT_FLOAT_EQ(3.0f, near.y) << "within the climb the higher floor wins";
        Vector3f below(4, 0.4f, 4);
        EXPECT_FALSE(query.GetHeight(below));
        // A failed query leaves the point's height as it was.
        EXPECT_FLOAT_EQ(0.4f, below.y);
        Vector3f exact(4, 1.0f, 4);
        EXPECT_TRUE(query.GetHeight(exact)) << "a mesh at p.y is accepted with a climb";
        EXPECT_FLOAT_EQ(1.0f, exact.y);
        // Just past the floor's edge, but within the search square: the clipped triangle still counts.
        Vector3f edge(10.1f, 2.0f, 5);
        EXPECT_TRUE(query.GetHeight(edge));
        Vector3f outside(10.5f, 2.0f, 5);
        EXPECT_FALSE(query.GetHeight(outside)) << "wholly outside the search square";
        EXPECT_FLOAT_EQ(2.0f, outside.y);

        // Surfaces are removed by the number they were added under.
        query.RemoveSurface(7);
        Vector3f gone(4, 2.0f, 4);
        EXPECT_FALSE(query.GetHeight(gone));
    }
}

TEST_F(HeightMeshQueryTest, ASlopeAnswersItsHighestPointInTheSquareAndTheRadiusHasAFloor)
{
    HeightMeshData slope;
    for (const Vector3f& v : {Vector3f(0, 0, 0), Vector3f(10, 10, 0), Vector3f(10, 10, 10)})
        slope.m_Vertices.push_back(v);
    for (int32_t i : {0, 1, 2})
        slope.m_Indices.push_back(i);
    // Centre and half size, covering 0 to 10 on each axis. The mesh has no tree, so its triangle
    // is tested directly.
    slope.m_Bounds = AABB(Vector3f(5, 5, 5), Vector3f(5, 5, 5));
    meshes.push_back(slope);
    HeightMeshQuery query;
    // With a radius of 0.5 the square around x = 5 ends at 5.5, and height equals x on this slope.
    // The climb of 2 keeps that result within the limit of 7.
    query.AddSurface(1, meshes, noHeightmaps, 0.5f, 2.0f);
    Vector3f p(5, 5, 2);
    ASSERT_TRUE(query.GetHeight(p));
    EXPECT_NEAR(5.5f, p.y, 1e-4f) << "height rises with x: the square's far side";

    HeightMeshQuery tiny;
    // A radius of 0 is raised to a minimum, which the answer of 5.001 shows to be 0.001.
    tiny.AddSurface(1, meshes, noHeightmaps, 0.0f, 2.0f);
    Vector3f q(5, 5, 2);
    ASSERT_TRUE(tiny.GetHeight(q));
    EXPECT_NEAR(5.001f, q.y, 1e-4f);
}

TEST_F(HeightMeshQueryTest, TerrainsAnswerStrictlyBelowThePointAndWinTies)
{
    meshes.push_back(FlatHeightMesh(1.0f, 0, 10, 0, 10, true));
    heightmaps.push_back(HeightmapData());
    // Built without a sampler, so the heightmap is registered but cannot answer.
    HeightMeshQuery withoutModule;
    withoutModule.AddSurface(1, noMeshes, heightmaps, 0.2f, 0.5f);
    Vector3f absent(4, 2, 4);
    EXPECT_FALSE(withoutModule.GetHeight(absent)) << "no terrain module: terrains answer nothing";

    HeightMeshQuery query(&FakeTerrain::Sample);
    query.AddSurface(1, meshes, heightmaps, 0.2f, 0.5f);
    FakeTerrain::present = true;

    FakeTerrain::height = 2.0f;
    // The terrain is at 2.0, exactly the point's height, and terrains must be strictly below it.
    // The mesh at 1.0 answers instead.
    Vector3f atPoint(4, 2.0f, 4);
    ASSERT_TRUE(query.GetHeight(atPoint));
    EXPECT_FLOAT_EQ(1.0f, atPoint.y) << "a terrain exactly at p.y is not accepted";
    EXPECT_FLOAT_EQ(2.5f, FakeTerrain::lastPoint.y) << "terrains are asked at p.y + climb";

    FakeTerrain::height = 0.5f;
    // The limit is 0.75 + 0.5 = 1.25, so the mesh at 1.0 is allowed. Both surfaces are 0.25 away,
    // and the closer one would otherwise win.
    Vector3f tie(4, 0.75f, 4);
    EXPECT_TRUE(query.GetHeight(tie));
    EXPECT_FLOAT_EQ(0.5f, tie.y) << "mesh 0.25 above, terrain 0.25 below: the terrain wins";

    FakeTerrain::height = 1.8f;
    // The terrain is 0.2 away and the mesh 1.0, so distance alone decides.
    Vector3f nearer(4, 2.0f, 4);
    EXPECT_TRUE(query.GetHeight(nearer));
    EXPECT_FLOAT_EQ(1.8f, nearer.y);

    FakeTerrain::present = false;
    // The terrain gives no answer and the mesh at 1.0 is above the limit of 0.7, so nothing is
    // found.
    Vector3f missing(4, 0.2f, 4);
    EXPECT_FALSE(query.GetHeight(missing));
    EXPECT_FLOAT_EQ(0.2f, missing.y);
}

TEST_F(HeightMeshQueryTest, TheTerrainReferenceIsResolvedToItsLoadedObject)
{
    // Any live object will do, since the sampler only records the pointer it receives.
    NavMeshData* stand = CreateObjectFromCode<NavMeshData>();
    HeightmapData heightmap;
    heightmap.terrainData = PPtr<Object>(stand);
    heightmaps.push_back(heightmap);
    HeightMeshQuery query(&FakeTerrain::Sample);
    query.AddSurface(1, noMeshes, heightmaps, 0.2f, 0.5f);
    Vector3f p(0, 1, 0);
    query.GetHeight(p);
    EXPECT_EQ(stand, FakeTerrain::lastObject);
    // The reference is resolved again on each query. A pointer kept from the first call would now
    // refer to a destroyed object.
    DeleteObjectAndUnregister(stand);
    query.GetHeight(p);
    EXPECT_EQ(nullptr, FakeTerrain::lastObject) << "an object no longer loaded resolves to null";
}

TEST_F(HeightMeshQueryTest, SurfacesWithoutHeightDataAndMeshesPointingOutsideTheirArraysAreNotRegistered)
{
    HeightMeshQuery query;
    // With neither meshes nor heightmaps there is nothing to ask, so the surface is not kept.
    query.AddSurface(1, noMeshes, noHeightmaps, 0.2f, 0.5f);
    EXPECT_FALSE(query.HasSurface(1));

    struct Case
    {
        const char* fault;
        void (*spoil)(HeightMeshData&);
    };
    // Each case breaks one rule of a valid mesh with a tree: indices name existing vertices,
    // leaves cover existing triangles, and skips stay within the nodes. The extreme values matter
    // because adding a count to 0x7FFFFFFF or negating INT32_MIN overflows 32 bits, so a plain
    // comparison could be fooled.
    const Case cases[] = {
        {"index past the vertices", [](HeightMeshData& m) { m.m_Indices[4] = 4; }},
        {"negative index", [](HeightMeshData& m) { m.m_Indices[0] = -1; }},
        {"leaf range past the triangles", [](HeightMeshData& m) { m.m_Nodes[2].n = 2; }},
        {"leaf with a negative count", [](HeightMeshData& m) { m.m_Nodes[1].n = -5; }},
        {"leaf starting past the triangles", [](HeightMeshData& m) { m.m_Nodes[2].i = 0x7FFFFFFF; }},
        {"skip past the nodes", [](HeightMeshData& m) { m.m_Nodes[0].i = -4; }},
        {"skip of the lowest value", [](HeightMeshData& m) { m.m_Nodes[0].i = INT32_MIN; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fault);
        meshes.clear();
        meshes.push_back(FlatHeightMesh(1.0f, 0, 10, 0, 10, true));
        // Checked before the change too, so that the rejection below can only come from the
        // change.
        EXPECT_TRUE(HeightMeshQuery::IsValidHeightMesh(meshes[0]));
        c.spoil(meshes[0]);
        EXPECT_FALSE(HeightMeshQuery::IsValidHeightMesh(meshes[0]));
        // The spoilt mesh lies at 1.0 and this one at 0.5, both under the limit of 2.5. If the
        // spoilt one were registered it would win as the higher, so an answer of 0.5 proves that
        // it was left out while its neighbour was kept.
        meshes.push_back(FlatHeightMesh(0.5f, 0, 10, 0, 10, false));
        HeightMeshQuery spoilt;
        spoilt.AddSurface(2, meshes, noHeightmaps, 0.2f, 0.5f);
        Vector3f p(4, 2.0f, 4);
        ASSERT_TRUE(spoilt.GetHeight(p));
        EXPECT_FLOAT_EQ(0.5f, p.y) << "only the sound mesh answers";
    }
}
} // namespace
