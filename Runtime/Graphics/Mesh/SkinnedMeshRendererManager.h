#pragma once
// The registry of skinned renderers in the renderer scene: a small handle each, with per-handle bits
// (dirty, visible, off screen, interested, pending) walked linearly by the once-per-frame skinning pass and
// by the bounds refresh of renderer type 2 in every pre-render update pass. A renderer whose bones, root
// and transform share one transform tree gets a flattened copy of the bones' part of that tree (slots of
// parent and element), hashed by the game object at its top; bone matrices and bounds come from the copy,
// in jobs grouped by tree, and two hierarchy-change systems drop copies when the trees change shape.
// Renderers without a copy are refreshed on the main thread from their bones' transforms.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/HandleManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>
#include <cstdint>

class SkinnedMeshRenderer;
class Transform;
struct TransformInfo;

// The root bone's world pose as bounds need it.
struct SkinnedRootPose
{
    Vector3f position;
    Quaternionf rotation;
    Matrix4x4f full;
    uint8_t flags;
};

// World min and max of boxes, each through its matrix (centre by the matrix, extent by its absolute 3x3).
struct SkinnedBoxAccumulator
{
    Vector3f min = Vector3f(INFINITY, INFINITY, INFINITY);
    Vector3f max = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    bool any = false;
    void Add(const AABB& box, const Matrix4x4f& m);
    // Centre and extent; zero-sized when no box was added.
    AABB Result() const;
};

// A mesh's per-bone box (minimum and maximum) as centre and extent; false for an empty box (+infinity
// minimum or -infinity maximum).
bool SkinnedBoneBox(const MinMaxAABB& box, AABB& out);

// Matrix, transform type and bounds of a skinned renderer from its root pose: the full matrix only when
// allowed and the root is scaled; local bounds `localAABB` in the root's space, or the world box of the bones
// when given.
void ComposeSkinnedTransformInfo(const SkinnedRootPose& root, bool fullMatrixAllowed, bool notOneBone,
                                 const AABB& localAABB, const AABB* worldFromBones, TransformInfo& out);

// The flattened bones' part of one transform tree: slot 0 is the origin (identity), every other slot one
// element with the slot of its parent.
struct SkinnedHierarchyCache
{
    uint8_t matrixWithoutScale = 0;
    uint8_t notOneBone = 0;
    uint8_t hasValidBones = 0;
    uint8_t boundsFromBones = 0;
    int32_t key = 0;
    TransformHierarchy* hierarchy = nullptr;
    uint32_t rendererIndex = 0;
    uint32_t rootIndex = 0;
    dynamic_array<uint32_t> slotParents;
    dynamic_array<uint32_t> slotElements;
    dynamic_array<uint32_t> boneSlots;
    dynamic_array<uint32_t> boxSlots;
    dynamic_array<AABB> boxes;
    AABB localAABB;
    Transform* keyTransform = nullptr;
    Transform* rendererTransform = nullptr;

    SkinnedHierarchyCache();
    // Slot matrices with slot 0 = origin; out holds slotParents.size() matrices.
    void CalculateSlotMatrices(const Matrix4x4f& origin, Matrix4x4f* out) const;
    void GetRootPose(SkinnedRootPose& out) const;
    // Job-safe: reads the tree's arrays only.
    void CalculateTransformInfo(TransformInfo& out) const;
};

class SkinnedMeshRendererManager
{
public:
    static constexpr int kBucketCount = 1024;
    static constexpr int kMaxBatchJobs = 16;

    enum SkinKind
    {
        kSkinWithCloth = 0,
        kSkinWithoutCloth = 1,
    };

    static void Create();
    static void Destroy();
    // Null outside the class's registration.
    static SkinnedMeshRendererManager* Get();

    SkinnedMeshRendererManager();
    ~SkinnedMeshRendererManager();
    SkinnedMeshRendererManager(const SkinnedMeshRendererManager&) = delete;
    SkinnedMeshRendererManager& operator=(const SkinnedMeshRendererManager&) = delete;

    void AddRenderer(SkinnedMeshRenderer& renderer);
    void RemoveRenderer(SkinnedMeshRenderer& renderer);
    void SetVisible(SkinnedMeshRenderer& renderer, bool visible);
    void InvalidateCache(SkinnedMeshRenderer& renderer);
    // After load or a change of the off-screen flag or root bone: invalidated, off-screen and interest refreshed.
    void RefreshRegistration(SkinnedMeshRenderer& renderer);

    // Each bone's local-to-world matrix (identity for a missing bone), or without bone transforms the bound
    // Animator's; false without count bones, or when none resolved.
    bool CalculateBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int count) const;
    // out[i] = rootWorldToLocal x bone world matrix i x bindPoses[i].
    bool CalculateSkinMatricesFromHierarchy(SkinnedMeshRenderer& renderer, const Matrix4x4f& rootWorldToLocal,
                                            const Matrix4x4f* bindPoses, Matrix4x4f* out, int count) const;

    // The per-frame pass: every visible or off-screen renderer of the kind, skinned; the list is filled when given.
    void UpdateAllSkinnedMeshes(int kind, dynamic_array<SkinnedMeshRenderer*>* out);
    void SkinRenderers(int kind, const dynamic_array<SkinnedMeshRenderer*>& renderers);
    // Before the cloth simulation: every visible or off-screen renderer with cloth, pre-skinned.
    void PrepareClothRenderers(dynamic_array<SkinnedMeshRenderer*>& out);

    float GetWeightRangeMin() const { return m_WeightRangeMin; }
    float GetWeightRangeMax() const { return m_WeightRangeMax; }
    // From the player setting "legacyClampBlendShapeWeights": [0, 1] when on, unbounded otherwise.
    void UpdateWeightRange();

    bool IsDirty(int32_t handle) const { return TestBit(m_Dirty, handle); }
    bool IsVisible(int32_t handle) const { return TestBit(m_Visible, handle); }
    bool IsOffscreen(int32_t handle) const { return TestBit(m_Offscreen, handle); }
    bool IsInterested(int32_t handle) const { return TestBit(m_Interested, handle); }
    bool IsPending(int32_t handle) const { return TestBit(m_Pending, handle); }
    uint32_t GetHandleCount() const { return m_Handles.GetHandleCount(); }
    SkinnedMeshRenderer* GetRenderer(int32_t handle) const;
    // Null while the handle has no copy of its tree.
    const SkinnedHierarchyCache* GetCache(int32_t handle) const;
    // Builds the copy of a dirty handle; false (and still dirty) when the renderer cannot have one.
    bool RebuildCache(SkinnedMeshRenderer& renderer);
    void SetCachedLocalAABB(SkinnedMeshRenderer& renderer, const AABB& aabb);
    bool IsRootInterested(const Transform& transform) const;

    // Batches over `count` entries whose keys are sorted: each batch's last index + 1, at most kMaxBatchJobs,
    // no key split between two.
    static void SplitIntoBatches(const void* const* keys, uint32_t count, dynamic_array<uint32_t>& ends);
    static uint32_t BucketOf(int32_t key);

    // The renderer-update callbacks of type 2.
    static void BeforeUpdate();
    void RefreshPendingBounds(dynamic_array<SkinnedMeshRenderer*>& refreshed);

private:
    static bool TestBit(const uint32_t* bits, int32_t handle)
    {
        return handle >= 0 && bits != nullptr && (bits[uint32_t(handle) >> 5] & (1u << (uint32_t(handle) & 31))) != 0;
    }
    static void SetBit(uint32_t* bits, int32_t handle, bool value)
    {
        uint32_t& word = bits[uint32_t(handle) >> 5];
        const uint32_t mask = 1u << (uint32_t(handle) & 31);
        word = value ? (word | mask) : (word & ~mask);
    }
    void UpdateInterest(const SkinnedMeshRenderer& renderer);
    void InsertCache(int32_t handle, SkinnedHierarchyCache* cache);
    void DropCache(int32_t handle);
    bool HasCacheWithKey(int32_t key) const;
    void RefreshCachedBounds(dynamic_array<SkinnedMeshRenderer*>& renderers);
    // Kind 0: into each renderer's cloth output in engine jobs, handed to the cloth module in order.
    void SkinForCloth(const dynamic_array<SkinnedMeshRenderer*>& renderers);
    static void OnRendererHierarchyChanged(const TransformAccess* accesses, uint32_t count);
    static void OnRootHierarchyChanged(const TransformAccess* accesses, uint32_t count);

    HandleManager m_Handles;
    uint32_t* m_Dirty = nullptr;
    uint32_t* m_Visible = nullptr;
    uint32_t* m_Offscreen = nullptr;
    uint32_t* m_Interested = nullptr;
    uint32_t* m_Pending = nullptr;
    uint32_t m_DirtyCount = 0;
    uint32_t m_VisibleCount = 0;
    uint32_t m_OffscreenCount = 0;
    uint32_t m_InterestedCount = 0;
    uint32_t m_PendingCount = 0;
    SkinnedMeshRenderer** m_Renderers = nullptr;
    SkinnedHierarchyCache** m_Caches = nullptr;
    int32_t* m_ChainLinks = nullptr;
    int32_t m_Buckets[kBucketCount];
    TransformHierarchyChangeSystemHandle m_RendererSystem = -1;
    TransformHierarchyChangeSystemHandle m_RootSystem = -1;
    float m_WeightRangeMin = 0.0f;
    float m_WeightRangeMax = 1.0f;
};
