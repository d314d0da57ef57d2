/*
 * Builds a small equipment scene in memory: a camera, a skeleton character that carries the equip
 * components, two items over flat sprites, and an overlay canvas with one button for each item and
 * a "Done" button. The steps run in order of dependency, since the buttons hold pointers to the
 * items and to the equip system, and the system points to the visuals beside it. What is made goes
 * into lists the caller owns, which the canvas helpers reach through shared references. The first
 * step that fails ends the build with false, and nothing already appended is taken back out.
 */
#include "Tools/build-player-data/EquipmentSampleSceneSource.h"

#include "Tools/build-player-data/CanvasObjectSource.h"
#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Transform/RectTransform.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "game/util/samples/Equipment.h"
#include "packages/text/components/RGX_CanvasText.h"
#include "packages/ui/Button.h"
#include "packages/ui/CanvasScaler.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/InputModules/StandaloneInputModule.h"
#include "packages/ui/EventSystem/Raycasters/GraphicRaycaster.h"
#include "packages/ui/Image.h"

#include "Tarvik/String.h"

namespace
{
using namespace equipment_sample_scene;
// With the scale below, 8 pixels at 16 pixels per unit give an item sprite half a unit wide.
constexpr int32_t kSpriteSide = 8;
constexpr float kSpritePixelsPerUnit = 16.0f;
// Centred both ways.
constexpr int32_t kCentredText = 514;
// The item's picture inside its button, inset on every side.
constexpr float kPictureInset = 40.0f;

// Bundles the caller's lists and error text so that the helpers need not pass them along. It holds
// references only, so it must not outlive them.
struct CanvasParts
{
    const std::vector<std::pair<int64_t, Object*>>& scripts;
    std::vector<Object*>& objects;
    std::string& error;

    // T and `className` are given separately and nothing here ties them together, so both must
    // name the same class. A missing script gives null, and its message is written only if `error`
    // is still empty, so an earlier cause is kept.
    template <class T> T* Add(GameObject& go, const char* className)
    {
        MonoScript* script = FindScript(scripts, className);
        if (script == nullptr)
        {
            if (error.empty())
                error = std::string("the script class ") + className + " is not listed";
            return nullptr;
        }
        return AddScript<T>(go, *script, objects, error);
    }
    GameObject& NewObject(const char* name, GameObject* parent, float x, float y, float width, float height)
    {
        return AddCentredUIObject(name, parent, x, y, width, height, objects);
    }
    ZorvaEngine::UI::Image* Image(GameObject& go, const float (&colour)[3], ZorvaEngine::Sprite* sprite)
    {
        // The renderer goes on before the image script that draws through it. AddComponent is not
        // handed the object list, so the renderer is appended by hand below.
        Component* renderer = AddComponent(go, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
        if (renderer == nullptr)
        {
            error = "cannot add a canvas renderer";
            return nullptr;
        }
        objects.push_back(renderer);
        auto* image = Add<ZorvaEngine::UI::Image>(go, "ZorvaEngine.UI.Image");
        if (image != nullptr)
        {
            // The colour has three parts; alpha is fixed at 1, so images start opaque.
            image->m_Color = ZorvaEngine::Color(colour[0], colour[1], colour[2], 1);
            image->m_Sprite = sprite;
        }
        return image;
    }
    // A flat button, its image the target graphic.
    ZorvaEngine::UI::Button* Button(const char* name, GameObject& canvas, float x, GameObject*& made)
    {
        // `made` is set before anything can fail, so the caller has the object even when the
        // button comes back null.
        made = &NewObject(name, &canvas, x, kButtonY, kButtonSide, kButtonSide);
        ZorvaEngine::UI::Image* image = Image(*made, kButtonColour, nullptr);
        auto* button = image != nullptr ? Add<ZorvaEngine::UI::Button>(*made, "ZorvaEngine.UI.Button") : nullptr;
        if (button != nullptr)
            button->m_TargetGraphic = image;
        return button;
    }
};

// An inventory button for the item: its picture shows the item's sprite once the button starts.
bool AddItemButton(CanvasParts& parts, GameObject& canvas, const char* name, float x, Game::EquipAsset* item,
                   Game::EquipSystem* system)
{
    GameObject* go = nullptr;
    if (parts.Button(name, canvas, x, go) == nullptr)
        return false;
    // The inset comes off both sides, hence twice: 40 units each way make the picture 80 units
    // narrower and lower than its button.
    GameObject& picture = parts.NewObject("Picture", go, 0, 0, kButtonSide - 2 * kPictureInset, kButtonSide - 2 * kPictureInset);
    const float white[3] = {1, 1, 1};
    // White leaves the sprite's own colours unchanged once there is one; until then the picture
    // has none.
    ZorvaEngine::UI::Image* image = parts.Image(picture, white, nullptr);
    // This script sits on the button's own object, beside the Button, and not on the picture,
    // which it reaches through `inventoryImage`.
    auto* button = image != nullptr ? parts.Add<Game::EquipButton>(*go, "Game.EquipButton") : nullptr;
    if (button == nullptr)
        return false;
    // The picture never takes the tap: the button under it does.
    image->m_RaycastTarget = false;
    button->asset = item;
    button->equipSystem = system;
    button->inventoryImage = image;
    return true;
}

// Ties an equipment type to a slot and to the attachment in the "base" skin that serves as its
// template. That skin name is the one given to the visuals as `templateSkinName`, so change both
// together.
Game::EquipHook* Hook(Game::EquipType type, const char* slot, const char* attachment)
{
    auto* hook = Tarvik::New<Game::EquipHook>();
    hook->type = type;
    hook->slot = Tarvik::String::New(slot);
    hook->templateSkin = Tarvik::String::New("base");
    hook->templateAttachment = Tarvik::String::New(attachment);
    return hook;
}
} // namespace

bool MakeEquipmentSampleScene(const std::string& content, Shader* spriteShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    // These two scripts are looked up before anything is made because they are passed on by
    // reference; the other classes are found by name through CanvasParts::Add.
    MonoScript* skeletonScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonAnimation");
    MonoScript* assetScript = FindScript(scripts, "Game.EquipAsset");
    if (skeletonScript == nullptr || assetScript == nullptr)
    {
        error = "no script for the equipment sample (skeleton, equipment item)";
        return false;
    }
    if (!AddSampleCamera("Equipment_Camera", kCameraSize, kBackground, objects, error))
        return false;
    Zorva::Kits::Skeletons::SkeletonDataAsset* asset =
        skeletons.MakeAsset(content, "skins", spriteShader, scripts, objects, error);
    // A null asset skips the character, so the one check below covers both failures.
    GameObject* character =
        asset != nullptr ? AddSkeletonCharacter("Character", kX, kY, asset, *skeletonScript, objects, error) : nullptr;
    if (character == nullptr)
        return false;
    // The page is repacked at run time: its pixels stay readable.
    for (Object* object : objects)
        if (Texture2D* page = object_cast<Texture2D>(object); page != nullptr && page->GetName() == std::string("skins.png"))
            page->SetIsReadable(true);

    CanvasParts parts{scripts, objects, error};
    auto* visuals = parts.Add<Game::EquipVisuals>(*character, "Game.EquipVisuals");
    auto* system = visuals != nullptr ? parts.Add<Game::EquipSystem>(*character, "Game.EquipSystem") : nullptr;
    if (system == nullptr)
        return false;
    // The character helper returns the object and not its skeleton component, so the component is
    // searched for here. The loop does not stop at a match: with two, the last would win.
    for (int32_t i = 0; i < character->GetComponentCount(); ++i)
        if (auto* skeleton = ScriptOf<Zorva::Kits::Skeletons::SkeletonAnimation>(character->GetComponentAtIndex(i)))
            visuals->skeletonAnimation = skeleton;
    visuals->templateSkinName = Tarvik::String::New("base");
    system->skeletonDataAsset = asset;
    // Takes the first material, so the skeleton asset must come with at least one.
    system->sourceMaterial = (*asset->materials)[0];
    system->target = visuals;
    // The items are opaque: their clones draw from the sprites' own textures, whose clear borders then match the
    // repacked atlas's padding at the edges that a multisampled screen samples just outside.
    system->applyPMA = false;
    // The two hook types are the same two given to the items below: the weapon goes with "hand"
    // and "gun", the armour with "visor".
    system->equippables->Add(Hook(Game::EquipType::Weapon, "hand", "gun"));
    system->equippables->Add(Hook(Game::EquipType::Armour, "visor", "visor"));

    // The two items, each a data asset over a flat sprite.
    Game::EquipAsset* items[2] = {};
    // The order matters: entry 0 becomes `items[0]` for the "Weapon" button and entry 1 becomes
    // `items[1]` for the "Visor" button.
    const struct
    {
        const char* name;
        Game::EquipType type;
        const uint8_t (&colour)[3];
    } kinds[2] = {{"equipment-weapon", Game::EquipType::Weapon, kWeaponColour},
                  {"equipment-visor", Game::EquipType::Armour, kVisorColour}};
    for (int i = 0; i < 2; ++i)
    {
        Sprite* sprite = AddFlatSprite(kinds[i].name, kinds[i].colour, kSpriteSide, kSpritePixelsPerUnit, objects, made);
        items[i] = sprite != nullptr ? AddScriptableObject<Game::EquipAsset>(*assetScript, kinds[i].name, objects, made, error)
                                     : nullptr;
        if (items[i] == nullptr)
            return false;
        items[i]->equipType = kinds[i].type;
        // The item's field takes the script-side sprite, a different type from the engine's Sprite
        // made above, so it is fetched from it.
        items[i]->sprite = ScriptOf<ZorvaEngine::Sprite>(*sprite);
    }

    // The canvas over the scene, its event system, and the three buttons.
    GameObject& canvasObject = parts.NewObject("EquipmentUI", nullptr, 0, 0, kReferenceWidth, kReferenceHeight);
    auto* canvas = static_cast<UI::Canvas*>(AddComponent(canvasObject, TypeOf<UI::Canvas>(), nullptr, nullptr));
    if (canvas == nullptr)
    {
        error = "cannot add the equipment sample's canvas";
        return false;
    }
    canvas->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    objects.push_back(canvas);
    auto* scaler = parts.Add<ZorvaEngine::UI::CanvasScaler>(canvasObject, "ZorvaEngine.UI.CanvasScaler");
    if (scaler == nullptr ||
        parts.Add<ZorvaEngine::UI::GraphicRaycaster>(canvasObject, "ZorvaEngine.UI.GraphicRaycaster") == nullptr)
        return false;
    scaler->m_UiScaleMode = ZorvaEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->m_ReferenceResolution = ZorvaEngine::Vector2(kReferenceWidth, kReferenceHeight);
    scaler->m_MatchWidthOrHeight = 0.5f;
    // A root object beside the canvas, with no size because it shows nothing.
    GameObject& events = parts.NewObject("EventSystem", nullptr, 0, 0, 0, 0);
    if (parts.Add<ZorvaEngine::UI::EventSystem>(events, "ZorvaEngine.UI.EventSystem") == nullptr ||
        parts.Add<ZorvaEngine::UI::StandaloneInputModule>(events, "ZorvaEngine.UI.StandaloneInputModule") == nullptr)
        return false;
    if (!AddItemButton(parts, canvasObject, "Weapon", kWeaponButtonX, items[0], system) ||
        !AddItemButton(parts, canvasObject, "Visor", kVisorButtonX, items[1], system))
        return false;
    GameObject* doneObject = nullptr;
    ZorvaEngine::UI::Button* done = parts.Button("Done", canvasObject, kDoneButtonX, doneObject);
    // Its label in the text package's default font, white and centred; it takes no taps of its own.
    GameObject& labelObject = parts.NewObject("Label", doneObject, 0, 0, kButtonSide, kButtonSide);
    // The label's object is made before `done` is checked, which works because Button fills
    // `doneObject` even on failure. From here a null runs down to the single check on `label`.
    Component* labelRenderer =
        done != nullptr ? AddComponent(labelObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr) : nullptr;
    if (labelRenderer != nullptr)
        objects.push_back(labelRenderer);
    auto* label = labelRenderer != nullptr ? parts.Add<Zorva::Text::RGX_CanvasText>(labelObject, "Zorva.Text.RGX_CanvasText")
                                           : nullptr;
    if (label == nullptr)
        return false;
    label->m_text = Tarvik::String::New("Done");
    label->m_fontSize = label->m_fontSizeBase = 56.0f;
    label->m_textAlignment = kCentredText;
    // The colour is stored twice, as floats and as bytes; 1 and 255 are the same white, and the
    // two must agree.
    label->m_fontColor = ZorvaEngine::Color(1, 1, 1, 1);
    label->m_fontColor32 = ZorvaEngine::Color32(255, 255, 255, 255);
    // The label is as large as the button and lies over it, so it would otherwise catch the tap.
    label->set_raycastTarget(false);
    // "Done" calls the system's own step, stored with the button as a listener without arguments.
    auto* listener = Tarvik::New<ZorvaEngine::Events::PersistentListener>();
    // The method is stored as text, so the compiler will not notice if the system's "Done" is
    // renamed.
    listener->m_Target = system;
    listener->m_MethodName = Tarvik::String::New("Done");
    listener->m_Mode = ZorvaEngine::Events::ListenerMode::Void;
    // `done` cannot be null here, since the label is only made when the button was.
    done->get_onClick()->m_PersistentCalls->m_Calls->Add(listener);
    return true;
}
