// The text package's dropdown built by its factory: its values, the list it opens (items, navigation, the
// shrink and the flip), a template it refuses, the fade runner, and the open list drawn on Mesa over an image
// under it, with the caption redrawn after a choice.

#include "packages/text/Tests/ControlTestSupport.h"
#include "packages/ui/Core/RawImage.h"

#include "ScriptAPI/Core/Vector3.h"

#include <string>

namespace textcontroltest
{
using namespace Zorva::Text;
using ZorvaEngine::GameObject;
using ZorvaEngine::UI::Toggle;

// The lowest and highest y of a rect's corners on the canvas.
std::pair<float, float> VerticalExtent(ZorvaEngine::GameObject* go, ZorvaEngine::GameObject* canvas)
{
    auto* corners = Tarvik::Array<Vector3>::New(4);
    Tarvik::Cast<ZorvaEngine::RectTransform>(go->get_transform())->GetWorldCorners(corners);
    // Start values far outside the canvas, so the first corner replaces both.
    float low = 1e9f, high = -1e9f;
    for (int32_t i = 0; i < 4; ++i)
    {
        // Corners come in world space and are turned into the canvas's own units, the ones the
        // tests state their positions in.
        const float y = canvas->get_transform()->InverseTransformPoint((*corners)[i]).y;
        low = std::min(low, y);
        high = std::max(high, y);
    }
    return {low, high};
}

TEST_F(TextControlTest, ThreeOptionsAtValueOneOpenThreeItemsWithTheSecondOnAndSelectedAndLinked)
{
    RGX_Dropdown* dropdown = PlacedDropdown();
    // Set without notifying, so the empty list of raised values at the end also shows that opening
    // the list raises nothing.
    dropdown->SetValueWithoutNotify(1);
    dropdown->Show();
    ASSERT_TRUE(dropdown->get_isExpanded());
    ASSERT_EQ(3, dropdown->m_items->Count());
    std::vector<Toggle*> toggles;
    for (RGX_DropdownItem* item : *dropdown->m_items)
        toggles.push_back(item->m_toggle);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(i == 1, toggles[i]->get_isOn()) << i;
        const ZorvaEngine::UI::Navigation nav = toggles[i]->get_navigation();
        EXPECT_EQ(ZorvaEngine::UI::Navigation::Mode::Explicit, nav.m_Mode) << i;
        // The links form a chain without wrapping: the last item has nothing below it and the
        // first nothing above.
        EXPECT_EQ(i < 2 ? toggles[i + 1] : nullptr, nav.m_SelectOnDown) << i;
        EXPECT_EQ(i > 0 ? toggles[i - 1] : nullptr, nav.m_SelectOnUp) << i;
        EXPECT_EQ(ZorvaEngine::UI::ControlFactory::kSampleOptions[i],
                  (*dropdown->m_items)[i]->m_label->get_text()->ToUtf8());
    }
    EXPECT_EQ(toggles[1]->get_gameObject(), m_System->get_currentSelectedGameObject());
    EXPECT_TRUE(TakeValues().empty());
}

TEST_F(TextControlTest, ValuesClampAndNotifyOnlyWhenAskedAndChanged)
{
    struct Case
    {
        const char* what;
        int32_t start;
        void (*change)(RGX_Dropdown*);
        int32_t value;
        std::vector<int32_t> raised;
    };
    const Case cases[] = {
        {"7 of three", 0, [](RGX_Dropdown* d) { d->set_value(7); }, 2, {2}},
        {"without notify", 0, [](RGX_Dropdown* d) { d->SetValueWithoutNotify(1); }, 1, {}},
        {"the current value", 2, [](RGX_Dropdown* d) { d->set_value(2); }, 2, {}},
        {"no options", 0,
         [](RGX_Dropdown* d)
         {
             // With no options left, asking for 1 gives 0, raises no event and leaves the caption
             // empty.
             d->ClearOptions();
             d->set_value(1);
         },
         0, {}},
    };
    for (const Case& c : cases)
    {
        RGX_Dropdown* dropdown = PlacedDropdown();
        dropdown->SetValueWithoutNotify(c.start);
        // Drops anything recorded during the set-up, so only the change under test is compared.
        TakeValues();
        c.change(dropdown);
        EXPECT_EQ(c.value, dropdown->get_value()) << c.what;
        EXPECT_EQ(c.raised, TakeValues()) << c.what;
        const int32_t count = dropdown->get_options()->Count();
        // An empty option list has no sample text to compare with, so the expected caption is
        // chosen by the count before the array is indexed.
        EXPECT_EQ(count == 0 ? std::string() : ZorvaEngine::UI::ControlFactory::kSampleOptions[c.value],
                  CaptionOf(dropdown))
            << c.what;
    }
}

TEST_F(TextControlTest, ChoosingTheCurrentItemClosesWithoutAnEventAndAnotherRaisesIt)
{
    struct Case
    {
        int32_t item;
        std::vector<int32_t> raised;
    };
    // A new dropdown starts at value 0. Clicking item 0 therefore changes nothing and raises
    // nothing, while item 2 raises one event with 2.
    for (const Case& c : {Case{0, {}}, Case{2, {2}}})
    {
        RGX_Dropdown* dropdown = PlacedDropdown();
        dropdown->Show();
        Click((*dropdown->m_items)[c.item]->m_toggle);
        EXPECT_EQ(c.raised, TakeValues()) << c.item;
        EXPECT_EQ(c.item, dropdown->get_value());
        // The blocker has to be gone right after the click, while the list is only expected to be
        // gone after the two frames below.
        EXPECT_EQ(nullptr, dropdown->m_blocker);
        Frame(0.2);
        Frame(0.0);
        EXPECT_FALSE(dropdown->get_isExpanded()) << c.item;
    }
}

TEST_F(TextControlTest, TheListShrinksToItsContentAndFlipsOnlyWhenACornerLeavesTheCanvas)
{
    struct Case
    {
        const char* what;
        float y;
        int options;
        float height;
        bool flipped;
    };
    // The canvas spans y -150 to 150; the dropdown is 30 high, its template 150 and hung 2 above its bottom.
    // Three options fill 68; ten would fill 208, more than the template, which then keeps its 150.
    const Case cases[] = {
        {"three, room below", 60, 3, 68, false},
        {"ten, room below", 140 - 15 + 2 - 2, 10, 150, false},
        {"corner exactly on the bottom edge", -150 + 68 + 15 - 2, 3, 68, false},
        {"one unit lower", -150 + 68 + 15 - 2 - 1, 3, 68, true},
    };
    for (const Case& c : cases)
    {
        // Third case: y is -69, so the list's top is -69 - 15 + 2 = -82 and its bottom -82 - 68 =
        // -150, exactly on the canvas edge, which still counts as inside. One unit lower the
        // bottom is -151 and the list flips.
        RGX_Dropdown* dropdown = PlacedDropdown(Vector2(0, c.y));
        // Starts at 3 because the factory already supplies three options.
        for (int i = 3; i < c.options; ++i)
            dropdown->get_options()->Add(Tarvik::New<RGX_DropdownOption>(Tarvik::String::New("more")));
        // The template hangs from the control: top edge 2 above its bottom edge, 150 high.
        auto [templateLow, templateHigh] = VerticalExtent(dropdown->m_template->get_gameObject(), Canvas());
        EXPECT_NEAR(c.y - 15 + 2, templateHigh, 0.01f) << c.what;
        EXPECT_NEAR(150, templateHigh - templateLow, 0.01f) << c.what;
        dropdown->Show();
        auto [low, high] = VerticalExtent(dropdown->m_list, Canvas());
        EXPECT_NEAR(c.height, high - low, 0.01f) << c.what;
        // Flipped, the list mirrors its place: its bottom edge lies 2 below the control's top
        // edge. In the last case y is -70, so that is -70 + 15 - 2 = -57.
        if (c.flipped)
            EXPECT_NEAR(c.y + 15 - 2, low, 0.01f) << c.what;
        else
            EXPECT_NEAR(c.y - 15 + 2, high, 0.01f) << c.what;
        dropdown->set_enabled(false);
    }
}

TEST_F(TextControlTest, ATemplateWhoseToggleIsTheTemplateNeverOpensAndReportsOnEachShow)
{
    RGX_Dropdown* dropdown = PlacedDropdown();
    GameObject* item = dropdown->m_itemLabel->get_transform()->get_parent()->get_gameObject();
    // The toggle is moved from the item to the template itself. A search that included the
    // template would find it there, but the list needs one on an object below.
    ZorvaEngine::Object::DestroyImmediate(item->GetComponent<Toggle>());
    dropdown->m_template->get_gameObject()->AddComponent<Toggle>();
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        dropdown->Show();
        EXPECT_FALSE(dropdown->get_isExpanded());
        // The count grows with each attempt, so the refusal is reported each time and not
        // remembered after the first.
        EXPECT_EQ(attempt, m_Log->Count("needs a toggle on an object below it"));
    }
}

TEST_F(TextControlTest, TheFadeRunnerJumpsToTheEndOnAnInactiveOwnerAndWarnsWithoutOne)
{
    // Static so that the lambda can write to it without a capture; only a lambda without captures
    // converts to the plain function pointer the callback takes.
    static float s_Last = -1.0f;
    auto listen = [](RGX_FloatTween& tween)
    {
        using Callback = RGX_FloatTween::Callback;
        tween.AddListener(Callback::Create<Callback>(+[](float v) { s_Last = v; }));
    };
    RGX_FloatTween tween;
    tween.m_from = 0.25f;
    tween.m_to = 0.75f;
    tween.m_duration = 1.0f;
    tween.m_unscaled = true;
    listen(tween);
    // Halfway from 0.25 to 0.75 is 0.5. The later call with 2.0 must stop at the end value and not
    // run on to 1.25.
    tween.Apply(0.5f);
    EXPECT_FLOAT_EQ(0.5f, s_Last);
    tween.Apply(2.0f);
    EXPECT_FLOAT_EQ(0.75f, s_Last);

    // Frames of 0.1 s before the fade, whose first step comes at once with the last frame's time.
    Frame(0.1);
    Frame(0.1);
    auto* runner = Keep(Tarvik::New<RGX_TweenRunner>());
    // -1 lies outside the range of the fade, so finding it unchanged proves that the listener was
    // not called.
    s_Last = -1.0f;
    runner->Start(tween);
    EXPECT_FLOAT_EQ(-1.0f, s_Last);
    EXPECT_EQ(1, m_Log->Count("without an owner"));

    GameObject* host = UIObject("host", Canvas());
    runner->Attach(host->AddComponent<RGX_CanvasText>());
    host->SetActive(false);
    // An inactive owner gets no gradual fade: the listener receives the end value during Start
    // itself.
    runner->Start(tween);
    EXPECT_FLOAT_EQ(0.75f, s_Last);

    host->SetActive(true);
    s_Last = -1.0f;
    runner->Start(tween);
    // The first step is taken inside Start with the last frame's 0.1 s: 0.25 + 0.5 * 0.1 = 0.3.
    // The next frame adds 0.4 s, which makes 0.5 s and the value 0.5.
    EXPECT_NEAR(0.3f, s_Last, 0.01f);
    Frame(0.4);
    EXPECT_NEAR(0.5f, s_Last, 0.01f);
    // This brings the elapsed time to 1.1 s, past the duration of 1 s, so the value must rest at
    // 0.75 and not overshoot.
    Frame(0.6);
    Frame(0.1);
    EXPECT_FLOAT_EQ(0.75f, s_Last);
}

// Adds nothing to the fixture; it gives the drawing test a suite name of its own, by which it can
// be selected apart from the others.
class TextDropdownPixelTest : public TextControlTest
{
};

TEST_F(TextDropdownPixelTest, TheOpenListCoversTheImageUnderItAndItsRowsAndTheNewCaptionShowTheirLabels)
{
    using canvaspixels::Pixel;
    // A red image where the list opens, under the dropdown.
    ZorvaEngine::UI::RawImage* under = NewRawImage("under", Canvas(), Vector2(160, 68), Vector2(0, 60 - 15 + 2 - 34));
    under->set_color(ZorvaEngine::Color(1, 0, 0, 1));
    RGX_Dropdown* dropdown = PlacedDropdown();
    const Pixel red = {255, 0, 0, 255};
    const Pixel item = {245, 245, 245, 255};
    const Pixel ink = {50, 50, 50, 255};
    // Pixel rows of the list area (canvas y -21 .. 47) and of the three item rows (20 high from y 43 down).
    auto countIn = [&](const std::vector<uint8_t>& pixels, const Pixel& colour, int x0, int x1, int y0, int y1)
    {
        int n = 0;
        // Both bounds are inclusive: x from 120 to 279 is 160 columns, and y from 129 to 194 is 66
        // rows.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += canvaspixels::SameColour(colour, At(pixels, x, y)) ? 1 : 0;
        return n;
    };
    std::vector<uint8_t> pixels = DrawFrame();
    // The area is 68 high, but its top two units lie behind the dropdown, whose bottom edge is at
    // canvas y 45. Counting up to 44 leaves those rows out, so the red must be complete.
    EXPECT_EQ(160 * 66, countIn(pixels, red, 120, 279, 150 - 21, 150 + 44));

    dropdown->Show();
    // Four frames of 0.05 s give the list 0.2 s to fade in. A list still partly transparent would
    // let the red mix into the colours compared below.
    for (int i = 0; i < 4; ++i)
        Frame(0.05);
    pixels = DrawFrame();
    EXPECT_EQ(0, countIn(pixels, red, 120, 279, 150 - 21, 150 + 44));
    for (int row = 0; row < 3; ++row)
    {
        // Row 0 covers pixel rows 174 to 193, row 1 154 to 173 and row 2 134 to 153, so the ranges
        // meet without overlapping.
        const int top = 150 + 43 - 20 * row, bottom = top - 19;
        // Item background (the chosen row's tinted by the selected colour), and the label's glyph quads in it.
        const Pixel background = row == 0 ? Pixel{235, 235, 235, 255} : item;
        // A lower bound instead of an exact count, since the label covers part of the background.
        EXPECT_GT(countIn(pixels, background, 120, 261, bottom, top), 200) << row;
        EXPECT_GT(countIn(pixels, ink, 140, 261, bottom, top), 40) << row;
    }

    // The caption's ink ends further right after "Three" than after "One".
    auto inkRight = [&](const std::vector<uint8_t>& p)
    {
        // Stays -1 when no ink is found.
        int right = -1;
        // The rows 195 to 225 hold the caption. The topmost item row ends at 193, so the open
        // list's labels can't be taken for caption ink.
        for (int y = 150 + 60 - 15; y <= 150 + 60 + 15; ++y)
            for (int x = 120; x < 280; ++x)
                if (canvaspixels::SameColour(ink, At(p, x, y)))
                    right = std::max(right, x);
        return right;
    };
    const int before = inkRight(pixels);
    Click((*dropdown->m_items)[2]->m_toggle);
    Frame(0.2);
    Frame(0.0);
    pixels = DrawFrame();
    // All the red is visible again, so the choice has closed the list completely.
    EXPECT_EQ(160 * 66, countIn(pixels, red, 120, 279, 150 - 21, 150 + 44));
    // Makes sure the first caption was really drawn. With -1 from an empty search, the comparison
    // below would hold for any ink at all.
    EXPECT_GT(before, 120);
    EXPECT_GT(inkRight(pixels), before);
}
} // namespace textcontroltest
