// The engine's built-in shaders of content/player/shaders, stored as the data builder stores them (with the
// blobs of both OpenGL ES platforms), read back, applied with ApplyPass on the OpenGL ES 3 and the OpenGL ES 2
// device, each drawing with its own platform's programs:
// colour read back exactly, depth and stencil through probe quads that test against them.

#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderDrawGLES.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"

#include <string>
#include <vector>

namespace
{
using namespace shadertest;
using shaderdraw::Pixel;

const Pixel kBuiltinBlue = {0, 0, 255, 255}, kBuiltinRed = {255, 0, 0, 255}, kBuiltinGreen = {0, 255, 0, 255},
            kBuiltinYellow = {255, 255, 0, 255};

// Run on the OpenGL ES 3 renderer (platform 9) and the OpenGL ES 2 one (platform 5).
class BuiltinShaderPixelTest : public ShaderDrawGLESTest, public testing::WithParamInterface<int32_t>
{
protected:
    int32_t Interface() const override { return GetParam(); }
    void SetUp() override
    {
        ShaderDrawGLESTest::SetUp();
        ASSERT_EQ(GetParam() == 2 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x, m_Device->GetRenderer());
        m_Sources.Glsl("green.glsl", SolidGlsl("0.0, 1.0, 0.0, 1.0"));
        m_Sources.Glsl("yellow.glsl", SolidGlsl("1.0, 1.0, 0.0, 1.0"));
        // Draws where the stored depth is farther than the probe.
        m_DepthProbe = Load(m_Sources.Build("shader Test/DepthProbe\nsubshader\npass\ncull 0\nztest 2\nzwrite 0\n"
                                            "variant green.glsl\n",
                                            DefaultShaderPlatformTargets()));
        // Draws where the stored stencil value is 5.
        m_StencilProbe = Load(m_Sources.Build("shader Test/StencilProbe\nsubshader\npass\ncull 0\nztest 8\n"
                                              "zwrite 0\nstencilRef 5\nstencilComp 3\nvariant yellow.glsl\n",
                                              DefaultShaderPlatformTargets()));
    }
    void TearDown() override
    {
        for (Shader* shader : m_Shaders)
            DeleteObjectAndUnregister(shader);
        m_Shaders.clear();
        ShaderDrawGLESTest::TearDown();
    }

    Shader* Load(BuiltShader built)
    {
        Shader* shader = LoadBuilt(built);
        m_Shaders.push_back(shader);
        EXPECT_TRUE(shader->IsSupported()) << shader->GetName();
        return shader;
    }
    // A built-in shader with the compiled programs of every platform the data builder stores.
    Shader* LoadBuiltin(const char* file)
    {
        BuiltShader built;
        std::string error;
        EXPECT_TRUE(BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/" + file,
                                        DefaultShaderPlatformTargets(), built, error))
            << error;
        return built.shader != nullptr ? Load(built) : nullptr;
    }
    ShaderPass& Pass(Shader& shader, int32_t index)
    {
        return *shader.GetShaderImpl()->GetActiveSubShader().GetPass(index);
    }
    // The material starts with the shader's defaults.
    void UseDefaultsOf(Shader& shader) { UseMaterial(shader.CreateDefaultPropertiesCopy(kMemTempAlloc)); }

    ShaderSourceFolder m_Sources;
    std::vector<Shader*> m_Shaders;
    Shader* m_DepthProbe = nullptr;
    Shader* m_StencilProbe = nullptr;
};

TEST_P(BuiltinShaderPixelTest, TheErrorShaderDrawsOpaqueMagenta)
{
    Shader* shader = LoadBuiltin("Internal-ErrorShader.shader");
    ASSERT_NE(nullptr, shader);
    EXPECT_STREQ("Hidden/InternalErrorShader", shader->GetName());
    DrawWith(Pass(*shader, 0), ColorRGBAf(0, 1, 0, 0));
    EXPECT_EQ((Pixel{255, 0, 255, 255}), Capture());
    EXPECT_EQ((Pixel{255, 0, 255, 255}), Capture(0, 63));
}

// Pass p of the clear shader writes colour for bit 0 of p, depth for bit 1 and stencil for bit 2; the depth
// is written whatever was stored (test always).
TEST_P(BuiltinShaderPixelTest, EachClearPassWritesTheBuffersItsNumberNames)
{
    Shader* shader = LoadBuiltin("Internal-Clear.shader");
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(8, shader->GetShaderImpl()->GetActiveSubShader().GetPassCount());
    UseDefaultsOf(*shader);
    const float red[4] = {1, 0, 0, 1};
    m_Material->SetVector(GetPropertyID("_Color"), red);
    m_Material->SetFloat(GetPropertyID("_Stencil"), 5.0f);
    for (int32_t p = 0; p < 8; ++p)
    {
        const bool color = (p & 1) != 0, depth = (p & 2) != 0, stencil = (p & 4) != 0;
        // Stored depth 0.25, nearer than the pass's quad at 0.5: only a pass that tests always draws.
        ClearTarget(ColorRGBAf(0, 0, 1, 1), 0.25f, 0);
        DrawQuad(Pass(*shader, p), 0.0f);
        const Pixel afterClear = color ? kBuiltinRed : kBuiltinBlue;
        EXPECT_EQ(afterClear, Capture()) << p;
        // A probe at depth 0.375 passes only where the pass wrote its 0.5.
        DrawQuad(Pass(*m_DepthProbe, 0), -0.25f);
        const Pixel afterDepth = depth ? kBuiltinGreen : afterClear;
        EXPECT_EQ(afterDepth, Capture()) << p;
        DrawQuad(Pass(*m_StencilProbe, 0), 0.0f);
        EXPECT_EQ(stencil ? kBuiltinYellow : afterDepth, Capture()) << p;
    }
}

TEST_P(BuiltinShaderPixelTest, TheGUITextureShaderDrawsItsTextureTimesTwiceTheVertexColour)
{
    Shader* shader = LoadBuiltin("Internal-GUITexture.shader");
    ASSERT_NE(nullptr, shader);
    UseDefaultsOf(*shader);
    m_Material->SetTextureWithID(GetPropertyID("_MainTex"), UploadTexture(1, 1, {200, 100, 60, 255}), 2, 0);
    struct Case
    {
        float tint[4];
        Pixel expected;
    };
    const Case cases[] = {
        // Half tints draw the texture as it is.
        {{0.5f, 0.5f, 0.5f, 0.5f}, {200, 100, 60, 255}},
        {{0.5f, 0.25f, 0.125f, 0.5f}, {200, 50, 15, 255}},
        // Half the alpha blends half of it over the blue target.
        {{0.5f, 0.5f, 0.5f, 0.25f}, {100, 50, 158, 255}},
    };
    for (const Case& c : cases)
    {
        SetQuadColor(c.tint[0], c.tint[1], c.tint[2], c.tint[3]);
        DrawWith(Pass(*shader, 0));
        const Pixel pixel = Capture();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.expected[i], pixel[i], 1) << i;
    }
}

TEST_P(BuiltinShaderPixelTest, BlitCopySamplesItsMainTexture)
{
    Shader* shader = LoadBuiltin("BlitCopy.shader");
    ASSERT_NE(nullptr, shader);
    UseDefaultsOf(*shader);
    // Rows from the bottom: red, green; blue, white.
    m_Material->SetTextureWithID(
        GetPropertyID("_MainTex"),
        UploadTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}), 2, 0);
    DrawWith(Pass(*shader, 0), ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(kBuiltinRed, Capture(16, 16));
    EXPECT_EQ(kBuiltinGreen, Capture(48, 16));
    EXPECT_EQ(kBuiltinBlue, Capture(16, 48));
    EXPECT_EQ((Pixel{255, 255, 255, 255}), Capture(48, 48));
}

TEST_P(BuiltinShaderPixelTest, TheColoredShaderTintsVertexColoursAndBlendsByItsProperties)
{
    Shader* shader = LoadBuiltin("Internal-Colored.shader");
    ASSERT_NE(nullptr, shader);
    UseDefaultsOf(*shader);
    SetQuadColor(1.0f, 0.2f, 0.6f, 1.0f);
    const float half[4] = {1, 1, 1, 0.5f};
    m_Material->SetVector(GetPropertyID("_Color"), half);
    // The culled face follows "_Cull": of front and back culling exactly one hides the one-sided quad.
    int drawn = 0;
    for (float cull : {1.0f, 2.0f})
    {
        m_Material->SetFloat(GetPropertyID("_Cull"), cull);
        DrawWith(Pass(*shader, 0));
        drawn += Capture() != kBuiltinBlue ? 1 : 0;
    }
    EXPECT_EQ(1, drawn);
    m_Material->SetFloat(GetPropertyID("_Cull"), 0.0f);
    // Alpha blending by the defaults: half of (255, 51, 153) over blue.
    DrawWith(Pass(*shader, 0));
    Pixel pixel = Capture();
    EXPECT_NEAR(128, pixel[0], 1);
    EXPECT_NEAR(26, pixel[1], 1);
    EXPECT_NEAR(204, pixel[2], 1);
    // Blend factors one and zero from the material: the colour as it is.
    m_Material->SetFloat(GetPropertyID("_SrcBlend"), 1.0f);
    m_Material->SetFloat(GetPropertyID("_DstBlend"), 0.0f);
    ShaderPass& pass = Pass(*shader, 0);
    pass.GetState().CacheStates(7, m_Material, &GetGlobalPassContext().m_Properties);
    DrawWith(pass, ColorRGBAf(0, 0, 1, 1), 7);
    pixel = Capture();
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(51, pixel[1]);
    EXPECT_EQ(153, pixel[2]);
}

TEST_P(BuiltinShaderPixelTest, StencilWriteMarksTheStencilAndLeavesTheColour)
{
    Shader* shader = LoadBuiltin("Internal-StencilWrite.shader");
    ASSERT_NE(nullptr, shader);
    UseDefaultsOf(*shader);
    for (float value : {1.0f, 5.0f})
    {
        m_Material->SetFloat(GetPropertyID("_Stencil"), value);
        DrawWith(Pass(*shader, 0));
        EXPECT_EQ(kBuiltinBlue, Capture());
        DrawQuad(Pass(*m_StencilProbe, 0), 0.0f);
        EXPECT_EQ(value == 5.0f ? kBuiltinYellow : kBuiltinBlue, Capture()) << value;
    }
}

INSTANTIATE_TEST_SUITE_P(OpenGLES, BuiltinShaderPixelTest, testing::Values(3, 2),
                         [](const testing::TestParamInfo<int32_t>& info) { return info.param == 2 ? "ES2" : "ES3"; });
} // namespace
