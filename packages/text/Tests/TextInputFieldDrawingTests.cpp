// The text package's input field building its caret and selection geometry, blinking on unscaled time, and
// scrolling its text inside the viewport.

#include "packages/text/Tests/TextInputFieldTestSupport.h"

#include "ScriptAPI/UI/Canvas.h"

namespace textinputfieldtest
{
using LineMode = RGX_InputField::LineMode;

// Lays out real input fields, changes focus, caret, selection or scroll, and reads back what the
// field built. Ready gives a focused field with a steady caret; Corners and QuadSpans turn its
// caret mesh into positions and x ranges, which the tests compare with the character and line
// records of the same layout. A Layout call has to come between a change and reading the mesh. The
// blink and scrolling tests read the visibility flag and the anchored positions instead.
class TextInputFieldDrawingTest : public TextInputFieldTest
{
protected:
    // A field taking keys with the caret permanently on, its text laid out.
    RGX_InputField* Ready(const char* text, Vector2 size = Vector2(300, 40), LineMode mode = LineMode::SingleLine)
    {
        RGX_InputField* field = NewField(size);
        field->set_lineMode(mode);
        // A rate of zero stops the blinking, so the number of quads doesn't depend on when a test
        // looks.
        field->set_caretBlinkRate(0.0f);
        // Without this, focusing could select the text, and the mesh would hold selection quads
        // instead of a caret.
        field->set_selectAllOnFocus(false);
        field->set_text(S(text));
        Layout();
        FocusForKeys(field);
        Layout();
        return field;
    }
    // The positions compare directly with character origins and advances, which works only while
    // the caret object sits where the text object does.
    static std::vector<Vector3> Corners(RGX_InputField* field) { return Positions(CaretMesh(field)); }
    // x extents of each quad of four vertices.
    static std::vector<std::pair<float, float>> QuadSpans(RGX_InputField* field)
    {
        std::vector<std::pair<float, float>> spans;
        const std::vector<Vector3> v = Corners(field);
        // An empty mesh gives no spans. Taking the minimum and maximum of all four corners keeps
        // the result independent of their order.
        for (size_t i = 0; i + 3 < v.size(); i += 4)
            spans.emplace_back(std::min({v[i].x, v[i + 1].x, v[i + 2].x, v[i + 3].x}),
                               std::max({v[i].x, v[i + 1].x, v[i + 2].x, v[i + 3].x}));
        return spans;
    }
};

TEST_F(TextInputFieldDrawingTest, TheCaretBlinksAboutEveryHalfPeriodAndTypingRestartsTheVisiblePhase)
{
    RGX_InputField* field = NewField();
    field->set_selectAllOnFocus(false);
    FocusForKeys(field);
    // The expected times follow from this rate: 1 / 0.85 is a period of about 1.176 s, so the
    // caret flips every 0.588 s.
    ASSERT_EQ(0.85f, field->get_caretBlinkRate());
    // Frames of 10 ms: the times at which the visibility changed.
    std::vector<std::pair<double, bool>> changes;
    bool visible = field->m_caretVisible;
    EXPECT_TRUE(visible);
    double t = 0;
    // 250 frames make 2.5 s, enough for the flips at 0.588, 1.176 and 1.765 s. The tolerance of
    // 0.025 s allows for two frames of lag.
    for (int i = 0; i < 250; ++i)
    {
        Frame(0.01);
        t += 0.01;
        if (field->m_caretVisible != visible)
        {
            visible = field->m_caretVisible;
            changes.emplace_back(t, visible);
        }
    }
    ASSERT_GE(changes.size(), 3u);
    EXPECT_FALSE(changes[0].second);
    EXPECT_NEAR(0.588, changes[0].first, 0.025);
    EXPECT_TRUE(changes[1].second);
    EXPECT_NEAR(1.176, changes[1].first, 0.025);
    EXPECT_NEAR(1.765, changes[2].first, 0.025);

    // In a hidden phase, a typed character shows the caret again for a whole half period.
    while (field->m_caretVisible)
        Frame(0.01);
    Type(field, u"x");
    EXPECT_TRUE(field->m_caretVisible);
    // 0.51 s after the key is still inside the half period of 0.588 s; the further 0.11 s below
    // makes 0.62 s and passes it.
    Frame(0.5);
    Frame(0.01);
    EXPECT_TRUE(field->m_caretVisible);
    Frame(0.1);
    Frame(0.01);
    EXPECT_FALSE(field->m_caretVisible);

    // Two seconds at rate zero, longer than three half periods of the default rate.
    RGX_InputField* steady = Ready("");
    for (int i = 0; i < 100; ++i)
    {
        Frame(0.02);
        ASSERT_TRUE(steady->m_caretVisible) << i;
    }
}

TEST_F(TextInputFieldDrawingTest, AReadOnlyFieldWithoutSelectionDrawsNothingAndReportsASelectionEachRebuild)
{
    RGX_InputField* field = NewField();
    field->set_readOnly(true);
    field->set_selectAllOnFocus(false);
    field->set_text(S("abc"));
    int reported = 0;
    using Selected = ZorvaEngine::Events::ZorvaEventOf<Tarvik::String*, int32_t, int32_t>::Callback;
    // A lambda turned into a plain function pointer can't capture the local counter, so it reaches
    // it through a static pointer, cleared at the end because the counter dies with the test.
    static int* s_reported = nullptr;
    s_reported = &reported;
    field->get_onTextSelection()->AddListener(
        Selected::Create<Selected>(+[](Tarvik::String*, int32_t, int32_t) { ++*s_reported; }));
    Layout();
    FocusForKeys(field);
    Layout();
    EXPECT_EQ(0, VertexCount(field));
    // How many rebuilds focusing causes is left open here; the exact count is checked below, for
    // one rebuild asked for explicitly.
    EXPECT_GE(reported, 1);
    const int before = reported;
    field->MarkCaretDirty();
    Layout();
    EXPECT_EQ(before + 1, reported);
    s_reported = nullptr;
}

TEST_F(TextInputFieldDrawingTest, ASelectionOverTwoLinesIsTwoQuadsAndACarriageReturnLineFeedEndsAtTheReturn)
{
    RGX_InputField* field = Ready("ab\ncd", Vector2(300, 80), LineMode::MultiLineNewline);
    field->set_selectionStringAnchorPosition(0);
    // Position 5 is past the last letter: a, b, line feed, c, d are characters 0 to 4.
    field->set_selectionStringFocusPosition(5);
    Layout();
    RGX_TextInfo* info = field->get_textComponent()->get_textInfo();
    ASSERT_GE(info->lineCount, 2);
    const auto spans = QuadSpans(field);
    ASSERT_EQ(2u, spans.size());
    const RGX_CharacterInfo* c = info->characterInfo->Items();
    EXPECT_FLOAT_EQ(c[0].origin, spans[0].first);
    EXPECT_FLOAT_EQ(c[2].xAdvance, spans[0].second) << "the first line ends with its line feed";
    EXPECT_FLOAT_EQ(c[3].origin, spans[1].first);
    EXPECT_FLOAT_EQ(c[4].xAdvance, spans[1].second);
    // Vertices 4 to 7 are the second quad; 4 and 6 are opposite corners, so together they give its
    // top and bottom.
    const std::vector<Vector3> v = Corners(field);
    EXPECT_FLOAT_EQ((*info->lineInfo)[1].ascender, std::max(v[4].y, v[6].y));
    EXPECT_FLOAT_EQ((*info->lineInfo)[1].descender, std::min(v[4].y, v[6].y));

    RGX_InputField* crlf = Ready("ab\r\ncd", Vector2(300, 80), LineMode::MultiLineNewline);
    crlf->set_selectionStringAnchorPosition(0);
    // Position 4 is just past the line feed (a 0, b 1, return 2, line feed 3), so nothing of the
    // second line is selected.
    crlf->set_selectionStringFocusPosition(4);
    Layout();
    RGX_TextInfo* crInfo = crlf->get_textComponent()->get_textInfo();
    const RGX_CharacterInfo* r = crInfo->characterInfo->Items();
    ASSERT_EQ(13, r[2].character);
    ASSERT_EQ(10, r[3].character);
    const auto crSpans = QuadSpans(crlf);
    ASSERT_EQ(1u, crSpans.size());
    EXPECT_FLOAT_EQ(r[2].xAdvance, crSpans[0].second);
}

TEST_F(TextInputFieldDrawingTest, ACaretOfWidthOneOnACanvasScaledByTwoIsOneUnitWide)
{
    ZorvaEngine::Canvas* canvas = Canvas()->GetComponent<ZorvaEngine::Canvas>();
    for (float scale : {1.0f, 2.0f})
    {
        canvas->set_scaleFactor(scale);
        RGX_InputField* field = Ready("ab");
        field->MoveTextEnd(false);
        Layout();
        const auto spans = QuadSpans(field);
        ASSERT_EQ(1u, spans.size()) << scale;
        // Two units at scale 1 and one at scale 2: the caret covers the same two pixels on both
        // canvases.
        EXPECT_FLOAT_EQ(2.0f / scale, spans[0].second - spans[0].first) << scale;
        const RGX_CharacterInfo& b = (*field->get_textComponent()->get_textInfo()->characterInfo)[1];
        EXPECT_FLOAT_EQ(b.xAdvance, spans[0].first) << "after the last letter";
    }
}

TEST_F(TextInputFieldDrawingTest, TheWheelMovesOnlyTextThatOverflowsAndASingleLineFieldScrollsSideways)
{
    RGX_InputField* fits = Ready("ab", Vector2(300, 80), LineMode::MultiLineNewline);
    RectTransform* text = fits->get_textComponent()->get_rectTransform();
    const Vector2 before = text->get_anchoredPosition();
    auto* wheel = Tarvik::New<ZorvaEngine::UI::PointerEventData>(m_system);
    wheel->scrollDelta = Vector2(0, -1);
    fits->OnScroll(wheel);
    EXPECT_EQ(before, text->get_anchoredPosition());
    EXPECT_TRUE(fits->get_hasFocus());

    RGX_InputField* tall = Ready("a\nb\nc\nd\ne\nf", Vector2(300, 40), LineMode::MultiLineNewline);
    tall->OnScroll(wheel);
    // A positive y lifts the text, bringing the lower of its six lines into the 40 unit high
    // field.
    EXPECT_GT(tall->get_textComponent()->get_rectTransform()->get_anchoredPosition().y, 0.0f);
    EXPECT_FALSE(tall->get_hasFocus()) << "the wheel takes input away";

    // 40 characters of 20 units in 300: the caret at the end pulls the text left, never up or down.
    RGX_InputField* wide = Ready("abcdefghijabcdefghijabcdefghijabcdefghij");
    RectTransform* wideText = wide->get_textComponent()->get_rectTransform();
    const float y = wideText->get_anchoredPosition().y;
    wide->MoveTextEnd(false);
    Layout();
    // The text is 800 units wide, about 500 more than the field, so the bound of 400 leaves room
    // for margins.
    EXPECT_LT(wideText->get_anchoredPosition().x, -400.0f);
    EXPECT_EQ(y, wideText->get_anchoredPosition().y);
    // The caret object follows the text.
    EXPECT_EQ(wideText->get_anchoredPosition(), wide->m_caretRectTransform->get_anchoredPosition());
}
} // namespace textinputfieldtest
