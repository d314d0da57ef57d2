/*
 * Receives the ability the player confirmed, packs it with its kind and the marked cells of the
 * running battle into an AbilityActivated record, and fires that on the bus. Only then does the
 * step report completion, with the state number of move resolution.
 */
#include "game/board/steps/AbilityActivationRelayStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Boosters.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/LevelData.h"
#include "game/board/steps/AbilitySignals.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

namespace
{
constexpr int32_t kMoveResolutionState = 2;
}

AbilityActivationRelayStep::AbilityActivationRelayStep(LevelData* grid) : Grid(grid)
{
    // The delegate is kept in a field so that CleanUp can hand the bus the very object that was
    // subscribed.
    m_OnConfirmed = Tarvik::Action<AbilityConfirmed*>::Create(this, &AbilityActivationRelayStep::OnConfirmed);
    SignalBus->Subscribe<AbilityConfirmed>(m_OnConfirmed);
}

void AbilityActivationRelayStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Grid = board;
    SignalBus->Subscribe<AbilityConfirmed>(m_OnConfirmed);
}

void AbilityActivationRelayStep::CleanUp()
{
    SignalBus->Unsubscribe<AbilityConfirmed>(m_OnConfirmed);
    BoardStep::CleanUp();
}

void AbilityActivationRelayStep::OnConfirmed(AbilityConfirmed* message)
{
    auto* activated = Tarvik::New<AbilityActivated>();
    activated->Ability = Tarvik::Ref<AbilityConfirmed>(message)->Ability;
    // The kind is copied next to the ability, so a blast (kind 1) goes out with AbilityId 1.
    activated->AbilityId = Tarvik::Ref<Booster>(activated->Ability)->get_Kind();
    activated->Cells = Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Grid)->get_Runtime())->MarkedCells;
    SignalBus->Fire(activated);
    // With no handler set the activation has still gone out; only the change of state is left out.
    if (OnCompleted != nullptr)
        OnCompleted->Invoke(kMoveResolutionState);
}

TARVIK_REGISTER(AbilityActivationRelayStep, kGameImage, "Game", "AbilityActivationRelayStep")
{
    r.Field("Grid", &AbilityActivationRelayStep::Grid);
    r.Field("onConfirmed", &AbilityActivationRelayStep::m_OnConfirmed);
    r.Method("OnConfirmed", &AbilityActivationRelayStep::OnConfirmed);
}
