/*
 * Declares small components that mostly sit beside a SkeletonAnimation and take it from their own
 * object, either always or when none is assigned. Their fields fall into two groups: settings
 * edited from outside, and run-time state such as resolved events, slots, property blocks and
 * handlers, which starts out null or zero. The run-time state is filled in by Start or OnEnable,
 * and the update and callback methods then rely on it.
 */
#pragma once
// Components that react to a skeleton's animation events (forwarding named events to engine events,
// playing a sound on one, logging them) and that change how a skeleton is drawn: colours of the skeleton and
// its slots, a slot's tint copied into material properties, random gradient tints, a material swapped
// through the renderer's override table, and post-processing of the built vertices.

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/List.h"

namespace ZorvaEngine
{
class AudioClip;
class AudioSource;
class Gradient;
class Material;
class MaterialPropertyBlock;
class MeshRenderer;
} // namespace ZorvaEngine

namespace ZorvaEngine::Events
{
class ZorvaEvent;
}

namespace Game::Samples
{
// Pairs an event name with the engine event to invoke. It is a plain object, not a component, so
// SkeletonEventBridge resolves, subscribes and unsubscribes it.
class EventBinding : public Tarvik::Object
{
    TARVIK_CLASS(EventBinding, Tarvik::Object)

public:
    EventBinding() = default;
    void OnEvent(Zorva::Kits::Skeletons::TrackEntry* entry, Zorva::Kits::Skeletons::Event* event);

    Tarvik::String* eventName = nullptr;
    ZorvaEngine::Events::ZorvaEvent* handler = nullptr;
    // Made once and kept, so that the binding is never subscribed twice.
    Zorva::Kits::Skeletons::AnimationState::EventHandler* listener = nullptr;
    // Points into the skeleton data, which owns the entry; null until resolved or when the name is
    // unknown.
    const Zorva::Kits::Skeletons::EventData* eventData = nullptr;
};

// Holds any number of bindings for one skeleton, each with its own subscription to the animation
// state.
class SkeletonEventBridge : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SkeletonEventBridge, ZorvaEngine::MonoBehaviour)

public:
    SkeletonEventBridge();

    void Start();
    void OnDestroy();

    Tarvik::List<EventBinding*>* events;
    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonComponent = nullptr;
    // The same component as skeletonComponent, used for reaching the animation state.
    Zorva::Kits::Skeletons::SkeletonAnimation* animationStateComponent = nullptr;
};

// Plays one clip, with a slightly varied pitch, when the named event is raised.
class EventSoundPlayer : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(EventSoundPlayer, ZorvaEngine::MonoBehaviour)

public:
    EventSoundPlayer() = default;

    void OnValidate();
    void Start();
    void HandleAnimationStateEvent(Zorva::Kits::Skeletons::TrackEntry* entry, Zorva::Kits::Skeletons::Event* event);
    void Play();

    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
    Tarvik::String* eventName = nullptr;
    ZorvaEngine::AudioSource* audioSource = nullptr;
    ZorvaEngine::AudioClip* audioClip = nullptr;
    float basePitch = 1;
    // Largest deviation from basePitch in either direction; 0 gives the same pitch every time.
    float randomPitchOffset = 0.1f;
    bool logDebugMessage = false;
    // Resolved once in Start, so changing eventName afterwards has no effect on which event
    // matches.
    const Zorva::Kits::Skeletons::EventData* eventData = nullptr;
};

class AnimationEventLogger : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(AnimationEventLogger, ZorvaEngine::MonoBehaviour)

public:
    // The two animations it plays: one once after two seconds, then the run looping.
    static constexpr const char* kFirstAnimation = "jump";
    static constexpr const char* kRunAnimation = "run";

    AnimationEventLogger() = default;

    void Start();
    void HandleEvent(Zorva::Kits::Skeletons::TrackEntry* entry, Zorva::Kits::Skeletons::Event* event);
    void HandleEnd(Zorva::Kits::Skeletons::TrackEntry* entry);
    void Replay();

    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
};

// One slot's colour, held by value in the list; a null slot name makes the entry inert.
struct SlotColorSetting
{
    TARVIK_STRUCT(SlotColorSetting)

    Tarvik::String* slot = nullptr;
    ZorvaEngine::Color color = ZorvaEngine::Color(1, 1, 1, 1);
};

// Sets colours once at start and again on validation, not per frame, so an animation that keys
// them can change them afterwards.
class SkeletonColorSetup : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SkeletonColorSetup, ZorvaEngine::MonoBehaviour)

public:
    SkeletonColorSetup();

    void Start() { ApplySettings(); }
    void OnValidate() { ApplySettings(); }
    void ApplySettings();

    ZorvaEngine::Color skeletonColor = ZorvaEngine::Color(1, 1, 1, 1);
    Tarvik::List<SlotColorSetting>* slotSettings;
};

class SlotTintToMaterial : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SlotTintToMaterial, ZorvaEngine::MonoBehaviour)

public:
    SlotTintToMaterial();

    void Start() { Initialize(false); }
    // Pass true to rebuild the cached state; false does the work only the first time.
    void Initialize(bool overwrite);
    void Update();
    // Clears the block, removing its overrides (on disable).
    void OnDisable();

    Tarvik::String* slotName = nullptr;
    Tarvik::String* colorPropertyName;
    Tarvik::String* blackPropertyName;
    ZorvaEngine::MaterialPropertyBlock* block = nullptr;
    ZorvaEngine::MeshRenderer* meshRenderer = nullptr;
    // Belongs to the skeleton and is only borrowed here, so it needs looking up again if the
    // skeleton is rebuilt.
    Zorva::Kits::Skeletons::Slot* slot = nullptr;
    int32_t colorPropertyId = 0, blackPropertyId = 0;
};

// Tints the renderer with a random colour from the gradient at intervals, through a property block
// rather than the material itself.
class RandomGradientTint : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RandomGradientTint, ZorvaEngine::MonoBehaviour)

public:
    RandomGradientTint();

    void Start();
    void Update();

    float changeInterval = 1;
    ZorvaEngine::Gradient* gradient;
    Tarvik::String* colorPropertyName;
    ZorvaEngine::MaterialPropertyBlock* block = nullptr;
    // Seconds left until the next colour.
    float timer = 0;
};

// Switches one material for another at run time; overrideEnabled may be changed at any moment and
// is picked up by the next Update.
class MaterialOverrideToggle : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(MaterialOverrideToggle, ZorvaEngine::MonoBehaviour)

public:
    MaterialOverrideToggle();

    void Start();
    void Update();
    void SetOverride();

    ZorvaEngine::Material* originalMaterial = nullptr;
    ZorvaEngine::Material* replacementMaterial = nullptr;
    bool overrideEnabled = true;
    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonRenderer = nullptr;
    Tarvik::String* propertyName;
    float propertyValue = 1;
    // The flag's value as of the last Start or Update, used to detect a change.
    bool previousEnabled = false;
    ZorvaEngine::MaterialPropertyBlock* block = nullptr;
};

// The vertex effects subscribe on every enable and unsubscribe on disable, so toggling never stacks handlers.
class VertexJitterEffect : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(VertexJitterEffect, ZorvaEngine::MonoBehaviour)

public:
    VertexJitterEffect() = default;

    void OnEnable();
    void OnDisable();
    // Called by the renderer after the mesh vertices are built, and changes them in the buffer.
    void ProcessVertices(Zorva::Kits::Skeletons::MeshGeneratorBuffers* buffers);

    float jitterMagnitude = 0.2f;
    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonRenderer = nullptr;
    // Kept so that OnDisable can remove exactly what OnEnable added.
    Zorva::Kits::Skeletons::SkeletonAnimation::VertexHandler* handler = nullptr;
};

class VertexAxisTransformEffect : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(VertexAxisTransformEffect, ZorvaEngine::MonoBehaviour)

public:
    VertexAxisTransformEffect() = default;

    void OnEnable();
    void OnDisable();
    void ProcessVertices(Zorva::Kits::Skeletons::MeshGeneratorBuffers* buffers);

    // Where the unit x vector ends up; together with yAxis it can rotate, scale, mirror or shear.
    // For example (2, 0) doubles the width.
    ZorvaEngine::Vector2 xAxis = ZorvaEngine::Vector2(1, 0);
    ZorvaEngine::Vector2 yAxis = ZorvaEngine::Vector2(0, 1);
    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonRenderer = nullptr;
    Zorva::Kits::Skeletons::SkeletonAnimation::VertexHandler* handler = nullptr;
};
} // namespace Game::Samples
