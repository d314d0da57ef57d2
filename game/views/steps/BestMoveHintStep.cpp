#include "game/views/steps/BestMoveHintStep.h"

#include "game/board/model/BoardQueries.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

using namespace Game;
using ZorvaEngine::Vector2Int;

namespace
{
bool Movable(BoardCell* cell)
{
    return cell->Element->get_SwapClass() != 0;
}

// What a line is judged by, read while the trial swap that forms it stands: its first cell may be empty
// again once the swap is undone.
LineRank RankOf(Tarvik::List<BoardCell*>* cells)
{
    LineRank rank;
    rank.Length = cells->Count();
    rank.Level = (*cells)[0]->Element->Tier;
    for (BoardCell* cell : *cells)
        rank.RowSum += cell->Position.m_Y;
    return rank;
}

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

void BestMoveHintStep::Compute()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    Move = HintMove{};
    LineRank best;
    for (int32_t i = 0; i < level->get_StageHeight(); ++i)
        for (int32_t j = 0; j < level->get_StageWidth(); ++j)
        {
            BoardCell* o = Tarvik::Ref<BoardCell>(level->GetCell(i, j)).operator->();
            if (BoardQuery::IsBlocked(o) || o->get_IsEmpty())
                continue;
            TryNeighbour(o, i, j + 1, best);
            TryNeighbour(o, i, j - 1, best);
            TryNeighbour(o, i - 1, j, best);
            TryNeighbour(o, i + 1, j, best);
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

void BestMoveHintStep::TryNeighbour(BoardCell* o, int32_t row, int32_t column, LineRank& best)
{
    LevelData* level = Board;
    BoardCell* n = level->GetCell(row, column);
    if (n == nullptr || n->get_Kind() != kCellPlain || BoardQuery::IsBlocked(n) || (!n->get_IsEmpty() && !Movable(n)) ||
        !Movable(o) || BoardQuery::HasBarrierBetween(o, n, level))
        return;
    BoardCell::SwapElements(o, n);
    // Most swaps make no run: those are told without building the run lists.
    Tarvik::List<BoardCell*>* candidate = nullptr;
    if (BoardQueries::HasRun(n, level))
    {
        candidate = BoardQueries::HorizontalRun(n, level);
        candidate->AddRange(BoardQueries::VerticalRun(n, level));
    }
    if (candidate != nullptr && candidate->Count() > 0 && (best.Length == 0 || Better(RankOf(candidate), best)))
    {
        best = RankOf(candidate);
        Move.HasPosition = true;
        Move.Position = n->Position;
        Move.Direction = n->Position - o->Position;
        GroupElements->Clear();
        for (BoardCell* cell : *candidate)
            GroupElements->Add(cell->Element);
    }
    BoardCell::SwapElements(o, n);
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
