// The screens' small widgets on real components: the sprite toggle that skips an unchanged state, loading
// dots stepping every quarter second, the icon label's locked look, the reward row's amount or text, and the
// score bar's marks placed by threshold and lit by score, the tip rotator; the number texts and the price labels.

#include "game/Tests/FramesFixture.h"
#include "game/Tests/SceneCleanup.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/ui/SmallWidgets.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/NumberText.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/menu/IndicatorWidgets.h"
#include "game/ui/shop/PriceLabels.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Image.h"
#include "packages/ui/Slider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace Game;
using Zorva::Text::RGX_TextBase;
using ZorvaEngine::GameObject;

// Fixture for the widget tests. Each test builds its objects by code through Object, wires the
// widget's public fields by hand and reads the result back from those same fields.
class WidgetTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        // Made only once the base set-up has run. A plain member would already be constructed
        // together with the fixture, before SetUp.
        m_Cleanup.emplace();
    }
    void TearDown() override
    {
        // Tear-down runs in the reverse order: scene objects go while the base fixture still
        // stands. The localisation table is static, so it is cleared here or the tips of one test
        // would reach the next.
        m_Cleanup->DestroyNew();
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        FramesTest::TearDown();
    }
    static GameObject* Object(const char* name, GameObject* parent = nullptr, bool rect = false)
    {
        auto* go = Tarvik::New<GameObject>(Tarvik::String::New(name));
        // The RectTransform is added before the transform is read for parenting, because it
        // becomes the object's transform: the score bar test casts get_transform() to it.
        if (rect)
            go->AddComponent<ZorvaEngine::RectTransform>();
        if (parent != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }
    static std::string TextOf(RGX_TextBase* label)
    {
        // A label whose text is null reads the same as an empty one, so callers can compare with
        // "" in both cases.
        return label->get_text() == nullptr ? std::string() : label->get_text()->ToUtf8();
    }

    std::optional<gametest::SceneCleanup> m_Cleanup;
};

// The toggle fetches its image only when it has a state to apply. That makes the image pointer a
// witness: cleared by the test, it comes back only if a call did real work.
TEST_F(WidgetTest, ASpriteToggleLeavesImageAndMarkerAloneWhenTheStateStays)
{
    GameObject* host = Object("Star");
    host->AddComponent<ZorvaEngine::UI::Image>();
    auto* toggle = host->AddComponent<SpriteToggle>();
    toggle->marker = Object("Marker");
    toggle->SetOn(true);
    EXPECT_EQ(nullptr, toggle->image) << "a new toggle is on: nothing to do";
    EXPECT_TRUE(toggle->marker->get_activeSelf());

    toggle->SetOn(false);
    ASSERT_NE(nullptr, toggle->image) << "fetched from its own object";
    EXPECT_FALSE(toggle->marker->get_activeSelf());
    // Marker and image are put into states that a repeated off would undo. Had TurnOff not
    // returned early, the marker would be inactive again and the image fetched again.
    toggle->marker->SetActive(true);
    toggle->image = nullptr;
    toggle->TurnOff();
    EXPECT_TRUE(toggle->marker->get_activeSelf());
    EXPECT_EQ(nullptr, toggle->image) << "the second off touches nothing";
    toggle->SetOn(true);
    EXPECT_TRUE(toggle->marker->get_activeSelf());
    EXPECT_NE(nullptr, toggle->image);
}

TEST_F(WidgetTest, LoadingDotsStepEveryQuarterSecondAndStopWithTheWidget)
{
    GameObject* host = Object("Dots");
    // The object stays inactive until the label is assigned, so the dots do not start without one.
    host->SetActive(false);
    auto* dots = host->AddComponent<LoadingDots>();
    dots->label = host->AddComponent<RGX_TextBase>();
    host->SetActive(true);
    std::vector<std::string> seen{TextOf(dots->label)};
    std::vector<int> changedAt;
    // With a step each 25 frames the changes fall near frames 25, 50, 75 and 100. A fifth would
    // come near 125, so 110 frames hold exactly one full round back to the empty text.
    for (int frame = 1; frame <= 110; ++frame) // 1.1 s in 10 ms frames
    {
        Frame(0.01);
        if (TextOf(dots->label) != seen.back())
        {
            seen.push_back(TextOf(dots->label));
            changedAt.push_back(frame);
        }
    }
    EXPECT_EQ((std::vector<std::string>{"", ".", "..", "...", ""}), seen);
    // Only the gaps between changes are checked, with one frame of slack because summed 0.01 s
    // steps need not hit a quarter second exactly.
    ASSERT_EQ(4u, changedAt.size());
    for (size_t i = 1; i < changedAt.size(); ++i)
        EXPECT_NEAR(25, changedAt[i] - changedAt[i - 1], 1) << "step " << i;

    host->SetActive(false);
    host->SetActive(true);
    EXPECT_EQ("", TextOf(dots->label)) << "a new start begins at no dot";
    // 0.3 s holds one step of the new routine, at 0.25 s. A routine that outlived the stop would
    // add a step of its own in that time.
    Frames(30, 0.01);
    EXPECT_EQ(".", TextOf(dots->label)) << "one routine only after a stop and a start";
}

// The tip rotator takes its 13 localised tips at its start and shows one of them at once and again every
// 5 seconds, until it is stopped.
TEST_F(WidgetTest, TheTipRotatorShowsALocalisedTipEveryFiveSecondsUntilStopped)
{
    std::string table;
    // The table gets one key more than the rotator takes, so reading past kTipCount would show up
    // as a "Tip 14" in the list.
    for (int i = 1; i <= TipRotator::kTipCount + 1; ++i)
        table += "loading.tip." + std::to_string(i) + "=Tip " + std::to_string(i) + "\n";
    Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(table));
    GameObject* host = Object("Tips");
    auto* rotator = host->AddComponent<TipRotator>();
    // The label is assigned after the component is added but before the first frame, which is when
    // the tips are taken and the first one is shown.
    rotator->label = host->AddComponent<RGX_TextBase>();
    Frame();
    ASSERT_NE(nullptr, rotator->tips);
    std::vector<std::string> tips;
    for (int32_t i = 0; i < rotator->tips->Count(); ++i)
        tips.push_back((*rotator->tips)[i]->ToUtf8());
    std::vector<std::string> expected;
    for (int i = 1; i <= TipRotator::kTipCount; ++i)
        expected.push_back("Tip " + std::to_string(i));
    EXPECT_EQ(expected, tips) << "keys 1 to 13 only";
    // Which tip is shown is left open: any of the 13 passes, so the test does not depend on the
    // order in which they come.
    const auto isTip = [&](const std::string& text)
    { return std::find(expected.begin(), expected.end(), text) != expected.end(); };
    EXPECT_TRUE(isTip(TextOf(rotator->label))) << "one at the start";

    // A mark in the label tells whether a tip came since.
    const auto mark = [&] { rotator->label->set_text(Tarvik::String::New("mark")); };
    // The label is overwritten because the same tip may come twice in a row; comparing with the
    // previous tip could then miss a change.
    mark();
    // Frames steps 0.1 s when no length is given: 48 frames end at 4.8 s, and the 3 after them
    // pass the 5 s point at 5.1 s.
    Frames(48); // 4.8 s
    EXPECT_EQ("mark", TextOf(rotator->label)) << "not before 5 s";
    Frames(3);
    EXPECT_TRUE(isTip(TextOf(rotator->label))) << "the next at 5 s";
    rotator->StopRotation();
    mark();
    // 12 s cover two whole intervals, so a rotation still running would have replaced the mark.
    Frames(120);
    EXPECT_EQ("mark", TextOf(rotator->label)) << "stopped";
}

TEST_F(WidgetTest, AnIconLabelWithTheMarkerTextTurnsLockedAndBack)
{
    GameObject* host = Object("Item");
    auto* widget = host->AddComponent<IconLabel>();
    widget->icon = Object("Icon", host)->AddComponent<ZorvaEngine::UI::Image>();
    widget->label = Object("Label", host)->AddComponent<RGX_TextBase>();
    widget->marker = Object("Lock", host)->AddComponent<ZorvaEngine::UI::Image>();

    // The marker text is found inside a longer text, here after "Level 8 ". It switches three
    // things at once: the label goes off, the lock image on, and the icon to half alpha.
    widget->SetText(Tarvik::String::New(std::string("Level 8 ") + IconLabel::kMarkerText));
    EXPECT_FALSE(widget->label->get_enabled());
    EXPECT_TRUE(widget->marker->get_enabled());
    EXPECT_FLOAT_EQ(0.5f, widget->icon->get_color().a);
    // The same widget takes a plain text next, so SetText has to restore all three and not only
    // write the label.
    widget->SetText(Tarvik::String::New("Level 8"));
    EXPECT_TRUE(widget->label->get_enabled());
    EXPECT_FALSE(widget->marker->get_enabled());
    EXPECT_FLOAT_EQ(1.0f, widget->icon->get_color().a);
    EXPECT_EQ("Level 8", TextOf(widget->label));
}

TEST_F(WidgetTest, ARewardRowShowsTheAmountFormatOrTheRecordsText)
{
    GameObject* host = Object("Row");
    auto* row = host->AddComponent<RewardRow>();
    row->icon = Object("Icon", host)->AddComponent<ZorvaEngine::UI::Image>();
    row->label = Object("Label", host)->AddComponent<RGX_TextBase>();
    row->alternative = Object("Done", host);
    auto* data = Tarvik::New<ItemRowData>();
    data->Text = Tarvik::String::New("Free");

    // An amount of 0 falls back to the record's text. An amount of 3 gives "x3" although Text
    // still holds "Free", so the amount wins. The flag changes only which of the two objects is
    // active; the label's text is written even while it is hidden.
    const struct
    {
        int32_t amount;
        bool flag;
        const char* text;
    } cases[] = {{0, false, "Free"}, {3, false, "x3"}, {3, true, "x3"}};
    for (const auto& c : cases)
    {
        data->Amount = c.amount;
        data->Flag = c.flag;
        // Row and data are reused from case to case, so Set must write both active states each
        // time. The alternative starts out active, which means that even the first case depends on
        // Set switching it off.
        row->Set(data);
        EXPECT_EQ(c.text, TextOf(row->label));
        EXPECT_EQ(!c.flag, row->label->get_gameObject()->get_activeSelf());
        EXPECT_EQ(c.flag, row->alternative->get_activeSelf());
    }
}

TEST_F(WidgetTest, TheStarBarPlacesMarksByThresholdShareAndLightsThemByScore)
{
    GameObject* host = Object("ScoreBar", nullptr, true);
    // The width decides the expected positions. A mark stands at threshold / last threshold *
    // width: 100 / 400 * 300 = 75, 200 / 400 * 300 = 150, and the last at the full 300.
    Tarvik::Cast<ZorvaEngine::RectTransform>(host->get_transform())->set_sizeDelta(ZorvaEngine::Vector2(300.0f, 20.0f));
    auto* bar = host->AddComponent<StarBar>();
    bar->slider = Object("Slider", host, true)->AddComponent<ZorvaEngine::UI::Slider>();
    for (int i = 0; i < 3; ++i)
    {
        GameObject* star = Object("Star", host, true);
        // A toggle takes the image from its own object once its state changes, so each mark needs
        // one before Setup turns it off.
        star->AddComponent<ZorvaEngine::UI::Image>();
        (*bar->marks)[i] = star->AddComponent<SpriteToggle>();
    }
    auto* thresholds = Tarvik::New<StarThresholds>();
    thresholds->One = 100;
    thresholds->Two = 200;
    thresholds->Three = 400;
    // Setup makes the third threshold the slider's maximum and turns the marks off, although a new
    // toggle starts on.
    bar->Setup(thresholds);
    EXPECT_FLOAT_EQ(400.0f, bar->slider->get_maxValue());
    const float expected[] = {75.0f, 150.0f, 300.0f};
    for (int i = 0; i < 3; ++i)
    {
        auto* rect = Tarvik::Cast<ZorvaEngine::RectTransform>((*bar->marks)[i]->get_transform());
        EXPECT_FLOAT_EQ(expected[i], rect->get_anchoredPosition().x) << i;
        EXPECT_FALSE((*bar->marks)[i]->on);
    }
    // A score equal to a threshold counts as reached: 200 lights the marks at 100 and 200 and
    // leaves the one at 400 dark.
    bar->SetScore(200);
    EXPECT_FLOAT_EQ(200.0f, bar->slider->get_value());
    EXPECT_TRUE((*bar->marks)[0]->on);
    EXPECT_TRUE((*bar->marks)[1]->on);
    EXPECT_FALSE((*bar->marks)[2]->on);

    (*bar->marks)[2] = nullptr;
    // The marks are handled in order and nothing is rolled back. A score of 50 is below 100 and
    // 200, so marks 0 and 1 go dark before the empty slot 2 raises.
    EXPECT_NE("", RaisedBy([&] { bar->SetScore(50); })) << "a missing mark fails";
    EXPECT_FALSE((*bar->marks)[1]->on) << "after handling the marks that exist";
}
} // namespace

namespace
{
using namespace Game;

TEST_F(WidgetTest, NumbersGroupAndShortenPastFiveDigits)
{
    // Compact groups like Grouped up to 99,999 and from 100,000 on drops the last three digits
    // without rounding: 1,999,999 becomes 1,999K, not 2,000K. Negative numbers are not shortened,
    // however long they are.
    const struct
    {
        int32_t value;
        const char* grouped;
        const char* compact;
    } cases[] = {{0, "0", "0"},
                 {999, "999", "999"},
                 {99999, "99,999", "99,999"},
                 {100000, "100,000", "100K"},
                 {1999999, "1,999,999", "1,999K"},
                 {-1234, "-1,234", "-1,234"},
                 {INT32_MIN, "-2,147,483,648", "-2,147,483,648"}};
    // INT32_MIN is among the cases because its positive counterpart does not fit in int32_t, so
    // formatting by negating the value first would overflow.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.grouped, NumberText::Grouped(c.value)->ToUtf8());
        EXPECT_EQ(c.compact, NumberText::Compact(c.value)->ToUtf8());
    }
}

TEST_F(WidgetTest, PriceLabelsStyleByWhatThePlayerCanPayAndTheCoinLabelFollowsTheBalanceWhileEnabled)
{
    auto* profile = Tarvik::New<PlayerProfile>();
    profile->SetCoins(50);
    GameObject* styles = Object("Styles");
    // The name of the style object goes into the text: the one called "Rich" yields <style=Rich>.
    GameObject* rich = Object("Rich", styles);
    GameObject* poor = Object("Poor", styles);

    GameObject* host = Object("Price");
    host->SetActive(false);
    auto* coins = host->AddComponent<CoinPriceLabel>();
    coins->text = host->AddComponent<RGX_TextBase>();
    coins->profile = profile;
    coins->affordableStyle = rich;
    coins->unaffordableStyle = poor;
    // SetPrice writes the text at once, even on an inactive object. Only following the balance
    // needs the label enabled.
    coins->SetPrice(50);
    EXPECT_EQ(" <sprite=2> <style=Rich>50", TextOf(coins->text)) << "equal coins can pay; no caption, separators stay";
    coins->SetPrice(1200);
    EXPECT_EQ(" <sprite=2> <style=Poor>1,200", TextOf(coins->text));
    // 5000 would cover the price of 1200, so a style that stays Poor proves that the change did
    // not reach the disabled label.
    profile->SetCoins(5000);
    EXPECT_EQ(" <sprite=2> <style=Poor>1,200", TextOf(coins->text)) << "a disabled label keeps its text";
    // Enabling redraws with the remembered price against the current balance, with no new SetPrice
    // call.
    host->SetActive(true);
    EXPECT_EQ(" <sprite=2> <style=Rich>1,200", TextOf(coins->text)) << "caught up when enabled";
    profile->SetCoins(10);
    EXPECT_EQ(" <sprite=2> <style=Poor>1,200", TextOf(coins->text)) << "enabled: follows the balance";

    auto* meter = Tarvik::New<EnergyMeter>();
    meter->set_MaxEnergy(15);
    meter->set_Energy(3);
    GameObject* energyHost = Object("Energy");
    auto* energy = energyHost->AddComponent<EnergyPriceLabel>();
    energy->text = energyHost->AddComponent<RGX_TextBase>();
    energy->energy = meter;
    energy->affordableStyle = rich;
    energy->unaffordableStyle = poor;
    energy->SetCost(5);
    EXPECT_EQ(" <sprite=0> <style=Poor>5", TextOf(energy->text));
    // The flag is set directly on the meter, and SetCost is called again to redraw the label. No
    // localisation table is set in this test, so the key itself appears as the text. The meter
    // still holds 3 against a cost of 5: the flag alone makes it affordable.
    meter->unlimited = true;
    energy->SetCost(5);
    EXPECT_EQ(" <sprite=0> <style=Rich>price.energy.unlimited", TextOf(energy->text))
        << "unlimited: affordable, the unlimited text instead of the cost";
}
} // namespace
