#pragma once
// One mesh drawn by a visual effect, placed by a matrix its expressions compute, with one material per output
// task. No particles and no compute work: each visible frame refreshes the materials from the evaluated values.

#include "Modules/VFX/Public/Systems/VFXSystem.h"

#include <cstdint>

class VFXMeshSystem final : public VFXSystem
{
public:
    // Type 2, only output tasks with shaders, and a "transform" value; silent.
    static bool Validate(VisualEffect& component, uint32_t systemIndex);
    static VFXSystem* Create(VisualEffect& component, uint32_t systemIndex);

    VFXMeshSystem(VisualEffect& owner, uint32_t systemIndex);
    ~VFXMeshSystem() override;

    void Reset() override {}
    void Update(const VFXEvaluationContext& context, VFXFrameBatch& batch) override;
    void GetOutputs(dynamic_array<VFXRenderEntry>& entries) override;
    VFXRenderCallback GetRenderCallback(Material* material, uint32_t taskIndex) override;
    // The mesh's bounds through the transform; nothing without a mesh.
    void ComputeBounds(MinMaxAABB& box) const override;

    const dynamic_array<Material*>& GetMaterials() const { return m_Materials; }
    // The "transform" value, the identity when unmapped.
    Matrix4x4f GetTransform() const;
    Mesh* GetMesh() const;
    // Every sub-mesh when unmapped.
    uint32_t GetSubMeshMask() const;

    static void SetupCommand(void* system, const void* parameters);
    static void Draw(void* system, uint32_t channels);

private:
    dynamic_array<Material*> m_Materials;
    int32_t m_MeshValue = -1;
    int32_t m_TransformValue = -1;
    int32_t m_SubMeshMaskValue = -1;
};

// The factory's entry for mesh systems.
VFXSystemTypeFunctions GetVFXMeshSystemFunctions();
