// The 3D joints as scripts see them: each call reaches the engine's joint by its registered name, the
// connected body travels as a script object both ways, and a destroyed joint raises.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CharacterJoint.h"
#include "Modules/Physics/ConfigurableJoint.h"
#include "Modules/Physics/HingeJoint.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxJoint.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Physics/Joint.h"
#include "ScriptAPI/Physics/Rigidbody.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace jointscripttest
{
// The fixture holds one hinge on a body at the origin and a second body two units above it, inside
// a script domain loaded with the physics module. The tests make their calls on the script wrapper
// and read the result back from the native joint or from the PhysX joint below it, so a call that
// stopped halfway would show. The domain has to be up before a wrapper is asked for, and the
// objects have to go before the domain does.
class JointScriptTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        physicstest::PhysicsTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Joint Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kPhysicsModuleImage});
        Manager();
        m_Native = &AddComponent<HingeJoint>(Body("door", Vector3f(0, 0, 0)));
        m_Other = Body("frame", Vector3f(0, 2, 0)).QueryComponent<Rigidbody>();
        // The cast gives null when the wrapper is of another script type, so each test that uses
        // m_Hinge asserts it first.
        m_Hinge = Tarvik::As<ZorvaEngine::HingeJoint>(
            reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(m_Native)));
    }
    // Takes things down in the reverse order of SetUp: objects, script domain, then harness. The
    // list is emptied after the loop because its pointers no longer name live objects.
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        m_Objects.clear();
        m_Scripts.reset();
        physicstest::PhysicsTest::TearDown();
    }
    // Places the object before the collider and the body are added, so both start out at the given
    // position. Gravity is off, which leaves the joint calls as the one influence on the body.
    GameObject& Body(const char* name, const Vector3f& position)
    {
        GameObject& go = MakeObject(name);
        go.QueryComponent<Transform>()->SetPosition(position);
        AddComponent<BoxCollider>(go);
        AddComponent<Rigidbody>(go).SetUseGravity(false);
        return go;
    }

    // Held by pointer so that TearDown can end the domain before the harness is torn down; as a
    // plain member it would outlive TearDown.
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    // Borrowed: the door object owns the joint, so this dangles once the joint or the door is
    // destroyed.
    HingeJoint* m_Native = nullptr;
    Rigidbody* m_Other = nullptr;
    ZorvaEngine::HingeJoint* m_Hinge = nullptr;
};

TEST_F(JointScriptTest, EachCallReachesTheJoint)
{
    ASSERT_NE(nullptr, m_Hinge) << "the native joint's wrapper is a script hinge joint";
    EXPECT_EQ(nullptr, m_Hinge->get_connectedBody());
    auto* frame =
        Tarvik::As<ZorvaEngine::Rigidbody>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(m_Other)));
    m_Hinge->set_connectedBody(frame);
    EXPECT_EQ(m_Other->GetInstanceID(), m_Native->GetConnectedBody().GetInstanceID());
    // Pointer equality holds because asking for a body's wrapper again gives the same script
    // object.
    EXPECT_EQ(frame, m_Hinge->get_connectedBody());
    // Auto-configured: the own anchor at the origin is 2 below the frame.
    const ZorvaEngine::Vector3 anchor = m_Hinge->get_connectedAnchor();
    EXPECT_EQ(Vector3f(0, -2, 0), Vector3f(anchor.x, anchor.y, anchor.z));
    m_Hinge->set_connectedBody(nullptr);
    // An instance ID of 0 stands for no body, so passing null from the script clears the
    // connection.
    EXPECT_EQ(0, m_Native->GetConnectedBody().GetInstanceID());

    // Length 2 on purpose: the axis must come back as given, not normalised.
    m_Hinge->set_axis(ZorvaEngine::Vector3(0, 0, 2));
    EXPECT_EQ(Vector3f(0, 0, 2), m_Native->GetAxis());
    // With auto-configuration on, the connected anchor is worked out from the two bodies, as in
    // the check above, so it is switched off before one is set by hand.
    m_Native->SetAutoConfigureConnectedAnchor(false);
    m_Hinge->set_connectedAnchor(ZorvaEngine::Vector3(1, 2, 3));
    EXPECT_EQ(Vector3f(1, 2, 3), m_Native->GetConnectedAnchor());
    m_Hinge->set_enableCollision(true);
    // Asks the PhysX joint itself, which shows that the flag got past the component.
    EXPECT_TRUE(m_Native->GetKitJoint()->getConstraintFlags().isSet(physx::PxConstraintFlag::eCOLLISION_ENABLED));

    // The ends are given the wrong way round, 60 as the minimum and 30 as the maximum, so that the
    // exchange made by set_limits can be seen.
    ZorvaEngine::JointLimits limits{};
    limits.set_min(60);
    limits.set_max(30);
    limits.m_BounceMinVelocity = 0.5f;
    m_Hinge->set_limits(limits);
    m_Hinge->set_useLimits(true);
    EXPECT_TRUE(m_Native->GetUseLimits());
    // Checked on the way in: the two ends change places.
    EXPECT_EQ(30.0f, m_Native->GetLimits().min);
    EXPECT_EQ(60.0f, m_Native->GetLimits().max);
    EXPECT_EQ(0.5f, m_Native->GetLimits().bounceMinVelocity);
    EXPECT_TRUE(static_cast<physx::PxRevoluteJoint*>(m_Native->GetKitJoint())
                    ->getRevoluteJointFlags()
                    .isSet(physx::PxRevoluteJointFlag::eLIMIT_ENABLED));
}

TEST_F(JointScriptTest, CharacterAndConfigurableJointsAreReachedThroughTheJointCalls)
{
    GameObject& limb = Body("limb", Vector3f(3, 0, 0));
    auto& character = AddComponent<Zorva::CharacterJoint>(limb);
    auto* script = Tarvik::As<ZorvaEngine::CharacterJoint>(
        reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&character)));
    ASSERT_NE(nullptr, script) << "the native character joint's wrapper is a script character joint";
    script->set_axis(ZorvaEngine::Vector3(0, 1, 0));
    // The component keeps the axis, while the pose read below belongs to the PhysX joint; both
    // have to change.
    EXPECT_EQ(Vector3f(0, 1, 0), character.GetAxis());
    // The kit frame's x follows the new axis.
    const physx::PxVec3 x =
        character.GetKitJoint()->getLocalPose(physx::PxJointActorIndex::eACTOR0).q.rotate(physx::PxVec3(1, 0, 0));
    // The pose turns (1, 0, 0) into the joint's x axis. With the axis set to (0, 1, 0) the result
    // points along y, so its y part is 1.
    EXPECT_NEAR(1.0f, x.y, 1e-5f);

    GameObject& slider = Body("slider", Vector3f(-3, 0, 0));
    auto& configurable = AddComponent<ConfigurableJoint>(slider);
    auto* other = Tarvik::As<ZorvaEngine::ConfigurableJoint>(
        reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&configurable)));
    ASSERT_NE(nullptr, other) << "the native configurable joint's wrapper is a script configurable joint";
    other->set_enableCollision(true);
    EXPECT_TRUE(configurable.GetEnableCollision());
}

TEST_F(JointScriptTest, ADestroyedJointRaisesNullReference)
{
    ASSERT_NE(nullptr, m_Hinge);
    // Destroys the native component alone. The script wrapper in m_Hinge stays, and TearDown
    // reaches the door through m_Objects, so nothing uses m_Native after this.
    DestroyComponent(*m_Native);
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { m_Hinge->set_axis(ZorvaEngine::Vector3(0, 1, 0)); }).className);
    // A setter of a plain value and a getter that returns an object are tried as well, since each
    // call has to make the check for itself.
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { m_Hinge->set_useLimits(true); }).className);
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { m_Hinge->get_connectedBody(); }).className);
}
} // namespace jointscripttest
