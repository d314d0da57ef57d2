/*
 * Turns the live particles of a particle system into quads of a UI graphic, so that they are drawn
 * with the canvas. Awake picks up the system, its renderer and a material from the same object.
 * Update then marks the vertices dirty while the system plays and keeps the system's own renderer
 * off. The rebuild that follows reaches OnPopulateMesh, which copies the particles into a reused
 * buffer and has AddQuad append four vertices and two triangles for each.
 */
#include "game/meta/services/UIParticleRenderer.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemRenderer.h"
#include "packages/ui/Core/FormerNames.h"
#include "packages/ui/Core/VertexHelper.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>

namespace Game
{
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using Particle = ZorvaEngine::ParticleSystem::Particle;

namespace
{
constexpr float kRadiansToDegrees = 57.29578f;

// Degrees between v and up; 0 for a vector too short to point anywhere.
float AngleFromUp(Vector3 v)
{
    const float squared = v.get_sqrMagnitude();
    // Also keeps the division below away from zero, so a particle at rest stays upright.
    if (squared < 1e-15f)
        return 0.0f;
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    const float cosine = std::clamp(v.y / std::sqrt(squared), -1.0f, 1.0f);
    return std::acos(cosine) * kRadiansToDegrees;
}
} // namespace

void UIParticleRenderer::set_particleSystem(ZorvaEngine::ParticleSystem* value)
{
    // The graphic is rebuilt only when the helper reports a change, so assigning the same system
    // again costs nothing.
    if (PropertySetter::SetClass(m_ParticleSystem, value))
        SetAllDirty();
}

void UIParticleRenderer::set_particleSystemRenderer(ZorvaEngine::ParticleSystemRenderer* value)
{
    if (PropertySetter::SetClass(m_ParticleSystemRenderer, value))
        SetAllDirty();
}

void UIParticleRenderer::set_renderMode(int32_t value)
{
    if (PropertySetter::SetStruct(m_RenderMode, value))
        SetAllDirty();
}

// The material's own texture comes first; with no material, or one without a texture, the quads
// are drawn plain white.
ZorvaEngine::Texture* UIParticleRenderer::get_mainTexture()
{
    ZorvaEngine::Material* material = get_material();
    if (ZorvaEngine::Object::op_Implicit(material))
    {
        ZorvaEngine::Texture* texture = material->get_mainTexture();
        if (ZorvaEngine::Object::op_Implicit(texture))
            return texture;
    }
    return s_WhiteTexture;
}

void UIParticleRenderer::Awake()
{
    auto* system = GetComponent<ZorvaEngine::ParticleSystem>();
    auto* renderer = GetComponent<ZorvaEngine::ParticleSystemRenderer>();
    // A material already assigned to the graphic wins over the renderer's.
    if (!ZorvaEngine::Object::op_Implicit(m_Material) && ZorvaEngine::Object::op_Implicit(renderer))
        m_Material = renderer->get_sharedMaterial();
    // Only the stretched mode is taken over; with any other renderer mode the serialized
    // m_RenderMode stays.
    if (ZorvaEngine::Object::op_Implicit(renderer) && renderer->get_renderMode() == kStretched)
        set_renderMode(kStretched);
    MaskableGraphic::Awake();
    // The components found here replace the serialized references, also when none was found.
    set_particleSystem(system);
    set_particleSystemRenderer(renderer);
}

void UIParticleRenderer::OnEnable()
{
    MaskableGraphic::OnEnable();
    // Hands the graphic's material back to the system's renderer, so both refer to the same one.
    if (ZorvaEngine::Object::op_Implicit(m_ParticleSystemRenderer))
        m_ParticleSystemRenderer->set_sharedMaterial(get_material());
}

void UIParticleRenderer::Update()
{
    // Particles move without the graphic knowing, so the mesh has to be rebuilt while they play;
    // otherwise the last mesh stays.
    if (ZorvaEngine::Object::op_Implicit(m_ParticleSystem) && m_ParticleSystem->get_isPlaying())
        SetVerticesDirty();
    // Left enabled, it would draw the particles a second time beside the canvas quads.
    if (ZorvaEngine::Object::op_Implicit(m_ParticleSystemRenderer) && m_ParticleSystemRenderer->get_enabled())
        m_ParticleSystemRenderer->set_enabled(false);
}

void UIParticleRenderer::OnPopulateMesh(ZorvaEngine::UI::VertexHelper* vh)
{
    if (!ZorvaEngine::Object::op_Implicit(m_ParticleSystem))
    {
        MaskableGraphic::OnPopulateMesh(vh);
        return;
    }
    const int32_t limit = m_ParticleSystem->get_main().get_maxParticles();
    // The buffer only grows: after a limit of 150, a limit of 120 keeps the 150 entries and 300
    // allocates anew. Entries from count onwards may be left from an earlier frame, so the loop
    // stops at count.
    if (m_Particles == nullptr || m_Particles->Length() < limit)
        m_Particles = Tarvik::Array<Particle>::New(limit);
    const int32_t count = m_ParticleSystem->GetParticles(m_Particles);
    vh->Clear();
    for (int32_t i = 0; i < count; ++i)
        AddQuad(vh, (*m_Particles)[i]);
}

void UIParticleRenderer::AddQuad(ZorvaEngine::UI::VertexHelper* vh, Particle& p)
{
    ZorvaEngine::ParticleSystem* system = m_ParticleSystem;
    Vector3 position = p.get_position();
    // Vertices are in the graphic's local space, so world positions are converted; those of other
    // simulation spaces are used as they are.
    if (system->get_main().get_simulationSpace() == kWorldSpace)
        position = get_rectTransform()->InverseTransformPoint(position);
    ZorvaEngine::Quaternion rotation = ZorvaEngine::Quaternion::Euler(p.get_rotation3D());
    const float age = p.get_startLifetime() - p.get_remainingLifetime();
    const Vector3 size3 = p.GetCurrentSize3D(system);
    Vector2 size(size3.x, size3.y);
    if (m_RenderMode == kStretched)
    {
        const float t = age / p.get_startLifetime();
        Vector3 v = p.get_velocity();
        ZorvaEngine::ParticleSystem::VelocityOverLifetimeModule overLifetime = system->get_velocityOverLifetime();
        // The module's velocity at this age is added so that the quad follows the combined motion.
        if (overLifetime.get_enabled())
            v = v + Vector3(overLifetime.get_x().Evaluate(t, 1.0f), overLifetime.get_y().Evaluate(t, 1.0f),
                            overLifetime.get_z().Evaluate(t, 1.0f));
        // AngleFromUp gives 0 to 180 degrees without a side, and positive z turns
        // counter-clockwise, so leftward motion takes the plus sign. Velocity (4, 0, 0) gives -90
        // degrees, replacing the particle's own rotation; with size 10, length scale 1 and speed
        // scale 2 the quad becomes 10 + 2 x 4 = 18 long.
        const float sign = v.x < 0.0f ? 1.0f : -1.0f;
        rotation = ZorvaEngine::Quaternion::Euler(0.0f, 0.0f, AngleFromUp(v) * sign);
        size.y = size.y * m_StretchedLengthScale + m_StretchedSpeedScale * v.get_magnitude();
    }
    // Bottom-left, top-left, top-right, bottom-right around the centre; uv must keep the same
    // order.
    const Vector3 corners[4] = {Vector3(-0.5f * size.x, -0.5f * size.y, 0), Vector3(-0.5f * size.x, 0.5f * size.y, 0),
                                Vector3(0.5f * size.x, 0.5f * size.y, 0), Vector3(0.5f * size.x, -0.5f * size.y, 0)};
    Vector2 uv[4] = {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
    ZorvaEngine::ParticleSystem::TextureSheetAnimationModule sheet = system->get_textureSheetAnimation();
    if (sheet.get_enabled())
    {
        const int32_t x = sheet.get_numTilesX(), y = sheet.get_numTilesY();
        const float cycle = p.get_startLifetime() / float(sheet.get_cycleCount());
        // Restarts the frame curve every cycle: with a lifetime of 2 and 2 cycles, age 1.5 gives
        // progress 0.5.
        const float progress = std::fmod(age, cycle) / cycle;
        const float f = sheet.get_frameOverTime().Evaluate(progress);
        float frame = 0.0f;
        // Whole sheet: on 4 x 2 tiles, 0.7 gives floor(5.6) = 5. A curve value of 1 would give 8,
        // so it is clamped to the last tile, 7.
        if (sheet.get_animation() == 0)
            frame = std::clamp(std::floor(f * float(x * y)), 0.0f, float(x * y - 1));
        else if (sheet.get_animation() == 1)
        {
            const float column = std::clamp(std::floor(f * float(x)), 0.0f, float(x - 1));
            int32_t row = sheet.get_rowIndex();
            if (sheet.get_rowMode() == 1)
            {
                // Seeding with the particle's own seed gives the same row at each rebuild;
                // otherwise the particle would jump between rows.
                ZorvaEngine::Random::InitState(int32_t(p.get_randomSeed()));
                row = ZorvaEngine::Random::Range(0, y);
            }
            frame = column + float(x * row);
        }
        const int32_t i = int32_t(frame);
        const int32_t c = i % x, r = i / x;
        // Rows count from the top but v grows upwards, hence the flip. Frame 5 of 4 x 2 is column
        // 1, row 1: left 0.25, bottom 0, top 0.5.
        const float left = float(c) / float(x), bottom = float(y - 1 - r) / float(y);
        const float right = left + 1.0f / float(x), top = bottom + 1.0f / float(y);
        uv[0] = Vector2(left, bottom);
        uv[1] = Vector2(left, top);
        uv[2] = Vector2(right, top);
        uv[3] = Vector2(right, bottom);
    }
    const ZorvaEngine::Color32 colour = p.GetCurrentColor(system);
    // Indices are relative to the whole mesh: the second particle starts at 4 and gets triangles
    // 4, 5, 6 and 6, 7, 4.
    const int32_t start = vh->get_currentVertCount();
    for (int k = 0; k < 4; ++k)
        vh->AddVert(rotation * corners[k] + position, colour, uv[k]);
    vh->AddTriangle(start, start + 1, start + 2);
    vh->AddTriangle(start + 2, start + 3, start);
}
} // namespace Game

namespace
{
// Older serialized names of the fields, matched as text, so each must keep its exact spelling,
// "Lengh" included.
ZORVA_UI_FORMER_NAME(FormerlyParticleSystem, "m_ParticleSystem")
ZORVA_UI_FORMER_NAME(FormerlyParticleSystemRenderer, "m_ParticleSystemRenderer")
ZORVA_UI_FORMER_NAME(FormerlyRenderMode, "m_RenderMode")
ZORVA_UI_FORMER_NAME(FormerlyStretchedSpeedScale, "m_StretchedSpeedScale")
ZORVA_UI_FORMER_NAME(FormerlyStretchedLengthScale, "m_StretchedLenghScale")
} // namespace

TARVIK_REGISTER(Game::UIParticleRenderer, Game::kGameImage, "Game", "UIParticleRenderer")
{
    using T = Game::UIParticleRenderer;
    using ZorvaEngine::Serialization::FormerlySerializedAsAttribute;
    r.Constructor<>();
    // Each field is stored under its new name and still read from data saved under the former one;
    // renaming it again needs another former name.
    r.Field("particleSystem", &T::m_ParticleSystem)
        .Attribute<ZorvaEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyParticleSystem);
    r.Field("particleSystemRenderer", &T::m_ParticleSystemRenderer)
        .Attribute<ZorvaEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyParticleSystemRenderer);
    r.Field("renderMode", &T::m_RenderMode)
        .Attribute<ZorvaEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyRenderMode);
    r.Field("stretchedSpeedScale", &T::m_StretchedSpeedScale)
        .Attribute<ZorvaEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyStretchedSpeedScale);
    r.Field("stretchedLengthScale", &T::m_StretchedLengthScale)
        .Attribute<ZorvaEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyStretchedLengthScale);
    r.Method("get_mainTexture", &T::get_mainTexture);
    r.Method("Awake", &T::Awake);
    r.Method("OnEnable", &T::OnEnable);
    r.Method("Update", &T::Update);
}
