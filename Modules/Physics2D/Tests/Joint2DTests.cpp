// 2D joint components: when the world joint exists and what it is made of, the refusals, the hinge's limits and
// motor, the wheel joint's need of a connected body, the other joint types' definitions, conversions of older
// data and in-place updates, the kept rest angle, the break check, and a body's position freezes.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2DistanceJoint.h"
#include "External/Box2D/Box2D/Jobs/b2FrictionJoint.h"
#include "External/Box2D/Box2D/Jobs/b2MouseJoint.h"
#include "External/Box2D/Box2D/Jobs/b2PrismaticJoint.h"
#include "External/Box2D/Box2D/Jobs/b2RevoluteJoint.h"
#include "External/Box2D/Box2D/Jobs/b2WeldJoint.h"
#include "External/Box2D/Box2D/Jobs/b2WheelJoint.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <optional>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Radians in one degree. Joint components hold their angles in degrees and the world joints in
// radians, so expected world values are multiplied by this: 90 degrees becomes about 1.5708.
constexpr float kDegrees = 0.017453292f;

// Older slider data: the version and the fields a conversion reads.
struct StoredSlider
{
    // Each conversion case overwrites this before reading. The other defaults are chosen so that a
    // conversion shows: the flag starts true, so a false result can only come from the conversion,
    // and an angle of 30 is told apart from 30 - 90 = -60.
    int version = 4;
    bool autoConfigureAngle = true;
    float angle = 30.0f;
    JointMotor2D motor;
    // The version goes first because it selects the conversion on the reading side. Align follows
    // the lone bool so that the float after it starts on an aligned offset; moving either would
    // shift the fields behind them.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(autoConfigureAngle, "m_AutoConfigureAngle");
        transfer.Align();
        transfer.Transfer(angle, "m_Angle");
        transfer.Transfer(motor, "m_Motor");
    }
};

// Older anchored-joint data: the auto-configuration flag and both anchors.
struct StoredAnchors
{
    // The connected anchor (7, 8) is a marker: no auto-configuration in the test arrives at it, so
    // finding it afterwards means that the stored value was kept.
    int version = 4;
    bool autoConfigure = true;
    Vector2f anchor{1, 0};
    Vector2f connectedAnchor{7, 8};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(autoConfigure, "m_AutoConfigureConnectedAnchor");
        transfer.Align();
        transfer.Transfer(anchor, "m_Anchor");
        transfer.Transfer(connectedAnchor, "m_ConnectedAnchor");
    }
};

// Older spring or distance data, and a joint's break limits.
struct StoredJointFields
{
    // The break limits default to infinity, which means that the joint does not break, so a test
    // concerned only with the distance flag can leave them alone. The same layout is read into
    // spring, distance and fixed joints.
    int version = 4;
    bool autoConfigureDistance = true;
    float breakForce = std::numeric_limits<float>::infinity();
    float breakTorque = std::numeric_limits<float>::infinity();
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(breakForce, "m_BreakForce");
        transfer.Transfer(breakTorque, "m_BreakTorque");
        transfer.Transfer(autoConfigureDistance, "m_AutoConfigureDistance");
        transfer.Align();
    }
};

// Gives each test the physics settings scope, the default scene and a list of the objects to
// destroy afterwards. Tests build bodies through Body, add joints to them and advance time with
// Step.
class Joint2DTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scope.emplace();
    }
    void TearDown() override
    {
        // Objects go in reverse order of creation, so a later object that refers to an earlier one
        // goes first. A null entry marks an object that the test has destroyed itself; destroying
        // it again would use a dead pointer.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (*it != nullptr)
                DestroyGameObject(**it);
        // The reverse of SetUp: the scope ends once the objects are gone but while the engine is
        // still up.
        m_Scope.reset();
        EngineTest::TearDown();
    }
    // Registers the object for TearDown. A test that destroys one early must null its entry, as
    // the loops over break limits do with m_Objects.back(), which works only while no other object
    // has been made since.
    GameObject& Object2D(const char* name, Vector3f position)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        go.QueryComponent<Transform>()->SetPosition(position);
        return go;
    }
    // The body gets no collider, so bodies placed on the same spot do not push each other apart.
    // It keeps the component's defaults, under which it is dynamic and falls.
    Rigidbody2D& Body(const char* name, Vector3f position)
    {
        return AddComponent<Rigidbody2D>(Object2D(name, position));
    }
    PhysicsManager2D& Manager() { return *GetPhysicsManager2DPtr(); }
    PhysicsScene2D& Scene() { return *Manager().GetPhysicsScene(Manager().GetDefaultPhysicsScene()); }
    // Returns what Simulate reports, so callers can assert that the step really ran. At the
    // default 0.02 seconds, 25 steps make half a second, in which a free body falls about 1.27
    // units.
    bool Step(float time = 0.02f) { return Manager().Simulate(Scene(), time); }

    std::vector<GameObject*> m_Objects;
    std::optional<physics2d_test::ProjectSettingsScope> m_Scope;
};

// A pendulum: the body's centre starts two units to the right of its pivot at the world origin,
// and must swing down without its distance to the pivot changing.
TEST_F(Joint2DTest, AHingeWithoutAConnectedBodyHoldsItsBodyToTheGroundAtTheAnchor)
{
    Rigidbody2D& bob = Body("bob", Vector3f(2, 0, 0));
    HingeJoint2D& hinge = AddComponent<HingeJoint2D>(bob.GetGameObject());
    // The anchor is in the body's own space: (2, 0) + (-2, 0) puts the pivot at the world origin.
    // No RecreateJoint follows, so the setter alone has to bring the connected anchor along from
    // where the joint was first made.
    hinge.SetAnchor(Vector2f(-2, 0));
    ASSERT_NE(nullptr, hinge.GetWorldJoint());
    EXPECT_EQ(Scene().GetGroundBody(), hinge.GetWorldJoint()->GetBodyB());
    EXPECT_EQ(bob.GetBody(), hinge.GetWorldJoint()->GetBodyA());
    // Auto-configured: the connected anchor is where the own anchor stood, in world space.
    EXPECT_EQ(Vector2f(0, 0), hinge.GetConnectedAnchor());
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Step());
    const Vector3f position = bob.GetTransformRef().GetPosition();
    // The two checks belong together: the radius of 2 shows that the pivot holds, and the drop
    // below -0.5 shows that the body is still free to turn about it and is not simply frozen.
    EXPECT_NEAR(2.0f, std::sqrt(position.x * position.x + position.y * position.y), 0.01f);
    EXPECT_LT(position.y, -0.5f);
}

// Covers a joint connected to its own body and one on an object without a body, then shows that a
// refused joint recovers once its connection is valid again.
TEST_F(Joint2DTest, RefusedJointsWarnOnEachAttemptAndMakeNoWorldJoint)
{
    LogCapture log;
    Rigidbody2D& own = Body("own", Vector3f(0, 0, 0));
    HingeJoint2D& self = AddComponent<HingeJoint2D>(own.GetGameObject());
    // The setter makes the first refused attempt and the explicit RecreateJoint the second, hence
    // a count of 2. Adding the component logged nothing of the kind, since it was then connected
    // to the ground.
    self.SetConnectedBody(own.GetInstanceID());
    self.RecreateJoint(false);
    EXPECT_EQ(nullptr, self.GetWorldJoint());
    EXPECT_EQ(2, log.Count("Cannot create the 2D joint on 'own' because it connects to itself."));

    GameObject& bare = Object2D("bare", Vector3f(0, 0, 0));
    HingeJoint2D& unbodied = AddComponent<HingeJoint2D>(bare);
    EXPECT_EQ(nullptr, unbodied.GetWorldJoint());
    // At least one, not an exact number: how many attempts adding the component makes is left open
    // here.
    EXPECT_GE(log.Count("Cannot create 2D joint on 'bare' because somehow the Joint2D is on a GameObject with no "
                        "Rigidbody2D."),
              1);

    // Back to the ground body.
    self.SetConnectedBody(0);
    // Clearing the connection is enough to get a joint again; the earlier refusals leave nothing
    // behind that blocks it.
    ASSERT_NE(nullptr, self.GetWorldJoint());
    EXPECT_EQ(Scene().GetGroundBody(), self.GetWorldJoint()->GetBodyB());
}

// The component keeps the limits as they were given, even reversed, while the world joint gets
// them sorted and in radians. Later setters must then change that same world joint.
TEST_F(Joint2DTest, HingeLimitsAreOrderedInRadiansAndALiveSetterActsWithoutRecreation)
{
    Rigidbody2D& bob = Body("bob", Vector3f(1, 0, 0));
    HingeJoint2D& hinge = AddComponent<HingeJoint2D>(bob.GetGameObject());
    JointAngleLimits2D limits;
    // Reversed on purpose. Box2D requires the lower limit not to exceed the upper one, so 90 and
    // -90 must arrive as -1.5708 and 1.5708, while GetLimits still returns 90 and -90.
    limits.m_LowerAngle = 90.0f;
    limits.m_UpperAngle = -90.0f;
    hinge.SetLimits(limits);
    hinge.RecreateJoint(false);
    auto* revolute = static_cast<zorva2d::b2RevoluteJoint*>(hinge.GetWorldJoint());
    ASSERT_NE(nullptr, revolute);
    EXPECT_TRUE(revolute->IsLimitEnabled());
    EXPECT_FLOAT_EQ(-90.0f * kDegrees, revolute->GetLowerLimit());
    EXPECT_FLOAT_EQ(90.0f * kDegrees, revolute->GetUpperLimit());
    EXPECT_EQ(90.0f, hinge.GetLimits().m_LowerAngle);
    EXPECT_EQ(-90.0f, hinge.GetLimits().m_UpperAngle);

    // Switching the limits off gives the following SetLimits something to undo: setting limits
    // also turns them on again.
    hinge.SetUseLimits(false);
    EXPECT_FALSE(revolute->IsLimitEnabled());
    limits.m_LowerAngle = -10.0f;
    limits.m_UpperAngle = 10.0f;
    hinge.SetLimits(limits);
    // This must hold for the lines below to mean anything: they read through the old pointer,
    // which would dangle had the setter re-created the joint.
    EXPECT_EQ(revolute, hinge.GetWorldJoint());
    EXPECT_TRUE(revolute->IsLimitEnabled());
    EXPECT_FLOAT_EQ(10.0f * kDegrees, revolute->GetUpperLimit());

    JointMotor2D motor;
    motor.m_MotorSpeed = 90.0f;
    // Above the accepted maximum, so the world joint receives 1000000. The speed is converted from
    // degrees to radians per second, but the force is passed on as a torque without conversion.
    motor.m_MaximumMotorForce = 2000000.0f;
    hinge.SetMotor(motor);
    EXPECT_TRUE(revolute->IsMotorEnabled());
    EXPECT_FLOAT_EQ(90.0f * kDegrees, revolute->GetMotorSpeed());
    EXPECT_EQ(1000000.0f, revolute->GetMaxMotorTorque());
}

// Unlike the hinge, this joint does not fall back to the ground body: it has no world joint until
// a body is connected, and SetConnectedBody then creates it at once.
TEST_F(Joint2DTest, AWheelJointNeedsAConnectedBody)
{
    Rigidbody2D& car = Body("car", Vector3f(0, 0, 0));
    Rigidbody2D& wheel = Body("wheel", Vector3f(1, -1, 0));
    WheelJoint2D& joint = AddComponent<WheelJoint2D>(car.GetGameObject());
    EXPECT_EQ(nullptr, joint.GetWorldJoint());
    joint.SetConnectedBody(wheel.GetInstanceID());
    auto* world = static_cast<zorva2d::b2WheelJoint*>(joint.GetWorldJoint());
    ASSERT_NE(nullptr, world);
    // The suspension angle of 90 degrees is the axis (0, 1).
    EXPECT_NEAR(0.0f, world->GetLocalAxisA().x, 1e-6f);
    // The axis is (cos 90, sin 90). In floating point that cosine is not exactly 0, so both
    // components are compared with a tolerance, while the frequency is the plain default of 2 and
    // is compared exactly.
    EXPECT_NEAR(1.0f, world->GetLocalAxisA().y, 1e-6f);
    EXPECT_EQ(2.0f, world->GetSpringFrequencyHz());
}

// Each case hangs a fresh body on a hinge with one pair of limits and checks after three steps
// whether the component still exists, as breaking a joint destroys the component itself.
TEST_F(Joint2DTest, JointsBreakOnTheirForceOrTorqueAndOnlyForStepsThatCount)
{
    struct Case
    {
        float breakForce, breakTorque, step;
        bool breaks;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {infinity, infinity, 0.02f, false}, // never in the list
        {1.0f, infinity, 0.02f, true},      // a hanging unit mass pulls with about 9.81
        {100.0f, infinity, 0.02f, false},
        {infinity, 1.0f, 0.02f, false},    // a hinge on the centre of mass carries no torque
        {0.0f, infinity, 0.00005f, false}, // too short a step to judge
    };
    for (const Case& c : cases)
    {
        Rigidbody2D& bob = Body("bob", Vector3f(0, -1, 0));
        HingeJoint2D& hinge = AddComponent<HingeJoint2D>(bob.GetGameObject());
        hinge.SetBreakForce(c.breakForce);
        hinge.SetBreakTorque(c.breakTorque);
        // Limits set on an existing joint take effect at its next creation, so without this call
        // the finite limits would not be watched.
        hinge.RecreateJoint(false);
        ASSERT_NE(nullptr, hinge.GetWorldJoint());
        // One finite limit is enough to put the joint in the scene's list of joints to check; with
        // both infinite it stays out and costs nothing per step.
        EXPECT_EQ(c.breakForce != infinity || c.breakTorque != infinity, hinge.GetSceneNode().IsInList());
        // Taken before stepping, because the hinge reference is dead once the joint breaks.
        // Looking the ID up gives null for a destroyed object and so can be asked in both
        // outcomes.
        const InstanceID id = hinge.GetInstanceID();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(Step(c.step));
        EXPECT_EQ(c.breaks, Object::IDToPointer(id) == nullptr) << c.breakForce << " " << c.breakTorque;
        // A broken hinge is already gone, so only a surviving one is destroyed here, ahead of the
        // body it holds.
        if (!c.breaks)
            DestroyComponent(hinge);
        DestroyGameObject(bob.GetGameObject());
        m_Objects.back() = nullptr;
    }
}

// In the constraint value 1 freezes X, 2 freezes Y and 4 freezes rotation. The position freezes
// are joints, with index 0 for X and 1 for Y, while the rotation freeze is a flag on the world
// body.
TEST_F(Joint2DTest, PositionFreezesAreWheelJointsToTheGround)
{
    Rigidbody2D& body = Body("frozen", Vector3f(3, 5, 0));
    struct Case
    {
        int constraints;
        bool x, y, fixedRotation;
    };
    // All rows run on one body, so their order matters: going from 1 to 3 adds the Y joint, 0 has
    // to remove both, and 4 and 2 show that neither returns with another bit.
    const Case cases[] = {{1, true, false, false},
                          {3, true, true, false},
                          {0, false, false, false},
                          {4, false, false, true},
                          {2, false, true, false}};
    for (const Case& c : cases)
    {
        body.SetConstraints(c.constraints);
        EXPECT_EQ(c.x, body.GetConstraintJoint(0) != nullptr) << c.constraints;
        EXPECT_EQ(c.y, body.GetConstraintJoint(1) != nullptr) << c.constraints;
        EXPECT_EQ(c.fixedRotation, body.GetBody()->IsFixedRotation());
    }
    body.SetConstraints(1);
    auto* freezeX = static_cast<zorva2d::b2WheelJoint*>(body.GetConstraintJoint(0));
    // A wheel joint leaves its body free along its axis and holds it across, so freezing X takes
    // the Y axis.
    EXPECT_EQ(b2Vec2(0.0f, 1.0f), freezeX->GetLocalAxisA());
    // The last row left a Y freeze behind. A count of 1 shows that its joint was destroyed when
    // the constraints changed to 1, not merely forgotten.
    EXPECT_EQ(1, Scene().GetWorld()->GetJointCount());
    // Pushed sideways, a body frozen in X falls straight down.
    body.SetVelocity(Vector2f(4, 0));
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(Step());
    // In these 25 steps an unfrozen body would drift 4 * 0.5 = 2 units to x 5. The fall of about
    // 1.27 takes y from 5 to about 3.7, so the limit of 4 shows that Y stays free.
    EXPECT_NEAR(3.0f, body.GetTransformRef().GetPosition().x, 0.005f);
    EXPECT_LT(body.GetTransformRef().GetPosition().y, 4.0f);
}
// Neither joint has a connected body, so the distance is measured from the body's anchor to the
// connected anchor in world space, here the origin. The distance joint is then turned into a rope
// and changed while live.
TEST_F(Joint2DTest, DistanceAndSpringJointsAutoConfigureTheirDistanceNeverBelowTheSlop)
{
    Rigidbody2D& a = Body("spring", Vector3f(0, 0, 0));
    SpringJoint2D& spring = AddComponent<SpringJoint2D>(a.GetGameObject());
    // The anchors coincide at the origin: the distance becomes the slop, never 0.
    auto* soft = static_cast<zorva2d::b2DistanceJoint*>(spring.GetWorldJoint());
    ASSERT_NE(nullptr, soft);
    EXPECT_EQ(zorva2d::e_distanceJoint, soft->GetType());
    EXPECT_FLOAT_EQ(0.005f, spring.GetDistance());
    EXPECT_FLOAT_EQ(0.005f, soft->GetLength());
    EXPECT_FLOAT_EQ(1.0f, soft->GetFrequency());
    EXPECT_FALSE(spring.GetAutoConfigureConnectedAnchor());

    Rigidbody2D& b = Body("rope", Vector3f(3, 4, 0));
    DistanceJoint2D& distance = AddComponent<DistanceJoint2D>(b.GetGameObject());
    // From (3, 4) to the origin: the square root of 9 + 16 is 5.
    EXPECT_FLOAT_EQ(5.0f, distance.GetDistance());
    EXPECT_EQ(zorva2d::e_distanceJoint, distance.GetWorldJoint()->GetType());
    distance.SetMaxDistanceOnly(true);
    // A rope is a different Box2D joint type, and an existing joint cannot change its type, so the
    // new setting needs a new world joint. The measured length of 5 carries over to it.
    distance.RecreateJoint(false);
    auto* rope = static_cast<zorva2d::b2RopeJoint*>(distance.GetWorldJoint());
    ASSERT_EQ(zorva2d::e_ropeJoint, rope->GetType());
    EXPECT_FLOAT_EQ(5.0f, rope->GetMaxLength());
    // An in-place change reaches the live rope, clamped, without re-creation.
    distance.SetDistance(-1.0f);
    distance.AwakeFromLoad(AwakeFromLoadMode(kAwakeFromLoadPropertyChange2D));
    EXPECT_EQ(rope, distance.GetWorldJoint());
    EXPECT_FLOAT_EQ(0.005f, rope->GetMaxLength());
    // The rope pulls its body up to the ground anchor and holds it there.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(Step());
    const Vector3f position = b.GetTransformRef().GetPosition();
    // The clamped rope length of 0.005 plus the same amount again, the slop by which the solver
    // may leave a joint unsatisfied.
    EXPECT_LT(std::sqrt(position.x * position.x + position.y * position.y), 0.005f + 0.005f);
}

// Data stored under an older version is changed while it is read. Every case stores the same
// values apart from the version, so a difference in the results comes from the conversion alone.
TEST_F(Joint2DTest, OlderSpringDistanceAndSliderDataConvert)
{
    struct Case
    {
        int version;
        bool autoConfigureDistance;
    };
    // The flag is stored as true both times. Version 3 data must come out with it off, so that the
    // stored distance is not measured anew; version 4 data keeps it on.
    for (const Case c : {Case{3, false}, Case{4, true}})
    {
        Rigidbody2D& body = Body("old", Vector3f(0, 0, 0));
        SpringJoint2D& spring = AddComponent<SpringJoint2D>(body.GetGameObject());
        DistanceJoint2D& distance = AddComponent<DistanceJoint2D>(body.GetGameObject());
        StoredJointFields stored;
        stored.version = c.version;
        ReadFromStoredLayout(stored, spring, "SpringJoint2D");
        ReadFromStoredLayout(stored, distance, "DistanceJoint2D");
        EXPECT_EQ(c.autoConfigureDistance, spring.GetAutoConfigureDistance()) << c.version;
        EXPECT_EQ(c.autoConfigureDistance, distance.GetAutoConfigureDistance()) << c.version;
    }

    struct SliderCase
    {
        int version;
        float angle, speed;
        bool autoConfigureAngle;
    };
    // Version 1 turns the angle back by 90 degrees, 30 to -60, and leaves the speed alone.
    // Versions 2 and 3 scale the speed by the degree factor, 90 to about 1.5708, and switch the
    // automatic angle off. Version 4 passes everything through.
    const SliderCase sliders[] = {
        {1, 30.0f - 90.0f, 90.0f, true},
        {2, 30.0f, 90.0f * kDegrees, false},
        {3, 30.0f, 90.0f * kDegrees, false},
        {4, 30.0f, 90.0f, true},
    };
    for (const SliderCase& c : sliders)
    {
        Rigidbody2D& body = Body("slider", Vector3f(0, 0, 0));
        SliderJoint2D& slider = AddComponent<SliderJoint2D>(body.GetGameObject());
        StoredSlider stored;
        stored.version = c.version;
        stored.motor.m_MotorSpeed = 90.0f;
        ReadFromStoredLayout(stored, slider, "SliderJoint2D");
        EXPECT_FLOAT_EQ(c.angle, slider.GetAngle()) << c.version;
        EXPECT_FLOAT_EQ(c.speed, slider.GetMotor().m_MotorSpeed) << c.version;
        EXPECT_EQ(c.autoConfigureAngle, slider.GetAutoConfigureAngle()) << c.version;
    }
}

// The axis of a slider is fixed when the world joint is created. Limits reach the live joint, but
// a new angle has to wait for the next creation.
TEST_F(Joint2DTest, SliderAutoConfiguresItsAxisAndTurnsItOnlyAtTheNextCreation)
{
    Rigidbody2D& ground = Body("rail", Vector3f(1, 1, 0));
    // Static, so that the rail neither falls nor gives way, and the line the car slides along
    // stays put.
    ground.SetBodyType(kRigidbodyStatic);
    Rigidbody2D& car = Body("car", Vector3f(0, 0, 0));
    SliderJoint2D& slider = AddComponent<SliderJoint2D>(car.GetGameObject());
    slider.SetConnectedBody(ground.GetInstanceID());
    // From the own anchor to the connected one: 45 degrees.
    EXPECT_NEAR(45.0f, slider.GetAngle(), 1e-4f);
    auto* prismatic = static_cast<zorva2d::b2PrismaticJoint*>(slider.GetWorldJoint());
    ASSERT_NE(nullptr, prismatic);
    EXPECT_NEAR(std::sqrt(0.5f), prismatic->GetLocalAxisA().x, 1e-5f);
    // Under gravity the car slides down its 45 degree line.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(Step());
    const Vector3f moved = car.GetTransformRef().GetPosition();
    // Along a 45 degree line gravity acts with half its strength vertically, about 4.9, so half a
    // second lowers the car by roughly 0.64. Equal x and y show that it has not left the line.
    EXPECT_LT(moved.y, -0.5f);
    EXPECT_NEAR(moved.x, moved.y, 0.01f);

    JointTranslationLimits2D limits;
    limits.m_LowerTranslation = 2.0f;
    // An upper limit below the lower one is raised to it, so the range closes to the single value
    // 2. This differs from the hinge, where reversed limits are sorted for the world joint and
    // returned unchanged.
    limits.m_UpperTranslation = -3.0f;
    slider.SetLimits(limits);
    EXPECT_EQ(2.0f, slider.GetLimits().m_UpperTranslation);
    EXPECT_TRUE(prismatic->IsLimitEnabled());
    EXPECT_EQ(prismatic->GetLowerLimit(), prismatic->GetUpperLimit());

    // Automatic configuration has to go off first; otherwise the next creation would take the 45
    // degrees between the anchors again and the given angle of 0 would be lost.
    slider.SetAutoConfigureAngle(false);
    slider.SetAngle(0.0f);
    slider.AwakeFromLoad(AwakeFromLoadMode(kAwakeFromLoadPropertyChange2D));
    // The property change keeps the joint and its old axis, with x still about 0.7071. Only after
    // RecreateJoint is the axis (cos 0, sin 0) = (1, 0), and it is read from a freshly fetched
    // joint because the old pointer is then dead.
    EXPECT_EQ(prismatic, slider.GetWorldJoint());
    EXPECT_NEAR(std::sqrt(0.5f), prismatic->GetLocalAxisA().x, 1e-5f);
    slider.RecreateJoint(false);
    EXPECT_FLOAT_EQ(1.0f, static_cast<zorva2d::b2PrismaticJoint*>(slider.GetWorldJoint())->GetLocalAxisA().x);
}

// This joint drags its own body towards a point in the world, so a connected body has no meaning
// for it: the attempt to set one is reported and leaves the ground in place.
TEST_F(Joint2DTest, TargetJointPullsItsOwnBodyAgainstTheGroundAndNeverConnects)
{
    LogCapture log;
    Rigidbody2D& other = Body("other", Vector3f(5, 0, 0));
    Rigidbody2D& body = Body("dragged", Vector3f(1, 2, 0));
    TargetJoint2D& target = AddComponent<TargetJoint2D>(body.GetGameObject());
    target.SetConnectedBody(other.GetInstanceID());
    EXPECT_EQ(1, log.Count("The connected rigidbody for the 'TargetJoint2D' type cannot be set."));
    auto* mouse = static_cast<zorva2d::b2MouseJoint*>(target.GetWorldJoint());
    ASSERT_NE(nullptr, mouse);
    // The body order is the reverse of the hinge's. A Box2D mouse joint pulls its body B towards
    // the target, so the component's own body has to be B and the ground A.
    EXPECT_EQ(Scene().GetGroundBody(), mouse->GetBodyA());
    EXPECT_EQ(body.GetBody(), mouse->GetBodyB());
    EXPECT_TRUE(mouse->GetCollideConnected());
    EXPECT_EQ(0, target.GetConnectedRigidbody().GetInstanceID());
    // Auto-configured to where the body stood; it holds the body there against gravity.
    EXPECT_EQ(Vector2f(1, 2), target.GetTarget());
    target.SetTarget(Vector2f(-1, 2));
    // Moving the target works on the live joint. A re-creation on every move would throw away the
    // solver's state while a body is being dragged.
    EXPECT_EQ(mouse, target.GetWorldJoint());
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(Step());
    EXPECT_NEAR(-1.0f, body.GetTransformRef().GetPosition().x, 0.05f);
    EXPECT_NEAR(2.0f, body.GetTransformRef().GetPosition().y, 0.05f);

    // Both values lie outside their ranges: the force is cut to 1000000 and the damping ratio to 1
    // on the way to the live joint.
    target.SetMaxForce(5000000.0f);
    target.SetDampingRatio(3.0f);
    target.AwakeFromLoad(AwakeFromLoadMode(kAwakeFromLoadPropertyChange2D));
    EXPECT_EQ(mouse, target.GetWorldJoint());
    EXPECT_EQ(1000000.0f, mouse->GetMaxForce());
    EXPECT_EQ(1.0f, mouse->GetDampingRatio());
}

TEST_F(Joint2DTest, RelativeFixedAndFrictionJointsHoldWhatTheyAreGiven)
{
    // A relative joint auto-configures the ground's offset and holds the body there; a new offset moves it.
    Rigidbody2D& held = Body("held", Vector3f(2, 1, 0));
    RelativeJoint2D& relative = AddComponent<RelativeJoint2D>(held.GetGameObject());
    // The offset is the ground's position as seen from the body: (0, 0) - (2, 1) = (-2, -1).
    EXPECT_EQ(Vector2f(-2, -1), relative.GetLinearOffset());
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(Step());
    EXPECT_NEAR(1.0f, held.GetTransformRef().GetPosition().y, 0.05f);
    relative.SetLinearOffset(Vector2f(-3, -1));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(Step());
    // With the offset at (-3, -1) the ground origin must lie three units left of the body and one
    // below it, which puts the body at (3, 1). The 100 steps give it two seconds to get there.
    EXPECT_NEAR(3.0f, held.GetTransformRef().GetPosition().x, 0.05f);

    // A fixed joint keeps a body out at its anchor and rest angle.
    Rigidbody2D& arm = Body("arm", Vector3f(-3, 0, 0));
    FixedJoint2D& fixed = AddComponent<FixedJoint2D>(arm.GetGameObject());
    // Puts the weld half a unit right of the body's centre, at (-2.5, 0), so gravity also tries to
    // turn the body. A free body would have dropped about 1.27 in these steps.
    fixed.SetAnchor(Vector2f(0.5f, 0));
    ASSERT_NE(nullptr, fixed.GetWorldJoint());
    EXPECT_EQ(zorva2d::e_weldJoint, fixed.GetWorldJoint()->GetType());
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(Step());
    EXPECT_NEAR(0.0f, arm.GetTransformRef().GetPosition().y, 0.01f);

    // A friction joint's in-place limits reach the live joint, clamped.
    Rigidbody2D& puck = Body("puck", Vector3f(0, -5, 0));
    FrictionJoint2D& friction = AddComponent<FrictionJoint2D>(puck.GetGameObject());
    auto* live = static_cast<zorva2d::b2FrictionJoint*>(friction.GetWorldJoint());
    ASSERT_NE(nullptr, live);
    EXPECT_EQ(1.0f, live->GetMaxForce());
    // A negative limit becomes 0, and the joint then applies no friction force. The torque of 3 is
    // within its range and arrives unchanged, so the two are clamped separately.
    friction.SetMaxForce(-4.0f);
    friction.SetMaxTorque(3.0f);
    friction.AwakeFromLoad(AwakeFromLoadMode(kAwakeFromLoadPropertyChange2D));
    EXPECT_EQ(live, friction.GetWorldJoint());
    EXPECT_EQ(0.0f, live->GetMaxForce());
    EXPECT_EQ(3.0f, live->GetMaxTorque());
}

// A joint remembers its rest angle so that re-creating it does not take the current pose as the
// new rest. Operation 0 keeps that memory, while operations 1 and 2 drop it; the world joint goes
// in all three.
TEST_F(Joint2DTest, DeactivationForDestructionForgetsTheKeptRestAngle)
{
    for (int operation : {0, 1, 2})
    {
        Rigidbody2D& body = Body("kept", Vector3f(0, 0, 0));
        FixedJoint2D& fixed = AddComponent<FixedJoint2D>(body.GetGameObject());
        HingeJoint2D& hinge = AddComponent<HingeJoint2D>(body.GetGameObject());
        ASSERT_NE(nullptr, fixed.GetWorldJoint());
        // Turns the world body behind the joint's back. A rest angle measured anew would now
        // differ from 0 by half a radian, so reading 0 below shows that the kept one was used.
        body.GetBody()->SetTransform(b2Vec2(0.0f, 0.0f), 0.5f);
        // Re-created with the same connected body, the old rest angle stays.
        fixed.RecreateJoint(false);
        EXPECT_TRUE(fixed.GetKeptReference().keep);
        EXPECT_FLOAT_EQ(0.0f, static_cast<zorva2d::b2WeldJoint*>(fixed.GetWorldJoint())->GetReferenceAngle());
        fixed.Deactivate(operation);
        hinge.Deactivate(operation);
        EXPECT_EQ(nullptr, fixed.GetWorldJoint());
        EXPECT_EQ(operation == 0, fixed.GetKeptReference().keep) << operation;
        EXPECT_EQ(operation == 0, hinge.GetKeptReference().keep) << operation;
        // The angle reads 0 whether it was kept or dropped, so it cannot tell the two apart; the
        // keep flag is what decides.
        EXPECT_FLOAT_EQ(0.0f, fixed.GetKeptReference().angle);
    }
}

// The box's centre lies half a unit left of the weld at the origin. With a unit mass the weld
// carries a force of about 9.81 and a torque of about 9.81 * 0.5 = 4.9, so a torque limit of 1
// breaks it and one of 100 does not.
TEST_F(Joint2DTest, BreakLimitsFromDataAndTorqueOnlyBreaking)
{
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        float breakForce, breakTorque;
        bool breaks;
    };
    // A box welded left of its anchor carries its weight as force and half of it as (signed, positive) torque.
    const Case cases[] = {
        {-5.0f, infinity, true}, // negative becomes 0: any reaction breaks it
        {infinity, -5.0f, true},
        {infinity, 1.0f, true},
        {infinity, 100.0f, false},
    };
    for (const Case& c : cases)
    {
        Rigidbody2D& arm = Body("arm", Vector3f(-0.5f, 0, 0));
        AddComponent<BoxCollider2D>(arm.GetGameObject());
        FixedJoint2D& fixed = AddComponent<FixedJoint2D>(arm.GetGameObject());
        fixed.SetAnchor(Vector2f(0.5f, 0));
        StoredJointFields stored;
        stored.version = 4;
        stored.breakForce = c.breakForce;
        stored.breakTorque = c.breakTorque;
        ReadFromStoredLayout(stored, fixed, "FixedJoint2D");
        // Reading takes the stored limits as they are; this call is what raises -5 to 0. It must
        // come before RecreateJoint, which is when the world joint and the scene's list take the
        // limits up.
        fixed.CheckConsistency();
        EXPECT_GE(fixed.GetBreakForce(), 0.0f);
        fixed.RecreateJoint(false);
        const InstanceID id = fixed.GetInstanceID();
        ASSERT_TRUE(Step());
        EXPECT_EQ(c.breaks, Object::IDToPointer(id) == nullptr) << c.breakForce << " " << c.breakTorque;
        if (!c.breaks)
            DestroyComponent(fixed);
        DestroyGameObject(arm.GetGameObject());
        m_Objects.back() = nullptr;
    }

    // A limit set on a live joint waits for its re-creation.
    Rigidbody2D& bob = Body("bob", Vector3f(0, -1, 0));
    HingeJoint2D& hinge = AddComponent<HingeJoint2D>(bob.GetGameObject());
    // The hanging body's weight exceeds a limit of 0 at once, yet the first step leaves the hinge
    // alone because it is not in the list. After RecreateJoint one step is enough to break it.
    hinge.SetBreakForce(0.0f);
    EXPECT_FALSE(hinge.GetSceneNode().IsInList());
    ASSERT_TRUE(Step());
    ASSERT_NE(nullptr, hinge.GetWorldJoint());
    const InstanceID id = hinge.GetInstanceID();
    hinge.RecreateJoint(false);
    ASSERT_TRUE(Step());
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}
// The body stands at (2, 3). In version 4 data the anchor (1, 0) gives a connected anchor of (3,
// 3). Version 3 data was also stored with the flag on, but keeps its (7, 8), so the conversion
// turns the automatic anchor off.
TEST_F(Joint2DTest, OlderAnchoredDataKeepsItsConnectedAnchorAndANonFiniteAnchorIsCleared)
{
    struct Case
    {
        int version;
        Vector2f anchor, connectedAnchor;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {3, Vector2f(1, 0), Vector2f(7, 8)}, // stored anchor kept
        {4, Vector2f(1, 0), Vector2f(3, 3)}, // auto-configured: the anchor's world position, with no connected body
        {4, Vector2f(nan, 1), Vector2f(2, 3)},
    };
    for (const Case& c : cases)
    {
        Rigidbody2D& body = Body("anchored", Vector3f(2, 3, 0));
        FrictionJoint2D& friction = AddComponent<FrictionJoint2D>(body.GetGameObject());
        StoredAnchors stored;
        stored.version = c.version;
        stored.anchor = c.anchor;
        ReadFromStoredLayout(stored, friction, "FrictionJoint2D");
        friction.CheckConsistency();
        friction.RecreateJoint(false);
        ASSERT_NE(nullptr, friction.GetWorldJoint());
        // One bad component clears the whole anchor: (nan, 1) becomes (0, 0), not (0, 1). The
        // connected anchor is then the body's own position, (2, 3).
        const Vector2f expectedAnchor = std::isfinite(c.anchor.x) ? c.anchor : Vector2f(0, 0);
        EXPECT_EQ(expectedAnchor, friction.GetAnchor()) << c.version;
        EXPECT_EQ(c.connectedAnchor, friction.GetConnectedAnchor()) << c.version;
    }
}
// One stored field of a 2D joint as the current layout holds it.
template <class T> struct StoredField2D
{
    // The field's name is data, so one template can stand for a motor, limits or a suspension.
    const char* name;
    T value;
    // Sets no version, so the value is read without a conversion. Fields that are not named here
    // stay as they are in the joint, which lets two reads in a row fill two fields of the same
    // joint.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(value, name); }
};

// Values are refused one by one: a bad member returns to its default while its finite neighbours
// in the same struct stay. All that is refused in one joint is gathered into a single warning.
TEST_F(Joint2DTest, StoredLimitsMotorsAndSuspensionsThatAreNotFiniteKeepTheirDefaultsWithOneWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        // Adds the joint to the object, reads the stored fields into it and runs CheckConsistency,
        // which has to come last so that one call sees every field and can name them together.
        std::function<Joint2D&(GameObject&)> load;
        // The tail of the expected warning, with the refused members in the order in which the
        // joint reports them. It is matched literally, so the spelling of the numbers counts too.
        const char* refused;
        std::function<void(Joint2D&)> expect;
    };
    const Case cases[] = {
        {"a hinge's motor and limits",
         [&](GameObject& go) -> Joint2D&
         {
             HingeJoint2D& hinge = AddComponent<HingeJoint2D>(go);
             // The speed is refused and becomes 0, while the force of 30 is finite and must
             // survive. In the limits below it is the other way round: the first member stays and
             // the second returns to 359.
             StoredField2D<JointMotor2D> motor{"m_Motor", JointMotor2D{nan, 30.0f}};
             StoredField2D<JointAngleLimits2D> limits{"m_AngleLimits", JointAngleLimits2D{-20.0f, inf}};
             ReadFromStoredLayout(motor, hinge, "HingeJoint2D");
             ReadFromStoredLayout(limits, hinge, "HingeJoint2D");
             hinge.CheckConsistency();
             return hinge;
         },
         "m_Motor.m_MotorSpeed nan (now 0), m_AngleLimits.m_UpperAngle inf (now 359)",
         [](Joint2D& joint)
         {
             const HingeJoint2D& hinge = static_cast<HingeJoint2D&>(joint);
             EXPECT_EQ(0.0f, hinge.GetMotor().m_MotorSpeed);
             EXPECT_EQ(30.0f, hinge.GetMotor().m_MaximumMotorForce);
             EXPECT_EQ(-20.0f, hinge.GetLimits().m_LowerAngle);
             EXPECT_EQ(359.0f, hinge.GetLimits().m_UpperAngle);
         }},
        {"a slider's translation limits",
         [&](GameObject& go) -> Joint2D&
         {
             SliderJoint2D& slider = AddComponent<SliderJoint2D>(go);
             StoredField2D<JointTranslationLimits2D> limits{"m_TranslationLimits",
                                                            JointTranslationLimits2D{-inf, 2.0f}};
             ReadFromStoredLayout(limits, slider, "SliderJoint2D");
             slider.CheckConsistency();
             return slider;
         },
         "m_TranslationLimits.m_LowerTranslation -inf (now 0)",
         [](Joint2D& joint)
         {
             EXPECT_EQ(0.0f, static_cast<SliderJoint2D&>(joint).GetLimits().m_LowerTranslation);
             EXPECT_EQ(2.0f, static_cast<SliderJoint2D&>(joint).GetLimits().m_UpperTranslation);
         }},
        {"a wheel's suspension and motor",
         [&](GameObject& go) -> Joint2D&
         {
             WheelJoint2D& wheel = AddComponent<WheelJoint2D>(go);
             // The members are the damping ratio, the frequency and the angle, in that order, so
             // the nan hits the frequency alone. It returns to 2, between two values that are
             // kept.
             StoredField2D<JointSuspension2D> suspension{"m_Suspension", JointSuspension2D{0.5f, nan, 45.0f}};
             StoredField2D<JointMotor2D> motor{"m_Motor", JointMotor2D{1.0f, -inf}};
             ReadFromStoredLayout(suspension, wheel, "WheelJoint2D");
             ReadFromStoredLayout(motor, wheel, "WheelJoint2D");
             wheel.CheckConsistency();
             return wheel;
         },
         "m_Suspension.m_Frequency nan (now 2), m_Motor.m_MaximumMotorForce -inf (now 10000)",
         [](Joint2D& joint)
         {
             const WheelJoint2D& wheel = static_cast<WheelJoint2D&>(joint);
             EXPECT_EQ(0.5f, wheel.GetSuspension().m_DampingRatio);
             EXPECT_EQ(2.0f, wheel.GetSuspension().m_Frequency);
             EXPECT_EQ(45.0f, wheel.GetSuspension().m_Angle);
             EXPECT_EQ(10000.0f, wheel.GetMotor().m_MaximumMotorForce);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& go = Object2D("stored", Vector3f(0, 0, 0));
        // Switched off before the components are added, so the joint takes in its stored data
        // without being active in the scene.
        go.SetActive(false);
        AddComponent<Rigidbody2D>(go);
        // Starts after the body was added and before the joint is, so the counts below cover just
        // the loading of this one joint.
        LogCapture log;
        Joint2D& joint = c.load(go);
        const std::string warning = std::string(joint.GetClassName()) +
                                    " 'stored': stored values that are not finite are refused and keep their "
                                    "defaults: " +
                                    c.refused;
        EXPECT_EQ(1, log.Count(warning)) << log.Console();
        // The first count proves the exact text, and this one that no second warning was written,
        // for instance one for each refused field.
        EXPECT_EQ(1, log.Count("not finite")) << "one warning for the joint";
        c.expect(joint);
    }
}
} // namespace
