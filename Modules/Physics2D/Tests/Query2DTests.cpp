// 2D rays, point overlaps and circle and box casts against a scene's fixtures: fractions of endless queries,
// one hit per collider, colliders the query starts in, the filter's tests and its normalised bounds, and the
// queries that answer nothing.

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace query2d_test
{
// Passed as the distance of a query without an end; its hits then report the length travelled as
// their fraction.
constexpr float kEndless = std::numeric_limits<float>::infinity();
const Vector2f kRight(1, 0);

// Accepts everything as far as the filter goes. A plain ContactFilter{} leaves triggers out, so
// that one flag has to be set.
ContactFilter Unfiltered()
{
    ContactFilter filter{};
    filter.useTriggers = true;
    return filter;
}

// Places named colliders in the default scene and compares queries by those names. The settings
// scope belongs to the fixture, so a test may change settings without passing the change on to the
// next.
class Query2DTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        EngineTest::TearDown();
    }
    // Changes made through this reference act on the queries that follow, so a test can switch a
    // rule between two of them.
    Physics2DSettings& Settings() { return *m_Settings.Get(); }
    static PhysicsSceneHandle2D Scene() { return GetPhysicsManager2DPtr()->GetDefaultPhysicsScene(); }

    // The z of the position serves as the collider's depth, which the filter tests and point
    // overlaps order by.
    template <class T> T& Collider(const char* name, Vector3f position)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        go.QueryComponent<Transform>()->SetPosition(position);
        return AddComponent<T>(go);
    }
    BoxCollider2D& Box(const char* name, Vector3f position, Vector2f size = Vector2f(1, 1))
    {
        BoxCollider2D& box = Collider<BoxCollider2D>(name, position);
        box.SetSize(size);
        return box;
    }
    // An L of two unit squares' width: its path is cut into more than one convex shape.
    PolygonCollider2D& Ell(const char* name, Vector3f position)
    {
        // The position is the L's lower left corner and not its middle: at (10, -1) it covers x 10
        // to 12 and y -1 to 1. The inner corner at (1, 1) is what keeps it from being convex.
        PolygonCollider2D& polygon = Collider<PolygonCollider2D>(name, position);
        Polygon2DPath path(kMemTempAlloc);
        for (const Vector2f& p : {Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(1, 1), Vector2f(1, 2),
                                  Vector2f(0, 2)})
            path.push_back(p);
        polygon.SetPath(0, path);
        return polygon;
    }
    static std::string NameOf(int32_t collider)
    {
        // Ray hits carry an instance ID, not a pointer. An ID that finds no object gives "?", so a
        // wrong hit shows up as a name mismatch and not as a null access.
        Object* object = Object::IDToPointer(collider);
        return object != nullptr ? static_cast<Component*>(object)->GetGameObject().GetName() : "?";
    }
    std::vector<std::string> RayNames(Vector2f origin, Vector2f direction, float distance = kEndless,
                                      const ContactFilter& filter = Unfiltered())
    {
        // m_Hits holds the hits of the latest call, in the same order as the names returned, so
        // checks on it must come before the next call.
        m_Hits.clear();
        Query2D::RaycastAll(Scene(), origin, direction, distance, filter, m_Hits);
        std::vector<std::string> names;
        for (const RaycastHit2D& hit : m_Hits)
            names.push_back(NameOf(hit.collider));
        return names;
    }

    physics2d_test::ProjectSettingsScope m_Settings;
    std::vector<GameObject*> m_Objects;
    dynamic_array<RaycastHit2D> m_Hits{kMemTempAlloc};
};

using Names = std::vector<std::string>;

TEST_F(Query2DTest, RayHitsComeNearestFirstWithEndlessFractionsAsLengthsAndOneHitPerCollider)
{
    Box("near", Vector3f(5, 0, 0));
    PolygonCollider2D& ell = Ell("ell", Vector3f(10, -1, 0));
    // With a single shape the check for one hit per collider would prove nothing.
    ASSERT_GT(ell.GetFixtures().size(), 1u) << "the L should be made of several shapes";
    Box("far", Vector3f(20, 0, 0));

    EXPECT_EQ((Names{"near", "ell", "far"}), RayNames(Vector2f(0, 0), kRight));
    ASSERT_EQ(3u, m_Hits.size());
    const RaycastHit2D& near = m_Hits[0];
    // The unit box at x 5 has its face at 4.5.
    EXPECT_FLOAT_EQ(4.5f, near.distance);
    EXPECT_NEAR(4.5f, near.fraction, 1e-3f) << "an endless ray's fraction is the length along it";
    EXPECT_EQ(Vector2f(-1, 0), near.normal);
    // A ray has no width, so the centre of what was cast is the point it hit.
    EXPECT_EQ(near.point, near.centroid);
    EXPECT_NEAR(4.5f, near.point.x, 1e-5f);
    // The L's nearest shape, its face at x 10.
    EXPECT_NEAR(10.0f, m_Hits[1].point.x, 1e-4f);

    // A finite ray: fractions of its distance, and nothing beyond it.
    EXPECT_EQ((Names{"near", "ell"}), RayNames(Vector2f(0, 0), Vector2f(3, 0), 15.0f));
    EXPECT_NEAR(0.3f, m_Hits[0].fraction, 1e-5f);

    // Room for two of the three: the nearest two. No room, or no scene, answers nothing.
    RaycastHit2D two[2] = {};
    EXPECT_EQ(2, Query2D::RaycastArray(Scene(), Vector2f(0, 0), kRight, kEndless, Unfiltered(), two, 2));
    EXPECT_EQ("near", NameOf(two[0].collider));
    EXPECT_EQ("ell", NameOf(two[1].collider));
    EXPECT_EQ(0, Query2D::RaycastArray(Scene(), Vector2f(0, 0), kRight, kEndless, Unfiltered(), two, 0));
    // A handle 1000 past the default one stands for no scene.
    EXPECT_EQ(0, Query2D::RaycastArray(Scene() + 1000, Vector2f(0, 0), kRight, kEndless, Unfiltered(), two, 2));
    // At y 5 the ray passes above everything, and a miss comes back as a zeroed hit.
    const RaycastHit2D none = Query2D::Raycast(Scene(), Vector2f(0, 5), kRight, kEndless, Unfiltered());
    EXPECT_EQ(0, none.collider);
    EXPECT_EQ(0.0f, none.fraction);
    EXPECT_EQ(Vector2f(0, 0), none.point);
}

TEST_F(Query2DTest, ARayStartingInsideAColliderReportsItFirstOnlyWithStartInsideOn)
{
    Box("inside", Vector3f(0, 0, 0), Vector2f(2, 2));
    Box("ahead", Vector3f(5, 0, 0));
    // The direction has length 2, yet the normal expected below is the unit vector (-1, 0).
    EXPECT_EQ((Names{"inside", "ahead"}), RayNames(Vector2f(0.2f, 0.3f), Vector2f(2, 0)));
    const RaycastHit2D& first = m_Hits[0];
    EXPECT_EQ(0.0f, first.fraction);
    EXPECT_EQ(0.0f, first.distance);
    EXPECT_EQ(Vector2f(0.2f, 0.3f), first.point);
    EXPECT_EQ(Vector2f(-1, 0), first.normal) << "the reversed ray direction";

    // A ray without length still finds what it starts in, with no normal.
    EXPECT_EQ(Names{"inside"}, RayNames(Vector2f(0.2f, 0.3f), Vector2f(0, 0)));
    EXPECT_EQ(Vector2f(0, 0), m_Hits[0].normal);

    // With the setting off the box around the origin is passed over, and the ray goes on to the
    // next collider.
    Settings().SetQueriesStartInColliders(false);
    EXPECT_EQ(Names{"ahead"}, RayNames(Vector2f(0.2f, 0.3f), kRight));
    // The 3D ray always does: a camera's ray straight into the screen starts in what it picks.
    dynamic_array<RaycastHit2D> picked(kMemTempAlloc);
    EXPECT_EQ(1, Query2D::GetRayIntersectionAll(Scene(), Vector3f(0.2f, 0.3f, -10), Vector3f(0, 0, 1), kEndless,
                                                Query2D::kDefaultRaycastLayers, picked));
}

TEST_F(Query2DTest, TheFilterDecidesByTriggerLayerDepthAndNormalAngle)
{
    // All three lie on the ray along y 0 and differ in one property each: trigger, layer 8, and
    // depths of 0, 1 and 5.
    BoxCollider2D& trigger = Box("trigger", Vector3f(2, 0, 0));
    trigger.SetIsTrigger(true);
    BoxCollider2D& layered = Box("layered", Vector3f(4, 0, 1));
    layered.GetGameObject().SetLayer(8);
    Box("deep", Vector3f(6, 0, 5));

    // Each row changes one rule and lists what the ray should still meet. Triggers need both the
    // filter and the settings to allow them, hence two rows for that.
    const struct
    {
        const char* what;
        bool settingsHitTriggers;
        ContactFilter filter;
        Names met;
    } cases[] = {
        {"everything", true, Unfiltered(), {"trigger", "layered", "deep"}},
        {"triggers off in the filter", true, ContactFilter{}, {"layered", "deep"}},
        {"triggers off in the settings", false, Unfiltered(), {"layered", "deep"}},
        {"layer 8 only", true, [] { ContactFilter f = Unfiltered(); f.useLayerMask = true; f.layerMask = 1 << 8;
                                    return f; }(), {"layered"}},
        {"depth 0 to 2", true, [] { ContactFilter f = Unfiltered(); f.useDepth = true; f.minDepth = 0;
                                    f.maxDepth = 2; return f; }(), {"trigger", "layered"}},
        {"outside depth 0 to 2", true, [] { ContactFilter f = Unfiltered(); f.useDepth = true;
                                            // The bounds are given in reverse, 2 and 0, and still
                                            // mean the range 0 to 2 once put in order. Inverting
                                            // it keeps depth 5 and drops 0 and 1.
                                            f.useOutsideDepth = true; f.minDepth = 2; f.maxDepth = 0;
                                            return f; }(), {"deep"}},
        // Every hit of a ray along +x faces -x: 180 degrees.
        {"angles 90 to 270", true, [] { ContactFilter f = Unfiltered(); f.useNormalAngle = true;
                                        f.minNormalAngle = 90; f.maxNormalAngle = 270; return f; }(),
         {"trigger", "layered", "deep"}},
        {"outside angles 90 to 270", true, [] { ContactFilter f = Unfiltered(); f.useNormalAngle = true;
                                                // The 180 degree normals lie inside 90 to 270, so
                                                // the inverted test rejects each hit.
                                                f.useOutsideNormalAngle = true; f.minNormalAngle = 90;
                                                f.maxNormalAngle = 270; return f; }(), {}},
    };
    for (const auto& c : cases)
    {
        // Set for each row, so that the row which turns triggers off does not affect those after
        // it.
        Settings().SetQueriesHitTriggers(c.settingsHitTriggers);
        EXPECT_EQ(c.met, RayNames(Vector2f(0, 0), kRight, kEndless, c.filter)) << c.what;
    }
}

TEST_F(Query2DTest, TheFullNormalAngleRangeAcceptsEveryNormalAndPlusXIsAngleZero)
{
    Box("box", Vector3f(0, 0, 0));
    ContactFilter all = Unfiltered();
    all.useNormalAngle = true;
    all.minNormalAngle = 0;
    // The top of the range is this limit, just under 360, and not 360 itself.
    all.maxNormalAngle = ContactFilter::kNormalAngleUpperLimit;
    Settings().SetQueriesStartInColliders(false);
    // From each side and each diagonal toward the centre: normals at every eighth of the turn.
    for (int i = 0; i < 8; ++i)
    {
        // Steps of 45 degrees on a circle of radius 3, outside the box. Even steps meet a face,
        // odd ones head for a corner.
        const float a = i * 3.14159265f / 4;
        const Vector2f from(3 * std::cos(a), 3 * std::sin(a));
        EXPECT_EQ(Names{"box"}, RayNames(from, Vector2f(-from.x, -from.y), kEndless, all)) << "from " << i;
    }
    // A ray along -x meets the face whose normal is +x.
    ContactFilter zero = all;
    // Leaves the range 0 to 0, which an exact +x normal must still pass; both bounds are
    // inclusive.
    zero.maxNormalAngle = 0;
    EXPECT_EQ(Names{"box"}, RayNames(Vector2f(3, 0), Vector2f(-1, 0), kEndless, zero));
    EXPECT_EQ(Vector2f(1, 0), m_Hits[0].normal);
    // A range of 1 to 1 turns the same hit away, so the narrow range above was really tested.
    zero.minNormalAngle = zero.maxNormalAngle = 1;
    EXPECT_TRUE(RayNames(Vector2f(3, 0), Vector2f(-1, 0), kEndless, zero).empty());
    // A normal along -y is at 270 degrees, not -90.
    ContactFilter down = all;
    // The ray goes up from below and meets the underside. Its normal (0, -1) would be -90 degrees
    // on a signed scale and would miss 260 to 280.
    down.minNormalAngle = 260;
    down.maxNormalAngle = 280;
    EXPECT_EQ(Names{"box"}, RayNames(Vector2f(0, -3), Vector2f(0, 1), kEndless, down));
    EXPECT_EQ(Vector2f(0, -1), m_Hits[0].normal);
}

TEST_F(Query2DTest, TheFiltersBoundsAreMadeFiniteWithinRangeAndInOrder)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // Inputs first, then the expected bounds. Angles that are not finite open to the whole range,
    // finite ones are clamped to it, and reversed bounds are swapped: 10 and -3 become 10 and 0,
    // then 0 and 10.
    const struct
    {
        float minDepth, maxDepth, minAngle, maxAngle;
        float wantMinDepth, wantMaxDepth, wantMinAngle, wantMaxAngle;
    } cases[] = {
        {-inf, inf, 0, 360, -FLT_MAX, FLT_MAX, 0, 359.9999f},
        {inf, -inf, nan, nan, -FLT_MAX, FLT_MAX, 0, 359.9999f},
        {3, -2, 200, 100, -2, 3, 100, 200},
        {0, 1, -10, -inf, 0, 1, 0, 359.9999f},
        {0, 1, 10, -3, 0, 1, 0, 10},
        {0, 1, inf, 400, 0, 1, 0, 359.9999f},
        {0, 1, 500, -5, 0, 1, 0, 359.9999f},
    };
    for (const auto& c : cases)
    {
        ContactFilter filter{};
        filter.minDepth = c.minDepth;
        filter.maxDepth = c.maxDepth;
        filter.minNormalAngle = c.minAngle;
        filter.maxNormalAngle = c.maxAngle;
        filter.Normalise();
        // Depths must match exactly, while angles are compared within float rounding.
        EXPECT_EQ(c.wantMinDepth, filter.minDepth) << c.minDepth << " " << c.maxDepth;
        EXPECT_EQ(c.wantMaxDepth, filter.maxDepth) << c.minDepth << " " << c.maxDepth;
        EXPECT_FLOAT_EQ(c.wantMinAngle, filter.minNormalAngle) << c.minAngle << " " << c.maxAngle;
        EXPECT_FLOAT_EQ(c.wantMaxAngle, filter.maxNormalAngle) << c.minAngle << " " << c.maxAngle;
    }
    EXPECT_EQ(-3.4028235e38f, -FLT_MAX);
}

TEST_F(Query2DTest, APointFindsTheCollidersItLiesInLowestDepthFirstEachOnce)
{
    // The point (0, 0) lies in three of the four. They are created in the depth order 3, 1, 2, so
    // the expected order 1, 2, 3 cannot come from creation order.
    Box("high", Vector3f(0, 0, 3), Vector2f(4, 4));
    Ell("ell", Vector3f(-0.5f, -0.5f, 1));
    Box("elsewhere", Vector3f(10, 0, 0));
    BoxCollider2D& trigger = Box("trigger", Vector3f(0, 0, 2));
    trigger.SetIsTrigger(true);
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    ASSERT_EQ(3, Query2D::OverlapPoint(Scene(), Vector2f(0, 0), Unfiltered(), found));
    EXPECT_EQ(std::string("ell"), found[0]->GetGameObject().GetName());
    EXPECT_EQ(std::string("trigger"), found[1]->GetGameObject().GetName());
    EXPECT_EQ(std::string("high"), found[2]->GetGameObject().GetName());
    // The plain filter leaves the trigger out; the returned count is that of this call, although
    // the array is used again.
    EXPECT_EQ(2, Query2D::OverlapPoint(Scene(), Vector2f(0, 0), ContactFilter{}, found));
    EXPECT_EQ(0, Query2D::OverlapPoint(Scene(), Vector2f(5, 5), Unfiltered(), found));
}

// ---- Casts ----

class Cast2DTest : public Query2DTest
{
protected:
    // Casts through the variant that takes a scene pointer and a caller's buffer, and returns how
    // many hits were written. The default capacity of 1 keeps just the first.
    int32_t Circle(Vector2f origin, float radius, Vector2f direction, float distance, RaycastHit2D* hits,
                   int32_t capacity = 1)
    {
        PhysicsScene2D* scene = GetPhysicsManager2DPtr()->GetPhysicsScene(Scene());
        return Query2D::CircleCastNonAlloc(scene, origin, direction, Unfiltered(), hits, capacity, radius, distance);
    }
};

TEST_F(Cast2DTest, ACircleMovingOntoAWallStopsAtItsFaceWithTheNormalBackTowardIt)
{
    Box("wall", Vector3f(5, 0, 0), Vector2f(1, 4));
    // The circle travels at y 1, within the wall's height of -2 to 2, so it meets the flat face
    // and not a corner.
    const RaycastHit2D hit = Query2D::CircleCast(Scene(), Vector2f(0, 1), 0.5f, kRight, 10, Unfiltered());
    ASSERT_EQ("wall", NameOf(hit.collider));
    EXPECT_NEAR(-1.0f, hit.normal.x, 1e-4f);
    EXPECT_NEAR(0.0f, hit.normal.y, 1e-4f);
    // The circle's centre at contact: half a unit and the wall's skin before its face at x 4.5.
    EXPECT_NEAR(4.0f, hit.centroid.x, 0.01f);
    EXPECT_NEAR(1.0f, hit.centroid.y, 1e-4f);
    EXPECT_NEAR(4.5f, hit.point.x, 0.011f);
    EXPECT_NEAR(1.0f, hit.point.y, 1e-3f);
    // The cast starts at x 0 and moves along +x, so the centre's x is also the distance, about 4,
    // and the fraction is about 4 / 10.
    EXPECT_NEAR(hit.centroid.x, hit.distance, 1e-4f);
    EXPECT_NEAR(hit.distance / 10, hit.fraction, 1e-5f);
    // Endless: the fraction is the length travelled.
    const RaycastHit2D endless = Query2D::CircleCast(Scene(), Vector2f(0, 1), 0.5f, kRight, kEndless, Unfiltered());
    EXPECT_NEAR(endless.distance, endless.fraction, 1e-2f);
    // Sideways past it, nothing.
    EXPECT_EQ(0, Query2D::CircleCast(Scene(), Vector2f(0, 3), 0.5f, kRight, 10, Unfiltered()).collider);
}

TEST_F(Cast2DTest, ACircleStartingInOrOnAColliderIsReportedByTheStartInsideRule)
{
    Box("box", Vector3f(0, 0, 0), Vector2f(2, 2));
    CircleCollider2D& round = Collider<CircleCollider2D>("round", Vector3f(10, 0, 0));
    round.SetRadius(1);
    RaycastHit2D hit{};
    // The round collider covers x 9 to 11. A circle of radius 0.5 reaches 9.01 from x 8.51, an
    // overlap of 0.01, but 8.9999 from x 8.4999, a gap of 0.0001. That small difference decides
    // whether start-inside applies.
    const struct
    {
        const char* what;
        Vector2f origin;
        bool startInside;
        int32_t count;
        const char* met;
    } cases[] = {
        {"centre in the box, start-inside on", Vector2f(0.3f, 0), true, 1, "box"},
        {"centre in the box, start-inside off: the round one ahead", Vector2f(0.3f, 0), false, 1, "round"},
        {"overlapping the round one, on", Vector2f(8.51f, 0), true, 1, "round"},
        {"overlapping the round one, off: passes through", Vector2f(8.51f, 0), false, 0, ""},
        // The two outlines a hair apart: touching at once, with no overlap.
        {"just touching the round one, off", Vector2f(8.4999f, 0), false, 1, "round"},
    };
    for (const auto& c : cases)
    {
        Settings().SetQueriesStartInColliders(c.startInside);
        // Cleared so that a hit left from the row before cannot pass for this one's.
        hit = RaycastHit2D{};
        ASSERT_EQ(c.count, Circle(c.origin, 0.5f, kRight, kEndless, &hit)) << c.what;
        if (c.count == 0)
            continue;
        EXPECT_EQ(c.met, NameOf(hit.collider)) << c.what;
        // Skips the row where the circle leaves the box and travels to the round collider. The
        // other hits are met at the start, so their fraction must be close to zero, here as a tiny
        // part of the endless length.
        if (std::string(c.met) != "round" || c.origin.x > 8)
        {
            EXPECT_LE(hit.fraction, 1.1920929e-6f * Query2D::kEndlessRayLength) << c.what;
        }
    }
}

TEST_F(Cast2DTest, BoxCastsGiveOneHitPerColliderTheEarliestAndNothingForAFlatBox)
{
    PolygonCollider2D& ell = Ell("ell", Vector3f(5, -1, 0));
    ASSERT_GT(ell.GetFixtures().size(), 1u);
    Box("far", Vector3f(12, 0, 0));
    RaycastHit2D hits[4] = {};
    // The box reaches from y -1.25 to 1.25 and so covers the L's whole height. It can meet more
    // than one of its shapes but must report the L once.
    ASSERT_EQ(2, Query2D::BoxCastArray(Scene(), Vector2f(0, 0), Vector2f(1, 2.5f), 0, kRight, 20, Unfiltered(), hits,
                                       4));
    EXPECT_EQ("ell", NameOf(hits[0].collider));
    EXPECT_EQ("far", NameOf(hits[1].collider));
    // The L's face at x 5, the box's half width and both skins before it.
    EXPECT_NEAR(4.48f, hits[0].centroid.x, 0.02f);
    EXPECT_NEAR(-1.0f, hits[0].normal.x, 1e-4f);
    EXPECT_LT(hits[0].fraction, hits[1].fraction);

    // Turned a quarter, the box is 2.5 wide: it meets the L earlier.
    EXPECT_EQ(2, Query2D::BoxCastArray(Scene(), Vector2f(0, 0), Vector2f(1, 2.5f), 90, kRight, 20, Unfiltered(),
                                       hits, 4));
    // Half of 2.5 is 1.25, so the centre stops at 5 - 1.25 = 3.75, less the skins.
    EXPECT_NEAR(3.73f, hits[0].centroid.x, 0.02f);
    // A height of 0.0001 is too flat and answers nothing, while 0.001 below is accepted. That call
    // has room for one hit, so it returns 1 with two colliders in the way.
    EXPECT_EQ(0, Query2D::BoxCastArray(Scene(), Vector2f(0, 0), Vector2f(1, 0.0001f), 0, kRight, 20, Unfiltered(),
                                       hits, 4));
    EXPECT_EQ(1, Query2D::BoxCastArray(Scene(), Vector2f(0, 0), Vector2f(1, 0.001f), 0, kRight, 20, Unfiltered(),
                                       hits, 1));
    EXPECT_EQ(0, Query2D::BoxCastArray(Scene(), Vector2f(0, 0), Vector2f(1, 1), 0, kRight, 20, Unfiltered(), hits, 0));
    // The same limit holds for circles: a radius of 0.0001 finds nothing.
    EXPECT_EQ(0, Circle(Vector2f(0, 0), 0.0001f, kRight, 20, hits));
}

TEST_F(Cast2DTest, SweepsBeyondTheSolversRangeAnswerNothing)
{
    Box("box", Vector3f(0, 0, 0));
    const float nan = std::nanf("");
    RaycastHit2D hits[2] = {};
    // Each row leaves the range in its own way: by size, by start, by the end of the sweep, or by
    // a start that is not a number. The box at the origin must not be reported for any of them.
    const struct
    {
        const char* what;
        Vector2f origin, size, direction;
        float distance;
    } cases[] = {
        {"a box larger than the world", Vector2f(0, -1.26e17f), Vector2f(4.8e30f, 4.8e30f), Vector2f(1e-9f, 0), 0},
        {"a start far away", Vector2f(-1e20f, 0), Vector2f(1, 1), kRight, kEndless},
        {"a distance that ends far away", Vector2f(-5, 0), Vector2f(1, 1), kRight, 1e30f},
        {"a start that is no number", Vector2f(nan, 0), Vector2f(1, 1), kRight, 10},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(0, Query2D::BoxCastArray(Scene(), c.origin, c.size, 0, c.direction, c.distance, Unfiltered(), hits,
                                           2))
            << c.what;
        // The row's width serves as the circle's radius, so both kinds of cast face the same
        // extremes.
        EXPECT_EQ(0, Circle(c.origin, c.size.x, c.direction, c.distance, hits, 2)) << c.what;
    }
    // Within the range the same box is met.
    EXPECT_EQ(1, Query2D::BoxCastArray(Scene(), Vector2f(-5, 0), Vector2f(1, 1), 0, kRight, 1e7f, Unfiltered(), hits,
                                       2));
}
} // namespace query2d_test
