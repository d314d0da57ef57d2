// The text materials' padding, scale ratios and clipping test on materials of the shipped text shaders (and a
// plain shader without their properties).

#include "packages/text/Tests/TextAssetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

// Named, so that its using-declarations stay out of the global scope of a batched unit.
namespace shaderpropstest
{
using namespace Zorva::Text;
using ZorvaEngine::Material;
using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;

// Checks the numbers computed from material properties: how much padding a glyph quad needs, the
// scale ratios behind it, and whether clipping is on. Each test takes a new material from a shader
// found by name, sets properties and keywords on it, and calls the static helpers. Computing the
// padding of a distance-field material also writes its scale ratios back into the material, and
// the effects are then scaled by them. Keywords matter as much as values: glow and underlay add
// padding only when theirs is enabled, and another one fixes the ratios at 1.
class ShaderPropsTest : public texttest::TextAssetTest
{
protected:
    void SetUp() override
    {
        TextAssetTest::SetUp();
        Load(materialtest::ColorShaderSource());
        // Has a clip keyword but no clip rectangle property, so the clipping test can tell the two
        // conditions apart.
        Load("shader Test/KeywordsNoClipRect\nproperty _Color color 1 1 1 1\nsubshader\npass\n"
             "variant color.glsl\nvariant color.glsl ZORVA_TEXT_CLIP_SOFT\n");
        // The property ids are static values filled in here; the tests pass them to the materials,
        // so this has to run first.
        RGX_ShaderProps::InitPropertyIds();
    }
    // A distance-field material whose effects are all 0 and whose weights are 0.
    Material* Plain()
    {
        Material* material = MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName);
        for (int32_t id :
             {RGX_ShaderProps::PropFaceDilation, RGX_ShaderProps::PropOutlineWidth,
              RGX_ShaderProps::PropOutlineSoftness, RGX_ShaderProps::PropWeightRegular, RGX_ShaderProps::PropWeightBold,
              RGX_ShaderProps::PropGlowOffset, RGX_ShaderProps::PropGlowOuter, RGX_ShaderProps::PropUnderlayOffsetX,
              RGX_ShaderProps::PropUnderlayOffsetY, RGX_ShaderProps::PropUnderlayDilation,
              RGX_ShaderProps::PropUnderlaySoftness})
            material->SetFloat(id, 0.0f);
        // A spread of 10 gives round numbers: without weights each ratio is (10 - 1) / 10 = 0.9,
        // and an effect of 0.5 covers 5 units before scaling.
        material->SetFloat(RGX_ShaderProps::PropSpread, 10.0f);
        return material;
    }
    // An empty list gives an array of length 0, which the padding of several materials treats
    // differently from null.
    static Tarvik::Array<Material*>* ArrayOf(std::initializer_list<Material*> materials)
    {
        auto* array = Tarvik::Array<Material*>::New(int32_t(materials.size()));
        int32_t i = 0;
        for (Material* material : materials)
            (*array)[i++] = material;
        return array;
    }
};

TEST_F(ShaderPropsTest, TheShippedShadersAreFoundByNameAndCarryEveryProperty)
{
    ASSERT_NE(nullptr, RGX_ShaderProps::DistanceFieldShader());
    ASSERT_NE(nullptr, RGX_ShaderProps::BitmapShader());
    EXPECT_EQ(RGX_ShaderProps::DistanceFieldShader(), RGX_ShaderProps::DistanceFieldShader()) << "cached";
    Material* field = MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName);
    using P = RGX_ShaderProps;
    for (int32_t id :
         {P::PropAtlas,           P::PropFaceColor,         P::PropFaceDilation,     P::PropUnderlayOffsetX,
          P::PropUnderlayOffsetY, P::PropUnderlayDilation,  P::PropUnderlaySoftness, P::PropWeightRegular,
          P::PropWeightBold,      P::PropOutlineWidth,      P::PropOutlineSoftness,  P::PropOutlineColor,
          P::PropSpread,          P::PropPerspectiveFilter, P::PropAtlasWidth,       P::PropAtlasHeight,
          P::PropGlowOffset,      P::PropGlowOuter,         P::PropEnvMap,           P::PropEnvMatrix,
          P::PropEnvRotation,     P::PropClipRect,          P::PropClipSoftnessX,    P::PropClipSoftnessY,
          P::PropStencilRef,      P::PropStencilCompare,    P::PropRatioFace,        P::PropRatioGlow,
          P::PropRatioUnderlay})
        EXPECT_TRUE(field->HasProperty(id)) << id;
    EXPECT_FALSE(field->HasProperty(P::PropNameDepthTest)) << "the canvas pass's global decides until a text sets it";
    EXPECT_TRUE(field->HasProperty(P::PropNameCulling));
    // The two kinds of material are told apart by which property they have: the distance field has
    // a spread and no bitmap padding, the bitmap shader the reverse.
    EXPECT_FALSE(field->HasProperty(P::PropBitmapPadding)) << "a spread marks the distance-field material";
    Material* bitmap = MaterialOf(RGX_ShaderProps::kBitmapShaderName);
    EXPECT_TRUE(bitmap->HasProperty(P::PropBitmapPadding));
    EXPECT_FALSE(bitmap->HasProperty(P::PropSpread));
    EXPECT_TRUE(bitmap->HasProperty(P::PropClipRect));
    // Every keyword of the package is one the shaders know, so a material keeps it.
    for (Tarvik::String* keyword : {P::KwGlow, P::KwUnderlay, P::KwFixedRatios, P::KwClipA, P::KwClipB, P::KwClipC})
    {
        // A new material for each keyword, so the count of 1 below can come only from the keyword
        // just enabled.
        Material* m = MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName);
        m->EnableKeyword(keyword);
        ASSERT_EQ(1, m->get_shaderKeywords()->Length()) << keyword->ToUtf8();
    }
}

TEST_F(ShaderPropsTest, PaddingOfBitmapAndPlainMaterials)
{
    Material* none = MaterialOf("Test/Color");
    // With neither a spread nor a bitmap padding, only the extra padding is left: 4 when asked
    // for, otherwise 0.
    EXPECT_EQ(4.0f, RGX_ShaderProps::ComputePadding(none, true, false));
    EXPECT_EQ(0.0f, RGX_ShaderProps::ComputePadding(none, false, false));
    Material* bitmap = MaterialOf(RGX_ShaderProps::kBitmapShaderName);
    bitmap->SetFloat(RGX_ShaderProps::PropBitmapPadding, 3.7f);
    // A single material's result is cut to a whole number: 3.7 becomes 3, and 3.7 + 4 = 7.7
    // becomes 7.
    EXPECT_EQ(3.0f, RGX_ShaderProps::ComputePadding(bitmap, false, false));
    EXPECT_EQ(7.0f, RGX_ShaderProps::ComputePadding(bitmap, true, true));
    // The version for several materials keeps the fraction, so the same material gives 3.7 here.
    EXPECT_FLOAT_EQ(3.7f, RGX_ShaderProps::ComputePaddingForAll(ArrayOf({bitmap}), false, false));
    // The bitmap material gives 3.7 + 4 = 7.7; the plain one, worth 4 alone, does not change the
    // result.
    EXPECT_FLOAT_EQ(7.7f, RGX_ShaderProps::ComputePaddingForAll(ArrayOf({bitmap, none}), true, false));
    EXPECT_EQ(0.0f, RGX_ShaderProps::ComputePadding(nullptr, true, false));
    EXPECT_EQ(0.0f, RGX_ShaderProps::ComputePaddingForAll(nullptr, true, false));
    // Null gives 0, but an empty array raises, so callers must pass at least one material.
    EXPECT_EQ("IndexOutOfRangeException",
              Raised([&] { RGX_ShaderProps::ComputePaddingForAll(ArrayOf({}), false, false); }).first);
}

TEST_F(ShaderPropsTest, PaddingOfDistanceFieldMaterials)
{
    using P = RGX_ShaderProps;
    // One row: set changes a plain material, extra asks for extra padding, and padding is the
    // expected result. What names the row when it fails.
    struct Case
    {
        const char* what;
        std::function<void(Material*)> set;
        bool extra;
        float padding;
    };
    // Every expected value includes 1.25, which is all that remains when no effect is active.
    const Case cases[] = {
        {"all effects 0", [](Material*) {}, false, 1.25f},
        {"all effects 0, extra padding", [](Material*) {}, true, 10.0f + 1.25f},
        // Ratio A = (10 - 1) / (10 * max(1, 0.5)) = 0.9: the outline is 0.45 of the spread.
        {"outline", [](Material* m) { m->SetFloat(P::PropOutlineWidth, 0.5f); }, false, 4.5f + 1.25f},
        // Ratio B = 9 / (10 * 1) without weights; the glow counts only with its keyword.
        {"glow without keyword",
         [](Material* m)
         {
             m->SetFloat(P::PropGlowOffset, 0.5f);
             m->SetFloat(P::PropGlowOuter, 0.5f);
         },
         false, 1.25f},
        {"glow",
         [](Material* m)
         {
             // Offset and outer add up to 1, and the ratio of 0.9 over a spread of 10 makes that
             // 9, before the constant 1.25.
             m->SetFloat(P::PropGlowOffset, 0.5f);
             m->SetFloat(P::PropGlowOuter, 0.5f);
             m->EnableKeyword(P::KwGlow);
         },
         false, 0.9f * 10.0f + 1.25f},
        // Fixed ratios of 1: s = 0 + 0 + 0.5, sides (0.25, 0.5, 0.75, 0.5) over the uniform 0.1.
        {"scaled underlay",
         [](Material* m)
         {
             m->EnableKeyword(P::KwFixedRatios);
             m->EnableKeyword(P::KwUnderlay);
             m->SetFloat(P::PropOutlineWidth, 0.1f);
             m->SetFloat(P::PropUnderlayOffsetX, 0.25f);
             m->SetFloat(P::PropUnderlaySoftness, 0.5f);
         },
         false, 8.75f},
        {"underlay to the left and down",
         [](Material* m)
         {
             // Negative offsets widen the opposite sides: left is 0.5 + 0.125 = 0.625 and bottom
             // 0.5 + 0.25 = 0.75. The widest side counts, so 0.75 * 10 = 7.5.
             m->EnableKeyword(P::KwFixedRatios);
             m->EnableKeyword(P::KwUnderlay);
             m->SetFloat(P::PropUnderlayOffsetX, -0.125f);
             m->SetFloat(P::PropUnderlayOffsetY, -0.25f);
             m->SetFloat(P::PropUnderlaySoftness, 0.5f);
         },
         false, 7.5f + 1.25f},
        {"underlay without keyword", [](Material* m) { m->SetFloat(P::PropUnderlaySoftness, 0.5f); }, false, 1.25f},
    };
    for (const Case& c : cases)
    {
        // Keywords and written ratios stay in a material, so sharing one between rows would carry
        // one row's effects into the next.
        Material* material = Plain();
        c.set(material);
        EXPECT_NEAR(c.padding, RGX_ShaderProps::ComputePadding(material, c.extra, false), 1e-4f) << c.what;
    }
}

TEST_F(ShaderPropsTest, ScaleRatiosFollowTheSpreadUnlessFixed)
{
    using P = RGX_ShaderProps;
    Material* material = Plain();
    material->SetFloat(P::PropGlowOffset, 0.5f);
    material->SetFloat(P::PropGlowOuter, 0.5f);
    // A stale value that differs from any expected ratio, to show that the call below overwrites
    // it.
    material->SetFloat(P::PropRatioGlow, 7.0f);
    // Called only for its side effect on the three ratios; the padding it returns is not used.
    RGX_ShaderProps::ComputePadding(material, false, false);
    EXPECT_FLOAT_EQ(0.9f, material->GetFloat(P::PropRatioFace));
    EXPECT_FLOAT_EQ(0.9f, material->GetFloat(P::PropRatioGlow)) << "written without the glow keyword";
    EXPECT_FLOAT_EQ(0.9f, material->GetFloat(P::PropRatioUnderlay));
    // A weight thins the room left for glow and underlay: t = 0.25 * 0.8.
    material->SetFloat(P::PropWeightBold, 0.8f);
    RGX_ShaderProps::UpdateScaleRatios(material);
    // With t = 0.2 the room of 9 shrinks to 9 - 1.8 = 7.2, and over the spread of 10 the ratio is
    // 0.72.
    EXPECT_FLOAT_EQ((9.0f - 0.2f * 9.0f) / 10.0f, material->GetFloat(P::PropRatioGlow));

    material->EnableKeyword(P::KwFixedRatios);
    // The fixed ratios are written too: the 0.72 from before is replaced by 1, not merely ignored.
    RGX_ShaderProps::UpdateScaleRatios(material);
    for (int32_t id : {P::PropRatioFace, P::PropRatioGlow, P::PropRatioUnderlay})
        EXPECT_EQ(1.0f, material->GetFloat(id));
    // Unlike the padding, which is 0 for null, updating the ratios needs a material.
    EXPECT_EQ("NullReferenceException", Raised([] { RGX_ShaderProps::UpdateScaleRatios(nullptr); }).first);
}

TEST_F(ShaderPropsTest, ClippingNeedsTheRectangleAndOneClipKeyword)
{
    using P = RGX_ShaderProps;
    struct Case
    {
        const char* shader;
        Tarvik::String* keyword;
        bool clips;
    };
    // The glow row shows that not every keyword will do, and the last row that a clip keyword
    // without the rectangle is not enough. A null keyword leaves the material with none enabled.
    const Case cases[] = {
        {P::kDistanceFieldShaderName, nullptr, false},   {P::kDistanceFieldShaderName, P::KwClipA, true},
        {P::kDistanceFieldShaderName, P::KwClipB, true}, {P::kDistanceFieldShaderName, P::KwClipC, true},
        {P::kDistanceFieldShaderName, P::KwGlow, false}, {P::kBitmapShaderName, P::KwClipC, true},
        {"Test/KeywordsNoClipRect", P::KwClipA, false}};
    for (const Case& c : cases)
    {
        Material* material = MaterialOf(c.shader);
        if (c.keyword != nullptr)
            material->EnableKeyword(c.keyword);
        EXPECT_EQ(c.clips, RGX_ShaderProps::IsClippingEnabled(material))
            << c.shader << " " << (c.keyword ? c.keyword->ToUtf8() : "");
    }
    EXPECT_FALSE(RGX_ShaderProps::IsClippingEnabled(nullptr));
}
} // namespace shaderpropstest
