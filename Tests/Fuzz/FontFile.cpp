// Fuzzes font files the way a player takes a dynamic font's data: the bytes become the font data of a
// dynamic font with its atlas texture, which is post-loaded (faces, names and metrics through FreeType,
// the atlas reset on the OpenGL ES device), asked to prepare a fixed text at sizes 12 and 40 in bold, italic
// and bold italic (glyphs rendered, emboldened, packed and uploaded); the glyph engine then loads a face from the same
// font and adds a few glyphs to an atlas in every render mode (an unknown one included), one at a time and as a list,
// before the font is destroyed. The first input byte chooses the rendering mode and the glyph engine's point size; the
// seeds (Tests/Fuzz/FontFileSeeds, written by FontFileSeeds.py) hold one font per face format FreeType opens.

#include <cstddef>
#include <cstdint>

#include "Modules/TextCore/Native/FontEngine/FontEngine.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tools/DataWriters/EngineBringUp.h"

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Every render mode the glyph engine knows, and one it does not.
const int32_t kRenderModes[] = {4117, 4165, 4121, 4169, 4118, 4122, 4138, 8234, 16426, 32810, 7};

Texture2D* NewAtlas()
{
    Texture2D* atlas = CreateObjectFromCode<Texture2D>();
    if (atlas->InitTexture(128, 128, 1, 0))
    {
        atlas->SetIsReadable(true);
        TextCore::FontEngine::ResetAtlasTexture(atlas);
    }
    return atlas;
}

void AddGlyphs(TextRendering::Font* font, int32_t pointSize)
{
    using TextCore::FontEngine;
    if (FontEngine::LoadFontFace(font, pointSize) != TextCore::kFontEngineSuccess)
        return;
    TextCore::FaceInfo info;
    FontEngine::GetFaceInfo(info);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    for (uint32_t codePoint : {0x41u, 0x67u, 0x4e2du, 0x25a1u})
        indices.push_back(FontEngine::GetGlyphIndex(codePoint));
    dynamic_array<TextCore::GlyphPairAdjustmentRecord> pairs(kMemTempAlloc);
    int32_t pairCount = 0;
    FontEngine::GetGlyphPairAdjustmentTable(indices.data(), int32_t(indices.size()), pairs, pairCount);
    for (int32_t mode : kRenderModes)
    {
        Texture2D* atlas = NewAtlas();
        dynamic_array<TextCore::GlyphRect> freeRects(kMemTempAlloc), usedRects(kMemTempAlloc);
        freeRects.push_back(TextCore::GlyphRect{0, 0, 128, 128});
        int32_t freeCount = 1, usedCount = 0;
        TextCore::GlyphMarshallingStruct glyph;
        FontEngine::TryAddGlyphToTexture(indices[0], 4, mode % 5, freeRects, freeCount, usedRects, usedCount, mode,
                                         atlas, glyph);
        dynamic_array<TextCore::GlyphMarshallingStruct> glyphs(kMemTempAlloc);
        int32_t glyphCount = 0;
        FontEngine::TryAddGlyphsToTexture(indices, 2, (mode + 1) % 5, freeRects, freeCount, usedRects, usedCount, mode,
                                          atlas, glyphs, glyphCount);
        DestroyObjectHighLevel(atlas);
    }
    // The engine keeps its face for the next call; each input starts without one.
    FontEngine::Shutdown();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        BringUpObjectModel();
        SetConsoleLogCallback(&Quiet);
        return fuzzdevice::StartGLESDevice() != nullptr;
    }();
    if (!ready || size == 0)
        return 0;
    const int32_t renderingMode = data[0] % 5;
    const int32_t pointSize = 8 + ((data[0] >> 3) % 8) * 4;
    ++data;
    --size;

    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    TextRendering::Font* font = CreateObjectFromCode<TextRendering::Font>();
    font->SetName("Fuzzed");
    font->m_FontSize = 16;
    font->m_Texture = texture;
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = -2;
    impl.m_FontRenderingMode = renderingMode;
    impl.m_FontNames.push_back(core::string("Fuzzed Family"));
    impl.m_FontData.assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    font->AwakeFromLoad(kDidLoadFromDisk);

    static const char16_t kText[] = u"Ag Wy\u00e9\u4e2d\u2014 \n\t1";
    const dynamic_array<TextRendering::TextFormatChange> noFormats(kMemTempAlloc);
    // Bold and italic are synthesised from the plain face when the file has no face of that style.
    for (int32_t style : {TextRendering::kStyleBold, TextRendering::kStyleItalic, TextRendering::kStyleBoldAndItalic})
        for (int32_t textSize : {12, 40})
            impl.PrepareCharacters(reinterpret_cast<const uint16_t*>(kText), int32_t(sizeof(kText) / 2 - 1), textSize,
                                   uint32_t(style), noFormats, 1.0f);

    AddGlyphs(font, pointSize);

    DestroyObjectHighLevel(font);
    DestroyObjectHighLevel(texture);
    return 0;
}
