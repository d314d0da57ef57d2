// What a pass does when the text does not fit: the auto-size search (bisection between two bounds, in steps of
// at least 0.05, after squeezing character width or line spacing first), and the overflow modes, most of which
// change the settings or cut the buffer and regenerate. The pass counter stops a search that would take a
// further size step after more than 20 passes.

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Object.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/layout/RGX_LayoutPass.h"

#include <algorithm>
#include <string>

namespace Zorva::Text
{
namespace
{
constexpr int32_t kMaxSizeSteps = 20;

std::string FontNameOf(RGX_FontAsset* asset)
{
    if (!ZorvaEngine::Object::op_Implicit(asset))
        return "(none)";
    Tarvik::String* name = asset->get_name();
    return name == nullptr ? std::string() : name->ToUtf8();
}
} // namespace

RGX_LayoutPass::Flow RGX_LayoutPass::Regenerate()
{
    // The whole generation runs nested inside this call, with the settings and buffer as they are
    // now. Flow::End then stops the outer pass, which must not go on with records the nested one
    // has rewritten.
    t.GenerateMesh();
    return Flow::End;
}

void RGX_LayoutPass::MaskOff()
{
    if (t.IsMaskingEnabled())
        t.DisableMask();
}

RGX_LayoutPass::Flow RGX_LayoutPass::SizeStepEnd()
{
    // Past the limit the text keeps the geometry of the current pass, although m_fontSize already
    // holds the next step.
    if (t.m_layoutPassCount > kMaxSizeSteps)
        return Flow::End;
    return Regenerate();
}

RGX_LayoutPass::Flow RGX_LayoutPass::Shrink(bool fromWidth)
{
    RGX_TextBase& s = t;
    // The maximum is a percentage and the step a fraction: a maximum of 30 allows steps of 0.01 up
    // to about 0.30. Resetting the pass counter keeps these passes from using up the budget of the
    // size search.
    if (fromWidth && s.m_widthSqueezeStep < s.m_maxWidthSqueeze / 100.0f)
    {
        s.m_layoutPassCount = 0;
        s.m_widthSqueezeStep += 0.01f;
        return Regenerate();
    }
    s.m_autoSizeHigh = s.m_fontSize;
    // The current size is known to be too large and becomes the upper bound, then the size goes
    // halfway down to the lower one: 36 with a lower bound of 18 gives 27. The least step of 0.05
    // keeps the search moving when the bounds are close.
    s.m_fontSize -= std::max((s.m_fontSize - s.m_autoSizeLow) * 0.5f, 0.05f);
    // The size is held at the minimum and rounded to twentieths: 20.33 becomes int(407.1) / 20 =
    // 20.35.
    s.m_fontSize = float(int32_t(std::max(s.m_fontSize, s.m_autoSizeMinimum) * 20.0f + 0.5f)) / 20.0f;
    return SizeStepEnd();
}

void RGX_LayoutPass::GiveEllipsis(RGX_CharacterInfo& record)
{
    RGX_TextBase& s = t;
    if (s.m_ellipsisCharacter == nullptr)
    {
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New("The font asset " + FontNameOf(s.m_fontAsset) +
                                                           " has no ellipsis (U+2026): the text is cut without it."),
                                       &t);
        // The record is left as it was, so the caller's cut still takes effect but the last
        // fitting character stays in it.
        return;
    }
    const MaterialReference& main = (*s.m_materialReferences)[0];
    record.character = 0x2026;
    record.textElement = s.m_ellipsisCharacter;
    record.fontAsset = main.fontAsset;
    record.material = main.material;
    // The font, the material and the index change together, because WriteCharacterQuad picks the
    // mesh buffer by this index; reference 0 is the main font.
    record.materialReferenceIndex = 0;
}

RGX_LayoutPass::Flow RGX_LayoutPass::HorizontalOverflow(int32_t i)
{
    RGX_TextBase& s = t;
    if (s.m_enableAutoSizing && s.m_fontSize > s.m_autoSizeMinimum)
        return Shrink(true);
    RGX_CharacterInfo& record = Record(s.m_laidOutCount);
    switch (s.m_overflow)
    {
    case kOverflow:
        MaskOff();
        return Flow::Go;
    case kEllipsis:
        MaskOff();
        s.m_wasTruncated = true;
        // Nothing precedes the first element that could become the ellipsis, so it is only hidden
        // and the walk continues.
        if (s.m_laidOutCount < 1)
        {
            record.visible = false;
            return Flow::Go;
        }
        // The element before the overflowing one becomes the ellipsis and the overflowing one the
        // end of the text, so the nested generation stops there. `i` is a buffer position, while
        // lastFittingIndex counts records.
        if (i >= 1)
            (*buffer)[i - 1].unicode = 0x2026;
        (*buffer)[i].unicode = 0;
        if (lastFittingIndex >= 0)
            GiveEllipsis(Record(lastFittingIndex));
        s.m_sizedCharacterCount = lastFittingIndex + 1;
        return Regenerate();
    case kTruncate:
        MaskOff();
        // The buffer is not cut: the walk goes on and later elements beyond the limit are hidden
        // one by one in the same way.
        record.visible = false;
        return Flow::Go;
    default:
        return Flow::Go;
    }
}

RGX_LayoutPass::Flow RGX_LayoutPass::VerticalFit(int32_t& i, uint32_t c)
{
    RGX_TextBase& s = t;
    const float descender = Record(s.m_laidOutCount).descender;
    // The text is too tall when the distance from its top to this record's descender exceeds the
    // area: an ascender of 30 and a descender of -75 need 105 and do not fit in 100.
    if (!(s.m_marginHeight + 0.0001f < s.m_textAscender - descender))
        return Flow::Go;
    if (s.m_enableAutoSizing)
    {
        // Line spacing is tightened one unit at a time before the size is touched, and only when
        // there is a second line to gain from it. m_lineSpacingMax acts as the lower bound here.
        if (s.m_autoLineSpacing > s.m_lineSpacingMax && s.m_currentLine > 0)
        {
            s.m_layoutPassCount = 0;
            s.m_autoLineSpacing -= 1.0f;
            return Regenerate();
        }
        if (s.m_fontSize > s.m_autoSizeMinimum)
            return Shrink(false);
    }
    if (s.m_firstOverflowCharacterIndex == -1)
        s.m_firstOverflowCharacterIndex = s.m_laidOutCount;

    // The buffer position of the last record that fits, and whether the one after it exists.
    const int32_t fitting = lastFittingIndex >= 0 ? Record(lastFittingIndex).index : -1;
    const auto cutAt = [&](int32_t position, int32_t code)
    {
        // The range check lets callers pass `fitting` and `fitting + 1` unchecked: with no fitting
        // record the first is -1 and is skipped.
        if (position >= 0 && position < buffer->Length())
            (*buffer)[position].unicode = code;
    };
    switch (s.m_overflow)
    {
    case kOverflow:
        MaskOff();
        return Flow::Go;
    case kEllipsis:
    {
        MaskOff();
        // On the first line there is no earlier line to cut back to, so the geometry is cleared
        // instead of shortened.
        if (s.m_currentLine < 1 || lastFittingIndex < 0)
        {
            s.ClearLayoutGeometry(RGX_TextBase::LayoutClear::FirstLineCut);
            return Flow::End;
        }
        cutAt(fitting, 0x2026);
        cutAt(fitting + 1, 0);
        GiveEllipsis(Record(lastFittingIndex));
        s.m_sizedCharacterCount = lastFittingIndex + 1;
        Regenerate();
        // Setting the flag after the nested generation makes it hold whatever that generation left
        // in it.
        s.m_wasTruncated = true;
        return Flow::End;
    }
    case kTruncate:
    {
        MaskOff();
        if (s.m_currentLine < 1 || lastFittingIndex < 0)
        {
            s.ClearLayoutGeometry(RGX_TextBase::LayoutClear::FirstLineCut);
            return Flow::End;
        }
        // The last fitting character is kept and the terminator goes after it, where the ellipsis
        // mode gives up that character for the dots.
        cutAt(fitting + 1, 0);
        s.m_sizedCharacterCount = lastFittingIndex + 1;
        Regenerate();
        s.m_wasTruncated = true;
        return Flow::End;
    }
    case kPage:
    {
        MaskOff();
        // Line terminators do not open a page by themselves; the next element that overflows does.
        if (c == 10 || c == 13)
            return Flow::Go;
        if (i == 0)
        {
            s.ClearLayoutGeometry(RGX_TextBase::LayoutClear::PageStart);
            return Flow::End;
        }
        // The same code point overflowing at two page breaks in a row fits on no page: the text ends there.
        if (i == lastPageBreakIndex)
        {
            (*buffer)[i].unicode = 0;
            s.m_wasTruncated = true;
        }
        // The position is saved first because restoring moves `i` back to the start of the line:
        // the whole line goes to the new page, not just the part from the overflowing element on.
        const int32_t before = i;
        i = s.RestoreWrapState(s.m_lineStartState);
        // The new page's values are written after the restore, which would otherwise be free to
        // replace them. The flag keeps LineGrew from shifting the page's first line, and a drop of
        // 0 puts its baseline back at the top.
        s.m_startsNewPage = true;
        s.m_penX = s.m_blockIndent;
        s.m_baselineDrop = 0.0f;
        s.m_textAscender = 0.0f;
        NextLine();
        ++s.m_pageIndex;
        lastPageBreakIndex = before;
        pageAscender = 0.0f;
        return Flow::Next;
    }
    case kLinked:
    {
        RGX_TextBase* linked = s.m_linkedTextComponent;
        // A text linked to itself would hand its text to itself for ever.
        if (ZorvaEngine::Object::op_Implicit(linked) && linked != &s)
        {
            // The linked text receives the full string and starts showing at the first record that
            // did not fit here. It is rebuilt before this text is cut, and also when this text
            // ends up cleared below.
            linked->set_text(s.m_text);
            linked->set_firstVisibleCharacter(s.m_laidOutCount);
            linked->RebuildNow();
        }
        if (s.m_currentLine < 1)
        {
            s.ClearLayoutGeometry(RGX_TextBase::LayoutClear::LinkedFirstLine);
            return Flow::End;
        }
        (*buffer)[i].unicode = 0;
        s.m_sizedCharacterCount = s.m_laidOutCount;
        Regenerate();
        s.m_wasTruncated = true;
        return Flow::End;
    }
    default:
        return Flow::Go;
    }
}
} // namespace Zorva::Text
