/*
 * Builds the game's UI as native objects under one canvas, with script components whose fields are
 * wired here. The Parts helper creates objects and components, appends them to the caller's object
 * list and keeps the first error. The builders return null or false, so chained conditions stop
 * adding components after a failure, though plain objects may still be made. GameUiScreen::Add
 * makes the sprites and the canvas, then runs the window builders in drawing order; GameUiScreen
 * owns the sprites until its destructor runs. MakeShopSprites and MakeValueTable stand apart and
 * fill a list of resource assets.
 */
#include "Tools/build-player-data/GameUiSource.h"

#include "Tools/build-player-data/AnimationClipSource.h"
#include "Tools/build-player-data/GameSettingsSource.h"

#include "Modules/UI/Canvas.h"
#include "Modules/Animation/Animator.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "ScriptAPI/Core/Renderer.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/RectTransform.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "game/board/ui/MapScrollPositioner.h"
#include "game/boot/BackKeyHandler.h"
#include "game/boot/EnergyBarView.h"
#include "game/meta/Rewards.h"
#include "game/boot/profile/UnitColors.h"
#include "game/ui/battle/BattleHud.h"
#include "game/ui/battle/BoosterInfoWindow.h"
#include "game/ui/battle/BoosterPanelWindow.h"
#include "game/ui/battle/BoosterSlotView.h"
#include "game/ui/battle/DebugPanel.h"
#include "game/ui/battle/QuestCards.h"
#include "game/ui/battle/QuestsWindow.h"
#include "game/ui/battle/BoosterCharge.h"
#include "game/ui/battle/LevelCompleteWindow.h"
#include "game/ui/battle/PauseWindow.h"
#include "game/ui/battle/LoadingScreens.h"
#include "game/ui/battle/OfferWindows.h"
#include "game/ui/battle/RewardWindows.h"
#include "game/ui/battle/CaptionView.h"
#include "game/ui/battle/PanelSwitcher.h"
#include "game/ui/battle/TutorialOverlayWindow.h"
#include "game/ui/battle/TutorialShade.h"
#include "game/ui/menu/ComicsWindow.h"
#include "game/ui/menu/ConsentWindow.h"
#include "game/ui/menu/FeaturedCharacterCard.h"
#include "game/ui/menu/HomeScreen.h"
#include "game/ui/menu/IndicatorWidgets.h"
#include "game/ui/menu/ProfileEditorWindows.h"
#include "game/ui/shop/ItemSlots.h"
#include "game/ui/battle/ValueTable.h"
#include "game/ui/menu/CharacterSkinView.h"
#include "game/ui/shop/LevelProgressWindow.h"
#include "game/ui/menu/SettingsWindow.h"
#include "game/ui/menu/TabButton.h"
#include "game/ui/shop/PriceLabels.h"
#include "game/ui/shop/RewardArgs.h"
#include "game/ui/shop/RewardCollect.h"
#include "game/ui/shop/RewardWindows.h"
#include "game/ui/shop/ShopCards.h"
#include "game/ui/shop/ShopWindows.h"
#include "game/ui/shop/OfferTimerWidget.h"
#include "game/ui/shop/SpriteCatalog.h"
#include "game/ui/windows/ConfirmWindow.h"
#include "game/ui/windows/MessageBoxWindow.h"
#include "game/views/effects/BoosterIconView.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "packages/text/components/RGX_CanvasText.h"
#include "packages/text/controls/RGX_InputField.h"
#include "packages/ui/Button.h"
#include "packages/ui/CanvasScaler.h"
#include "packages/ui/Core/RectMask2D.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/EventSystem/Raycasters/GraphicRaycaster.h"
#include "packages/ui/Image.h"
#include "packages/ui/Layout/HorizontalLayoutGroup.h"
#include "packages/ui/Layout/VerticalLayoutGroup.h"
#include "packages/ui/Slider.h"
#include "packages/ui/Toggle.h"

namespace
{
namespace game_ui_parts
{
using namespace game_ui;

constexpr float kWhite[3] = {1, 1, 1};

// A square sprite of one colour at 100 texels per unit; `texture` is set even when the sprite cannot be made, so
// that its owner can release it.
Sprite* NewFlatSprite(const char* name, const float (&colour)[3], int32_t texels, Texture2D*& texture)
{
    // Assigned before anything can fail, the texture reaches the caller on each exit; both callers
    // record it before they test the returned sprite.
    texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(name);
    if (!texture->InitTexture(texels, texels, 4, 0))
        return nullptr;
    // The casts cut the fraction off, so 0.5 becomes 127 and 1 becomes 255. A channel has to lie
    // between 0 and 1, since a float outside the range of uint8_t has no defined conversion.
    const ColorRGBA32 texel(uint8_t(colour[0] * 255), uint8_t(colour[1] * 255), uint8_t(colour[2] * 255), 255);
    // The array holds one colour for every texel: an edge of 4 gives 16 entries. The product is
    // formed as int32_t before it is widened, which keeps valid edges below 46341.
    const std::vector<ColorRGBA32> pixels(size_t(texels * texels), texel);
    texture->SetPixels32(0, pixels.data(), int64_t(pixels.size()));
    Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, float(texels), float(texels)), Vector2f(0.5f, 0.5f),
                                          100.0f, 0, Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
    if (sprite != nullptr)
        sprite->SetName(name);
    return sprite;
}
using ZorvaEngine::Color;
using ZorvaEngine::TextAnchor;
using ZorvaEngine::UI::Image;
using ZorvaEngine::UI::Text;
// Pairs of an id and a listed script. Parts::Script casts the second member to MonoScript without
// checking its type, so the list may hold nothing but script assets.
typedef std::vector<std::pair<int64_t, Object*>> Scripts;
// Centred both ways.
constexpr int32_t kCentredText = 514;

// Where an object sits in its parent, in the terms of a rectangle transform. The anchors are
// fractions of the parent's rectangle, position is the offset from them, and size is added to the
// span between them. With both anchors at one point the span is zero and size is the object's real
// size, while anchors at the parent's corners make it the difference from the parent's size.
struct Placement
{
    Vector2f anchorMin, anchorMax, position, size;
};

// Both anchors meet in the parent's middle, so x and y count from there, with y growing upwards.
// The box {0, -40, 100, 80} lies 40 below the parent's centre and is 100 wide and 80 high, however
// large the parent is. NewObject sets no pivot, so the offset applies to the default one.
Placement Centred(const Box& box)
{
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {box.x, box.y}, {box.width, box.height}};
}

// The parent's whole rectangle, less `inset` on every side.
Placement Stretched(float inset = 0.0f)
{
    // The inset is taken off both ends of each axis, hence the factor of two. An inset of 8 gives
    // a size of -16: under a parent 200 wide the child is 184 wide, with 8 left on either side.
    return {{0, 0}, {1, 1}, {0, 0}, {-2 * inset, -2 * inset}};
}

Color Opaque(const float (&rgb)[3])
{
    return Color(rgb[0], rgb[1], rgb[2], 1);
}

// The parts of the screen: the listed scripts they use, the font, the scene's object list and the first error.
class Parts
{
public:
    // Parts keeps references to the three arguments and owns none of them, so they must outlive
    // it. The error text should be empty on entry, because Fail writes nothing over an existing
    // one. The font is not passed here: it has to be set before the first NewText.
    Parts(const Scripts& scripts, std::vector<Object*>& objects, std::string& error)
        : m_Scripts(scripts), m_Objects(objects), m_Error(error)
    {
    }

    // The name has to match the full class name exactly, namespace included. The list is searched
    // from the start on each call and the first match wins. A miss records an error here, so
    // callers that get null need not report it again.
    MonoScript* Script(const char* name)
    {
        for (const auto& entry : m_Scripts)
            if (MonoScript* script = static_cast<MonoScript*>(entry.second); script->GetFullClassName() == name)
                return script;
        Fail(std::string("the script class ") + name + " is not listed");
        return nullptr;
    }

    // The first message is kept because it lies closest to the cause; later ones may just follow
    // from it. The constant false lets a bool builder return the call directly, and pointer
    // builders use the comma form to return null after it.
    bool Fail(const std::string& error)
    {
        if (m_Error.empty())
            m_Error = error;
        return false;
    }

    // A script component of the listed class on the object, its instance made so that fields can be set.
    template <class T> T* AddScript(GameObject& gameObject, const char* className)
    {
        // The script is looked up before the component is added, so a class that is not listed
        // leaves no empty script component on the object.
        MonoScript* script = Script(className);
        if (script == nullptr)
            return nullptr;
        Component* behaviour = AddComponent(gameObject, TypeOf<MonoBehaviour>(), nullptr, nullptr);
        if (behaviour == nullptr)
            return Fail("cannot add a script component"), nullptr;
        MonoBehaviour& host = *static_cast<MonoBehaviour*>(behaviour);
        host.GetManagedMonoReference().SetScriptInstanceIDInternal(script->GetInstanceID());
        script->Rebuild();
        ScriptingClassPtr klass = script->GetScriptClass();
        // Here the instance is constructed first and then bound to the host, the reverse of
        // MakeScriptAsset, which passes null and lets the host make its own. The script id is set
        // and the script rebuilt before that, so the steps have to keep their order. The
        // constructor also creates the nested objects that callers write into at once, such as a
        // text's font data.
        ScriptingObjectPtr instance = klass != nullptr ? NewObjectConstructedLogged(klass) : nullptr;
        if (instance == nullptr)
            return Fail(std::string("no script class ") + className), nullptr;
        host.GetManagedMonoReference().RebuildInstanceBase(host, klass, instance);
        // The component is listed only after it has its instance, so a script that failed does not
        // reach the object list.
        m_Objects.push_back(behaviour);
        // T has to be the C++ type of the class named by className; the two are paired by hand at
        // each call.
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(instance));
    }

    // Makes an object with a rectangle transform as a child of the parent. Later siblings draw
    // over earlier ones, so the order of NewObject calls in a builder is also its drawing order.
    // It returns a reference and reports no failure, which is why builders can create objects
    // freely between the checks on their components.
    GameObject& NewObject(const char* name, GameObject* parent, const Placement& at)
    {
        GameObject& gameObject = CreateGameObject(name, "RectTransform", nullptr);
        // The cast holds because the object was created with RectTransform as its transform. The
        // parent is set before the placement, which is measured against it.
        UI::RectTransform& rect = static_cast<UI::RectTransform&>(*gameObject.QueryComponent<Transform>());
        if (parent != nullptr)
            rect.SetParent(parent->QueryComponent<Transform>());
        rect.SetAnchorMin(at.anchorMin);
        rect.SetAnchorMax(at.anchorMax);
        rect.SetAnchoredPosition(at.position);
        rect.SetSizeDelta(at.size);
        m_Objects.push_back(&gameObject);
        m_Objects.push_back(&rect);
        return gameObject;
    }

    // Graphics need a canvas renderer on their own object, so the image and text makers call this
    // before they add their script. The component goes into the list here, unlike one added
    // directly with AddComponent, which its caller has to list.
    bool AddRenderer(GameObject& gameObject)
    {
        Component* renderer = AddComponent(gameObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
        if (renderer == nullptr)
            return Fail("cannot add a canvas renderer");
        m_Objects.push_back(renderer);
        return true;
    }

    // An image of the colour (and sprite, when given) on the object.
    Image* AddImage(GameObject& gameObject, Color color, ZorvaEngine::Sprite* sprite = nullptr)
    {
        // When the renderer cannot be added, the script is not tried and the caller gets null with
        // the error already recorded. Without a sprite the image is a plain rectangle of the
        // colour. It takes taps unless its raycast target is switched off afterwards.
        Image* image = AddRenderer(gameObject) ? AddScript<Image>(gameObject, "ZorvaEngine.UI.Image") : nullptr;
        if (image != nullptr)
        {
            image->m_Color = color;
            image->m_Sprite = sprite;
        }
        return image;
    }

    Image* NewImage(const char* name, GameObject* parent, const Placement& at, Color color,
                    ZorvaEngine::Sprite* sprite = nullptr)
    {
        return AddImage(NewObject(name, parent, at), color, sprite);
    }

    // Makes a label of the UI package, in the font set on Parts. The string is a managed one, so a
    // caller can pass a text straight from the localisation table. Unlike NewCanvasText it leaves
    // the raycast target on; Passive switches it off where a label lies over something that has to
    // be tapped.
    Text* NewText(const char* name, GameObject& parent, const Placement& at, Tarvik::String* value, int32_t size,
                  Color color)
    {
        GameObject& gameObject = NewObject(name, &parent, at);
        Text* text = AddRenderer(gameObject) ? AddScript<Text>(gameObject, "ZorvaEngine.UI.Text") : nullptr;
        if (text == nullptr)
            return nullptr;
        text->m_FontData->m_Font = m_Font;
        text->m_FontData->m_FontSize = size;
        text->m_FontData->m_Alignment = TextAnchor::MiddleCenter;
        text->m_Text = value;
        text->m_Color = color;
        return text;
    }

    // A canvas text of the text package, in the package's default font asset, centred.
    Zorva::Text::RGX_CanvasText* NewCanvasText(const char* name, GameObject& parent, const Placement& at,
                                               const char* value, int32_t size, Color color)
    {
        GameObject& gameObject = NewObject(name, &parent, at);
        auto* text = AddRenderer(gameObject)
                         ? AddScript<Zorva::Text::RGX_CanvasText>(gameObject, "Zorva.Text.RGX_CanvasText")
                         : nullptr;
        if (text == nullptr)
            return nullptr;
        text->m_text = Tarvik::String::New(value);
        text->m_fontSize = text->m_fontSizeBase = float(size);
        text->m_textAlignment = kCentredText;
        text->m_fontColor = color;
        // Labels never take taps: swipes on the board pass under them.
        text->set_raycastTarget(false);
        // The colour is also kept as bytes and must agree with the float colour set above. The
        // casts cut off the fraction: 0.15 becomes 38.
        text->m_fontColor32 = ZorvaEngine::Color32(uint8_t(color.r * 255), uint8_t(color.g * 255),
                                                   uint8_t(color.b * 255), uint8_t(color.a * 255));
        return text;
    }

    // An image that lets taps through to what lies under it.
    Image* NewPassiveImage(const char* name, GameObject* parent, const Placement& at, Color color,
                           ZorvaEngine::Sprite* sprite = nullptr)
    {
        Image* image = NewImage(name, parent, at, color, sprite);
        if (image != nullptr)
            image->m_RaycastTarget = false;
        return image;
    }

    // A flat button with a centred label; `label` receives the label's text component when asked for. With
    // `canvasLabel` the label is a canvas text of the text package instead, given there.
    ZorvaEngine::UI::Button* NewButton(const char* name, GameObject& parent, const Placement& at, Color color,
                                       Tarvik::String* value, Text** label = nullptr,
                                       Zorva::Text::RGX_CanvasText** canvasLabel = nullptr)
    {
        // Builds the object, image, button script and label in that order, and returns null if one
        // of the components cannot be made. The label fills the button in white at size 40. Some
        // callers pass an empty string: the label then exists for a script to write to, or simply
        // shows nothing.
        GameObject& gameObject = NewObject(name, &parent, at);
        Image* image = AddImage(gameObject, color);
        if (image == nullptr)
            return nullptr;
        auto* button = AddScript<ZorvaEngine::UI::Button>(gameObject, "ZorvaEngine.UI.Button");
        // The button's image is its target graphic.
        if (button != nullptr)
            button->m_TargetGraphic = image;
        // With a canvas label asked for, the UI package's label is not made and the label argument
        // is ignored. The caller's pointer is set to null on a failure from here on, but the exit
        // above for a missing image leaves it as the caller initialised it. The string is
        // converted to UTF-8 here and so may not be null.
        if (canvasLabel != nullptr)
        {
            *canvasLabel = button != nullptr ? NewCanvasText("Label", gameObject, Stretched(), value->ToUtf8().c_str(),
                                                             40, Color(1, 1, 1, 1))
                                             : nullptr;
            return *canvasLabel != nullptr ? button : nullptr;
        }
        Text* text =
            button != nullptr ? NewText("Label", gameObject, Stretched(), value, 40, Color(1, 1, 1, 1)) : nullptr;
        if (text == nullptr)
            return nullptr;
        if (label != nullptr)
            *label = text;
        return button;
    }

    // A window object filling the canvas; its root and background are added by the caller.
    GameObject& NewWindow(const char* name, GameObject& canvas) { return NewObject(name, &canvas, Stretched()); }
    // A native component added by the caller, written with the scene.
    void Keep(Object* object) { m_Objects.push_back(object); }

    // Set by GameUiScreen::Add right after construction; NewText copies this pointer into the font
    // data of each label.
    ZorvaEngine::Font* m_Font = nullptr;

private:
    const Scripts& m_Scripts;
    std::vector<Object*>& m_Objects;
    std::string& m_Error;
};

// Bridges two kinds of object: Parts makes native ones, while the scripts' fields hold managed
// ones. It takes a reference, so a pointer that may be null has to be checked first. T must fit
// the native object; a transform can be fetched as Transform or as RectTransform, because every
// object NewObject makes has the latter.
template <class T> T* Wrapper(Object& object)
{
    return ZorvaEngine::FromScriptingObject<T>(GetOrCreateScriptingWrapper(&object));
}

// The chapter map's screen: the scrolling content the chapter controller shows its map under, behind every
// window.
bool AddMapScreen(Parts& parts, GameObject& canvas)
{
    GameObject& screen = parts.NewObject("MapScreen", &canvas, Stretched());
    GameObject& content = parts.NewObject("Content", &screen, Stretched());
    return parts.AddScript<Game::MapScrollPositioner>(content, "Game.MapScrollPositioner") != nullptr;
}

// The script sits on the window object and the visible parts hang under Root. The window builders
// below repeat this split: hiding the root leaves the window object, and with it the script,
// active.
bool AddLoadingScreen(Parts& parts, GameObject& canvas, ZorvaEngine::Sprite* white)
{
    GameObject& window = parts.NewWindow("LoadingScreen", canvas);
    auto* screen = parts.AddScript<Game::LoadingScreen>(window, "Game.LoadingScreen");
    if (screen == nullptr)
        return false;
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    GameObject& preparing = parts.NewObject("Preparing", &root, Centred(kPreparing));
    Text* label = parts.AddImage(root, Opaque(kLoadingBackground)) != nullptr &&
                          parts.AddImage(preparing, Opaque(kPreparingColour)) != nullptr
                      ? parts.NewText("Label", root, Centred(kLabel), Tarvik::String::New(""), 48, Color(1, 1, 1, 1))
                      : nullptr;
    GameObject& bar = parts.NewObject("Bar", &root, Centred(kBar));
    GameObject& fillObject = parts.NewObject("Fill", &bar, Stretched(kBarInset));
    Image* fill = label != nullptr && parts.AddImage(bar, Opaque(kBarFrameColour)) != nullptr
                      ? parts.AddImage(fillObject, Opaque(kFillColour), white)
                      : nullptr;
    if (fill == nullptr)
        return false;
    // A filled image shows only a share of its width, and at 0 the bar is empty. The screen gets
    // the image through fillImage to change the amount. The white sprite leaves the image's own
    // colour unchanged, as the two are multiplied.
    fill->m_Type = Image::Type::Filled;
    fill->m_FillMethod = Image::FillMethod::Horizontal;
    fill->m_FillOrigin = 0;
    fill->m_FillAmount = 0.0f;
    screen->root = Wrapper<ZorvaEngine::GameObject>(root);
    screen->barGroup = Wrapper<ZorvaEngine::GameObject>(bar);
    screen->preparingIndicator = Wrapper<ZorvaEngine::GameObject>(preparing);
    screen->fillImage = fill;
    screen->label = label;
    // The screen gets the key of its text, while the label itself starts empty. The confirm and
    // settings windows differ: their texts are read from the table while they are built.
    screen->labelKey = Tarvik::String::New(kLoadingLabelKey);
    return true;
}

bool AddMessageBox(Parts& parts, GameObject& canvas)
{
    using ZorvaEngine::UI::Button;
    GameObject& window = parts.NewWindow("MessageBox", canvas);
    auto* box = parts.AddScript<Game::MessageBoxWindow>(window, "Game.MessageBoxWindow");
    if (box == nullptr)
        return false;
    // The dimmed background comes first among the window's children, so that the root draws over it; a tap
    // on it dismisses the box.
    GameObject& background = parts.NewObject("Background", &window, Stretched());
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    GameObject& panel = parts.NewObject("Panel", &root, Centred(kPanel));
    Button* dismiss = parts.AddImage(background, Color(0, 0, 0, kDimAlpha)) != nullptr
                          ? parts.AddScript<Button>(background, "ZorvaEngine.UI.Button")
                          : nullptr;
    Text* message = dismiss != nullptr && parts.AddImage(panel, Opaque(kPanelColour)) != nullptr
                        ? parts.NewText("Message", panel, Centred(kMessage), Tarvik::String::New(""), 40,
                                        Color(0.15f, 0.1f, 0.05f, 1))
                        : nullptr;
    GameObject& row = parts.NewObject("Buttons", &panel, Centred(kButtonRow));
    auto* layout =
        message != nullptr
            ? parts.AddScript<ZorvaEngine::UI::HorizontalLayoutGroup>(row, "ZorvaEngine.UI.HorizontalLayoutGroup")
            : nullptr;
    if (layout == nullptr)
        return false;
    // The row centres its buttons but leaves their size alone, because control and forced
    // expansion are both off. When one of the two buttons is hidden, the other moves to the
    // middle, which fixed positions could not give.
    layout->m_ChildAlignment = TextAnchor::MiddleCenter;
    layout->m_Spacing = kButtonSpacing;
    layout->m_ChildControlWidth = layout->m_ChildControlHeight = false;
    layout->m_ChildForceExpandWidth = layout->m_ChildForceExpandHeight = false;
    // Only the size of this placement counts in the end, as the row sets the buttons' positions.
    const Placement button = Centred({0, 0, kButtonWidth, kButtonHeight});
    Text* confirmLabel = nullptr;
    Text* secondLabel = nullptr;
    Button* confirm =
        parts.NewButton("Confirm", row, button, Opaque(kConfirmColour), Tarvik::String::New(""), &confirmLabel);
    Button* cancel = confirm != nullptr ? parts.NewButton("Cancel", row, button, Opaque(kCancelColour),
                                                          Tarvik::String::New(""), &secondLabel)
                                        : nullptr;
    // Both anchors sit in the panel's top right corner, and the offset points inwards by one side
    // length on each axis. With a side of 60 the button would stand 60 left of and 60 below the
    // corner. Several other windows repeat this placement for their close button.
    const float corner = -kCloseSide;
    const Placement closeAt = {{1, 1}, {1, 1}, {corner, corner}, {kCloseSide, kCloseSide}};
    Button* close = cancel != nullptr
                        ? parts.NewButton("Close", panel, closeAt, Opaque(kCloseColour), Tarvik::String::New("X"))
                        : nullptr;
    if (close == nullptr)
        return false;
    box->root = Wrapper<ZorvaEngine::GameObject>(root);
    box->background = dismiss;
    box->confirmButton = confirm;
    box->cancelButton = cancel;
    box->closeButton = close;
    box->messageText = message;
    box->confirmLabelText = confirmLabel;
    box->secondLabelText = secondLabel;
    return true;
}

bool AddConfirmWindow(Parts& parts, GameObject& canvas, Zorva::Kits::LocalizationTable& texts)
{
    // The texts are read and checked before the first object is made, so a gap in the table leaves
    // nothing of this window behind. Their order is fixed by keys: message, rate, later.
    Tarvik::String* fixed[3] = {};
    const char* const keys[3] = {kConfirmMessageKey, kRateKey, kLaterKey};
    for (int i = 0; i < 3; ++i)
    {
        fixed[i] = texts.Get(Tarvik::String::New(keys[i]));
        // Get is taken to answer an unknown key with the key itself, so a text equal to its key
        // counts as absent. A table that really gave a key its own name as text would be refused
        // as well.
        if (fixed[i]->ToUtf8() == keys[i])
            return parts.Fail(std::string("the localisation table has no text for ") + keys[i]);
    }
    GameObject& window = parts.NewWindow("ConfirmWindow", canvas);
    auto* confirm = parts.AddScript<Game::ConfirmWindow>(window, "Game.ConfirmWindow");
    if (confirm == nullptr)
        return false;
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    GameObject& panel = parts.NewObject("Panel", &root, Centred(kPanel));
    const float y = kButtonRow.y;
    auto* rate =
        parts.AddImage(panel, Opaque(kConfirmPanelColour)) != nullptr &&
                parts.NewText("Message", panel, Centred(kMessage), fixed[0], 40, Color(0.05f, 0.1f, 0.2f, 1)) != nullptr
            ? parts.NewButton("Rate", panel, Centred({kRateX, y, kButtonWidth, kButtonHeight}), Opaque(kConfirmColour),
                              fixed[1])
            : nullptr;
    auto* later = rate != nullptr ? parts.NewButton("Later", panel, Centred({kLaterX, y, kButtonWidth, kButtonHeight}),
                                                    Opaque(kCancelColour), fixed[2])
                                  : nullptr;
    if (later == nullptr)
        return false;
    confirm->root = Wrapper<ZorvaEngine::GameObject>(root);
    confirm->buttonA = rate;
    confirm->buttonB = later;
    return true;
}
// Window 3: the parts the HUD drives, all under its root; the goal prefab is an inactive child the HUD copies, as
// it copies the profile's avatar character from the catalogue under its character's place.
// The HUD's booster charge bar: the ring's frame under its radial fill, the marker at the fill's tip, the glow
// the ring switches with the fill, and the button with its ready and reveal marks, hidden until the charge is
// full.
Game::BoosterChargeButton* NewBoosterCharge(Parts& parts, GameObject& root)
{
    using ZorvaEngine::UI::Button;
    // Two scripts share this object: the button script that is returned to the HUD, and the ring
    // script that is given the fill, the marker and the glow. The two are tied together at the end
    // through bar->ring.
    GameObject& barObject = parts.NewObject("BoosterCharge", &root, Centred(kBoosterChargeRing));
    auto* bar = parts.AddScript<Game::BoosterChargeButton>(barObject, "Game.BoosterChargeButton");
    auto* ring = bar != nullptr ? parts.AddScript<Game::BoosterChargeRing>(barObject, "Game.BoosterChargeRing") : nullptr;
    Image* frame = ring != nullptr ? parts.NewPassiveImage("Frame", &barObject, Stretched(), Opaque(kBoosterChargeFrameColour))
                                   : nullptr;
    Image* fill = frame != nullptr ? parts.NewPassiveImage("Fill", &barObject, Stretched(8), Opaque(kBoosterChargeFillColour))
                                   : nullptr;
    if (fill == nullptr)
        return nullptr;
    // The fill grows round the centre and starts at 0, an empty ring. Its inset of 8 leaves a
    // border of the frame visible on every side.
    fill->m_Type = Image::Type::Filled;
    fill->m_FillMethod = Image::FillMethod::Radial360;
    fill->m_FillAmount = 0.0f;
    // The marker covers the whole ring and draws nothing itself. Its tip hangs from the middle of
    // the top edge, 6 units down, so turning the marker about its centre carries the tip round the
    // ring.
    GameObject& marker = parts.NewObject("Marker", &barObject, Stretched());
    Image* tip = parts.NewPassiveImage("Tip", &marker, {{0.5f, 1}, {0.5f, 1}, {0, -6}, {16, 16}}, Color(1, 1, 1, 1));
    GameObject& glowObject = parts.NewObject("Glow", &barObject, Stretched());
    // The glow is a native sprite renderer, not an image, because the ring holds a Renderer. It is
    // added directly, so it has to be put in the object list by hand further down.
    auto* glow = tip != nullptr ? static_cast<Renderer*>(AddComponent(glowObject, TypeOf<SpriteRenderer>(), nullptr, nullptr))
                                : nullptr;
    // Hidden until the charge is full.
    GameObject& buttonObject = parts.NewObject("Button", &barObject, Stretched());
    // An alpha of 0.01 leaves the face all but invisible over the fill, while the image still
    // gives the button a surface for taps.
    Image* face = glow != nullptr ? parts.AddImage(buttonObject, Color(1, 1, 1, 0.01f)) : nullptr;
    auto* button = face != nullptr ? parts.AddScript<Button>(buttonObject, "ZorvaEngine.UI.Button") : nullptr;
    if (button == nullptr)
        return nullptr;
    button->m_TargetGraphic = face;
    buttonObject.SetActive(false);
    // Listed only now that the checks are past, since Keep takes whatever pointer it is given,
    // null included.
    parts.Keep(glow);
    GameObject* marks[4] = {};
    const char* names[4] = {"ReadyA", "ReadyB", "RevealA", "RevealB"};
    // The four marks are empty objects over the ring, all hidden. Their index ties them to the
    // fields below: 0 and 1 are the ready pair, 2 and 3 the reveal pair.
    for (int i = 0; i < 4; ++i)
    {
        marks[i] = &parts.NewObject(names[i], &barObject, Stretched());
        marks[i]->SetActive(false);
    }
    ring->fillImage = fill;
    ring->marker = Wrapper<ZorvaEngine::Transform>(*marker.QueryComponent<Transform>());
    ring->glow = Wrapper<ZorvaEngine::Renderer>(*glow);
    bar->ring = ring;
    bar->button = button;
    bar->readyObjectA = Wrapper<ZorvaEngine::GameObject>(*marks[0]);
    bar->readyObjectB = Wrapper<ZorvaEngine::GameObject>(*marks[1]);
    bar->revealObjectA = Wrapper<ZorvaEngine::GameObject>(*marks[2]);
    bar->revealObjectB = Wrapper<ZorvaEngine::GameObject>(*marks[3]);
    bar->markerObject = Wrapper<ZorvaEngine::GameObject>(marker);
    return bar;
}

// The HUD shows a character from the catalogue, so an absent catalogue is refused before anything
// is created. Inside Root the overlay comes first and the booster charge last, which puts the
// charge above the bars, the goals and the buttons.
bool AddBattleHud(Parts& parts, GameObject& canvas, Game::AvatarCatalogue* avatars)
{
    if (avatars == nullptr)
        return parts.Fail("the resources hold no avatar catalogue for the battle HUD");
    using ZorvaEngine::UI::Button;
    GameObject& window = parts.NewWindow("BattleHud", canvas);
    auto* hud = parts.AddScript<Game::BattleHud>(window, "Game.BattleHud");
    if (hud == nullptr)
        return false;
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    Image* overlay = parts.NewPassiveImage("Overlay", &root, Stretched(), Color(0, 0, 0, 0));
    Image* top = overlay != nullptr ? parts.NewPassiveImage("TopBar", &root, Centred(kHudTopBar), Opaque(kHudBarColour))
                                    : nullptr;
    GameObject& movesObject = parts.NewObject("Moves", &root, Centred(kMovesBox));
    Image* movesBox = top != nullptr ? parts.AddImage(movesObject, Opaque(kMovesBoxColour)) : nullptr;
    if (movesBox != nullptr)
        movesBox->m_RaycastTarget = false;
    auto* moves = movesBox != nullptr ? parts.NewCanvasText("MovesText", movesObject, Stretched(), "", kMovesFontSize,
                                                            Opaque(kMovesTextColour))
                                      : nullptr;
    GameObject& goals = parts.NewObject("Goals", &root, Centred(kGoalRow));
    auto* row =
        moves != nullptr
            ? parts.AddScript<ZorvaEngine::UI::HorizontalLayoutGroup>(goals, "ZorvaEngine.UI.HorizontalLayoutGroup")
            : nullptr;
    if (row == nullptr)
        return false;
    // Goals line up from the left with a fixed gap and keep the size of the prefab, since the row
    // neither controls nor stretches its children.
    row->m_ChildAlignment = TextAnchor::MiddleLeft;
    row->m_Spacing = kGoalSpacing;
    row->m_ChildControlWidth = row->m_ChildControlHeight = false;
    row->m_ChildForceExpandWidth = row->m_ChildForceExpandHeight = false;
    // The prefab hangs under Root and not under the goal row, so that it is not one of the row's
    // children. It is as high as the row; its icon sits 25 above the centre and its count 40
    // below.
    GameObject& goal = parts.NewObject("GoalPrefab", &root, Centred({0, 0, kGoalWidth, kGoalRow.height}));
    auto* goalView = parts.AddScript<Game::GoalView>(goal, "Game.GoalView");
    Image* icon = goalView != nullptr
                      ? parts.NewPassiveImage("Icon", &goal, Centred({0, 25, kGoalIconSide, kGoalIconSide}),
                                              Opaque(kGoalIconColour))
                      : nullptr;
    auto* goalText = icon != nullptr ? parts.NewCanvasText("Count", goal, Centred({0, -40, kGoalWidth, 80}), "",
                                                           kGoalFontSize, Color(1, 1, 1, 1))
                                     : nullptr;
    if (goalText == nullptr)
        return false;
    goal.SetActive(false);
    goalView->icon = icon;
    goalView->label = goalText;

    Button* pause =
        parts.NewButton("Pause", root, Centred(kPauseButton), Opaque(kPauseColour), Tarvik::String::New("II"));
    Image* bottom = pause != nullptr
                        ? parts.NewPassiveImage("BottomBar", &root, Centred(kHudBottomBar), Opaque(kHudBarColour))
                        : nullptr;
    if (bottom == nullptr)
        return false;
    Button* actions[3] = {};
    const char* names[3] = {"State", "FirstAction", "SecondAction"};
    // The buttons take their y from the bottom bar and are created after it, so they draw on top
    // of it. Index 0 is the state button, 1 and 2 are the two actions, matching the fields they
    // are stored in below.
    for (int i = 0; i < 3; ++i)
        if ((actions[i] =
                 parts.NewButton(names[i], root, Centred({kActionXs[i], kHudBottomBar.y, kActionSide, kActionSide}),
                                 Opaque(kActionColour), Tarvik::String::New(""))) == nullptr)
            return false;
    // The counter panel and the flashes start hidden; the HUD switches them.
    GameObject& counter = parts.NewObject("CounterPanel", &root, Centred({-400, 700, 200, 100}));
    // The button is created after the text and covers it with black at an alpha of 0.3. The text
    // takes no taps, so the whole panel acts as one button.
    auto* counterText = parts.NewCanvasText("CounterText", counter, Stretched(), "0", 48, Color(1, 1, 1, 1));
    Button* counterButton = counterText != nullptr ? parts.NewButton("CounterButton", counter, Stretched(),
                                                                     Color(0, 0, 0, 0.3f), Tarvik::String::New(""))
                                                   : nullptr;
    auto* info = counterButton != nullptr
                     ? parts.NewCanvasText("Info", root, Centred({0, -760, 900, 60}), "", 40, Color(1, 1, 1, 1))
                     : nullptr;
    if (info == nullptr)
        return false;
    // The moves flash has the same box as the moves counter and lies over it. The counter flash is
    // a child of the counter panel, so it can only appear while that panel is shown.
    GameObject& movesFlash = parts.NewObject("MovesFlash", &root, Centred(kMovesBox));
    GameObject& counterFlash = parts.NewObject("CounterFlash", &counter, Stretched());
    GameObject& flag = parts.NewObject("Flag", &root, Centred({0, 700, 60, 60}));
    GameObject& state = parts.NewObject("StateObject", &root, Centred({0, 0, 10, 10}));
    counter.SetActive(false);
    movesFlash.SetActive(false);
    counterFlash.SetActive(false);
    flag.SetActive(false);
    GameObject& character = parts.NewObject("Character", &root, Centred(kHudCharacter));
    Game::BoosterChargeButton* charge = NewBoosterCharge(parts, root);
    if (charge == nullptr)
        return false;

    hud->root = Wrapper<ZorvaEngine::GameObject>(root);
    hud->avatarCatalogue = avatars;
    hud->avatarParent = Wrapper<ZorvaEngine::Transform>(*character.QueryComponent<Transform>());
    hud->overlay = overlay;
    hud->movesText = moves;
    hud->goalParent = Wrapper<ZorvaEngine::Transform>(*goals.QueryComponent<Transform>());
    hud->goalPrefab = goalView;
    hud->buttonA = pause;
    hud->stateButton = actions[0];
    hud->firstActionButton = actions[1];
    hud->secondActionButton = actions[2];
    hud->counterButton = counterButton;
    hud->counterPanel = Wrapper<ZorvaEngine::GameObject>(counter);
    hud->counterText = counterText;
    hud->infoText = info;
    hud->movesFlash = Wrapper<ZorvaEngine::GameObject>(movesFlash);
    hud->counterFlash = Wrapper<ZorvaEngine::GameObject>(counterFlash);
    hud->flagObject = Wrapper<ZorvaEngine::GameObject>(flag);
    hud->stateObject = Wrapper<ZorvaEngine::GameObject>(state);
    hud->boosterCharge = charge;
    return true;
}

// A coin or energy price label: a canvas text with the label's two styles as named objects (the style tag takes
// the name).
template <class Label>
Label* NewPriceLabel(Parts& parts, GameObject& parent, const char* name, const Placement& at, const char* className)
{
    // Serves the coin and the energy label alike, as both have a text and two style fields of the
    // same names. The class name has to belong to Label. The style objects are empty children
    // whose names carry the information, so renaming them changes how the label's text looks.
    GameObject& object = parts.NewObject(name, &parent, at);
    auto* text = parts.NewCanvasText("Text", object, Stretched(), "", 40, Color(1, 1, 1, 1));
    auto* label = text != nullptr ? parts.AddScript<Label>(object, className) : nullptr;
    if (label == nullptr)
        return nullptr;
    label->text = text;
    label->affordableStyle = Wrapper<ZorvaEngine::GameObject>(parts.NewObject(kAffordableStyle, &object, Stretched()));
    label->unaffordableStyle =
        Wrapper<ZorvaEngine::GameObject>(parts.NewObject(kUnaffordableStyle, &object, Stretched()));
    return label;
}

// Five stars in a row above the panel's centre, each a toggle between the lit and the unlit sprite; null when a
// script is missing.
Tarvik::List<Game::SpriteToggle*>* NewStars(Parts& parts, GameObject& panel, ZorvaEngine::Sprite* lit,
                                            ZorvaEngine::Sprite* unlit)
{
    auto* stars = Tarvik::New<Tarvik::List<Game::SpriteToggle*>>();
    for (int i = 0; i < kStarCount; ++i)
    {
        // Spreads the stars evenly about the centre. With five stars the middle index is 2, so the
        // offsets are -2, -1, 0, 1 and 2 steps. The division is done in floats, so an even count
        // works too: four stars would stand at -1.5, -0.5, 0.5 and 1.5 steps.
        const float x = (float(i) - float(kStarCount - 1) / 2.0f) * kStarStep;
        GameObject& starObject = parts.NewObject("Star", &panel, Centred({x, kStarY, kStarSide, kStarSide}));
        // White leaves the sprite's colours as they are. The image starts with the unlit sprite to
        // agree with the toggle's on being false below.
        Image* image = parts.AddImage(starObject, Color(1, 1, 1, 1), unlit);
        auto* star = image != nullptr ? parts.AddScript<Game::SpriteToggle>(starObject, "Game.SpriteToggle") : nullptr;
        // A failure drops the managed list, while the stars already made stay in the object list.
        // The caller turns the null into a failed window.
        if (star == nullptr)
            return nullptr;
        star->image = image;
        star->onSprite = lit;
        star->offSprite = unlit;
        star->on = false;
        stars->Add(star);
    }
    return stars;
}

// A popup's frame: the window object with its script, a dimmed background button (first, so that the root draws
// over it), the root and the panel with its title.
template <class Window> struct Popup
{
    // NewPopup fills all five members together or leaves all of them null, so testing window is
    // enough before the others are used. The pointers refer to objects of the scene and own
    // nothing.
    Window* window = nullptr;
    GameObject* root = nullptr;
    GameObject* panel = nullptr;
    ZorvaEngine::UI::Button* background = nullptr;
    Zorva::Text::RGX_CanvasText* title = nullptr;
};

template <class Window>
Popup<Window> NewPopup(Parts& parts, GameObject& canvas, const char* name, const char* className, const Box& panelBox,
                       const float (&panelColour)[3], const char* title)
{
    // The failing exits below return this popup while it is still empty, so callers just test its
    // window and return false.
    Popup<Window> popup;
    GameObject& object = parts.NewWindow(name, canvas);
    Window* window = parts.AddScript<Window>(object, className);
    if (window == nullptr)
        return popup;
    GameObject& background = parts.NewObject("Background", &object, Stretched());
    GameObject& root = parts.NewObject("Root", &object, Stretched());
    GameObject& panel = parts.NewObject("Panel", &root, Centred(panelBox));
    // The dimmed image is the button's tap surface. As it fills the canvas behind the panel, a tap
    // beside the panel reaches it, while the panel's own image stops taps on the panel.
    auto* button = parts.AddImage(background, Color(0, 0, 0, kDimAlpha)) != nullptr
                       ? parts.AddScript<ZorvaEngine::UI::Button>(background, "ZorvaEngine.UI.Button")
                       : nullptr;
    auto* heading = button != nullptr && parts.AddImage(panel, Opaque(panelColour)) != nullptr
                        ? parts.NewCanvasText("Title", panel, Centred(kPopupTitle), title, 64, Color(1, 1, 1, 1))
                        : nullptr;
    if (heading == nullptr)
        return popup;
    window->root = Wrapper<ZorvaEngine::GameObject>(root);
    window->background = button;
    popup = {window, &root, &panel, button, heading};
    return popup;
}

// Declared early because the pause window uses it before the definition, which stands with the
// settings window.
ZorvaEngine::UI::Toggle* NewSwitch(Parts& parts, GameObject& parent, const char* name, const Box& at);

// Window 13: the caption, the two switches, resume (the close request), restart with its cost, exit, the corner's
// close button and the empty popup's button, which the window hides when it shows.
bool AddPauseWindow(Parts& parts, GameObject& canvas)
{
    using ZorvaEngine::UI::Button;
    // The popup's title starts empty and becomes the window's level caption. The panel is
    // dereferenced only after the check, as it is null when the frame could not be made.
    Popup<Game::PauseWindow> popup = NewPopup<Game::PauseWindow>(parts, canvas, "PauseWindow", "Game.PauseWindow",
                                                                 kPausePanel, kPausePanelColour, "");
    if (popup.window == nullptr)
        return false;
    GameObject& panel = *popup.panel;
    // The switches use the same two boxes as the settings window, so changing one of these
    // constants moves the switch in both windows.
    auto* sound = NewSwitch(parts, panel, "Sound", kSoundSwitch);
    auto* music = sound != nullptr ? NewSwitch(parts, panel, "Music", kMusicSwitch) : nullptr;
    Button* buttons[3] = {};
    const char* names[3] = {"Resume", "Restart", "Exit"};
    const char* labels[3] = {">", "<<", "X"};
    // Pointers to whole arrays keep the three-element type that Opaque takes; a plain float
    // pointer would not match its parameter.
    const float (*colours[3])[3] = {&kPauseResumeColour, &kPauseRestartColour, &kPauseExitColour};
    // When a switch could not be made the loop body does not run, buttons[2] stays null and the
    // chain below ends in a null cost label. That one test therefore covers the switches too.
    for (int i = 0; i < 3 && music != nullptr; ++i)
        if ((buttons[i] = parts.NewButton(names[i], panel, Centred({0, kPauseButtonYs[i], 460, 110}),
                                          Opaque(*colours[i]), Tarvik::String::New(labels[i]))) == nullptr)
            return false;
    const float corner = -kCloseSide;
    Button* close = buttons[2] != nullptr
                        ? parts.NewButton("Close", panel, {{1, 1}, {1, 1}, {corner, corner}, {kCloseSide, kCloseSide}},
                                          Opaque(kCloseColour), Tarvik::String::New("X"))
                        : nullptr;
    Button* empty = close != nullptr ? parts.NewButton("Empty", panel, Centred({0, -420, 200, 60}), Opaque(kCloseColour),
                                                       Tarvik::String::New(""))
                                     : nullptr;
    auto* cost = empty != nullptr ? NewPriceLabel<Game::EnergyPriceLabel>(parts, panel, "EnergyCost",
                                                                          Centred(kPauseRestartCost),
                                                                          "Game.EnergyPriceLabel")
                                  : nullptr;
    if (cost == nullptr)
        return false;
    Game::PauseWindow* pause = popup.window;
    pause->levelCaption = popup.title;
    pause->soundToggle = sound;
    pause->musicToggle = music;
    // By field, actionButton1 is resume, actionButton2 is exit and actionButton4 the empty popup's
    // button.
    pause->actionButton1 = buttons[0];
    pause->restartButton = buttons[1];
    pause->actionButton2 = buttons[2];
    pause->closeButton = close;
    pause->actionButton4 = empty;
    pause->energyCostLabel = cost;
    return true;
}

// Window 6: both layouts carry a coin button with its price label; the video layout adds the video button and
// its bonus text.
bool AddContinueOffer(Parts& parts, GameObject& canvas)
{
    using ZorvaEngine::UI::Button;
    Popup<Game::ContinueOfferWindow> popup = NewPopup<Game::ContinueOfferWindow>(
        parts, canvas, "ContinueOfferWindow", "Game.ContinueOfferWindow", kOfferPanel, kOfferPanelColour, "+5");
    if (popup.window == nullptr)
        return false;
    Game::ContinueOfferWindow* offer = popup.window;
    // The two layouts fill the same panel and lie on top of each other, so they make sense one at
    // a time. Both are left active here.
    GameObject& adPanel = parts.NewObject("AdPanel", popup.panel, Stretched());
    GameObject& noAdPanel = parts.NewObject("NoAdPanel", popup.panel, Stretched());
    Button* coins[2] = {};
    Game::CoinPriceLabel* prices[2] = {};
    GameObject* layouts[2] = {&adPanel, &noAdPanel};
    for (int i = 0; i < 2; ++i)
    {
        coins[i] = parts.NewButton("Coins", *layouts[i], Centred(kOfferCoinButton), Opaque(kOfferCoinColour),
                                   Tarvik::String::New(""));
        // The price has the button's own box and is created after it, so it draws over the button.
        // Its text lets taps through, which leaves the coin button tappable under its price.
        prices[i] = coins[i] != nullptr ? NewPriceLabel<Game::CoinPriceLabel>(parts, *layouts[i], "Price",
                                                                              Centred(kOfferCoinButton),
                                                                              "Game.CoinPriceLabel")
                                        : nullptr;
        if (prices[i] == nullptr)
            return false;
    }
    Zorva::Text::RGX_CanvasText* bonus = nullptr;
    // The video button's label is a canvas text and comes back through bonus: the bonus text given
    // to the window is the button's own label. The null before it skips the other kind of label.
    Button* ad = parts.NewButton("Video", adPanel, Centred(kOfferAdButton), Opaque(kOfferAdColour),
                                 Tarvik::String::New(""), nullptr, &bonus);
    // The decline button belongs to the panel and not to a layout, so it stays whichever layout is
    // shown.
    Button* decline = ad != nullptr ? parts.NewButton("Decline", *popup.panel, Centred(kOfferDeclineButton),
                                                      Opaque(kCancelColour), Tarvik::String::New("X"))
                                    : nullptr;
    if (decline == nullptr)
        return false;
    // A belongs to the layout with the video button, B to the one without. The pairs must not be
    // crossed, because each price lies over its own button.
    offer->priceLabelA = prices[0];
    offer->coinButtonA = coins[0];
    offer->priceLabelB = prices[1];
    offer->coinButtonB = coins[1];
    offer->declineButton = decline;
    offer->adButton = ad;
    offer->adBonusText = bonus;
    offer->adPanel = Wrapper<ZorvaEngine::GameObject>(adPanel);
    offer->noAdPanel = Wrapper<ZorvaEngine::GameObject>(noAdPanel);
    return true;
}

// Window 24: the price over the buy button, the video button and the close button.
bool AddCoinOffer(Parts& parts, GameObject& canvas)
{
    using ZorvaEngine::UI::Button;
    // This window shares its button boxes with the continue offer: buy, video and close stand
    // where coins, video and decline stand there.
    Popup<Game::CoinOfferPopup> popup = NewPopup<Game::CoinOfferPopup>(
        parts, canvas, "CoinOfferPopup", "Game.CoinOfferPopup", kCoinOfferPanel, kCoinOfferPanelColour, "");
    // popup.panel may only be dereferenced when the window exists, so the window is tested first.
    // From here on each part is made only with the one before it, and the last pointer stands for
    // the whole chain.
    auto* price = popup.window != nullptr ? NewPriceLabel<Game::CoinPriceLabel>(parts, *popup.panel, "Price",
                                                                                Centred(kCoinOfferPrice),
                                                                                "Game.CoinPriceLabel")
                                          : nullptr;
    Button* buy = price != nullptr ? parts.NewButton("Buy", *popup.panel, Centred(kOfferCoinButton),
                                                     Opaque(kOfferCoinColour), Tarvik::String::New(""))
                                   : nullptr;
    Button* video = buy != nullptr ? parts.NewButton("Video", *popup.panel, Centred(kOfferAdButton),
                                                     Opaque(kOfferAdColour), Tarvik::String::New(""))
                                   : nullptr;
    Button* close = video != nullptr ? parts.NewButton("Close", *popup.panel, Centred(kOfferDeclineButton),
                                                       Opaque(kCancelColour), Tarvik::String::New("X"))
                                     : nullptr;
    if (close == nullptr)
        return false;
    popup.window->priceLabel = price;
    popup.window->buyButton = buy;
    popup.window->videoButton = video;
    popup.window->closeButton = close;
    return true;
}

// Windows 7 and 4: the title, the reward row (the views are made from their prefab when shown), an energy label
// and two buttons, the first (right) claims or plays, the second (left) closes.
template <class Window>
bool AddRewardWindow(Parts& parts, GameObject& canvas, const char* name, const char* className, const Box& panelBox,
                     const float (&panelColour)[3], Window*& made, GameObject*& panel,
                     Game::EnergyPriceLabel*& energy, ZorvaEngine::UI::Button*& first,
                     ZorvaEngine::UI::Button*& second, const char* secondLabel = "X")
{
    // Builds what the reward popup and the level start popup have in common; Window needs a
    // titleText and a rewardParent field. The results come back through references: made and panel
    // are written only on success, whereas energy, first and second may hold null after a failure.
    Popup<Window> popup = NewPopup<Window>(parts, canvas, name, className, panelBox, panelColour, "");
    if (popup.window == nullptr)
        return false;
    GameObject& row = parts.NewObject("Rewards", popup.panel, Centred(kRewardRow));
    auto* layout = parts.AddScript<ZorvaEngine::UI::HorizontalLayoutGroup>(row, "ZorvaEngine.UI.HorizontalLayoutGroup");
    energy = layout != nullptr ? NewPriceLabel<Game::EnergyPriceLabel>(parts, *popup.panel, "EnergyCost",
                                                                       Centred(kPopupEnergy), "Game.EnergyPriceLabel")
                               : nullptr;
    const float y = kResultButtonY;
    // The two buttons stand where the level complete window has its next and retry buttons, as
    // they use the same constants.
    first = energy != nullptr ? parts.NewButton("First", *popup.panel, Centred({kNextX, y, kButtonWidth, kButtonHeight}),
                                                Opaque(kConfirmColour), Tarvik::String::New(">"))
                              : nullptr;
    second = first != nullptr ? parts.NewButton("Second", *popup.panel,
                                                Centred({kRetryX, y, kButtonWidth, kButtonHeight}),
                                                Opaque(kCancelColour), Tarvik::String::New(secondLabel))
                              : nullptr;
    if (second == nullptr)
        return false;
    // The row's layout was tested at the start of the chain, so it exists here. Reward views keep
    // their own size and are centred as a group, whatever their number.
    layout->m_ChildAlignment = TextAnchor::MiddleCenter;
    layout->m_Spacing = kGoalSpacing;
    layout->m_ChildControlWidth = layout->m_ChildControlHeight = false;
    layout->m_ChildForceExpandWidth = layout->m_ChildForceExpandHeight = false;
    popup.window->titleText = popup.title;
    popup.window->rewardParent = Wrapper<ZorvaEngine::Transform>(*row.QueryComponent<Transform>());
    made = popup.window;
    panel = popup.panel;
    return true;
}

bool AddRewardPopup(Parts& parts, GameObject& canvas)
{
    Game::RewardPopup* popup = nullptr;
    Game::EnergyPriceLabel* energy = nullptr;
    ZorvaEngine::UI::Button *claim = nullptr, *close = nullptr;
    GameObject* panel = nullptr;
    // Shown for a lost level: its claim leads back to the map, its close plays the level again.
    if (!AddRewardWindow(parts, canvas, "RewardPopup", "Game.RewardPopup", kRewardPanel, kRewardPanelColour, popup,
                         panel, energy, claim, close, "<<"))
        return false;
    popup->energyLabel = energy;
    popup->claimButton = claim;
    popup->closeButton = close;
    return true;
}

// The loadout's slots: each a button over its frame, with an empty look and a filled one (the icon and the count)
// that let taps through to it.
Game::ItemSlotList* NewItemSlots(Parts& parts, GameObject& panel)
{
    // Returns null if a slot is incomplete. If the list script itself cannot be added, the loop
    // condition is false from the start and the same null is returned at the end.
    GameObject& listObject = parts.NewObject("ItemSlots", &panel, Stretched());
    auto* list = parts.AddScript<Game::ItemSlotList>(listObject, "Game.ItemSlotList");
    for (int32_t i = 0; list != nullptr && i < kItemSlotCount; ++i)
    {
        GameObject& slotObject = parts.NewObject(("Slot" + std::to_string(i)).c_str(), &listObject, Centred(kItemSlots[i]));
        Image* frame = parts.AddImage(slotObject, Opaque(kItemSlotColour));
        auto* button = frame != nullptr ? parts.AddScript<ZorvaEngine::UI::Button>(slotObject, "ZorvaEngine.UI.Button")
                                        : nullptr;
        GameObject& empty = parts.NewObject("Empty", &slotObject, Stretched(kItemSlotInset));
        GameObject& filled = parts.NewObject("Filled", &slotObject, Stretched());
        Image* emptyLook = button != nullptr ? parts.AddImage(empty, Opaque(kItemEmptyColour)) : nullptr;
        Image* icon = emptyLook != nullptr ? parts.NewPassiveImage("Icon", &filled, Stretched(kItemSlotInset),
                                                                   Opaque(kItemIconColour))
                                           : nullptr;
        Zorva::Text::RGX_CanvasText* count =
            icon != nullptr ? parts.NewCanvasText("Count", filled, Stretched(kItemSlotInset), "", 40, Color(1, 1, 1, 1))
                            : nullptr;
        auto* slot = count != nullptr ? parts.AddScript<Game::ItemSlotView>(slotObject, "Game.ItemSlotView") : nullptr;
        if (slot == nullptr)
            return nullptr;
        button->m_TargetGraphic = frame;
        emptyLook->m_RaycastTarget = false;
        // A slot starts empty: the filled look is hidden and the empty one visible.
        filled.SetActive(false);
        slot->button = button;
        slot->emptyObject = Wrapper<ZorvaEngine::GameObject>(empty);
        slot->filledObject = Wrapper<ZorvaEngine::GameObject>(filled);
        slot->icon = icon;
        slot->countText = count;
        // Slots are added in order of i, so a slot's index in the list is its index in kItemSlots.
        list->slots->Add(slot);
    }
    return list;
}

// Window 4 also shows the level's stars, lit as far as the player reached.
bool AddLevelStartPopup(Parts& parts, GameObject& canvas, ZorvaEngine::Sprite* lit, ZorvaEngine::Sprite* unlit,
                        Game::ValueTable* values)
{
    Game::LevelStartPopup* popup = nullptr;
    Game::EnergyPriceLabel* energy = nullptr;
    ZorvaEngine::UI::Button *play = nullptr, *close = nullptr;
    GameObject* panel = nullptr;
    // The order inside the condition matters: AddRewardWindow sets popup and panel, which the
    // stars need. If it fails, || skips the second half and the null pointers are not touched.
    if (!AddRewardWindow(parts, canvas, "LevelStartPopup", "Game.LevelStartPopup", kLevelStartPanel,
                         kLevelStartPanelColour, popup, panel, energy, play, close) ||
        (popup->stars = NewStars(parts, *panel, lit, unlit)) == nullptr)
        return false;
    popup->costLabel = energy;
    popup->playButton = play;
    popup->closeButton = close;
    if (values == nullptr)
        return parts.Fail("no value table for the level start popup");
    popup->valueTable = values;
    // The portraits take no raycasts; the popup shows the ones its level opens.
    popup->portraits = Tarvik::New<Tarvik::List<Game::CharacterSkinView*>>();
    // Each portrait stands for one skin from kPortraitSkins. The face is parent to the badge, so
    // hiding the face hides both, and the badge can still be switched by itself through
    // extraObject.
    for (int i = 0; i < 2; ++i)
    {
        GameObject& face = parts.NewObject("Portrait", panel, Centred(kPortraits[i]));
        GameObject& badge = parts.NewObject("Badge", &face, Centred(kPortraitBadge));
        Image* faceImage = parts.AddImage(face, Opaque(kPortraitColours[i]));
        Image* badgeImage = faceImage != nullptr ? parts.AddImage(badge, Opaque(kPortraitBadgeColour)) : nullptr;
        auto* portrait =
            badgeImage != nullptr ? parts.AddScript<Game::CharacterSkinView>(face, "Game.CharacterSkinView") : nullptr;
        if (portrait == nullptr)
            return false;
        faceImage->m_RaycastTarget = badgeImage->m_RaycastTarget = false;
        portrait->skin = kPortraitSkins[i];
        portrait->extraObject = Wrapper<ZorvaEngine::GameObject>(badge);
        popup->portraits->Add(portrait);
        face.SetActive(false);
    }
    // Made last, the item slots draw over the rest of the panel. The assignment sits in the return
    // so that a null list makes the function fail.
    return (popup->itemSlots = NewItemSlots(parts, *panel)) != nullptr;
}

// Window 8: the panel, its title, five stars, the two counts and the two buttons; the stars swap between a
// lit and an unlit sprite of their own colours.
bool AddLevelCompleteWindow(Parts& parts, GameObject& canvas, ZorvaEngine::Sprite* lit, ZorvaEngine::Sprite* unlit)
{
    using ZorvaEngine::UI::Button;
    // Unlike the frame of NewPopup, this window's background is a plain image and not a button: it
    // dims the screen and stops taps, but a tap on it raises no click.
    GameObject& window = parts.NewWindow("LevelCompleteWindow", canvas);
    auto* result = parts.AddScript<Game::LevelCompleteWindow>(window, "Game.LevelCompleteWindow");
    if (result == nullptr)
        return false;
    GameObject& background = parts.NewObject("Background", &window, Stretched());
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    GameObject& panel = parts.NewObject("Panel", &root, Centred(kResultPanel));
    auto* title = parts.AddImage(background, Color(0, 0, 0, kDimAlpha)) != nullptr &&
                          parts.AddImage(panel, Opaque(kResultPanelColour)) != nullptr
                      ? parts.NewCanvasText("Title", panel, Centred(kResultTitle), "", 64, Color(1, 1, 1, 1))
                      : nullptr;
    auto* score = title != nullptr
                      ? parts.NewCanvasText("Score", panel, Centred(kResultScore), "0", 56, Color(1, 1, 1, 1))
                      : nullptr;
    auto* coins = score != nullptr
                      ? parts.NewCanvasText("Coins", panel, Centred(kResultCoins), "0", 56, Opaque(kStarOnColour))
                      : nullptr;
    if (coins == nullptr)
        return false;
    auto* stars = NewStars(parts, panel, lit, unlit);
    if (stars == nullptr)
        return false;
    const float y = kResultButtonY;
    Button* next = parts.NewButton("Next", panel, Centred({kNextX, y, kButtonWidth, kButtonHeight}),
                                   Opaque(kConfirmColour), Tarvik::String::New(">"));
    Button* retry = next != nullptr
                        ? parts.NewButton("Retry", panel, Centred({kRetryX, y, kButtonWidth, kButtonHeight}),
                                          Opaque(kCancelColour), Tarvik::String::New("<<"))
                        : nullptr;
    GameObject& big = parts.NewObject("BigNumber", &panel, Centred({0, 420, 10, 10}));
    auto* energy = retry != nullptr ? NewPriceLabel<Game::EnergyPriceLabel>(parts, panel, "EnergyCost",
                                                                            Centred({0, -430, 300, 60}),
                                                                            "Game.EnergyPriceLabel")
                                    : nullptr;
    if (energy == nullptr)
        return false;
    result->root = Wrapper<ZorvaEngine::GameObject>(root);
    // The image was only tested when it was added, so it is fetched again from the object. The
    // field takes the image, where the popups take a button.
    result->background = Wrapper<ZorvaEngine::GameObject>(background)->GetComponent<Image>();
    result->titleText = title;
    result->scoreText = score;
    result->coinsText = coins;
    // The next button (the second, hidden for a level without a number) leads back to the map; the retry
    // button (the first) plays the level again.
    result->firstButton = retry;
    result->secondButton = next;
    result->energyCost = energy;
    result->bigNumberObject = Wrapper<ZorvaEngine::GameObject>(big);
    result->stars = stars;
    return true;
}

// A label of the UI package that lets taps through to what lies under it.
Text* Passive(Text* text)
{
    // Null goes in and comes out, so it can wrap a NewText call directly and the result still
    // tells whether the label was made.
    if (text != nullptr)
        text->m_RaycastTarget = false;
    return text;
}

// A tab of the home screen's bar: its image takes the taps, its looks lie over it and let them through.
Game::TabButton* NewTab(Parts& parts, GameObject& parent, int index, bool withLock)
{
    // The index picks the tab's column from kTabXs and names the object. The result is null when a
    // part fails, including the lock where one is asked for.
    const std::string name = "Tab" + std::to_string(index);
    GameObject& tabObject = parts.NewObject(name.c_str(), &parent, Centred({kTabXs[index], kTabY, kTabWidth, kTabHeight}));
    auto* tab = parts.AddImage(tabObject, Color(0, 0, 0, 0)) != nullptr
                    ? parts.AddScript<Game::TabButton>(tabObject, "Game.TabButton")
                    : nullptr;
    Image* selected = tab != nullptr ? parts.NewPassiveImage("Selected", &tabObject, Stretched(), Opaque(kTabSelectedColour))
                                     : nullptr;
    Image* unselected = selected != nullptr ? parts.NewPassiveImage("Unselected", &tabObject, Stretched(),
                                                                    Opaque(kTabUnselectedColour))
                                            : nullptr;
    Image* lock = unselected != nullptr && withLock
                      ? parts.NewPassiveImage("Lock", &tabObject, Stretched(), Opaque(kTabLockColour))
                      : nullptr;
    // A null lock is normal for a tab without one and an error for a tab with one, so the test
    // needs withLock. The test of unselected covers the script and the selected look, since it is
    // made only after them.
    if (unselected == nullptr || (withLock && lock == nullptr))
        return nullptr;
    tab->selectedLook = selected->get_gameObject();
    tab->unselectedLook = unselected->get_gameObject();
    // Tabs start unselected: this look is hidden and the other stays visible. The lock, where
    // there is one, starts hidden as well; a tab without one leaves lockLook unset.
    selected->get_gameObject()->SetActive(false);
    if (lock != nullptr)
    {
        tab->lockLook = lock->get_gameObject();
        lock->get_gameObject()->SetActive(false);
    }
    return tab;
}

// The energy bar the home screen shows on the map tab: a fill over a frame, the count and the countdown.
Game::EnergyBarView* NewEnergyBar(Parts& parts, GameObject& parent, ZorvaEngine::Sprite* white)
{
    // Used by the home screen and by the offer window, with the same box in both. The offset
    // counts from the parent's centre, so the bar follows the parent it is given.
    GameObject& bar = parts.NewObject("Energy", &parent, Centred(kHomeEnergy));
    auto* view = parts.AddImage(bar, Opaque(kBarFrameColour)) != nullptr
                     ? parts.AddScript<Game::EnergyBarView>(bar, "Game.EnergyBarView")
                     : nullptr;
    Image* fill = view != nullptr ? parts.NewPassiveImage("Fill", &bar, Stretched(kBarInset), Opaque(kHomeEnergyColour), white)
                                  : nullptr;
    auto* counter = fill != nullptr ? parts.NewCanvasText("Count", bar, Stretched(), "", 44, Color(1, 1, 1, 1)) : nullptr;
    if (counter == nullptr)
        return nullptr;
    fill->m_Type = Image::Type::Filled;
    fill->m_FillMethod = Image::FillMethod::Horizontal;
    fill->m_FillOrigin = 0;
    GameObject& unlimited = parts.NewObject("Unlimited", &bar, Stretched());
    GameObject& highlight = parts.NewObject("Highlight", &bar, Stretched());
    unlimited.SetActive(false);
    highlight.SetActive(false);
    // The view writes the same time to both labels, so they share one place: stacked, it read twice.
    Game::CountdownLabel* labels[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        GameObject& labelObject =
            parts.NewObject(i == 0 ? "Timer" : "UnlimitedTimer", &bar, Centred(kHomeEnergyTimer));
        labels[i] = parts.AddScript<Game::CountdownLabel>(labelObject, "Game.CountdownLabel");
        auto* text = labels[i] != nullptr ? parts.NewCanvasText("Text", labelObject, Stretched(), "", 32, Color(1, 1, 1, 1))
                                          : nullptr;
        if (text == nullptr)
            return nullptr;
        labels[i]->label = text;
    }
    view->firstLabel = labels[0];
    view->secondLabel = labels[1];
    view->counter = counter;
    view->fill = fill;
    view->unlimitedMarker = Wrapper<ZorvaEngine::GameObject>(unlimited);
    view->gainHighlight = Wrapper<ZorvaEngine::GameObject>(highlight);
    return view;
}

ZorvaEngine::UI::Toggle* NewSwitch(Parts& parts, GameObject& parent, const char* name, const Box& at);

// Window 2 under every other window but the loading screen.
bool AddHomeScreen(Parts& parts, GameObject& canvas, ZorvaEngine::Sprite* white)
{
    // The gift and the featured card hang under MapWidgets, whereas the other parts hang directly
    // under Root. Hiding that one object removes both of them and leaves the rest of the screen in
    // place.
    GameObject& window = parts.NewWindow("HomeScreen", canvas);
    auto* home = parts.AddScript<Game::HomeScreen>(window, "Game.HomeScreen");
    if (home == nullptr)
        return false;
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    GameObject& widgets = parts.NewObject("MapWidgets", &root, Stretched());
    auto* settings = parts.NewButton("Settings", root, Centred(kHomeSettings), Opaque(kHomeSettingsColour),
                                     Tarvik::String::New("*"));
    // The second action button opens the settings too.
    auto* secondSettings = settings != nullptr ? parts.NewButton("SecondSettings", root, Centred(kHomeSecondSettings),
                                                                 Opaque(kHomeSettingsColour), Tarvik::String::New("*"))
                                               : nullptr;
    auto* play = secondSettings != nullptr ? parts.NewButton("Play", root, Centred(kHomePlay), Opaque(kHomePlayColour),
                                                            Tarvik::String::New("Play"))
                                          : nullptr;
    Game::EnergyBarView* energy = play != nullptr ? NewEnergyBar(parts, root, white) : nullptr;
    if (energy == nullptr)
        return false;
    // The bar is as wide as the reference screen and comes before the tabs, which therefore draw
    // over it.
    parts.NewPassiveImage("TabBar", &root, Centred({0, kTabY, kReferenceWidth, kTabHeight}), Opaque(kHudBarColour));
    Game::TabButton* tabs[3] = {};
    // Three tabs in the order of tab0 to tab2; i == 2 gives the lock look to the third tab alone.
    for (int i = 0; i < 3; ++i)
        if ((tabs[i] = NewTab(parts, root, i, i == 2)) == nullptr)
            return false;
    GameObject& badge = parts.NewObject("Badge", &root, Centred(kHomeBadge));
    auto* badgeText = parts.AddImage(badge, Opaque(kHomeBadgeColour)) != nullptr
                          ? Passive(parts.NewText("Count", badge, Stretched(), Tarvik::String::New("0"), 36,
                                                        Color(1, 1, 1, 1)))
                          : nullptr;
    Image* gift = badgeText != nullptr
                      ? parts.NewPassiveImage("Gift", &widgets, Centred(kHomeGift), Opaque(kStarOnColour))
                      : nullptr;
    GameObject& cardObject = parts.NewObject("FeaturedCard", &widgets, Centred(kHomeCard));
    auto* card = gift != nullptr && parts.AddImage(cardObject, Opaque(kHomeCardColour)) != nullptr
                     ? parts.AddScript<Game::FeaturedCharacterCard>(cardObject, "Game.FeaturedCharacterCard")
                     : nullptr;
    auto* countdown = card != nullptr ? Passive(parts.NewText("Countdown", cardObject, Centred({0, -120, 240, 60}),
                                                                    Tarvik::String::New(""), 36, Color(1, 1, 1, 1)))
                                      : nullptr;
    auto* event = countdown != nullptr ? parts.NewButton("Event", root, Centred(kHomeEvent), Opaque(kHomeEventColour),
                                                         Tarvik::String::New("!"))
                                       : nullptr;
    Image* eventMarker = event != nullptr ? parts.NewPassiveImage("EventMarker", &root, Centred(kHomeEventMarker),
                                                                  Opaque(kHomeBadgeColour))
                                          : nullptr;
    auto* debugToggle = eventMarker != nullptr ? NewSwitch(parts, root, "DebugToggle", kHomeDebugToggle) : nullptr;
    if (debugToggle == nullptr)
        return false;
    // The event button, its marker and the debug switch start hidden. The switch is also turned
    // off here, because NewSwitch makes its switches on.
    event->get_gameObject()->SetActive(false);
    eventMarker->get_gameObject()->SetActive(false);
    debugToggle->m_IsOn = false;
    debugToggle->get_gameObject()->SetActive(false);
    GameObject& collapsed = parts.NewObject("Collapsed", &cardObject, Stretched());
    GameObject& expanded = parts.NewObject("Expanded", &cardObject, Stretched());
    card->cardTransform = Wrapper<ZorvaEngine::RectTransform>(*cardObject.QueryComponent<Transform>());
    card->countdownText = countdown;
    // The collapsed position is where the card was placed above, and the expanded one differs in y
    // alone, so the card moves straight up or down between the two.
    card->collapsedPosition = ZorvaEngine::Vector2(kHomeCard.x, kHomeCard.y);
    card->expandedPosition = ZorvaEngine::Vector2(kHomeCard.x, kHomeCardExpandedY);
    card->collapsedObject = Wrapper<ZorvaEngine::GameObject>(collapsed);
    card->expandedObject = Wrapper<ZorvaEngine::GameObject>(expanded);
    home->root = Wrapper<ZorvaEngine::GameObject>(root);
    home->tab0HiddenObject = Wrapper<ZorvaEngine::GameObject>(widgets);
    home->actionButtonA = settings;
    home->actionButtonB = secondSettings;
    home->playButton = play;
    home->energyDisplay = energy;
    home->tab0 = tabs[0];
    home->tab1 = tabs[1];
    home->tab2 = tabs[2];
    home->badge = Wrapper<ZorvaEngine::GameObject>(badge);
    home->badgeText = badgeText;
    // Images are managed objects already, so their game objects come from get_gameObject; Wrapper
    // is needed for the native objects of NewObject.
    home->giftMarker = gift->get_gameObject();
    home->featuredCard = card;
    home->eventButton = event;
    home->eventMarker = eventMarker->get_gameObject();
    home->debugToggle = debugToggle;
    return true;
}

// A switch: a frame (the toggle's target) and a mark inside it that shows while the switch is on.
ZorvaEngine::UI::Toggle* NewSwitch(Parts& parts, GameObject& parent, const char* name, const Box& at)
{
    // The frame takes the taps and the mark is passive, so a tap anywhere on the switch reaches
    // the toggle. The mark is inset, which leaves the frame visible round it when the switch is
    // on.
    GameObject& frameObject = parts.NewObject(name, &parent, Centred(at));
    Image* frame = parts.AddImage(frameObject, Opaque(kSwitchFrameColour));
    auto* toggle = frame != nullptr ? parts.AddScript<ZorvaEngine::UI::Toggle>(frameObject, "ZorvaEngine.UI.Toggle")
                                    : nullptr;
    Image* mark = toggle != nullptr
                      ? parts.NewPassiveImage("Mark", &frameObject, Stretched(kSwitchMarkInset), Opaque(kSwitchMarkColour))
                      : nullptr;
    if (mark == nullptr)
        return nullptr;
    toggle->m_TargetGraphic = frame;
    toggle->graphic = mark;
    // Without a transition the mark appears and disappears at once. Switches start on; the home
    // screen's builder turns its debug switch off afterwards.
    toggle->toggleTransition = ZorvaEngine::UI::Toggle::ToggleTransition::None;
    toggle->m_IsOn = true;
    return toggle;
}

bool AddSettingsWindow(Parts& parts, GameObject& canvas, Zorva::Kits::LocalizationTable& texts)
{
    using ZorvaEngine::UI::Button;
    // The title is read while the window is built and checked before any object is made. As in the
    // confirm window, a text equal to its key counts as absent.
    Tarvik::String* title = texts.Get(Tarvik::String::New(kSettingsTitleKey));
    if (title->ToUtf8() == kSettingsTitleKey)
        return parts.Fail(std::string("the localisation table has no text for ") + kSettingsTitleKey);
    GameObject& window = parts.NewWindow("SettingsWindow", canvas);
    auto* settings = parts.AddScript<Game::SettingsWindow>(window, "Game.SettingsWindow");
    if (settings == nullptr)
        return false;
    GameObject& background = parts.NewObject("Background", &window, Stretched());
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    GameObject& panel = parts.NewObject("Panel", &root, Centred(kSettingsPanel));
    Button* dismiss = parts.AddImage(background, Color(0, 0, 0, kDimAlpha)) != nullptr
                          ? parts.AddScript<Button>(background, "ZorvaEngine.UI.Button")
                          : nullptr;
    auto* heading = dismiss != nullptr && parts.AddImage(panel, Opaque(kSettingsPanelColour)) != nullptr
                        ? Passive(parts.NewText("Title", panel, Centred(kSettingsTitle), title, 64,
                                                      Color(0.1f, 0.15f, 0.1f, 1)))
                        : nullptr;
    auto* sound = heading != nullptr ? NewSwitch(parts, panel, "Sound", kSoundSwitch) : nullptr;
    auto* music = sound != nullptr ? NewSwitch(parts, panel, "Music", kMusicSwitch) : nullptr;
    Button* actions[3] = {};
    const char* names[3] = {"Debug", "Support", "Share"};
    // Each name serves twice, as the object's name and as the button's text. If a switch failed,
    // the loop is skipped, actions[2] stays null and the chain that follows carries the null down
    // to version.
    for (int i = 0; i < 3 && music != nullptr; ++i)
        if ((actions[i] = parts.NewButton(names[i], panel, Centred({0, kSettingsButtonYs[i], 460, 110}),
                                          Opaque(kSettingsButtonColour), Tarvik::String::New(names[i]))) == nullptr)
            return false;
    const float corner = -kCloseSide;
    Button* close = actions[2] != nullptr
                        ? parts.NewButton("Close", panel, {{1, 1}, {1, 1}, {corner, corner}, {kCloseSide, kCloseSide}},
                                          Opaque(kCloseColour), Tarvik::String::New("X"))
                        : nullptr;
    Button* consent = close != nullptr ? parts.NewButton("Consent", panel, Centred({0, -330, 200, 60}),
                                                         Opaque(kCloseColour), Tarvik::String::New("Consent"))
                                       : nullptr;
    auto* version = consent != nullptr ? Passive(parts.NewText("Version", panel, Centred(kSettingsVersion),
                                                                   Tarvik::String::New(""), 32, Color(0.2f, 0.2f, 0.2f, 1)))
                                     : nullptr;
    if (version == nullptr)
        return false;
    settings->root = Wrapper<ZorvaEngine::GameObject>(root);
    settings->background = dismiss;
    settings->soundToggle = sound;
    settings->musicToggle = music;
    // The three actions keep the order of names: debug, support, share. actionButton4 is the
    // consent button.
    settings->actionButton1 = actions[0];
    settings->actionButton2 = actions[1];
    settings->actionButton3 = actions[2];
    settings->closeButton = close;
    settings->actionButton4 = consent;
    settings->versionText = version;
    return true;
}

// The name field of the profile windows: a text package input field on one line, its text clipped by a
// viewport, the placeholder shown while it is empty.
Zorva::Text::RGX_InputField* NewNameField(Parts& parts, GameObject& panel, const char* placeholderText)
{
    using Zorva::Text::RGX_InputField;
    // The field nests three levels: the field with its background, an inset viewport with a mask,
    // and inside it the text and the placeholder. The mask clips the typed text at the viewport's
    // edge, 16 inside the field.
    GameObject& fieldObject = parts.NewObject("NameField", &panel, Centred(kProfileNameField));
    Image* background = parts.AddImage(fieldObject, Opaque(kProfileFieldColour));
    GameObject& viewport = parts.NewObject("Text Area", &fieldObject, Stretched(16.0f));
    if (background == nullptr ||
        parts.AddScript<ZorvaEngine::UI::RectMask2D>(viewport, "ZorvaEngine.UI.RectMask2D") == nullptr)
        return nullptr;
    auto* shown = parts.NewCanvasText("Text", viewport, Stretched(), "", 56, Color(0.1f, 0.1f, 0.15f, 1));
    auto* placeholder =
        shown != nullptr ? parts.NewCanvasText("Placeholder", viewport, Stretched(), placeholderText, 56,
                                               Color(0.55f, 0.55f, 0.6f, 1))
                         : nullptr;
    auto* field = placeholder != nullptr ? parts.AddScript<RGX_InputField>(fieldObject, "Zorva.Text.RGX_InputField")
                                         : nullptr;
    if (field == nullptr)
        return nullptr;
    // The player's input is shown as typed: with markup off, a name with angle brackets is not
    // read as tags.
    shown->m_markupEnabled = false;
    field->m_TargetGraphic = background;
    // The field wants a rectangle transform, while get_transform returns the base type, hence the
    // cast; it succeeds because NewObject makes rectangle transforms.
    field->m_viewport = Tarvik::As<ZorvaEngine::RectTransform>(Wrapper<ZorvaEngine::GameObject>(viewport)->get_transform());
    field->m_textComponent = shown;
    field->m_placeholder = placeholder;
    field->m_lineMode = RGX_InputField::LineMode::SingleLine;
    field->m_characterLimit = 16;
    return field;
}

// What both profile windows share: the window with its dimmed background (a button when it closes the
// window), the panel, the title, the name field, the suggest and confirm buttons.
template <class W>
W* NewNameWindow(Parts& parts, GameObject& canvas, Zorva::Kits::LocalizationTable& texts, const char* name,
                 const char* className, const char* titleKey, bool backgroundCloses, GameObject*& panelOut)
{
    using ZorvaEngine::UI::Button;
    // Both texts must be in the table before anything is built. Index 0 is the title with the key
    // the caller passed, index 1 the confirm text that both windows share.
    Tarvik::String* strings[2] = {texts.Get(Tarvik::String::New(titleKey)),
                                  texts.Get(Tarvik::String::New(kProfileConfirmKey))};
    for (int i = 0; i < 2; ++i)
        if (strings[i]->ToUtf8() == (i == 0 ? titleKey : kProfileConfirmKey))
            return parts.Fail(std::string("the localisation table has no text for ") + (i == 0 ? titleKey : kProfileConfirmKey)),
                   nullptr;
    GameObject& window = parts.NewWindow(name, canvas);
    auto* editor = parts.AddScript<W>(window, className);
    if (editor == nullptr)
        return nullptr;
    GameObject& background = parts.NewObject("Background", &window, Stretched());
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    GameObject& panel = parts.NewObject("Panel", &root, Centred(kProfilePanel));
    // The dimmed image is made in either case, as it stops taps from falling through to the
    // screens below. The button on it is added only when the background closes the window.
    Image* dim = parts.AddImage(background, Color(0, 0, 0, kDimAlpha));
    Button* dismiss = dim != nullptr && backgroundCloses ? parts.AddScript<Button>(background, "ZorvaEngine.UI.Button")
                                                         : nullptr;
    // A null dismiss is an error only when a button was wanted. The profile editor passes false
    // and goes on with the image alone; the name editor passes true and needs both.
    if (dim == nullptr || (backgroundCloses && dismiss == nullptr))
        return nullptr;
    auto* title = parts.AddImage(panel, Opaque(kProfilePanelColour)) != nullptr
                      ? parts.NewCanvasText("Title", panel, Centred(kProfileTitle), strings[0]->ToUtf8().c_str(), 64,
                                            Color(0.1f, 0.12f, 0.25f, 1))
                      : nullptr;
    auto* field = title != nullptr ? NewNameField(parts, panel, "") : nullptr;
    Button* suggest = field != nullptr ? parts.NewButton("Suggest", panel, Centred(kProfileSuggest),
                                                         Opaque(kProfileSuggestColour), Tarvik::String::New("?"))
                                       : nullptr;
    Button* confirm = suggest != nullptr ? parts.NewButton("Confirm", panel, Centred(kProfileConfirm),
                                                           Opaque(kProfileConfirmColour), strings[1])
                                         : nullptr;
    if (confirm == nullptr)
        return nullptr;
    editor->root = Wrapper<ZorvaEngine::GameObject>(root);
    // Shown and hidden with the window; only the name editor's takes taps as its close.
    if (dismiss != nullptr)
        editor->background = dismiss;
    else
        editor->background = dim;
    editor->nameField = field;
    editor->suggestButton = suggest;
    editor->confirmButton = confirm;
    // The panel is handed out so that the caller can add its own parts: the avatars in one window,
    // the close button in the other. It is set on success only.
    panelOut = &panel;
    return editor;
}

// Window 15: the avatars of the catalogue in a row, option i bound to entry i when the window wakes.
bool AddProfileEditor(Parts& parts, GameObject& canvas, Zorva::Kits::LocalizationTable& texts,
                      Game::AvatarCatalogue* avatars)
{
    // Three options are built, so the catalogue needs at least three entries; further entries get
    // no option. The null test comes first, because the count is read through the pointer.
    if (avatars == nullptr || avatars->Entries->Count() < 3)
        return parts.Fail("the resources hold no avatar catalogue of three avatars");
    GameObject* panel = nullptr;
    auto* editor = NewNameWindow<Game::ProfileEditorWindow>(parts, canvas, texts, "ProfileEditor",
                                                            "Game.ProfileEditorWindow", kProfileTitleKey, false, panel);
    if (editor == nullptr)
        return false;
    editor->catalogue = avatars;
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "Avatar" + std::to_string(i);
        GameObject& optionObject = parts.NewObject(
            name.c_str(), panel, Centred({kAvatarOptionXs[i], kAvatarOptionY, kAvatarOptionSide, kAvatarOptionSide}));
        Image* frame = parts.AddImage(optionObject, Opaque(kAvatarFrameColour));
        auto* option = frame != nullptr ? parts.AddScript<Game::AvatarOptionView>(optionObject, "Game.AvatarOptionView")
                                        : nullptr;
        auto* button = option != nullptr ? parts.AddScript<ZorvaEngine::UI::Button>(optionObject, "ZorvaEngine.UI.Button")
                                         : nullptr;
        Image* picture = button != nullptr ? parts.NewPassiveImage("Picture", &optionObject, Stretched(kAvatarPictureInset),
                                                                   Color(1, 1, 1, 1))
                                           : nullptr;
        // The mark sits half a side inwards from the top right corner on both axes. With a side of
        // 40 the offset is -20, which fits the mark exactly into the corner when it is placed by
        // its centre.
        const float corner = -kAvatarMarkSide;
        GameObject& checkObject = parts.NewObject("Check", &optionObject,
                                                  {{1, 1}, {1, 1}, {corner / 2, corner / 2}, {kAvatarMarkSide, kAvatarMarkSide}});
        auto* toggle = picture != nullptr ? parts.AddScript<ZorvaEngine::UI::Toggle>(checkObject, "ZorvaEngine.UI.Toggle")
                                          : nullptr;
        Image* mark = toggle != nullptr
                          ? parts.NewPassiveImage("Mark", &checkObject, Stretched(), Opaque(kAvatarMarkColour))
                          : nullptr;
        if (mark == nullptr)
            return false;
        button->m_TargetGraphic = frame;
        // The option's tap raises its Selected event; the toggle only shows the choice.
        auto* listener = Tarvik::New<ZorvaEngine::Events::PersistentListener>();
        // The listener finds its method by name at run time, so RaiseSelected has to stay in step
        // with the option's class; the compiler cannot notice a renamed method. Void mode calls it
        // without an argument.
        listener->m_Target = option;
        listener->m_MethodName = Tarvik::String::New("RaiseSelected");
        listener->m_Mode = ZorvaEngine::Events::ListenerMode::Void;
        button->get_onClick()->m_PersistentCalls->m_Calls->Add(listener);
        // The toggle is a display. It cannot be tapped, it has no transition, so being disabled
        // does not tint it, and it starts off. Its mark is passive, so a tap there goes on to the
        // option's button.
        toggle->graphic = mark;
        toggle->m_Interactable = false;
        toggle->m_Transition = ZorvaEngine::UI::Selectable::Transition::None;
        toggle->toggleTransition = ZorvaEngine::UI::Toggle::ToggleTransition::None;
        toggle->m_IsOn = false;
        option->image = picture;
        option->toggle = toggle;
        editor->options->Add(option);
    }
    return true;
}

// Window 16, shown from the booster panel's rename button.
bool AddNameEditor(Parts& parts, GameObject& canvas, Zorva::Kits::LocalizationTable& texts)
{
    GameObject* panel = nullptr;
    auto* editor = NewNameWindow<Game::NameEditorWindow>(parts, canvas, texts, "NameEditor", "Game.NameEditorWindow",
                                                         kRenameTitleKey, true, panel);
    if (editor == nullptr)
        return false;
    const float corner = -kCloseSide;
    editor->closeButton = parts.NewButton("Close", *panel, {{1, 1}, {1, 1}, {corner, corner}, {kCloseSide, kCloseSide}},
                                          Opaque(kCloseColour), Tarvik::String::New("X"));
    return editor->closeButton != nullptr;
}

// The consent window (34): its text takes the taps on its links, which reach the window above it.
bool AddConsentWindow(Parts& parts, GameObject& canvas, Zorva::Kits::LocalizationTable& texts)
{
    Tarvik::String* message = texts.Get(Tarvik::String::New(kConsentTextKey));
    Tarvik::String* accept = texts.Get(Tarvik::String::New(kConsentAcceptKey));
    if (message->ToUtf8() == kConsentTextKey || accept->ToUtf8() == kConsentAcceptKey)
        return parts.Fail(std::string("the localisation table has no consent texts"));
    GameObject& window = parts.NewWindow("ConsentWindow", canvas);
    auto* consent = parts.AddScript<Game::ConsentWindow>(window, "Game.ConsentWindow");
    if (consent == nullptr)
        return false;
    // Here the dimmed background is a child of Root, behind the panel, so it is hidden together
    // with the root. It is a plain image: a tap beside the panel is caught but does not close the
    // window.
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    // The dimmed background stops taps from reaching the screens under the window.
    if (parts.NewImage("Background", &root, Stretched(), Color(0, 0, 0, kDimAlpha)) == nullptr)
        return false;
    GameObject& panel = parts.NewObject("Panel", &root, Centred(kConsentPanel));
    auto* text = parts.AddImage(panel, Opaque(kConsentPanelColour)) != nullptr
                     ? parts.NewCanvasText("Text", panel, Centred(kConsentText), message->ToUtf8().c_str(), 44,
                                           Color(0.15f, 0.12f, 0.1f, 1))
                     : nullptr;
    ZorvaEngine::UI::Button* acceptButton =
        text != nullptr ? parts.NewButton("Accept", panel, Centred(kConsentAccept), Opaque(kConsentAcceptColour), accept)
                        : nullptr;
    if (acceptButton == nullptr)
        return false;
    // NewCanvasText switches the raycast target off for every label. This text needs it on again,
    // or taps on its links would pass to the panel behind it.
    text->set_raycastTarget(true);
    consent->root = Wrapper<ZorvaEngine::GameObject>(root);
    consent->acceptButton = acceptButton;
    consent->text = text;
    return true;
}

// The comics window (27): the pages' strip under a viewport as large as the screen, over a dark backdrop, and
// the title above them. The pages themselves come from the chapter's comic.
bool AddComicsWindow(Parts& parts, GameObject& canvas)
{
    // Root is created before the script is tested, and a null script is picked up by the
    // backdrop's condition. The backdrop is opaque and passive, so it hides the screens below
    // without stopping taps.
    GameObject& window = parts.NewWindow("ComicsWindow", canvas);
    auto* comics = parts.AddScript<Game::ComicsWindow>(window, "Game.ComicsWindow");
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    Image* backdrop = comics != nullptr
                          ? parts.NewPassiveImage("Backdrop", &root, Stretched(), Color(0.05f, 0.05f, 0.08f, 1))
                          : nullptr;
    if (backdrop == nullptr)
        return false;
    GameObject& viewport = parts.NewObject("Viewport", &root, Stretched());
    // The strip is a child of the viewport and both fill the screen. The title comes after them
    // and so draws over the pages, 800 above the centre.
    GameObject& strip = parts.NewObject("Strip", &viewport, Stretched());
    auto* title = parts.NewCanvasText("Title", root, Centred({0, 800, 900, 120}), "", 64, Color(1, 1, 1, 1));
    if (title == nullptr)
        return false;
    comics->root = Wrapper<ZorvaEngine::GameObject>(root);
    comics->viewport = Wrapper<ZorvaEngine::RectTransform>(*viewport.QueryComponent<Transform>());
    comics->strip = Wrapper<ZorvaEngine::RectTransform>(*strip.QueryComponent<Transform>());
    comics->titleText = title;
    return true;
}

// One quest card: its five status objects in a row along its top, the texts, the pictures, the bar and its button.
template <class C> C* NewQuestCard(Parts& parts, GameObject& parent, const char* className, const Box& at)
{
    // C is one of the two card classes, which share the field names used here. The layout is
    // computed from the card's box, so the worked numbers below are for the 820 by 180 cards of
    // the quests window.
    GameObject& object = parts.NewObject("QuestCard", &parent, Centred(at));
    Image* face = parts.AddImage(object, Color(0.25f, 0.30f, 0.50f, 1));
    auto* button =
        face != nullptr ? parts.AddScript<ZorvaEngine::UI::Button>(object, "ZorvaEngine.UI.Button") : nullptr;
    auto* card = button != nullptr ? parts.AddScript<C>(object, className) : nullptr;
    if (card == nullptr)
        return nullptr;
    button->m_TargetGraphic = face;
    card->button = button;
    // Addresses of the fields let a loop fill them in order: index 0 is stateObjectA and index 4
    // stateObjectE. The same is done for the texts and the pictures below.
    ZorvaEngine::GameObject** states[] = {&card->stateObjectA, &card->stateObjectB, &card->stateObjectC,
                                          &card->stateObjectD, &card->stateObjectE};
    for (int i = 0; i < 5; ++i)
    {
        // The marks start 30 in from the left edge and follow every 50, at 25 below the top. On an
        // 820 by 180 card that gives x from -380 to -180 and a y of 65.
        Image* mark = parts.NewPassiveImage("State", &object,
                                            Centred({-at.width / 2 + 30 + 50.0f * i, at.height / 2 - 25, 40, 30}),
                                            Color(1, 0.8f, 0.2f, 1));
        if (mark == nullptr)
            return nullptr;
        *states[i] = mark->get_gameObject();
    }
    // The order of this array is the order of the lines from top to bottom, 40 apart: labelA,
    // description, labelB, progress. Each line is 160 narrower than the card, 660 of 820.
    Zorva::Text::RGX_TextBase** texts[] = {&card->labelA, &card->description, &card->labelB, &card->progressText};
    for (int i = 0; i < 4; ++i)
        if ((*texts[i] = parts.NewCanvasText("Text", object, Centred({60, 20 - 40.0f * i, at.width - 160, 40}), "", 30,
                                             Color(1, 1, 1, 1))) == nullptr)
            return nullptr;
    Image** images[] = {&card->targetImage, &card->typeImage, &card->typeImage2};
    for (int i = 0; i < 3; ++i)
        if ((*images[i] =
                 parts.NewPassiveImage("Picture", &object, Centred({-at.width / 2 + 60, 30 - 50.0f * i, 40, 40}),
                                       Color(1, 1, 1, 1))) == nullptr)
            return nullptr;
    // The bar's centre lies 20 above the bottom edge, and 20 stays free at each side: on an 820 by
    // 180 card it is at y -70 and the bar is 780 wide.
    card->progressFill = parts.NewPassiveImage("Fill", &object, Centred({0, -at.height / 2 + 20, at.width - 40, 16}),
                                               Color(0.3f, 0.85f, 0.4f, 1));
    if (card->progressFill == nullptr)
        return nullptr;
    card->progressFill->m_Type = Image::Type::Filled;
    card->progressFill->m_FillMethod = Image::FillMethod::Horizontal;
    return card;
}

// The quests window (37): five quest cards in a column, the daily card above them, the two countdowns and the
// close button, and the animator its five states are triggers of.
bool AddQuestsWindow(Parts& parts, GameObject& canvas)
{
    using ZorvaEngine::UI::Button;
    // The objects are made before the script is tested; dismiss needs both the script and the
    // background's image, so the first check catches either failure.
    GameObject& window = parts.NewWindow("QuestsWindow", canvas);
    auto* quests = parts.AddScript<Game::QuestsWindow>(window, "Game.QuestsWindow");
    GameObject& background = parts.NewObject("Background", &window, Stretched());
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    GameObject& panel = parts.NewObject("Panel", &root, Centred({0, 0, 900, 1500}));
    Button* dismiss = quests != nullptr && parts.AddImage(background, Color(0, 0, 0, kDimAlpha)) != nullptr
                          ? parts.AddScript<Button>(background, "ZorvaEngine.UI.Button")
                          : nullptr;
    if (dismiss == nullptr || parts.AddImage(panel, Color(0.15f, 0.20f, 0.30f, 1)) == nullptr)
        return false;
    // The animator is a native component on the panel, so it is added without AddScript, listed
    // with Keep and later given to the window through its wrapper. The error is recorded here
    // because AddComponent itself reports none to Parts.
    auto* animator = static_cast<Animator*>(AddComponent(panel, TypeOf<Animator>(), nullptr, nullptr));
    if (animator == nullptr)
        return parts.Fail("cannot add the quests window's animator");
    parts.Keep(animator);
    // The cards are 180 high and 200 apart, which leaves gaps of 20: their centres lie at 380,
    // 180, -20, -220 and -420. The daily card at 600 keeps a gap of 40 to the first of them.
    for (int i = 0; i < 5; ++i)
    {
        auto* card =
            NewQuestCard<Game::QuestCardView>(parts, panel, "Game.QuestCardView", {0, 380 - 200.0f * i, 820, 180});
        if (card == nullptr)
            return false;
        quests->cards->Add(card);
    }
    // From here on the window's own fields take part in the chain: each part is made only if the
    // one before it exists, and the last test covers all four.
    quests->dailyCard =
        NewQuestCard<Game::QuestCardVariantView>(parts, panel, "Game.QuestCardVariantView", {0, 600, 820, 180});
    Button* close =
        quests->dailyCard != nullptr
            ? parts.NewButton("Close", panel, {{1, 1}, {1, 1}, {-kCloseSide, -kCloseSide}, {kCloseSide, kCloseSide}},
                              Opaque(kCloseColour), Tarvik::String::New("X"))
            : nullptr;
    quests->dailyTimerText = close != nullptr ? parts.NewCanvasText("DailyTimer", panel, Centred({-220, -680, 400, 60}),
                                                                    "", 36, Color(1, 1, 1, 1))
                                              : nullptr;
    quests->weeklyTimerText =
        quests->dailyTimerText != nullptr
            ? parts.NewCanvasText("WeeklyTimer", panel, Centred({220, -680, 400, 60}), "", 36, Color(1, 1, 1, 1))
            : nullptr;
    if (quests->weeklyTimerText == nullptr)
        return false;
    quests->root = Wrapper<ZorvaEngine::GameObject>(root);
    quests->background = dismiss;
    quests->closeButton = close;
    quests->animator = Wrapper<ZorvaEngine::Animator>(*animator);
    return true;
}

// The debug panel (30), reached from the settings window: the eight action buttons in two columns, the level
// slider with its two texts, the completion switch and the close button.
bool AddDebugPanel(Parts& parts, GameObject& canvas)
{
    using ZorvaEngine::UI::Button;
    GameObject& window = parts.NewWindow("DebugPanel", canvas);
    auto* debug = parts.AddScript<Game::DebugPanel>(window, "Game.DebugPanel");
    GameObject& background = parts.NewObject("Background", &window, Stretched());
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    GameObject& panel = parts.NewObject("Panel", &root, Centred({0, 0, 900, 1300}));
    Button* dismiss = debug != nullptr && parts.AddImage(background, Color(0, 0, 0, kDimAlpha)) != nullptr
                          ? parts.AddScript<Button>(background, "ZorvaEngine.UI.Button")
                          : nullptr;
    if (dismiss == nullptr || parts.AddImage(panel, Color(0.30f, 0.30f, 0.32f, 1)) == nullptr)
        return false;
    const char* names[8] = {"Coins", "Energy", "Reset", "Rebuild", "Complete all", "Jump", "Upgrades", "Quests"};
    // The fields are reached through their addresses, so buttons[i] and names[i] must keep the
    // same order: button1 is Coins and button8 is Quests.
    Button** buttons[8] = {&debug->button1, &debug->button2, &debug->button3, &debug->button4,
                           &debug->button5, &debug->button6, &debug->button7, &debug->button8};
    // The remainder picks the column and the whole-number half the row. Index 5, Jump, gives the
    // right column and row 2, so it stands at x 210 and y 420 - 260 = 160.
    for (int i = 0; i < 8; ++i)
        if ((*buttons[i] = parts.NewButton(names[i], panel,
                                           Centred({i % 2 == 0 ? -210.0f : 210.0f, 420 - 130.0f * (i / 2), 380, 110}),
                                           Opaque(kSettingsButtonColour), Tarvik::String::New(names[i]))) == nullptr)
            return false;
    GameObject& sliderObject = parts.NewObject("LevelSlider", &panel, Centred({0, -200, 760, 60}));
    Image* track = parts.AddImage(sliderObject, Opaque(kSwitchFrameColour));
    debug->levelSlider =
        track != nullptr ? parts.AddScript<ZorvaEngine::UI::Slider>(sliderObject, "ZorvaEngine.UI.Slider") : nullptr;
    debug->completeToggle =
        debug->levelSlider != nullptr ? NewSwitch(parts, panel, "Complete", {0, -330, 160, 90}) : nullptr;
    debug->indexText =
        debug->completeToggle != nullptr
            ? parts.NewCanvasText("Index", panel, Centred({-200, -110, 360, 60}), "", 36, Color(1, 1, 1, 1))
            : nullptr;
    debug->chapterText =
        debug->indexText != nullptr
            ? parts.NewCanvasText("Chapter", panel, Centred({200, -110, 360, 60}), "", 36, Color(1, 1, 1, 1))
            : nullptr;
    // The parts since the slider form one chain through the panel's fields, so a null close button
    // stands for a failure in any of them.
    debug->closeButton =
        debug->chapterText != nullptr
            ? parts.NewButton("Close", panel, {{1, 1}, {1, 1}, {-kCloseSide, -kCloseSide}, {kCloseSide, kCloseSide}},
                              Opaque(kCloseColour), Tarvik::String::New("X"))
            : nullptr;
    if (debug->closeButton == nullptr)
        return false;
    debug->levelSlider->m_TargetGraphic = track;
    debug->root = Wrapper<ZorvaEngine::GameObject>(root);
    debug->background = dismiss;
    return true;
}

// ---- the booster panel (window 17, the home screen's third tab) and the booster information (window 18) ----

// A skeletal graphic on its own object (its skeleton data comes with the booster's art).
Zorva::Kits::Skeletons::SkeletonGraphic* NewSkeleton(Parts& parts, GameObject& parent, const char* name, const Box& at)
{
    // The graphic is returned without skeleton data. Supplying it is up to the caller, which sets
    // it on the graphic or, for the booster preview, gives the window an asset per kind.
    GameObject& object = parts.NewObject(name, &parent, Centred(at));
    return parts.AddRenderer(object) ? parts.AddScript<Zorva::Kits::Skeletons::SkeletonGraphic>(
                                           object, "Zorva.Kits.Skeletons.SkeletonGraphic")
                                     : nullptr;
}

Game::BoosterSlotView* NewBoosterSlot(Parts& parts, GameObject& root, int32_t kind, ZorvaEngine::Sprite* white,
                                      Zorva::Kits::Skeletons::SkeletonDataAsset* art)
{
    const std::string name = "Slot" + std::to_string(kind);
    // Kinds count from 1, so the first slot stands at kBoosterSlotTop and each further kind one
    // step lower; kind 3 lies two steps below the top.
    const float y = kBoosterSlotTop - kBoosterSlotStep * float(kind - 1);
    GameObject& object = parts.NewObject(name.c_str(), &root, Centred({0, y, 900, 150}));
    Image* frame = parts.AddImage(object, Opaque(kBoosterSlotColour));
    auto* button =
        frame != nullptr ? parts.AddScript<ZorvaEngine::UI::Button>(object, "ZorvaEngine.UI.Button") : nullptr;
    auto* slot = button != nullptr ? parts.AddScript<Game::BoosterSlotView>(object, "Game.BoosterSlotView") : nullptr;
    Image* bar = slot != nullptr
                     ? parts.NewPassiveImage("Bar", &object, Centred(kBoosterBar), Opaque(kBoosterBarColour))
                     : nullptr;
    const ZorvaEngine::Color colour = Game::UnitColors::ColorOf(kind);
    // The fill has the bar's box and is created after it, so it covers the bar as far as it is
    // filled. Its colour follows the kind, and the white sprite leaves that colour unchanged.
    Image* fill =
        bar != nullptr ? parts.NewPassiveImage("Fill", &object, Centred(kBoosterBar), colour, white) : nullptr;
    // The ready mark and the lock have the same centre and both start hidden, so the slot can show
    // either in one place.
    Image* ready = fill != nullptr
                       ? parts.NewPassiveImage("Ready", &object, Centred({400, 0, 50, 50}), Opaque(kBoosterMarkColour))
                       : nullptr;
    Image* lock = ready != nullptr
                      ? parts.NewPassiveImage("Lock", &object, Centred({400, 0, 40, 60}), Opaque(kBoosterLockColour))
                      : nullptr;
    // The number spans -330 to -240 and the icon to its left -435 to -335, which keeps 5 between
    // them.
    auto* number = lock != nullptr
                       ? parts.NewCanvasText("Number", object, Centred({-285, 0, 90, 80}), "", 36, Color(1, 1, 1, 1))
                       : nullptr;
    // The icon left of its level number, both left of the bar.
    GameObject& iconObject = parts.NewObject("Icon", &object, Centred({-385, 0, 100, 100}));
    auto* icon =
        number != nullptr ? parts.AddScript<Game::BoosterIconView>(iconObject, "Game.BoosterIconView") : nullptr;
    auto* graphic = icon != nullptr ? NewSkeleton(parts, iconObject, "Skeleton", {0, 0, 100, 100}) : nullptr;
    if (graphic == nullptr)
        return nullptr;
    fill->m_Type = Image::Type::Filled;
    fill->m_FillMethod = Image::FillMethod::Horizontal;
    fill->m_FillOrigin = 0;
    fill->m_FillAmount = 0.0f;
    // An empty object that stands for the state of not being ready. It stays active while the
    // ready mark and the lock are hidden, so a slot starts in that state.
    GameObject& notReady = parts.NewObject("NotReady", &object, Stretched());
    ready->get_gameObject()->SetActive(false);
    lock->get_gameObject()->SetActive(false);
    graphic->skeletonDataAsset = art;
    icon->graphic = graphic;
    slot->button = button;
    slot->readyObject = ready->get_gameObject();
    slot->notReadyObject = Wrapper<ZorvaEngine::GameObject>(notReady);
    slot->lockObject = lock->get_gameObject();
    slot->fill = fill;
    slot->numberText = number;
    slot->kind = kind;
    slot->icon = icon;
    // An array of length 0 and not null, so code that walks the extra objects finds none and needs
    // no null test.
    slot->extraObjects = Tarvik::Array<ZorvaEngine::GameObject*>::New(0);
    return slot;
}

bool AddBoosterPanel(Parts& parts, GameObject& canvas, ZorvaEngine::Sprite* white,
                     Zorva::Kits::Skeletons::SkeletonDataAsset* art)
{
    GameObject& window = parts.NewWindow("BoosterPanel", canvas);
    auto* panel = parts.AddScript<Game::BoosterPanelWindow>(window, "Game.BoosterPanelWindow");
    if (panel == nullptr)
        return false;
    // Root is a box here and carries the panel's image itself, so this window has no separate
    // panel and no dimmed background.
    GameObject& root = parts.NewObject("Root", &window, Centred(kBoosterPanel));
    auto* name = parts.AddImage(root, Opaque(kBoosterPanelColour)) != nullptr
                     ? parts.NewCanvasText("Name", root, Centred(kBoosterName), "", 56, Color(1, 1, 1, 1))
                     : nullptr;
    auto* button = name != nullptr ? parts.NewButton("Continue", root, Centred(kBoosterContinue),
                                                     Opaque(kHomePlayColour), Tarvik::String::New("OK"))
                                   : nullptr;
    auto* rename = button != nullptr ? parts.NewButton("Rename", root, Centred(kBoosterRename),
                                                       Opaque(kProfileSuggestColour), Tarvik::String::New("Aa"))
                                     : nullptr;
    if (rename == nullptr)
        return false;
    // The rename tap is bound by method name: OnRename has to exist on the panel's class under
    // exactly this name, as nothing checks it at compile time. The continue button gets no
    // listener here and is given to the window as a field.
    auto* renameCall = Tarvik::New<ZorvaEngine::Events::PersistentListener>();
    renameCall->m_Target = panel;
    renameCall->m_MethodName = Tarvik::String::New("OnRename");
    renameCall->m_Mode = ZorvaEngine::Events::ListenerMode::Void;
    rename->get_onClick()->m_PersistentCalls->m_Calls->Add(renameCall);
    panel->slots = Tarvik::New<Tarvik::List<Game::BoosterSlotView*>>();
    // The loop includes its upper bound, as kinds start at 1. Counted from the start of this new
    // list, the slot of kind k is therefore at index k - 1.
    for (int32_t kind = 1; kind <= kBoosterSlots; ++kind)
    {
        Game::BoosterSlotView* slot = NewBoosterSlot(parts, root, kind, white, art);
        if (slot == nullptr)
            return false;
        panel->slots->Add(slot);
    }
    // The two page marks stand 80 apart about the middle, at x -40 and 40. Index i of the pages
    // array belongs to the mark with that number; the array is not made here, so it has to exist
    // once the panel is constructed.
    for (int i = 0; i < 2; ++i)
    {
        Image* marker = parts.NewPassiveImage(i == 0 ? "Page0" : "Page1", &root,
                                              Centred({-40.0f + 80.0f * i, -690, 40, 40}), Opaque(kBoosterMarkColour));
        if (marker == nullptr)
            return false;
        (*panel->pages)[i] = marker->get_gameObject();
    }
    Image* pointer = parts.NewPassiveImage("Pointer", &root, Centred({0, 0, 60, 60}), Opaque(kStarOnColour));
    if (pointer == nullptr)
        return false;
    pointer->get_gameObject()->SetActive(false);
    panel->root = Wrapper<ZorvaEngine::GameObject>(root);
    panel->nameText = name;
    panel->button = button;
    panel->pointer = pointer->get_gameObject();
    return true;
}

bool AddBoosterInfoWindow(Parts& parts, GameObject& canvas, ZorvaEngine::Sprite* white,
                          Zorva::Kits::Skeletons::SkeletonDataAsset* art)
{
    auto popup = NewPopup<Game::BoosterInfoWindow>(parts, canvas, "BoosterInfo", "Game.BoosterInfoWindow",
                                                   {0, 0, 900, 900}, kBoosterPanelColour, "");
    if (popup.window == nullptr)
        return false;
    Game::BoosterInfoWindow* info = popup.window;
    GameObject& panel = *popup.panel;
    // The names follow the lines from top to bottom, and the third text comes before the second.
    // The fields below are filled by these indices, so texts[1] is thirdText and texts[2] is
    // secondText; a reordering here has to be repeated there.
    const char* names[] = {"Kind", "Third", "Second", "Fourth", "Level", "Bonus"};
    const float ys[] = {200, 140, 80, 20, -40, -100};
    Zorva::Text::RGX_CanvasText* texts[6] = {};
    for (int i = 0; i < 6; ++i)
        if ((texts[i] = parts.NewCanvasText(names[i], panel, Centred({120, ys[i], 560, 56}), "", 40,
                                            Color(1, 1, 1, 1))) == nullptr)
            return false;
    Image* icon = parts.NewPassiveImage("Icon", &panel, Centred({-300, 160, 160, 160}), Color(1, 1, 1, 1), white);
    auto* preview = icon != nullptr ? NewSkeleton(parts, panel, "Preview", {-300, -60, 200, 200}) : nullptr;
    GameObject& progress = parts.NewObject("Progress", &panel, Centred({0, -240, 800, 160}));
    const char* progressNames[] = {"Remaining", "Requirement", "NextLevel", "Total"};
    Zorva::Text::RGX_CanvasText* progressTexts[4] = {};
    // A grid of two by two: the remainder gives the column and the half the row. Index 0 is at
    // (-200, 50), 1 at (200, 50), 2 at (-200, -50) and 3 at (200, -50).
    for (int i = 0; i < 4 && preview != nullptr; ++i)
        if ((progressTexts[i] = parts.NewCanvasText(
                 progressNames[i], progress, Centred({-200.0f + 400.0f * (i % 2), 50.0f - 100.0f * (i / 2), 380, 50}),
                 "", 36, Color(1, 1, 1, 1))) == nullptr)
            return false;
    // The bar runs between the two rows of texts: it reaches 15 above and below the middle, while
    // the nearest edges of the texts lie 25 away.
    Image* bar = preview != nullptr
                     ? parts.NewPassiveImage("Bar", &progress, Centred({0, 0, 760, 30}), Opaque(kBoosterBarColour))
                     : nullptr;
    Image* fill = bar != nullptr ? parts.NewPassiveImage("Fill", &progress, Centred({0, 0, 760, 30}),
                                                         Opaque(kBoosterMarkColour), white)
                                 : nullptr;
    Image* ready = fill != nullptr
                       ? parts.NewPassiveImage("Ready", &panel, Centred({300, 300, 60, 60}), Opaque(kBoosterMarkColour))
                       : nullptr;
    Image* badge = ready != nullptr
                       ? parts.NewPassiveImage("Max", &panel, Centred({300, 220, 120, 60}), Opaque(kStarOnColour))
                       : nullptr;
    auto* upgrade = badge != nullptr ? parts.NewButton("Upgrade", panel, Centred({-200, -380, 320, 100}),
                                                       Opaque(kHomePlayColour), Tarvik::String::New("Upgrade"))
                                     : nullptr;
    auto* close = upgrade != nullptr ? parts.NewButton("Close", panel, Centred({200, -380, 320, 100}),
                                                       Opaque(kBoosterSlotColour), Tarvik::String::New("Close"))
                                     : nullptr;
    if (close == nullptr)
        return false;
    fill->m_Type = Image::Type::Filled;
    fill->m_FillMethod = Image::FillMethod::Horizontal;
    fill->m_FillOrigin = 0;
    info->closeButton = close;
    info->upgradeButton = upgrade;
    info->titleText = popup.title;
    info->kindText = texts[0];
    info->thirdText = texts[1];
    info->secondText = texts[2];
    info->fourthText = texts[3];
    info->levelText = texts[4];
    info->bonusText = texts[5];
    info->icon = icon;
    info->iconSprites = Tarvik::Array<ZorvaEngine::Sprite*>::New(2);
    (*info->iconSprites)[0] = white;
    (*info->iconSprites)[1] = white;
    info->preview = preview;
    // These per-kind tables and the list after them get the same length from the loop below. An
    // index is valid in all of them or in none, so a new kind needs an entry in each.
    info->previewData = Tarvik::Array<Zorva::Kits::Skeletons::SkeletonDataAsset*>::New(kBoosterKinds);
    info->previewPositions = Tarvik::Array<ZorvaEngine::Vector3>::New(kBoosterKinds);
    info->previewScales = Tarvik::Array<float>::New(kBoosterKinds);
    info->previewSecond = Tarvik::New<Tarvik::List<ZorvaEngine::Material*>>();
    // Each kind gets the same art at scale 1, and its position repeats the place where the preview
    // was created, so choosing a kind does not move it. The null material keeps previewSecond as
    // long as the arrays.
    for (int kind = 0; kind < kBoosterKinds; ++kind)
    {
        (*info->previewData)[kind] = art;
        (*info->previewPositions)[kind] = ZorvaEngine::Vector3(-300, -60, 0);
        (*info->previewScales)[kind] = 1.0f;
        info->previewSecond->Add(nullptr);
    }
    info->progressPanel = Wrapper<ZorvaEngine::GameObject>(progress);
    info->readyObject = ready->get_gameObject();
    info->remainingText = progressTexts[0];
    info->requirementText = progressTexts[1];
    info->nextLevelText = progressTexts[2];
    info->totalText = progressTexts[3];
    info->progressFill = fill;
    info->maxBadge = badge->get_gameObject();
    return true;
}

// Window 26 over every other window: the shade (hidden) with its tap blocker, the hand and the frame (each
// hidden under its own object), the mentor's highlight, targets, layouts and message panel with its caption and
// continue button, and the lift container the map steps copy: a canvas of its own that draws above the shade.
bool AddTutorialOverlay(Parts& parts, GameObject& canvas, ZorvaEngine::Sprite* white, ZorvaEngine::Sprite* dark)
{
    // The children of Root are made in the order shade, hand, frame, mentor, lift container, hint
    // and step object, so the shade lies lowest. Objects are created between the tests of their
    // components, which keeps this order while each component still depends on the one before it.
    GameObject& window = parts.NewWindow("TutorialOverlay", canvas);
    auto* overlay = parts.AddScript<Game::TutorialOverlayWindow>(window, "Game.TutorialOverlayWindow");
    if (overlay == nullptr)
        return false;
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    GameObject& shadeObject = parts.NewObject("Shade", &root, Stretched());
    Image* shadeImage = parts.AddImage(shadeObject, Opaque(kTutorialShade1));
    auto* shade =
        shadeImage != nullptr ? parts.AddScript<Game::TutorialShade>(shadeObject, "Game.TutorialShade") : nullptr;
    // Taps on the blocker reach the shade above it.
    Image* blocker =
        shade != nullptr ? parts.NewImage("Blocker", &shadeObject, Stretched(), Color(0, 0, 0, 0)) : nullptr;
    // The script sits on a small object that stays active, and the visible pointer is its child.
    // Hiding the pointer leaves the hand's script active; the frame is built in the same way.
    GameObject& handObject = parts.NewObject("Hand", &root, Centred({0, 0, 10, 10}));
    auto* hand = blocker != nullptr ? parts.AddScript<Game::TutorialHand>(handObject, "Game.TutorialHand") : nullptr;
    GameObject& pointerObject = parts.NewObject("Pointer", &handObject, Centred(kTutorialHand));
    Image* pointer = hand != nullptr ? parts.AddImage(pointerObject, Opaque(kTutorialHandColour)) : nullptr;
    GameObject& frameObject = parts.NewObject("Frame", &root, Centred({0, 0, 10, 10}));
    auto* frame =
        pointer != nullptr ? parts.AddScript<Game::TutorialFrame>(frameObject, "Game.TutorialFrame") : nullptr;
    GameObject& framePartObject = parts.NewObject("FramePart", &frameObject, Centred(kTutorialFrame));
    // The frame part is a translucent yellow rectangle that must not catch the tap on what it
    // surrounds, so its raycast target is cleared.
    Image* framePart = frame != nullptr ? parts.AddImage(framePartObject, Color(1, 0.9f, 0.2f, 0.35f)) : nullptr;
    if (framePart != nullptr)
        framePart->m_RaycastTarget = false;
    GameObject& mentorObject = parts.NewObject("Mentor", &root, Stretched());
    auto* mentor =
        framePart != nullptr ? parts.AddScript<Game::PanelSwitcher>(mentorObject, "Game.PanelSwitcher") : nullptr;
    // The highlight draws only over the places the sample's messages point at: at the fourth place, where
    // nothing of the sample UI stands, it is clipped away.
    GameObject& pointedAt = parts.NewObject("PointedAt", &mentorObject, Centred(kTutorialPointedArea));
    // Being a child of the masked area, the highlight is drawn only where the two overlap; it
    // starts with the first target's box.
    GameObject& highlightObject = parts.NewObject("Highlight", &pointedAt, Centred(kTutorialMentorTargets[0]));
    Image* highlight = mentor != nullptr && parts.AddScript<ZorvaEngine::UI::RectMask2D>(
                                                pointedAt, "ZorvaEngine.UI.RectMask2D") != nullptr
                           ? parts.AddImage(highlightObject, Color(1, 1, 1, 0.25f))
                           : nullptr;
    if (highlight != nullptr)
        highlight->m_RaycastTarget = false;
    GameObject& message = parts.NewObject("Message", &mentorObject, Stretched());
    GameObject& panelObject = parts.NewObject("Panel", &message, Centred(kTutorialPanel));
    // The panel, the caption and the continue button hang under Message, so hiding that one object
    // hides the whole message. They are siblings, and the later two draw over the panel.
    Image* panel = highlight != nullptr ? parts.AddImage(panelObject, Opaque(kTutorialPanelColour), white) : nullptr;
    GameObject& captionObject = parts.NewObject("Caption", &message, Centred(kTutorialCaption));
    auto* caption = panel != nullptr ? parts.AddScript<Game::CaptionView>(captionObject, "Game.CaptionView") : nullptr;
    auto* captionText = caption != nullptr ? parts.NewCanvasText("Text", captionObject, Stretched(), "", 48,
                                                                 Color(0.1f, 0.05f, 0.2f, 1))
                                           : nullptr;
    ZorvaEngine::UI::Button* next = captionText != nullptr
                                        ? parts.NewButton("Continue", message, Centred(kTutorialContinue),
                                                          Opaque(kConfirmColour), Tarvik::String::New(">"))
                                        : nullptr;
    // A canvas of its own lets the lifted objects sort above the shade, but the outer canvas's
    // raycaster does not answer for it. It gets a raycaster too, so that what is moved into it can
    // still be tapped.
    GameObject& containerObject = parts.NewObject("LiftContainer", &root, Stretched());
    auto* container =
        next != nullptr
            ? static_cast<UI::Canvas*>(AddComponent(containerObject, TypeOf<UI::Canvas>(), nullptr, nullptr))
            : nullptr;
    if (container == nullptr || parts.AddScript<ZorvaEngine::UI::GraphicRaycaster>(
                                    containerObject, "ZorvaEngine.UI.GraphicRaycaster") == nullptr)
        return false;
    // Override sorting is only kept by a canvas that knows its parent canvas.
    container->UpdateParentCanvas();
    // The setting is read back at once, because the canvas may drop it. Without this test the lift
    // container could stay under the shade with no sign of it until the overlay is used.
    container->SetOverrideSorting(true);
    if (!container->GetOverrideSorting())
        return parts.Fail("the tutorial overlay's lift container cannot sort on its own");
    // The order is relative to the game canvas: kTutorialLiftOrder is added to the order that Add
    // gives the outer canvas, so the two move together.
    container->SetSortingOrder(kSortingOrder + kTutorialLiftOrder);
    parts.Keep(container);
    // The layouts and targets are places only.
    const auto place = [&](const char* name, const Box& at)
    {
        // The object is a child of the mentor with no graphic, and its transform alone is kept, as
        // a place to move other parts to.
        return Wrapper<ZorvaEngine::RectTransform>(
            *parts.NewObject(name, &mentorObject, Centred(at)).QueryComponent<Transform>());
    };
    ZorvaEngine::RectTransform** targets[4] = {&mentor->highlightTarget0, &mentor->highlightTarget1,
                                               &mentor->highlightTarget2, &mentor->highlightTarget3};
    const char* targetNames[4] = {"Target0", "Target1", "Target2", "Target3"};
    for (int i = 0; i < 4; ++i)
        *targets[i] = place(targetNames[i], kTutorialMentorTargets[i]);
    // There are four targets but three layouts each for the panel and the caption; the box at
    // index 2 goes to the fields that end in 23.
    mentor->panelLayout0 = place("PanelLayout0", kTutorialPanelLayouts[0]);
    mentor->panelLayout1 = place("PanelLayout1", kTutorialPanelLayouts[1]);
    mentor->panelLayout23 = place("PanelLayout23", kTutorialPanelLayouts[2]);
    mentor->captionLayout0 = place("CaptionLayout0", kTutorialCaptionLayouts[0]);
    mentor->captionLayout1 = place("CaptionLayout1", kTutorialCaptionLayouts[1]);
    mentor->captionLayout23 = place("CaptionLayout23", kTutorialCaptionLayouts[2]);
    GameObject& hint = parts.NewObject("Hint", &root, Centred({0, 0, 10, 10}));
    GameObject& step11 = parts.NewObject("Step11", &root, Centred({0, 0, 10, 10}));
    // The hand, the frame and the mentor keep their script objects active and have just a child
    // hidden. The shade is hidden as a whole, script and blocker included.
    shadeObject.SetActive(false);
    pointerObject.SetActive(false);
    framePartObject.SetActive(false);
    message.SetActive(false);
    hint.SetActive(false);
    step11.SetActive(false);

    shade->graphic = shadeImage;
    shade->hand = hand;
    hand->hand = Wrapper<ZorvaEngine::RectTransform>(*pointerObject.QueryComponent<Transform>());
    hand->blocker = pointer;
    // The effect is the pointer itself: both fields hold the same transform, and the hand's
    // blocker is the image on that object.
    hand->effect = hand->hand;
    frame->frame = Wrapper<ZorvaEngine::RectTransform>(*framePartObject.QueryComponent<Transform>());
    mentor->spriteA = white;
    mentor->spriteB = dark;
    mentor->caption = caption;
    caption->text = captionText;
    mentor->highlight = Wrapper<ZorvaEngine::RectTransform>(*highlightObject.QueryComponent<Transform>());
    mentor->panelImage = panel;
    mentor->panel = Wrapper<ZorvaEngine::RectTransform>(*panelObject.QueryComponent<Transform>());
    overlay->root = Wrapper<ZorvaEngine::GameObject>(root);
    overlay->frame = frame;
    overlay->liftContainerPrefab = Wrapper<ZorvaEngine::Transform>(*containerObject.QueryComponent<Transform>());
    overlay->hint = Wrapper<ZorvaEngine::Transform>(*hint.QueryComponent<Transform>());
    overlay->mentor = mentor;
    overlay->continueButton = next;
    overlay->messagePanel = Wrapper<ZorvaEngine::GameObject>(message);
    overlay->shadeBlocker = blocker;
    overlay->shade = shade;
    // The two colours differ in their channels and share one alpha, so the shade is equally strong
    // in both.
    overlay->shadeColour1 = Color(kTutorialShade1[0], kTutorialShade1[1], kTutorialShade1[2], kTutorialShadeAlpha);
    overlay->shadeColour2 = Color(kTutorialShade2[0], kTutorialShade2[1], kTutorialShade2[2], kTutorialShadeAlpha);
    overlay->step11Object = Wrapper<ZorvaEngine::GameObject>(step11);
    return true;
}
// Window 20, the reward of a chest, level, day, timed period or quest: its tinted panel, the two skinned boxes
// and the count skeleton over them, four reward rows and the claim button that pops in after the opening.
bool AddRewardRevealWindow(Parts& parts, GameObject& canvas, Zorva::Kits::Skeletons::SkeletonDataAsset* art)
{
    // NewPopup has set the root and background fields already. The tinted image covers the panel's
    // own colour except for a border of 20: it measures 860 by 960 on a panel of 900 by 1000.
    auto popup = NewPopup<Game::RewardRevealWindow>(parts, canvas, "RewardReveal", "Game.RewardRevealWindow",
                                                    {0, 0, 900, 1000}, kBoosterPanelColour, "");
    if (popup.window == nullptr)
        return false;
    Game::RewardRevealWindow* reveal = popup.window;
    GameObject& panel = *popup.panel;
    // The frame the reward's colour tints, under everything else of the panel.
    Image* frame = parts.NewPassiveImage("Frame", &panel, Centred({0, 0, 860, 960}), Color(1, 1, 1, 1));
    if (frame == nullptr)
        return false;
    Zorva::Kits::Skeletons::SkeletonGraphic* graphics[3] = {};
    // The count stands between the two boxes. The index in these arrays decides the field filled
    // below: 0 is skinnedGraphicA, 1 countGraphic and 2 skinnedGraphicB.
    const char* names[3] = {"BoxA", "Count", "BoxB"};
    const float xs[3] = {-220, 0, 220};
    for (int i = 0; i < 3; ++i)
        if ((graphics[i] = NewSkeleton(parts, panel, names[i], {xs[i], 220, 200, 200})) == nullptr)
            return false;
        else
            graphics[i]->skeletonDataAsset = art;
    // Rows are 80 high and 90 apart, at y 40, -50, -140 and -230. They start hidden, so the window
    // has to switch on the ones it uses, up to four.
    for (int i = 0; i < 4; ++i)
    {
        GameObject& row = parts.NewObject(("Row" + std::to_string(i)).c_str(), &panel,
                                          Centred({0, 40.0f - 90.0f * float(i), 700, 80}));
        auto* view = parts.AddScript<Game::RewardItemView>(row, "Game.RewardItemView");
        Image* icon = view != nullptr ? parts.NewPassiveImage("Icon", &row, Centred({-280, 0, 70, 70}),
                                                              Color(1, 1, 1, 1))
                                      : nullptr;
        auto* caption = icon != nullptr ? parts.NewCanvasText("Caption", row, Centred({60, 0, 500, 70}), "", 44,
                                                              Color(1, 1, 1, 1))
                                        : nullptr;
        if (caption == nullptr)
            return false;
        view->icon = icon;
        view->caption = caption;
        row.SetActive(false);
        reveal->itemViews->Add(view);
    }
    auto* claim = parts.NewButton("Claim", panel, Centred({0, -400, 360, 110}), Opaque(kHomePlayColour),
                                  Tarvik::String::New("Claim"));
    if (claim == nullptr)
        return false;
    // Per colour index: level, daily and timed, chest, quest.
    const ZorvaEngine::Color tints[4] = {Color(0.25f, 0.30f, 0.55f, 1), Color(0.20f, 0.45f, 0.35f, 1),
                                         Color(0.50f, 0.35f, 0.20f, 1), Color(0.35f, 0.25f, 0.50f, 1)};
    // The position in this list is the colour index, so the order of tints must stay as it is. Add
    // appends, so tint 0 gets index 0 only if the list starts empty.
    for (const ZorvaEngine::Color& tint : tints)
        reveal->colours->Add(tint);
    reveal->skinnedGraphicA = graphics[0];
    reveal->countGraphic = graphics[1];
    reveal->skinnedGraphicB = graphics[2];
    reveal->claimButton = claim;
    reveal->tintTarget = frame;
    return true;
}

// A 220-high card of the shop's column with its button (the card's own image is its target graphic).
GameObject* NewShopCard(Parts& parts, GameObject& parent, const char* name, Color colour, Image*& face,
                        ZorvaEngine::UI::Button*& button)
{
    // The card's position is left at 0, as the column's layout places the copies. The image and
    // the button come back through references the caller reuses, so they have to be stored before
    // the next card is made.
    GameObject& card = parts.NewObject(name, &parent, Centred({0, 0, kShopCards.width, kShopCardHeight}));
    face = parts.AddImage(card, colour);
    button = face != nullptr ? parts.AddScript<ZorvaEngine::UI::Button>(card, "ZorvaEngine.UI.Button") : nullptr;
    if (button == nullptr)
        return nullptr;
    button->m_TargetGraphic = face;
    return &card;
}

// The card templates the shop copies, under an inactive object of the window (outside the card column, whose
// children the sort order numbers): an offer card with its backgrounds, artwork, marks and three content
// slots, and a coin-item card with its artwork, energy amount and coin price.
bool AddShopCardTemplates(Parts& parts, GameObject& window, Game::ShopWindow& shop, ZorvaEngine::Sprite* smallCard,
                          ZorvaEngine::Sprite* largeCard)
{
    // The templates' parent is inactive, but the cards under it stay active themselves. They are
    // not drawn here, and a copy put under an active parent shows without being switched on.
    GameObject& templates = parts.NewObject("Templates", &window, Stretched());
    templates.SetActive(false);
    Image* face = nullptr;
    ZorvaEngine::UI::Button* button = nullptr;
    GameObject* offerObject = NewShopCard(parts, templates, "OfferCard", Color(1, 1, 1, 1), face, button);
    auto* offer = offerObject != nullptr ? parts.AddScript<Game::OfferCard>(*offerObject, "Game.OfferCard") : nullptr;
    if (offer == nullptr)
        return false;
    // face and button are overwritten by the second NewShopCard call further down, so the offer
    // card takes them now.
    offer->background = face;
    offer->button = button;
    offer->smallBackground = smallCard;
    offer->largeBackground = largeCard;
    offer->artwork = parts.NewPassiveImage("Artwork", offerObject, Centred({kShopArtworkX, 0, 96, 96}), Color(1, 1, 1, 1));
    offer->specialText = parts.NewCanvasText("Special", *offerObject, Centred({250, -60, 360, 70}), "", 36,
                                             Color(1, 1, 1, 1));
    if (offer->artwork == nullptr || offer->specialText == nullptr)
        return false;
    ZorvaEngine::GameObject** marks[5] = {&offer->typeOneObject, &offer->typeTwoObject, &offer->featuredObject,
                             &offer->plainObject, &offer->wideObject};
    const char* markNames[5] = {"TypeOne", "TypeTwo", "Featured", "Plain", "Wide"};
    for (int i = 0; i < 5; ++i)
        *marks[i] = Wrapper<ZorvaEngine::GameObject>(parts.NewObject(markNames[i], offerObject, Stretched()));
    for (int i = 0; i < 3; ++i)
    {
        // A slot is a plain managed object and not a component, so it is made with New and does
        // not enter the object list. It belongs to the card through its slots.
        auto* slot = Tarvik::New<Game::OfferSlot>();
        GameObject& slotObject = parts.NewObject(("Slot" + std::to_string(i)).c_str(), offerObject,
                                                 Centred({-120.0f + 180.0f * float(i), 40, 170, 80}));
        slot->object = Wrapper<ZorvaEngine::GameObject>(slotObject);
        slot->icon = parts.NewPassiveImage("Icon", &slotObject, Centred({-50, 0, 60, 60}), Color(1, 1, 1, 1));
        slot->text = slot->icon != nullptr ? parts.NewCanvasText("Amount", slotObject, Centred({40, 0, 100, 60}), "",
                                                                 36, Color(1, 1, 1, 1))
                                           : nullptr;
        if (slot->text == nullptr)
            return false;
        offer->slots->Add(slot);
    }
    GameObject* coinObject = NewShopCard(parts, templates, "CoinItemCard", Opaque(kShopCoinCardColour), face, button);
    auto* coin = coinObject != nullptr ? parts.AddScript<Game::CoinItemCard>(*coinObject, "Game.CoinItemCard") : nullptr;
    if (coin == nullptr)
        return false;
    coin->button = button;
    coin->artwork = parts.NewPassiveImage("Artwork", coinObject, Centred({kShopArtworkX, 0, 96, 96}), Color(1, 1, 1, 1));
    coin->amountText = parts.NewCanvasText("Amount", *coinObject, Centred({-60, 0, 200, 80}), "", 44, Color(1, 1, 1, 1));
    coin->price = NewPriceLabel<Game::CoinPriceLabel>(parts, *coinObject, "Price", Centred({250, 0, 300, 90}),
                                                      "Game.CoinPriceLabel");
    if (coin->artwork == nullptr || coin->amountText == nullptr || coin->price == nullptr)
        return false;
    shop.offerCardPrefab = offer;
    shop.coinItemCardPrefab = coin;
    return true;
}

// Window 9 (`closable` false) or the coin shop 25: the panel, the energy count and its unlimited marker, the
// card column laid out from the top and the featured-offer timer with its claim button.
template <class Window>
Window* AddShopWindow(Parts& parts, GameObject& canvas, const char* name, const char* className,
                      ZorvaEngine::Sprite* smallCard, ZorvaEngine::Sprite* largeCard, GameObject** panel = nullptr)
{
    // Window has to be ShopWindow or derive from it, because the card templates are wired through
    // that type. Root is a box with the panel's image on it, and there is no dimmed background
    // behind it.
    GameObject& window = parts.NewWindow(name, canvas);
    auto* shop = parts.AddScript<Window>(window, className);
    if (shop == nullptr)
        return nullptr;
    GameObject& root = parts.NewObject("Root", &window, Centred(kShopPanel));
    auto* energy = parts.AddImage(root, Opaque(kShopPanelColour)) != nullptr
                       ? parts.NewCanvasText("Energy", root, Centred({-300, 690, 300, 90}), "", 48, Color(1, 1, 1, 1))
                       : nullptr;
    // The unlimited marker shares the centre of the energy text and is hidden, so it can take the
    // number's place.
    Image* unlimited =
        energy != nullptr ? parts.NewPassiveImage("Unlimited", &root, Centred({-300, 690, 90, 90}), Opaque(kStarOnColour))
                          : nullptr;
    if (unlimited == nullptr)
        return nullptr;
    unlimited->get_gameObject()->SetActive(false);
    GameObject& cards = parts.NewObject("Cards", &root, Centred(kShopCards));
    auto* column = parts.AddScript<ZorvaEngine::UI::VerticalLayoutGroup>(cards, "ZorvaEngine.UI.VerticalLayoutGroup");
    if (column == nullptr)
        return nullptr;
    // Cards stack from the top in the order of their place among the column's children, with a
    // fixed gap. They keep their own height: two cards of 220 take 440 plus one spacing.
    column->m_Spacing = kShopCardSpacing;
    column->m_ChildAlignment = TextAnchor::UpperCenter;
    column->m_ChildControlWidth = column->m_ChildControlHeight = false;
    column->m_ChildForceExpandWidth = column->m_ChildForceExpandHeight = false;
    // The timer stands outside the card column, so the layout neither moves it nor counts it as a
    // card.
    GameObject& timerObject = parts.NewObject("OfferTimer", &root, Centred(kShopTimer));
    auto* timer = parts.AddImage(timerObject, Opaque(kBoosterSlotColour)) != nullptr
                      ? parts.AddScript<Game::OfferTimerWidget>(timerObject, "Game.OfferTimerWidget")
                      : nullptr;
    auto* time = timer != nullptr ? parts.NewCanvasText("Time", timerObject, Centred({-180, 0, 300, 90}), "", 44,
                                                        Color(1, 1, 1, 1))
                                  : nullptr;
    auto* claim = time != nullptr ? parts.NewButton("Claim", timerObject, Centred(kShopTimerClaim),
                                                    Opaque(kHomePlayColour), Tarvik::String::New("Claim"))
                                  : nullptr;
    Image* ready = claim != nullptr ? parts.NewPassiveImage("Ready", &timerObject, Centred({330, 50, 30, 30}),
                                                            Opaque(kBoosterMarkColour))
                                    : nullptr;
    Image* waiting = ready != nullptr ? parts.NewPassiveImage("Waiting", &timerObject, Centred({330, -50, 30, 30}),
                                                              Opaque(kBoosterLockColour))
                                      : nullptr;
    // waiting ends the timer's chain, so it stands for all its parts. The templates are added only
    // when the chain is complete, and a failure of either makes the whole function return null.
    if (waiting == nullptr || !AddShopCardTemplates(parts, window, *shop, smallCard, largeCard))
        return nullptr;
    timer->timeText = time;
    timer->claimButton = claim;
    timer->readyObject = ready->get_gameObject();
    timer->waitingObject = waiting->get_gameObject();
    shop->root = Wrapper<ZorvaEngine::GameObject>(root);
    // Container and parent are the same transform in two types, as a rectangle and as the parent
    // of new cards.
    shop->cardContainer = Tarvik::As<ZorvaEngine::RectTransform>(Wrapper<ZorvaEngine::GameObject>(cards)->get_transform());
    shop->cardParent = Wrapper<ZorvaEngine::GameObject>(cards)->get_transform();
    shop->offerTimer = timer;
    shop->energyText = energy;
    shop->unlimitedMarker = unlimited->get_gameObject();
    // The panel is optional: the coin shop asks for it to add a close button, the ordinary shop
    // does not.
    if (panel != nullptr)
        *panel = &root;
    return shop;
}

// One card of the offer window: its icon, name and coin price.
Game::OfferCardView* NewOfferCardView(Parts& parts, GameObject& parent, const char* name, const Box& at)
{
    // The card's parts are placed from its width. On a card 800 wide the icon's centre is at -330
    // and the price's at 290; the price is 200 wide, so it ends 10 before the right edge.
    GameObject& object = parts.NewObject(name, &parent, Centred(at));
    Image* face = parts.AddImage(object, Opaque(kShopCoinCardColour));
    auto* button = face != nullptr ? parts.AddScript<ZorvaEngine::UI::Button>(object, "ZorvaEngine.UI.Button") : nullptr;
    auto* view = button != nullptr ? parts.AddScript<Game::OfferCardView>(object, "Game.OfferCardView") : nullptr;
    if (view == nullptr)
        return nullptr;
    button->m_TargetGraphic = face;
    view->button = button;
    view->icon = parts.NewPassiveImage("Icon", &object, Centred({-at.width / 2 + 70, 0, 96, 96}), Color(1, 1, 1, 1));
    view->nameText = parts.NewCanvasText("Name", object, Centred({0, 0, 240, 70}), "", 40, Color(1, 1, 1, 1));
    view->coinPrice = NewPriceLabel<Game::CoinPriceLabel>(parts, object, "Price", Centred({at.width / 2 - 110, 0, 200, 80}),
                                                          "Game.CoinPriceLabel");
    if (view->icon == nullptr || view->nameText == nullptr || view->coinPrice == nullptr)
        return nullptr;
    view->priceObject = view->coinPrice;
    return view;
}

// Window 23, shown where energy runs short: the energy bar, the featured offer and a card per coin item with
// the close button.
bool AddOfferWindow(Parts& parts, GameObject& canvas, ZorvaEngine::Sprite* white, int32_t coinItems)
{
    // The energy bar and the featured card come first, then one card per coin item. The popup's
    // panel is 900 by 1100, so its height sets a limit to coinItems.
    auto popup = NewPopup<Game::OfferWindow>(parts, canvas, "OfferWindow", "Game.OfferWindow", {0, 0, 900, 1100},
                                             kShopPanelColour, "");
    if (popup.window == nullptr)
        return false;
    Game::OfferWindow* offer = popup.window;
    Game::EnergyBarView* energy = NewEnergyBar(parts, *popup.panel, white);
    offer->featuredCard = energy != nullptr ? NewOfferCardView(parts, *popup.panel, "Featured", {0, 250, 800, 200})
                                            : nullptr;
    if (offer->featuredCard == nullptr)
        return false;
    // Cards are 200 high and 220 apart, starting at y 20; the first begins 30 below the featured
    // card. Three fit: the third reaches down to -520 on a panel that ends at -550, while a fourth
    // would be centred at -640. A count of 0 adds no card.
    for (int32_t i = 0; i < coinItems; ++i)
    {
        Game::OfferCardView* card =
            NewOfferCardView(parts, *popup.panel, ("Card" + std::to_string(i)).c_str(), {0, 20.0f - 220.0f * i, 800, 200});
        if (card == nullptr)
            return false;
        offer->cards->Add(card);
    }
    offer->closeButton = parts.NewButton("Close", *popup.panel, Centred({360, 470, 110, 110}), Opaque(kBoosterLockColour),
                                         Tarvik::String::New("X"));
    if (offer->closeButton == nullptr)
        return false;
    offer->energyView = energy;
    return true;
}

// Window 29, what a coin purchase grants: the coin, energy and unlimited-energy counters over the panel, which the
// slots' icons fly to, and four reward slots.
bool AddRewardCollectWindow(Parts& parts, GameObject& canvas)
{
    // The counters stand at the top and the slots below them. The items row is created without
    // children, and the list of item counters starts empty as well.
    auto popup = NewPopup<Game::RewardCollectWindow>(parts, canvas, "RewardCollect", "Game.RewardCollectWindow",
                                                     {0, 0, 900, 900}, kShopPanelColour, "");
    if (popup.window == nullptr)
        return false;
    Game::RewardCollectWindow* collect = popup.window;
    GameObject& resources = parts.NewObject("Resources", popup.panel, Centred({0, 320, 900, 120}));
    GameObject& items = parts.NewObject("Items", popup.panel, Centred({0, 180, 900, 120}));
    const char* names[3] = {"Coins", "Energy", "Unlimited"};
    // Energy and unlimited energy have the same x and so lie on top of each other, which suits a
    // window that shows one of them at a time.
    const float xs[3] = {250, -250, -250};
    Game::RewardCounterView* counters[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        GameObject& object = parts.NewObject(names[i], &resources, Centred({xs[i], 0, 300, 110}));
        auto* counter = parts.AddScript<Game::RewardCounterView>(object, "Game.RewardCounterView");
        Image* icon = counter != nullptr ? parts.NewPassiveImage("Icon", &object, Centred({-100, 0, 80, 80}),
                                                                 Color(1, 1, 1, 1))
                                         : nullptr;
        auto* text = icon != nullptr ? parts.NewCanvasText("Text", object, Centred({50, 0, 200, 90}), "", 44,
                                                           Color(1, 1, 1, 1))
                                     : nullptr;
        if (text == nullptr)
            return false;
        GameObject& done = parts.NewObject("Done", &object, Stretched());
        done.SetActive(false);
        counter->icon = icon;
        counter->text = text;
        counter->doneObject = Wrapper<ZorvaEngine::GameObject>(done);
        counter->flyTarget = icon->get_transform();
        counters[i] = counter;
    }
    collect->coinCounter = counters[0];
    collect->energyCounter = counters[1];
    collect->unlimitedEnergyCounter = counters[2];
    collect->resourceRow = Wrapper<ZorvaEngine::GameObject>(resources);
    collect->itemRow = Wrapper<ZorvaEngine::GameObject>(items);
    // The list is set to an empty one and not left null; no item counters are made here.
    collect->itemCounters = Tarvik::New<Tarvik::List<Game::SwitchingRewardCounterView*>>();
    collect->slots = Tarvik::New<Tarvik::List<Game::RewardSlotView*>>();
    // Four slots, 160 wide, stand at x -300, -100, 100 and 300 with 40 between them. They start as
    // unclaimed, with the claimed look hidden.
    for (int i = 0; i < 4; ++i)
    {
        GameObject& object = parts.NewObject(("Slot" + std::to_string(i)).c_str(), popup.panel,
                                             Centred({-300.0f + 200.0f * float(i), -150, 160, 160}));
        auto* slot = parts.AddScript<Game::RewardSlotView>(object, "Game.RewardSlotView");
        Image* icon = slot != nullptr ? parts.NewPassiveImage("Icon", &object, Centred({0, 20, 100, 100}), Color(1, 1, 1, 1))
                                      : nullptr;
        auto* text = icon != nullptr ? parts.NewCanvasText("Text", object, Centred({0, -60, 160, 50}), "", 36,
                                                           Color(1, 1, 1, 1))
                                     : nullptr;
        if (text == nullptr)
            return false;
        GameObject& unclaimed = parts.NewObject("Unclaimed", &object, Stretched());
        GameObject& claimed = parts.NewObject("Claimed", &object, Stretched());
        claimed.SetActive(false);
        slot->icon = icon;
        slot->text = text;
        slot->unclaimedObject = Wrapper<ZorvaEngine::GameObject>(unclaimed);
        slot->claimedObject = Wrapper<ZorvaEngine::GameObject>(claimed);
        collect->slots->Add(slot);
    }
    return true;
}

bool AddShop(Parts& parts, GameObject& canvas, ZorvaEngine::Sprite* smallCard, ZorvaEngine::Sprite* largeCard)
{
    if (AddShopWindow<Game::ShopWindow>(parts, canvas, "Shop", "Game.ShopWindow", smallCard, largeCard) == nullptr)
        return false;
    // The plain shop window (28): nothing of its own to show, fetched with the other shop windows.
    GameObject& plain = parts.NewWindow("ShopPlain", canvas);
    auto* window = parts.AddScript<Game::ShopPlainWindow>(plain, "Game.ShopPlainWindow");
    if (window == nullptr)
        return false;
    window->root = Wrapper<ZorvaEngine::GameObject>(parts.NewObject("Root", &plain, Stretched()));
    return true;
}

// The offer window (23) and the coin shop it opens (25) over it.
bool AddShopPopups(Parts& parts, GameObject& canvas, ZorvaEngine::Sprite* white, ZorvaEngine::Sprite* smallCard,
                   ZorvaEngine::Sprite* largeCard)
{
    // The sample shop sells two coin items.
    if (!AddOfferWindow(parts, canvas, white, 2))
        return false;
    GameObject* root = nullptr;
    auto* coinShop = AddShopWindow<Game::CoinShopWindow>(parts, canvas, "CoinShop", "Game.CoinShopWindow", smallCard,
                                                         largeCard, &root);
    if (coinShop == nullptr)
        return false;
    coinShop->closeButton = parts.NewButton("Close", *root, Centred({430, 700, 110, 110}), Opaque(kBoosterLockColour),
                                            Tarvik::String::New("X"));
    // The collect window comes last and so draws over the offer and the coin shop. It is not built
    // when the close button failed, because && stops there.
    return coinShop->closeButton != nullptr && AddRewardCollectWindow(parts, canvas);
}

} // namespace game_ui_parts
} // namespace

using namespace game_ui_parts;

// Makes the catalogue of the shop's artworks, with one texture and one sprite for each artwork.
// All of them go into assets as soon as they exist, so after a failure the list still holds what
// was made and the caller can release it.
bool MakeShopSprites(const Scripts& scripts, std::vector<GameSettingsAsset>& assets, std::string& error)
{
    MonoScript* script = FindScript(scripts, "Game.SpriteCatalogAsset");
    // The empty JSON object sets no field, so the catalogue starts as its constructor made it and
    // the entries are added in code.
    Object* host = script != nullptr ? MakeScriptAsset(*script, "{}", error) : nullptr;
    if (host == nullptr)
    {
        // FindScript gives no message of its own, so the text for a script that is not listed is
        // written here; otherwise the message of MakeScriptAsset is appended.
        error = "no shop sprite catalogue: " + (script == nullptr ? std::string("Game.SpriteCatalogAsset is not listed")
                                                                  : error);
        return false;
    }
    host->SetName("ShopSprites");
    auto* catalogue = Tarvik::As<Game::SpriteCatalogAsset>(
        reinterpret_cast<Tarvik::Object*>(static_cast<MonoBehaviour*>(host)->GetInstance()));
    assets.push_back({Game::SpriteCatalog::kResourcePath, host});
    for (const ShopArtwork& artwork : kShopArtworks)
    {
        Texture2D* texture = nullptr;
        Sprite* sprite = NewFlatSprite(artwork.name, artwork.colour, kShopArtworkTexels, texture);
        // The texture is listed before the sprite is tested. For an artwork named X the two paths
        // are Shop/Art/XTexture and Shop/Art/X.
        assets.push_back({std::string("Shop/Art/") + artwork.name + "Texture", texture});
        if (sprite == nullptr)
        {
            error = std::string("cannot make the shop artwork ") + artwork.name;
            return false;
        }
        assets.push_back({std::string("Shop/Art/") + artwork.name, sprite});
        // The entry's name, the sprite's name and the resource path all come from artwork.name, so
        // they cannot drift apart.
        auto* entry = Tarvik::New<Game::SpriteCatalogEntry>();
        entry->Name = Tarvik::String::New(artwork.name);
        entry->Sprite = Wrapper<ZorvaEngine::Sprite>(*sprite);
        catalogue->Entries->Add(entry);
    }
    return true;
}

// Makes the table that the level start popup is given. It is built in the same way as the shop
// catalogue: a script lookup, an asset from an empty JSON object, then entries added in code.
bool MakeValueTable(const Scripts& scripts, std::vector<GameSettingsAsset>& assets, std::string& error)
{
    MonoScript* script = FindScript(scripts, "Game.ValueTable");
    Object* host = script != nullptr ? MakeScriptAsset(*script, "{}", error) : nullptr;
    if (host == nullptr)
    {
        error = "no value table: " + (script == nullptr ? std::string("Game.ValueTable is not listed") : error);
        return false;
    }
    host->SetName("ValueTable");
    auto* table =
        Tarvik::As<Game::ValueTable>(reinterpret_cast<Tarvik::Object*>(static_cast<MonoBehaviour*>(host)->GetInstance()));
    // Colours count from 1 and the factor array from 0: colour 1 takes kUnitFactors[0] and colour
    // 6 takes kUnitFactors[5]. The array needs at least six entries.
    for (int32_t colour = 1; colour <= 6; ++colour)
        table->Factors->Add(Tarvik::New<Game::ValueTableEntry>(colour, kUnitFactors[colour - 1]));
    assets.push_back({Game::ValueTable::kResourcePath, host});
    return true;
}

// Finds the table MakeValueTable has listed, by its resource path. An entry with the right path
// but another type is passed over, and null means no table; AddLevelStartPopup turns a null table
// into an error.
Game::ValueTable* FindValueTable(const std::vector<GameSettingsAsset>& assets)
{
    for (const GameSettingsAsset& entry : assets)
        if (entry.resourcePath == Game::ValueTable::kResourcePath)
            if (auto* host = object_cast<MonoBehaviour>(entry.asset))
                return Tarvik::As<Game::ValueTable>(reinterpret_cast<Tarvik::Object*>(host->GetInstance()));
    return nullptr;
}

// Makes a 4 by 4 sprite and enters it in two lists: m_Assets, from which the destructor releases
// it, and objects, the list of what belongs to the scene. The texture is entered in both even when
// the sprite fails, so it is released in that case too.
Sprite* GameUiScreen::AddFlatSprite(const char* name, const float (&colour)[3], std::vector<Object*>& objects)
{
    Texture2D* texture = nullptr;
    Sprite* sprite = NewFlatSprite(name, colour, 4, texture);
    m_Assets.push_back(texture);
    objects.push_back(texture);
    if (sprite != nullptr)
    {
        m_Assets.push_back(sprite);
        objects.push_back(sprite);
    }
    return sprite;
}

// Releases the textures and sprites made by AddFlatSprite, in the order they were made. The object
// list of Add holds plain pointers to the same assets, so the screen has to outlive the use of
// that list.
GameUiScreen::~GameUiScreen()
{
    for (Object* asset : m_Assets)
        DestroyObjectHighLevel(asset);
}

bool AddDownloadPopup(Parts& parts, GameObject& canvas, ZorvaEngine::Sprite* white,
                      Zorva::Kits::Skeletons::SkeletonDataAsset* character)
{
    GameObject& window = parts.NewWindow("DownloadPopup", canvas);
    auto* popup = parts.AddScript<Game::DownloadPopup>(window, "Game.DownloadPopup");
    if (popup == nullptr)
        return false;
    // Checked here with its own message, since without skeleton data the animations named below
    // would have nothing to play on.
    if (character == nullptr)
        return parts.Fail("no skeleton data for the download popup's character");
    GameObject& root = parts.NewObject("Root", &window, Stretched());
    GameObject& panel = parts.NewObject("Panel", &root, Centred(kDownloadPanel));
    auto* graphic = parts.AddImage(panel, Opaque(kDownloadPanelColour)) != nullptr
                        ? NewSkeleton(parts, panel, "Character", kDownloadCharacter)
                        : nullptr;
    // The slider object is the frame, the inset area bounds the fill and the fill is stretched
    // inside it. The slider changes the fill's anchors within its parent, so the inset has to
    // belong to a separate object in between.
    GameObject& sliderObject = parts.NewObject("Progress", &panel, Centred(kDownloadSlider));
    GameObject& area = parts.NewObject("FillArea", &sliderObject, Stretched(kDownloadSliderInset));
    GameObject& fillObject = parts.NewObject("Fill", &area, Stretched());
    Image* fill = graphic != nullptr && parts.AddImage(sliderObject, Opaque(kBarFrameColour)) != nullptr
                      ? parts.AddImage(fillObject, Opaque(kFillColour), white)
                      : nullptr;
    auto* slider =
        fill != nullptr ? parts.AddScript<ZorvaEngine::UI::Slider>(sliderObject, "ZorvaEngine.UI.Slider") : nullptr;
    Text* count = slider != nullptr ? parts.NewText("Count", panel, Centred(kDownloadCount), Tarvik::String::New(""),
                                                    44, Color(1, 1, 1, 1))
                                    : nullptr;
    if (count == nullptr)
        return false;
    graphic->skeletonDataAsset = character;
    slider->m_FillRect = Tarvik::As<ZorvaEngine::RectTransform>(
        Wrapper<ZorvaEngine::GameObject>(fillObject)->get_transform());
    // The slider only displays progress: it is not interactable, and with no transition it is not
    // tinted as disabled. It starts at 0.
    slider->m_Interactable = false;
    slider->m_Transition = ZorvaEngine::UI::Selectable::Transition::None;
    slider->m_Value = 0.0f;
    popup->root = Wrapper<ZorvaEngine::GameObject>(root);
    popup->character = graphic;
    // The popup has two appear names and two disappear names; each pair gets the same animation,
    // so it makes no difference which of the two is played.
    popup->appearAnimation = popup->appearAnimationAlt = Tarvik::String::New(kDownloadAppear);
    popup->disappearAnimation = popup->disappearAnimationAlt = Tarvik::String::New(kDownloadDisappear);
    popup->idleAnimation = Tarvik::String::New(kDownloadIdle);
    popup->slider = slider;
    popup->countText = count;
    return true;
}

bool GameUiScreen::Add(const std::string& localization, const Scripts& scripts, Object* font,
                       Zorva::Kits::Skeletons::SkeletonDataAsset* boosterArt,
                       Zorva::Kits::Skeletons::SkeletonDataAsset* rewardArt,
                       Zorva::Kits::Skeletons::SkeletonDataAsset* downloadCharacter, Game::AvatarCatalogue* avatars,
                       Game::ValueTable* values, std::vector<Object*>& objects, std::string& error)
{
    // The table and the font are checked before anything is created. The error names the table if
    // it failed to load, even when the font is absent too.
    Zorva::Kits::LocalizationTable* texts = Zorva::Kits::LocalizationTable::Load(localization);
    if (texts == nullptr || font == nullptr)
    {
        error = texts == nullptr ? "cannot read the localisation table " + localization : "no font for the game's UI";
        return false;
    }
    // Parts writes into the caller's object list and error text, so the objects built before a
    // failure are in the list when Add returns false.
    Parts parts(scripts, objects, error);
    parts.m_Font = Wrapper<ZorvaEngine::Font>(*font);

    // The fill bar's sprite: white texels, so that the image's colour shows as it is.
    Sprite* sprite = AddFlatSprite("GameUIWhite", kWhite, objects);
    if (sprite == nullptr)
        return parts.Fail("cannot make the game UI's white sprite");

    // The canvas object has no parent, and its anchors are all zero, so its size is the plain
    // reference size. The windows stretch over it, and the boxes in their builders are in these
    // reference units.
    GameObject& canvasObject =
        parts.NewObject("GameUI", nullptr, {{0, 0}, {0, 0}, {0, 0}, {kReferenceWidth, kReferenceHeight}});
    auto* canvas = static_cast<UI::Canvas*>(AddComponent(canvasObject, TypeOf<UI::Canvas>(), nullptr, nullptr));
    if (canvas == nullptr)
        return parts.Fail("cannot add the game UI's canvas");
    // In overlay mode the canvas is drawn over the cameras' picture. Its sorting order is the base
    // to which the tutorial's lift container adds its own offset.
    canvas->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    canvas->SetSortingOrder(kSortingOrder);
    objects.push_back(canvas);
    auto* scaler = parts.AddScript<ZorvaEngine::UI::CanvasScaler>(canvasObject, "ZorvaEngine.UI.CanvasScaler");
    if (scaler == nullptr ||
        parts.AddScript<ZorvaEngine::UI::GraphicRaycaster>(canvasObject, "ZorvaEngine.UI.GraphicRaycaster") == nullptr)
        return false;
    scaler->m_UiScaleMode = ZorvaEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->m_ReferenceResolution = ZorvaEngine::Vector2(kReferenceWidth, kReferenceHeight);
    // Halfway between 0 and 1, so the width and the height of the screen count equally for the
    // scale.
    scaler->m_MatchWidthOrHeight = 0.5f;
    // The result window's stars: one sprite per colour, so that a lit star reads back as its own colour.
    ZorvaEngine::Sprite* starSprites[2] = {};
    // Index 0 is the lit sprite and 1 the unlit one, and the calls below pass them in that order.
    // The unlit one is used a second time, as the dark sprite of the tutorial overlay.
    const float (*starColours[2])[3] = {&kStarOnColour, &kStarOffColour};
    for (int i = 0; i < 2; ++i)
    {
        Sprite* star = AddFlatSprite(i == 0 ? "GameUIStarLit" : "GameUIStarUnlit", *starColours[i], objects);
        if (star == nullptr)
            return parts.Fail("cannot make the game UI's star sprite");
        starSprites[i] = Wrapper<ZorvaEngine::Sprite>(*star);
    }
    // The shop cards' two backgrounds, one flat colour each.
    ZorvaEngine::Sprite* cardSprites[2] = {};
    const float (*cardColours[2])[3] = {&kShopSmallCardColour, &kShopLargeCardColour};
    for (int i = 0; i < 2; ++i)
    {
        Sprite* card = AddFlatSprite(i == 0 ? "ShopCardSmall" : "ShopCardLarge", *cardColours[i], objects);
        if (card == nullptr)
            return parts.Fail("cannot make the shop's card sprite");
        cardSprites[i] = Wrapper<ZorvaEngine::Sprite>(*card);
    }
    // The HUD comes first so that every popup draws over it.
    // The back key's handler lives on the canvas, which stays for the whole run.
    if (parts.AddScript<Game::BackKeyHandler>(canvasObject, "Game.BackKeyHandler") == nullptr)
        return false;
    // The windows become children of the canvas in this order, and later ones draw over earlier
    // ones, so moving a call changes what covers what. && stops at the first builder that fails:
    // those after it are not run and the false goes back to the caller. The tutorial overlay comes
    // last and so lies over the other windows.
    return AddMapScreen(parts, canvasObject) && AddLoadingScreen(parts, canvasObject, Wrapper<ZorvaEngine::Sprite>(*sprite)) &&
           AddHomeScreen(parts, canvasObject, Wrapper<ZorvaEngine::Sprite>(*sprite)) &&
           AddBoosterPanel(parts, canvasObject, Wrapper<ZorvaEngine::Sprite>(*sprite), boosterArt) &&
           AddBoosterInfoWindow(parts, canvasObject, Wrapper<ZorvaEngine::Sprite>(*sprite), boosterArt) &&
           AddShop(parts, canvasObject, cardSprites[0], cardSprites[1]) &&
           AddBattleHud(parts, canvasObject, avatars) &&
           AddLevelStartPopup(parts, canvasObject, starSprites[0], starSprites[1], values) &&
           // Over the level start popup, whose play button opens the offer when the energy is short, and under
           // the message box, which the shops ask through.
           AddShopPopups(parts, canvasObject, Wrapper<ZorvaEngine::Sprite>(*sprite), cardSprites[0], cardSprites[1]) &&
           AddDownloadPopup(parts, canvasObject, Wrapper<ZorvaEngine::Sprite>(*sprite), downloadCharacter) &&
           AddMessageBox(parts, canvasObject) &&
           AddWindowShowClip(canvasObject, window_clip::kWindowName, objects, m_Assets, error) &&
           AddConfirmWindow(parts, canvasObject, *texts) && AddContinueOffer(parts, canvasObject) &&
           AddRewardPopup(parts, canvasObject) && AddPauseWindow(parts, canvasObject) &&
           AddLevelCompleteWindow(parts, canvasObject, starSprites[0], starSprites[1]) &&
           AddCoinOffer(parts, canvasObject) && AddSettingsWindow(parts, canvasObject, *texts) &&
           AddConsentWindow(parts, canvasObject, *texts) &&
           AddProfileEditor(parts, canvasObject, *texts, avatars) && AddNameEditor(parts, canvasObject, *texts) &&
           AddComicsWindow(parts, canvasObject) && AddQuestsWindow(parts, canvasObject) &&
           AddRewardRevealWindow(parts, canvasObject, rewardArt) &&
           AddDebugPanel(parts, canvasObject) &&
           AddTutorialOverlay(parts, canvasObject, Wrapper<ZorvaEngine::Sprite>(*sprite), starSprites[1]);
}
