#pragma once
// The plain records of a laid-out text: one per element, word, line and page, and the four vertices of an
// element's quad. They are value records kept in arrays of the text info; records past the counts are stale.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "packages/text/core/RGX_SmallRecords.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Material;
}

namespace Zorva::Text
{
class RGX_TextBase;
class RGX_TextElement;
class RGX_FontAsset;
class RGX_SpriteAsset;

// What a character record stands for.
enum class RGX_TextElementType : int32_t
{
    Character = 0,
    Sprite = 1,
};

// The style flags of markup and of a text's own style.
enum class RGX_FontStyles : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    Underline = 4,
    LowerCase = 8,
    UpperCase = 16,
    SmallCaps = 32,
    Strikethrough = 64,
    Superscript = 128,
    Subscript = 256,
    Highlight = 512,
};

struct RGX_Vertex
{
    TARVIK_STRUCT(RGX_Vertex)

    ZorvaEngine::Vector3 position{};
    ZorvaEngine::Vector2 uv{};
    ZorvaEngine::Vector2 uv2{};
    ZorvaEngine::Vector2 uv4{};
    ZorvaEngine::Color32 color{};
};

struct RGX_CharacterInfo
{
    TARVIK_STRUCT(RGX_CharacterInfo)

    char16_t character = 0;
    // The element's first record in the parse buffer, and how many source characters it stands for.
    int32_t index = 0;
    int32_t sourceLength = 0;
    RGX_TextElementType elementType = RGX_TextElementType::Character;
    RGX_TextElement* textElement = nullptr;
    RGX_FontAsset* fontAsset = nullptr;
    RGX_SpriteAsset* spriteAsset = nullptr;
    int32_t spriteIndex = 0;
    ZorvaEngine::Material* material = nullptr;
    int32_t materialReferenceIndex = 0;
    // Taken from a typeface chosen for the style or weight: no synthetic bold or slant.
    bool alternateTypeface = false;
    float pointSize = 0.0f;
    int32_t lineNumber = 0;
    int32_t pageNumber = 0;
    int32_t vertexIndex = 0;
    RGX_Vertex vertexBottomLeft{};
    RGX_Vertex vertexTopLeft{};
    RGX_Vertex vertexTopRight{};
    RGX_Vertex vertexBottomRight{};
    ZorvaEngine::Vector3 topLeft{};
    ZorvaEngine::Vector3 bottomLeft{};
    ZorvaEngine::Vector3 topRight{};
    ZorvaEngine::Vector3 bottomRight{};
    float origin = 0.0f;
    float ascender = 0.0f;
    float baseLine = 0.0f;
    float descender = 0.0f;
    float xAdvance = 0.0f;
    float aspectRatio = 0.0f;
    float scale = 0.0f;
    ZorvaEngine::Color32 color{};
    ZorvaEngine::Color32 underlineColor{};
    ZorvaEngine::Color32 strikethroughColor{};
    ZorvaEngine::Color32 highlightColor{};
    RGX_FontStyles style = RGX_FontStyles::Normal;
    bool visible = false;
};

struct RGX_WordInfo
{
    TARVIK_STRUCT(RGX_WordInfo)

    // The characters of the text component's records from first to last, both included.
    // System.IndexOutOfRangeException for a range outside the character records.
    Tarvik::String* WordText();

    RGX_TextBase* textComponent = nullptr;
    int32_t firstCharacterIndex = 0;
    int32_t lastCharacterIndex = 0;
    int32_t characterCount = 0;
};

// Twenty-three four-byte fields: nine counts and indices, nine metrics, the alignment and the extents.
struct RGX_LineInfo
{
    TARVIK_STRUCT(RGX_LineInfo)

    int32_t controlCharacterCount = 0;
    int32_t characterCount = 0;
    int32_t visibleCharacterCount = 0;
    int32_t spaceCount = 0;
    int32_t wordCount = 0;
    int32_t firstCharacterIndex = 0;
    int32_t firstVisibleCharacterIndex = 0;
    int32_t lastCharacterIndex = 0;
    int32_t lastVisibleCharacterIndex = 0;
    float length = 0.0f;
    float lineHeight = 0.0f;
    float ascender = 0.0f;
    float baseline = 0.0f;
    float descender = 0.0f;
    float maxAdvance = 0.0f;
    float width = 0.0f;
    float marginLeft = 0.0f;
    float marginRight = 0.0f;
    int32_t alignment = 0;
    RGX_Extents extents{};
};
static_assert(sizeof(RGX_LineInfo) == 23 * 4);

struct RGX_PageInfo
{
    TARVIK_STRUCT(RGX_PageInfo)

    int32_t firstCharacterIndex = 0;
    int32_t lastCharacterIndex = 0;
    float ascender = 0.0f;
    float baseLine = 0.0f;
    float descender = 0.0f;
};
} // namespace Zorva::Text

TARVIK_DECLARE_ENUM(Zorva::Text::RGX_TextElementType)
TARVIK_DECLARE_ENUM(Zorva::Text::RGX_FontStyles)
