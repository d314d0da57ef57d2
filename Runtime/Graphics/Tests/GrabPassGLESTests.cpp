// Grab passes on Mesa: with a camera's storage the default texture is grabbed at every use and a named one once;
// without storage the current camera's rectangle is grabbed into a fresh texture, and nothing happens without a
// camera. A quad sampling the grab texture reads back what was drawn before the grab.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Tests/RenderTargetGLESTestSupport.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

namespace grabpasstest
{
using namespace materialtest;
using rendertargettest::Pixel;

// One string holds both stages, split by VERTEX and FRAGMENT. The texture name is spliced in
// twice, so "_Named" gives both "uniform sampler2D _Named;" and "texture(_Named, uv)". The
// object-space xy doubles as the texture coordinate, so a quad spanning 0 to 1 shows the whole
// texture.
inline std::string SampleGlsl(const char* texture)
{
    return std::string("#ifdef VERTEX\n"
                       "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                       "out highp vec2 uv;\n"
                       "void main() { uv = in_POSITION0.xy;\n"
                       "  gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "uniform sampler2D ") +
           texture + ";\nin highp vec2 uv;\nZORVA_FRAGMENT_OUTPUT\nvoid main() { ZORVA_FRAG_COLOR = texture(" +
           texture + ", uv); }\n#endif\n";
}

// Sampling draws into m_View rather than m_Target, so reading a result back does not disturb the
// picture that the next grab copies.
class GrabPassGLESTest : public rendertargettest::RenderTargetGLESTest
{
protected:
    void SetUp() override
    {
        RenderTargetGLESTest::SetUp();
        // The names given here are the ones the variant lines of the two sampling shaders refer
        // to, so the sources are registered before those shaders are loaded.
        m_Sources.Glsl("grab.glsl", SampleGlsl("_GrabTexture"));
        m_Sources.Glsl("named.glsl", SampleGlsl("_Named"));
        // Pass 0 names no texture and so grabs into the default one; pass 1 grabs into _Named. The
        // tests address them by these indices.
        m_Grabbing = Load("shader Test/GrabBoth\nsubshader\ngrabpass First\ngrabpass Second _Named\n");
        m_SampleDefault = New(Load("shader Test/SampleGrab\nsubshader\npass\ncull 0\nztest 8\nvariant grab.glsl\n"));
        m_SampleNamed = New(Load("shader Test/SampleNamed\nsubshader\npass\ncull 0\nztest 8\nvariant named.glsl\n"));
        m_Target = &Target(8, 8);
        m_View = &Target(8, 8);
        GameObject& go = NewGameObject("cam");
        m_GameObjects.push_back(&go);
        m_Camera = &AddComponent<Camera>(go);
        // The camera takes its extent from this 8 x 8 target, which is why the first test expects
        // the grab rectangle (0, 0, 8, 8).
        m_Camera->SetTargetTexture(m_Target);
    }
    void TearDown() override
    {
        // The second test ends with one grab texture still lent, so it is handed back here, before
        // the camera and the base fixture go.
        GrabPasses::ReleaseTemporaries();
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        RenderTargetGLESTest::TearDown();
    }
    ShaderPass& GrabPass(int32_t index) { return *m_Grabbing->GetShaderImpl()->GetActiveSubShader().GetPass(index); }
    // Draws onto the target: a clear stands for what was rendered before the grab.
    void Draw(const ColorRGBAf& color)
    {
        // Sampled may have left m_View as the render target, so the target is made active again
        // before the clear.
        RenderTexture::SetActive(m_Target);
        m_Device->Clear(kGfxClearColor, color, 1.0f, 0);
    }
    void Apply(ShaderPass& pass, GrabPassStorage* storage)
    {
        RenderTexture::SetActive(m_Target);
        // A null storage selects the path that grabs from the render manager's current camera.
        ShaderPass::ApplyPass(pass, 0, nullptr, GetGlobalPassContext(), nullptr, nullptr, storage);
    }
    // A quad sampling the grab texture over the view, read back at its centre.
    Pixel Sampled(Material* material)
    {
        // No source texture is passed, so the colour can only come from the texture property the
        // material's shader samples. The clears are uniform, so one pixel is enough and
        // orientation does not matter.
        ImageFilters::Blit(GetGlobalPassContext(), nullptr, m_View, 0, material, 0, ImageFilters::kBlitSetRenderTarget,
                           -1, Vector2f(1, 1), Vector2f(0, 0));
        return Read(*m_View, 4, 4);
    }

    Shader* m_Grabbing = nullptr;
    Material* m_SampleDefault = nullptr;
    Material* m_SampleNamed = nullptr;
    RenderTexture* m_Target = nullptr;
    RenderTexture* m_View = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(GrabPassGLESTest, WithACamerasStorageTheDefaultGrabsAtEveryUseAndANamedOneOnce)
{
    const Pixel red = {255, 0, 0, 255}, green = {0, 255, 0, 255};
    GrabPassStorage storage;
    GrabPasses::Prepare(storage, GrabPass(0), *m_Camera);
    GrabPasses::Prepare(storage, GrabPass(1), *m_Camera);
    // Preparing the _Named pass a second time must find the existing entry: three calls leave two
    // entries.
    GrabPasses::Prepare(storage, GrabPass(1), *m_Camera);
    ASSERT_EQ(2u, storage.GetCount());
    const GrabPassProperties* named = storage.Find(GetPropertyID("_Named"));
    ASSERT_NE(nullptr, named);
    EXPECT_STREQ("GrabPass Temp", named->texture->GetName());
    EXPECT_EQ(RectInt(0, 0, 8, 8), named->rect);

    Draw(ColorRGBAf(1, 0, 0, 1));
    Apply(GrabPass(0), &storage);
    Apply(GrabPass(1), &storage);
    EXPECT_EQ(red, Sampled(m_SampleDefault));
    // After red, the target turns green and both passes run again. The default texture is copied
    // anew and reads green, while _Named keeps the red of its first use.
    Draw(ColorRGBAf(0, 1, 0, 1));
    Apply(GrabPass(0), &storage);
    Apply(GrabPass(1), &storage);
    EXPECT_EQ(green, Sampled(m_SampleDefault)) << "the default texture grabs at every use";
    EXPECT_EQ(red, Sampled(m_SampleNamed)) << "a named texture grabs once";

    // Releasing must both unhook the texture from its property and return it to the pool, so the
    // lookup gives null and nothing stays lent.
    GrabPasses::ReleaseTemporaries();
    EXPECT_EQ(nullptr, GrabPasses::GetGrabTexture(GetPropertyID("_Named")));
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
}

TEST_F(GrabPassGLESTest, WithoutStorageTheCurrentCameraIsGrabbedAndWithoutACameraNothing)
{
    const int32_t grabTexture = GetPropertyID("_GrabTexture");
    Draw(ColorRGBAf(1, 0, 0, 1));
    // Neither a storage nor a current camera exists yet, so the pass must leave the property
    // without a texture and borrow nothing.
    Apply(GrabPass(0), nullptr);
    EXPECT_EQ(nullptr, GrabPasses::GetGrabTexture(grabTexture));
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());

    ASSERT_NE(nullptr, GetRenderManagerPtr());
    GetRenderManager().SetCurrentCamera(m_Camera);
    Apply(GrabPass(0), nullptr);
    RenderTexture* first = GrabPasses::GetGrabTexture(grabTexture);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), Sampled(m_SampleDefault));
    Draw(ColorRGBAf(0, 0, 1, 1));
    Apply(GrabPass(0), nullptr);
    EXPECT_EQ((Pixel{0, 0, 255, 255}), Sampled(m_SampleDefault));
    // Two grabs took place, yet one texture is lent: the second grab returned the red texture when
    // it replaced it with the blue one.
    EXPECT_EQ(1u, GetRenderBufferManager().GetTextures().GetLentCount()) << "the previous default went back";
    // The render manager must not keep pointing at m_Camera once TearDown destroys its game
    // object.
    GetRenderManager().SetCurrentCamera(nullptr);
}
} // namespace grabpasstest
