/*
 * Runs the territory units through a map from owner id to the cells of that owner, which Collect
 * builds from the cells' effect layers. SetUp needs that map filled, since it raises the first
 * guards from it and starts a pass counter for each unit. Act then handles the units one after
 * another, and a unit whose turn has come sweeps its cells, moves and raises guards again. Two
 * signals come in from outside the pass: a destroyed unit leads to a delayed Sweep, and a board
 * refresh rebuilds the map and starts a further pass. Neither of these tasks is awaited here.
 */
#include "game/board/steps/TerritoryStep.h"

#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/StageCensus.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/UnitStepSignals.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

namespace
{
constexpr int32_t kGuard = 109;

// Returns the first effect with type id 108, or null when the cell belongs to no territory.
CellEffectBase* TerritoryLayer(BoardCell* cell)
{
    for (CellEffectBase* effect : *cell->get_Effects())
        if (effect->get_TypeId() == 108)
            return effect;
    return nullptr;
}

// Tests for the kind, not for a particular owner: a territory unit standing in another unit's
// territory counts too, so it is neither swept away nor replaced by a guard.
bool HoldsOwner(BoardCell* cell)
{
    return cell->Element != nullptr && cell->Element->get_UnitId() == 108;
}
} // namespace

TerritoryStep::TerritoryStep(LevelData* board)
    : ElementKindStep(board), Territories(Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::List<BoardCell*>*>>()),
      PassCounter(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()), Homeless(Tarvik::New<Tarvik::List<int32_t>>())
{
}

void TerritoryStep::ResetKind()
{
    // The containers are emptied, not replaced. Clearing Homeless lets an owner without cells be
    // warned about once more.
    Territories->Clear();
    PassCounter->Clear();
    Homeless->Clear();
}

void TerritoryStep::Collect()
{
    // Cleared before the early return below, so a map without territories does not keep the lists
    // of an earlier collection.
    Territories->Clear();
    ElementKindStep::Collect();
    // Before the level starts (and while the step is left out) the census of the map's effects tells a map
    // without territories, as most are, without the walk; an enabled step walks as every turn asks.
    if (!Enabled && !EffectCensus::Of(Board).MayHold<CellEffectKind108>())
        return;
    ForEachCell(
        [this](BoardCell* cell)
        {
            auto* layer = Tarvik::As<CellEffectKind108>(TerritoryLayer(cell));
            if (layer == nullptr)
                return;
            Tarvik::List<BoardCell*>* cells = nullptr;
            if (!Territories->TryGetValue(layer->BigId, cells))
            {
                // The first cell found for an id opens its list. A rebuild makes new lists and
                // leaves the old ones untouched, so a pass that holds one across a wait can go on
                // walking it.
                cells = Tarvik::New<Tarvik::List<BoardCell*>>();
                Territories->Add(layer->BigId, cells);
            }
            cells->Add(cell);
        });
}

void TerritoryStep::SetUp()
{
    // The delegates are kept in fields because CleanUp has to unsubscribe the same objects.
    m_Destroyed = Tarvik::Action<FlagSetSignal*>::Create(this, &TerritoryStep::OnElementDestroyed);
    m_Refresh = Tarvik::Action<>::Create(this, &TerritoryStep::OnBoardRefresh);
    SignalBus->Subscribe<FlagSetSignal>(m_Destroyed);
    SignalBus->Subscribe<BoardRefresh>(m_Refresh);
    UnitEntries entries(Units);
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        SpawnGuards((*entries.Units)[i]);
        // From 0 the counter reads 1, 2, 3 on the next passes, so the first jump comes on the
        // third.
        PassCounter->Set(UnitIdOf((*entries.Units)[i]), 0);
    }
}

void TerritoryStep::CleanUp()
{
    ElementKindStep::CleanUp();
    // The delegates are null until SetUp has run, so a step that was never set up has nothing to
    // unsubscribe.
    if (m_Destroyed != nullptr)
        SignalBus->Unsubscribe<FlagSetSignal>(m_Destroyed);
    if (m_Refresh != nullptr)
        SignalBus->Unsubscribe<BoardRefresh>(m_Refresh);
}

Tarvik::List<BoardCell*>* TerritoryStep::TerritoryOf(int32_t owner)
{
    Tarvik::List<BoardCell*>* cells = nullptr;
    if (Territories->TryGetValue(owner, cells))
        return cells;
    // Homeless remembers who was reported, as this lookup is repeated on later passes and would
    // log each time.
    if (!Homeless->Contains(owner))
    {
        Homeless->Add(owner);
        ZorvaEngine::Debug::LogWarning(
            Tarvik::String::New("Territory unit " + std::to_string(owner) + " owns no cell; it stays idle"));
    }
    return nullptr;
}

Tarvik::List<BoardCell*>* TerritoryStep::FreeTerritoryCells(UnitElement* unit)
{
    // A new list, so SpawnGuards can take cells out of it without changing the territory. It is
    // empty when the owner has no cells, and a cell with some other element still counts as free.
    auto* free = Tarvik::New<Tarvik::List<BoardCell*>>();
    if (Tarvik::List<BoardCell*>* cells = TerritoryOf(UnitIdOf(unit)))
        for (BoardCell* cell : *cells)
            if (!HoldsOwner(cell))
                free->Add(cell);
    return free;
}

void TerritoryStep::SpawnGuards(UnitElement* unit)
{
    auto* owner = Tarvik::Cast<BossKind108>(unit);
    Tarvik::List<BoardCell*>* free = FreeTerritoryCells(owner);
    // The smaller of the wanted number and the free cells: with Number 5 and 3 free cells, 3
    // guards are raised.
    const int32_t count = owner->Number < free->Count() ? owner->Number : free->Count();
    for (int32_t n = 0; n < count; ++n)
    {
        const int32_t pick = BoardRandom::Range(0, free->Count());
        BoardCell* cell = (*free)[pick];
        // A picked cell leaves the list, so two guards of one call cannot land on the same cell.
        free->RemoveAt(pick);
        auto* guard = Tarvik::Cast<UnitElement>(PlaceElement(kGuard, owner->SpawnedTier, cell));
        if (ElementView* view = ViewOf(guard))
        {
            view->ShowState("guard", guard->get_Health());
            view->PlayAnimation(Tarvik::String::New("appear"), false, 1.0f);
        }
    }
}

// Takes the view off the board under the element's uid and registers it with the view registry.
// Callers do this before they empty the cell, since the element is needed to find the view.
void TerritoryStep::ReturnView(ElementBase* element)
{
    if (ElementView* view = ViewOf(element))
    {
        Tarvik::Ref<LevelData>(Board)->RemoveElementView(element->get_Uid());
        ViewRegistry::Register(view);
    }
}

Tarvik::Task* TerritoryStep::ActAsync(UnitPositions* units)
{
    return Act(units);
}

Tarvik::Async<> TerritoryStep::Act(UnitPositions* units)
{
    UnitEntries entries(units);
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    // The units act in sequence. One that jumps holds the pass for 633 + 1033 = 1666 ms, while one
    // that is skipped adds no wait.
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        UnitElement* unit = (*entries.Units)[i];
        const int32_t id = UnitIdOf(unit);
        // A unit without a counter, such as one that joined after SetUp, starts at 3 and therefore
        // acts on its first pass, then again at 6.
        if (PassCounter->ContainsKey(id))
            ++(*PassCounter)[id];
        else
            PassCounter->Add(id, kStartCount);
        if ((*PassCounter)[id] % 3 != 0)
            continue;
        Tarvik::List<BoardCell*>* territory = TerritoryOf(id);
        if (territory == nullptr)
            continue;
        BoardCell* home =
            Tarvik::Ref<BoardCell>(board->GetCell(board->ToStageLocal((*entries.Positions)[i]))).operator->();
        // Fetched before the move, because the same view is attached to the unit again at its
        // destination.
        ElementView* unitView = ViewOf(home->Element);
        if (unitView != nullptr)
            unitView->PlayAnimation(Tarvik::String::New("vanish"), false, 1.0f);
        for (BoardCell* cell : *territory)
        {
            // Elements without a view stay where they are, as do territory units, so the sweep may
            // leave cells occupied.
            ElementView* view = ViewOf(cell->Element);
            if (view == nullptr || HoldsOwner(cell))
                continue;
            view->PlayAnimation(Tarvik::String::New("vanish"), false, 1.0f);
            ReturnView(cell->Element); // headless views end their clip at once
            cell->SetElement(nullptr);
        }
        co_await BoardDelay::Wait(kSweepMs);
        // With no empty cell left after the sweep the unit stays home.
        bool anyEmpty = false;
        // This check is what lets the random draw below end: with every cell occupied the loop
        // would never find a destination.
        for (BoardCell* cell : *territory)
            anyEmpty |= cell->Element == nullptr;
        BoardCell* dest = home;
        if (anyEmpty)
            do
                dest = (*territory)[BoardRandom::Range(0, territory->Count())];
            while (dest->Element != nullptr);
        if (dest != home)
        {
            // The destination is filled first, since the unit is read from the home cell that the
            // next line empties.
            dest->SetElement(home->Element);
            home->SetElement(nullptr);
        }
        if (unitView != nullptr)
        {
            board->SetElementView(dest->Element->get_Uid(), unitView);
            unitView->SetPosition(
                {static_cast<float>(dest->Position.m_X), static_cast<float>(dest->Position.m_Y), 0.0f});
            unitView->SetGridPosition(dest->Position);
            unitView->Setup(dest->Element->GetState());
            unitView->PlayAnimation(Tarvik::String::New("appear"), false, 1.0f);
        }
        // Runs after the move, so the cell just left can receive a guard and the new home cannot.
        SpawnGuards(unit);
        co_await BoardDelay::Wait(kSettleMs);
    }
}

void TerritoryStep::OnElementDestroyed(FlagSetSignal* signal)
{
    if (Tarvik::Ref<FlagSetSignal>(signal)->UnitId != 108)
        return;
    // The signal is checked for the kind alone, so the dead units are found by their health in the
    // step's own list.
    UnitEntries entries(Units);
    for (int32_t i = 0; i < entries.Count(); ++i)
        if ((*entries.Units)[i]->get_Health() < 1)
            SweepLater(UnitIdOf((*entries.Units)[i]));
}

Tarvik::Task* TerritoryStep::SweepLater(int32_t owner)
{
    return Sweep(owner);
}

Tarvik::Async<> TerritoryStep::Sweep(int32_t owner)
{
    co_await BoardDelay::Wait(kClearDelayMs);
    // Looked up after the delay, so a refresh that came in the meantime is taken into account.
    Tarvik::List<BoardCell*>* territory = TerritoryOf(owner);
    if (territory == nullptr)
        co_return;
    for (BoardCell* cell : *territory)
    {
        if (ViewOf(cell->Element) == nullptr || HoldsOwner(cell))
            continue;
        ReturnView(cell->Element);
        cell->SetElement(nullptr);
    }
}

void TerritoryStep::OnBoardRefresh()
{
    // The map has to be rebuilt first, as the pass reads the territories from it.
    Collect();
    ActAsync(Units);
}

TARVIK_REGISTER(TerritoryStep, kGameImage, "Game", "TerritoryStep")
{
    r.Field("Territories", &TerritoryStep::Territories);
    r.Field("PassCounter", &TerritoryStep::PassCounter);
    r.Method("Collect", &TerritoryStep::Collect);
    r.Method("ActAsync", &TerritoryStep::ActAsync);
    r.Method("SpawnGuards", &TerritoryStep::SpawnGuards);
}
