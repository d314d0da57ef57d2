/*
 * Opens, uses and closes factory-built dropdowns and checks their values, captions, raised events,
 * list geometry and clean-up. PlacedDropdown hooks each dropdown's value event to one shared
 * recorder, which TakeValues empties. Show makes a list and a blocker over the whole canvas; Hide
 * clears the blocker at once while the list lives on through its fade, so tests step the clock
 * with Frame before they expect it gone. Dropdowns of earlier cases stay on the canvas until
 * TearDown.
 */
#include "packages/ui/Controls/Tests/DropdownSupport.h"

#include "ScriptAPI/Core/Vector3.h"

#include <functional>
#include <string>

namespace dropdowntest
{
using namespace ZorvaEngine::UI;
using ZorvaEngine::Canvas;
using ZorvaEngine::CanvasGroup;
using ZorvaEngine::Color;
using ZorvaEngine::GameObject;
using ZorvaEngine::Object;
using ZorvaEngine::RectTransform;
using ZorvaEngine::Time;
using ZorvaEngine::Transform;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

std::string CaptionOf(Dropdown* dropdown)
{
    return dropdown->get_captionText()->get_text()->ToUtf8();
}

// The lowest and highest y of the list's corners on the canvas.
std::pair<float, float> VerticalExtent(GameObject* list, GameObject* canvas)
{
    auto* corners = Tarvik::Array<Vector3>::New(4);
    Tarvik::Cast<RectTransform>(list->get_transform())->GetWorldCorners(corners);
    float low = 1e9f, high = -1e9f;
    for (int32_t i = 0; i < 4; ++i)
    {
        // In the canvas's own space y is 0 at its centre, which lets the tests compare with
        // anchored positions such as 60.
        const float y = canvas->get_transform()->InverseTransformPoint((*corners)[i]).y;
        low = std::min(low, y);
        high = std::max(high, y);
    }
    return {low, high};
}


TEST_F(ControlTest, DropdownValueSettersClampNotifyOnlyOnChangeAndRefreshTheCaption)
{
    struct Case
    {
        const char* what;
        int32_t start;
        void (*change)(Dropdown*);
        int32_t value;
        // The values the event passed on, in order; empty means that the listener never ran.
        std::vector<int32_t> raised;
        const char* caption;
    };
    // The range is 0 to 2 for three options, so 10 becomes 2 and -4 becomes 0, and the event
    // carries the clamped value. With the options cleared nothing but 0 is left: setting 3 gives 0
    // again, which is no change and raises nothing.
    const Case cases[] = {
        {"the current value again", 1, [](Dropdown* d) { d->set_value(1); }, 1, {}, "Two"},
        {"10 of three", 0, [](Dropdown* d) { d->set_value(10); }, 2, {2}, "Three"},
        {"below the range", 2, [](Dropdown* d) { d->set_value(-4); }, 0, {0}, "One"},
        {"silently", 0, [](Dropdown* d) { d->SetValueSilently(2); }, 2, {}, "Three"},
        {"cleared", 2, [](Dropdown* d) { d->ClearOptions(); }, 0, {}, ""},
        {"cleared, then set", 0,
         [](Dropdown* d)
         {
             d->ClearOptions();
             d->set_value(3);
         },
         0, {}, ""},
    };
    for (const Case& c : cases)
    {
        Dropdown* dropdown = PlacedDropdown();
        dropdown->SetValueSilently(c.start);
        TakeValues();
        c.change(dropdown);
        EXPECT_EQ(c.value, dropdown->get_value()) << c.what;
        EXPECT_EQ(c.raised, TakeValues()) << c.what;
        EXPECT_EQ(c.caption, CaptionOf(dropdown)) << c.what;
    }
}

TEST_F(ControlTest, DropdownOpensItsRowsBottomUpOnATopCanvasOverAStretchedBlocker)
{
    Dropdown* dropdown = PlacedDropdown();
    dropdown->SetValueSilently(1);
    dropdown->Show();

    GameObject* list = dropdown->m_ListObject;
    ASSERT_TRUE(Alive(list));
    EXPECT_EQ("Dropdown List", list->get_name()->ToUtf8());
    EXPECT_EQ(dropdown->get_transform(), list->get_transform()->get_parent());
    auto* listCanvas = list->GetComponent<Canvas>();
    EXPECT_TRUE(listCanvas->get_overrideSorting());
    EXPECT_EQ(30000, listCanvas->get_sortingOrder());
    EXPECT_FALSE(dropdown->m_Template->get_gameObject()->get_activeSelf());

    GameObject* blocker = dropdown->m_Blocker;
    ASSERT_TRUE(Alive(blocker));
    EXPECT_EQ(m_Canvas->get_transform(), blocker->get_transform()->get_parent());
    auto* blockerCanvas = blocker->GetComponent<Canvas>();
    EXPECT_TRUE(blockerCanvas->get_overrideSorting());
    // One below the list's 30000: the blocker catches clicks meant for the rest of the canvas but
    // not those on the rows.
    EXPECT_EQ(29999, blockerCanvas->get_sortingOrder());
    ExpectNear(Vector2(0, 0), RectOf(blocker)->get_anchorMin(), "blocker anchor min");
    ExpectNear(Vector2(1, 1), RectOf(blocker)->get_anchorMax(), "blocker anchor max");
    ExpectNear(Vector2(0, 0), RectOf(blocker)->get_sizeDelta(), "blocker size");
    // Invisible, yet its image still takes the pointer, which the raycast test at the end relies
    // on.
    EXPECT_FLOAT_EQ(0.0f, blocker->GetComponent<Image>()->get_color().a);

    // The item template sits 4 above the content's bottom and 4 below its top: 4 + 3 x 20 + 4.
    const auto rows = Rows(dropdown->m_Rows);
    ASSERT_EQ(3u, rows.size());
    const char* names[] = {"Item 0: One", "Item 1: Two", "Item 2: Three"};
    // Measured up from the content's bottom: the last row is at 4 + 20 / 2 = 14 and each earlier
    // option 20 higher, so option 0 ends up at the top.
    const float heights[] = {54, 34, 14};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(names[i], rows[i]->get_gameObject()->get_name()->ToUtf8());
        EXPECT_EQ(i == 1, rows[i]->m_Toggle->get_isOn()) << i;
        // The first 8 characters are the "Item 0: " prefix; the rest is the option's text.
        EXPECT_EQ(std::string(names[i]).substr(8), rows[i]->m_Text->get_text()->ToUtf8());
        EXPECT_NEAR(heights[i], rows[i]->m_RectTransform->get_anchoredPosition().y, 0.01f) << i;
        EXPECT_NEAR(20.0f, rows[i]->m_RectTransform->get_rect().get_height(), 0.01f) << i;
        // Left and right repeat up and down, and the ends hold null instead of wrapping round, so
        // the first row has no link upwards and the last none downwards.
        const Navigation nav = rows[i]->m_Toggle->get_navigation();
        EXPECT_EQ(Navigation::Mode::Explicit, nav.m_Mode) << i;
        EXPECT_EQ(i > 0 ? rows[i - 1]->m_Toggle : nullptr, nav.m_SelectOnUp) << i;
        EXPECT_EQ(i > 0 ? rows[i - 1]->m_Toggle : nullptr, nav.m_SelectOnLeft) << i;
        EXPECT_EQ(i < 2 ? rows[i + 1]->m_Toggle : nullptr, nav.m_SelectOnDown) << i;
        EXPECT_EQ(i < 2 ? rows[i + 1]->m_Toggle : nullptr, nav.m_SelectOnRight) << i;
    }
    EXPECT_EQ(rows[1]->get_gameObject(), m_System->get_currentSelectedGameObject());
    // The 150-high template shrinks to its content and still hangs 2 above the dropdown's bottom edge.
    auto [low, high] = VerticalExtent(list, m_Canvas);
    EXPECT_NEAR(68.0f, high - low, 0.01f);
    // The dropdown's centre is at 60 and it is 30 high, so its bottom edge is at 45 and the list's
    // top at 47.
    EXPECT_NEAR(60.0f - 15.0f + 2.0f, high, 0.01f);

    // Open again while open: nothing new.
    dropdown->Show();
    EXPECT_EQ(list, dropdown->m_ListObject);
}

TEST_F(ControlTest, ChoosingARowSetsTheValueAndClosesTheList)
{
    struct Case
    {
        const char* what;
        int32_t row;
        int32_t value;
        std::vector<int32_t> raised;
        const char* caption;
    };
    // A click on a toggle that is on would normally turn it off, so the first case makes sure that
    // the row stays on and the list still closes, without an event since the value stays 0.
    const Case cases[] = {
        {"the row that is on", 0, 0, {}, "One"},
        {"another row", 2, 2, {2}, "Three"},
    };
    for (const Case& c : cases)
    {
        Dropdown* dropdown = PlacedDropdown();
        dropdown->Show();
        Toggle* toggle = (*dropdown->m_Rows)[c.row]->m_Toggle;
        Click(toggle);
        EXPECT_TRUE(toggle->get_isOn()) << c.what;
        EXPECT_EQ(c.value, dropdown->get_value()) << c.what;
        EXPECT_EQ(c.raised, TakeValues()) << c.what;
        EXPECT_EQ(c.caption, CaptionOf(dropdown)) << c.what;
        EXPECT_EQ(nullptr, dropdown->m_Blocker) << c.what;
        EXPECT_EQ(dropdown->get_gameObject(), m_System->get_currentSelectedGameObject()) << c.what;
        // 0.2 seconds outlast the 0.15-second fade; the next frame leaves room for the delayed
        // removal to finish.
        Frame(0.2);
        Frame(0.01);
        EXPECT_EQ(nullptr, dropdown->m_ListObject) << c.what;
    }
}

TEST_F(ControlTest, TheListFadesOnUnscaledTimeAndGoesAfterItsFadeOutWhileTheBlockerGoesAtOnce)
{
    // With a scale of 0 scaled time stands still, so a fade or a delayed removal running on it
    // would never end.
    Time::set_timeScale(0.0f);
    Dropdown* dropdown = PlacedDropdown();
    // Makes the last frame's unscaled time 0.05, which Show uses for its first step: 0.05 of 0.15
    // is a third.
    Frame(0.05);
    Frame(0.05);
    dropdown->Show();
    GameObject* list = dropdown->m_ListObject;
    auto* group = list->GetComponent<CanvasGroup>();
    // The fade's first step comes at once, with the last frame's time; the clock's scale of 0 stops nothing.
    EXPECT_NEAR(1.0f / 3.0f, group->get_alpha(), 0.01f);
    const float expected[] = {2.0f / 3.0f, 1.0f, 1.0f};
    for (float alpha : expected)
    {
        Frame(0.05);
        EXPECT_NEAR(alpha, group->get_alpha(), 0.01f);
    }

    GameObject* blocker = dropdown->m_Blocker;
    dropdown->Hide();
    Frame(0.05);
    EXPECT_FALSE(Alive(blocker));
    EXPECT_TRUE(Alive(list));
    // Hide takes a step at once too, from 1 to 2/3, and the frame takes the second, down to 1/3.
    EXPECT_NEAR(1.0f / 3.0f, group->get_alpha(), 0.01f);
    // Opening during the fade-out does nothing.
    dropdown->Show();
    EXPECT_EQ(list, dropdown->m_ListObject);
    EXPECT_EQ(nullptr, dropdown->m_Blocker);
    Frame(0.05);
    EXPECT_TRUE(Alive(list));
    // The frames since Hide now add up to 0.05 + 0.05 + 0.06 = 0.16, just past the 0.15 of the
    // fade; at 0.10 the list was still there.
    Frame(0.06);
    Frame(0.0);
    EXPECT_FALSE(Alive(list));
    EXPECT_EQ(nullptr, dropdown->m_ListObject);
    // Closed: it opens again.
    dropdown->Show();
    EXPECT_TRUE(Alive(dropdown->m_ListObject));
}

TEST_F(ControlTest, DisablingAnOpenDropdownDestroysListAndBlockerAtOnce)
{
    Dropdown* dropdown = PlacedDropdown();
    dropdown->Show();
    GameObject* list = dropdown->m_ListObject;
    GameObject* blocker = dropdown->m_Blocker;
    dropdown->set_enabled(false);
    // No frame has passed yet: the references and rows are dropped inside the disabling call
    // itself. The objects follow with a frame of zero length, so no fade is waited for.
    EXPECT_EQ(nullptr, dropdown->m_ListObject);
    EXPECT_EQ(nullptr, dropdown->m_Blocker);
    EXPECT_EQ(0, dropdown->m_Rows->Count());
    Frame(0.0);
    EXPECT_FALSE(Alive(list));
    EXPECT_FALSE(Alive(blocker));
}

TEST_F(ControlTest, AListThatWouldLeaveTheCanvasOpensAboveTheDropdown)
{
    struct Case
    {
        const char* what;
        float y;
        bool above;
    };
    // The canvas spans y -150 to 150; the dropdown is 30 high and its list 68 high.
    const Case cases[] = {
        {"room below", 0, false},
        {"too near the bottom", -100, true},
    };
    // At y 0 the list runs from -13 down to -81, inside the canvas. At -100 it would run from -113
    // to -181, past the edge at -150, so it flips and spans -87 to -19 instead.
    for (const Case& c : cases)
    {
        Dropdown* dropdown = PlacedDropdown(Vector2(0, c.y));
        dropdown->Show();
        auto [low, high] = VerticalExtent(dropdown->m_ListObject, m_Canvas);
        if (c.above)
        {
            EXPECT_NEAR(c.y + 15.0f - 2.0f, low, 0.01f) << c.what;
            EXPECT_NEAR(c.y + 15.0f - 2.0f + 68.0f, high, 0.01f) << c.what;
        }
        else
            EXPECT_NEAR(c.y - 15.0f + 2.0f, high, 0.01f) << c.what;
        dropdown->set_enabled(false);
    }
}

TEST_F(ControlTest, EachBadTemplateLogsItsErrorAndOpensNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(Dropdown*)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"no template", [](Dropdown* d) { d->set_template(nullptr); }, "has no template"},
        {"toggle on the template itself",
         [](Dropdown* d)
         {
             GameObject* item = d->m_ItemText->get_transform()->get_parent()->get_gameObject();
             // DestroyImmediate, since after an ordinary Destroy the toggle would still be there
             // when Show runs in the same frame.
             Object::DestroyImmediate(item->GetComponent<Toggle>());
             d->m_Template->get_gameObject()->AddComponent<Toggle>();
         },
         "needs a toggle on an object below it"},
        {"toggle under a plain transform",
         [](Dropdown* d)
         {
             GameObject* item = d->m_ItemText->get_transform()->get_parent()->get_gameObject();
             // A plain GameObject has a Transform and no RectTransform. It goes below the
             // template, so the toggle is still found there but its parent isn't a rect.
             auto* holder = Tarvik::New<GameObject>(Tarvik::String::New("plain"));
             holder->get_transform()->SetParent(d->m_Template, false);
             item->get_transform()->SetParent(holder->get_transform(), false);
         },
         "must have a parent with a rect transform"},
        {"item text outside the item",
         [](Dropdown* d) { d->set_itemText(d->get_captionText()); },
         "item text of the dropdown template"},
        {"item image outside the item",
         [](Dropdown* d)
         { d->set_itemImage(d->m_Template->get_gameObject()->GetComponent<Image>()); },
         "item image of the dropdown template"},
    };
    for (const Case& c : cases)
    {
        m_Log->Clear();
        Dropdown* dropdown = PlacedDropdown();
        c.spoil(dropdown);
        dropdown->Show();
        EXPECT_EQ(1, m_Log->Count(c.message)) << c.what;
        EXPECT_EQ(nullptr, dropdown->m_ListObject) << c.what;
        EXPECT_EQ(nullptr, dropdown->m_Blocker) << c.what;
        EXPECT_FALSE(dropdown->m_ValidTemplate) << c.what;
        // The first case has taken the template away; in the others a rejected template must still
        // end up hidden.
        if (dropdown->m_Template != nullptr)
        {
            EXPECT_FALSE(dropdown->m_Template->get_gameObject()->get_activeSelf()) << c.what;
        }
    }
}

TEST_F(ControlTest, ADropdownWithoutACanvasAboveDoesNotOpen)
{
    Dropdown* dropdown = PlacedDropdown();
    // PlacedDropdown has put it on the canvas, so it is moved below an object that has no canvas
    // above it.
    ControlFactory::AttachToParent(dropdown->get_gameObject(), UIObject("no canvas", nullptr));
    dropdown->Show();
    EXPECT_EQ(nullptr, dropdown->m_ListObject);
    EXPECT_FALSE(dropdown->m_ValidTemplate);
}

TEST_F(ControlTest, CancelOnARowAndTheBlockersClickCloseTheList)
{
    for (int way = 0; way < 2; ++way)
    {
        Dropdown* dropdown = PlacedDropdown();
        dropdown->Show();
        // Row 1 isn't the current one: cancelling on it must not choose it, so the value stays 0.
        if (way == 0)
            (*dropdown->m_Rows)[1]->OnCancel(Tarvik::New<BaseEventData>(m_System));
        else
            dropdown->m_Blocker->GetComponent<Button>()->OnPointerClick(Pointer(m_System, InputButton::Left));
        EXPECT_EQ(nullptr, dropdown->m_Blocker) << way;
        EXPECT_EQ(0, dropdown->get_value()) << way;
        EXPECT_TRUE(TakeValues().empty()) << way;
        Frame(0.2);
        Frame(0.0);
        EXPECT_EQ(nullptr, dropdown->m_ListObject) << way;
    }
}
} // namespace dropdowntest

namespace dropdowntest
{
TEST_F(ControlTest, AfterItsListClosesTheDropdownIsHitAgainWhereItWasBefore)
{
    Dropdown* dropdown = PlacedDropdown();
    auto* pointer = Tarvik::New<PointerEventData>(m_System);
    auto* results = Tarvik::New<Tarvik::List<RaycastResult>>();
    auto firstHit = [&](ZorvaEngine::Vector2 at)
    {
        DrawCanvases();
        pointer->position = at;
        m_System->RaycastAll(pointer, results);
        return results->Count() > 0 ? (*results)[0].m_GameObject->get_name()->ToUtf8() : std::string("nothing");
    };
    // The dropdown's centre and a point of the list below it, in screen pixels.
    const ZorvaEngine::Vector2 centre(200, 210), below(200, 170);
    const std::string before = firstHit(centre);
    EXPECT_TRUE(before == "Dropdown" || before == "Label") << before;
    dropdown->Show();
    Frame(0.05);
    // Pixel (200, 170) is canvas point (0, 20), inside the list's span from 47 down to -21.
    const std::string row = firstHit(below);
    EXPECT_TRUE(row == "Item Label" || row == "Item Background") << row;
    // Pixel (20, 20) is canvas point (-180, -130), away from both the dropdown and its list.
    EXPECT_EQ("Blocker", firstHit(ZorvaEngine::Vector2(20, 20)));
    dropdown->Hide();
    Frame(0.2);
    Frame(0.0);
    // A blocker or list left behind would answer here in place of the dropdown, and at the lower
    // point in place of nothing.
    EXPECT_EQ(before, firstHit(centre));
    EXPECT_EQ("nothing", firstHit(below));
}
} // namespace dropdowntest
