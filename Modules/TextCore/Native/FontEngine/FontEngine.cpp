/*
 * Turns glyphs of one open font face into 8-bit pixels packed in an atlas texture, with FreeType
 * as the rasterizer. The calls share one process-wide state, so LoadFontFace must succeed before
 * glyphs are measured or drawn. A glyph to add is loaded at the size its render mode needs, copied
 * out of FreeType's slot, measured, given a place among the free rectangles and written into the
 * texture, through jobs for a batch. The lists of free and used rectangles belong to the caller,
 * who passes them in again for the next glyph.
 */
#include "Modules/TextCore/Native/FontEngine/FontEngine.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace TextCore
{
namespace
{
// The open face with what it depends on. FreeType does not copy the bytes given to
// FT_New_Memory_Face, so fontData must stay unchanged while face is open. currentFont names the
// last font tried, even when its face failed to open, and currentSize is the size asked for, not
// the enlarged one SetEnlargedSize may have put on the face.
struct EngineState
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int32_t lastError = 0;
    InstanceID currentFont = kInstanceIDNone;
    int32_t currentSize = 0;
    int32_t faceOpenCount = 0;
    dynamic_array<char> fontData{kMemDynamicArray};
};

EngineState& State()
{
    static EngineState state;
    return state;
}

bool HasFace()
{
    return State().library != nullptr && State().face != nullptr;
}

// FreeType load flags of a render mode; 0 with `known` false for an unknown mode.
uint32_t LoadFlagsOf(int32_t renderMode, bool& known)
{
    known = true;
    switch (renderMode)
    {
    // In FreeType's flags 4 renders the glyph and 2 switches hinting off, so 6 renders unhinted
    // and 4 hinted. The 0x20000 further down selects the 1-bit mono render mode, which
    // LoadGlyphBitmap reads back as (flags >> 16) & 15 = 2.
    case 4117:
    case 4165:
        return 6;
    case 4121:
    case 4169:
        return 4;
    case 4118:
        return 0x20006;
    case 4122:
    case 4138:
    case 8234:
    case 16426:
    case 32810:
        return 0x20004;
    default:
        known = false;
        return 0;
    }
}

// Modes are read as bits: 4138 is 0x102A, so it passes this test and the monochrome one, while
// 4165 is 0x1045 and passes only the 0x40 test. WriteGlyph asks for distance fields first, so
// there the monochrome test decides about plain bitmaps only.
bool IsMonoDistanceField(int32_t mode)
{
    return (mode & 0x20) != 0;
}
bool IsAntiAliasedDistanceField(int32_t mode)
{
    return (mode & 0x40) != 0;
}
bool IsMonochrome(int32_t mode)
{
    return (mode & 0x2) != 0;
}

// Bitmap pixels per atlas pixel along one side. 8234 is 0x202A and gives 8, 16426 is 0x402A and
// gives 16, 32810 is 0x802A and gives 32; 4138 has none of these size bits and gives 1.
int32_t UpsamplingOf(int32_t mode)
{
    if (!IsMonoDistanceField(mode))
        return 1;
    if ((mode & 0x8000) != 0)
        return 32;
    if ((mode & 0x4000) != 0)
        return 16;
    if ((mode & 0x2000) != 0)
        return 8;
    return 1;
}

// A loaded glyph's bitmap at 8 bits per pixel, rows top first (tight).
struct GlyphBitmap
{
    int32_t width = 0, rows = 0;
    std::vector<uint8_t> pixels;
};

// Copies the pixels out because the face has a single glyph slot that the next load overwrites.
// The metrics stay in the slot, so FillGlyph must run before another load. An unknown mode answers
// false without touching lastError.
bool LoadGlyphBitmap(uint32_t glyphIndex, int32_t renderMode, GlyphBitmap& out)
{
    bool known = false;
    const uint32_t flags = LoadFlagsOf(renderMode, known);
    if (!known)
        return false;
    EngineState& state = State();
    const FT_Error error = FT_Load_Glyph(state.face, glyphIndex, FT_Int32(flags));
    if (error != 0)
    {
        state.lastError = error;
        return false;
    }
    FT_GlyphSlot slot = state.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_Render_Mode((flags >> 16) & 15)) != 0)
        return false;
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    const FT_Bitmap* bitmap = &slot->bitmap;
    // Mono bitmaps pack eight pixels into a byte. The conversion gives one byte per pixel holding
    // 0 or 1, which is why WriteGlyph multiplies by 255 for monochrome modes.
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        FT_Bitmap_Convert(state.library, bitmap, &converted, 1);
        bitmap = &converted;
    }
    out.width = int32_t(bitmap->width);
    out.rows = int32_t(bitmap->rows);
    out.pixels.resize(size_t(out.width) * size_t(out.rows));
    for (int32_t r = 0; r < out.rows; ++r)
        std::memcpy(&out.pixels[size_t(r) * out.width], bitmap->buffer + ptrdiff_t(r) * bitmap->pitch,
                    size_t(out.width));
    // Comes after the row copy, because bitmap may point at converted.
    FT_Bitmap_Done(state.library, &converted);
    return true;
}

// Reads the glyph last loaded into the face's slot. FreeType's metrics are in 1/64 pixel and grow
// with the enlarged size, so a width of 640 at upsampling 8 gives 640 / 512 = 1.25.
// TryPackGlyphInAtlas later fills in the rectangle's place.
void FillGlyph(uint32_t index, int32_t upsampling, GlyphMarshallingStruct& glyph)
{
    const FT_GlyphSlot slot = State().face->glyph;
    const float unit = 64.0f * float(upsampling);
    glyph.index = index;
    glyph.metrics.width = float(slot->metrics.width) / unit;
    glyph.metrics.height = float(slot->metrics.height) / unit;
    glyph.metrics.horizontalBearingX = float(slot->metrics.horiBearingX) / unit;
    glyph.metrics.horizontalBearingY = float(slot->metrics.horiBearingY) / unit;
    glyph.metrics.horizontalAdvance = float(slot->metrics.horiAdvance) / unit;
    glyph.glyphRect.x = glyph.glyphRect.y = 0;
    // Rounded up to cover partly filled atlas pixels: 81 bitmap pixels at upsampling 8 give (81 +
    // 7) / 8 = 11. An empty bitmap stays 0, which callers take as nothing to draw.
    glyph.glyphRect.width = (int32_t(slot->bitmap.width) + upsampling - 1) / upsampling;
    glyph.glyphRect.height = (int32_t(slot->bitmap.rows) + upsampling - 1) / upsampling;
    glyph.scale = 1.0f;
    glyph.atlasIndex = 0;
}

// Writes one glyph's bitmap into its rectangle of the texture data (row 0 the bottom row). A rectangle that
// with its padding leaves the texture is skipped.
void WriteGlyph(const GlyphBitmap& bitmap, const GlyphRect& rect, int32_t padding, int32_t renderMode, uint8_t* data,
                int32_t texWidth, int32_t texHeight)
{
    // Summed in 64 bits, so that a huge rectangle from a caller cannot wrap round and pass.
    if (rect.width <= 0 || rect.height <= 0 || padding < 0 || int64_t(rect.x) - padding < 0 ||
        int64_t(rect.y) - padding < 0 || int64_t(rect.x) + rect.width + padding > texWidth ||
        int64_t(rect.y) + rect.height + padding > texHeight)
        return;
    // The test above covers the rectangle, but the anti-aliased branch takes its extent from the
    // bitmap, which may be larger than a rectangle given to RenderGlyphsToTexture. Pixels that
    // then leave the texture are dropped here.
    auto put = [&](int64_t row, int64_t column, uint8_t value)
    {
        if (row >= 0 && row < texHeight && column >= 0 && column < texWidth)
            data[row * texWidth + column] = value;
    };
    if (IsMonoDistanceField(renderMode))
    {
        const int32_t u = UpsamplingOf(renderMode);
        const int32_t w = rect.width + 2 * padding, h = rect.height + 2 * padding;
        std::vector<uint8_t> field(size_t(w) * size_t(h));
        FontEngine::GenerateSignedDistanceField(bitmap.pixels.data(), bitmap.width, bitmap.rows, bitmap.width,
                                                rect.width, rect.height, padding, u, field.data());
        // Bitmap rows run down and texture rows run up, so the order is turned: with rect.y 10 and
        // height 5, row 0 goes to 14 and row 4 to 10. Negative i is the padding above the glyph.
        for (int32_t i = -padding; i < rect.height + padding; ++i)
            for (int32_t j = -padding; j < rect.width + padding; ++j)
                put(int64_t(rect.y) + rect.height - 1 - i, int64_t(rect.x) + j,
                    field[size_t(i + padding) * w + size_t(j + padding)]);
        return;
    }
    if (IsAntiAliasedDistanceField(renderMode))
    {
        const int32_t w = bitmap.width + 2 * padding, h = bitmap.rows + 2 * padding;
        std::vector<uint8_t> field(size_t(w) * size_t(h));
        FontEngine::GenerateAntiAliasedDistanceField(bitmap.pixels.data(), bitmap.width, bitmap.rows, padding,
                                                     field.data());
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                put(int64_t(rect.y) + rect.height - 1 + padding - r, int64_t(rect.x) - padding + c,
                    field[size_t(r) * w + c]);
        return;
    }
    const int32_t factor = IsMonochrome(renderMode) ? 255 : 1;
    // The smaller extent keeps reads inside the bitmap and writes inside the rectangle when the
    // two differ.
    for (int32_t i = 0; i < std::min(bitmap.rows, rect.height); ++i)
        for (int32_t j = 0; j < std::min(bitmap.width, rect.width); ++j)
            put(int64_t(rect.y) + rect.height - 1 - i, int64_t(rect.x) + j,
                uint8_t(std::min(255, bitmap.pixels[size_t(i) * bitmap.width + j] * factor)));
}

// The texture's 8-bit pixels, made readable first; null without pixel data.
uint8_t* TakeTextureData(Texture2D* texture, int32_t& width, int32_t& height)
{
    if (texture == nullptr)
        return nullptr;
    if (!texture->IsReadable())
        texture->SetIsReadable(true);
    ImageReference image;
    if (!texture->GetWritableImageData(image))
        return nullptr;
    // Set only when a pointer is returned; the row step used for writing is this width, at one
    // byte per pixel.
    width = image.GetWidth();
    height = image.GetHeight();
    return image.GetRowPtr(0);
}

void ApplyTexture(Texture2D* texture)
{
    if (texture != nullptr)
        texture->Apply(false, false);
}

// Sets the face to currentSize times the upsampling factor and leaves currentSize alone, so
// repeated calls do not multiply again: size 90 in mode 8234 gives 720 each time. LoadFontFace is
// what brings the plain size back. Needs an open face.
bool SetEnlargedSize(int32_t renderMode)
{
    const int32_t u = UpsamplingOf(renderMode);
    if (u == 1)
        return true;
    EngineState& state = State();
    const FT_Error error = FT_Set_Pixel_Sizes(state.face, 0, FT_UInt(state.currentSize * u));
    if (error != 0)
    {
        state.lastError = error;
        return false;
    }
    return true;
}

// Counts from scripts index the lists: out of range answers false and changes nothing.
bool CountsAreValid(const dynamic_array<GlyphRect>& freeRects, int32_t freeCount,
                    const dynamic_array<GlyphRect>& usedRects, int32_t usedCount)
{
    return freeCount >= 0 && usedCount >= 0 && size_t(freeCount) <= freeRects.size() &&
           size_t(usedCount) <= usedRects.size();
}

// Overlap of two intervals, such as 0..10 and 4..12: min(10, 12) - max(0, 4) = 6. Intervals that
// only touch give 0.
int32_t CommonIntervalLength(int32_t a0, int32_t a1, int32_t b0, int32_t b1)
{
    return (a1 < b0 || b1 < a0) ? 0 : std::min(a1, b1) - std::max(a0, b0);
}

// Shared edges count as contained, so two equal rectangles contain each other.
bool Contains(const GlyphRect& outer, const GlyphRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Holds all that one glyph's write needs, so the job uses neither the engine state nor FreeType.
// It owns its bitmap, but data points into the texture and must stay valid until the job is done.
// RunRenderJob deletes the job, also when called directly.
struct RenderJob
{
    GlyphBitmap bitmap;
    GlyphRect rect;
    int32_t padding;
    int32_t renderMode;
    uint8_t* data;
    int32_t width, height;
};

void RunRenderJob(void* userData)
{
    RenderJob* job = static_cast<RenderJob*>(userData);
    WriteGlyph(job->bitmap, job->rect, job->padding, job->renderMode, job->data, job->width, job->height);
    delete job;
}
} // namespace

// An open library is kept and only lastError is cleared. Calling this first is optional, since
// LoadFontFace opens the library when it is null.
int32_t FontEngine::InitializeFontEngine()
{
    EngineState& state = State();
    state.lastError = 0;
    if (state.library == nullptr)
    {
        const FT_Error error = FT_Init_FreeType(&state.library);
        if (error != 0)
        {
            state.library = nullptr;
            return error;
        }
    }
    return 0;
}

// Makes font the current one at pointSize. The same font again needs at most a change of size;
// another one closes the old face and opens a new face from a copy of the data. After a failed
// opening the same font answers kFontEngineFaceMissing until another font is tried or Shutdown
// runs.
int32_t FontEngine::LoadFontFace(TextRendering::Font* font, int32_t pointSize)
{
    EngineState& state = State();
    if (state.library == nullptr && FT_Init_FreeType(&state.library) != 0)
    {
        state.library = nullptr;
        state.lastError = kFontEngineLibraryFailed;
        return kFontEngineLibraryFailed;
    }
    if (font == nullptr)
        return kFontEngineNoFont;
    if (font->GetInstanceID() == state.currentFont)
    {
        if (state.face == nullptr)
            return kFontEngineFaceMissing;
        // The second test catches a face left at an enlarged size: with 90 asked for and 720 set
        // on the face, currentSize still says 90 but y_ppem does not.
        if (pointSize != state.currentSize || int32_t(state.face->size->metrics.y_ppem) != pointSize)
        {
            const FT_Error error = FT_Set_Pixel_Sizes(state.face, 0, FT_UInt(std::max(pointSize, 0)));
            state.lastError = error;
            if (error != 0)
                return error;
            state.currentSize = pointSize;
        }
        return 0;
    }
    // The old face reads from fontData, so it is closed before that buffer is overwritten.
    if (state.face != nullptr)
        FT_Done_Face(state.face);
    state.face = nullptr;
    state.currentFont = font->GetInstanceID();
    const dynamic_array<char>& data = font->GetImpl().m_FontData;
    state.fontData.assign(data.begin(), data.end());
    ++state.faceOpenCount;
    FT_Error error = FT_New_Memory_Face(state.library, reinterpret_cast<const FT_Byte*>(state.fontData.data()),
                                        FT_Long(state.fontData.size()), 0, &state.face);
    state.lastError = error;
    if (error != 0 || state.face == nullptr)
    {
        state.face = nullptr;
        return error;
    }
    error = FT_Set_Pixel_Sizes(state.face, 0, FT_UInt(std::max(pointSize, 0)));
    state.lastError = error;
    state.currentSize = pointSize;
    return error;
}

int32_t FontEngine::GetFaceInfo(FaceInfo& info)
{
    if (!HasFace())
        return kFontEngineNoFace;
    FT_Face face = State().face;
    const float ppem = float(face->size->metrics.y_ppem);
    // Font units per pixel: 2048 units per em at 64 pixels give 32, so an ascender of 1900 becomes
    // 59.375. A size of 0 falls back to 1, which avoids dividing by zero.
    const float units = ppem > 0 ? float(face->units_per_EM) / ppem : 1.0f;
    info.familyName = core::string(face->family_name != nullptr ? face->family_name : "");
    info.styleName = core::string(face->style_name != nullptr ? face->style_name : "");
    info.pointSize = int32_t(face->size->metrics.y_ppem);
    info.scale = 1.0f;
    info.lineHeight = float(face->height) / units;
    info.ascentLine = float(face->ascender) / units;
    info.descentLine = float(face->descender) / units;
    info.baseline = 0;
    // Cap and mean line are measured on the glyphs of H (72) and x (120), the tab width on the
    // space (32), in 1/64 pixel. If the font lacks the character or the load fails, the caller's
    // value stays. Each load replaces the glyph in the slot.
    if (FT_UInt h = FT_Get_Char_Index(face, 72); h != 0 && FT_Load_Glyph(face, h, 0x200000) == 0)
        info.capLine = float(face->glyph->metrics.horiBearingY) / 64.0f;
    if (FT_UInt x = FT_Get_Char_Index(face, 120); x != 0 && FT_Load_Glyph(face, x, 0x200000) == 0)
        info.meanLine = float(face->glyph->metrics.horiBearingY) / 64.0f;
    info.superscriptOffset = info.ascentLine;
    info.superscriptSize = 0.5f;
    info.subscriptOffset = info.descentLine;
    info.subscriptSize = 0.5f;
    info.underlineOffset = float(face->underline_position) / units;
    info.underlineThickness = float(face->underline_thickness) / units;
    // Derived from meanLine, so the x glyph has to be measured first.
    info.strikethroughOffset = info.meanLine / 2.5f;
    info.strikethroughThickness = float(face->underline_thickness) / units;
    if (FT_UInt space = FT_Get_Char_Index(face, 32); space != 0 && FT_Load_Glyph(face, space, 0x200000) == 0)
        info.tabWidth = float(face->glyph->metrics.horiAdvance) / 64.0f;
    return 0;
}

uint32_t FontEngine::GetGlyphIndex(uint32_t codePoint)
{
    return HasFace() ? FT_Get_Char_Index(State().face, codePoint) : 0;
}

bool FontEngine::TryGetGlyphWithUnicodeValue(uint32_t codePoint, uint32_t loadFlags, GlyphMarshallingStruct& glyph)
{
    if (!HasFace())
        return false;
    const uint32_t index = FT_Get_Char_Index(State().face, codePoint);
    const FT_Error error = FT_Load_Glyph(State().face, index, FT_Int32(loadFlags));
    if (error != 0)
    {
        State().lastError = error;
        return false;
    }
    FillGlyph(index, 1, glyph);
    // Index 0 is the font's glyph for missing characters. It has been filled in for the caller,
    // yet the answer is false, except for U+25A1, the white square, where that glyph is accepted.
    return index != 0 || codePoint == 0x25A1;
}

bool FontEngine::TryGetGlyphWithIndexValue(uint32_t glyphIndex, uint32_t loadFlags, GlyphMarshallingStruct& glyph)
{
    if (!HasFace())
        return false;
    const FT_Error error = FT_Load_Glyph(State().face, glyphIndex, FT_Int32(loadFlags));
    if (error != 0)
    {
        State().lastError = error;
        return false;
    }
    FillGlyph(glyphIndex, 1, glyph);
    return true;
}

// Adds up the edge lengths that touch the bin's border or used rectangles. A 20 x 10 rectangle at
// (0, 0) in a 100 x 100 bin scores 10 + 20 = 30, and a used 30 x 6 rectangle at (20, 0) touches
// its right side for 6 more.
int32_t FontEngine::ContactPointScore(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binWidth,
                                      int32_t binHeight, const dynamic_array<GlyphRect>& usedRects)
{
    int32_t score = 0;
    if (x == 0 || x + width == binWidth)
        score += height;
    if (y == 0 || y + height == binHeight)
        score += width;
    for (const GlyphRect& used : usedRects)
    {
        if (used.x == x + width || used.x + used.width == x)
            score += CommonIntervalLength(used.y, used.y + used.height, y, y + height);
        if (used.y == y + height || used.y + used.height == y)
            score += CommonIntervalLength(used.x, used.x + used.width, x, x + width);
    }
    return score;
}

// Works by the maximal rectangles method: pick the free rectangle with the best score for the
// mode, take its low corner, then cut the taken area out of the free rectangles. On success the
// glyph's x and y, both lists and both counts change together.
bool FontEngine::TryPackGlyphInAtlas(GlyphMarshallingStruct& glyph, int32_t padding, int32_t packingMode,
                                     int32_t renderMode, int32_t width, int32_t height,
                                     dynamic_array<GlyphRect>& freeRects, int32_t& freeCount,
                                     dynamic_array<GlyphRect>& usedRects, int32_t& usedCount)
{
    // An unknown packing mode places nothing.
    if (!CountsAreValid(freeRects, freeCount, usedRects, usedCount) || packingMode < kBestShortSideFit ||
        packingMode > kContactPointRule)
        return false;
    // Modes without bit 0x10, such as 4138 and 4165, keep one spare pixel on the low sides. A 20 x
    // 30 glyph with padding 5 then takes 20 + 10 + 1 = 31 by 41.
    const int32_t extra = (renderMode & 0x10) == 0 ? 1 : 0;
    const int32_t binWidth = width - extra, binHeight = height - extra;
    const int64_t nodeWidth = int64_t(glyph.glyphRect.width) + 2 * int64_t(padding) + extra;
    const int64_t nodeHeight = int64_t(glyph.glyphRect.height) + 2 * int64_t(padding) + extra;
    if (nodeWidth <= 0 || nodeHeight <= 0 || nodeWidth > INT32_MAX || nodeHeight > INT32_MAX)
        return false;
    const int32_t w = int32_t(nodeWidth), h = int32_t(nodeHeight);

    // Scored over the first freeCount entries; nothing changes until a place is found.
    dynamic_array<GlyphRect> used(kMemTempAlloc);
    // ContactPointScore walks a whole list, while usedRects may hold entries past usedCount, so it
    // gets a copy cut to the count.
    used.assign(usedRects.begin(), usedRects.begin() + usedCount);
    GlyphRect best;
    int64_t best1 = INT32_MAX, best2 = INT32_MAX;
    bool found = false;
    for (int32_t i = 0; i < freeCount; ++i)
    {
        const GlyphRect& fr = freeRects[i];
        if (fr.width < w || fr.height < h)
            continue;
        const int64_t leftoverH = int64_t(fr.width) - w, leftoverV = int64_t(fr.height) - h;
        const int64_t shortSide = std::min(leftoverH, leftoverV), longSide = std::max(leftoverH, leftoverV);
        int64_t s1 = 0, s2 = 0;
        bool better = false;
        switch (packingMode)
        {
        // Outside the contact rule the lower s1 wins, s2 breaks ties, and a full tie keeps the
        // earlier rectangle. An area of 31 x 41 in a free 100 x 50 leaves 69 and 9: this mode
        // scores 9 then 69, the long side mode 69 then 9.
        case kBestShortSideFit:
            s1 = shortSide;
            s2 = longSide;
            better = s1 < best1 || (s1 == best1 && s2 < best2);
            break;
        case kBestLongSideFit:
            s1 = longSide;
            s2 = shortSide;
            better = s1 < best1 || (s1 == best1 && s2 < best2);
            break;
        case kBestAreaFit:
            s1 = int64_t(fr.width) * fr.height - int64_t(w) * h;
            s2 = shortSide;
            better = s1 < best1 || (s1 == best1 && s2 < best2);
            break;
        case kBottomLeftRule:
            s1 = int64_t(fr.y) + h;
            s2 = fr.x;
            better = s1 < best1 || (s1 == best1 && s2 < best2);
            break;
        case kContactPointRule:
            // Larger is better: scores are kept negated.
            s1 = -int64_t(ContactPointScore(fr.x, fr.y, w, h, binWidth, binHeight, used));
            s2 = 0;
            // Scores here are 0 or less, so the first rectangle that fits is taken even when it
            // touches nothing; a later one needs strictly more contact.
            better = !found ? s1 < 1 : s1 < best1;
            break;
        }
        if (better)
        {
            best1 = s1;
            best2 = s2;
            best = GlyphRect{fr.x, fr.y, w, h};
            found = true;
        }
    }
    if (!found || best.height == 0)
        return false;

    // Entries past the counts are dropped, so the push_back below lands right after the last used
    // entry.
    freeRects.resize_uninitialized(size_t(freeCount));
    usedRects.resize_uninitialized(size_t(usedCount));
    dynamic_array<GlyphRect> next(kMemTempAlloc);
    // An overlapped free rectangle is replaced by up to four strips beside, below and above the
    // taken area, each as large as possible. Taking 31 x 41 at (0, 0) from 100 x 100 leaves {0,
    // 41, 100, 59} and {31, 0, 69, 100}. These overlap in a corner, so one placement can touch
    // several free rectangles and the whole list has to be cut.
    for (const GlyphRect& fr : freeRects)
    {
        const bool overlaps = best.x < fr.x + fr.width && best.x + best.width > fr.x && best.y < fr.y + fr.height &&
                              best.y + best.height > fr.y;
        if (!overlaps)
        {
            next.push_back(fr);
            continue;
        }
        if (best.x < fr.x + fr.width && best.x + best.width > fr.x)
        {
            if (best.y > fr.y && best.y < fr.y + fr.height)
                next.push_back(GlyphRect{fr.x, fr.y, fr.width, best.y - fr.y});
            if (best.y + best.height < fr.y + fr.height)
                next.push_back(
                    GlyphRect{fr.x, best.y + best.height, fr.width, fr.y + fr.height - (best.y + best.height)});
        }
        if (best.y < fr.y + fr.height && best.y + best.height > fr.y)
        {
            if (best.x > fr.x && best.x < fr.x + fr.width)
                next.push_back(GlyphRect{fr.x, fr.y, best.x - fr.x, fr.height});
            if (best.x + best.width < fr.x + fr.width)
                next.push_back(
                    GlyphRect{best.x + best.width, fr.y, fr.x + fr.width - (best.x + best.width), fr.height});
        }
    }
    // Prune rectangles contained in others; of two equal ones the earlier goes.
    std::vector<bool> removed(next.size(), false);
    // Without this pass the list would fill up with rectangles that offer no new place. The rest
    // keep their order, which decides full ties in the next search.
    for (size_t i = 0; i < next.size(); ++i)
        for (size_t j = i + 1; j < next.size() && !removed[i]; ++j)
        {
            if (removed[j])
                continue;
            if (Contains(next[j], next[i]))
                removed[i] = true;
            else if (Contains(next[i], next[j]))
                removed[j] = true;
        }
    freeRects.clear();
    for (size_t i = 0; i < next.size(); ++i)
        if (!removed[i])
            freeRects.push_back(next[i]);
    // The glyph sits inside the taken area: with padding 5 and extra 1, an area at 0 puts it at 6
    // and its padding starts at 1. The used list keeps the whole area, so later glyphs stay clear
    // of the padding.
    glyph.glyphRect.x = best.x + padding + extra;
    glyph.glyphRect.y = best.y + padding + extra;
    usedRects.push_back(best);
    freeCount = int32_t(freeRects.size());
    usedCount = int32_t(usedRects.size());
    return true;
}

// Draws glyphs whose rectangles the caller already has, so nothing is packed. A glyph that fails
// to load is left out and the others are still drawn. The texture is made readable before the face
// is checked.
int32_t FontEngine::RenderGlyphsToTexture(const GlyphMarshallingStruct* glyphs, int32_t count, int32_t padding,
                                          int32_t renderMode, Texture2D* texture)
{
    int32_t width = 0, height = 0;
    uint8_t* data = TakeTextureData(texture, width, height);
    if (!HasFace())
        return kFontEngineNoFace;
    if (!SetEnlargedSize(renderMode))
        return State().lastError;
    if (data != nullptr && glyphs != nullptr)
        for (int32_t i = 0; i < count; ++i)
        {
            const GlyphMarshallingStruct& glyph = glyphs[i];
            if (glyph.glyphRect.width == 0 || glyph.glyphRect.height == 0)
                continue;
            GlyphBitmap bitmap;
            if (LoadGlyphBitmap(glyph.index, renderMode, bitmap))
                WriteGlyph(bitmap, glyph.glyphRect, padding, renderMode, data, width, height);
        }
    ApplyTexture(texture);
    return State().lastError;
}

// Takes one glyph through size, load, measure, pack and write. The order is fixed: FillGlyph reads
// the slot the load filled, and packing needs the measured size. Once the pixels have been
// fetched, each way out applies the texture.
bool FontEngine::TryAddGlyphToTexture(uint32_t glyphIndex, int32_t padding, int32_t packingMode,
                                      dynamic_array<GlyphRect>& freeRects, int32_t& freeCount,
                                      dynamic_array<GlyphRect>& usedRects, int32_t& usedCount, int32_t renderMode,
                                      Texture2D* texture, GlyphMarshallingStruct& glyph)
{
    if (!HasFace() || !CountsAreValid(freeRects, freeCount, usedRects, usedCount))
        return false;
    if (!SetEnlargedSize(renderMode))
        return false;
    int32_t width = 0, height = 0;
    uint8_t* data = TakeTextureData(texture, width, height);
    if (data == nullptr)
        return false;
    GlyphBitmap bitmap;
    if (!LoadGlyphBitmap(glyphIndex, renderMode, bitmap))
    {
        // Cleared so that no old values remain. Mode 4121 still answers true with this empty
        // glyph; the other modes answer false.
        glyph = GlyphMarshallingStruct();
        ApplyTexture(texture);
        return renderMode == 4121;
    }
    FillGlyph(glyphIndex, UpsamplingOf(renderMode), glyph);
    // A glyph without area, such as a space, counts as added and takes no room in the lists.
    if (glyph.glyphRect.width == 0 || glyph.glyphRect.height == 0)
    {
        ApplyTexture(texture);
        return true;
    }
    if (!TryPackGlyphInAtlas(glyph, padding, packingMode, renderMode, width, height, freeRects, freeCount, usedRects,
                             usedCount))
    {
        ApplyTexture(texture);
        return false;
    }
    WriteGlyph(bitmap, glyph.glyphRect, padding, renderMode, data, width, height);
    ApplyTexture(texture);
    return true;
}

// Loading, measuring and packing stay on the calling thread, because they share the face's slot
// and the lists; only the pixel writes go to jobs. These can run side by side since packing gives
// each glyph its own padded area, provided the free rectangles passed in do not overlap used ones.
// An index given twice is placed twice.
bool FontEngine::TryAddGlyphsToTexture(const dynamic_array<uint32_t>& glyphIndices, int32_t padding,
                                       int32_t packingMode, dynamic_array<GlyphRect>& freeRects, int32_t& freeCount,
                                       dynamic_array<GlyphRect>& usedRects, int32_t& usedCount, int32_t renderMode,
                                       Texture2D* texture, dynamic_array<GlyphMarshallingStruct>& glyphs,
                                       int32_t& glyphCount)
{
    // A failed call added no glyph: callers build their glyph list from the count.
    glyphCount = 0;
    glyphs.clear();
    if (!HasFace() || !CountsAreValid(freeRects, freeCount, usedRects, usedCount))
        return false;
    if (!SetEnlargedSize(renderMode))
        return false;
    int32_t width = 0, height = 0;
    uint8_t* data = TakeTextureData(texture, width, height);
    if (data == nullptr)
        return false;
    bool all = true;
    std::vector<JobFence> fences;
    for (uint32_t index : glyphIndices)
    {
        RenderJob* job = new RenderJob();
        // A failed load leaves the glyph out but does not turn the result false, so true does not
        // mean that every index is in glyphs.
        if (!LoadGlyphBitmap(index, renderMode, job->bitmap))
        {
            delete job;
            continue;
        }
        GlyphMarshallingStruct glyph;
        FillGlyph(index, UpsamplingOf(renderMode), glyph);
        if (glyph.glyphRect.width == 0 || glyph.glyphRect.height == 0)
        {
            glyphs.push_back(glyph);
            delete job;
            continue;
        }
        if (!TryPackGlyphInAtlas(glyph, padding, packingMode, renderMode, width, height, freeRects, freeCount,
                                 usedRects, usedCount))
        {
            // The loop goes on, since a smaller glyph later in the list may still fit.
            all = false;
            delete job;
            continue;
        }
        glyphs.push_back(glyph);
        job->rect = glyph.glyphRect;
        job->padding = padding;
        job->renderMode = renderMode;
        job->data = data;
        job->width = width;
        job->height = height;
        if (JobQueueExists())
        {
            fences.emplace_back();
            ScheduleJob(fences.back(), &RunRenderJob, job);
        }
        else
            RunRenderJob(job);
    }
    // The jobs write into the texture's pixels, so they must finish before it is applied and the
    // caller gets it back.
    for (JobFence& fence : fences)
        CompleteFence(fence);
    ApplyTexture(texture);
    glyphCount = int32_t(glyphs.size());
    return all;
}

// Looks up each ordered pair, count x count calls, since the kerning of a pair depends on which
// glyph comes first. Pairs with no kerning or a failed lookup leave no record, and recordCount is
// set only on success.
int32_t FontEngine::GetGlyphPairAdjustmentTable(const uint32_t* glyphIndices, int32_t count,
                                                dynamic_array<GlyphPairAdjustmentRecord>& records, int32_t& recordCount)
{
    if (!HasFace())
        return kFontEngineNoFace;
    FT_Face face = State().face;
    if (!FT_HAS_KERNING(face))
        return kFontEngineNoKerning;
    records.clear();
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = 0; j < count; ++j)
        {
            FT_Vector kerning{0, 0};
            if (FT_Get_Kerning(face, glyphIndices[i], glyphIndices[j], FT_KERNING_UNFITTED, &kerning) != 0)
                continue;
            if (kerning.x == 0 && kerning.y == 0)
                continue;
            GlyphPairAdjustmentRecord record;
            record.firstGlyphIndex = glyphIndices[i];
            // Unfitted kerning is in 1/64 pixel at the face's present size, so -96 gives -1.5.
            record.firstAdjustment.xAdvance = float(kerning.x) / 64.0f;
            record.firstAdjustment.yAdvance = float(kerning.y) / 64.0f;
            record.secondGlyphIndex = glyphIndices[j];
            records.push_back(record);
        }
    recordCount = int32_t(records.size());
    return 0;
}

// Clears pixels only; the caller's free and used lists have to be reset separately before packing
// afresh.
void FontEngine::ResetAtlasTexture(Texture2D* texture)
{
    int32_t width = 0, height = 0;
    if (uint8_t* data = TakeTextureData(texture, width, height))
        std::memset(data, 0, size_t(width) * size_t(height));
    ApplyTexture(texture);
}

int32_t FontEngine::GetLastError()
{
    return State().lastError;
}

int32_t FontEngine::GetFaceOpenCount()
{
    return State().faceOpenCount;
}

// The face goes before the library that made it, and fontData last because the face reads from it.
// With library and currentFont cleared, a later LoadFontFace opens both afresh, even for the same
// font. lastError and faceOpenCount keep their values.
void FontEngine::Shutdown()
{
    EngineState& state = State();
    if (state.face != nullptr)
        FT_Done_Face(state.face);
    if (state.library != nullptr)
        FT_Done_FreeType(state.library);
    state.face = nullptr;
    state.library = nullptr;
    state.currentFont = kInstanceIDNone;
    state.currentSize = 0;
    state.fontData.clear_dealloc();
}

// Fills (width + 2p) x (height + 2p) bytes in the bitmap's row order with the distance to the
// glyph's edge, above 127.5 inside and below it outside. It searches by brute force: padding 5 at
// upsampling 8 makes a window of 97 x 97 bitmap pixels for each output pixel, so the cost climbs
// steeply with both.
void FontEngine::GenerateSignedDistanceField(const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapRows,
                                             int32_t bitmapPitch, int32_t width, int32_t height, int32_t padding,
                                             int32_t upsampling, uint8_t* output)
{
    const int32_t u = std::max(upsampling, 1), p = padding;
    const int32_t outWidth = width + 2 * p;
    // Scaled so that a distance of p + 1 output pixels spans half the range: padding 5 at
    // upsampling 8 gives t = 255 / 96 = 2.656, and 48 bitmap pixels come to 127.5.
    const float t = 255.0f / (float(2 * p + 2) * float(u));
    for (int32_t i = -p; i < height + p; ++i)
        for (int32_t j = -p; j < width + p; ++j)
        {
            const float ci = (float(i) + 0.5f) * float(u), cj = (float(j) + 0.5f) * float(u);
            // Squared distances to the nearest set and the nearest unset pixel. If the window has
            // none of a kind, the huge start value is clamped to 127.5 below and the result is 0
            // or 255.
            float inside = 1e22f, outside = 1e22f;
            for (int32_t k = (i - p - 1) * u; k <= (i + p + 1) * u; ++k)
                for (int32_t l = (j - p - 1) * u; l <= (j + p + 1) * u; ++l)
                {
                    const float dk = ci - (float(k) + 0.5f), dl = cj - (float(l) + 0.5f);
                    const float d = dk * dk + dl * dl;
                    // Pixels beyond the bitmap count as unset, so a glyph that fills its bitmap
                    // still has an edge there. The range tests must stay ahead of the read.
                    const bool set = k >= 0 && l >= 0 && k < bitmapRows && l < bitmapWidth &&
                                     bitmap[size_t(k) * bitmapPitch + l] != 0;
                    if (set)
                        inside = std::min(inside, d);
                    else
                        outside = std::min(outside, d);
                }
            // The nearer kind tells the side, the distance to the other kind the depth. With
            // padding 1 and upsampling 1, t is 63.75: a set pixel beside an unset one gives
            // 191.25, stored as 191, and the unset one 63.75, stored as 64.
            const float value = outside < inside ? 127.5f - std::min(std::max(t * std::sqrt(inside), 0.0f), 127.5f)
                                                 : 127.5f + std::min(std::max(t * std::sqrt(outside), 0.0f), 127.5f);
            output[size_t(i + p) * outWidth + size_t(j + p)] = uint8_t(value + 0.5f);
        }
}
} // namespace TextCore
