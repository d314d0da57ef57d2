/*
 * Decides when two layout requests count as the same, and registers the settings and their enums
 * for scripts. TextGenerator::PopulateCached relies on Equals to reuse a layout, so a field it
 * leaves out can change without causing a new one.
 */
#include "ScriptAPI/TextRendering/TextLayoutSettings.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/TextRendering/Font.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
// Tolerates tiny rounding differences, so a scale or extent that is recomputed each frame does not
// force a layout. The generator does not update its remembered settings on a hit, so slow drift is
// measured from the last real layout and does cause a new one in the end.
bool Near(float a, float b)
{
    return Mathf::Approximately(a, b);
}
bool Near(Vector2 a, Vector2 b)
{
    return Near(a.x, b.x) && Near(a.y, b.y);
}
} // namespace

bool TextLayoutSettings::Equals(TextLayoutSettings other) const
{
    // Floats are compared with tolerance, integers, flags and enums exactly: green 1 against 0.99
    // differs, and so does size 20 against 21. The font goes through the script objects' own
    // equality, not a pointer comparison. allowOutOfBounds is not compared, so changing only that
    // keeps the cached layout.
    return Near(color.r, other.color.r) && Near(color.g, other.color.g) && Near(color.b, other.color.b) &&
           Near(color.a, other.color.a) && fontSize == other.fontSize && Near(scaleFactor, other.scaleFactor) &&
           bestFitMinSize == other.bestFitMinSize && bestFitMaxSize == other.bestFitMaxSize &&
           Near(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle && richText == other.richText &&
           anchor == other.anchor && alignToGlyphGeometry == other.alignToGlyphGeometry && bestFit == other.bestFit &&
           computeBounds == other.computeBounds && horizontalOverflow == other.horizontalOverflow &&
           verticalOverflow == other.verticalOverflow && Near(extents, other.extents) && Near(pivot, other.pivot) &&
           Object::op_Equality(font, other.font);
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::FontStyle, ZorvaEngine::kTextRenderingModuleImage, "ZorvaEngine", "FontStyle");
TARVIK_REGISTER_ENUM(ZorvaEngine::TextAnchor, ZorvaEngine::kTextRenderingModuleImage, "ZorvaEngine", "TextAnchor");
TARVIK_REGISTER_ENUM(ZorvaEngine::TextLayoutError, ZorvaEngine::kTextRenderingModuleImage, "ZorvaEngine",
                     "TextLayoutError");

// A new settings field needs an entry here and, if it affects the layout, a comparison in Equals;
// neither follows from the other.
TARVIK_REGISTER(ZorvaEngine::TextLayoutSettings, ZorvaEngine::kTextRenderingModuleImage, "ZorvaEngine",
                "TextLayoutSettings")
{
    using ZorvaEngine::TextLayoutSettings;
    r.Field("font", &TextLayoutSettings::font);
    r.Field("color", &TextLayoutSettings::color);
    r.Field("fontSize", &TextLayoutSettings::fontSize);
    r.Field("lineSpacing", &TextLayoutSettings::lineSpacing);
    r.Field("richText", &TextLayoutSettings::richText);
    r.Field("scaleFactor", &TextLayoutSettings::scaleFactor);
    r.Field("fontStyle", &TextLayoutSettings::fontStyle);
    r.Field("anchor", &TextLayoutSettings::anchor);
    r.Field("alignToGlyphGeometry", &TextLayoutSettings::alignToGlyphGeometry);
    r.Field("bestFit", &TextLayoutSettings::bestFit);
    r.Field("bestFitMinSize", &TextLayoutSettings::bestFitMinSize);
    r.Field("bestFitMaxSize", &TextLayoutSettings::bestFitMaxSize);
    r.Field("computeBounds", &TextLayoutSettings::computeBounds);
    r.Field("verticalOverflow", &TextLayoutSettings::verticalOverflow);
    r.Field("horizontalOverflow", &TextLayoutSettings::horizontalOverflow);
    r.Field("extents", &TextLayoutSettings::extents);
    r.Field("pivot", &TextLayoutSettings::pivot);
    r.Field("allowOutOfBounds", &TextLayoutSettings::allowOutOfBounds);
    r.Method("Equals", &TextLayoutSettings::Equals);
}
