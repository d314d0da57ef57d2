/*
 * Converts between single direction flags, board offsets and vectors, keeping no state.
 */
#include "game/views/steps/BoardDirections.h"

#include <cmath>

using namespace Game;

int32_t BoardDirections::Opposite(int32_t flag)
{
    // Flags are matched as whole values, not bit by bit: a combined 5 (left and up) has no
    // opposite and gives 0.
    switch (flag)
    {
    case kLeft:
        return kRight;
    case kRight:
        return kLeft;
    case kUp:
        return kDown;
    case kDown:
        return kUp;
    default:
        return kNone;
    }
}

ZorvaEngine::Vector2Int BoardDirections::Offset(int32_t flag)
{
    switch (flag)
    {
    case kLeft:
        return {-1, 0};
    case kRight:
        return {1, 0};
    case kUp:
        return {0, 1};
    case kDown:
        return {0, -1};
    default:
        return {0, 0};
    }
}

int32_t BoardDirections::FromUnit(ZorvaEngine::Vector2 vector)
{
    const struct
    {
        float x, y;
        int32_t flag;
    } units[] = {{-1.0f, 0.0f, kLeft}, {1.0f, 0.0f, kRight}, {0.0f, 1.0f, kUp}, {0.0f, -1.0f, kDown}};
    for (const auto& unit : units)
        if (vector == ZorvaEngine::Vector2(unit.x, unit.y))
            return unit.flag;
    return kNone;
}

int32_t BoardDirections::FromDominant(ZorvaEngine::Vector2 vector)
{
    // The comparison is strict, so equal sizes fall through to the vertical test. (-3, 2) gives
    // left, (2, -2) gives down, and (0, 0) gives up: this method never answers kNone.
    if (std::fabs(vector.x) > std::fabs(vector.y))
        return vector.x < 0.0f ? kLeft : kRight;
    return vector.y < 0.0f ? kDown : kUp;
}
