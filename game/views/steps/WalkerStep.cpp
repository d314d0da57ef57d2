/*
 * Moves each free walker one step against its cell's gravity, or through a portal, eating plain
 * pieces on the way and leaving a trail element behind. Run first changes the board model for all
 * walkers and only then moves their views. A walker that began its turn on an exit cell raises
 * ExitPending, which makes Run fire one signal and wait on Lock. OnReply then removes the walkers
 * or ends the turns, and releases the lock so that Run can finish.
 */
#include "game/views/steps/WalkerStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardFactory.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/StageCensus.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/meta/ElementPlacement.h"
#include "game/ui/windows/LockCounter.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;
using ZorvaEngine::Vector2Int;

namespace
{
// Plain pieces and kinds 8 and 9 are eaten; everything else stops a walker.
bool IsEdible(int32_t kind)
{
    // Setting the lowest bit maps both 8 and 9 to 9, while 10 becomes 11 and fails.
    return kind == 1 || (kind | 1) == 9;
}
} // namespace

WalkerStep::WalkerStep(LevelData* context)
    : Context(context), Request(Tarvik::Ref<LevelData>(context)->Turns), Lock(Tarvik::New<LockCounter>())
{
    m_OnReply = Tarvik::Action<ViewReplySignal*>::Create(this, &WalkerStep::OnReply);
    SignalBus->Subscribe<ViewReplySignal>(m_OnReply);
}

void WalkerStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Context = board;
    Request = Tarvik::Ref<LevelData>(board)->Turns;
    ExitCells->Clear();
    PortalArrivals->Clear();
    PendingMoves->Clear();
    Lock = Tarvik::New<LockCounter>();
    // Left set from the level before, this would send Execute into Run and raise an exit offer on
    // a board where no walker stands on an exit.
    ExitPending = false;
    AwaitingReply = false;
    SignalBus->Subscribe<ViewReplySignal>(m_OnReply);
}

void WalkerStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<ViewReplySignal>(m_OnReply);
}

void WalkerStep::Report(int32_t state)
{
    // The codes sent from this step are 1, after a walk and for each walker taken off the board,
    // and 8 when the offer is declined. Without a callback the code is dropped.
    if (Tarvik::Action<int32_t>* report = get_OnCompleted())
        report->Invoke(state);
}

BoardCell* WalkerStep::AreaNeighbour(BoardCell* cell, int32_t dx, int32_t dy)
{
    // The cell's position is converted because GetCell looks up by stage coordinates. Callers pass
    // the negated gravity: for gravity (0, -1) the offset is (0, 1). The result may be null, which
    // FollowPortals and TryWalk both accept.
    return Context->GetCell(Context->ToStageLocal(cell->Position + Vector2Int(dx, dy)));
}

Tarvik::Task* WalkerStep::Execute()
{
    // Most stages hold no walker, and no exit waits for its reply: the turn goes on at once, without a routine.
    if (Enabled && !ExitPending && Context != nullptr && !StageCensus::Of(Context).MayHold<ElementKind3>())
    {
        // The lists are emptied here just as Run would do it, so no cells from an earlier turn
        // stay in them.
        PortalArrivals->Clear();
        ExitCells->Clear();
        return BoardStep::Execute();
    }
    return Run();
}

Tarvik::Async<> WalkerStep::Run()
{
    if (!Enabled)
        co_return;
    LevelData* level = Tarvik::Ref<LevelData>(Context).operator->();
    PortalArrivals->Clear();
    ExitCells->Clear();
    bool anyMoved = false;
    for (int32_t row = 0; row < level->get_StageHeight(); ++row)
        for (int32_t column = 0; column < level->get_StageWidth(); ++column)
        {
            BoardCell* cell = level->GetCell(row, column);
            if (cell == nullptr || cell->get_IsEmpty())
                continue;
            auto* walker = Tarvik::As<ElementKind3>(cell->Element);
            // A cell reached through a portal this turn is passed over. The exit of a portal can
            // lie further along the scan, and the walker would otherwise move twice.
            if (walker == nullptr || walker->get_UnitId() != 3 || BoardQuery::IsHeld(walker) ||
                PortalArrivals->Contains(cell))
                continue;
            // A newly spawned walker sits out one pass; clearing the flag lets it walk on the
            // next.
            if (walker->Spawning)
            {
                walker->Spawning = false;
                continue;
            }
            BoardCell* target = AreaNeighbour(cell, -cell->Gravity.m_X, -cell->Gravity.m_Y);
            // A portal entry takes precedence over the neighbouring cell. The arrival is listed
            // before the walk is tried and taken off again if the walk fails, so that no view is
            // placed at a portal its walker never went through.
            if (BoardCell* jump = PortalJump(cell))
            {
                target = jump;
                PortalArrivals->Add(target);
            }
            else
                target = FollowPortals(target);
            // What counts is the cell the walker starts from. One that steps onto an exit during
            // this pass is listed when a later pass finds it there.
            if (BoardQuery::FindEffect<CellEffectKind2>(cell) != nullptr)
                ExitCells->Add(cell);
            if (TryWalk(cell, target))
            {
                PendingMoves->Add(target);
                anyMoved = true;
            }
            else
                PortalArrivals->Remove(target);
        }

    if (anyMoved)
    {
        // The walk's sound name is made once, not every turn the walkers move.
        static Tarvik::String* const s_WalkSound = Tarvik::String::New(kWalkSound);
        GameAudioManager::PlaySound(s_WalkSound, 0, 1.0f);
        // Views that came through a portal are put straight at their arrival cell, so the move
        // below does not slide them across the board from the entry.
        for (BoardCell* arrival : *PortalArrivals)
            if (auto* view = level->GetElementView<ElementView>(Tarvik::Ref<ElementBase>(arrival->Element)->get_Uid()))
                view->SetPosition(
                    {static_cast<float>(arrival->Position.m_X), static_cast<float>(arrival->Position.m_Y), 0.0f});
        for (BoardCell* moved : *PendingMoves)
            MoveView(moved);
        PendingMoves->Clear();
        SignalBus->Fire(Tarvik::New<BoardChangeSignal>());
        // Reported once per walk, however many walkers moved.
        Report(1);
        co_await BoardDelay::WaitAgain(m_Delay, kSettleMs);
    }

    if (ExitPending)
    {
        Lock = Tarvik::New<LockCounter>();
        Lock->Acquire();
        // Set before the signal is fired, as OnReply ignores a reply that nobody awaits; one sent
        // from inside Fire would be lost and the wait would not end.
        AwaitingReply = true;
        auto* signal = Tarvik::New<WalkerSignal>();
        signal->Current = Tarvik::Ref<TurnLimit>(Request)->CurrentOfferValue();
        // One offer covers all exits of the turn: with two walkers on exits it carries a count of
        // 2, and accepting it raises WalkerCounter by 2 but OffersTaken by 1.
        signal->ExitCount = ExitCells->Count();
        signal->LevelCounter = Tarvik::Ref<BattleProgress>(level->get_Runtime())->WalkerCounter;
        SignalBus->Fire(signal);
        co_await Lock->get_Notifier();
        ExitPending = false;
    }
}

bool WalkerStep::TryWalk(BoardCell* from, BoardCell* to)
{
    bool moved = false;
    // A missing target or a barrier ends the walk here. Otherwise an edible piece must be neither
    // protected nor on a blocked cell, and an empty cell must not be blocked. Any other occupant
    // leaves the way closed.
    if (to != nullptr && !BoardQuery::HasBarrierBetween(from, to, Context))
    {
        bool open = false;
        if (!to->get_IsEmpty() && IsEdible(to->Element->get_UnitId()))
        {
            open = !BoardQuery::IsProtected(to->Element) && !BoardQuery::IsBlocked(to);
            // The eaten element's view goes first, while the cell still refers to the element;
            // SetElement then puts the walker in its place.
            if (open)
                ElementPlacement::ReleaseElementView(to->Element, Context);
        }
        else
            open = !BoardQuery::IsBlocked(to) && to->get_IsEmpty();
        if (open)
        {
            // The order matters: the walker is stored in its new cell before the old one is
            // cleared, and LeaveTrail needs the old cell empty. Its result is not used, so the
            // walk counts even without a trail.
            to->SetElement(from->Element);
            from->SetElement(nullptr);
            LeaveTrail(from, Tarvik::Cast<ElementKind3>(to->Element));
            moved = true;
        }
    }
    // Tested whether or not the walker moved, so one that is stuck on an exit still raises the
    // offer.
    if (BoardQuery::FindEffect<CellEffectKind2>(from) != nullptr)
        ExitPending = true;
    return moved;
}

BoardCell* WalkerStep::FollowPortals(BoardCell* cell)
{
    // Null and ordinary cells come back unchanged, so Run can pass its target through without
    // checking it.
    if (cell == nullptr || cell->get_Kind() != kCellGap)
        return cell;
    // A gap's link is its own position; a ring of gaps would never end, so no way is longer than the map.
    BoardCell* current = cell;
    for (int32_t steps = Context->get_RowCount() * Context->get_ColumnCount(); current->get_Kind() == kCellGap; --steps)
    {
        // On a 9 by 9 map the way ends after 81 steps. Null means that there is no way through,
        // and TryWalk then leaves the walker where it is.
        if (steps == 0)
            return nullptr;
        BoardCell* next = AreaNeighbour(current, -current->Gravity.m_X, -current->Gravity.m_Y);
        // The barrier is looked for from the next cell along that cell's own gravity, which is the
        // side the walker comes in from when both cells share the same gravity.
        if (next == nullptr || BoardQuery::HasBarrierInDirection(next, next->Gravity, Context))
            return nullptr;
        current = next;
    }
    return current;
}

BoardCell* WalkerStep::PortalJump(BoardCell* cell)
{
    auto* entry = BoardQuery::FindEffect<CellEffectKind6>(cell);
    if (entry == nullptr)
        return nullptr;
    BoardCell* paired = nullptr;
    // The partner is the cell whose kind-7 effect has the same portal id. Without one the answer
    // is null, and Run falls back to the neighbouring cell.
    return BoardQuery::TryFindCellWithFeature<CellEffectKind7>(Context, entry->PortalId, paired) ? paired : nullptr;
}

bool WalkerStep::LeaveTrail(BoardCell* from, ElementKind3* walker)
{
    // Zero stands for a trail not chosen yet. The settings' unit and tier are stored on the
    // walker, so later steps reuse them, and a walker that came with its own unit keeps it.
    if (walker->SpawnedUnit == 0)
    {
        RamSettings* settings = Tarvik::Ref<RamSettings>(Context->RamData).operator->();
        walker->SpawnedUnit = settings->SpawnedUnit;
        walker->SpawnedTier = settings->SpawnedTier;
    }
    // Checked before creation; the walker has already moved by now, so a type that cannot be made
    // just leaves the cell empty.
    if (!BoardFactory::CanCreate(walker->SpawnedUnit))
    {
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New("WalkerStep: no element of trail type " +
                                                           std::to_string(walker->SpawnedUnit) + "; no trail left"));
        return false;
    }
    // The walker has just left the cell, so it is empty.
    ElementBase* trail = BoardFactory::CreateElementAtTier(walker->SpawnedUnit, walker->SpawnedTier);
    from->SetElement(trail);
    ElementPlacement::ShowElement(trail, from, Context);
    return true;
}

void WalkerStep::MoveView(BoardCell* cell)
{
    // The element is read below, so an empty cell has to be turned away first.
    if (cell->get_IsEmpty())
        return;
    if (auto* view = Context->GetElementView<ElementView>(cell->Element->get_Uid()))
        view->MoveTo(nullptr, BoardQuery::DisplayPoint(cell), kMoveSeconds);
}

void WalkerStep::OnReply(ViewReplySignal* reply)
{
    if (!AwaitingReply || !Tarvik::Ref<ViewReplySignal>(reply)->Handled)
        return;
    // Cleared before anything is changed, so a second reply to the same offer neither counts the
    // walkers again nor releases the lock twice.
    AwaitingReply = false;
    TurnLimit* request = Tarvik::Ref<TurnLimit>(Request).operator->();
    if (reply->Accepted)
    {
        BattleProgress* progress = Tarvik::Ref<BattleProgress>(Context->get_Runtime()).operator->();
        for (BoardCell* cell : *ExitCells)
        {
            // An exit cell that no longer holds anything is not counted.
            if (cell->get_IsEmpty())
                continue;
            ElementPlacement::ReleaseElementView(cell->Element, Context);
            cell->SetElement(nullptr);
            ++progress->WalkerCounter;
            Report(1);
        }
        ++request->OffersTaken;
    }
    else
    {
        // Declining ends the level's turns. The flag is the one ViewRequestStep tests on the same
        // turn limit, so no extra turns are offered afterwards.
        request->Turns = 0;
        request->Flag = true;
        Report(8);
    }
    // Released last on both paths, so Run resumes with the board and the turn limit already up to
    // date.
    Tarvik::Ref<LockCounter>(Lock)->Release();
}

TARVIK_REGISTER(WalkerStep, kGameImage, "Game", "WalkerStep")
{
    r.Field("Context", &WalkerStep::Context);
    r.Field("Request", &WalkerStep::Request);
    r.Field("ExitCells", &WalkerStep::ExitCells);
    r.Field("PortalArrivals", &WalkerStep::PortalArrivals);
    r.Field("PendingMoves", &WalkerStep::PendingMoves);
    r.Field("Lock", &WalkerStep::Lock);
    r.Field("m_OnReply", &WalkerStep::m_OnReply);
    r.Method("Execute", &WalkerStep::Execute);
    r.Method("CleanUp", &WalkerStep::CleanUp);
}
