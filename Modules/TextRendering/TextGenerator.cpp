/*
 * Turns 16-bit text with optional markup into lines of textured quads, either grouped by material
 * for a mesh or anchored in a UI rectangle. TextLayout works with y pointing down: Setup parses
 * the markup, prepares glyphs and sizes the per-character arrays, so it must run before
 * LayoutCharacters, which moves a pen over the text and closes lines as words overflow. Characters
 * are first placed at the previous line's baseline and moved down once their own line ends.
 * NativeTextGenerator::Populate repeats the layout at several sizes when fitting, then copies the
 * last pass with y flipped.
 */
#include "Modules/TextRendering/TextGenerator.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/HtmlColor.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace TextRendering
{
namespace
{
// Flags of 0 mark names that are no format of their own.
struct TagName
{
    const char* name;
    uint32_t flags;
};

// Matched in this order; the index is the tag number.
const TagName kTags[] = {
    {"b", kFormatBold},
    {"i", kFormatItalic},
    {"color", kFormatColor},
    {"size", kFormatSize},
    {"material", kFormatMaterial},
    {"quad", kFormatQuad},
    {"x", 0},
    {"y", 0},
    {"width", 0},
    {"height", 0},
    {"a", kFormatColor},
};
// These two are positions in kTags, as are the bare tag numbers compared in ParseTags; reordering
// the table means changing them all.
constexpr int kTagQuad = 5;
constexpr int kTagA = 10;

// Lowers ASCII letters only. Just the text side is folded, so the names in the tables must be in
// lower case.
inline char Fold(uint16_t unit)
{
    const uint8_t c = uint8_t(unit);
    return char(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

bool IsBlank(uint16_t c)
{
    return c == ' ';
}

// Leading blanks, a sign and digits; anything else ends the number (none at all gives 0).
int32_t StringToInt(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    // Clamping at every digit keeps the 64-bit value small: the largest step is INT32_MAX * 10 +
    // 9, so digit strings of any length end at INT32_MAX instead of overflowing.
    int64_t v = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (value[i] - '0'), int64_t(INT32_MAX));
    return int32_t(negative ? -v : v);
}

float StringToFloat(const std::string& value)
{
    // Reads a leading number and ignores what follows, so "1.5px" gives 1.5. Text without a
    // number, infinities and NaN all give 0.
    float v = 0;
    if (std::sscanf(value.c_str(), "%f", &v) != 1 || !std::isfinite(v))
        return 0;
    return v;
}

// The units from `from` up to (not including) the first '>' (or blank, when `blankEnds`), narrowed to their
// low 8 bits; `end` receives the index of the unit that ended it (the length when none did).
std::string ReadValue(const uint16_t* text, int32_t length, int32_t from, bool blankEnds, int32_t& end)
{
    std::string value;
    int32_t i = from;
    for (; i < length && text[i] != '>' && !(blankEnds && IsBlank(text[i])); ++i)
        value.push_back(char(uint8_t(text[i])));
    end = i;
    // Strips one pair of matching quotes, so '12' becomes 12. A pair with nothing between them is
    // left as it is, because the size must exceed 2.
    if (value.size() > 2 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

// The name at `at`, case-insensitively.
bool MatchesName(const uint16_t* text, int32_t length, int32_t at, const char* name)
{
    // The length test comes first so that a name running past the end of the text is rejected
    // before any unit is read.
    const int32_t n = int32_t(std::strlen(name));
    if (at + n > length)
        return false;
    for (int32_t k = 0; k < n; ++k)
        if (Fold(text[at + k]) != name[k])
            return false;
    return true;
}
} // namespace

bool TextLayout::ParseColorString(const char* value, ColorRGBA32& out)
{
    return ParseHtmlColor(core::string(value), out);
}

// The text is kept by pointer and the vertices by reference, so both must outlive the layout; the
// caller reads the result from its own array. A negative length counts as empty.
TextLayout::TextLayout(const uint16_t* text, int32_t length, FontImpl& font, const TextLayoutSettings& settings,
                       dynamic_array<TextVertex>& vertices, MemLabelId label)
    : m_Font(font), m_Text(text), m_Length(std::max(length, 0)), m_Settings(settings), m_Vertices(vertices),
      m_Formats(label), m_Links(label), m_LinkRects(label), m_Positions(label), m_Widths(label), m_Sizes(label),
      m_Consumed(label), m_Lines(label), m_Stack(label), m_MinY(FLT_MAX)
{
    const int32_t size = settings.size != 0 ? settings.size : font.GetOwner().m_FontSize;
    // Rounds to the nearest whole size: a size of 20 with a ratio of 1.5 gives 30. Populate uses
    // the ratio to try other sizes while the requested size stays fixed.
    m_BaseSize = int32_t(std::floor(float(size) * settings.sizeRatio + 0.5f));
    // Snap divides by the unit, so it has to be positive.
    if (m_Settings.unit <= 0)
        m_Settings.unit = 1;
}

// Rounds to a grid of 1/unit: with unit 2, 3.3 becomes floor(7.1) / 2 = 3.5. Without pixel
// correction positions stay fractional.
float TextLayout::Snap(float x) const
{
    if (!m_Settings.pixelCorrect)
        return x;
    return std::floor(x * m_Settings.unit + 0.5f) / m_Settings.unit;
}

// A font metric at `size` pixels: unscaled when the size or the font's own size is 0.
float TextLayout::ScaledMetric(float metric, int32_t size) const
{
    const int32_t fontSize = m_Font.GetOwner().m_FontSize;
    size = std::min(size, kMaxTextFontSize);
    if (size == 0 || fontSize == 0)
        return metric;
    // A metric of 15 in a font of size 20 becomes 30 at size 40.
    return metric * float(size) / float(fontSize);
}

// ---- Tags -------------------------------------------------------------------------------------------------

void TextLayout::ParseTags()
{
    const uint16_t* t = m_Text;
    const int32_t n = m_Length;
    for (int32_t i = 0; i < n;)
    {
        if (t[i] != '<' || i + 1 >= n)
        {
            ++i;
            continue;
        }
        const bool closing = t[i + 1] == '/';
        const int32_t nameAt = i + (closing ? 2 : 1);
        int tag = -1;
        int32_t after = 0;
        for (int k = 0; k < int(sizeof(kTags) / sizeof(kTags[0])); ++k)
        {
            if (!MatchesName(t, n, nameAt, kTags[k].name))
                continue;
            const int32_t at = nameAt + int32_t(std::strlen(kTags[k].name));
            // A name needs a unit after it, since that unit decides whether this is a tag at all.
            if (at >= n)
                continue;
            const uint16_t next = t[at];
            // The unit after the name keeps <b from matching <bar>. An '=' is accepted only on
            // opening tags, and a blank only after the two names that may carry attributes.
            if (next == '>' || (next == '=' && !closing) || (IsBlank(next) && (k == kTagQuad || k == kTagA)))
            {
                tag = k;
                after = at;
                break;
            }
        }
        if (tag < 0)
        {
            ++i;
            continue;
        }
        TextFormatChange change;
        change.start = i;
        // The names x, y, width and height have meaning only inside a quad tag. Standing alone
        // they get just the closing flag, which pairs with no opener, so ValidateTags then rejects
        // the markup.
        change.flags = (tag >= 6 && tag <= 9) ? uint32_t(kFormatClosing) : kTags[tag].flags;
        if (closing)
            change.flags |= kFormatClosing;
        int32_t end = after;
        if (!closing)
        {
            if (tag == kTagQuad)
            {
                // Attributes until '>'; anything else is skipped one unit at a time.
                int32_t p = after;
                while (p < n && t[p] != '>')
                {
                    // The order matches the case numbers in the switch below.
                    static const char* const kAttributes[] = {"color", "size", "material", "x", "y", "width", "height"};
                    int attribute = -1;
                    for (int a = 0; a < 7; ++a)
                    {
                        const int32_t len = int32_t(std::strlen(kAttributes[a]));
                        // The '=' is part of the match, so an attribute name without a value is
                        // skipped like any other text.
                        if (MatchesName(t, n, p, kAttributes[a]) && p + len < n && t[p + len] == '=')
                        {
                            attribute = a;
                            p += len + 1;
                            break;
                        }
                    }
                    if (attribute < 0)
                    {
                        ++p;
                        continue;
                    }
                    // The start is passed by value and the end by reference, so p can be both: it
                    // enters at the value and leaves at the blank or '>' that ended it. The outer
                    // loop then goes on from there.
                    const std::string value = ReadValue(t, n, p, true, p);
                    switch (attribute)
                    {
                    case 0:
                        // A colour that cannot be parsed becomes opaque white, and the flag is
                        // still set, so the quad does not inherit the surrounding colour.
                        if (!ParseColorString(value.c_str(), change.color))
                            change.color = ColorRGBA32(255, 255, 255, 255);
                        change.flags |= kFormatColor;
                        break;
                    case 1:
                        change.size = StringToInt(value);
                        change.flags |= kFormatSize;
                        break;
                    case 2:
                        change.material = StringToInt(value);
                        change.flags |= kFormatMaterial;
                        break;
                    case 3:
                        change.quad.x = StringToFloat(value);
                        break;
                    case 4:
                        change.quad.y = StringToFloat(value);
                        break;
                    case 5:
                        change.quad.width = StringToFloat(value);
                        break;
                    default:
                        change.quad.height = StringToFloat(value);
                        break;
                    }
                }
                end = p;
            }
            else if (tag == kTagA)
            {
                // The range opens at the '<' and its end is filled in by the closing tag. Both
                // ends include tag units, which have no width and so add nothing to the link's
                // rectangles.
                m_Links.push_back(TextLinkRange{i, i});
                change.color = ColorRGBA32(0, 0, 255, 255);
                end = after;
                // Whatever follows the name is skipped up to '>'; the layout only needs the link's
                // extent and its colour.
                while (end < n && t[end] != '>')
                    ++end;
            }
            else if (t[after] == '=')
            {
                // Here blanks belong to the value, unlike in quad attributes, and only '>' ends
                // it.
                const std::string value = ReadValue(t, n, after + 1, false, end);
                if (tag == 2 && !ParseColorString(value.c_str(), change.color))
                    change.color = ColorRGBA32(255, 255, 255, 255);
                else if (tag == 3)
                    change.size = StringToInt(value);
                else if (tag == 4)
                    change.material = StringToInt(value);
            }
        }
        else if (tag == kTagA && !m_Links.empty())
            m_Links.back().end = end;
        // A tag is only a tag once its '>' is there.
        if (end >= n || t[end] != '>')
        {
            // The range was added before the '>' was looked for, so it has to be taken back when
            // the tag turns out incomplete.
            if (!closing && tag == kTagA)
                m_Links.pop_back();
            ++i;
            continue;
        }
        // Counts both brackets: <b> at index 4 has end 6 and length 3.
        change.length = end - i + 1;
        m_Formats.push_back(change);
        if (tag == kTagQuad && !closing)
        {
            // A quad has no closing tag in the text, so one is added here. It copies all flags,
            // including those set by attributes, so it matches in ValidateTags, and its zero
            // length consumes no characters.
            TextFormatChange close = change;
            close.length = 0;
            close.flags |= kFormatClosing;
            m_Formats.push_back(close);
        }
        i = end + 1;
    }
    // Markup is taken as a whole or not at all: one unbalanced tag discards every change, and the
    // tags then show up as plain characters.
    if (!ValidateTags())
    {
        m_Formats.clear();
        m_Links.clear();
    }
}

// Requires strict nesting by comparing flags: <b><i>x</b></i> fails because the first closing tag
// meets italic on top of the stack. Openers left over at the end fail too.
bool TextLayout::ValidateTags() const
{
    dynamic_array<uint32_t> stack(kMemTempAlloc);
    for (const TextFormatChange& change : m_Formats)
    {
        if ((change.flags & kFormatClosing) == 0)
        {
            stack.push_back(change.flags);
            continue;
        }
        if (stack.empty() || stack.back() != (change.flags & ~uint32_t(kFormatClosing)))
            return false;
        stack.pop_back();
    }
    return stack.empty();
}

// ---- Setup ------------------------------------------------------------------------------------------------

bool TextLayout::Setup()
{
    if (m_Settings.richText)
        ParseTags();
    int32_t largestMaterial = 0;
    for (TextFormatChange& change : m_Formats)
    {
        // Sizes in markup follow the scale factor and the fitting ratio: size=30 with scale 2 and
        // ratio 0.5 gives 30. This must happen before the glyphs are prepared, because
        // PrepareCharacters is given these changes.
        if ((change.flags & kFormatSize) != 0)
        {
            const float size = change.size != 0 ? m_Settings.scaleFactor * float(change.size) * m_Settings.sizeRatio
                                                : float(m_BaseSize) * m_Settings.scaleFactor;
            // Sizes from markup are capped like every other size; a negative one is none.
            change.size = size > 0 ? int32_t(std::min(size, float(kMaxTextFontSize))) : 0;
        }
        if ((change.flags & (kFormatMaterial | kFormatQuad)) != 0)
        {
            if (change.material < 0 || change.material >= kMaxTextMaterials)
            {
                WarningStringMsg("Only %d materials are allowed per TextMesh.", kMaxTextMaterials);
                change.material = 0;
            }
            largestMaterial = std::max(largestMaterial, change.material);
        }
    }
    // There is one list for each material up to the largest used, and at least one, so
    // JoinMaterial can clamp to a valid index even when the text has no markup.
    m_MaterialLists.assign(size_t(largestMaterial + 1), dynamic_array<int32_t>(kMemTempAlloc));

    // The bottom of the stack is the format outside all tags, so Top() has something to return
    // from the first character on.
    TextFormat base;
    base.style = int32_t(m_Settings.style);
    base.color = m_Settings.color;
    base.size = m_BaseSize;
    m_Stack.push_back(base);

    {
        // Rendering characters must not destroy objects under the caller.
        const uint32_t previous = SetScriptCallRestrictions(GetScriptCallRestrictions() | kForbidImmediateDestroy);
        const uint16_t space = ' ';
        const dynamic_array<TextFormatChange> none(kMemTempAlloc);
        // The space is prepared separately because its advance sets the tab width below, even for
        // text that contains no space.
        m_Font.PrepareCharacters(&space, 1, m_BaseSize, m_Settings.style, none, 1.0f);
        m_Font.PrepareCharacters(m_Text, m_Length, m_BaseSize, m_Settings.style, m_Formats, 1.0f);
        SetScriptCallRestrictions(previous);
    }
    float spaceAdvance = m_Font.GetCharacterAdvance(' ', m_BaseSize, m_Settings.style, nullptr, 1.0f);
    // Keeps tabs usable in a font without a space advance: with a tab size of 4 they become 16
    // wide.
    if (spaceAdvance == 0)
        spaceAdvance = 4;
    m_TabWidth = int32_t(float(m_Settings.tabSize) * spaceAdvance);

    // The extra slot is for the newline that LayoutCharacters adds after the text to close the
    // last line.
    const size_t count = size_t(m_Length) + 1;
    m_Positions.resize_initialized(count, Vector2f(0, 0));
    m_Widths.resize_initialized(count, 0.0f);
    m_Sizes.resize_initialized(count, 0.0f);
    TextVertex zero{Vector3f(0, 0, 0), ColorRGBA32(0, 0, 0, 0), Vector2f(0, 0)};
    m_Vertices.resize_initialized(count * 4, zero);
    return true;
}

// ---- Characters -------------------------------------------------------------------------------------------

void TextLayout::SetDegenerate(int32_t index)
{
    const TextVertex v{Vector3f(m_X, m_Y, m_Z), Top().color, Vector2f(0, 0)};
    for (int k = 0; k < 4; ++k)
        m_Vertices[size_t(index) * 4 + size_t(k)] = v;
}

// Corners run top-left, top-right, bottom-right, bottom-left with y down, while v grows upwards in
// the texture; hence the top corners take uv.y + uv.height. A flipped glyph exchanges the uvs of
// two opposite corners, which mirrors it about the other diagonal.
void TextLayout::WriteQuad(int32_t index, float x0, float y0, float x1, float y1, const Rectf& uv, bool flipped)
{
    TextVertex* q = &m_Vertices[size_t(index) * 4];
    const ColorRGBA32 color = Top().color;
    q[0] = {Vector3f(x0, y0, m_Z), color, Vector2f(uv.x, uv.y + uv.height)};
    q[1] = {Vector3f(x1, y0, m_Z), color, Vector2f(uv.x + uv.width, uv.y + uv.height)};
    q[2] = {Vector3f(x1, y1, m_Z), color, Vector2f(uv.x + uv.width, uv.y)};
    q[3] = {Vector3f(x0, y1, m_Z), color, Vector2f(uv.x, uv.y)};
    if (flipped)
        std::swap(q[0].uv, q[2].uv);
}

// Only characters listed here survive SortVerticesByMaterial. Spaces, tabs, newlines and tags are
// never added, so they take up no room in a mesh.
void TextLayout::JoinMaterial(int32_t index)
{
    const int32_t material = std::clamp(Top().material, 0, int32_t(m_MaterialLists.size()) - 1);
    m_MaterialLists[size_t(material)].push_back(index);
}

// Consumes every change that starts at or before the current index. As m_Index moves past each
// tag, the next one in a run such as <b><i> becomes due in the same loop. Returns false only when
// a quad needs a new line and there is no room for it.
bool TextLayout::ApplyFormatChanges()
{
    while (m_NextFormat < m_Formats.size() && m_Formats[m_NextFormat].start <= m_Index)
    {
        const TextFormatChange& change = m_Formats[m_NextFormat++];
        PushTextFormat(m_Stack, change);
        const int32_t start = change.start;
        int32_t i = start;
        // Only the opening change draws. The quad takes the place of the tag's first unit, and the
        // remaining units of the tag become empty characters below.
        if ((change.flags & (kFormatQuad | kFormatClosing)) == kFormatQuad && start < m_Length)
        {
            const FontImpl& font = m_Font;
            // The change has already been pushed, so a size attribute on the quad counts here.
            float h = float(Top().size);
            if (h == 0)
                h = font.GetOwner().m_FontSize != 0 ? float(font.GetOwner().m_FontSize) : font.m_Ascent;
            h = Snap(h);
            // Height follows the text size and width keeps the ratio of the attributes: at size
            // 20, width 2 and height 1 give a quad 40 wide. A height of 0 gives no width instead
            // of a division by zero.
            const float ratio = change.quad.height != 0 ? change.quad.width / change.quad.height : 0.0f;
            const float w = Snap(h * ratio);
            // After blanks the quad begins a new word. This has to be recorded before WrapLine,
            // which moves everything from m_WordStart onwards.
            if (m_Blanks > 0)
            {
                m_WordStart = start;
                m_WordStartX = m_X;
                m_Blanks = 0;
            }
            m_Index = start;
            const Rectf uv(change.quad.x, change.quad.y, change.quad.width, change.quad.height);
            // The quad's corners run from the top-left; its uv rectangle from the bottom.
            TextVertex* q = &m_Vertices[size_t(start) * 4];
            const ColorRGBA32 color = Top().color;
            q[0] = {Vector3f(m_X, m_Y - h, m_Z), color, Vector2f(uv.x, uv.y + uv.height)};
            q[1] = {Vector3f(m_X + w, m_Y - h, m_Z), color, Vector2f(uv.x + uv.width, uv.y + uv.height)};
            q[2] = {Vector3f(m_X + w, m_Y, m_Z), color, Vector2f(uv.x + uv.width, uv.y)};
            q[3] = {Vector3f(m_X, m_Y, m_Z), color, Vector2f(uv.x, uv.y)};
            JoinMaterial(start);
            m_Positions[size_t(start)] = Vector2f(m_X, m_Y);
            m_Widths[size_t(start)] = w;
            m_Sizes[size_t(start)] = h;
            // Must precede the wrap, since MoveCharacters ignores indices at or beyond
            // m_CharCount.
            m_CharCount = std::max(m_CharCount, start + 1);
            if (m_Settings.widthLimit > 0 && m_X + w > m_Settings.widthLimit && !WrapLine())
                return false;
            m_X += w;
            m_LineWidth += w;
            m_WordWidth += w;
            m_PrevChar = 0;
            i = start + 1;
        }
        for (; i < start + change.length && i < m_Length; ++i)
        {
            m_Index = i;
            SetDegenerate(i);
            m_Positions[size_t(i)] = Vector2f(m_X, Snap(m_Y - ScaledMetric(m_Font.m_Ascent, Top().size)));
            m_Widths[size_t(i)] = 0;
            m_Sizes[size_t(i)] = 0;
            m_Consumed.push_back(i);
            m_CharCount = std::max(m_CharCount, i + 1);
        }
        // Steps past the tag but never back, and stops at the text's length, where the final
        // newline is handled.
        m_Index = std::max(m_Index, std::min(start + change.length, m_Length));
    }
    return true;
}

// Shifts positions and vertices together, with `last` included. Indices outside the laid out
// characters are ignored, so callers may pass empty or overlong ranges.
void TextLayout::MoveCharacters(int32_t first, int32_t last, float dx, float dy)
{
    for (int32_t i = std::max(first, 0); i <= last && i < m_CharCount; ++i)
    {
        m_Positions[size_t(i)].x += dx;
        m_Positions[size_t(i)].y += dy;
        for (int k = 0; k < 4; ++k)
        {
            m_Vertices[size_t(i) * 4 + size_t(k)].position.x += dx;
            m_Vertices[size_t(i) * 4 + size_t(k)].position.y += dy;
        }
    }
}

bool TextLayout::AddGlyph(uint16_t c)
{
    // Places one glyph at the pen in this order: kerning, quad, word start, wrap test, advance.
    // The wrap moves the glyph with its word, so the quad must exist by then and the pen must not
    // yet have passed it.
    const TextFormat& top = Top();
    Rectf vert, uv;
    bool flipped = false;
    m_Font.GetCharacterGlyph(c, top.size, uint32_t(top.style), &m_Errors, 1.0f, vert, uv, flipped);
    const float advance = Snap(m_Font.GetCharacterAdvance(c, top.size, uint32_t(top.style), &m_Errors, 1.0f));
    m_Widths[size_t(m_Index)] = advance;
    // A glyph without an image still spans its advance, so that alignment by vertices sees its
    // width.
    if (vert.width == 0)
    {
        vert.width = advance;
        vert.height = 0;
    }
    float left = Snap(vert.x), right = Snap(vert.x + vert.width);
    // Glyph rectangles have y up and the layout has y down: with y 14 and height -18, the edges
    // are -14 and 4 around the baseline.
    float topEdge = Snap(-vert.y), bottom = Snap(-(vert.y + vert.height));

    // A previous character of -1 means the line has just begun after a newline, so there is no
    // pair to look up.
    if (!m_Font.m_KerningValues.empty() && m_PrevChar >= 0)
        if (const float* k = m_Font.FindKerning(uint16_t(m_PrevChar), c))
        {
            const int32_t fontSize = m_Font.GetOwner().m_FontSize;
            float value = *k;
            if (top.size != 0 && fontSize != 0 && m_BaseSize != 0)
                value *= float(top.size) / float(fontSize);
            value = Snap(value);
            // Kerning moves the pen before the quad is written, so it changes the gap in front of
            // this glyph and not its recorded width.
            m_X += value;
            m_LineWidth += value;
            m_WordWidth += value;
        }

    if (m_Font.m_CharacterPadding == 0)
    {
        Object* object = Object::IDToPointer(m_Font.GetOwner().GetAtlasTexture());
        if (object != nullptr && object->Is<Texture>())
        {
            const Texture* texture = static_cast<const Texture*>(object);
            // Without padding in the atlas, the quad grows by half a pixel on each side and its
            // uvs by half a texel. Both must grow together, or the glyph would be stretched or
            // cropped.
            const float grow = 0.5f / m_Settings.unit;
            left -= grow;
            right += grow;
            topEdge -= grow;
            bottom += grow;
            const int32_t tw = texture->GetDataWidth(), th = texture->GetDataHeight();
            if (tw > 0 && th > 0)
            {
                // The sign follows the direction of the uv rectangle, so a mirrored one also grows
                // outwards. For a 256 wide texture hx is 0.5 / 256, and the width gains one texel
                // in total.
                const float hx = (uv.width < 0 ? -0.5f : 0.5f) / float(tw);
                const float hy = (uv.height < 0 ? -0.5f : 0.5f) / float(th);
                uv.x -= hx;
                uv.y -= hy;
                uv.width += 2 * hx;
                uv.height += 2 * hy;
            }
        }
    }
    WriteQuad(m_Index, m_X + left, m_Y + topEdge, m_X + right, m_Y + bottom, uv, flipped);
    JoinMaterial(m_Index);

    if (m_Blanks > 0)
    {
        m_WordStart = m_Index;
        m_WordStartX = m_X;
        m_Blanks = 0;
    }
    // The test uses the glyph's far edge, and the glyph is not tested again after a wrap. One
    // wider than the whole line therefore still gets placed, and the layout moves on.
    if (m_Settings.widthLimit > 0 && m_X + advance > m_Settings.widthLimit && !WrapLine())
        return false;
    m_X += advance;
    m_LineWidth += advance;
    m_WordWidth += advance;
    m_PrevChar = c;
    return true;
}

// Spaces never wrap: they may run past the width limit, and the next glyph then starts the new
// line.
void TextLayout::AddSpace()
{
    const TextFormat& top = Top();
    const float advance = Snap(m_Font.GetCharacterAdvance(' ', top.size, uint32_t(top.style), &m_Errors, 1.0f));
    const Rectf none(0, 0, 0, 0);
    WriteQuad(m_Index, m_X, m_Y, m_X + advance, m_Y, none, false);
    m_Widths[size_t(m_Index)] = advance;
    // The first blank of a run remembers the last visible character, so that blanks before a wrap
    // do not count when the line is aligned.
    if (m_Blanks++ == 0)
        m_LastKept = m_Index - 1;
    m_LineWidth += advance;
    m_WordWidth = 0;
    m_X += advance;
}

bool TextLayout::AddTab()
{
    if (m_Blanks++ == 0)
        m_LastKept = m_Index;
    const float tab = float(std::max(m_TabWidth, 1));
    // The next stop lies strictly beyond the pen: with tabs of 20, a pen at 13 goes to 20 and one
    // at 20 goes to 40. The minimum width of 1 above avoids dividing by zero.
    const float stop = (std::floor(m_X / tab) + 1) * tab;
    const float snapped = Snap(stop);
    m_Widths[size_t(m_Index)] = snapped - m_X;
    m_X = snapped;
    m_LineWidth = snapped;
    SetDegenerate(m_Index);
    m_WordWidth = 0;
    if (m_Settings.widthLimit > 0 && m_Settings.widthLimit < stop)
        return WrapLine();
    return true;
}

bool TextLayout::AddNewline()
{
    SetDegenerate(m_Index);
    m_Widths[size_t(m_Index)] = 0;
    // Alignment leaves out the newline itself. It works only in x and FinishLine only in y, but it
    // has to come first, because FinishLine may cut the line off.
    AlignLine(m_LineStart, m_Index - 1, m_Index - 1);
    m_Widest = std::max(m_Widest, m_LineWidth);
    // The range includes the newline, whose recorded size gives an empty line its height.
    if (!FinishLine(m_LineStart, m_Index + 1))
        return false;
    m_X = 0;
    m_LineWidth = 0;
    m_Blanks = 0;
    // m_WordStartX needs no reset here: while m_WordStart equals m_LineStart, WrapLine sets it
    // before using it.
    m_LineStart = m_WordStart = m_LastKept = m_Index + 1;
    m_PrevChar = -1;
    return true;
}

// Ends the line before the current word and carries that word, including the character being
// placed, to the next one. With a word starting at 80 and the pen at 95, the word moves left by 80
// and the pen goes to 15. Returns false when the finished line does not fit in height.
bool TextLayout::WrapLine()
{
    if (m_WordStart == m_LineStart)
    {
        // One word wider than the line: it breaks here.
        m_WordStart = m_Index;
        m_WordWidth = 0;
        m_WordStartX = m_X;
        m_LastKept = m_Index - 1;
        // Splitting a word counts as not fitting, which makes Populate try a smaller size.
        m_AllFit = false;
    }
    // The width is measured up to the last kept character, but the blanks after it are shifted
    // along.
    AlignLine(m_LineStart, m_LastKept, m_WordStart - 1);
    m_Widest = std::max(m_Widest, m_WordStartX);
    if (!FinishLine(m_LineStart, m_WordStart))
        return false;
    // The word was placed at the old baseline, and FinishLine has since moved m_Y down. Adding the
    // same offset brings the word level with the pen; its own line's offset follows when that line
    // ends.
    MoveCharacters(m_WordStart, m_Index, -m_WordStartX, m_LastLineOffset);
    m_X -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    m_WordStartX = 0;
    m_LineStart = m_LastKept = m_WordStart;
    return true;
}

// Fixes the baseline of the characters from start up to, not including, end. This waits until the
// line is complete because the largest size on it sets the height.
bool TextLayout::FinishLine(int32_t start, int32_t end)
{
    const FontImpl& font = m_Font;
    int32_t m = 0;
    for (int32_t i = start; i < end && i < m_CharCount; ++i)
        m = std::max(m, int32_t(m_Sizes[size_t(i)]));
    m = std::min(m, kMaxTextFontSize);
    const float A = Snap(ScaledMetric(font.m_Ascent, m));
    const float D = Snap(ScaledMetric(font.m_Descent, m));
    const float Ls = Snap(ScaledMetric(font.GetOwner().m_LineSpacing, m));
    const float leading = Ls - (A - D);
    // The first line moves down by its ascent, so its top is at 0. With ascent 15, descent -5 and
    // line spacing 24, leading is 4 and the next baseline follows after 4 + 15 + 5 = 24, times the
    // spacing factor.
    const float offset = Snap(m_Lines.empty() ? A : m_Settings.lineSpacing * (leading + A - m_PrevDescent));
    MoveCharacters(start, end - 1, 0, offset);
    m_LastLineOffset = offset;
    m_Y += offset;
    // Descent is negative, so m_Y - D is the bottom of the line. A line that crosses the limit is
    // dropped whole by setting the character count back to its start.
    if (m_Y - D > m_Settings.heightLimit)
    {
        m_AllFit = false;
        if (!m_Settings.keepOverflowingLines)
        {
            m_CharCount = start;
            return false;
        }
    }
    if (m_Settings.alignToGlyphs)
    {
        // Bounds come from the vertices, so they must be read after the move above; otherwise the
        // font's metrics give them.
        for (int32_t i = start; i < end && i < m_CharCount; ++i)
            for (int k = 0; k < 4; ++k)
            {
                const float y = m_Vertices[size_t(i) * 4 + size_t(k)].position.y;
                m_MinY = std::min(m_MinY, y);
                m_MaxY = std::max(m_MaxY, y);
            }
    }
    else
    {
        m_MinY = std::min(m_MinY, m_Y - A - (font.m_UseLegacyBoundsCalculation ? leading : 0.0f));
        m_MaxY = std::max(m_MaxY, m_Y - D);
    }
    m_PrevDescent = D;
    UILineInfo line;
    line.startCharIdx = m_LineStart;
    line.height = int32_t(ScaledMetric(font.GetOwner().m_LineSpacing, m));
    // Still in layout space with y down; Populate flips it.
    line.topY = m_Y - A;
    line.leading = leading;
    m_Lines.push_back(line);
    return true;
}

// Moves a line so that its left edge, centre or right edge lies at x = 0: a line from 0 to 60
// shifts by 0, -30 or -60. GetAnchorOffset later adds the matching point of the rectangle. An
// empty line is left alone.
void TextLayout::AlignLine(int32_t first, int32_t last, int32_t shiftEnd)
{
    if (first > last || last >= m_CharCount)
        return;
    float right = m_Positions[size_t(last)].x + m_Widths[size_t(last)];
    float left = m_Positions[size_t(first)].x;
    if (m_Settings.alignToGlyphs)
    {
        // Corner 1 is the right edge of the last quad and corner 0 the left edge of the first.
        right = m_Vertices[size_t(last) * 4 + 1].position.x;
        left = m_Vertices[size_t(first) * 4].position.x;
    }
    float shift = 0;
    switch (m_Settings.alignment)
    {
    case kAlignRight:
        shift = -Snap(right);
        break;
    case kAlignCenter:
        shift = -Snap((right + left) / 2);
        break;
    case kAlignLeft:
        shift = -Snap(left);
        break;
    default:
        return;
    }
    MoveCharacters(first, shiftEnd, shift, 0);
}

// Runs one step beyond the text and treats that step as a newline, so the last line is closed like
// the others. "ab" thus yields 3 characters and 12 vertices. The result tells whether everything
// fitted without splitting a word or crossing the height limit.
bool TextLayout::LayoutCharacters()
{
    for (m_Index = 0; m_Index <= m_Length; ++m_Index)
    {
        if (!ApplyFormatChanges())
        {
            m_AllFit = false;
            break;
        }
        // ApplyFormatChanges may have moved m_Index past tags, so the index is read only after it.
        const int32_t index = m_Index;
        m_Sizes[size_t(index)] = float(Top().size);
        m_Positions[size_t(index)] = Vector2f(m_X, Snap(m_Y - ScaledMetric(m_Font.m_Ascent, Top().size)));
        m_CharCount = std::max(m_CharCount, index + 1);
        const uint16_t c = index == m_Length ? uint16_t('\n') : m_Text[index];
        bool ok = true;
        if (c == '\t')
            ok = AddTab();
        else if (c == ' ')
            AddSpace();
        else if (c == '\n')
        {
            if (!AddNewline())
            {
                m_AllFit = m_AllFit && index == m_Length;
                if (!m_Settings.keepOverflowingLines)
                    break;
            }
            continue;
        }
        else
            ok = AddGlyph(c);
        if (!ok)
        {
            m_AllFit = false;
            break;
        }
    }
    // Drops the vertices of characters that were cut off or never reached.
    m_Vertices.resize_uninitialized(size_t(m_CharCount) * 4);
    return m_AllFit;
}

// Mirrors AlignLine: right aligned text ends at x = 0 and centred text lies around it. Without any
// line the rectangle is empty, as the bounds still hold their starting values.
Rectf TextLayout::GetTextRect() const
{
    if (m_Lines.empty())
        return Rectf(0, 0, 0, 0);
    const float minY = Snap(m_MinY), maxY = Snap(m_MaxY);
    const float height = maxY - minY;
    const float w = Snap(m_Widest);
    switch (m_Settings.alignment)
    {
    case kAlignRight:
        return Rectf(-w, minY, std::fabs(w), height);
    case kAlignCenter:
        return Rectf(-Snap(w / 2), minY, w, height);
    case kAlignLeft:
        return Rectf(0, minY, w, height);
    default:
        return Rectf(0, minY, 0, height);
    }
}

// ---- Meshes -----------------------------------------------------------------------------------------------

void TextLayout::SortVerticesByMaterial()
{
    dynamic_array<TextVertex> sorted(kMemTempAlloc);
    for (dynamic_array<int32_t>& list : m_MaterialLists)
    {
        // Characters cut off by the height limit are gone.
        int32_t* kept = std::remove_if(list.begin(), list.end(), [&](int32_t i) { return i >= m_CharCount; });
        list.resize_uninitialized(size_t(kept - list.begin()));
        for (int32_t i : list)
            for (int k = 0; k < 4; ++k)
                sorted.push_back(m_Vertices[size_t(i) * 4 + size_t(k)]);
    }
    m_Vertices.assign(sorted.begin(), sorted.end());
}

// Makes one rectangle for each stretch of a link whose characters have the same top. A link that
// wraps once gives two; a change of size within a line can split it as well.
void TextLayout::MakeLinkRects()
{
    const int32_t fontSize = m_Font.GetOwner().m_FontSize;
    const float lineHeight = ScaledMetric(m_Font.GetOwner().m_LineSpacing, std::min(fontSize, kMaxTextFontSize));
    for (const TextLinkRange& range : m_Links)
    {
        // Characters cut off by the height limit have no place, so the range ends at the last one
        // kept.
        const int32_t end = std::min(range.end, m_CharCount - 1);
        int32_t first = range.start;
        if (first > end)
            continue;
        for (int32_t i = first; i <= end; ++i)
        {
            // The test for the end comes first, so the position after the last character is not
            // read.
            if (i != end && m_Positions[size_t(i + 1)].y == m_Positions[size_t(first)].y)
                continue;
            const Vector2f& a = m_Positions[size_t(first)];
            const Vector2f& b = m_Positions[size_t(i)];
            m_LinkRects.push_back(Rectf(a.x, a.y, b.x - a.x + m_Widths[size_t(i)], std::floor(lineHeight + 0.5f)));
            first = i + 1;
        }
    }
}

void TextLayout::LayoutForMesh()
{
    // The order matters: sorting needs the final character count, and the link rectangles use
    // positions, which sorting leaves in text order.
    m_Consumed.clear();
    LayoutCharacters();
    SortVerticesByMaterial();
    MakeLinkRects();
}

// ---- Script generator -------------------------------------------------------------------------------------

Vector2f GetAnchorOffset(Vector2f size, const Rectf& rect, int32_t anchor, Vector2f pivot)
{
    const int32_t column = anchor % 3, row = anchor / 3;
    float x = column == 0 ? 0.0f : column == 1 ? size.x / 2 : size.x;
    float y = row == 0 ? -rect.y : row == 1 ? (size.y - rect.height) / 2 - rect.y : size.y - (rect.y + rect.height);
    x -= pivot.x * size.x;
    y -= (1 - pivot.y) * size.y;
    return Vector2f(std::floor(x + 0.5f), std::floor(y + 0.5f));
}

NativeTextGenerator::NativeTextGenerator()
    : m_Vertices(kMemDynamicArray), m_Characters(kMemDynamicArray), m_Lines(kMemDynamicArray)
{
}

namespace
{
// floor(value * scale) within 0..500 (a negative or undefined size is none).
int32_t ScaledSize(int32_t value, float scale)
{
    const float v = std::floor(float(value) * scale);
    // Written as a negation so that NaN is caught as well. The limit below is compared as a float,
    // before a conversion that could overflow.
    if (!(v > 0))
        return 0;
    return v < float(kMaxTextFontSize) ? int32_t(v) : kMaxTextFontSize;
}
} // namespace

bool NativeTextGenerator::Populate(const uint16_t* text, int32_t length, Font* font, ColorRGBA32 color,
                                   int32_t fontSize, uint32_t fontStyle, bool richText, bool bestFit, float scaleFactor,
                                   float lineSpacing, int32_t bestFitMinSize, int32_t bestFitMaxSize,
                                   int32_t heightMode, int32_t widthMode, bool fitRectToText, int32_t anchor,
                                   Vector2f rectSize, Vector2f pivot, bool keepOverflowingLines, bool alignToGlyphs,
                                   uint32_t& error)
{
    error = 0;
    // Stays false when there is no font, in which case the arrays keep their earlier contents.
    m_Valid = false;
    if (font == nullptr)
    {
        error = kTextErrorNoFont;
        return false;
    }
    anchor = std::clamp(anchor, 0, 8);
    // The small addition keeps text that exactly fills the rectangle from wrapping through
    // rounding.
    float W = rectSize.x * scaleFactor + 0.0001f, H = rectSize.y * scaleFactor + 0.0001f;
    if (widthMode == 1)
        W = FLT_MAX;
    if (heightMode == 1)
        H = FLT_MAX;
    // With no limit on either axis nearly any size would fit, so there is nothing to search for.
    const bool fitting = bestFit && !(widthMode == 1 && heightMode == 1);
    // A font that is not dynamic keeps 0, and TextLayout then takes the font's own size, without
    // the scale factor.
    if (fontSize == 0)
        fontSize = font->IsDynamic() ? font->m_FontSize : 0;
    const int32_t S = ScaledSize(fontSize, scaleFactor);
    int32_t L = ScaledSize(bestFitMinSize, scaleFactor);
    int32_t U = ScaledSize(std::max(bestFitMinSize, bestFitMaxSize), scaleFactor);
    // The search starts from the requested size, brought into the allowed range.
    const int32_t F0 = fitting ? std::clamp(S, L, std::max(L, U)) : S;
    int32_t F = F0;

    dynamic_array<TextVertex> vertices(kMemTempAlloc);
    TextLayoutSettings settings;
    settings.color = color;
    settings.size = F0;
    settings.widthLimit = W;
    settings.heightLimit = H;
    settings.richText = richText;
    settings.style = fontStyle;
    settings.scaleFactor = scaleFactor;
    settings.lineSpacing = lineSpacing;
    settings.unit = 1;
    settings.alignment = anchor % 3;
    settings.tabSize = 4;
    settings.pixelCorrect = true;
    settings.keepOverflowingLines = keepOverflowingLines;
    settings.alignToGlyphs = alignToGlyphs;
    // Binary search for the largest size that fits. With L 10, U 40 and F 20, a fit raises L to 20
    // and tries 30; a miss lowers U to 29 and tries 25. When the range closes, one more pass at
    // that size gives the results, so the minimum is used even if it does not fit.
    for (;;)
    {
        // Only the ratio changes between passes, so sizes set in markup shrink and grow with the
        // base size.
        settings.sizeRatio = F0 != 0 ? float(F) / float(F0) : 1.0f;
        TextLayout layout(text, length, font->GetImpl(), settings, vertices);
        layout.Setup();
        const bool fits = layout.LayoutCharacters();
        if (fitting && L < U)
        {
            if (fits)
                L = F;
            else
                U = F - 1;
            // Rounding up is needed to finish: for 20 and 21 it tries 21, and either outcome
            // closes the range. Rounding down would try 20 forever.
            F = (L + U + 1) / 2;
            continue;
        }
        // Errors are taken from the final pass only, not from sizes that were tried and given up.
        error |= layout.GetErrors();
        m_FontSizeUsed = F;
        const Rectf rect = layout.GetTextRect();
        // Overflowing text is laid out without a limit but still placed in its rect by the anchor; the
        // unlimited extent would put it half of FLT_MAX away.
        m_Width = widthMode == 1 ? (fitRectToText ? rect.width : rectSize.x * scaleFactor) : W;
        m_Height = heightMode == 1 ? (fitRectToText ? rect.height : rectSize.y * scaleFactor) : H;
        const Vector2f o = GetAnchorOffset(Vector2f(m_Width, m_Height), rect, anchor, pivot);

        m_Vertices.resize_uninitialized(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            UIVertex& v = m_Vertices[i];
            // The offset is added in layout space and y is negated afterwards, because the output
            // has y up. Characters and line tops below are converted in the same way and must stay
            // in step.
            v.position =
                Vector3f(vertices[i].position.x + o.x, -(vertices[i].position.y + o.y), vertices[i].position.z);
            v.normal = Vector3f(0, 0, -1);
            v.tangent = Vector4f(1, 0, 0, -1);
            v.color = vertices[i].color;
            v.uv0 = vertices[i].uv;
            v.uv1 = v.uv2 = v.uv3 = Vector2f(0, 0);
        }
        // Includes the closing newline, so a complete layout has one entry more than the text has
        // units.
        const int32_t count = layout.GetCharacterCount();
        m_Characters.resize_uninitialized(size_t(count));
        for (int32_t i = 0; i < count; ++i)
        {
            const Vector2f& p = layout.GetPosition(i);
            m_Characters[size_t(i)] = UICharInfo{Vector2f(p.x + o.x, -(p.y + o.y)), layout.GetWidth(i)};
        }
        const dynamic_array<UILineInfo>& lines = layout.GetLines();
        m_Lines.resize_uninitialized(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
        {
            m_Lines[i] = lines[i];
            m_Lines[i].topY = -(lines[i].topY + o.y);
        }
        break;
    }
    m_Valid = true;
    return true;
}
} // namespace TextRendering
