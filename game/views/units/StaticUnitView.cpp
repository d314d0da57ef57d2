/*
 * Carries out the board's orders to a sprite unit by handing them on: movement to the unit's
 * PathMover, bar and effects to BoardUnitContract, sounds to GameAudioManager. The healthBar
 * pointer ties the hit path together: null means no bar yet, ShowHit fills it through
 * EnsureHealthBar, and Clear detaches the bar and empties the pointer again. Subclasses change
 * behaviour through the virtual sound names, anchor point, bar creation and the OnHit and
 * OnCleared hooks. A queued path is built with QueueWaypoint and then started with PlayQueuedPath.
 */
#include "game/views/units/StaticUnitView.h"

#include "game/board/ui/PathMover.h"
#include "game/boot/profile/SharedConstants.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/util/views/ChildViewCache.h"
#include "game/views/UnitViews.h"
#include "game/views/effects/EffectViews.h"
#include "game/views/pieces/BarView.h"
#include "game/views/units/BoardUnitContract.h"

#include "Platform/Kits/Tweening/Tween.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
// Both helpers are made for this one view and live as long as it does, so a pooled view keeps them
// from one use to the next.
StaticUnitView::StaticUnitView()
{
    mover = Tarvik::New<PathMover>(this);
    attachments = Tarvik::New<ChildViewCache>(this);
}

Tarvik::String* StaticUnitView::get_ImpactSoundName()
{
    return Tarvik::String::New(UnitView::kImpactSound);
}

Tarvik::String* StaticUnitView::get_BlastSoundName()
{
    return Tarvik::String::New(UnitView::kBlastSound);
}

Tarvik::String* StaticUnitView::get_SoundName()
{
    return SoundNames::RandomUnitSound();
}

ZorvaEngine::Vector2 StaticUnitView::GetAnchorPoint()
{
    const ZorvaEngine::Vector3 at = get_Position();
    return ZorvaEngine::Vector2(at.x, at.y);
}

// The shot starts at the transform's position, not at the anchor point, so a subclass that
// overrides GetAnchorPoint does not move its origin.
void StaticUnitView::ShootProjectile(ZorvaEngine::Vector2 target, float duration)
{
    BoardUnitContract::ShootProjectile(UnitView::EffectPath(UnitView::kEffectsFolder, UnitView::kProjectileEffectName),
                                       Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position(), target,
                                       duration);
}

// At full health the call ends before the hook, so OnHit does not run and a bar that is already
// there keeps its old values; SetHealthFraction is the call that updates it then. Below full
// health the first hit attaches the bar and later hits reuse it.
void StaticUnitView::ShowHit(int32_t amount, int32_t second, float fraction)
{
    if (ZorvaEngine::Mathf::Approximately(fraction, 1.0f))
        return;
    OnHit();
    if (healthBar == nullptr)
        EnsureHealthBar();
    BoardUnitContract::ShowOnBar(healthBar, amount, second, fraction);
}

// Attaches without looking for an existing bar, so callers check healthBar for null first, as
// ShowHit does. An override has to set healthBar, since ShowHit uses it straight afterwards.
void StaticUnitView::EnsureHealthBar()
{
    healthBar = BoardUnitContract::AttachHealthBar(this, attachments, true);
}

void StaticUnitView::SetHealthFraction(float fraction)
{
    BoardUnitContract::SetBarFraction(healthBar, fraction);
}

// Uses the virtual anchor point, flattened to z 0, so a unit over several cells shows the impact
// at its centre.
void StaticUnitView::SpawnImpactEffect()
{
    const ZorvaEngine::Vector2 anchor = GetAnchorPoint();
    BoardUnitContract::SpawnEffect(UnitView::EffectPath(UnitView::kEffectsFolder, UnitView::kImpactEffectName),
                                   ZorvaEngine::Vector3(anchor.x, anchor.y, 0.0f));
    GameAudioManager::PlaySound(get_ImpactSoundName(), 0, 1.0f);
}

// Unlike the impact, this takes the transform's own position, z included.
void StaticUnitView::SpawnBlastEffect()
{
    BoardUnitContract::SpawnEffect(UnitView::EffectPath(UnitView::kEffectsFolder, UnitView::kBlastEffectName),
                                   Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
    GameAudioManager::PlaySound(get_BlastSoundName(), 0, 1.0f);
}

// The bar is detached before the pointer is emptied, and the null lets the next use of the pooled
// view attach a new one. OnCleared runs even when there was no bar, so an override has to cope
// with repeated calls. Queued waypoints are not dropped here; ClearWaypoints does that.
void StaticUnitView::Clear()
{
    if (healthBar != nullptr)
    {
        BoardUnitContract::DetachHealthBar(attachments);
        healthBar = nullptr;
    }
    OnCleared();
}

// Targets are flat board points; the z handed to the mover is 0, here and for waypoints.
Zorva::Kits::Tween* StaticUnitView::MoveTo(Tarvik::Action<>* onComplete, ZorvaEngine::Vector2 target, float duration)
{
    return mover->MoveTo(onComplete, target.x, target.y, 0.0f, duration);
}

void StaticUnitView::QueueWaypoint(ZorvaEngine::Vector2 point, float duration)
{
    mover->AddWaypoint(point.x, point.y, 0.0f, duration);
}

int32_t StaticUnitView::QueuedDurationMs()
{
    return mover->TotalDurationMs();
}

void StaticUnitView::PlayQueuedPath()
{
    mover->Next();
}

void StaticUnitView::ClearWaypoints()
{
    mover->Clear();
}

// The base call creates the tween first, then the trigger starts the matching animation; the
// caller gets that same tween back.
Zorva::Kits::Tween* AnimatedStaticUnitView::MoveTo(Tarvik::Action<>* onComplete, ZorvaEngine::Vector2 target,
                                                   float duration)
{
    Zorva::Kits::Tween* tween = StaticUnitView::MoveTo(onComplete, target, duration);
    Tarvik::Ref<ZorvaEngine::Animator>(animator)->SetTrigger(Tarvik::String::New(kMoveTrigger));
    return tween;
}

// OnHit is empty unless a subclass overrides it, so by default only the effect, the trigger and
// the sound are seen. The health bar is not touched.
void AnimatedStaticUnitView::PlayAction()
{
    BoardUnitContract::SpawnEffect(UnitView::EffectPath(UnitView::kEffectsFolder, kActionEffectName),
                                   Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
    OnHit();
    Tarvik::Ref<ZorvaEngine::Animator>(animator)->SetTrigger(Tarvik::String::New(kActionTrigger));
    GameAudioManager::PlaySound(Tarvik::String::New(kActionSound), 0, 1.0f);
}
} // namespace Game

using namespace Game;

// ShowHit, EnsureHealthBar, Clear and the other virtual methods are given as member pointers, and
// a call through such a pointer runs the override of the object's actual class.
TARVIK_REGISTER(StaticUnitView, kGameImage, "Game", "StaticUnitView")
{
    r.Field("sprites", &StaticUnitView::sprites);
    r.Field("spriteRenderer", &StaticUnitView::spriteRenderer);
    r.Field("freezeWhenIdle", &StaticUnitView::freezeWhenIdle);
    r.Field("attachments", &StaticUnitView::attachments);
    r.Field("mover", &StaticUnitView::mover);
    r.Field("healthBar", &StaticUnitView::healthBar);
    r.Method("ShowHit", &StaticUnitView::ShowHit);
    r.Method("EnsureHealthBar", &StaticUnitView::EnsureHealthBar);
    r.Method("SetHealthFraction", &StaticUnitView::SetHealthFraction);
    r.Method("ShootProjectile", &StaticUnitView::ShootProjectile);
    r.Method("SpawnImpactEffect", &StaticUnitView::SpawnImpactEffect);
    r.Method("SpawnBlastEffect", &StaticUnitView::SpawnBlastEffect);
    r.Method("Clear", &StaticUnitView::Clear);
    r.Method("MoveTo", &StaticUnitView::MoveTo);
    r.Method("QueueWaypoint", &StaticUnitView::QueueWaypoint);
    r.Method("QueuedDurationMs", &StaticUnitView::QueuedDurationMs);
    r.Method("PlayQueuedPath", &StaticUnitView::PlayQueuedPath);
    r.Method("ClearWaypoints", &StaticUnitView::ClearWaypoints);
}
// MoveTo needs no entry here, because the base entry already points to the virtual method.
TARVIK_REGISTER(AnimatedStaticUnitView, kGameImage, "Game", "AnimatedStaticUnitView")
{
    r.Field("animator", &AnimatedStaticUnitView::animator);
    r.Method("PlayAction", &AnimatedStaticUnitView::PlayAction);
}
