/*
 * Holds a text's settings and records what work each change calls for. A typical setter compares
 * the new value with the field, stores it, notes through Raise whether the text has changed, must
 * be measured again or must be parsed again, and then marks vertices, layout or material dirty.
 * Face colour, outline colour and outline width also live in the material: their setters go
 * through an Apply call and their getters read the material back. The rest handles linked texts,
 * material copies, a layout pass without rendering, and the registration of fields and methods by
 * name.
 */
#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/text/assets/RGX_ColorGradient.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "ScriptAPI/Core/SerializationAttributes.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
namespace
{
using ZorvaEngine::Object;

// Colours and margins closer than this count as unchanged.
constexpr float kSameSquaredDistance = 9.9999994e-11f;

// Uses the engine's equality operator instead of comparing the two pointers directly.
bool SameObject(Object* a, Object* b)
{
    return Object::op_Equality(a, b);
}
// Compares the squared length of the difference, which saves a square root; the limit matches a
// distance of about 0.00001. A single channel off by 0.000005 gives 2.5e-11 and counts as the
// same, while one 8-bit colour step, 1/255, gives about 1.5e-5 and counts as a change. A NaN makes
// the comparison false and so also counts as a change.
bool Close(float dx, float dy, float dz, float dw)
{
    return dx * dx + dy * dy + dz * dz + dw * dw < kSameSquaredDistance;
}
// Returns true when the field was changed, which the setters take as the signal to go on. Equality
// is exact, with no tolerance for floats, so a NaN is stored and reported as a change each time.
template <class T> bool Assign(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
bool SameBytes(ZorvaEngine::Color32 a, ZorvaEngine::Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

RGX_TextBase::RGX_TextBase() : m_inputCharArray(Tarvik::Array<char16_t>::New(256)) {}

RGX_TagStack<RGX_ColorGradient*> RGX_TextBase::NewGradientStack()
{
    return RGX_TagStack<RGX_ColorGradient*>(16);
}

// Sets the flags named in the mask and never clears one, so several changes before a layout add
// up. A mask of 0 leaves all three as they were.
void RGX_TextBase::Raise(uint8_t flags)
{
    if (flags & kP)
        m_havePropertiesChanged = true;
    if (flags & kS)
        m_isCalculateSizeRequired = true;
    if (flags & kI)
        m_isInputParsingRequired = true;
}

// Defines a setter that returns at once when the value is unchanged; otherwise it stores the
// value, raises the flags and then runs the trailing statements. Those statements see the new
// value in the field. They may be left empty, in which case nothing is marked dirty.
#define RGX_SETTER(name, type, field, flags, ...)                                                                      \
    void RGX_TextBase::set_##name(type value)                                                                          \
    {                                                                                                                  \
        if (!Assign(field, value))                                                                                     \
            return;                                                                                                    \
        Raise(flags);                                                                                                  \
        __VA_ARGS__                                                                                                    \
    }
// For settings that can alter the size of the text: the layout is marked dirty along with the
// vertices. RGX_V is for those that need just the vertices rebuilt.
#define RGX_VL                                                                                                         \
    SetVerticesDirty();                                                                                                \
    SetLayoutDirty();
#define RGX_V SetVerticesDirty();

void RGX_TextBase::set_text(Tarvik::String* value)
{
    // Compares the contents, so a different string object with the same characters causes no work.
    if (Tarvik::String::Equals(m_text, value))
        return;
    m_text = value;
    m_oldText = value;
    // Records that the characters now come from the text property, and the raised kI flag has them
    // parsed again.
    m_inputSource = kTextProperty;
    Raise(kP | kS | kI);
    RGX_VL
}

// Generated like the other RGX_SETTER lines; this one needs all three flags and a new layout as
// well as new vertices.
RGX_SETTER(isRightToLeftText, bool, m_isRightToLeftText, kP | kS | kI, RGX_VL)

void RGX_TextBase::set_font(RGX_FontAsset* value)
{
    if (SameObject(m_fontAsset, value))
        return;
    // ResolveFontAsset takes no argument, so the new font must be in the field before the call.
    m_fontAsset = value;
    ResolveFontAsset();
    Raise(kP | kS | kI);
    RGX_VL
}

// The field is not written here; AssignSharedMaterial receives the new material. The text is
// flagged for parsing but not for measuring, and the layout is not marked dirty.
void RGX_TextBase::set_fontSharedMaterial(Material* value)
{
    if (SameObject(m_sharedMaterial, value))
        return;
    AssignSharedMaterial(value);
    Raise(kP | kI);
    SetVerticesDirty();
    SetMaterialDirty();
}

// There is no comparison, so passing the same array again still flags the text and marks vertices
// and material dirty.
void RGX_TextBase::set_fontSharedMaterials(Tarvik::Array<Material*>* value)
{
    AssignSharedMaterials(value);
    Raise(kP | kI);
    SetVerticesDirty();
    SetMaterialDirty();
}

void RGX_TextBase::set_fontMaterial(Material* value)
{
    // The comparison needs two materials. While a living one is set, null raises the exception;
    // without one the checks are skipped and the value is stored whatever it is.
    if (Alive(m_sharedMaterial))
    {
        if (value == nullptr)
            Tarvik::Throw<Tarvik::NullReferenceException>();
        if (m_sharedMaterial->GetInstanceID() == value->GetInstanceID())
            return;
    }
    m_sharedMaterial = value;
    // MaterialPadding takes no argument, so it has to follow the assignment above.
    m_padding = MaterialPadding();
    Raise(kP | kI);
    SetVerticesDirty();
    SetMaterialDirty();
}

void RGX_TextBase::set_fontMaterials(Tarvik::Array<Material*>* value)
{
    set_fontSharedMaterials(value);
}

void RGX_TextBase::set_color(Color value)
{
    // A value that is too close is not stored, so later values are still compared with the old
    // colour. A very slow fade therefore takes effect once its steps together exceed the limit,
    // rather than being lost.
    if (Close(value.r - m_fontColor.r, value.g - m_fontColor.g, value.b - m_fontColor.b, value.a - m_fontColor.a))
        return;
    Raise(kP);
    m_fontColor = value;
    RGX_V
}

// Writes the alpha channel of m_fontColor alone and compares it exactly, without the tolerance
// used by set_color.
RGX_SETTER(alpha, float, m_fontColor.a, kP, RGX_V)
RGX_SETTER(enableVertexGradient, bool, m_enableVertexGradient, kP, RGX_V)

void RGX_TextBase::set_colorGradient(RGX_VertexGradient value)
{
    // Gradients are not compared, so each call marks the vertices dirty. Colours change neither
    // the parsed characters nor the size, hence kP alone.
    Raise(kP);
    m_fontColorGradient = value;
    RGX_V
}

// Stores the preset itself, where SetVertexColorGradient copies its colours. Assigning the same
// preset again also marks the text.
void RGX_TextBase::set_colorGradientPreset(RGX_ColorGradient* value)
{
    Raise(kP);
    m_fontColorGradientPreset = value;
    RGX_V
}

// No comparison here either: the same asset again leads to parsing, measuring and layout anew.
void RGX_TextBase::set_spriteAsset(RGX_SpriteAsset* value)
{
    m_spriteAsset = value;
    Raise(kP | kI | kS);
    RGX_VL
}

RGX_SETTER(tintAllSprites, bool, m_tintAllSprites, kP, RGX_V)
RGX_SETTER(overrideColorTags, bool, m_overrideHtmlColors, kP, RGX_V)

ZorvaEngine::Color32 RGX_TextBase::get_faceColor()
{
    // While a material is alive it is the source of the colour and m_faceColor is just the last
    // value read or set. Without one the stored colour is returned.
    if (!Alive(m_sharedMaterial))
        return m_faceColor;
    m_faceColor = Color32::ImplicitFromColor(m_sharedMaterial->GetColor(RGX_ShaderProps::PropFaceColor));
    return m_faceColor;
}

void RGX_TextBase::set_faceColor(Color32 value)
{
    // The comparison is with the stored colour, which get_faceColor refreshes from the material.
    // It works on the four bytes, so there is no tolerance.
    if (SameBytes(m_faceColor, value))
        return;
    ApplyFaceColor(value);
    Raise(kP);
    m_faceColor = value;
    SetVerticesDirty();
    SetMaterialDirty();
}

ZorvaEngine::Color32 RGX_TextBase::get_outlineColor()
{
    if (!Alive(m_sharedMaterial))
        return m_outlineColor;
    // Reading also updates the stored colour, which set_outlineColor uses for its comparison. The
    // conversion rounds the material's float channels to bytes.
    m_outlineColor = Color32::ImplicitFromColor(m_sharedMaterial->GetColor(RGX_ShaderProps::PropOutlineColor));
    return m_outlineColor;
}

void RGX_TextBase::set_outlineColor(Color32 value)
{
    if (SameBytes(m_outlineColor, value))
        return;
    // The new colour goes to ApplyOutlineColor before it is stored, so during that call
    // m_outlineColor still holds the previous one.
    ApplyOutlineColor(value);
    Raise(kP);
    m_outlineColor = value;
    RGX_V
}

float RGX_TextBase::get_outlineWidth()
{
    if (!Alive(m_sharedMaterial))
        return m_outlineWidth;
    // As with the two colours, a living material decides and the field follows it.
    m_outlineWidth = m_sharedMaterial->GetFloat(RGX_ShaderProps::PropOutlineWidth);
    return m_outlineWidth;
}

void RGX_TextBase::set_outlineWidth(float value)
{
    if (m_outlineWidth == value)
        return;
    ApplyOutlineWidth(value);
    Raise(kP);
    m_outlineWidth = value;
    RGX_V
}

void RGX_TextBase::set_fontSize(float value)
{
    if (m_fontSize == value)
        return;
    Raise(kP | kS);
    m_fontSize = value;
    // With auto sizing on, the base size keeps its value. With a base of 36, setting 20 gives
    // m_fontSize 20 and leaves the base at 36; with auto sizing off both become 20.
    if (!m_enableAutoSizing)
        m_fontSizeBase = value;
    RGX_VL
}

RGX_SETTER(fontWeight, int32_t, m_fontWeight, kP | kS | kI, RGX_VL)

float RGX_TextBase::get_pixelsPerUnit()
{
    ZorvaEngine::Canvas* canvas = get_canvas();
    if (!Alive(canvas))
        return 1.0f;
    if (!Alive(m_fontAsset))
        return canvas->get_scaleFactor();
    if (!Alive(m_activeFontAsset))
        return 1.0f;
    int32_t pointSize = m_activeFontAsset->get_faceInfo().get_pointSize();
    // Keeps a point size of zero from being a divisor; a font size that is not positive also ends
    // in the plain 1 below.
    if (pointSize > 0 && m_fontSize > 0)
        return m_fontSize / float(pointSize);
    return 1.0f;
}

// The three auto-sizing settings raise no flag and just mark vertices and layout dirty. Further
// down, font style and word wrapping also ask for parsing, the spacings ask for measuring, and
// alignment needs new vertices alone because it moves the characters without changing their size.
RGX_SETTER(enableAutoSizing, bool, m_enableAutoSizing, 0, RGX_VL)
RGX_SETTER(fontSizeMin, float, m_autoSizeMinimum, 0, RGX_VL)
RGX_SETTER(fontSizeMax, float, m_autoSizeMaximum, 0, RGX_VL)
RGX_SETTER(fontStyle, int32_t, m_fontStyle, kP | kS | kI, RGX_VL)
RGX_SETTER(alignment, int32_t, m_textAlignment, kP, RGX_V)
RGX_SETTER(characterSpacing, float, m_characterSpacing, kP | kS, RGX_VL)
RGX_SETTER(wordSpacing, float, m_wordSpacing, kP | kS, RGX_VL)
RGX_SETTER(lineSpacing, float, m_lineSpacing, kP | kS, RGX_VL)
RGX_SETTER(lineSpacingAdjustment, float, m_lineSpacingMax, kP | kS, RGX_VL)
RGX_SETTER(paragraphSpacing, float, m_paragraphSpacing, kP | kS, RGX_VL)
RGX_SETTER(characterWidthAdjustment, float, m_maxWidthSqueeze, kP | kS, RGX_VL)
RGX_SETTER(enableWordWrapping, bool, m_wrapWords, kP | kS | kI, RGX_VL)
RGX_SETTER(wordWrappingRatios, float, m_wordWrappingRatios, kP | kS, RGX_VL)
RGX_SETTER(overflowMode, int32_t, m_overflow, kP | kS, RGX_VL)

void RGX_TextBase::MarkLinked(bool linked)
{
    // Written without a comparison, so linking a text that is already linked still marks it for
    // layout.
    m_isLinkedTextComponent = linked;
    // A text that is no longer linked has to show its characters from the first one on, not from
    // where the text before it left off.
    if (!linked)
        m_firstVisibleCharacter = 0;
    Raise(kP | kS);
    RGX_VL
}

void RGX_TextBase::set_linkedTextComponent(RGX_TextBase* value)
{
    if (!SameObject(m_linkedTextComponent, value))
    {
        RGX_TextBase* old = m_linkedTextComponent;
        // m_linkedTextComponent still points to the old text during the release. If texts are
        // linked in a circle, the calls below can come back to this one; the flag then makes that
        // inner call skip the release, which ends the recursion.
        if (Alive(old) && !m_releasingLink)
        {
            m_releasingLink = true;
            if (old->m_overflow != 0)
                old->set_overflowMode(0);
            // The old text gives up its own link before it is marked as unlinked.
            old->set_linkedTextComponent(nullptr);
            old->MarkLinked(false);
            m_releasingLink = false;
        }
        // The old link is fully released before the new one is stored and marked, so the release
        // never touches the new text.
        m_linkedTextComponent = value;
        if (Alive(value))
            value->MarkLinked(true);
    }
    // Reached for an unchanged link as well, so setting the same text again still asks for a new
    // layout.
    Raise(kP | kS);
    RGX_VL
}

void RGX_TextBase::set_isLinkedTextComponent(bool value)
{
    m_isLinkedTextComponent = value;
    // The same rule as in MarkLinked: without a link the first visible character goes back to 0.
    if (!value)
        m_firstVisibleCharacter = 0;
    Raise(kP | kS);
    RGX_VL
}

// Kerning, markup and control characters can change the size and so ask for layout. Extra padding
// refreshes the padding first, once the new value is in the field, and then needs new vertices.
RGX_SETTER(enableKerning, bool, m_useKerning, kP | kS, RGX_VL)
RGX_SETTER(extraPadding, bool, m_enableExtraPadding, kP, RefreshPadding(); RGX_V)
RGX_SETTER(richText, bool, m_markupEnabled, kP | kS | kI, RGX_VL)
RGX_SETTER(parseCtrlCharacters, bool, m_parseCtrlCharacters, kP | kS | kI, RGX_VL)

void RGX_TextBase::set_isOverlay(bool value)
{
    if (!Assign(m_isOverlay, value))
        return;
    // ApplyDepthTest takes no argument, so it comes after Assign has stored the new value.
    ApplyDepthTest();
    Raise(kP);
    RGX_V
}

RGX_SETTER(isOrthographic, bool, m_orthographicMode, kP, RGX_V)

void RGX_TextBase::set_enableCulling(bool value)
{
    if (!Assign(m_isCullingEnabled, value))
        return;
    // Culling is applied directly and the change is flagged, but neither vertices nor layout are
    // marked dirty.
    ApplyCulling();
    Raise(kP);
}

// An empty last argument means the setter stores and flags the change without asking for a
// rebuild. That holds for the two culling settings here and for renderMode; the mapping settings
// in between do rebuild the vertices.
RGX_SETTER(ignoreRectMaskCulling, bool, m_ignoreRectMaskCulling, kP, )
RGX_SETTER(ignoreVisibility, bool, m_ignoreCulling, kP, )
RGX_SETTER(horizontalMapping, int32_t, m_horizontalMapping, kP, RGX_V)
RGX_SETTER(verticalMapping, int32_t, m_verticalMapping, kP, RGX_V)
RGX_SETTER(mappingUvLineOffset, float, m_uvLineOffset, kP, RGX_V)
RGX_SETTER(renderMode, int32_t, m_renderMode, kP, )

void RGX_TextBase::set_geometrySortingOrder(int32_t value)
{
    // Stored without a comparison, so the same order again still marks the vertices dirty.
    m_geometrySortingOrder = value;
    Raise(kP);
    RGX_V
}

void RGX_TextBase::set_vertexBufferAutoSizeReduction(bool value)
{
    m_vertexBufferAutoSizeReduction = value;
    Raise(kP);
    RGX_V
}

// The mesh buffers switch between four and eight vertices a character once the text info holds them.
RGX_SETTER(isVolumetricText, bool, m_isVolumetricText, kP | kI, RGX_VL)
RGX_SETTER(firstVisibleCharacter, int32_t, m_firstVisibleCharacter, kP, RGX_V)
RGX_SETTER(maxVisibleCharacters, int32_t, m_maxVisibleCharacters, kP, RGX_V)
RGX_SETTER(maxVisibleWords, int32_t, m_maxVisibleWords, kP, RGX_V)
RGX_SETTER(maxVisibleLines, int32_t, m_maxVisibleLines, kP | kI, RGX_V)
RGX_SETTER(useMaxVisibleDescender, bool, m_useMaxVisibleDescender, kP | kI, RGX_V)
RGX_SETTER(pageToDisplay, int32_t, m_pageToDisplay, kP, RGX_V)

void RGX_TextBase::set_margin(ZorvaEngine::Vector4 value)
{
    if (Close(value.x - m_margin.x, value.y - m_margin.y, value.z - m_margin.z, value.w - m_margin.w))
        return;
    m_margin = value;
    // UpdateMarginSize has no argument and so needs the new margin in the field.
    UpdateMarginSize();
    Raise(kP);
    RGX_V
}

void RGX_TextBase::set_havePropertiesChanged(bool value)
{
    // Nothing happens when the flag already has this value, for example after another setter
    // raised it. Callers that need a rebuild in that case must mark the text dirty themselves, as
    // AskOwnerForLayout does.
    if (!Assign(m_havePropertiesChanged, value))
        return;
    Raise(kI);
    SetAllDirty();
}

#undef RGX_SETTER
#undef RGX_VL
#undef RGX_V

// The source must exist, as it is read without a check. Each call makes a new material, so callers
// keep the result, as the sub-meshes do in m_material. A source named "Body" gives "Body (Text
// Instance)".
ZorvaEngine::Material* RGX_TextBase::CreateMaterialInstance(Material* source)
{
    Material* instance = Tarvik::New<Material>(source);
    instance->set_shaderKeywords(source->get_shaderKeywords());
    instance->set_name(Tarvik::String::Concat(source->get_name(), Tarvik::String::New(" (Text Instance)")));
    return instance;
}

// Copies the four corner colours, so later edits to the preset do not reach this text, and
// m_fontColorGradientPreset stays as it was. No flag is raised; the vertices are just marked
// dirty.
void RGX_TextBase::SetVertexColorGradient(RGX_ColorGradient* preset)
{
    if (!Alive(preset))
        return;
    m_fontColorGradient.topLeft = preset->topLeft;
    m_fontColorGradient.topRight = preset->topRight;
    m_fontColorGradient.bottomLeft = preset->bottomLeft;
    m_fontColorGradient.bottomRight = preset->bottomRight;
    SetVerticesDirty();
}

void RGX_TextBase::LayOutWithoutRendering(Tarvik::String* text)
{
    // Writes the fields directly instead of calling set_text and set_renderMode, so nothing is
    // marked dirty and the same string is still parsed again.
    m_text = text;
    m_renderMode = 0;
    m_isInputParsingRequired = true;
    // Restored even when the layout raises, so the text is drawn again afterwards.
    struct Restore
    {
        int32_t& mode;
        // The mode afterwards is kRenderAll, whatever it was before the call.
        ~Restore() { mode = kRenderAll; }
    } restore{m_renderMode};
    // Runs while the restore object is in scope, so the mode stays 0 until the rebuild has
    // returned or raised.
    RebuildNow();
}

// The fade is started twice with the same values: once in the graphic base class and once through
// the text's own FadeColor. CrossFadeAlpha follows the same pattern.
void RGX_TextBase::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    MaskableGraphic::CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha);
    FadeColor(targetColor, duration, ignoreTimeScale, useAlpha);
}

void RGX_TextBase::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    MaskableGraphic::CrossFadeAlpha(alpha, duration, ignoreTimeScale);
    FadeAlpha(alpha, duration, ignoreTimeScale);
}
} // namespace Zorva::Text

namespace
{
// Builds the attribute that names an earlier stored field; the registration below passes this
// function for m_textAlignment.
Tarvik::Object* FormerlyLineJustification()
{
    return Tarvik::New<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(
        Tarvik::String::New("m_lineJustification"));
}
} // namespace

TARVIK_REGISTER(Zorva::Text::RGX_TextBase, Zorva::Text::kTextImage, "Zorva.Text", "RGX_TextBase")
{
    using T = Zorva::Text::RGX_TextBase;
    using ZorvaEngine::SerializeField;
    // Stored data finds a field by the string given here, so a string may change just together
    // with an attribute for the old name, as m_textAlignment shows.
    r.Field("m_text", &T::m_text).Attribute<SerializeField>();
    r.Field("m_isRightToLeftText", &T::m_isRightToLeftText).Attribute<SerializeField>();
    r.Field("m_fontAsset", &T::m_fontAsset).Attribute<SerializeField>();
    r.Field("m_sharedMaterial", &T::m_sharedMaterial).Attribute<SerializeField>();
    r.Field("m_fontColor", &T::m_fontColor).Attribute<SerializeField>();
    r.Field("m_fontColor32", &T::m_fontColor32).Attribute<SerializeField>();
    r.Field("m_enableVertexGradient", &T::m_enableVertexGradient).Attribute<SerializeField>();
    r.Field("m_colorMode", &T::m_colorMode).Attribute<SerializeField>();
    r.Field("m_fontColorGradient", &T::m_fontColorGradient).Attribute<SerializeField>();
    r.Field("m_fontColorGradientPreset", &T::m_fontColorGradientPreset).Attribute<SerializeField>();
    r.Field("m_spriteAsset", &T::m_spriteAsset).Attribute<SerializeField>();
    r.Field("m_tintAllSprites", &T::m_tintAllSprites).Attribute<SerializeField>();
    r.Field("m_overrideHtmlColors", &T::m_overrideHtmlColors).Attribute<SerializeField>();
    r.Field("m_faceColor", &T::m_faceColor).Attribute<SerializeField>();
    r.Field("m_outlineColor", &T::m_outlineColor).Attribute<SerializeField>();
    r.Field("m_fontSize", &T::m_fontSize).Attribute<SerializeField>();
    r.Field("m_fontSizeBase", &T::m_fontSizeBase).Attribute<SerializeField>();
    r.Field("m_fontWeight", &T::m_fontWeight).Attribute<SerializeField>();
    r.Field("m_enableAutoSizing", &T::m_enableAutoSizing).Attribute<SerializeField>();
    r.Field("m_autoSizeMinimum", &T::m_autoSizeMinimum).Attribute<SerializeField>();
    r.Field("m_autoSizeMaximum", &T::m_autoSizeMaximum).Attribute<SerializeField>();
    r.Field("m_fontStyle", &T::m_fontStyle).Attribute<SerializeField>();
    // Data stored under m_lineJustification is still read into this field.
    r.Field("m_textAlignment", &T::m_textAlignment)
        .Attribute<SerializeField>()
        .Attribute<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(&FormerlyLineJustification);
    r.Field("m_characterSpacing", &T::m_characterSpacing).Attribute<SerializeField>();
    r.Field("m_wordSpacing", &T::m_wordSpacing).Attribute<SerializeField>();
    r.Field("m_lineSpacing", &T::m_lineSpacing).Attribute<SerializeField>();
    r.Field("m_lineSpacingMax", &T::m_lineSpacingMax).Attribute<SerializeField>();
    r.Field("m_paragraphSpacing", &T::m_paragraphSpacing).Attribute<SerializeField>();
    r.Field("m_maxWidthSqueeze", &T::m_maxWidthSqueeze).Attribute<SerializeField>();
    r.Field("m_wrapWords", &T::m_wrapWords).Attribute<SerializeField>();
    r.Field("m_wordWrappingRatios", &T::m_wordWrappingRatios).Attribute<SerializeField>();
    r.Field("m_overflow", &T::m_overflow).Attribute<SerializeField>();
    r.Field("m_linkedTextComponent", &T::m_linkedTextComponent).Attribute<SerializeField>();
    r.Field("m_isLinkedTextComponent", &T::m_isLinkedTextComponent).Attribute<SerializeField>();
    r.Field("m_useKerning", &T::m_useKerning).Attribute<SerializeField>();
    r.Field("m_enableExtraPadding", &T::m_enableExtraPadding).Attribute<SerializeField>();
    r.Field("m_markupEnabled", &T::m_markupEnabled).Attribute<SerializeField>();
    r.Field("m_parseCtrlCharacters", &T::m_parseCtrlCharacters).Attribute<SerializeField>();
    r.Field("m_orthographicMode", &T::m_orthographicMode).Attribute<SerializeField>();
    r.Field("m_isCullingEnabled", &T::m_isCullingEnabled).Attribute<SerializeField>();
    r.Field("m_ignoreCulling", &T::m_ignoreCulling).Attribute<SerializeField>();
    r.Field("m_horizontalMapping", &T::m_horizontalMapping).Attribute<SerializeField>();
    r.Field("m_verticalMapping", &T::m_verticalMapping).Attribute<SerializeField>();
    r.Field("m_uvLineOffset", &T::m_uvLineOffset).Attribute<SerializeField>();
    r.Field("m_geometrySortingOrder", &T::m_geometrySortingOrder).Attribute<SerializeField>();
    r.Field("m_vertexBufferAutoSizeReduction", &T::m_vertexBufferAutoSizeReduction).Attribute<SerializeField>();
    r.Field("m_useMaxVisibleDescender", &T::m_useMaxVisibleDescender).Attribute<SerializeField>();
    r.Field("m_pageToDisplay", &T::m_pageToDisplay).Attribute<SerializeField>();
    r.Field("m_firstVisibleCharacter", &T::m_firstVisibleCharacter).Attribute<SerializeField>();
    r.Field("m_margin", &T::m_margin).Attribute<SerializeField>();
    r.Field("m_isUsingLegacyAnimationComponent", &T::m_isUsingLegacyAnimationComponent).Attribute<SerializeField>();
    r.Field("m_isVolumetricText", &T::m_isVolumetricText).Attribute<SerializeField>();
    // These two change flags are registered as private and without SerializeField, unlike the
    // settings above; m_textInfo further down is treated the same way.
    r.Field("m_havePropertiesChanged", &T::m_havePropertiesChanged).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_isInputParsingRequired", &T::m_isInputParsingRequired).Flags(Tarvik::FieldAttributes::Private);
    // Registers methods under their names. The member pointer is checked by the compiler but the
    // string is not, so a renamed method needs both changed.
    r.Method("get_text", &T::get_text);
    r.Method("set_text", &T::set_text);
    r.Method("get_font", &T::get_font);
    r.Method("set_font", &T::set_font);
    r.Method("get_fontSize", &T::get_fontSize);
    r.Method("set_fontSize", &T::set_fontSize);
    r.Method("get_alignment", &T::get_alignment);
    r.Method("set_alignment", &T::set_alignment);
    r.Method("get_overflowMode", &T::get_overflowMode);
    r.Method("set_overflowMode", &T::set_overflowMode);
    r.Method("get_linkedTextComponent", &T::get_linkedTextComponent);
    r.Method("set_linkedTextComponent", &T::set_linkedTextComponent);
    r.Method("LayOutWithoutRendering", &T::LayOutWithoutRendering);
    r.Method("SetVertexColorGradient", &T::SetVertexColorGradient);
    r.Method("CreateMaterialInstance", &T::CreateMaterialInstance);
    r.Field("m_textInfo", &T::m_textInfo).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_textInfo", &T::get_textInfo);
    r.Method("get_mesh", &T::get_mesh);
    r.Method("GrowLineInfo", &T::GrowLineInfo);
    r.Method("ParsedText", &T::ParsedText);
    r.Method("HexDigitValue", &T::HexDigitValue);
    r.Method("ColorFromHexTag", &T::ColorFromHexTag);
    r.Method("ColorFromHexRange", &T::ColorFromHexRange);
    r.Method("ReadNumberList", &T::ReadNumberList);
    r.Method("get_preferredWidth", &T::get_preferredWidth);
    r.Method("get_preferredHeight", &T::get_preferredHeight);
    r.Method("get_renderedWidth", &T::get_renderedWidth);
    r.Method("get_renderedHeight", &T::get_renderedHeight);
    r.Method("ApplySettingsDefaults", &T::ApplySettingsDefaults);
    r.Method("LoadSpecialCharacters", &T::LoadSpecialCharacters);
    r.Method("FontAssetForWeight", &T::FontAssetForWeight);
}

// Registers the four corner colours, so that the gradient held in m_fontColorGradient can be
// handled field by field.
TARVIK_REGISTER(Zorva::Text::RGX_VertexGradient, Zorva::Text::kTextImage, "Zorva.Text", "RGX_VertexGradient")
{
    using V = Zorva::Text::RGX_VertexGradient;
    r.Field("topLeft", &V::topLeft);
    r.Field("topRight", &V::topRight);
    r.Field("bottomLeft", &V::bottomLeft);
    r.Field("bottomRight", &V::bottomRight);
}
