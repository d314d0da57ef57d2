/*
 * Runs two end-of-turn board steps that gather cells into reused lists and then act on them. The
 * spreading step finds the cells with an active layer, works out which can thicken and which
 * neighbours can receive a layer, and spends a weighted random number of actions, thickening
 * first, all before it returns. The grower step counts shooters down while it gathers, ends at
 * once when nothing is due, and otherwise runs a coroutine that handles growth before shots. Both
 * work on the board last given to them by the constructor or BeginLevel.
 */
#include "game/views/steps/SpreadSteps.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardFactory.h"
#include "game/board/model/BoardQueries.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StageCensus.h"
#include "game/board/model/UnitElement.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/meta/ElementPlacement.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>

using namespace Game;
using ZorvaEngine::Vector2Int;

namespace
{
// Up, left, down, right: the order in which a source looks at its neighbours.
constexpr Vector2Int kNeighbours[4] = {Vector2Int(0, -1), Vector2Int(-1, 0), Vector2Int(0, 1), Vector2Int(1, 0)};

// An empty cell answers null here, before its Element is handed to the overlay lookup.
OverlayKind9* SpreadOf(BoardCell* cell)
{
    return cell->get_IsEmpty() ? nullptr : BoardQuery::FindOverlay<OverlayKind9>(cell->Element);
}

// A layer held back by an OverlayKind8 neither spreads nor thickens in Execute, because the
// upgrades are drawn from the sources alone.
bool IsSource(BoardCell* cell)
{
    return SpreadOf(cell) != nullptr && BoardQuery::FindOverlay<OverlayKind8>(cell->Element) == nullptr;
}

// A counting overlay that names the type its element grows into; one without a type (a thrown status, a
// level's counter) is no grower.
OverlayKind1* GrowOf(ElementBase* element)
{
    auto* feature = BoardQuery::FindOverlay<OverlayKind1>(element);
    return feature != nullptr && feature->Total != 0 ? feature : nullptr;
}

ElementView* ViewOf(LevelData* level, ElementBase* element)
{
    return element != nullptr ? level->GetElementView<ElementView>(element->get_Uid()) : nullptr;
}
} // namespace

// The default constructor reads no weights, so a step made that way takes no actions until
// BeginLevel has run.
SpreadStep::SpreadStep(LevelData* context) : Context(context)
{
    ReadWeights();
}

void SpreadStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Context = board;
    // ReadWeights appends. Without this, weights {5, 3} read by the constructor would become {5,
    // 3, 5, 3} here and change both the sum and the number of actions a draw can give.
    ActionWeights->Clear();
    ReadWeights();
}

void SpreadStep::ReadWeights()
{
    Tarvik::List<int32_t>* weights = UnitStatsTable::get_Instance()->SpreadActionWeights;
    // With no table entry ActionWeights stays empty, ActionsFor then returns 0 for whatever draw
    // it gets, and the turn changes nothing.
    if (weights != nullptr)
        for (int32_t weight : *weights)
            ActionWeights->Add(weight);
}

// Looks for the layer alone, so unlike IsSource it also accepts a cell whose layer is held back by
// an OverlayKind8.
bool SpreadStep::AcceptsCell(BoardCell* cell)
{
    return SpreadOf(Tarvik::Ref<BoardCell>(cell).operator->()) != nullptr;
}

int32_t SpreadStep::FirstAcceptedAfter(LevelData* board, const UnitCensus* /*census*/,
                                       std::span<BoardCell* const> /*cells*/)
{
    // The census can only rule the layer out. When it can't, each cell still has to be asked,
    // since "may hold" doesn't say where or whether the layer is there.
    return EffectCensus::Of(board).MayHoldOverlay<OverlayKind9>() ? kAskEachCell : -1;
}

// The position of the weight at which the running sum reaches the draw is the number of actions.
// With weights {5, 3, 2}, draws 0 to 5 give 1 action, 6 to 8 give 2, and 9 gives 3. An empty list
// gives 0.
int32_t SpreadStep::ActionsFor(Tarvik::List<int32_t>* weights, int32_t draw)
{
    int32_t running = 0;
    int32_t actions = 0;
    for (int32_t weight : *weights)
    {
        running += weight;
        ++actions;
        if (running >= draw)
            break;
    }
    return actions;
}

// The cell must already hold its layer: the layer's state is read without a null check. The
// callers therefore add or raise the overlay and initialize it first. An element without a view is
// skipped, and its model change stands.
void SpreadStep::ShowLayer(BoardCell* cell)
{
    ElementView* view = ViewOf(Context, cell->Element);
    if (view == nullptr)
        return;
    // Made once, not for every layer every turn.
    static Tarvik::String* const s_SpreadKey = Tarvik::String::New(kSpreadKey);
    view->ShowChild(s_SpreadKey, {0.0f, 0.0f, 0.0f});
    view->SetGridPosition(cell->Position);
    view->Setup(SpreadOf(cell)->GetState());
}

Tarvik::Task* SpreadStep::Execute()
{
    if (!Enabled)
        return BoardStep::Execute();
    LevelData* level = Tarvik::Ref<LevelData>(Context).operator->();
    // The lists serve every turn: the step finishes its turn before it returns.
    if (m_Sources == nullptr)
    {
        m_Sources = Tarvik::New<Tarvik::List<BoardCell*>>();
        m_Targets = Tarvik::New<Tarvik::List<BoardCell*>>();
        m_Upgrades = Tarvik::New<Tarvik::List<BoardCell*>>();
    }
    Tarvik::List<BoardCell*>* sources = m_Sources;
    Tarvik::List<BoardCell*>* targets = m_Targets;
    Tarvik::List<BoardCell*>* upgrades = m_Upgrades;
    sources->Clear();
    targets->Clear();
    upgrades->Clear();
    // The sources are fixed before a layer is placed or raised, so a layer placed this turn
    // doesn't spread further until the next one.
    for (int32_t row = 0; row < level->get_StageHeight(); ++row)
        for (int32_t column = 0; column < level->get_StageWidth(); ++column)
            if (BoardCell* cell = level->GetCell(row, column); cell != nullptr && IsSource(cell))
                sources->Add(cell);

    for (BoardCell* source : *sources)
        for (Vector2Int offset : kNeighbours)
        {
            BoardCell* next = BoardQueries::Neighbour(source, level, offset);
            if (next == nullptr || BoardQuery::HasBarrierBetween(source, next, level))
                continue;
            // An occupied neighbour counts only as a unit of id 1 without overlays, which also
            // leaves out the elements that already carry a layer. It is listed once however many
            // sources touch it. An empty cell, in the branch below, is listed once per touching
            // source, so it is likelier to be drawn and can be drawn twice in a turn, ending at
            // level 2.
            if (!next->get_IsEmpty() && next->Element->get_UnitId() == 1 && next->Element->Overlays->Count() == 0)
            {
                if (!targets->Contains(next))
                    targets->Add(next);
            }
            else if (next->get_Kind() == kCellPlain && next->get_IsEmpty() && !BoardQuery::IsBlocked(next))
                targets->Add(next);
        }

    // Sources next to a full layer go to the front of the queue, and the rest follow in scan
    // order. With a full A beside a thin B, and a thin C elsewhere, the queue is B, then A and C
    // as the scan met them. A cell beside two full layers is queued twice, which the level check
    // in the spending loop absorbs.
    for (BoardCell* source : *sources)
        if (SpreadOf(source)->get_Level() >= kMaxLevel)
            for (Vector2Int offset : kNeighbours)
                if (BoardCell* next = BoardQueries::Neighbour(source, level, offset);
                    next != nullptr && sources->Contains(next))
                    upgrades->Add(next);
    for (BoardCell* source : *sources)
        if (!upgrades->Contains(source))
            upgrades->Add(source);

    int32_t sum = 0;
    for (int32_t weight : *ActionWeights)
        sum += weight;
    int32_t actions = ActionsFor(ActionWeights, BoardRandom::Range(0, sum));
    // Few targets leave more room for thickening: no targets give a budget of 4, one gives 3, two
    // or more give 2.
    int32_t budget = std::max(2 - targets->Count(), 0) + 2;

    while (budget > 0 && actions > 0 && upgrades->Count() > 0)
    {
        BoardCell* cell = (*upgrades)[0];
        upgrades->RemoveAt(0);
        OverlayKind9* spread = SpreadOf(cell);
        // Full layers and repeated entries are dropped without costing budget or an action, so the
        // loop goes on to the next cell that can still thicken.
        if (spread->get_Level() >= kMaxLevel)
            continue;
        spread->set_Level(spread->get_Level() + 1);
        spread->Initialize();
        ShowLayer(cell);
        --budget;
        --actions;
    }

    // Spreading may overdraw the budget down to -2, so two spreads stay possible even after
    // thickening used it up. With 5 targets and 5 actions, two upgrades take the budget from 2 to
    // 0, two spreads take it to -2, and the fifth action is not used.
    while (budget >= -1 && actions > 0 && targets->Count() > 0)
    {
        const int32_t index = BoardRandom::Range(0, targets->Count());
        BoardCell* cell = (*targets)[index];
        targets->RemoveAt(index);
        if (cell->get_IsEmpty())
        {
            // The new element has to be in the cell before the layer code below, which reads
            // cell->Element for the overlay lookup and for the list it adds to.
            auto* grown = Tarvik::New<ElementKind11>();
            grown->InitializeOverlays();
            cell->SetElement(grown);
            ElementPlacement::ShowElement(grown, cell, level)->Setup(grown->GetState());
        }
        // A second spread onto the same element thickens the layer it already has.
        if (OverlayKind9* existing = SpreadOf(cell))
            existing->set_Level(std::min(existing->get_Level() + 1, kMaxLevel));
        else
        {
            auto* spread = Tarvik::New<OverlayKind9>();
            spread->set_Level(1);
            cell->Element->Overlays->Add(spread);
            // Reported when an overlay joins the element's list; raising the level of one already
            // there doesn't report.
            BoardCell::MarkBoardChanged();
        }
        SpreadOf(cell)->Initialize();
        ShowLayer(cell);
        --budget;
        --actions;
    }
    return BoardStep::Execute();
}

GrowerStep::GrowerStep(LevelData* context) : Context(context) {}

void GrowerStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Context = board;
}

// Collect steps the shooters' counts, so it has to run once a turn and no more. The coroutine
// afterwards only reads the lists it left.
Tarvik::Task* GrowerStep::Execute()
{
    if (!Enabled)
        return BoardStep::Execute();
    Collect();
    // Most boards have neither: the turn goes on at once, without a routine.
    if (Growers->Count() == 0 && FiringShooters->Count() == 0)
        return BoardStep::Execute();
    return Run();
}

void GrowerStep::Collect()
{
    LevelData* level = Tarvik::Ref<LevelData>(Context).operator->();
    // The lists serve every turn: the step awaits each turn's work before the next turn asks again.
    if (Growers == nullptr)
        Growers = Tarvik::New<Tarvik::List<BoardCell*>>();
    if (FiringShooters == nullptr)
        FiringShooters = Tarvik::New<Tarvik::List<BoardCell*>>();
    // Emptied before the census check, because its early return must not leave last turn's cells
    // behind for Execute to act on.
    Growers->Clear();
    FiringShooters->Clear();
    // Most stages hold neither growers nor shooters: nothing to walk for.
    const StageCensus& census = StageCensus::Of(level);
    if (!census.MayHold<OverlayKind1>() && !census.MayHold<ElementKind14>())
        return;
    const int32_t height = level->get_StageHeight();
    const int32_t width = level->get_StageWidth();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
        {
            BoardCell* cell = level->GetCell(row, column);
            if (cell == nullptr || cell->get_IsEmpty())
                continue;
            if (GrowOf(cell->Element) != nullptr)
                Growers->Add(cell);
            // The count is the last condition, so it steps only for a shooter without overlays; an
            // overlay freezes the countdown instead of resetting it. With an Interval of 3 the
            // count goes 2, 1, 0, and the shooter fires on the third turn and starts again from 3.
            if (auto* shooter = Tarvik::As<ElementKind14>(cell->Element);
                shooter != nullptr && shooter->Overlays->Count() == 0 && --shooter->Count <= 0)
            {
                FiringShooters->Add(cell);
                shooter->Count = shooter->Interval;
            }
        }
}

Tarvik::Async<> GrowerStep::Run()
{
    LevelData* level = Tarvik::Ref<LevelData>(Context).operator->();
    if (Growers->Count() > 0)
    {
        SignalBus->Fire(Tarvik::New<BoardChangeSignal>());
        co_await Grow();
    }
    // The target may be null, in which case Shoot does nothing. The count was already reset in
    // Collect, so that shooter waits a full interval again, and the sounds below still play, once
    // for all shooters together.
    for (BoardCell* cell : *FiringShooters)
        Shoot(cell, BoardQuery::FindRandomPlainCell(level, cell));
    if (FiringShooters->Count() > 0)
    {
        GameAudioManager::PlaySound(Tarvik::String::New(kShotSound), 0, 1.0f);
        co_await BoardDelay::Wait(kWaitMs);
        GameAudioManager::PlaySound(Tarvik::String::New(kImpactSound), 0, 1.0f);
    }
}

// Starts each due transformation without awaiting it, then waits the same 300 ms once, so ten
// growers take one wait and not ten. GrowOf is not checked for null because Collect listed only
// cells where it found a feature.
Tarvik::Async<> GrowerStep::Grow()
{
    for (BoardCell* cell : *Growers)
    {
        OverlayKind1* feature = GrowOf(cell->Element);
        if (--feature->Current <= 0)
            Tarvik::Task::Forget(TransformElement(cell, feature));
    }
    co_await BoardDelay::Wait(kWaitMs);
}

Tarvik::Async<> GrowerStep::TransformElement(BoardCell* cell, OverlayKind1* feature)
{
    const int32_t type = feature->Total;
    // A refused type leaves the element and its feature in place with the counter at or below
    // zero, so the next turn's pass tries, and warns, again.
    if (!BoardFactory::CanCreate(type))
    {
        ZorvaEngine::Debug::LogWarning(
            Tarvik::String::New("GrowerStep: no element of grow type " + std::to_string(type) + "; the cell stays"));
        co_return;
    }
    const ZorvaEngine::Vector2 point = BoardQuery::DisplayPoint(cell);
    ElementView* effect = ElementPlacement::SpawnView(kGrowEffectKey, {point.x, point.y, 0.0f});
    co_await BoardDelay::Wait(kWaitMs);
    // The release goes by the element still in the cell, so it comes before SetElement; after it,
    // cell->Element would be the new one and the old view would stay.
    ElementPlacement::ReleaseElementView(cell->Element, Context);
    ElementBase* grown = BoardFactory::CreateElementAtTier(type, feature->Tier);
    cell->SetElement(grown);
    ElementPlacement::ShowElement(grown, cell, Context);
    GameAudioManager::PlaySound(Tarvik::String::New(kGrowSound), 0, 1.0f);
    // The effect has been on show through the wait and goes back to the view registry once the new
    // element stands.
    ViewRegistry::Register(effect);
}

void GrowerStep::Shoot(BoardCell* source, BoardCell* target)
{
    if (target == nullptr || target->get_IsEmpty())
        return;
    // The source must hold an ElementKind14, as the cells from Collect do; the result is used
    // unchecked.
    auto* shooter = Tarvik::Cast<ElementKind14>(source->Element);
    // When two shooters pick the same target in one turn, the first places the overlay and the
    // second adds its tier to it, so the element carries one shot layer and not two.
    if (auto* existing = BoardQuery::FindOverlay<OverlayKind4>(target->Element))
        existing->Add(shooter->SpawnedTier);
    else
    {
        auto* shot = Tarvik::New<OverlayKind4>();
        shot->Value = shooter->SpawnedUnit;
        shot->set_Level(shooter->SpawnedTier);
        shot->Progress = static_cast<float>(shooter->Step);
        target->Element->Overlays->Add(shot);
        BoardCell::MarkBoardChanged();
    }
    if (ElementView* view = ViewOf(Context, source->Element))
        view->PlayShot(ZorvaEngine::Vector2(target->Position), 0.3f, 1.0f);
    if (ElementView* view = ViewOf(Context, target->Element))
    {
        view->ShowChild(Tarvik::String::New(kShotKey), {0.0f, 0.0f, 0.0f});
        view->SetGridPosition(target->Position);
        // Both branches above leave an OverlayKind4 on the target, so the lookup needs no null
        // check.
        view->Setup(BoardQuery::FindOverlay<OverlayKind4>(target->Element)->GetState());
    }
}

TARVIK_REGISTER(SpreadStep, kGameImage, "Game", "SpreadStep")
{
    r.Field("Context", &SpreadStep::Context);
    r.Field("ActionWeights", &SpreadStep::ActionWeights);
    r.Method("Execute", &SpreadStep::Execute);
}
TARVIK_REGISTER(GrowerStep, kGameImage, "Game", "GrowerStep")
{
    r.Field("Context", &GrowerStep::Context);
    r.Field("Growers", &GrowerStep::Growers);
    r.Field("FiringShooters", &GrowerStep::FiringShooters);
    r.Method("Execute", &GrowerStep::Execute);
}
