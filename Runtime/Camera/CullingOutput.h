#pragma once
// What a camera's scene culling produces and the render-node queue reads: one visible list per scene range
// (the indices of the range's nodes that survived), the ranges themselves and the LOD selection.
//
// Scene ranges by index: 0 the renderer scene's static nodes, 1 its dynamic nodes, 2 the intermediate
// renderers of every camera, 3 those of the camera alone, 4 and 5 the terrain's trees and heightmap patches,
// 6 onward one per batch renderer group.

#include "Runtime/Geometry/AABB.h"

#include <cstddef>
#include <cstdint>

struct SceneNode;

enum SceneRangeIndex : int32_t
{
    kSceneRangeStatic = 0,
    kSceneRangeDynamic = 1,
    kSceneRangeIntermediate = 2,
    kSceneRangeCameraIntermediate = 3,
    kSceneRangeTerrainTrees = 4,
    // The terrain draws its patches from their visible list itself: they never become render nodes.
    kSceneRangeTerrainPatches = 5,
    kSceneRangeFirstBatchRendererGroup = 6,
};

struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t reservedSize = 0;
};

struct SceneRange
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    size_t count = 0;
};

struct CullingOutput
{
    // One list per scene range.
    IndexList* visible = nullptr;
    int32_t totalVisibleListsCount = 0;
    bool useOcclusionCulling = false;
    void* occlusionVisibility = nullptr;
};

// The LOD selection of one LOD-group manager for one camera: per LOD group the mask of its active levels and
// its fade value.
struct LODDataArray
{
    const uint8_t* activeMasks = nullptr;
    const float* fades = nullptr;
    size_t count = 0;
};
