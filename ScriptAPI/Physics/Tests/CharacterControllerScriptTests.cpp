// The character controller as scripts see it: Move and isGrounded reach the engine's controller, a destroyed one
// raises, and each hit message carries a ControllerColliderHit describing the touched collider.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CharacterController.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "ScriptAPI/Physics/CharacterController.h"
#include "ScriptAPI/Physics/RaycastHit.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace charactercontrollerscripttest
{
// What a hit message's script object said, read while the message runs (unscanned memory keeps no script object).
struct SeenHit
{
    // Stays false when the message's object is not a ControllerColliderHit, which lets the test
    // tell a wrong object from a missing message.
    bool isHit = false;
    // Zero stands for no object, the same value NativeOf gives for a null wrapper.
    InstanceID controller = 0, collider = 0, gameObject = 0;
    ZorvaEngine::Vector3 point, normal, moveDirection;
    float moveLength = 0.0f;
    // Starts at -1 so that the 0 the test expects can only come from the hit object.
    int32_t push = -1;
};
// The message callback is a plain function with no access to the fixture, so the running test
// publishes its list here. Null means nobody is listening.
inline std::vector<SeenHit>* g_Hits = nullptr;

// Maps a script object back to its engine instance ID, so that script and native objects can be
// compared as numbers.
inline InstanceID NativeOf(void* wrapper)
{
    return wrapper != nullptr ? GetInstanceIDFromScriptingWrapper(static_cast<ScriptingObjectPtr>(wrapper)) : 0;
}

inline void KeepHit(Object*, int, MessageData& data)
{
    // Leaves early outside a running test, or when the message does not carry a script object,
    // since the cast below would then misread the data.
    if (g_Hits == nullptr || data.type != &NonObjectTypes::MonoObject)
        return;
    SeenHit seen;
    if (ZorvaEngine::ControllerColliderHit* hit = Tarvik::As<ZorvaEngine::ControllerColliderHit>(
            reinterpret_cast<Tarvik::Object*>(data.scriptingObject)))
    {
        seen.isHit = true;
        seen.controller = NativeOf(hit->get_controller());
        seen.collider = NativeOf(hit->get_collider());
        seen.gameObject = NativeOf(hit->get_gameObject());
        seen.point = hit->get_point();
        seen.normal = hit->get_normal();
        seen.moveDirection = hit->get_moveDirection();
        seen.moveLength = hit->get_moveLength();
        seen.push = hit->m_Push;
    }
    // Stored even when the cast failed, so a wrong object still counts as a message and then fails
    // the isHit check.
    g_Hits->push_back(seen);
}
} // namespace charactercontrollerscripttest

// A native component whose one job is to receive the hit message on the character's object and
// pass it to KeepHit.
class ControllerHitKeeper final : public Component
{
    ZORVA_DECLARE_OBJECT(ControllerHitKeeper, Component)
public:
    ControllerHitKeeper(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        // Registered for the class, not per instance, so every ControllerHitKeeper reports to the
        // same function.
        MessageHandler::Get().SetClassMessageCallback(TypeOf<ControllerHitKeeper>(), kControllerColliderHit,
                                                      &charactercontrollerscripttest::KeepHit,
                                                      &NonObjectTypes::MonoObject);
    }
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ControllerHitKeeper, 970291, kTypeNoFlags, &ControllerHitKeeper::InitializeClass,
                                      nullptr, nullptr)
template <class TransferFunction> void ControllerHitKeeper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_REGISTER_TEST_CLASS(ControllerHitKeeper)

namespace charactercontrollerscripttest
{
// Builds a floor, a wall and a character with a native controller, then takes the script wrapper
// of that controller. Tests act through the wrapper and compare with the native side.
class CharacterControllerScriptTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        physicstest::PhysicsTest::SetUp();
        // The script scope is loaded with the physics module image before any wrapper is requested
        // below.
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Character Controller Script Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kPhysicsModuleImage});
        Manager();
        GameObject& floor = MakeObject("floor");
        // Centre at y -0.5 with a height of 1 puts the top of the floor at y 0.
        floor.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        AddComponent<BoxCollider>(floor).SetSize(Vector3f(20.0f, 1.0f, 20.0f));
        GameObject& wall = MakeObject("wall");
        // Centre at x 2 with a width of 1 puts the near face at x 1.5. The wall spans y 0 to 2 and
        // z -2 to 2, so it stands squarely in the way of a move along x.
        wall.QueryComponent<Transform>()->SetPosition(Vector3f(2.0f, 1.0f, 0.0f));
        m_Wall = &AddComponent<BoxCollider>(wall);
        m_Wall->SetSize(Vector3f(1.0f, 2.0f, 4.0f));

        GameObject& go = MakeObject("character");
        // The object stays inactive while it is put together, so the controller already has its
        // position and radius when it is activated.
        go.SetActive(false);
        go.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 1.2f, 0.0f));
        AddComponent<ControllerHitKeeper>(go);
        m_Native = &AddComponent<CharacterController>(go);
        m_Native->SetRadius(0.3f);
        go.SetActive(true);
        m_Controller = Tarvik::As<ZorvaEngine::CharacterController>(
            reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(m_Native)));
        // Set last, so nothing sent while the scene is being built ends up in the list.
        g_Hits = &m_Hits;
    }
    void TearDown() override
    {
        // Stops the recording before anything is destroyed, since the pointer leads into this
        // fixture.
        g_Hits = nullptr;
        m_Hits.clear();
        // The native objects go while the script scope still exists, and the scope goes before the
        // base fixture is torn down.
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        m_Objects.clear();
        m_Scripts.reset();
        physicstest::PhysicsTest::TearDown();
    }
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    BoxCollider* m_Wall = nullptr;
    CharacterController* m_Native = nullptr;
    ZorvaEngine::CharacterController* m_Controller = nullptr;
    std::vector<SeenHit> m_Hits;
};

TEST_F(CharacterControllerScriptTest, MoveAndIsGroundedReachTheControllerAndEachHitIsDescribed)
{
    ASSERT_NE(nullptr, m_Controller) << "the native controller's wrapper is a script character controller";
    EXPECT_FALSE(m_Controller->get_isGrounded());
    // From y 1.2 a move of 1 down meets the floor before it is finished, hence the Below flag, and
    // one hit message for the floor.
    EXPECT_EQ(ZorvaEngine::CollisionFlags::Below, m_Controller->Move(ZorvaEngine::Vector3(0, -1, 0)));
    EXPECT_TRUE(m_Controller->get_isGrounded());
    ASSERT_EQ(1u, m_Hits.size());
    // Drops the floor hit so the next count covers the second move alone.
    m_Hits.clear();

    // Into the wall, whose face is x 1.5: the capsule of radius 0.3 and its 0.08 skin stop before it.
    const int32_t both = int32_t(ZorvaEngine::CollisionFlags::Sides) | int32_t(ZorvaEngine::CollisionFlags::Below);
    // The move is 3 along x, far more than the free space, and the small downward part keeps the
    // character pressed to the floor. Both flags are therefore expected, with one hit each for
    // wall and floor.
    EXPECT_EQ(both, int32_t(m_Controller->Move(ZorvaEngine::Vector3(3, -0.1f, 0))));
    EXPECT_EQ(both, m_Native->GetCollisionFlags());
    ASSERT_EQ(2u, m_Hits.size());
    const SeenHit* wall = nullptr;
    // The order of the two hits is not assumed: the wall's is found by its collider ID.
    for (const SeenHit& hit : m_Hits)
    {
        ASSERT_TRUE(hit.isHit);
        EXPECT_EQ(m_Native->GetInstanceID(), hit.controller);
        if (hit.collider == m_Wall->GetInstanceID())
            wall = &hit;
        EXPECT_EQ(0, hit.push);
    }
    ASSERT_NE(nullptr, wall);
    // The normal points away from the wall, back toward the character.
    EXPECT_NEAR(-1.0f, wall->normal.x, 1e-4f);
    EXPECT_NEAR(1.5f, wall->point.x, 1e-3f);
    // The requested move, normalised, would have x = 3 / 3.00167 = 0.99944, which is outside this
    // tolerance. The test thus expects the direction of the sideways motion alone.
    EXPECT_NEAR(1.0f, wall->moveDirection.x, 1e-4f);
    EXPECT_GT(wall->moveLength, 1.0f);
    EXPECT_EQ(m_Wall->GetGameObject().GetInstanceID(), wall->gameObject);
    // 1.5 - 0.3 - 0.08 gives x 1.12 as the resting position.
    EXPECT_NEAR(1.5f - 0.3f - 0.08f, m_Native->GetGameObject().QueryComponent<Transform>()->GetPosition().x, 3e-3f);
}

TEST_F(CharacterControllerScriptTest, ADestroyedControllerRaisesNullReference)
{
    ASSERT_NE(nullptr, m_Controller);
    // Destroys just the native component. The script object is still held by m_Controller, and its
    // game object stays in the list for TearDown.
    DestroyComponent(*m_Native);
    // The call has to raise a script exception instead of reaching freed native memory; RaisedBy
    // catches it and gives its class name.
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { m_Controller->get_isGrounded(); }).className);
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { m_Controller->Move(ZorvaEngine::Vector3(1, 0, 0)); }).className);
}
} // namespace charactercontrollerscripttest
