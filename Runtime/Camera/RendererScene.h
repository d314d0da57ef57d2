#pragma once
// The one registry of everything that can be drawn. Every enabled renderer whose game object is active owns
// one SceneNode here, with its world bounds in a parallel array; culling jobs stream through both arrays
// without touching renderers. Beside them the scene keeps the list of intermediate renderers every camera
// draws, a lock that turns additions and removals into pending requests while code walks the nodes, the
// per-node visibility state from which became-visible and became-invisible notifications are derived once
// per frame, and the static range that baked occlusion data addresses by node index.
//
// Changed on the main thread only. Handles change when nodes move; the scene writes the new handle back into
// the moved renderer every time.

#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class MessageIdentifier;
class Renderer;
namespace umbra
{
struct Tome;
}

// Sent to the game objects of visible renderers while a camera culls; a renderer whose game object handles it
// sets the flag on its scene node.
extern MessageIdentifier kOnWillRenderObject;

class RendererScene
{
public:
    // Bits of a node's visibility state.
    enum : uint8_t
    {
        kVisibleThisFrame = 1u << 0,
        kVisibleLastFrame = 1u << 1,
        kBecameVisibleSent = 1u << 2,
    };

    explicit RendererScene(MemLabelId label);
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new node's handle; while locked the addition waits and the answer is -1.
    SceneHandle AddRenderer(Renderer& renderer);
    // Appends a node, a bounds entry for the renderer's bounds update to fill and a state byte 0.
    SceneHandle AddNode(BaseRenderer* renderer, uint32_t layer);
    // The renderer that owned the node, or null. While locked the node stays in place, skipped by culling.
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    // Forgets the renderer's waiting addition (the renderer left before it was applied).
    void RemovePendingAddition(Renderer& renderer);

    // Also locks the intermediate-renderer list.
    void SetLocked(bool locked);
    bool IsLocked() const { return m_LockCount > 0; }
    // The waiting additions and removals, then the occlusion binding when one was requested.
    void ApplyPendingChanges();
    void ApplyPendingAddRemove();

    // Culling saw the listed nodes of the static and dynamic ranges (dynamic indices counted from the start
    // of the dynamic range): renderers not seen in the previous frame become visible, once per frame.
    void NotifyVisible(const CullingOutput& output);
    // Renderers seen in the previous frame and not in this one become invisible; the states age and the
    // waiting changes are applied. Once per frame while the player is not paused.
    void EndFrame();
    void ClearIntermediateRenderers() { m_Intermediate.ClearFrom(0); }

    // The static range that occlusion data addresses: renderersByObject[i] is the renderer of the data's
    // object i, or null for one that is not loaded (a placeholder node, skipped by culling, stands for it).
    // Afterwards node i of the static range is that renderer's node.
    void BindStaticRenderers(const void* occlusionData, Renderer* const* renderersByObject, size_t count);
    // Binds the tome of the current occlusion settings' data: the static renderers of every loaded scene that
    // shares the data, in the tome's object order, and the gate-state buffer of its portals. Without the
    // occlusion module or a tome the scene stays unbound.
    void BindOcclusionData();
    void UnbindOcclusionData();
    // Unbinds now and binds again at the next ApplyPendingChanges.
    void RequestOcclusionRebind();

    // Ranges for scene culling.
    SceneNode* GetNodes() { return m_Nodes.data(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    AABB* GetBounds() { return m_Bounds.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    size_t GetNodeCount() const { return m_Nodes.size(); }
    size_t GetStaticNodeCount() const { return m_StaticNodeCount; }
    const SceneNode* GetDynamicNodes() const { return m_Nodes.data() + m_StaticNodeCount; }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + m_StaticNodeCount; }
    size_t GetDynamicNodeCount() const { return m_Nodes.size() - m_StaticNodeCount; }
    // One bit per renderer type of which a renderer ever had a node here: a type without its bit has none.
    uint32_t GetRendererTypesAdded() const { return m_RendererTypesAdded; }
    // Whether a node here was marked for "OnWillRenderObject" since the scene was last empty: without it, no
    // node carries the mark.
    bool WillRenderObjectMarked() const { return m_WillRenderObjectMarked; }
    void NoteWillRenderObjectMark() { m_WillRenderObjectMarked = true; }
    // Whether the nodes are the static or dynamic range of this scene.
    bool IsOwnRange(const SceneNode* nodes) const { return nodes == GetNodes() || nodes == GetDynamicNodes(); }
    IntermediateRenderers& GetIntermediateRenderers() { return m_Intermediate; }
    const void* GetOcclusionData() const { return m_OcclusionData; }
    const umbra::Tome* GetOcclusionTome() const { return static_cast<const umbra::Tome*>(m_OcclusionData); }
    // One bit per gate of the bound tome, or null.
    uint32_t* GetGateStates() const { return m_GateStates; }
    // Ranges 0 to 2 (static, dynamic, intermediate) as scene culling takes them.
    void GetSceneRanges(SceneRange ranges[3]) const;

    SceneNode& GetNode(SceneHandle handle) { return m_Nodes[size_t(handle)]; }
    AABB& GetNodeBounds(SceneHandle handle) { return m_Bounds[size_t(handle)]; }
    uint8_t GetVisibilityState(SceneHandle handle) const { return m_States[size_t(handle)]; }
    size_t GetPendingAdditionCount() const { return m_PendingAdditions.size(); }
    size_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }

private:
    struct PendingAddition
    {
        Renderer* renderer;
        // 0 when the renderer's old node is itself waiting for removal: it is added after the removals.
        uint8_t normal;
    };

    // Removes the node at once: a static node becomes a placeholder, a dynamic one takes the last node's
    // place.
    BaseRenderer* RemoveNodeNow(SceneHandle handle);
    void MoveNode(size_t from, size_t to);
    void SwapNodes(size_t a, size_t b);
    static void NotifyVisibleCallback(const void* scene, const CullingOutput& output, const SceneRange* ranges);

    IntermediateRenderers m_Intermediate;
    dynamic_array<PendingAddition> m_PendingAdditions;
    dynamic_array<SceneHandle> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_States;
    size_t m_StaticNodeCount = 0;
    uint32_t m_RendererTypesAdded = 0;
    bool m_WillRenderObjectMarked = false;
    const void* m_OcclusionData = nullptr;
    uint32_t* m_GateStates = nullptr;
    int32_t m_LockCount = 0;
    bool m_OcclusionRebindRequested = false;
};

RendererScene& GetRendererScene();
