/*
 * Connects a skeleton's animation to sound, logging, colours, materials and vertices, partly
 * through callbacks and partly through per-frame updates. The bridge and the sound player look an
 * event up by name once in Start, keep a pointer to its definition, and compare pointers when the
 * animation state raises an event. The material components fill a property block and hand it to
 * the renderer from Update, so their Start has to have made the block first. The vertex effects
 * subscribe in OnEnable and rewrite the built vertices in place. The registrations at the end
 * publish fields and methods by name and leave out the state that is rebuilt at run time.
 */
#include "game/util/samples/EventsAndTweaks.h"

#include "game/util/GameImage.h"
#include "game/util/samples/SampleSupport.h"

#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Gradient.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MaterialPropertyBlock.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game::Samples
{
using namespace Zorva::Kits::Skeletons;

namespace
{
// Turns an event name into a pointer to the skeleton data's own entry, or null when the data or
// name is null or the lookup gives a negative index. Callers keep the pointer and compare it by
// identity, so the entries in `events` must stay where they are for as long as it is held.
const EventData* FindEventData(SkeletonData* data, Tarvik::String* name)
{
    if (data == nullptr || name == nullptr)
        return nullptr;
    // The temporary text lives until the end of this statement, which is long enough for the view
    // passed to FindEvent; storing the view for later would leave it dangling.
    const int32_t index = data->FindEvent(Tarvik::Utf8Text(name).View());
    return index < 0 ? nullptr : &data->events[size_t(index)];
}

// Copies the channels in r, g, b, a order without clamping or conversion; the braces depend on
// Rgba declaring its members in that order.
Rgba RgbaOf(ZorvaEngine::Color c)
{
    return {c.r, c.g, c.b, c.a};
}

ZorvaEngine::Color ColorOf(const Rgba& c)
{
    return ZorvaEngine::Color(c.r, c.g, c.b, c.a);
}
} // namespace

// Runs for whatever event the state raises, since the subscription itself has no filter; the
// pointer comparison picks out the one this binding was resolved to. With two bindings of the same
// name both match, and both handlers are invoked.
void EventBinding::OnEvent(TrackEntry*, Zorva::Kits::Skeletons::Event* event)
{
    // An event the data lacks was never found: its binding never fires.
    if (event != nullptr && eventData != nullptr && event->get_Data() == eventData && handler != nullptr)
        handler->Invoke();
}

// The list is made here because Start and OnDestroy read its count without a null test.
SkeletonEventBridge::SkeletonEventBridge() : events(Tarvik::New<Tarvik::List<EventBinding*>>())
{
}

// Resolves each binding's name against the skeleton data and subscribes it to the animation state.
// Without a component, skeleton or state it returns early, leaving the bindings unresolved and
// unsubscribed.
void SkeletonEventBridge::Start()
{
    skeletonComponent = GetComponent<SkeletonAnimation>();
    if (Tarvik::IsNullOrDestroyed(skeletonComponent) || skeletonComponent->get_Skeleton() == nullptr)
        return;
    animationStateComponent = skeletonComponent;
    AnimationState* state = animationStateComponent->get_AnimationState();
    if (state == nullptr)
        return;
    SkeletonData* data = skeletonComponent->get_Skeleton()->data;
    for (int32_t i = 0; i < events->Count(); ++i)
    {
        EventBinding* binding = (*events)[i];
        if (binding == nullptr)
            continue;
        // Done outside the listener test, so calling Start again looks the name up afresh without
        // adding a second subscription.
        binding->eventData = FindEventData(data, binding->eventName);
        if (binding->listener == nullptr)
        {
            // The binding itself is the delegate's target, so each listener checks its own
            // eventData and needs no search through the list.
            binding->listener = AnimationState::EventHandler::Create(binding, &EventBinding::OnEvent);
            state->add_Event(binding->listener);
        }
    }
}

// Undoes the subscriptions made in Start. The state's callbacks point at the bindings, so they are
// removed while the component still exists; if it is already gone there is no state left to reach.
void SkeletonEventBridge::OnDestroy()
{
    SkeletonAnimation* component = GetComponent<SkeletonAnimation>();
    if (Tarvik::IsNullOrDestroyed(component) || component->get_AnimationState() == nullptr)
        return;
    for (int32_t i = 0; i < events->Count(); ++i)
    {
        EventBinding* binding = (*events)[i];
        if (binding == nullptr || binding->listener == nullptr)
            continue;
        component->get_AnimationState()->remove_Event(binding->listener);
        // Cleared so that a later Start would see no listener and subscribe the binding again.
        binding->listener = nullptr;
    }
}

// Fills in only the references that are missing or destroyed, so ones assigned by hand are kept.
void EventSoundPlayer::OnValidate()
{
    if (Tarvik::IsNullOrDestroyed(skeletonAnimation))
        skeletonAnimation = GetComponent<SkeletonAnimation>();
    if (Tarvik::IsNullOrDestroyed(audioSource))
        audioSource = GetComponent<ZorvaEngine::AudioSource>();
}

// Needs both references; if either is missing it returns without subscribing, so neither the sound
// nor the debug log reacts to events.
void EventSoundPlayer::Start()
{
    if (Tarvik::IsNullOrDestroyed(audioSource) || Tarvik::IsNullOrDestroyed(skeletonAnimation))
        return;
    // The lines below dereference the skeleton and the state without testing them, so they must
    // come after both the initialization and the validity check.
    skeletonAnimation->Initialize(false);
    if (!skeletonAnimation->get_IsValid())
        return;
    // May be null for an unknown name. The handler is still subscribed, so logging works for all
    // events while the sound is not triggered by any.
    eventData = FindEventData(skeletonAnimation->get_Skeleton()->data, eventName);
    skeletonAnimation->get_AnimationState()->add_Event(
        AnimationState::EventHandler::Create(this, &EventSoundPlayer::HandleAnimationStateEvent));
}

// Logs before filtering: with logDebugMessage on, events other than the chosen one show up too,
// which helps when looking for the right eventName.
void EventSoundPlayer::HandleAnimationStateEvent(TrackEntry*, Zorva::Kits::Skeletons::Event* event)
{
    if (event == nullptr)
        return;
    if (logDebugMessage)
        ZorvaEngine::Debug::Log(Tarvik::String::New("Event fired! " + event->ToString()->ToUtf8()));
    if (eventData != nullptr && event->get_Data() == eventData)
        Play();
}

// Can also be called directly, without an event. Pitch and clip are set before the source starts,
// so they apply to this playback.
void EventSoundPlayer::Play()
{
    ZorvaEngine::AudioSource* source = Need(audioSource);
    // Offsets the base by a random amount either way: with the defaults 1 and 0.1 the pitch falls
    // between 0.9 and 1.1. It is computed from basePitch each time, so the variations do not add
    // up.
    source->set_pitch(basePitch + ZorvaEngine::Random::Range(-randomPitchOffset, randomPitchOffset));
    source->set_clip(audioClip);
    source->Play();
}

// Subscribes before queueing the animations, so nothing they raise is missed. Both go on track 0,
// where the second follows the first.
void AnimationEventLogger::Start()
{
    if (Tarvik::IsNullOrDestroyed(skeletonAnimation))
        skeletonAnimation = GetComponent<SkeletonAnimation>();
    AnimationState* state = Need(Need(skeletonAnimation)->get_AnimationState());
    state->add_Event(AnimationState::EventHandler::Create(this, &AnimationEventLogger::HandleEvent));
    state->add_End(AnimationState::EndHandler::Create(this, &AnimationEventLogger::HandleEnd));
    state->AddAnimation(0, Tarvik::String::New(kFirstAnimation), false, 2);
    state->AddAnimation(0, Tarvik::String::New(kRunAnimation), true, 0);
}

// Writes track, animation, event and integer value on one line. For track 0, animation `run`, an
// event whose text is `step` and the value 3, the line is `0 run: event step, 3`.
void AnimationEventLogger::HandleEvent(TrackEntry* entry, Zorva::Kits::Skeletons::Event* event)
{
    if (entry == nullptr || event == nullptr)
        return;
    // The name is copied with its explicit length, so it need not be null-terminated.
    const std::string line = std::to_string(entry->trackIndex) + " " +
                             std::string(entry->animation->name.data(), entry->animation->name.size()) +
                             ": event " + event->ToString()->ToUtf8() + ", " +
                             std::to_string(event->get_Int());
    ZorvaEngine::Debug::Log(Tarvik::String::New(line));
}

void AnimationEventLogger::HandleEnd(TrackEntry* entry)
{
    if (entry != nullptr)
        ZorvaEngine::Debug::Log(Tarvik::String::New("End of track " + std::to_string(entry->trackIndex)));
}

// Starts the sequence over without the two-second wait used in Start. It adds no handlers, because
// those from Start are still subscribed and a second set would log each event twice.
void AnimationEventLogger::Replay()
{
    AnimationState* state = Need(Need(skeletonAnimation)->get_AnimationState());
    state->SetAnimation(0, Tarvik::String::New(kFirstAnimation), false);
    state->AddAnimation(0, Tarvik::String::New(kRunAnimation), true, 0);
}

SkeletonColorSetup::SkeletonColorSetup() : slotSettings(Tarvik::New<Tarvik::List<SlotColorSetting>>())
{
}

// Overwrites the skeleton's colour and those of the listed slots. Slots not listed keep their
// present colour, so deleting a setting does not restore the earlier one. If a slot is listed
// twice, the later entry wins.
void SkeletonColorSetup::ApplySettings()
{
    SkeletonAnimation* component = GetComponent<SkeletonAnimation>();
    // OnValidate calls this as well as Start, so it must cope with a skeleton that does not exist
    // yet.
    if (Tarvik::IsNullOrDestroyed(component) || component->get_Skeleton() == nullptr)
        return;
    Skeleton* skeleton = component->get_Skeleton();
    skeleton->color = RgbaOf(skeletonColor);
    for (int32_t i = 0; i < slotSettings->Count(); ++i)
    {
        const SlotColorSetting& setting = (*slotSettings)[i];
        if (setting.slot == nullptr)
            continue;
        // A name that matches no slot is skipped and the remaining settings are still applied.
        if (Slot* slot = skeleton->FindSlot(Tarvik::Utf8Text(setting.slot).View()))
            slot->color = RgbaOf(setting.color);
    }
}

SlotTintToMaterial::SlotTintToMaterial()
    : colorPropertyName(Tarvik::String::New("_Color")), blackPropertyName(Tarvik::String::New("_Black"))
{
}

// Caches the block, renderer, slot and property ids that Update uses. With overwrite false an
// existing block means the work is done; pass true after changing slotName or either property
// name, since Update does not look at the names again.
void SlotTintToMaterial::Initialize(bool overwrite)
{
    if (!overwrite && block != nullptr)
        return;
    block = Tarvik::New<ZorvaEngine::MaterialPropertyBlock>();
    meshRenderer = GetComponent<ZorvaEngine::MeshRenderer>();
    // Reset first, so a failed lookup leaves null rather than the slot of an earlier
    // initialization.
    slot = nullptr;
    SkeletonAnimation* component = GetComponent<SkeletonAnimation>();
    if (!Tarvik::IsNullOrDestroyed(component) && component->get_Skeleton() != nullptr && slotName != nullptr)
        slot = component->get_Skeleton()->FindSlot(Tarvik::Utf8Text(slotName).View());
    colorPropertyId = ZorvaEngine::Shader::PropertyToID(colorPropertyName);
    blackPropertyId = ZorvaEngine::Shader::PropertyToID(blackPropertyName);
}

// Copies the slot's light and dark colours each frame, so animated tints reach the material.
void SlotTintToMaterial::Update()
{
    // Also covers the block: Initialize makes it before it looks for the slot, so a non-null slot
    // implies a non-null block.
    if (slot == nullptr)
        return;
    block->SetColor(colorPropertyId, ColorOf(slot->color));
    block->SetColor(blackPropertyId, ColorOf(slot->darkColor));
    Need(meshRenderer)->SetPropertyBlock(block);
}

// A null block means Initialize has not run, so there is nothing to take back. The block object is
// kept; after re-enabling, the next Update writes both colours again without a new Initialize.
void SlotTintToMaterial::OnDisable()
{
    if (block == nullptr || Tarvik::IsNullOrDestroyed(meshRenderer))
        return;
    block->Clear();
    meshRenderer->SetPropertyBlock(block);
}

RandomGradientTint::RandomGradientTint()
    : gradient(Tarvik::New<ZorvaEngine::Gradient>()), colorPropertyName(Tarvik::String::New("_Color"))
{
}

void RandomGradientTint::Start()
{
    block = Tarvik::New<ZorvaEngine::MaterialPropertyBlock>();
}

// Counts down and picks a new colour when the timer reaches zero. The timer starts at 0, so the
// first Update sets a colour at once; an interval of zero or less gives a new one in every Update.
void RandomGradientTint::Update()
{
    if (timer <= 0)
    {
        timer = changeInterval;
        const ZorvaEngine::Color color = Need(gradient)->Evaluate(ZorvaEngine::Random::Range(0.0f, 1.0f));
        block->SetColor(colorPropertyName, color);
        Need(GetComponent<ZorvaEngine::Renderer>())->SetPropertyBlock(block);
    }
    // Overshoot is dropped, because the timer is set to the interval rather than increased by it.
    // With an interval of 1 and frames of 0.4 it goes 0.6, 0.2, -0.2, and the fourth Update picks
    // the next colour: every 1.2 seconds, not every 1.
    timer -= ZorvaEngine::Time::get_deltaTime();
}

MaterialOverrideToggle::MaterialOverrideToggle() : propertyName(Tarvik::String::New("_FillPhase"))
{
}

// Applies the initial state directly: previousEnabled is made equal to overrideEnabled here, so
// Update would see no change and would not do it.
void MaterialOverrideToggle::Start()
{
    if (Tarvik::IsNullOrDestroyed(skeletonRenderer))
        skeletonRenderer = GetComponent<SkeletonAnimation>();
    previousEnabled = overrideEnabled;
    SetOverride();
    block = Tarvik::New<ZorvaEngine::MaterialPropertyBlock>();
}

// Adds or removes the table entry keyed by originalMaterial. That field must stay the same while
// the override is on, because Remove looks for the key it holds at that moment.
void MaterialOverrideToggle::SetOverride()
{
    MaterialOverrideTable* table = Need(skeletonRenderer)->get_CustomMaterialOverride();
    if (overrideEnabled)
        table->Set(originalMaterial, replacementMaterial);
    else
        table->Remove(originalMaterial);
}

// Writes the property every frame whether or not the override is on, so changes to propertyValue
// show at once. The table is touched only when the flag flips: going from true to false removes
// the entry in one Update, and the next finds both flags equal.
void MaterialOverrideToggle::Update()
{
    block->SetFloat(propertyName, propertyValue);
    Need(GetComponent<ZorvaEngine::Renderer>())->SetPropertyBlock(block);
    if (overrideEnabled != previousEnabled)
        SetOverride();
    previousEnabled = overrideEnabled;
}

// Looks for the renderer on the same object if none is assigned, and does nothing if there is
// none.
void VertexJitterEffect::OnEnable()
{
    if (Tarvik::IsNullOrDestroyed(skeletonRenderer))
        skeletonRenderer = GetComponent<SkeletonAnimation>();
    if (Tarvik::IsNullOrDestroyed(skeletonRenderer))
        return;
    if (handler == nullptr)
        handler = SkeletonAnimation::VertexHandler::Create(this, &VertexJitterEffect::ProcessVertices);
    // Removing before adding keeps a single subscription even if OnEnable runs twice with no
    // OnDisable between. It relies on the handler being created once and reused, so that both
    // calls get the same delegate.
    skeletonRenderer->remove_OnPostProcessVertices(handler);
    skeletonRenderer->add_OnPostProcessVertices(handler);
    ZorvaEngine::Debug::Log(Tarvik::String::New("Vertex jitter on"));
}

void VertexJitterEffect::OnDisable()
{
    if (Tarvik::IsNullOrDestroyed(skeletonRenderer))
        return;
    skeletonRenderer->remove_OnPostProcessVertices(handler);
    ZorvaEngine::Debug::Log(Tarvik::String::New("Vertex jitter off"));
}

// Moves each vertex by its own random offset, drawn anew on every call, so the shape shakes from
// one mesh build to the next. Z is left alone.
void VertexJitterEffect::ProcessVertices(MeshGeneratorBuffers* buffers)
{
    if (!get_enabled() || buffers == nullptr)
        return;
    Tarvik::List<ZorvaEngine::Vector3>& vertices = *buffers->vertexBuffer;
    // Bounded by vertexCount, the number of vertices in use, and not by the size of the list.
    for (int32_t i = 0; i < buffers->vertexCount; ++i)
    {
        // The offset lies within a unit circle, so with a magnitude of 0.2 a vertex moves at most
        // 0.2 units in any direction.
        const ZorvaEngine::Vector2 offset = ZorvaEngine::Random::get_insideUnitCircle();
        ZorvaEngine::Vector3 v = vertices[i];
        v.x += offset.x * jitterMagnitude;
        v.y += offset.y * jitterMagnitude;
        vertices[i] = v;
    }
}

// Subscribes in the same way as the jitter effect: one cached handler, removed and then added.
void VertexAxisTransformEffect::OnEnable()
{
    if (Tarvik::IsNullOrDestroyed(skeletonRenderer))
        skeletonRenderer = GetComponent<SkeletonAnimation>();
    if (Tarvik::IsNullOrDestroyed(skeletonRenderer))
        return;
    if (handler == nullptr)
        handler = SkeletonAnimation::VertexHandler::Create(this, &VertexAxisTransformEffect::ProcessVertices);
    skeletonRenderer->remove_OnPostProcessVertices(handler);
    skeletonRenderer->add_OnPostProcessVertices(handler);
    ZorvaEngine::Debug::Log(Tarvik::String::New("Vertex axis transform on"));
}

void VertexAxisTransformEffect::OnDisable()
{
    if (Tarvik::IsNullOrDestroyed(skeletonRenderer))
        return;
    skeletonRenderer->remove_OnPostProcessVertices(handler);
    ZorvaEngine::Debug::Log(Tarvik::String::New("Vertex axis transform off"));
}

// Treats xAxis and yAxis as the images of the unit axes and maps each vertex through that 2x2
// matrix. The default axes leave x and y as they are.
void VertexAxisTransformEffect::ProcessVertices(MeshGeneratorBuffers* buffers)
{
    if (!get_enabled() || buffers == nullptr)
        return;
    Tarvik::List<ZorvaEngine::Vector3>& vertices = *buffers->vertexBuffer;
    for (int32_t i = 0; i < buffers->vertexCount; ++i)
    {
        // Copied before the write, as both results need the original x and y.
        const ZorvaEngine::Vector3 v = vertices[i];
        // With xAxis (0, 1) and yAxis (-1, 0), a quarter turn, the vertex (2, 3) becomes (2*0 +
        // 3*-1, 2*1 + 3*0) = (-3, 2). Z is set to 0 whatever it was.
        vertices[i] = ZorvaEngine::Vector3(v.x * xAxis.x + v.y * yAxis.x, v.x * xAxis.y + v.y * yAxis.y, 0);
    }
}
} // namespace Game::Samples

// Only the name and the handler are registered as fields; listener and eventData are filled in by
// the bridge's Start. OnEvent is registered too.
TARVIK_REGISTER(Game::Samples::EventBinding, Game::kGameImage, "Game.Samples", "EventBinding")
{
    using Game::Samples::EventBinding;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("eventName", &EventBinding::eventName);
    r.Field("handler", &EventBinding::handler);
    r.Method("OnEvent", &EventBinding::OnEvent);
}
TARVIK_REGISTER(Game::Samples::SkeletonEventBridge, Game::kGameImage, "Game.Samples", "SkeletonEventBridge")
{
    using Game::Samples::SkeletonEventBridge;
    using ZorvaEngine::SerializeField;
    r.Field("events", &SkeletonEventBridge::events).Attribute<SerializeField>();
    r.Method("Start", &SkeletonEventBridge::Start);
    r.Method("OnDestroy", &SkeletonEventBridge::OnDestroy);
}
// The resolved eventData is not registered, as Start derives it from eventName.
TARVIK_REGISTER(Game::Samples::EventSoundPlayer, Game::kGameImage, "Game.Samples", "EventSoundPlayer")
{
    using Game::Samples::EventSoundPlayer;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonAnimation", &EventSoundPlayer::skeletonAnimation).Attribute<SerializeField>();
    r.Field("eventName", &EventSoundPlayer::eventName).Attribute<SerializeField>();
    r.Field("audioSource", &EventSoundPlayer::audioSource).Attribute<SerializeField>();
    r.Field("audioClip", &EventSoundPlayer::audioClip).Attribute<SerializeField>();
    r.Field("basePitch", &EventSoundPlayer::basePitch).Attribute<SerializeField>();
    r.Field("randomPitchOffset", &EventSoundPlayer::randomPitchOffset).Attribute<SerializeField>();
    r.Field("logDebugMessage", &EventSoundPlayer::logDebugMessage).Attribute<SerializeField>();
    r.Method("OnValidate", &EventSoundPlayer::OnValidate);
    r.Method("Start", &EventSoundPlayer::Start);
    r.Method("HandleAnimationStateEvent", &EventSoundPlayer::HandleAnimationStateEvent);
    r.Method("Play", &EventSoundPlayer::Play);
}
TARVIK_REGISTER(Game::Samples::AnimationEventLogger, Game::kGameImage, "Game.Samples", "AnimationEventLogger")
{
    using Game::Samples::AnimationEventLogger;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonAnimation", &AnimationEventLogger::skeletonAnimation).Attribute<SerializeField>();
    r.Method("Start", &AnimationEventLogger::Start);
    r.Method("HandleEvent", &AnimationEventLogger::HandleEvent);
    r.Method("HandleEnd", &AnimationEventLogger::HandleEnd);
    r.Method("Replay", &AnimationEventLogger::Replay);
}
TARVIK_REGISTER(Game::Samples::SlotColorSetting, Game::kGameImage, "Game.Samples", "SlotColorSetting")
{
    using Game::Samples::SlotColorSetting;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("slot", &SlotColorSetting::slot);
    r.Field("color", &SlotColorSetting::color);
}
TARVIK_REGISTER(Game::Samples::SkeletonColorSetup, Game::kGameImage, "Game.Samples", "SkeletonColorSetup")
{
    using Game::Samples::SkeletonColorSetup;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonColor", &SkeletonColorSetup::skeletonColor).Attribute<SerializeField>();
    r.Field("slotSettings", &SkeletonColorSetup::slotSettings).Attribute<SerializeField>();
    r.Method("Start", &SkeletonColorSetup::Start);
    r.Method("OnValidate", &SkeletonColorSetup::OnValidate);
    r.Method("ApplySettings", &SkeletonColorSetup::ApplySettings);
}
// The block, renderer, slot and ids are not registered: Initialize rebuilds them from the three
// names.
TARVIK_REGISTER(Game::Samples::SlotTintToMaterial, Game::kGameImage, "Game.Samples", "SlotTintToMaterial")
{
    using Game::Samples::SlotTintToMaterial;
    using ZorvaEngine::SerializeField;
    r.Field("slotName", &SlotTintToMaterial::slotName).Attribute<SerializeField>();
    r.Field("colorPropertyName", &SlotTintToMaterial::colorPropertyName).Attribute<SerializeField>();
    r.Field("blackPropertyName", &SlotTintToMaterial::blackPropertyName).Attribute<SerializeField>();
    r.Method("Start", &SlotTintToMaterial::Start);
    r.Method("Initialize", &SlotTintToMaterial::Initialize);
    r.Method("Update", &SlotTintToMaterial::Update);
    r.Method("OnDisable", &SlotTintToMaterial::OnDisable);
}
TARVIK_REGISTER(Game::Samples::RandomGradientTint, Game::kGameImage, "Game.Samples", "RandomGradientTint")
{
    using Game::Samples::RandomGradientTint;
    using ZorvaEngine::SerializeField;
    r.Field("changeInterval", &RandomGradientTint::changeInterval).Attribute<SerializeField>();
    r.Field("gradient", &RandomGradientTint::gradient).Attribute<SerializeField>();
    r.Field("colorPropertyName", &RandomGradientTint::colorPropertyName).Attribute<SerializeField>();
    r.Method("Start", &RandomGradientTint::Start);
    r.Method("Update", &RandomGradientTint::Update);
}
// previousEnabled and the block are left out; Start sets both before the first Update.
TARVIK_REGISTER(Game::Samples::MaterialOverrideToggle, Game::kGameImage, "Game.Samples", "MaterialOverrideToggle")
{
    using Game::Samples::MaterialOverrideToggle;
    using ZorvaEngine::SerializeField;
    r.Field("originalMaterial", &MaterialOverrideToggle::originalMaterial).Attribute<SerializeField>();
    r.Field("replacementMaterial", &MaterialOverrideToggle::replacementMaterial).Attribute<SerializeField>();
    r.Field("overrideEnabled", &MaterialOverrideToggle::overrideEnabled).Attribute<SerializeField>();
    r.Field("skeletonRenderer", &MaterialOverrideToggle::skeletonRenderer).Attribute<SerializeField>();
    r.Field("propertyName", &MaterialOverrideToggle::propertyName).Attribute<SerializeField>();
    r.Field("propertyValue", &MaterialOverrideToggle::propertyValue).Attribute<SerializeField>();
    r.Method("Start", &MaterialOverrideToggle::Start);
    r.Method("Update", &MaterialOverrideToggle::Update);
    r.Method("SetOverride", &MaterialOverrideToggle::SetOverride);
}
// The handler is not registered, since OnEnable creates it when it is null.
TARVIK_REGISTER(Game::Samples::VertexJitterEffect, Game::kGameImage, "Game.Samples", "VertexJitterEffect")
{
    using Game::Samples::VertexJitterEffect;
    using ZorvaEngine::SerializeField;
    r.Field("jitterMagnitude", &VertexJitterEffect::jitterMagnitude).Attribute<SerializeField>();
    r.Field("skeletonRenderer", &VertexJitterEffect::skeletonRenderer).Attribute<SerializeField>();
    r.Method("OnEnable", &VertexJitterEffect::OnEnable);
    r.Method("OnDisable", &VertexJitterEffect::OnDisable);
    r.Method("ProcessVertices", &VertexJitterEffect::ProcessVertices);
}
TARVIK_REGISTER(Game::Samples::VertexAxisTransformEffect, Game::kGameImage, "Game.Samples", "VertexAxisTransformEffect")
{
    using Game::Samples::VertexAxisTransformEffect;
    using ZorvaEngine::SerializeField;
    r.Field("xAxis", &VertexAxisTransformEffect::xAxis).Attribute<SerializeField>();
    r.Field("yAxis", &VertexAxisTransformEffect::yAxis).Attribute<SerializeField>();
    r.Field("skeletonRenderer", &VertexAxisTransformEffect::skeletonRenderer).Attribute<SerializeField>();
    r.Method("OnEnable", &VertexAxisTransformEffect::OnEnable);
    r.Method("OnDisable", &VertexAxisTransformEffect::OnDisable);
    r.Method("ProcessVertices", &VertexAxisTransformEffect::ProcessVertices);
}
