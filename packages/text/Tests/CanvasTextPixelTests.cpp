// Canvas texts drawn through the canvas update registry on Mesa and read back: colour markup inside the quads
// the layout placed, an underline row below the baseline, clipping by a rectangle mask and by a stencil mask, a
// decorated text past the mesh buffer's cap, and bold on the distance-field shader.

#include "packages/text/Tests/CanvasTextTestSupport.h"
#include "packages/text/assets/RGX_StyleSheet.h"
#include "packages/ui/Core/RectMask2D.h"

#include <string>

namespace canvastexttest
{
class CanvasTextPixelTest : public CanvasTextTest
{
protected:
    static int CountWhere(const std::vector<uint8_t>& pixels, const Pixel& colour, const PixelBox& box, bool inside)
    {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (box.Holds(x, y) == inside && SameColour(colour, At(pixels, x, y)))
                    ++count;
        return count;
    }
    // Every pixel of the colour lies in one of the boxes; the count of such pixels.
    static int CountOutsideAll(const std::vector<uint8_t>& pixels, const Pixel& colour,
                               const std::vector<PixelBox>& boxes)
    {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                if (!SameColour(colour, At(pixels, x, y)))
                    continue;
                bool held = false;
                for (const PixelBox& b : boxes)
                    held = held || b.Holds(x, y);
                count += held ? 0 : 1;
            }
        return count;
    }
    // Rows below the baseline whose pixels are all white from x0 to x1.
    static std::vector<int> WhiteRows(const std::vector<uint8_t>& pixels, int x0, int x1, int yTop)
    {
        std::vector<int> rows;
        for (int y = 0; y < yTop; ++y)
        {
            bool all = true;
            for (int x = x0; x <= x1 && all; ++x)
                all = SameColour(kWhite, At(pixels, x, y));
            if (all)
                rows.push_back(y);
        }
        return rows;
    }
};

TEST_F(CanvasTextPixelTest, AColourTagDrawsItsWordRedInsideItsGlyphQuadsAndTheRestStaysWhite)
{
    RGX_CanvasText* text = NewText("Hello <color=#FF0000>red</color>", nullptr, Vector2(300, 40));
    const std::vector<uint8_t> pixels = DrawFrame();
    ASSERT_EQ(9, text->get_textInfo()->characterCount);

    std::vector<PixelBox> hello, red;
    for (int32_t i = 0; i < 5; ++i)
        hello.push_back(QuadPixels(Record(text, i)));
    for (int32_t i = 6; i < 9; ++i)
        red.push_back(QuadPixels(Record(text, i)));
    // The layout's own placement: 16 x 20 pixel glyphs 20 apart from the rect's left edge (x = 50), the first
    // baseline one ascender (20) below its top edge (y = 170).
    EXPECT_EQ(52, hello[0].x0);
    EXPECT_EQ(67, hello[0].x1);
    EXPECT_EQ(150, hello[0].y0);
    EXPECT_EQ(169, hello[0].y1);
    EXPECT_EQ(52 + 6 * 20, red[0].x0);

    for (const PixelBox& b : hello)
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x)
                ASSERT_TRUE(SameColour(kWhite, At(pixels, x, y))) << "first word at " << x << ", " << y;
    for (const PixelBox& b : red)
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x)
                ASSERT_TRUE(SameColour(kRed, At(pixels, x, y))) << "second word at " << x << ", " << y;
    EXPECT_EQ(0, CountOutsideAll(pixels, kRed, red)) << "red only inside the second word's quads";
    EXPECT_EQ(0, CountOutsideAll(pixels, kWhite, hello)) << "white only inside the first word's quads";
    EXPECT_EQ(5 * 16 * 20, Count(pixels, kWhite));
    EXPECT_EQ(3 * 16 * 20, Count(pixels, kRed));
}

// Style tags as the price labels write them: a style of the settings' sheet draws its definition and never its
// name, so one letter behind a style tag covers one glyph's quad; a style the sheet lacks (names keep their case)
// leaves its tag in the text.
TEST_F(CanvasTextPixelTest, AStyleTagOfTheSheetDrawsItsDefinitionAndATagOfNoStyleStaysText)
{
    struct Style
    {
        const char* name;
        const char* opening;
        const char* closing;
    };
    auto* sheet = Made(ZorvaEngine::ScriptableObject::CreateInstance<RGX_StyleSheet>());
    for (const Style& style : {Style{"normal", "", ""}, Style{"expensive", "<color=#FF0000>", "</color>"}})
        sheet->m_styleList->Add(Tarvik::New<RGX_Style>(
            Tarvik::String::New(style.name), Tarvik::String::New(style.opening), Tarvik::String::New(style.closing)));
    m_settings->defaultStyleSheet = sheet;
    RGX_StyleSheet::RefreshStyles();
    struct Case
    {
        const char* text;
        Pixel colour;
    };
    for (const Case& c : {Case{"<style=normal>A", kWhite}, Case{"<style=expensive>A", kRed}})
    {
        RGX_CanvasText* text = NewText(c.text, nullptr, Vector2(380, 40));
        const std::vector<uint8_t> pixels = DrawFrame();
        ASSERT_EQ(1, text->get_textInfo()->characterCount) << c.text;
        const PixelBox quad = QuadPixels(Record(text, 0));
        EXPECT_EQ(16 * 20, CountWhere(pixels, c.colour, quad, true)) << c.text << ": the letter in its colour";
        EXPECT_EQ(0, CountWhere(pixels, c.colour, quad, false)) << c.text << ": no tag characters drawn";
        ZorvaEngine::Object::DestroyImmediate(text->get_gameObject());
    }
    RGX_CanvasText* unknown = NewText("<style=Normal>A", nullptr, Vector2(380, 40));
    DrawFrame();
    EXPECT_EQ(15, unknown->get_textInfo()->characterCount) << "the tag of a style the sheet lacks is text";
    RGX_StyleSheet::s_instance = nullptr;
}

TEST_F(CanvasTextPixelTest, AnUnderlinedWordHasARowOfTextColourBelowItsBaselineAcrossTheWord)
{
    struct Case
    {
        const char* text;
        bool underlined;
    };
    for (const Case& c : {Case{"<u>word</u>", true}, Case{"word", false}})
    {
        SCOPED_TRACE(c.text);
        RGX_CanvasText* text = NewText(c.text);
        const std::vector<uint8_t> pixels = DrawFrame();
        ASSERT_EQ(4, text->get_textInfo()->characterCount);
        const PixelBox first = QuadPixels(Record(text, 0));
        const PixelBox last = QuadPixels(Record(text, 3));
        // The glyphs stand on the baseline, so nothing of them is below it, and the gaps between them are empty.
        const std::vector<int> rows = WhiteRows(pixels, first.x0, last.x1, first.y0);
        if (c.underlined)
        {
            ASSERT_FALSE(rows.empty()) << "no underline row";
            EXPECT_LT(rows.back(), first.y0) << "below the baseline";
            EXPECT_GE(rows.front(), first.y0 - 6) << "close under the word";
        }
        else
            EXPECT_TRUE(rows.empty());
        EXPECT_TRUE(SameColour(kBlack, At(pixels, first.x1 + 2, first.y0 + 5))) << "gap between letters";
        ZorvaEngine::Object::DestroyImmediate(text->get_gameObject());
    }
}

TEST_F(CanvasTextPixelTest, ATextHalfOutsideARectangleMaskShowsNothingOutsideIt)
{
    // The mask covers pixels 150 .. 249 across and 100 .. 199 up; the text's rect starts at its left edge and
    // runs 200 to the right, so its second half lies outside.
    ZorvaEngine::GameObject* maskObject = UIObject("mask", Canvas(), Vector2(100, 100));
    const PixelBox mask{150, 100, 249, 199};
    for (bool masked : {false, true})
    {
        SCOPED_TRACE(masked ? "masked" : "unmasked");
        auto* rectMask = masked ? maskObject->AddComponent<ZorvaEngine::UI::RectMask2D>() : nullptr;
        RGX_CanvasText* text = NewText("ABCDEFGHIJ", maskObject, Vector2(200, 40));
        RectOf(text->get_gameObject())->set_anchoredPosition(Vector2(50, 0));
        const std::vector<uint8_t> pixels = DrawFrame();
        EXPECT_GT(CountWhere(pixels, kWhite, mask, true), 5 * 16 * 20 - 1) << "the first half draws";
        if (masked)
            EXPECT_EQ(0, CountWhere(pixels, kWhite, mask, false));
        else
            EXPECT_EQ(5 * 16 * 20, CountWhere(pixels, kWhite, mask, false)) << "the text does run past the mask";
        ZorvaEngine::Object::DestroyImmediate(text->get_gameObject());
        if (rectMask != nullptr)
            ZorvaEngine::Object::DestroyImmediate(rectMask);
    }
}

TEST_F(CanvasTextPixelTest, ATextUnderAStencilMaskShowsNothingOutsideTheMaskGraphic)
{
    // The mask's graphic covers pixels 150 .. 249 by 100 .. 199 and is not shown itself.
    ZorvaEngine::UI::RawImage* maskImage = NewRawImage("mask", Canvas());
    maskImage->get_gameObject()->AddComponent<ZorvaEngine::UI::Mask>()->set_showMaskGraphic(false);
    const PixelBox mask{150, 100, 249, 199};
    RGX_CanvasText* text = NewText("ABCDEFGHIJ", maskImage->get_gameObject(), Vector2(200, 40));
    RectOf(text->get_gameObject())->set_anchoredPosition(Vector2(50, 0));
    const std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_GT(text->m_stencilID, 0);
    EXPECT_NE(nullptr, text->m_MaskMaterial) << "drawn with a stencil copy";
    EXPECT_EQ(5 * 16 * 20, CountWhere(pixels, kWhite, mask, true));
    EXPECT_EQ(0, CountWhere(pixels, kWhite, mask, false));
}
// 16,383 characters fill buffer 0 to its cap; the underline, strikethrough and highlight after them do not fit and
// are dropped as characters past the cap are. The same component then draws a short text.
TEST_F(CanvasTextPixelTest, ADecoratedTextAtTheCapDrawsItsCharactersAndTheNextTextDrawsAsWell)
{
    RGX_CanvasText* text = NewText(nullptr, nullptr, Vector2(380, 40));
    text->set_enableWordWrapping(false);
    const std::string letters(size_t(RGX_TextBase::kMaxCharactersPerMaterial), 'x');
    text->set_text(Tarvik::String::New("<u><s><mark=#FF000080>" + letters + "</mark></s></u>"));
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_EQ(0, m_Log->Count("Exception")) << m_Log->Console();
    ASSERT_EQ(RGX_TextBase::kMaxCharactersPerMaterial, text->get_textInfo()->characterCount);
    const RGX_MeshInfo& main = (*text->get_textInfo()->meshInfo)[0];
    EXPECT_EQ(RGX_MeshInfo::kMaxVertices, main.usedVertexCount);
    // The characters on screen: 19 whole quads from x = 12, 20 apart, and 8 columns of the twentieth; nothing
    // else, neither line nor highlight.
    for (int32_t i = 0; i < 19; ++i)
        EXPECT_EQ(16 * 20, CountWhere(pixels, kWhite, QuadPixels(Record(text, i)), true)) << "character " << i;
    EXPECT_EQ(19 * 16 * 20 + 8 * 20, Count(pixels, kWhite));
    int other = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            other += SameColour(kWhite, At(pixels, x, y)) || SameColour(kBlack, At(pixels, x, y)) ? 0 : 1;
    EXPECT_EQ(0, other) << "no highlight";

    text->set_text(Tarvik::String::New("ABCDEFGHIJKLMNOPQR"));
    pixels = DrawFrame();
    ASSERT_EQ(18, text->get_textInfo()->characterCount);
    for (int32_t i = 0; i < 18; ++i)
        EXPECT_EQ(16 * 20, CountWhere(pixels, kWhite, QuadPixels(Record(text, i)), true)) << "character " << i;
    EXPECT_EQ(18 * 16 * 20, Count(pixels, kWhite));
}

// The distance-field shader over an atlas whose glyph is a soft bar: the alpha of its eight columns rises to the
// edge value and above in the middle, so a heavier weight moves the edge outwards over more columns.
TEST_F(CanvasTextPixelTest, ABoldWordOnTheDistanceFieldShaderCoversMorePixelsThanThePlainOne)
{
    BuiltShader built;
    std::string error;
    ASSERT_TRUE(
        BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/ZorvaText-DistanceField.shader",
                            shadertest::Es3Targets(), built, error))
        << error;
    ::Shader* shader = shadertest::LoadBuilt(built);
    ASSERT_NE(nullptr, shader);
    m_Objects.push_back(shader);

    ::Texture2D* atlas = CreateObjectFromCode<::Texture2D>();
    m_Objects.push_back(atlas);
    ASSERT_TRUE(atlas->InitTexture(64, 64, 4, 0));
    atlas->SetFilterMode(0);
    std::vector<ColorRGBA32> texels(64 * 64, ColorRGBA32(255, 255, 255, 0));
    const uint8_t columns[8] = {0, 40, 100, 170, 170, 100, 40, 0};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x)
            texels[size_t(y) * 64 + size_t(x)].a = columns[x];
    atlas->SetPixels32(0, texels.data(), int(texels.size()));
    atlas->UploadTexture();

    Material* material = Keep(Script<Material>(*NewMaterial(shader)));
    material->set_mainTexture(Script<ZorvaEngine::Texture2D>(*atlas));
    material->SetColor(Tarvik::String::New("_FaceColor"), ZorvaEngine::Color(1, 1, 1, 1));
    for (const auto& [name, value] : {std::pair<const char*, float>{"_WeightRegular", 0.0f},
                                      {"_WeightBold", 1.5f},
                                      {"_FaceDilate", 0.0f},
                                      {"_OutlineWidth", 0.0f},
                                      {"_OutlineSoftness", 0.0f},
                                      {"_Spread", 5.0f},
                                      {"_RatioFace", 1.0f}})
        material->SetFloat(Tarvik::String::New(name), value);
    m_settings->defaultFontAsset = Font(u"Zorva", material);

    int covered[2] = {0, 0};
    const char* const texts[2] = {"Zorva", "<b>Zorva</b>"};
    RGX_CanvasText* text = NewText(texts[0], nullptr, Vector2(300, 40));
    for (int k = 0; k < 2; ++k)
    {
        text->set_text(Tarvik::String::New(texts[k]));
        const std::vector<uint8_t> pixels = DrawFrame();
        ASSERT_EQ(5, text->get_textInfo()->characterCount) << texts[k];
        for (size_t i = 0; i < pixels.size(); i += 4)
            covered[k] += pixels[i] > 127 ? 1 : 0;
    }
    EXPECT_GT(covered[0], 5 * 2 * 20) << "the plain word draws";
    EXPECT_GT(covered[1], covered[0] * 3 / 2) << "plain " << covered[0] << ", bold " << covered[1];
}
} // namespace canvastexttest
