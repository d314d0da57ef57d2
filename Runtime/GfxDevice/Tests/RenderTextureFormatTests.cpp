/*
 * Checks how render-texture format numbers turn into graphics formats, in linear and sRGB form and
 * back again, and how a depth-stencil format is picked. Two tests write to the process-wide
 * graphics capabilities, which the functions under test consult when called, so the fixture copies
 * them first and puts them back after each test.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/EngineTestHarness.h"

namespace
{
class RenderTextureFormatTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Without this, a default format or usage bit changed by one test would still be in force
        // for the next.
        GetGraphicsCaps() = m_Saved;
        EngineTest::TearDown();
    }

    // Runs while the fixture is constructed, before the test body can change anything.
    GraphicsCaps m_Saved = GetGraphicsCaps();
};

TEST_F(RenderTextureFormatTest, LinearAndSRGBForms)
{
    struct Case
    {
        uint32_t format;
        uint32_t linear, srgb;
    };
    // Where a format has no separate sRGB form, both columns agree, as in 48 and 48 for format 2.
    // The last row shows that a number far outside the table gives 0, just as 29 does.
    const Case cases[] = {
        {0, 8, 4},      {1, 142, 142}, {2, 48, 48},  {3, 143, 143}, {6, 71, 71}, {20, 59, 57},
        {21, 144, 144}, {26, 86, 85},  {27, 84, 83}, {28, 21, 21},  {29, 0, 0},  {0xFFFFFFFF, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.linear, RenderTextureFormatToGraphicsFormat(c.format, false)) << c.format;
        EXPECT_EQ(c.srgb, RenderTextureFormatToGraphicsFormat(c.format, true)) << c.format;
    }
    // Every graphics format a render-texture format gives names that render-texture format again.
    for (uint32_t format = 0; format < 29; ++format)
    {
        // These two take whatever the capabilities name as default, so their result may belong to
        // another format and not map back.
        if (format == 7 || format == 9)
            continue;
        EXPECT_EQ(format, GetRenderTextureFormatFromGraphicsFormat(RenderTextureFormatToGraphicsFormat(format, false)))
            << format;
    }
}

TEST_F(RenderTextureFormatTest, DefaultFormatsComeFromTheCapabilities)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.defaultFormats[kDefaultFormatLDR] = kFormatBGR10XR_UNorm;
    caps.defaultFormats[kDefaultFormatHDR] = kFormatRGBA32_SFloat;
    EXPECT_EQ(kFormatBGR10XR_UNorm, RenderTextureFormatToGraphicsFormat(7, true));
    EXPECT_EQ(kFormatRGBA32_SFloat, RenderTextureFormatToGraphicsFormat(9, false));
}

TEST_F(RenderTextureFormatTest, ReadWriteModeFollowsTheColourSpace)
{
    struct Case
    {
        int32_t colorSpace;
        int32_t readWrite;
        uint32_t expected;
    };
    // Format 20 is 59 in linear form and 57 in sRGB, so the result tells which form was picked.
    // Only the default mode looks at the colour space; mode 7 gives the linear form even under
    // colour space 1.
    const Case cases[] = {
        {1, kRTReadWriteDefault, 57},
        {0, kRTReadWriteDefault, 59},
        {1, kRTReadWriteLinear, 59},
        {0, kRTReadWriteSRGB, 57},
        {1, 7, 59},
    };
    for (const Case& c : cases)
    {
        ColorSpaceScope colorSpace(c.colorSpace);
        EXPECT_EQ(c.expected, RenderTextureFormatToGraphicsFormatReadWrite(20, c.readWrite))
            << "colour space " << c.colorSpace << ", mode " << c.readWrite;
    }
}

TEST_F(RenderTextureFormatTest, DepthFormatIsTheFirstTheDeviceRenders)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t render = 1u << kUsageRender;
    // Clears just the render bit of each candidate, so the answer is 0 until a bit is set again
    // below.
    for (uint32_t format : {kFormatD16_UNorm, kFormatD24_UNorm_S8_UInt, kFormatD32_SFloat_S8_UInt})
        caps.formatUsage[format] &= ~render;
    EXPECT_EQ(0u, GetDepthStencilGraphicsFormat(1));
    EXPECT_EQ(0u, GetDepthStencilGraphicsFormat(2));

    caps.formatUsage[kFormatD32_SFloat_S8_UInt] |= render;
    EXPECT_EQ(94u, GetDepthStencilGraphicsFormat(1));
    EXPECT_EQ(94u, GetDepthStencilGraphicsFormat(2));

    // With all three renderable the order of preference shows: 1 and 3 take 90, 2 passes over it
    // for 92, and 0 asks for no depth at all.
    caps.formatUsage[kFormatD16_UNorm] |= render;
    caps.formatUsage[kFormatD24_UNorm_S8_UInt] |= render;
    EXPECT_EQ(90u, GetDepthStencilGraphicsFormat(1));
    EXPECT_EQ(92u, GetDepthStencilGraphicsFormat(2));
    EXPECT_EQ(90u, GetDepthStencilGraphicsFormat(3));
    EXPECT_EQ(0u, GetDepthStencilGraphicsFormat(0));
}
} // namespace
