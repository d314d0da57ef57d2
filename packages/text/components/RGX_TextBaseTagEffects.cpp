// What each markup tag does to the layout state of the text that follows. Most tags save the value they replace
// on a markup stack and their closing tag restores it. Names are matched by hash in small letters and capitals;
// value words and a few attribute names only in small letters.

#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Resources.h"
#include "packages/text/assets/RGX_ColorGradient.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/components/RGX_SpriteAnimator.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/materials/RGX_AssetRegistry.h"

#include "Tarvik/Exception.h"

#include <algorithm>
#include <string>

namespace Zorva::Text
{
namespace
{
using ZorvaEngine::Color32;
using ZorvaEngine::TextCore::FaceInfo;

// The result that stands for a value without a number. A tag that really says -9999 is refused in
// the same way.
constexpr int32_t kNoNumber = -9999;

// A number from tag text cut to an integer. Forty digits overflow a float to infinity, which no integer holds:
// such values stop at the integer limits instead.
int32_t Truncated(float value)
{
    // Only a NaN differs from itself. It would pass both range checks below, and converting it to
    // an integer is undefined.
    if (!(value == value))
        return 0;
    // As a float this limit rounds up to 2147483648, so the test catches every value too large;
    // the next smaller float is 2147483520 and fits.
    if (value >= 2147483647.0f)
        return 2147483647;
    // The smallest integer is written as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    // The fraction is cut towards zero: 2.9 gives 2 and -0.5 gives 0.
    return int32_t(value);
}

// Changes ASCII letters only, so the slash and the hyphen of names such as /b or line-height stay
// as they are.
constexpr char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
// Hashes the capital form with the same step as the markup reader. Being constexpr, it can stand
// in a case label, and two names with equal hashes would stop the build as duplicate labels.
constexpr int32_t UpperNameHash(const char* name)
{
    int32_t h = 0;
    for (; *name != 0; ++name)
        h = MarkupNameStep(h, uint8_t(Upper(*name)));
    return h;
}
constexpr int32_t UpperValueHash(const char* value)
{
    int32_t h = 0;
    for (; *value != 0; ++value)
        h = MarkupValueStep(h, uint8_t(Upper(*value)));
    return h;
}
// One name in both accepted forms, as labels of the effect table.
#define TAG(name)                                                                                                      \
    case MarkupNameHash(name):                                                                                         \
    case UpperNameHash(name)

// One name in both accepted forms.
constexpr bool IsName(int32_t hash, const char* name)
{
    // Accepts color and COLOR, but not a mixed form such as Color.
    return hash == MarkupNameHash(name) || hash == UpperNameHash(name);
}

// The styles are single bits combined in an integer, so they can be set, cleared and tested
// together.
constexpr int32_t Style(RGX_FontStyles style)
{
    return int32_t(style);
}


// A missing asset gives an empty face instead of a failure, which is why the callers test for zero
// sizes before they divide or multiply.
FaceInfo FaceOf(RGX_FontAsset* asset)
{
    return Alive(asset) ? asset->m_faceMetrics : FaceInfo{};
}

// Markup can make a line or highlight more transparent than the text but not less: alpha 200 over
// a text alpha of 128 becomes 128.
Color32 AlphaCapped(Color32 color, Color32 markup)
{
    color.a = std::min(color.a, markup.a);
    return color;
}

// A destroyed settings object is turned into null, so the callers need only a plain null test.
RGX_PackageSettings* Settings()
{
    RGX_PackageSettings* settings = RGX_PackageSettings::get_instance();
    return Alive(settings) ? settings : nullptr;
}

// The folder setting followed by the value's units, as a resource path.
Tarvik::String* PathOf(Tarvik::String* folder, Tarvik::Array<char16_t>* tag, const RGX_TagAttribute& record)
{
    Tarvik::String* name = Tarvik::String::NewUtf16(tag->Items() + record.valueStart, record.valueSize);
    // No separator is added between the two parts: a folder of Fonts/ and a value of Main give
    // Fonts/Main.
    return folder == nullptr ? name : Tarvik::String::Concat(folder, name);
}

template <class T> T* LoadFrom(Tarvik::String* path)
{
    // The result may be missing, so the callers test it with Alive before they register or use it.
    return Tarvik::As<T>(ZorvaEngine::Resources::Load(path, T::StaticClass()->GetSystemType()));
}
} // namespace

// Record 0 is the tag itself and the later ones its attributes. Compare the result with kNoNumber
// before using it.
float RGX_TextBase::TagValue(int32_t record)
{
    const RGX_TagAttribute& r = (*m_tagAttributes)[record];
    return ReadNumber(m_tagBuffer, r.valueStart, r.valueSize);
}

void RGX_TextBase::Rescale()
{
    // Without a face to measure by, the scale stays as it was rather than becoming infinite.
    const FaceInfo face = FaceOf(m_activeFontAsset);
    if (face.m_PointSize == 0)
        return;
    // Must run after each change of the active size or font. Size 36 on a face of point size 90
    // and scale 1 gives 0.4 in orthographic mode and 0.04 otherwise.
    m_fontScale = m_activeFontSize / float(face.m_PointSize) * face.m_Scale * (m_orthographicMode ? 1.0f : 0.1f);
}

// A length in the unit of the tag: pixels and font units scaled by k; percentages of `whole` when allowed.
bool RGX_TextBase::TagLength(float v, TagValueUnit unit, bool percentAllowed, float whole, float& out) const
{
    // The same tenth as in Rescale, so that lengths and glyphs stay in proportion: 20 pixels
    // become 2 outside orthographic mode.
    const float k = m_orthographicMode ? 1.0f : 0.1f;
    switch (unit)
    {
    case TagValueUnit::Pixels:
        out = v * k;
        return true;
    case TagValueUnit::FontUnits:
        out = v * k * m_activeFontSize;
        return true;
    case TagValueUnit::Percentage:
        // A refusal leaves the output untouched, so the callers can return without restoring
        // anything.
        if (!percentAllowed)
            return false;
        // The whole is already in layout units, so k is not applied: 25 percent of 300 is 75 in
        // both modes.
        out = v * whole / 100.0f;
        return true;
    }
    return false;
}

bool RGX_TextBase::OpenStyle(RGX_FontStyles style)
{
    m_activeFontStyle |= Style(style);
    // The count lets the same style nest: after two opening b tags, the first closing one leaves
    // the text bold.
    m_styleNesting.Add(Style(style));
    return true;
}

// The closing tag of a style: nothing on a text whose own style has it; the style ends with its last closing tag
// (at once for the case styles, which are not counted).
bool RGX_TextBase::CloseStyle(RGX_FontStyles style)
{
    // Markup cannot switch off a style that was set on the component itself.
    if ((m_fontStyle & Style(style)) != 0)
        return true;
    if (m_styleNesting.Remove(Style(style)) == 0)
        m_activeFontStyle &= ~Style(style);
    return true;
}

bool RGX_TextBase::OpenLine(RGX_FontStyles style, Color32& color, RGX_TagStack<Color32>& stack)
{
    OpenStyle(style);
    // Record 1 is the first attribute after the tag name, and the only place where a colour is
    // looked for.
    const RGX_TagAttribute& r = (*m_tagAttributes)[1];
    if (IsName(r.nameHash, "color"))
        color = AlphaCapped(ColorFromHexRange(m_tagBuffer, r.valueStart, r.valueSize), m_markupColor);
    else
        color = m_markupColor;
    // The colour is pushed whether or not the tag named one, so that the closing tag has an entry
    // of its own to take off.
    stack.Push(color);
    return true;
}

bool RGX_TextBase::CloseLine(RGX_FontStyles style, Color32& color, RGX_TagStack<Color32>& stack)
{
    if ((m_fontStyle & Style(style)) != 0)
        return true;
    // The colour goes back to that of the enclosing line, and the style bit ends only when no
    // opening tag of the style is left.
    color = stack.Pop();
    return CloseStyle(style);
}

bool RGX_TextBase::OpenScript(RGX_FontStyles style)
{
    const FaceInfo face = FaceOf(m_activeFontAsset);
    const bool super = style == RGX_FontStyles::Superscript;
    const float size = super ? face.m_SuperscriptSize : face.m_SubscriptSize;
    // Sizes multiply when scripts nest: two levels of 0.5 give 0.25. A face without a size counts
    // as 1, so the text does not shrink to nothing.
    m_scriptScale *= size > 0.0f ? size : 1.0f;
    // The shift is saved before it is changed, so the closing tag can restore it exactly.
    m_baselineShiftStack.PushGrowing(m_baselineShift);
    // The offset is scaled by the script scale just updated above, so an inner script moves less
    // than the outer one. Swapping these steps would change the offset.
    m_baselineShift += (super ? face.m_SuperscriptOffset : face.m_SubscriptOffset) * m_fontScale * m_scriptScale;
    return OpenStyle(style);
}

bool RGX_TextBase::CloseScript(RGX_FontStyles style)
{
    // A closing tag without an open script must not touch the stack or the scale.
    if ((m_activeFontStyle & Style(style)) == 0)
        return true;
    if (m_scriptScale < 1.0f)
    {
        const FaceInfo face = FaceOf(m_activeFontAsset);
        const float size = style == RGX_FontStyles::Superscript ? face.m_SuperscriptSize : face.m_SubscriptSize;
        // The old shift is taken from the stack and not worked out backwards, so a change of font
        // or size inside the script does not leave a remainder.
        m_baselineShift = m_baselineShiftStack.PopSaved();
        // Undoes one level of nesting: 0.25 divided by 0.5 is 0.5 again. A size of 0 counts as 1
        // here as it does when opening, which also avoids a division by zero.
        m_scriptScale /= size > 0.0f ? size : 1.0f;
    }
    if (m_styleNesting.Remove(Style(style)) == 0)
        m_activeFontStyle &= ~Style(style);
    return true;
}

bool RGX_TextBase::ColorTag()
{
    const RGX_TagAttribute& r = (*m_tagAttributes)[0];
    const int32_t n = m_tagLength;
    Color32 color;
    // The buffer starts with the six units of color= and so has the hash sign at index 6. Lengths
    // 10, 11, 13 and 15 leave 3, 4, 6 or 8 hex digits after it; any other length goes on to the
    // colour words.
    if ((*m_tagBuffer)[6] == '#' && (n == 10 || n == 11 || n == 13 || n == 15))
        color = ColorFromHexTag(m_tagBuffer, n);
    else
    {
        switch (r.valueHash)
        {
        case MarkupValueHash("red"):
            color = Color32(255, 0, 0, 255);
            break;
        case MarkupValueHash("green"):
            color = Color32(0, 255, 0, 255);
            break;
        case MarkupValueHash("blue"):
            color = Color32(0, 0, 255, 255);
            break;
        case MarkupValueHash("white"):
            color = Color32(255, 255, 255, 255);
            break;
        case MarkupValueHash("black"):
            color = Color32(0, 0, 0, 255);
            break;
        case MarkupValueHash("yellow"):
            color = Color32(255, 235, 4, 255);
            break;
        case MarkupValueHash("orange"):
            color = Color32(255, 128, 0, 255);
            break;
        case MarkupValueHash("purple"):
            color = Color32(160, 32, 240, 255);
            break;
        default:
            // An unknown word returns before the colour or its stack is changed.
            return false;
        }
    }
    m_markupColor = color;
    // The stack gets the new colour, and the closing tag goes back to the one below it.
    m_markupColorStack.Push(color);
    return true;
}

bool RGX_TextBase::SizeTag()
{
    const float v = TagValue(0);
    // Nothing has been changed yet, so a size without a number leaves the current one in force.
    if (v == float(kNoNumber))
        return false;
    switch (m_tagUnit)
    {
    case TagValueUnit::Pixels:
        // Index 5 is the unit right after size=, and a sign there makes the value relative. On a
        // text of size 36, +4 gives 40, -4 gives 32 and a plain 20 gives 20.
        m_activeFontSize = (*m_tagBuffer)[5] == '+' || (*m_tagBuffer)[5] == '-' ? m_fontSize + v : v;
        break;
    case TagValueUnit::FontUnits:
        // Measured from the component's size and not from the active one, so nested tags do not
        // compound: a value of 2 on a text of size 36 gives 72 at any depth.
        m_activeFontSize = v * m_fontSize;
        break;
    case TagValueUnit::Percentage:
        // The same base applies here: 50 percent of 36 is 18.
        m_activeFontSize = v * m_fontSize / 100.0f;
        break;
    }
    m_pointSizeStack.Push(m_activeFontSize);
    // The glyph scale depends on the size just set and has to follow it.
    Rescale();
    return true;
}

bool RGX_TextBase::MarginTag()
{
    const RGX_TagAttribute& r0 = (*m_tagAttributes)[0];
    // A width of -1 means that no width tag is in force. With an inner width of 300 and a width of
    // 100 the percentages refer to 200, so 10 percent is 20.
    const float whole = m_innerWidth - (m_width == -1.0f ? 0.0f : m_width);
    // A number on the tag itself sets both sides; otherwise the sides come from attributes.
    if (r0.valueType == TagValueType::Numeric)
    {
        const float v = TagValue(0);
        float x = 0.0f;
        if (v == float(kNoNumber) || !TagLength(v, m_tagUnit, true, whole, x))
            return false;
        // A negative margin is raised to 0, so the text cannot reach past its own area.
        m_marginLeft = m_marginRight = std::max(x, 0.0f);
        return true;
    }
    // The attributes in use end at the first record without a name, and record 0 is the tag
    // itself.
    for (int32_t i = 1; i < m_tagAttributes->Length() && (*m_tagAttributes)[i].nameHash != 0; ++i)
    {
        const RGX_TagAttribute& r = (*m_tagAttributes)[i];
        const bool left = r.nameHash == MarkupNameHash("left");
        // Attributes other than left and right are passed over and do not make the tag fail.
        if (!left && r.nameHash != MarkupNameHash("right"))
            continue;
        const float v = TagValue(i);
        float x = 0.0f;
        // Each attribute has its own unit, so the record's unit is used here and not the one of
        // the tag.
        if (v == float(kNoNumber) || !TagLength(v, r.unitType, true, whole, x))
            return false;
        (left ? m_marginLeft : m_marginRight) = std::max(x, 0.0f);
    }
    return true;
}

// Finds the font and its material before it changes any layout state, so a tag that is refused
// leaves the font, material and scale as they were.
bool RGX_TextBase::FontTag()
{
    const RGX_TagAttribute& r0 = (*m_tagAttributes)[0];
    const RGX_TagAttribute& r1 = (*m_tagAttributes)[1];
    if (r0.valueHash == MarkupValueHash("default") || r0.valueHash == MarkupValueHash("Default"))
    {
        // Reference 0 holds the text's own font and material.
        const MaterialReference& own = (*m_materialReferences)[0];
        m_activeFontAsset = own.fontAsset;
        m_activeMaterial = own.material;
        m_activeMaterialIndex = 0;
        Rescale();
        // Returning to the default is pushed like any other font, as its closing tag pops an entry
        // too.
        m_materialReferenceStack.Push(own);
        return true;
    }
    RGX_FontAsset* font = nullptr;
    // The registry is asked first, so each font is loaded from the resources only on its first
    // use.
    if (!RGX_AssetRegistry::TryGetFontAsset(r0.valueHash, font))
    {
        RGX_PackageSettings* settings = Settings();
        font = LoadFrom<RGX_FontAsset>(PathOf(settings ? settings->fontAssetFolder : nullptr, m_tagBuffer, r0));
        if (!Alive(font))
            return false;
        RGX_AssetRegistry::AddFontAsset(font);
    }
    ZorvaEngine::Material* material = nullptr;
    // No further attribute was given, so the font brings its default material.
    if (r1.nameHash == 0 && r1.valueHash == 0)
        material = font->m_defaultMaterial;
    else if (IsName(r1.nameHash, "material"))
    {
        // Materials are registered under the hash of the name in the tag, the same key that is
        // looked up here.
        if (!RGX_AssetRegistry::TryGetMaterial(r1.valueHash, material))
        {
            RGX_PackageSettings* settings = Settings();
            material = LoadFrom<ZorvaEngine::Material>(
                PathOf(settings ? settings->fontAssetFolder : nullptr, m_tagBuffer, r1));
            if (!Alive(material))
                return false;
            RGX_AssetRegistry::AddFontMaterial(r1.valueHash, material);
        }
    }
    else
        return false;
    m_activeMaterial = material;
    // The index decides which material, and with it which mesh buffer, the following characters
    // belong to.
    m_activeMaterialIndex =
        MaterialReference::AddMaterialReference(material, font, m_materialReferences, m_materialReferenceIndexLookup);
    // The stored reference is pushed because the closing tag reads the font, the material and the
    // index from it.
    m_materialReferenceStack.Push((*m_materialReferences)[m_activeMaterialIndex]);
    m_activeFontAsset = font;
    // Has to come after the font asset is set, since the scale is measured by the new face.
    Rescale();
    return true;
}

// Works as FontTag does but keeps the active font, so the scale need not be computed again.
bool RGX_TextBase::MaterialTag()
{
    const RGX_TagAttribute& r0 = (*m_tagAttributes)[0];
    if (r0.valueHash == MarkupValueHash("default") || r0.valueHash == MarkupValueHash("Default"))
    {
        const MaterialReference& own = (*m_materialReferences)[0];
        m_activeMaterial = own.material;
        m_activeMaterialIndex = 0;
        // Shares its stack with the font tag, so this entry also matters to a font tag closed
        // later.
        m_materialReferenceStack.Push(own);
        return true;
    }
    ZorvaEngine::Material* material = nullptr;
    if (!RGX_AssetRegistry::TryGetMaterial(r0.valueHash, material))
    {
        RGX_PackageSettings* settings = Settings();
        material =
            LoadFrom<ZorvaEngine::Material>(PathOf(settings ? settings->fontAssetFolder : nullptr, m_tagBuffer, r0));
        // A material that cannot be loaded is not registered, so the next tag naming it tries
        // again.
        if (!Alive(material))
            return false;
        RGX_AssetRegistry::AddFontMaterial(r0.valueHash, material);
    }
    m_activeMaterial = material;
    // The material is registered together with the active font, because the characters still come
    // from that font.
    m_activeMaterialIndex = MaterialReference::AddMaterialReference(material, m_activeFontAsset, m_materialReferences,
                                                                    m_materialReferenceIndexLookup);
    m_materialReferenceStack.Push((*m_materialReferences)[m_activeMaterialIndex]);
    return true;
}

bool RGX_TextBase::GradientTag()
{
    const RGX_TagAttribute& r0 = (*m_tagAttributes)[0];
    RGX_ColorGradient* gradient = nullptr;
    // A gradient loaded once is found here by its hash from then on.
    if (!RGX_AssetRegistry::TryGetColorGradient(r0.valueHash, gradient))
    {
        RGX_PackageSettings* settings = Settings();
        gradient =
            LoadFrom<RGX_ColorGradient>(PathOf(settings ? settings->colorGradientFolder : nullptr, m_tagBuffer, r0));
        if (!Alive(gradient))
            return false;
        RGX_AssetRegistry::AddColorGradient(r0.valueHash, gradient);
    }
    m_colorGradientTagPreset = gradient;
    // Pushed so that the closing tag can go back to the gradient around it.
    m_gradientStack.Push(gradient);
    return true;
}

// An opening tag fills the record at linkCount without raising the count; the closing tag
// completes the record and raises it. A link that is never closed is therefore not counted, and
// the next opening tag takes over its record.
bool RGX_TextBase::LinkTag(bool opening, int32_t startIndex)
{
    // The tag is still accepted while measuring or outside a layout, but records nothing, as the
    // character positions there do not belong to a drawn text.
    if (!m_isLayoutParsing || m_measuringPreferred || m_textInfo == nullptr)
        return true;
    RGX_TextInfo& info = *m_textInfo;
    if (info.linkInfo == nullptr)
        info.linkInfo = Tarvik::Array<RGX_LinkInfo>::New(0);
    const int32_t n = info.linkCount;
    if (opening)
    {
        // The array grows by a single entry when it is full: with 2 links stored in 2 entries, the
        // third needs an array of 3. The old records are copied over.
        if (info.linkInfo->Length() < n + 1)
        {
            auto* grown = Tarvik::Array<RGX_LinkInfo>::New(n + 1);
            std::copy_n(info.linkInfo->Items(), info.linkInfo->Length(), grown->Items());
            info.linkInfo = grown;
        }
        const RGX_TagAttribute& r0 = (*m_tagAttributes)[0];
        RGX_LinkInfo& link = (*info.linkInfo)[n];
        link.textComponent = this;
        link.idHash = r0.valueHash;
        // The next character to be laid out will get this index, so it is the first one inside the
        // link.
        link.firstCharacterIndex = m_laidOutCount;
        // The value's place inside the tag is added to where the tag starts, which gives its place
        // in the whole input.
        link.idStartIndex = startIndex + r0.valueStart;
        link.idLength = r0.valueSize;
        link.SetLinkId(m_tagBuffer, r0.valueStart, r0.valueSize);
        return true;
    }
    if (n < info.linkInfo->Length())
    {
        RGX_LinkInfo& link = (*info.linkInfo)[n];
        // With the first character at 5 and 9 characters laid out, the link holds 4, the
        // characters 5 to 8.
        link.characterCount = m_laidOutCount - link.firstCharacterIndex;
        info.linkCount = n + 1;
    }
    return true;
}

void RGX_TextBase::LogTagLine(const std::string& line)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(line));
}

// Applies the tag with name hash h and returns false for one that is unknown or has an unusable
// value. The buffer, records, unit and length of this very tag must already be in the members, as
// the handlers read them from there.
bool RGX_TextBase::ApplyTagEffect(int32_t h, int32_t startIndex)
{
    using S = RGX_FontStyles;
    const RGX_TagAttribute& r0 = (*m_tagAttributes)[0];
    auto length = [this](bool percent, float whole, float& out)
    {
        // The shared reading of a length on the tag itself: it fails on a missing number or a unit
        // not allowed, and x is used only after it succeeds.
        const float v = TagValue(0);
        return v != float(kNoNumber) && TagLength(v, m_tagUnit, percent, whole, out);
    };
    float x = 0.0f;

    switch (h)
    {
    // Styles.
    case MarkupNameHash("b"):
    case UpperNameHash("b"):
    {
        OpenStyle(S::Bold);
        // The weight is not pushed, so the closing tag takes it from the font-weight stack.
        m_activeFontWeight = 700;
        return true;
    }
    case MarkupNameHash("/b"):
    case UpperNameHash("/b"):
    {
        // A text that is bold by its own style stays so, weight included.
        if ((m_fontStyle & Style(S::Bold)) != 0)
            return true;
        if (m_styleNesting.Remove(Style(S::Bold)) == 0)
        {
            m_activeFontStyle &= ~Style(S::Bold);
            // Only the last closing tag brings back the weight of an enclosing font-weight tag, or
            // the default when there is none.
            m_activeFontWeight = m_weightStack.CurrentOrDefault();
        }
        return true;
    }
    case MarkupNameHash("i"):
    case UpperNameHash("i"):
        return OpenStyle(S::Italic);
    case MarkupNameHash("/i"):
    case UpperNameHash("/i"):
        return CloseStyle(S::Italic);
    case MarkupNameHash("u"):
    case UpperNameHash("u"):
        return OpenLine(S::Underline, m_underlineColor, m_underlineColors);
    case MarkupNameHash("/u"):
    case UpperNameHash("/u"):
        return CloseLine(S::Underline, m_underlineColor, m_underlineColors);
    case MarkupNameHash("s"):
    case UpperNameHash("s"):
        return OpenLine(S::Strikethrough, m_strikethroughColor, m_strikethroughColors);
    case MarkupNameHash("/s"):
    case UpperNameHash("/s"):
        return CloseLine(S::Strikethrough, m_strikethroughColor, m_strikethroughColors);
    case MarkupNameHash("mark"):
    case UpperNameHash("mark"):
    {
        OpenStyle(S::Highlight);
        // The highlight is limited to the alpha of the text colour in force at this tag; a later
        // colour change does not alter it.
        m_highlightColor = AlphaCapped(ColorFromHexRange(m_tagBuffer, r0.valueStart, r0.valueSize), m_markupColor);
        m_highlightColors.Push(m_highlightColor);
        for (int32_t i = 0; i < m_tagAttributes->Length() && (*m_tagAttributes)[i].nameHash != 0; ++i)
        {
            const RGX_TagAttribute& r = (*m_tagAttributes)[i];
            // Other records are skipped, among them the one of the mark tag itself at index 0.
            if (r.nameHash != MarkupNameHash("padding"))
                continue;
            // A padding needs exactly four numbers, as each becomes one component of the vector.
            if (ReadNumberList(m_tagBuffer, r.valueStart, r.valueSize, m_tagNumberList) != 4)
                return false;
            const Tarvik::Array<float>& p = *m_tagNumberList;
            m_highlightPadding = ZorvaEngine::Vector4(p[0], p[1], p[2], p[3]);
        }
        return true;
    }
    case MarkupNameHash("/mark"):
    case UpperNameHash("/mark"):
        return CloseLine(S::Highlight, m_highlightColor, m_highlightColors);
    case MarkupNameHash("lowercase"):
    case UpperNameHash("lowercase"):
        return OpenStyle(S::LowerCase);
    case MarkupNameHash("/lowercase"):
    case UpperNameHash("/lowercase"):
        return CloseStyle(S::LowerCase);
    case MarkupNameHash("uppercase"):
    case UpperNameHash("uppercase"):
    case MarkupNameHash("allcaps"):
    case UpperNameHash("allcaps"):
        // Both names set the same style bit, so /allcaps also ends a text opened with uppercase.
        return OpenStyle(S::UpperCase);
    case MarkupNameHash("/uppercase"):
    case UpperNameHash("/uppercase"):
    case MarkupNameHash("/allcaps"):
    case UpperNameHash("/allcaps"):
        return CloseStyle(S::UpperCase);
    case MarkupNameHash("smallcaps"):
    case UpperNameHash("smallcaps"):
        return OpenStyle(S::SmallCaps);
    case MarkupNameHash("/smallcaps"):
    case UpperNameHash("/smallcaps"):
        return CloseStyle(S::SmallCaps);
    case MarkupNameHash("sup"):
    case UpperNameHash("sup"):
        return OpenScript(S::Superscript);
    case MarkupNameHash("/sup"):
    case UpperNameHash("/sup"):
        return CloseScript(S::Superscript);
    case MarkupNameHash("sub"):
    case UpperNameHash("sub"):
        return OpenScript(S::Subscript);
    case MarkupNameHash("/sub"):
    case UpperNameHash("/sub"):
        return CloseScript(S::Subscript);

    // Colour.
    case MarkupNameHash("color"):
    case UpperNameHash("color"):
        return ColorTag();
    case MarkupNameHash("/color"):
    case UpperNameHash("/color"):
    {
        // Also undoes an alpha tag used inside, because the popped colour brings its own alpha.
        m_markupColor = m_markupColorStack.Pop();
        return true;
    }
    case MarkupNameHash("alpha"):
    case UpperNameHash("alpha"):
    {
        // The value has to be a hash sign and two hex digits. With alpha= in front, the digits are
        // at 7 and 8, and 80 gives 8 * 16 + 0 = 128.
        if (r0.valueSize != 3)
            return false;
        // Only the alpha changes, and nothing is pushed, so the value lasts until another tag sets
        // the colour.
        m_markupColor.a = uint8_t(HexDigitValue((*m_tagBuffer)[7]) * 16 + HexDigitValue((*m_tagBuffer)[8]));
        return true;
    }
    case MarkupNameHash("gradient"):
    case UpperNameHash("gradient"):
        return GradientTag();
    case MarkupNameHash("/gradient"):
    case UpperNameHash("/gradient"):
    {
        m_colorGradientTagPreset = m_gradientStack.Pop();
        return true;
    }

    // Size and weight.
    case MarkupNameHash("size"):
    case UpperNameHash("size"):
        return SizeTag();
    case MarkupNameHash("/size"):
    case UpperNameHash("/size"):
    {
        // The size is restored first, since Rescale computes the glyph scale from it.
        m_activeFontSize = m_pointSizeStack.Pop();
        Rescale();
        return true;
    }
    case MarkupNameHash("font-weight"):
    case UpperNameHash("font-weight"):
    {
        const int32_t w = Truncated(TagValue(0));
        // Whole hundreds from 100 to 900 are taken. A value such as 450, or none at all, keeps the
        // current weight.
        if (w >= 100 && w <= 900 && w % 100 == 0)
            m_activeFontWeight = w;
        // Pushed even when the value was not taken, so that the closing tag removes this entry and
        // not that of an outer tag.
        m_weightStack.Push(m_activeFontWeight);
        return true;
    }
    case MarkupNameHash("/font-weight"):
    case UpperNameHash("/font-weight"):
    {
        m_weightStack.Pop();
        m_activeFontWeight = m_activeFontStyle == Style(S::Bold) ? 700 : m_weightStack.CurrentOrDefault();
        return true;
    }

    // Font and material.
    case MarkupNameHash("font"):
    case UpperNameHash("font"):
        return FontTag();
    case MarkupNameHash("/font"):
    case UpperNameHash("/font"):
    case MarkupNameHash("/material"):
    case UpperNameHash("/material"):
    {
        // Font and material tags share one stack, so either closing tag takes off the latest entry
        // of both kinds.
        const MaterialReference popped = m_materialReferenceStack.Pop();
        // A closing material tag leaves the font alone and restores the material and its index
        // only.
        if (IsName(h, "/font"))
            m_activeFontAsset = popped.fontAsset;
        m_activeMaterial = popped.material;
        m_activeMaterialIndex = popped.index;
        // Only a change of font alters the face that the scale is measured by.
        if (IsName(h, "/font"))
            Rescale();
        return true;
    }
    case MarkupNameHash("material"):
    case UpperNameHash("material"):
        return MaterialTag();

    // Position, spacing and margins.
    case MarkupNameHash("pos"):
    case UpperNameHash("pos"):
    {
        // Percentages are taken of the inner width: 50 percent of 300 puts the pen at 150.
        if (!length(true, m_innerWidth, x))
            return false;
        // An absolute position replaces the pen, whereas the space tag below moves it on from
        // where it is.
        m_penX = x;
        return true;
    }
    case MarkupNameHash("/pos"):
    case UpperNameHash("/pos"):
        // Accepted without effect, as the pen position is not saved by the opening tag.
        return true;
    case MarkupNameHash("space"):
    case UpperNameHash("space"):
    {
        // There is no width that a percentage could refer to, so that unit is refused.
        if (!length(false, 0.0f, x))
            return false;
        // A negative length moves the pen back over what was already laid out.
        m_penX += x;
        return true;
    }
    case MarkupNameHash("voffset"):
    case UpperNameHash("voffset"):
    {
        if (!length(false, 0.0f, x))
            return false;
        // Replaces the shift and does not add to it, and nothing is pushed; the closing tag sets
        // it to 0.
        m_baselineShift = x;
        return true;
    }
    case MarkupNameHash("/voffset"):
    case UpperNameHash("/voffset"):
    {
        m_baselineShift = 0.0f;
        return true;
    }
    case MarkupNameHash("cspace"):
    case UpperNameHash("cspace"):
    {
        if (!length(false, 0.0f, x))
            return false;
        m_extraCharSpacing = x;
        return true;
    }
    case MarkupNameHash("/cspace"):
    case UpperNameHash("/cspace"):
    {
        if (!m_isLayoutParsing)
            return true;
        if (m_laidOutCount >= 1 && m_textInfo != nullptr && m_textInfo->characterInfo != nullptr)
        {
            // The extra spacing is taken back from behind the last character, and its record is
            // corrected along with the pen, so that the spaced run ends at the character itself.
            m_penX -= m_extraCharSpacing;
            (*m_textInfo->characterInfo)[m_laidOutCount - 1].xAdvance = m_penX;
        }
        // Cleared only after the correction above has used it.
        m_extraCharSpacing = 0.0f;
        return true;
    }
    case MarkupNameHash("mspace"):
    case UpperNameHash("mspace"):
    {
        if (!length(false, 0.0f, x))
            return false;
        // Replaces any earlier fixed advance; 0 is the value that the closing tag goes back to.
        m_fixedAdvance = x;
        return true;
    }
    case MarkupNameHash("/mspace"):
    case UpperNameHash("/mspace"):
    {
        m_fixedAdvance = 0.0f;
        return true;
    }
    case MarkupNameHash("indent"):
    case UpperNameHash("indent"):
    {
        if (!length(true, m_innerWidth, x))
            return false;
        m_blockIndent = x;
        m_blockIndentStack.Push(m_blockIndent);
        // The pen jumps to the indent at once, so the current line is affected as well as those
        // that follow.
        m_penX = m_blockIndent;
        return true;
    }
    case MarkupNameHash("/indent"):
    case UpperNameHash("/indent"):
    {
        // The pen is not moved back, so the rest of the current line goes on from where it is.
        m_blockIndent = m_blockIndentStack.Pop();
        return true;
    }
    case MarkupNameHash("line-indent"):
    case UpperNameHash("line-indent"):
    {
        if (!length(true, m_innerWidth, x))
            return false;
        m_firstLineIndent = x;
        // Added to the pen, unlike the indent tag, which sets it.
        m_penX += m_firstLineIndent;
        return true;
    }
    case MarkupNameHash("/line-indent"):
    case UpperNameHash("/line-indent"):
    {
        m_firstLineIndent = 0.0f;
        return true;
    }
    case MarkupNameHash("line-height"):
    case UpperNameHash("line-height"):
    {
        const float v = TagValue(0);
        // A height of 0 is refused together with a missing number, as it would put all lines on
        // top of each other.
        if (v == float(kNoNumber) || v == 0.0f)
            return false;
        // The percentage refers to the line height of the component's font at the current scale: a
        // scale of 0.5, a line height of 100 and 120 percent give 60.
        if (m_tagUnit == TagValueUnit::Percentage)
            m_fixedLineHeight = m_fontScale * (v * FaceOf(m_fontAsset).m_LineHeight / 100.0f);
        else if (!TagLength(v, m_tagUnit, false, 0.0f, m_fixedLineHeight))
            return false;
        return true;
    }
    case MarkupNameHash("/line-height"):
    case UpperNameHash("/line-height"):
    {
        // Not 0 but a value of its own marks the absence of a fixed height.
        m_fixedLineHeight = kUnsetLineHeight;
        return true;
    }
    case MarkupNameHash("width"):
    case UpperNameHash("width"):
    {
        // Font units are refused for a width; pixels and percentages of the inner width are
        // accepted.
        if (m_tagUnit == TagValueUnit::FontUnits || !length(true, m_innerWidth, x))
            return false;
        m_width = x;
        return true;
    }
    case MarkupNameHash("/width"):
    case UpperNameHash("/width"):
    {
        // MarginTag and the single margin tags test for this same -1 to see that no width is in
        // force.
        m_width = -1.0f;
        return true;
    }
    case MarkupNameHash("margin"):
    case UpperNameHash("margin"):
        return MarginTag();
    case MarkupNameHash("/margin"):
    case UpperNameHash("/margin"):
    {
        // Ends both sides, including one set by margin-left or margin-right, as the values are not
        // stacked.
        m_marginLeft = m_marginRight = 0.0f;
        return true;
    }
    case MarkupNameHash("margin-left"):
    case UpperNameHash("margin-left"):
    case MarkupNameHash("margin-right"):
    case UpperNameHash("margin-right"):
    {
        // The same base as in MarginTag, so that equal percentages give equal margins through
        // either tag.
        const float whole = m_innerWidth - (m_width == -1.0f ? 0.0f : m_width);
        if (!length(true, whole, x))
            return false;
        (IsName(h, "margin-left") ? m_marginLeft : m_marginRight) = std::max(x, 0.0f);
        return true;
    }
    case MarkupNameHash("align"):
    case UpperNameHash("align"):
    {
        int32_t alignment = 0;
        switch (r0.valueHash)
        {
        case MarkupValueHash("left"):
            alignment = 513;
            break;
        case MarkupValueHash("center"):
            alignment = 514;
            break;
        case MarkupValueHash("right"):
            alignment = 516;
            break;
        case MarkupValueHash("justified"):
            alignment = 520;
            break;
        case MarkupValueHash("flush"):
            alignment = 528;
            break;
        default:
            // An unknown word leaves the current alignment and its stack as they were.
            return false;
        }
        m_currentAlignment = alignment;
        m_alignmentStack.Push(alignment);
        return true;
    }
    case MarkupNameHash("/align"):
    case UpperNameHash("/align"):
    {
        // Goes back to the alignment of the enclosing tag instead of a fixed default.
        m_currentAlignment = m_alignmentStack.Pop();
        return true;
    }

    // Flow.
    case MarkupNameHash("nobr"):
    case UpperNameHash("nobr"):
    case MarkupNameHash("/nobr"):
    case UpperNameHash("/nobr"):
    {
        // One branch serves both tags: the hash of the opening name gives true and that of the
        // closing name false. Nested tags are not counted, so the first closing one ends it.
        m_noBreak = IsName(h, "nobr");
        return true;
    }
    case MarkupNameHash("noparse"):
    case UpperNameHash("noparse"):
    {
        // This table has no entry for the closing name, so the flag is not cleared here.
        m_markupSuspended = true;
        return true;
    }
    case MarkupNameHash("page"):
    case UpperNameHash("page"):
    {
        // In every other overflow mode the tag is accepted and changes nothing.
        if (m_overflow == 5)
        {
            // The new page begins like a new line, with both indents applied and the baseline drop
            // back at 0.
            m_penX = 0.0f + m_firstLineIndent + m_blockIndent;
            m_baselineDrop = 0.0f;
            ++m_pageIndex;
            m_startsNewPage = true;
        }
        return true;
    }

    // Links and actions.
    case MarkupNameHash("link"):
    case UpperNameHash("link"):
    case MarkupNameHash("/link"):
    case UpperNameHash("/link"):
        // The closing tag comes in with false, because its hash is not that of link.
        return LinkTag(IsName(h, "link"), startIndex);
    case MarkupNameHash("action"):
    case UpperNameHash("action"):
    {
        if (m_isLayoutParsing)
        {
            // The value's hash serves as the id, and it is this number and not the text of the
            // value that appears in the log.
            m_actionIdStack.Push(r0.valueHash);
            LogTagLine("Action ID: [" + std::to_string(r0.valueHash) +
                       "] First character index: " + std::to_string(m_laidOutCount));
        }
        return true;
    }
    case MarkupNameHash("/action"):
    case UpperNameHash("/action"):
    {
        if (m_isLayoutParsing)
            LogTagLine("Action ID: [" + std::to_string(m_actionIdStack.Current()) +
                       "] Last character index: " + std::to_string(m_laidOutCount - 1));
        m_actionIdStack.Pop();
        return true;
    }

    // Transform.
    case MarkupNameHash("scale"):
    case UpperNameHash("scale"):
    case MarkupNameHash("rotate"):
    case UpperNameHash("rotate"):
    {
        const float v = TagValue(0);
        if (v == float(kNoNumber))
            return false;
        using ZorvaEngine::Quaternion;
        using ZorvaEngine::Vector3;
        // Scale stretches along x only, while rotate turns about z by an angle in degrees. There
        // is one matrix, so a rotate inside a scale replaces it and does not combine with it.
        m_glyphTransform =
            IsName(h, "scale")
                ? ZorvaEngine::Matrix4x4::TRS(Vector3(0, 0, 0), Quaternion::get_identity(), Vector3(v, 1, 1))
                : ZorvaEngine::Matrix4x4::TRS(Vector3(0, 0, 0), Quaternion::Euler(0, 0, v), Vector3(1, 1, 1));
        m_hasGlyphTransform = true;
        return true;
    }
    case MarkupNameHash("/scale"):
    case UpperNameHash("/scale"):
    case MarkupNameHash("/rotate"):
    case UpperNameHash("/rotate"):
    {
        // Switches off whichever transform is set: /scale also ends a rotate, and an outer
        // transform does not come back.
        m_hasGlyphTransform = false;
        return true;
    }

    // Sprites.
    case MarkupNameHash("sprite"):
    case UpperNameHash("sprite"):
        return SpriteTag();

    // Tables: only diagnostics.
    case MarkupNameHash("table"):
    case UpperNameHash("table"):
    {
        const RGX_TagAttribute& r1 = (*m_tagAttributes)[1];
        if (r1.nameHash == MarkupNameHash("width"))
        {
            const char* unit = r1.unitType == TagValueUnit::FontUnits    ? "font units"
                               : r1.unitType == TagValueUnit::Percentage ? "percent"
                                                                         : "pixels";
            // The number is written with six decimals, so 100 reads 100.000000.
            LogTagLine("Table width = " + std::to_string(TagValue(1)) + " " + unit + ".");
        }
        return true;
    }
    case MarkupNameHash("td"):
    case UpperNameHash("td"):
    {
        // Begins after the record of the tag itself and stops at the first one without a name.
        for (int32_t i = 1; i < m_tagAttributes->Length() && (*m_tagAttributes)[i].nameHash != 0; ++i)
        {
            const RGX_TagAttribute& r = (*m_tagAttributes)[i];
            if (r.nameHash == MarkupNameHash("width"))
                LogTagLine("Table cell width = " + std::to_string(TagValue(i)) + ".");
            else if (r.nameHash == MarkupNameHash("align"))
            {
                switch (r.valueHash)
                {
                case MarkupValueHash("left"):
                    LogTagLine("Table cell aligned left.");
                    break;
                case MarkupValueHash("right"):
                    LogTagLine("Table cell aligned right.");
                    break;
                case MarkupValueHash("center"):
                    LogTagLine("Table cell aligned center.");
                    break;
                case MarkupValueHash("justified"):
                    LogTagLine("Table cell justified.");
                    break;
                default:
                    break;
                }
            }
        }
        return true;
    }
    case MarkupNameHash("/table"):
    case UpperNameHash("/table"):
    case MarkupNameHash("/td"):
    case UpperNameHash("/td"):
    case MarkupNameHash("th"):
    case UpperNameHash("th"):
    case MarkupNameHash("/th"):
    case UpperNameHash("/th"):
    case MarkupNameHash("tr"):
    case UpperNameHash("tr"):
    case MarkupNameHash("/tr"):
    case UpperNameHash("/tr"):
    // Small letters only: an opening a has no entry.
    case MarkupNameHash("/a"):
        // These tags are recognised, and so accepted, but change no layout state.
        return true;
    default:
        // No entry has this hash, so the caller learns that the text was not a known tag.
        return false;
    }
}
} // namespace Zorva::Text

namespace Zorva::Text
{
namespace
{
// The asset must not be null. One missing table or the dirty mark is enough to have both built
// again.
bool LookupsMissing(RGX_SpriteAsset* asset)
{
    return asset->m_nameLookup == nullptr || asset->m_unicodeLookup == nullptr || asset->m_lookupsDirty;
}

// A sprite index from tag text: -9999 (no number), an index below 0 and one past the entries are refused.
bool SpriteIndex(RGX_SpriteAsset* asset, float value, int32_t& index)
{
    const int32_t i = Truncated(value);
    // The marker is compared with the value as read. A fraction is cut first, so 2.7 asks for
    // sprite 2 and -0.5 for sprite 0.
    if (value == float(kNoNumber) || i < 0)
        return false;
    // Brings the asset's tables up to date before its entries are counted.
    if (LookupsMissing(asset))
        asset->BuildLookups();
    // With 5 entries the highest index accepted is 4; an empty table accepts none.
    if (asset->m_spriteEntries == nullptr || i > asset->m_spriteEntries->Count() - 1)
        return false;
    // Written only on success, so a refused index leaves the caller's value as it was.
    index = i;
    return true;
}
} // namespace

// Settles the sprite asset first and then the sprite within it, from a number on the tag or from
// its attributes. The material and element kind are set at the very end, once a sprite has been
// found.
bool RGX_TextBase::SpriteTag()
{
    const RGX_TagAttribute& r0 = (*m_tagAttributes)[0];
    // Clears the sprite of an earlier tag, so a tag that names none is refused at the end and does
    // not repeat the last one.
    m_markupSpriteIndex = -1;
    // No value or a plain number means that the tag does not name an asset, so a default is used:
    // the text's own, then the cached one, then that of the settings, then the built-in resource.
    if (r0.valueType == TagValueType::None || r0.valueType == TagValueType::Numeric)
    {
        if (Alive(m_spriteAsset))
            m_activeSpriteAsset = m_spriteAsset;
        else
        {
            // The default is kept between tags, and looked up again only when it is missing or
            // destroyed.
            if (!Alive(m_cachedDefaultSprites))
            {
                RGX_PackageSettings* settings = Settings();
                m_cachedDefaultSprites = settings != nullptr ? settings->defaultSpriteAsset : nullptr;
                if (!Alive(m_cachedDefaultSprites))
                    m_cachedDefaultSprites = LoadFrom<RGX_SpriteAsset>(Tarvik::String::New(kDefaultSpriteResource));
            }
            m_activeSpriteAsset = m_cachedDefaultSprites;
        }
    }
    else
    {
        RGX_SpriteAsset* asset = nullptr;
        // An asset named by the tag is loaded once and found by its hash afterwards.
        if (!RGX_AssetRegistry::TryGetSpriteAsset(r0.valueHash, asset))
        {
            RGX_PackageSettings* settings = Settings();
            asset =
                LoadFrom<RGX_SpriteAsset>(PathOf(settings ? settings->spriteAssetFolder : nullptr, m_tagBuffer, r0));
            if (Alive(asset))
                RGX_AssetRegistry::AddSpriteAsset(r0.valueHash, asset);
        }
        // May still be missing after a failed load, which the common test below catches for both
        // branches.
        m_activeSpriteAsset = asset;
    }
    if (!Alive(m_activeSpriteAsset))
        return false;
    if (r0.valueType == TagValueType::Numeric && !SpriteIndex(m_activeSpriteAsset, TagValue(0), m_markupSpriteIndex))
        return false;

    // The tint and its switch belong to a single sprite, so both start afresh with each tag.
    m_spriteTint = kWhite;
    m_tintThisSprite = false;
    for (int32_t i = 0; i < m_tagAttributes->Length() && (*m_tagAttributes)[i].nameHash != 0; ++i)
    {
        const RGX_TagAttribute& r = (*m_tagAttributes)[i];
        // The tag's own record was dealt with above and must not end up in the branch for unknown
        // attributes.
        if (IsName(r.nameHash, "sprite"))
            continue;
        if (IsName(r.nameHash, "name"))
        {
            int32_t index = -1;
            // The search can answer with a different asset than the one it was given, so the
            // active asset is replaced together with the index. Attributes after this one refer to
            // the asset found.
            m_activeSpriteAsset = RGX_SpriteAsset::FindSpriteByHash(m_activeSpriteAsset, r.valueHash, true, index);
            if (index == -1 || !Alive(m_activeSpriteAsset))
                return false;
            m_markupSpriteIndex = index;
        }
        else if (IsName(r.nameHash, "index"))
        {
            // Checked against the asset active at this moment, so the order of name and index
            // within a tag matters.
            if (!SpriteIndex(m_activeSpriteAsset, TagValue(i), m_markupSpriteIndex))
                return false;
        }
        else if (IsName(r.nameHash, "tint"))
            m_tintThisSprite = TagValue(i) != 0.0f;
        else if (IsName(r.nameHash, "color"))
            m_spriteTint = ColorFromHexRange(m_tagBuffer, r.valueStart, r.valueSize);
        else if (IsName(r.nameHash, "anim"))
        {
            // An animation needs exactly three numbers: the first sprite, the last sprite and the
            // frame rate.
            if (ReadNumberList(m_tagBuffer, r.valueStart, r.valueSize, m_tagNumberList) != 3)
                return false;
            const Tarvik::Array<float>& n = *m_tagNumberList;
            // The first sprite of the animation is the one laid out; an index given earlier in the
            // tag is replaced.
            m_markupSpriteIndex = Truncated(n[0]);
            // Outside the layout pass the numbers are still read and checked, but no animation is
            // started.
            if (m_isLayoutParsing)
                StartSpriteAnimation(Truncated(n[0]), Truncated(n[1]), Truncated(n[2]));
        }
        else
            return false;
    }
    // Only -1 means no sprite; anything else below 0 would index the sprite table.
    if (m_markupSpriteIndex < 0)
        return false;
    // The sprite asset's material gets a reference of its own, so the sprite goes into a different
    // mesh buffer from the letters around it.
    m_activeMaterialIndex =
        MaterialReference::AddMaterialReference(m_activeSpriteAsset->m_defaultMaterial, m_activeSpriteAsset,
                                                m_materialReferences, m_materialReferenceIndexLookup);
    // Reached only when everything before it succeeded, so a refused tag does not change the kind
    // of the next element.
    m_elementKind = 1;
    return true;
}
} // namespace Zorva::Text

namespace Zorva::Text
{
void RGX_TextBase::StartSpriteAnimation(int32_t first, int32_t last, int32_t frameRate)
{
    if (!Alive(m_spriteAnimator))
    {
        // A component already on the game object is used before a new one is added, so a text ends
        // up with a single animator even after the stored reference is lost.
        m_spriteAnimator = GetComponent<RGX_SpriteAnimator>();
        if (!Alive(m_spriteAnimator))
            m_spriteAnimator = get_gameObject()->AddComponent<RGX_SpriteAnimator>();
    }
    // The sprite has not been laid out yet when its tag is read, so the current count is the index
    // it is about to get.
    m_spriteAnimator->StartAnimation(m_laidOutCount, m_activeSpriteAsset, first, last, frameRate);
}
} // namespace Zorva::Text
