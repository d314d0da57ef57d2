/*
 * Holds the settings and run-time state of the demonstration components. The public fields with
 * defaults are mostly settings to be assigned from outside; the others start as null and are
 * filled by Start or by the routine. Start launches a routine that returns a Tarvik::Enumerator,
 * except in KeyboardBlinkController, where Start only subscribes to rebuilds. HitReactionDemo has
 * no Start and reacts to key presses in Update, writing its result to a FillGauge, which is itself
 * a plain value holder.
 */
#pragma once
// Self-running skeleton demonstrations, each a component beside (or making) a skeleton: a hit reaction with a
// health display, skeleton data loaded from exported files at run time, spawners of scene and canvas
// skeletons, a keyboard-walked character that blinks, random blinks and secondary-track actions, a fixed
// action cycle, a run-and-pole-vault loop and a tint flash with particles. They share no state.

#include "Platform/Kits/Skeleton/AtlasAsset.h"
#include "Platform/Kits/Skeleton/ReferenceAssets.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/KeyCode.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Enumerator.h"

namespace ZorvaEngine
{
// Named ahead only, since this header uses these types through pointers and does not need their
// full definitions.
class Behaviour;
class Material;
class MaterialPropertyBlock;
class MeshRenderer;
class ParticleSystem;
class TextAsset;
class Texture2D;
namespace UI
{
class Text;
}
} // namespace ZorvaEngine

namespace ZorvaEngine::Events
{
class ZorvaEvent;
}

namespace Game::Samples
{
// Literals the demonstrations share with the other samples.
constexpr const char* kBaseSkin = "base";
constexpr const char* kRunAnimation = "run";

// A bar that shows a fraction from 0 to 1.
class FillGauge : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(FillGauge, ZorvaEngine::MonoBehaviour)

public:
    FillGauge() = default;
    // Starts full. HitReactionDemo writes health / kFullHealth here, for example 0.7 at a health
    // of 70.
    float fillPercent = 1;
};

// Update uses the target, the attacker, the gauge, the text and the four animations without a
// fallback, so they have to be assigned; onAttack alone may stay null.
class HitReactionDemo : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(HitReactionDemo, ZorvaEngine::MonoBehaviour)

public:
    static constexpr int32_t kFullHealth = 100;

    HitReactionDemo() = default;
    void Update();

    Zorva::Kits::Skeletons::SkeletonAnimation* target = nullptr;
    Zorva::Kits::Skeletons::SkeletonAnimation* attacker = nullptr;
    FillGauge* gauge = nullptr;
    ZorvaEngine::UI::Text* healthText = nullptr;
    int32_t health = kFullHealth;
    Zorva::Kits::Skeletons::AnimationReferenceAsset *shootAnimation = nullptr, *hitAnimation = nullptr,
                                                    *idleAnimation = nullptr, *deathAnimation = nullptr;
    ZorvaEngine::Events::ZorvaEvent* onAttack = nullptr;
};

class RuntimeAssetLoadDemo : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RuntimeAssetLoadDemo, ZorvaEngine::MonoBehaviour)

public:
    RuntimeAssetLoadDemo() = default;

    void Start();
    Tarvik::Enumerator StartRoutine();
    void CreateRuntimeAssetsAndGameObject();

    ZorvaEngine::TextAsset* skeletonJson = nullptr;
    ZorvaEngine::TextAsset* atlasText = nullptr;
    Tarvik::Array<ZorvaEngine::Texture2D*>* textures = nullptr;
    ZorvaEngine::Material* materialPropertySource = nullptr;
    // Filled at run time in this order, each from the one before: the atlas, the skeleton data
    // that uses it, and the scene object that shows the data.
    Zorva::Kits::Skeletons::AtlasAsset* runtimeAtlasAsset = nullptr;
    Zorva::Kits::Skeletons::SkeletonDataAsset* runtimeSkeletonDataAsset = nullptr;
    Zorva::Kits::Skeletons::SkeletonAnimation* runtimeSkeletonAnimation = nullptr;
};

class SkeletonSpawner : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SkeletonSpawner, ZorvaEngine::MonoBehaviour)

public:
    SkeletonSpawner() = default;

    void Start();
    Tarvik::Enumerator StartRoutine();
    void PlaceSpawned(Zorva::Kits::Skeletons::SkeletonAnimation* spawned, Zorva::Kits::Skeletons::Animation* animation);

    Zorva::Kits::Skeletons::SkeletonDataAsset* skeletonDataAsset = nullptr;
    int32_t count = 20;
    // May stay null; the skeletons are then spawned without an animation.
    Tarvik::String* startingAnimation = nullptr;
};

class SkeletonGraphicSpawner : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SkeletonGraphicSpawner, ZorvaEngine::MonoBehaviour)

public:
    SkeletonGraphicSpawner();

    void Start();
    Tarvik::Enumerator StartRoutine();

    Zorva::Kits::Skeletons::SkeletonDataAsset* skeletonDataAsset = nullptr;
    Tarvik::String* startingAnimation = nullptr;
    // Has no initializer here because the constructor sets it, to kBaseSkin.
    Tarvik::String* startingSkin;
    ZorvaEngine::Material* skeletonGraphicMaterial = nullptr;
};

// Divides the skeleton between two flows: Update sets the animation, the facing and the position
// from the keys, while Blink changes the attachment of one slot on its own timer.
class KeyboardBlinkController : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(KeyboardBlinkController, ZorvaEngine::MonoBehaviour)

public:
    KeyboardBlinkController() = default;

    void Start();
    void Update();
    void OnRebuild(Zorva::Kits::Skeletons::SkeletonAnimation* component);
    Tarvik::Enumerator Blink();

    Tarvik::String* idleAnimation = nullptr;
    Tarvik::String* attackAnimation = nullptr;
    Tarvik::String* moveAnimation = nullptr;
    // Blink switches this slot between the two attachments named next, first to blinkAttachment
    // and then back to eyesOpenAttachment.
    Tarvik::String* eyesSlot = nullptr;
    Tarvik::String* eyesOpenAttachment = nullptr;
    Tarvik::String* blinkAttachment = nullptr;
    float blinkDuration = 0.05f;
    ZorvaEngine::KeyCode attackKey = ZorvaEngine::KeyCode::Mouse0;
    ZorvaEngine::KeyCode rightKey = ZorvaEngine::KeyCode::D;
    ZorvaEngine::KeyCode leftKey = ZorvaEngine::KeyCode::A;
    float moveSpeed = 3;
    // Start takes it with GetComponent, so the skeleton has to sit on the same game object.
    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
};

class RandomBlinkPlayer : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RandomBlinkPlayer, ZorvaEngine::MonoBehaviour)

public:
    RandomBlinkPlayer() = default;

    void Start();
    Tarvik::Enumerator StartRoutine();

    Zorva::Kits::Skeletons::AnimationReferenceAsset* blinkAnimation = nullptr;
    // Bounds in seconds for the random wait, which is counted from the start of one blink to the
    // start of the next.
    float minimumDelay = 0.15f;
    float maximumDelay = 3;
};

class RandomTrackAlternator : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RandomTrackAlternator, ZorvaEngine::MonoBehaviour)

public:
    RandomTrackAlternator() = default;

    void Start();
    Tarvik::Enumerator Alternate();

    // The base animation keeps track 0 to itself; the two actions share track 1 and so replace
    // each other.
    Zorva::Kits::Skeletons::AnimationReferenceAsset *baseAnimation = nullptr, *firstAction = nullptr,
                                                    *secondAction = nullptr;
    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
};

class ActionCycleDemo : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ActionCycleDemo, ZorvaEngine::MonoBehaviour)

public:
    ActionCycleDemo() = default;

    void Start();
    Tarvik::Enumerator Cycle();

    Tarvik::String* loopAnimationA = nullptr;
    Tarvik::String* idleAnimation = nullptr;
    Tarvik::String* loopAnimationB = nullptr;
    Tarvik::String* unusedAnimation = nullptr; // named for the inspector's pickers; the cycle does not play it
    Tarvik::String* turnAnimation = nullptr;
    Tarvik::String* actionAnimation = nullptr;
    // Seconds given to each of the two loops, so it counts twice in a round.
    float loopDuration = 1.5f;
    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
    // Both pointers come from skeletonAnimation in Start, and Cycle does not fetch them again.
    Zorva::Kits::Skeletons::AnimationState* animationState = nullptr;
    Zorva::Kits::Skeletons::Skeleton* skeleton = nullptr;
};

class PoleRunDemo : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PoleRunDemo, ZorvaEngine::MonoBehaviour)

public:
    PoleRunDemo() = default;

    void Start();
    Tarvik::Enumerator Loop();
    void SetXPosition(float x);

    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
    // Any Behaviour will do, since the loop only switches its enabled flag.
    ZorvaEngine::Behaviour* separator = nullptr;
    Zorva::Kits::Skeletons::AnimationReferenceAsset *runAnimation = nullptr, *poleAnimation = nullptr;
    // Local x of the two ends of the run. endX has to be greater than startX for a run to be seen;
    // with both at 0 the vault repeats on the spot.
    float startX = 0, endX = 0;
};

class TintFlashDemo : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TintFlashDemo, ZorvaEngine::MonoBehaviour)

public:
    TintFlashDemo();

    void Start();
    Tarvik::Enumerator Flash();

    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
    Zorva::Kits::Skeletons::AnimationReferenceAsset *firstAnimation = nullptr, *secondAnimation = nullptr;
    // These defaults equal the plain colours that Flash restores, so a flash shows only once other
    // colours have been set.
    ZorvaEngine::Color flashColor = ZorvaEngine::Color(1, 1, 1, 1);
    ZorvaEngine::Color flashBlackColor = ZorvaEngine::Color(0, 0, 0, 1);
    ZorvaEngine::ParticleSystem* particles = nullptr;
    // Seconds from the start of the first animation to the burst and the flash.
    float flashDelay = 0.5f;
    Tarvik::String* colorPropertyName;
    Tarvik::String* blackPropertyName;
    // Made once at the start of Flash and reused for each change of colour.
    ZorvaEngine::MaterialPropertyBlock* block = nullptr;
    ZorvaEngine::MeshRenderer* meshRenderer = nullptr;
};
} // namespace Game::Samples
