/*
 * Keeps the state common to renderers in packed form and copies it into render nodes, the records
 * that drawing works from. FlattenBasicData comes first, because the probe steps read the bounds
 * and edit the flags that it copies into the node. The property and material steps place their
 * arrays in the caller's page block and give the node references to shared data, which
 * ReleaseRenderNodeReferences drops again. Material flattening has a main-thread form that may
 * load objects and a job form that uses just what is already in memory and ready;
 * AreMaterialsReady tells whether the job form will find the assigned materials.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

BaseRenderer::BaseRenderer(uint32_t type) : m_CustomProperties(nullptr)
{
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.prevWorldMatrix.SetIdentity();
    m_TransformInfo.worldAABB = AABB::zero;
    m_TransformInfo.localAABB = AABB::zero;
    m_TransformInfo.transformType = 0;
    m_TransformInfo.transformUpdateFrame = 0;

    RendererData& data = m_RendererData;
    data.staticBatchInfo = StaticBatchInfo{0, 0};
    data.sortingKey = 0x80008000u;
    // The group id sits in the upper 20 bits, so this also sets the order in the lower 12 bits to
    // 0.
    data.sortingGroupWord = kNoSortingGroup << 12;
    // Scale 1 and offset 0 leave lightmap coordinates unchanged.
    data.lightmapST = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    data.dynamicLightmapST = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    data.lightmapIndex = kNoLightmap;
    data.dynamicLightmapIndex = kNoLightmap;
    // Bits 19-31 belong to no operation of the renderer base: construction leaves them as they are.
    data.flags = (data.flags & ~kRendererConstructionMask) | (type & kRendererTypeMask) | kRendererConstructionDefaults;
    data.renderingLayerMask = 1;
    data.rendererPriority = 0;
}

BaseRenderer::~BaseRenderer()
{
    // Gives back the reference that SetCustomProperties took.
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
}

uint32_t BaseRenderer::GetSortingGroupID(int32_t) const
{
    // With id 5 and order 3 the word is 0x5003: the shift gives 5, and the low 12 bits give 3.
    return m_RendererData.sortingGroupWord >> 12;
}

void BaseRenderer::SetSortingGroupID(uint32_t id, int32_t)
{
    // The order bits are kept. Ids have 20 bits; higher ones are shifted out, so 0x100001 is
    // stored as 1.
    m_RendererData.sortingGroupWord = (m_RendererData.sortingGroupWord & 0xFFFu) | (id << 12);
}

uint32_t BaseRenderer::GetSortingGroupOrder(int32_t) const
{
    return m_RendererData.sortingGroupWord & 0xFFFu;
}

void BaseRenderer::SetSortingGroupOrder(uint32_t order, int32_t)
{
    // The mask on the order keeps a large value from spilling into the id: 0x1001 is stored as 1.
    m_RendererData.sortingGroupWord = (m_RendererData.sortingGroupWord & ~0xFFFu) | (order & 0xFFFu);
}

uint64_t BaseRenderer::GetSortingData(int32_t) const
{
    // The group word takes the upper half, so comparing two results as numbers ranks by group id,
    // then order, then sorting key. Word 0x5003 with key 0x80008000 gives 0x0000500380008000.
    return uint64_t(m_RendererData.sortingKey) | (uint64_t(m_RendererData.sortingGroupWord) << 32);
}

void BaseRenderer::SetSortingData(uint64_t data, int32_t)
{
    m_RendererData.sortingKey = uint32_t(data);
    m_RendererData.sortingGroupWord = uint32_t(data >> 32);
}

void BaseRenderer::InvokeWillRenderCallbacks(const WillRenderCameraInfo& camera)
{
    // The batch form wants an array of pointers; this local serves as an array of one for the
    // length of the call.
    BaseRenderer* self = this;
    InvokeWillRenderCallbacks(GetRendererType(), &self, 1, camera);
}

void BaseRenderer::InvokeWillRenderCallbacks(uint32_t type, BaseRenderer* const* renderers, size_t count,
                                             const WillRenderCameraInfo& camera)
{
    // The type indexes the callback table, so a type outside it is skipped without a message.
    if (type < kRendererTypeCount)
        GetModuleCallbackRecord().willRender[type].Invoke(renderers, count, camera);
}

void BaseRenderer::SetLightmapIndex(int32_t value, int32_t which)
{
    // The field has 16 bits. Passing -1 is the quiet way to ask for no lightmap; other values out
    // of range, such as -2 or 70000, log an error and also end as kNoLightmap.
    uint16_t stored = kNoLightmap;
    if (value >= 0 && value <= 0xFFFF)
        stored = uint16_t(value);
    else if (value != -1)
        ErrorStringMsg("Lightmap index must be less than %d", 0xFFFF);
    (which == 0 ? m_RendererData.lightmapIndex : m_RendererData.dynamicLightmapIndex) = stored;
}

void BaseRenderer::SetLightmapST(const Vector4f& scaleOffset, int32_t which)
{
    (which == 0 ? m_RendererData.lightmapST : m_RendererData.dynamicLightmapST) = scaleOffset;
}

void BaseRenderer::SetCustomProperties(ShaderPropertySheet* sheet)
{
    // Setting the sheet already held leaves its reference count alone.
    if (sheet == m_CustomProperties)
        return;
    if (sheet != nullptr)
        sheet->AddRef();
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = sheet;
}

// Copy on write: the caller may change the returned sheet without altering what others see. An
// empty slot gets a new sheet, and a sheet with one reference is returned as it is. With two, say
// the slot's and a render node's, the slot moves to a copy and the node keeps the old values that
// match its stored hash.
ShaderPropertySheet* BaseRenderer::GetWritablePropertySheet(ShaderPropertySheet*& slot, MemLabelId label)
{
    if (slot == nullptr)
        slot = ShaderPropertySheet::Create(label);
    else if (slot->GetRefCount() != 1)
    {
        // The copy is made while the slot still holds its reference, because the other holders may
        // let go meanwhile and the release could then destroy the source.
        ShaderPropertySheet* copy = ShaderPropertySheet::Create(label, *slot);
        slot->Release();
        slot = copy;
    }
    return slot;
}

// Fills the part of the node that needs no lookup and takes no references. Custom properties and
// materials are not written here, so their own flatten steps must run before the node's references
// are released.
void BaseRenderer::FlattenBasicData(const BaseRenderer& renderer, RenderNode& node, float lodFade)
{
    node.geometryID = 0;
    node.sortingDistanceBias = 0.0f;
    node.lightProbeProxyVolumeIndex = -1;
    node.sortingSubOrder = 0;
    node.reflectionProbeIndex = -1;
    node.batchFlags = 0;
    node.batchParameter = 0;
    node.lodMask = 0;
    // These are copies, so the probe steps can change the node's flags without touching the
    // renderer.
    node.transformInfo = renderer.m_TransformInfo;
    node.rendererData = renderer.m_RendererData;
    node.nodeKind = kRenderNodeRenderer;
    node.lodFade = lodFade;
    node.layer = renderer.GetLayer();
    node.renderer = const_cast<BaseRenderer*>(&renderer);
}

namespace
{
void SetSingleCustomProperties(RenderNode& node, ShaderPropertySheet* sheet)
{
    node.customProperties = sheet;
    if (sheet == nullptr)
    {
        node.customPropertyHash = 0;
        node.customPropertyLayoutHash = 0;
        return;
    }
    sheet->AddRef();
    // The shift clears bit 0, so a single sheet's hash is even (5 becomes 10) and cannot equal the
    // 1 that FlattenCustomProperties stores for an array.
    node.customPropertyHash = sheet->GetHash() << 1;
    node.customPropertyLayoutHash = sheet->GetLayoutHash();
}
} // namespace

bool BaseRenderer::FlattenCustomProperties(ShaderPropertySheet* const* sheets, int32_t count, PageAllocatorBlock& block,
                                           RenderNode& node)
{
    // One sheet or none fits in the node itself and needs no block memory, so this path cannot
    // fail.
    if (count <= 1)
    {
        SetSingleCustomProperties(node, count == 1 ? sheets[0] : nullptr);
        return true;
    }
    auto* entries =
        static_cast<RenderNodeCustomProperties*>(block.Allocate(sizeof(RenderNodeCustomProperties) * count));
    if (entries == nullptr)
    {
        // The node is left without properties, so a later release finds nothing to drop.
        SetSingleCustomProperties(node, nullptr);
        return false;
    }
    // Block memory arrives unset, so each field is written even when the sheet is null.
    for (int32_t i = 0; i < count; ++i)
    {
        ShaderPropertySheet* sheet = sheets[i];
        entries[i].sheet = sheet;
        entries[i].hash = 0;
        entries[i].layoutHash = 0;
        if (sheet != nullptr)
        {
            sheet->AddRef();
            entries[i].hash = sheet->GetHash() << 1;
            entries[i].layoutHash = sheet->GetLayoutHash();
        }
    }
    // The node does not store the array's length. Release walks materialCount entries, so count
    // must equal the renderer's material count.
    node.customProperties = entries;
    node.customPropertyHash = 1;
    node.customPropertyLayoutHash = 0;
    return true;
}

void BaseRenderer::FlattenProbeData(InstanceID anchorID, int32_t& lightProbeHint, int32_t proxyVolumeIndex,
                                    const ProbeSamplingContext* lighting, RenderNode& node)
{
    // Only an anchor that is already in memory counts; nothing is loaded here.
    const Object* anchor = anchorID != kInstanceIDNone ? Object::IDToPointer(anchorID) : nullptr;
    const ReflectionProbeAnchorManager& anchors = GetReflectionProbeAnchorManager();
    // The world bounds come from the node, which must already have its basic data.
    anchors.GetProbeData(anchor, node.transformInfo.worldAABB, node.probeBounds, node.reflectionProbeIndex,
                         node.reflectionProbeImportance);
    node.lightProbeProxyVolumeIndex = int16_t(proxyVolumeIndex);

    uint32_t& flags = node.rendererData.flags;
    uint32_t usage = (flags & kRendererLightProbeUsageMask) >> kRendererLightProbeUsageShift;
    if (usage == kLightProbeUsageExplicitIndex)
    {
        // The renderer names its tetrahedron itself.
        ProbeBlendCoordinates& coordinates = node.lightProbeCoordinates;
        std::memset(coordinates.weights, 0, sizeof(coordinates.weights));
        // In this mode the hint is the index itself. Returning before the search keeps it from
        // being overwritten.
        coordinates.index = lightProbeHint;
        coordinates.tetrahedral = 0;
        return;
    }
    if (usage == kLightProbeUsageProxyVolume && proxyVolumeIndex == -1)
    {
        // Without a volume the node interpolates the scene's probes; the renderer keeps its setting.
        usage = kLightProbeUsageBlendProbes;
        flags = (flags & ~kRendererLightProbeUsageMask) | (usage << kRendererLightProbeUsageShift);
    }
    // Other usages need no coordinates, and both the node's coordinates and the hint stay as they
    // were.
    if (usage != kLightProbeUsageBlendProbes && usage != kLightProbeUsageProxyVolume &&
        usage != kLightProbeUsageCustomProvided)
        return;
    const Vector3f position =
        anchor != nullptr ? anchors.GetAnchorPosition(*anchor) : node.transformInfo.worldAABB.m_Center;
    // Without lighting data, or when the search fails, the index is -1, and the hint becomes -1
    // with it.
    if (lighting == nullptr || !FindProbeCoordinates(*lighting, position, lightProbeHint, node.lightProbeCoordinates))
        node.lightProbeCoordinates.index = -1;
    // The next search of this renderer starts where this one ended.
    lightProbeHint = node.lightProbeCoordinates.index;
}

void BaseRenderer::FlattenReflectionProbeData(InstanceID anchorID, uint32_t rendererFlags, RenderNode& node)
{
    const Object* anchor = anchorID != kInstanceIDNone ? Object::IDToPointer(anchorID) : nullptr;
    GetReflectionProbeAnchorManager().GetProbeData(anchor, node.transformInfo.worldAABB, node.probeBounds,
                                                   node.reflectionProbeIndex, node.reflectionProbeImportance);
    // Only the reflection usage bits are taken from the given flags; the node's light probe usage
    // and other flags stay.
    node.rendererData.flags = (node.rendererData.flags & ~kRendererReflectionProbeUsageMask) |
                              (rendererFlags & kRendererReflectionProbeUsageMask);
}

void BaseRenderer::ClearRenderNodeProbeData(RenderNode& node)
{
    // Clears both usage fields to zero. The blend coordinates are not reset.
    node.rendererData.flags &= ~(kRendererReflectionProbeUsageMask | kRendererLightProbeUsageMask);
    node.lightProbeProxyVolumeIndex = -1;
    node.reflectionProbeIndex = -1;
}

// Remembers the last id alone, which pays off when neighbouring slots or renderers share a
// material. A null result is remembered too, so a material that loads later stays unseen until
// another id has been asked for; a cache should not be kept across loading or unloading.
Material* MaterialLookupCache::Find(InstanceID id)
{
    if (id == kInstanceIDNone)
        return nullptr;
    if (id != m_ID)
    {
        m_ID = id;
        m_Material = object_cast<Material>(Object::IDToPointer(id));
    }
    return m_Material;
}

Material* MaterialLookupCache::GetDefault()
{
    // The separate flag lets a null default count as known, so it is not asked for again.
    if (!m_HasDefault)
    {
        m_Default = Material::GetDefaultMaterial();
        m_HasDefault = true;
    }
    return m_Default;
}

namespace
{
// The material's shared data with one reference more: in a job only when it is ready, and through the job's
// batch when it has one (every fill thread would otherwise pass the shared data's count between their caches
// for every node).
SharedMaterialData* AcquireMaterialData(Material& material, bool inJob, SharedReferenceBatch* references)
{
    if (!inJob)
        return material.AcquireSharedMaterialData();
    if (references == nullptr)
        return material.AcquireSharedMaterialDataIfReady();
    SharedMaterialData* data = material.GetSharedMaterialDataIfReady();
    // The batch accounts for the reference that the node now owes; release later drops one for
    // each non-null entry, however it was taken.
    references->Add(data);
    return data;
}

// The default material's data for an empty or unloaded slot.
void SetDefaultMaterial(RenderNodeMaterial& entry, bool inJob, MaterialLookupCache* lookups,
                        SharedReferenceBatch* references)
{
    Material* material = lookups != nullptr ? lookups->GetDefault() : Material::GetDefaultMaterial();
    entry.sharedMaterialData = material != nullptr ? AcquireMaterialData(*material, inJob, references) : nullptr;
    entry.customRenderQueue = -1;
}

bool FlattenMaterials(const BaseRenderer& renderer, PageAllocatorBlock& block, RenderNode& node, bool inJob,
                      MaterialLookupCache* lookups, SharedReferenceBatch* references)
{
    const int32_t count = renderer.GetMaterialCount();
    // Set before the allocation can fail, because release also needs this count to walk the custom
    // property array.
    node.materialCount = count;
    node.materials = nullptr;
    if (count < 1)
        return true;
    auto* entries = static_cast<RenderNodeMaterial*>(block.Allocate(sizeof(RenderNodeMaterial) * count));
    if (entries == nullptr)
        return false;
    // Each pass fills both fields of its entry, including the default branch that ends in
    // continue, as the block memory arrives unset.
    for (int32_t i = 0; i < count; ++i)
    {
        const InstanceID id = renderer.GetMaterial(i);
        Material* material = nullptr;
        // The cache never loads; an unloaded material comes back null and the slot gets the
        // default.
        if (lookups != nullptr)
            material = lookups->Find(id);
        else if (id != kInstanceIDNone)
        {
            Object* object = Object::IDToPointer(id);
            // Only the main thread loads a material that is not in memory yet.
            if (object == nullptr && !inJob)
                object = LoadObjectByInstanceID(id);
            material = object_cast<Material>(object);
        }
        if (material == nullptr)
        {
            SetDefaultMaterial(entries[i], inJob, lookups, references);
            continue;
        }
        entries[i].sharedMaterialData = AcquireMaterialData(*material, inJob, references);
        entries[i].customRenderQueue = material->GetCustomRenderQueue();
    }
    node.materials = entries;
    return true;
}
} // namespace

bool BaseRenderer::FlattenSharedMaterialData(const BaseRenderer& renderer, PageAllocatorBlock& block, RenderNode& node)
{
    return FlattenMaterials(renderer, block, node, false, nullptr, nullptr);
}

bool BaseRenderer::FlattenSharedMaterialDataInJob(const BaseRenderer& renderer, PageAllocatorBlock& block,
                                                  RenderNode& node, MaterialLookupCache* lookups,
                                                  SharedReferenceBatch* references)
{
    return FlattenMaterials(renderer, block, node, true, lookups, references);
}

// True when each assigned material is in memory with its shared data ready. Otherwise a job would
// put the default in place of an unloaded material or store null for data that is not ready. Empty
// slots are passed over, since they take the default anyway, and a renderer without materials
// counts as ready.
bool BaseRenderer::AreMaterialsReady(const BaseRenderer& renderer, MaterialLookupCache* lookups)
{
    const int32_t count = renderer.GetMaterialCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const InstanceID id = renderer.GetMaterial(i);
        if (id == kInstanceIDNone)
            continue;
        const Material* material =
            lookups != nullptr ? lookups->Find(id) : object_cast<Material>(Object::IDToPointer(id));
        if (material == nullptr || !material->IsSharedMaterialDataReady())
            return false;
    }
    return true;
}

// Drops the references the node holds on property sheets and material data; the arrays themselves
// stay with their page block. Both loops depend on materialCount, so it is cleared last. Once the
// fields are reset, a second call has nothing left to release.
void ReleaseRenderNodeReferences(RenderNode& node)
{
    if (node.HasCustomPropertyArray())
    {
        auto* entries = static_cast<RenderNodeCustomProperties*>(node.customProperties);
        for (int32_t i = 0; i < node.materialCount; ++i)
        {
            if (entries[i].sheet != nullptr)
                entries[i].sheet->Release();
        }
    }
    else if (node.customProperties != nullptr)
        static_cast<ShaderPropertySheet*>(node.customProperties)->Release();
    node.customProperties = nullptr;
    node.customPropertyHash = 0;
    if (node.materials != nullptr)
    {
        for (int32_t i = 0; i < node.materialCount; ++i)
        {
            // Entries are null where a job found the data not ready or there was no default
            // material.
            if (node.materials[i].sharedMaterialData != nullptr)
                node.materials[i].sharedMaterialData->Release();
        }
    }
    node.materials = nullptr;
    node.materialCount = 0;
}
