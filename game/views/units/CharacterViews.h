#pragma once
// The battle units' own views: each kind of unit names its animations, effects and sounds and adds the
// actions the board asks of it. They share one pattern: a hit adds the hit animation and makes the unit busy,
// an action makes it busy and plays one animation, the completion of a non-idle animation frees it, and a
// polling idle routine puts the idle animation back when nothing else plays. Members that keep the unit
// view's own completion handler freeze the skeleton after each one-shot instead, and play random idle
// variations.

#include "game/views/units/MultiCellUnitView.h"

namespace ZorvaEngine
{
class GameObject;
}
namespace Zorva::Kits
{
class Tweener;
}

namespace Game
{
// Shared names of the family; each unit's skeleton data holds the ones it plays.
struct CharacterNames
{
    static constexpr const char* kIdle = "idle";
    static constexpr const char* kHit = "hurt";
    static constexpr const char* kAttack = "attack";
    static constexpr const char* kJump = "jump";
    static constexpr const char* kFamily = "character";
};

// The state the board hands to a StateRecordUnitView: the first value picks its state idle, the second shows
// its bar in the first state.
class UnitStateRecord final : public Tarvik::Object
{
    TARVIK_CLASS(UnitStateRecord, Tarvik::Object)

public:
    UnitStateRecord() = default;

    int32_t get_First() { return first; }
    void set_First(int32_t value) { first = value; }
    int32_t get_Second() { return second; }
    void set_Second(int32_t value) { second = value; }

    int32_t first = 0;
    int32_t second = 0;
};

// The idle routine most members share: every poll (0.1 s unless the member says otherwise) while the view is
// active and enabled, the idle animation goes back on, looping, when the member's rule says so.
class PollingIdleRoutine final
{
public:
    struct Rule
    {
        float (*wait)();
        bool (*restart)(UnitView* view, Tarvik::String* current);
        Tarvik::String* (*idle)(UnitView* view);
    };
    // Restarts unless the idle or the death animation plays or the view is busy.
    static const Rule kStandard;
    static Tarvik::IEnumerator* Create(UnitView* view, const Rule* rule);
    // The family's completion handler: a finished animation other than the idle one frees the view.
    static void FreeUnlessIdle(UnitView* view, Zorva::Kits::Skeletons::TrackEntry* entry);
};

class JumpAttackUnitView : public UnitView
{
    TARVIK_CLASS(JumpAttackUnitView, UnitView)

public:
    static constexpr const char* kAttackEffect = "JumpAttackStrike";
    static constexpr const char* kSecondEffect = "JumpAttackDust";
    static constexpr float kJumpSeconds = 0.567f;

    // Busy, the jump animation, placed at the start and tweened to the end.
    Zorva::Kits::Tweener* JumpTo(ZorvaEngine::Vector3 from, ZorvaEngine::Vector3 to);
    void Attack();
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    Tarvik::String* get_HitAnimationName() override;
    // Its second effect at the anchor point, without a sound.
    void SpawnImpactEffect() override;
    void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry) override;
    Tarvik::IEnumerator* CreateIdleRoutine() override;
};

class MuzzleShooterView : public UnitView
{
    TARVIK_CLASS(MuzzleShooterView, UnitView)

public:
    static constexpr const char* kMuzzleEffect = "MuzzleFlash";
    static constexpr const char* kProjectileEffect = "MuzzleShot";

    void ShootProjectile(ZorvaEngine::Vector2 target, float duration) override;
};

class ShooterMultiCellView : public MultiCellUnitView
{
    TARVIK_CLASS(ShooterMultiCellView, MultiCellUnitView)

public:
    static constexpr const char* kMuzzleEffect = "ShooterFlash";
    static constexpr const char* kProjectileEffect = "ShooterShot";
    static constexpr const char* kImpactEffect = "ShooterImpact";
    static constexpr const char* kRoarAnimation = "roar";

    void ShootProjectile(ZorvaEngine::Vector2 target, float duration) override;
    void Roar();
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    void SpawnImpactEffect() override;
    void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry) override;
    Tarvik::IEnumerator* CreateIdleRoutine() override;
};

class KindSkinUnitView : public MultiCellUnitView
{
    TARVIK_CLASS(KindSkinUnitView, MultiCellUnitView)

public:
    static constexpr const char* kChangeAnimation = "change";
    static constexpr const char* kChangeSound = "kind_change";
    static constexpr const char* kAttackSound = "kind_attack";
    static constexpr const char* kDeathSound = "kind_death";
    static constexpr const char* kSoundName = "kind_unit";

    // The skin of a kind: the name of its colour ("Blue", "Red", ...), the number itself for other kinds.
    static Tarvik::String* SkinName(int32_t kind);
    // A boxed kind: stored and its skin applied at once.
    void Setup(Tarvik::Object* data) override;
    // The badge hidden, the change animation, the kind stored; the badge and the new skin come back when the
    // animation completes.
    void ChangeKindAnimated(int32_t newKind);
    // Nothing while busy.
    void Attack();
    // The projectile from the anchor point.
    void ShootProjectile(ZorvaEngine::Vector2 target, float duration) override;
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    void Die() override;
    void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry) override;
    Tarvik::IEnumerator* CreateIdleRoutine() override;
    Tarvik::String* get_SoundName() override;

    ZorvaEngine::GameObject* kindBadge = nullptr;

private:
    void ApplySkin(int32_t skinKind);
};

class FocusShooterView : public MultiCellUnitView
{
    TARVIK_CLASS(FocusShooterView, MultiCellUnitView)

public:
    static constexpr const char* kMuzzleEffect = "FocusFlash";
    static constexpr const char* kProjectileEffect = "FocusShot";

    // The effects, then, unless busy, focused with the attack animation.
    void ShootProjectile(ZorvaEngine::Vector2 target, float duration) override;
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    // The finished attack takes the focus away.
    void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry) override;
    Tarvik::IEnumerator* CreateIdleRoutine() override;
    void Restore() override;
};

class TwoModeUnitView : public MultiCellUnitView
{
    TARVIK_CLASS(TwoModeUnitView, MultiCellUnitView)

public:
    static constexpr const char* kFirstPrefix = "calm_";
    static constexpr const char* kSecondPrefix = "rage_";
    static constexpr const char* kEnterAnimation = "rage_enter";
    static constexpr const char* kExitAnimation = "rage_exit";

    Tarvik::String* ModeName(const char* name);
    // Nothing when the second mode is on already.
    void EnterMode();
    void ExitMode();
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry) override;
    Tarvik::IEnumerator* CreateIdleRoutine() override;
    // Replaces the cells.
    void SetCells(Tarvik::List<ZorvaEngine::Vector2Int>* list) override;

    bool secondMode = false;
};

class ShieldModeUnitView : public MultiCellUnitView
{
    TARVIK_CLASS(ShieldModeUnitView, MultiCellUnitView)

public:
    static constexpr const char* kOpenSuffix = "_open";
    static constexpr const char* kShieldedSuffix = "_shielded";
    static constexpr const char* kShieldOffAnimation = "shield_off";
    static constexpr const char* kShieldSound = "shield";
    static constexpr const char* kHitPrefix = "hit";
    // The part of a hit's amount that shows while shielded.
    static constexpr float kShieldedShare = 0.2f;

    // Only a change counts: busy, the shield-off animation when it drops, the bar's alternate style while on,
    // the shield sound.
    void SetShielded(bool on);
    Tarvik::String* Suffixed(const char* prefix);
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    void Die() override;
    void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry) override;
    Tarvik::IEnumerator* CreateIdleRoutine() override;
    void ShootProjectile(ZorvaEngine::Vector2 target, float duration) override;
    ZorvaEngine::Coroutine* StartIdleRoutine() override;

    bool shielded = false;
};

class PlainMultiCellView : public MultiCellUnitView
{
    TARVIK_CLASS(PlainMultiCellView, MultiCellUnitView)

public:
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    void Die() override;
    void OnCleared() override {}
};

class LeapAwayUnitView : public MultiCellUnitView
{
    TARVIK_CLASS(LeapAwayUnitView, MultiCellUnitView)

public:
    static constexpr const char* kLeapEffect = "LeapDust";
    static constexpr const char* kLandAnimation = "land";

    void LeapAway();
    // Busy and landed, the landing animation; onLanded runs when it completes.
    void Land(Tarvik::Action<>* onLanded);
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    // The death animation, busy but not marked dead.
    void Die() override;
    void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry) override;
    Tarvik::IEnumerator* CreateIdleRoutine() override;
    ZorvaEngine::Vector2 GetCellPoint() override;
    void HideHealthBar();
    // Only while not landed.
    void Restore() override;
    // One blast at its own cell, its sound, and the bar hidden.
    void ExplodeCells() override;

    bool landed = false;
};

class SecondaryBarUnitView : public MultiCellUnitView
{
    TARVIK_CLASS(SecondaryBarUnitView, MultiCellUnitView)

public:
    static constexpr const char* kDetonateEffect = "Detonation";
    static constexpr const char* kDetonateAnimation = "detonate";
    static constexpr const char* kSpecialHitAnimation = "hurt_special";
    static constexpr const char* kProjectileEffect = "SecondaryShot";

    void Detonate();
    void Attack();
    // In secondary-bar mode the special hit once and the amounts on the secondary bar; else the secondary bar
    // with the fraction and, unless busy, the hit animation.
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry) override;
    Tarvik::IEnumerator* CreateIdleRoutine() override;
    void HideSecondaryBar();
    void ShootProjectile(ZorvaEngine::Vector2 target, float duration) override;
    void Restore() override;

    BarView* secondaryBar = nullptr;
    bool specialHitShown = false;
    bool secondaryBarMode = false;
};

class TwoActionUnitView : public UnitView
{
    TARVIK_CLASS(TwoActionUnitView, UnitView)

public:
    static constexpr const char* kActionA = "action_a";
    static constexpr const char* kActionB = "action_b";
    static constexpr const char* kSoundA = "action_a";
    static constexpr const char* kSoundB = "action_b";
    static constexpr const char* kFamily = "two_action";

    void ActionA();
    void ActionB();
    int32_t get_IdleVariantCount() override { return 2; }
    Tarvik::String* get_SoundName() override;
};

class BusyHitUnitView : public UnitView
{
    TARVIK_CLASS(BusyHitUnitView, UnitView)

public:
    static constexpr const char* kBusyHit = "hit_busy";
    static constexpr const char* kSoundC = "action_c";

    // The first action's animation without its sound.
    void ActionA();
    void ActionB();
    // Busy, the exit animation of the two-mode units and a sound of its own.
    void ActionC();
    int32_t get_IdleVariantCount() override { return 2; }
    Tarvik::String* get_HitAnimationName() override;
    Tarvik::String* get_SoundName() override;
};

class StateRecordUnitView : public MultiCellUnitView
{
    TARVIK_CLASS(StateRecordUnitView, MultiCellUnitView)

public:
    static constexpr const char* kStateA = "state_a";
    static constexpr const char* kStateB = "state_b";
    // Must not hold the idle text, or the idle routine would restart them every poll.
    static constexpr const char* kStateRestA = "rest_a";
    static constexpr const char* kStateRestB = "rest_b";
    static constexpr const char* kStateSound = "state_change";
    static constexpr const char* kDeathSound = "state_death";
    static constexpr const char* kAttackSound = "state_attack";
    static constexpr const char* kFamily = "state_unit";

    // The bar only in the first state with a second value; busy, the state's animation and sound.
    void ApplyState(bool first);
    // InvalidCastException for anything but a UnitStateRecord.
    void SetState(Tarvik::Object* record);
    void Attack();
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    void Die() override;
    void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry) override;
    Tarvik::IEnumerator* CreateIdleRoutine() override;
    int32_t get_IdleVariantCount() override { return 2; }
    Tarvik::String* get_SoundName() override;

    UnitStateRecord* state = nullptr;
};
} // namespace Game
