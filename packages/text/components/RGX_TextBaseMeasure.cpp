// The measuring pass: the text laid out as the mesh generation lays it out (markup, scales, kerning, spacing,
// tabs, line feeds, word wrap under the line-breaking rules), producing only the width and height it takes.
// With auto-sizing allowed it searches a size that fits by calling itself with other sizes: narrowing the
// characters in 1 % steps first, then halving the gap between the largest size known not to fit and the
// smallest known to fit, on a 0.05-point grid and at most 21 calls deep.

#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Object.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/layout/RGX_CharacterClasses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zorva::Text
{
namespace
{
using ZorvaEngine::Vector2;
using ZorvaEngine::TextCore::FaceInfo;
using ZorvaEngine::TextCore::Glyph;

// Compared with m_layoutRecursionDepth, which counts size changes. Each narrowing step sets the
// counter back to 0, so narrowing does not use up the size search.
constexpr int32_t kMeasureMaxRecursion = 21;
// Slightly above one 0.05 grid step, so that two neighbouring grid sizes end the search even when
// float rounding makes their gap a little more than 0.05.
constexpr float kMeasureSearchGap = 0.051f;
// Narrowing past the full width would give negative advances; a stored adjustment above it counts as full.
constexpr float kMeasureMaxSqueezePercent = 100.0f;
constexpr int32_t kMeasureJustifiedOrFlush = 8 | 16;
constexpr int32_t kMeasureNoSpacingPairFlag = 256;

bool MeasureAlive(ZorvaEngine::Object* o)
{
    return ZorvaEngine::Object::op_Implicit(o);
}

bool MeasureIsBreaking(uint32_t c)
{
    // Zero-width space (0x200B) and soft hyphen (0xAD) allow a break although they normally show
    // nothing. The caller also asks MeasureIsNonBreaking, so a character that both functions
    // accept does not break.
    return CharacterClasses::IsWhiteSpace(c) || c == '-' || c == 0x200B || c == 0xAD;
}

bool MeasureIsNonBreaking(uint32_t c)
{
    // No-break space, non-breaking hyphen, narrow no-break space and word joiner. These win over
    // MeasureIsBreaking.
    return c == 0xA0 || c == 0x2011 || c == 0x202F || c == 0x2060;
}

bool MeasureHasStyle(int32_t styles, RGX_FontStyles style)
{
    return (styles & int32_t(style)) != 0;
}

// A face without a point size scales nothing instead of dividing by zero.
float MeasureFaceScale(const FaceInfo& face, float fontSize, float k)
{
    // Turns font units into layout units. Size 36 with a 90-point face, face scale 1 and k = 0.1
    // gives 36 / 90 * 0.1 = 0.04.
    return face.m_PointSize > 0 ? fontSize / float(face.m_PointSize) * face.m_Scale * k : 0.0f;
}

float MeasureToGrid(float size)
{
    // Rounds to the nearest 0.05 for positive sizes: 12.34 becomes 246.8 + 0.5 = 247.3, cut to
    // 247, which is 12.35.
    return std::trunc(size * 20.0f + 0.5f) / 20.0f;
}

// Rounded up to the next hundredth; a whole number of hundredths gains one.
float MeasureRoundUp(float value)
{
    // 12.341 becomes 1234.1 + 1 = 1235.1, cut to 1235, which is 12.35. A size of 0 comes out as
    // 0.01, unlike the plain (0, 0) of the early returns.
    return std::trunc(value * 100.0f + 1.0f) / 100.0f;
}

bool MeasureInSet(Tarvik::Dictionary<int32_t, char16_t>* set, uint32_t c)
{
    return set != nullptr && set->ContainsKey(int32_t(c));
}

// The rules only when the settings can give them: a settings asset without the rule files measures East Asian
// text with empty sets instead of failing on the missing files.
RGX_LineBreakRules* MeasureBreakRules()
{
    RGX_PackageSettings* settings = RGX_PackageSettings::GetSettings();
    if (settings == nullptr)
        return nullptr;
    // Rules that are already loaded are used even when a file reference is gone. Both files are
    // required just for the first load.
    if (settings->lineBreakRules == nullptr &&
        (settings->leadingCharactersFile == nullptr || settings->followingCharactersFile == nullptr))
        return nullptr;
    return RGX_PackageSettings::get_lineBreakRules();
}

RGX_PairAdjustment* MeasurePair(RGX_FontAsset* asset, uint32_t first, uint32_t second)
{
    RGX_PairAdjustmentTable* table = asset != nullptr ? asset->m_pairAdjustmentTable : nullptr;
    if (table == nullptr || table->m_recordLookup == nullptr)
        return nullptr;
    // The result of the lookup is not checked; callers recognise a pair without an adjustment by
    // the null pointer.
    RGX_PairAdjustment* pair = nullptr;
    table->m_recordLookup->TryGetValue(RGX_GlyphPairKey(first, second).key, pair);
    return pair;
}

RGX_SpriteEntry* MeasureSprite(RGX_SpriteAsset* asset, int32_t index)
{
    if (!MeasureAlive(asset))
        return nullptr;
    Tarvik::List<RGX_SpriteEntry*>* table = asset->get_spriteCharacterTable();
    // The index comes from the character record and may not match the table, so it is checked
    // here. The entry itself can still be null, which the caller tests together with its glyph.
    if (table == nullptr || index < 0 || index >= table->Count())
        return nullptr;
    return (*table)[index];
}
} // namespace

// Lays the text out once at fontSize. Too wide a line leads to shrink(), a text that fits leads to
// a larger try at the end, and either way the result of the nested call is returned unchanged.
// Only marginSize.x limits the layout; marginSize.y is just handed on, since the height is a
// result. State lives in members shared with the nested calls, so nothing may be read from them
// after such a call returns.
ZorvaEngine::Vector2 RGX_TextBase::ComputePreferredValues(float fontSize, Vector2 marginSize, bool ignoreAutoSizing)
{
    if (!MeasureAlive(m_fontAsset) || m_fontAsset->get_characterLookup() == nullptr)
    {
        char line[160];
        std::snprintf(line, sizeof line, "The text object %d has no font asset to measure with; it measures (0, 0).",
                      GetInstanceID());
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New(line), this);
        return Vector2(0, 0);
    }
    Tarvik::Array<RGX_UnicodeChar>* buffer = m_parseBuffer;
    // A zero character ends the text, so a buffer that starts with one is empty whatever its
    // length.
    if (buffer == nullptr || buffer->Length() == 0 || (*buffer)[0].unicode == 0)
        return Vector2(0, 0);
    if (m_textInfo == nullptr)
        m_textInfo = Tarvik::New<RGX_TextInfo>(this);

    // A restart after a soft hyphen became a visible one loops here instead of nesting a call: a long text
    // wrapping at many soft hyphens would otherwise nest once per line.
restart:
    m_activeFontAsset = m_fontAsset;
    m_activeMaterial = m_sharedMaterial;
    m_activeMaterialIndex = 0;
    // A reference needs both materials; a text lacking one had no characters set up to measure either.
    if (m_sharedMaterial != nullptr && m_fontAsset->m_defaultMaterial != nullptr)
        m_materialReferenceStack.SetDefault(MaterialReference(0, m_fontAsset, nullptr, m_sharedMaterial, m_padding));

    const int32_t n = m_sizedCharacterCount;
    // Scratch records, separate from those of m_textInfo, which are read here but not written. The
    // array is replaced just when it is too short, so nested calls with the same count reuse it.
    if (m_measureRecords == nullptr || m_measureRecords->Length() < n)
        m_measureRecords = Tarvik::Array<RGX_CharacterInfo>::New(BlockLength(n));
    Tarvik::Array<RGX_CharacterInfo>* records = m_textInfo->characterInfo;
    // The set-up may have filled fewer records than the count promises. Indexes outside this range
    // give a null record instead of reading past the array.
    const int32_t known = records == nullptr ? 0 : std::min(n, records->Length());
    auto record = [&](int32_t k) -> RGX_CharacterInfo* { return k >= 0 && k < known ? &(*records)[k] : nullptr; };

    const float k = m_orthographicMode ? 1.0f : 0.1f;
    // Scale of the primary font at the tried size. Line and paragraph spacing use it throughout,
    // while m_fontScale follows the font and size of each character.
    const float baseScale = MeasureFaceScale(m_fontAsset->m_faceMetrics, fontSize, k);
    m_fontScale = baseScale;
    m_scriptScale = 1.0f;
    m_activeFontSize = fontSize;
    m_pointSizeStack.SetDefault(fontSize);
    m_activeFontStyle = m_fontStyle;
    m_currentAlignment = m_textAlignment;
    m_alignmentStack.SetDefault(m_textAlignment);
    m_baselineShift = 0.0f;
    m_baselineShiftStack.Clear();
    m_baselineDrop = 0.0f;
    m_fixedLineHeight = kUnsetLineHeight;
    const FaceInfo& primaryFace = m_activeFontAsset->m_faceMetrics;
    // Computed once from the primary font, so a font switch inside the text does not change it.
    // Line height 120, ascent 90 and descent -20 give 120 - 110 = 10.
    const float lineGap = primaryFace.m_LineHeight - (primaryFace.m_AscentLine - primaryFace.m_DescentLine);
    m_extraCharSpacing = 0.0f;
    m_fixedAdvance = 0.0f;
    m_penX = 0.0f;
    m_firstLineIndent = 0.0f;
    m_blockIndent = 0.0f;
    m_blockIndentStack.SetDefault(0.0f);
    m_markupSuspended = false;
    // Index into the character records, not into the buffer. Tags move the buffer index alone, so
    // the two drift apart in marked-up text.
    m_laidOutCount = 0;
    m_lineFirstChar = 0;
    // Extreme start values, so that the first element of a line replaces both through max and min.
    // The same reset follows each wrap and line feed.
    m_lineAscender = kLargeNegativeFloat;
    m_lineDescender = kLargePositiveFloat;
    m_currentLine = 0;
    m_marginLeft = 0.0f;
    m_marginRight = 0.0f;
    // -1 stands for no width limit from markup; any other value can narrow the area further in the
    // overflow test.
    m_width = -1.0f;
    m_measuringPreferred = true;
    m_textAscender = 0.0f;
    m_textDescender = 0.0f;
    // The first character of a text saves the break record before any wrap can restore it; saving the start
    // as well means a text whose first records are skipped restores a whole state, not an empty one.
    WordWrapState breakPoint{};
    SaveWrapState(breakPoint, 0, 0);
    ++m_layoutRecursionDepth;

    // Evaluated again after a restart. The soft hyphen branch sets ignoreAutoSizing first, so the
    // repeated pass stays at the current size and starts no new search.
    const bool autoSizeAllowed = !ignoreAutoSizing;
    // Right edge of the last character that went through the overflow test. Ordinary spaces skip
    // that test, so trailing spaces do not widen the text.
    float lineWidth = 0.0f;
    float widestParagraph = 0.0f;
    // Sum of the pieces of the current paragraph that were wrapped off. The width reported is that
    // of the unwrapped paragraph: pieces of 80 and 30 give 110, not 80.
    float wrappedWidth = 0.0f;
    float height = 0.0f;
    // Stays true until the first regular break opportunity of the pass and is not set again after
    // a wrap. On later lines, a word too long for its line is recognised by comparing the break
    // record with lastWrapIndex.
    bool firstWordOfLine = true;
    bool forcedWrap = false;
    int32_t lastWrapIndex = 0;
    // A word too long for its line goes back to the break it wrapped at before: that line's piece is counted
    // once, not again.
    float wrappedBeforeLastWrap = 0.0f;
    bool wrapped = false;
    RGX_LineBreakRules* rules = nullptr;
    bool rulesFetched = false;

    // Narrowing the characters first, then the next smaller size on the grid.
    auto shrink = [&]() -> Vector2
    {
        // Half a step of tolerance: summed hundredths fall short of the limit (five make 0.049999997), which
        // would narrow one step past it.
        if (m_widthSqueezeStep < std::min(m_maxWidthSqueeze, kMeasureMaxSqueezePercent) / 100.0f - 0.005f)
        {
            m_layoutRecursionDepth = 0;
            // Kept in a member and not taken back here, so the smaller sizes tried afterwards are
            // measured with the narrowing already reached. With a limit of 5 %, 0.04 is below
            // 0.045 and becomes 0.05, which ends the narrowing.
            m_widthSqueezeStep += 0.01f;
            return ComputePreferredValues(fontSize, marginSize, false);
        }
        // This size did not fit and becomes the upper bound. From 36 with a lower bound of 18 the
        // next try is 36 - 9 = 27; the step is at least 0.05 and the result does not go below the
        // minimum.
        m_autoSizeHigh = fontSize;
        const float size = std::max(fontSize - std::max((fontSize - m_autoSizeLow) * 0.5f, 0.05f), m_autoSizeMinimum);
        if (m_layoutRecursionDepth >= kMeasureMaxRecursion)
            return Vector2(wrappedWidth, height);
        return ComputePreferredValues(MeasureToGrid(size), marginSize, false);
    };
    // The current line grew taller than it was placed with: the baseline moves down by the difference.
    auto lineAscenderGrew = [&](bool pageTest) -> bool
    {
        // The first line is left out because its height goes into m_textAscender instead. A fixed
        // line height ignores taller characters, so nothing moves then either.
        return m_currentLine >= 1 && std::fabs(m_lineAscender - m_lineStartAscender) >= 0.0001f &&
               m_fixedLineHeight == kUnsetLineHeight && !(pageTest && m_startsNewPage);
    };
    auto moveBreakPointBaseline = [&]()
    {
        // The break record was saved with the old baseline. Without this update, a later wrap
        // would restore that value and lose the shift.
        breakPoint.lineOffsetCopy = m_baselineDrop;
        breakPoint.lineStartAscender = m_lineAscender;
    };

    // The index is also moved inside the loop: forward to the end of a tag, and back to the break
    // character on a wrap.
    for (int32_t i = 0; i < buffer->Length() && (*buffer)[i].unicode != 0; ++i)
    {
        uint32_t c = uint32_t((*buffer)[i].unicode);
        bool fromTag = false;
        if (m_markupEnabled && c == '<')
        {
            m_isLayoutParsing = true;
            m_elementKind = 0;
            int32_t end = 0;
            // On success the index jumps to the tag's end and the loop step goes past it. Only a
            // tag that sets m_elementKind to 1, a sprite, takes up room and falls through; the
            // others just change state. If parsing fails, the '<' is measured as an ordinary
            // character.
            if (ParseMarkupTag(buffer, i + 1, end))
            {
                i = end;
                fromTag = true;
                if (m_elementKind != 1)
                {
                    m_isLayoutParsing = false;
                    continue;
                }
            }
        }
        else if (RGX_CharacterInfo* r = record(m_laidOutCount))
        {
            // Plain characters take their kind, material and font from the record prepared
            // earlier, so that fallback fonts chosen there are measured with their own metrics.
            m_elementKind = int32_t(r->elementType);
            m_activeMaterialIndex = r->materialReferenceIndex;
            m_activeFontAsset = r->fontAsset;
        }
        m_isLayoutParsing = false;
        const int32_t savedMaterialIndex = m_activeMaterialIndex;
        RGX_CharacterInfo* r = record(m_laidOutCount);
        const bool fromWeightTypeface = r != nullptr && r->alternateTypeface;
        // Without a record there is nothing to measure. The count stays as it is, so the rest of
        // the plain text is passed over too.
        if (r == nullptr)
            continue;
        // Stays within the array: a non-null record means m_laidOutCount is below n, and the
        // scratch array holds at least n records.
        RGX_CharacterInfo& scratch = (*m_measureRecords)[m_laidOutCount];
        RGX_FontAsset* faceAsset = MeasureAlive(m_activeFontAsset) ? m_activeFontAsset : m_fontAsset;

        RGX_TextElement* element = nullptr;
        float spriteScale = 0.0f;
        float smallCapsFactor = 1.0f;
        float elementScale = 0.0f;
        if (m_elementKind == 1)
        {
            m_activeSpriteAsset = r->spriteAsset;
            m_markupSpriteIndex = r->spriteIndex;
            RGX_SpriteEntry* sprite = MeasureSprite(m_activeSpriteAsset, m_markupSpriteIndex);
            if (sprite == nullptr || sprite->m_Glyph == nullptr)
            {
                // Skipped, but the set-up counted it: the next character reads the next record.
                ++m_laidOutCount;
                continue;
            }
            if (fromTag)
                c = 0xE000 + uint32_t(m_markupSpriteIndex);
            // Sprites are measured against the primary font, so its face gives them their scale
            // and their ascent and descent.
            m_activeFontAsset = m_fontAsset;
            faceAsset = m_fontAsset;
            const FaceInfo& face = m_fontAsset->m_faceMetrics;
            spriteScale = MeasureFaceScale(face, m_activeFontSize, k);
            scratch.scale = spriteScale;
            scratch.elementType = RGX_TextElementType::Sprite;
            // With scale 0.04, ascent 90 and a glyph height of 45, the element scale is 0.04 * 90
            // / 45 = 0.08, and 45 * 0.08 equals the font's 3.6. A height of 0 gives scale 0
            // instead of a division by zero.
            const float glyphHeight = sprite->m_Glyph->m_Metrics.m_Height;
            // A sprite is as tall as the font's ascent line.
            elementScale = glyphHeight != 0 ? spriteScale * face.m_AscentLine / glyphHeight * sprite->m_Scale : 0.0f;
            m_activeMaterialIndex = savedMaterialIndex;
            m_lastTextElement = sprite;
            element = sprite;
        }
        else
        {
            // Case changes cover the ASCII letters alone. They alter the character code used by
            // the tests below, while the glyph still comes from the record.
            const auto isLower = [](uint32_t u) { return u >= 'a' && u <= 'z'; };
            const auto isUpper = [](uint32_t u) { return u >= 'A' && u <= 'Z'; };
            if (MeasureHasStyle(m_activeFontStyle, RGX_FontStyles::UpperCase))
                c = isLower(c) ? c - 32 : c;
            else if (MeasureHasStyle(m_activeFontStyle, RGX_FontStyles::LowerCase))
                c = isUpper(c) ? c + 32 : c;
            else if (MeasureHasStyle(m_activeFontStyle, RGX_FontStyles::SmallCaps) && isLower(c))
            {
                // Small capitals are capitals at 80 % of the size. The factor narrows the advance
                // but is divided out again for the vertical metrics.
                c -= 32;
                smallCapsFactor = 0.8f;
            }
            element = r->textElement;
            if (element == nullptr || element->m_Glyph == nullptr)
            {
                // The record belongs to this character although nothing is drawn for it. Not
                // counting it would pair the following characters with the wrong records.
                ++m_laidOutCount;
                continue;
            }
            m_lastTextElement = element;
            m_activeMaterialIndex = r->materialReferenceIndex;
            m_fontScale = smallCapsFactor * MeasureFaceScale(faceAsset->m_faceMetrics, m_activeFontSize, k);
            elementScale = m_fontScale * m_scriptScale * element->m_Scale;
            scratch.elementType = RGX_TextElementType::Character;
        }
        const Glyph& glyph = *element->m_Glyph;
        const FaceInfo& face = faceAsset->m_faceMetrics;
        // A soft hyphen that is not at a line end takes no room and adds no height. The overflow
        // test uses elementScale instead.
        const float advanceScale = c == 0xAD ? 0.0f : elementScale;
        scratch.character = char16_t(c);

        // Kerning with the neighbours of the text info; a pair flagged 256 takes no character spacing.
        RGX_GlyphValueRecord adjustment{};
        float characterSpacing = m_characterSpacing;
        if (m_useKerning)
        {
            const uint32_t glyphIndex = element->m_GlyphIndex;
            RGX_CharacterInfo* next = m_laidOutCount < n - 1 ? record(m_laidOutCount + 1) : nullptr;
            if (next != nullptr && next->textElement != nullptr)
                if (RGX_PairAdjustment* pair =
                        MeasurePair(m_activeFontAsset, glyphIndex, next->textElement->m_GlyphIndex))
                {
                    // This glyph is the first of the pair here and the second of the pair below,
                    // so it takes the first record of one and the second record of the other. Both
                    // are added, and just the horizontal advance is used later.
                    adjustment = pair->m_First.m_GlyphValueRecord;
                    if (pair->m_Flags & kMeasureNoSpacingPairFlag)
                        characterSpacing = 0.0f;
                }
            RGX_CharacterInfo* previous = m_laidOutCount >= 1 ? record(m_laidOutCount - 1) : nullptr;
            if (previous != nullptr && previous->textElement != nullptr)
                if (RGX_PairAdjustment* pair =
                        MeasurePair(m_activeFontAsset, previous->textElement->m_GlyphIndex, glyphIndex))
                {
                    adjustment = adjustment + pair->m_Second.m_GlyphValueRecord;
                    if (pair->m_Flags & kMeasureNoSpacingPairFlag)
                        characterSpacing = 0.0f;
                }
        }

        float monoShift = 0.0f;
        if (m_fixedAdvance != 0.0f)
        {
            // Centres the glyph in its fixed cell. With an advance of 20, width 10, bearing 1 and
            // scale 1 the pen moves 10 - 6 = 4 first; the later step adds 20 - 4 = 16, so the cell
            // stays 20 wide.
            monoShift = m_fixedAdvance / 2.0f -
                        (glyph.m_Metrics.m_Width / 2.0f + glyph.m_Metrics.m_HorizontalBearingX) * advanceScale;
            m_penX += monoShift;
        }
        // Bold text from the regular face gets a wider advance: a spacing of 7 gives 1.07. A
        // character that already comes from a weight typeface has its own advance and keeps factor
        // 1.
        const float boldFactor =
            m_elementKind == 0 && !fromWeightTypeface && MeasureHasStyle(m_activeFontStyle, RGX_FontStyles::Bold)
                ? 1.0f + faceAsset->m_boldSpacing * 0.01f
                : 1.0f;

        // Vertical metrics of the element and of its line.
        scratch.baseLine = 0.0f - m_baselineDrop + m_baselineShift;
        // Dividing by smallCapsFactor gives small capitals the line height of full-size text, so a
        // change to them does not move the baseline.
        const float verticalScale = m_elementKind == 1 ? spriteScale : advanceScale / smallCapsFactor;
        const float elementAscender = face.m_AscentLine * verticalScale + m_baselineShift;
        const float elementDescender = face.m_DescentLine * verticalScale + m_baselineShift;
        scratch.ascender = elementAscender - m_baselineDrop;
        scratch.descender = elementDescender - m_baselineDrop;
        m_lineAscender = std::max(m_lineAscender, elementAscender);
        m_lineDescender = std::min(m_lineDescender, elementDescender);
        float ascender = elementAscender;
        if ((MeasureHasStyle(m_activeFontStyle, RGX_FontStyles::Superscript) ||
             MeasureHasStyle(m_activeFontStyle, RGX_FontStyles::Subscript)) &&
            face.m_SubscriptSize != 0)
        {
            // Raised or lowered text is smaller, so dividing by the script size gives back the
            // full-size extent for the line. With an ascender of 75, a shift of 30 and a size of
            // 0.5 the line gets at least 45 / 0.5 = 90. The value kept in ascender is the one from
            // before this enlargement.
            ascender = m_lineAscender;
            m_lineAscender = std::max(m_lineAscender, (elementAscender - m_baselineShift) / face.m_SubscriptSize);
            m_lineDescender = std::min(m_lineDescender, (elementDescender - m_baselineShift) / face.m_SubscriptSize);
        }
        if (m_currentLine == 0)
            m_textAscender = std::max(m_textAscender, ascender);

        const float squeeze = 1.0f - m_widthSqueezeStep;
        // Ordinary spaces and zero-width spaces are not tested and may hang over the edge. Tabs,
        // no-break spaces, figure spaces and sprites are tested like visible characters.
        if (c == 9 || c == 0xA0 || c == 0x2007 || (!CharacterClasses::IsWhiteSpace(c) && c != 0x200B) ||
            m_elementKind == 1)
        {
            // The small addition keeps a line that fills the area exactly from wrapping because of
            // float rounding.
            float areaWidth = marginSize.x + 0.0001f - m_marginLeft - m_marginRight;
            if (m_width != -1.0f)
                areaWidth = std::min(areaWidth, m_width);
            // The soft hyphen is measured at its full scale: it shows when the line breaks on it.
            lineWidth = m_penX + glyph.m_Metrics.m_HorizontalAdvance * squeeze * elementScale;
            const float limit = (m_currentAlignment & kMeasureJustifiedOrFlush) != 0 ? areaWidth * 1.05f : areaWidth;
            if (lineWidth > limit)
            {
                // A line keeps at least one character. Without the second condition, a character
                // wider than the area would wrap again and again without getting further.
                if (m_wrapWords && m_laidOutCount != m_lineFirstChar)
                {
                    // Either there was no break opportunity yet, or the break record is the one
                    // the last wrap used. A smaller size is tried first; then breaks between
                    // characters are allowed, and if that is already on, the next East Asian
                    // character may break against the rules.
                    if (breakPoint.resumeIndex == lastWrapIndex || firstWordOfLine)
                    {
                        // The word does not fit on a line of its own.
                        if (autoSizeAllowed && m_activeFontSize > m_autoSizeMinimum)
                            return shrink();
                        if (!m_wrapByCharacter)
                            m_wrapByCharacter = true;
                        else
                            forcedWrap = true;
                    }
                    // Goes back to the break character; the loop step then continues with the one
                    // after it. The characters behind the break are measured again on the new
                    // line.
                    i = RestoreWrapState(breakPoint);
                    if ((*buffer)[i].unicode == 0xAD)
                    {
                        m_wasTruncated = true;
                        (*buffer)[i].unicode = '-';
                        // The hyphen written into the shared buffer is now visible and takes room,
                        // so the text is measured from the start. Each restart uses up one soft
                        // hyphen, so the restarts come to an end.
                        ignoreAutoSizing = true;
                        goto restart;
                    }
                    if (lineAscenderGrew(false))
                    {
                        m_baselineDrop += m_lineAscender - m_lineStartAscender;
                        moveBreakPointBaseline();
                    }
                    m_textDescender = std::min(m_textDescender, m_lineDescender - m_baselineDrop);
                    m_lineFirstChar = m_laidOutCount;
                    const float brokenWidth = m_penX;
                    height = m_textAscender - m_textDescender;
                    ++m_currentLine;
                    if (m_fixedLineHeight == kUnsetLineHeight)
                    {
                        // The first character of the new line was already measured before the
                        // overflow was found, so its scratch record holds its ascender.
                        // Subtracting the baseline makes that independent of the line it was
                        // measured on.
                        const RGX_CharacterInfo& first = (*m_measureRecords)[m_laidOutCount];
                        const float firstAscender = first.ascender - first.baseLine;
                        // No paragraph spacing at a wrap.
                        m_baselineDrop += 0.0f - m_lineDescender + firstAscender +
                                          (lineGap + m_lineSpacing + m_autoLineSpacing) * baseScale;
                        m_lineStartAscender = firstAscender;
                    }
                    else
                        m_baselineDrop += m_fixedLineHeight + m_lineSpacing * baseScale;
                    // lastWrapIndex starts at 0, a valid buffer index, so the flag is needed to
                    // tell a real earlier wrap at that place from none.
                    if (wrapped && i == lastWrapIndex)
                        wrappedWidth = wrappedBeforeLastWrap;
                    wrappedBeforeLastWrap = wrappedWidth;
                    wrapped = true;
                    wrappedWidth += brokenWidth;
                    m_lineAscender = kLargeNegativeFloat;
                    m_lineDescender = kLargePositiveFloat;
                    // A wrapped line starts at the block indent alone; the first-line indent is
                    // added after a line feed.
                    m_penX = m_blockIndent;
                    lastWrapIndex = i;
                    continue;
                }
                // Reached when wrapping is off or the line has a single character. If no smaller
                // size is possible, the text runs on past the edge and is measured at its full
                // width.
                if (autoSizeAllowed && m_autoSizeMinimum < fontSize)
                    return shrink();
            }
        }

        if (lineAscenderGrew(true))
        {
            m_baselineDrop += m_lineAscender - m_lineStartAscender;
            m_lineStartAscender = m_lineAscender;
            moveBreakPointBaseline();
        }

        if (c == 9)
        {
            const float tabSize = face.m_TabWidth * advanceScale;
            if (tabSize > 0.0f)
            {
                // Moves to the next multiple of the tab size. With 40, a pen at 50 goes to 80; a
                // pen exactly at 80 finds no greater stop and goes on to 120, so a tab does not
                // collapse to nothing.
                const float stop = std::ceil(m_penX / tabSize) * tabSize;
                m_penX = stop > m_penX ? stop : m_penX + tabSize;
            }
        }
        else if (m_fixedAdvance != 0.0f)
            m_penX += (m_fixedAdvance - monoShift +
                       (characterSpacing + faceAsset->m_regularSpacingOffset) * advanceScale + m_extraCharSpacing) *
                      squeeze;
        else
            m_penX += ((glyph.m_Metrics.m_HorizontalAdvance * boldFactor + characterSpacing +
                        faceAsset->m_regularSpacingOffset + adjustment.m_XAdvance) *
                           advanceScale +
                       m_extraCharSpacing) *
                      squeeze;
        if (c != 9 && (CharacterClasses::IsWhiteSpace(c) || c == 0x200B))
            m_penX += m_wordSpacing * advanceScale;
        if (c == 13)
        {
            // A carriage return closes the width of the paragraph and sends the pen back, but
            // starts no new line and leaves the baseline alone.
            widestParagraph = std::max(widestParagraph, wrappedWidth + m_penX);
            wrappedWidth = 0.0f;
            m_penX = m_blockIndent;
        }

        const bool last = m_laidOutCount == n - 1;
        bool breakPointStep = true;
        if (c == 10 || last)
        {
            if (lineAscenderGrew(false))
                m_baselineDrop += m_lineAscender - m_lineStartAscender;
            m_textDescender = std::min(m_textDescender, m_lineDescender - m_baselineDrop);
            m_lineFirstChar = m_laidOutCount + 1;
            if (c == 10 && !last)
            {
                widestParagraph = std::max(widestParagraph, lineWidth + wrappedWidth);
                height = m_textAscender - m_textDescender;
                wrappedWidth = 0.0f;
            }
            else
            {
                // At the last character, wrappedWidth takes over the widest paragraph as the final
                // width. The height is taken before the baseline moves, so a line feed at the very
                // end adds no empty line.
                wrappedWidth = std::max(widestParagraph, lineWidth + wrappedWidth);
                height = m_textAscender - m_textDescender;
            }
            if (c == 10)
            {
                // The state is saved here before the line count and the baseline move on. Letting
                // the step below save again would overwrite it with the state of the new line.
                breakPointStep = false;
                SaveWrapState(breakPoint, i, m_laidOutCount);
                ++m_currentLine;
                if (m_fixedLineHeight == kUnsetLineHeight)
                    m_baselineDrop += 0.0f - m_lineDescender + ascender +
                                      (lineGap + m_lineSpacing + m_paragraphSpacing + m_autoLineSpacing) * baseScale;
                else
                    m_baselineDrop += m_fixedLineHeight + (m_lineSpacing + m_paragraphSpacing) * baseScale;
                m_lineAscender = kLargeNegativeFloat;
                m_lineDescender = kLargePositiveFloat;
                m_lineStartAscender = ascender;
                // Unlike after a wrap, a new paragraph also gets the first-line indent.
                m_penX = m_firstLineIndent + m_blockIndent;
            }
        }

        if (breakPointStep && (m_wrapWords || m_overflow == 1 || m_overflow == 3))
        {
            if (MeasureIsBreaking(c) && !m_noBreak && !MeasureIsNonBreaking(c))
            {
                // Saved after the pen has moved, so the break lies behind this character. A
                // regular opportunity also ends breaking between characters, which a word too long
                // for its line may have switched on.
                SaveWrapState(breakPoint, i, m_laidOutCount);
                firstWordOfLine = false;
                m_wrapByCharacter = false;
            }
            else if (!m_noBreak && CharacterClasses::IsEastAsian(c))
            {
                // The rules are fetched once per pass, and just when the text has an East Asian
                // character that may break. A null result is remembered too.
                if (!rulesFetched)
                {
                    rules = MeasureBreakRules();
                    rulesFetched = true;
                }
                RGX_CharacterInfo* next = record(m_laidOutCount + 1);
                const uint32_t nextCharacter = next != nullptr ? next->character : 0;
                // With no regular opportunity yet, or after a failed wrap, the break is taken
                // against the rules, since otherwise the line could not be broken.
                if (forcedWrap || firstWordOfLine)
                {
                    SaveWrapState(breakPoint, i, m_laidOutCount);
                    forcedWrap = false;
                    firstWordOfLine = false;
                }
                else if ((rules != nullptr && MeasureInSet(rules->leadingCharacters, c)) || last ||
                         (rules != nullptr && next != nullptr &&
                          MeasureInSet(rules->followingCharacters, nextCharacter)))
                    firstWordOfLine = false;
                else
                {
                    // East Asian text may break after this character, because it is not one that
                    // must keep its successor and the next is not one barred from starting a line.
                    // If the next character is in the following set, no break is saved and the two
                    // stay together.
                    SaveWrapState(breakPoint, i, m_laidOutCount);
                    firstWordOfLine = false;
                    m_wrapByCharacter = false;
                }
            }
            else if (firstWordOfLine || m_wrapByCharacter || forcedWrap)
                SaveWrapState(breakPoint, i, m_laidOutCount);
        }
        ++m_laidOutCount;
    }

    // The text fitted, so a larger size is tried while the bounds are more than a grid step apart.
    // Text that had to break inside a word does not count as a reason to grow.
    if (m_autoSizeHigh - m_autoSizeLow > kMeasureSearchGap && !m_wrapByCharacter && autoSizeAllowed &&
        m_autoSizeMaximum > fontSize)
    {
        // This size becomes the lower bound. If 27 fits and 36 did not, the next try is 27 + 4.5 =
        // 31.5, limited by the maximum.
        m_autoSizeLow = fontSize;
        const float size = std::min(fontSize + std::max((m_autoSizeHigh - fontSize) * 0.5f, 0.05f), m_autoSizeMaximum);
        if (m_layoutRecursionDepth >= kMeasureMaxRecursion)
            return Vector2(wrappedWidth, height);
        return ComputePreferredValues(MeasureToGrid(size), marginSize, false);
    }
    // Both flags are members and would otherwise carry over into the next layout.
    m_wrapByCharacter = false;
    m_measuringPreferred = false;
    // Negative margins do not shrink the result. A width of 100 with side margins 5 and -3 gives
    // 105, which the rounding turns into 105.01.
    return Vector2(MeasureRoundUp(wrappedWidth + std::max(m_margin.x, 0.0f) + std::max(m_margin.z, 0.0f)),
                   MeasureRoundUp(height + std::max(m_margin.y, 0.0f) + std::max(m_margin.w, 0.0f)));
}
} // namespace Zorva::Text
