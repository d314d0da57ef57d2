#include "game/meta/MetaSignals.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

TARVIK_REGISTER(TurnsChangedSignal, kGameImage, "Game", "TurnsChangedSignal")
{
    r.Field("TurnsLeft", &TurnsChangedSignal::TurnsLeft);
    r.Field("Granted", &TurnsChangedSignal::Granted);
    r.Field("Extra", &TurnsChangedSignal::Extra);
}

TARVIK_REGISTER(AttackGroupSignal, kGameImage, "Game", "AttackGroupSignal")
{
    r.Field("Count", &AttackGroupSignal::Count);
}

TARVIK_REGISTER(TurnsGrantedSignal, kGameImage, "Game", "TurnsGrantedSignal")
{
    r.Field("Turns", &TurnsGrantedSignal::Turns);
    r.Field("CountsAsOffer", &TurnsGrantedSignal::CountsAsOffer);
    r.Field("DelayMs", &TurnsGrantedSignal::DelayMs);
}
