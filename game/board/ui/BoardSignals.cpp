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
TARVIK_REGISTER(BoardReadySignal, kGameImage, "Game", "BoardReadySignal")
{
    r.Field("Board", &BoardReadySignal::Board);
}
TARVIK_REGISTER(IntroAnswerSignal, kGameImage, "Game", "IntroAnswerSignal")
{
    r.Field("Level", &IntroAnswerSignal::Level);
}
TARVIK_REGISTER(TurnOfferReplySignal, kGameImage, "Game", "TurnOfferReplySignal") {}
TARVIK_REGISTER(BoardSkipSignal, kGameImage, "Game", "BoardSkipSignal") {}
TARVIK_REGISTER(CameraMoveSignal, kGameImage, "Game", "CameraMoveSignal") {}
TARVIK_REGISTER(BoardChangeSignal, kGameImage, "Game", "BoardChangeSignal") {}
TARVIK_REGISTER(RearmSignal, kGameImage, "Game", "RearmSignal") {}
TARVIK_REGISTER(ShuffleAnnouncedSignal, kGameImage, "Game", "ShuffleAnnouncedSignal") {}
TARVIK_REGISTER(CarrierMovedSignal, kGameImage, "Game", "CarrierMovedSignal") {}
TARVIK_REGISTER(GameEventSignal, kGameImage, "Game", "GameEventSignal")
{
    r.Field("Kind", &GameEventSignal::Kind);
}
TARVIK_REGISTER(TurnsShownSignal, kGameImage, "Game", "TurnsShownSignal")
{
    r.Field("Count", &TurnsShownSignal::Count);
    r.Field("Flag", &TurnsShownSignal::Flag);
}
