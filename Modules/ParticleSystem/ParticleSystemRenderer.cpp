#include "Modules/ParticleSystem/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_IMPLEMENT_OBJECT(ParticleSystemRenderer, 199, kTypeNoFlags)

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_RenderMode(kBillboard), m_Visible(false), m_SystemActive(false), m_SceneHandle(-1)
{
}

void ParticleSystemRenderer::UpdateActive(bool active, ParticleSystem& system)
{
    m_SystemActive = active;
    system.SetTransformInterests(active);
}
