#pragma once
// The direction flags the board's view steps share: left 1, right 2, up 4, down 8, 0 for none; up is +y.

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector2Int.h"

#include <cstdint>

namespace Game
{
class BoardDirections final
{
public:
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kLeft = 1;
    static constexpr int32_t kRight = 2;
    static constexpr int32_t kUp = 4;
    static constexpr int32_t kDown = 8;

    // 1 and 2, 4 and 8 are each other's opposite; anything else has 0.
    static int32_t Opposite(int32_t flag);
    // The board offset of a flag; (0, 0) for anything else.
    static ZorvaEngine::Vector2Int Offset(int32_t flag);
    // The flag of one of the four unit vectors (engine vector equality), else 0.
    static int32_t FromUnit(ZorvaEngine::Vector2 vector);
    // The flag of the vector's dominant axis; a tie goes to the vertical axis.
    static int32_t FromDominant(ZorvaEngine::Vector2 vector);
};
} // namespace Game
