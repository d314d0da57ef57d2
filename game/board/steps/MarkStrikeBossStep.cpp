/*
 * Drives one boss through repeating passes picked by a single counter: cells are marked, struck
 * one pass later and cleared two passes after that. Markers maps what stands on the board to its
 * position, while the boss's Parts list holds the same objects as its remaining health, so a
 * change to one usually needs a change to the other. Withdraw and Strike work on a copy of
 * Markers, because the destruction handler may remove entries while they wait. That handler also
 * decides the boss's defeat.
 */
#include "game/board/steps/MarkStrikeBossStep.h"

#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/LevelData.h"
#include "game/board/steps/BoardDelay.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

namespace
{
constexpr int32_t kMarkerA = 105;
constexpr int32_t kMarkerB = 106;
constexpr int32_t kDroppedUnit = 3;

bool IsMarker(int32_t kind)
{
    return kind == kMarkerA || kind == kMarkerB;
}

// Null passes through as null, which Mark takes to mean that the boss has no pattern.
Tarvik::List<ZorvaEngine::Vector2Int>* AsPattern(Tarvik::Object* entry)
{
    return entry != nullptr ? Tarvik::Cast<Tarvik::List<ZorvaEngine::Vector2Int>>(entry) : nullptr;
}
} // namespace

MarkStrikeBossStep::MarkStrikeBossStep(LevelData* board) : ElementKindStep(board), Markers(Tarvik::New<UnitPositions>())
{
}

void MarkStrikeBossStep::ResetKind()
{
    // The counter restarts together with the markers, so the first marking of a new level again
    // falls on its third pass.
    Markers->Clear();
    PassCount = 0;
}

void MarkStrikeBossStep::SetUp()
{
    // The delegate is kept in a field so that CleanUp can hand the bus the same object.
    m_Destroyed = Tarvik::Action<FlagSetSignal*>::Create(this, &MarkStrikeBossStep::OnElementDestroyed);
    SignalBus->Subscribe<FlagSetSignal>(m_Destroyed);
}

void MarkStrikeBossStep::CleanUp()
{
    ElementKindStep::CleanUp();
    // Null as long as SetUp has not run.
    if (m_Destroyed != nullptr)
        SignalBus->Unsubscribe<FlagSetSignal>(m_Destroyed);
}

void MarkStrikeBossStep::ShowArmed(BossKind104* boss, bool armed)
{
    // Written even when the boss has no health left; ActAsync reads it back on every third pass to
    // choose between marking and withdrawing.
    boss->SetPartsDefeated(armed ? 1 : 0);
    if (boss->get_Health() == 0)
        return;
    if (ElementView* view = ViewOf(boss))
    {
        view->ShowState("armed", armed ? 1 : 0);
        GameAudioManager::PlaySound(Tarvik::String::New(armed ? "boss_armed" : "boss_disarmed"), 0, 1.0f);
        // A ratio of 0.5 is sent as 500; the cast drops anything finer than a thousandth.
        view->ShowState("health_permille", static_cast<int32_t>(boss->get_HealthRatio() * 1000.0f));
        view->ShowState("health_bar", armed ? 0 : 1);
    }
}

// Expects at least one unit and drives the first. Pass 1 has remainder 1 but no markers, so
// nothing happens; pass 3 marks and arms, pass 4 strikes, pass 6 finds the boss armed and
// withdraws, and pass 7 is idle again because the markers are gone.
Tarvik::Task* MarkStrikeBossStep::ActAsync(UnitPositions* units)
{
    UnitEntries entries(units);
    auto* boss = Tarvik::Cast<BossKind104>((*entries.Units)[0]);
    const int32_t c = ++PassCount;
    const bool armed = boss->PartsDefeated != 0;
    if (c % 3 == 0)
        return armed ? Withdraw(boss) : Mark(boss);
    if (c % 3 == 1 && Markers->Count() != 0)
        return Strike(boss);
    return Tarvik::Task::get_CompletedTask();
}

Tarvik::Async<> MarkStrikeBossStep::Withdraw(BossKind104* boss)
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    UnitEntries markers(Markers);
    for (int32_t i = 0; i < markers.Count(); ++i)
    {
        if (!IsMarker((*markers.Units)[i]->get_UnitId()))
            continue;
        BoardCell* cell = Tarvik::Ref<BoardCell>(board->GetCell((*markers.Positions)[i])).operator->();
        if (ElementView* view = ViewOf(cell->Element))
        {
            view->PlayAnimation(Tarvik::String::New("flash"), false, 1.0f);
            GameAudioManager::PlaySound(Tarvik::String::New("marker_flash"), 0, 1.0f);
        }
    }
    co_await BoardDelay::Wait(kFlashMs);
    for (int32_t i = 0; i < markers.Count(); ++i)
    {
        BoardCell* cell = Tarvik::Ref<BoardCell>(board->GetCell((*markers.Positions)[i])).operator->();
        // The positions come from the copy taken before the flash, so the cell may have been
        // emptied during the wait.
        if (cell->Element == nullptr)
            continue;
        if (ElementView* view = ViewOf(cell->Element))
            view->Detach();
        cell->SetElement(nullptr);
    }
    Markers->Clear();
    // Disarming makes the next third pass mark again. The Parts list is left as it is, so the
    // health left on these markers carries over to the next marking.
    ShowArmed(boss, false);
    co_await BoardDelay::Wait(kWindUpMs);
    ChooseNext(1);
}

Tarvik::Async<> MarkStrikeBossStep::Mark(BossKind104* boss)
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    Tarvik::List<ZorvaEngine::Vector2Int>* pattern = AsPattern(boss->NextCycleEntry());
    if (pattern == nullptr)
    {
        // A boss without patterns has nothing to mark.
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New("Boss " + std::to_string(boss->BigId) + " has no patterns"));
        // The boss stays disarmed and no marker is added, so the next third pass asks for a
        // pattern again.
        co_return;
    }
    // The last argument is one over the wait in seconds, about 1.2 for 833 ms, so it follows
    // kWindUpMs when that changes.
    if (ElementView* view = ViewOf(boss))
        view->PlayAnimation(Tarvik::String::New("windup"), false, 1.0f / (kWindUpMs / 1000.0f));
    co_await BoardDelay::Wait(kWindUpMs);
    Tarvik::List<UnitElement*>* slots = boss->Parts;
    for (int32_t i = 0; i < slots->Count(); ++i)
    {
        // A pattern shorter than the boss's parts leaves the rest unmarked.
        if (i >= pattern->Count())
        {
            ZorvaEngine::Debug::LogWarning(Tarvik::String::New("Boss pattern has " + std::to_string(pattern->Count()) +
                                                               " cells for " + std::to_string(slots->Count()) +
                                                               " markers; the rest stay unmarked"));
            break;
        }
        const ZorvaEngine::Vector2Int at = (*pattern)[i];
        UnitElement* slot = (*slots)[i];
        // Slots 0 and 1 get the kind that strikes, later ones the kind that only stands. Since
        // fallen parts leave the list, a part from slot 2 can move up and become a striking marker
        // in the next cycle.
        auto* marker = Tarvik::Cast<UnitElement>(PlaceElement(i < 2 ? kMarkerA : kMarkerB, 1, board->GetCell(at)));
        // The new marker takes over the slot with its current health, so damage dealt in an
        // earlier cycle is not healed by marking again.
        marker->SetMaxHealth(slot->get_MaxHealth());
        marker->set_Health(slot->get_Health());
        (*slots)[i] = marker;
        Markers->Set(marker, at);
        if (ElementView* view = ViewOf(marker))
            view->ShowState(i < 2 ? "marker_a" : "marker_b", marker->get_Health());
    }
    // Arming waits until the markers stand.
    co_await BoardDelay::Wait(kArmMs);
    ShowArmed(boss, true);
}

Tarvik::Async<> MarkStrikeBossStep::Strike(BossKind104* boss)
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    UnitEntries markers(Markers);
    for (int32_t i = 0; i < markers.Count(); ++i)
        if ((*markers.Units)[i]->get_UnitId() == kMarkerA)
            if (ElementView* view = ViewOf((*markers.Units)[i]))
                view->PlayAnimation(Tarvik::String::New("strike"), false, 1.0f / (kStrikeMs / 1000.0f));
    co_await BoardDelay::Wait(kStrikeMs);
    for (int32_t i = 0; i < markers.Count(); ++i)
    {
        if ((*markers.Units)[i]->get_UnitId() != kMarkerA)
            continue;
        const ZorvaEngine::Vector2Int at = (*markers.Positions)[i];
        // The row below the top one of the map holds nothing to drop into.
        BoardCell* below = board->GetCellChecked({at.m_X, at.m_Y - 1});
        // A marker at (4, 5) drops into (4, 4). Where there is no such cell, or it is blocked,
        // this marker drops nothing and the others go on.
        if (below == nullptr || BoardQuery::IsBlocked(below))
            continue;
        if (!below->get_IsEmpty())
        {
            const int32_t kind = below->Element->get_UnitId();
            // An occupied cell is overwritten only when it holds an unmarked element of kind 1 or
            // 8.
            if ((kind != 1 && kind != 8) || below->Element->IsMarked)
                continue;
            // The old view is taken off the board by its element's Uid, so this must come before
            // the new element replaces the old one.
            if (auto* view = ViewOf(below->Element))
            {
                board->RemoveElementView(below->Element->get_Uid());
                ViewRegistry::Register(view);
            }
        }
        auto* dropped = Tarvik::Cast<ElementKind3>(PlaceElement(kDroppedUnit, boss->SpawnerTier, below));
        dropped->SpawnedTier = boss->SpawnedTier;
        dropped->SpawnedUnit = boss->SpawnedUnit;
    }
}

// The signal only tells that some marker fell; which ones is found by scanning the health of all
// slots.
void MarkStrikeBossStep::OnElementDestroyed(FlagSetSignal* signal)
{
    if (!IsMarker(Tarvik::Ref<FlagSetSignal>(signal)->UnitId) || Units->Count() == 0)
        return;
    UnitEntries entries(Units);
    auto* boss = Tarvik::Cast<BossKind104>((*entries.Units)[0]);
    Tarvik::List<UnitElement*>* slots = boss->Parts;
    for (int32_t i = 0; i < slots->Count();)
    {
        if ((*slots)[i]->get_Health() > 0)
        {
            ++i;
            continue;
        }
        // Removal moves the next slot to index i, so i must not advance here.
        slots->RemoveAt(i);
        if (!boss->CheckDefeated())
            continue;
        // With health at 0, a later ShowArmed still writes the flag but returns before it touches
        // the view or plays a sound.
        boss->set_Health(0);
        LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
        Tarvik::Ref<BoardCell>(board->GetCell((*entries.Positions)[0]))->SetElement(nullptr);
        if (ElementView* view = ViewOf(boss))
        {
            board->RemoveElementView(boss->get_Uid());
            ViewRegistry::Register(view);
        }
        ChooseNext(2);
    }
    // Fallen markers are gathered first, because removing entries while walking the dictionary
    // would disturb the walk. Once removed, they no longer take part in a strike.
    auto* fallen = Tarvik::New<Tarvik::List<UnitElement*>>();
    for (auto& entry : *Markers)
        if (entry.key->get_Health() <= 0)
            fallen->Add(entry.key);
    for (UnitElement* marker : *fallen)
        Markers->Remove(marker);
}

TARVIK_REGISTER(MarkStrikeBossStep, kGameImage, "Game", "MarkStrikeBossStep")
{
    r.Field("Markers", &MarkStrikeBossStep::Markers);
    r.Field("PassCount", &MarkStrikeBossStep::PassCount);
    r.Method("ActAsync", &MarkStrikeBossStep::ActAsync);
    r.Method("OnElementDestroyed", &MarkStrikeBossStep::OnElementDestroyed);
}
