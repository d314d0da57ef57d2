/*
 * Forms the common base of steps that act for one kind of unit on the board. BeginLevel and
 * Execute both call Collect, which maps the units of get_Kind() to their positions; Execute then
 * goes on to Run and ActAsync only when it found some. To spare several steps a full scan each,
 * UnitCensus records in one pass where each unit id first occurs. That census is shared through
 * file-wide state, is available only inside a UnitCensus::Scope for the same board, and is taken
 * again when the board's stamp has moved.
 */
#include "game/board/steps/ElementKindStep.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/UnitStepSignals.h"
#include "game/meta/ElementPlacement.h"
#include "game/util/GameImage.h"
#include "game/views/BoardElementBase.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <iterator>

using namespace Game;

namespace
{
constexpr float kThrowSeconds = 0.3f;
constexpr float kThrowHeight = 1.0f;
} // namespace

// Copies the map into two parallel lists: the same index in Units and Positions belongs to one
// unit. Later changes to the map do not reach the lists.
UnitEntries::UnitEntries(UnitPositions* units)
    : Units(Tarvik::New<Tarvik::List<UnitElement*>>()), Positions(Tarvik::New<Tarvik::List<ZorvaEngine::Vector2Int>>())
{
    for (auto& entry : *Tarvik::Ref<UnitPositions>(units))
    {
        Units->Add(entry.key);
        Positions->Add(entry.value);
    }
}

namespace
{
UnitCensus s_Census;
int32_t s_CensusScopes = 0;
LevelData* s_CensusBoard = nullptr;
} // namespace

// Notes for each unit id the index of the first cell holding it. Indexes count existing cells
// only, row by row: in a row of cell, gap, cell the last one has index 1. Whoever compares an
// index with a list of cells needs that same order.
void UnitCensus::Take(LevelData* board)
{
    std::fill(std::begin(m_First), std::end(m_First), kNone);
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    int32_t index = 0;
    for (int32_t row = 0; row < level->get_RowCount(); ++row)
        for (int32_t column = 0; column < level->get_ColumnCount(); ++column)
            if (BoardCell* cell = level->GetCellAt(row, column))
            {
                if (ElementBase* element = cell->Element)
                {
                    const int32_t id = element->get_UnitId();
                    // The range check keeps ids the table has no room for from writing outside it.
                    if (id >= 0 && id < kCounted && m_First[id] == kNone)
                        m_First[id] = index;
                }
                ++index;
            }
    m_Board = board;
    m_Stamp = BoardCell::BoardStamp();
}

// Answers null outside a scope or for another board than the innermost scope's; callers must then
// read the cells themselves.
const UnitCensus* UnitCensus::Current(LevelData* board)
{
    if (s_CensusScopes == 0 || board == nullptr || board != s_CensusBoard)
        return nullptr;
    if (s_Census.m_Board != board || s_Census.m_Stamp != BoardCell::BoardStamp())
        s_Census.Take(board);
    return &s_Census;
}

UnitCensus::Scope::Scope(LevelData* board) : m_Outer(s_CensusBoard)
{
    // A census taken outside the scopes, or of another board, is taken again on its first use; one taken in an
    // enclosing scope for this board serves while the board's stamp stands.
    if (s_CensusScopes == 0 || board != s_CensusBoard)
        s_Census.m_Board = nullptr;
    s_CensusBoard = board;
    ++s_CensusScopes;
}

// Gives the enclosing scope its board back. A census of another board is dropped, and so is any
// census when the last scope closes, so no board pointer is kept past it. Closing an inner scope
// for the same board leaves the census in use.
UnitCensus::Scope::~Scope()
{
    s_CensusBoard = m_Outer;
    if (--s_CensusScopes == 0 || s_Census.m_Board != s_CensusBoard)
        s_Census.m_Board = nullptr;
}

ElementKindStep::ElementKindStep(LevelData* board) : Board(board), Units(Tarvik::New<UnitPositions>()) {}

// The order matters: the kind's own state is reset before the units are collected, and SetUp runs
// last, when Units is filled.
void ElementKindStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    Units->Clear();
    ResetKind();
    Collect();
    SetUp();
}

void ElementKindStep::Collect()
{
    Units->Clear();
    // The kind is asked of the element first: a cast per cell and kind would cost more than the scan.
    const int32_t kind = get_Kind();
    // Only a certain absence skips the scan, leaving Units empty. An id the census does not count
    // is not kNone and still gets the full scan.
    if (const UnitCensus* census = UnitCensus::Current(Board);
        census != nullptr && census->FirstOf(kind) == UnitCensus::kNone)
        return;
    ForEachCell(
        [this, kind](BoardCell* cell)
        {
            ElementBase* element = cell->Element;
            if (element == nullptr || element->get_UnitId() != kind)
                return;
            if (auto* unit = Tarvik::As<UnitElement>(element))
                Units->Set(unit, cell->Position);
        });
}

void ElementKindStep::MapPhaseTags(Tarvik::Dictionary<CellEffectKind102*, BoardCell*>* into)
{
    ForEachCell(
        [into](BoardCell* cell)
        {
            for (CellEffectBase* effect : *cell->get_Effects())
                if (auto* tag = Tarvik::As<CellEffectKind102>(effect))
                {
                    into->Set(tag, cell);
                    // Leaves this cell only, after its first tag; the walk goes on with the next
                    // cell.
                    return;
                }
        });
}

bool ElementKindStep::AcceptsCell(BoardCell* cell)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    return c->Element != nullptr && c->Element->get_UnitId() == get_Kind();
}

// The census knows unit ids and nothing else, so it can answer only where acceptance goes by kind
// alone. A step with a rule of its own in AcceptsCell needs m_AcceptsByKind off, or cells that
// rule accepts could be missed.
int32_t ElementKindStep::FirstAcceptedIn(const UnitCensus& census)
{
    return m_AcceptsByKind ? census.FirstOf(get_Kind()) : UnitCensus::kUncounted;
}

int32_t ElementKindStep::FirstAcceptedAfter(LevelData* /*board*/, const UnitCensus* census,
                                            std::span<BoardCell* const> /*cells*/)
{
    // The census is the cells' board's: the base's acceptance reads the cell alone.
    static_assert(UnitCensus::kUncounted == kAskEachCell);
    // As the two constants are equal, an uncounted kind and a missing census give the caller the
    // same answer.
    return census != nullptr ? FirstAcceptedIn(*census) : kAskEachCell;
}

Tarvik::Task* ElementKindStep::Execute()
{
    if (!Enabled)
        return Tarvik::Task::get_CompletedTask();
    // Collected anew on each run, as units may have moved or gone since the last one. With none
    // left the step ends without firing ElementKindActing.
    Collect();
    if (Units->Count() == 0)
        return Tarvik::Task::get_CompletedTask();
    return Run();
}

Tarvik::Async<> ElementKindStep::Run()
{
    SignalBus->Fire<ElementKindActing>();
    co_await ActAsync(Units);
}

// A boss answers with its BigId, any other element with its own uid.
int32_t ElementKindStep::UnitIdOf(ElementBase* unit)
{
    ElementBase* u = Tarvik::Ref<ElementBase>(unit).operator->();
    if (auto* boss = Tarvik::As<BossBase>(u))
        return boss->BigId;
    return u->get_Uid();
}

ElementView* ElementKindStep::ViewOf(ElementBase* element)
{
    if (element == nullptr)
        return nullptr;
    return Tarvik::Ref<LevelData>(Board)->GetElementView<ElementView>(element->get_Uid());
}

// Moves the view alone; the element stays in its cell in the model. Without a view nothing
// happens.
void ElementKindStep::ThrowAt(ElementBase* unit, BoardCell* cell)
{
    if (ElementView* view = ViewOf(unit))
        view->Jump({static_cast<float>(cell->Position.m_X), static_cast<float>(cell->Position.m_Y)}, kThrowSeconds,
                   kThrowHeight);
}

BoardCell* ElementKindStep::PickPlainTarget(BoardCell* from)
{
    return BoardQuery::FindRandomPlainCell(Board, from);
}

ElementBase* ElementKindStep::PlaceElement(int32_t kind, int32_t tier, BoardCell* cell)
{
    return ElementPlacement::ReplaceCellElement(kind, tier, cell, Board);
}

// An element carries at most one overlay of each class added here. When one is present the passed
// overlay is dropped, so callers must go on with the returned one. The board is marked changed
// only when the list grew.
BoardElementBase* ElementKindStep::AddOverlay(ElementBase* element, BoardElementBase* overlay)
{
    Tarvik::List<BoardElementBase*>* overlays = Tarvik::Ref<ElementBase>(element)->Overlays;
    for (BoardElementBase* present : *overlays)
        if (present->GetClass() == overlay->GetClass())
            return present;
    overlays->Add(overlay);
    BoardCell::MarkBoardChanged();
    return overlay;
}

// Reports the chosen state through the step's completion callback, which must be set by then.
void ElementKindStep::ChooseNext(int32_t state)
{
    Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(state);
}

TARVIK_REGISTER(ElementKindStep, kGameImage, "Game", "ElementKindStep")
{
    r.Field("Board", &ElementKindStep::Board);
    r.Field("Units", &ElementKindStep::Units);
    r.Method("Collect", &ElementKindStep::Collect);
    r.Method("AcceptsCell", &ElementKindStep::AcceptsCell);
    r.Method("Execute", &ElementKindStep::Execute);
}
TARVIK_REGISTER(ElementKindActing, kGameImage, "Game", "ElementKindActing") {}
TARVIK_REGISTER(UnitPoseCue, kGameImage, "Game", "UnitPoseCue") {}
TARVIK_REGISTER(BoardRefresh, kGameImage, "Game", "BoardRefresh") {}
TARVIK_REGISTER(StrikeSkipCue, kGameImage, "Game", "StrikeSkipCue") {}
TARVIK_REGISTER(LineStrikeUnitFound, kGameImage, "Game", "LineStrikeUnitFound") {}
TARVIK_REGISTER(CountdownSpawning, kGameImage, "Game", "CountdownSpawning") {}
TARVIK_REGISTER(StatusEffectApplied, kGameImage, "Game", "StatusEffectApplied")
{
    r.Field("Cell", &StatusEffectApplied::Cell);
    r.Field("OverlayKind", &StatusEffectApplied::OverlayKind);
    r.Field("OverlaySerial", &StatusEffectApplied::OverlaySerial);
}
