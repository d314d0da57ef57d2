/*
 * Puts placed trees into the render queue, with one renderer class each for legacy mesh trees, the
 * mesh levels of LOD trees and billboards. All three go through TreeIntermediateRenderer, which
 * adds the node and its probe data; the classes then attach their geometry data and the draw and
 * clean-up callbacks. Layer and wind come from the shared TreeRenderer. RefreshWind and the
 * setters only update the renderer, and AddAsRenderNode carries the current values into the node,
 * so they must run before it for a change to be seen.
 */
#include "Modules/Terrain/Public/TreeInstanceRenderers.h"

#include "Modules/Terrain/Public/Tree.h"
#include "Modules/Terrain/Public/TreeRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <new>

namespace
{
constexpr uint32_t kProbeModeInterpolated = 1;
// Both probe fields of the renderer flags, so they can be cleared or copied in one step.
constexpr uint32_t kProbeBits = kRendererReflectionProbeUsageMask | kRendererLightProbeUsageMask;

// A LOD tree's mesh node that carries the renderer's own sheet (its wind time) to the draw: the mesh
// references first, where the standard mesh draw reads them.
struct LODTreeNodeData
{
    MeshDataRefs mesh;
    // Counted reference held by the node from AddMeshNode until ReleaseLODTreeNode.
    ShaderPropertySheet* own;
};

// The renderer's own sheet must be set before the mesh draw, which issues the geometry. A node
// whose data was already released draws nothing.
void DrawLODTreeNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex)
{
    const LODTreeNodeData* data = static_cast<const LODTreeNodeData*>(queue.GetNode(nodeIndex).perTypeData);
    if (data == nullptr)
        return;
    GetGfxDevice().SetShaderPropertiesShared(data->own);
    DrawUtil::DrawMeshNodeCallback(queue, nodeIndex, channels, subMeshIndex);
}

// Counterpart of the placement new in AddMeshNode: the destructor is called by hand and the memory
// stays with the allocator it came from. The sheet is released first, while the struct that points
// to it still exists. Clearing the pointer makes a repeated call harmless.
void ReleaseLODTreeNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (LODTreeNodeData* data = static_cast<LODTreeNodeData*>(node.perTypeData))
    {
        data->own->Release();
        data->~LODTreeNodeData();
    }
    node.perTypeData = nullptr;
}
} // namespace

TreeIntermediateRenderer::TreeIntermediateRenderer(TreeRenderer& owner, uint32_t packed, int32_t instance)
    : m_Owner(owner), m_Packed(packed), m_Instance(instance)
{
}

uint32_t TreeIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    const uint32_t index = IntermediateRenderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    // Probe data is worked out only if this renderer has a probe mode set; otherwise the node
    // stays as the base class made it.
    const uint32_t probeBits = m_RendererData.flags & kProbeBits;
    if (probeBits != 0)
    {
        RenderNode& node = queue.GetNode(index);
        node.rendererData.flags |= probeBits;
        int32_t hint = -1;
        FlattenProbeData(kInstanceIDNone, hint, -1, info.lighting, node);
    }
    return index;
}

// The owner's layer wins only if prototype layers are off and that layer is not negative. With
// prototype layers off, an owner layer of 8 gives 8, and -1 falls back to the renderer's own
// layer.
int32_t TreeIntermediateRenderer::GetLayer() const
{
    return m_Owner.GetUsePrototypeLayers() || m_Owner.GetLayer() < 0 ? m_Layer : m_Owner.GetLayer();
}

// Any light probe mode other than 0 on the source becomes the interpolated one here, while the
// reflection probe mode is carried over as it is. Both fields are cleared first because the new
// bits are merged in with OR.
void TreeIntermediateRenderer::TakeProbesFrom(const Renderer& source)
{
    uint32_t& flags = m_RendererData.flags;
    flags &= ~kProbeBits;
    if (source.GetLightProbeUsage() != 0)
    {
        m_Packed |= kProbeFromTerrain;
        flags |= kProbeModeInterpolated << kRendererLightProbeUsageShift;
    }
    flags |= (source.GetReflectionProbeUsage() << kRendererReflectionProbeUsageShift) &
             kRendererReflectionProbeUsageMask;
    m_RendererData.lightmapIndex = source.GetRendererData().lightmapIndex;
}

void TreeIntermediateRenderer::SetLightProbe(int32_t mode, int32_t index)
{
    uint32_t& flags = m_RendererData.flags;
    // Replaces the light probe field alone. The mask after the shift keeps a mode that is too
    // large from spilling into neighbouring flags.
    flags = (flags & ~kRendererLightProbeUsageMask) |
            ((uint32_t(mode) << kRendererLightProbeUsageShift) & kRendererLightProbeUsageMask);
    m_LightProbeIndex = index;
}

LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, Renderer& source,
                                                       Mesh* mesh, const dynamic_array<PPtr<Material>>& materials,
                                                       const Matrix4x4f& matrix, const AABB& localBox)
    : TreeIntermediateRenderer(owner, kKindLegacy | kProbeFromTerrain, instance), m_Materials(materials),
      m_Mesh(mesh), m_SourceShadowMode(source.GetShadowCastingMode()), m_SourceReceivesShadows(source.GetReceiveShadows()),
      m_SourceLayer(source.GetLayer())
{
    uint32_t& flags = m_RendererData.flags;
    flags &= ~kProbeBits;
    flags |= (kProbeModeInterpolated << kRendererLightProbeUsageShift) | (1u << kRendererReflectionProbeUsageShift);
    IntermediateRenderer::Initialize(matrix, localBox, kInstanceIDNone, m_SourceLayer, m_SourceShadowMode,
                                     m_SourceReceivesShadows);
    ShaderPropertySheet* own = ShaderPropertySheet::Create(kMemTerrain);
    SetCustomProperties(own);
    // Drops the reference from Create once the renderer has been given the sheet, so none is left
    // behind here.
    own->Release();
}

// Passes the current shadow mode, not the source's, so that shadows switched off by
// SetCastsShadows stay off when the tree is placed again.
void LegacyTreeInstanceRenderer::SetPlacement(const Matrix4x4f& matrix, const AABB& localBox)
{
    IntermediateRenderer::Initialize(matrix, localBox, kInstanceIDNone, m_SourceLayer, GetShadowCastingMode(),
                                     m_SourceReceivesShadows);
}

// Switching shadows on restores the mode of the source renderer, not a fixed value: with a source
// mode of 2, true gives 2 and false gives 0. A source that casts no shadows stays without them.
void LegacyTreeInstanceRenderer::SetCastsShadows(bool casts)
{
    uint32_t& flags = m_RendererData.flags;
    flags = (flags & ~kRendererShadowCastingMask) |
            (((casts ? m_SourceShadowMode : 0u) << kRendererShadowCastingShift) & kRendererShadowCastingMask);
}

// Common path of the legacy and LOD mesh renderers. Without an own sheet the node gets plain mesh
// references and the standard callbacks; with one it gets the larger struct and the callbacks
// above. Returns kRenderNodeNone without a mesh, without a node or without memory.
uint32_t TreeIntermediateRenderer::AddMeshNode(Mesh* mesh, RenderNodeQueue& queue, const RenderNodePrepareInfo& info,
                                               ShaderPropertySheet* own)
{
    if (mesh == nullptr)
        return kRenderNodeNone;
    UploadPending(*mesh);
    // The qualified name picks the base version on purpose: the subclass overrides call this
    // method, so dispatching to them here would recurse without end.
    const uint32_t index = TreeIntermediateRenderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    node.geometryID = mesh->GetMeshID();
    // The size must match the struct constructed below, which depends on whether there is an own
    // sheet.
    void* memory = info.allocator->Allocate(own != nullptr ? sizeof(LODTreeNodeData) : sizeof(MeshDataRefs));
    if (memory == nullptr)
    {
        // The node has already been filled by the base class, so the references it took are given
        // back before the failure is reported.
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    if (own == nullptr)
    {
        node.perTypeData = new (memory) MeshDataRefs(*mesh);
        node.draw = &DrawUtil::DrawMeshNodeCallback;
        node.cleanup = &DrawUtil::ReleaseMeshNodeCallback;
        return index;
    }
    // The draw may run after the main thread has moved on: the node keeps its own reference.
    own->AddRef();
    // Data, draw and clean-up belong together: the standard clean-up would not release the sheet.
    node.perTypeData = new (memory) LODTreeNodeData{MeshDataRefs(*mesh), own};
    node.draw = &DrawLODTreeNode;
    node.cleanup = &ReleaseLODTreeNode;
    return index;
}

uint32_t LegacyTreeInstanceRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    return AddMeshNode(m_Mesh, queue, info);
}

// The record index is packed above the low three bits and cut to 16 bits: record 5 adds 5 << 3 =
// 40. The bounds are empty at first, so SetMesh has to supply the mesh and its box before the
// renderer can draw.
LODTreeInstanceRenderer::LODTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, uint32_t record,
                                                 Renderer& source, const Matrix4x4f& matrix, int32_t windRecord,
                                                 bool lastLODBillboard)
    : TreeIntermediateRenderer(owner, kKindLODMesh | ((record & 0xFFFFu) << 3), instance),
      m_Source(source), m_Matrix(matrix), m_WindRecord(windRecord), m_NoWind(!Tree::WantsWind(source)),
      m_SourceShadowMode(source.GetShadowCastingMode()), m_SourceReceivesShadows(source.GetReceiveShadows()),
      m_SourceLayer(source.GetLayer())
{
    TakeProbesFrom(source);
    IntermediateRenderer::Initialize(matrix, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), kInstanceIDNone,
                                     m_SourceLayer, m_SourceShadowMode, m_SourceReceivesShadows);
    if (lastLODBillboard)
    {
        // The own sheet exists only for trees whose last level is a billboard. Its presence is
        // also what RefreshWind checks before it writes a wind time, and 0 holds until then.
        m_OwnProperties = ShaderPropertySheet::Create(kMemTerrain);
        m_OwnProperties->SetFloat(GetPropertyID("_GlobalWindTime"), 0.0f);
    }
}

LODTreeInstanceRenderer::~LODTreeInstanceRenderer()
{
    // Gives up the renderer's reference only. A queued node that took its own keeps the sheet
    // alive until its clean-up.
    if (m_OwnProperties != nullptr)
        m_OwnProperties->Release();
}

void LODTreeInstanceRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    // The base class is initialised again because the bounds depend on the mesh; without one the
    // box has no size. The current shadow mode is passed on so that it survives the change.
    const AABB local = mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    IntermediateRenderer::Initialize(m_Matrix, local, kInstanceIDNone, m_SourceLayer, GetShadowCastingMode(),
                                     m_SourceReceivesShadows);
}

uint32_t LODTreeInstanceRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    // The own sheet goes along only if the last RefreshWind found valid wind; otherwise the node
    // takes the plain mesh path.
    return AddMeshNode(m_Mesh, queue, info, m_WindValid ? m_OwnProperties : nullptr);
}

int32_t LODTreeInstanceRenderer::GetMaterialCount() const
{
    return m_Source.GetMaterialCount();
}

InstanceID LODTreeInstanceRenderer::GetMaterial(int32_t index) const
{
    return m_Source.GetMaterial(index);
}

// Packs the record index as the LOD mesh renderer does. No billboard is known yet, so no material
// is passed; SetBillboard supplies it.
BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, uint32_t record,
                                                             Renderer& source, const Matrix4x4f& matrix,
                                                             const AABB& localBox, int32_t windRecord)
    : TreeIntermediateRenderer(owner, kKindBillboard | ((record & 0xFFFFu) << 3), instance), m_WindRecord(windRecord)
{
    TakeProbesFrom(source);
    IntermediateRenderer::Initialize(matrix, localBox, kInstanceIDNone, source.GetLayer(),
                                     source.GetShadowCastingMode(), source.GetReceiveShadows());
}

// The values are copied into the node data when a node is added, so nodes already in the queue
// keep the earlier size and rotation.
void BillboardTreeInstanceRenderer::SetSize(float width, float height, float rotation)
{
    m_Width = width;
    m_Height = height;
    m_Rotation = rotation;
}

// The material id is kept beside the asset because SetMatrix passes it on again. A missing asset
// or material gives kInstanceIDNone, and no node is added for it.
void BillboardTreeInstanceRenderer::SetBillboard(BillboardAsset* asset)
{
    m_Billboard = asset;
    Material* material = asset != nullptr ? asset->GetMaterial() : nullptr;
    m_Material = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
}

uint32_t BillboardTreeInstanceRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    if (m_Billboard == nullptr || m_Billboard->GetMaterial() == nullptr)
        return kRenderNodeNone;
    // Memory is taken before the node is added, so a failed allocation leaves the queue untouched.
    void* memory = info.allocator->Allocate(sizeof(BillboardNodeData));
    if (memory == nullptr)
        return kRenderNodeNone;
    const uint32_t index = TreeIntermediateRenderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    // Size, rotation and wind time travel by value in the node and not in a property sheet, so
    // each tree of a batch can have its own.
    node.perTypeData =
        new (memory) BillboardNodeData{m_Billboard->GetSharedData(), m_Width, m_Height, m_Rotation, m_WindTime};
    node.draw = &BillboardBatchManager::DrawNodeCallback;
    node.batchDraw = &BillboardBatchManager::DrawBatchCallback;
    node.cleanup = &BillboardBatchManager::CleanupNodeCallback;
    node.batchFlags = kRenderNodeBatchable;
    return index;
}

// Asks the owner for the wind sheet of this tree's record; -1 stands for no record when the
// material wants no wind. The time goes into the own sheet and only if the wind is valid, and
// m_WindValid then decides in AddAsRenderNode whether that sheet is used.
void LODTreeInstanceRenderer::RefreshWind()
{
    bool valid = false;
    float time = 0.0f;
    ShaderPropertySheet* sheet = m_Owner.GetWindSheet(m_NoWind ? -1 : m_WindRecord, m_OwnProperties != nullptr, valid, time);
    SetCustomProperties(sheet);
    if (valid && m_OwnProperties != nullptr)
        m_OwnProperties->SetFloat(GetPropertyID("_GlobalWindTime"), time);
    m_WindValid = valid;
}

void BillboardTreeInstanceRenderer::RefreshWind()
{
    // Decided anew on each refresh because SetBillboard can change the material, whereas the LOD
    // mesh renderer settles it once in its constructor.
    m_NoWind = !Tree::WantsWind(m_Billboard != nullptr ? m_Billboard->GetMaterial() : nullptr);
    bool valid = false;
    float time = 0.0f;
    SetCustomProperties(m_Owner.GetWindSheet(m_NoWind ? -1 : m_WindRecord, true, valid, time));
    m_WindTime = time;
}

void LODTreeInstanceRenderer::SetMatrix(const Matrix4x4f& matrix)
{
    // Stored before SetMesh runs, since that call initialises the base class from m_Matrix.
    m_Matrix = matrix;
    SetMesh(m_Mesh);
}

void BillboardTreeInstanceRenderer::SetMatrix(const Matrix4x4f& matrix)
{
    // Only the matrix is meant to change, so box, material, layer and both shadow settings are
    // read back from the current state and passed in again.
    IntermediateRenderer::Initialize(matrix, m_TransformInfo.localAABB, m_Material, m_Layer, GetShadowCastingMode(),
                                     (m_RendererData.flags & kRendererReceiveShadows) != 0);
}
