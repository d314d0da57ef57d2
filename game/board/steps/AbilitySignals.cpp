/*
 * Registers the ability and meter records under the game image, binding each field name to its
 * member. The types only carry data, so there is no other code here.
 */
#include "game/board/steps/AbilitySignals.h"

#include "game/board/config/Boosters.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

TARVIK_REGISTER(AbilitySelection, kGameImage, "Game", "AbilitySelection")
{
    r.Field("State", &AbilitySelection::State);
    r.Field("Ability", &AbilitySelection::Ability);
}
TARVIK_REGISTER(AbilityConfirmed, kGameImage, "Game", "AbilityConfirmed")
{
    r.Field("Ability", &AbilityConfirmed::Ability);
}
TARVIK_REGISTER(BoardPointer, kGameImage, "Game", "BoardPointer")
{
    r.Field("Position", &BoardPointer::Position);
    r.Field("Phase", &BoardPointer::Phase);
}
TARVIK_REGISTER(AbilityPreview, kGameImage, "Game", "AbilityPreview")
{
    r.Field("Show", &AbilityPreview::Show);
    r.Field("CanApply", &AbilityPreview::CanApply);
    r.Field("FreeUse", &AbilityPreview::FreeUse);
    r.Field("Detail", &AbilityPreview::Detail);
}
// Not a signal itself: it derives from Tarvik::Object, and the volley's BlockReason returns one
// when no column has a target.
TARVIK_REGISTER(AbilityReason, kGameImage, "Game", "AbilityReason")
{
    r.Field("Key", &AbilityReason::Key);
}
TARVIK_REGISTER(MeterPulse, kGameImage, "Game", "MeterPulse")
{
    r.Field("Strength", &MeterPulse::Strength);
}
TARVIK_REGISTER(ChargeStepToggled, kGameImage, "Game", "ChargeStepToggled")
{
    r.Field("On", &ChargeStepToggled::On);
}
// There are no fields to register; the arrival of the signal is the whole message.
TARVIK_REGISTER(AbilityUsed, kGameImage, "Game", "AbilityUsed") {}
