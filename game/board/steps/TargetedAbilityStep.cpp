/*
 * Turns three signals, selection, pointer and activation, into marked cells, a preview and a
 * number of charges. A selection stores the ability and aims at a first cell, pointer messages
 * move the aim, and an activation loads the charges and clears the markers. RunChargedAsync later
 * spends one charge per call and runs the strike that a derived step supplies. The marked cells
 * live in the board's runtime, not in the step, so steps on the same board share them.
 */
#include "game/board/steps/TargetedAbilityStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Boosters.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/steps/AbilitySignals.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

namespace
{
constexpr const char* kConfirmSound = "ability_confirm";
constexpr const char* kMarkerFolder = "Markers";

// Up, left, down, right: the order in which the search grows.
constexpr ZorvaEngine::Vector2Int kNeighbours[] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
} // namespace

TargetedAbilityStep::TargetedAbilityStep(LevelData* grid) : Grid(grid)
{
    // The delegates are kept in fields so that CleanUp can unsubscribe the same objects that were
    // subscribed.
    m_OnSelection = Tarvik::Action<AbilitySelection*>::Create(this, &TargetedAbilityStep::OnSelection);
    m_OnActivated = Tarvik::Action<AbilityActivated*>::Create(this, &TargetedAbilityStep::OnActivated);
    m_OnPointer = Tarvik::Action<BoardPointer*>::Create(this, &TargetedAbilityStep::OnPointer);
    SignalBus->Subscribe<AbilitySelection>(m_OnSelection);
    SignalBus->Subscribe<AbilityActivated>(m_OnActivated);
    SignalBus->Subscribe<BoardPointer>(m_OnPointer);
}

void TargetedAbilityStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Grid = board;
    // A step outlives the level, so ability, aim and charges from the last board are dropped here.
    // The new Grid must be in place before a signal arrives, as the handlers read the runtime
    // through it.
    Ability = nullptr;
    Selected = false;
    Aimed = false;
    m_Charges = 0;
    SignalBus->Subscribe<AbilitySelection>(m_OnSelection);
    SignalBus->Subscribe<AbilityActivated>(m_OnActivated);
    SignalBus->Subscribe<BoardPointer>(m_OnPointer);
}

void TargetedAbilityStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<AbilitySelection>(m_OnSelection);
    SignalBus->Unsubscribe<AbilityActivated>(m_OnActivated);
    SignalBus->Unsubscribe<BoardPointer>(m_OnPointer);
}

BattleProgress* TargetedAbilityStep::Progress()
{
    return Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Grid)->get_Runtime()).operator->();
}

Tarvik::List<BoardCell*>* TargetedAbilityStep::MarkedCells()
{
    return Tarvik::Ref<Tarvik::List<BoardCell*>>(Progress()->MarkedCells).operator->();
}

// Handlers and derived steps work in stage-local positions, while cells and pointer messages carry
// board positions. Convert before calling ApplyAt, CanApplyAt or IsValidTarget.
ZorvaEngine::Vector2Int TargetedAbilityStep::PositionOf(BoardCell* cell)
{
    return Grid->ToStageLocal(cell);
}

// False while no ability has been selected. Free use also lifts the restriction that IsBlocked
// checks.
bool TargetedAbilityStep::get_FreeUse()
{
    return Ability != nullptr && Ability->get_InUse();
}

int32_t TargetedAbilityStep::get_Power()
{
    return Tarvik::Ref<Booster>(Ability)->get_Value();
}

Tarvik::Object* TargetedAbilityStep::BlockedReason()
{
    return Tarvik::New<AbilityReason>(Tarvik::String::New("ability_blocked"));
}

void TargetedAbilityStep::Preview(bool show, bool canApply, Tarvik::Object* detail)
{
    auto* preview = Tarvik::New<AbilityPreview>();
    preview->Show = show;
    preview->CanApply = canApply;
    preview->FreeUse = get_FreeUse();
    preview->Detail = detail;
    SignalBus->Fire(preview);
}

void TargetedAbilityStep::OnSelection(AbilitySelection* message)
{
    AbilitySelection* m = Tarvik::Ref<AbilitySelection>(message).operator->();
    if (Tarvik::Ref<Booster>(m->Ability)->get_Kind() != get_AbilityId())
        return;
    // While abilities are locked, a deselection is ignored as well, so Selected and the markers
    // stay as they were.
    if (Progress()->AbilitiesLocked)
        return;
    if (m->State == 0 || m->State == 1)
    {
        // Ability is kept on deselection, because OnActivated still reads its count.
        Selected = false;
        ClearPreview();
    }
    else if (m->State == 2)
    {
        Selected = true;
        ClearPreview();
        Ability = m->Ability;
    }
    // Runs for state 2, and also for a state not handled above if the ability was already
    // selected.
    if (Selected)
        OnSelected();
}

// Charges are loaded only when none are left. With a count of 2, the first activation gives 2
// charges; another one while 1 or 2 remain changes nothing, and neither refills nor adds.
void TargetedAbilityStep::OnActivated(AbilityActivated* message)
{
    Booster* record = Tarvik::Ref<AbilityActivated>(message)->Ability;
    if (record == nullptr || record->get_Kind() != get_AbilityId() || m_Charges >= 1)
        return;
    set_Charges(Tarvik::Ref<Booster>(Ability)->get_Count());
    ClearPreview();
}

// More than a question: when the answer is yes it also sends a preview that carries the blocked
// reason, so callers just return.
bool TargetedAbilityStep::IsBlocked()
{
    if (!Progress()->AbilitiesRestricted || get_FreeUse())
        return false;
    Preview(false, false, BlockedReason());
    return true;
}

// Aims at the cell in the centre of the stage, whether or not it is a good target; the preview
// then tells if the ability can be applied there.
void TargetedAbilityStep::OnSelected()
{
    if (IsBlocked())
        return;
    BoardCell* focus = Tarvik::Ref<BoardCell>(Grid->GetStageCenterCell()).operator->();
    const ZorvaEngine::Vector2Int position = Grid->ToStageLocal(focus->Position);
    ApplyAt(position);
    Preview(true, CanApplyAt(position), BlockReason(position));
}

// Searches outward from the centre in rings, one step up, left, down or right per pass, and takes
// the first valid cell in the order found. On an open stage the list grows from 1 to 5 to 13
// cells. Among cells in the same ring, the one reached first wins, so the order of kNeighbours
// decides ties.
void TargetedAbilityStep::SelectNearestTarget()
{
    if (IsBlocked())
        return;
    BoardCell* focus = Tarvik::Ref<BoardCell>(Grid->GetStageCenterCell()).operator->();
    const int32_t all = Grid->get_StageWidth() * Grid->get_StageHeight();
    BoardCell* target = nullptr;
    if (IsValidTarget(Grid->ToStageLocal(focus->Position)))
        target = focus;
    std::vector<BoardCell*> list{focus};
    while (target == nullptr)
    {
        // The size is fixed before the loop: cells added in this pass are not expanded until the
        // next one, which keeps the search ring by ring. It also shows afterwards whether the pass
        // found a new cell.
        const std::size_t n = list.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            const ZorvaEngine::Vector2Int at = Grid->ToStageLocal(list[i]);
            for (ZorvaEngine::Vector2Int step : kNeighbours)
            {
                BoardCell* next = Grid->GetCell(at + step);
                // Without the search for duplicates, neighbours would add each other again and the
                // list would keep growing.
                if (next != nullptr && std::find(list.begin(), list.end(), next) == list.end())
                    list.push_back(next);
            }
        }
        for (BoardCell* cell : list)
            if (IsValidCell(cell))
            {
                target = cell;
                break;
            }
        // A pass that reaches no new cell ends the search too: a stage with holes never fills the list.
        if (target == nullptr && (static_cast<int32_t>(n) == all || list.size() == n))
        {
            Preview(false, false, BlockReason(ZorvaEngine::Vector2Int(0, 0)));
            return;
        }
    }
    const ZorvaEngine::Vector2Int position = Grid->ToStageLocal(target->Position);
    // Here the preview is sent before ApplyAt, while OnSelected sends it after.
    Preview(true, CanApplyAt(position), BlockReason(position));
    ApplyAt(position);
}

bool TargetedAbilityStep::IsValidCell(BoardCell* cell)
{
    return cell != nullptr && IsValidTarget(PositionOf(cell));
}

void TargetedAbilityStep::OnPointer(BoardPointer* message)
{
    BoardPointer* m = Tarvik::Ref<BoardPointer>(message).operator->();
    if (!Selected)
        return;
    // Phase 1 ends the aim and phase 2 begins it; other phases leave it alone, so movement in
    // between keeps following the pointer.
    if (m->Phase == 1)
        Aimed = false;
    else if (m->Phase == 2)
        Aimed = true;
    const ZorvaEngine::Vector2Int position = Grid->ToStageLocal(m->Position);
    // The stage test comes first, so IsValidTarget is not asked about a position outside the
    // stage. When a test fails, the earlier markers stay in place.
    if (!Aimed || !Grid->IsInsideStage(position) || !IsValidTarget(position))
        return;
    ClearPreview();
    ApplyAt(position);
    Preview(false, CanApplyAt(position), nullptr);
    GameAudioManager::PlaySound(Tarvik::String::New(kConfirmSound), 0, 1.0f);
}

// Removes the markers of the shared list, whichever step put them there. The cells must be visited
// before the list is cleared, as nothing else here remembers them.
void TargetedAbilityStep::ClearPreview()
{
    Tarvik::List<BoardCell*>* marked = MarkedCells();
    for (BoardCell* cell : *marked)
        RemoveMarker(cell);
    marked->Clear();
}

void TargetedAbilityStep::RemoveMarker(BoardCell* cell)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    // Takes off only the first marker it meets. The return after Remove matters: the list being
    // walked has just changed.
    for (CellEffectBase* effect : *c->get_Effects())
        if (auto* marker = Tarvik::As<TargetMarker>(effect))
        {
            Tarvik::Ref<UnitView>(Grid->GetCellView<UnitView>(c->get_Id()))
                ->HideChild(Tarvik::String::New(std::string(kMarkerFolder) + "/" + marker->get_PrefabId()->ToUtf8()));
            c->get_Effects()->Remove(marker);
            BoardCell::MarkBoardChanged();
            return;
        }
}

// Puts the marker into the cell's effects and shows its view, lowered by the nudge. It does not
// add the cell to the marked list; callers must do that, or ClearPreview will not find the marker.
// The path has to be built as in RemoveMarker, otherwise the child would not be hidden again.
void TargetedAbilityStep::MarkCell(BoardCell* cell, TargetMarker* marker)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    c->get_Effects()->Add(marker);
    BoardCell::MarkBoardChanged();
    const float nudge = HitNudge(c);
    Tarvik::String* path = Tarvik::String::New(std::string(kMarkerFolder) + "/" +
                                               Tarvik::Ref<TargetMarker>(marker)->get_PrefabId()->ToUtf8());
    Tarvik::Ref<UnitView>(Grid->GetCellView<UnitView>(c->get_Id()))
        ->ShowChild(path, ZorvaEngine::Vector3(0.0f, -nudge, 0.0f));
}

// Clears first, so one cell is marked at a time. MarkNamedAt and MarkPattern only add, which lets
// a derived step mark several cells.
void TargetedAbilityStep::MarkAt(ZorvaEngine::Vector2Int position)
{
    ClearPreview();
    // GetCell with two numbers takes y before x: position (3, 5) is asked for as 5, 3.
    BoardCell* cell = Grid->GetCell(position.m_Y, position.m_X);
    MarkCell(cell, Tarvik::New<TargetMarker>());
    MarkedCells()->Add(cell);
}

void TargetedAbilityStep::MarkNamedAt(ZorvaEngine::Vector2Int position)
{
    BoardCell* cell = Grid->GetCell(position.m_Y, position.m_X);
    MarkCell(cell,
             Tarvik::New<TargetMarker>(Tarvik::String::New("TargetMarker" + std::to_string(get_AbilityId())), true));
    MarkedCells()->Add(cell);
}

void TargetedAbilityStep::MarkPattern(BoardCell* cell)
{
    MarkCell(cell,
             Tarvik::New<TargetMarker>(Tarvik::String::New("TargetMarker" + std::to_string(get_AbilityId())), false));
    MarkedCells()->Add(cell);
}

Tarvik::Async<> TargetedAbilityStep::UseCharge()
{
    // The charge is gone before AbilityUsed is fired, so listeners already see the lower count,
    // and the strike starts only after they have been told.
    set_Charges(m_Charges - 1);
    SignalBus->Fire(Tarvik::New<AbilityUsed>());
    co_await ExecuteAsync();
}

Tarvik::Task* TargetedAbilityStep::UseChargeAsync()
{
    return UseCharge();
}

Tarvik::Async<> TargetedAbilityStep::RunCharged()
{
    // Goes through the virtual call, so a derived step can replace how a charge is spent, as the
    // cell strike does.
    co_await UseChargeAsync();
}

Tarvik::Task* TargetedAbilityStep::RunChargedAsync()
{
    // With no charges the call completes at once. With 3 charges it takes three calls to use them
    // up, since each spends at most one.
    if (m_Charges <= 0)
        return Tarvik::Task::get_CompletedTask();
    return RunCharged();
}

TARVIK_REGISTER(TargetedAbilityStep, kGameImage, "Game", "TargetedAbilityStep")
{
    r.Field("Ability", &TargetedAbilityStep::Ability);
    r.Field("Grid", &TargetedAbilityStep::Grid);
    r.Field("Selected", &TargetedAbilityStep::Selected);
    r.Field("Aimed", &TargetedAbilityStep::Aimed);
    // The registered names are separate strings and differ from some members, as here, so renaming
    // a member does not change the name it is registered under.
    r.Field("Charges", &TargetedAbilityStep::m_Charges);
    r.Field("onSelection", &TargetedAbilityStep::m_OnSelection);
    r.Field("onActivated", &TargetedAbilityStep::m_OnActivated);
    r.Field("onPointer", &TargetedAbilityStep::m_OnPointer);
    r.Method("get_AbilityId", &TargetedAbilityStep::get_AbilityId);
    r.Method("OnSelection", &TargetedAbilityStep::OnSelection);
    r.Method("OnSelected", &TargetedAbilityStep::OnSelected);
    r.Method("OnActivated", &TargetedAbilityStep::OnActivated);
    r.Method("ExecuteAsync", &TargetedAbilityStep::ExecuteAsync);
    r.Method("UseChargeAsync", &TargetedAbilityStep::UseChargeAsync);
    r.Method("RunChargedAsync", &TargetedAbilityStep::RunChargedAsync);
    r.Method("ClearPreview", &TargetedAbilityStep::ClearPreview);
}
