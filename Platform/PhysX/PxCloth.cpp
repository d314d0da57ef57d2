// Cloth on Bullet's soft bodies. Bullet gives the particles, the edge and bending links with their stiffness,
// pins (mass 0), damping, friction and the position iterations; the layer adds what Bullet has no form of:
// stiffness given per period of the stiffness frequency, tethers, self-collision of the chosen particles and
// collision between cloths, motion and separation constraints, the cloth's own collision spheres and capsules
// (swept, with virtual particles on the triangles, and heavier particles where they touch), the inertia of
// the moving and turning frame, and sleeping.

#include "PhysX/PxCloth.h"

#include "PhysX/PxKitObjects.h"

#include <BulletSoftBody/btDefaultSoftBodySolver.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <thread>
#include <vector>

namespace physx
{
namespace kit
{
namespace
{
// Holds the address of the physics object last given to PxRegisterCloth. It is compared by address
// and not owned. The fabric, scene and cloth creation functions refuse any other physics object,
// so registration has to come before them.
const PxPhysics* g_ClothPhysics = nullptr;

// Bullet's distance-2 bending search keeps a node-by-node table: above this many particles the layer links
// the far corners of triangles that share an edge instead.
constexpr PxU32 kBulletBendingLimit = 2048;
// Seconds below the sleep velocity before a cloth sleeps.
constexpr PxReal kSleepDelay = 0.4f;

bool ClothRegistered(PxPhysics& physics, const char* call)
{
    if (g_ClothPhysics == &physics)
        return true;
    ReportError(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__, call);
    return false;
}

// Element i lies i strides from the start of the caller's buffer, and a stride of 0 means tightly
// packed. With a natural stride of 12, element 2 is read at byte 24; with a given stride of 16 it
// is read at byte 32. The index is widened before the multiplication so that a large buffer does
// not wrap in 32 bits. Nothing here checks i against the count, so callers must.
template <class T> const T& Strided(const PxBoundedData& data, PxU32 i, PxU32 naturalStride)
{
    const PxU32 stride = data.stride != 0 ? data.stride : naturalStride;
    return *reinterpret_cast<const T*>(static_cast<const uint8_t*>(data.data) + size_t(i) * stride);
}

// The cloth refuses values that are not finite and keeps what it had.
bool Finite(PxReal v)
{
    return std::isfinite(v);
}

bool Finite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The smaller index goes into the high half, so both directions of an edge give one key: 7-3 and
// 3-7 both become 3 in the high 32 bits and 7 in the low. Sorting the keys therefore brings the
// edges that triangles share together. PxClothFabricCreate splits the key again by shift and mask.
PxU64 EdgeKey(PxU32 a, PxU32 b)
{
    return a < b ? (PxU64(a) << 32) | b : (PxU64(b) << 32) | a;
}

// The point of segment a-b nearest to p, as a parameter in [0, 1].
PxReal SegmentParameter(const btVector3& a, const btVector3& b, const btVector3& p)
{
    const btVector3 d = b - a;
    const btScalar length2 = d.length2();
    // A segment of no length, such as a capsule between two spheres with one centre, answers with
    // its first end instead of dividing by zero. The negated comparison sends NaN the same way.
    if (!(length2 > 0))
        return 0;
    return std::clamp(PxReal((p - a).dot(d) / length2), 0.0f, 1.0f);
}

// Moves x out of the sphere, along the way from the centre (straight up when it sits on the centre).
bool PushOutOf(btVector3& x, const btVector3& centre, btScalar radius)
{
    const btVector3 d = x - centre;
    const btScalar length2 = d.length2();
    // A point exactly on the surface counts as outside and is not reported as touching. Inside,
    // the offset is stretched to the radius: 1 from the centre of a sphere of radius 2 becomes 2
    // along the same line.
    if (!(length2 < radius * radius))
        return false;
    const btScalar length = std::sqrt(length2);
    x = length > 0 ? centre + d * (radius / length) : centre + btVector3(0, radius, 0);
    return true;
}
} // namespace

// A one-sided limit: ApplyTethers draws the particle back when it is further from the anchor than
// the length times the stretch limit, and otherwise leaves it alone. The anchor is a particle the
// fabric has pinned, and the length is measured on the rest shape.
struct Tether
{
    PxU32 particle;
    PxU32 anchor;
    PxReal length;
};

// A particle in the scene's self and inter-collision: where it is in its cloth's frame, the frame's world
// offset, its inverse mass, and whose it is.
struct CollisionPoint
{
    // Points straight into Bullet's node array, so a push moves the particle itself. It holds as
    // long as the body's nodes are not added to or removed, which is why the points are gathered
    // anew for each pass. An inverse weight of 0 marks a point that others are pushed away from
    // but that does not move.
    btVector3* x;
    btVector3 offset;
    btScalar invWeight;
    PxU32 cloth;
    PxU32 particle;
};

// Counts its references: one for whoever created it and one for each cloth built on it. The caller
// may therefore release the fabric while cloths still use its rest positions and tethers, and the
// last Drop deletes it. The count is a plain int, so cloths of one fabric must not be created and
// destroyed on several threads at once.
class Fabric final : public PxClothFabric
{
public:
    void release() override
    {
        // The creator's reference is given back once. Without the flag, a second release while
        // cloths still hold the fabric would drop a reference that belongs to one of them.
        if (!m_Released)
        {
            m_Released = true;
            Drop();
        }
    }
    PxU32 getNbParticles() const override { return PxU32(rest.size()); }
    PxU32 getNbEdges() const override { return PxU32(edges.size() / 2); }
    PxU32 getNbBends() const override { return PxU32(bends.size() / 2); }
    PxU32 getNbTethers() const override { return PxU32(tethers.size()); }

    void Acquire() { ++m_References; }
    void Drop()
    {
        if (--m_References == 0)
            Delete(this);
    }

    // The rest positions and inverse masses run parallel, one entry per particle. Triangles are
    // flat triples of particle indices, and edges and bends are flat pairs, hence the halving in
    // their counts.
    std::vector<PxVec3> rest;
    std::vector<PxReal> invMasses;
    std::vector<PxU32> triangles;
    std::vector<PxU32> edges;
    // Filled for fabrics above kBulletBendingLimit; a smaller fabric reports no bends here because
    // Bullet generates those links in the cloth's constructor.
    std::vector<PxU32> bends;
    std::vector<Tether> tethers;

private:
    int m_References = 1;
    bool m_Released = false;
};

class ClothScene;

class Cloth final : public PxCloth
{
public:
    Cloth(const PxTransform& pose, Fabric& fabric, const PxClothParticle* particles, PxClothFlags flags);
    ~Cloth() override;

    void release() override;
    PxScene* getScene() const override;
    PxClothFabric* getFabric() const override { return m_Fabric; }
    PxU32 getNbParticles() const override { return PxU32(m_Body->m_nodes.size()); }

    // A jump without inertia. With pose and target equal, the next step sees no movement of the
    // frame, and with the old frame velocity forgotten it gives the particles no kick. They are
    // stored relative to the frame and so jump along with it.
    void setGlobalPose(const PxTransform& pose) override
    {
        m_Pose = m_Target = pose;
        m_HasFrameVelocity = false;
    }
    PxTransform getGlobalPose() const override { return m_Pose; }
    // The frame gets there at the end of the next step. BeforeStep takes the frame's velocity and
    // turn from the gap between pose and target, then FinishStep, or SkipStep for a cloth that is
    // not being solved, makes the target the pose.
    void setTargetPose(const PxTransform& pose) override { m_Target = pose; }
    void clearInterpolation() override
    {
        m_Pose = m_Target;
        m_HasFrameVelocity = false;
    }

    PxClothParticleData* lockParticleData(PxDataAccessFlag::Enum flags) override;
    void setParticles(const PxClothParticle* current, const PxClothParticle* previous) override;

    void setMotionConstraints(const PxClothParticleMotionConstraint* constraints) override
    {
        AssignPerParticle(m_Motion, constraints);
    }
    bool getMotionConstraints(PxClothParticleMotionConstraint* out) const override
    {
        if (m_Motion.empty())
            return false;
        std::copy(m_Motion.begin(), m_Motion.end(), out);
        return true;
    }
    PxU32 getNbMotionConstraints() const override { return PxU32(m_Motion.size()); }
    void setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints) override
    {
        AssignPerParticle(m_Separation, constraints);
    }
    PxU32 getNbSeparationConstraints() const override { return PxU32(m_Separation.size()); }

    // A null pointer empties the list whatever the count. Capsules name spheres by index and are
    // left as they are, so replacing the spheres changes the capsules' shape too.
    void setCollisionSpheres(const PxClothCollisionSphere* spheres, PxU32 count) override
    {
        m_Spheres.assign(spheres, spheres + (spheres != nullptr ? count : 0));
    }
    PxU32 getNbCollisionSpheres() const override { return PxU32(m_Spheres.size()); }
    // The indices are not checked here but in Collide, which passes over a capsule whose sphere
    // does not exist. Capsules may therefore be added before their spheres are set.
    void addCollisionCapsule(PxU32 first, PxU32 second) override { m_Capsules.push_back({first, second}); }
    PxU32 getNbCollisionCapsules() const override { return PxU32(m_Capsules.size()); }

    PxBounds3 getWorldBounds(PxReal inflation) const override;
    void setExternalAcceleration(const PxVec3& acceleration) override
    {
        if (Finite(acceleration))
            m_Acceleration = acceleration;
    }
    PxVec3 getExternalAcceleration() const override { return m_Acceleration; }

    void setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config) override;
    PxClothStretchConfig getStretchConfig(PxClothFabricPhaseType::Enum type) const override
    {
        return type > PxClothFabricPhaseType::eINVALID && type < PxClothFabricPhaseType::eCOUNT ? m_Stretch[type]
                                                                                               : PxClothStretchConfig();
    }
    void setTetherConfig(const PxClothTetherConfig& config) override
    {
        if (Finite(config.stiffness) && Finite(config.stretchLimit))
            m_Tether = config;
    }
    PxClothTetherConfig getTetherConfig() const override { return m_Tether; }
    void setActorFlag(PxActorFlag::Enum flag, bool value) override
    {
        if (flag == PxActorFlag::eDISABLE_GRAVITY)
        {
            m_NoGravity = value;
            UpdateGravity();
        }
    }
    bool getActorFlag(PxActorFlag::Enum flag) const override
    {
        return flag == PxActorFlag::eDISABLE_GRAVITY && m_NoGravity;
    }
    void setClothFlag(PxClothFlag::Enum flag, bool value) override
    {
        if (value)
            m_Flags |= flag;
        else
            m_Flags.clear(flag);
    }
    PxClothFlags getClothFlags() const override { return m_Flags; }
    // Bullet has a single damping coefficient, so the three axes are averaged: (0.3, 0.3, 0)
    // becomes 0.2.
    void setDampingCoefficient(const PxVec3& damping) override
    {
        if (Finite(damping))
            m_Body->m_cfg.kDP = std::clamp((damping.x + damping.y + damping.z) / 3.0f, 0.0f, 1.0f);
    }
    void setLinearInertiaScale(const PxVec3& scale) override
    {
        if (Finite(scale))
            m_InertiaScale = scale;
    }
    void setAngularInertiaScale(const PxVec3& scale) override
    {
        if (Finite(scale))
            m_AngularInertiaScale = scale;
    }
    void setFrictionCoefficient(PxReal friction) override
    {
        if (Finite(friction))
            m_Body->m_cfg.kDF = std::clamp(friction, 0.0f, 1.0f);
    }
    void setCollisionMassScale(PxReal scale) override
    {
        if (Finite(scale))
            m_CollisionMassScale = scale;
    }
    void setSelfCollisionIndices(const PxU32* indices, PxU32 count) override;
    PxU32 getNbSelfCollisionIndices() const override { return PxU32(m_SelfIndices.size()); }
    void setVirtualParticles(PxU32 count, const PxU32* indices, PxU32 weightCount, const PxVec3* weights) override;
    PxU32 getNbVirtualParticles() const override { return PxU32(m_VirtualIndices.size() / 4); }
    void setSolverFrequency(PxReal frequency) override
    {
        if (Finite(frequency))
            m_SolverFrequency = std::max(frequency, 1.0f);
    }
    void setStiffnessFrequency(PxReal frequency) override
    {
        if (Finite(frequency))
            m_StiffnessFrequency = std::max(frequency, 1.0f);
    }
    // With a threshold of 0 or below the cloth does not fall asleep on its own, since AfterFetch
    // asks for a positive one. putToSleep still works.
    void setSleepLinearVelocity(PxReal threshold) override
    {
        if (Finite(threshold))
            m_SleepVelocity = threshold;
    }
    void setSelfCollisionDistance(PxReal distance) override
    {
        if (Finite(distance))
            m_SelfDistance = std::max(distance, 0.0f);
    }
    void setSelfCollisionStiffness(PxReal stiffness) override
    {
        if (Finite(stiffness))
            m_SelfStiffness = std::clamp(stiffness, 0.0f, 1.0f);
    }

    bool isSleeping() const override { return m_Sleeping; }
    void wakeUp() override;
    void putToSleep() override;

    // ---- for the cloth scene
    void JoinScene(ClothScene* scene);
    btSoftBody& Body() { return *m_Body; }
    bool InWorld() const { return m_InWorld; }
    void SetInWorld(bool in) { m_InWorld = in; }
    void UpdateGravity();
    // A step: BeforeStep, Bullet's solve, AfterSolve; then the scene's self and inter-collision of the points
    // AddCollisionPoints gives; then FinishStep.
    void BeforeStep(PxReal dt);
    void AfterSolve();
    void FinishStep(PxReal dt);
    void AddCollisionPoints(std::vector<CollisionPoint>& points, PxU32 cloth, bool forSelf);
    // Two of the cloth's particles closer than this are pushed apart, unless its fabric has them closer at rest.
    PxReal SelfDistance() const { return m_SelfDistance; }
    PxReal SelfStiffness() const { return m_SelfStiffness; }
    const PxVec3& RestPosition(PxU32 particle) const { return m_Fabric->rest[particle]; }
    // The share of a stiffness given per stiffness period that one pass of the last step's length applies.
    PxReal PerStep(PxReal stiffness) const { return PerPass(stiffness, m_StiffnessFrequency * m_LastStep); }
    // A step that does not move the particles still carries the frame to its target.
    void SkipStep() { m_Pose = m_Target; }
    // FinishStep adds up the still time. At steps of 1/60 second the delay of 0.4 seconds takes
    // about 24 slow steps in a row, and a single fast particle starts the count again.
    void AfterFetch()
    {
        if (m_SleepVelocity > 0 && m_StillTime >= kSleepDelay)
            putToSleep();
    }

private:
    // Reads one entry per particle from the caller, so the array must be at least that long; null
    // removes the constraints. FinishStep applies a list when its size matches the particle count,
    // which makes an empty list mean no constraints.
    template <class T> void AssignPerParticle(std::vector<T>& into, const T* from)
    {
        if (from == nullptr)
            into.clear();
        else
            into.assign(from, from + m_Body->m_nodes.size());
    }
    static PxReal PerPass(PxReal stiffness, PxReal periods);
    void UpdateStiffness(PxReal dt, int iterations);
    void UpdateCollisionMasses();
    void TurnWithFrame();
    void ApplyTethers();
    // Pushes a point out of the cloth's spheres and capsules; with from, a point that crossed one on its way
    // stops where it entered. True when it touched one.
    bool Collide(btVector3& x, const btVector3* from) const;
    void ApplyColliders();

    // The buffers behind lockParticleData. The cloth has one set and reuses it, so a second lock
    // overwrites what the first handed out, and the pointers count as valid until unlock.
    class ParticleData final : public PxClothParticleData
    {
    public:
        explicit ParticleData(Cloth& cloth) : m_Cloth(cloth) {}
        void unlock() override;
        Cloth& m_Cloth;
        bool writable = false;
        std::vector<PxClothParticle> current, previous;
    };

    // Each cloth has its own world info instead of sharing the Bullet world's. Bullet reads
    // gravity through it, so one cloth can be freed from gravity while its neighbours keep it. The
    // body refers to it and must be deleted first.
    btSoftBodyWorldInfo m_Info;
    btSoftBody* m_Body = nullptr;
    btSoftBody::Material* m_BendMaterial = nullptr;
    Fabric* m_Fabric;
    ClothScene* m_Scene = nullptr;
    bool m_InWorld = false;

    PxTransform m_Pose, m_Target;
    PxVec3 m_FrameVelocity;
    bool m_HasFrameVelocity = false;
    // The length of the last solved step, 0 before the first. It turns Bullet's velocities into
    // previous positions and back, and it sets how much of a stiffness PerStep applies.
    PxReal m_LastStep = 0;

    // The inverse weights as the caller gave them. Bullet's nodes may carry heavier masses while
    // they touch a collider, so the caller's values are kept here for reading back and for undoing
    // that scale.
    std::vector<PxReal> m_InvWeights;
    std::vector<PxClothParticleMotionConstraint> m_Motion;
    std::vector<PxClothParticleSeparationConstraint> m_Separation;
    std::vector<PxClothCollisionSphere> m_Spheres;
    std::vector<std::pair<PxU32, PxU32>> m_Capsules;
    std::vector<PxU32> m_SelfIndices;
    std::vector<PxU32> m_VirtualIndices;
    std::vector<PxVec3> m_VirtualWeights;
    // Particles that touched a collider in the last step, and the mass scale their inverse weights carry.
    std::vector<uint8_t> m_Touching;
    std::vector<PxReal> m_MassScaleApplied;

    PxClothStretchConfig m_Stretch[PxClothFabricPhaseType::eCOUNT];
    PxClothTetherConfig m_Tether;
    PxClothFlags m_Flags;
    PxVec3 m_Acceleration;
    PxVec3 m_InertiaScale = PxVec3(1, 1, 1);
    PxVec3 m_AngularInertiaScale = PxVec3(1, 1, 1);
    PxReal m_CollisionMassScale = 0;
    PxReal m_SolverFrequency = 60;
    PxReal m_StiffnessFrequency = 10;
    PxReal m_SleepVelocity = 0;
    PxReal m_SelfDistance = 0;
    PxReal m_SelfStiffness = 1;
    PxReal m_StillTime = 0;
    bool m_NoGravity = false;
    bool m_Sleeping = false;
    ParticleData m_Lock{*this};
};

// The step as a task of the dispatcher. It lives inside the scene and is used again for each step,
// so a new step cannot start until the last one is over.
class ClothStepTask final : public PxLightCpuTask
{
public:
    explicit ClothStepTask(ClothScene& scene) : m_Scene(scene) {}
    void run() override;
    const char* getName() const override { return "Cloth Step"; }
    void release() override;

private:
    ClothScene& m_Scene;
};

class ClothScene final : public PxClothScene
{
public:
    explicit ClothScene(const PxSceneDesc& desc);
    ~ClothScene() override;

    void release() override;
    void addActor(PxActor& actor) override;
    void removeActor(PxActor& actor, bool wakeOnLostTouch) override;
    PxU32 getNbActors(PxActorTypeFlags types) const override
    {
        return types.isSet(PxActorTypeFlag::eCLOTH) ? PxU32(m_Cloths.size()) : 0;
    }
    PxU32 getActors(PxActorTypeFlags types, PxActor** buffer, PxU32 size, PxU32 start) const override;
    void setSimulationEventCallback(PxSimulationEventCallback* callback) override { m_Callback = callback; }
    PxSimulationEventCallback* getSimulationEventCallback() const override { return m_Callback; }
    void setGravity(const PxVec3& gravity) override;
    PxVec3 getGravity() const override { return m_Gravity; }
    void setBounceThresholdVelocity(PxReal velocity) override { m_BounceThreshold = velocity; }
    PxReal getBounceThresholdVelocity() const override { return m_BounceThreshold; }
    void setFrictionType(PxFrictionType::Enum type) override { m_FrictionType = type; }
    PxFrictionType::Enum getFrictionType() const override { return m_FrictionType; }
    // Ignored, because the passes of a step come from each cloth's own solver frequency in
    // BeforeStep.
    void setSolverIterationCount(PxU32) override {}
    PxSceneFlags getFlags() const override { return m_Flags; }
    PxU32 addBroadPhaseRegion(const PxBroadPhaseRegion& region, bool) override
    {
        m_Regions.push_back(region);
        return PxU32(m_Regions.size() - 1);
    }
    PxU32 getNbBroadPhaseRegions() const override { return PxU32(m_Regions.size()); }
    PxBroadPhaseType::Enum getBroadPhaseType() const override { return m_BroadPhaseType; }
    void getSimulationStatistics(PxSimulationStatistics& stats) const override { stats = PxSimulationStatistics(); }
    PxPvdSceneClient* getScenePvdClient() override { return nullptr; }
    PxTaskManager* getTaskManager() const override { return const_cast<PxTaskManager*>(&m_TaskManager); }
    bool simulate(PxReal elapsedTime, PxBaseTask* completionTask, void*, PxU32, bool) override;
    bool checkResults(bool block) override;
    bool fetchResults(bool block, PxU32* errorState) override;
    // This scene's queries find nothing: they return false and do not call the callback.
    bool raycast(const PxVec3&, const PxVec3&, PxReal, PxRaycastCallback&, PxHitFlags, const PxQueryFilterData&,
                 PxQueryFilterCallback*) const override
    {
        return false;
    }
    bool sweep(const PxGeometry&, const PxTransform&, const PxVec3&, PxReal, PxSweepCallback&, PxHitFlags,
               const PxQueryFilterData&, PxQueryFilterCallback*, const void*, PxReal) const override
    {
        return false;
    }
    bool overlap(const PxGeometry&, const PxTransform&, PxOverlapCallback&, const PxQueryFilterData&,
                 PxQueryFilterCallback*) const override
    {
        return false;
    }

    void setClothInterCollisionDistance(PxReal distance) override;
    PxReal getClothInterCollisionDistance() const override { return m_InterDistance; }
    void setClothInterCollisionStiffness(PxReal stiffness) override;
    PxReal getClothInterCollisionStiffness() const override { return m_InterStiffness; }

    void RunStep();
    void MarkStepDone() { m_Step.MarkDone(); }
    void AddToWorld(Cloth& cloth);
    void RemoveFromWorld(Cloth& cloth);

private:
    // The four parts the Bullet world is built from. The world uses them without owning them, so
    // they must outlive it.
    btSoftBodyRigidBodyCollisionConfiguration* m_Configuration = nullptr;
    btCollisionDispatcher* m_Dispatcher = nullptr;
    btDbvtBroadphase* m_Broadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_Solver = nullptr;
    btSoftRigidDynamicsWorld* m_World = nullptr;

    PxSimulationEventCallback* m_Callback;
    PxVec3 m_Gravity;
    PxReal m_BounceThreshold;
    PxFrictionType::Enum m_FrictionType;
    PxBroadPhaseType::Enum m_BroadPhaseType;
    PxSceneFlags m_Flags;
    PxReal m_InterDistance = 0;
    PxReal m_InterStiffness = 0;
    // Scratch space for the collision passes. It is a member so that its memory is reused from
    // step to step; the contents mean nothing between passes.
    std::vector<CollisionPoint> m_CollisionPoints;
    PxTaskManager m_TaskManager;
    ClothStepTask m_StepTask;
    StepState m_Step;
    // The cloths that have joined, sleeping ones included. The scene does not own them: releasing
    // it detaches them and leaves deleting them to the caller.
    btAlignedObjectArray<Cloth*> m_Cloths;
    btAlignedObjectArray<PxBroadPhaseRegion> m_Regions;
};

// ---- cloth

Cloth::Cloth(const PxTransform& pose, Fabric& fabric, const PxClothParticle* particles, PxClothFlags flags)
    : m_Fabric(&fabric), m_Pose(pose), m_Target(pose), m_Flags(flags)
{
    // Steps read the fabric's rest positions and tethers long after creation, so the cloth takes
    // its own reference and gives it back in the destructor.
    fabric.Acquire();
    // A new cloth bends freely until its bending phase is given a stiffness.
    m_Stretch[PxClothFabricPhaseType::eBENDING].stiffness = 0;
    // A cloth outside a scene has no gravity; JoinScene fills it in through UpdateGravity. An air
    // density of 0 keeps Bullet from adding drag or lift.
    m_Info.m_gravity.setZero();
    m_Info.air_density = 0;
    const PxU32 n = fabric.getNbParticles();
    std::vector<btScalar> points(size_t(n) * 3);
    std::vector<int> triangles(fabric.triangles.begin(), fabric.triangles.end());
    m_InvWeights.resize(n);
    for (PxU32 i = 0; i < n; ++i)
    {
        points[i * 3] = particles[i].pos.x;
        points[i * 3 + 1] = particles[i].pos.y;
        points[i * 3 + 2] = particles[i].pos.z;
        m_InvWeights[i] = particles[i].invWeight;
    }
    // Bullet sizes the body by the largest index the triangles name; particles past it are appended.
    m_Body = btSoftBodyHelpers::CreateFromTriMesh(m_Info, points.data(), triangles.data(), int(triangles.size() / 3),
                                                  false);
    // Keeps node i equal to the fabric's particle i. With four particles and triangles that name 0
    // to 2, Bullet builds three nodes and this loop adds the fourth. The mass of 1 is overwritten
    // by the next loop.
    for (PxU32 i = PxU32(m_Body->m_nodes.size()); i < n; ++i)
        m_Body->appendNode(btVector3(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]), 1);
    // Bullet's setMass takes a mass while the particles carry its inverse: 0.5 becomes a mass of
    // 2. An inverse weight of 0 becomes mass 0, which Bullet treats as pinned.
    for (PxU32 i = 0; i < n; ++i)
        m_Body->setMass(int(i), m_InvWeights[i] > 0 ? 1.0f / m_InvWeights[i] : 0.0f);
    // Bending links get a material of their own so that their stiffness can change without
    // touching the edge links, which use material 0. Bullet starts a new material as a copy of the
    // first one, hence the zeroes.
    m_BendMaterial = m_Body->appendMaterial();
    m_BendMaterial->m_kLST = 0;
    m_BendMaterial->m_kAST = 0;
    m_BendMaterial->m_kVST = 0;
    // The fabric fills its bends above this same limit. The two tests must agree, or a cloth would
    // end up with no bending links.
    if (n <= kBulletBendingLimit)
        m_Body->generateBendingConstraints(2, m_BendMaterial);
    else
        for (size_t i = 0; i + 1 < fabric.bends.size(); i += 2)
            m_Body->appendLink(int(fabric.bends[i]), int(fabric.bends[i + 1]), m_BendMaterial);
    // Switches off Bullet's own contacts for the body. The layer handles collisions itself in
    // RunStep and FinishStep, and having both would move the particles twice.
    m_Body->m_cfg.collisions = 0;
    m_Body->m_cfg.kDP = 0;
    m_Body->m_cfg.kDF = 0.5f;
    m_Body->getCollisionShape()->setMargin(0.01f);
    m_Body->setUserPointer(this);
}

Cloth::~Cloth()
{
    // Bullet's helper allocated the body with plain new, so it is not freed through the kit's
    // Delete.
    delete m_Body;
    m_Fabric->Drop();
}

void Cloth::release()
{
    // Leaves the scene first, because both the scene's list and the Bullet world hold pointers to
    // this cloth and its body.
    if (m_Scene != nullptr)
        m_Scene->removeActor(*this, false);
    Delete(this);
}

PxScene* Cloth::getScene() const
{
    return m_Scene;
}

void Cloth::JoinScene(ClothScene* scene)
{
    // The scene is set before UpdateGravity runs, since gravity is read from it. On leaving, the
    // pointers that AddToWorld stored are cleared, because the cloth can outlive the scene whose
    // broadphase and dispatcher they name.
    m_Scene = scene;
    if (scene == nullptr)
    {
        m_Info.m_broadphase = nullptr;
        m_Info.m_dispatcher = nullptr;
    }
    UpdateGravity();
}

void Cloth::UpdateGravity()
{
    if (m_NoGravity || m_Scene == nullptr)
        m_Info.m_gravity.setZero();
    else
        m_Info.m_gravity = ToBt(m_Scene->getGravity());
}

void Cloth::setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config)
{
    if (!(type > PxClothFabricPhaseType::eINVALID && type < PxClothFabricPhaseType::eCOUNT) ||
        !Finite(config.stiffness))
        return;
    // Reaches Bullet's links at the next step, per pass of its solver.
    m_Stretch[type] = config;
}

void Cloth::setSelfCollisionIndices(const PxU32* indices, PxU32 count)
{
    // Indices past the particles are dropped silently. If none remain, or the pointer is null, the
    // list is empty, and AddCollisionPoints takes that as no choice made and uses the whole cloth.
    m_SelfIndices.clear();
    for (PxU32 i = 0; indices != nullptr && i < count; ++i)
        if (indices[i] < getNbParticles())
            m_SelfIndices.push_back(indices[i]);
}

void Cloth::setVirtualParticles(PxU32 count, const PxU32* indices, PxU32 weightCount, const PxVec3* weights)
{
    // Each virtual particle is four numbers: three particle indices and the index of its weights.
    // One that names a particle or weight out of range is dropped, so the count reported may be
    // lower than the count given. The test relies on the weights array really holding weightCount
    // entries, and ApplyColliders indexes without testing again.
    m_VirtualIndices.clear();
    m_VirtualWeights.assign(weights, weights + (weights != nullptr ? weightCount : 0));
    for (PxU32 i = 0; indices != nullptr && i < count; ++i)
    {
        const PxU32* v = indices + size_t(i) * 4;
        if (v[0] < getNbParticles() && v[1] < getNbParticles() && v[2] < getNbParticles() && v[3] < weightCount)
            m_VirtualIndices.insert(m_VirtualIndices.end(), v, v + 4);
    }
}

PxBounds3 Cloth::getWorldBounds(PxReal inflation) const
{
    PxBounds3 bounds;
    const int n = m_Body->m_nodes.size();
    if (n == 0)
    {
        bounds.minimum = bounds.maximum = m_Pose.p;
        return bounds;
    }
    btVector3 lo = m_Body->m_nodes[0].m_x, hi = lo;
    for (int i = 1; i < n; ++i)
    {
        lo.setMin(m_Body->m_nodes[i].m_x);
        hi.setMax(m_Body->m_nodes[i].m_x);
    }
    // Particles are stored relative to the frame's position but along the world's axes, so the
    // pose's translation is added and its rotation is not.
    const btVector3 centre = (lo + hi) * 0.5f + ToBt(m_Pose.p);
    // The inflation is a factor on the size about the centre, not a margin: 1 gives the tight box,
    // and at 1.5 a box 2 wide becomes 3 wide.
    const btVector3 half = (hi - lo) * (0.5f * inflation);
    bounds.minimum = FromBt(centre - half);
    bounds.maximum = FromBt(centre + half);
    return bounds;
}

PxClothParticleData* Cloth::lockParticleData(PxDataAccessFlag::Enum flags)
{
    const int n = m_Body->m_nodes.size();
    m_Lock.writable = (flags & PxDataAccessFlag::eWRITABLE) != 0;
    m_Lock.current.resize(size_t(n));
    m_Lock.previous.resize(size_t(n));
    for (int i = 0; i < n; ++i)
    {
        const btSoftBody::Node& node = m_Body->m_nodes[i];
        m_Lock.current[size_t(i)] = PxClothParticle(FromBt(node.m_x), m_InvWeights[size_t(i)]);
        // Bullet keeps a velocity and no previous position, so one is worked back from it: at x =
        // 1 with velocity 3 and a step of 0.5 the particle was at -0.5. Before the first step the
        // length is 0 and the previous position equals the current one. The weights given out are
        // the caller's, without the collision mass scale.
        m_Lock.previous[size_t(i)] = PxClothParticle(FromBt(node.m_x - node.m_v * m_LastStep), m_InvWeights[size_t(i)]);
    }
    m_Lock.particles = m_Lock.current.data();
    m_Lock.previousParticles = m_Lock.previous.data();
    return &m_Lock;
}

void Cloth::ParticleData::unlock()
{
    // Edits reach the cloth when the lock was taken as writable. A lock for reading writes nothing
    // back, so it leaves positions, velocities and weights exactly as they were.
    if (writable)
        m_Cloth.setParticles(current.data(), previous.data());
    writable = false;
    particles = previousParticles = nullptr;
}

void Cloth::setParticles(const PxClothParticle* current, const PxClothParticle* previous)
{
    const int n = m_Body->m_nodes.size();
    // Either array may be null: without current the positions and weights stay, without previous
    // the velocities do. Positions come first because the velocities below are measured from them.
    // A sleeping cloth is not woken by this, so the caller has to call wakeUp.
    for (int i = 0; current != nullptr && i < n; ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        // m_q is where Bullet has the particle at the start of the step. Setting it along with the
        // position leaves no movement between the two.
        node.m_x = node.m_q = ToBt(current[i].pos);
        if (m_InvWeights[size_t(i)] != current[i].invWeight)
        {
            m_InvWeights[size_t(i)] = current[i].invWeight;
            m_Body->setMass(i, current[i].invWeight > 0 ? 1.0f / current[i].invWeight : 0.0f);
            // The mass just set carries no collision scale, and the record must say so. Otherwise
            // UpdateCollisionMasses would take the heavier mass for applied already and skip a
            // particle that still touches.
            if (size_t(i) < m_MassScaleApplied.size())
                m_MassScaleApplied[size_t(i)] = 1.0f;
        }
    }
    for (int i = 0; previous != nullptr && i < n; ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        // The reverse of lockParticleData: the distance moved divided by the last step's length.
        // Before the first step there is no length to divide by, so the particle starts at rest.
        const btVector3 moved = node.m_x - ToBt(previous[i].pos);
        node.m_v = m_LastStep > 0 ? moved / m_LastStep : btVector3(0, 0, 0);
    }
    m_Body->updateBounds();
}

void Cloth::wakeUp()
{
    // Cleared for an awake cloth too, so calling wakeUp again and again keeps it from falling
    // asleep. Outside a scene only the flag changes, and addActor puts the cloth into the world
    // later.
    m_StillTime = 0;
    if (!m_Sleeping)
        return;
    m_Sleeping = false;
    if (m_Scene != nullptr)
        m_Scene->AddToWorld(*this);
}

void Cloth::putToSleep()
{
    if (m_Sleeping)
        return;
    // A sleeping cloth leaves the Bullet world but stays in the scene's list, where
    // inter-collision still sees it as immovable. Its velocities are cleared so that it starts
    // from rest when it wakes.
    m_Sleeping = true;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        m_Body->m_nodes[i].m_v.setZero();
    if (m_Scene != nullptr)
        m_Scene->RemoveFromWorld(*this);
}

// With a stiffness of 0.5 and passes a sixth of a period apart, each pass closes 1 - 0.5^(1/6),
// about 0.109 of the gap. Six such passes leave 0.891^6, about half, which is what one period
// should leave.
PxReal Cloth::PerPass(PxReal stiffness, PxReal periods)
{
    // A stiffness s closes that share of a gap once per stiffness period; passes that fall `periods` periods
    // apart each close 1 - (1 - s)^periods of it, so the cloth is as stiff whatever its solver frequency.
    const PxReal s = std::clamp(stiffness, 0.0f, 1.0f);
    // Full stiffness stays full however short the pass. No time, or a NaN, applies nothing.
    if (s >= 1.0f || !(periods > 0))
        return s >= 1.0f ? 1.0f : 0.0f;
    return 1.0f - std::pow(1.0f - s, periods);
}

void Cloth::UpdateStiffness(PxReal dt, int iterations)
{
    // The share of a stiffness period that falls to one solver pass: at 10 periods a second and a
    // step of 1/60 second it is 1/6 with one pass and 1/12 with two. More passes thus make each
    // one softer and leave the cloth as stiff overall.
    const PxReal periods = m_StiffnessFrequency * dt / PxReal(iterations);
    // Bullet's edge links carry one material for both stretch directions.
    const PxReal stretch = PerPass(std::min(m_Stretch[PxClothFabricPhaseType::eVERTICAL].stiffness,
                                            m_Stretch[PxClothFabricPhaseType::eHORIZONTAL].stiffness),
                                   periods);
    const PxReal bend = PerPass(m_Stretch[PxClothFabricPhaseType::eBENDING].stiffness, periods);
    btSoftBody::Material& links = *m_Body->m_materials[0];
    // The same settings, step length and pass count give exactly the same numbers, so comparing
    // floats for equality is enough here. Bullet's constants are rebuilt when something changed,
    // which includes a step of another length.
    if (links.m_kLST != stretch || m_BendMaterial->m_kLST != bend)
    {
        links.m_kLST = stretch;
        m_BendMaterial->m_kLST = bend;
        // Bullet folds the stiffness into its link constants.
        m_Body->m_bUpdateRtCst = true;
    }
}

// Works from the contacts of the step before, so it has to run before ApplyColliders clears them.
// With a collision mass scale of 3 a touching particle is made 4 times heavier: an inverse weight
// of 0.5 gives a mass of 8 instead of 2. Once it no longer touches, the scale goes back to 1. A
// pinned particle stays at mass 0.
void Cloth::UpdateCollisionMasses()
{
    const int n = m_Body->m_nodes.size();
    m_Touching.resize(size_t(n), 0);
    m_MassScaleApplied.resize(size_t(n), 1.0f);
    const PxReal heavier = 1.0f + std::max(m_CollisionMassScale, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const PxReal scale = m_Touching[size_t(i)] != 0 ? heavier : 1.0f;
        // Unchanged particles are passed over because setMass makes Bullet rebuild its link
        // constants.
        if (m_MassScaleApplied[size_t(i)] == scale)
            continue;
        m_MassScaleApplied[size_t(i)] = scale;
        const PxReal w = m_InvWeights[size_t(i)];
        m_Body->setMass(i, w > 0 ? scale / w : 0.0f);
    }
}

void Cloth::TurnWithFrame()
{
    // The frame keeps the world's orientation: its turn over the step carries the particles by the share the
    // angular inertia scale leaves (0 turns them with the frame, 1 leaves them to the world).
    const PxQuat q = m_Target.q * m_Pose.q.getConjugate();
    btQuaternion turn(q.x, q.y, q.z, q.w);
    // A quaternion and its negative are the same rotation. Choosing the one with w at or above 0
    // gives the short way round, at most half a turn; otherwise a tiny turn could read as nearly a
    // full one.
    if (turn.w() < 0)
        turn = -turn;
    const btScalar angle = turn.getAngle();
    if (!(angle > 1e-6f))
        return;
    // The turn's rotation vector in the frame's own axes, scaled there axis by axis.
    const PxVec3 local = m_Pose.q.getConjugate().rotate(FromBt(turn.getAxis() * angle));
    const PxVec3 carried = m_Pose.q.rotate(PxVec3(local.x * (1.0f - m_AngularInertiaScale.x),
                                                  local.y * (1.0f - m_AngularInertiaScale.y),
                                                  local.z * (1.0f - m_AngularInertiaScale.z)));
    const btVector3 axis = ToBt(carried);
    // For a quarter turn about the frame's y axis with a y scale of 0.25, the particles are
    // carried 0.75 of it, 67.5 degrees. Where the scales leave nothing to carry, the length is
    // near 0 and the return below avoids dividing by it.
    const btScalar share = axis.length();
    if (!(share > 1e-6f))
        return;
    const btMatrix3x3 rotation(btQuaternion(axis / share, share));
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        // Pinned particles are not turned; they keep their place relative to the frame's origin.
        if (node.m_im <= 0)
            continue;
        // The start position and velocity turn with the position, so that the particle's motion
        // keeps its direction relative to the cloth.
        node.m_x = rotation * node.m_x;
        node.m_q = rotation * node.m_q;
        node.m_v = rotation * node.m_v;
    }
}

void Cloth::BeforeStep(PxReal dt)
{
    // The masses come first because the acceleration below is divided by the inverse mass. The
    // turn comes before the kick because the kick is already in world axes and must not be rotated
    // with the old velocities. The step length must be above 0.
    UpdateCollisionMasses();
    TurnWithFrame();
    // The frame's change of velocity reaches the particles as far as the inertia scale says: 1 is a cloth of
    // the world, 0 one carried along with its frame.
    const PxVec3 frameVelocity = (m_Target.p - m_Pose.p) * (1.0f / dt);
    btVector3 kick(0, 0, 0);
    if (m_HasFrameVelocity)
    {
        // What counts is the change of the frame's velocity, so steady travel gives no kick. If a
        // resting frame moves 0.1 in a step of 0.1 seconds, the change is 1 and a scale of 1 kicks
        // the particles back by 1, which leaves them in place in the world. The first step, and
        // the first after a jump, records the velocity and does nothing else.
        const PxVec3 change = frameVelocity - m_FrameVelocity;
        kick = btVector3(-change.x * m_InertiaScale.x, -change.y * m_InertiaScale.y, -change.z * m_InertiaScale.z);
    }
    m_FrameVelocity = frameVelocity;
    m_HasFrameVelocity = true;
    const btVector3 acceleration = ToBt(m_Acceleration);
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        if (node.m_im > 0)
        {
            node.m_v += kick;
            // Bullet's m_f is a force that it multiplies by the inverse mass. Dividing by that
            // here gives light and heavy particles the same acceleration.
            node.m_f += acceleration / node.m_im;
        }
    }
    // Passes per step, rounded up: 100 a second over a step of 0.025 seconds is 2.5 and becomes 3.
    // The lower bound keeps at least one pass in very short steps, and the upper one bounds the
    // work of long ones.
    const int iterations = int(std::clamp(std::ceil(m_SolverFrequency * dt), 1.0f, 255.0f));
    m_Body->m_cfg.piterations = iterations;
    m_Body->m_cfg.citerations = 0;
    // Must be set before ApplyTethers and the self-collision, which take their per-step share from
    // it.
    m_LastStep = dt;
    UpdateStiffness(dt, iterations);
}

void Cloth::ApplyTethers()
{
    if (!(m_Tether.stiffness > 0))
        return;
    // Tethers are applied once per step, after Bullet's passes, so the whole step counts as one
    // pass.
    const PxReal stiffness = PerStep(m_Tether.stiffness);
    for (const Tether& t : m_Fabric->tethers)
    {
        btSoftBody::Node& node = m_Body->m_nodes[int(t.particle)];
        const btVector3& anchor = m_Body->m_nodes[int(t.anchor)].m_x;
        const btVector3 d = node.m_x - anchor;
        const btScalar length = d.length();
        const btScalar limit = t.length * m_Tether.stretchLimit;
        // For a rest length of 2, a stretch limit of 1.5 and a particle 4 away, the excess over 3
        // is 1, and a share of 0.5 moves it in by 0.5. The anchor is not moved in return.
        if (length > limit && length > 0)
            node.m_x -= d * ((length - limit) / length * stiffness);
    }
}

namespace
{
// The first point of the way from `from` to x inside the sphere, when the way enters it from outside or from
// its surface (a particle resting on a ball and pressed into it stays where it rests).
bool EntryPoint(const btVector3& from, const btVector3& x, const btVector3& centre, btScalar radius, btVector3& entry)
{
    // Solves |f + t*d| = radius for t, with b as half the usual middle term. From -3 to 1 through
    // a unit sphere at the origin, a = 16, b = -12 and c = 8; the root of the discriminant is 4
    // and t = 0.5, so the particle enters at -1.
    const btVector3 d = x - from;
    const btVector3 f = from - centre;
    const btScalar a = d.length2();
    const btScalar c = f.length2() - radius * radius;
    // A start slightly inside still counts as on the surface, since a particle set down there may
    // land a rounding error too deep. A deeper start, or no movement at all, is left to PushOutOf.
    if (!(a > 0) || !(c > -1e-4f * radius * radius))
        return false;
    const btScalar b = f.dot(d);
    const btScalar discriminant = b * b - a * std::max<btScalar>(c, 0);
    // A way that leads outwards or along the surface does not enter, and with a negative
    // discriminant the line misses the sphere.
    if (b >= 0 || discriminant < 0)
        return false;
    const btScalar t = (-b - std::sqrt(discriminant)) / a;
    if (t > 1)
        return false;
    // For a start on the surface and a way inwards, t is 0 and the particle stays where it was.
    entry = from + d * std::max<btScalar>(t, 0);
    return true;
}
} // namespace

bool Cloth::Collide(btVector3& x, const btVector3* from) const
{
    bool touched = false;
    // A swept way stops at the first shape it enters; one that starts inside is pushed out as a point is.
    const auto shape = [&](const btVector3& centre, btScalar radius)
    {
        btVector3 entry;
        // Both branches change x, so later shapes test the way as already shortened or the point
        // as already pushed. PushOutOf stands before the || so that it still runs when an earlier
        // shape was touched.
        if (from != nullptr && EntryPoint(*from, x, centre, radius, entry))
        {
            x = entry;
            touched = true;
        }
        else
            touched = PushOutOf(x, centre, radius) || touched;
    };
    for (const PxClothCollisionSphere& sphere : m_Spheres)
        shape(ToBt(sphere.pos), sphere.radius);
    for (const auto& capsule : m_Capsules)
    {
        if (capsule.first >= m_Spheres.size() || capsule.second >= m_Spheres.size())
            continue;
        const PxClothCollisionSphere& a = m_Spheres[capsule.first];
        const PxClothCollisionSphere& b = m_Spheres[capsule.second];
        const btVector3 pa = ToBt(a.pos), pb = ToBt(b.pos);
        // Tapered: the radius runs from one end sphere's to the other's. A swept way meets the sphere of the
        // axis point nearest to where it passes.
        const btVector3 probe = from != nullptr ? *from + (x - *from) * 0.5f : x;
        const PxReal t = SegmentParameter(pa, pb, from != nullptr ? probe : x);
        // The capsule is treated as one sphere at the chosen axis point: halfway between end radii
        // of 1 and 0.5 it has a radius of 0.75.
        shape(pa.lerp(pb, t), a.radius + (b.radius - a.radius) * t);
    }
    return touched;
}

void Cloth::ApplyColliders()
{
    const int n = m_Body->m_nodes.size();
    // Cleared before the early return, so that particles go back to their normal mass in the next
    // step when the spheres are taken away.
    m_Touching.assign(size_t(n), 0);
    if (m_Spheres.empty())
        return;
    const bool swept = m_Flags.isSet(PxClothFlag::eSWEPT_CONTACT);
    for (int i = 0; i < n; ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        // The swept test runs from m_q, the position at the start of the step, to where the
        // particle is now after solving and the passes between cloths. Without the flag the end
        // position alone is tested, so a fast particle can pass right through a thin shape.
        if (node.m_im > 0 && Collide(node.m_x, swept ? &node.m_q : nullptr))
            m_Touching[size_t(i)] = 1;
    }
    // A virtual particle is a weighted point of a triangle's three particles: pushing it out moves them, each
    // by its weight and inverse mass, so that the point lands where it was pushed.
    for (size_t v = 0; v + 3 < m_VirtualIndices.size(); v += 4)
    {
        const PxU32* ids = &m_VirtualIndices[v];
        const PxVec3& w = m_VirtualWeights[ids[3]];
        const btScalar weights[3] = {w.x, w.y, w.z};
        btSoftBody::Node* nodes[3] = {&m_Body->m_nodes[int(ids[0])], &m_Body->m_nodes[int(ids[1])],
                                      &m_Body->m_nodes[int(ids[2])]};
        btVector3 point(0, 0, 0), from(0, 0, 0);
        btScalar share = 0;
        for (int k = 0; k < 3; ++k)
        {
            point += nodes[k]->m_x * weights[k];
            from += nodes[k]->m_q * weights[k];
            // Moving each particle by delta times its weight and inverse mass moves the point by
            // delta times this sum, which is why the push is divided by it. With weights 0.5, 0.5,
            // 0 and inverse masses of 1 the sum is 0.5: a push of 0.1 gives a delta of 0.2, both
            // particles move 0.1, and so does the point.
            share += weights[k] * weights[k] * nodes[k]->m_im;
        }
        // When the particles that carry weight are all pinned, nothing could move the point, and
        // the division below would be by zero.
        if (!(share > 0))
            continue;
        btVector3 pushed = point;
        if (!Collide(pushed, swept ? &from : nullptr))
            continue;
        const btVector3 delta = (pushed - point) / share;
        for (int k = 0; k < 3; ++k)
            if (nodes[k]->m_im > 0)
            {
                nodes[k]->m_x += delta * (weights[k] * nodes[k]->m_im);
                m_Touching[ids[k]] = 1;
            }
    }
}

void Cloth::AfterSolve()
{
    ApplyTethers();
}

void Cloth::AddCollisionPoints(std::vector<CollisionPoint>& points, PxU32 cloth, bool forSelf)
{
    // Self-collision compares points of one frame and needs no offset. Between cloths the points
    // must share the world's coordinates, and the target is used because that is where the frame
    // will be when this step ends.
    const btVector3 offset = forSelf ? btVector3(0, 0, 0) : ToBt(m_Target.p);
    const auto add = [&](PxU32 i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[int(i)];
        // A sleeping cloth takes part with inverse mass 0, so awake cloths are pushed off it and
        // it stays still.
        points.push_back({&node.m_x, offset, m_InWorld ? node.m_im : 0, cloth, i});
    };
    // The chosen indices take part in both; without a choice every particle does.
    if (!m_SelfIndices.empty())
        for (PxU32 i : m_SelfIndices)
            add(i);
    else
        for (PxU32 i = 0; i < getNbParticles(); ++i)
            add(i);
}

void Cloth::FinishStep(PxReal dt)
{
    // Later corrections override earlier ones: colliders, then separation, then motion
    // constraints. Velocities are taken after all of them, so they reflect where the particles
    // really ended up. The start positions in m_q must stay untouched until then.
    ApplyColliders();
    const int n = m_Body->m_nodes.size();
    if (m_Separation.size() == size_t(n))
        for (int i = 0; i < n; ++i)
            if (m_Body->m_nodes[i].m_im > 0)
                PushOutOf(m_Body->m_nodes[i].m_x, ToBt(m_Separation[size_t(i)].pos), m_Separation[size_t(i)].radius);
    // Motion constraints come last, so a particle ends within its sphere; one of radius 0 sits on its target.
    if (m_Motion.size() == size_t(n))
        for (int i = 0; i < n; ++i)
        {
            const PxClothParticleMotionConstraint& c = m_Motion[size_t(i)];
            btVector3& x = m_Body->m_nodes[i].m_x;
            const btVector3 target = ToBt(c.pos);
            // A negative radius counts as 0. With a radius of 1 a particle 4 away is brought to a
            // quarter of its offset. Unlike the separation above, this applies to pinned particles
            // as well.
            const PxReal radius = std::max(c.radius, 0.0f);
            const btVector3 d = x - target;
            const btScalar length = d.length();
            if (radius == 0)
                x = target;
            else if (length > radius)
                x = target + d * (radius / length);
        }
    btScalar fastest2 = 0;
    for (int i = 0; i < n; ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        // A step that ran away (forces past the float range) leaves the particle where the step began.
        if (!Finite(FromBt(node.m_x)))
            node.m_x = Finite(FromBt(node.m_q)) ? node.m_q : btVector3(0, 0, 0);
        // The velocity comes from the whole movement of the step, so a particle stopped by a
        // collider or a constraint does not carry its old speed into the next one. Pinned
        // particles are given none, even if a motion constraint moved them.
        node.m_v = node.m_im > 0 ? (node.m_x - node.m_q) / dt : btVector3(0, 0, 0);
        if (!Finite(FromBt(node.m_v)))
            node.m_v.setZero();
        fastest2 = std::max(fastest2, node.m_v.length2());
    }
    m_Body->updateBounds();
    // The pose changes last, because the turn, the kick and the offsets between cloths all needed
    // the old pose or the target apart from it.
    m_Pose = m_Target;
    // Squares are compared to save a root. The fastest particle decides, so the cloth is still
    // when none of them moves at the threshold or above.
    if (fastest2 < m_SleepVelocity * m_SleepVelocity)
        m_StillTime += dt;
    else
        m_StillTime = 0;
}

// ---- scene

void ClothStepTask::run()
{
    m_Scene.RunStep();
}

void ClothStepTask::release()
{
    // The step is marked done last. After that a waiting thread may fetch the results and release
    // the scene, and this task is destroyed with it, so nothing may touch the task afterwards.
    PxLightCpuTask::release();
    m_Scene.MarkStepDone();
}

ClothScene::ClothScene(const PxSceneDesc& desc)
    : m_Callback(desc.simulationEventCallback), m_Gravity(desc.gravity),
      m_BounceThreshold(desc.bounceThresholdVelocity), m_FrictionType(desc.frictionType),
      m_BroadPhaseType(desc.broadPhaseType), m_Flags(desc.flags), m_TaskManager(desc.cpuDispatcher),
      m_StepTask(*this)
{
    // Each part is made before the ones that take it, and the destructor frees them the other way
    // round with the world first. Given no soft body solver, Bullet creates its default one.
    m_Configuration = New<btSoftBodyRigidBodyCollisionConfiguration>();
    m_Dispatcher = New<btCollisionDispatcher>(m_Configuration);
    m_Broadphase = New<btDbvtBroadphase>();
    m_Solver = New<btSequentialImpulseConstraintSolver>();
    m_World = New<btSoftRigidDynamicsWorld>(m_Dispatcher, m_Broadphase, m_Solver, m_Configuration, nullptr);
    m_World->setGravity(ToBt(desc.gravity));
    btSoftBodyWorldInfo& info = m_World->getWorldInfo();
    info.m_gravity = ToBt(desc.gravity);
    info.m_broadphase = m_Broadphase;
    info.m_dispatcher = m_Dispatcher;
    info.m_sparsesdf.Initialize();
    userData = desc.userData;
}

ClothScene::~ClothScene()
{
    Delete(m_World);
    Delete(m_Solver);
    Delete(m_Broadphase);
    Delete(m_Dispatcher);
    Delete(m_Configuration);
}

void ClothScene::release()
{
    // A step still running uses the cloths and the world, so it is waited for and fetched before
    // anything is taken apart.
    if (m_Step.stepping)
        fetchResults(true, nullptr);
    // Each call shortens the list by one, which ends the loop.
    while (m_Cloths.size() > 0)
        removeActor(*m_Cloths[m_Cloths.size() - 1], false);
    Delete(this);
}

void ClothScene::AddToWorld(Cloth& cloth)
{
    if (cloth.InWorld())
        return;
    // This is the cloth's own world info, not the world's. The body gets this scene's broadphase
    // and dispatcher before it is added. Calling this again for a cloth already in the world does
    // nothing, so wakeUp and addActor need not agree on who comes first.
    btSoftBodyWorldInfo& info = cloth.Body().getWorldInfo()[0];
    info.m_broadphase = m_Broadphase;
    info.m_dispatcher = m_Dispatcher;
    m_World->addSoftBody(&cloth.Body());
    cloth.SetInWorld(true);
}

// Takes the body out of Bullet and leaves the cloth in the scene's list; sleeping uses just this
// part, removeActor goes on to detach the cloth.
void ClothScene::RemoveFromWorld(Cloth& cloth)
{
    if (!cloth.InWorld())
        return;
    m_World->removeSoftBody(&cloth.Body());
    cloth.SetInWorld(false);
}

void ClothScene::addActor(PxActor& actor)
{
    if (actor.getType() != PxActorType::eCLOTH)
    {
        ReportError(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                    "PxScene::addActor: a cloth scene takes cloths alone.");
        return;
    }
    Cloth& cloth = static_cast<Cloth&>(actor);
    if (cloth.getScene() != nullptr)
    {
        ReportError(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                    "PxScene::addActor: the actor is in a scene already.");
        return;
    }
    // A sleeping cloth joins the list but not the Bullet world, and wakeUp adds it there later.
    // RunStep walks the list on another thread without a lock shared with this method, so cloths
    // should be added and removed between fetchResults and the next simulate.
    cloth.JoinScene(this);
    if (!cloth.isSleeping())
        AddToWorld(cloth);
    m_Cloths.push_back(&cloth);
}

void ClothScene::removeActor(PxActor& actor, bool)
{
    if (actor.getType() != PxActorType::eCLOTH || actor.getScene() != this)
        return;
    Cloth& cloth = static_cast<Cloth&>(actor);
    // Leaves the Bullet world while the cloth still has the broadphase and dispatcher that
    // JoinScene(nullptr) clears.
    RemoveFromWorld(cloth);
    cloth.JoinScene(nullptr);
    // Bullet's array moves its last element into the gap, so the order that getActors shows can
    // change after a removal.
    m_Cloths.remove(&cloth);
}

PxU32 ClothScene::getActors(PxActorTypeFlags types, PxActor** buffer, PxU32 size, PxU32 start) const
{
    PxU32 written = 0;
    if (!types.isSet(PxActorTypeFlag::eCLOTH))
        return 0;
    // Lets a caller read the list in pages: start skips that many cloths, and the return value
    // says how many were written.
    for (PxU32 i = start; i < PxU32(m_Cloths.size()) && written < size; ++i)
        buffer[written++] = m_Cloths[int(i)];
    return written;
}

void ClothScene::setGravity(const PxVec3& gravity)
{
    m_Gravity = gravity;
    m_World->setGravity(ToBt(gravity));
    m_World->getWorldInfo().m_gravity = ToBt(gravity);
    // Each cloth has its own copy of gravity, so it must be renewed; a cloth with gravity disabled
    // stays at zero.
    for (int i = 0; i < m_Cloths.size(); ++i)
        m_Cloths[i]->UpdateGravity();
}

void ClothScene::setClothInterCollisionDistance(PxReal distance)
{
    if (Finite(distance))
        m_InterDistance = std::max(distance, 0.0f);
}

void ClothScene::setClothInterCollisionStiffness(PxReal stiffness)
{
    if (Finite(stiffness))
        m_InterStiffness = std::clamp(stiffness, 0.0f, 1.0f);
}

bool ClothScene::simulate(PxReal elapsedTime, PxBaseTask* completionTask, void*, PxU32, bool)
{
    // A step that Begin refuses starts no task, and the completion task is then not used.
    if (!m_Step.Begin(elapsedTime))
        return false;
    m_StepTask.setContinuation(m_TaskManager, completionTask);
    // Gives up the reference held since setContinuation, which lets the dispatcher run the step.
    // It may be over before this call returns.
    m_StepTask.removeReference();
    return true;
}

namespace
{
struct Cell
{
    int64_t c[3];
};

// Rounds down, so -0.5 lands in cell -1 and not in 0 together with 0.5. Cells are held within 2^20
// - 1 either way to fit CellKey's 21 bits. Points beyond that share the border cells, which costs
// time but not correctness, since real distances are tested later.
Cell CellOf(const btVector3& p, btScalar inverseCell)
{
    Cell cell;
    for (int axis = 0; axis < 3; ++axis)
        cell.c[axis] = int64_t(std::clamp<btScalar>(std::floor(p[axis] * inverseCell), -1048575.0f, 1048575.0f));
    return cell;
}

// Packs three cells into 63 bits, 21 for each axis, after shifting them by 2^20 so that negative
// cells become positive. A neighbour one past the upper border wraps to 0 under the mask; what is
// found there is then turned down by the distance test.
PxU64 CellKey(int64_t x, int64_t y, int64_t z)
{
    const PxU64 mask = (PxU64(1) << 21) - 1;
    return ((PxU64(x + 1048576) & mask) << 42) | ((PxU64(y + 1048576) & mask) << 21) | (PxU64(z + 1048576) & mask);
}

// Pushes every two points closer than the distance apart by the stiffness's share of the gap, each by its
// inverse mass, unless skip(a, b) keeps them; the points are bucketed by cells of the distance's size.
template <class Skip>
void SeparatePoints(std::vector<CollisionPoint>& points, btScalar distance, btScalar stiffness, Skip skip)
{
    if (points.size() < 2 || !(distance > 0) || !(stiffness > 0))
        return;
    const btScalar inverseCell = 1 / distance;
    std::vector<std::pair<PxU64, PxU32>> cells(points.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Cell cell = CellOf(*points[i].x + points[i].offset, inverseCell);
        cells[i] = {CellKey(cell.c[0], cell.c[1], cell.c[2]), PxU32(i)};
    }
    // Sorted by key, the points of one cell lie side by side and can be found by binary search,
    // with no hash table needed.
    std::sort(cells.begin(), cells.end());
    for (size_t i = 0; i < points.size(); ++i)
    {
        CollisionPoint& a = points[i];
        // Taken from the point's present position, which earlier pairs may have moved. The sorted
        // table keeps the cells from the start of the pass.
        const Cell cell = CellOf(*a.x + a.offset, inverseCell);
        // Two points closer than the distance differ by at most one cell on each axis, because the
        // cells are that size. These 27 cells therefore cover the possible partners.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz)
                {
                    const PxU64 key = CellKey(cell.c[0] + dx, cell.c[1] + dy, cell.c[2] + dz);
                    // No index is below 0, so this finds the first point of the cell.
                    auto it = std::lower_bound(cells.begin(), cells.end(), std::pair<PxU64, PxU32>(key, 0));
                    for (; it != cells.end() && it->first == key; ++it)
                    {
                        // Handles a pair once, from its lower index, and keeps a point from
                        // meeting itself.
                        if (it->second <= i)
                            continue;
                        CollisionPoint& b = points[it->second];
                        const btVector3 d = (*a.x + a.offset) - (*b.x + b.offset);
                        const btScalar length2 = d.length2();
                        const btScalar weights = a.invWeight + b.invWeight;
                        // Two points with inverse weight 0 cannot be moved, and their sum would be
                        // a division by zero. The skip test comes last because it can be the
                        // costly one.
                        if (!(length2 < distance * distance) || !(weights > 0) || skip(a, b))
                            continue;
                        const btScalar length = std::sqrt(length2);
                        // Two points in the same place have no direction between them and are
                        // parted along y.
                        const btVector3 normal = length > 1e-9f ? d / length : btVector3(0, 1, 0);
                        // At distance 1, length 0.6 and stiffness 0.5, the gap of 0.4 is to close
                        // by 0.2. With inverse weights 1 and 3 the push is 0.05, so a moves 0.05
                        // and b 0.15 the other way.
                        const btVector3 push = normal * ((distance - length) * stiffness / weights);
                        *a.x += push * a.invWeight;
                        *b.x -= push * b.invWeight;
                    }
                }
    }
}
} // namespace

void ClothScene::RunStep()
{
    // Held for the whole step, so scenes that step under this mutex take turns.
    std::lock_guard<std::mutex> lock(StepMutex());
    const PxReal dt = m_Step.length;
    bool any = false;
    for (int i = 0; i < m_Cloths.size(); ++i)
    {
        Cloth& cloth = *m_Cloths[i];
        if (cloth.InWorld())
        {
            cloth.BeforeStep(dt);
            any = true;
        }
        else
            cloth.SkipStep();
    }
    // With all cloths asleep there is nothing to solve, and their frames have been moved already.
    if (!any)
        return;
    // One step of the frame's length: Bullet's fixed sub-steps would change the step the caller chose.
    m_World->stepSimulation(dt, 0);
    for (int i = 0; i < m_Cloths.size(); ++i)
        if (m_Cloths[i]->InWorld())
            m_Cloths[i]->AfterSolve();
    // Self-collision: two particles of one cloth stay the distance apart, unless the fabric has them closer.
    std::vector<CollisionPoint>& points = m_CollisionPoints;
    for (int i = 0; i < m_Cloths.size(); ++i)
    {
        Cloth& cloth = *m_Cloths[i];
        if (!cloth.InWorld() || !(cloth.SelfDistance() > 0) || !(cloth.SelfStiffness() > 0))
            continue;
        points.clear();
        cloth.AddCollisionPoints(points, PxU32(i), true);
        const PxReal distance = cloth.SelfDistance();
        SeparatePoints(points, distance, cloth.PerStep(cloth.SelfStiffness()),
                       [&](const CollisionPoint& a, const CollisionPoint& b) {
                           // Particles that are neighbours in the fabric may lie closer than the
                           // distance at rest. If they rest 0.05 apart and the distance is 0.1,
                           // pushing them would fight the edge links and swell the cloth, so such
                           // pairs are left alone.
                           return (cloth.RestPosition(a.particle) - cloth.RestPosition(b.particle)).magnitude() <
                                  distance;
                       });
    }
    // Inter-collision: particles of two cloths stay the scene's distance apart; a sleeping cloth holds still.
    if (m_InterDistance > 0 && m_InterStiffness > 0 && m_Cloths.size() > 1)
    {
        points.clear();
        for (int i = 0; i < m_Cloths.size(); ++i)
            m_Cloths[i]->AddCollisionPoints(points, PxU32(i), false);
        // Pairs within one cloth are left to the pass above. The stiffness is used as given, once
        // per step, without the conversion to stiffness periods that self-collision gets.
        SeparatePoints(points, m_InterDistance, m_InterStiffness,
                       [](const CollisionPoint& a, const CollisionPoint& b) { return a.cloth == b.cloth; });
    }
    // Comes after both collision passes, so colliders and motion constraints have the last word
    // and the pushes count towards the new velocities.
    for (int i = 0; i < m_Cloths.size(); ++i)
        if (m_Cloths[i]->InWorld())
            m_Cloths[i]->FinishStep(dt);
}

bool ClothScene::checkResults(bool block)
{
    return m_Step.Check(block);
}

bool ClothScene::fetchResults(bool block, PxU32* errorState)
{
    // Without a finished step to collect, nothing changes and no cloth is put to sleep.
    if (!m_Step.Fetch(block, errorState))
        return false;
    // Sleep is decided here, on the fetching thread, since it changes the world.
    for (int i = 0; i < m_Cloths.size(); ++i)
        m_Cloths[i]->AfterFetch();
    return true;
}

} // namespace kit

// ---- cooking and creation

PxClothFabric* PxClothFabricCreate(PxPhysics& physics, const PxClothMeshDesc& desc, const PxVec3& gravityDirection,
                                   bool useGeodesicTether)
{
    (void)gravityDirection;
    using namespace kit;
    if (!ClothRegistered(physics, "PxClothFabricCreate: cloth support is not registered."))
        return nullptr;
    const PxU32 n = desc.points.count;
    if (n == 0 || desc.points.data == nullptr || desc.triangles.count == 0 || desc.triangles.data == nullptr ||
        (desc.invMasses.data != nullptr && desc.invMasses.count != n))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                    "PxClothFabricCreate: the mesh description is not valid.");
        return nullptr;
    }
    Fabric* fabric = New<Fabric>();
    fabric->rest.resize(n);
    // Without inverse masses from the caller each particle weighs 1. Nothing is pinned then, so
    // the fabric has no tethers.
    fabric->invMasses.resize(n, 1.0f);
    for (PxU32 i = 0; i < n; ++i)
    {
        fabric->rest[i] = Strided<PxVec3>(desc.points, i, sizeof(PxVec3));
        if (desc.invMasses.data != nullptr)
            fabric->invMasses[i] = Strided<PxReal>(desc.invMasses, i, sizeof(PxReal));
    }
    std::vector<PxU64> edgeKeys;
    for (PxU32 t = 0; t < desc.triangles.count; ++t)
    {
        struct Triangle
        {
            PxU32 v[3];
        };
        const Triangle& tri = Strided<Triangle>(desc.triangles, t, sizeof(Triangle));
        // A repeated corner would make an edge of no length from a particle to itself, and an
        // index past the points would read outside the arrays below. One such triangle rejects the
        // mesh, and the half-built fabric is deleted.
        if (tri.v[0] >= n || tri.v[1] >= n || tri.v[2] >= n || tri.v[0] == tri.v[1] || tri.v[1] == tri.v[2] ||
            tri.v[0] == tri.v[2])
        {
            ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                        "PxClothFabricCreate: a triangle names a particle twice or one past the points.");
            Delete(fabric);
            return nullptr;
        }
        fabric->triangles.insert(fabric->triangles.end(), tri.v, tri.v + 3);
        for (int e = 0; e < 3; ++e)
            edgeKeys.push_back(EdgeKey(tri.v[e], tri.v[(e + 1) % 3]));
    }
    std::sort(edgeKeys.begin(), edgeKeys.end());
    // An edge inside the mesh was recorded by both its triangles and is kept once: two triangles
    // that share an edge give 6 keys and 5 edges.
    edgeKeys.erase(std::unique(edgeKeys.begin(), edgeKeys.end()), edgeKeys.end());
    for (PxU64 key : edgeKeys)
    {
        fabric->edges.push_back(PxU32(key >> 32));
        fabric->edges.push_back(PxU32(key & 0xFFFFFFFFu));
    }
    // Far corners of triangle pairs that share an edge: the bending links of large fabrics.
    if (n > kBulletBendingLimit)
    {
        // Lists each triangle edge with the corner across from it. For e = 2 the edge runs from
        // corner 2 to corner 0, and corner 1 is opposite.
        std::vector<std::pair<PxU64, PxU32>> opposite;
        for (size_t t = 0; t < fabric->triangles.size(); t += 3)
            for (int e = 0; e < 3; ++e)
                opposite.push_back({EdgeKey(fabric->triangles[t + size_t(e)], fabric->triangles[t + size_t(e + 1) % 3]),
                                    fabric->triangles[t + size_t(e + 2) % 3]});
        std::sort(opposite.begin(), opposite.end());
        // Sorting put triangles on the same edge next to each other. Triangles 0-1-2 and 2-1-3
        // share edge 1-2 with far corners 0 and 3, which become the bend 0-3. An edge with three
        // different far corners gives two bends, between neighbours in the sorted order.
        for (size_t i = 1; i < opposite.size(); ++i)
            if (opposite[i].first == opposite[i - 1].first && opposite[i].second != opposite[i - 1].second)
            {
                fabric->bends.push_back(opposite[i - 1].second);
                fabric->bends.push_back(opposite[i].second);
            }
    }
    // Tethers: each free particle to its nearest pinned one, along the edges or straight.
    std::vector<PxReal> distance(n, std::numeric_limits<PxReal>::infinity());
    // The value n stands for no anchor, since valid particles run from 0 to n - 1.
    std::vector<PxU32> anchor(n, n);
    std::vector<PxU32> pinned;
    for (PxU32 i = 0; i < n; ++i)
        if (!(fabric->invMasses[i] > 0))
        {
            pinned.push_back(i);
            distance[i] = 0;
            anchor[i] = i;
        }
    if (!pinned.empty())
    {
        if (useGeodesicTether)
        {
            std::vector<std::vector<PxU32>> neighbours(n);
            for (size_t e = 0; e < fabric->edges.size(); e += 2)
            {
                neighbours[fabric->edges[e]].push_back(fabric->edges[e + 1]);
                neighbours[fabric->edges[e + 1]].push_back(fabric->edges[e]);
            }
            typedef std::pair<PxReal, PxU32> Entry;
            // Dijkstra's search, started from all pinned particles together. The greater-than
            // order puts the shortest way on top, and each particle takes over the anchor of the
            // neighbour it was reached from. In a chain pinned at 0 with edges of length 1,
            // particle 2 gets distance 2 and anchor 0.
            std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
            for (PxU32 p : pinned)
                open.push({0.0f, p});
            while (!open.empty())
            {
                const Entry top = open.top();
                open.pop();
                // A particle is queued again when a shorter way turns up, and its older, longer
                // entries are dropped here.
                if (top.first > distance[top.second])
                    continue;
                for (PxU32 next : neighbours[top.second])
                {
                    const PxReal d = top.first + (fabric->rest[next] - fabric->rest[top.second]).magnitude();
                    if (d < distance[next])
                    {
                        distance[next] = d;
                        anchor[next] = anchor[top.second];
                        open.push({d, next});
                    }
                }
            }
        }
        else
            for (PxU32 i = 0; i < n; ++i)
                for (PxU32 p : pinned)
                {
                    const PxReal d = (fabric->rest[i] - fabric->rest[p]).magnitude();
                    if (d < distance[i])
                    {
                        distance[i] = d;
                        anchor[i] = p;
                    }
                }
        for (PxU32 i = 0; i < n; ++i)
            if (fabric->invMasses[i] > 0 && anchor[i] < n)
                fabric->tethers.push_back({i, anchor[i], distance[i]});
    }
    return fabric;
}

void PxRegisterCloth(PxPhysics& physics)
{
    // A later call replaces the earlier object, so one physics object at a time can create cloths.
    kit::g_ClothPhysics = &physics;
}

PxClothScene* PxCreateClothScene(PxPhysics& physics, const PxSceneDesc& desc)
{
    if (!kit::ClothRegistered(physics, "PxCreateClothScene: cloth support is not registered."))
        return nullptr;
    return kit::New<kit::ClothScene>(desc);
}

PxCloth* PxCreateCloth(PxPhysics& physics, const PxTransform& pose, PxClothFabric& fabric,
                       const PxClothParticle* particles, PxClothFlags flags)
{
    if (!kit::ClothRegistered(physics, "PxCreateCloth: cloth support is not registered."))
        return nullptr;
    // The array must hold an entry for each particle of the fabric, because the constructor reads
    // that many. It copies them, so the caller may free the array afterwards.
    if (particles == nullptr)
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxCreateCloth: no particles.");
        return nullptr;
    }
    return kit::New<kit::Cloth>(pose, static_cast<kit::Fabric&>(fabric), particles, flags);
}

} // namespace physx
