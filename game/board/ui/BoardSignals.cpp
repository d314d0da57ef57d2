/*
 * Registers the board's signal records, and one plain answer record, with the runtime under the
 * "Game" namespace. Each registration ties a class from the header to a name string, and its body
 * lists the instance fields by name and member pointer. The field lists follow the header's
 * declarations, so a field added, renamed or removed there needs the same change here. The
 * registrations don't call one another and share no state beyond the image they name.
 */
#include "game/board/ui/BoardSignals.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

// An empty body registers a record without fields: its type alone is the message.
TARVIK_REGISTER(MoveMadeSignal, kGameImage, "Game", "MoveMadeSignal") {}
TARVIK_REGISTER(FlagPairSignal, kGameImage, "Game", "FlagPairSignal")
{
    // Both members are bool, so swapping the two strings or the two pointers would still compile;
    // each name must be matched to its member by hand.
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
// Derives directly from Tarvik::Object, unlike the signals around it, so it can't be passed where
// a SignalBase is expected.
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
TARVIK_REGISTER(TurnOfferReplySignal, kGameImage, "Game", "TurnOfferReplySignal")
{
    r.Field("Handled", &TurnOfferReplySignal::Handled);
    r.Field("Accepted", &TurnOfferReplySignal::Accepted);
}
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
TARVIK_REGISTER(SwapRequestSignal, kGameImage, "Game", "SwapRequestSignal")
{
    r.Field("Position", &SwapRequestSignal::Position);
    r.Field("Direction", &SwapRequestSignal::Direction);
}
TARVIK_REGISTER(UnitSwipedSignal, kGameImage, "Game", "UnitSwipedSignal")
{
    // Held as a plain Object pointer, null by default, so a reader has to cast it to the element
    // type it expects.
    r.Field("Model", &UnitSwipedSignal::Model);
    r.Field("Direction", &UnitSwipedSignal::Direction);
}
TARVIK_REGISTER(BoardModeSignal, kGameImage, "Game", "BoardModeSignal")
{
    r.Field("Mode", &BoardModeSignal::Mode);
}
TARVIK_REGISTER(SwapToggleSignal, kGameImage, "Game", "SwapToggleSignal") {}
TARVIK_REGISTER(SwapArmedSignal, kGameImage, "Game", "SwapArmedSignal")
{
    r.Field("Armed", &SwapArmedSignal::Armed);
}
TARVIK_REGISTER(MeterRewardSignal, kGameImage, "Game", "MeterRewardSignal")
{
    r.Field("Screen", &MeterRewardSignal::Screen);
    r.Field("Kind", &MeterRewardSignal::Kind);
}
TARVIK_REGISTER(BonusStrikeSignal, kGameImage, "Game", "BonusStrikeSignal")
{
    // Null until a sender sets it; a default-made record carries no array, not an empty one.
    r.Field("Colours", &BonusStrikeSignal::Colours);
}
TARVIK_REGISTER(SpecialsStruckSignal, kGameImage, "Game", "SpecialsStruckSignal") {}
TARVIK_REGISTER(LevelOverNoticeSignal, kGameImage, "Game", "LevelOverNoticeSignal")
{
    r.Field("Number", &LevelOverNoticeSignal::Number);
}
TARVIK_REGISTER(ZoneAdvancedSignal, kGameImage, "Game", "ZoneAdvancedSignal")
{
    r.Field("RowsAhead", &ZoneAdvancedSignal::RowsAhead);
}
TARVIK_REGISTER(RowClearedSignal, kGameImage, "Game", "RowClearedSignal")
{
    // Starts at 1 while Second starts at 0, so an untouched record reads as (1, 0), not (0, 0).
    r.Field("First", &RowClearedSignal::First);
    r.Field("Second", &RowClearedSignal::Second);
}
TARVIK_REGISTER(PieceTappedSignal, kGameImage, "Game", "PieceTappedSignal")
{
    r.Field("Position", &PieceTappedSignal::Position);
}
TARVIK_REGISTER(CellTappedSignal, kGameImage, "Game", "CellTappedSignal")
{
    r.Field("Cell", &CellTappedSignal::Cell);
}
TARVIK_REGISTER(WalkerSignal, kGameImage, "Game", "WalkerSignal")
{
    r.Field("Current", &WalkerSignal::Current);
    r.Field("ExitCount", &WalkerSignal::ExitCount);
    r.Field("LevelCounter", &WalkerSignal::LevelCounter);
}
TARVIK_REGISTER(ViewReplySignal, kGameImage, "Game", "ViewReplySignal")
{
    r.Field("Handled", &ViewReplySignal::Handled);
    r.Field("Accepted", &ViewReplySignal::Accepted);
}
TARVIK_REGISTER(GuideSignal, kGameImage, "Game", "GuideSignal")
{
    // Only the two instance fields are listed; the phase constants are static and belong to no
    // record. A default-made record holds false and 0, which equals kResume, so a sender that
    // forgets the phase sends a resume.
    r.Field("Satisfied", &GuideSignal::Satisfied);
    r.Field("Phase", &GuideSignal::Phase);
}
