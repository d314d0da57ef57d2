#pragma once
// The renderer component of a particle system, as far as the simulation asks of it: its render mode, whether
// it is visible and in the render scene, and whether its system is active. Drawing joins it with the particle
// rendering; until then it is never in the render scene, so the simulation does not cull on its account.

#include "Runtime/BaseClasses/Component.h"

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
    bool IsVisible() const { return m_Visible; }
    // The handle in the render scene, -1 while the renderer is not in it.
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    bool IsSystemActive() const { return m_SystemActive; }

    // Records whether the system is active; the system follows its transform only while it is.
    void UpdateActive(bool active, ParticleSystem& system);

private:
    uint16_t m_RenderMode;
    bool m_Visible;
    bool m_SystemActive;
    int32_t m_SceneHandle;
};
