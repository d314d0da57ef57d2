#include "game/views/steps/BestMoveHintStep.h"

#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/StageGrid.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

using namespace Game;
using ZorvaEngine::Vector2Int;

namespace
{
// The candidate beats the best so far: longer, else a higher level, else lying higher (larger row sum).
bool Better(const LineRank& candidate, const LineRank& best)
{
    if (candidate.Length != best.Length)
        return candidate.Length > best.Length;
    if (candidate.Level != best.Level)
        return best.Level < candidate.Level;
    return best.RowSum < candidate.RowSum;
}
} // namespace

BestMoveHintStep::BestMoveHintStep(LevelData* board)
    : MarkedViews(Tarvik::New<Tarvik::List<ElementView*>>()), GroupElements(Tarvik::New<Tarvik::List<ElementBase*>>()),
      Board(board)
{
    m_OnRearm = Tarvik::Action<>::Create(this, &BestMoveHintStep::Clear);
    SignalBus->Subscribe<RearmSignal>(m_OnRearm);
}

void BestMoveHintStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    MarkedViews->Clear();
    GroupElements->Clear();
    Board = board;
    Computed = false;
    Move = HintMove{};
    SignalBus->Subscribe<RearmSignal>(m_OnRearm);
}

void BestMoveHintStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<RearmSignal>(m_OnRearm);
}

Tarvik::Task* BestMoveHintStep::Execute()
{
    if (!Computed)
        Compute();
    return BoardStep::Execute();
}

Tarvik::Task* BestMoveHintStep::Exit()
{
    Clear();
    return BoardStep::Exit();
}

void BestMoveHintStep::Clear()
{
    for (ElementView* view : *MarkedViews)
        view->HideHint();
    MarkedViews->Clear();
    Computed = false;
}

void BestMoveHintStep::TrySwap(StageGrid& grid, int32_t o, int32_t n, int32_t row, int32_t column, HintTrial& best)
{
    grid.SwapPieces(o, n);
    // The chained records on either side of the cell: two of them along a line make its run (the spans walk the
    // links HasRun would, in its order, and past them only along a line that holds a run).
    int32_t left = 0;
    int32_t right = 0;
    int32_t below = 0;
    int32_t above = 0;
    grid.Span(row, column, true, left, right);
    grid.Span(row, column, false, below, above);
    const bool across = left + right >= 2;
    const bool along = below + above >= 2;
    // The line as the run lists give it: the cell, then its row's run and its column's run; a run of fewer than
    // three is no part of it.
    LineRank rank;
    rank.Length = (across ? 1 + left + right : 0) + (along ? 1 + below + above : 0);
    // A line shorter than the best loses whatever its level and rows: the cell and the element are read only for
    // the others.
    if ((across || along) && (best.rank.Length == 0 || rank.Length >= best.rank.Length))
    {
        const int32_t firstRow = grid.CellAt(n)->Position.m_Y;
        rank.Level = grid.PieceAt(n).element->Tier;
        if (across)
            rank.RowSum += (1 + left + right) * firstRow;
        if (along)
            for (int32_t k = -below; k <= above; ++k)
                rank.RowSum += firstRow + k;
        if (best.rank.Length == 0 || Better(rank, best.rank))
            best = HintTrial{rank, o, n, row, column, left, right, below, above};
    }
    grid.SwapPieces(o, n);
}

void BestMoveHintStep::Compute()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    Move = HintMove{};
    HintTrial best;
    StageGrid& grid = StageGrid::Fill(level);
    // A walk over the cells would stop at the first the map lacks.
    grid.RequireComplete();
    grid.PrepareTrials();
    // The neighbours in the order of the trial direction bits: one column right, one left, one row down, one up.
    static constexpr struct
    {
        int32_t columns;
        int32_t rows;
        uint8_t side;
    } kTries[4] = {{1, 0, kBarrierRight}, {-1, 0, kBarrierLeft}, {0, -1, kBarrierDown}, {0, 1, kBarrierUp}};
    // The records in row order, each trying its neighbours. The trial swap trades the records only. Most swaps
    // make no run: those are told without making it, so only the directions whose bit is set are tried (a bit
    // only for a neighbour inside the stage), and records without one are passed over eight at a time.
    for (int32_t o = grid.NextTrial(0), count = grid.Width() * grid.Height(); o < count; o = grid.NextTrial(o + 1))
    {
        // A piece that does not swap tries no neighbour: asked once for the four.
        if (!grid.CanMoveFrom(o))
            continue;
        const int32_t i = grid.RowOf(o);
        const int32_t j = grid.ColumnOf(o);
        for (uint32_t towards = grid.MayChainTowards(o); towards != 0; towards &= towards - 1)
        {
            const auto& t = kTries[__builtin_ctz(towards)];
            const int32_t n = grid.IndexOf(i + t.rows, j + t.columns);
            if (grid.CanMoveInto(n) && (grid.BarriersAt(o) & t.side) == 0)
                TrySwap(grid, o, n, i + t.rows, j + t.columns, best);
        }
    }
    if (best.rank.Length > 0)
    {
        // Only the winner's line is listed: the move and the elements of its line, the cell first, then its
        // row's run and its column's run, each from the cell towards row or column 0 first, as the swap leaves
        // them.
        BoardCell* to = grid.CellAt(best.n);
        BoardCell* from = grid.CellAt(best.o);
        Move.HasPosition = true;
        Move.Position = to->Position;
        Move.Direction = to->Position - from->Position;
        GroupElements->Clear();
        grid.SwapPieces(best.o, best.n);
        const auto add = [&](int32_t r, int32_t c) { GroupElements->Add(grid.PieceAt(grid.IndexOf(r, c)).element); };
        const int32_t row = best.row;
        const int32_t column = best.column;
        if (best.left + best.right >= 2)
        {
            add(row, column);
            for (int32_t k = 1; k <= best.left; ++k)
                add(row, column - k);
            for (int32_t k = 1; k <= best.right; ++k)
                add(row, column + k);
        }
        if (best.below + best.above >= 2)
        {
            add(row, column);
            for (int32_t k = 1; k <= best.below; ++k)
                add(row - k, column);
            for (int32_t k = 1; k <= best.above; ++k)
                add(row + k, column);
        }
        grid.SwapPieces(best.o, best.n);
    }
    Tarvik::Ref<BattleProgress>(level->get_Runtime())->Hint = Move;
    if (!Move.HasPosition)
        return;
    for (ElementBase* element : *GroupElements)
        if (auto* view = level->GetElementView<ElementView>(element->get_Uid()))
        {
            MarkedViews->Add(view);
            view->ShowHint(Vector2Int(0, 0));
        }
    BoardCell* entered = level->GetCellChecked(Move.Position);
    if (entered != nullptr && !entered->get_IsEmpty())
        if (auto* view = level->GetElementView<ElementView>(entered->Element->get_Uid()))
        {
            MarkedViews->Add(view);
            view->ShowHint(Move.Direction);
        }
    Computed = true;
}

TARVIK_REGISTER(BestMoveHintStep, kGameImage, "Game", "BestMoveHintStep")
{
    r.Field("MarkedViews", &BestMoveHintStep::MarkedViews);
    r.Field("GroupElements", &BestMoveHintStep::GroupElements);
    r.Field("Board", &BestMoveHintStep::Board);
    r.Field("Computed", &BestMoveHintStep::Computed);
    r.Field("Move", &BestMoveHintStep::Move);
    r.Field("onRearm", &BestMoveHintStep::m_OnRearm);
    r.Method("Execute", &BestMoveHintStep::Execute);
    r.Method("Exit", &BestMoveHintStep::Exit);
    r.Method("Compute", &BestMoveHintStep::Compute);
    r.Method("Clear", &BestMoveHintStep::Clear);
}
