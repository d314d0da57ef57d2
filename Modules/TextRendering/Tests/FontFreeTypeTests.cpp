// Glyphs through FreeType: synthetic bold and italic on every face format, monochrome rendering, load flags by
// rendering mode, unreadable data, faces found by stripped style names, bold-only files, and system lookups asked once.

#include "Modules/TextRendering/Public/FontFaces.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "PlatformDependent/iPhonePlayer/SystemFonts.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
using TextRendering::Font;
using TextRendering::FontImpl;

// Loads fonts from memory or through substituted system lookups, renders single glyphs and
// compares their sizes, advances and pixels. Render copies each result into this struct, so that
// glyphs of several styles or sizes can be held side by side. Other tests look into the font's
// face cache, which is keyed by family name and style, with bit 1 for bold and bit 2 for italic.
// Where system fonts matter, a changed PlatformShell is installed first, then the system font
// table is reset, and only then is a font made.
struct Glyph
{
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf quad{0, 0, 0, 0};
    float advance = 0;
    std::vector<uint8_t> pixels;
};

class FontFreeTypeTest : public RecordingFontFixture<EngineTest>
{
protected:
    // Passes the struct's fields as output arguments. A null result leaves `pixels` empty while
    // the advance can still be set, as for a space. Rows are copied without the padding of the
    // pitch, so `pixels` holds width * rows bytes and two glyphs can be compared directly.
    static Glyph Render(Font& font, uint32_t code, int32_t size, uint32_t style, float scale = 1.0f)
    {
        Glyph g;
        const uint8_t* pixels =
            font.GetImpl().RenderGlyph(g.width, g.rows, g.pitch, g.quad, g.advance, code, size, scale, style);
        if (pixels != nullptr)
            for (int32_t r = 0; r < g.rows; ++r)
                g.pixels.insert(g.pixels.end(), pixels + size_t(r) * g.pitch, pixels + size_t(r) * g.pitch + g.width);
        return g;
    }
};

TEST_F(FontFreeTypeTest, SyntheticBoldEmboldensByTheSizeOverFiftyFive)
{
    Font& regular = NewDynamicFont(16);
    // The strength is the size divided by 55 in whole numbers, but at least 1: 110 / 55 = 2, 55 /
    // 55 = 1, and 20 / 55 = 0 is raised to 1.
    const struct
    {
        int32_t size;
        int32_t strength;
    } cases[] = {{110, 2}, {20, 1}, {55, 1}};
    for (const auto& c : cases)
    {
        const Glyph plain = Render(regular, 'H', c.size, 0);
        const Glyph bold = Render(regular, 'H', c.size, 1);
        EXPECT_EQ(plain.width + c.strength, bold.width) << c.size;
        EXPECT_EQ(plain.rows + c.strength, bold.rows) << c.size;
        // The quad's y moves by the full strength, not by half of it.
        EXPECT_FLOAT_EQ(plain.quad.y + float(c.strength), bold.quad.y) << c.size;
    }
    // A bold face is never emboldened again.
    Font& boldFace = NewDynamicFont(16, fonttest::kDejaVuSansBold);
    const Glyph asIs = Render(boldFace, 'H', 110, 0);
    const Glyph asked = Render(boldFace, 'H', 110, 1);
    EXPECT_EQ(asIs.width, asked.width);
    EXPECT_EQ(asIs.pixels, asked.pixels);
}

// The fuzz seeds hold one small font per face format (after the target's option byte): bitmap strikes (BDF, PCF),
// whose slot bitmap belongs to the driver, and outlines (Type 1, CFF, TrueType).
TEST_F(FontFreeTypeTest, EveryFaceFormatRendersEveryCharacterPlainBoldItalicAndBoth)
{
    const char* const files[] = {"bitmap-bold.bdf", "probe.pcf", "probe.pfb", "probe-cff.otf", "probe.ttf"};
    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        const std::string path = std::string(ZORVA_SOURCE_DIR) + "/Tests/Fuzz/FontFileSeeds/" + file;
        const std::vector<char> seed = fonttest::ReadFile(path.c_str());
        // The option byte alone is not enough, as the font data starts at the second byte.
        ASSERT_GT(seed.size(), 1u);
        Font& font = NewFont();
        font.m_FontSize = 16;
        font.m_Texture = &NewTexture();
        FontImpl& impl = font.GetImpl();
        impl.m_ConvertCase = -2;
        // Everything set here has to be in place before AwakeFromLoad, which opens the face from
        // these bytes. The option byte is skipped.
        impl.m_FontData.assign(seed.data() + 1, seed.data() + seed.size());
        font.AwakeFromLoad(kDidLoadFromDisk);

        // Every character the face maps, found by FreeType itself.
        FT_Face face = nullptr;
        // FreeType reads from the seed without copying it, so the seed has to outlive this face.
        ASSERT_EQ(0, FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(seed.data() + 1),
                                        FT_Long(seed.size() - 1), 0, &face));
        std::vector<uint32_t> codes;
        FT_UInt index = 0;
        // FT_Get_Next_Char sets the glyph index to 0 at the end of the character map, so the index
        // ends the loop, not the code.
        for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
            codes.push_back(uint32_t(code));
        FT_Done_Face(face);
        ASSERT_GE(codes.size(), 5u);

        int drawn = 0;
        for (uint32_t code : codes)
        {
            // The style is a set of bits: 1 bold, 2 italic, 3 both.
            const Glyph plain = Render(font, code, 16, 0);
            const Glyph bold = Render(font, code, 16, 1);
            const Glyph italic = Render(font, code, 16, 2);
            const Glyph both = Render(font, code, 16, 3);
            EXPECT_GT(plain.advance, 0.0f) << code;
            EXPECT_EQ(plain.advance, bold.advance) << code << ": a bold glyph keeps its advance, a space too";
            // A space has an advance but no pixels, so the checks above apply to it and the width
            // checks below do not.
            if (plain.pixels.empty())
                continue;
            ++drawn;
            // At size 16 the strength is the minimum of 1 (16 / 55 = 0), so bold adds one column,
            // to the slanted glyph as well.
            EXPECT_EQ(plain.width + 1, bold.width) << code;
            EXPECT_EQ(italic.width + 1, both.width) << code;
            EXPECT_FALSE(italic.pixels.empty()) << code;
        }
        // Keeps a face whose glyphs all come out empty from passing by way of the `continue`
        // above.
        EXPECT_GE(drawn, 4);
    }
    FT_Done_FreeType(library);
}

TEST_F(FontFreeTypeTest, SyntheticItalicShearsAQuarterOfTheHeight)
{
    Font& font = NewDynamicFont(16);
    // The letter is little more than a vertical stem, so the slant can be predicted: 30 rows would
    // add 7.5 columns. The tolerance of two pixels allows for partly covered edges. The shear is
    // horizontal, so the row count stays.
    const Glyph upright = Render(font, 'l', 40, 0);
    const Glyph italic = Render(font, 'l', 40, 2);
    // A vertical stem 'rows' high leans by a quarter of its height.
    EXPECT_NEAR(float(upright.width) + float(upright.rows) / 4.0f, float(italic.width), 2.0f);
    EXPECT_EQ(upright.rows, italic.rows);
}

TEST_F(FontFreeTypeTest, MonochromeModeStoresOnlyZeroAndFull)
{
    Font& font = NewDynamicFont(16);
    font.GetImpl().m_FontRenderingMode = 2;
    const Glyph mono = Render(font, 'g', 24, 0);
    ASSERT_FALSE(mono.pixels.empty());
    std::set<uint8_t> values(mono.pixels.begin(), mono.pixels.end());
    // One-bit pixels come back as whole bytes, and both values have to occur.
    EXPECT_EQ((std::set<uint8_t>{0, 255}), values);
    // The mode is read at each rendering, so the same font switches without being loaded again.
    // More than two values show smoothed edges.
    font.GetImpl().m_FontRenderingMode = 0;
    const Glyph grey = Render(font, 'g', 24, 0);
    std::set<uint8_t> greys(grey.pixels.begin(), grey.pixels.end());
    EXPECT_LT(2u, greys.size());
}

TEST_F(FontFreeTypeTest, LoadFlagsByRenderingMode)
{
    LogCapture log;
    // In FreeType's terms 2 is FT_LOAD_NO_HINTING, 0 is FT_LOAD_DEFAULT and 0x20000 is
    // FT_LOAD_TARGET_MONO.
    const int32_t expected[] = {2, 0, 0x20000, 2};
    for (int32_t mode = 0; mode < 4; ++mode)
        EXPECT_EQ(expected[mode], TextRendering::GetFreeTypeLoadFlags(mode)) << mode;
    EXPECT_EQ(0, log.Count("Unknown font rendering mode."));
    // Modes outside 0 to 3 get the same flags as mode 0 and log one message each, so 4 and -1
    // bring the count to 2.
    EXPECT_EQ(2, TextRendering::GetFreeTypeLoadFlags(4));
    EXPECT_EQ(2, TextRendering::GetFreeTypeLoadFlags(-1));
    EXPECT_EQ(2, log.Count("Unknown font rendering mode."));
}

TEST_F(FontFreeTypeTest, JunkDataIsReportedAndTheFontKeepsItsNames)
{
    LogCapture log;
    Font& font = NewFont();
    font.m_FontSize = 16;
    font.m_Texture = &NewTexture();
    FontImpl& impl = font.GetImpl();
    impl.m_ConvertCase = -2;
    const char junk[] = "not a font at all, only some bytes";
    impl.m_FontData.assign(junk, junk + sizeof(junk));
    // Data that cannot be opened has no family to put in front, so this name must still be alone
    // in the list afterwards.
    impl.m_FontNames.push_back(core::string("Nobody's Family"));
    font.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1, log.Count("Failed to load font from memory"));
    ASSERT_EQ(1u, impl.m_FontNames.size());
    // Two outcomes are accepted: no face entered at all, or a first key under the font's own name.
    EXPECT_TRUE(impl.GetFaceCache().faces.empty() ||
                impl.GetFaceCache().faces.begin()->first.family == core::string("Nobody's Family"));
}

TEST_F(FontFreeTypeTest, TheFileFamilyLeadsTheNamesAndABoldOnlyFileServesBothStyles)
{
    Font& font = NewDynamicFont(16, fonttest::kDejaVuSansBold);
    FontImpl& impl = font.GetImpl();
    ASSERT_FALSE(impl.m_FontNames.empty());
    EXPECT_EQ(core::string("DejaVu Sans"), impl.m_FontNames[0]);
    auto& faces = impl.GetFaceCache().faces;
    // One file is entered under two keys, bold and plain, so a plain request finds it too. The
    // counts are checked before the indexing below, because operator[] would itself insert a
    // missing key.
    ASSERT_EQ(1u, faces.count({core::string("DejaVu Sans"), 1}));
    ASSERT_EQ(1u, faces.count({core::string("DejaVu Sans"), 0}));
    const TextRendering::FontFaceKey boldKey{core::string("DejaVu Sans"), 1}, plainKey{core::string("DejaVu Sans"), 0};
    EXPECT_NE(nullptr, faces[boldKey]);
    EXPECT_NE(nullptr, faces[plainKey]);
    EXPECT_GT(impl.m_Ascent, 0.0f);
    EXPECT_GT(font.m_LineSpacing, impl.m_Ascent);

    // Another first name: the file's family goes in front.
    Font& named = NewFont();
    named.m_Texture = &NewTexture();
    named.m_FontSize = 12;
    named.GetImpl().m_ConvertCase = -2;
    const std::vector<char> data = fonttest::ReadFile(fonttest::kDejaVuSans);
    named.GetImpl().m_FontData.assign(data.data(), data.data() + data.size());
    // Given before loading and expected second afterwards: the file's family is inserted ahead of
    // it and does not replace it.
    named.GetImpl().m_FontNames.push_back(core::string("Other"));
    named.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(2u, named.GetImpl().m_FontNames.size());
    EXPECT_EQ(core::string("DejaVu Sans"), named.GetImpl().m_FontNames[0]);
    EXPECT_EQ(core::string("Other"), named.GetImpl().m_FontNames[1]);
}

// The font file with its family names (name IDs 1 and 16) renumbered, so that FreeType finds none.
std::vector<char> WithoutFamilyNames(std::vector<char> data)
{
    // Font files are big-endian: the bytes 1 and 2 read as 258. at() throws past the end of the
    // data instead of reading on.
    auto u16 = [&](size_t at) { return size_t(uint8_t(data.at(at))) << 8 | uint8_t(data.at(at + 1)); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    // The table count is at offset 4. Directory entries start at 12 and take 16 bytes each, with
    // the tag first and the table's offset 8 bytes in.
    for (size_t table = 0, count = u16(4); table < count; ++table)
    {
        const size_t entry = 12 + table * 16;
        if (std::memcmp(&data.at(entry), "name", 4) != 0)
            continue;
        const size_t name = u32(entry + 8);
        for (size_t record = 0, records = u16(name + 2); record < records; ++record)
        {
            // Records start 6 bytes into the name table, take 12 bytes each and hold their name ID
            // 6 bytes in, so the ID of record 2 is at name + 36.
            const size_t id = name + 6 + record * 12 + 6;
            // Both IDs have a high byte of 0, so changing the low byte is enough to make them 200.
            // No length or offset moves, and the rest of the file stays valid.
            if (u16(id) == 1 || u16(id) == 16)
                data.at(id + 1) = char(200);
        }
    }
    return data;
}

TEST_F(FontFreeTypeTest, AFaceWithoutAFamilyNameIsNamedAndReleasedByFreeType)
{
    // Bold data: the bold face and its plain stand-in are both opened and both need the name.
    Font& font = NewFont();
    font.m_FontSize = 16;
    font.m_Texture = &NewTexture();
    FontImpl& impl = font.GetImpl();
    impl.m_ConvertCase = -2;
    const std::vector<char> data = WithoutFamilyNames(fonttest::ReadFile(fonttest::kDejaVuSansBold));
    impl.m_FontData.assign(data.data(), data.data() + data.size());
    font.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_FALSE(impl.m_FontNames.empty());
    EXPECT_EQ(core::string("Unreadeable font name."), impl.m_FontNames[0]);
    auto& faces = impl.GetFaceCache().faces;
    ASSERT_EQ(1u, faces.count({core::string("Unreadeable font name."), 0}));
    const TextRendering::FontFaceKey unnamed{core::string("Unreadeable font name."), 0};
    // The substitute name has to be in the FreeType face itself, not only in the cache key.
    EXPECT_STREQ("Unreadeable font name.", faces[unnamed]->family_name);
    EXPECT_FALSE(Render(font, 'A', 16, 0).pixels.empty());
    // FreeType frees both names with the faces when the font goes.
    DestroyObjectHighLevel(&font);
    // The fixture's list still holds the font destroyed above; taking it out keeps tear-down from
    // destroying it again.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), static_cast<Object*>(&font)));
}

// The lookup callback captures nothing, so it records its requests here. The list outlives a test
// and has to be cleared before each step that reads it.
std::vector<std::string> s_Asked;

TEST_F(FontFreeTypeTest, StyleSuffixesAreStrippedAndMissingSystemFamiliesAreAskedOnce)
{
    PlatformShell shell = m_SavedShell;
    shell.getSystemFonts = nullptr;
    shell.findSystemFont = [](const core::string& family, bool bold, bool italic, SystemFontInfo& font)
    {
        s_Asked.push_back(std::string(family.c_str()) + (bold ? "/b" : "") + (italic ? "/i" : ""));
        // An empty result means that the family is not installed: each request is recorded and
        // then refused.
        font = SystemFontInfo();
    };
    SetPlatformShell(shell);
    // Comes after the new shell is set, so that nothing remembered from the previous one can
    // answer.
    TextRendering::ResetSystemFontTable();
    s_Asked.clear();

    Font& font = NewDynamicFont(16, fonttest::kDejaVuSansBold);
    FontImpl& impl = font.GetImpl();
    TextRendering::FontFaceCache& cache = impl.GetFaceCache();
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string("DejaVu Sans Bold"));
    const dynamic_array<PPtr<Font>> none(kMemTempAlloc);
    // Making the font can ask for families too, so the list is cleared again just before the call
    // under test.
    s_Asked.clear();
    // Style 0 is requested; the bold bit comes from the name. "DejaVu Sans Bold" has no face of
    // its own and the system refuses it, so the suffix is stripped and the key "DejaVu Sans" with
    // bit 1 is found in the cache.
    FT_Face face = TextRendering::FindFaceForCharacter(cache, names, none, 0, 'A');
    ASSERT_NE(nullptr, face);
    const TextRendering::FontFaceKey boldKey{core::string("DejaVu Sans"), 1};
    EXPECT_EQ(cache.faces[boldKey], face) << "found as \"DejaVu Sans\" with bit 1";
    ASSERT_FALSE(s_Asked.empty());
    EXPECT_EQ("DejaVu Sans Bold", s_Asked[0]) << "looked up as itself first";

    s_Asked.clear();
    const TextRendering::FontFaceKey missing{core::string("No Such Family"), 0};
    EXPECT_EQ(nullptr, TextRendering::LoadSystemFace(cache, missing));
    // The second call must give null from memory: the failure is kept, so the list below has one
    // entry, not two.
    EXPECT_EQ(nullptr, TextRendering::LoadSystemFace(cache, missing));
    EXPECT_EQ(std::vector<std::string>{"No Such Family"}, s_Asked);
}

TEST_F(FontFreeTypeTest, SystemFacesComeFromThePlatformsFiles)
{
    PlatformShell shell = m_SavedShell;
    // Lists a single family. `user` belongs to the visitor and is handed back untouched.
    shell.getSystemFonts = [](void (*visit)(const SystemFontInfo&, void*), void* user)
    {
        SystemFontInfo info;
        info.familyName = core::string("DejaVu Serif");
        info.path = core::string("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
        visit(info, user);
    };
    shell.findSystemFont = [](const core::string& family, bool, bool, SystemFontInfo& font)
    {
        // Cleared first, so a family other than the two below is reported as not installed.
        font = SystemFontInfo();
        if (family == core::string("Serif Alias") || family == core::string("DejaVu Serif"))
        {
            font.familyName = core::string("DejaVu Serif");
            font.path = core::string("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
        }
    };
    SetPlatformShell(shell);
    TextRendering::ResetSystemFontTable();

    Font& font = NewDynamicFont(16, "");
    TextRendering::FontFaceCache& cache = font.GetImpl().GetFaceCache();
    FT_Face serif = TextRendering::LoadSystemFace(cache, {core::string("DejaVu Serif"), 0});
    ASSERT_NE(nullptr, serif);
    EXPECT_STREQ("DejaVu Serif", serif->family_name);
    // The alias differs from the family in the file it leads to, so the face carries the file's
    // name and not the requested one.
    FT_Face alias = TextRendering::LoadSystemFace(cache, {core::string("Serif Alias"), 0});
    ASSERT_NE(nullptr, alias);
    EXPECT_STREQ("DejaVu Serif", alias->family_name);
    // A dynamic font named after a system family renders from it.
    const Glyph glyph = Render(font, 'A', 20, 0);
    EXPECT_TRUE(glyph.pixels.empty()) << "\"Arial\" is not installed here";
    // Put in front, the installed family is tried before "Arial", and the next rendering uses it
    // without another load.
    font.GetImpl().m_FontNames.insert(font.GetImpl().m_FontNames.begin(), core::string("DejaVu Serif"));
    EXPECT_FALSE(Render(font, 'A', 20, 0).pixels.empty());
}
} // namespace
