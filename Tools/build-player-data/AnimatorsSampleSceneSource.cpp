/*
 * Assembles a scene in memory from game objects, components and the assets they use, for a caller
 * that gets them back in two lists. `objects` takes what belongs in the scene's file, while `made`
 * records assets created on their own, such as meshes, materials and clips, which no game object
 * owns. MakeAnimatorsSampleScene checks its inputs, builds the camera and the block itself, then
 * runs AddSlider, AddFollower and AddSwapper in that order, because the follower's constraint
 * needs the slider's transform. A step that fails ends the build, and whatever was listed before
 * it stays in both lists.
 */
#include "Tools/build-player-data/AnimatorsSampleSceneSource.h"

#include "Tools/build-player-data/AnimationClipSource.h"
#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Constraints/ConstraintSource.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace
{
namespace animatorssample
{
// A flat-colour sprite renderer on `owner`, its sprite and material made for it.
SpriteRenderer* AddFlatSpriteRenderer(GameObject& owner, const char* spriteName, const char* materialName,
                                      const uint8_t (&colour)[3], Shader& flatShader, std::vector<Object*>& objects,
                                      std::vector<Object*>& made)
{
    namespace scene = animators_sample_scene;
    // With kSliderSide at 0.5 the last number passed to AddFlatSprite is 8 / 0.5 = 16 pixels per
    // unit, so 8 pixels span half a world unit. The Slider and the Follower both come through here
    // and so have the same size.
    constexpr int32_t kSide = 8;
    Sprite* sprite = AddFlatSprite(spriteName, colour, kSide, kSide / scene::kSliderSide, objects, made);
    Material* material = Material::CreateMaterial(&flatShader, 0);
    material->SetName(materialName);
    // The colour arrives as bytes and the material wants fractions: the slider's {60, 200, 230}
    // becomes about (0.24, 0.78, 0.90), with alpha fixed at 1.
    material->GetSavedProperties().m_Colors[GetPropertyID("_Color")] =
        ColorRGBAf(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
    // Listed before the null check below, so a failure further down still leaves the material on
    // record in both lists.
    objects.push_back(material);
    made.push_back(material);
    auto* renderer = static_cast<SpriteRenderer*>(AddComponent(owner, TypeOf<SpriteRenderer>(), nullptr, nullptr));
    // Tested before the renderer is used or listed, so that no null entry gets into `objects`. The
    // message is left to the caller, which knows which object it was building.
    if (sprite == nullptr || renderer == nullptr)
        return nullptr;
    // The slot has to exist before slot 0 can be filled, hence the count first. Material and
    // sprite are both referred to by instance ID, not by pointer.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    renderer->SetSprite(sprite->GetInstanceID());
    objects.push_back(renderer);
    return renderer;
}

// A game object at local `position` under `parent` (none for a root), its transform listed.
Transform& AddTransformObject(const char* name, const Vector3f& position, Transform* parent,
                              std::vector<Object*>& objects)
{
    GameObject& object = CreateGameObject(name, "Transform", nullptr);
    objects.push_back(&object);
    Transform& transform = *object.QueryComponent<Transform>();
    // Parenting comes before the position, so `position` is what finally stands as the local
    // position, whatever parenting does to the local values.
    if (parent != nullptr)
        transform.SetParent(parent);
    transform.SetLocalPosition(position);
    objects.push_back(&transform);
    return transform;
}

// The sprite that the sample controller slides, with its script that the clip's speed curve also reaches.
Transform* AddSlider(Shader& flatShader, MonoScript& script, std::vector<Object*>& objects, std::vector<Object*>& made,
                     std::string& error)
{
    namespace scene = animators_sample_scene;
    // The clip moves the slider's local position; its track holds it below the bouncing block.
    Transform& track = AddTransformObject("SliderTrack", Vector3f(0.0f, scene::kSliderY, 0.0f), nullptr, objects);
    // Starts at the left end of the slide, x = -2. As the track sits at y = -1, a local (-2, 0, 0)
    // is (-2, -1, 0) in the world, and the clip can keep y at 0.
    Transform& transform = AddTransformObject(scene::kSliderName, Vector3f(-2.0f, 0.0f, 0.0f), &track, objects);
    GameObject& slider = transform.GetGameObject();
    SpriteRenderer* renderer = AddFlatSpriteRenderer(slider, "animators-slider", "Animators_SliderColour",
                                                     scene::kSliderColor, flatShader, objects, made);
    auto* animator = static_cast<Animator*>(AddComponent(slider, TypeOf<Animator>(), nullptr, nullptr));
    if (renderer == nullptr || animator == nullptr)
    {
        error = "cannot add the Animators sample's Slider";
        return nullptr;
    }
    // Slide and the controller travel in the scene's file; the sample's other clip is not needed here.
    std::vector<AnimationClip*> clips = MakeSampleClips();
    // The whole vector is recorded here although one clip alone goes into the scene, so the unused
    // clip is not lost track of.
    made.insert(made.end(), clips.begin(), clips.end());
    objects.push_back(clips[0]);
    // Takes the same clip that was listed above. Index 0 therefore has to remain Slide in what
    // MakeSampleClips returns; a change of order there would put another motion on the slider.
    AnimatorController* controller = MakeSampleController(*clips[0]);
    objects.push_back(controller);
    made.push_back(controller);
    animator->SetRuntimeAnimatorController(controller);
    objects.push_back(animator);
    // The transform is handed back because AddFollower needs it as its constraint's source. Null
    // stands for failure, and for a script that cannot be added the text in `error` comes from
    // AddScript.
    return AddScript<ZorvaEngine::MonoBehaviour>(slider, script, objects, error) != nullptr ? &transform : nullptr;
}

// A second sprite below the slider whose position constraint follows it. Its track sits one unit under the
// slider's and the offset takes that unit back off, so the follower's local position is the slider's.
bool AddFollower(Shader& flatShader, MonoScript& script, Transform& slider, std::vector<Object*>& objects,
                 std::vector<Object*>& made, std::string& error)
{
    namespace scene = animators_sample_scene;
    // An own track instead of a child of the slider: the follower would otherwise move with its
    // parent and the constraint would have nothing to show.
    Transform& track = AddTransformObject("FollowerTrack", Vector3f(0.0f, scene::kFollowerY, 0.0f), nullptr, objects);
    Transform& transform = AddTransformObject(scene::kFollowerName, Vector3f(-2.0f, 0.0f, 0.0f), &track, objects);
    GameObject& follower = transform.GetGameObject();
    SpriteRenderer* renderer = AddFlatSpriteRenderer(follower, "animators-follower", "Animators_FollowerColour",
                                                     scene::kFollowerColor, flatShader, objects, made);
    auto* constraint =
        static_cast<PositionConstraint*>(AddComponent(follower, TypeOf<PositionConstraint>(), nullptr, nullptr));
    if (renderer == nullptr || constraint == nullptr)
    {
        error = "cannot add the Animators sample's Follower";
        return false;
    }
    // A single source at full weight, so the constrained position is the slider's position plus
    // the offset, with no blending between sources.
    ConstraintSource source;
    source.sourceTransform = &slider;
    source.weight = 1.0f;
    constraint->AddSource(source);
    // The offset is -2 - (-1) = -1. With the slider at world (2, -1, 0) the follower goes to (2,
    // -2, 0), and less its track's y of -2 that is a local (2, 0, 0), the position kFollowerLine
    // speaks of. Changing either y constant keeps this true, since both track and offset derive
    // from them.
    constraint->SetTranslationOffset(Vector3f(0.0f, scene::kFollowerY - scene::kSliderY, 0.0f));
    constraint->SetActive(true);
    objects.push_back(constraint);
    return AddScript<ZorvaEngine::MonoBehaviour>(follower, script, objects, error) != nullptr;
}
// A sprite whose legacy clip swaps it for a wider one, and its flat colour for a second one, at the swap time.
bool AddSwapper(std::vector<Object*>& objects, std::vector<Object*>& made, Shader& flatShader, std::string& error)
{
    namespace scene = animators_sample_scene;
    constexpr int32_t kSide = 8;
    const float* at = scene::kSwapperPosition;
    GameObject& swapper = AddTransformObject(scene::kSwapperName, Vector3f(at[0], at[1], at[2]), nullptr, objects)
                              .GetGameObject();
    Sprite* sprites[2];
    Material* materials[2];
    // Both looks are built in one pass, and a sprite that could not be made is noticed after the
    // loop, together with the components.
    for (int i = 0; i < 2; ++i)
    {
        const std::string name = std::string("animators-swap-") + char('a' + i);
        // Both sprites have 8 pixels a side and differ in pixels per unit: 8 / 1 = 8 gives a side
        // of one unit, 8 / 2 = 4 gives two.
        sprites[i] = AddFlatSprite(name.c_str(), scene::kSwapperColors[i], kSide, kSide / scene::kSwapperSides[i],
                                   objects, made);
        materials[i] = Material::CreateMaterial(&flatShader, 0);
        materials[i]->SetName((std::string("Animators_SwapperColour") + char('A' + i)).c_str());
        const uint8_t* colour = scene::kSwapperColors[i];
        materials[i]->GetSavedProperties().m_Colors[GetPropertyID("_Color")] =
            ColorRGBAf(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
        objects.push_back(materials[i]);
        made.push_back(materials[i]);
    }
    auto* renderer = static_cast<SpriteRenderer*>(AddComponent(swapper, TypeOf<SpriteRenderer>(), nullptr, nullptr));
    auto* animation = static_cast<Animation*>(AddComponent(swapper, TypeOf<Animation>(), nullptr, nullptr));
    if (sprites[0] == nullptr || sprites[1] == nullptr || renderer == nullptr || animation == nullptr)
    {
        error = "cannot add the Animators sample's Swapper";
        return false;
    }
    // The renderer starts with the same sprite and material as the curves' keys at time 0, so the
    // object looks the same before the clip's first sample as after it.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(materials[0]->GetInstanceID(), 0);
    renderer->SetSprite(sprites[0]->GetInstanceID());
    objects.push_back(renderer);
    objects.push_back(animation);
    AnimationClip* swap = CreateObjectFromCode<AnimationClip>();
    swap->SetName("Swap");
    // The Animation component plays legacy clips, so the clip has to be marked as one before it is
    // added.
    swap->SetLegacy(true);
    // The last keys lie at the very end of the clip. Clamping forever goes on holding them, so the
    // second sprite and colour stay once the swap has happened.
    swap->SetWrapMode(AnimationState::kWrapClampForever);
    // Object references cannot be blended, so a curve of two keys is a step: the first object from
    // time 0 up to kSwapTime (1 second), the second from then on.
    const auto keys = [](Object* first, Object* second) {
        dynamic_array<PPtrKeyframe> out(kMemTempAlloc);
        out.push_back(PPtrKeyframe{0.0f, PPtr<Object>(first)});
        out.push_back(PPtrKeyframe{scene::kSwapTime, PPtr<Object>(second)});
        return out;
    };
    swap->AddPPtrCurve(keys(sprites[0], sprites[1]), "", TypeOf<SpriteRenderer>(), "m_Sprite");
    // Names slot 0 of the renderer's material array, the one slot that SetMaterialCount(1) made
    // above. With the same key times as the sprite curve, shape and colour change together.
    swap->AddPPtrCurve(keys(materials[0], materials[1]), "", TypeOf<SpriteRenderer>(), "m_Materials.Array.data[0]");
    objects.push_back(swap);
    made.push_back(swap);
    // The clip is added to the component's set and also made its default, which is the one that
    // automatic play starts.
    animation->AddClip(swap);
    animation->SetClip(swap);
    animation->SetPlayAutomatically(true);
    return true;
}
} // namespace animatorssample
} // namespace

bool MakeAnimatorsSampleScene(const std::string&, Shader* flatShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton&,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    namespace scene = animators_sample_scene;
    // The inputs are checked before anything is created, so this failure leaves `objects` and
    // `made` untouched, and the references taken from these pointers further down are valid.
    MonoScript* bouncerScript = FindScript(scripts, "Sample.Bouncer");
    MonoScript* sliderScript = FindScript(scripts, "Sample.Slider");
    MonoScript* followerScript = FindScript(scripts, "Sample.Follower");
    if (bouncerScript == nullptr || sliderScript == nullptr || followerScript == nullptr || flatShader == nullptr)
    {
        // If shader and scripts are both missing, the message names the shader.
        error = flatShader == nullptr ? "no flat shader for the Animators sample"
                                      : "no Bouncer, Slider or Follower script for the Animators sample";
        return false;
    }
    GameObject& cameraObject = CreateGameObject("Animators_Camera", "Transform", nullptr);
    // The built-in tag "MainCamera".
    cameraObject.SetTag(5);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    // The camera looks along +z, so it stands back at z = -10 from objects at z = 0. With its
    // centre at y = 0.5 and a half-height of 4.5 it covers y from -4 to 5, which takes in the
    // follower's track at -2 and the swapper at 3.2.
    cameraTransform.SetLocalPosition(Vector3f(0.0f, 0.5f, -10.0f));
    // Goes in ahead of everything else, as callers may count on the camera's game object being the
    // first entry.
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = "cannot add the Animators sample's camera";
        return false;
    }
    // In orthographic mode the size is half the view's height. On a 9:16 screen 4.5 gives a
    // half-width of 4.5 * 9 / 16, about 2.5 units, which is more than the 2 that the slider
    // travels to each side.
    camera->SetOrthographic(true);
    // Wide enough on a portrait screen for the slider's whole track, x = -2 to 2.
    camera->SetOrthographicSize(4.5f);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(scene::kBackground[0], scene::kBackground[1], scene::kBackground[2], 1.0f));
    objects.push_back(camera);

    Mesh* quad = CreateObjectFromCode<Mesh>();
    quad->SetName("Animators_Quad");
    objects.push_back(quad);
    made.push_back(quad);
    const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    // Both triangles run clockwise as seen from the camera's side (lower left, upper right, lower
    // right for the first), which makes that side the front face. Reversing the order would turn
    // the quad away from the camera.
    const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
    quad->SetVertices(corners, 4);
    quad->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    // Has to follow SetVertices, as the bounds are computed from the vertices and culling relies
    // on them.
    quad->RecalculateBounds();
    Material* material = Material::CreateMaterial(flatShader, 0);
    material->SetName("Animators_BouncerColour");
    // kBouncerColor already holds fractions from 0 to 1, so unlike the sprites' byte colours it is
    // not divided by 255.
    material->GetSavedProperties().m_Colors[GetPropertyID("_Color")] =
        ColorRGBAf(scene::kBouncerColor[0], scene::kBouncerColor[1], scene::kBouncerColor[2], 1.0f);
    objects.push_back(material);
    made.push_back(material);

    GameObject& bouncer = CreateGameObject(scene::kBouncerName, "Transform", nullptr);
    objects.push_back(&bouncer);
    objects.push_back(bouncer.QueryComponent<Transform>());
    auto* filter = static_cast<MeshFilter*>(AddComponent(bouncer, TypeOf<MeshFilter>(), nullptr, nullptr));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(bouncer, TypeOf<MeshRenderer>(), nullptr, nullptr));
    auto* animation = static_cast<Animation*>(AddComponent(bouncer, TypeOf<Animation>(), nullptr, nullptr));
    // The three components are checked together before the first of them is listed or used.
    if (filter == nullptr || renderer == nullptr || animation == nullptr)
    {
        error = "cannot add the Animators sample's Bouncer";
        return false;
    }
    objects.push_back(filter);
    objects.push_back(renderer);
    objects.push_back(animation);
    filter->SetSharedMesh(quad);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    AnimationClip* bounce = MakeBounceClip();
    objects.push_back(bounce);
    made.push_back(bounce);
    animation->AddClip(bounce);
    animation->SetClip(bounce);
    animation->SetPlayAutomatically(true);
    if (AddScript<ZorvaEngine::MonoBehaviour>(bouncer, *bouncerScript, objects, error) == nullptr)
        return false;
    // The && chain below keeps the order and stops at the first failure, so `error` still holds
    // the message of the step that failed.
    Transform* slider = animatorssample::AddSlider(*flatShader, *sliderScript, objects, made, error);
    return slider != nullptr &&
           animatorssample::AddFollower(*flatShader, *followerScript, *slider, objects, made, error) &&
           animatorssample::AddSwapper(objects, made, *flatShader, error);
}
