#pragma once
// The board's effect routine for kind-113 elements: asked with a mode, the board and the element's cell, it
// answers the effect the element would have, or none; ApplyEffect carries an answered effect out. No rule of
// the game gives these elements an effect, so the routine answers none and they stay idle. A game mode (or a
// test) installs its own routine in its place.

#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class LevelData;

class BoardEffect final : public Tarvik::Object
{
    TARVIK_CLASS(BoardEffect, Tarvik::Object)

public:
    BoardCell* Cell = nullptr;
    // What the effect does to the board once its element's action has played; may be null.
    Tarvik::Action<>* Apply = nullptr;
};

class BoardRules final : public Tarvik::Object
{
    TARVIK_CLASS(BoardRules, Tarvik::Object)

public:
    using EffectRoutine = BoardEffect* (*)(int32_t mode, LevelData* board, BoardCell* cell);

    static BoardEffect* ElementEffect(int32_t mode, LevelData* board, BoardCell* cell);
    static void ApplyEffect(BoardEffect* effect);
    // Null puts the game's routine (no effect) back.
    static void SetEffectRoutine(EffectRoutine routine) { s_Routine = routine; }

private:
    static EffectRoutine s_Routine;
};
} // namespace Game
