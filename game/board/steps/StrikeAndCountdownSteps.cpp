/*
 * Runs two kinds of unit in the unit phase, one that launches line strikes and one that counts
 * passes and then hatches new units. Both get their units from the base step and work through them
 * one after another, awaiting each animation and delay. Their memory between passes is small: the
 * striker keeps a ready flag that a signal can clear, the spawner a count per unit id and a map of
 * tagged cells. SetUp has to run before the first pass, since it subscribes the cue and fills the
 * counts.
 */
#include "game/board/steps/StrikeAndCountdownSteps.h"

#include "game/board/model/BarricadePlacer.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/StageCensus.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/UnitStepSignals.h"
#include "game/meta/ElementPlacement.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

namespace
{
const char* const kLaunchEffect = "Board/Effects/StrikeLaunch";
const char* const kTrailEffect = "Board/Effects/StrikeTrail";
const char* const kHatchEffect = "Board/Effects/Hatch";
// Equal to the 200 ms that Launch waits, so the trail arrives as the strike is registered.
constexpr float kTrailSeconds = 0.2f;
constexpr float kFlySeconds = 0.567f;

ElementView* Effect(const char* path, ZorvaEngine::Vector3 at)
{
    return ElementPlacement::SpawnView(path, at);
}
} // namespace

void LineStrikeStep::SetUp()
{
    // The delegate is kept in a field because CleanUp must unsubscribe the same one. CleanUp
    // checks for null in case SetUp never ran.
    m_SkipCue = Tarvik::Action<>::Create(this, &LineStrikeStep::OnSkipCue);
    SignalBus->Subscribe<StrikeSkipCue>(m_SkipCue);
}

void LineStrikeStep::CleanUp()
{
    ElementKindStep::CleanUp();
    if (m_SkipCue != nullptr)
        SignalBus->Unsubscribe<StrikeSkipCue>(m_SkipCue);
}

// The shortcut holds only for a cell that belongs to this board, since the census counts no other.
// A null or foreign cell goes on to the base test. A refusal fires no signal.
bool LineStrikeStep::AcceptsCell(BoardCell* cell)
{
    // At a level's start every cell is asked: the board's census tells at once that none of them holds the
    // kind, which most boards do not, without asking each element.
    if (const UnitCensus* census = UnitCensus::Current(Board);
        census != nullptr && census->FirstOf(get_Kind()) == UnitCensus::kNone && cell != nullptr &&
        Board->GetCellChecked(cell->Position) == cell)
        return false;
    if (!ElementKindStep::AcceptsCell(cell))
        return false;
    SignalBus->Fire(Tarvik::New<LineStrikeUnitFound>());
    return true;
}

int32_t LineStrikeStep::FirstAcceptedAfter(LevelData* board, const UnitCensus* census,
                                           std::span<BoardCell* const> cells)
{
    // The cells before the census's first of the kind say no and announce nothing; that one is asked, so it
    // announces as the walk would. A census of another board, or a kind it does not count, leaves the walk.
    if (census == nullptr || board != Board)
        return kAskEachCell;
    // Three outcomes: no unit of the kind gives -1, an index from 1 up that lies inside the span
    // and is accepted is returned, and the rest falls back to asking cell by cell. An index of 0
    // also takes the fallback.
    const int32_t first = census->FirstOf(get_Kind());
    if (first == UnitCensus::kNone)
        return -1;
    if (first < 1 || static_cast<std::size_t>(first) >= cells.size() || !AcceptsCell(cells[first]))
        return kAskEachCell;
    return first;
}

Tarvik::Task* LineStrikeStep::ActAsync(UnitPositions* units)
{
    // A skip cue costs one pass only: the flag is set again here, so the following pass launches.
    // Several cues before one pass still skip just that pass.
    if (!Ready)
    {
        Ready = true;
        return Tarvik::Task::get_CompletedTask();
    }
    return Act(units);
}

Tarvik::Async<> LineStrikeStep::Act(UnitPositions* units)
{
    UnitEntries entries(units);
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        ElementView* view = ViewOf((*entries.Units)[i]);
        if (view != nullptr)
            view->PlayAnimation(Tarvik::String::New("launch"), false, 1.0f);
        // The waits run with or without a view. With three strikes placed, a unit takes 200 ms
        // plus 3 × 200 ms, 800 ms in all, before the next unit begins.
        co_await BoardDelay::Wait(kLaunchMs);
        for (int32_t launch = 0; launch < kLaunches; ++launch)
            co_await LaunchAsync(view);
    }
}

Tarvik::Task* LineStrikeStep::LaunchAsync(ElementView* view)
{
    return Launch(view);
}

Tarvik::Async<> LineStrikeStep::Launch(ElementView* view)
{
    // The place is chosen before any effect, because the trail needs its end point. Null ends this
    // launch at once, with no effect and no wait.
    Barricade* strike = BarricadePlacer::PlaceRandom(kStrikeMode, Board, nullptr);
    if (strike == nullptr)
        co_return;
    if (view != nullptr)
    {
        Effect(kLaunchEffect, view->get_Position());
        Effect(kTrailEffect, view->get_Position())
            ->MoveTo(nullptr, {static_cast<float>(strike->From.m_X), static_cast<float>(strike->From.m_Y)},
                     kTrailSeconds);
    }
    co_await BoardDelay::Wait(kLaunchMs);
    // Registered only after the wait, so the strike joins the board when its trail has landed.
    BarricadePlacer::Register(Board, strike);
}

CountdownSpawnerStep::CountdownSpawnerStep(LevelData* board)
    : ElementKindStep(board), Countdown(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()),
      TaggedCells(Tarvik::New<Tarvik::Dictionary<CellEffectKind102*, BoardCell*>>())
{
}

// Empties the two dictionaries and keeps the objects. FirstPass stays false until SetUp has filled
// them again.
void CountdownSpawnerStep::ResetKind()
{
    Countdown->Clear();
    TaggedCells->Clear();
    FirstPass = false;
}

void CountdownSpawnerStep::SetUp()
{
    // Most maps carry no phase tag: the census of their effects says so without the walk.
    if (EffectCensus::Of(Board).MayHold<CellEffectKind102>())
        MapPhaseTags(TaggedCells);
    // Starting at -1 makes the first counted pass show 0. A unit that is missing here starts from
    // 0 in Act and shows 1 on its first pass.
    for (auto& entry : *Units)
        Countdown->Set(UnitIdOf(entry.key), -1);
    FirstPass = true;
}

Tarvik::Task* CountdownSpawnerStep::ActAsync(UnitPositions* units)
{
    if (!Enabled)
        return Tarvik::Task::get_CompletedTask();
    int32_t hatched = 0;
    ForEachCell(
        [&hatched](BoardCell* cell)
        {
            if (cell->Element != nullptr && cell->Element->get_UnitId() == kHatched)
                ++hatched;
        });
    // Four hatched units still let the pass run, five stop it. The check is made once, before the
    // first unit acts, and a stopped pass does not advance the counts either.
    if (hatched > kMaxHatched)
        return Tarvik::Task::get_CompletedTask();
    return Act(units);
}

Tarvik::Async<> CountdownSpawnerStep::Act(UnitPositions* units)
{
    UnitEntries entries(units);
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        UnitElement* unit = (*entries.Units)[i];
        const int32_t id = UnitIdOf(unit);
        int32_t count = 0;
        Countdown->TryGetValue(id, count);
        const int32_t v = count + 1;
        Countdown->Set(id, v);
        // Only the first unit of the first pass comes here, as the flag drops at once. Its count
        // becomes 5, so the next pass makes it 6 and it hatches. The other units show 0, 1, 2, 3,
        // 4 and hatch on the sixth pass; after a hatch the count returns to 0 and the fifth pass
        // from then hatches again.
        if (FirstPass)
        {
            FirstPass = false;
            Countdown->Set(id, kHatchAt);
            continue;
        }
        ElementView* view = ViewOf(unit);
        if (v < kHatchAt)
        {
            if (view != nullptr)
                view->ShowState("count", v);
            continue;
        }
        SignalBus->Fire(Tarvik::New<CountdownSpawning>());
        co_await HatchAsync(unit, view);
        Countdown->Set(id, 0);
    }
}

Tarvik::Task* CountdownSpawnerStep::HatchAsync(UnitElement* unit, ElementView* view)
{
    return Hatch(unit, view);
}

// Plays one hatching from start to end, 567 + 600 + 600 = 1767 ms, also when there is no view or
// no free cell.
Tarvik::Async<> CountdownSpawnerStep::Hatch(UnitElement* unit, ElementView* view)
{
    const ZorvaEngine::Vector3 from = view != nullptr ? view->get_Position() : ZorvaEngine::Vector3{};
    if (view != nullptr)
        view->PlayAnimation(Tarvik::String::New("hatch"), false, 1.0f);
    co_await BoardDelay::Wait(kHatchMs);
    if (view != nullptr)
        view->PlayAnimation(Tarvik::String::New("hatching"), false, 1.0f);
    Effect(kHatchEffect, from);
    const int32_t id = UnitIdOf(unit);
    auto* candidates = Tarvik::New<Tarvik::List<BoardCell*>>();
    // A cell qualifies if its tag carries this unit's id and the number 0, and it does not already
    // hold a hatched unit. A cell with an element of another kind still qualifies.
    for (auto& entry : *TaggedCells)
        if (entry.key->BigId == id && entry.key->Numbers->Contains(0) &&
            (entry.value->Element == nullptr || entry.value->Element->get_UnitId() != kHatched))
            candidates->Add(entry.value);
    // Every tagged cell already holds a hatchling: nothing hatches and the count starts again.
    if (candidates->Count() != 0)
    {
        BoardCell* cell = (*candidates)[BoardRandom::Range(0, candidates->Count())];
        ElementBase* hatchling = PlaceElement(kHatched, Tarvik::Cast<BossKind112>(unit)->SpawnedTier, cell);
        if (ElementView* flyer = ViewOf(hatchling))
        {
            // The hatchling already stands on its cell in the model; only its view is put back at
            // the spawner and flown over. The flight of 0.567 s ends within the 600 ms wait that
            // follows.
            flyer->SetPosition(from);
            flyer->MoveTo(nullptr, {static_cast<float>(cell->Position.m_X), static_cast<float>(cell->Position.m_Y)},
                          kFlySeconds);
        }
    }
    co_await BoardDelay::Wait(kAfterMs);
    if (view != nullptr)
    {
        view->ShowState("count", 0);
        view->PlayAnimation(Tarvik::String::New("idle"), false, 1.0f);
    }
    co_await BoardDelay::Wait(kAfterMs);
    if (view != nullptr)
        view->PlayAnimation(Tarvik::String::New("after_hatch"), false, 1.0f);
}

TARVIK_REGISTER(LineStrikeStep, kGameImage, "Game", "LineStrikeStep")
{
    r.Field("Ready", &LineStrikeStep::Ready);
    r.Method("ActAsync", &LineStrikeStep::ActAsync);
    r.Method("OnSkipCue", &LineStrikeStep::OnSkipCue);
}
TARVIK_REGISTER(CountdownSpawnerStep, kGameImage, "Game", "CountdownSpawnerStep")
{
    r.Field("Countdown", &CountdownSpawnerStep::Countdown);
    r.Field("TaggedCells", &CountdownSpawnerStep::TaggedCells);
    r.Field("FirstPass", &CountdownSpawnerStep::FirstPass);
    r.Method("ActAsync", &CountdownSpawnerStep::ActAsync);
}
