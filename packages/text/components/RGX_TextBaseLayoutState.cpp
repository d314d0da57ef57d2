// The text base's share of the layout records: growing the line array, saving and restoring the layout state at
// a possible line break, and the laid-out text as a string.

#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/Mathf.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Tarvik/Exception.h"

#include <algorithm>

namespace Zorva::Text
{
namespace
{
// Turns a missing text info into a null reference exception before any field is touched.
RGX_TextInfo& Required(RGX_TextInfo* info)
{
    if (info == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return *info;
}

// Save and restore walk this one list of pairs in opposite directions, so no field is copied one way only.
template <class Copy> void EachStateField(WordWrapState& s, RGX_TextBase& t, Copy copy)
{
    // The state is the first argument of each pair and the text the second; the lambdas in save
    // and restore rely on that order. A text field that changes from character to character must
    // be listed here, or it keeps its later value when the layout goes back.
    copy(s.fontAssetCopy, t.m_activeFontAsset);
    copy(s.spriteAssetCopy, t.m_activeSpriteAsset);
    copy(s.materialCopy, t.m_activeMaterial);
    copy(s.materialIndexCopy, t.m_activeMaterialIndex);
    copy(s.lineVisibleCount, t.m_lineVisibleCount);
    copy(s.lineFirstCharacter, t.m_lineFirstChar);
    copy(s.lineFirstVisibleCharacter, t.m_lineFirstVisibleChar);
    copy(s.lineLastVisibleCharacter, t.m_lineLastVisibleChar);
    copy(s.lineIndex, t.m_currentLine);
    copy(s.largestCapHeight, t.m_largestCapHeight);
    copy(s.textAscender, t.m_textAscender);
    copy(s.textDescender, t.m_textDescender);
    copy(s.lineAscender, t.m_lineAscender);
    copy(s.lineDescender, t.m_lineDescender);
    copy(s.lineStartAscender, t.m_lineStartAscender);
    copy(s.penX, t.m_penX);
    copy(s.preferredWidthCopy, t.m_preferredWidth);
    copy(s.preferredHeightCopy, t.m_preferredHeight);
    copy(s.styleFlags, t.m_activeFontStyle);
    copy(s.fontScaleCopy, t.m_fontScale);
    copy(s.scaleMultiplierCopy, t.m_scriptScale);
    copy(s.fontSizeCopy, t.m_activeFontSize);
    copy(s.baselineOffsetCopy, t.m_baselineShift);
    copy(s.lineOffsetCopy, t.m_baselineDrop);
    copy(s.markupColor, t.m_markupColor);
    copy(s.underlineColorCopy, t.m_underlineColor);
    copy(s.strikethroughColorCopy, t.m_strikethroughColor);
    copy(s.highlightColorCopy, t.m_highlightColor);
    // The nesting counters and the stacks travel with the current values above. Characters after
    // the saved point are processed again, and their tags must find the nesting they found the
    // first time.
    copy(s.styleCounters, t.m_styleNesting);
    copy(s.markupColorStack, t.m_markupColorStack);
    copy(s.underlineColors, t.m_underlineColors);
    copy(s.strikethroughColors, t.m_strikethroughColors);
    copy(s.highlightColors, t.m_highlightColors);
    copy(s.gradientStack, t.m_gradientStack);
    copy(s.pointSizeStack, t.m_pointSizeStack);
    copy(s.blockIndentStack, t.m_blockIndentStack);
    copy(s.weightStack, t.m_weightStack);
    copy(s.styleStack, t.m_styleStack);
    copy(s.baselineShiftStack, t.m_baselineShiftStack);
    copy(s.actionIdStack, t.m_actionIdStack);
    copy(s.materialReferenceStack, t.m_materialReferenceStack);
    copy(s.alignmentStack, t.m_alignmentStack);
    copy(s.textExtentsCopy, t.m_textExtents);
    copy(s.noParsingCopy, t.m_markupSuspended);
    copy(s.nonBreakingCopy, t.m_noBreak);
}
} // namespace

// Replaces the line array with one that has room for index size, keeping the existing records.
// References into the old array no longer reach the text info afterwards.
void RGX_TextBase::GrowLineInfo(int32_t size)
{
    RGX_TextInfo& info = Required(m_textInfo);
    // Up to 1024 the length is a power of two above size, so 8 gives 16; beyond that a fixed
    // reserve is added, so 2000 gives 2256.
    const int32_t length = size > 1024 ? size + 256 : ZorvaEngine::Mathf::NextPowerOfTwo(size + 1);
    auto* lines = Tarvik::Array<RGX_LineInfo>::New(length);
    // The new array can also be shorter than the old one; then just the records that fit are
    // copied.
    const int32_t kept = info.lineInfo == nullptr ? 0 : std::min(info.lineInfo->Length(), length);
    for (int32_t i = 0; i < kept; ++i)
        (*lines)[i] = (*info.lineInfo)[i];
    for (int32_t i = kept; i < length; ++i)
    {
        RGX_LineInfo& line = (*lines)[i];
        // New lines start with inverted bounds, the minimum very large and the maximum very small,
        // so the first character measured replaces both.
        line.extents.min = kLargePositiveVector;
        line.extents.max = kLargeNegativeVector;
        line.ascender = kLargeNegativeFloat;
        line.descender = kLargePositiveFloat;
    }
    info.lineInfo = lines;
}

void RGX_TextBase::SaveWrapState(WordWrapState& state, int32_t resumeIndex, int32_t characterIndex)
{
    RGX_TextInfo& info = Required(m_textInfo);
    state.resumeIndex = resumeIndex;
    state.characterIndex = characterIndex;
    // The link count belongs to the text info and not to the text object, so it is copied outside
    // the shared list.
    state.linkCount = info.linkCount;
    EachStateField(state, *this, [](auto& stateField, auto& textField) { stateField = textField; });
    // A line not made yet has no record to keep: the state keeps what it held.
    if (info.lineInfo != nullptr && m_currentLine < info.lineInfo->Length())
        state.lineRecord = (*info.lineInfo)[m_currentLine];
}

// Puts the layout back to the saved point and answers the index at which the caller resumes
// reading.
int32_t RGX_TextBase::RestoreWrapState(WordWrapState& state)
{
    RGX_TextInfo& info = Required(m_textInfo);
    EachStateField(state, *this, [](auto& stateField, auto& textField) { textField = stateField; });
    // The saved index is that of the last character kept, so the count is one more: index 11 means
    // 12 characters.
    m_laidOutCount = state.characterIndex + 1;
    // Links counted after the saved point are dropped here, since their characters are laid out
    // again.
    info.linkCount = state.linkCount;
    // Undoes what later characters added to the line record. The array may have been replaced
    // since the save, so the record is written by index into the current one.
    if (info.lineInfo != nullptr && state.lineIndex < info.lineInfo->Length())
        (*info.lineInfo)[state.lineIndex] = state.lineRecord;
    return state.resumeIndex;
}

// Gives an empty string before any layout exists. A negative count is treated as zero, and the
// character array is required just when there is something to copy.
Tarvik::String* RGX_TextBase::ParsedText()
{
    if (m_textInfo == nullptr)
        return Tarvik::String::Empty();
    const int32_t count = std::max(m_textInfo->characterCount, 0);
    if (count > 0 && m_textInfo->characterInfo == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    Tarvik::String* text = Tarvik::String::Allocate(count);
    for (int32_t i = 0; i < count; ++i)
        text->Chars()[i] = (*m_textInfo->characterInfo)[i].character;
    return text;
}
} // namespace Zorva::Text
