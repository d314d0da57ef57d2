#pragma once
// Which of a camera's visible lights reach each render node, most important first: one flat entry list with a
// range per node, built in jobs of about 500 node-light pairs and combined once at the end. The forward loop
// waits on the light fence and hands each node's range to its forward light record.

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RenderNodeQueue;
struct RenderNode;
struct VisibleLight;
struct VisibleLightSet;

struct PerObjectLightEntry
{
    // The light's record in the camera's visible lights.
    int32_t lightIndex;
    float sortKey;
};

enum : uint32_t
{
    // Set in a node's offset word when its range holds an off-screen light.
    kPerObjectLightOffScreenBit = 1u << 31,
    kPerObjectLightOffsetMask = ~kPerObjectLightOffScreenBit,
};

// One camera's per-object lists for a frame, part of its prepared render data.
struct PerObjectCullingData
{
    PerObjectCullingData() = default;
    PerObjectCullingData(const PerObjectCullingData&) = delete;
    PerObjectCullingData& operator=(const PerObjectCullingData&) = delete;
    // Completes both fences.
    ~PerObjectCullingData();

    JobFence lightFence;
    JobFence probeFence;
    dynamic_array<PerObjectLightEntry> lightEntries{kMemTempJobAlloc};
    // Node count + 1 words once filled; empty when no node has lights.
    dynamic_array<uint32_t> lightOffsets{kMemTempJobAlloc};
    dynamic_array<int32_t> probeIndices{kMemTempJobAlloc};
    dynamic_array<uint32_t> probeOffsets{kMemTempJobAlloc};
};

// Main thread. Rendering path 0 vertex-lit, 1 forward, 2 light pre-pass, 3 deferred: the two deferred paths
// give lists only to nodes that the forward passes draw. Schedules nothing for an empty queue or light set.
void CullPerObjectLights(int32_t renderingPath, const RenderNodeQueue& queue, const VisibleLightSet& lights,
                         PerObjectCullingData& out);
// The same over a plain node array, which must stay unchanged until the light fence completes.
void CullPerObjectLights(int32_t renderingPath, const RenderNode* nodes, int32_t nodeCount,
                         const VisibleLightSet& lights, PerObjectCullingData& out);

// The node's entries (after the light fence): count 0 when it has none. offScreen tells that some are off screen.
const PerObjectLightEntry* GetNodeLights(const PerObjectCullingData& data, uint32_t nodeIndex, int32_t& count,
                                         bool* offScreen = nullptr);

// The sort key of a light for a node at that distance squared: importance, shadowed directional lights times 16,
// local lights attenuated, plus the render-mode bias.
float ComputePerObjectLightKey(float importance, int32_t lightType, int32_t shadowType, float distanceSquared,
                               float range, int32_t renderMode);

// The shape tests of one local light against a node: the light's sphere against the node's world bounds and its
// placed local bounds; the spot's bounds against the node's world bounds and its frustum against the local bounds.
bool SphereLightReachesNode(const VisibleLight& light, const RenderNode& node);
bool SpotLightReachesNode(const VisibleLight& light, const RenderNode& node);
