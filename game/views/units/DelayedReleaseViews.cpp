/*
 * Runs a timed hand-back of a view as a coroutine, and passes a unit's hits straight on to the
 * controller that was set on it.
 */
#include "game/views/units/DelayedReleaseViews.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Coroutine.h"

#include "Tarvik/Registration.h"

namespace Game
{
// The returned coroutine is the handle for stopping the wait; once stopped, it never reaches the
// hand-back.
ZorvaEngine::Coroutine* DelayedReleaseView::ReleaseAfter(float seconds)
{
    return StartCoroutine(static_cast<Tarvik::IEnumerator*>(ReleaseRoutine(seconds)));
}

Tarvik::Enumerator DelayedReleaseView::ReleaseRoutine(float seconds)
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(seconds);
    ViewRegistry::Register(this);
}

void ForwardingUnitView::ShowHit(int32_t amount, int32_t second, float fraction)
{
    // Nothing in this class picks a controller by itself, so set_Controller has to come before the
    // first hit.
    Tarvik::Ref<IUnitHitController>(controller)->OnUnitHit(amount, second, fraction);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(DelayedReleaseView, kGameImage, "Game", "DelayedReleaseView")
{
    r.Method("ReleaseAfter", &DelayedReleaseView::ReleaseAfter);
}
TARVIK_REGISTER(IUnitHitController, kGameImage, "Game", "IUnitHitController")
{
    r.Method("OnUnitHit", &IUnitHitController::OnUnitHit);
}
TARVIK_REGISTER(ForwardingUnitView, kGameImage, "Game", "ForwardingUnitView")
{
    r.Method("get_Controller", &ForwardingUnitView::get_Controller);
    r.Method("set_Controller", &ForwardingUnitView::set_Controller);
}
// Nothing to list for these two: they only override the shown and hidden hooks with empty bodies.
TARVIK_REGISTER(PlainItemViewA, kGameImage, "Game", "PlainItemViewA") {}
TARVIK_REGISTER(PlainItemViewB, kGameImage, "Game", "PlainItemViewB") {}
