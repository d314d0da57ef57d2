// The sampler description a texture's stored settings turn into: the trilinear and anisotropy rules, the
// global anisotropy range, and the fall-backs for devices without full non-power-of-two or mirror-once support.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Restores the device capabilities and the anisotropy range a test changes.
class TextureSamplerSettingsTest : public testing::Test
{
protected:
    // The capabilities are copied by value because GetGraphicsCaps gives access to the shared
    // record itself, which the tests write to. The anisotropy range comes back through its two
    // arguments.
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        GetAnisoLimits(m_SavedMin, m_SavedMax);
    }
    // gtest also runs this after a failed assertion in the test body, so changed limits do not
    // leak into later tests.
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        SetAnisoLimits(m_SavedMin, m_SavedMax);
    }
    GraphicsCaps m_SavedCaps;
    int32_t m_SavedMin = 1, m_SavedMax = 16;
};

TEST_F(TextureSamplerSettingsTest, FilterAndAnisotropyReachTheDeviceWithinTheRange)
{
    struct Case
    {
        int32_t filter, aniso;
        bool mips;
        int32_t minimum, maximum;
        int32_t expectFilter, expectAniso;
    };
    // The range works in both directions: a stored 9 within 1..4 comes out as 4, and a stored 2
    // within 8..16 as 8. A stored 0 gives 1. Nearest filtering gives 1 even where the minimum is
    // 8, so its rule wins over the range.
    const Case cases[] = {
        {kTexFilterTrilinear, 1, false, 1, 16, kTexFilterBilinear, 1}, // no mips: bilinear
        {kTexFilterTrilinear, 1, true, 1, 16, kTexFilterTrilinear, 1},
        {kTexFilterBilinear, 0, true, 1, 16, kTexFilterBilinear, 1},
        {kTexFilterBilinear, 9, true, 1, 4, kTexFilterBilinear, 4},
        {kTexFilterBilinear, 2, true, 8, 16, kTexFilterBilinear, 8},
        {kTexFilterNearest, 9, true, 8, 16, kTexFilterNearest, 1},
        {kTexFilterTrilinear, 9, false, 1, 16, kTexFilterBilinear, 9}, // the stored mode decides anisotropy
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " aniso " << c.aniso << " limits " << c.minimum
                                        << ".." << c.maximum);
        SetAnisoLimits(c.minimum, c.maximum);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        // -0.5 has an exact binary form, so the plain equality below is enough to show that the
        // bias passes through unchanged.
        settings.m_MipBias = -0.5f;
        const GLTextureSamplerDesc desc = settings.MakeSamplerDesc(kTexDim2D, c.mips, 0, 2, false);
        EXPECT_EQ(c.expectFilter, desc.filter);
        EXPECT_EQ(c.expectAniso, desc.anisotropy);
        EXPECT_EQ(-0.5f, desc.mipBias);
        EXPECT_EQ(c.mips, desc.hasMipMaps);
    }
}

TEST_F(TextureSamplerSettingsTest, DeviceLimitsChangeTheWrapModes)
{
    // This is a reference to the shared record, so each change below takes effect at the next
    // MakeSamplerDesc call without being passed in.
    GraphicsCaps& caps = GetGraphicsCaps();
    GLTextureSettings settings;
    settings.m_WrapU = kTexWrapRepeat;
    settings.m_WrapV = kTexWrapMirror;
    settings.m_WrapW = kTexWrapRepeat;

    // Restricted non-power-of-two support samples such 2D textures clamped; power-of-two ones and other
    // dimensions keep their modes.
    caps.npotSupport = 1;
    // The last argument marks the texture as non-power-of-two. The three stored modes mix repeat
    // and mirror, so three clamped results cannot come from the settings themselves.
    GLTextureSamplerDesc desc = settings.MakeSamplerDesc(kTexDim2D, false, 0, 2, true);
    EXPECT_EQ(kTexWrapClamp, desc.wrapU);
    EXPECT_EQ(kTexWrapClamp, desc.wrapV);
    EXPECT_EQ(kTexWrapClamp, desc.wrapW);
    // From here on the V axis alone tells the outcomes apart: it is stored as mirror and would
    // read clamp if the restriction still applied.
    desc = settings.MakeSamplerDesc(kTexDim2D, false, 0, 2, false);
    EXPECT_EQ(kTexWrapMirror, desc.wrapV);
    desc = settings.MakeSamplerDesc(kTexDim3D, false, 0, 2, true);
    EXPECT_EQ(kTexWrapMirror, desc.wrapV);
    caps.npotSupport = 2;
    desc = settings.MakeSamplerDesc(kTexDim2D, false, 0, 2, true);
    EXPECT_EQ(kTexWrapMirror, desc.wrapV);

    // Without mirror-once: mirror, and one warning for the three axes.
    caps.hasMirrorOnce = false;
    settings.m_WrapU = kTexWrapMirrorOnce;
    settings.m_WrapV = kTexWrapRepeat;
    settings.m_WrapW = kTexWrapMirrorOnce;
    // Two axes ask for mirror-once in the next call, yet the count must be 1: the warning belongs
    // to the description, not to the axis.
    LogCapture log;
    desc = settings.MakeSamplerDesc(kTexDim2D, false, 0, 2, false);
    EXPECT_EQ(kTexWrapMirror, desc.wrapU);
    EXPECT_EQ(kTexWrapRepeat, desc.wrapV);
    EXPECT_EQ(kTexWrapMirror, desc.wrapW);
    EXPECT_EQ(1, log.Count("mirror once texture wrap mode which is not supported"));
    EXPECT_EQ(kTexWrapMirrorOnce, settings.m_WrapU) << "the stored record is never changed";
    caps.hasMirrorOnce = true;
    desc = settings.MakeSamplerDesc(kTexDim2D, false, 0, 2, false);
    EXPECT_EQ(kTexWrapMirrorOnce, desc.wrapU);
    // The count covers both calls, so it stays at 1 only if the supported case logs nothing.
    EXPECT_EQ(1, log.Count("mirror once"));
}

TEST_F(TextureSamplerSettingsTest, ConsistencyClampsFilterAndWraps)
{
    struct Case
    {
        int32_t filter, wrap, expectFilter, expectWrap;
    };
    // Values are clamped to the nearest end, not reset to a default: filter 5 becomes 2 and -3
    // becomes 0, within 0..2; wrap -1 becomes 0 and 4 becomes 3, within 0..3. The last row is in
    // range and stays.
    const Case cases[] = {{5, -1, 2, 0}, {-3, 4, 0, 3}, {1, 2, 1, 2}};
    for (const Case& c : cases)
    {
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = c.wrap;
        settings.m_Aniso = 40;
        settings.CheckConsistency();
        EXPECT_EQ(c.expectFilter, settings.m_FilterMode);
        EXPECT_EQ(c.expectWrap, settings.m_WrapU);
        EXPECT_EQ(c.expectWrap, settings.m_WrapW);
        // The range is applied when the sampler description is made, so a stored 40 has to survive
        // here.
        EXPECT_EQ(40, settings.m_Aniso) << "anisotropy is left as stored";
    }
}
} // namespace
