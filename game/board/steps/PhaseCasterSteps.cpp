/*
 * Drives the phase caster's two lives: casting hexes in passes, lifting them when it falls, and
 * raising it again. Act counts passes per unit id and starts a cast when one is due; Cast picks
 * the cells tagged for the unit and phase and hexes them in two waves. A shared LockCounter lets
 * casts run beside the pass while the pass still ends only after them. The rebirth step derives
 * from the casting step but has its own tables and its own subscription, so both hear of a fall:
 * one skips the caster in its next pass, the other keeps it listed until Exit.
 */
#include "game/board/steps/PhaseCasterSteps.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StageCensus.h"
#include "game/board/steps/BoardDelay.h"
#include "game/meta/ElementPlacement.h"
#include "game/ui/windows/LockCounter.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

PhaseCasterStep::PhaseCasterStep(LevelData* board)
    : ElementKindStep(board), TaggedCells(Tarvik::New<Tarvik::Dictionary<CellEffectKind102*, BoardCell*>>()),
      PassCounter(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()),
      Victims(Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::List<ElementBase*>*>>()),
      Fallen(Tarvik::New<Tarvik::List<UnitElement*>>())
{
}

void PhaseCasterStep::ResetKind()
{
    TaggedCells->Clear();
    PassCounter->Clear();
    Victims->Clear();
    Fallen->Clear();
}

void PhaseCasterStep::SetUp()
{
    // Most maps carry no phase tag: the census of their effects says so without the walk.
    if (EffectCensus::Of(Board).MayHold<CellEffectKind102>())
        MapPhaseTags(TaggedCells);
    // Kept in a member because CleanUp has to unsubscribe this very delegate.
    m_Fallen = Tarvik::Action<BossSignal*>::Create(this, &PhaseCasterStep::OnUnitFallen);
    SignalBus->Subscribe<BossSignal>(m_Fallen);
}

void PhaseCasterStep::CleanUp()
{
    ElementKindStep::CleanUp();
    // CleanUp may come without a SetUp before it, in which case there is nothing to unsubscribe.
    if (m_Fallen != nullptr)
        SignalBus->Unsubscribe<BossSignal>(m_Fallen);
}

// The first life switches between 0 and 1, the second between 2 and 3. In the second life, a value
// other than 2 leads to 2.
int32_t PhaseCasterStep::NextPhase(BossKind107* caster)
{
    if (!caster->Reborn)
        return caster->Value == 0 ? 1 : 0;
    return caster->Value == 2 ? 3 : 2;
}

int32_t PhaseCasterStep::HexLevel(BossKind107* caster)
{
    return caster->Reborn ? 3 : 2;
}

// A unit that is not in Units gives {0, 0}.
ZorvaEngine::Vector2Int PhaseCasterStep::PositionOf(UnitElement* unit)
{
    ZorvaEngine::Vector2Int position{0, 0};
    Units->TryGetValue(unit, position);
    return position;
}

Tarvik::Task* PhaseCasterStep::ActAsync(UnitPositions* units)
{
    return Act(units);
}

// A new caster casts at once with its count at 1. The count reaches 5 on the fifth pass, which
// recasts and sets it to 0, so the casts fall on passes 1, 5, 10, 15.
Tarvik::Async<> PhaseCasterStep::Act(UnitPositions* units)
{
    UnitEntries entries(units);
    auto* busy = Tarvik::New<LockCounter>();
    // The pass holds the counter itself while it goes through the units, so the counter cannot run
    // empty between two casts.
    busy->Acquire();
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        auto* caster = Tarvik::Cast<BossKind107>((*entries.Units)[i]);
        if (Fallen->Contains(caster))
            continue;
        const int32_t id = UnitIdOf(caster);
        if (PassCounter->ContainsKey(id))
        {
            ++(*PassCounter)[id];
        }
        else
        {
            PassCounter->Add(id, 1);
            CastAsync(caster, caster->Value, busy); // runs beside the rest of the pass
            // The running cast received its phase as an argument, so moving Value on here does not
            // change what it throws.
            caster->Value = NextPhase(caster);
        }
        // Unlike the first cast, a recast is awaited, and the casters after this one wait for it.
        if ((*PassCounter)[id] >= kRecastPasses)
            co_await RecastAsync(caster, busy);
    }
    // Emptied after the loop, so a fall costs the caster one pass of this step. The rebirth step's
    // list is a separate one and is not affected.
    Fallen->Clear();
    busy->Release();
    co_await busy->get_Notifier();
}

Tarvik::Task* PhaseCasterStep::RecastAsync(BossKind107* caster, LockCounter* busy)
{
    return Recast(caster, busy);
}

// The phase moves on only after the cast is over. With the count back at 0, five more passes are
// needed for the next one.
Tarvik::Async<> PhaseCasterStep::Recast(BossKind107* caster, LockCounter* busy)
{
    co_await CastAsync(caster, caster->Value, busy);
    caster->Value = NextPhase(caster);
    PassCounter->Set(UnitIdOf(caster), 0);
}

Tarvik::Task* PhaseCasterStep::CastAsync(BossKind107* caster, int32_t phase, LockCounter* busy)
{
    return Cast(caster, phase, busy);
}

// Gathers the targets and the caster's column once at the start, then throws in two waves of 900
// ms each, 1800 ms in total.
Tarvik::Async<> PhaseCasterStep::Cast(BossKind107* caster, int32_t phase, LockCounter* busy)
{
    const int32_t id = UnitIdOf(caster);
    const int32_t column = PositionOf(caster).m_X;
    auto* targets = Tarvik::New<Tarvik::List<BoardCell*>>();
    // A tag counts when it names this unit's id and lists the phase, so one cell can serve several
    // phases.
    for (auto& entry : *TaggedCells)
        if (entry.key->BigId == id && entry.key->Numbers->Contains(phase))
            targets->Add(entry.value);
    if (ElementView* view = ViewOf(caster))
        view->PlayAnimation(Tarvik::String::New("cast"), false, 1.0f);
    for (int32_t side = 0; side < 2; ++side)
    {
        for (BoardCell* cell : *targets)
        {
            // With the caster in column 4, a cell in column 3 belongs to the first wave and cells
            // in columns 4 and 5 to the second. Emptiness is tested at the throw, since the board
            // may change during the wait between the waves.
            if ((cell->Position.m_X < column) != (side == 0) || cell->get_IsEmpty())
                continue;
            ThrowAt(caster, cell);
            ApplyHex(id, cell->Element, HexLevel(caster));
        }
        // Taken once, before the first wait, and given back after the second, so the pass cannot
        // end in the middle of a cast.
        if (side == 0)
            busy->Acquire();
        co_await BoardDelay::Wait(kSideMs);
    }
    busy->Release();
}

// Victims are stored as elements, not cells, so a hex can be lifted even after its element has
// moved. An element hexed twice is listed twice.
void PhaseCasterStep::ApplyHex(int32_t casterId, ElementBase* target, int32_t level)
{
    auto* hex = Tarvik::New<OverlayKind2>();
    hex->set_Level(level);
    BoardElementBase* kept = AddOverlay(target, hex);
    Tarvik::List<ElementBase*>* victims = nullptr;
    if (!Victims->TryGetValue(casterId, victims))
    {
        victims = Tarvik::New<Tarvik::List<ElementBase*>>();
        Victims->Add(casterId, victims);
    }
    victims->Add(target);
    ElementPlacement::SpawnView(std::string(kOverlayPrefix) + kept->get_PrefabName()->ToUtf8(), {})
        ->ShowState("level", level);
}

// The signal carries only ids, so the caster is looked up in Units. One that is not there is
// ignored, and signals of other unit kinds are dropped first.
void PhaseCasterStep::OnUnitFallen(BossSignal* signal)
{
    BossSignal* fallen = Tarvik::Ref<BossSignal>(signal).operator->();
    if (fallen->UnitId != get_Kind())
        return;
    UnitElement* caster = nullptr;
    for (auto& entry : *Units)
        if (UnitIdOf(entry.key) == fallen->BigId)
        {
            caster = entry.key;
            break;
        }
    if (caster == nullptr)
        return;
    if (ElementView* view = ViewOf(caster))
        view->ShowState("fallen", 1);
    if (!Fallen->Contains(caster))
        Fallen->Add(caster);
    Tarvik::List<ElementBase*>* victims = nullptr;
    if (Victims->TryGetValue(fallen->BigId, victims))
        for (ElementBase* victim : *victims)
            for (int32_t i = 0; i < victim->Overlays->Count(); ++i)
                if ((*victim->Overlays)[i]->get_TypeId() == kHexKind)
                {
                    // The loop ends after this removal, because the later overlays shift down.
                    // Each listing of a victim thus lifts at most one hex.
                    victim->Overlays->RemoveAt(i);
                    // The overlay list was edited directly, so the change has to be marked by hand
                    // before the view is set up from the new state.
                    BoardCell::MarkBoardChanged();
                    if (ElementView* view = ViewOf(victim))
                        view->Setup(victim->GetState());
                    break;
                }
    Victims->Clear();
}

Tarvik::Task* PhaseCasterRebirthStep::Exit()
{
    if (Fallen->Count() == 0)
        return Tarvik::Task::get_CompletedTask();
    return Revive();
}

// For one caster this takes 300 ms to start, 1000 ms to rise and 1800 ms for the cast, 3100 ms in
// all. Several casters rise one after the other.
Tarvik::Async<> PhaseCasterRebirthStep::Revive()
{
    auto* busy = Tarvik::New<LockCounter>();
    busy->Acquire();
    co_await BoardDelay::Wait(kStartMs);
    auto* fallen = Tarvik::New<Tarvik::List<UnitElement*>>();
    // Works on a copy, because OnUnitFallen can add to Fallen during the waits below and would
    // disturb a loop over it.
    fallen->AddRange(Fallen);
    for (UnitElement* unit : *fallen)
    {
        auto* caster = Tarvik::Cast<BossKind107>(unit);
        // A caster that already had its second life is not raised again.
        if (caster->Reborn)
            continue;
        // Set ahead of RecastAsync, which casts the phase found in Value: the second life opens
        // with phase 2.
        caster->Value = 2;
        caster->Rebirth();
        ElementView* view = ViewOf(caster);
        if (view != nullptr)
        {
            view->ShowState("rebirth", 1);
            view->PlayAnimation(Tarvik::String::New("rebirth"), false, 1.0f);
        }
        co_await BoardDelay::Wait(kRiseMs);
        if (view != nullptr)
            view->ShowState("fallen", 0);
        co_await RecastAsync(caster, busy);
    }
    Fallen->Clear();
    // The step's own hold must go before the wait on the next line, or the counter would never run
    // empty.
    busy->Release();
    co_await busy->get_Notifier();
    co_await PhaseCasterStep::Exit();
}

TARVIK_REGISTER(PhaseCasterStep, kGameImage, "Game", "PhaseCasterStep")
{
    r.Field("TaggedCells", &PhaseCasterStep::TaggedCells);
    r.Field("PassCounter", &PhaseCasterStep::PassCounter);
    r.Field("Victims", &PhaseCasterStep::Victims);
    r.Field("Fallen", &PhaseCasterStep::Fallen);
    r.Method("ActAsync", &PhaseCasterStep::ActAsync);
    r.Method("OnUnitFallen", &PhaseCasterStep::OnUnitFallen);
}
TARVIK_REGISTER(PhaseCasterRebirthStep, kGameImage, "Game", "PhaseCasterRebirthStep") {}
