// The kit's vehicle library and batch queries: sprung masses, the pre-filter shader as the only filter of a
// batch, rays that keep their places, vehicle sizes, and disabled wheels that cast no ray.

#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxBatchQuery.h"
#include "PhysX/PxPhysics.h"
#include "PhysX/PxVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kitvehicletest
{
using namespace physx;

PxFilterFlags PlainShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                          PxPairFlags& pairFlags, const void*, PxU32)
{
    pairFlags = PxPairFlags(PxPairFlag::eCONTACT_DEFAULT);
    return PxFilterFlags();
}

// Shapes whose query word 0 is 7 are passed.
PxQueryHitType::Enum SkipSevens(PxFilterData, PxFilterData object, const void*, PxU32, PxHitFlags&)
{
    // eNONE lets the ray go on as if the shape were absent, and eBLOCK stops it there. The ray's
    // own filter data is left unnamed and has no say.
    return object.word0 == 7 ? PxQueryHitType::eNONE : PxQueryHitType::eBLOCK;
}

// Builds a fresh foundation, physics, material and scene for each test. Actors pushed into the
// list belong to TearDown, so a test must not release them itself; batches, vehicles and friction
// pairs are not tracked and each test frees its own.
class KitVehicleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        material = physics->createMaterial(0.5f, 0.5f, 0);
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        desc.filterShader = PlainShader;
        scene = physics->createScene(desc);
    }
    void TearDown() override
    {
        // The order is the reverse of creation: actors go while their scene is alive, then the
        // scene, then the physics object that made both, and last the foundation.
        for (PxRigidActor* actor : actors)
            actor->release();
        scene->release();
        physics->release();
        foundation->release();
    }
    // A box whose top is at y `top`, with query word 0 of the given value.
    PxRigidStatic* Slab(float top, uint32_t word0)
    {
        PxRigidStatic* slab = physics->createRigidStatic(PxTransform(PxVec3(0, top - 0.5f, 0)));
        PxShape* shape = slab->createShape(PxBoxGeometry(10, 0.5f, 10), *material);
        shape->setQueryFilterData(PxFilterData(word0, 0, 0, 0));
        scene->addActor(*slab);
        actors.push_back(slab);
        return slab;
    }

    NovodexAllocator allocator;
    ErrorStream errors;
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxMaterial* material = nullptr;
    PxScene* scene = nullptr;
    std::vector<PxRigidActor*> actors;
};

TEST_F(KitVehicleTest, SprungMassesBalanceTheBodyAboutItsCentreOfMass)
{
    struct Case
    {
        const char* what;
        std::vector<PxVec3> points;
        std::vector<float> masses;
    };
    // Expected masses add up to 1000 in each row and, where there is more than one point, mass
    // times horizontal offset cancels about the origin. Uneven line: 750 * 1 = 250 * 3. All to one
    // side: 2000 - 1000 = 1000 and 2000 * 1 - 1000 * 2 = 0, which needs a negative mass. A lone
    // point cannot balance and takes the whole load.
    const Case cases[] = {
        {"four corners", {{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}}, {250, 250, 250, 250}},
        {"two in front, one behind", {{-1, 0, 1}, {1, 0, 1}, {0, 0, -1}}, {250, 250, 500}},
        {"one line, uneven", {{0, 0, 1}, {0, 0, -3}}, {750, 250}},
        {"height does not count", {{-1, 5, 0}, {1, -2, 0}}, {500, 500}},
        {"alone", {{3, 0, 3}}, {1000}},
        {"all to one side", {{0, 0, 1}, {0, 0, 2}}, {2000, -1000}},
    };
    for (const Case& c : cases)
    {
        std::vector<PxReal> masses(c.points.size(), 0.0f);
        // The 1 picks y as the gravity axis, which is why the heights 5 and -2 in one case must
        // not alter the split.
        PxVehicleComputeSprungMasses(PxU32(c.points.size()), c.points.data(), PxVec3(0, 0, 0), 1000.0f, 1,
                                     masses.data());
        for (size_t i = 0; i < masses.size(); ++i)
            EXPECT_NEAR(c.masses[i], masses[i], 0.05f) << c.what << " " << i;
    }
}

TEST_F(KitVehicleTest, TheBatchsShaderAloneDecidesAndEveryRayKeepsItsPlace)
{
    // Word 0 of the ray and of the ground share no bit: the scene's own word test would drop the ground.
    Slab(0.0f, 1);
    // This slab spans y 1 to 2, so a ray from y 5 would stop at distance 3 if the shader did not
    // pass it; the ground behind it is at 5.
    Slab(2.0f, 7);
    PxRaycastQueryResult results[3];
    PxRaycastHit hits[3];
    PxBatchQueryDesc desc(3, 0, 0);
    desc.preFilterShader = &SkipSevens;
    desc.queryMemory.userRaycastResultBuffer = results;
    desc.queryMemory.userRaycastTouchBuffer = hits;
    desc.queryMemory.raycastTouchBufferSize = 3;
    PxBatchQuery* batch = PxCreateBatchQuery(*scene, desc);
    ASSERT_NE(nullptr, batch);
    // ePREFILTER is not among the flags, yet the test expects the batch's shader to run.
    const PxQueryFilterData filter(PxFilterData(2, 0, 0, 0), PxQueryFlags(PxQueryFlag::eSTATIC) | PxQueryFlag::eDYNAMIC);
    int marks[3];
    batch->raycast(PxVec3(0, 5, 0), PxVec3(0, -1, 0), 10, 0, PxHitFlags(PxHitFlag::eDEFAULT), filter, &marks[0]);
    // An unusable origin must still take up slot 1, with a successful status and no hit. If it
    // were skipped, the third ray would land there and results matched by position would be wrong.
    batch->raycast(PxVec3(NAN, 5, 0), PxVec3(0, -1, 0), 10, 0, PxHitFlags(PxHitFlag::eDEFAULT), filter, &marks[1]);
    batch->raycast(PxVec3(1, 5, 0), PxVec3(0, -1, 0), 10, 0, PxHitFlags(PxHitFlag::eDEFAULT), filter, &marks[2]);
    // Beyond the buffer: dropped.
    batch->raycast(PxVec3(2, 5, 0), PxVec3(0, -1, 0), 10, 0, PxHitFlags(PxHitFlag::eDEFAULT), filter, nullptr);
    batch->execute();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(&marks[i], results[i].userData) << i;
        EXPECT_EQ(PxBatchQueryStatus::eSUCCESS, results[i].queryStatus) << i;
    }
    ASSERT_TRUE(results[0].hasBlock);
    EXPECT_NEAR(5.0f, results[0].block.distance, 1e-4f) << "through the slab of sevens onto the ground";
    EXPECT_FALSE(results[1].hasBlock) << "a ray from no point meets nothing";
    ASSERT_TRUE(results[2].hasBlock);
    EXPECT_NEAR(5.0f, results[2].block.distance, 1e-4f);
    batch->release();
}

TEST_F(KitVehicleTest, AVehicleHasOneToTwentyWheelsAllDisabledAtFirst)
{
    // Twenty wheels is the largest count accepted; 0 and 21 give null rather than a vehicle.
    EXPECT_EQ(nullptr, PxVehicleNoDrive::allocate(0));
    EXPECT_EQ(nullptr, PxVehicleNoDrive::allocate(21));
    PxVehicleNoDrive* vehicle = PxVehicleNoDrive::allocate(20);
    ASSERT_NE(nullptr, vehicle);
    EXPECT_EQ(20u, vehicle->getNbWheels());
    for (PxU32 i = 0; i < 20; ++i)
        EXPECT_TRUE(vehicle->mWheelsSimData.getIsWheelDisabled(i));
    EXPECT_TRUE(vehicle->mWheelsSimData.getIsWheelDisabled(20)) << "no wheel past the last";
    EXPECT_EQ(nullptr, vehicle->getRigidDynamicActor());
    vehicle->free();
}

TEST_F(KitVehicleTest, OnlyEnabledWheelsCastRaysAndOnlyGroundedOnesPush)
{
    Slab(0.0f, 1);
    PxRigidDynamic* body = physics->createRigidDynamic(PxTransform(PxVec3(0, 1, 0)));
    body->createShape(PxBoxGeometry(0.5f, 0.1f, 0.5f), *material);
    scene->addActor(*body);
    actors.push_back(body);
    PxVehicleWheelsSimData* data = PxVehicleWheelsSimData::allocate(2);
    for (PxU32 w = 0; w < 2; ++w)
    {
        PxVehicleSuspensionData suspension;
        suspension.mSpringStrength = 1000;
        suspension.mMaxCompression = suspension.mMaxDroop = 0.2f;
        // Only one wheel will be enabled, so it alone carries the whole body; splitting the mass
        // over both would halve the expected spring force.
        suspension.mSprungMass = body->getMass();
        data->setSuspensionData(w, suspension);
        PxVehicleWheelData wheel;
        wheel.mRadius = 0.5f;
        wheel.mMOI = 2.5f;
        data->setWheelData(w, wheel);
        // At rest the wheel centre is at y 1 - 0.5 = 0.5, so with radius 0.5 the wheel just
        // touches the ground at y 0.
        data->setWheelCentreOffset(w, PxVec3(0, -0.5f, 0));
        data->setSuspForceAppPointOffset(w, PxVec3(0, -1, 0));
        data->setTireForceAppPointOffset(w, PxVec3(0, -1, 0));
        data->setSceneQueryFilterData(w, PxFilterData(0, 1, 0, 0));
    }
    // Enabling the second wheel rather than the first tells ray order from wheel order: its ray
    // must land in slot 0, while its result is read from index 1.
    data->enableWheel(1);
    PxVehicleNoDrive* vehicle = PxVehicleNoDrive::allocate(2);
    vehicle->setup(physics, body, *data);
    // The data is freed before the vehicle is first used, so the vehicle must not depend on it
    // after setup.
    data->free();
    PxRaycastQueryResult rays[4];
    PxRaycastHit hits[4];
    PxBatchQueryDesc desc(4, 0, 0);
    desc.queryMemory.userRaycastResultBuffer = rays;
    desc.queryMemory.userRaycastTouchBuffer = hits;
    desc.queryMemory.raycastTouchBufferSize = 4;
    PxBatchQuery* batch = PxCreateBatchQuery(*scene, desc);
    PxVehicleDrivableSurfaceToTireFrictionPairs* pairs = PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
    PxVehicleWheels* vehicles[1] = {vehicle};
    PxWheelQueryResult results[2];
    PxVehicleWheelQueryResult perVehicle;
    perVehicle.wheelQueryResults = results;
    perVehicle.nbWheelQueryResults = 2;
    int marker = 0;
    rays[1].userData = &marker;
    // The test never executes the batch itself, so this call must both queue the rays and run
    // them. The array passed is the one the batch writes its results to.
    PxVehicleSuspensionRaycasts(batch, 1, vehicles, 4, rays);
    EXPECT_EQ(vehicle, rays[0].userData) << "the enabled wheel's ray comes first";
    EXPECT_EQ(&marker, rays[1].userData) << "the disabled wheel casts none";
    // The ray starts at the top of the travel (0.3 below the body at y 1) and meets the ground 0.7 below it.
    ASSERT_TRUE(rays[0].hasBlock);
    EXPECT_NEAR(0.7f, rays[0].block.distance, 1e-4f);
    // Applies the suspension force for one 0.02 s step without stepping the scene, so the body
    // ends with an upward speed of 9.81 * 0.02 = 0.1962 that gravity has not yet taken back.
    PxVehicleUpdates(0.02f, scene->getGravity(), *pairs, 1, vehicles, &perVehicle);
    EXPECT_TRUE(results[0].isInAir);
    EXPECT_FALSE(results[1].isInAir);
    // The wheel centre sits 0.7 - 0.5 below the top: compressed by 0.2 - 0.2 = 0 past its rest.
    EXPECT_NEAR(0.0f, results[1].suspJounce, 1e-4f);
    // With zero jounce the spring adds nothing to the rest load, leaving sprung mass times 9.81,
    // here the body's full weight.
    EXPECT_NEAR(body->getMass() * 9.81f, results[1].suspSpringForce, 0.05f);
    // The rest load lifts by what the world's gravity takes back in its step.
    EXPECT_NEAR(9.81f * 0.02f, body->getLinearVelocity().y, 1e-4f);
    pairs->release();
    batch->release();
    vehicle->free();
}
} // namespace kitvehicletest
