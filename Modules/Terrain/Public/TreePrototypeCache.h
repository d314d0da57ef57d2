#pragma once
// What the tree renderer keeps of each prototype between rebuilds: the mesh of a plain-mesh tree, or for a
// LOD-group tree one record per distinct renderer of its group (a renderer listed in several levels is one
// record with several level bits), and the wind asset its instances sway by. References are kept by ID as
// well, so that a changed asset can be found again.

#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class Mesh;
class SpeedTreeWindAsset;

struct TreeLODRendererRecord
{
    // Bits 0..7: the levels that list the renderer.
    static constexpr uint16_t kLODMask = 0xFF;
    // Handed to the culling item as the renderer's dynamic-occludee setting.
    static constexpr uint16_t kDynamicOccludee = 1u << 8;
    static constexpr uint16_t kBillboard = 1u << 9;
    // A mesh renderer of the last level of a group whose last level is a billboard.
    static constexpr uint16_t kLastLODBillboardMesh = 1u << 10;

    InstanceID renderer = kInstanceIDNone;
    uint16_t flags = 0;
    // The mesh, or the billboard asset of a billboard renderer.
    InstanceID asset = kInstanceIDNone;
    Object* resolved = nullptr;
    // From the prototype's root to the renderer.
    Matrix4x4f relative = Matrix4x4f::identity;

    uint8_t GetLODMask() const { return uint8_t(flags & kLODMask); }
    bool IsBillboard() const { return (flags & kBillboard) != 0; }
    // Drawn with the billboard-level wind values.
    bool IsBillboardLike() const { return (flags & (kBillboard | kLastLODBillboardMesh)) != 0; }
};

struct TreePrototypeCacheRecord
{
    InstanceID legacyMesh = kInstanceIDNone;
    Mesh* legacyMeshObject = nullptr;
    dynamic_array<TreeLODRendererRecord> lodRenderers{kMemTerrain};
    InstanceID windAsset = kInstanceIDNone;
    SpeedTreeWindAsset* windAssetObject = nullptr;
    bool isLODGroup = false;
    bool hasMeshLevels = false;
    bool hasBillboardLevels = false;
};

// One record per prototype of `renderData`, in its order; unusable prototypes get an empty record.
void BuildTreePrototypeCache(const dynamic_array<TreePrototypeRenderData>& renderData,
                             dynamic_array<TreePrototypeCacheRecord>& cache);

// What a refresh found changed in one record.
enum TreePrototypeCacheChange : uint8_t
{
    kTreeCacheLODAssetsChanged = 1,
    kTreeCacheWindChanged = 2,
};
// A LOD-group record's meshes, billboard assets and wind asset looked up again through its renderers (by ID);
// the changes found, stored in the record.
uint8_t RefreshTreePrototypeCacheRecord(TreePrototypeCacheRecord& record);
