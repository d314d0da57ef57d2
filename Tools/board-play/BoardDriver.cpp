#include "Tools/board-play/BoardDriver.h"
#include "Tools/board-play/TurnFlowResponders.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/LevelSeed.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/board/steps/BoardController.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/TurnOutcomeStep.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/MetaSignals.h"
#include "game/util/DataFileLoader.h"
#include "game/views/BoardView.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/steps/SwapStep.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "ScriptAPI/JSONSerialize/JsonUtility.h"

#include "Tarvik/Exception.h"
#include "Tarvik/List.h"
#include "Tarvik/Task.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kDrainPasses = 8;
constexpr int32_t kUnitPhaseState = 4;

// Up to kDrainPasses passes; a pass that ran nothing changed nothing, so the passes after it would run
// nothing either.
void Drain()
{
    for (int i = 0; i < kDrainPasses; ++i)
        if (ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasksCounted() == 0)
            break;
}

Game::SwapStep* FindSwapStep(Game::BoardStepSequence* state)
{
    for (Game::BoardStep* step : *state->get_Steps())
        if (auto* swap = Tarvik::As<Game::SwapStep>(step))
            return swap;
    return nullptr;
}

// A cell as PrintBoard writes it, kept as a number while a phase runs: no cell, an empty cell, a coloured
// element's colour, or another element's unit id.
constexpr int64_t kNoCell = -2;
constexpr int64_t kEmptyCell = -1;
constexpr int64_t kUnitMark = int64_t{1} << 32;

// A coloured element of any kind; most are of the class itself (the caller's record of it, read once per
// board), told without the search of its bases.
bool IsColoured(Game::ElementBase* element, const Tarvik::Class* coloured)
{
    return element->GetClass() == coloured || Tarvik::As<Game::ColouredElement>(element) != nullptr;
}

int64_t CellToken(Game::BoardCell* cell, const Tarvik::Class* coloured)
{
    if (cell == nullptr)
        return kNoCell;
    Game::ElementBase* element = cell->Element;
    if (element == nullptr)
        return kEmptyCell;
    if (IsColoured(element, coloured))
        return element->ColorId;
    return kUnitMark + element->get_UnitId();
}

std::string TokenText(int64_t token)
{
    if (token == kNoCell)
        return " ";
    if (token == kEmptyCell)
        return ".";
    return token >= kUnitMark / 2 ? "u" + std::to_string(token - kUnitMark) : std::to_string(token);
}

// Into the caller's list, which keeps its room from one turn to the next.
void Snapshot(Game::LevelData* level, std::vector<int64_t>& tokens)
{
    tokens.clear();
    Game::BoardMap* map = level->get_Map();
    if (map == nullptr)
        return;
    tokens.reserve(static_cast<std::size_t>(map->GetLength(0)) * static_cast<std::size_t>(map->GetLength(1)));
    const Tarvik::Class* coloured = Game::ColouredElement::StaticClass();
    for (int32_t row = 0; row < map->GetLength(0); ++row)
        for (int32_t column = 0; column < map->GetLength(1); ++column)
            tokens.push_back(CellToken(map->Get(row, column), coloured));
}

// The cells whose token differs from the snapshot, row by row.
void AppendChanges(Game::LevelData* level, const std::vector<int64_t>& before, std::vector<CellChange>& changes)
{
    Game::BoardMap* map = level->get_Map();
    const Tarvik::Class* coloured = Game::ColouredElement::StaticClass();
    std::size_t i = 0;
    for (int32_t row = 0; map != nullptr && row < map->GetLength(0); ++row)
        for (int32_t column = 0; column < map->GetLength(1); ++column, ++i)
        {
            const int64_t now = CellToken(map->Get(row, column), coloured);
            if (i < before.size() && before[i] != now)
                changes.push_back(CellChange{{column, row}, TokenText(before[i]), TokenText(now)});
        }
}

// The file's bytes, read straight into the text (a stream and a string stream copied them twice). False when
// it cannot be opened or read, or is a folder.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    bool ok = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    // One byte beyond the size: the read that finds the end needs room, and a file that grew is read on.
    text.resize(static_cast<size_t>(std::max<off_t>(info.st_size, 0)) + 1);
    size_t used = 0;
    while (ok)
    {
        if (used == text.size())
            text.resize(text.size() * 2);
        const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        used += static_cast<size_t>(got);
    }
    ::close(fd);
    text.resize(ok ? used : 0);
    return ok;
}

int64_t ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string Describe(Tarvik::Exception* exception)
{
    return exception == nullptr ? "unknown error"
                                : std::string(exception->GetClass()->Name()) + ": " + exception->GetMessage()->ToUtf8();
}

// One controller plays every game on the project's bus; its trace listeners write into the run being played.
struct DriverTrace
{
    BoardRun* run = nullptr;
    Game::LevelData* level = nullptr;
    // The board as the unit phase of a played move found it; empty outside that phase.
    std::vector<int64_t> phaseStart;
    // Process CPU time when a step decided the level's outcome; 0 until one does.
    int64_t endStartCpu = 0;
};
DriverTrace s_Trace;
bool s_TimePhases = false;
Game::BoardController* s_Controller = nullptr;
// The bus the listeners are on: once per bus, whichever controller plays.
Zorva::Kits::SignalBus* s_ListeningBus = nullptr;

// The first decision counts: the end runs from there.
void StartEnd()
{
    if (s_TimePhases && s_Trace.endStartCpu == 0)
        s_Trace.endStartCpu = ProcessCpuNs();
}

void CloseUnitPhase()
{
    if (!s_Trace.phaseStart.empty() && !s_Trace.run->turns.empty())
        AppendChanges(s_Trace.level, s_Trace.phaseStart, s_Trace.run->turns.back().unitPhase);
    s_Trace.phaseStart.clear();
}

void Listen(Zorva::Kits::SignalBus* bus)
{
    bus->Subscribe<Game::BoardStateSignal>(Tarvik::Action<Game::BoardStateSignal*>::FromLambda(
        [](Game::BoardStateSignal* signal)
        {
            BoardRun* run = s_Trace.run;
            if (run == nullptr)
                return;
            run->states.push_back(signal->State);
            CloseUnitPhase();
            if (!run->turns.empty())
            {
                run->turns.back().states.push_back(signal->State);
                if (signal->State == kUnitPhaseState)
                    Snapshot(s_Trace.level, s_Trace.phaseStart);
            }
        }));
    bus->Subscribe<Game::AttackGroupSignal>(Tarvik::Action<Game::AttackGroupSignal*>::FromLambda(
        [](Game::AttackGroupSignal* signal)
        {
            if (s_Trace.run != nullptr && !s_Trace.run->turns.empty())
                s_Trace.run->turns.back().groups.push_back(signal->Count);
        }));
    bus->Subscribe<Game::LevelResultSignal>(Tarvik::Action<Game::LevelResultSignal*>::FromLambda(
        [](Game::LevelResultSignal* signal)
        {
            if (s_Trace.run != nullptr)
                s_Trace.run->won = s_Trace.run->won || signal->Won;
        }));
    bus->Subscribe<Game::OutOfTurnsSignal>(Tarvik::Action<Game::OutOfTurnsSignal*>::FromLambda(
        [](Game::OutOfTurnsSignal*)
        {
            if (s_Trace.run != nullptr)
            {
                s_Trace.run->lost = true;
                StartEnd();
            }
        }));
    bus->Subscribe<Game::BattleDecidedSignal>(Tarvik::Action<Game::BattleDecidedSignal*>::FromLambda(
        [](Game::BattleDecidedSignal*)
        {
            if (s_Trace.run != nullptr)
                StartEnd();
        }));
    bus->Subscribe<Game::IntroAnswerSignal>(Tarvik::Action<Game::IntroAnswerSignal*>::FromLambda(
        [](Game::IntroAnswerSignal*)
        {
            if (s_Trace.run != nullptr && s_Trace.run->introAnsweredAt < 0)
                s_Trace.run->introAnsweredAt = static_cast<int32_t>(s_Trace.run->states.size());
        }));
}

// The project's controller, made with its listeners on the first game and again for a new project's bus.
Game::BoardController* SharedController()
{
    Zorva::Kits::SignalBus* bus =
        Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    if (s_Controller == nullptr || s_Controller->Bus != bus)
        s_Controller = Tarvik::New<Game::BoardController>();
    if (s_ListeningBus != bus)
    {
        Listen(bus);
        s_ListeningBus = bus;
    }
    return s_Controller;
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
        return error.empty() ? level : nullptr;
    }
    catch (const Tarvik::ThrownException& e)
    {
        error = Describe(e.Get());
        return nullptr;
    }
}

Game::GlobalEconomy* BoardDriver::UseGameStats(const std::string& economyPath, std::string& error)
{
    std::string text;
    if (!ReadWholeFile(economyPath, text))
    {
        error = "cannot read " + economyPath;
        return nullptr;
    }
    try
    {
        auto* economy = ZorvaEngine::ScriptableObject::CreateInstance<Game::GlobalEconomy>();
        ZorvaEngine::JsonUtility::FromJsonInternal(Tarvik::String::New(text.c_str()), economy,
                                                   Tarvik::TypeOf<Game::GlobalEconomy>());
        if (economy->FightingData == nullptr)
        {
            error = "no unit stats in " + economyPath;
            return nullptr;
        }
        Game::UnitStatsTable::SetInstance(economy->FightingData);
        return economy;
    }
    catch (const Tarvik::ThrownException& e)
    {
        error = Describe(e.Get());
        return nullptr;
    }
}

void BoardDriver::NewController()
{
    s_Controller = nullptr;
}

BoardRun BoardDriver::Run(Game::LevelData* level, int32_t levelNumber, int32_t seed, int64_t maxBoardMs,
                          gametest::TurnFlowResponders* responders, int32_t moves)
{
    return Play(level, levelNumber, seed, maxBoardMs, responders, moves, {});
}

BoardRun BoardDriver::RunSwaps(Game::LevelData* level, int32_t levelNumber, int32_t seed,
                               const std::vector<SwapMove>& swaps, gametest::TurnFlowResponders* responders,
                               int64_t maxBoardMs)
{
    return Play(level, levelNumber, seed, maxBoardMs, responders, 0, swaps);
}

BoardRun BoardDriver::Autoplay(Game::LevelData* level, int32_t levelNumber, int32_t seed, int32_t turnCap,
                               gametest::TurnFlowResponders* responders, int64_t maxBoardMs)
{
    return Play(level, levelNumber, seed, maxBoardMs, responders, 0, {}, std::max(0, turnCap));
}

uint64_t BoardDriver::HashBoard(Game::LevelData* level)
{
    // The bytes PrintBoard writes, hashed as they would be written: every turn of a trace is hashed, and
    // the text itself is not needed.
    uint64_t hash = 14695981039346656037ull;
    const auto put = [&hash](char c)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    };
    const auto number = [&put](int32_t value)
    {
        char digits[16];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), value);
        for (const char* c = digits; c != end.ptr; ++c)
            put(*c);
    };
    Game::BoardMap* map = level->get_Map();
    const Tarvik::Class* coloured = Game::ColouredElement::StaticClass();
    for (int32_t row = 0; map != nullptr && row < map->GetLength(0); ++row)
    {
        for (int32_t column = 0; column < map->GetLength(1); ++column)
        {
            if (column > 0)
                put(' ');
            Game::BoardCell* cell = map->Get(row, column);
            if (cell == nullptr)
                put(' ');
            else if (cell->Element == nullptr)
                put('.');
            else if (IsColoured(cell->Element, coloured))
                number(cell->Element->ColorId);
            else
            {
                put('u');
                number(cell->Element->get_UnitId());
            }
        }
        put('\n');
    }
    return hash;
}

BoardRun BoardDriver::Play(Game::LevelData* level, int32_t levelNumber, int32_t seed, int64_t maxBoardMs,
                           gametest::TurnFlowResponders* responders, int32_t moves, const std::vector<SwapMove>& swaps,
                           int32_t hintCap)
{
    const bool timed = s_TimePhases;
    const int64_t startCpu = timed ? ProcessCpuNs() : 0;
    BoardRun run;
    // Room for a short game's states and turns: the lists do not grow state by state.
    run.states.reserve(64);
    run.turns.reserve(8);
    std::optional<gametest::TurnFlowResponders> defaults;
    if (responders == nullptr)
        defaults.emplace().IntroLevel = levelNumber;
    Tarvik::VirtualTaskClock clock;
    Tarvik::SetTaskClock(&clock);
    ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
    Game::BoardDelay::Reset();
    Game::LevelSeed::Set(seed);
    // The battle's set-up gives the turn limit its offers from the chapter's economy; a level file played
    // alone may name none, and the offer step then offers 0 turns with its log line.
    if (level->Turns != nullptr && level->Turns->OfferValues == nullptr)
        level->Turns->OfferValues = Tarvik::Array<int32_t>::New(0);

    Game::BoardController* controller = SharedController();
    s_Trace.run = &run;
    s_Trace.level = level;
    s_Trace.phaseStart.clear();
    s_Trace.endStartCpu = 0;

    Tarvik::Task* task = nullptr;
    std::size_t movedAt = 0; // the number of states entered at the last scripted move
    std::size_t hashed = 0;  // the turns whose board is hashed
    const auto closeTurns = [&]
    {
        for (; hashed < run.turns.size(); ++hashed)
            run.turns[hashed].boardHash = HashBoard(level);
    };
    int64_t firstSwapCpu = 0;
    const auto requestSwap = [&](const SwapMove& move)
    {
        if (timed)
        {
            const int64_t now = ProcessCpuNs();
            if (run.swapsRequested == 0)
            {
                firstSwapCpu = now;
                run.setupCpuNs = now - startCpu;
            }
            run.turnCpuNs = now - firstSwapCpu;
        }
        closeTurns();
        run.turns.push_back(BoardTurn{move, {}, {}, 0, {}});
        // Room for a turn's usual states and groups: the lists do not grow state by state.
        run.turns.back().states.reserve(16);
        run.turns.back().groups.reserve(8);
        ++run.swapsRequested;
        controller->Bus->Fire(Tarvik::New<Game::SwapRequestSignal>(move.position, move.direction));
    };
    try
    {
        // The level's start is reported through the client state, which the game's start-up has started by
        // then; here it runs with its events dropped.
        // Its equipped boosters are the player's: a fresh profile where the run binds none.
        if (Game::GameServices::s_Profile == nullptr &&
            !Zorva::Kits::ProjectContext::Get()->get_Container()->HasBinding(Tarvik::TypeOf<Game::PlayerProfile>()))
            Game::GameServices::s_Profile = Tarvik::New<Game::PlayerProfile>();
        Game::ClientState* client = Game::ClientState::get_Instance();
        if (!client->get_IsInitialized())
            client->Initialize(Game::GameServices::get_Profile(), false);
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
        if (!run.states.empty() && run.states.back() == kMoveState &&
            (movedAt != run.states.size() || !swaps.empty() || hintCap >= 0))
        {
            Game::BoardStepSequence* player = nullptr;
            auto* poll = controller->StateTable->TryGetValue(kMoveState, player)
                             ? Tarvik::As<Game::State5Sequence>(player)
                             : nullptr;
            Game::SwapStep* swap = poll != nullptr ? FindSwapStep(poll) : nullptr;
            const bool swapBusy = swap != nullptr && swap->Pending;
            // The player's state may already have named its next state (out of turns): the board goes on.
            if (poll != nullptr && poll->get_NextState() == kMoveState && !swapBusy &&
                static_cast<std::size_t>(run.swapsRequested) < swaps.size())
            {
                requestSwap(swaps[static_cast<std::size_t>(run.swapsRequested)]);
                continue;
            }
            if (poll != nullptr && poll->get_NextState() == kMoveState && !swapBusy && hintCap >= 0)
            {
                if (run.swapsRequested == hintCap)
                {
                    run.capped = true;
                    run.waitsForMove = true;
                    break;
                }
                // The hint of this visit comes with the state's first pass; until then the clock goes on.
                const Game::HintMove hint = level->get_Runtime()->Hint;
                if (hint.HasPosition)
                {
                    // Taken: a later wait must not play it again before the board names the next one.
                    level->get_Runtime()->Hint = Game::HintMove{};
                    requestSwap(SwapMove{hint.Position - hint.Direction, hint.Direction});
                    continue;
                }
            }
            if (poll != nullptr && poll->get_NextState() == kMoveState && !swapBusy && hintCap < 0)
            {
                if (run.movesMade == moves)
                {
                    run.waitsForMove = true;
                    break;
                }
                ++run.movesMade;
                movedAt = run.states.size();
                controller->Bus->Fire(Tarvik::New<Game::MoveMadeSignal>());
                poll->OnReport(2);
                continue;
            }
        }
        const int64_t due = Tarvik::NextDelayDue();
        if (due < 0)
        {
            run.error = "the board stopped without a wait";
            break;
        }
        if (due > maxBoardMs)
        {
            run.error = "no move to wait for within the board time";
            break;
        }
        clock.Advance(std::max<int64_t>(0, due - clock.NowMilliseconds()));
    }
    run.boardMs = clock.NowMilliseconds();
    run.board = PrintBoard(level);
    CloseUnitPhase();
    closeTurns();
    run.score = level->get_Runtime()->Score;
    run.stars = level->get_Runtime()->Stars;
    run.turnsLeft = level->Turns != nullptr ? level->Turns->Turns : 0;

    // The loop's unwinding is no part of the run.
    s_Trace.run = nullptr;
    s_Trace.level = nullptr;
    controller->Teardown();
    // The loop stops at its next wait.
    for (int i = 0; i < 4 && task != nullptr && !task->get_IsCompleted(); ++i)
    {
        const int64_t due = Tarvik::NextDelayDue();
        clock.Advance(due > clock.NowMilliseconds() ? due - clock.NowMilliseconds() : 0);
        Drain();
    }
    Game::LevelSeed::Clear();
    Tarvik::SetTaskClock(nullptr);
    if (s_Trace.endStartCpu != 0)
        run.endCpuNs = ProcessCpuNs() - s_Trace.endStartCpu;
    return run;
}

void BoardDriver::TimePhases(bool on)
{
    s_TimePhases = on;
}

std::string BoardDriver::PrintBoard(Game::LevelData* level)
{
    return Game::BoardView::Print(level);
}
