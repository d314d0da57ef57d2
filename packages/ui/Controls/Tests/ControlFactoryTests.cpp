/*
 * Builds controls through the factory with an empty sprite set and checks the trees that come
 * back: sizes, anchors, colours, object names and the references between components. Roots pass
 * through Built, which holds a strong handle so that TearDown can dispose the texts' native memory
 * and destroy the tree. Parts are looked up by their path below the root, so renaming an object in
 * a builder fails these tests even when the control still works.
 */
#include "packages/ui/Controls/Tests/DropdownSupport.h"

#include "packages/ui/Core/MaskableGraphic.h"
#include "packages/ui/InputField.h"
#include "packages/ui/ScrollRect.h"
#include "packages/ui/Scrollbar.h"
#include "packages/ui/Slider.h"

#include <string>

namespace factorytest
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
using ZorvaEngine::TextAnchor;
using ZorvaEngine::FontStyle;

// The path is relative to the root and leaves out the root's own name, as in "Template/Scrollbar".
// A part that isn't found gives null, so a caller can assert on it. Parts below an inactive object
// are found too, which the dropdown's hidden template needs.
GameObject* Child(GameObject* root, const char* path)
{
    Transform* found = root->get_transform()->Find(Tarvik::String::New(path));
    return found != nullptr ? found->get_gameObject() : nullptr;
}

// Checks the three channels one by one, so a tinted colour fails on the channel that is off. Alpha
// has to be 1, which is why the half-transparent placeholder is checked without this helper.
void ExpectGrey(float expected, Color actual, const char* what)
{
    EXPECT_NEAR(expected, actual.r, 1e-5f) << what;
    EXPECT_NEAR(expected, actual.g, 1e-5f) << what;
    EXPECT_NEAR(expected, actual.b, 1e-5f) << what;
    EXPECT_FLOAT_EQ(1.0f, actual.a) << what;
}


// The panel has no row in the table, since it stretches over its parent with a size delta of 0;
// the next test covers it.
TEST_F(ControlTest, EveryBuilderReturnsAnUnparentedRootOfItsSize)
{
    struct Case
    {
        const char* what;
        GameObject* (*build)(ControlFactory::SpriteSet);
        Vector2 size;
        // Whether the root itself carries a Selectable. The scroll view has false although its
        // scrollbars are selectable, as GetComponent looks at the root only.
        bool selectable;
    };
    const Case cases[] = {
        {"button", &ControlFactory::CreateButton, Vector2(160, 30), true},
        {"text", &ControlFactory::CreateText, Vector2(160, 30), false},
        {"image", &ControlFactory::CreateImage, Vector2(100, 100), false},
        {"raw image", &ControlFactory::CreateRawImage, Vector2(100, 100), false},
        {"slider", &ControlFactory::CreateSlider, Vector2(160, 20), true},
        {"scrollbar", &ControlFactory::CreateScrollbar, Vector2(160, 20), true},
        {"toggle", &ControlFactory::CreateToggle, Vector2(160, 20), true},
        {"input field", &ControlFactory::CreateInputField, Vector2(160, 30), true},
        {"dropdown", &ControlFactory::CreateDropdown, Vector2(160, 30), true},
        {"scroll view", &ControlFactory::CreateScrollView, Vector2(200, 200), false},
    };
    for (const Case& c : cases)
    {
        // A sprite set with null in every field: the builders have to work without any sprite.
        GameObject* root = Built(c.build(ControlFactory::SpriteSet{}));
        EXPECT_EQ(nullptr, root->get_transform()->get_parent()) << c.what;
        ExpectNear(c.size, RectOf(root)->get_sizeDelta(), c.what);
        auto* control = root->GetComponent<Selectable>();
        EXPECT_EQ(c.selectable, Alive(control)) << c.what;
        if (!Alive(control))
            continue;
        // The greys both packages' factories give their controls.
        const ColorBlock colors = control->get_colors();
        ExpectGrey(0.882f, colors.m_HighlightedColor, c.what);
        ExpectGrey(0.698f, colors.m_PressedColor, c.what);
        ExpectGrey(0.521f, colors.m_DisabledColor, c.what);
        // Without a target graphic the greys above would have nothing to tint.
        EXPECT_TRUE(Alive(control->get_targetGraphic())) << c.what;
    }
}

TEST_F(ControlTest, PanelsStretchInTheirColourAndTextsAreGrey)
{
    GameObject* panel = Built(ControlFactory::CreatePanel(ControlFactory::SpriteSet{}));
    RectTransform* rect = RectOf(panel);
    // Anchors at opposite corners with a size delta of 0 make the panel exactly as large as
    // whatever parent it gets.
    ExpectNear(Vector2(0, 0), rect->get_anchorMin(), "panel anchor min");
    ExpectNear(Vector2(1, 1), rect->get_anchorMax(), "panel anchor max");
    ExpectNear(Vector2(0, 0), rect->get_sizeDelta(), "panel size");
    auto* image = panel->GetComponent<Image>();
    EXPECT_EQ(Image::Type::Sliced, image->get_type());
    EXPECT_NEAR(0.392f, image->get_color().a, 1e-6f);
    EXPECT_FLOAT_EQ(1.0f, image->get_color().r);

    const float grey = 50.0f / 255.0f;
    GameObject* text = Built(ControlFactory::CreateText(ControlFactory::SpriteSet{}));
    GameObject* button = Built(ControlFactory::CreateButton(ControlFactory::SpriteSet{}));
    GameObject* label = Child(button, "Text");
    ASSERT_NE(nullptr, label);
    // The text control and the button's label share one name; the label says what the button is called.
    EXPECT_EQ(text->get_name()->ToUtf8(), label->get_name()->ToUtf8());
    auto* caption = label->GetComponent<Text>();
    EXPECT_EQ(button->get_name()->ToUtf8(), caption->get_text()->ToUtf8());
    EXPECT_EQ(TextAnchor::MiddleCenter, caption->get_alignment());
    for (Text* t : {text->GetComponent<Text>(), caption})
        ExpectGrey(grey, t->get_color(), "text colour");

    GameObject* field = Built(ControlFactory::CreateInputField(ControlFactory::SpriteSet{}));
    auto* input = field->GetComponent<InputField>();
    EXPECT_EQ(Child(field, "Text")->GetComponent<Text>(), input->get_textComponent());
    auto* placeholder = Tarvik::Cast<Text>(input->get_placeholder());
    EXPECT_EQ(FontStyle::Italic, placeholder->get_fontStyle());
    EXPECT_NEAR(0.5f, placeholder->get_color().a, 1e-6f);
    EXPECT_FALSE(input->get_textComponent()->get_supportRichText());
}

TEST_F(ControlTest, ScrollbarsOfDropdownAndScrollViewAreTurnedAndPinned)
{
    GameObject* dropdown = Built(ControlFactory::CreateDropdown(ControlFactory::SpriteSet{}));
    GameObject* view = Built(ControlFactory::CreateScrollView(ControlFactory::SpriteSet{}));
    struct Case
    {
        const char* what;
        GameObject* bar;
        Vector2 anchorMin, anchorMax, pivot, size;
        Scrollbar::Direction direction;
    };
    // A size delta of 0 along the stretched axis means the parent's full length. So (20, 0)
    // between anchors (1, 0) and (1, 1) is a bar 20 wide down the right edge, and (0, 20) between
    // (0, 0) and (1, 0) is one 20 high along the bottom. The pivots lie on the same edges, so the
    // bars grow inwards.
    const Case cases[] = {
        {"dropdown", Child(dropdown, "Template/Scrollbar"), Vector2(1, 0), Vector2(1, 1), Vector2(1, 1),
         Vector2(20, 0), Scrollbar::Direction::BottomToTop},
        {"view vertical", Child(view, "Scrollbar Vertical"), Vector2(1, 0), Vector2(1, 1), Vector2(1, 1),
         Vector2(20, 0), Scrollbar::Direction::BottomToTop},
        {"view horizontal", Child(view, "Scrollbar Horizontal"), Vector2(0, 0), Vector2(1, 0), Vector2(0, 0),
         Vector2(0, 20), Scrollbar::Direction::LeftToRight},
    };
    for (const Case& c : cases)
    {
        // A renamed bar ends the test here, before RectOf reads its transform.
        ASSERT_NE(nullptr, c.bar) << c.what;
        RectTransform* rect = RectOf(c.bar);
        ExpectNear(c.anchorMin, rect->get_anchorMin(), c.what);
        ExpectNear(c.anchorMax, rect->get_anchorMax(), c.what);
        ExpectNear(c.pivot, rect->get_pivot(), c.what);
        ExpectNear(c.size, rect->get_sizeDelta(), c.what);
        EXPECT_EQ(c.direction, c.bar->GetComponent<Scrollbar>()->get_direction()) << c.what;
    }
    // The viewports and contents share their names between the dropdown and the scroll view.
    EXPECT_NE(nullptr, Child(dropdown, "Template/Viewport/Content/Item"));
    EXPECT_NE(nullptr, Child(view, "Viewport/Content"));
    auto* scroll = view->GetComponent<ScrollRect>();
    EXPECT_EQ(RectOf(Child(view, "Viewport/Content")), scroll->get_content());
    EXPECT_FALSE(Child(view, "Viewport")->GetComponent<Mask>()->get_showMaskGraphic());
}

TEST_F(ControlTest, AttachingToAParentCopiesItsLayerToTheWholeTree)
{
    GameObject* toggle = Built(ControlFactory::CreateToggle(ControlFactory::SpriteSet{}));
    // A null parent is allowed and changes nothing: the toggle stays a root on layer 0.
    ControlFactory::AttachToParent(toggle, nullptr);
    EXPECT_EQ(nullptr, toggle->get_transform()->get_parent());
    EXPECT_EQ(0, Child(toggle, "Background/Checkmark")->get_layer());

    GameObject* parent = UIObject("parent", m_Canvas);
    // Set before attaching, because attaching is what copies the layer. 5 differs from the 0 a
    // fresh toggle has, so an object left out shows up.
    parent->set_layer(5);
    ControlFactory::AttachToParent(toggle, parent);
    EXPECT_EQ(parent->get_transform(), toggle->get_transform()->get_parent());
    // The checkmark lies two levels down, so copying to direct children alone would fail.
    for (const char* path : {"Background", "Background/Checkmark", "Label"})
        EXPECT_EQ(5, Child(toggle, path)->get_layer()) << path;
    EXPECT_EQ(5, toggle->get_layer());
}

TEST_F(ControlTest, ABuiltDropdownShowsItsFirstOptionWithItsTemplateHidden)
{
    GameObject* root = Built(ControlFactory::CreateDropdown(ControlFactory::SpriteSet{}));
    auto* dropdown = root->GetComponent<Dropdown>();
    EXPECT_EQ(3, dropdown->get_options()->Count());
    // Nothing has set a value, so option 0 is current, and the caption already shows it without
    // the list having been opened.
    EXPECT_EQ("One", dropdown->get_captionText()->get_text()->ToUtf8());
    EXPECT_FALSE(dropdown->get_template()->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Child(root, "Label")->GetComponent<Text>(), dropdown->get_captionText());
    EXPECT_EQ(TextAnchor::MiddleLeft, dropdown->get_captionText()->get_alignment());
    EXPECT_EQ(TextAnchor::MiddleLeft, dropdown->get_itemText()->get_alignment());
    // The toggle's label and the dropdown's share their name.
    GameObject* toggle = Built(ControlFactory::CreateToggle(ControlFactory::SpriteSet{}));
    EXPECT_EQ(toggle->get_name()->ToUtf8(), Child(toggle, "Label")->GetComponent<Text>()->get_text()->ToUtf8());
}
} // namespace factorytest
