/*
 * Checks which usages each graphics format gets and which GL enums stand behind it once
 * ApiGLES::Init has run. A test makes a GLTestContext, calls Init for a context level with the log
 * captured, then reads the global GraphicsCaps record and the live format table. Two tests go on
 * to edit capability fields by hand and run one stage again, SetupFormatSampleCounts or
 * BuildFormatTableGLES, which reaches branches that the present driver would not take. The context
 * has to come first, because the capabilities are read from it.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
class FormatCapsGLESTest : public EngineTest
{
};

bool Samples(uint32_t format)
{
    return GetGraphicsCaps().IsFormatSupported(format, kUsageSample, kFormatSupportExact);
}

// Four neighbouring usage bits starting at 2x, so tests compare the whole group: 1 shifted here
// means 2x alone, 3 means 2x and 4x, 7 adds 8x.
constexpr uint32_t kMSAABits = 0xFu << kUsageMSAA2x;
} // namespace

TEST_F(FormatCapsGLESTest, MesaUsageAtES30AndES32)
{
    for (ContextLevelGLES level : {kContextLevelES30, kContextLevelES32})
    {
        GLTestContext context;
        ASSERT_TRUE(context.IsValid());
        ApiGLES api;
        {
            LogCapture quiet;
            api.Init(level);
        }
        const GraphicsCaps& caps = GetGraphicsCaps();
        ASSERT_EQ(level, caps.gles.level);
        const uint32_t wanted =
            (1u << kUsageSample) | (1u << kUsageLinear) | (1u << kUsageRender) | (1u << kUsageBlend);
        // Masked before the comparison, so further usage bits may be set but none of these four
        // may be missing.
        EXPECT_EQ(wanted, caps.formatUsage[kFormatRGBA8_UNorm] & wanted) << level;
        // Equality over all four bits also rejects a count above 4x that the driver does not
        // offer.
        EXPECT_EQ(3u << kUsageMSAA2x, caps.formatUsage[kFormatRGBA8_UNorm] & kMSAABits) << level;
        EXPECT_TRUE(caps.formatUsage[kFormatRGBA8_UNorm] & (1u << kUsageReadPixels)) << level;
        for (uint32_t pvrtc = 110; pvrtc <= 117; ++pvrtc)
            EXPECT_FALSE(Samples(pvrtc)) << pvrtc;
        for (uint32_t sampled : {120u, 124u, 125u, 130u, 140u, 97u, 99u, 101u})
            EXPECT_TRUE(Samples(sampled)) << sampled << " at " << level;
        // Formats the format stage never allows, whatever the driver.
        EXPECT_EQ(0u, caps.formatUsage[kFormatNone]);
        EXPECT_EQ(0u, caps.formatUsage[77]);
        EXPECT_EQ(0u, caps.formatUsage[89]);
        EXPECT_FALSE(caps.formatUsage[kFormatARGB8_UNorm] & (1u << kUsageSample));
        EXPECT_EQ(kFormatRGBA16_SFloat, caps.GetDefaultFormat(kDefaultFormatHDR)) << level;
        EXPECT_TRUE(caps.hasMipStreaming);
    }
}

TEST_F(FormatCapsGLESTest, DefaultColourFormatFollowsTheColourSpace)
{
    const std::pair<int32_t, uint32_t> cases[] = {{0, kFormatRGBA8_UNorm}, {1, kFormatRGBA8_SRGB}};
    for (const auto& c : cases)
    {
        // Opened before Init, because the LDR default is picked there; changing the colour space
        // afterwards would leave the old default in the record.
        ColorSpaceScope colorSpace(c.first);
        GLTestContext context;
        ASSERT_TRUE(context.IsValid());
        ApiGLES api;
        LogCapture quiet;
        api.Init(kContextLevelES32);
        EXPECT_EQ(c.second, GetGraphicsCaps().GetDefaultFormat(kDefaultFormatLDR)) << "colour space " << c.first;
    }
}

TEST_F(FormatCapsGLESTest, SampleCountsAskTheDriverOnlyWhenMultisampling)
{
    GLTestContext context;
    ASSERT_TRUE(context.IsValid());
    ApiGLES api;
    {
        LogCapture quiet;
        api.Init(kContextLevelES32);
    }
    // A reference, since the stage under test writes its bits into the record it is given.
    GraphicsCaps& caps = GetGraphicsCaps();
    struct Case
    {
        int32_t maxSamples;
        int32_t level;
        uint32_t expected;
        bool asksDriver;
    };
    const Case cases[] = {
        {1, kContextLevelES32, 0, false},
        {2, kContextLevelES32, 1u << kUsageMSAA2x, true},
        {16, kContextLevelES32, 3u << kUsageMSAA2x, true}, // the driver's 4 wins
        {8, kContextLevelES20, 7u << kUsageMSAA2x, false}, // ES 2.0 trusts the context maximum
    };
    const GraphicsCapsGLES saved = caps.gles;
    for (const Case& c : cases)
    {
        // The bits of Init or of the previous case must go first, or the expected 0 for one sample
        // could not be told from a stage that leaves old bits alone.
        for (uint32_t& usage : caps.formatUsage)
            usage &= ~kMSAABits;
        caps.gles.maxSamples = c.maxSamples;
        caps.gles.level = c.level;
        GLCallCounter calls(api);
        SetupFormatSampleCounts(api, caps);
        EXPECT_EQ(c.expected, caps.formatUsage[kFormatRGBA8_UNorm] & kMSAABits) << c.maxSamples;
        EXPECT_EQ(0u, caps.formatUsage[110] & kMSAABits); // not renderable
        // Only whether the driver was asked matters; the number of queries depends on how many
        // formats are renderable.
        EXPECT_EQ(c.asksDriver, calls.Count("glGetInternalformativ") > 0) << c.maxSamples;
    }
    caps.gles = saved;
}

TEST_F(FormatCapsGLESTest, FormatTableRowsFollowTheCapabilities)
{
    GLTestContext context;
    ASSERT_TRUE(context.IsValid());
    ApiGLES api;
    {
        LogCapture quiet;
        api.Init(kContextLevelES32);
    }
    // A copy, so the edits below touch neither the global record nor the live table that the
    // reverse lookups at the end use.
    GraphicsCaps caps = GetGraphicsCaps();
    FormatDescGLES rows[kFormatTableSizeGLES];
    caps.gles.hasRGTextures = false;
    caps.gles.hasTextureSwizzle = false;
    caps.gles.hasDepth24 = false;
    caps.gles.hasPackedDepthStencil = false;
    BuildFormatTableGLES(caps, rows);
    EXPECT_EQ(uint32_t(GL_LUMINANCE), rows[kFormatR8_UNorm].internalFormat);
    EXPECT_EQ(uint32_t(GL_LUMINANCE), rows[kFormatR8_UNorm].format);
    EXPECT_EQ(uint32_t(GL_ALPHA), rows[kFormatAlpha8_UNorm].internalFormat);
    EXPECT_EQ(0u, rows[kFormatAlpha8_UNorm].flags);
    // With 24-bit and packed depth both switched off, this row falls back to 16-bit depth, and its
    // type has to shrink along with it.
    EXPECT_EQ(uint32_t(GL_DEPTH_COMPONENT16), rows[92].internalFormat);
    EXPECT_EQ(uint32_t(GL_UNSIGNED_SHORT), rows[92].type);
    EXPECT_EQ(uint32_t(GL_BGRA8_EXT), rows[kFormatBGRA8_UNorm].internalFormat);

    // At a desktop level BGRA is only the order of the uploaded data: storage becomes GL_RGBA8,
    // whereas the ES row above uses the BGRA enum for storage too.
    caps.gles.level = kContextLevelDesktopFirst;
    BuildFormatTableGLES(caps, rows);
    EXPECT_EQ(uint32_t(GL_RGBA8), rows[kFormatBGRA8_UNorm].internalFormat);
    EXPECT_EQ(uint32_t(GL_BGRA_EXT), rows[kFormatBGRA8_UNorm].format);

    // Reverse lookup on the live table.
    EXPECT_EQ(kFormatRGBA8_UNorm, api.GetGraphicsFormatFromInternalFormat(GL_RGBA8));
    EXPECT_EQ(kFormatR16_SFloat, api.GetGraphicsFormatFromInternalFormat(GL_R16F));
    // An unknown enum also answers RGBA8, so that result alone does not prove that a match was
    // found.
    EXPECT_EQ(kFormatRGBA8_UNorm, api.GetGraphicsFormatFromInternalFormat(0x1234));
}
