/*
 * Runs the turns of three throwing unit kinds, each as a coroutine over the units handed to
 * ActAsync. A turn picks a target from the unit's cell, shows the throw, waits for it to land and
 * only then changes the board, by placing a minion or adding an overlay. Throws are awaited one by
 * one, so one unit finishes before the next begins. The summoner and the status thrower keep their
 * counters per unit id across passes, and the summoner also remembers the minions it placed;
 * ResetKind empties these tables. The summoner's Exit works on what Act stored: it empties the
 * list of a beaten squad, and Act calls a new squad only when that list is empty.
 */
#include "game/board/steps/MinionSteps.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/Overlays.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/UnitStepSignals.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/meta/ElementPlacement.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

namespace
{
const char* const kFirstThrowSound = "unit_throw_a";
const char* const kSecondThrowSound = "unit_throw_b";
const char* const kSharedThrowSound = "unit_throw";
const char* const kHitEffect = "Board/Effects/StatusHit";

void Play(const char* sound, int32_t mode)
{
    GameAudioManager::PlaySound(Tarvik::String::New(sound), mode, 1.0f);
}
} // namespace

Tarvik::Task* MinionSpawnerStep::ActAsync(UnitPositions* units)
{
    return Act(units);
}

// Two throws of 300 ms run in sequence, so a unit that finds both targets takes 600 ms. The second
// target is picked after the first minion has been placed, so the choice is made on the changed
// board.
Tarvik::Async<> MinionSpawnerStep::Act(UnitPositions* units)
{
    UnitEntries entries(units);
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        auto* unit = Tarvik::Cast<BossKind100>((*entries.Units)[i]);
        // One roll per unit picks its opening sound; the shared throw sound is played again for
        // each target found.
        Play(BoardRandom::Range(1, 100) <= 50 ? kFirstThrowSound : kSecondThrowSound, 0);
        for (int32_t attempt = 0; attempt < kAttempts; ++attempt)
        {
            BoardCell* target = PickPlainTarget(board->GetCell((*entries.Positions)[i]));
            // A failed pick uses up the attempt: there is no retry, no sound and no wait, so the
            // unit may place fewer minions than kAttempts.
            if (target == nullptr)
                continue;
            Play(kSharedThrowSound, 3);
            ThrowAt(unit, target);
            co_await BoardDelay::Wait(kThrowMs);
            // The minion appears after the wait, when the thrown view has had its time to arrive,
            // and takes its tier from the unit.
            PlaceElement(2, unit->SpawnedTier, target);
        }
    }
}

// Both tables are created here. The default constructor leaves the pointers null, so a step built
// that way needs them set before it acts.
MinionSummonerStep::MinionSummonerStep(LevelData* board)
    : ElementKindStep(board), Squads(Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::List<ElementBase*>*>>()),
      Cooldown(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>())
{
}

void MinionSummonerStep::ResetKind()
{
    Squads->Clear();
    Cooldown->Clear();
}

// Writes the flag to the unit's model and mirrors it in the view. The model is updated even when
// the unit has no view.
void MinionSummonerStep::ShowSquad(UnitElement* unit, bool hasSquad)
{
    Tarvik::Cast<BossKind102>(unit)->HasSquad = hasSquad;
    if (ElementView* view = ViewOf(unit))
        view->ShowState("squad", hasSquad ? 1 : 0);
}

Tarvik::Task* MinionSummonerStep::ActAsync(UnitPositions* units)
{
    return Act(units);
}

// A new unit starts with a cooldown of 2, which is not below 1, so it summons at once and drops to
// 0. After the squad is gone the next pass only raises 0 to 1, and the pass after that summons
// again.
Tarvik::Async<> MinionSummonerStep::Act(UnitPositions* units)
{
    UnitEntries entries(units);
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        auto* unit = Tarvik::Cast<BossKind102>((*entries.Units)[i]);
        const int32_t id = UnitIdOf(unit);
        Tarvik::List<ElementBase*>* squad = nullptr;
        if (!Squads->TryGetValue(id, squad))
        {
            // The list goes into the table while still empty; minions added to it further down are
            // therefore seen by Exit through the same pointer.
            squad = Tarvik::New<Tarvik::List<ElementBase*>>();
            Squads->Add(id, squad);
        }
        if (!Cooldown->ContainsKey(id))
            Cooldown->Add(id, kFirstCooldown);
        ShowSquad(unit, squad->Count() != 0);
        // A squad still on record blocks the summon before the cooldown is touched, so the waiting
        // pass is counted only from the time the list is empty.
        if (squad->Count() != 0)
            continue;
        if ((*Cooldown)[id] < 1)
        {
            ++(*Cooldown)[id];
            continue;
        }
        (*Cooldown)[id] = 0;
        for (int32_t attempt = 0; attempt < kAttempts; ++attempt)
        {
            BoardCell* target = PickPlainTarget(board->GetCell((*entries.Positions)[i]));
            if (target == nullptr)
                continue;
            ThrowAt(unit, target);
            co_await BoardDelay::Wait(kThrowMs);
            // The placed element itself is remembered, not its cell, so the squad can be followed
            // wherever its minions go.
            squad->Add(PlaceElement(2, unit->SpawnedTier, target));
        }
        ShowSquad(unit, true);
    }
}

// Checks the units in Units against the squads stored by Act. A unit that has no list yet is
// skipped.
Tarvik::Task* MinionSummonerStep::Exit()
{
    for (auto& entry : *Units)
    {
        Tarvik::List<ElementBase*>* squad = nullptr;
        if (!Squads->TryGetValue(UnitIdOf(entry.key), squad))
            continue;
        bool standing = false;
        // One minion with health above 0 keeps the whole squad on record. An entry that is null or
        // no UnitElement counts as gone.
        for (ElementBase* minion : *squad)
            if (auto* alive = Tarvik::As<UnitElement>(minion); alive != nullptr && alive->get_Health() > 0)
                standing = true;
        if (standing)
            continue;
        squad->Clear();
        ShowSquad(entry.key, false);
    }
    return ElementKindStep::Exit();
}

StatusThrowerStep::StatusThrowerStep(LevelData* board)
    : ElementKindStep(board), Cooldown(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>())
{
}

void StatusThrowerStep::ResetKind()
{
    Cooldown->Clear();
}

Tarvik::Task* StatusThrowerStep::ActAsync(UnitPositions* units)
{
    return Act(units);
}

// The counter starts at 3, so the first pass acts and sets it to 0. The next two passes raise it
// to 1 and 2, and the one after acts again: passes 1, 4, 7 and so on.
Tarvik::Async<> StatusThrowerStep::Act(UnitPositions* units)
{
    UnitEntries entries(units);
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        auto* unit = Tarvik::Cast<BossKind103>((*entries.Units)[i]);
        const int32_t id = UnitIdOf(unit);
        if (!Cooldown->ContainsKey(id))
            Cooldown->Add(id, kFirstCooldown);
        if ((*Cooldown)[id] < 2)
        {
            ++(*Cooldown)[id];
            continue;
        }
        (*Cooldown)[id] = 0;
        unit->Casting = true;
        ElementView* view = ViewOf(unit);
        if (view != nullptr)
            view->ShowState("cast", unit->get_ExtraValue());
        // The cast state is held for 1200 ms before the release animation and its 600 ms. With
        // three targets at 360 ms each, a full turn takes 2880 ms.
        co_await BoardDelay::Wait(kCastMs);
        Play(kSharedThrowSound, 3);
        if (view != nullptr)
            view->PlayAnimation(Tarvik::String::New("release"), false, 1.0f);
        co_await BoardDelay::Wait(kReleaseMs);
        for (int32_t attempt = 0; attempt < kAttempts; ++attempt)
        {
            BoardCell* target = PickPlainTarget(board->GetCell((*entries.Positions)[i]));
            if (target == nullptr)
                continue;
            ThrowAt(unit, target);
            co_await BoardDelay::Wait(kThrowMs);
            ApplyStatus(unit, target);
        }
    }
}

// Called once the throw has landed. The overlay gets its colour and level before AddOverlay, so it
// is complete when it joins the element.
void StatusThrowerStep::ApplyStatus(UnitElement* unit, BoardCell* target)
{
    auto* thrower = Tarvik::Cast<BossKind103>(unit);
    const ZorvaEngine::Vector3 at{static_cast<float>(target->Position.m_X), static_cast<float>(target->Position.m_Y),
                                  0.0f};
    ElementPlacement::SpawnView(kHitEffect, at);
    auto* status = Tarvik::New<OverlayKind1>();
    status->set_ColorId(thrower->ColorId);
    status->set_Level(thrower->SpawnedTier);
    BoardElementBase* kept = AddOverlay(target->Element, status);
    // The view's prefab comes from the overlay AddOverlay returned, while the signal below carries
    // the type and uid of the one created here.
    ElementPlacement::SpawnView(std::string(kOverlayPrefix) + kept->get_PrefabName()->ToUtf8(), at);
    SignalBus->Fire(Tarvik::New<StatusEffectApplied>(target, status->get_TypeId(), status->get_Uid()));
}

TARVIK_REGISTER(MinionSpawnerStep, kGameImage, "Game", "MinionSpawnerStep")
{
    r.Method("ActAsync", &MinionSpawnerStep::ActAsync);
}
TARVIK_REGISTER(MinionSummonerStep, kGameImage, "Game", "MinionSummonerStep")
{
    r.Field("Squads", &MinionSummonerStep::Squads);
    r.Field("Cooldown", &MinionSummonerStep::Cooldown);
    r.Method("ActAsync", &MinionSummonerStep::ActAsync);
}
TARVIK_REGISTER(StatusThrowerStep, kGameImage, "Game", "StatusThrowerStep")
{
    r.Field("Cooldown", &StatusThrowerStep::Cooldown);
    r.Method("ActAsync", &StatusThrowerStep::ActAsync);
}
