// The render settings' global shader state as a shader on Mesa sees it: a pass that writes the ambient sky
// colour and the fog parameters into a float target, read back as floats.

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderDrawGLES.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tests/Support/ColorSpaceScope.h"

#include <array>

namespace
{
using namespace shadertest;

// Compares the ambient and fog globals as a compiled shader receives them with values worked out
// separately. DrawGlobals builds the shader on its first call and keeps it in m_Shader, so a later
// difference between two draws comes from what the settings wrote in between. The settings
// therefore have to write their values before each draw.
class RenderSettingsGLESTest : public ShaderDrawGLESTest
{
protected:
    void SetUp() override
    {
        ShaderDrawGLESTest::SetUp();
        m_Settings = CreateObjectFromCode<RenderSettings>();
    }
    void TearDown() override
    {
        // A test that never drew has no shader to delete. The shader and the settings both go
        // before the base fixture is torn down.
        if (m_Shader != nullptr)
            DeleteObjectAndUnregister(m_Shader);
        DestroyObjectHighLevel(m_Settings);
        ShaderDrawGLESTest::TearDown();
    }

    // Pixel 0 of a 2 x 1 float target shows zorva_AmbientSky, pixel 1 zorva_FogParams.
    std::vector<std::array<float, 4>> DrawGlobals()
    {
        if (m_Shader == nullptr)
        {
            // Pixel centres lie at x = 0.5 and x = 1.5, so the comparison with 1.0 sends the sky
            // colour to the first pixel and the fog parameters to the second.
            m_Sources.Glsl("globals.glsl",
                           "#ifdef VERTEX\n"
                           "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                           "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                           "#endif\n"
                           "#ifdef FRAGMENT\n"
                           "uniform highp vec4 zorva_AmbientSky;\n"
                           "uniform highp vec4 zorva_FogParams;\n"
                           "ZORVA_FRAGMENT_OUTPUT\n"
                           "void main() { ZORVA_FRAG_COLOR = gl_FragCoord.x < 1.0 ? zorva_AmbientSky : "
                           "zorva_FogParams; }\n"
                           "#endif\n");
            m_Shader =
                LoadBuilt(m_Sources.Build("shader Test/Globals\nsubshader\npass\ncull 0\nvariant globals.glsl\n"));
        }
        EXPECT_TRUE(m_Shader != nullptr && m_Shader->IsSupported());
        return DrawFloatRow(*m_Shader->GetShaderImpl()->GetActiveSubShader().GetPass(0), 2);
    }

    ShaderSourceFolder m_Sources;
    Shader* m_Shader = nullptr;
    RenderSettings* m_Settings = nullptr;
};

TEST_F(RenderSettingsGLESTest, AShaderReadsTheAmbientAndFogValuesTheSettingsWrote)
{
    const ColorRGBAf sky(0.5f, 0.25f, 0.8f, 0.75f);
    m_Settings->SetAmbientColors(sky, ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
    m_Settings->SetFogMode(RenderSettings::kFogLinear);
    m_Settings->SetLinearFog(10, 110);
    m_Settings->SetFogDensity(0.25f);
    struct Case
    {
        int32_t colorSpace;
        std::array<float, 4> ambient;
    };
    // Independent values of the sRGB curve for 0.5, 0.25 and 0.8.
    const Case cases[] = {{1, {0.21404114f, 0.05087609f, 0.60382736f, 0.75f}}, {0, {0.5f, 0.25f, 0.8f, 0.75f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.colorSpace);
        ColorSpaceScope space(c.colorSpace);
        // The colour space scope must already be in place here, because the conversion happens
        // when the values are written. Alpha stays 0.75 in both cases, since only the three colour
        // channels are converted.
        m_Settings->SetupAmbient();
        m_Settings->SetFogEnabled(true);
        const auto pixels = DrawGlobals();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.ambient[size_t(i)], pixels[0][size_t(i)], 1e-6f) << "ambient " << i;
        // The first two components are the density 0.25 divided by sqrt(ln 2) and by ln 2. The
        // last two give the linear factor z * -1/(110 - 10) + 110/(110 - 10), which is 1 at
        // distance 10 and 0 at distance 110.
        const std::array<float, 4> fog = {0.25f * 1.2011224f, 0.25f * 1.4426950f, -0.01f, 1.1f};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(fog[size_t(i)], pixels[1][size_t(i)], 1e-6f) << "fog " << i;
    }
    // Fog switched off reaches the shader as zeros.
    m_Settings->SetFogEnabled(false);
    // No rebuild and no other setter runs before this draw, so the zeros come from
    // SetFogEnabled(false) alone.
    const auto off = DrawGlobals();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0.0f, off[1][size_t(i)]) << i;
}
} // namespace
