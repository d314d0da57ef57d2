// Constant forces: the push reaches the body every fixed step, in its own frame where asked, and a missing
// body is reported every step.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/ConstantForce.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace constantforcetest
{
using physicstest::PhysicsTest;

constexpr float kStep = 0.02f;

class ConstantForceTest : public PhysicsTest
{
protected:
    Rigidbody& FloatingBody(GameObject& go)
    {
        AddComponent<BoxCollider>(go);
        Rigidbody& body = AddComponent<Rigidbody>(go);
        body.SetUseGravity(false);
        return body;
    }
    void FixedStep()
    {
        GetFixedBehaviourManager().Update();
        Manager().Simulate(DefaultScene().GetHandle(), kStep);
    }
};

TEST_F(ConstantForceTest, AMissingBodyIsReportedEveryStep)
{
    LogCapture log;
    Manager();
    GameObject& go = MakeObject("lonely");
    AddComponent<ConstantForce>(go);
    FixedStep();
    FixedStep();
    FixedStep();
    EXPECT_EQ(3, log.Count("ConstantForce requires a Rigidbody component, but non is present."));
}

TEST_F(ConstantForceTest, ForcesFollowTheBodysRotationAndADisabledOneDoesNothing)
{
    Manager();
    GameObject& go = MakeObject("pushed");
    // Turned a quarter about y: the body's x is the world's -z.
    go.QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    Rigidbody& body = FloatingBody(go);
    ConstantForce& push = AddComponent<ConstantForce>(go);
    push.SetRelativeForce(Vector3f(1.0f, 0.0f, 0.0f));
    push.SetForce(Vector3f(0.0f, 2.0f, 0.0f));
    FixedStep();
    // Mass 1: velocity = force × step.
    EXPECT_NEAR(0.0f, body.GetVelocity().x, 1e-5f);
    EXPECT_NEAR(2.0f * kStep, body.GetVelocity().y, 1e-5f);
    EXPECT_NEAR(-1.0f * kStep, body.GetVelocity().z, 1e-5f);

    push.SetEnabled(false);
    EXPECT_FALSE(push.IsInFixedUpdate());
    const Vector3f before = body.GetVelocity();
    FixedStep();
    EXPECT_NEAR(before.y, body.GetVelocity().y, 1e-5f);
    EXPECT_NEAR(before.z, body.GetVelocity().z, 1e-5f);
}

TEST_F(ConstantForceTest, RelativeTorqueTurnsAboutTheBodysAxis)
{
    Manager();
    GameObject& go = MakeObject("spun");
    // A quarter about z: the body's x axis is the world's y.
    go.QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    Rigidbody& body = FloatingBody(go);
    AddComponent<ConstantForce>(go).SetRelativeTorque(Vector3f(1.0f, 0.0f, 0.0f));
    FixedStep();
    EXPECT_NEAR(0.0f, body.GetAngularVelocity().x, 1e-4f);
    EXPECT_GT(body.GetAngularVelocity().y, 0.0f);
}
} // namespace constantforcetest
