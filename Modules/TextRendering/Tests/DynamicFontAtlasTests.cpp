// Dynamic fonts' atlas: block sides from the font size, growth, the device's size limit, rotated glyphs,
// format tags, control characters and spaces, and the rebuild notification.

#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
using TextRendering::CharacterInfo;
using TextRendering::Font;
using TextRendering::FontImpl;

// The rebuild handler is global state, so the fixture stores it before each test and puts it back
// afterwards; a counter installed by one test would otherwise keep running in later ones.
class DynamicFontAtlasTest : public RecordingFontFixture<EngineTest>
{
protected:
    void SetUp() override
    {
        RecordingFontFixture<EngineTest>::SetUp();
        m_SavedHandler = TextRendering::GetFontTextureRebuiltHandler();
    }
    void TearDown() override
    {
        RecordingFontFixture<EngineTest>::TearDown();
        TextRendering::SetFontTextureRebuiltHandler(m_SavedHandler);
    }
    void (*m_SavedHandler)() = nullptr;
    // Finds the first record for a character code, whatever its size or style, so it suits tests
    // that prepare a character in one variant. The pointer leads into the font's own records:
    // fetch it after Prepare, not before.
    static const CharacterInfo* RecordOf(Font& font, uint32_t index)
    {
        for (const CharacterInfo& info : font.GetImpl().m_CharacterRects)
            if (info.index == index)
                return &info;
        return nullptr;
    }
};

// The expected sides fit eight times the font size rounded up to a power of two: 16 gives 128, 20
// gives 160 and so 256, and 4 gives 32.
TEST_F(DynamicFontAtlasTest, ResetSetsTheBlockSideFromTheFontSizeAndGrowthAlternatesSides)
{
    EXPECT_EQ(128, NewDynamicFont(16).GetImpl().m_BlockSide);
    FontImpl& impl = NewDynamicFont(20).GetImpl();
    EXPECT_EQ(256, impl.m_BlockSide) << "160 rounds up to 256, capped at the width";
    EXPECT_EQ(256, AtlasOf(NewDynamicFont(12)).GetDataWidth());

    FontImpl& grow = NewDynamicFont(4).GetImpl();
    EXPECT_EQ(32, grow.m_BlockSide);
    // A size of 0 leaves the block side alone, so this step shows the growth by itself: the height
    // doubles first, then the width, then the height again.
    grow.GrowAtlas(0);
    EXPECT_EQ(256u, grow.m_AtlasWidth);
    EXPECT_EQ(512u, grow.m_AtlasHeight);
    EXPECT_EQ(32, grow.m_BlockSide);
    // The 160 in the message is four times the 40 passed in. It rounds up to 256, which exceeds
    // the old side of 32 and stays within the new width of 512.
    grow.GrowAtlas(40);
    EXPECT_EQ(512u, grow.m_AtlasWidth);
    EXPECT_EQ(512u, grow.m_AtlasHeight);
    EXPECT_EQ(256, grow.m_BlockSide) << "min(W, max(S, 160 rounded up))";
    // Four times 1000 is far beyond the atlas, so the block side stops at the width of 512.
    grow.GrowAtlas(1000);
    EXPECT_EQ(1024u, grow.m_AtlasHeight);
    EXPECT_EQ(512, grow.m_BlockSide);
    // Growing changed only the numbers checked above; the reset is what must give the texture
    // itself the new 512 by 1024 size.
    ASSERT_TRUE(grow.ResetAtlas());
    EXPECT_EQ(512, AtlasOf(grow.GetOwner()).GetDataWidth());
    EXPECT_EQ(1024, AtlasOf(grow.GetOwner()).GetDataHeight());
}

TEST_F(DynamicFontAtlasTest, AnAtlasBeyondTheDeviceLimitIsRefusedPerReset)
{
    LogCapture log;
    FontImpl& impl = NewDynamicFont(16).GetImpl();
    // Only the width is over the limit of 4096. The reset must fail, log once and bring the width
    // back to 4096, so that a later reset starts from a permitted size.
    impl.m_AtlasWidth = 8192;
    impl.m_AtlasHeight = 4096;
    EXPECT_FALSE(impl.ResetAtlas());
    EXPECT_EQ(1, log.Count("Failed to update dynamic font (Test Font) texture; all the needed characters do not fit "
                           "onto a single texture (max size 4096). Try using less text or a smaller font size."));
    EXPECT_EQ(4096u, impl.m_AtlasWidth);
    EXPECT_EQ(4096u, impl.m_AtlasHeight);

    // A smaller device limit counts; text too large for it fails to prepare.
    GetGraphicsCaps().maxTextureSize = 256;
    impl.m_AtlasWidth = impl.m_AtlasHeight = 256;
    ASSERT_TRUE(impl.ResetAtlas());
    // The 62 characters would have to share 256 * 256 = 65536 pixels, about 1057 each or roughly
    // 32 by 32, which size 120 cannot meet. The log count of at least 2 includes the message from
    // the first half of the test.
    EXPECT_FALSE(Prepare(impl.GetOwner(), u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 120));
    EXPECT_LE(2, log.Count("Failed to update dynamic font (Test Font)"));
}

TEST_F(DynamicFontAtlasTest, WideGlyphsAreStoredRotatedWithTheirQuadUnrotated)
{
    Font& font = NewDynamicFont(16);
    // An em dash and a lower-case l: one glyph wider than tall, which is to be rotated, and one
    // taller than wide, which is not.
    ASSERT_TRUE(Prepare(font, u"\u2014l", 20));
    const CharacterInfo* dash = RecordOf(font, 0x2014);
    const CharacterInfo* ell = RecordOf(font, 'l');
    ASSERT_NE(nullptr, dash);
    ASSERT_NE(nullptr, ell);
    EXPECT_TRUE(dash->flipped);
    EXPECT_FALSE(ell->flipped);
    const FontImpl& impl = font.GetImpl();
    // In the atlas the dash is taller than wide; its quad is wider than tall.
    EXPECT_LT(dash->uv.width * float(impl.m_AtlasWidth), -dash->uv.height * float(impl.m_AtlasHeight));
    // Heights are negative in both the uv and the quad rectangles, so they are negated before
    // being compared with widths.
    EXPECT_GT(dash->vert.width, -dash->vert.height);
    // Padding of one pixel on each side of the quad.
    EXPECT_FLOAT_EQ(dash->vert.width - 2, -(dash->uv.height * float(impl.m_AtlasHeight)) - 2);
}

TEST_F(DynamicFontAtlasTest, FormatTagsControlCharactersAndSpaces)
{
    Font& font = NewDynamicFont(16);
    dynamic_array<TextRendering::TextFormatChange> formats(kMemTempAlloc);
    TextRendering::TextFormatChange bold;
    // Start 3 and length 6 cover exactly XYZXYZ, at positions 3 to 8. The bold style therefore
    // applies from the d at position 9.
    bold.start = 3;
    bold.length = 6;
    bold.flags = TextRendering::kFormatBold;
    formats.push_back(bold);
    ASSERT_TRUE(Prepare(font, u"abcXYZXYZd\n\t e", 16, 0, 1.0f, formats));
    FontImpl& impl = font.GetImpl();
    EXPECT_EQ(nullptr, RecordOf(font, 'X')) << "the tag's characters are skipped";
    EXPECT_EQ(nullptr, RecordOf(font, '\n'));
    EXPECT_EQ(nullptr, RecordOf(font, '\t'));
    EXPECT_TRUE(impl.FindCharacter('a', 16, 0, nullptr, 1.0f));
    // The style is part of the lookup: d must be found with style 1 and, in the next check, not
    // with style 0 at the same size.
    EXPECT_TRUE(impl.FindCharacter('d', 16, 1, nullptr, 1.0f)) << "after the tag the style is bold";
    EXPECT_FALSE(impl.FindCharacter('d', 16, 0, nullptr, 1.0f));
    // A space has no ink but still needs a record, since its advance moves the text on. One pixel
    // of padding on each side makes its atlas area 2 by 2 pixels.
    const CharacterInfo* space = RecordOf(font, ' ');
    ASSERT_NE(nullptr, space);
    EXPECT_GT(space->advance, 0.0f);
    EXPECT_FLOAT_EQ(2.0f / float(impl.m_AtlasWidth), space->uv.width) << "only the padding";
    EXPECT_FLOAT_EQ(-2.0f / float(impl.m_AtlasHeight), space->uv.height);
}

// At namespace scope because the handler is a plain function pointer: a lambda converts to one
// only if it captures nothing, so it could not count in a local variable.
int s_Rebuilds = 0;

TEST_F(DynamicFontAtlasTest, AFullAtlasGrowsRebuildsOnceAndNotifies)
{
    s_Rebuilds = 0;
    TextRendering::SetFontTextureRebuiltHandler([] { ++s_Rebuilds; });
    Font& font = NewDynamicFont(16);
    // Cleared again so that notifications raised while the font was being created do not count
    // towards the checks below.
    s_Rebuilds = 0;
    ASSERT_TRUE(Prepare(font, u"ab", 16));
    EXPECT_EQ(0, s_Rebuilds) << "room enough: no rebuild";
    std::u16string text;
    for (char16_t c = 'A'; c <= 'Z'; ++c)
        text.push_back(c);
    ASSERT_TRUE(Prepare(font, text, 64));
    // One notification for the whole Prepare call, not one for each of the 26 letters.
    EXPECT_EQ(1, s_Rebuilds);
    FontImpl& impl = font.GetImpl();
    // Compares areas because growth doubles one side at a time, so the test need not know which
    // side grew.
    EXPECT_GT(uint64_t(impl.m_AtlasWidth) * impl.m_AtlasHeight, 256u * 256u);
    for (char16_t c = 'A'; c <= 'Z'; ++c)
        EXPECT_TRUE(impl.FindCharacter(c, 64, 0, nullptr, 1.0f)) << char(c);
    // Characters of this frame that were not asked again come back with the rebuild.
    EXPECT_TRUE(impl.FindCharacter('a', 16, 0, nullptr, 1.0f));
    // No two records overlap.
    const auto& rects = impl.m_CharacterRects;
    // Each pair is tested once, as j starts after i. Overlapping records would mean that one glyph
    // was drawn over another in the atlas.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
        {
            const Rectf a = rects[i].uv, b = rects[j].uv;
            // With negative heights y is the upper edge and y + height the lower one, so the
            // vertical tests run opposite to the horizontal ones. A record with y 0.5 and height
            // -0.25 spans 0.25 to 0.5; another with y 0.25 lies just below it and counts as apart,
            // since touching edges are allowed.
            const bool apart =
                a.x + a.width <= b.x || b.x + b.width <= a.x || a.y <= b.y + b.height || b.y <= a.y + a.height;
            EXPECT_TRUE(apart) << i << " " << j;
        }
}
} // namespace
