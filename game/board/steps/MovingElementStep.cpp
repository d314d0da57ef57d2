/*
 * Walks the moving elements over the board, one awaited move at a time, and takes them off at exit
 * cells. A MoveMadeSignal sets MovesEnabled; the next armed Run scans the board from the bottom,
 * tries a step down for each moving element, then its portals, and clears the flag at the end.
 * Exits are handled after the walk and do not depend on that flag. Each exit runs as its own
 * coroutine beside later passes and reports back through Exiting and ExitPending, which Run turns
 * into completion reports.
 */
#include "game/board/steps/MovingElementStep.h"

#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

namespace
{
// Matches kMoveMs: the view glides for 0.2 s while MoveAsync waits 200 ms, so change the two
// together.
constexpr float kMoveSeconds = 0.2f;
// Y grows with the row index, so adding 1 to it goes one row down.
const ZorvaEngine::Vector2Int kDown{0, 1};

bool IsMoving(BoardCell* cell)
{
    return !cell->get_IsEmpty() && cell->Element->get_UnitId() == MovingElementStep::kMovingUnit;
}

// An element with swap class 0 cannot be pushed aside and stops the mover; an empty cell always
// lets it in.
bool CanDisplace(BoardCell* cell)
{
    return cell->get_IsEmpty() || cell->Element->get_SwapClass() != 0;
}

} // namespace

// The delegate is kept in m_MoveMade so that CleanUp can unsubscribe the same object that was
// subscribed.
MovingElementStep::MovingElementStep(LevelData* board) : Board(board)
{
    ExitCells = Tarvik::New<Tarvik::List<BoardCell*>>();
    m_MoveMade = Tarvik::Action<>::Create(this, &MovingElementStep::OnMoveMade);
    SignalBus->Subscribe<MoveMadeSignal>(m_MoveMade);
}

// Drops what the last level left behind: its exit cells, a half-finished exit and a player move
// not yet used. Run fills ExitCells again from the new board.
void MovingElementStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    ExitCells->Clear();
    ExitPending = false;
    MovesEnabled = false;
    Exiting->Clear();
    SignalBus->Subscribe<MoveMadeSignal>(m_MoveMade);
}

void MovingElementStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<MoveMadeSignal>(m_MoveMade);
}

bool MovingElementStep::AllowsOthers(BoardCell* cell)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    return c->get_IsEmpty() || c->Element->get_UnitId() != kMovingUnit;
}

// Finds the view through the element now in the cell, so it must be called before the elements are
// swapped. A cell without an element or view is passed over.
void MovingElementStep::MoveView(BoardCell* cell, bool instant, float x, float y)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    if (c->Element == nullptr)
        return;
    auto* view = Tarvik::Ref<LevelData>(Board)->GetElementView<ElementView>(c->Element->get_Uid());
    if (view == nullptr)
        return;
    if (!instant)
    {
        view->MoveTo(x, y, kMoveSeconds, 1.0f);
        return;
    }
    // A glide still under way is stopped first, or it could carry the view away from the place set
    // here.
    view->StopMove();
    view->PlaceAt(x, y);
}

// The counterpart of MoveView for after the swap: it gives the view its new grid position
// according to the cell that now holds its element.
void MovingElementStep::SyncView(BoardCell* cell)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    if (c->Element == nullptr)
        return;
    if (auto* view = Tarvik::Ref<LevelData>(Board)->GetElementView<ElementView>(c->Element->get_Uid()))
        view->SetGridPosition(c->Position);
}

// Returns null until a player move has been made. From row 3 with a gap in row 4 whose Gravity is
// {0, 1}, the walk goes on to row 5 and tests that cell instead.
BoardCell* MovingElementStep::TryGetMoveTarget(BoardCell* w)
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    BoardCell* t = board->GetCell(board->ToStageLocal(w) + kDown);
    if (!MovesEnabled || t == nullptr)
        return nullptr;
    const bool blocked = BoardQuery::HasBarrierInDirection(w, kDown, board);
    // A gap is stepped over: follow the gaps' gravity to the first cell that is none.
    while (t->get_Kind() == kCellGap)
    {
        BoardCell* n = board->GetCell(board->ToStageLocal(t->Position) + t->Gravity);
        // Gaps that lead off the board give no target, so the element stays where it is.
        if (n == nullptr || BoardQuery::HasBarrierInDirection(n, n->Gravity, board))
            return nullptr;
        t = n;
    }
    // Both ends must be free of blocks and the landing cell must be plain; only then is its
    // content asked whether it gives way.
    if (BoardQuery::IsBlocked(w) || blocked || t->get_Kind() != kCellPlain || BoardQuery::IsBlocked(t))
        return nullptr;
    return CanDisplace(t) ? t : nullptr;
}

Tarvik::Task* MovingElementStep::Execute()
{
    if (!Armed)
        return Tarvik::Task::get_CompletedTask();
    return Run();
}

Tarvik::Async<> MovingElementStep::Run()
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    // From the last row backwards, so that an element moved into a visited row moves once per pass.
    for (int32_t row = board->get_StageHeight() - 1; row >= 0; --row)
        for (int32_t column = board->get_StageWidth() - 1; column >= 0; --column)
        {
            BoardCell* w = board->GetCell(row, column);
            // Exit markers are collected before the test for a moving element, so an empty exit
            // cell is recorded too. The Contains check keeps later passes from adding it twice.
            if (BoardQuery::FindEffect<CellEffectKind2>(w) != nullptr && !ExitCells->Contains(w))
                ExitCells->Add(w);
            if (!IsMoving(w))
                continue;
            if (BoardCell* t = TryGetMoveTarget(w))
            {
                // Awaited, so each element finishes its 200 ms step and the board is up to date
                // before the next cell is looked at.
                co_await MoveAsync(w, t);
                continue;
            }
            // Portals are the second choice, used when no step down was possible. The flag is
            // tested again because TryGetMoveTarget also returns null when moves are off.
            if (MovesEnabled)
                UsePortals(w);
        }

    // Done after the walk, so an element that reached an exit cell in this pass starts leaving in
    // the same pass.
    for (BoardCell* cell : *ExitCells)
        StartExit(cell);
    if (Exiting->Count() > 0)
        Report();
    // ExitAsync sets this flag between passes; it is cleared as it is reported, so one finished
    // exit is not announced on every later pass.
    if (ExitPending)
    {
        ExitPending = false;
        Report();
    }
    // One player move pays for one walk. Later passes before the next move still handle exits but
    // move nothing.
    MovesEnabled = false;
}

// Looks over the whole board for the cell whose portal exit carries the same PortalId as the entry
// in this cell, then exchanges the contents if both cells allow it.
void MovingElementStep::UsePortals(BoardCell* w)
{
    CellEffectKind6* entry = BoardQuery::FindEffect<CellEffectKind6>(w);
    if (entry == nullptr)
        return;
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    for (int32_t row = board->get_StageHeight() - 1; row >= 0; --row)
        for (int32_t column = board->get_StageWidth() - 1; column >= 0; --column)
        {
            BoardCell* y = board->GetCell(row, column);
            bool paired = false;
            for (CellEffectBase* effect : *y->get_Effects())
                if (auto* exit = Tarvik::As<CellEffectKind7>(effect);
                    exit != nullptr && exit->PortalId == entry->PortalId)
                    paired = true;
            if (!paired || BoardQuery::IsBlocked(w) || y->get_Kind() != kCellPlain || BoardQuery::IsBlocked(y) ||
                !CanDisplace(y))
                continue;
            // Both views jump without a glide, and both calls come before the swap because they
            // look up the view through the cell's present element.
            MoveView(w, true, static_cast<float>(y->Position.m_X), static_cast<float>(y->Position.m_Y));
            MoveView(y, true, static_cast<float>(w->Position.m_X), static_cast<float>(w->Position.m_Y));
            BoardCell::SwapElements(w, y);
            SyncView(w);
            SyncView(y);
        }
}

// The model is swapped at once while the views still glide. The wait holds back the caller until
// they have arrived.
Tarvik::Async<> MovingElementStep::MoveAsync(BoardCell* from, BoardCell* to)
{
    MoveView(from, false, static_cast<float>(to->Position.m_X), static_cast<float>(to->Position.m_Y));
    MoveView(to, false, static_cast<float>(from->Position.m_X), static_cast<float>(from->Position.m_Y));
    BoardCell::SwapElements(from, to);
    SyncView(from);
    SyncView(to);
    co_await BoardDelay::Wait(kMoveMs);
}

void MovingElementStep::Report()
{
    Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(1);
}

// The element stays in its cell for the whole 2000 ms and each pass calls this again; the Exiting
// check keeps it from starting a second exit.
void MovingElementStep::StartExit(BoardCell* cell)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    if (!IsMoving(c) || Exiting->Contains(c))
        return;
    auto* view = Tarvik::Ref<LevelData>(Board)->GetElementView<MovingElementView>(c->Element->get_Uid());
    Report();
    SignalBus->Fire<ExitStartedSignal>();
    if (view != nullptr)
        view->PlayExit();
    Exiting->Add(c);
    // Not awaited: the exit outlasts this pass, and the board goes on while the element leaves.
    ExitAsync(c, view);
}

// The view is handed in because it can no longer be found through the cell once the element is
// removed. Exiting gives up the cell last, after which it can serve another exit.
Tarvik::Async<> MovingElementStep::ExitAsync(BoardCell* cell, MovingElementView* view)
{
    co_await BoardDelay::Wait(kExitMs);
    ExitPending = true;
    cell->SetElement(nullptr);
    if (view != nullptr)
        ViewRegistry::Register(view);
    Exiting->Remove(cell);
}

TARVIK_REGISTER(MovingElementStep, kGameImage, "Game", "MovingElementStep")
{
    r.Field("Board", &MovingElementStep::Board);
    r.Field("ExitCells", &MovingElementStep::ExitCells);
    r.Field("ExitPending", &MovingElementStep::ExitPending);
    r.Field("MovesEnabled", &MovingElementStep::MovesEnabled);
    r.Field("Exiting", &MovingElementStep::Exiting);
    // Registered without the m_ prefix, unlike the C++ member, so a lookup by name has to use this
    // spelling.
    r.Field("moveMade", &MovingElementStep::m_MoveMade);
    r.Method("Execute", &MovingElementStep::Execute);
    r.Method("AllowsOthers", &MovingElementStep::AllowsOthers);
}
