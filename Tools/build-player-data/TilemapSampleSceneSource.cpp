/*
 * Builds the tilemap sample out of native objects and script objects side by side: the sprites
 * come first, then the tile assets that show them, then the grid, the tilemaps, their colliders
 * and the boxes that fall on them. The cells are written straight into each tilemap's own tables,
 * so asset indices, reference counts and animation data have to be kept in agreement by hand.
 * `objects` gathers the scene's objects along the way, and `made` those the caller destroys. Later
 * steps lean on earlier ones: cells need the asset array filled, and the renderers need the
 * material.
 */
#include "Tools/build-player-data/TilemapSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Grid/Grid.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapCollider2D.h"
#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Tilemap/Tilemap.h"

#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include "Tarvik/Array.h"

namespace
{
namespace scene = tilemap_sample_scene;

ZorvaEngine::Sprite* ScriptSprite(Sprite& sprite)
{
    return ScriptOf<ZorvaEngine::Sprite>(sprite);
}

// A sample tile asset showing the sprite; its host goes to `objects` and `made`, and to `host`.
ZorvaEngine::Tilemaps::Tile* AddTileAsset(MonoScript& script, const char* name, Sprite& sprite,
                                          std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error,
                                          Object*& host)
{
    // On null the reason is left to AddScriptableObject, which is handed `error`; `host` then
    // keeps the value the caller gave it.
    auto* tile = AddScriptableObject<ZorvaEngine::Tilemaps::Tile>(script, name, objects, made, error);
    if (tile == nullptr)
        return nullptr;
    tile->set_sprite(ScriptSprite(sprite));
    // The cached pointer leads from the script object back to its native host, which is what the
    // tilemaps' asset arrays refer to.
    host = static_cast<Object*>(tile->GetCachedPtr());
    return tile;
}

// A reference field of a script object that only its script class declares.
void SetScriptField(Tarvik::Object* instance, const char* name, Tarvik::Object* value)
{
    ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(instance);
    // The field is looked up by name at run time, since the native declaration of the class does
    // not have it. A name the class lacks leaves the object unchanged and reports nothing, so
    // renaming the script's field means changing the name here too.
    if (ScriptingFieldPtr field = ScriptingClassGetField(ScriptingObjectGetClass(object), name))
        ScriptingObjectRef::Store(
            reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field)),
            reinterpret_cast<ScriptingObjectPtr>(value));
}

// A cell as a refresh in the editor leaves it: the asset's index and the shared sprite, matrix and colour.
Tile& PlaceCell(Tilemap& tilemap, int32_t x, int32_t y, uint32_t asset, Sprite& sprite)
{
    // z is 0 because both tilemaps are one layer deep. The returned reference lets the caller fill
    // in more of the same cell, as is done for the marker.
    Tile& tile = tilemap.GetTiles()[Vector3Int{x, y, 0}];
    // `asset` is an index into this tilemap's own asset array, not a shared one: 0 is the flat
    // tile in both tilemaps, but 1 and 2 exist just in the large one.
    tile.m_TileIndex = asset;
    tile.m_TileSpriteIndex = tilemap.AddSprite(sprite.GetInstanceID());
    tile.m_TileMatrixIndex = tilemap.AddMatrix(Matrix4x4f::identity);
    tile.m_TileColorIndex = tilemap.AddColor(ColorRGBAf(1, 1, 1, 1));
    tile.m_TileFlags = 1;
    tile.m_ColliderType = 1;
    // The asset must already be in the array, or this indexes past its end. Entries start with a
    // count of 0 and gain one for each cell: in the 4 x 3 tilemap the flat tile ends at 10, the
    // marker and the animated tile at 1 each.
    tilemap.GetTileAssetArray()[asset].m_RefCount += 1;
    return tile;
}

// Appends the game object and then its transform, so a caller has just the further components to
// append. The object has no parent until the caller sets one.
GameObject& AddObject(const char* name, std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    objects.push_back(&go);
    objects.push_back(go.QueryComponent<Transform>());
    return go;
}

// Adds a component and appends it to `objects` in one step. A component that cannot be added gives
// null and is not appended, so the list gets no null entry and the caller has to check the result.
template <class T> T* AddTo(GameObject& go, std::vector<Object*>& objects)
{
    T* component = static_cast<T*>(AddComponent(go, TypeOf<T>(), nullptr, nullptr));
    if (component != nullptr)
        objects.push_back(component);
    return component;
}

// A box that falls onto a tilemap: drawn with its sprite, a dynamic body and a box of the sprite's size.
bool AddFallingBox(const char* name, const float (&start)[2], Sprite& sprite, Material& material,
                   std::vector<Object*>& objects)
{
    GameObject& go = AddObject(name, objects);
    // The box has no parent, so its local position is also its position in the world.
    go.QueryComponent<Transform>()->SetLocalPosition(Vector3f(start[0], start[1], 0.0f));
    auto* renderer = AddTo<SpriteRenderer>(go, objects);
    auto* body = AddTo<Rigidbody2D>(go, objects);
    auto* box = AddTo<BoxCollider2D>(go, objects);
    if (renderer == nullptr || body == nullptr || box == nullptr)
        return false;
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material.GetInstanceID(), 0);
    renderer->SetSprite(sprite.GetInstanceID());
    body->SetBodyType(kRigidbodyDynamic);
    // 8 pixels at 8 pixels per unit give a side of 1 unit, so the collider matches the drawn
    // square and changes with the sprite constants.
    const float side = float(scene::kSpriteSide) / scene::kPixelsPerUnit;
    box->SetSize(Vector2f(side, side));
    return true;
}

// The row merged by a composite: its cells are placed before the colliders come, so that the composite's stored
// union already holds them where the data is built with a 2D world, and the tilemap collider hands them over when
// the scene loads otherwise.
bool AddMergedRow(GameObject& gridObject, Object& flatAsset, Sprite& flat, Material& material,
                  std::vector<Object*>& objects)
{
    GameObject& go = AddObject("TilemapMerged", objects);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetParent(gridObject.QueryComponent<Transform>());
    // Set after the parent, so that the offset holds relative to the grid whatever the parenting
    // did to the position.
    transform.SetLocalPosition(
        Vector3f(scene::kMergedTilemapOffset[0], scene::kMergedTilemapOffset[1], scene::kMergedTilemapOffset[2]));
    auto* tilemap = AddTo<Tilemap>(go, objects);
    auto* renderer = AddTo<TilemapRenderer>(go, objects);
    if (tilemap == nullptr || renderer == nullptr)
        return false;
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material.GetInstanceID(), 0);
    tilemap->SetOrigin(Vector3Int{0, 0, 0});
    tilemap->SetSize(Vector3Int{scene::kMergedColumns, 1, 1});
    tilemap->SetTileAnchor(Vector3f(scene::kTileAnchor[0], scene::kTileAnchor[1], scene::kTileAnchor[2]));
    // The row has an array of its own with the flat tile as its single entry, hence the asset
    // index 0 for its cells. It has to be filled before PlaceCell counts its references, which
    // bring it to 2.
    tilemap->GetTileAssetArray().push_back(TilemapRefCountedData<PPtr<Object>>{0, PPtr<Object>(&flatAsset)});
    for (int32_t x = 0; x < scene::kMergedColumns; ++x)
        PlaceCell(*tilemap, x, 0, 0, flat);
    auto* body = AddTo<Rigidbody2D>(go, objects);
    auto* composite = AddTo<CompositeCollider2D>(go, objects);
    auto* collider = AddTo<TilemapCollider2D>(go, objects);
    if (body == nullptr || composite == nullptr || collider == nullptr)
        return false;
    // A static body keeps the row in place when the box lands on it.
    body->SetBodyType(kRigidbodyStatic);
    // Without this the tilemap collider would keep its own shapes instead of giving its cells to
    // the composite beside it.
    collider->SetUsedByComposite(true);
    return true;
}
} // namespace

// A failure returns at once, and what was appended to `objects` and `made` until then stays there.
// Where no message is set here, the helper that failed was handed `error`.
bool MakeTilemapSampleScene(const std::string&, Shader* spriteShader,
                            const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton&,
                            std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    // Both scripts are looked up before anything is created, so a missing one fails with the lists
    // untouched.
    MonoScript* tileScript = FindScript(scripts, "Sample.TilemapSampleTile");
    MonoScript* probeScript = FindScript(scripts, "Sample.TilemapProbe");
    if (tileScript == nullptr || probeScript == nullptr)
    {
        error = "no tile or probe script for the tilemap sample";
        return false;
    }
    // Has to stay ahead of the other additions, as the camera's game object is to be the first
    // entry of `objects`.
    if (!AddSampleCamera("Tilemap_Camera", scene::kCameraSize, scene::kBackground, objects, error))
        return false;
    Sprite* flat =
        AddFlatSprite("tilemap-flat", scene::kFlatColour, scene::kSpriteSide, scene::kPixelsPerUnit, objects, made);
    Sprite* marker =
        AddFlatSprite("tilemap-marker", scene::kMarkerColour, scene::kSpriteSide, scene::kPixelsPerUnit, objects, made);
    Sprite* boxSprite =
        AddFlatSprite("tilemap-box", scene::kBoxColour, scene::kSpriteSide, scene::kPixelsPerUnit, objects, made);
    Sprite* mergedBoxSprite = AddFlatSprite("tilemap-merged-box", scene::kMergedBoxColour, scene::kSpriteSide,
                                            scene::kPixelsPerUnit, objects, made);
    Sprite* frames[3] = {};
    for (int i = 0; i < 3; ++i)
        frames[i] = AddFlatSprite(scene::kFrameNames[i], scene::kFrameColours[i], scene::kSpriteSide,
                                  scene::kPixelsPerUnit, objects, made);
    if (flat == nullptr || marker == nullptr || boxSprite == nullptr || mergedBoxSprite == nullptr || frames[0] == nullptr || frames[1] == nullptr ||
        frames[2] == nullptr)
    {
        error = "cannot make the tilemap sample's sprites";
        return false;
    }

    GameObject& markerObject = AddObject("TilemapCellMarker", objects);
    // The original stays inactive and serves just as the template that the marker cell's copy is
    // made from.
    markerObject.SetActive(false);

    // The order here fixes the asset indices used for the cells below: 0 flat, 1 marker, 2
    // animated.
    Object* assets[3] = {};
    ZorvaEngine::Tilemaps::Tile* flatTile =
        AddTileAsset(*tileScript, "TilemapFlatTile", *flat, objects, made, error, assets[0]);
    ZorvaEngine::Tilemaps::Tile* markerTile =
        AddTileAsset(*tileScript, "TilemapMarkerTile", *marker, objects, made, error, assets[1]);
    ZorvaEngine::Tilemaps::Tile* animatedTile =
        AddTileAsset(*tileScript, "TilemapAnimatedTile", *frames[0], objects, made, error, assets[2]);
    if (flatTile == nullptr || markerTile == nullptr || animatedTile == nullptr)
        return false;
    // The tile asset names the marker object here, and its cell names it again below in
    // m_ObjectToInstantiate, because the cells are filled in directly rather than from their tile.
    markerTile->set_gameObject(ScriptOf<ZorvaEngine::GameObject>(markerObject));
    // The script's frame array holds script sprites, whereas the tilemap's animation data further
    // down refers to the native ones. Both take the frames in the same order.
    auto* frameList = Tarvik::Array<ZorvaEngine::Sprite*>::New(3);
    for (int i = 0; i < 3; ++i)
        (*frameList)[i] = ScriptSprite(*frames[i]);
    SetScriptField(animatedTile, "m_Frames", frameList);

    GameObject& gridObject = AddObject("Grid", objects);
    auto* grid = static_cast<Grid*>(AddComponent(gridObject, TypeOf<Grid>(), nullptr, nullptr));
    GameObject& tilemapObject = AddObject("Tilemap", objects);
    Transform& tilemapTransform = *tilemapObject.QueryComponent<Transform>();
    tilemapTransform.SetParent(gridObject.QueryComponent<Transform>());
    tilemapTransform.SetLocalPosition(
        Vector3f(scene::kTilemapOffset[0], scene::kTilemapOffset[1], scene::kTilemapOffset[2]));
    auto* tilemap = static_cast<Tilemap*>(AddComponent(tilemapObject, TypeOf<Tilemap>(), nullptr, nullptr));
    if (grid == nullptr || tilemap == nullptr)
    {
        error = "cannot add the tilemap sample's grid or tilemap";
        return false;
    }
    objects.push_back(grid);
    objects.push_back(tilemap);
    // The sprite material the sprite renderers default to.
    Material* material = Material::CreateMaterial(spriteShader, 0);
    material->SetName("TilemapSprites");
    made.push_back(material);
    objects.push_back(material);
    auto* renderer =
        static_cast<TilemapRenderer*>(AddComponent(tilemapObject, TypeOf<TilemapRenderer>(), nullptr, nullptr));
    if (renderer == nullptr)
    {
        error = "cannot add the tilemap sample's renderer";
        return false;
    }
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    objects.push_back(renderer);
    // The chain stops at the first step that fails, and all of them share one message. The merged
    // row reuses the flat tile's host and sprite, so it needs the assets made above.
    if (AddTo<TilemapCollider2D>(tilemapObject, objects) == nullptr ||
        !AddFallingBox("TilemapFallingBox", scene::kBoxStart, *boxSprite, *material, objects) ||
        !AddMergedRow(gridObject, *assets[0], *flat, *material, objects) ||
        !AddFallingBox("TilemapMergedFallingBox", scene::kMergedBoxStart, *mergedBoxSprite, *material, objects))
    {
        error = "cannot add the tilemap sample's colliders or falling boxes";
        return false;
    }
    tilemap->SetAnimationFrameRate(scene::kFrameRate);
    // The box of the placed cells, which the renderer's bounds and chunks follow.
    tilemap->SetOrigin(Vector3Int{0, 0, 0});
    tilemap->SetSize(Vector3Int{scene::kColumns, scene::kRows, 1});
    // Sprites, and copies of cell objects, stand at their cell's centre.
    tilemap->SetTileAnchor(Vector3f(scene::kTileAnchor[0], scene::kTileAnchor[1], scene::kTileAnchor[2]));
    // Filled before the cells are placed, since PlaceCell raises the count of the entry it is
    // given.
    for (Object* asset : assets)
        tilemap->GetTileAssetArray().push_back(TilemapRefCountedData<PPtr<Object>>{0, PPtr<Object>(asset)});
    for (int32_t y = 0; y < scene::kRows; ++y)
        for (int32_t x = 0; x < scene::kColumns; ++x)
        {
            const bool isMarker = x == scene::kMarkerCell[0] && y == scene::kMarkerCell[1];
            const bool isAnimated = x == scene::kAnimatedCell[0] && y == scene::kAnimatedCell[1];
            // With the constants as they are, cell (2, 1) gets asset 1, cell (0, 0) gets asset 2
            // and the other ten get asset 0. The sprite passed below is chosen by the same tests,
            // so index and picture stay in step.
            const uint32_t asset = isMarker ? 1 : isAnimated ? 2 : 0;
            Tile& tile = PlaceCell(*tilemap, x, y, asset, isMarker ? *marker : isAnimated ? *frames[0] : *flat);
            if (isMarker)
                tile.m_ObjectToInstantiate = PPtr<GameObject>(&markerObject);
        }
    // The key must be the cell that was given asset 2 above. Its frames start with the sprite that
    // cell already shows, and at 1 frame a second the three take 3 seconds to go round.
    TileAnimationData& animation =
        tilemap->GetAnimatedTiles()[Vector3Int{scene::kAnimatedCell[0], scene::kAnimatedCell[1], 0}];
    for (Sprite* frame : frames)
        animation.m_AnimatedSprites.push_back(PPtr<Sprite>(frame));

    auto* probe = AddScript<ZorvaEngine::MonoBehaviour>(tilemapObject, *probeScript, objects, error);
    if (probe == nullptr)
        return false;
    // Tells the probe which cell is animated, so that moving kAnimatedCell needs no change in the
    // script. The values are written at the fields' offsets as 32-bit integers, so the script has
    // to declare them with that type; a field it does not declare is skipped.
    if (ScriptingClassPtr klass = ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(probe)))
        for (const auto& [name, value] : {std::pair<const char*, int32_t>{"m_AnimatedX", scene::kAnimatedCell[0]},
                                          {"m_AnimatedY", scene::kAnimatedCell[1]}})
            if (ScriptingFieldPtr field = ScriptingClassGetField(klass, name))
                *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(probe) + ScriptingFieldGetOffset(field)) = value;
    return true;
}
