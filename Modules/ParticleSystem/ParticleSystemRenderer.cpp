#include "Modules/ParticleSystem/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

#include <limits>

ZORVA_IMPLEMENT_OBJECT(ParticleSystemRenderer, 199, kTypeNoFlags)

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_RenderMode(kBillboard), m_VelocityScale(0.0f), m_LengthScale(2.0f),
      m_Pivot(0.0f, 0.0f, 0.0f), m_TransformDirty(false), m_Visible(false), m_SystemActive(false), m_SceneHandle(-1)
{
    const float big = std::numeric_limits<float>::infinity();
    m_MeshBoundsMin = Vector3f(big, big, big);
    m_MeshBoundsMax = Vector3f(-big, -big, -big);
}

void ParticleSystemRenderer::UpdateActive(bool active, ParticleSystem& system)
{
    m_SystemActive = active;
    system.SetTransformInterests(active);
}
