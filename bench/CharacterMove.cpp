// One frame of 100 character controllers, each moving once, through a scene of 500 static boxes (a floor and 499
// scattered blocks), in one run: the kit layer's capsule controllers (up, side and down sweeps through the scene's
// tree, per-shape filters, hit reports) against 100 of Bullet's own btKinematicCharacterControllers in a world of
// the same boxes, each handed the same walk per frame and stepped by the world's action update (its ghost pair
// caches refreshed by the world's collision pass, its own gravity instead of a downward motion). Both walk the
// same 200 frames first, so that every row measures controllers that stand on the floor among the blocks, and
// each prints its controller and box counts, how many controllers its own ground test found on the floor after
// the last frame and the controllers' mean centre height (1.08 on the floor, higher on blocks). Single-threaded;
// counts process CPU time. The ground tests are each side's own and count differently (Bullet's finds fewer
// controllers on the floor), so only the controllers and boxes are compared.

#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxController.h"
#include "PhysX/PxPhysics.h"
#include "bench/BenchmarkMain.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int kControllers = 100;
constexpr int kBoxes = 500;
constexpr int kWarmFrames = 200;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kRadius = 0.3f, kHeight = 1.4f, kSkin = 0.08f, kStepOffset = 0.3f;
constexpr float kArea = 40.0f;

struct Box
{
    float x, y, z, hx, hy, hz;
};

// The floor, then blocks from a fixed sequence, kept clear of the controllers' starting places.
std::vector<Box> MakeBoxes()
{
    std::vector<Box> boxes;
    boxes.push_back({0.0f, -0.5f, 0.0f, kArea, 0.5f, kArea});
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    while (int(boxes.size()) < kBoxes)
    {
        const Box box{(next() - 0.5f) * kArea * 1.8f, 0.0f, (next() - 0.5f) * kArea * 1.8f,
                      0.2f + next() * 0.6f,         0.1f + next() * 0.6f, 0.2f + next() * 0.6f};
        const float gx = std::round(box.x / 4.0f) * 4.0f, gz = std::round(box.z / 4.0f) * 4.0f;
        if (std::fabs(box.x - gx) < box.hx + 1.0f && std::fabs(box.z - gz) < box.hz + 1.0f)
            continue;
        boxes.push_back({box.x, box.hy, box.z, box.hx, box.hy, box.hz});
    }
    return boxes;
}

// Controllers start on a grid 4 apart around the origin.
void StartOf(int i, float& x, float& z)
{
    x = float(i % 10 - 5) * 4.0f;
    z = float(i / 10 - 5) * 4.0f;
}

// The walk of controller i in frame f: a slow circle, so that every controller keeps meeting blocks.
void WalkOf(int i, int frame, float& dx, float& dz)
{
    const float phase = float(i) * 0.7f + float(frame) * 0.01f;
    dx = std::cos(phase) * 0.05f;
    dz = std::sin(phase) * 0.05f;
}

physx::PxFilterFlags Shader(physx::PxFilterObjectAttributes, physx::PxFilterData, physx::PxFilterObjectAttributes,
                            physx::PxFilterData, physx::PxPairFlags& pairFlags, const void*, physx::PxU32)
{
    pairFlags = physx::PxPairFlags(physx::PxPairFlag::eCONTACT_DEFAULT);
    return physx::PxFilterFlags();
}

struct CountHits final : physx::PxUserControllerHitReport
{
    void onShapeHit(const physx::PxControllerShapeHit&) override { ++hits; }
    void onControllerHit(const physx::PxControllersHit&) override { ++hits; }
    void onObstacleHit(const physx::PxControllerObstacleHit&) override {}
    int64_t hits = 0;
};

void KitCharacterMove(benchmark::State& state)
{
    NovodexAllocator allocator;
    ErrorStream errors;
    physx::PxFoundation* foundation = PxCreateFoundation(physx::PX_FOUNDATION_VERSION, allocator, errors);
    physx::PxPhysics* physics = PxCreatePhysics(physx::PX_PHYSICS_VERSION, *foundation, physx::PxTolerancesScale());
    physx::PxMaterial* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
    physx::PxSceneDesc desc(physics->getTolerancesScale());
    desc.gravity = physx::PxVec3(0, -9.81f, 0);
    desc.filterShader = Shader;
    physx::PxScene* scene = physics->createScene(desc);
    std::vector<physx::PxRigidStatic*> statics;
    for (const Box& box : MakeBoxes())
    {
        physx::PxRigidStatic* actor = physics->createRigidStatic(physx::PxTransform(physx::PxVec3(box.x, box.y, box.z)));
        actor->createShape(physx::PxBoxGeometry(box.hx, box.hy, box.hz), *material);
        scene->addActor(*actor);
        statics.push_back(actor);
    }
    physx::PxControllerManager* manager = PxCreateControllerManager(*scene);
    CountHits report;
    std::vector<physx::PxController*> controllers;
    for (int i = 0; i < kControllers; ++i)
    {
        float x, z;
        StartOf(i, x, z);
        physx::PxCapsuleControllerDesc capsule;
        capsule.position = physx::PxExtendedVec3(x, kRadius + 0.5f * kHeight + kSkin + 0.01f, z);
        capsule.radius = kRadius;
        capsule.height = kHeight;
        capsule.contactOffset = kSkin;
        capsule.stepOffset = kStepOffset;
        capsule.slopeLimit = 0.7071f;
        capsule.material = material;
        capsule.reportCallback = &report;
        capsule.climbingMode = physx::PxCapsuleClimbingMode::eCONSTRAINED;
        controllers.push_back(manager->createController(capsule));
    }
    const physx::PxControllerFilters filters;
    int frame = 0;
    int grounded = 0;
    auto step = [&]() {
        grounded = 0;
        for (int i = 0; i < kControllers; ++i)
        {
            float dx, dz;
            WalkOf(i, frame, dx, dz);
            const physx::PxControllerCollisionFlags flags =
                controllers[size_t(i)]->move(physx::PxVec3(dx, -0.15f, dz), 0.001f, kFrame, filters);
            grounded += flags.isSet(physx::PxControllerCollisionFlag::eCOLLISION_DOWN) ? 1 : 0;
        }
        ++frame;
    };
    for (int i = 0; i < kWarmFrames; ++i)
        step();
    report.hits = 0;
    for (auto _ : state)
        step();
    state.SetItemsProcessed(state.iterations() * kControllers);
    state.counters["controllers"] = double(controllers.size());
    state.counters["boxes"] = double(scene->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC));
    state.counters["grounded"] = double(grounded);
    state.counters["hits/frame"] = double(report.hits) / double(state.iterations());
    double height = 0.0;
    for (const physx::PxController* controller : controllers)
        height += controller->getPosition().y;
    state.counters["mean y"] = height / double(controllers.size());
    manager->purgeControllers();
    manager->release();
    for (physx::PxRigidStatic* actor : statics)
        actor->release();
    scene->release();
    physics->release();
    foundation->release();
}

void BulletKinematicCharacterMove(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> boxes;
    for (const Box& box : MakeBoxes())
    {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(box.hx, box.hy, box.hz)));
        boxes.push_back(std::make_unique<btCollisionObject>());
        boxes.back()->setCollisionShape(shapes.back().get());
        boxes.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(box.x, box.y, box.z)));
        world.addCollisionObject(boxes.back().get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    btCapsuleShape capsule(kRadius, kHeight);
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
    for (int i = 0; i < kControllers; ++i)
    {
        float x, z;
        StartOf(i, x, z);
        ghosts.push_back(std::make_unique<btPairCachingGhostObject>());
        btPairCachingGhostObject& ghost = *ghosts.back();
        ghost.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(x, kRadius + 0.5f * kHeight + kSkin + 0.01f, z)));
        ghost.setCollisionShape(&capsule);
        ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        controllers.push_back(std::make_unique<btKinematicCharacterController>(&ghost, &capsule, kStepOffset));
        controllers.back()->setMaxSlope(btRadians(45.0f));
        world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        world.addAction(controllers.back().get());
    }
    int frame = 0;
    auto step = [&]() {
        for (int i = 0; i < kControllers; ++i)
        {
            float dx, dz;
            WalkOf(i, frame, dx, dz);
            controllers[size_t(i)]->setWalkDirection(btVector3(dx, 0.0f, dz));
        }
        world.stepSimulation(kFrame, 0);
        ++frame;
    };
    for (int i = 0; i < kWarmFrames; ++i)
        step();
    for (auto _ : state)
        step();
    int grounded = 0;
    for (const auto& controller : controllers)
        grounded += controller->onGround() ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * kControllers);
    state.counters["controllers"] = double(controllers.size());
    state.counters["boxes"] = double(boxes.size());
    state.counters["grounded"] = double(grounded);
    double height = 0.0;
    for (const auto& ghost : ghosts)
        height += ghost->getWorldTransform().getOrigin().y();
    state.counters["mean y"] = height / double(ghosts.size());
    for (const auto& controller : controllers)
        world.removeAction(controller.get());
    for (const auto& ghost : ghosts)
        world.removeCollisionObject(ghost.get());
    for (const auto& box : boxes)
        world.removeCollisionObject(box.get());
}
} // namespace

BENCHMARK(BulletKinematicCharacterMove)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitCharacterMove)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"BulletKinematicCharacterMove", "KitCharacterMove"}},
                     .same = {"boxes", "controllers", "items"}, .work = {"grounded"});
