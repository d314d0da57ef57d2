/*
 * Places the player's marker and plays its hop in two steps. ShowMarkerAtProgress stands the
 * marker on the unlocked level and, if that is exactly one level past the one shown last, stores
 * the hop in pendingMove; PlayPendingMove takes it out and starts the view's coroutine. The store
 * supplies the level numbers, the selection controller their recorded positions. The view is
 * created on demand under the current parent, so the parent is set before CreateMarker runs.
 */
#include "game/ui/map/PlayerMarkerController.h"

#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/ui/Image.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "Tarvik/Registration.h"

namespace Game
{
// Coroutines stop in both directions, so showing the marker again also cuts a hop short and leaves
// the marker where it stands at that moment.
void PlayerMarkerView::SetShown(bool value)
{
    isShown = value;
    StopAllCoroutines();
    get_gameObject()->SetActive(value);
}

void PlayerMarkerView::SetPicture(ZorvaEngine::Sprite* sprite)
{
    Tarvik::Ref<ZorvaEngine::UI::Image>(picture)->set_sprite(sprite);
}

void PlayerMarkerView::SetOverrideSorting(bool value)
{
    Tarvik::Ref<ZorvaEngine::Canvas>(canvas)->set_overrideSorting(value);
}

// With the default offset (0, 110) the point (30, 60) puts the marker at (30, 170).
void PlayerMarkerView::SetPosition(float x, float y, float)
{
    Tarvik::Ref<ZorvaEngine::RectTransform>(rect)->set_anchoredPosition(
        ZorvaEngine::Vector2(x + offset.x, y + offset.y));
}

void PlayerMarkerView::PlayMove(float fromX, float fromY, float fromZ, float toX, float toY, float toZ)
{
    // The trigger is set before the routine's pause, so the animation is asked for 0.3 s ahead of
    // the first movement.
    Tarvik::Ref<ZorvaEngine::Animator>(animator)->SetTrigger(Tarvik::String::New(kMoveTrigger));
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(
        MoveRoutine(ZorvaEngine::Vector3(fromX, fromY, fromZ), ZorvaEngine::Vector3(toX, toY, toZ))));
}

Tarvik::Enumerator PlayerMarkerView::MoveRoutine(ZorvaEngine::Vector3 from, ZorvaEngine::Vector3 to)
{
    SetPosition(from.x, from.y, from.z);
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kPause);
    // The hop ends where its last frame put it, short of the end point.
    for (float t = 0; t < kHopSeconds;)
    {
        // Twice t runs from 0 to 1 because kHopSeconds is 0.5; the factor is its reciprocal, so
        // the two have to change together. With frames of 0.125 s the last step is at t = 0.375,
        // three quarters of the way.
        const ZorvaEngine::Vector3 at = ZorvaEngine::Vector3::Lerp(from, to, 2 * t);
        SetPosition(at.x, at.y, at.z);
        t += ZorvaEngine::Time::get_deltaTime();
        co_yield Tarvik::New<ZorvaEngine::WaitForEndOfFrame>();
    }
}

// The move holds its own copies of both points, so it plays as it was prepared even if the
// recorded positions change in between.
void MarkerMove::Run()
{
    Tarvik::Ref<PlayerMarkerView>(view)->PlayMove(from.x, from.y, from.z, to.x, to.y, to.z);
}

void PlayerMarkerController::Construct(LevelSelectionController* selection, LevelProgressStore* progress)
{
    levelSelection = selection;
    store = progress;
}

// If the prefab does not load, markerView stays as it was; the show methods therefore test it a
// second time after calling this. A new marker starts hidden.
void PlayerMarkerController::CreateMarker()
{
    auto* prefab = Tarvik::As<PlayerMarkerView>(
        ZorvaEngine::Resources::Load(Tarvik::String::New(kPrefabPath), Tarvik::TypeOf<PlayerMarkerView>()));
    if (!ZorvaEngine::Object::op_Implicit(prefab))
        return;
    markerView = Tarvik::Cast<PlayerMarkerView>(ZorvaEngine::Object::Instantiate(prefab, parent));
    markerView->SetShown(false);
}

void PlayerMarkerController::HideMarker()
{
    if (!ZorvaEngine::Object::op_Implicit(markerView))
        CreateMarker();
    Tarvik::Ref<PlayerMarkerView>(markerView)->SetShown(false);
}

// Used where the marker stands on a given object and not on a level: it is put under that object
// and scaled evenly, and no position is set.
void PlayerMarkerController::ShowMarkerAt(ZorvaEngine::Transform* at, float scale)
{
    parent = at;
    if (!ZorvaEngine::Object::op_Implicit(markerView))
        CreateMarker();
    else
        markerView->get_transform()->SetParent(at);
    if (!ZorvaEngine::Object::op_Implicit(markerView))
        return;
    markerView->SetShown(true);
    markerView->SetOverrideSorting(false);
    markerView->get_transform()->set_localScale(ZorvaEngine::Vector3(scale, scale, scale));
}

// Without a recorded position for the unlocked level it returns before moving or showing the
// marker.
void PlayerMarkerController::ShowMarkerAtProgress(ZorvaEngine::Transform* at)
{
    parent = at;
    if (!ZorvaEngine::Object::op_Implicit(markerView))
        CreateMarker();
    if (!ZorvaEngine::Object::op_Implicit(markerView))
        return;
    Tarvik::Ref<LevelProgressStore> progress(store);
    const int32_t to = progress->get_MaxUnlockedLevel();
    const int32_t from = progress->get_ShownLevel();
    const bool stepShown = progress->shownIsPrevious;
    markerView->SetOverrideSorting(true);
    ZorvaEngine::Vector3 toPos, fromPos;
    Tarvik::Ref<LevelSelectionController> selection(levelSelection);
    const bool found = selection->TryGetLevelPosition(to, toPos);
    selection->TryGetLevelPosition(from, fromPos);
    if (!found)
        return;
    // The marker is placed before it is shown, so it does not appear at its old point. It waits on
    // the new level until the hop is played, whose first act is to put it back on the previous
    // one.
    markerView->SetPosition(toPos.x, toPos.y, toPos.z);
    markerView->SetShown(true);
    // Unlocked 4 after shown 3 prepares a hop; 5 after 3 does not, and neither does 4 after 3 when
    // the store says that step was shown already.
    if (to - from != 1 || stepShown)
        return;
    auto* move = Tarvik::New<MarkerMove>();
    move->view = markerView;
    move->from = fromPos;
    move->to = toPos;
    pendingMove = Tarvik::Action<>::Create(move, &MarkerMove::Run);
}

void PlayerMarkerController::PlayPendingMove()
{
    if (pendingMove == nullptr)
        return;
    // The field is cleared before the call, so the hop plays once and a move prepared during the
    // call is kept.
    Tarvik::Action<>* move = pendingMove;
    pendingMove = nullptr;
    move->Invoke();
}

// Unlike the show and hide methods this does not create a marker, so one has to exist.
void PlayerMarkerController::SetMarkerPicture(ZorvaEngine::Sprite* sprite)
{
    Tarvik::Ref<PlayerMarkerView>(markerView)->SetPicture(sprite);
}

void PlayerMarkerController::DestroyMarker()
{
    // The marker's object goes with the map it stands on.
    if (ZorvaEngine::Object::op_Implicit(markerView))
        ZorvaEngine::Object::Destroy(markerView);
    // Cleared in either case, so the next show creates a new marker.
    markerView = nullptr;
}

// Answers with the last value given to SetShown, not with the object's active state.
bool PlayerMarkerController::get_IsMarkerShown()
{
    return Tarvik::Ref<PlayerMarkerView>(markerView)->get_IsShown();
}
} // namespace Game

TARVIK_REGISTER(Game::PlayerMarkerView, Game::kGameImage, "Game", "PlayerMarkerView")
{
    using Game::PlayerMarkerView;
    r.Field("picture", &PlayerMarkerView::picture);
    r.Field("animator", &PlayerMarkerView::animator);
    r.Field("rect", &PlayerMarkerView::rect);
    r.Field("canvas", &PlayerMarkerView::canvas);
    r.Field("offset", &PlayerMarkerView::offset);
    r.Field("isShown", &PlayerMarkerView::isShown);
    r.Method("SetShown", &PlayerMarkerView::SetShown);
    r.Method("Hide", &PlayerMarkerView::Hide);
    r.Method("SetPicture", &PlayerMarkerView::SetPicture);
    r.Method("SetOverrideSorting", &PlayerMarkerView::SetOverrideSorting);
    r.Method("SetPosition", &PlayerMarkerView::SetPosition);
    r.Method("PlayMove", &PlayerMarkerView::PlayMove);
    r.Method("MoveRoutine", &PlayerMarkerView::MoveRoutine);
}

TARVIK_REGISTER(Game::MarkerMove, Game::kGameImage, "Game", "MarkerMove")
{
    r.Field("view", &Game::MarkerMove::view);
    r.Method("Run", &Game::MarkerMove::Run);
}

TARVIK_REGISTER(Game::PlayerMarkerController, Game::kGameImage, "Game", "PlayerMarkerController")
{
    using Game::PlayerMarkerController;
    r.Constructor<>();
    // The attribute marks Construct for injection, which fills in what the parameterless
    // constructor leaves null.
    r.Method("Construct", &PlayerMarkerController::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("levelSelection", &PlayerMarkerController::levelSelection);
    r.Field("store", &PlayerMarkerController::store);
    r.Field("parent", &PlayerMarkerController::parent);
    r.Field("markerView", &PlayerMarkerController::markerView);
    r.Field("pendingMove", &PlayerMarkerController::pendingMove);
    r.Method("CreateMarker", &PlayerMarkerController::CreateMarker);
    r.Method("HideMarker", &PlayerMarkerController::HideMarker);
    r.Method("ShowMarkerAt", &PlayerMarkerController::ShowMarkerAt);
    r.Method("ShowMarkerAtProgress", &PlayerMarkerController::ShowMarkerAtProgress);
    r.Method("PlayPendingMove", &PlayerMarkerController::PlayPendingMove);
    r.Method("SetMarkerPicture", &PlayerMarkerController::SetMarkerPicture);
    r.Method("DestroyMarker", &PlayerMarkerController::DestroyMarker);
}
