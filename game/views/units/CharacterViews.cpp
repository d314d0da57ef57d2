#include "game/views/units/CharacterViews.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/effects/EffectViews.h"
#include "game/views/pieces/BarView.h"

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using Zorva::Kits::Skeletons::Animation;
using Zorva::Kits::Skeletons::TrackEntry;

namespace
{
Tarvik::String* N(const char* text)
{
    return Tarvik::String::New(text);
}

Tarvik::String* NameOf(TrackEntry* entry)
{
    Animation* animation = entry != nullptr ? entry->get_Animation() : nullptr;
    return animation != nullptr ? animation->get_Name() : nullptr;
}

bool Is(Tarvik::String* name, const char* text)
{
    return name != nullptr && name->View() == std::u16string_view(Tarvik::String::New(text)->View());
}

bool Holds(Tarvik::String* name, const char* text)
{
    return name != nullptr && name->ToUtf8().find(text) != std::string::npos;
}

// A one-shot unit sound at a random volume.
void PlayUnitSound(const char* name)
{
    GameAudioManager::PlaySound(N(name), 0, UnitView::RandomSoundVolume());
}

// The effect from the pool (shown, or hidden for 0), placed at the 2D point.
PooledView* SpawnEffect(const char* name, ZorvaEngine::Vector2 at)
{
    auto* effect = ViewRegistry::Create<PooledView>(UnitView::EffectPath(UnitView::kEffectsFolder, name), 1);
    Tarvik::Ref<PooledView>(effect)->SetPosition(ZorvaEngine::Vector3(at.x, at.y, 0.0f));
    return effect;
}

// The flying effect placed at the point and flown to the target over the seconds; hidden ones are shown
// once placed.
void FlyEffect(const char* name, ZorvaEngine::Vector3 from, ZorvaEngine::Vector2 target, float duration, bool hidden)
{
    auto* projectile = ViewRegistry::Create<FlyingEffectView>(UnitView::EffectPath(UnitView::kEffectsFolder, name),
                                                              hidden ? 0 : 1);
    Tarvik::Ref<FlyingEffectView> flying(projectile);
    flying->SetPosition(from);
    if (hidden)
        flying->SetActive(true);
    flying->Fly(target.x, target.y, 0.0f, duration);
}

ZorvaEngine::Vector3 AtZero(ZorvaEngine::Vector2 at)
{
    return ZorvaEngine::Vector3(at.x, at.y, 0.0f);
}

Tarvik::Enumerator PollIdle(UnitView* view, const PollingIdleRoutine::Rule* rule)
{
    while (view->get_isActiveAndEnabled())
    {
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(rule->wait());
        if (rule->restart(view, view->CurrentAnimationName()))
            view->PlayAnimation(rule->idle(view), false, true);
    }
    co_yield nullptr;
}

float TenthOfASecond()
{
    return 0.1f;
}

Tarvik::String* IdleName(UnitView*)
{
    return N(CharacterNames::kIdle);
}

bool NotIdleNorDeath(UnitView* view, Tarvik::String* current)
{
    return !Is(current, CharacterNames::kIdle) && !Is(current, MultiCellUnitView::kDeathAnimation) && !view->busy;
}

// A busy action: the animation once.
void Act(UnitView* view, const char* animation)
{
    view->busy = true;
    view->PlayAnimation(N(animation), false, false);
}
} // namespace

const PollingIdleRoutine::Rule PollingIdleRoutine::kStandard = {&TenthOfASecond, &NotIdleNorDeath, &IdleName};

Tarvik::IEnumerator* PollingIdleRoutine::Create(UnitView* view, const Rule* rule)
{
    return static_cast<Tarvik::IEnumerator*>(PollIdle(view, rule));
}

void PollingIdleRoutine::FreeUnlessIdle(UnitView* view, TrackEntry* entry)
{
    if (!Is(NameOf(entry), CharacterNames::kIdle))
        view->busy = false;
}

// Jumping attacker.

Zorva::Kits::Tweener* JumpAttackUnitView::JumpTo(ZorvaEngine::Vector3 from, ZorvaEngine::Vector3 to)
{
    Act(this, CharacterNames::kJump);
    SetPosition(from);
    return Zorva::Kits::TweenKit::Move(get_CachedTransform(), to, kJumpSeconds);
}

void JumpAttackUnitView::Attack()
{
    Act(this, CharacterNames::kAttack);
    SpawnEffect(kAttackEffect, GetAnchorPoint());
}

void JumpAttackUnitView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    UnitView::ShowHit(amount, secondValue, healthFraction);
    busy = true;
    PlayAnimation(get_HitAnimationName(), false, false);
    StartIdleRoutine();
}

Tarvik::String* JumpAttackUnitView::get_HitAnimationName()
{
    return N(CharacterNames::kHit);
}

void JumpAttackUnitView::SpawnImpactEffect()
{
    SpawnEffect(kSecondEffect, GetAnchorPoint());
}

void JumpAttackUnitView::OnAnimationComplete(TrackEntry* entry)
{
    PollingIdleRoutine::FreeUnlessIdle(this, entry);
}

Tarvik::IEnumerator* JumpAttackUnitView::CreateIdleRoutine()
{
    return PollingIdleRoutine::Create(this, &PollingIdleRoutine::kStandard);
}

// Shooter with a muzzle flash.

void MuzzleShooterView::ShootProjectile(ZorvaEngine::Vector2 target, float duration)
{
    const ZorvaEngine::Vector3 at = get_Position();
    SpawnEffect(kMuzzleEffect, ZorvaEngine::Vector2(at.x, at.y));
    FlyEffect(kProjectileEffect, get_CachedTransform()->get_position(), target, duration, false);
}

// Multi-cell shooter.

void ShooterMultiCellView::ShootProjectile(ZorvaEngine::Vector2 target, float duration)
{
    SpawnEffect(kMuzzleEffect, GetAnchorPoint());
    FlyEffect(kProjectileEffect, AtZero(GetAnchorPoint()), target, duration, false);
}

void ShooterMultiCellView::Roar()
{
    Act(this, kRoarAnimation);
}

void ShooterMultiCellView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    MultiCellUnitView::ShowHit(amount, secondValue, healthFraction);
    Act(this, CharacterNames::kHit);
    StartIdleRoutine();
}

void ShooterMultiCellView::SpawnImpactEffect()
{
    SpawnEffect(kImpactEffect, GetAnchorPoint());
}

void ShooterMultiCellView::OnAnimationComplete(TrackEntry* entry)
{
    PollingIdleRoutine::FreeUnlessIdle(this, entry);
}

Tarvik::IEnumerator* ShooterMultiCellView::CreateIdleRoutine()
{
    return PollingIdleRoutine::Create(this, &PollingIdleRoutine::kStandard);
}

// Unit whose skin follows its kind.

Tarvik::String* KindSkinUnitView::SkinName(int32_t skinKind)
{
    static constexpr const char* kColours[] = {"None", "Blue", "Red", "Green", "Purple", "Orange", "Pink"};
    if (skinKind >= 0 && skinKind < static_cast<int32_t>(std::size(kColours)))
        return N(kColours[skinKind]);
    return Tarvik::String::New(std::to_string(skinKind));
}

void KindSkinUnitView::ApplySkin(int32_t skinKind)
{
    Tarvik::Ref<Zorva::Kits::Skeletons::SkeletonAnimation> component(get_Skeleton());
    if (!component->get_IsValid())
        component->Initialize(false);
    Tarvik::Ref<Zorva::Kits::Skeletons::Skeleton>(component->get_Skeleton())->SetSkin(SkinName(skinKind));
}

void KindSkinUnitView::Setup(Tarvik::Object* data)
{
    kind = Tarvik::Unbox<int32_t>(data);
    ApplySkin(kind);
    MultiCellUnitView::Setup(data);
}

void KindSkinUnitView::ChangeKindAnimated(int32_t newKind)
{
    Tarvik::Ref<ZorvaEngine::GameObject>(kindBadge)->SetActive(false);
    PlayUnitSound(kChangeSound);
    busy = true;
    TrackEntry* entry = PlayAnimation(N(kChangeAnimation), false, false);
    kind = newKind;
    KindSkinUnitView* view = this;
    Tarvik::Ref<TrackEntry>(entry)->add_Complete(Tarvik::Action<TrackEntry*>::FromLambda(
        [view, newKind](TrackEntry* done)
        {
            (void)done;
            Tarvik::Ref<ZorvaEngine::GameObject>(view->kindBadge)->SetActive(true);
            view->ApplySkin(newKind);
        }));
}

void KindSkinUnitView::Attack()
{
    if (busy)
        return;
    Act(this, CharacterNames::kAttack);
    PlayUnitSound(kAttackSound);
}

void KindSkinUnitView::ShootProjectile(ZorvaEngine::Vector2 target, float duration)
{
    FlyEffect(kProjectileEffectName, AtZero(GetAnchorPoint()), target, duration, false);
}

void KindSkinUnitView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    MultiCellUnitView::ShowHit(amount, secondValue, healthFraction);
    Act(this, CharacterNames::kHit);
}

void KindSkinUnitView::Die()
{
    MultiCellUnitView::Die();
    PlayUnitSound(kDeathSound);
}

void KindSkinUnitView::OnAnimationComplete(TrackEntry* entry)
{
    PollingIdleRoutine::FreeUnlessIdle(this, entry);
}

Tarvik::IEnumerator* KindSkinUnitView::CreateIdleRoutine()
{
    return PollingIdleRoutine::Create(this, &PollingIdleRoutine::kStandard);
}

Tarvik::String* KindSkinUnitView::get_SoundName()
{
    return N(kSoundName);
}

// Shooter that takes the focus while it attacks.

void FocusShooterView::ShootProjectile(ZorvaEngine::Vector2 target, float duration)
{
    SpawnEffect(kMuzzleEffect, GetAnchorPoint());
    FlyEffect(kProjectileEffect, AtZero(GetAnchorPoint()), target, duration, false);
    if (busy)
        return;
    busy = true;
    SetFocused(true);
    PlayAnimation(N(CharacterNames::kAttack), false, false);
}

void FocusShooterView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    MultiCellUnitView::ShowHit(amount, secondValue, healthFraction);
    Act(this, CharacterNames::kHit);
}

void FocusShooterView::OnAnimationComplete(TrackEntry* entry)
{
    if (Is(NameOf(entry), CharacterNames::kAttack))
        SetFocused(false);
    PollingIdleRoutine::FreeUnlessIdle(this, entry);
}

Tarvik::IEnumerator* FocusShooterView::CreateIdleRoutine()
{
    return PollingIdleRoutine::Create(this, &PollingIdleRoutine::kStandard);
}

void FocusShooterView::Restore()
{
    MultiCellUnitView::Restore();
    StopIdleRoutines();
}

// Unit with a calm and a raging mode.

namespace
{
bool ModeRestart(UnitView* view, Tarvik::String* current)
{
    return !Holds(current, CharacterNames::kIdle) && !view->busy && !static_cast<MultiCellUnitView*>(view)->dead;
}
Tarvik::String* ModeIdle(UnitView* view)
{
    return static_cast<TwoModeUnitView*>(view)->ModeName(CharacterNames::kIdle);
}
const PollingIdleRoutine::Rule kModeRule = {&TenthOfASecond, &ModeRestart, &ModeIdle};
} // namespace

Tarvik::String* TwoModeUnitView::ModeName(const char* name)
{
    return Tarvik::String::New(std::string(secondMode ? kSecondPrefix : kFirstPrefix) + name);
}

void TwoModeUnitView::EnterMode()
{
    if (secondMode)
        return;
    busy = true;
    secondMode = true;
    PlayAnimation(N(kEnterAnimation), false, false);
}

void TwoModeUnitView::ExitMode()
{
    busy = true;
    secondMode = false;
    PlayAnimation(N(kExitAnimation), false, false);
}

void TwoModeUnitView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    if (!dead)
        PlayAnimation(ModeName(CharacterNames::kHit), false, false);
    busy = true;
    MultiCellUnitView::ShowHit(amount, secondValue, healthFraction);
}

void TwoModeUnitView::OnAnimationComplete(TrackEntry* entry)
{
    if (!Holds(NameOf(entry), CharacterNames::kIdle))
        busy = false;
}

Tarvik::IEnumerator* TwoModeUnitView::CreateIdleRoutine()
{
    return PollingIdleRoutine::Create(this, &kModeRule);
}

void TwoModeUnitView::SetCells(Tarvik::List<ZorvaEngine::Vector2Int>* list)
{
    cells->Clear();
    MultiCellUnitView::SetCells(list);
}

// Unit that raises a shield.

namespace
{
bool ShieldRestart(UnitView* view, Tarvik::String* current)
{
    return !Holds(current, CharacterNames::kIdle) && !view->busy;
}
Tarvik::String* ShieldIdle(UnitView* view)
{
    return static_cast<ShieldModeUnitView*>(view)->Suffixed(UnitView::kIdleVariantPrefix);
}
const PollingIdleRoutine::Rule kShieldRule = {&TenthOfASecond, &ShieldRestart, &ShieldIdle};
} // namespace

Tarvik::String* ShieldModeUnitView::Suffixed(const char* prefix)
{
    return Tarvik::String::New(std::string(prefix) + (shielded ? kShieldedSuffix : kOpenSuffix));
}

void ShieldModeUnitView::SetShielded(bool on)
{
    if (on == shielded)
        return;
    shielded = on;
    busy = true;
    if (!on)
        PlayAnimation(N(kShieldOffAnimation), false, false);
    Tarvik::Ref<BarView>(healthBarView)->SetHighlight(on);
    GameAudioManager::PlaySound(N(kShieldSound), 0, 1.0f);
}

void ShieldModeUnitView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    busy = true;
    PlayAnimation(Suffixed(kHitPrefix), false, false);
    const int32_t shown = shielded ? static_cast<int32_t>(static_cast<float>(amount) * kShieldedShare) : amount;
    MultiCellUnitView::ShowHit(shown, secondValue, healthFraction);
}

void ShieldModeUnitView::Die()
{
    SetFocused(true);
    MultiCellUnitView::Die();
}

void ShieldModeUnitView::OnAnimationComplete(TrackEntry* entry)
{
    Tarvik::String* name = NameOf(entry);
    if (Is(name, CharacterNames::kAttack))
        SetFocused(false);
    if (!Holds(name, CharacterNames::kIdle))
        busy = false;
}

Tarvik::IEnumerator* ShieldModeUnitView::CreateIdleRoutine()
{
    return PollingIdleRoutine::Create(this, &kShieldRule);
}

void ShieldModeUnitView::ShootProjectile(ZorvaEngine::Vector2 target, float duration)
{
    FlyEffect(kProjectileEffectName, AtZero(GetAnchorPoint()), target, duration, true);
    if (busy)
        return;
    busy = true;
    SetFocused(true);
    PlayAnimation(N(CharacterNames::kAttack), false, false);
}

ZorvaEngine::Coroutine* ShieldModeUnitView::StartIdleRoutine()
{
    SetFocused(false);
    return MultiCellUnitView::StartIdleRoutine();
}

// Plain multi-cell unit: the unit view's own completion handler and idle variations.

void PlainMultiCellView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    MultiCellUnitView::ShowHit(amount, secondValue, healthFraction);
    Act(this, CharacterNames::kHit);
}

void PlainMultiCellView::Die()
{
    SetFocused(true);
    MultiCellUnitView::Die();
}

// Unit that leaps off the board and lands again.

namespace
{
float OneToSixSeconds()
{
    return ZorvaEngine::Random::Range(0.0f, 5.0f) + 1.0f;
}
const PollingIdleRoutine::Rule kLeapRule = {&OneToSixSeconds, &NotIdleNorDeath, &IdleName};
} // namespace

void LeapAwayUnitView::LeapAway()
{
    Act(this, CharacterNames::kJump);
    landed = false;
    const ZorvaEngine::Vector3 at = get_CachedTransform()->get_position();
    SpawnEffect(kLeapEffect, ZorvaEngine::Vector2(at.x, at.y));
}

void LeapAwayUnitView::Land(Tarvik::Action<>* onLanded)
{
    busy = true;
    landed = true;
    TrackEntry* entry = PlayAnimation(N(kLandAnimation), false, false);
    Tarvik::Ref<TrackEntry>(entry)->add_Complete(Tarvik::Action<TrackEntry*>::FromLambda(
        [onLanded](TrackEntry*)
        {
            if (onLanded != nullptr)
                onLanded->Invoke();
        }));
}

void LeapAwayUnitView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    MultiCellUnitView::ShowHit(amount, secondValue, healthFraction);
    Act(this, CharacterNames::kHit);
}

void LeapAwayUnitView::Die()
{
    PlayDeath(N(kDeathAnimation), false);
}

void LeapAwayUnitView::OnAnimationComplete(TrackEntry* entry)
{
    PollingIdleRoutine::FreeUnlessIdle(this, entry);
}

Tarvik::IEnumerator* LeapAwayUnitView::CreateIdleRoutine()
{
    return PollingIdleRoutine::Create(this, &kLeapRule);
}

ZorvaEngine::Vector2 LeapAwayUnitView::GetCellPoint()
{
    return cell;
}

void LeapAwayUnitView::HideHealthBar()
{
    Tarvik::Ref<BarView>(healthBarView)->get_gameObject()->SetActive(false);
}

void LeapAwayUnitView::Restore()
{
    if (landed)
        return;
    get_gameObject()->SetActive(true);
    StopIdleRoutines();
    OnRestore();
}

void LeapAwayUnitView::ExplodeCells()
{
    SpawnEffect(kBlastEffectName, cell);
    GameAudioManager::PlaySound(get_BlastSoundName(), 0, 1.0f);
    HideHealthBar();
}

// Unit with a second bar that it detonates.

namespace
{
bool SecondaryRestart(UnitView* view, Tarvik::String* current)
{
    return !static_cast<SecondaryBarUnitView*>(view)->secondaryBarMode && NotIdleNorDeath(view, current);
}
const PollingIdleRoutine::Rule kSecondaryRule = {&TenthOfASecond, &SecondaryRestart, &IdleName};
} // namespace

void SecondaryBarUnitView::Detonate()
{
    auto* effect = ViewRegistry::Create<PooledView>(UnitView::EffectPath(UnitView::kEffectsFolder, kDetonateEffect), 1);
    Tarvik::Ref<PooledView>(effect)->SetPosition(get_Position());
    StopIdleRoutines();
    PlayAnimation(N(kDetonateAnimation), false, false);
    specialHitShown = false;
}

void SecondaryBarUnitView::Attack()
{
    busy = true;
    PlayAnimation(N(CharacterNames::kAttack), true, false);
}

void SecondaryBarUnitView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    Tarvik::Ref<BarView> bar(secondaryBar);
    if (secondaryBarMode)
    {
        if (!specialHitShown)
        {
            PlayAnimation(N(kSpecialHitAnimation), false, false);
            specialHitShown = true;
        }
        bar->SetValue(amount, secondValue, 0.0f);
        return;
    }
    if (!bar->get_gameObject()->get_activeInHierarchy())
        bar->get_gameObject()->SetActive(true);
    StartIdleRoutine();
    bar->SetValue(amount, secondValue, healthFraction);
    if (!busy)
        PlayAnimation(N(CharacterNames::kHit), false, false);
}

void SecondaryBarUnitView::OnAnimationComplete(TrackEntry* entry)
{
    PollingIdleRoutine::FreeUnlessIdle(this, entry);
}

Tarvik::IEnumerator* SecondaryBarUnitView::CreateIdleRoutine()
{
    return PollingIdleRoutine::Create(this, &kSecondaryRule);
}

void SecondaryBarUnitView::HideSecondaryBar()
{
    Tarvik::Ref<BarView>(secondaryBar)->get_gameObject()->SetActive(false);
}

void SecondaryBarUnitView::ShootProjectile(ZorvaEngine::Vector2 target, float duration)
{
    FlyEffect(kProjectileEffect, AtZero(GetAnchorPoint()), target, duration, true);
}

void SecondaryBarUnitView::Restore()
{
    get_gameObject()->SetActive(true);
    StopIdleRoutines();
    OnRestore();
}

// Units with two or three actions: the unit view's own completion handler and idle variations.

void TwoActionUnitView::ActionA()
{
    PlayAnimation(N(kActionA), false, false);
    PlayUnitSound(kSoundA);
}

void TwoActionUnitView::ActionB()
{
    PlayAnimation(N(kActionB), false, false);
    PlayUnitSound(kSoundB);
}

Tarvik::String* TwoActionUnitView::get_SoundName()
{
    return N(kFamily);
}

void BusyHitUnitView::ActionA()
{
    PlayAnimation(N(TwoActionUnitView::kActionA), false, false);
}

void BusyHitUnitView::ActionB()
{
    PlayAnimation(N(TwoActionUnitView::kActionB), false, false);
    PlayUnitSound(TwoActionUnitView::kSoundB);
}

void BusyHitUnitView::ActionC()
{
    busy = true;
    PlayAnimation(N(TwoModeUnitView::kExitAnimation), false, false);
    PlayUnitSound(kSoundC);
}

Tarvik::String* BusyHitUnitView::get_HitAnimationName()
{
    return busy ? N(kBusyHit) : UnitView::get_HitAnimationName();
}

Tarvik::String* BusyHitUnitView::get_SoundName()
{
    return N(TwoActionUnitView::kFamily);
}

// Unit whose state the board hands it.

namespace
{
bool StateRestart(UnitView* view, Tarvik::String* current)
{
    return Holds(current, CharacterNames::kIdle) && !Is(current, MultiCellUnitView::kDeathAnimation) && !view->busy;
}
Tarvik::String* StateIdle(UnitView* view)
{
    UnitStateRecord* record = static_cast<StateRecordUnitView*>(view)->state;
    return N(record != nullptr && record->first != 0 ? StateRecordUnitView::kStateRestA
                                                     : StateRecordUnitView::kStateRestB);
}
const PollingIdleRoutine::Rule kStateRule = {&TenthOfASecond, &StateRestart, &StateIdle};
} // namespace

void StateRecordUnitView::ApplyState(bool first)
{
    Tarvik::Ref<BarView>(healthBarView)
        ->get_gameObject()
        ->SetActive(first && Tarvik::Ref<UnitStateRecord>(state)->second != 0);
    busy = true;
    PlayAnimation(N(first ? kStateA : kStateB), false, false);
    PlayUnitSound(kStateSound);
}

void StateRecordUnitView::SetState(Tarvik::Object* record)
{
    state = Tarvik::Cast<UnitStateRecord>(record);
    ApplyState(Tarvik::Ref<UnitStateRecord>(state)->first == 0);
}

void StateRecordUnitView::Attack()
{
    busy = true;
    SetFocused(true);
    PlayAnimation(N(CharacterNames::kAttack), false, false);
    PlayUnitSound(kAttackSound);
}

void StateRecordUnitView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    MultiCellUnitView::ShowHit(amount, secondValue, healthFraction);
    Act(this, kHitAnimation);
}

void StateRecordUnitView::Die()
{
    MultiCellUnitView::Die();
    PlayUnitSound(kDeathSound);
}

void StateRecordUnitView::OnAnimationComplete(TrackEntry* entry)
{
    Tarvik::String* name = NameOf(entry);
    if (Is(name, kStateA))
        SetFocused(false);
    if (!Is(name, kStateRestA) && !Is(name, kStateRestB))
        busy = false;
}

Tarvik::IEnumerator* StateRecordUnitView::CreateIdleRoutine()
{
    return PollingIdleRoutine::Create(this, &kStateRule);
}

Tarvik::String* StateRecordUnitView::get_SoundName()
{
    return N(kFamily);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(UnitStateRecord, kGameImage, "Game", "UnitStateRecord")
{
    r.Field("first", &UnitStateRecord::first);
    r.Field("second", &UnitStateRecord::second);
}
TARVIK_REGISTER(JumpAttackUnitView, kGameImage, "Game", "JumpAttackUnitView")
{
    r.Method("JumpTo", &JumpAttackUnitView::JumpTo);
    r.Method("Attack", &JumpAttackUnitView::Attack);
}
TARVIK_REGISTER(MuzzleShooterView, kGameImage, "Game", "MuzzleShooterView")
{
    r.Method("ShootProjectile", &MuzzleShooterView::ShootProjectile);
}
TARVIK_REGISTER(ShooterMultiCellView, kGameImage, "Game", "ShooterMultiCellView")
{
    r.Method("ShootProjectile", &ShooterMultiCellView::ShootProjectile);
    r.Method("Roar", &ShooterMultiCellView::Roar);
}
TARVIK_REGISTER(KindSkinUnitView, kGameImage, "Game", "KindSkinUnitView")
{
    r.Field("kindBadge", &KindSkinUnitView::kindBadge).Attribute<ZorvaEngine::SerializeField>();
    r.Method("ChangeKindAnimated", &KindSkinUnitView::ChangeKindAnimated);
    r.Method("Attack", &KindSkinUnitView::Attack);
}
TARVIK_REGISTER(FocusShooterView, kGameImage, "Game", "FocusShooterView")
{
    r.Method("ShootProjectile", &FocusShooterView::ShootProjectile);
}
TARVIK_REGISTER(TwoModeUnitView, kGameImage, "Game", "TwoModeUnitView")
{
    r.Field("secondMode", &TwoModeUnitView::secondMode);
    r.Method("EnterMode", &TwoModeUnitView::EnterMode);
    r.Method("ExitMode", &TwoModeUnitView::ExitMode);
}
TARVIK_REGISTER(ShieldModeUnitView, kGameImage, "Game", "ShieldModeUnitView")
{
    r.Field("shielded", &ShieldModeUnitView::shielded);
    r.Method("SetShielded", &ShieldModeUnitView::SetShielded);
}
TARVIK_REGISTER(PlainMultiCellView, kGameImage, "Game", "PlainMultiCellView")
{
    r.Method("Die", &PlainMultiCellView::Die);
}
TARVIK_REGISTER(LeapAwayUnitView, kGameImage, "Game", "LeapAwayUnitView")
{
    r.Field("landed", &LeapAwayUnitView::landed);
    r.Method("LeapAway", &LeapAwayUnitView::LeapAway);
    r.Method("Land", &LeapAwayUnitView::Land);
    r.Method("HideHealthBar", &LeapAwayUnitView::HideHealthBar);
}
TARVIK_REGISTER(SecondaryBarUnitView, kGameImage, "Game", "SecondaryBarUnitView")
{
    using ZorvaEngine::SerializeField;
    r.Field("secondaryBar", &SecondaryBarUnitView::secondaryBar).Attribute<SerializeField>();
    r.Field("specialHitShown", &SecondaryBarUnitView::specialHitShown);
    r.Field("secondaryBarMode", &SecondaryBarUnitView::secondaryBarMode).Attribute<SerializeField>();
    r.Method("Detonate", &SecondaryBarUnitView::Detonate);
    r.Method("Attack", &SecondaryBarUnitView::Attack);
    r.Method("HideSecondaryBar", &SecondaryBarUnitView::HideSecondaryBar);
}
TARVIK_REGISTER(TwoActionUnitView, kGameImage, "Game", "TwoActionUnitView")
{
    r.Method("ActionA", &TwoActionUnitView::ActionA);
    r.Method("ActionB", &TwoActionUnitView::ActionB);
}
TARVIK_REGISTER(BusyHitUnitView, kGameImage, "Game", "BusyHitUnitView")
{
    r.Method("ActionA", &BusyHitUnitView::ActionA);
    r.Method("ActionB", &BusyHitUnitView::ActionB);
    r.Method("ActionC", &BusyHitUnitView::ActionC);
}
TARVIK_REGISTER(StateRecordUnitView, kGameImage, "Game", "StateRecordUnitView")
{
    r.Field("state", &StateRecordUnitView::state);
    r.Method("ApplyState", &StateRecordUnitView::ApplyState);
    r.Method("SetState", &StateRecordUnitView::SetState);
    r.Method("Attack", &StateRecordUnitView::Attack);
}
