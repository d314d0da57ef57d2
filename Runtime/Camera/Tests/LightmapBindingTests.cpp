// The per-object lighting inputs of a draw: the occlusion-mask selector and shadow-mask keywords of a light,
// the shadow-mask texture, the lightmap keywords and textures of an index pair, and the effective bake mode.

#include "Runtime/Camera/LightmapBinding.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// Feeds a light, a table of lightmap texture IDs and index pairs to the binding functions, then
// reads back what they left in the pass context's keywords and the recording device's built-in
// parameters. A table row first sets the light or the lightmap mode, then makes the binding call,
// then compares. Context and device live for the whole test, so a row starts with the keywords and
// textures of the row before it. That makes row order part of the tests, except where a loop
// resets the state itself.
class LightmapBindingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        BuiltinShaderParamNames::Create();
        m_Light = ZORVA_NEW(SharedLightData, kMemCamera)(kMemCamera);
        m_Light->type = kLightPoint;
        // Three baked entries; one realtime entry.
        m_Data.lightmapsMode = kCombinedDirectionalLightmapsMode;
        // The counts must match the arrays below. Indices 7 and 5 in the last test count as past
        // the end because of them.
        m_Data.bakedCount = 3;
        m_Data.bakedIDs = m_Baked;
        m_Data.realtimeCount = 1;
        m_Data.realtimeIDs = m_Realtime;
    }
    void TearDown() override
    {
        // m_Baked and m_Realtime are members of the fixture and m_Data merely points at them, so
        // it lets go of both before it is destroyed.
        m_Data.bakedIDs = nullptr;
        m_Data.realtimeIDs = nullptr;
        m_Light->Release();
        EngineTest::TearDown();
    }
    void SetBaking(int32_t bakeType, int32_t mixedMode, bool isBaked, int32_t channel = -1)
    {
        // The light's type is left alone, so a test can change type and baking independently.
        m_Light->bakingOutput.lightmapBakeMode = {bakeType, mixedMode};
        m_Light->bakingOutput.isBaked = isBaked;
        m_Light->bakingOutput.occlusionMaskChannel = channel;
    }
    bool On(int32_t keyword) const { return m_Context.m_Keywords.IsEnabled(keyword); }
    TextureID BoundTexture(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinTexEnvParam(name, index)) << name;
        // The texture ID is the first word of the slot, the same word the last test clears before
        // its rows.
        return TextureID(m_Device.GetBuiltinParamValues().texEnvs[index].words[0]);
    }
    std::array<float, 4> Selector()
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam("zorva_OcclusionMaskSelector", index));
        const float* v = m_Device.GetBuiltinParamValues().vectors[index];
        return {v[0], v[1], v[2], v[3]};
    }

    RecordingGfxDevice m_Device;
    ShaderPassContext m_Context;
    SharedLightData* m_Light = nullptr;
    // The tens digit names the entry and the units digit the texture: 1 colour, 2 direction, 3
    // shadow mask. So 32 is the direction of entry 2, and the 0 in entry 1 means it has no mask.
    LightmapTextureIDs m_Baked[3] = {{{11, 12, 13}}, {{21, 22, 0}}, {{31, 32, 33}}};
    LightmapTextureIDs m_Realtime[1] = {{{41, 42, 43}}};
    LightmapSettingsSharedData m_Data;
};

TEST_F(LightmapBindingTest, TheLightSetsTheSelectorAndTheShadowMaskKeywordsByItsBakeMode)
{
    struct Case
    {
        int32_t bakeType, mixedMode;
        bool isBaked, mixing;
        int32_t channel;
        std::array<float, 4> selector;
        bool shadowmask, mixingKeyword;
    };
    // A channel from 0 to 3 picks the selector component, so channel 2 gives {0, 0, 1, 0}, while
    // -1 falls back to the first. Mixed mode 2 on a baked light gives the shadow-mask keyword.
    // Mixed mode 1 gives the mixing keyword even with mixing false.
    const Case cases[] = {
        {kLightmapMixed, 2, true, false, -1, {1, 0, 0, 0}, true, false},
        {kLightmapMixed, 2, true, true, 2, {0, 0, 1, 0}, true, true},
        {kLightmapRealtime, 0, true, true, 0, {1, 0, 0, 0}, false, false},
        {kLightmapMixed, 1, true, false, 3, {0, 0, 0, 1}, false, true},
        // Not baked: realtime whatever the bake type.
        {kLightmapMixed, 2, false, true, -1, {1, 0, 0, 0}, false, false},
    };
    for (const Case& c : cases)
    {
        SetBaking(c.bakeType, c.mixedMode, c.isBaked, c.channel);
        // Both keywords start switched on, so a row expecting false proves that the call disables
        // them and doesn't merely leave them off.
        m_Context.m_Keywords.Enable(kKeywordShadowsShadowmask);
        m_Context.m_Keywords.Enable(kKeywordLightmapShadowMixing);
        SetLightOcclusionMaskState(c.mixing, *m_Light, m_Context, m_Device);
        EXPECT_EQ(c.selector, Selector()) << c.bakeType << " " << c.channel;
        EXPECT_EQ(c.shadowmask, On(kKeywordShadowsShadowmask)) << c.bakeType << " " << c.mixedMode;
        EXPECT_EQ(c.mixingKeyword, On(kKeywordLightmapShadowMixing)) << c.bakeType << " " << c.mixedMode;
    }
    // A disc light counts as baked whatever it stores.
    m_Light->type = kLightDisc;
    SetBaking(kLightmapRealtime, 0, false);
    EXPECT_EQ(MakeLightmapBakeMode(kLightmapBaked, 0), GetLightmapBakeMode(*m_Light));
}

TEST_F(LightmapBindingTest, TheShadowMaskTextureIsTheEntrysOnlyForAShadowMaskLightOnABakedObject)
{
    const TextureID white = GetWhiteTexture() != nullptr ? GetWhiteTexture()->GetTextureID() : 0;
    struct Case
    {
        uint16_t baked;
        int32_t bakeType;
        TextureID texture;
        bool keyword;
    };
    // Texture and keyword are decided separately: entry 1 has no mask, yet its keyword is on.
    // Entry 2 does have mask 33, but a realtime light leaves it unused.
    const Case cases[] = {
        {0, kLightmapMixed, 13, true},
        {0xFFFF, kLightmapMixed, white, false},
        // 0xFFFE counts as having one; its entry is the all-zero one.
        {0xFFFE, kLightmapMixed, white, true},
        // An entry without a mask binds white although the mask is in use.
        {1, kLightmapMixed, white, true},
        {2, kLightmapRealtime, white, false},
    };
    for (const Case& c : cases)
    {
        SetBaking(c.bakeType, 2, true);
        // Keywords are not reset between rows. The second and the last row follow one that
        // switched the keyword on, so they also check that it is switched off again.
        SetObjectShadowMask(false, *m_Light, m_Data, {c.baked, 0xFFFF}, m_Context, m_Device);
        EXPECT_EQ(c.texture, BoundTexture("zorva_ShadowMask")) << c.baked;
        EXPECT_EQ(c.keyword, On(kKeywordShadowsShadowmask)) << c.baked;
    }
}

TEST_F(LightmapBindingTest, TheIndexPairSwitchesTheLightmapKeywordsAndBindsItsEntries)
{
    struct Case
    {
        uint16_t baked, realtime;
        int32_t mode;
        bool lightmap, directional, dynamic;
        TextureID colour, direction, dynamicColour, dynamicDirection;
    };
    // Index 0xFFFE leaves the lightmap keyword off here, although the shadow mask treats it as a
    // lightmapped object. In mode 0 the baked direction, 12, is still bound while its keyword is
    // off.
    const Case cases[] = {
        {0xFFFE, 0xFFFF, 1, false, false, false, 0, 0, 0, 0},
        {0xFFFF, 0, 1, false, true, true, 0, 0, 41, 42},
        {2, 0xFFFF, 1, true, true, false, 31, 32, 0, 0},
        // Non-directional: no directional keyword and the realtime direction is not touched.
        {0, 0, 0, true, false, true, 11, 12, 41, 0},
        // Past the table: on, with texture ID 0.
        {7, 5, 1, true, true, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // What the previous draw left: switched-off kinds keep it.
        for (const char* name : {"zorva_Lightmap", "zorva_LightmapInd", "zorva_DynamicLightmap",
                                 "zorva_DynamicDirectionality"})
        {
            int32_t index = -1;
            FindBuiltinTexEnvParam(name, index);
            // Zero marks a slot as untouched. Without it the 41 and 42 bound by the second row
            // would still be there in the third, which expects 0 for both dynamic textures.
            m_Device.GetBuiltinParamValues().texEnvs[index].words[0] = 0;
        }
        m_Data.lightmapsMode = c.mode;
        SetObjectLightmaps(m_Data, {c.baked, c.realtime}, m_Context, m_Device);
        EXPECT_EQ(c.lightmap, On(kKeywordLightmapOn)) << c.baked << " " << c.realtime;
        EXPECT_EQ(c.directional, On(kKeywordDirLightmapCombined)) << c.baked << " " << c.realtime;
        EXPECT_EQ(c.dynamic, On(kKeywordDynamicLightmapOn)) << c.baked << " " << c.realtime;
        EXPECT_EQ(c.colour, BoundTexture("zorva_Lightmap")) << c.baked;
        EXPECT_EQ(c.direction, BoundTexture("zorva_LightmapInd")) << c.baked;
        EXPECT_EQ(c.dynamicColour, BoundTexture("zorva_DynamicLightmap")) << c.realtime;
        EXPECT_EQ(c.dynamicDirection, BoundTexture("zorva_DynamicDirectionality")) << c.realtime;
    }
}
} // namespace
