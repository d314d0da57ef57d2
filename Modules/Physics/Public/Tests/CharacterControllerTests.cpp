// Character controllers: the settings the kit refuses and what is logged for them, scaled sizes, old data, the
// trigger refusal, moves (elapsed time, landing, velocity, the transform), the hit messages and what a handler
// may do in them, the colliders a move passes through, and root motion.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CharacterController.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxController.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace charactercontrollertest
{
// What a hit handler does when it is called.
struct HitScript
{
    enum Action
    {
        // Counts the call and does nothing else, which makes it the default for tests that just
        // want to know whether a hit arrived.
        kListen,
        kPlaceAt,
        kDisableController
    };
    Action action = kListen;
    Vector3f place = Vector3f(0.0f, 0.0f, 0.0f);
    // Runs up over all moves until a test assigns a fresh HitScript, so the expected counts below
    // hold from the last such reset.
    int calls = 0;
    // Holds the answer for the latest call, not for all of them.
    bool argumentIsScriptObject = false;
};
// The message callback is a plain function with no place for a fixture pointer, so the running
// test's script is reached through this global. It does not own the script. The fixture sets it in
// SetUp and clears it in TearDown, and while it is null a hit is ignored.
inline HitScript* g_HitScript = nullptr;

// Runs inside CharacterController::Move, once for each hit delivered. It counts the call before
// acting, so a call that disables the controller is counted too. The cast needs the receiver to be
// a component, which holds because the callback is registered for ControllerHitListener.
inline void OnHit(Object* receiver, int, MessageData& data)
{
    HitScript* script = g_HitScript;
    if (script == nullptr)
        return;
    ++script->calls;
    // Types are compared by address: the message has to carry the very descriptor that the
    // callback was registered with.
    script->argumentIsScriptObject = data.type == &NonObjectTypes::MonoObject;
    GameObject& go = static_cast<Component*>(receiver)->GetGameObject();
    if (script->action == HitScript::kPlaceAt)
        go.QueryComponent<Transform>()->SetPosition(script->place);
    else if (script->action == HitScript::kDisableController)
        go.QueryComponent<CharacterController>()->SetEnabled(false);
}
} // namespace charactercontrollertest

// Answers "OnControllerColliderHit" as a script would.
class ControllerHitListener final : public Component
{
    ZORVA_DECLARE_OBJECT(ControllerHitListener, Component)
public:
    ControllerHitListener(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // Ties the hit message to OnHit for this class. An object hears controller hits in these tests
    // by carrying this component, and the registration macro below passes this function on so that
    // it runs when the class is set up.
    static void InitializeClass()
    {
        MessageHandler::Get().SetClassMessageCallback(TypeOf<ControllerHitListener>(), kControllerColliderHit,
                                                      &charactercontrollertest::OnHit, &NonObjectTypes::MonoObject);
    }
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ControllerHitListener, 970290, kTypeNoFlags,
                                      &ControllerHitListener::InitializeClass, nullptr, nullptr)
template <class TransferFunction> void ControllerHitListener::Transfer(TransferFunction& transfer)
{
    // The listener has no fields of its own, so the base class's are all it stores.
    Super::Transfer(transfer);
}
ZORVA_REGISTER_TEST_CLASS(ControllerHitListener)

namespace charactercontrollertest
{
using physicstest::PhysicsTest;

Transform& TransformOf(GameObject& go)
{
    return *go.QueryComponent<Transform>();
}

// Skin 0.08 under a capsule of radius 0.3 and height 2 whose centre is 1 above the transform: the transform of a
// character standing on a floor at y 0 is at y 0.08.
constexpr float kStandingY = 0.08f;

// Gives each test a clock it steps by hand, a floor and boxes to run into, and characters that
// start just above the floor. Move depends on the frame time, so a test that measures time or
// velocity calls Tick itself, and the others stay in the single frame that SetUp made.
class CharacterControllerTest : public PhysicsTest
{
protected:
    // The base fixture comes first, and the clock is installed before the first Tick because Tick
    // works through the time manager that Install returns. Without that Tick there would be no
    // frame of known length to turn a move into a velocity.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Time = m_Clock.Install();
        // Frames of 2/64 s from here on.
        Tick();
        Manager();
        g_HitScript = &m_Script;
    }
    // Undoes SetUp in reverse. The global is cleared first, since it points into this fixture and
    // must not outlive it.
    void TearDown() override
    {
        g_HitScript = nullptr;
        m_Clock.Remove();
        PhysicsTest::TearDown();
    }
    // The clock moves before the manager updates, so that the update sees the new time. Two fixed
    // steps make one frame: at 1/64 s each, delta time is 1/32 s and its inverse 32.
    void Tick()
    {
        InjectedClockTime::Advance(2);
        m_Time->Update();
    }
    // The position is a world position, set after the parent is, so a child box also lands at the
    // place given. The box is centred there: the floor, 1 thick and centred at y -0.5, has its top
    // at y 0.
    GameObject& Box(const char* name, const Vector3f& at, const Vector3f& size, GameObject* parent = nullptr)
    {
        GameObject& go = MakeObject(name, parent);
        TransformOf(go).SetPosition(at);
        AddComponent<BoxCollider>(go).SetSize(size);
        return go;
    }
    GameObject& Floor() { return Box("floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(40.0f, 1.0f, 40.0f)); }
    // A character whose capsule centre is 1 above its transform, standing on the floor at the x given.
    CharacterController& Character(float x = 0.0f, bool listening = false, GameObject** made = nullptr)
    {
        // The object is switched off while it is put together, so that the controller is built on
        // activation with the radius, centre and position already final. The listener is added in
        // the same stretch, before any move could produce a hit.
        GameObject& go = MakeObject("character");
        go.SetActive(false);
        TransformOf(go).SetPosition(Vector3f(x, kStandingY, 0.0f));
        if (listening)
            AddComponent<ControllerHitListener>(go);
        CharacterController& controller = AddComponent<CharacterController>(go);
        controller.SetRadius(0.3f);
        controller.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
        go.SetActive(true);
        // Hands out the object for tests that need it as well as the controller. Null means the
        // caller has no use for it.
        if (made != nullptr)
            *made = &go;
        return controller;
    }

    InjectedClockTime m_Clock;
    TimeManager* m_Time = nullptr;
    HitScript m_Script;
};

// Activation is what builds the controller, so each case sets an inactive object up, starts the
// capture, activates, and compares the log. Settings are complained about when the kit has refused
// them: a slope of 100 alone logs nothing and gives a working controller, but the same slope with
// no skin is reported along with the skin.
TEST_F(CharacterControllerTest, SettingsTheKitRefusesAreLoggedAndLeaveNoController)
{
    struct Case
    {
        const char* what;
        float slope, skin, step;
        // The messages must match in number, text and order, so the order in which the controller
        // looks at slope, skin and step is part of what is tested.
        std::vector<std::string> logged; // in order; empty when the kit takes the settings
        // A negative slope is a warning because it is clamped to zero and not a reason for
        // refusal. The messages after it, and all those of the other cases, are errors.
        bool warningFirst;
    };
    // The step's bound is the straight part plus two radii: height 2 and radius 0.3 leave 1.4, so
    // the bound is 1.4 + 0.6 = 2 and a step of 2.5 exceeds it. A skin that is not a number draws
    // none of the specific messages, since comparisons with it are false, and ends in the general
    // one.
    const Case cases[] = {
        {"as made", 45, 0.08f, 0.3f, {}, false},
        {"slope above 90 alone", 100, 0.08f, 0.3f, {}, false},
        {"negative slope alone", -5, 0.08f, 0.3f, {}, false},
        {"step 0 alone", 45, 0.08f, 0.0f, {}, false},
        {"slope above 90, no skin",
         100,
         0.0f,
         0.3f,
         {"Slope Limit must be smaller than 90 degrees.", "Skin Width must be positive."},
         false},
        {"negative slope, no skin",
         -5,
         0.0f,
         0.3f,
         {"Slope Limit should be positive or zero, clamping to zero.", "Skin Width must be positive."},
         true},
        {"no skin", 45, 0.0f, 0.3f, {"Skin Width must be positive."}, false},
        {"step 0, no skin", 45, 0.0f, 0.0f, {"Skin Width must be positive.", "Step Offset must be positive."}, false},
        {"step above the capsule", 45, 0.08f, 2.5f, {"Step Offset must be less or equal to 1.4 + 0.3 * 2"}, false},
        {"skin not a number", 45, NAN, 0.3f, {"Uncaught error"}, false},
    };
    Floor();
    for (const Case& c : cases)
    {
        GameObject& go = MakeObject(c.what);
        go.SetActive(false);
        CharacterController& controller = AddComponent<CharacterController>(go);
        controller.SetRadius(0.3f);
        controller.SetSlopeLimit(c.slope);
        controller.SetSkinWidth(c.skin);
        controller.SetStepOffset(c.step);
        TransformOf(go).SetPosition(Vector3f(0.0f, 3.0f, 5.0f));
        // The capture starts after the setters, so the entries compared are those logged while the
        // controller is built.
        LogCapture log;
        go.SetActive(true);
        const std::vector<LogCapture::Entry> entries = log.Entries();
        // Stops the test on a different count, which keeps the loop below from indexing past the
        // expected messages.
        ASSERT_EQ(c.logged.size(), entries.size()) << c.what;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(c.logged[i], entries[i].message) << c.what;
            EXPECT_EQ(controller.GetInstanceID(), entries[i].instanceID) << c.what;
            const bool warning = i == 0 && c.warningFirst;
            EXPECT_EQ(warning ? kLogTypeWarning : kLogTypeError, entries[i].type) << c.what;
        }
        const bool refused = !c.logged.empty();
        EXPECT_EQ(refused, controller.GetController() == nullptr) << c.what;
        EXPECT_EQ(refused, controller.GetShape() == nullptr) << c.what;
        // A controller that was made falls from y 3 towards the floor and reports contact below.
        // One that was refused must take the same call, answer 0 and leave the transform exactly
        // where it was.
        const int32_t flags = controller.Move(Vector3f(0.0f, -5.0f, 0.0f));
        if (refused)
        {
            EXPECT_EQ(0, flags) << c.what;
            EXPECT_EQ(Vector3f(0.0f, 3.0f, 5.0f), TransformOf(go).GetPosition()) << c.what;
        }
        else
        {
            EXPECT_EQ(CharacterController::kCollidedBelow, flags) << c.what;
            EXPECT_TRUE(controller.IsGrounded()) << c.what;
        }
        // The cases share one spot, so each character is switched off before the next one is
        // placed there.
        go.SetActive(false);
    }
}

// A controller's stored fields as a build of the given version wrote them.
struct StoredController
{
    int version;
    float slope;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes in with the data, and the reader uses it to decide whether the old
        // slope rule applies.
        transfer.SetVersion(version);
        float height = 2.0f, radius = 0.3f, step = 0.3f, skin = 0.08f, minimum = 0.001f;
        Vector3f centre(0.0f, 1.0f, 0.0f);
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(slope, "m_SlopeLimit");
        transfer.Transfer(step, "m_StepOffset");
        transfer.Transfer(skin, "m_SkinWidth");
        transfer.Transfer(minimum, "m_MinMoveDistance");
        transfer.Transfer(centre, "m_Center");
    }
};

// The radius takes the larger of the x and z scales and the height takes y: 0.3 * 2 = 0.6 and 2 *
// 3 = 6. The length returned is the part between the caps, 6 - 1.2 = 4.8, and the kit holds half
// of it, 2.4. The bounds add a cap back on: 2.4 + 0.6 = 3.
TEST_F(CharacterControllerTest, TheCapsuleTakesTheScaleAndOldDataKeepsSlopesWalkable)
{
    GameObject& go = MakeObject("scaled");
    TransformOf(go).SetLocalScale(Vector3f(2.0f, 3.0f, 2.0f));
    CharacterController& controller = AddComponent<CharacterController>(go);
    // Added to an object without a renderer, it is half a unit wide.
    EXPECT_FLOAT_EQ(0.5f, controller.GetRadius());
    EXPECT_FLOAT_EQ(2.0f, controller.GetHeight());
    controller.SetRadius(0.3f);
    float radius, length;
    controller.GetScaledRadiusAndLength(radius, length);
    EXPECT_FLOAT_EQ(0.6f, radius);
    EXPECT_FLOAT_EQ(4.8f, length);
    physx::PxCapsuleGeometry geometry;
    ASSERT_NE(nullptr, controller.GetShape());
    ASSERT_TRUE(controller.GetShape()->getCapsuleGeometry(geometry));
    EXPECT_FLOAT_EQ(0.6f, geometry.radius);
    EXPECT_FLOAT_EQ(2.4f, geometry.halfHeight);
    const AABB bounds = controller.GetBounds();
    EXPECT_NEAR(0.6f, bounds.m_Extent.x, 1e-5f);
    EXPECT_NEAR(3.0f, bounds.m_Extent.y, 1e-5f);
    // A change of scale reaches the live capsule.
    TransformOf(go).SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    // A transform change reaches the kit when transforms are synchronised, so the geometry must
    // not be read before this call. At scale 1 the straight part is 2 - 0.6 = 1.4, half of which
    // is 0.7.
    Manager().SyncTransforms();
    ASSERT_TRUE(controller.GetShape()->getCapsuleGeometry(geometry));
    EXPECT_FLOAT_EQ(0.3f, geometry.radius);
    EXPECT_FLOAT_EQ(0.7f, geometry.halfHeight);

    // Version 1 data has its slope limit capped at 45, so 60 becomes 45 and 30 stays. A value that
    // is not a number also ends at 45. From version 2 on, 60 is kept as stored.
    const struct
    {
        int version;
        float stored, loaded;
    } cases[] = {{1, 60.0f, 45.0f}, {1, 30.0f, 30.0f}, {1, NAN, 45.0f}, {2, 60.0f, 60.0f}};
    for (const auto& c : cases)
    {
        GameObject& old = MakeObject("old");
        old.SetActive(false);
        CharacterController& loaded = AddComponent<CharacterController>(old);
        StoredController stored{c.version, c.stored};
        ReadFromStoredLayout(stored, loaded, "CharacterController");
        EXPECT_FLOAT_EQ(c.loaded, loaded.GetSlopeLimit()) << c.version << " " << c.stored;
        EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), loaded.GetCenter());
    }
}

// The refusal is logged once and changes neither the component's own flag nor the kit's shape,
// which keeps taking part in the simulation. Both sides are checked because they could come apart.
TEST_F(CharacterControllerTest, ItIsNeverATrigger)
{
    CharacterController& controller = Character();
    LogCapture log;
    controller.SetIsTrigger(true);
    EXPECT_EQ(1, log.Count("A Character Controller cannot be a trigger."));
    EXPECT_FALSE(controller.GetIsTrigger());
    const physx::PxShapeFlags flags = controller.GetShape()->getFlags();
    EXPECT_FALSE(flags.isSet(physx::PxShapeFlag::eTRIGGER_SHAPE));
    EXPECT_TRUE(flags.isSet(physx::PxShapeFlag::eSIMULATION_SHAPE));
    EXPECT_EQ(nullptr, controller.GetAttachedRigidbody());
}

TEST_F(CharacterControllerTest, AMoveTakesTheTimeSinceTheLastAndSetsVelocityAndTransform)
{
    Floor();
    CharacterController& controller = Character();
    Transform& transform = TransformOf(controller.GetGameObject());
    // The first move after creation has no earlier move to measure from.
    Tick();
    EXPECT_EQ(CharacterController::kCollidedBelow, controller.Move(Vector3f(0.0f, -0.1f, 0.0f)));
    EXPECT_EQ(0.0f, controller.GetLastMoveElapsed());
    EXPECT_EQ(0.0f, controller.GetController()->getLastElapsedTime());
    Tick();
    Tick();
    controller.Move(Vector3f(0.5f, -0.1f, 0.0f));
    // Two ticks of two steps lie between the moves, so the kit is told 4/64 s, the time since the
    // last move and not the length of the current frame.
    EXPECT_FLOAT_EQ(float(4 * InjectedClockTime::kFixedStep), controller.GetController()->getLastElapsedTime());
    // Half a unit in a frame of 2/64 s; the transform sits 1 below the capsule's centre.
    EXPECT_NEAR(0.5f, transform.GetPosition().x, 1e-4f);
    EXPECT_NEAR(kStandingY, transform.GetPosition().y, 2e-3f);
    // Velocity is measured over the current frame: 0.5 * 32 = 16. Over the 4/64 s since the last
    // move it would be 8, so this line keeps the two times apart.
    EXPECT_NEAR(0.5f * 32.0f, controller.GetVelocity().x, 1e-2f);
    EXPECT_NEAR(0.0f, controller.GetVelocity().y, 0.1f);
    EXPECT_NEAR(float(controller.GetController()->getPosition().y) - 1.0f, transform.GetPosition().y, 1e-5f);
}

// Contact below clears the vertical speed when it is negative. A character pushed onto the floor
// while its speed points up keeps that speed, so a jump begun on the ground is not cancelled by
// touching it. Without contact a falling speed stays as well. The comparisons are exact because
// the speed is either set to zero or not touched.
TEST_F(CharacterControllerTest, LandingStopsAFallButNotARise)
{
    struct Case
    {
        const char* what;
        float speed;
        Vector3f motion;
        int32_t flags;
        float speedAfter;
    };
    const Case cases[] = {
        {"falling onto the floor", -3.0f, Vector3f(0.0f, -0.5f, 0.0f), CharacterController::kCollidedBelow, 0.0f},
        {"rising while on the floor", 2.0f, Vector3f(0.0f, -0.5f, 0.0f), CharacterController::kCollidedBelow, 2.0f},
        {"falling in the air", -3.0f, Vector3f(1.0f, 0.0f, 0.0f), 0, -3.0f},
    };
    Floor();
    float x = 0.0f;
    for (const Case& c : cases)
    {
        CharacterController& controller = Character(x);
        TransformOf(controller.GetGameObject()).SetPosition(Vector3f(x, 0.3f, 0.0f));
        // Brings the controller to the transform's new place before the move. At y 0.3 the
        // character is 0.22 above its standing height, so a motion of -0.5 reaches the floor.
        Manager().SyncTransforms();
        controller.SetVerticalSpeed(c.speed);
        EXPECT_EQ(c.flags, controller.Move(c.motion)) << c.what;
        EXPECT_EQ(c.speedAfter, controller.GetVerticalSpeed()) << c.what;
        EXPECT_EQ(c.flags, controller.GetCollisionFlags()) << c.what;
        // Earlier characters stay active, so each new one starts 5 further along, out of reach of
        // the sideways move of 1.
        x += 5.0f;
    }
}

// Checks what a hit handler may do while Move is still delivering. The kit's move is finished and
// its hits collected by then. Delivery goes on after the object is placed elsewhere but stops when
// the controller is disabled, and in both cases Move must not write the old result over what the
// handler did.
TEST_F(CharacterControllerTest, AHandlerMayPlaceTheObjectOrDisableTheControllerMidDelivery)
{
    Floor();
    // Two walls around the corner at (1, 1): one move touches both and the floor.
    Box("east", Vector3f(1.5f, 1.0f, 0.0f), Vector3f(1.0f, 2.0f, 10.0f));
    Box("north", Vector3f(0.0f, 1.0f, 1.5f), Vector3f(10.0f, 2.0f, 1.0f));
    // Each wall's near face is 1 from the axis, so a motion of 2 along x and z is cut short by
    // both, and the small drop adds the floor.
    const Vector3f corner(2.0f, -0.1f, 2.0f);

    GameObject* go = nullptr;
    CharacterController& controller = Character(0.0f, true, &go);
    Transform& transform = TransformOf(*go);
    EXPECT_EQ(CharacterController::kCollidedBelow, controller.Move(Vector3f(0.0f, -0.1f, 0.0f)));
    EXPECT_EQ(1, m_Script.calls);
    EXPECT_TRUE(m_Script.argumentIsScriptObject);
    EXPECT_EQ(1u, controller.GetLastMoveHitCount());

    // Placing the object inside the handler: it stays there, and the velocity points at it.
    m_Script = HitScript();
    m_Script.action = HitScript::kPlaceAt;
    m_Script.place = Vector3f(-3.0f, 5.0f, 0.0f);
    // Taken before the move, from the kit's capsule centre and not from the transform, because
    // velocity is measured between centre positions.
    const Vector3f before = controller.GetController() != nullptr
                                ? Vector3f(float(controller.GetController()->getPosition().x),
                                           float(controller.GetController()->getPosition().y),
                                           float(controller.GetController()->getPosition().z))
                                : Vector3f(0.0f, 0.0f, 0.0f);
    const int32_t placed = controller.Move(corner);
    EXPECT_EQ(CharacterController::kCollidedSides | CharacterController::kCollidedBelow, placed);
    EXPECT_EQ(3, m_Script.calls);
    EXPECT_EQ(Vector3f(-3.0f, 5.0f, 0.0f), transform.GetPosition());
    // The handler's place is 1 below the centre, which makes the end point y 6. From a start near
    // y 1.08 at 32 frames a second, the velocity is about -96 along x and 157 along y.
    const Vector3f expected = (Vector3f(-3.0f, 6.0f, 0.0f) - before) * m_Time->GetInvDeltaTime();
    EXPECT_NEAR(expected.x, controller.GetVelocity().x, 1e-2f);
    EXPECT_NEAR(expected.y, controller.GetVelocity().y, 1e-2f);

    // Back by the corner: a handler that disables the controller stops the delivery at the first hit; the
    // flags of the move are answered but not kept.
    transform.SetPosition(Vector3f(0.0f, kStandingY, 0.0f));
    Manager().SyncTransforms();
    m_Script = HitScript();
    // A free move upwards leaves the kept flags at 0, different from what the next move answers.
    // Otherwise the check that they are not overwritten would prove nothing.
    controller.Move(Vector3f(0.0f, 0.5f, 0.0f));
    const int32_t previous = controller.GetCollisionFlags();
    EXPECT_EQ(0, previous);
    m_Script = HitScript();
    m_Script.action = HitScript::kDisableController;
    // Read after the upward move, as this is the place the object must still have when the
    // controller is disabled during delivery.
    const Vector3f stayed = transform.GetPosition();
    EXPECT_EQ(CharacterController::kCollidedSides | CharacterController::kCollidedBelow,
              controller.Move(Vector3f(2.0f, -1.0f, 2.0f)));
    // Three hits were collected but one was delivered: the controller looks again at its own state
    // after each call.
    EXPECT_EQ(3u, controller.GetLastMoveHitCount());
    EXPECT_EQ(1, m_Script.calls);
    EXPECT_EQ(previous, controller.GetCollisionFlags());
    EXPECT_EQ(nullptr, controller.GetController());
    EXPECT_EQ(stayed, transform.GetPosition());
    // A move on a disabled controller is allowed and answers 0.
    EXPECT_EQ(0, controller.Move(corner));
}

// Contacts still stop the character and show in the flags, but with no component listening for the
// message the move stores no hits for delivery.
TEST_F(CharacterControllerTest, WithoutAHandlerNoHitIsKept)
{
    Floor();
    Box("wall", Vector3f(1.5f, 1.0f, 0.0f), Vector3f(1.0f, 2.0f, 10.0f));
    CharacterController& deaf = Character();
    EXPECT_EQ(CharacterController::kCollidedSides | CharacterController::kCollidedBelow,
              deaf.Move(Vector3f(2.0f, -0.1f, 0.0f)));
    EXPECT_EQ(0u, deaf.GetLastMoveHitCount());
    EXPECT_EQ(0, m_Script.calls);
}

// The same motion is made against a wall in each case, and one reason at a time lets the character
// through. The floor contact stays in all of them, so passing the wall is seen in the missing side
// flag and in the distance covered.
TEST_F(CharacterControllerTest, OwnChildrenIgnoredLayersAndBodiesWithoutCollisionsArePassedThrough)
{
    struct Case
    {
        const char* what;
        bool child, detectionOff, ignoredLayer, ignoredPair;
        bool blocks;
    };
    const Case cases[] = {
        {"a wall", false, false, false, false, true},
        {"a child of the character", true, false, false, false, false},
        {"a body with collisions off", false, true, false, false, false},
        {"a layer the character's ignores", false, false, true, false, false},
        {"an ignored pair", false, false, false, true, false},
    };
    Floor();
    float z = 0.0f;
    for (const Case& c : cases)
    {
        GameObject* character = nullptr;
        CharacterController& controller = Character(0.0f, false, &character);
        TransformOf(*character).SetPosition(Vector3f(0.0f, kStandingY, z));
        Manager().SyncTransforms();
        GameObject& wall = Box("wall", Vector3f(2.0f, 1.0f, z), Vector3f(1.0f, 2.0f, 2.0f),
                               c.child ? character : nullptr);
        if (c.child)
            TransformOf(wall).SetPosition(Vector3f(2.0f, 1.0f, z));
        if (c.detectionOff)
        {
            Rigidbody& body = AddComponent<Rigidbody>(wall);
            // Kinematic, so the body stays where the box was put and is not moved by gravity.
            body.SetIsKinematic(true);
            body.SetDetectCollisions(false);
        }
        if (c.ignoredLayer)
        {
            wall.SetLayer(9);
            // The character is on layer 0 and the wall on 9. The setting belongs to the manager
            // and not to these objects, so it is taken back at the end of each pass. Left on, it
            // would reach the cases that follow.
            Manager().IgnoreLayerCollision(0, 9, true);
        }
        if (c.ignoredPair)
            Manager().IgnoreCollision(&controller, wall.QueryComponent<BoxCollider>(), true);
        const int32_t flags = controller.Move(Vector3f(4.0f, -0.1f, 0.0f));
        const float x = TransformOf(*character).GetPosition().x;
        if (c.blocks)
        {
            EXPECT_EQ(CharacterController::kCollidedSides | CharacterController::kCollidedBelow, flags) << c.what;
            // The wall's face is at x 1.5, and the capsule's centre stops a radius and a skin
            // before it: 1.5 - 0.3 - 0.08 = 1.12.
            EXPECT_NEAR(1.5f - 0.3f - 0.08f, x, 3e-3f) << c.what;
        }
        else
        {
            EXPECT_EQ(CharacterController::kCollidedBelow, flags) << c.what;
            EXPECT_NEAR(4.0f, x, 1e-4f) << c.what;
        }
        Manager().IgnoreLayerCollision(0, 9, false);
        // Rows are 4 apart and a wall is 2 deep, so no character touches the wall of another case.
        z += 4.0f;
    }
}

// Root motion arrives as a message to the object and the controller carries it out. Sideways
// motion and rotation are taken as given. Vertical motion is a mix, by gravity weight, of the fall
// computed from the vertical speed and the animation's own rise.
TEST_F(CharacterControllerTest, RootMotionMovesUnderGravityAndTurnsTheObject)
{
    Floor();
    CharacterController& controller = Character();
    Transform& transform = TransformOf(controller.GetGameObject());
    const float dt = m_Time->GetDeltaTime();
    ASSERT_GT(dt, 0.0f);

    struct Case
    {
        const char* what;
        float weight;
        float deltaY;
        bool enabled;
    };
    // Lifted a unit first, so that the vertical part of the motion is not stopped by the floor.
    const Case cases[] = {
        {"gravity decides", 1.0f, 0.3f, true},
        {"animation decides", 0.0f, 0.3f, true},
        {"weight above 1, clamped", 4.0f, 0.3f, true},
        {"disabled", 1.0f, 0.3f, false},
    };
    for (const Case& c : cases)
    {
        transform.SetPosition(Vector3f(0.0f, 1.0f + kStandingY, 0.0f));
        transform.SetRotation(Quaternionf::identity());
        // The previous case may have left the controller disabled, so it is enabled again before
        // the transform is synchronised and the speed set.
        controller.SetEnabled(true);
        Manager().SyncTransforms();
        controller.SetVerticalSpeed(-1.0f);
        if (!c.enabled)
            controller.SetEnabled(false);
        RootMotionData motion;
        motion.deltaPosition = Vector3f(0.25f, c.deltaY, 0.0f);
        motion.rotation = Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
        motion.gravityWeight = c.weight;
        MessageData data;
        // The message carries a pointer to the local record, and the controller answers by writing
        // into it, so the record must live until SendMessage returns.
        data.SetData<RootMotionData*>(&motion, &NonObjectTypes::RootMotionData);
        controller.GetGameObject().SendMessage(kAnimatorMoveBuiltin, data);
        if (!c.enabled)
        {
            // A disabled controller leaves the record unhandled and the object in place, which is
            // how the sender can tell that nobody took the motion.
            EXPECT_EQ(0, motion.handled) << c.what;
            EXPECT_EQ(Vector3f(0.0f, 1.0f + kStandingY, 0.0f), transform.GetPosition()) << c.what;
            continue;
        }
        // Gravity is added to the speed in full even when the weight is 0; the weight decides how
        // much of the fall is used. With dt 1/32 the speed becomes about -1.307. Weight 1 then
        // lowers the object by about 0.041, while weight 0 raises it by the animation's 0.3.
        const float speed = -1.0f - 9.81f * dt;
        const float w = std::min(c.weight, 1.0f);
        EXPECT_EQ(1, motion.handled) << c.what;
        EXPECT_NEAR(speed, controller.GetVerticalSpeed(), 1e-4f) << c.what;
        EXPECT_NEAR(0.25f, transform.GetPosition().x, 1e-4f) << c.what;
        EXPECT_NEAR(1.0f + kStandingY + dt * speed * w + c.deltaY * (1.0f - w), transform.GetPosition().y, 1e-4f)
            << c.what;
        EXPECT_NEAR(0.70710677f, transform.GetRotation().y, 1e-5f) << c.what;
    }
}
} // namespace charactercontrollertest
