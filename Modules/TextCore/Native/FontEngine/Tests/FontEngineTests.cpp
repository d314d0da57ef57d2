// The glyph engine: face loading and its errors, glyph lookups, MaxRects packing in every mode with the
// checks of script counts, rendering in plain, monochrome and distance-field modes, and kerning pairs.

#include "Modules/TextCore/Native/FontEngine/FontEngine.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <set>
#include <tuple>

namespace
{
using namespace TextCore;
using TextRendering::Font;

// Shuts the engine down before and after each test, because its face and error state is static and
// would leak into the next one. The helpers build fonts from files, cleared atlases and glyph
// records.
class FontEngineTest : public RecordingFontFixture<EngineTest>
{
protected:
    void SetUp() override
    {
        RecordingFontFixture<EngineTest>::SetUp();
        FontEngine::Shutdown();
    }
    void TearDown() override
    {
        FontEngine::Shutdown();
        RecordingFontFixture<EngineTest>::TearDown();
    }
    // Puts the file's bytes into the font without importing it; LoadFontFace opens the face from
    // these bytes.
    Font& FontOf(const char* path)
    {
        Font& font = NewFont();
        const std::vector<char> data = fonttest::ReadFile(path);
        font.GetImpl().m_FontData.assign(data.data(), data.data() + data.size());
        return font;
    }
    // The texture is cleared before it is returned, so in the tests a nonzero pixel means that the
    // engine wrote it.
    Texture2D& NewAtlas(int32_t width, int32_t height)
    {
        Texture2D& texture = NewTexture();
        // ASSERT_TRUE cannot be used here, as it returns void from a function that returns a
        // reference.
        EXPECT_TRUE(texture.InitTexture(width, height, 1, 0));
        texture.SetIsReadable(true);
        FontEngine::ResetAtlasTexture(&texture);
        return texture;
    }
    // Takes a copy, one byte per pixel, so a result stays comparable after further rendering.
    static std::vector<uint8_t> Pixels(Texture2D& texture)
    {
        const SharedTextureData* data = texture.GetSharedTextureData();
        return std::vector<uint8_t>(data->GetData(),
                                    data->GetData() + size_t(texture.GetDataWidth()) * size_t(texture.GetDataHeight()));
    }
    // Packing reads the size and fills in the position, so width and height are enough as input.
    static GlyphMarshallingStruct Sized(int32_t width, int32_t height)
    {
        GlyphMarshallingStruct glyph;
        glyph.glyphRect.width = width;
        glyph.glyphRect.height = height;
        return glyph;
    }
};

// Runs from the state without a face, through load, reuse and resize, to broken font data; the
// steps build on one another.
TEST_F(FontEngineTest, FacesLoadOnceAndReportTheirErrors)
{
    FaceInfo info;
    // Before a load the lookups fail softly, with index 0 or false, while GetFaceInfo and a null
    // font have error codes of their own.
    EXPECT_EQ(0u, FontEngine::GetGlyphIndex('A'));
    EXPECT_EQ(kFontEngineNoFace, FontEngine::GetFaceInfo(info));
    EXPECT_EQ(kFontEngineNoFont, FontEngine::LoadFontFace(nullptr, 20));
    GlyphMarshallingStruct glyph;
    EXPECT_FALSE(FontEngine::TryGetGlyphWithUnicodeValue('A', 0, glyph));

    Font& font = FontOf(fonttest::kDejaVuSans);
    // The counter is read as a baseline, so the checks depend on the difference and not on what
    // ran earlier.
    const int32_t opened = FontEngine::GetFaceOpenCount();
    ASSERT_EQ(0, FontEngine::LoadFontFace(&font, 20));
    ASSERT_EQ(0, FontEngine::LoadFontFace(&font, 20));
    EXPECT_EQ(opened + 1, FontEngine::GetFaceOpenCount()) << "the same font at the same size is not reopened";
    ASSERT_EQ(0, FontEngine::LoadFontFace(&font, 40));
    EXPECT_EQ(opened + 1, FontEngine::GetFaceOpenCount()) << "a new size only resizes";

    ASSERT_EQ(0, FontEngine::GetFaceInfo(info));
    EXPECT_EQ(core::string("DejaVu Sans"), info.familyName);
    // The size comes from the last load, although the face was opened at 20.
    EXPECT_EQ(40, info.pointSize);
    EXPECT_GT(info.ascentLine, info.capLine);
    EXPECT_GT(info.capLine, info.meanLine);
    EXPECT_LT(info.descentLine, 0.0f);
    EXPECT_GT(info.tabWidth, 0.0f);
    EXPECT_NE(0u, FontEngine::GetGlyphIndex('A'));

    ASSERT_TRUE(FontEngine::TryGetGlyphWithUnicodeValue('A', 4, glyph));
    EXPECT_EQ(FontEngine::GetGlyphIndex('A'), glyph.index);
    // The bound is half the point size of 40.
    EXPECT_GT(glyph.metrics.horizontalAdvance, 20.0f);
    // 0x10FFFD is a private-use code point, which this font does not map.
    EXPECT_FALSE(FontEngine::TryGetGlyphWithUnicodeValue(0x10FFFD, 4, glyph)) << "no glyph";

    // Junk data: FreeType's own error, then the face is missing for that font.
    Font& junk = NewFont();
    const char bytes[] = "junk";
    // Takes four bytes and leaves out the terminating zero of the literal.
    junk.GetImpl().m_FontData.assign(bytes, bytes + 4);
    EXPECT_NE(0, FontEngine::LoadFontFace(&junk, 20));
    // The failure is remembered: the second attempt gives the engine's own code instead of
    // FreeType's error.
    EXPECT_EQ(kFontEngineFaceMissing, FontEngine::LoadFontFace(&junk, 20));
}

// FreeType is asked directly what a font contains, and the engine's answers are held against that,
// so the test does not hard-code the features of the installed fonts.
TEST_F(FontEngineTest, TheWhiteSquareIsAlwaysFoundAndKerningNeedsKerningData)
{
    // Fonts of the DejaVu family with and without the white square and kerning data, as FreeType sees them.
    const char* const paths[] = {fonttest::kDejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf"};
    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    int checkedSquare = 0, checkedKerning = 0;
    for (const char* path : paths)
    {
        FT_Face face = nullptr;
        // A font that is not installed is skipped; the last check makes sure enough was tested.
        if (FT_New_Face(library, path, 0, &face) != 0)
            continue;
        // 0x25A1 is the white square in Unicode.
        const bool hasSquare = FT_Get_Char_Index(face, 0x25A1) != 0;
        const bool hasKerning = FT_HAS_KERNING(face);
        FT_Done_Face(face);

        Font& font = FontOf(path);
        ASSERT_EQ(0, FontEngine::LoadFontFace(&font, 24));
        GlyphMarshallingStruct glyph;
        EXPECT_TRUE(FontEngine::TryGetGlyphWithUnicodeValue(0x25A1, 4, glyph)) << path;
        if (!hasSquare)
        {
            // The lookup succeeds even though the font lacks the character, and the record then
            // carries index 0.
            EXPECT_EQ(0u, glyph.index);
            ++checkedSquare;
        }
        const uint32_t indices[] = {FontEngine::GetGlyphIndex('A'), FontEngine::GetGlyphIndex('V'),
                                    FontEngine::GetGlyphIndex('T'), FontEngine::GetGlyphIndex('o')};
        dynamic_array<GlyphPairAdjustmentRecord> records(kMemTempAlloc);
        // The list starts with one record and count with -1. If the engine wrote neither, the size
        // check below would compare 1 with -1 and fail.
        records.push_back(GlyphPairAdjustmentRecord());
        int32_t count = -1;
        const int32_t error = FontEngine::GetGlyphPairAdjustmentTable(indices, 4, records, count);
        if (!hasKerning)
        {
            EXPECT_EQ(kFontEngineNoKerning, error) << path;
            ++checkedKerning;
        }
        else
        {
            EXPECT_EQ(0, error);
            EXPECT_EQ(int32_t(records.size()), count);
            for (const GlyphPairAdjustmentRecord& r : records)
            {
                // Pairs without any adjustment must be left out of the table, and the kerning sits
                // on the first glyph of a pair.
                EXPECT_TRUE(r.firstAdjustment.xAdvance != 0 || r.firstAdjustment.yAdvance != 0);
                EXPECT_EQ(0.0f, r.secondAdjustment.xAdvance);
            }
        }
    }
    FT_Done_FreeType(library);
    // At least one font must have lacked a feature, or the two special branches above were not
    // exercised.
    EXPECT_LT(0, checkedSquare + checkedKerning) << "a fixture font lacks the square or kerning";
}

// Packs the same three sizes in each mode into fresh lists and compares the corners, so a change
// in a scoring rule or in tie-breaking shows up as a moved rectangle.
TEST_F(FontEngineTest, PackingModesPlaceOneSequenceAsTheRulesSay)
{
    // A 16 x 16 plain-mode bin, no padding: 8 x 4, then 4 x 8, then 6 x 6.
    const std::vector<std::pair<int32_t, int32_t>> sizes = {{8, 4}, {4, 8}, {6, 6}};
    struct Expected
    {
        int32_t mode;
        std::vector<std::tuple<int32_t, int32_t>> corners;
    };
    // Four modes agree on this sequence. The contact rule differs at the 4 x 8 glyph: at (0, 4) it
    // touches 8 units of the left border and 4 of the first rectangle, 12 in all, against 8 at (8,
    // 0).
    const Expected table[] = {
        {kBestShortSideFit, {{0, 0}, {8, 0}, {0, 4}}}, {kBestLongSideFit, {{0, 0}, {8, 0}, {0, 4}}},
        {kBestAreaFit, {{0, 0}, {8, 0}, {0, 4}}},      {kBottomLeftRule, {{0, 0}, {8, 0}, {0, 4}}},
        {kContactPointRule, {{0, 0}, {0, 4}, {4, 4}}},
    };
    for (const Expected& e : table)
    {
        dynamic_array<GlyphRect> freeRects(kMemTempAlloc), usedRects(kMemTempAlloc);
        // The free list must start with the whole bin; an empty list would offer no place to pack
        // into.
        freeRects.push_back(GlyphRect{0, 0, 16, 16});
        // The counts travel beside the lists, as scripts pass them, and must match the contents.
        int32_t freeCount = 1, usedCount = 0;
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            GlyphMarshallingStruct glyph = Sized(sizes[i].first, sizes[i].second);
            // Stops on failure, since later corners depend on the earlier placements. With padding
            // 0 the glyph corner is also the packed corner.
            ASSERT_TRUE(FontEngine::TryPackGlyphInAtlas(glyph, 0, e.mode, 4117, 16, 16, freeRects, freeCount, usedRects,
                                                        usedCount))
                << e.mode << " " << i;
            EXPECT_EQ(std::get<0>(e.corners[i]), glyph.glyphRect.x) << "mode " << e.mode << " glyph " << i;
            EXPECT_EQ(std::get<1>(e.corners[i]), glyph.glyphRect.y) << "mode " << e.mode << " glyph " << i;
        }
        EXPECT_EQ(3, usedCount);
        // Splitting changes the number of free rectangles, and the count has to follow the list.
        EXPECT_EQ(int32_t(freeRects.size()), freeCount);
        // Free rectangles never overlap a used one.
        for (const GlyphRect& f : freeRects)
            for (const GlyphRect& u : usedRects)
                EXPECT_FALSE(f.x < u.x + u.width && u.x < f.x + f.width && f.y < u.y + u.height && u.y < f.y + f.height)
                    << e.mode;
    }
}

TEST_F(FontEngineTest, DistanceFieldModesPackOnePixelLargerAndFullOrBadCountsChangeNothing)
{
    dynamic_array<GlyphRect> freeRects(kMemTempAlloc), usedRects(kMemTempAlloc);
    freeRects.push_back(GlyphRect{0, 0, 64, 64});
    int32_t freeCount = 1, usedCount = 0;
    GlyphMarshallingStruct plain = Sized(10, 12);
    // Padding goes on both sides: 10 + 2 * 2 = 14 and 12 + 2 * 2 = 16, with the glyph 2 pixels in
    // from the packed corner.
    ASSERT_TRUE(FontEngine::TryPackGlyphInAtlas(plain, 2, 0, 4117, 64, 64, freeRects, freeCount, usedRects, usedCount));
    EXPECT_EQ(2, plain.glyphRect.x);
    EXPECT_EQ(2, plain.glyphRect.y);
    EXPECT_EQ(14, usedRects[0].width);
    EXPECT_EQ(16, usedRects[0].height);

    dynamic_array<GlyphRect> sdfFree(kMemTempAlloc), sdfUsed(kMemTempAlloc);
    sdfFree.push_back(GlyphRect{0, 0, 64, 64});
    int32_t sdfFreeCount = 1, sdfUsedCount = 0;
    GlyphMarshallingStruct sdf = Sized(10, 12);
    // The same glyph and padding in a distance-field mode take one more pixel per axis, 15 x 17,
    // and the glyph starts at 3 instead of 2.
    ASSERT_TRUE(FontEngine::TryPackGlyphInAtlas(sdf, 2, 0, 4165, 64, 64, sdfFree, sdfFreeCount, sdfUsed, sdfUsedCount));
    EXPECT_EQ(3, sdf.glyphRect.x);
    EXPECT_EQ(3, sdf.glyphRect.y);
    EXPECT_EQ(15, sdfUsed[0].width);
    EXPECT_EQ(17, sdfUsed[0].height);

    // Too large for what is left: false, lists and counts as they were.
    const auto before = std::make_tuple(freeCount, usedCount, freeRects.size(), usedRects.size());
    const GlyphRect firstFree = freeRects[0];
    // Padded to 64 x 64 it would just fill the empty bin, so it fails because the first glyph
    // already occupies a corner.
    GlyphMarshallingStruct huge = Sized(60, 60);
    EXPECT_FALSE(FontEngine::TryPackGlyphInAtlas(huge, 2, 0, 4117, 64, 64, freeRects, freeCount, usedRects, usedCount));
    EXPECT_EQ(before, std::make_tuple(freeCount, usedCount, freeRects.size(), usedRects.size()));
    // Equal sizes alone would not reveal a rectangle split and left behind by the failed attempt.
    EXPECT_EQ(firstFree.x, freeRects[0].x);
    EXPECT_EQ(firstFree.width, freeRects[0].width);

    // Counts from scripts outside their lists.
    const struct
    {
        // A negative count and a count one past the list, tried for the free and the used list in
        // turn while the other count is valid.
        int32_t freeCount, usedCount;
    } bad[] = {{-1, 1}, {int32_t(freeRects.size()) + 1, 1}, {1, -3}, {1, int32_t(usedRects.size()) + 1}};
    for (const auto& b : bad)
    {
        // Copies, because the counts are passed by reference and are compared with their originals
        // afterwards.
        int32_t f = b.freeCount, u = b.usedCount;
        // Small enough to fit the remaining space, so the bad count is what makes the call fail.
        GlyphMarshallingStruct small = Sized(2, 2);
        EXPECT_FALSE(FontEngine::TryPackGlyphInAtlas(small, 0, 0, 4117, 64, 64, freeRects, f, usedRects, u));
        EXPECT_EQ(b.freeCount, f);
        EXPECT_EQ(b.usedCount, u);
        EXPECT_EQ(std::get<2>(before), freeRects.size());
    }
}

// Renders one 'O' per mode into an atlas of its own and judges the set of byte values, not exact
// pixels, which would tie the test to one FreeType build.
TEST_F(FontEngineTest, RenderModesWriteCoverageMonochromeAndDistanceFields)
{
    Font& font = FontOf(fonttest::kDejaVuSans);
    ASSERT_EQ(0, FontEngine::LoadFontFace(&font, 32));
    const uint32_t index = FontEngine::GetGlyphIndex('O');

    const auto add = [&](int32_t mode, Texture2D& atlas, GlyphMarshallingStruct& glyph)
    {
        // New lists for each call, so a glyph gets an empty 128 x 128 bin and the modes do not
        // influence one another.
        dynamic_array<GlyphRect> freeRects(kMemTempAlloc), usedRects(kMemTempAlloc);
        freeRects.push_back(GlyphRect{0, 0, 128, 128});
        int32_t freeCount = 1, usedCount = 0;
        return FontEngine::TryAddGlyphToTexture(index, 4, 0, freeRects, freeCount, usedRects, usedCount, mode, &atlas,
                                                glyph);
    };
    // By the checks below, the first writes grey coverage, the second two levels, and the last two
    // distance fields.
    const int32_t modes[] = {4117, 4118, 4138, 4165};
    std::vector<uint8_t> pixels[4];
    for (int m = 0; m < 4; ++m)
    {
        Texture2D& atlas = NewAtlas(128, 128);
        GlyphMarshallingStruct glyph;
        ASSERT_TRUE(add(modes[m], atlas, glyph)) << modes[m];
        EXPECT_EQ(index, glyph.index);
        EXPECT_GT(glyph.glyphRect.width, 10);
        // The copy is kept because the comparisons run after the loop.
        pixels[m] = Pixels(atlas);
    }
    std::set<uint8_t> grey(pixels[0].begin(), pixels[0].end()), mono(pixels[1].begin(), pixels[1].end());
    // More than four distinct values can only come from anti-aliased edges, since two levels would
    // do for a hard outline.
    EXPECT_LT(4u, grey.size());
    EXPECT_EQ((std::set<uint8_t>{0, 255}), mono) << "mode 4118 writes only 0 and 255";
    // Distance fields: above 127 well inside the ring of the 'O', below far outside it, on both sides of mid.
    for (int m = 2; m < 4; ++m)
    {
        std::set<uint8_t> values(pixels[m].begin(), pixels[m].end());
        // A field falls off gradually around the outline, so it has many levels and not just a low
        // and a high one.
        EXPECT_LT(8u, values.size()) << modes[m];
        EXPECT_LT(*values.begin(), 100) << modes[m];
        EXPECT_GT(*values.rbegin(), 160) << modes[m];
    }

    // An unknown mode adds nothing and leaves the texture as it was.
    Texture2D& atlas = NewAtlas(128, 128);
    // Starts with a nonzero size, so the checks below show that the failed call resets the record.
    GlyphMarshallingStruct glyph = Sized(5, 5);
    EXPECT_FALSE(add(1234, atlas, glyph));
    EXPECT_EQ(0, glyph.glyphRect.width);
    EXPECT_EQ(0u, glyph.index);
    for (uint8_t v : Pixels(atlas))
        ASSERT_EQ(0, v);
}

// Scripts supply these rectangles, so one that leaves the texture once padded must be skipped
// before a pixel is written.
TEST_F(FontEngineTest, ScriptRectanglesOutsideTheTextureAreSkipped)
{
    Font& font = FontOf(fonttest::kDejaVuSans);
    ASSERT_EQ(0, FontEngine::LoadFontFace(&font, 16));
    Texture2D& atlas = NewAtlas(32, 32);
    GlyphMarshallingStruct glyphs[3];
    // The glyph index is valid in all three records, which leaves the rectangle as the reason for
    // skipping.
    for (GlyphMarshallingStruct& g : glyphs)
        g.index = FontEngine::GetGlyphIndex('M');
    // 30 + 10 = 40 passes the right and bottom edges at 32.
    glyphs[0].glyphRect = GlyphRect{30, 30, 10, 10};
    glyphs[1].glyphRect = GlyphRect{1, 1, 12, 12}; // with padding 2 it starts at -1
    // Far outside to the left, where a bare offset computation would land well before the pixel
    // data.
    glyphs[2].glyphRect = GlyphRect{-100000, 5, 8, 8};
    FontEngine::RenderGlyphsToTexture(glyphs, 3, 2, 4117, &atlas);
    for (uint8_t v : Pixels(atlas))
        ASSERT_EQ(0, v);
    // Padded by 2 it spans 0 to 16 on both axes and touches the texture border exactly, the
    // closest position that is still accepted.
    glyphs[1].glyphRect = GlyphRect{2, 2, 12, 12};
    // The other two records are still bad, yet the call reports success and draws the good one.
    EXPECT_EQ(0, FontEngine::RenderGlyphsToTexture(glyphs, 3, 2, 4117, &atlas));
    size_t lit = 0;
    for (uint8_t v : Pixels(atlas))
        lit += v != 0;
    EXPECT_LT(10u, lit);
}

// Adds a batch in one call, then looks into each rectangle for its glyph, which would expose
// output written to a neighbour's place.
TEST_F(FontEngineTest, ManyGlyphsAddInJobsAndFillTheirOwnRectangles)
{
    Font& font = FontOf(fonttest::kDejaVuSans);
    ASSERT_EQ(0, FontEngine::LoadFontFace(&font, 20));
    Texture2D& atlas = NewAtlas(128, 128);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    for (char c = 'A'; c <= 'Z'; ++c)
        indices.push_back(FontEngine::GetGlyphIndex(uint32_t(c)));
    // A space has no outline, so it is reported as a glyph but needs no room in the atlas.
    indices.push_back(FontEngine::GetGlyphIndex(' '));
    dynamic_array<GlyphRect> freeRects(kMemTempAlloc), usedRects(kMemTempAlloc);
    freeRects.push_back(GlyphRect{0, 0, 128, 128});
    int32_t freeCount = 1, usedCount = 0, glyphCount = 0;
    dynamic_array<GlyphMarshallingStruct> glyphs(kMemTempAlloc);
    EXPECT_TRUE(FontEngine::TryAddGlyphsToTexture(indices, 1, 0, freeRects, freeCount, usedRects, usedCount, 4117,
                                                  &atlas, glyphs, glyphCount));
    // 26 letters and the space make 27 glyph records, while the used list grows by the letters
    // alone.
    EXPECT_EQ(27, glyphCount);
    EXPECT_EQ(26, usedCount) << "the space is not packed";
    const std::vector<uint8_t> pixels = Pixels(atlas);
    for (const GlyphMarshallingStruct& g : glyphs)
    {
        // Skips the space, whose rectangle is empty.
        if (g.glyphRect.width == 0)
            continue;
        size_t lit = 0;
        // The rows are addressed with the atlas width of 128, which must match the size given to
        // NewAtlas.
        for (int32_t y = g.glyphRect.y; y < g.glyphRect.y + g.glyphRect.height; ++y)
            for (int32_t x = g.glyphRect.x; x < g.glyphRect.x + g.glyphRect.width; ++x)
                lit += pixels[size_t(y) * 128 + size_t(x)] != 0;
        // A threshold above a few stray pixels, low enough for a thin letter such as 'I'.
        EXPECT_LT(5u, lit) << g.index;
    }
    // The same letters do not fit a small atlas: false, the loop goes on with what fits.
    Texture2D& small = NewAtlas(32, 32);
    dynamic_array<GlyphRect> smallFree(kMemTempAlloc), smallUsed(kMemTempAlloc);
    smallFree.push_back(GlyphRect{0, 0, 32, 32});
    // The counts still hold the results of the first call and must describe the new lists again.
    freeCount = 1;
    usedCount = 0;
    EXPECT_FALSE(FontEngine::TryAddGlyphsToTexture(indices, 1, 0, smallFree, freeCount, smallUsed, usedCount, 4117,
                                                   &small, glyphs, glyphCount));
    // A false result still leaves the glyphs that did fit in the lists, so callers have to read
    // the counts as well.
    EXPECT_LT(0, usedCount);
    // Fewer than the 27 requested, since the count covers the glyphs that were added.
    EXPECT_GT(27, glyphCount);
}
} // namespace
