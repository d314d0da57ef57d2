// The text base's input conversion: strings, character and code arrays, builders and formatted numbers become
// the parse buffer, with escapes, surrogate pairs, line-break tags and style tags decoded as each input kind
// asks. Buffers are reused and grown, never shrunk, so a steady text allocates nothing.

#include "packages/text/assets/RGX_StyleSheet.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextTools.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Zorva::Text
{
namespace
{
// The tag literals in their folded form; the input is folded before it is compared.
constexpr std::u16string_view kLineBreakTag = u"<BR>";
// The literal ends with the equals sign, so TryTag starts hashing the style name right after it,
// at i + 7.
constexpr std::u16string_view kStyleOpening = u"<STYLE=";
constexpr std::u16string_view kStyleClosing = u"</STYLE>";

// The length is checked before any unit is read, so a tag cut off by the end of the input does not
// match. Only the input is folded; a literal with a lower-case letter would not match reliably.
// The literals contain no spaces, so a tag spelled with one inside is copied as text.
template <class Unit> bool IsTagName(const Unit* units, int32_t end, std::u16string_view literal, int32_t index)
{
    if (end - index < int32_t(literal.size()))
        return false;
    for (size_t k = 0; k < literal.size(); ++k)
        if (RGX_TextTools::FoldTagCase(int32_t(units[index + int32_t(k)])) != int32_t(literal[k]))
            return false;
    return true;
}

// Hashes the style name up to '>'. Quotes are skipped, so a quoted and a bare name give the same
// hash, but case is kept: for ab the hash goes 97, then (97 * 33) ^ 98 = 3299. A closeIndex of 0
// means that no '>' was found; a real one is larger because the tag's opening stands before it.
template <class Unit> int32_t GetTagHashCode(const Unit* units, int32_t index, int32_t end, int32_t& closeIndex)
{
    closeIndex = 0;
    uint32_t hash = 0;
    for (int32_t i = index; i < end; ++i)
    {
        int32_t unit = int32_t(units[i]);
        if (unit == '"')
            continue;
        if (unit == '>')
        {
            closeIndex = i;
            break;
        }
        hash = (hash * 33u) ^ uint32_t(unit);
    }
    return int32_t(hash);
}

// Reads the digits from the most significant down, so 0041 gives 65. The value is unsigned while
// shifting because eight digits fill all 32 bits. There is no bounds check here: the caller makes
// sure that all digits lie inside the input.
template <class Unit> int32_t HexValue(const Unit* units, int32_t index, int32_t digits)
{
    uint32_t value = 0;
    for (int32_t k = 0; k < digits; ++k)
        value = (value << 4) | uint32_t(RGX_TextTools::HexDigitValue(int32_t(units[index + k])));
    return int32_t(value);
}

bool IsHigh(int32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(int32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
} // namespace

// What one kind of input decodes.
struct RGX_TextBase::Conversion
{
    bool unicodeEscapes;  // \U and \u
    bool controlEscapes;  // \n \r \t
    bool backslashEscape; // a doubled backslash
    // Joins a high and a low unit into one code point; when off, the two units become two records.
    bool surrogates;
    // Covers the line-break tag and both style tags; when off, they are copied unit by unit. Other
    // tags are copied in either case.
    bool tags;
    bool withSource; // records keep their input index and length
};

// Appends one record at w and moves w on. Without withSource the record's index and length are not
// written, so nothing may be read from them after such a conversion.
void RGX_TextBase::Put(int32_t& w, int32_t code, int32_t index, int32_t length, bool withSource)
{
    int32_t size = m_parseBuffer->Length();
    if (w >= size)
    {
        // The new size is the first power of two from 8 up that exceeds the old one: 0 gives 8, 8
        // gives 16. As w advances one record at a time, one growth is enough.
        int32_t grown = 8;
        while (grown <= size)
            grown *= 2;
        auto* bigger = Tarvik::Array<RGX_UnicodeChar>::New(grown);
        for (int32_t k = 0; k < size; ++k)
            (*bigger)[k] = (*m_parseBuffer)[k];
        m_parseBuffer = bigger;
    }
    // The reference is taken after the growth step, which may have put another array in place.
    RGX_UnicodeChar& record = (*m_parseBuffer)[w++];
    record.unicode = code;
    if (withSource)
    {
        record.stringIndex = index;
        record.length = length;
    }
}

void RGX_TextBase::PushStyle(int32_t hash)
{
    m_styleStack.Push(hash);
}

int32_t RGX_TextBase::PopStyle()
{
    // With no style open this is the bottom item, the hash of no style.
    const int32_t hash = m_styleStack.Current();
    // The hash is read before the pop, since afterwards the enclosing style would be current.
    m_styleStack.Pop();
    return hash;
}

// A style definition: the three tag rules apply to it, code points only.
bool RGX_TextBase::ExpandStyle(Tarvik::Array<int32_t>* definition, int32_t& w, int32_t depth)
{
    // Escapes stay off, and so does the source position, because an index into the definition
    // would mean nothing in the input text.
    const Conversion rules{false, false, false, false, true, false};
    int32_t end = definition != nullptr ? definition->Length() : 0;
    const int32_t* units = definition != nullptr ? definition->begin() : nullptr;
    for (int32_t i = 0; i < end;)
    {
        // TryTag moves i itself when it handles the tag, so the loop header has no increment. A
        // definition may hold further style tags, which come back here one level deeper.
        if (units[i] == '<' && TryTag(units, i, end, w, rules, depth))
            continue;
        Put(w, units[i], 0, 0, false);
        ++i;
    }
    return true;
}

// The closing tag names no style, so the innermost open one is closed. It is popped even when the
// lookup then finds no style; in that case nothing is written.
bool RGX_TextBase::ReplaceClosingStyleTag(int32_t& w, int32_t depth)
{
    RGX_Style* style = RGX_StyleSheet::GetStyle(PopStyle());
    if (style == nullptr)
        return false;
    return ExpandStyle(style->m_closingTagArray, w, depth + 1);
}

// Handles a tag at units[i] == '<'; moves i past it and answers true, or answers false to copy the '<'.
template <class Unit>
bool RGX_TextBase::TryTag(const Unit* units, int32_t& i, int32_t end, int32_t& w, const Conversion& rules,
                          int32_t depth)
{
    if (IsTagName(units, end, kLineBreakTag, i))
    {
        // The four units of the tag become a single line feed, placed at the index of the '<'.
        Put(w, 10, i, 1, rules.withSource);
        i += int32_t(kLineBreakTag.size());
        return true;
    }
    if (IsTagName(units, end, kStyleOpening, i))
    {
        int32_t closeIndex = 0;
        int32_t hash = GetTagHashCode(units, i + int32_t(kStyleOpening.size()), end, closeIndex);
        // The depth limit ends the recursion of a style whose definition opens itself, directly or
        // through another style.
        RGX_Style* style = depth < kMaxStyleNesting ? RGX_StyleSheet::GetStyle(hash) : nullptr;
        // An unknown style or a tag without '>' is refused before anything is pushed or written,
        // so its text shows up literally and the stack stays balanced.
        if (style == nullptr || closeIndex == 0)
            return false;
        // Pushed before the expansion, so a closing tag inside the opening definition finds this
        // style on top.
        PushStyle(style->m_hashCode);
        ExpandStyle(style->m_openingTagArray, w, depth + 1);
        i = closeIndex + 1;
        return true;
    }
    if (IsTagName(units, end, kStyleClosing, i))
    {
        // At the limit an opening tag is refused and pushes nothing, so a closing tag must not pop
        // either. It is still skipped in the output.
        if (depth < kMaxStyleNesting)
            ReplaceClosingStyleTag(w, depth);
        i += int32_t(kStyleClosing.size());
        return true;
    }
    return false;
}

template <class Unit> void RGX_TextBase::Convert(const Unit* units, int32_t begin, int32_t end, const Conversion& rules)
{
    if (m_parseBuffer == nullptr)
        m_parseBuffer = Tarvik::Array<RGX_UnicodeChar>::New(8);
    // The bottom item is set before any tag is read, so a closing tag without an opening one finds
    // the hash of no style.
    m_styleStack.SetDefault(0);
    int32_t w = 0;
    for (int32_t i = begin; i < end;)
    {
        const int32_t unit = int32_t(units[i]);
        if (unit == '\\' && i + 1 < end)
        {
            const int32_t next = int32_t(units[i + 1]);
            // The escape takes ten units, i to i + 9, so the last digit must lie before end. A
            // shorter one falls through and is copied as plain text.
            if (rules.unicodeEscapes && next == 'U' && end > i + 9)
            {
                Put(w, HexValue(units, i + 2, 8), i, 10, rules.withSource);
                i += 10;
                continue;
            }
            if (rules.unicodeEscapes && next == 'u' && end > i + 5)
            {
                Put(w, HexValue(units, i + 2, 4), i, 6, rules.withSource);
                i += 6;
                continue;
            }
            if (rules.controlEscapes && (next == 'n' || next == 'r' || next == 't'))
            {
                Put(w, next == 'n' ? 10 : next == 'r' ? 13 : 9, i, 1, rules.withSource);
                i += 2;
                continue;
            }
            // The unit after the pair is copied along with one backslash, so two backslashes and
            // an n give a backslash and the letter n, not a line feed. A pair at the very end has
            // no such unit and is copied as it stands.
            if (rules.backslashEscape && next == '\\' && end > i + 2)
            {
                Put(w, '\\', 0, 0, false);
                Put(w, int32_t(units[i + 2]), 0, 0, false);
                i += 3;
                continue;
            }
        }
        // A high surrogate in the last unit has no partner to read.
        if (rules.surrogates && IsHigh(unit) && i + 1 < end && IsLow(int32_t(units[i + 1])))
        {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            int32_t code = 0x10000 + ((unit - 0xD800) << 10) + (int32_t(units[i + 1]) - 0xDC00);
            Put(w, code, i, 2, rules.withSource);
            i += 2;
            continue;
        }
        if (unit == '<' && rules.tags && TryTag(units, i, end, w, rules, 0))
            continue;
        Put(w, unit, i, 1, rules.withSource);
        ++i;
    }
    // The closing zero marks the end of the text. It is needed because the reused buffer may still
    // hold records of a longer text behind it.
    Put(w, 0, end, 0, rules.withSource);
}

// The current input source decides whether escapes are decoded, so it must be set before this
// call. Null text converts like an empty string.
void RGX_TextBase::StringToParseBuffer(Tarvik::String* text)
{
    const bool serialized = m_inputSource == kSerializedText;
    // Unicode escapes are decoded in serialized text whatever m_parseCtrlCharacters says; the
    // control and backslash escapes need that setting too. This is the one input kind whose tags
    // depend on m_markupEnabled.
    const Conversion rules{
        serialized, serialized && m_parseCtrlCharacters, serialized && m_parseCtrlCharacters, true, m_markupEnabled,
        true};
    Convert(text != nullptr ? text->Chars() : u"", 0, text != nullptr ? text->Length() : 0, rules);
}

void RGX_TextBase::FormattedArrayToParseBuffer()
{
    const Conversion rules{false, false, false, true, true, false};
    Convert(m_inputCharArray->begin(), 0, m_charArrayLength, rules);
}

// Here one setting switches all three kinds of escape, unlike in StringToParseBuffer. A null
// builder gives an empty text.
void RGX_TextBase::BuilderToParseBuffer(Tarvik::StringBuilder* builder)
{
    const Conversion rules{m_parseCtrlCharacters, m_parseCtrlCharacters, m_parseCtrlCharacters, true, true, false};
    std::u16string_view units = builder != nullptr ? builder->View() : std::u16string_view();
    Convert(units.data(), 0, int32_t(units.size()), rules);
}

void RGX_TextBase::ParseInputText()
{
    m_isInputParsingRequired = false;
    // A source of kParseBuffer matches neither branch: its setter has already filled the buffer,
    // and converting m_text here would overwrite that.
    if (m_inputSource == kSerializedText || m_inputSource == kTextProperty)
        StringToParseBuffer(m_text);
    else if (m_inputSource == kFormattedArray)
        FormattedArrayToParseBuffer();
    // Happens when no conversion has run yet; converting null makes a buffer that holds just the
    // closing zero.
    if (m_parseBuffer == nullptr)
        StringToParseBuffer(nullptr);
    PrepareCharacters(m_parseBuffer);
}

void RGX_TextBase::MarkInputChanged()
{
    Raise(kP | kI | kS);
    SetVerticesDirty();
    SetLayoutDirty();
}

void RGX_TextBase::SetText(Tarvik::String* text)
{
    // Set before the conversion, which reads it: a string passed in here keeps its escapes as
    // typed, unlike serialized text.
    m_inputSource = kParseBuffer;
    StringToParseBuffer(text);
    MarkInputChanged();
}

// The flag has no effect; both overloads do the same.
void RGX_TextBase::SetText(Tarvik::String* text, bool)
{
    SetText(text);
}

void RGX_TextBase::SetText(Tarvik::StringBuilder* builder)
{
    m_inputSource = kParseBuffer;
    BuilderToParseBuffer(builder);
    MarkInputChanged();
}

void RGX_TextBase::SetCharArray(Tarvik::Array<char16_t>* chars)
{
    SetCharArray(chars, 0, chars != nullptr ? chars->Length() : 0);
}

// A null array gives an empty text, whatever the range. Otherwise the range is checked by
// subtraction, since start + length could overflow, and a bad one throws before the buffer or the
// input source changes.
void RGX_TextBase::SetCharArray(Tarvik::Array<char16_t>* chars, int32_t start, int32_t length)
{
    const Conversion rules{false, true, false, false, true, false};
    if (chars == nullptr)
        Convert(u"", 0, 0, rules);
    else
    {
        // The range must lie inside the array.
        if (start < 0 || length < 0 || start > chars->Length() - length)
            Tarvik::Throw<Tarvik::IndexOutOfRangeException>();
        Convert(chars->begin(), start, start + length, rules);
    }
    m_inputSource = kParseBuffer;
    MarkInputChanged();
}

void RGX_TextBase::SetCharArray(Tarvik::Array<int32_t>* codes, int32_t start, int32_t length)
{
    const Conversion rules{false, true, false, false, true, false};
    // Code arrays stop at their end instead.
    int32_t size = codes != nullptr ? codes->Length() : 0;
    // A start outside the array moves to its nearest end, and the length counts from there: in ten
    // codes, start -3 with length 4 reads 0 to 4. The sum below is made in 64 bits, so a huge
    // length stops at the array's size instead of overflowing.
    int32_t begin = start < 0 ? 0 : start > size ? size : start;
    int32_t end = length < 0 ? begin : int32_t(std::min<int64_t>(size, int64_t(begin) + length));
    Convert(codes != nullptr ? codes->begin() : nullptr, begin, end, rules);
    m_inputSource = kParseBuffer;
    MarkInputChanged();
}
namespace
{
// Writes into a fixed array; a unit past its end raises the array's index error.
struct CharWriter
{
    Tarvik::Array<char16_t>* out;
    int32_t w = 0;

    void Put(int32_t unit) { (*out)[w++] = char16_t(unit); }
    // Writes the digits from the last to the first and then reverses them: 120 is written as 021
    // and turned round. The loop body runs before its test, so zero still gives one digit.
    void Integer(double n)
    {
        if (n < 0)
        {
            Put('-');
            n = -n;
        }
        int32_t first = w;
        do
        {
            double digit = std::fmod(n, 10.0);
            Put('0' + int32_t(digit));
            n = std::trunc(n / 10.0);
        } while (n > 0.999);
        for (int32_t a = first, b = w - 1; a < b; ++a, --b)
            std::swap((*out)[a], (*out)[b]);
    }
    // The table entry for the precision is added first and further digits are cut off, so that
    // entry alone decides the rounding. If the sum is 2.75 at precision 2, n is 2 and the fraction
    // yields 7, then 5. The precision must be a valid index of the table.
    void Float(double value, int32_t precision)
    {
        if (value < 0)
        {
            Put('-');
            value = -value;
        }
        double r = RGX_TextBase::kDecimalRoundingTable[precision];
        double n = std::trunc(value + r);
        Integer(n);
        if (precision == 0)
            return;
        Put('.');
        // Uses the same rounded sum as the whole part, so a carry into the whole part is gone from
        // the fraction too.
        double f = value + r - n;
        for (int32_t k = 0; k < precision; ++k)
        {
            f *= 10.0;
            int32_t digit = int32_t(f);
            Put('0' + digit);
            f -= digit;
        }
    }
};
} // namespace

void RGX_TextBase::FormatToCharArray(Tarvik::String* format, float arg0, float arg1, float arg2)
{
    // The scratch array has the input array's length, and the two change places after each
    // successful call, so later calls allocate nothing here.
    if (m_formatScratch == nullptr)
        m_formatScratch = Tarvik::Array<char16_t>::New(m_inputCharArray->Length());
    CharWriter out{m_formatScratch};
    const int32_t end = format != nullptr ? format->Length() : 0;
    const char16_t* units = format != nullptr ? format->Chars() : u"";
    // Kept from one placeholder to the next: a plain {1} after {0:2} is also written with two
    // decimals.
    int32_t precision = 0;
    for (int32_t i = 0; i < end;)
    {
        if (units[i] != '{')
        {
            out.Put(units[i++]);
            continue;
        }
        // A format ending inside a placeholder reads nothing past its end.
        const bool hasPrecision = i + 2 < end && units[i + 2] == ':';
        if (hasPrecision)
        {
            // A precision that is not a digit counts as none.
            const int32_t digit = i + 3 < end ? int32_t(units[i + 3]) - '0' : -1;
            precision = digit >= 0 && digit <= 9 ? digit : 0;
        }
        const int32_t select = i + 1 < end ? units[i + 1] : 0;
        if (select == '0' || select == '1' || select == '2')
            out.Float(select == '0' ? arg0 : select == '1' ? arg1 : arg2, precision);
        // Steps over {0:2} as five units and {0} as three, without looking for the closing brace.
        // A selector other than 0, 1 or 2 writes nothing but is skipped in the same way.
        i += hasPrecision ? 5 : 3;
    }
    // The zero needs a place as well, so the longest result is one unit shorter than the array. If
    // there is no room, the error is raised before the swap below.
    out.Put(0);
    // Only a result that fits replaces the previous input.
    std::swap(m_inputCharArray, m_formatScratch);
    m_charArrayLength = out.w - 1;
    m_inputSource = kFormattedArray;
    Raise(kI | kP | kS);
    SetVerticesDirty();
    SetLayoutDirty();
}

// The unused arguments are 255, so a {1} or {2} in this format prints that number.
void RGX_TextBase::SetText(Tarvik::String* format, float arg0)
{
    FormatToCharArray(format, arg0, 255, 255);
}

void RGX_TextBase::SetText(Tarvik::String* format, float arg0, float arg1)
{
    FormatToCharArray(format, arg0, arg1, 255);
}

void RGX_TextBase::SetText(Tarvik::String* format, float arg0, float arg1, float arg2)
{
    FormatToCharArray(format, arg0, arg1, arg2);
}
} // namespace Zorva::Text

TARVIK_REGISTER(Zorva::Text::RGX_UnicodeChar, Zorva::Text::kTextImage, "Zorva.Text", "RGX_UnicodeChar")
{
    using U = Zorva::Text::RGX_UnicodeChar;
    r.Field("unicode", &U::unicode);
    r.Field("stringIndex", &U::stringIndex);
    r.Field("length", &U::length);
}
