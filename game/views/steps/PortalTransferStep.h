#pragma once
// Carries elements through portals during the falls: every portal entrance (CellEffectKind6) that holds an
// element sends it to the first outlet (CellEffectKind7) of its channel (`PortalId`) when that cell is free.
// The view jumps there and holds for 150 ms; an element whose view is not shown yet (a new drop) gets the jump
// appended to its drop record. The portal layout is read once, at construction.

#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/steps/BoardStep.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class LevelData;
class ValueEffect;

// A portal end found on the whole grid: its feature and its cell as (row, column).
class PortalMark final : public Tarvik::Object
{
    TARVIK_CLASS(PortalMark, Tarvik::Object)

public:
    ValueEffect* Portal = nullptr;
    ZorvaEngine::Vector2Int Cell{0, 0};
};

class PortalTransferStep final : public BoardStep
{
    TARVIK_CLASS(PortalTransferStep, BoardStep)

public:
    static constexpr float kJumpHoldSeconds = -0.15f; // negative: jump at once, then hold

    PortalTransferStep() = default;
    explicit PortalTransferStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    void ScanPortals();
    void Transfer();

    LevelData* Context = nullptr;
    Tarvik::List<PortalMark*>* Entrances = Tarvik::New<Tarvik::List<PortalMark*>>();
    Tarvik::List<PortalMark*>* Exits = Tarvik::New<Tarvik::List<PortalMark*>>();
};
} // namespace Game
