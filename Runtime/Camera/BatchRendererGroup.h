#pragma once
// Batch renderer groups: many instances of a few meshes without a component each. A group keeps batches (one
// sub-mesh, one material, the instances' matrices, a scene node and world bounds per batch) that scene culling
// sees as range 6 + the group's index. For each camera's culling every registered group gets one record: a
// copy of the planes, one visibility entry per batch and room for every instance's index; its culling callback
// (native, or the script group's "InvokeOnPerformCulling") writes each batch's visible instances from the
// batch's first index on and their number, and returns the fence of jobs that do so. A visible batch with
// visible instances becomes one render node of type 13 that draws those instances one by one. Main thread.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/AssetUser.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BatchRendererGroup;
class Mesh;

// One batch's part of a record's visible indices, as the script side reads it.
struct BatchVisibility
{
    int32_t offset;
    int32_t instancesCount;
    // -1 until the callback writes it.
    int32_t visibleCount;
};

// One group's culling pass, in the order the script side reads it.
struct BatchCullingRecord
{
    JobFence fence;
    Plane* planes;
    BatchVisibility* visibility;
    int32_t* visibleIndices;
    int32_t planeCount;
    int32_t batchCount;
    int32_t instanceCount;
};

// The records of one camera's culling, one per registered group at the time.
struct BatchCullingData
{
    int32_t referenceCount = 1;
    dynamic_array<BatchCullingRecord> records{kMemTempJobAlloc};
    dynamic_array<BatchRendererGroup*> groups{kMemTempJobAlloc};
};

// The renderer of one batch (type 13): its mesh, material and layer; bounds and matrices are the batch's.
class InstancedMeshRenderer final : public BaseRenderer, public AssetUser
{
public:
    InstancedMeshRenderer(BatchRendererGroup& group, int32_t batchIndex, Mesh* mesh, int32_t subMeshIndex,
                          InstanceID material, int32_t layer, const AABB& bounds);
    ~InstancedMeshRenderer() override;

    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    InstanceID GetMaterial(int32_t) const override { return m_Material; }
    void OnAssetDeleted() override { m_Mesh = nullptr; }
    void OnAssetBoundsChanged() override {}

private:
    IntrusiveListNode<AssetUser> m_MeshNode;
    BatchRendererGroup& m_Group;
    int32_t m_BatchIndex;
    Mesh* m_Mesh;
    int32_t m_SubMeshIndex;
    InstanceID m_Material;
    int32_t m_Layer;
};

class BatchRendererGroup
{
public:
    typedef JobFence (*CullingFunction)(BatchRendererGroup& group, BatchCullingRecord& record, const LODParameters& lod,
                                        void* userData);

    // Made and freed only through Create and Destroy.
    BatchRendererGroup() = default;
    ~BatchRendererGroup();
    BatchRendererGroup(const BatchRendererGroup&) = delete;
    BatchRendererGroup& operator=(const BatchRendererGroup&) = delete;

    // A group whose culling calls the script object's callback (kept by a weak handle).
    static BatchRendererGroup* Create(ScriptingObjectPtr scriptObject);
    static BatchRendererGroup* Create(CullingFunction function, void* userData);
    // Unordered removal from the registered groups, then the batches and the group go. The group must be live.
    static void Destroy(BatchRendererGroup* group);
    static const dynamic_array<BatchRendererGroup*>& GetGroups();

    // A batch of `instanceCount` instances of the sub-mesh at the matrices; `bounds` (world space) holds them
    // all. The batch's index, or -1 for a negative count.
    int32_t AddBatch(Mesh* mesh, int32_t subMeshIndex, InstanceID material, int32_t layer, const AABB& bounds,
                     const Matrix4x4f* matrices, int32_t instanceCount);
    int32_t GetBatchCount() const { return int32_t(m_Renderers.size()); }
    int32_t GetInstanceCount(int32_t batch) const { return m_InstanceCounts[batch]; }
    int32_t GetTotalInstanceCount() const;
    const Matrix4x4f* GetMatrices(int32_t batch) const { return m_Matrices.data() + m_FirstInstances[batch]; }
    SceneRange GetSceneRange() const;

    // The record of the last culling that included the group (null once released): what its nodes draw.
    const BatchCullingRecord* GetCurrentRecord() const { return m_CurrentRecord; }

private:
    friend BatchCullingData* BuildBatchCullingData(int32_t, const Plane*, const LODParameters&, uint64_t);
    friend void ReleaseBatchCullingData(BatchCullingData*);

    JobFence Cull(BatchCullingRecord& record, const LODParameters& lod);

    ScriptingGCHandle m_ScriptObject;
    CullingFunction m_Function = nullptr;
    void* m_UserData = nullptr;
    dynamic_array<SceneNode> m_Nodes{kMemRenderer};
    dynamic_array<AABB> m_Bounds{kMemRenderer};
    dynamic_array<int32_t> m_InstanceCounts{kMemRenderer};
    // Every batch's matrices, batch after batch.
    dynamic_array<int32_t> m_FirstInstances{kMemRenderer};
    dynamic_array<Matrix4x4f> m_Matrices{kMemRenderer};
    dynamic_array<InstancedMeshRenderer*> m_Renderers{kMemRenderer};
    const BatchCullingRecord* m_CurrentRecord = nullptr;
};

// Null when no group is registered. The scene culling mask is not used by groups here.
BatchCullingData* BuildBatchCullingData(int32_t planeCount, const Plane* planes, const LODParameters& lod,
                                        uint64_t sceneCullingMask);
// Drops one reference; the last waits for every group's fence and frees the records.
void ReleaseBatchCullingData(BatchCullingData* data);
