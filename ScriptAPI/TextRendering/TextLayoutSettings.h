#pragma once
// ZorvaEngine.TextLayoutSettings: what a text generator lays a text out with, copied by value. Two settings
// are equal when every field the layout reads is (floats approximately, fonts as engine objects, so a
// destroyed font equals none); `allowOutOfBounds` is left out of the comparison. TextLayoutError: the bits
// a population returns.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/TextRendering/UIVertex.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
class Font;

enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};

enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// Bits: 1 a size override, 2 a style override on a font that is not dynamic, 4 no font.
enum class TextLayoutError : int32_t
{
    None = 0,
    CustomSizeOnNonDynamicFont = 1,
    CustomStyleOnNonDynamicFont = 2,
    NoFont = 4,
};

struct TextLayoutSettings
{
    TARVIK_STRUCT(TextLayoutSettings)

    Font* font;
    Color color;
    int32_t fontSize;
    float lineSpacing;
    bool richText;
    float scaleFactor;
    FontStyle fontStyle;
    TextAnchor anchor;
    bool alignToGlyphGeometry;
    bool bestFit;
    int32_t bestFitMinSize;
    int32_t bestFitMaxSize;
    bool computeBounds;
    int32_t verticalOverflow;
    int32_t horizontalOverflow;
    Vector2 extents;
    Vector2 pivot;
    bool allowOutOfBounds;

    bool Equals(TextLayoutSettings other) const;
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::FontStyle)
TARVIK_DECLARE_ENUM(ZorvaEngine::TextAnchor)
TARVIK_DECLARE_ENUM(ZorvaEngine::TextLayoutError)
