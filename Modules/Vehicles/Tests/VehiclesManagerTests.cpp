// The vehicles manager: wheel slots in groups of four, moving the last vehicle into a freed index and stamping it
// again, the scene records and their ray buffers, the suspension rays' pre-filter, and a ground collider that
// goes from under a wheel.

#include "Modules/Vehicles/Tests/VehicleTestSupport.h"
#include "Modules/Vehicles/VehiclesManager.h"
#include "PhysX/PxVehicle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include <vector>

namespace vehiclesmanagertest
{
using namespace physx;
using vehicletest::VehicleTest;

class VehiclesManagerTest : public VehicleTest
{
protected:
    // The fixture owns the loose vehicles: a VehiclesManager stores only their pointers and leaves
    // them alive when a record goes, so they are freed here, ahead of the base fixture's own
    // teardown.
    void TearDown() override
    {
        for (PxVehicleNoDrive* vehicle : m_Loose)
            vehicle->free();
        m_Loose.clear();
        VehicleTest::TearDown();
    }
    // A vehicle on no actor, for the bookkeeping alone.
    PxVehicleNoDrive* Loose(int wheels)
    {
        // Only the wheel count is given. With no actor behind it, a vehicle that the manager moves
        // to another index has no Rigidbody to be told about it.
        m_Loose.push_back(PxVehicleNoDrive::allocate(PxU32(wheels)));
        return m_Loose.back();
    }
    int Handle() { return DefaultScene().GetHandle(); }
    // The high half of word2 holds the vehicle index plus one, so 0 means that the shape or ray
    // belongs to no vehicle.
    static uint32_t Stamp(const PxFilterData& data) { return data.word2 >> 16; }

    std::vector<PxVehicleNoDrive*> m_Loose;
};

// Each vehicle takes its wheel count rounded up to a multiple of four: 3 wheels take 4 slots, 5
// take 8 and 4 take 4, which gives the running totals 4, 12 and 16.
TEST_F(VehiclesManagerTest, WheelSlotsCountEachVehicleInGroupsOfFour)
{
    Manager();
    // A manager local to the test, so its record holds just the vehicles added below and the
    // indices start at 0.
    VehiclesManager manager;
    PxVehicleNoDrive* three = Loose(3);
    PxVehicleNoDrive* five = Loose(5);
    PxVehicleNoDrive* four = Loose(4);
    EXPECT_EQ(0, manager.AddVehicle(Handle(), three, 3, nullptr));
    EXPECT_EQ(4, manager.FindScene(Handle())->wheelSlots);
    EXPECT_EQ(1, manager.AddVehicle(Handle(), five, 5, nullptr));
    EXPECT_EQ(12, manager.FindScene(Handle())->wheelSlots);
    EXPECT_EQ(2, manager.AddVehicle(Handle(), four, 4, nullptr));
    EXPECT_EQ(16, manager.FindScene(Handle())->wheelSlots);
    // Taking out the 5 wheels must give back the 8 slots they took: 16 - 5 = 11, rounded down to
    // 8.
    manager.RemoveVehicle(Handle(), five, 1);
    const VehiclesManager::SceneVehicles* record = manager.FindScene(Handle());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(8, record->wheelSlots);
    ASSERT_EQ(2u, record->vehicles.size());
    EXPECT_EQ(four, record->vehicles[1]) << "the last vehicle moved into the freed index";
    EXPECT_EQ(three, record->vehicles[0]);
}

TEST_F(VehiclesManagerTest, ARecordGoesWithItsLastVehicleAndItsBufferGrowsWithTheWheels)
{
    Manager();
    VehiclesManager manager;
    PxVehicleNoDrive* only = Loose(4);
    manager.AddVehicle(Handle(), only, 4, nullptr);
    ASSERT_NE(nullptr, manager.FindScene(Handle()));
    // The first vehicle of a scene brings a buffer for 128 rays, whatever its wheel count.
    EXPECT_EQ(128, manager.FindScene(Handle())->raycastBuffer->capacity);
    EXPECT_TRUE(manager.HasVehicles(Handle()));
    manager.RemoveVehicle(Handle(), only, 0);
    EXPECT_EQ(nullptr, manager.FindScene(Handle()));
    EXPECT_FALSE(manager.HasVehicles(Handle()));

    // 35 vehicles of 4 wheels need 140 slots, which is more than the first buffer holds. Adding
    // them does not enlarge it; that waits for the update.
    for (int i = 0; i < 35; ++i)
        manager.AddVehicle(Handle(), Loose(4), 4, nullptr);
    const VehiclesManager::SceneVehicles* record = manager.FindScene(Handle());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(140, record->wheelSlots);
    EXPECT_EQ(128, record->raycastBuffer->capacity) << "a new record starts at 128";
    manager.UpdateVehicles(Handle(), kStep);
    // The update replaces a buffer that is too small with one for the slots in use plus 32 spare
    // rays: 140 + 32 = 172.
    EXPECT_EQ(172, record->raycastBuffer->capacity);
    EXPECT_NE(nullptr, record->batchQuery);
    // Going from the last index down means that no vehicle is moved, so index i still names the
    // vehicle read from it. The record lives until the removal at index 0, which deletes it.
    for (int i = 34; i >= 0; --i)
        manager.RemoveVehicle(Handle(), static_cast<PxVehicleNoDrive*>(record->vehicles[size_t(i)]), i);
    EXPECT_EQ(nullptr, manager.FindScene(Handle()));
}

TEST_F(VehiclesManagerTest, TheLastVehicleMovesIntoAFreedIndexAndIsStampedAgainAtTheNextUpdate)
{
    ASSERT_NE(nullptr, GetIVehicles());
    MakeGround();
    std::vector<Rigidbody*> bodies;
    std::vector<std::vector<WheelCollider*>> wheels;
    for (int i = 0; i < 3; ++i)
    {
        bodies.push_back(&MakeBody(Vector3f(float(i) * 6.0f, 2.0f, 0.0f)));
        wheels.push_back(AddFourWheels(*bodies.back()));
        EXPECT_EQ(i, bodies.back()->GetVehicleIndex());
    }
    // The stamps are written by an update, so one step is needed before they can be read.
    Step();
    Rigidbody& moved = *bodies[2];
    const PxShape* shape = moved.GetGameObject().QueryComponent<BoxCollider>()->GetShape();
    EXPECT_EQ(3u, Stamp(shape->getQueryFilterData()));

    // When its last wheel goes, body 0 loses its vehicle and index 0 becomes free. The vehicle of
    // body 2 moves there at once, but its shapes keep the old stamp 2 + 1 = 3 until the next step.
    for (WheelCollider* wheel : wheels[0])
        DestroyObjectHighLevel(wheel);
    EXPECT_EQ(0, moved.GetVehicleIndex());
    EXPECT_EQ(3u, Stamp(shape->getQueryFilterData())) << "stamped at the next update, not before";
    Step();
    EXPECT_EQ(1u, Stamp(shape->getQueryFilterData()));
    // The rays must carry the same stamp as the body's shapes, or the suspension rays would hit
    // the vehicle's own body.
    for (PxU32 w = 0; w < 4; ++w)
        EXPECT_EQ(1u, Stamp(moved.GetVehicle()->mWheelsSimData.getSceneQueryFilterData(w)));
    // Only the last vehicle moves; the one in the middle keeps its index.
    EXPECT_EQ(1, bodies[1]->GetVehicleIndex());
}

TEST_F(VehiclesManagerTest, ASuspensionRaySkipsItsVehicleTriggersAndWhatTheWheelDoesNotCollideWith)
{
    MakeGround();
    Rigidbody& body = MakeBody(Vector3f(0.0f, 5.0f, 0.0f));
    WheelCollider& wheel = AddWheel(body, Vector3f(0.0f, -0.3f, 0.0f));
    GameObject& otherObject = MakeObject("other");
    BoxCollider& other = AddComponent<BoxCollider>(otherObject);
    GameObject& triggerObject = MakeObject("trigger");
    BoxCollider& trigger = AddComponent<BoxCollider>(triggerObject);
    trigger.SetIsTrigger(true);

    const PxFilterData ray = body.GetVehicle()->mWheelsSimData.getSceneQueryFilterData(0);
    ASSERT_EQ(1u, Stamp(ray));
    uint32_t low, high;
    // The wheel's pointer is split over word1 and word3, from which the pre-filter gets the
    // collider back.
    Collider::ColliderToFilterWords(&wheel, low, high);
    EXPECT_EQ(low, ray.word1);
    EXPECT_EQ(high, ray.word3);
    // Builds the filter data a shape would carry, with a chosen layer and word2, so that each case
    // changes one thing without a step of the scene.
    auto words = [](BoxCollider& collider, uint32_t layer, uint32_t word2) {
        uint32_t a, b;
        Collider::ColliderToFilterWords(&collider, a, b);
        return PxFilterData(layer, a, word2, b);
    };
    const int kFarLayer = 9;
    Manager().IgnoreLayerCollision(0, kFarLayer, true);
    struct Case
    {
        const char* what;
        PxFilterData query, object;
        PxQueryHitType::Enum expected;
    };
    // The ray carries stamp 1. An object stamped 1 is its own vehicle and is passed, one stamped 2
    // blocks, and one stamped 0 belongs to no vehicle and blocks too.
    const Case cases[] = {
        {"another shape", ray, words(other, 0, 0), PxQueryHitType::eBLOCK},
        {"its own vehicle", ray, words(other, 0, 1u << 16), PxQueryHitType::eNONE},
        {"another vehicle", ray, words(other, 0, 2u << 16), PxQueryHitType::eBLOCK},
        {"a ray of no collider", PxFilterData(0, 0, 1u << 16, 0), words(other, 0, 0), PxQueryHitType::eNONE},
        {"a trigger", ray, words(trigger, 0, 0), PxQueryHitType::eNONE},
        {"a layer apart", ray, words(other, kFarLayer, 0), PxQueryHitType::eNONE},
        {"collision off", ray, words(other, 0, PhysicsFilterWords::kCollisionOff), PxQueryHitType::eNONE},
    };
    for (const Case& c : cases)
    {
        PxHitFlags flags;
        EXPECT_EQ(c.expected, VehicleRaycastPreFilter(c.query, c.object, nullptr, 0, flags)) << c.what;
    }
    // Set last, because from here on the pair stays ignored and the blocking cases above would
    // fail.
    Manager().IgnoreCollision(&wheel, &other, true);
    PxHitFlags flags;
    EXPECT_EQ(PxQueryHitType::eNONE, VehicleRaycastPreFilter(ray, words(other, 0, 0), nullptr, 0, flags))
        << "ignored with the wheel";
}

// The whole way: boxes right under the wheel that the ray must pass, the ground below them.
TEST_F(VehiclesManagerTest, TheRaysPassWhatThePreFilterRefuses)
{
    BoxCollider& ground = MakeGround();
    Rigidbody& body = MakeBody(Vector3f(0.0f, kRestHeight, 0.0f));
    // Kinematic, so that the body stays at this height and the ray starts from a known place.
    body.SetIsKinematic(true);
    AddWheel(body, Vector3f(0.0f, -0.3f, 0.0f));
    GameObject& triggerObject = MakeObject("trigger");
    triggerObject.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.1f, 0.0f));
    BoxCollider& trigger = AddComponent<BoxCollider>(triggerObject);
    // The box is 0.1 high around y = 0.1, so it fills 0.05 to 0.15, between the wheel and the
    // ground.
    trigger.SetSize(Vector3f(1.0f, 0.1f, 1.0f));
    trigger.SetIsTrigger(true);
    Step();
    const PxWheelQueryResult& result = body.GetWheelQueryResults()[0];
    EXPECT_FALSE(result.isInAir);
    EXPECT_EQ(ground.GetShape(), result.tireContactShape);
}

TEST_F(VehiclesManagerTest, AColliderThatGoesLeavesItsWheelsInTheAir)
{
    BoxCollider& ground = MakeGround();
    Rigidbody& body = MakeBody(Vector3f(0.0f, kRestHeight, 0.0f));
    std::vector<WheelCollider*> wheels = AddFourWheels(body);
    Step();
    // The pointer is taken once and read again after the ground has gone, with no step in between:
    // the results must be cleared by the removal itself, not by the next update.
    const PxWheelQueryResult* results = body.GetWheelQueryResults();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(ground.GetShape(), results[i].tireContactShape);
    DestroyObjectHighLevel(&ground);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(results[i].isInAir);
        EXPECT_EQ(nullptr, results[i].tireContactShape);
        EXPECT_EQ(nullptr, results[i].tireContactActor);
    }
}
} // namespace vehiclesmanagertest
