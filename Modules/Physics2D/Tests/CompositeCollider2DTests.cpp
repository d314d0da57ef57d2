// The composite collider: integer path conversion, the union of its colliders as outline loops or convex
// polygons, when it regenerates (synchronous, manual, offset changes), loading its stored union and entries,
// and the colliders it never merges.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CapsuleCollider2D.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace
{
// The Stored structs mirror the serialized form of a composite, so a test can write field values
// that the public setters would not produce and have ReadFromStoredLayout load them. The strings
// given to Transfer are the stored field names, so they have to match the ones the composite
// reads. X and Y are 64-bit integer units, 10,000,000 to one world unit: 30000000 is 3.0.
struct StoredIntPoint
{
    int64_t x = 0, y = 0;
    static const char* GetTypeString() { return "IntPoint"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "X");
        transfer.Transfer(y, "Y");
    }
};

// An entry as an older file may hold it: paths only, no collider.
struct StoredSubCollider
{
    std::vector<std::vector<StoredIntPoint>> paths;
    static const char* GetTypeString() { return "SubCollider"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The name is the same as that of the entry array in StoredComposite; the two sit at
        // different levels of the layout, the outer one holding entries and this one the paths of
        // a single entry.
        transfer.Transfer(paths, "m_ColliderPaths");
    }
};

// The finished union as stored: float points in world units, unlike the integer points of the
// entries. The field needs an allocation label, hence the braces initializer.
struct StoredUnion
{
    Polygon2DPaths paths{kMemTempAlloc};
    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(paths, "m_Paths");
    }
};

// A load replaces whatever the composite was set to before. Tests that need polygons therefore
// write the geometry type here as well, even though Composite() has already set it.
struct StoredComposite
{
    int32_t geometryType = 0;
    std::vector<StoredSubCollider> entries;
    StoredUnion composite;
    // The default equals the floor that CheckConsistency enforces, so a test that leaves it alone
    // sees no clamping.
    float vertexDistance = 0.0005f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(geometryType, "m_GeometryType");
        transfer.Transfer(entries, "m_ColliderPaths");
        transfer.Transfer(composite, "m_CompositePaths");
        transfer.Transfer(vertexDistance, "m_VertexDistance");
    }
};

// Corners run counter-clockwise from (low, low) when low is less than high. StoredSquare(0,
// 10000000) is the square from 0 to 1 in world units.
std::vector<StoredIntPoint> StoredSquare(int64_t low, int64_t high)
{
    return {{low, low}, {high, low}, {high, high}, {low, high}};
}

Polygon2DPath Path(std::initializer_list<Vector2f> points)
{
    Polygon2DPath path(kMemTempAlloc);
    for (const Vector2f& p : points)
        path.push_back(p);
    return path;
}

class CompositeCollider2DTest : public EngineTest
{
protected:
    // The settings scope opens after the engine is up and closes before the engine goes down;
    // TearDown mirrors this order.
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Settings.emplace();
    }
    void TearDown() override
    {
        // Newest first, so a child, which is created after the parent passed to Object2D, is
        // destroyed before that parent and no pointer in the list is used after its object went
        // away with another.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        m_Settings.reset();
        EngineTest::TearDown();
    }
    GameObject& Object2D(const char* name, Vector3f position = Vector3f(0, 0, 0), GameObject* parent = nullptr)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        Transform& transform = *go.QueryComponent<Transform>();
        if (parent != nullptr)
            transform.SetParent(parent->QueryComponent<Transform>());
        // Set after the parent, so the position given is a world position: a child placed at 13
        // under a parent at 10 ends up 3 away from it, not at 23.
        transform.SetPosition(position);
        return go;
    }
    static PhysicsScene2D& DefaultScene()
    {
        PhysicsManager2D& manager = *GetPhysicsManager2DPtr();
        return *manager.GetPhysicsScene(manager.GetDefaultPhysicsScene());
    }
    // A box merged by the composite of `go`'s body.
    BoxCollider2D& MergedBox(GameObject& go, Vector2f offset, Vector2f size)
    {
        // The flag is set last, so the box joins the union with its final size and offset. The
        // composite has to exist on the body already if the test expects the union to be built by
        // this call.
        BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
        box.SetSize(size);
        box.SetOffset(offset);
        box.SetUsedByComposite(true);
        return box;
    }
    // A static body with a composite in the given geometry mode.
    CompositeCollider2D& Composite(GameObject& go, int geometry)
    {
        // The body is added before the composite, which attaches its fixtures to it. Being static,
        // it stays where its transform puts it during a simulated step.
        Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
        body.SetBodyType(kRigidbodyStatic);
        CompositeCollider2D& composite = AddComponent<CompositeCollider2D>(go);
        composite.SetGeometryType(geometry);
        return composite;
    }
    // The point is in world space, since TestPoint applies the body's transform. Box2D's chain
    // shapes have no interior and report false for every point, so this is of use for a composite
    // in polygon mode and not for outlines.
    static bool Holds(const Collider2D& collider, float x, float y)
    {
        for (zorva2d::b2Fixture* fixture : collider.GetFixtures())
            if (fixture->TestPoint(b2Vec2(x, y)))
                return true;
        return false;
    }
    // The cast is unchecked: the collider must be in outline mode and have more than index
    // fixtures, so tests assert the fixture count first.
    static const b2ChainShape& Loop(const Collider2D& collider, size_t index = 0)
    {
        return *static_cast<const b2ChainShape*>(collider.GetFixtures()[index]->GetShape());
    }
    // The loop's corners, without the closing copy of the first.
    static std::vector<b2Vec2> Corners(const b2ChainShape& chain)
    {
        // Box2D's loops repeat the first vertex at the end, so a square has m_count 5 and gives 4
        // corners here. The result is a copy and outlives a regeneration that destroys the chain.
        return std::vector<b2Vec2>(chain.m_vertices, chain.m_vertices + chain.m_count - 1);
    }

    std::vector<GameObject*> m_Objects;
    std::optional<physics2d_test::ProjectSettingsScope> m_Settings;
};

// The two boxes [-1, 1]² and [0, 2]².
bool InUnion(float x, float y)
{
    // The comparisons are strict, so a point exactly on a border counts as outside; callers sample
    // away from the borders. The area covered is 4 + 4 - 1 = 7.
    return (std::fabs(x) < 1 && std::fabs(y) < 1) || (x > 0 && x < 2 && y > 0 && y < 2);
}

// ---- Integer paths ----

TEST(ClipperPaths2D, FloatsBecomeIntegerUnitsTruncatedTowardZeroAndUnrepresentablePathsEmpty)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Polygon2DPaths paths(kMemTempAlloc);
    paths.push_back(Path({{0.3f, -0.3f}, {0.12345678f, -0.12345678f}}));
    paths.push_back(Path({{1.0f, 1.0f}, {nan, 0.0f}}));
    paths.push_back(Path({{1e12f, 0.0f}}));
    paths.push_back(Path({{9e11f, -9e11f}}));
    // Starts with one empty path, so the four converted paths land at indices 1 to 4 and show that
    // the conversion appends.
    ClipperPaths2D out(1);
    ConvertPathsToClipper(paths, out, Matrix4x4f::identity, Vector2f(0, 0));
    ASSERT_EQ(5u, out.size()); // appended after what was there
    ASSERT_EQ(2u, out[1].size());
    EXPECT_EQ(3000000, out[1][0].X);
    EXPECT_EQ(-3000000, out[1][0].Y);
    // Rounding to nearest would give 1234568; truncation drops the .875, and for the negative
    // value moves toward zero as well.
    EXPECT_EQ(1234567, out[1][1].X); // 1,234,567.875 in single precision
    EXPECT_EQ(-1234567, out[1][1].Y);
    // One bad point empties its whole path, the good first point included, yet the path keeps its
    // slot so that the later indices still line up with the input.
    EXPECT_TRUE(out[2].empty());
    EXPECT_TRUE(out[3].empty()); // 1e19 units do not fit 64 bits
    ASSERT_EQ(1u, out[4].size());
    // 9e11 times 1e7 is about 9e18, just under the 64-bit limit of roughly 9.22e18. The expected
    // value is computed in single precision too, so both sides round alike.
    EXPECT_EQ(int64_t(9e11f * 1e7f), out[4][0].X);

    // The offset comes first, then the matrix.
    Matrix4x4f matrix = Matrix4x4f::identity;
    // The matrix is stored by columns: element 0 scales x and element 12 moves it. With the offset
    // first, x is (0.5 + 0.5) * 2 + 1 = 3; with the matrix first it would be 0.5 * 2 + 1 + 0.5 =
    // 2.5.
    matrix.m_Data[0] = 2.0f;
    matrix.m_Data[12] = 1.0f;
    ClipperPaths2D moved;
    Polygon2DPaths one(kMemTempAlloc);
    one.push_back(Path({{0.5f, 0.25f}}));
    ConvertPathsToClipper(one, moved, matrix, Vector2f(0.5f, 0.25f));
    EXPECT_EQ(30000000, moved[0][0].X);
    EXPECT_EQ(5000000, moved[0][0].Y);

    Polygon2DPaths back(kMemTempAlloc);
    // The way back divides the units out again: 30000000 becomes 3.0 and 5000000 becomes 0.5.
    // Matrix and offset are not undone.
    ConvertClipperPathsToFloat(moved, back, kClipperWorldUnitsPerUnit);
    ASSERT_EQ(1u, back.size());
    EXPECT_FLOAT_EQ(3.0f, back[0][0].x);
    EXPECT_FLOAT_EQ(0.5f, back[0][0].y);
}

TEST(ClipperPaths2D, PathsOutsideClippersRangeAreLeftOutInsteadOfThrowing)
{
    // Clipper throws on coordinates beyond hiRange, so this is the first value it refuses. The
    // smallest 64-bit integer in the third path is a harder case, since it has no positive
    // counterpart and its magnitude cannot be had by negating it.
    const ClipperLib::cInt far = ClipperLib::hiRange + 1;
    ClipperPaths2D subject = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                              {{far, 0}, {far, 5}, {0, 5}},
                              {{std::numeric_limits<ClipperLib::cInt>::min(), 0}, {0, 5}, {5, 5}},
                              {{20, 20}, {30, 20}}};
    ClipperPaths2D out;
    ASSERT_TRUE(ClipClipperPaths(ClipperLib::ctUnion, subject, {}, ClipperLib::pftNonZero, out));
    // The two-point path encloses nothing and yields no output, so the 10 by 10 square is what
    // remains.
    ASSERT_EQ(1u, out.size());
    // The absolute value is taken because Clipper's area is signed by winding, which the test
    // leaves open.
    EXPECT_DOUBLE_EQ(100.0, std::fabs(ClipperLib::Area(out[0])));

    // Overlapping squares united, then a collinear point cleaned away.
    ClipperPaths2D overlapping = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}},
                                  {{100, 0}, {101, 0}, {110, 0}, {110, 10}, {100, 10}}};
    // The output still holds the square from the call before. Two paths afterwards, not three,
    // show that the result replaces the contents, unlike the appending conversion above.
    UnionClipperPaths(overlapping, out);
    ASSERT_EQ(2u, out.size());
    // The squares cover 100 + 100 - 25 = 175, and the separate 10 by 10 square adds 100.
    EXPECT_DOUBLE_EQ(175.0 + 100.0, std::fabs(ClipperLib::Area(out[0])) + std::fabs(ClipperLib::Area(out[1])));
    // Point (101, 0) lies on the straight edge from (100, 0) to (110, 0), so that square goes in
    // with 5 points and comes out with 4.
    EXPECT_EQ(12u, out[0].size() + out[1].size()); // 8 corners and 4
}

// ---- Union ----

TEST_F(CompositeCollider2DTest, TwoOverlappingBoxesGiveOneLoopAroundTheirUnionOrPolygonsCoveringIt)
{
    GameObject& go = Object2D("composite", Vector3f(0, 0, 0));
    CompositeCollider2D& composite = Composite(go, CompositeCollider2D::kOutlines);
    BoxCollider2D& a = MergedBox(go, Vector2f(0, 0), Vector2f(2, 2));
    BoxCollider2D& b = MergedBox(go, Vector2f(1, 1), Vector2f(2, 2));
    // A merged box gives up its own fixtures; otherwise its shape would exist twice on the same
    // body.
    EXPECT_TRUE(a.GetFixtures().empty());
    EXPECT_TRUE(b.GetFixtures().empty());
    ASSERT_EQ(2u, composite.GetSubColliders().size());

    ASSERT_EQ(1u, composite.GetFixtures().size());
    const b2ChainShape& loop = Loop(composite);
    ASSERT_EQ(b2Shape::e_chain, loop.GetType());
    // The chain's radius is taken from the project's default contact offset, so it follows the
    // settings in force when the loop is built.
    EXPECT_FLOAT_EQ(m_Settings->Get()->GetDefaultContactOffset(), loop.m_radius);
    const std::vector<b2Vec2> corners = Corners(loop);
    // Going round from the lower left: (-1,-1), (1,-1), (1,0), (2,0), (2,2), (0,2), (0,1), (-1,1).
    // The corners (1,0) and (0,1) are where the outlines cross; (0,0) and (1,1) are swallowed by
    // the union.
    ASSERT_EQ(8u, corners.size());
    // Closed, and every edge on the union's border: inside on one side, outside on the other.
    EXPECT_EQ(loop.m_vertices[0], loop.m_vertices[loop.m_count - 1]);
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const b2Vec2 p = corners[i], q = corners[(i + 1) % corners.size()];
        const b2Vec2 mid = 0.5f * (p + q);
        const b2Vec2 d = q - p;
        // A normal 0.01 long, used to sample both sides of the edge's midpoint. For the bottom
        // edge the samples are (0, -0.99), inside, and (0, -1.01), outside. Asking that they
        // differ works for either winding.
        const b2Vec2 n(-d.y / d.Length() * 0.01f, d.x / d.Length() * 0.01f);
        EXPECT_NE(InUnion(mid.x + n.x, mid.y + n.y), InUnion(mid.x - n.x, mid.y - n.y)) << i;
    }

    // In synchronous mode a change of geometry type rebuilds the fixtures during the call, so they
    // can be inspected right away.
    composite.SetGeometryType(CompositeCollider2D::kPolygons);
    ASSERT_FALSE(composite.GetFixtures().empty());
    float area = 0.0f;
    for (zorva2d::b2Fixture* fixture : composite.GetFixtures())
    {
        const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(fixture->GetShape());
        ASSERT_EQ(b2Shape::e_polygon, polygon.GetType());
        for (int32 i = 0; i < polygon.m_count; ++i)
        {
            // Two consecutive edges, with the indices wrapping past the last vertex. A cross
            // product that is never negative means counter-clockwise and convex; zero lets
            // collinear vertices pass.
            const b2Vec2 e = polygon.m_vertices[(i + 1) % polygon.m_count] - polygon.m_vertices[i];
            const b2Vec2 f = polygon.m_vertices[(i + 2) % polygon.m_count] - polygon.m_vertices[(i + 1) % polygon.m_count];
            EXPECT_GE(b2Cross(e, f), 0.0f); // convex
        }
        b2MassData mass;
        // With density 1 the mass equals the area. The sum must be 7: overlapping pieces would
        // push it above, and gaps would leave it below.
        polygon.ComputeMass(&mass, 1.0f);
        area += mass.mass;
    }
    EXPECT_NEAR(7.0f, area, 1e-3f);
    // Steps of 0.25 from -0.9 pass through -0.15, 0.1, 0.85 and 1.1, so no sample falls on the
    // borders at -1, 0, 1 or 2, where the answer would be ambiguous.
    for (float x = -0.9f; x < 2.0f; x += 0.25f)
        for (float y = -0.9f; y < 2.0f; y += 0.25f)
            EXPECT_EQ(InUnion(x, y), Holds(composite, x, y)) << x << " " << y;
}

TEST_F(CompositeCollider2DTest, WithoutSubCollidersThereAreNoFixturesAndRegenerationStaysPending)
{
    GameObject& go = Object2D("empty composite");
    CompositeCollider2D& composite = Composite(go, CompositeCollider2D::kOutlines);
    composite.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(composite.GetFixtures().empty());
    EXPECT_TRUE(composite.GetSubColliders().empty());
    // With nothing to unite, the build leaves the request standing instead of marking an empty
    // union as done.
    EXPECT_TRUE(composite.IsRegenerationNeeded());
    EXPECT_TRUE(composite.GetCompositePathsStored().empty());

    // The first merged collider builds it; taking it away again leaves nothing.
    BoxCollider2D& box = MergedBox(go, Vector2f(0, 0), Vector2f(1, 1));
    EXPECT_EQ(1u, composite.GetFixtures().size());
    EXPECT_FALSE(composite.IsRegenerationNeeded());
    box.SetUsedByComposite(false);
    EXPECT_TRUE(composite.GetFixtures().empty());
    // Once out of the composite the box builds its own fixture again, so the shape is never lost
    // from the body.
    EXPECT_EQ(1u, box.GetFixtures().size());
}

TEST_F(CompositeCollider2DTest, TheVertexDistanceIsRaisedToItsFloorAndWeldingUsesAtLeastFiveThousandths)
{
    GameObject& go = Object2D("welded");
    CompositeCollider2D& composite = Composite(go, CompositeCollider2D::kOutlines);
    StoredComposite stored;
    stored.vertexDistance = 0.0001f;
    // This also overwrites the geometry type with the stored default of 0, which the later reads
    // of chain loops depend on being outlines.
    ReadFromStoredLayout(stored, composite, "CompositeCollider2D");
    composite.CheckConsistency();
    // The raw 0.0001 is below the floor, and the getter is read after CheckConsistency has brought
    // it up to 0.0005.
    EXPECT_FLOAT_EQ(0.0005f, composite.GetVertexDistance());

    // A square with a corner doubled 0.003 away: 0.0005 alone would keep it.
    PolygonCollider2D& polygon = AddComponent<PolygonCollider2D>(go);
    polygon.SetPath(0, Path({{0, 0}, {0.003f, 0}, {1, 0}, {1, 1}, {0, 1}}));
    polygon.SetUsedByComposite(true);
    ASSERT_EQ(1u, composite.GetFixtures().size());
    EXPECT_EQ(4u, Corners(Loop(composite)).size());
    // Further apart than the weld: kept.
    polygon.SetPath(0, Path({{0, 0}, {0.006f, 0.001f}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(5u, Corners(Loop(composite)).size());
}

TEST_F(CompositeCollider2DTest, ADisabledColliderLeavesTheUnionAtOnceOrAtTheNextRebuildInManualMode)
{
    for (int generation : {CompositeCollider2D::kSynchronous, CompositeCollider2D::kManual})
    {
        // The object of the first pass stays alive at the same place during the second. That does
        // no harm, because Holds looks at the fixtures of one composite, not at the scene.
        GameObject& go = Object2D("generation");
        CompositeCollider2D& composite = Composite(go, CompositeCollider2D::kPolygons);
        MergedBox(go, Vector2f(0, 0), Vector2f(1, 1));
        BoxCollider2D& far = MergedBox(go, Vector2f(5, 0), Vector2f(1, 1));
        // Set after both boxes were merged: the first union is built while the composite is still
        // synchronous, so manual mode starts with fixtures that hold both boxes.
        composite.SetGenerationType(generation);
        ASSERT_TRUE(Holds(composite, 5, 0)) << generation;

        far.SetEnabled(false);
        // The list of merged colliders shrinks in both modes; what manual mode delays is the
        // rebuilding of the fixtures. The composite thus has one sub-collider while its fixtures
        // still cover (5, 0).
        EXPECT_EQ(1u, composite.GetSubColliders().size());
        EXPECT_TRUE(Holds(composite, 0, 0));
        EXPECT_EQ(generation == CompositeCollider2D::kManual, Holds(composite, 5, 0)) << generation;
        EXPECT_TRUE(far.GetFixtures().empty());
        // The composite's own build takes the change.
        composite.AwakeFromLoad(kActivateAwakeFromLoad);
        EXPECT_FALSE(Holds(composite, 5, 0)) << generation;
        EXPECT_TRUE(Holds(composite, 0, 0)) << generation;
    }
}

TEST_F(CompositeCollider2DTest, OnlyAnOffsetChangeAboveTheToleranceRegeneratesWithEveryPointShifted)
{
    GameObject& go = Object2D("offset");
    CompositeCollider2D& composite = Composite(go, CompositeCollider2D::kOutlines);
    MergedBox(go, Vector2f(0, 0), Vector2f(2, 2));
    // Kept for comparing addresses. It must not be dereferenced after the second offset change,
    // which replaces the fixture.
    const zorva2d::b2Fixture* before = composite.GetFixtures()[0];
    const std::vector<b2Vec2> corners = Corners(Loop(composite));

    composite.SetOffset(Vector2f(0.000005f, 0.0f));
    ASSERT_EQ(1u, composite.GetFixtures().size());
    EXPECT_EQ(before, composite.GetFixtures()[0]);
    // A change within the tolerance is dropped altogether: the offset is not stored either, so the
    // getter keeps agreeing with the fixtures.
    EXPECT_FLOAT_EQ(0.0f, composite.GetOffset().x);

    composite.SetOffset(Vector2f(0.5f, -1.0f));
    ASSERT_EQ(1u, composite.GetFixtures().size());
    const std::vector<b2Vec2> shifted = Corners(Loop(composite));
    ASSERT_EQ(corners.size(), shifted.size());
    // Comparing index by index also demands that the rebuilt loop starts at the same corner and
    // runs the same way round.
    for (size_t i = 0; i < corners.size(); ++i)
    {
        EXPECT_NEAR(corners[i].x + 0.5f, shifted[i].x, 1e-5f) << i;
        EXPECT_NEAR(corners[i].y - 1.0f, shifted[i].y, 1e-5f) << i;
    }
}

// ---- Loading ----

TEST_F(CompositeCollider2DTest, ALoadedCompositeBuildsFromItsStoredUnionEvenWithEmptyEntries)
{
    GameObject& go = Object2D("loaded");
    CompositeCollider2D& composite = Composite(go, CompositeCollider2D::kPolygons);
    StoredComposite stored;
    stored.geometryType = CompositeCollider2D::kPolygons;
    // Two entries without any paths. A union rebuilt from them would be empty, so fixtures at the
    // stored squares prove that the stored union was used.
    stored.entries.resize(2);
    stored.composite.paths.push_back(Path({{3, 3}, {4, 3}, {4, 4}, {3, 4}}));
    // A stored point that is not finite becomes the origin, a corner of the second square.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With the first point read as (0, 0) this is the square from -1 to 0 on both axes, which the
    // check at (-0.5, -0.5) relies on.
    stored.composite.paths.push_back(Path({{nan, nan}, {-1, 0}, {-1, -1}, {0, -1}}));
    ReadFromStoredLayout(stored, composite, "CompositeCollider2D");
    composite.CheckConsistency();
    // This awake mode accepts the stored union as current. The default mode, used in the next
    // test, discards it and unites the entries again.
    composite.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(composite.IsRegenerationNeeded());
    EXPECT_EQ(2u, composite.GetSubColliders().size());
    EXPECT_TRUE(Holds(composite, 3.5f, 3.5f));
    EXPECT_TRUE(Holds(composite, -0.5f, -0.5f));
    // A point between the two squares, covered by neither.
    EXPECT_FALSE(Holds(composite, 1.5f, 1.5f));
}

// Entries may hold any 64-bit points: those Clipper cannot take are left out and the others still unite.
TEST_F(CompositeCollider2DTest, StoredEntriesWithPointsBeyondClippersRangeLeaveTheOtherPathsBuilt)
{
    GameObject& go = Object2D("corrupt");
    CompositeCollider2D& composite = Composite(go, CompositeCollider2D::kPolygons);
    StoredComposite stored;
    stored.geometryType = CompositeCollider2D::kPolygons;
    stored.entries.resize(3);
    stored.entries[0].paths.push_back(StoredSquare(0, 10000000));
    // Both squares of this entry reach past Clipper's range, one at each end of the 64-bit
    // integers, so the entry contributes nothing at all.
    stored.entries[1].paths.push_back(StoredSquare(std::numeric_limits<int64_t>::max() - 5,
                                                   std::numeric_limits<int64_t>::max()));
    stored.entries[1].paths.push_back(StoredSquare(std::numeric_limits<int64_t>::min(), 0));
    stored.entries[2].paths.push_back({{30000000, 0}, {40000000, 0}}); // two points: no area
    stored.entries[2].paths.push_back(StoredSquare(30000000, 40000000));
    ReadFromStoredLayout(stored, composite, "CompositeCollider2D");
    composite.AwakeFromLoad(kDefaultAwakeFromLoad); // marks the union stale and rebuilds it from the entries
    // The squares [0, 1]² and [3, 4]² do not touch and stay two paths.
    ASSERT_EQ(2u, composite.GetCompositePathsStored().size());
    EXPECT_TRUE(Holds(composite, 0.5f, 0.5f));
    EXPECT_TRUE(Holds(composite, 3.5f, 3.5f));
    // The dropped square from the 64-bit minimum to 0 would have covered this point.
    EXPECT_FALSE(Holds(composite, -0.5f, -0.5f));
}

// ---- Colliders never merged, and collisions ----

TEST_F(CompositeCollider2DTest, CirclesCapsulesAndEdgesMarkedAsMergedKeepTheirOwnFixtures)
{
    GameObject& go = Object2D("unmerged");
    CompositeCollider2D& composite = Composite(go, CompositeCollider2D::kOutlines);
    Collider2D* colliders[] = {&AddComponent<CircleCollider2D>(go), &AddComponent<CapsuleCollider2D>(go),
                               &AddComponent<EdgeCollider2D>(go)};
    for (Collider2D* collider : colliders)
    {
        collider->SetUsedByComposite(true);
        // The request is refused at the setter: the flag stays off, and the collider keeps the
        // fixture it had.
        EXPECT_FALSE(collider->GetUsedByComposite());
        EXPECT_EQ(1u, collider->GetFixtures().size());
    }
    EXPECT_TRUE(composite.GetSubColliders().empty());
    EXPECT_TRUE(composite.GetFixtures().empty());
}

TEST_F(CompositeCollider2DTest, ABoxOnAChildIsMergedWithItsPlacementFollowsItsMovesAndLeavesWhenItsObjectGoesAway)
{
    GameObject& go = Object2D("parent", Vector3f(10, 0, 0));
    CompositeCollider2D& composite = Composite(go, CompositeCollider2D::kPolygons);
    // The child has no body of its own, so its box belongs to the parent's body and joins the
    // composite there. Its place relative to that body is 3 to the right.
    GameObject& child = Object2D("child", Vector3f(13, 0, 0), &go);
    MergedBox(child, Vector2f(0, 0), Vector2f(1, 1));
    EXPECT_TRUE(Holds(composite, 13, 0));
    EXPECT_FALSE(Holds(composite, 10, 0));
    // Moving the body carries the union along without handing the box over again (which, in manual mode, would
    // leave the union stale); moving the child against it does.
    composite.SetGenerationType(CompositeCollider2D::kManual);
    go.QueryComponent<Transform>()->SetPosition(Vector3f(20, 0, 0));
    // Transform changes reach the physics bodies here, so the checks that follow need this call
    // first.
    GetPhysicsManager2DPtr()->SyncTransforms();
    EXPECT_FALSE(composite.IsRegenerationNeeded());
    // The union is stored relative to the body: 20 + 3 = 23, with no rebuild.
    EXPECT_TRUE(Holds(composite, 23, 0));
    // The child now sits 5 from the body instead of 3, so the shape in the body's space has
    // changed and the union is out of date.
    child.QueryComponent<Transform>()->SetPosition(Vector3f(25, 0, 0));
    GetPhysicsManager2DPtr()->SyncTransforms();
    EXPECT_TRUE(composite.IsRegenerationNeeded());
    // Leaving manual mode carries out the pending rebuild, which moves the box from 23 to 25.
    composite.SetGenerationType(CompositeCollider2D::kSynchronous);
    EXPECT_TRUE(Holds(composite, 25, 0));
    EXPECT_FALSE(Holds(composite, 23, 0));
    child.SetActive(false);
    EXPECT_TRUE(composite.GetSubColliders().empty());
    EXPECT_TRUE(composite.GetFixtures().empty());
}

TEST_F(CompositeCollider2DTest, ABodyInsideAnOutlineLoopCollidesWithTheLoopFromInside)
{
    GameObject& walls = Object2D("walls");
    Composite(walls, CompositeCollider2D::kOutlines);
    // The outline is a hollow loop from -5 to 5, so a ball starting at its centre overlaps
    // nothing. In polygon mode the same box would be solid there.
    MergedBox(walls, Vector2f(0, 0), Vector2f(10, 10));
    GameObject& ball = Object2D("ball", Vector3f(0, 0, 0));
    AddComponent<Rigidbody2D>(ball);
    AddComponent<CircleCollider2D>(ball);
    // 150 steps of 0.02 make 3 seconds, for the ball to fall to the bottom edge and come to rest.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(GetPhysicsManager2DPtr()->Simulate(DefaultScene(), 0.02f));
    // Resting on the loop's bottom edge (y = -5), inside it.
    const Vector3f at = ball.QueryComponent<Transform>()->GetPosition();
    // The ball's centre rests its radius above the edge: -5 + 0.5 = -4.5. The tolerance leaves
    // room for the small gap or overlap the solver permits.
    EXPECT_NEAR(-4.5f, at.y, 0.05f) << at.x;
}
} // namespace
