// A dynamic font's atlas drawn on the OpenGL ES device and read back: every glyph's rectangle holds exactly
// the coverage FreeType renders for it, inside a zero padding ring, by sub-rectangle uploads and by the
// CPU-copy path alike.

#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/Graphics/Tests/TextureDrawGLES.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
using TextRendering::CharacterInfo;
using TextRendering::Font;

// One glyph as FreeType renders it, unhinted at `size` pixels, rows top first.
struct ReferenceGlyph
{
    int32_t width = 0, rows = 0;
    // Holds width * rows bytes with no padding between rows, and stays empty when a FreeType step
    // fails.
    std::vector<uint8_t> pixels;
};

// Uses a FreeType library of its own, so the reference shares no state with the font under test.
// The steps are chained and the first failure leaves the glyph empty, which the caller asserts
// against.
ReferenceGlyph RenderReference(const std::vector<char>& data, uint32_t code, int32_t size)
{
    ReferenceGlyph glyph;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return glyph;
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel, so size 32 is passed
    // as 2048. A width of 0 means the same as the height. The face reads from `data` without
    // copying it, so the bytes must live until FT_Done_Face.
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0, &face) ==
            0 &&
        FT_Set_Char_Size(face, 0, size * 64, 72, 72) == 0 &&
        FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
    {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        glyph.width = int32_t(bitmap.width);
        glyph.rows = int32_t(bitmap.rows);
        // Copied row by row because the pitch can be larger than the width.
        for (int32_t r = 0; r < glyph.rows; ++r)
            glyph.pixels.insert(glyph.pixels.end(), bitmap.buffer + r * bitmap.pitch,
                                bitmap.buffer + r * bitmap.pitch + glyph.width);
    }
    // The face goes before the library that owns it. If it never opened it is still null, and
    // FT_Done_Face merely returns an error.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return glyph;
}

class FontAtlasPixelsGLESTest : public TextureDrawGLESTest<FontFixture<EngineTest>>
{
protected:
    void SetUp() override
    {
        TextureDrawGLESTest<FontFixture<EngineTest>>::SetUp();
        // Saved after the base set-up and before the switch, so that TearDown can put it back.
        // Fonts made by the test then upload to the GLES device.
        m_PreviousClient = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // The objects are destroyed while the GLES device is still current, as their textures live
        // on it. Only then is the previous device restored, and the base tear-down comes last with
        // an empty list.
        for (Object* object : this->m_Objects)
            DestroyObjectHighLevel(object);
        this->m_Objects.clear();
        SetGfxDevice(m_PreviousClient);
        TextureDrawGLESTest<FontFixture<EngineTest>>::TearDown();
    }

    // The atlas's alpha bytes as drawn, row 0 of the texture first.
    std::vector<uint8_t> ReadAtlas(Font& font)
    {
        Texture2D& atlas = AtlasOf(font);
        const int32_t W = atlas.GetDataWidth(), H = atlas.GetDataHeight();
        // The target is replaced by one of the atlas's size, so that one texel is drawn to one
        // pixel.
        m_Device->DestroyRenderSurface(m_Target);
        m_TextureIDs.push_back(m_Device->CreateTextureID());
        m_Target = m_Device->CreateRenderColorSurface(m_TextureIDs.back(), W, H, 1, 1, 2, kFormatRGBA8_UNorm, 0);
        EXPECT_NE(nullptr, m_Target);
        m_Device->SetTextureParams(atlas.GetCurrentTextureID(), 2, 0, 1, 1, 1, 1, 0.0f);
        const std::vector<uint8_t> rgba = DrawAndReadBack(atlas.GetCurrentTextureID(), W, H);
        std::vector<uint8_t> alpha(size_t(W) * size_t(H));
        // Coverage is in the alpha channel, the fourth byte of each pixel: pixel 2 is read from
        // byte 11.
        for (size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = rgba[i * 4 + 3];
        return alpha;
    }

    // Each record's rectangle against FreeType's own rendering; the padding ring is zero.
    void ExpectGlyphsInAtlas(Font& font, const std::vector<uint8_t>& atlas, const std::vector<char>& data)
    {
        const TextRendering::FontImpl& impl = font.GetImpl();
        const int32_t W = int32_t(impl.m_AtlasWidth), H = int32_t(impl.m_AtlasHeight), p = impl.m_CharacterPadding;
        int glyphs = 0;
        for (const CharacterInfo& info : impl.m_CharacterRects)
        {
            // The size must be the one the test prepared, 32, or the shapes cannot match.
            ReferenceGlyph ref = RenderReference(data, info.index, 32);
            ASSERT_FALSE(ref.pixels.empty()) << info.index;
            int32_t w = ref.width, h = ref.rows;
            std::vector<uint8_t> expected = ref.pixels;
            // A flipped record is stored turned, with its sides swapped. Pixel (r, c) moves to row
            // w-1-c, column h-1-r: with w = 3 and h = 2, pixel (0, 0) lands in row 2, column 1,
            // which is index 2 * 2 + 1 = 5.
            if (info.flipped)
            {
                std::vector<uint8_t> rotated(expected.size());
                for (int32_t r = 0; r < h; ++r)
                    for (int32_t c = 0; c < w; ++c)
                        rotated[size_t(w - 1 - c) * size_t(h) + size_t(h - 1 - r)] = expected[size_t(r) * w + c];
                expected.swap(rotated);
                std::swap(w, h);
            }
            // Rounding undoes the float error of the normalised coordinates. The height is
            // negative, so y plus height is the rectangle's first row in the texture.
            const int32_t X = int32_t(std::lround(info.uv.x * float(W)));
            const int32_t Y = int32_t(std::lround((info.uv.y + info.uv.height) * float(H)));
            // The rectangle includes the padding on both sides: a glyph 20 wide with padding 1
            // spans 22 texels.
            ASSERT_EQ(w + 2 * p, int32_t(std::lround(info.uv.width * float(W)))) << info.index;
            ASSERT_EQ(h + 2 * p, int32_t(std::lround(-info.uv.height * float(H)))) << info.index;
            int mismatches = 0;
            // Starting at -p takes in the ring, where 0 is wanted; with p added to Y below, y = -p
            // is the rectangle's first row.
            for (int32_t y = -p; y < h + p; ++y)
                for (int32_t x = -p; x < w + p; ++x)
                {
                    const bool inside = x >= 0 && y >= 0 && x < w && y < h;
                    const uint8_t want = inside ? expected[size_t(y) * w + x] : 0;
                    const uint8_t got = atlas[size_t(Y + p + y) * size_t(W) + size_t(X + p + x)];
                    // Every difference is counted, but only the first four of a glyph are printed.
                    if (want != got && ++mismatches <= 4)
                        ADD_FAILURE() << "glyph " << info.index << " at " << x << "," << y << ": want " << int(want)
                                      << ", drawn " << int(got);
                }
            EXPECT_EQ(0, mismatches) << info.index;
            ++glyphs;
        }
        // One record each for 'A' and 'g'; a lost record would otherwise go unnoticed, since the
        // loop would just be shorter.
        EXPECT_EQ(2, glyphs);
    }

    GfxDevice* m_PreviousClient = nullptr;
};

TEST_F(FontAtlasPixelsGLESTest, TheAtlasHoldsFreeTypesGlyphsBySubUploadsAndByCPUCopy)
{
    const std::vector<char> data = fonttest::ReadFile(fonttest::kDejaVuSans);
    std::vector<uint8_t> drawn[2];
    for (bool cpuCopy : {false, true})
    {
        // Set before the font is made, so that all its uploads take the chosen path. The flag also
        // picks the slot: 0 for sub-rectangles, 1 for the CPU copy.
        GetGraphicsCaps().needsFullTextureUploads = cpuCopy;
        Font& font = NewDynamicFont(32);
        ASSERT_TRUE(Prepare(font, u"Ag", 32));
        drawn[cpuCopy] = ReadAtlas(font);
        ExpectGlyphsInAtlas(font, drawn[cpuCopy], data);
    }
    EXPECT_EQ(drawn[0], drawn[1]) << "both upload paths give one texture";
    size_t lit = 0;
    // Two blank images would be equal too, so a minimum of covered texels is asked for.
    for (uint8_t v : drawn[0])
        lit += v != 0;
    EXPECT_LT(100u, lit);
}
} // namespace
