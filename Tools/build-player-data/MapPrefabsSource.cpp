#include "Tools/build-player-data/MapPrefabsSource.h"

#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Animation/Animator.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Platform/Kits/Skeleton/SkeletonDataAsset.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/RectTransform.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "game/ui/battle/BattleHud.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/map/ChapterMapView.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/MapAnchorPoint.h"
#include "game/ui/map/MapChestView.h"
#include "game/ui/map/PlayerMarkerController.h"
#include "game/ui/menu/ComicPage.h"
#include "game/ui/menu/ComicsService.h"
#include "game/ui/shop/LevelProgressWindow.h"
#include "game/ui/shop/RewardArgs.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/RawImage.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using namespace game_map;
using ZorvaEngine::Color;
using ZorvaEngine::UI::Image;
typedef std::vector<std::pair<int64_t, Object*>> Scripts;

template <class T> T* Wrapper(Object& object)
{
    return ZorvaEngine::FromScriptingObject<T>(GetOrCreateScriptingWrapper(&object));
}

Color Opaque(const float (&rgb)[3])
{
    return Color(rgb[0], rgb[1], rgb[2], 1);
}

struct Box
{
    float x, y, width, height;
};

// One prefab as it is made: its root, and its parts listed without paths once it is complete.
class MapParts
{
public:
    MapParts(const Scripts& scripts, std::vector<GameSettingsAsset>& assets, std::string& error)
        : m_Scripts(scripts), m_Assets(assets), m_Error(error)
    {
    }

    // A component added outside the helpers, written with the prefab.
    void Keep(Object* part)
    {
        if (part != nullptr)
            m_Parts.push_back(part);
    }

    bool Fail(const std::string& error)
    {
        if (m_Error.empty())
            m_Error = error;
        return false;
    }

    template <class T> T* Add(GameObject& gameObject, const char* className)
    {
        MonoScript* script = FindScript(m_Scripts, className);
        if (script == nullptr)
            return Fail(std::string("the script class ") + className + " is not listed"), nullptr;
        return AddScript<T>(gameObject, *script, m_Parts, m_Error);
    }

    // A rect object centred on its parent's centre (the whole parent with `stretch`).
    GameObject& Rect(const char* name, GameObject* parent, const Box& box, bool stretch = false)
    {
        GameObject& gameObject = CreateGameObject(name, "RectTransform", nullptr);
        UI::RectTransform& rect = static_cast<UI::RectTransform&>(*gameObject.QueryComponent<Transform>());
        if (parent != nullptr)
            rect.SetParent(parent->QueryComponent<Transform>());
        rect.SetAnchorMin(stretch ? Vector2f(0, 0) : Vector2f(0.5f, 0.5f));
        rect.SetAnchorMax(stretch ? Vector2f(1, 1) : Vector2f(0.5f, 0.5f));
        rect.SetAnchoredPosition(Vector2f(box.x, box.y));
        rect.SetSizeDelta(stretch ? Vector2f(0, 0) : Vector2f(box.width, box.height));
        // A root is listed by its own path; its transform comes along with its parts.
        if (parent != nullptr)
            m_Parts.push_back(&gameObject);
        m_Parts.push_back(&rect);
        return gameObject;
    }

    Image* AddImage(GameObject& gameObject, Color color, ZorvaEngine::Sprite* sprite = nullptr)
    {
        Component* renderer = AddComponent(gameObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
        if (renderer == nullptr)
            return Fail("cannot add a canvas renderer"), nullptr;
        m_Parts.push_back(renderer);
        Image* image = Add<Image>(gameObject, "ZorvaEngine.UI.Image");
        if (image != nullptr)
        {
            image->m_Color = color;
            image->m_Sprite = sprite;
        }
        return image;
    }

    // A text in the built-in font, centred in its box, that lets taps through.
    ZorvaEngine::UI::Text* Label(const char* name, GameObject& parent, const Box& box, int32_t size, Color color)
    {
        GameObject& gameObject = Rect(name, &parent, box);
        Component* renderer = m_Font != nullptr
                                  ? AddComponent(gameObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr)
                                  : nullptr;
        if (renderer == nullptr)
            return Fail("no font or no canvas renderer for the label " + std::string(name)), nullptr;
        m_Parts.push_back(renderer);
        auto* text = Add<ZorvaEngine::UI::Text>(gameObject, "ZorvaEngine.UI.Text");
        if (text == nullptr)
            return nullptr;
        text->m_FontData->m_Font = m_Font;
        text->m_FontData->m_FontSize = size;
        text->m_FontData->m_Alignment = ZorvaEngine::TextAnchor::MiddleCenter;
        text->m_Text = Tarvik::String::New("");
        text->m_Color = color;
        text->m_RaycastTarget = false;
        return text;
    }

    // An image that lets taps through.
    Image* Picture(const char* name, GameObject& parent, const Box& box, Color color)
    {
        Image* image = AddImage(Rect(name, &parent, box), color);
        if (image != nullptr)
            image->m_RaycastTarget = false;
        return image;
    }

    ZorvaEngine::UI::Button* NewButton(GameObject& gameObject, Color color, ZorvaEngine::Sprite* sprite = nullptr)
    {
        Image* image = AddImage(gameObject, color, sprite);
        auto* button = image != nullptr ? Add<ZorvaEngine::UI::Button>(gameObject, "ZorvaEngine.UI.Button") : nullptr;
        if (button != nullptr)
            button->m_TargetGraphic = image;
        return button;
    }

    // A flat sprite of the colour, listed under its own path.
    ZorvaEngine::Sprite* FlatSprite(const std::string& name, const float (&rgb)[3])
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        texture->SetName(name.c_str());
        if (!texture->InitTexture(4, 4, 4, 0))
            return Fail("cannot make the map's texture " + name), nullptr;
        const std::vector<ColorRGBA32> texels(
            16, ColorRGBA32(uint8_t(rgb[0] * 255), uint8_t(rgb[1] * 255), uint8_t(rgb[2] * 255), 255));
        texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
        m_Assets.push_back(GameSettingsAsset{"Map/Textures/" + name, texture});
        Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                              Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
        if (sprite == nullptr)
            return Fail("cannot make the map's sprite " + name), nullptr;
        sprite->SetName(name.c_str());
        m_Assets.push_back(GameSettingsAsset{"Map/Sprites/" + name, sprite});
        return Wrapper<ZorvaEngine::Sprite>(*sprite);
    }

    // Lists the prefab under its path with its parts; on an error the root goes (and its parts with it).
    bool List(const std::string& path, GameObject& root)
    {
        if (!m_Error.empty())
        {
            DestroyObjectHighLevel(&root);
            m_Parts.clear();
            return false;
        }
        m_Assets.push_back(GameSettingsAsset{path, &root});
        for (Object* part : m_Parts)
            m_Assets.push_back(GameSettingsAsset{std::string(), part, false});
        m_Parts.clear();
        return true;
    }

    // An asset listed under its own path.
    void Listed(const std::string& path, Object* asset) { m_Assets.push_back(GameSettingsAsset{path, asset}); }

    // The labels' font: the built-in one.
    ZorvaEngine::Font* m_Font = nullptr;
    // The path's sparkles' material.
    Material* m_ParticleMaterial = nullptr;

private:
    const Scripts& m_Scripts;
    std::vector<GameSettingsAsset>& m_Assets;
    std::string& m_Error;
    std::vector<Object*> m_Parts;
};

template <class T> Tarvik::List<T*>* NewList()
{
    return Tarvik::New<Tarvik::List<T*>>();
}

ZorvaEngine::GameObject* ObjectOf(Image* image)
{
    return image != nullptr ? image->get_gameObject() : nullptr;
}

bool MakeLevelButton(MapParts& parts, const char* path, ZorvaEngine::Sprite* open, ZorvaEngine::Sprite* locked,
                     ZorvaEngine::Sprite* current)
{
    GameObject& root = parts.Rect("LevelButton", nullptr, {0, 0, kButtonSide, kButtonSide});
    auto* view = parts.Add<Game::LevelButton>(root, "Game.LevelButton");
    // The highlight: a white strip at the button's foot.
    Image* highlight =
        view != nullptr ? parts.Picture("Current", root, {0, -kButtonSide / 2 - 15, 100, 20}, Color(1, 1, 1, 1))
                        : nullptr;
    GameObject& face = parts.Rect("Face", &root, {0, 0, 0, 0}, true);
    ZorvaEngine::UI::Button* button = highlight != nullptr ? parts.NewButton(face, Color(1, 1, 1, 1), locked) : nullptr;
    Image* lock = button != nullptr ? parts.Picture("State", root, {55, -55, 40, 40}, Color(0.1f, 0.1f, 0.1f, 1))
                                    : nullptr;
    if (lock == nullptr)
        return parts.List(path, root);
    // The state shows in the sprite alone: no tint over it.
    button->m_Transition = ZorvaEngine::UI::Selectable::Transition::None;
    view->button = button;
    view->background = Tarvik::As<Image>(button->m_TargetGraphic);
    view->openSprite = open;
    view->lockedSprite = locked;
    view->currentSprite = current;
    view->currentHighlight = ObjectOf(highlight);
    view->stateObject = ObjectOf(lock);
    // The level's number over the face; the button sets its text and colour.
    view->label = parts.Label("Label", root, {0, 0, kButtonSide, kButtonSide}, kLabelSize, Color(1, 1, 1, 1));
    if (view->label == nullptr)
        return parts.List(path, root);
    for (int i = 0; i < 3; ++i)
    {
        GameObject& star = parts.Rect("Star", &root, {kStarXs[i], kStarY, kStarSide, kStarSide});
        Image* starImage = parts.AddImage(star, Opaque(kStarColour));
        Image* sparkle = starImage != nullptr ? parts.Picture("Sparkle", star, {0, 0, 10, 10}, Color(1, 1, 1, 1))
                                              : nullptr;
        if (sparkle == nullptr)
            return parts.List(path, root);
        starImage->m_RaycastTarget = false;
        // Hidden until the stars routine shows them.
        star.SetActive(false);
        (*view->starObjects)[i] = ObjectOf(starImage);
        (*view->starEffects)[i] = ObjectOf(sparkle);
    }
    return parts.List(path, root);
}

// The marker: its own canvas (sorted over the map while it stands on the chapter in progress) and the picture.
bool MakeMarker(MapParts& parts)
{
    GameObject& root = parts.Rect("PlayerMarker", nullptr, {0, 0, kMarkerSide, kMarkerSide});
    auto* canvas = static_cast<UI::Canvas*>(AddComponent(root, TypeOf<UI::Canvas>(), nullptr, nullptr));
    parts.Keep(canvas);
    // The hop sets its trigger on the marker's animator.
    auto* animator = canvas != nullptr ? static_cast<Animator*>(AddComponent(root, TypeOf<Animator>(), nullptr, nullptr))
                                       : nullptr;
    parts.Keep(animator);
    auto* view = animator != nullptr ? parts.Add<Game::PlayerMarkerView>(root, "Game.PlayerMarkerView") : nullptr;
    // White over a sprite of its own colour: an avatar's picture put in its place draws untinted.
    ZorvaEngine::Sprite* face = view != nullptr ? parts.FlatSprite("Marker", kMarkerColour) : nullptr;
    Image* picture = face != nullptr ? parts.Picture("Picture", root, {0, 0, kMarkerSide, kMarkerSide}, Color(1, 1, 1, 1))
                                     : nullptr;
    if (picture == nullptr)
        return parts.List(Game::PlayerMarkerController::kPrefabPath, root);
    picture->m_Sprite = face;
    // Over the map, with the windows' canvas order.
    canvas->SetSortingOrder(10);
    view->picture = picture;
    view->rect = Wrapper<ZorvaEngine::RectTransform>(*root.QueryComponent<Transform>());
    view->canvas = Wrapper<ZorvaEngine::Canvas>(*canvas);
    view->animator = Wrapper<ZorvaEngine::Animator>(*animator);
    view->offset = ZorvaEngine::Vector2(0, kMarkerLift);
    return parts.List(Game::PlayerMarkerController::kPrefabPath, root);
}

// The chest's bar: its fill over the width and the highlight behind it.
bool MakeChestBar(MapParts& parts, ZorvaEngine::Sprite* levelMode, ZorvaEngine::Sprite* starMode)
{
    GameObject& root = parts.Rect("Bar", nullptr, {0, 0, 160, 30});
    auto* bar = parts.Add<Game::ChestProgressBar>(root, "Game.ChestProgressBar");
    Image* highlight = bar != nullptr ? parts.Picture("Highlight", root, {0, 0, 176, 46}, Color(1, 1, 1, 1)) : nullptr;
    GameObject& fillObject = parts.Rect("Fill", &root, {0, 0, 0, 0}, true);
    Image* fill = highlight != nullptr ? parts.AddImage(fillObject, Color(1, 1, 1, 1), levelMode) : nullptr;
    if (fill == nullptr)
        return parts.List(Game::MapChestView::kBarPath, root);
    fill->m_RaycastTarget = false;
    highlight->get_gameObject()->SetActive(false);
    bar->fill = fill;
    bar->highlight = ObjectOf(highlight);
    bar->levelModeSprite = levelMode;
    bar->starModeSprite = starMode;
    return parts.List(Game::MapChestView::kBarPath, root);
}

// The reward strip: a panel shown when the strip opens; its rows come with the chest rewards' artwork.
bool MakeRewardStrip(MapParts& parts)
{
    GameObject& root = parts.Rect("RewardStrip", nullptr, {0, 0, 140, 40});
    auto* strip = parts.Add<Game::RewardStripView>(root, "Game.RewardStripView");
    GameObject& panel = parts.Rect("Panel", &root, {0, 80, 300, 100});
    Image* back = strip != nullptr ? parts.AddImage(panel, Color(0.1f, 0.1f, 0.1f, 0.8f)) : nullptr;
    if (back == nullptr)
        return parts.List(Game::MapChestView::kStripPath, root);
    panel.SetActive(false);
    strip->panel = ObjectOf(back);
    strip->panelRect = Wrapper<ZorvaEngine::RectTransform>(*panel.QueryComponent<Transform>());
    strip->itemViews = Tarvik::New<Tarvik::List<Game::RewardItemView*>>();
    return parts.List(Game::MapChestView::kStripPath, root);
}

Game::MapAnchorPoint* NewAnchor(MapParts& parts, GameObject& root, const char* name, const float (&box)[4], int32_t id)
{
    GameObject& object = parts.Rect(name, &root, {box[0], box[1], box[2], box[3]});
    ZorvaEngine::UI::Button* button = parts.NewButton(object, Opaque(kAnchorColour));
    auto* anchor = button != nullptr ? parts.Add<Game::MapAnchorPoint>(object, "Game.MapAnchorPoint") : nullptr;
    if (anchor == nullptr)
        return nullptr;
    anchor->id = id;
    anchor->button = button;
    anchor->scale = 0.6f;
    return anchor;
}

// The distance of the canvas point (x, y) from the path through the first `levels` levels' places, and the
// path's progress at the nearest point of it: level n stands at (n - 0.5) / levels, so that the node halfway to the
// next level stands at n / levels, where the map's progress reaches it.
struct PathPlace
{
    float distance, progress;
};

PathPlace NearestPathPlace(float x, float y, int32_t levels)
{
    PathPlace nearest = {1e9f, 0.0f};
    for (int32_t n = 1; n < levels; ++n)
    {
        const float ax = kLevelPositions[n - 1][0], ay = kLevelPositions[n - 1][1];
        const float dx = kLevelPositions[n][0] - ax, dy = kLevelPositions[n][1] - ay;
        const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        const float distance = std::hypot(x - ax - t * dx, y - ay - t * dy);
        if (distance < nearest.distance)
            nearest = {distance, (float(n) - 0.5f + t) / float(levels)};
    }
    return nearest;
}

// The shape texture of a chapter's path, a texel per kPathTexel canvas units over the particles' rectangle: alpha
// is the path's band (a sparkle keeps it, so that it fades out at the band's edge and is gone beside the path),
// red the path's progress there, the channel the progress clips.
constexpr float kPathTexel = 4.0f;

Texture2D* MakePathTexture(MapParts& parts, int32_t chapter, int32_t levels)
{
    const std::string name = "PathClip" + std::to_string(chapter);
    const int32_t width = int32_t(kPathWidth / kPathTexel), height = int32_t(kPathHeight / kPathTexel);
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(name.c_str());
    if (!texture->InitTexture(width, height, 4, 0))
        return parts.Fail("cannot make the map's texture " + name), nullptr;
    std::vector<ColorRGBA32> texels(size_t(width) * size_t(height));
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
        {
            // Rows go up from the rectangle's foot, as the shape's texture coordinates do.
            const PathPlace place = NearestPathPlace((float(column) + 0.5f) * kPathTexel - kPathWidth / 2,
                                                     (float(row) + 0.5f) * kPathTexel - kPathHeight / 2, levels);
            const float band = std::clamp((kPathBand - place.distance) / kPathBandFade, 0.0f, 1.0f);
            texels[size_t(row) * size_t(width) + size_t(column)] =
                ColorRGBA32(uint8_t(std::lround(std::clamp(place.progress, 0.0f, 1.0f) * 255)), 255, 255,
                            uint8_t(std::lround(band * 255)));
        }
    texture->SetIsReadable(true);
    texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
    texture->SetFilterMode(kTexFilterNearest);
    parts.Keep(texture);
    return texture;
}

// The sparkles' own texture: a round dot, white, whose alpha falls off smoothly from its middle to its rim. The
// sparkles' alpha reaches the map cubed (see AddPathParticles), so the dot's alpha is the cube root of the fall-off
// wanted.
Texture2D* MakeSparkleTexture(MapParts& parts)
{
    constexpr int32_t side = 32;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName("PathSparkle");
    if (!texture->InitTexture(side, side, 4, 0))
        return parts.Fail("cannot make the map's texture PathSparkle"), nullptr;
    std::vector<ColorRGBA32> texels(size_t(side) * size_t(side));
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
        {
            const float r = std::hypot(float(x) + 0.5f - side / 2.0f, float(y) + 0.5f - side / 2.0f) / (side / 2.0f);
            const float edge = std::clamp((1.0f - r) / 0.7f, 0.0f, 1.0f);
            const float falloff = edge * edge * (3.0f - 2.0f * edge);
            texels[size_t(y) * side + size_t(x)] =
                ColorRGBA32(255, 255, 255, uint8_t(std::lround(std::cbrt(falloff) * 255)));
        }
    texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
    texture->SetFilterMode(kTexFilterBilinear);
    texture->SetWrapMode(kTexWrapClamp);
    parts.Listed("Map/Textures/PathSparkle", texture);
    return texture;
}

// The path's sparkles: born over the particles' rectangle, kept where the path's texture holds the band and its
// progress reaches the clip that the map's progress sets, so that the part of the path already reached has none;
// none is born before the map sets it. They twinkle: each fades in and out over its life, standing still. The map's
// canvas draws over the world's cameras, so a camera of the map's own draws the sparkles' layer into a texture that
// a raw image shows in the map, under the path's nodes. That texture is cleared to the ground's colour with no
// alpha: a sparkle's soft rim blends toward the ground in it, and the raw image's blend (by the texture's alpha,
// the sparkle's squared) then gives the ground lit by the sparkle's alpha cubed, never a dark halo. The system
// takes its own scale alone, not the canvas's, so that the camera frames it alike on every screen.
bool AddPathParticles(MapParts& parts, GameObject& root, Game::ChapterMapView& map, int32_t chapter, int32_t levels)
{
    Texture2D* clip = MakePathTexture(parts, chapter, levels);
    if (clip == nullptr)
        return false;
    // About a texel per screen pixel on the sample's 750 x 1334 screen.
    RenderTexture* view = CreateObjectFromCode<RenderTexture>();
    view->SetName(("PathParticles" + std::to_string(chapter)).c_str());
    view->SetWidth(int32_t(kPathWidth * 2 / 3));
    view->SetHeight(int32_t(kPathHeight * 2 / 3));
    parts.Keep(view);

    GameObject& object = parts.Rect("PathParticles", &root, {0, 0, kPathWidth, kPathHeight});
    Component* canvasRenderer = AddComponent(object, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
    parts.Keep(canvasRenderer);
    auto* image = canvasRenderer != nullptr ? parts.Add<ZorvaEngine::UI::RawImage>(object, "ZorvaEngine.UI.RawImage")
                                            : nullptr;
    if (image == nullptr)
        return parts.Fail("cannot add the path's raw image");
    image->m_Texture = Wrapper<ZorvaEngine::Texture>(*view);
    image->m_Color = Color(1, 1, 1, 1);
    image->m_RaycastTarget = false;

    GameObject& emitter = parts.Rect("Emitter", &object, {0, 0, 0, 0});
    emitter.SetLayer(kPathParticleLayer);
    auto* system = static_cast<ParticleSystem*>(AddComponent(emitter, TypeOf<ParticleSystem>(), nullptr, nullptr));
    auto* renderer = emitter.QueryComponent<ParticleSystemRenderer>();
    if (system == nullptr || renderer == nullptr || parts.m_ParticleMaterial == nullptr)
        return parts.Fail("cannot add the path's particle system");
    parts.Keep(system);
    parts.Keep(renderer);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(parts.m_ParticleMaterial->GetInstanceID(), 0);
    ParticleSystemReadOnlyState& settings = system->GetReadOnlyState();
    settings.playOnAwake = true;
    settings.looping = true;
    settings.lengthInSec = 1.0f;
    settings.scalingMode = 1;
    // The same births every run, so that a picture of the map shows the same sparkles.
    settings.autoRandomSeed = false;
    settings.randomSeed = 4321 + uint32_t(chapter);
    ParticleSystemModuleSet& modules = system->GetModules();
    InitialModule& main = modules.initial;
    main.startLifetime.Reset(MinMaxCurveMode::ScalarPair, 1.6f);
    main.startLifetime.minScalar = 0.8f;
    main.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
    main.startSize.Reset(MinMaxCurveMode::ScalarPair, kPathParticleSizes[1]);
    main.startSize.minScalar = kPathParticleSizes[0];
    main.startColor.Reset(MinMaxGradientMode::SingleColor);
    main.startColor.maxColor = ColorRGBAf(kPathParticleColour[0], kPathParticleColour[1], kPathParticleColour[2], 1);
    // About a fifth of the births land on the band. Without a clip (the first level's progress) the ones beside it
    // live on unseen, so the cap holds every birth of a longest life.
    main.maxNumParticles = 2600;
    modules.emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 1500.0f);
    ColorModule& twinkle = modules.color;
    twinkle.enabled = true;
    twinkle.gradient.Reset(MinMaxGradientMode::SingleGradient);
    const GradientColorKey white[2] = {GradientColorKey{ColorRGBAf(1, 1, 1, 1), 0.0f},
                                       GradientColorKey{ColorRGBAf(1, 1, 1, 1), 1.0f}};
    const GradientAlphaKey fade[4] = {GradientAlphaKey{0.0f, 0.0f}, GradientAlphaKey{1.0f, 0.3f},
                                      GradientAlphaKey{1.0f, 0.6f}, GradientAlphaKey{0.0f, 1.0f}};
    twinkle.gradient.GetMaxGradient().SetColorKeys(white, 2);
    twinkle.gradient.GetMaxGradient().SetAlphaKeys(fade, 4);
    ShapeModule& shape = modules.shape;
    shape.enabled = true;
    shape.type = kShapeRectangle;
    shape.scale = Vector3f(kPathWidth, kPathHeight, 1);
    shape.texture = PPtr<Texture2D>(clip);
    shape.textureClipChannel = 0;
    // The band's alpha fades the sparkles at its edge; they keep their own colour.
    shape.textureColorAffectsParticles = false;
    shape.textureAlphaAffectsParticles = true;
    shape.textureClipThreshold = 1.0f;
    map.pathParticles->Add(Wrapper<ZorvaEngine::ParticleSystem>(*system));

    GameObject& eye = parts.Rect("Camera", &emitter, {0, 0, 0, 0});
    eye.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 0, -100));
    auto* camera = static_cast<Camera*>(AddComponent(eye, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
        return parts.Fail("cannot add the path's camera");
    parts.Keep(camera);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kPathHeight / 2);
    camera->SetNear(1.0f);
    camera->SetFar(200.0f);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(kBackgroundColour[0], kBackgroundColour[1], kBackgroundColour[2], 0));
    camera->SetCullingMask(1u << kPathParticleLayer);
    camera->SetDepth(-2.0f);
    camera->SetTargetTexture(view);
    return true;
}

// A chapter's map: background, path nodes between the levels, the level placeholders, its chest and anchors.
bool MakeChapterMap(MapParts& parts, int32_t chapter, int32_t levels, int32_t chestId, int32_t secondAnchor)
{
    const std::string path = "Maps/Chapter" + std::to_string(chapter);
    GameObject& root = parts.Rect(("Chapter" + std::to_string(chapter)).c_str(), nullptr, {0, 0, 0, 0}, true);
    auto* map = parts.Add<Game::ChapterMapView>(root, "Game.ChapterMapView");
    Image* background = map != nullptr ? parts.AddImage(parts.Rect("Background", &root, {0, 0, 0, 0}, true),
                                                        Opaque(kBackgroundColour))
                                       : nullptr;
    if (background == nullptr)
        return parts.List(path, root);
    background->m_RaycastTarget = false;
    map->chapterInfo->chapterNumber = chapter;
    map->chapterInfo->lastLevelNumber = levels;
    map->chapterInfo->pathSteps = levels;
    // A map of one level has no path to sparkle along.
    if (levels > 1 && !AddPathParticles(parts, root, *map, chapter, levels))
        return parts.List(path, root);
    // Node k lies between levels k and k + 1: reached once the progress passes level k.
    for (int32_t k = 1; k < levels; ++k)
    {
        const float x = (kLevelPositions[k - 1][0] + kLevelPositions[k][0]) / 2;
        const float y = (kLevelPositions[k - 1][1] + kLevelPositions[k][1]) / 2;
        GameObject& node = parts.Rect("PathNode", &root, {x, y, 50, 50});
        Image* reached = parts.Picture("Reached", node, {0, 0, 50, 50}, Opaque(kNodeReachedColour));
        Image* unreached = reached != nullptr
                               ? parts.Picture("Unreached", node, {0, 0, 50, 50}, Opaque(kNodeUnreachedColour))
                               : nullptr;
        if (unreached == nullptr)
            return parts.List(path, root);
        auto* entry = Tarvik::New<Game::MapPathNode>();
        entry->reachedObject = ObjectOf(reached);
        entry->unreachedObject = ObjectOf(unreached);
        entry->threshold = float(k) / float(levels);
        map->pathNodes->Add(entry);
    }
    GameObject& buttons = parts.Rect("Levels", &root, {0, 0, 0, 0}, true);
    map->levelButtonParent = Wrapper<ZorvaEngine::Transform>(*buttons.QueryComponent<Transform>());
    for (int32_t n = 1; n <= levels; ++n)
    {
        const bool special = n == 5;
        // The last level of the first chapter is a special one.
        const std::string name = std::string(special ? "SpecialLevel" : "Level") + std::to_string(n);
        GameObject& placeholder = parts.Rect(name.c_str(), &buttons,
                                             {kLevelPositions[n - 1][0], kLevelPositions[n - 1][1], kButtonSide,
                                              kButtonSide});
        map->levelPlaceholders->Add(Wrapper<ZorvaEngine::GameObject>(placeholder));
    }
    if (chestId > 0)
    {
        GameObject& chestObject = parts.Rect("Chest", &root, {kChest[0], kChest[1], kChest[2], kChest[3]});
        ZorvaEngine::UI::Button* chestButton = parts.NewButton(chestObject, Opaque(kChestColour));
        auto* chest = chestButton != nullptr ? parts.Add<Game::MapChestView>(chestObject, "Game.MapChestView") : nullptr;
        if (chest == nullptr)
            return parts.List(path, root);
        parts.Rect(Game::MapChestView::kBarName, &chestObject, {0, -100, 160, 30});
        Image* passed = parts.Picture("Passed", chestObject, {-50, 50, 30, 30}, Color(0.2f, 0.9f, 0.3f, 1));
        Image* ahead = passed != nullptr ? parts.Picture("NotPassed", chestObject, {-50, 50, 30, 30},
                                                         Color(0.9f, 0.2f, 0.2f, 1))
                                         : nullptr;
        Image* done = ahead != nullptr ? parts.Picture("LevelsDone", chestObject, {50, 50, 30, 30}, Color(1, 1, 1, 1))
                                       : nullptr;
        Image* ready = done != nullptr ? parts.Picture("Ready", chestObject, {0, 90, 60, 30}, Opaque(kStarColour))
                                       : nullptr;
        if (ready == nullptr)
            return parts.List(path, root);
        chest->chestId = chestId;
        chest->button = chestButton;
        chest->passedObject = ObjectOf(passed);
        chest->notPassedObject = ObjectOf(ahead);
        chest->levelsDoneOverlay = ObjectOf(done);
        chest->readyOverlay = ObjectOf(ready);
        map->chestViews->Add(chest);
    }
    map->homeAnchor = NewAnchor(parts, root, "HomeAnchor", kHomeAnchor, chapter > 0 ? chapter - 1 : 0);
    if (map->homeAnchor == nullptr)
        return parts.List(path, root);
    if (secondAnchor >= 0 && (map->secondAnchor = NewAnchor(parts, root, "SecondAnchor", kSecondAnchor,
                                                             secondAnchor)) == nullptr)
        return parts.List(path, root);
    return parts.List(path, root);
}
// A page prefab of chapter 0's comic: the page fills the reference canvas; its art holds the panels.
Game::ComicPage* MakeComicPage(MapParts& parts, int32_t page)
{
    const int32_t level = kComicLevels[page];
    const std::string path = std::string("Comics/Pages/Level") + std::to_string(level);
    GameObject& root = parts.Rect(("ComicPage" + std::to_string(level)).c_str(), nullptr, {0, 0, 1080, 1920});
    auto* view = parts.Add<Game::ComicPage>(root, "Game.ComicPage");
    GameObject& art = parts.Rect("Art", &root, {0, 0, 1080, 1920});
    for (int i = 0; view != nullptr && i < 3; ++i)
    {
        ZorvaEngine::Sprite* sprite = parts.FlatSprite("Comic" + std::to_string(level) + "Panel" + std::to_string(i),
                                                       kComicPanelColours[page][i]);
        GameObject& object = parts.Rect("Panel", &art, {kComicPanelXs[i], 0, kComicPanelSide, kComicPanelSide});
        Image* image = sprite != nullptr ? parts.AddImage(object, Color(1, 1, 1, 0), sprite) : nullptr;
        auto* panel = image != nullptr ? parts.Add<Game::ComicPanel>(object, "Game.ComicPanel") : nullptr;
        if (panel == nullptr)
            return parts.List(path, root), nullptr;
        image->m_RaycastTarget = false;
        panel->graphic = image;
        panel->delay = kComicPanelDelays[i];
        view->panels->Add(panel);
    }
    if (view == nullptr)
        return parts.List(path, root), nullptr;
    // The page itself takes the touches: a clear image under the art.
    Image* touch = parts.AddImage(root, Color(1, 1, 1, 0));
    if (touch == nullptr)
        return parts.List(path, root), nullptr;
    view->id = level;
    view->frame = Wrapper<ZorvaEngine::RectTransform>(*root.QueryComponent<Transform>());
    view->artwork = Wrapper<ZorvaEngine::RectTransform>(*art.QueryComponent<Transform>());
    return parts.List(path, root) ? view : nullptr;
}

// A settings asset of the listed class named `name`, its instance made by its host as a scriptable object's
// creation does; null with `error` when the class is not listed or makes no instance.
template <class T> T* NewSettingsAsset(const Scripts& scripts, const char* className, const std::string& name,
                                       MonoBehaviour*& host, std::string& error)
{
    MonoScript* script = FindScript(scripts, className);
    if (script == nullptr)
        return error = std::string("the script class ") + className + " is not listed", nullptr;
    script->Rebuild();
    host = CreateObjectFromCode<MonoBehaviour>();
    host->GetManagedMonoReference().SetScriptInstanceIDInternal(script->GetInstanceID());
    host->GetManagedMonoReference().RebuildInstanceBase(*host, script->GetScriptClass(), nullptr);
    auto* instance = Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(host->GetInstance()));
    if (instance == nullptr)
    {
        DestroyObjectHighLevel(host);
        host = nullptr;
        return error = std::string("no instance of ") + className, nullptr;
    }
    host->SetName(name.c_str());
    return instance;
}

// A chapter's comics asset of the pages given, first among the objects.
bool MakeChapterComics(const Scripts& scripts, std::vector<GameSettingsAsset>& assets, std::string& error,
                       int32_t chapter, const std::vector<Game::ComicPage*>& pages)
{
    MonoBehaviour* host = nullptr;
    auto* data = NewSettingsAsset<Game::ChapterComicsData>(scripts, "Game.ChapterComicsData",
                                                           "ChapterComics" + std::to_string(chapter), host, error);
    if (data == nullptr)
        return false;
    for (Game::ComicPage* page : pages)
        data->pages->Add(page);
    assets.insert(assets.begin(), GameSettingsAsset{std::string(), host});
    return true;
}
} // namespace

bool MakeAvatarCatalogue(const Scripts& scripts, Shader* spriteShader, const std::string& content,
                         SampleSkeleton& skeletons, std::vector<GameSettingsAsset>& assets, std::string& error)
{
    MapParts parts(scripts, assets, error);
    ZorvaEngine::Sprite* pictures[kAvatarCount] = {};
    for (int32_t i = 0; i < kAvatarCount; ++i)
        if ((pictures[i] = parts.FlatSprite("Avatar" + std::to_string(i), kAvatarColours[i])) == nullptr)
            return false;
    // The skeleton's texts, page and material go into the resources with the first character; the skeletons
    // object owns them.
    std::vector<Object*> data;
    Zorva::Kits::Skeletons::SkeletonDataAsset* skeleton =
        skeletons.MakeAsset(content, kCharacterSkeleton, spriteShader, scripts, data, error);
    if (skeleton == nullptr)
        return false;
    ZorvaEngine::GameObject* characters[kAvatarCount] = {};
    for (int32_t i = 0; i < kAvatarCount; ++i)
    {
        GameObject& root = parts.Rect("Character", nullptr, {0, 0, kCharacterSide, kCharacterSide});
        if (i == 0)
            for (Object* part : data)
                parts.Keep(part);
        Component* renderer = AddComponent(root, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
        parts.Keep(renderer);
        auto* graphic =
            renderer != nullptr
                ? parts.Add<Zorva::Kits::Skeletons::SkeletonGraphic>(root, "Zorva.Kits.Skeletons.SkeletonGraphic")
                : nullptr;
        if (graphic != nullptr)
        {
            graphic->skeletonDataAsset = skeleton;
            graphic->initialSkinName = Tarvik::String::New("avatar" + std::to_string(i));
            graphic->startingAnimation =
                Tarvik::String::New(Game::BattleHud::kCharacterAnimations[Game::BattleHud::kRestAnimation]);
            graphic->startingLoop = true;
            // Taps go through it to the HUD's buttons and the board.
            graphic->m_RaycastTarget = false;
        }
        else if (renderer == nullptr)
            parts.Fail("cannot add the character's canvas renderer");
        if (!parts.List("Map/Characters/Avatar" + std::to_string(i), root))
            return false;
        characters[i] = Wrapper<ZorvaEngine::GameObject>(root);
    }
    MonoBehaviour* host = nullptr;
    auto* catalogue = NewSettingsAsset<Game::AvatarCatalogue>(scripts, "Game.AvatarCatalogue", "Avatars", host, error);
    if (catalogue == nullptr)
        return false;
    for (int32_t i = 0; i < kAvatarCount; ++i)
    {
        auto* entry = Tarvik::New<Game::AvatarEntry>();
        entry->Id = i;
        entry->Sprite = pictures[i];
        entry->Character = characters[i];
        catalogue->Entries->Add(entry);
    }
    assets.push_back(GameSettingsAsset{Game::ChapterMapController::kAvatarCataloguePath, host});
    return true;
}

Game::AvatarCatalogue* FindAvatarCatalogue(const std::vector<GameSettingsAsset>& assets)
{
    for (const GameSettingsAsset& entry : assets)
        if (entry.resourcePath == Game::ChapterMapController::kAvatarCataloguePath)
            if (auto* host = object_cast<MonoBehaviour>(entry.asset))
                return Tarvik::As<Game::AvatarCatalogue>(reinterpret_cast<Tarvik::Object*>(host->GetInstance()));
    return nullptr;
}

bool MakeMapPrefabs(const Scripts& scripts, Object* font, Shader* particleShader, std::vector<GameSettingsAsset>& assets,
                    std::string& error)
{
    MapParts parts(scripts, assets, error);
    if (font != nullptr)
        parts.m_Font = Wrapper<ZorvaEngine::Font>(*font);
    if (particleShader == nullptr)
        return parts.Fail("no particle shader for the map's path");
    // The shader is not parsed here: the material names it and keeps its defaults.
    parts.m_ParticleMaterial = Material::CreateMaterial(particleShader, 0);
    parts.m_ParticleMaterial->SetName("PathParticle");
    parts.Listed("Map/Materials/PathParticle", parts.m_ParticleMaterial);
    Texture2D* sparkle = MakeSparkleTexture(parts);
    if (sparkle == nullptr)
        return false;
    parts.m_ParticleMaterial->GetSavedProperties().m_TexEnvs[GetPropertyID("_MainTex")].m_Texture =
        PPtr<Texture>(sparkle);
    ZorvaEngine::Sprite* open = parts.FlatSprite("LevelOpen", kOpenColour);
    ZorvaEngine::Sprite* locked = parts.FlatSprite("LevelLocked", kLockedColour);
    ZorvaEngine::Sprite* current = parts.FlatSprite("LevelCurrent", kCurrentColour);
    if (current == nullptr)
        return false;
    ZorvaEngine::Sprite* stars = parts.FlatSprite("ChestStars", kStarColour);
    ZorvaEngine::Sprite* wins = parts.FlatSprite("ChestWins", kOpenColour);
    return stars != nullptr && wins != nullptr &&
           MakeLevelButton(parts, Game::ChapterMapView::kButtonPath, open, locked, current) &&
           MakeLevelButton(parts, Game::ChapterMapView::kSpecialButtonPath, open, locked, current) &&
           MakeMarker(parts) && MakeChestBar(parts, wins, stars) && MakeRewardStrip(parts) &&
           MakeChapterMap(parts, 0, 5, 1, 1) && MakeChapterMap(parts, 1, 1, 0, -1);
}

bool MakeChapterComicsObjects(const Scripts& scripts, int32_t chapter, std::vector<Object*>& objects,
                              std::vector<Object*>& owners, std::string& error)
{
    std::vector<GameSettingsAsset> assets;
    MapParts parts(scripts, assets, error);
    std::vector<Game::ComicPage*> pages;
    for (int32_t page = 0; chapter == 0 && page < 2; ++page)
        if (Game::ComicPage* view = MakeComicPage(parts, page))
            pages.push_back(view);
    const bool made = error.empty() && MakeChapterComics(scripts, assets, error, chapter, pages);
    for (const GameSettingsAsset& entry : assets)
    {
        objects.push_back(entry.asset);
        if (entry.listed)
            owners.push_back(entry.asset);
    }
    return made;
}
