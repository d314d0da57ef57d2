/*
 * Implements the handlers of the nine mission kinds: how each one sets its target, counts progress
 * and marks the board objects that belong to it. Start takes the target from the definition's
 * amount, a board scan or the level's spawn data, and then subscribes to the signals to count; a
 * counted signal adds one through SetCount. RemainingValueHandler and the remaining mode of
 * IdCountHandler use no signals and rescan the board in get_IsCompleted instead, so their progress
 * moves when that is called. Several Start methods add to the target already held, so Start is
 * meant to run once per handler.
 */
#include "game/meta/MissionKinds.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/UnitElement.h"
#include "game/meta/MissionDefinitions.h"
#include "game/util/GameImage.h"
#include "game/views/BoardElementBase.h"
#include "game/views/BoardViewRecords.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
constexpr int32_t kSpawnedKind = 4; // the moving elements the board spawns
constexpr int32_t kLimitedKind = 3; // the kind-3 elements of the limited spawn
constexpr int32_t kAmountKind = 10; // the elements carrying an amount
// Shown instead of a number by a RemainingValueHandler whose mission has Variant set.
constexpr const char* kNoRemainingText = "-";

// Raises on a null cell or a null element, so the cell has to be known to hold something, as it is
// inside ScanBoard.
ElementBase* ElementOf(BoardCell* cell)
{
    return Tarvik::Ref<ElementBase>(Tarvik::Ref<BoardCell>(cell)->Element).operator->();
}

// Sets the object's mission mark when it takes one.
void MarkIfMarkable(IDamageable* markable)
{
    if (markable != nullptr)
        markable->get_Verdict().Set(true);
}

// Marks are only added here, never cleared. When the notice doesn't concern the mission, the
// answer is the mark the object already has, which another handler or a scan may have set. The
// target must take a mark in either case, because IsMarked goes through Markable too.
bool MarkNotice(ElementNotice* notice, bool concerns)
{
    ElementNotice* n = Tarvik::Ref<ElementNotice>(notice).operator->();
    if (concerns)
        n->Markable()->get_Verdict().Set(true);
    return n->IsMarked();
}

// What is left of a counted element: its health.
int32_t RemainingValue(ElementBase* element)
{
    // An element without the damageable interface has nothing to count and gives 0.
    IDamageable* damageable = Tarvik::Ref<ElementBase>(element)->AsDamageable();
    return damageable != nullptr ? damageable->get_Health() : 0;
}
} // namespace

// ---- Kinds 1, 4 and 10 ----

IdCountHandler::IdCountHandler(LevelData* board, IdMission* mission) : TypedHandler(board, mission), m_Mission(mission)
{
    // An amount of 0 is kept as it is; it tells Start to take the target from the board.
    m_Target = Tarvik::Ref<IdMission>(mission)->Amount;
}

// Counts cells, not objects, since Check answers once per cell. Check also sets marks, so each
// recount marks matching objects that have appeared since the last one.
int32_t IdCountHandler::CountOnBoard()
{
    int32_t found = 0;
    ScanBoard([&](BoardCell* cell) { found += Check(cell) ? 1 : 0; });
    return found;
}

// The scan runs even when the amount is given, because Check marks the mission's objects as it
// goes.
void IdCountHandler::Start()
{
    SetCount(0);
    // Read before the scan because the visitor raises the target. With an amount of 0 and three
    // matching cells, asked stays 0 and the target reaches 3; testing the live target instead
    // would stop it at 1.
    const int32_t asked = get_Target();
    ScanBoard(
        [&](BoardCell* cell)
        {
            if (Check(cell) && asked == 0)
                set_Target(get_Target() + 1);
        });
    // In remaining mode SetCount(0) has already set the target through get_IsCompleted, which
    // recounts on each call. Without a subscription, signals leave Count at 0.
    if (m_Mission->RemainingMode)
        return;
    Subscribe();
}

// In remaining mode the question itself updates the handler: the target becomes the number of
// matching cells left and the text is sent again. With Count at 0, two cells left give "2" and
// false. The other mode only compares and changes nothing.
bool IdCountHandler::get_IsCompleted()
{
    if (!m_Mission->RemainingMode)
        return Count >= get_Target();
    set_Target(0);
    set_Target(CountOnBoard());
    RaiseProgress();
    return get_Target() == 0;
}

// The derived handler's Concerns decides whether the notice is about this mission; MarkNotice sets
// and reads the mark.
bool IdCountHandler::MarkIfTarget(ElementNotice* notice)
{
    return MarkNotice(notice, Concerns(notice));
}

void IdCountHandler::Dispose()
{
    TypedHandler::Dispose();
    Unsubscribe();
}

// The derived handlers pass on the id of each signal they receive, and this filter drops those of
// other missions.
void IdCountHandler::OnId(int32_t id)
{
    if (id == m_Mission->Id)
        SetCount(Count + 1);
}

// Both delegates are made once and kept, so Unsubscribe hands the bus the same objects that
// Subscribe did.
ElementCountHandler::ElementCountHandler(LevelData* board, IdMission* mission)
    : IdCountHandler(board, mission),
      m_Handler(Tarvik::Action<FlagSetSignal*>::Create(this, &ElementCountHandler::OnSignal)),
      m_Taken(Tarvik::Action<ElementKindSignal*>::Create(this, &ElementCountHandler::OnTaken))
{
}

// Marks the element only on a match, and a match without a damageable interface still counts.
bool ElementCountHandler::Check(BoardCell* cell)
{
    ElementBase* element = ElementOf(cell);
    const bool matches = element->get_UnitId() == m_Mission->Id;
    if (matches)
        MarkIfMarkable(element->AsDamageable());
    return matches;
}

bool ElementCountHandler::Concerns(ElementNotice* notice)
{
    return notice->Code == ElementNotice::kElement && ElementOf(notice->Cell)->get_UnitId() == m_Mission->Id;
}

// Units count when they fall, every other element when it is taken off the board.
void ElementCountHandler::Subscribe()
{
    Bus()->Subscribe<FlagSetSignal>(m_Handler);
    Bus()->Subscribe<ElementKindSignal>(m_Taken);
}

void ElementCountHandler::Unsubscribe()
{
    Bus()->Unsubscribe<FlagSetSignal>(m_Handler);
    Bus()->Unsubscribe<ElementKindSignal>(m_Taken);
}

void ElementCountHandler::OnSignal(FlagSetSignal* signal)
{
    // UnitId here and Kind in OnTaken are compared with the same mission Id, so both signals feed
    // one count.
    OnId(Tarvik::Ref<FlagSetSignal>(signal)->UnitId);
}

void ElementCountHandler::OnTaken(ElementKindSignal* signal)
{
    OnId(Tarvik::Ref<ElementKindSignal>(signal)->Kind);
}

SubItemCountHandler::SubItemCountHandler(LevelData* board, IdMission* mission)
    : IdCountHandler(board, mission),
      m_Handler(Tarvik::Action<OverlayBrokenSignal*>::Create(this, &SubItemCountHandler::OnSignal))
{
}

// The loop goes on after a match so that each matching overlay gets its mark. The cell still
// counts once: two matching overlays on one element add 1 to the target.
bool SubItemCountHandler::Check(BoardCell* cell)
{
    bool any = false;
    for (BoardElementBase* overlay : *Tarvik::Ref<Tarvik::List<BoardElementBase*>>(ElementOf(cell)->Overlays))
        if (Tarvik::Ref<BoardElementBase>(overlay)->get_TypeId() == m_Mission->Id)
        {
            MarkIfMarkable(dynamic_cast<IDamageable*>(overlay));
            any = true;
        }
    return any;
}

// The code is tested first, so the cast is tried only on overlay notices; other targets need not
// be a BoardElementBase.
bool SubItemCountHandler::Concerns(ElementNotice* notice)
{
    return notice->Code == ElementNotice::kSubItem &&
           Tarvik::Cast<BoardElementBase>(Tarvik::Ref<Tarvik::Object>(notice->Target).operator->())->get_TypeId() ==
               m_Mission->Id;
}

void SubItemCountHandler::Subscribe()
{
    Bus()->Subscribe<OverlayBrokenSignal>(m_Handler);
}

void SubItemCountHandler::Unsubscribe()
{
    Bus()->Unsubscribe<OverlayBrokenSignal>(m_Handler);
}

void SubItemCountHandler::OnSignal(OverlayBrokenSignal* signal)
{
    OnId(Tarvik::Ref<OverlayBrokenSignal>(signal)->TypeId);
}

CellItemCountHandler::CellItemCountHandler(LevelData* board, IdMission* mission)
    : IdCountHandler(board, mission),
      m_Handler(Tarvik::Action<EffectDestroyedSignal*>::Create(this, &CellItemCountHandler::OnSignal))
{
}

// Works like the overlay check but on the cell's own effects: all matches are marked, and the cell
// counts once.
bool CellItemCountHandler::Check(BoardCell* cell)
{
    bool any = false;
    for (CellEffectBase* effect : *Tarvik::Ref<Tarvik::List<CellEffectBase*>>(cell->get_Effects()))
        if (Tarvik::Ref<CellEffectBase>(effect)->get_TypeId() == m_Mission->Id)
        {
            MarkIfMarkable(effect->AsDamageable());
            any = true;
        }
    return any;
}

// As with overlays, the code test guards the cast, here to CellEffectBase.
bool CellItemCountHandler::Concerns(ElementNotice* notice)
{
    return notice->Code == ElementNotice::kCellItem &&
           Tarvik::Cast<CellEffectBase>(Tarvik::Ref<Tarvik::Object>(notice->Target).operator->())->get_TypeId() ==
               m_Mission->Id;
}

void CellItemCountHandler::Subscribe()
{
    Bus()->Subscribe<EffectDestroyedSignal>(m_Handler);
}

void CellItemCountHandler::Unsubscribe()
{
    Bus()->Unsubscribe<EffectDestroyedSignal>(m_Handler);
}

void CellItemCountHandler::OnSignal(EffectDestroyedSignal* signal)
{
    // The signal's Value is compared with the same mission Id that Check compares with an effect's
    // type id.
    OnId(Tarvik::Ref<EffectDestroyedSignal>(signal)->Value);
}

// ---- Kind 7 ----

AmountCollectHandler::AmountCollectHandler(LevelData* board, AmountCollectMission* mission)
    : TypedHandler(board, mission), m_Mission(mission),
      m_Handler(Tarvik::Action<ElementStruckSignal*>::Create(this, &AmountCollectHandler::OnSignal))
{
}

// Sets n to the carrier's health and answers whether its Value is the mission's Id. The mark is
// set before that comparison, so carriers of other ids are marked as well. n is cleared first so
// that the early returns leave it at 0.
bool AmountCollectHandler::Check(BoardCell* cell, int32_t& n)
{
    n = 0;
    if (Tarvik::Ref<BoardCell>(cell)->get_IsEmpty())
        return false;
    ElementBase* element = ElementOf(cell);
    if (element->get_UnitId() != kAmountKind)
        return false;
    // Cast insists on the class, so an element with this unit id but another type raises here.
    auto* carrier = Tarvik::Cast<ElementKind10>(element);
    n = carrier->get_Health();
    carrier->get_Verdict().Set(true);
    return carrier->Value == m_Mission->Id;
}

void AmountCollectHandler::Start()
{
    SetCount(0);
    ScanBoard(
        [&](BoardCell* cell)
        {
            int32_t n = 0;
            // The target is a sum of health, not a number of elements: matching carriers with 3
            // and 2 add 5. Carriers of another id add nothing.
            if (Check(cell, n))
                set_Target(get_Target() + n);
        });
    // Subscribing after the scan means the target is complete before the first strike is counted.
    Bus()->Subscribe<ElementStruckSignal>(m_Handler);
}

// Tests only the unit id, in line with Check, which marks carriers of any id.
bool AmountCollectHandler::MarkIfTarget(ElementNotice* notice)
{
    ElementNotice* n = Tarvik::Ref<ElementNotice>(notice).operator->();
    return MarkNotice(n, n->Code == ElementNotice::kElement && ElementOf(n->Cell)->get_UnitId() == kAmountKind);
}

void AmountCollectHandler::Dispose()
{
    TypedHandler::Dispose();
    Bus()->Unsubscribe<ElementStruckSignal>(m_Handler);
}

// Each strike on a carrier of the mission's Id adds one, matching a target measured in health.
void AmountCollectHandler::OnSignal(ElementStruckSignal* signal)
{
    if (Tarvik::Ref<ElementStruckSignal>(signal)->Value == m_Mission->Id)
        SetCount(Count + 1);
}

// ---- Kind 8 ----

RemainingValueHandler::RemainingValueHandler(LevelData* board, RemainingValueMission* mission)
    : TypedHandler(board, mission), m_Mission(mission)
{
    // The virtual call is sound here: the base part is finished, so it reaches this class's own
    // version.
    set_Target(Tarvik::Ref<RemainingValueMission>(mission)->Amount);
}

// With Variant set callers see 0, whatever TargetStore holds.
int32_t RemainingValueHandler::get_Target()
{
    return m_Mission->Variant ? 0 : TargetStore;
}

// Uses TargetStore directly. The variant case has to be handled first, as it shows a fixed sign
// instead of a number.
Tarvik::String* RemainingValueHandler::get_ProgressText()
{
    if (m_Mission->Variant)
        return Tarvik::String::New(kNoRemainingText);
    return Tarvik::String::New(std::to_string(TargetStore - Count));
}

// Only ElementKind8 elements count; others give 0. An element is marked while it has health left,
// and one at 0 is neither marked nor counted.
int32_t RemainingValueHandler::Value(BoardCell* cell)
{
    auto* counted = Tarvik::As<ElementKind8>(Tarvik::Ref<BoardCell>(cell)->Element);
    if (counted == nullptr)
        return 0;
    const int32_t value = RemainingValue(counted);
    if (value != 0)
        counted->get_Verdict().Set(true);
    return value;
}

// Makes no subscription. SetCount(0) runs get_IsCompleted for the first time, and later calls to
// it keep the progress current.
void RemainingValueHandler::Start()
{
    SetCount(0);
    const int32_t asked = get_Target();
    ScanBoard(
        [&](BoardCell* cell)
        {
            if (Value(cell) != 0 && asked == 0)
                set_Target(get_Target() + 1);
        });
}

// Adds up the health left in scope and makes the sum the new target before the progress notice
// goes out. Elements with 3 and 2 left give a target of 5 and false; the mission is complete once
// the sum is 0.
bool RemainingValueHandler::get_IsCompleted()
{
    int32_t sum = 0;
    ScanBoard([&](BoardCell* cell) { sum += Value(cell); });
    set_Target(sum);
    if (ProgressChanged != nullptr)
        ProgressChanged->Invoke(sum != 0 ? get_ProgressText() : Tarvik::String::New(""));
    return sum == 0;
}

bool RemainingValueHandler::MarkIfTarget(ElementNotice* notice)
{
    ElementNotice* n = Tarvik::Ref<ElementNotice>(notice).operator->();
    return MarkNotice(n, n->Code == ElementNotice::kElement && RemainingValue(ElementOf(n->Cell)) != 0);
}

// ---- Kind 5 ----

namespace
{
// The board's units: every unit element on the map, in map order, each its own mission target.
template <class F> void ForEachUnit(LevelData* board, F&& visit)
{
    // Covers the whole map whatever the mission's scope, so a visitor that cares about the stage
    // has to test the cell itself.
    const int32_t rows = board->get_RowCount();
    const int32_t columns = board->get_ColumnCount();
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            BoardCell* cell = board->GetCellAt(row, column);
            if (auto* unit = Tarvik::As<UnitElement>(Tarvik::Ref<BoardCell>(cell)->Element))
                visit(cell, unit);
        }
}
} // namespace

UnitCountHandler::UnitCountHandler(LevelData* board, UnitCountMission* mission)
    : TypedHandler(board, mission), m_Handler(Tarvik::Action<>::Create(this, &UnitCountHandler::OnSignal))
{
    m_Target = Tarvik::Ref<UnitCountMission>(mission)->Amount;
    Bus();
}

void UnitCountHandler::Start()
{
    SetCount(0);
    const int32_t asked = get_Target();
    LevelData* board = Tarvik::Ref<LevelData>(m_Board).operator->();
    // A given amount is used as it is. Only 0 asks for a count, so an amount of 3 stays 3 however
    // many units stand on the board.
    if (asked == 0)
    {
        const bool global = Definition->Global;
        int32_t units = 0;
        ForEachUnit(board,
                    [&](BoardCell* cell, UnitElement*)
                    {
                        // The walk isn't limited to the stage, so this test applies the Global
                        // flag. With five units on the map and two in the current stage, a stage
                        // mission gets a target of 2.
                        if (global || board->IsCellInCurrentStage(cell))
                            ++units;
                    });
        set_Target(get_Target() + units);
    }
    // Marking ignores the scope: units outside the current stage get the mark too, even when they
    // were left out of the target.
    ForEachUnit(board, [](BoardCell*, UnitElement* unit) { unit->get_Verdict().Set(true); });
    Bus()->Subscribe<FlagSetSignal>(m_Handler);
}

bool UnitCountHandler::MarkIfTarget(ElementNotice* notice)
{
    ElementNotice* n = Tarvik::Ref<ElementNotice>(notice).operator->();
    return MarkNotice(n, n->Code == ElementNotice::kUnit);
}

// The callbacks are cleared before the subscription goes, the same order as in the other handlers.
void UnitCountHandler::Dispose()
{
    TypedHandler::Dispose();
    Bus()->Unsubscribe<FlagSetSignal>(m_Handler);
}

// The delegate takes no argument, so each FlagSetSignal adds one whatever unit id it carries.
void UnitCountHandler::OnSignal()
{
    SetCount(Count + 1);
}

// ---- Kind 6 ----

SpawnTotalHandler::SpawnTotalHandler(LevelData* board, SpawnTotalMission* mission)
    : TypedHandler(board, mission), m_Handler(Tarvik::Action<>::Create(this, &SpawnTotalHandler::OnSignal))
{
}

// The target is the level's spawn total as it stands, replacing any earlier value. No SetCount(0)
// is made, so Start sends no progress text.
void SpawnTotalHandler::Start()
{
    set_Target(Tarvik::Ref<SpawnLimit>(Tarvik::Ref<LevelData>(m_Board)->ScoutData)->Total);
    Bus()->Subscribe<ExitStartedSignal>(m_Handler);
}

// Also moves the stage: before comparing the counts it centres the window on the row of the
// topmost spawned element. SetCount calls this after each signal, so the window follows the
// elements as they leave.
bool SpawnTotalHandler::get_IsCompleted()
{
    BoardCell* topmost = nullptr;
    WalkMap(
        [&](BoardCell* cell)
        {
            // A smaller m_Y is higher up: of elements at 7, 3 and 5 the one at 3 is taken. On a
            // tie the first one met stays. The empty test has to come first because WalkMap passes
            // empty cells, on which ElementOf would raise.
            if (!cell->get_IsEmpty() && ElementOf(cell)->get_UnitId() == kSpawnedKind &&
                (topmost == nullptr || cell->Position.m_Y < topmost->Position.m_Y))
                topmost = cell;
        });
    if (topmost != nullptr)
    {
        LevelData* board = m_Board;
        // The column of the present centre is kept, so the window is asked to move only up or
        // down.
        const int32_t column = Tarvik::Ref<BoardCell>(board->GetStageCenterCell())->Position.m_X;
        // Moved is set only when RecenterStage reports true, and is left alone otherwise.
        if (board->RecenterStage(ZorvaEngine::Vector2Int(column, topmost->Position.m_Y)))
            board->get_StageTracker()->Moved = true;
    }
    return Count >= get_Target();
}

// This kind has no board objects of its own to mark, so it only reports a mark that is already
// there.
bool SpawnTotalHandler::MarkIfTarget(ElementNotice* notice)
{
    return MarkNotice(notice, false);
}

void SpawnTotalHandler::Dispose()
{
    TypedHandler::Dispose();
    Bus()->Unsubscribe<ExitStartedSignal>(m_Handler);
}

void SpawnTotalHandler::OnSignal()
{
    SetCount(Count + 1);
}

// ---- Kind 9 ----

LimitedSpawnHandler::LimitedSpawnHandler(LevelData* board, LimitedSpawnMission* mission)
    : TypedHandler(board, mission),
      m_Handler(Tarvik::Action<FlagSetSignal*>::Create(this, &LimitedSpawnHandler::OnSignal))
{
}

// The target covers the elements still to come and those already on the map. With a Total of 4 and
// two kind-3 elements present, Limit becomes 6 and 6 is added to the target.
void LimitedSpawnHandler::Start()
{
    RamSettings* settings = Tarvik::Ref<RamSettings>(Tarvik::Ref<LevelData>(m_Board)->RamData).operator->();
    // Limit is set afresh from Total before the walk adds to it. The settings object belongs to
    // the level, so the new Limit is visible beyond this handler.
    settings->Limit = settings->Total;
    WalkMap(
        [&](BoardCell* cell)
        {
            if (cell->get_IsEmpty())
                return;
            ElementBase* element = ElementOf(cell);
            if (element->get_UnitId() != kLimitedKind)
                return;
            Tarvik::Cast<UnitElement>(element)->get_Verdict().Set(true);
            ++settings->Limit;
        });
    set_Target(get_Target() + settings->Limit);
    Bus()->Subscribe<FlagSetSignal>(m_Handler);
}

bool LimitedSpawnHandler::MarkIfTarget(ElementNotice* notice)
{
    ElementNotice* n = Tarvik::Ref<ElementNotice>(notice).operator->();
    return MarkNotice(n, n->Code == ElementNotice::kElement && ElementOf(n->Cell)->get_UnitId() == kLimitedKind);
}

void LimitedSpawnHandler::Dispose()
{
    TypedHandler::Dispose();
    Bus()->Unsubscribe<FlagSetSignal>(m_Handler);
}

// FlagSetSignal is raised for other unit ids too, so only those of the limited kind count.
void LimitedSpawnHandler::OnSignal(FlagSetSignal* signal)
{
    if (Tarvik::Ref<FlagSetSignal>(signal)->UnitId == kLimitedKind)
        SetCount(Count + 1);
}

// ---- Kind 2 ----

SpawnClearHandler::SpawnClearHandler(LevelData* board, SpawnClearMission* mission)
    : TypedHandler(board, mission), m_Handler(Tarvik::Action<>::Create(this, &SpawnClearHandler::OnSignal))
{
}

// Only a global mission gets a target here; a stage mission is judged by what its window holds. A
// Total of 10 with three moving elements on the map makes Remaining 13, which is added to the
// target.
void SpawnClearHandler::Start()
{
    if (Definition->Global)
    {
        SpawnLimit* quota = Tarvik::Ref<SpawnLimit>(Tarvik::Ref<LevelData>(m_Board)->ScoutData).operator->();
        // Starts from Total so that an old Remaining doesn't carry over. The value lives in the
        // level's own spawn data, not in the handler.
        quota->Remaining = quota->Total;
        WalkMap(
            [&](BoardCell* cell)
            {
                if (Tarvik::As<MovingElement>(cell->Element) != nullptr)
                    ++quota->Remaining;
            });
        set_Target(get_Target() + quota->Remaining);
    }
    Bus()->Subscribe<ExitStartedSignal>(m_Handler);
}

// A global mission compares counts. A stage mission ignores Count and is complete when no spawned
// element is left in the window, so its answer can change back when one enters.
bool SpawnClearHandler::get_IsCompleted()
{
    if (Definition->Global)
        return Count >= get_Target();
    bool clear = true;
    ScanBoard(
        [&](BoardCell* cell)
        {
            // ScanBoard can't be stopped, so testing clear first skips the element lookup once one
            // has been found.
            if (clear && ElementOf(cell)->get_UnitId() == kSpawnedKind)
                clear = false;
        });
    return clear;
}

void SpawnClearHandler::Dispose()
{
    TypedHandler::Dispose();
    Bus()->Unsubscribe<ExitStartedSignal>(m_Handler);
}

// Counts in both scopes. For a stage mission the number doesn't decide completion, but going
// through SetCount has the window checked at each exit.
void SpawnClearHandler::OnSignal()
{
    SetCount(Count + 1);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(IdCountHandler, kGameImage, "Game", "IdCountHandler")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
}
TARVIK_REGISTER(ElementCountHandler, kGameImage, "Game", "ElementCountHandler") {}
TARVIK_REGISTER(SubItemCountHandler, kGameImage, "Game", "SubItemCountHandler") {}
TARVIK_REGISTER(CellItemCountHandler, kGameImage, "Game", "CellItemCountHandler") {}
TARVIK_REGISTER(AmountCollectHandler, kGameImage, "Game", "AmountCollectHandler") {}
TARVIK_REGISTER(RemainingValueHandler, kGameImage, "Game", "RemainingValueHandler")
{
    // Registers the raw stored target, which get_Target hides while Variant is set.
    r.Field("TargetStore", &RemainingValueHandler::TargetStore);
}
TARVIK_REGISTER(UnitCountHandler, kGameImage, "Game", "UnitCountHandler") {}
TARVIK_REGISTER(SpawnTotalHandler, kGameImage, "Game", "SpawnTotalHandler") {}
TARVIK_REGISTER(LimitedSpawnHandler, kGameImage, "Game", "LimitedSpawnHandler") {}
TARVIK_REGISTER(SpawnClearHandler, kGameImage, "Game", "SpawnClearHandler") {}
