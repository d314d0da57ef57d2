#include "game/views/steps/ElementTurnSteps.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/BoardRules.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/StageCensus.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/ElementKindStep.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;
using ZorvaEngine::Vector2Int;

namespace
{
constexpr Vector2Int kNeighbours[4] = {Vector2Int(0, -1), Vector2Int(-1, 0), Vector2Int(0, 1), Vector2Int(1, 0)};
// The unit whose element acts on its cell every turn.
constexpr int32_t kEffectUnit = 113;

bool IsRoam(BoardCell* cell)
{
    return BoardQuery::FindEffect<CellEffectKind3>(cell) != nullptr;
}

// While a level's steps are readied the board's census knows whether any element of the map has the unit id;
// switches (13) and wanderers (17) always have theirs. Most boards hold neither: their cells need not be asked.
bool MapHoldsNone(LevelData* board, int32_t unitId)
{
    const UnitCensus* census = UnitCensus::Current(board);
    return census != nullptr && census->FirstOf(unitId) == UnitCensus::kNone;
}
} // namespace

ToggleStep::ToggleStep(LevelData* context) : Grid(context)
{
    ShowStates();
}

void ToggleStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Grid = board;
    ShowStates();
}

void ToggleStep::ShowStates()
{
    LevelData* level = Tarvik::Ref<LevelData>(Grid).operator->();
    if (MapHoldsNone(level, kSwitchUnit))
        return;
    for (int32_t row = 0; row < level->get_RowCount(); ++row)
        for (int32_t column = 0; column < level->get_ColumnCount(); ++column)
            if (BoardCell* cell = level->GetCellAt(row, column); cell != nullptr && !cell->get_IsEmpty())
                if (auto* flip = Tarvik::As<ElementKind13>(cell->Element))
                    ShowState(flip);
}

void ToggleStep::ShowState(ElementKind13* element)
{
    auto* view = Grid->GetElementView<ElementView>(element->get_Uid());
    if (view == nullptr)
        return;
    // The texts are made once, not for every switch every turn.
    static Tarvik::String* const s_IndicatorKey = Tarvik::String::New(kIndicatorKey);
    static Tarvik::String* const s_On = Tarvik::String::New("On");
    static Tarvik::String* const s_Off = Tarvik::String::New("Off");
    view->ShowChild(s_IndicatorKey, {0.0f, 0.0f, 0.0f});
    view->ShowState("switch", element->Shielded ? 1 : 0);
    view->AttachLook(element->Shielded ? s_On : s_Off);
}

Tarvik::Task* ToggleStep::Execute()
{
    if (!Enabled)
        return BoardStep::Execute();
    LevelData* level = Tarvik::Ref<LevelData>(Grid).operator->();
    // Most stages hold no switch: nothing to walk for.
    if (!StageCensus::Of(level).MayHold<ElementKind13>())
        return BoardStep::Execute();
    bool flipped = false;
    const int32_t height = level->get_StageHeight();
    const int32_t width = level->get_StageWidth();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            if (BoardCell* cell = level->GetCell(row, column); cell != nullptr && !cell->get_IsEmpty())
                if (auto* flip = Tarvik::As<ElementKind13>(cell->Element))
                {
                    flip->Shielded = !flip->Shielded;
                    ShowState(flip);
                    flipped = true;
                }
    // A board without switches goes on at once; after a flip the board changed, and the flip is waited for:
    // the step's task is the wait's own, without a routine around it.
    if (!flipped)
        return BoardStep::Execute();
    SignalBus->Fire(Tarvik::New<BoardChangeSignal>());
    return BoardDelay::WaitAgain(m_Delay, kWaitMs);
}

WanderStep::WanderStep(LevelData* context) : Context(context) {}

void WanderStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Context = board;
    Wanderers = nullptr;
    HasWanderers = false;
}

bool WanderStep::AcceptsCell(BoardCell* cell)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    // At a level's start every cell of the map is asked.
    if (MapHoldsNone(Context, kWandererUnit) && Context->GetCellChecked(c->Position) == c)
        return false;
    return Tarvik::As<ElementKind17>(c->Element) != nullptr;
}

int32_t WanderStep::FirstAcceptedAfter(LevelData* board, const UnitCensus* census,
                                       std::span<BoardCell* const> /*cells*/)
{
    // A wanderer always has its unit id: the census that holds none on the map holds no wanderer.
    return census != nullptr && board == Context && census->FirstOf(kWandererUnit) == UnitCensus::kNone ? -1
                                                                                                        : kAskEachCell;
}

void WanderStep::Collect(BoardCell* cell)
{
    if (IsRoam(cell) && cell->Element->Overlays->Count() == 0)
    {
        HasWanderers = true;
        Wanderers->Add(cell);
    }
}

void WanderStep::Candidates(Tarvik::List<BoardCell*>* list, BoardCell* cell)
{
    for (Vector2Int offset : kNeighbours)
    {
        BoardCell* next = Context->GetCell(Context->ToStageLocal(cell->Position + offset));
        if (next != nullptr && IsRoam(next) && next->get_IsEmpty() && !list->Contains(next))
            list->Add(next);
    }
}

bool WanderStep::MoveAll()
{
    bool result = false;
    // One list of options serves every wanderer of every turn.
    if (m_Options == nullptr)
        m_Options = Tarvik::New<Tarvik::List<BoardCell*>>();
    Tarvik::List<BoardCell*>* options = m_Options;
    for (BoardCell* cell : *Wanderers)
    {
        options->Clear();
        Candidates(options, cell);
        if (options->Count() == 0)
            continue;
        BoardCell* destination = (*options)[BoardRandom::Range(0, options->Count())];
        ElementBase* wanderer = cell->Element;
        auto* view = Context->GetElementView<ElementView>(wanderer->get_Uid());
        if (view != nullptr)
            view->MoveTo(nullptr, BoardQuery::DisplayPoint(destination), kMoveSeconds);
        destination->SetElement(wanderer);
        if (view != nullptr)
            view->SetGridPosition(destination->Position);
        cell->SetElement(nullptr);
        result = true;
    }
    return result;
}

Tarvik::Task* WanderStep::Execute()
{
    // The moves are made at once; only the closing wait is waited for: the step's task is the wait's own,
    // without a routine around it.
    if (!Enabled)
        return BoardStep::Execute();
    // The list serves every turn: nothing reads it once the turn's moves are made.
    if (Wanderers == nullptr)
        Wanderers = Tarvik::New<Tarvik::List<BoardCell*>>();
    else
        Wanderers->Clear();
    for (int32_t row = 0; row < Context->get_StageHeight(); ++row)
        for (int32_t column = 0; column < Context->get_StageWidth(); ++column)
            if (BoardCell* cell = Context->GetCell(row, column);
                cell != nullptr && !cell->get_IsEmpty() && Tarvik::As<ElementKind17>(cell->Element) != nullptr)
                Collect(cell);
    if (!HasWanderers)
        return BoardStep::Execute();
    SignalBus->Fire(Tarvik::New<BoardChangeSignal>());
    if (Wanderers->Count() == 0)
    {
        HasWanderers = false;
        return BoardStep::Execute();
    }
    HasWanderers = MoveAll();
    return HasWanderers ? BoardDelay::WaitAgain(m_Delay, kWaitMs) : BoardStep::Execute();
}

ElementEffectStep::ElementEffectStep(LevelData* context) : Context(context) {}

void ElementEffectStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Context = board;
    Current = nullptr;
}

Tarvik::Task* ElementEffectStep::Execute()
{
    // Most stages hold no element with a turn effect: the turn goes on at once, without a routine.
    if (Enabled && Context != nullptr && !StageCensus::Of(Context).MayHoldUnit(kEffectUnit))
        return BoardStep::Execute();
    return Run();
}

Tarvik::Async<> ElementEffectStep::Run()
{
    if (!Enabled)
        co_return;
    for (int32_t row = 0; row < Context->get_StageHeight(); ++row)
        for (int32_t column = 0; column < Context->get_StageWidth(); ++column)
        {
            BoardCell* cell = Context->GetCell(row, column);
            if (cell == nullptr || cell->get_IsEmpty() || cell->Element->get_UnitId() != kEffectUnit)
                continue;
            Current = BoardRules::ElementEffect(1, Context, cell);
            if (Current == nullptr)
                continue;
            if (auto* view = Context->GetElementView<ElementView>(cell->Element->get_Uid()))
                view->PlayAction();
            co_await BoardDelay::WaitAgain(m_Delay, kWaitMs);
            BoardRules::ApplyEffect(Current);
            Current = nullptr;
        }
}

TARVIK_REGISTER(ToggleStep, kGameImage, "Game", "ToggleStep")
{
    r.Field("Grid", &ToggleStep::Grid);
    r.Method("Execute", &ToggleStep::Execute);
}
TARVIK_REGISTER(WanderStep, kGameImage, "Game", "WanderStep")
{
    r.Field("Context", &WanderStep::Context);
    r.Field("Wanderers", &WanderStep::Wanderers);
    r.Method("Execute", &WanderStep::Execute);
}
TARVIK_REGISTER(ElementEffectStep, kGameImage, "Game", "ElementEffectStep")
{
    r.Field("Context", &ElementEffectStep::Context);
    r.Field("Current", &ElementEffectStep::Current);
    r.Method("Execute", &ElementEffectStep::Execute);
}
