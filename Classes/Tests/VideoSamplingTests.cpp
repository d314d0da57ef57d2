// Video sampling on Mesa: each frame's pixel buffer becomes the one live cache texture (the previous one
// released and the cache flushed), with linear, clamped sampling; formats it cannot take print their code and
// give no texture; half-float depth gives a one-channel half-float texture; a cache that cannot be made is
// reported.

#include "Classes/Tests/VideoTextureTestSupport.h"
#include "Classes/Zorva/CMVideoSampling.h"
#include "Classes/Zorva/CVTextureCache.h"
#include "iOS/CFType.h"
#include "iOS/CoreVideo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace video_texture_test;

// A w x h buffer of the format, every BGRA pixel the colour.
ios::CVPixelBufferRef FilledBuffer(uint32_t format, uint32_t width, uint32_t height, Rgba colour = {})
{
    std::shared_ptr<ios::CVPixelBuffer> buffer;
    // The expectation is not fatal, so the null check below is still needed. Formats other than
    // BGRA keep whatever contents the buffer was created with.
    EXPECT_EQ(ios::kCVReturnSuccess, ios::CVPixelBufferCreate(width, height, format, &buffer));
    if (buffer != nullptr && format == ios::kCVPixelFormatType_32BGRA)
        for (size_t at = 0; at < buffer->pixels.size(); at += 4)
        {
            // Rgba holds red first while the buffer wants blue first, so red and blue change
            // places: {200, 40, 10, 255} is stored as 10, 40, 200, 255.
            buffer->pixels[at] = colour[2];
            buffer->pixels[at + 1] = colour[1];
            buffer->pixels[at + 2] = colour[0];
            buffer->pixels[at + 3] = colour[3];
        }
    return buffer;
}

// The sampling record keeps its cache as an opaque handle. The bridge gives back the typed object,
// whose counters of live names and flushes the tests read.
ios::CVOpenGLESTextureCacheRef CacheOf(const CMVideoSampling& sampling)
{
    return ios::CFBridge<ios::CVOpenGLESTextureCache>(sampling.cvTextureCache);
}

// The parameter is the OpenGL ES major version. It is read when the fixture is constructed, so the
// context is already there when SetUp runs.
class VideoSamplingTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Display.IsValid());
        // The cache is made on the main display's context, so the display has to be valid before
        // this call.
        CMVideoSampling_Initialize(&m_Sampling);
        ASSERT_NE(nullptr, m_Sampling.cvTextureCache);
    }
    // This runs before the members are destroyed, so the context is still current while the
    // texture and the cache are released.
    void TearDown() override { CMVideoSampling_Uninitialize(&m_Sampling); }

    MainDisplayContext m_Display{GetParam()};
    CMVideoSampling m_Sampling = {};
};

TEST_P(VideoSamplingTest, EachBGRAFrameReplacesTheOneLiveTextureAndFlushesOnce)
{
    size_t width = 0, height = 0;
    const GLint bound = BoundTexture();
    const uint64_t first = CMVideoSampling_ImageBuffer(
        &m_Sampling, FilledBuffer(ios::kCVPixelFormatType_32BGRA, 8, 4, {200, 40, 10, 255}), &width, &height);
    ASSERT_NE(0u, first);
    EXPECT_EQ(8u, width);
    EXPECT_EQ(4u, height);
    EXPECT_EQ(bound, BoundTexture()) << "the caller's binding stays";
    EXPECT_EQ(GL_LINEAR, GLTextureParameter(uint32_t(first), GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, GLTextureParameter(uint32_t(first), GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, GLTextureParameter(uint32_t(first), GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, GLTextureParameter(uint32_t(first), GL_TEXTURE_WRAP_T));
    EXPECT_EQ(0, CacheOf(m_Sampling)->CountFlushes()) << "nothing to flush before the first frame";

    // The second buffer has another size, which shows that width and height are written anew for
    // each frame. The two texture names are not compared, because GL may hand out a deleted name
    // again.
    const uint64_t second = CMVideoSampling_ImageBuffer(
        &m_Sampling, FilledBuffer(ios::kCVPixelFormatType_32BGRA, 16, 2, {20, 180, 90, 255}), &width, &height);
    ASSERT_NE(0u, second);
    EXPECT_EQ(16u, width);
    EXPECT_EQ(2u, height);
    EXPECT_EQ(second, CMVideoSampling_LastSampledTexture(&m_Sampling));
    EXPECT_EQ(1, CacheOf(m_Sampling)->CountLiveNames()) << "the first frame's texture is gone";
    EXPECT_EQ(1, CacheOf(m_Sampling)->CountFlushes());
    // The three channels lie far enough apart that swapped red and blue would fail: 20 against 90
    // is well over the tolerance of 8.
    const Rgba pixel = TexturePixel(uint32_t(second), 5, 1);
    EXPECT_TRUE(Near(20, pixel[0]) && Near(180, pixel[1]) && Near(90, pixel[2]))
        << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]) << ": BGRA memory sampled as RGBA";
}

TEST_P(VideoSamplingTest, AnUnexpectedFormatPrintsItsCodeAfterTheLastTextureWent)
{
    // A good frame comes first so that there is a live texture for the refused one to displace.
    size_t width = 0, height = 0;
    ASSERT_NE(0u, CMVideoSampling_ImageBuffer(&m_Sampling, FilledBuffer(ios::kCVPixelFormatType_32BGRA, 4, 4),
                                              &width, &height));
    // The buffer is kept in a local because its identity is compared with the held one at the end.
    const ios::CVPixelBufferRef yuv = FilledBuffer(ios::kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange, 6, 2);
    testing::internal::CaptureStdout();
    const uint64_t texture = CMVideoSampling_ImageBuffer(&m_Sampling, yuv, &width, &height);
    EXPECT_EQ("CMVideoSampling_SampleBuffer: unexpected pixel format '420v'\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0u, texture);
    EXPECT_EQ(0u, CMVideoSampling_LastSampledTexture(&m_Sampling));
    // The size is written for a refused format too, so a caller has to judge success by the
    // texture and not by the dimensions.
    EXPECT_EQ(6u, width);
    EXPECT_EQ(0, CacheOf(m_Sampling)->CountLiveNames()) << "released and flushed before the format was read";
    EXPECT_EQ(yuv, ios::CFBridge<const ios::CVPixelBuffer>(m_Sampling.cvImageBuffer)) << "the buffer is still held";
}

TEST_P(VideoSamplingTest, HalfFloatDepthGivesAOneChannelHalfFloatTexture)
{
    size_t width = 0, height = 0;
    const uint64_t texture = CMVideoSampling_ImageBuffer(
        &m_Sampling, FilledBuffer(ios::kCVPixelFormatType_DepthFloat16, 5, 3), &width, &height);
    ASSERT_NE(0u, texture);
    const ios::CVOpenGLESTextureRef made = ios::CFBridge<ios::CVOpenGLESTexture>(m_Sampling.cvTextureCacheTexture);
    ASSERT_NE(nullptr, made);
    // ES 3 has the sized format GL_R16F, while on ES 2 the one-channel format is the unsized
    // GL_RED.
    EXPECT_EQ(GetParam() == 3 ? GL_R16F : GL_RED, made->GetInternalFormat());
    if (GetParam() == 3)
    {
        GLint internalFormat = 0;
        GLint previous = BoundTexture();
        GL<PFNGLBINDTEXTUREPROC>("glBindTexture")(GL_TEXTURE_2D, GLuint(texture));
        // This query is not part of ES 3.0, so its signature is spelled out here and it is looked
        // up by name. Where the lookup gives null, the driver's own answer is not checked.
        if (auto query = GL<void (*)(GLenum, GLint, GLenum, GLint*)>("glGetTexLevelParameteriv"))
        {
            query(GL_TEXTURE_2D, 0, 0x1003 /* GL_TEXTURE_INTERNAL_FORMAT */, &internalFormat);
            EXPECT_EQ(GL_R16F, internalFormat) << "as the driver made it";
        }
        GL<PFNGLBINDTEXTUREPROC>("glBindTexture")(GL_TEXTURE_2D, GLuint(previous));
    }
}

// Each parameterised test runs on both versions, with ES3 or ES2 as its suffix.
INSTANTIATE_TEST_SUITE_P(OpenGLES, VideoSamplingTest, ::testing::Values(3, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });

TEST(VideoSamplingWithoutADisplay, TheCacheThatCannotBeMadeIsReportedAndNoFrameGivesATexture)
{
    // Whatever display an earlier test in the same program left is removed, so the cache finds no
    // context to be made on.
    DisplayManager::Destroy();
    CMVideoSampling sampling = {};
    testing::internal::CaptureStdout();
    CMVideoSampling_Initialize(&sampling);
    // The whole output is compared, line ends included: this message has none, while the one for
    // the texture further down ends with a newline.
    EXPECT_EQ("Error at CVOpenGLESTextureCacheCreate: -6661", testing::internal::GetCapturedStdout());
    EXPECT_EQ(nullptr, sampling.cvTextureCache);

    size_t width = 0, height = 0;
    testing::internal::CaptureStdout();
    // The frame is offered although the cache is null, so sampling has to report the failure and
    // return zero instead of relying on a successful start.
    EXPECT_EQ(0u, CMVideoSampling_ImageBuffer(&sampling, FilledBuffer(ios::kCVPixelFormatType_32BGRA, 2, 2), &width,
                                              &height));
    EXPECT_EQ("Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661\n", testing::internal::GetCapturedStdout());
    // Uninitialising has to work after the failed start as well, and it lets go of the pixel
    // buffer held from the refused frame.
    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_EQ(nullptr, sampling.cvImageBuffer);
    DisplayManager::Destroy();
}
} // namespace
