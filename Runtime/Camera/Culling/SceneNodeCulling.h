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

// The layer is in the culling mask, the node has a renderer and waits for no removal, and it has no LOD group
// or its LOD mask shares a bit with its group's selection.
bool CullingNodePasses(const SceneNode& node, const CullingParameters& parameters);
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
