/*
 * Collects the outputs of an effect's systems, mirrors their materials into the base renderer's
 * material slots and turns them into render node records that call back into the systems.
 * SetSystems fills m_Outputs and the slots in the same order, so output i, material i and record i
 * belong together. BecameVisible and BecameInvisible set the frame threshold that AddAsRenderNode
 * compares with the manager's counter. AddAsRenderNode stores the records in the node, and
 * DrawNodeMaterial later picks one by material index.
 */
#include "Modules/VFX/Public/VFXRenderer.h"

#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(VFXRenderer, 73398921, kTypeNoFlags, &VFXRenderer::InitializeClass, nullptr,
                                      nullptr)

VFXRenderer::VFXRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererVFX, label, mode), m_Outputs(kMemDynamicArray)
{
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetMotionVectorGenerationMode(1);
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
    // The box stays empty until SetLocalBounds has stored real bounds and UpdateTransformData has
    // run.
    m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

VFXRenderer::~VFXRenderer() = default;

void VFXRenderer::InitializeClass()
{
    ComponentRendererUpdate<VFXRenderer>::Register(kRendererVFX, 0);
}

void VFXRenderer::SetSystems(const dynamic_array<VFXSystem*>& systems)
{
    m_Outputs.clear_dealloc();
    dynamic_array<VFXRendererOutput> entries(kMemTempAlloc);
    for (VFXSystem* system : systems)
    {
        if (system == nullptr)
            continue;
        // The scratch list is emptied for each system, so the entries of an earlier system are not
        // appended to m_Outputs again.
        entries.clear();
        system->GetOutputs(entries);
        for (const VFXRendererOutput& entry : entries)
            m_Outputs.push_back(entry);
    }
    // Sorting must come before the material loop, which fixes the slot order. Priorities 2, 0, 2
    // from systems A, B, C give B, A, C: equal priorities keep the order in which the systems were
    // passed.
    std::stable_sort(m_Outputs.begin(), m_Outputs.end(),
                     [](const VFXRendererOutput& a, const VFXRendererOutput& b)
                     { return a.sortPriority < b.sortPriority; });
    SetMaterialCount(int32_t(m_Outputs.size()));
    for (size_t i = 0; i < m_Outputs.size(); ++i)
    {
        Material* material = m_Outputs[i].material;
        SetMaterial(material != nullptr ? material->GetInstanceID() : kInstanceIDNone, int32_t(i));
    }
}

void VFXRenderer::ClearOutputs()
{
    // The material slots are left as they are; the empty list alone makes AddAsRenderNode return
    // early.
    m_Outputs.clear_dealloc();
}

void VFXRenderer::SetLocalBounds(const Vector3f& centre, const Vector3f& extent)
{
    m_LocalCentre = centre;
    m_LocalExtent = extent;
    // UpdateTransformData is what copies these fields into m_TransformInfo, so the transform has
    // to be marked dirty even when the object has not moved.
    SetTransformDirty();
}

namespace
{
VisualEffect* FindEffect(GameObject* gameObject)
{
    return gameObject != nullptr ? gameObject->QueryComponent<VisualEffect>() : nullptr;
}

uint32_t ManagerFrameCounter()
{
    const VFXManager* manager = GetVFXManager();
    return manager != nullptr ? manager->GetFrameCounter() : 0;
}
} // namespace

void VFXRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    // If the counter reads 10, the threshold becomes 11 and AddAsRenderNode refuses until the
    // counter reaches 11. Without a manager the counter reads 0, so the threshold of 1 is not
    // reached.
    m_VisibleFromFrame = ManagerFrameCounter() + 1;
    if (VisualEffect* effect = FindEffect(GetGameObjectPtr()))
        effect->SetCulled(false);
}

void VFXRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    // As the largest uint32_t, this value makes the same threshold comparison reject the renderer,
    // with no separate flag.
    m_VisibleFromFrame = kNotVisible;
    if (VisualEffect* effect = FindEffect(GetGameObjectPtr()))
        effect->SetCulled(true);
}

uint32_t VFXRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    if (m_Outputs.empty())
        return kRenderNodeNone;
    // A renderer that just became visible waits for the manager's next update to have run.
    if (m_VisibleFromFrame > ManagerFrameCounter())
        return kRenderNodeNone;
    const uint32_t index = Renderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    const size_t materials = size_t(std::max(GetMaterialCount(), 0));
    // At least one record is requested even without materials, so the size is never zero and a
    // null result means failure.
    void* memory = info.allocator->Allocate(sizeof(VFXRendererNodeRecord) * std::max<size_t>(materials, 1));
    if (memory == nullptr)
    {
        // The base class has already filled the node, so its references are given back before
        // reporting that there is none.
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    VFXRendererNodeRecord* records = static_cast<VFXRendererNodeRecord*>(memory);
    // Slots without an output or a system keep null functions, which DrawNodeMaterial and
    // RunNodeFunctions skip.
    for (size_t i = 0; i < materials; ++i)
        records[i] = VFXRendererNodeRecord{nullptr, nullptr, nullptr};
    for (size_t i = 0; i < m_Outputs.size() && i < materials; ++i)
    {
        const VFXRendererOutput& output = m_Outputs[i];
        if (output.system == nullptr)
            continue;
        // The callback's reserved word carries no node function.
        const VFXRenderCallback callback = output.system->GetRenderCallback(output.material, output.taskIndex);
        records[i] = VFXRendererNodeRecord{callback.draw, nullptr, callback.userData};
    }
    node.perTypeData = records;
    node.draw = &VFXRenderer::DrawNodeMaterial;
    node.cleanup = nullptr;
    node.batchFlags = 0;
    return index;
}

void VFXRenderer::DrawNodeMaterial(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t argument,
                                   uint32_t materialIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    // The bound is the node's own material count, which must not exceed the number of records
    // allocated in AddAsRenderNode.
    if (node.perTypeData == nullptr || materialIndex >= uint32_t(std::max(node.materialCount, 0)))
        return;
    const VFXRendererNodeRecord& record = static_cast<const VFXRendererNodeRecord*>(node.perTypeData)[materialIndex];
    if (record.draw != nullptr)
        record.draw(record.userData, argument);
}

void VFXRenderer::RunNodeFunctions(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    if (node.perTypeData == nullptr)
        return;
    const VFXRendererNodeRecord* records = static_cast<const VFXRendererNodeRecord*>(node.perTypeData);
    for (int32_t i = 0; i < node.materialCount; ++i)
        if (records[i].node != nullptr)
            records[i].node(records[i].userData);
}

void VFXRenderer::UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t, uint64_t)
{
    const AABB local(m_LocalCentre, m_LocalExtent);
    // Both boxes come from the same local bounds, so they change together; the two trailing
    // arguments play no part.
    m_TransformInfo.localAABB = local;
    m_TransformInfo.worldAABB = TransformAABB(local, world);
    StoreRendererMatrices(m_TransformInfo, m_LastUpdateFrame, world, transformType, frame);
}
