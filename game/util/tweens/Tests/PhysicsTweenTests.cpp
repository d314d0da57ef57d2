// The rigid bodies' tween shortcuts on real bodies: a tween writes through MovePosition and MoveRotation, so a
// kinematic 3D body and a 2D body stand still until the physics step and are at the tween's values after it;
// the single-axis shortcuts move only their axis.

#include "game/util/GameImage.h"
#include "game/util/tweens/TweenShortcuts.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Physics/RaycastHit.h"
#include "ScriptAPI/Physics/Rigidbody.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"
#include "Tests/Support/CoreModuleScriptScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using Zorva::Kits::TweenKit;
using Zorva::Kits::Tweener;

// Drives the 3D and the 2D physics side by side. Tests advance the tweens with TweenKit::Update
// and the simulations with PhysicsStep, as two separate acts, so that the moment a body moves can
// be seen.
class PhysicsTweenTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        physicstest::PhysicsTest::SetUp();
        m_Settings2D = std::make_unique<physics2d_test::ProjectSettingsScope>();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Physics Tween Tests Domain",
            std::initializer_list<const char*>{Zorva::Kits::kImage, Game::kGameImage, ZorvaEngine::kPhysicsModuleImage,
                                               ZorvaEngine::kPhysics2DModuleImage});
        Manager();
    }
    void TearDown() override
    {
        // Tweens go before the bodies they write to, and the bodies go while the script domain and
        // the 2D settings are still up.
        TweenKit::Clear();
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        m_Objects.clear();
        m_Scripts.reset();
        m_Settings2D.reset();
        physicstest::PhysicsTest::TearDown();
    }
    // A kinematic box body: MovePosition and MoveRotation give it a target that the next step reaches.
    Rigidbody& Body3D(const Vector3f& at)
    {
        GameObject& go = MakeObject("body");
        go.QueryComponent<Transform>()->SetPosition(at);
        AddComponent<BoxCollider>(go);
        Rigidbody& body = AddComponent<Rigidbody>(go);
        // Nothing but the tween may move the body: gravity is off and, being kinematic, it is not
        // pushed by forces.
        body.SetUseGravity(false);
        body.SetIsKinematic(true);
        return body;
    }
    Rigidbody2D& Body2D(const Vector3f& at)
    {
        GameObject& go = MakeObject("body 2D");
        go.QueryComponent<Transform>()->SetPosition(at);
        Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
        // With no gravity the expected y values need no allowance for falling during the step.
        body.SetGravityScale(0.0f);
        return body;
    }
    // Gives the script side of a native component, the form that the shortcuts take.
    template <class T> static T* Script(::Object& native)
    {
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    void PhysicsStep()
    {
        // Each simulation is stepped once by 0.02 s. That is unrelated to the tween time, since
        // the tween has already chosen where the body is to be after this step.
        Manager().Simulate(DefaultScene().GetHandle(), 0.02f);
        PhysicsManager2D& manager2D = *GetPhysicsManager2DPtr();
        ASSERT_TRUE(manager2D.Simulate(*manager2D.GetPhysicsScene(manager2D.GetDefaultPhysicsScene()), 0.02f));
    }

    std::unique_ptr<physics2d_test::ProjectSettingsScope> m_Settings2D;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

float YawDegrees(const Quaternionf& q)
{
    // The Euler angles are in radians; 57.29578 is 180 divided by pi.
    return QuaternionToEuler(q).y * 57.29578f;
}

TEST_F(PhysicsTweenTest, MovedAndTurnedBodiesReachTheTweensValuesOnThePhysicsStep)
{
    Rigidbody& body = Body3D(Vector3f(0, 0, 0));
    Rigidbody2D& body2D = Body2D(Vector3f(0, 0, 0));
    auto* script = Script<ZorvaEngine::Rigidbody>(body);
    auto* script2D = Script<ZorvaEngine::Rigidbody2D>(body2D);
    ASSERT_NE(nullptr, script);
    ASSERT_NE(nullptr, script2D);
    // All four last one second, so they share the two stages below. The 3D turn is about y alone,
    // which lets one yaw angle describe it.
    Tweener* tweens[4] = {
        Game::PhysicsTweens::TweenMove(script, ZorvaEngine::Vector3(2, 1, -4), 1.0f),
        Game::PhysicsTweens::TweenRotate(script, ZorvaEngine::Vector3(0, 90, 0), 1.0f),
        Game::Physics2DTweens::TweenMove(script2D, ZorvaEngine::Vector2(3, -1), 1.0f),
        Game::Physics2DTweens::TweenRotate(script2D, 45.0f, 1.0f),
    };
    for (Tweener* tween : tweens)
    {
        ASSERT_NE(nullptr, tween);
        tween->SetEase(Zorva::Kits::Ease::Linear);
    }
    EXPECT_EQ(script, tweens[0]->get_Target());
    EXPECT_EQ(script2D, tweens[3]->get_Target());

    struct Stage
    {
        float seconds;
        Vector3f position;
        float yaw;
        Vector2f position2D;
        float angle2D;
    };
    // The first row is half of each end value, for example (2, 1, -4) gives (1, 0.5, -2) and 45
    // degrees gives 22.5; the second row is the ends themselves. The seconds add up to the tweens'
    // full length.
    const Stage stages[] = {{0.5f, Vector3f(1, 0.5f, -2), 45, Vector2f(1.5f, -0.5f), 22.5f},
                            {0.5f, Vector3f(2, 1, -4), 90, Vector2f(3, -1), 45}};
    // Where the bodies stood after the last step, which is the origin at first.
    Vector3f before(0, 0, 0);
    Vector2f before2D(0, 0);
    for (const Stage& stage : stages)
    {
        SCOPED_TRACE(stage.yaw);
        TweenKit::Update(stage.seconds, stage.seconds);
        // The tween has written its values; the bodies stand where they were until the step.
        EXPECT_TRUE(CompareApproximately(before, body.GetPosition(), 1e-4f));
        // Read from the Box2D body itself, so it shows the state of the simulation.
        EXPECT_NEAR(before2D.x, body2D.GetBody()->GetPosition().x, 1e-4f);
        PhysicsStep();
        EXPECT_TRUE(CompareApproximately(stage.position, body.GetPosition(), 1e-4f));
        EXPECT_NEAR(stage.yaw, YawDegrees(body.GetRotation()), 0.05f);
        EXPECT_NEAR(stage.position2D.x, body2D.GetBody()->GetPosition().x, 1e-4f);
        EXPECT_NEAR(stage.position2D.y, body2D.GetBody()->GetPosition().y, 1e-4f);
        EXPECT_NEAR(stage.angle2D, body2D.GetRotation(), 0.05f);
        // This stage's values become what the next stage must still see before its own step.
        before = stage.position;
        before2D = stage.position2D;
    }
    // The last update took the tweens to one second, and finished tweens no longer count as
    // active.
    EXPECT_EQ(0, TweenKit::ActiveCount()) << "every tween completed";
}

TEST_F(PhysicsTweenTest, SingleAxisMovesLeaveTheOtherAxesToTheBody)
{
    struct Case
    {
        const char* name;
        // Calls through a function pointer get no default arguments, so snapping has to be passed
        // below.
        Tweener* (*make3D)(ZorvaEngine::Rigidbody*, float, float, bool);
        Vector3f end;
    };
    // The start is (1, 2, 3), three different values other than 0. The shortcuts pass 0 for the
    // axes they leave out, so an axis constraint that failed would show as a 0 or a swapped
    // number.
    const Case cases[] = {{"x", &Game::PhysicsTweens::TweenMoveX, Vector3f(9, 2, 3)},
                          {"y", &Game::PhysicsTweens::TweenMoveY, Vector3f(1, 9, 3)},
                          {"z", &Game::PhysicsTweens::TweenMoveZ, Vector3f(1, 2, 9)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rigidbody& body = Body3D(Vector3f(1, 2, 3));
        c.make3D(Script<ZorvaEngine::Rigidbody>(body), 9.0f, 0.5f, false);
        // One update covers the whole half second, so the tween is already at its end before the
        // single step.
        TweenKit::Update(0.5f, 0.5f);
        PhysicsStep();
        EXPECT_TRUE(CompareApproximately(c.end, body.GetPosition(), 1e-4f));
    }
    Rigidbody2D& body2D = Body2D(Vector3f(1, 2, 0));
    // Snapping rounds the written values, so 9.4 arrives as 9, while x keeps its 1.
    Game::Physics2DTweens::TweenMoveY(Script<ZorvaEngine::Rigidbody2D>(body2D), 9.4f, 0.5f, true);
    TweenKit::Update(0.5f, 0.5f);
    PhysicsStep();
    EXPECT_NEAR(1.0f, body2D.GetBody()->GetPosition().x, 1e-4f);
    EXPECT_NEAR(9.0f, body2D.GetBody()->GetPosition().y, 1e-4f) << "snapped to a whole number";
}
} // namespace
