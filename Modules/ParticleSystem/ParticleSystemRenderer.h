#pragma once
// The renderer component of a particle system, as far as the simulation asks of it: its render mode, the
// stretching and pivot settings and mesh bounds that size the particle bounds, whether it is visible and in
// the render scene, and whether its system is active. Drawing joins it with the particle rendering; until
// then it is never in the render scene, so the simulation does not cull on its account.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class ParticleSystem;

class ParticleSystemRenderer : public Component
{
    ZORVA_DECLARE_OBJECT(ParticleSystemRenderer, Component)
public:
    enum RenderMode : uint16_t
    {
        kBillboard = 0,
        kStretchedBillboard = 1,
        kHorizontalBillboard = 2,
        kVerticalBillboard = 3,
        kMesh = 4,
    };

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);

    uint16_t GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(uint16_t mode) { m_RenderMode = mode; }
    // Stretching by particle velocity and by particle size (stretched billboards).
    float GetVelocityScale() const { return m_VelocityScale; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetStretching(float velocityScale, float lengthScale)
    {
        m_VelocityScale = velocityScale;
        m_LengthScale = lengthScale;
    }
    // Offset of each particle in particle-size units.
    const Vector3f& GetPivot() const { return m_Pivot; }
    void SetPivot(const Vector3f& pivot) { m_Pivot = pivot; }
    // The union of the bounds of the meshes it draws; empty (min above max) without one.
    const Vector3f& GetMeshBoundsMin() const { return m_MeshBoundsMin; }
    const Vector3f& GetMeshBoundsMax() const { return m_MeshBoundsMax; }
    void SetMeshBounds(const Vector3f& min, const Vector3f& max)
    {
        m_MeshBoundsMin = min;
        m_MeshBoundsMax = max;
    }
    // The system's simulation space or scaling changed: the renderer's transform data is stale.
    void SetTransformDirty() { m_TransformDirty = true; }
    bool IsTransformDirty() const { return m_TransformDirty; }
    bool IsVisible() const { return m_Visible; }
    // The handle in the render scene, -1 while the renderer is not in it.
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    bool IsSystemActive() const { return m_SystemActive; }

    // Records whether the system is active; the system follows its transform only while it is.
    void UpdateActive(bool active, ParticleSystem& system);

private:
    uint16_t m_RenderMode;
    float m_VelocityScale;
    float m_LengthScale;
    Vector3f m_Pivot;
    Vector3f m_MeshBoundsMin;
    Vector3f m_MeshBoundsMax;
    bool m_TransformDirty;
    bool m_Visible;
    bool m_SystemActive;
    int32_t m_SceneHandle;
};
