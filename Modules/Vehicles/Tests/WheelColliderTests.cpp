// Wheel colliders: joining and leaving the body's vehicle, the 20-wheel limit, clamped settings, the friction
// curves and the tyre function, scale, and the wheels holding and rolling a car on the kit.

#include "Modules/Vehicles/Tests/VehicleTestSupport.h"
#include "PhysX/PxVehicle.h"
#include "Runtime/Interfaces/IVehicles.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace wheelcollidertest
{
using namespace physx;
using vehicletest::VehicleTest;

using WheelColliderTest = VehicleTest;

// The wheel sits on a child of the car, so the body it joins is one found further up the
// hierarchy. Until then its index is -1, and a warning is logged.
TEST_F(WheelColliderTest, AWheelWithoutABodyWarnsAndJoinsOnceABodyIsThere)
{
    Manager();
    LogCapture log;
    GameObject& car = MakeObject("car");
    GameObject& child = MakeObject("wheel", &car);
    WheelCollider& wheel = AddComponent<WheelCollider>(child);
    EXPECT_EQ(-1, wheel.GetWheelIndex());
    EXPECT_GE(log.Count("WheelCollider requires an attached Rigidbody to function."), 1);
    EXPECT_EQ(nullptr, wheel.GetAttachedRigidbody());

    Rigidbody& body = AddComponent<Rigidbody>(car);
    // Makes the wheel look for its body again, now that the parent has one.
    wheel.ForceRecreate();
    EXPECT_EQ(0, wheel.GetWheelIndex());
    EXPECT_EQ(&body, wheel.GetWheelRigidbody());
    ASSERT_NE(nullptr, body.GetVehicle());
    EXPECT_EQ(1u, body.GetVehicle()->getNbWheels());
    EXPECT_EQ(nullptr, wheel.GetShape()) << "a wheel never has a shape of its own";
}

// A vehicle keeps its wheel count when a wheel leaves: the slot is only switched off, and the next
// wheel to join takes it. The unchanged vehicle pointer shows that nothing was rebuilt.
TEST_F(WheelColliderTest, WheelsShareOneVehicleAndAFreedSlotIsTakenWithoutARebuild)
{
    Rigidbody& body = MakeBody(Vector3f(0.0f, 5.0f, 0.0f));
    std::vector<WheelCollider*> wheels = AddFourWheels(body);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i, wheels[size_t(i)]->GetWheelIndex());
    PxVehicleNoDrive* vehicle = body.GetVehicle();
    ASSERT_NE(nullptr, vehicle);
    EXPECT_EQ(4u, vehicle->getNbWheels());
    // The user data of a slot is the way back from the kit's wheel to its collider, so it has to
    // follow the wheel index exactly.
    for (PxU32 i = 0; i < 4; ++i)
        EXPECT_EQ(wheels[i], vehicle->mWheelsDynData.getUserData(i));

    DestroyObjectHighLevel(wheels[1]);
    EXPECT_EQ(vehicle, body.GetVehicle());
    EXPECT_EQ(4u, vehicle->getNbWheels());
    // An emptied slot is disabled, names no collider, and has its pointer word cleared in the
    // ray's filter data, so that the pre-filter cannot reach the destroyed wheel through it.
    EXPECT_TRUE(vehicle->mWheelsSimData.getIsWheelDisabled(1));
    EXPECT_EQ(nullptr, vehicle->mWheelsDynData.getUserData(1));
    EXPECT_EQ(0u, vehicle->mWheelsSimData.getSceneQueryFilterData(1).word1);

    WheelCollider& next = AddWheel(body, Vector3f(0.0f, -0.3f, 0.0f));
    // Slot 1 is the free one, so the new wheel gets index 1 rather than a fifth slot.
    EXPECT_EQ(1, next.GetWheelIndex());
    EXPECT_EQ(vehicle, body.GetVehicle()) << "the free slot is reused in place";
    EXPECT_FALSE(vehicle->mWheelsSimData.getIsWheelDisabled(1));

    // The last enabled wheel takes the vehicle with it.
    for (WheelCollider* wheel : {wheels[0], &next, wheels[2], wheels[3]})
        DestroyObjectHighLevel(wheel);
    EXPECT_EQ(nullptr, body.GetVehicle());
    EXPECT_EQ(-1, body.GetVehicleIndex());
}

// Bodies are nested, and the wheels belong to the nearest one above them. When the inner body is
// destroyed they must end up on the outer one, which had no vehicle before and now gets one with
// all four wheels.
TEST_F(WheelColliderTest, WhenTheBodyGoesItsWheelsJoinTheNextBodyUp)
{
    Rigidbody& outer = MakeBody(Vector3f(0.0f, 5.0f, 0.0f));
    GameObject& inner = MakeObject("inner", &outer.GetGameObject());
    Rigidbody& body = AddComponent<Rigidbody>(inner);
    std::vector<WheelCollider*> wheels = AddFourWheels(body);
    ASSERT_NE(nullptr, body.GetVehicle());
    EXPECT_EQ(nullptr, outer.GetVehicle());
    DestroyObjectHighLevel(&body);
    ASSERT_NE(nullptr, outer.GetVehicle());
    EXPECT_EQ(4u, outer.GetVehicle()->getNbWheels());
    for (WheelCollider* wheel : wheels)
        EXPECT_EQ(&outer, wheel->GetWheelRigidbody());
}

// The vehicle is built on the body's actor: when the actor goes, so does the vehicle, and no body is left
// pointing at it (the sanitizer sees a step that reads it).
TEST_F(WheelColliderTest, ABodysVehicleGoesWithItsActorAndComesBackWithTheWheels)
{
    MakeGround();
    Rigidbody& outer = MakeBody(Vector3f(0.0f, 5.0f, 0.0f));
    GameObject& inner = MakeObject("inner", &outer.GetGameObject());
    Rigidbody& body = AddComponent<Rigidbody>(inner);
    std::vector<WheelCollider*> wheels = AddFourWheels(body);
    ASSERT_NE(nullptr, body.GetVehicle());

    // Released without re-attaching: the wheels leave, the vehicle is freed and no body has one.
    body.ReleaseActor(false);
    // With the vehicle gone, its index and its query results must go as well, or a later reader
    // would follow them into freed memory.
    EXPECT_EQ(nullptr, body.GetVehicle());
    EXPECT_EQ(-1, body.GetVehicleIndex());
    EXPECT_EQ(nullptr, body.GetWheelQueryResults());
    EXPECT_EQ(nullptr, outer.GetVehicle());
    for (WheelCollider* wheel : wheels)
        EXPECT_EQ(-1, wheel->GetWheelIndex());
    // The body's vehicle was the only one in the scene, so the scene's record is gone too.
    EXPECT_FALSE(GetIVehicles()->HasVehicles(DefaultScene().GetHandle()));
    // Steps with no vehicle, to show that the update no longer touches the freed one.
    Step(3);

    // The actor back, the wheels build a new vehicle on it.
    ASSERT_TRUE(body.CreateActorIfNeeded());
    for (WheelCollider* wheel : wheels)
        wheel->ForceRecreate();
    ASSERT_NE(nullptr, body.GetVehicle());
    EXPECT_EQ(4u, body.GetVehicle()->getNbWheels());
    Step(3);

    // Released with re-attaching: the wheels move to the body above, whose vehicle is its own.
    body.ReleaseActor(true);
    EXPECT_EQ(nullptr, body.GetVehicle());
    ASSERT_NE(nullptr, outer.GetVehicle());
    EXPECT_EQ(4u, outer.GetVehicle()->getNbWheels());
    for (WheelCollider* wheel : wheels)
        EXPECT_EQ(&outer, wheel->GetWheelRigidbody());
    Step(3);
}

// Twenty wheels fill the vehicle. One more must fail without side effects: it gets no index, and
// the vehicle is neither rebuilt nor changed for the wheels that are already there.
TEST_F(WheelColliderTest, TheTwentyFirstWheelIsRefusedAndTheOthersStay)
{
    Rigidbody& body = MakeBody(Vector3f(0.0f, 5.0f, 0.0f));
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < 20; ++i)
        wheels.push_back(&AddWheel(body, Vector3f(float(i) * 0.1f, -0.3f, 0.0f)));
    PxVehicleNoDrive* vehicle = body.GetVehicle();
    ASSERT_NE(nullptr, vehicle);
    // The capture starts after the twentieth wheel, so the single message counted belongs to the
    // extra one.
    LogCapture log;
    WheelCollider& extra = AddWheel(body, Vector3f(0.0f, -0.3f, 1.0f));
    EXPECT_EQ(1, log.Count("Could not create wheel collider.  Maximum number of wheels per actor is 20."));
    EXPECT_EQ(-1, extra.GetWheelIndex());
    EXPECT_EQ(vehicle, body.GetVehicle());
    ASSERT_EQ(20u, vehicle->getNbWheels());
    // Index, user data and enabled state are checked for each slot, because a failed attempt to
    // add a wheel could leave any of the three half changed.
    for (PxU32 i = 0; i < 20; ++i)
    {
        EXPECT_EQ(int(i), wheels[i]->GetWheelIndex());
        EXPECT_EQ(wheels[i], vehicle->mWheelsDynData.getUserData(i));
        EXPECT_FALSE(vehicle->mWheelsSimData.getIsWheelDisabled(i));
    }
}

// Two limits apply one after the other. The setters store a value in its legal range, where a
// radius or distance of 0 is allowed; the vehicle then gets values with a small floor where the
// kit needs more than zero.
TEST_F(WheelColliderTest, SettingsAreClampedAsTheyAreStoredAndReachTheVehicle)
{
    Rigidbody& body = MakeBody(Vector3f(0.0f, 5.0f, 0.0f));
    WheelCollider& wheel = AddWheel(body, Vector3f(0.0f, -0.3f, 0.0f));
    wheel.SetRadius(-1.0f);
    EXPECT_EQ(0.0f, wheel.GetRadius());
    wheel.SetRadius(NAN);
    EXPECT_EQ(0.0f, wheel.GetRadius());
    wheel.SetSuspensionDistance(-2.0f);
    EXPECT_EQ(0.0f, wheel.GetSuspensionDistance());
    wheel.SetSuspensionDistance(INFINITY);
    EXPECT_EQ(0.0f, wheel.GetSuspensionDistance());
    // Mass and damping have a floor above zero already in the stored value, unlike radius and
    // distance.
    wheel.SetMass(0.0f);
    EXPECT_FLOAT_EQ(0.00001f, wheel.GetMass());
    wheel.SetWheelDampingRate(0.0f);
    EXPECT_FLOAT_EQ(0.001f, wheel.GetWheelDampingRate());
    // The target position is a fraction from 0 to 1, so 2 is stored as 1.
    wheel.SetSuspensionSpring(JointSpring{100.0f, 10.0f, 2.0f});
    EXPECT_EQ(1.0f, wheel.GetSuspensionSpring().targetPosition);
    // The stored target is 1 at this point, so reading 0 afterwards shows that NaN is replaced by
    // 0 and does not just leave the old value.
    wheel.SetSuspensionSpring(JointSpring{100.0f, 10.0f, NAN});
    EXPECT_EQ(0.0f, wheel.GetSuspensionSpring().targetPosition);

    // The kit takes the scaled values, held above zero.
    const PxVehicleWheelsSimData& data = body.GetVehicle()->mWheelsSimData;
    // The stored radius is 0, yet the vehicle sees 0.00001.
    EXPECT_FLOAT_EQ(0.00001f, data.getWheelData(0).mRadius);
    EXPECT_FLOAT_EQ(0.00001f, data.getWheelData(0).mMass);
    EXPECT_FLOAT_EQ(0.001f, data.getWheelData(0).mDampingRate);
    EXPECT_EQ(100.0f, data.getSuspensionData(0).mSpringStrength);
    // With a suspension distance of 0 there is no travel either way. Compression is raised to the
    // small floor, while droop may be exactly 0.
    EXPECT_FLOAT_EQ(0.00001f, data.getSuspensionData(0).mMaxCompression);
    EXPECT_EQ(0.0f, data.getSuspensionData(0).mMaxDroop);
}

// Pins the names and the order of the stored fields: a field added, dropped or moved changes the
// data that is read back. The values then go through a write and a read into a second wheel.
TEST_F(WheelColliderTest, TheStoredFormHoldsTheWheelsFieldsAndNoMaterialOrTrigger)
{
    Manager();
    // Free of game objects: the stored game object reference is then null on both sides.
    WheelCollider& source = *CreateObjectFromCode<WheelCollider>();
    source.SetRadius(0.7f);
    source.SetSuspensionSpring(JointSpring{100.0f, 20.0f, 0.25f});
    source.SetSidewaysFriction(WheelFrictionCurve{0.1f, 2.0f, 0.3f, 1.5f, 0.5f});
    source.SetEnabled(false);
    const TypeTree tree = transfertest::BuildTree(source, "WheelCollider");
    std::vector<std::string> fields;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields.push_back(field.Name());
    // The list is compared whole, so a material or trigger field inherited from the collider base
    // would fail here.
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Center", "m_Radius", "m_SuspensionSpring",
                                        "m_SuspensionDistance", "m_ForceAppPointDistance", "m_Mass",
                                        "m_WheelDampingRate", "m_ForwardFriction", "m_SidewaysFriction", "m_Enabled"}),
              fields);
    EXPECT_STREQ("WheelFrictionCurve", TypeTreeFindByPath(tree.Root(), "m_SidewaysFriction").Type());
    EXPECT_STREQ("JointSpring", TypeTreeFindByPath(tree.Root(), "m_SuspensionSpring").Type());
    // The bytes are written from one wheel and read into a fresh one through the tree, so a value
    // that matches must have come from the stored data.
    const std::vector<uint8_t> bytes = transfertest::WriteFast(source);
    WheelCollider& read = *CreateObjectFromCode<WheelCollider>();
    transfertest::ReadTolerant(read, "WheelCollider", bytes, tree);
    // Exact comparison is right here, as the floats are stored and read without any arithmetic.
    EXPECT_EQ(0.7f, read.GetRadius());
    EXPECT_EQ(0.25f, read.GetSuspensionSpring().targetPosition);
    EXPECT_EQ(1.5f, read.GetSidewaysFriction().asymptoteValue);
    EXPECT_FALSE(read.GetEnabled());
    DestroyObjectHighLevel(&read);
    DestroyObjectHighLevel(&source);
}

// The curve goes from 0 to 1.0 at slip 0.4, down to 0.5 at slip 0.8, and stays at 0.5 beyond that,
// even at slip 50.
TEST_F(WheelColliderTest, TheCurveRisesToItsExtremumAndFallsToItsAsymptote)
{
    const WheelFrictionCurve forward{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    struct Case
    {
        float slip, value;
    };
    // Halfway up, at slip 0.2, the value is 0.625 and not the 0.5 of a straight line, so the rise
    // is bent. Halfway down, at slip 0.6, it is 0.75, the middle of 1.0 and 0.5.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.2f, 0.625f}, Case{0.4f, 1.0f}, Case{0.6f, 0.75f},
                          Case{0.8f, 0.5f}, Case{1.0f, 0.5f}, Case{50.0f, 0.5f}})
        EXPECT_NEAR(c.value, EvaluateWheelFrictionCurve(forward, c.slip), 1e-6f) << c.slip;
}

TEST_F(WheelColliderTest, TheTyreFunctionPushesAgainstTheSlipWithinTheFrictionEllipse)
{
    // Forward then sideways, as the wheel lays them out.
    const WheelFrictionCurve curves[2] = {{0.4f, 1.0f, 0.8f, 0.5f, 2.0f}, {0.2f, 1.0f, 0.5f, 0.75f, 3.0f}};
    struct Case
    {
        float longSlip, latSlip, longForce, latForce;
    };
    const float load = 100.0f;
    // Alone, each slip gives its curve's value times load and stiffness; lateral forces oppose the slip.
    // Together beyond the ellipse (0.625 and 1.0 give c = 1.390625) both shrink by 1 / sqrt(c).
    const float shrink = 1.0f / std::sqrt(0.625f * 0.625f + 1.0f);
    // A slip of -1.0 lies past the sideways asymptote at 0.5, so its value is 0.75 and the force
    // is 0.75 * 100 * 3 = 225. That is inside the ellipse and is not shrunk.
    const Case cases[] = {
        {0.2f, 0.0f, 0.625f * load * 2.0f, 0.0f},
        {-0.2f, 0.0f, -0.625f * load * 2.0f, 0.0f},
        {0.0f, 0.2f, 0.0f, -1.0f * load * 3.0f},
        {0.0f, -1.0f, 0.0f, 0.75f * load * 3.0f},
        {0.2f, -0.2f, 0.625f * load * 2.0f * shrink, 1.0f * load * 3.0f * shrink},
    };
    for (const Case& c : cases)
    {
        // Torque and align start at 1, so the function has to write them even where the result is
        // 0.
        float torque = 1, longForce = 0, latForce = 0, align = 1;
        // The friction of 0.7 and the camber of 0.3 do not appear in the expected forces: the
        // wheel's own curves decide alone. The rest load 80 times 1.25 agrees with the load of
        // 100, and 2.0 is one over the wheel radius 0.5.
        ComputeWheelTireForce(curves, 0.7f, c.longSlip, c.latSlip, 0.3f, 5.0f, 0.5f, 2.0f, 80.0f, 1.25f, load, 9.81f,
                              0.1f, torque, longForce, latForce, align);
        EXPECT_NEAR(c.longForce, longForce, 1e-3f) << c.longSlip << " " << c.latSlip;
        EXPECT_NEAR(c.latForce, latForce, 1e-3f) << c.longSlip << " " << c.latSlip;
        // The ground's push on the tyre turns the wheel the other way, with the wheel radius 0.5
        // as its lever.
        EXPECT_NEAR(-longForce * 0.5f, torque, 1e-3f);
        EXPECT_EQ(0.0f, align);
    }
}

// A negative scale mirrors the object, but lengths must stay positive. The factor is 2, not -2:
// the force point distance of 0.1 becomes 0.2.
TEST_F(WheelColliderTest, AMirroredWheelUsesTheSizeOfItsScale)
{
    Rigidbody& body = MakeBody(Vector3f(0.0f, 5.0f, 0.0f));
    GameObject& go = MakeObject("wheel", &body.GetGameObject());
    go.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    go.QueryComponent<Transform>()->SetLocalScale(Vector3f(1.0f, -2.0f, 1.0f));
    WheelCollider& wheel = AddComponent<WheelCollider>(go);
    wheel.SetForceAppPointDistance(0.1f);
    EXPECT_FLOAT_EQ(1.0f, wheel.ScaledRadius());
    EXPECT_FLOAT_EQ(0.6f, wheel.ScaledSuspensionDistance());
    EXPECT_FLOAT_EQ(0.2f, wheel.ScaledForceAppPointDistance());
    const PxVehicleWheelsSimData& data = body.GetVehicle()->mWheelsSimData;
    EXPECT_FLOAT_EQ(1.0f, data.getWheelData(0).mRadius);
    // The scaled distance of 0.6 is shared evenly between compression and droop, which places the
    // wheel's centre 0.3 below the top of its travel.
    EXPECT_FLOAT_EQ(0.3f, data.getSuspensionData(0).mMaxCompression);
    EXPECT_FLOAT_EQ(0.3f, data.getSuspensionData(0).mMaxDroop);
    // The force point is the wheel's bottom raised by the scaled distance: 0.3 + 1.0 - 0.2 below the top.
    const PxVec3 centre = data.getWheelCentreOffset(0), point = data.getTireForceAppPointOffset(0);
    EXPECT_NEAR(-0.3f, centre.y, 1e-5f);
    EXPECT_NEAR(-0.3f - 0.8f, point.y, 1e-5f);
}

// The masses must add up to the body's mass and balance about its centre. Front and back are
// equally far away, so each end carries 600 of the 1200, and the two front wheels share theirs as
// 300 each.
TEST_F(WheelColliderTest, TheSprungMassesBalanceTheBodyOverItsWheels)
{
    Rigidbody& body = MakeBody(Vector3f(0.0f, 5.0f, 0.0f), 1200.0f);
    // Two wheels in front, one at the back: the back one carries half.
    AddWheel(body, Vector3f(-1.0f, -0.3f, 1.0f));
    AddWheel(body, Vector3f(1.0f, -0.3f, 1.0f));
    AddWheel(body, Vector3f(0.0f, -0.3f, -1.0f));
    const PxVehicleWheelsSimData& data = body.GetVehicle()->mWheelsSimData;
    EXPECT_NEAR(300.0f, data.getSuspensionData(0).mSprungMass, 0.01f);
    EXPECT_NEAR(300.0f, data.getSuspensionData(1).mSprungMass, 0.01f);
    EXPECT_NEAR(600.0f, data.getSuspensionData(2).mSprungMass, 0.01f);
    // At half the mass the back wheel still carries half, now 300. No wheel is recreated here, so
    // the setter itself has to pass the change on.
    body.SetMass(600.0f);
    EXPECT_NEAR(300.0f, data.getSuspensionData(2).mSprungMass, 0.01f) << "a new mass reaches the wheels";
}

// The car falls from 1 above its rest height onto flat ground.
class WheelsOnGroundTest : public VehicleTest
{
protected:
    // The base fixture comes first, since the objects made here need what it sets up. The car
    // stands away from the origin, so that a drift in x or z shows up against 2 and 3.
    void SetUp() override
    {
        VehicleTest::SetUp();
        ground = &MakeGround();
        body = &MakeBody(Vector3f(2.0f, kRestHeight + 1.0f, 3.0f));
        wheels = AddFourWheels(*body);
    }
    Vector3f Position() { return body->GetGameObject().QueryComponent<Transform>()->GetPosition(); }

    BoxCollider* ground = nullptr;
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels;
};

TEST_F(WheelsOnGroundTest, TheCarSettlesOnItsSuspensionsAndStaysPut)
{
    // Long enough for the drop to die out; the checks below are about the state at rest and not
    // about the fall.
    Step(200);
    const Vector3f p = Position();
    EXPECT_NEAR(kRestHeight, p.y, 0.003f) << "the springs hold the body at their rest point";
    // The box reaches 0.25 below the body's position. If it touched the ground, the car would rest
    // on its box and the springs would prove nothing.
    EXPECT_GT(p.y - 0.25f, 0.5f) << "the body's box stays clear of the ground";
    EXPECT_NEAR(2.0f, p.x, 1e-3f);
    EXPECT_NEAR(3.0f, p.z, 1e-3f);
    EXPECT_LT(Magnitude(body->GetVelocity()), 0.01f);
    const PxWheelQueryResult* results = body->GetWheelQueryResults();
    ASSERT_NE(nullptr, results);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(results[i].isInAir) << i;
        EXPECT_EQ(ground->GetShape(), results[i].tireContactShape) << i;
        EXPECT_NEAR(0.0f, results[i].tireContactPoint.y, 1e-3f) << i;
        // At rest each spring carries a quarter of the weight: 1500 * 9.81 / 4 = 3678.75. The
        // allowance of 15 is about 0.4 percent of that.
        EXPECT_NEAR(1500.0f * 9.81f / 4.0f, results[i].suspSpringForce, 15.0f) << i;
    }
}

// The same push is tried with the sideways curve at full stiffness and at none. Stiffness
// multiplies the tyre force, so at 0 nothing from the tyres opposes the slide and most of the
// speed must remain.
TEST_F(WheelsOnGroundTest, ASidewaysPushDiesAwayThroughTheSidewaysCurveOnly)
{
    struct Case
    {
        float stiffness;
        bool stops;
    };
    for (const Case& c : {Case{1.0f, true}, Case{0.0f, false}})
    {
        SCOPED_TRACE(c.stiffness);
        for (WheelCollider* wheel : wheels)
        {
            // The curve is read, changed and set again, so only its stiffness differs between the
            // two cases.
            WheelFrictionCurve sideways = wheel->GetSidewaysFriction();
            sideways.stiffness = c.stiffness;
            wheel->SetSidewaysFriction(sideways);
        }
        // The tyre force grows with the load, so the car has to be standing on its springs before
        // it is pushed.
        Step(100);
        body->SetVelocity(Vector3f(3.0f, 0.0f, 0.0f));
        Step(50);
        if (c.stops)
            EXPECT_LT(std::fabs(body->GetVelocity().x), 0.05f);
        else
            EXPECT_GT(body->GetVelocity().x, 2.5f);
        // Both cases use the same car, so the speed left over from one must not reach the next.
        body->SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    }
}
} // namespace wheelcollidertest
