// Render surfaces of the OpenGL ES device: aliases, layered multisampled surfaces, the shell's wrapped GL
// objects, surfaces the VR device supplies, framebuffer labels and the scratch framebuffer.
#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLTestContext.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
// Whether the name is a texture of the current context's share group.
bool IsGLTexture(uint32_t name)
{
    // Looked up once and kept; a missing symbol makes the answer false. GL also answers false for
    // a name that was generated but never bound, so true means the texture object really exists.
    static const auto isTexture = reinterpret_cast<GLboolean (*)(GLuint)>(dlsym(RTLD_DEFAULT, "glIsTexture"));
    return isTexture != nullptr && isTexture(name) == GL_TRUE;
}

// Passed to the device setup as a shell callback in SetUp, with a fixed answer so that the choice
// does not depend on the machine.
int32_t SelectSurfaceTestInterface()
{
    return 0;
}

// Runs each test on a real GLES device over a test context, with a frame already begun. The
// device, the EAGL context, the shell callbacks and the capabilities are global state, so what
// SetUp installs is undone in TearDown.
class RenderSurfaceGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsValid());
        m_PreviousReal = GetUncheckedRealGfxDevice();
        // The context, the screen size and the callbacks are all in place before the device is
        // created.
        ZorvaSetEAGLContext(m_Context.Context());
        ZorvaSetMainScreenSize(32, 32);
        SetGfxDeviceShellCallbacks({&SelectSurfaceTestInterface, nullptr});
        m_Device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(nullptr, m_Device);
        SetRealGfxDevice(m_Device);
        // Taken once the device exists and before a test body runs, so that tests may switch
        // capabilities on or off.
        m_SavedCaps = GetGraphicsCaps().gles;
        m_Device->BeginFrame();
    }
    void TearDown() override
    {
        // Put back before the device is deleted, so its teardown does not run with capabilities a
        // test has forced.
        GetGraphicsCaps().gles = m_SavedCaps;
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so the device may not
        // exist yet.
        if (m_Device != nullptr)
        {
            // The global pointer moves back to the earlier device first, so it never refers to the
            // deleted one.
            SetRealGfxDevice(m_PreviousReal);
            ZORVA_DELETE(m_Device, kMemGfxDevice);
        }
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
    }

    // An id of ~0u stands for "make a fresh texture ID". An id of 0 is passed on unchanged, which
    // lets a test see whether the device assigns one itself.
    RenderSurfaceBase* MakeColor(int32_t samples = 1, int32_t depth = 1, int32_t dimension = 2, uint32_t flags = 0,
                                 TextureID id = ~0u)
    {
        return m_Device->CreateRenderColorSurface(id == ~0u ? m_Device->CreateTextureID() : id, 8, 8, samples, depth,
                                                  dimension, kFormatRGBA8_UNorm, flags);
    }
    // Describes a target with one colour surface. A null colour is how tests take a surface off
    // the target before destroying it. A slice of -1 addresses all layers of an array, and 0 or
    // more picks one. Fields that are not set here are zero from the memset.
    static RenderTargetSetup Setup(RenderSurfaceBase* color, int32_t slice = 0)
    {
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        setup.depthSlice = slice;
        setup.flags = 0x10;
        return setup;
    }
    std::array<uint8_t, 4> Read(int x, int y)
    {
        ApiGLES& api = m_Device->GetApi();
        // Pixels are read from GL's read framebuffer, so the framebuffer at binding 0, where the
        // tests have just drawn, is bound for reading first.
        api.BindFramebuffer(1, api.GetFramebufferBinding(0));
        return GLTestContext::ReadPixel(api, x, y);
    }
    uint32_t GLName(TextureID id)
    {
        // Returns 0 when the ID has no record. GL never gives that name to a texture, so it works
        // as "none".
        return m_Device->GetTextures().Get(id) ? m_Device->GetTextures().Get(id)->texture : 0;
    }

    GLTestContext m_Context{3};
    GfxDevice* m_PreviousReal = nullptr;
    GfxDeviceGLES* m_Device = nullptr;
    GraphicsCapsGLES m_SavedCaps;
};

TEST_F(RenderSurfaceGLESTest, AliasesShareTheTextureUntilTheLastGoes)
{
    RenderSurfaceBase* original = MakeColor();
    // The GL name is kept now because it can no longer be looked up once the records are gone.
    const uint32_t name = GLName(original->textureID);
    ASSERT_NE(0u, name);
    const TextureID aliasID = m_Device->CreateTextureID();
    RenderSurfaceBase* alias = m_Device->RecreateRenderSurface(aliasID, original);
    EXPECT_EQ(name, GLName(aliasID));

    // The ID is copied out first, since the surface must not be touched after it is destroyed.
    const TextureID originalID = original->textureID;
    m_Device->DestroyRenderSurface(original);
    // The alias's own record goes with it; the GL texture stays for the alias.
    EXPECT_EQ(nullptr, m_Device->GetTextures().Get(originalID));
    EXPECT_TRUE(IsGLTexture(name));
    // Drawing into the alias shows that the shared texture still has its storage, and not merely
    // that its name is still known.
    m_Device->SetRenderTargets(Setup(alias));
    m_Device->Clear(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    EXPECT_EQ((std::array<uint8_t, 4>{0, 0, 255, 255}), Read(2, 2));

    m_Device->SetRenderTargets(Setup(nullptr));
    m_Device->DestroyRenderSurface(alias);
    EXPECT_FALSE(IsGLTexture(name));
}

TEST_F(RenderSurfaceGLESTest, RenderTexturesSampleCompleteAndShadowMapsCompare)
{
    ApiGLES& api = m_Device->GetApi();
    // Binds the texture first because the query works on whatever is bound. The value starts at 0,
    // which none of the expected constants equals, so a failed query cannot pass.
    auto parameter = [&](TextureID id, GLenum name)
    {
        GLint value = 0;
        api.BindTexture(0, GLName(id), GL_TEXTURE_2D);
        api.gl.glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    };
    RenderSurfaceBase* color = MakeColor();
    // One level and a mipmapped filter would sample as incomplete.
    EXPECT_EQ(GL_LINEAR, parameter(color->textureID, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, parameter(color->textureID, GL_TEXTURE_WRAP_S));
    RenderSurfaceBase* shadow =
        m_Device->CreateRenderDepthSurface(m_Device->CreateTextureID(), 8, 8, 1, 1, 2, 2, kSurfaceShadowCompare);
    EXPECT_EQ(GL_COMPARE_REF_TO_TEXTURE, parameter(shadow->textureID, GL_TEXTURE_COMPARE_MODE));
    EXPECT_EQ(GL_LEQUAL, parameter(shadow->textureID, GL_TEXTURE_COMPARE_FUNC));
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(shadow);
    // Catches an error raised by any of the surface creations or queries above.
    EXPECT_TRUE(api.CheckError(nullptr, __FILE__, __LINE__));
}

TEST_F(RenderSurfaceGLESTest, OnlyLayeredMultisampledSurfacesGetATexture)
{
    struct Case
    {
        int32_t samples, depth;
        uint32_t flags;
        bool texture;
    };
    // A texture needs more than one sample, more than one layer and storage. The first case has
    // all three, and each of the others lacks exactly one.
    const Case cases[] = {{4, 2, 0, true}, {1, 2, 0, false}, {4, 1, 0, false}, {4, 2, kSurfaceNoStorage, false}};
    for (const Case& c : cases)
    {
        // The ID passed in is 0, so a non-zero one afterwards was assigned by the device.
        RenderSurfaceBase* surface = MakeColor(c.samples, c.depth, 5, c.flags, 0);
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(c.texture, surface->textureID != 0) << c.samples << " samples, " << c.depth << " layers";
        m_Device->DestroyRenderSurface(surface);
    }
}

TEST_F(RenderSurfaceGLESTest, LayeredMultisampledTargetsMakeTheScratchFramebufferOnce)
{
    RenderSurfaceBase* layered = MakeColor(4, 2, 5, 0, 0);
    ASSERT_NE(nullptr, layered);
    FrameBufferGLES& frameBuffer = *m_Device->GetCurrentFrameBuffer();
    // 0xFFFFFFFF is the handle's value while no scratch framebuffer exists; creating the surface
    // alone does not make one.
    EXPECT_EQ(0xFFFFFFFFu, frameBuffer.GetScratchHandle().name);
    m_Device->SetRenderTargets(Setup(layered, -1));
    const FramebufferHandle scratch = frameBuffer.GetScratchHandle();
    EXPECT_NE(0xFFFFFFFFu, scratch.name);
    // Going from all layers to a single slice must reuse the same handle instead of making
    // another.
    m_Device->SetRenderTargets(Setup(layered, 1));
    EXPECT_EQ(scratch, frameBuffer.GetScratchHandle());
    m_Device->SetRenderTargets(Setup(nullptr));
    m_Device->DestroyRenderSurface(layered);
    // Destroying the layered surface drops the scratch framebuffer, so the handle is back at its
    // unset value.
    EXPECT_EQ(0xFFFFFFFFu, frameBuffer.GetScratchHandle().name);
}

TEST_F(RenderSurfaceGLESTest, AResolveIntoALayeredSurfaceCopiesEverySlice)
{
    RenderSurfaceBase* layered = MakeColor(4, 3, 5, 0, 0);
    RenderSurfaceBase* destination = MakeColor(1, 3, 5);
    // One colour for each slice, so a resolve that copied the first slice three times would be
    // noticed.
    const ColorRGBAf colors[3] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1)};
    for (int32_t slice = 0; slice < 3; ++slice)
    {
        m_Device->SetRenderTargets(Setup(layered, slice));
        m_Device->Clear(1, colors[slice], 1.0f, 0);
    }
    // Set up after the clears, so that it counts the resolve's calls only. A blit copies a single
    // layer, hence three for three slices.
    GLCallCounter counter(m_Device->GetApi());
    m_Device->ResolveColorSurface(layered, destination);
    EXPECT_EQ(3, counter.Count("glBlitFramebuffer"));
    const std::array<uint8_t, 4> expected[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int32_t slice = 0; slice < 3; ++slice)
    {
        // Each slice is made the render target in turn, because Read takes its pixel from the
        // bound framebuffer.
        m_Device->SetRenderTargets(Setup(destination, slice));
        EXPECT_EQ(expected[slice], Read(3, 3)) << "slice " << slice;
    }
    m_Device->SetRenderTargets(Setup(nullptr));
    m_Device->DestroyRenderSurface(layered);
    m_Device->DestroyRenderSurface(destination);
    EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
}

TEST_F(RenderSurfaceGLESTest, ShellRenderbuffersDrawAsSurfaces)
{
    // The shell's own colour renderbuffer, wrapped for the engine.
    ApiGLES& api = m_Device->GetApi();
    const uint32_t renderbuffer = api.CreateRenderbuffer(1, kFormatRGBA8_UNorm, 16, 16);
    const ShellSurfaceSizeGLES size = {16, 16, 1, 1, false};
    RenderSurfaceBase* wrapped = WrapShellSurfaceGLES(*m_Device, nullptr, true, 2, 0, renderbuffer, GL_RGBA8, 0, size);
    // No engine format is passed in; it has to be derived from GL_RGBA8.
    EXPECT_EQ(kFormatRGBA8_UNorm, static_cast<RenderSurfaceGLES*>(wrapped)->format);
    m_Device->SetRenderTargets(Setup(wrapped));
    m_Device->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    // Pixel (12, 12) lies outside the 8 x 8 size used by MakeColor, so it also shows that the 16 x
    // 16 size was taken over.
    EXPECT_EQ((std::array<uint8_t, 4>{0, 255, 0, 255}), Read(12, 12));

    // The storage-less stand-in takes no part in framebuffers.
    RenderSurfaceBase* standIn = WrapShellSurfaceGLES(*m_Device, nullptr, true, 2, 0, 0, 0, kSurfaceNoStorage, size);
    EXPECT_TRUE(standIn->flags & kSurfaceNoStorage);
    EXPECT_EQ(16, standIn->width);

    // A shell texture without a surface gets a fresh ID and a 1 x 1 record.
    const uint32_t texture = api.GenTexture();
    const TextureID id = RegisterShellTextureGLES(*m_Device, nullptr, texture);
    ASSERT_NE(0u, id);
    EXPECT_EQ(texture, GLName(id));
    EXPECT_EQ(1, m_Device->GetTextures().Get(id)->width);
    // Name 0 is no texture, so no ID is given out for it.
    EXPECT_EQ(0u, RegisterShellTextureGLES(*m_Device, nullptr, 0));

    m_Device->SetRenderTargets(Setup(nullptr));
    m_Device->DestroyRenderSurface(wrapped);
    m_Device->DestroyRenderSurface(standIn);
    m_Device->DeleteTexture(id);
}

// Stands in for the multiview entry point, which this driver lacks: records what it was asked to attach.
struct MultiviewCall
{
    GLenum target, attachment;
    GLuint texture;
    GLint level, baseView;
    GLsizei views;
};
// Global because the GL entry point has no context argument through which a recorder could be
// passed. The test clears it before use.
std::vector<MultiviewCall> s_MultiviewCalls;
// The signature and calling convention must match the GL function pointer, since the device calls
// this through it.
void GL_APIENTRY RecordMultiview(GLenum target, GLenum attachment, GLuint texture, GLint level, GLint baseView,
                                 GLsizei views)
{
    s_MultiviewCalls.push_back({target, attachment, texture, level, baseView, views});
}

TEST_F(RenderSurfaceGLESTest, MultiviewArraysAttachEveryLayerAsAView)
{
    ApiGLES& api = m_Device->GetApi();
    // The entry point is put back at the end of the test; the capability flag set below is
    // restored by TearDown.
    const auto saved = api.gl.glFramebufferTextureMultiviewOVR;
    api.gl.glFramebufferTextureMultiviewOVR = &RecordMultiview;
    GetGraphicsCaps().gles.hasMultiview = true;
    s_MultiviewCalls.clear();
    RenderSurfaceBase* views = MakeColor(1, 2, 5, kSurfaceMultiview);
    RenderSurfaceBase* plain = MakeColor(1, 2, 5, 0);
    m_Device->SetRenderTargets(Setup(views, -1));
    // Fatal on purpose: the lines below index the first element.
    ASSERT_EQ(1u, s_MultiviewCalls.size());
    EXPECT_EQ(GLenum(GL_DRAW_FRAMEBUFFER), s_MultiviewCalls[0].target);
    EXPECT_EQ(GLenum(GL_COLOR_ATTACHMENT0), s_MultiviewCalls[0].attachment);
    EXPECT_EQ(GLName(views->textureID), s_MultiviewCalls[0].texture);
    EXPECT_EQ(0, s_MultiviewCalls[0].baseView);
    // The number of views equals the number of layers in the array, starting at view 0.
    EXPECT_EQ(2, s_MultiviewCalls[0].views);
    // Without the flag, or for one slice, the array is attached as layers.
    m_Device->SetRenderTargets(Setup(plain, -1));
    m_Device->SetRenderTargets(Setup(views, 1));
    // The count is still 1, so neither of the last two bindings went through the multiview call.
    EXPECT_EQ(1u, s_MultiviewCalls.size());
    m_Device->SetRenderTargets(Setup(nullptr));
    m_Device->DestroyRenderSurface(views);
    m_Device->DestroyRenderSurface(plain);
    api.gl.glFramebufferTextureMultiviewOVR = saved;
}

// A VR device that supplies the textures of the surfaces it creates and takes them back.
class EyeTextureVRDevice : public IVRDevice
{
public:
    bool ShouldApplyPauseState(int32_t, int32_t) override { return true; }
    void OnPlayerPauseChanged(bool) override {}
    intptr_t OnEyeSurfaceCreated(void*, RenderSurfaceBase*, bool*, void*) override
    {
        ++created;
        return 1;
    }
    bool OnEyeSurfaceDestroyed(void*, RenderSurfaceBase*) override
    {
        ++destroyed;
        return true;
    }
    int created = 0, destroyed = 0;
};

TEST_F(RenderSurfaceGLESTest, TheVRDeviceMakesAndReleasesItsEyeTextures)
{
    EyeTextureVRDevice vr;
    // The global is about to point at an object on this stack frame, so the earlier device is
    // remembered and put back before the test returns.
    IVRDevice* previous = GetIVRDevice();
    SetIVRDevice(&vr);
    RenderSurfaceBase* eye = MakeColor(1, 1, 2, kSurfaceVRDeviceCreates | kSurfaceVRDeviceStorage);
    EXPECT_EQ(1, vr.created);
    // The device supplied the storage: none was allocated here.
    GLint width = -1;
    ApiGLES& api = m_Device->GetApi();
    api.BindTexture(0, GLName(eye->textureID), GL_TEXTURE_2D);
    // Level 0 reports a width of 0 when it has no image. The variable starts at -1, so the 0 must
    // have come from the driver.
    api.gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(0, width);
    // Name and ID are both saved before the surface and its record disappear.
    const uint32_t name = GLName(eye->textureID);
    const TextureID id = eye->textureID;
    m_Device->DestroyRenderSurface(eye);
    EXPECT_EQ(1, vr.destroyed);
    EXPECT_EQ(nullptr, m_Device->GetTextures().Get(id));
    // The texture was left to the VR device.
    EXPECT_TRUE(IsGLTexture(name));
    // The VR device here only counts, so the test is left as the owner and has to delete the
    // texture.
    uint32_t owned = name;
    api.DeleteTexture(owned);
    SetIVRDevice(previous);
}

TEST_F(RenderSurfaceGLESTest, FramebuffersTakeTheLabelTheirAttachmentsShare)
{
    if (!GetGraphicsCaps().gles.hasDebugLabels)
        GTEST_SKIP() << "the driver has no object labels";
    RenderSurfaceBase* surface = MakeColor();
    ApiGLES& api = m_Device->GetApi();
    // The label is set before the surface becomes a target, because the framebuffer takes its
    // label from the attachments when they are bound.
    api.SetObjectLabel(kLabelTexture, GLName(surface->textureID), "Shadow map");
    m_Device->SetRenderTargets(Setup(surface));
    char label[64] = {};
    int32_t length = 0;
    // Reads the label from the framebuffer at binding 0, which nothing in this test has labelled
    // directly.
    api.GetObjectLabel(kLabelFramebuffer, api.GetFramebufferBinding(0).name, sizeof(label), &length, label);
    EXPECT_STREQ("Shadow map", label);
    m_Device->SetRenderTargets(Setup(nullptr));
    m_Device->DestroyRenderSurface(surface);
}
} // namespace
