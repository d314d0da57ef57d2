/*
 * Builds the objects of the 2D ragdoll scene in memory: camera, ground, then a skeleton character
 * with physics and two scripts. Each object is appended to `objects` as it is made, and the
 * ground's material also to `made`. A failed step returns false at once and leaves what was
 * already appended in the lists, so the caller has to clean up after a failure too. The ground's
 * layer and the launcher's mask come from the same constant and must stay in step.
 */
#include "Tools/build-player-data/Ragdoll2DSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Platform/Kits/Skeleton/SkeletonRagdoll2D.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "game/util/samples/RagdollLauncher.h"

#include "Tarvik/String.h"

// Named apart: the builder's sources share compile units.
namespace ragdoll2d_source
{
namespace scene = ragdoll2d_sample_scene;

// The cast holds because the component is created from T's own type. A null result is not listed,
// and callers must check for it before use.
template <class T> T* AddNative(GameObject& go, std::vector<Object*>& objects)
{
    auto* component = static_cast<T*>(AddComponent(go, TypeOf<T>(), nullptr, nullptr));
    if (component != nullptr)
        objects.push_back(component);
    return component;
}

// The grey ground: a sprite stretched over its box collider, on the ground layer.
bool AddGround(Shader* spriteShader, std::vector<Object*>& objects, std::vector<Object*>& made)
{
    // A unit square: 8 texels at 8 per unit.
    Sprite* sprite = AddFlatSprite("ragdoll2d-ground", scene::kGroundColour, 8, 8.0f, objects, made);
    if (sprite == nullptr || spriteShader == nullptr)
        return false;
    // The material is an object of its own, not a component, so it goes into both lists; the game
    // object and its components go into `objects` alone.
    Material* material = Material::CreateMaterial(spriteShader, 0);
    material->SetName("Ragdoll2DGround");
    made.push_back(material);
    objects.push_back(material);
    GameObject& go = CreateGameObject("Ground", "Transform", nullptr);
    go.SetLayer(scene::kGroundLayer);
    Transform& transform = *go.QueryComponent<Transform>();
    // The position is the box's centre, half a thickness under its top: -1 - 0.5 = -1.5, which
    // puts the surface at y = -1.
    transform.SetLocalPosition(Vector3f(0, scene::kGroundTop - scene::kGroundThickness / 2, 0));
    transform.SetLocalScale(Vector3f(scene::kGroundWidth, scene::kGroundThickness, 1));
    objects.push_back(&go);
    objects.push_back(&transform);
    auto* renderer = AddNative<SpriteRenderer>(go, objects);
    auto* box = AddNative<BoxCollider2D>(go, objects);
    if (renderer == nullptr || box == nullptr)
        return false;
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    renderer->SetSprite(sprite->GetInstanceID());
    // The size is in local space, before the transform's scale: 1 x 1 becomes 6 x 1 in the world,
    // the same as the stretched sprite.
    box->SetSize(Vector2f(1, 1));
    return true;
}
} // namespace ragdoll2d_source

bool MakeRagdoll2DSampleScene(const std::string& content, Shader* spriteShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    using namespace ragdoll2d_source;
    if (!AddSampleCamera("Ragdoll2D_Camera", scene::kCameraSize, scene::kBackground, objects, error))
        return false;
    if (!AddGround(spriteShader, objects, made))
    {
        error = "cannot make the 2D ragdoll sample's ground";
        return false;
    }
    // The asset and the three scripts are looked up first and checked together, so no character is
    // made unless all its parts are there.
    auto* hero = skeletons.MakeAsset(content, "hero", spriteShader, scripts, objects, error);
    MonoScript* skeletonScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonAnimation");
    MonoScript* ragdollScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonRagdoll2D");
    MonoScript* launcherScript = FindScript(scripts, "Game.Samples.RagdollLauncher");
    if (hero == nullptr || skeletonScript == nullptr || ragdollScript == nullptr || launcherScript == nullptr)
    {
        // An error already set tells more than this general one, so it is kept.
        if (error.empty())
            error = "the 2D ragdoll sample's scripts are not listed";
        return false;
    }
    // The character's centre is half its size above the ground: -1 + 0.3 = -0.7. Its 0.6 box then
    // just touches the surface and neither drops nor overlaps at the start.
    GameObject* go = AddSkeletonCharacter("Ragdoll", scene::kHeroX, scene::kGroundTop + scene::kHeroSize / 2, hero,
                                          *skeletonScript, objects, error);
    if (go == nullptr)
        return false;
    // The hero's own box and a body that does not turn: what stands while it is not a ragdoll.
    auto* box = AddNative<BoxCollider2D>(*go, objects);
    auto* body = AddNative<Rigidbody2D>(*go, objects);
    auto* ragdoll = AddScript<Zorva::Kits::Skeletons::SkeletonRagdoll2D>(*go, *ragdollScript, objects, error);
    // Tried only once the ragdoll script is on, so a null launcher stands for either failure and
    // the check below need not test `ragdoll`.
    auto* launcher = ragdoll != nullptr ? AddScript<Game::Samples::RagdollLauncher>(*go, *launcherScript, objects, error)
                                        : nullptr;
    if (box == nullptr || body == nullptr || launcher == nullptr)
    {
        if (error.empty())
            error = "cannot make the 2D ragdoll sample's hero";
        return false;
    }
    box->SetSize(Vector2f(scene::kHeroSize, scene::kHeroSize));
    constexpr int kFreezeRotation = 4;
    // Only rotation is locked; the body can still move and fall.
    body->SetConstraints(kFreezeRotation);
    ragdoll->thickness = scene::kBoneThickness;
    // A mask has one bit per layer, so layer 8 becomes 1 << 8 = 256, not 8.
    launcher->groundMask = ZorvaEngine::LayerMask{1 << scene::kGroundLayer};
    launcher->launchVelocity = ZorvaEngine::Vector2(0, scene::kLaunchSpeed);
    // The character comes back as a game object, so its skeleton script is found by trying each
    // component; ScriptOf gives null for those of another kind.
    for (int32_t i = 0; i < go->GetComponentCount(); ++i)
        if (auto* skeleton = ScriptOf<Zorva::Kits::Skeletons::SkeletonAnimation>(go->GetComponentAtIndex(i)))
            skeleton->AnimationName = Tarvik::String::New("idle");
    return true;
}
