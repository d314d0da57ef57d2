/*
 * Draws the pictures of a playable graph's texture outputs into their render textures. The outputs
 * ask for one callback in the director's image phase; it receives them as a list, looks up the
 * target and live source of each and has the source draw. A material effect draws with a blit that
 * moves the active render target, so the callback saves that target first and puts it back after
 * drawing.
 */
#include "Modules/Director/TexturePlayableOutput.h"

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// The director renders its image after the late updates.
constexpr int kRenderImageRow = 6;
} // namespace

MaterialEffectPlayable::MaterialEffectPlayable(Material* material, int32_t pass) : m_Material(material), m_Pass(pass) {}

Material* MaterialEffectPlayable::GetMaterial() const
{
    return m_Material;
}

bool MaterialEffectPlayable::DrawInto(RenderTexture& target)
{
    Material* material = m_Material;
    // A render texture that does not exist on the device yet is created here; if that fails,
    // nothing is drawn and the caller sees false.
    if (material == nullptr || (!target.IsCreated() && !target.Create()))
        return false;
    const Vector2f scale(1.0f, 1.0f), offset(0.0f, 0.0f);
    ImageFilters::Blit(GetGlobalPassContext(), material->GetTexture(GetPropertyID("_MainTex")), &target, 0, material,
                       m_Pass, ImageFilters::kBlitSetRenderTarget, -1, scale, offset);
    return true;
}

void TexturePlayableOutput::CollectPhaseCallbacks(std::vector<PhaseCallbackRequest>& list)
{
    list.push_back(PhaseCallbackRequest{&TexturePlayableOutput::RenderOutputs, kRenderImageRow});
}

void TexturePlayableOutput::RenderOutputs(const dynamic_array<PlayableOutput*>& outputs)
{
    RenderTexture* active = RenderTexture::GetActive(0);
    bool drawn = false;
    for (PlayableOutput* output : outputs)
    {
        auto* texture = static_cast<TexturePlayableOutput*>(output);
        RenderTexture* target = dynamic_cast<RenderTexture*>(Object::IDToPointer(texture->GetTarget()));
        auto* source = dynamic_cast<TexturePlayable*>(output->GetLiveSourcePlayable());
        // DrawInto stands before the || so that it still runs once drawn is true; swapped, the
        // outputs after the first success would be skipped.
        if (target != nullptr && source != nullptr)
            drawn = source->DrawInto(*target) || drawn;
    }
    // What was drawing before the director keeps its target.
    if (drawn)
        RenderTexture::SetActive(active);
}

TexturePlayableOutput* CreateTexturePlayableOutput(PlayableGraph& graph, const char* name)
{
    return graph.CreateOutput<TexturePlayableOutput>(name, &graph);
}
