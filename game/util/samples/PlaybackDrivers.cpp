/*
 * Four independent drivers control skeleton playback, and a few helpers format text for the key
 * bindings. The fixed-step updater banks display time, advances in whole steps and tells its
 * LateUpdate when a new mesh is due. The multi-skeleton component builds one child per data asset
 * and fills two tables, from name to animation and from animation to owner, which decide what to
 * play and which child to show. The scrubber rebuilds a pose from nothing each frame. The tester
 * panel writes its bindings once in Start and then reads keys in Update, where a track's place in
 * the list is its track number.
 */
#include "game/util/samples/PlaybackDrivers.h"

#include "game/util/GameImage.h"
#include "game/util/samples/SampleSupport.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Core/Text.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game::Samples
{
using namespace Zorva::Kits::Skeletons;

namespace
{
// A key as the bindings list shows it.
std::string KeyName(ZorvaEngine::KeyCode key)
{
    // The ranges below rely on letters, digits and mouse buttons each having consecutive codes:
    // the code one above A gives "B", and the one two above Alpha0 gives "Alpha2". Keys outside
    // them, apart from Space, show their number.
    const int32_t code = int32_t(key);
    if (code >= int32_t(ZorvaEngine::KeyCode::A) && code < int32_t(ZorvaEngine::KeyCode::A) + 26)
        return std::string(1, char('A' + code - int32_t(ZorvaEngine::KeyCode::A)));
    if (code >= int32_t(ZorvaEngine::KeyCode::Alpha0) && code < int32_t(ZorvaEngine::KeyCode::Alpha0) + 10)
        return "Alpha" + std::to_string(code - int32_t(ZorvaEngine::KeyCode::Alpha0));
    if (code >= int32_t(ZorvaEngine::KeyCode::Mouse0) && code < int32_t(ZorvaEngine::KeyCode::Mouse0) + 7)
        return "Mouse" + std::to_string(code - int32_t(ZorvaEngine::KeyCode::Mouse0));
    if (key == ZorvaEngine::KeyCode::Space)
        return "Space";
    return "Key " + std::to_string(code);
}

// Null and empty count alike. The bindings list and the key handling both ask here, so a control
// listed as the empty animation is also played as one.
bool HasText(Tarvik::String* text)
{
    return text != nullptr && text->Length() > 0;
}
} // namespace

// Repairs settings that Update cannot work with: a step of 0 would never drain the accumulator. A
// bad step becomes 1/60 s, not the member's default of 1/15 s. An assigned skeleton is kept; only
// a missing one is looked up on the same object.
void FixedStepSkeletonUpdater::OnValidate()
{
    if (Tarvik::IsNullOrDestroyed(skeletonAnimation))
        skeletonAnimation = GetComponent<SkeletonAnimation>();
    if (frameDeltaTime <= 0)
        frameDeltaTime = 1.0f / 60.0f;
    if (maxFrameSkip <= 0)
        maxFrameSkip = 1;
}

void FixedStepSkeletonUpdater::Start()
{
    // Lets the first LateUpdate build a mesh even if no step has been due yet.
    requiresNewMesh = true;
    // The offset counts as time already waited, so updaters with different offsets take their
    // steps on different display frames.
    accumulatedTime = timeOffset;
}

void FixedStepSkeletonUpdater::Update()
{
    SkeletonAnimation* component = Need(skeletonAnimation);
    // From here on only this driver advances and rebuilds the skeleton.
    if (component->get_enabled())
        component->set_enabled(false);
    // With a step of 0.1 s and an empty accumulator, a frame of 0.25 s gives two steps and leaves
    // 0.05 s for the next frame. Shorter frames add up until one step is due.
    accumulatedTime += ZorvaEngine::Time::get_deltaTime();
    if (accumulatedTime < frameDeltaTime)
        return;
    // Every step advanced is taken out of the accumulator, also the last one the cap allows; what is left
    // beyond the cap is caught up over the next frames.
    int32_t steps = 0;
    while (accumulatedTime >= frameDeltaTime && steps <= maxFrameSkip)
    {
        ++steps;
        accumulatedTime -= frameDeltaTime;
    }
    // All due steps go in as one advance, so the pose is applied once per display frame however
    // many steps were taken.
    component->AdvanceAndApply(frameDeltaTime * float(steps));
    requiresNewMesh = true;
}

// Runs after Update, which raises requiresNewMesh when it has advanced. With frameskipMeshUpdate
// off the mesh is rebuilt every frame, whether or not the pose changed.
void FixedStepSkeletonUpdater::LateUpdate()
{
    if (frameskipMeshUpdate && !requiresNewMesh)
        return;
    // Update has disabled the component, so the engine no longer calls its LateUpdate and the mesh
    // depends on this call.
    Need(skeletonAnimation)->LateUpdate();
    requiresNewMesh = false;
}

// The containers exist from construction on, so Initialize and Clear can use them without null
// checks.
MultiSkeletonAnimation::MultiSkeletonAnimation()
    : skeletonDataAssets(Tarvik::New<Tarvik::List<SkeletonDataAsset*>>()),
      skeletonAnimations(Tarvik::New<Tarvik::List<SkeletonAnimation*>>()),
      animationNameTable(Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Animation*>>()),
      animationSkeletonTable(Tarvik::New<Tarvik::Dictionary<Animation*, SkeletonAnimation*>>())
{
}

void MultiSkeletonAnimation::Start()
{
    Initialize(false);
}

// Builds everything in order: old children out, new children made, tables filled, first child
// shown, initial animation played. Without overwrite, a component that already has children is
// left untouched, so a call made before Start is not undone by it.
void MultiSkeletonAnimation::Initialize(bool overwrite)
{
    if (skeletonAnimations->Count() > 0 && !overwrite)
        return;
    Clear();
    for (int32_t i = 0; i < Need(skeletonDataAssets)->Count(); ++i)
    {
        SkeletonAnimation* component = SkeletonAnimation::NewSkeletonAnimationGameObject((*skeletonDataAssets)[i]);
        component->get_transform()->SetParent(get_transform(), false);
        component->singleSubmesh = singleSubmesh;
        component->initialFlipX = initialFlipX;
        component->initialFlipY = initialFlipY;
        // The flip goes to the component's initial fields and also to a skeleton that exists
        // already, where a scale of -1 mirrors the axis.
        if (Skeleton* skeleton = component->get_Skeleton())
        {
            skeleton->scaleX = initialFlipX ? -1.0f : 1.0f;
            skeleton->scaleY = initialFlipY ? -1.0f : 1.0f;
        }
        component->Initialize(false);
        skeletonAnimations->Add(component);
    }
    // Later skeletons win for names they share with earlier ones.
    for (int32_t i = 0; i < skeletonAnimations->Count(); ++i)
    {
        // A child without a skeleton stays in the list but adds no animations, so PlayAnimation
        // never selects it.
        SkeletonAnimation* component = (*skeletonAnimations)[i];
        Skeleton* skeleton = component->get_Skeleton();
        if (skeleton == nullptr)
            continue;
        for (Animation* animation : skeleton->data->animations)
        {
            // Only the name table loses entries when names repeat. The other table is keyed by the
            // animation object, so an animation whose name was taken over can still be played
            // through the overload that takes the object.
            animationNameTable->Set(animation->get_Name(), animation);
            animationSkeletonTable->Set(animation, component);
        }
    }
    // Leaves exactly one child visible even if the initial animation is missing, as PlayAnimation
    // then returns without touching the selection.
    if (skeletonAnimations->Count() > 0)
        SetActiveSkeleton((*skeletonAnimations)[0]);
    PlayAnimation(GetAnimation(initialAnimation), initialLoop);
}

// Destroys the whole game object of each child, since each was created with one of its own. The
// list, both tables and the current pointer are emptied together, because each of them refers to
// the children or their animations.
void MultiSkeletonAnimation::Clear()
{
    for (int32_t i = 0; i < skeletonAnimations->Count(); ++i)
    {
        SkeletonAnimation* component = (*skeletonAnimations)[i];
        if (!Tarvik::IsNullOrDestroyed(component))
            ZorvaEngine::Object::Destroy(component->get_gameObject());
    }
    skeletonAnimations->Clear();
    animationNameTable->Clear();
    animationSkeletonTable->Clear();
    currentSkeletonAnimation = nullptr;
}

// Switches every child except the given one off. Null hides them all and leaves no current
// skeleton, which SetEmptyAnimation, ClearAnimation and GetCurrent depend on.
void MultiSkeletonAnimation::SetActiveSkeleton(SkeletonAnimation* active)
{
    for (int32_t i = 0; i < skeletonAnimations->Count(); ++i)
    {
        SkeletonAnimation* component = (*skeletonAnimations)[i];
        if (!Tarvik::IsNullOrDestroyed(component))
            component->get_gameObject()->SetActive(component == active);
    }
    currentSkeletonAnimation = active;
}

Animation* MultiSkeletonAnimation::GetAnimation(Tarvik::String* animationName)
{
    Animation* animation = nullptr;
    // A null name skips the lookup and gives null, which PlayAnimation treats as nothing to play.
    if (animationName != nullptr)
        animationNameTable->TryGetValue(animationName, animation);
    return animation;
}

TrackEntry* MultiSkeletonAnimation::PlayAnimation(Tarvik::String* animationName, bool loop)
{
    return PlayAnimation(GetAnimation(animationName), loop);
}

// An animation that is null, not in the table or owned by a destroyed child returns null and
// leaves the visible skeleton playing as before. Callers have to check the returned entry before
// using it.
TrackEntry* MultiSkeletonAnimation::PlayAnimation(Animation* animation, bool loop)
{
    if (animation == nullptr)
        return nullptr;
    SkeletonAnimation* component = nullptr;
    if (!animationSkeletonTable->TryGetValue(animation, component) || Tarvik::IsNullOrDestroyed(component))
        return nullptr;
    SetActiveSkeleton(component);
    // Clears what earlier animations left behind; without it, bones and slots that the new
    // animation has no keys for would keep their old values.
    component->get_Skeleton()->SetToSetupPose();
    return component->get_AnimationState()->SetAnimation(0, animation, loop);
}

void MultiSkeletonAnimation::SetEmptyAnimation(float mixDuration)
{
    // Works on track 0, the one PlayAnimation uses, and on the visible skeleton only.
    Need(Need(currentSkeletonAnimation)->get_AnimationState())->SetEmptyAnimation(0, mixDuration);
}

void MultiSkeletonAnimation::ClearAnimation()
{
    Need(Need(currentSkeletonAnimation)->get_AnimationState())->ClearTrack(0);
}

TrackEntry* MultiSkeletonAnimation::GetCurrent()
{
    return Need(Need(currentSkeletonAnimation)->get_AnimationState())->GetCurrent(0);
}

void AnimationPoseScrubber::Start()
{
    if (Tarvik::IsNullOrDestroyed(skeletonRenderer))
        skeletonRenderer = GetComponent<SkeletonAnimation>();
}

void AnimationPoseScrubber::Update()
{
    // Poses again each frame, so a change to time or animation shows at the next Update, and pose
    // changes made elsewhere do not last.
    ApplyTime(time);
}

void AnimationPoseScrubber::ApplyTime(float seconds)
{
    if (Tarvik::IsNullOrDestroyed(skeletonRenderer))
        return;
    Skeleton* skeleton = skeletonRenderer->get_Skeleton();
    Animation* pose = AnimationOf(animation);
    if (skeleton == nullptr)
        return;
    // From the setup pose, at full weight, without looping.
    skeleton->SetToSetupPose();
    if (pose != nullptr)
    {
        // A new state for each call holds no earlier track to mix from, so the pose depends only
        // on the animation and the time. Going from 2 s back to 0.5 s gives the same pose as going
        // forward to it.
        auto* state = Tarvik::New<AnimationState>(skeleton->data);
        // The track time is set directly instead of being advanced: 0.5 shows the pose half a
        // second in.
        state->SetAnimation(0, pose, false)->trackTime = seconds;
        state->Apply(skeleton);
    }
    skeleton->Update(ZorvaEngine::Time::get_deltaTime());
    // Has to follow Apply, which changes the bones' local values; the world transforms are worked
    // out from those. Without an animation this shows the setup pose.
    skeleton->UpdateWorldTransform();
}

// Starts with an empty list, so the panel can loop over a track's controls without a null check.
// The track itself may be null, and the panel tests for that.
TesterTrack::TesterTrack() : animationControls(Tarvik::New<Tarvik::List<AnimationControl>>())
{
}

AnimationTesterPanel::AnimationTesterPanel() : tracks(Tarvik::New<Tarvik::List<TesterTrack*>>())
{
}

SkeletonDataAsset* AnimationTesterPanel::get_SkeletonDataAsset()
{
    return Tarvik::IsNullOrDestroyed(skeletonAnimation) ? nullptr : skeletonAnimation->skeletonDataAsset;
}

// The title and the bindings are written once, so later changes to the tracks do not appear on
// screen. Either text may be left unassigned, and its part is then skipped.
void AnimationTesterPanel::Start()
{
    ApplyDefaultMix();
    if (!Tarvik::IsNullOrDestroyed(titleText))
    {
        std::string title;
        if (SkeletonDataAsset* asset = get_SkeletonDataAsset())
            title = Tarvik::Utf8Text(asset->get_name()).View();
        // 13 is the length of the searched text. Every occurrence goes, so "hero_SkeletonData"
        // becomes "hero". Without an asset the title is empty.
        for (size_t at; (at = title.find("_SkeletonData")) != std::string::npos;)
            title.erase(at, 13);
        titleText->set_text(Tarvik::String::New(title));
    }
    if (!Tarvik::IsNullOrDestroyed(controlsText))
    {
        std::string text = "Controls:\n";
        for (int32_t i = 0; i < tracks->Count(); ++i)
        {
            if (i > 0)
                text += "\n";
            // The heading is written before the null test, so an empty slot still shows and the
            // numbers match the track numbers used in Update. A control on the A key that plays
            // "run" reads "A - run".
            text += "Track " + std::to_string(i) + "\n";
            TesterTrack* track = (*tracks)[i];
            if (track == nullptr)
                continue;
            for (int32_t c = 0; c < track->animationControls->Count(); ++c)
            {
                const AnimationControl& control = (*track->animationControls)[c];
                const std::string name =
                    HasText(control.animationName) ? std::string(Tarvik::Utf8Text(control.animationName).View()) : "(SetEmptyAnimation)";
                text += KeyName(control.key) + " - " + name + "\n";
            }
        }
        controlsText->set_text(Tarvik::String::New(text));
    }
}

// Does nothing unless the override is switched on and the animation state exists. The value
// becomes the state's default, which Update reads for empty animations that have no mix duration
// of their own.
void AnimationTesterPanel::ApplyDefaultMix()
{
    if (useOverrideDefaultMix && !Tarvik::IsNullOrDestroyed(skeletonAnimation))
        if (AnimationState* state = skeletonAnimation->get_AnimationState())
            state->set_DefaultMix(defaultMix);
}

void AnimationTesterPanel::Update()
{
    AnimationState* state = Need(Need(skeletonAnimation)->get_AnimationState());
    // The list index is passed on as the track number, so a null slot is skipped but the tracks
    // after it keep their numbers, and reordering the list moves controls to other tracks.
    for (int32_t i = 0; i < tracks->Count(); ++i)
    {
        TesterTrack* track = (*tracks)[i];
        if (track == nullptr)
            continue;
        for (int32_t c = 0; c < track->animationControls->Count(); ++c)
        {
            const AnimationControl control = (*track->animationControls)[c];
            if (!ZorvaEngine::Input::GetKeyDown(control.key))
                continue;
            // The first control of the track whose key went down; at most one per track and frame.
            TrackEntry* entry = nullptr;
            // The empty animation needs its mix duration at the call: the control's own value if
            // it has one, otherwise the state's default.
            if (!HasText(control.animationName))
                entry = state->SetEmptyAnimation(i, control.useCustomMixDuration ? control.mixDuration : state->get_DefaultMix());
            else
                entry = state->SetAnimation(i, control.animationName, control.loop);
            // A named animation starts with the state's mix and is given the control's own value
            // here. For the empty animation this sets the same value again.
            if (control.useCustomMixDuration)
                entry->set_MixDuration(control.mixDuration);
            // Both thresholds belong to the entry just started, so they have to be set again for
            // each key press; entries on other tracks are not affected.
            if (useOverrideAttachmentThreshold)
                entry->set_AttachmentThreshold(attachmentThreshold);
            if (useOverrideDrawOrderThreshold)
                entry->set_DrawOrderThreshold(drawOrderThreshold);
            break;
        }
    }
}
} // namespace Game::Samples

TARVIK_REGISTER(Game::Samples::FixedStepSkeletonUpdater, Game::kGameImage, "Game.Samples", "FixedStepSkeletonUpdater")
{
    using Game::Samples::FixedStepSkeletonUpdater;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonAnimation", &FixedStepSkeletonUpdater::skeletonAnimation).Attribute<SerializeField>();
    r.Field("frameDeltaTime", &FixedStepSkeletonUpdater::frameDeltaTime).Attribute<SerializeField>();
    r.Field("maxFrameSkip", &FixedStepSkeletonUpdater::maxFrameSkip).Attribute<SerializeField>();
    r.Field("frameskipMeshUpdate", &FixedStepSkeletonUpdater::frameskipMeshUpdate).Attribute<SerializeField>();
    r.Field("timeOffset", &FixedStepSkeletonUpdater::timeOffset).Attribute<SerializeField>();
    // The accumulator and the mesh flag are set anew by Start, so they are registered without
    // SerializeField.
    r.Field("accumulatedTime", &FixedStepSkeletonUpdater::accumulatedTime);
    r.Field("requiresNewMesh", &FixedStepSkeletonUpdater::requiresNewMesh);
    r.Method("OnValidate", &FixedStepSkeletonUpdater::OnValidate);
    r.Method("Start", &FixedStepSkeletonUpdater::Start);
    r.Method("Update", &FixedStepSkeletonUpdater::Update);
    r.Method("LateUpdate", &FixedStepSkeletonUpdater::LateUpdate);
}
TARVIK_REGISTER(Game::Samples::MultiSkeletonAnimation, Game::kGameImage, "Game.Samples", "MultiSkeletonAnimation")
{
    using Game::Samples::MultiSkeletonAnimation;
    using ZorvaEngine::SerializeField;
    r.Field("initialFlipX", &MultiSkeletonAnimation::initialFlipX).Attribute<SerializeField>();
    r.Field("initialFlipY", &MultiSkeletonAnimation::initialFlipY).Attribute<SerializeField>();
    r.Field("initialAnimation", &MultiSkeletonAnimation::initialAnimation).Attribute<SerializeField>();
    r.Field("initialLoop", &MultiSkeletonAnimation::initialLoop).Attribute<SerializeField>();
    r.Field("skeletonDataAssets", &MultiSkeletonAnimation::skeletonDataAssets).Attribute<SerializeField>();
    r.Field("singleSubmesh", &MultiSkeletonAnimation::singleSubmesh).Attribute<SerializeField>();
    // The children, both tables and the current pointer are rebuilt by Initialize, so from here on
    // the fields carry no SerializeField.
    r.Field("skeletonAnimations", &MultiSkeletonAnimation::skeletonAnimations);
    r.Field("animationNameTable", &MultiSkeletonAnimation::animationNameTable);
    r.Field("animationSkeletonTable", &MultiSkeletonAnimation::animationSkeletonTable);
    r.Field("currentSkeletonAnimation", &MultiSkeletonAnimation::currentSkeletonAnimation);
    r.Method("Start", &MultiSkeletonAnimation::Start);
    r.Method("Initialize", &MultiSkeletonAnimation::Initialize);
    r.Method("Clear", &MultiSkeletonAnimation::Clear);
}
TARVIK_REGISTER(Game::Samples::AnimationPoseScrubber, Game::kGameImage, "Game.Samples", "AnimationPoseScrubber")
{
    using Game::Samples::AnimationPoseScrubber;
    using ZorvaEngine::SerializeField;
    r.Field("time", &AnimationPoseScrubber::time).Attribute<SerializeField>();
    r.Field("animation", &AnimationPoseScrubber::animation).Attribute<SerializeField>();
    // Carries no SerializeField, in line with Start, which looks the component up on the same
    // object when none is set.
    r.Field("skeletonRenderer", &AnimationPoseScrubber::skeletonRenderer);
    r.Method("Start", &AnimationPoseScrubber::Start);
    r.Method("Update", &AnimationPoseScrubber::Update);
    r.Method("ApplyTime", &AnimationPoseScrubber::ApplyTime);
}
TARVIK_REGISTER(Game::Samples::AnimationControl, Game::kGameImage, "Game.Samples", "AnimationControl")
{
    using Game::Samples::AnimationControl;
    // A plain struct held in a track's list, not a component, so the type itself carries the
    // Serializable flag and its fields have no attribute. TesterTrack below follows the same
    // pattern.
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("animationName", &AnimationControl::animationName);
    r.Field("loop", &AnimationControl::loop);
    r.Field("key", &AnimationControl::key);
    r.Field("useCustomMixDuration", &AnimationControl::useCustomMixDuration);
    r.Field("mixDuration", &AnimationControl::mixDuration);
}
TARVIK_REGISTER(Game::Samples::TesterTrack, Game::kGameImage, "Game.Samples", "TesterTrack")
{
    using Game::Samples::TesterTrack;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("animationControls", &TesterTrack::animationControls);
}
TARVIK_REGISTER(Game::Samples::AnimationTesterPanel, Game::kGameImage, "Game.Samples", "AnimationTesterPanel")
{
    using Game::Samples::AnimationTesterPanel;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonAnimation", &AnimationTesterPanel::skeletonAnimation).Attribute<SerializeField>();
    r.Field("useOverrideDefaultMix", &AnimationTesterPanel::useOverrideDefaultMix).Attribute<SerializeField>();
    r.Field("defaultMix", &AnimationTesterPanel::defaultMix).Attribute<SerializeField>();
    r.Field("useOverrideAttachmentThreshold", &AnimationTesterPanel::useOverrideAttachmentThreshold)
        .Attribute<SerializeField>();
    r.Field("attachmentThreshold", &AnimationTesterPanel::attachmentThreshold).Attribute<SerializeField>();
    r.Field("useOverrideDrawOrderThreshold", &AnimationTesterPanel::useOverrideDrawOrderThreshold)
        .Attribute<SerializeField>();
    r.Field("drawOrderThreshold", &AnimationTesterPanel::drawOrderThreshold).Attribute<SerializeField>();
    // Holds the TesterTrack objects, and through them the controls, so the saved bindings rely on
    // both of those types being registered as serializable.
    r.Field("tracks", &AnimationTesterPanel::tracks).Attribute<SerializeField>();
    r.Field("controlsText", &AnimationTesterPanel::controlsText).Attribute<SerializeField>();
    r.Field("titleText", &AnimationTesterPanel::titleText).Attribute<SerializeField>();
    r.Method("Start", &AnimationTesterPanel::Start);
    r.Method("Update", &AnimationTesterPanel::Update);
    r.Method("ApplyDefaultMix", &AnimationTesterPanel::ApplyDefaultMix);
}
