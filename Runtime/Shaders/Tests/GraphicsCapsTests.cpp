/*
 * Checks the record of what a graphics device can do: its defaults, the format queries, the
 * initialisers that fill it in, and the message for a GPU that falls short. The record keeps one
 * usage mask per graphics format, one bit per usage; some queries read a mask alone, others walk a
 * fallback chain or also ask for a legacy format. Tests build their own record and set bits or
 * fields before the call that reads them. Colour space, memory size and callbacks are
 * process-wide, so tests that change those also undo the change.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/EngineTestHarness.h"

#include <string>

namespace
{
// The usage has to be below 32, since a wider shift of a 32-bit value is undefined. Bit(4) is
// 0x10.
constexpr uint32_t Bit(uint32_t usage)
{
    return 1u << usage;
}

// The record's defaults, with every legacy format unsupported.
struct NoLegacyFormats
{
    // The empty braces set each element to false, so a test names just the formats it wants
    // supported, by their legacy number.
    bool texture[kTextureFormatCount] = {};
    bool renderTexture[kRenderTextureFormatCount] = {};
};

class GraphicsCapsTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Other tests read the process's record; give it back as it was.
        GetGraphicsCaps() = m_Saved;
        EngineTest::TearDown();
    }

    // Copied while the fixture is constructed, which is before SetUp and the test body, so nothing
    // they do can reach the copy. The test framework constructs a fresh fixture for each test.
    GraphicsCaps m_Saved = GetGraphicsCaps();
};

TEST_F(GraphicsCapsTest, DefaultsGiveLinearBlendAndRandomWriteButNothingUsable)
{
    GraphicsCaps caps;
    for (uint32_t format = 0; format < kGraphicsFormatCount; ++format)
    {
        // 0x222 has bits 1, 5 and 9 set. The assert stops at the first format that differs, and
        // the message names it.
        ASSERT_EQ(0x222u, caps.formatUsage[format]) << "format " << format;
        for (uint32_t usage = kUsageSample; usage <= kUsageMSAA16x; ++usage)
            ASSERT_FALSE(caps.IsFormatUsable(format, usage)) << "format " << format << " usage " << usage;
    }
    // The same format and usage were refused by IsFormatUsable in the loop above: supported looks
    // at the blend bit, while usable asks for more than that bit.
    EXPECT_TRUE(caps.IsFormatSupported(kFormatRGBA8_UNorm, kUsageBlend, kFormatSupportExact));
    EXPECT_FALSE(caps.IsFormatSupported(kFormatRGBA8_UNorm, kUsageSample, kFormatSupportWithFallback));
    EXPECT_FALSE(caps.IsFormatSupported(kFormatRGBA8_UNorm, kUsageRender, kFormatSupportWithFallback));

    EXPECT_EQ(1u, caps.shaderCaps);
    EXPECT_EQ(2, caps.activeTier);
    EXPECT_FLOAT_EQ(16.0f, caps.videoMemoryMB);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(64, caps.maxCubeMapSize);
    EXPECT_EQ(128, caps.maxRenderTextureSize);
    EXPECT_EQ(8, caps.maxTexUnits);
    EXPECT_EQ(1, caps.npotSupport);
    EXPECT_TRUE(caps.hasMipLevelBias && caps.hasBlendMinMax && caps.has32BitIndexBuffer && caps.hasMirrorOnce &&
                caps.hasShadows && caps.hasNativeShadowMap);
    EXPECT_FALSE(caps.hasSRGBReadWrite || caps.supportsDeferredLighting || caps.metal.isGPUFamily2);
    EXPECT_EQ(0, caps.gles.level);
}

TEST_F(GraphicsCapsTest, FormatZeroIsNeverSupported)
{
    GraphicsCaps caps;
    // With all bits set in each row, no answer below can be false for lack of a usage bit; what is
    // left is the rule about format 0.
    for (uint32_t& mask : caps.formatUsage)
        mask = 0xFFFFFFFFu;
    for (int32_t mode : {0, 1, 2})
        EXPECT_FALSE(caps.IsFormatSupported(kFormatNone, kUsageRender, mode));
    // Zero is also the search's answer for "nothing found", so format 0 can't be told apart from a
    // failure and must not count as supported.
    EXPECT_EQ(0u, caps.FindSupportedFallbackFormat(kFormatNone, kUsageRender));
    EXPECT_FALSE(caps.IsFormatUsable(kFormatNone, kUsageRender));
}

TEST_F(GraphicsCapsTest, FallbackChains)
{
    GraphicsCaps caps;
    // Every chain ends without a supported member, even though row 0 claims the usage.
    caps.formatUsage[kFormatNone] |= Bit(kUsageRender);
    // Goes through each format, so a chain that reached a member with the render bit by mistake
    // would be named in the message.
    for (uint32_t format = 0; format < kGraphicsFormatCount; ++format)
    {
        ASSERT_EQ(0u, caps.FindSupportedFallbackFormat(format, kUsageRender)) << "format " << format;
        ASSERT_FALSE(caps.IsFormatSupported(format, kUsageRender, kFormatSupportWithFallback));
    }

    // 142 falls back to 66, then 8.
    caps.formatUsage[kFormatRGBA8_UNorm] |= Bit(kUsageRender);
    // Neither 142 nor 66 has the render bit, so the search passes both and returns 8.
    EXPECT_EQ(kFormatRGBA8_UNorm, caps.FindSupportedFallbackFormat(kFormatDepthAuto, kUsageRender));
    EXPECT_TRUE(caps.IsFormatSupported(kFormatDepthAuto, kUsageRender, kFormatSupportWithFallback));
    // The exact mode looks at 142's own mask and ignores the chain. Mode 2 also refuses 142 here
    // and accepts 8, which has the bit itself.
    EXPECT_FALSE(caps.IsFormatSupported(kFormatDepthAuto, kUsageRender, kFormatSupportExact));
    EXPECT_FALSE(caps.IsFormatSupported(kFormatDepthAuto, kUsageRender, 2));
    EXPECT_TRUE(caps.IsFormatSupported(kFormatRGBA8_UNorm, kUsageRender, 2));
    // A format with the usage is its own answer.
    EXPECT_EQ(kFormatRGBA8_UNorm, caps.FindSupportedFallbackFormat(kFormatRGBA8_UNorm, kUsageRender));
}

TEST_F(GraphicsCapsTest, UsableFormatsNeedALegacyFormat)
{
    GraphicsCaps caps;
    // Rendering, blending and multisampling bits go in together, so a refusal below is not for a
    // missing bit but for a missing legacy format.
    const uint32_t renderable = Bit(kUsageRender) | Bit(kUsageBlend) | Bit(kUsageMSAA4x);
    caps.formatUsage[kFormatRG16_UNorm] |= renderable;      // render-texture format 23
    caps.formatUsage[kFormatRGB16_UNorm] |= renderable;     // no render-texture format
    caps.formatUsage[kFormatR8_SNorm] |= Bit(kUsageSample); // no texture format
    caps.formatUsage[kFormatR8_UNorm] |= Bit(kUsageSample) | Bit(kUsageSetPixels) | Bit(20);

    EXPECT_TRUE(caps.IsFormatUsable(kFormatRG16_UNorm, kUsageMSAA4x));
    EXPECT_FALSE(caps.IsFormatUsable(kFormatRGB16_UNorm, kUsageBlend));
    // The flag lifts the need for a render-texture format: RGB16 turns from refused to usable
    // while its mask stays the same.
    caps.renderableBeyondLegacyFormats = true;
    EXPECT_TRUE(caps.IsFormatUsable(kFormatRGB16_UNorm, kUsageBlend));
    // Blending without the render bit is not usable.
    EXPECT_FALSE(caps.IsFormatUsable(kFormatR8_UNorm, kUsageBlend));

    EXPECT_FALSE(caps.IsFormatUsable(kFormatR8_SNorm, kUsageSample));
    EXPECT_TRUE(caps.IsFormatUsable(kFormatR8_UNorm, kUsageSample));
    EXPECT_TRUE(caps.IsFormatUsable(kFormatR8_UNorm, kUsageLinear));
    EXPECT_TRUE(caps.IsFormatUsable(kFormatR8_UNorm, kUsageSetPixels));
    // For usage 20 the answer follows the mask: its bit was set above, and that of 21 was not.
    EXPECT_TRUE(caps.IsFormatUsable(kFormatR8_UNorm, 20));
    EXPECT_FALSE(caps.IsFormatUsable(kFormatR8_UNorm, 21));
}

TEST_F(GraphicsCapsTest, CompatibleFormatsForUsage)
{
    GraphicsCaps caps;
    // One format can be sampled at this point, so a search that succeeds has to return 8.
    caps.formatUsage[kFormatRGBA8_UNorm] |= Bit(kUsageSample);
    // Same layout, not sRGB: RGBA8 stands in for BGRA8.
    EXPECT_EQ(kFormatRGBA8_UNorm, caps.FindCompatibleFormatForUsage(kFormatBGRA8_UNorm, kUsageSample));
    // A compressed format takes its fallback chain: DXT1 sRGB, RGBA8 sRGB, RGBA8.
    EXPECT_EQ(kFormatRGBA8_UNorm, caps.FindCompatibleFormatForUsage(kFormatRGB_DXT1_SRGB, kUsageSample));
    // Signed formats do not stand in for unsigned ones, and nothing on the chain of R16 UInt is usable.
    EXPECT_EQ(0u, caps.FindCompatibleFormatForUsage(kFormatRGBA8_SNorm, kUsageSample));
    EXPECT_EQ(0u, caps.FindCompatibleFormatForUsage(kFormatR16_UInt, kUsageSample));

    // An sRGB request wants an sRGB stand-in; the scan goes in ascending order.
    caps.formatUsage[kFormatRGBA8_SRGB] |= Bit(kUsageSample);
    EXPECT_EQ(kFormatRGBA8_SRGB, caps.FindCompatibleFormatForUsage(kFormatBGRA8_SRGB, kUsageSample));
    // This request got 8 before. Now 4 fits as well and comes first in the scan, so a request that
    // is not sRGB can be given an sRGB format.
    EXPECT_EQ(kFormatRGBA8_SRGB, caps.FindCompatibleFormatForUsage(kFormatBGRA8_UNorm, kUsageSample));
    // A usable format is its own answer.
    EXPECT_EQ(kFormatRGBA8_UNorm, caps.FindCompatibleFormatForUsage(kFormatRGBA8_UNorm, kUsageSample));
}

TEST_F(GraphicsCapsTest, UsageMasksFromLegacyFormats)
{
    GraphicsCaps caps;
    NoLegacyFormats legacy;
    legacy.texture[4] = true;       // RGBA8: graphics formats 8 and 4
    legacy.texture[10] = true;      // DXT1: 97 and 96
    legacy.renderTexture[0] = true; // 8 and 4
    legacy.renderTexture[4] = true; // 69
    // The usages in the first argument go to each format, supported or not: RGBA16 float has no
    // legacy format turned on here and still gets the 2x bit.
    caps.InitFormatUsageFromLegacyFormats(Bit(kUsageMSAA2x), legacy.texture, legacy.renderTexture);

    // What each format is expected to have before its legacy formats add anything: the defaults
    // and the usage passed for all of them.
    const uint32_t base = 0x222u | Bit(kUsageMSAA2x);
    const uint32_t sampled = Bit(kUsageSample) | Bit(kUsageGetPixels) | Bit(kUsageSetPixels);
    const uint32_t rendered = Bit(kUsageRender) | Bit(kUsageReadPixels);
    // Texture format 4 brings the sampling and CPU access bits and render-texture format 0 the
    // render and read-back bits; format 8 is reached by both and gets their union.
    EXPECT_EQ(base | sampled | rendered, caps.formatUsage[kFormatRGBA8_UNorm]);
    EXPECT_EQ(base | sampled | rendered, caps.formatUsage[kFormatRGBA8_SRGB]);
    // Compressed formats are readable on the CPU but not writable.
    EXPECT_EQ(base | Bit(kUsageSample) | Bit(kUsageGetPixels), caps.formatUsage[kFormatRGB_DXT1_UNorm]);
    EXPECT_EQ(base | Bit(kUsageSample) | Bit(kUsageGetPixels), caps.formatUsage[kFormatRGB_DXT1_SRGB]);
    // B5G6B5 reads back only on a mobile API.
    EXPECT_EQ(base | Bit(kUsageRender), caps.formatUsage[kFormatB5G6B5_UNorm]);
    EXPECT_EQ(base, caps.formatUsage[kFormatRGBA16_SFloat]);

    caps.isMobileGraphicsAPI = true;
    caps.hasSparseTextures = 1;
    // The second call starts the masks over: the 2x bit from the first call is gone. 0x226 is the
    // default 0x222 with one more bit, 0x4, that comes with sparse support.
    caps.InitFormatUsageFromLegacyFormats(0, legacy.texture, legacy.renderTexture);
    EXPECT_EQ(0x226u | rendered, caps.formatUsage[kFormatB5G6B5_UNorm]);
    for (uint32_t format = 0; format < kGraphicsFormatCount; ++format)
        ASSERT_TRUE(caps.formatUsage[format] & Bit(kUsageSparse)) << "format " << format;
}

TEST_F(GraphicsCapsTest, ListPredicates)
{
    GraphicsCaps caps;
    EXPECT_TRUE(GraphicsCaps::IsCPUWritableFormat(kFormatRGB9E5_UFloat));
    EXPECT_FALSE(GraphicsCaps::IsCPUWritableFormat(kFormatBGRA8_UNorm));
    EXPECT_TRUE(GraphicsCaps::IsCPUReadableFormat(kFormatRGBA_ASTC4X4_UNorm));
    EXPECT_FALSE(GraphicsCaps::IsCPUReadableFormat(kFormatRGBA16_UNorm));
    // Asked through a record, unlike the static checks above, because the answer can depend on it:
    // B5G6B5 reads back on a mobile API and not elsewhere.
    EXPECT_TRUE(caps.IsReadPixelsFormat(kFormatARGB32_SFloat));
    EXPECT_FALSE(caps.IsReadPixelsFormat(kFormatR8_SRGB));
}

TEST_F(GraphicsCapsTest, DefaultFormats)
{
    struct Case
    {
        bool render48, render52;
        uint32_t hdr;
    };
    // The rows follow the order of preference for HDR: 48 when it can be rendered to, else 52,
    // else 8. The first row allows both and shows that 48 wins.
    for (const Case& c : {Case{true, true, 48}, Case{false, true, 52}, Case{false, false, 8}})
    {
        GraphicsCaps caps;
        if (c.render48)
            caps.formatUsage[kFormatRGBA16_SFloat] |= Bit(kUsageRender);
        if (c.render52)
            caps.formatUsage[kFormatRGBA32_SFloat] |= Bit(kUsageRender);
        // The masks have to be set before this call, which picks from what they allow at that
        // moment.
        caps.InitDefaultFormats();
        EXPECT_EQ(c.hdr, caps.GetDefaultFormat(kDefaultFormatHDR));
        // These three slots are the same in each row, so they don't depend on whether the float
        // formats can be rendered to.
        EXPECT_EQ(92u, caps.GetDefaultFormat(2));
        EXPECT_EQ(90u, caps.GetDefaultFormat(3));
        EXPECT_EQ(141u, caps.GetDefaultFormat(4));
    }

    struct LdrCase
    {
        int32_t colorSpace;
        bool wide;
        uint32_t ldr;
    };
    // Colour space 1 gives 4, or 83 on a wide display; colour space 0 gives 8, or 84.
    for (const LdrCase& c : {LdrCase{1, false, 4}, LdrCase{0, false, 8}, LdrCase{1, true, 83}, LdrCase{0, true, 84}})
    {
        // Has to be in place before InitDefaultFormats, which picks the LDR format by it. The
        // object ends with the iteration, before the next row makes its own.
        ColorSpaceScope colorSpace(c.colorSpace);
        GraphicsCaps caps;
        caps.hasWideColorDisplay = c.wide;
        // True in all rows, so the display flag is what separates the wide answers from the
        // others.
        caps.hasWideColorFormats = true;
        caps.InitDefaultFormats();
        EXPECT_EQ(c.ldr, caps.GetDefaultFormat(kDefaultFormatLDR)) << c.colorSpace << " " << c.wide;
    }
}

// Kept outside the fixture because the callback is a plain function without arguments and has no
// test object to count in.
int s_CapsAnnouncements = 0;
void CountCapsAnnouncement()
{
    ++s_CapsAnnouncements;
}

TEST_F(GraphicsCapsTest, FinishInitializationDecidesTheDeferredPaths)
{
    struct Case
    {
        uint32_t shaderCaps;
        bool depthTextures;
        int memoryMB;
        int mrts;
        bool lighting, shading;
    };
    // Lighting needs bit 0x80 of the shader features, depth textures and at least 450 MB, with 0
    // MB let through as unknown. Shading needs the same and four colour targets. So 450 MB with
    // three targets keeps lighting and loses shading, and 449 MB loses both.
    const Case cases[] = {
        {0x81, true, 0, 4, true, true}, // memory not reported
        {0x81, true, 450, 4, true, true},     {0x81, true, 449, 4, false, false},
        {0x81, true, 450, 3, true, false},   // three colour targets: lighting only
        {0x01, true, 4096, 8, false, false}, // no deferred shader feature
        {0x81, false, 4096, 8, false, false},
    };
    GetModuleCallbackRecord().graphicsCapsInitialized.Register(&CountCapsAnnouncement);
    s_CapsAnnouncements = 0;
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        caps.shaderCaps = c.shaderCaps;
        caps.hasDepthTextures = c.depthTextures;
        caps.maxMRTs = c.mrts;
        // Both start as true, so a false afterwards is the work of FinishInitialization and not a
        // default left alone.
        caps.supportsDeferredLighting = caps.supportsDeferredShading = true;
        // The override has to come before FinishInitialization, which reads the memory size while
        // it decides.
        SetPhysicalMemoryMBOverride(c.memoryMB);
        caps.FinishInitialization();
        EXPECT_EQ(c.lighting, caps.supportsDeferredLighting) << c.memoryMB << " MB, " << c.mrts << " targets";
        EXPECT_EQ(c.shading, caps.supportsDeferredShading) << c.memoryMB << " MB, " << c.mrts << " targets";
    }
    // The override and the registration outlive this test's records; left in place, they would
    // reach later tests.
    ClearPhysicalMemoryMBOverride();
    GetModuleCallbackRecord().graphicsCapsInitialized.Unregister(&CountCapsAnnouncement);
    // One announcement for each of the six rows, including those that lose both paths.
    EXPECT_EQ(6, s_CapsAnnouncements);
}

TEST_F(GraphicsCapsTest, UnsupportedGPUMessages)
{
    struct Case
    {
        int32_t renderer;
        int32_t colorSpace;
        bool srgb;
        int32_t level, major, minor;
        const char* message;
    };
    // The linear rendering message needs colour space 1, no sRGB support and a renderer other than
    // null. The ES version wanted follows the level: 1 asks for 2.0, 2 for 3.0, 4 for 3.1 and 5
    // for 3.2, while 6 asks for nothing. A major version of 0 gets its own text without numbers.
    // Metal with version 0.0 passes, so the version check is not applied to it.
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 1, false, 2, 3, 0, "Your GPU (Mesa) or driver doesn't support linear rendering"},
        {kGfxRendererMetal, 1, false, 0, 0, 0, "Your GPU (Mesa) or driver doesn't support linear rendering"},
        {kGfxRendererNull, 1, false, 0, 0, 0, ""},
        {kGfxRendererOpenGLES3x, 0, false, 2, 3, 0, ""},
        {kGfxRendererOpenGLES3x, 1, true, 2, 3, 0, ""},
        {kGfxRendererOpenGLES3x, 0, true, 2, 0, 0, "Your GPU (Mesa) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 0, true, 2, 2, 0,
         "OpenGL ES 3.0 is required. Your GPU (Mesa) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES20, 0, true, 1, 1, 1,
         "OpenGL ES 2.0 is required. Your GPU (Mesa) or OpenGL ES drivers only supports OpenGL 1.1"},
        {kGfxRendererOpenGLES20, 0, true, 1, 2, 0, ""},
        {kGfxRendererOpenGLES3x, 0, true, 4, 3, 0,
         "OpenGL ES 3.1 is required. Your GPU (Mesa) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, 0, true, 5, 3, 1,
         "OpenGL ES 3.2 is required. Your GPU (Mesa) or OpenGL ES drivers only supports OpenGL 3.1"},
        {kGfxRendererOpenGLES3x, 0, true, 5, 3, 2, ""},
        {kGfxRendererOpenGLES3x, 0, true, 6, 0, 0, ""},
        {kGfxRendererOpenGLCore, 0, true, 0, 3, 1,
         "OpenGL 3.2 is required. Your GPU (Mesa) or OpenGL drivers only supports OpenGL 3.1"},
        {kGfxRendererMetal, 0, true, 2, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        caps.rendererString = "Mesa";
        caps.hasSRGBReadWrite = c.srgb;
        caps.gles.level = c.level;
        caps.gles.majorVersion = c.major;
        caps.gles.minorVersion = c.minor;
        // The string is a temporary that lives through the comparison, so its c_str() must not be
        // kept for later.
        EXPECT_STREQ(c.message, GetUnsupportedGPUMessage(caps, c.renderer, c.colorSpace).c_str())
            << "renderer " << c.renderer << " level " << c.level << " version " << c.major << "." << c.minor;
    }

    // Without a device the null renderer applies, which never needs sRGB.
    ColorSpaceScope linear(1);
    EXPECT_STREQ("", GetUnsupportedGPUMessage(GraphicsCaps()).c_str());
}

TEST_F(GraphicsCapsTest, ResetStringsEmptiesTheIdentity)
{
    GraphicsCaps caps;
    // Long on purpose: a short name would sit inside the string object from the start, and the
    // is_inline check below would hold without any storage being given back.
    caps.rendererString = "A renderer name long enough to live outside the string";
    caps.vendorString = "Vendor";
    caps.driverVersionString = "n/a";
    caps.ResetStrings();
    // Two of these were not filled above, so the reset is also tried on strings that are already
    // empty.
    for (const core::string* s : {&caps.rendererString, &caps.vendorString, &caps.versionString,
                                  &caps.fixedVersionString, &caps.driverVersionString})
    {
        EXPECT_TRUE(s->empty());
        EXPECT_TRUE(s->is_inline()) << "the storage is given back";
    }
}
} // namespace
