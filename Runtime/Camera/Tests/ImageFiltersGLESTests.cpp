// Blits on Mesa: the built-in copy of a texture into a render texture and into the back buffer as the final
// chain of a camera stack, read back in pixels; pass ranges and a missing blit shader.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScreenManager.h"

#include <array>
#include <memory>

namespace imagefilterstest
{
using namespace materialtest;
typedef std::array<uint8_t, 4> Pixel;

const Pixel kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255}, kWhite = {255, 255, 255, 255},
            kBlack = {0, 0, 0, 255};

class ImageFiltersGLESTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        m_Gles = std::make_unique<GLESTestDevice>(64, 64);
        ASSERT_TRUE(m_Gles->IsValid());
        m_Device = &m_Gles->Device();
        CreateRenderTextureMap();
        InitializeRenderBufferManager();
        ResolveStaticMeshVertexFormats();
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = 40;
        m_Screen.height = 30;
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        for (Object* object : m_Owned)
            DestroyObjectHighLevel(object);
        CleanupRenderBufferManager();
        ClearStaticMeshVertexFormats();
        DestroyMaterialsAndShaders();
        SetScreenManager(m_PreviousScreen);
        DestroyRenderTextureMap();
        m_Gles.reset();
        MaterialTest::TearDown();
    }
    void LoadBlitShader() { m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader")); }

    // Left column red (bottom) and green (top), right column blue and white; point-sampled, clamped.
    Texture2D& Checker()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Owned.push_back(texture);
        texture->GetSettings().m_FilterMode = kTexFilterNearest;
        texture->GetSettings().m_WrapU = texture->GetSettings().m_WrapV = kTexWrapClamp;
        EXPECT_TRUE(texture->InitTexture(2, 2, 4, 0)); // RGBA32
        texture->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
        texture->SetPixel(0, 0, 1, ColorRGBAf(0, 1, 0, 1));
        texture->SetPixel(0, 1, 0, ColorRGBAf(0, 0, 1, 1));
        texture->SetPixel(0, 1, 1, ColorRGBAf(1, 1, 1, 1));
        texture->Apply(false, false);
        return *texture;
    }
    RenderTexture& NewTarget(int32_t width, int32_t height)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        m_Owned.push_back(texture);
        texture->SetWidth(width);
        texture->SetHeight(height);
        return *texture;
    }
    Pixel Read(int32_t x, int32_t y)
    {
        Pixel pixel = {};
        EXPECT_TRUE(m_Device->CaptureScreenshot(RectInt(x, y, 1, 1), pixel.data()));
        return pixel;
    }
    void Clear(const ColorRGBAf& color) { m_Device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0); }
    Camera& MakeCamera(const ColorRGBAf& background, const Rectf& viewport)
    {
        GameObject& go = NewGameObject("cam");
        m_GameObjects.push_back(&go);
        Camera& camera = AddComponent<Camera>(go);
        camera.SetEnabled(false);
        camera.SetHDR(true);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(background);
        camera.SetNormalizedViewportRect(viewport);
        camera.SetEnabled(true);
        return camera;
    }

    std::unique_ptr<GLESTestDevice> m_Gles;
    GfxDeviceGLES* m_Device = nullptr;
    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    std::vector<Object*> m_Owned;
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(ImageFiltersGLESTest, BuiltinCopyOfAPointFilteredTextureFillsFourQuadrantsUprightOrFlipped)
{
    LoadBlitShader();
    Texture2D& checker = Checker();
    // The same texels seen through a texture stored upside down.
    LowerResBlitTexture* flipped = m_Screen.GetLowerResBlitTexture();
    ASSERT_NE(nullptr, flipped);
    m_Device->RegisterNativeTexture(flipped->GetTextureID(), m_Device->GetNativeTexturePointer(checker.GetTextureID()));
    flipped->SetSize(2, 2, true);

    struct Case
    {
        Texture* source;
        Pixel bottomLeft, topLeft, bottomRight, topRight;
    };
    const Case cases[] = {{&checker, kRed, kGreen, kBlue, kWhite}, {flipped, kGreen, kRed, kWhite, kBlue}};
    for (const Case& c : cases)
    {
        RenderTexture& target = NewTarget(64, 64);
        ImageFilters::BlitWithBuiltinMaterial(GetGlobalPassContext(), c.source, &target, -1, 0, Vector2f(1, 1),
                                              Vector2f(0, 0), ImageFilters::kBlitSetRenderTarget);
        ASSERT_TRUE(RenderTexture::SetActive(&target));
        // Both corners and the inner edge of every 32 x 32 quadrant.
        for (const auto& at : {std::array<int32_t, 2>{0, 0}, std::array<int32_t, 2>{31, 31}})
        {
            EXPECT_EQ(c.bottomLeft, Read(at[0], at[1]));
            EXPECT_EQ(c.topLeft, Read(at[0], 32 + at[1]));
            EXPECT_EQ(c.bottomRight, Read(32 + at[0], at[1]));
            EXPECT_EQ(c.topRight, Read(32 + at[0], 32 + at[1]));
        }
    }
    // Its clean-up lets go of the borrowed texture.
    DestroyObjectHighLevel(flipped);
}

TEST_F(ImageFiltersGLESTest, PassRangeIsCheckedAndMinusOneDrawsEveryPass)
{
    Material* twoPasses = New(Load("shader Test/Two\nsubshader\npass\nvariant color.glsl\npass\nvariant color.glsl\n"));
    twoPasses->SetName("two");
    Material* threePasses = New(Load("shader Test/Three\nsubshader\npass\nvariant color.glsl\npass\nvariant "
                                     "color.glsl\npass\nvariant color.glsl\n"));
    RenderTexture& target = NewTarget(8, 8);
    struct Case
    {
        Material* material;
        int32_t pass;
        int draws;
        int errors;
    };
    const Case cases[] = {{twoPasses, 3, 0, 1}, {twoPasses, -2, 0, 1}, {twoPasses, 1, 1, 0}, {threePasses, -1, 3, 0}};
    for (const Case& c : cases)
    {
        LogCapture log;
        GLCallCounter counter(m_Device->GetApi());
        ImageFilters::Blit(GetGlobalPassContext(), nullptr, &target, 0, c.material, c.pass,
                           ImageFilters::kBlitSetRenderTarget, -1, Vector2f(1, 1), Vector2f(0, 0));
        EXPECT_EQ(c.draws, counter.Count("glDrawElements") + counter.Count("glDrawArrays")) << c.pass;
        char message[128];
        std::snprintf(message, sizeof(message),
                      "Invalid pass number (%d) for Graphics.Blit (Material \"two\" with 2 passes)", c.pass);
        EXPECT_EQ(c.errors, log.Count(message)) << c.pass;
    }
}

TEST_F(ImageFiltersGLESTest, AMissingBlitShaderIsReportedAndNothingIsCopied)
{
    Texture2D& checker = Checker();
    RenderTexture& target = NewTarget(8, 8);
    ASSERT_TRUE(RenderTexture::SetActive(&target));
    Clear(ColorRGBAf(0, 0, 0, 1));
    LogCapture log;
    ImageFilters::BlitWithBuiltinMaterial(GetGlobalPassContext(), &checker, &target, -1, 0, Vector2f(1, 1),
                                          Vector2f(0, 0), ImageFilters::kBlitSetRenderTarget);
    EXPECT_EQ(1, log.Count("Unable to blit. Shader is not yet initialized!"));
    EXPECT_EQ(nullptr, ImageFilters::GetBlitMaterial(ImageFilters::kBlitMaterialCopy));
    ASSERT_TRUE(RenderTexture::SetActive(&target));
    EXPECT_EQ(kBlack, Read(1, 1));
}

TEST_F(ImageFiltersGLESTest, FinalChainCopiesTheIntermediateIntoTheCamerasPartOfTheBackBuffer)
{
    LoadBlitShader();
    // An HDR camera on the left half of the 40 x 30 screen renders into an intermediate of its pixel size.
    Camera& camera = MakeCamera(ColorRGBAf(1, 1, 0, 1), Rectf(0, 0, 0.5f, 1));
    RenderTexture::SetActive(nullptr);
    Clear(ColorRGBAf(0, 0, 0, 1));
    GetRenderManager().RenderCameras(0);
    // The picture is in the back buffer now, and the stack gave its intermediate back.
    EXPECT_EQ(nullptr, camera.GetCurrentTargetTexture());
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfType(TypeOf<RenderTexture>(), textures, true);
    ASSERT_EQ(1u, textures.size());
    EXPECT_EQ(20, static_cast<RenderTexture*>(textures[0])->GetWidth());
    EXPECT_EQ(30, static_cast<RenderTexture*>(textures[0])->GetHeight());
    RenderTexture::SetActive(nullptr);
    const Pixel yellow = {255, 255, 0, 255};
    EXPECT_EQ(yellow, Read(0, 0));
    EXPECT_EQ(yellow, Read(19, 29));
    EXPECT_EQ(kBlack, Read(20, 5));
    EXPECT_EQ(kBlack, Read(39, 29));
}
} // namespace imagefilterstest
