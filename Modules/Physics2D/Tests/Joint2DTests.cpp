// 2D joint components: when the world joint exists and what it is made of, the refusals, the hinge's limits and
// motor, the wheel joint's need of a connected body, the break check, and a body's position freezes.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2RevoluteJoint.h"
#include "External/Box2D/Box2D/Jobs/b2WheelJoint.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kDegrees = 0.017453292f;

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
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (*it != nullptr)
                DestroyGameObject(**it);
        m_Scope.reset();
        EngineTest::TearDown();
    }
    GameObject& Object2D(const char* name, Vector3f position)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        go.QueryComponent<Transform>()->SetPosition(position);
        return go;
    }
    Rigidbody2D& Body(const char* name, Vector3f position)
    {
        return AddComponent<Rigidbody2D>(Object2D(name, position));
    }
    PhysicsManager2D& Manager() { return *GetPhysicsManager2DPtr(); }
    PhysicsScene2D& Scene() { return *Manager().GetPhysicsScene(Manager().GetDefaultPhysicsScene()); }
    bool Step(float time = 0.02f) { return Manager().Simulate(Scene(), time); }

    std::vector<GameObject*> m_Objects;
    std::optional<physics2d_test::ProjectSettingsScope> m_Scope;
};

TEST_F(Joint2DTest, AHingeWithoutAConnectedBodyHoldsItsBodyToTheGroundAtTheAnchor)
{
    Rigidbody2D& bob = Body("bob", Vector3f(2, 0, 0));
    HingeJoint2D& hinge = AddComponent<HingeJoint2D>(bob.GetGameObject());
    hinge.SetAnchor(Vector2f(-2, 0));
    ASSERT_NE(nullptr, hinge.GetWorldJoint());
    EXPECT_EQ(Scene().GetGroundBody(), hinge.GetWorldJoint()->GetBodyB());
    EXPECT_EQ(bob.GetBody(), hinge.GetWorldJoint()->GetBodyA());
    // Auto-configured: the connected anchor is where the own anchor stood, in world space.
    EXPECT_EQ(Vector2f(0, 0), hinge.GetConnectedAnchor());
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Step());
    const Vector3f position = bob.GetTransformRef().GetPosition();
    EXPECT_NEAR(2.0f, std::sqrt(position.x * position.x + position.y * position.y), 0.01f);
    EXPECT_LT(position.y, -0.5f);
}

TEST_F(Joint2DTest, RefusedJointsWarnOnEachAttemptAndMakeNoWorldJoint)
{
    LogCapture log;
    Rigidbody2D& own = Body("own", Vector3f(0, 0, 0));
    HingeJoint2D& self = AddComponent<HingeJoint2D>(own.GetGameObject());
    self.SetConnectedBody(own.GetInstanceID());
    self.RecreateJoint(false);
    EXPECT_EQ(nullptr, self.GetWorldJoint());
    EXPECT_EQ(2, log.Count("Cannot create the 2D joint on 'own' because it connects to itself."));

    GameObject& bare = Object2D("bare", Vector3f(0, 0, 0));
    HingeJoint2D& unbodied = AddComponent<HingeJoint2D>(bare);
    EXPECT_EQ(nullptr, unbodied.GetWorldJoint());
    EXPECT_GE(log.Count("Cannot create 2D joint on 'bare' because somehow the Joint2D is on a GameObject with no "
                        "Rigidbody2D."),
              1);

    // Back to the ground body.
    self.SetConnectedBody(0);
    ASSERT_NE(nullptr, self.GetWorldJoint());
    EXPECT_EQ(Scene().GetGroundBody(), self.GetWorldJoint()->GetBodyB());
}

TEST_F(Joint2DTest, HingeLimitsAreOrderedInRadiansAndALiveSetterActsWithoutRecreation)
{
    Rigidbody2D& bob = Body("bob", Vector3f(1, 0, 0));
    HingeJoint2D& hinge = AddComponent<HingeJoint2D>(bob.GetGameObject());
    JointAngleLimits2D limits;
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

    hinge.SetUseLimits(false);
    EXPECT_FALSE(revolute->IsLimitEnabled());
    limits.m_LowerAngle = -10.0f;
    limits.m_UpperAngle = 10.0f;
    hinge.SetLimits(limits);
    EXPECT_EQ(revolute, hinge.GetWorldJoint());
    EXPECT_TRUE(revolute->IsLimitEnabled());
    EXPECT_FLOAT_EQ(10.0f * kDegrees, revolute->GetUpperLimit());

    JointMotor2D motor;
    motor.m_MotorSpeed = 90.0f;
    motor.m_MaximumMotorForce = 2000000.0f;
    hinge.SetMotor(motor);
    EXPECT_TRUE(revolute->IsMotorEnabled());
    EXPECT_FLOAT_EQ(90.0f * kDegrees, revolute->GetMotorSpeed());
    EXPECT_EQ(1000000.0f, revolute->GetMaxMotorTorque());
}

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
    EXPECT_NEAR(1.0f, world->GetLocalAxisA().y, 1e-6f);
    EXPECT_EQ(2.0f, world->GetSpringFrequencyHz());
}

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
        hinge.RecreateJoint(false);
        ASSERT_NE(nullptr, hinge.GetWorldJoint());
        EXPECT_EQ(c.breakForce != infinity || c.breakTorque != infinity, hinge.GetSceneNode().IsInList());
        const InstanceID id = hinge.GetInstanceID();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(Step(c.step));
        EXPECT_EQ(c.breaks, Object::IDToPointer(id) == nullptr) << c.breakForce << " " << c.breakTorque;
        if (!c.breaks)
            DestroyComponent(hinge);
        DestroyGameObject(bob.GetGameObject());
        m_Objects.back() = nullptr;
    }
}

TEST_F(Joint2DTest, PositionFreezesAreWheelJointsToTheGround)
{
    Rigidbody2D& body = Body("frozen", Vector3f(3, 5, 0));
    struct Case
    {
        int constraints;
        bool x, y, fixedRotation;
    };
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
    EXPECT_EQ(b2Vec2(0.0f, 1.0f), freezeX->GetLocalAxisA());
    EXPECT_EQ(1, Scene().GetWorld()->GetJointCount());
    // Pushed sideways, a body frozen in X falls straight down.
    body.SetVelocity(Vector2f(4, 0));
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(Step());
    EXPECT_NEAR(3.0f, body.GetTransformRef().GetPosition().x, 0.005f);
    EXPECT_LT(body.GetTransformRef().GetPosition().y, 4.0f);
}
} // namespace
