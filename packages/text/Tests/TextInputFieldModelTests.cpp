// The text package's input field: its text setter, content types and the properties that clamp or follow the
// platform, and the positions while a composition is in progress.

#include "packages/text/Tests/TextInputFieldTestSupport.h"

namespace textinputfieldtest
{
using ContentType = RGX_InputField::ContentType;
using LineMode = RGX_InputField::LineMode;
using InputMode = RGX_InputField::InputMode;

TEST_F(TextInputFieldTest, TheSameTextAgainChangesNothingAndNullStoresAnEmptyTextWithBothEndsClamped)
{
    RGX_InputField* field = NewField();
    field->set_text(S("hello"));
    Layout();
    EXPECT_EQ((std::vector<std::string>{"hello"}), s_changes);
    EXPECT_EQ(u"hello" + std::u16string(1, RGX_InputField::kLabelSuffix), Label(field));

    // The text moved off its place; the same text again must not scroll it back nor notify.
    RectTransform* text = field->get_textComponent()->get_rectTransform();
    // An arbitrary offset that a scroll reset would wipe out, which makes an unwanted reset
    // visible.
    text->set_anchoredPosition(Vector2(-7, 3));
    field->set_text(S("hello"));
    EXPECT_EQ(1u, s_changes.size());
    EXPECT_EQ(Vector2(-7, 3), text->get_anchoredPosition());

    // A backwards selection with both ends beyond the coming empty text. Unclamped, they would
    // index past its end.
    field->m_anchorStringIndex = 5;
    field->m_focusStringIndex = 3;
    // The listeners receive an empty string and not null. The recording listener calls ToUtf8 on
    // its argument, so it depends on that.
    field->set_text(nullptr);
    EXPECT_EQ("", Value(field));
    EXPECT_EQ(0, field->m_anchorStringIndex);
    EXPECT_EQ(0, field->m_focusStringIndex);
    EXPECT_EQ(0.0f, text->get_anchoredPosition().y) << "scrolled to the top";
    EXPECT_EQ((std::vector<std::string>{"hello", ""}), s_changes);

    // Silently: the label follows, the listeners hear nothing.
    field->SetTextSilently(S("abc"));
    EXPECT_EQ(u"abc" + std::u16string(1, RGX_InputField::kLabelSuffix), Label(field));
    EXPECT_EQ(2u, s_changes.size());

    // A zero unit never reaches the stored text.
    field->set_text(Tarvik::String::NewUtf16(u"a\0b", 3));
    EXPECT_EQ(u"ab", Units(field));
}

TEST_F(TextInputFieldTest, EachContentTypeSetsItsLineModeInputModeKeyboardAndValidation)
{
    struct Row
    {
        ContentType type;
        LineMode line;
        InputMode input;
        int32_t keyboard;
        CV validation;
    };
    // Each field starts multi-line, masked, keyboard 3 and pattern-validated, so that "unchanged" shows.
    const Row rows[] = {
        {ContentType::Plain, LineMode::MultiLineNewline, InputMode::Standard, 0, CV::None},
        {ContentType::AutoCorrected, LineMode::MultiLineNewline, InputMode::AutoCorrect, 0, CV::None},
        {ContentType::IntegerNumber, LineMode::SingleLine, InputMode::Standard, 4, CV::Integer},
        {ContentType::DecimalNumber, LineMode::SingleLine, InputMode::Standard, 2, CV::Decimal},
        {ContentType::LettersAndDigits, LineMode::SingleLine, InputMode::Standard, 1, CV::LettersAndDigits},
        {ContentType::PersonName, LineMode::SingleLine, InputMode::Standard, 0, CV::PersonName},
        {ContentType::EmailAddress, LineMode::SingleLine, InputMode::Standard, 7, CV::EmailAddress},
        {ContentType::Password, LineMode::SingleLine, InputMode::Masked, 0, CV::None},
        {ContentType::Pin, LineMode::SingleLine, InputMode::Masked, 4, CV::Digit},
        {ContentType::Custom, LineMode::MultiLineNewline, InputMode::Masked, 3, CV::Pattern},
    };
    // The rows fall into three groups. Plain and AutoCorrected keep the line mode but reset the
    // other three settings, Custom leaves everything as it was, and the rest force a single line.
    for (const Row& row : rows)
    {
        RGX_InputField* field = NewField();
        // The field must start from another type than the row's, so that the setter has a change
        // to make. Plain therefore starts from Custom and the others from Plain.
        field->m_contentType = row.type == ContentType::Plain ? ContentType::Custom : ContentType::Plain;
        // The members are written directly because set_lineMode can itself switch the content type
        // to Custom, which would disturb the starting point.
        field->m_lineMode = LineMode::MultiLineNewline;
        field->m_inputMode = InputMode::Masked;
        field->m_keyboardType = 3;
        field->m_characterValidation = CV::Pattern;
        field->set_contentType(row.type);
        SCOPED_TRACE(int(row.type));
        EXPECT_EQ(row.line, field->get_lineMode());
        EXPECT_EQ(row.input, field->get_inputMode());
        EXPECT_EQ(row.keyboard, field->get_keyboardType());
        EXPECT_EQ(row.validation, field->get_characterValidation());
        // Word wrapping follows the resulting line mode: off for a single line and on otherwise,
        // including the rows that kept their multi-line mode.
        EXPECT_EQ(row.line != LineMode::SingleLine, field->get_textComponent()->get_enableWordWrapping());
    }
}

TEST_F(TextInputFieldTest, SettersThatClampSwitchToCustomOrFollowThePlatform)
{
    RGX_InputField* field = NewField();
    field->set_contentType(ContentType::IntegerNumber);
    // Changing one setting by hand means that the field no longer matches its content type, so the
    // type becomes Custom. The integer validation chosen earlier stays in force.
    field->set_lineMode(LineMode::MultiLineNewline);
    EXPECT_EQ(ContentType::Custom, field->get_contentType());
    EXPECT_EQ(CV::Integer, field->get_characterValidation());

    RGX_InputField* single = NewField();
    for (int32_t limit : {0, 5, -3})
    {
        // A single-line field has a limit of one line whatever it is given, whether too small, too
        // large or negative.
        single->set_lineLimit(limit);
        EXPECT_EQ(1, single->get_lineLimit()) << limit;
    }
    field->set_lineLimit(4);
    EXPECT_EQ(4, field->get_lineLimit()) << "multi-line keeps what it is given";

    single->set_characterLimit(-5);
    EXPECT_EQ(0, single->get_characterLimit());
    single->set_pointSize(-2);
    EXPECT_EQ(0.0f, single->get_pointSize());

    // This player is platform 8: the keyboard brings a text box the field may hide, and no key events.
    ASSERT_EQ(8, RGX_InputField::Platform());
    // On this platform the setting is honoured both ways. On platform 2 below, setting false has
    // no effect and the getter still reads true.
    single->set_shouldHideMobileInput(false);
    EXPECT_FALSE(single->get_shouldHideMobileInput());
    single->set_shouldHideMobileInput(true);
    EXPECT_TRUE(single->get_shouldHideMobileInput());
    EXPECT_FALSE(RGX_InputField::UsesKeyEvents());
    // The override is static and would reach other fields too; TearDown sets it back to -1.
    RGX_InputField::s_platformOverride = 2;
    single->set_shouldHideMobileInput(false);
    EXPECT_TRUE(single->get_shouldHideMobileInput());
    EXPECT_TRUE(single->get_shouldHideTouchKeyboard());
    EXPECT_TRUE(RGX_InputField::UsesKeyEvents());
}

TEST_F(TextInputFieldTest, PositionsCountTheCompositionInAndIgnoreSettersWhileComposing)
{
    RGX_InputField* field = NewField();
    field->set_text(S("abcdef"));
    Layout();
    field->set_selectionAnchorPosition(2);
    field->set_selectionFocusPosition(4);
    EXPECT_EQ(2, field->get_selectionAnchorPosition());
    EXPECT_EQ(4, field->get_selectionFocusPosition());
    // Character indices stop at the last laid-out character (the label's end mark).
    field->set_selectionFocusPosition(99);
    // Six letters and the end mark occupy indices 0 to 6, so 99 is clamped to 6.
    EXPECT_EQ(6, field->get_selectionFocusPosition());
    // String positions are clamped to the text itself, from 0 to its length of 6. This moves the
    // string anchor and leaves the character anchor at 2.
    field->set_selectionStringAnchorPosition(-4);
    EXPECT_EQ(0, field->get_selectionStringAnchorPosition());
    field->set_selectionStringFocusPosition(99);
    EXPECT_EQ(6, field->get_selectionStringFocusPosition());

    m_inputManager->SetCompositionString("xy");
    field->set_selectionAnchorPosition(1);
    field->set_selectionStringFocusPosition(1);
    // The stored anchor of 2 is read with the two composed characters added, giving 4. Had the
    // setter got through, this would read 1 + 2 = 3.
    EXPECT_EQ(2 + 2, field->get_selectionAnchorPosition()) << "unchanged, read with the composition";
    EXPECT_EQ(6 + 2, field->get_selectionStringFocusPosition());
    m_inputManager->SetCompositionString("");

    // The queries over the laid-out characters.
    EXPECT_EQ(3, field->CharIndexFromStringIndex(3));
    // Seven is one past the last valid character index, since the end mark counts as a character.
    // Callers must not index the character array with it unchecked.
    EXPECT_EQ(7, field->CharIndexFromStringIndex(99)) << "the character count when none is at or after";
    EXPECT_EQ(2, field->CharIndexContainingStringIndex(2));
    // The opposite direction clamps instead: a character index past the end gives the text's
    // length, 6.
    EXPECT_EQ(6, field->StringIndexFromCharIndex(50));
}
} // namespace textinputfieldtest
