#pragma once
// The base of the steps that carry out the player's abilities, one ability kind per class. Besides its place
// in the state table, a step listens on the board's signal bus for the selection of its ability (it then
// previews the cells it would act on with target markers and the move's marked-cell list), for pointer input
// that aims it at a cell, and for the activation that the relay step publishes on confirmation, which gives
// it its charges. When its state runs it spends one charge and runs the ability's effect (Execute).

#include "game/board/steps/BoardStep.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <algorithm>
#include <cstdint>

namespace Game
{
class AbilityActivated;
class AbilityPreview;
class AbilitySelection;
class BattleProgress;
class Booster;
class BoardPointer;
class LevelData;
class TargetMarker;

class TargetedAbilityStep : public BoardStep
{
    TARVIK_CLASS(TargetedAbilityStep, BoardStep)

public:
    TargetedAbilityStep() = default;
    // Keeps the grid and subscribes to selection, activation and pointer input; CleanUp unsubscribes.
    explicit TargetedAbilityStep(LevelData* grid);
    // The grid, no ability, selection, aim or charge, and the three subscriptions again.
    void BeginLevel(LevelData* board) override;

    int32_t get_Charges() const { return m_Charges; }
    // Never below 0.
    void set_Charges(int32_t value) { m_Charges = std::max<int32_t>(value, 0); }
    bool get_HasCharges() const { return m_Charges > 0; }

    virtual int32_t get_AbilityId() = 0;
    virtual void OnSelection(AbilitySelection* message);
    // Applies at the focus cell and previews it.
    virtual void OnSelected();
    virtual void ApplyAt(ZorvaEngine::Vector2Int position) { MarkAt(position); }
    virtual float HitNudge(BoardCell* /*cell*/) { return 0.0f; }
    virtual bool IsValidTarget(ZorvaEngine::Vector2Int /*position*/) { return true; }
    virtual bool CanApplyAt(ZorvaEngine::Vector2Int /*position*/) { return true; }
    virtual Tarvik::Object* BlockReason(ZorvaEngine::Vector2Int position) = 0;
    // For this ability with no charge left: the charges of the selected record, and the preview cleared.
    virtual void OnActivated(AbilityActivated* message);
    virtual Tarvik::Task* ExecuteAsync() = 0;
    // Spends a charge (not below 0), announces it and runs the effect.
    virtual Tarvik::Task* UseChargeAsync();
    // Uses a charge when one is left, else completes at once. The state's execute phase.
    virtual Tarvik::Task* RunChargedAsync();
    Tarvik::Task* Execute() override { return RunChargedAsync(); }
    void CleanUp() override;

    void OnPointer(BoardPointer* message);
    // Removes the marker of every marked cell and empties the move's marked list.
    void ClearPreview();
    void RemoveMarker(BoardCell* cell);
    void MarkCell(BoardCell* cell, TargetMarker* marker);
    // The cell at the stage position, marked plainly (after clearing the preview) or with the named marker.
    void MarkAt(ZorvaEngine::Vector2Int position);
    void MarkNamedAt(ZorvaEngine::Vector2Int position);
    // Marks the cell with the named marker as a pattern's member and adds it to the marked list.
    void MarkPattern(BoardCell* cell);
    bool IsValidCell(BoardCell* cell);
    // Only abilities of free use pass a restricted board; a blocked one is previewed hidden with the reason.
    bool IsBlocked();
    // The selection rule of abilities that look for the target nearest to the focus cell.
    void SelectNearestTarget();
    void Preview(bool show, bool canApply, Tarvik::Object* detail);
    bool get_FreeUse();
    // The ability's power: the selected record's value.
    int32_t get_Power();
    BattleProgress* Progress();
    Tarvik::List<BoardCell*>* MarkedCells();
    // The stage position of a cell.
    ZorvaEngine::Vector2Int PositionOf(BoardCell* cell);

    static Tarvik::Object* BlockedReason();

    Booster* Ability = nullptr;
    LevelData* Grid = nullptr;
    bool Selected = false;
    // Aimed by pointer input of phase 2, lifted by phase 1 (the state's own Armed is the base's).
    bool Aimed = false;
    int32_t m_Charges = 0;

    Tarvik::Action<AbilitySelection*>* m_OnSelection = nullptr;
    Tarvik::Action<AbilityActivated*>* m_OnActivated = nullptr;
    Tarvik::Action<BoardPointer*>* m_OnPointer = nullptr;

private:
    Tarvik::Async<> UseCharge();
    Tarvik::Async<> RunCharged();
};
} // namespace Game
