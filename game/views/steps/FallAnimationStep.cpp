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
#include <bit>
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
// position, and most cells carry none (plain: the cell's effects list is empty).
Vector2 ShownPoint(BoardCell* cell, bool plain)
{
    return plain ? Vector2(cell->Position) : BoardQuery::DisplayPoint(cell);
}

// The stage in play as the falls test it: the map position of its first cell and its size. Not known for a
// level without its current stage, whose exit fails as the stage is asked for the first view's cell.
struct Stage
{
    ZorvaEngine::Vector2Int from{0, 0};
    ZorvaEngine::Vector2Int size{0, 0};
    bool known = false;

    static Stage Of(LevelData* level)
    {
        const Tarvik::List<LevelStage*>* stages = level->Stages;
        const int32_t at = level->CurrentStage;
        if (stages == nullptr || at < 0 || at >= stages->Count() || (*stages)[at] == nullptr)
            return Stage{};
        const LevelStage* stage = (*stages)[at];
        return Stage{stage->From, stage->To - stage->From, true};
    }
    // As Of, failing as the level's stage accessors do.
    static Stage Read(LevelData* level)
    {
        return Stage{ZorvaEngine::Vector2Int(0, 0) - level->ToStageLocal(ZorvaEngine::Vector2Int(0, 0)),
                     ZorvaEngine::Vector2Int(level->get_StageWidth(), level->get_StageHeight()), true};
    }
    bool Holds(ZorvaEngine::Vector2Int position) const
    {
        const ZorvaEngine::Vector2Int local = position - from;
        return local.m_X >= 0 && local.m_X < size.m_X && local.m_Y >= 0 && local.m_Y < size.m_Y;
    }
    bool operator==(const Stage& other) const
    {
        return known == other.known && from == other.from && size == other.size;
    }
};

// What the passes and the exit of the step saw at each map place, kept from one visit to the next within a level.
// A pass passes over a place whose cell, element and element stamp are as they were, where a view stood with its
// point or its last queued leg on the cell, no effect lifts the element, no fall origin waits and the view did
// not move since (its stamp, or the views' stamp for all of them): asking it again would queue nothing and change
// nothing. The exit leaves such a place noted the same way once the view stands on its cell with nothing queued.
// Places without a view are always asked, as their drop records grow every pass; when no view moved and nothing
// on the board changed since the last pass (the views' and the board's stamps), they are the only ones. Kept per
// thread, never followed: the step, the map, the cells and the views are only compared, and a view is read only
// once its element's entry holds it. Off while the views' journal is on, as every pass journals every view; and
// whenever the stage moves.
//
// Each place also says whether the exit has anything to do there; where no view moved and nothing on the board
// changed since the last pass, the exit passes over the others: views on their cells inside the stage with
// nothing queued.
struct Seen
{
    const BoardCell* cell = nullptr;
    const ElementBase* element = nullptr;
    uint64_t stamp = 0;
    const Tarvik::Object* view = nullptr;
    // The views' stamp once the place was last asked.
    uint64_t views = 0;
    int32_t uid = 0;
    bool still = false;
    bool viewless = false;
    bool exit = false;
};
struct SeenPlaces
{
    uintptr_t step = 0;
    uintptr_t map = 0;
    bool valid = false;
    // As the last pass or the exit ended; whether a pass came last.
    uint64_t board = 0;
    uint64_t views = 0;
    Stage stage;
    bool passed = false;
    std::vector<Seen> places;
    // The places' exit flags again, 64 to a word, so that the exit picks its places without reading each record.
    std::vector<uint64_t> exits;
};
thread_local SeenPlaces t_Seen;

void ForgetSeen()
{
    t_Seen.valid = false;
}

} // namespace

FallAnimationStep::FallAnimationStep() : BoardStep()
{
    // A step made anew may stand where one collected stood.
    ForgetSeen();
}

FallAnimationStep::FallAnimationStep(LevelData* board) : Board(board)
{
    ForgetSeen();
}

void FallAnimationStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    Record = nullptr;
    ForgetSeen();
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
    const Stage stage = Stage::Of(level);
    SeenPlaces& seen = t_Seen;
    const uintptr_t stepKey = ~reinterpret_cast<uintptr_t>(this);
    const uintptr_t mapKey = ~reinterpret_cast<uintptr_t>(map);
    const bool useSeen = seen.valid && seen.step == stepKey && seen.map == mapKey &&
                         seen.places.size() == static_cast<std::size_t>(count) && !UnitView::Journalling() &&
                         seen.stage == stage;
    const bool viewsStill = useSeen && seen.passed && seen.views == UnitView::PlaceWrites();
    const bool quiet = viewsStill && seen.board == BoardCell::BoardStamp();
    if (!useSeen)
    {
        seen.valid = false;
        seen.places.assign(static_cast<std::size_t>(count), Seen{});
        seen.exits.assign(static_cast<std::size_t>((count + 63) / 64), 0);
    }
    // Nothing in the sweep resizes the record.
    Seen* const places = seen.places.data();
    uint64_t* const exits = seen.exits.data();
    // By words of 64 places: a word's exit flags are kept in a register while its places are visited.
    for (int32_t base = 0; base < count; base += 64)
    {
        const int32_t end = std::min(count, base + 64);
        uint64_t exitWord = exits[base >> 6];
        const auto noteExit = [&exitWord, base](int32_t i, bool exit)
        {
            const uint64_t bit = uint64_t{1} << (i - base);
            exitWord = (exitWord & ~bit) | (exit ? bit : 0);
        };
        for (int32_t i = base; i < end; ++i)
        {
            Seen& place = places[i];
            // Since the last pass nothing changed: only the drop records grow.
            if (quiet && !place.viewless)
                continue;
            BoardCell* cell = cells[i];
            // No cell class has an emptiness rule of its own: an empty cell holds no element.
            if (cell == nullptr || cell->Element == nullptr)
            {
                place.still = false;
                place.viewless = false;
                place.exit = false;
                noteExit(i, false);
                continue;
            }
            const bool plain = cell->get_Effects()->Count() == 0;
            // Most places are as they were: every part of the answer is read and the place branches once.
            if (useSeen & place.still & (place.cell == cell) & (place.element == cell->Element) &
                (place.stamp == cell->ElementStamp()) & plain & !cell->HasFallOrigin)
            {
                if (viewsStill)
                    continue;
                const Tarvik::Object* now = level->FindElementView(place.uid);
                if (now == place.view && static_cast<const UnitView*>(now)->PlaceStamp() <= place.views)
                    continue;
            }
            // A piece that had no view at the last pass has none yet while no view was made, reused or moved since:
            // the view table is not asked again.
            const bool viewless = viewsStill & place.viewless & (place.cell == cell) &
                                  (place.element == cell->Element) & (place.stamp == cell->ElementStamp());
            const int32_t uid = cell->Element->get_Uid();
            place = Seen{cell, cell->Element, cell->ElementStamp(), nullptr, 0, uid, false, false, true};
            const Vector2 target = ShownPoint(cell, plain);
            if (auto* view = viewless ? nullptr : level->GetElementView<ElementView>(uid))
            {
                place.view = view;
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
                place.exit =
                    view->MoveCount() != 0 || view->Point != target || !stage.known || !stage.Holds(cell->Position);
                noteExit(i, place.exit);
                place.views = UnitView::PlaceWrites();
                continue;
            }
            place.viewless = true;
            noteExit(i, true);
            DropRecord* record = nullptr;
            if (anyPending && pending->TryGetValue(uid, record))
            {
                Record = record;
                // The wave's number lengthens only the first leg of the record.
                float seconds = static_cast<float>(record->Order + 1) * kLegSeconds;
                record->Order = 0;
                Tarvik::List<Vector3>* legs = record->Cells;
                Tarvik::List<float>* times = record->Seconds;
                if (cell->HasFallOrigin)
                {
                    seconds *= kEntryFactor;
                    const Vector2 entry = EntryPoint(cell);
                    legs->Add(Vector3(entry.x, entry.y, 0.0f));
                    times->Add(seconds);
                }
                legs->Add(Vector3(target.x, target.y, 0.0f));
                times->Add(seconds);
            }
            cell->HasFallOrigin = false;
        }
        exits[base >> 6] = exitWord;
    }
    seen.step = stepKey;
    seen.map = mapKey;
    seen.valid = true;
    seen.board = BoardCell::BoardStamp();
    seen.views = UnitView::PlaceWrites();
    seen.stage = stage;
    seen.passed = true;
    return BoardStep::Execute();
}

Tarvik::Task* FallAnimationStep::Exit()
{
    const int32_t longest = PlayAll();
    // Nothing reads the step's mark while its paths play: the wait itself is the exit's task, with no routine
    // around it to clear the mark afterwards.
    Active = false;
    return BoardDelay::WaitAgain(m_Delay, longest + kMarginMs);
}

int32_t FallAnimationStep::PlayAll()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    Tarvik::Dictionary<int32_t, DropRecord*>* pending = Tarvik::Ref<BattleProgress>(level->get_Runtime())->PendingFalls;
    int32_t longest = 1;
    // Views are made here, but no cell: the map's size and cells are read once, and so is the stage in play.
    const BoardMap* map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    const int32_t count = map->GetLength(0) * map->GetLength(1);
    BoardCell* const* cells = map->Cells();
    Stage stage = Stage::Of(level);
    // Where the passes' record still holds, the places it saw with nothing to do are passed over. Every place
    // the exit visits is noted anew for the next visit.
    SeenPlaces& seen = t_Seen;
    const bool keep = seen.valid && seen.step == ~reinterpret_cast<uintptr_t>(this) &&
                      seen.map == ~reinterpret_cast<uintptr_t>(map) &&
                      seen.places.size() == static_cast<std::size_t>(count);
    const bool useSeen = keep && seen.passed && seen.views == UnitView::PlaceWrites() &&
                         seen.board == BoardCell::BoardStamp() && seen.stage == stage;
    Seen* const places = keep ? seen.places.data() : nullptr;
    uint64_t* const exits = keep ? seen.exits.data() : nullptr;
    const auto visit = [&](int32_t i)
    {
        Seen* place = keep ? &places[i] : nullptr;
        BoardCell* cell = cells[i];
        // As in the passes: a piece the last pass found without a view has none yet while nothing moved since.
        const bool viewless = useSeen && place->viewless && place->cell == cell && cell != nullptr &&
                              place->element == cell->Element && place->stamp == cell->ElementStamp();
        if (place != nullptr)
            *place = Seen{};
        if (cell == nullptr || cell->Element == nullptr)
            return;
        ElementBase* element = cell->Element;
        auto* view = viewless ? nullptr : level->GetElementView<ElementView>(element->get_Uid());
        if (view == nullptr)
        {
            DropRecord* record = nullptr;
            if (!pending->TryGetValue(element->get_Uid(), record))
                return;
            Record = record;
            view = Tarvik::As<ElementView>(LevelBuilder::SpawnElementView(element));
            if (view == nullptr)
                return;
            view->Setup(element->GetState());
            view->Model = element;
            level->SetElementView(element->get_Uid(), view);
            view->SetPosition(Vector3(record->Target.x, record->Target.y, record->Target.y));
            view->SetGridPosition(cell->Position);
            // The view's calls write nothing of the record: its legs are read once.
            const Tarvik::List<Vector3>* legs = record->Cells;
            const Tarvik::List<float>* times = record->Seconds;
            const int32_t count = legs->Count();
            for (int32_t k = 0; k < count; ++k)
            {
                const Vector3 point = (*legs)[k];
                view->EnqueueMove(Vector2(point.x, point.y), (*times)[k]);
            }
        }
        const bool plain = cell->get_Effects()->Count() == 0;
        const Vector2 display = ShownPoint(cell, plain);
        if (!stage.known)
            stage = Stage::Read(level);
        if (stage.Holds(cell->Position))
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
            // Standing on its cell with nothing queued, as the next visit's first pass may find it.
            if (place != nullptr && plain && !cell->HasFallOrigin && view->Point == display &&
                view->GridPosition == cell->Position)
                *place =
                    Seen{cell,  element, cell->ElementStamp(), view, UnitView::PlaceWrites(), element->get_Uid(), true,
                         false, false};
        }
        else
        {
            // Outside the stage in play nothing is seen moving: the view stands on its cell.
            view->ClearMoves();
            view->SetPosition(Vector3(display.x, display.y, 0.0f));
        }
    };
    // In index order, by words of 64 places: the places with work are picked from each word's bits.
    for (int32_t base = 0; base < count; base += 64)
    {
        const int32_t size = std::min(count - base, 64);
        uint64_t work = size == 64 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
        if (useSeen)
            work = exits[base >> 6];
        for (; work != 0; work &= work - 1)
            visit(base + std::countr_zero(work));
    }
    // Every place visited was noted anew without work for the exit, and the others had none.
    if (keep)
        std::fill(seen.exits.begin(), seen.exits.end(), 0);
    if (keep)
    {
        seen.board = BoardCell::BoardStamp();
        seen.views = UnitView::PlaceWrites();
        seen.stage = stage;
        seen.passed = false;
    }
    // Every view took its path's legs: the records serve the next falls.
    Record = nullptr;
    DropRecord::GiveBack(pending);
    pending->Clear();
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
