#pragma once
// What a text shows at one position: a font character or a sprite character. Assets own their elements;
// layout only refers to them.

#include "ScriptAPI/TextCore/GlyphRecords.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Zorva::Text
{
enum class RGX_ElementKind : uint8_t
{
    Character = 1,
    Sprite = 2,
};

class RGX_TextElement : public Tarvik::Object
{
    TARVIK_CLASS(RGX_TextElement, Tarvik::Object)

public:
    RGX_TextElement() = default;

    RGX_ElementKind get_elementType() const { return m_ElementType; }
    uint32_t get_unicode() const { return m_Unicode; }
    void set_unicode(uint32_t value) { m_Unicode = value; }
    ZorvaEngine::TextCore::Glyph* get_glyph() const { return m_Glyph; }
    void set_glyph(ZorvaEngine::TextCore::Glyph* value) { m_Glyph = value; }
    uint32_t get_glyphIndex() const { return m_GlyphIndex; }
    void set_glyphIndex(uint32_t value) { m_GlyphIndex = value; }
    float get_scale() const { return m_Scale; }
    void set_scale(float value) { m_Scale = value; }

    RGX_ElementKind m_ElementType{};
    uint32_t m_Unicode = 0;
    ZorvaEngine::TextCore::Glyph* m_Glyph = nullptr;
    uint32_t m_GlyphIndex = 0;
    float m_Scale = 0.0f;
};
} // namespace Zorva::Text

TARVIK_DECLARE_ENUM(Zorva::Text::RGX_ElementKind)
