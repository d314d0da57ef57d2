#pragma once
// One renderer's entry in the renderer scene and in the intermediate-renderer lists: what culling reads
// without touching the renderer. Its world bounds live in a parallel array.

#include <cstdint>

class BaseRenderer;

// Index of a renderer's node in the renderer scene; -1 when the renderer is not in the scene.
typedef int32_t SceneHandle;
constexpr SceneHandle kInvalidSceneHandle = -1;

enum SceneNodeFlags : uint32_t
{
    kSceneNodeLODGroupMask = 0x0FFFFFFFu,
    kSceneNodeHasWillRenderObject = 1u << 28,
    // Culling skips the node: its removal waits until the scene is unlocked.
    kSceneNodePendingRemoval = 1u << 29,
    kSceneNodeShadowCastingShift = 30,
    kSceneNodeShadowCastingMask = 3u << 30,
};

struct SceneNode
{
    // Null for a placeholder of the static range.
    BaseRenderer* renderer = nullptr;
    uint32_t layer = 0;
    // Scratch index used only while occlusion data is being bound.
    int32_t rebindTarget = -1;
    uint16_t lodDataIndex = 0;
    uint8_t lodMask = 0;
    uint8_t dynamicOccludee = 1;
    uint32_t flags = 0;

    uint32_t GetLODGroupIndex() const { return flags & kSceneNodeLODGroupMask; }
    uint32_t GetShadowCastingMode() const { return flags >> kSceneNodeShadowCastingShift; }
    bool IsPendingRemoval() const { return (flags & kSceneNodePendingRemoval) != 0; }
};
