// Materials drawing on the OpenGL ES device: a quad drawn after Material::SetPass, read back exactly from
// Mesa's headless 64 x 64 surface.

#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/UnitQuadGLES.h"

#include <array>
#include <cstring>
#include <memory>

namespace
{
using namespace materialtest;
typedef std::array<uint8_t, 4> Pixel;

const Pixel kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kMagenta = {255, 0, 255, 255};

// Owns a headless device and the quad's buffers for each test. Drawing goes in a fixed order:
// clear and set the matrices, apply the pass, draw the quad, then read a pixel.
class MaterialPixelTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        m_Gles = std::make_unique<GLESTestDevice>(64, 64);
        // A failure returns from SetUp with m_Device still null, which is why TearDown tests the
        // pointer before it deletes the buffers.
        ASSERT_TRUE(m_Gles->IsValid());
        m_Device = &m_Gles->Device();
        CreateUnitQuadGLES(*m_Device, m_Vertices, m_Indices, m_Declaration);
        CreateWhiteColoredQuadGLES(*m_Device, m_ColoredVertices, m_ColoredDeclaration);
    }
    void TearDown() override
    {
        // Materials and shaders go while the device that made their programs still exists.
        DestroyMaterialsAndShaders();
        if (m_Device != nullptr)
        {
            m_Device->DeleteBuffer(m_Vertices);
            m_Device->DeleteBuffer(m_Indices);
            m_Device->DeleteBuffer(m_ColoredVertices);
        }
        // Destroys the device, so it comes after the buffers made on it are deleted.
        m_Gles.reset();
        MaterialTest::TearDown();
    }

    // Clears, applies the pass through the material and draws the quad over the whole target.
    int32_t DrawWith(Material& material, bool colored = false, const ColorRGBAf& clear = ColorRGBAf(0, 0, 1, 1))
    {
        PrepareTarget(clear);
        Shader* shader = material.GetShader();
        // The pass is looked up in the shader's active subshader; with no shader the index is 0,
        // and SetPass is still called.
        const int32_t channels =
            material.SetPass(0, GetGlobalPassContext(), shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
        DrawQuad(colored);
        return channels;
    }
    // The same with shared data taken from a material earlier.
    void DrawWith(const SharedMaterialData& data, ShaderPass& pass)
    {
        PrepareTarget(ColorRGBAf(0, 0, 1, 1));
        // Draws with the values in the data handed in, whatever the material holds by now.
        ShaderPass::ApplyWithMaterialData(data, GetGlobalPassContext(), pass, nullptr);
        DrawQuad(false);
    }
    void PrepareTarget(const ColorRGBAf& clear)
    {
        m_Gles->ClearBackBuffer(clear);
        Matrix4x4f identity;
        identity.SetIdentity();
        // The projection first: the view-projection is formed when the view is set.
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
    }
    void DrawQuad(bool colored)
    {
        Matrix4x4f world;
        world.SetIdentity();
        // Scale 2 and offset -1 take the unit quad to the whole target: 0 becomes -1 and 1 becomes
        // 2 - 1 = 1. View and projection are identity, so these are clip coordinates already.
        world.Get(0, 0) = world.Get(1, 1) = 2.0f;
        world.Get(0, 3) = world.Get(1, 3) = -1.0f;
        m_Device->SetWorldMatrix(world);
        GfxBuffer* streams[1] = {colored ? m_ColoredVertices : m_Vertices};
        // Buffer, stride and declaration are chosen by the same flag and have to agree; a coloured
        // vertex is four bytes longer than a plain one.
        const uint32_t strides[1] = {colored ? 16u : 12u};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1,
                              colored ? m_ColoredDeclaration : m_Declaration);
    }
    Pixel Capture(int32_t x = 32, int32_t y = 32)
    {
        return ReadTargetPixel(*m_Device, x, y);
    }

    std::unique_ptr<GLESTestDevice> m_Gles;
    // Borrowed from m_Gles and not valid after it is reset.
    GfxDeviceGLES* m_Device = nullptr;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    GfxBuffer* m_ColoredVertices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    VertexDeclaration* m_ColoredDeclaration = nullptr;
};

TEST_F(MaterialPixelTest, APlayerDataShadersMaterialDrawsItsColourExactly)
{
    Material* material = New(LoadPlayerDataShader("Internal-Colored.shader"));
    ASSERT_TRUE(material->GetShader()->IsSupported());
    material->SetFloat(ID("_Cull"), 0.0f);
    material->SetColor(ID("_Color"), ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    DrawWith(*material, true);
    // Exact because the channels fall on whole bytes: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 =
    // 153. The two corners show that the quad covers the target.
    EXPECT_EQ((Pixel{51, 102, 153, 255}), Capture());
    EXPECT_EQ((Pixel{51, 102, 153, 255}), Capture(0, 0));
    EXPECT_EQ((Pixel{51, 102, 153, 255}), Capture(63, 63));

    // The blend factors come from the material's floats: the state is the one its hash names.
    material->SetColor(ID("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f));
    DrawWith(*material, true);
    const Pixel blended = Capture();
    // Half red over the blue clear colour gives 127.5 in both channels, which may land on either
    // neighbour, hence the tolerance of 1.
    EXPECT_NEAR(128, blended[0], 1);
    EXPECT_EQ(0, blended[1]);
    EXPECT_NEAR(128, blended[2], 1);
    material->SetFloat(ID("_SrcBlend"), 1.0f);
    material->SetFloat(ID("_DstBlend"), 0.0f);
    DrawWith(*material, true);
    // Factors 1 and 0 write the source as it is: full red, no blue from the clear colour, and
    // alpha 0.5 stored as 128.
    EXPECT_EQ((Pixel{255, 0, 0, 128}), Capture());
}

TEST_F(MaterialPixelTest, EnablingAKeywordSwitchesTheVariant)
{
    Material* material = New(Load(ColorShaderSource()));
    // The colour stays red for the whole test, so green can come just from the other variant.
    material->SetColor(ID("_Color"), ColorRGBAf(1, 0, 0, 1));
    DrawWith(*material);
    EXPECT_EQ(kRed, Capture());
    material->EnableKeyword("KEY_OTHER");
    DrawWith(*material);
    EXPECT_EQ(kGreen, Capture());
    // The context's own keywords are as they were after each pass.
    EXPECT_FALSE(
        GetGlobalPassContext().m_Keywords.IsEnabled(material->GetShader()->GetKeywordMaps().LookupIndex("KEY_OTHER")));
    material->DisableKeyword("KEY_OTHER");
    DrawWith(*material);
    EXPECT_EQ(kRed, Capture());
}

TEST_F(MaterialPixelTest, SharedDataTakenBeforeAChangeStillDrawsTheOldColour)
{
    Shader* shader = Load(ColorShaderSource());
    Material* material = New(shader);
    material->SetColor(ID("_Color"), ColorRGBAf(1, 0, 0, 1));
    // Holds a reference to the data as it is now. The colour set next must not show in it, so the
    // material can't write in place while someone else holds the data.
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    material->SetColor(ID("_Color"), ColorRGBAf(0, 1, 0, 1));
    ShaderPass& pass = *shader->GetShaderImpl()->GetActiveSubShader().GetPass(0);
    DrawWith(*held, pass);
    EXPECT_EQ(kRed, Capture());
    DrawWith(*material);
    EXPECT_EQ(kGreen, Capture());
    // Gives back the reference taken by AcquireSharedMaterialData.
    held->Release();
}

TEST_F(MaterialPixelTest, AfterItsShaderIsDestroyedAMaterialDrawsTheErrorShader)
{
    LoadErrorShader();
    Shader* shader = Load(ColorShaderSource());
    Material* material = New(shader);
    material->SetColor(ID("_Color"), ColorRGBAf(0, 1, 0, 1));
    DrawWith(*material);
    EXPECT_EQ(kGreen, Capture());
    // The fixture's list must not keep a pointer to the shader that the next line destroys.
    m_Shaders.clear();
    DeleteObjectAndUnregister(shader);
    // The material is not told about the deletion by the test; asking it for its shader is what
    // yields the error shader.
    EXPECT_EQ(Shader::GetErrorShader(), material->GetShader());
    DrawWith(*material);
    EXPECT_EQ(kMagenta, Capture());

    // A material that never had a shader draws it as well.
    Material* none = New(nullptr);
    DrawWith(*none);
    EXPECT_EQ(kMagenta, Capture());
}
} // namespace
