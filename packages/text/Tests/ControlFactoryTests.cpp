// The text package's control factory: unparented roots of their sizes, labels and their alignments, the text
// defaults, the tints of every control it builds, and the layer copied to a tree attached to a parent.

#include "packages/text/Tests/ControlTestSupport.h"
#include "packages/text/controls/RGX_InputField.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/RectMask2D.h"
#include "packages/ui/Scrollbar.h"

namespace textcontroltest
{
using ZorvaEngine::GameObject;

// Builds controls through the factory with default resources and checks the object trees, both as
// made and after AttachTo has put them under a parent. Children are found by their path of object
// names, such as "Text Area/Placeholder", so these tests also fix the names the factory gives. A
// path that leads nowhere yields null. The tint check is shared by the control roots and the
// dropdown's list item.
GameObject* ChildAt(GameObject* root, const char* path)
{
    ZorvaEngine::Transform* found = root->get_transform()->Find(Tarvik::String::New(path));
    return found != nullptr ? found->get_gameObject() : nullptr;
}

// Covers the highlighted, pressed and disabled tints; the other colours of the block aren't looked
// at. Equal channels make each one a grey, and alpha has to be 1.
void ExpectGreys(ZorvaEngine::UI::Selectable* control, const char* what)
{
    const ZorvaEngine::UI::ColorBlock colors = control->get_colors();
    const std::pair<float, ZorvaEngine::Color> greys[] = {{0.882f, colors.m_HighlightedColor},
                                                          {0.698f, colors.m_PressedColor},
                                                          {0.521f, colors.m_DisabledColor}};
    for (const auto& [grey, colour] : greys)
    {
        EXPECT_NEAR(grey, colour.r, 1e-5f) << what;
        EXPECT_NEAR(grey, colour.g, 1e-5f) << what;
        EXPECT_NEAR(grey, colour.b, 1e-5f) << what;
        EXPECT_FLOAT_EQ(1.0f, colour.a) << what;
    }
}

TEST_F(TextControlTest, FactoryBuildsUnparentedRootsWithGreyTintsAndTextDefaults)
{
    struct Case
    {
        const char* what;
        // A pointer to the factory function lets one loop build and check all five controls.
        GameObject* (*make)(RGX_ControlFactory::Resources);
        Vector2 size;
        // False for the plain text, whose root is not expected to carry a Selectable to take tints
        // from.
        bool selectable;
    };
    const Case cases[] = {
        {"text", &RGX_ControlFactory::MakeText, Vector2(160, 30), false},
        {"button", &RGX_ControlFactory::MakeButton, Vector2(160, 30), true},
        {"scrollbar", &RGX_ControlFactory::MakeScrollbar, Vector2(160, 20), true},
        {"input field", &RGX_ControlFactory::MakeInputField, Vector2(160, 30), true},
        {"dropdown", &RGX_ControlFactory::MakeDropdown, Vector2(160, 30), true},
    };
    // About 0.196, compared below with the red channel of each text's colour.
    const float grey = 50.0f / 255.0f;
    for (const Case& c : cases)
    {
        GameObject* root = Made(c.make(RGX_ControlFactory::Resources{}));
        EXPECT_EQ(nullptr, root->get_transform()->get_parent()) << c.what;
        EXPECT_NEAR(c.size.x, RectOf(root)->get_sizeDelta().x, 0.01f) << c.what;
        EXPECT_NEAR(c.size.y, RectOf(root)->get_sizeDelta().y, 0.01f) << c.what;
        if (c.selectable)
            ExpectGreys(root->GetComponent<ZorvaEngine::UI::Selectable>(), c.what);
        // The argument true includes inactive objects. The dropdown's template is inactive as
        // built, so its labels would otherwise be passed over.
        Tarvik::Array<ZorvaEngine::Component*>* texts =
            root->GetComponentsInChildren(Tarvik::TypeOf<RGX_TextBase>(), true);
        // A control may have no text in it, so a null result simply skips the loop.
        for (int32_t i = 0; texts != nullptr && i < texts->Length(); ++i)
        {
            auto* text = Tarvik::Cast<RGX_TextBase>((*texts)[i]);
            EXPECT_FLOAT_EQ(14.0f, text->get_fontSize()) << c.what;
            EXPECT_NEAR(grey, text->get_color().r, 1e-6f) << c.what;
        }
    }
    GameObject* dropdown = Made(RGX_ControlFactory::MakeDropdown(RGX_ControlFactory::Resources{}));
    // The item's toggle lies deep inside the template. The loop above only reads the Selectable on
    // each root, so it never gets to this one.
    ExpectGreys(ChildAt(dropdown, "Template/Viewport/Content/Item")->GetComponent<ZorvaEngine::UI::Toggle>(),
                "item");
}

TEST_F(TextControlTest, FactoryLabelsFillTheirControlsWithTheirAlignments)
{
    GameObject* button = Made(RGX_ControlFactory::MakeButton(RGX_ControlFactory::Resources{}));
    GameObject* label = ChildAt(button, "Text");
    ASSERT_NE(nullptr, label);
    ZorvaEngine::RectTransform* rect = RectOf(label);
    // The label is measured once the button is on the canvas. Its rect must then equal the
    // button's 160 by 30 with no offset.
    RGX_ControlFactory::AttachTo(button, Canvas());
    EXPECT_NEAR(160.0f, rect->get_rect().get_width(), 0.01f);
    EXPECT_NEAR(30.0f, rect->get_rect().get_height(), 0.01f);
    EXPECT_NEAR(0.0f, rect->get_anchoredPosition().x, 0.01f);
    EXPECT_NEAR(0.0f, rect->get_anchoredPosition().y, 0.01f);
    EXPECT_EQ(RGX_ControlFactory::kCentre, label->GetComponent<RGX_TextBase>()->get_alignment());
    // The number itself is fixed here as well, next to the 513 expected for the dropdown's two
    // labels.
    EXPECT_EQ(514, RGX_ControlFactory::kCentre);

    RGX_Dropdown* dropdown = PlacedDropdown();
    EXPECT_EQ(513, dropdown->get_captionLabel()->get_alignment());
    EXPECT_EQ(513, dropdown->get_itemLabel()->get_alignment());
    EXPECT_EQ("One", CaptionOf(dropdown));
    EXPECT_FALSE(dropdown->get_template()->get_gameObject()->get_activeSelf());
}

TEST_F(TextControlTest, TheFactoryInputFieldShowsAnItalicPlaceholderAtHalfTheTextsAlpha)
{
    GameObject* root = Made(RGX_ControlFactory::MakeInputField(RGX_ControlFactory::Resources{}));
    auto* field = root->GetComponent<RGX_InputField>();
    GameObject* area = ChildAt(root, "Text Area");
    ASSERT_NE(nullptr, area);
    EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(area->GetComponent<ZorvaEngine::UI::RectMask2D>()));
    EXPECT_EQ(RectOf(area), field->get_viewport());
    auto* text = ChildAt(root, "Text Area/Text")->GetComponent<RGX_TextBase>();
    auto* prompt = ChildAt(root, "Text Area/Placeholder")->GetComponent<RGX_TextBase>();
    EXPECT_EQ(text, field->get_textComponent());
    EXPECT_EQ(static_cast<ZorvaEngine::UI::Graphic*>(prompt), field->get_placeholder());
    EXPECT_EQ(2, prompt->get_fontStyle());
    EXPECT_FLOAT_EQ(14.0f, prompt->get_fontSize());
    // The prompt's alpha is derived from the text's, so the check compares the two instead of
    // using a fixed number. The red channel stays the same.
    EXPECT_NEAR(text->get_color().a * 0.5f, prompt->get_color().a, 1e-6f);
    EXPECT_NEAR(text->get_color().r, prompt->get_color().r, 1e-6f);
    EXPECT_FALSE(text->get_enableWordWrapping());
    EXPECT_TRUE(text->get_richText());
}

TEST_F(TextControlTest, AttachingAFactoryTreeGivesItsParentsLayerToEveryObject)
{
    GameObject* dropdown = Made(RGX_ControlFactory::MakeDropdown(RGX_ControlFactory::Resources{}));
    // Attaching to null must leave the tree as it is, still without a parent, so that it can be
    // attached properly afterwards.
    RGX_ControlFactory::AttachTo(dropdown, nullptr);
    EXPECT_EQ(nullptr, dropdown->get_transform()->get_parent());
    GameObject* parent = UIObject("parent", Canvas());
    // The layer is set before attaching, because AttachTo copies the value the parent has at that
    // time.
    parent->set_layer(5);
    RGX_ControlFactory::AttachTo(dropdown, parent);
    // The paths reach several levels down and into the inactive template, so copying the layer to
    // the root or its direct children wouldn't be enough.
    for (const char* path : {"Label", "Template", "Template/Scrollbar/Sliding Area/Handle",
                             "Template/Viewport/Content/Item/Item Label"})
        EXPECT_EQ(5, ChildAt(dropdown, path)->get_layer()) << path;
}
} // namespace textcontroltest
