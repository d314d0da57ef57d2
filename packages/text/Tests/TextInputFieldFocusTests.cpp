// The text package's input field gaining and losing focus: activation preconditions, the on-screen keyboard's
// text and status flowing back each late update, and the hidden keyboard on this platform.

#include "packages/text/Tests/TextInputFieldTestSupport.h"

namespace textinputfieldtest
{
using ContentType = RGX_InputField::ContentType;
using LineMode = RGX_InputField::LineMode;

// Activation is a request that the next late update acts on, so both calls must run before the
// check means anything. The first field has no text component; the second has one whose font asset
// was cleared.
TEST_F(TextInputFieldTest, AFieldWithoutTextComponentOrFontNeverActivates)
{
    RGX_InputField* bare = NewControl<RGX_InputField>("bare", Canvas());
    // This field is built without NewField, so it is registered here by hand. The strong handle
    // keeps it alive through the test, and TearDown frees whatever m_fields holds.
    m_fields.push_back(Tarvik::NewStrongHandle(bare));
    bare->ActivateInputField();
    bare->LateUpdate();
    EXPECT_FALSE(bare->get_hasFocus());

    RGX_InputField* fontless = NewField(Vector2(300, 40), false);
    fontless->ActivateInputField();
    fontless->LateUpdate();
    EXPECT_FALSE(fontless->get_hasFocus());
    EXPECT_EQ(0, m_keyboard.opened);
}

// Focus already spends one late update, the one that grants focus, and asserts that it did. The
// call in the body is therefore the first late update made while focused, and the one that ends
// it.
TEST_F(TextInputFieldTest, WithTheTouchKeyboardHiddenTheFieldLosesFocusInTheFirstLateUpdate)
{
    RGX_InputField* field = NewField();
    field->set_shouldHideTouchKeyboard(true);
    Focus(field);
    EXPECT_EQ(nullptr, field->get_touchKeyboard());
    field->LateUpdate();
    EXPECT_FALSE(field->get_hasFocus());
    EXPECT_EQ(0, m_keyboard.opened);
}

TEST_F(TextInputFieldTest, TheKeyboardsTextFlowsBackValidatedCutToTheLimitAndWrittenBack)
{
    RGX_InputField* field = NewField();
    field->set_contentType(ContentType::IntegerNumber);
    field->set_characterLimit(4);
    Focus(field);
    ASSERT_EQ(1, m_keyboard.opened);
    EXPECT_EQ(4u, m_keyboard.type);
    m_keyboard.text = "12a345";
    // The letter goes first, leaving 12345, and the limit of 4 then cuts that to 1234. Cutting
    // first would leave 12a3 and so 123, which makes the order of the two steps visible here.
    field->LateUpdate();
    EXPECT_EQ("1234", Value(field));
    EXPECT_EQ("1234", m_keyboard.text) << "the keyboard shows what the field kept";
    // One pass over the keyboard's text raises one change, not one per character taken.
    EXPECT_EQ((std::vector<std::string>{"1234"}), s_changes);
    EXPECT_TRUE(field->get_hasFocus());

    // Done: the keyboard's text is taken and editing ends.
    m_keyboard.status = 1;
    field->LateUpdate();
    EXPECT_FALSE(field->get_hasFocus());
    // Finishing is told apart from cancelling by this flag. The text did not change again, yet it
    // is reported to both the submit and the end-edit listeners.
    EXPECT_FALSE(field->get_wasCanceled());
    EXPECT_EQ((std::vector<std::string>{"1234"}), s_submits);
    EXPECT_EQ((std::vector<std::string>{"1234"}), s_endEdits);
}

TEST_F(TextInputFieldTest, TextTheKeyboardHoldsWhenItClosesIsValidatedToo)
{
    RGX_InputField* field = NewField();
    field->set_contentType(ContentType::IntegerNumber);
    Focus(field);
    // Typed and done within one frame: the letter never passed the per-frame filter.
    m_keyboard.text = "12a";
    m_keyboard.status = 1;
    // The closing update filters the text before it tells the end-edit listeners, so they receive
    // 12 and not 12a.
    field->LateUpdate();
    EXPECT_FALSE(field->get_hasFocus());
    EXPECT_EQ("12", Value(field));
    EXPECT_EQ((std::vector<std::string>{"12"}), s_endEdits);
}

TEST_F(TextInputFieldTest, ACancelledKeyboardEndsEditingCancelledAndRestoresTheTextFromActivation)
{
    for (bool restore : {true, false})
    {
        // The recorded lists are static and shared by both passes, so what the first pass left
        // must go.
        s_changes.clear();
        RGX_InputField* field = NewField();
        field->set_text(S("keep"));
        field->set_restoreTextOnEscape(restore);
        // set_text has just notified about "keep". Clearing again leaves only the changes that the
        // keyboard causes.
        s_changes.clear();
        // The text to return to is the one present at activation. The later update that takes
        // "typed" must not replace it.
        Focus(field);
        m_keyboard.text = "typed";
        field->LateUpdate();
        m_keyboard.status = 2;
        field->LateUpdate();
        SCOPED_TRACE(restore);
        EXPECT_FALSE(field->get_hasFocus());
        EXPECT_TRUE(field->get_wasCanceled());
        EXPECT_EQ(restore ? "keep" : "typed", Value(field));
        // Putting the old text back is itself a change and notifies, hence the second entry. With
        // restoring switched off, "typed" stays and nothing more is raised.
        EXPECT_EQ(restore ? (std::vector<std::string>{"typed", "keep"}) : (std::vector<std::string>{"typed"}),
                  s_changes);
    }
}

TEST_F(TextInputFieldTest, ALineBreakTypedIntoASubmittingMultiLineKeyboardSubmitsAndDeselects)
{
    RGX_InputField* field = NewField();
    field->set_lineMode(LineMode::MultiLineSubmit);
    Focus(field);
    m_keyboard.text = "ab\ncd";
    // Text is taken up to the break: "ab" stays, while the break and "cd" are dropped, and the
    // keyboard is handed the shortened text. The test leaves the keyboard's status alone, so it is
    // the character that ends editing.
    field->LateUpdate();
    EXPECT_FALSE(field->get_hasFocus());
    EXPECT_EQ("ab", Value(field));
    EXPECT_EQ("ab", m_keyboard.text);
    EXPECT_EQ((std::vector<std::string>{"ab"}), s_submits);
}

TEST_F(TextInputFieldTest, ACustomFieldOrAReadOnlyFieldOpensNoKeyboard)
{
    RGX_InputField* custom = NewField();
    custom->set_contentType(ContentType::Custom);
    // Focus asserts that focus was gained, so these two fields are focused and still open nothing.
    Focus(custom);
    RGX_InputField* readOnly = NewField();
    readOnly->set_readOnly(true);
    Focus(readOnly);
    EXPECT_EQ(0, m_keyboard.opened);

    // The counter is shared by the three fields. This one shows that it does move when a keyboard
    // opens, so the zero above carries weight.
    RGX_InputField* plain = NewField();
    plain->set_contentType(ContentType::Pin);
    Focus(plain);
    EXPECT_EQ(1, m_keyboard.opened);
    EXPECT_TRUE(m_keyboard.secure) << "a pin is masked";
}
} // namespace textinputfieldtest

namespace textinputfieldtest
{
class TextInputFieldPointerTest : public TextInputFieldTest
{
protected:
    // A left press at the screen point a little left of character i's middle (the caret goes before it).
    ZorvaEngine::UI::PointerEventData* PressAt(RGX_InputField* field, int32_t i)
    {
        // The character array is filled by the layout, so the text must have been laid out before
        // a press is aimed at it.
        const RGX_CharacterInfo& r = (*field->get_textComponent()->get_textInfo()->characterInfo)[i];
        auto* data = Pointer(m_system, ZorvaEngine::UI::InputButton::Left);
        // A quarter of the way across the glyph: an origin of 100 and an advance of 120 give 105,
        // short of the middle at 110. Adding 200 and 150 turns canvas units into screen pixels.
        data->position = Vector2((r.origin * 3 + r.xAdvance) / 4 + 200, (r.ascender + r.descender) / 2 + 150);
        field->OnPointerDown(data);
        return data;
    }
    // Frames of 50 ms: the clock takes no single step longer than a third of a second.
    void Wait(double seconds)
    {
        // The small tolerance absorbs rounding in the summed steps, so that 0.3 s means six frames
        // and not sometimes seven.
        for (double t = 0; t < seconds - 1e-6; t += 0.05)
            Frame(0.05);
    }
    RGX_InputField* Field(const char* text, bool selectAll)
    {
        RGX_InputField* field = NewField();
        field->set_selectAllOnFocus(selectAll);
        field->set_shouldHideMobileInput(true);
        field->set_text(S(text));
        Layout();
        // Well past the start, so that the first press is no double click.
        Wait(1.0);
        return field;
    }
};

TEST_F(TextInputFieldPointerTest, TheFocusingPressKeepsTheCaretWhenTheFieldSelectsAllOnFocus)
{
    for (bool selectAll : {true, false})
    {
        RGX_InputField* field = Field("hello world", selectAll);
        // No explicit activation is needed: the press asks for it and the late update grants
        // focus. Index 6 is the "w".
        PressAt(field, 6);
        field->LateUpdate();
        Layout();
        ASSERT_TRUE(field->get_hasFocus());
        SCOPED_TRACE(selectAll);
        if (selectAll)
        {
            // Selecting everything runs backwards, with the anchor at the end of the 11 characters
            // and the focus end at 0. It replaces the position that the press had set.
            EXPECT_EQ(11, field->get_selectionStringAnchorPosition());
            EXPECT_EQ(0, field->get_selectionStringFocusPosition());
        }
        else
        {
            EXPECT_EQ(6, field->get_selectionStringAnchorPosition());
            EXPECT_EQ(6, field->get_selectionStringFocusPosition());
            EXPECT_EQ(6, field->get_caretPosition());
        }
    }
}

TEST_F(TextInputFieldPointerTest, ASecondPressWithinHalfASecondSelectsTheWordOrTheOneCharacterOffAWord)
{
    RGX_InputField* field = Field("hello world", false);
    PressAt(field, 7);
    field->LateUpdate();
    Layout();
    ASSERT_TRUE(field->get_hasFocus());
    EXPECT_EQ(7, field->get_stringPosition());
    Wait(0.3);
    PressAt(field, 7);
    // The word around index 7 is "world", from 6 to 10. The far end is exclusive, hence 11.
    EXPECT_EQ(6, field->get_selectionStringAnchorPosition());
    EXPECT_EQ(11, field->get_selectionStringFocusPosition());
    // Character and string positions agree because this text has neither markup nor surrogate
    // pairs.
    EXPECT_EQ(6, field->get_selectionAnchorPosition());
    EXPECT_EQ(11, field->get_selectionFocusPosition());

    // Later than the delay: a plain press places the caret.
    Wait(0.6);
    PressAt(field, 2);
    // Both ends land on 2, so the word selection from before is gone as well.
    EXPECT_EQ(2, field->get_selectionStringAnchorPosition());
    EXPECT_EQ(2, field->get_selectionStringFocusPosition());
    // Twice on the space between the words: that one character.
    Wait(0.6);
    PressAt(field, 5);
    Wait(0.2);
    // The space belongs to neither word, so the selection covers 5 to 6 and does not spread into
    // "hello" or "world".
    PressAt(field, 5);
    EXPECT_EQ(5, field->get_selectionStringAnchorPosition());
    EXPECT_EQ(6, field->get_selectionStringFocusPosition());
    EXPECT_EQ(u" ", std::u16string(field->SelectedText()->View()));
}
} // namespace textinputfieldtest
