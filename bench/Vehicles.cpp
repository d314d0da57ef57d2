// One physics step's vehicle work for 50 four-wheeled cars resting on a ground box, in one run: the kit layer's
// suspension rays of all cars through one batch query, then its vehicle update (suspension from the springs and
// sprung masses, the engine's tyre function on the wheels' friction curves, the wheel spin, in sub-steps),
// against Bullet's own btRaycastVehicle on the same bodies of the same kit world, each car updated with its
// default raycaster (a world ray test per wheel) and its own suspension and friction. Neither side steps the
// world: after each update the bodies' velocities go back to rest, so every iteration finds every wheel on the
// ground, and both rows print how many wheels touched it at their last update.

#include "Modules/Physics/PhysXGlue.h"
#include "Modules/Vehicles/WheelCollider.h"
#include "PhysX/PxScene.h"
#include "PhysX/PxVehicle.h"
#include "bench/BenchmarkMain.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <memory>
#include <vector>

namespace
{
using namespace physx;

constexpr int kCars = 50;
constexpr int kWheels = 4;
constexpr float kStep = 0.02f;
constexpr float kMass = 1500.0f;
constexpr float kRadius = 0.4f;
constexpr float kTravel = 0.3f;
// The body rests with its wheels' tops 0.3 below its centre, the wheels half-way along their travel.
constexpr float kRestHeight = kRadius + 0.5f * kTravel + 0.3f;
const PxVec3 kWheelTops[kWheels] = {PxVec3(-0.9f, -0.3f, 1.4f), PxVec3(0.9f, -0.3f, 1.4f),
                                    PxVec3(-0.9f, -0.3f, -1.4f), PxVec3(0.9f, -0.3f, -1.4f)};
const WheelFrictionCurve kCurves[2] = {{0.4f, 1.0f, 0.8f, 0.5f, 1.0f}, {0.2f, 1.0f, 0.5f, 0.75f, 1.0f}};

PxFilterFlags Shader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                     PxPairFlags& pairFlags, const void*, PxU32)
{
    pairFlags = PxPairFlags(PxPairFlag::eCONTACT_DEFAULT);
    return PxFilterFlags();
}

// A ray never meets its own car: the upper 16 bits of word 2 name the car.
PxQueryHitType::Enum OtherCarsOnly(PxFilterData query, PxFilterData object, const void*, PxU32, PxHitFlags&)
{
    return (query.word2 >> 16) != 0 && (query.word2 >> 16) == (object.word2 >> 16) ? PxQueryHitType::eNONE
                                                                                   : PxQueryHitType::eBLOCK;
}

// A kit scene with a ground box and 50 box bodies at rest height in a row, apart.
struct Cars
{
    Cars()
    {
        foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        material = physics->createMaterial(0.5f, 0.5f, 0);
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        desc.filterShader = Shader;
        scene = physics->createScene(desc);
        ground = physics->createRigidStatic(PxTransform(PxVec3(0, -0.5f, 0)));
        ground->createShape(PxBoxGeometry(200, 0.5f, 20), *material);
        scene->addActor(*ground);
        for (int i = 0; i < kCars; ++i)
        {
            PxRigidDynamic* body =
                physics->createRigidDynamic(PxTransform(PxVec3(float(i - kCars / 2) * 4.0f, kRestHeight, 0)));
            PxShape* shape = body->createShape(PxBoxGeometry(1.0f, 0.25f, 2.0f), *material);
            shape->setQueryFilterData(PxFilterData(0, 0, uint32_t(i + 1) << 16, 0));
            PxRigidBodyExt::setMassAndUpdateInertia(*body, kMass);
            scene->addActor(*body);
            bodies.push_back(body);
        }
    }
    ~Cars()
    {
        for (PxRigidDynamic* body : bodies)
            body->release();
        ground->release();
        scene->release();
        material->release();
        physics->release();
        foundation->release();
    }
    btRigidBody& Bullet(int i) { return *static_cast<kit::RigidDynamic*>(bodies[size_t(i)])->core.body; }
    // Every body back at rest, so that the next update finds the same cars.
    void Rest()
    {
        for (int i = 0; i < kCars; ++i)
        {
            Bullet(i).setLinearVelocity(btVector3(0, 0, 0));
            Bullet(i).setAngularVelocity(btVector3(0, 0, 0));
        }
    }

    NovodexAllocator allocator;
    ErrorStream errors;
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxMaterial* material = nullptr;
    PxScene* scene = nullptr;
    PxRigidStatic* ground = nullptr;
    std::vector<PxRigidDynamic*> bodies;
};

void KitVehicles(benchmark::State& state)
{
    Cars cars;
    std::vector<PxVehicleNoDrive*> vehicles;
    std::vector<PxVehicleWheels*> wheels;
    std::vector<PxWheelQueryResult> results(size_t(kCars * kWheels));
    std::vector<PxVehicleWheelQueryResult> perCar(kCars);
    PxVehicleWheelsSimData* data = PxVehicleWheelsSimData::allocate(kWheels);
    PxReal sprung[kWheels];
    PxVec3 centres[kWheels];
    for (int w = 0; w < kWheels; ++w)
        centres[w] = kWheelTops[w] + PxVec3(0, -0.5f * kTravel, 0);
    PxVehicleComputeSprungMasses(kWheels, centres, PxVec3(0, 0, 0), kMass, 1, sprung);
    for (int i = 0; i < kCars; ++i)
    {
        for (PxU32 w = 0; w < kWheels; ++w)
        {
            data->enableWheel(w);
            PxVehicleSuspensionData suspension;
            suspension.mSpringStrength = 35000;
            suspension.mSpringDamperRate = 4500;
            suspension.mMaxCompression = suspension.mMaxDroop = 0.5f * kTravel;
            suspension.mSprungMass = sprung[w];
            data->setSuspensionData(w, suspension);
            PxVehicleWheelData wheel;
            wheel.mRadius = kRadius;
            wheel.mMOI = kRadius * kRadius * wheel.mMass * 0.5f;
            data->setWheelData(w, wheel);
            data->setSuspTravelDirection(w, PxVec3(0, -1, 0));
            data->setWheelCentreOffset(w, centres[w]);
            data->setSuspForceAppPointOffset(w, centres[w] + PxVec3(0, -kRadius, 0));
            data->setTireForceAppPointOffset(w, centres[w] + PxVec3(0, -kRadius, 0));
            data->setSceneQueryFilterData(w, PxFilterData(0, 1, uint32_t(i + 1) << 16, 0));
        }
        data->setSubStepCount(5.0f, 5, 1);
        PxVehicleNoDrive* vehicle = PxVehicleNoDrive::allocate(kWheels);
        vehicle->setup(cars.physics, cars.bodies[size_t(i)], *data);
        vehicle->setToRestState();
        vehicle->mWheelsDynData.setTireForceShaderFunction(&ComputeWheelTireForce);
        for (PxU32 w = 0; w < kWheels; ++w)
            vehicle->mWheelsDynData.setTireForceShaderData(w, kCurves);
        vehicles.push_back(vehicle);
        wheels.push_back(vehicle);
        perCar[size_t(i)].wheelQueryResults = &results[size_t(i * kWheels)];
        perCar[size_t(i)].nbWheelQueryResults = kWheels;
    }
    data->free();
    const PxU32 capacity = kCars * kWheels + 32;
    std::vector<PxRaycastQueryResult> rays(capacity);
    std::vector<PxRaycastHit> hits(capacity);
    PxBatchQueryDesc desc(capacity, 0, 0);
    desc.preFilterShader = &OtherCarsOnly;
    desc.queryMemory.userRaycastResultBuffer = rays.data();
    desc.queryMemory.userRaycastTouchBuffer = hits.data();
    desc.queryMemory.raycastTouchBufferSize = capacity;
    PxBatchQuery* batch = PxCreateBatchQuery(*cars.scene, desc);
    PxVehicleDrivableSurfaceToTireFrictionPairs* pairs = PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
    const PxMaterial* materials[1] = {nullptr};
    const PxVehicleDrivableSurfaceType types[1] = {0};
    pairs->setup(1, 1, materials, types);
    const PxVec3 gravity = cars.scene->getGravity();
    for (auto _ : state)
    {
        PxVehicleSuspensionRaycasts(batch, kCars, wheels.data(), capacity, rays.data());
        PxVehicleUpdates(kStep, gravity, *pairs, kCars, wheels.data(), perCar.data());
        cars.Rest();
    }
    int grounded = 0;
    for (const PxWheelQueryResult& result : results)
        grounded += result.isInAir ? 0 : 1;
    state.SetItemsProcessed(state.iterations());
    state.counters["cars"] = double(kCars);
    state.counters["grounded"] = double(grounded);
    pairs->release();
    batch->release();
    for (PxVehicleNoDrive* vehicle : vehicles)
        vehicle->free();
}

void BulletVehicles(benchmark::State& state)
{
    Cars cars;
    btDiscreteDynamicsWorld& world = static_cast<kit::Scene*>(cars.scene)->World();
    btDefaultVehicleRaycaster raycaster(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    // Bullet scales its spring by the chassis mass: the same rate per kilogram of the body's share.
    tuning.m_suspensionStiffness = 35000.0f / (kMass / kWheels);
    tuning.m_maxSuspensionTravelCm = 0.5f * kTravel * 100.0f;
    tuning.m_maxSuspensionForce = 1e6f;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    for (int i = 0; i < kCars; ++i)
    {
        vehicles.push_back(std::make_unique<btRaycastVehicle>(tuning, &cars.Bullet(i), &raycaster));
        vehicles.back()->setCoordinateSystem(0, 1, 2);
        for (const PxVec3& top : kWheelTops)
            vehicles.back()->addWheel(btVector3(top.x, top.y, top.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                      kTravel, kRadius, tuning, top.z > 0);
    }
    for (auto _ : state)
    {
        for (auto& vehicle : vehicles)
            vehicle->updateVehicle(kStep);
        cars.Rest();
    }
    int grounded = 0;
    for (auto& vehicle : vehicles)
        for (int w = 0; w < vehicle->getNumWheels(); ++w)
            grounded += vehicle->getWheelInfo(w).m_raycastInfo.m_isInContact ? 1 : 0;
    state.SetItemsProcessed(state.iterations());
    state.counters["cars"] = double(kCars);
    state.counters["grounded"] = double(grounded);
}
} // namespace

BENCHMARK(BulletVehicles)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitVehicles)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"BulletVehicles", "KitVehicles"}}, .same = {"cars", "grounded", "items"});
