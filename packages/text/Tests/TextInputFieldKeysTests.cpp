// The text package's input field taking keys: the validation kinds, typed control characters, deletion over
// surrogate pairs, the clipboard shortcuts per platform, the finishing keys, and the pattern expressions.

#include "packages/text/Tests/TextInputFieldTestSupport.h"

#include "Tests/Support/LogCapture.h"

namespace textinputfieldtest
{
using ZorvaEngine::KeyCode;
using LineMode = RGX_InputField::LineMode;

// Validate is called directly here, with no focus and no queued events, so a failure points at the
// rule itself and not at the key loop.
TEST_F(TextInputFieldTest, EachValidationKindAcceptsRejectsOrChangesTheTypedCharacter)
{
    struct Case
    {
        CV validation;
        const char16_t* text;
        // The string index at which the typed character would be inserted.
        int32_t caret;
        char16_t typed;
        // Zero means rejected. Otherwise this is the character to insert, which may differ from
        // the typed one.
        char16_t answer;
    };
    // Position matters as much as the character. In "-12" a 5 is refused at 0, where it would
    // stand before the minus, but accepted at 3. A name gets a capital after a space and a small
    // letter inside a word, so "o" followed by B gives b.
    const Case cases[] = {
        {CV::Digit, u"12", 2, u'7', u'7'},
        {CV::Digit, u"12", 2, u'-', 0},
        {CV::Integer, u"12", 0, u'-', u'-'},
        {CV::Integer, u"-12", 0, u'-', 0},
        {CV::Integer, u"-12", 0, u'5', 0},
        {CV::Integer, u"-12", 3, u'5', u'5'},
        {CV::Integer, u"12", 2, u'-', 0},
        {CV::Integer, u"12", 2, u'.', 0},
        {CV::Decimal, u"12", 2, u'.', u'.'},
        {CV::Decimal, u"1.2", 3, u'.', 0},
        {CV::LettersAndDigits, u"ab", 2, u'Z', u'Z'},
        {CV::LettersAndDigits, u"ab", 2, u'_', 0},
        {CV::PersonName, u"ab ", 3, u'a', u'A'},
        {CV::PersonName, u"o", 1, u'B', u'b'},
        {CV::PersonName, u"ab ", 3, u' ', 0},
        {CV::PersonName, u"ab", 2, u' ', u' '},
        {CV::PersonName, u"o'b", 3, u'\'', 0},
        {CV::PersonName, u"ab", 2, u'7', 0},
        {CV::EmailAddress, u"a@b", 3, u'@', 0},
        {CV::EmailAddress, u"ab", 2, u'@', u'@'},
        {CV::EmailAddress, u"a.", 2, u'.', 0},
        {CV::EmailAddress, u"ab", 2, u'.', u'.'},
        {CV::EmailAddress, u"ab", 2, u'+', u'+'},
        {CV::EmailAddress, u"ab", 2, u' ', 0},
        {CV::None, u"ab", 2, u' ', u' '},
    };
    RGX_InputField* field = NewField();
    for (const Case& c : cases)
    {
        field->m_characterValidation = c.validation;
        field->SetTextSilently(Tarvik::String::NewUtf16(c.text, int32_t(std::u16string_view(c.text).size())));
        // Both ends sit at the caret, so there is no selection that could influence the answer.
        field->m_anchorStringIndex = field->m_focusStringIndex = c.caret;
        EXPECT_EQ(int(c.answer), int(field->Validate(field->get_text(), c.caret, c.typed)))
            << int(c.validation) << " " << Value(field) << " at " << c.caret << " typing " << char(c.typed);
    }
}

TEST_F(TextInputFieldTest, TypingThroughTheKeyLoopKeepsOnlyValidTextAndControlCharactersByLineMode)
{
    RGX_InputField* field = NewField();
    field->set_contentType(RGX_InputField::ContentType::IntegerNumber);
    // With select-all left on, the first typed character would replace existing text; switched
    // off, typing continues at the caret.
    field->set_selectAllOnFocus(false);
    FocusForKeys(field);
    // The first minus is accepted in the empty text, the second is refused because it is not at
    // the start, and the letter is refused as no digit. That leaves -123.
    Type(field, u"-1-2a3");
    EXPECT_EQ("-123", Value(field));
    // Refused characters raise no change: six typed units give four notices.
    EXPECT_EQ((std::vector<std::string>{"-", "-1", "-12", "-123"}), s_changes);

    RGX_InputField* single = NewField();
    single->set_selectAllOnFocus(false);
    FocusForKeys(single);
    Type(single, u"a\tb\rc");
    EXPECT_EQ("abc", Value(single)) << "tab and return typed as characters are dropped";
    Type(single, std::u16string(1, u'\x03'));
    EXPECT_EQ("abc\n", Value(single)) << "character 3 arrives as a line feed";

    RGX_InputField* multi = NewField();
    multi->set_lineMode(LineMode::MultiLineNewline);
    multi->set_selectAllOnFocus(false);
    FocusForKeys(multi);
    Type(multi, u"a\rb");
    // The typed return character and the Return key add one break each, and in this line mode the
    // key does not end editing.
    Key(multi, KeyCode::Return, u'\n');
    EXPECT_EQ("a\nb\n", Value(multi)) << "return is a line break in a newline field";
    EXPECT_TRUE(multi->get_hasFocus());
}

TEST_F(TextInputFieldTest, TheCharacterLimitDropsTypingButTypingOverASelectionReplacesIt)
{
    RGX_InputField* field = NewField();
    field->set_characterLimit(3);
    field->set_selectAllOnFocus(false);
    FocusForKeys(field);
    Type(field, u"abcd");
    EXPECT_EQ("abc", Value(field));
    // Modifier 1 with the left arrow extends the selection over "c". Typing Z then removes it
    // before the limit counts, so the length goes from 3 to 2 and back to 3.
    Key(field, KeyCode::LeftArrow, 0, 1);
    Type(field, u"Z");
    EXPECT_EQ("abZ", Value(field));
}

TEST_F(TextInputFieldTest, BackspaceOverASurrogatePairRemovesBothUnitsEitherWay)
{
    const std::u16string text = u"a\U0001F600";
    for (bool markup : {true, false})
    {
        RGX_InputField* field = NewField();
        field->set_editMarkup(markup);
        field->set_selectAllOnFocus(false);
        field->set_text(Tarvik::String::NewUtf16(text.data(), int32_t(text.size())));
        Layout();
        FocusForKeys(field);
        field->MoveTextEnd(false);
        // The letter takes one unit and the emoji two, so the end of the text is string index 3.
        ASSERT_EQ(3, field->m_anchorStringIndex) << markup;
        // One key press must take the caret from 3 to 1. Stopping at 2 would leave half of the
        // pair in the text.
        Key(field, KeyCode::Backspace);
        EXPECT_EQ(u"a", Units(field)) << "no lone surrogate is left, markup " << markup;
        Key(field, KeyCode::Backspace);
        EXPECT_EQ(u"", Units(field));
        Key(field, KeyCode::Backspace);
        EXPECT_EQ(u"", Units(field)) << "nothing before the start";
    }
}

TEST_F(TextInputFieldTest, CopyCutAndPasteUseCommandOnDesktopsAndControlElsewhereAndMaskedCopiesNothing)
{
    struct Case
    {
        int32_t platform;
        int32_t modifiers;
        bool shortcut;
    };
    // Each platform is tried with both modifiers, and one of them counts: 8 on platforms 0 and 1,
    // 2 on platform 8.
    const Case cases[] = {{0, 8, true}, {0, 2, false}, {1, 8, true}, {1, 2, false}, {8, 2, true}, {8, 8, false}};
    for (const Case& c : cases)
    {
        RGX_InputField::s_platformOverride = c.platform;
        RGX_InputField* field = NewField();
        field->set_text(S("hello"));
        Layout();
        FocusForKeys(field);
        // A marker that shows whether a copy wrote to the pasteboard at all.
        m_pasteboard = "-";
        Key(field, KeyCode::A, u'a', c.modifiers);
        Key(field, KeyCode::C, u'c', c.modifiers);
        SCOPED_TRACE(c.platform);
        if (c.shortcut)
        {
            EXPECT_EQ("hello", m_pasteboard);
            // Cutting empties the field because everything is still selected. The first paste
            // fills it and the second goes in behind, giving the word twice.
            Key(field, KeyCode::X, u'x', c.modifiers);
            EXPECT_EQ("", Value(field));
            Key(field, KeyCode::V, u'v', c.modifiers);
            Key(field, KeyCode::V, u'v', c.modifiers);
            EXPECT_EQ("hellohello", Value(field));
        }
        else
        {
            EXPECT_EQ("-", m_pasteboard);
            // Select-all on focus is left at its default here, so the "a" replaces "hello" and the
            // "c" follows it.
            EXPECT_EQ("ac", Value(field)) << "typed as letters over the focus selection";
        }
    }
    // The masked part runs on the player's own platform again, where modifier 2 is the shortcut.
    RGX_InputField::s_platformOverride = -1;
    RGX_InputField* masked = NewField();
    masked->set_contentType(RGX_InputField::ContentType::Password);
    masked->set_text(S("secret"));
    Layout();
    FocusForKeys(masked);
    m_pasteboard = "before";
    Key(masked, KeyCode::A, u'a', 2);
    Key(masked, KeyCode::C, u'c', 2);
    // Copying from a masked field still writes, but an empty string, so "before" is overwritten
    // and the secret stays out.
    EXPECT_EQ("", m_pasteboard);
    EXPECT_EQ(u"******" + std::u16string(1, RGX_InputField::kLabelSuffix), Label(masked));
}

TEST_F(TextInputFieldTest, EscapeAndReturnSubmitBeforeTheyDeactivateAndEscapeRestoresTheText)
{
    for (KeyCode key : {KeyCode::Return, KeyCode::Escape})
    {
        RGX_InputField* field = NewField();
        field->set_text(S("old"));
        // Without this the typed "er" would replace "old" instead of extending it to "older".
        field->set_selectAllOnFocus(false);
        Layout();
        FocusForKeys(field);
        field->MoveTextEnd(false);
        Type(field, u"er");
        // Typing has already raised its own notices, so clearing here keeps what the finishing key
        // alone causes.
        s_submits.clear();
        s_endEdits.clear();
        Key(field, key);
        SCOPED_TRACE(int(key));
        EXPECT_FALSE(field->get_hasFocus());
        const bool escape = key == KeyCode::Escape;
        EXPECT_EQ(escape, field->get_wasCanceled());
        // Submit sees the edited text; the end of editing sees what stays.
        EXPECT_EQ((std::vector<std::string>{"older"}), s_submits);
        // On Escape the restore falls between the two notices: submit reports "older", then the
        // text goes back and the end of editing reports "old".
        EXPECT_EQ((std::vector<std::string>{escape ? "old" : "older"}), s_endEdits);
        EXPECT_EQ(escape ? "old" : "older", Value(field));
    }
}

TEST_F(TextInputFieldTest, APatternIsCompiledWhenSetAndAnInvalidOneRejectsEverythingWithOneError)
{
    RGX_InputField* field = NewField();
    field->set_characterValidation(CV::Pattern);
    field->set_pattern(S("[a-c]"));
    EXPECT_EQ(u'b', field->Validate(field->get_text(), 0, u'b'));
    EXPECT_EQ(0, field->Validate(field->get_text(), 0, u'd'));

    LogCapture log;
    field->set_pattern(S("[a-"));
    // The error appears as soon as the pattern is set, before any character has been checked
    // against it.
    EXPECT_EQ(1, log.Count("[a-"));
    field->set_selectAllOnFocus(false);
    FocusForKeys(field);
    // Three more characters meet the broken pattern. They are refused, and the count checked below
    // shows that they log nothing further.
    Type(field, u"abc");
    EXPECT_EQ("", Value(field));
    RGX_InputField* other = NewField();
    other->set_pattern(S("[a-"));
    // A second field with the same broken pattern adds no error either, so what has been reported
    // is remembered across fields and not per field.
    EXPECT_EQ(1, log.Count("[a-")) << "one error per pattern, however often it is met";
}
} // namespace textinputfieldtest
