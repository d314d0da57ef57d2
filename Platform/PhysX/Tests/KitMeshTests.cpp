// Cooked meshes in the kit: triangle meshes with their remap and the hit triangle's barycentric coordinates,
// one-sided unless a query asks for both sides, a box resting on a triangle ground, convex hulls and the
// refusals of flat and over-detailed clouds, and cooked bytes read back, with the reader refusing every cut
// or corrupted stream.

#include "Modules/Physics/MemoryStream.h"
#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxCooking.h"
#include "PhysX/PxPhysics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace physx;

namespace kitmeshtest
{
PxFilterFlags SolidShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                          PxPairFlags& pairFlags, const void*, PxU32)
{
    pairFlags = PxPairFlags(PxPairFlag::eCONTACT_DEFAULT);
    return PxFilterFlags();
}

// A ground of two rows of quads (x 0..4 in steps of 1, z -1..1) at y = 0, facing up, with one degenerate
// triangle put first so that cleaning moves the kit's faces off the described ones.
struct Ground
{
    Ground()
    {
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 5; ++x)
                points.push_back(PxVec3(float(x), 0.0f, float(z) - 1.0f));
        indices = {0, 0, 1};
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 4; ++x)
            {
                const PxU32 a = PxU32(row * 5 + x), b = a + 1, c = a + 5, d = c + 1;
                // Counter-clockwise seen from above.
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    PxTriangleMeshDesc Desc() const
    {
        PxTriangleMeshDesc desc;
        desc.points.data = points.data();
        desc.points.count = PxU32(points.size());
        desc.points.stride = sizeof(PxVec3);
        desc.triangles.data = indices.data();
        desc.triangles.count = PxU32(indices.size() / 3);
        desc.triangles.stride = 3 * sizeof(PxU32);
        return desc;
    }
    std::vector<PxVec3> points;
    std::vector<PxU32> indices;
};

class KitMeshTest : public testing::Test
{
protected:
    KitMeshTest()
    {
        foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        cooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(PxTolerancesScale()));
        material = physics->createMaterial(0.6f, 0.6f, 0);
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        desc.filterShader = SolidShader;
        scene = physics->createScene(desc);
    }
    ~KitMeshTest() override
    {
        for (PxRigidActor* actor : actors)
            actor->release();
        scene->release();
        cooking->release();
        physics->release();
        foundation->release();
    }
    PxRigidStatic& StaticWith(const PxGeometry& geometry, const PxTransform& pose = PxTransform(PxVec3(0, 0, 0)))
    {
        PxRigidStatic* actor = physics->createRigidStatic(pose);
        EXPECT_NE(nullptr, actor->createShape(geometry, *material));
        scene->addActor(*actor);
        actors.push_back(actor);
        return *actor;
    }
    bool Ray(const PxVec3& origin, const PxVec3& direction, PxRaycastHit& hit,
             PxHitFlags flags = PxHitFlags(PxHitFlag::eDEFAULT) | PxHitFlag::eUV)
    {
        PxRaycastBuffer buffer;
        if (!scene->raycast(origin, direction, 100.0f, buffer, flags))
            return false;
        hit = buffer.block;
        return true;
    }
    std::vector<uint8_t> CookTriangles(const PxTriangleMeshDesc& desc)
    {
        MemoryStream stream(nullptr, 0, kMemTempAlloc);
        EXPECT_TRUE(cooking->cookTriangleMesh(desc, stream));
        return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetWrittenSize());
    }

    NovodexAllocator allocator;
    ErrorStream errors;
    PxFoundation* foundation;
    PxPhysics* physics;
    PxCooking* cooking;
    PxMaterial* material;
    PxScene* scene;
    std::vector<PxRigidActor*> actors;
};

TEST_F(KitMeshTest, ATriangleHitNamesTheDescribedTriangleAndWhereInItTheRayLanded)
{
    Ground ground;
    PxTriangleMesh* mesh = cooking->createTriangleMesh(ground.Desc(), physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, mesh);
    // Cleaning dropped the degenerate first triangle: 16 faces, each remapped one further on.
    ASSERT_EQ(16u, mesh->getNbTriangles());
    EXPECT_EQ(1u, mesh->getTrianglesRemap()[0]);
    EXPECT_EQ(16u, mesh->getTrianglesRemap()[15]);
    StaticWith(PxTriangleMeshGeometry(mesh, PxMeshScale(PxVec3(1, 1, 1))));
    mesh->release(); // the shape keeps it

    // Down onto (2.25, 0, -0.5): the quad of x 2..3 in the first row; its first triangle (a, c, b) with
    // a = (2, 0, -1), c = (2, 0, 0), b = (3, 0, -1): point = a + u (c - a) + v (b - a).
    PxRaycastHit hit;
    ASSERT_TRUE(Ray(PxVec3(2.25f, 5, -0.6f), PxVec3(0, -1, 0), hit));
    EXPECT_NEAR(5.0f, hit.distance, 1e-4f);
    EXPECT_NEAR(1.0f, hit.normal.y, 1e-4f);
    const PxU32* kitFaces = mesh->getTriangles();
    ASSERT_LT(hit.faceIndex, 16u);
    EXPECT_EQ(1u + 4u, mesh->getTrianglesRemap()[hit.faceIndex]) << "the third quad's first triangle, after the dropped one";
    EXPECT_EQ(2u, kitFaces[hit.faceIndex * 3]);
    EXPECT_NEAR(0.4f, hit.u, 1e-4f);
    EXPECT_NEAR(0.25f, hit.v, 1e-4f);

    // From below the surface faces away: seen only when the query asks for both sides.
    EXPECT_FALSE(Ray(PxVec3(2.25f, -5, -0.6f), PxVec3(0, 1, 0), hit));
    EXPECT_TRUE(Ray(PxVec3(2.25f, -5, -0.6f), PxVec3(0, 1, 0), hit,
                    PxHitFlags(PxHitFlag::eDEFAULT) | PxHitFlag::eMESH_BOTH_SIDES));
    // A box hit keeps every bit of the face index and no barycentric coordinates.
    StaticWith(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxTransform(PxVec3(10, 0, 0)));
    ASSERT_TRUE(Ray(PxVec3(10, 5, 0), PxVec3(0, -1, 0), hit));
    EXPECT_EQ(0xFFFFFFFFu, hit.faceIndex);
    EXPECT_EQ(0.0f, hit.u);
}

TEST_F(KitMeshTest, ScaledAndFlippedMeshesAndCleaningOff)
{
    Ground ground;
    PxCookingParams params = cooking->getParams();
    params.meshPreprocessParams |= PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH;
    cooking->setParams(params);
    PxTriangleMesh* kept = cooking->createTriangleMesh(ground.Desc(), physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(17u, kept->getNbTriangles()) << "without cleaning the degenerate triangle stays";
    EXPECT_EQ(0u, kept->getTrianglesRemap()[0]);
    kept->release();

    PxTriangleMeshDesc flipped = ground.Desc();
    flipped.flags = PxMeshFlags(PxMeshFlag::eFLIPNORMALS);
    PxTriangleMesh* mesh = cooking->createTriangleMesh(flipped, physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, mesh);
    // Scaled twice along x and lifted: the flipped surface now faces down.
    StaticWith(PxTriangleMeshGeometry(mesh, PxMeshScale(PxVec3(2, 1, 1))), PxTransform(PxVec3(0, 1, 0)));
    mesh->release();
    PxRaycastHit hit;
    EXPECT_FALSE(Ray(PxVec3(7.5f, 5, -0.8f), PxVec3(0, -1, 0), hit));
    ASSERT_TRUE(Ray(PxVec3(7.5f, -5, -0.8f), PxVec3(0, 1, 0), hit));
    EXPECT_NEAR(6.0f, hit.distance, 1e-4f);
    ASSERT_LT(hit.faceIndex, mesh->getNbTriangles());
    // x 7.5 is mesh x 3.75: the first triangle of the row's last quad.
    EXPECT_EQ(3u, mesh->getTriangles()[hit.faceIndex * 3] % 5);
    EXPECT_FALSE(Ray(PxVec3(8.5f, -5, -0.8f), PxVec3(0, 1, 0), hit)) << "the mesh ends at x 8";

    PxTriangleMeshDesc outside = ground.Desc();
    std::vector<PxU32> bad = ground.indices;
    bad[4] = 99;
    outside.triangles.data = bad.data();
    EXPECT_EQ(nullptr, cooking->createTriangleMesh(outside, physics->getPhysicsInsertionCallback()));
    EXPECT_FALSE(PxTriangleMeshGeometry(mesh, PxMeshScale(PxVec3(0, 1, 1))).isValid());
}

TEST_F(KitMeshTest, ABoxDroppedOnATriangleGroundRestsOnIt)
{
    Ground ground;
    PxTriangleMesh* mesh = cooking->createTriangleMesh(ground.Desc(), physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, mesh);
    StaticWith(PxTriangleMeshGeometry(mesh));
    mesh->release();
    PxRigidDynamic* box = physics->createRigidDynamic(PxTransform(PxVec3(2.0f, 2.0f, 0.0f)));
    box->createShape(PxBoxGeometry(0.25f, 0.25f, 0.25f), *material);
    scene->addActor(*box);
    actors.push_back(box);
    for (int i = 0; i < 150; ++i)
    {
        ASSERT_TRUE(scene->simulate(0.02f));
        ASSERT_TRUE(scene->fetchResults(true));
    }
    EXPECT_NEAR(0.25f, box->getGlobalPose().p.y, 0.03f);
    EXPECT_NEAR(0.0f, box->getLinearVelocity().magnitude(), 0.05f);
}

// A box that has gone wholly under a flat field's surface is pushed back up onto it while it lies within the
// field's thickness; a field without thickness lets it fall.
TEST_F(KitMeshTest, AFieldsThicknessHoldsUpABoxUnderItsSurface)
{
    std::vector<PxHeightFieldSample> samples(25, PxHeightFieldSample{0, 0, 0});
    for (const PxReal thickness : {-1.0f, 0.0f})
    {
        PxHeightFieldDesc fieldDesc;
        fieldDesc.nbRows = 5;
        fieldDesc.nbColumns = 5;
        fieldDesc.samples.data = samples.data();
        fieldDesc.samples.stride = sizeof(PxHeightFieldSample);
        fieldDesc.thickness = thickness;
        PxHeightField* field = physics->createHeightField(fieldDesc);
        ASSERT_NE(nullptr, field);
        EXPECT_EQ(thickness, field->getThickness());
        // The surface is y = 0 over x and z 0..8 at x 100 * (the case) to keep the two apart.
        const PxReal x = thickness < 0 ? 0.0f : 100.0f;
        StaticWith(PxHeightFieldGeometry(field, 0, 0.01f, 2.0f, 2.0f), PxTransform(PxVec3(x, 0, 0)));
        field->release();
        PxRigidDynamic* box = physics->createRigidDynamic(PxTransform(PxVec3(x + 4, -0.6f, 4)));
        box->createShape(PxBoxGeometry(0.25f, 0.25f, 0.25f), *material);
        scene->addActor(*box);
        actors.push_back(box);
        for (int i = 0; i < 100; ++i)
        {
            ASSERT_TRUE(scene->simulate(0.02f));
            ASSERT_TRUE(scene->fetchResults(true));
        }
        if (thickness < 0)
        {
            EXPECT_NEAR(0.25f, box->getGlobalPose().p.y, 0.05f) << "resting on the surface";
            EXPECT_NEAR(0.0f, box->getLinearVelocity().magnitude(), 0.05f);
        }
        else
            EXPECT_LT(box->getGlobalPose().p.y, -5.0f) << "nothing under the surface";
    }
}

TEST_F(KitMeshTest, ConvexHullsAndTheirRefusals)
{
    // A cube's corners with points inside it: the hull keeps the eight corners and six faces.
    std::vector<PxVec3> cloud;
    for (int i = 0; i < 8; ++i)
        cloud.push_back(PxVec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
    for (int i = 0; i < 20; ++i)
        cloud.push_back(PxVec3(0.05f * float(i) - 0.5f, 0.3f, -0.2f));
    PxConvexMeshDesc desc;
    desc.points.data = cloud.data();
    desc.points.count = PxU32(cloud.size());
    desc.points.stride = sizeof(PxVec3);
    desc.flags = PxConvexFlags(PxConvexFlag::eCOMPUTE_CONVEX);
    PxConvexMeshCookingResult::Enum result = PxConvexMeshCookingResult::eFAILURE;
    PxConvexMesh* hull = cooking->createConvexMesh(desc, physics->getPhysicsInsertionCallback(), &result);
    ASSERT_NE(nullptr, hull);
    EXPECT_EQ(PxConvexMeshCookingResult::eSUCCESS, result);
    EXPECT_EQ(8u, hull->getNbVertices());
    EXPECT_EQ(6u, hull->getNbPolygons());
    StaticWith(PxConvexMeshGeometry(hull, PxMeshScale(PxVec3(1, 2, 1))));
    hull->release();
    PxRaycastHit hit;
    ASSERT_TRUE(Ray(PxVec3(0.3f, 5, 0.2f), PxVec3(0, -1, 0), hit));
    EXPECT_NEAR(3.0f, hit.distance, 1e-2f) << "the hull's top is at y 2 under the scale";
    EXPECT_EQ(0xFFFFFFFFu, hit.faceIndex);

    // Four points on one plane span no volume.
    const PxVec3 flat[4] = {PxVec3(0, 0, 0), PxVec3(1, 0, 0), PxVec3(0, 0, 1), PxVec3(1, 0, 1)};
    desc.points.data = flat;
    desc.points.count = 4;
    EXPECT_EQ(nullptr, cooking->createConvexMesh(desc, physics->getPhysicsInsertionCallback(), &result));
    EXPECT_EQ(PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED, result);

    // A dense sphere: 255 spread vertices still make far more than 256 faces.
    std::vector<PxVec3> sphere;
    for (int i = 0; i < 2000; ++i)
    {
        const float z = 1.0f - 2.0f * (float(i) + 0.5f) / 2000.0f, r = std::sqrt(1.0f - z * z);
        const float angle = 2.39996323f * float(i);
        sphere.push_back(PxVec3(r * std::cos(angle), r * std::sin(angle), z));
    }
    desc.points.data = sphere.data();
    desc.points.count = PxU32(sphere.size());
    MemoryStream stream(nullptr, 0, kMemTempAlloc);
    EXPECT_FALSE(cooking->cookConvexMesh(desc, stream, &result));
    EXPECT_EQ(PxConvexMeshCookingResult::ePOLYGONS_LIMIT_REACHED, result);
    EXPECT_EQ(0u, stream.GetWrittenSize());
}

TEST_F(KitMeshTest, CookedBytesReadBackIntoTheSameMeshAndTheReaderRefusesBrokenStreams)
{
    Ground ground;
    std::vector<uint8_t> bytes = CookTriangles(ground.Desc());
    ASSERT_FALSE(bytes.empty());
    MemoryStream input(bytes.data(), uint32_t(bytes.size()), kMemTempAlloc);
    PxTriangleMesh* read = physics->createTriangleMesh(input);
    ASSERT_NE(nullptr, read);
    PxTriangleMesh* cooked = cooking->createTriangleMesh(ground.Desc(), physics->getPhysicsInsertionCallback());
    ASSERT_EQ(cooked->getNbTriangles(), read->getNbTriangles());
    EXPECT_EQ(0, std::memcmp(cooked->getTrianglesRemap(), read->getTrianglesRemap(), 4 * read->getNbTriangles()));
    // Side by side, the same rays land on the same triangles at the same spots.
    StaticWith(PxTriangleMeshGeometry(cooked));
    StaticWith(PxTriangleMeshGeometry(read), PxTransform(PxVec3(0, 0, 10)));
    cooked->release();
    read->release();
    for (float x = 0.1f; x < 4.0f; x += 0.37f)
    {
        PxRaycastHit a, b;
        ASSERT_TRUE(Ray(PxVec3(x, 3, -0.3f), PxVec3(0, -1, 0), a));
        ASSERT_TRUE(Ray(PxVec3(x, 3, 9.7f), PxVec3(0, -1, 0), b));
        EXPECT_EQ(a.faceIndex, b.faceIndex) << x;
        EXPECT_NEAR(a.u, b.u, 1e-5f);
        EXPECT_NEAR(a.v, b.v, 1e-5f);
    }

    // Every cut of the stream, a count past the bytes, an index past the vertices and another kind: refused.
    for (size_t length = 0; length < bytes.size(); length += 7)
    {
        MemoryStream cut(bytes.data(), uint32_t(length), kMemTempAlloc);
        EXPECT_EQ(nullptr, physics->createTriangleMesh(cut)) << "cut at " << length;
    }
    std::vector<uint8_t> huge = bytes;
    const uint32_t lots = 0x40000000u;
    std::memcpy(huge.data() + 12, &lots, 4);
    MemoryStream hugeStream(huge.data(), uint32_t(huge.size()), kMemTempAlloc);
    EXPECT_EQ(nullptr, physics->createTriangleMesh(hugeStream));
    std::vector<uint8_t> wild = bytes;
    const uint32_t vertices = uint32_t(ground.points.size());
    const uint32_t far = 1000;
    std::memcpy(wild.data() + 16 + 12 * vertices + 4, &far, 4);
    MemoryStream wildStream(wild.data(), uint32_t(wild.size()), kMemTempAlloc);
    EXPECT_EQ(nullptr, physics->createTriangleMesh(wildStream));
    MemoryStream asConvex(bytes.data(), uint32_t(bytes.size()), kMemTempAlloc);
    EXPECT_EQ(nullptr, physics->createConvexMesh(asConvex));
    EXPECT_EQ(2u, physics->getNbTriangleMeshes()) << "only the two meshes the shapes hold";
}

// Boxes, spheres and capsules find triangle meshes, convex meshes and height fields by their shapes, not by
// their bounds: meshes and fields are surfaces, so a probe just off a triangle, or under a closed surface,
// finds nothing.
TEST_F(KitMeshTest, OverlapsFindTriangleMeshesConvexMeshesAndHeightFieldsByTheirShapes)
{
    Ground ground;
    PxTriangleMesh* mesh = cooking->createTriangleMesh(ground.Desc(), physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, mesh);
    // Twice as wide along x: the ground spans x 0..8, z -1..1 at y 0.
    PxRigidStatic& meshActor = StaticWith(PxTriangleMeshGeometry(mesh, PxMeshScale(PxVec3(2, 1, 1))));
    mesh->release();

    std::vector<PxVec3> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(PxVec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
    PxConvexMeshDesc hullDesc;
    hullDesc.points.data = corners.data();
    hullDesc.points.count = PxU32(corners.size());
    hullDesc.points.stride = sizeof(PxVec3);
    hullDesc.flags = PxConvexFlags(PxConvexFlag::eCOMPUTE_CONVEX);
    PxConvexMesh* hull = cooking->createConvexMesh(hullDesc, physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, hull);
    // A cube spanning y 0..2 and x, z -1..1 about (20, 1, 0), turned an eighth about y.
    PxRigidStatic& hullActor = StaticWith(PxConvexMeshGeometry(hull),
                                          PxTransform(PxVec3(20, 1, 0), PxQuat(0, 0.38268343f, 0, 0.92387953f)));
    hull->release();

    // A slope rising one per row along x (rows 1 apart from x 40), columns 1 apart along z from 0 to 4: the
    // surface is y = x - 40 over x 40..44.
    std::vector<PxHeightFieldSample> samples(25);
    for (PxU32 row = 0; row < 5; ++row)
        for (PxU32 column = 0; column < 5; ++column)
            samples[row * 5 + column] = PxHeightFieldSample{PxI16(100 * row), 0, 0};
    PxHeightFieldDesc fieldDesc;
    fieldDesc.nbRows = 5;
    fieldDesc.nbColumns = 5;
    fieldDesc.samples.data = samples.data();
    fieldDesc.samples.stride = sizeof(PxHeightFieldSample);
    PxHeightField* field = physics->createHeightField(fieldDesc);
    ASSERT_NE(nullptr, field);
    PxRigidStatic& fieldActor =
        StaticWith(PxHeightFieldGeometry(field, 0, 0.01f, 1.0f, 1.0f), PxTransform(PxVec3(40, 0, 0)));
    field->release();

    struct Case
    {
        const char* name;
        PxGeometryHolder probe;
        PxTransform pose;
        PxRigidActor* expected;
    };
    using G = PxGeometryHolder;
    const PxQuat upright(0, 0, 0.70710678f, 0.70710678f); // a capsule's axis along y
    const Case cases[] = {
        {"box through the ground", G(PxBoxGeometry(0.5f, 0.5f, 0.5f)), PxTransform(PxVec3(6, 0.4f, 0)), &meshActor},
        {"box over the ground", G(PxBoxGeometry(0.5f, 0.5f, 0.5f)), PxTransform(PxVec3(6, 0.6f, 0)), nullptr},
        {"box under the ground", G(PxBoxGeometry(0.5f, 0.5f, 0.5f)), PxTransform(PxVec3(6, -0.6f, 0)), nullptr},
        {"sphere dipping into the ground", G(PxSphereGeometry(0.5f)), PxTransform(PxVec3(7, 0.45f, 0.5f)), &meshActor},
        {"sphere over the scaled ground's far end", G(PxSphereGeometry(0.5f)), PxTransform(PxVec3(8.6f, 0, 0)), nullptr},
        {"capsule lying across the far edge", G(PxCapsuleGeometry(0.25f, 1.0f)), PxTransform(PxVec3(9.0f, 0.2f, 0)),
         &meshActor},
        {"capsule standing on the cube", G(PxCapsuleGeometry(0.25f, 1.0f)), PxTransform(PxVec3(20, 3.2f, 0), upright),
         &hullActor},
        {"capsule standing over the cube", G(PxCapsuleGeometry(0.25f, 1.0f)), PxTransform(PxVec3(20, 3.3f, 0), upright),
         nullptr},
        // The turned cube's corner reaches x 20 + 1.414; its bounds reach that far on every side.
        {"box beside a turned face", G(PxBoxGeometry(0.2f, 0.2f, 0.2f)), PxTransform(PxVec3(21.1f, 1, 1.1f)), nullptr},
        {"box at the turned corner", G(PxBoxGeometry(0.2f, 0.2f, 0.2f)), PxTransform(PxVec3(21.5f, 1, 0)), &hullActor},
        // 0.6 above the slope at x 42 lies 0.42 from it; 1 above lies 0.71 from it, inside the field's bounds.
        {"sphere touching the slope", G(PxSphereGeometry(0.5f)), PxTransform(PxVec3(42, 2.6f, 2)), &fieldActor},
        {"sphere over the slope", G(PxSphereGeometry(0.5f)), PxTransform(PxVec3(42, 3.0f, 2)), nullptr},
        {"box on the slope's foot", G(PxBoxGeometry(0.3f, 0.3f, 0.3f)), PxTransform(PxVec3(40.5f, 0.7f, 3)), &fieldActor},
        {"box beside the field", G(PxBoxGeometry(0.3f, 0.3f, 0.3f)), PxTransform(PxVec3(42, 2, 4.5f)), nullptr},
        // The field is solid for its thickness (1 by default) under the surface: the box's top corner lies at
        // x 42.2, 0.5 under the surface there; 1.5 under it is beneath the solid part.
        {"box wholly under the slope", G(PxBoxGeometry(0.2f, 0.2f, 0.2f)), PxTransform(PxVec3(42, 1.5f, 2)),
         &fieldActor},
        {"box under the slope's thickness", G(PxBoxGeometry(0.2f, 0.2f, 0.2f)), PxTransform(PxVec3(42, 0.5f, 2)),
         nullptr},
    };
    for (const Case& c : cases)
    {
        // Touches only, as the engine's overlaps ask.
        PxQueryFilterData touching;
        touching.flags |= PxQueryFlag::eNO_BLOCK;
        PxOverlapBufferN<4> hits;
        scene->overlap(c.probe.any(), c.pose, hits, touching);
        if (c.expected == nullptr)
        {
            EXPECT_EQ(0u, hits.nbTouches) << c.name;
            continue;
        }
        ASSERT_EQ(1u, hits.nbTouches) << c.name;
        EXPECT_EQ(c.expected, hits.touches[0].actor) << c.name;
    }
}

} // namespace kitmeshtest
