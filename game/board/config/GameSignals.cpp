/*
 * Enters the signal records in the game image's type registry, each under the namespace Game and
 * its own class name. An empty body registers the type alone; a filled one ties the payload
 * members to the names by which they can be looked up. The records carry data and no behaviour: a
 * sender fills one, the bus passes it on by class, and subscribers read the members. A member
 * added to a record in the header needs its own line here before it can be found by name.
 */
#include "game/board/config/GameSignals.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

// The root record holds no data. The other records name it as their base, so code can take any of
// them through a SignalBase pointer.
TARVIK_REGISTER(SignalBase, kGameImage, "Game", "SignalBase") {}
// For the records without payload the class is the whole message. Merging two of them would also
// merge their subscribers, even though nothing in their bodies differs.
TARVIK_REGISTER(ApplicationFocusGained, kGameImage, "Game", "ApplicationFocusGained") {}
TARVIK_REGISTER(ApplicationFocusLost, kGameImage, "Game", "ApplicationFocusLost") {}
TARVIK_REGISTER(ScreenNoticeSignal, kGameImage, "Game", "ScreenNoticeSignal") {}
TARVIK_REGISTER(BoardNoticeSignal, kGameImage, "Game", "BoardNoticeSignal") {}
TARVIK_REGISTER(BoardViewSignal, kGameImage, "Game", "BoardViewSignal") {}
TARVIK_REGISTER(MenuShownSignal, kGameImage, "Game", "MenuShownSignal") {}
TARVIK_REGISTER(BattleShownSignal, kGameImage, "Game", "BattleShownSignal") {}
TARVIK_REGISTER(DelayRequestedSignal, kGameImage, "Game", "DelayRequestedSignal") {}
TARVIK_REGISTER(PauseSignal, kGameImage, "Game", "PauseSignal")
{
    // Starts false, so a record made without an argument says that the board went on again.
    r.Field("Paused", &PauseSignal::Paused);
}
TARVIK_REGISTER(MainScreenSignal, kGameImage, "Game", "MainScreenSignal") {}
TARVIK_REGISTER(HintReadySignal, kGameImage, "Game", "HintReadySignal") {}
TARVIK_REGISTER(ChestRewardedSignal, kGameImage, "Game", "ChestRewardedSignal") {}
TARVIK_REGISTER(BoardToggleSignal, kGameImage, "Game", "BoardToggleSignal")
{
    r.Field("Enabled", &BoardToggleSignal::Enabled);
}
TARVIK_REGISTER(CounterSignal, kGameImage, "Game", "CounterSignal")
{
    r.Field("Flag", &CounterSignal::Flag);
    r.Field("Count", &CounterSignal::Count);
}
TARVIK_REGISTER(BoosterChosenSignal, kGameImage, "Game", "BoosterChosenSignal")
{
    r.Field("Booster", &BoosterChosenSignal::Booster);
}
TARVIK_REGISTER(AttackOutcomeSignal, kGameImage, "Game", "AttackOutcomeSignal")
{
    r.Field("First", &AttackOutcomeSignal::First);
    r.Field("Second", &AttackOutcomeSignal::Second);
    r.Field("Third", &AttackOutcomeSignal::Third);
    // Held as a plain object and null until the sender sets it, so a subscriber has to check and
    // cast it before using it as a board type.
    r.Field("Subject", &AttackOutcomeSignal::Subject);
}
TARVIK_REGISTER(GroupFormedSignal, kGameImage, "Game", "GroupFormedSignal")
{
    r.Field("Source", &GroupFormedSignal::Source);
    // The record's constructor makes this list, so a sender can add members at once. Source has no
    // such start and stays null until it is set.
    r.Field("Members", &GroupFormedSignal::Members);
}
TARVIK_REGISTER(PairValueSignal, kGameImage, "Game", "PairValueSignal")
{
    r.Field("First", &PairValueSignal::First);
    r.Field("Second", &PairValueSignal::Second);
}
TARVIK_REGISTER(ChapterRewardSignal, kGameImage, "Game", "ChapterRewardSignal")
{
    r.Field("Chapter", &ChapterRewardSignal::Chapter);
    r.Field("Claimed", &ChapterRewardSignal::Claimed);
}
TARVIK_REGISTER(ChargeSignal, kGameImage, "Game", "ChargeSignal")
{
    r.Field("Max", &ChargeSignal::Max);
    // A float beside the integer Max, so dividing the two keeps the fraction: a Value of 2.5 with
    // a Max of 10 gives 0.25. Max starts at 0, which a division has to allow for.
    r.Field("Value", &ChargeSignal::Value);
}
TARVIK_REGISTER(ViewLinkSignal, kGameImage, "Game", "ViewLinkSignal")
{
    // The record has no default constructor, so it can't be made without naming a view. A null
    // view is still accepted, as the constructor stores what it is given.
    r.Constructor<Tarvik::Object*>();
    r.Field("View", &ViewLinkSignal::View);
}
TARVIK_REGISTER(UnitHitSignal, kGameImage, "Game", "UnitHitSignal")
{
    r.Field("Attacker", &UnitHitSignal::Attacker);
    r.Field("Target", &UnitHitSignal::Target);
}
TARVIK_REGISTER(HudCountersSignal, kGameImage, "Game", "HudCountersSignal")
{
    r.Field("First", &HudCountersSignal::First);
    r.Field("Second", &HudCountersSignal::Second);
    r.Field("Third", &HudCountersSignal::Third);
    r.Field("Fourth", &HudCountersSignal::Fourth);
}
TARVIK_REGISTER(BoardStateSignal, kGameImage, "Game", "BoardStateSignal")
{
    r.Field("State", &BoardStateSignal::State);
}
TARVIK_REGISTER(ElementSignal, kGameImage, "Game", "ElementSignal")
{
    r.Field("Element", &ElementSignal::Element);
}
TARVIK_REGISTER(ElementValueSignal, kGameImage, "Game", "ElementValueSignal")
{
    r.Field("Element", &ElementValueSignal::Element);
    r.Field("Value", &ElementValueSignal::Value);
}
TARVIK_REGISTER(FlagSetSignal, kGameImage, "Game", "FlagSetSignal")
{
    r.Field("UnitId", &FlagSetSignal::UnitId);
    r.Field("Flag", &FlagSetSignal::Flag);
    // Starts at 1 and not 0, so a record made without arguments counts one fallen object.
    // FlagSetSignal(12, true, 3) gives unit id 12, the flag set and a count of 3.
    r.Field("Flags", &FlagSetSignal::Flags);
}
TARVIK_REGISTER(ViewObjectSignal, kGameImage, "Game", "ViewObjectSignal")
{
    r.Constructor<Tarvik::Object*>();
    r.Field("View", &ViewObjectSignal::View);
}
TARVIK_REGISTER(TurnValueSignal, kGameImage, "Game", "TurnValueSignal")
{
    r.Field("Value", &TurnValueSignal::Value);
}
TARVIK_REGISTER(ContentPackagesSignal, kGameImage, "Game", "ContentPackagesSignal")
{
    r.Field("Done", &ContentPackagesSignal::Done);
    // Both counts start at 0, so a subscriber that works out a share of the packages has to allow
    // for nothing to download.
    r.Field("ToDownload", &ContentPackagesSignal::ToDownload);
}
TARVIK_REGISTER(ContentProgressSignal, kGameImage, "Game", "ContentProgressSignal")
{
    r.Field("Progress", &ContentProgressSignal::Progress);
}
TARVIK_REGISTER(OverlayDestroyedSignal, kGameImage, "Game", "OverlayDestroyedSignal")
{
    r.Field("Kind", &OverlayDestroyedSignal::Kind);
    r.Field("Value", &OverlayDestroyedSignal::Value);
}
TARVIK_REGISTER(ItemRefSignal, kGameImage, "Game", "ItemRefSignal")
{
    r.Field("Item", &ItemRefSignal::Item);
}
// Same members as OverlayDestroyedSignal, but a class of its own, so subscribers to one are not
// called for the other.
TARVIK_REGISTER(LayerDestroyedSignal, kGameImage, "Game", "LayerDestroyedSignal")
{
    r.Field("Kind", &LayerDestroyedSignal::Kind);
    r.Field("Value", &LayerDestroyedSignal::Value);
}
TARVIK_REGISTER(ValueSignal, kGameImage, "Game", "ValueSignal")
{
    r.Field("Value", &ValueSignal::Value);
}
TARVIK_REGISTER(BoosterSignal, kGameImage, "Game", "BoosterSignal")
{
    r.Field("Value", &BoosterSignal::Value);
    r.Field("Booster", &BoosterSignal::Booster);
}
TARVIK_REGISTER(CountSignal, kGameImage, "Game", "CountSignal")
{
    // Explicit in C++, so a bare number is never turned into a signal by accident.
    r.Constructor<int32_t>();
    r.Field("Count", &CountSignal::Count);
}
TARVIK_REGISTER(StepCountSignal, kGameImage, "Game", "StepCountSignal")
{
    r.Constructor<int32_t>();
    r.Field("Count", &StepCountSignal::Count);
}
TARVIK_REGISTER(PairRefSignal, kGameImage, "Game", "PairRefSignal")
{
    r.Field("First", &PairRefSignal::First);
    r.Field("Second", &PairRefSignal::Second);
}
TARVIK_REGISTER(QuestPairSignal, kGameImage, "Game", "QuestPairSignal")
{
    r.Field("First", &QuestPairSignal::First);
    r.Field("Second", &QuestPairSignal::Second);
}
TARVIK_REGISTER(SelectionSignal, kGameImage, "Game", "SelectionSignal")
{
    r.Field("Selection", &SelectionSignal::Selection);
    r.Field("Value", &SelectionSignal::Value);
}
TARVIK_REGISTER(BonusBoxSignal, kGameImage, "Game", "BonusBoxSignal")
{
    // Starts at -1 rather than 0, so a record left unfilled can be told from one that names
    // chapter 0.
    r.Field("Chapter", &BonusBoxSignal::Chapter);
}
TARVIK_REGISTER(BonusBoxChangedSignal, kGameImage, "Game", "BonusBoxChangedSignal")
{
    // The order is id, state, chapter. All three are integers, so swapped arguments still compile:
    // (7, 2, 3) means that box 7 of chapter 3 was earned.
    r.Constructor<int32_t, int32_t, int32_t>();
    r.Field("Id", &BonusBoxChangedSignal::Id);
    r.Field("State", &BonusBoxChangedSignal::State);
    r.Field("Chapter", &BonusBoxChangedSignal::Chapter);
}
TARVIK_REGISTER(LevelFinishedSignal, kGameImage, "Game", "LevelFinishedSignal")
{
    // The first two arguments share a type and must keep their order; only the win flag stands
    // apart.
    r.Constructor<int32_t, int32_t, bool>();
    r.Field("FirstValue", &LevelFinishedSignal::FirstValue);
    r.Field("SecondValue", &LevelFinishedSignal::SecondValue);
    r.Field("Won", &LevelFinishedSignal::Won);
}
