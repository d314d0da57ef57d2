// Input conversion into the parse buffer (escapes, surrogates, the line-break and style tags for each kind of
// input), number formatting into the character array, and the style sheet's lookup.

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/assets/RGX_StyleSheet.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextTools.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include "Tarvik/Exception.h"
#include "Tarvik/StringBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Zorva::Text;

// Makes a script string from a literal, with the length taken up to the first zero unit. Text that
// has no terminator must go through NewUtf16 with an explicit length instead.
Tarvik::String* S(const char16_t* text)
{
    return Tarvik::String::NewUtf16(text, int32_t(std::u16string_view(text).size()));
}

// Fixture with a bare text component, its own package settings and a small style sheet. The tests
// feed it input in different ways and then read the parse buffer back through Codes and Utf8.
class ParseBufferTest : public texttest::TextAssetTest
{
protected:
    void SetUp() override
    {
        TextAssetTest::SetUp();
        // The settings instance is static, so the one found here is put back in TearDown for
        // whatever runs next.
        m_savedSettings = RGX_PackageSettings::s_instance;
        m_settings = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>());
        RGX_PackageSettings::s_instance = m_settings;
        // One style for each expansion case: a plain one, one that opens another style, one that
        // opens itself, and one whose definition holds a line-break tag.
        m_sheet = Sheet({{u"b", u"<b>", u"</b>"},
                         {u"h1", u"<size=2><style=b>", u"</style></size>"},
                         {u"loop", u"x<style=loop>", u""},
                         {u"br", u"[<br>]", u""}});
        m_settings->defaultStyleSheet = m_sheet;
        // Has to come after both the settings and their default sheet are in place, since the
        // refresh takes the sheet from the settings.
        RGX_StyleSheet::RefreshStyles();
        ::GameObject& object = CreateGameObject("Text", "RectTransform", nullptr);
        m_object = object.GetInstanceID();
        auto* go = reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
        m_text = go->AddComponent<RGX_TextBase>();
    }
    void TearDown() override
    {
        if (Object* object = Object::IDToPointer(m_object))
            DestroyObjectHighLevel(object);
        // The static sheet instance is dropped, so that a later lookup does not find the styles of
        // this test.
        RGX_StyleSheet::s_instance = nullptr;
        RGX_PackageSettings::s_instance = m_savedSettings;
        TextAssetTest::TearDown();
    }
    struct StyleText
    {
        const char16_t* name;
        const char16_t* opening;
        const char16_t* closing;
    };
    RGX_StyleSheet* Sheet(std::initializer_list<StyleText> styles)
    {
        auto* sheet = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_StyleSheet>());
        // A freshly created sheet may come without a list, so one is made only when needed.
        if (sheet->m_styleList == nullptr)
            sheet->m_styleList = Tarvik::New<Tarvik::List<RGX_Style*>>();
        for (const StyleText& s : styles)
            sheet->m_styleList->Add(Tarvik::New<RGX_Style>(S(s.name), S(s.opening), S(s.closing)));
        return sheet;
    }
    // The buffer's code points up to the terminating record, as UTF-16 for readable failures.
    std::u16string Codes() const
    {
        std::u16string out;
        // Relies on the record with code point 0 that ends every parse. The buffer keeps its size
        // between parses, so its length says nothing about where the current text ends.
        for (int32_t i = 0; (*m_text->m_parseBuffer)[i].unicode != 0; ++i)
        {
            int32_t c = (*m_text->m_parseBuffer)[i].unicode;
            // A code point beyond 16 bits does not fit one unit and is shown as '#'. Tests that
            // care about such a character look at the records themselves.
            if (c >= 0x10000)
                out += u'#';
            else
                out += char16_t(c);
        }
        return out;
    }
    std::string Utf8() const { return Tarvik::String::NewUtf16(Codes().data(), int32_t(Codes().size()))->ToUtf8(); }
    void Serialized(const char16_t* text)
    {
        // Writes the field and the source directly, past the property setter. The same characters
        // are treated differently by source: here "\n" typed as two characters is decoded, through
        // the property it is not.
        m_text->m_text = S(text);
        m_text->m_inputSource = RGX_TextBase::kSerializedText;
        m_text->ParseInputText();
    }
    std::string Formatted() const
    {
        // Reads the formatter's character array by its stored length, before any parsing. Codes
        // shows the step after it, the parse buffer.
        return Tarvik::String::NewUtf16(m_text->m_inputCharArray->begin(), m_text->m_charArrayLength)->ToUtf8();
    }

    RGX_PackageSettings* m_savedSettings = nullptr;
    RGX_PackageSettings* m_settings = nullptr;
    RGX_StyleSheet* m_sheet = nullptr;
    RGX_TextBase* m_text = nullptr;
    InstanceID m_object = 0;
};

TEST_F(ParseBufferTest, EscapesAreDecodedOnlyWhereTheirInputAsksForThem)
{
    // Through the text property a backslash and n stay two characters.
    m_text->set_text(S(u"a\\nb"));
    // The setter only stores the string; the conversion happens in this call, which also clears
    // the request for parsing.
    m_text->ParseInputText();
    EXPECT_EQ("a\\nb", Utf8());
    EXPECT_FALSE(m_text->m_isInputParsingRequired);

    Serialized(u"a\\nb\\tc");
    EXPECT_EQ("a\nb\tc", Utf8());
    // The string holds two backslashes, n and x. The pair becomes one backslash, and the n after
    // it is then an ordinary letter.
    Serialized(u"\\\\nx");
    EXPECT_EQ("\\nx", Utf8()) << "a doubled backslash protects the n";
    m_text->m_parseCtrlCharacters = false;
    Serialized(u"a\\nb");
    EXPECT_EQ("a\\nb", Utf8());

    // Unicode escapes and a surrogate pair: one record each, with the units they came from.
    Serialized(u"\\U0001F600\\u00e9\U0001F600z");
    const auto& buffer = *m_text->m_parseBuffer;
    EXPECT_EQ(0x1F600, buffer[0].unicode);
    EXPECT_EQ(0, buffer[0].stringIndex);
    EXPECT_EQ(10, buffer[0].length);
    EXPECT_EQ(0xE9, buffer[1].unicode);
    EXPECT_EQ(10, buffer[1].stringIndex);
    EXPECT_EQ(6, buffer[1].length);
    EXPECT_EQ(0x1F600, buffer[2].unicode);
    EXPECT_EQ(16, buffer[2].stringIndex);
    EXPECT_EQ(2, buffer[2].length);
    EXPECT_EQ('z', buffer[3].unicode);
    EXPECT_EQ(0, buffer[4].unicode);
    // Too short for its digits: the backslash is text.
    Serialized(u"\\u12");
    EXPECT_EQ("\\u12", Utf8());

    // A final high surrogate adds no record past the end.
    const char16_t lone[] = {u'a', char16_t(0xD83D)};
    // The array has no terminating zero, so the length is given. The high surrogate has no partner
    // to read and is kept as a record of its own.
    m_text->m_text = Tarvik::String::NewUtf16(lone, 2);
    m_text->ParseInputText();
    EXPECT_EQ(0xD83D, buffer[1].unicode);
    EXPECT_EQ(0, (*m_text->m_parseBuffer)[2].unicode);

    // Character arrays: n, r, t always, no surrogates, no unicode escapes; the range is checked.
    auto* chars = Tarvik::Array<char16_t>::New(6);
    const char16_t units[] = {u'x', u'\\', u'n', u'\\', u'u', u'y'};
    std::copy(units, units + 6, chars->begin());
    // The six units give five records: backslash and n merge into a line break, while backslash
    // and u stay as they are. The control switch is still off and makes no difference to arrays.
    m_text->SetCharArray(chars);
    EXPECT_EQ("x\n\\uy", Utf8());
    // Start 1, length 1 covers the first backslash only; the n that would complete the escape lies
    // at index 2.
    m_text->SetCharArray(chars, 1, 1);
    EXPECT_EQ("\\", Utf8()) << "the escaped unit must lie inside the range";
    // Start 4 plus length 3 ends at 7, past the six units of the array.
    EXPECT_THROW(m_text->SetCharArray(chars, 4, 3), Tarvik::ThrownException);

    // Builders decode with the control switch, whatever the source.
    m_text->m_parseCtrlCharacters = true;
    auto* builder = Tarvik::New<Tarvik::StringBuilder>();
    builder->AppendUtf8("p\\nq\\u0041");
    m_text->SetText(builder);
    EXPECT_EQ("p\nqA", Utf8());
}

TEST_F(ParseBufferTest, LineBreakAndStyleTagsExpandAndMissingStylesStayText)
{
    // The tag is matched in either letter case and leaves a single line break.
    m_text->SetText(S(u"a<BR>b<br>c"));
    EXPECT_EQ("a\nb\nc", Utf8());
    // With markup off strings keep the tag, arrays and builders convert it.
    m_text->m_markupEnabled = false;
    m_text->SetText(S(u"a<br>"));
    EXPECT_EQ("a<br>", Utf8());
    auto* builder = Tarvik::New<Tarvik::StringBuilder>();
    builder->AppendUtf8("a<br>");
    m_text->SetText(builder);
    EXPECT_EQ("a\n", Utf8());
    auto* codes = Tarvik::Array<int32_t>::New(5);
    const int32_t br[] = {'<', 'b', 'r', '>', 'z'};
    std::copy(br, br + 5, codes->begin());
    // The length of 99 is cut to the five codes there are, whereas the character array overload
    // throws for a range that reaches too far.
    m_text->SetCharArray(codes, 0, 99);
    EXPECT_EQ("\nz", Utf8()) << "a code array stops at its end";
    m_text->m_markupEnabled = true;

    // A style inside a style expands; each closing tag pops the innermost.
    m_text->SetText(S(u"<style=\"h1\">T</style>."));
    // h1 opens b inside itself, so two styles are open at T. The single closing tag pops b and
    // writes its closing text; h1 is still open at the end, which is why no closing size tag
    // appears.
    EXPECT_EQ("<size=2><b>T</b>.", Utf8()) << "the closing tag closes the inner style";
    m_text->SetText(S(u"<style=h1>T</style></style>."));
    // The second closing tag pops h1, whose closing text begins with a closing style tag of its
    // own. By then no style is left for that one, so it vanishes and only the closing size tag
    // remains.
    EXPECT_EQ("<size=2><b>T</b></size>.", Utf8());
    m_text->SetText(S(u"<style=none>x</style>!"));
    EXPECT_EQ("<style=none>x!", Utf8()) << "a missing style stays; an unmatched closing tag goes";
    m_text->SetText(S(u"<style=b"));
    EXPECT_EQ("<style=b", Utf8()) << "an unclosed tag is text";
    m_text->SetText(S(u"<style=br>"));
    EXPECT_EQ("[\n]", Utf8()) << "definitions convert the line-break tag";

    // A style opening itself stops at the nesting limit.
    m_text->SetText(S(u"<style=loop>"));
    std::string expanded = Utf8();
    // Each level writes one x before it opens the next, so there are as many x as levels allowed.
    // The tag that would go one deeper is kept as text, which ends the expansion.
    EXPECT_EQ(std::string(RGX_TextBase::kMaxStyleNesting, 'x') + "<style=loop>", expanded);
}

TEST_F(ParseBufferTest, TheBufferGrowsByPowersOfTwoAndKeepsItsContents)
{
    std::vector<int32_t> sizes;
    for (const char16_t* text : {u"1234567", u"12345678", u"123456789abcdefg", u"123456789abcdefgh"})
    {
        m_text->SetText(S(text));
        sizes.push_back(m_text->m_parseBuffer->Length());
        EXPECT_EQ(Tarvik::String::NewUtf16(text, int32_t(std::u16string_view(text).size()))->ToUtf8(), Utf8());
    }
    // The terminating record needs room too: 7 + 1 fits in 8, 8 + 1 needs 16, 16 + 1 needs 32, and
    // 17 + 1 still fits in 32.
    EXPECT_EQ((std::vector<int32_t>{8, 16, 32, 32}), sizes);
    m_text->SetText(S(u"a"));
    EXPECT_EQ(32, m_text->m_parseBuffer->Length()) << "never shrunk";
}

TEST_F(ParseBufferTest, FormattingWritesRoundedNumbersAndKeepsTheTextProperty)
{
    m_text->set_text(S(u"before"));
    struct Case
    {
        const char16_t* format;
        float a0, a1, a2;
        const char* expected;
    };
    // Decimals are padded as well as rounded, so 7.04 with one gives "7.0". An argument index out
    // of range writes nothing, a missing closing brace still writes the number, and a precision
    // that is no digit means no decimals, so 2.7 becomes "3".
    const Case cases[] = {
        {u"{0:2}", 3.14159f, 0, 0, "3.14"},
        {u"{0:1} {1}", 2.26f, 7.04f, 0, "2.3 7.0"},
        {u"[{5}]", 1, 2, 3, "[]"},
        {u"{0:2}", -1.5f, 0, 0, "-1.50"},
        {u"{0}|{1}|{2}", 0, 10, 255, "0|10|255"},
        {u"", 1, 0, 0, ""},
        {u"end {0:", 4, 0, 0, "end 4"},
        {u"{0:x}", 2.7f, 0, 0, "3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Tarvik::String::NewUtf16(c.format, int32_t(std::u16string_view(c.format).size()))->ToUtf8());
        // Formatting fills the character array and marks it as the input source. The parse buffer
        // follows in the separate parse below, so the two stages are checked one after the other.
        m_text->SetText(S(c.format), c.a0, c.a1, c.a2);
        EXPECT_EQ(c.expected, Formatted());
        EXPECT_EQ(RGX_TextBase::kFormattedArray, m_text->m_inputSource);
        m_text->ParseInputText();
        EXPECT_EQ(c.expected, Utf8());
    }
    EXPECT_EQ("before", m_text->get_text()->ToUtf8());
    m_text->SetText(S(u"shown"));
    // SetText with a plain string changes what is parsed and shown but not the stored property, so
    // the two differ from here on.
    EXPECT_EQ("before", m_text->get_text()->ToUtf8());
    EXPECT_EQ("shown", Utf8());

    // More than 255 units fails with an index error and keeps the previous input.
    m_text->SetText(S(u"{0:1}"), 9.5f);
    std::u16string longFormat(256, u'z');
    EXPECT_THROW(m_text->SetText(S(longFormat.c_str()), 1.0f), Tarvik::ThrownException);
    EXPECT_EQ("9.5", Formatted());
    EXPECT_EQ(RGX_TextBase::kFormattedArray, m_text->m_inputSource);
    // The longest output that fits: 255 units pass and 256 fail.
    std::u16string fits(255, u'z');
    m_text->SetText(S(fits.c_str()), 1.0f);
    EXPECT_EQ(255, m_text->m_charArrayLength);
}

TEST_F(ParseBufferTest, StyleSheetLookupRenamesAndRefresh)
{
    // "aB" and "ba" hash alike.
    ASSERT_EQ(RGX_TextTools::PlainHash(S(u"aB")), RGX_TextTools::PlainHash(S(u"ba")));
    // The two colliding names are listed with "aB" first, so the lookup below can tell which of
    // them was kept.
    RGX_StyleSheet* sheet = Sheet({{u"aB", u"first", u""}, {u"ba", u"second", u""}, {u"c", u"c", u""}});
    m_settings->defaultStyleSheet = sheet;
    RGX_StyleSheet::RefreshStyles();
    EXPECT_EQ(sheet, RGX_StyleSheet::get_instance()) << "the sheet the settings now name";
    int32_t hash = RGX_TextTools::PlainHash(S(u"ba"));
    // Looking up the hash of "ba" finds the style named "aB": of two styles with the same hash,
    // the one listed first stays and the later one cannot be reached.
    EXPECT_EQ("first", RGX_StyleSheet::GetStyle(hash)->get_openingDefinition()->ToUtf8());

    RGX_Style* c = RGX_StyleSheet::GetStyle(RGX_TextTools::PlainHash(S(u"c")));
    ASSERT_NE(nullptr, c);
    // Renaming changes the style but not the dictionary, which is keyed by hash. Until a key
    // update or a reload, the style is found under its old name only.
    c->set_name(S(u"d"));
    EXPECT_EQ(c, RGX_StyleSheet::GetStyle(RGX_TextTools::PlainHash(S(u"c")))) << "old hash until rebuilt";
    EXPECT_EQ(nullptr, RGX_StyleSheet::GetStyle(RGX_TextTools::PlainHash(S(u"d"))));
    sheet->UpdateStyleDictionaryKey(12345, 777);
    EXPECT_EQ(nullptr, RGX_StyleSheet::GetStyle(777)) << "an absent hash moves nothing";
    // Moves the entry to the key given without checking it against the style's name, which is why
    // an arbitrary 777 works here.
    sheet->UpdateStyleDictionaryKey(RGX_TextTools::PlainHash(S(u"c")), 777);
    EXPECT_EQ(c, RGX_StyleSheet::GetStyle(777));
    // Rebuilds every key from the current names, so the renamed style appears under "d" and the
    // key set by hand is gone.
    RGX_StyleSheet::LoadStyleDictionary();
    EXPECT_EQ(c, RGX_StyleSheet::GetStyle(RGX_TextTools::PlainHash(S(u"d"))));
    EXPECT_EQ(nullptr, RGX_StyleSheet::GetStyle(777));

    // No sheet anywhere: nothing is found and style tags stay text.
    m_settings->defaultStyleSheet = nullptr;
    RGX_StyleSheet::RefreshStyles();
    // The refresh also empties the lookup: a hash that was found before no longer gives a style
    // from the previous sheet.
    EXPECT_EQ(nullptr, RGX_StyleSheet::GetStyle(hash));
    m_text->SetText(S(u"<style=b>x"));
    EXPECT_EQ("<style=b>x", Utf8());
}
} // namespace
