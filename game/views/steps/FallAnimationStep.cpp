#include "game/views/steps/FallAnimationStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/steps/BoardDelay.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace Game;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

namespace
{
Vector2 EntryPoint(BoardCell* cell)
{
    return Vector2(static_cast<float>(cell->FallOrigin.m_X), static_cast<float>(cell->FallOrigin.m_Y));
}

// BoardQuery::DisplayPoint, asked of every cell in every pass: only effects lift a cell's element off its
// position, and most cells carry none.
Vector2 ShownPoint(BoardCell* cell)
{
    return cell->get_Effects()->Count() == 0 ? Vector2(cell->Position) : BoardQuery::DisplayPoint(cell);
}

// What the last pass of a visit saw at each map place. Nothing that runs between the passes of one visit moves
// a view off a cell whose element stays, so a later pass passes over a place whose cell, element and element
// stamp are as they were, where a view stood with its point or its last queued leg on the cell, no effect lifts
// the element and no fall origin waits: asking it again would queue nothing and change nothing. Places without a
// view are always asked, as their drop records grow every pass. Kept per thread, never followed: the step, the
// map and the cells are only compared. Off while the views' journal is on, as every pass journals every view.
struct Seen
{
    const BoardCell* cell = nullptr;
    const ElementBase* element = nullptr;
    uint64_t stamp = 0;
    bool still = false;
};
struct SeenPlaces
{
    uintptr_t step = 0;
    uintptr_t map = 0;
    bool valid = false;
    std::vector<Seen> places;
};
thread_local SeenPlaces t_Seen;

void ForgetSeen()
{
    t_Seen.valid = false;
}
} // namespace

FallAnimationStep::FallAnimationStep(LevelData* board) : Board(board) {}

void FallAnimationStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    Record = nullptr;
}

Tarvik::Task* FallAnimationStep::Execute()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    Tarvik::Dictionary<int32_t, DropRecord*>* pending = Tarvik::Ref<BattleProgress>(level->get_Runtime())->PendingFalls;
    // Nothing here changes the map, nor adds a record: its cells are swept once in index order (row by row,
    // each from column 0), and whether any record waits is asked once.
    const BoardMap* map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    const int32_t count = map->GetLength(0) * map->GetLength(1);
    BoardCell* const* cells = map->Cells();
    const bool anyPending = pending->Count() != 0;
    SeenPlaces& seen = t_Seen;
    const uintptr_t stepKey = ~reinterpret_cast<uintptr_t>(this);
    const uintptr_t mapKey = ~reinterpret_cast<uintptr_t>(map);
    const bool useSeen = seen.valid && seen.step == stepKey && seen.map == mapKey &&
                         seen.places.size() == static_cast<std::size_t>(count) && !UnitView::Journalling();
    if (!useSeen)
    {
        seen.valid = false;
        seen.places.assign(static_cast<std::size_t>(count), Seen{});
    }
    for (int32_t i = 0; i < count; ++i)
    {
        BoardCell* cell = cells[i];
        Seen& place = seen.places[static_cast<std::size_t>(i)];
        // No cell class has an emptiness rule of its own: an empty cell holds no element.
        if (cell == nullptr || cell->Element == nullptr)
        {
            place.still = false;
            continue;
        }
        const bool plain = cell->get_Effects()->Count() == 0;
        // Most places are as they were: every part of the answer is read and the place branches once.
        if (useSeen & place.still & (place.cell == cell) & (place.element == cell->Element) &
            (place.stamp == cell->ElementStamp()) & plain & !cell->HasFallOrigin)
            continue;
        place = Seen{cell, cell->Element, cell->ElementStamp(), false};
        const int32_t uid = cell->Element->get_Uid();
        const Vector2 target = plain ? Vector2(cell->Position) : BoardQuery::DisplayPoint(cell);
        if (auto* view = level->GetElementView<ElementView>(uid))
        {
            place.still = plain;
            // The view's point, read as its (never overridden) getter reads it.
            if (view->Point != target)
            {
                // Views keep no drop count here: every leg starts at the base length.
                float seconds = kLegSeconds;
                if (cell->HasFallOrigin)
                {
                    seconds *= kEntryFactor;
                    view->EnqueueMove(EntryPoint(cell), seconds);
                }
                view->EnqueueMove(target, seconds);
            }
            cell->HasFallOrigin = false;
            view->SetGridPosition(cell->Position);
            continue;
        }
        if (anyPending && pending->TryGetValue(uid, Record))
        {
            // The wave's number lengthens only the first leg of the record.
            float seconds = static_cast<float>(Record->Order + 1) * kLegSeconds;
            Record->Order = 0;
            if (cell->HasFallOrigin)
            {
                seconds *= kEntryFactor;
                const Vector2 entry = EntryPoint(cell);
                Record->Cells->Add(Vector3(entry.x, entry.y, 0.0f));
                Record->Seconds->Add(seconds);
            }
            Record->Cells->Add(Vector3(target.x, target.y, 0.0f));
            Record->Seconds->Add(seconds);
        }
        cell->HasFallOrigin = false;
    }
    seen.step = stepKey;
    seen.map = mapKey;
    seen.valid = true;
    return BoardStep::Execute();
}

Tarvik::Task* FallAnimationStep::Enter()
{
    ForgetSeen();
    return BoardStep::Enter();
}

Tarvik::Task* FallAnimationStep::Exit()
{
    ForgetSeen();
    const int32_t longest = PlayAll();
    // Nothing reads the step's mark while its paths play: the wait itself is the exit's task, with no routine
    // around it to clear the mark afterwards.
    Active = false;
    return BoardDelay::Wait(longest + kMarginMs);
}

int32_t FallAnimationStep::PlayAll()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    Tarvik::Dictionary<int32_t, DropRecord*>* pending = Tarvik::Ref<BattleProgress>(level->get_Runtime())->PendingFalls;
    int32_t longest = 1;
    // Views are made here, but no cell: the map's size and cells are read once. So is the stage in play, on
    // the first cell that asks.
    const BoardMap* map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    const int32_t count = map->GetLength(0) * map->GetLength(1);
    BoardCell* const* cells = map->Cells();
    bool stageRead = false;
    ZorvaEngine::Vector2Int stageFrom(0, 0);
    ZorvaEngine::Vector2Int stageSize(0, 0);
    for (int32_t i = 0; i < count; ++i)
    {
        BoardCell* cell = cells[i];
        if (cell == nullptr || cell->Element == nullptr)
            continue;
        ElementBase* element = cell->Element;
        auto* view = level->GetElementView<ElementView>(element->get_Uid());
        if (view == nullptr)
        {
            if (!pending->TryGetValue(element->get_Uid(), Record))
                continue;
            view = Tarvik::As<ElementView>(LevelBuilder::SpawnElementView(element));
            if (view == nullptr)
                continue;
            view->Setup(element->GetState());
            view->Model = element;
            level->SetElementView(element->get_Uid(), view);
            view->SetPosition(Vector3(Record->Target.x, Record->Target.y, Record->Target.y));
            view->SetGridPosition(cell->Position);
            for (int32_t k = 0; k < Record->Cells->Count(); ++k)
            {
                const Vector3 point = (*Record->Cells)[k];
                view->EnqueueMove(Vector2(point.x, point.y), (*Record->Seconds)[k]);
            }
        }
        const Vector2 display = ShownPoint(cell);
        if (!stageRead)
        {
            stageFrom = ZorvaEngine::Vector2Int(0, 0) - level->ToStageLocal(ZorvaEngine::Vector2Int(0, 0));
            stageSize = ZorvaEngine::Vector2Int(level->get_StageWidth(), level->get_StageHeight());
            stageRead = true;
        }
        const ZorvaEngine::Vector2Int local = cell->Position - stageFrom;
        if (local.m_X >= 0 && local.m_X < stageSize.m_X && local.m_Y >= 0 && local.m_Y < stageSize.m_Y)
        {
            const Vector2 target = cell->HasFallOrigin ? Vector2(static_cast<float>(cell->FallOrigin.m_X),
                                                                 static_cast<float>(cell->FallOrigin.m_Y))
                                                       : display;
            if (view->Point != target)
            {
                longest = std::max(longest, view->QueuedMillis());
                view->PlayMoves();
            }
            // The headless path ends at once; the queue belongs to this pass only.
            if (view->MoveCount() != 0)
                view->ClearMoves();
        }
        else
        {
            // Outside the stage in play nothing is seen moving: the view stands on its cell.
            view->ClearMoves();
            view->SetPosition(Vector3(display.x, display.y, 0.0f));
        }
    }
    pending->Clear();
    Record = nullptr;
    static Tarvik::String* const s_FallSound = Tarvik::String::New(kFallSound);
    GameAudioManager::PlaySound(s_FallSound, 3, 1.0f);
    return longest;
}

TARVIK_REGISTER(FallAnimationStep, kGameImage, "Game", "FallAnimationStep")
{
    r.Field("Board", &FallAnimationStep::Board);
    r.Field("record", &FallAnimationStep::Record);
    r.Method("Execute", &FallAnimationStep::Execute);
    r.Method("Exit", &FallAnimationStep::Exit);
}
