#include "Tools/build-player-data/BattleSceneSource.h"

#include "Tools/build-player-data/BoardSpritesSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "game/board/model/LevelBuilder.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "packages/ui/EventSystem/Raycasters/PhysicsRaycaster.h"

std::string ElementPrefabPath(int32_t colourId)
{
    // The element id of a coloured piece is its class name and colour ("ColouredElement3").
    return std::string(Game::LevelBuilder::kElementPrefix) + Game::ColouredElement::StaticClass()->Name() +
           std::to_string(colourId);
}

bool MakeElementPrefabs(const std::vector<std::pair<int64_t, Object*>>& scripts, Material* spritesDefault,
                        std::vector<GameSettingsAsset>& assets, std::string& error)
{
    MonoScript* viewScript = FindScript(scripts, "Game.ElementView");
    if (viewScript == nullptr)
    {
        error = "no script Game.ElementView for the element prefabs";
        return false;
    }
    for (int32_t colour = 1; colour <= kBoardPieceColours; ++colour)
    {
        const std::string path = ElementPrefabPath(colour);
        GameObject& root = CreateGameObject(path.substr(path.rfind('/') + 1).c_str(), "Transform", nullptr);
        root.SetLayer(battle_scene::kBoardLayer);
        std::vector<Object*> parts = {root.QueryComponent<Transform>()};
        // Piece i of the sheet shows colour value i + 1.
        SceneSpriteLine sprite;
        sprite.resourcePath = "Board/Pieces/Piece" + std::to_string(colour - 1);
        std::vector<Object*> preloaded;
        bool ok = AddSceneSprite(root, sprite, assets, spritesDefault, parts, preloaded, error);
        auto* box = ok ? static_cast<BoxCollider2D*>(AddComponent(root, TypeOf<BoxCollider2D>(), nullptr, nullptr))
                       : nullptr;
        if (box != nullptr)
        {
            box->SetSize(Vector2f(battle_scene::kColliderSide, battle_scene::kColliderSide));
            parts.push_back(box);
        }
        else if (ok)
            error = "cannot add a box collider";
        ok = box != nullptr && AddScript<Game::ElementView>(root, *viewScript, parts, error) != nullptr;
        if (!ok)
        {
            DestroyObjectHighLevel(&root);
            error += " on the element prefab " + path;
            return false;
        }
        assets.push_back(GameSettingsAsset{path, &root});
        for (Object* part : parts)
            assets.push_back(GameSettingsAsset{std::string(), part, false});
    }
    return true;
}

bool MakeBattleScene(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                     std::string& error)
{
    MonoScript* raycasterScript = FindScript(scripts, "ZorvaEngine.UI.Physics2DRaycaster");
    if (raycasterScript == nullptr)
    {
        error = "no script ZorvaEngine.UI.Physics2DRaycaster for the battle camera";
        return false;
    }
    GameObject& cameraObject = CreateGameObject("Battle_Camera", "Transform", nullptr);
    // The built-in tag "MainCamera": the board's steps move the main camera.
    cameraObject.SetTag(5);
    Transform& transform = *cameraObject.QueryComponent<Transform>();
    transform.SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    objects.push_back(&cameraObject);
    objects.push_back(&transform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = "cannot add the battle camera";
        return false;
    }
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5.0f);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(battle_scene::kBackground[0], battle_scene::kBackground[1],
                                          battle_scene::kBackground[2], 1.0f));
    camera->SetCullingMask(1u << battle_scene::kBoardLayer);
    objects.push_back(camera);
    return AddScript<ZorvaEngine::UI::Physics2DRaycaster>(cameraObject, *raycasterScript, objects, error) != nullptr;
}
