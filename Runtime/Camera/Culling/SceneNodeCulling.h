#pragma once
// The list filters that decide a scene node's visibility to a camera: the layer, renderer, removal and LOD
// tests, the per-layer cull distances, the frustum planes four at a time, the split of dynamic occludees and
// the union of listed bounds. Each filter keeps the passing indices of a list in order and sets its size;
// they are pure functions of their inputs and run inside culling jobs.

#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The layer is in the culling mask, the node has a renderer and waits for no removal, and it has no LOD group
// or its LOD mask shares a bit with its group's selection. Taken out of the parameters once: the slice loops
// test every node, and their stores into the visible list could alias the parameters' integers.
struct CullingNodeTest
{
    uint32_t cullingMask;
    const LODDataArray* lodData;
    int32_t lodDataCount;
    // The selection of the last LOD data array a node named: the nodes of a range nearly always share one, and
    // reading its record for every node lengthened the chain of loads that each node's branch waits for.
    int32_t lastLODData = -1;
    const uint8_t* activeMasks = nullptr;
    size_t activeCount = 0;

    // The LOD data index and group of the last node that had its group looked up, as GroupKey reads them, and
    // that group's selection; bit 16 (a LOD mask bit, which GroupKey clears) matches no node.
    uint64_t lastGroup = uint64_t(1) << 16;
    uint8_t lastSelection = 0;

    explicit CullingNodeTest(const CullingParameters& parameters)
        : cullingMask(parameters.cullingMask), lodData(parameters.lodData), lodDataCount(parameters.lodDataCount)
    {
    }
    bool Passes(const SceneNode& node) { return Passes<false>(node); }
    // With KeepGroup, a node of the group (and LOD data) looked up last takes that group's selection by one
    // compare of its group word: a group's nodes nearly always sit side by side, and one with no level selected
    // rejects every node of it before any other test.
    template <bool KeepGroup> bool Passes(const SceneNode& node)
    {
        uint64_t key = 0;
        if constexpr (KeepGroup)
        {
            key = GroupKey(node);
            if (key == lastGroup)
            {
                if (lastSelection == 0 || (cullingMask & (1u << (node.layer & 31))) == 0 ||
                    (lastSelection & node.lodMask) == 0)
                    return false;
                return node.renderer != nullptr && (node.flags & kSceneNodePendingRemoval) == 0;
            }
        }
        // The layer first and the LOD level next, then the tests that nearly never fail: in a LOD scene most
        // nodes are rejected by the first two, and each test less on their path is an instruction less a node.
        if ((cullingMask & (1u << (node.layer & 31))) == 0)
            return false;
        const uint32_t group = node.GetLODGroupIndex();
        if (group != 0)
        {
            if (node.lodDataIndex != lastLODData)
            {
                // A group without a selection record is never visible.
                if (node.lodDataIndex >= lodDataCount)
                    return false;
                lastLODData = node.lodDataIndex;
                activeMasks = lodData[node.lodDataIndex].activeMasks;
                activeCount = lodData[node.lodDataIndex].count;
            }
            if (group >= activeCount)
                return false;
            const uint8_t selected = activeMasks[group];
            if constexpr (KeepGroup)
            {
                lastGroup = key;
                lastSelection = selected;
            }
            if ((selected & node.lodMask) == 0)
                return false;
        }
        return node.renderer != nullptr && (node.flags & kSceneNodePendingRemoval) == 0;
    }

    // The node's LOD data index (bits 0-15) and LOD group (bits 32-59), in one load.
    static uint64_t GroupKey(const SceneNode& node)
    {
        static_assert(offsetof(SceneNode, flags) == offsetof(SceneNode, lodDataIndex) + 4,
                      "the group key reads the LOD data index and the flags in one word");
        uint64_t word;
        std::memcpy(&word, reinterpret_cast<const char*>(&node) + offsetof(SceneNode, lodDataIndex), sizeof(word));
        return word & ((uint64_t(kSceneNodeLODGroupMask) << 32) | 0xFFFFu);
    }
};

inline bool CullingNodePasses(const SceneNode& node, const CullingParameters& parameters)
{
    return CullingNodeTest(parameters).Passes(node);
}
// Appends the indices first..end-1 whose shadow-casting mode is not "shadows only" and that pass
// CullingNodePasses.
void BuildCandidateList(const SceneNode* nodes, size_t first, size_t end, const CullingParameters& parameters,
                        IndexList& out);
bool PassesLayerCullDistance(const AABB& bounds, uint32_t layer, const CullingParameters& parameters);
void FilterByLayerCullDistance(const AABB* bounds, const SceneNode* nodes, const CullingParameters& parameters,
                               IndexList& list);
void FilterVisibleNodes(const AABB* bounds, const SceneNode* nodes, const CullingParameters& parameters,
                        IndexList& list);
// As FilterVisibleNodes, any shadow-casting mode.
void FilterCastingNodes(const AABB* bounds, const SceneNode* nodes, const CullingParameters& parameters,
                        IndexList& list);
void FilterByPlanes(const AABB* bounds, const CullingParameters& parameters, IndexList& list);
// Appends the indices first..end-1 that pass CullingNodePasses, the layer-distance test of the parameters'
// mode and every culling plane. Shadow-casting modes are not tested. No planes: the list is not changed.
void CullNodesByPlanes(const AABB* bounds, const SceneNode* nodes, size_t first, size_t end,
                       const CullingParameters& parameters, IndexList& out);
// The scene culling's slice test: as CullNodesByPlanes, and "shadows only" nodes never pass.
void CullVisibleNodesByPlanes(const AABB* bounds, const SceneNode* nodes, size_t first, size_t end,
                              const CullingParameters& parameters, IndexList& out);
// Dynamic occludees stay in the list (compacted); the others are appended to `other`.
void SplitByDynamicOccludee(const SceneNode* nodes, IndexList& list, IndexList& other);
// Minimum +infinity and maximum -infinity for an empty list.
MinMaxAABB ComputeBoundsUnion(const AABB* bounds, const IndexList& list);

struct Plane;
struct ShadowCullData;

// What decides whether a node may cast into one light's shadow map, beside the light's planes.
struct ShadowCasterCullingContext
{
    const ShadowCullData* cullData = nullptr;
    // Per layer; 0 is no limit.
    float layerCullDistances[kLayerCount] = {};
    uint32_t layerMask = 0;
    // Renderers with a lightmap already hold this light's shadow.
    bool excludeLightmapped = false;
};

// Casting mode not off, not lightmapped when those are excluded, layer in the mask and within the layer's
// shadow distance (spherical from the camera, or planar along the view).
bool ShadowCasterPasses(const ShadowCasterCullingContext& context, const SceneNode& node, const AABB& bounds);
void FilterShadowCasters(const AABB* bounds, const SceneNode* nodes, const ShadowCasterCullingContext& context,
                         IndexList& list);
// As FilterShadowCasters, and the bounds meet the sphere.
void FilterShadowCastersBySphere(const AABB* bounds, const SceneNode* nodes, const ShadowCasterCullingContext& context,
                                 const Vector3f& centre, float radius, IndexList& list);
// As FilterShadowCasters, and neither the world bounds nor the renderer's local bounds placed by its world
// matrix lie wholly behind one of the six planes.
void FilterShadowCastersByPlanes(const AABB* bounds, const SceneNode* nodes, const ShadowCasterCullingContext& context,
                                 const Plane planes[6], IndexList& list);
// The box lies inside the shadow range: before the shadow-range plane, or within the fade sphere when the
// record uses one.
bool IsInShadowRange(const AABB& box, const ShadowCullData& data);
