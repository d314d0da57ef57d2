// The markup tag scanner and the value parsers of tag text. A tag is read once, in place: names and string values
// become hashes while scanning, numbers and colours are read later from index ranges of the tag buffer. Markup
// comes from outside data, so every read is bounded by the parse buffer, the tag buffer and the eight records.

#include "packages/text/components/RGX_TextBase.h"

#include "packages/text/core/RGX_TextTools.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
namespace
{
using ZorvaEngine::Color32;

// While markup is suspended, a tag is acted on only if its name hash is one of these two.
constexpr int32_t kClosingNoParse = MarkupNameHash("/noparse");
constexpr int32_t kClosingNoParseCapitals = MarkupNameHash("/NOPARSE");

// The first character of a value picks its kind, so .5 and -3 are numbers, while a value starting
// with a letter is a string.
bool IsNumberStart(int32_t c)
{
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

template <class T> Tarvik::Array<T>& Required(Tarvik::Array<T>* array)
{
    if (array == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return *array;
}

// Multiplying by 17 repeats the digit, as in the short colour form: F gives 255 and 8 gives 136.
uint8_t Single(const Tarvik::Array<char16_t>& codes, int32_t k)
{
    return uint8_t(RGX_TextBase::HexDigitValue(codes[k]) * 17);
}
// Two digits make one byte, the high one first: 7F gives 7 * 16 + 15 = 127.
uint8_t Pair(const Tarvik::Array<char16_t>& codes, int32_t j)
{
    return uint8_t(RGX_TextBase::HexDigitValue(codes[j]) * 16 + RGX_TextBase::HexDigitValue(codes[j + 1]));
}
} // namespace

// Starts at the unit after '<', because a '<' met while reading refuses the tag. The answer is
// true when the tag was handled. endIndex moves to the '>' as soon as the tag is complete, even if
// the tag is then refused, so a caller must go by the answer and not by endIndex.
bool RGX_TextBase::ParseMarkupTag(Tarvik::Array<RGX_UnicodeChar>* parseBuffer, int32_t startIndex, int32_t& endIndex)
{
    Tarvik::Array<char16_t>& tag = Required(m_tagBuffer);
    Tarvik::Array<RGX_TagAttribute>& records = Required(m_tagAttributes);
    // The first record is used without passing through nextRecord, so it is cleared whole here. In
    // the next four only the name goes, so that no attribute name of an earlier tag stays behind.
    records[0] = RGX_TagAttribute{};
    for (int32_t k = 1; k <= 4; ++k)
        records[k].nameHash = 0;

    endIndex = startIndex;
    int32_t tagLength = 0;
    int32_t flag = 0; // 0 reading a name, 1 reading a value, 2 after a value
    TagValueType valueType = TagValueType::None;
    int32_t attribute = 0;
    bool nameEnded = false;
    TagValueUnit lastUnit = TagValueUnit::Pixels;

    // The next record is cleared whole; a tag that would need a ninth is refused.
    auto nextRecord = [&]() -> bool
    {
        if (attribute + 1 >= records.Length())
            return false;
        records[++attribute] = RGX_TagAttribute{};
        valueType = TagValueType::None;
        return true;
    };

    const int64_t bufferLength = parseBuffer == nullptr ? 0 : parseBuffer->Length();
    int64_t i = 0;
    for (;;)
    {
        // Computed in 64 bits, so a start near the integer limit cannot wrap round to a valid
        // index.
        i = int64_t(startIndex) + tagLength;
        if (i < 0 || i >= bufferLength)
            return false;
        const int32_t c = (*parseBuffer)[i].unicode;
        // The end of the text, a tag too long for the buffer and a second '<' all mean that this
        // is not a tag.
        if (c == 0 || tagLength >= kTagBufferLength || tagLength >= tag.Length() || c == '<')
            return false;
        if (c == '>')
            break;
        const int32_t p = tagLength;
        tag[p] = char16_t(c);
        ++tagLength;

        RGX_TagAttribute& record = records[attribute];
        if (flag == 1)
        {
            bool nameRules = true;
            switch (valueType)
            {
            case TagValueType::None:
                if (IsNumberStart(c) || c == '#')
                {
                    // In size=12px the value starts at buffer index 5 and has size 2; the p ends
                    // it and sets the unit. A colour's start and size include the '#'.
                    valueType = record.valueType = c == '#' ? TagValueType::Color : TagValueType::Numeric;
                    record.valueStart = p;
                    ++record.valueSize;
                    lastUnit = TagValueUnit::Pixels;
                    nameRules = false;
                }
                else if (c == '"')
                {
                    valueType = record.valueType = TagValueType::String;
                    // The value begins behind the quote, which is neither counted nor hashed.
                    record.valueStart = p + 1;
                    lastUnit = TagValueUnit::Pixels;
                    nameRules = false;
                }
                else
                {
                    // A string without an opening quote is not ended by a space; it runs on to the
                    // next quote or to the '>'.
                    valueType = record.valueType = TagValueType::String;
                    record.valueStart = p;
                    record.valueHash = MarkupValueStep(record.valueHash, uint32_t(c));
                    ++record.valueSize;
                }
                break;
            case TagValueType::Numeric:
                // Because e is a unit, numbers have no exponent form: 1e3 reads as 1 in font
                // units.
                if (c == ' ' || c == 'p' || c == 'e' || c == '%')
                {
                    record.unitType = lastUnit = c == 'e'   ? TagValueUnit::FontUnits
                                                 : c == '%' ? TagValueUnit::Percentage
                                                            : TagValueUnit::Pixels;
                    if (!nextRecord())
                        return false;
                    // After a unit letter the flag stays at 2, which skips the rest, such as the x
                    // of px, up to the next space. If the space itself ended the number, the name
                    // rules below set the flag to 0 at once.
                    flag = 2;
                }
                else
                    ++record.valueSize;
                break;
            case TagValueType::String:
                if (c == '"')
                {
                    if (!nextRecord())
                        return false;
                    lastUnit = TagValueUnit::Pixels;
                    flag = 2;
                    // The closing quote must not reach the name rules; the next attribute name
                    // begins after the following space.
                    nameRules = false;
                }
                else
                {
                    record.valueHash = MarkupValueStep(record.valueHash, uint32_t(c));
                    ++record.valueSize;
                }
                break;
            case TagValueType::Color:
                if (c == ' ')
                {
                    if (!nextRecord())
                        return false;
                    lastUnit = TagValueUnit::Pixels;
                    flag = 2;
                }
                else
                    ++record.valueSize;
                break;
            }
            if (!nameRules)
                continue;
        }

        if (c == '=')
            flag = 1;
        if (c == ' ' && flag == 0)
        {
            // A second bare word: not a tag.
            if (nameEnded)
                return false;
            // Set once for the whole tag. Attributes that follow a value start through the flag 2
            // branch instead, so a tag can have several of those but just one bare space between
            // names.
            nameEnded = true;
            if (!nextRecord())
                return false;
            lastUnit = TagValueUnit::Pixels;
        }
        else if (flag == 2)
        {
            if (c == ' ')
                flag = 0;
        }
        else if (flag == 0)
            records[attribute].nameHash = MarkupNameStep(records[attribute].nameHash, uint32_t(c));
    }

    endIndex = int32_t(i);
    // The length check above also ran for the '>', so there is room left for this zero.
    tag[tagLength] = 0;
    m_tagLength = tagLength;
    m_tagUnit = lastUnit;

    // While markup is suspended, every tag but the closing one is refused and so remains text. The
    // closing tag is consumed and ends the suspension.
    if (m_markupSuspended)
    {
        const int32_t name = records[0].nameHash;
        if (name != kClosingNoParse && name != kClosingNoParseCapitals)
            return false;
        m_markupSuspended = false;
        return true;
    }
    // The lengths count the '#', so they stand for 3, 4, 6 and 8 digits. Any other length goes on
    // to ApplyTagEffect.
    if ((tagLength == 4 || tagLength == 5 || tagLength == 7 || tagLength == 9) && tag[0] == '#')
    {
        m_markupColor = ColorFromHexTag(m_tagBuffer, tagLength);
        // Pushed as well as set, so that leaving this colour later can return to the one before
        // it.
        m_markupColorStack.Push(m_markupColor);
        return true;
    }
    return ApplyTagEffect(records[0].nameHash, startIndex);
}

int32_t RGX_TextBase::HexDigitValue(char16_t unit)
{
    return RGX_TextTools::HexDigitValue(int32_t(unit));
}

// The length alone picks the form. From 10 on, the digits start at index 7, behind color=#, so
// color=#F80 gives 255, 136, 0 with full alpha. Other lengths give opaque white.
Color32 RGX_TextBase::ColorFromHexTag(Tarvik::Array<char16_t>* codes, int32_t tagLength)
{
    const Tarvik::Array<char16_t>& c = Required(codes);
    switch (tagLength)
    {
    case 4:
        return {Single(c, 1), Single(c, 2), Single(c, 3), 255};
    case 5:
        return {Single(c, 1), Single(c, 2), Single(c, 3), Single(c, 4)};
    case 7:
        return {Pair(c, 1), Pair(c, 3), Pair(c, 5), 255};
    case 9:
        return {Pair(c, 1), Pair(c, 3), Pair(c, 5), Pair(c, 7)};
    case 10:
        return {Single(c, 7), Single(c, 8), Single(c, 9), 255};
    case 11:
        return {Single(c, 7), Single(c, 8), Single(c, 9), Single(c, 10)};
    case 13:
        return {Pair(c, 7), Pair(c, 9), Pair(c, 11), 255};
    case 15:
        return {Pair(c, 7), Pair(c, 9), Pair(c, 11), Pair(c, 13)};
    default:
        return {255, 255, 255, 255};
    }
}

// The start is the index of the '#' and the length includes it. Only six or eight digits are read
// here; the short forms give white.
Color32 RGX_TextBase::ColorFromHexRange(Tarvik::Array<char16_t>* codes, int32_t start, int32_t length)
{
    const Tarvik::Array<char16_t>& c = Required(codes);
    if (length == 7)
        return {Pair(c, start + 1), Pair(c, start + 3), Pair(c, start + 5), 255};
    if (length == 9)
        return {Pair(c, start + 1), Pair(c, start + 3), Pair(c, start + 5), Pair(c, start + 7)};
    return kWhite;
}

float RGX_TextBase::ReadNumber(Tarvik::Array<char16_t>* codes, int32_t start, int32_t length, int32_t& last)
{
    const Tarvik::Array<char16_t>& c = Required(codes);
    // A start of 0 stands for a value that was never read, since a real one follows at least an
    // equals sign. The caller gets -9999 as the mark for it.
    if (start == 0)
    {
        last = 0;
        return -9999.0f;
    }
    const int64_t end = int64_t(start) + length;
    int64_t k = start;
    float sign = 1.0f;
    if (length > 0 && (c[start] == '+' || c[start] == '-'))
    {
        sign = c[start] == '-' ? -1.0f : 1.0f;
        ++k;
    }
    float value = 0.0f;
    float multiplier = 0.1f;
    bool integerPart = true;
    for (; k < end; ++k)
    {
        const char16_t unit = c[k];
        if (unit >= '0' && unit <= '9')
        {
            const float d = float(unit - '0');
            // The sign is applied to each digit and not at the end: -1.25 goes through -1 and
            // -1.2, with the multiplier falling from 0.1 to 0.01. Units that are neither digit,
            // point nor comma are passed over.
            if (integerPart)
                value = value * 10.0f + sign * d;
            else
            {
                value = value + multiplier * d * sign;
                multiplier *= 0.1f;
            }
        }
        else if (unit == '.')
        {
            integerPart = false;
            multiplier = 0.1f;
        }
        else if (unit == ',')
        {
            // Points at the comma, or at one space behind it, so that the next number starts at
            // last + 1.
            last = int32_t(k + 1 < end && c[k + 1] == ' ' ? k + 1 : k);
            return value;
        }
    }
    last = int32_t(end);
    return value;
}

float RGX_TextBase::ReadNumber(Tarvik::Array<char16_t>* codes, int32_t start, int32_t length)
{
    int32_t last = 0;
    return ReadNumber(codes, start, length, last);
}

// Reads numbers separated by commas and answers how many were stored. For 1,2,3 at index 5, end is
// 10 and the reads start at 5, 7 and 9. An empty part between or after commas is stored as 0.
int32_t RGX_TextBase::ReadNumberList(Tarvik::Array<char16_t>* codes, int32_t start, int32_t length,
                                     Tarvik::Array<float>* values)
{
    Tarvik::Array<float>& out = Required(values);
    int32_t count = 0;
    if (length <= 0)
        return 0;
    const int64_t end = int64_t(start) + length;
    // A list longer than the caller's array stops where the array ends.
    while (count < out.Length())
    {
        int32_t last = 0;
        out[count++] = ReadNumber(codes, start, length, last);
        // ReadNumber sets last to the end when it met no further comma, which finishes the list.
        if (last >= end)
            break;
        start = last + 1;
        length = int32_t(end - start);
    }
    return count;
}

} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER_ENUM(TagValueType, kTextImage, "Zorva.Text", "TagValueType");
TARVIK_REGISTER_ENUM(TagValueUnit, kTextImage, "Zorva.Text", "TagValueUnit");

// The registered names are plain strings, so renaming a member in C++ does not change the name it
// is registered under.
TARVIK_REGISTER(RGX_TagAttribute, kTextImage, "Zorva.Text", "RGX_TagAttribute")
{
    r.Field("nameHash", &RGX_TagAttribute::nameHash);
    r.Field("valueHash", &RGX_TagAttribute::valueHash);
    r.Field("valueType", &RGX_TagAttribute::valueType);
    r.Field("valueStart", &RGX_TagAttribute::valueStart);
    r.Field("valueSize", &RGX_TagAttribute::valueSize);
    r.Field("unitType", &RGX_TagAttribute::unitType);
}
