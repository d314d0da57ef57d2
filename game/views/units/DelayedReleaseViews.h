#pragma once
// The board views that do nothing of their own: one the board shows for a moment and that then goes back
// to the view registry by itself, and two that the board tells apart from other views by their class alone.
// Main thread only.

#include "game/views/pieces/PooledView.h"

#include "Tarvik/Enumerator.h"

namespace ZorvaEngine
{
class Coroutine;
}

namespace Game
{
class DelayedReleaseView : public PooledView
{
    TARVIK_CLASS(DelayedReleaseView, PooledView)

public:
    // Hands the view back to the registry after the seconds of scaled time. Each call is one more release.
    ZorvaEngine::Coroutine* ReleaseAfter(float seconds);
    void OnShown() override {}
    void OnHidden() override {}

private:
    Tarvik::Enumerator ReleaseRoutine(float seconds);
};

class PlainItemViewA : public PooledView
{
    TARVIK_CLASS(PlainItemViewA, PooledView)

public:
    void OnShown() override {}
    void OnHidden() override {}
};

class PlainItemViewB : public PooledView
{
    TARVIK_CLASS(PlainItemViewB, PooledView)

public:
    void OnShown() override {}
    void OnHidden() override {}
};
} // namespace Game
