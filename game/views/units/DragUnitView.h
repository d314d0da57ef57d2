#pragma once
// The view of a board unit that the player moves by swiping it: its press and drag become grid directions
// that go to the board as swap requests at its cell, and the board drives it back through the unit
// contract. An animator (parameters only, until the engine animates) hears a landing trigger after each
// move and a highlight bool pulsed while the unit is highlighted: 5 s off, 2 s on. The shooter variant
// carries an extra object and fires its own projectile. Main thread only.

#include "game/views/pieces/PooledView.h"

#include "packages/ui/EventSystem/EventInterfaces.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace ZorvaEngine
{
class Animator;
class Coroutine;
class GameObject;
class SpriteRenderer;
} // namespace ZorvaEngine
namespace ZorvaEngine::UI
{
class PointerEventData;
}
namespace Zorva::Kits
{
class Tween;
}

namespace Game
{
class ChildViewCache;
class PathMover;
class SwipeTracker;

class DragUnitView : public PooledView, public ZorvaEngine::UI::IBeginDragHandler, public ZorvaEngine::UI::IDragHandler
{
    TARVIK_CLASS(DragUnitView, PooledView)

public:
    static constexpr const char* kHighlightParameter = "Highlighted";
    static constexpr const char* kLandTrigger = "Land";
    // Where the view rests between uses; a flight lifts it onto the effects layer at kFlightOrder.
    static constexpr const char* kRestingLayer = "Units";
    static constexpr int32_t kRestingOrder = 5;
    static constexpr int32_t kFlightOrder = 10;
    static constexpr float kHighlightOffSeconds = 5.0f;
    static constexpr float kHighlightOnSeconds = 2.0f;

    DragUnitView();

    bool get_FreezeWhenIdle() { return freezeWhenIdle; }
    void set_FreezeWhenIdle(bool value) { freezeWhenIdle = value; }
    int32_t get_Counter() { return counter; }
    void set_Counter(int32_t value) { counter = value; }
    ZorvaEngine::Vector2Int get_Cell() { return cell; }
    void set_Cell(ZorvaEngine::Vector2Int value) { cell = value; }
    // The animator of the prefab, else the one on the view's object.
    ZorvaEngine::Animator* get_Animator();

    // The data is the boxed unit kind.
    void Setup(Tarvik::Object* data) override;
    virtual void ApplyKind(int32_t value) = 0;

    // Both end with the landing trigger.
    Zorva::Kits::Tween* MoveTo(Tarvik::Action<>* onArrived, ZorvaEngine::Vector2 target, float duration);
    void PlayQueuedPath();
    void QueueWaypoint(ZorvaEngine::Vector2 point, float seconds);
    int32_t QueuedDurationMs();
    void ClearWaypoints();
    void OnMoveFinished();
    // Kinds 3 to 5 stay and send a projectile; the others lift above the board and move in half the time.
    void FlyTo(ZorvaEngine::Vector2 target, float duration);
    // Back to the resting sorting and the board mask, attached views released, waypoints dropped.
    void ResetView();

    void OnBeginDrag(ZorvaEngine::UI::PointerEventData* eventData) override;
    void OnDrag(ZorvaEngine::UI::PointerEventData* eventData) override;
    void OnSwiped(ZorvaEngine::Vector2Int direction);

    void StartHighlight();
    void StopHighlight();
    // The running loop ends at its next check.
    void ClearHighlightFlag() { highlighted = false; }
    // Where the view stood when it was handed back; nothing to do in the base.
    virtual void OnLeftAt(ZorvaEngine::Vector3) {}
    void OnShown() override {}
    void OnHidden() override {}

    int32_t kind = 0;
    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;
    bool freezeWhenIdle = false;
    SwipeTracker* swipe = nullptr;
    PathMover* mover = nullptr;
    ChildViewCache* attachments = nullptr;
    ZorvaEngine::Coroutine* highlightRoutine = nullptr;
    bool highlighted = false;
    Tarvik::String* highlightParameter = nullptr;
    Tarvik::String* landTrigger = nullptr;
    ZorvaEngine::Animator* animator = nullptr;
    int32_t counter = 0;
    ZorvaEngine::Vector2Int cell{0, 0};

private:
    Tarvik::Enumerator HighlightLoop();
    Tarvik::Action<>* m_MoveFinished = nullptr;
};

// A swiped unit whose kind changes nothing in its look.
class PlainDragUnitView : public DragUnitView
{
    TARVIK_CLASS(PlainDragUnitView, DragUnitView)

public:
    void ApplyKind(int32_t) override {}
};

class DragShooterUnitView : public DragUnitView
{
    TARVIK_CLASS(DragShooterUnitView, DragUnitView)

public:
    static constexpr const char* kShootTrigger = "Shoot";
    static constexpr const char* kShotSound = "UnitShot";
    static constexpr const char* kProjectileName = "ShooterProjectile";

    void Setup(Tarvik::Object* data) override;
    void ApplyKind(int32_t value) override { kind = value; }
    // The shot trigger and sound, the extra object shown, and the own projectile from 2 units above the view
    // to the target in distance / speed seconds.
    void Shoot(ZorvaEngine::Vector2 target, float distance, float speed);
    // Handed back: where it stood, then the resting look.
    void OnHidden() override;

    ZorvaEngine::GameObject* extraObject = nullptr;
};
} // namespace Game
