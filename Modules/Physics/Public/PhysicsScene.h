#pragma once
// One 3D physics scene: its kit scene with the scene's material and the broad-phase regions, the bodies
// filed by the depth of their transforms so that parents are written back before children, and the
// interpolation list whose previous poses are captured before each step. The filter shader decides every
// shape pair of the kit scene from the four filter words its shapes carry.

#include "PhysX/PxPhysics.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class Collider;
class Component;
class GameObject;
class Transform;
class PhysicsBody;
class SimulationCallbackReceiver;
namespace physx
{
class PxControllerManager;
}

typedef int32_t PhysicsSceneHandle;

// What the step keeps of a body between steps: the pose captured before the last step, and whether the body
// was teleported since then.
struct PhysicsInterpolationRecord
{
    Vector3f previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf previousRotation = Quaternionf::identity();
    bool reset = false;
};

// What the step needs of a body that moves with a dynamic kit actor: its place in the scene's lists and the
// operations the write-back and interpolation call. The rigid body implements it.
class PhysicsBody
{
public:
    PhysicsBody() : m_DepthNode(this), m_InterpolationNode(this) {}
    virtual ~PhysicsBody() = default;
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    virtual physx::PxRigidDynamic* GetKitActor() const = 0;
    virtual Transform& GetBodyTransform() const = 0;
    // The nearest body on a parent game object, or null.
    virtual PhysicsBody* GetAncestorBody() const = 0;
    // 0 none, 1 interpolate, 2 extrapolate.
    virtual int GetInterpolation() const = 0;
    // A kinematic body that follows its transform instead of the kit.
    virtual bool IsTransformDrivenKinematic() const = 0;
    virtual void SyncFromTransform(bool teleport) = 0;
    virtual void SetPosition(const Vector3f& position, bool wake, bool transformDriven) = 0;
    virtual void SetRotation(const Quaternionf& rotation, bool wake, bool transformDriven) = 0;
    virtual bool HasConstraints() const = 0;
    virtual void ApplyConstraints() = 0;
    // What colliders need of the body whose actor carries their shapes: the actor made on demand (false when
    // the kit refused it), the collision settings their filter words take, and the mass refresh after a shape
    // on the actor changed.
    virtual bool CreateActorIfNeeded() = 0;
    virtual int GetCollisionDetectionMode() const = 0;
    virtual bool GetDetectCollisions() const = 0;
    virtual void UpdateMassProperties() = 0;
    // A shape joined the actor: the body's vehicle, if any, is built again.
    virtual void MarkVehicleDirty() = 0;
    // The component scripts see as the body; null for a body that is no component.
    virtual Component* GetBodyComponent() const = 0;

    IntrusiveListNode<PhysicsBody> m_DepthNode;
    IntrusiveListNode<PhysicsBody> m_InterpolationNode;
    PhysicsInterpolationRecord m_Interpolation;
};

// What the break report needs of an engine joint, whose kit joint's user data points at it.
class PhysicsJoint
{
public:
    virtual ~PhysicsJoint() = default;
    virtual Component& GetJointComponent() = 0;
    // The force the joint's constraint applies now.
    virtual Vector3f GetCurrentLinearForce() const = 0;
};

// One contact point of a report, as the kit gave it for the pair.
struct ContactPointRecord
{
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    float separation = 0.0f;
};

// One reported shape pair of a step; the collision messages carry it to scripts.
struct ContactReport
{
    explicit ContactReport(MemLabelId label) : points(label) {}
    // The kit's pair events: touch found, persists, lost.
    uint32_t events = 0;
    // 1 while the report goes to side 1.
    uint8_t flipped = 0;
    // Null for a static actor.
    PhysicsBody* bodies[2] = {nullptr, nullptr};
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f impulse = Vector3f(0.0f, 0.0f, 0.0f);
    // Actor 0's linear velocity minus actor 1's; a static actor counts as still.
    Vector3f relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    dynamic_array<ContactPointRecord> points;
};

struct TriggerReport
{
    // eNOTIFY_TOUCH_FOUND or eNOTIFY_TOUCH_LOST.
    uint32_t status = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

// A trigger pair by its two kit shapes, ordered by the trigger shape and then the other.
struct TriggerPairKey
{
    const physx::PxShape* trigger = nullptr;
    const physx::PxShape* other = nullptr;
    bool operator<(const TriggerPairKey& o) const
    {
        return trigger != o.trigger ? trigger < o.trigger : other < o.other;
    }
    bool operator==(const TriggerPairKey& o) const { return trigger == o.trigger && other == o.other; }
};

struct TriggerPairEntry
{
    bool removed = false;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

struct ColliderAddressHash
{
    size_t operator()(const Collider* collider) const { return size_t(uint32_t(uintptr_t(collider)) * 1419247029u); }
};

// The trigger pairs of one kind between steps. A removed entry counts as absent until the purge erases it; the
// index lists each collider's keys so that a collider that goes finds its pairs without a walk.
class TriggerPairMap
{
public:
    explicit TriggerPairMap(MemLabelId label) : m_Label(label), m_Purge(label), m_Index(label) {}

    // The live entry of the key, or null.
    TriggerPairEntry* Find(const TriggerPairKey& key);
    // Marks a live entry removed for the purge; false when there is none.
    bool MarkRemoved(const TriggerPairKey& key);
    // Marks the key removed, making a marked entry when there is none.
    void MarkRemovedOrAdd(const TriggerPairKey& key);
    // Inserts or revives the entry and lists the key under both colliders.
    void Insert(const TriggerPairKey& key, Collider* trigger, Collider* other);
    // Every key listed under the collider, which is then no longer listed.
    void TakeKeysOf(const Collider* collider, dynamic_array<TriggerPairKey>& keys);
    // Erases the entries still marked, and their keys from the index.
    void Purge();
    void Clear();

    std::map<TriggerPairKey, TriggerPairEntry>& Entries() { return m_Entries; }
    size_t GetIndexedKeyCount(const Collider* collider) const;

private:
    void Unlist(const Collider* collider, const TriggerPairKey& key);

    MemLabelId m_Label;
    std::map<TriggerPairKey, TriggerPairEntry> m_Entries;
    dynamic_array<TriggerPairKey> m_Purge;
    core::hash_map<const Collider*, dynamic_array<TriggerPairKey>, ColliderAddressHash> m_Index;
};

class PhysicsScene
{
public:
    static constexpr int kDepthListCount = 64;

    PhysicsScene(MemLabelId label, PhysicsSceneHandle handle);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // Makes the kit scene and its companions from the physics settings; again after Destroy.
    void Create();
    // Releases the kit objects; the object stays for a later Create.
    void Destroy();
    // A kit scene with neither dynamic nor static actors; false without a kit scene.
    bool IsEmpty() const;

    PhysicsSceneHandle GetHandle() const { return m_Handle; }
    physx::PxScene* GetKitScene() const { return m_KitScene; }
    physx::PxMaterial* GetMaterial() const { return m_Material; }
    // Character controllers are made through it; null without a kit scene.
    physx::PxControllerManager* GetControllerManager() const { return m_ControllerManager; }
    const dynamic_array<uint32_t>& GetBroadPhaseRegions() const { return m_BroadPhaseRegions; }

    IntrusiveList<PhysicsBody>& GetDepthList(int depth) { return m_DepthLists[depth]; }
    // Links the body at the front of the list of its transform's depth (63 for anything deeper); answers the
    // depth.
    int PlaceInDepthList(PhysicsBody& body);
    // The number of parents above the transform.
    static int GetTransformDepth(const Transform& transform);
    IntrusiveList<PhysicsBody>& GetInterpolationList() { return m_InterpolationList; }
    void AddToInterpolationList(PhysicsBody& body);
    size_t GetInterpolationCount() const { return m_InterpolationCount; }
    void RemoveFromInterpolationList(PhysicsBody& body);

    // Clears each record's reset flag and captures the current kit pose of interpolating bodies, in jobs of at
    // least 256 records; an empty fence when the list is empty.
    JobFence ScheduleInterpolationCapture();

    // Contact, trigger and broken-joint reports the receiver queued during the step become the scripts'
    // messages; the trigger pairs are kept from step to step.
    void ProcessReports();
    // A collider or body that leaves the simulation: its trigger pairs are forgotten without a message.
    void ForgetPairsOfCollider(const Collider& collider);
    void ForgetPairsOfRigidbody(const PhysicsBody& body);
    // The game object now handles "OnTriggerStay": the pairs of the collider or body move to the stay map.
    void TrackStayPairsOfCollider(const Collider& collider);
    void TrackStayPairsOfRigidbody(const PhysicsBody& body);
    // Frees the queued reports unsent, and the spare ones.
    void ClearReports();
    // A zeroed contact report queued at the end: one of an earlier step's when there is one, so a steady stream
    // of contacts allocates nothing.
    ContactReport& QueueContactReport();

    dynamic_array<ContactReport*>& GetContactReports() { return m_ContactReports; }
    dynamic_array<TriggerReport>& GetTriggerReports() { return m_TriggerReports; }
    dynamic_array<int32_t>& GetBrokenJoints() { return m_BrokenJoints; }
    TriggerPairMap& GetStayPairs() { return m_StayPairs; }
    TriggerPairMap& GetOtherPairs() { return m_OtherPairs; }
    SimulationCallbackReceiver& GetReceiver() { return *m_Receiver; }
    MemLabelId GetLabel() const { return m_Label; }

    static physx::PxFilterFlags FilterShader(physx::PxFilterObjectAttributes attributes0,
                                             physx::PxFilterData filterData0,
                                             physx::PxFilterObjectAttributes attributes1,
                                             physx::PxFilterData filterData1, physx::PxPairFlags& pairFlags,
                                             const void* constantBlock, uint32_t constantBlockSize);

    double m_LastStepTime = 0.0;
    float m_LastStepLength = 0.0f;
    bool m_Simulating = false;

private:
    MemLabelId m_Label;
    PhysicsSceneHandle m_Handle;
    physx::PxScene* m_KitScene = nullptr;
    physx::PxMaterial* m_Material = nullptr;
    physx::PxControllerManager* m_ControllerManager = nullptr;
    dynamic_array<uint32_t> m_BroadPhaseRegions;
    IntrusiveList<PhysicsBody> m_DepthLists[kDepthListCount];
    IntrusiveList<PhysicsBody> m_InterpolationList;
    size_t m_InterpolationCount = 0;

    SimulationCallbackReceiver* m_Receiver = nullptr;
    dynamic_array<ContactReport*> m_ContactReports;
    dynamic_array<ContactReport*> m_SpareContactReports;
    dynamic_array<TriggerReport> m_TriggerReports;
    dynamic_array<int32_t> m_BrokenJoints;
    TriggerPairMap m_StayPairs;
    TriggerPairMap m_OtherPairs;
};

// The four filter words of a shape, as the colliders write them and the filter shader reads them.
namespace PhysicsFilterWords
{
constexpr uint32_t kLayerMask = 0xFF;
constexpr uint32_t kStaticActor = 1u << 0;
constexpr uint32_t kDynamicActor = 1u << 1;
constexpr uint32_t kCollisionOff = 1u << 4;
constexpr uint32_t kMeshLike = 1u << 5;
} // namespace PhysicsFilterWords
