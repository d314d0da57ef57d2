#pragma once
// Draws a particle system's live particles as quads of a canvas graphic, so that particle effects sort and mask
// with the rest of the interface; the system's own renderer is switched off while this one draws. Billboards
// or, in stretched mode, quads turned along the velocity and lengthened by the speed; texture-sheet frames map
// to tiles counted from the top of the sheet.

#include "packages/ui/Core/MaskableGraphic.h"
#include "packages/ui/Core/PropertySetters.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
class ParticleSystemRenderer;
class Texture;
namespace UI
{
class VertexHelper;
}
} // namespace ZorvaEngine

namespace Game
{
// The assign-when-different setters of the UI package, under the name effect graphics use.
namespace PropertySetter
{
using ZorvaEngine::UI::SetPropertyUtility::SetClass;
using ZorvaEngine::UI::SetPropertyUtility::SetColor;
using ZorvaEngine::UI::SetPropertyUtility::SetStruct;
} // namespace PropertySetter

class UIParticleRenderer : public ZorvaEngine::UI::MaskableGraphic
{
    TARVIK_CLASS(UIParticleRenderer, ZorvaEngine::UI::MaskableGraphic)

public:
    static constexpr int32_t kStretched = 1;
    static constexpr int32_t kWorldSpace = 1;

    UIParticleRenderer() = default;

    ZorvaEngine::ParticleSystem* get_particleSystem() const { return m_ParticleSystem; }
    void set_particleSystem(ZorvaEngine::ParticleSystem* value);
    ZorvaEngine::ParticleSystemRenderer* get_particleSystemRenderer() const { return m_ParticleSystemRenderer; }
    void set_particleSystemRenderer(ZorvaEngine::ParticleSystemRenderer* value);
    int32_t get_renderMode() const { return m_RenderMode; }
    void set_renderMode(int32_t value);
    // The material's main texture, else the white texture.
    ZorvaEngine::Texture* get_mainTexture() override;

    void Awake() override;
    void OnEnable() override;
    void Update();

    // Grows only when the system's particle limit does.
    Tarvik::Array<ZorvaEngine::ParticleSystem::Particle>* get_particleBuffer() const { return m_Particles; }

    ZorvaEngine::ParticleSystem* m_ParticleSystem = nullptr;
    ZorvaEngine::ParticleSystemRenderer* m_ParticleSystemRenderer = nullptr;
    int32_t m_RenderMode = 0;
    float m_StretchedSpeedScale = 1.0f;
    float m_StretchedLengthScale = 1.0f;

    // Public so that the quads can be read without a canvas pass.
    void OnPopulateMesh(ZorvaEngine::UI::VertexHelper* vh) override;

protected:
    void OnPopulateMesh(ZorvaEngine::Mesh* m) override { MaskableGraphic::OnPopulateMesh(m); }

private:
    void AddQuad(ZorvaEngine::UI::VertexHelper* vh, ZorvaEngine::ParticleSystem::Particle& p);

    Tarvik::Array<ZorvaEngine::ParticleSystem::Particle>* m_Particles = nullptr;
};
} // namespace Game
