/*
 * Registers the element kind enum and the text element class, with its fields and accessors, under
 * the text image.
 */
#include "packages/text/core/RGX_TextElement.h"

#include "Tarvik/Registration.h"

using Zorva::Text::RGX_TextElement;

TARVIK_REGISTER_ENUM(Zorva::Text::RGX_ElementKind, Zorva::Text::kTextImage, "Zorva.Text", "RGX_ElementKind");

TARVIK_REGISTER(RGX_TextElement, Zorva::Text::kTextImage, "Zorva.Text", "RGX_TextElement")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_ElementType", &RGX_TextElement::m_ElementType);
    r.Field("m_Unicode", &RGX_TextElement::m_Unicode);
    r.Field("m_Glyph", &RGX_TextElement::m_Glyph);
    r.Field("m_GlyphIndex", &RGX_TextElement::m_GlyphIndex);
    r.Field("m_Scale", &RGX_TextElement::m_Scale);
    // The kind has a getter alone, while the four values after it have getter and setter pairs.
    // Each setter writes one field: set_glyph leaves m_GlyphIndex as it was, so a caller that
    // replaces the glyph must set the index too.
    r.Method("get_elementType", &RGX_TextElement::get_elementType);
    r.Method("get_unicode", &RGX_TextElement::get_unicode);
    r.Method("set_unicode", &RGX_TextElement::set_unicode);
    r.Method("get_glyph", &RGX_TextElement::get_glyph);
    r.Method("set_glyph", &RGX_TextElement::set_glyph);
    r.Method("get_glyphIndex", &RGX_TextElement::get_glyphIndex);
    r.Method("set_glyphIndex", &RGX_TextElement::set_glyphIndex);
    r.Method("get_scale", &RGX_TextElement::get_scale);
    r.Method("set_scale", &RGX_TextElement::set_scale);
}
