// Mesh colliders: shared or private cooked meshes by scale and options, concave shapes refused on moving bodies
// until the body turns kinematic, concave triggers refused, non-readable meshes under a baking scale, rays onto a
// concave ground that name the source triangle, a body resting on that ground, and box overlaps that meet the
// concave ground's triangles and the convex one's hull.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/MeshCollider.h"
#include "Modules/Physics/MeshCooking.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Public/Tests/BumpyGround.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxPhysics.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace meshcollidertest
{
using physicstest::PhysicsTest;

// Builds mesh colliders on one small shared ground mesh and checks which kit shape each of them
// ends up with. The fixture makes the ground and attaches colliders to it, and the tests then
// change scale, options, convexity, body or trigger state and read back the shape, the logged
// errors or a query's result. Scale, cooking options and the convex flag are set before the mesh
// is assigned, so the first shape already reflects them. Scene queries go to the default scene,
// and the moving bodies advance through explicit Simulate calls of 0.02 s.
constexpr const char* kConcaveOnBody = "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported";

class MeshColliderTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        // A mesh that goes takes the shapes of its colliders with it.
        for (Mesh* mesh : m_Meshes)
            DestroyObjectHighLevel(mesh);
        PhysicsTest::TearDown();
    }
    // The bumpy ground of the shared test support, named "ground".
    Mesh& Ground()
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        // Recorded before it is filled, so TearDown destroys the mesh even when a later check ends
        // the test early.
        m_Meshes.push_back(mesh);
        mesh->SetName("ground");
        // EXPECT rather than ASSERT: the ASSERT macros return without a value and cannot be used
        // in a function that returns a reference.
        EXPECT_TRUE(physicstest::FillBumpyGround(*mesh));
        return *mesh;
    }
    // Sets the convex flag before the mesh, so the mesh never arrives on a collider of the wrong
    // kind. The result may have no shape, and two tests rely on that, so callers check GetShape()
    // before using it.
    MeshCollider& ColliderOn(GameObject& go, Mesh& mesh, bool convex = false)
    {
        MeshCollider& collider = AddComponent<MeshCollider>(go);
        collider.SetConvex(convex);
        collider.SetMesh(&mesh);
        return collider;
    }
    // Gives the scale stored on the shape's geometry, whichever kind of mesh it holds. A scale of
    // 1 on a scaled object means that the scale went into the cooked vertices instead. The
    // collider must have a shape, since the pointer is used unchecked.
    static physx::PxVec3 ShapeScale(const MeshCollider& collider)
    {
        physx::PxTriangleMeshGeometry triangles;
        // The getter returns false when the shape holds another kind of geometry, and that is what
        // leads on to the convex branch.
        if (collider.GetShape()->getTriangleMeshGeometry(triangles))
            return triangles.scale.scale;
        physx::PxConvexMeshGeometry hull;
        collider.GetShape()->getConvexMeshGeometry(hull);
        return hull.scale.scale;
    }

    // Meshes made by Ground(), kept as plain pointers and destroyed one by one in TearDown. The
    // tests must not destroy them themselves.
    std::vector<Mesh*> m_Meshes;
};

TEST_F(MeshColliderTest, ScaleAndOptionsDecideBetweenTheSharedMeshAndAPrivateCopy)
{
    Manager();
    Mesh& ground = Ground();
    struct Case
    {
        Vector3f scale;
        bool convex;
        int32_t options;
        // True when the collider uses the mesh's own cooked data, false when it cooks a private
        // copy.
        bool shared;
        // The transform's scale for a shared mesh. For a private copy it is 1, because the
        // vertices are already scaled.
        physx::PxVec3 shapeScale;
    };
    const Case cases[] = {
        {Vector3f(2, 2, 2), false, kDefaultCookingOptions, true, physx::PxVec3(2, 2, 2)},
        {Vector3f(2, 2, 2), false, 0, false, physx::PxVec3(1, 1, 1)},
        {Vector3f(1, -1, 1), false, kDefaultCookingOptions, true, physx::PxVec3(1, -1, 1)},
        {Vector3f(1, -1, 1), true, kDefaultCookingOptions, false, physx::PxVec3(1, 1, 1)},
        {Vector3f(3, 1, 1), true, kDefaultCookingOptions, true, physx::PxVec3(3, 1, 1)},
    };
    // The same mirroring (1, -1, 1) separates the two kinds: a triangle mesh carries the negative
    // scale on its shape and stays shared, while a convex one needs a private copy. Stretching by
    // (3, 1, 1) has no negative axis, so even the convex mesh stays shared. Options 0 force a
    // private copy at a scale that is shared under the default options.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " convex " << c.convex << " options "
                                        << c.options);
        GameObject& go = MakeObject("mesh");
        // Set before the collider exists, so the first shape is already built for this scale.
        go.QueryComponent<Transform>()->SetLocalScale(c.scale);
        MeshCollider& collider = AddComponent<MeshCollider>(go);
        collider.SetCookingOptions(c.options);
        collider.SetConvex(c.convex);
        collider.SetMesh(&ground);
        ASSERT_NE(nullptr, collider.GetShape());
        EXPECT_EQ(c.shared, collider.UsesSharedMesh());
        const physx::PxVec3 scale = ShapeScale(collider);
        // Exact comparison is fine here, as 1, -1, 2 and 3 are all represented exactly as floats.
        EXPECT_EQ(c.shapeScale.x, scale.x);
        EXPECT_EQ(c.shapeScale.y, scale.y);
        EXPECT_EQ(c.shapeScale.z, scale.z);
        EXPECT_EQ(c.convex ? physx::PxGeometryType::eCONVEXMESH : physx::PxGeometryType::eTRIANGLEMESH,
                  collider.GetShape()->getGeometryType());
    }
    // Every collider that shares it uses the mesh's one triangle mesh.
    EXPECT_NE(nullptr, ground.GetPhysicsData().GetTriangleMesh());
}

TEST_F(MeshColliderTest, AConcaveColliderOnAMovingBodyWaitsForTheBodyToTurnKinematic)
{
    Manager();
    Mesh& ground = Ground();
    GameObject& go = MakeObject("moving");
    Rigidbody& body = AddComponent<Rigidbody>(go);
    // Starts before the collider is added, so an error logged too early, while the mesh is being
    // assigned, would be counted too.
    LogCapture log;
    MeshCollider& collider = ColliderOn(go, ground);
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_EQ(0, log.Count(kConcaveOnBody)) << "not before the step";
    Manager().Simulate(DefaultScene().GetHandle(), 0.02f);
    // A second step with the same setup shows that the error comes once and not on every step: the
    // count below stays 1.
    Manager().Simulate(DefaultScene().GetHandle(), 0.02f);
    EXPECT_EQ(1, log.Count(kConcaveOnBody));
    // The switch itself creates the shape. No step lies between it and the check that follows.
    body.SetIsKinematic(true);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(physx::PxGeometryType::eTRIANGLEMESH, collider.GetShape()->getGeometryType());
    // One more step, now with a kinematic body, must leave the count at 1.
    Manager().Simulate(DefaultScene().GetHandle(), 0.02f);
    EXPECT_EQ(1, log.Count(kConcaveOnBody));
}

TEST_F(MeshColliderTest, ConcaveTriggersAreRefusedAndNonReadableMeshesCannotBeBaked)
{
    Manager();
    Mesh& ground = Ground();
    GameObject& go = MakeObject("trigger");
    // Concave, as the convex argument is left at its default of false.
    MeshCollider& collider = ColliderOn(go, ground);
    {
        LogCapture log;
        // The request is dropped as a whole: one error is logged, the collider's own flag stays
        // false and the kit shape does not become a trigger.
        collider.SetIsTrigger(true);
        EXPECT_EQ(1, log.Count("Triggers on concave MeshColliders are not supported"));
        EXPECT_FALSE(collider.GetIsTrigger());
        EXPECT_FALSE(collider.GetShape()->getFlags().isSet(physx::PxShapeFlag::eTRIGGER_SHAPE));
    }
    // Once convex, the same trigger request is accepted.
    collider.SetConvex(true);
    collider.SetIsTrigger(true);
    EXPECT_TRUE(collider.GetIsTrigger());
    {
        LogCapture log;
        // The rule also holds from the other side: a collider that is already a trigger refuses to
        // turn concave and keeps its convex flag. Whichever setter comes first, the pair of
        // concave and trigger does not arise.
        collider.SetConvex(false);
        EXPECT_EQ(1, log.Count("Triggers on concave MeshColliders are not supported"));
        EXPECT_TRUE(collider.GetConvex());
    }

    // Has to come before the mirrored collider is made. A convex collider under a negative scale
    // needs a private copy, and baking that copy has to read the mesh's vertices.
    ground.SetIsReadable(false);
    GameObject& mirrored = MakeObject("mirrored");
    mirrored.QueryComponent<Transform>()->SetLocalScale(Vector3f(1, -1, 1));
    LogCapture log;
    MeshCollider& hull = ColliderOn(mirrored, ground, true);
    // With nothing to bake from there is no shape at all, and the single error names both the
    // object and the mesh.
    EXPECT_EQ(nullptr, hull.GetShape());
    EXPECT_EQ(1, log.Count("This MeshCollider (GameObject: 'mirrored' Mesh: 'ground') requires the mesh to be marked "
                           "as readable in order to be usable with the given transform."));
}

TEST_F(MeshColliderTest, RaysOntoAConcaveGroundNameTheSourceTriangleAndABoxRestsOnIt)
{
    Manager();
    Mesh& ground = Ground();
    GameObject& floor = MakeObject("floor");
    MeshCollider& collider = ColliderOn(floor, ground);
    ASSERT_NE(nullptr, collider.GetShape());
    RaycastHit hit;
    // Over the quad at (3, 2), in its first triangle (a, c, b).
    ASSERT_TRUE(PhysicsQuery::RaycastClosest(&DefaultScene(), Vector3f(1.2f, 3, 0.3f), Vector3f(0, -1, 0), 10.0f,
                                             0xFFFFFFFFu, QueryTriggerInteraction::UseGlobal, hit));
    EXPECT_EQ(&collider, hit.collider);
    // Four quads per row and two triangles per quad: 2 * (3 + 4 * 2) = 22, the first triangle of
    // that quad.
    EXPECT_EQ(2u * (3u + 4u * 2u), hit.faceID);
    EXPECT_NEAR(3.0f, hit.distance, 1e-4f);
    // The quad's corner a lies at x 1, z 0. The first coordinate runs from a to c along z, giving
    // 0.3, and the second from a to b along x, giving 1.2 - 1 = 0.2.
    EXPECT_NEAR(0.3f, hit.uv.x, 1e-4f);
    EXPECT_NEAR(0.2f, hit.uv.y, 1e-4f);

    GameObject& box = MakeObject("box");
    // Over a flat corner quad, away from the raised middle, so the box can come to rest level.
    box.QueryComponent<Transform>()->SetPosition(Vector3f(1.5f, 2.0f, 1.5f));
    AddComponent<Rigidbody>(box);
    AddComponent<BoxCollider>(box).SetSize(Vector3f(0.5f, 0.5f, 0.5f));
    // 100 steps of 0.02 s are 2 s of simulated time for the box to fall and settle.
    for (int i = 0; i < 100; ++i)
        Manager().Simulate(DefaultScene().GetHandle(), 0.02f);
    // Half the box's height of 0.5 above a surface at y 0, with some room for the solver's contact
    // distance.
    EXPECT_NEAR(0.25f, box.QueryComponent<Transform>()->GetPosition().y, 0.03f);
}

TEST_F(MeshColliderTest, TextureCoordinatesFollowTheHitTriangleAlsoUnderAMirroringScale)
{
    Manager();
    Mesh& ground = Ground();
    // u = x + 2 and v = z + 2 over the ground, on channel 0; channel 1 is absent and falls back to 0.
    std::vector<float> uvs;
    // x runs fastest, to match the ground's vertex order. The vertex at x -2, z -2 comes first and
    // gets (0, 0).
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x)
            uvs.insert(uvs.end(), {float(x), float(z)});
    ground.SetUVs(0, uvs.data(), 2, 25);
    struct Case
    {
        float scaleX;
        Vector3f origin;
        Vector2f expected;
    };
    // Mirrored along x, world x 1.2 is mesh x -1.2: u 0.8.
    const Case cases[] = {{1.0f, Vector3f(1.2f, 3, 0.3f), Vector2f(3.2f, 2.3f)},
                          {1.0f, Vector3f(-0.6f, 3, -1.3f), Vector2f(1.4f, 0.7f)},
                          {-1.0f, Vector3f(1.2f, 3, 0.3f), Vector2f(0.8f, 2.3f)},
                          {-1.0f, Vector3f(-1.7f, 3, 1.6f), Vector2f(3.7f, 3.6f)}};
    // Without mirroring, the point x -0.6, z -1.3 gives u = -0.6 + 2 = 1.4 and v = -1.3 + 2 = 0.7.
    // Mirrored, world x -1.7 is mesh x 1.7, so u is 3.7, while v still follows z.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale x " << c.scaleX << " at " << c.origin.x << ", " << c.origin.z);
        GameObject& floor = MakeObject("floor");
        floor.QueryComponent<Transform>()->SetLocalScale(Vector3f(c.scaleX, 1, 1));
        MeshCollider& collider = ColliderOn(floor, ground);
        ASSERT_NE(nullptr, collider.GetShape());
        RaycastHit hit;
        ASSERT_TRUE(PhysicsQuery::RaycastClosest(&DefaultScene(), c.origin, Vector3f(0, -1, 0), 10.0f, 0xFFFFFFFFu,
                                                 QueryTriggerInteraction::Collide, hit));
        ASSERT_EQ(&collider, hit.collider);
        // Both channels must give the same result, since the mesh has coordinates on channel 0
        // alone.
        for (int channel : {0, 1})
        {
            const Vector2f uv =
                PhysicsQuery::CalculateRaycastTexCoord(hit.collider, hit.uv, hit.point, hit.faceID, channel);
            EXPECT_NEAR(c.expected.x, uv.x, 1e-4f) << channel;
            EXPECT_NEAR(c.expected.y, uv.y, 1e-4f) << channel;
        }
        // Every round puts its floor in the same place. A collider left behind would lie at the
        // same distance under the next ray and could be the one reported.
        DestroyObjectHighLevel(&collider);
    }
    // No collider gives zero coordinates instead of a failure.
    EXPECT_EQ(Vector2f(0, 0), PhysicsQuery::CalculateRaycastTexCoord(nullptr, Vector2f(0.2f, 0.3f), Vector3f(0, 0, 0),
                                                                     0, 0));
}
// Keeps every reported collider in order, repeats included. Comparing the list with a one-element
// vector therefore also shows that a collider met by several triangles is reported once.
class OverlapRecorder final : public OverlapColliderCallback
{
public:
    void Invoke(Collider* collider) override { seen.push_back(collider); }
    std::vector<Collider*> seen;
};

TEST_F(MeshColliderTest, BoxOverlapsFindConcaveGroundsByTheirTrianglesAndConvexOnesByTheirHulls)
{
    Manager();
    Mesh& ground = Ground();
    GameObject& concaveObject = MakeObject("concave");
    MeshCollider& concave = ColliderOn(concaveObject, ground);
    // The hull of the same ground is a pyramid: its base square at y 0, its top at 0.5 over the middle.
    GameObject& convexObject = MakeObject("convex");
    // Both grounds reach 2 units from their centres, so they cover x -2 to 2 and 8 to 12. No test
    // box comes near both.
    convexObject.QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 0));
    MeshCollider& convex = ColliderOn(convexObject, ground, true);
    ASSERT_NE(nullptr, concave.GetShape());
    ASSERT_NE(nullptr, convex.GetShape());
    struct Case
    {
        Vector3f offset; // from each collider's position
        bool concaveExpected, convexExpected;
    };
    // Boxes of half size 0.25. Over the flat corner quad at 0.05 above the ground, the pyramid's slope reaches
    // into the box; over the raised middle both do; just under the raised middle, wholly below the surface,
    // only the solid hull is met.
    const Case cases[] = {{Vector3f(1.5f, 0.2f, 1.5f), true, true},
                          {Vector3f(1.5f, 0.3f, 1.5f), false, true},
                          {Vector3f(0.0f, 0.6f, 0.0f), true, true},
                          {Vector3f(0.0f, 0.8f, 0.0f), false, false},
                          {Vector3f(0.0f, -0.2f, 0.0f), false, true},
                          {Vector3f(0.5f, -0.5f, 0.5f), false, false},
                          {Vector3f(2.3f, 0.0f, 0.0f), false, false}};
    // Worked for offset (1.5, 0.3, 1.5): the box spans y 0.05 to 0.55, clear of the flat triangles
    // at y 0. At its inner corner, 1.25 from the middle, the pyramid is 0.5 * (1 - 1.25 / 2) =
    // 0.1875 high, which is above 0.05, so the hull is met. At height 0.8 the box starts at 0.55,
    // above the top at 0.5. The last box starts at x 2.05, just past the edge.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y << ", " << c.offset.z);
        OverlapRecorder concaveSeen, convexSeen;
        PhysicsQuery::OverlapBoxWithCallback(&DefaultScene(), c.offset, Vector3f(0.25f, 0.25f, 0.25f),
                                             Quaternionf::identity(), 0xFFFFFFFFu, QueryTriggerInteraction::UseGlobal,
                                             concaveSeen);
        // The same offset, moved to the convex collider's position.
        PhysicsQuery::OverlapBoxWithCallback(&DefaultScene(), Vector3f(10, 0, 0) + c.offset,
                                             Vector3f(0.25f, 0.25f, 0.25f), Quaternionf::identity(), 0xFFFFFFFFu,
                                             QueryTriggerInteraction::UseGlobal, convexSeen);
        EXPECT_EQ(c.concaveExpected ? std::vector<Collider*>{&concave} : std::vector<Collider*>{}, concaveSeen.seen);
        EXPECT_EQ(c.convexExpected ? std::vector<Collider*>{&convex} : std::vector<Collider*>{}, convexSeen.seen);
    }
}
} // namespace meshcollidertest
