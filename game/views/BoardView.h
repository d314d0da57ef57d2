#pragma once
// The battle board's view as far as the battle state drives it. Without a screen it is text: binding it to
// the result popup of a level prints the level's board, one line per row (a coloured element as its colour,
// another element as "u<unit id>", an empty cell as ".", no cell as " ").

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <string>

namespace Game
{
class LevelData;

class BoardView final : public Tarvik::Object
{
    TARVIK_CLASS(BoardView, Tarvik::Object)

public:
    BoardView() = default;

    // Logs the level's board.
    void Show(LevelData* level);
    static std::string Print(LevelData* level);
};
} // namespace Game
