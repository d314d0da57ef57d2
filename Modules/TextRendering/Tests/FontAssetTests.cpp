// Font assets: character keys with case conversion and offsets, static lookups that cannot honour a size or
// style, the cache built from the stored table, widths of text, and the stored form with its older versions.

#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

namespace
{
using TextRendering::CharacterInfo;
using TextRendering::Font;
using TextRendering::FontImpl;

// Builds small fonts in memory, drives their implementation objects directly and compares the
// numbers that come out. The plain cases set fields or hand over records, then query keys,
// advances, cache entries and text indices. The stored-form cases work through StoredFont: its
// Transfer lays out the fields of a chosen class version, ReadStored loads them into a real font,
// and the converted fields are checked before or after post-load. The fixture adds nothing of its
// own; FontStoredFormTest derives from it for the reading step.
class FontAssetTest : public FontFixture<EngineTest>
{
};

TEST_F(FontAssetTest, CharacterKeysConvertCaseOnTheLowEightBitsThenSubtractTheOffset)
{
    FontImpl& impl = NewFont().GetImpl();
    struct Case
    {
        int32_t convertCase;
        int32_t offset;
        uint32_t code;
        uint32_t key;
    };
    // Conversion 1 raises to upper case: 353 is 0x161, its low byte 0x61 is 97, so the key is 65,
    // and offset 32 takes 65 to 33. Conversion 2 lowers: 321 is 0x141, low byte 65, giving 97, or
    // 87 with offset 10. Values 0, 5 and -2 keep the whole code. The last row expects a
    // sign-extended byte: 0xE9 as int8_t is -23, which becomes 4294967273.
    const Case cases[] = {
        {1, 0, 97, 65},
        {1, 0, 353, 65},
        {1, 32, 97, 33},
        {1, 0, 65, 65},
        {2, 0, 65, 97},
        {2, 0, 321, 97},
        {2, 10, 65, 87},
        {0, 0, 353, 353},
        {5, 0, 353, 353},
        {-2, 0, 97, 97},
        {1, 0, 0xE9, uint32_t(int32_t(int8_t(0xE9)))},
    };
    for (const Case& c : cases)
    {
        // Both settings are overwritten for each row, so one font serves the table and no row
        // depends on the one before.
        impl.m_ConvertCase = c.convertCase;
        impl.m_AsciiStartOffset = c.offset;
        EXPECT_EQ(c.key, impl.CharacterKey(c.code)) << c.convertCase << " " << c.code;
    }
}

TEST_F(FontAssetTest, StaticLookupsNormaliseSizeAndStyleIntoFlags)
{
    // A single record, code 65 with advance 7: a lookup succeeds only if its size and style reduce
    // to that record's key.
    Font& font = NewStaticFont(16, {fonttest::Record(65, 7)});
    FontImpl& impl = font.GetImpl();
    uint32_t flags = 0;
    // Size 0 means the font's size; the key is found without flags.
    EXPECT_TRUE(impl.FindCharacter(65, 0, 0, &flags, 1.0f));
    EXPECT_EQ(0u, flags);
    // Another size: not honoured, looked up under size 0 (absent here).
    EXPECT_FALSE(impl.FindCharacter(65, 20, 0, &flags, 1.0f));
    EXPECT_EQ(uint32_t(TextRendering::kSizeNotHonoured), flags);
    // Style 1: flag 2 and style 0 is found.
    flags = 0;
    // Size 16 is the font's own, so only the style has to be dropped and only the style flag is
    // expected.
    EXPECT_TRUE(impl.FindCharacter(65, 16, 1, &flags, 1.0f));
    EXPECT_EQ(uint32_t(TextRendering::kStyleNotHonoured), flags);
    // The final argument of 3 does not multiply the advance; the result is the record's own 7.
    EXPECT_FLOAT_EQ(7.0f, impl.GetCharacterAdvance(65, 16, 1, nullptr, 3.0f));
    impl.m_Tracking = 2.0f;
    // Tracking does multiply it: 7 * 2 = 14. A code without a record gives 0.
    EXPECT_FLOAT_EQ(14.0f, impl.GetCharacterAdvance(65, 0, 0, nullptr, 1.0f));
    EXPECT_FLOAT_EQ(0.0f, impl.GetCharacterAdvance(66, 0, 0, nullptr, 1.0f));
    EXPECT_TRUE(font.HasCharacter(65));
    EXPECT_FALSE(font.HasCharacter(66));
}

TEST_F(FontAssetTest, DynamicKeysCapSizesAt500AndTellSizesApart)
{
    Font& font = NewDynamicFont(16);
    FontImpl& impl = font.GetImpl();
    // The oversized request comes first, so the later 500 has to find the entry made under 900
    // instead of adding a second.
    ASSERT_TRUE(Prepare(font, u"A", 900));
    ASSERT_TRUE(Prepare(font, u"A", 500));
    ASSERT_TRUE(Prepare(font, u"A", 600));
    EXPECT_EQ(1u, impl.GetCharacterCache().size()) << "sizes 500, 600 and 900 are one key";
    EXPECT_TRUE(impl.FindCharacter('A', 900, 0, nullptr, 1.0f));
    ASSERT_TRUE(Prepare(font, u"A", 12));
    ASSERT_TRUE(Prepare(font, u"A", 24));
    // 12 and 24 lie below the cap and keep keys of their own beside 500, which makes three.
    EXPECT_EQ(3u, impl.GetCharacterCache().size());
    // Size 0 is the font's size.
    ASSERT_TRUE(Prepare(font, u"B", 0));
    EXPECT_TRUE(impl.FindCharacter('B', 16, 0, nullptr, 1.0f));
    // A dynamic font has every printable character.
    EXPECT_TRUE(font.HasCharacter(0x4E00));
    // The answer does not depend on the cache: 0x4E00 was not prepared and is accepted, while 31,
    // the control code just before the space, is refused.
    EXPECT_FALSE(font.HasCharacter(31));
}

TEST_F(FontAssetTest, TheCacheNumbersUnindexedRecordsAndKeepsTheFirstOfEqualKeys)
{
    std::vector<CharacterInfo> records;
    // These fill positions 0 to 6, so the unindexed record appended next sits at position 7 and
    // takes 7 as its code.
    for (uint32_t i = 0; i < 7; ++i)
        records.push_back(fonttest::Record(100 + i, 1));
    records.push_back(fonttest::Record(0xFFFFFFFFu, 9));
    records.push_back(fonttest::Record(40, 3));
    records.push_back(fonttest::Record(40, 4));
    Font& font = NewStaticFont(12, records);
    FontImpl& impl = font.GetImpl();
    EXPECT_FLOAT_EQ(9.0f, impl.GetCharacterAdvance(7, 0, 0, nullptr, 1.0f)) << "index -1 at position 7";
    EXPECT_FLOAT_EQ(3.0f, impl.GetCharacterAdvance(40, 0, 0, nullptr, 1.0f)) << "the first of two records stays";
    // Ten records give nine keys: seven fillers, the one numbered 7, and a single entry for code
    // 40.
    EXPECT_EQ(9u, impl.GetCharacterCache().size());
}

TEST_F(FontAssetTest, CharacterIndexAtWidth)
{
    Font& font = NewStaticFont(10, {fonttest::Record('a', 5), fonttest::Record('b', 5), fonttest::Record('z', 0)});
    FontImpl& impl = font.GetImpl();
    const std::u16string text = u"ab";
    const uint16_t* units = reinterpret_cast<const uint16_t*>(text.data());
    // The answer counts the characters that fit. At 7 only 'a' (5) fits, giving 1; at exactly 10
    // both fit, giving 2; 4.9 holds none, giving 0; a width beyond the text gives its length, 2.
    const struct
    {
        float width;
        int32_t index;
    } cases[] = {{7, 1}, {10, 2}, {4.9f, 0}, {100, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.index, impl.GetCharacterIndexAtWidth(units, 2, 0, 0, c.width)) << c.width;
    const std::u16string zero = u"az";
    // A character with zero advance turns the answer into -1, although a width of 100 would hold
    // the whole text. Empty text gives 0.
    EXPECT_EQ(-1, impl.GetCharacterIndexAtWidth(reinterpret_cast<const uint16_t*>(zero.data()), 2, 0, 0, 100));
    EXPECT_EQ(0, impl.GetCharacterIndexAtWidth(units, 0, 0, 0, 1));
}

TEST_F(FontAssetTest, KerningIsFoundByItsExactPair)
{
    FontImpl& impl = NewFont().GetImpl();
    // The two pairs share their first code, so a match on that alone could return the wrong value.
    // The reversed pair has no entry and gives null, not a kerning of 0.
    impl.m_KerningValues[{65, 86}] = -1.5f;
    impl.m_KerningValues[{65, 87}] = -0.5f;
    ASSERT_NE(nullptr, impl.FindKerning(65, 86));
    EXPECT_FLOAT_EQ(-1.5f, *impl.FindKerning(65, 86));
    EXPECT_EQ(nullptr, impl.FindKerning(86, 65));
}

TEST_F(FontAssetTest, ADynamicFontWithoutNamesUsesArial)
{
    // Created before the font, because the message is logged while the font is being made.
    LogCapture log;
    Font& font = NewDynamicFont(16, "");
    EXPECT_EQ(1, log.Count("Font does not contain font names!"));
    ASSERT_FALSE(font.GetImpl().m_FontNames.empty());
    EXPECT_EQ(core::string("Arial"), font.GetImpl().m_FontNames[0]);
}

// ---- Stored form ---------------------------------------------------------------------------------------------

// The fields of a stored font up to m_FontRenderingMode, of one class version.
struct StoredFont
{
    // Selects the layout Transfer produces: 5 has a descent, 3 and below end with the grid fields,
    // and 4 has neither.
    int version = 5;
    core::string name = core::string("Stored");
    float lineSpacing = 10;
    PPtr<Object> material;
    // Carries a fraction so that cutting off (12) can be told from rounding (13) after the read.
    float fontSize = 12.7f;
    PPtr<Object> texture;
    int32_t asciiStartOffset = 0, characterSpacing = 0, characterPadding = 1, convertCase = 0;
    float tracking = 1;
    std::vector<CharacterInfo> rects;
    std::map<std::pair<uint16_t, uint16_t>, float> kerning;
    float pixelScale = 0.1f;
    std::vector<char> fontData;
    // With line spacing 10, an ascent of 14 yields a derived descent of 4, which cannot be
    // mistaken for the stored -3.
    float ascent = 14, descent = -3;
    uint32_t defaultStyle = 0;
    std::vector<core::string> names;
    std::vector<PPtr<Object>> fallbacks;
    int32_t renderingMode = 0;
    bool gridFont = false;
    int32_t countX = 0, countY = 0;
    // A list of pairs, not a map, so one character can appear twice and the order of its values is
    // kept.
    std::vector<std::pair<int32_t, float>> perCharacterKerning;

    // The order of these calls is the stored order, and it differs from the declarations above:
    // tracking goes before the character spacing. Moving a call changes the layout the font is
    // asked to read.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(material, "m_DefaultMaterial");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(tracking, "m_Tracking");
        transfer.Transfer(characterSpacing, "m_CharacterSpacing");
        transfer.Transfer(characterPadding, "m_CharacterPadding");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(kerning, "m_KerningValues");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Transfer(fontData, "m_FontData");
        // The byte array can have any length, so padding follows it before the next float.
        transfer.Align();
        transfer.Transfer(ascent, "m_Ascent");
        // Version 4 and below leave the descent out, so the reader has to derive one.
        if (version >= 5)
            transfer.Transfer(descent, "m_Descent");
        transfer.Transfer(defaultStyle, "m_DefaultStyle");
        transfer.Transfer(names, "m_FontNames");
        transfer.Transfer(fallbacks, "m_FallbackFonts");
        transfer.Transfer(renderingMode, "m_FontRenderingMode");
        if (version <= 3)
        {
            // The flag is a single byte, hence the alignment. The counts and kerning pairs follow
            // only when it is set.
            transfer.Transfer(gridFont, "m_GridFont");
            transfer.Align();
            if (gridFont)
            {
                transfer.Transfer(countX, "m_FontCountX");
                transfer.Transfer(countY, "m_FontCountY");
                transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
            }
        }
    }
};

class FontStoredFormTest : public FontAssetTest
{
protected:
    // Loads the stored fields into a new font. It makes no AwakeFromLoad call, so a test can look
    // at the values as read and run post-load itself.
    Font& ReadStored(StoredFont& stored)
    {
        Font& font = NewFont();
        ReadFromStoredLayout(stored, font, "Font");
        return font;
    }
};

TEST_F(FontStoredFormTest, OlderVersionsConvertLineSpacingDescentAndTheSize)
{
    StoredFont v1;
    v1.version = 1;
    Font& one = ReadStored(v1);
    EXPECT_FLOAT_EQ(11.0f, one.m_LineSpacing) << "version 1 adds 1.0";
    EXPECT_EQ(12, one.m_FontSize) << "12.7 reads as 12";

    StoredFont v4;
    v4.version = 4;
    Font& four = ReadStored(v4);
    EXPECT_FLOAT_EQ(10.0f, four.m_LineSpacing);
    // No descent is stored, so it becomes ascent minus line spacing: 14 - 10 = 4.
    EXPECT_FLOAT_EQ(14.0f - 10.0f, four.GetImpl().m_Descent);

    StoredFont v5;
    Font& five = ReadStored(v5);
    EXPECT_FLOAT_EQ(-3.0f, five.GetImpl().m_Descent);
    EXPECT_EQ(12, five.m_FontSize);
}

TEST_F(FontStoredFormTest, AVersionThreeGridFontGetsOneCharacterPerCell)
{
    StoredFont v3;
    v3.version = 3;
    v3.gridFont = true;
    v3.countX = 16;
    v3.countY = 16;
    v3.asciiStartOffset = 32;
    // Both pairs name character 33, which is cell 1 once the offset of 32 is taken off. The later
    // value replaces the earlier one.
    v3.perCharacterKerning = {{33, 0.25f}, {33, 0.5f}};
    Font& font = ReadStored(v3);
    FontImpl& impl = font.GetImpl();
    ASSERT_EQ(256u, impl.m_CharacterRects.size());
    // This is the value before post-load; the AwakeFromLoad call below replaces it.
    EXPECT_FLOAT_EQ(-16.0f, impl.m_PixelScale);
    const CharacterInfo& cell = impl.m_CharacterRects[17]; // column 1, row 1
    // The record holds the cell number, without the offset. The offset is applied when a character
    // is looked up.
    EXPECT_EQ(17u, cell.index);
    // Row 0 is at the top while v grows upwards: row 1 starts at 1 - 1/16 = 0.9375 and ends at
    // 0.875. The rectangle is anchored at its lower edge, so uv.y is 0.875 and the height is
    // positive.
    const float top = 1.0f - 1.0f * (1.0f / 16), bottom = top - 1.0f / 16;
    EXPECT_FLOAT_EQ(1.0f / 16, cell.uv.x);
    EXPECT_FLOAT_EQ(bottom, cell.uv.y);
    EXPECT_FLOAT_EQ(1.0f / 16, cell.uv.width);
    EXPECT_FLOAT_EQ(top - bottom, cell.uv.height);
    EXPECT_EQ(Rectf(0, 0, 1, -1), cell.vert);
    EXPECT_FLOAT_EQ(1.0f, cell.advance);
    EXPECT_FLOAT_EQ(0.5f, impl.m_CharacterRects[1].advance) << "the last pair of character 33";

    // Post-load without an atlas: scale 1.0, quads of one pixel.
    font.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(1.0f, impl.m_PixelScale);
    // Character 49 minus the offset 32 gives key 17, the cell checked above.
    EXPECT_TRUE(impl.FindCharacter(17 + 32, 0, 0, nullptr, 1.0f));
}

TEST_F(FontStoredFormTest, OversizedGridsAreRefusedWithTheFontsName)
{
    // 256 x 256 = 65536 cells is still accepted, one more row is not. 65536 x 65536 is 2^32, which
    // wraps to 0 in 32 bits, and -4 x -4 is a harmless-looking 16, so a test of the 32-bit product
    // alone would miss both. A side of 0 is no error and gives no cells.
    const struct
    {
        int32_t x, y;
        bool refused;
    } cases[] = {{256, 257, true}, {65536, 65536, true}, {-4, -4, true}, {256, 256, false}, {0, 9, false}};
    for (const auto& c : cases)
    {
        LogCapture log;
        StoredFont v2;
        v2.version = 2;
        v2.gridFont = true;
        v2.countX = c.x;
        v2.countY = c.y;
        Font& font = ReadStored(v2);
        // "Stored" is the name from the stored data, so it must have been read by the time the
        // refusal is logged.
        EXPECT_EQ(c.refused ? 1 : 0, log.Count("Font Stored: a grid of")) << c.x << " x " << c.y;
        if (c.refused)
            EXPECT_TRUE(font.GetImpl().m_CharacterRects.empty());
        else
            EXPECT_EQ(size_t(c.x) * size_t(c.y), font.GetImpl().m_CharacterRects.size());
    }
}

TEST_F(FontStoredFormTest, ADynamicFontWritesNoCharactersAndReadsItsOwnBack)
{
    Font& font = NewDynamicFont(16);
    ASSERT_TRUE(Prepare(font, u"Hello", 16));
    // Shows that there were records to leave out; without it the copy's empty table would prove
    // nothing.
    ASSERT_FALSE(font.GetImpl().m_CharacterRects.empty());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(font, bytes);

    Font& copy = NewFont();
    MemoryCacheReader cache(bytes);
    // The read must consume exactly the bytes written, or the two directions disagree on the
    // layout.
    ASSERT_EQ(bytes.size(), ReadObjectFast(copy, cache, 0, bytes.size()));
    EXPECT_TRUE(copy.GetImpl().m_CharacterRects.empty());
    EXPECT_EQ(-2, copy.GetImpl().m_ConvertCase);
    EXPECT_EQ(16, copy.m_FontSize);
    EXPECT_EQ(font.GetImpl().m_FontData.size(), copy.GetImpl().m_FontData.size());
    ASSERT_EQ(font.GetImpl().m_FontNames.size(), copy.GetImpl().m_FontNames.size());
    EXPECT_EQ(font.GetImpl().m_FontNames[0], copy.GetImpl().m_FontNames[0]);

    // A static font keeps its records, 44 bytes each.
    Font& stat = NewStaticFont(10, {fonttest::Record(65, 3), fonttest::Record(66, 4)});
    dynamic_array<uint8_t> none(kMemTempAlloc), two(kMemTempAlloc);
    WriteObjectToArray(stat, two);
    // The same font is written with and without its two records, so all other fields cancel out
    // and 2 * 44 = 88 bytes remain.
    stat.GetImpl().m_CharacterRects.clear();
    WriteObjectToArray(stat, none);
    EXPECT_EQ(88u, two.size() - none.size());
}
} // namespace
