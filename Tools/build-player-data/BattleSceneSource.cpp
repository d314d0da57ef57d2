#include "Tools/build-player-data/BattleSceneSource.h"

#include "Tools/build-player-data/BoardSpritesSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/UI/Canvas.h"
#include "Modules/SpriteMask/Private/SpriteMask.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/UI/Canvas.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/MultiplierElement.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardBackdropStep.h"
#include "game/ui/battle/TutorialOverlayWindow.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/dev/BoardViewsShowcase.h"
#include "game/views/effects/EffectViews.h"
#include "game/views/pieces/BarView.h"
#include "game/views/pieces/MarkerViews.h"
#include "game/views/pieces/SpecialPieceView.h"
#include "game/views/pieces/TutorialHandView.h"
#include "game/views/steps/BonusStrikeStep.h"
#include "game/views/steps/LevelBonusStep.h"
#include "game/views/steps/MatchShapeStep.h"
#include "game/views/steps/SwapStep.h"
#include "game/views/steps/TutorialStep.h"
#include "game/views/units/CharacterViews.h"
#include "game/views/units/CounterUnitViews.h"
#include "game/views/units/StaticCellViews.h"
#include "packages/text/components/RGX_CanvasText.h"
#include "packages/ui/EventSystem/Raycasters/PhysicsRaycaster.h"
#include "packages/ui/Image.h"
#include "packages/ui/Slider.h"

#include <iterator>

std::string ElementPrefabPath(int32_t colourId)
{
    // The element id of a coloured piece is its class name and colour ("ColouredElement3").
    return std::string(Game::LevelBuilder::kElementPrefix) + Game::ColouredElement::StaticClass()->Name() +
           std::to_string(colourId);
}

std::string ElementPrefabPath(const char* className)
{
    return std::string(Game::LevelBuilder::kElementPrefix) + className;
}

void AddBattleSortingLayers(TagManager& tags)
{
    // The stored form: no user tags, the layers as they are, then the sorting layers in order.
    dynamic_array<core::string> userTags(kMemString);
    dynamic_array<core::string> layers(kMemString);
    for (uint32_t i = 0; i < TagManager::kLayerCount; ++i)
        layers.push_back(tags.LayerToName(i));
    // The tutorial overlay's hand switches between its two layers by name.
    layers[battle_scene::kTutorialOverlayLayer] = Game::TutorialOverlayWindow::kOverlayLayer;
    layers[battle_scene::kTutorialMapLayer] = Game::TutorialOverlayWindow::kMapLayer;
    dynamic_array<SortingLayerEntry> entries(kMemDynamicArray);
    uint32_t nextID = 1;
    for (const char* name : battle_scene::kSortingLayers)
    {
        SortingLayerEntry entry;
        entry.name = name;
        entry.uniqueID = std::string(name) == "Default" ? 0 : nextID++;
        entries.push_back(entry);
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(cache);
    write.Transfer(userTags, "tags");
    write.Transfer(layers, "layers");
    write.Transfer(entries, "m_SortingLayers");
    write.GetCachedWriter().FinishWriting();
    ReadObjectFromVector(tags, bytes, kNoTransferInstructionFlags);
}

std::string CellPrefabPath()
{
    // A cell of the level files names no prefab of its own: a new cell's.
    Game::BoardCell* cell = Tarvik::New<Game::BoardCell>();
    return cell->get_PrefabFolder()->ToUtf8() + "/" + cell->PrefabId->ToUtf8();
}

std::string BackdropPrefabPath()
{
    return Game::BoardBackdropStep::kBackdropKey;
}

std::string EnemyPrefabPath()
{
    return std::string(Game::LevelBuilder::kElementPrefix) + Game::ElementKind2::StaticClass()->Name();
}

std::string BarrierPrefabPath()
{
    return std::string(Game::LevelBuilder::kElementPrefix) + Game::ElementKind16::StaticClass()->Name();
}

std::string CounterPrefabPath()
{
    return std::string(Game::LevelBuilder::kElementPrefix) + Game::ElementKind10::StaticClass()->Name();
}

std::string ValueUnitPrefabPath()
{
    return std::string(Game::LevelBuilder::kElementPrefix) + Game::ElementKind8::StaticClass()->Name();
}

std::string BossPrefabPath()
{
    return std::string(Game::LevelBuilder::kElementPrefix) + Game::BossKind101::StaticClass()->Name();
}

std::string SpecialPiecePrefabPath()
{
    return std::string(Game::LevelBuilder::kElementPrefix) + Game::ElementKind9::StaticClass()->Name();
}

std::string SwapEffectPrefabPath()
{
    return Game::SwapStep::kSwapEffectKey;
}

std::string MatchEffectPrefabPath(bool large)
{
    return std::string(Game::MatchShapeStep::kEffectPrefix) +
           (large ? Game::MatchShapeStep::kLargeMatchEffect : Game::MatchShapeStep::kSmallMatchEffect);
}

std::string ThrowEffectPrefabPath()
{
    return Game::BonusStrikeStep::kThrowEffectKey;
}

std::string BonusTokenPrefabPath()
{
    return Game::LevelBonusStep::kTokenKey;
}

std::string MultiplierPrefabPath()
{
    return ElementPrefabPath(Game::MultiplierElement::StaticClass()->Name());
}

std::string TargetMarkerPrefabPath()
{
    return std::string(Game::BoardViewsShowcase::kMarkerFolder) + "/" +
           Tarvik::New<Game::TargetMarker>()->get_PrefabId()->ToUtf8();
}

std::string ProjectilePrefabPath()
{
    return std::string(Game::UnitView::kEffectsFolder) + "/" + Game::UnitView::kProjectileEffectName;
}

std::string HealthBarPrefabPath()
{
    return std::string(Game::UnitView::kAttachmentsFolder) + "/" + Game::UnitView::kHealthBarName;
}

namespace
{
namespace battle_art
{
// Swatches of 8 x 8 texels side by side; each sprite is a swatch's inner 4 x 4 texels, one unit wide, so that
// filtering never reaches the next swatch.
constexpr int32_t kSwatch = 8;
const uint8_t* const kSwatches[] = {battle_scene::kCellColour,
                                    battle_scene::kBackgroundColour,
                                    battle_scene::kInnerFrameColour,
                                    battle_scene::kOuterFrameColour,
                                    battle_scene::kBonusCarrierColour,
                                    battle_scene::kBarrierBodyColour,
                                    battle_scene::kBarrierCapColour,
                                    battle_scene::kCounterColours[0],
                                    battle_scene::kCounterColours[1],
                                    battle_scene::kValueUnitColour,
                                    battle_scene::kSwapEffectColour,
                                    battle_scene::kMatchEffectColours[0],
                                    battle_scene::kMatchEffectColours[1],
                                    battle_scene::kThrowEffectColour,
                                    battle_scene::kBonusTokenColour,
                                    battle_scene::kMultiplierColour,
                                    battle_scene::kTargetMarkerColour,
                                    battle_scene::kProjectileColour};
const char* const kSpritePaths[] = {"Board/Battle/Cell",       "Board/Battle/Background",   "Board/Battle/InnerFrame",
                                    "Board/Battle/OuterFrame", "Board/Battle/BonusCarrier", "Board/Battle/BarrierBody",
                                    "Board/Battle/BarrierCap", "Board/Battle/Counter0",     "Board/Battle/Counter1",
                                    "Board/Battle/ValueUnit",  "Board/Battle/SwapEffect",   "Board/Battle/MatchSmall",
                                    "Board/Battle/MatchLarge", "Board/Battle/ThrowEffect",  "Board/Battle/BonusToken",
                                    "Board/Battle/Multiplier", "Board/Battle/TargetMarker", "Board/Battle/Projectile"};
// The effects' swatches among them.
constexpr size_t kSwapEffectSprite = 10;
constexpr size_t kMatchEffectSprites[2] = {11, 12};
constexpr size_t kThrowEffectSprite = 13;
constexpr size_t kBonusTokenSprite = 14;
// The views no sample level reaches.
constexpr size_t kMultiplierSprite = 15;
constexpr size_t kTargetMarkerSprite = 16;
constexpr size_t kProjectileSprite = 17;
constexpr int32_t kSwatchCount = int32_t(std::size(kSwatches));
constexpr const char* kTexturePath = "Board/Battle/Swatches";
// The text package's alignment centred both ways.
constexpr int32_t kCentredLabel = 514;

bool MakeArt(std::vector<GameSettingsAsset>& assets, std::string& error)
{
    const int32_t width = kSwatch * kSwatchCount;
    std::vector<uint8_t> pixels(size_t(width) * kSwatch * 4);
    for (int32_t y = 0; y < kSwatch; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
            std::copy(kSwatches[x / kSwatch], kSwatches[x / kSwatch] + 3, p);
            p[3] = 255;
        }
    Texture2D* texture = TextureThroughPNG(pixels, width, kSwatch, "BattleSwatches.png");
    if (texture == nullptr)
    {
        error = "cannot encode or decode the battle's swatch texture";
        return false;
    }
    assets.push_back(GameSettingsAsset{kTexturePath, texture});
    for (int32_t i = 0; i < kSwatchCount; ++i)
    {
        const float inner = float(kSwatch) / 2;
        Sprite* sprite =
            Sprite::CreateSprite(texture, Rectf(float(i * kSwatch) + inner / 2, inner / 2, inner, inner),
                                 Vector2f(0.5f, 0.5f), inner, 0, Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
        const std::string path = kSpritePaths[i];
        sprite->SetName(path.substr(path.rfind('/') + 1).c_str());
        // The key that tells the sprites' render data apart: one made-up source asset for the swatches.
        SpriteRenderDataKey key;
        key.first.data[0] = 0x74746142u;
        key.first.data[1] = 0x735f656cu;
        key.first.data[2] = 0x63746177u;
        key.first.data[3] = 1;
        key.second = 21300000 + 2 * int64_t(i);
        sprite->SetRenderDataKey(key);
        assets.push_back(GameSettingsAsset{path, sprite});
    }
    return true;
}

// The battle's tag manager in the engine's slot while the prefabs are made: renderers take their sorting layers
// by name.
class BattleTagsInSlot
{
public:
    BattleTagsInSlot() : m_Tags(CreateObjectFromCode<TagManager>())
    {
        AddBattleSortingLayers(*m_Tags);
        m_Previous = GetManagerPtrFromContext(ManagerContext::kTagManager);
        SetManagerInSlot(ManagerContext::kTagManager, m_Tags);
    }
    ~BattleTagsInSlot()
    {
        SetManagerInSlot(ManagerContext::kTagManager, m_Previous);
        DestroyObjectHighLevel(m_Tags);
    }
    BattleTagsInSlot(const BattleTagsInSlot&) = delete;
    BattleTagsInSlot& operator=(const BattleTagsInSlot&) = delete;

private:
    TagManager* m_Tags;
    ::Object* m_Previous = nullptr;
};

// A prefab's parts as they are made: the root and everything under it, listed once it is complete.
class PrefabParts
{
public:
    PrefabParts(const std::string& path, std::vector<GameSettingsAsset>& assets, Material* material)
        : m_Path(path), m_Assets(assets), m_Material(material),
          m_Root(CreateGameObject(path.substr(path.rfind('/') + 1).c_str(), "Transform", nullptr))
    {
        m_Root.SetLayer(battle_scene::kBoardLayer);
        m_Parts.push_back(m_Root.QueryComponent<Transform>());
    }

    GameObject& Root() { return m_Root; }
    std::vector<Object*>& Parts() { return m_Parts; }

    // A child on the board layer at the local point.
    GameObject& Child(const char* name, float x, float y)
    {
        GameObject& child = CreateGameObject(name, "Transform", nullptr);
        child.SetLayer(battle_scene::kBoardLayer);
        Transform& transform = *child.QueryComponent<Transform>();
        transform.SetParent(m_Root.QueryComponent<Transform>());
        transform.SetLocalPosition(Vector3f(x, y, 0.0f));
        m_Parts.push_back(&child);
        m_Parts.push_back(&transform);
        return child;
    }

    // A flat sprite of the swatch, sliced to the size, on the sorting layer at the order.
    bool FlatSprite(GameObject& on, const char* spritePath, float width, float height, const char* layer, int32_t order,
                    std::string& error)
    {
        SceneSpriteLine line;
        line.resourcePath = spritePath;
        line.order = order;
        line.sliced = true;
        line.width = width;
        line.height = height;
        std::vector<Object*> preloaded;
        if (!AddSceneSprite(on, line, m_Assets, m_Material, m_Parts, preloaded, error))
            return false;
        static_cast<SpriteRenderer*>(m_Parts.back())->SetSortingLayerName(layer);
        return true;
    }

    // A sprite mask of the swatch's shape (a unit square) stretched to the size, drawn with its own material of the
    // mask shader; its range is every sorting layer.
    bool Mask(GameObject& on, const char* spritePath, const float (&size)[2], Shader* maskShader, std::string& error)
    {
        Sprite* sprite = nullptr;
        for (const GameSettingsAsset& entry : m_Assets)
            if (entry.resourcePath == spritePath)
                sprite = object_cast<Sprite>(entry.asset);
        auto* mask = sprite != nullptr && maskShader != nullptr
                         ? static_cast<SpriteMask*>(AddComponent(on, TypeOf<SpriteMask>(), nullptr, nullptr))
                         : nullptr;
        if (mask == nullptr)
        {
            error = std::string("cannot mask the board with \"") + spritePath + "\"";
            return false;
        }
        Material* material = Material::CreateMaterial(maskShader, 0);
        material->SetName(on.GetName());
        m_Assets.push_back(GameSettingsAsset{std::string(), material, false});
        mask->SetMaterialCount(1);
        mask->SetMaterial(material->GetInstanceID(), 0);
        mask->SetSprite(sprite->GetInstanceID());
        on.QueryComponent<Transform>()->SetLocalScale(Vector3f(size[0], size[1], 1.0f));
        m_Parts.push_back(mask);
        return true;
    }

    // The root's box collider, the side of an element's, through which presses reach the view; null with `error`.
    BoxCollider2D* Collider(std::string& error)
    {
        auto* box = static_cast<BoxCollider2D*>(AddComponent(m_Root, TypeOf<BoxCollider2D>(), nullptr, nullptr));
        if (box == nullptr)
        {
            error = "cannot add a box collider";
            return nullptr;
        }
        box->SetSize(Vector2f(battle_scene::kColliderSide, battle_scene::kColliderSide));
        m_Parts.push_back(box);
        return box;
    }

    // Lists the prefab: its root under the path, its parts unlisted after it.
    void List()
    {
        m_Assets.push_back(GameSettingsAsset{m_Path, &m_Root});
        for (Object* part : m_Parts)
            m_Assets.push_back(GameSettingsAsset{std::string(), part, false});
        m_Listed = true;
    }

    ~PrefabParts()
    {
        if (!m_Listed)
            DestroyObjectHighLevel(&m_Root);
    }

private:
    std::string m_Path;
    std::vector<GameSettingsAsset>& m_Assets;
    Material* m_Material;
    GameObject& m_Root;
    std::vector<Object*> m_Parts;
    bool m_Listed = false;
};

// The cell's view: a flat tile on the cells' layer.
bool MakeCellPrefab(MonoScript& viewScript, Material* material, std::vector<GameSettingsAsset>& assets,
                    std::string& error)
{
    PrefabParts prefab(CellPrefabPath(), assets, material);
    const float side = battle_scene::kCellSide;
    if (!prefab.FlatSprite(prefab.Root(), kSpritePaths[0], side, side, "Cells", 0, error) ||
        AddScript<Game::UnitView>(prefab.Root(), viewScript, prefab.Parts(), error) == nullptr)
        return false;
    prefab.List();
    return true;
}

// The backdrop's view: the frame's two parts and the background over them, on the backdrop's layer, around the
// board's centre as seen from where the backdrop's step puts the view (one row below the board's origin); and a
// sprite mask over the background, inside which alone the pieces show: a piece that enters from beyond the board
// is hidden until it passes under the frame's inner edge.
bool MakeBackdropPrefab(MonoScript& viewScript, Material* material, Shader* maskShader,
                        std::vector<GameSettingsAsset>& assets, std::string& error)
{
    PrefabParts prefab(BackdropPrefabPath(), assets, material);
    const float x = battle_scene::kBoardCentre[0], y = battle_scene::kBoardCentre[1] + 1.0f;
    struct Part
    {
        const char* name;
        const char* sprite;
        const float* size;
    };
    const Part parts[] = {{"OuterFrame", kSpritePaths[3], battle_scene::kOuterFrameSize},
                          {"InnerFrame", kSpritePaths[2], battle_scene::kInnerFrameSize},
                          {"Background", kSpritePaths[1], battle_scene::kBackgroundSize}};
    int32_t order = 0;
    for (const Part& part : parts)
        if (!prefab.FlatSprite(prefab.Child(part.name, x, y), part.sprite, part.size[0], part.size[1], "Backdrop",
                               order++, error))
            return false;
    if (!prefab.Mask(prefab.Child("BoardMask", x, y), kSpritePaths[1], battle_scene::kBackgroundSize, maskShader,
                     error) ||
        AddScript<Game::UnitView>(prefab.Root(), viewScript, prefab.Parts(), error) == nullptr)
        return false;
    prefab.List();
    return true;
}

// A piece without colour: its flat square on the pieces' layer, the box collider that presses hit and the
// element view.
bool MakePlainPiecePrefab(const char* className, const char* spritePath, MonoScript& viewScript, Material* material,
                          std::vector<GameSettingsAsset>& assets, std::string& error)
{
    PrefabParts prefab(ElementPrefabPath(className), assets, material);
    const float side = battle_scene::kPlainPieceSide;
    if (!prefab.FlatSprite(prefab.Root(), spritePath, side, side, "Default", 0, error))
        return false;
    if (prefab.Collider(error) == nullptr ||
        AddScript<Game::ElementView>(prefab.Root(), viewScript, prefab.Parts(), error) == nullptr)
        return false;
    prefab.List();
    return true;
}

ZorvaEngine::Color Colour(const uint8_t (&rgb)[3])
{
    return ZorvaEngine::Color(float(rgb[0]) / 255, float(rgb[1]) / 255, float(rgb[2]) / 255, 1);
}

// The level's enemy: the unit view on the root, the sample unit skeleton on a child, on the units' layer.
bool MakeEnemyPrefab(const std::vector<std::pair<int64_t, Object*>>& scripts, MonoScript& viewScript,
                     Shader* spriteShader, const std::string& content, SampleSkeleton& skeletons,
                     std::vector<GameSettingsAsset>& assets, std::string& error)
{
    MonoScript* skeletonScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonAnimation");
    if (skeletonScript == nullptr)
    {
        error = "no script Zorva.Kits.Skeletons.SkeletonAnimation for the enemy";
        return false;
    }
    std::vector<Object*> data;
    Zorva::Kits::Skeletons::SkeletonDataAsset* asset =
        skeletons.MakeAsset(content, "unit", spriteShader, scripts, data, error);
    if (asset == nullptr)
        return false;
    PrefabParts prefab(EnemyPrefabPath(), assets, nullptr);
    // The skeleton's data goes with the prefab's parts (loaded before it), owned by `skeletons`.
    prefab.Parts().insert(prefab.Parts().begin(), data.begin(), data.end());
    GameObject& body = prefab.Child("Skeleton", 0.0f, battle_scene::kUnitSkeletonY);
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(body, TypeOf<MeshRenderer>(), nullptr, nullptr));
    if (renderer == nullptr)
    {
        error = "cannot add the enemy's renderer";
        return false;
    }
    renderer->SetSortingLayerName("Units");
    prefab.Parts().push_back(renderer);
    auto* skeleton = AddScript<Zorva::Kits::Skeletons::SkeletonAnimation>(body, *skeletonScript, prefab.Parts(), error);
    if (skeleton == nullptr || AddScript<Game::UnitView>(prefab.Root(), viewScript, prefab.Parts(), error) == nullptr)
        return false;
    skeleton->skeletonDataAsset = asset;
    skeleton->AnimationName = Tarvik::String::New("base");
    skeleton->loop = true;
    prefab.List();
    return true;
}

// The spanning barrier: its view and box collider on the root, the body and the cap on children that the view
// lays out over the run's cells. Both looks serve a row and a column: the art is flat.
bool MakeBarrierPrefab(const std::vector<std::pair<int64_t, Object*>>& scripts, Material* material,
                       std::vector<GameSettingsAsset>& assets, std::string& error)
{
    MonoScript* script = FindScript(scripts, "Game.SpanningBarrierView");
    if (script == nullptr)
    {
        error = "no script Game.SpanningBarrierView for the barrier";
        return false;
    }
    PrefabParts prefab(BarrierPrefabPath(), assets, material);
    GameObject& body = prefab.Child("Body", 0.0f, 0.0f);
    if (!prefab.FlatSprite(body, kSpritePaths[5], 1.0f, 1.0f, "Units", 0, error))
        return false;
    auto* bodyRenderer = static_cast<SpriteRenderer*>(prefab.Parts().back());
    GameObject& cap = prefab.Child("Cap", 0.0f, 0.0f);
    const float side = battle_scene::kBarrierCapSide;
    if (!prefab.FlatSprite(cap, kSpritePaths[6], side, side, "Units", 1, error))
        return false;
    auto* capRenderer = static_cast<SpriteRenderer*>(prefab.Parts().back());
    BoxCollider2D* box = prefab.Collider(error);
    auto* view =
        box != nullptr ? AddScript<Game::SpanningBarrierView>(prefab.Root(), *script, prefab.Parts(), error) : nullptr;
    if (view == nullptr)
        return false;
    const auto looks = [](SpriteRenderer* renderer)
    {
        auto* both = Tarvik::Array<ZorvaEngine::Sprite*>::New(2);
        (*both)[0] = (*both)[1] = ScriptOf<ZorvaEngine::Sprite>(*renderer->GetSprite());
        return both;
    };
    view->spriteRenderer = ScriptOf<ZorvaEngine::SpriteRenderer>(*bodyRenderer);
    view->sprites = looks(bodyRenderer);
    view->capRenderer = ScriptOf<ZorvaEngine::SpriteRenderer>(*capRenderer);
    view->capSprites = looks(capRenderer);
    view->hitArea = ScriptOf<ZorvaEngine::Collider2D>(*box);
    prefab.List();
    return true;
}

// A sprite unit that shows a number: its flat square on the root, and its label, a canvas text of the text
// package on a world-space canvas under the root, sorted `labelAbove` over the square. The square's renderer,
// the label and its canvas; false with `error`.
struct LabelledSquare
{
    SpriteRenderer* square = nullptr;
    Zorva::Text::RGX_CanvasText* label = nullptr;
    UI::Canvas* canvas = nullptr;
};

// A label under the prefab's root: a canvas text of the text package filling a world-space canvas of its own
// (square, the counter's size), centred, in the colour, drawn on the sorting layer at the order. The label and
// its canvas go to `made`; false with `error`.
bool MakeLabel(PrefabParts& prefab, MonoScript& textScript, const char* layer, int32_t order, float fontSize,
               const uint8_t (&colour)[3], LabelledSquare& made, std::string& error)
{
    GameObject& canvasObject = CreateGameObject("LabelCanvas", "RectTransform", nullptr);
    canvasObject.SetLayer(battle_scene::kBoardLayer);
    auto& canvasRect = static_cast<UI::RectTransform&>(*canvasObject.QueryComponent<Transform>());
    canvasRect.SetParent(prefab.Root().QueryComponent<Transform>());
    canvasRect.SetSizeDelta(Vector2f(battle_scene::kCounterCanvasSize, battle_scene::kCounterCanvasSize));
    canvasRect.SetLocalScale(Vector3f(battle_scene::kCounterCanvasScale, battle_scene::kCounterCanvasScale, 1.0f));
    prefab.Parts().push_back(&canvasObject);
    prefab.Parts().push_back(&canvasRect);
    made.canvas = static_cast<UI::Canvas*>(AddComponent(canvasObject, TypeOf<UI::Canvas>(), nullptr, nullptr));
    if (made.canvas == nullptr)
    {
        error = "cannot add the label's canvas";
        return false;
    }
    made.canvas->SetRenderMode(UI::kRenderModeWorldSpace);
    made.canvas->SetSortingLayerID(int32_t(GetTagManagerPtr()->GetSortingLayerIDFromName(layer)));
    made.canvas->SetSortingOrder(order);
    prefab.Parts().push_back(made.canvas);
    GameObject& labelObject = CreateGameObject("Label", "RectTransform", nullptr);
    labelObject.SetLayer(battle_scene::kBoardLayer);
    auto& labelRect = static_cast<UI::RectTransform&>(*labelObject.QueryComponent<Transform>());
    labelRect.SetParent(&canvasRect);
    labelRect.SetAnchorMin(Vector2f(0, 0));
    labelRect.SetAnchorMax(Vector2f(1, 1));
    labelRect.SetAnchoredPosition(Vector2f(0, 0));
    labelRect.SetSizeDelta(Vector2f(0, 0));
    labelRect.SetLocalScale(Vector3f(1, 1, 1));
    prefab.Parts().push_back(&labelObject);
    prefab.Parts().push_back(&labelRect);
    Component* textRenderer = AddComponent(labelObject, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
    if (textRenderer == nullptr)
    {
        error = "cannot add the label's renderer";
        return false;
    }
    prefab.Parts().push_back(textRenderer);
    made.label = AddScript<Zorva::Text::RGX_CanvasText>(labelObject, textScript, prefab.Parts(), error);
    if (made.label == nullptr)
        return false;
    made.label->m_text = Tarvik::String::New("");
    made.label->m_fontSize = made.label->m_fontSizeBase = fontSize;
    made.label->m_textAlignment = kCentredLabel;
    made.label->m_fontColor = Colour(colour);
    made.label->m_fontColor32 = ZorvaEngine::Color32(colour[0], colour[1], colour[2], 255);
    made.label->set_raycastTarget(false);
    return true;
}

bool MakeLabelledSquare(PrefabParts& prefab, MonoScript& textScript, const char* spritePath, int32_t labelAbove,
                        LabelledSquare& made, std::string& error)
{
    const float side = battle_scene::kCounterSide;
    if (!prefab.FlatSprite(prefab.Root(), spritePath, side, side, "Units", 0, error))
        return false;
    made.square = static_cast<SpriteRenderer*>(prefab.Parts().back());
    const uint8_t white[3] = {255, 255, 255};
    return MakeLabel(prefab, textScript, "Units", labelAbove, battle_scene::kCounterFontSize, white, made, error);
}

// A labelled sprite unit under its prefab path: its view on the square, which shows the first of its looks (the
// swatches from `firstLook` on, as the art lists them), with the label, its canvas sorted `labelAbove` the
// unit, and the renderer.
template <class View>
bool MakeLabelledUnitPrefab(const std::vector<std::pair<int64_t, Object*>>& scripts, Material* material,
                            const std::string& path, size_t firstLook, int32_t looks, int32_t labelAbove,
                            std::vector<GameSettingsAsset>& assets, std::string& error)
{
    const std::string name = std::string("Game.") + View::StaticClass()->Name();
    MonoScript* script = FindScript(scripts, name.c_str());
    MonoScript* textScript = FindScript(scripts, "Zorva.Text.RGX_CanvasText");
    if (script == nullptr || textScript == nullptr)
    {
        error = "no script " + name + " or Zorva.Text.RGX_CanvasText for " + path;
        return false;
    }
    PrefabParts prefab(path, assets, material);
    LabelledSquare made;
    if (!MakeLabelledSquare(prefab, *textScript, kSpritePaths[firstLook], labelAbove, made, error))
        return false;
    auto* sprites = Tarvik::Array<ZorvaEngine::Sprite*>::New(looks);
    for (const GameSettingsAsset& listed : assets)
        for (int32_t look = 0; look < looks; ++look)
            if (listed.resourcePath == kSpritePaths[firstLook + size_t(look)] && listed.asset->Is<Sprite>())
                (*sprites)[look] = ScriptOf<ZorvaEngine::Sprite>(*listed.asset);
    auto* view = AddScript<View>(prefab.Root(), *script, prefab.Parts(), error);
    if (view == nullptr)
        return false;
    view->label = made.label;
    view->labelCanvas = ScriptOf<ZorvaEngine::Canvas>(*made.canvas);
    view->spriteRenderer = ScriptOf<ZorvaEngine::SpriteRenderer>(*made.square);
    view->sprites = sprites;
    prefab.List();
    return true;
}

// The swap's effect: the element view that the swap step places and turns on the root, the bar on a child.
bool MakeSwapEffectPrefab(MonoScript& elementScript, Material* material, std::vector<GameSettingsAsset>& assets,
                          std::string& error)
{
    PrefabParts prefab(SwapEffectPrefabPath(), assets, material);
    if (!prefab.FlatSprite(prefab.Child("Bar", 0.0f, 0.0f), kSpritePaths[kSwapEffectSprite],
                           battle_scene::kSwapBarSize[0], battle_scene::kSwapBarSize[1], "Effects", 0, error) ||
        AddScript<Game::ElementView>(prefab.Root(), elementScript, prefab.Parts(), error) == nullptr)
        return false;
    prefab.List();
    return true;
}

// A square frame of four bars around the view's cell, in the swatch's colour: a match's or a throw's effect.
bool MakeFramedEffectPrefab(const std::string& path, size_t sprite, MonoScript& viewScript, Material* material,
                            std::vector<GameSettingsAsset>& assets, std::string& error)
{
    PrefabParts prefab(path, assets, material);
    const float side = battle_scene::kEffectFrameSide, edge = battle_scene::kEffectFrameEdge;
    const float off = (side - edge) / 2;
    struct Bar
    {
        const char* name;
        float x, y, width, height;
    };
    for (const Bar& bar : {Bar{"Top", 0.0f, off, side, edge}, Bar{"Bottom", 0.0f, -off, side, edge},
                           Bar{"Left", -off, 0.0f, edge, side}, Bar{"Right", off, 0.0f, edge, side}})
        if (!prefab.FlatSprite(prefab.Child(bar.name, bar.x, bar.y), kSpritePaths[sprite], bar.width, bar.height,
                               "Effects", 0, error))
            return false;
    if (AddScript<Game::UnitView>(prefab.Root(), viewScript, prefab.Parts(), error) == nullptr)
        return false;
    prefab.List();
    return true;
}

// The closing bonus's token: the element view that the bonus step places and moves on the root, its square on a
// child.
bool MakeBonusTokenPrefab(MonoScript& elementScript, Material* material, std::vector<GameSettingsAsset>& assets,
                          std::string& error)
{
    PrefabParts prefab(BonusTokenPrefabPath(), assets, material);
    const float side = battle_scene::kBonusTokenSide;
    if (!prefab.FlatSprite(prefab.Child("Token", 0.0f, 0.0f), kSpritePaths[kBonusTokenSprite], side, side, "Effects", 0,
                           error) ||
        AddScript<Game::ElementView>(prefab.Root(), elementScript, prefab.Parts(), error) == nullptr)
        return false;
    prefab.List();
    return true;
}

// The aim's target marker: the marker view on the root, which turns its own renderer on and off, over the cell
// on the board items' layer.
bool MakeTargetMarkerPrefab(MonoScript& markerScript, Material* material, std::vector<GameSettingsAsset>& assets,
                            std::string& error)
{
    PrefabParts prefab(TargetMarkerPrefabPath(), assets, material);
    const float side = battle_scene::kTargetMarkerSide;
    if (!prefab.FlatSprite(prefab.Root(), kSpritePaths[kTargetMarkerSprite], side, side, "BoardItems", 0, error))
        return false;
    auto* renderer = static_cast<SpriteRenderer*>(prefab.Parts().back());
    auto* marker = AddScript<Game::MarkerView>(prefab.Root(), markerScript, prefab.Parts(), error);
    if (marker == nullptr)
        return false;
    marker->sortingRenderer = ScriptOf<ZorvaEngine::SpriteRenderer>(*renderer);
    prefab.List();
    return true;
}

// The unit projectile: the flying effect on the root, its square on a child.
bool MakeProjectilePrefab(MonoScript& flightScript, Material* material, std::vector<GameSettingsAsset>& assets,
                          std::string& error)
{
    PrefabParts prefab(ProjectilePrefabPath(), assets, material);
    const float side = battle_scene::kProjectileSide;
    if (!prefab.FlatSprite(prefab.Child("Shot", 0.0f, 0.0f), kSpritePaths[kProjectileSprite], side, side, "Effects", 0,
                           error) ||
        AddScript<Game::FlyingEffectView>(prefab.Root(), flightScript, prefab.Parts(), error) == nullptr)
        return false;
    prefab.List();
    return true;
}

// The views that no sample level reaches, which the board-views scene shows.
bool MakeUnreachedViewPrefabs(const std::vector<std::pair<int64_t, Object*>>& scripts, MonoScript& elementScript,
                              Material* material, std::vector<GameSettingsAsset>& assets, std::string& error)
{
    MonoScript* markerScript = FindScript(scripts, "Game.MarkerView");
    MonoScript* flightScript = FindScript(scripts, "Game.FlyingEffectView");
    if (markerScript == nullptr || flightScript == nullptr)
    {
        error = "no script Game.MarkerView or Game.FlyingEffectView for the marker and the projectile";
        return false;
    }
    return MakePlainPiecePrefab(Game::MultiplierElement::StaticClass()->Name(), kSpritePaths[kMultiplierSprite],
                                elementScript, material, assets, error) &&
           MakeTargetMarkerPrefab(*markerScript, material, assets, error) &&
           MakeProjectilePrefab(*flightScript, material, assets, error);
}

bool MakeBoardEffectPrefabs(MonoScript& viewScript, MonoScript& elementScript, Material* material,
                            std::vector<GameSettingsAsset>& assets, std::string& error)
{
    return MakeSwapEffectPrefab(elementScript, material, assets, error) &&
           MakeFramedEffectPrefab(MatchEffectPrefabPath(false), kMatchEffectSprites[0], viewScript, material, assets,
                                  error) &&
           MakeFramedEffectPrefab(MatchEffectPrefabPath(true), kMatchEffectSprites[1], viewScript, material, assets,
                                  error) &&
           MakeFramedEffectPrefab(ThrowEffectPrefabPath(), kThrowEffectSprite, viewScript, material, assets, error) &&
           MakeBonusTokenPrefab(elementScript, material, assets, error);
}

// The special piece: its view and box collider on the root; the look, a numbered sprite view over the six
// round pieces that the view's set-up (the piece's colour) chooses from, and the mark over it on children.
bool MakeSpecialPiecePrefab(const std::vector<std::pair<int64_t, Object*>>& scripts, Material* material,
                            std::vector<GameSettingsAsset>& assets, std::string& error)
{
    MonoScript* viewScript = FindScript(scripts, "Game.SpecialPieceView");
    MonoScript* lookScript = FindScript(scripts, "Game.CounterSpriteView");
    if (viewScript == nullptr || lookScript == nullptr)
    {
        error = "no script Game.SpecialPieceView or Game.CounterSpriteView for the special piece";
        return false;
    }
    PrefabParts prefab(SpecialPiecePrefabPath(), assets, material);
    GameObject& look = prefab.Child("Look", 0.0f, 0.0f);
    SceneSpriteLine first;
    first.resourcePath = "Board/Pieces/Piece0";
    std::vector<Object*> preloaded;
    if (!AddSceneSprite(look, first, assets, material, prefab.Parts(), preloaded, error))
        return false;
    auto* lookRenderer = static_cast<SpriteRenderer*>(prefab.Parts().back());
    const float side = battle_scene::kSpecialMarkSide;
    if (!prefab.FlatSprite(prefab.Child("Mark", 0.0f, 0.0f), kSpritePaths[4], side, side, "Default", 1, error) ||
        prefab.Collider(error) == nullptr)
        return false;
    auto* colours = AddScript<Game::CounterSpriteView>(look, *lookScript, prefab.Parts(), error);
    auto* view = colours != nullptr
                     ? AddScript<Game::SpecialPieceView>(prefab.Root(), *viewScript, prefab.Parts(), error)
                     : nullptr;
    if (view == nullptr)
        return false;
    colours->spriteRenderer = ScriptOf<ZorvaEngine::SpriteRenderer>(*lookRenderer);
    colours->sprites = Tarvik::Array<ZorvaEngine::Sprite*>::New(kBoardPieceColours);
    for (const GameSettingsAsset& listed : assets)
        for (int32_t colour = 0; colour < kBoardPieceColours; ++colour)
            if (listed.resourcePath == "Board/Pieces/Piece" + std::to_string(colour) && listed.asset->Is<Sprite>())
                (*colours->sprites)[colour] = ScriptOf<ZorvaEngine::Sprite>(*listed.asset);
    view->colourSprite = colours;
    prefab.List();
    return true;
}

// A number popup under its key: its view on the root, which the popup's owner places, and its text in a label
// over it on the effects' layer; a lifetime of 0 leaves the handing back to the owner.
bool MakeNumberPopupPrefab(const std::vector<std::pair<int64_t, Object*>>& scripts, const char* key,
                           const uint8_t (&colour)[3], float lifetime, std::vector<GameSettingsAsset>& assets,
                           std::string& error)
{
    MonoScript* viewScript = FindScript(scripts, "Game.NumberPopupView");
    MonoScript* textScript = FindScript(scripts, "Zorva.Text.RGX_CanvasText");
    if (viewScript == nullptr || textScript == nullptr)
    {
        error = std::string("no script Game.NumberPopupView or Zorva.Text.RGX_CanvasText for ") + key;
        return false;
    }
    PrefabParts prefab(key, assets, nullptr);
    LabelledSquare made;
    if (!MakeLabel(prefab, *textScript, "Effects", 0, battle_scene::kPopupFontSize, colour, made, error))
        return false;
    // Above the point it is placed at, so that a bar's number stands over the bar.
    static_cast<UI::RectTransform&>(*made.canvas->GetGameObject().QueryComponent<Transform>())
        .SetAnchoredPosition(Vector2f(0.0f, battle_scene::kPopupRaise));
    auto* view = AddScript<Game::NumberPopupView>(prefab.Root(), *viewScript, prefab.Parts(), error);
    if (view == nullptr)
        return false;
    view->text = made.label;
    view->lifetime = lifetime;
    prefab.List();
    return true;
}

bool MakeNumberPopupPrefabs(const std::vector<std::pair<int64_t, Object*>>& scripts,
                            std::vector<GameSettingsAsset>& assets, std::string& error)
{
    using namespace battle_scene;
    return MakeNumberPopupPrefab(scripts, Game::NumberPopupView::kKey, kDamageNumberColours[0], kPopupSeconds, assets,
                                 error) &&
           MakeNumberPopupPrefab(scripts, Game::NumberPopupView::kAltKey, kDamageNumberColours[1], kPopupSeconds,
                                 assets, error) &&
           MakeNumberPopupPrefab(scripts, Game::CounterUnitView::kPopupPath, kGainPopupColour, kPopupSeconds, assets,
                                 error) &&
           MakeNumberPopupPrefab(scripts, Game::ValueUnitView::kPopupPath, kGainPopupColour, 0.0f, assets, error);
}

// A unit's health bar: a world-space canvas on the attachments' layer holding the slider, its frame stretched
// over it and the fill inside the fill area, inset in the frame. A bar that its owner places at run time has the
// bar view on a plain transform above the canvas, whose rectangle would put its own anchored position in place
// of any local position given to it; a bar that its prefab places (`ownCanvas`) is the canvas itself, so that
// its owner finds the canvas on the bar's object and sorts it with itself. The bar's objects go to `parts`, its
// root's transform first; null with `error` (the root, when made, is the caller's to destroy through `root`).
Game::BarView* MakeHealthBar(const std::vector<std::pair<int64_t, Object*>>& scripts, bool ownCanvas, GameObject*& root,
                             std::vector<Object*>& parts, std::string& error)
{
    MonoScript* barScript = FindScript(scripts, "Game.BarView");
    MonoScript* sliderScript = FindScript(scripts, "ZorvaEngine.UI.Slider");
    MonoScript* imageScript = FindScript(scripts, "ZorvaEngine.UI.Image");
    root = nullptr;
    if (barScript == nullptr || sliderScript == nullptr || imageScript == nullptr)
    {
        error = "no script Game.BarView, ZorvaEngine.UI.Slider or ZorvaEngine.UI.Image for the health bar";
        return nullptr;
    }
    root = &CreateGameObject(Game::UnitView::kHealthBarName, ownCanvas ? "RectTransform" : "Transform", nullptr);
    root->SetLayer(battle_scene::kBoardLayer);
    parts.push_back(root->QueryComponent<Transform>());
    auto rectOf = [](GameObject& object) -> UI::RectTransform&
    { return static_cast<UI::RectTransform&>(*object.QueryComponent<Transform>()); };
    GameObject& canvasObject = ownCanvas ? *root : CreateGameObject("Canvas", "RectTransform", nullptr);
    UI::RectTransform& canvasRect = rectOf(canvasObject);
    if (!ownCanvas)
    {
        canvasObject.SetLayer(battle_scene::kBoardLayer);
        canvasRect.SetParent(root->QueryComponent<Transform>());
        parts.push_back(&canvasObject);
        parts.push_back(&canvasRect);
    }
    canvasRect.SetSizeDelta(Vector2f(battle_scene::kBarSize[0], battle_scene::kBarSize[1]));
    canvasRect.SetLocalScale(Vector3f(battle_scene::kBarScale, battle_scene::kBarScale, 1.0f));
    // A child stretched over its parent, less the inset on every side.
    auto stretched = [&](const char* name, GameObject& parent, float inset) -> GameObject&
    {
        GameObject& child = CreateGameObject(name, "RectTransform", nullptr);
        child.SetLayer(battle_scene::kBoardLayer);
        UI::RectTransform& rect = rectOf(child);
        rect.SetParent(parent.QueryComponent<Transform>());
        rect.SetAnchorMin(Vector2f(0, 0));
        rect.SetAnchorMax(Vector2f(1, 1));
        rect.SetAnchoredPosition(Vector2f(0, 0));
        rect.SetSizeDelta(Vector2f(-2 * inset, -2 * inset));
        rect.SetLocalScale(Vector3f(1, 1, 1));
        parts.push_back(&child);
        parts.push_back(&rect);
        return child;
    };
    auto image = [&](GameObject& on, const uint8_t(&colour)[3]) -> ZorvaEngine::UI::Image*
    {
        Component* renderer = AddComponent(on, TypeOf<UI::CanvasRenderer>(), nullptr, nullptr);
        if (renderer == nullptr)
            return nullptr;
        parts.push_back(renderer);
        auto* made = AddScript<ZorvaEngine::UI::Image>(on, *imageScript, parts, error);
        if (made != nullptr)
        {
            made->m_Color = Colour(colour);
            made->m_RaycastTarget = false;
        }
        return made;
    };
    auto* canvas = static_cast<UI::Canvas*>(AddComponent(canvasObject, TypeOf<UI::Canvas>(), nullptr, nullptr));
    bool ok = canvas != nullptr;
    if (ok)
    {
        canvas->SetRenderMode(UI::kRenderModeWorldSpace);
        const TagManager& tags = *GetTagManagerPtr();
        canvas->SetSortingLayerID(int32_t(tags.GetSortingLayerIDFromName("Attachments")));
        parts.push_back(canvas);
    }
    GameObject& frameObject = stretched("Frame", canvasObject, 0.0f);
    GameObject& area = stretched("FillArea", canvasObject, battle_scene::kBarInset);
    GameObject& fillObject = stretched("Fill", area, 0.0f);
    ZorvaEngine::UI::Image* frame = ok ? image(frameObject, battle_scene::kBarFrameColour) : nullptr;
    ZorvaEngine::UI::Image* fill = frame != nullptr ? image(fillObject, battle_scene::kBarFillColour) : nullptr;
    auto* slider =
        fill != nullptr ? AddScript<ZorvaEngine::UI::Slider>(canvasObject, *sliderScript, parts, error) : nullptr;
    auto* bar = slider != nullptr ? AddScript<Game::BarView>(*root, *barScript, parts, error) : nullptr;
    if (bar == nullptr)
    {
        if (error.empty())
            error = "cannot make the health bar's canvas, images or slider";
        return nullptr;
    }
    slider->m_FillRect = ScriptOf<ZorvaEngine::RectTransform>(rectOf(fillObject));
    slider->m_Interactable = false;
    slider->m_Transition = ZorvaEngine::UI::Selectable::Transition::None;
    slider->m_Value = 1.0f;
    bar->slider = slider;
    bar->frameImage = frame;
    bar->fillImage = fill;
    return bar;
}

// The health bar that units attach on their first hit.
bool MakeHealthBarPrefab(const std::vector<std::pair<int64_t, Object*>>& scripts,
                         std::vector<GameSettingsAsset>& assets, std::string& error)
{
    GameObject* root = nullptr;
    std::vector<Object*> parts;
    if (MakeHealthBar(scripts, false, root, parts, error) == nullptr)
    {
        if (root != nullptr)
            DestroyObjectHighLevel(root);
        return false;
    }
    assets.push_back(GameSettingsAsset{HealthBarPrefabPath(), root});
    for (Object* part : parts)
        assets.push_back(GameSettingsAsset{std::string(), part, false});
    return true;
}

// The 2 x 2 boss: its multi-cell view on the root, which stands on the boss's own cell, the upper right of its
// four; the boss skeleton and the bar its prefab carries stand over the middle of the four cells.
bool MakeBossPrefab(const std::vector<std::pair<int64_t, Object*>>& scripts, Shader* spriteShader,
                    const std::string& content, SampleSkeleton& skeletons, std::vector<GameSettingsAsset>& assets,
                    std::string& error)
{
    MonoScript* skeletonScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonAnimation");
    MonoScript* viewScript = FindScript(scripts, "Game.PlainMultiCellView");
    if (skeletonScript == nullptr || viewScript == nullptr)
    {
        error = "no script Zorva.Kits.Skeletons.SkeletonAnimation or Game.PlainMultiCellView for the boss";
        return false;
    }
    std::vector<Object*> data;
    Zorva::Kits::Skeletons::SkeletonDataAsset* asset =
        skeletons.MakeAsset(content, "boss", spriteShader, scripts, data, error);
    if (asset == nullptr)
        return false;
    PrefabParts prefab(BossPrefabPath(), assets, nullptr);
    prefab.Parts().insert(prefab.Parts().begin(), data.begin(), data.end());
    const float x = battle_scene::kBossCentre[0], y = battle_scene::kBossCentre[1];
    GameObject& body = prefab.Child("Skeleton", x, y + battle_scene::kBossSkeletonY);
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(body, TypeOf<MeshRenderer>(), nullptr, nullptr));
    if (renderer == nullptr)
    {
        error = "cannot add the boss's renderer";
        return false;
    }
    renderer->SetSortingLayerName("Units");
    prefab.Parts().push_back(renderer);
    auto* skeleton = AddScript<Zorva::Kits::Skeletons::SkeletonAnimation>(body, *skeletonScript, prefab.Parts(), error);
    if (skeleton == nullptr)
        return false;
    skeleton->skeletonDataAsset = asset;
    skeleton->AnimationName = Tarvik::String::New(Game::CharacterNames::kIdle);
    skeleton->loop = true;
    GameObject* barRoot = nullptr;
    Game::BarView* bar = MakeHealthBar(scripts, true, barRoot, prefab.Parts(), error);
    if (barRoot != nullptr)
    {
        // The canvas's rectangle places it: its anchored position, in the root's plain transform.
        auto& barRect = static_cast<UI::RectTransform&>(*barRoot->QueryComponent<Transform>());
        barRect.SetParent(prefab.Root().QueryComponent<Transform>());
        barRect.SetAnchoredPosition(Vector2f(x, y + battle_scene::kBossBarY));
        prefab.Parts().push_back(barRoot);
    }
    auto* view = bar != nullptr ? AddScript<Game::PlainMultiCellView>(prefab.Root(), *viewScript, prefab.Parts(), error)
                                : nullptr;
    if (view == nullptr)
        return false;
    view->healthBarView = bar;
    prefab.List();
    return true;
}

// The tutorial's looks on its sorting layer: the shade over a cell that the current tutorial step does not
// name, the frame around a cell it highlights and the hand, drawn over both, that pulses or swipes over one.
bool MakeTutorialPrefabs(const std::vector<std::pair<int64_t, Object*>>& scripts, MonoScript& viewScript,
                         Material* material, std::vector<GameSettingsAsset>& assets, std::string& error)
{
    const char* layer = Game::TutorialStep::kSortingLayer;
    {
        PrefabParts shade(Game::TutorialStep::kShadePath, assets, material);
        if (!shade.FlatSprite(shade.Root(), kSpritePaths[0], 1.0f, 1.0f, layer, 0, error))
            return false;
        static_cast<SpriteRenderer*>(shade.Parts().back())->SetColor(ColorRGBAf(0, 0, 0, battle_scene::kShadeAlpha));
        if (AddScript<Game::UnitView>(shade.Root(), viewScript, shade.Parts(), error) == nullptr)
            return false;
        shade.List();
    }
    {
        // Four bars along the cell's edges: the lifted piece between them stays uncovered.
        PrefabParts frame(Game::TutorialStep::kFramePath, assets, material);
        const float edge = battle_scene::kFrameEdge, half = 0.5f - edge / 2;
        const struct
        {
            const char* name;
            float x, y, width, height;
        } bars[] = {{"Top", 0, half, 1, edge},
                    {"Bottom", 0, -half, 1, edge},
                    {"Left", -half, 0, edge, 1},
                    {"Right", half, 0, edge, 1}};
        for (const auto& bar : bars)
            if (!frame.FlatSprite(frame.Child(bar.name, bar.x, bar.y), kSpritePaths[2], bar.width, bar.height, layer, 1,
                                  error))
                return false;
        if (AddScript<Game::UnitView>(frame.Root(), viewScript, frame.Parts(), error) == nullptr)
            return false;
        frame.List();
    }
    MonoScript* handScript = FindScript(scripts, "Game.TutorialHandView");
    if (handScript == nullptr)
    {
        error = "no script Game.TutorialHandView for the tutorial's hand";
        return false;
    }
    PrefabParts hand(Game::TutorialStep::kHandPath, assets, material);
    // At the root: the step places the hand, which moves away from its rest and back.
    GameObject& finger = hand.Child("Hand", 0.0f, 0.0f);
    if (!hand.FlatSprite(finger, kSpritePaths[4], battle_scene::kHandSide, battle_scene::kHandSide, layer, 3, error))
        return false;
    const uint8_t* skin = battle_scene::kHandColour;
    static_cast<SpriteRenderer*>(hand.Parts().back())
        ->SetColor(ColorRGBAf(float(skin[0]) / 255, float(skin[1]) / 255, float(skin[2]) / 255, 1));
    auto* view = AddScript<Game::TutorialHandView>(hand.Root(), *handScript, hand.Parts(), error);
    if (view == nullptr || AddScript<Game::UnitView>(hand.Root(), viewScript, hand.Parts(), error) == nullptr)
        return false;
    view->hand = ScriptOf<ZorvaEngine::Transform>(*finger.QueryComponent<Transform>());
    hand.List();
    return true;
}
} // namespace battle_art
} // namespace

namespace
{
namespace battle_art
{
// The six piece colours: each the element view over the shared element skeleton in the colour's skin, the box
// collider that presses hit on the root. The skeleton's page is the board sheet, whose pieces its regions name,
// so a piece looks as its sprite does; its material's shader draws it only inside the board's mask. The skeleton
// starts frozen and disabled in its setup pose: it does frame work only while a clip plays, which every clip
// request wakes it for.
bool MakeElementPrefabs(const std::vector<std::pair<int64_t, Object*>>& scripts, Material* spritesDefault,
                        Shader* pieceShader, const std::string& content, SampleSkeleton& skeletons,
                        std::vector<GameSettingsAsset>& assets, std::string& error)
{
    MonoScript* viewScript = FindScript(scripts, "Game.ElementView");
    MonoScript* skeletonScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonAnimation");
    if (viewScript == nullptr || skeletonScript == nullptr)
    {
        error = "no script Game.ElementView or Zorva.Kits.Skeletons.SkeletonAnimation for the element prefabs";
        return false;
    }
    Texture2D* sheet = nullptr;
    for (const GameSettingsAsset& entry : assets)
        if (entry.resourcePath == "Board/BoardSheet")
            sheet = dynamic_cast<Texture2D*>(entry.asset);
    if (sheet == nullptr)
    {
        error = "no board sheet for the element skeleton";
        return false;
    }
    std::vector<Object*> data;
    Zorva::Kits::Skeletons::SkeletonDataAsset* asset =
        skeletons.MakeAsset(content, "element", pieceShader, scripts, data, error, sheet);
    if (asset == nullptr)
        return false;
    // One data asset for all six, written once before the first prefab, owned by `skeletons`.
    for (Object* part : data)
        assets.push_back(GameSettingsAsset{std::string(), part, false});
    for (int32_t colour = 1; colour <= kBoardPieceColours; ++colour)
    {
        PrefabParts prefab(ElementPrefabPath(colour), assets, spritesDefault);
        GameObject& body = prefab.Child("Skeleton", 0.0f, 0.0f);
        Component* filter = AddComponent(body, TypeOf<MeshFilter>(), nullptr, nullptr);
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(body, TypeOf<MeshRenderer>(), nullptr, nullptr));
        if (filter == nullptr || renderer == nullptr)
        {
            error = "cannot add the element skeleton's mesh filter and renderer";
            return false;
        }
        renderer->SetSortingLayerName(Game::ElementView::kNormalSortingLayer);
        prefab.Parts().push_back(filter);
        prefab.Parts().push_back(renderer);
        auto* skeleton =
            AddScript<Zorva::Kits::Skeletons::SkeletonAnimation>(body, *skeletonScript, prefab.Parts(), error);
        if (skeleton == nullptr)
            return false;
        static_cast<MonoBehaviour*>(prefab.Parts().back())->SetEnabled(false);
        skeleton->skeletonDataAsset = asset;
        skeleton->initialSkinName = Tarvik::String::New("colour" + std::to_string(colour));
        skeleton->loop = false;
        skeleton->freeze = true;
        auto* view = prefab.Collider(error) != nullptr
                         ? AddScript<Game::ElementView>(prefab.Root(), *viewScript, prefab.Parts(), error)
                         : nullptr;
        if (view == nullptr)
        {
            error += " on the element prefab " + ElementPrefabPath(colour);
            return false;
        }
        view->AutoUnfreeze = true;
        prefab.List();
    }
    return true;
}
} // namespace battle_art
} // namespace

bool MakeBattlePrefabs(const std::vector<std::pair<int64_t, Object*>>& scripts, Material* spritesDefault,
                       const BattleShaders& shaders, const std::string& content, SampleSkeleton& skeletons,
                       std::vector<GameSettingsAsset>& assets, std::string& error)
{
    Shader* const spriteShader = shaders.sprite;
    const battle_art::BattleTagsInSlot tags;
    if (!battle_art::MakeElementPrefabs(scripts, spritesDefault, shaders.insideMask, content, skeletons, assets,
                                        error) ||
        !battle_art::MakeArt(assets, error))
        return false;
    MonoScript* viewScript = FindScript(scripts, "Game.UnitView");
    if (viewScript == nullptr)
    {
        error = "no script Game.UnitView for the cell and backdrop prefabs";
        return false;
    }
    MonoScript* elementScript = FindScript(scripts, "Game.ElementView");
    const bool made =
        battle_art::MakeCellPrefab(*viewScript, spritesDefault, assets, error) &&
        battle_art::MakeBackdropPrefab(*viewScript, spritesDefault, shaders.mask, assets, error) &&
        battle_art::MakePlainPiecePrefab(Game::BonusCarrier::StaticClass()->Name(), battle_art::kSpritePaths[4],
                                         *elementScript, spritesDefault, assets, error) &&
        battle_art::MakeEnemyPrefab(scripts, *viewScript, spriteShader, content, skeletons, assets, error) &&
        battle_art::MakeHealthBarPrefab(scripts, assets, error) &&
        battle_art::MakeBossPrefab(scripts, spriteShader, content, skeletons, assets, error) &&
        battle_art::MakeBarrierPrefab(scripts, spritesDefault, assets, error) &&
        // The counter: its two looks the two swatches, the hits it has left in its label; the value unit: one
        // look, the value it pays in its label.
        battle_art::MakeLabelledUnitPrefab<Game::CounterUnitView>(scripts, spritesDefault, CounterPrefabPath(), 7, 2,
                                                                  Game::CounterUnitView::kLabelOrderAbove, assets,
                                                                  error) &&
        battle_art::MakeLabelledUnitPrefab<Game::ValueUnitView>(scripts, spritesDefault, ValueUnitPrefabPath(), 9, 1,
                                                                Game::ValueUnitView::kLabelOrderAbove, assets, error) &&
        battle_art::MakeSpecialPiecePrefab(scripts, spritesDefault, assets, error) &&
        battle_art::MakeNumberPopupPrefabs(scripts, assets, error) &&
        battle_art::MakeBoardEffectPrefabs(*viewScript, *elementScript, spritesDefault, assets, error) &&
        battle_art::MakeTutorialPrefabs(scripts, *viewScript, spritesDefault, assets, error) &&
        battle_art::MakeUnreachedViewPrefabs(scripts, *elementScript, spritesDefault, assets, error);
    if (!made)
        error += " (battle prefabs)";
    return made;
}

namespace
{
// A board camera under the built-in tag "MainCamera" (the board's steps move the main camera): orthographic at
// the size, standing at the point, drawing only the board layer over the battle's solid background.
GameObject* AddBoardCamera(const char* name, const Vector3f& at, float size, std::vector<Object*>& objects,
                           std::string& error)
{
    GameObject& cameraObject = CreateGameObject(name, "Transform", nullptr);
    cameraObject.SetTag(5);
    Transform& transform = *cameraObject.QueryComponent<Transform>();
    transform.SetLocalPosition(at);
    objects.push_back(&cameraObject);
    objects.push_back(&transform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = std::string("cannot add the camera ") + name;
        return nullptr;
    }
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(size);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(
        ColorRGBAf(battle_scene::kBackground[0], battle_scene::kBackground[1], battle_scene::kBackground[2], 1.0f));
    camera->SetCullingMask(1u << battle_scene::kBoardLayer);
    objects.push_back(camera);
    return &cameraObject;
}
} // namespace

bool MakeBattleScene(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                     std::string& error)
{
    MonoScript* raycasterScript = FindScript(scripts, "ZorvaEngine.UI.Physics2DRaycaster");
    if (raycasterScript == nullptr)
    {
        error = "no script ZorvaEngine.UI.Physics2DRaycaster for the battle camera";
        return false;
    }
    GameObject* camera = AddBoardCamera("Battle_Camera", Vector3f(0.0f, 0.0f, -10.0f), 5.0f, objects, error);
    return camera != nullptr &&
           AddScript<ZorvaEngine::UI::Physics2DRaycaster>(*camera, *raycasterScript, objects, error) != nullptr;
}

bool MakeBoardViewsScene(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                         std::string& error)
{
    MonoScript* showcaseScript = FindScript(scripts, "Game.BoardViewsShowcase");
    if (showcaseScript == nullptr)
    {
        error = "no script Game.BoardViewsShowcase for the board-views scene";
        return false;
    }
    const Vector3f at(board_views_scene::kCentre[0], board_views_scene::kCentre[1], -10.0f);
    if (AddBoardCamera("BoardViews_Camera", at, board_views_scene::kOrthographicSize, objects, error) == nullptr)
        return false;
    GameObject& showcase = CreateGameObject("BoardViewsShowcase", "Transform", nullptr);
    objects.push_back(&showcase);
    objects.push_back(showcase.QueryComponent<Transform>());
    return AddScript<Game::BoardViewsShowcase>(showcase, *showcaseScript, objects, error) != nullptr;
}
