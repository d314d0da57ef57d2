/*
 * Runs a skeletal unit around a resting animation, current, which one-shots interrupt. A one-shot
 * raises busy, and the completion of an animation other than current lowers it again. The Fallback
 * coroutine looks at track 0 at intervals and, when the view is not busy, puts current back as a
 * loop. It works only after StartFallback, and current should be set first through ResetToIdle or
 * SetCurrent.
 */
#include "game/views/pieces/SkeletalUnitView.h"

#include "game/util/GameImage.h"
#include "game/views/pieces/MarkerViews.h"

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/Coroutine.h"

#include "Tarvik/Registration.h"

namespace Game
{
using Zorva::Kits::Skeletons::AnimationState;
using Zorva::Kits::Skeletons::Skeleton;
using Zorva::Kits::Skeletons::SkeletonAnimation;
using Zorva::Kits::Skeletons::TrackEntry;

namespace
{
Tarvik::String* AnimationName(TrackEntry* entry)
{
    // An empty track has no entry; its null name then compares as different from any real
    // animation name.
    if (entry == nullptr)
        return nullptr;
    return Tarvik::Ref<Zorva::Kits::Skeletons::Animation>(entry->get_Animation())->get_Name();
}
} // namespace

void SkeletalUnitView::ShowDamage(int32_t amount, int32_t style, float ratio)
{
    SkeletalElementView::ShowDamage(amount, style, ratio);
    PlayOneShot(kFirstAnimation);
    OnAfterHit();
}

void SkeletalUnitView::PlayOneShot(const char* name)
{
    // Raised before the play so that Fallback leaves the one-shot alone until OnAnimationComplete
    // lowers it.
    busy = true;
    PlayAnimation(Tarvik::String::New(name), false, false);
}

void SkeletalUnitView::PlaySecond()
{
    PlayOneShot(kSecondAnimation);
}

void SkeletalUnitView::PlayThird()
{
    PlayOneShot(kThirdAnimation);
}

void SkeletalUnitView::SpawnEffect(const char* key)
{
    const ZorvaEngine::Vector2 at = Position2D();
    PieceSpawn::Effect(key, ZorvaEngine::Vector3(at.x, at.y, 0.0f));
}

void SkeletalUnitView::SpawnFirstEffect()
{
    SpawnEffect(kFirstEffect);
}

void SkeletalUnitView::SpawnSecondEffect()
{
    SpawnEffect(kSecondEffect);
}

void SkeletalUnitView::Reveal()
{
    // Holds Fallback off from the moment the skeleton is woken, until an animation other than
    // current completes.
    busy = true;
    shown = true;
    Tarvik::Ref<SkeletonAnimation> component(skeleton);
    component->freeze = false;
    component->set_enabled(true);
    SpawnCellMarkers();
}

void SkeletalUnitView::SetCurrent(Tarvik::String* name)
{
    // Stored before playing, so the completion of this animation is recognised as the resting one
    // and does not lower busy.
    current = name;
    PlayAnimation(name, false, false);
}

void SkeletalUnitView::SetSkin(int32_t kind)
{
    // Kind 0 takes the first skin, 1 and 2 share the second, and every other value, negative ones
    // included, takes the third.
    const char* skin = kind == 0 ? kSkins[0] : kind == 1 || kind == 2 ? kSkins[1] : kSkins[2];
    Tarvik::Ref<SkeletonAnimation> component(skeleton);
    Tarvik::Ref<Skeleton>(component->get_Skeleton())->SetSkin(Tarvik::String::New(skin));
    // Keeping its data, the component is not built again: the skin just set stays.
    component->Initialize(false);
    Tarvik::Ref<Skeleton> posed(component->get_Skeleton());
    // Slots may still hold attachments of the previous skin. The setup pose clears them, and
    // applying the state afterwards puts back what the running animation had set; in the reverse
    // order the reset would wipe that pose.
    posed->SetSlotsToSetupPose();
    Tarvik::Ref<AnimationState>(component->get_AnimationState())->Apply(posed.Get());
}

void SkeletalUnitView::StartFallback()
{
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(Fallback()));
}

void SkeletalUnitView::OnAnimationComplete(TrackEntry* entry)
{
    if (!Tarvik::String::Equals(AnimationName(entry), current))
        busy = false;
}

void SkeletalUnitView::ResetToIdle()
{
    // Nothing is played here; a running Fallback brings the idle animation in on a later round.
    current = Tarvik::String::New(kIdleAnimation);
    Initialize();
}

Tarvik::Enumerator SkeletalUnitView::Fallback()
{
    Tarvik::String* protectedName = Tarvik::String::New(kProtectedAnimation);
    for (;;)
    {
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kFallbackSeconds);
        Tarvik::Ref<SkeletonAnimation> component(skeleton);
        Tarvik::String* playing =
            AnimationName(Tarvik::Ref<AnimationState>(component->get_AnimationState())->GetCurrent(0));
        // Once current is on the track the names match, so later rounds do not restart its loop.
        if (!Tarvik::String::Equals(playing, current) && !Tarvik::String::Equals(playing, protectedName) && !busy)
            PlayAnimation(current, true, true);
        // Checked after the round's work, so a disabled view may get one last replay before the
        // loop ends; enabling it again needs a new StartFallback.
        if (!get_isActiveAndEnabled())
            co_return;
    }
}
} // namespace Game

TARVIK_REGISTER(Game::SkeletalUnitView, Game::kGameImage, "Game", "SkeletalUnitView")
{
    using Game::SkeletalUnitView;
    r.Method("ShowDamage", &SkeletalUnitView::ShowDamage);
    r.Method("PlaySecond", &SkeletalUnitView::PlaySecond);
    r.Method("PlayThird", &SkeletalUnitView::PlayThird);
    r.Method("SpawnFirstEffect", &SkeletalUnitView::SpawnFirstEffect);
    r.Method("SpawnSecondEffect", &SkeletalUnitView::SpawnSecondEffect);
    r.Method("Reveal", &SkeletalUnitView::Reveal);
    r.Method("SetCurrent", &SkeletalUnitView::SetCurrent);
    r.Method("SetSkin", &SkeletalUnitView::SetSkin);
    r.Method("StartFallback", &SkeletalUnitView::StartFallback);
    r.Method("OnAnimationComplete", &SkeletalUnitView::OnAnimationComplete);
    r.Method("ResetToIdle", &SkeletalUnitView::ResetToIdle);
    r.Method("OnAfterHit", &SkeletalUnitView::OnAfterHit);
    r.Method("Fallback", &SkeletalUnitView::Fallback);
}
