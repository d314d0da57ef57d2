#include "game/board/steps/BoardController.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/BoardStepSequence.h"
#include "game/board/steps/ElementKindStep.h"
#include "game/board/steps/TurnOutcomeStep.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <vector>

using namespace Game;

LevelCancellation* LevelCancellation::Current = nullptr;

BoardController::BoardController()
{
    Bus = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    LevelCancellation::Current = Cancellation;
    Subscribe();
    Builder = Tarvik::New<LevelBuilder>();
}

void BoardController::Subscribe()
{
    // Every wait of the board flow fires the delay signal first: that is where a torn-down level stops.
    if (m_WaitHandler == nullptr)
    {
        if (m_WaitDelegate == nullptr)
            m_WaitDelegate = Tarvik::Action<>::Create(this, &BoardController::ThrowIfLevelCancelled);
        m_WaitHandler = m_WaitDelegate;
        // Heard at every wait: the bus calls the method itself.
        Bus->Subscribe<DelayRequestedSignal, &BoardController::ThrowIfLevelCancelled>(m_WaitHandler);
    }
    if (m_SwipeHandler == nullptr)
    {
        if (m_SwipeDelegate == nullptr)
            m_SwipeDelegate = Tarvik::Action<UnitSwipedSignal*>::Create(this, &BoardController::OnUnitSwiped);
        m_SwipeHandler = m_SwipeDelegate;
        Bus->Subscribe<UnitSwipedSignal>(m_SwipeHandler);
    }
}

Tarvik::Task* BoardController::StartLevel(LevelData* level, int32_t levelNumber)
{
    // One level at a time: a level still playing is torn down first.
    if (get_IsRunning() && !Cancellation->Cancelled)
        Teardown();
    const bool lastStopped = !get_IsRunning();
    // The last board is no longer shown: a stopped loop's views go back before the pool and the build hand
    // them out again. A loop still running keeps its own and hands them back once it stops.
    if (lastStopped && Board != nullptr)
        Board->ReleaseViews();
    ViewRegistry::NewPool();
    LevelData* board = Tarvik::Ref<LevelBuilder>(Builder)->Build(level, levelNumber);
    // With the project's profile: the level's tutorial counts as done when the player's quests are off or
    // this level's quest was completed.
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    if (container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
    {
        QuestProgress* quests = Tarvik::Ref<QuestProgress>(container->Resolve<PlayerProfile>()->get_QuestProgress());
        board->get_Runtime()->LevelQuestDone = quests->Flag || quests->LevelIds->Contains(levelNumber);
    }
    // The turn's outcome and the level's end ask the missions; a level whose caller built them keeps those.
    if (board->get_ActiveMissions() == nullptr)
        board->BuildMissions();
    // A loop that has not stopped (held at a wait that may never end) keeps its table and steps, and stops at
    // its next wait by its own cancellation; this level gets a table of its own.
    if (!lastStopped)
    {
        StateTable = Tarvik::New<Tarvik::Dictionary<int32_t, BoardStepSequence*>>();
        AllSteps = Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::List<BoardStep*>*>>();
        KeptSteps = Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::List<BoardStep*>*>>();
        DroppedSteps = Tarvik::New<Tarvik::List<BoardStep*>>();
        m_StepsCleaned = false;
    }
    Board = board;
    Cancellation = Tarvik::New<LevelCancellation>();
    LevelCancellation::Current = Cancellation;
    Subscribe();
    {
        // The kind steps collect their units and learn whether the board needs them from one census of its
        // cells, while only the steps' own set-up runs: the loop and whoever listens to it come after.
        UnitCensus::Scope census(Board);
        if (StateTable->Count() == 0)
            BuildStateTable(Board);
        else
            ReadySteps(Board);
        // Kept from level to level with their room: the engine's heap allocations are dear (each is tracked).
        static std::vector<BoardCell*> s_Cells;
        static std::vector<EnableEntry> s_EnableOrder;
        AttachCellStepsFor(s_Cells, s_EnableOrder);
        EnableAttachedSteps(s_Cells, s_EnableOrder);
        s_Cells.clear();
        s_EnableOrder.clear();
    }
    return Play();
}

Tarvik::List<BoardStep*>* BoardController::AllStepsOf(int32_t state, BoardStepSequence* sequence)
{
    Tarvik::List<BoardStep*>* all = nullptr;
    if (AllSteps->TryGetValue(state, all))
        return all;
    all = Tarvik::New<Tarvik::List<BoardStep*>>();
    for (BoardStep* step : *sequence->get_Steps())
        all->Add(step);
    AllSteps->Add(state, all);
    return all;
}

void BoardController::ReadySteps(LevelData* board)
{
    // All cleaned up before any is readied (unless the teardown of a stopped loop just did): each subscribes
    // again in the order the table first made them.
    if (!m_StepsCleaned)
        for (auto& entry : *StateTable)
            for (BoardStep* step : *AllStepsOf(entry.key, entry.value))
                Tarvik::Ref<BoardStep>(step)->CleanUp();
    m_StepsCleaned = false;
    for (auto& entry : *StateTable)
    {
        Tarvik::List<BoardStep*>* all = AllStepsOf(entry.key, entry.value);
        // The steps were last touched by the level before: the ones two ahead are fetched while one readies.
        constexpr int32_t kAhead = 2;
        int32_t at = 0;
        for (BoardStep* step : *all)
        {
            if (++at + kAhead <= all->Count())
                __builtin_prefetch(all->Items()->Items()[at + kAhead - 1]);
            step->BeginLevel(board);
        }
        entry.value->BeginLevel(all);
    }
    DroppedSteps->Clear();
}

bool BoardController::get_IsRunning() const
{
    return m_Loop != nullptr && !m_Loop->get_IsCompleted();
}

void BoardController::BuildStateTable(LevelData* board)
{
    for (int32_t state : BoardStateTable::kBuildOrder)
        if (BoardStepSequence* sequence = BoardStateTable::BuildState(state, board))
        {
            StateTable->Add(state, sequence);
            AllStepsOf(state, sequence);
        }
}

Tarvik::List<BoardCell*>* BoardController::Cells()
{
    auto* cells = Tarvik::New<Tarvik::List<BoardCell*>>();
    BoardMap* map = Tarvik::Ref<LevelData>(Board)->get_Map();
    if (map == nullptr)
        return cells;
    for (int32_t row = 0; row < map->GetLength(0); ++row)
        for (int32_t column = 0; column < map->GetLength(1); ++column)
            if (BoardCell* cell = map->Get(row, column))
                cells->Add(cell);
    return cells;
}

void BoardController::AttachCellSteps()
{
    std::vector<BoardCell*> cells;
    std::vector<EnableEntry> unused;
    AttachCellStepsFor(cells, unused);
}

void BoardController::AttachCellStepsFor(std::vector<BoardCell*>& cells, std::vector<EnableEntry>& enableOrder)
{
    // A step stays when a cell accepts it. Each step asks the cells in map order up to the first that does,
    // once however many states hold it, instead of every cell asking every step of every state; all are asked
    // before any is dropped. The steps stay reachable through the state table meanwhile, the cells through the
    // board's map: the cells are asked from a plain array, a few thousand calls a level.
    cells.clear();
    if (BoardMap* map = Tarvik::Ref<LevelData>(Board)->get_Map())
        for (int32_t row = 0; row < map->GetLength(0); ++row)
            for (int32_t column = 0; column < map->GetLength(1); ++column)
                if (BoardCell* cell = map->Get(row, column))
                    cells.push_back(cell);
    // Each step notes the pass that asked it and the index of the first cell that accepts it (-1: none). Passes
    // are numbered across controllers, so a note of another pass never reads as this one's.
    static uint32_t s_Pass = 0;
    if (++s_Pass == 0)
        ++s_Pass;
    const uint32_t pass = s_Pass;
    UnitCensus::Scope scope(Board);
    const UnitCensus* census = UnitCensus::Current(Board);
    for (auto& entry : *StateTable)
        for (BoardStep* step : *AllStepsOf(entry.key, entry.value))
        {
            if (step->AttachPass == pass)
                continue;
            // Most steps take the first cell; those that do not answer from what they know of the board (a
            // kind step from the census, a step that answers alike for every cell at once) or ask the others.
            int32_t first = !cells.empty() && step->AcceptsCell(cells[0]) ? 0 : -1;
            if (first < 0 && cells.size() > 1)
            {
                first = step->FirstAcceptedAfter(Board, census, cells);
                if (first == BoardStep::kAskEachCell)
                {
                    first = -1;
                    for (std::size_t i = 1; i < cells.size(); ++i)
                        if (step->AcceptsCell(cells[i]))
                        {
                            first = static_cast<int32_t>(i);
                            break;
                        }
                }
            }
            step->AttachPass = pass;
            step->AttachFirst = first;
        }
    enableOrder.clear();
    // A stopped loop goes over no state's list any more: the lists of the last level are filled again.
    const bool stopped = !get_IsRunning();
    for (auto& entry : *StateTable)
    {
        Tarvik::List<BoardStep*>* all = AllStepsOf(entry.key, entry.value);
        Tarvik::List<BoardStep*>* kept = nullptr;
        if (stopped && KeptSteps->TryGetValue(entry.key, kept) && kept != entry.value->get_Steps() &&
            kept->Capacity() >= all->Count())
            kept->Clear();
        else
        {
            // Room for every step at once: the list does not grow step by step.
            kept = Tarvik::New<Tarvik::List<BoardStep*>>(all->Count());
            KeptSteps->Set(entry.key, kept);
        }
        for (BoardStep* step : *all)
        {
            const int32_t first = step->AttachFirst;
            if (first >= 0)
            {
                kept->Add(step);
                enableOrder.push_back(EnableEntry{first, step});
            }
            else
            {
                step->Disable();
                DroppedSteps->Add(step);
            }
        }
        entry.value->set_Steps(kept);
    }
    // The order in which EnableSteps finds them accepted: by the first cell that accepts each, then in table
    // and list order.
    // A stable insertion sort: a few dozen entries, mostly in order already, and no buffer to allocate.
    for (std::size_t i = 1; i < enableOrder.size(); ++i)
    {
        const EnableEntry entry = enableOrder[i];
        std::size_t j = i;
        for (; j > 0 && enableOrder[j - 1].cell > entry.cell; --j)
            enableOrder[j] = enableOrder[j - 1];
        enableOrder[j] = entry;
    }
}

void BoardController::EnableAttachedSteps(const std::vector<BoardCell*>& cells, const std::vector<EnableEntry>& order)
{
    // EnableSteps walks the cells for every kept step again, asking it of each cell until one accepts. The
    // calls that answer no change nothing, so each kept step is asked again only of the cell that accepted
    // it, in the same order, and the steps are enabled after all are asked, as EnableSteps does. Should a
    // step now answer otherwise, the full walk decides.
    bool same = true;
    for (std::size_t i = 0; same && i < order.size(); ++i)
        same = order[i].step->AcceptsCell(cells[static_cast<std::size_t>(order[i].cell)]);
    if (!same)
    {
        EnableSteps();
        return;
    }
    for (const EnableEntry& entry : order)
        entry.step->Enable();
}

void BoardController::EnableSteps()
{
    auto* pending = Tarvik::New<Tarvik::List<BoardStep*>>();
    for (auto& entry : *StateTable)
        for (BoardStep* step : *entry.value->get_Steps())
            pending->Add(step);
    auto* accepting = Tarvik::New<Tarvik::List<BoardStep*>>();
    for (BoardCell* cell : *Cells())
        for (int32_t i = 0; i < pending->Count();)
        {
            BoardStep* step = (*pending)[i];
            if (step->AcceptsCell(cell))
            {
                accepting->Add(step);
                pending->RemoveAt(i);
            }
            else
            {
                ++i;
            }
        }
    for (BoardStep* step : *accepting)
        step->Enable();
    for (BoardStep* step : *pending)
        step->Disable();
}

Tarvik::Task* BoardController::Run()
{
    return RunStates(StateTable, Cancellation);
}

Tarvik::Async<> BoardController::RunStates(Tarvik::Dictionary<int32_t, BoardStepSequence*>* table,
                                           LevelCancellation* cancellation)
{
    // Its own table and level: a later level may have a table of its own while this loop is still held. Its
    // own waits stop it once its level is cancelled, as the bus does at the waits inside its steps.
    const auto stopIfCancelled = [cancellation]
    {
        if (cancellation->Cancelled)
            Tarvik::Throw<LevelCancelledException>();
    };
    BoardStepSequence* state = (*table)[0];
    BoardStepSequence::PhaseRun run;
    Tarvik::WaitThrough pollRun;
    while (true)
    {
        state->FireStateSignal();
        for (int32_t phase = 0; phase < 3; ++phase)
        {
            bool waits = false;
            if (phase == 1 && state->GetClass() == State5Sequence::StaticClass())
            {
                // The player's poll, gone through here as its routine would go through it, and on from its end as
                // that routine's end would have resumed this loop: no routine per visit.
                auto* poll = static_cast<State5Sequence*>(state);
                pollRun.Begin();
                Tarvik::Exception* failure = nullptr;
                try
                {
                    while (poll->get_NextState() == 5)
                    {
                        Tarvik::Task* pass = poll->StartPass(run);
                        if (run.driving)
                        {
                            do
                                co_await run.Through.Await(pass);
                            while ((pass = poll->ContinuePhase(run, pass)) != nullptr);
                            pollRun.Absorb(run.Through);
                            co_await run.Through.End();
                            run.ThrowIfFailed();
                        }
                        else
                            co_await pass;
                        Tarvik::Task* wait = poll->WaitAfterPass();
                        co_await pollRun.Await(wait);
                        wait->ThrowIfFaulted();
                    }
                }
                catch (...)
                {
                    failure = Tarvik::detail::CurrentExceptionAsScript();
                }
                co_await pollRun.End();
                waits = pollRun.Suspended();
                if (failure != nullptr)
                    Tarvik::Raise(failure);
                if (waits)
                    stopIfCancelled();
                continue;
            }
            Tarvik::Task* work = state->StartPhase(phase, run);
            if (run.driving)
            {
                // The loop goes through the phase's waits itself, and on from its end as the phase's own routine
                // ending would have resumed it.
                do
                    co_await run.Through.Await(work);
                while ((work = state->ContinuePhase(run, work)) != nullptr);
                co_await run.Through.End();
                waits = run.Through.Suspended();
                run.ThrowIfFailed();
            }
            else
            {
                // A phase that finished at once was no wait.
                waits = !work->get_IsCompleted();
                co_await work;
            }
            if (waits)
                stopIfCancelled();
        }
        const int32_t next = state->get_NextState();
        if (next == kEnd)
            co_return;
        state = (*table)[next];
        co_await BoardDelay::WaitAgain(m_Between, 1);
        stopIfCancelled();
    }
}

Tarvik::Task* BoardController::Play()
{
    m_Loop = PlayStates();
    return m_Loop;
}

Tarvik::Async<> BoardController::PlayStates()
{
    LevelData* board = Board;
    LevelCancellation* cancellation = Cancellation;
    try
    {
        co_await RunStates(StateTable, cancellation);
    }
    catch (const Tarvik::ThrownException& e)
    {
        LoopStopped(board, cancellation);
        if (e.As<LevelCancelledException>() == nullptr)
            throw;
        ZorvaEngine::Debug::Log(Tarvik::String::New(kCancelledLine));
        co_return;
    }
    LoopStopped(board, cancellation);
}

void BoardController::LoopStopped(LevelData* board, LevelCancellation* cancellation)
{
    // A loop that ended must not stop the waits of the level after it, nor take its input.
    if (cancellation == Cancellation)
        Unsubscribe();
    // A torn-down board is no longer shown and none of its steps runs any more: its views go back. A board
    // that played to its end stays on show (under the result screen) until the next level or the teardown.
    if (cancellation->Cancelled && board != nullptr)
        board->ReleaseViews();
}

void BoardController::ThrowIfLevelCancelled()
{
    // Its own level's cancellation: a loop of an earlier level still unwinding must not stop this one.
    if (!Cancellation->Cancelled)
        return;
    Unsubscribe();
    Tarvik::Throw<LevelCancelledException>();
}

void BoardController::Unsubscribe()
{
    if (m_SwipeHandler != nullptr)
        Bus->Unsubscribe<UnitSwipedSignal>(m_SwipeHandler);
    m_SwipeHandler = nullptr;
    if (m_WaitHandler == nullptr)
        return;
    Bus->Unsubscribe<DelayRequestedSignal>(m_WaitHandler);
    m_WaitHandler = nullptr;
}

void BoardController::OnUnitSwiped(UnitSwipedSignal* signal)
{
    if (signal == nullptr || signal->Model == nullptr || Board == nullptr)
        return;
    for (BoardCell* cell : *Cells())
        if (static_cast<Tarvik::Object*>(cell->Element) == signal->Model)
        {
            Bus->Fire(Tarvik::New<SwapRequestSignal>(cell->Position, signal->Direction));
            return;
        }
}

void BoardController::Teardown()
{
    // The states forget their steps here; the controller keeps them for the next level.
    for (auto& entry : *StateTable)
    {
        AllStepsOf(entry.key, entry.value);
        entry.value->Clear();
    }
    for (BoardStep* step : *DroppedSteps)
        step->CleanUp();
    DroppedSteps->Clear();
    if (Board != nullptr)
    {
        Board->ReleaseMissions();
        // A loop still unwinding may still touch its views: it hands them back itself once it has stopped.
        if (!get_IsRunning())
            Board->ReleaseViews();
    }
    // A swipe after the level's end swaps nothing.
    if (m_SwipeHandler != nullptr)
        Bus->Unsubscribe<UnitSwipedSignal>(m_SwipeHandler);
    m_SwipeHandler = nullptr;
    Cancellation->Cancel();
    // A loop still unwinding may run a step on after its clean-up: the next level cleans up again.
    m_StepsCleaned = !get_IsRunning();
}

TARVIK_REGISTER(LevelCancelledException, kGameImage, "Game", "LevelCancelledException") {}

TARVIK_REGISTER(LevelCancellation, kGameImage, "Game", "LevelCancellation")
{
    r.Field("Cancelled", &LevelCancellation::Cancelled);
    r.StaticField("Current", &LevelCancellation::Current);
}

TARVIK_REGISTER(BoardController, kGameImage, "Game", "BoardController")
{
    r.Field("StateTable", &BoardController::StateTable);
    r.Field("AllSteps", &BoardController::AllSteps);
    r.Field("DroppedSteps", &BoardController::DroppedSteps);
    r.Field("KeptSteps", &BoardController::KeptSteps);
    r.Field("Bus", &BoardController::Bus);
    r.Field("Builder", &BoardController::Builder);
    r.Field("Board", &BoardController::Board);
    r.Field("Cancellation", &BoardController::Cancellation);
    r.Field("waitHandler", &BoardController::m_WaitHandler);
    r.Field("swipeHandler", &BoardController::m_SwipeHandler);
    r.Field("waitDelegate", &BoardController::m_WaitDelegate);
    r.Field("swipeDelegate", &BoardController::m_SwipeDelegate);
    r.Field("loop", &BoardController::m_Loop);
    r.Field("stepsCleaned", &BoardController::m_StepsCleaned);
    r.Method("OnUnitSwiped", &BoardController::OnUnitSwiped);
    r.Method("StartLevel", &BoardController::StartLevel);
    r.Method("BuildStateTable", &BoardController::BuildStateTable);
    r.Method("ReadySteps", &BoardController::ReadySteps);
    r.Method("AttachCellSteps", &BoardController::AttachCellSteps);
    r.Method("EnableSteps", &BoardController::EnableSteps);
    r.Method("Run", &BoardController::Run);
    r.Method("Play", &BoardController::Play);
    r.Method("ThrowIfLevelCancelled", &BoardController::ThrowIfLevelCancelled);
    r.Method("Teardown", &BoardController::Teardown);
    r.Method("get_IsRunning", &BoardController::get_IsRunning);
}
