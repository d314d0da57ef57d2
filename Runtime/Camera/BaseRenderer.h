#pragma once
// The rendering side of everything that can be drawn. Renderer components carry it as a second base;
// intermediate renderers derive from it directly. It holds, in one block that culling and node preparation
// read without touching the component, the renderer's transform data, its static-batch range, sorting key,
// sorting-group word, lightmap data, flags word, rendering layer mask and priority, and a counted reference
// to its custom property sheet.
//
// When a camera builds its render-node queue, every visible renderer fills one RenderNode. Each renderer
// type fills it with the flatten helpers below in this order: basic data, custom properties, its own scalar
// fields, probe data (or ClearRenderNodeProbeData), shared material data, then its per-type data and node
// operations. Jobs first ask AreMaterialsReady and leave the renderer to the main thread when it says no.
//
//   uint32_t MyRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
//   {
//       RenderNode& node = queue.GetNodes()[info.nodeIndex];
//       FlattenBasicData(*this, node, info.lodFade);
//       ShaderPropertySheet* sheet = GetCustomProperties();
//       if (!FlattenCustomProperties(&sheet, 1, *info.allocator, node))
//           return kRenderNodeNone;
//       ClearRenderNodeProbeData(node);
//       if (!FlattenSharedMaterialData(*this, *info.allocator, node))
//       {
//           ReleaseRenderNodeReferences(node);
//           return kRenderNodeNone;
//       }
//       ...
//       return info.nodeIndex;
//   }

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderNode.h"

#include <cstddef>
#include <cstdint>

class Material;
class PageAllocatorBlock;
class ShaderPropertySheet;
class SharedReferenceBatch;
struct WillRenderCameraInfo;

// One fill job's memo of material lookups: consecutive renderers mostly share their materials, and the object
// table's lock is one cache line that every fill thread would otherwise take for each of them. Valid for one
// build of a render-node queue, during which no object is destroyed.
class MaterialLookupCache
{
public:
    // IDToPointer of the slot's material (null for none or an object that is not a loaded material).
    Material* Find(InstanceID id);
    Material* GetDefault();

private:
    InstanceID m_ID = kInstanceIDNone;
    Material* m_Material = nullptr;
    Material* m_Default = nullptr;
    bool m_HasDefault = false;
};

// Renderer type numbers, bits 0-5 of the flags word; they index the 16-entry per-type tables.
enum RendererType : uint32_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 3,
    kRendererTilemap = 4,
    kRendererTrail = 5,
    kRendererLine = 6,
    kRendererParticleSystem = 7,
    kRendererBillboard = 8,
    kRendererSpriteMask = 9,
    kRendererSpriteShape = 10,
    kRendererVFX = 11,
    kRendererIntermediate = 12,
    kRendererInstancedMesh = 13,
    kRendererTypeCount = 16,
};

enum RendererFlagBits : uint32_t
{
    kRendererTypeMask = 0x3Fu,
    kRendererShadowCastingShift = 6,
    kRendererShadowCastingMask = 3u << 6,
    kRendererReceiveShadows = 1u << 8,
    // The renderer draws its own motion: passes that ask for it draw the node's second draw operation.
    kRendererDrawsOwnMotion = 1u << 9,
    kRendererMotionVectorShift = 10,
    kRendererMotionVectorMask = 3u << 10,
    kRendererVisible = 1u << 12,
    kRendererReflectionProbeUsageShift = 13,
    kRendererReflectionProbeUsageMask = 3u << 13,
    kRendererLightProbeUsageShift = 15,
    kRendererLightProbeUsageMask = 7u << 15,
    kRendererDynamicOccludee = 1u << 18,
    // Construction writes bits 0-18 and keeps the others.
    kRendererConstructionMask = 0x7FFFFu,
    // Shadow-casting mode 1, receives shadows, motion-vector mode 1, dynamic occludee.
    kRendererConstructionDefaults = 0x40540u,
};

enum LightProbeUsage : uint32_t
{
    kLightProbeUsageOff = 0,
    kLightProbeUsageBlendProbes = 1,
    kLightProbeUsageProxyVolume = 2,
    kLightProbeUsageExplicitIndex = 3,
    kLightProbeUsageCustomProvided = 4,
};

// What a fill answers when the renderer added no node.
constexpr uint32_t kRenderNodeNone = 0xFFFFFFFFu;

// What AddAsRenderNode receives from the preparing thread.
struct RenderNodePrepareInfo
{
    float lodFade;
    uint32_t nodeIndex;
    PageAllocatorBlock* allocator;
    // Null when the camera does not want light-probe data.
    const ProbeSamplingContext* lighting;
};

class BaseRenderer
{
public:
    static constexpr uint16_t kNoLightmap = 0xFFFF;
    static constexpr uint32_t kNoSortingGroup = 0xFFFFF;

    explicit BaseRenderer(uint32_t type);
    // Releases the custom property sheet.
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Fills the node at info.nodeIndex and returns that index, or kRenderNodeNone.
    virtual uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) = 0;
    virtual int32_t GetLayer() const = 0;
    virtual int32_t GetMaterialCount() const = 0;
    // The material's instance ID; 0 for an empty slot.
    virtual InstanceID GetMaterial(int32_t index) const = 0;
    virtual InstanceID GetStaticBatchMeshID() const { return kInstanceIDNone; }
    virtual int32_t GetSortingEntryCount() const { return 1; }
    // The entry argument selects one of GetSortingEntryCount entries; one entry ignores it.
    virtual uint32_t GetSortingGroupID(int32_t entry) const;
    virtual void SetSortingGroupID(uint32_t id, int32_t entry);
    virtual uint32_t GetSortingGroupOrder(int32_t entry) const;
    virtual void SetSortingGroupOrder(uint32_t order, int32_t entry);
    // The sorting key in the low word, the sorting-group word in the high word.
    virtual uint64_t GetSortingData(int32_t entry) const;
    virtual void SetSortingData(uint64_t data, int32_t entry);

    // The will-render callbacks of this renderer's type, for this renderer and the camera that renders.
    void InvokeWillRenderCallbacks(const WillRenderCameraInfo& camera);
    // The will-render callbacks of one renderer type for a list of its renderers.
    static void InvokeWillRenderCallbacks(uint32_t type, BaseRenderer* const* renderers, size_t count,
                                          const WillRenderCameraInfo& camera);

    // which: 0 baked, 1 real-time. -1 and 65535 mean none; a value outside -1..65535 is stored as none
    // with an error.
    void SetLightmapIndex(int32_t value, int32_t which);
    void SetLightmapST(const Vector4f& scaleOffset, int32_t which);

    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    // Takes a reference on the new sheet (which may be null) and drops the old one.
    void SetCustomProperties(ShaderPropertySheet* sheet);
    // Copy on write of a sheet reference: a sheet held once is returned as it is, a shared one is replaced
    // by a private copy under the label, an empty slot gets a new sheet.
    static ShaderPropertySheet* GetWritablePropertySheet(ShaderPropertySheet*& slot, MemLabelId label);

    uint32_t GetRendererType() const { return m_RendererData.flags & kRendererTypeMask; }
    // Starts the load of the word GetRendererType reads, for loops that ask many renderers in turn.
    void PrefetchRendererType() const { __builtin_prefetch(&m_RendererData.flags); }
    // Starts the loads of the transform and renderer data that a fill copies into its record.
    void PrefetchFillData() const
    {
        const char* first = reinterpret_cast<const char*>(&m_TransformInfo);
        const char* last = reinterpret_cast<const char*>(&m_RendererData + 1);
        for (const char* line = first; line < last; line += 64)
            __builtin_prefetch(line);
        __builtin_prefetch(last - 1);
    }
    uint32_t GetShadowCastingMode() const { return (m_RendererData.flags & kRendererShadowCastingMask) >> 6; }
    uint32_t GetLightProbeUsage() const
    {
        return (m_RendererData.flags & kRendererLightProbeUsageMask) >> kRendererLightProbeUsageShift;
    }
    bool IsVisible() const { return (m_RendererData.flags & kRendererVisible) != 0; }
    TransformInfo& GetTransformInfo() { return m_TransformInfo; }
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    RendererData& GetRendererData() { return m_RendererData; }
    const RendererData& GetRendererData() const { return m_RendererData; }

    // Flatten helpers.
    static void FlattenBasicData(const BaseRenderer& renderer, RenderNode& node, float lodFade);
    // False, and a node without custom properties, when the scratch for several sheets cannot be taken.
    static bool FlattenCustomProperties(ShaderPropertySheet* const* sheets, int32_t count, PageAllocatorBlock& block,
                                        RenderNode& node);
    // Reflection-probe bounds and index from the anchor (an instance ID; only a loaded object counts), the
    // proxy volume index and the light-probe sample. The hint is the renderer's stored starting tetrahedron,
    // updated by the search.
    static void FlattenProbeData(InstanceID anchor, int32_t& lightProbeHint, int32_t proxyVolumeIndex,
                                 const ProbeSamplingContext* lighting, RenderNode& node);
    static void ClearRenderNodeProbeData(RenderNode& node);
    // Reflection probes alone, for fills without a light-probe context: the renderer's reflection-probe usage
    // bits, and bounds and index from the anchor.
    static void FlattenReflectionProbeData(InstanceID anchor, uint32_t rendererFlags, RenderNode& node);
    // Main thread: materials are loaded and built as needed. False, with no material array, when the scratch
    // cannot be taken.
    static bool FlattenSharedMaterialData(const BaseRenderer& renderer, PageAllocatorBlock& block, RenderNode& node);
    // Jobs: nothing is loaded or built. Callers asked AreMaterialsReady first. A job's lookup memo saves the
    // object table's lock for materials the renderers before shared; with the job's reference batch, the
    // references on the materials' shared data are added once per run of nodes that share it.
    static bool FlattenSharedMaterialDataInJob(const BaseRenderer& renderer, PageAllocatorBlock& block,
                                               RenderNode& node, MaterialLookupCache* lookups = nullptr,
                                               SharedReferenceBatch* references = nullptr);
    // False when a slot's material is not loaded or its shared data is not ready.
    static bool AreMaterialsReady(const BaseRenderer& renderer, MaterialLookupCache* lookups = nullptr);

protected:
    TransformInfo m_TransformInfo;
    RendererData m_RendererData;
    ShaderPropertySheet* m_CustomProperties;
};
