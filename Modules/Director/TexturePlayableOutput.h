#pragma once
// Texture outputs of a playable graph (data kind 2): each names a render texture as its target, and when the
// director renders its image (phase row 6, "PostLateUpdate/DirectorRenderImage") its source, a texture
// playable, draws into that target. A material effect draws its material over the whole target, its main
// texture through the material's pass.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableOutput.h"

#include <cstdint>
#include <vector>

class Material;
class PlayableGraph;
class RenderTexture;

// A playable whose result is a picture.
class TexturePlayable : public Playable
{
public:
    TexturePlayable() : Playable(kPlayableDataTexture) {}
    // Draws the result into the target; false when there is nothing to draw.
    virtual bool DrawInto(RenderTexture& target) = 0;
};

class MaterialEffectPlayable final : public TexturePlayable
{
public:
    MaterialEffectPlayable(Material* material, int32_t pass);
    bool DrawInto(RenderTexture& target) override;
    Material* GetMaterial() const;
    int32_t GetPass() const { return m_Pass; }

private:
    PPtr<Material> m_Material;
    int32_t m_Pass;
};

class TexturePlayableOutput final : public PlayableOutput
{
public:
    TexturePlayableOutput(const char* name, PlayableGraph* graph) : PlayableOutput(name, graph, kPlayableDataTexture) {}

    void CollectPhaseCallbacks(std::vector<PhaseCallbackRequest>& list) override;
    void OnTopologyChanged() override {}

    // The render texture drawn into; 0 for none.
    void SetTarget(InstanceID renderTexture) { m_Target = renderTexture; }
    InstanceID GetTarget() const { return m_Target; }

    // Row 6: every output whose target and source still exist has its source draw into its target.
    static void RenderOutputs(const dynamic_array<PlayableOutput*>& outputs);

private:
    InstanceID m_Target = 0;
};

TexturePlayableOutput* CreateTexturePlayableOutput(PlayableGraph& graph, const char* name);
