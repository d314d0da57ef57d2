#include "game/board/ui/BoardSignals.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

TARVIK_REGISTER(MoveMadeSignal, kGameImage, "Game", "MoveMadeSignal") {}
TARVIK_REGISTER(FlagPairSignal, kGameImage, "Game", "FlagPairSignal")
{
    r.Field("First", &FlagPairSignal::First);
    r.Field("Second", &FlagPairSignal::Second);
}
TARVIK_REGISTER(TurnOfferSignal, kGameImage, "Game", "TurnOfferSignal")
{
    r.Field("LevelId", &TurnOfferSignal::LevelId);
    r.Field("Price", &TurnOfferSignal::Price);
    r.Field("OffersTaken", &TurnOfferSignal::OffersTaken);
}
TARVIK_REGISTER(ScoreSignal, kGameImage, "Game", "ScoreSignal")
{
    r.Field("Score", &ScoreSignal::Score);
}
TARVIK_REGISTER(ElementStateRecord, kGameImage, "Game", "ElementStateRecord")
{
    r.Field("Value", &ElementStateRecord::Value);
    r.Field("Health", &ElementStateRecord::Health);
}
