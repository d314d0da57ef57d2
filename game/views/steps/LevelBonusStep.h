#pragma once
// The closing bonus of a level won in quick play: every turn left becomes one extra strike. A carrier takes
// the place of a random standard piece; for each turn left a token flies from the top left of the screen to
// a random standard piece and marks it; the marked pieces then strike one after another and leave, the
// carrier hopping to a random free cell after each strike. A level-finished signal stops both loops and
// gives back the turns whose strike did not play.

#include "game/board/model/ElementBase.h"
#include "game/board/steps/UnitAttackStep.h"

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

namespace Game
{
class BoardCell;
class ElementView;
class LevelData;
class TurnLimit;
class UnitView;

// The piece that carries the closing bonus across the board; it takes part in no line and no swap.
class BonusCarrier final : public ElementBase
{
    TARVIK_CLASS(BonusCarrier, ElementBase)

public:
    int32_t get_UnitId() override { return 0; }
    int32_t get_KindValue() override { return 0; }
};

class LevelBonusStep final : public UnitAttackStep
{
    TARVIK_CLASS(LevelBonusStep, UnitAttackStep)

public:
    static constexpr int32_t kCarrierWaitMs = 1000;
    static constexpr int32_t kTokenMs = 260;
    static constexpr float kTokenSeconds = 0.26f;
    static constexpr int32_t kStrikeWaitMs = 120;
    static constexpr float kHopSeconds = 0.12f;
    static constexpr const char* kTokenKey = "Board/Effects/BonusToken";
    static constexpr const char* kMarkLook = "BonusMark";
    static constexpr const char* kTokenSound = "Board/BonusToken";
    static constexpr const char* kStrikeSound = "Board/BonusStrike";

    LevelBonusStep() = default;
    LevelBonusStep(TurnLimit* model, LevelData* board);
    // The board's turn limit as the model.
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    Tarvik::Task* Execute() override;
    // The strikes' playback, then the carrier's hop.
    Tarvik::Task* RunAttacks() override;

    void OnLevelFinished();
    Tarvik::Task* FlyToken(BoardCell* cell, int32_t remaining, ZorvaEngine::Vector3 start);

    TurnLimit* Model = nullptr;
    BoardCell* CarrierCell = nullptr;
    Tarvik::Action<>* m_OnLevelFinished = nullptr;

protected:
    // The strikes' own changes move the hops' list of empty cells along with the search index.
    void Followed(uint64_t before, BoardCell* emptied) override;

private:
    Tarvik::Async<> RunBonus();
    Tarvik::Async<> FlyTokenAsync(BoardCell* cell, int32_t remaining, ZorvaEngine::Vector3 start);
    // A pooled token sent flying from the start to the cell, the turns left shown and its sound played: the
    // caller hands it back to the pool once it has landed.
    ElementView* LaunchToken(BoardCell* cell, int32_t remaining, ZorvaEngine::Vector3 start);
    Tarvik::Async<> PlayAndHop();
    void PlaceCarrier(Tarvik::List<BoardCell*>* candidates);
    // The action that hands the struck piece's view back when its strike's playback finishes: the step's own
    // unless the last strike's playback has not run it yet (a level torn down under it), then one of its own.
    Tarvik::Action<>* ReleaseAtFinish(UnitView* view);
    void ReleaseStruck();
    void Hop();
    bool Finished();
    void Request(int32_t state);

    // The stage's empty cells as the last hop's whole walk found them, kept as the search index is: each hop
    // asks only these while the board changed by the bonus's own strikes and hops alone.
    StageTargets m_Empty;
    // The struck piece's view that the step's own release action hands back, and whether it is still to run.
    UnitView* m_Struck = nullptr;
    Tarvik::Action<>* m_ReleaseStruck = nullptr;
    bool m_StruckPending = false;
    // The bonus run's candidates and marks, kept for the next run; taken while a run uses them.
    Tarvik::List<BoardCell*>* m_Candidates = nullptr;
    Tarvik::List<BoardCell*>* m_Marked = nullptr;
    bool m_ListsTaken = false;
    // The last delay of the bonus run's own waits (carrier, tokens, strikes): the run awaits each before the next.
    Tarvik::Task* m_BonusDelay = nullptr;
};
} // namespace Game
