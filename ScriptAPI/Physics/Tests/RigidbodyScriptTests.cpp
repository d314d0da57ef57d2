// The rigid body as scripts see it: each call reaches the engine's body by its registered name and does what
// the body's own operation does, and a destroyed body raises.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Physics/Rigidbody.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace rigidbodyscripttest
{
// The fixture holds one body with a box at its default place, gravity off, and the script wrapper
// for it. Tests call the wrapper and read the native body, or the reverse, without ever stepping
// the simulation, so every expected change has to be visible straight after the call. The domain
// is made before the wrapper is asked for.
class RigidbodyScriptTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        physicstest::PhysicsTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Rigidbody Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kPhysicsModuleImage});
        Manager();
        GameObject& go = MakeObject("body");
        AddComponent<BoxCollider>(go);
        m_Native = &AddComponent<Rigidbody>(go);
        m_Native->SetUseGravity(false);
        m_Body = Tarvik::As<ZorvaEngine::Rigidbody>(
            reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(m_Native)));
    }
    // The body goes before the script runtime that holds its wrapper, and the runtime before the harness counts
    // what is left.
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        m_Objects.clear();
        m_Scripts.reset();
        physicstest::PhysicsTest::TearDown();
    }

    // Held by pointer so that TearDown can choose the moment at which the domain ends.
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    Rigidbody* m_Native = nullptr;
    // Null if the wrapper were of another script type, so both tests assert it before use.
    ZorvaEngine::Rigidbody* m_Body = nullptr;
};

// The steps build on one another: the mass set first decides the impulse result, and the spin from
// the off-centre push is what the constraint later has to stop.
TEST_F(RigidbodyScriptTest, EachCallReachesTheBody)
{
    ASSERT_NE(nullptr, m_Body) << "the native body's wrapper is a script rigid body";
    m_Body->set_mass(0.0f);
    // A mass of zero is raised to the smallest one allowed, 1e-7.
    EXPECT_FLOAT_EQ(1e-7f, m_Body->get_mass());
    m_Body->set_mass(2.0f);
    EXPECT_FLOAT_EQ(2.0f, m_Native->GetMass());

    m_Body->AddForce(ZorvaEngine::Vector3(0, 10, 0), ZorvaEngine::ForceMode::Impulse);
    // An impulse is divided by the mass: 10 / 2 = 5.
    EXPECT_NEAR(5.0f, m_Native->GetVelocity().y, 1e-5f);
    m_Body->AddForceAtPosition(ZorvaEngine::Vector3(0, 0, 4), ZorvaEngine::Vector3(0.5f, 0, 0),
                               ZorvaEngine::ForceMode::VelocityChange);
    // A velocity change leaves the mass out, so the 4 arrives whole.
    EXPECT_NEAR(4.0f, m_Native->GetVelocity().z, 1e-5f);
    // The push acts 0.5 along x from the centre, and (0.5, 0, 0) x (0, 0, 4) = (0, -2, 0), so the
    // spin about y is negative.
    EXPECT_LT(m_Native->GetAngularVelocity().y, -1.0f);

    m_Body->MovePosition(ZorvaEngine::Vector3(1, 2, 3));
    const ZorvaEngine::Vector3 position = m_Body->get_position();
    EXPECT_EQ(Vector3f(1, 2, 3), Vector3f(position.x, position.y, position.z));
    // Already of unit length, as 0.36 + 0.64 = 1, so the parts can be compared as given.
    m_Body->set_rotation(ZorvaEngine::Quaternion(0, 0.6f, 0, 0.8f));
    const ZorvaEngine::Quaternion rotation = m_Body->get_rotation();
    EXPECT_NEAR(0.6f, rotation.y, 1e-6f);
    EXPECT_NEAR(0.8f, rotation.w, 1e-6f);
    m_Body->MoveRotation(ZorvaEngine::Quaternion(0, 0, 0, 1));
    EXPECT_NEAR(1.0f, m_Native->GetRotation().w, 1e-6f);

    m_Body->set_constraints(ZorvaEngine::RigidbodyConstraints::FreezeRotation);
    // The three rotation bits together: 16 + 32 + 64 = 112.
    EXPECT_EQ(112, m_Native->GetConstraints());
    // Freezing the rotation also clears the spin left by the off-centre push.
    EXPECT_EQ(Vector3f(0, 0, 0), m_Native->GetAngularVelocity());

    // Put to sleep through the PhysX actor, so the body is known to be asleep before the script
    // call has to wake it.
    m_Native->GetKitActor()->putToSleep();
    m_Body->WakeUp();
    EXPECT_FALSE(m_Native->IsSleeping());
    // Left until last, since PhysX does not accept forces on a kinematic body.
    m_Body->set_isKinematic(true);
    EXPECT_TRUE(m_Native->GetIsKinematic());
}

TEST_F(RigidbodyScriptTest, ADestroyedBodyRaisesNullReference)
{
    ASSERT_NE(nullptr, m_Body);
    // The wrapper outlives the native body, and the calls below have to notice that. TearDown
    // still destroys the game object.
    DestroyComponent(*m_Native);
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { m_Body->get_mass(); }).className);
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { m_Body->AddForce(ZorvaEngine::Vector3(0, 1, 0)); }).className);
}
} // namespace rigidbodyscripttest
