#pragma once
// Window 23 for tests of the states, which run without the drawn offer window: a headless popup that keeps the
// energy cost it was last shown with.

#include "game/ui/windows/PopupView.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace gametest
{
class EnergyOfferStandIn final : public Game::PopupView
{
    TARVIK_CLASS(EnergyOfferStandIn, Game::PopupView)

public:
    EnergyOfferStandIn() = default;

    int32_t cost = 0;

protected:
    // InvalidCastException for data that is not a boxed integer.
    void ReceiveData(Tarvik::Object* data) override;
};
} // namespace gametest
