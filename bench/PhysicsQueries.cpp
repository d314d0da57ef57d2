// 10,000 closest-hit raycasts through a scene of 2,000 box colliders, in one run: through PhysicsQuery (the
// engine's filter, the kit layer's tree walk and the hit conversion to records with their collider) against
// Bullet's own btCollisionWorld::rayTest with its closest-hit callback over the same 2,000 boxes at the same
// poses, and the same 10,000 rays split over four job workers at once, each worker querying the kit scene
// itself. Every row prints how many rays hit and the sum of their distances, so the rows can be seen to do
// the same work; the engine's rows must hit as many boxes as the exact count. Bullet's boxes carry its collision
// margin, so its rays graze a few more of them (under 1%): its hits and distances are held to the engine's within
// 1%, and it prints no exact count. The single-thread rows count process CPU time, and once more real time beside the
// workers' row, which counts real time and prints its process CPU time per iteration. Last, the script's
// Physics.Raycast, which asks for the default scene and checks and normalises the direction on every call, on the
// same rays given at three times their length, against the engine query with the prepared unit directions.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Physics/Physics.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kColliders = 2000;
constexpr int kRays = 10000;
constexpr int kWorkers = 4;
constexpr float kRayLength = 200.0f;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// 20 x 10 x 10 unit boxes, 3 apart.
Vector3f BoxPosition(int i)
{
    return Vector3f(float(i % 20) * 3.0f, float((i / 20) % 10) * 3.0f, float(i / 200) * 3.0f);
}

struct QueryRay
{
    Vector3f origin;
    Vector3f direction;
};

// Rays from a shell around the boxes towards random points among them: most hit, some pass between.
const std::vector<QueryRay>& Rays()
{
    static const std::vector<QueryRay> rays = [] {
        std::mt19937 random(272);
        std::uniform_real_distribution<float> inside(0.0f, 1.0f);
        std::vector<QueryRay> out;
        const Vector3f centre(28.5f, 13.5f, 13.5f);
        for (int i = 0; i < kRays; ++i)
        {
            Vector3f away(inside(random) - 0.5f, inside(random) - 0.5f, inside(random) - 0.5f);
            const Vector3f origin = centre + Normalize(away) * 60.0f;
            const Vector3f target(inside(random) * 57.0f, inside(random) * 27.0f, inside(random) * 27.0f);
            out.push_back({origin, Normalize(target - origin)});
        }
        return out;
    }();
    return rays;
}

// The rays that meet a box within the ray length, by the slab test against every box: the count both sides
// should report.
int ExactHits()
{
    static const int hits = [] {
        int count = 0;
        for (const QueryRay& ray : Rays())
        {
            bool hit = false;
            for (int b = 0; b < kColliders && !hit; ++b)
            {
                const Vector3f centre = BoxPosition(b);
                float enter = 0.0f, exit = kRayLength;
                for (int axis = 0; axis < 3; ++axis)
                {
                    const float o = ray.origin[axis], d = ray.direction[axis];
                    const float low = centre[axis] - 0.5f, high = centre[axis] + 0.5f;
                    if (d == 0.0f)
                    {
                        if (o < low || o > high)
                            exit = -1.0f;
                        continue;
                    }
                    float a = (low - o) / d, c = (high - o) / d;
                    if (a > c)
                        std::swap(a, c);
                    enter = std::max(enter, a);
                    exit = std::min(exit, c);
                }
                hit = enter <= exit;
            }
            count += hit ? 1 : 0;
        }
        return count;
    }();
    return hits;
}

void BringUpOnce()
{
    static const bool broughtUp = (BringUpObjectModel(), true);
    (void)broughtUp;
}

// The engine scene of the boxes, made once for the PhysicsQuery rows.
PhysicsScene* EngineScene()
{
    static PhysicsScene* scene = [] {
        BringUpOnce();
        PhysicsManager* manager = CreateObjectFromCode<PhysicsManager>();
        SetManagerInSlot(ManagerContext::kPhysicsManager, manager);
        for (int i = 0; i < kColliders; ++i)
        {
            GameObject& box = CreateGameObject("Box", "Transform", static_cast<const char*>(nullptr));
            box.QueryComponent<Transform>()->SetPosition(BoxPosition(i));
            AddComponent(box, TypeOf<BoxCollider>(), nullptr, nullptr);
        }
        manager->SyncTransforms();
        return PhysicsManager::GetPhysicsScene(manager->GetDefaultPhysicsSceneHandle());
    }();
    return scene;
}

struct Tally
{
    int hits = 0;
    double distance = 0.0;
};

void Report(benchmark::State& state, const Tally& tally, bool exact = true)
{
    state.SetItemsProcessed(state.iterations() * kRays);
    state.counters["rays"] = double(kRays);
    state.counters["hits"] = double(tally.hits);
    if (exact)
        state.counters["exactHits"] = double(ExactHits());
    state.counters["distanceSum"] = tally.distance;
}

void CastRange(PhysicsScene* scene, int begin, int end, Tally& tally)
{
    const std::vector<QueryRay>& rays = Rays();
    for (int i = begin; i < end; ++i)
    {
        RaycastHit hit;
        if (PhysicsQuery::RaycastClosest(scene, rays[i].origin, rays[i].direction, kRayLength, kAllLayers,
                                         QueryTriggerInteraction::UseGlobal, hit))
        {
            ++tally.hits;
            tally.distance += hit.distance;
            Keep(hit.collider);
        }
    }
}

void PhysicsQueryClosest(benchmark::State& state)
{
    PhysicsScene* scene = EngineScene();
    Tally tally;
    for (auto _ : state)
    {
        tally = Tally();
        CastRange(scene, 0, kRays, tally);
    }
    Report(state, tally);
}

void BulletRayTestClosest(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> boxes;
    for (int i = 0; i < kColliders; ++i)
    {
        boxes.push_back(std::make_unique<btCollisionObject>());
        const Vector3f p = BoxPosition(i);
        boxes.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        boxes.back()->setCollisionShape(&shape);
        world.addCollisionObject(boxes.back().get());
    }
    world.updateAabbs();
    const std::vector<QueryRay>& rays = Rays();
    Tally tally;
    for (auto _ : state)
    {
        tally = Tally();
        for (const QueryRay& ray : rays)
        {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * kRayLength;
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            world.rayTest(from, to, result);
            if (result.hasHit())
            {
                ++tally.hits;
                tally.distance += double(result.m_closestHitFraction * kRayLength);
                Keep(result.m_collisionObject);
            }
        }
    }
    Report(state, tally, false);
    for (auto& box : boxes)
        world.removeCollisionObject(box.get());
}

struct WorkerPass
{
    PhysicsScene* scene;
    Tally tallies[kWorkers];
};

void WorkerJob(void* data, unsigned index)
{
    WorkerPass& pass = *static_cast<WorkerPass*>(data);
    const int share = kRays / kWorkers;
    pass.tallies[index] = Tally();
    CastRange(pass.scene, int(index) * share, int(index + 1) * share, pass.tallies[index]);
}

double ProcessSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void PhysicsQueryClosestFourWorkers(benchmark::State& state)
{
    PhysicsScene* scene = EngineScene();
    JobQueue::CreateGlobal("Bench", "Worker", kWorkers);
    WorkerPass pass;
    pass.scene = scene;
    const double cpuStart = ProcessSeconds();
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &WorkerJob, &pass, kWorkers);
        CompleteFence(fence);
    }
    const double cpu = ProcessSeconds() - cpuStart;
    Tally tally;
    for (const Tally& part : pass.tallies)
    {
        tally.hits += part.hits;
        tally.distance += part.distance;
    }
    Report(state, tally);
    state.counters["processCpuMsPerIteration"] = state.iterations() > 0 ? cpu * 1e3 / double(state.iterations()) : 0.0;
    JobQueue::DestroyGlobal();
}
std::unique_ptr<scriptingtest::CoreModuleScriptScope> s_Scripts;

void ScriptRaycastDirectionCheckPerCall(benchmark::State& state)
{
    EngineScene();
    if (s_Scripts == nullptr)
        s_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Physics Queries Bench Domain", std::initializer_list<const char*>{ZorvaEngine::kPhysicsModuleImage});
    std::vector<std::pair<ZorvaEngine::Vector3, ZorvaEngine::Vector3>> rays;
    for (const QueryRay& ray : Rays())
        rays.emplace_back(ZorvaEngine::Vector3(ray.origin.x, ray.origin.y, ray.origin.z),
                          ZorvaEngine::Vector3(ray.direction.x, ray.direction.y, ray.direction.z) * 3.0f);
    Tally tally;
    for (auto _ : state)
    {
        tally = Tally();
        for (const auto& ray : rays)
        {
            ZorvaEngine::RaycastHit hit;
            if (ZorvaEngine::Physics::Raycast(ray.first, ray.second, hit, kRayLength, -1,
                                              ZorvaEngine::QueryTriggerInteraction::UseGlobal))
            {
                ++tally.hits;
                tally.distance += hit.m_Distance;
                Keep(hit.m_Collider);
            }
        }
    }
    Report(state, tally);
}
} // namespace

BENCHMARK(BulletRayTestClosest)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PhysicsQueryClosest)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
// The same single thread in real time, beside the workers' row.
BENCHMARK(PhysicsQueryClosest)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PhysicsQueryClosestFourWorkers)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptRaycastDirectionCheckPerCall)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"BulletRayTestClosest",
                                "PhysicsQueryClosest",
                                {{"hits", 0.01}, {"distanceSum", 0.01}, "rays", "items"}},
                               {"PhysicsQueryClosest", "PhysicsQueryClosestFourWorkers"},
                               {"PhysicsQueryClosest", "ScriptRaycastDirectionCheckPerCall"}},
                     .same = {"hits", {"distanceSum", 1e-4}, "rays", "items"}, .equal = {{"hits", "exactHits"}});
