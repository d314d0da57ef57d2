#include "Tools/build-player-data/SkinSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/Sprite.h"
#include "game/util/samples/MixAndMatchSkin.h"
#include "game/util/samples/SlotAttachers.h"

#include "Tarvik/String.h"

#include <cstring>

namespace
{
constexpr int32_t kSpriteSide = 8;
constexpr float kSpritePixelsPerUnit = 16.0f;

template <class T> T* ScriptOf(Object& native)
{
    return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
}

// A readable, point-sampled square of one colour and its whole-texture sprite, pivot at its centre (the
// clones copy their pixels).
Sprite* FlatSprite(const char* name, const uint8_t (&colour)[3], std::vector<Object*>& objects,
                   std::vector<Object*>& made)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(name);
    objects.push_back(texture);
    made.push_back(texture);
    if (!texture->InitTexture(kSpriteSide, kSpriteSide, 4, 0))
        return nullptr;
    const std::vector<ColorRGBA32> pixels(size_t(kSpriteSide * kSpriteSide),
                                          ColorRGBA32(colour[0], colour[1], colour[2], 255));
    texture->SetPixels32(0, pixels.data(), int64_t(pixels.size()));
    texture->SetFilterMode(0);
    texture->SetIsReadable(true);
    Sprite* sprite =
        Sprite::CreateSprite(texture, Rectf(0, 0, float(kSpriteSide), float(kSpriteSide)), Vector2f(0.5f, 0.5f),
                             kSpritePixelsPerUnit, 0, Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
    if (sprite != nullptr)
    {
        sprite->SetName(name);
        objects.push_back(sprite);
        made.push_back(sprite);
    }
    return sprite;
}

// A character: a game object at (x, kY) with a mesh renderer and the skeleton component over the data asset.
GameObject* Character(const char* name, float x, Zorva::Kits::Skeletons::SkeletonDataAsset* asset,
                      MonoScript& skeletonScript, std::vector<Object*>& objects, std::string& error)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(Vector3f(x, skin_sample_scene::kY, 0));
    objects.push_back(&go);
    objects.push_back(&transform);
    Component* renderer = AddComponent(go, TypeOf<MeshRenderer>(), nullptr, nullptr);
    if (renderer == nullptr)
    {
        error = "cannot add a skin sample's renderer";
        return nullptr;
    }
    objects.push_back(renderer);
    auto* skeleton = AddScript<Zorva::Kits::Skeletons::SkeletonAnimation>(go, skeletonScript, objects, error);
    if (skeleton == nullptr)
        return nullptr;
    skeleton->skeletonDataAsset = asset;
    return &go;
}
} // namespace

bool MakeSkinSampleScene(const std::string& content, Shader* spriteShader,
                         const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                         std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    MonoScript* skeletonScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonAnimation");
    MonoScript* mixScript = FindScript(scripts, "Game.MixAndMatchSkin");
    MonoScript* combinerScript = FindScript(scripts, "Game.SkinCombiner");
    if (skeletonScript == nullptr || mixScript == nullptr || combinerScript == nullptr)
    {
        error = "no script for the skin samples (skeleton, mix and match, skin combiner)";
        return false;
    }
    GameObject& cameraObject = CreateGameObject("Skins_Camera", "Transform", nullptr);
    cameraObject.SetTag(5);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    cameraTransform.SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = "cannot add the skin samples' camera";
        return false;
    }
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(skin_sample_scene::kCameraSize);
    camera->SetClearFlags(Camera::kSolidColor);
    const float* background = skin_sample_scene::kBackground;
    camera->SetBackgroundColor(ColorRGBAf(background[0], background[1], background[2], 1.0f));
    objects.push_back(camera);

    Zorva::Kits::Skeletons::SkeletonDataAsset* asset =
        skeletons.MakeAsset(content, "skins", spriteShader, scripts, objects, error);
    if (asset == nullptr)
        return false;
    // The page is repacked at run time: its pixels stay readable.
    for (Object* object : objects)
        if (Texture2D* page = object_cast<Texture2D>(object);
            page != nullptr && std::strcmp(page->GetName(), "skins.png") == 0)
            page->SetIsReadable(true);

    GameObject* mixed = Character("MixAndMatch", skin_sample_scene::kMixX, asset, *skeletonScript, objects, error);
    auto* mix = mixed != nullptr ? AddScript<Game::MixAndMatchSkin>(*mixed, *mixScript, objects, error) : nullptr;
    Sprite* visor = FlatSprite("skins-visor", skin_sample_scene::kVisorColour, objects, made);
    Sprite* gun = FlatSprite("skins-gun", skin_sample_scene::kGunColour, objects, made);
    if (mix == nullptr || visor == nullptr || gun == nullptr)
    {
        if (error.empty())
            error = "cannot make the mix-and-match sprites";
        return false;
    }
    mix->sourceMaterial = (*asset->materials)[0];
    mix->visorSprite = ScriptOf<ZorvaEngine::Sprite>(*visor);
    mix->visorSlot = Tarvik::String::New("visor");
    mix->gunSprite = ScriptOf<ZorvaEngine::Sprite>(*gun);
    mix->gunSlot = Tarvik::String::New("hand");

    GameObject* combined =
        Character("SkinCombiner", skin_sample_scene::kCombinedX, asset, *skeletonScript, objects, error);
    auto* combiner =
        combined != nullptr ? AddScript<Game::SkinCombiner>(*combined, *combinerScript, objects, error) : nullptr;
    if (combiner == nullptr)
        return false;
    combiner->skinsToCombine->Add(Tarvik::String::New("base"));
    combiner->skinsToCombine->Add(Tarvik::String::New("alt"));
    return true;
}
