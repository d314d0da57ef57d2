/*
 * Plays skeleton animations to follow the states of an Animator. When a state is entered, the
 * relay finds the handle on the Animator's object and passes it the state's hash and layer; the
 * handle matches the hash against its serialized state names and plays the animation found,
 * putting a transition in front if its list has one for the pair. It remembers the last animation
 * requested this way, and one-shots return to it. A separate table answers the same pair lookup
 * from a dictionary filled in Awake, so before that it finds nothing.
 */
#include "game/util/samples/AnimationStates.h"

#include "game/util/GameImage.h"
#include "game/util/samples/SampleSupport.h"

#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/Skeleton.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

namespace Game::Samples
{
using namespace Zorva::Kits::Skeletons;

// Both lists start empty instead of null, so a handle with nothing configured simply finds no
// state and no transition.
AnimationStateHandle::AnimationStateHandle()
    : statesAndAnimations(Tarvik::New<Tarvik::List<StateAnimationEntry*>>()),
      transitions(Tarvik::New<Tarvik::List<AnimationTransitionEntry*>>())
{
}

void AnimationStateHandle::Awake()
{
    // The results are dropped: the calls serve to have each asset look up its animation now
    // instead of during the first play. Every entry goes through Need here, while the searches
    // below skip null entries.
    for (int32_t i = 0; i < Need(statesAndAnimations)->Count(); ++i)
        Need(Need((*statesAndAnimations)[i])->animation)->get_Animation();
    for (int32_t i = 0; i < Need(transitions)->Count(); ++i)
    {
        AnimationTransitionEntry* entry = Need((*transitions)[i]);
        Need(entry->from)->get_Animation();
        Need(entry->to)->get_Animation();
        Need(entry->transition)->get_Animation();
    }
}

// Initializes the component if it is not valid yet, so that animations can be played before it has
// been set up elsewhere. Every access to the tracks in this class comes through here.
AnimationState* AnimationStateHandle::State()
{
    SkeletonAnimation* owner = Need(skeletonAnimation);
    if (!owner->get_IsValid())
        owner->Initialize(false);
    return Need(owner->get_AnimationState());
}

void AnimationStateHandle::SetFlip(float horizontal)
{
    // Zero keeps the present facing, so a character does not turn when its input stops.
    if (horizontal == 0)
        return;
    SkeletonAnimation* owner = Need(skeletonAnimation);
    if (!owner->get_IsValid())
        owner->Initialize(false);
    // Only the sign counts: 0.2 gives 1 and -3 gives -1. Any other scale that was set on this axis
    // is overwritten.
    Need(owner->get_Skeleton())->scaleX = horizontal > 0 ? 1.0f : -1.0f;
}

int32_t AnimationStateHandle::StringToHash(Tarvik::String* text)
{
    // Uses the Animator's own hash, because the relay passes hashes that come from the Animator
    // and they must match those of the configured names.
    return ZorvaEngine::Animator::StringToHash(text);
}

AnimationStateHandle::Animation* AnimationStateHandle::GetAnimationForState(Tarvik::String* stateShortName)
{
    return GetAnimationForState(StringToHash(stateShortName));
}

// Searches the list in order and hashes each name again on every call. If a state is listed twice,
// the first entry wins; an unknown hash gives null.
AnimationStateHandle::Animation* AnimationStateHandle::GetAnimationForState(int32_t shortNameHash)
{
    for (int32_t i = 0; i < Need(statesAndAnimations)->Count(); ++i)
    {
        StateAnimationEntry* entry = (*statesAndAnimations)[i];
        if (entry != nullptr && StringToHash(entry->stateName) == shortNameHash)
            return AnimationOf(entry->animation);
    }
    return nullptr;
}

void AnimationStateHandle::PlayAnimationForState(Tarvik::String* stateShortName, int32_t layerIndex)
{
    PlayAnimationForState(StringToHash(stateShortName), layerIndex);
}

void AnimationStateHandle::PlayAnimationForState(int32_t shortNameHash, int32_t layerIndex)
{
    // A state without an animation is ignored: the track keeps playing and the remembered target
    // stays.
    if (Animation* animation = GetAnimationForState(shortNameHash))
        PlayNewAnimation(animation, layerIndex);
}

AnimationStateHandle::Animation* AnimationStateHandle::GetCurrentAnimation(int32_t layerIndex)
{
    TrackEntry* current = State()->GetCurrent(layerIndex);
    return current == nullptr ? nullptr : current->get_Animation();
}

AnimationStateHandle::Animation* AnimationStateHandle::TryGetTransition(Animation* from, Animation* to)
{
    for (int32_t i = 0; i < Need(transitions)->Count(); ++i)
    {
        AnimationTransitionEntry* entry = (*transitions)[i];
        // The pair has a direction: an entry from walk to run is not used for run to walk.
        // Animations are compared by identity, and the first matching entry wins.
        if (entry != nullptr && AnimationOf(entry->from) == from && AnimationOf(entry->to) == to)
            return AnimationOf(entry->transition);
    }
    return nullptr;
}

void AnimationStateHandle::PlayNewAnimation(Animation* target, int32_t layerIndex)
{
    // Has to be read before SetAnimation puts something else on the track. If a transition is
    // still playing, it is the current animation, so the next lookup starts from the transition
    // and not from the target queued behind it.
    Animation* current = GetCurrentAnimation(layerIndex);
    Animation* transition = current == nullptr ? nullptr : TryGetTransition(current, target);
    AnimationState* state = State();
    if (transition != nullptr)
    {
        // With idle playing, run requested and an entry from idle to run, the transition plays
        // once and run is queued behind it as a loop. Without an entry, run starts looping at
        // once.
        state->SetAnimation(layerIndex, transition, false);
        state->AddAnimation(layerIndex, target, true, 0);
    }
    else
    {
        state->SetAnimation(layerIndex, target, true);
    }
    // Stores the animation asked for, not the transition leading to it. One target serves all
    // layers, so the latest request on any of them is what a one-shot returns to.
    m_TargetAnimation = target;
}

// The layer argument is unnamed and has no effect; one-shots play on track 0. The target is left
// unchanged, so several one-shots in a row all lead back to the same animation.
void AnimationStateHandle::PlayOneShot(Animation* oneShot, int32_t)
{
    AnimationState* state = State();
    state->SetAnimation(0, oneShot, false);
    // The lookup runs from the one-shot to the target, as it covers the way back. The full
    // sequence is the one-shot once, the transition once, then the target as a loop.
    if (Animation* transition = TryGetTransition(oneShot, m_TargetAnimation))
        state->AddAnimation(0, transition, false, 0);
    // Without a target there is nothing to return to: the one-shot plays alone rather than the runtime
    // rejecting an absent animation out of this call.
    if (m_TargetAnimation != nullptr)
        state->AddAnimation(0, m_TargetAnimation, true, 0);
}

void AnimationStateRelay::OnStateEnter(ZorvaEngine::Animator* animator, ZorvaEngine::AnimatorStateInfo stateInfo,
                                       int32_t layerIndex)
{
    if (!initialized)
    {
        // Looked up once: a missing handle stays missing for this behaviour's life.
        handle = Need(animator)->GetComponent<AnimationStateHandle>();
        initialized = true;
    }
    // The Animator's layer index is used directly as the skeleton's track index.
    Need(handle)->PlayAnimationForState(stateInfo.get_stateHash(), layerIndex);
}

TransitionTable::TransitionTable()
    : transitions(Tarvik::New<Tarvik::List<TransitionRecord>>()),
      dictionary(Tarvik::New<Tarvik::Dictionary<AnimationPair, Animation*>>())
{
}

void TransitionTable::Awake()
{
    // Clearing first lets Awake rebuild the table from the list; without it, a second run would
    // add the same keys again.
    dictionary->Clear();
    for (int32_t i = 0; i < Need(transitions)->Count(); ++i)
    {
        // Records are values copied out of the list, so there is no null entry to test for, unlike
        // with the handle's entry objects.
        const TransitionRecord record = (*transitions)[i];
        AnimationPair key;
        key.from = AnimationOf(record.from);
        key.to = AnimationOf(record.to);
        dictionary->Add(key, AnimationOf(record.transition));
    }
}

// Answers from the dictionary alone, so changes to the list after Awake are not seen until Awake
// runs again. An unlisted pair gives null.
Animation* TransitionTable::GetTransition(Animation* from, Animation* to)
{
    AnimationPair key;
    key.from = from;
    key.to = to;
    Animation* transition = nullptr;
    return dictionary->TryGetValue(key, transition) ? transition : nullptr;
}
} // namespace Game::Samples

TARVIK_REGISTER(Game::Samples::StateAnimationEntry, Game::kGameImage, "Game.Samples", "StateAnimationEntry")
{
    using Game::Samples::StateAnimationEntry;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("stateName", &StateAnimationEntry::stateName);
    r.Field("animation", &StateAnimationEntry::animation);
}
TARVIK_REGISTER(Game::Samples::AnimationTransitionEntry, Game::kGameImage, "Game.Samples", "AnimationTransitionEntry")
{
    using Game::Samples::AnimationTransitionEntry;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("from", &AnimationTransitionEntry::from);
    r.Field("to", &AnimationTransitionEntry::to);
    r.Field("transition", &AnimationTransitionEntry::transition);
}
TARVIK_REGISTER(Game::Samples::AnimationStateHandle, Game::kGameImage, "Game.Samples", "AnimationStateHandle")
{
    using Game::Samples::AnimationStateHandle;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonAnimation", &AnimationStateHandle::skeletonAnimation).Attribute<SerializeField>();
    r.Field("statesAndAnimations", &AnimationStateHandle::statesAndAnimations).Attribute<SerializeField>();
    r.Field("transitions", &AnimationStateHandle::transitions).Attribute<SerializeField>();
    // The lookups by state and the hash function are not registered; the relay reaches
    // PlayAnimationForState through a direct C++ call.
    r.Method("Awake", &AnimationStateHandle::Awake);
    r.Method("SetFlip", &AnimationStateHandle::SetFlip);
    r.Method("PlayNewAnimation", &AnimationStateHandle::PlayNewAnimation);
    r.Method("PlayOneShot", &AnimationStateHandle::PlayOneShot);
    r.Method("TryGetTransition", &AnimationStateHandle::TryGetTransition);
    r.Method("GetCurrentAnimation", &AnimationStateHandle::GetCurrentAnimation);
    r.Method("get_TargetAnimation", &AnimationStateHandle::get_TargetAnimation);
}
TARVIK_REGISTER(Game::Samples::AnimationStateRelay, Game::kGameImage, "Game.Samples", "AnimationStateRelay")
{
    using Game::Samples::AnimationStateRelay;
    // The relay's fields carry no SerializeField, unlike those of the handle, as they are filled
    // when the first state is entered.
    r.Field("handle", &AnimationStateRelay::handle);
    r.Field("initialized", &AnimationStateRelay::initialized);
    using Enter = void (AnimationStateRelay::*)(ZorvaEngine::Animator*, ZorvaEngine::AnimatorStateInfo, int32_t);
    // The cast spells out the signature, which picks the right function even where OnStateEnter
    // has overloads.
    r.Method("OnStateEnter", static_cast<Enter>(&AnimationStateRelay::OnStateEnter));
}
TARVIK_REGISTER(Game::Samples::TransitionRecord, Game::kGameImage, "Game.Samples", "TransitionRecord")
{
    using Game::Samples::TransitionRecord;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("from", &TransitionRecord::from);
    r.Field("to", &TransitionRecord::to);
    r.Field("transition", &TransitionRecord::transition);
}
// Not flagged as serializable, unlike TransitionRecord: the pair is only a key built in memory.
TARVIK_REGISTER(Game::Samples::AnimationPair, Game::kGameImage, "Game.Samples", "AnimationPair")
{
    using Game::Samples::AnimationPair;
    r.Field("from", &AnimationPair::from);
    r.Field("to", &AnimationPair::to);
}
TARVIK_REGISTER(Game::Samples::TransitionTable, Game::kGameImage, "Game.Samples", "TransitionTable")
{
    using Game::Samples::TransitionTable;
    using ZorvaEngine::SerializeField;
    // Only the list is registered; the dictionary is derived from it in Awake.
    r.Field("transitions", &TransitionTable::transitions).Attribute<SerializeField>();
    r.Method("Awake", &TransitionTable::Awake);
    r.Method("GetTransition", &TransitionTable::GetTransition);
}
