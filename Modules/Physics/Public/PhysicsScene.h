#pragma once
// One 3D physics scene: its kit scene with the scene's material and the broad-phase regions, the bodies
// filed by the depth of their transforms so that parents are written back before children, and the
// interpolation list whose previous poses are captured before each step. The filter shader decides every
// shape pair of the kit scene from the four filter words its shapes carry.

#include "PhysX/PxPhysics.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;
class PhysicsBody;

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

    IntrusiveListNode<PhysicsBody> m_DepthNode;
    IntrusiveListNode<PhysicsBody> m_InterpolationNode;
    PhysicsInterpolationRecord m_Interpolation;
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
    dynamic_array<uint32_t> m_BroadPhaseRegions;
    IntrusiveList<PhysicsBody> m_DepthLists[kDepthListCount];
    IntrusiveList<PhysicsBody> m_InterpolationList;
    size_t m_InterpolationCount = 0;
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
