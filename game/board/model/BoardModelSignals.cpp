/*
 * Makes the board's signal classes known to the Tarvik runtime, each under the game image, the
 * "Game" namespace and its own name, and ties the listed field names to their C++ members. The
 * strings are the names the runtime is given, so a renamed member needs its string considered
 * separately.
 */
#include "game/board/model/BoardModelSignals.h"

#include "game/board/config/Boosters.h"
#include "game/board/model/BoardCell.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

TARVIK_REGISTER(ElementStruckSignal, kGameImage, "Game", "ElementStruckSignal")
{
    r.Field("Value", &ElementStruckSignal::Value);
}
TARVIK_REGISTER(UnitRewardSignal, kGameImage, "Game", "UnitRewardSignal")
{
    r.Field("Value", &UnitRewardSignal::Value);
}
TARVIK_REGISTER(BossSignal, kGameImage, "Game", "BossSignal")
{
    r.Field("UnitId", &BossSignal::UnitId);
    r.Field("Value", &BossSignal::Value);
    r.Field("BigId", &BossSignal::BigId);
}
TARVIK_REGISTER(OverlayBrokenSignal, kGameImage, "Game", "OverlayBrokenSignal")
{
    r.Field("TypeId", &OverlayBrokenSignal::TypeId);
}
// The body is empty because the class has no data: its arrival is the whole message.
TARVIK_REGISTER(BarricadeDestroyedSignal, kGameImage, "Game", "BarricadeDestroyedSignal") {}
TARVIK_REGISTER(ElementKindSignal, kGameImage, "Game", "ElementKindSignal")
{
    r.Field("Kind", &ElementKindSignal::Kind);
}
TARVIK_REGISTER(ExitStartedSignal, kGameImage, "Game", "ExitStartedSignal") {}
TARVIK_REGISTER(ScoreChanged, kGameImage, "Game", "ScoreChanged")
{
    r.Field("Score", &ScoreChanged::Score);
}
TARVIK_REGISTER(StarsReached, kGameImage, "Game", "StarsReached")
{
    r.Field("Stars", &StarsReached::Stars);
}
TARVIK_REGISTER(AbilityActivated, kGameImage, "Game", "AbilityActivated")
{
    // The three fields mirror the class's own defaults, so a signal fired unfilled carries -1 and
    // two null pointers.
    r.Field("AbilityId", &AbilityActivated::AbilityId);
    r.Field("Ability", &AbilityActivated::Ability);
    r.Field("Cells", &AbilityActivated::Cells);
}
