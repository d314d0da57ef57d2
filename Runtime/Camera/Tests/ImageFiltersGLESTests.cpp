// Blits on Mesa: the built-in copy of a texture into a render texture and into the back buffer as the final
// chain of a camera stack, read back in pixels; pass ranges and a missing blit shader.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraGLESTestSupport.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/LogCapture.h"

#include <array>

namespace imagefilterstest
{
using namespace cameraglestest;

const Pixel kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255}, kWhite = {255, 255, 255, 255},
            kBlack = {0, 0, 0, 255};

class ImageFiltersGLESTest : public CameraGLESTest
{
protected:
    ImageFiltersGLESTest() : CameraGLESTest(40, 30) {}
    void LoadBlitShader() { m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader")); }

    // Left column red (bottom) and green (top), right column blue and white; point-sampled, clamped.
    Texture2D& Checker()
    {
        Texture2D* texture = Own(CreateObjectFromCode<Texture2D>());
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
    // The checker's texels seen through a texture stored upside down; destroyed by the caller.
    LowerResBlitTexture* UpsideDown(Texture2D& checker)
    {
        LowerResBlitTexture* flipped = m_Screen.GetLowerResBlitTexture();
        EXPECT_NE(nullptr, flipped);
        if (flipped == nullptr)
            return nullptr;
        m_Device->RegisterNativeTexture(flipped->GetTextureID(),
                                        m_Device->GetNativeTexturePointer(checker.GetTextureID()));
        flipped->SetSize(2, 2, true);
        return flipped;
    }
    // The four quadrants a copy of the checker shows, upright and through the upside-down texture.
    struct QuadrantCase
    {
        Texture* source;
        Pixel bottomLeft, topLeft, bottomRight, topRight;
    };
    static std::array<QuadrantCase, 2> QuadrantCases(Texture2D& checker, Texture* flipped)
    {
        return {{{&checker, kRed, kGreen, kBlue, kWhite}, {flipped, kGreen, kRed, kWhite, kBlue}}};
    }
    RenderTexture& NewTarget(int32_t width, int32_t height)
    {
        RenderTexture* texture = Own(CreateObjectFromCode<RenderTexture>());
        texture->SetWidth(width);
        texture->SetHeight(height);
        return *texture;
    }
    void Clear(const ColorRGBAf& color) { m_Device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0); }
    Camera& MakeCamera(const ColorRGBAf& background, const Rectf& viewport)
    {
        Camera& camera = AddComponent<Camera>(NewTracked("cam"));
        camera.SetEnabled(false);
        camera.SetHDR(true);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(background);
        camera.SetNormalizedViewportRect(viewport);
        camera.SetEnabled(true);
        return camera;
    }
};

TEST_F(ImageFiltersGLESTest, BuiltinCopyOfAPointFilteredTextureFillsFourQuadrantsUprightOrFlipped)
{
    LoadBlitShader();
    Texture2D& checker = Checker();
    LowerResBlitTexture* flipped = UpsideDown(checker);
    ASSERT_NE(nullptr, flipped);
    for (const QuadrantCase& c : QuadrantCases(checker, flipped))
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

// While the back buffer's drawing is discarded, so is that into the intermediate of a stack that ends there:
// the intermediate keeps what it had, and the back buffer too. Once drawn again, both show the camera, and the
// pool's texture goes back unmarked. A read of the back buffer while it is discarded is reported, once; a read of
// a render texture is not.
TEST_F(ImageFiltersGLESTest, AnIntermediateThatOnlyFeedsTheBackBufferIsDiscardedWithIt)
{
    LoadBlitShader();
    MakeCamera(ColorRGBAf(1, 1, 0, 1), Rectf(0, 0, 0.5f, 1));
    const Pixel yellow = {255, 255, 0, 255};
    for (const bool discarded : {true, false})
    {
        RenderTexture::SetActive(nullptr);
        Clear(ColorRGBAf(0, 0, 0, 1));
        m_Device->SetBackBufferDrawingDiscarded(discarded);
        GetRenderManager().RenderCameras(0);
        dynamic_array<Object*> textures(kMemTempAlloc);
        FindObjectsOfType(TypeOf<RenderTexture>(), textures, true);
        ASSERT_EQ(1u, textures.size());
        RenderTexture& intermediate = *static_cast<RenderTexture*>(textures[0]);
        RenderTexture::SetActive(&intermediate);
        Read(0, 0);
        EXPECT_FALSE(m_Device->TakeDiscardedBackBufferRead()) << "a render texture, discarded " << discarded;
        RenderTexture::SetActive(nullptr);
        Read(0, 0);
        EXPECT_EQ(discarded, m_Device->TakeDiscardedBackBufferRead()) << "the back buffer, discarded " << discarded;
        EXPECT_FALSE(m_Device->TakeDiscardedBackBufferRead());
        m_Device->SetBackBufferDrawingDiscarded(false);
        for (const RenderSurfaceBase* surface : {intermediate.GetColorSurface(), intermediate.GetDepthSurface()})
            EXPECT_TRUE(surface == nullptr || (surface->flags & kSurfaceFeedsOnlyBackBuffer) == 0);
        RenderTexture::SetActive(&intermediate);
        EXPECT_EQ(!discarded, Read(0, 0) == yellow) << "intermediate, discarded " << discarded;
        RenderTexture::SetActive(nullptr);
        EXPECT_EQ(discarded ? kBlack : yellow, Read(0, 0)) << "back buffer, discarded " << discarded;
    }
}

// Invalidated colour attachments turn magenta at once, as undefined contents may: a drawing that is
// invalidated after it was made shows, however late the driver would otherwise have dropped it.
class DestructiveInvalidate
{
public:
    explicit DestructiveInvalidate(ApiGLES& api) : m_Api(api), m_Saved(api.gl.glInvalidateFramebuffer)
    {
        s_Api = &api;
        s_Real = m_Saved;
        api.gl.glInvalidateFramebuffer = &Invalidate;
    }
    ~DestructiveInvalidate()
    {
        m_Api.gl.glInvalidateFramebuffer = m_Saved;
        s_Api = nullptr;
    }
    DestructiveInvalidate(const DestructiveInvalidate&) = delete;
    DestructiveInvalidate& operator=(const DestructiveInvalidate&) = delete;

private:
    static void GL_APIENTRY Invalidate(GLenum target, GLsizei count, const GLenum* attachments)
    {
        s_Real(target, count, attachments);
        bool color = false;
        for (GLsizei i = 0; i < count; ++i)
            color |= attachments[i] == GL_COLOR || attachments[i] == GL_COLOR_ATTACHMENT0;
        if (!color)
            return;
        // The device caches these states: each goes back as it was.
        const GLESEntryPoints& gl = s_Api->gl;
        GLint clear[4] = {}, mask[4] = {};
        gl.glGetIntegerv(GL_COLOR_CLEAR_VALUE, clear);
        gl.glGetIntegerv(GL_COLOR_WRITEMASK, mask);
        const GLboolean scissor = gl.glIsEnabled(GL_SCISSOR_TEST);
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glClearColor(1, 0, 1, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        auto unit = [](GLint v) { return float(double(v) / 2147483647.0); };
        gl.glClearColor(unit(clear[0]), unit(clear[1]), unit(clear[2]), unit(clear[3]));
        gl.glColorMask(GLboolean(mask[0]), GLboolean(mask[1]), GLboolean(mask[2]), GLboolean(mask[3]));
        if (scissor)
            gl.glEnable(GL_SCISSOR_TEST);
    }

    ApiGLES& m_Api;
    PFNGLINVALIDATEFRAMEBUFFERPROC m_Saved;
    static inline ApiGLES* s_Api = nullptr;
    static inline PFNGLINVALIDATEFRAMEBUFFERPROC s_Real = nullptr;
};

TEST_F(ImageFiltersGLESTest, AnHDRCameraFillsItsLDRTargetTextureThroughTheFinalCopy)
{
    LoadBlitShader();
    DestructiveInvalidate invalidate(m_Device->GetApi());
    // The camera draws into a float intermediate; the stack's last copy brings it into the 8-bit target.
    struct Case
    {
        Rectf viewport;
        bool standalone;
    };
    const Case cases[] = {{Rectf(0, 0, 1, 1), false}, {Rectf(0, 0, 1, 1), true}, {Rectf(0, 0, 0.5f, 1), false}};
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 1, 1, 1), c.viewport);
        RenderTexture& target = NewTarget(16, 8);
        ASSERT_TRUE(target.Create());
        ASSERT_TRUE(RenderTexture::SetActive(&target));
        Clear(ColorRGBAf(0, 0, 0, 1));
        camera.SetTargetTexture(&target);
        if (c.standalone)
            camera.StandaloneRenderDefault(0, nullptr, "");
        else
            GetRenderManager().RenderOffscreenCameras();
        camera.SetEnabled(false);
        // Leaving the target stores it (or drops what it was told to drop).
        RenderTexture::SetActive(nullptr);
        ASSERT_TRUE(RenderTexture::SetActive(&target));
        const Pixel cyan = {0, 255, 255, 255};
        const int32_t right = c.viewport.width < 1 ? 7 : 15;
        EXPECT_EQ(cyan, Read(0, 0)) << c.standalone;
        EXPECT_EQ(cyan, Read(right, 7)) << c.standalone;
        if (right == 7)
        {
            EXPECT_EQ(kBlack, Read(8, 4));
        }
        EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
    }
}
TEST_F(ImageFiltersGLESTest, ACameraThatKeepsWhatIsUnderItStartsFromTheFinalTargetsPixels)
{
    LoadBlitShader();
    // Blue everywhere, then red over the top half, each clearing; then a camera over the left half between a
    // quarter and three quarters up that clears no colour and draws nothing. Each renders through an
    // intermediate of its own, which the final copy puts in the camera's place: the pixels under the last
    // camera must still be blue below the middle and red above, as beside it.
    struct Case
    {
        bool hdr;
        bool toTexture;
        uint32_t clearFlags;
    };
    const Case cases[] = {{true, false, Camera::kDepthOnly},
                          {true, true, Camera::kDontClear},
                          // Not HDR: the intermediate has the back buffer's format and takes its pixels directly.
                          {false, false, Camera::kDepthOnly}};
    for (const Case& c : cases)
    {
        RenderTexture* target = nullptr;
        if (c.toTexture)
        {
            target = &NewTarget(16, 8);
            ASSERT_TRUE(target->Create());
        }
        Camera& blue = MakeCamera(ColorRGBAf(0, 0, 1, 1), Rectf(0, 0, 1, 1));
        Camera& red = MakeCamera(ColorRGBAf(1, 0, 0, 1), Rectf(0, 0.5f, 1, 0.5f));
        Camera& keeps = MakeCamera(ColorRGBAf(0, 1, 0, 1), Rectf(0, 0.25f, 0.5f, 0.5f));
        keeps.SetClearFlags(c.clearFlags);
        float depth = 0;
        for (Camera* camera : {&blue, &red, &keeps})
        {
            camera->SetDepth(depth++);
            camera->SetHDR(c.hdr);
            camera->SetForceIntoRT(!c.hdr);
            camera->SetTargetTexture(target);
        }
        if (c.toTexture)
            GetRenderManager().RenderOffscreenCameras();
        else
            GetRenderManager().RenderCameras(0);
        for (Camera* camera : {&blue, &red, &keeps})
            camera->SetEnabled(false);
        EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());

        ASSERT_TRUE(RenderTexture::SetActive(target));
        const int32_t width = c.toTexture ? 16 : 40, height = c.toTexture ? 8 : 30;
        const int32_t below = height / 2 - 2, above = height / 2 + 1;
        for (int32_t x : {1, width / 2 - 1, width - 2})
        {
            EXPECT_EQ(kBlue, Read(x, below)) << c.hdr << c.toTexture << " at " << x;
            EXPECT_EQ(kRed, Read(x, above)) << c.hdr << c.toTexture << " at " << x;
        }
    }
}
} // namespace imagefilterstest

namespace imageeffectstest
{
using namespace imagefilterstest;

// What each effect saw: its component, source, destination and the temporaries lent at the time.
struct EffectCall
{
    Object* target;
    RenderTexture* source;
    RenderTexture* destination;
    size_t lent;
};
std::vector<EffectCall> s_Calls;

void Record(Object* target, RenderTexture* source, RenderTexture* destination)
{
    s_Calls.push_back({target, source, destination, GetRenderBufferManager().GetTextures().GetLentCount()});
}
// Fills its destination with red.
void PaintRed(Object* target, RenderTexture* source, RenderTexture* destination)
{
    Record(target, source, destination);
    RenderTexture::SetActive(destination);
    GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
}
// Copies its source.
void Copy(Object* target, RenderTexture* source, RenderTexture* destination)
{
    Record(target, source, destination);
    ImageFilters::BlitWithBuiltinMaterial(GetGlobalPassContext(), source, destination, -1, 0, Vector2f(1, 1),
                                          Vector2f(0, 0), ImageFilters::kBlitSetRenderTarget);
}

class ImageEffectsGLESTest : public ImageFiltersGLESTest
{
protected:
    void SetUp() override
    {
        ImageFiltersGLESTest::SetUp();
        s_Calls.clear();
    }
    static ImageFilter Effect(Object* target, ImageFilterCallback callback, int32_t event = ImageFilter::kEventDefault)
    {
        ImageFilter filter;
        filter.target = target;
        filter.callback = callback;
        filter.event = event;
        return filter;
    }
    Component& AddTarget(GameObject& go) { return AddComponent<MeshFilter>(go); }
    RenderTexture& Filled(int32_t size, const ColorRGBAf& color)
    {
        RenderTexture& texture = NewTarget(size, size);
        EXPECT_TRUE(RenderTexture::SetActive(&texture));
        Clear(color);
        return texture;
    }
    Pixel ReadFrom(RenderTexture* texture, int32_t x, int32_t y)
    {
        EXPECT_TRUE(RenderTexture::SetActive(texture));
        return Read(x, y);
    }
};

TEST_F(ImageEffectsGLESTest, RecordsKeepEventThenComponentOrderAndAnEqualRecordOnce)
{
    GameObject& go = NewTracked("effects");
    Component& first = AddTarget(go);
    Component& second = AddTarget(go);
    ASSERT_LT(go.GetComponentIndex(&first), go.GetComponentIndex(&second));
    ImageFilters filters;
    filters.AddImageFilter(Effect(&second, &Copy, ImageFilter::kEventAfterScale));
    filters.AddImageFilter(Effect(&second, &PaintRed));
    filters.AddImageFilter(Effect(&first, &PaintRed));
    filters.AddImageFilter(Effect(&first, &Copy));
    filters.AddImageFilter(Effect(&first, &Record, ImageFilter::kEventOpaque));
    // The same record again moves to the end of its equals instead of running twice.
    ImageFilter again = Effect(&first, &PaintRed);
    again.usesCommandBuffer = true;
    filters.AddImageFilter(again);

    struct Want
    {
        Object* target;
        ImageFilterCallback callback;
    };
    const Want order[] = {{&first, &Copy}, {&first, &PaintRed}, {&second, &PaintRed}, {&second, &Copy}};
    ASSERT_EQ(4u, filters.GetFilters().size());
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(order[i].target, filters.GetFilters()[i].target) << i;
        EXPECT_EQ(order[i].callback, filters.GetFilters()[i].callback) << i;
    }
    ASSERT_EQ(1u, filters.GetOpaqueFilters().size());
    EXPECT_EQ(1, filters.GetCommandBufferFilterCount());

    filters.RemoveImageFilter(&first, &PaintRed);
    EXPECT_EQ(3u, filters.GetFilters().size());
    EXPECT_EQ(0, filters.GetCommandBufferFilterCount());
    // An equal record of another event takes the place of the one registered before.
    filters.AddImageFilter(Effect(&first, &Record));
    EXPECT_TRUE(filters.GetOpaqueFilters().empty());
    ASSERT_EQ(4u, filters.GetFilters().size());
    EXPECT_EQ(&Record, filters.GetFilters()[1].callback);
}

TEST_F(ImageEffectsGLESTest, CameraEffectsRunInComponentOrderIntoTheBackBufferAfterTheOpaqueOnes)
{
    LoadBlitShader();
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1), Rectf(0, 0, 1, 1));
    GameObject& go = camera.GetGameObject();
    Component& first = AddTarget(go);
    Component& second = AddTarget(go);
    camera.AddImageFilter(Effect(&second, &PaintRed));
    camera.AddImageFilter(Effect(&first, &Copy));
    camera.AddImageFilter(Effect(&first, &PaintRed, ImageFilter::kEventOpaque));
    RenderTexture::SetActive(nullptr);
    Clear(ColorRGBAf(0, 0, 0, 1));

    GetRenderManager().RenderCameras(0);
    // The render loop runs the opaque effect on the stack's intermediate after the opaque objects; then the
    // copy reads the intermediate into a temporary and the paint writes the screen.
    ASSERT_EQ(3u, s_Calls.size());
    EXPECT_EQ(&first, s_Calls[0].target);
    ASSERT_NE(nullptr, s_Calls[0].source);
    EXPECT_EQ(&first, s_Calls[1].target);
    EXPECT_EQ(s_Calls[0].source, s_Calls[1].source);
    EXPECT_EQ(s_Calls[2].source, s_Calls[1].destination);
    EXPECT_EQ(&second, s_Calls[2].target);
    EXPECT_EQ(nullptr, s_Calls[2].destination);
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
    EXPECT_EQ(kRed, ReadFrom(nullptr, 0, 0));
    EXPECT_EQ(kRed, ReadFrom(nullptr, 39, 29));

    // The opaque chain alone works in place on the texture it is given.
    s_Calls.clear();
    CameraStackRenderingState state;
    state.SetCurrentCamera(&camera);
    RenderTexture& intermediate = Filled(8, ColorRGBAf(0, 0, 1, 1));
    ImageFilters::RenderImageFilters(state, &intermediate, &intermediate, camera.GetImageFilters().GetOpaqueFilters());
    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ(&intermediate, s_Calls[0].source);
    EXPECT_EQ(kRed, ReadFrom(&intermediate, 3, 3));
}

TEST_F(ImageEffectsGLESTest, OneEffectInPlaceWritesATemporaryThatIsCopiedBack)
{
    LoadBlitShader();
    CameraStackRenderingState state;
    RenderTexture& texture = Filled(16, ColorRGBAf(0, 0, 1, 1));
    dynamic_array<ImageFilter> filters(kMemTempAlloc);
    filters.push_back(Effect(nullptr, &PaintRed));
    ImageFilters::RenderImageFilters(state, &texture, &texture, filters);

    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ(&texture, s_Calls[0].source);
    RenderTexture* temporary = s_Calls[0].destination;
    ASSERT_NE(nullptr, temporary);
    EXPECT_NE(&texture, temporary);
    EXPECT_STREQ("ImageEffects Temp", temporary->GetName());
    EXPECT_EQ(16, temporary->GetWidth());
    EXPECT_EQ(1u, s_Calls[0].lent);
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
    EXPECT_EQ(kRed, ReadFrom(&texture, 0, 0));
    EXPECT_EQ(kRed, ReadFrom(&texture, 15, 15));
}

TEST_F(ImageEffectsGLESTest, ThreeEffectsUseTwoTemporariesEachReturnedAfterTheNextReadIt)
{
    LoadBlitShader();
    CameraStackRenderingState state;
    RenderTexture& source = Filled(16, ColorRGBAf(0, 0, 1, 1));
    RenderTexture& destination = Filled(16, ColorRGBAf(0, 0, 0, 1));
    dynamic_array<ImageFilter> filters(kMemTempAlloc);
    filters.push_back(Effect(nullptr, &PaintRed));
    filters.push_back(Effect(nullptr, &Copy));
    filters.push_back(Effect(nullptr, &Copy));
    ImageFilters::RenderImageFilters(state, &source, &destination, filters);

    ASSERT_EQ(3u, s_Calls.size());
    RenderTexture* a = s_Calls[0].destination;
    RenderTexture* b = s_Calls[1].destination;
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(&source, s_Calls[0].source);
    EXPECT_EQ(a, s_Calls[1].source);
    EXPECT_EQ(b, s_Calls[2].source);
    EXPECT_EQ(&destination, s_Calls[2].destination);
    // Lent while written: one, then both, then only the one the last effect reads.
    EXPECT_EQ(1u, s_Calls[0].lent);
    EXPECT_EQ(2u, s_Calls[1].lent);
    EXPECT_EQ(1u, s_Calls[2].lent);
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
    // The red of the first effect went through both copies; the source is untouched.
    EXPECT_EQ(kRed, ReadFrom(&destination, 8, 8));
    EXPECT_EQ(kBlue, ReadFrom(&source, 8, 8));
}

TEST_F(ImageEffectsGLESTest, RectangleBlitDrawsTheSourceIntoPartOfTheTargetUprightOrFlipped)
{
    LoadBlitShader();
    Texture2D& checker = Checker();
    LowerResBlitTexture* flipped = UpsideDown(checker);
    ASSERT_NE(nullptr, flipped);
    for (const QuadrantCase& c : QuadrantCases(checker, flipped))
    {
        RenderTexture& target = Filled(64, ColorRGBAf(0, 0, 0, 1));
        // The whole source into the upper right quarter.
        ImageFilters::BlitRect(c.source, Vector2f(0, 0), Vector2f(1, 1), &target, Vector2f(0.5f, 0.5f), Vector2f(1, 1),
                               ImageFilters::kBlitMaterialCopy, 0, 0);
        EXPECT_EQ(c.bottomLeft, ReadFrom(&target, 32, 32));
        EXPECT_EQ(c.topLeft, ReadFrom(&target, 47, 63));
        EXPECT_EQ(c.bottomRight, ReadFrom(&target, 63, 47));
        EXPECT_EQ(c.topRight, ReadFrom(&target, 48, 48));
        EXPECT_EQ(kBlack, ReadFrom(&target, 31, 31));
        EXPECT_EQ(kBlack, ReadFrom(&target, 10, 60));
        EXPECT_EQ(kBlack, ReadFrom(&target, 60, 10));
    }
    DestroyObjectHighLevel(flipped);
}
} // namespace imageeffectstest

namespace graphicssettingsglestest
{
using namespace imagefilterstest;

TEST_F(ImageFiltersGLESTest, PlatformDefinesOfTheDevicesShaderPlatformAreSelected)
{
    GraphicsSettings* settings = Own(CreateObjectFromCode<GraphicsSettings>());
    const uint32_t platform = GetShaderCompilerPlatform(int32_t(GetGfxDevice().GetRenderer()));
    PlatformShaderDefines other;
    other.shaderPlatform = int32_t(platform + 1);
    other.defines[0].bits = 7;
    settings->GetShaderDefinesPerShaderCompiler().push_back(other);
    // No entry of the device's platform: the current defines keep their value.
    settings->SelectPlatformShaderDefines();
    EXPECT_EQ(0u, settings->GetCurrentPlatformShaderDefines().defines[0].bits);

    PlatformShaderDefines mine;
    mine.shaderPlatform = int32_t(platform);
    mine.defines[1].bits = 0x30u;
    settings->GetShaderDefinesPerShaderCompiler().push_back(mine);
    settings->GetShaderDefinesPerShaderCompiler().push_back(other);
    settings->SelectPlatformShaderDefines();
    EXPECT_EQ(int32_t(platform), settings->GetCurrentPlatformShaderDefines().shaderPlatform);
    EXPECT_EQ(0x30u, settings->GetCurrentPlatformShaderDefines().defines[1].bits);
    EXPECT_EQ(0u, settings->GetCurrentPlatformShaderDefines().defines[0].bits);
}
} // namespace graphicssettingsglestest
