// The text package's shaders as the data builder stores them, drawn on the OpenGL ES 3 and the OpenGL ES 2
// device (Mesa), each with its own platform's programs, over a blue target: a quad across a 4 x 1 atlas whose alpha
// steps from inside the glyph (255) over the edge (128) to outside (0), read back texel by texel; the sprite shader
// over a 4 x 1 sheet of colours.

#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderDrawGLES.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace shadertest;
using shaderdraw::Pixel;

// Run on the OpenGL ES 3 interface (3) and the OpenGL ES 2 one (2).
class TextShaderPixelTest : public ShaderDrawGLESTest, public testing::WithParamInterface<int32_t>
{
protected:
    int32_t Interface() const override { return GetParam(); }
    void SetUp() override
    {
        ShaderDrawGLESTest::SetUp();
        ASSERT_EQ(GetParam() == 2 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x, m_Device->GetRenderer());
    }
    void TearDown() override
    {
        for (Shader* shader : m_Shaders)
            DeleteObjectAndUnregister(shader);
        m_Shaders.clear();
        ShaderDrawGLESTest::TearDown();
    }
    Shader* LoadText(const char* file)
    {
        BuiltShader built;
        std::string error;
        EXPECT_TRUE(BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/" + file,
                                        DefaultShaderPlatformTargets(), built, error))
            << error;
        if (built.shader == nullptr)
            return nullptr;
        Shader* shader = LoadBuilt(built);
        m_Shaders.push_back(shader);
        EXPECT_TRUE(shader->IsSupported()) << file;
        UseMaterial(shader->CreateDefaultPropertiesCopy(kMemTempAlloc));
        // Alpha in the atlas: inside, on the edge, outside, outside.
        m_Material->SetTextureWithID(GetPropertyID("_MainTex"),
                                     UploadTexture(4, 1, {0, 0, 0, 255, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0}), 2, 0);
        const float red[4] = {1, 0, 0, 1};
        m_Material->SetVector(GetPropertyID("_FaceColor"), red);
        return shader;
    }
    ShaderPass& Pass(Shader& shader) { return *shader.GetShaderImpl()->GetActiveSubShader().GetPass(0); }
    void SetFloat(const char* name, float value) { m_Material->SetFloat(GetPropertyID(name), value); }
    // The pixels over the four texels.
    std::vector<Pixel> Row()
    {
        std::vector<Pixel> row;
        for (int32_t x : {8, 24, 40, 56})
            row.push_back(Capture(x, 32));
        return row;
    }

    std::vector<Shader*> m_Shaders;
};

const Pixel kBlue = {0, 0, 255, 255}, kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255};

TEST_P(TextShaderPixelTest, TheDistanceFieldFaceAndOutlineFollowTheEdge)
{
    Shader* shader = LoadText("ZorvaText-DistanceField.shader");
    ASSERT_NE(nullptr, shader);
    for (const char* name : {"_WeightRegular", "_WeightBold", "_FaceDilate", "_OutlineSoftness"})
        SetFloat(name, 0.0f);
    SetFloat("_RatioFace", 1.0f);
    SetFloat("_Spread", 5.0f);
    DrawWith(Pass(*shader));
    std::vector<Pixel> row = Row();
    EXPECT_EQ(kRed, row[0]);
    // Half covered on the edge: red half over blue.
    EXPECT_NEAR(128, row[1][0], 8);
    EXPECT_NEAR(127, row[1][2], 8);
    EXPECT_EQ(kBlue, row[2]);

    // An outline of half the spread turns the edge into outline colour and keeps the inside.
    const float green[4] = {0, 1, 0, 1};
    m_Material->SetVector(GetPropertyID("_OutlineColor"), green);
    SetFloat("_OutlineWidth", 0.5f);
    DrawWith(Pass(*shader));
    row = Row();
    EXPECT_EQ(kRed, row[0]);
    EXPECT_EQ(kGreen, row[1]);
    EXPECT_EQ(kBlue, row[2]);

    // Dilating the face covers the outside as well.
    SetFloat("_OutlineWidth", 0.0f);
    SetFloat("_FaceDilate", 2.0f);
    DrawWith(Pass(*shader));
    row = Row();
    EXPECT_EQ(kRed, row[2]);

    // The underlay and the glow lie behind the face: grown over the outside they show there.
    SetFloat("_FaceDilate", 0.0f);
    for (const char* keyword : {"ZORVA_TEXT_UNDERLAY", "ZORVA_TEXT_GLOW"})
    {
        m_Material->SetVector(GetPropertyID("_UnderlayColor"), green);
        m_Material->SetVector(GetPropertyID("_GlowColor"), green);
        for (const char* name : {"_UnderlayOffsetX", "_UnderlayOffsetY", "_UnderlaySoftness", "_GlowOffset"})
            SetFloat(name, 0.0f);
        SetFloat("_RatioUnderlay", 1.0f);
        SetFloat("_RatioGlow", 1.0f);
        SetFloat("_UnderlayDilate", 2.0f);
        SetFloat("_GlowOuter", 2.0f);
        ShaderKeywordSet& keywords = GetGlobalPassContext().m_Keywords;
        const int index = shader->GetKeywordMaps().LookupIndex(keyword);
        keywords.Enable(index);
        DrawWith(Pass(*shader));
        row = Row();
        keywords.Disable(index);
        EXPECT_EQ(kRed, row[0]) << keyword;
        EXPECT_LT(row[3][2], 128) << keyword << ": blue mostly covered";
        EXPECT_GT(row[3][1], 100) << keyword;
    }
}

TEST_P(TextShaderPixelTest, ClipKeywordsCutAtTheClipRectangle)
{
    for (const char* file : {"ZorvaText-DistanceField.shader", "ZorvaText-Bitmap.shader"})
    {
        Shader* shader = LoadText(file);
        ASSERT_NE(nullptr, shader);
        SetFloat("_WeightRegular", 0.0f);
        SetFloat("_RatioFace", 1.0f);
        SetFloat("_FaceDilate", 0.0f);
        // The quad's object space runs 0..1: keep its left quarter.
        const float clip[4] = {0, 0, 0.25f, 1};
        m_Material->SetVector(GetPropertyID("_ClipRect"), clip);
        DrawWith(Pass(*shader));
        EXPECT_EQ(kRed, Row()[0]) << file;
        ShaderKeywordSet& keywords = GetGlobalPassContext().m_Keywords;
        const int index = shader->GetKeywordMaps().LookupIndex("ZORVA_TEXT_CLIP_RECT");
        keywords.Enable(index);
        m_Material->SetTextureWithID(GetPropertyID("_MainTex"),
                                     UploadTexture(4, 1, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}), 2,
                                     0);
        DrawWith(Pass(*shader));
        const std::vector<Pixel> row = Row();
        keywords.Disable(index);
        EXPECT_EQ(kRed, row[0]) << file;
        EXPECT_EQ(kBlue, row[1]) << file;
        EXPECT_EQ(kBlue, row[3]) << file;
    }
}

TEST_P(TextShaderPixelTest, TheBitmapShaderDrawsCoverageInFaceColour)
{
    Shader* shader = LoadText("ZorvaText-Bitmap.shader");
    ASSERT_NE(nullptr, shader);
    SetQuadColor(1, 1, 1, 1);
    DrawWith(Pass(*shader));
    const std::vector<Pixel> row = Row();
    EXPECT_EQ(kRed, row[0]);
    EXPECT_NEAR(128, row[1][0], 2);
    EXPECT_NEAR(127, row[1][2], 2);
    EXPECT_EQ(kBlue, row[2]);
}

TEST_P(TextShaderPixelTest, TheSpriteShaderDrawsTheSheetTintedByTheVertexColour)
{
    Shader* shader = LoadText("ZorvaText-Sprite.shader");
    ASSERT_NE(nullptr, shader);
    // Opaque red, opaque white, half-covered green, clear.
    m_Material->SetTextureWithID(
        GetPropertyID("_MainTex"),
        UploadTexture(4, 1, {255, 0, 0, 255, 255, 255, 255, 255, 0, 255, 0, 128, 255, 255, 255, 0}), 2, 0);
    SetQuadColor(1, 1, 1, 1);
    DrawWith(Pass(*shader));
    std::vector<Pixel> row = Row();
    EXPECT_EQ(kRed, row[0]);
    EXPECT_EQ((Pixel{255, 255, 255, 255}), row[1]);
    EXPECT_NEAR(128, row[2][1], 2);
    EXPECT_NEAR(127, row[2][2], 2);
    EXPECT_EQ(kBlue, row[3]);
    // A tint multiplies the sheet: white under a green tint shows green.
    SetQuadColor(0, 1, 0, 1);
    DrawWith(Pass(*shader));
    row = Row();
    EXPECT_EQ(kGreen, row[1]);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), row[0]) << "opaque red under a green tint is opaque black";
}

// Texts on an overlay canvas draw over whatever depth the frame holds, and texts in a camera's canvas are hidden
// behind nearer depth: the shaders take the canvas pass's global depth test unless a material sets its own.
TEST_P(TextShaderPixelTest, TheDepthTestIsTheCanvasPassesUnlessTheMaterialSetsItsOwn)
{
    const int32_t depthTest = GetPropertyID("zorva_GUIZTestMode");
    struct Case
    {
        float global;
        float own; // 0: the material sets none
        bool drawn;
    };
    const Case cases[] = {{8, 0, true}, {4, 0, false}, {4, 8, true}, {8, 4, false}};
    for (const char* file : {"ZorvaText-DistanceField.shader", "ZorvaText-Bitmap.shader", "ZorvaText-Sprite.shader"})
        for (const Case& c : cases)
        {
            Shader* shader = LoadText(file);
            ASSERT_NE(nullptr, shader);
            SetFloat("_WeightRegular", 0.0f);
            SetFloat("_RatioFace", 1.0f);
            SetFloat("_FaceDilate", 0.0f);
            SetQuadColor(1, 1, 1, 1);
            GetGlobalPassContext().m_Properties.SetFloat(depthTest, c.global);
            if (c.own != 0)
                m_Material->SetFloat(depthTest, c.own);
            // Everything nearer than the quad (at depth 0.5) is already drawn.
            ClearTarget(ColorRGBAf(0, 0, 1, 1), 0.0f);
            DrawQuad(Pass(*shader));
            const Pixel inside = Row()[0];
            if (c.drawn)
                EXPECT_NE(kBlue, inside) << file << " global " << c.global << " own " << c.own;
            else
                EXPECT_EQ(kBlue, inside) << file << " global " << c.global << " own " << c.own;
        }
}

INSTANTIATE_TEST_SUITE_P(OpenGLES, TextShaderPixelTest, testing::Values(3, 2),
                         [](const testing::TestParamInfo<int32_t>& info) { return info.param == 2 ? "ES2" : "ES3"; });
} // namespace
