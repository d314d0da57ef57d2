#include "game/views/units/StaticUnitView.h"

#include "game/board/ui/PathMover.h"
#include "game/boot/profile/SharedConstants.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/util/views/ChildViewCache.h"
#include "game/views/effects/EffectViews.h"
#include "game/views/pieces/BarView.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
Tarvik::String* Text(const char* text)
{
    return Tarvik::String::New(text);
}

PooledView* SpawnAt(const char* path, ZorvaEngine::Vector3 point)
{
    auto* effect = Tarvik::Ref<PooledView>(ViewRegistry::Create<PooledView>(Text(path), 1)).operator->();
    effect->SetPosition(point);
    return effect;
}
} // namespace

StaticUnitView::StaticUnitView()
{
    mover = Tarvik::New<PathMover>(this);
    attachments = Tarvik::New<ChildViewCache>(this);
}

Tarvik::String* StaticUnitView::get_ImpactSoundName()
{
    return Text(UnitViewPaths::kImpactSound);
}

Tarvik::String* StaticUnitView::get_BlastSoundName()
{
    return Text(UnitViewPaths::kBlastSound);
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

void StaticUnitView::ShootProjectile(ZorvaEngine::Vector2 target, float duration)
{
    auto* projectile = Tarvik::Ref<FlyingEffectView>(
        ViewRegistry::Create<FlyingEffectView>(Text(UnitViewPaths::kProjectile), 1)).operator->();
    projectile->SetPosition(Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
    projectile->Fly(target.x, target.y, 0.0f, duration);
}

void StaticUnitView::ShowHit(int32_t amount, int32_t second, float fraction)
{
    if (ZorvaEngine::Mathf::Approximately(fraction, 1.0f))
        return;
    OnHit();
    if (healthBar == nullptr)
        EnsureHealthBar();
    Tarvik::Ref<BarView> bar(healthBar);
    bar->SetActive(true);
    bar->SetValue(amount, second, fraction);
}

void StaticUnitView::AttachHealthBar(bool normalStyle)
{
    healthBar = ChildViewCache::GetOrCreate<BarView>(attachments, Text(UnitViewPaths::kHealthBar));
    Tarvik::Ref<BarView> bar(healthBar);
    bar->Setup(Tarvik::Box(normalStyle));
    bar->SetParent(Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->get_transform());
    bar->SetLocalPosition(ZorvaEngine::Vector3(0.0f, 0.5f, 0.0f));
}

void StaticUnitView::EnsureHealthBar()
{
    AttachHealthBar(true);
}

void StaticUnitView::SetHealthFraction(float fraction)
{
    if (healthBar == nullptr)
        return;
    healthBar->SetActive(!ZorvaEngine::Mathf::Approximately(fraction, 1.0f));
    healthBar->SetValue(0, 0, fraction);
}

void StaticUnitView::SpawnImpactEffect()
{
    const ZorvaEngine::Vector2 anchor = GetAnchorPoint();
    SpawnAt(UnitViewPaths::kImpact, ZorvaEngine::Vector3(anchor.x, anchor.y, 0.0f));
    GameAudioManager::PlaySound(get_ImpactSoundName(), 0, 1.0f);
}

void StaticUnitView::SpawnBlastEffect()
{
    SpawnAt(UnitViewPaths::kBlast, Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
    GameAudioManager::PlaySound(get_BlastSoundName(), 0, 1.0f);
}

void StaticUnitView::Clear()
{
    if (healthBar != nullptr)
    {
        ChildViewCache::Detach(attachments, ViewRegistry::KeyOf(Text(UnitViewPaths::kHealthBar)));
        healthBar = nullptr;
    }
    OnCleared();
}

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

Zorva::Kits::Tween* AnimatedStaticUnitView::MoveTo(Tarvik::Action<>* onComplete, ZorvaEngine::Vector2 target,
                                                   float duration)
{
    Zorva::Kits::Tween* tween = StaticUnitView::MoveTo(onComplete, target, duration);
    Tarvik::Ref<ZorvaEngine::Animator>(animator)->SetTrigger(Text(kMoveTrigger));
    return tween;
}

void AnimatedStaticUnitView::PlayAction()
{
    SpawnAt(kActionEffect, Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
    OnHit();
    Tarvik::Ref<ZorvaEngine::Animator>(animator)->SetTrigger(Text(kActionTrigger));
    GameAudioManager::PlaySound(Text(kActionSound), 0, 1.0f);
}
} // namespace Game

using namespace Game;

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
TARVIK_REGISTER(AnimatedStaticUnitView, kGameImage, "Game", "AnimatedStaticUnitView")
{
    r.Field("animator", &AnimatedStaticUnitView::animator);
    r.Method("PlayAction", &AnimatedStaticUnitView::PlayAction);
}
