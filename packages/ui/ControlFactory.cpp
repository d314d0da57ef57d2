/*
 * Builds complete UI controls in code, each as a tree of game objects with its graphics, its
 * control component and its layout. A Create method makes a root, hangs named children below it,
 * adds images and texts, wires them into the control and returns the root. That root has no parent
 * yet; AttachToParent places it and passes the parent's layer down the whole tree. Sizes and
 * colours come from the shared statics, sprites from the caller's SpriteSet. Scrollbar and
 * dropdown are split into a build step and its caller, so that the parts can be reused.
 */
#include "packages/ui/ControlFactory.h"

#include "packages/ui/Button.h"
#include "packages/ui/Core/AddGraphic.h"
#include "packages/ui/Core/MaskableGraphic.h"
#include "packages/ui/Core/RawImage.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Dropdown.h"
#include "packages/ui/Image.h"
#include "packages/ui/InputField.h"
#include "packages/ui/ScrollRect.h"
#include "packages/ui/Scrollbar.h"
#include "packages/ui/Slider.h"
#include "packages/ui/Toggle.h"

#include "ScriptAPI/Core/RectTransform.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
// Root sizes: the thick one serves panel, button, text, input field and dropdown, the thin one
// slider, scrollbar and toggle. Child insets below are fixed numbers chosen against these heights,
// so changing a size means checking the insets too.
Vector2 ControlFactory::s_ThickElementSize = Vector2(160, 30);
Vector2 ControlFactory::s_ThinElementSize = Vector2(160, 20);
Vector2 ControlFactory::s_ImageElementSize = Vector2(100, 100);
Color ControlFactory::s_DefaultSelectableColor = Color(1, 1, 1, 1);
// White with an alpha of 0.392, about 100 of 255, so what lies behind a panel or scroll view shows
// through.
Color ControlFactory::s_PanelColor = Color(1, 1, 1, 0.392f);
Color ControlFactory::s_TextColor = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1);

namespace
{
// Object names; some are shared on purpose (a text control and a button's label, a slider's track and a
// toggle's box, both handles, both labels, the viewports and contents).
constexpr const char* kTextName = "Text";
constexpr const char* kBoxName = "Background";
constexpr const char* kHandleName = "Handle";
constexpr const char* kLabelName = "Label";
constexpr const char* kViewportName = "Viewport";
constexpr const char* kContentName = "Content";
constexpr const char* kButtonName = "Button";
constexpr const char* kToggleName = "Toggle";

// Makes a runtime string from a literal on each call.
Tarvik::String* S(const char* text)
{
    return Tarvik::String::New(text);
}

// Expects an object whose transform is a RectTransform. The objects built here qualify because
// that component is added as soon as they are created.
RectTransform* RectOf(GameObject* go)
{
    return Tarvik::Cast<RectTransform>(go->get_transform());
}

// Spreads the anchors over the whole parent and changes nothing else. From then on the size delta
// is a difference from the parent's size, so 0 means equally large and -20 means 20 smaller.
// Callers set the size delta or the offsets themselves.
void Stretch(RectTransform* rect)
{
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 1));
}

// With defaultColour false the image keeps the colour it was created with, for callers that set
// their own or want it left alone. The image is returned so that it can be made a control's target
// graphic.
Image* SlicedImage(GameObject* go, Sprite* sprite, bool defaultColour = true)
{
    auto* image = AddGraphic<Image>(go);
    image->set_sprite(sprite);
    image->set_type(Image::Type::Sliced);
    if (defaultColour)
        image->set_color(ControlFactory::s_DefaultSelectableColor);
    return image;
}

// Applies the shared text style last, so a caller that wants another colour or font style has to
// set it after this returns, as the input field's prompt does.
Text* NewText(GameObject* go, const char* text)
{
    auto* label = AddGraphic<Text>(go);
    label->set_text(S(text));
    ControlFactory::ApplyDefaultTextStyle(label);
    return label;
}
} // namespace

GameObject* ControlFactory::CreateRoot(Tarvik::String* name, Vector2 size)
{
    auto* root = Tarvik::New<GameObject>(name);
    root->AddComponent<RectTransform>()->set_sizeDelta(size);
    return root;
}

// The RectTransform is added before parenting, so the transform that gets attached is the one
// RectOf casts later. If the parent fails the test in AttachToParent, the child is still returned,
// just without a parent.
GameObject* ControlFactory::CreateChild(Tarvik::String* name, GameObject* parent)
{
    auto* child = Tarvik::New<GameObject>(name);
    child->AddComponent<RectTransform>();
    AttachToParent(child, parent);
    return child;
}

void ControlFactory::AttachToParent(GameObject* child, GameObject* parent)
{
    // Uses the engine's own object test instead of a pointer comparison. When it fails, the child
    // keeps its present parent and layer.
    if (!ZorvaEngine::Object::op_Implicit(parent))
        return;
    // The false keeps the child's local placement instead of its world position, so a layout set
    // before attaching still holds relative to the new parent.
    child->get_transform()->SetParent(parent->get_transform(), false);
    // The child may already have children of its own, as a finished scrollbar does, so the layer
    // goes to the whole subtree. It is copied at this moment; a later change on the parent does
    // not follow.
    SetLayerInHierarchy(child, parent->get_layer());
}

// Sets the object first and then recurses into each child, which overwrites whatever layers the
// descendants had.
void ControlFactory::SetLayerInHierarchy(GameObject* object, int32_t layer)
{
    object->set_layer(layer);
    Transform* transform = object->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetLayerInHierarchy(transform->GetChild(i)->get_gameObject(), layer);
}

void ControlFactory::ApplyDefaultTextStyle(Text* text)
{
    text->set_color(s_TextColor);
    text->AssignDefaultFont();
}

// Edits a copy of the control's colours and writes it back, since changing the copy alone would
// not reach the control. Normal and selected colour, multiplier and fade duration stay as they
// were. The greys are about 225, 178 and 133 of 255, darker than those of the default block, and
// the disabled one is opaque.
void ControlFactory::ApplyTransitionGreys(Selectable* control)
{
    ColorBlock colors = control->get_colors();
    colors.set_highlightedColor(Color(0.882f, 0.882f, 0.882f, 1));
    colors.set_pressedColor(Color(0.698f, 0.698f, 0.698f, 1));
    colors.set_disabledColor(Color(0.521f, 0.521f, 0.521f, 1));
    control->set_colors(colors);
}

GameObject* ControlFactory::CreatePanel(SpriteSet resources)
{
    GameObject* panel = CreateRoot(S("Panel"), s_ThickElementSize);
    RectTransform* rect = RectOf(panel);
    // Once stretched, the 160 by 30 given to CreateRoot would count as excess over the parent's
    // size. The zero size delta below removes it, and the panel covers its parent exactly.
    Stretch(rect);
    rect->set_anchoredPosition(Vector2(0, 0));
    rect->set_sizeDelta(Vector2(0, 0));
    SlicedImage(panel, resources.backgroundSprite, false)->set_color(s_PanelColor);
    return panel;
}

GameObject* ControlFactory::CreateButton(SpriteSet resources)
{
    GameObject* button = CreateRoot(S(kButtonName), s_ThickElementSize);
    // Takes the same steps as CreateChild: the rect transform first, then the parenting.
    auto* label = Tarvik::New<GameObject>(S(kTextName));
    label->AddComponent<RectTransform>();
    AttachToParent(label, button);

    Image* image = SlicedImage(button, resources.standardSprite);
    auto* control = button->AddComponent<Button>();
    // The image on the root is what the state colours tint; the label keeps its own colour.
    control->set_targetGraphic(image);
    ApplyTransitionGreys(control);

    Text* text = NewText(label, kButtonName);
    text->set_alignment(TextAnchor::MiddleCenter);
    RectTransform* rect = RectOf(label);
    Stretch(rect);
    // The label covers the whole button, so the centred alignment places the word in the middle at
    // whatever size the button is given.
    rect->set_sizeDelta(Vector2(0, 0));
    return button;
}

GameObject* ControlFactory::CreateText(SpriteSet /*resources*/)
{
    GameObject* go = CreateRoot(S(kTextName), s_ThickElementSize);
    NewText(go, "Some text");
    return go;
}

// Needs no sprite from the set; the parameter keeps the signature in line with the other Create
// methods. Sprite, type and colour stay as the image component sets them.
GameObject* ControlFactory::CreateImage(SpriteSet /*resources*/)
{
    GameObject* go = CreateRoot(S("Image"), s_ImageElementSize);
    AddGraphic<Image>(go);
    return go;
}

GameObject* ControlFactory::CreateRawImage(SpriteSet /*resources*/)
{
    GameObject* go = CreateRoot(S("Raw Image"), s_ImageElementSize);
    AddGraphic<RawImage>(go);
    return go;
}

// Track, fill area and handle area are siblings in that order, with the fill and the handle one
// level deeper. The areas define the space in which the slider moves its two parts.
GameObject* ControlFactory::CreateSlider(SpriteSet resources)
{
    GameObject* root = CreateRoot(S("Slider"), s_ThinElementSize);
    GameObject* track = CreateChild(S(kBoxName), root);
    GameObject* fillArea = CreateChild(S("Fill Area"), root);
    GameObject* fill = CreateChild(S("Fill"), fillArea);
    GameObject* handleArea = CreateChild(S("Handle Area"), root);
    GameObject* handle = CreateChild(S(kHandleName), handleArea);

    SlicedImage(track, resources.backgroundSprite);
    RectTransform* rect = RectOf(track);
    // Anchors at a quarter and three quarters make the track half as high as the root: 10 of 20,
    // with 5 free above and below.
    rect->set_anchorMin(Vector2(0, 0.25f));
    rect->set_anchorMax(Vector2(1, 0.75f));
    rect->set_sizeDelta(Vector2(0, 0));

    rect = RectOf(fillArea);
    rect->set_anchorMin(Vector2(0, 0.25f));
    rect->set_anchorMax(Vector2(1, 0.75f));
    // The area is 20 narrower than the root and shifted 5 to the left. With a centred pivot and a
    // root 160 wide, it is 140 wide and runs from 5 to 145.
    rect->set_anchoredPosition(Vector2(-5, 0));
    rect->set_sizeDelta(Vector2(-20, 0));

    SlicedImage(fill, resources.standardSprite);
    RectOf(fill)->set_sizeDelta(Vector2(10, 0));

    rect = RectOf(handleArea);
    // The inset leaves 10 free on each side, half the width of the 20 wide handle. Centred on
    // either end of the area, the handle then just reaches the edge of the root.
    rect->set_sizeDelta(Vector2(-20, 0));
    Stretch(rect);

    // Added directly instead of through SlicedImage, so the knob keeps the image's default type
    // and is not drawn as a sliced sprite.
    auto* knob = AddGraphic<Image>(handle);
    knob->set_sprite(resources.knobSprite);
    knob->set_color(s_DefaultSelectableColor);
    RectOf(handle)->set_sizeDelta(Vector2(20, 0));

    auto* slider = root->AddComponent<Slider>();
    // The slider is given the fill and the handle themselves, not the areas around them.
    slider->set_fillRect(RectOf(fill));
    slider->set_handleRect(RectOf(handle));
    slider->set_targetGraphic(knob);
    slider->set_direction(Slider::Direction::LeftToRight);
    ApplyTransitionGreys(slider);
    return root;
}

// Shared by the plain scrollbar and the dropdown's list, which pass their own sprites. The root
// carries the track image itself, so there is no separate track object as in the slider.
GameObject* ControlFactory::BuildScrollbar(Tarvik::String* name, Sprite* track, Sprite* handleSprite)
{
    GameObject* root = CreateRoot(name, s_ThinElementSize);
    GameObject* area = CreateChild(S("Sliding Area"), root);
    GameObject* handle = CreateChild(S(kHandleName), area);

    SlicedImage(root, track);
    Image* handleImage = SlicedImage(handle, handleSprite);
    RectTransform* rect = RectOf(area);
    // On a 160 by 20 root this leaves an area of 140 by 0. The handle's size delta of 20 by 20
    // adds the amount back, so the handle is as high as the bar and can reach both ends.
    rect->set_sizeDelta(Vector2(-20, -20));
    Stretch(rect);
    RectOf(handle)->set_sizeDelta(Vector2(20, 20));

    auto* bar = root->AddComponent<Scrollbar>();
    bar->set_handleRect(RectOf(handle));
    bar->set_targetGraphic(handleImage);
    ApplyTransitionGreys(bar);
    return root;
}

GameObject* ControlFactory::CreateScrollbar(SpriteSet resources)
{
    return BuildScrollbar(S("Scrollbar"), resources.backgroundSprite, resources.standardSprite);
}

GameObject* ControlFactory::CreateToggle(SpriteSet resources)
{
    GameObject* root = CreateRoot(S(kToggleName), s_ThinElementSize);
    GameObject* box = CreateChild(S(kBoxName), root);
    GameObject* checkmark = CreateChild(S("Checkmark"), box);
    GameObject* label = CreateChild(S(kLabelName), root);

    auto* toggle = root->AddComponent<Toggle>();
    toggle->set_isOn(true);

    Image* boxImage = SlicedImage(box, resources.standardSprite);
    auto* mark = AddGraphic<Image>(checkmark);
    mark->set_sprite(resources.checkmarkSprite);
    NewText(label, kToggleName);

    // Two images with different roles: the mark shows whether the toggle is on, while the box
    // takes the tint of the interaction state.
    toggle->graphic = mark;
    toggle->set_targetGraphic(boxImage);
    ApplyTransitionGreys(toggle);

    RectTransform* rect = RectOf(box);
    // Both anchors sit at the parent's top left corner. A 20 by 20 box centred at (10, -10) from
    // there touches the top and left edges.
    rect->set_anchorMin(Vector2(0, 1));
    rect->set_anchorMax(Vector2(0, 1));
    rect->set_anchoredPosition(Vector2(10, -10));
    rect->set_sizeDelta(Vector2(20, 20));

    rect = RectOf(checkmark);
    rect->set_anchorMin(Vector2(0.5f, 0.5f));
    rect->set_anchorMax(Vector2(0.5f, 0.5f));
    rect->set_anchoredPosition(Vector2(0, 0));
    rect->set_sizeDelta(Vector2(20, 20));

    rect = RectOf(label);
    Stretch(rect);
    // The left inset of 23 clears the 20 wide box with a gap of 3. On a 160 by 20 root the label
    // is 132 wide and 17 high.
    rect->set_offsetMin(Vector2(23, 1));
    rect->set_offsetMax(Vector2(-5, -2));
    return root;
}

GameObject* ControlFactory::CreateInputField(SpriteSet resources)
{
    GameObject* root = CreateRoot(S("Input Field"), s_ThickElementSize);
    // The prompt is created before the text, which makes it the earlier sibling.
    GameObject* placeholder = CreateChild(S("Placeholder"), root);
    GameObject* textObject = CreateChild(S(kTextName), root);

    SlicedImage(root, resources.inputFieldSprite);
    auto* field = root->AddComponent<InputField>();
    ApplyTransitionGreys(field);

    Text* text = NewText(textObject, "");
    // Typed markup has to appear as the characters entered and not be applied as formatting.
    text->set_supportRichText(false);

    Text* prompt = NewText(placeholder, "Type here...");
    prompt->set_fontStyle(FontStyle::Italic);
    // Starts from the colour the text already has and halves its alpha, so the prompt follows
    // s_TextColor if that changes. With the default alpha of 1 it becomes 0.5.
    Color faded = text->get_color();
    faded.a *= 0.5f;
    prompt->set_color(faded);

    // Text and prompt get the same rectangle, so typed text appears exactly where the prompt
    // stood. The offsets come last and fix all four edges: on a 160 by 30 root that leaves 140 by
    // 17.
    for (GameObject* go : {textObject, placeholder})
    {
        RectTransform* rect = RectOf(go);
        Stretch(rect);
        rect->set_sizeDelta(Vector2(0, 0));
        rect->set_offsetMin(Vector2(10, 6));
        rect->set_offsetMax(Vector2(-10, -7));
    }
    field->set_textComponent(text);
    field->set_placeholder(prompt);
    return root;
}

// Builds the object tree and every component except the texts and the dropdown itself, which the
// caller adds. Content holds a single item, the pattern for one row of the list. Positions are
// left to LayDropdownOut, apart from those of the scrollbar.
ControlFactory::DropdownFrame ControlFactory::BuildDropdownFrame(Tarvik::String* name, const DropdownSprites& sprites)
{
    DropdownFrame f;
    f.root = CreateRoot(name, s_ThickElementSize);
    f.label = CreateChild(S(kLabelName), f.root);
    f.arrow = CreateChild(S("Arrow"), f.root);
    f.templateObject = CreateChild(S("Template"), f.root);
    f.viewport = CreateChild(S(kViewportName), f.templateObject);
    f.content = CreateChild(S(kContentName), f.viewport);
    f.item = CreateChild(S("Item"), f.content);
    f.itemBox = CreateChild(S("Item Background"), f.item);
    f.itemCheckmark = CreateChild(S("Item Checkmark"), f.item);
    f.itemLabel = CreateChild(S("Item Label"), f.item);

    f.scrollbar = BuildScrollbar(S("Scrollbar"), sprites.track, sprites.standard);
    // The scrollbar is built as a root of its own and attached when finished; attaching also
    // brings its children to the template's layer.
    AttachToParent(f.scrollbar, f.templateObject);
    auto* bar = f.scrollbar->GetComponent<Scrollbar>();
    bar->SetDirection(Scrollbar::Direction::BottomToTop, true);
    RectTransform* rect = RectOf(f.scrollbar);
    rect->set_anchorMin(Vector2(1, 0));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_pivot(Vector2(1, 1));
    // The size is read back after SetDirection, so x is the thickness of the bar as turned. A y of
    // 0 makes it exactly as high as the template, since its anchors span the right edge.
    rect->set_sizeDelta(Vector2(rect->get_sizeDelta().x, 0));

    auto* itemBoxImage = AddGraphic<Image>(f.itemBox);
    itemBoxImage->set_color(Color(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1));
    auto* itemMark = AddGraphic<Image>(f.itemCheckmark);
    itemMark->set_sprite(sprites.check);
    auto* itemToggle = f.item->AddComponent<Toggle>();
    itemToggle->set_targetGraphic(itemBoxImage);
    itemToggle->graphic = itemMark;
    itemToggle->set_isOn(true);
    ApplyTransitionGreys(itemToggle);

    SlicedImage(f.templateObject, sprites.standard, false);
    auto* scroll = f.templateObject->AddComponent<ScrollRect>();
    scroll->set_content(RectOf(f.content));
    scroll->set_viewport(RectOf(f.viewport));
    scroll->set_horizontal(false);
    scroll->set_movementType(ScrollRect::MovementType::Clamped);
    scroll->set_verticalScrollbar(bar);
    scroll->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    // The negative spacing lets the viewport and the bar overlap by 3 units instead of leaving a
    // gap.
    scroll->set_verticalScrollbarSpacing(-3);

    // The mask clips to the graphic on its own object, so the image is required even though
    // showMaskGraphic is off and it is not drawn.
    SlicedImage(f.viewport, sprites.clip, false);
    f.viewport->AddComponent<Mask>()->set_showMaskGraphic(false);
    AddGraphic<Image>(f.arrow)->set_sprite(sprites.arrow);
    f.rootImage = SlicedImage(f.root, sprites.standard);
    return f;
}

// Places the parts of a finished frame. Only rects are touched, so it can run after the components
// have been wired.
void ControlFactory::LayDropdownOut(const DropdownFrame& f)
{
    RectTransform* rect = RectOf(f.label);
    Stretch(rect);
    rect->set_offsetMin(Vector2(10, 6));
    // The right inset of 25 leaves room for the arrow, which is 20 wide and centred 15 from the
    // right edge, and so covers the strip from 5 to 25.
    rect->set_offsetMax(Vector2(-25, -7));

    rect = RectOf(f.arrow);
    rect->set_anchorMin(Vector2(1, 0.5f));
    rect->set_anchorMax(Vector2(1, 0.5f));
    rect->set_anchoredPosition(Vector2(-15, 0));
    rect->set_sizeDelta(Vector2(20, 20));

    rect = RectOf(f.templateObject);
    // Anchored to the root's bottom edge with the pivot at its own top, the list hangs below the
    // control. The offset of 2 lets it overlap the control by 2, and it is as wide as the root and
    // 150 high.
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 0));
    rect->set_pivot(Vector2(0.5f, 1));
    rect->set_anchoredPosition(Vector2(0, 2));
    rect->set_sizeDelta(Vector2(0, 150));

    rect = RectOf(f.viewport);
    Stretch(rect);
    rect->set_pivot(Vector2(0, 1));
    // With the pivot at the left edge, all 18 units come off the right side, where the scrollbar
    // stands. A 160 wide template gives a viewport of 142.
    rect->set_sizeDelta(Vector2(-18, 0));

    rect = RectOf(f.content);
    rect->set_anchorMin(Vector2(0, 1));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_pivot(Vector2(0.5f, 1));
    rect->set_anchoredPosition(Vector2(0, 0));
    // The content is 28 high around a 20 high item centred in it, which leaves 4 free above and
    // below.
    rect->set_sizeDelta(Vector2(0, 28));

    rect = RectOf(f.item);
    rect->set_anchorMin(Vector2(0, 0.5f));
    rect->set_anchorMax(Vector2(1, 0.5f));
    rect->set_sizeDelta(Vector2(0, 20));

    rect = RectOf(f.itemBox);
    Stretch(rect);
    rect->set_sizeDelta(Vector2(0, 0));

    rect = RectOf(f.itemCheckmark);
    rect->set_anchorMin(Vector2(0, 0.5f));
    rect->set_anchorMax(Vector2(0, 0.5f));
    // Centred 10 from the left and 20 wide, the checkmark ends exactly where the item label's left
    // inset of 20 begins.
    rect->set_anchoredPosition(Vector2(10, 0));
    rect->set_sizeDelta(Vector2(20, 20));

    rect = RectOf(f.itemLabel);
    Stretch(rect);
    rect->set_offsetMin(Vector2(20, 1));
    rect->set_offsetMax(Vector2(-10, -2));
}

const char* const ControlFactory::kSampleOptions[3] = {"One", "Two", "Three"};

GameObject* ControlFactory::CreateDropdown(SpriteSet resources)
{
    // The values are matched by position, so this order has to follow the member order of
    // DropdownSprites.
    const DropdownSprites sprites{resources.standardSprite, resources.backgroundSprite, resources.checkmarkSprite,
                                  resources.dropdownArrowSprite, resources.maskSprite};
    const DropdownFrame f = BuildDropdownFrame(S("Dropdown"), sprites);
    Text* itemText = NewText(f.itemLabel, "");
    itemText->set_alignment(TextAnchor::MiddleLeft);
    Text* caption = NewText(f.label, "");
    caption->set_alignment(TextAnchor::MiddleLeft);

    auto* dropdown = f.root->AddComponent<Dropdown>();
    dropdown->set_targetGraphic(f.rootImage);
    ApplyTransitionGreys(dropdown);
    dropdown->set_template(RectOf(f.templateObject));
    dropdown->set_captionText(caption);
    dropdown->set_itemText(itemText);
    itemText->set_text(S(kSampleOptions[0]));
    // The entries go straight into the option list and not through a method of the dropdown, so
    // the caption is refreshed by hand afterwards. Caption text and options both have to be in
    // place by then.
    for (const char* option : kSampleOptions)
        dropdown->get_options()->Add(Tarvik::New<Dropdown::OptionEntry>(S(option)));
    dropdown->RefreshCaption();

    LayDropdownOut(f);
    // The template is a pattern for the open list and must not show while the dropdown is closed.
    // It is switched off last, after all of its parts are built and placed.
    f.templateObject->SetActive(false);
    return f.root;
}

// Puts a masked viewport and two scrollbars side by side under one root, with the scrolled content
// inside the viewport. The bars come from CreateScrollbar and are then renamed, attached and moved
// to the edges.
GameObject* ControlFactory::CreateScrollView(SpriteSet resources)
{
    GameObject* root = CreateRoot(S("Scroll View"), Vector2(200, 200));
    GameObject* viewport = CreateChild(S(kViewportName), root);
    GameObject* content = CreateChild(S(kContentName), viewport);

    GameObject* horizontal = CreateScrollbar(resources);
    horizontal->set_name(S("Scrollbar Horizontal"));
    AttachToParent(horizontal, root);
    RectTransform* rect = RectOf(horizontal);
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 0));
    rect->set_pivot(Vector2(0, 0));
    // The anchors already span the bottom edge, so x is 0 for the full width, while y keeps the
    // bar's thickness of 20.
    rect->set_sizeDelta(Vector2(0, rect->get_sizeDelta().y));

    GameObject* vertical = CreateScrollbar(resources);
    vertical->set_name(S("Scrollbar Vertical"));
    AttachToParent(vertical, root);
    vertical->GetComponent<Scrollbar>()->SetDirection(Scrollbar::Direction::BottomToTop, true);
    rect = RectOf(vertical);
    rect->set_anchorMin(Vector2(1, 0));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_pivot(Vector2(1, 1));
    // Read after the turn to BottomToTop, so x is the thickness of the upright bar; the zero gives
    // it the full height.
    rect->set_sizeDelta(Vector2(rect->get_sizeDelta().x, 0));

    rect = RectOf(viewport);
    Stretch(rect);
    rect->set_sizeDelta(Vector2(0, 0));
    rect->set_pivot(Vector2(0, 1));
    SlicedImage(viewport, resources.maskSprite, false);
    viewport->AddComponent<Mask>()->set_showMaskGraphic(false);

    rect = RectOf(content);
    rect->set_anchorMin(Vector2(0, 1));
    rect->set_anchorMax(Vector2(1, 1));
    // At 300 high in a 200 high view, the content starts with 100 units to scroll. Anchors and
    // pivot at the top keep its upper edge in view first.
    rect->set_sizeDelta(Vector2(0, 300));
    rect->set_pivot(Vector2(0, 1));

    auto* scroll = root->AddComponent<ScrollRect>();
    scroll->set_content(RectOf(content));
    scroll->set_viewport(RectOf(viewport));
    scroll->set_horizontalScrollbar(horizontal->GetComponent<Scrollbar>());
    scroll->set_verticalScrollbar(vertical->GetComponent<Scrollbar>());
    // Each bar hides itself when its direction has nothing to scroll, and the viewport takes over
    // the freed strip.
    scroll->set_horizontalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scroll->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scroll->set_horizontalScrollbarSpacing(-3);
    scroll->set_verticalScrollbarSpacing(-3);

    SlicedImage(root, resources.backgroundSprite, false)->set_color(s_PanelColor);
    return root;
}
} // namespace ZorvaEngine::UI

// The slash marks a type nested in ControlFactory. The fields are registered so that a script can
// fill the set by name before passing it to a Create method.
TARVIK_REGISTER_NESTED(ZorvaEngine::UI::ControlFactory::SpriteSet, ZorvaEngine::UI::ControlFactory,
                       ZorvaEngine::UI::kUIImage, "ControlFactory/SpriteSet")
{
    using Set = ZorvaEngine::UI::ControlFactory::SpriteSet;
    r.Field("standardSprite", &Set::standardSprite);
    r.Field("backgroundSprite", &Set::backgroundSprite);
    r.Field("inputFieldSprite", &Set::inputFieldSprite);
    r.Field("knobSprite", &Set::knobSprite);
    r.Field("checkmarkSprite", &Set::checkmarkSprite);
    r.Field("dropdownArrowSprite", &Set::dropdownArrowSprite);
    r.Field("maskSprite", &Set::maskSprite);
}

TARVIK_REGISTER(ZorvaEngine::UI::ControlFactory, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ControlFactory")
{
    using ZorvaEngine::UI::ControlFactory;
    // Marked abstract and registered without a constructor, since the methods below are reached
    // through the class and need no instance.
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Method("CreatePanel", &ControlFactory::CreatePanel);
    r.Method("CreateButton", &ControlFactory::CreateButton);
    r.Method("CreateText", &ControlFactory::CreateText);
    r.Method("CreateImage", &ControlFactory::CreateImage);
    r.Method("CreateRawImage", &ControlFactory::CreateRawImage);
    r.Method("CreateSlider", &ControlFactory::CreateSlider);
    r.Method("CreateScrollbar", &ControlFactory::CreateScrollbar);
    r.Method("CreateToggle", &ControlFactory::CreateToggle);
    r.Method("CreateInputField", &ControlFactory::CreateInputField);
    r.Method("CreateDropdown", &ControlFactory::CreateDropdown);
    r.Method("CreateScrollView", &ControlFactory::CreateScrollView);
    // These two are registered beside the Create methods, so a script can attach a finished
    // control and adjust its layer in the same way as the code above.
    r.Method("AttachToParent", &ControlFactory::AttachToParent);
    r.Method("SetLayerInHierarchy", &ControlFactory::SetLayerInHierarchy);
}
