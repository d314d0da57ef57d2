// One 3D physics step of 1,000 dynamic boxes settling on a static ground, in one run: through the kit layer
// (the step as a kit task on the engine's job dispatcher, the completion task's wait, touch events made and
// delivered) against Bullet's own btDiscreteDynamicsWorld::stepSimulation of the same boxes, ground and solver
// iterations without the layer. Both start from the same stack, settled 50 steps first, and print the touching
// pairs of their last step. Counts process CPU time: the kit step runs on a job worker.
//
// The same boxes as rigid-body game objects, each with a box collider, go through the physics manager's step:
// the transform sync, the kit step and the write-back of every body's pose to its transform, beside the same
// Bullet world. No box falls asleep in any row (a sleeping box costs next to nothing), and every row prints how
// many were awake at its last step.
//
// Beside them, the physics manager's step of the empty default scene: the transform sync, the statistics query
// that finds nothing to step and the flush of the pending messages. It brings the engine's object model up,
// which starts the physics module with its own kit foundation, so it runs after the two kit rows.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CompletionTask.h"
#include "Modules/Physics/PhysXGlue.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxPhysics.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kBoxes = 1000;
constexpr float kStep = 0.02f;
constexpr int kSettle = 50;
constexpr int kIterations = 10;

// Ten layers of 10 x 10 boxes, a little apart.
physx::PxVec3 BoxPosition(int i)
{
    return physx::PxVec3(float(i % 10) * 1.1f - 5.0f, 0.5f + float(i / 100) * 1.05f, float((i / 10) % 10) * 1.1f - 5.0f);
}

struct Counter final : physx::PxSimulationEventCallback
{
    void onConstraintBreak(physx::PxConstraintInfo*, physx::PxU32) override {}
    void onWake(physx::PxActor**, physx::PxU32) override {}
    void onSleep(physx::PxActor**, physx::PxU32) override {}
    void onAdvance(const physx::PxRigidActor* const*, const physx::PxTransform*, physx::PxU32) override {}
    void onContact(const physx::PxContactPairHeader&, const physx::PxContactPair* pairs, physx::PxU32 count) override
    {
        for (physx::PxU32 i = 0; i < count; ++i)
            touching += pairs[i].events.isSet(physx::PxPairFlag::eNOTIFY_TOUCH_LOST) ? 0 : 1;
    }
    void onTrigger(physx::PxTriggerPair*, physx::PxU32) override {}
    int touching = 0;
};

physx::PxFilterFlags Shader(physx::PxFilterObjectAttributes, physx::PxFilterData, physx::PxFilterObjectAttributes,
                            physx::PxFilterData, physx::PxPairFlags& pairFlags, const void*, physx::PxU32)
{
    pairFlags = physx::PxPairFlags(physx::PxPairFlag::eCONTACT_DEFAULT) | physx::PxPairFlag::eNOTIFY_TOUCH_FOUND |
                physx::PxPairFlag::eNOTIFY_TOUCH_PERSISTS | physx::PxPairFlag::eNOTIFY_TOUCH_LOST |
                physx::PxPairFlag::eNOTIFY_CONTACT_POINTS;
    return physx::PxFilterFlags();
}

void KitStep(benchmark::State& state)
{
    JobQueue::CreateGlobal("Bench", "Worker", 2);
    NovodexAllocator allocator;
    ErrorStream errors;
    PhysxJobDispatcher dispatcher;
    physx::PxFoundation* foundation = PxCreateFoundation(physx::PX_FOUNDATION_VERSION, allocator, errors);
    physx::PxPhysics* physics = PxCreatePhysics(physx::PX_PHYSICS_VERSION, *foundation, physx::PxTolerancesScale());
    physx::PxMaterial* material = physics->createMaterial(0.5f, 0.5f, 0);
    Counter counter;
    physx::PxSceneDesc desc(physics->getTolerancesScale());
    desc.gravity = physx::PxVec3(0, -9.81f, 0);
    desc.filterShader = Shader;
    desc.cpuDispatcher = &dispatcher;
    desc.simulationEventCallback = &counter;
    desc.solverIterationCount = kIterations;
    physx::PxScene* scene = physics->createScene(desc);
    physx::PxRigidStatic* ground = physics->createRigidStatic(physx::PxTransform(physx::PxVec3(0, -1, 0)));
    ground->createShape(physx::PxBoxGeometry(50, 1, 50), *material);
    scene->addActor(*ground);
    std::vector<physx::PxRigidDynamic*> boxes;
    for (int i = 0; i < kBoxes; ++i)
    {
        boxes.push_back(physics->createRigidDynamic(physx::PxTransform(BoxPosition(i))));
        boxes.back()->createShape(physx::PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
        // The world's one count is the largest its bodies ask for: the same as Bullet's row.
        boxes.back()->setSolverIterationCounts(kIterations);
        boxes.back()->setSleepThreshold(0.0f);
        scene->addActor(*boxes.back());
    }
    CompletionTask task;
    auto step = [&] {
        counter.touching = 0;
        task.Prepare(*scene);
        scene->simulate(kStep, &task);
        task.removeReference();
        task.Wait();
        scene->fetchResults(true);
    };
    for (int i = 0; i < kSettle; ++i)
        step();
    // Counted at the same step on both sides: the count after the timed loop depends on how many steps it ran.
    const int touching = counter.touching;
    for (auto _ : state)
        step();
    int awake = 0;
    for (physx::PxRigidDynamic* box : boxes)
        awake += box->isSleeping() ? 0 : 1;
    state.SetItemsProcessed(state.iterations());
    state.counters["contacts"] = double(touching);
    state.counters["awake"] = double(awake);
    for (physx::PxRigidDynamic* box : boxes)
        box->release();
    ground->release();
    scene->release();
    material->release();
    physics->release();
    foundation->release();
    JobQueue::DestroyGlobal();
}

void BulletStep(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = kIterations;
    btBoxShape groundShape(btVector3(50, 1, 50));
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
    ground.setFriction(0.5f);
    world.addRigidBody(&ground);
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    for (int i = 0; i < kBoxes; ++i)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, btVector3(1, 1, 1));
        const physx::PxVec3 p = BoxPosition(i);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        info.m_friction = 0.5f;
        boxes.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(boxes.back().get());
        boxes.back()->setActivationState(DISABLE_DEACTIVATION);
    }
    for (int i = 0; i < kSettle; ++i)
        world.stepSimulation(kStep, 0);
    int touching = 0;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
        touching += dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0 ? 1 : 0;
    for (auto _ : state)
        world.stepSimulation(kStep, 0);
    int awake = 0;
    for (auto& box : boxes)
        awake += box->isActive() ? 1 : 0;
    state.SetItemsProcessed(state.iterations());
    state.counters["contacts"] = double(touching);
    state.counters["awake"] = double(awake);
    for (auto& box : boxes)
        world.removeRigidBody(box.get());
    world.removeRigidBody(&ground);
}
// The engine's object model, for the rows that go through the physics manager.
void BringUpOnce()
{
    static const bool broughtUp = (BringUpObjectModel(), true);
    (void)broughtUp;
}

void RigidbodySimulate(benchmark::State& state)
{
    BringUpOnce();
    PhysicsManager* manager = CreateObjectFromCode<PhysicsManager>();
    SetManagerInSlot(ManagerContext::kPhysicsManager, manager);
    manager->SetDefaultSolverIterations(kIterations);
    // No body falls asleep: every step writes 1,000 poses back, and Bullet's row steps 1,000 awake boxes.
    manager->SetSleepThreshold(0.0f);
    const PhysicsSceneHandle handle = manager->GetDefaultPhysicsSceneHandle();
    std::vector<GameObject*> objects;
    GameObject& ground = CreateGameObject("Ground", "Transform", static_cast<const char*>(nullptr));
    ground.QueryComponent<Transform>()->SetPosition(Vector3f(0, -1, 0));
    static_cast<BoxCollider*>(AddComponent(ground, TypeOf<BoxCollider>(), nullptr, nullptr))
        ->SetSize(Vector3f(100, 2, 100));
    objects.push_back(&ground);
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < kBoxes; ++i)
    {
        GameObject& box = CreateGameObject("Box", "Transform", static_cast<const char*>(nullptr));
        const physx::PxVec3 p = BoxPosition(i);
        box.QueryComponent<Transform>()->SetPosition(Vector3f(p.x, p.y, p.z));
        AddComponent(box, TypeOf<BoxCollider>(), nullptr, nullptr);
        bodies.push_back(static_cast<Rigidbody*>(AddComponent(box, TypeOf<Rigidbody>(), nullptr, nullptr)));
        objects.push_back(&box);
    }
    for (int i = 0; i < kSettle; ++i)
        manager->Simulate(handle, kStep);
    for (auto _ : state)
        manager->Simulate(handle, kStep);
    int awake = 0, inScene = 0;
    for (Rigidbody* body : bodies)
    {
        awake += body->IsSleeping() ? 0 : 1;
        inScene += body->IsInScene() ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bodies"] = double(inScene);
    state.counters["awake"] = double(awake);
    for (GameObject* object : objects)
        DestroyObjectHighLevel(object);
    SetManagerInSlot(ManagerContext::kPhysicsManager, nullptr);
    DestroyObjectHighLevel(manager);
}

void EmptySceneSimulate(benchmark::State& state)
{
    BringUpOnce();
    PhysicsManager* manager = CreateObjectFromCode<PhysicsManager>();
    SetManagerInSlot(ManagerContext::kPhysicsManager, manager);
    const PhysicsSceneHandle handle = manager->GetDefaultPhysicsSceneHandle();
    PhysicsScene* scene = PhysicsManager::GetPhysicsScene(handle);
    if (scene == nullptr || !scene->IsEmpty())
        state.SkipWithError("no empty default physics scene");
    for (auto _ : state)
        manager->Simulate(handle, kStep);
    state.SetItemsProcessed(state.iterations());
    state.counters["actors"] = double(scene != nullptr && scene->GetKitScene() != nullptr
                                          ? scene->GetKitScene()->getNbActors(physx::PxActorTypeFlags(
                                                physx::PxActorTypeFlag::eRIGID_STATIC) |
                                                                               physx::PxActorTypeFlag::eRIGID_DYNAMIC)
                                          : -1);
    state.counters["stepped"] = double(scene != nullptr && scene->m_LastStepLength > 0.0f);
    SetManagerInSlot(ManagerContext::kPhysicsManager, nullptr);
    DestroyObjectHighLevel(manager);
}
} // namespace

BENCHMARK(BulletStep)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(KitStep)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RigidbodySimulate)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EmptySceneSimulate)->MeasureProcessCPUTime()->Unit(benchmark::kNanosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"BulletStep", "KitStep", {"contacts", "awake", "items"}},
                               {"BulletStep", "RigidbodySimulate", {"awake", "items"}}},
                     .work = {"bodies"});
