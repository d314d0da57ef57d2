// The walk of the layout pass: its entry checks, the state every pass starts from, the element loop, and the
// steps that measure and place one element (case, scale, kerning, padding, corners, vertical extent, advance).

#include "packages/text/layout/RGX_LayoutPass.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Object.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/components/RGX_SpriteAnimator.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_EventHub.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/core/RGX_TextElement.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/layout/RGX_CharacterClasses.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zorva::Text
{
using namespace CharacterClasses;
using ZorvaEngine::TextCore::FaceInfo;
using ZorvaEngine::TextCore::Glyph;

namespace
{

// A mask of several styles matches as soon as one of its bits is set in styles.
bool HasStyle(int32_t styles, RGX_FontStyles style)
{
    return (styles & int32_t(style)) != 0;
}

// Returns the metrics by value. A font that is not alive gives a default FaceInfo, so callers read
// the fields without a check of their own.
FaceInfo FaceOf(RGX_FontAsset* asset)
{
    return Alive(asset) ? asset->m_faceMetrics : FaceInfo{};
}

// Layout units per font unit at a size; a face without a point size lays nothing out at any size.
float ScaleAt(const FaceInfo& face, float size)
{
    // With point size 90 and m_Scale 1, size 36 gives 0.4, so a glyph 50 font units wide takes 20
    // layout units.
    return face.m_PointSize == 0 ? 0.0f : size / float(face.m_PointSize) * face.m_Scale;
}
} // namespace

// Each call builds a new pass object, so the walk's locals start from their defaults, while the
// state kept in the text carries over from one pass to the next.
bool RGX_TextBase::LayOutText()
{
    RGX_LayoutPass pass(*this);
    return pass.Run();
}

// Resets what has to survive from pass to pass within one request, above all the auto-size bounds.
// Start() leaves these alone, apart from counting the pass, so calling this between two passes of
// a request would restart the size search.
void RGX_TextBase::ResetLayoutRequest()
{
    m_layoutPassCount = 0;
    // std::clamp needs its lower bound not to exceed its upper one, hence the inner max: with a
    // minimum of 18 and a maximum of 10, the size becomes 18.
    if (m_enableAutoSizing)
        m_fontSize = std::clamp(m_fontSizeBase, m_autoSizeMinimum, std::max(m_autoSizeMinimum, m_autoSizeMaximum));
    // The bounds of the size search start at the full range. AfterLoop() raises the low one to a
    // size whose walk has come through.
    m_autoSizeHigh = m_autoSizeMaximum;
    m_autoSizeLow = m_autoSizeMinimum;
    m_autoLineSpacing = 0.0f;
    m_widthSqueezeStep = 0.0f;
    m_wrapByCharacter = false;
    m_wasTruncated = false;
}

RGX_CharacterInfo& RGX_LayoutPass::Record(int32_t index)
{
    return (*info->characterInfo)[index];
}

RGX_LineInfo& RGX_LayoutPass::Line()
{
    // Looked up at each call rather than kept, because m_currentLine can move on in the middle of
    // an element.
    return (*info->lineInfo)[t.m_currentLine];
}

// An index before the start or past the end reads as 0, the same value that ends the text, so
// looking ahead or behind needs no range check.
int32_t RGX_LayoutPass::Code(int32_t index) const
{
    return index >= 0 && index < buffer->Length() ? (*buffer)[index].unicode : 0;
}

bool RGX_LayoutPass::Run()
{
    // Tested before anything is cleared: without a usable font the text info stays as it was.
    if (!Alive(t.m_fontAsset) || t.m_fontAsset->m_characterByCodePoint == nullptr)
    {
        ZorvaEngine::Debug::LogWarning(
            Tarvik::String::New("The text object " + std::to_string(t.GetInstanceID()) +
                                " has no font asset with a character table: its mesh is not generated."),
            &t);
        return false;
    }
    // Cleared before the empty test, so an empty text does not keep the records of its former
    // content. A text that has no info yet gets one further down, only once there is something to
    // lay out.
    if (t.m_textInfo != nullptr)
        t.m_textInfo->Clear();
    buffer = t.m_parseBuffer;
    // A leading 0 counts as empty even in a long buffer, since 0 ends the text wherever it stands.
    if (buffer == nullptr || buffer->Length() == 0 || (*buffer)[0].unicode == 0)
    {
        // An empty text still drops its geometry, zeroes its preferred size and raises the change
        // event, so listeners hear of it although no vertex pass follows.
        t.ClearLayoutGeometry(RGX_TextBase::LayoutClear::EmptyText);
        t.m_preferredWidth = 0.0f;
        t.m_preferredHeight = 0.0f;
        RGX_EventHub::RaiseTextChanged(&t);
        return false;
    }
    if (t.m_textInfo == nullptr)
        t.m_textInfo = Tarvik::New<RGX_TextInfo>(&t);
    info = t.m_textInfo;
    if (!Start())
        return false;

    // Element() takes i by reference and may move it: forward to the end of a tag, or back to one
    // before a dropped element. The increment then lands on the next entry to read.
    for (int32_t i = 0; i < buffer->Length() && (*buffer)[i].unicode != 0; ++i)
    {
        const Flow flow = Element(i);
        // End leaves at once, without the size decision in AfterLoop(). Stop only cuts the walk
        // short, and AfterLoop() still runs.
        if (flow == Flow::End)
            return false;
        if (flow == Flow::Stop)
            break;
    }
    return AfterLoop() == Flow::Go;
}

// Puts back the state that markup and the previous walk changed in the text. The order matters in
// places: the stacks take their defaults from values set just above them, and the wrap states are
// saved last.
bool RGX_LayoutPass::Start()
{
    RGX_TextBase& s = t;
    s.m_activeFontAsset = s.m_fontAsset;
    s.m_activeMaterial = s.m_sharedMaterial;
    s.m_activeMaterialIndex = 0;
    MaterialReference main;
    main.fontAsset = s.m_fontAsset;
    main.material = s.m_sharedMaterial;
    main.padding = s.m_padding;
    s.m_materialReferenceStack.SetDefault(main);
    s.m_activeSpriteAsset = s.m_spriteAsset;
    if (Alive(s.m_spriteAnimator))
        s.m_spriteAnimator->StopAnimations();

    // baseScale is measured with the text's own font and size, before markup can switch either.
    // AfterLoop() hands it to the text as m_layoutBaseScale.
    const FaceInfo face = FaceOf(s.m_fontAsset);
    baseScale = ScaleAt(face, s.m_fontSize) * s.FontScaleFactor();
    s.m_fontScale = baseScale;
    s.m_scriptScale = 1.0f;
    s.m_activeFontSize = s.m_fontSize;
    s.m_pointSizeStack.SetDefault(s.m_fontSize);
    s.m_activeFontStyle = s.m_fontStyle;
    s.m_styleNesting.Clear();
    // A bold base style overrides the weight set on the text, and the weight stack then starts
    // from the same value.
    s.m_activeFontWeight = HasStyle(s.m_fontStyle, RGX_FontStyles::Bold) ? 700 : s.m_fontWeight;
    s.m_weightStack.SetDefault(s.m_activeFontWeight);
    s.m_currentAlignment = s.m_textAlignment;
    s.m_alignmentStack.SetDefault(s.m_textAlignment);
    s.m_baselineShift = 0.0f;
    s.m_baselineShiftStack.Clear();

    s.m_fontColor32 = ZorvaEngine::Color32::ImplicitFromColor(s.m_fontColor);
    s.m_markupColor = s.m_underlineColor = s.m_strikethroughColor = s.m_fontColor32;
    s.m_markupColorStack.SetDefault(s.m_fontColor32);
    s.m_underlineColors.SetDefault(s.m_fontColor32);
    s.m_strikethroughColors.SetDefault(s.m_fontColor32);
    s.m_highlightColors.SetDefault(s.m_fontColor32);
    s.m_colorGradientTagPreset = nullptr;
    s.m_gradientStack.SetDefault(nullptr);
    s.m_actionIdStack.Clear();
    s.m_hasGlyphTransform = false;

    s.m_baselineDrop = 0.0f;
    s.m_fixedLineHeight = RGX_TextBase::kUnsetLineHeight;
    // The part of the line height that ascent and descent do not cover, in unscaled font units.
    // Line height 120, ascent 90 and descent -20 leave 120 - 110 = 10.
    lineGap = face.m_LineHeight - (face.m_AscentLine - face.m_DescentLine);
    s.m_extraCharSpacing = 0.0f;
    s.m_fixedAdvance = 0.0f;
    s.m_penX = 0.0f;
    s.m_firstLineIndent = 0.0f;
    s.m_blockIndent = 0.0f;
    s.m_blockIndentStack.SetDefault(0.0f);
    s.m_markupSuspended = false;

    s.m_laidOutCount = 0;
    s.m_lineFirstChar = s.m_lineFirstVisibleChar = s.m_lineLastChar = s.m_lineLastVisibleChar = 0;
    // The extremes start at the wrong ends on purpose: the first element's ascender and descender
    // replace them through max and min. The text extents below work the same way.
    s.m_lineAscender = RGX_TextBase::kLargeNegativeFloat;
    s.m_lineDescender = RGX_TextBase::kLargePositiveFloat;
    s.m_currentLine = 0;
    s.m_lineVisibleCount = 0;
    s.m_pageIndex = 0;
    s.m_firstOverflowCharacterIndex = -1;
    // m_pageToDisplay counts from 1, the index from 0. Page 5 of 3 gives index 2, and without a
    // page array the index is 0.
    const int32_t pages = info->pageInfo == nullptr ? 1 : std::max(info->pageInfo->Length(), 1);
    displayedPageIndex = std::clamp(s.m_pageToDisplay - 1, 0, pages - 1);

    s.m_marginLeft = 0.0f;
    s.m_marginRight = 0.0f;
    // -1 stands for no width of its own. Element() compares with exactly this value before it lets
    // m_width narrow the line.
    s.m_width = -1.0f;
    s.m_textExtents.min = RGX_TextBase::kLargePositiveVector;
    s.m_textExtents.max = RGX_TextBase::kLargeNegativeVector;
    info->ClearLineInfo();
    s.m_textAscender = s.m_largestCapHeight = s.m_textDescender = 0.0f;
    s.m_startsNewPage = false;
    s.m_noBreak = false;
    // Saved only after all the resets above, so going back to either state before a real break
    // point has been recorded returns to a clean start of the text.
    s.SaveWrapState(s.m_lastBreakState, -1, -1);
    s.SaveWrapState(s.m_lineStartState, -1, -1);
    ++s.m_layoutPassCount;
    return true;
}

// Lays out one buffer entry, or one whole tag. i counts buffer entries and m_laidOutCount counts
// records; the two drift apart because a tag takes several entries but at most one record. The
// count goes up only for an element that reaches the end or belongs to the hidden prefix.
RGX_LayoutPass::Flow RGX_LayoutPass::Element(int32_t& i)
{
    RGX_TextBase& s = t;
    uint32_t c = uint32_t((*buffer)[i].unicode);

    // 1. Tags.
    const int32_t first = i;
    bool fromRecord = true;
    if (c == '<' && s.m_markupEnabled)
    {
        // Raised only while a tag is parsed. Each way on from here has to lower it again, the
        // early returns included.
        s.m_isLayoutParsing = true;
        s.m_elementKind = 0;
        int32_t end = i;
        // When parsing fails, i stays put and the '<' is laid out as an ordinary character.
        if (s.ParseMarkupTag(buffer, i + 1, end))
        {
            i = end;
            fromRecord = false;
            // Kind 0 after a parsed tag means that it only changed state: it has no record, so the
            // walk moves on without counting. A sprite tag sets another kind and falls through to
            // be laid out.
            if (s.m_elementKind == 0)
            {
                s.m_isLayoutParsing = false;
                return Flow::Next;
            }
        }
    }
    // Elements past the prepared records have none to read (the set-up pass saw a different buffer).
    if (s.m_laidOutCount >= s.m_sizedCharacterCount || s.m_laidOutCount >= info->characterInfo->Length())
    {
        s.m_isLayoutParsing = false;
        return Flow::Stop;
    }
    RGX_CharacterInfo& record = Record(s.m_laidOutCount);
    if (fromRecord)
    {
        // Only for elements that did not come from a tag: after a sprite tag, the kind, material
        // and font set during parsing have to stand.
        s.m_elementKind = record.elementType == RGX_TextElementType::Sprite ? 1 : 0;
        s.m_activeMaterialIndex = record.materialReferenceIndex;
        s.m_activeFontAsset = record.fontAsset;
    }
    isSprite = s.m_elementKind == 1;

    // 2.
    const int32_t savedMaterialIndex = s.m_activeMaterialIndex;
    const bool alternate = record.alternateTypeface;
    s.m_isLayoutParsing = false;

    // 3. Hidden prefix.
    if (s.m_laidOutCount < s.m_firstVisibleCharacter)
    {
        // A character before m_firstVisibleCharacter still uses up its record, so later indices
        // stay in step, but it becomes a zero-width space and neither moves the pen nor gets a
        // quad.
        record.visible = false;
        record.character = 0x200B;
        // Not left to an earlier layout's values, which later steps read back.
        record.lineNumber = s.m_currentLine;
        record.pageNumber = s.m_pageIndex;
        ++s.m_laidOutCount;
        return Flow::Next;
    }

    // 4. Case styles.
    smallCapsFactor = 1.0f;
    // Upper case wins over lower case, and lower case over small caps. Only the code changes here;
    // the glyph comes from the record's textElement.
    if (!isSprite)
    {
        if (HasStyle(s.m_activeFontStyle, RGX_FontStyles::UpperCase))
            c = IsLower(c) ? ToUpper(c) : c;
        else if (HasStyle(s.m_activeFontStyle, RGX_FontStyles::LowerCase))
            c = IsUpper(c) ? ToLower(c) : c;
        else if (HasStyle(s.m_activeFontStyle, RGX_FontStyles::SmallCaps) && IsLower(c))
        {
            c = ToUpper(c);
            // Only letters that were lower case shrink. In "Ab" the A keeps its full size and the
            // b becomes a B at 80 percent.
            smallCapsFactor = 0.8f;
        }
    }

    // 5. Element and scale.
    if (!TakeElement(record, c, savedMaterialIndex))
    {
        // The next element has now moved to index first and to the current record. Setting i to
        // first - 1 makes the loop's increment return there, and the count stays as it is.
        DropElement(first, i);
        i = first - 1;
        return Flow::Next;
    }

    // 6.
    record.character = char16_t(c);
    record.pointSize = s.m_activeFontSize;
    record.color = s.m_markupColor;
    record.underlineColor = s.m_underlineColor;
    record.strikethroughColor = s.m_strikethroughColor;
    record.highlightColor = s.m_highlightColor;
    record.style = RGX_FontStyles(s.m_activeFontStyle);

    // 7. to 15.
    widthFactor = 1.0f - s.m_widthSqueezeStep;
    // Has to run before PlaceQuad() and Advance(), which both read the pair and spacing
    // adjustments it leaves in the pass.
    Kerning();
    // A soft hyphen is placed at scale 0, so its quad has no area and its glyph adds no width,
    // while record.scale keeps the real scale.
    placementScale = c == 0xAD ? 0.0f : elementScale;
    PlaceQuad(record, c, alternate);
    VerticalExtent(record);

    // 16. Visibility.
    record.visible = false;
    // Tab, no-break space and figure space show nothing but take the visible path, so the width
    // test sees them. Other white space skips that test and so cannot overflow a line by itself.
    const bool spaceLike = c == 9 || c == 0xA0 || c == 0x2007;
    if (!spaceLike && (c == 0x200B || IsWhiteSpace(c)) && !isSprite)
    {
        if (c == 10 || (IsSeparator(c) && c != 0xAD && c != 0x200B && c != 0x2060))
        {
            ++Line().spaceCount;
            ++info->spaceCount;
        }
    }
    else
    {
        record.visible = true;
        // The small addition absorbs rounding, so text that fits exactly is not pushed out. With
        // an inner width of 200 and margins of 10 each the limit is 180.0001; an m_width of 150
        // lowers it to 150.
        areaLimitWidth = s.m_innerWidth + 0.0001f - s.m_marginLeft - s.m_marginRight;
        if (s.m_width != -1.0f)
            areaLimitWidth = std::min(areaLimitWidth, s.m_width);
        Line().marginLeft = s.m_marginLeft;
        // Has to come before the vertices are stored. Any answer but Go abandons this element, and
        // i may have been moved by then.
        const Flow width = LineWidthTest(i);
        if (width != Flow::Go)
            return width;
        if (spaceLike)
        {
            // The width test is over, so the record goes back to hidden. It still moves the line's
            // last visible index, but is not added to the line's visible count.
            record.visible = false;
            s.m_lineLastVisibleChar = s.m_laidOutCount;
            ++Line().spaceCount;
            ++info->spaceCount;
            if (c == 0xA0)
                ++Line().controlCharacterCount;
        }
        else
        {
            // The override affects only the vertices; record.color keeps the markup color.
            const ZorvaEngine::Color32 color = s.m_overrideHtmlColors ? s.m_fontColor32 : s.m_markupColor;
            if (isSprite)
                s.StoreSpriteVertices(color);
            else
                s.StoreGlyphVertices(padding, stylePadding, color);
        }
        // A soft hyphen is left out, so it neither opens the visible part of a line nor counts
        // towards it.
        if (record.visible && c != 0xAD)
        {
            if (lineStart)
            {
                s.m_lineFirstVisibleChar = s.m_laidOutCount;
                lineStart = false;
            }
            ++s.m_lineVisibleCount;
            s.m_lineLastVisibleChar = s.m_laidOutCount;
        }
    }

    // 17. Line lift.
    LiftLine();

    // 18.
    record.lineNumber = s.m_currentLine;
    record.pageNumber = s.m_pageIndex;
    // Each element rewrites the alignment of its whole line, so the last one decides. Line feed,
    // carriage return and ellipsis do so only where the line's character count is 1, and otherwise
    // leave the choice made by the text before them.
    if ((c != 10 && c != 13 && c != 0x2026) || Line().characterCount == 1)
        Line().alignment = s.m_currentAlignment;

    // 19. Vertical fit.
    const Flow fit = VerticalFit(i, c);
    if (fit != Flow::Go)
        return fit;

    // 20. and 21.
    Advance(c);
    // Stored before a carriage return sends the pen back, so the record keeps the position its own
    // advance reached.
    record.xAdvance = s.m_penX;
    if (c == 13)
        s.m_penX = s.m_blockIndent;

    // 22. Line end.
    if (c == 10 || s.m_laidOutCount == s.m_sizedCharacterCount - 1)
    {
        // Next also skips the extents, the page record, the break point and the count below.
        if (LineEnd(i, c) == Flow::Next)
            return Flow::Next;
    }

    // 23. Extents.
    if (record.visible)
    {
        // Hidden elements do not count, so trailing spaces do not widen the extents.
        s.m_textExtents.min.x = std::min(s.m_textExtents.min.x, record.bottomLeft.x);
        s.m_textExtents.min.y = std::min(s.m_textExtents.min.y, record.bottomLeft.y);
        s.m_textExtents.max.x = std::max(s.m_textExtents.max.x, record.topRight.x);
        s.m_textExtents.max.y = std::max(s.m_textExtents.max.y, record.topRight.y);
    }

    // 24. Pages.
    if (s.m_overflow == kPage && c != 13)
    {
        const int32_t page = s.m_pageIndex;
        if (info->pageInfo == nullptr || info->pageInfo->Length() < page + 1)
        {
            // The array has a fixed length, so growing means a new one with the old pages copied
            // over. The page record is fetched only afterwards, so that it refers to the new
            // array.
            auto* pages = Tarvik::Array<RGX_PageInfo>::New(RGX_TextBase::BlockLength(page + 1));
            const int32_t kept = info->pageInfo == nullptr ? 0 : info->pageInfo->Length();
            for (int32_t p = 0; p < kept; ++p)
                (*pages)[p] = (*info->pageInfo)[p];
            info->pageInfo = pages;
        }
        RGX_PageInfo& pageRecord = (*info->pageInfo)[page];
        const int32_t count = s.m_laidOutCount;
        const bool firstOfPage = (page == 0 && count == 0) || (count > 0 && page != Record(count - 1).pageNumber);
        // A page's descender starts over where the page starts, not from an earlier layout's pages.
        pageRecord.descender = firstOfPage ? elementDescender : std::min(pageRecord.descender, elementDescender);
        pageRecord.ascender = pageAscender;
        // A page begins where the previous record has another page number. If record 39 is on page
        // 1 and record 40 on page 2, page 1 ends at 39 and page 2 starts at 40.
        if (page == 0 && count == 0)
            pageRecord.firstCharacterIndex = count;
        else if (count > 0 && page != Record(count - 1).pageNumber)
        {
            (*info->pageInfo)[Record(count - 1).pageNumber].lastCharacterIndex = count - 1;
            pageRecord.firstCharacterIndex = count;
        }
        else if (count == s.m_sizedCharacterCount - 1)
            pageRecord.lastCharacterIndex = count;
    }

    // 25. and 26.
    BreakPoint(i, c);
    // Last of all, because the steps above, BreakPoint() included, take m_laidOutCount as the
    // index of this element.
    ++s.m_laidOutCount;
    return Flow::Go;
}

// Resolves the glyph, material and scale of the element. It returns false when there is no glyph,
// before anything is written to the record, and the caller then drops the element. After true,
// m_lastTextElement and its glyph are not null, which the placing steps rely on.
bool RGX_LayoutPass::TakeElement(RGX_CharacterInfo& record, uint32_t& c, int32_t savedMaterialIndex)
{
    RGX_TextBase& s = t;
    if (!isSprite)
    {
        s.m_lastTextElement = record.textElement;
        if (s.m_lastTextElement == nullptr || s.m_lastTextElement->get_glyph() == nullptr)
            return false;
        s.m_activeFontAsset = record.fontAsset;
        s.m_activeMaterial = record.material;
        s.m_activeMaterialIndex = record.materialReferenceIndex;
        s.m_fontScale =
            smallCapsFactor * ScaleAt(FaceOf(s.m_activeFontAsset), s.m_activeFontSize) * s.FontScaleFactor();
        const Glyph* glyph = s.m_lastTextElement->get_glyph();
        elementScale = s.m_fontScale * s.m_scriptScale * s.m_lastTextElement->get_scale() * glyph->m_Scale;
        record.elementType = RGX_TextElementType::Character;
        record.scale = elementScale;
        // Material 0 is the text's own; any other index takes the padding of its sub-mesh.
        padding = s.m_activeMaterialIndex == 0 ? s.m_padding : s.SubMeshPadding(s.m_activeMaterialIndex);
        return true;
    }

    s.m_activeSpriteAsset = record.spriteAsset;
    s.m_markupSpriteIndex = record.spriteIndex;
    s.m_lastTextElement = nullptr;
    // A dead asset, a missing table or an index out of range all leave m_lastTextElement null, so
    // the sprite is dropped rather than read out of bounds.
    if (Alive(s.m_activeSpriteAsset))
    {
        Tarvik::List<RGX_SpriteEntry*>* table = s.m_activeSpriteAsset->get_spriteCharacterTable();
        if (table != nullptr && record.spriteIndex >= 0 && record.spriteIndex < table->Count())
            s.m_lastTextElement = (*table)[record.spriteIndex];
    }
    if (s.m_lastTextElement == nullptr || s.m_lastTextElement->get_glyph() == nullptr)
        return false;
    // A sprite from a tag still carries the tag's '<' and gets a private-use code instead: index 5
    // becomes 0xE005. A sprite that stands for a character keeps its code and is tinted white.
    if (c == '<')
        c = 0xE000 + uint32_t(record.spriteIndex);
    else
        s.m_spriteTint = RGX_TextBase::kWhite;
    const FaceInfo face = FaceOf(s.m_activeFontAsset);
    const float f = ScaleAt(face, s.m_activeFontSize) * s.FontScaleFactor();
    const Glyph* glyph = s.m_lastTextElement->get_glyph();
    const float height = glyph->m_Metrics.m_Height;
    // Scales the sprite so that its height matches the font's ascent. With f 0.5, ascent 80,
    // height 40 and both glyph factors 1, the scale is 0.5 * 2 = 1 and the sprite is 40 high, just
    // as 80 * 0.5. A height of 0 would divide by zero, so it gives 0.
    elementScale =
        height == 0.0f ? 0.0f : f * (face.m_AscentLine / height * s.m_lastTextElement->get_scale() * glyph->m_Scale);
    record.elementType = RGX_TextElementType::Sprite;
    // The font's scale, not the sprite's: VerticalExtent() reads it back, so a sprite takes up the
    // vertical extent of the surrounding font.
    record.scale = f;
    record.spriteAsset = s.m_activeSpriteAsset;
    record.fontAsset = s.m_activeFontAsset;
    record.materialReferenceIndex = s.m_activeMaterialIndex;
    s.m_activeMaterialIndex = savedMaterialIndex;
    padding = 0.0f;
    return true;
}

void RGX_LayoutPass::DropElement(int32_t first, int32_t last)
{
    RGX_TextBase& s = t;
    Tarvik::Array<RGX_CharacterInfo>& records = *info->characterInfo;
    const int32_t lastRecord = std::min(s.m_sizedCharacterCount, records.Length()) - 1;
    // The records after the dropped one move down by one, and the character count shrinks to
    // match.
    for (int32_t k = s.m_laidOutCount; k < lastRecord; ++k)
        records[k] = records[k + 1];
    s.m_sizedCharacterCount = std::max(s.m_sizedCharacterCount - 1, 0);
    // The buffer loses the element's entries (a sprite tag's all), so every later pass skips it too; the
    // freed entries at the end are 0 and keep ending the text.
    const int32_t length = buffer->Length();
    const int32_t n = last - first + 1;
    // With length 10, first 3 and last 5, n is 3: entries 6 to 9 move to 3 to 6, and 7 to 9 become
    // 0.
    for (int32_t k = first; k + n < length; ++k)
        (*buffer)[k] = (*buffer)[k + n];
    for (int32_t k = std::max(first, length - n); k < length; ++k)
        (*buffer)[k] = RGX_UnicodeChar{0, 0, 0};
}

// Looks up two pairs, this glyph with the next and the previous with this one, and adds up the
// part each assigns to this glyph. The defaults are set first, so the early returns leave valid
// values.
void RGX_LayoutPass::Kerning()
{
    RGX_TextBase& s = t;
    pairAdjustment = RGX_GlyphValueRecord{};
    spacingAdjustment = s.m_characterSpacing;
    if (!s.m_useKerning || !Alive(s.m_activeFontAsset) || s.m_activeFontAsset->m_pairAdjustmentTable == nullptr)
        return;
    auto* lookup = s.m_activeFontAsset->m_pairAdjustmentTable->m_recordLookup;
    if (lookup == nullptr)
        return;
    const uint32_t g = s.m_lastTextElement->get_glyphIndex();
    const int32_t count = s.m_laidOutCount;
    RGX_PairAdjustment* pair = nullptr;
    if (count < s.m_sizedCharacterCount - 1 && Record(count + 1).textElement != nullptr)
    {
        // The second glyph of the pair sits in the high 32 bits and the first in the low ones:
        // glyph 10 followed by 20 gives (20 << 32) | 10. The lookup below builds its key in the
        // same order with this glyph second.
        const uint64_t key = (uint64_t(Record(count + 1).textElement->get_glyphIndex()) << 32) | g;
        if (lookup->TryGetValue(key, pair) && pair != nullptr)
        {
            pairAdjustment = pair->m_First.m_GlyphValueRecord;
            // Such a pair switches off the character spacing for this element, whichever side of
            // the pair it is on.
            if (pair->m_Flags & 0x100)
                spacingAdjustment = 0.0f;
        }
    }
    if (count >= 1 && Record(count - 1).textElement != nullptr)
    {
        const uint64_t key = (uint64_t(g) << 32) | Record(count - 1).textElement->get_glyphIndex();
        if (lookup->TryGetValue(key, pair) && pair != nullptr)
        {
            pairAdjustment = pairAdjustment + pair->m_Second.m_GlyphValueRecord;
            if (pair->m_Flags & 0x100)
                spacingAdjustment = 0.0f;
        }
    }
}

void RGX_LayoutPass::PlaceQuad(RGX_CharacterInfo& record, uint32_t c, bool alternate)
{
    RGX_TextBase& s = t;
    RGX_FontAsset* font = s.m_activeFontAsset;
    const float normalSpacing = Alive(font) ? font->m_regularSpacingOffset : 0.0f;
    const auto& m = s.m_lastTextElement->get_glyph()->m_Metrics;
    const float ps = placementScale;
    const float w = widthFactor;

    // 9. Right to left: the pen moves before the glyph.
    if (s.m_isRightToLeftText)
    {
        s.m_penX -= (s.m_extraCharSpacing + ps * (s.m_wordSpacing + spacingAdjustment +
                                                  boldAdvanceFactor * m.m_HorizontalAdvance + normalSpacing)) *
                    w;
        if (c == 0x200B || IsWhiteSpace(c))
            s.m_penX -= ps * s.m_wordSpacing;
    }
    // 10. Monospace.
    monoShift = 0.0f;
    if (s.m_fixedAdvance != 0.0f)
    {
        // Centers the glyph in its fixed cell. With a cell of 20, scale 1, width 10 and bearing 2
        // the shift is 10 - 7 = 3, so the glyph spans 5 to 15. Advance() subtracts the shift
        // again, so the pen moves 20 in total.
        monoShift = w * (s.m_fixedAdvance * 0.5f - ps * (m.m_Width * 0.5f + m.m_HorizontalBearingX));
        s.m_penX += monoShift;
    }
    // 11. Style padding and synthetic bold.
    float styleWeight = Alive(font) ? font->m_regularWeight : 0.0f;
    boldAdvanceFactor = 1.0f;
    // Sprites and records marked alternateTypeface get neither the thickened weight nor the slant.
    const bool synthetic = !isSprite && !alternate;
    if (synthetic && HasStyle(s.m_activeFontStyle, RGX_FontStyles::Bold) && Alive(font))
    {
        styleWeight = font->m_boldWeight;
        // m_boldSpacing is a percentage: 7 makes the advance 1.07 times as wide.
        boldAdvanceFactor = 1.0f + font->m_boldSpacing * 0.01f;
    }
    stylePadding = 0.0f;
    if (Alive(s.m_activeMaterial) && s.m_activeMaterial->HasProperty(RGX_ShaderProps::PropSpread))
    {
        const float g = s.m_activeMaterial->GetFloat(RGX_ShaderProps::PropSpread);
        stylePadding = g * (styleWeight * 0.25f) * s.m_activeMaterial->GetFloat(RGX_ShaderProps::PropRatioFace);
        // Both paddings together may not exceed the spread. With spread 10, style padding 5 and
        // padding 7, padding drops to 5. The reduced value is also the one passed on with the
        // vertices, so quad and texture area agree.
        if (padding + stylePadding > g)
            padding = g - stylePadding;
    }

    // 12. Corners.
    const FaceInfo face = FaceOf(font);
    const float p = padding;
    const float q = stylePadding;
    const float b = face.m_Baseline * s.m_fontScale * s.m_scriptScale * face.m_Scale;
    // Padding widens the quad on all sides, style padding only left and right. With the pen at
    // 100, scale 0.5, bearing 4, width 20, padding 2 and no style padding, the quad runs from 101
    // to 113 around a glyph from 102 to 112.
    ZorvaEngine::Vector3 topLeft{s.m_penX + w * ps * (pairAdjustment.m_XPlacement + m.m_HorizontalBearingX - p - q),
                                 b + ps * (p + m.m_HorizontalBearingY + pairAdjustment.m_YPlacement) -
                                     s.m_baselineDrop + s.m_baselineShift,
                                 0.0f};
    ZorvaEngine::Vector3 bottomLeft{topLeft.x, topLeft.y - ps * (m.m_Height + 2 * p), 0.0f};
    ZorvaEngine::Vector3 topRight{topLeft.x + w * ps * (m.m_Width + 2 * p + 2 * q), topLeft.y, 0.0f};
    ZorvaEngine::Vector3 bottomRight{topRight.x, bottomLeft.y, 0.0f};
    if (synthetic && HasStyle(s.m_activeFontStyle, RGX_FontStyles::Italic) && Alive(font))
    {
        // The shift grows with the height above the baseline, so points on the baseline stay put.
        // Slant 35, scale 1, bearing 30 and height 40 without padding move the top by 10.5 and the
        // bottom by -3.5.
        const float slant = float(font->m_italicSlant) * 0.01f;
        const float top = slant * ps * (m.m_HorizontalBearingY + p + q);
        const float bottom = slant * ps * (m.m_HorizontalBearingY - m.m_Height - p - q);
        topLeft.x += top;
        topRight.x += top;
        bottomLeft.x += bottom;
        bottomRight.x += bottom;
    }
    if (s.m_hasGlyphTransform)
    {
        // The center is taken before the loop changes any corner; the transform then turns and
        // scales the quad about that point instead of about the origin.
        const ZorvaEngine::Vector3 mid = (topRight + bottomLeft) * 0.5f;
        for (ZorvaEngine::Vector3* k : {&topLeft, &topRight, &bottomLeft, &bottomRight})
            *k = s.m_glyphTransform.MultiplyPoint3x4(*k - mid) + mid;
    }

    // 13.
    record.bottomLeft = bottomLeft;
    record.topLeft = topLeft;
    record.topRight = topRight;
    record.bottomRight = bottomRight;
    record.origin = s.m_penX;
    record.baseLine = b - s.m_baselineDrop + s.m_baselineShift;
    // A quad without height (a soft hyphen) has no aspect to speak of.
    const float height = topLeft.y - bottomLeft.y;
    record.aspectRatio = height == 0.0f ? 0.0f : (topRight.x - bottomLeft.x) / height;
}

void RGX_LayoutPass::VerticalExtent(RGX_CharacterInfo& record)
{
    RGX_TextBase& s = t;
    const FaceInfo face = FaceOf(s.m_activeFontAsset);
    // Dividing out the small caps factor gives small capitals the extent of full-size text: 0.4 /
    // 0.8 = 0.5. Otherwise they would make their line lower.
    const float e = isSprite ? record.scale : placementScale / smallCapsFactor;
    float a = face.m_AscentLine * e + s.m_baselineShift;
    float d = face.m_DescentLine * e + s.m_baselineShift;
    // The record's values are lowered by the baseline drop, while the line extremes below stay
    // relative to the line's own baseline.
    record.ascender = a - s.m_baselineDrop;
    record.descender = d - s.m_baselineDrop;
    s.m_lineAscender = std::max(s.m_lineAscender, a);
    s.m_lineDescender = std::min(s.m_lineDescender, d);
    if ((HasStyle(s.m_activeFontStyle, RGX_FontStyles::Superscript) ||
         HasStyle(s.m_activeFontStyle, RGX_FontStyles::Subscript)) &&
        face.m_SubscriptSize != 0.0f)
    {
        // Scales a superscript or subscript back up to full size, so the line keeps room for
        // normal text: an ascender of 20 above the shift at script size 0.5 counts as 40. The
        // element itself reports the line's extremes from before this widening.
        const float scriptAscender = (a - s.m_baselineShift) / face.m_SubscriptSize;
        const float scriptDescender = (d - s.m_baselineShift) / face.m_SubscriptSize;
        a = s.m_lineAscender;
        d = s.m_lineDescender;
        s.m_lineAscender = std::max(s.m_lineAscender, scriptAscender);
        s.m_lineDescender = std::min(s.m_lineDescender, scriptDescender);
    }
    elementAscender = a;
    elementDescender = d;

    // 15. Top of the text and of the page.
    if (s.m_currentLine == 0 || s.m_startsNewPage)
    {
        s.m_textAscender = std::max(s.m_textAscender, a);
        s.m_largestCapHeight = std::max(s.m_largestCapHeight, placementScale * face.m_CapLine / smallCapsFactor);
    }
    // Only lines that have not moved down yet count towards the top of the page.
    if (s.m_baselineDrop == 0.0f)
        pageAscender = std::max(pageAscender, a);
}

void RGX_LayoutPass::Advance(uint32_t c)
{
    RGX_TextBase& s = t;
    RGX_FontAsset* font = s.m_activeFontAsset;
    const float normalSpacing = Alive(font) ? font->m_regularSpacingOffset : 0.0f;
    const float ps = placementScale;
    const float w = widthFactor;
    const float advance = s.m_lastTextElement->get_glyph()->m_Metrics.m_HorizontalAdvance;
    const bool space = c == 0x200B || IsWhiteSpace(c);
    if (c == 9)
    {
        const float step = ps * FaceOf(font).m_TabWidth * (Alive(font) ? float(font->m_tabMultiple) : 0.0f);
        // A face without a tab width has no stops: the tab stays where it is.
        if (step > 0.0f)
        {
            // With stops every 40, a pen at 50 goes to 80. A pen exactly on 80 finds its own
            // position as the stop and moves on to 120, so a tab has a width even there.
            const float stop = step * std::ceil(s.m_penX / step);
            s.m_penX = s.m_penX < stop ? stop : s.m_penX + step;
        }
        return;
    }
    if (s.m_fixedAdvance != 0.0f)
        s.m_penX +=
            w * (s.m_extraCharSpacing + s.m_fixedAdvance - monoShift + ps * (spacingAdjustment + normalSpacing));
    else if (s.m_isRightToLeftText)
    {
        // PlaceQuad() already moved the pen by the glyph's width and by the word spacing, so only
        // the pair's own advance is left, and the return skips the word spacing below.
        s.m_penX -= ps * pairAdjustment.m_XAdvance;
        return;
    }
    else
    {
        // A transform that stretches the glyph sideways stretches its advance by the same factor.
        const float x = s.m_hasGlyphTransform ? s.m_glyphTransform.get_lossyScale().x : 1.0f;
        s.m_penX += w * (s.m_extraCharSpacing + ps * (spacingAdjustment + boldAdvanceFactor * x * advance +
                                                      normalSpacing + pairAdjustment.m_XAdvance));
    }
    if (space)
        s.m_penX += ps * s.m_wordSpacing;
}

RGX_LayoutPass::Flow RGX_LayoutPass::AfterLoop()
{
    RGX_TextBase& s = t;
    // Tries a larger size while the bounds are still more than 0.051 apart and the maximum is not
    // reached. Text that had to wrap by character is left at its size.
    if (!s.m_wrapByCharacter && s.m_enableAutoSizing && s.m_autoSizeHigh - s.m_autoSizeLow > 0.051f &&
        s.m_fontSize < s.m_autoSizeMaximum)
    {
        s.m_autoSizeLow = s.m_fontSize;
        // Goes halfway to the upper bound, but at least 0.05, so that each step makes progress:
        // size 20 with bound 30 tries 25. The next line rounds to steps of 0.05, so 20.33 becomes
        // 20.35.
        s.m_fontSize += std::max((s.m_autoSizeHigh - s.m_fontSize) * 0.5f, 0.05f);
        s.m_fontSize = float(int32_t(std::min(s.m_fontSize, s.m_autoSizeMaximum) * 20.0f + 0.5f)) / 20.0f;
        return SizeStepEnd();
    }
    s.m_wrapByCharacter = false;
    // These are locals of the pass and would be lost with it, so the text keeps a copy.
    s.m_layoutBaseScale = baseScale;
    s.m_maxVisibleDescender = maxVisibleDescender;
    s.m_displayedPageIndex = displayedPageIndex;
    if (s.m_laidOutCount == 0)
    {
        s.ClearLayoutGeometry(RGX_TextBase::LayoutClear::NothingLaidOut);
        RGX_EventHub::RaiseTextChanged(&t);
        return Flow::End;
    }
    return Flow::Go;
}
} // namespace Zorva::Text
