// One cloth frame of 20 flags of 20 × 20 particles, each pinned along one edge, in one run: through the cloth
// module (the renderers' pre-skin and CPU skinning, the hand-over of targets and motion constraints, one step of
// the cloth scene in the job, the write-back with normals and the upload) against the same soft bodies in a
// btSoftRigidDynamicsWorld of their own stepped by Bullet directly with the same step and position iterations.
// Both settle 50 frames first; no cloth sleeps (sleep is switched off), and each row prints its cloths, particles
// and how many particles sat below their pinned edge at the last frame. Counts process CPU time: the module's
// step runs on a job worker.

#include "Modules/Cloth/Cloth.h"
#include "Modules/Cloth/ClothManager.h"
#include "PhysX/PxCloth.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kCloths = 20;
constexpr int kSide = 20;
constexpr float kSpacing = 0.1f;
constexpr float kStep = 0.02f;
constexpr int kSettle = 50;
// The cloth's default solver frequency of 120 a second, over one step.
const int kIterations = int(std::ceil(120.0f * kStep));

// Vertices go row by row, with c along x and r along negative z, so indices 0 to kSide - 1 are the
// row at z = 0. Both benchmarks pin that row by index, so a change of order here moves the pinned
// edge. The output is appended, so callers pass empty vectors.
void Grid(std::vector<Vector3f>& positions, std::vector<uint32_t>& indices)
{
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            positions.push_back(Vector3f(c * kSpacing, 0.0f, -r * kSpacing));
    for (int r = 0; r + 1 < kSide; ++r)
        for (int c = 0; c + 1 < kSide; ++c)
        {
            // The first cell has a = 0, b = 1, d = 20 and e = 21, giving triangles 0, 1, 20 and 1,
            // 21, 20: they share the diagonal b to d and wind the same way. The 19 × 19 cells make
            // 722 triangles.
            const uint32_t a = uint32_t(r * kSide + c), b = a + 1, d = a + uint32_t(kSide), e = d + 1;
            indices.insert(indices.end(), {a, b, d, b, e, d});
        }
}

// Time moves only when the frame lambda adds kStep, so the step the module sees does not depend on
// how long a frame takes to run.
double g_Now = 1.0;
double Clock()
{
    return g_Now;
}

void BringUpOnce()
{
    // The static initialiser runs the comma expression once per process, however often the
    // benchmark function is entered.
    static const bool broughtUp = (BringUpObjectModel(), JobQueue::CreateGlobal("Bench", "Worker", 2), true);
    (void)broughtUp;
}

void BulletClothStep(benchmark::State& state)
{
    // The world keeps pointers to these objects, so they are declared before it and destroyed
    // after it.
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration, nullptr);
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    // Soft bodies take their gravity from this shared info rather than from the world's rigid body
    // setting.
    info.m_gravity = btVector3(0, -9.81f, 0);
    info.air_density = 0;
    info.m_sparsesdf.Initialize();
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    Grid(positions, indices);
    std::vector<btScalar> points;
    for (const Vector3f& p : positions)
        points.insert(points.end(), {p.x, p.y, p.z});
    std::vector<int> triangles(indices.begin(), indices.end());
    std::vector<btSoftBody*> bodies;
    for (int i = 0; i < kCloths; ++i)
    {
        // The final false keeps the constraints in the order they were built instead of shuffling
        // them.
        btSoftBody* body = btSoftBodyHelpers::CreateFromTriMesh(info, points.data(), triangles.data(),
                                                               int(triangles.size() / 3), false);
        // In Bullet a mass of zero gives a node no inverse mass, so neither gravity nor links move
        // the first row.
        for (int c = 0; c < kSide; ++c)
            body->setMass(c, 0);
        btSoftBody::Material* bend = body->appendMaterial();
        // With zero linear stiffness, the links added between nodes two apart exert no pull.
        bend->m_kLST = 0;
        body->generateBendingConstraints(2, bend);
        body->m_cfg.collisions = 0;
        // ceil(120 × 0.02) = ceil(2.4), so three position iterations a step.
        body->m_cfg.piterations = kIterations;
        body->m_cfg.citerations = 0;
        body->m_cfg.kDF = 0.5f;
        body->getCollisionShape()->setMargin(0.01f);
        // A sheet is 19 × 0.1 = 1.9 wide, so a spacing of 3 leaves a gap of 1.1 between
        // neighbours.
        body->translate(btVector3(float(i) * 3.0f, 0, 0));
        world.addSoftBody(body);
        bodies.push_back(body);
    }
    // Zero maximum substeps makes Bullet take exactly one step of the given length, with no
    // remainder carried over.
    for (int i = 0; i < kSettle; ++i)
        world.stepSimulation(kStep, 0);
    for (auto _ : state)
        world.stepSimulation(kStep, 0);
    // Nodes start at y = 0 and the pinned row stays there, so at most 380 of a cloth's 400 nodes
    // can count.
    int below = 0;
    for (btSoftBody* body : bodies)
        for (int n = 0; n < body->m_nodes.size(); ++n)
            below += body->m_nodes[n].m_x.y() < -0.05f ? 1 : 0;
    // One item is a whole frame of all the cloths, not a single cloth.
    state.SetItemsProcessed(state.iterations());
    state.counters["cloths"] = double(bodies.size());
    state.counters["particles"] = double(bodies.size() * size_t(bodies[0]->m_nodes.size()));
    state.counters["below"] = double(below);
    // The world still refers to each body, so it is removed before being deleted.
    for (btSoftBody* body : bodies)
    {
        world.removeSoftBody(body);
        delete body;
    }
}

void ModuleClothFrame(benchmark::State& state)
{
    BringUpOnce();
    TimeManager::SetRealTimeSource(&Clock);
    TimeManager* time = CreateObjectFromCode<TimeManager>(kDefaultAwakeFromLoad);
    time->ResetTime(true);
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    time->Update();
    time->Update();
    SetIsWorldPlaying(true);
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    Grid(positions, indices);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    std::vector<GameObject*> objects;
    std::vector<Zorva::Cloth*> cloths;
    for (int i = 0; i < kCloths; ++i)
    {
        GameObject& go = CreateGameObject("Flag", "Transform", "SkinnedMeshRenderer", nullptr);
        go.GetTransformPtr()->SetPosition(Vector3f(float(i) * 3.0f, 0, 0));
        auto* renderer = go.QueryComponent<SkinnedMeshRenderer>();
        renderer->SetMesh(mesh);
        renderer->SetUpdateWhenOffscreen(true);
        auto* cloth = static_cast<Zorva::Cloth*>(AddComponent(go, "Cloth", nullptr));
        if (cloth == nullptr)
        {
            state.SkipWithError("no cloth component");
            return;
        }
        // The cloth stays disabled until it has one coefficient per mesh vertex, so enabling it
        // finds the constraints complete.
        cloth->SetEnabled(false);
        cloth->GetCoefficients().resize_initialized(positions.size());
        for (size_t p = 0; p < positions.size(); ++p)
        {
            // Zero pins the first row to its skinned position. A hanging particle ends about 2.7
            // from its start at most, barring stretch, so 10 does not hold the others back.
            cloth->GetCoefficients()[p].maxDistance = p < size_t(kSide) ? 0.0f : 10.0f;
            cloth->GetCoefficients()[p].collisionSphereDistance = 3.4028235e38f;
        }
        cloth->SetSleepThreshold(0.0f);
        cloth->SetEnabled(true);
        objects.push_back(&go);
        cloths.push_back(cloth);
    }
    // The clock advances before the time manager reads it, and the cloths' late updates precede
    // the scene step. Finishing within the same frame keeps the whole step inside the measured
    // iteration.
    auto frame = [&]() {
        g_Now += kStep;
        time->Update();
        for (Zorva::Cloth* cloth : cloths)
            cloth->LateUpdate();
        BeginClothUpdate();
        FinishClothUpdate();
    };
    for (int i = 0; i < kSettle; ++i)
        frame();
    for (auto _ : state)
        frame();
    int below = 0, particles = 0, created = 0;
    // A cloth without a PhysX object is left out of the counts, so a failed creation shows as a
    // mismatch with the Bullet side. The flags are offset only along x, so particle heights
    // compare directly with the pinned edge at zero.
    for (Zorva::Cloth* cloth : cloths)
        if (physx::PxCloth* kit = cloth->GetKitCloth())
        {
            ++created;
            physx::PxClothParticleData* data = kit->lockParticleData(physx::PxDataAccessFlag::eREADABLE);
            for (physx::PxU32 p = 0; p < kit->getNbParticles(); ++p)
                below += data->particles[p].pos.y < -0.05f ? 1 : 0;
            particles += int(kit->getNbParticles());
            data->unlock();
        }
    state.SetItemsProcessed(state.iterations());
    state.counters["cloths"] = double(created);
    state.counters["particles"] = double(particles);
    state.counters["below"] = double(below);
    state.counters["stepped"] = double(GetClothFrameRecord().lastStep > 0.0f);
    // Objects go before the mesh they share, and the manager slot is cleared before the time
    // manager is destroyed, so it never points at a dead object.
    for (GameObject* go : objects)
        DestroyObjectHighLevel(go);
    DestroyObjectHighLevel(mesh);
    FinishClothUpdate();
    SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
    DestroyObjectHighLevel(time);
    TimeManager::SetRealTimeSource(nullptr);
}
} // namespace

BENCHMARK(BulletClothStep)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ModuleClothFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"BulletClothStep", "ModuleClothFrame"}},
                     .same = {"cloths", "particles", "below", "items"}, .work = {"stepped"});
