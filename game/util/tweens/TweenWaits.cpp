/*
 * Turns a tween's state into coroutine waits: an Await call tests the tween and builds a wait
 * object around it, and the runner then polls get_stillWaiting until it answers false. Each wait
 * asks first whether the tween is still active, so a tween that turns inactive ends any of them,
 * whatever else was awaited. Apart from that, Init gives the tweening kit SetOrientationOnPath as
 * a handler, once, behind a static flag.
 */
#include "game/util/tweens/TweenWaits.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
// Raises NullReferenceException for a null tween. The waits call it in their first operand, so the
// plain t-> uses after it run only on a tween that is there.
Tween* Checked(Tween* tween)
{
    return Tarvik::Ref<Tween>(tween).operator->();
}

// The elapsed time as far as the loops go: the position within this loop, times the loops begun.
float LoopedPosition(const Tween* t)
{
    // With 0.5 reached in this loop and two loops completed, the result is 0.5 * 3 = 1.5.
    return t->get_Position() * static_cast<float>(t->CompletedLoops() + 1);
}

template <class W, class... A> W* Await(Tween* tween, A... args)
{
    // The null check comes before the activity test, so a null tween raises while an inactive one
    // is only logged and answered with null; callers must expect that null.
    if (!Checked(tween)->IsActive())
    {
        Zorva::Kits::TweenKit::LogInvalidTween(tween);
        return nullptr;
    }
    return Tarvik::New<W>(tween, args...);
}
} // namespace

bool TweenCompletionWait::get_stillWaiting()
{
    return Checked(t)->IsActive() && !t->IsComplete();
}

bool TweenRewindWait::get_stillWaiting()
{
    // A tween that has not played yet may also stand at position 0; without HasPlayedOnce the wait
    // would end before there was anything to rewind.
    return Checked(t)->IsActive() && (!t->HasPlayedOnce() || LoopedPosition(t) > 0.0f);
}

bool TweenKillWait::get_stillWaiting()
{
    // Completion alone does not end this wait: a tween that is complete but still active keeps it
    // going.
    return Checked(t)->IsActive();
}

bool TweenStartWait::get_stillWaiting()
{
    return Checked(t)->IsActive() && !t->HasPlayedOnce();
}

bool TweenLoopsWait::get_stillWaiting()
{
    // For loops = 3 it waits at 0, 1 and 2 completed loops and ends at 3; the default of 0 ends at
    // the first poll.
    return Checked(t)->IsActive() && t->CompletedLoops() < loops;
}

bool TweenPositionWait::get_stillWaiting()
{
    return Checked(t)->IsActive() && LoopedPosition(t) < position;
}

TweenCompletionWait* TweenWaits::AwaitCompletion(Tween* tween, bool)
{
    return Await<TweenCompletionWait>(tween);
}

TweenRewindWait* TweenWaits::AwaitRewind(Tween* tween, bool)
{
    return Await<TweenRewindWait>(tween);
}

TweenKillWait* TweenWaits::AwaitKill(Tween* tween, bool)
{
    return Await<TweenKillWait>(tween);
}

TweenLoopsWait* TweenWaits::AwaitLoops(Tween* tween, int32_t loops, bool)
{
    return Await<TweenLoopsWait>(tween, loops);
}

TweenPositionWait* TweenWaits::AwaitPosition(Tween* tween, float position, bool)
{
    return Await<TweenPositionWait>(tween, position);
}

TweenStartWait* TweenWaits::AwaitStart(Tween* tween, bool)
{
    return Await<TweenStartWait>(tween);
}

void TweenPathSupport::SetOrientationOnPath(Zorva::Kits::PathTween*, ZorvaEngine::Quaternion rotation,
                                            ZorvaEngine::Transform* transform)
{
    Tarvik::Ref<ZorvaEngine::Transform>(transform)->set_rotation(rotation);
}

bool TweenModuleSetup::s_Initialized = false;

void TweenModuleSetup::Init()
{
    if (s_Initialized)
        return;
    // Set before the handler is added, so a call arriving during the registration returns at once
    // and the handler is not added twice.
    s_Initialized = true;
    Zorva::Kits::TweenKit::AddOrientationHandler(
        Zorva::Kits::TweenKit::OrientationHandler::Create(&TweenPathSupport::SetOrientationOnPath));
}
} // namespace Game

TARVIK_REGISTER(Game::TweenWait, Game::kGameImage, "Game", "TweenWait")
{
    r.Field("t", &Game::TweenWait::t);
}
// The four waits with empty bodies add no field of their own; their tween is the base's t,
// registered above.
TARVIK_REGISTER(Game::TweenCompletionWait, Game::kGameImage, "Game", "TweenCompletionWait") {}
TARVIK_REGISTER(Game::TweenRewindWait, Game::kGameImage, "Game", "TweenRewindWait") {}
TARVIK_REGISTER(Game::TweenKillWait, Game::kGameImage, "Game", "TweenKillWait") {}
TARVIK_REGISTER(Game::TweenStartWait, Game::kGameImage, "Game", "TweenStartWait") {}
TARVIK_REGISTER(Game::TweenLoopsWait, Game::kGameImage, "Game", "TweenLoopsWait")
{
    r.Field("loops", &Game::TweenLoopsWait::loops);
}
TARVIK_REGISTER(Game::TweenPositionWait, Game::kGameImage, "Game", "TweenPositionWait")
{
    r.Field("position", &Game::TweenPositionWait::position);
}
TARVIK_REGISTER(Game::TweenWaits, Game::kGameImage, "Game", "TweenWaits")
{
    r.Method("AwaitCompletion", &Game::TweenWaits::AwaitCompletion);
    r.Method("AwaitKill", &Game::TweenWaits::AwaitKill);
    r.Method("AwaitLoops", &Game::TweenWaits::AwaitLoops);
    r.Method("AwaitPosition", &Game::TweenWaits::AwaitPosition);
}
TARVIK_REGISTER(Game::TweenPathSupport, Game::kGameImage, "Game", "TweenPathSupport")
{
    r.Method("SetOrientationOnPath", &Game::TweenPathSupport::SetOrientationOnPath);
}
TARVIK_REGISTER(Game::TweenModuleSetup, Game::kGameImage, "Game", "TweenModuleSetup")
{
    r.Method("Init", &Game::TweenModuleSetup::Init);
    r.StaticField("s_Initialized", &Game::TweenModuleSetup::s_Initialized);
}
