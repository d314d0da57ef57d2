// Rigid bodies: stored settings and what the kit actor gets of them, forces in every mode, constraints,
// collision detection modes, rotations, old data, mass from the shapes, and solver checks on the kit.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/Interfaces/IVehicles.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace rigidbodytest
{
using namespace physx;
using physicstest::PhysicsTest;

// Seconds in one simulated step. The expected velocities are built from it: an acceleration of 5
// gives 5 × 0.02 = 0.1 after one step.
constexpr float kStep = 0.02f;

// Runs real `Rigidbody` components instead of the support header's `KitBody`. The objects hang on
// the base fixture's list through `MakeObject`, so its teardown destroys them, and the manager
// after them.
class RigidbodyTest : public PhysicsTest
{
protected:
    // A unit box body at the position, in the default scene.
    Rigidbody& BoxBody(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        // Called for its side effect: the manager is created and put in its slot before the
        // collider and the body are added.
        Manager();
        GameObject& go = MakeObject(name);
        go.QueryComponent<Transform>()->SetPosition(position);
        // The collider goes on first, so the body is added to an object that already has a solid
        // shape.
        AddComponent<BoxCollider>(go);
        return AddComponent<Rigidbody>(go);
    }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Manager().Simulate(DefaultScene().GetHandle(), kStep);
    }
};

TEST_F(RigidbodyTest, MassIsKeptInRangeAndReachesTheKit)
{
    // The accepted range is 1e-7 to 1e9, and values outside it are moved to the nearer end rather
    // than refused: 0 becomes 1e-7 and 5e9 becomes 1e9.
    Rigidbody& body = BoxBody("body");
    body.SetMass(0.0f);
    EXPECT_FLOAT_EQ(1e-7f, body.GetStoredMass());
    // The kit must get the limited value, not the raw 0.
    EXPECT_FLOAT_EQ(1e-7f, body.GetKitActor()->getMass());
    body.SetMass(5e9f);
    EXPECT_FLOAT_EQ(1e9f, body.GetStoredMass());
    // NaN compares false with both limits, so a plain pair of comparisons could let it through.
    // The setter has to end at the lower limit.
    body.SetMass(std::nanf(""));
    EXPECT_FLOAT_EQ(1e-7f, body.GetStoredMass());
}

TEST_F(RigidbodyTest, ForceModesScaleByMassWhereTheyNameAccelerations)
{
    struct Case
    {
        // Modes 0, 3 and 5 are gathered until the step, so `now` is 0 for them; modes 1 and 2
        // change the velocity within the call. On mass 2, mode 1 gives 10 / 2 = 5 at once, while
        // mode 0 gives 10 / 2 × 0.02 = 0.1 after the step.
        int mode;
        // The velocity straight after the call, and after one step.
        float now, afterStep;
    };
    // (0, 10, 0) on mass 2: mode 2 is the impulse (0, 20, 0), mode 5 the force (0, 20, 0), mode 3 a force.
    const Case cases[] = {{0, 0.0f, 10.0f / 2.0f * kStep},  {1, 5.0f, 5.0f},  {2, 10.0f, 10.0f},
                          {3, 0.0f, 10.0f / 2.0f * kStep},  {5, 0.0f, 20.0f / 2.0f * kStep}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Apart, so that the colliders left behind touch nothing.
        Rigidbody& body = BoxBody("body", Vector3f(x += 10.0f, 0.0f, 0.0f));
        // Without gravity the y velocity comes from the tested force alone.
        body.SetUseGravity(false);
        body.SetMass(2.0f);
        body.AddForce(Vector3f(0.0f, 10.0f, 0.0f), c.mode);
        EXPECT_NEAR(c.now, body.GetVelocity().y, 1e-5f);
        Step();
        EXPECT_NEAR(c.afterStep, body.GetVelocity().y, 1e-4f);
        // Destroys the component, not its game object: the collider stays in the scene until
        // teardown, hence the spacing along x.
        DestroyObjectHighLevel(&body);
    }
}

TEST_F(RigidbodyTest, IgnoredForcesNeitherPushNorWake)
{
    Rigidbody& body = BoxBody("body", Vector3f(0.0f, 5.0f, 0.0f));
    body.SetUseGravity(false);
    // Put to sleep first, so that a wake caused by the zero force would show.
    body.GetKitActor()->putToSleep();
    body.AddForce(Vector3f(0.0f, 0.0f, 0.0f), 1);
    EXPECT_TRUE(body.IsSleeping());

    body.SetIsKinematic(true);
    // Given while kinematic but checked after the body is dynamic again, which shows that the
    // impulse was dropped and not kept for later.
    body.AddForce(Vector3f(0.0f, 10.0f, 0.0f), 1);
    body.SetIsKinematic(false);
    EXPECT_NEAR(0.0f, body.GetVelocity().y, 1e-6f);

    Rigidbody& outside = BoxBody("outside");
    // Deactivating the game object takes the body out of the scene. The assertion after it guards
    // the precondition; otherwise the force check would test something else.
    outside.GetGameObject().SetActive(false);
    ASSERT_FALSE(outside.IsInScene());
    outside.AddForce(Vector3f(0.0f, 10.0f, 0.0f), 1);
    EXPECT_NEAR(0.0f, outside.GetVelocity().y, 1e-6f);
}

TEST_F(RigidbodyTest, TorqueInAccelerationModeIsPassedUnscaled)
{
    Rigidbody& body = BoxBody("body");
    body.SetUseGravity(false);
    body.SetMass(8.0f);
    // The box's tensor is 8/6 on each axis: an acceleration of 3 turns at 3 rad/s² whatever the tensor.
    body.AddTorque(Vector3f(0.0f, 3.0f, 0.0f), 5);
    Step();
    EXPECT_NEAR(3.0f * kStep, body.GetAngularVelocity().y, 1e-4f);
    // Mode 2 acts at once, so no step is needed: 3 × 0.02 = 0.06 from before plus 1 gives 1.06
    // rad/s. Dividing by the tensor would have added 0.75 instead.
    body.AddTorque(Vector3f(0.0f, 1.0f, 0.0f), 2);
    EXPECT_NEAR(3.0f * kStep + 1.0f, body.GetAngularVelocity().y, 1e-4f);
}

TEST_F(RigidbodyTest, ConstraintsZeroFrozenVelocitiesAndWakeOnlyWhenReleased)
{
    Rigidbody& body = BoxBody("body", Vector3f(0.0f, 5.0f, 0.0f));
    body.SetUseGravity(false);
    body.SetConstraints(Rigidbody::kFreezePositionX | Rigidbody::kFreezePositionZ);
    // The frozen axes are dropped from the velocity as it is set: (1, 2, 3) comes back as (0, 2,
    // 0).
    body.SetVelocity(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Vector3f(0.0f, 2.0f, 0.0f), body.GetVelocity());

    body.GetKitActor()->putToSleep();
    // Setting the same constraints again changes nothing and must not wake the body.
    body.SetConstraints(Rigidbody::kFreezePositionX | Rigidbody::kFreezePositionZ);
    EXPECT_TRUE(body.IsSleeping());
    // Freezing one more axis gives the body no new freedom, so it sleeps on.
    body.SetConstraints(Rigidbody::kFreezePositionX | Rigidbody::kFreezePositionY | Rigidbody::kFreezePositionZ);
    EXPECT_TRUE(body.IsSleeping());
    // Z is released here while Y stays frozen. A freed axis may let the body move, so this is the
    // call that wakes it.
    body.SetConstraints(Rigidbody::kFreezePositionX | Rigidbody::kFreezePositionY);
    EXPECT_FALSE(body.IsSleeping());
}

struct StoredOldBody
{
    // Chooses whether `m_FreezeRotation` is written at all, so the reader can be tested on data
    // that lacks the field as well as on data that holds false.
    bool hasField;
    bool freezeRotation;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        // The mass of 3 is checked after reading, which shows that the fields before the optional
        // one were taken too.
        float mass = 3.0f, drag = 0.0f, angularDrag = 0.05f;
        bool gravity = true, kinematic = false;
        uint8_t interpolate = 0;
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(gravity, "m_UseGravity");
        transfer.Transfer(kinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        // The two bools and the byte before this are smaller than the fields around them, so the
        // layout is aligned again before the optional field.
        transfer.Align();
        if (hasField)
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
    }
};

TEST_F(RigidbodyTest, OldDataFreezesRotationUnlessItSaysOtherwise)
{
    const struct
    {
        bool hasField, freezeRotation;
        // A missing field gives the same constraints as a stored true; an explicit false is what
        // leaves the rotation free.
        int32_t constraints;
    } cases[] = {{true, true, 112}, {false, false, 112}, {true, false, 0}};
    for (const auto& c : cases)
    {
        GameObject& go = MakeObject("old");
        // Inactive before the body is added, so the stored data is read into a body that is not in
        // the scene.
        go.SetActive(false);
        Rigidbody& body = AddComponent<Rigidbody>(go);
        StoredOldBody stored{c.hasField, c.freezeRotation};
        ReadFromStoredLayout(stored, body, "Rigidbody");
        EXPECT_EQ(c.constraints, body.GetConstraints());
        EXPECT_FLOAT_EQ(3.0f, body.GetStoredMass());
    }
}

TEST_F(RigidbodyTest, MassComesFromTheSolidShapes)
{
    // Bullet's own box inertia for mass 8 and edges 2: 8 × (2² + 2²) / 12.
    Manager();
    GameObject& go = MakeObject("box");
    AddComponent<BoxCollider>(go).SetSize(Vector3f(2.0f, 2.0f, 2.0f));
    Rigidbody& body = AddComponent<Rigidbody>(go);
    body.SetMass(8.0f);
    // 8 × (4 + 4) / 12 is about 5.33, the same on all three axes because the box is a cube.
    EXPECT_NEAR(8.0f * 8.0f / 12.0f, body.GetInertiaTensor().x, 1e-4f);
    EXPECT_NEAR(8.0f * 8.0f / 12.0f, body.GetInertiaTensor().y, 1e-4f);
    EXPECT_NEAR(8.0f * 8.0f / 12.0f, body.GetInertiaTensor().z, 1e-4f);

    GameObject& triggerObject = MakeObject("trigger");
    // A trigger is not solid, so this body has nothing to derive its mass distribution from. It
    // keeps the mass it was given and falls back to a unit tensor and a centre of mass at its
    // origin.
    AddComponent<BoxCollider>(triggerObject).SetIsTrigger(true);
    Rigidbody& triggers = AddComponent<Rigidbody>(triggerObject);
    triggers.SetMass(4.0f);
    EXPECT_FLOAT_EQ(4.0f, triggers.GetMass());
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), triggers.GetInertiaTensor());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), triggers.GetCenterOfMass());
}

TEST_F(RigidbodyTest, RotationsAndTensorsAreCheckedBeforeTheyReachTheKit)
{
    LogCapture log;
    Rigidbody& body = BoxBody("body");
    // A real turn with w = 0.8, so that w = 1 after the next call proves that the call was taken
    // and not ignored.
    body.SetRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), true, false);
    // Near enough to unit length: taken, and the kit keeps it normalised.
    body.SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 0.995f), true, false);
    EXPECT_NEAR(1.0f, body.GetKitActor()->getGlobalPose().q.w, 1e-6f);
    EXPECT_EQ(0, log.Count("Rotation quaternions must be unit length."));
    // Scaled to length 0.98, which is too far from 1 where 0.995 was not. The call is refused with
    // one message, and the pose keeps w = 1 instead of going back towards 0.8.
    body.SetRotation(Quaternionf(0.0f, 0.6f * 0.98f, 0.0f, 0.8f * 0.98f), true, false);
    EXPECT_NEAR(1.0f, body.GetKitActor()->getGlobalPose().q.w, 1e-6f);
    EXPECT_EQ(1, log.Count("Rotation quaternions must be unit length."));

    const Vector3f before = body.GetInertiaTensor();
    // The y value is the float epsilon: above zero, yet still refused as too small. One such axis
    // rejects the whole vector, so the old tensor stays on all axes.
    body.SetInertiaTensor(Vector3f(1.0f, 1.1920929e-7f, 1.0f));
    EXPECT_EQ(1, log.Count("Inertia tensor must be larger then zero in all coordinates."));
    EXPECT_EQ(before, body.GetInertiaTensor());
}

TEST_F(RigidbodyTest, KinematicBodiesRunSpeculativeDetection)
{
    LogCapture log;
    const char warning[] = "Kinematic body only supports Speculative Continuous collision detection";
    Rigidbody& body = BoxBody("body");
    body.SetCollisionDetectionMode(Rigidbody::kContinuous);
    EXPECT_TRUE(body.GetKitActor()->getRigidBodyFlags().isSet(PxRigidBodyFlag::eENABLE_CCD));
    body.SetIsKinematic(true);
    EXPECT_EQ(1, log.Count(warning));
    // Turning kinematic changes what the actor runs but not the stored setting, so the stored mode
    // and the kit's flags differ from here on.
    EXPECT_EQ(Rigidbody::kContinuous, body.GetStoredCollisionDetectionMode());
    EXPECT_FALSE(body.GetKitActor()->getRigidBodyFlags().isSet(PxRigidBodyFlag::eENABLE_CCD));
    EXPECT_TRUE(body.GetKitActor()->getRigidBodyFlags().isSet(PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD));
    body.SetCollisionDetectionMode(Rigidbody::kContinuousDynamic);
    EXPECT_EQ(2, log.Count(warning));
    // Choosing an unsupported mode while already kinematic is handled differently from the switch
    // above: the stored mode itself becomes the speculative one.
    EXPECT_EQ(Rigidbody::kContinuousSpeculative, body.GetStoredCollisionDetectionMode());
}

TEST_F(RigidbodyTest, InterpolationRecordsFollowTheSetting)
{
    Rigidbody& body = BoxBody("body");
    EXPECT_FALSE(body.HasInterpolationRecord());
    body.SetInterpolation(1);
    // The setter alone makes no record; `UpdateInterpolationRecord` brings the scene's records in
    // line with the setting, both when one is added and when it is removed.
    EXPECT_FALSE(body.HasInterpolationRecord());
    body.UpdateInterpolationRecord();
    EXPECT_TRUE(body.HasInterpolationRecord());
    EXPECT_EQ(1u, DefaultScene().GetInterpolationCount());
    body.SetInterpolation(0);
    body.UpdateInterpolationRecord();
    EXPECT_EQ(0u, DefaultScene().GetInterpolationCount());
}

TEST_F(RigidbodyTest, MovePositionTeleportsADynamicBodyAndWakesIt)
{
    Rigidbody& body = BoxBody("body");
    body.SetUseGravity(false);
    body.GetKitActor()->putToSleep();
    body.MovePosition(Vector3f(4.0f, 0.0f, 0.0f));
    // Read without a step in between: a dynamic body is moved within the call.
    EXPECT_FLOAT_EQ(4.0f, body.GetKitActor()->getGlobalPose().p.x);
    EXPECT_FALSE(body.IsSleeping());
}

TEST_F(RigidbodyTest, ABodyTakesTheCollidersOfItsGameObjectAndHandsThemBack)
{
    Manager();
    GameObject& go = MakeObject("body");
    BoxCollider& box = AddComponent<BoxCollider>(go);
    ASSERT_NE(nullptr, box.GetShape());
    // A collider on its own has a shape but no body to report.
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody());
    Rigidbody& body = AddComponent<Rigidbody>(go);
    // Switching the object off and on takes the collider and the body through activation together,
    // after which the shape must belong to the body.
    go.SetActive(false);
    go.SetActive(true);
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_EQ(static_cast<PhysicsBody*>(&body), box.GetAttachedRigidbody());
    DestroyObjectHighLevel(&body);
    // The shape must outlive the body's actor, so the collider needs one again that is not
    // attached to the destroyed body.
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody());
}

// Solver checks on the kit.

// A 0.2 box at 200 units per second moves 4 units a step: past a 0.1 wall unless its detection catches it.
TEST_F(RigidbodyTest, ContinuousAndSpeculativeBodiesStopAtAThinWallUnlessTheyIgnoreIt)
{
    struct Case
    {
        int mode;
        bool ignored;
        bool passes;
    };
    // At 4 units a step the discrete body's centre goes from 4 to 8, so its box covers 3.9 to 4.1
    // and then 7.9 to 8.1, and it never overlaps the wall at 4.95 to 5.05. The last two cases show
    // that an ignored pair is left out of the swept and the speculative contacts too.
    const Case cases[] = {{Rigidbody::kDiscrete, false, true},
                          {Rigidbody::kContinuous, false, false},
                          {Rigidbody::kContinuousSpeculative, false, false},
                          {Rigidbody::kContinuous, true, true},
                          {Rigidbody::kContinuousSpeculative, true, true}};
    Manager();
    float z = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.ignored ? " ignoring the wall" : ""));
        // Apart, so that the bodies and walls of the cases never meet.
        z += 20.0f;
        GameObject& wallObject = MakeObject("wall");
        wallObject.QueryComponent<Transform>()->SetPosition(Vector3f(5.0f, 0.0f, z));
        BoxCollider& wall = AddComponent<BoxCollider>(wallObject);
        // Ten units along z against a spacing of 20 leaves a gap of 10 between the walls of
        // neighbouring cases.
        wall.SetSize(Vector3f(0.1f, 10.0f, 10.0f));
        Rigidbody& body = BoxBody("bullet", Vector3f(0.0f, 0.0f, z));
        BoxCollider& collider = *body.GetGameObject().QueryComponent<BoxCollider>();
        collider.SetSize(Vector3f(0.2f, 0.2f, 0.2f));
        Manager().IgnoreCollision(&collider, &wall, c.ignored);
        body.SetUseGravity(false);
        body.SetCollisionDetectionMode(c.mode);
        body.SetVelocity(Vector3f(200.0f, 0.0f, 0.0f));
        Step(10);
        // Beyond the wall's centre counts as passed. Ten steps are ample: the wall is reached in
        // the second.
        EXPECT_EQ(c.passes, body.GetPosition().x > 5.0f) << "x " << body.GetPosition().x;
    }
}

TEST_F(RigidbodyTest, FrozenRotationHoldsUnderAnOffCentreHit)
{
    Rigidbody& body = BoxBody("body");
    body.SetUseGravity(false);
    body.SetConstraints(Rigidbody::kFreezeRotation);
    // An impulse of 50 along z at (0.5, 0.5, 0) has the moment (25, -25, 0), so a free body would
    // turn about x and y; those are the axes checked.
    body.AddForceAtPosition(Vector3f(0.0f, 0.0f, 50.0f), Vector3f(0.5f, 0.5f, 0.0f), 1);
    Step(5);
    EXPECT_NEAR(0.0f, body.GetAngularVelocity().x, 1e-6f);
    EXPECT_NEAR(0.0f, body.GetAngularVelocity().y, 1e-6f);
    // A quaternion and its negative are the same rotation, so the sign of w is left out.
    EXPECT_NEAR(1.0f, std::fabs(body.GetRotation().w), 1e-6f);
    EXPECT_GT(body.GetVelocity().z, 1.0f);

    // The control: the same hit without the constraint must turn the body, or the zeros above
    // would prove nothing. The impulse shows at once, so this body is not stepped.
    Rigidbody& free = BoxBody("free");
    free.SetUseGravity(false);
    free.AddForceAtPosition(Vector3f(0.0f, 0.0f, 50.0f), Vector3f(0.5f, 0.5f, 0.0f), 1);
    EXPECT_GT(std::fabs(free.GetAngularVelocity().y), 1.0f);
}

// What the body tells a vehicles module about its vehicle.
class RecordingVehicles final : public IVehicles
{
public:
    // The former module is remembered before this one takes its place, and the destructor puts it
    // back.
    RecordingVehicles() : m_Previous(GetIVehicles()) { SetIVehicles(this); }
    ~RecordingVehicles() override { SetIVehicles(m_Previous); }
    int AddVehicle(int32_t, physx::PxVehicleNoDrive*, int, physx::PxWheelQueryResult*) override { return 0; }
    void RemoveVehicle(int32_t, physx::PxVehicleNoDrive*, int) override {}
    bool HasVehicles(int32_t) override { return false; }
    void UpdateVehicles(int32_t, float) override {}
    void UpdateVehicleSprungMasses(physx::PxVehicleNoDrive* vehicle, float mass) override
    {
        masses.emplace_back(vehicle, mass);
    }
    // Just slot 0 can hold a wheel; null for the others tells the caller that no collider is
    // there.
    Collider* GetWheelCollider(physx::PxVehicleNoDrive*, int slot) override { return slot == 0 ? wheel : nullptr; }
    void ColliderRemoved(Collider& collider) override { forgotten.push_back(&collider); }
    void MarkVehicle(int32_t sceneHandle, int vehicleIndex) override { marks.emplace_back(sceneHandle, vehicleIndex); }
    void InitializeVehicleKit() override {}
    void ShutdownVehicleKit() override {}

    std::vector<std::pair<physx::PxVehicleNoDrive*, float>> masses;
    std::vector<std::pair<int32_t, int>> marks;
    std::vector<Collider*> forgotten;
    Collider* wheel = nullptr;

private:
    IVehicles* m_Previous;
};

TEST_F(RigidbodyTest, AVehicleHearsOfItsBodysMassShapesAndRelease)
{
    RecordingVehicles vehicles;
    Rigidbody& body = BoxBody("car");
    body.SetMass(3.0f);
    // A child of the body's object, so its collider adds a shape to a body that has no vehicle
    // yet.
    GameObject& extra = MakeObject("extra", &body.GetGameObject());
    AddComponent<BoxCollider>(extra);
    EXPECT_TRUE(vehicles.masses.empty());
    EXPECT_TRUE(vehicles.marks.empty()) << "a body without a vehicle marks none";

    // The recorder never reads the vehicle: a token stands for it. The real module takes a vehicle from its body
    // with the vehicle's last wheel; the recorder does not, so the test takes it back before the token and the
    // recorder go, whatever way the test ends.
    int token = 0;
    physx::PxVehicleNoDrive* vehicle = reinterpret_cast<physx::PxVehicleNoDrive*>(&token);
    // Locals are destroyed in reverse order, so this one, declared after the recorder and the
    // token, runs before both go, also when a failed assertion returns early.
    struct TakeVehicleBack
    {
        Rigidbody& body;
        ~TakeVehicleBack() { body.SetVehicle(nullptr, -1); }
    } takeBack{body};
    body.SetVehicle(vehicle, 2);
    body.SetMass(4.0f);
    // Needed before the loop, which would pass without checking anything on an empty list. The
    // number of reports is left open; each must carry this vehicle and the new mass.
    ASSERT_FALSE(vehicles.masses.empty());
    for (const auto& [to, mass] : vehicles.masses)
    {
        EXPECT_EQ(vehicle, to);
        EXPECT_EQ(4.0f, mass);
    }
    GameObject& more = MakeObject("more", &body.GetGameObject());
    AddComponent<BoxCollider>(more);
    ASSERT_EQ(1u, vehicles.marks.size());
    // The mark names the vehicle by the scene's handle and the index 2 given to `SetVehicle`, not
    // by its pointer.
    EXPECT_EQ(std::make_pair(DefaultScene().GetHandle(), 2), vehicles.marks[0]);

    // The wheels go with the actor, also those whose shapes are not on it.
    GameObject& wheelObject = MakeObject("wheel");
    // This collider is on a separate object and not below the body, so the body can learn of it
    // through `GetWheelCollider` and not from its own shapes.
    BoxCollider& wheel = AddComponent<BoxCollider>(wheelObject);
    ASSERT_NE(nullptr, wheel.GetShape());
    vehicles.wheel = &wheel;
    body.ReleaseActor(false);
    EXPECT_EQ(nullptr, wheel.GetShape());
    // Losing the shape is not enough: the module must also be told, so that it keeps no pointer to
    // the collider.
    EXPECT_NE(vehicles.forgotten.end(), std::find(vehicles.forgotten.begin(), vehicles.forgotten.end(), &wheel));
}

// A box off the game object's origin: the body turns about the box, and the transform goes round it.
TEST_F(RigidbodyTest, AnOffCentreBodySpinsAboutItsCentreOfMass)
{
    Manager();
    GameObject& go = MakeObject("body");
    AddComponent<BoxCollider>(go).SetCenter(Vector3f(1.0f, 0.0f, 0.0f));
    Rigidbody& body = AddComponent<Rigidbody>(go);
    body.SetUseGravity(false);
    // Drag would slow the spin, and the half turn expected below would fall short.
    body.SetAngularDrag(0.0f);
    EXPECT_NEAR(1.0f, body.GetCenterOfMass().x, 1e-6f);
    body.SetAngularVelocity(Vector3f(0.0f, 0.0f, 3.14159265f));
    // 50 steps of 0.02 make one second, and at π rad/s that is half a turn. The origin starts one
    // unit left of the centre at x = 1 and so ends one unit right of it, at x = 2.
    Step(50);
    // The centre in the body's own space, carried into the world by the actor's pose; it must stay
    // where it was while the origin moves.
    const PxVec3 centre = body.GetKitActor()->getGlobalPose().transform(PxVec3(1, 0, 0));
    EXPECT_NEAR(1.0f, centre.x, 1e-3f);
    EXPECT_NEAR(0.0f, centre.y, 1e-3f);
    const Vector3f origin = go.QueryComponent<Transform>()->GetPosition();
    EXPECT_NEAR(2.0f, origin.x, 1e-3f);
    EXPECT_NEAR(0.0f, origin.y, 1e-3f);
}
} // namespace rigidbodytest

namespace rigidbodytest
{
// Numbers that are no numbers stop at the kit's door, so the world they would spread through stays finite.
TEST_F(RigidbodyTest, BadNumbersNeverReachTheSolver)
{
    const float nan = std::nanf("");
    Rigidbody& body = BoxBody("body", Vector3f(0.0f, 2.0f, 0.0f));
    body.SetDrag(nan);
    body.SetAngularDrag(-1.0f);
    body.SetVelocity(Vector3f(nan, 0.0f, 0.0f));
    body.SetAngularVelocity(Vector3f(0.0f, INFINITY, 0.0f));
    body.AddForce(Vector3f(nan, 1.0f, 0.0f), 0);
    body.AddTorque(Vector3f(INFINITY, 0.0f, 0.0f), 1);
    body.MovePosition(Vector3f(nan, 0.0f, 0.0f));
    body.SetCenterOfMass(Vector3f(nan, 0.0f, 0.0f));
    Step(5);
    const Vector3f p = body.GetPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // Gravity is still on, so the body must have fallen below its start at 2. This shows that the
    // bad values were kept out without stopping the simulation of the body.
    EXPECT_LT(p.y, 2.0f);
    EXPECT_TRUE(std::isfinite(body.GetVelocity().y));
    // The refused centre of mass leaves the one that came from the box.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), body.GetCenterOfMass());
}
} // namespace rigidbodytest

namespace rigidbodytest
{
// Data files make bodies before their game objects: such a body has an actor outside every scene.
TEST_F(RigidbodyTest, ABodyWithoutAGameObjectWaitsOutsideEveryScene)
{
    Manager();
    Rigidbody* body = CreateObjectFromCode<Rigidbody>();
    // The actor exists from creation on, so settings can reach it before there is a scene to put
    // it in.
    EXPECT_NE(nullptr, body->GetKitActor());
    EXPECT_FALSE(body->IsInScene());
    body->AddForce(Vector3f(0.0f, 1.0f, 0.0f), 1);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), body->GetVelocity());
    // Destroyed by hand: the fixture's teardown knows the objects made through `MakeObject`, and
    // this body has none.
    DestroyObjectHighLevel(body);
}
} // namespace rigidbodytest
