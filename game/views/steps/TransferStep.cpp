/*
 * Moves the contents of linked cells in one pass and shapes the segments that show the links. The
 * constructor and BeginLevel first collect the links into the parallel lists Sources and Targets,
 * then derive directions and shapes from them, so that order matters. Execute starts Run when the
 * phase in the board's BattleProgress is 1. Run rewrites the model and starts the views' moves
 * with no suspension between links, sets the phase to 2, reports completion and then waits out the
 * slide.
 */
#include "game/views/steps/TransferStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardQueries.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/HealthRules.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/StageCensus.h"
#include "game/board/steps/BoardDelay.h"
#include "game/util/GameImage.h"
#include "game/views/LinkSegmentView.h"
#include "game/views/UnitViews.h"
#include "game/views/steps/BoardDirections.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;
using ZorvaEngine::Vector2Int;

namespace
{
CellEffectKind8* LinkOf(BoardCell* cell)
{
    for (CellEffectBase* effect : *Tarvik::Ref<BoardCell>(cell)->get_Effects())
        if (auto* link = Tarvik::As<CellEffectKind8>(effect))
            return link;
    return nullptr;
}

int32_t ExactFlag(Vector2Int v)
{
    return DirectionText::ToFlags(ZorvaEngine::Vector2(static_cast<float>(v.m_X), static_cast<float>(v.m_Y)));
}

// Left or right when |x| > |y|, else down or up.
int32_t DominantFlag(Vector2Int v)
{
    return BoardDirections::FromDominant(ZorvaEngine::Vector2(static_cast<float>(v.m_X), static_cast<float>(v.m_Y)));
}

// Separates neighbours from portals: one step gives 1, a diagonal (1, 1) gives 2 and (3, -4) gives
// 25, so a link above 1 counts as distant.
int32_t SquaredLength(Vector2Int v)
{
    return v.m_X * v.m_X + v.m_Y * v.m_Y;
}

std::string Where(Vector2Int p)
{
    return "(" + std::to_string(p.m_X) + ", " + std::to_string(p.m_Y) + ")";
}

// What a target held before this run wrote into it.
class SavedContents final : public Tarvik::Object
{
    TARVIK_CLASS(SavedContents, Tarvik::Object)

public:
    BoardCell* Cell = nullptr;
    ElementBase* Element = nullptr;
    UnitView* Rider = nullptr;
};
} // namespace

TARVIK_REGISTER(SavedContents, kGameImage, "Game", "TransferSavedContents")
{
    r.Field("Cell", &SavedContents::Cell);
    r.Field("Element", &SavedContents::Element);
    r.Field("Rider", &SavedContents::Rider);
}

TransferStep::TransferStep(LevelData* context) : Context(context)
{
    BuildLinks(Context, Sources, Targets);
    ShapeSegments();
}

// OwnSegments is emptied too, because ShapeSegments takes a nonzero direction on a segment as
// already settled: one kept from the last board would pass its old direction to a cell with the
// same id.
void TransferStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    DirectionCells->Clear();
    Directions->Clear();
    Context = board;
    OwnSegments->Clear();
    BuildLinks(Context, Sources, Targets);
    ShapeSegments();
}

// Walks the grid row by row and keeps the lists parallel. Repeated targets are refused, so a cell
// stands at most once in each list, which Run relies on when it looks up saved contents. Clearing
// comes before the early return, so a board without links ends with empty lists.
void TransferStep::BuildLinks(LevelData* context, Tarvik::List<BoardCell*>* sources, Tarvik::List<BoardCell*>* targets)
{
    LevelData* board = Tarvik::Ref<LevelData>(context).operator->();
    sources->Clear();
    targets->Clear();
    // Most maps have no links: the census of their effects says so without the walk.
    if (!EffectCensus::Of(board).MayHold<CellEffectKind8>())
        return;
    for (int32_t row = 0; row < board->get_RowCount(); ++row)
        for (int32_t column = 0; column < board->get_ColumnCount(); ++column)
        {
            BoardCell* cell = board->GetCellAt(row, column);
            if (cell == nullptr)
                continue;
            CellEffectKind8* link = LinkOf(cell);
            if (link == nullptr)
                continue;
            BoardCell* target = board->GetCellChecked(link->To);
            if (target == nullptr)
            {
                ZorvaEngine::Debug::LogWarning(
                    Tarvik::String::New(("Transfer link at " + Where(cell->Position) + " names " + Where(link->To) +
                                         ", which has no cell: left out")
                                            .c_str()));
                continue;
            }
            // With two links into one cell, the second carry would overwrite what the first
            // brought. The first in row order wins.
            if (targets->Contains(target))
            {
                ZorvaEngine::Debug::LogWarning(
                    Tarvik::String::New(("Transfer link at " + Where(cell->Position) + " names " + Where(link->To) +
                                         ", already the target of another link: left out")
                                            .c_str()));
                continue;
            }
            sources->Add(cell);
            targets->Add(target);
        }
}

// Finds the segment that holds a cell's direction and rider. The fallback ignores the style and
// keeps one segment per cell id, so a rider stored there is found again by the next call.
LinkSegmentView* TransferStep::Segment(BoardCell* cell, Tarvik::String* style)
{
    const int32_t id = Tarvik::Ref<BoardCell>(cell)->get_Id();
    if (auto* source = Tarvik::As<ILinkSegmentSource>(Context->GetCellView<Tarvik::Object>(id)))
        return source->GetLinkSegment(style);
    // A cell view that draws no segments: the step keeps the cell's segment, so riders still travel.
    LinkSegmentView* segment = nullptr;
    if (!OwnSegments->TryGetValue(id, segment))
    {
        segment = Tarvik::New<LinkSegmentView>(("segment " + std::to_string(id)).c_str());
        OwnSegments->Set(id, segment);
    }
    return segment;
}

// Replaces the offset of a known cell, since the middle cell of a chain is written twice: as one
// link's target and as the next link's source. Both lists grow together to keep their indexes
// matched.
void TransferStep::SetLinkDirection(BoardCell* cell, Vector2Int offset)
{
    const int32_t index = DirectionCells->IndexOf(cell);
    if (index >= 0)
    {
        (*Directions)[index] = offset;
        return;
    }
    DirectionCells->Add(cell);
    Directions->Add(offset);
}

Vector2Int TransferStep::LinkDirection(BoardCell* cell)
{
    const int32_t index = DirectionCells->IndexOf(cell);
    return index >= 0 ? (*Directions)[index] : Vector2Int(0, 0);
}

// Reorders copies, so Sources and Targets stay in grid order for Run. A pair may read the
// direction that an earlier pair left on its source segment, so the order of the pairs affects the
// result.
void TransferStep::ShapeSegments()
{
    // Most levels have no links: nothing to shape.
    if (Sources->Count() == 0)
        return;
    // The pairs in map order; a portal chain is reversed so that it is shaped from its end.
    auto* sources = Tarvik::New<Tarvik::List<BoardCell*>>();
    auto* targets = Tarvik::New<Tarvik::List<BoardCell*>>();
    for (int32_t i = 0; i < Sources->Count(); ++i)
    {
        sources->Add((*Sources)[i]);
        targets->Add((*Targets)[i]);
    }
    const int32_t count = sources->Count();
    for (int32_t j = 0; j < count;)
    {
        const Vector2Int d = (*sources)[j]->Position - (*targets)[j]->Position;
        bool neighbours = false;
        for (BoardCell* next : *BoardQueries::MapNeighbours((*sources)[j], Context))
            neighbours = neighbours || next == (*targets)[j];
        // Reversal is tried for a distant link that leads on through the grid. From (1, 1) to (3,
        // 4) d is (-2, -3), sum -5, and the search starts; from (3, 4) to (1, 1) the sum is 5 and
        // the pair stays put.
        if (d.m_X + d.m_Y > -2 || neighbours)
        {
            ++j;
            continue;
        }
        int32_t k = j;
        for (int32_t search = j; search < count; ++search)
            if ((*sources)[search]->Position == (*targets)[j]->Position)
            {
                k = search;
                break;
            }
        // Both lists swap the same indexes, so each source stays beside its target. With j = 0 and
        // k = 2 the ends change places and the walk resumes at 3. If no pair starts at the target,
        // k equals j and nothing moves.
        for (int32_t a = j, b = k; a < b; ++a, --b)
        {
            BoardCell* s = (*sources)[a];
            (*sources)[a] = (*sources)[b];
            (*sources)[b] = s;
            BoardCell* t = (*targets)[a];
            (*targets)[a] = (*targets)[b];
            (*targets)[b] = t;
        }
        j = k + 1;
    }

    for (int32_t i = 0; i < count; ++i)
    {
        BoardCell* s = (*sources)[i];
        BoardCell* t = (*targets)[i];
        CellEffectKind8* link = LinkOf(t);
        // The target's own link names where the belt goes on; a target without one ends the belt.
        const Vector2Int onward = link != nullptr ? link->To : t->Position;
        Tarvik::String* style = link != nullptr ? link->get_PrefabId() : Tarvik::String::New(kRunStyle);
        LinkSegmentView* from = Segment(s, style);
        LinkSegmentView* to = Segment(t, style);
        const Vector2Int in = t->Position - s->Position;
        const Vector2Int out = onward - t->Position;

        if (!s->get_IsEmpty() && s->Element->get_UnitId() == 11 && from->Rider != nullptr)
            from->Rider->Note("active false");
        // A direction already on the source segment, such as one set when it was an earlier pair's
        // target, goes before the line from s to t; 0 counts as none.
        int32_t incoming = from->get_Direction();
        if (incoming == 0)
            incoming = DominantFlag(in);
        int32_t outgoing = DominantFlag(out);
        // Where the way on points straight back, as in a ring of (0, 0) and (0, 1) with in (0, 1)
        // and out (0, -1), the target is shaped to run on in the incoming direction.
        if (incoming == BoardDirections::Opposite(outgoing))
            outgoing = incoming;
        // A link of one step is oriented whatever follows; a portal only when the target's way on
        // is distant too. With in (3, 4), squared 25, an out of (0, 1) or (0, 0) leaves both
        // directions as they were, but the shape below is still set.
        if (SquaredLength(in) <= 1 || (SquaredLength(in) > 1 && SquaredLength(out) > 1))
        {
            from->set_Direction(ExactFlag(in));
            to->set_Direction(ExactFlag(out));
            SetLinkDirection(s, BoardDirections::Offset(incoming));
            SetLinkDirection(t, BoardDirections::Offset(outgoing));
        }
        to->SetShape(incoming, outgoing);
    }
}

Tarvik::Task* TransferStep::Enter()
{
    if (Sources->Count() == 0)
        Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Context)->get_Runtime())->Phase = 2;
    return BoardStep::Enter();
}

Tarvik::Task* TransferStep::Execute()
{
    // Without conveyors, or outside their phase, nothing moves and nothing waits: done at once, without a
    // routine.
    BattleProgress* progress = Tarvik::Ref<BattleProgress>(Context->get_Runtime()).operator->();
    if (Sources->Count() == 0)
    {
        progress->Phase = 2;
        return BoardStep::Execute();
    }
    if (progress->Phase != 1)
        return BoardStep::Execute();
    return Run();
}

void TransferStep::Carry(BoardCell* source, BoardCell* target, Tarvik::Object* carried, UnitView* rider)
{
    const Vector2Int delta = source->Position - target->Position;
    const float x = static_cast<float>(target->Position.m_X);
    const float y = static_cast<float>(target->Position.m_Y);
    const float seconds = static_cast<float>(kMoveMs) / 1000.0f;
    ElementView* view = nullptr;
    if (auto* element = Tarvik::As<ElementBase>(carried))
    {
        view = Context->GetElementView<ElementView>(element->get_Uid());
        if (view != nullptr)
            view->SetGridPosition(target->Position);
    }
    if (SquaredLength(delta) > 1)
    {
        // A portal: a copy shrinks where the view was while the view grows at the target.
        for (UnitView* hop : {static_cast<UnitView*>(view), rider})
        {
            if (hop == nullptr)
                continue;
            // The text of 0.3f is "0.300000", cut here to "0.3". The cut drops further digits: a
            // move of 1250 ms would read "1.2".
            hop->Note("copy shrinks " + std::to_string(seconds).substr(0, 3));
            hop->PlaceAt(x, y);
            hop->Note("grows " + std::to_string(seconds).substr(0, 3));
        }
        return;
    }
    if (view != nullptr)
        view->MoveTo(x, y, seconds, 1.0f);
    if (rider != nullptr)
        rider->MoveTo(x, y, seconds, 1.0f);
}

// Applies the links one by one with the result of all moving at once. For A to B and B to C, the
// first link saves b and writes a into B; the second finds B among the saved cells and carries b,
// not a, into C. Rings work the same way.
Tarvik::Async<> TransferStep::Run()
{
    BattleProgress* progress = Tarvik::Ref<BattleProgress>(Context->get_Runtime()).operator->();
    Tarvik::String* style = Tarvik::String::New(kRunStyle);
    auto* saved = Tarvik::New<Tarvik::List<SavedContents*>>();
    for (int32_t i = 0; i < Sources->Count(); ++i)
    {
        BoardCell* source = (*Sources)[i];
        BoardCell* target = (*Targets)[i];
        if (!Context->IsCellInCurrentStage(source) || !Context->IsCellInCurrentStage(target))
            continue;
        LinkSegmentView* targetSegment = Segment(target, style);
        auto* record = Tarvik::New<SavedContents>();
        record->Cell = target;
        record->Element = target->Element;
        record->Rider = targetSegment->Rider;
        saved->Add(record);

        ElementBase* carried = source->Element;
        UnitView* rider = Segment(source, style)->Rider;
        // The last record was just made for this link's own target, so the search stops short of
        // it. A match can be removed because no second link starts at the same cell.
        for (int32_t s = 0; s < saved->Count() - 1; ++s)
            if ((*saved)[s]->Cell == source)
            {
                carried = (*saved)[s]->Element;
                rider = (*saved)[s]->Rider;
                saved->RemoveAt(s);
                break;
            }
        target->SetElement(carried);
        targetSegment->Rider = rider;
        Carry(source, target, carried, rider);
    }
    // The phase is set before the callback, so a listener that reads it finds the transfers done.
    // The wait comes last and only covers the 300 ms slide; the model is already final.
    progress->Phase = 2;
    Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(1);
    co_await BoardDelay::Wait(kMoveMs);
}

TARVIK_REGISTER(TransferStep, kGameImage, "Game", "TransferStep")
{
    r.Field("Sources", &TransferStep::Sources);
    r.Field("Targets", &TransferStep::Targets);
    r.Field("DirectionCells", &TransferStep::DirectionCells);
    r.Field("Directions", &TransferStep::Directions);
    r.Field("Context", &TransferStep::Context);
    r.Field("OwnSegments", &TransferStep::OwnSegments);
    r.Method("Enter", &TransferStep::Enter);
    r.Method("Execute", &TransferStep::Execute);
    r.Method("ShapeSegments", &TransferStep::ShapeSegments);
}
