// The input field's caret and selection mesh, its blink on unscaled time and the drag that keeps selecting
// while the pointer is outside the text: the mesh read from the caret renderer's own mesh, time moved by hand.

#include "packages/ui/Tests/InputFieldTestSupport.h"

namespace
{
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using LineType = ZorvaEngine::UI::InputField::LineType;

class InputFieldCaretTest : public InputFieldTest
{
protected:
    // This player's keyboard brings its own text box unless the field hides it; the field draws only then.
    InputField* DrawingField(Vector2 size = Vector2(240, 40))
    {
        InputField* field = NewField(size);
        field->set_shouldHideMobileInput(true);
        return field;
    }
    static std::vector<Vector3> CaretMesh(InputField* field)
    {
        std::vector<Vector3> out;
        if (field->m_Mesh == nullptr)
            return out;
        Tarvik::Array<Vector3>* vertices = field->m_Mesh->get_vertices();
        for (int32_t i = 0; vertices != nullptr && i < vertices->Length(); ++i)
            out.push_back((*vertices)[i]);
        return out;
    }
    ZorvaEngine::UI::PointerEventData* DragAt(Vector2 screen)
    {
        ZorvaEngine::UI::PointerEventData* data = Pointer(m_System, ZorvaEngine::UI::InputButton::Left);
        data->position = screen;
        return data;
    }
};

TEST_F(InputFieldCaretTest, NothingIsDrawnOverThisPlayersOwnTextBox)
{
    InputField* field = NewField();
    field->set_text(FieldText("abc"));
    Focus(field);
    WillRender();
    EXPECT_EQ(nullptr, field->m_CachedInputRenderer) << "no caret object";
    field->set_shouldHideMobileInput(true);
    field->ForceLabelUpdate();
    WillRender();
    ASSERT_NE(nullptr, field->m_CachedInputRenderer);
    ZorvaEngine::GameObject* caret = field->m_CachedInputRenderer->get_gameObject();
    EXPECT_EQ("field Input Caret", caret->get_name()->ToUtf8());
    EXPECT_EQ(int(ZorvaEngine::HideFlags::DontSave), int(caret->get_hideFlags()));
    EXPECT_EQ(field->get_transform(), caret->get_transform()->get_parent());
    EXPECT_EQ(0, caret->get_transform()->GetSiblingIndex());
    EXPECT_EQ(4u, CaretMesh(field).size()) << "one caret quad";
}

TEST_F(InputFieldCaretTest, ACaretPastTheLastCharacterSitsAtTheLeftAndACaretQuadIsCaretWidthWide)
{
    InputField* field = DrawingField();
    field->set_text(FieldText("abc"));
    Focus(field);
    field->set_caretWidth(3);
    WillRender();
    std::vector<Vector3> quad = CaretMesh(field);
    ASSERT_EQ(4u, quad.size());
    const float endX = quad[0].x;
    EXPECT_GT(endX, -110.0f + 10.0f) << "after three letters";
    EXPECT_FLOAT_EQ(3.0f, quad[1].x - quad[0].x);
    EXPECT_GT(quad[2].y, quad[1].y);

    // The label's generator holds four records; a caret beyond them has no record: x 0 of the text.
    field->m_CaretPosition = field->m_CaretSelectPosition = 7;
    field->m_Text = FieldText("abcdefg");
    field->MarkGeometryAsDirty();
    WillRender();
    quad = CaretMesh(field);
    ASSERT_EQ(4u, quad.size());
    EXPECT_FLOAT_EQ(0.0f, quad[0].x);
    const float xMax = field->get_textComponent()->get_rectTransform()->get_rect().get_xMax();
    for (const Vector3& v : quad)
        EXPECT_LE(v.x, xMax + 3.0f);
}

TEST_F(InputFieldCaretTest, ASelectionOverThreeLinesDrawsThreeQuads)
{
    InputField* field = DrawingField(Vector2(240, 120));
    field->set_lineType(LineType::MultiLineNewline);
    field->set_text(FieldText("first\nsecond\nthird"));
    Focus(field);
    field->m_CaretPosition = 1;
    field->m_CaretSelectPosition = 15;
    field->MarkGeometryAsDirty();
    WillRender();
    const std::vector<Vector3> mesh = CaretMesh(field);
    ASSERT_EQ(12u, mesh.size()) << "three quads";
    // One quad a line, each below the one before.
    EXPECT_GT(mesh[0].y, mesh[4].y);
    EXPECT_GT(mesh[4].y, mesh[8].y);
    // The first starts after "f", the middle one spans its whole line from the left.
    EXPECT_GT(mesh[0].x, mesh[4].x);
    // Two lines' selection: two quads.
    field->m_CaretSelectPosition = 8;
    field->MarkGeometryAsDirty();
    WillRender();
    EXPECT_EQ(8u, CaretMesh(field).size());
}

TEST_F(InputFieldCaretTest, ABlinkRateOfZeroKeepsTheCaretOnWithoutARoutine)
{
    InputField* field = DrawingField();
    field->set_caretBlinkRate(0.0f);
    field->set_text(FieldText("abc"));
    Focus(field);
    EXPECT_EQ(nullptr, field->m_BlinkCoroutine);
    for (int i = 0; i < 10; ++i)
    {
        Frame(0.1);
        EXPECT_TRUE(field->m_CaretVisible) << i;
    }
}

TEST_F(InputFieldCaretTest, BlinkRateTwoShowsTheCaretAQuarterSecondAndHidesItAQuarterInPhase)
{
    InputField* field = DrawingField();
    field->set_caretBlinkRate(2.0f);
    field->set_text(FieldText("abc"));
    Focus(field);
    ASSERT_NE(nullptr, field->m_BlinkCoroutine);
    WillRender();
    // Frames of 0.05 s from the blink start: on in [0, 0.25), off in [0.25, 0.5), on again.
    // Half a frame off the toggle points, so no sample sits on one.
    Frame(0.025);
    WillRender();
    std::string seen;
    int rebuildsWhileToggling = 0;
    for (int i = 1; i <= 12; ++i)
    {
        Frame(0.05);
        const bool queued = QueuedForGraphics(field);
        if (queued)
            ++rebuildsWhileToggling;
        WillRender();
        seen += field->m_CaretVisible ? '1' : '0';
    }
    EXPECT_EQ("111100000111", seen);
    EXPECT_EQ(2, rebuildsWhileToggling) << "one rebuild per toggle";

    // With a selection a toggle changes nothing drawn: no rebuild.
    field->m_CaretPosition = 0;
    field->m_CaretSelectPosition = 3;
    WillRender();
    int queued = 0;
    for (int i = 0; i < 12; ++i)
    {
        Frame(0.05);
        queued += QueuedForGraphics(field) ? 1 : 0;
        WillRender();
    }
    EXPECT_EQ(0, queued);
}

TEST_F(InputFieldCaretTest, DraggingOutsideTheTextKeepsMovingTheSelectionAtTheRepeatInterval)
{
    // Single line scrolled to its end, pointer left of the text: one character every 0.05 s.
    InputField* field = DrawingField();
    field->set_text(FieldText("abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij"));
    Focus(field);
    field->m_TouchKeyboardAllowsInPlaceEditing = true;
    ASSERT_GT(field->m_DrawStart, 0) << "the end of the text is shown";
    ZorvaEngine::UI::PointerEventData* left = DragAt(Vector2(20, 150));
    field->OnBeginDrag(left);
    field->OnDrag(left);
    ASSERT_NE(nullptr, field->m_DragCoroutine);
    const int32_t start = field->m_CaretSelectPosition;
    std::vector<int32_t> moves;
    for (int i = 0; i < 6; ++i)
    {
        Frame(0.02);
        moves.push_back(start - field->m_CaretSelectPosition);
    }
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1, 1, 1, 2}), moves) << "a move once 0.05 s have passed";
    field->OnEndDrag(left);
    Frame(0.06);
    Frame(0.06);
    EXPECT_EQ(nullptr, field->m_DragCoroutine) << "the drag ended";
    EXPECT_LE(start - field->m_CaretSelectPosition, 3);
    EXPECT_EQ(60, field->m_CaretPosition) << "the anchor stays";

    // Multi-line, pointer below the shown lines: one line every 0.1 s.
    InputField* lines = DrawingField(Vector2(240, 60));
    lines->set_lineType(LineType::MultiLineNewline);
    lines->set_text(FieldText("a1\na2\na3\na4\na5\na6\na7\na8"));
    Focus(lines);
    lines->m_TouchKeyboardAllowsInPlaceEditing = true;
    lines->MoveTextStart(false);
    WillRender();
    ZorvaEngine::UI::PointerEventData* below = DragAt(Vector2(200, 5));
    lines->OnBeginDrag(below);
    lines->OnDrag(below);
    ASSERT_NE(nullptr, lines->m_DragCoroutine);
    const int32_t first = lines->m_CaretSelectPosition;
    Frame(0.06);
    EXPECT_EQ(first, lines->m_CaretSelectPosition) << "not before 0.1 s";
    Frame(0.06);
    EXPECT_EQ(first + 3, lines->m_CaretSelectPosition) << "one line down";
    Frame(0.06);
    Frame(0.06);
    EXPECT_EQ(first + 6, lines->m_CaretSelectPosition);
    lines->OnEndDrag(below);
}
} // namespace

namespace
{
// An input method composing "ab" at the caret of "hello" (caret after "he"): the caret and selection stand
// after the composition, the public caret setters wait for it to end, the label shows it in place, the caret is
// drawn where the composed text ends and its screen point reaches the input source.
TEST_F(InputFieldCaretTest, AnInputMethodCompositionShiftsTheCaretAndShowsInTheLabel)
{
    InputField* field = DrawingField();
    field->set_text(FieldText("hello"));
    Focus(field);
    field->set_caretPosition(2);
    WillRender();
    ASSERT_EQ(4u, CaretMesh(field).size());
    const float before = CaretMesh(field)[0].x;
    const Vector2f reportedBefore = m_Input->GetCompositionCursorPos();

    m_Input->SetCompositionString("ab");
    EXPECT_EQ(4, field->get_caretPosition());
    EXPECT_EQ(4, field->get_selectionAnchorPosition());
    EXPECT_EQ(4, field->get_selectionFocusPosition());
    field->set_caretPosition(0);
    field->set_selectionFocusPosition(5);
    EXPECT_EQ(4, field->get_caretPosition()) << "the setters do nothing while a composition exists";
    EXPECT_EQ(4, field->get_selectionAnchorPosition());
    // A key event without a character (the input method's) shows the composition.
    Key(field, ZorvaEngine::KeyCode::None, 0);
    EXPECT_EQ("heabllo", Label(field));
    EXPECT_EQ("hello", Value(field)) << "the composition is shown, not typed";
    field->MarkGeometryAsDirty();
    WillRender();
    ASSERT_EQ(4u, CaretMesh(field).size());
    const float composing = CaretMesh(field)[0].x;
    EXPECT_GT(composing, before) << "the caret after the composed letters";
    const Vector2f reported = m_Input->GetCompositionCursorPos();
    EXPECT_GT(reported.x, reportedBefore.x) << "the caret's screen point moved on with it";

    // The same caret as the one after "heab" typed for real.
    m_Input->SetCompositionString("");
    field->set_text(FieldText("heabllo"));
    field->set_caretPosition(4);
    field->ForceLabelUpdate();
    WillRender();
    ASSERT_EQ(4u, CaretMesh(field).size());
    EXPECT_NEAR(CaretMesh(field)[0].x, composing, 0.01f);
    EXPECT_NEAR(m_Input->GetCompositionCursorPos().x, reported.x, 0.01f) << "the input source heard that point";
    EXPECT_EQ(4, field->get_caretPosition());
    field->set_caretPosition(1);
    EXPECT_EQ(1, field->get_caretPosition()) << "without a composition the setters move the caret";
}
} // namespace
