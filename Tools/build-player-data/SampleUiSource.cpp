/*
 * Builds a sample UI screen out of live engine objects: six sprite files are packed into one atlas
 * texture, then a canvas is made with a panel that holds icons, a button, small controls and text
 * fields. SampleUiScreen::Add drives the work and ends by calling AddTexts, which in turn ends by
 * calling AddDigitsField. Script classes are looked up by full name in the caller's list, and the
 * objects made are gathered in the caller's objects list. The atlas texture, the atlas and its
 * sprites are also kept in m_Assets, which the destructor destroys, so the screen must outlive any
 * use of those entries.
 */
#include "Tools/build-player-data/SampleUiSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/RectTransform.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "game/views/pieces/AnimatedButton.h"
#include "packages/text/components/RGX_CanvasText.h"
#include "packages/ui/Button.h"
#include "packages/ui/CanvasScaler.h"
#include "packages/text/controls/RGX_InputField.h"
#include "packages/ui/Core/RectMask2D.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/InputModules/StandaloneInputModule.h"
#include "packages/ui/EventSystem/Raycasters/GraphicRaycaster.h"
#include "packages/ui/Image.h"
#include "packages/ui/InputField.h"
#include "packages/ui/ScrollRect.h"
#include "packages/ui/Scrollbar.h"
#include "packages/ui/Slider.h"
#include "packages/ui/Toggle.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace
{
namespace sample_ui
{
// Serves as the atlas's name, the atlas's tag and the tag on each sprite. The sprites and the
// atlas are tied together by this shared string, so it must stay the same in all three uses.
const char* const kAtlasTag = "SampleUI";
// The sprite files, side by side in the atlas with a gap of two texels; the panel's 10-texel border slices.
struct SpriteFile
{
    // Both the file's base name, read from ui/<name>.png under the content folder, and the name
    // given to the finished sprite.
    const char* name;
    Vector4f border;
};
// The order is a contract: the sprites vector in Add follows it, and later code picks sprites by
// number, for example 0 for the sliced panel, 1 for the checkmark and 5 for the timer and the
// slider's handle. AddControls cycles through 1 to 5, so at least six entries are needed; a new
// file belongs at the end.
const SpriteFile kFiles[] = {{"Panel", Vector4f(10, 10, 10, 10)}, {"Gem", Vector4f(0, 0, 0, 0)},
                             {"Leaf", Vector4f(0, 0, 0, 0)},      {"Drop", Vector4f(0, 0, 0, 0)},
                             {"Block", Vector4f(0, 0, 0, 0)},     {"Ring", Vector4f(0, 0, 0, 0)}};
// Empty texels after each file, the last one included. They stay transparent, so filtered sampling
// at the edge of one sprite does not pick up colour from its neighbour.
constexpr int32_t kGap = 2;

// One image file unpacked to plain memory, independent of the texture that decoded it.
struct Decoded
{
    int32_t width = 0, height = 0;
    // Row after row without padding, width * height entries, so texel (x, y) is at y * width + x.
    std::vector<ColorRGBA32> pixels;
};

// Reads a whole image file and lets a scratch texture decode it. A file that cannot be opened
// gives an empty byte vector and ends in the same error as one that does not decode. The contents
// of out count only when the result is true.
bool Decode(const std::string& path, Decoded& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetIsReadable(true);
    const bool ok = !bytes.empty() && LoadImageIntoTexture(*texture, bytes.data(), bytes.size(), false);
    // The destination is sized from the decoded texture before the read, because GetPixels32
    // writes into memory the caller provides.
    if (ok)
    {
        out.width = texture->GetDataWidth();
        out.height = texture->GetDataHeight();
        out.pixels.resize(size_t(out.width) * size_t(out.height));
    }
    // The && skips the read when loading failed, as out.pixels has not been sized then.
    const bool read = ok && texture->GetPixels32(0, out.pixels.data(), int64_t(out.pixels.size()));
    // The scratch texture goes on success and failure alike; by now the pixels have been copied to
    // out.
    DeleteObjectAndUnregister(texture);
    if (!read)
        error = "cannot read the UI sprite " + path;
    return read;
}

// Linear search by full class name, namespace included; the first match wins and nullptr means the
// class is not listed. The number in each pair is ignored. The cast is unchecked, so every Object
// in the list has to be a MonoScript.
MonoScript* FindScript(const std::vector<std::pair<int64_t, Object*>>& scripts, const char* name)
{
    for (const auto& entry : scripts)
        if (MonoScript* script = static_cast<MonoScript*>(entry.second); script->GetFullClassName() == name)
            return script;
    return nullptr;
}

// Where a rectangle sits in its parent. The anchors are fractions of the parent, and size is added
// to the span between them: with equal anchors it is the size itself, with anchors (0, 0) and (1,
// 1) it is a difference, so (-40, -40) in an 800 by 600 parent gives 760 by 560. The tables below
// fill this by position, so the field order matters.
struct Placement
{
    Vector2f anchorMin, anchorMax, position, size;
};

// Base step for the UI objects here: makes a game object with a rect transform, places it and
// records both, the object first. A null parent leaves it at the top of the hierarchy, as for the
// canvas and the event system.
GameObject& NewUIObject(const char* name, GameObject* parent, const Placement& at, std::vector<Object*>& objects)
{
    GameObject& gameObject = CreateGameObject(name, "RectTransform", nullptr);
    // The cast holds because the object was created with "RectTransform" as its transform
    // component just above.
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(*gameObject.QueryComponent<Transform>());
    // The parent is set before the placement values, so they are written last and a change of
    // parent cannot alter them.
    if (parent != nullptr)
        rect.SetParent(parent->QueryComponent<Transform>());
    rect.SetAnchorMin(at.anchorMin);
    rect.SetAnchorMax(at.anchorMax);
    rect.SetAnchoredPosition(at.position);
    rect.SetSizeDelta(at.size);
    objects.push_back(&gameObject);
    objects.push_back(&rect);
    return gameObject;
}

// Script fields hold script-side objects, not native ones, so a native transform has to be turned
// into its wrapper before it can be stored in something like m_HandleRect.
ZorvaEngine::RectTransform* ScriptRect(GameObject& gameObject)
{
    return ZorvaEngine::FromScriptingObject<ZorvaEngine::RectTransform>(
        GetOrCreateScriptingWrapper(gameObject.QueryComponent<Transform>()));
}

// A new object with a canvas renderer and an image of the given sprite (none: plain colour) and colour.
GameObject* NewImageObject(const char* name, GameObject* parent, const Placement& at, MonoScript& script,
                           ZorvaEngine::Sprite* sprite, ZorvaEngine::Color color, std::vector<Object*>& objects,
                           std::string& error, ZorvaEngine::UI::Image** made = nullptr)
{
    // The game object is in the objects list from here on, even if a later step fails; nothing is
    // rolled back on a null return.
    GameObject& gameObject = NewUIObject(name, parent, at, objects);
    Component* renderer = AddComponent(gameObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
    if (renderer == nullptr)
    {
        error = "cannot add a canvas renderer";
        return nullptr;
    }
    // Recorded before AddScript runs, so the renderer comes ahead of the image in the list.
    objects.push_back(renderer);
    auto* image = AddScript<ZorvaEngine::UI::Image>(gameObject, script, objects, error);
    if (image == nullptr)
        return nullptr;
    image->m_Sprite = sprite;
    image->m_Color = color;
    // Lets a caller reach the image component itself, as the toggle does for its checkmark; others
    // only need the game object.
    if (made != nullptr)
        *made = image;
    return &gameObject;
}

// The script classes AddControls needs. Add fills this by position and the members share one type,
// so the compiler will not notice two that are swapped; keep the order here and there the same.
struct ControlScripts
{
    MonoScript* image;
    MonoScript* toggle;
    MonoScript* slider;
    MonoScript* scrollbar;
    MonoScript* scrollRect;
    MonoScript* rectMask;
};

// A toggle that is on, a slider at 0.6 and a scroll view of a row of sprites with a bar below it, small, in
// the corner between the GUI sample, the white button and the bottom of the screen.
bool AddControls(GameObject& panel, const ControlScripts& s, const std::vector<ZorvaEngine::Sprite*>& sprites,
                 std::vector<Object*>& objects, std::string& error)
{
    using ZorvaEngine::Color;
    using ZorvaEngine::UI::Image;
    // Anchoring both corners to the panel's centre makes positions offsets from that centre and
    // sizes plain sizes. The controls span x from -94 to -4, which leaves them just left of the
    // button, whose left edge is at 100 - 200 / 2 = 0.
    const Vector2f centre(0.5f, 0.5f);
    const Color white(1, 1, 1, 1), grey(0.35f, 0.35f, 0.4f, 1), green(0.3f, 0.85f, 0.4f, 1);

    GameObject* toggleObject = NewImageObject("Toggle", &panel, {centre, centre, {-84, -413}, {20, 20}}, *s.image,
                                              nullptr, white, objects, error);
    Image* check = nullptr;
    if (toggleObject == nullptr || NewImageObject("Checkmark", toggleObject, {centre, centre, {0, 0}, {16, 16}},
                                                  *s.image, sprites[1], white, objects, error, &check) == nullptr)
        return false;
    auto* toggle = AddScript<ZorvaEngine::UI::Toggle>(*toggleObject, *s.toggle, objects, error);
    if (toggle == nullptr)
        return false;
    // Ties the checkmark's image to the toggle as the graphic that shows its state; it is a child
    // of the toggle's own background image.
    toggle->graphic = check;
    toggle->m_IsOn = true;

    GameObject* sliderObject = NewImageObject("Slider", &panel, {centre, centre, {-37, -413}, {58, 8}}, *s.image,
                                              nullptr, grey, objects, error);
    if (sliderObject == nullptr)
        return false;
    GameObject& fillArea = NewUIObject("Fill Area", sliderObject, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, objects);
    // The right anchor of 0.6 makes the fill 0.6 * 58 = 34.8 units wide. It repeats m_Value below,
    // so the slider looks right as built; change the two together with the handle's anchors.
    GameObject* fill = NewImageObject("Fill", &fillArea, {{0, 0}, {0.6f, 1}, {0, 0}, {0, 0}}, *s.image, nullptr, green,
                                      objects, error);
    // Eight units narrower than the slider, which is the handle's width. The handle's centre
    // therefore runs from 4 to 54 within the 58 units and the handle never sticks out at either
    // end; at 0.6 the centre is at 4 + 0.6 * 50 = 34.
    GameObject& handleArea = NewUIObject("Handle Slide Area", sliderObject, {{0, 0}, {1, 1}, {0, 0}, {-8, 0}}, objects);
    GameObject* handle = fill != nullptr ? NewImageObject("Handle", &handleArea, {{0.6f, 0}, {0.6f, 1}, {0, 0}, {8, 4}},
                                                          *s.image, sprites[5], white, objects, error)
                                         : nullptr;
    // A failed fill or handle falls through as null to this point, so one check covers the three
    // steps and error keeps the message of the first failure.
    auto* slider =
        handle != nullptr ? AddScript<ZorvaEngine::UI::Slider>(*sliderObject, *s.slider, objects, error) : nullptr;
    if (slider == nullptr)
        return false;
    slider->m_FillRect = ScriptRect(*fill);
    slider->m_HandleRect = ScriptRect(*handle);
    slider->m_Value = 0.6f;

    // The masked view shows about five of the eight sprites; the bar below follows and drives the row.
    GameObject* viewObject = NewImageObject("Scroll View", &panel, {centre, centre, {-49, -443}, {90, 30}}, *s.image,
                                            nullptr, grey, objects, error);
    if (viewObject == nullptr)
        return false;
    // Stretched over the view but 6 narrower and 12 lower, and moved up by 2, which leaves room
    // for the bar under it. That makes it 84 by 18 units, and 84 / 18 is about 4.7 items.
    GameObject* viewport = NewImageObject("Viewport", viewObject, {{0, 0}, {1, 1}, {0, 2}, {-6, -12}}, *s.image,
                                          nullptr, Color(0.2f, 0.2f, 0.25f, 1), objects, error);
    if (viewport == nullptr ||
        AddScript<ZorvaEngine::UI::RectMask2D>(*viewport, *s.rectMask, objects, error) == nullptr)
        return false;
    // The row is 8 items * 18 units = 144 wide, wider than the viewport, so there is something to
    // scroll. If the number of items or their spacing changes, this width has to follow.
    GameObject& content = NewUIObject("Content", viewport, {{0, 0}, {0, 1}, {0, 0}, {144, 0}}, objects);
    // With the pivot on the left edge, position 0 puts the start of the row at the viewport's left
    // edge. A centred pivot would shift the row 72 units further left and hide its first items.
    static_cast<UI::RectTransform*>(content.QueryComponent<Transform>())->SetPivot(Vector2f(0, 0.5f));
    // Each item has a slot of 18 units: centre at 9 + 18 * i, width 14, so 2 units stay free on
    // either side. The last centre is 9 + 126 = 135 and its right edge 142, inside the 144.
    // Sprites repeat as 1, 2, 3, 4, 5, 1, 2, 3, which skips the panel at 0.
    for (int32_t i = 0; i < 8; ++i)
    {
        const Vector2f left(0, 0.5f);
        if (NewImageObject("Item", &content, {left, left, {9.0f + 18.0f * float(i), 0}, {14, 14}}, *s.image,
                           sprites[size_t(1 + i % 5)], white, objects, error) == nullptr)
            return false;
    }
    GameObject* barObject = NewImageObject("Scrollbar Horizontal", viewObject, {{0, 0}, {1, 0}, {0, 3}, {-6, 3}},
                                           *s.image, nullptr, Color(0.15f, 0.15f, 0.2f, 1), objects, error);
    if (barObject == nullptr)
        return false;
    // The handle fills the sliding area here; its extent along the bar is left to the scroll rect
    // and scrollbar, linked below.
    GameObject& slidingArea = NewUIObject("Sliding Area", barObject, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, objects);
    GameObject* barHandle = NewImageObject("Handle", &slidingArea, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, *s.image, nullptr,
                                           white, objects, error);
    auto* bar = barHandle != nullptr ? AddScript<ZorvaEngine::UI::Scrollbar>(*barObject, *s.scrollbar, objects, error)
                                     : nullptr;
    if (bar == nullptr)
        return false;
    bar->m_HandleRect = ScriptRect(*barHandle);
    // Added last, because it refers to the content, the viewport and the finished scrollbar.
    auto* scroll = AddScript<ZorvaEngine::UI::ScrollRect>(*viewObject, *s.scrollRect, objects, error);
    if (scroll == nullptr)
        return false;
    scroll->m_Content = ScriptRect(content);
    scroll->m_Viewport = ScriptRect(*viewport);
    // The row is only as high as the viewport, so sideways is the one direction to scroll.
    scroll->m_Vertical = false;
    scroll->m_HorizontalScrollbar = bar;
    return true;
}
} // namespace sample_ui
} // namespace

using namespace sample_ui;

SampleUiScreen::~SampleUiScreen()
{
    // Goes in the order of creation: texture, atlas, sprites. Game objects and components are not
    // in m_Assets and are not destroyed here. After a failed Add this also releases the assets
    // made up to that point.
    for (Object* asset : m_Assets)
        DestroyObjectHighLevel(asset);
}

namespace
{
// The button's animated character at its left end: a skeleton graphic at rest, and the animated button that
// plays it on taps and now and then by itself.
bool AddButtonCharacter(GameObject& button, ZorvaEngine::UI::Button& clicks,
                        Zorva::Kits::Skeletons::SkeletonDataAsset* asset,
                        const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                        std::string& error)
{
    MonoScript* graphicScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonGraphic");
    MonoScript* animatedScript = FindScript(scripts, "Game.AnimatedButton");
    // Checked before anything is created, so a missing script or missing data adds no character
    // object.
    if (graphicScript == nullptr || animatedScript == nullptr || asset == nullptr)
    {
        error = "the skeleton graphic and animated button scripts or the character's data are missing";
        return false;
    }
    // Anchored to the middle of the button's left edge. With a width of 60 and its centre at x =
    // 30, the character starts flush with that edge; -6 lowers it a little.
    GameObject& character = NewUIObject("Character", &button, {{0, 0.5f}, {0, 0.5f}, {30, -6}, {60, 60}}, objects);
    Component* renderer = AddComponent(character, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
    if (renderer == nullptr)
    {
        error = "cannot add a canvas renderer";
        return false;
    }
    objects.push_back(renderer);
    auto* graphic = AddScript<Zorva::Kits::Skeletons::SkeletonGraphic>(character, *graphicScript, objects, error);
    // Goes on the button itself, not on the character: it links the button's clicks with the
    // graphic on the child object.
    auto* animated = AddScript<Game::AnimatedButton>(button, *animatedScript, objects, error);
    if (graphic == nullptr || animated == nullptr)
        return false;
    graphic->skeletonDataAsset = asset;
    // Starts on the rest animation that AnimatedButton itself defines, so the graphic and the
    // script that plays it agree on the name.
    graphic->startingAnimation = Tarvik::String::New(Game::AnimatedButton::kRestAnimation);
    graphic->startingLoop = false;
    animated->button = &clicks;
    animated->character = graphic;
    return true;
}
} // namespace

bool SampleUiScreen::Add(const std::string& content, const std::vector<std::pair<int64_t, Object*>>& scripts,
                         Object* font, Zorva::Kits::Skeletons::SkeletonDataAsset* character,
                         std::vector<Object*>& objects, std::string& error)
{
    // These scripts are looked up before any file is read or object made, so an incomplete list
    // fails early. The scripts for the controls, the character and the texts are checked later,
    // when much of the screen already exists.
    MonoScript* imageScript = FindScript(scripts, "ZorvaEngine.UI.Image");
    MonoScript* scalerScript = FindScript(scripts, "ZorvaEngine.UI.CanvasScaler");
    MonoScript* registrarScript = FindScript(scripts, "Sample.AtlasRegistrar");
    MonoScript* buttonScript = FindScript(scripts, "ZorvaEngine.UI.Button");
    MonoScript* eventSystemScript = FindScript(scripts, "ZorvaEngine.UI.EventSystem");
    MonoScript* inputModuleScript = FindScript(scripts, "ZorvaEngine.UI.StandaloneInputModule");
    MonoScript* raycasterScript = FindScript(scripts, "ZorvaEngine.UI.GraphicRaycaster");
    if (imageScript == nullptr || scalerScript == nullptr || registrarScript == nullptr || buttonScript == nullptr ||
        eventSystemScript == nullptr || inputModuleScript == nullptr || raycasterScript == nullptr)
    {
        error = "the image, canvas scaler, atlas registrar, button and event system scripts are not all listed";
        return false;
    }
    // The atlas texture: the files in a row along the bottom.
    std::vector<Decoded> files(std::size(kFiles));
    int32_t width = 0, height = 0;
    // Every file is decoded before the atlas is allocated, because its size depends on all of
    // them: the widths plus gaps add up, while the height is that of the tallest. Six files of 64
    // by 64 would give 6 * 66 = 396 by 64.
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (!Decode(content + "/ui/" + kFiles[i].name + ".png", files[i], error))
            return false;
        width += files[i].width + kGap;
        height = std::max(height, files[i].height);
    }
    // Starts fully transparent, so the gaps and the space above shorter files need no further
    // work.
    std::vector<ColorRGBA32> texels(size_t(width) * size_t(height), ColorRGBA32(0, 0, 0, 0));
    std::vector<Rectf> rects;
    // In the step expression x moves on before i does, so it still uses the width of the file just
    // copied. With files 64 wide, x goes 0, 66, 132 and so on.
    for (int32_t i = 0, x = 0; i < int32_t(files.size()); x += files[size_t(i)].width + kGap, ++i)
    {
        const Decoded& file = files[size_t(i)];
        // Copies row by row, since a row in the atlas is longer than one in the file. Row 0 goes
        // to row 0, which matches the y of 0 in the rectangle recorded next.
        for (int32_t y = 0; y < file.height; ++y)
            std::copy_n(&file.pixels[size_t(y) * size_t(file.width)], file.width, &texels[size_t(y) * width + x]);
        rects.emplace_back(float(x), 0.0f, float(file.width), float(file.height));
    }
    Texture2D* atlasTexture = CreateObjectFromCode<Texture2D>();
    // Handed to m_Assets at once, before a step that can fail, so the destructor releases it on
    // the error returns too. The atlas and the sprites are treated the same way.
    m_Assets.push_back(atlasTexture);
    atlasTexture->SetName("SampleUI");
    atlasTexture->SetIsReadable(true);
    if (!atlasTexture->InitTexture(width, height, 4, 0))
    {
        error = "cannot make the UI atlas texture";
        return false;
    }
    atlasTexture->SetPixels32(0, texels.data(), int64_t(texels.size()));
    atlasTexture->SetWrapMode(1);
    objects.push_back(atlasTexture);

    SpriteAtlas* atlas = CreateObjectFromCode<SpriteAtlas>();
    m_Assets.push_back(atlas);
    atlas->SetName(kAtlasTag);
    atlas->SetTag(kAtlasTag);
    dynamic_array<core::string> tags(kMemTempAlloc);
    tags.push_back(core::string(kAtlasTag));
    std::vector<ZorvaEngine::Sprite*> sprites;
    for (size_t i = 0; i < files.size(); ++i)
    {
        // Cut from the texture at the rectangle recorded above, with the pivot in its middle; the
        // border comes from kFiles and is what the sliced panel relies on.
        Sprite* sprite = Sprite::CreateSprite(atlasTexture, rects[i], Vector2f(0.5f, 0.5f), 100.0f, 0,
                                              Sprite::kMeshFullRect, kFiles[i].border, false);
        if (sprite == nullptr)
        {
            error = "cannot make the UI sprite " + std::string(kFiles[i].name);
            return false;
        }
        m_Assets.push_back(sprite);
        sprite->SetName(kFiles[i].name);
        SpriteRenderDataKey key;
        // Keys run from 1 to 6, so the sprites in this atlas can be told apart. The key is set
        // before the sprite is handed to AddPackedSprite.
        key.second = int64_t(i + 1);
        sprite->SetRenderDataKey(key);
        sprite->SetAtlasTags(tags);
        // Packed whole as a rectangle: the atlas places it where it already lies.
        SpriteRenderData& rd = sprite->GetRenderData();
        rd.settingsRaw |= SpriteRenderData::kSettingPacked | (1u << SpriteRenderData::kSettingPackingModeShift);
        // A copy of the sprite's own render data. It is taken after the packed flags are set, so
        // both carry the same settings, and before rd.texture is cleared below; the other way
        // round, the atlas entry would have no texture.
        SpriteAtlasData placement;
        placement.texture = rd.texture;
        placement.textureRect = rd.textureRect;
        placement.textureRectOffset = rd.textureRectOffset;
        placement.atlasRectOffset = rd.atlasRectOffset;
        placement.uvTransform = rd.uvTransform;
        placement.downscaleMultiplier = rd.downscaleMultiplier;
        placement.settingsRaw = rd.settingsRaw;
        atlas->AddPackedSprite(*sprite, placement);
        // The texture comes with the atlas once it is registered.
        rd.texture = PPtr<Texture2D>();
        objects.push_back(sprite);
        // Appended in the order of kFiles, which is what makes the sprite numbers used below and
        // in AddControls valid.
        sprites.push_back(ZorvaEngine::FromScriptingObject<ZorvaEngine::Sprite>(GetOrCreateScriptingWrapper(sprite)));
    }
    objects.push_back(atlas);

    using ZorvaEngine::UI::Image;
    GameObject& root = NewUIObject("SampleUI", nullptr, {{0, 0}, {0, 0}, {0, 0}, {800, 600}}, objects);
    UI::Canvas* canvas = static_cast<UI::Canvas*>(AddComponent(root, TypeOf<UI::Canvas>(), nullptr, nullptr));
    if (canvas == nullptr)
    {
        error = "cannot add the UI canvas";
        return false;
    }
    canvas->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    objects.push_back(canvas);
    auto* scaler = AddScript<ZorvaEngine::UI::CanvasScaler>(root, *scalerScript, objects, error);
    if (scaler == nullptr)
        return false;
    scaler->m_UiScaleMode = ZorvaEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // Positions and sizes below are in units of this layout, measured mostly from the panel's
    // centre. The scroll view reaches lowest, 443 + 15 = 458 units down, so the controls are
    // wholly on screen when the scaled canvas is at least 916 units high.
    scaler->m_ReferenceResolution = ZorvaEngine::Vector2(800, 600);
    scaler->m_MatchWidthOrHeight = 0.5f;
    // The registrar is a sample script: its atlas field is set through its class.
    auto* registrar = AddScript<Tarvik::Object>(root, *registrarScript, objects, error);
    // Null both when the script could not be added and when its class has no field named "atlas";
    // the check below handles the two together.
    ScriptingFieldPtr atlasField =
        registrar != nullptr
            ? ScriptingClassGetField(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(registrar)), "atlas")
            : nullptr;
    if (atlasField == nullptr)
    {
        // Keeps the message AddScript may have left and fills in its own only when there is none.
        // This works only if the caller passes error in empty.
        error = error.empty() ? "the atlas registrar has no atlas field" : error;
        return false;
    }
    // The field is reached by its byte offset from the start of the script object, hence the cast
    // to char*. It has to be an object reference, as a reference to the atlas's wrapper is what
    // gets stored there.
    ScriptingObjectRef::Store(
        reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(registrar) + ScriptingFieldGetOffset(atlasField)),
        GetOrCreateScriptingWrapper(atlas));

    // Name, placement in the reference layout, sprite, type.
    struct Element
    {
        const char* name;
        Placement at;
        // Index into sprites, and so into kFiles.
        size_t sprite;
        Image::Type type;
    };
    // The panel must stay first: the loop hangs the first element on the canvas root and the
    // others on that element. The panel's size of -40 leaves a margin of 20 units on each side.
    // The four icons are 80 wide and 120 apart, so 40 units lie between neighbours.
    const Element elements[] = {
        {"Panel", {{0, 0}, {1, 1}, {0, 0}, {-40, -40}}, 0, Image::Type::Sliced},
        {"Gem", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-180, 120}, {80, 80}}, 1, Image::Type::Simple},
        {"Leaf", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-60, 120}, {80, 80}}, 2, Image::Type::Simple},
        {"Drop", {{0.5f, 0.5f}, {0.5f, 0.5f}, {60, 120}, {80, 80}}, 3, Image::Type::Simple},
        {"Block", {{0.5f, 0.5f}, {0.5f, 0.5f}, {180, 120}, {80, 80}}, 4, Image::Type::Simple},
        {"Timer", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -260}, {160, 160}}, 5, Image::Type::Filled},
    };
    GameObject* panel = nullptr;
    for (const Element& element : elements)
    {
        GameObject& gameObject = NewUIObject(element.name, panel != nullptr ? panel : &root, element.at, objects);
        Component* renderer = AddComponent(gameObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
        Image* image = renderer != nullptr ? AddScript<Image>(gameObject, *imageScript, objects, error) : nullptr;
        if (image == nullptr)
        {
            error = error.empty() ? "cannot add a canvas renderer" : error;
            return false;
        }
        // The script was added before the renderer was recorded, so the renderer is slipped in one
        // place before the end. This counts on the image being the last entry and gives the same
        // order as NewImageObject: renderer, then script.
        objects.insert(objects.end() - 1, renderer);
        image->m_Sprite = sprites[element.sprite];
        image->m_Type = element.type;
        if (element.type == Image::Type::Filled)
        {
            // Three quarters of a turn clockwise from the top.
            image->m_FillMethod = Image::FillMethod::Radial360;
            image->m_FillOrigin = 2;
            image->m_FillAmount = 0.75f;
        }
        // True on the first pass only; from then on panel is the parent of the elements that
        // follow.
        if (panel == nullptr)
        {
            // The panel frames the whole screen: presses go through it to the board beneath.
            image->m_RaycastTarget = false;
            panel = &gameObject;
        }
    }

    // Taps reach the screen's controls through an event system reading the engine's input and the canvas's
    // graphic raycaster.
    if (AddScript<ZorvaEngine::UI::GraphicRaycaster>(root, *raycasterScript, objects, error) == nullptr)
        return false;
    // A second top-level object, outside the canvas. It draws nothing, so its size is zero.
    GameObject& events = NewUIObject("EventSystem", nullptr, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, objects);
    if (AddScript<ZorvaEngine::UI::EventSystem>(events, *eventSystemScript, objects, error) == nullptr ||
        AddScript<ZorvaEngine::UI::StandaloneInputModule>(events, *inputModuleScript, objects, error) == nullptr)
        return false;
    // A plain white button below the ring, clear of the board and of the GUI sample in the bottom-left corner:
    // its image has no sprite, so the tint of each state shows as it is.
    GameObject& buttonObject =
        NewUIObject("Button", panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {100, -400}, {200, 60}}, objects);
    Component* buttonRenderer = AddComponent(buttonObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
    if (buttonRenderer == nullptr)
    {
        error = "cannot add a canvas renderer";
        return false;
    }
    objects.push_back(buttonRenderer);
    if (AddScript<Image>(buttonObject, *imageScript, objects, error) == nullptr)
        return false;
    // The button script has to exist before the character is added, because the animated button
    // keeps a reference to it.
    auto* button = AddScript<ZorvaEngine::UI::Button>(buttonObject, *buttonScript, objects, error);
    if (button == nullptr || !AddButtonCharacter(buttonObject, *button, character, scripts, objects, error))
        return false;
    // Same order as the members of ControlScripts. The image script was checked at the start; the
    // other five are checked just below.
    const ControlScripts controls = {imageScript,
                                     FindScript(scripts, "ZorvaEngine.UI.Toggle"),
                                     FindScript(scripts, "ZorvaEngine.UI.Slider"),
                                     FindScript(scripts, "ZorvaEngine.UI.Scrollbar"),
                                     FindScript(scripts, "ZorvaEngine.UI.ScrollRect"),
                                     FindScript(scripts, "ZorvaEngine.UI.RectMask2D")};
    if (controls.toggle == nullptr || controls.slider == nullptr || controls.scrollbar == nullptr ||
        controls.scrollRect == nullptr || controls.rectMask == nullptr)
    {
        error = "the toggle, slider, scrollbar, scroll rect and rect mask scripts are not all listed";
        return false;
    }
    if (!AddControls(*panel, controls, sprites, objects, error))
        return false;
    return AddTexts(scripts, font, *panel, buttonObject, objects, error);
}

namespace
{
constexpr const char* kTitleText = "<b>Zorva</b> <color=#FFD040>Match</color> <u>Three</u> <sprite=1>";
// In the free band below the list, left of the board's preview.
const Placement kTitlePlacement{{0.5f, 0.5f}, {0.5f, 0.5f}, {-85, 290}, {300, 40}};
constexpr int32_t kTitleAlignment = 514;
const Placement kDigitsFieldPlacement{{0.5f, 0.5f}, {0.5f, 0.5f}, {118, 140}, {200, 40}};
// Middle left.
constexpr int32_t kDigitsAlignment = 513;
} // namespace

// Texts in the built-in font, in the screen's right half: the button's label, a rich-text line between the ring
// and the button, and an input field with a placeholder in the band between the board and the icons; and the
// title, a canvas text of the text package, below the list.
bool SampleUiScreen::AddTexts(const std::vector<std::pair<int64_t, Object*>>& scripts, Object* font, GameObject& panel,
                              GameObject& button, std::vector<Object*>& objects, std::string& error)
{
    using ZorvaEngine::UI::Text;
    MonoScript* textScript = FindScript(scripts, "ZorvaEngine.UI.Text");
    MonoScript* imageScript = FindScript(scripts, "ZorvaEngine.UI.Image");
    MonoScript* fieldScript = FindScript(scripts, "ZorvaEngine.UI.InputField");
    if (textScript == nullptr || imageScript == nullptr || fieldScript == nullptr || font == nullptr)
    {
        error = "the text and input field scripts or the built-in font are missing";
        return false;
    }
    // One wrapper, shared by the four UI texts made through the label helper.
    auto* scriptFont = ZorvaEngine::FromScriptingObject<ZorvaEngine::Font>(GetOrCreateScriptingWrapper(font));
    // Covers the parent completely, so the centred label sits in the middle of the button.
    const Placement fill{{0, 0}, {1, 1}, {0, 0}, {0, 0}};
    // Makes a text object, places it and records it, or returns null when a component cannot be
    // added. It captures by reference and is used only within this call.
    auto label = [&](const char* name, GameObject& parent, const Placement& at, const char* value, int32_t size,
                     ZorvaEngine::TextAnchor anchor, ZorvaEngine::Color color) -> Text*
    {
        GameObject& gameObject = NewUIObject(name, &parent, at, objects);
        Component* renderer = AddComponent(gameObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
        Text* text = renderer != nullptr ? AddScript<Text>(gameObject, *textScript, objects, error) : nullptr;
        if (text == nullptr)
            return nullptr;
        objects.insert(objects.end() - 1, renderer);
        // Writes into the font data the new text already has, so m_FontData must exist by the time
        // AddScript returns.
        text->m_FontData->m_Font = scriptFont;
        text->m_FontData->m_FontSize = size;
        text->m_FontData->m_Alignment = anchor;
        text->m_Text = Tarvik::String::New(value);
        text->m_Color = color;
        return text;
    };
    using ZorvaEngine::TextAnchor;
    // The || stops at the first failure, so the rich-text line is not made when the label could
    // not be.
    if (label("Label", button, fill, "Press", 24, TextAnchor::MiddleCenter, ZorvaEngine::Color(0.1f, 0.1f, 0.1f, 1)) ==
            nullptr ||
        label("RichText", panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {130, -352}, {200, 28}},
              "<color=red>Zorva</color> <b>UI</b> text", 20, TextAnchor::MiddleCenter,
              ZorvaEngine::Color(1, 1, 1, 1)) == nullptr)
        return false;

    // The title, a canvas text of the text package in its default font asset: bold, a colour tag, an underline
    // and the star of the settings' default sprite asset.
    MonoScript* canvasTextScript = FindScript(scripts, "Zorva.Text.RGX_CanvasText");
    if (canvasTextScript == nullptr)
    {
        error = "the canvas text script is missing";
        return false;
    }
    GameObject& titleObject = NewUIObject("Title", &panel, kTitlePlacement, objects);
    Component* titleRenderer = AddComponent(titleObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
    auto* title = titleRenderer != nullptr
                      ? AddScript<Zorva::Text::RGX_CanvasText>(titleObject, *canvasTextScript, objects, error)
                      : nullptr;
    if (title == nullptr)
        return false;
    objects.insert(objects.end() - 1, titleRenderer);
    title->m_text = Tarvik::String::New(kTitleText);
    // The fields are written directly, without a setter to keep them in step, so both sizes are
    // given the same value here.
    title->m_fontSize = title->m_fontSizeBase = 26;
    title->m_textAlignment = kTitleAlignment;

    GameObject& fieldObject =
        NewUIObject("InputField", &panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {118, 190}, {200, 40}}, objects);
    Component* fieldRenderer = AddComponent(fieldObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
    if (fieldRenderer == nullptr)
        return false;
    objects.push_back(fieldRenderer);
    auto* background = AddScript<ZorvaEngine::UI::Image>(fieldObject, *imageScript, objects, error);
    // Shrinks the text area by 16 and 8 in total, which leaves 8 units free at the left and right
    // and 4 at the top and bottom of the field.
    const Placement inner{{0, 0}, {1, 1}, {0, 0}, {-16, -8}};
    Text* shown = background != nullptr ? label("Text", fieldObject, inner, "", 18, TextAnchor::MiddleLeft,
                                                ZorvaEngine::Color(0.1f, 0.1f, 0.1f, 1))
                                        : nullptr;
    Text* placeholder = shown != nullptr ? label("Placeholder", fieldObject, inner, "Type here...", 18,
                                                 TextAnchor::MiddleLeft, ZorvaEngine::Color(0.5f, 0.5f, 0.5f, 1))
                                         : nullptr;
    // Background, text, placeholder and field are made in turn, each only if the one before
    // succeeded, so the null check below covers the whole chain.
    auto* field = placeholder != nullptr
                      ? AddScript<ZorvaEngine::UI::InputField>(fieldObject, *fieldScript, objects, error)
                      : nullptr;
    if (field == nullptr)
        return false;
    // What the user types is shown literally; with rich text on, typed tags would be taken as
    // formatting and vanish from view.
    shown->m_FontData->m_RichText = false;
    placeholder->m_FontData->m_FontStyle = ZorvaEngine::FontStyle::Italic;
    field->m_TargetGraphic = background;
    field->m_TextComponent = shown;
    field->m_Placeholder = placeholder;
    return AddDigitsField(scripts, panel, objects, error);
}

// The text package's input field below the UI package's: integers only, its text in the default font asset
// clipped by a viewport, a placeholder while it is empty.
bool SampleUiScreen::AddDigitsField(const std::vector<std::pair<int64_t, Object*>>& scripts, GameObject& panel,
                                    std::vector<Object*>& objects, std::string& error)
{
    using Zorva::Text::RGX_CanvasText;
    using Zorva::Text::RGX_InputField;
    MonoScript* fieldScript = FindScript(scripts, "Zorva.Text.RGX_InputField");
    MonoScript* textScript = FindScript(scripts, "Zorva.Text.RGX_CanvasText");
    MonoScript* imageScript = FindScript(scripts, "ZorvaEngine.UI.Image");
    MonoScript* maskScript = FindScript(scripts, "ZorvaEngine.UI.RectMask2D");
    if (fieldScript == nullptr || textScript == nullptr || imageScript == nullptr || maskScript == nullptr)
    {
        error = "the text package's input field or canvas text script is missing";
        return false;
    }
    // The field's centre is 50 units below that of the one made in AddTexts, and both are 40 high,
    // so 10 units lie between them.
    GameObject& fieldObject = NewUIObject("DigitsField", &panel, kDigitsFieldPlacement, objects);
    Component* fieldRenderer = AddComponent(fieldObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
    if (fieldRenderer == nullptr)
        return false;
    objects.push_back(fieldRenderer);
    auto* background = AddScript<ZorvaEngine::UI::Image>(fieldObject, *imageScript, objects, error);
    // The same inset as in the other input field, but as an object of its own: the mask sits here,
    // and the text and the placeholder become its children so that both are clipped.
    GameObject& viewport = NewUIObject("Text Area", &fieldObject, {{0, 0}, {1, 1}, {0, 0}, {-16, -8}}, objects);
    if (background == nullptr || AddScript<ZorvaEngine::UI::RectMask2D>(viewport, *maskScript, objects, error) == nullptr)
        return false;
    // The text package's counterpart of the label helper in AddTexts. The parent is always the
    // viewport, which the text fills completely.
    auto text = [&](const char* name, const char* value, ZorvaEngine::Color color, int32_t style) -> RGX_CanvasText*
    {
        GameObject& gameObject = NewUIObject(name, &viewport, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, objects);
        Component* renderer = AddComponent(gameObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
        auto* component =
            renderer != nullptr ? AddScript<RGX_CanvasText>(gameObject, *textScript, objects, error) : nullptr;
        if (component == nullptr)
            return nullptr;
        objects.insert(objects.end() - 1, renderer);
        component->m_text = Tarvik::String::New(value);
        component->m_fontSize = component->m_fontSizeBase = 20;
        component->m_textAlignment = kDigitsAlignment;
        component->m_fontStyle = style;
        component->m_fontColor = color;
        // The component holds its colour in two forms, and both are written so that they agree.
        component->m_fontColor32 = ZorvaEngine::Color32::ImplicitFromColor(color);
        return component;
    };
    RGX_CanvasText* shown = text("Text", "", ZorvaEngine::Color(0.1f, 0.1f, 0.1f, 1), 0);
    RGX_CanvasText* placeholder =
        shown != nullptr ? text("Placeholder", "Digits...", ZorvaEngine::Color(0.5f, 0.5f, 0.5f, 1), 2) : nullptr;
    auto* field =
        placeholder != nullptr ? AddScript<RGX_InputField>(fieldObject, *fieldScript, objects, error) : nullptr;
    if (field == nullptr)
        return false;
    // Typed characters are shown as they are and not read as markup.
    shown->m_markupEnabled = false;
    field->m_TargetGraphic = background;
    field->m_viewport = ScriptRect(viewport);
    field->m_textComponent = shown;
    field->m_placeholder = placeholder;
    // What setting the content type gives: one line, the number pad, integer validation.
    field->m_contentType = RGX_InputField::ContentType::IntegerNumber;
    // These three follow from the content type but are stored separately. As the fields are
    // written directly, they have to be set by hand and changed along with it.
    field->m_lineMode = RGX_InputField::LineMode::SingleLine;
    field->m_keyboardType = 4;
    field->m_characterValidation = RGX_InputField::CharacterValidation::Integer;
    return true;
}
