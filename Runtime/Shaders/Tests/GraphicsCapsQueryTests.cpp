// The graphics facts scripts ask for, read from the capabilities record: memory, limits, and whether texture
// and graphics formats can be used.

#include "Runtime/Export/Misc/SystemInfoBindings.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineTestHarness.h"

namespace
{
// Edits the process's own capabilities record, because the SystemInfo calls take no record as an
// argument. The copy in m_Saved is made before any change, and tear-down puts it back before the
// base class runs its own.
class GraphicsCapsQueryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Saved = GetGraphicsCaps();
        // With each mask at zero, a format has just the usage bits a test gives it and none of the
        // record's defaults.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = 0;
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_Saved;
        EngineTest::TearDown();
    }
    // The linear graphics format of a texture format and the first format of its fallback chain.
    static void Formats(TextureFormat texture, uint32_t& format, uint32_t& fallback)
    {
        format = TextureFormatToGraphicsFormat(texture, false);
        fallback = GetDesc(format).fallbackFormat;
    }
    // The bit is added to the mask, so earlier ones stay. The format is used as an index without a
    // check and has to be a valid one.
    static void Sampled(uint32_t format) { GetGraphicsCaps().formatUsage[format] |= 1u << kUsageSample; }

    GraphicsCaps m_Saved;
};

TEST_F(GraphicsCapsQueryTest, LimitsAndMemoryComeFromTheRecord)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.videoMemoryMB = 1536.9f;
    caps.maxTextureSize = 4096;
    caps.copyTextureSupport = 0x1F;
    // The memory size is a float in the record and comes out cut to whole megabytes: 1536.9 gives
    // 1536, where rounding would give 1537.
    EXPECT_EQ(1536, SystemInfo_CUSTOM_GetGraphicsMemorySize());
    EXPECT_EQ(4096, SystemInfo_CUSTOM_GetMaxTextureSize());
    EXPECT_EQ(0x1F, SystemInfo_CUSTOM_GetCopyTextureSupport());
    caps.defaultFormats[kDefaultFormatHDR] = kFormatRGBA8_UNorm;
    EXPECT_EQ(int32_t(kFormatRGBA8_UNorm), SystemInfo_CUSTOM_GetGraphicsFormat(kDefaultFormatHDR));
    EXPECT_EQ(0, SystemInfo_CUSTOM_GetGraphicsFormat(kDefaultFormatCount));
}

TEST_F(GraphicsCapsQueryTest, TextureFormatsStandOnTheirFallbackOnlyWhenUncompressedAndNotFloat)
{
    struct Case
    {
        const char* what;
        TextureFormat texture;
        bool compressed;
        bool floating;
        bool supportedByFallback;
    };
    const Case cases[] = {{"8-bit RGB", 3, false, false, true},
                          {"8-bit alpha", 1, false, false, true},
                          {"DXT1", 10, true, false, false},
                          {"ETC RGB", 34, true, false, false},
                          {"half-float RGBA", 17, false, true, false}};
    for (const Case& c : cases)
    {
        // Bits set for the previous row would otherwise carry over and could answer for this one.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = 0;
        uint32_t format = 0, fallback = 0;
        Formats(c.texture, format, fallback);
        // The row rests on these checks: if a format were its own fallback, sampling the fallback
        // would set the format's own bit and prove nothing about fallbacks.
        ASSERT_NE(0u, format) << c.what;
        ASSERT_NE(format, fallback) << c.what;
        ASSERT_NE(0u, fallback) << c.what;
        ASSERT_EQ(c.compressed, IsCompressedFormat(format)) << c.what;
        ASSERT_EQ(c.floating, IsFloatFormat(format)) << c.what;
        // Each row asks three times: with nothing sampled, with the fallback sampled, then with
        // the format itself. 8-bit RGB answers false, true, true; DXT1 answers false, false, true.
        EXPECT_FALSE(SystemInfo_CUSTOM_SupportsTextureFormatNative(int32_t(c.texture))) << c.what;
        Sampled(fallback);
        EXPECT_EQ(c.supportedByFallback, SystemInfo_CUSTOM_SupportsTextureFormatNative(int32_t(c.texture))) << c.what;
        Sampled(format);
        EXPECT_TRUE(SystemInfo_CUSTOM_SupportsTextureFormatNative(int32_t(c.texture))) << c.what;
    }
    EXPECT_FALSE(SystemInfo_CUSTOM_SupportsTextureFormatNative(-1));
}

TEST_F(GraphicsCapsQueryTest, GraphicsFormatZeroIsNeverSupported)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Row 0 claims all 32 usages, so a false answer has to come from the format being zero; RGBA8
    // with the same mask is the control.
    caps.formatUsage[kFormatNone] = ~0u;
    caps.formatUsage[kFormatRGBA8_UNorm] = ~0u;
    for (int32_t usage = 0; usage < 14; ++usage)
    {
        EXPECT_FALSE(SystemInfo_CUSTOM_IsFormatSupported(0, usage)) << usage;
        EXPECT_TRUE(SystemInfo_CUSTOM_IsFormatSupported(int32_t(kFormatRGBA8_UNorm), usage)) << usage;
    }
    // The usable test also demands a legacy format: a sampled format without a texture format is not usable.
    caps.formatUsage[kFormatR8_SNorm] = 1u << kUsageSample;
    ASSERT_EQ(0u, GetTextureFormatFromGraphicsFormat(kFormatR8_SNorm));
    EXPECT_FALSE(SystemInfo_CUSTOM_IsFormatSupported(int32_t(kFormatR8_SNorm), kUsageSample));
}
} // namespace
