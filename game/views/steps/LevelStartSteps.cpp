/*
 * Two steps keep element views in line with what covers them: one recomputes an idle flag from the
 * overlays, the other moves elements to their cell's display point and again when a cover falls.
 * Both subscribe when built with a board and again in BeginLevel, and unsubscribe in CleanUp, so a
 * CleanUp belongs between two levels. The settling sequence loops over `Setting`, which its steps
 * write during a pass. Passes that finish at once stay in ExecuteAsync; the first that waits is
 * handed to Repeat, which finishes it and runs the rest.
 */
#include "game/views/steps/LevelStartSteps.h"

#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/BoardElementBase.h"
#include "game/views/BoardViewRecords.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

namespace
{
// Rows outer, columns inner, over the stage.
template <class F> void EachCell(LevelData* board, F&& visit)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    // The visits change no stage: its frame is read once, not for every cell.
    const int32_t height = level->get_StageHeight();
    const int32_t width = height > 0 ? level->get_StageWidth() : 0;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            if (BoardCell* cell = level->GetStageCell(row, column); cell != nullptr)
                visit(cell);
}

bool HoldsStill(BoardElementBase* overlay)
{
    return Tarvik::Ref<BoardElementBase>(overlay)->get_ColorId() == 1;
}

} // namespace

ElementFlagSyncStep::ElementFlagSyncStep(LevelData* board) : Board(board)
{
    // Both handlers are made once and kept in fields, because CleanUp has to unsubscribe the same
    // objects that were subscribed; BeginLevel subscribes them again without making new ones.
    m_OnOverlay = Tarvik::Action<OverlayDestroyedSignal*>::Create(this, &ElementFlagSyncStep::OnOverlayDestroyed);
    m_OnLayer = Tarvik::Action<LayerDestroyedSignal*>::Create(this, &ElementFlagSyncStep::OnLayerDestroyed);
    SignalBus->Subscribe<OverlayDestroyedSignal>(m_OnOverlay);
    SignalBus->Subscribe<LayerDestroyedSignal>(m_OnLayer);
    // The signals tell only of later changes, so the flags of the board as it stands are set here.
    Refresh();
}

void ElementFlagSyncStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    SignalBus->Subscribe<OverlayDestroyedSignal>(m_OnOverlay);
    SignalBus->Subscribe<LayerDestroyedSignal>(m_OnLayer);
    Refresh();
}

void ElementFlagSyncStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<OverlayDestroyedSignal>(m_OnOverlay);
    SignalBus->Unsubscribe<LayerDestroyedSignal>(m_OnLayer);
}

void ElementFlagSyncStep::OnOverlayDestroyed(OverlayDestroyedSignal* signal)
{
    if (Tarvik::Ref<OverlayDestroyedSignal>(signal)->Value == 1)
        Refresh();
}

void ElementFlagSyncStep::OnLayerDestroyed(LayerDestroyedSignal* signal)
{
    if (Tarvik::Ref<LayerDestroyedSignal>(signal)->Value == 1)
        Refresh();
}

void ElementFlagSyncStep::Refresh()
{
    EachCell(Board,
             [this](BoardCell* cell)
             {
                 // An empty cell is left before its Element is read for the overlays.
                 if (cell->get_IsEmpty())
                     return;
                 // One holding overlay is enough: colours 3, 1, 2 give true, false, false. An
                 // element without overlays keeps true.
                 bool allowed = true;
                 for (BoardElementBase* overlay : *Tarvik::Ref<ElementBase>(cell->Element)->Overlays)
                     allowed = allowed && !HoldsStill(overlay);
                 ApplyFlag(cell, allowed);
             });
}

void ElementFlagSyncStep::ApplyFlag(BoardCell* cell, bool allowed)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    if (c->get_IsEmpty())
        return;
    ElementBase* element = c->Element;
    auto* view = Tarvik::Ref<LevelData>(Board)->GetElementView<ElementView>(element->get_Uid());
    if (view == nullptr)
        return; // a piece whose view is not out yet gets its flag at the next refresh
    view->SetIdleAllowed(allowed);
    // Runs at every refresh, even where the flag did not change, so a refresh also hands each view
    // its element's current state.
    view->Setup(element->GetState());
}

RaisedCellStep::RaisedCellStep(LevelData* board)
    : Board(board), RaisedCells(Tarvik::New<Tarvik::Dictionary<int32_t, BoardCell*>>())
{
    m_OnChanged = Tarvik::Action<EffectDestroyedSignal*>::Create(this, &RaisedCellStep::OnFeatureChanged);
    Raise();
}

void RaisedCellStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    // Has to come before Raise, which places every entry of the table: entries left from the level
    // before would point to that level's cells.
    RaisedCells->Clear();
    Raise();
}

void RaisedCellStep::Raise()
{
    SignalBus->Subscribe<EffectDestroyedSignal>(m_OnChanged);
    EachCell(Board,
             [this](BoardCell* cell)
             {
                 // A cell is listed once, under the Uid of its first kind-5 effect; that Uid is
                 // what OnFeatureChanged looks up.
                 for (CellEffectBase* effect : *cell->get_Effects())
                     if (effect->get_TypeId() == 5)
                     {
                         RaisedCells->Set(effect->get_Uid(), cell);
                         break;
                     }
             });
    for (auto& entry : *RaisedCells)
        Place(entry.value, false);
}

void RaisedCellStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<EffectDestroyedSignal>(m_OnChanged);
}

void RaisedCellStep::OnFeatureChanged(EffectDestroyedSignal* signal)
{
    EffectDestroyedSignal* s = Tarvik::Ref<EffectDestroyedSignal>(signal).operator->();
    BoardCell* cell = nullptr;
    // A cover laid after the level's start was never raised, so it has nothing to lower.
    if (s->Value != 5 || !RaisedCells->TryGetValue(s->Id, cell))
        return;
    Place(cell, true);
    // With the entry gone, a second signal for the same Uid ends at the lookup above.
    RaisedCells->Remove(s->Id);
}

void RaisedCellStep::Place(BoardCell* cell, bool withEffect)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    if (c->get_IsEmpty())
        return;
    auto* view = Tarvik::Ref<LevelData>(Board)->GetElementView<ElementView>(c->Element->get_Uid());
    if (view == nullptr)
        return;
    // Raising and lowering are the same call: the target is whatever display point the cell has at
    // this moment, so Place needs no direction.
    const ZorvaEngine::Vector2 point = BoardQuery::DisplayPoint(c);
    // A view already in place gets neither a move nor the raise effect, since the effect hangs on
    // the end of the move.
    if (view->get_Point() == point)
        return;
    Tarvik::Action<>* done = nullptr;
    // The lambda keeps its own copy of the point, because it runs when the move ends and this call
    // has long returned. At the level's start `done` stays null and the views move without an
    // effect.
    if (withEffect)
        done = Tarvik::Action<>::FromLambda(
            [point]
            {
                auto* effect =
                    Tarvik::Cast<UnitView>(ViewRegistry::Spawn(Tarvik::String::New(kRaiseEffectKey), &UnitView::Make));
                effect->PlaceAt(point.x, point.y);
            });
    view->MoveTo(done, point, kMoveSeconds);
}

Tarvik::Task* RepeatingStepSequence::ExecuteAsync()
{
    // Passes that finish at once (most settles) run here, without a routine or a task of their own; at the first
    // pass that waits, the rest goes on in a routine.
    while (true)
    {
        // Every pass starts from the default: a step that asked for a repeat once must ask again, or the
        // settle would spin without ever waiting.
        Setting = kDefaultNext;
        PhaseRun run;
        Tarvik::Task* pass = StartPlainPhase(Phase::Execute, run);
        // The pass is still waiting: its run and task go to Repeat, which also takes over the test
        // for another pass.
        if (run.driving)
            return Repeat(run, pass);
        // A failed pass ends the loop with its own task, so the caller sees the failure and no
        // further pass starts.
        if (pass->get_IsFaulted())
            return pass;
        // `Setting` is 3 at the start of a pass. Left at 3 it ends the loop; set to 1 by a step it
        // equals the state id and the loop goes round.
        if (!EndOfPass())
            return Tarvik::Task::get_CompletedTask();
    }
}

bool RepeatingStepSequence::EndOfPass()
{
    // Comes before the comparison so that a release wins over a step's request: 1 becomes 9, which
    // is not this state, and no pass follows.
    if (!get_Armed())
        Setting = kEnd;
    return Setting == get_StateId();
}

// The run is taken by value, so the routine owns it after ExecuteAsync, where it was a local, has
// returned.
Tarvik::Async<> RepeatingStepSequence::Repeat(PhaseRun run, Tarvik::Task* pass)
{
    while (true)
    {
        // True on entry, but a later pass may finish at once; then there are no phases to continue
        // and its task is simply awaited.
        if (run.driving)
        {
            // Each pass that waits goes on from its end as a routine of the pass would have resumed this one.
            do
                co_await run.Through.Await(pass);
            while ((pass = ContinuePhase(run, pass)) != nullptr);
            co_await run.Through.End();
            run.ThrowIfFailed();
        }
        else
            co_await pass;
        if (!EndOfPass())
            co_return;
        // Same reset as in ExecuteAsync, made before the steps run so that it cannot wipe out
        // their request.
        Setting = kDefaultNext;
        pass = StartPlainPhase(Phase::Execute, run);
    }
}

// The registered names are strings of their own: renaming a member in the class does not change
// them.
TARVIK_REGISTER(LevelStartSequence, kGameImage, "Game", "LevelStartSequence")
{
    r.Field("Setting", &LevelStartSequence::Setting);
}

TARVIK_REGISTER(RepeatingStepSequence, kGameImage, "Game", "RepeatingStepSequence")
{
    r.Field("Setting", &RepeatingStepSequence::Setting);
    r.Method("ExecuteAsync", &RepeatingStepSequence::ExecuteAsync);
}

TARVIK_REGISTER(ElementFlagSyncStep, kGameImage, "Game", "ElementFlagSyncStep")
{
    r.Field("Board", &ElementFlagSyncStep::Board);
    r.Field("m_OnOverlay", &ElementFlagSyncStep::m_OnOverlay);
    r.Field("m_OnLayer", &ElementFlagSyncStep::m_OnLayer);
    r.Method("Refresh", &ElementFlagSyncStep::Refresh);
    r.Method("ApplyFlag", &ElementFlagSyncStep::ApplyFlag);
}

TARVIK_REGISTER(RaisedCellStep, kGameImage, "Game", "RaisedCellStep")
{
    r.Field("Board", &RaisedCellStep::Board);
    r.Field("RaisedCells", &RaisedCellStep::RaisedCells);
    r.Field("m_OnChanged", &RaisedCellStep::m_OnChanged);
    r.Method("Place", &RaisedCellStep::Place);
}
