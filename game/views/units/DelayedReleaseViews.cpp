#include "game/views/units/DelayedReleaseViews.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Coroutine.h"

#include "Tarvik/Registration.h"

namespace Game
{
ZorvaEngine::Coroutine* DelayedReleaseView::ReleaseAfter(float seconds)
{
    return StartCoroutine(static_cast<Tarvik::IEnumerator*>(ReleaseRoutine(seconds)));
}

Tarvik::Enumerator DelayedReleaseView::ReleaseRoutine(float seconds)
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(seconds);
    ViewRegistry::Register(this);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(DelayedReleaseView, kGameImage, "Game", "DelayedReleaseView")
{
    r.Method("ReleaseAfter", &DelayedReleaseView::ReleaseAfter);
}
TARVIK_REGISTER(PlainItemViewA, kGameImage, "Game", "PlainItemViewA")
{
}
TARVIK_REGISTER(PlainItemViewB, kGameImage, "Game", "PlainItemViewB")
{
}
