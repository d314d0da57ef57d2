// Styles and contents without pixels: which state a style draws, tooltips stored by Draw2, measuring
// wrapped and unwrapped text and images, the missing default font, content conversion (null contents, the
// ring of four, destroyed images) and the missing default skin.

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIUtility.h"
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using imguitest::MakeEvent;

// Adds the text rendering module, test textures and a font with round metrics to the IMGUI
// fixture, so that expected sizes can be worked out by hand.
class GUIStyleTest : public RecordingFontFixture<IMGUITest>
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first, and the module starts on top of it.
        RecordingFontFixture<IMGUITest>::SetUp();
        TextRendering::TextRenderingModule::Initialize();
    }
    void TearDown() override
    {
        // Teardown mirrors SetUp: the generator is flushed while the module is still up, and the
        // base fixture goes last.
        TextRendering::TextMeshGenerator::Flush();
        TextRendering::TextRenderingModule::Cleanup();
        RecordingFontFixture<IMGUITest>::TearDown();
    }
    Texture2D& Image(int32_t width, int32_t height)
    {
        Texture2D& texture = NewTexture();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a reference.
        EXPECT_TRUE(texture.InitTexture(width, height, 4, 0));
        return texture;
    }
    // Ten letters 'a'..'j' of advance 10 at size 16.
    TextRendering::Font& MetricFont()
    {
        std::vector<TextRendering::CharacterInfo> records;
        for (uint32_t c = 'a'; c <= 'j'; ++c)
            records.push_back(fonttest::Record(c, 10, 16));
        TextRendering::Font& font = NewStaticFont(16, records);
        // Line spacing differs from the font size of 16, so a height of 18 shows which of the two
        // was used.
        font.m_LineSpacing = 18;
        return font;
    }
    // The reference points into a ring of four slots, so it holds its content only until the
    // fourth later conversion overwrites it.
    static GUIContent& Content(const char* text, const char* tooltip = nullptr)
    {
        return GUIContent::FromScript(imguitest::NewContent(text, tooltip));
    }
};

TEST_F(GUIStyleTest, AStateCountsOnlyWithABackgroundTexture)
{
    const int32_t texture = Image(2, 2).GetInstanceID();
    GUIStyle style;
    style.m_Normal.m_TextColor = ColorRGBAf(0, 0, 0, 1);
    // Hover gets a text colour but no background, which must not be enough to select it.
    style.m_Hover.m_TextColor = ColorRGBAf(1, 0, 0, 1);
    style.m_Active.m_Background = texture;
    style.m_OnNormal.m_Background = texture;
    style.m_OnFocused.m_Background = texture;
    struct Case
    {
        bool hover, active, on, focus, enabled;
        const GUIStyleState* expected;
    };
    // Active needs the mouse over the control as well, since active without hover falls back to
    // normal. Disabling suppresses both active and focus, but a control that is on keeps its on
    // state.
    const Case cases[] = {
        {true, false, false, false, true, &style.m_Normal}, // hover without background: never hover
        {true, true, false, false, true, &style.m_Active},    {false, true, false, false, true, &style.m_Normal},
        {true, true, false, false, false, &style.m_Normal},   {false, false, true, false, true, &style.m_OnNormal},
        {false, false, true, true, true, &style.m_OnFocused}, {false, false, true, true, false, &style.m_OnNormal},
    };
    GUIState& state = State();
    for (const Case& c : cases)
    {
        state.m_Enabled = c.enabled ? 1 : 0;
        // Addresses are compared, so ChooseState has to return the style's own record and not an
        // equal copy.
        EXPECT_EQ(c.expected, &style.ChooseState(state, c.hover, c.active, c.on, c.focus))
            << c.hover << c.active << c.on << c.focus << c.enabled;
    }
    // The last row leaves the state disabled, so it is enabled again here.
    state.m_Enabled = 1;
}

TEST_F(GUIStyleTest, Draw2StoresATooltipUnderTheMouseAndNothingForAnEmptyOne)
{
    GUIStyle style;
    GUIState& state = State();
    struct Case
    {
        const char* tooltip;
        float mouseX;
        bool stored;
    };
    // The rectangle spans x from 10 to 60 and y from 10 to 30, so a mouse at 15 is inside and one
    // at 200 is outside.
    const Case cases[] = {{"tip", 15, true}, {"", 15, false}, {"tip", 200, false}};
    for (const Case& c : cases)
    {
        // Without this, the tooltip stored in the first round would still be there in the second,
        // which expects none.
        state.ClearTooltipsAndName();
        state.GetEvent() = MakeEvent(GUIEvent::kRepaint, c.mouseX, 15);
        // The clip state is opened for the event just placed in the state, and closed with the
        // same event before the next round replaces it.
        state.m_GUIClipState.BeginFrame(state.GetEvent());
        style.Draw2(state, Rectf(10, 10, 50, 20), Content("", c.tooltip), 3, false);
        ASSERT_EQ(c.stored, state.GetMouseTooltip() != nullptr) << c.tooltip << " at " << c.mouseX;
        if (c.stored)
        {
            // Script text is UTF-16 and is compared by its explicit length, without relying on a
            // terminator.
            EXPECT_EQ(std::u16string(u"tip"),
                      std::u16string(reinterpret_cast<const char16_t*>(state.GetMouseTooltip()->GetText()),
                                     size_t(state.GetMouseTooltip()->GetLength())));
        }
        state.m_GUIClipState.EndFrame(state.GetEvent());
    }
    state.ClearTooltipsAndName();
}

TEST_F(GUIStyleTest, WrappedTextMeasuresThirtyTwoToItsWidth)
{
    TextRendering::Font& font = MetricFont();
    GUIStyle style;
    style.m_Font = font.GetInstanceID();
    GUIState& state = State();
    GUIContent& text = Content("abcdefghij");
    for (bool wrap : {false, true})
    {
        style.m_WordWrap = wrap;
        const Vector2f minMax = style.CalcMinMaxWidth(state, text);
        // Ten letters of advance 10 make 100. Wrapping lowers only the minimum, to 32, while the
        // maximum stays the full unwrapped line.
        EXPECT_FLOAT_EQ(wrap ? 32.0f : 100.0f, minMax.x) << wrap;
        EXPECT_FLOAT_EQ(100.0f, minMax.y) << wrap;
    }
    // The loop ends with wrapping on, so it is switched off before the single-line size is
    // measured.
    style.m_WordWrap = false;
    style.m_Padding.left = 3;
    style.m_Padding.right = 4;
    // Padding adds to the text: 3 + 100 + 4 = 107.
    EXPECT_FLOAT_EQ(107.0f, style.CalcSize(state, text).x);
    style.m_FixedWidth = 50;
    // A fixed width replaces both minimum and maximum, and the padding of 7 is not added to it.
    EXPECT_EQ(Vector2f(50, 50), style.CalcMinMaxWidth(state, text));
    EXPECT_FLOAT_EQ(50.0f, style.CalcSize(state, text).x);
    // Nothing to show measures one line high.
    style.m_FixedWidth = 0;
    EXPECT_FLOAT_EQ(18.0f, style.CalcSize(state, Content("")).y);
}

TEST_F(GUIStyleTest, ImagesJoinTheMeasuresByImagePosition)
{
    TextRendering::Font& font = MetricFont();
    Texture2D& image = Image(20, 40);
    GUIStyle style;
    style.m_Font = font.GetInstanceID();
    GUIState& state = State();
    GUIContent& content = GUIContent::FromScript(imguitest::NewContent(
        "abcde", nullptr, reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&image))));
    // Stops here if the content did not pick up the image, since the sizes below would then mean
    // nothing.
    ASSERT_EQ(image.GetInstanceID(), content.image);
    struct Case
    {
        int32_t position;
        Vector2f minMax;
    };
    // The text is 5 × 10 = 50 wide and the image 20. Side by side they add up to 70, stacked the
    // wider one counts, and the last two modes measure only one part.
    const Case cases[] = {
        {kImageLeft, {70, 70}}, {kImageAbove, {50, 50}}, {kImageOnly, {20, 20}}, {kTextOnly, {50, 50}}};
    for (const Case& c : cases)
    {
        style.m_ImagePosition = c.position;
        EXPECT_EQ(c.minMax, style.CalcMinMaxWidth(state, content)) << c.position;
    }
    style.m_ImagePosition = kImageAbove;
    // The text height comes from a content without an image, so the check isolates the 40 that the
    // stacked image adds.
    EXPECT_FLOAT_EQ(40.0f + style.CalcHeight(state, Content("abcde"), 200), style.CalcHeight(state, content, 200));
}

TEST_F(GUIStyleTest, NoFontAnywhereIsReportedAndMeasuresNoText)
{
    GUIStyle style;
    EXPECT_EQ(nullptr, style.GetFont());
    // With neither a font on the style nor a default, the lookup returns null and logs once.
    EXPECT_EQ(1, m_Log->Count("Couldn't load default font or font material!"));
    EXPECT_EQ(0.0f, style.GetLineHeight());
    TextRendering::Font& font = MetricFont();
    GUIStyle::SetDefaultFont(&font);
    EXPECT_EQ(&font, style.GetFont());
    // The default is set through a static call and not held by this style, so it is cleared before
    // the test gives up its font.
    GUIStyle::SetDefaultFont(nullptr);
}

TEST_F(GUIStyleTest, ContentsConvertIntoARingOfFour)
{
    // Only the slot's address is kept, to recognise it when the ring comes round.
    GUIContent* first = &Content("one");
    for (const char* text : {"two", "three", "four"})
        EXPECT_NE(first, &Content(text));
    GUIContent& fifth = Content("five");
    // The fifth conversion reuses the first slot, and the length of 4 shows that "one" was
    // overwritten by "five".
    EXPECT_EQ(first, &fifth);
    EXPECT_EQ(4, fifth.text.GetLength());
    EXPECT_FALSE(fifth.text.OwnsText()) << "a view of the script string";

    // A null content is logged and converted to an empty one, so callers still get a usable
    // reference.
    GUIContent& none = GUIContent::FromScript(nullptr);
    EXPECT_EQ(1, m_Log->Count("GUIContent is null. Use GUIContent.none."));
    EXPECT_TRUE(none.text.IsEmpty());
    EXPECT_EQ(0, none.image);

    // Created directly, because the test destroys this texture itself further down.
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(texture);
    ASSERT_NE(nullptr, wrapper);
    ScriptingObjectPtr content = imguitest::NewContent("x", nullptr, reinterpret_cast<Tarvik::Object*>(wrapper));
    EXPECT_EQ(texture->GetInstanceID(), GUIContent::FromScript(content).image);
    DestroyObjectHighLevel(texture);
    // The same script content is converted again. Its wrapper now refers to a destroyed texture,
    // so the image becomes 0 instead of the old ID.
    EXPECT_EQ(0, GUIContent::FromScript(content).image);
}

TEST_F(GUIStyleTest, WithoutTheSkinResourceTheDefaultSkinIsNull)
{
    // With no skin set, the lookup has to fall through to the resource, whose absence gives null
    // and one log entry.
    SetDefaultSkinForTests(nullptr);
    EXPECT_EQ(nullptr, GUIUtility::Internal_GetDefaultSkin(0));
    EXPECT_EQ(1, m_Log->Count("Failed to find default skin in editor resources!"));
}

TEST_F(GUIStyleTest, HotControlChangesTakeAndReleaseTheCapture)
{
    GUIUtility::Internal_SetHotControl(5);
    EXPECT_TRUE(GUIUtility::HasMouseControl(5));
    GUIUtility::ReleaseMouseControl();
    EXPECT_EQ(0, GUIUtility::Internal_GetHotControl());
    // A negative keyboard control reads back as 0, meaning none.
    GUIUtility::Internal_SetKeyboardControl(-1);
    EXPECT_EQ(0, GUIUtility::Internal_GetKeyboardControl());
    GUIUtility::SetChanged(true);
    // The second call changes nothing, so only one MarkGUIChanged is expected below.
    GUIUtility::SetChanged(true);
    // The recorded calls are compared in order, and the keyboard control change leaves no entry
    // among them.
    EXPECT_EQ((std::vector<std::string>{"TakeCapture", "RemoveCapture", "MarkGUIChanged"}), Calls());
}
} // namespace
