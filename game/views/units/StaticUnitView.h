#pragma once
// The board's units drawn with sprites instead of a skeleton: the sprite twin of the skeletal unit view,
// which the board drives through the same unit contract (waypoint moves, a health bar shown when hurt,
// projectiles, impact and blast effects), without skeletal animation. The animated variant's sprite object
// is driven by an animator (parameters only until the engine animates). Main thread only.

#include "game/views/pieces/PooledView.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class Animator;
class Sprite;
class SpriteRenderer;
} // namespace ZorvaEngine
namespace Zorva::Kits
{
class Tween;
}

namespace Game
{
class BarView;
class ChildViewCache;
class PathMover;

class StaticUnitView : public PooledView
{
    TARVIK_CLASS(StaticUnitView, PooledView)

public:
    StaticUnitView();

    bool get_FreezeWhenIdle() { return freezeWhenIdle; }
    void set_FreezeWhenIdle(bool value) { freezeWhenIdle = value; }
    ZorvaEngine::Vector2Int get_Cell() { return cell; }
    void set_Cell(ZorvaEngine::Vector2Int value) { cell = value; }

    virtual Tarvik::String* get_ImpactSoundName();
    virtual Tarvik::String* get_BlastSoundName();
    // One of the unit sounds, drawn anew on every call.
    virtual Tarvik::String* get_SoundName();
    virtual int32_t get_Variant() { return 0; }
    // Where the unit's effects appear: where it stands.
    virtual ZorvaEngine::Vector2 GetAnchorPoint();
    // The point of the unit's cell for the board; the anchor point in the base.
    virtual ZorvaEngine::Vector2 GetCellPoint() { return GetAnchorPoint(); }

    void ShootProjectile(ZorvaEngine::Vector2 target, float duration);
    // A unit at full health (fraction approximately 1) shows no bar; below it the bar is made on demand.
    virtual void ShowHit(int32_t amount, int32_t second, float fraction);
    virtual void EnsureHealthBar();
    // Only an existing bar: hidden at full health, shown below it.
    void SetHealthFraction(float fraction);
    virtual void SpawnImpactEffect();
    virtual void SpawnBlastEffect();
    // The bar back to the pool, before the view goes there.
    virtual void Clear();

    virtual Zorva::Kits::Tween* MoveTo(Tarvik::Action<>* onComplete, ZorvaEngine::Vector2 target, float duration);
    void QueueWaypoint(ZorvaEngine::Vector2 point, float duration);
    int32_t QueuedDurationMs();
    void PlayQueuedPath();
    void ClearWaypoints();

    virtual void OnHit() {}
    virtual void OnCleared() {}
    void OnShown() override {}
    void OnHidden() override {}

    Tarvik::Array<ZorvaEngine::Sprite*>* sprites = nullptr;
    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;
    bool freezeWhenIdle = false;
    ChildViewCache* attachments = nullptr;
    PathMover* mover = nullptr;
    BarView* healthBar = nullptr;
    ZorvaEngine::Vector2Int cell{0, 0};
};

class AnimatedStaticUnitView : public StaticUnitView
{
    TARVIK_CLASS(AnimatedStaticUnitView, StaticUnitView)

public:
    static constexpr const char* kMoveTrigger = "Move";
    static constexpr const char* kActionTrigger = "Action";
    static constexpr const char* kActionEffectName = "UnitAction";
    static constexpr const char* kActionSound = "unit_action";

    Zorva::Kits::Tween* MoveTo(Tarvik::Action<>* onComplete, ZorvaEngine::Vector2 target, float duration) override;
    // Its own effect where it stands, the hit hook, the action trigger and its sound.
    void PlayAction();

    ZorvaEngine::Animator* animator = nullptr;
};
} // namespace Game
