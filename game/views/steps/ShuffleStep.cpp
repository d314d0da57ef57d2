#include "game/views/steps/ShuffleStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardQueries.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/StageGrid.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

#include <map>

using namespace Game;
using ZorvaEngine::Vector2Int;

ShuffleStep::ShuffleStep(LevelData* board, TurnLimit* model)
    : Board(board), Model(model), PossibleMatches(Tarvik::New<Tarvik::List<PossibleMove>>())
{
    m_OnRearm = Tarvik::Action<>::Create(this, &ShuffleStep::OnRearm);
    SignalBus->Subscribe<RearmSignal>(m_OnRearm);
}

void ShuffleStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    Model = Tarvik::Ref<LevelData>(board)->Turns;
    FreeMatchPending = true;
    MoveKnown = false;
    PossibleMatches->Clear();
    if (m_ShuffleCells != nullptr)
        m_ShuffleCells->Clear();
    SignalBus->Subscribe<RearmSignal>(m_OnRearm);
}

void ShuffleStep::CleanUp()
{
    BoardStep::CleanUp();
    // The list must not keep a finished level's cells.
    if (m_ShuffleCells != nullptr)
        m_ShuffleCells->Clear();
    SignalBus->Unsubscribe<RearmSignal>(m_OnRearm);
}

void ShuffleStep::Request(int32_t state)
{
    if (Tarvik::Action<int32_t>* report = get_OnCompleted())
        report->Invoke(state);
}

Tarvik::Task* ShuffleStep::Execute()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    if (Tarvik::Ref<BattleProgress>(level->get_Runtime())->TutorialActive)
        return BoardStep::Execute();
    // Only whether a move exists matters here; the shuffle lists the moves again when it has to act. The
    // input state asks at every poll of one visit, where the board waits for the player as it stands: a move
    // once found stands until the visit ends or the board is rearmed.
    if (MoveKnown)
        return BoardStep::Execute();
    if (MoveFinder::HasAnyMove(level))
    {
        MoveKnown = true;
        return BoardStep::Execute();
    }
    return CheckBoard();
}

Tarvik::Task* ShuffleStep::Exit()
{
    MoveKnown = false;
    return BoardStep::Exit();
}

void ShuffleStep::OnRearm()
{
    FreeMatchPending = true;
    MoveKnown = false;
}

Tarvik::Async<> ShuffleStep::CheckBoard()
{
    if (!CanShuffleHelp())
    {
        OutOfMoves();
        co_return;
    }
    SignalBus->Fire<ShuffleAnnouncedSignal>();
    co_await BoardDelay::WaitAgain(m_Delay, kPauseMs);
    if (!ShufflePieces())
    {
        OutOfMoves();
        co_return;
    }
    co_await Glide();
    Request(2);
}

void ShuffleStep::OutOfMoves()
{
    TurnLimit* model = Tarvik::Ref<TurnLimit>(Model).operator->();
    model->Turns = 0;
    model->Flag = true;
    Request(8);
}

bool ShuffleStep::ShufflePieces()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    // An arrangement of the candidates without any move would be shuffled for ever: the bound ends the
    // level as out of moves instead.
    for (int32_t round = 0; round < kMaxShuffles; ++round)
    {
        Tarvik::List<BoardCell*>* cells = KeptShuffleCells();
        while (cells->Count() >= 2)
        {
            const int32_t k = BoardRandom::Range(0, cells->Count());
            BoardCell* q = (*cells)[k];
            BoardCell* r = (*cells)[0];
            BoardCell::SwapElements(r, q);
            cells->Remove(r);
            cells->Remove(q);
        }
        if (!MoveFinder::FindMoves(level, PossibleMatches))
            continue;
        if (FreeMatchPending)
        {
            FreeMatchPending = false;
            if (!BoardHasRun())
            {
                const PossibleMove move = (*PossibleMatches)[BoardRandom::Range(0, PossibleMatches->Count())];
                BoardCell::SwapElements(move.first, move.second);
            }
        }
        return true;
    }
    return false;
}

Tarvik::Async<> ShuffleStep::Glide()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    for (int32_t row = 0; row < level->get_StageHeight(); ++row)
        for (int32_t column = 0; column < level->get_StageWidth(); ++column)
        {
            BoardCell* cell = Tarvik::Ref<BoardCell>(level->GetCell(row, column)).operator->();
            if (cell->get_IsEmpty() || BoardQuery::IsBlocked(cell))
                continue;
            if (auto* view = level->GetElementView<ElementView>(cell->Element->get_Uid()))
            {
                view->MoveTo(nullptr, BoardQuery::DisplayPoint(cell), kGlideSeconds);
                view->SetGridPosition(cell->Position);
            }
        }
    co_await BoardDelay::WaitAgain(m_Delay, kPauseMs);
    Request(3);
}

Tarvik::List<BoardCell*>* ShuffleStep::CollectShuffleCells()
{
    auto* cells = Tarvik::New<Tarvik::List<BoardCell*>>();
    FillShuffleCells(cells);
    return cells;
}

Tarvik::List<BoardCell*>* ShuffleStep::KeptShuffleCells()
{
    // No caller keeps the list past its own use: one list serves every round of every shuffle.
    if (m_ShuffleCells == nullptr)
        m_ShuffleCells = Tarvik::New<Tarvik::List<BoardCell*>>();
    m_ShuffleCells->Clear();
    FillShuffleCells(m_ShuffleCells);
    return m_ShuffleCells;
}

void ShuffleStep::FillShuffleCells(Tarvik::List<BoardCell*>* cells)
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    for (int32_t row = 0; row < level->get_StageHeight(); ++row)
        for (int32_t column = 0; column < level->get_StageWidth(); ++column)
        {
            BoardCell* cell = Tarvik::Ref<BoardCell>(level->GetCell(row, column)).operator->();
            if (!cell->get_IsEmpty() && !BoardQuery::IsBlocked(cell) && cell->Element->get_SwapClass() != 0 &&
                cell->Element->get_UnitId() == 1)
                cells->Add(cell);
        }
}

bool ShuffleStep::BoardHasRun()
{
    const StageGrid& grid = StageGrid::Fill(Board);
    // A walk over the cells would stop at the first the map lacks.
    grid.RequireComplete();
    for (int32_t row = 0; row < grid.Height(); ++row)
        for (int32_t column = 0; column < grid.Width(); ++column)
            if (grid.HasRun(row, column))
                return true;
    return false;
}

bool ShuffleStep::CanShuffleHelp()
{
    Tarvik::List<BoardCell*>* cells = KeptShuffleCells();
    std::map<int32_t, int32_t> byColour;
    bool three = false;
    for (BoardCell* cell : *cells)
        three |= ++byColour[cell->Element->ColorId] > 2;
    if (!three)
        return false;
    const auto in = [&](BoardCell* cell, Vector2Int direction)
    {
        BoardCell* n = BoardQueries::Neighbour(cell, Board, direction);
        return n != nullptr && cells->Contains(n);
    };
    for (BoardCell* cell : *cells)
        if ((in(cell, {1, 0}) && in(cell, {-1, 0})) || (in(cell, {0, 1}) && in(cell, {0, -1})))
            return true;
    return false;
}

TARVIK_REGISTER(ShuffleStep, kGameImage, "Game", "ShuffleStep")
{
    r.Field("Board", &ShuffleStep::Board);
    r.Field("Model", &ShuffleStep::Model);
    r.Field("FreeMatchPending", &ShuffleStep::FreeMatchPending);
    r.Field("PossibleMatches", &ShuffleStep::PossibleMatches);
    r.Field("MoveKnown", &ShuffleStep::MoveKnown);
    r.Field("onRearm", &ShuffleStep::m_OnRearm);
    r.Method("Execute", &ShuffleStep::Execute);
    r.Method("Exit", &ShuffleStep::Exit);
    r.Method("OnRearm", &ShuffleStep::OnRearm);
    r.Method("CollectShuffleCells", &ShuffleStep::CollectShuffleCells);
    r.Method("BoardHasRun", &ShuffleStep::BoardHasRun);
    r.Method("CanShuffleHelp", &ShuffleStep::CanShuffleHelp);
}
