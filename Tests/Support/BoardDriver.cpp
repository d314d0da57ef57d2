/*
 * Plays a board level in virtual time, so waits cost no real time. ReadLevel parses the level
 * file; Run starts the controller, then alternates between draining posted tasks and jumping the
 * clock to the next delay, until the level ends, the board reaches kMoveState or nothing more can
 * happen. The task clock, level seed and board delay are shared beyond a single run, so runs must
 * not overlap.
 */
#include "Tests/Support/BoardDriver.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelSeed.h"
#include "game/board/steps/BoardController.h"
#include "game/board/steps/BoardDelay.h"
#include "game/util/DataFileLoader.h"
#include "game/views/BoardView.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Exception.h"
#include "Tarvik/List.h"
#include "Tarvik/Task.h"
#include "Tarvik/TypeOf.h"

namespace
{
constexpr int kDrainPasses = 8;

// Repeated passes pick up work posted by earlier ones, while the fixed count keeps tasks that
// repost themselves from looping forever.
void Drain()
{
    for (int i = 0; i < kDrainPasses; ++i)
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
}

std::string Describe(Tarvik::Exception* exception)
{
    return exception == nullptr ? "unknown error"
                                : std::string(exception->GetClass()->Name()) + ": " + exception->GetMessage()->ToUtf8();
}
} // namespace

Game::LevelData* BoardDriver::ReadLevel(const std::string& path, std::string& error)
{
    try
    {
        auto* converters = Tarvik::New<Tarvik::List<Zorva::Kits::JsonConverter*>>();
        Tarvik::Array<Zorva::Kits::JsonConverter*>* list = Game::LevelData::CreateConverters();
        for (int32_t i = 0; i < list->Length(); ++i)
            converters->Add((*list)[i]);
        auto* source = Tarvik::New<Game::FileTextSource>(Tarvik::String::New(path));
        auto* level = Tarvik::As<Game::LevelData>(
            Game::DataFileLoader::Read(source, converters, Tarvik::TypeOf<Game::LevelData>()));
        if (level == nullptr || level->get_Map() == nullptr)
            error = "not a level: " + path;
        // Success is judged by the error string, so the caller must pass it in empty; old text in
        // it would turn a good level into null.
        return error.empty() ? level : nullptr;
    }
    catch (const Tarvik::ThrownException& e)
    {
        error = Describe(e.Get());
        return nullptr;
    }
}

BoardRun BoardDriver::Run(Game::LevelData* level, int32_t levelNumber, int32_t seed, int64_t maxBoardMs)
{
    BoardRun run;
    Tarvik::VirtualTaskClock clock;
    Tarvik::SetTaskClock(&clock);
    ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
    Game::BoardDelay::Reset();
    Game::LevelSeed::Set(seed);

    auto* controller = Tarvik::New<Game::BoardController>();
    std::vector<int32_t>* states = &run.states;
    // The listener writes through a pointer into the local run, so it has to be unsubscribed
    // before this method returns.
    auto* listener = Tarvik::Action<Game::BoardStateSignal*>::FromLambda([states](Game::BoardStateSignal* signal)
                                                                         { states->push_back(signal->State); });
    controller->Bus->Subscribe<Game::BoardStateSignal>(listener);

    Tarvik::Task* task = nullptr;
    try
    {
        // If this throws, task stays null: the loops below are skipped, but the unsubscribing,
        // teardown and resets still happen.
        task = controller->StartLevel(level, levelNumber);
    }
    catch (const Tarvik::ThrownException& e)
    {
        run.error = Describe(e.Get());
    }
    while (task != nullptr)
    {
        Drain();
        if (task->get_IsCompleted())
        {
            run.ended = true;
            if (task->get_IsFaulted())
                run.error = Describe(task->get_Exception());
            break;
        }
        // Tested after completion, so a finished level counts as ended even if its last signalled
        // state was the move state.
        if (!run.states.empty() && run.states.back() == kMoveState)
        {
            run.waitsForMove = true;
            break;
        }
        const int64_t due = Tarvik::NextDelayDue();
        if (due < 0)
        {
            run.error = "the board stopped without a wait";
            break;
        }
        // The limit is checked before the jump: with a limit of 60000 and the next delay due at
        // 60500, the clock stays where it was.
        if (due > maxBoardMs)
        {
            run.error = "no move to wait for within the board time";
            break;
        }
        // At 1200 with a delay due at 1500 the clock moves 300; an overdue delay moves it by 0 and
        // leaves the work to the next drain.
        clock.Advance(std::max<int64_t>(0, due - clock.NowMilliseconds()));
    }
    // Read before the winding down below, which moves the clock further and would otherwise
    // inflate the board time.
    run.boardMs = clock.NowMilliseconds();

    controller->Bus->Unsubscribe<Game::BoardStateSignal>(listener);
    controller->Teardown();
    // The loop stops at its next wait.
    for (int i = 0; i < 4 && task != nullptr && !task->get_IsCompleted(); ++i)
    {
        const int64_t due = Tarvik::NextDelayDue();
        clock.Advance(due > clock.NowMilliseconds() ? due - clock.NowMilliseconds() : 0);
        Drain();
    }
    Game::LevelSeed::Clear();
    // The clock lives on this stack frame, so it must be unhooked before returning.
    Tarvik::SetTaskClock(nullptr);
    return run;
}

std::string BoardDriver::PrintBoard(Game::LevelData* level)
{
    return Game::BoardView::Print(level);
}
