/*
 * Builds three character scenes as live engine objects: each scene function adds a camera, lays a
 * ground box, puts a skeleton character on it, then adds components and wires them to each other.
 * Two lists travel along: `objects` collects what belongs to the scene, and `made` the assets that
 * the caller must also destroy. Helpers report failure with null or false, and nothing is rolled
 * back, so both lists keep whatever was appended before the failing step. Components are created
 * and checked first and configured afterwards, so no setting is written through a null pointer.
 */
#include "Tools/build-player-data/SkeletonCharacterScenesSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CharacterController.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Platform/Kits/Skeleton/ReferenceAssets.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Platform/Kits/Skeleton/SkeletonRagdoll2D.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/AnimationCurve.h"
#include "ScriptAPI/Physics/CharacterController.h"
#include "game/util/samples/AnimationStates.h"
#include "game/util/samples/FootPlanting.h"
#include "game/util/samples/Platformer.h"
#include "game/util/samples/PointerHelpers.h"
#include "game/util/samples/RagdollLauncher.h"

#include "Tarvik/Array.h"
#include "Tarvik/String.h"

#include <initializer_list>

// Named apart: the builder's sources share compile units.
namespace skeleton_character_source
{
using namespace skeleton_character_scenes;

// Adds an engine component and lists it for the scene in one step. When the component cannot be
// added the result is null and the list is unchanged, so callers may add several and test the
// pointers together. The static cast relies on AddComponent being asked for exactly TypeOf<T>().
template <class T> T* AddNative(GameObject& go, std::vector<Object*>& objects)
{
    auto* component = static_cast<T*>(AddComponent(go, TypeOf<T>(), nullptr, nullptr));
    if (component != nullptr)
        objects.push_back(component);
    return component;
}

// The transform's scale does the sizing, so one unit sprite and one unit box become the same
// ground. The transform sits at the centre of the box, half a thickness below the wanted top: a
// top of -1 with a thickness of 1 gives y = -1 - 0.5 = -1.5. A null result comes without a
// message, so each caller writes its own.
GameObject* AddGround(const char* scene, float top, Shader* spriteShader, std::vector<Object*>& objects,
                      std::vector<Object*>& made)
{
    // A unit square: 8 texels at 8 per unit.
    Sprite* sprite = AddFlatSprite((std::string(scene) + "-ground").c_str(), kGroundColour, 8, 8.0f, objects, made);
    // Tested before the material is made, because the material needs the shader.
    if (sprite == nullptr || spriteShader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(spriteShader, 0);
    material->SetName((std::string(scene) + "Ground").c_str());
    // Goes into `made` as well as `objects`: the scene refers to the material, but the caller has
    // to destroy it.
    made.push_back(material);
    objects.push_back(material);
    GameObject& go = CreateGameObject("Ground", "Transform", nullptr);
    go.SetLayer(kGroundLayer);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(Vector3f(0, top - kGroundThickness / 2, 0));
    transform.SetLocalScale(Vector3f(kGroundWidth, kGroundThickness, 1));
    objects.push_back(&go);
    objects.push_back(&transform);
    auto* renderer = AddNative<SpriteRenderer>(go, objects);
    auto* box = AddNative<BoxCollider2D>(go, objects);
    if (renderer == nullptr || box == nullptr)
        return nullptr;
    // The slot must exist before a material is put into index 0.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    renderer->SetSprite(sprite->GetInstanceID());
    // In local units: the transform's scale of 6 by 1 stretches this to the area that the sprite
    // covers.
    box->SetSize(Vector2f(1, 1));
    return &go;
}

// The script component of the class on the object, or null with `error`.
template <class T>
T* AddListed(GameObject& go, const std::vector<std::pair<int64_t, Object*>>& scripts, const char* className,
             std::vector<Object*>& objects, std::string& error)
{
    // The name picks the script and T picks the returned pointer type, so callers must keep the
    // two in step.
    MonoScript* script = FindScript(scripts, className);
    if (script == nullptr)
    {
        // An earlier, more exact message is kept rather than overwritten.
        if (error.empty())
            error = std::string("the script class ") + className + " is not listed";
        return nullptr;
    }
    return AddScript<T>(go, *script, objects, error);
}

// Makes the skeleton's asset first, then the character that plays it, then picks the starting
// animation. `y` places the character's origin, not its feet: the heroes' origin is the middle of
// the body, so their callers pass the ground's top plus half the hero's size (-1 + 0.3 = -0.7),
// while the walker's origin is at ground level and gets the top itself.
GameObject* AddCharacter(const std::string& content, const char* skeletonName, const char* name, float x, float y,
                         Shader* spriteShader, const std::vector<std::pair<int64_t, Object*>>& scripts,
                         SampleSkeleton& skeletons, std::vector<Object*>& objects, std::string& error)
{
    auto* asset = skeletons.MakeAsset(content, skeletonName, spriteShader, scripts, objects, error);
    MonoScript* skeletonScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonAnimation");
    if (asset == nullptr || skeletonScript == nullptr)
    {
        // MakeAsset may have given its own reason already; this text covers the case where only
        // the script lookup failed.
        if (error.empty())
            error = "the skeleton component's script is not listed";
        return nullptr;
    }
    GameObject* go = AddSkeletonCharacter(name, x, y, asset, *skeletonScript, objects, error);
    // AddSkeletonCharacter returns the game object alone, so the skeleton component is looked up
    // among its components. A null `go` ends the loop before its first step and is returned as the
    // failure.
    for (int32_t i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
        if (auto* skeleton = ScriptOf<Zorva::Kits::Skeletons::SkeletonAnimation>(go->GetComponentAtIndex(i)))
            skeleton->AnimationName = Tarvik::String::New("idle");
    return go;
}

// Fills the handle's table, one entry for each pair of state and animation. An entry does not name
// the animation directly but points to a reference asset made here, such as "platformer-Walk" for
// the animation "run". States that share an animation still get an asset each, so Walk and Run
// have two assets that both name "run". The character must already carry its skeleton component;
// if an asset fails midway, the entries added so far stay in the handle.
bool AddStateAnimations(GameObject& go, Game::Samples::AnimationStateHandle& handle, const char* scene,
                        const std::vector<std::pair<std::string, const char*>>& table,
                        const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                        std::vector<Object*>& made, std::string& error)
{
    namespace Samples = Game::Samples;
    MonoScript* referenceScript = FindScript(scripts, "Zorva.Kits.Skeletons.AnimationReferenceAsset");
    Zorva::Kits::Skeletons::SkeletonAnimation* skeleton = nullptr;
    // Keeps the last match, which is the only one on a character with a single skeleton component.
    for (int32_t i = 0; i < go.GetComponentCount(); ++i)
        if (auto* component = ScriptOf<Zorva::Kits::Skeletons::SkeletonAnimation>(go.GetComponentAtIndex(i)))
            skeleton = component;
    if (referenceScript == nullptr || skeleton == nullptr)
    {
        error = std::string("no skeleton or animation reference script for the ") + scene + " sample's states";
        return false;
    }
    handle.skeletonAnimation = skeleton;
    for (const auto& [state, animation] : table)
    {
        auto* reference = AddScriptableObject<Zorva::Kits::Skeletons::AnimationReferenceAsset>(
            *referenceScript, (std::string(scene) + "-" + state).c_str(), objects, made, error);
        if (reference == nullptr)
            return false;
        // The reference uses the character's own skeleton data, so the animation name is meant for
        // the skeleton that will play it.
        reference->skeletonDataAsset = skeleton->skeletonDataAsset;
        reference->animationName = Tarvik::String::New(animation);
        auto* entry = Tarvik::New<Samples::StateAnimationEntry>();
        entry->stateName = Tarvik::String::New(state.c_str());
        entry->animation = reference;
        // Added only once name and reference are both set. The entry is not listed in `objects`:
        // it is a plain script object reached through the handle, unlike the reference asset.
        handle.statesAndAnimations->Add(entry);
    }
    return true;
}

// Turns a description into a finished controller in three steps: write the constant and hand it
// over, attach one relay script to each state of the first layer, then awaken the controller.
// Layers after the first get no relays. The controller reaches `objects` only when complete, so a
// failed one is never listed for the scene.
AnimatorController* MakeRelayController(const controllerwriter::ControllerDescription& description, const char* name,
                                        const std::vector<std::pair<int64_t, Object*>>& scripts,
                                        std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    MonoScript* relayScript = FindScript(scripts, "Game.Samples.AnimationStateRelay");
    // The layer test protects the access to `layers[0]` below.
    if (relayScript == nullptr || description.layers.empty())
    {
        error = "the state relay's script is not listed";
        return nullptr;
    }
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    controller->SetName(name);
    // Registered before anything can fail, so the caller destroys the controller even when this
    // function returns null.
    made.push_back(controller);
    AnimatorController::TOSMap names;
    // The constant is built with the controller's own allocator, which is why it is not freed
    // here. `names` is filled by the same call and has to be passed on together with the constant.
    kestrane::ControllerConstant* constant =
        controllerwriter::WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names);
    if (constant == nullptr)
    {
        error = std::string("cannot write the controller ") + name;
        return nullptr;
    }
    // The clip list is empty: these states play nothing themselves and serve only to run their
    // relays.
    controller->SetControllerData(constant, 0, RuntimeAnimatorController::AnimationClipVector(kMemAnimation), names);
    dynamic_array<PPtr<MonoBehaviour>> relays(kMemAnimation);
    StateMachineBehaviourVectorDescription ranges;
    const controllerwriter::LayerDescription& layer = description.layers[0];
    // Each state gets a range into the index list, and each index points into `relays`. With one
    // relay per state all three grow in step, so the size of `relays` before the append serves as
    // both start and index: "Idle" gets start 0, count 1, index 0, and "Walk" start 1, count 1,
    // index 1. Giving a state a second relay would break this shortcut, and the start would have
    // to come from the index list's own size.
    for (const controllerwriter::StateDescription& state : layer.states)
    {
        const std::string path = layer.name + "." + state.name;
        if (AddScriptableObject<Game::Samples::AnimationStateRelay>(*relayScript, (path + " relay").c_str(), objects,
                                                                     made, error) == nullptr)
            return nullptr;
        std::pair<StateKey, StateRange> range;
        // The key is the hash of the full path, such as "Base Layer.Idle"; the bare state name
        // would give a different key.
        range.first.m_StateID = controllerwriter::HashName(path);
        range.first.m_LayerIndex = 0;
        range.second.m_StartIndex = uint32_t(relays.size());
        range.second.m_Count = 1;
        ranges.m_StateMachineBehaviourRanges.push_back(range);
        ranges.m_StateMachineBehaviourIndices.push_back(uint32_t(relays.size()));
        // Takes the relay's native object from the end of `objects`, where AddScriptableObject has
        // just put it. Nothing else may be appended to that list between the two calls.
        relays.push_back(PPtr<MonoBehaviour>(static_cast<MonoBehaviour*>(objects.back())));
    }
    controller->SetStateMachineBehaviours(relays, ranges);
    // Comes after the data and the relays are set, so the controller awakens with both in place.
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    objects.push_back(controller);
    return controller;
}

// A step of even speed along x and a lift that rises and falls once.
Game::Samples::StepProfile* EvenStep()
{
    // Builds a script-side curve from pairs of time and value. The keys keep the order given, so
    // list them by rising time.
    const auto curve = [](std::initializer_list<std::pair<float, float>> points)
    {
        auto* keys = Tarvik::Array<ZorvaEngine::Keyframe>::New(int32_t(points.size()));
        int32_t i = 0;
        for (const auto& [time, value] : points)
            (*keys)[i++] = ZorvaEngine::Keyframe(time, value);
        return Tarvik::New<ZorvaEngine::AnimationCurve>(keys);
    };
    auto* profile = Tarvik::New<Game::Samples::StepProfile>();
    profile->xMoveCurve = curve({{0, 0}, {1, 1}});
    // The lift is back at 0 when the step ends, so the foot lands at the height it left. The curve
    // peaks at 1; the height in units is the separate value below.
    profile->yMoveCurve = curve({{0, 0}, {0.5f, 1}, {1, 0}});
    profile->maxStepHeight = 0.2f;
    // One factor: the same steps on every run.
    profile->minDistanceMultiplier = profile->maxDistanceMultiplier = 1;
    return profile;
}
} // namespace skeleton_character_source

// The camera is added first because callers expect its game object at the front of `objects`. The
// hero gets its colliding parts and scripts before any of them is configured, and one test then
// covers them all.
bool MakeRagdoll2DSampleScene(const std::string& content, Shader* spriteShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    using namespace skeleton_character_source;
    namespace scene = ragdoll2d_sample_scene;
    if (!AddSampleCamera("Ragdoll2D_Camera", scene::kCameraSize, scene::kBackground, objects, error))
        return false;
    if (AddGround("ragdoll2d", scene::kGroundTop, spriteShader, objects, made) == nullptr)
    {
        error = "cannot make the 2D ragdoll sample's ground";
        return false;
    }
    // The origin is half a hero above the ground: -1 + 0.3 = -0.7, so a box of 0.6 centred on it
    // reaches from -1 to -0.4 and rests exactly on the top.
    GameObject* go = AddCharacter(content, "hero", "Ragdoll", scene::kHeroX, scene::kGroundTop + scene::kHeroSize / 2,
                                  spriteShader, scripts, skeletons, objects, error);
    if (go == nullptr)
        return false;
    // The hero's own box and a body that does not turn: what stands while it is not a ragdoll.
    auto* box = AddNative<BoxCollider2D>(*go, objects);
    auto* body = AddNative<Rigidbody2D>(*go, objects);
    auto* ragdoll =
        AddListed<Zorva::Kits::Skeletons::SkeletonRagdoll2D>(*go, scripts, "Zorva.Kits.Skeletons.SkeletonRagdoll2D",
                                                            objects, error);
    // Skipped when the ragdoll is missing, so a launcher that is not null also proves the ragdoll,
    // which the test below does not name.
    auto* launcher =
        ragdoll != nullptr
            ? AddListed<Game::Samples::RagdollLauncher>(*go, scripts, "Game.Samples.RagdollLauncher", objects, error)
            : nullptr;
    if (box == nullptr || body == nullptr || launcher == nullptr)
    {
        if (error.empty())
            error = "cannot make the 2D ragdoll sample's hero";
        return false;
    }
    box->SetSize(Vector2f(scene::kHeroSize, scene::kHeroSize));
    constexpr int kFreezeRotation = 4;
    body->SetConstraints(kFreezeRotation);
    ragdoll->thickness = scene::kBoneThickness;
    // A mask holds one bit per layer, not the layer's number: layer 8 becomes 1 << 8 = 256. It has
    // to stay the layer that AddGround sets, or the launcher's mask no longer covers the ground.
    launcher->groundMask = ZorvaEngine::LayerMask{1 << scene::kGroundLayer};
    launcher->launchVelocity = ZorvaEngine::Vector2(0, scene::kLaunchSpeed);
    return true;
}

// Four scripts go on the walker, and three of them are linked: the tilt and the face both read
// from the planter. The references and names are set only after all the components exist.
bool MakeFootPlantingSampleScene(const std::string& content, Shader* spriteShader,
                                 const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                                 std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    using namespace skeleton_character_source;
    namespace scene = foot_planting_sample_scene;
    using Tarvik::String;
    if (!AddSampleCamera("FootPlanting_Camera", scene::kCameraSize, scene::kBackground, objects, error))
        return false;
    if (AddGround("footplanting", scene::kGroundTop, spriteShader, objects, made) == nullptr)
    {
        error = "cannot make the foot planting sample's ground";
        return false;
    }
    GameObject* go = AddCharacter(content, "walker", "Walker", scene::kWalkerX, scene::kGroundTop, spriteShader,
                                  scripts, skeletons, objects, error);
    if (go == nullptr)
        return false;
    // The pointer drags it by a 3D box, which the 2D casts under its feet do not see.
    auto* box = AddNative<BoxCollider>(*go, objects);
    // Each script is added only if the one before it was, so a mover that is not null proves the
    // planter, the tilt and the face too. The first failure leaves its message in `error`.
    auto* planter =
        AddListed<Game::Samples::FootPlanter>(*go, scripts, "Game.Samples.FootPlanter", objects, error);
    auto* tilt = planter != nullptr
                     ? AddListed<Game::Samples::BalanceTilt>(*go, scripts, "Game.Samples.BalanceTilt", objects, error)
                     : nullptr;
    auto* face = tilt != nullptr ? AddListed<Game::Samples::BalanceFaceReaction>(
                                       *go, scripts, "Game.Samples.BalanceFaceReaction", objects, error)
                                 : nullptr;
    auto* mover = face != nullptr ? AddListed<Game::Samples::PointerDragMover>(
                                        *go, scripts, "Game.Samples.PointerDragMover", objects, error)
                                  : nullptr;
    if (box == nullptr || mover == nullptr)
    {
        if (error.empty())
            error = "cannot make the foot planting sample's walker";
        return false;
    }
    // The box is 1.1 high with its centre at 0.55, so it starts at the walker's origin and reaches
    // from -1 to 0.1 in the scene, all of it above the ground.
    box->SetSize(Vector3f(scene::kColliderSize, 1.1f, 1));
    box->SetCenter(Vector3f(0, 0.55f, 0));
    // Real time: the planter's time scale is the whole player's.
    planter->timeScale = 1;
    // Bones are named by plain strings, so these must match the walker's skeleton data; renaming a
    // bone there means changing it here. The same holds for the slots and pictures of the face
    // below.
    planter->nearBoneName = String::New("footNear");
    planter->farBoneName = String::New("footFar");
    planter->footSize = ZorvaEngine::Vector2(0.24f, 0.1f);
    planter->comfyDistance = scene::kComfyDistance;
    // Two separate profiles with equal values, so tuning one direction later does not change the
    // other.
    planter->forward = EvenStep();
    planter->backward = EvenStep();
    tilt->planter = planter;
    face->planter = planter;
    // "eyes" and "mouth" each appear twice on purpose: once as the slot and once as the normal
    // picture shown in it. Only the shock pictures have names of their own.
    face->eyeSlotName = String::New("eyes");
    face->mouthSlotName = String::New("mouth");
    face->normalEyes = String::New("eyes");
    face->shockEyes = String::New("eyes-shock");
    face->normalMouth = String::New("mouth");
    face->shockMouth = String::New("mouth-shock");
    return true;
}

// The character ends up with two sources of state that share one set of names: the platformer
// controller, linked to the handle here, and an Animator whose states carry relays. The handle is
// therefore created and its table filled before the controller is linked and the Animator added.
bool MakePlatformerSampleScene(const std::string& content, Shader* spriteShader,
                               const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                               std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    using namespace skeleton_character_source;
    namespace scene = platformer_sample_scene;
    namespace Samples = Game::Samples;
    if (!AddSampleCamera("Platformer_Camera", scene::kCameraSize, scene::kBackground, objects, error))
        return false;
    GameObject* ground = AddGround("platformer", scene::kGroundTop, spriteShader, objects, made);
    // The character controller stands on 3D colliders: a box in the ground's place, as deep as it is wide (on an
    // object of its own, as 2D and 3D colliders do not share one).
    GameObject& floorObject = CreateGameObject("Floor", "Transform", nullptr);
    Transform& floorTransform = *floorObject.QueryComponent<Transform>();
    // The same centre as the 2D ground: -3 - 0.5 = -3.5. Both tops lie at -3, so the picture and
    // the surface the character stands on agree.
    floorTransform.SetLocalPosition(Vector3f(0, scene::kGroundTop - kGroundThickness / 2, 0));
    objects.push_back(&floorObject);
    objects.push_back(&floorTransform);
    // A failed ground is noticed only here: it leaves `floor` null, so the one test below covers
    // both. The floor object is already listed by then.
    auto* floor = ground != nullptr ? AddNative<BoxCollider>(floorObject, objects) : nullptr;
    if (floor == nullptr)
    {
        error = "cannot make the platformer sample's ground";
        return false;
    }
    // This object is not scaled, unlike the ground, so the box takes its full size of 6 by 1 by 6
    // directly.
    floor->SetSize(Vector3f(kGroundWidth, kGroundThickness, kGroundWidth));
    GameObject* go = AddCharacter(content, "hero", "Platformer", scene::kHeroX, scene::kGroundTop + scene::kHeroSize / 2,
                                  spriteShader, scripts, skeletons, objects, error);
    // Body, handle and controller form a chain in which each needs the one before, so testing the
    // last is enough.
    auto* body = go != nullptr ? AddNative<CharacterController>(*go, objects) : nullptr;
    auto* handle = body != nullptr ? AddListed<Samples::AnimationStateHandle>(
                                         *go, scripts, "Game.Samples.AnimationStateHandle", objects, error)
                                   : nullptr;
    auto* controller = handle != nullptr ? AddListed<Samples::PlatformerController>(
                                               *go, scripts, "Game.Samples.PlatformerController", objects, error)
                                         : nullptr;
    if (controller == nullptr)
    {
        if (error.empty())
            error = "cannot make the platformer sample's character";
        return false;
    }
    // A height of 0.6 is exactly twice the radius of 0.3, so the capsule is a ball. Centred at -3
    // + 0.3 = -2.7, it touches the ground at -3.
    body->SetRadius(scene::kHeroSize / 2);
    body->SetHeight(scene::kHeroSize);
    body->SetStepOffset(0.1f);
    // The controller's state names, each played as a hero animation.
    const std::pair<Samples::CharacterState, const char*> states[] = {
        {Samples::CharacterState::Idle, "idle"},  {Samples::CharacterState::Walk, "run"},
        {Samples::CharacterState::Run, "run"},    {Samples::CharacterState::Crouch, "hit"},
        {Samples::CharacterState::Rise, "jump"},  {Samples::CharacterState::Fall, "jump"},
        {Samples::CharacterState::Attack, "shoot"}};
    std::vector<std::pair<std::string, const char*>> table;
    // StateName supplies the keys, so the table uses the controller's own spelling of each state.
    // A state left out of the list above would have no animation in the handle.
    for (const auto& [state, animation] : states)
        table.emplace_back(Samples::StateName(state), animation);
    if (!AddStateAnimations(*go, *handle, "platformer", table, scripts, objects, made, error))
        return false;
    controller->animationHandle = handle;
    // Found by the serialized reference: the controller's own component.
    controller->characterController = ScriptOf<ZorvaEngine::CharacterController>(*body);
    if (controller->characterController == nullptr)
        return false;
    auto* animator = AddNative<Animator>(*go, objects);
    // The description's state names and the table's keys are two separate lists that must agree:
    // both hold the same seven states, from Idle to Attack. Add or rename a state in both, or its
    // relay will ask for one that the handle does not know.
    AnimatorController* relayed =
        animator != nullptr ? MakeRelayController(scene::PlatformerStatesDescription(), "PlatformerStates", scripts,
                                                  objects, made, error)
                            : nullptr;
    if (relayed == nullptr)
    {
        if (error.empty())
            error = "cannot add the platformer sample's Animator";
        return false;
    }
    // Assigned last, when the controller already has its states and relays and has been awakened.
    animator->SetRuntimeAnimatorController(relayed);
    return true;
}
