/*
 * Draws a single mesh for a visual effect, with one material per output task. The constructor
 * resolves value names to indices once; Update then queues one command per material to write the
 * frame's values, and GetOutputs and GetRenderCallback hand the materials and the draw function to
 * the renderer. Mesh, transform and sub-mesh mask are looked up again at each use, so a draw works
 * with the values current at that moment. Material i, task i and render entry i belong together,
 * and the methods rely on that match.
 */
#include "Modules/VFX/Public/Systems/VFXMeshSystem.h"

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VFXEvaluationContext.h"
#include "Modules/VFX/Public/VFXFrameBatch.h"
#include "Modules/VFX/Public/VFXProfileScope.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cstring>

namespace
{
namespace vfxmesh
{
ProfilerMarker s_RenderMarker(kProfilerCategoryRender, "VFX.MeshSystem.Render");
constexpr uint32_t kSetupStep = 100;
constexpr uint32_t kTransformMirrored = 4;
constexpr uint32_t kTransformNonUniform = 2;

// The first match wins. A mapping that itself holds -1 gives the same result as a missing name, so
// callers need only one test.
int32_t FirstMapping(const dynamic_array<VFXMapping>& mappings, const char* name)
{
    for (const VFXMapping& mapping : mappings)
        if (std::strcmp(mapping.nameId.GetName(), name) == 0)
            return mapping.index;
    return -1;
}

// Expands along the first row; the translation column plays no part. Draw needs only the sign: a
// scale of (-1, 1, 1) gives -1, a mirrored matrix, while (-1, -1, 1) gives 1, which is a plain
// rotation.
float Determinant3x3(const Matrix4x4f& m)
{
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
           m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
           m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}
} // namespace vfxmesh
} // namespace

using namespace vfxmesh;

// Has to pass before construction, since the constructor uses the descriptor and its tasks without
// checking them again.
bool VFXMeshSystem::Validate(VisualEffect& component, uint32_t systemIndex)
{
    const VisualEffectAsset* asset = component.GetAsset();
    if (asset == nullptr || systemIndex >= asset->GetSystemDescs().size())
        return false;
    const VFXSystemDesc& desc = asset->GetSystemDescs()[systemIndex];
    if (desc.type != kVFXMeshSystem || desc.tasks.empty())
        return false;
    for (const VFXTaskDesc& task : desc.tasks)
        if ((uint32_t(task.type) & uint32_t(kVFXOutputTaskFirst)) == 0 ||
            object_cast<Shader>(LoadProcessor(task)) == nullptr)
            return false;
    return FirstMapping(desc.values, "transform") != -1;
}

VFXSystem* VFXMeshSystem::Create(VisualEffect& component, uint32_t systemIndex)
{
    if (!Validate(component, systemIndex))
        return nullptr;
    return ZORVA_NEW(VFXMeshSystem, component.GetMemoryLabel())(component, systemIndex);
}

VFXMeshSystem::VFXMeshSystem(VisualEffect& owner, uint32_t systemIndex)
    : VFXSystem(owner, systemIndex), m_Materials(owner.GetMemoryLabel())
{
    const VFXSystemDesc& desc = GetDesc();
    m_MeshValue = FirstMapping(desc.values, "mesh");
    m_TransformValue = FirstMapping(desc.values, "transform");
    m_SubMeshMaskValue = FirstMapping(desc.values, "subMeshMask");
    for (const VFXTaskDesc& task : desc.tasks)
    {
        Shader* shader = GetShader(task);
        // A null is pushed when there is no shader, because skipping the slot would shift later
        // materials away from their tasks.
        m_Materials.push_back(shader != nullptr ? Material::CreateMaterial(shader, kVFXOutputMaterialHideFlags)
                                                : nullptr);
    }
}

VFXMeshSystem::~VFXMeshSystem()
{
    // The constructor created these materials, so they are destroyed with the system.
    for (Material* material : m_Materials)
        if (material != nullptr)
            DestroyObjectHighLevel(material);
}

void VFXMeshSystem::Update(const VFXEvaluationContext& context, VFXFrameBatch& batch)
{
    // A culled frame queues nothing, and the materials keep the values they were last given.
    if (context.culled)
        return;
    for (uint32_t i = 0; i < m_Materials.size(); ++i)
        PushCommand(batch.GetUpdateList(), MakeCommandKey(&GetDesc(), kSetupStep), &SetupCommand, this, &i, sizeof(i),
                    4);
}

void VFXMeshSystem::SetupCommand(void* system, const void* parameters)
{
    VFXMeshSystem& self = *static_cast<VFXMeshSystem*>(system);
    const uint32_t i = *static_cast<const uint32_t*>(parameters);
    if (i < self.m_Materials.size() && self.m_Materials[i] != nullptr)
        self.SetMaterialValues(*self.m_Materials[i], self.GetDesc().tasks[i].values);
}

void VFXMeshSystem::GetOutputs(dynamic_array<VFXRenderEntry>& entries)
{
    for (uint32_t i = 0; i < m_Materials.size(); ++i)
        entries.push_back(MakeRenderEntry(m_Materials[i], i));
}

Matrix4x4f VFXMeshSystem::GetTransform() const
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    // The identity also stands in when the value is mapped but its 16 words cannot be had.
    if (m_TransformValue >= 0)
        if (const uint32_t* words = GetValue(uint32_t(m_TransformValue), 16))
            std::memcpy(&matrix, words, sizeof(matrix));
    return matrix;
}

Mesh* VFXMeshSystem::GetMesh() const
{
    return m_MeshValue >= 0 ? GetMeshValue(uint32_t(m_MeshValue)) : nullptr;
}

uint32_t VFXMeshSystem::GetSubMeshMask() const
{
    // Unmapped and unreadable differ: without a mapping every bit is set, but a mapped value that
    // yields no words gives 0, and GetRenderCallback then returns a callback without a draw
    // function.
    if (m_SubMeshMaskValue < 0)
        return 0xFFFFFFFFu;
    const uint32_t* words = GetValue(uint32_t(m_SubMeshMaskValue));
    return words != nullptr ? *words : 0u;
}

// Both arguments are ignored because each task draws the same mesh; only the material differs.
VFXRenderCallback VFXMeshSystem::GetRenderCallback(Material*, uint32_t)
{
    VFXRenderCallback callback;
    const Mesh* mesh = GetMesh();
    if (mesh != nullptr && mesh->GetSubMeshCount() > 0 && GetSubMeshMask() != 0)
    {
        callback.draw = &Draw;
        callback.userData = this;
    }
    return callback;
}

void VFXMeshSystem::Draw(void* system, uint32_t channels)
{
    const VFXMeshSystem& self = *static_cast<const VFXMeshSystem*>(system);
    Mesh* mesh = self.GetMesh();
    if (mesh == nullptr)
        return;
    VFXProfileScope scope(s_RenderMarker);
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f world = device.GetWorldMatrix();
    MultiplyMatrices4x4InPlace(world, self.GetTransform());
    // The sign is taken after the two matrices are combined, so a mirrored transform under a
    // mirrored world matrix counts as not mirrored.
    device.SetWorldMatrixAndType(world, Determinant3x3(world) < 0.0f ? kTransformMirrored : kTransformNonUniform);
    const uint32_t mask = self.GetSubMeshMask();
    const int32_t count = mesh->GetSubMeshCount();
    // The mask has 32 bits and a shift by 32 would be undefined, so sub-meshes from 32 on are not
    // drawn. Mask 5 draws sub-meshes 0 and 2.
    for (int32_t s = 0; s < count && s < 32; ++s)
        if ((mask & (1u << s)) != 0)
            DrawUtil::DrawMeshRaw(channels, *mesh, s);
}

void VFXMeshSystem::ComputeBounds(MinMaxAABB& box) const
{
    const Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    const AABB& local = mesh->GetLocalAABB();
    const MinMaxAABB moved = TransformAABBSlow(MinMaxAABB(local.GetMin(), local.GetMax()), GetTransform());
    // The box is only grown, so whatever the caller gathered before stays inside it.
    box.Encapsulate(moved.m_Min);
    box.Encapsulate(moved.m_Max);
}

VFXSystemTypeFunctions GetVFXMeshSystemFunctions()
{
    VFXSystemTypeFunctions functions;
    functions.validate = &VFXMeshSystem::Validate;
    functions.create = &VFXMeshSystem::Create;
    return functions;
}
