#pragma once
// The transform component: where a game object is. The tree is kept twice: as object links (father and
// ordered children, used by messages, activation and persistence) and as one TransformHierarchy block per
// root that holds every local value of the tree in flat arrays. All value reads and writes go through the
// block; world values are recomputed from it on every query, never cached.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

class ZorvaScene;
class MessageIdentifier;

class Transform : public Component
{
    ZORVA_DECLARE_OBJECT(Transform, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // How SetParent treats the transform's pose.
    enum SetParentOption
    {
        kWorldPositionStays = 1,
        kLocalPositionStays = 2,
    };

    // Walks up the chain of fathers stop after this many steps: only a cycle that no load repair has
    // seen yet could be longer.
    static const int kMaxAncestorWalk = 1 << 20;

    Transform(MemLabelId label, ObjectCreationMode mode);
    ~Transform() override;

    static void InitializeClass();
    static void CleanupClass();
    // The bit of the has-changed system (-1 before class initialisation).
    static int32_t GetHasChangedSystem();
    // Moves on every change of any transform's parent, children, block or element and of its game object's
    // component list (from any thread): code that keeps what it read of the tree compares it before reading
    // the tree again.
    static uint64_t GetStructureChangeCount() { return s_StructureChanges.load(std::memory_order_relaxed); }
    static void NoteStructureChange() { s_StructureChanges.fetch_add(1, std::memory_order_relaxed); }

    // Object operations.
    void Reset() override;
    // After loading: finite values, a unit rotation and child lists that agree with the fathers.
    void CheckConsistency() override;
    // The link part of CheckConsistency, which load repair runs on every loaded transform before any other
    // repair walks the hierarchy: a father that is the transform itself or one of its descendants is
    // dropped (the transform becomes a root), the father lists the transform, and the child list keeps
    // only loaded children that name this transform as father, once each. Every change is logged.
    void RepairHierarchyLinks();
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Destruction: a transform that is still linked under a father leaves it first (DetachForDestroy); a
    // root tears down its block.
    void PrepareDestroy() override;

    // Hierarchy links.
    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    // Null for an index outside [0, child count).
    Transform* GetChild(int index) const;
    const dynamic_array<Transform*>& GetChildrenInternal() const { return m_Children; }
    Transform* GetRoot();
    ZorvaScene* GetRootScene();
    // The scene of a transform without a parent, read without completing its hierarchy's jobs (any thread);
    // null for a transform that has a parent.
    ZorvaScene* GetSceneOfRoot() const { return m_Father == nullptr ? m_RootScene : nullptr; }
    IntrusiveListNode<Transform>& GetSceneRootNode() { return m_SceneRootNode; }
    void SetRootScene(ZorvaScene* scene) { m_RootScene = scene; }
    // No father and not persistent: the destruction path unlinks such a transform from its scene.
    bool IsSceneRoot() const { return m_Father == nullptr && !IsPersistent(); }

    // Block storage.
    TransformAccess GetTransformAccess();
    // Without completing the block's fence (for code that schedules jobs on the block itself).
    TransformAccess GetTransformAccessNoFence() const { return TransformAccess{m_Hierarchy, m_Index}; }
    // Starts loading what GetTransformAccess reads, for loops over many scattered transforms.
    void PrefetchTransformAccess() const { __builtin_prefetch(&m_Hierarchy); }
    bool HasHierarchy() const { return m_Hierarchy != nullptr; }
    uint32_t GetTransformCount() const { return m_Hierarchy != nullptr ? m_Hierarchy->deepChildCount[0] : 0; }
    void RebuildTransformHierarchy();
    void EnsureHierarchyCapacity(uint32_t extra);
    void SetHierarchyCapacity(uint32_t capacity);
    void DetachForDestroy();
    // Copies every element's live values to its transform's persistent fields, detaches them all and frees
    // the block (a transform component being replaced).
    void ReleaseTreeBlock();

    // Persistent copies of the local values (used while no block is attached, and by loading and saving).
    void SyncSerializedTRS();
    void ApplySerializedTRS();
    const Vector3f& GetSerializedLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetSerializedLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetSerializedLocalScale() const { return m_LocalScale; }
    void SetSerializedTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
        m_LocalScale = scale;
    }

    // Value reads.
    Vector3f GetLocalPosition();
    Quaternionf GetLocalRotation();
    Vector3f GetLocalScale();
    Vector3f GetPosition();
    Quaternionf GetRotation();
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation);
    Matrix4x4f GetLocalToWorldMatrix();
    void GetLocalToWorldMatrix(Matrix4x4f& out);
    Matrix4x4f GetWorldToLocalMatrix();
    Matrix4x4f GetLocalToWorldMatrixNoScale();
    Matrix4x4f GetWorldToLocalMatrixNoScale();
    Matrix3x3f GetWorldScaleMatrix();
    Vector3f GetLossyScale();
    Vector3f TransformPoint(const Vector3f& point);
    Vector3f TransformVector(const Vector3f& vector);
    Vector3f TransformDirection(const Vector3f& direction);
    Vector3f InverseTransformPoint(const Vector3f& point);
    Vector3f InverseTransformDirection(const Vector3f& direction);
    // Degrees.
    Vector3f GetLocalEulerAngles(int order = kDefaultRotationOrder);
    uint8_t GetTransformType();

    // Value writes: each stores, marks the change systems and queues the block.
    void SetLocalPosition(const Vector3f& position);
    void SetPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetRotation(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees, int order = kDefaultRotationOrder);
    void RotateAround(const Vector3f& worldAxis, float angle);
    void SetLocalScale(const Vector3f& scale);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    // The caller queues the block.
    void SetWorldPose(const Vector3f& position, const Quaternionf& rotation, const Matrix3x3f& worldScale);

    // Variants for other subsystems: same comparison and store, no queueing.
    void SetLocalPositionWithExtraKinds(const Vector3f& position, uint64_t extraSystems);
    void SetLocalPositionExcluding(const Vector3f& position, uint64_t excludedSystems);
    void SetLocalRotationWithExtraKinds(const Quaternionf& rotation, uint64_t extraSystems);
    void SetLocalScaleWithExtraKinds(const Vector3f& scale, uint64_t extraSystems);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);

    bool GetHasChanged();
    void SetHasChanged(bool changed);

    // Lookup by relationship, name and path.
    bool IsChildOf(const Transform& other) const;
    int GetAncestorCount() const;
    int CountSubtree() const;
    // Pre-order, the transform itself first.
    Transform* FindDescendantByName(const char* name);
    // Names below the ancestor joined with "/"; the whole chain when it is not an ancestor.
    core::string CalculateTransformPath(const Transform* ancestor) const;
    static void AppendTransformPath(core::string& path, const char* name);
    // Components are whole names: ".." is the father, a leading "/" makes the lookup absolute.
    static Transform* FindRelativeTransformWithPath(Transform& transform, const char* path, bool onlyActive);
    static Transform* FindActiveTransformWithPath(const char* path);

    // Reparenting and sibling order.
    bool SetParent(Transform* newParent, SetParentOption option = kWorldPositionStays);
    void SetSiblingIndex(int index, bool notify = true);
    int GetSiblingIndex() const;
    void SendMessageToSelfAndChildren(const MessageIdentifier& message, MessageData& data);

    // Component messages (class handlers).
    void OnDidAddComponent(Component* component);
    void OnDidRemoveComponent(Component* component);

private:
    friend void transformhierarchy::Repoint(TransformHierarchy& h, int32_t index);
    friend struct TransformBuild;
    friend struct CloneHierarchyCopy;

    void SetLocalPositionInternal(const Vector3f& position, uint64_t selfMask, uint64_t belowMask, bool queue);
    void SetLocalRotationInternal(const Quaternionf& rotation, uint64_t selfMask, uint64_t belowMask, bool queue);
    void SetLocalScaleInternal(const Vector3f& scale, uint64_t selfMask, uint64_t belowMask, bool queue);
    Vector3f WorldToParentPosition(const Vector3f& position);
    Quaternionf WorldToParentRotation(const Quaternionf& rotation);
    void RemoveFromParentChildren();
    // Clears the block links of every transform of the run of n elements starting at first.
    static void DetachRun(TransformHierarchy& h, int32_t first, uint32_t n);

    // On a line of its own: it is read for every kept record while jobs write elsewhere.
    alignas(64) static inline std::atomic<uint64_t> s_StructureChanges{0};

    TransformHierarchy* m_Hierarchy;
    uint32_t m_Index;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    dynamic_array<Transform*> m_Children;
    Transform* m_Father;
    IntrusiveListNode<Transform> m_SceneRootNode;
    ZorvaScene* m_RootScene;
};

// Messages of reparenting and child changes (delivered to scripts too).
extern MessageIdentifier kBeforeTransformParentChanged;
extern MessageIdentifier kTransformParentChanged;
extern MessageIdentifier kTransformChildrenChanged;
