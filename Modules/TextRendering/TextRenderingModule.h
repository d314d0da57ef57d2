#pragma once
// The text-rendering module: publishes the text mesh cache through the text-rendering interface while it is
// initialised, evicts old text meshes once a frame, flushes them after scene loads and around graphics device
// events, and regenerates the 3D texts when a font texture is rebuilt.

#include "Runtime/Interfaces/ITextRendering.h"

namespace TextRendering
{
class TextRenderingModule : public ITextRendering
{
public:
    TextMeshGenerator* GetTextMesh(const uint16_t* text, int32_t length, Font* font, int32_t anchor, int32_t alignment,
                                   bool richText, bool pixelCorrect, ColorRGBA32 color, int32_t fontSize,
                                   int32_t fontStyle, float wrapWidth, float tabSize, float lineSpacing, float unit,
                                   int32_t maxAge) override;
    Vector2f GetCursorPosition(TextMeshGenerator& mesh, const Rectf& rect, int32_t index) override;
    int32_t GetCursorIndexAtPosition(TextMeshGenerator& mesh, const Rectf& rect, Vector2f point) override;
    void FlushCache() override;
    int32_t GetCharacterIndexAtWidth(Font& font, const uint16_t* text, int32_t length, int32_t size, int32_t style,
                                     float width) override;
    core::string GetTextBetween(TextMeshGenerator& mesh, int32_t start, int32_t end) override;
    dynamic_array<Rectf> GetLinkRects(TextMeshGenerator& mesh, const Rectf& rect) override;

    // Once each, however often the engine runs its module lists.
    static void Initialize();
    static void Cleanup();
};
} // namespace TextRendering
