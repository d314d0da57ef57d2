/*
 * Two steps bring pieces of a limited kind onto the board, each bounded by a record of the level:
 * `Spawned` counts towards the level's total, and `CanSpawn` remembers whether the board has room
 * for one more. Start sets both from the pieces already standing, Execute updates them after each
 * new piece, and signals refresh `CanSpawn` between runs. EmitterStep puts its piece into emitter
 * cells, replacing certain elements; LimitedSpawnerStep fills only empty refill cells whose way
 * downstream has come to rest. Every path through either Execute ends in BoardStep::Execute.
 */
#include "game/views/steps/LimitedSpawnSteps.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/ElementKindStep.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/ElementPlacement.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;
using ZorvaEngine::Vector2Int;

namespace
{
// The board states LimitedSpawnerStep listens for: 4 closes its drops, 5 opens them again.
constexpr int32_t kActorsTurnState = 4;
constexpr int32_t kPlayerTurnState = 5;

// The elements of the kind on the whole map. While a level's steps are readied the board's census says
// which kinds it holds none of: most boards hold neither walkers nor kind-4 pieces, and need no walk.
int32_t CountOnMap(LevelData* board, int32_t kind)
{
    // The census is used only to learn that a kind is absent. Without a census, or with the kind
    // present, the pieces are counted.
    if (const UnitCensus* census = UnitCensus::Current(board);
        census != nullptr && census->FirstOf(kind) == UnitCensus::kNone)
        return 0;
    return SpawnerStep::CountKind(board, kind);
}
} // namespace

EmitterStep::EmitterStep(LevelData* context) : Context(context)
{
    m_OnElement = Tarvik::Action<FlagSetSignal*>::Create(this, &EmitterStep::OnElementSignal);
    Start();
}

void EmitterStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Context = board;
    Start();
}

void EmitterStep::Start()
{
    RamSettings* limits = Tarvik::Ref<RamSettings>(Tarvik::Ref<LevelData>(Context)->RamData).operator->();
    const int32_t count = CountOnMap(Context, kWalkerKind);
    limits->Spawned = count;
    // Pieces the level starts with use up both limits. With 2 standing, `MaxOnBoard` 3 and `Limit`
    // 10, `Spawned` starts at 2, there is room for one now, and 8 more may come over the level.
    CanSpawn = count < limits->MaxOnBoard;
    SignalBus->Subscribe<FlagSetSignal>(m_OnElement);
}

void EmitterStep::CleanUp()
{
    SignalBus->Unsubscribe<FlagSetSignal>(m_OnElement);
    BoardStep::CleanUp();
}

void EmitterStep::OnElementSignal(FlagSetSignal* signal)
{
    // With `MaxOnBoard` 3 and 3 walkers counted, 3 - 1 = 2 leaves room. Without the subtraction
    // the answer would stay false, and Execute, which returns early on false, would not count
    // again by itself.
    if (Tarvik::Ref<FlagSetSignal>(signal)->UnitId == kWalkerKind)
        CanSpawn = SpawnerStep::CountKind(Context, kWalkerKind) - 1 < Context->RamData->MaxOnBoard;
}

Tarvik::Task* EmitterStep::Execute()
{
    if (!Enabled)
        return BoardStep::Execute();
    LevelData* level = Tarvik::Ref<LevelData>(Context).operator->();
    RamSettings* limits = Tarvik::Ref<RamSettings>(level->RamData).operator->();
    if (!CanSpawn || limits->Spawned >= limits->Limit)
        return BoardStep::Execute();
    for (int32_t row = 0; row < level->get_RowCount(); ++row)
        for (int32_t column = 0; column < level->get_ColumnCount(); ++column)
        {
            BoardCell* cell = level->GetCellAt(row, column);
            // `CanSpawn` is asked again for each cell, because a walker placed earlier in this
            // walk may have taken the last place.
            if (cell == nullptr || !CanSpawn || BoardQuery::FindEffect<CellEffectKind10>(cell) == nullptr)
                continue;
            if (!level->IsCellInCurrentStage(cell) || BoardQuery::IsBlocked(cell) || limits->Spawned >= limits->Limit)
                continue;
            if (!cell->get_IsEmpty())
            {
                // An occupied emitter cell gives way only if it holds an unprotected element of
                // kind 1 or 8; any other element stays and the cell emits nothing this time.
                const int32_t kind = cell->Element->get_UnitId();
                if ((kind != 1 && kind != 8) || BoardQuery::IsProtected(cell->Element))
                    continue;
                // The view is released through the old element, so this has to happen while the
                // cell still holds it.
                ElementPlacement::ReleaseElementView(cell->Element, level);
            }
            auto* walker = Tarvik::Cast<ElementKind3>(
                ElementPlacement::ReplaceCellElement(kWalkerKind, limits->Tier, cell, level));
            walker->Spawning = true; // it waits out the turn it arrives in
            walker->SpawnedUnit = limits->SpawnedUnit;
            walker->SpawnedTier = limits->SpawnedTier;
            auto* view = level->GetElementView<ElementView>(walker->get_Uid());
            // The slide runs against the flow: for a cell at (2, 5) with gravity (0, -1) the view
            // is put at (2, 4) first and then moves to the cell's display point.
            const Vector2Int downstream = cell->Position + cell->Gravity;
            view->SetPosition({static_cast<float>(downstream.m_X), static_cast<float>(downstream.m_Y), 0.0f});
            ++limits->Spawned;
            // The new walker is already on the board and is counted, so nothing is subtracted
            // here: the third of three gives 3 < 3, and the remaining cells are passed over.
            CanSpawn = SpawnerStep::CountKind(level, kWalkerKind) < limits->MaxOnBoard;
            view->MoveTo(nullptr, BoardQuery::DisplayPoint(cell), kSlideSeconds);
        }
    return BoardStep::Execute();
}

LimitedSpawnerStep::LimitedSpawnerStep(LevelData* context) : SpawnerStep(context), Context(context)
{
    // The refill cells follow the board's changes only while the step is enabled; the handler keeps the
    // place among the board change's subscribers that the base's took.
    SignalBus->Unsubscribe<BoardChangeSignal>(m_OnBoardChange);
    // This is the field inherited from SpawnerStep. The base's handler is unsubscribed before the
    // field is overwritten, since afterwards it could no longer be reached through it.
    m_OnBoardChange = Tarvik::Action<>::Create(this, &LimitedSpawnerStep::OnBoardChange);
    SignalBus->Subscribe<BoardChangeSignal>(m_OnBoardChange);
    m_OnState = Tarvik::Action<BoardStateSignal*>::Create(this, &LimitedSpawnerStep::OnState);
    Start();
}

void LimitedSpawnerStep::BeginLevel(LevelData* board)
{
    SpawnerStep::BeginLevel(board);
    Context = board;
    // A block or an owed recount from the level before must not carry over; Start takes a fresh
    // count.
    BlockedThisTurn = false;
    m_RefillsStale = false;
    m_CountStale = false;
    Start();
}

void LimitedSpawnerStep::Start()
{
    SpawnLimit* limits = Tarvik::Ref<SpawnLimit>(Tarvik::Ref<LevelData>(Context)->ScoutData).operator->();
    const int32_t count = CountOnMap(Context, kScoutKind);
    limits->Spawned = count;
    CanSpawn = count < limits->MaxOnBoard;
    SignalBus->Subscribe<BoardStateSignal>(m_OnState);
}

void LimitedSpawnerStep::CleanUp()
{
    SignalBus->Unsubscribe<BoardStateSignal>(m_OnState);
    SpawnerStep::CleanUp();
}

bool LimitedSpawnerStep::AcceptsCell(BoardCell* /*cell*/)
{
    return Tarvik::Ref<SpawnLimit>(Tarvik::Ref<LevelData>(Context)->ScoutData)->Weight > 0;
}

void LimitedSpawnerStep::Enable()
{
    SpawnerStep::Enable();
    // What the step left undone while it was disabled, as of now.
    if (m_RefillsStale)
    {
        // One collection makes up for any number of missed board changes, since it reads the board
        // as it is now.
        m_RefillsStale = false;
        CollectRefillCells();
    }
    if (m_CountStale)
    {
        m_CountStale = false;
        // Only the count is caught up. `BlockedThisTurn` stays as the last state signal left it,
        // so enabling the step during the actors' turn does not open the drops.
        CanSpawn = SpawnerStep::CountKind(Context, kScoutKind) < Context->ScoutData->MaxOnBoard;
    }
}

void LimitedSpawnerStep::OnBoardChange()
{
    if (Enabled)
        CollectRefillCells();
    else
        m_RefillsStale = true;
}

void LimitedSpawnerStep::OnState(BoardStateSignal* signal)
{
    const int32_t state = Tarvik::Ref<BoardStateSignal>(signal)->State;
    if (state == kPlayerTurnState)
        ClearBlock();
    else if (state == kActorsTurnState)
    {
        // A disabled step drops nothing: the count that only its drops read waits until it is enabled.
        if (Enabled)
            RecountAndBlock();
        else
        {
            // The block is set even while disabled: the step may be enabled before the player's
            // turn comes, and must then still hold back.
            BlockedThisTurn = true;
            m_CountStale = true;
        }
    }
}

void LimitedSpawnerStep::ClearBlock()
{
    BlockedThisTurn = false;
}

void LimitedSpawnerStep::RecountAndBlock()
{
    // A place freed during the player's turn is noticed here, not at once. With `MaxOnBoard` 2 and
    // one of two pieces gone, `CanSpawn` stays false until this count gives 1 < 2, and drops
    // follow once the block is lifted.
    CanSpawn = SpawnerStep::CountKind(Context, kScoutKind) < Context->ScoutData->MaxOnBoard;
    BlockedThisTurn = true;
}

bool LimitedSpawnerStep::IsChainSettled(BoardCell* cell)
{
    // No cell, or an open empty one, is not settled: something may still come to rest there. An
    // empty but blocked cell passes, and the walk goes on from it.
    if (cell == nullptr || (cell->get_IsEmpty() && !BoardQuery::IsBlocked(cell)))
        return false;
    // Flows that lead round in a circle would never end: no way is longer than the map.
    BoardCell* current = cell;
    // On a map of 9 by 9 the walk takes at most 81 steps. A circle uses them up and counts as
    // settled if nothing in it can fall.
    for (int32_t steps = Context->get_RowCount() * Context->get_ColumnCount(); current != nullptr && steps > 0;
         --steps)
    {
        // Only the first cell is refused for being empty; further down, empty cells are passed
        // over and just an element that can fall decides.
        if (!current->get_IsEmpty() && Context->CanFall(current))
            return false;
        current = Context->GetCellChecked(current->Position + current->Gravity);
    }
    return true;
}

Tarvik::Task* LimitedSpawnerStep::Execute()
{
    if (!Enabled)
        return BoardStep::Execute();
    LevelData* level = Tarvik::Ref<LevelData>(Context).operator->();
    SpawnLimit* limits = Tarvik::Ref<SpawnLimit>(level->ScoutData).operator->();
    if (CanSpawn && !BlockedThisTurn && limits->Spawned < limits->Total)
        for (BoardCell* cell : *RefillCells)
        {
            // Rows count from 0, so on a map of 9 rows a refill cell at m_Y 9 or above is passed
            // over.
            if (cell->Position.m_Y >= level->get_RowCount())
                continue;
            SpawnerEffect* spawner = SpawnerOf(cell);
            if (!CanSpawn || !cell->get_IsEmpty() || BoardQuery::IsBlocked(cell))
                continue;
            if (!HasEntryOfKind(spawner, kScoutKind))
                continue;
            if (cell->get_Kind() == kCellGap && !GapChainOpen(cell))
                continue;
            // A linked cell has to be settled as well as the one downstream. A link that leads to
            // no cell does not hold the drop back.
            if (auto* link = BoardQuery::FindEffect<CellEffectKind8>(cell))
                if (BoardCell* linked = level->GetCellChecked(link->To); linked != nullptr && !IsChainSettled(linked))
                    continue;
            // Here a missing cell does hold it back, because IsChainSettled answers false for
            // null.
            if (!IsChainSettled(level->GetCellChecked(cell->Position + cell->Gravity)))
                continue;
            auto* scout = Tarvik::New<MovingElement>();
            scout->InitializeOverlays();
            Drop(cell, scout, spawner);
            ++limits->Spawned;
            CanSpawn = SpawnerStep::CountKind(level, kScoutKind) < limits->MaxOnBoard;
        }
    // Advances once per enabled run, whether or not a piece dropped; a disabled run returns before
    // it.
    ++SpawnIndex;
    return BoardStep::Execute();
}

TARVIK_REGISTER(EmitterStep, kGameImage, "Game", "EmitterStep")
{
    r.Field("Context", &EmitterStep::Context);
    r.Field("m_OnElement", &EmitterStep::m_OnElement);
    r.Method("Execute", &EmitterStep::Execute);
    r.Method("CleanUp", &EmitterStep::CleanUp);
}
// The inherited `m_OnBoardChange` is not listed here, although the constructor replaces it.
TARVIK_REGISTER(LimitedSpawnerStep, kGameImage, "Game", "LimitedSpawnerStep")
{
    r.Field("Context", &LimitedSpawnerStep::Context);
    r.Field("m_OnState", &LimitedSpawnerStep::m_OnState);
    r.Method("Execute", &LimitedSpawnerStep::Execute);
    r.Method("CleanUp", &LimitedSpawnerStep::CleanUp);
}
