/*
 * Moves each big unit by handing its elements from one set of cells to another while their views
 * glide after them. SetUp stamps the route markers and covers with their cells' positions, which
 * the later steps compare and travel by. ActAsync then takes the units in turn: it gathers the
 * unit's own markers, asks StaysPut, picks one marker at random and runs MoveAnchor, MoveParts and
 * UpdateFootprint for it. New anchors gather in Moved and reach Units after the loop, where
 * OnPoseCue reads them.
 */
#include "game/board/steps/BigUnitMoveStep.h"
#include "game/views/pieces/BoardQuery.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/steps/UnitStepSignals.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/meta/ElementPlacement.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

namespace
{
const char* const kMoveSound = "big_unit_move";
const char* const kMoveEffect = "Board/Effects/BigUnitMove";
// MoveParts pairs old and new part cells by index, so this order decides which part lands where.
const ZorvaEngine::Vector2Int kPartOffsets[] = {{0, -1}, {-1, 0}, {-1, -1}};

ZorvaEngine::Vector2 Point(ZorvaEngine::Vector2Int p)
{
    return {static_cast<float>(p.m_X), static_cast<float>(p.m_Y)};
}
} // namespace

// Makes the three collections the other methods use without a null check; the default constructor
// leaves them null.
BigUnitMoveStep::BigUnitMoveStep(LevelData* board)
    : ElementKindStep(board), RouteMarkers(Tarvik::New<Tarvik::List<BigEffectBase*>>()),
      Footprint(Tarvik::New<Tarvik::List<ZorvaEngine::Vector2Int>>()), Moved(Tarvik::New<UnitPositions>())
{
}

void BigUnitMoveStep::ResetKind()
{
    RouteMarkers->Clear();
    Footprint->Clear();
    Moved->Clear();
}

void BigUnitMoveStep::SetUp()
{
    ForEachCell(
        [this](BoardCell* cell)
        {
            if (auto* cover = BoardQuery::FindEffect<CellEffectKind5>(cell))
                cover->Position = cell->Position;
            if (auto* marker = BoardQuery::FindEffect<BigEffectBase>(cell))
            {
                // ActAsync tells the unit's present point from the others by this position, and
                // MoveAnchor and MoveParts take it as the target.
                marker->Position = cell->Position;
                RouteMarkers->Add(marker);
            }
        });
    m_PoseCue = Tarvik::Action<>::Create(this, &BigUnitMoveStep::OnPoseCue);
    SignalBus->Subscribe<UnitPoseCue>(m_PoseCue);
}

void BigUnitMoveStep::CleanUp()
{
    ElementKindStep::CleanUp();
    // SetUp makes a new delegate each time it runs, so the old one has to leave the bus while the
    // field still holds it.
    if (m_PoseCue != nullptr)
        SignalBus->Unsubscribe<UnitPoseCue>(m_PoseCue);
}

BoardCell* BigUnitMoveStep::CellOf(ZorvaEngine::Vector2Int position)
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    return level->GetCell(level->ToStageLocal(position));
}

// Works in stage-local coordinates: an anchor at local (4, 3) gives (4, 2), (3, 3) and (3, 2).
Tarvik::Array<BoardCell*>* BigUnitMoveStep::PartCells(BoardCell* anchor)
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    const ZorvaEngine::Vector2Int at = level->ToStageLocal(anchor);
    auto* cells = Tarvik::Array<BoardCell*>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        (*cells)[i] = level->GetCell(at + kPartOffsets[i]);
    return cells;
}

// The flag makes a wait last one pass. Off both marker and cover with the flag clear, the unit
// stays and the flag is set; on the next pass the set flag skips the cell check, so the answer is
// false and the flag clears again.
bool BigUnitMoveStep::StaysPut(UnitElement* unit, ZorvaEngine::Vector2Int position)
{
    auto* big = Tarvik::Cast<BossKind101>(unit);
    bool stays = false;
    if (!big->Flag)
    {
        BoardCell* cell = Tarvik::Ref<BoardCell>(CellOf(position)).operator->();
        stays = BoardQuery::FindEffect<BigEffectBase>(cell) == nullptr &&
                BoardQuery::FindEffect<CellEffectKind5>(cell) == nullptr;
    }
    big->Flag = stays;
    return stays;
}

// The returned task is already complete: the views' glides are started here but not waited for.
Tarvik::Task* BigUnitMoveStep::ActAsync(UnitPositions* units)
{
    Moved->Clear();
    UnitEntries entries(units);
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        UnitElement* unit = (*entries.Units)[i];
        const ZorvaEngine::Vector2Int position = (*entries.Positions)[i];
        // Markers carry the id of the unit they belong to, so two big units on one board keep to
        // separate routes.
        const int32_t id = UnitIdOf(unit);
        RouteMarkers->Clear();
        ForEachCell(
            [this, id](BoardCell* cell)
            {
                if (auto* marker = BoardQuery::FindEffect<BigEffectBase>(cell);
                    marker != nullptr && marker->BigId == id)
                    RouteMarkers->Add(marker);
            });
        // A unit that holds, or has nowhere else to go, ends the pass for every unit after it.
        if (StaysPut(unit, position))
            return Tarvik::Task::get_CompletedTask();
        // The point the unit stands on is left out, so a unit on its only point has no candidate.
        auto* candidates = Tarvik::New<Tarvik::List<BigEffectBase*>>();
        for (BigEffectBase* marker : *RouteMarkers)
            if (marker->Position != position)
                candidates->Add(marker);
        if (candidates->Count() == 0)
            return Tarvik::Task::get_CompletedTask();
        BigEffectBase* marker = (*candidates)[BoardRandom::Range(0, candidates->Count())];
        MoveAnchor(unit, marker, position);
        MoveParts(marker, position);
        UpdateFootprint(unit, marker);
        ChooseNext(1);
    }
    for (auto& moved : *Moved)
        Units->Set(moved.key, moved.value);
    return Tarvik::Task::get_CompletedTask();
}

// The new anchor is recorded in three places that must agree: the target cell's element, the
// unit's Anchor and Moved.
void BigUnitMoveStep::MoveAnchor(UnitElement* unit, BigEffectBase* marker, ZorvaEngine::Vector2Int position)
{
    GameAudioManager::PlaySound(Tarvik::String::New(kMoveSound), 0, 1.0f);
    ElementView* unitView = ViewOf(unit);
    // Spawned before the glide starts, so the effect appears where the unit leaves from.
    ElementPlacement::SpawnView(kMoveEffect, unitView != nullptr ? unitView->get_Position() : ZorvaEngine::Vector3{});
    BoardCell* from = Tarvik::Ref<BoardCell>(CellOf(position)).operator->();
    BoardCell* to = Tarvik::Ref<BoardCell>(CellOf(marker->Position)).operator->();
    if (ElementView* view = ViewOf(from->Element))
        view->MoveTo(nullptr, Point(marker->Position), kMoveSeconds);
    to->SetElement(from->Element);
    Tarvik::Cast<BossBase>(unit)->Anchor = to->Position;
    if (ElementView* view = ViewOf(to->Element))
        view->SetGridPosition(to->Position);
    Moved->Set(unit, to->Position);
    // Cleared last, since the lines above still read the element from this cell.
    from->SetElement(nullptr);
    if (unitView != nullptr)
        unitView->PlayAnimation(Tarvik::String::New("pose_leave"), false, 1.0f);
}

// Takes the old anchor position because the unit's Anchor already holds the new one. Each part
// keeps its offset: with the anchor going from (5, 5) to (8, 5), the part below goes from (5, 4)
// to (8, 4).
void BigUnitMoveStep::MoveParts(BigEffectBase* marker, ZorvaEngine::Vector2Int position)
{
    Tarvik::Array<BoardCell*>* before = PartCells(CellOf(position));
    Tarvik::Array<BoardCell*>* after = PartCells(CellOf(marker->Position));
    for (int32_t i = 0; i < 3; ++i)
    {
        BoardCell* from = Tarvik::Ref<BoardCell>((*before)[i]).operator->();
        BoardCell* to = Tarvik::Ref<BoardCell>((*after)[i]).operator->();
        ElementView* view = ViewOf(from->Element);
        if (view != nullptr)
            view->MoveTo(nullptr, Point(to->Position), kMoveSeconds);
        to->SetElement(from->Element);
        if (view != nullptr)
            view->SetGridPosition(to->Position);
        from->SetElement(nullptr);
    }
}

// Lists the part cells without the anchor, so the count shown is 3.
void BigUnitMoveStep::UpdateFootprint(UnitElement* unit, BigEffectBase* marker)
{
    Footprint->Clear();
    for (BoardCell* cell : *PartCells(CellOf(marker->Position)))
        Footprint->Add(Tarvik::Ref<BoardCell>(cell)->Position);
    if (ElementView* view = ViewOf(unit))
        view->ShowState("footprint", Footprint->Count());
}

// Only a route marker under the anchor keeps a unit from the ready pose; one standing on a cover
// alone still plays it.
void BigUnitMoveStep::OnPoseCue()
{
    for (auto& entry : *Units)
        if (BoardQuery::FindEffect<BigEffectBase>(CellOf(entry.value)) == nullptr)
            if (ElementView* view = ViewOf(entry.key))
                view->PlayAnimation(Tarvik::String::New("pose_ready"), false, 1.0f);
}

TARVIK_REGISTER(BigUnitMoveStep, kGameImage, "Game", "BigUnitMoveStep")
{
    r.Field("RouteMarkers", &BigUnitMoveStep::RouteMarkers);
    r.Field("Footprint", &BigUnitMoveStep::Footprint);
    r.Field("Moved", &BigUnitMoveStep::Moved);
    r.Method("ActAsync", &BigUnitMoveStep::ActAsync);
    r.Method("StaysPut", &BigUnitMoveStep::StaysPut);
}
