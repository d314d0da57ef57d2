/*
 * Gives tests a renderer whose scene membership, layer, materials and property sheets they set
 * directly, and a hand-filled culling result to feed a node queue. A test sets the renderer up and
 * lists it under a range with Add. It then passes the result of Sources to the queue code, which
 * can call back into AddAsRenderNode to have one node filled. Counters and last-seen values stay
 * public on the renderer so that a test can check which calls arrived. Sources hands out raw
 * pointers into the culling object, so that object must outlive their use.
 */
#pragma once
// Renderer types for the renderer-scene and render-node tests: a component-like renderer that enters a chosen
// renderer scene while it wants to be drawn and counts its visibility notifications, and that fills its node
// in the documented order of the flatten helpers.

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <vector>

namespace renderertest
{
class TestRenderer : public Renderer
{
public:
    explicit TestRenderer(uint32_t type = kRendererBillboard, RendererScene* scene = nullptr, int32_t layer = 0)
        : Renderer(type, kMemRenderer, kCreateObjectDefault), m_Scene(scene), m_Layer(layer)
    {
    }
    ~TestRenderer() override
    {
        ++s_Destroyed;
        for (ShaderPropertySheet* sheet : m_SlotSheets)
            if (sheet != nullptr)
                sheet->Release();
    }

    // Enters or leaves the scene now (or as a pending change while the scene is locked).
    void SetWantsScene(bool wants)
    {
        m_WantsScene = wants;
        ApplySceneState();
    }
    // Brings the scene in line with m_WantsScene. Being wanted and already in the scene needs no
    // action, so repeated calls do not add the renderer twice.
    void ApplySceneState() override
    {
        if (m_Scene == nullptr)
            return;
        if (m_WantsScene && !IsInScene())
            SetSceneHandle(m_Scene->AddRenderer(*this));
        else if (!m_WantsScene && IsInScene())
        {
            m_Scene->RemoveRenderer(GetSceneHandle());
            // Clear the handle at once, so that a later call does not pass a stale one to
            // RemoveRenderer.
            SetSceneHandle(kInvalidSceneHandle);
        }
        else if (!m_WantsScene)
            m_Scene->RemovePendingAddition(*this);
    }
    void BecameVisible() override
    {
        Renderer::BecameVisible();
        ++becameVisible;
    }
    void BecameInvisible() override
    {
        Renderer::BecameInvisible();
        ++becameInvisible;
    }

    int32_t GetLayer() const override { return m_Layer; }
    void SetMaterials(const std::vector<InstanceID>& materials)
    {
        // The new list replaces the old one in full, so an empty vector leaves no materials.
        m_Materials.resize_initialized(materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            m_Materials[i].SetInstanceID(materials[i]);
    }
    // Sheets per material slot; empty for the renderer-wide sheet alone.
    void SetSlotSheets(const std::vector<ShaderPropertySheet*>& sheets)
    {
        // Reference the new sheets before releasing the old ones. A sheet in both lists whose one
        // reference is held here goes 1, 2, 1; the other order would reach 0 and lose it. Null
        // entries are allowed and stand for slots without a sheet.
        for (ShaderPropertySheet* sheet : sheets)
            if (sheet != nullptr)
                sheet->AddRef();
        for (ShaderPropertySheet* sheet : m_SlotSheets)
            if (sheet != nullptr)
                sheet->Release();
        m_SlotSheets = sheets;
    }

    // Fills the node at info.nodeIndex and returns that index, or kRenderNodeNone when custom
    // properties or materials cannot be flattened.
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override
    {
        // Counted before anything can fail, so failed attempts are included, whereas lastLODFade
        // changes on success alone.
        ++addAsRenderNodeCalls;
        RenderNode& node = queue.GetNode(info.nodeIndex);
        FlattenBasicData(*this, node, info.lodFade);
        ShaderPropertySheet* single = GetCustomProperties();
        const bool perSlot = !m_SlotSheets.empty();
        // Without slot sheets, the address of the local pointer serves as an array of one; with
        // them, the renderer-wide sheet is not passed.
        if (!FlattenCustomProperties(perSlot ? m_SlotSheets.data() : &single,
                                     perSlot ? int32_t(m_SlotSheets.size()) : 1, *info.allocator, node))
            return kRenderNodeNone;
        node.instanceID = 0;
        FlattenProbeData(kInstanceIDNone, lightProbeHint, -1, info.lighting, node);
        if (!FlattenSharedMaterialData(*this, *info.allocator, node))
        {
            // The property step has already succeeded here, so references the node holds are given
            // back before the failure is reported.
            ReleaseRenderNodeReferences(node);
            return kRenderNodeNone;
        }
        // This renderer has no type data or callbacks of its own; the fields are set to null so
        // that nothing left in the node's storage is taken for one.
        node.perTypeData = nullptr;
        node.draw = nullptr;
        node.secondDraw = nullptr;
        node.batchDraw = nullptr;
        node.cleanup = nullptr;
        lastLODFade = info.lodFade;
        return info.nodeIndex;
    }

    int becameVisible = 0;
    int becameInvisible = 0;
    int addAsRenderNodeCalls = 0;
    int32_t lightProbeHint = -1;
    float lastLODFade = -1.0f;
    // Shared by all instances and not reset here, so compare it with a value read before the
    // test's own renderers go.
    static inline int s_Destroyed = 0;

private:
    RendererScene* m_Scene;
    int32_t m_Layer;
    bool m_WantsScene = false;
    // Holds one reference for each non-null entry, released by SetSlotSheets or the destructor.
    std::vector<ShaderPropertySheet*> m_SlotSheets;
};

// One camera's culling over hand-made scene ranges: every listed node is visible.
class TestCulling
{
public:
    // The five vectors run in parallel with one element per range, so a range passed to Add or
    // Node must be below rangeCount; it is not checked.
    explicit TestCulling(int32_t rangeCount = kSceneRangeFirstBatchRendererGroup)
        : m_Ranges(size_t(rangeCount)), m_Nodes(size_t(rangeCount)), m_Bounds(size_t(rangeCount)),
          m_Indices(size_t(rangeCount)), m_Lists(size_t(rangeCount))
    {
    }
    // Stores the renderer by pointer but copies its world bounds, so moving the renderer
    // afterwards does not change what the culling data says.
    void Add(int32_t range, BaseRenderer& renderer, uint32_t flags = 0)
    {
        SceneNode node;
        node.renderer = &renderer;
        node.flags = flags;
        m_Nodes[size_t(range)].push_back(node);
        m_Bounds[size_t(range)].push_back(renderer.GetTransformInfo().worldAABB);
        // The size is read before the push, so the indices of a range run 0, 1, 2 and name each of
        // its nodes once.
        m_Indices[size_t(range)].push_back(int32_t(m_Indices[size_t(range)].size()));
    }
    // The reference lasts until the next Add to the same range, which may move the nodes.
    SceneNode& Node(int32_t range, size_t index) { return m_Nodes[size_t(range)][index]; }
    RenderNodeQueueSources Sources()
    {
        // Rebuild the pointers on each call, because an Add since the last one may have
        // reallocated the vectors. Sources returned earlier must not be used after such an Add.
        for (size_t r = 0; r < m_Ranges.size(); ++r)
        {
            m_Ranges[r] = SceneRange{m_Bounds[r].data(), m_Nodes[r].data(), m_Nodes[r].size()};
            m_Lists[r] = IndexList{m_Indices[r].data(), int32_t(m_Indices[r].size()), int32_t(m_Indices[r].size())};
        }
        m_Output.visible = m_Lists.data();
        m_Output.totalVisibleListsCount = int32_t(m_Lists.size());
        RenderNodeQueueSources sources;
        sources.culling = &m_Output;
        sources.ranges = m_Ranges.data();
        return sources;
    }

    // The same with extra node sources after the renderers.
    RenderNodeQueueSources Sources(ExtraRenderNodeSource* const* extraSources, int32_t count)
    {
        RenderNodeQueueSources sources = Sources();
        sources.extraSources = extraSources;
        sources.extraSourceCount = count;
        return sources;
    }

private:
    std::vector<SceneRange> m_Ranges;
    std::vector<std::vector<SceneNode>> m_Nodes;
    std::vector<std::vector<AABB>> m_Bounds;
    std::vector<std::vector<int32_t>> m_Indices;
    std::vector<IndexList> m_Lists;
    CullingOutput m_Output;
};
} // namespace renderertest
