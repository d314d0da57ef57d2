/*
 * Plays a requested swap of two neighbouring cells and undoes it when it makes no run. A signal
 * stores one request, and the next Execute checks it and exchanges the elements in the model at
 * once. A coroutine then moves the views to match, waits, and asks whether either cell stands in a
 * run: if so it reports the move, otherwise it moves views and model back. The pending flag is
 * held from the accepted request to the end of all this, so swaps never overlap.
 */
#include "game/views/steps/SwapStep.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardQueries.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/StageGrid.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/util/GameLog.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

using namespace Game;

// Both handlers are kept in fields so that CleanUp can unsubscribe the same objects and BeginLevel
// can subscribe them again.
SwapStep::SwapStep(LevelData* board) : Board(board)
{
    m_Mode = Tarvik::Action<BoardModeSignal*>::Create(this, &SwapStep::OnBoardMode);
    m_Request = Tarvik::Action<SwapRequestSignal*>::Create(this, &SwapStep::OnSwapRequest);
    SignalBus->Subscribe<BoardModeSignal>(m_Mode);
    SignalBus->Subscribe<SwapRequestSignal>(m_Request);
}

void SwapStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    Source = nullptr;
    Target = nullptr;
    // A request left over from the previous level would otherwise be played on this board, or
    // block new ones.
    Pending = false;
    Request = nullptr;
    SignalBus->Subscribe<BoardModeSignal>(m_Mode);
    SignalBus->Subscribe<SwapRequestSignal>(m_Request);
}

void SwapStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<BoardModeSignal>(m_Mode);
    SignalBus->Unsubscribe<SwapRequestSignal>(m_Request);
}

void SwapStep::OnBoardMode(BoardModeSignal* signal)
{
    // Switching off stops new requests only. Execute looks at Pending and not at Enabled, so a
    // request already accepted is still played.
    Enabled = Tarvik::Ref<BoardModeSignal>(signal)->Mode != 2;
}

void SwapStep::OnSwapRequest(SwapRequestSignal* request)
{
    // A request that arrives while another is pending is dropped, not queued. The sound below
    // belongs to the acceptance, so it also plays for a swap that TrySwap then refuses.
    if (Pending || !Enabled || request == nullptr)
        return;
    Request = request;
    Pending = true;
    // The names are the same for every swap: made once.
    static Tarvik::String* const s_Sound = Tarvik::String::New(kSwapSound);
    GameAudioManager::PlaySound(s_Sound, 0, 1.0f);
}

// GetCell takes stage-local coordinates, whereas a cell's own Position is the absolute point used
// for the views. The two must not be mixed when looking up a neighbour.
ZorvaEngine::Vector2Int SwapStep::PositionOf(BoardCell* cell)
{
    return Tarvik::Ref<LevelData>(Board)->ToStageLocal(cell);
}

Tarvik::Task* SwapStep::Execute()
{
    if (!Pending)
        return BoardStep::Execute();
    Source = Tarvik::Ref<LevelData>(Board)->GetCell(Request->Position);
    if (Source == nullptr || !TrySwap(Request->Direction))
    {
        // Without this a refused swap would block every later request, since only Run clears the
        // flag otherwise.
        Pending = false;
        return BoardStep::Execute();
    }
    return Run();
}

Tarvik::Async<> SwapStep::Run()
{
    co_await SwapRoutine(Request->Direction);
    Pending = false;
}

// Source must be set first. On success Target is set and the model already holds the exchange; on
// refusal neither changes. The null test of the target comes first and guards the conditions after
// it.
bool SwapStep::TrySwap(ZorvaEngine::Vector2Int direction)
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    BoardCell* source = Tarvik::Ref<BoardCell>(Source).operator->();
    BoardCell* target = board->GetCell(PositionOf(source) + direction);
    bool allowed = target != nullptr && !BoardQuery::IsBlocked(source) &&
                   !BoardQuery::HasBarrierInDirection(source, direction, board) && target->get_Kind() == kCellPlain &&
                   !BoardQuery::IsBlocked(target);
    // An empty source has nothing to move.
    allowed = allowed && source->Element != nullptr && source->Element->get_SwapClass() != 0 &&
              (target->Element == nullptr || target->Element->get_SwapClass() != 0);
    if (allowed)
    {
        Target = target;
        BoardCell::SwapElements(source, target);
    }
    // Runs for refused swaps too. After an allowed one the cell already holds the element that
    // came from the source, so that one reacts; after a refused one it is the target's own
    // element.
    if (target != nullptr)
        React(target);
    return allowed;
}

void SwapStep::React(BoardCell* cell)
{
    ElementBase* element = cell->Element;
    if (element == nullptr || element->get_UnitId() != 4)
        return;
    auto* view = Tarvik::Ref<LevelData>(Board)->GetElementView<ElementView>(element->get_Uid());
    if (view != nullptr)
    {
        static Tarvik::String* const s_Clip = Tarvik::String::New(kReactionClip);
        view->PlayAnimation(s_Clip, false, 1.0f);
    }
}

// The cell only tells which element to move; the point is passed separately because on the way
// back it belongs to the other cell.
void SwapStep::MoveElementView(BoardCell* cell, ZorvaEngine::Vector2Int point)
{
    ElementBase* element = Tarvik::Ref<BoardCell>(cell)->Element;
    if (element == nullptr)
        return;
    auto* view = Tarvik::Ref<LevelData>(Board)->GetElementView<UnitView>(element->get_Uid());
    if (view != nullptr)
        view->MoveTo(static_cast<float>(point.m_X), static_cast<float>(point.m_Y), kMoveSeconds, 1.0f);
}

void SwapStep::MarkElement(BoardCell* cell, bool flag)
{
    ElementBase* element = Tarvik::Ref<BoardCell>(cell)->Element;
    if (element != nullptr)
        element->IsMarked = flag;
}

Tarvik::Async<> SwapStep::SwapRoutine(ZorvaEngine::Vector2Int direction)
{
    // Local copies, so the routine keeps its two cells across the waits even if BeginLevel clears
    // the fields.
    BoardCell* s = Source;
    BoardCell* t = Target;
    // Views stand at absolute grid points; the model already holds the exchange.
    MoveElementView(s, s->Position);
    MoveElementView(t, t->Position);
    MarkElement(s, true);
    MarkElement(t, true);
    static Tarvik::String* const s_EffectKey = Tarvik::String::New(kSwapEffectKey);
    auto* effect = Tarvik::As<ElementView>(ViewRegistry::Spawn(s_EffectKey, &ElementView::Make));
    if (effect != nullptr)
    {
        // Halfway between the cells: for (2, 3) and (3, 3) the effect stands at x 2.5, y 3.
        const float x = (static_cast<float>(s->Position.m_X) + static_cast<float>(t->Position.m_X)) * 0.5f;
        const float y = (static_cast<float>(s->Position.m_Y) + static_cast<float>(t->Position.m_Y)) * 0.5f;
        effect->SetPosition({x, y, y});
        // A horizontal swap turns the effect by 90 or -90 degrees and a vertical one by 0. The
        // note is made for headless views too, while the transform is touched only on the others.
        effect->Note("rotate " + std::to_string(90 * direction.m_X));
        if (!effect->get_IsHeadless())
            Tarvik::Ref<ZorvaEngine::Transform>(effect->get_CachedTransform())
                ->set_rotation(ZorvaEngine::Quaternion::Euler(0.0f, 0.0f, 90.0f * static_cast<float>(direction.m_X)));
    }
    LogGameLine([] { return "Swap played"; });
    co_await BoardDelay::WaitAgain(m_Delay, kPauseMs);
    // The effect lasts the pause: back to the pool for the next swap.
    if (effect != nullptr)
        ViewRegistry::Register(effect);

    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    // Whether either cell now stands in a run: told without listing the runs, from the stage's records, which
    // the shape scan reads next as they stand. Where no kind matches by a rule of its own, from the sweep of every
    // record, which the shape scan then finds kept.
    StageGrid& grid = StageGrid::Fill(board);
    // Filled after the exchange and read before the next wait, so the records describe the board
    // with the swap in place. A null pointer here sends inRun to the grid's own check.
    const std::vector<int8_t>* runs = grid.HoldsOwnRules() ? nullptr : &grid.Runs();
    const auto inRun = [&](BoardCell* cell)
    {
        const int32_t at = grid.IndexOf(cell);
        // The index is trusted only if the grid has this very cell at it; otherwise the run is
        // looked up on the board itself.
        if (at < 0 || grid.CellAt(at) != cell)
            return BoardQueries::HasRun(cell, board);
        return runs != nullptr ? (*runs)[static_cast<std::size_t>(at)] != 0
                               : grid.HasRun(grid.RowOf(at), grid.ColumnOf(at));
    };
    // A run at either end is enough to keep the swap. Returning here skips the way back, and both
    // elements stay marked.
    if (inRun(s) || inRun(t))
    {
        LogGameLine([] { return "Swap made a run"; });
        Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(2);
        SignalBus->Fire(Tarvik::New<MoveMadeSignal>());
        co_return;
    }
    LogGameLine([] { return "Swap made no run; swapping back"; });
    // The views are sent off before the model is exchanged back: s still holds the element that
    // came from t, so it goes to t's position, and the other way round.
    MoveElementView(s, t->Position);
    MoveElementView(t, s->Position);
    BoardCell::SwapElements(s, t);
    MarkElement(s, false);
    MarkElement(t, false);
    // Run clears Pending only after this wait, so no new swap is accepted while the pieces travel
    // back.
    co_await BoardDelay::WaitAgain(m_Delay, kPauseMs);
}

// The registered names differ from the members: "request" is the stored Request, while
// "requestHandler" is m_Request, the subscribed handler.
TARVIK_REGISTER(SwapStep, kGameImage, "Game", "SwapStep")
{
    r.Field("board", &SwapStep::Board);
    r.Field("source", &SwapStep::Source);
    r.Field("target", &SwapStep::Target);
    r.Field("pending", &SwapStep::Pending);
    r.Field("request", &SwapStep::Request);
    r.Field("mode", &SwapStep::m_Mode);
    r.Field("requestHandler", &SwapStep::m_Request);
    r.Method("Execute", &SwapStep::Execute);
    r.Method("TrySwap", &SwapStep::TrySwap);
}
