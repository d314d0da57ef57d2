#pragma once
// Records the board, its views and its popups exchange during a level, beside the game's signal records;
// `ElementStateRecord` is an element's plain answer rather than a signal.

#include "game/board/config/GameSignals.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace Game
{
// Fired once per accepted player move.
class MoveMadeSignal final : public SignalBase
{
    TARVIK_CLASS(MoveMadeSignal, SignalBase)
};

// Its reader ignores a record whose `Second` is false; `First` selects what it does.
class FlagPairSignal final : public SignalBase
{
    TARVIK_CLASS(FlagPairSignal, SignalBase)

public:
    bool First = false;
    bool Second = false;
};

// The out-of-turns offer: the level played, the offer's price and how many offers the level took before.
class TurnOfferSignal final : public SignalBase
{
    TARVIK_CLASS(TurnOfferSignal, SignalBase)

public:
    int32_t LevelId = 0;
    int32_t Price = 0;
    int32_t OffersTaken = 0;
};

class ScoreSignal final : public SignalBase
{
    TARVIK_CLASS(ScoreSignal, SignalBase)

public:
    int32_t Score = 0;
};

class ElementStateRecord final : public Tarvik::Object
{
    TARVIK_CLASS(ElementStateRecord, Tarvik::Object)

public:
    int32_t Value = 0;
    int32_t Health = 0;
};
// The board is set up and waits for its introduction to be answered.
class BoardReadySignal final : public SignalBase
{
    TARVIK_CLASS(BoardReadySignal, SignalBase)

public:
    Tarvik::Object* Board = nullptr;
};

// The level's introduction was answered: the level's number.
class IntroAnswerSignal final : public SignalBase
{
    TARVIK_CLASS(IntroAnswerSignal, SignalBase)

public:
    int32_t Level = 0;
};

// The screens are done with a turn offer (declined, or granted before this reply).
class TurnOfferReplySignal final : public SignalBase
{
    TARVIK_CLASS(TurnOfferReplySignal, SignalBase)

public:
    bool Handled = false;
    bool Accepted = false;
};

// The player asked the board to hurry its current animation.
class BoardSkipSignal final : public SignalBase
{
    TARVIK_CLASS(BoardSkipSignal, SignalBase)
};

class CameraMoveSignal final : public SignalBase
{
    TARVIK_CLASS(CameraMoveSignal, SignalBase)
};

// The board's cells changed shape (spawners, walls): the refill cells and spawn limits are read again.
class BoardChangeSignal final : public SignalBase
{
    TARVIK_CLASS(BoardChangeSignal, SignalBase)
};

// The turn starts afresh: the hint is searched again and the next shuffle may hand over a ready line.
class RearmSignal final : public SignalBase
{
    TARVIK_CLASS(RearmSignal, SignalBase)
};

// A dead board is about to be shuffled.
class ShuffleAnnouncedSignal final : public SignalBase
{
    TARVIK_CLASS(ShuffleAnnouncedSignal, SignalBase)
};

// The closing bonus's carrier hopped to another cell.
class CarrierMovedSignal final : public SignalBase
{
    TARVIK_CLASS(CarrierMovedSignal, SignalBase)
};

// Something happened in the game; kind 5 starts the refill assist's decay again.
class GameEventSignal final : public SignalBase
{
    TARVIK_CLASS(GameEventSignal, SignalBase)

public:
    int32_t Kind = 0;
};

// The turns the counter shows; the flag marks a count the closing bonus is using up.
class TurnsShownSignal final : public SignalBase
{
    TARVIK_CLASS(TurnsShownSignal, SignalBase)

public:
    int32_t Count = 0;
    bool Flag = false;
};

// The player's swap: the board position of the moving element and the direction it moves in.
class SwapRequestSignal final : public SignalBase
{
    TARVIK_CLASS(SwapRequestSignal, SignalBase)

public:
    SwapRequestSignal() = default;
    SwapRequestSignal(ZorvaEngine::Vector2Int position, ZorvaEngine::Vector2Int direction)
        : Position(position), Direction(direction)
    {
    }
    ZorvaEngine::Vector2Int Position{0, 0};
    ZorvaEngine::Vector2Int Direction{0, 0};
};

// A swipe that began on a unit's view: the view's model object (the element) and the grid direction.
class UnitSwipedSignal final : public SignalBase
{
    TARVIK_CLASS(UnitSwipedSignal, SignalBase)

public:
    UnitSwipedSignal() = default;
    UnitSwipedSignal(Tarvik::Object* model, ZorvaEngine::Vector2Int direction) : Model(model), Direction(direction)
    {
    }
    Tarvik::Object* Model = nullptr;
    ZorvaEngine::Vector2Int Direction{0, 0};
};

// The board's input mode; mode 2 takes no swaps.
class BoardModeSignal final : public SignalBase
{
    TARVIK_CLASS(BoardModeSignal, SignalBase)

public:
    int32_t Mode = 0;
};

// The input layer's toggle of the armed swap, and the swap's answer with its new state.
class SwapToggleSignal final : public SignalBase
{
    TARVIK_CLASS(SwapToggleSignal, SignalBase)
};
class SwapArmedSignal final : public SignalBase
{
    TARVIK_CLASS(SwapArmedSignal, SignalBase)

public:
    bool Armed = false;
};

// The full power meter turns the pending move into its reward: the reward's kind and the screen it opens on.
class MeterRewardSignal final : public SignalBase
{
    TARVIK_CLASS(MeterRewardSignal, SignalBase)

public:
    int32_t Screen = 0;
    int32_t Kind = 0;
};

// Extra strikes of large matches are on their way: the colour of every distinct strike.
class BonusStrikeSignal final : public SignalBase
{
    TARVIK_CLASS(BonusStrikeSignal, SignalBase)

public:
    Tarvik::Array<int32_t>* Colours = nullptr;
};

// A special element struck during the move's resolution.
class SpecialsStruckSignal final : public SignalBase
{
    TARVIK_CLASS(SpecialsStruckSignal, SignalBase)
};

// The move's clean-up found the level over: the level's number.
class LevelOverNoticeSignal final : public SignalBase
{
    TARVIK_CLASS(LevelOverNoticeSignal, SignalBase)

public:
    int32_t Number = 0;
};

// The visible zone moved on: the rows left beyond it.
class ZoneAdvancedSignal final : public SignalBase
{
    TARVIK_CLASS(ZoneAdvancedSignal, SignalBase)

public:
    int32_t RowsAhead = 0;
};

// One row behind the zone was cleared.
class RowClearedSignal final : public SignalBase
{
    TARVIK_CLASS(RowClearedSignal, SignalBase)

public:
    int32_t First = 1;
    int32_t Second = 0;
};

// A piece view was tapped (its board position), and the relayed tap with its cell (none off the board).
class PieceTappedSignal final : public SignalBase
{
    TARVIK_CLASS(PieceTappedSignal, SignalBase)

public:
    ZorvaEngine::Vector2Int Position{0, 0};
};
class CellTappedSignal final : public SignalBase
{
    TARVIK_CLASS(CellTappedSignal, SignalBase)

public:
    Tarvik::Object* Cell = nullptr;
};

// Walkers stand on exits: the request value now on the table, how many stand there and the walkers let out
// over the level so far. The views answer with a ViewReplySignal.
class WalkerSignal final : public SignalBase
{
    TARVIK_CLASS(WalkerSignal, SignalBase)

public:
    int32_t Current = 0;
    int32_t ExitCount = 0;
    int32_t LevelCounter = 0;
};

// The views' answer to a request of the board: an unhandled answer leaves the board waiting.
class ViewReplySignal final : public SignalBase
{
    TARVIK_CLASS(ViewReplySignal, SignalBase)

public:
    ViewReplySignal() = default;
    ViewReplySignal(bool handled, bool accepted) : Handled(handled), Accepted(accepted) {}
    bool Handled = false;
    bool Accepted = false;
};
// Tutorial guidance on the board. The board's tutorial step fires phase 1 when it shows a step (Satisfied: it
// has a step to show) and 2 when it withdraws it; the quests fire 0 to let the waiting step go on and 3 to stop
// it waiting.
class GuideSignal final : public SignalBase
{
    TARVIK_CLASS(GuideSignal, SignalBase)

public:
    static constexpr int32_t kResume = 0;
    static constexpr int32_t kShown = 1;
    static constexpr int32_t kWithdrawn = 2;
    static constexpr int32_t kStop = 3;

    GuideSignal() = default;
    GuideSignal(bool satisfied, int32_t phase) : Satisfied(satisfied), Phase(phase) {}
    bool Satisfied = false;
    int32_t Phase = 0;
};
} // namespace Game
