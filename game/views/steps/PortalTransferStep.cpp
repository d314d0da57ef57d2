/*
 * Keeps two lists of portal ends, found by walking the level grid, and on Execute moves elements
 * standing on entrances to the matching outlets. The lists store grid positions, not cells, so
 * Transfer looks the cells up on each run and judges them by their present contents. The model
 * changes first; the picture then follows through the element's view or its pending drop record.
 */
#include "game/views/steps/PortalTransferStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/StageCensus.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Tarvik/Registration.h"

using namespace Game;

PortalTransferStep::PortalTransferStep(LevelData* context) : Context(context)
{
    ScanPortals();
}

void PortalTransferStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    // Context must point at the new level before the scan reads it, and both lists are emptied
    // first, or marks of the previous level would stay.
    Context = board;
    Entrances->Clear();
    Exits->Clear();
    ScanPortals();
}

void PortalTransferStep::ScanPortals()
{
    LevelData* level = Tarvik::Ref<LevelData>(Context).operator->();
    // Most maps have no portals: the census of their effects says so without the walk.
    const EffectCensus& census = EffectCensus::Of(level);
    if (!census.MayHold<CellEffectKind6>() && !census.MayHold<CellEffectKind7>())
        return;
    for (int32_t row = 0; row < level->get_RowCount(); ++row)
        for (int32_t column = 0; column < level->get_ColumnCount(); ++column)
        {
            BoardCell* cell = level->GetCellAt(row, column);
            if (cell == nullptr)
                continue;
            auto* portal = BoardQuery::FindEffect<ValueEffect>(cell);
            if (portal == nullptr)
                continue;
            auto* mark = Tarvik::New<PortalMark>();
            mark->Portal = portal;
            mark->Cell = ZorvaEngine::Vector2Int(row, column);
            // A ValueEffect of another kind joins neither list.
            if (Tarvik::As<CellEffectKind6>(portal) != nullptr)
                Entrances->Add(mark);
            else if (Tarvik::As<CellEffectKind7>(portal) != nullptr)
                Exits->Add(mark);
        }
}

Tarvik::Task* PortalTransferStep::Execute()
{
    if (Enabled)
        Transfer();
    return BoardStep::Execute();
}

void PortalTransferStep::Transfer()
{
    for (PortalMark* entrance : *Entrances)
    {
        BoardCell* from = Context->GetCellAt(entrance->Cell.m_X, entrance->Cell.m_Y);
        if (from->get_IsEmpty() || BoardQuery::IsBlocked(from))
            continue;
        // Exits keeps scan order, so the lowest row wins, then the lowest column: of two outlets
        // of one channel at (1, 4) and (3, 0), (1, 4) is picked. If it is taken or blocked, the
        // element stays put; the second outlet is not tried.
        PortalMark* exit = nullptr;
        for (PortalMark* candidate : *Exits)
            if (candidate->Portal->PortalId == entrance->Portal->PortalId)
            {
                exit = candidate;
                break;
            }
        if (exit == nullptr)
            continue;
        BoardCell* to = Context->GetCellAt(exit->Cell.m_X, exit->Cell.m_Y);
        if (!to->get_IsEmpty() || BoardQuery::IsBlocked(to))
            continue;
        ElementBase* element = from->Element;
        auto* view = Context->GetElementView<ElementView>(element->get_Uid());
        // Both cells are updated before the next entrance is looked at, so a second entrance of
        // the same channel finds the outlet occupied and keeps its element.
        to->SetElement(element);
        from->SetElement(nullptr);
        const ZorvaEngine::Vector2 point = BoardQuery::DisplayPoint(to);
        if (view != nullptr)
        {
            view->EnqueueMove(point, kJumpHoldSeconds);
            view->SetGridPosition(to->Position);
        }
        else
        {
            DropRecord* record = nullptr;
            if (Tarvik::Ref<BattleProgress>(Context->get_Runtime())
                    ->PendingFalls->TryGetValue(element->get_Uid(), record))
            {
                // A point and its time are added together, so the two lists grow in step. The
                // point is a display position, not a row and column.
                record->Cells->Add(ZorvaEngine::Vector3(point.x, point.y, 0.0f));
                record->Seconds->Add(kJumpHoldSeconds);
            }
        }
        if (Tarvik::Action<int32_t>* report = get_OnCompleted())
            report->Invoke(1);
    }
}

TARVIK_REGISTER(PortalMark, kGameImage, "Game", "PortalMark")
{
    r.Field("Portal", &PortalMark::Portal);
}
TARVIK_REGISTER(PortalTransferStep, kGameImage, "Game", "PortalTransferStep")
{
    r.Field("Context", &PortalTransferStep::Context);
    r.Field("Entrances", &PortalTransferStep::Entrances);
    r.Field("Exits", &PortalTransferStep::Exits);
    r.Method("Execute", &PortalTransferStep::Execute);
}
