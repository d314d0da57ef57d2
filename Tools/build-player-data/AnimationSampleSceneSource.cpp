/*
 * Builds one scene out of nine small builders that share a single skeleton asset.
 * MakeAnimationSampleScene makes the camera and the asset, bundles them with the caller's lists in
 * a SceneParts, and runs the builders in a && chain that stops at the first failure. Eight of them
 * place a hero, attach a sample script and fill its fields; the ninth sets up a loader instead.
 * Inside a builder a failed step yields null, the steps after it are skipped, and one check near
 * the end of the chain returns false. The error text is shared, and the helpers here write it only
 * while it is empty, so the first cause survives.
 */
#include "Tools/build-player-data/AnimationSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Tools/build-player-data/ParticleSystemsSource.h"
#include "Platform/Kits/Skeleton/ReferenceAssets.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "game/util/samples/CharacterSample.h"
#include "game/util/samples/Demonstrations.h"
#include "game/util/samples/EventsAndTweaks.h"
#include "game/util/samples/PlaybackDrivers.h"

#include "Tarvik/String.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace Skeletons = Zorva::Kits::Skeletons;
namespace Samples = Game::Samples;
using namespace animation_sample_scene;

// What the scene's parts share while it is made.
struct SceneParts
{
    // The members are references to the caller's variables, apart from the asset pointer, so a
    // SceneParts must not outlive the call that made it. It is filled by position in braces:
    // reordering the members means reordering that initializer.
    const std::vector<std::pair<int64_t, Object*>>& scripts;
    Skeletons::SkeletonDataAsset* hero;
    std::vector<Object*>& objects;
    // Holds what the caller destroys after writing; `objects` is the list of what belongs to the
    // scene. A material or reference asset goes into both, a game object or component into
    // `objects` alone.
    std::vector<Object*>& made;
    std::string& error;

    // Looks the class up by its full name, namespace included. A missing class leaves null and
    // names itself in `error`, unless an earlier failure has already been recorded there.
    MonoScript* Script(const char* className)
    {
        MonoScript* script = FindScript(scripts, className);
        if (script == nullptr && error.empty())
            error = std::string("the script class ") + className + " is not listed";
        return script;
    }
    // T and `className` must name the same class: the text picks the script, T decides the type of
    // the pointer handed back, and nothing here compares the two.
    template <class T> T* Add(GameObject& go, const char* className)
    {
        MonoScript* script = Script(className);
        return script != nullptr ? AddScript<T>(go, *script, objects, error) : nullptr;
    }
    // A hero at the place: its game object, or null; `skeleton` is its skeleton component.
    GameObject* Hero(const char* name, float x, float y, Skeletons::SkeletonAnimation*& skeleton)
    {
        MonoScript* script = Script("Zorva.Kits.Skeletons.SkeletonAnimation");
        // The component is made inside AddSkeletonCharacter, which returns the game object, so the
        // loop below has to search for it among the object's components.
        GameObject* go = script != nullptr ? AddSkeletonCharacter(name, x, y, hero, *script, objects, error) : nullptr;
        skeleton = nullptr;
        // Stops at the first component whose script side is a SkeletonAnimation. Without a game
        // object the loop does not run and `skeleton` stays null.
        for (int32_t i = 0; go != nullptr && skeleton == nullptr && i < go->GetComponentCount(); ++i)
            skeleton = ScriptOf<Skeletons::SkeletonAnimation>(go->GetComponentAtIndex(i));
        // A game object without the skeleton component counts as a failure too, so callers that
        // get a non-null object may use `skeleton` unchecked.
        return skeleton != nullptr ? go : nullptr;
    }
    // Ties an animation name to the shared hero asset. The name also becomes the object's name,
    // and it is not looked up in the skeleton here, so a misspelt one still gives a non-null
    // reference.
    Skeletons::AnimationReferenceAsset* Animation(const char* animation)
    {
        MonoScript* script = Script("Zorva.Kits.Skeletons.AnimationReferenceAsset");
        auto* reference = script != nullptr ? AddScriptableObject<Skeletons::AnimationReferenceAsset>(
                                                  *script, animation, objects, made, error)
                                            : nullptr;
        if (reference != nullptr)
        {
            reference->skeletonDataAsset = hero;
            reference->animationName = Tarvik::String::New(animation);
        }
        return reference;
    }
    // Adds an engine component, as opposed to a script, and lists it for the scene. The search
    // through `objects` keeps repeated calls on one game object from listing a component twice:
    // the character gets three audio sources this way, and each later call skips those already
    // listed.
    template <class T> T* Native(GameObject& go)
    {
        Component* component = AddComponent(go, TypeOf<T>(), nullptr, nullptr);
        if (component == nullptr)
        {
            if (error.empty())
                error = std::string("cannot add a ") + TypeOf<T>()->GetName() + " to " + go.GetName();
            return nullptr;
        }
        // With the components it requires, which the engine added beside it.
        for (int32_t i = 0; i < go.GetComponentCount(); ++i)
            if (Component* added = &go.GetComponentAtIndex(i);
                std::find(objects.begin(), objects.end(), added) == objects.end())
                objects.push_back(added);
        return static_cast<T*>(component);
    }
    // Sparks on a child at (x, y) of the object that play only when a sample plays them: one burst of small,
    // quick particles drawn with `material`.
    ZorvaEngine::ParticleSystem* Sparks(GameObject& go, float x, float y, ZorvaEngine::Material* material)
    {
        GameObject& child = CreateGameObject("Sparks", "Transform", nullptr);
        Transform& transform = *child.QueryComponent<Transform>();
        // The parent is set before the position, so (x, y) is an offset from the hero. For the
        // character at (-0.9, 2.2) an offset of (0.7, 0) puts the sparks at (-0.2, 2.2), if the
        // hero is neither scaled nor turned.
        transform.SetParent(go.QueryComponent<Transform>());
        transform.SetLocalPosition(Vector3f(x, y, 0));
        // The child and its transform are listed by hand, before Native runs; its search then
        // finds the transform present and adds just the particle components.
        objects.push_back(&child);
        objects.push_back(&transform);
        ParticleSystem* system = Native<ParticleSystem>(child);
        // The renderer is not added here by name: it comes along with the particle system as a
        // required component, hence the null check.
        ParticleSystemRenderer* renderer = child.QueryComponent<ParticleSystemRenderer>();
        if (system == nullptr || renderer == nullptr || !ConfigureSampleParticleSystem(*system, "sparks"))
        {
            if (error.empty())
                error = std::string("cannot make the sparks of ") + go.GetName();
            return nullptr;
        }
        // The slot has to exist before index 0 can be filled. The renderer takes the material by
        // instance ID, so the engine object behind the script-side material is fetched first.
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(static_cast<::Object*>(material->GetCachedPtr())->GetInstanceID(), 0);
        return ScriptOf<ZorvaEngine::ParticleSystem>(*system);
    }
    // Wraps the new engine component in its script-side object, the type that the sample scripts'
    // fields hold.
    ZorvaEngine::AudioSource* Speaker(GameObject& go)
    {
        ::AudioSource* source = Native<::AudioSource>(go);
        return source != nullptr ? ScriptOf<ZorvaEngine::AudioSource>(*source) : nullptr;
    }
    // A sprite material over the texture (none: the material alone, as a property source).
    ZorvaEngine::Material* SpriteMaterial(Shader* shader, const char* name, Texture2D* texture)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        made.push_back(material);
        objects.push_back(material);
        material->SetName(name);
        // The texture is stored by its instance ID. With none given, `_MainTex` is left untouched
        // and the shader's default applies.
        if (texture != nullptr)
            material->GetSavedProperties().m_TexEnvs[GetPropertyID("_MainTex")].m_Texture.SetInstanceID(
                texture->GetInstanceID());
        return ScriptOf<ZorvaEngine::Material>(*material);
    }
};

// Three scripts work together on this hero: input and view both point at the model, so the model
// is added first. `sparks` is shared with the tint flash hero.
bool AddCharacter(SceneParts& parts, ZorvaEngine::Material* sparks)
{
    Skeletons::SkeletonAnimation* hero = nullptr;
    GameObject* go = parts.Hero("Character", kLeftX, kRowY[0], hero);
    auto* model = go != nullptr ? parts.Add<Samples::CharacterModel>(*go, "Game.Samples.CharacterModel") : nullptr;
    auto* input = model != nullptr ? parts.Add<Samples::CharacterInput>(*go, "Game.Samples.CharacterInput") : nullptr;
    auto* view = input != nullptr ? parts.Add<Samples::CharacterView>(*go, "Game.Samples.CharacterView") : nullptr;
    // `view` is non-null only if the hero, the model and the input all are, so this one test
    // covers the four steps.
    if (view == nullptr)
        return false;
    input->model = model;
    view->model = model;
    view->skeletonAnimation = hero;
    view->run = parts.Animation("run");
    view->idle = parts.Animation("idle");
    view->shoot = parts.Animation("shoot");
    view->jump = parts.Animation("jump");
    MonoScript* eventScript = parts.Script("Zorva.Kits.Skeletons.EventDataReferenceAsset");
    view->footstepEvent = eventScript != nullptr ? AddScriptableObject<Skeletons::EventDataReferenceAsset>(
                                                       *eventScript, "footstep", parts.objects, parts.made, parts.error)
                                                 : nullptr;
    // The five assets are requested first and tested together here, before the event asset is
    // written to below.
    if (view->footstepEvent == nullptr || view->run == nullptr || view->idle == nullptr || view->shoot == nullptr ||
        view->jump == nullptr)
        return false;
    view->footstepEvent->skeletonDataAsset = parts.hero;
    view->footstepEvent->eventName = Tarvik::String::New("footstep");
    // The starting animation, given by name.
    hero->AnimationName = Tarvik::String::New("idle");
    view->footstepSource = parts.Speaker(*go);
    view->gunSource = parts.Speaker(*go);
    view->jumpSource = parts.Speaker(*go);
    // Set 0.7 to the right, on the gun's side of the body.
    view->gunParticles = parts.Sparks(*go, 0.7f, 0, sparks);
    return view->footstepSource != nullptr && view->gunSource != nullptr && view->jumpSource != nullptr &&
           view->gunParticles != nullptr;
}

bool AddFixedStepHero(SceneParts& parts)
{
    Skeletons::SkeletonAnimation* hero = nullptr;
    GameObject* go = parts.Hero("FixedStep", kRightX, kRowY[0], hero);
    auto* driver = go != nullptr ? parts.Add<Samples::FixedStepSkeletonUpdater>(
                                         *go, "Game.Samples.FixedStepSkeletonUpdater")
                                   : nullptr;
    if (driver == nullptr)
        return false;
    // Played once instead of looped, so the end of the fall stays apart from its start; the driver
    // below advances it in steps of 1/15 s.
    hero->AnimationName = Tarvik::String::New("death");
    hero->loop = false;
    driver->skeletonAnimation = hero;
    driver->frameDeltaTime = kStep;
    return true;
}

bool AddTintedHero(SceneParts& parts)
{
    Skeletons::SkeletonAnimation* hero = nullptr;
    GameObject* go = parts.Hero("Tinted", kLeftX, kRowY[1], hero);
    auto* setup = go != nullptr ? parts.Add<Samples::SkeletonColorSetup>(*go,
                                                                           "Game.Samples.SkeletonColorSetup")
                                  : nullptr;
    if (setup == nullptr)
        return false;
    // The setting is completed before it is added, so the list receives the finished slot and
    // colour.
    Samples::SlotColorSetting body;
    body.slot = Tarvik::String::New("body");
    body.color = ZorvaEngine::Color(0, 0, 1, 1);
    setup->slotSettings->Add(body);
    return true;
}

bool AddOverriddenHero(SceneParts& parts, Shader* shader)
{
    Skeletons::SkeletonAnimation* hero = nullptr;
    GameObject* go = parts.Hero("Overridden", kRightX, kRowY[1], hero);
    auto* toggle = go != nullptr ? parts.Add<Samples::MaterialOverrideToggle>(*go,
                                                                                "Game.Samples.MaterialOverrideToggle")
                                   : nullptr;
    // `toggle` is folded into this condition: a null toggle gives a null texture, and the single
    // check below covers both.
    Texture2D* yellow =
        toggle != nullptr ? AddFlatTexture("animation-override", kOverrideColour, 4, parts.objects, parts.made) : nullptr;
    if (yellow == nullptr)
        return false;
    // The first material of the shared asset is the one to be replaced, so the asset must already
    // have its materials. The other heroes use the same asset, which is left unchanged here.
    toggle->originalMaterial = (*parts.hero->materials)[0];
    toggle->replacementMaterial = parts.SpriteMaterial(shader, "animation-override", yellow);
    return true;
}

bool AddMirroredHero(SceneParts& parts)
{
    Skeletons::SkeletonAnimation* hero = nullptr;
    GameObject* go = parts.Hero("Mirrored", kLeftX, kRowY[2], hero);
    auto* effect = go != nullptr ? parts.Add<Samples::VertexAxisTransformEffect>(
                                         *go, "Game.Samples.VertexAxisTransformEffect")
                                   : nullptr;
    if (effect == nullptr)
        return false;
    // Both axes are reversed, which amounts to a half turn: a vertex at (0.7, 0.2) lands at (-0.7,
    // -0.2), so the gun shows on the left and the eyes below.
    effect->xAxis = ZorvaEngine::Vector2(-1, 0);
    effect->yAxis = ZorvaEngine::Vector2(0, -1);
    return true;
}

bool AddScrubbedHero(SceneParts& parts)
{
    Skeletons::SkeletonAnimation* hero = nullptr;
    GameObject* go = parts.Hero("Scrubbed", kRightX, kRowY[2], hero);
    auto* scrubber = go != nullptr ? parts.Add<Samples::AnimationPoseScrubber>(*go,
                                                                                 "Game.Samples.AnimationPoseScrubber")
                                     : nullptr;
    if (scrubber == nullptr)
        return false;
    // The pose is fixed by an animation and a time, 0.5 here, and not by playback.
    scrubber->animation = parts.Animation("pole");
    scrubber->time = kScrubTime;
    return scrubber->animation != nullptr;
}

bool AddFlashingHero(SceneParts& parts, ZorvaEngine::Material* sparks)
{
    Skeletons::SkeletonAnimation* hero = nullptr;
    GameObject* go = parts.Hero("TintFlash", kLeftX, kRowY[3], hero);
    auto* demo = go != nullptr ? parts.Add<Samples::TintFlashDemo>(*go, "Game.Samples.TintFlashDemo") : nullptr;
    if (demo == nullptr)
        return false;
    demo->skeletonAnimation = hero;
    demo->firstAnimation = parts.Animation("shoot");
    demo->secondAnimation = parts.Animation("idle");
    // The colour comes from the header, where the player tests read it too; alpha is fixed at 1.
    demo->flashColor = ZorvaEngine::Color(kFlashColour[0], kFlashColour[1], kFlashColour[2], 1);
    demo->particles = parts.Sparks(*go, 0, 0.6f, sparks);
    return demo->firstAnimation != nullptr && demo->secondAnimation != nullptr && demo->particles != nullptr;
}

bool AddWalker(SceneParts& parts)
{
    Skeletons::SkeletonAnimation* hero = nullptr;
    GameObject* go = parts.Hero("Walker", kRightX, kRowY[3], hero);
    auto* walker = go != nullptr ? parts.Add<Samples::KeyboardBlinkController>(*go,
                                                                                 "Game.Samples.KeyboardBlinkController")
                                   : nullptr;
    if (walker == nullptr)
        return false;
    // This script takes plain names where others take reference assets. "eyes" serves twice, as
    // the slot and as the open attachment; a blink swaps in "eyes-closed" on that slot.
    walker->idleAnimation = Tarvik::String::New("idle");
    walker->attackAnimation = Tarvik::String::New("shoot");
    walker->moveAnimation = Tarvik::String::New("run");
    walker->eyesSlot = Tarvik::String::New("eyes");
    walker->eyesOpenAttachment = Tarvik::String::New("eyes");
    walker->blinkAttachment = Tarvik::String::New("eyes-closed");
    walker->moveSpeed = 0.5f;
    return true;
}

// The loader reads the hero's own exported texts and page, as a game would read downloaded files.
bool AddRuntimeLoader(SceneParts& parts, Shader* shader)
{
    GameObject& go = CreateGameObject("RuntimeLoader", "Transform", nullptr);
    parts.objects.push_back(&go);
    parts.objects.push_back(go.QueryComponent<Transform>());
    auto* loader = parts.Add<Samples::RuntimeAssetLoadDemo>(go, "Game.Samples.RuntimeAssetLoadDemo");
    if (loader == nullptr)
        return false;
    // The page is found by name among the objects made so far, so the hero asset must be built
    // before this runs. Other textures, such as the yellow override, are passed over; with several
    // matches the last one wins.
    Texture2D* page = nullptr;
    for (Object* object : parts.objects)
        if (Texture2D* texture = object_cast<Texture2D>(object);
            texture != nullptr && std::strcmp(texture->GetName(), "hero.png") == 0)
            page = texture;
    if (page == nullptr)
    {
        parts.error = "no page texture of the hero";
        return false;
    }
    loader->skeletonJson = parts.hero->skeletonJSON;
    loader->atlasText = parts.hero->atlasText;
    loader->textures = Tarvik::Array<ZorvaEngine::Texture2D*>::New(1);
    (*loader->textures)[0] = ScriptOf<ZorvaEngine::Texture2D>(*page);
    // No texture is given, since this material serves as a source of properties for the loader's
    // own.
    loader->materialPropertySource = parts.SpriteMaterial(shader, "animation-runtime-source", nullptr);
    return true;
}
} // namespace

bool MakeAnimationSampleScene(const std::string& content, Shader* spriteShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    // The camera goes first because callers expect its game object at the front of `objects`.
    if (!AddSampleCamera("Animation_Camera", kCameraSize, kBackground, objects, error))
        return false;
    Skeletons::SkeletonDataAsset* hero = skeletons.MakeAsset(content, "hero", spriteShader, scripts, objects, error);
    if (hero == nullptr)
        return false;
    SceneParts parts{scripts, hero, objects, made, error};
    // White sparks: the sprite material over its default white texture.
    ZorvaEngine::Material* sparks = parts.SpriteMaterial(spriteShader, "animation-sparks", nullptr);
    // The order here is the order of the objects in the scene. After a failure, what was already
    // made stays in the lists for the caller to deal with.
    const bool ok = AddCharacter(parts, sparks) && AddFixedStepHero(parts) && AddTintedHero(parts) &&
                    AddOverriddenHero(parts, spriteShader) && AddMirroredHero(parts) && AddScrubbedHero(parts) &&
                    AddFlashingHero(parts, sparks) && AddWalker(parts) && AddRuntimeLoader(parts, spriteShader);
    // Covers failures that left no text, such as a hero without its skeleton component.
    if (!ok && error.empty())
        error = "cannot make the animation samples";
    return ok;
}
