// Effectors over real fixtures: who may touch an effector's colliders, the records its contacts leave, and
// what the area, point and surface effectors do to the bodies on the other side.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Modules/Physics2D/Public/Effector2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
class Effector2DTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scope.emplace();
        m_Settings = m_Scope->Get();
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        m_Scope.reset();
        EngineTest::TearDown();
    }
    GameObject& Place(const char* name, Vector3f position, int layer = 0)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        go.SetLayer(layer);
        go.QueryComponent<Transform>()->SetPosition(position);
        return go;
    }
    // A ground box used by an effector of the type; the box is a trigger so that bodies pass into it.
    template <class T> T& Effector(Vector3f position, Vector2f size, bool trigger = true)
    {
        GameObject& go = Place("effector", position);
        BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
        box.SetUsedByEffector(true);
        box.SetIsTrigger(trigger);
        box.SetSize(size);
        return AddComponent<T>(go);
    }
    Rigidbody2D& Body(Vector3f position, int layer = 0, int type = kRigidbodyDynamic)
    {
        GameObject& go = Place("body", position, layer);
        Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
        body.SetBodyType(type);
        body.SetGravityScale(0.0f);
        AddComponent<BoxCollider2D>(go);
        return body;
    }
    static PhysicsManager2D& Manager() { return *GetPhysicsManager2DPtr(); }
    static PhysicsScene2D& Scene() { return *Manager().GetPhysicsScene(Manager().GetDefaultPhysicsScene()); }
    static bool Collide(Collider2D& a, Collider2D& b)
    {
        zorva2d::b2ContactFilter* filter = Scene().GetWorld()->m_contactManager.m_contactFilter;
        return filter->ShouldCollide(a.GetFixtures()[0], b.GetFixtures()[0]);
    }
    static Collider2D& ColliderOf(Component& component)
    {
        return *component.GetGameObject().QueryComponent<Collider2D>();
    }
    void Step() { ASSERT_TRUE(Manager().Simulate(Scene(), 0.02f)); }

    std::vector<GameObject*> m_Objects;
    std::optional<physics2d_test::ProjectSettingsScope> m_Scope;
    Physics2DSettings* m_Settings = nullptr;
};

TEST_F(Effector2DTest, TheColliderMaskReplacesTheLayerMatrixOnlyWhileItIsUsed)
{
    m_Settings->SetIgnoreLayerCollision(0, 8, true);
    AreaEffector2D& effector = Effector<AreaEffector2D>(Vector3f(0, 0, 0), Vector2f(1, 1));
    Collider2D& area = ColliderOf(effector);
    Collider2D& onLayer8 = ColliderOf(Body(Vector3f(5, 0, 0), 8));
    Collider2D& onLayer0 = ColliderOf(Body(Vector3f(9, 0, 0), 0));
    struct Case
    {
        bool useMask;
        uint32_t mask;
        bool layer8, layer0;
    } cases[] = {
        {false, 0xFFFFFFFFu, false, true}, // the matrix ignores layers 0 and 8
        {true, 0xFFFFFFFFu, true, true},   // the mask admits every layer, whatever the matrix says
        {true, ~(1u << 8), false, true},
        {true, 0u, false, false},
    };
    for (const Case& c : cases)
    {
        effector.SetUseColliderMask(c.useMask);
        effector.SetColliderMask(c.mask);
        EXPECT_EQ(c.layer8, Collide(area, onLayer8)) << c.useMask << " " << c.mask;
        EXPECT_EQ(c.layer8, Collide(onLayer8, area)) << "the other way round";
        EXPECT_EQ(c.layer0, Collide(area, onLayer0)) << c.useMask << " " << c.mask;
    }
    // A collider marked as used by an effector on an object without one accepts nothing masked.
    GameObject& bare = Place("bare", Vector3f(20, 0, 0));
    BoxCollider2D& orphan = AddComponent<BoxCollider2D>(bare);
    orphan.SetUsedByEffector(true);
    EXPECT_FALSE(Collide(area, orphan));
    effector.SetUseColliderMask(false);
    EXPECT_TRUE(Collide(orphan, onLayer0)) << "without a masking effector the matrix decides";
}

TEST_F(Effector2DTest, RecordsComePerContactAndOnlyAnEnabledEffectorConfiguresThem)
{
    SurfaceEffector2D& surface = Effector<SurfaceEffector2D>(Vector3f(0, 0, 0), Vector2f(4, 1), false);
    surface.m_UseFriction = false;
    surface.SetEnabled(false);
    Rigidbody2D& body = Body(Vector3f(-1, 0.9f, 0));
    // A second collider of the same body touches the same effector collider.
    CircleCollider2D& wheel = AddComponent<CircleCollider2D>(body.GetGameObject());
    wheel.SetOffset(Vector2f(1.0f, 0.0f));
    Step();
    ASSERT_EQ(2u, surface.GetContacts().size());
    EXPECT_NE(surface.GetContacts()[0].otherFixture, surface.GetContacts()[1].otherFixture);
    for (const EffectorContact2D& record : surface.GetContacts())
        EXPECT_GT(record.contact->GetFriction(), 0.0f) << "begun while disabled: not configured";

    surface.SetEnabled(true);
    Rigidbody2D& other = Body(Vector3f(1.5f, 0.9f, 0));
    Step();
    int configured = 0;
    for (const EffectorContact2D& record : surface.GetContacts())
        if (record.otherBody == other.GetBody())
        {
            EXPECT_EQ(0.0f, record.contact->GetFriction());
            ++configured;
        }
    EXPECT_EQ(1, configured);
    // A body moved away takes its records with it.
    body.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(-30, 0, 0));
    Step();
    EXPECT_EQ(1u, surface.GetContacts().size());
}

TEST_F(Effector2DTest, AnAreaEffectorPushesABodyOnceWhateverItsCollidersAtTheirCommonBoundsWithTargetOne)
{
    AreaEffector2D& area = Effector<AreaEffector2D>(Vector3f(0, 0, 0), Vector2f(10, 10));
    area.m_ForceTarget = 1;
    area.m_ForceMagnitude = 3.0f;
    area.m_UseGlobalAngle = true;
    Rigidbody2D& body = Body(Vector3f(0, 0, 0));
    CircleCollider2D& second = AddComponent<CircleCollider2D>(body.GetGameObject());
    second.SetOffset(Vector2f(2.0f, 0.0f));
    Scene().Step(8, 3, 0.02f);
    ASSERT_EQ(2u, area.GetContacts().size());
    zorva2d::b2Body& b = *body.GetBody();
    b.m_force.SetZero();
    b.m_torque = 0.0f;
    area.ApplyForces(0.02f);
    EXPECT_NEAR(3.0f, b.GetForce().x, 1e-5f) << "once, not once per collider";
    EXPECT_NEAR(0.0f, b.GetForce().y, 1e-5f);
    // The box spans x -0.5 .. 0.5 and the circle 1.5 .. 2.5 (each with its skin): the common bounds' centre
    // is at x 1, level with the centre of mass, so the push along x makes no torque; moving it up does.
    EXPECT_NEAR(0.0f, b.GetTorque(), 1e-4f);
    second.SetOffset(Vector2f(2.0f, 2.0f));
    Scene().Step(8, 3, 0.02f);
    b.m_force.SetZero();
    b.m_torque = 0.0f;
    area.ApplyForces(0.02f);
    b2AABB bounds = body.GetGameObject().QueryComponent<BoxCollider2D>()->GetFixtures()[0]->GetAABB(0);
    bounds.Combine(second.GetFixtures()[0]->GetAABB(0));
    const float armY = bounds.GetCenter().y - b.GetWorldCenter().y;
    EXPECT_GT(std::fabs(armY), 0.05f) << "the bounds centre lies off the centre of mass";
    EXPECT_NEAR(-armY * 3.0f, b.GetTorque(), 1e-4f);
}

TEST_F(Effector2DTest, APointEffectorInInverseSquareModeGivesTheFullMagnitudeWithinOneUnitAndZeroAtItsSource)
{
    PointEffector2D& point = Effector<PointEffector2D>(Vector3f(0, 0, 0), Vector2f(20, 20));
    point.m_ForceMode = 2;
    point.m_DistanceScale = 1.0f;
    point.m_ForceMagnitude = 4.0f;
    struct Case
    {
        float x;
        float expected;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 4.0f}, {1.0f, 4.0f}, {2.0f, 1.0f}, {4.0f, 0.25f}};
    // The bodies overlap one another; on a layer that ignores itself they stay where they are put.
    m_Settings->SetIgnoreLayerCollision(8, 8, true);
    std::vector<Rigidbody2D*> bodies;
    for (const Case& c : cases)
        bodies.push_back(&Body(Vector3f(c.x, 0, 0), 8));
    Scene().Step(8, 3, 0.02f);
    ASSERT_EQ(bodies.size(), point.GetContacts().size());
    for (Rigidbody2D* body : bodies)
        body->GetBody()->m_force.SetZero();
    point.ApplyForces(0.02f);
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        const b2Vec2 f = bodies[i]->GetBody()->GetForce();
        EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y)) << cases[i].x;
        EXPECT_NEAR(cases[i].expected, f.x, 1e-4f) << cases[i].x;
        EXPECT_NEAR(0.0f, f.y, 1e-4f) << cases[i].x;
    }
}

TEST_F(Effector2DTest, ASurfaceEffectorAtFullScaleSetsTheTargetSpeedAndNeverPushesKinematicOrStaticBodies)
{
    SurfaceEffector2D& surface = Effector<SurfaceEffector2D>(Vector3f(0, 0, 0), Vector2f(20, 1), false);
    surface.m_ForceScale = 1.0f;
    surface.m_Speed = 2.5f;
    Rigidbody2D& dynamicBody = Body(Vector3f(-5, 0.98f, 0));
    Rigidbody2D& kinematicBody = Body(Vector3f(0, 0.98f, 0), 0, kRigidbodyKinematic);
    kinematicBody.SetUseFullKinematicContacts(true);
    Step();
    ASSERT_EQ(2u, surface.GetContacts().size());
    dynamicBody.GetBody()->SetLinearVelocity(b2Vec2(-1.0f, 0.0f));
    kinematicBody.GetBody()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    surface.ApplyForces(0.02f);
    // Above the surface its normal points up, so the tangent (n.y, -n.x) points along +x.
    EXPECT_NEAR(2.5f, dynamicBody.GetBody()->GetLinearVelocity().x, 1e-4f);
    EXPECT_EQ(0.0f, kinematicBody.GetBody()->GetLinearVelocity().x);

    // Each record draws once, the kinematic body's too: the dynamic body's target takes the draw of its place.
    surface.m_SpeedVariation = 1.0f;
    const size_t place = surface.GetContacts()[0].otherBody == dynamicBody.GetBody() ? 0 : 1;
    EffectorRandom2D sequence;
    for (size_t i = 0; i < 4; ++i) // the draws of the scene's step and of the first call
        sequence.Draw();
    float draw = 0.0f;
    for (size_t i = 0; i <= place; ++i)
        draw = sequence.Draw();
    surface.ApplyForces(0.02f);
    EXPECT_NEAR(2.5f + draw, dynamicBody.GetBody()->GetLinearVelocity().x, 1e-4f);
}

TEST_F(Effector2DTest, TheSceneStepRunsItsEffectorsAfterTheWorldStep)
{
    AreaEffector2D& area = Effector<AreaEffector2D>(Vector3f(0, 0, 0), Vector2f(10, 10));
    area.m_UseGlobalAngle = true;
    Rigidbody2D& body = Body(Vector3f(0, 0, 0));
    for (int i = 0; i < 5; ++i)
        Step();
    // Ten units of force on a body of mass 1 for four steps after the first made the contact.
    EXPECT_NEAR(10.0f * 0.02f * 4.0f, body.GetBody()->GetLinearVelocity().x, 1e-3f);
    // The force added after a step acts in the next one; a disabled effector adds no more.
    area.SetEnabled(false);
    Step();
    const float before = body.GetBody()->GetLinearVelocity().x;
    Step();
    EXPECT_EQ(before, body.GetBody()->GetLinearVelocity().x) << "a disabled effector is out of the scene's list";
}

TEST_F(Effector2DTest, EveryEffectorDrawsTheSameSequenceFromItsFixedSeed)
{
    EffectorRandom2D random;
    const float expected[] = {0.5841396551f, 0.5840824346f, 0.6736069528f};
    for (float value : expected)
        EXPECT_NEAR(value, random.Draw(), 1e-6f);
}

TEST_F(Effector2DTest, OutOfRangeFieldsAreClamped)
{
    PointEffector2D& point = Effector<PointEffector2D>(Vector3f(0, 0, 0), Vector2f(1, 1));
    point.m_DistanceScale = 0.0f;
    point.m_ForceMode = 7;
    point.m_ForceSource = 3;
    point.m_Drag = -1.0f;
    point.CheckConsistency();
    EXPECT_EQ(0.0001f, point.m_DistanceScale);
    EXPECT_EQ(2, point.m_ForceMode);
    EXPECT_EQ(0, point.m_ForceSource);
    EXPECT_EQ(0.0f, point.m_Drag);
    AreaEffector2D& area = Effector<AreaEffector2D>(Vector3f(5, 0, 0), Vector2f(1, 1));
    area.m_ForceAngle = 720.0f;
    area.m_ForceTarget = 2;
    area.m_ForceMagnitude = std::nanf("");
    area.CheckConsistency();
    EXPECT_EQ(359.9999f, area.m_ForceAngle);
    EXPECT_EQ(0, area.m_ForceTarget);
    EXPECT_EQ(0.0f, area.m_ForceMagnitude);
}
} // namespace

namespace
{
TEST_F(Effector2DTest, ACircleExactlyARadiusDeepCountsAsPartlySubmergedWithItsWholeAreaAndOneTouchingFromAboveGetsNone)
{
    GameObject& go = Place("ball", Vector3f(0, 0, 0));
    Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
    body.SetGravityScale(0.0f);
    CircleCollider2D& circle = AddComponent<CircleCollider2D>(go);
    circle.SetRadius(0.5f);
    const zorva2d::b2Fixture& fixture = *circle.GetFixtures()[0];
    struct Case
    {
        float surfaceY;
        float area;
        float centroidY;
    } cases[] = {
        {0.5f, 3.14159265f * 0.25f, 0.0f},       // the centre one radius below the surface: the partial formula
        {-0.5f, 0.0f, 0.0f},                     // touching from above
        {0.0f, 3.14159265f * 0.125f, -0.2122066f}, // half: 4R / 3π below the centre
        {2.0f, 3.14159265f * 0.25f, 0.0f},       // deep
    };
    for (const Case& c : cases)
    {
        Vector2f centroid(99, 99);
        EXPECT_NEAR(c.area, BuoyancyEffector2D::SubmergedArea(fixture, c.surfaceY, centroid), 1e-5f) << c.surfaceY;
        if (c.area > 0.0f)
        {
            EXPECT_NEAR(c.centroidY, centroid.y, 1e-5f) << c.surfaceY;
        }
    }
}

TEST_F(Effector2DTest, ATiltedBoxHalfUnderTheSurfaceIsPushedUpAtItsSubmergedCentroidAndTurns)
{
    BuoyancyEffector2D& water = Effector<BuoyancyEffector2D>(Vector3f(0, -5, 0), Vector2f(20, 10));
    water.m_SurfaceLevel = 5.0f; // the top of the water box, at y 0
    GameObject& go = Place("crate", Vector3f(0.2f, 0, 0));
    go.QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, 0, 0.5f)));
    Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
    body.SetGravityScale(1.0f);
    AddComponent<BoxCollider2D>(go);
    Scene().Step(8, 3, 0.02f);
    ASSERT_EQ(1u, water.GetContacts().size());
    zorva2d::b2Body& b = *body.GetBody();
    b.SetLinearVelocity(b2Vec2(0, 0));
    b.SetAngularVelocity(0.0f);
    b.m_force.SetZero();
    b.m_torque = 0.0f;
    Vector2f centroid;
    const float area = BuoyancyEffector2D::SubmergedArea(*water.GetContacts()[0].otherFixture, 0.0f, centroid);
    EXPECT_GT(area, 0.2f);
    EXPECT_LT(area, 0.8f);
    water.ApplyForces(0.02f);
    EXPECT_NEAR(area * 2.0f * 9.81f, b.GetForce().y, 1e-3f) << "the displaced fluid's weight";
    EXPECT_GT(std::fabs(centroid.x - b.GetWorldCenter().x), 0.01f);
    EXPECT_NEAR((centroid.x - b.GetWorldCenter().x) * b.GetForce().y, b.GetTorque(), 1e-3f);
}
} // namespace

namespace
{
// A platform along the x axis; a box dropped on it from above or thrown up at it from below.
TEST_F(Effector2DTest, PlatformsLetBodiesThroughFromOutsideTheirSurfaceArcAndKeepLettingThemThroughWhileTheyTouch)
{
    struct Case
    {
        const char* what;
        float surfaceArc;
        float rotationalOffset;
        bool fromBelow;
        bool passes;
    } cases[] = {
        {"falling onto a default platform lands", 180.0f, 0.0f, false, false},
        {"rising from below passes through", 180.0f, 0.0f, true, true},
        {"an arc of 0 lets everything through", 0.0f, 0.0f, false, true},
        {"turned by 180 the underside is solid", 180.0f, 180.0f, true, false},
        {"turned by 180 a falling body passes", 180.0f, 180.0f, false, true},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        PlatformEffector2D& platform = Effector<PlatformEffector2D>(Vector3f(x, 0, 0), Vector2f(4, 0.2f), false);
        platform.m_SurfaceArc = c.surfaceArc;
        platform.m_RotationalOffset = c.rotationalOffset;
        Rigidbody2D& body = Body(Vector3f(x, c.fromBelow ? -1.0f : 1.0f, 0));
        body.SetGravityScale(c.fromBelow ? 0.0f : 1.0f);
        if (c.fromBelow)
            body.SetVelocity(Vector2f(0, 6));
        bool touchedWhileInside = false;
        for (int i = 0; i < 60; ++i)
        {
            Step();
            const float y = body.GetBody()->GetPosition().y;
            // Half inside the platform the contact stays disabled: it is never re-enabled while it lasts.
            if (c.passes && std::fabs(y) < 0.5f && !platform.GetContacts().empty())
                touchedWhileInside = true;
            if (c.fromBelow && y > 3.0f)
                break;
        }
        const float y = body.GetBody()->GetPosition().y;
        const bool passed = c.fromBelow ? y > 0.6f : y < -0.6f;
        EXPECT_EQ(c.passes, passed) << c.what << ": y " << y;
        if (c.passes)
        {
            EXPECT_TRUE(touchedWhileInside) << c.what;
        }
        x += 10.0f;
    }
}

TEST_F(Effector2DTest, ABodyRisingThroughTwoPlatformCollidersPassesBothAndASideContactLosesFriction)
{
    PlatformEffector2D& platform = Effector<PlatformEffector2D>(Vector3f(0, 0, 0), Vector2f(4, 0.2f), false);
    platform.m_UseOneWayGrouping = true;
    // A second platform collider just above the first one.
    BoxCollider2D& upper = AddComponent<BoxCollider2D>(platform.GetGameObject());
    upper.SetUsedByEffector(true);
    upper.SetSize(Vector2f(4, 0.2f));
    upper.SetOffset(Vector2f(0, 0.5f));
    Rigidbody2D& body = Body(Vector3f(0, -1.0f, 0));
    body.SetVelocity(Vector2f(0, 6));
    for (int i = 0; i < 40 && body.GetBody()->GetPosition().y < 3.0f; ++i)
        Step();
    EXPECT_GT(body.GetBody()->GetPosition().y, 1.1f) << "through both colliders";

    // A box sliding down along a tall platform's right face: the contact is sideways, so friction goes.
    PlatformEffector2D& wall = Effector<PlatformEffector2D>(Vector3f(20, 0, 0), Vector2f(0.2f, 4), false);
    Rigidbody2D& slider = Body(Vector3f(20.59f, 0, 0));
    slider.SetGravityScale(1.0f);
    Step();
    ASSERT_FALSE(wall.GetContacts().empty());
    EXPECT_EQ(0.0f, wall.GetContacts()[0].contact->GetFriction());
}
} // namespace

namespace
{
// A body sliding along the underside of a platform, where its contact is passed through, meets a wall of the
// same effector side-on: the wall blocks it, unless grouping passes it through as well.
TEST_F(Effector2DTest, WithGroupingABodyPassingOneColliderPassesTheEffectorsOthers)
{
    float y = 0.0f;
    for (bool grouping : {false, true})
    {
        PlatformEffector2D& platform = Effector<PlatformEffector2D>(Vector3f(0, y, 0), Vector2f(20, 0.2f), false);
        platform.m_UseOneWayGrouping = grouping;
        BoxCollider2D& wall = AddComponent<BoxCollider2D>(platform.GetGameObject());
        wall.SetUsedByEffector(true);
        wall.SetSize(Vector2f(0.2f, 4));
        wall.SetOffset(Vector2f(3, 0));
        Rigidbody2D& body = Body(Vector3f(0, y - 0.55f, 0));
        body.SetVelocity(Vector2f(4, 0));
        for (int i = 0; i < 60; ++i)
            Step();
        const float x = body.GetBody()->GetPosition().x;
        if (grouping)
            EXPECT_GT(x, 4.0f) << "through the wall";
        else
            EXPECT_LT(x, 2.6f) << "stopped at the wall";
        y += 20.0f;
    }
}
} // namespace
