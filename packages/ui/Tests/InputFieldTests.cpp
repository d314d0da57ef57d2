// The input field's model (text setting, content-type presets, validation, limits, the label it writes) and
// its editing: GUI key events while focused, the clipboard, and the on-screen keyboard this player has.

#include "packages/ui/Tests/InputFieldTestSupport.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"

namespace
{
using ZorvaEngine::KeyCode;
using ZorvaEngine::TouchScreenKeyboardType;
using ContentType = ZorvaEngine::UI::InputField::ContentType;
using LineType = ZorvaEngine::UI::InputField::LineType;
using InputType = ZorvaEngine::UI::InputField::InputType;
using Validation = ZorvaEngine::UI::InputField::CharacterValidation;

// Modifier bits as Key passes them into the event record; these tests send one of them at a time,
// never both together.
constexpr int32_t kControl = 2;
constexpr int32_t kShift = 1;

// NewField attaches listeners that append to the static s_Changes, so the test counts
// notifications as well as reading values. Checks run on one field in sequence, and the expected
// count of 2 further down depends on the calls before it.
TEST_F(InputFieldTest, SettingTextRaisesOnlyRealChangesAndCleansAndLimitsIt)
{
    InputField* field = NewField();
    field->set_text(FieldText("abc"));
    field->set_text(FieldText("abc"));
    EXPECT_EQ(std::vector<std::string>{"abc"}, s_Changes) << "the same text again raises nothing";
    // Null is stored as an empty string, not as null. Going from "abc" to "" is a real change, so
    // it raises the second notification.
    field->set_text(nullptr);
    EXPECT_EQ("", Value(field));
    ASSERT_NE(nullptr, field->get_text());
    field->SetTextWithoutNotify(FieldText("quiet"));
    // Still the two entries "abc" and "": SetTextWithoutNotify changed the value to "quiet" but
    // added none.
    EXPECT_EQ(2u, s_Changes.size());

    // Single-line values lose their line breaks; every value loses NULs.
    field->set_text(Tarvik::String::NewUtf16(u"a\nb\rc\0d", 7));
    // The length 7 is passed explicitly because the literal holds a NUL, where a length scan would
    // stop. Of the seven units a, \n, b, \r, c, NUL and d, the two breaks and the NUL are dropped,
    // leaving four.
    EXPECT_EQ("abcd", Value(field));
    field->set_lineType(LineType::MultiLineNewline);
    field->set_text(FieldText("a\nb"));
    EXPECT_EQ("a\nb", Value(field));

    // The limit applies to assigned text too, not only to typing: six letters are cut to the first
    // three.
    field->set_characterLimit(3);
    field->set_text(FieldText("abcdef"));
    EXPECT_EQ("abc", Value(field));
    // A negative limit is clamped to 0 when set, so the getter never gives back the -1.
    field->set_characterLimit(-1);
    EXPECT_EQ(0, field->get_characterLimit());
}

TEST_F(InputFieldTest, ContentTypesSetTheirPresetsAndAnyLaterChangeMakesThemCustom)
{
    InputField* field = NewField();
    struct Preset
    {
        ContentType type;
        InputType input;
        Validation validation;
        TouchScreenKeyboardType keyboard;
    };
    // Each row is a content type followed by the input type, validation and keyboard it must set.
    // Pin is the one row that combines password masking with integer validation, which the masked
    // digits below rely on.
    const Preset presets[] = {
        {ContentType::Standard, InputType::Standard, Validation::None, TouchScreenKeyboardType::Default},
        {ContentType::Autocorrected, InputType::AutoCorrect, Validation::None, TouchScreenKeyboardType::Default},
        {ContentType::IntegerNumber, InputType::Standard, Validation::Integer, TouchScreenKeyboardType::NumberPad},
        {ContentType::DecimalNumber, InputType::Standard, Validation::Decimal,
         TouchScreenKeyboardType::NumbersAndPunctuation},
        {ContentType::Alphanumeric, InputType::Standard, Validation::Alphanumeric,
         TouchScreenKeyboardType::ASCIICapable},
        {ContentType::Name, InputType::Standard, Validation::Name, TouchScreenKeyboardType::NamePhonePad},
        {ContentType::EmailAddress, InputType::Standard, Validation::EmailAddress,
         TouchScreenKeyboardType::EmailAddress},
        {ContentType::Password, InputType::Password, Validation::None, TouchScreenKeyboardType::Default},
        {ContentType::Pin, InputType::Password, Validation::Integer, TouchScreenKeyboardType::NumberPad},
    };
    for (const Preset& p : presets)
    {
        SCOPED_TRACE(int(p.type));
        // Each row starts from Custom with a multi-line type. Without this reset the single-line
        // type left by an earlier row would hide whether the preset under test changes the line
        // type itself.
        field->set_contentType(ContentType::Custom);
        field->set_lineType(LineType::MultiLineNewline);
        field->set_contentType(p.type);
        EXPECT_EQ(p.input, field->get_inputType());
        EXPECT_EQ(p.validation, field->get_characterValidation());
        EXPECT_EQ(p.keyboard, field->get_keyboardType());
        // Only these two presets leave the line type alone; the other rows must force the
        // multi-line type set above back to single line.
        const bool keepsLines = p.type == ContentType::Standard || p.type == ContentType::Autocorrected;
        EXPECT_EQ(keepsLines ? LineType::MultiLineNewline : LineType::SingleLine, field->get_lineType());
        // Single-line text overflows sideways, multi-line text wraps.
        EXPECT_EQ(keepsLines ? 0 : 1, field->get_textComponent()->get_horizontalOverflow());
    }
    field->set_contentType(ContentType::Pin);
    // Assigned text passes through the validator character by character: a and b are dropped and
    // the four digits close up to "1234". The label then shows one asterisk for each remaining
    // character.
    field->set_text(FieldText("12ab34"));
    EXPECT_EQ("1234", Value(field)) << "digits only";
    EXPECT_EQ("****", Label(field)) << "masked";
    // Pin uses the number pad, so Default is a real change of one preset value, and that alone
    // turns the content type into Custom.
    field->set_keyboardType(TouchScreenKeyboardType::Default);
    EXPECT_EQ(ContentType::Custom, field->get_contentType());

    field->set_contentType(ContentType::IntegerNumber);
    // IntegerNumber implies a single line, so a multi-line type contradicts the preset and makes
    // it Custom. Standard, tested next, has no such conflict.
    field->set_lineType(LineType::MultiLineNewline);
    EXPECT_EQ(ContentType::Custom, field->get_contentType());
    field->set_contentType(ContentType::Standard);
    field->set_lineType(LineType::MultiLineSubmit);
    EXPECT_EQ(ContentType::Standard, field->get_contentType()) << "standard keeps any line type";
}

TEST_F(InputFieldTest, ValidationAcceptsReplacesOrRejectsEachCharacter)
{
    InputField* field = NewField();
    struct Case
    {
        Validation validation;
        const char16_t* text;
        // Index in the text at which the typed character would be inserted. It matters as much as
        // the text: a digit is fine after "12" but refused at 0 in "-1", where it would land
        // before the minus sign.
        int32_t position;
        char16_t typed;
        // What Validate returns: the typed character when accepted, another one when replaced (j
        // becomes J at the start of a name), or 0 when refused.
        char16_t expected;
    };
    // The less obvious rows: a decimal takes either comma or point but only one separator, so
    // "1.5" refuses both while "15" takes a comma. In an e-mail address a dot is refused beside
    // another dot, as at index 1 of "a.", yet accepted in an empty text. A name refuses a second
    // space in a row and a second apostrophe.
    const Case cases[] = {
        {Validation::Integer, u"12", 2, u'3', u'3'},
        {Validation::Integer, u"12", 2, u'.', 0},
        {Validation::Integer, u"", 0, u'-', u'-'},
        {Validation::Integer, u"-1", 0, u'-', 0},
        {Validation::Integer, u"-1", 0, u'5', 0},
        {Validation::Decimal, u"1.5", 3, u',', 0},
        {Validation::Decimal, u"1.5", 3, u'.', 0},
        {Validation::Decimal, u"15", 2, u',', u','},
        {Validation::Alphanumeric, u"ab", 2, u'Z', u'Z'},
        {Validation::Alphanumeric, u"ab", 2, u'_', 0},
        {Validation::Name, u"", 0, u'j', u'J'},
        {Validation::Name, u"Jo", 2, u'H', u'h'},
        {Validation::Name, u"John", 4, u' ', u' '},
        {Validation::Name, u"John ", 5, u' ', 0},
        {Validation::Name, u"", 0, u' ', 0},
        {Validation::Name, u"O'", 2, u'N', u'N'},
        {Validation::Name, u"O'n", 3, u'\'', 0},
        {Validation::Name, u"Jo", 2, u'1', 0},
        {Validation::EmailAddress, u"a", 1, u'@', u'@'},
        {Validation::EmailAddress, u"a@b", 3, u'@', 0},
        {Validation::EmailAddress, u"a", 1, u'+', u'+'},
        {Validation::EmailAddress, u"a.", 1, u'.', 0},
        {Validation::EmailAddress, u"", 0, u'.', u'.'},
        {Validation::EmailAddress, u"ab", 1, u'.', u'.'},
        {Validation::EmailAddress, u"a", 1, u' ', 0},
    };
    for (const Case& c : cases)
    {
        // Validate is called directly with a text and position, so the table needs no focus or key
        // events; only the validation mode has to be set first.
        field->set_characterValidation(c.validation);
        const std::u16string text(c.text);
        Tarvik::String* s = Tarvik::String::NewUtf16(text.data(), int32_t(text.size()));
        EXPECT_EQ(int(c.expected), int(field->Validate(s, c.position, c.typed)))
            << int(c.validation) << " '" << s->ToUtf8() << "' + " << char(c.typed) << " at " << c.position;
    }

    // '-' at the start is taken once; a second one there is refused.
    field->set_contentType(ContentType::DecimalNumber);
    // Typing needs the in-place flag that FocusForKeys sets; with plain Focus the keys would be
    // ignored and the value would stay empty.
    FocusForKeys(field);
    Type(field, u"-");
    // Brings the caret back in front of the first minus, so the second one is refused for what
    // already stands there and not for being typed late in the text.
    field->MoveTextStart(false);
    Type(field, u"-");
    EXPECT_EQ("-", Value(field));

    field->set_contentType(ContentType::Name);
    // The first letter and the one after the space are raised, giving J and O. The n after the
    // apostrophe is left as given, just as the table above keeps a typed capital N there.
    field->set_text(FieldText("john o'neil"));
    EXPECT_EQ("John O'neil", Value(field)) << "a lower-case letter after an apostrophe stays lower case";
}

// The placeholder's enabled flag follows whether the value is empty, while the label's text is
// derived from the value and the input type.
TEST_F(InputFieldTest, TheLabelShowsThePlaceholderWhenEmptyAndAsterisksForAPassword)
{
    InputField* field = NewField();
    EXPECT_TRUE(field->get_placeholder()->get_enabled());
    EXPECT_EQ("", Label(field));
    field->set_text(FieldText("word"));
    EXPECT_FALSE(field->get_placeholder()->get_enabled());
    EXPECT_EQ("word", Label(field));
    field->set_inputType(InputType::Password);
    // Rewrites the label under the new input type before it is read. The asterisk character set
    // below needs no such call: its setter is expected to refresh the label itself.
    field->ForceLabelUpdate();
    EXPECT_EQ("****", Label(field));
    field->set_asteriskChar(u'#');
    EXPECT_EQ("####", Label(field));
}

TEST_F(InputFieldTest, EscapeRestoresTheTextFromBeforeEditingAndStillEndsTheEdit)
{
    InputField* field = NewField();
    field->set_text(FieldText("before"));
    // Focusing is the point from which Escape restores, so the text must be set before it.
    FocusForKeys(field);
    // Puts the caret behind the text, so that XY is appended whatever caret or selection focusing
    // left.
    Key(field, KeyCode::End);
    Type(field, u"XY");
    EXPECT_EQ("beforeXY", Value(field));
    s_EndEdits.clear();
    Key(field, KeyCode::Escape);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ("before", Value(field));
    // Cancelling still raises the end-edit event, and with the restored text rather than
    // "beforeXY". A listener can tell the two endings apart only through get_wasCanceled.
    EXPECT_EQ(std::vector<std::string>{"before"}, s_EndEdits);
    EXPECT_TRUE(field->get_wasCanceled());
}

TEST_F(InputFieldTest, ReturnEndsASingleLineEditAndBreaksTheLineWithTheNewlineType)
{
    for (const LineType type : {LineType::SingleLine, LineType::MultiLineSubmit, LineType::MultiLineNewline})
    {
        SCOPED_TRACE(int(type));
        // A new field for each line type, since Return ends the edit in the first two rounds. The
        // earlier fields stay on the canvas until TearDown.
        InputField* field = NewField(ZorvaEngine::Vector2(240, 80));
        field->set_lineType(type);
        FocusForKeys(field);
        Type(field, u"ab");
        // The list is static and shared by all fields, so an entry from the previous round would
        // otherwise be counted in this one.
        s_EndEdits.clear();
        // Return carries both its key code and the newline character; the multi-line field ends up
        // with that character in its value, the others end the edit and leave "ab" as it was.
        Key(field, KeyCode::Return, u'\n');
        if (type == LineType::MultiLineNewline)
        {
            EXPECT_TRUE(field->get_isFocused());
            EXPECT_EQ("ab\n", Value(field));
            EXPECT_TRUE(s_EndEdits.empty());
        }
        else
        {
            EXPECT_FALSE(field->get_isFocused());
            EXPECT_EQ("ab", Value(field));
            EXPECT_EQ(std::vector<std::string>{"ab"}, s_EndEdits);
        }
    }
}

TEST_F(InputFieldTest, ClipboardKeysCopyCutAndPasteButAPasswordCopiesNothing)
{
    InputField* field = NewField();
    field->set_text(FieldText("hello world"));
    FocusForKeys(field);
    // The event carries the letter as well as the key code. The Control modifier makes it a
    // command: the a selects everything instead of replacing the text.
    Key(field, KeyCode::A, u'a', kControl);
    Key(field, KeyCode::C, u'c', kControl);
    EXPECT_EQ("hello world", m_Pasteboard);
    // Home drops the full selection and goes to 0; two Shift+Right steps then select "he", which
    // the cut moves to the pasteboard.
    Key(field, KeyCode::Home);
    Key(field, KeyCode::RightArrow, 0, kShift);
    Key(field, KeyCode::RightArrow, 0, kShift);
    Key(field, KeyCode::X, u'x', kControl);
    EXPECT_EQ("he", m_Pasteboard);
    EXPECT_EQ("llo world", Value(field));
    Key(field, KeyCode::End);
    Key(field, KeyCode::V, u'v', kControl);
    EXPECT_EQ("llo worldhe", Value(field));
    // Without Control the letter is typed.
    Key(field, KeyCode::C, u'c');
    EXPECT_EQ("llo worldhec", Value(field));

    field->set_inputType(InputType::Password);
    Key(field, KeyCode::A, u'a', kControl);
    Key(field, KeyCode::C, u'c', kControl);
    // The pasteboard still held "he" from the cut, so an empty string shows that copying from a
    // password field overwrites the old content instead of leaving it there.
    EXPECT_EQ("", m_Pasteboard);
}

TEST_F(InputFieldTest, TypingIsRefusedAtTheLengthCapAndForSurrogateUnits)
{
    InputField* field = NewField();
    // The temporary string lives until the end of the full expression, so its data pointer is
    // valid during the call. The assigned text fills the field exactly to the cap, and the b typed
    // next must leave the length at 16382.
    field->set_text(Tarvik::String::NewUtf16(std::u16string(16382, u'a').data(), 16382));
    FocusForKeys(field);
    Key(field, KeyCode::End);
    Type(field, u"b");
    EXPECT_EQ(16382, field->get_text()->Length());
    field->set_text(FieldText("x"));
    Key(field, KeyCode::End);
    // The two halves of one surrogate pair, sent as separate key events because Key carries a
    // single UTF-16 unit. Each half is refused by itself, so no lone surrogate can end up in the
    // value.
    Type(field, u"\xD83D");
    Type(field, u"\xDE00");
    EXPECT_EQ("x", Value(field));
    Type(field, u"y");
    EXPECT_EQ("xy", Value(field)) << "ordinary units still go in";
}

TEST_F(InputFieldTest, BackspaceDeletesTheSelectionOnlyAndNothingAtTheStart)
{
    InputField* field = NewField();
    field->set_text(FieldText("abcdef"));
    FocusForKeys(field);
    Key(field, KeyCode::Home);
    // Caret to 1, then two Shift+Right steps extend the selection to 3, covering b and c.
    // Backspace removes just these and leaves the caret at the selection's start, 1, without also
    // taking the a.
    Key(field, KeyCode::RightArrow);
    Key(field, KeyCode::RightArrow, 0, kShift);
    Key(field, KeyCode::RightArrow, 0, kShift);
    Key(field, KeyCode::Backspace);
    EXPECT_EQ("adef", Value(field)) << "only the selected b and c";
    EXPECT_EQ(1, field->get_caretPosition());
    Key(field, KeyCode::Home);
    // Taken right before the second Backspace, so the comparison covers the notification as well
    // as the text.
    const size_t changes = s_Changes.size();
    Key(field, KeyCode::Backspace);
    EXPECT_EQ("adef", Value(field));
    EXPECT_EQ(changes, s_Changes.size()) << "nothing changed at caret 0";
    Key(field, KeyCode::Delete);
    EXPECT_EQ("def", Value(field));
    // Word moves stop after the separators.
    field->set_text(FieldText("one two.three"));
    Key(field, KeyCode::Home);
    // In "one two.three" the space is at 3 and the dot at 7, so the moves land at 4 and 8, the
    // first letters of the next words. Going left from 8 returns to 4.
    Key(field, KeyCode::RightArrow, 0, kControl);
    EXPECT_EQ(4, field->get_caretPosition());
    Key(field, KeyCode::RightArrow, 0, kControl);
    EXPECT_EQ(8, field->get_caretPosition());
    Key(field, KeyCode::LeftArrow, 0, kControl);
    EXPECT_EQ(4, field->get_caretPosition());
}

TEST_F(InputFieldTest, OnThisPlayerHardwareTypingIsIgnoredAndTheValueFollowsTheKeyboard)
{
    // The rest of the test holds only for a player whose on-screen keyboard supplies the text, so
    // it stops here on any other platform.
    ASSERT_EQ(8, ZorvaEngine::Application::get_platform());
    ASSERT_TRUE(ZorvaEngine::TouchScreenKeyboard::get_keyboardSupported());
    InputField* field = NewField();
    field->set_contentType(ContentType::Alphanumeric);
    // Plain Focus, not FocusForKeys: the in-place flag stays off, which is what makes the field
    // ignore the queued keys below.
    Focus(field);
    EXPECT_EQ(1, m_Keyboard.opened);
    EXPECT_EQ(uint32_t(TouchScreenKeyboardType::ASCIICapable), m_Keyboard.type);
    Type(field, u"abc");
    EXPECT_EQ("", Value(field)) << "no in-place editing: keys are ignored";

    // Writing to the test keyboard's text stands for the user typing on it. The field notices only
    // when LateUpdate polls it, so each change here is followed by that call.
    m_Keyboard.text = "ab!c";
    field->LateUpdate();
    EXPECT_EQ("abc", Value(field)) << "the keyboard's text, validated";
    EXPECT_EQ("abc", m_Keyboard.text) << "the cleaned value goes back to the keyboard";
    EXPECT_EQ("abc", Label(field));
    m_Keyboard.text = "abcd";
    field->LateUpdate();
    EXPECT_EQ("abcd", Value(field));
    EXPECT_TRUE(field->get_isFocused());

    // Closing the keyboard ends the edit with its text.
    s_EndEdits.clear();
    m_Keyboard.text = "done";
    // Text and status change before the same LateUpdate, so the field must take the last text,
    // "done", before it ends the edit; otherwise it would finish with "abcd".
    m_Keyboard.status = 1;
    field->LateUpdate();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ("done", Value(field));
    EXPECT_EQ(std::vector<std::string>{"done"}, s_EndEdits);
    EXPECT_FALSE(m_Keyboard.active);

    // Cancelled: the text from before editing comes back.
    Focus(field);
    m_Keyboard.text = "doneXX";
    // Lets the field take in "doneXX" while the keyboard is still open, so the cancel that follows
    // has an edit to undo.
    field->LateUpdate();
    m_Keyboard.status = 2;
    field->LateUpdate();
    EXPECT_EQ("done", Value(field));
}
} // namespace
