/*
 * Adds up frame times and raises Ticked when they reach one second, then starts again from zero.
 */
#include "game/boot/SecondClock.h"

#include "game/meta/GameTime.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
void SecondClock::Tick()
{
    elapsed += TimeSource::Get().DeltaTime();
    if (elapsed < 1.0f)
        return;
    if (Ticked != nullptr)
        Ticked->Invoke(GameTime::Now());
    // Reset with or without handlers: frames of 0.4 s reach 1.2 on the third, tick once, and the
    // next tick again takes three frames.
    elapsed = 0.0f;
}
} // namespace Game

TARVIK_REGISTER(Game::SecondClock, Game::kGameImage, "Game", "SecondClock")
{
    r.Implements<Zorva::Kits::ITickable>();
    r.Field("elapsed", &Game::SecondClock::elapsed);
    r.Method("Tick", &Game::SecondClock::Tick);
    r.Method("add_Ticked", &Game::SecondClock::add_Ticked);
    r.Method("remove_Ticked", &Game::SecondClock::remove_Ticked);
}
