// The text package's input field drawn on Mesa and read back: no caret or selection while the on-screen
// keyboard's own text box edits, the caret quad in one capture and gone 0.6 s later, and the selected
// characters' rectangle in the selection colour over the white field.

#include "packages/text/Tests/TextInputFieldTestSupport.h"

namespace textinputfieldtest
{
class TextInputFieldPixelTest : public TextInputFieldTest
{
protected:
    // The first and last pixel whose centre lies inside an edge.
    static int First(float edge) { return int(std::ceil(edge - 0.5f)); }
    static int Last(float edge) { return int(std::floor(edge - 0.5f)); }
    static bool Red(const Pixel& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
    // The selection colour (168, 206, 255, 192) over white.
    static bool Selection(const Pixel& p)
    {
        return std::abs(p[0] - 189) <= 3 && std::abs(p[1] - 218) <= 3 && p[2] >= 250;
    }
    template <class Test> static PixelBox Bounds(const std::vector<uint8_t>& pixels, Test test, int& count)
    {
        PixelBox box{kWidth, kHeight, -1, -1};
        count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (test(At(pixels, x, y)))
                {
                    ++count;
                    box = PixelBox{std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
                }
        return box;
    }
    // A field with a red caret that never blinks unless asked.
    RGX_InputField* RedCaretField(const char* text, bool hideMobileInput, bool selectAll, float blinkRate)
    {
        RGX_InputField* field = NewField();
        field->set_caretColor(ZorvaEngine::Color(1, 0, 0, 1));
        field->set_useCustomCaretColor(true);
        field->set_caretBlinkRate(blinkRate);
        field->set_selectAllOnFocus(selectAll);
        field->set_shouldHideMobileInput(hideMobileInput);
        field->set_text(S(text));
        Layout();
        Focus(field);
        return field;
    }
};

TEST_F(TextInputFieldPixelTest, WhileTheKeyboardsTextBoxEditsTheFieldDrawsNoCaretOrSelection)
{
    RGX_InputField* field = RedCaretField("abc", false, true, 0.0f);
    ASSERT_NE(nullptr, field->get_touchKeyboard());
    int red = 0, selected = 0;
    const std::vector<uint8_t> pixels = DrawFrame();
    Bounds(pixels, Red, red);
    Bounds(pixels, Selection, selected);
    EXPECT_EQ(0, red);
    EXPECT_EQ(0, selected);
    EXPECT_EQ(0, VertexCount(field));
}

TEST_F(TextInputFieldPixelTest, TheCaretQuadShowsInOneCaptureAndNotInOneTakenAfterHalfAPeriod)
{
    RGX_InputField* field = RedCaretField("", true, false, 0.85f);
    int red = 0;
    const PixelBox caret = Bounds(DrawFrame(), Red, red);
    // Width (1 + 1) units, the line's height from descender -4 to ascender 20, at the text's left edge.
    ASSERT_GT(red, 0);
    EXPECT_EQ(2, caret.x1 - caret.x0 + 1);
    EXPECT_EQ(24, caret.y1 - caret.y0 + 1);
    EXPECT_EQ(2 * 24, red) << "one solid quad";
    const RGX_CharacterInfo& first = (*field->get_textComponent()->get_textInfo()->characterInfo)[0];
    EXPECT_EQ(First(first.origin + 200), caret.x0);

    Frame(0.3);
    Frame(0.3);
    ASSERT_FALSE(field->m_caretVisible);
    int later = 0;
    Bounds(DrawFrame(), Red, later);
    EXPECT_EQ(0, later);
}

TEST_F(TextInputFieldPixelTest, SelectAllOnFocusPaintsTheSelectedCharactersRectangleInTheSelectionColour)
{
    RGX_InputField* field = RedCaretField("abc", true, true, 0.0f);
    const std::vector<uint8_t> pixels = DrawFrame();
    RGX_TextInfo* info = field->get_textComponent()->get_textInfo();
    const RGX_CharacterInfo& a = (*info->characterInfo)[0];
    const RGX_CharacterInfo& c = (*info->characterInfo)[2];
    const RGX_LineInfo& line = (*info->lineInfo)[0];
    // The rectangle from a's origin to c's advance and from the line's descender to its ascender; the
    // white glyph quads cover most of it, the strip below the baseline shows the selection whole.
    const int x0 = First(a.origin + 200), x1 = Last(c.xAdvance + 200);
    const int y0 = First(line.descender + 150), yBase = First(line.baseline + 150);
    const int y1 = Last(line.ascender + 150);
    int outside = 0, stripSelected = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const bool inRect = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            const bool selected = Selection(At(pixels, x, y));
            outside += !inRect && selected ? 1 : 0;
            if (y >= y0 && y < yBase && x >= x0 && x <= x1)
                stripSelected += selected ? 1 : 0;
        }
    EXPECT_EQ(0, outside);
    EXPECT_EQ((x1 - x0 + 1) * (yBase - y0), stripSelected);
    int red = 0;
    Bounds(pixels, Red, red);
    EXPECT_EQ(0, red) << "a selection draws no caret";
}
} // namespace textinputfieldtest
