#pragma once
// Game.BoardViewsShowcase: a sample scene's driver for the board views that no sample level reaches. At start
// it takes them from the view registry the way the board does: the multiplier element's view through the level
// set-up's element lookup, a cell's view with the aim's target marker shown on it, and a unit projectile flown
// along the top row. A developer opens the scene to look at their prefabs.

#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Game
{
class BoardViewsShowcase final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BoardViewsShowcase, ZorvaEngine::MonoBehaviour)

public:
    // Where each view stands, in cells; the projectile flies from the start to the end over the flight time.
    static constexpr float kMultiplierAt[2] = {2.0f, 0.0f};
    static constexpr float kMarkedCellAt[2] = {4.0f, 0.0f};
    static constexpr float kFlightFrom[2] = {0.0f, 2.0f};
    static constexpr float kFlightTo[2] = {4.0f, 2.0f};
    static constexpr float kFlightSeconds = 1.0f;
    // The folder of the aim's markers, as the targeted abilities name it.
    static constexpr const char* kMarkerFolder = "Markers";

    BoardViewsShowcase() = default;

    void Start();
};
} // namespace Game
