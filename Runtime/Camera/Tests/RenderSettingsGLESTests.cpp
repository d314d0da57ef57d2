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
        if (m_Target != nullptr)
            m_Device->DestroyRenderSurface(m_Target);
        if (m_Shader != nullptr)
            DeleteObjectAndUnregister(m_Shader);
        DestroyObjectHighLevel(m_Settings);
        ShaderDrawGLESTest::TearDown();
    }

    // Pixel 0 of a 2 x 1 float target shows zorva_AmbientSky, pixel 1 zorva_FogParams.
    std::array<std::array<float, 4>, 2> DrawGlobals()
    {
        if (m_Shader == nullptr)
        {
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
            m_TargetTexture = m_Device->CreateTextureID();
            m_Target = m_Device->CreateRenderColorSurface(m_TargetTexture, 2, 1, 1, 1, 2, kFormatRGBA32_SFloat, 0);
        }
        EXPECT_TRUE(m_Shader != nullptr && m_Shader->IsSupported());
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = m_Target;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        m_Device->SetRenderTargets(setup);
        m_Device->SetViewport(RectInt(0, 0, 2, 1));
        m_Device->Clear(kGfxClearColor, ColorRGBAf(-1, -1, -1, -1), 1.0f, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
        ShaderPass& pass = *m_Shader->GetShaderImpl()->GetActiveSubShader().GetPass(0);
        ShaderPass::ApplyPass(pass, 0, m_Material, GetGlobalPassContext(), nullptr, nullptr);
        Matrix4x4f world;
        world.SetIdentity();
        world.Get(0, 0) = world.Get(1, 1) = 2.0f;
        world.Get(0, 3) = world.Get(1, 3) = -1.0f;
        m_Device->SetWorldMatrix(world);
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {sizeof(shaderdraw::QuadVertex)};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);
        // The target's texture, read as floats through a framebuffer of its own.
        ApiGLES& api = m_Device->GetApi();
        FramebufferHandle framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(1, framebuffer);
        api.gl.glFramebufferTexture2D(
            GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
            uint32_t(reinterpret_cast<uintptr_t>(m_Device->GetNativeTexturePointer(m_TargetTexture))), 0);
        std::array<std::array<float, 4>, 2> pixels = {};
        api.gl.glReadPixels(0, 0, 2, 1, GL_RGBA, GL_FLOAT, pixels.data());
        EXPECT_EQ(GLenum(GL_NO_ERROR), api.gl.glGetError());
        api.DeleteFramebuffer(framebuffer, {0, kAnyNativeContext});
        return pixels;
    }

    ShaderSourceFolder m_Sources;
    Shader* m_Shader = nullptr;
    TextureID m_TargetTexture = 0;
    RenderSurfaceBase* m_Target = nullptr;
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
        m_Settings->SetupAmbient();
        m_Settings->SetFogEnabled(true);
        const auto pixels = DrawGlobals();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.ambient[size_t(i)], pixels[0][size_t(i)], 1e-6f) << "ambient " << i;
        const std::array<float, 4> fog = {0.25f * 1.2011224f, 0.25f * 1.4426950f, -0.01f, 1.1f};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(fog[size_t(i)], pixels[1][size_t(i)], 1e-6f) << "fog " << i;
    }
    // Fog switched off reaches the shader as zeros.
    m_Settings->SetFogEnabled(false);
    const auto off = DrawGlobals();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0.0f, off[1][size_t(i)]) << i;
}
} // namespace
