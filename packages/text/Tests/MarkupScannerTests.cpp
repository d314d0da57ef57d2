// The markup tag scanner: what a tag text leaves in the attribute records and the end index, the forms handled
// before the name (bare colours, no-parse mode), the limits of the tag buffer and the records; the two name
// hashes; and the value parsers of tag text.

#include "packages/text/Tests/TextObjectTestSupport.h"
#include "packages/text/core/RGX_TagAttribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace markupscannertest
{
using namespace Zorva::Text;
using ZorvaEngine::Color32;

// Turns tag text into the arrays the parsers expect, runs them and reads the outcome back from the
// text object. For the scanner, Run passes the units to ParseMarkupTag, and the tests then look at
// m_tagAttributes, m_tagBuffer, m_tagUnit and the markup colour stack. A table of cases shares one
// text object, so each result has to be read before the next scan, and stack depths add up over
// the cases. The expected hashes come from separate helpers here, while the value tests call the
// static parsers directly on plain arrays of units.
Tarvik::Array<RGX_UnicodeChar>* Buffer(const std::u16string& text)
{
    // The array ends with the last unit and has no terminator, so an unclosed tag such as "<b"
    // makes the scanner run into the array's end.
    auto* buffer = Tarvik::Array<RGX_UnicodeChar>::New(int32_t(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        (*buffer)[int32_t(i)].unicode = text[i];
    return buffer;
}

// No zero is added after the text. The parsers depend on the start and length they are given, and
// a length beyond the array raises an index error.
Tarvik::Array<char16_t>* Codes(std::u16string_view text)
{
    auto* codes = Tarvik::Array<char16_t>::New(int32_t(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        (*codes)[int32_t(i)] = text[i];
    return codes;
}

// Independent of the scanner's arithmetic: 64-bit sums cut to 32 bits.
int32_t NameHash(std::u16string_view name)
{
    // Cutting to 32 bits after each step keeps the product far inside 64 bits. For "ab" the result
    // is 97 * 7 + 98 = 777.
    int64_t h = 0;
    for (char16_t c : name)
        h = (h * 7 + c) & 0xFFFFFFFF;
    return int32_t(uint32_t(h));
}
int32_t ValueHash(std::u16string_view value)
{
    // Differs from the name hash in its factor and in mixing by exclusive or: "ab" gives 3201 ^ 98
    // = 3299. The two kinds of hash cannot be compared with each other.
    int64_t h = 0;
    for (char16_t c : value)
        h = ((h * 33) & 0xFFFFFFFF) ^ c;
    return int32_t(uint32_t(h));
}

bool SameColor(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class MarkupScannerTest : public texttest::TextObjectTest
{
protected:
    struct Scan
    {
        bool result;
        int32_t end;
    };
    // Scans `text` from the record after its first unit, the '<'.
    Scan Run(RGX_TextBase* text, const std::u16string& units)
    {
        // A value that is neither the start index nor a possible end, so a scan that failed to
        // write its end index would show up.
        int32_t end = -5;
        const bool result = text->ParseMarkupTag(Buffer(units), 1, end);
        return {result, end};
    }
    // Copies the value's units out of the shared tag buffer, using the record's start and size.
    // Call it before the next scan, which uses the same buffer.
    static std::u16string TagUnits(RGX_TextBase* text, const RGX_TagAttribute& record)
    {
        return std::u16string(text->m_tagBuffer->Items() + record.valueStart, size_t(record.valueSize));
    }
};

// An attribute record after a scan: its name and, for a value, its type, units in the tag buffer and unit.
struct Record
{
    // Position in m_tagAttributes. A case may list only some of its records, and those left out
    // are not checked.
    int32_t index;
    std::u16string name;
    // None marks a name without a value; for such a record the loop skips the checks of value,
    // hash and unit.
    TagValueType type = TagValueType::None;
    std::u16string value = u"";
    TagValueUnit unit = TagValueUnit::Pixels;
};

struct TagCase
{
    std::u16string text;
    // Unset where the answer is the tag effect's, not the scanner's.
    std::optional<bool> result;
    // The end index: the '>' when the scan reached it, else the start index 1.
    bool reachesEnd;
    std::vector<Record> records;
    TagValueUnit lastUnit = TagValueUnit::Pixels;
};

TEST_F(MarkupScannerTest, TagTextsFillTheAttributeRecords)
{
    using V = TagValueType;
    using U = TagValueUnit;
    // A space closes one record and opens the next, so "< b>" leaves record 0 empty and "<b >"
    // leaves an empty record 1. Quotes are not part of a value, and an unquoted font name may
    // contain a space. Eight records fit, so the tag ending at h=7 passes and the one with i=8
    // fails. A zero unit or a second '<' ends the scan early. "<#F8>" does reach its '>' but has
    // too few digits for a colour.
    const std::vector<TagCase> cases = {
        {u"<>", false, true, {{0, u""}}},
        {u"< b>", false, true, {{0, u""}, {1, u"b"}}},
        {u"<b >", std::nullopt, true, {{0, u"b"}, {1, u""}}},
        {u"<a b c>", false, false, {}},
        {u"<size=1.5em>", std::nullopt, true, {{0, u"size", V::Numeric, u"1.5", U::FontUnits}}, U::FontUnits},
        {u"<size=150%>", std::nullopt, true, {{0, u"size", V::Numeric, u"150", U::Percentage}}, U::Percentage},
        {u"<size=12px>", std::nullopt, true, {{0, u"size", V::Numeric, u"12", U::Pixels}}},
        {u"<size=12 >", std::nullopt, true, {{0, u"size", V::Numeric, u"12", U::Pixels}, {1, u""}}},
        {u"<size=12>", std::nullopt, true, {{0, u"size", V::Numeric, u"12", U::Pixels}}},
        {u"<font=Title Font>", std::nullopt, true, {{0, u"font", V::String, u"Title Font"}}},
        {u"<font=\"Title Font\">", std::nullopt, true, {{0, u"font", V::String, u"Title Font"}}},
        {u"<sprite name=\"x\" index=1>",
         std::nullopt,
         true,
         {{0, u"sprite"}, {1, u"name", V::String, u"x"}, {2, u"index", V::Numeric, u"1"}}},
        {u"<color=#FF8800 x=2>",
         std::nullopt,
         true,
         {{0, u"color", V::Color, u"#FF8800"}, {1, u"x", V::Numeric, u"2"}}},
        {u"<a b=1 c=2 d=3 e=4 f=5 g=6 h=7>",
         std::nullopt,
         true,
         {{1, u"b", V::Numeric, u"1"}, {7, u"h", V::Numeric, u"7"}}},
        {u"<a b=1 c=2 d=3 e=4 f=5 g=6 h=7 i=8>", false, false, {}},
        {u"<b", false, false, {}},
        {std::u16string(u"<b\0>", 4), false, false, {}},
        {u"<b<b>", false, false, {}},
        {u"<#F8>", false, true, {}},
    };
    RGX_TextBase* text = NewText();
    for (const TagCase& c : cases)
    {
        const std::string label(c.text.begin(), c.text.end());
        const Scan scan = Run(text, c.text);
        if (c.result)
        {
            EXPECT_EQ(*c.result, scan.result) << label;
        }
        // For "<size=12>", nine units long, the '>' is at index 8. A scan that gives up reports
        // index 1, where it began.
        EXPECT_EQ(c.reachesEnd ? int32_t(c.text.size()) - 1 : 1, scan.end) << label;
        for (const Record& r : c.records)
        {
            const RGX_TagAttribute& record = (*text->m_tagAttributes)[r.index];
            EXPECT_EQ(NameHash(r.name), record.nameHash) << label << " record " << r.index;
            EXPECT_EQ(r.type, record.valueType) << label << " record " << r.index;
            if (r.type == TagValueType::None)
                continue;
            EXPECT_EQ(r.value, TagUnits(text, record)) << label << " record " << r.index;
            // Only string values are hashed; numbers and colours must leave the hash at 0.
            EXPECT_EQ(r.type == V::String ? ValueHash(r.value) : 0, record.valueHash) << label;
            if (r.type == V::Numeric)
            {
                EXPECT_EQ(r.unit, record.unitType) << label;
            }
        }
        if (c.reachesEnd)
        {
            // This is the unit left on the text object by the scan, apart from the one in the
            // record. It is compared only for scans that got to the '>'.
            EXPECT_EQ(c.lastUnit, text->m_tagUnit) << label;
        }
    }
}

TEST_F(MarkupScannerTest, TheTagBufferHoldsUpTo127UnitsAndEndsWithAZero)
{
    RGX_TextBase* text = NewText();
    // The '<' is unit 0 and the 127 letters follow, which puts the '>' at index 128. Slot 127 of
    // the tag buffer is left for the closing zero.
    const std::u16string fits = u"<" + std::u16string(127, u'a') + u">";
    EXPECT_EQ(128, Run(text, fits).end);
    EXPECT_EQ(0, (*text->m_tagBuffer)[127]);
    EXPECT_EQ(NameHash(std::u16string(127, u'a')), (*text->m_tagAttributes)[0].nameHash) << "wrapping";

    // One letter more would need the slot of the closing zero, so the whole tag is refused and the
    // end index stays at the start.
    const std::u16string tooLong = u"<" + std::u16string(128, u'a') + u">";
    const Scan scan = Run(text, tooLong);
    EXPECT_FALSE(scan.result);
    EXPECT_EQ(1, scan.end);

    int32_t end = -5;
    // The text has three units, so 3 is the first index with no record. The call returns false and
    // still sets the end index to that start.
    EXPECT_FALSE(text->ParseMarkupTag(Buffer(u"<b>"), 3, end)) << "a start past the buffer";
    EXPECT_EQ(3, end);
    EXPECT_FALSE(text->ParseMarkupTag(nullptr, 1, end));
    EXPECT_FALSE(text->ParseMarkupTag(Buffer(u"<b>"), -2, end));
}

TEST_F(MarkupScannerTest, BareColoursSetAndPushTheMarkupColour)
{
    struct Case
    {
        std::u16string text;
        Color32 color;
    };
    RGX_TextBase* text = NewText();
    // Puts white in the bottom slot, so the stack begins at depth 1, the same value the counter
    // below starts from.
    text->m_markupColorStack.SetDefault(Color32(255, 255, 255, 255));
    // A single digit stands for a doubled one: F is 255, 8 becomes 0x88 = 136 and C becomes 0xCC =
    // 204. Forms without alpha digits get 255.
    const std::vector<Case> cases = {{u"<#F80>", Color32(255, 136, 0, 255)},
                                     {u"<#F80C>", Color32(255, 136, 0, 204)},
                                     {u"<#FF8800>", Color32(255, 136, 0, 255)},
                                     {u"<#FF8800CC>", Color32(255, 136, 0, 204)}};
    int32_t depth = 1;
    for (const Case& c : cases)
    {
        const std::string label(c.text.begin(), c.text.end());
        EXPECT_TRUE(Run(text, c.text).result) << label;
        EXPECT_TRUE(SameColor(c.color, text->m_markupColor)) << label;
        // Each accepted colour adds one level, so the depth reaches 5 after the fourth case. The
        // refused tag below must leave it there.
        EXPECT_EQ(++depth, text->m_markupColorStack.index) << label;
        EXPECT_TRUE(SameColor(c.color, text->m_markupColorStack.Current())) << label;
    }
    EXPECT_FALSE(Run(text, u"<#FF880>").result) << "six units is no colour form";
    EXPECT_EQ(depth, text->m_markupColorStack.index);
}

TEST_F(MarkupScannerTest, NoParseModeAcceptsOnlyItsClosingTag)
{
    RGX_TextBase* text = NewText();
    text->m_markupSuspended = true;
    EXPECT_FALSE(Run(text, u"<b>").result);
    EXPECT_FALSE(Run(text, u"<#F80>").result) << "not even a colour";
    // Refused tags must not end the mode, or the text after them would be parsed as markup again.
    EXPECT_TRUE(text->m_markupSuspended);
    // The closing tag matches in all lower or all upper case only; a mixed spelling is refused.
    EXPECT_FALSE(Run(text, u"</NoParse>").result);
    for (const char16_t* closing : {u"</noparse>", u"</NOPARSE>"})
    {
        // The accepted tag switches the mode off, so it has to be switched on again for each
        // spelling.
        text->m_markupSuspended = true;
        EXPECT_TRUE(Run(text, closing).result);
        EXPECT_FALSE(text->m_markupSuspended);
    }
}

TEST(MarkupHashTest, NamesAndValuesHashFromZeroAndWrap)
{
    EXPECT_EQ(0, MarkupNameHash(""));
    EXPECT_EQ(98, MarkupNameHash("b"));
    EXPECT_EQ(97 * 7 + 98, MarkupNameHash("ab"));
    EXPECT_EQ((97 * 33) ^ 98, MarkupValueHash("ab"));
    const char* longName = "abcdefghijklmnopqrstuvwxyz";
    // Twenty-six letters are enough to overflow 32 bits, so this compares the wrapping and the
    // sign as well as the factors.
    EXPECT_EQ(NameHash(u"abcdefghijklmnopqrstuvwxyz"), MarkupNameHash(longName));
    EXPECT_EQ(ValueHash(u"abcdefghijklmnopqrstuvwxyz"), MarkupValueHash(longName));
}

class MarkupValueTest : public texttest::TextAssetTest
{
};

TEST_F(MarkupValueTest, HexColoursByTagLengthAndRange)
{
    struct Case
    {
        const char16_t* text;
        Color32 color;
    };
    // The unit count selects the form: 4, 5, 7 or 9 units, or 10, 11, 13 or 15 with "color=" in
    // front. So "#FF88" is read as four single digits with alpha 0x88, and six units match no form
    // and give white. A letter that is no hex digit counts as F, which makes "#G00" red.
    for (const Case& c :
         {Case{u"#F80", Color32(255, 136, 0, 255)}, Case{u"#F80C", Color32(255, 136, 0, 204)},
          Case{u"#FF8800", Color32(255, 136, 0, 255)}, Case{u"#FF8800CC", Color32(255, 136, 0, 204)},
          Case{u"#G00", Color32(255, 0, 0, 255)}, Case{u"color=#F80", Color32(255, 136, 0, 255)},
          Case{u"color=#F80C", Color32(255, 136, 0, 204)}, Case{u"color=#FF8800", Color32(255, 136, 0, 255)},
          Case{u"color=#FF8800CC", Color32(255, 136, 0, 204)}, Case{u"#F800F8", Color32(248, 0, 248, 255)},
          Case{u"#FF88", Color32(255, 255, 136, 136)}, Case{u"#FF880", Color32(255, 255, 255, 255)}})
    {
        const std::u16string_view text(c.text);
        const Color32 got = RGX_TextBase::ColorFromHexTag(Codes(text), int32_t(text.size()));
        EXPECT_TRUE(SameColor(c.color, got)) << std::string(text.begin(), text.end()) << " gives " << int(got.r) << ","
                                             << int(got.g) << "," << int(got.b) << "," << int(got.a);
    }
    // The '#' is at index 2 and the length includes it, so 7 covers six digits and 9 covers eight.
    // Length 5 gives white here, although ColorFromHexTag accepts five units as a short form.
    Tarvik::Array<char16_t>* range = Codes(u"u=#FF8800CC");
    EXPECT_TRUE(SameColor(Color32(255, 136, 0, 255), RGX_TextBase::ColorFromHexRange(range, 2, 7)));
    EXPECT_TRUE(SameColor(Color32(255, 136, 0, 204), RGX_TextBase::ColorFromHexRange(range, 2, 9)));
    EXPECT_TRUE(SameColor(Color32(255, 255, 255, 255), RGX_TextBase::ColorFromHexRange(range, 2, 5)));
    EXPECT_EQ("IndexOutOfRangeException", Raised([&] { RGX_TextBase::ColorFromHexTag(Codes(u"#F"), 4); }).first);
}

TEST_F(MarkupValueTest, NumbersSkipLettersAndStopAtACommaAndIndexZeroStartsNothing)
{
    struct Case
    {
        const char16_t* text; // read from index 1 to the end
        float value;
        int32_t last;
    };
    // Letters are skipped, so "=12px" gives 12. A second point starts the decimals over: "=1.2.5"
    // is 1 + 0.2 + 0.5 = 1.7. The last index is the comma, or the space right after it, so "=4, 5"
    // gives 3 and "=4,5" gives 2. With no comma it is start plus length.
    for (const Case& c :
         {Case{u"=-1.25", -1.25f, 6}, Case{u"=+3", 3.0f, 3}, Case{u"=12px", 12.0f, 5}, Case{u"=1.2.5", 1.7f, 6},
          Case{u"=4, 5", 4.0f, 3}, Case{u"=4,5", 4.0f, 2}, Case{u"=", 0.0f, 1}})
    {
        const std::u16string_view text(c.text);
        int32_t last = -1;
        const float value = RGX_TextBase::ReadNumber(Codes(text), 1, int32_t(text.size()) - 1, last);
        EXPECT_NEAR(c.value, value, 1e-5f) << std::string(text.begin(), text.end());
        EXPECT_EQ(c.last, last) << std::string(text.begin(), text.end());
    }
    int32_t last = -1;
    // Start index 0 is answered with -9999 and a last index of 0, whatever the text holds.
    EXPECT_EQ(-9999.0f, RGX_TextBase::ReadNumber(Codes(u"12"), 0, 2, last));
    EXPECT_EQ(0, last);
}

TEST_F(MarkupValueTest, NumberListsStoreAtMostTheArraysLength)
{
    auto* values = Tarvik::Array<float>::New(16);
    EXPECT_EQ(3, RGX_TextBase::ReadNumberList(Codes(u"=1, 2,3"), 1, 6, values));
    EXPECT_EQ(1.0f, (*values)[0]);
    EXPECT_EQ(2.0f, (*values)[1]);
    EXPECT_EQ(3.0f, (*values)[2]);

    // The first read returns -9999 and moves on to index 1. That is the comma, which reads as 0,
    // and then the 2 follows, so two numbers give three entries.
    EXPECT_EQ(3, RGX_TextBase::ReadNumberList(Codes(u"1,2"), 0, 3, values)) << "index 0 reads -9999 and goes on";
    EXPECT_EQ(-9999.0f, (*values)[0]);
    EXPECT_EQ(0.0f, (*values)[1]);
    EXPECT_EQ(2.0f, (*values)[2]);

    // A length of 0 stores nothing and returns 0.
    EXPECT_EQ(0, RGX_TextBase::ReadNumberList(Codes(u"=1"), 1, 0, values));

    // Builds "=b1,c1,d1" and so on with twenty items. The letters are skipped, so every item reads
    // as 1.
    std::u16string twenty = u"=";
    for (int i = 1; i <= 20; ++i)
        twenty += (i > 1 ? u"," : u"") + std::u16string(1, char16_t(u'a' + i)) + u"1";
    Tarvik::Array<char16_t>* list = Codes(twenty);
    // Twenty numbers are offered but the array has 16 slots, so reading stops there and the count
    // returned is what was stored.
    EXPECT_EQ(16, RGX_TextBase::ReadNumberList(list, 1, list->Length() - 1, values));
    EXPECT_EQ(1.0f, (*values)[15]);
    // The limit comes from the array passed in and is not fixed at 16: two slots take the first
    // two of four numbers.
    auto* small = Tarvik::Array<float>::New(2);
    EXPECT_EQ(2, RGX_TextBase::ReadNumberList(Codes(u"=1,2,3,4"), 1, 7, small));
    EXPECT_EQ(2.0f, (*small)[1]);
}
} // namespace markupscannertest
