// The vertex pass over a completed layout. One walk over the records: each character's line offset, mapping
// coordinates, visible limits, quad copy, record move, line extents, word and decorations, in that order.

#include "packages/text/layout/RGX_VertexPass.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_EventHub.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/layout/RGX_CharacterClasses.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zorva::Text
{
namespace
{
using ZorvaEngine::Color32;
using ZorvaEngine::Vector3;
namespace Classes = CharacterClasses;

bool CharacterHasStyle(const RGX_CharacterInfo& r, RGX_FontStyles style)
{
    return (int32_t(r.style) & int32_t(style)) != 0;
}

bool SameColor(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The four hyphen codes (hyphen-minus, soft hyphen, hyphen, no-break hyphen) join a word rather
// than end it, so "well-known" is recorded as one word.
bool IsWordCharacter(uint32_t c)
{
    return Classes::IsLetterOrDigit(c) || c == 0x2D || c == 0xAD || c == 0x2010 || c == 0x2011;
}

bool IsSpace(uint32_t c)
{
    return Classes::IsWhiteSpace(c) || c == 0x200B;
}

// Separators for the justification: below 256 only space and no-break space.
bool IsJustifySeparator(uint32_t c)
{
    return c < 256 ? (c == 32 || c == 0xA0) : Classes::IsSeparator(c);
}

// a / b, or 0 when b is 0: a line or block of no extent on an axis maps to 0 there.
float Ratio(float a, float b)
{
    return b == 0.0f ? 0.0f : a / b;
}

// The name is read after op_Implicit accepts the object; a rejected object or a null name gives an
// empty string, so the log message can be built either way.
std::string TextNameOf(ZorvaEngine::Object* object)
{
    Tarvik::String* name = ZorvaEngine::Object::op_Implicit(object) ? object->get_name() : nullptr;
    return name == nullptr ? std::string() : name->ToUtf8();
}
} // namespace

// Does no range check of its own. Callers clamp the index or derive it from the walk's position.
RGX_CharacterInfo& RGX_VertexPass::Record(int32_t i)
{
    return (*info->characterInfo)[i];
}

Vector3 RGX_VertexPass::AnchorOffset(RGX_TextBase& s)
{
    Vector3 c0{};
    Vector3 c1{};
    s.RectCorners(c0, c1);
    const Vector3 mid{(c0.x + c1.x) * 0.5f, (c0.y + c1.y) * 0.5f, (c0.z + c1.z) * 0.5f};
    const float mx = s.m_margin.x;
    const float my = s.m_margin.y;
    const float mw = s.m_margin.w;
    float ascender = s.m_textAscender;
    float descender = s.m_maxVisibleDescender;
    RGX_TextInfo* info = s.m_textInfo;
    // In overflow mode 5 the block is the displayed page, so that page's metrics replace the whole
    // text's. An index outside pageInfo keeps the whole-text values.
    if (s.m_overflow == 5 && info != nullptr && info->pageInfo != nullptr && s.m_displayedPageIndex >= 0 &&
        s.m_displayedPageIndex < info->pageInfo->Length())
    {
        ascender = (*info->pageInfo)[s.m_displayedPageIndex].ascender;
        descender = (*info->pageInfo)[s.m_displayedPageIndex].descender;
    }
    const int32_t alignment = s.m_textAlignment;
    const int32_t horizontal = alignment & 0xFF;
    // Clearing the lowest set bit must leave nothing, which admits a single horizontal flag: 8 & 7
    // is 0 and passes, 3 & 2 is 2 and gives the zero vector. A lone bit above
    // kAlignCenterGeometry, such as 64, is refused by the last test.
    if (horizontal == 0 || (horizontal & (horizontal - 1)) != 0 || horizontal > kAlignCenterGeometry)
        return Vector3{};
    // Whatever lies above the low byte must equal one vertical flag exactly; two flags together,
    // such as 256 + 512, match no case and give the zero vector.
    switch (alignment & ~0xFF)
    {
    case kAlignTop:
        return Vector3{c1.x + mx, c1.y - ascender - my, c1.z};
    case kAlignMiddle:
        // Puts the middle of the block on the middle of the rectangle. With zero margins, a
        // rectangle from 0 to 100, ascender 0 and descender -40, y is 50 - 0.5 * -40 = 70, so the
        // block spans 70 down to 30.
        return Vector3{mid.x + mx, mid.y - 0.5f * (my + ascender + descender - mw), mid.z};
    case kAlignBottom:
        return Vector3{c0.x + mx, c0.y + mw - descender, c0.z};
    case kAlignBaseline:
        return Vector3{mid.x + mx, mid.y, mid.z};
    case kAlignGeometry:
        return Vector3{mid.x + mx, mid.y - 0.5f * (my + s.m_textExtents.max.y + s.m_textExtents.min.y - mw), mid.z};
    case kAlignCapline:
        return Vector3{mid.x + mx, mid.y - 0.5f * (s.m_largestCapHeight - my - mw), mid.z};
    default:
        return Vector3{};
    }
}

// Leaves its result in the member lineOffset, which survives from one character to the next. The
// justified branch depends on that: it adds to the previous character's value, so this must run
// once for each record, in order, visible or not. An unrecognised alignment leaves the value as it
// was.
void RGX_VertexPass::LineOffset(int32_t i, const RGX_CharacterInfo& r, const RGX_LineInfo& line)
{
    const bool rtl = t.m_isRightToLeftText;
    const uint32_t c = r.character;
    switch (line.alignment & 0xFF)
    {
    case kAlignLeft:
        lineOffset = Vector3{rtl ? -line.maxAdvance : line.marginLeft, 0, 0};
        return;
    case kAlignCenter:
        // With marginLeft 0, width 200 and maxAdvance 80 the line starts at 0 + 100 - 40 = 60.
        lineOffset = Vector3{line.marginLeft + line.width * 0.5f - line.maxAdvance * 0.5f, 0, 0};
        return;
    case kAlignRight:
        lineOffset = Vector3{rtl ? line.marginLeft + line.width : line.marginLeft + line.width - line.maxAdvance, 0, 0};
        return;
    case kAlignCenterGeometry:
        // Centres what the line's extents cover instead of its advance. Extents from 4 to 84 in a
        // width of 200 give 100 - 44 = 56, which places the glyphs at 60 to 140.
        lineOffset =
            Vector3{line.marginLeft + line.width * 0.5f - (line.extents.min.x + line.extents.max.x) * 0.5f, 0, 0};
        return;
    case kAlignJustified:
    case kAlignFlush:
        break;
    default:
        return;
    }
    // Soft hyphen, zero width space and word joiner have no gap to widen, so they keep the offset
    // reached so far.
    if (c == 0xAD || c == 0x200B || c == 0x2060)
        return;
    const RGX_CharacterInfo& last = Record(std::clamp(line.lastCharacterIndex, 0, count - 1));
    // A line whose last character is a control character, such as a line break, or whose number
    // has reached m_currentLine stays at its natural spacing. Flush alignment and a line longer
    // than its width are adjusted regardless.
    const bool stretched = (!Classes::IsControl(last.character) && r.lineNumber < t.m_currentLine) ||
                           (line.alignment & 0xFF) == kAlignFlush || line.maxAdvance > line.width;
    const float start = rtl ? line.marginLeft + line.width : line.marginLeft;
    if (!stretched)
    {
        lineOffset = Vector3{start, 0, 0};
        return;
    }
    // The first character of a line gets the starting edge and no step. Whether it is a separator
    // is remembered, because the counts below must leave it out for the rest of the line.
    if (i == 0 || r.lineNumber != previousLine || i == t.m_firstVisibleCharacter)
    {
        lineOffset = Vector3{start, 0, 0};
        firstSeparator = IsJustifySeparator(c);
        return;
    }
    // The width left to distribute. It is negative when maxAdvance exceeds width in left-to-right
    // text, and the steps then pull the characters together.
    const float gap = rtl ? line.width + line.maxAdvance : line.width - line.maxAdvance;
    // Counts the separators that receive a step. For spaceCount 3, an invisible last character, no
    // control characters and no leading separator this is 3 + 0 - 1 - 0 - 0 = 2.
    int32_t spaces = line.spaceCount + (last.visible ? 1 : 0) - 1 - line.controlCharacterCount - (firstSeparator ? 1 : 0);
    // The ratio is the share of the gap spread between glyphs; the separators take the rest. With
    // no separator to widen, the glyphs take it all. For a gap of 40, ratio 0.4, 4 separators and
    // 20 glyph steps, each separator adds 40 * 0.6 / 4 = 6 and each glyph 40 * 0.4 / 20 = 0.8,
    // together 24 + 16 = 40.
    const float ratio = spaces < 1 ? 1.0f : t.m_wordWrappingRatios;
    spaces = std::max(spaces, 1);
    float step = 0.0f;
    // A tab widens like a space. The no-break space is excluded here and steps like a glyph,
    // although IsJustifySeparator accepts it.
    if (c == 9 || (c != 0xA0 && IsJustifySeparator(c)))
        step = gap * (1.0f - ratio) / float(spaces);
    else
    {
        // The first glyph of a line receives no step, so it is taken off the count, unless a
        // separator led the line and already filled that place.
        const int32_t v = line.controlCharacterCount + line.visibleCharacterCount - (firstSeparator ? 0 : 1);
        // A line of one glyph has no gap between glyphs to widen.
        if (v < 1)
            return;
        step = gap * ratio / float(v);
    }
    // Accumulates, so a character carries its own step and those of the characters before it on
    // the line.
    lineOffset.x += rtl ? -step : step;
}

// Works in three stages that must keep their order: the horizontal coordinate, the vertical one,
// then the packing that overwrites both. It compares vertex positions with the line's and block's
// extents, so it has to run before Run moves the vertices and before FinishLine moves the line.
void RGX_VertexPass::SecondCoordinates(RGX_CharacterInfo& r, const RGX_LineInfo& line)
{
    RGX_Vertex& bl = r.vertexBottomLeft;
    RGX_Vertex& tl = r.vertexTopLeft;
    RGX_Vertex& tr = r.vertexTopRight;
    RGX_Vertex& br = r.vertexBottomRight;
    const float s = std::fmod(t.m_uvLineOffset * float(r.lineNumber), 1.0f);
    const RGX_Extents& mesh = t.m_textExtents;
    const float lineWidth = line.extents.max.x - line.extents.min.x;
    const float meshWidth = mesh.max.x - mesh.min.x;
    const float lineHeight = line.extents.max.y - line.extents.min.y;
    const float meshHeight = mesh.max.y - mesh.min.y;
    // Adds the line's offset, so that aligned lines map by where they sit within the block and not
    // by their own left edge.
    auto perParagraph = [&](RGX_Vertex& v) { v.uv2.x = s + Ratio(v.position.x + lineOffset.x - mesh.min.x, meshWidth); };
    switch (t.m_horizontalMapping)
    {
    case 0:
        bl.uv2.x = tl.uv2.x = 0.0f;
        tr.uv2.x = br.uv2.x = 1.0f;
        break;
    case 1:
        for (RGX_Vertex* v : {&bl, &tl, &tr, &br})
        {
            // Middle plus justified maps across the whole paragraph even though the per-line mode
            // is chosen.
            if (t.m_textAlignment == kAlignMiddle + kAlignJustified)
                perParagraph(*v);
            else
                v->uv2.x = s + Ratio(v->position.x - line.extents.min.x, lineWidth);
        }
        break;
    case 2:
        for (RGX_Vertex* v : {&bl, &tl, &tr, &br})
            perParagraph(*v);
        break;
    // The horizontal coordinate is derived from the vertical one here, so the left corners get a
    // provisional uv2.y first. The vertical stage below then writes the final values.
    case 3:
    {
        switch (t.m_verticalMapping)
        {
        case 0:
            bl.uv2.y = 0.0f;
            tl.uv2.y = 1.0f;
            break;
        case 1:
            bl.uv2.y = s + Ratio(bl.position.y - line.extents.min.y, lineHeight);
            tl.uv2.y = s + Ratio(tl.position.y - line.extents.min.y, lineHeight);
            break;
        case 2:
            bl.uv2.y = s + Ratio(bl.position.y - mesh.min.y, meshHeight);
            tl.uv2.y = s + Ratio(tl.position.y - mesh.min.y, meshHeight);
            break;
        case 3:
            ZorvaEngine::Debug::Log(
                Tarvik::String::New("The text " + TextNameOf(&t) +
                                    " maps both texture axes to the glyph's aspect ratio: the record's own values "
                                    "are used for the vertical axis."),
                &t);
            break;
        default:
            break;
        }
        const float a = r.aspectRatio;
        // Half of what the glyph leaves free, which centres it in the 0 to 1 range. With aspect
        // 0.5 and vertical values 0 and 1, d is 0.25 and the horizontal values become 0.25 and
        // 0.75.
        const float d = (1.0f - (bl.uv2.y + tl.uv2.y) * a) * 0.5f;
        bl.uv2.x = tl.uv2.x = s + (d + bl.uv2.y * a);
        tr.uv2.x = br.uv2.x = s + (d + tl.uv2.y * a);
        break;
    }
    default:
        break;
    }
    const float ascent = line.ascender - line.descender;
    switch (t.m_verticalMapping)
    {
    case 0:
        bl.uv2.y = br.uv2.y = 0.0f;
        tl.uv2.y = tr.uv2.y = 1.0f;
        break;
    case 1:
        bl.uv2.y = br.uv2.y = Ratio(bl.position.y - line.descender, ascent);
        tl.uv2.y = tr.uv2.y = Ratio(tl.position.y - line.descender, ascent);
        break;
    case 2:
        bl.uv2.y = br.uv2.y = Ratio(bl.position.y - mesh.min.y, meshHeight);
        tl.uv2.y = tr.uv2.y = Ratio(tl.position.y - mesh.min.y, meshHeight);
        break;
    case 3:
    {
        const float a = r.aspectRatio;
        // The same centring for the other axis, using the horizontal values found above. With
        // aspect 2 and values 0 and 1, e is (1 - 0.5) * 0.5 = 0.25, so the glyph maps from 0.25 to
        // 0.75. An aspect of 0 yields 0.5 at both edges.
        const float e = (1.0f - Ratio(bl.uv2.x + tr.uv2.x, a)) * 0.5f;
        bl.uv2.y = br.uv2.y = e + Ratio(bl.uv2.x, a);
        tl.uv2.y = tr.uv2.y = e + Ratio(tr.uv2.x, a);
        break;
    }
    default:
        break;
    }
    // Kept in a member because the underline and strikethrough code reads it later. Sprites and
    // invisible characters do not come through here, so those readers then see the value of the
    // last glyph that did.
    xScale = r.scale * (1.0f - t.m_widthSqueezeStep) * scaleFactor;
    // The sign carries the bold flag beside the scale; a glyph drawn from an alternate typeface is
    // left positive. Underline takes the absolute value when it gathers its maximum.
    if (!r.alternateTypeface && CharacterHasStyle(r, RGX_FontStyles::Bold))
        xScale = -xScale;
    // The whole part of the bottom left corner is taken from both corners, which keeps the span
    // intact: 2.75 to 3.25 becomes 0.75 to 1.25. Reducing each corner separately would turn it
    // into 0.75 to 0.25.
    const float fu = std::trunc(bl.uv2.x);
    const float fv = std::trunc(bl.uv2.y);
    const float blU = bl.uv2.x - fu;
    const float blV = bl.uv2.y - fv;
    const float trU = tr.uv2.x - fu;
    const float trV = tr.uv2.y - fv;
    // Both coordinates are packed into x, which frees y for the scale. The unpacked values are
    // gone after this, so nothing that reads them may follow.
    bl.uv2 = {RGX_TextBase::PackUv(blU, blV), xScale};
    tl.uv2 = {RGX_TextBase::PackUv(blU, trV), xScale};
    tr.uv2 = {RGX_TextBase::PackUv(trU, trV), xScale};
    br.uv2 = {RGX_TextBase::PackUv(trU, blV), xScale};
}

// wordCounter holds the words completed before this character, since Run calls Words after this
// test. With a limit of 2, the separator that closes the second word still passes, and the
// characters after it fail.
bool RGX_VertexPass::WithinLimits(int32_t i, const RGX_CharacterInfo& r) const
{
    return i < t.m_maxVisibleCharacters && wordCounter < t.m_maxVisibleWords && r.lineNumber < t.m_maxVisibleLines &&
           (t.m_overflow != 5 || r.pageNumber == t.m_displayedPageIndex);
}

// Moves the record's own corners and metrics. The four vertices are not touched, because Run has
// already moved or collapsed them.
void RGX_VertexPass::MoveRecord(RGX_CharacterInfo& r, Vector3 by)
{
    r.bottomLeft = r.bottomLeft + by;
    r.topLeft = r.topLeft + by;
    r.topRight = r.topRight + by;
    r.bottomRight = r.bottomRight + by;
    r.origin += by.x;
    r.xAdvance += by.x;
    r.ascender += by.y;
    r.descender += by.y;
    r.baseLine += by.y;
}

// Must run once for each line, after all its records have moved: the heights are shifted in place,
// and the extents are read from the moved records. The caller may pass the offset of the next
// line's first character, because only y is used and lineOffset.y stays 0, so y is the same for
// the whole block.
void RGX_VertexPass::FinishLine(int32_t lineIndex, Vector3 by)
{
    if (lineIndex < 0 || lineIndex >= info->lineInfo->Length())
        return;
    RGX_LineInfo& p = (*info->lineInfo)[lineIndex];
    p.baseline += by.y;
    p.ascender += by.y;
    p.descender += by.y;
    // Keeps the lookup inside the records when a line holds an index such as -1; that one becomes
    // 0.
    const int32_t first = std::clamp(p.firstCharacterIndex, 0, count - 1);
    const int32_t last = std::clamp(p.lastVisibleCharacterIndex, 0, count - 1);
    p.extents.min = {Record(first).bottomLeft.x, p.descender};
    p.extents.max = {Record(last).topRight.x, p.ascender};
}

void RGX_VertexPass::AddWord(int32_t first, int32_t last, int32_t lineIndex)
{
    // The array must have room before the reference below is taken. It grows by one entry at a
    // time.
    if (info->wordCount + 1 > info->wordInfo->Length())
        t.ResizeWordArray(info->wordInfo->Length() + 1);
    RGX_WordInfo& word = (*info->wordInfo)[info->wordCount];
    word.textComponent = &t;
    word.firstCharacterIndex = first;
    word.lastCharacterIndex = last;
    word.characterCount = last - first + 1;
    ++info->wordCount;
    ++wordCounter;
    if (lineIndex >= 0 && lineIndex < info->lineInfo->Length())
        ++(*info->lineInfo)[lineIndex].wordCount;
}

// A small state machine over inWord and wordStart. A word opens at its first word character and is
// recorded when a character that ends it arrives, or at the last character of the text.
void RGX_VertexPass::Words(int32_t i, const RGX_CharacterInfo& r)
{
    const uint32_t c = r.character;
    if (IsWordCharacter(c))
    {
        if (!inWord)
            wordStart = i;
        inWord = true;
        if (i == count - 1)
            AddWord(wordStart, i, r.lineNumber);
    }
    else if (inWord)
    {
        // An apostrophe between two letters or digits stays inside the word, so "don't" is one
        // word, while the apostrophe in "dogs' " ends it. The index tests come first because both
        // neighbours are read.
        const bool inner = i > 0 && i < count - 1 && (c == 0x27 || c == 0x2019) &&
                           Classes::IsLetterOrDigit(Record(i - 1).character) &&
                           Classes::IsLetterOrDigit(Record(i + 1).character);
        if (!inner)
        {
            AddWord(wordStart, i - 1, r.lineNumber);
            inWord = false;
        }
    }
    else if (i == 0)
    {
        const bool punctuation = Classes::IsPunctuation(c) && c != 0x200B && !Classes::IsWhiteSpace(c);
        if (!(punctuation && count > 1))
            AddWord(wordStart, i - 1, r.lineNumber);
    }
}

// pageNumber counts from 0 and m_pageToDisplay from 1, so page 0 matches a setting of 1.
bool RGX_VertexPass::DecorationVisible(int32_t i, const RGX_CharacterInfo& r) const
{
    return i <= t.m_maxVisibleCharacters && r.lineNumber <= t.m_maxVisibleLines &&
           (t.m_overflow != 5 || r.pageNumber + 1 == t.m_pageToDisplay);
}

// Governs the start of a run, not its continuation. Line breaks, a separator in the last visible
// place and anything beyond it cannot open one, so no decoration starts on a line's trailing
// blanks.
bool RGX_VertexPass::BeginAllowed(int32_t i, const RGX_CharacterInfo& r, const RGX_LineInfo& line) const
{
    const uint32_t c = r.character;
    return DecorationVisible(i, r) && i <= line.lastVisibleCharacterIndex && c != 10 && c != 13 &&
           !(i == line.lastVisibleCharacterIndex && Classes::IsSeparator(c));
}

// Record k supplies the right edge and must already have been moved. The measurements are reset so
// that the next run starts afresh; the large baseline lets the first min replace it.
void RGX_VertexPass::CloseUnderline(int32_t k)
{
    const RGX_CharacterInfo& end = Record(k);
    t.BuildUnderlineGeometry(underline.start, Vector3{end.topRight.x, underline.baselineY, 0}, lastVertexIndex,
                             underline.startScale, end.scale, underline.maxScale, underline.xScaleMax,
                             underline.color);
    underline.active = false;
    underline.baselineY = RGX_TextBase::kLargePositiveFloat;
    underline.maxScale = 0.0f;
    underline.xScaleMax = 0.0f;
}

void RGX_VertexPass::Underline(int32_t i, const RGX_CharacterInfo& r, const RGX_LineInfo& line)
{
    if (!CharacterHasStyle(r, RGX_FontStyles::Underline))
    {
        if (underline.active)
            CloseUnderline(i - 1);
        return;
    }
    const uint32_t c = r.character;
    // Spaces are left out of the measuring, so a large space cannot thicken or lower the line.
    if (!IsSpace(c))
    {
        underline.maxScale = std::max(underline.maxScale, r.scale);
        underline.xScaleMax = std::max(underline.xScaleMax, std::fabs(xScale));
        // Without this, min would hold on to the lower baseline of an earlier page.
        if (r.pageNumber != underline.lastPage)
            underline.baselineY = RGX_TextBase::kLargePositiveFloat;
        const float offset = ZorvaEngine::Object::op_Implicit(t.m_fontAsset)
                                 ? t.m_fontAsset->m_faceMetrics.m_UnderlineOffset
                                 : 0.0f;
        // Keeps the lowest position seen, using the largest scale so far. A baseline of 10, an
        // offset of -2 and a scale of 1.5 give 7, and a smaller glyph after it on the same
        // baseline leaves 7.
        underline.baselineY = std::min(underline.baselineY, r.baseLine + offset * underline.maxScale);
        underline.lastPage = r.pageNumber;
    }
    if (!underline.active && BeginAllowed(i, r, line))
    {
        underline.startScale = r.scale;
        // Still 0 when the run opens on a space, as the measuring above skipped it; the
        // character's own scale stands in.
        if (underline.maxScale == 0.0f)
        {
            underline.maxScale = underline.startScale;
            underline.xScaleMax = xScale;
        }
        underline.start = Vector3{r.bottomLeft.x, underline.baselineY, 0};
        underline.color = r.underlineColor;
        underline.active = true;
    }
    if (!underline.active)
        return;
    if (count == 1)
        CloseUnderline(i);
    else if (i == line.lastCharacterIndex || i >= line.lastVisibleCharacterIndex)
        CloseUnderline(IsSpace(c) ? line.lastVisibleCharacterIndex : i);
    else if (!DecorationVisible(i, r))
        CloseUnderline(i - 1);
    else if (i < count - 1 && !SameColor(underline.color, Record(i + 1).underlineColor))
        CloseUnderline(i);
}

void RGX_VertexPass::CloseStrikethrough(int32_t k, float strikeOffset)
{
    const RGX_CharacterInfo& end = Record(k);
    t.BuildUnderlineGeometry(strike.start, Vector3{end.topRight.x, end.baseLine + strikeOffset * strike.scale, 0},
                             lastVertexIndex, strike.scale, strike.scale, strike.scale, xScale, strike.color);
    strike.active = false;
}

void RGX_VertexPass::Strikethrough(int32_t i, const RGX_CharacterInfo& r, const RGX_LineInfo& line)
{
    const float strikeOffset = ZorvaEngine::Object::op_Implicit(r.fontAsset)
                                   ? r.fontAsset->m_faceMetrics.m_StrikethroughOffset
                                   : 0.0f;
    if (!CharacterHasStyle(r, RGX_FontStyles::Strikethrough))
    {
        if (strike.active)
            CloseStrikethrough(i - 1, strikeOffset);
        return;
    }
    if (!strike.active && BeginAllowed(i, r, line))
    {
        strike.pointSize = r.pointSize;
        strike.scale = r.scale;
        strike.start = Vector3{r.bottomLeft.x, r.baseLine + strikeOffset * strike.scale, 0};
        strike.color = r.strikethroughColor;
        strike.baseline = r.baseLine;
        strike.active = true;
    }
    if (!strike.active)
        return;
    const uint32_t c = r.character;
    if (count == 1)
    {
        CloseStrikethrough(i, strikeOffset);
        return;
    }
    if (i == line.lastCharacterIndex)
    {
        CloseStrikethrough(IsSpace(c) ? line.lastVisibleCharacterIndex : i, strikeOffset);
        return;
    }
    if (i < count - 1)
    {
        const RGX_CharacterInfo& next = Record(i + 1);
        // The next record has not been moved yet, while strike.baseline comes from a moved one, so
        // offset.y is added before comparing. The negated test also ends the run when the
        // difference is not a number.
        if (next.pointSize != strike.pointSize || !(std::fabs(next.baseLine + offset.y - strike.baseline) < 0.0001f))
        {
            CloseStrikethrough(i <= line.lastVisibleCharacterIndex ? i : line.lastVisibleCharacterIndex,
                               strikeOffset);
            return;
        }
        // A change of font ends the run, since the strike offset belongs to the font. A missing
        // font counts as 0, so two records without one match.
        const int32_t here = ZorvaEngine::Object::op_Implicit(r.fontAsset) ? r.fontAsset->GetInstanceID() : 0;
        const int32_t there = ZorvaEngine::Object::op_Implicit(next.fontAsset) ? next.fontAsset->GetInstanceID() : 0;
        if (here != there)
        {
            CloseStrikethrough(i, strikeOffset);
            return;
        }
    }
    if (!DecorationVisible(i, r))
        CloseStrikethrough(i - 1, strikeOffset);
}

void RGX_VertexPass::Highlight(int32_t i, const RGX_CharacterInfo& r, const RGX_LineInfo& line)
{
    if (!CharacterHasStyle(r, RGX_FontStyles::Highlight))
    {
        if (highlight.active)
        {
            t.BuildHighlightGeometry(highlight.start, highlight.end, lastVertexIndex, highlight.color);
            highlight.active = false;
        }
        return;
    }
    if (!highlight.active && BeginAllowed(i, r, line))
    {
        // An inside-out box: the first min and max replace every bound with the character's own.
        highlight.start = Vector3{2147483648.0f, 2147483648.0f, 0};
        highlight.end = Vector3{-2147483648.0f, -2147483648.0f, 0};
        highlight.color = r.highlightColor;
        highlight.active = true;
    }
    if (!highlight.active)
        return;
    if (SameColor(highlight.color, r.highlightColor))
    {
        highlight.start.x = std::min(highlight.start.x, r.bottomLeft.x);
        highlight.start.y = std::min(highlight.start.y, r.descender);
        highlight.end.x = std::max(highlight.end.x, r.topRight.x);
        highlight.end.y = std::max(highlight.end.y, r.ascender);
    }
    else
    {
        // Two colours meet halfway between the old box and the new character: an end at 100 and a
        // left edge at 104 put the border at 102. The old box is emitted up to there.
        highlight.end.x = (highlight.end.x + r.bottomLeft.x) * 0.5f;
        highlight.end.y = std::max(highlight.end.y, r.ascender);
        t.BuildHighlightGeometry(Vector3{highlight.start.x, std::min(highlight.start.y, r.descender), highlight.start.z},
                                 highlight.end, lastVertexIndex, highlight.color);
        // The new box begins at that border. Its y values start as top and bottom swapped, and the
        // min and max of a following character of the same colour put them in order.
        highlight.start = highlight.end;
        highlight.end = Vector3{r.topRight.x, r.descender, 0};
        highlight.color = r.highlightColor;
    }
    // Closing at the line's end gives each line a box of its own instead of one spanning several
    // lines.
    if (count == 1 || i == line.lastCharacterIndex || i >= line.lastVisibleCharacterIndex || !DecorationVisible(i, r))
    {
        t.BuildHighlightGeometry(highlight.start, highlight.end, lastVertexIndex, highlight.color);
        highlight.active = false;
    }
}

void RGX_VertexPass::Run()
{
    info = t.m_textInfo;
    count = t.m_laidOutCount;
    // With nothing to lay out the old geometry is cleared, and the event is still raised so that
    // listeners hear of the empty text.
    if (info == nullptr || count == 0 || info->characterInfo == nullptr || info->lineInfo == nullptr)
    {
        t.ClearLayoutGeometry(RGX_TextBase::LayoutClear::EmptyText);
        RGX_EventHub::RaiseTextChanged(&t);
        return;
    }
    const int32_t mainCharacters = t.m_materialReferences->Length() > 0 ? (*t.m_materialReferences)[0].referenceCount : 0;
    // Decoration quads start after the space for the main material's characters: 10 characters at
    // 4 vertices each would give 40.
    lastVertexIndex = mainCharacters * t.DecorationVerticesPerCharacter();
    if (info->meshInfo != nullptr && info->meshInfo->Length() > 0)
        (*info->meshInfo)[0].Clear(false);
    const Vector3 anchor = AnchorOffset(t);
    ZorvaEngine::Transform* transform = t.get_transform();
    const float lossyY = transform != nullptr ? transform->get_lossyScale().y : 1.0f;
    t.m_previousLossyScale = lossyY;
    scaleFactor = t.GlyphScaleFactor(lossyY);
    underline.baselineY = RGX_TextBase::kLargePositiveFloat;

    for (int32_t i = 0; i < t.m_laidOutCount && i < info->characterInfo->Length(); ++i)
    {
        // Read again on each step, as is the loop's bound, so the last-character tests follow the
        // current value of m_laidOutCount.
        count = t.m_laidOutCount;
        RGX_CharacterInfo& r = Record(i);
        const int32_t lineIndex = std::clamp(r.lineNumber, 0, info->lineInfo->Length() - 1);
        RGX_LineInfo& line = (*info->lineInfo)[lineIndex];
        LineOffset(i, r, line);
        offset = anchor + lineOffset;
        if (r.visible)
        {
            // Has to come before the vertices are moved, since the mapping is measured against
            // extents that have not moved.
            if (r.elementType == RGX_TextElementType::Character)
                SecondCoordinates(r, line);
            const bool shown = WithinLimits(i, r);
            // A character past the limits has all four vertices put at zero. The quad has no area
            // but is still copied, so it overwrites whatever its slot held.
            for (RGX_Vertex* v : {&r.vertexBottomLeft, &r.vertexTopLeft, &r.vertexTopRight, &r.vertexBottomRight})
                v->position = shown ? v->position + offset : Vector3{};
            if (!shown)
                r.visible = false;
            if (r.elementType == RGX_TextElementType::Character)
                t.CopyGlyphToBuffers(i);
            else if (r.elementType == RGX_TextElementType::Sprite)
                t.CopySpriteToBuffers(i);
        }
        if (r.elementType == RGX_TextElementType::Sprite)
            ++spriteCount;
        // FinishLine and the decorations below read moved records, so this must precede them.
        MoveRecord(r, offset);
        // The first record of a new line completes the line before it. The last line has no
        // successor, so the next test completes it; both apply when the last character opens a
        // line.
        if (r.lineNumber != previousLine)
            FinishLine(previousLine, offset);
        if (i == count - 1)
            FinishLine(lineIndex, offset);
        Words(i, r);
        Underline(i, r, line);
        Strikethrough(i, r, line);
        Highlight(i, r, line);
        previousLine = r.lineNumber;
    }

    info->characterCount = t.m_laidOutCount;
    info->spriteCount = spriteCount;
    info->lineCount = previousLine + 1;
    // Reports at least one word, even when the walk recorded none.
    info->wordCount = wordCounter != 0 ? wordCounter : 1;
    info->pageCount = t.m_pageIndex + 1;
    // The counts above are filled and the event below is raised even when the meshes are not
    // uploaded.
    if (t.m_renderMode == RGX_TextBase::kRenderAll && t.get_isActiveAndEnabled())
        Upload();
    RGX_EventHub::RaiseTextChanged(&t);
}

void RGX_VertexPass::Upload()
{
    if (info->meshInfo == nullptr || info->meshInfo->Length() == 0)
        return;
    t.BeforeMeshUpload();
    RGX_MeshInfo& main = (*info->meshInfo)[0];
    if (t.m_geometrySortingOrder != 0)
        main.ReorderQuads(1);
    if (ZorvaEngine::Object::op_Implicit(t.m_mesh))
    {
        t.m_mesh->MarkDynamic();
        RGX_TextBase::UploadBuffer(t.m_mesh, main);
    }
    t.AfterMainMeshUpload();
    // Entry 0 is the main mesh, handled above. Both bounds are needed because materialCount and
    // the array's length are checked independently.
    for (int32_t m = 1; m < info->materialCount && m < info->meshInfo->Length(); ++m)
    {
        RGX_MeshInfo& buffer = (*info->meshInfo)[m];
        // Done before the mesh is looked up, so a buffer whose mesh is absent is cleared as well.
        buffer.ClearUnused();
        ZorvaEngine::Mesh* mesh = t.SubMeshObjectMesh(m);
        if (!ZorvaEngine::Object::op_Implicit(mesh))
            continue;
        if (t.m_geometrySortingOrder != 0)
            buffer.ReorderQuads(1);
        RGX_TextBase::UploadBuffer(mesh, buffer);
        t.AfterSubMeshUpload(m);
    }
}

// Each run builds a new pass, so word, line and decoration state start from their defaults and
// nothing carries over from an earlier run.
void RGX_TextBase::RunVertexPass()
{
    RGX_VertexPass pass(*this);
    pass.Run();
}
} // namespace Zorva::Text
