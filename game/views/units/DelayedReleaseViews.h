#pragma once
// The board views that do nothing of their own: one the board shows for a moment and that then goes back
// to the view registry by itself, a sprite unit that hands its hits to the board's controller of it, and two
// that the board tells apart from other views by their class alone. Main thread only.

#include "game/views/pieces/PooledView.h"
#include "game/views/units/StaticUnitView.h"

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

// The board's controller of a forwarding unit: what it does with a hit is the board's business.
class IUnitHitController
{
    TARVIK_INTERFACE(IUnitHitController)

public:
    virtual void OnUnitHit(int32_t amount, int32_t second, float fraction) = 0;

protected:
    ~IUnitHitController() = default;
};

class ForwardingUnitView : public StaticUnitView
{
    TARVIK_CLASS(ForwardingUnitView, StaticUnitView)

public:
    IUnitHitController* get_Controller() { return controller; }
    void set_Controller(IUnitHitController* value) { controller = value; }

    // To the controller; without one, a null-reference error.
    void ShowHit(int32_t amount, int32_t second, float fraction) override;
    // The view draws nothing of its own: no bar, no effects.
    void EnsureHealthBar() override {}
    void SpawnImpactEffect() override {}
    void SpawnBlastEffect() override {}
    void Clear() override {}

    IUnitHitController* controller = nullptr;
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
