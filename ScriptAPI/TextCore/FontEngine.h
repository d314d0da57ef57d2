#pragma once
// ZorvaEngine.TextCore.LowLevel.FontEngine: the glyph engine as the text package builds font assets with it.
// Glyphs and rectangle lists cross through class-wide scratch arrays that only grow (to the next power of two
// above what is needed), so a steady stream of glyph additions allocates only when the atlas's lists outgrow
// them; the caller's lists are copied in, handed over with their counts and rebuilt from what the engine
// returned. Main thread only: the scratch arrays and the engine's current face are shared without locks.

#include "ScriptAPI/TextCore/GlyphRecords.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class Font;
class Texture2D;

namespace TextCore::LowLevel
{
class FontEngine final : public Tarvik::Object
{
    TARVIK_CLASS(FontEngine, Tarvik::Object)

public:
    static int32_t InitializeFontEngine();
    static int32_t LoadFontFace(Font* font, int32_t pointSize);
    static FaceInfo GetFaceInfo();
    static uint32_t GetGlyphIndex(uint32_t unicode);
    static bool TryGetGlyphWithUnicodeValue(uint32_t unicode, GlyphLoadFlags flags, Glyph*& glyph);
    static bool TryGetGlyphWithIndexValue(uint32_t glyphIndex, GlyphLoadFlags flags, Glyph*& glyph);
    // On failure neither the glyph nor the lists change; on success only the glyph's rectangle is written.
    static bool TryPackGlyphInAtlas(Glyph* glyph, int32_t padding, GlyphPackingMode packingMode,
                                    GlyphRenderMode renderMode, int32_t width, int32_t height,
                                    Tarvik::List<GlyphRect>* freeGlyphRects, Tarvik::List<GlyphRect>* usedGlyphRects);
    static int32_t RenderGlyphsToTexture(Tarvik::List<Glyph*>* glyphs, int32_t padding, GlyphRenderMode renderMode,
                                         Texture2D* texture);
    static bool TryAddGlyphToTexture(uint32_t glyphIndex, int32_t padding, GlyphPackingMode packingMode,
                                     Tarvik::List<GlyphRect>* freeGlyphRects, Tarvik::List<GlyphRect>* usedGlyphRects,
                                     GlyphRenderMode renderMode, Texture2D* texture, Glyph*& glyph);
    // Always rebuilds the lists from the engine's counts and sets `glyphs` (empty when nothing was added),
    // except for no indexes at all: false with `glyphs` null.
    static bool TryAddGlyphsToTexture(Tarvik::List<uint32_t>* glyphIndexes, int32_t padding,
                                      GlyphPackingMode packingMode, Tarvik::List<GlyphRect>* freeGlyphRects,
                                      Tarvik::List<GlyphRect>* usedGlyphRects, GlyphRenderMode renderMode,
                                      Texture2D* texture, Tarvik::Array<Glyph*>*& glyphs);
    // Null on an engine error, else exactly the pairs the engine found.
    static Tarvik::Array<GlyphPairAdjustmentRecord>* GetGlyphPairAdjustmentTable(Tarvik::Array<uint32_t>* glyphIndexes);
    static void ResetAtlasTexture(Texture2D* texture);

    static void InitializeClass();

    static Tarvik::Array<uint32_t>* glyphIndexScratch;
    static Tarvik::Array<GlyphMarshallingStruct>* glyphInScratch;
    static Tarvik::Array<GlyphMarshallingStruct>* glyphOutScratch;
    static Tarvik::Array<GlyphRect>* freeRectScratch;
    static Tarvik::Array<GlyphRect>* usedRectScratch;
    static Tarvik::Array<GlyphPairAdjustmentRecord>* pairRecordScratch;
};
} // namespace TextCore::LowLevel
} // namespace ZorvaEngine
