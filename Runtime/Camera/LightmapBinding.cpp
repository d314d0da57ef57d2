/*
 * Feeds a draw along two channels: textures and the occlusion selector go into the device's
 * built-in parameter block, which is then marked dirty, while keywords and decode vectors go into
 * the pass context. Parameters are addressed by indices looked up once by name. A light's bake
 * settings are packed into one word, and comparing that word decides the shadow-mask case.
 * SetObjectShadowMask applies the light first and the object second, because both steps write the
 * same keyword and the later one has to win. PassAllowedBySoftVegetation stands apart and only
 * answers whether a pass may draw.
 */
#include "Runtime/Camera/LightmapBinding.h"

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cstring>

namespace
{
namespace lightmap_binding
{
// The values 0xFFFE and 0xFFFF both fail a "<=" test against this, so neither is used to look up a
// lightmap in SetObjectLightmaps.
constexpr uint16_t kLastLightmapIndex = 0xFFFD;
constexpr int32_t kDimension2D = 2;

// Indices into the device's tables, found once by name.
struct BuiltinIndices
{
    // Stays -1 when the name is not in the table; the code that writes table entries skips
    // negative indices.
    int32_t occlusionMaskSelector = -1;
    int32_t lightmap = -1;
    int32_t lightmapInd = -1;
    int32_t shadowMask = -1;
    int32_t dynamicLightmap = -1;
    int32_t dynamicDirectionality = -1;
    // This and the next are property IDs from GetPropertyID, not positions in the texture table,
    // so they belong with the context's property sheet and not with AssignBuiltinTexture.
    int32_t lightmapHDR = -1;
    int32_t dynamicLightmapHDR = -1;

    BuiltinIndices()
    {
        // By the fixed tables' names, which need no lookup tables built.
        occlusionMaskSelector = Find(&GetBuiltinVectorParamName, kBuiltinVectorParamCount, "zorva_OcclusionMaskSelector");
        lightmap = Find(&GetBuiltinTexEnvName, kBuiltinTexEnvCount, "zorva_Lightmap");
        lightmapInd = Find(&GetBuiltinTexEnvName, kBuiltinTexEnvCount, "zorva_LightmapInd");
        shadowMask = Find(&GetBuiltinTexEnvName, kBuiltinTexEnvCount, "zorva_ShadowMask");
        dynamicLightmap = Find(&GetBuiltinTexEnvName, kBuiltinTexEnvCount, "zorva_DynamicLightmap");
        dynamicDirectionality = Find(&GetBuiltinTexEnvName, kBuiltinTexEnvCount, "zorva_DynamicDirectionality");
        lightmapHDR = GetPropertyID("zorva_Lightmap_HDR");
        dynamicLightmapHDR = GetPropertyID("zorva_DynamicLightmap_HDR");
    }
    // Linear scan that returns the first match. The name function has to return a real string for
    // each index below count, since strcmp does not accept null.
    static int32_t Find(const char* (*nameAt)(int32_t), int32_t count, const char* name)
    {
        for (int32_t i = 0; i < count; ++i)
            if (std::strcmp(nameAt(i), name) == 0)
                return i;
        return -1;
    }
};

const BuiltinIndices& Indices()
{
    // A function-local static is built on the first call, and C++ guarantees a single construction
    // even when several threads arrive together. Afterwards the table is only read.
    static const BuiltinIndices indices;
    return indices;
}

// The built-in texture environments take any dimension; the record keeps the texture and its dimension.
void AssignBuiltinTexture(GfxDevice& device, int32_t index, TextureID texture, int32_t dimension)
{
    // A name that was not found arrives here as -1, so a missing parameter leaves the device block
    // untouched instead of writing before the array.
    if (index < 0 || index >= kBuiltinTexEnvCount)
        return;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.texEnvs[index].words[0] = texture;
    // The cast through uint32_t keeps the upper 32 bits zero, which a direct widening of a
    // negative value would fill with ones.
    values.texEnvs[index].words[1] = uint64_t(uint32_t(dimension));
    values.dirty = 1;
}

// Sets the keyword either way, so one that an earlier step left on in the same context is also
// cleared.
void SetKeyword(ShaderPassContext& context, int32_t keyword, bool on)
{
    if (on)
        context.m_Keywords.Enable(keyword);
    else
        context.m_Keywords.Disable(keyword);
}
} // namespace lightmap_binding
} // namespace

// Starts from the stored bake type, or realtime if the light was not baked, and then lets the
// light's shape override it. A rectangle becomes baked only while realtime area lights are off.
LightmapBakeModeWord GetLightmapBakeMode(const SharedLightData& light, bool realtimeAreaLights)
{
    const LightBakingOutput& output = light.bakingOutput;
    int32_t bakeType = output.isBaked ? output.lightmapBakeMode.lightmapBakeType : int32_t(kLightmapRealtime);
    if (light.type == kLightRectangle && !realtimeAreaLights)
        bakeType = kLightmapBaked;
    // A disc has no switch: it counts as baked whatever the settings or its own baking output say.
    if (light.type == kLightDisc)
        bakeType = kLightmapBaked;
    // The mixed lighting mode is passed on even when the bake type was replaced. An unbaked light
    // with mode 2 therefore still carries 2 in the high half, but does not equal
    // kShadowMaskBakeMode, whose low half must be 1.
    return MakeLightmapBakeMode(bakeType, output.lightmapBakeMode.mixedLightingMode);
}

LightmapBakeModeWord GetLightmapBakeMode(const SharedLightData& light)
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // Without graphics settings the switch counts as off, so rectangle lights come out as baked.
    return GetLightmapBakeMode(light, settings != nullptr && settings->GetRealtimeAreaLights());
}

void SetLightOcclusionMaskState(bool mixing, const SharedLightData& light, ShaderPassContext& context,
                                GfxDevice& device)
{
    // Becomes a vector with a single 1: channel 2 gives (0, 0, 1, 0), and channel -1 gives (1, 0,
    // 0, 0).
    const int32_t channel = light.bakingOutput.occlusionMaskChannel;
    float selector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // A channel outside 0..3 selects the first, as no channel does.
    selector[channel >= 0 && channel < 4 ? channel : 0] = 1.0f;
    const int32_t index = lightmap_binding::Indices().occlusionMaskSelector;
    if (index >= 0)
    {
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        values.SetVector(index, selector[0], selector[1], selector[2], selector[3]);
        values.dirty = 1;
    }
    const LightmapBakeModeWord mode = GetLightmapBakeMode(light);
    // Comparing the whole word tests bake type 1 and mixed mode 2 at once. Only in this case does
    // the caller's mixing flag count; below, the bake state alone decides that keyword.
    if (mode == kShadowMaskBakeMode)
    {
        lightmap_binding::SetKeyword(context, kKeywordShadowsShadowmask, true);
        lightmap_binding::SetKeyword(context, kKeywordLightmapShadowMixing, mixing);
        // Falling through would switch the shadow-mask keyword off again and overwrite the mixing
        // keyword.
        return;
    }
    // Undoes MakeLightmapBakeMode: the word 0x0000000100000001 splits into bake type 1 and mixed
    // mode 1.
    const int32_t bakeType = int32_t(uint32_t(mode));
    const int32_t mixedMode = int32_t(uint32_t(mode >> 32));
    // Bake state not 0: baked, or mixed with mixed lighting mode 1.
    const bool baked = bakeType == kLightmapBaked || (bakeType == kLightmapMixed && mixedMode == 1);
    lightmap_binding::SetKeyword(context, kKeywordShadowsShadowmask, false);
    lightmap_binding::SetKeyword(context, kKeywordLightmapShadowMixing, baked);
}

void SetShadowMaskTexture(bool useMask, const LightmapSettingsSharedData& lightmaps, LightmapIndexPair pair,
                          ShaderPassContext& context, bool setKeyword, GfxDevice& device)
{
    // Slot 2 of a baked entry is the shadow mask; slots 0 and 1 are bound by SetObjectLightmaps.
    // The lookup runs before useMask is tested, so GetBaked is also called with the index of an
    // object that has no lightmap.
    const TextureID mask = lightmaps.GetBaked(pair.baked).ids[2];
    TextureID texture = mask;
    // White replaces a mask that is unwanted or has ID 0, so the mask of an earlier object does
    // not stay bound. If there is no white texture either, ID 0 is assigned.
    if (!useMask || mask == 0)
    {
        const Texture2D* white = GetWhiteTexture();
        texture = white != nullptr ? white->GetTextureID() : 0;
    }
    lightmap_binding::AssignBuiltinTexture(device, lightmap_binding::Indices().shadowMask, texture,
                                           lightmap_binding::kDimension2D);
    // Follows the request, not the texture: with useMask set and no mask stored, the keyword is on
    // and the shader samples white.
    if (setKeyword)
        lightmap_binding::SetKeyword(context, kKeywordShadowsShadowmask, useMask);
}

void SetObjectShadowMask(bool mixing, const SharedLightData& light, const LightmapSettingsSharedData& lightmaps,
                         LightmapIndexPair pair, ShaderPassContext& context, GfxDevice& device)
{
    // Has to come first. It turns the shadow-mask keyword on for any shadow-mask light, and the
    // texture step then corrects that for the object: with baked index 0xFFFF the keyword ends up
    // off. In the reverse order the light's choice would stand.
    SetLightOcclusionMaskState(mixing, light, context, device);
    const bool useMask = pair.baked != 0xFFFF && GetLightmapBakeMode(light) == kShadowMaskBakeMode;
    SetShadowMaskTexture(useMask, lightmaps, pair, context, true, device);
}

void SetObjectLightmaps(const LightmapSettingsSharedData& lightmaps, LightmapIndexPair pair,
                        ShaderPassContext& context, GfxDevice& device)
{
    // The two kinds are judged separately: the pair (3, 0xFFFF) turns the baked keyword on and the
    // dynamic one off.
    const bool bakedValid = pair.baked <= lightmap_binding::kLastLightmapIndex;
    const bool realtimeValid = pair.realtime <= lightmap_binding::kLastLightmapIndex;
    // Stored data of the legacy mode 2 are converted to 1 at load, so only the current mode decides.
    lightmap_binding::SetKeyword(context, kKeywordDirLightmapCombined,
                                 (bakedValid || realtimeValid) &&
                                     lightmaps.lightmapsMode == kCombinedDirectionalLightmapsMode);
    const lightmap_binding::BuiltinIndices& indices = lightmap_binding::Indices();
    // When the index is invalid only the keyword changes; the texture slots keep whatever was
    // assigned before.
    lightmap_binding::SetKeyword(context, kKeywordLightmapOn, bakedValid);
    if (bakedValid)
    {
        const LightmapTextureIDs entry = lightmaps.GetBaked(pair.baked);
        lightmap_binding::AssignBuiltinTexture(device, indices.lightmap, entry.ids[0], lightmap_binding::kDimension2D);
        lightmap_binding::AssignBuiltinTexture(device, indices.lightmapInd, entry.ids[1], lightmap_binding::kDimension2D);
    }
    lightmap_binding::SetKeyword(context, kKeywordDynamicLightmapOn, realtimeValid);
    if (realtimeValid)
    {
        const LightmapTextureIDs entry = lightmaps.GetRealtime(pair.realtime);
        lightmap_binding::AssignBuiltinTexture(device, indices.dynamicLightmap, entry.ids[0], lightmap_binding::kDimension2D);
        // The realtime direction texture is assigned only in a directional mode, whereas the baked
        // one above is assigned in every mode.
        if (lightmaps.lightmapsMode != kNonDirectionalLightmapsMode)
            lightmap_binding::AssignBuiltinTexture(device, indices.dynamicDirectionality, entry.ids[1],
                                                   lightmap_binding::kDimension2D);
    }
}

// Both arguments are plain pointers despite the array notation, so each must point to at least
// four floats.
void SetLightmapDecodeValues(const float baked[4], const float realtime[4], ShaderPassContext& context)
{
    const lightmap_binding::BuiltinIndices& indices = lightmap_binding::Indices();
    context.m_Properties.SetVector(indices.lightmapHDR, baked);
    context.m_Properties.SetVector(indices.dynamicLightmapHDR, realtime);
}

bool GetSoftVegetation()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Missing quality settings count as off, which also blocks the passes that require soft
    // vegetation.
    return quality != nullptr && quality->GetCurrent().softVegetation;
}

bool PassAllowedBySoftVegetation(int32_t passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    // The error shader can be missing too, hence the second null test.
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || impl->GetSubShaderCount() == 0)
        return false;
    const SubShader& subShader = impl->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return false;
    // A pass without the flag is allowed at once; the quality settings are consulted only for a
    // pass that has it.
    return (subShader.GetPass(passIndex)->GetPassFlags() & kPassFlagSoftVegetation) == 0 || GetSoftVegetation();
}
