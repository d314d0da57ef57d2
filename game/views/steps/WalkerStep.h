#pragma once
// Walkers (kind-3 elements) advance one cell a turn against the flow of the cell they stand on: they eat a
// plain, kind-8 or kind-9 element in their way unless it is protected, pass over gaps, jump through portal
// entries and leave a trail element in the cell they left. All moves play together. Walkers on exit cells are
// announced to the views with a WalkerSignal, and the board waits for the views' reply: accepted lets the
// walkers out and raises the request's offer index, rejected ends the level's turns.

#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/steps/BoardStep.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class ElementKind3;
class LevelData;
class LockCounter;
class TurnLimit;
class ViewReplySignal;

class WalkerStep final : public BoardStep
{
    TARVIK_CLASS(WalkerStep, BoardStep)

public:
    static constexpr const char* kWalkSound = "WalkerStep";
    static constexpr float kMoveSeconds = 0.5f;
    static constexpr int32_t kSettleMs = 500;

    WalkerStep() = default;
    // The board's turn offer is the request the exits answer to.
    explicit WalkerStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    Tarvik::Task* Execute() override;

    // Moves the walker from the cell into the other when the way is open; a walker that leaves an exit
    // cell (or stands on one) marks an announcement due either way.
    bool TryWalk(BoardCell* from, BoardCell* to);
    // The first cell past a run of gaps, stepping against each gap's flow; null when the way ends.
    BoardCell* FollowPortals(BoardCell* cell);
    // The cell of the paired portal exit when the cell is a portal entry, else null.
    BoardCell* PortalJump(BoardCell* cell);
    // A new trail element in the cell the walker left; false, with a warning and the cell untouched, when
    // the level names a trail the factory cannot make.
    bool LeaveTrail(BoardCell* from, ElementKind3* walker);
    void MoveView(BoardCell* cell);
    void OnReply(ViewReplySignal* reply);

    LevelData* Context = nullptr;
    TurnLimit* Request = nullptr;
    Tarvik::List<BoardCell*>* ExitCells = Tarvik::New<Tarvik::List<BoardCell*>>();
    Tarvik::List<BoardCell*>* PortalArrivals = Tarvik::New<Tarvik::List<BoardCell*>>();
    Tarvik::List<BoardCell*>* PendingMoves = Tarvik::New<Tarvik::List<BoardCell*>>();
    // One counter per announcement: a fulfilled counter would not hold the next wait.
    LockCounter* Lock = nullptr;
    bool ExitPending = false;
    // An announcement waits for its reply; a reply to another request of the board is not the walkers'.
    bool AwaitingReply = false;
    Tarvik::Action<ViewReplySignal*>* m_OnReply = nullptr;

private:
    Tarvik::Async<> Run();
    void Report(int32_t state);
    // The cell of the area at the offset from the cell, or null.
    BoardCell* AreaNeighbour(BoardCell* cell, int32_t dx, int32_t dy);

    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};
} // namespace Game
