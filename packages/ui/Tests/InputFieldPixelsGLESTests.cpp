// An input field drawn by an overlay canvas on Mesa and read back: the selection highlight covers exactly the
// selected letters' run inside the text rect, the caret is a dark column one caret width wide after the text.

#include "packages/ui/Tests/InputFieldTestSupport.h"

namespace
{
using namespace canvaspixels;
using ZorvaEngine::Vector2;

class InputFieldPixelsTest : public InputFieldTest
{
protected:
    // The selection colour (168, 206, 255, 192) over the white field.
    static bool Highlight(const Pixel& p)
    {
        return std::abs(p[0] - 189) <= 3 && std::abs(p[1] - 218) <= 3 && p[2] >= 250;
    }
    static bool Dark(const Pixel& p) { return p[0] < 80 && p[1] < 80 && p[2] < 80; }
};

TEST_F(InputFieldPixelsTest, TheSelectionHighlightsTheSelectedRunAndTheCaretIsADarkColumn)
{
    // The field covers screen pixels 80 ... 320 and 130 ... 170; its text 90 ... 310 and 135 ... 165.
    InputField* field = NewField(Vector2(240, 40));
    field->set_shouldHideMobileInput(true);
    field->set_caretBlinkRate(0.0f);
    field->get_textComponent()->set_fontSize(20);
    field->set_text(Tarvik::String::New("Hello"));
    Focus(field);
    field->m_CaretPosition = 0;
    field->m_CaretSelectPosition = 5;
    field->ForceLabelUpdate();
    std::vector<uint8_t> pixels = DrawFrame();
    int highlighted = 0, minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Highlight(At(pixels, x, y)))
            {
                ++highlighted;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GT(highlighted, 200);
    EXPECT_GE(minX, 90);
    EXPECT_LT(minX, 93) << "from the first letter at the text's left edge";
    EXPECT_GT(maxX - minX, 35) << "over the whole word";
    EXPECT_LT(maxX, 160);
    EXPECT_GE(minY, 135);
    EXPECT_LE(maxY, 165);
    const int selectedWidth = maxX - minX;

    // Three letters selected: a shorter run from the same left edge.
    field->m_CaretSelectPosition = 3;
    field->MarkGeometryAsDirty();
    pixels = DrawFrame();
    int shorterMax = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Highlight(At(pixels, x, y)))
                shorterMax = std::max(shorterMax, x);
    EXPECT_LT(shorterMax - minX, selectedWidth - 8);

    // No selection: no highlight; a dark caret column right of the word, width 2.
    field->set_caretWidth(2);
    field->m_CaretPosition = field->m_CaretSelectPosition = 5;
    field->MarkGeometryAsDirty();
    pixels = DrawFrame();
    int highlightLeft = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            highlightLeft += Highlight(At(pixels, x, y)) ? 1 : 0;
    EXPECT_EQ(0, highlightLeft);
    // The caret's column: dark over the line's whole height, with light on both sides at mid-height.
    int caretX = -1;
    for (int x = maxX - 2; x < maxX + 12 && caretX < 0; ++x)
    {
        int dark = 0;
        for (int y = minY; y <= maxY; ++y)
            dark += Dark(At(pixels, x, y)) ? 1 : 0;
        if (dark >= (maxY - minY + 1) * 9 / 10)
            caretX = x;
    }
    ASSERT_GE(caretX, 0) << "a full-height dark column near the end of the word";
    const int mid = (minY + maxY) / 2;
    EXPECT_TRUE(Dark(At(pixels, caretX + 1, mid)));
    EXPECT_FALSE(Dark(At(pixels, caretX + 2, mid)));
}
} // namespace
