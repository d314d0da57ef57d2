// Mesh cooking through the physics module: the per-mesh physics data by usage flags, the cooking options
// (cleaning, welding), transforms with and without a turned winding, the convex failures' errors with an empty
// byte array, cooked bytes read back into a mesh whose hits name the source triangles, and bytes the reader
// refuses.

#include "Modules/Physics/MeshCooking.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "PhysX/PxPhysics.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace meshcookingtest
{
using physicstest::PhysicsTest;

// Cooks small hand-made meshes through the physics interface and through a mesh's own physics
// data, then checks the resulting kit meshes, bytes and log entries. The fixture builds and keeps
// the source meshes, which live until TearDown, so tests may hold references and pointers to them.
// Cooked results handed straight to a test belong to that test, which gives them back through the
// interface: kit meshes with ReleaseTriangleMesh, bytes with FreeCookedBytes. Each test calls
// Manager() first, before it asks for the interface or the kit.
class MeshCookingTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyObjectHighLevel(mesh);
        PhysicsTest::TearDown();
    }
    Mesh& MakeMesh(const char* name, const std::vector<Vector3f>& vertices, const std::vector<uint32_t>& indices)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        // Recorded before it is filled, so it is cleaned up even if a later check fails.
        m_Meshes.push_back(mesh);
        mesh->SetName(name);
        mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
        // Submesh 0, read as a triangle list, so the number of indices has to be a multiple of
        // three.
        EXPECT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles));
        return *mesh;
    }
    // The unit cube's eight corners and twelve triangles.
    Mesh& Cube()
    {
        std::vector<Vector3f> corners;
        // The bits of i choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is binary
        // 101 and lies at (0.5, -0.5, 0.5).
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
        // Two triangles per side, wound so that their normals point outwards. For 0, 2, 1 the
        // edges are (0, 1, 0) and (1, 0, 0), whose cross product is (0, 0, -1), out of the side at
        // z -0.5.
        const std::vector<uint32_t> faces = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                             2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        return MakeMesh("cube", corners, faces);
    }
    // Two triangles of a square on y = 0 facing up, a degenerate one before them.
    Mesh& Square()
    {
        const std::vector<Vector3f> corners = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1),
                                               Vector3f(1, 0, 1)};
        // The degenerate triangle 0, 1, 1 takes source index 0, so the real ones are 1 and 2. Once
        // cleaning drops it, cooked numbers no longer match source numbers, and the tests on hits
        // depend on that.
        return MakeMesh("square", corners, {0, 1, 1, 0, 2, 1, 1, 2, 3});
    }
    // The face's normal from the order of its corners, not scaled to length 1, so callers should
    // use its direction only. The face must be below getNbTriangles(), as nothing here checks it.
    static Vector3f KitNormal(const physx::PxTriangleMesh& mesh, physx::PxU32 face)
    {
        const physx::PxU32* t = mesh.getTriangles() + face * 3;
        const physx::PxVec3* v = mesh.getVertices();
        const physx::PxVec3 n = (v[t[1]] - v[t[0]]).cross(v[t[2]] - v[t[0]]);
        return Vector3f(n.x, n.y, n.z);
    }
    physx::PxPhysics& Physics() { return *GetPhysicsKit(); }

    std::vector<Mesh*> m_Meshes;
};

TEST_F(MeshCookingTest, AMeshFlaggedForBothGetsEachKitMeshOnce)
{
    Manager();
    Mesh& cube = Cube();
    MeshPhysicsData& data = cube.GetPhysicsData();
    data.MarkDirty();
    EXPECT_FALSE(data.IsDirty()) << "nothing cooked yet";
    // Counts from before the cooking. The checks compare against these, so other meshes alive in
    // the kit do no harm.
    const physx::PxU32 triangles = Physics().getNbTriangleMeshes(), convexes = Physics().getNbConvexMeshes();
    // 0x18 is 0x10 and 0x08 together. The end of this test uses 0x10 alone and gets just the
    // triangle mesh, so 0x08 asks for the convex one.
    cube.SetMeshUsageFlags(0x18);
    data.Create(cube);
    ASSERT_NE(nullptr, data.GetTriangleMesh());
    ASSERT_NE(nullptr, data.GetConvexMesh());
    EXPECT_EQ(12u, data.GetTriangleMesh()->getNbTriangles());
    EXPECT_EQ(8u, data.GetConvexMesh()->getNbVertices());
    // The hull merges the two coplanar triangles of each side: 12 triangles become 6 polygons.
    EXPECT_EQ(6u, data.GetConvexMesh()->getNbPolygons());
    physx::PxTriangleMesh* first = data.GetTriangleMesh();
    // A second call must keep what is there. The pointer stays the same and the kit's counts are
    // up by one each, not two.
    data.Create(cube);
    EXPECT_EQ(first, data.GetTriangleMesh());
    EXPECT_EQ(triangles + 1, Physics().getNbTriangleMeshes());
    EXPECT_EQ(convexes + 1, Physics().getNbConvexMeshes());
    // Now that there is cooked data, the mark takes effect, unlike the call at the start.
    data.MarkDirty();
    EXPECT_TRUE(data.IsDirty());
    // Gives back both kit meshes, so the counts return to where they began. It also clears the way
    // for the next Create, which has to show that no convex mesh is made.
    data.Release();
    EXPECT_EQ(triangles, Physics().getNbTriangleMeshes());
    EXPECT_EQ(convexes, Physics().getNbConvexMeshes());

    // Only the triangle flag: no convex mesh.
    cube.SetMeshUsageFlags(0x10);
    data.Create(cube);
    EXPECT_NE(nullptr, data.GetTriangleMesh());
    EXPECT_EQ(nullptr, data.GetConvexMesh());
}

TEST_F(MeshCookingTest, OptionsCleanAndWeldAndTransformsMoveAndTurnTheTriangles)
{
    Manager();
    Mesh& square = Square();
    IPhysics& physics = *GetIPhysics();
    struct Case
    {
        int32_t options;
        uint32_t expectedTriangles;
    };
    // Options 0: the cooking-speed hint and no cleaning, so the degenerate triangle stays.
    for (const Case& c : {Case{kDefaultCookingOptions, 2u}, Case{0, 3u}, Case{4, 2u}})
    {
        // The result has no type of its own. The cast is right because the second argument, false,
        // asks for a triangle mesh.
        auto* mesh = static_cast<physx::PxTriangleMesh*>(physics.CookMesh(square, false, c.options, Matrix4x4f::identity, 0));
        ASSERT_NE(nullptr, mesh) << c.options;
        EXPECT_EQ(c.expectedTriangles, mesh->getNbTriangles()) << c.options;
        physics.ReleaseTriangleMesh(mesh);
    }

    // Mirrored along x: kind 5 moves the vertices and turns the winding back, so the faces still look up;
    // kind 1 only moves them; kind 0 leaves the matrix alone.
    Matrix4x4f mirror = Matrix4x4f::identity;
    // Turns x into -x and leaves the other axes alone.
    mirror.Get(0, 0) = -1.0f;
    struct TransformCase
    {
        int32_t kind;
        float firstX;
        float normalY;
    };
    for (const TransformCase& c : {TransformCase{5, -1.0f, 1.0f}, TransformCase{1, -1.0f, -1.0f},
                                   TransformCase{0, 1.0f, 1.0f}})
    {
        auto* mesh = static_cast<physx::PxTriangleMesh*>(physics.CookMesh(square, false, kDefaultCookingOptions, mirror, c.kind));
        ASSERT_NE(nullptr, mesh) << c.kind;
        // Vertex 1 of the square is (1, 0, 0), which the mirror moves to x -1.
        EXPECT_EQ(c.firstX, mesh->getVertices()[1].x) << c.kind;
        // Only the sign matters. Under kind 1 the edges of 0, 2, 1 become (0, 0, 1) and (-1, 0,
        // 0), whose cross product is (0, -1, 0), so the face looks down. Kind 5 swaps the order
        // and it looks up again.
        EXPECT_EQ(c.normalY, std::copysign(1.0f, KitNormal(*mesh, 0).y)) << c.kind;
        physics.ReleaseTriangleMesh(mesh);
    }

    // Welding joins only positions that are the same bit for bit.
    const float nearOne = std::nextafter(1.0f, 2.0f);
    Mesh& split = MakeMesh("split",
                           {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0),
                            Vector3f(nearOne, 0, 1), Vector3f(0, 0, 1)},
                           {0, 2, 1, 3, 5, 4});
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    // False as the last argument joins equal positions. Vertex 3 repeats 1 and vertex 5 repeats 2,
    // while vertex 4 has no exact twin, so six become four.
    ASSERT_TRUE(ExtractCollisionMeshData(split, vertices, indices, false));
    EXPECT_EQ(4u, vertices.size());
    // The triangles are renumbered to the joined vertices: 3, 5, 4 becomes 1, 2, 3.
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 1, 1, 2, 3}), std::vector<uint32_t>(indices.begin(), indices.end()));
    // True keeps all the vertices. The count is 6 and not 10, so the arrays are refilled rather
    // than added to.
    ASSERT_TRUE(ExtractCollisionMeshData(split, vertices, indices, true));
    EXPECT_EQ(6u, vertices.size());
    // The same choice made through the cooking options: with 8 the equal vertices are joined, with
    // 6 they stay apart.
    auto* welded = static_cast<physx::PxTriangleMesh*>(physics.CookMesh(split, false, 8, Matrix4x4f::identity, 0));
    auto* kept = static_cast<physx::PxTriangleMesh*>(physics.CookMesh(split, false, 6, Matrix4x4f::identity, 0));
    ASSERT_NE(nullptr, welded);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(4u, welded->getNbVertices());
    EXPECT_EQ(6u, kept->getNbVertices());
    physics.ReleaseTriangleMesh(welded);
    physics.ReleaseTriangleMesh(kept);
}

TEST_F(MeshCookingTest, ConvexFailuresLogTheirReasonAndGiveNoBytes)
{
    Manager();
    IPhysics& physics = *GetIPhysics();
    std::vector<Vector3f> sphere;
    std::vector<uint32_t> fan;
    // 2000 points on a unit sphere, each turned by a fixed angle from the last while z falls
    // evenly from 0.9995 to -0.9995. No point lies inside the others' hull, so the hull needs far
    // more polygons than the limit allows.
    for (int i = 0; i < 2000; ++i)
    {
        const float z = 1.0f - 2.0f * (float(i) + 0.5f) / 2000.0f, r = std::sqrt(1.0f - z * z);
        sphere.push_back(Vector3f(r * std::cos(2.39996323f * float(i)), r * std::sin(2.39996323f * float(i)), z));
        // Starts at the third point, because a triangle needs two earlier ones. The 1998 triangles
        // exist to use every vertex at least once and do not follow the sphere's surface.
        if (i >= 2)
            fan.insert(fan.end(), {0u, uint32_t(i - 1), uint32_t(i)});
    }
    struct Case
    {
        Mesh* mesh;
        const char* reason;
    };
    // The square has four corners but no volume, and the ball has too many sides. Both pointers
    // stay valid because the fixture keeps the meshes.
    const Case cases[] = {
        {&Square(), "Failed to create Convex Mesh from source mesh \"square\". Couldn't pick 4 vertices that don't "
                    "form a single zero-area triangle."},
        {&MakeMesh("ball", sphere, fan), "Failed to create Convex Mesh from source mesh \"ball\". Reached the "
                                         "maximum polygons limit (256). Consider simplifying your mesh."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // Any value but 0 would do: it shows that a failed cook writes the length itself.
        size_t length = 99;
        void* bytes = physics.CookMeshToBytes(*c.mesh, true, kDefaultCookingOptions, Matrix4x4f::identity, 0, length);
        EXPECT_EQ(nullptr, bytes);
        EXPECT_EQ(0u, length);
        // Must stop the case on failure, since the next lines read entry 0.
        ASSERT_EQ(1u, log.Entries().size()) << c.reason;
        EXPECT_EQ(c.reason, log.Entries()[0].message);
        // The entry carries the source mesh's ID, so the error can be traced to that mesh.
        EXPECT_EQ(c.mesh->GetInstanceID(), log.Entries()[0].instanceID);
    }
    // Triangle cooking of the same flat square logs nothing and gives bytes.
    LogCapture quiet;
    size_t length = 0;
    void* bytes = physics.CookMeshToBytes(Square(), false, kDefaultCookingOptions, Matrix4x4f::identity, 0, length);
    EXPECT_NE(nullptr, bytes);
    EXPECT_GT(length, 0u);
    physics.FreeCookedBytes(bytes);
    EXPECT_TRUE(quiet.Entries().empty());
}

TEST_F(MeshCookingTest, BakedBytesMakeAMeshWhoseHitsNameTheSourceTriangles)
{
    Manager();
    IPhysics& physics = *GetIPhysics();
    Mesh& square = Square();
    size_t length = 0;
    void* bytes = physics.CookMeshToBytes(square, false, kDefaultCookingOptions, Matrix4x4f::identity, 0, length);
    ASSERT_NE(nullptr, bytes);
    Mesh& stored = Square();
    // Fills the second square's physics data from the bytes alone, with no usage flags set and no
    // Create call. False says that the bytes hold a triangle mesh.
    stored.GetPhysicsData().CreateFromBakedBytes(false, static_cast<const uint8_t*>(bytes), length);
    physx::PxTriangleMesh* mesh = stored.GetPhysicsData().GetTriangleMesh();
    ASSERT_NE(nullptr, mesh);

    // On a kit actor without a collider, the ray onto the far corner's triangle reports source triangle 2.
    physx::PxRigidStatic* actor = Kit().createRigidStatic(physx::PxTransform(physx::PxVec3(0, 0, 0)));
    actor->createShape(physx::PxTriangleMeshGeometry(mesh), *DefaultScene().GetMaterial());
    DefaultScene().GetKitScene()->addActor(*actor);
    m_Statics.push_back(actor);
    RaycastHit hit;
    ASSERT_TRUE(PhysicsQuery::RaycastClosest(&DefaultScene(), Vector3f(0.8f, 1, 0.8f), Vector3f(0, -1, 0), 5.0f,
                                             0xFFFFFFFFu, QueryTriggerInteraction::UseGlobal, hit));
    // At x 0.8, z 0.8 the sum is above 1, which puts the ray past the diagonal. Cleaning leaves
    // two cooked triangles, numbered 0 and 1, so a 2 can come only from the source numbers stored
    // in the bytes.
    EXPECT_EQ(2u, hit.faceID);
    EXPECT_NEAR(1.0f, hit.distance, 1e-4f);
    ASSERT_TRUE(PhysicsQuery::RaycastClosest(&DefaultScene(), Vector3f(0.2f, 1, 0.1f), Vector3f(0, -1, 0), 5.0f,
                                             0xFFFFFFFFu, QueryTriggerInteraction::UseGlobal, hit));
    // At x 0.2, z 0.1 the sum is below 1: the triangle nearer the origin, 1 in the source.
    EXPECT_EQ(1u, hit.faceID);
    // Barycentric coordinates within the triangle (0, 2, 1) of the first hit's source: u along 0 -> 2 (z),
    // v along 0 -> 1 (x).
    EXPECT_NEAR(0.1f, hit.uv.x, 1e-4f);
    // The hit now holds the second ray's result, so these are its x of 0.2 and, for u, its z of
    // 0.1.
    EXPECT_NEAR(0.2f, hit.uv.y, 1e-4f);

    // Bytes cut short or of the other kind make nothing.
    EXPECT_EQ(nullptr, physics.CreateMeshFromBytes(false, bytes, length - 1));
    // The same complete bytes, asked for as a convex mesh: the kind is checked, not just the
    // length.
    EXPECT_EQ(nullptr, physics.CreateMeshFromBytes(true, bytes, length));
    EXPECT_EQ(nullptr, physics.CreateMeshFromBytes(false, nullptr, 0));
    // Freed last, because the refused reads above still need the bytes.
    physics.FreeCookedBytes(bytes);
}
} // namespace meshcookingtest
