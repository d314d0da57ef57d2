#pragma once
// Draws the plain-mesh trees of one terrain for one camera: as their meshes near the camera, squashed flat
// towards it over the cross-fade distance, and as camera-facing billboards beyond it, whose pictures come from
// the imposter atlas. A space partition of two-way splits over the instances lets whole groups of far trees
// be culled or drawn as one prebuilt billboard mesh per group (of at most 500), whose quads are sorted again
// only when the camera moves into another of the nine sectors around the group.

#include "Modules/Terrain/Public/ImposterRenderTexture.h"
#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Modules/Terrain/Public/TreePrototypeCache.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <memory>

class Camera;
struct CameraLODData;
struct CameraLODParameters;
class LODGroupManager;
class LegacyTreeInstanceRenderer;
class Light;
class TreeIntermediateRenderer;
class Material;
class Mesh;
class ShaderPropertySheet;
class SpeedTreeWindAsset;
struct SpeedTreeLocalWind;
class TreeDatabase;
struct Plane;
struct TreeInstance;
struct TreePrototypeRenderData;

// One renderer's culling record: what the camera's culling reads of a tree instance renderer.
struct TreeCullingRecord
{
    // A legacy renderer in the legacy lists, a LOD renderer in the LOD lists.
    TreeIntermediateRenderer* renderer = nullptr;
    int32_t layer = 0;
    // Low 28 bits the LOD-group index, bit 29 hidden, bits 30..31 the shadow-casting mode.
    uint32_t flags = 0;
    uint8_t lodMask = 0;
    uint8_t extra = 0;

    static constexpr uint32_t kHidden = 1u << 29;
    static constexpr uint32_t kShadowShift = 30;
};

// The wind of one LOD-tree instance whose prototype has a wind asset, shared by the instance's renderers.
struct TreeWindRecord
{
    static constexpr uint8_t kUpdated = 1;
    static constexpr uint8_t kWindValid = 2;

    uint8_t flags = 0;
    uint8_t previousFlags = 0;
    uint16_t prototype = 0;
    AABB box;
    SpeedTreeWindAsset* asset = nullptr;
    SpeedTreeLocalWindState state;
    SpeedTreeLocalWind* local = nullptr;
    // Made when the prototype has mesh levels, respectively billboard-like levels.
    ShaderPropertySheet* meshSheet = nullptr;
    ShaderPropertySheet* billboardSheet = nullptr;
};

struct TreePartitionNode
{
    MinMaxAABB box;
    dynamic_array<int32_t> instances{kMemTerrain};
    // Inner nodes: dot(normal, p) + distance > 0 goes to `positive`.
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    float distance = 0.0f;
    std::unique_ptr<TreePartitionNode> positive;
    std::unique_ptr<TreePartitionNode> negative;
    // Leaves drawn as billboards.
    Mesh* billboardMesh = nullptr;
    int32_t sortedSector = -1;
    int32_t sector = 0;
    // 0 no mesh, 1 drawn this frame, -1 drawn last frame and not yet seen this frame.
    int32_t useState = 0;

    bool IsLeaf() const { return positive == nullptr; }
};

class TreeRenderer
{
public:
    static constexpr int kLeafLimit = 500;
    static constexpr int kMaxTreeLights = 4;

    // Nothing is built when no prototype of the database is usable.
    TreeRenderer(TreeDatabase& database, const Vector3f& position, bool createBillboardMaterial = true);
    virtual ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // The distances of one frame: billboards start at min(tree distance, billboard start); the cross-fade
    // is at most what is left to the tree distance, and 0 when negative.
    struct Distances
    {
        float tree;
        float billboardStart;
        float crossFade;
        float meshEnd;
    };
    static Distances ComputeDistances(float treeDistance, float billboardStart, float crossFadeLength);
    // The sector (0..8) of a camera around a box: 4 inside its x and z range.
    static int ComputeSector(const MinMaxAABB& box, const Vector3f& camera);
    // The squash fade of a tree d away: 1 without a cross-fade, else smooth from 1 at B to 0 at B + C.
    static float ComputeFade(float d, const Distances& distances);
    // Instance colour times lightmap colour, from sRGB to linear when the colour space is.
    static ColorRGBAf InstanceColor(const TreeInstance& instance, bool linear);
    // The bend of a legacy tree by the wind at its position; the wind comes back in `wind`.
    static Matrix4x4f ComputeBendMatrix(const Vector3f& position, float bend, const Vector4f& wind, float time);

    virtual void Render(const Camera& camera, const Light* const* lights, size_t lightCount, int32_t layer,
                        bool usePrototypeLayers, float treeDistance, float billboardStart, float crossFadeLength);
    // To the billboard list when at least the mesh end away and inside the frustum, else to the mesh list.
    virtual void ClassifyInstance(int32_t instance, const AABB& box, const Plane* frustum,
                                  dynamic_array<int32_t>& billboards, dynamic_array<int32_t>& meshes,
                                  float squaredDistance, float squaredMeshEnd);
    virtual ImposterRenderTexture* GetImposterTexture() { return m_Imposter.get(); }
    virtual void CreateBillboardMaterial();

    // The walk of one frame, alone: fills the mesh-tree (trees with a renderer within the mesh end),
    // near-billboard and billboard-leaf lists (leaves get and lose their billboard meshes), sorts the near
    // billboards farthest first.
    void WalkTrees(const Vector3f& eye, const Plane* frustum, const Distances& distances);

    void RebuildTrees();
    void SetPosition(const Vector3f& position);
    void SetLightProbeRange(int32_t first, int32_t count);
    // The mesh trees of this frame's walk, then every LOD-tree renderer (its group's selected levels decide);
    // then the frame's wind flags become the previous frame's.
    void AppendCullingItems(dynamic_array<SceneNode>& items, dynamic_array<AABB>& boxes);
    // The visible LOD and billboard renderers among tree culling items take their wind, each once while its
    // `done` flag (parallel to the items, cleared when their count changes) is clear; nothing while the player
    // is not running.
    static void UpdateVisibleRenderers(const SceneNode* items, size_t itemCount, const int32_t* visible, size_t count,
                                       dynamic_array<uint8_t>& done);
    // The LOD selection of this renderer's trees for the camera; null without LOD-group trees.
    const CameraLODData* SelectLODs(int32_t cameraID, const CameraLODParameters& parameters, float deltaTime);

    bool IsEmpty() const { return m_Database == nullptr; }
    int32_t GetLayer() const { return m_Layer; }
    bool GetUsePrototypeLayers() const { return m_UsePrototypeLayers; }
    Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const TreePartitionNode* GetRoot() const { return m_Root.get(); }
    const dynamic_array<int32_t>& GetMeshTrees() const { return m_MeshTrees; }
    const dynamic_array<int32_t>& GetNearBillboards() const { return m_NearBillboards; }
    const dynamic_array<TreePartitionNode*>& GetBillboardLeaves() const { return m_BillboardLeaves; }
    Mesh* GetNearBillboardMesh() const { return m_NearBillboardMesh; }
    LegacyTreeInstanceRenderer* GetInstanceRenderer(int32_t instance) const;
    const dynamic_array<TreeCullingRecord>& GetLegacyRecords() const { return m_LegacyRecords; }
    // One record per renderer of every LOD-group tree, instance by instance.
    const dynamic_array<TreeCullingRecord>& GetLODRecords() const { return m_LODRecords; }
    const dynamic_array<AABB>& GetLODBoxes() const { return m_LODBoxes; }
    // The instance's first LOD record, -1 for a tree that is not a LOD-group tree.
    int32_t GetFirstLODRecord(int32_t instance) const;
    const dynamic_array<TreePrototypeCacheRecord>& GetPrototypeCache() const { return m_PrototypeCache; }
    const dynamic_array<TreeWindRecord>& GetWindRecords() const { return m_WindRecords; }
    // Every wind record's flags become its previous frame's.
    void BeginWindFrame();
    // The record's wind, brought up to date once a frame; the mesh-level or billboard-level sheet, with
    // whether it holds wind and the wind time. Null for an index < 0.
    ShaderPropertySheet* GetWindSheet(int32_t record, bool billboard, bool& windValid, float& windTime);
    // Switches the LOD-group trees between their levels, one group per instance.
    LODGroupManager* GetLODGroupManager() const { return m_LODGroups.get(); }
    ShaderPropertySheet* GetBillboardProperties() const { return m_BillboardProperties; }
    Vector3f GetWorldPosition(const TreeInstance& instance) const;
    // The prototype's bounds scaled by (width, height, width) around the instance's world position.
    AABB GetInstanceBox(const TreeInstance& instance) const;

private:
    // Only the plain-mesh trees: LOD-group trees are never in the partition.
    void RebuildPartition();
    std::unique_ptr<TreePartitionNode> BuildPartition(dynamic_array<int32_t>& instances) const;
    void CreateInstanceRenderers();
    void CreateLODRenderers(int32_t instance, const TreeInstance& tree, const TreePrototypeRenderData& data,
                            const TreePrototypeCacheRecord& cache);
    void DestroyInstanceRenderers();
    // Changed meshes, billboard assets and wind assets under the prototypes reach their renderers and wind
    // records; a wind asset where there was none asks for a rebuild.
    void RefreshChangedAssets();
    void Walk(TreePartitionNode& node, const Vector3f& camera, const Plane* frustum, float squaredMeshEnd,
              float squaredTree);
    void SortLeafQuads(TreePartitionNode& leaf) const;
    void BuildBillboardMesh(Mesh& mesh, const int32_t* instances, size_t count, bool indices) const;
    void DropBillboardMeshes(TreePartitionNode& node);
    void DrawBillboards(const Camera& camera, Mesh& mesh, int32_t layer);
    void UpdateMeshTrees(const Camera& camera, const Distances& distances);
    void* Allocate(size_t size);
    void FreePages();

    TreeDatabase* m_Database = nullptr;
    Material* m_BillboardMaterial = nullptr;
    Vector3f m_TerrainSize = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t m_Layer = -1;
    bool m_UsePrototypeLayers = false;
    std::unique_ptr<TreePartitionNode> m_Root;
    Mesh* m_NearBillboardMesh = nullptr;
    dynamic_array<int32_t> m_MeshTrees{kMemTerrain};
    dynamic_array<int32_t> m_NearBillboards{kMemTerrain};
    dynamic_array<TreePartitionNode*> m_BillboardLeaves{kMemTerrain};
    std::unique_ptr<ImposterRenderTexture> m_Imposter;
    int32_t m_ColorSpace = -1;
    dynamic_array<void*> m_Pages{kMemTerrain};
    size_t m_PageUsed = 0;
    bool m_Rebuild = false;
    dynamic_array<int32_t> m_FirstRecord{kMemTerrain};
    dynamic_array<TreeCullingRecord> m_LegacyRecords{kMemTerrain};
    dynamic_array<AABB> m_LegacyBoxes{kMemTerrain};
    dynamic_array<TreePrototypeCacheRecord> m_PrototypeCache{kMemTerrain};
    dynamic_array<int32_t> m_FirstLODRecord{kMemTerrain};
    dynamic_array<TreeCullingRecord> m_LODRecords{kMemTerrain};
    dynamic_array<AABB> m_LODBoxes{kMemTerrain};
    std::unique_ptr<LODGroupManager> m_LODGroups;
    dynamic_array<TreeWindRecord> m_WindRecords{kMemTerrain};
    int32_t m_LightProbeFirst = -1;
    int32_t m_LightProbeCount = 0;
    ShaderPropertySheet* m_BillboardProperties = nullptr;
};
