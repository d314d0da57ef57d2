/*
 * Fills a charge meter from large matches and spends it on clearing one colour. The three steps
 * share the level's CbSettings: the queue step puts matched groups into Items, and the effect step
 * flies them to the meter, adds them up and empties the list. The colour sweep marks the pieces of
 * one colour in Selection, moves them to Sources when applied, which also sets the meter to zero,
 * and later turns Sources into an attack group. That group is flagged FromSpecial so that it does
 * not charge the meter, and Reserved makes the effect step discard charges until the sweep step is
 * entered again.
 */
#include "game/board/steps/PowerMeterSteps.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Boosters.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelProgress.h"
#include "game/board/model/Overlays.h"
#include "game/board/steps/AbilityDamage.h"
#include "game/board/steps/AbilitySignals.h"
#include "game/board/steps/BoardDelay.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <vector>

using namespace Game;

namespace
{
constexpr int32_t kChargeMs = 400;
constexpr int32_t kSweepMs = 100;
constexpr const char* kChargeKey = "Effects/MeterCharge";
constexpr const char* kSweepSound = "meter_sweep";
constexpr const char* kSweepChild = "SweepGlow";

CbSettings* MeterOf(LevelData* grid)
{
    return Tarvik::Ref<CbSettings>(Tarvik::Ref<LevelData>(grid)->CbData).operator->();
}

// Target check, colour marking and preview all go through this test, so they agree on which
// elements can be swept.
bool IsPiece(ElementBase* element)
{
    const int32_t kind = element->get_UnitId();
    return kind == 1 || kind == 9;
}

// Takes the values as they are at the call, so it has to follow the change it announces.
void FireMeter(Zorva::Kits::SignalBus* bus, CbSettings* meter)
{
    auto* changed = Tarvik::New<ChargeSignal>();
    changed->Max = meter->Max;
    changed->Value = meter->get_Value();
    bus->Fire(changed);
}
} // namespace

// A group of 3 adds nothing and a group of 4 is the smallest that charges. Groups made by the
// sweep are left out, or spending the meter would refill it.
Tarvik::Task* ChargeGroupQueueStep::Execute()
{
    CbSettings* meter = MeterOf(Grid);
    for (MatchGroup* group : *ProgressOf(Grid)->AttackGroups)
        if (group->get_Count() >= 4 && !group->FromSpecial)
        {
            auto* item = Tarvik::New<ChargeItem>(group->get_Count(), group->Tier);
            // The item shares the group's cell list rather than copying it; ChargeEffectStep later
            // reads the display points from it.
            item->Cells = group->Cells;
            meter->Items->Add(item);
        }
    return Tarvik::Task::get_CompletedTask();
}

// While the meter is reserved or the board runs in fast mode, queued charges are thrown away
// instead of kept, so they do not turn up in a later pass.
Tarvik::Task* ChargeEffectStep::Execute()
{
    CbSettings* meter = MeterOf(Grid);
    if (meter->Reserved != 0 || ProgressOf(Grid)->FastMode || meter->Items->Count() == 0)
    {
        meter->Items->Clear();
        return Tarvik::Task::get_CompletedTask();
    }
    return Charge();
}

// Sends one effect per cell towards the meter, waits 400 ms and only then raises the value, so the
// number does not run ahead of the flight.
Tarvik::Async<> ChargeEffectStep::Charge()
{
    CbSettings* meter = MeterOf(Grid);
    for (ChargeItem* item : *meter->Items)
        if (item->Cells != nullptr)
            for (BoardCell* cell : *item->Cells)
                AbilityDamage::ShowEffect(kChargeKey, BoardQuery::DisplayPoint(cell))->FlyToMeter(kFlightSeconds);
    co_await BoardDelay::WaitAgain(m_Delay, kChargeMs);
    // Comes before FireMeter, which reads the meter's value into the signal.
    meter->Accumulate();
    FireMeter(SignalBus, meter);
    auto* pulse = Tarvik::New<MeterPulse>();
    pulse->Strength = kFlightSeconds * 0.75f;
    SignalBus->Fire(pulse);
    // Emptied last; items left here would be shown again by the next charge.
    meter->Items->Clear();
}

// Announces the change after the base class has made it, so listeners meet a step that is already
// enabled. Disable keeps the same order.
void ChargeEffectStep::Enable()
{
    BoardStep::Enable();
    auto* toggled = Tarvik::New<ChargeStepToggled>();
    toggled->On = true;
    SignalBus->Fire(toggled);
}

void ChargeEffectStep::Disable()
{
    BoardStep::Disable();
    auto* toggled = Tarvik::New<ChargeStepToggled>();
    toggled->On = false;
    SignalBus->Fire(toggled);
}

// A GateCount of 5 is still too low; the step becomes available at 6.
bool ChargeEffectStep::get_IsAvailable()
{
    return ProgressOf(Grid)->GateCount > 5;
}

ColorSweepStep::ColorSweepStep(LevelData* grid)
    : TargetedAbilityStep(grid), Selection(Tarvik::New<Tarvik::List<BoardCell*>>())
{
    Ability = Tarvik::New<BoosterNone>(1);
}

// A selection from the last level would point at that level's cells, so it is dropped and the
// ability is created anew.
void ColorSweepStep::BeginLevel(LevelData* board)
{
    TargetedAbilityStep::BeginLevel(board);
    Selection->Clear();
    Ability = Tarvik::New<BoosterNone>(1);
}

CbSettings* ColorSweepStep::Meter()
{
    return MeterOf(Grid);
}

// The order of the tests matters: the cell must exist before it is asked for blocks, and must hold
// an element before that element's kind is read.
bool ColorSweepStep::IsValidTarget(ZorvaEngine::Vector2Int position)
{
    BoardCell* cell = Grid->GetCell(position);
    if (cell == nullptr || BoardQuery::IsBlocked(cell) || cell->get_IsEmpty() || !IsPiece(cell->Element))
        return false;
    // An overlay that keeps the piece out of matches locks it.
    return cell->Element->get_MatchClass() != 0;
}

// Marks the pieces that share the colour of the one at this position. The position must hold an
// element, as IsValidTarget demands and OnSelected ensures before calling.
void ColorSweepStep::ApplyAt(ZorvaEngine::Vector2Int position)
{
    const int32_t colour = Tarvik::Ref<ElementBase>(Tarvik::Ref<BoardCell>(Grid->GetCell(position))->Element)->ColorId;
    Tarvik::List<BoardCell*>* marked = MarkedCells();
    for (int32_t r = 0; r < Grid->get_StageHeight(); ++r)
        for (int32_t c = 0; c < Grid->get_StageWidth(); ++c)
        {
            BoardCell* cell = Grid->GetCell(r, c);
            if (cell == nullptr || cell->Element == nullptr)
                continue;
            ElementBase* element = cell->Element;
            if (element->ColorId != colour || !IsPiece(element))
                continue;
            // One overlay that blocks matching is enough to leave the piece out; other overlays do
            // not protect it.
            bool blocked = false;
            for (BoardElementBase* overlay : *element->Overlays)
                blocked = blocked || overlay->get_BlocksMatching();
            if (!blocked)
                marked->Add(cell);
        }
    // Row-major, so the group's first cell is the top-left one whatever the list held before.
    std::vector<BoardCell*> sorted;
    for (BoardCell* cell : *marked)
        sorted.push_back(cell);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](BoardCell* a, BoardCell* b) {
                         // Rows are compared first, then columns: the cells (3, 1), (0, 2) and (1,
                         // 1), given as x and y, come out as (1, 1), (3, 1), (0, 2).
                         return a->Position.m_Y != b->Position.m_Y ? a->Position.m_Y < b->Position.m_Y
                                                                   : a->Position.m_X < b->Position.m_X;
                     });
    marked->Clear();
    for (BoardCell* cell : sorted)
        marked->Add(cell);
    // Selection is a copy of its own, and it is what ExecuteAsync reads when the ability is
    // applied.
    Selection->Clear();
    for (BoardCell* cell : *marked)
        Selection->Add(cell);
}

// Previews the sweep on the first piece without overlays, searched row by row from the top. The
// signal is fired even when there is none, but then without Show and CanApply being set.
void ColorSweepStep::OnSelected()
{
    BoardCell* target = nullptr;
    // The inner break leaves only the row, so the outer condition has to test target as well.
    for (int32_t r = 0; r < Grid->get_StageHeight() && target == nullptr; ++r)
        for (int32_t c = 0; c < Grid->get_StageWidth(); ++c)
        {
            BoardCell* cell = Grid->GetCell(r, c);
            if (cell != nullptr && cell->Element != nullptr && IsPiece(cell->Element) &&
                cell->Element->Overlays->Count() == 0)
            {
                target = cell;
                break;
            }
        }
    auto* preview = Tarvik::New<AbilityPreview>();
    if (target != nullptr)
    {
        // ApplyAt looks cells up by stage-local position, so the cell's own Position is converted
        // first.
        ApplyAt(Grid->ToStageLocal(target->Position));
        preview->Show = true;
        preview->CanApply = true;
    }
    SignalBus->Fire(preview);
}

// Only books the sweep: the cells wait in Sources and the meter is emptied. The attack itself is
// built when RunChargedAsync runs.
Tarvik::Task* ColorSweepStep::ExecuteAsync()
{
    CbSettings* meter = Meter();
    for (BoardCell* cell : *Selection)
        meter->Sources->Add(cell);
    Selection->Clear();
    ResetMeter();
    GameAudioManager::PlaySound(Tarvik::String::New(kSweepSound), 0, 1.0f);
    return Tarvik::Task::get_CompletedTask();
}

void ColorSweepStep::ResetMeter()
{
    Meter()->set_Value(0.0f);
    FireMeter(SignalBus, Meter());
}

// Lifts the reservation made by Sweep, so matches can charge the meter again.
Tarvik::Task* ColorSweepStep::Enter()
{
    Meter()->Reserved = 0;
    return TargetedAbilityStep::Enter();
}

Tarvik::Task* ColorSweepStep::RunChargedAsync()
{
    return Sweep();
}

// The cell must still hold an element with a view. The overlay is added directly to the element's
// list, so the board has to be marked as changed by hand.
void ColorSweepStep::AnimateCell(BoardCell* cell)
{
    ElementBase* element = Tarvik::Ref<ElementBase>(Tarvik::Ref<BoardCell>(cell)->Element).operator->();
    element->Overlays->Add(Tarvik::New<SweepOverlay>(0));
    BoardCell::MarkBoardChanged();
    auto* view = Tarvik::Cast<UnitView>(
        Tarvik::Ref<Tarvik::Object>(Grid->GetElementView<Tarvik::Object>(element->get_Uid())).operator->());
    Grid->SetElementView(element->get_Uid(), view);
    view->ShowChild(Tarvik::String::New(kSweepChild), ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
}

// Turns the booked cells into one attack group after a glow of 100 ms. With nothing booked it ends
// after the base class has run, and the meter is not reserved.
Tarvik::Async<> ColorSweepStep::Sweep()
{
    co_await TargetedAbilityStep::RunChargedAsync();
    CbSettings* meter = Meter();
    if (meter->Sources->Count() == 0)
        co_return;
    // From here on ChargeEffectStep discards its queued items instead of adding them to the meter.
    meter->Reserved = 1;
    for (BoardCell* cell : *meter->Sources)
        AnimateCell(cell);
    co_await BoardDelay::Wait(kSweepMs);
    auto* group = Tarvik::New<MatchGroup>();
    // The cells are copied, so clearing Sources at the end does not empty the group.
    for (BoardCell* cell : *meter->Sources)
        group->Cells->Add(cell);
    // The sorting in ApplyAt makes this the top-left cell of the selection. Its colour is that of
    // the other marked pieces, but the tier and kind value are its own and stand for the whole
    // group.
    BoardCell* first = (*group->Cells)[0];
    ElementBase* element = Tarvik::Ref<ElementBase>(first->Element).operator->();
    group->Pivot = first;
    group->Tier = element->Tier;
    group->Colour = element->ColorId;
    group->Power = UnitColors::Power(element->ColorId);
    group->ElementTag = element->get_KindValue();
    // ChargeGroupQueueStep skips groups with this flag, however many cells they have.
    group->FromSpecial = true;
    ProgressOf(Grid)->AttackGroups->Add(group);
    // Without this the next sweep would add its cells to the old ones and strike these again.
    meter->Sources->Clear();
}

// Sets Grid for each new level, because Execute reaches both the meter and the attack groups
// through it.
void ChargeGroupQueueStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Grid = board;
}

void ChargeEffectStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Grid = board;
}

TARVIK_REGISTER(ChargeGroupQueueStep, kGameImage, "Game", "ChargeGroupQueueStep")
{
    r.Field("Grid", &ChargeGroupQueueStep::Grid);
}
TARVIK_REGISTER(ChargeEffectStep, kGameImage, "Game", "ChargeEffectStep")
{
    r.Field("Grid", &ChargeEffectStep::Grid);
    r.Method("get_IsAvailable", &ChargeEffectStep::get_IsAvailable);
}
TARVIK_REGISTER(ColorSweepStep, kGameImage, "Game", "ColorSweepStep")
{
    r.Field("Selection", &ColorSweepStep::Selection);
}
