#pragma once
// Turns the player's confirmation of an ability into the activation the ability steps act on: the confirmed
// record with the move's marked cells (the list itself, not a copy), and sends the player's state on to move
// resolution, where those steps run. Listens from construction to clean-up, also outside its state's run.

#include "game/board/steps/BoardStep.h"

namespace Game
{
class AbilityConfirmed;
class LevelData;

class AbilityActivationRelayStep final : public BoardStep
{
    TARVIK_CLASS(AbilityActivationRelayStep, BoardStep)

public:
    AbilityActivationRelayStep() = default;
    explicit AbilityActivationRelayStep(LevelData* grid);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    void OnConfirmed(AbilityConfirmed* message);

    LevelData* Grid = nullptr;
    Tarvik::Action<AbilityConfirmed*>* m_OnConfirmed = nullptr;
};
} // namespace Game
