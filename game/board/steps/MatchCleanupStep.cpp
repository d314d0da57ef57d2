/*
 * Sweeps leftovers off the board at two moments: one step walks the whole map after a move and
 * settles the move's match records, the other clears the cells that the stage has passed. Both
 * empty cells through ReleaseElement, which gives the view to ViewRegistry before the element is
 * dropped. The steps outlive a level, so BeginLevel must give them the new board before they run.
 */
#include "game/board/steps/MatchCleanupStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelProgress.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/BoardElementBase.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

namespace
{
constexpr int32_t kSpentKind = 12;
} // namespace

void MatchCleanupStep::ReleaseElement(LevelData* board, BoardCell* cell)
{
    ElementBase* element = cell->Element;
    // The view is looked up by the element's Uid, so this has to happen before the cell is
    // emptied. Without a view the cell is still emptied.
    if (element != nullptr)
        if (auto* view = Tarvik::Ref<LevelData>(board)->GetElementView<UnitView>(element->get_Uid()))
            ViewRegistry::Register(view);
    cell->SetElement(nullptr);
}

Tarvik::Task* MatchCleanupStep::Execute()
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    BoardMap* map = Tarvik::Ref<BoardMap>(board->get_Map()).operator->();
    // Most elements are coloured pieces (kind 1, never spent), and few are marked: neither is written nor asked
    // its kind.
    const Tarvik::Class* coloured = ColouredElement::StaticClass();
    // The whole map in index order (row by row), as one sweep of its cells.
    BoardCell* const* cells = map->Cells();
    // Rows times columns, so a map of 9 rows and 7 columns gives 63 cells; without a cell array
    // the sweep does nothing.
    const int32_t count = cells == nullptr ? 0 : map->GetLength(0) * map->GetLength(1);
    for (int32_t at = 0; at < count; ++at)
    {
        BoardCell* cell = cells[at];
        if (cell == nullptr || cell->Element == nullptr)
            continue;
        ElementBase* element = cell->Element;
        if (element->IsMarked)
            element->IsMarked = false;
        // The class comparison comes first to spare coloured pieces the virtual call. A spent
        // piece that still carries overlays stays on the board.
        if (element->GetClass() != coloured && element->get_UnitId() == kSpentKind && element->Overlays->Count() == 0)
            ReleaseElement(board, cell);
    }
    BattleProgress* progress = ProgressOf(board);
    // Group sizes are simply added up: groups of 3 and 4 give 7, and a cell that belongs to both
    // counts twice. The sum must be taken before the groups are cleared, and it is 0 when there
    // are none.
    int32_t matched = 0;
    for (MatchGroup* group : *progress->AttackGroups)
        matched += group->get_Count();
    progress->MatchedCellCount = matched;
    progress->AttackGroups->Clear();
    if (progress->FastMode && !progress->NoticeMuted)
    {
        auto* notice = Tarvik::New<LevelOverNoticeSignal>();
        notice->Number = progress->LevelId;
        SignalBus->Fire(notice);
    }
    return BoardStep::Execute();
}

// Strips a cell from the outside in: effect layers, overlays, the element, then the cell's own
// view, which has to last until its parts are removed.
void ZoneShiftCleanupStep::ClearCell(BoardCell* cell)
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    UnitView* cellView = board->GetCellView<UnitView>(cell->get_Id());
    Tarvik::List<CellEffectBase*>* layers = cell->get_Effects();
    while (layers->Count() > 0)
    {
        // Taken from the end, so no remaining layer has to move.
        CellEffectBase* layer = (*layers)[layers->Count() - 1];
        layers->RemoveAt(layers->Count() - 1);
        if (cellView != nullptr)
            cellView->RemovePart(layer->get_TypeId());
    }
    if (cell->Element != nullptr)
    {
        ElementBase* element = cell->Element;
        UnitView* view = board->GetElementView<UnitView>(element->get_Uid());
        while (element->Overlays->Count() > 0)
        {
            BoardElementBase* overlay = (*element->Overlays)[element->Overlays->Count() - 1];
            if (view != nullptr)
                view->RemovePart(overlay->get_TypeId());
            element->Overlays->RemoveAt(element->Overlays->Count() - 1);
            // The overlay list is edited directly, so the change is reported here.
            BoardCell::MarkBoardChanged();
        }
        element->IsMarked = false;
        // A piece of the kept kind stays in its cell, but has already lost its overlays and its
        // mark.
        if (element->get_UnitId() != kKeptKind)
            MatchCleanupStep::ReleaseElement(board, cell);
    }
    if (cellView != nullptr)
    {
        ViewRegistry::Register(cellView);
        board->SetCellView(cell->get_Id(), nullptr);
    }
}

Tarvik::Task* ZoneShiftCleanupStep::Exit()
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    BoardCell* last = board->GetStageCell(board->get_StageHeight() - 1, 0);
    auto* advanced = Tarvik::New<ZoneAdvancedSignal>();
    // With 20 rows and the stage's last row at Y 11, this gives 20 - 1 - 11 = 8 rows still ahead.
    advanced->RowsAhead = board->get_RowCount() - 1 - last->Position.m_Y;
    SignalBus->Fire(advanced);
    BoardCell* first = board->GetStageCell(0, 0);
    BoardMap* map = Tarvik::Ref<BoardMap>(board->get_Map()).operator->();
    for (int32_t row = 0; row < map->GetLength(0); ++row)
    {
        for (int32_t column = 0; column < map->GetLength(1); ++column)
        {
            BoardCell* cell = map->Get(row, column);
            // Rows above the stage's first row are still to come and stay untouched. Cells in that
            // first row but outside the stage are cleared along with everything below.
            if (cell == nullptr || board->IsCellInCurrentStage(cell) || cell->Position.m_Y > first->Position.m_Y)
                continue;
            ClearCell(cell);
        }
        // Fired once for each map row, also when no cell of it was cleared.
        SignalBus->Fire(Tarvik::New<RowClearedSignal>());
    }
    return BoardStep::Exit();
}

void MatchCleanupStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
}

void ZoneShiftCleanupStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
}

TARVIK_REGISTER(MatchCleanupStep, kGameImage, "Game", "MatchCleanupStep")
{
    // The registered name is Grid although the member is Board, so a lookup by name has to use
    // Grid.
    r.Field("Grid", &MatchCleanupStep::Board);
    r.Method("Execute", &MatchCleanupStep::Execute);
}

TARVIK_REGISTER(ZoneShiftCleanupStep, kGameImage, "Game", "ZoneShiftCleanupStep")
{
    r.Field("Grid", &ZoneShiftCleanupStep::Board);
    r.Method("Exit", &ZoneShiftCleanupStep::Exit);
}
