#pragma once
// Signals the board's sprite views and backdrop exchange with the board: a cell that was touched, a command
// on a cell, and the rows the level still holds below the stage on screen.

#include "game/board/config/GameSignals.h"

#include "ScriptAPI/Core/Vector2Int.h"

namespace Game
{
class CellSignal final : public SignalBase
{
    TARVIK_CLASS(CellSignal, SignalBase)

public:
    ZorvaEngine::Vector2Int Cell;
};

// Command 0, 1 or 2 on the cell, raised by the views' animation and input events.
class CellCommandSignal final : public SignalBase
{
    TARVIK_CLASS(CellCommandSignal, SignalBase)

public:
    ZorvaEngine::Vector2Int Cell;
    int32_t Command = 0;
};

class RowsLeftSignal final : public SignalBase
{
    TARVIK_CLASS(RowsLeftSignal, SignalBase)

public:
    int32_t Rows = 0;
};
} // namespace Game
