// Where lines end: break points saved as the walk goes, the width test of each drawn element, the wrap back to
// the last break, the lift of a line whose tallest element grew, and the closing of a line into its record.
// While no break was taken on a line every element is a fall-back break, so a word longer than the line
// breaks before the first element that does not fit.

#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/layout/RGX_CharacterClasses.h"
#include "packages/text/layout/RGX_LayoutPass.h"

#include "ScriptAPI/Core/Object.h"

#include <algorithm>
#include <cmath>

namespace Zorva::Text
{
using namespace CharacterClasses;

namespace
{
bool Approximately(float a, float b)
{
    // Both bounds are strict, so 20.00005 and 20 count as equal while a difference of 0.001 does
    // not. LineGrew relies on this to ignore rounding noise.
    return b - 0.0001f < a && a < b + 0.0001f;
}

bool InSet(Tarvik::Dictionary<int32_t, char16_t>* set, uint32_t c)
{
    return set != nullptr && set->ContainsKey(int32_t(c));
}
} // namespace

bool RGX_LayoutPass::IsLeading(uint32_t c)
{
    if (!breakRulesRead)
    {
        // The flag is set before the lookup, so the settings are consulted once for this pass
        // object even when no rules are found.
        breakRulesRead = true;
        // The settings' rule files are optional: without them no character is held back.
        RGX_PackageSettings* settings = RGX_PackageSettings::get_instance();
        if (settings != nullptr &&
            (settings->lineBreakRules != nullptr ||
             (settings->leadingCharactersFile != nullptr && settings->followingCharactersFile != nullptr)))
            breakRules = RGX_PackageSettings::get_lineBreakRules();
    }
    return breakRules != nullptr && InSet(breakRules->leadingCharacters, c);
}

bool RGX_LayoutPass::IsFollowing(uint32_t c)
{
    // The call is made only for its side effect of loading the rules; its result is dropped.
    // Without it the answer would depend on whether IsLeading had run earlier.
    IsLeading(0);
    return breakRules != nullptr && InSet(breakRules->followingCharacters, c);
}

void RGX_LayoutPass::BreakPoint(int32_t i, uint32_t c)
{
    RGX_TextBase& s = t;
    // Break states are kept when words wrap, and also in the truncate and ellipsis modes;
    // otherwise no state is saved here.
    if (!s.m_wrapWords && s.m_overflow != kTruncate && s.m_overflow != kEllipsis)
        return;
    const bool breaks = IsWhiteSpace(c) || c == '-' || c == 0xAD || c == 0x200B;
    // This list wins over the one above: a code that IsWhiteSpace accepts still gives no break if
    // it is listed here.
    const bool neverBreaks = c == 0xA0 || c == 0x2007 || c == 0x2011 || c == 0x202F || c == 0x2060;
    const auto take = [&]
    {
        // Once a real break is taken, firstWordOfLine is cleared, so ordinary elements after it
        // stop overwriting the saved state. In "ab cdef" the state stays at the space while "cdef"
        // is walked, and a wrap goes back there.
        s.SaveWrapState(s.m_lastBreakState, i, s.m_laidOutCount);
        firstWordOfLine = false;
        s.m_wrapByCharacter = false;
    };
    if (breaks && (!s.m_noBreak || ignoreNoBreak) && !neverBreaks)
        take();
    else if (IsEastAsian(c) && !s.m_noBreak)
    {
        // The rule lookup reads the record after the current one, hence the count check before it;
        // the last sized element therefore takes no break by the rules. On a line without a break
        // yet the rules are skipped, so that the line has somewhere to end.
        const int32_t count = s.m_laidOutCount;
        if (firstWordOfLine || breakAnywhere)
            take();
        else if (!IsLeading(c) && count < s.m_sizedCharacterCount - 1 && !IsFollowing(Record(count + 1).character))
            take();
        else
            firstWordOfLine = false;
    }
    else if (firstWordOfLine || s.m_wrapByCharacter || breakAnywhere)
        s.SaveWrapState(s.m_lastBreakState, i, s.m_laidOutCount);
}

RGX_LayoutPass::Flow RGX_LayoutPass::LineWidthTest(int32_t& i)
{
    RGX_TextBase& s = t;
    const float advance =
        s.m_isRightToLeftText ? 0.0f : s.m_lastTextElement->get_glyph()->m_Metrics.m_HorizontalAdvance;
    // The pen position is taken as an absolute value because right-to-left text moves it to the
    // negative side. That direction also adds no advance for the current element.
    const float width = std::fabs(s.m_penX) + advance * widthFactor * elementScale;
    const int32_t horizontal = s.m_currentAlignment & 0xFF;
    // Two of the horizontal alignment values get 5% of slack: with a limit of 200 an element
    // ending at 208 stays on the line there, but overflows under the others.
    const float limit = horizontal == 8 || horizontal == 16 ? areaLimitWidth * 1.05f : areaLimitWidth;
    if (width <= limit)
        return Flow::Go;
    // HorizontalOverflow and VerticalFit cut the text after this record. It is -1 when the very
    // first element is too wide.
    lastFittingIndex = s.m_laidOutCount - 1;
    // An element that is alone on its line is not wrapped, since the next line would be just as
    // narrow and the walk would never get past it.
    if (s.m_wrapWords && s.m_laidOutCount != s.m_lineFirstChar)
        return Wrap(i);
    return HorizontalOverflow(i);
}

RGX_LayoutPass::Flow RGX_LayoutPass::Wrap(int32_t& i)
{
    RGX_TextBase& s = t;
    // 1. No usable break on this line: squeeze or shrink, else allow breaks in more places from now on.
    if (s.m_lastBreakState.resumeIndex == lastWrapIndex || firstWordOfLine)
    {
        // Shrinking comes before breaking inside words: while auto-sizing can still go down, a
        // word too long for the line makes the whole text smaller and the pass ends here.
        if (s.m_enableAutoSizing && s.m_fontSize > s.m_autoSizeMinimum)
            return Shrink(true);
        // Each failed wrap loosens one rule: first no-break spans are ignored, then every element
        // may break, then breakAnywhere is set. The wrap below still goes ahead with the state
        // saved so far.
        if (!s.m_wrapByCharacter)
        {
            if (!ignoreNoBreak)
                ignoreNoBreak = true;
            else
                s.m_wrapByCharacter = true;
        }
        else
            breakAnywhere = true;
    }
    // 2. and 3.
    i = s.RestoreWrapState(s.m_lastBreakState);
    if (Code(i) == 0xAD)
    {
        (*buffer)[i].unicode = '-';
        // The '-' is written into the buffer itself, so the new generation lays it out as a drawn
        // character with its own width. That generation does not find 0xAD at this position again
        // and cannot loop on it.
        s.m_wasTruncated = true;
        return Regenerate();
    }
    // 4. The line being closed moves down by its growth.
    float delta = 0.0f;
    if (LineGrew(delta))
    {
        // The range includes the record at m_laidOutCount. The saved break state is updated along
        // with the live drop, otherwise restoring it would bring back the baseline from before the
        // move.
        s.OffsetLines(s.m_lineFirstChar, s.m_laidOutCount, delta);
        s.m_baselineDrop += delta;
        s.m_lastBreakState.lineOffsetCopy = s.m_baselineDrop;
        s.m_lastBreakState.lineStartAscender = s.m_lineAscender;
    }
    // 5. to 7.
    float ascender = 0.0f;
    float descender = 0.0f;
    // The extremes depend on m_baselineDrop and so come after the move above; CloseLine reads
    // m_lineFirstChar and the visible count and so comes before their reset below.
    LineExtremes(ascender, descender);
    CloseLine(false, ascender, descender);
    // 8. to 10.
    s.m_lineFirstChar = s.m_laidOutCount;
    s.m_lineVisibleCount = 0;
    // The state is saved under the previous record because the one at m_laidOutCount already
    // belongs to the new line.
    s.SaveWrapState(s.m_lineStartState, i, s.m_laidOutCount - 1);
    NextLine();
    // 11. The new line's first record was laid out before the wrap and gives its height.
    if (s.m_fixedLineHeight == RGX_TextBase::kUnsetLineHeight)
    {
        const RGX_CharacterInfo& next = Record(s.m_laidOutCount);
        // A difference of two values of the same record is not affected by OffsetLines having
        // moved it. With h 30, a line descender of -8, scale 1, a gap of 2 and no extra spacing,
        // the baseline drops by 30 + 8 + 2 = 40.
        const float h = next.ascender - next.baseLine;
        s.m_baselineDrop += h - s.m_lineDescender + baseScale * (lineGap + s.m_lineSpacing + s.m_autoLineSpacing);
        s.m_lineStartAscender = h;
    }
    else
        s.m_baselineDrop += s.m_fixedLineHeight + baseScale * s.m_lineSpacing;
    // 12. and 13.
    s.m_lineAscender = RGX_TextBase::kLargeNegativeFloat;
    s.m_lineDescender = RGX_TextBase::kLargePositiveFloat;
    s.m_penX = s.m_blockIndent;
    firstWordOfLine = true;
    // Remembering the resume position lets the next wrap notice that it would return to the same
    // place, which is the sign that the line has no usable break.
    lastWrapIndex = i;
    lineStart = true;
    return Flow::Next;
}

bool RGX_LayoutPass::LineGrew(float& delta) const
{
    const RGX_TextBase& s = t;
    // The first line, lines of fixed height and the first line of a page keep their baseline.
    // `delta` is written only when true is returned, so callers start it at 0.
    if (s.m_currentLine <= 0 || Approximately(s.m_lineAscender, s.m_lineStartAscender) ||
        s.m_fixedLineHeight != RGX_TextBase::kUnsetLineHeight || s.m_startsNewPage)
        return false;
    // A line that began with ascender 20 and now holds one of 26 gives 6. The sign is kept, so a
    // line that turns out lower than its starting ascender gives a negative delta and moves up.
    delta = s.m_lineAscender - s.m_lineStartAscender;
    return true;
}

void RGX_LayoutPass::LiftLine()
{
    RGX_TextBase& s = t;
    float delta = 0.0f;
    if (!LineGrew(delta))
        return;
    s.OffsetLines(s.m_lineFirstChar, s.m_laidOutCount, delta);
    s.m_baselineDrop += delta;
    // Raising the starting ascender marks the growth as applied: after a step from 20 to 26 the
    // next call finds both equal and does not move the line a second time.
    s.m_lineStartAscender += delta;
    s.m_lastBreakState.lineOffsetCopy = s.m_baselineDrop;
    s.m_lastBreakState.lineStartAscender = s.m_lineStartAscender;
}

void RGX_LayoutPass::LineExtremes(float& ascender, float& descender)
{
    RGX_TextBase& s = t;
    // LineGrew tests this flag, so it has to be asked before the flag is cleared here.
    s.m_startsNewPage = false;
    // Line-relative heights become text coordinates: with a drop of 40, an ascender of 26 becomes
    // -14 and a descender of -8 becomes -48.
    ascender = s.m_lineAscender - s.m_baselineDrop;
    descender = s.m_lineDescender - s.m_baselineDrop;
    s.m_textDescender = std::min(s.m_textDescender, descender);
    if (!maxVisibleDescenderFixed)
        maxVisibleDescender = s.m_textDescender;
    // The latch is set after the update above, so the line on which the visible limit is reached
    // still counts and later lines do not.
    if (s.m_useMaxVisibleDescender &&
        (s.m_laidOutCount >= s.m_maxVisibleCharacters || s.m_currentLine >= s.m_maxVisibleLines))
        maxVisibleDescenderFixed = true;
}

void RGX_LayoutPass::CloseLine(bool endForm, float ascender, float descender)
{
    RGX_TextBase& s = t;
    RGX_LineInfo& line = Line();
    const float normalSpacing =
        ZorvaEngine::Object::op_Implicit(s.m_activeFontAsset) ? s.m_activeFontAsset->m_regularSpacingOffset : 0.0f;
    line.firstCharacterIndex = s.m_lineFirstChar;
    // The clamps here and below keep first character <= first visible <= last visible, so a line
    // with nothing visible still reads valid records instead of those of an earlier line.
    s.m_lineFirstVisibleChar = std::max(s.m_lineFirstChar, s.m_lineFirstVisibleChar);
    line.firstVisibleCharacterIndex = s.m_lineFirstVisibleChar;
    // At a line end the current record belongs to this line; at a wrap it is already the first of
    // the next. With first character 5 and m_laidOutCount 12, the end form closes at 12 with 8
    // characters, the wrap at 11 with 7.
    s.m_lineLastChar = endForm ? s.m_laidOutCount : std::max(s.m_laidOutCount - 1, 0);
    line.lastCharacterIndex = s.m_lineLastChar;
    s.m_lineLastVisibleChar = std::max(s.m_lineLastVisibleChar, s.m_lineFirstVisibleChar);
    line.lastVisibleCharacterIndex = s.m_lineLastVisibleChar;
    line.characterCount = line.lastCharacterIndex - line.firstCharacterIndex + 1;
    line.visibleCharacterCount = s.m_lineVisibleCount;
    const RGX_CharacterInfo& firstVisible = Record(line.firstVisibleCharacterIndex);
    const RGX_CharacterInfo& lastVisible = Record(line.lastVisibleCharacterIndex);
    line.extents.min = {firstVisible.bottomLeft.x, descender};
    line.extents.max = {lastVisible.topRight.x, ascender};
    line.length = endForm ? line.extents.max.x - placementScale * padding : line.extents.max.x;
    line.width = areaLimitWidth;
    if (endForm && line.characterCount == 1)
        line.alignment = s.m_currentAlignment;
    // When a line ends on a record that is not visible, its advance is taken from the last
    // character, so an empty line is measured by its own terminator.
    const RGX_CharacterInfo& advanced = !endForm || lastVisible.visible ? lastVisible : Record(line.lastCharacterIndex);
    line.maxAdvance = advanced.xAdvance - placementScale * (spacingAdjustment + normalSpacing) - s.m_extraCharSpacing;
    line.baseline = -s.m_baselineDrop;
    line.ascender = ascender;
    line.descender = descender;
    line.lineHeight = ascender - descender + lineGap * baseScale;
}

void RGX_LayoutPass::NextLine()
{
    RGX_TextBase& s = t;
    ++s.m_currentLine;
    if (s.m_currentLine >= info->lineInfo->Length())
        s.GrowLineInfo(s.m_currentLine);
}

RGX_LayoutPass::Flow RGX_LayoutPass::LineEnd(int32_t i, uint32_t c)
{
    RGX_TextBase& s = t;
    float delta = 0.0f;
    // This is the same correction as in LiftLine, but the saved states are left alone: for a line
    // feed they are overwritten below.
    if (LineGrew(delta))
    {
        s.OffsetLines(s.m_lineFirstChar, s.m_laidOutCount, delta);
        s.m_baselineDrop += delta;
    }
    float ascender = 0.0f;
    float descender = 0.0f;
    LineExtremes(ascender, descender);
    CloseLine(true, ascender, descender);
    // The terminator belongs to the line just closed, so the next one starts a record later.
    s.m_lineFirstChar = s.m_laidOutCount + 1;
    s.m_lineVisibleCount = 0;
    // Only a line feed opens another line; for other codes the line is closed and the walk goes on
    // as usual.
    if (c != 10)
        return Flow::Go;

    // Both states now point at the line feed, so a wrap on the next line cannot go back into the
    // paragraph before it. They are saved before the count and the line number move on.
    s.SaveWrapState(s.m_lineStartState, i, s.m_laidOutCount);
    s.SaveWrapState(s.m_lastBreakState, i, s.m_laidOutCount);
    NextLine();
    if (s.m_fixedLineHeight == RGX_TextBase::kUnsetLineHeight)
        s.m_baselineDrop += elementAscender - s.m_lineDescender +
                            baseScale * (lineGap + s.m_lineSpacing + s.m_paragraphSpacing + s.m_autoLineSpacing);
    else
        s.m_baselineDrop += s.m_fixedLineHeight + baseScale * (s.m_lineSpacing + s.m_paragraphSpacing);
    ignoreNoBreak = false;
    // The extremes start inverted, so the first element of the new line replaces both through its
    // minimum and maximum. The drop above needed the old descender and had to come first.
    s.m_lineAscender = RGX_TextBase::kLargeNegativeFloat;
    s.m_lineDescender = RGX_TextBase::kLargePositiveFloat;
    // The next line's first element is not laid out yet, so the line feed's own ascender stands in
    // for its height; LineGrew corrects the baseline later if the two differ.
    s.m_lineStartAscender = elementAscender;
    // The first-line indent is added here because a line feed starts a paragraph; a wrapped line
    // gets only the block indent.
    s.m_penX = s.m_firstLineIndent + s.m_blockIndent;
    lastFittingIndex = s.m_laidOutCount - 1;
    ++s.m_laidOutCount;
    firstWordOfLine = true;
    lineStart = true;
    return Flow::Next;
}
} // namespace Zorva::Text
