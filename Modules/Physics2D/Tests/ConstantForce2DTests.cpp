// ConstantForce2D: what it hands a dynamic body in a fixed step, and that other bodies take nothing; and the
// module's component requirements.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/ConstantForce2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The tests drive the component through the fixed-step behaviour list without stepping the world.
// Box2D clears a body's forces in a step, so here they add up from one Update to the next and can
// be read from the body directly.
class ConstantForce2DTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // The newest object goes first, and the base class shuts the engine down after the last
        // one is gone.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        EngineTest::TearDown();
    }
    GameObject& Place(float angleDegrees = 0.0f)
    {
        GameObject& go = NewGameObject("pushed");
        m_Objects.push_back(&go);
        // The angle comes in degrees and the Euler conversion takes radians, so 0.017453292 (pi /
        // 180) turns 90 into about 1.5708.
        go.QueryComponent<Transform>()->SetRotation(
            EulerToQuaternion(Vector3f(0, 0, angleDegrees * 0.017453292f)));
        return go;
    }

    std::vector<GameObject*> m_Objects;
};

TEST_F(ConstantForce2DTest, ADynamicBodyTakesTheWorldForceTheRotatedForceAndTheTorqueInRadians)
{
    GameObject& go = Place(90.0f);
    Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
    ConstantForce2D& push = AddComponent<ConstantForce2D>(go);
    push.SetRelativeForce(Vector2f(1, 0));
    push.SetTorque(90.0f);
    // The fixed-step list calls it, as each fixed step does.
    GetFixedBehaviourManager().Update();
    const zorva2d::b2Body& b = *body.GetBody();
    // The object is turned by 90 degrees, so the relative force (1, 0) points along world y. The
    // torque of 90 degrees reaches the body as 1.5708 radians.
    EXPECT_NEAR(0.0f, b.GetForce().x, 1e-5f);
    EXPECT_NEAR(1.0f, b.GetForce().y, 1e-5f);
    EXPECT_NEAR(1.5708f, b.GetTorque(), 1e-4f);
    push.SetForce(Vector2f(2, 0));
    GetFixedBehaviourManager().Update();
    // This is the sum of two updates: x is 0 + 2 from the new world force, while y is 1 + 1
    // because the relative force is applied again beside it.
    EXPECT_NEAR(2.0f, b.GetForce().x, 1e-5f);
    EXPECT_NEAR(2.0f, b.GetForce().y, 1e-5f);
    EXPECT_NEAR(2 * 1.5708f, b.GetTorque(), 1e-4f);

    // Disabled, it is out of the list.
    push.SetEnabled(false);
    GetFixedBehaviourManager().Update();
    // A third application would have made this 3 * 1.5708.
    EXPECT_NEAR(2 * 1.5708f, b.GetTorque(), 1e-4f);
}

TEST_F(ConstantForce2DTest, WithoutABodyOrOnAKinematicOrStaticOneNothingIsAddedOrReported)
{
    // -1 stands for no Rigidbody2D at all. Objects of earlier passes stay alive, so each Update
    // also runs the components made before.
    for (int type : {-1, int(kRigidbodyKinematic), int(kRigidbodyStatic)})
    {
        GameObject& go = Place();
        Rigidbody2D* body = nullptr;
        if (type >= 0)
        {
            body = &AddComponent<Rigidbody2D>(go);
            body->SetBodyType(type);
        }
        ConstantForce2D& push = AddComponent<ConstantForce2D>(go);
        push.SetForce(Vector2f(5, 5));
        push.SetTorque(45.0f);
        // Capturing starts after the set-up, so what is checked is the output of Update alone.
        LogCapture log;
        GetFixedBehaviourManager().Update();
        EXPECT_TRUE(log.Entries().empty()) << type;
        if (body != nullptr)
        {
            EXPECT_EQ(0.0f, body->GetBody()->GetForce().x) << type;
            EXPECT_EQ(0.0f, body->GetBody()->GetTorque()) << type;
        }
    }
}

TEST_F(ConstantForce2DTest, NonFiniteFieldsBecomeZero)
{
    ConstantForce2D& push = AddComponent<ConstantForce2D>(Place());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    push.SetForce(Vector2f(nan, 1));
    push.SetRelativeForce(Vector2f(1, std::numeric_limits<float>::infinity()));
    push.SetTorque(nan);
    push.CheckConsistency();
    // The component checked is the one that was finite. Its turning to 0 shows that one bad value
    // resets the whole vector.
    EXPECT_EQ(0.0f, push.GetForce().y);
    EXPECT_EQ(0.0f, push.GetRelativeForce().x);
    EXPECT_EQ(0.0f, push.GetTorque());
}
} // namespace

// The module's requirement table: what the engine's component addition puts on a game object first.
TEST_F(ConstantForce2DTest, AddingAComponentOfTheModuleAddsWhatItRequires)
{
    // The size is tested first, so the element is not read from an empty list.
    EXPECT_TRUE(GetRequiredComponents(TypeOf<BoxCollider2D>()).size() == 1 &&
                GetRequiredComponents(TypeOf<BoxCollider2D>())[0] == TypeOf<Transform>());
    GameObject& go = Place();
    core::string error;
    // The global function takes a class name and adds the required components itself, which is how
    // the body gets onto an object that had none.
    Component* force = ::AddComponent(go, "ConstantForce2D", &error);
    ASSERT_NE(nullptr, force) << error.c_str();
    Rigidbody2D* body = go.QueryComponent<Rigidbody2D>();
    ASSERT_NE(nullptr, body);
    // The body came first.
    EXPECT_LT(go.GetComponentIndex(body), go.GetComponentIndex(force));
}
