/*
 * Builds complete text-package controls as object trees on top of the UI package's ControlFactory.
 * A builder creates the objects, adds graphics and components, connects the references and returns
 * the root without a parent. Rects that hold a text are laid out after the text was added, because
 * a new text changes the size of its rect. The scrollbar and the dropdown's frame come ready from
 * ControlFactory, and only the dropdown needs text labels and its own component added here.
 */
#include "packages/text/controls/RGX_ControlFactory.h"

#include "packages/text/components/RGX_CanvasText.h"
#include "packages/text/controls/RGX_Dropdown.h"
#include "packages/text/controls/RGX_InputField.h"
#include "packages/ui/Button.h"
#include "packages/ui/ControlFactory.h"
#include "packages/ui/Core/AddGraphic.h"
#include "packages/ui/Core/RectMask2D.h"
#include "packages/ui/Image.h"
#include "packages/ui/Scrollbar.h"

#include "ScriptAPI/Core/RectTransform.h"

#include "Tarvik/Registration.h"

namespace Zorva::Text
{
using namespace ZorvaEngine;
using ZorvaEngine::UI::ControlFactory;

namespace
{
Tarvik::String* S(const char* text)
{
    return Tarvik::String::New(text);
}

// Needs an object whose transform already is a RectTransform, which holds for all the objects
// passed in here; MakeButton adds one to its label for this.
RectTransform* RectOf(GameObject* go)
{
    return Tarvik::Cast<RectTransform>(go->get_transform());
}

// The sliced type keeps the sprite's border at its own size while the middle stretches, so one
// sprite suits controls of different sizes.
UI::Image* BackgroundImage(GameObject* go, Sprite* sprite)
{
    auto* image = UI::AddGraphic<UI::Image>(go);
    image->set_sprite(sprite);
    image->set_type(UI::Image::Type::Sliced);
    image->set_color(ControlFactory::s_DefaultSelectableColor);
    return image;
}

// The defaults overwrite colour and font size, so a caller that wants other values has to set them
// after this call.
RGX_CanvasText* NewText(GameObject* go, const char* text)
{
    auto* label = go->AddComponent<RGX_CanvasText>();
    label->set_text(S(text));
    RGX_ControlFactory::ApplyTextDefaults(label);
    return label;
}
} // namespace

GameObject* RGX_ControlFactory::NewRoot(Tarvik::String* name, Vector2 size)
{
    return ControlFactory::CreateRoot(name, size);
}

GameObject* RGX_ControlFactory::NewChild(Tarvik::String* name, GameObject* parent)
{
    return ControlFactory::CreateChild(name, parent);
}

void RGX_ControlFactory::AttachTo(GameObject* child, GameObject* parent)
{
    ControlFactory::AttachToParent(child, parent);
}

void RGX_ControlFactory::SetLayerDeep(GameObject* object, int32_t layer)
{
    ControlFactory::SetLayerInHierarchy(object, layer);
}

// Takes the colour from the UI package, so text made here matches that of the package's own
// controls; only the font size is local.
void RGX_ControlFactory::ApplyTextDefaults(RGX_TextBase* text)
{
    text->set_color(ControlFactory::s_TextColor);
    text->set_fontSize(kFontSize);
}

void RGX_ControlFactory::ApplyTransitionDefaults(UI::Selectable* selectable)
{
    ControlFactory::ApplyTransitionGreys(selectable);
}

// Uses no sprites; the parameter gives this builder the same signature as the others.
GameObject* RGX_ControlFactory::MakeText(Resources /*resources*/)
{
    GameObject* root = NewRoot(S("Text"), ControlFactory::s_ThickElementSize);
    NewText(root, "Some text");
    // A new text takes the settings' default size for its rect; the control keeps its own.
    RectOf(root)->set_sizeDelta(ControlFactory::s_ThickElementSize);
    return root;
}

GameObject* RGX_ControlFactory::MakeButton(Resources resources)
{
    GameObject* root = NewRoot(S("Button"), ControlFactory::s_ThickElementSize);
    // The label starts as a bare object, so it gets its RectTransform before it is attached and
    // before RectOf casts to that type.
    auto* label = Tarvik::New<GameObject>(S("Text"));
    label->AddComponent<RectTransform>();
    AttachTo(label, root);

    UI::Image* image = BackgroundImage(root, resources.standard);
    auto* button = root->AddComponent<UI::Button>();
    // The background is what the button tints on hover and press, so the image has to exist before
    // the button is connected.
    button->set_targetGraphic(image);
    ApplyTransitionDefaults(button);

    RGX_CanvasText* text = NewText(label, "Button");
    text->set_alignment(kCentre);
    RectTransform* rect = RectOf(label);
    // Anchors from 0 to 1 with a zero size delta stretch the label over the whole button. This has
    // to follow NewText, which would otherwise leave the text's default size in the rect.
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_sizeDelta(Vector2(0, 0));
    return root;
}

GameObject* RGX_ControlFactory::MakeScrollbar(Resources resources)
{
    // Both sprites have the same type, so swapping track and standard would still compile; the
    // order matters.
    return ControlFactory::BuildScrollbar(S("Scrollbar"), resources.track, resources.standard);
}

// The tree is root, then text area, then placeholder and text side by side. The root carries the
// background and the field component, and the area does the clipping.
GameObject* RGX_ControlFactory::MakeInputField(Resources resources)
{
    GameObject* root = NewRoot(S("Input Field"), ControlFactory::s_ThickElementSize);
    GameObject* area = NewChild(S("Text Area"), root);
    GameObject* placeholder = NewChild(S("Placeholder"), area);
    GameObject* textObject = NewChild(S("Text"), area);

    BackgroundImage(root, resources.entry);
    auto* field = root->AddComponent<RGX_InputField>();
    ApplyTransitionDefaults(field);

    // Clips the children to the area. Word wrapping is off, so a long entry would otherwise run
    // out over the border.
    area->AddComponent<UI::RectMask2D>();
    RectTransform* rect = RectOf(area);
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_sizeDelta(Vector2(0, 0));
    // With stretched anchors the offsets are insets from the parent's corners: 10 at each side, 6
    // at the bottom and 7 at the top. A root of 160 by 30 would leave an area of 140 by 17.
    rect->set_offsetMin(Vector2(10, 6));
    rect->set_offsetMax(Vector2(-10, -7));

    RGX_CanvasText* text = textObject->AddComponent<RGX_CanvasText>();
    text->set_text(Tarvik::String::Empty());
    text->set_enableWordWrapping(false);
    text->set_extraPadding(true);
    text->set_richText(true);
    ApplyTextDefaults(text);

    RGX_CanvasText* prompt = placeholder->AddComponent<RGX_CanvasText>();
    prompt->set_text(S("Type here..."));
    prompt->set_fontSize(kFontSize);
    prompt->set_fontStyle(kItalic);
    prompt->set_enableWordWrapping(false);
    prompt->set_extraPadding(true);
    // Read after ApplyTextDefaults has coloured the text, so the prompt has the same colour at
    // half the alpha: 1 becomes 0.5. The prompt does not use ApplyTextDefaults, as its colour
    // differs.
    Color faded = text->get_color();
    faded.a *= 0.5f;
    prompt->set_color(faded);

    // Both texts fill the area with no inset, so the prompt stands exactly where the typed text
    // will appear. It runs after both text components exist, since adding them changes the rects.
    for (GameObject* go : {textObject, placeholder})
    {
        rect = RectOf(go);
        rect->set_anchorMin(Vector2(0, 0));
        rect->set_anchorMax(Vector2(1, 1));
        rect->set_sizeDelta(Vector2(0, 0));
        rect->set_offsetMin(Vector2(0, 0));
        rect->set_offsetMax(Vector2(0, 0));
    }

    field->set_viewport(RectOf(area));
    field->set_textComponent(text);
    field->set_placeholder(prompt);
    // The font is read back from the text component, so the field starts with the font that text
    // really uses.
    field->set_fontAsset(text->get_font());
    return root;
}

// ControlFactory supplies the objects and images; the two labels are empty objects until the texts
// are added here.
GameObject* RGX_ControlFactory::MakeDropdown(Resources resources)
{
    const ControlFactory::DropdownSprites sprites{resources.standard, resources.track, resources.check,
                                                  resources.arrow, resources.clip};
    const ControlFactory::DropdownFrame f = ControlFactory::BuildDropdownFrame(S("Dropdown"), sprites);
    RGX_CanvasText* itemLabel = NewText(f.itemLabel, "");
    itemLabel->set_alignment(kMiddleLeft);
    RGX_CanvasText* caption = NewText(f.label, "");
    caption->set_alignment(kMiddleLeft);

    auto* dropdown = f.root->AddComponent<RGX_Dropdown>();
    dropdown->set_targetGraphic(f.rootImage);
    ApplyTransitionDefaults(dropdown);
    dropdown->set_template(RectOf(f.templateObject));
    dropdown->set_captionLabel(caption);
    dropdown->set_itemLabel(itemLabel);
    itemLabel->set_text(S(ControlFactory::kSampleOptions[0]));
    // Adding to the list directly does not refresh the caption. The setters above refreshed it
    // while the list was still empty, so the call after the loop is needed to show the first
    // option.
    for (const char* option : ControlFactory::kSampleOptions)
        dropdown->get_options()->Add(Tarvik::New<RGX_DropdownOption>(S(option)));
    dropdown->RefreshShownValue();

    // Layout comes after the labels, because adding a text resizes its rect.
    ControlFactory::LayDropdownOut(f);
    // RGX_Dropdown::Awake hides the template too, but it can run as soon as the component is
    // added, before set_template, and then finds none to hide.
    f.templateObject->SetActive(false);
    return f.root;
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER_NESTED(RGX_ControlFactory::Resources, RGX_ControlFactory, kTextImage, "RGX_ControlFactory/Resources")
{
    using Set = RGX_ControlFactory::Resources;
    r.Field("standard", &Set::standard);
    r.Field("track", &Set::track);
    r.Field("entry", &Set::entry);
    r.Field("extra", &Set::extra);
    r.Field("check", &Set::check);
    r.Field("arrow", &Set::arrow);
    r.Field("clip", &Set::clip);
}

// Marked abstract because the class has only static members and is not meant to be created.
// NewRoot, NewChild, ApplyTextDefaults and ApplyTransitionDefaults are not registered and serve
// C++ callers.
TARVIK_REGISTER(RGX_ControlFactory, kTextImage, "Zorva.Text", "RGX_ControlFactory")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Method("MakeText", &RGX_ControlFactory::MakeText);
    r.Method("MakeButton", &RGX_ControlFactory::MakeButton);
    r.Method("MakeScrollbar", &RGX_ControlFactory::MakeScrollbar);
    r.Method("MakeInputField", &RGX_ControlFactory::MakeInputField);
    r.Method("MakeDropdown", &RGX_ControlFactory::MakeDropdown);
    r.Method("AttachTo", &RGX_ControlFactory::AttachTo);
    r.Method("SetLayerDeep", &RGX_ControlFactory::SetLayerDeep);
}
