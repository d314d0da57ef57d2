/*
 * Exercises texture creation, upload and readback on a live GL context. The upload tests make a
 * bare texture name, let UploadTextureGLES fill in storage, format and size, and then check the
 * outcome by texels read back through a framebuffer or a shader, by counts of GL calls or by
 * captured log text. Several tests first edit the shared GraphicsCaps, so that a fallback path
 * runs whatever the driver supports. The context has to exist before ApiGLES is initialised, and
 * the device state is reset only after that.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
typedef std::array<uint8_t, 4> Texel;

class TextureGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test issues GL calls without
        // a context.
        ASSERT_TRUE(m_Context.IsValid());
        // Captures what Init and Reset log until SetUp returns, which keeps start-up output out of
        // the captures that tests compare.
        LogCapture quiet;
        m_Api.Init(kContextLevelES32);
        m_State.Reset(m_Context.Record());
    }

    // Sets only the name and the target. Format, depth and mip count are filled in by the upload,
    // and tests read them afterwards.
    GLESTexture NewTexture(uint32_t target)
    {
        GLESTexture t;
        t.texture = m_Api.GenTexture();
        t.target = target;
        return t;
    }

    // Every texel of a level of a 2D texture, read through a framebuffer it is attached to.
    std::vector<Texel> ReadLevel(uint32_t texture, int level, int width, int height)
    {
        FramebufferHandle fbo = m_Api.GenFramebuffer();
        // Slot 1 is the read binding, which the attachment, the status check and glReadPixels
        // below use; slot 0 is the draw binding.
        m_Api.BindFramebuffer(1, fbo);
        m_Api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), m_Api.gl.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER));
        std::vector<Texel> texels(size_t(width * height));
        // RGBA bytes give rows of width * 4 bytes, already a multiple of GL's default pack
        // alignment of 4, so rows arrive without padding and fill the vector exactly.
        m_Api.gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        m_Api.DeleteFramebuffer(fbo, FramebufferHandle{0, m_Context.Native()});
        return texels;
    }

    // Draws the texture on unit 0 over a 2x2 RGBA8 target with texelFetch and reads the target back.
    std::vector<Texel> SampleThroughProgram(uint32_t texture)
    {
        // Needs no vertex data: IDs 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), one triangle that
        // covers the whole viewport.
        const char* vertex = "#version 300 es\nvoid main() { gl_Position = vec4(float(gl_VertexID % 2) * 4.0 - 1.0, "
                             "float(gl_VertexID / 2) * 4.0 - 1.0, 0.0, 1.0); }\n";
        // Pixel centres lie at 0.5 and 1.5, which ivec2 truncates to 0 and 1, so each pixel
        // fetches its own texel of level 0 without filtering.
        const char* fragment = "#version 300 es\nprecision mediump float;\nuniform mediump sampler2D t;\nout vec4 c;\n"
                               "void main() { c = texelFetch(t, ivec2(gl_FragCoord.xy), 0); }\n";
        uint32_t vs = m_Api.CreateShader(kShaderStageVertex, vertex);
        uint32_t fs = m_Api.CreateShader(kShaderStageFragment, fragment);
        EXPECT_TRUE(m_Api.CheckShader(vs) && m_Api.CheckShader(fs));
        uint32_t program = m_Api.CreateProgram(vs, 0, 0, 0, fs);
        m_Api.LinkProgram(program);
        EXPECT_TRUE(m_Api.CheckProgram(program));

        uint32_t target = m_Api.CreateRenderbuffer(1, kFormatRGBA8_UNorm, 2, 2);
        FramebufferHandle fbo = m_Api.GenFramebuffer();
        m_Api.BindFramebuffer(0, fbo);
        m_Api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
        m_Api.gl.glViewport(0, 0, 2, 2);
        m_Api.SetCullMode(0);
        m_Api.UseProgram(program);
        m_Api.BindTexture(0, texture, GL_TEXTURE_2D);
        m_Api.gl.glUniform1i(m_Api.gl.glGetUniformLocation(program, "t"), 0);
        m_Api.DrawArrays(0, 0, 3, 1);
        // The draw used the draw binding; the framebuffer must also be bound for reading before
        // glReadPixels can see the result.
        m_Api.BindFramebuffer(1, fbo);
        std::vector<Texel> texels(4);
        m_Api.gl.glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        m_Api.DeleteProgram(program);
        m_Api.DeleteShader(vs);
        m_Api.DeleteShader(fs);
        m_Api.DeleteRenderbuffer(target);
        return texels;
    }

    // Declaration order matters: the context is constructed first and destroyed last, and m_State
    // is built from m_Api, so it has to follow it.
    GLTestContext m_Context;
    ApiGLES m_Api;
    DeviceStateGLES m_State{m_Api};
};

// Four different texels with four different channel values each, so a swapped channel, row or
// column breaks the comparison. 0x00, 0x01, 0xFE and 0xFF show rounding errors at the ends of the
// range.
const std::vector<Texel> kFourTexels = {
    {{0x10, 0x20, 0x30, 0x40}}, {{0xFF, 0x00, 0x80, 0x01}}, {{0x00, 0xFF, 0x7F, 0xFE}}, {{0x55, 0xAA, 0x5A, 0xA5}}};
} // namespace

TEST_F(TextureGLESTest, RGBA8TexelsReadBackExactly)
{
    GLESTexture tex = NewTexture(GL_TEXTURE_2D);
    // The result is the number of bytes uploaded: 2 * 2 texels of 4 bytes.
    EXPECT_EQ(16u, UploadTextureGLES(m_State, tex, kFormatRGBA8_UNorm, kFourTexels.data(), 0, 2, 2, 1, 1));
    EXPECT_EQ(kFormatRGBA8_UNorm, tex.format);
    // The same data by two routes: the framebuffer shows the texels as stored, the shader shows
    // them as sampled.
    EXPECT_EQ(kFourTexels, ReadLevel(tex.texture, 0, 2, 2));
    EXPECT_EQ(kFourTexels, SampleThroughProgram(tex.texture));
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));
    m_Api.DeleteTexture(tex.texture);
    // DeleteTexture overwrites the caller's variable with all ones, so the old name cannot be
    // reused through it.
    EXPECT_EQ(0xFFFFFFFFu, tex.texture);
}

// Alpha is stored in the red channel and moved by the swizzle. A framebuffer attachment ignores
// the swizzle, so the check has to go through a shader and not through ReadLevel.
TEST_F(TextureGLESTest, Alpha8IsSwizzledToAlphaOnly)
{
    ASSERT_TRUE(GetGraphicsCaps().gles.hasTextureSwizzle);
    EXPECT_EQ(uint32_t(GL_R8), m_Api.GetFormatDesc(kFormatAlpha8_UNorm).internalFormat);
    const uint8_t alpha[4] = {0x00, 0x40, 0x80, 0xFF};
    GLESTexture tex = NewTexture(GL_TEXTURE_2D);
    // A row is only 2 bytes. With GL's default unpack alignment of 4 the second row would be read
    // from byte 4, past the end of the array, so this also covers the alignment used by the
    // upload.
    ASSERT_EQ(4u, UploadTextureGLES(m_State, tex, kFormatAlpha8_UNorm, alpha, 0, 2, 2, 1, 1));
    // Without the swizzle 0x40 would be sampled as (0x40, 0, 0, 0xFF).
    const std::vector<Texel> expected = {{{0, 0, 0, 0x00}}, {{0, 0, 0, 0x40}}, {{0, 0, 0, 0x80}}, {{0, 0, 0, 0xFF}}};
    EXPECT_EQ(expected, SampleThroughProgram(tex.texture));
    m_Api.DeleteTexture(tex.texture);
}

TEST_F(TextureGLESTest, UnsampleableARGB8IsConvertedToRGBA8)
{
    // If the driver could sample this format there would be no conversion to test.
    ASSERT_FALSE(GetGraphicsCaps().IsFormatSupported(kFormatARGB8_UNorm, kUsageSample, kFormatSupportExact));
    // Alpha moves to the front: the first texel 10 20 30 40 becomes 40 10 20 30, and the upload
    // has to undo that.
    std::vector<Texel> argb;
    for (const Texel& t : kFourTexels)
        argb.push_back({t[3], t[0], t[1], t[2]});
    GLESTexture tex = NewTexture(GL_TEXTURE_2D);
    EXPECT_EQ(16u, UploadTextureGLES(m_State, tex, kFormatARGB8_UNorm, argb.data(), 0, 2, 2, 1, 1));
    // The texture records the format it was stored in, not the format of the source data.
    EXPECT_EQ(kFormatRGBA8_UNorm, tex.format);
    EXPECT_EQ(kFourTexels, ReadLevel(tex.texture, 0, 2, 2));
    m_Api.DeleteTexture(tex.texture);
}

TEST_F(TextureGLESTest, TransfersOnePerLevelAndFaceOrLayer)
{
    // Only calls are counted here, so a uniform fill will do; 2048 bytes cover the larger case,
    // the cube, at 6 * (64 + 16 + 4) = 504.
    std::vector<uint8_t> pixels(16 * 16 * 4 * 2, 0x7F);
    {
        GLESTexture cube = NewTexture(GL_TEXTURE_CUBE_MAP);
        GLCallCounter calls(m_Api);
        UploadTextureGLES(m_State, cube, kFormatRGBA8_UNorm, pixels.data(), 0, 4, 4, 1, 3);
        // Six faces times three levels (4x4, 2x2, 1x1).
        EXPECT_EQ(18, calls.Count("glTexSubImage2D"));
        // The depth passed in was 1; for a cube the upload stores the face count.
        EXPECT_EQ(6, cube.depth);
        m_Api.DeleteTexture(cube.texture);
    }
    {
        GLESTexture array = NewTexture(GL_TEXTURE_2D_ARRAY);
        GLCallCounter calls(m_Api);
        // The stride from one layer to the next is 64 + 16 = 80 bytes, both levels of a layer
        // lying together. Four layers times two levels make the 8 transfers, into storage
        // allocated once.
        UploadTextureGLES(m_State, array, kFormatRGBA8_UNorm, pixels.data(), 4 * 4 * 4 + 2 * 2 * 4, 4, 4, 4, 2);
        EXPECT_EQ(8, calls.Count("glTexSubImage3D"));
        EXPECT_EQ(1, calls.Count("glTexStorage3D"));
        m_Api.DeleteTexture(array.texture);
    }
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));
}

// A 64x64 texture has the levels 64, 32, 16, 8, 4, 2 and 1, so the 10 requested become 7. GL
// rejects immutable storage with more levels than the full chain.
TEST_F(TextureGLESTest, MipCountIsClampedToTheChainForImmutableStorage)
{
    ASSERT_TRUE(GetGraphicsCaps().gles.hasTextureMaxLevel);
    std::vector<uint8_t> pixels(64 * 64 * 4 * 2, 0x33);
    GLESTexture tex = NewTexture(GL_TEXTURE_2D);
    UploadTextureGLES(m_State, tex, kFormatRGBA8_UNorm, pixels.data(), 0, 64, 64, 1, 10);
    EXPECT_EQ(7, tex.mipCount);
    m_Api.BindTexture(0, tex.texture, GL_TEXTURE_2D);
    // Asks the driver as well as the struct; starting at 0 keeps a failed query from passing.
    GLint levels = 0;
    m_Api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
    EXPECT_EQ(7, levels);
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));
    // Storage that exists already is left alone.
    GLCallCounter calls(m_Api);
    // Immutable storage cannot be allocated twice, so a repeated call has to return the clamped
    // count without touching the texture.
    EXPECT_EQ(7, m_Api.CreateTextureStorage(tex.texture, GL_TEXTURE_2D, kFormatRGBA8_UNorm, 10, 1, 64, 64, 1));
    EXPECT_EQ(0, calls.Count("glTexStorage2D") + calls.Count("glTexParameteri"));
    m_Api.DeleteTexture(tex.texture);
}

TEST_F(TextureGLESTest, FormatWithoutUploadFormatUploadsNothing)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Clearing the sampling bit of every format leaves no fallback to convert to either.
    for (uint32_t& usage : caps.formatUsage)
        usage &= ~(1u << kUsageSample);
    const uint8_t pixels[16] = {};
    GLESTexture tex = NewTexture(GL_TEXTURE_2D);
    LogCapture log;
    GLCallCounter calls(m_Api);
    EXPECT_EQ(0u, UploadTextureGLES(m_State, tex, kFormatRGBA8_UNorm, pixels, 0, 2, 2, 1, 1));
    EXPECT_NE(std::string::npos, log.Console().find("No supported upload format found for format RGBA8 UNorm (8)\n"))
        << log.Console();
    // Summed over storage and transfer calls, so that zero rules out each of them.
    EXPECT_EQ(0, calls.Count("glTexSubImage2D") + calls.Count("glTexImage2D") + calls.Count("glTexStorage2D"));
    // A partial update depends on the same format lookup and reports the failure as false.
    EXPECT_FALSE(UploadTextureSubImageGLES(m_State, tex.texture, kFormatRGBA8_UNorm, pixels, 0, 0, 0, 2, 2));
    m_Api.DeleteTexture(tex.texture);
}

TEST_F(TextureGLESTest, AnUnsupportedBlockFormatIsDecompressedOrItsLevelsSkipped)
{
    struct Case
    {
        uint32_t format;
        const char* message;
        bool transferred;
    };
    const Case cases[] = {
        {kFormatRGBA_PVRTC_4BPP_UNorm,
         "WARNING: RGBA Compressed PVRTC 4BPP UNorm format is not supported, "
         "decompressing texture\n",
         true},
        {kFormatRGBA_BC7_UNorm,
         "WARNING: RGBA Compressed BC7 UNorm format is not supported and has no "
         "decompressor, texture levels skipped\n",
         false},
    };
    // Enough for either format at 8x8: BC7 takes four blocks of 16 bytes, which is 64, and PVRTC
    // at 4 bits per pixel takes 32.
    const std::vector<uint8_t> blocks(64, 0);
    for (const Case& c : cases)
    {
        // Forces the unsupported path even on a driver that can sample the format.
        GetGraphicsCaps().formatUsage[c.format] &= ~(1u << kUsageSample);
        GLESTexture tex = NewTexture(GL_TEXTURE_2D);
        LogCapture log;
        GLCallCounter calls(m_Api);
        const uint64_t uploaded = UploadTextureGLES(m_State, tex, c.format, blocks.data(), 0, 8, 8, 1, 1);
        // The texture falls back to RGBA8 in both cases, even when no level is transferred.
        EXPECT_EQ(kFormatRGBA8_UNorm, tex.format) << c.format;
        // Compared as a whole, so any additional log output fails the test too.
        EXPECT_EQ(c.message, log.Console()) << c.format;
        // Counts the decompressed bytes, 8 * 8 * 4 = 256, not the compressed input.
        EXPECT_EQ(c.transferred ? 8u * 8u * 4u : 0u, uploaded) << c.format;
        EXPECT_EQ(c.transferred ? 1 : 0, calls.Count("glTexSubImage2D") + calls.Count("glTexImage2D")) << c.format;
        m_Api.DeleteTexture(tex.texture);
    }
}

TEST_F(TextureGLESTest, SubImageConvertsIntoTheUploadFormat)
{
    GLESTexture tex = NewTexture(GL_TEXTURE_2D);
    const uint8_t zero[16] = {};
    UploadTextureGLES(m_State, tex, kFormatRGBA8_UNorm, zero, 0, 2, 2, 1, 1);
    const uint8_t argb[4] = {0x40, 0x10, 0x20, 0x30};
    // Writes one texel at x = 1, y = 1 of level 0, which is index 1 * 2 + 1 = 3 in the readback.
    // Texel 0 must stay zero.
    ASSERT_TRUE(UploadTextureSubImageGLES(m_State, tex.texture, kFormatARGB8_UNorm, argb, 0, 1, 1, 1, 1));
    const std::vector<Texel> texels = ReadLevel(tex.texture, 0, 2, 2);
    EXPECT_EQ((Texel{0x10, 0x20, 0x30, 0x40}), texels[3]);
    EXPECT_EQ((Texel{0, 0, 0, 0}), texels[0]);
    m_Api.DeleteTexture(tex.texture);
}

TEST_F(TextureGLESTest, SamplerSettingsFollowFormatAndCapabilities)
{
    struct Case
    {
        uint32_t format;
        int filter;
        bool mipmaps;
        // Takes linear filtering away from the format, so that a linear request has to end up as
        // GL_NEAREST.
        bool removeLinear;
        GLint mag, min;
    };
    const Case cases[] = {
        {kFormatRGBA8_UNorm, 2, true, false, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {kFormatRGBA8_UNorm, 2, false, false, GL_LINEAR, GL_LINEAR},
        {kFormatRGBA8_UNorm, 0, true, false, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {kFormatRGBA32_SFloat, 1, false, true, GL_NEAREST, GL_NEAREST},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    // Forces the fallback for wrap mode 3, which is set on the S axis below, even where the driver
    // has mirror-once.
    caps.hasMirrorOnce = false;
    for (const Case& c : cases)
    {
        if (c.removeLinear)
            caps.formatUsage[c.format] &= ~(1u << kUsageLinear);
        // A fresh texture for each case, so parameters left by the previous one cannot satisfy the
        // checks.
        uint32_t name = m_Api.GenTexture();
        m_Api.BindTexture(0, name, GL_TEXTURE_2D);
        const SamplerSettingsGLES settings = {c.filter, {3, 1, 0}, 0, 0.0f, c.mipmaps, 1};
        m_Api.ApplySamplerSettings(c.format, GL_TEXTURE_2D, settings, 1);
        GLint mag = 0, min = 0, wrapS = 0, wrapT = 0;
        m_Api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        m_Api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        m_Api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        m_Api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(c.mag, mag) << c.format << " filter " << c.filter;
        EXPECT_EQ(c.min, min) << c.format << " filter " << c.filter;
        EXPECT_EQ(GL_MIRRORED_REPEAT, wrapS); // mirror once without support
        EXPECT_EQ(GL_CLAMP_TO_EDGE, wrapT);
        m_Api.DeleteTexture(name);
    }
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));
}

TEST_F(TextureGLESTest, RenderbuffersAndSamplersAreCreatedAndForgotten)
{
    uint32_t rb = m_Api.CreateRenderbuffer(4, kFormatRGBA8_UNorm, 8, 8);
    // The queries act on the bound renderbuffer, not on a name.
    m_Api.gl.glBindRenderbuffer(GL_RENDERBUFFER, rb);
    GLint samples = 0, format = 0;
    m_Api.gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    m_Api.gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(4, samples);
    EXPECT_EQ(GL_RGBA8, format);
    m_Api.DeleteRenderbuffer(rb);
    EXPECT_EQ(0xFFFFFFFFu, rb);

    uint32_t sampler = m_Api.CreateSampler(GL_TEXTURE_2D, 1, 0, 1, 2, 0, true);
    EXPECT_NE(0u, sampler);
    m_Api.DeleteSampler(sampler);
    EXPECT_EQ(0xFFFFFFFFu, sampler);
    EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));
}

TEST_F(TextureGLESTest, SparseStorageWithoutTilesIsRefused)
{
    GLESTexture tex = NewTexture(GL_TEXTURE_2D);
    LogCapture log;
    const uint64_t tile = CreateSparseTextureGLES(m_State, 77, tex, 100, 100, kFormatRGBA8_UNorm, 1);
    // The tile size is packed as two 32-bit halves; a refused request yields 1 by 1.
    EXPECT_EQ((uint64_t(1) << 32) | 1u, tile);
    EXPECT_EQ(1, log.Count("Sparse textures on OpenGL must be multiple of tile size."));
    EXPECT_FALSE(HasSparseTextureGLES(77));
    const uint8_t pixels[4] = {};
    GLCallCounter calls(m_Api);
    // Nothing is registered under 77, so the update must return before making a GL call.
    UpdateSparseTextureTileGLES(m_State, 77, tex, 0, 0, 0, pixels);
    EXPECT_EQ(0, calls.Total());
    m_Api.gl.glGetError(); // the refused page-size query of a driver without sparse textures
    m_Api.DeleteTexture(tex.texture);
}

TEST_F(TextureGLESTest, TextureDimensionsOfTargets)
{
    // Multisample targets share the dimension of their plain counterparts, and a target without
    // one gives -1.
    const std::pair<uint32_t, int32_t> cases[] = {
        {GL_TEXTURE_2D, 2},
        {GL_TEXTURE_3D, 3},
        {GL_TEXTURE_CUBE_MAP, 4},
        {GL_TEXTURE_2D_ARRAY, 5},
        {GL_TEXTURE_CUBE_MAP_ARRAY, 6},
        {GL_TEXTURE_BUFFER, 7},
        {GL_TEXTURE_2D_MULTISAMPLE, 2},
        {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, 5},
        {GL_TEXTURE_EXTERNAL_OES, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, TextureDimensionOfTarget(c.first)) << std::hex << c.first;
    // No texture 1234 is created here, so the answer has to come from dimension 4 alone.
    EXPECT_EQ(uint32_t(GL_TEXTURE_CUBE_MAP), m_Api.ResolveTextureTarget(4, 1234));
}
