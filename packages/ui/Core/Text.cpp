/*
 * Turns a string and its font data into canvas quads, and answers preferred-size queries from the
 * same settings. Setters compare with the stored value and mark vertices, and where needed layout,
 * as dirty; the rebuild then reaches OnPopulateMesh, which runs the drawing generator and scales
 * its pixels back to local units. Measuring uses a separate generator, so a size query leaves the
 * drawn layout alone. Font atlas changes arrive through FontTextureChanged, for which the text is
 * tracked between OnEnable and OnDisable. Scaling depends on get_pixelsPerUnit both when settings
 * go in and when results come out, so the two uses must stay in step.
 */
#include "packages/ui/Core/Text.h"

#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Core/FontUpdateTracker.h"

#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

namespace ZorvaEngine::UI
{
namespace
{
// Null and zero length count as the same text, which lets set_text treat a change between them as
// no change.
bool Empty(Tarvik::String* s)
{
    return s == nullptr || s->Length() == 0;
}
} // namespace

Text::Text()
    : m_FontData(FontData::get_defaultFontData()), m_Text(Tarvik::String::New("")),
      m_TempVerts(Tarvik::Array<UIVertex>::New(4))
{
    // Selects the VertexHelper overload of OnPopulateMesh; the Mesh overload only forwards to the
    // base.
    useLegacyMeshGeneration = false;
}

TextGenerator* Text::get_cachedTextGenerator()
{
    // The string's length is passed only when the generator is created. Later texts, longer ones
    // included, reuse the same generator.
    if (m_TextCache == nullptr)
        m_TextCache = !Empty(m_Text) ? Tarvik::New<TextGenerator>(m_Text->Length()) : Tarvik::New<TextGenerator>();
    return m_TextCache;
}

TextGenerator* Text::get_cachedTextGeneratorForLayout()
{
    if (m_TextCacheForLayout == nullptr)
        m_TextCacheForLayout = Tarvik::New<TextGenerator>();
    return m_TextCacheForLayout;
}

// The font's own texture wins, because the quads' uvs refer to its glyphs. If the font, its
// material or that texture is not alive, the graphic's material is tried, and then the base's
// choice.
Texture* Text::get_mainTexture()
{
    Font* font = get_font();
    if (Alive(font))
        if (Material* material = font->get_material(); Alive(material))
            if (Texture* texture = material->get_mainTexture(); Alive(texture))
                return texture;
    if (Alive(m_Material))
        return m_Material->get_mainTexture();
    return MaskableGraphic::get_mainTexture();
}

void Text::FontTextureChanged()
{
    // Laying out text can itself make the font rebuild its atlas and call back here.
    // OnPopulateMesh raises the flag around that work so that the callback does not restart the
    // layout in progress.
    if (IsDestroyed() || m_DisableFontTextureRebuiltCallback)
        return;
    // Done before the active check, so an inactive text also drops its cached layout, whose uvs
    // may no longer match the atlas.
    get_cachedTextGenerator()->MarkStale();
    if (!IsActive())
        return;
    // During a canvas rebuild the geometry is regenerated at once; outside one, marking everything
    // dirty leaves the work to the next rebuild.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateGeometry();
    else
        SetAllDirty();
}

void Text::set_font(Font* value)
{
    if (m_FontData->get_font() == value)
        return;
    // The order matters: the text is untracked while m_FontData still holds the old font, and
    // tracked once it holds the new one, so each call sees the font it concerns.
    FontUpdateTracker::UntrackText(this);
    m_FontData->set_font(value);
    FontUpdateTracker::TrackText(this);
    SetAllDirty();
}

void Text::set_text(Tarvik::String* value)
{
    if (Empty(value))
    {
        if (Empty(m_Text))
            return;
        // A null value is stored as an empty string, so m_Text does not become null through this
        // setter.
        m_Text = Tarvik::String::New("");
        SetVerticesDirty();
        return;
    }
    // Compares contents and not pointers, so assigning an equal string held in another object
    // triggers no rebuild.
    if (m_Text != nullptr && Tarvik::String::Equals(m_Text, value))
        return;
    m_Text = value;
    SetVerticesDirty();
    SetLayoutDirty();
}

// Joins both calls into one expression that can be passed to the setter macro below.
void Text::SetDirtyWithLayout()
{
    SetVerticesDirty();
    SetLayoutDirty();
}

// Defines a setter that returns early when the font data already holds the value. Dirty is pasted
// in as an expression and runs only after the new value is stored. The comparison is exact, for
// the float line spacing too.
#define ZORVA_TEXT_SETTER(Setter, Type, Field, Dirty)                                                                  \
    void Text::Setter(Type value)                                                                                      \
    {                                                                                                                  \
        if (m_FontData->Field == value)                                                                                \
            return;                                                                                                    \
        m_FontData->Field = value;                                                                                     \
        Dirty;                                                                                                         \
    }
ZORVA_TEXT_SETTER(set_supportRichText, bool, m_RichText, SetDirtyWithLayout())
ZORVA_TEXT_SETTER(set_resizeTextForBestFit, bool, m_BestFit, SetDirtyWithLayout())
ZORVA_TEXT_SETTER(set_resizeTextMinSize, int32_t, m_MinSize, SetDirtyWithLayout())
ZORVA_TEXT_SETTER(set_resizeTextMaxSize, int32_t, m_MaxSize, SetDirtyWithLayout())
ZORVA_TEXT_SETTER(set_alignment, TextAnchor, m_Alignment, SetDirtyWithLayout())
// Glyph-geometry alignment moves quads within the same extents: no layout change.
ZORVA_TEXT_SETTER(set_alignByGeometry, bool, m_AlignByGeometry, SetVerticesDirty())
ZORVA_TEXT_SETTER(set_fontSize, int32_t, m_FontSize, SetDirtyWithLayout())
ZORVA_TEXT_SETTER(set_horizontalOverflow, int32_t, m_HorizontalOverflow, SetDirtyWithLayout())
ZORVA_TEXT_SETTER(set_verticalOverflow, int32_t, m_VerticalOverflow, SetDirtyWithLayout())
ZORVA_TEXT_SETTER(set_lineSpacing, float, m_LineSpacing, SetDirtyWithLayout())
ZORVA_TEXT_SETTER(set_fontStyle, FontStyle, m_FontStyle, SetDirtyWithLayout())
#undef ZORVA_TEXT_SETTER

bool Text::DynamicFont()
{
    // A missing or destroyed font counts as not dynamic, so GetGenerationSettings then passes zero
    // sizes.
    Font* font = get_font();
    return Alive(font) && font->get_dynamic();
}

// Gives the factor between generator pixels and local units. A dynamic font is rasterised at the
// canvas scale, so that scale is the answer. A fixed font has glyphs of one size, so the ratio of
// sizes stands in: a font of size 32 shown at 16 gives 2, and its quads are later halved. Without
// a canvas the factor is 1.
float Text::get_pixelsPerUnit()
{
    Canvas* canvas = get_canvas();
    if (!Alive(canvas))
        return 1.0f;
    Font* font = get_font();
    if (Alive(font) && !font->get_dynamic())
    {
        // Keeps a zero size from causing a division by zero here, or a factor of zero that callers
        // would divide by.
        if (m_FontData->get_fontSize() <= 0 || font->get_fontSize() <= 0)
            return 1.0f;
        return float(font->get_fontSize()) / float(m_FontData->get_fontSize());
    }
    return canvas->get_scaleFactor();
}

// Collects the font data into the generator's settings. The extents are in local units, and
// scaleFactor carries the conversion to pixels.
TextLayoutSettings Text::GetGenerationSettings(Vector2 extents)
{
    TextLayoutSettings settings{};
    settings.extents = extents;
    const bool dynamic = DynamicFont();
    settings.font = get_font();
    // Sizes apply only to dynamic fonts. A fixed font gets 0 for all three, and its requested size
    // takes effect through get_pixelsPerUnit instead.
    settings.fontSize = dynamic ? m_FontData->get_fontSize() : 0;
    settings.bestFitMinSize = dynamic ? m_FontData->get_minSize() : 0;
    settings.bestFitMaxSize = dynamic ? m_FontData->get_maxSize() : 0;
    settings.color = m_Color;
    settings.lineSpacing = m_FontData->get_lineSpacing();
    settings.richText = m_FontData->get_richText();
    settings.fontStyle = m_FontData->get_fontStyle();
    settings.anchor = m_FontData->get_alignment();
    settings.alignToGlyphGeometry = m_FontData->get_alignByGeometry();
    settings.bestFit = m_FontData->get_bestFit();
    settings.horizontalOverflow = m_FontData->get_horizontalOverflow();
    settings.verticalOverflow = m_FontData->get_verticalOverflow();
    settings.scaleFactor = get_pixelsPerUnit();
    settings.computeBounds = false;
    settings.allowOutOfBounds = false;
    settings.pivot = get_rectTransform()->get_pivot();
    return settings;
}

// Maps an anchor to a normalised point with x from left to right and y from bottom to top, so
// UpperRight is (1, 1) and MiddleLeft is (0, 0.5). An unknown value gives the same point as
// LowerLeft.
Vector2 Text::GetTextAnchorPivot(TextAnchor anchor)
{
    switch (anchor)
    {
    case TextAnchor::UpperLeft:
        return Vector2(0.0f, 1.0f);
    case TextAnchor::UpperCenter:
        return Vector2(0.5f, 1.0f);
    case TextAnchor::UpperRight:
        return Vector2(1.0f, 1.0f);
    case TextAnchor::MiddleLeft:
        return Vector2(0.0f, 0.5f);
    case TextAnchor::MiddleCenter:
        return Vector2(0.5f, 0.5f);
    case TextAnchor::MiddleRight:
        return Vector2(1.0f, 0.5f);
    case TextAnchor::LowerLeft:
        return Vector2(0.0f, 0.0f);
    case TextAnchor::LowerCenter:
        return Vector2(0.5f, 0.0f);
    case TextAnchor::LowerRight:
        return Vector2(1.0f, 0.0f);
    default:
        return Vector2(0.0f, 0.0f);
    }
}

void Text::AssignDefaultFont()
{
    // Going through set_font keeps the tracking and dirtying in order, and does nothing if this
    // font is already set.
    set_font(
        Tarvik::Cast<Font>(Resources::GetBuiltinResource(Tarvik::TypeOf<Font>(), Tarvik::String::New("Arial.ttf"))));
}

void Text::UpdateGeometry()
{
    // Without a live font the base update is skipped, so the geometry already handed over is left
    // as it is.
    if (Alive(get_font()))
        MaskableGraphic::UpdateGeometry();
}

void Text::OnPopulateMesh(VertexHelper* toFill)
{
    if (!Alive(get_font()))
        return;
    // Raised before the generator runs, because that run may trigger the atlas callback described
    // in FontTextureChanged.
    m_DisableFontTextureRebuiltCallback = true;
    const Vector2 extents = get_rectTransform()->get_rect().get_size();
    const TextLayoutSettings settings = GetGenerationSettings(extents);
    TextGenerator* generator = get_cachedTextGenerator();
    // The string is read through the virtual getter, so a subclass can change what is drawn.
    generator->PopulateAndReport(get_text(), settings, get_gameObject());

    Tarvik::List<UIVertex>* verts = generator->get_vertices();
    // The generator works in pixels. At a canvas scale of 2 this is 0.5, and a vertex at 100
    // pixels lands at 50 units.
    const float unitsPerPixel = 1.0f / get_pixelsPerUnit();
    // The generator ends its list with one quad that is never drawn.
    const int32_t count = verts->Count() - 4;
    // With 12 vertices, 8 remain and two quads are drawn. With 4 or fewer nothing is left, and
    // clearing removes what the helper held before.
    if (count <= 0)
    {
        toFill->Clear();
        return;
    }
    // Only the first vertex is snapped, and the resulting shift is applied to all of them, so the
    // spacing between glyphs is preserved. If (10.3, 5.6) snaps to (10, 6), every vertex moves by
    // (-0.3, 0.4).
    Vector2 roundingOffset((*verts)[0].position.x * unitsPerPixel, (*verts)[0].position.y * unitsPerPixel);
    const Vector2 adjusted = PixelAdjustPoint(roundingOffset);
    roundingOffset = Vector2(adjusted.x - roundingOffset.x, adjusted.y - roundingOffset.y);
    const bool shift = roundingOffset.x != 0.0f || roundingOffset.y != 0.0f;
    if (m_TempVerts == nullptr)
        m_TempVerts = Tarvik::Array<UIVertex>::New(4);
    toFill->Clear();
    for (int32_t i = 0; i < count; ++i)
    {
        // Cycles through 0 to 3, so the scratch array is refilled for each quad and handed over
        // when its fourth corner is in place.
        const int32_t slot = i & 3;
        UIVertex& v = (*m_TempVerts)[slot];
        v = (*verts)[i];
        v.position.x *= unitsPerPixel;
        v.position.y *= unitsPerPixel;
        v.position.z *= unitsPerPixel;
        if (shift)
        {
            v.position.x += roundingOffset.x;
            v.position.y += roundingOffset.y;
        }
        if (slot == 3)
            toFill->AddUIVertexQuad(m_TempVerts);
    }
    m_DisableFontTextureRebuiltCallback = false;
}

float Text::get_preferredWidth()
{
    // Zero extents impose no width of their own on the measurement. The result comes back in
    // pixels and is divided by the factor used in the settings: 200 pixels at a scale of 2 is a
    // width of 100.
    const TextLayoutSettings settings = GetGenerationSettings(Vector2(0.0f, 0.0f));
    return get_cachedTextGeneratorForLayout()->MeasureWidth(m_Text, settings) / get_pixelsPerUnit();
}

float Text::get_preferredHeight()
{
    // Height depends on where lines wrap, so the current pixel-adjusted width is passed in, and
    // the width must be settled before this is asked.
    const TextLayoutSettings settings = GetGenerationSettings(Vector2(GetPixelAdjustedRect().get_size().x, 0.0f));
    return get_cachedTextGeneratorForLayout()->MeasureHeight(m_Text, settings) / get_pixelsPerUnit();
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // While disabled the text was untracked and could miss atlas rebuilds, so the cached layout is
    // not reused.
    get_cachedTextGenerator()->MarkStale();
    FontUpdateTracker::TrackText(this);
}

void Text::OnDisable()
{
    // Untracked first, so atlas callbacks stop before the base class tears down its part.
    FontUpdateTracker::UntrackText(this);
    MaskableGraphic::OnDisable();
}
} // namespace ZorvaEngine::UI

// Registers the type with its layout interface. The font data and the string carry SerializeField,
// while the generators, the callback flag and the scratch array are flagged private as working
// state.
TARVIK_REGISTER(ZorvaEngine::UI::Text, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Text")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::Text;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::ILayoutElement>();
    r.Field("m_FontData", &Text::m_FontData).Attribute<SerializeField>();
    r.Field("m_Text", &Text::m_Text).Attribute<SerializeField>();
    r.Field("m_TextCache", &Text::m_TextCache).Flags(kPrivate);
    r.Field("m_TextCacheForLayout", &Text::m_TextCacheForLayout).Flags(kPrivate);
    r.Field("m_DisableFontTextureRebuiltCallback", &Text::m_DisableFontTextureRebuiltCallback).Flags(kPrivate);
    r.Field("m_TempVerts", &Text::m_TempVerts).Flags(kPrivate);
    r.Method("get_cachedTextGenerator", &Text::get_cachedTextGenerator);
    r.Method("get_cachedTextGeneratorForLayout", &Text::get_cachedTextGeneratorForLayout);
    r.Method("get_mainTexture", &Text::get_mainTexture);
    r.Method("FontTextureChanged", &Text::FontTextureChanged);
    r.Method("get_font", &Text::get_font);
    r.Method("set_font", &Text::set_font);
    r.Method("get_text", &Text::get_text);
    r.Method("set_text", &Text::set_text);
    r.Method("get_supportRichText", &Text::get_supportRichText);
    r.Method("set_supportRichText", &Text::set_supportRichText);
    r.Method("get_resizeTextForBestFit", &Text::get_resizeTextForBestFit);
    r.Method("set_resizeTextForBestFit", &Text::set_resizeTextForBestFit);
    r.Method("get_resizeTextMinSize", &Text::get_resizeTextMinSize);
    r.Method("set_resizeTextMinSize", &Text::set_resizeTextMinSize);
    r.Method("get_resizeTextMaxSize", &Text::get_resizeTextMaxSize);
    r.Method("set_resizeTextMaxSize", &Text::set_resizeTextMaxSize);
    r.Method("get_alignment", &Text::get_alignment);
    r.Method("set_alignment", &Text::set_alignment);
    r.Method("get_alignByGeometry", &Text::get_alignByGeometry);
    r.Method("set_alignByGeometry", &Text::set_alignByGeometry);
    r.Method("get_fontSize", &Text::get_fontSize);
    r.Method("set_fontSize", &Text::set_fontSize);
    r.Method("get_horizontalOverflow", &Text::get_horizontalOverflow);
    r.Method("set_horizontalOverflow", &Text::set_horizontalOverflow);
    r.Method("get_verticalOverflow", &Text::get_verticalOverflow);
    r.Method("set_verticalOverflow", &Text::set_verticalOverflow);
    r.Method("get_lineSpacing", &Text::get_lineSpacing);
    r.Method("set_lineSpacing", &Text::set_lineSpacing);
    r.Method("get_fontStyle", &Text::get_fontStyle);
    r.Method("set_fontStyle", &Text::set_fontStyle);
    r.Method("get_pixelsPerUnit", &Text::get_pixelsPerUnit);
    r.Method("GetGenerationSettings", &Text::GetGenerationSettings);
    r.Method("GetTextAnchorPivot", &Text::GetTextAnchorPivot);
    r.Method("AssignDefaultFont", &Text::AssignDefaultFont);
    r.Method("get_preferredWidth", &Text::get_preferredWidth);
    r.Method("get_preferredHeight", &Text::get_preferredHeight);
}
