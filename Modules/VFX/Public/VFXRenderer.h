#pragma once
// The renderer a visual effect places on its game object. It draws nothing by itself: it collects the render
// outputs of the effect's systems, shows their materials as its own, keeps the effect's bounds for culling and
// adds one render node per camera whose per-material draws call back into the output's system. Visibility goes
// back to the effect, which skips work while culled.

#include "Modules/VFX/Public/Systems/VFXSystem.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// One output of a system, as the renderer holds it.
typedef VFXRenderEntry VFXRendererOutput;

// What a node keeps per material: the system's draw with its user data, and a function run once per node.
typedef void (*VFXNodeFunction)(void* userData);
struct VFXRendererNodeRecord
{
    VFXDrawFunction draw;
    VFXNodeFunction node;
    void* userData;
};

class VFXRenderer : public Renderer
{
    ZORVA_DECLARE_OBJECT(VFXRenderer, Renderer)
public:
    // Not visible until culling says so.
    static constexpr uint32_t kNotVisible = 0xFFFFFFFFu;

    VFXRenderer(MemLabelId label, ObjectCreationMode mode);
    ~VFXRenderer() override;

    static void InitializeClass();

    // Rebuilds the outputs from the systems' render entries, sorted by priority (stable), and the material
    // list from them.
    void SetSystems(const dynamic_array<VFXSystem*>& systems);
    void ClearOutputs();
    // Local bounds as centre and half size; the world bounds follow on the next transform update.
    void SetLocalBounds(const Vector3f& centre, const Vector3f& extent);
    const dynamic_array<VFXRendererOutput>& GetOutputs() const { return m_Outputs; }
    const Vector3f& GetLocalCentre() const { return m_LocalCentre; }
    const Vector3f& GetLocalExtent() const { return m_LocalExtent; }
    uint32_t GetVisibleFromFrame() const { return m_VisibleFromFrame; }

    void BecameVisible() override;
    void BecameInvisible() override;
    // -1 without outputs, and until the manager has updated once since the renderer became visible.
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;

    // The node callbacks.
    static void DrawNodeMaterial(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t argument,
                                 uint32_t materialIndex);
    static void RunNodeFunctions(const RenderNodeQueue& queue, uint32_t nodeIndex);

    // The transform-update body: matrices, and world bounds from the local ones.
    void UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t changed,
                             uint64_t systemBit);

private:
    dynamic_array<VFXRendererOutput> m_Outputs;
    Vector3f m_LocalCentre{0, 0, 0};
    Vector3f m_LocalExtent{0, 0, 0};
    uint32_t m_VisibleFromFrame = kNotVisible;
};
