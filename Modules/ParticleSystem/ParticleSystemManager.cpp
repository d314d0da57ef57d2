#include "Modules/ParticleSystem/ParticleSystemManager.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kManagerSourceFile = "./Modules/ParticleSystem/ParticleSystemManager.cpp";
ParticleSystemManager* s_Manager = nullptr;

// The stop actions of a retired system.
enum StopAction : int32_t
{
    kStopActionNone = 0,
    kStopActionDisable = 1,
    kStopActionDestroy = 2,
    kStopActionCallback = 3,
};
} // namespace

// What one frame's schedule keeps while it runs: the batch, the current tree and the walk over it.
struct ParticleSystemManager::FrameSchedule
{
    // One system reached by the tree being built, with its job data (made once, however many parents list it).
    struct Node
    {
        ParticleSystem* system;
        ParticleSystemUpdateJobData* jobData;
        int32_t depth;
        bool onPath;
        bool placed;
    };

    // A system of the walk and the next of its sub-emitter entries to look at.
    struct Visit
    {
        uint32_t node;
        uint64_t next;
    };

    explicit FrameSchedule(JobKickBatch& kickBatch)
        : batch(kickBatch), list(kMemTempAlloc), nodes(kMemTempAlloc), index(kMemTempAlloc), order(kMemTempAlloc),
          stack(kMemTempAlloc), physicsFences(kMemTempAlloc)
    {
        list.reserve(16);
    }

    JobKickBatch& batch;
    dynamic_array<ScheduleEntry> list;
    dynamic_array<Node> nodes;
    core::hash_map<const ParticleSystem*, uint32_t> index;
    // The nodes in the order the walk finished them.
    dynamic_array<uint32_t> order;
    dynamic_array<Visit> stack;
    // The fences of the systems that query the physics, completed before the frame's schedule returns.
    dynamic_array<JobFence*> physicsFences;
    double now = 0.0;
    float dt = 0.0f;
    float udt = 0.0f;
};

ParticleSystemManager::ParticleSystemManager(MemLabelId label)
    : m_ActiveSystems(label), m_UnlistedScheduled(label), m_PendingRenderFence(0),
      m_DeferredFences(AtomicStack::Create()), m_ActiveBatch(nullptr)
{
    m_ActiveSystems.reserve(32);
    // Seeds differ from run to run: the generator starts from a hash of the time, the process and the device.
    GenerateRandomSeedFromSystemFacts(m_SeedGenerator);
}

ParticleSystemManager::~ParticleSystemManager()
{
    CompleteDeferredFences(false);
    AtomicStack::Destroy(m_DeferredFences);
}

void ParticleSystemManager::AddSystem(ParticleSystem& system)
{
    if (system.m_ManagerIndex != -1)
        return;
    system.m_ManagerIndex = static_cast<int32_t>(m_ActiveSystems.size());
    m_ActiveSystems.push_back(&system);
}

void ParticleSystemManager::RemoveSystem(ParticleSystem& system)
{
    const int32_t index = system.m_ManagerIndex;
    if (index == -1)
        return;
    ParticleSystem* last = m_ActiveSystems.back();
    m_ActiveSystems[size_t(index)] = last;
    last->m_ManagerIndex = index;
    m_ActiveSystems.pop_back();
    system.m_ManagerIndex = -1;
}

void ParticleSystemManager::SyncAllJobs()
{
    for (size_t i = 0; i < m_ActiveSystems.size(); ++i)
        m_ActiveSystems[i]->SyncJobs(false);
    SyncUnlistedJobs();
}

void ParticleSystemManager::DeferFence(const JobFence& fence)
{
    AtomicNode* node = static_cast<AtomicNode*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(AtomicNode), 16));
    node->SetNext(nullptr);
    node->SetData(0, fence.group);
    node->SetData(1, reinterpret_cast<void*>(uintptr_t(fence.version)));
    node->SetData(2, nullptr);
    m_DeferredFences->Push(node);
}

void ParticleSystemManager::FlushRenderFences()
{
    if (m_PendingRenderFence != 0)
    {
        if (HasGfxDevice())
            GetGfxDevice().WaitOnCPUFence(uint32_t(m_PendingRenderFence));
        m_PendingRenderFence = 0;
    }
    CompleteDeferredFences(true);
}

void ParticleSystemManager::CompleteDeferredFences(bool wait)
{
    AtomicNode* node = m_DeferredFences->PopAll();
    while (node != nullptr)
    {
        AtomicNode* next = node->Next();
        JobFence fence;
        fence.group = static_cast<JobGroup*>(node->Data(0));
        fence.version = uint32_t(reinterpret_cast<uintptr_t>(node->Data(1)));
        if (wait)
            CompleteFence(fence);
        ZORVA_FREE(kMemTempJobAlloc, node);
        node = next;
    }
}

void ParticleSystemManager::PrepareFrame()
{
    // The renderers of particle systems whose transforms changed are refreshed here once particles are drawn.
    for (size_t i = 0; i < m_ActiveSystems.size(); ++i)
    {
        ParticleSystem& system = *m_ActiveSystems[i];
        ParticleSystemState& state = system.GetState();
        GameObject* gameObject = system.GetGameObjectPtr();
        Transform* own = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        Transform* extra = nullptr;
        const int kind = system.GetExtraTransform(&extra, true);
        if (own != nullptr &&
            (kind != ParticleSystem::kExtraTransformNone || state.needsTransformRefresh || state.needsRendererBounds))
            system.RefreshTransform(kind, *own, extra);
        if (state.needsRendererBounds)
        {
            if (ParticleSystemRenderer* renderer =
                    gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr)
                renderer->SetTransformDirty();
            state.needsRendererBounds = false;
        }
    }
}

float ParticleSystemManager::DeltaTimeOf(const ParticleSystem& system, float dt, float udt)
{
    if (system.GetState().playState != 1)
        return 0.0f;
    return system.GetReadOnlyState().useUnscaledTime ? udt : dt;
}

ParticleSystemUpdateJobData* ParticleSystemManager::CreateUpdateJobData(ParticleSystem& system, float deltaTime)
{
    // One record per system, filled again for each update: a fresh one each frame would be written whole by
    // this thread and read whole by the thread that runs the update, every line of it crossing between them.
    ParticleSystemUpdateJobData* job = system.m_JobData;
    if (job == nullptr)
    {
        job = system.m_JobData = ZORVA_NEW(ParticleSystemUpdateJobData, system.GetMemoryLabel())();
        job->system = &system;
        job->settings = &system.GetReadOnlyState();
        job->state = &system.GetState();
    }
    // What an update of this frame that no sync applied left (a sub-emitter completed out of its tree).
    job->ReleaseFrameData();
    // Each value stored only when it changed, and the flags read here, so that the job reads only what this
    // thread wrote for it.
    const uint32_t updateFlags = IsWorldPlaying() ? 0u : uint32_t(ParticleSystem::kUpdateFixedStep);
    if (job->deltaTime != deltaTime || std::signbit(job->deltaTime) != std::signbit(deltaTime))
        job->deltaTime = deltaTime;
    if (job->updateFlags != updateFlags)
        job->updateFlags = updateFlags;
    if (job->raycastBudget != system.m_RaycastAllotment)
        job->raycastBudget = system.m_RaycastAllotment;
    GameObject* gameObject = system.GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr)
        ParticleSystem::PrepareJobData(*job, *transform);
    else
        ParticleSystem::BuildSubEmitterEntries(*job);
    return job;
}

uint32_t ParticleSystemManager::AddTreeNode(FrameSchedule& frame, ParticleSystem& system)
{
    const uint32_t n = uint32_t(frame.nodes.size());
    frame.index.insert(&system, n);
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(system, DeltaTimeOf(system, frame.dt, frame.udt));
    frame.nodes.push_back(FrameSchedule::Node{&system, job, 0, true, false});
    return n;
}

void ParticleSystemManager::BuildSubEmitterTree(FrameSchedule& frame)
{
    // Every system of the tree is walked once, however many paths reach it: a scene whose systems list every
    // later one would otherwise cost twice as much with each system.
    typedef FrameSchedule::Visit Visit;
    dynamic_array<Visit>& stack = frame.stack;
    stack.push_back(Visit{0, 0});
    while (!stack.empty())
    {
        Visit& top = stack.back();
        ParticleSystemUpdateJobData& parent = *frame.nodes[top.node].jobData;
        if (top.next == parent.subEmitterCount)
        {
            frame.nodes[top.node].onPath = false;
            frame.order.push_back(top.node);
            stack.pop_back();
            continue;
        }
        SubEmitterJobEntry& entry = parent.subEmitters[top.next++];
        ParticleSystem* sub = entry.system;
        if (sub == nullptr)
            continue;
        const auto found = frame.index.find(sub);
        if (found == frame.index.end())
        {
            stack.push_back(Visit{AddTreeNode(frame, *sub), 0});
            continue;
        }
        // A system on the path to this one already runs before it: emitting into it would write into a system
        // whose update is under way, and following it would never end.
        if (frame.nodes[found->second].onPath)
            entry.system = nullptr;
    }
    // The deepest place of each system: the finishing order reversed puts every parent before its sub-emitters.
    for (size_t k = frame.order.size(); k-- > 0;)
    {
        const FrameSchedule::Node& node = frame.nodes[frame.order[k]];
        for (uint64_t e = 0; e < node.jobData->subEmitterCount; ++e)
            if (ParticleSystem* sub = node.jobData->subEmitters[e].system)
            {
                FrameSchedule::Node& child = frame.nodes[frame.index.find(sub)->second];
                child.depth = std::max(child.depth, node.depth + 1);
            }
    }
    // Each system goes into the list once, after the first parent that reaches it at its deepest place, depth
    // first; other parents emit into it without its job data.
    frame.nodes[0].placed = true;
    stack.push_back(Visit{0, 0});
    while (!stack.empty())
    {
        Visit& top = stack.back();
        const FrameSchedule::Node& node = frame.nodes[top.node];
        if (top.next == node.jobData->subEmitterCount)
        {
            stack.pop_back();
            continue;
        }
        SubEmitterJobEntry& entry = node.jobData->subEmitters[top.next++];
        entry.jobData = nullptr;
        if (entry.system == nullptr)
            continue;
        const uint32_t c = frame.index.find(entry.system)->second;
        FrameSchedule::Node& child = frame.nodes[c];
        if (child.placed || child.depth != node.depth + 1)
            continue;
        child.placed = true;
        entry.jobData = child.jobData;
        frame.list.push_back(ScheduleEntry{child.system, child.jobData, &node.system->m_JobFence, child.depth});
        stack.push_back(Visit{c, 0});
    }
}

void ParticleSystemManager::Schedule(FrameSchedule& frame, ParticleSystem& system, ParticleSystemUpdateJobData* job,
                                     const JobFence* dependency)
{
    system.m_Scheduled = true;
    // Without workers the update runs here, in the schedule's order, which puts parents first.
    if (GetJobQueue() == nullptr)
    {
        ParticleSystem::UpdateJob(job);
        return;
    }
    // The system's particles stay in the caches of the thread that updated them last frame: its job goes there.
    frame.batch.ScheduleJobDepends(system.m_JobFence, &ParticleSystem::UpdateJob, job,
                                   dependency != nullptr ? *dependency : JobFence(), &system);
}

void ParticleSystemManager::ScheduleTree(FrameSchedule& frame, ParticleSystem& root)
{
    frame.list.resize_uninitialized(0);
    frame.nodes.resize_uninitialized(0);
    frame.order.resize_uninitialized(0);
    frame.index.clear();
    AddTreeNode(frame, root);
    frame.list.push_back(ScheduleEntry{&root, frame.nodes[0].jobData, nullptr, 0});
    BuildSubEmitterTree(frame);
    for (size_t k = 0; k < frame.list.size(); ++k)
    {
        const ScheduleEntry entry = frame.list[k];
        if (entry.jobData == nullptr)
            continue;
        ParticleSystem& system = *entry.system;
        if (k > 0)
        {
            // A sub-emitter counts as having stopped emitting at the start of every frame of its parent: it lives
            // only while it has particles.
            system.StartSubEmitter();
            system.GetState().stoppedEmitting = true;
            system.GetState().stopTime = frame.now;
            if (system.m_ManagerIndex == -1 && !system.m_Unlisted)
            {
                system.m_Unlisted = true;
                m_UnlistedScheduled.push_back(&system);
            }
        }
        for (uint64_t e = 0; e < entry.jobData->subEmitterCount; ++e)
        {
            ParticleSystem* sub = entry.jobData->subEmitters[e].system;
            if (sub == nullptr || !sub->m_Scheduled)
                continue;
            DebugStringToFile("Sub-emitters must be children of the system that spawns them", kManagerSourceFile,
                              __LINE__, kLogModeError, system.GetInstanceID());
            sub->m_Scheduled = false;
            // Its job may still wait in this batch: hand the batch over before waiting for it.
            frame.batch.Kick();
            CompleteFence(sub->m_JobFence);
        }
        const ParticleSystemModuleSet& modules = system.GetModules();
        if (modules.trigger.enabled || (modules.collision.enabled && modules.collision.type == CollisionModule::kWorld))
        {
            // The physics scenes take the moved transforms once, before the first job that queries them.
            if (frame.physicsFences.empty())
            {
                if (IPhysics2D* physics2D = GetIPhysics2D())
                    physics2D->AutoSyncTransforms();
                if (IPhysics* physics = GetIPhysics())
                    physics->SyncTransforms();
            }
            frame.physicsFences.push_back(&system.m_JobFence);
        }
        Schedule(frame, system, entry.jobData, entry.parentFence);
    }
}

void ParticleSystemManager::ScheduleUpdates(float multiplier)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() * multiplier : 0.0f;
    const float udt = time != nullptr ? time->GetUnscaledDeltaTime() * multiplier : 0.0f;
    for (size_t i = 0; i < m_ActiveSystems.size(); ++i)
    {
        m_ActiveSystems[i]->SyncJobs(false);
        // Written only when set: a store takes the line from the thread that updated the system.
        ParticleSystemState& state = m_ActiveSystems[i]->GetState();
        if (state.isSubEmitter)
            state.isSubEmitter = false;
    }
    for (size_t i = 0; i < m_ActiveSystems.size(); ++i)
        m_ActiveSystems[i]->MarkSubEmitters();
    dynamic_array<ParticleSystem*> roots(kMemTempAlloc);
    roots.reserve(m_ActiveSystems.size());
    for (ParticleSystem* system : m_ActiveSystems)
        if (!system->GetState().isSubEmitter)
            roots.push_back(system);
    DistributeRaycastBudget();
    FlushRenderFences();

    JobKickBatch batch(0, kKickLimit);
    m_ActiveBatch = &batch;
    FrameSchedule frame(batch);
    frame.now = GetParticleSystemTimeNow();
    frame.dt = dt;
    frame.udt = udt;
    for (ParticleSystem* root : roots)
        ScheduleTree(frame, *root);
    // Systems that reach each other only through a cycle of sub-emitter lists have no root of their own; the
    // first of them in list order is one, so that each still updates once.
    for (size_t i = 0; i < m_ActiveSystems.size(); ++i)
        if (!m_ActiveSystems[i]->m_Scheduled)
            ScheduleTree(frame, *m_ActiveSystems[i]);
    batch.Kick();
    m_ActiveBatch = nullptr;
    for (size_t k = frame.physicsFences.size(); k-- > 0;)
        CompleteFence(*frame.physicsFences[k]);
}

void ParticleSystemManager::DistributeRaycastBudget()
{
    dynamic_array<ParticleSystem*> shared(kMemTempAlloc);
    for (ParticleSystem* system : m_ActiveSystems)
    {
        const CollisionModule& collision = system->GetModules().collision;
        const int32_t q = collision.quality;
        if (q != system->m_LastCollisionQuality)
        {
            system->m_LastCollisionQuality = q;
            system->m_QueryInterval = system->m_QueryCountdown = q == 2 ? 4 : 0;
        }
        system->m_RaycastAllotment = 0;
        const GameObject* gameObject = system->GetGameObjectPtr();
        if (collision.enabled && collision.type == CollisionModule::kWorld && system->m_QueryCountdown == 0 &&
            gameObject != nullptr && gameObject->IsActive())
        {
            if (q < 1)
                system->m_RaycastAllotment = int32_t(system->GetParticleCount());
            else
                shared.push_back(system);
        }
        system->m_QueryCountdown = system->m_QueryCountdown != 0 ? system->m_QueryCountdown - 1 : system->m_QueryInterval;
    }
    if (shared.empty())
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int64_t budget = quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0;
    const int64_t share = std::max<int64_t>(budget / int64_t(shared.size()), 0);
    int64_t remaining = budget;
    for (ParticleSystem* system : shared)
    {
        system->m_RaycastAllotment = int32_t(std::min<int64_t>(share, int64_t(system->GetParticleCount())));
        remaining = std::max<int64_t>(remaining - system->m_RaycastAllotment, 0);
    }
    for (ParticleSystem* system : shared)
    {
        const int64_t extra =
            std::min<int64_t>(int64_t(system->GetParticleCount()) - system->m_RaycastAllotment, remaining);
        system->m_RaycastAllotment += int32_t(extra);
        remaining -= extra;
    }
}

void ParticleSystemManager::ApplyColliderForces()
{
    for (ParticleSystem* system : m_ActiveSystems)
    {
        dynamic_array<ColliderForceRecord>& forces = system->GetState().colliderForces;
        if (forces.empty())
            continue;
        if (system->GetModules().collision.collisionMode == CollisionModule::kMode2D)
        {
            if (IPhysics2D* physics2D = GetIPhysics2D())
                physics2D->ApplyParticleForces(forces.data(), forces.size());
        }
        else if (IRaycast* raycast = GetIRaycast())
            raycast->ApplyParticleForces(forces.data(), forces.size());
        forces.resize_uninitialized(0);
    }
}

void ParticleSystemManager::WaitForScheduledJob(ParticleSystem& system)
{
    if (!system.m_Scheduled)
        return;
    if (m_ActiveBatch != nullptr)
        m_ActiveBatch->Kick();
    CompleteFence(system.m_JobFence);
}

void ParticleSystemManager::CompleteAllScheduledJobs()
{
    for (dynamic_array<ParticleSystem*>* list : {&m_ActiveSystems, &m_UnlistedScheduled})
        for (size_t i = 0; i < list->size(); ++i)
            WaitForScheduledJob(*(*list)[i]);
}

void ParticleSystemManager::SyncUnlistedJobs()
{
    for (size_t i = 0; i < m_UnlistedScheduled.size(); ++i)
    {
        m_UnlistedScheduled[i]->m_Unlisted = false;
        m_UnlistedScheduled[i]->SyncJobs(false);
    }
    m_UnlistedScheduled.resize_uninitialized(0);
}

void ParticleSystemManager::ForgetUnlisted(ParticleSystem& system)
{
    if (!system.m_Unlisted)
        return;
    system.m_Unlisted = false;
    dynamic_array<ParticleSystem*>& list = m_UnlistedScheduled;
    list.erase(std::remove(list.begin(), list.end(), &system), list.end());
}

void ParticleSystem::BeginUpdateAll()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    manager->PrepareFrame();
    manager->ScheduleUpdates(1.0f);
    manager->ApplyColliderForces();
}

void ParticleSystem::EndUpdateAll()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    const dynamic_array<ParticleSystem*>& list = manager->GetActiveSystems();
    // The list's length is read again before every step: retirement swaps the last entry into the slot, and
    // stop actions may add or remove systems.
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        system.SyncJobs(false);
        // Applying the result may cull the system, which takes it off the list: its slot holds another now.
        if (i >= list.size() || list[i] != &system)
            continue;
        ParticleSystemState& state = system.GetState();
        if (system.GetParticleCount() > 0 || !state.stoppedEmitting)
        {
            ++i;
            continue;
        }
        state.playState = 0;
        manager->RemoveSystem(system);
        system.GetModules().lights.RecycleLights();
        GameObject* gameObject = system.GetGameObjectPtr();
        if (ParticleSystemRenderer* renderer =
                gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr)
            renderer->SetSystemActive(false, &system);
        const int32_t action = system.GetReadOnlyState().stopAction;
        if (action == kStopActionNone || state.isSubEmitter || !IsWorldPlaying() || gameObject == nullptr)
            continue;
        switch (action)
        {
        case kStopActionDisable:
            gameObject->Deactivate(0);
            break;
        case kStopActionDestroy:
            // Due at the delayed calls' next run.
            DestroyObjectDelayed(gameObject, -100.0f);
            break;
        case kStopActionCallback:
        {
            MessageData data;
            system.SendMessage(kParticleSystemStopped, data);
            break;
        }
        default:
            DebugStringToFile("Unexpected ParticleSystemStopAction", kManagerSourceFile, __LINE__, kLogModeError,
                              system.GetInstanceID());
            break;
        }
    }
    // A stop action may move a system not yet examined into a slot already passed.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SyncJobs(false);
    manager->SyncUnlistedJobs();
}

void ParticleSystem::UpdateAllNow()
{
    BeginUpdateAll();
    EndUpdateAll();
}

ParticleSystemManager* GetParticleSystemManagerPtr()
{
    return s_Manager;
}

void CreateParticleSystemManager()
{
    if (s_Manager == nullptr)
        s_Manager = ZORVA_NEW_ALIGNED(ParticleSystemManager, kMemManager, 64)(kMemManager);
}

void DestroyParticleSystemManager()
{
    if (s_Manager != nullptr)
        ZORVA_DELETE(s_Manager, kMemManager);
    s_Manager = nullptr;
}
