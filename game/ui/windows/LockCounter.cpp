/*
 * Completes a task when the last outstanding activity is released.
 */
#include "game/ui/windows/LockCounter.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
LockCounter::LockCounter() : completion(Tarvik::New<Tarvik::TaskCompletionSource<bool>>()) {}

void LockCounter::Release()
{
    // The old count decides: a release at 2 leaves 1 and completes nothing, a release at 1 leaves
    // 0 and completes the task. TrySetResult lets a later fall to zero pass without an error.
    const int32_t before = count--;
    if (before == 1)
        completion->TrySetResult(true);
}
} // namespace Game

TARVIK_REGISTER(Game::LockCounter, Game::kGameImage, "Game", "LockCounter")
{
    r.Field("count", &Game::LockCounter::count);
    r.Field("completion", &Game::LockCounter::completion);
    r.Method("Acquire", &Game::LockCounter::Acquire);
    r.Method("Release", &Game::LockCounter::Release);
}
