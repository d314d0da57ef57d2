/*
 * Keeps one table of factories, one for each state's class and one for each step slot of a state,
 * and builds a state for a board from it. BuildState has BuildSteps run the state's step factories
 * in slot order and hands the resulting array to the state's factory. The table is filled with its
 * default entries on first use, and PlaceStep and PlaceState replace entries in it. A replacement
 * affects only states built afterwards, since the table holds factories and not steps. Callers
 * count slots from 1, while the table's own indices start at 0.
 */
#include "game/board/steps/BoardStateTable.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/LevelData.h"
#include "game/board/steps/AbilityActivationRelayStep.h"
#include "game/board/steps/AreaAbilitySteps.h"
#include "game/board/steps/ArmedSwapStep.h"
#include "game/board/steps/BigUnitMoveStep.h"
#include "game/board/steps/BoardBackdropStep.h"
#include "game/board/steps/BoardStep.h"
#include "game/board/steps/CellTapRelayStep.h"
#include "game/board/steps/ChainAbilityStep.h"
#include "game/board/steps/DefeatedUnitSweepStep.h"
#include "game/board/steps/MarkStrikeBossStep.h"
#include "game/board/steps/MatchCleanupStep.h"
#include "game/board/steps/MeterAbilitySteps.h"
#include "game/board/steps/MinionSteps.h"
#include "game/board/steps/MovingElementStep.h"
#include "game/board/steps/PhaseCasterSteps.h"
#include "game/board/steps/PowerMeterSteps.h"
#include "game/board/steps/ScoreKeeperStep.h"
#include "game/board/steps/SpecialStrikeStep.h"
#include "game/board/steps/State2Sequence.h"
#include "game/board/steps/StrikeAbilitySteps.h"
#include "game/board/steps/StrikeAndCountdownSteps.h"
#include "game/board/steps/TerritoryStep.h"
#include "game/board/steps/TurnFlowSequences.h"
#include "game/board/steps/TurnLimitSteps.h"
#include "game/board/steps/TurnOutcomeStep.h"
#include "game/board/steps/UnitAttackStep.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/LevelEndStep.h"
#include "game/views/UnitViews.h"
#include "game/views/steps/BestMoveHintStep.h"
#include "game/views/steps/BoardCameraStep.h"
#include "game/views/steps/BonusStrikeStep.h"
#include "game/views/steps/ElementTurnSteps.h"
#include "game/views/steps/FallAnimationStep.h"
#include "game/views/steps/GravityStep.h"
#include "game/views/steps/IntroWaitStep.h"
#include "game/views/steps/LevelBonusStep.h"
#include "game/views/steps/LevelStartSteps.h"
#include "game/views/steps/LimitedSpawnSteps.h"
#include "game/views/steps/MatchShapeStep.h"
#include "game/views/steps/PortalTransferStep.h"
#include "game/views/steps/RefillAssistStep.h"
#include "game/views/steps/ShuffleStep.h"
#include "game/views/steps/SpawnerStep.h"
#include "game/views/steps/SpreadSteps.h"
#include "game/views/steps/StatusSteps.h"
#include "game/views/steps/SwapStep.h"
#include "game/views/steps/TransferStep.h"
#include "game/views/steps/UnitTurnStep.h"
#include "game/views/steps/ViewRequestStep.h"
#include "game/views/steps/TutorialStep.h"
#include "game/views/steps/WalkerStep.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"

#include "Tarvik/List.h"
#include "Tarvik/TypeOf.h"

#include <vector>

using namespace Game;

namespace
{
// Gives every state class a factory of the same shape, so a class needs only a constructor that
// takes the step array to be listed in the table.
template <class S> BoardStepSequence* MakeState(Tarvik::Array<BoardStep*>* steps)
{
    return Tarvik::New<S>(steps);
}
// Serves the steps whose constructor takes the board alone. A step that needs anything else gets a
// function of its own, like those below.
template <class T> BoardStep* MakeStep(LevelData* board)
{
    return Tarvik::New<T>(board);
}
BoardStep* MakeTurnsLeft(LevelData* board)
{
    // The step receives the board's Turns as they are at build time, so they must be set on the
    // board before its state is built. The shuffle, level bonus and turn offer factories depend on
    // the same order.
    return Tarvik::New<TurnsLeftStep>(Tarvik::Ref<LevelData>(board)->Turns);
}
BoardStep* MakeTurnOutcome(LevelData* board)
{
    // Each step built gets its own LevelMissionSide, made for the same board.
    return Tarvik::New<TurnOutcomeStep>(board, Tarvik::New<LevelMissionSide>(board));
}
BoardStep* MakeShuffle(LevelData* board)
{
    return Tarvik::New<ShuffleStep>(board, Tarvik::Ref<LevelData>(board)->Turns);
}
BoardStep* MakeLevelBonus(LevelData* board)
{
    // The turns come first here and the board second, the reverse of the shuffle step's
    // constructor.
    return Tarvik::New<LevelBonusStep>(Tarvik::Ref<LevelData>(board)->Turns, board);
}
BoardStep* MakeIntroWait(LevelData* board)
{
    return Tarvik::New<IntroWaitStep>(board, nullptr);
}
// The project's instance when one is registered, otherwise null (or a fresh one for the headless camera).
template <class T> T* Registered()
{
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    // The binding is checked first, so Resolve is reached only for a type the container knows; the
    // caller has to cope with null otherwise.
    return container->HasBinding(Tarvik::TypeOf<T>()) ? container->Resolve<T>() : nullptr;
}
BoardStep* MakeCameraMove(LevelData* board)
{
    return Tarvik::New<CameraMoveStep>(Tarvik::New<BoardFocus>(board));
}
BoardStep* MakeLevelEnd(LevelData* board)
{
    // The end-bonus table is the shared economy's, read when the bonus is first paid.
    return Tarvik::New<LevelEndStep>(board, Registered<PlayerProfile>());
}
BoardStep* MakeTurnOffer(LevelData* board)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    // LevelId is read from the board's runtime while the step is being built, so the runtime must
    // already be attached and filled in by then.
    return Tarvik::New<ViewRequestStep>(level->Turns, Tarvik::Ref<BattleProgress>(level->get_Runtime())->LevelId);
}

struct Table
{
    // Value-initialised, so a state that gets no entry below stays null and BuildState returns
    // null for it.
    std::array<BoardStateTable::StateFactory, BoardStateTable::kStateCount> states{};
    std::array<std::vector<BoardStateTable::StepFactory>, BoardStateTable::kStateCount> slots;

    Table()
    {
        // Sizes every slot list before anything is stored: the assignments below index the vectors
        // without a range check, so an index must stay below the state's count in kSlotCounts. A
        // slot left null is skipped when the steps are built.
        for (int32_t s = 0; s < BoardStateTable::kStateCount; ++s)
            slots[static_cast<std::size_t>(s)].assign(static_cast<std::size_t>(BoardStateTable::kSlotCounts[s]),
                                                      nullptr);
        // The states and steps that exist; later ones are placed beside their own code.
        states[0] = &MakeState<LevelStartSequence>;
        states[1] = &MakeState<RepeatingStepSequence>;
        states[2] = &MakeState<State2Sequence>;
        states[3] = &MakeState<State3Sequence>;
        states[4] = &MakeState<StateFourSequence>;
        states[5] = &MakeState<State5Sequence>;
        states[6] = &MakeState<BoardState6Sequence>;
        states[7] = &MakeState<BoardState7Sequence>;
        states[8] = &MakeState<State8Sequence>;
        // The index alone decides when a step is built and where it stands in its state; the order
        // of these lines does not matter. StatusApplyStep is stored near the end of this
        // constructor, yet at index 16 it comes between CellStrikeStep at 15 and BoardStrikeStep
        // at 17.
        slots[0][0] = &MakeStep<BoardBackdropStep>;
        slots[0][1] = &MakeStep<ElementFlagSyncStep>;
        slots[0][2] = &MakeStep<RaisedCellStep>;
        slots[0][3] = &MakeIntroWait;
        slots[0][4] = &MakeStep<BoardCameraStep>;
        slots[1][0] = &MakeStep<GravityStep>;
        slots[1][3] = &MakeStep<SpecialSpawnerStep>;
        slots[1][4] = &MakeStep<SpawnerStep>;
        slots[1][5] = &MakeStep<RefillAssistStep>;
        slots[1][6] = &MakeStep<FallAnimationStep>;
        slots[1][7] = &MakeStep<MovingElementStep>;
        slots[2][0] = &MakeStep<MatchShapeStep>;
        slots[2][1] = &MakeStep<CrossAbilityStep>;
        slots[2][2] = &MakeStep<BlastAbilityStep>;
        slots[2][3] = &MakeStep<MeterBoostAbilityStep>;
        slots[2][4] = &MakeStep<VolleyAbilityStep>;
        slots[2][5] = &MakeStep<ChainAbilityStep>;
        slots[2][6] = &MakeStep<ChargeGroupQueueStep>;
        slots[2][7] = &MakeStep<ChargeEffectStep>;
        slots[2][8] = &MakeStep<ColorSweepStep>;
        slots[2][9] = &MakeStep<SpecialStrikeStep>;
        slots[2][10] = &MakeStep<UnitAttackStep>;
        slots[2][11] = &MakeStep<BonusStrikeStep>;
        slots[2][12] = &MakeStep<ColorTallyStep>;
        slots[2][13] = &MakeStep<DefeatedUnitSweepStep>;
        slots[2][14] = &MakeStep<MatchCleanupStep>;
        slots[2][15] = &MakeStep<CellStrikeStep>;
        slots[2][17] = &MakeStep<BoardStrikeStep>;
        slots[3][0] = &MakeTurnOutcome;
        slots[3][1] = &MakeStep<TransferStep>;
        slots[3][2] = &MakeLevelBonus;
        slots[5][0] = &MakeStep<TutorialStep>;
        slots[5][1] = &MakeShuffle;
        slots[5][2] = &MakeTurnsLeft;
        slots[5][3] = &MakeStep<BestMoveHintStep>;
        slots[5][4] = &MakeStep<ArmedSwapStep>;
        slots[5][5] = &MakeStep<SwapStep>;
        slots[5][6] = &MakeStep<CellTapRelayStep>;
        slots[5][7] = &MakeStep<AbilityActivationRelayStep>;
        slots[5][8] = &MakeStep<PlainAbilityStep>;
        slots[5][9] = &MakeStep<StatusSweepStep>;
        slots[6][0] = &MakeCameraMove;
        slots[6][1] = &MakeStep<ZoneShiftCleanupStep>;
        slots[7][0] = &MakeStep<ScoreKeeperStep>;
        slots[7][1] = &MakeLevelEnd;
        slots[8][0] = &MakeTurnOffer;
        slots[8][1] = &MakeStep<OutOfTurnsStep>;
        // The units' steps: the unit phase's kinds in their acting order, and the caster's rebirth.
        slots[4][7] = &ElementKindStep::Make<MinionSpawnerStep>;
        slots[4][8] = &ElementKindStep::Make<BigUnitMoveStep>;
        slots[4][9] = &ElementKindStep::Make<MinionSummonerStep>;
        slots[4][10] = &ElementKindStep::Make<StatusThrowerStep>;
        slots[4][11] = &ElementKindStep::Make<MarkStrikeBossStep>;
        slots[4][12] = &ElementKindStep::Make<PhaseCasterStep>;
        slots[4][13] = &ElementKindStep::Make<TerritoryStep>;
        slots[4][14] = &ElementKindStep::Make<CountdownSpawnerStep>;
        slots[4][15] = &ElementKindStep::Make<LineStrikeStep>;
        // The rebirth belongs to state 1 and not to the unit phase: index 8 puts it behind
        // MovingElementStep. Callers of StepAt and PlaceStep reach it as state 1, slot 9.
        slots[1][8] = &ElementKindStep::Make<PhaseCasterRebirthStep>;
        // The board's level features: portals and limited drops in the falls, statuses and emitters after a
        // move, the board actors' turn.
        slots[1][1] = &MakeStep<PortalTransferStep>;
        slots[1][2] = &MakeStep<LimitedSpawnerStep>;
        slots[2][16] = &MakeStep<StatusApplyStep>;
        slots[2][18] = &MakeStep<EmitterStep>;
        slots[4][0] = &MakeStep<WalkerStep>;
        slots[4][1] = &MakeStep<SpreadStep>;
        slots[4][2] = &MakeStep<ToggleStep>;
        slots[4][3] = &MakeStep<WanderStep>;
        slots[4][4] = &MakeStep<GrowerStep>;
        slots[4][5] = &MakeStep<ElementEffectStep>;
        slots[4][6] = &MakeStep<StatusTickStep>;
        slots[4][16] = &MakeStep<UnitTurnStep>;
    }
};

Table& GetTable()
{
    // Built by whichever call comes first, including a placement. The default entries are
    // therefore in before any replacement is stored and cannot overwrite it later.
    static Table table;
    return table;
}

bool ValidState(int32_t state)
{
    return state >= 0 && state < BoardStateTable::kStateCount;
}
bool ValidSlot(int32_t state, int32_t slot)
{
    // The state is tested first because it indexes kSlotCounts. Slots run from 1 up to and
    // including the count, so 0 is refused.
    return ValidState(state) && slot >= 1 && slot <= BoardStateTable::kSlotCounts[static_cast<std::size_t>(state)];
}
} // namespace

// Replaces whatever the slot held; a null factory empties it. A state or slot out of range changes
// nothing and returns false. Placing at state 5, slot 2 replaces index 1, the shuffle step.
bool BoardStateTable::PlaceStep(int32_t state, int32_t slot, StepFactory factory)
{
    if (!ValidSlot(state, slot))
        return false;
    GetTable().slots[static_cast<std::size_t>(state)][static_cast<std::size_t>(slot - 1)] = factory;
    return true;
}

// A null factory is accepted and takes the state out: BuildState then returns null for it, while
// its step slots stay as they are.
bool BoardStateTable::PlaceState(int32_t state, StateFactory factory)
{
    if (!ValidState(state))
        return false;
    GetTable().states[static_cast<std::size_t>(state)] = factory;
    return true;
}

// Null means either an empty slot or a state or slot out of range; the result does not tell them
// apart.
BoardStateTable::StepFactory BoardStateTable::StepAt(int32_t state, int32_t slot)
{
    if (!ValidSlot(state, slot))
        return nullptr;
    return GetTable().slots[static_cast<std::size_t>(state)][static_cast<std::size_t>(slot - 1)];
}

// Empty slots are left out and the rest close up, so a step's position in the array can be lower
// than its slot. An invalid state gives an empty array, not null. Each call makes new steps, and
// steps listen on the bus from their construction, so calling this just to look at a state's steps
// leaves extra listeners behind.
Tarvik::Array<BoardStep*>* BoardStateTable::BuildSteps(int32_t state, LevelData* board)
{
    auto* steps = Tarvik::New<Tarvik::List<BoardStep*>>();
    if (ValidState(state))
        for (StepFactory factory : GetTable().slots[static_cast<std::size_t>(state)])
            if (factory != nullptr)
                steps->Add(factory(board));
    return steps->ToArray();
}

BoardStepSequence* BoardStateTable::BuildState(int32_t state, LevelData* board)
{
    if (!ValidState(state))
        return nullptr;
    StateFactory factory = GetTable().states[static_cast<std::size_t>(state)];
    // The steps are built only once the state is known to have a factory, so a state without a
    // class creates none.
    return factory != nullptr ? factory(BuildSteps(state, board)) : nullptr;
}
