/*
 * Joins four helpers into one draggable unit: a swipe tracker that reports directions, a path
 * mover, a cache of attached views and an animator. Drag events go to the tracker, come back
 * through OnSwiped and leave as a signal, while the board's moves go through the mover and return
 * through OnMoveFinished. Sorting and mask are shared state: flights and highlights change them,
 * and ResetView puts them back. The highlight is a coroutine steered by a flag and a stored
 * handle, and the shooter variant builds on the same Setup and reset.
 */
#include "game/views/units/DragUnitView.h"

#include "game/board/ui/BoardSignals.h"
#include "game/board/ui/PathMover.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/util/views/ChildViewCache.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/SwipeTracker.h"
#include "game/views/units/BoardUnitContract.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tweening/Tween.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/EventSystem/EventData.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
// The helpers live as long as the view, and the swipe handler stays attached throughout. The move
// handler is only created here; each move attaches it anew.
DragUnitView::DragUnitView()
    : highlightParameter(Tarvik::String::New(kHighlightParameter)), landTrigger(Tarvik::String::New(kLandTrigger))
{
    swipe = Tarvik::New<SwipeTracker>();
    mover = Tarvik::New<PathMover>(this);
    attachments = Tarvik::New<ChildViewCache>(this);
    // Kept in a field so that OnMoveFinished removes the same delegate that the moves added.
    m_MoveFinished = Tarvik::Action<>::Create(this, &DragUnitView::OnMoveFinished);
    swipe->add_DirectionChanged(Tarvik::Action<ZorvaEngine::Vector2Int>::Create(this, &DragUnitView::OnSwiped));
}

ZorvaEngine::Animator* DragUnitView::get_Animator()
{
    // Looked up on first need and then kept. If the object has no animator either, the lookup
    // repeats on each call and the callers' Ref fails with a null-reference error.
    if (ZorvaEngine::Object::op_Equality(animator, nullptr))
        animator = GetComponent<ZorvaEngine::Animator>();
    return animator;
}

void DragUnitView::Setup(Tarvik::Object* data)
{
    // Setup does not store the kind itself. FlyTo reads it, so an ApplyKind whose kinds matter
    // there has to store it, as the shooter's does.
    ApplyKind(Tarvik::Unbox<int32_t>(data));
}

Zorva::Kits::Tween* DragUnitView::MoveTo(Tarvik::Action<>* onArrived, ZorvaEngine::Vector2 target, float duration)
{
    // Attached before the move starts, so that its end cannot be missed, and for this move alone:
    // FlyTo uses the same mover without asking for a landing trigger.
    mover->add_Completed(m_MoveFinished);
    return mover->MoveTo(onArrived, target.x, target.y, 0.0f, duration);
}

// Plays what QueueWaypoint has gathered, so the waypoints have to be queued first; ClearWaypoints
// and ResetView both drop them.
void DragUnitView::PlayQueuedPath()
{
    mover->add_Completed(m_MoveFinished);
    mover->Next();
}

void DragUnitView::QueueWaypoint(ZorvaEngine::Vector2 point, float seconds)
{
    mover->AddWaypoint(point.x, point.y, 0.0f, seconds);
}

// In milliseconds, although each waypoint is queued with its time in seconds.
int32_t DragUnitView::QueuedDurationMs()
{
    return mover->TotalDurationMs();
}

void DragUnitView::ClearWaypoints()
{
    mover->Clear();
}

void DragUnitView::OnMoveFinished()
{
    // Detached before the trigger is set, so one attached handler gives one landing.
    mover->remove_Completed(m_MoveFinished);
    Tarvik::Ref<ZorvaEngine::Animator>(get_Animator())->SetTrigger(landTrigger);
}

void DragUnitView::FlyTo(ZorvaEngine::Vector2 target, float duration)
{
    // Kinds 3 to 5 are the special entries, which never leave their cell.
    if (kind >= 3 && kind <= 5)
    {
        BoardUnitContract::ShootProjectile(
            UnitView::EffectPath(UnitView::kEffectsFolder, UnitView::kProjectileEffectName),
            Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position(), target, duration);
        return;
    }
    Tarvik::Ref<ZorvaEngine::SpriteRenderer> renderer(spriteRenderer);
    // The effects folder's name doubles as the name of the sorting layer, so changing that
    // constant also changes where flying views sort. The view stays lifted until ResetView.
    renderer->set_sortingLayerName(Tarvik::String::New(UnitView::kEffectsFolder));
    renderer->set_sortingOrder(kFlightOrder);
    // A duration of 0.8 moves the view in 0.4 s, whereas the projectile above takes the full 0.8
    // s.
    mover->MoveTo(nullptr, target.x, target.y, 0.0f, duration * 0.5f);
}

void DragUnitView::ResetView()
{
    // A view without a renderer skips only the look; its attached views and waypoints are still
    // dropped.
    if (ZorvaEngine::Object::op_Implicit(spriteRenderer))
    {
        spriteRenderer->set_sortingOrder(kRestingOrder);
        spriteRenderer->set_sortingLayerName(Tarvik::String::New(kRestingLayer));
        spriteRenderer->set_maskInteraction(ZorvaEngine::SpriteMaskInteraction::VisibleInsideMask);
    }
    attachments->ReleaseAll();
    mover->Clear();
}

void DragUnitView::OnBeginDrag(ZorvaEngine::UI::PointerEventData* eventData)
{
    swipe->Press(eventData);
}

void DragUnitView::OnDrag(ZorvaEngine::UI::PointerEventData* eventData)
{
    swipe->Drag(eventData);
}

void DragUnitView::OnSwiped(ZorvaEngine::Vector2Int direction)
{
    // Sends the cell as it is at the moment of the swipe, so set_Cell has to follow each change of
    // place. The neighbour is not worked out here: cell (2, 3) and direction (1, 0) go out as they
    // are.
    get_Signals()->Fire(Tarvik::New<SwapRequestSignal>(cell, direction));
}

void DragUnitView::StartHighlight()
{
    // Set before the coroutine starts, because the loop tests the flag first and would otherwise
    // end at once.
    highlighted = true;
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)
        ->set_maskInteraction(ZorvaEngine::SpriteMaskInteraction::None);
    // A second start replaces the running loop; two loops would switch the same animator bool
    // against each other.
    if (highlightRoutine != nullptr)
        StopCoroutine(highlightRoutine);
    highlightRoutine = StartCoroutine(static_cast<Tarvik::IEnumerator*>(HighlightLoop()));
}

void DragUnitView::StopHighlight()
{
    highlighted = false;
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)
        ->set_maskInteraction(ZorvaEngine::SpriteMaskInteraction::VisibleInsideMask);
    if (highlightRoutine != nullptr)
        StopCoroutine(highlightRoutine);
    highlightRoutine = nullptr;
    // The loop may have been stopped during its 2 s on phase, before its own reset, so the bool is
    // cleared here.
    Tarvik::Ref<ZorvaEngine::Animator>(get_Animator())->SetBool(highlightParameter, false);
}

// The bool is on from 5 to 7 s, then from 12 to 14 s. The flag is tested only between rounds:
// cleared at 1 s without stopping the coroutine, it still lets the pulse at 5 s run, and the loop
// ends at 7 s.
Tarvik::Enumerator DragUnitView::HighlightLoop()
{
    while (highlighted)
    {
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kHighlightOffSeconds);
        Tarvik::Ref<ZorvaEngine::Animator>(get_Animator())->SetBool(highlightParameter, true);
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kHighlightOnSeconds);
        Tarvik::Ref<ZorvaEngine::Animator>(get_Animator())->SetBool(highlightParameter, false);
    }
}

void DragShooterUnitView::Setup(Tarvik::Object* data)
{
    // Found before the base Setup, since the base class uses the renderer without looking for it.
    if (ZorvaEngine::Object::op_Equality(spriteRenderer, nullptr))
        spriteRenderer = GetComponent<ZorvaEngine::SpriteRenderer>();
    // Hidden again on each Setup; the first shot brings it back, and later shots leave it showing.
    Tarvik::Ref<ZorvaEngine::GameObject>(extraObject)->SetActive(false);
    DragUnitView::Setup(data);
}

// The distance is the caller's and is not measured from the raised starting point. A distance of 6
// at speed 12 flies for 0.5 s; the speed must not be zero.
void DragShooterUnitView::Shoot(ZorvaEngine::Vector2 target, float distance, float speed)
{
    Tarvik::Ref<ZorvaEngine::Animator>(get_Animator())->SetTrigger(Tarvik::String::New(kShootTrigger));
    GameAudioManager::PlaySound(Tarvik::String::New(kShotSound), 3, UnitView::RandomSoundVolume());
    Tarvik::Ref<ZorvaEngine::GameObject> extra(extraObject);
    if (!extra->get_activeInHierarchy())
        extra->SetActive(true);
    const ZorvaEngine::Vector3 from =
        Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position() + ZorvaEngine::Vector3(0.0f, 2.0f, 0.0f);
    BoardUnitContract::ShootProjectile(UnitView::EffectPath(UnitView::kEffectsFolder, kProjectileName), from, target,
                                       distance / speed);
}

void DragShooterUnitView::OnHidden()
{
    // Reported before the reset, so an override of OnLeftAt still finds the attached views and the
    // sorting of the last use.
    OnLeftAt(Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position());
    ResetView();
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(DragUnitView, kGameImage, "Game", "DragUnitView")
{
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
    r.Implements<ZorvaEngine::UI::IBeginDragHandler>();
    r.Implements<ZorvaEngine::UI::IDragHandler>();
    r.Field("kind", &DragUnitView::kind);
    r.Field("spriteRenderer", &DragUnitView::spriteRenderer);
    r.Field("freezeWhenIdle", &DragUnitView::freezeWhenIdle);
    r.Field("swipe", &DragUnitView::swipe);
    r.Field("mover", &DragUnitView::mover);
    r.Field("attachments", &DragUnitView::attachments);
    r.Field("highlightRoutine", &DragUnitView::highlightRoutine);
    r.Field("highlighted", &DragUnitView::highlighted);
    r.Field("highlightParameter", &DragUnitView::highlightParameter);
    r.Field("landTrigger", &DragUnitView::landTrigger);
    r.Field("animator", &DragUnitView::animator);
    r.Field("counter", &DragUnitView::counter);
    r.Method("MoveTo", &DragUnitView::MoveTo);
    r.Method("PlayQueuedPath", &DragUnitView::PlayQueuedPath);
    r.Method("OnMoveFinished", &DragUnitView::OnMoveFinished);
    r.Method("FlyTo", &DragUnitView::FlyTo);
    r.Method("ResetView", &DragUnitView::ResetView);
    r.Method("OnBeginDrag", &DragUnitView::OnBeginDrag);
    r.Method("OnDrag", &DragUnitView::OnDrag);
    r.Method("OnSwiped", &DragUnitView::OnSwiped);
    r.Method("StartHighlight", &DragUnitView::StartHighlight);
    r.Method("StopHighlight", &DragUnitView::StopHighlight);
    r.Method("ClearHighlightFlag", &DragUnitView::ClearHighlightFlag);
}
TARVIK_REGISTER(PlainDragUnitView, kGameImage, "Game", "PlainDragUnitView") {}
TARVIK_REGISTER(DragShooterUnitView, kGameImage, "Game", "DragShooterUnitView")
{
    r.Field("extraObject", &DragShooterUnitView::extraObject);
    r.Method("Shoot", &DragShooterUnitView::Shoot);
}
