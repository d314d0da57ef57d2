#pragma once
// The text-rendering module's services to the rest of the engine, reached through GetITextRendering (null
// while the module is not initialised): cached text meshes and the cursor, selection and link queries the
// immediate-mode GUI asks of them.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace TextRendering
{
class Font;
class TextMeshGenerator;

class ITextRendering
{
public:
    ITextRendering() = default;
    ITextRendering(const ITextRendering&) = delete;
    ITextRendering& operator=(const ITextRendering&) = delete;
    virtual ~ITextRendering() = default;

    // Valid until the next eviction or flush; never null.
    virtual TextMeshGenerator* GetTextMesh(const uint16_t* text, int32_t length, Font* font, int32_t anchor,
                                           int32_t alignment, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                           int32_t fontSize, int32_t fontStyle, float wrapWidth, float tabSize,
                                           float lineSpacing, float unit, int32_t maxAge) = 0;
    virtual Vector2f GetCursorPosition(TextMeshGenerator& mesh, const Rectf& rect, int32_t index) = 0;
    virtual int32_t GetCursorIndexAtPosition(TextMeshGenerator& mesh, const Rectf& rect, Vector2f point) = 0;
    virtual void FlushCache() = 0;
    virtual int32_t GetCharacterIndexAtWidth(Font& font, const uint16_t* text, int32_t length, int32_t size,
                                             int32_t style, float width) = 0;
    virtual core::string GetTextBetween(TextMeshGenerator& mesh, int32_t start, int32_t end) = 0;
    virtual dynamic_array<Rectf> GetLinkRects(TextMeshGenerator& mesh, const Rectf& rect) = 0;
};
} // namespace TextRendering
