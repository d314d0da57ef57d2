#pragma once
// The kit scene over one Bullet world: private to the kit's own files.

#include "PhysX/PxKitObjects.h"

#include <atomic>

namespace physx
{
namespace kit
{
class Scene;
class JointCore;

// Touching pairs a scene holds in its preallocated manifold and pair-algorithm pools; pairs beyond these come
// from the heap.
constexpr int kPooledPairs = 64;

class StepTask final : public PxLightCpuTask
{
public:
    explicit StepTask(Scene& scene) : m_Scene(scene) {}
    void run() override;
    const char* getName() const override { return "Kit Step"; }
    // The step counts as done only once the dispatcher is through with this task, so a fetch never frees the
    // scene under a worker still inside it.
    void release() override;

private:
    Scene& m_Scene;
};

// One touching shape pair of a step, or one that touched at the last step.
struct PairRecord
{
    PxU64 key = 0;
    Shape* shapes[2] = {nullptr, nullptr};
    PxRigidActor* actors[2] = {nullptr, nullptr};
    bool trigger = false;
    int triggerSide = 0;
    PxPairFlags pairFlags;
    int firstPoint = 0;
    int pointCount = 0;
    PxU16 removedFlags = 0;
    // Sides whose actor left the scene.
    PxU16 removedActors = 0;
};

struct PairOrder
{
    PxU64 key;
    int index;
};

class PvdSceneClient final : public PxPvdSceneClient
{
public:
    void setScenePvdFlag(PxPvdSceneFlag::Enum flag, bool value) override
    {
        if (value)
            m_Flags |= flag;
        else
            m_Flags.clear(flag);
    }
    PxPvdSceneFlags getScenePvdFlags() const override { return m_Flags; }

private:
    PxPvdSceneFlags m_Flags;
};

class Scene final : public PxScene
{
public:
    explicit Scene(const PxSceneDesc& desc);
    ~Scene() override;

    void release() override;
    void addActor(PxActor& actor) override;
    void removeActor(PxActor& actor, bool wakeOnLostTouch) override;
    PxU32 getNbActors(PxActorTypeFlags types) const override;
    PxU32 getActors(PxActorTypeFlags types, PxActor** buffer, PxU32 size, PxU32 start) const override;
    void setSimulationEventCallback(PxSimulationEventCallback* callback) override { m_Callback = callback; }
    PxSimulationEventCallback* getSimulationEventCallback() const override { return m_Callback; }
    void setGravity(const PxVec3& gravity) override { m_World->setGravity(ToBt(gravity)); }
    PxVec3 getGravity() const override { return FromBt(m_World->getGravity()); }
    void setBounceThresholdVelocity(PxReal velocity) override
    {
        m_World->getSolverInfo().m_restitutionVelocityThreshold = velocity;
    }
    PxReal getBounceThresholdVelocity() const override
    {
        return m_World->getSolverInfo().m_restitutionVelocityThreshold;
    }
    void setFrictionType(PxFrictionType::Enum type) override;
    PxFrictionType::Enum getFrictionType() const override { return m_FrictionType; }
    void setSolverIterationCount(PxU32 count) override;
    PxSceneFlags getFlags() const override { return m_Flags; }
    PxU32 addBroadPhaseRegion(const PxBroadPhaseRegion& region, bool populateRegion) override;
    PxU32 getNbBroadPhaseRegions() const override { return PxU32(m_Regions.size()); }
    PxBroadPhaseType::Enum getBroadPhaseType() const override { return m_BroadPhaseType; }
    void getSimulationStatistics(PxSimulationStatistics& stats) const override;
    PxPvdSceneClient* getScenePvdClient() override { return &m_PvdClient; }
    PxTaskManager* getTaskManager() const override { return const_cast<PxTaskManager*>(&m_TaskManager); }
    bool simulate(PxReal elapsedTime, PxBaseTask* completionTask, void* scratchMemBlock, PxU32 scratchMemBlockSize,
                  bool controlSimulation) override;
    bool checkResults(bool block) override;
    bool fetchResults(bool block, PxU32* errorState) override;
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall,
                 PxHitFlags hitFlags, const PxQueryFilterData& filterData,
                 PxQueryFilterCallback* filterCall) const override;
    bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance,
               PxSweepCallback& hitCall, PxHitFlags hitFlags, const PxQueryFilterData& filterData,
               PxQueryFilterCallback* filterCall, const void* cache, PxReal inflation) const override;
    bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                 const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const override;

    // The deepest penetration of the geometry at the pose into the shapes the filters let through: the unit
    // direction that moves the geometry out and how far; false when it is inside nothing.
    bool Penetration(const PxGeometry& geometry, const PxTransform& pose, const PxQueryFilterData& filterData,
                     PxQueryFilterCallback* filterCall, PxVec3& direction, PxReal& depth) const;
    // The filter shader for one shape pair: false when it kills or suppresses the pair. Inline: the pair pass
    // calls it for every pair at every step.
    bool FilterPair(const Shape& a, const Shape& b, PxPairFlags& pairFlags) const
    {
        if (!a.Simulates() || !b.Simulates() || (a.IsTrigger() && b.IsTrigger()))
            return false;
        pairFlags = PxPairFlags();
        const PxFilterFlags flags = m_Shader(a.FilterAttributes(), a.getSimulationFilterData(), b.FilterAttributes(),
                                             b.getSimulationFilterData(), pairFlags, m_ShaderData, m_ShaderDataSize);
        return !flags.isSet(PxFilterFlag::eKILL) && !flags.isSet(PxFilterFlag::eSUPPRESS);
    }
    bool ActorsMayPair(const ActorCore& a, const ActorCore& b) const;
    void OnShapeGone(Shape& shape, bool released, bool actorRemoved = false);
    void RunStep();
    void MarkStepDone() { m_Step.MarkDone(); }

    btDiscreteDynamicsWorld& World() { return *m_World; }

private:
    void BuildEvents();
    // Joints join the world for the step and leave it after, measured and maybe broken.
    void StepJoints();
    void DeliverEvents();
    void AddPair(btAlignedObjectArray<PairRecord>& pairs, Shape* a, Shape* b, const btPersistentManifold& manifold);

    btDefaultCollisionConfiguration* m_Configuration = nullptr;
    btCollisionDispatcher* m_Dispatcher = nullptr;
    btDbvtBroadphase* m_Broadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_Solver = nullptr;
    btDiscreteDynamicsWorld* m_World = nullptr;
    btOverlapFilterCallback* m_PairFilter = nullptr;

    PxSimulationEventCallback* m_Callback;
    PxSimulationFilterShader m_Shader;
    const void* m_ShaderData;
    PxU32 m_ShaderDataSize;
    PxSceneFlags m_Flags;
    PxFrictionType::Enum m_FrictionType;
    PxBroadPhaseType::Enum m_BroadPhaseType;
    PxU32 m_SolverIterations;
    PvdSceneClient m_PvdClient;
    PxTaskManager m_TaskManager;
    StepTask m_StepTask;
    StepState m_Step;

    btAlignedObjectArray<ActorCore*> m_Dynamics;
    btAlignedObjectArray<ActorCore*> m_Statics;
    btAlignedObjectArray<PxBroadPhaseRegion> m_Regions;

    // The last step's touching pairs, sorted by key; this step's events and their points.
    btAlignedObjectArray<PairRecord> m_Touching;
    btAlignedObjectArray<PairRecord> m_Current;
    // This step's manifolds with points, in the dispatcher's order.
    btAlignedObjectArray<const btPersistentManifold*> m_WithPoints;
    // This step's records by key: an open table of indices into m_Current (-1 empty), twice its size at least.
    btAlignedObjectArray<int> m_PairSlots;
    // The slots the last step filled: most manifolds are empty, so the next step clears these alone.
    btAlignedObjectArray<int> m_FilledSlots;
    // This step's records in key order: each one's key and index in m_Current.
    btAlignedObjectArray<PairOrder> m_Order;
    btAlignedObjectArray<PairRecord> m_Gone;
    btAlignedObjectArray<PxContactPair> m_ContactEvents;
    btAlignedObjectArray<PxContactPairHeader> m_ContactHeaders;
    btAlignedObjectArray<PxTriggerPair> m_TriggerEvents;
    btAlignedObjectArray<PxContactPairPoint> m_Points;
    // The joints in this step's world, and those that broke in it.
    btAlignedObjectArray<JointCore*> m_StepJoints;
    btAlignedObjectArray<PxConstraintInfo> m_BrokenJoints;
};

} // namespace kit
} // namespace physx
