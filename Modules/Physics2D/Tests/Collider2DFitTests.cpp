// 2D colliders added to a game object fit what it draws: the box its sprite (or its sliced size), the circle,
// capsule and edge the renderer's bounds, the polygon its sprite's outline or a pentagon; without a renderer
// they keep their defaults. And contacts outside play follow changed fixtures at once.

#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CapsuleCollider2D.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace collider2dfittest
{
// Gives each test game objects at chosen places and a physics settings scope, then lets it add a
// collider and read the fitted values straight back, without stepping the simulation. Object2D
// makes and records an object, Drawn puts a sprite on one, and TearDown destroys whatever the list
// still holds. The fit happens while a collider is being added, so whatever it should fit must be
// on the object before that call. A test that destroys its own objects must clear the list too, or
// TearDown would destroy them again.
class Collider2DFitTest : public spritetest::SpriteTest
{
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        m_Settings.emplace();
    }
    void TearDown() override
    {
        // Objects go first, while the settings scope and the base fixture still stand; the
        // teardown runs in the reverse order of SetUp.
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
            DestroyGameObject(**it);
        m_Settings.reset();
        SpriteTest::TearDown();
    }
    GameObject& Object2D(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.QueryComponent<Transform>()->SetPosition(position);
        return go;
    }
    // A game object drawing an opaque sprite one unit wide and half a unit high about the pivot.
    GameObject& Drawn(const Vector2f& pivot)
    {
        GameObject& go = Object2D("drawn");
        // 16 by 8 pixels at 16 pixels to the unit give the 1 by 0.5 units that the tests count on.
        Sprite* sprite = NewSprite(NewOpaqueTexture(16, 8), Rectf(0, 0, 16, 8), pivot, 16.0f);
        EXPECT_NE(nullptr, sprite);
        AddComponent<SpriteRenderer>(go).SetSprite(sprite->GetInstanceID());
        return go;
    }
    // The world of the default physics scene, where the test objects' bodies live. The manager and
    // that scene must exist when this is called.
    static zorva2d::b2World& World()
    {
        PhysicsManager2D& manager = *GetPhysicsManager2DPtr();
        return *manager.GetPhysicsScene(manager.GetDefaultPhysicsScene())->GetWorld();
    }

    // Optional, so that the scope starts only after the base's SetUp and ends before the base's
    // TearDown.
    std::optional<physics2d_test::ProjectSettingsScope> m_Settings;
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(Collider2DFitTest, ABoxTakesTheBoundsOfItsSprite)
{
    struct Case
    {
        Vector2f pivot, offset;
    };
    // With the pivot in the middle the bounds run from (-0.5, -0.25) to (0.5, 0.25) and the offset
    // is zero. With the pivot at the bottom left they run from (0, 0) to (1, 0.5), so the box must
    // shift by half its size.
    for (const Case& c : {Case{Vector2f(0.5f, 0.5f), Vector2f(0, 0)}, Case{Vector2f(0, 0), Vector2f(0.5f, 0.25f)}})
    {
        SCOPED_TRACE(testing::Message() << c.pivot.x << ", " << c.pivot.y);
        BoxCollider2D& box = AddComponent<BoxCollider2D>(Drawn(c.pivot));
        EXPECT_NEAR(1.0f, box.GetSize().x, 1e-5f);
        EXPECT_NEAR(0.5f, box.GetSize().y, 1e-5f);
        EXPECT_NEAR(c.offset.x, box.GetOffset().x, 1e-5f);
        EXPECT_NEAR(c.offset.y, box.GetOffset().y, 1e-5f);
        ASSERT_EQ(1u, box.GetFixtures().size()) << "built at that size";
    }
}

TEST_F(Collider2DFitTest, ABoxOnASlicedSpriteTakesTheRenderersSizeAndItsTiling)
{
    GameObject& go = Drawn(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = *go.QueryComponent<SpriteRenderer>();
    // Mode and size are set before the box is added, because the fit reads the renderer at that
    // moment. The sprite itself is 1 by 0.5, so 3 by 2 can only come from the renderer.
    renderer.SetDrawMode(SpriteTiling::kDrawModeSliced);
    renderer.SetSize(Vector2f(3, 2));
    BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
    EXPECT_NEAR(3.0f, box.GetSize().x, 1e-5f);
    EXPECT_NEAR(2.0f, box.GetSize().y, 1e-5f);
    EXPECT_EQ(SpriteTiling::kDrawModeSliced, box.GetTilingProperty().drawMode) << "the tiling was refreshed first";
    EXPECT_EQ(Vector2f(3, 2), box.GetTilingProperty().newSize);
}

TEST_F(Collider2DFitTest, CirclesCapsulesAndEdgesFitTheRenderersBounds)
{
    // Pivot at the bottom left: the bounds run from (0, 0) to (1, 0.5).
    GameObject& go = Drawn(Vector2f(0, 0));
    // The half extents are 0.5 and 0.25; the circle takes the larger as its radius and the middle
    // of the bounds, (0.5, 0.25), as its offset.
    CircleCollider2D& circle = AddComponent<CircleCollider2D>(go);
    EXPECT_NEAR(0.5f, circle.GetRadius(), 1e-5f) << "the larger extent";
    EXPECT_NEAR(0.5f, circle.GetOffset().x, 1e-5f);
    EXPECT_NEAR(0.25f, circle.GetOffset().y, 1e-5f);
    CapsuleCollider2D& capsule = AddComponent<CapsuleCollider2D>(go);
    EXPECT_NEAR(1.0f, capsule.GetSize().x, 1e-5f);
    EXPECT_NEAR(0.5f, capsule.GetSize().y, 1e-5f);
    EXPECT_NEAR(0.25f, capsule.GetOffset().y, 1e-5f);
    // The edge crosses the bounds from left to right at half their height: (0, 0.25) to (1, 0.25).
    EdgeCollider2D& edge = AddComponent<EdgeCollider2D>(go);
    ASSERT_EQ(2u, edge.GetPoints().size());
    EXPECT_NEAR(0.0f, edge.GetPoints()[0].x, 1e-5f);
    EXPECT_NEAR(1.0f, edge.GetPoints()[1].x, 1e-5f);
    EXPECT_NEAR(0.25f, edge.GetPoints()[0].y, 1e-5f);
    EXPECT_NEAR(0.25f, edge.GetPoints()[1].y, 1e-5f);
}

TEST_F(Collider2DFitTest, WithoutARendererOrASpriteTheCollidersKeepTheirDefaults)
{
    // Nothing is computed on this path, so the defaults are compared exactly.
    GameObject& plain = Object2D("plain");
    EXPECT_EQ(Vector2f(1, 1), AddComponent<BoxCollider2D>(plain).GetSize());
    EXPECT_EQ(0.5f, AddComponent<CircleCollider2D>(plain).GetRadius());
    EXPECT_EQ(Vector2f(0.5f, 1), AddComponent<CapsuleCollider2D>(plain).GetSize());
    EXPECT_EQ(Vector2f(-0.5f, 0), AddComponent<EdgeCollider2D>(plain).GetPoints()[0]);
    // A sprite renderer without a sprite has nothing to fit to.
    GameObject& empty = Object2D("empty");
    AddComponent<SpriteRenderer>(empty);
    BoxCollider2D& box = AddComponent<BoxCollider2D>(empty);
    EXPECT_EQ(Vector2f(1, 1), box.GetSize());
    EXPECT_EQ(Vector2f(0, 0), box.GetOffset());
}

TEST_F(Collider2DFitTest, APolygonTracesItsSpriteOrElseMakesAPentagon)
{
    PolygonCollider2D& traced = AddComponent<PolygonCollider2D>(Drawn(Vector2f(0.5f, 0.5f)));
    ASSERT_GE(traced.GetPoints().GetPathCount(), 1u);
    const Polygon2DPath& outline = traced.GetPoints().GetPath(0);
    ASSERT_GE(outline.size(), 3u);
    // The number of outline points is left open; they only have to stay within the sprite's half
    // extents, 0.5 and 0.25, with a little slack.
    for (const Vector2f& p : outline)
    {
        EXPECT_LE(std::fabs(p.x), 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(p.y), 0.25f + 1e-4f);
    }
    EXPECT_FALSE(traced.GetFixtures().empty()) << "built from the outline";

    PolygonCollider2D& pentagon = AddComponent<PolygonCollider2D>(Object2D("plain"));
    ASSERT_EQ(1u, pentagon.GetPoints().GetPathCount());
    const Polygon2DPath& points = pentagon.GetPoints().GetPath(0);
    ASSERT_EQ(5u, points.size());
    // The first corner is the top one, one unit above the origin.
    EXPECT_NEAR(0.0f, points[0].x, 1e-5f);
    EXPECT_NEAR(1.0f, points[0].y, 1e-5f);
    EXPECT_FALSE(pentagon.GetFixtures().empty());
}

TEST_F(Collider2DFitTest, OutsidePlayContactsFollowChangedFixturesAtOnceWhenTheWorldSimulatesItself)
{
    struct Case
    {
        const char* what;
        bool playing, autoSimulation, touching;
    };
    const Case cases[] = {{"outside play", false, true, true},
                          {"in play: the next step finds it", true, true, false},
                          {"simulated by hand", false, false, false}};
    // Whether the world plays is global state, so it is saved here and put back after the loop.
    // The loop checks with EXPECT, so a failed case still reaches that line.
    const bool wasPlaying = IsWorldPlaying();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetIsWorldPlaying(c.playing);
        m_Settings->Get()->SetAutoSimulation(c.autoSimulation);
        GameObject& left = Object2D("left");
        AddComponent<Rigidbody2D>(left).SetGravityScale(0.0f);
        BoxCollider2D& grown = AddComponent<BoxCollider2D>(left);
        // The left box covers -0.5 to 0.5 and this one 1.0 to 2.0, so they start 0.5 apart. At a
        // width of 2.5 the left one reaches 1.25 and overlaps by 0.25.
        GameObject& right = Object2D("right", Vector3f(1.5f, 0, 0));
        AddComponent<Rigidbody2D>(right).SetBodyType(kRigidbodyStatic);
        AddComponent<BoxCollider2D>(right);
        // Grown until it overlaps the other box.
        grown.SetSize(Vector2f(2.5f, 1));
        // No contact at all and a contact that is not touching both leave this false.
        bool touching = false;
        for (zorva2d::b2Contact* contact = World().GetContactList(); contact != nullptr; contact = contact->GetNext())
            touching = touching || contact->IsTouching();
        EXPECT_EQ(c.touching, touching);
        // Both objects go before the next case, so that its contact list holds none of this one's.
        for (GameObject* go : {&right, &left})
            DestroyGameObject(*go);
        // The pointers are dead now; TearDown must not find them.
        m_GameObjects.clear();
    }
    SetIsWorldPlaying(wasPlaying);
}
} // namespace collider2dfittest
