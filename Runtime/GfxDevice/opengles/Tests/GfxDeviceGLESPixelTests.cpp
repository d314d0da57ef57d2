// Pixels through the OpenGL ES device alone, read back with its own readback: texture uploads drawn and
// sampled, render textures, resolves of multisampled targets, copies and the readback rules (row pitch,
// float formats, integer surfaces). The device runs on the shell's headless surface of 64 x 64.

#include "Runtime/GfxDevice/opengles/Tests/GfxDevicePixelTestGLES.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
// The 2 x 2 texture is stretched over the 64 x 64 surface, so each texel covers 32 x 32 pixels.
// Pixels 31 and 32 lie on either side of the seam, where any blending between texels would show.
TEST_F(GfxDeviceGLESPixelTest, UploadedTexelsFillTheFourQuadrantsWithPointFiltering)
{
    // Rows bottom-up, as GL stores them.
    const Pixel texels[4] = {kRed, kGreen, kBlue, kWhite};
    // The first row is the lower one: red and green at the bottom, blue and white at the top.
    const TextureID id = Upload(2, 2, kFormatRGBA8_UNorm, texels);
    SetBackBuffer();
    Clear(0, 0, 0, 1);
    DrawTexture(id, 64);
    EXPECT_EQ(kRed, Capture(1, 1));
    EXPECT_EQ(kRed, Capture(31, 31));
    EXPECT_EQ(kGreen, Capture(32, 0));
    EXPECT_EQ(kGreen, Capture(63, 31));
    EXPECT_EQ(kBlue, Capture(0, 32));
    EXPECT_EQ(kWhite, Capture(63, 63));
    EXPECT_TRUE(NoGLError());
}

// The texture is filled by a clear while it is the render target, then drawn. The back buffer is
// cleared to red first, so a draw that did nothing would not read as green.
TEST_F(GfxDeviceGLESPixelTest, AClearedRenderTextureIsSampledOntoTheBackBuffer)
{
    const TextureID id = NewTextureID();
    RenderSurfaceBase* target = MakeColor(id, 16, 1);
    SetTarget(target);
    Clear(0, 1, 0, 1);
    SetBackBuffer();
    Clear(1, 0, 0, 1);
    DrawTexture(id, 64);
    EXPECT_EQ(kGreen, Capture(0, 0));
    EXPECT_EQ(kGreen, Capture(40, 63));
    EXPECT_TRUE(NoGLError());
}

TEST_F(GfxDeviceGLESPixelTest, CaptureFillsTheRectangleInPackedRows)
{
    SetBackBuffer();
    Clear(0, 0, 1, 1);
    // Limits the second clear to the first four pixels of the bottom row; the row above stays
    // blue.
    m_Device->SetScissorRect(RectInt(0, 0, 4, 1));
    Clear(1, 0, 0, 1);
    m_Device->DisableScissor();
    // Two rows of four pixels are 32 bytes; the bytes after them stay untouched.
    std::array<uint8_t, 40> pixels;
    // 0xCD occurs in neither colour, whose bytes are 0 or 255, so a byte that was written can be
    // told from one that was not.
    pixels.fill(0xCD);
    ASSERT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 0, 4, 2), pixels.data()));
    for (int i = 0; i < 8; ++i)
    {
        // Pixels 0 to 3 are the red bottom row. Pixel 4 starts the blue row at byte 16, directly
        // after it, with no padding between.
        const Pixel expected = i < 4 ? kRed : kBlue;
        EXPECT_EQ(0, std::memcmp(expected.data(), pixels.data() + i * 4, 4)) << "pixel " << i;
    }
    for (size_t i = 32; i < pixels.size(); ++i)
        EXPECT_EQ(0xCD, pixels[i]) << i;
}

// Reads a small rectangle into the middle of a larger image. The rows must land one image pitch
// apart and the pixels around them must keep their bytes.
TEST_F(GfxDeviceGLESPixelTest, ARectangleReadIntoAWiderImageKeepsThePitch)
{
    SetBackBuffer();
    Clear(0, 1, 0, 1);
    // An image 8 pixels wide and 4 high takes a 3 x 2 rectangle at (2, 1).
    std::vector<uint8_t> pixels(8 * 4 * 4, 0xCD);
    // Eight pixels of four bytes make the row pitch of 32.
    ImageReference image(8, 4, 32, 4, pixels.data());
    GLCallCounter counter(m_Device->GetApi());
    ASSERT_TRUE(m_Device->ReadbackImage(image, RectInt(5, 5, 3, 2), 2, 1));
    // One read for both rows: the row length lets GL skip to the next image row by itself.
    EXPECT_EQ(1, counter.Count("glReadPixels"));
    EXPECT_EQ(2, counter.Count("glPixelStorei")); // the row length, then back to packed rows
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Columns 2 to 4 of rows 1 and 2. The first of these pixels starts at byte 1 * 32 + 2
            // * 4 = 40.
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            const uint8_t* pixel = pixels.data() + y * 32 + x * 4;
            if (inside)
                EXPECT_EQ(0, std::memcmp(kGreen.data(), pixel, 4)) << x << "," << y;
            else
                EXPECT_EQ(0xCD, pixel[0]) << x << "," << y;
        }
    // The next packed read is not shifted by a left-over row length.
    EXPECT_EQ(kGreen, Capture(0, 0));
}

// The four values are exact in half and in full precision, so they can be compared with ==. Blue
// is 2, which would come back as 1 if the read went through a normalised 8-bit format.
TEST_F(GfxDeviceGLESPixelTest, AHalfFloatSurfaceReadsStraightIntoAFloatImage)
{
    RenderSurfaceBase* target = MakeColor(NewTextureID(), 8, 1, kFormatRGBA16_SFloat);
    SetTarget(target);
    Clear(0.5f, 0.25f, 2.0f, 1.0f);
    float pixels[2 * 2 * 4] = {};
    const TextureFormat kRGBAFloat = 20;
    // Two pixels of four floats are 32 bytes a row.
    ImageReference image(2, 2, 32, kRGBAFloat, pixels);
    GLCallCounter counter(m_Device->GetApi());
    ASSERT_TRUE(m_Device->ReadbackImage(image, RectInt(0, 0, 2, 2), 0, 0));
    EXPECT_EQ(1, counter.Count("glReadPixels"));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(0.5f, pixels[i * 4 + 0]);
        EXPECT_EQ(0.25f, pixels[i * 4 + 1]);
        EXPECT_EQ(2.0f, pixels[i * 4 + 2]);
        EXPECT_EQ(1.0f, pixels[i * 4 + 3]);
    }
    EXPECT_TRUE(NoGLError());
}

// An integer surface is refused before GL is asked: the call returns false, logs one message, and
// leaves both the caller's bytes and the GL error state alone.
TEST_F(GfxDeviceGLESPixelTest, AnIntegerSurfaceIsNotReadBack)
{
    RenderSurfaceBase* target = MakeColor(NewTextureID(), 8, 1, kFormatRGBA8_UInt);
    SetTarget(target);
    std::array<uint8_t, 16> pixels;
    pixels.fill(0xCD);
    LogCapture log;
    GLCallCounter counter(m_Device->GetApi());
    EXPECT_FALSE(m_Device->CaptureScreenshot(RectInt(0, 0, 2, 2), pixels.data()));
    EXPECT_EQ(0, counter.Count("glReadPixels"));
    EXPECT_EQ(1, log.Count("ReadPixels: integer surfaces (RGBA8 UInt) cannot be read back into an image"));
    for (uint8_t byte : pixels)
        EXPECT_EQ(0xCD, byte);
    EXPECT_TRUE(NoGLError());
}

// glReadPixels cannot read a multisampled framebuffer. The device therefore blits into a temporary
// single-sampled texture, reads that and deletes it, which the three counts below show.
TEST_F(GfxDeviceGLESPixelTest, AMultisampledTargetIsReadThroughATemporaryResolve)
{
    ASSERT_TRUE(GetGraphicsCaps().hasMultiSample);
    RenderSurfaceBase* target = MakeColor(0, 16, 4);
    ASSERT_EQ(4, target->samples);
    SetTarget(target);
    Clear(1, 0, 0, 1);
    // Created once the target exists, so the one glGenTextures belongs to the temporary texture.
    GLCallCounter counter(m_Device->GetApi());
    std::array<uint8_t, 16 * 16 * 4> pixels = {};
    ASSERT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 0, 16, 16), pixels.data()));
    EXPECT_EQ(0, std::memcmp(kRed.data(), pixels.data(), 4));
    // The last pixel as well as the first, so a resolve of only a part would be noticed.
    EXPECT_EQ(0, std::memcmp(kRed.data(), pixels.data() + pixels.size() - 4, 4));
    EXPECT_EQ(1, counter.Count("glBlitFramebuffer"));
    EXPECT_EQ(1, counter.Count("glGenTextures"));
    EXPECT_EQ(1, counter.Count("glDeleteTextures"));
    // The read binds other framebuffers on its way; the caller's target must be the active one
    // again afterwards.
    EXPECT_EQ(target, m_Device->GetActiveRenderColorSurface(0));
    EXPECT_TRUE(NoGLError());
}

// OpenGL ES resolves a multisampled framebuffer only between identical rectangles. Grabbing the
// whole surface fits that and takes one blit, while a part that moves to another position needs a
// temporary surface in between.
TEST_F(GfxDeviceGLESPixelTest, GrabbingAMultisampledTargetResolvesWholeOrThroughOneTemporarySurface)
{
    ASSERT_TRUE(GetGraphicsCaps().hasMultiSample);
    RenderSurfaceBase* source = MakeColor(0, 16, 4);
    RenderSurfaceBase* whole = MakeColor(NewTextureID(), 16, 1);
    RenderSurfaceBase* part = MakeColor(NewTextureID(), 8, 1);
    SetTarget(source);
    Clear(0, 0, 1, 1);
    // White fills the lower left 8 x 8 pixels; the rest of the 16 x 16 source stays blue.
    m_Device->SetScissorRect(RectInt(0, 0, 8, 8));
    Clear(1, 1, 1, 1);
    m_Device->DisableScissor();
    {
        GLCallCounter counter(m_Device->GetApi());
        m_Device->GrabIntoRenderTexture(whole, RectInt(0, 0, 16, 16));
        EXPECT_EQ(1, counter.Count("glBlitFramebuffer"));
        EXPECT_EQ(0, counter.Count("glGenTextures"));
    }
    {
        GLCallCounter counter(m_Device->GetApi());
        // Source pixel (4, 4) becomes (0, 0) of the 8 x 8 destination, so the two rectangles
        // differ.
        m_Device->GrabIntoRenderTexture(part, RectInt(4, 4, 8, 8));
        EXPECT_EQ(1, counter.Count("glGenTextures"));
        EXPECT_EQ(1, counter.Count("glDeleteTextures"));
    }
    EXPECT_EQ(source, m_Device->GetActiveRenderColorSurface(0));
    SetTarget(whole);
    // (7, 7) is the last white pixel on the diagonal and (8, 8) the first blue one, so a shift by
    // one pixel would show.
    EXPECT_EQ(kWhite, Capture(7, 7));
    EXPECT_EQ(kBlue, Capture(8, 8));
    // The grabbed rectangle straddles the white corner: its lower left quarter is white.
    SetTarget(part);
    // Adding 4 to each coordinate gives the source pixel: (3, 3) comes from (7, 7), which is
    // white, (4, 4) from (8, 8) and (7, 0) from (11, 4), both blue.
    EXPECT_EQ(kWhite, Capture(3, 3));
    EXPECT_EQ(kBlue, Capture(4, 4));
    EXPECT_EQ(kBlue, Capture(7, 0));
    EXPECT_TRUE(NoGLError());
}

// A depth source and a destination without a GL texture are each turned down with a warning,
// before any GL call is made.
TEST_F(GfxDeviceGLESPixelTest, RefusedResolvesOnlyWarn)
{
    RenderSurfaceBase* color = MakeColor(NewTextureID(), 16, 1);
    m_Surfaces.push_back(m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 1, 2, 2, 0));
    RenderSurfaceBase* depth = m_Surfaces.back();
    // A colour surface whose texture was never created.
    RenderSurfaceBase* bare = m_Device->AllocRenderSurface(true);
    bare->textureID = NewTextureID();
    bare->width = bare->height = 16;
    LogCapture log;
    // Starts after the surfaces are made, so the total of 0 covers just the two refused resolves.
    GLCallCounter counter(m_Device->GetApi());
    m_Device->ResolveColorSurface(depth, color);
    m_Device->ResolveColorSurface(color, bare);
    EXPECT_EQ(1, log.Count("RenderTexture: Resolving non-color surfaces."));
    EXPECT_EQ(1, log.Count("RenderTexture: Resolving NULL buffers."));
    EXPECT_EQ(0, counter.Total());
    // This surface was never added to m_Surfaces, so the test gives it back itself.
    m_Device->DeallocRenderSurface(bare);
}

// The size of a block decides, not the format: RGBA8 and R32 float both take 4 bytes and copy,
// RGBA16 float takes 8 and is refused with a message.
TEST_F(GfxDeviceGLESPixelTest, CopiesNeedTheSameBytesPerBlock)
{
    const uint8_t texel[4] = {1, 2, 3, 4};
    const TextureID rgba8 = Upload(1, 1, kFormatRGBA8_UNorm, texel);
    // 16 bytes of zeros, more than the 4 and the 8 that the two uploads need.
    const float zero[4] = {};
    const TextureID r32 = Upload(1, 1, kFormatR32_SFloat, zero);
    const TextureID rgba16 = Upload(1, 1, kFormatRGBA16_SFloat, zero);
    LogCapture log;
    m_Device->CopyTexture(rgba8, rgba16);
    EXPECT_EQ(1, log.Count("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal "
                           "formats: src=32856, blockSize=4 ; dst=34842, blockSize=8)"));
    m_Device->CopyTexture(rgba8, r32);
    // Still the one entry from the refused copy, so this copy logged nothing.
    EXPECT_EQ(1, int(log.Entries().size()));
    // The four bytes arrive unchanged as the float's bits.
    ApiGLES& api = m_Device->GetApi();
    const FramebufferHandle framebuffer = api.GenFramebuffer();
    api.BindFramebuffer(1, framebuffer);
    // OpenGL ES has no call that reads a texture directly; the texture is attached to a
    // framebuffer and read from there.
    api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                  uint32_t(reinterpret_cast<uintptr_t>(m_Device->GetNativeTexturePointer(r32))), 0);
    float value = 0;
    api.gl.glReadPixels(0, 0, 1, 1, GL_RED, GL_FLOAT, &value);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    // The bytes 1, 2, 3, 4 read as a little-endian word. As a float this is a normal number,
    // neither NaN nor denormal, so reading it as GL_FLOAT keeps the bits.
    EXPECT_EQ(0x04030201u, bits);
    FramebufferHandle unused = framebuffer;
    api.DeleteFramebuffer(unused, {0, kAnyNativeContext});
    // A new ID has no GL texture behind it, so the lookup of the source fails.
    m_Device->CopyTexture(NewTextureID(), r32);
    EXPECT_EQ(1, log.Count("Graphics.CopyTexture could not find source GL texture object. Maybe it is a "
                           "RenderTexture that is not created yet?"));
    EXPECT_TRUE(NoGLError());
}

TEST_F(GfxDeviceGLESPixelTest, NativeTexturesStayTheirOwnersAndLayeredMultisampledSurfacesGetATextureID)
{
    ApiGLES& api = m_Device->GetApi();
    uint32_t name = api.GenTexture();
    // Bound once, the name is a texture object; unregistering unbinds it but keeps it.
    api.BindTexture(0, name, GL_TEXTURE_2D);
    const TextureID id = NewTextureID();
    // The GL name travels as a pointer-sized value; nothing is dereferenced.
    m_Device->RegisterNativeTexture(id, reinterpret_cast<void*>(uintptr_t(name)));
    EXPECT_EQ(name, uint32_t(reinterpret_cast<uintptr_t>(m_Device->GetNativeTexturePointer(id))));
    m_Device->UnregisterNativeTexture(id);
    EXPECT_EQ(nullptr, m_Device->GetNativeTexturePointer(id));
    const auto isTexture = reinterpret_cast<PFNGLISTEXTUREPROC>(GetGLProcAddress("glIsTexture"));
    ASSERT_NE(nullptr, isTexture);
    EXPECT_TRUE(isTexture(name));
    // The name still belongs to the test after unregistering, so the test deletes it.
    api.DeleteTexture(name);

    struct Case
    {
        int32_t samples, depth;
        uint32_t flags;
        bool getsID;
    };
    // An ID is given only with more than one sample, more than one layer and storage of its own.
    // Each case after the first breaks exactly one of these.
    const Case cases[] = {{4, 2, 0, true}, {1, 2, 0, false}, {4, 1, 0, false}, {4, 2, kSurfaceNoStorage, false}};
    for (const Case& c : cases)
    {
        RenderSurfaceBase* surface = m_Device->AllocRenderSurface(true);
        surface->samples = uint8_t(c.samples);
        surface->depth = uint16_t(c.depth);
        surface->flags = c.flags;
        m_Device->EnsureSurfaceTextureID(surface);
        EXPECT_EQ(c.getsID, surface->textureID != 0) << c.samples << " samples, " << c.depth << " layers";
        if (surface->textureID != 0)
            m_Device->FreeTextureID(surface->textureID);
        m_Device->DeallocRenderSurface(surface);
    }
}

// With the flag set, the first upload after BeginFrame calls glFinish and later ones in that frame
// do not; a new frame starts over.
TEST_F(GfxDeviceGLESPixelTest, WithTheWorkaroundTheFirstUploadOfAFrameFinishesOnce)
{
    GetGraphicsCaps().gles.finishBeforeFirstUpload = true;
    const uint8_t texel[4] = {1, 2, 3, 4};
    // Starts a fresh frame, so uploads made earlier cannot have used up its one finish.
    m_Device->EndFrame();
    m_Device->BeginFrame();
    GLCallCounter counter(m_Device->GetApi());
    Upload(1, 1, kFormatRGBA8_UNorm, texel);
    Upload(1, 1, kFormatRGBA8_UNorm, texel);
    EXPECT_EQ(1, counter.Count("glFinish"));
    m_Device->EndFrame();
    m_Device->BeginFrame();
    Upload(1, 1, kFormatRGBA8_UNorm, texel);
    // The counter runs on: one finish from the previous frame and one from this.
    EXPECT_EQ(2, counter.Count("glFinish"));
    // The flag lives in the shared caps, so it is cleared again for whoever uses them next.
    GetGraphicsCaps().gles.finishBeforeFirstUpload = false;
}

TEST_F(GfxDeviceGLESPixelTest, SubDataToANewIDMakesA2DTextureAndPluginUpdatesEndWithoutData)
{
    const TextureID id = NewTextureID();
    const uint8_t texel[4] = {9, 9, 9, 9};
    // Nothing was uploaded under this ID before, so the call has to create the GL texture and
    // record its target itself.
    m_Device->UploadTextureSubData2D(id, texel, 4, 0, RectInt(0, 0, 1, 1), kFormatRGBA8_UNorm);
    uint32_t target = 0;
    int32_t mips = 0;
    EXPECT_NE(0u, m_Device->GetTextureName(id, target, mips));
    EXPECT_EQ(uint32_t(GL_TEXTURE_2D), target);
    // Without storage the driver refuses the rectangle; only the record matters here.
    m_Device->GetApi().gl.glGetError();

    // Static because the callback is passed as a plain function, and a lambda that captures a
    // local cannot become one. It is cleared first since it would keep its entries if the test ran
    // again.
    static std::vector<int32_t> s_Events;
    s_Events.clear();
    alignas(8) uint8_t request[48] = {};
    // The texture ID sits at byte 20 of the request and the format is read back from byte 24; the
    // rest starts out as zeros.
    std::memcpy(request + 20, &id, 4);
    GLCallCounter counter(m_Device->GetApi());
    // The callback only notes its events, 7 and then 8, and supplies no texels, so the update ends
    // without a GL call.
    m_Device->IssuePluginCustomTextureUpdate([](int32_t event, void*) { s_Events.push_back(event); }, request);
    EXPECT_EQ((std::vector<int32_t>{7, 8}), s_Events);
    EXPECT_EQ(0, counter.Total());
    uint32_t format = 0;
    std::memcpy(&format, request + 24, 4);
    // The field was zero and the callback ignores its data pointer, so the device itself filled in
    // the texture's format.
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), format);
}
} // namespace
