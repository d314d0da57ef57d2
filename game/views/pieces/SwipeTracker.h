#pragma once
// Turns a press and drag on a board view into grid directions: each drag report further than 0.125 world
// units from the press point (through the main camera) raises the dominant axis's direction, vertical when
// both axes are equal, at most five times per press. The press point stays put, so a drag held past the
// threshold repeats its direction.

#include "ScriptAPI/Core/Vector2Int.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class PointerEventData;
}

namespace Game
{
class SwipeTracker final : public Tarvik::Object
{
    TARVIK_CLASS(SwipeTracker, Tarvik::Object)

public:
    static constexpr float kThreshold = 0.125f;
    static constexpr int32_t kMaxDirections = 5;

    void add_DirectionChanged(Tarvik::Action<ZorvaEngine::Vector2Int>* handler)
    {
        Tarvik::AddHandler(DirectionChanged, handler);
    }
    void remove_DirectionChanged(Tarvik::Action<ZorvaEngine::Vector2Int>* handler)
    {
        Tarvik::RemoveHandler(DirectionChanged, handler);
    }

    void Press(ZorvaEngine::UI::PointerEventData* eventData);
    void Drag(ZorvaEngine::UI::PointerEventData* eventData);
    // The direction of a drag by d, or (0, 0) when it is not past the threshold.
    static ZorvaEngine::Vector2Int DirectionOf(ZorvaEngine::Vector3 d);

    ZorvaEngine::Vector3 StartPoint{0.0f, 0.0f, 0.0f};
    int32_t PressCount = 0;
    ZorvaEngine::Vector2Int LastDirection{0, 0};
    Tarvik::Action<ZorvaEngine::Vector2Int>* DirectionChanged = nullptr;

private:
    static ZorvaEngine::Vector3 WorldPoint(ZorvaEngine::UI::PointerEventData* eventData);
};
} // namespace Game
