#pragma once
// The glyph engine of the text package's font assets: one FreeType face at a time (from a Font asset's
// data), its metrics, glyph lookups, MaxRects packing of glyph rectangles into the caller's free and used
// lists, rasterisation into an 8-bit atlas texture (plain, monochrome or distance fields) and kerning
// pairs. Main thread only; the multi-glyph add renders each glyph in a job and waits for them all.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Texture2D;
namespace TextRendering
{
class Font;
}

namespace TextCore
{
struct GlyphRect
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct GlyphMetrics
{
    float width = 0, height = 0, horizontalBearingX = 0, horizontalBearingY = 0, horizontalAdvance = 0;
};

struct GlyphMarshallingStruct
{
    uint32_t index = 0;
    GlyphMetrics metrics;
    GlyphRect glyphRect;
    float scale = 1.0f;
    int32_t atlasIndex = 0;
};
static_assert(sizeof(GlyphMarshallingStruct) == 48, "the script side reads 48-byte glyph records");

struct GlyphValueRecord
{
    float xPlacement = 0, yPlacement = 0, xAdvance = 0, yAdvance = 0;
};

struct GlyphPairAdjustmentRecord
{
    uint32_t firstGlyphIndex = 0;
    GlyphValueRecord firstAdjustment;
    uint32_t secondGlyphIndex = 0;
    GlyphValueRecord secondAdjustment;
};
static_assert(sizeof(GlyphPairAdjustmentRecord) == 40, "the script side reads 40-byte pair records");

struct FaceInfo
{
    core::string familyName;
    core::string styleName;
    int32_t pointSize = 0;
    float scale = 0, lineHeight = 0, ascentLine = 0, capLine = 0, meanLine = 0, baseline = 0, descentLine = 0,
          superscriptOffset = 0, superscriptSize = 0, subscriptOffset = 0, subscriptSize = 0, underlineOffset = 0,
          underlineThickness = 0, strikethroughOffset = 0, strikethroughThickness = 0, tabWidth = 0;
};

enum GlyphPackingMode : int32_t
{
    kBestShortSideFit = 0,
    kBestLongSideFit = 1,
    kBestAreaFit = 2,
    kBottomLeftRule = 3,
    kContactPointRule = 4,
};

enum FontEngineError : int32_t
{
    kFontEngineSuccess = 0,
    kFontEngineNoFont = 4,
    kFontEngineNoKerning = 8,
    kFontEngineLibraryFailed = 33,
    kFontEngineFaceMissing = 35,
    kFontEngineNoFace = 41,
};

class FontEngine
{
public:
    static int32_t InitializeFontEngine();
    static int32_t LoadFontFace(TextRendering::Font* font, int32_t pointSize);
    static int32_t GetFaceInfo(FaceInfo& info);
    static uint32_t GetGlyphIndex(uint32_t codePoint);
    static bool TryGetGlyphWithUnicodeValue(uint32_t codePoint, uint32_t loadFlags, GlyphMarshallingStruct& glyph);
    static bool TryGetGlyphWithIndexValue(uint32_t glyphIndex, uint32_t loadFlags, GlyphMarshallingStruct& glyph);
    static bool TryPackGlyphInAtlas(GlyphMarshallingStruct& glyph, int32_t padding, int32_t packingMode,
                                    int32_t renderMode, int32_t width, int32_t height,
                                    dynamic_array<GlyphRect>& freeRects, int32_t& freeCount,
                                    dynamic_array<GlyphRect>& usedRects, int32_t& usedCount);
    static int32_t RenderGlyphsToTexture(const GlyphMarshallingStruct* glyphs, int32_t count, int32_t padding,
                                         int32_t renderMode, Texture2D* texture);
    static bool TryAddGlyphToTexture(uint32_t glyphIndex, int32_t padding, int32_t packingMode,
                                     dynamic_array<GlyphRect>& freeRects, int32_t& freeCount,
                                     dynamic_array<GlyphRect>& usedRects, int32_t& usedCount, int32_t renderMode,
                                     Texture2D* texture, GlyphMarshallingStruct& glyph);
    static bool TryAddGlyphsToTexture(const dynamic_array<uint32_t>& glyphIndices, int32_t padding, int32_t packingMode,
                                      dynamic_array<GlyphRect>& freeRects, int32_t& freeCount,
                                      dynamic_array<GlyphRect>& usedRects, int32_t& usedCount, int32_t renderMode,
                                      Texture2D* texture, dynamic_array<GlyphMarshallingStruct>& glyphs,
                                      int32_t& glyphCount);
    static int32_t GetGlyphPairAdjustmentTable(const uint32_t* glyphIndices, int32_t count,
                                               dynamic_array<GlyphPairAdjustmentRecord>& records, int32_t& recordCount);
    static void ResetAtlasTexture(Texture2D* texture);

    static int32_t GetLastError();
    // How many faces were opened (the same font at the same size is not opened again).
    static int32_t GetFaceOpenCount();
    // Releases the face and the library (program end and tests).
    static void Shutdown();

    // The MaxRects contact score of a node at (x, y) in a bin.
    static int32_t ContactPointScore(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binWidth,
                                     int32_t binHeight, const dynamic_array<GlyphRect>& usedRects);
    // Distance fields of one glyph into an output of (width + 2p) x (height + 2p) bytes, rows top first.
    static void GenerateSignedDistanceField(const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapRows,
                                            int32_t bitmapPitch, int32_t width, int32_t height, int32_t padding,
                                            int32_t upsampling, uint8_t* output);
    static void GenerateAntiAliasedDistanceField(const uint8_t* coverage, int32_t width, int32_t height,
                                                 int32_t padding, uint8_t* output);
};

} // namespace TextCore
