/*
 * Registers the signal records with the runtime, each under its class name in the game's image and
 * namespace. A field is reachable by name only through its line here, so renaming or adding one in
 * the header means changing the matching line too.
 */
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
TARVIK_REGISTER(CollectedAmountSignal, kGameImage, "Game", "CollectedAmountSignal")
{
    r.Field("Amount", &CollectedAmountSignal::Amount);
}
// LevelEndStep fills each of these fields before it fires the record; a new one needs a line here
// and an assignment there, or listeners see its default. Tallies points to the session's own
// dictionary, not a copy, so a listener that changes it changes the session.
TARVIK_REGISTER(LevelResultSignal, kGameImage, "Game", "LevelResultSignal")
{
    r.Field("LevelId", &LevelResultSignal::LevelId);
    r.Field("HighestLevelId", &LevelResultSignal::HighestLevelId);
    r.Field("Score", &LevelResultSignal::Score);
    r.Field("Stars", &LevelResultSignal::Stars);
    r.Field("Coins", &LevelResultSignal::Coins);
    r.Field("Won", &LevelResultSignal::Won);
    r.Field("Tallies", &LevelResultSignal::Tallies);
    r.Field("Totals", &LevelResultSignal::Totals);
    r.Field("Missions", &LevelResultSignal::Missions);
}
TARVIK_REGISTER(LevelCoinsSignal, kGameImage, "Game", "LevelCoinsSignal")
{
    // The same sum as Coins in LevelResultSignal: the level's reward plus the collector's coins.
    r.Field("Amount", &LevelCoinsSignal::Amount);
}
TARVIK_REGISTER(LevelStartedSignal, kGameImage, "Game", "LevelStartedSignal")
{
    r.Field("LevelId", &LevelStartedSignal::LevelId);
}
TARVIK_REGISTER(AmountSignal, kGameImage, "Game", "AmountSignal")
{
    r.Field("Amount", &AmountSignal::Amount);
}
// These five add no fields of their own; the type of the signal is the whole message.
TARVIK_REGISTER(CountSignalA, kGameImage, "Game", "CountSignalA") {}
TARVIK_REGISTER(CountSignalB, kGameImage, "Game", "CountSignalB") {}
TARVIK_REGISTER(CountSignalC, kGameImage, "Game", "CountSignalC") {}
TARVIK_REGISTER(CountSignalD, kGameImage, "Game", "CountSignalD") {}
TARVIK_REGISTER(QuestRefreshSignal, kGameImage, "Game", "QuestRefreshSignal") {}
