#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <cmath>
#include <new>

namespace
{
MemoryPool* s_MeshPool = nullptr;

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, InstanceID material,
                                      int32_t layer, uint32_t shadowCastingMode, bool receiveShadows)
{
    m_Material = material;
    m_Layer = layer >= 0 && layer <= 31 ? layer : 0;
    uint32_t& flags = m_RendererData.flags;
    flags &= ~(kRendererShadowCastingMask | kRendererReceiveShadows | (7u << 9));
    flags |= (shadowCastingMode << kRendererShadowCastingShift) & kRendererShadowCastingMask;
    flags |= (receiveShadows ? kRendererReceiveShadows : 0u) | kRendererVisible;
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.transformType = ComputeTransformType(matrix);
    if (IsFinite(localBounds.m_Center) && IsFinite(localBounds.m_Extent))
    {
        m_TransformInfo.localAABB = localBounds;
        m_TransformInfo.worldAABB = TransformAABB(localBounds, matrix);
    }
    else
        m_TransformInfo.localAABB = m_TransformInfo.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

bool IntermediateRenderer::FlattenCommonData(const BaseRenderer& renderer, PageAllocatorBlock& block, RenderNode& node,
                                             float lodFade)
{
    FlattenBasicData(renderer, node, lodFade);
    ShaderPropertySheet* sheet = renderer.GetCustomProperties();
    if (!FlattenCustomProperties(&sheet, 1, block, node))
        return false;
    node.lodMask = 0;
    node.instanceID = 0;
    return true;
}

uint32_t IntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    RenderNode& node = queue.GetNode(info.nodeIndex);
    if (!FlattenCommonData(*this, *info.allocator, node, info.lodFade))
        return kRenderNodeNone;
    ClearRenderNodeProbeData(node);
    node.rendererData.flags &= ~(kRendererReflectionProbeUsageMask | kRendererLightProbeUsageMask);
    if (!FlattenSharedMaterialData(*this, *info.allocator, node))
    {
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    node.perTypeData = nullptr;
    node.draw = node.secondDraw = nullptr;
    node.batchDraw = nullptr;
    node.cleanup = nullptr;
    node.batchFlags = 0;
    node.batchParameter = 0;
    return info.nodeIndex;
}

MeshIntermediateRenderer::MeshIntermediateRenderer() : m_MeshNode(this) {}

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    m_MeshNode.RemoveFromList();
}

void MeshIntermediateRenderer::operator delete(void* block)
{
    if (s_MeshPool != nullptr)
        s_MeshPool->Deallocate(block);
}

void MeshIntermediateRenderer::InitializePool()
{
    if (s_MeshPool == nullptr)
        s_MeshPool = ZORVA_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, sizeof(MeshIntermediateRenderer), 32 * 1024);
}

void MeshIntermediateRenderer::CleanupPool()
{
    ZORVA_DELETE(s_MeshPool, kMemPoolAlloc);
    s_MeshPool = nullptr;
}

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& matrix, Mesh* mesh, InstanceID material,
                                                           int32_t layer, uint32_t shadowCastingMode,
                                                           bool receiveShadows, int32_t subMeshIndex,
                                                           InstanceID cameraInstanceID)
{
    InitializePool();
    void* block = s_MeshPool->Allocate();
    if (block == nullptr)
        return nullptr;
    MeshIntermediateRenderer* renderer = new (block) MeshIntermediateRenderer();
    renderer->Initialize(matrix, mesh, material, layer, shadowCastingMode, receiveShadows, subMeshIndex);
    IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr();
    IntermediateRenderers* list = cameraInstanceID != kInstanceIDNone
                                      ? (manager != nullptr ? &manager->GetOrCreateList(cameraInstanceID) : nullptr)
                                      : &GetRendererScene().GetIntermediateRenderers();
    if (list == nullptr || !list->Add(renderer))
    {
        // Refused (locked after culling): the renderer is in no list and never drawn.
        delete renderer;
        return nullptr;
    }
    return renderer;
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, InstanceID material, int32_t layer,
                                          uint32_t shadowCastingMode, bool receiveShadows, int32_t subMeshIndex)
{
    m_Mesh = mesh;
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (mesh != nullptr)
    {
        m_MeshNode.RemoveFromList();
        mesh->AddAssetUser(m_MeshNode);
        if (subMeshIndex < 0 || subMeshIndex >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
        bounds = mesh->GetLocalAABB();
    }
    m_RendererData.staticBatchInfo.firstSubMesh = uint16_t(subMeshIndex);
    m_RendererData.staticBatchInfo.subMeshCount = 0;
    IntermediateRenderer::Initialize(matrix, bounds, material, layer, shadowCastingMode, receiveShadows);
}

uint32_t MeshIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    if (m_Mesh == nullptr)
        return kRenderNodeNone;
    UploadPending(*m_Mesh);
    const uint32_t index = IntermediateRenderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    const uint32_t probeBits =
        m_RendererData.flags & (kRendererReflectionProbeUsageMask | kRendererLightProbeUsageMask);
    if (probeBits != 0)
    {
        node.rendererData.flags |= probeBits;
        int32_t hint = -1;
        FlattenProbeData(kInstanceIDNone, hint, -1, info.lighting, node);
    }
    node.geometryID = m_Mesh->GetMeshID();
    void* memory = info.allocator->Allocate(sizeof(MeshDataRefs));
    if (memory == nullptr)
    {
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    node.perTypeData = new (memory) MeshDataRefs(*m_Mesh);
    node.batchFlags = kRenderNodeBatchable | kRenderNodeInstancing;
    node.draw = &DrawUtil::DrawMeshNodeCallback;
    node.batchDraw = &RenderMeshNodesBatched;
    node.cleanup = &DrawUtil::ReleaseMeshNodeCallback;
    node.secondDraw = nullptr;
    return index;
}
