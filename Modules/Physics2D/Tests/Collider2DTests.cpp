// 2D colliders building their fixtures: the body they hang on and the matrix baked in, hand-over when a body
// goes away, densities, materials, the rebuild rules of the setters, every collider kind's shapes and
// limits, the older stored layouts, and the tiling extension.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2CapsuleShape.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CapsuleCollider2D.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/StoredMaterial2D.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/StoredLayout.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A collider stored by an older build: the base's fields, then the offset under its old name.
struct StoredOldCollider
{
    // The fields stay in the order center, radius, size, box, because the tests fill them by
    // position. One struct serves both kinds: a circle's layout leaves size unused, a box's leaves
    // radius unused.
    Vector2f center;
    float radius = 0.5f;
    Vector2f size{1.0f, 1.0f};
    bool box = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Version 1 marks the data as the older layout, in which the offset is found under
        // m_Center.
        transfer.SetVersion(1);
        if (box)
            transfer.Transfer(size, "m_Size");
        else
            transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(center, "m_Center");
    }
};

// A stored form holding just the density, read into a box so that a test can set it without a
// setter.
struct StoredDensity
{
    float density;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(density, "m_Density");
    }
};

// The polygon collider's path set as files hold it.
struct StoredPaths
{
    Polygon2DPaths paths{kMemTempAlloc};
    // The type name the nested path set is stored under.
    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(paths, "m_Paths");
    }
};

// Wraps the paths as m_Points, then m_Paths. Reading this gives a collider several outlines at
// once, where SetPath replaces one.
struct StoredPolygon
{
    StoredPaths points;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(points, "m_Points");
    }
};

// Builds colliders on fresh game objects and looks at the Box2D fixtures they end up with: Holds
// asks whether a world point is covered, ShapeOf opens a single shape. Several tests move a
// transform and hold back Sync, so that a fixture's place tells whether it was rebuilt. Objects
// and assets made through the helpers are recorded and destroyed in TearDown.
class Collider2DTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // A child is created after its parent, so going backwards destroys the child first. Assets
        // follow once no collider or body is left to refer to them.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        for (Object* object : m_Assets)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    // The parent is set before the position, and SetPosition takes world coordinates, so the
    // object stands at the given world point whatever its parent.
    GameObject& Object2D(const char* name, Vector3f position = Vector3f(0, 0, 0), GameObject* parent = nullptr)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        Transform& transform = *go.QueryComponent<Transform>();
        if (parent != nullptr)
            transform.SetParent(parent->QueryComponent<Transform>());
        transform.SetPosition(position);
        return go;
    }
    // Creates an asset that TearDown destroys. A test that destroys an asset itself must create it
    // directly instead.
    template <class T> T& Asset()
    {
        T* object = CreateObjectFromCode<T>();
        m_Assets.push_back(object);
        return *object;
    }
    static PhysicsScene2D& DefaultScene()
    {
        PhysicsManager2D& manager = *GetPhysicsManager2DPtr();
        return *manager.GetPhysicsScene(manager.GetDefaultPhysicsScene());
    }
    // Carries pending transform moves over to the physics side without a simulation step.
    static void Sync() { GetPhysicsManager2DPtr()->SyncTransforms(); }
    // The skin of polygons and chains: the settings' default contact offset, or the world's own.
    static float ContactOffset()
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        return settings != nullptr ? settings->GetDefaultContactOffset() : b2_polygonRadius;
    }
    static Transform& TransformOf(Component& c) { return *c.GetGameObject().QueryComponent<Transform>(); }
    // Whether any fixture of the collider holds the world point.
    static bool Holds(const Collider2D& collider, float x, float y)
    {
        // One piece that covers the point is enough. A collider without fixtures holds no point,
        // so a false answer alone does not show that something was built elsewhere.
        for (zorva2d::b2Fixture* fixture : collider.GetFixtures())
            if (fixture->TestPoint(b2Vec2(x, y)))
                return true;
        return false;
    }
    // The cast is unchecked: the caller must name the shape's real type and an existing index,
    // which is why tests assert the fixture count first. A shape goes away with its fixture, so
    // fetch it again after anything that rebuilds the collider.
    template <class Shape> static const Shape& ShapeOf(const Collider2D& collider, size_t index = 0)
    {
        return *static_cast<const Shape*>(collider.GetFixtures()[index]->GetShape());
    }

    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};

// ---- Bodies, matrices and hand-over ----

TEST_F(Collider2DTest, AColliderWithoutBodyBakesItsWholeMatrixIntoTheGroundBodyAndFollowsItsMoves)
{
    GameObject& go = Object2D("ground box", Vector3f(2, 3, 1));
    // A unit box scaled by 2 in x at (2, 3) covers 1 to 3 in x and 2.5 to 3.5 in y. So (2.9, 3.4)
    // lies inside and x = 3.1 outside.
    go.QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 1, 1));
    BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
    ASSERT_EQ(1u, box.GetFixtures().size());
    EXPECT_EQ(DefaultScene().GetGroundBody(), box.GetBody());
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody(false));
    // Having no rigidbody above, the collider carries position and scale in its own matrix. All 16
    // elements must match the transform's, and the body scale stays at one so that nothing is
    // scaled twice.
    const Matrix4x4f world = TransformOf(box).GetLocalToWorldMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(world[i], box.GetColliderToBodyMatrix()[i]) << i;
    EXPECT_EQ(Vector3f(1, 1, 1), box.GetBodyScale());
    EXPECT_TRUE(Holds(box, 2.9f, 3.4f));
    EXPECT_FALSE(Holds(box, 3.1f, 3.0f));

    // A tween's move reaches the fixture at the next sync, not before.
    TransformOf(box).SetPosition(Vector3f(10, 3, 1));
    // The fixture still covers 1 to 3 here. After the sync it covers 9 to 11.
    EXPECT_TRUE(Holds(box, 2.0f, 3.0f));
    Sync();
    EXPECT_FALSE(Holds(box, 2.0f, 3.0f));
    EXPECT_TRUE(Holds(box, 10.9f, 3.0f));
    // A step syncs before it steps.
    TransformOf(box).SetPosition(Vector3f(-4, 3, 1));
    // No explicit sync precedes this; the step alone must bring the box to -5 to -3.
    ASSERT_TRUE(GetPhysicsManager2DPtr()->Simulate(DefaultScene(), 0.02f));
    EXPECT_TRUE(Holds(box, -4.9f, 3.0f));
}

TEST_F(Collider2DTest, AChildColliderHangsOnTheNearestBodyAndMovesUpWhenThatBodyGoesAway)
{
    // Top and middle each have a body, and the leaf hangs below both, so the collider has to
    // choose the nearer one.
    GameObject& top = Object2D("top", Vector3f(0, 0, 0));
    Rigidbody2D& topBody = AddComponent<Rigidbody2D>(top);
    GameObject& middle = Object2D("middle", Vector3f(1, 0, 0), &top);
    Rigidbody2D& middleBody = AddComponent<Rigidbody2D>(middle);
    GameObject& leaf = Object2D("leaf", Vector3f(3, 1, 0), &middle);
    CircleCollider2D& circle = AddComponent<CircleCollider2D>(leaf);
    ASSERT_EQ(middleBody.GetBody(), circle.GetBody());
    EXPECT_EQ(&middleBody, circle.GetAttachedRigidbody(false));
    // The leaf sits (2, 1) from the middle body's origin.
    EXPECT_NEAR(2.0f, ShapeOf<b2CircleShape>(circle).m_p.x, 1e-5f);
    EXPECT_NEAR(1.0f, ShapeOf<b2CircleShape>(circle).m_p.y, 1e-5f);

    // Only the component goes; the middle game object stays in the hierarchy. The circle must pass
    // to the top body, and its centre is now counted from the origin there, which makes it x = 3
    // instead of 2.
    DestroyObjectHighLevel(&middleBody);
    ASSERT_EQ(topBody.GetBody(), circle.GetBody());
    EXPECT_NEAR(3.0f, ShapeOf<b2CircleShape>(circle).m_p.x, 1e-5f);
    // With no body left above it, the circle falls back to the scene's ground body.
    DestroyObjectHighLevel(&topBody);
    EXPECT_EQ(DefaultScene().GetGroundBody(), circle.GetBody());
    EXPECT_EQ(Vector3f(1, 1, 1), circle.GetBodyScale());

    // A body added above takes the collider back.
    Rigidbody2D& again = AddComponent<Rigidbody2D>(top);
    EXPECT_EQ(again.GetBody(), circle.GetBody());
    // The call fills the list and returns its length; the circle is the sole collider below this
    // body.
    dynamic_array<Collider2D*> attached(kMemTempAlloc);
    EXPECT_EQ(1u, again.GetAttachedColliders(attached));
    EXPECT_EQ(&circle, attached[0]);
}

TEST_F(Collider2DTest, AReparentedColliderMovesToItsNewParentsBodyAndBackToTheGround)
{
    GameObject& holder = Object2D("holder", Vector3f(4, 0, 0));
    Rigidbody2D& body = AddComponent<Rigidbody2D>(holder);
    BoxCollider2D& box = AddComponent<BoxCollider2D>(Object2D("loose", Vector3f(5, 0, 0)));
    ASSERT_EQ(DefaultScene().GetGroundBody(), box.GetBody());
    // Reparenting keeps the world position. The box changes body at once, without a sync, and must
    // still cover (5, 0) although its place relative to the new body, 1 unit from x = 4, is
    // different.
    TransformOf(box).SetParent(&TransformOf(body));
    EXPECT_EQ(body.GetBody(), box.GetBody());
    EXPECT_TRUE(Holds(box, 5, 0));
    TransformOf(box).SetParent(nullptr);
    EXPECT_EQ(DefaultScene().GetGroundBody(), box.GetBody());
    EXPECT_TRUE(Holds(box, 5, 0));
}

TEST_F(Collider2DTest, OwnDensityReachesTheFixturesOnlyOnADynamicAutoMassBody)
{
    // The stored density is 3 in each case, so a fixture that shows 1 has ignored it.
    struct Case
    {
        int bodyType;
        bool autoMass;
        float density;
    } cases[] = {
        {kRigidbodyDynamic, true, 3.0f},
        {kRigidbodyDynamic, false, 1.0f},
        {kRigidbodyKinematic, true, 1.0f},
        {kRigidbodyStatic, true, 1.0f},
    };
    for (const Case& c : cases)
    {
        GameObject& go = Object2D("body");
        Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
        // Mass mode and body type are set before the box is added, so its first fixture is already
        // built under them.
        body.SetUseAutoMass(c.autoMass);
        body.SetBodyType(c.bodyType);
        BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
        ASSERT_EQ(1u, box.GetFixtures().size());
        // Stored with the other settings and taken when the collider awakes.
        StoredDensity stored{3.0f};
        ReadFromStoredLayout(stored, box, "BoxCollider2D");
        box.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_FLOAT_EQ(c.density, box.GetFixtures()[0]->GetDensity()) << c.bodyType << " " << c.autoMass;
    }
}

TEST_F(Collider2DTest, CompositeUseIsKeptOnlyByKindsACompositeCanMerge)
{
    GameObject& go = Object2D("kinds");
    Collider2D* colliders[] = {&AddComponent<CircleCollider2D>(go), &AddComponent<CapsuleCollider2D>(go),
                               &AddComponent<EdgeCollider2D>(go), &AddComponent<BoxCollider2D>(go),
                               &AddComponent<PolygonCollider2D>(go)};
    // Same order as the colliders above: circle, capsule and edge lose the flag, box and polygon
    // keep it.
    const bool kept[] = {false, false, false, true, true};
    for (size_t i = 0; i < 5; ++i)
    {
        colliders[i]->SetUsedByComposite(true);
        // The flag is read only after the consistency check, so either call may be the one that
        // drops it.
        colliders[i]->CheckConsistency();
        EXPECT_EQ(kept[i], colliders[i]->GetUsedByComposite()) << i;
    }
}

// A rebuild takes the transform as it is now; without one the fixture stays where the transform was.
TEST_F(Collider2DTest, TinyOffsetsAndTheSameTriggerFlagRebuildNothing)
{
    BoxCollider2D& box = AddComponent<BoxCollider2D>(Object2D("box"));
    // Moved without a sync: the fixture stays at x = 0 until something rebuilds it, and then it
    // appears at x = 5.
    TransformOf(box).SetPosition(Vector3f(5, 0, 0));
    // A change this small is not even stored; the offset still reads exactly zero.
    box.SetOffset(Vector2f(0.000005f, 0));
    EXPECT_EQ(Vector2f(0, 0), box.GetOffset());
    box.SetIsTrigger(false);
    EXPECT_TRUE(Holds(box, 0, 0));
    // Here the flag really changes, so the fixture is rebuilt, as a sensor, at the transform's new
    // place.
    box.SetIsTrigger(true);
    EXPECT_TRUE(Holds(box, 5, 0));
    EXPECT_TRUE(box.GetFixtures()[0]->IsSensor());
    // This change is large enough: the box is rebuilt around (5, 2).
    box.SetOffset(Vector2f(0, 2));
    EXPECT_TRUE(Holds(box, 5, 2));
}

TEST_F(Collider2DTest, AMissingMaterialFallsBackToTheBodysThenTheDefaultThenTheBuiltInValues)
{
    GameObject& go = Object2D("body");
    Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
    BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
    // Created directly and not through Asset, because the test destroys it below and TearDown must
    // not do so again.
    PhysicsMaterial2D* gone = CreateObjectFromCode<PhysicsMaterial2D>();
    box.SetMaterial(PPtr<PhysicsMaterial2D>(gone));
    // The box now refers to a material that no longer exists. That must count as having none, so
    // the body's material is used.
    DestroyObjectHighLevel(gone);
    PhysicsMaterial2D& bodyMaterial = Asset<PhysicsMaterial2D>();
    physics2d_test::StoredMaterial stored{0.7f, 0.3f};
    ReadFromStoredLayout(stored, bodyMaterial, "PhysicsMaterial2D");
    // The body's new material reaches the box's fixture with no further call on the box.
    body.SetMaterial(PPtr<PhysicsMaterial2D>(&bodyMaterial));
    ASSERT_EQ(1u, box.GetFixtures().size());
    EXPECT_FLOAT_EQ(0.7f, box.GetFixtures()[0]->GetFriction());
    EXPECT_FLOAT_EQ(0.3f, box.GetFixtures()[0]->GetRestitution());
    body.SetMaterial(PPtr<PhysicsMaterial2D>());
    // Neither start value can be a result, so an output left unwritten shows.
    float friction = -1, bounciness = -1;
    box.ResolveMaterial(friction, bounciness);
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const PhysicsMaterial2D* fallback = settings != nullptr ? settings->GetDefaultMaterial() : nullptr;
    // The settings' default material comes next; without settings or without such a material the
    // built-in values are friction 0.4 and bounciness 0.
    EXPECT_FLOAT_EQ(fallback != nullptr ? fallback->GetFriction() : 0.4f, friction);
    EXPECT_FLOAT_EQ(fallback != nullptr ? fallback->GetBounciness() : 0.0f, bounciness);
    EXPECT_FLOAT_EQ(friction, box.GetFixtures()[0]->GetFriction());
}

TEST_F(Collider2DTest, DisablingAndDeactivatingDropTheFixturesAndEnablingBuildsThemAgain)
{
    GameObject& go = Object2D("box");
    BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
    zorva2d::b2Body* ground = DefaultScene().GetGroundBody();
    // The box has no rigidbody, so its fixture sits on the ground body and is part of this count.
    // Comparing counts shows that fixtures leave the body too, not just the collider's list.
    const int before = ground->GetFixtureCount();
    box.SetEnabled(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_EQ(before - 1, ground->GetFixtureCount());
    box.SetEnabled(true);
    EXPECT_EQ(1u, box.GetFixtures().size());
    go.SetActive(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    go.SetActive(true);
    EXPECT_EQ(1u, box.GetFixtures().size());
    // After two rounds of dropping and building the count is back where it began, so no fixture
    // was left behind or doubled.
    EXPECT_EQ(before, ground->GetFixtureCount());
}

// ---- Circle and polygon ----

TEST_F(Collider2DTest, ACircleGrowsByTheLargerPlaneScaleAndKeepsItsRadiusAboveTheFloor)
{
    GameObject& go = Object2D("circle", Vector3f(1, 1, 0));
    // The scales count by size, not sign: the larger of 2 and 3 times the default radius 0.5 gives
    // 1.5.
    go.QueryComponent<Transform>()->SetLocalScale(Vector3f(2, -3, 1));
    CircleCollider2D& circle = AddComponent<CircleCollider2D>(go);
    ASSERT_EQ(1u, circle.GetFixtures().size());
    EXPECT_FLOAT_EQ(1.5f, ShapeOf<b2CircleShape>(circle).m_radius);
    // Zero is raised to the floor of 0.0001, and the NaN that follows must not get through either.
    circle.SetRadius(0.0f);
    EXPECT_FLOAT_EQ(0.0001f, circle.GetRadius());
    circle.SetRadius(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(0.0001f, circle.GetRadius());
}

TEST_F(Collider2DTest, PolygonPathsBecomeConvexPiecesWithHolesWhereOutlinesOverlap)
{
    // Piece counts are given as a range, because a concave outline can be cut in more than one
    // right way. The points inside and outside then pin down the covered area. In "overlap", (1.5,
    // 1.5) lies in both squares and becomes a hole, while (0.5, 0.5) and (2.5, 2.5) lie in one
    // each and stay solid.
    struct Case
    {
        const char* name;
        std::vector<std::vector<Vector2f>> paths;
        size_t minPieces, maxPieces;
        std::vector<Vector2f> inside, outside;
    } cases[] = {
        {"square", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 1, 1, {{0.5f, 0.5f}}, {{1.5f, 0.5f}}},
        {"L", {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, 2, 4, {{1.5f, 0.5f}, {0.5f, 1.5f}}, {{1.5f, 1.5f}}},
        {"overlap",
         {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
         2,
         16,
         {{0.5f, 0.5f}, {2.5f, 2.5f}},
         {{1.5f, 1.5f}}},
        // The fifth point lies 0.001 from the fourth and goes; the piece keeps four corners.
        {"weld", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.999f}}}, 1, 1, {{0.5f, 0.5f}}, {}},
    };
    for (const Case& c : cases)
    {
        PolygonCollider2D& polygon = AddComponent<PolygonCollider2D>(Object2D(c.name));
        StoredPolygon stored;
        for (const std::vector<Vector2f>& points : c.paths)
        {
            Polygon2DPath path(kMemTempAlloc);
            path.assign(points.data(), points.data() + points.size());
            stored.points.paths.push_back(path);
        }
        // Reading only fills in the paths; the awake call after it builds the fixtures from them.
        ReadFromStoredLayout(stored, polygon, "PolygonCollider2D");
        polygon.AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_EQ(c.paths.size(), polygon.GetPoints().GetPathCount()) << c.name;
        const size_t pieces = polygon.GetFixtures().size();
        EXPECT_GE(pieces, c.minPieces) << c.name;
        EXPECT_LE(pieces, c.maxPieces) << c.name;
        // Status 0 means that every piece was accepted.
        EXPECT_EQ(0, polygon.GetBuildStatus()) << c.name;
        // Box2D polygons hold at most eight corners, so larger pieces have to be split.
        for (size_t i = 0; i < pieces; ++i)
            EXPECT_LE(ShapeOf<b2PolygonShape>(polygon, i).m_count, 8) << c.name;
        for (const Vector2f& p : c.inside)
            EXPECT_TRUE(Holds(polygon, p.x, p.y)) << c.name << " " << p.x << "," << p.y;
        for (const Vector2f& p : c.outside)
            EXPECT_FALSE(Holds(polygon, p.x, p.y)) << c.name << " " << p.x << "," << p.y;
        // These two cases end as a single piece, so its corner count can be checked directly.
        if (std::string(c.name) == "square" || std::string(c.name) == "weld")
        {
            EXPECT_EQ(4, ShapeOf<b2PolygonShape>(polygon).m_count) << c.name;
        }
    }
}

TEST_F(Collider2DTest, DegeneratePolygonInputBuildsWhatItCanAndReportsTheRest)
{
    // Added, a polygon is a pentagon; reset, it has no path to build.
    PolygonCollider2D& polygon = AddComponent<PolygonCollider2D>(Object2D("polygon"));
    polygon.Reset();
    // Builds again explicitly, so that the status belongs to the emptied polygon and not to the
    // pentagon before it.
    polygon.Recreate(nullptr);
    EXPECT_TRUE(polygon.GetFixtures().empty());
    EXPECT_EQ(kColliderNothingToBuild, polygon.GetBuildStatus());

    // A path welded down to two points adds no contour: nothing is built.
    Polygon2DPath thin(kMemTempAlloc);
    // The points form two pairs, each 0.001 apart. Every pair melts into one point, and the two
    // left enclose nothing.
    for (const Vector2f& p : {Vector2f(0, 0), Vector2f(0.001f, 0), Vector2f(1, 0), Vector2f(1.001f, 0)})
        thin.push_back(p);
    polygon.SetPath(0, thin);
    EXPECT_TRUE(polygon.GetFixtures().empty());

    // A sliver of area 6e-8 beside a square: the square builds, the sliver is dropped with status 2.
    Polygon2DPath square(kMemTempAlloc), sliver(kMemTempAlloc);
    for (const Vector2f& p : {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)})
        square.push_back(p);
    // 1.00000012 is the next float above 1, so the triangle is as flat as it can be at this
    // height: 1 wide and 1.2e-7 high.
    for (const Vector2f& p : {Vector2f(5, 1), Vector2f(6, 1), Vector2f(5.5f, 1.00000012f)})
        sliver.push_back(p);
    StoredPolygon stored;
    stored.points.paths.push_back(square);
    stored.points.paths.push_back(sliver);
    ReadFromStoredLayout(stored, polygon, "PolygonCollider2D");
    polygon.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1u, polygon.GetFixtures().size());
    // A rejected piece is reported without costing the collider its good ones.
    EXPECT_EQ(kColliderPiecesRejected, polygon.GetBuildStatus());
    EXPECT_TRUE(Holds(polygon, 0.5f, 0.5f));
}

// Box2D's polygon builder needs three to eight distinct corners around a real area. "two" and
// "nine" break the count, "welded" has its points only 0.001 apart, "collinear" has no area, and
// "sliver" has an area of just 1 * 2e-7 / 2 = 1e-7. Pieces must pass this test before they reach
// the builder.
TEST_F(Collider2DTest, ThePolygonTestRejectsWhatTheWorldsBuilderWouldAssertOn)
{
    struct Case
    {
        const char* name;
        std::vector<b2Vec2> points;
        bool valid;
    } cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"two", {{0, 0}, {1, 0}}, false},
        {"nine", {{0, 0}, {1, 0}, {2, 0.1f}, {3, 0.3f}, {4, 1}, {3, 2}, {2, 2.5f}, {1, 2.6f}, {0, 2}}, false},
        {"welded", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, false},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"sliver", {{0, 0}, {1, 0}, {0.5f, 2e-7f}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, ValidatePolygon(c.points.data(), int(c.points.size()), 6.25e-6f)) << c.name;
}

TEST_F(Collider2DTest, OlderCirclesAndBoxesReadTheirCentreAsTheOffset)
{
    CircleCollider2D& circle = AddComponent<CircleCollider2D>(Object2D("circle"));
    StoredOldCollider storedCircle{Vector2f(1, 2), 0.75f};
    ReadFromStoredLayout(storedCircle, circle, "CircleCollider2D");
    EXPECT_EQ(Vector2f(1, 2), circle.GetOffset());
    EXPECT_FLOAT_EQ(0.75f, circle.GetRadius());

    BoxCollider2D& box = AddComponent<BoxCollider2D>(Object2D("box"));
    // The last field selects the box layout, so the size is written and the 0.5 radius is not.
    StoredOldCollider storedBox{Vector2f(2, 3), 0.5f, Vector2f(4, 1), true};
    ReadFromStoredLayout(storedBox, box, "BoxCollider2D");
    EXPECT_EQ(Vector2f(2, 3), box.GetOffset());
    EXPECT_EQ(Vector2f(4, 1), box.GetSize());

    // The circle still has the offset (1, 2) from above. Reading zero afterwards shows that an
    // infinite centre is replaced, not merely skipped.
    StoredOldCollider badCentre{Vector2f(std::numeric_limits<float>::infinity(), 0), 0.5f};
    ReadFromStoredLayout(badCentre, circle, "CircleCollider2D");
    EXPECT_EQ(Vector2f(0, 0), circle.GetOffset());
}

// ---- Box, capsule and edge ----

TEST_F(Collider2DTest, NewBoxesCapsulesAndEdgesHaveTheirDefaultShapes)
{
    // This object has no renderer, so adding the colliders fits them to nothing.
    GameObject& go = Object2D("defaults");
    BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
    CapsuleCollider2D& capsule = AddComponent<CapsuleCollider2D>(go);
    EdgeCollider2D& edge = AddComponent<EdgeCollider2D>(go);
    EXPECT_EQ(Vector2f(1, 1), box.GetSize());
    EXPECT_EQ(Vector2f(0, 0), box.GetOffset());
    EXPECT_EQ(0.0f, box.GetEdgeRadius());
    EXPECT_EQ(Vector2f(0.5f, 1), capsule.GetSize());
    EXPECT_EQ(CapsuleCollider2D::kVertical, capsule.GetDirection());
    ASSERT_EQ(2u, edge.GetPoints().size());
    EXPECT_EQ(Vector2f(-0.5f, 0), edge.GetPoints()[0]);
    EXPECT_EQ(Vector2f(0.5f, 0), edge.GetPoints()[1]);
    // The default capsule stands: radius 0.25, centres 0.25 in from its ends.
    ASSERT_EQ(1u, capsule.GetFixtures().size());
    // A width of 0.5 gives the radius 0.25, and half the height less the radius, 0.5 - 0.25, puts
    // the centres at -0.25 and 0.25.
    const auto& shape = ShapeOf<zorva2d::b2CapsuleShape>(capsule);
    EXPECT_FLOAT_EQ(0.25f, shape.m_radius);
    EXPECT_NEAR(-0.25f, shape.m_vertex1.y, 1e-6f);
    EXPECT_NEAR(0.25f, shape.m_vertex2.y, 1e-6f);
}

TEST_F(Collider2DTest, BoxSizesAndRadiiKeepTheirLimitsAndTheRadiusRoundsTheFixture)
{
    BoxCollider2D& box = AddComponent<BoxCollider2D>(Object2D("box"));
    // Each side is held to the floor on its own: x rises to 0.0001 and y stays 5.
    box.SetSize(Vector2f(0, 5));
    EXPECT_EQ(Vector2f(0.0001f, 5), box.GetSize());
    // One NaN spoils the whole vector: the size returns to (1, 1) and the valid 2 is not kept.
    box.SetSize(Vector2f(std::numeric_limits<float>::quiet_NaN(), 2));
    EXPECT_EQ(Vector2f(1, 1), box.GetSize());
    // The edge radius is added to the skin that the polygon has anyway, so the fixture's radius is
    // the sum of the two.
    box.SetEdgeRadius(0.2f);
    ASSERT_EQ(1u, box.GetFixtures().size());
    EXPECT_FLOAT_EQ(0.2f + ContactOffset(),
                    ShapeOf<b2PolygonShape>(box).m_radius);
    // Negative radii are raised to zero.
    box.SetEdgeRadius(-3.0f);
    EXPECT_EQ(0.0f, box.GetEdgeRadius());
}

TEST_F(Collider2DTest, CapsulesFitTheirRectangleOrRefuseARadiusBelowTheLimit)
{
    CapsuleCollider2D& lying = AddComponent<CapsuleCollider2D>(Object2D("lying"));
    lying.SetDirection(CapsuleCollider2D::kHorizontal);
    // Lying down, the height sets the radius: 2 / 2 = 1. The width of 1 is less than the diameter,
    // so no room is left between the centres. They are kept 0.0001 apart, which makes the capsule
    // nearly a circle.
    lying.SetSize(Vector2f(1, 2));
    ASSERT_EQ(1u, lying.GetFixtures().size());
    const auto& shape = ShapeOf<zorva2d::b2CapsuleShape>(lying);
    EXPECT_FLOAT_EQ(1.0f, shape.m_radius);
    EXPECT_NEAR(0.0001f, b2Distance(shape.m_vertex1, shape.m_vertex2), 1e-6f);

    CapsuleCollider2D& thin = AddComponent<CapsuleCollider2D>(Object2D("thin"));
    // A width of 0.004 gives a radius of 0.002, which is below the limit. The collider keeps its
    // settings but builds no fixture and says so in its status.
    thin.SetSize(Vector2f(0.004f, 1));
    EXPECT_TRUE(thin.GetFixtures().empty());
    EXPECT_EQ(kColliderNothingToBuild, thin.GetBuildStatus());
    // 7 is no direction the collider knows, and it reads back as vertical.
    thin.SetDirection(7);
    EXPECT_EQ(CapsuleCollider2D::kVertical, thin.GetDirection());
}

TEST_F(Collider2DTest, EdgesDropPointsTooCloseToTheOneBeforeAndRefuseTooFewPoints)
{
    EdgeCollider2D& edge = AddComponent<EdgeCollider2D>(Object2D("edge"));
    // The middle point is only 0.001 from the first and is left out of the chain, so two of the
    // three remain.
    const Vector2f three[] = {{0, 0}, {0.001f, 0}, {1, 0}};
    ASSERT_TRUE(edge.SetPoints(three, 3));
    ASSERT_EQ(1u, edge.GetFixtures().size());
    const b2ChainShape& chain = ShapeOf<b2ChainShape>(edge);
    EXPECT_EQ(2, chain.m_count);
    EXPECT_FLOAT_EQ(ContactOffset(), chain.m_radius);

    // Each point lies within about 0.0054 of the one before it. Too few survive for a chain, yet
    // the call succeeds: the points are accepted and only the fixture is missing.
    const Vector2f huddle[] = {{0, 0}, {0.005f, 0}, {0.005f, 0.005f}, {0.0f, 0.007f}};
    ASSERT_TRUE(edge.SetPoints(huddle, 4));
    EXPECT_TRUE(edge.GetFixtures().empty());
    EXPECT_EQ(kColliderNothingToBuild, edge.GetBuildStatus());

    // One point cannot make an edge, so the call is refused and the four points set before stay.
    // They are stored as given, including those the fixture leaves out.
    EXPECT_FALSE(edge.SetPoints(three, 1));
    EXPECT_EQ(4u, edge.GetPoints().size());
    // A point with a NaN becomes (0, 0) as a whole, so its valid y of 1 is lost too. The edge is
    // then built from there to (2, 0).
    const Vector2f bad[] = {{std::numeric_limits<float>::quiet_NaN(), 1}, {2, 0}};
    ASSERT_TRUE(edge.SetPoints(bad, 2));
    EXPECT_EQ(Vector2f(0, 0), edge.GetPoints()[0]);
    EXPECT_EQ(1u, edge.GetFixtures().size());
}

// ---- Tiling ----

// Tiled outlines are made on jobs.
class Collider2DTilingTest : public Collider2DTest
{
protected:
    // As a member it exists before SetUp and outlasts TearDown, so jobs can run for as long as the
    // colliders live.
    GlobalJobQueueScope m_Jobs;
};

TEST_F(Collider2DTilingTest, TilingChangesWaitForAutoTilingAndASlicedSpriteTwiceAsWideWidensTheBox)
{
    BoxCollider2D& box = AddComponent<BoxCollider2D>(Object2D("tiled"));
    SpriteTilingProperty sliced;
    sliced.drawMode = SpriteTiling::kDrawModeSliced;
    sliced.oldSize = Vector2f(1, 1);
    sliced.newSize = Vector2f(2, 1);
    sliced.pivot = Vector2f(0.5f, 0.5f);
    sliced.border = Vector4f(0.25f, 0.25f, 0.25f, 0.25f);
    sliced.adaptiveTilingThreshold = 0.5f;
    // The property is stored at once, but with auto tiling off the box still covers -0.5 to 0.5,
    // so 0.9 lies outside.
    box.SetTilingProperty(sliced);
    EXPECT_EQ(SpriteTiling::kDrawModeSliced, box.GetTilingProperty().drawMode);
    EXPECT_FALSE(Holds(box, 0.9f, 0));

    // Switching it on rebuilds the box from the stored property. Going from 1 to 2 units wide
    // stretches it to -1 to 1, so 0.9 is inside and 1.1 is not.
    box.SetAutoTiling(true);
    EXPECT_TRUE(Holds(box, 0.9f, 0));
    EXPECT_TRUE(Holds(box, -0.9f, 0));
    EXPECT_FALSE(Holds(box, 1.1f, 0));

    // A threshold within 0.000001 is the same property: nothing is rebuilt.
    TransformOf(box).SetPosition(Vector3f(10, 0, 0));
    SpriteTilingProperty nearly = sliced;
    nearly.adaptiveTilingThreshold += 0.0000005f;
    box.SetTilingProperty(nearly);
    EXPECT_TRUE(Holds(box, 0, 0));
    SpriteTilingProperty wider = sliced;
    // A real change rebuilds at the new place: 3 units wide around x = 10 is 8.5 to 11.5, which
    // takes in 11.4.
    wider.newSize = Vector2f(3, 1);
    box.SetTilingProperty(wider);
    EXPECT_TRUE(Holds(box, 11.4f, 0));
}

TEST_F(Collider2DTest, ARendererWithoutSpriteGivesOnlyItsDrawMode)
{
    GameObject& go = Object2D("renderer");
    SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
    renderer.SetDrawMode(SpriteTiling::kDrawModeTiled);
    // Added to the game object, the box takes the renderer's property at once.
    BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
    // This refers to the box's own property, so the last check below sees the update without
    // fetching it again.
    const SpriteTilingProperty& p = box.GetTilingProperty();
    EXPECT_EQ(SpriteTiling::kDrawModeTiled, p.drawMode);
    // The draw mode comes over, but with no sprite there is nothing to measure, so both sizes and
    // the threshold stay zero.
    EXPECT_EQ(Vector2f(0, 0), p.newSize);
    EXPECT_EQ(Vector2f(0, 0), p.oldSize);
    EXPECT_EQ(0.0f, p.adaptiveTilingThreshold);
    // The result tells whether the property changed: false while the renderer is as it was when
    // the box was added, true after the new draw mode.
    EXPECT_FALSE(box.UpdateTilingFromRenderer(box));
    renderer.SetDrawMode(SpriteTiling::kDrawModeSliced);
    EXPECT_TRUE(box.UpdateTilingFromRenderer(box));
    EXPECT_EQ(SpriteTiling::kDrawModeSliced, p.drawMode);
}
} // namespace
