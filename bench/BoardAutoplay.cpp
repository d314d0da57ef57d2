// Whole levels played headless by the board's hint on the virtual task clock, from seeds 1 to 20 in turn, with
// the player profile kept in memory (a store bound in the project container, as any host may bind one) and the
// sound muted:
//   - the sample level with an enemy of 60 health: games of about three turns, where the level's set-up and end
//     weigh as much as the turns;
//   - the long level: the sample level with 40 turns and an enemy that outlasts them, so that every game plays
//     all its turns and ends by running out of them;
//   - the feature levels (walkers, spreads, switches, portals, emitters and the others) in turn.
// Each reports turns per CPU second (process CPU time of whole games), the CPU time of one turn alone (from
// the first swap to the last, without the set-up and the end), that of a game's set-up (from its start to its
// first swap) and that of its end (from the step that decides the outcome to the game's return), and apart from
// them the CPU time of the level's read before each game (the loader, outside the timed part). The three phase
// times come from every seventh game, seven being prime to the 20 seeds and the 10 feature levels, so that each
// game is sampled in turn: a phase's clock read is a system call, which the other games do not pay. Against
// them, in the same run, one possible-move search (MoveFinder::FindMoves) per turn of those games on their
// boards, the least any player of a turn must do: one game's turns an iteration, the seeds in the same order.
// Each side counts the games and turns it played or searched; sides that made as many games made as many turns.
// The searches count the moves they found and the searches that found one: each of a game's boards holds a
// move (its turns were played from one), so every search finds one.

#include "bench/BenchmarkMain.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/MoveFinder.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/iOS/UserDefaults.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Core/Debug.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "Tools/board-play/BoardDriver.h"

#include "Tarvik/GC.h"
#include "Tarvik/List.h"

#include <gc/gc.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int32_t kSeeds = 20;
constexpr int32_t kTurnCap = 500;
constexpr int32_t kLongTurns = 40;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

int64_t ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string SamplePath()
{
    return std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json";
}

// A stats table whose enemies have the health and whose pieces strike for 3.
Game::UnitStatsTable* StatsWithHealth(int32_t health)
{
    auto* stats = Tarvik::New<Game::UnitStatsTable>();
    stats->DefaultHealth->Add(health);
    for (int32_t colour = 1; colour <= 6; ++colour)
    {
        auto* damage = Tarvik::New<Tarvik::List<int32_t>>();
        damage->Add(3);
        stats->FriendlyDamage->Add(Game::FriendlyDamageData{0, colour, damage});
    }
    for (int32_t weight : {40, 30, 20, 10})
        stats->SpreadActionWeights->Add(weight);
    return stats;
}

enum class Kind
{
    Sample,
    Long,
};

struct Games
{
    Games()
    {
        SetConsoleLogCallback(&Quiet);
        BringUpScriptFields("Board Autoplay Bench Domain", Game::kGameImage);
        RegisterAllInternalCalls();
        // Nobody reads the games' informational lines here: the logger lets only warnings and errors through,
        // and the game then builds no text for the others.
        ZorvaEngine::Debug::get_logger()->set_filterLogType(ZorvaEngine::LogType::Warning);
        keep = Tarvik::New<Tarvik::List<Tarvik::Object*>>();
        sampleStats = StatsWithHealth(60);
        longStats = StatsWithHealth(1000000);
        keep->Add(sampleStats);
        keep->Add(longStats);
        // The level end pays into a profile kept in memory, and the level start counts its attempt in a client
        // state record kept in the same store.
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        container->Bind<Game::ProfileStore>()->To<Game::MemoryProfileStore>()->AsSingle();
        container->Bind<Game::PlayerProfile>()->AsSingle();
        // The persistent data path is a folder of this run's own, gone when the run ends, not the working
        // folder: the games save nothing there, but the backend client makes its state folder in it (in
        // memory when the host has such a folder).
        std::error_code ignored;
        const std::filesystem::path memory("/dev/shm");
        const std::filesystem::path parent =
            std::filesystem::is_directory(memory, ignored) ? memory : std::filesystem::temp_directory_path();
        documents = (parent / ("zorva-board-autoplay-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(documents, ignored);
        if (GetVirtualFileSystem() == nullptr)
            CreateVirtualFileSystem();
        HostFolders folders;
        folders.documents = documents.c_str();
        SetHostFolders(folders);
        // No audio database is loaded here: the games play with the sound muted, as a player may set it, so
        // that no sound the board asks for is looked up (and warned about as missing) in an empty list. The
        // setting is kept in preferences of this run's own: the user's, which the player and the board-play
        // tool read, stay as they were.
        ios::UserDefaults::SetStandardPath(documents + "/Library/Preferences/com.zorva.player.prefs");
        Game::GameAudioManager::set_IsSoundMuted(true);
    }
    ~Games()
    {
        std::error_code ignored;
        std::filesystem::remove_all(documents, ignored);
    }
    // The level of the kind, its stats installed.
    Game::LevelData* Level(Kind kind)
    {
        Game::UnitStatsTable::SetInstance(kind == Kind::Long ? longStats : sampleStats);
        Game::LevelData* level = Read(SamplePath());
        if (kind == Kind::Long)
            level->Turns->Turns = kLongTurns;
        return level;
    }
    static Game::LevelData* Read(const std::string& path)
    {
        std::string error;
        Game::LevelData* level = BoardDriver::ReadLevel(path, error);
        if (level == nullptr)
            std::abort();
        return level;
    }
    std::string documents;
    // Static storage, which the collector scans.
    Tarvik::List<Tarvik::Object*>* keep = nullptr;
    Game::UnitStatsTable* sampleStats = nullptr;
    Game::UnitStatsTable* longStats = nullptr;
};

Games& Shared()
{
    static Games games;
    return games;
}

// The games (one an iteration) and the turns a side played or searched in them.
void ReportTurns(benchmark::State& state, int64_t turns)
{
    state.counters["games"] = static_cast<double>(state.iterations());
    state.counters["turns"] = static_cast<double>(turns);
    state.SetItemsProcessed(turns);
}

// Turns per CPU second of whole games, and the CPU time of a turn alone.
struct TurnCounts
{
    int64_t turns = 0;
    int64_t cpuNs = 0;
    int64_t innerTurns = 0; // the turns between a game's first swap and its last
    int64_t innerCpuNs = 0;
    int64_t setupGames = 0; // the games that reached a first swap
    int64_t setupCpuNs = 0; // their CPU time up to it
    int64_t endGames = 0;   // the games whose outcome a step decided
    int64_t endCpuNs = 0;   // their CPU time from the decision to their return
    int64_t timedGames = 0; // the games that read their phase times
    int64_t reads = 0;      // the level reads before the games, outside the timed part
    int64_t readCpuNs = 0;
    std::size_t collectorBytes = 0; // what the games took from the collector, and its collections in them
    GC_word collections = 0;

    void AddRead(int64_t cpuNs)
    {
        ++reads;
        readCpuNs += cpuNs;
    }

    // Whether the next game reads its phase times.
    static bool Timed(int32_t game)
    {
        const bool timed = game % 7 == 0;
        BoardDriver::TimePhases(timed);
        return timed;
    }

    void Add(const BoardRun& run, int64_t cpuNs, bool timed)
    {
        turns += run.swapsRequested;
        this->cpuNs += cpuNs;
        if (!timed)
            return;
        ++timedGames;
        if (run.swapsRequested > 0)
        {
            ++setupGames;
            setupCpuNs += run.setupCpuNs;
        }
        if (run.endCpuNs > 0)
        {
            ++endGames;
            endCpuNs += run.endCpuNs;
        }
        if (run.swapsRequested > 1)
        {
            innerTurns += run.swapsRequested - 1;
            innerCpuNs += run.turnCpuNs;
        }
    }
    // Around one game: the collector's bytes and collection count when it starts, then what it took.
    struct Collector
    {
        std::size_t bytes = Tarvik::GC::TotalAllocatedBytes();
        GC_word collections = GC_get_gc_no();
    };
    void AddCollector(const Collector& before)
    {
        collectorBytes += Tarvik::GC::TotalAllocatedBytes() - before.bytes;
        collections += GC_get_gc_no() - before.collections;
    }

    void Report(benchmark::State& state) const
    {
        ReportTurns(state, turns);
        const double games = static_cast<double>(state.iterations());
        if (games > 0)
        {
            state.counters["collector KB per game"] = static_cast<double>(collectorBytes) / 1024 / games;
            state.counters["collections per 1000 games"] = static_cast<double>(collections) * 1000 / games;
        }
        state.counters["heap MB"] = static_cast<double>(Tarvik::GC::HeapSize()) / (1 << 20);
        state.counters["turns per CPU s"] = cpuNs > 0 ? static_cast<double>(turns) * 1e9 / static_cast<double>(cpuNs) : 0;
        state.counters["turn CPU us"] =
            innerTurns > 0 ? static_cast<double>(innerCpuNs) / 1e3 / static_cast<double>(innerTurns) : 0;
        state.counters["phase-timed games"] = static_cast<double>(timedGames);
        state.counters["level read CPU us"] =
            reads > 0 ? static_cast<double>(readCpuNs) / 1e3 / static_cast<double>(reads) : 0;
        state.counters["set-up CPU us"] =
            setupGames > 0 ? static_cast<double>(setupCpuNs) / 1e3 / static_cast<double>(setupGames) : 0;
        state.counters["end CPU us"] =
            endGames > 0 ? static_cast<double>(endCpuNs) / 1e3 / static_cast<double>(endGames) : 0;
        state.counters["turns per game"] =
            state.iterations() > 0 ? static_cast<double>(turns) / static_cast<double>(state.iterations()) : 0;
    }
};

bool Ended(benchmark::State& state, const BoardRun& run)
{
    if (run.error.empty() && !run.capped && run.won != run.lost)
        return true;
    state.SkipWithError(("a game did not end won or lost: " + run.error).c_str());
    return false;
}

void BM_AutoplaySampleLevel(benchmark::State& state)
{
    Games& games = Shared();
    const Kind kind = static_cast<Kind>(state.range(0));
    TurnCounts counts;
    int32_t seed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const int64_t read = ProcessCpuNs();
        Game::LevelData* level = games.Level(kind);
        counts.AddRead(ProcessCpuNs() - read);
        state.ResumeTiming();
        const bool timed = TurnCounts::Timed(seed);
        const TurnCounts::Collector collector;
        const int64_t start = ProcessCpuNs();
        const BoardRun run = BoardDriver::Autoplay(level, 1, 1 + seed++ % kSeeds, kTurnCap);
        counts.Add(run, ProcessCpuNs() - start, timed);
        counts.AddCollector(collector);
        if (!Ended(state, run) || (kind == Kind::Long && !run.lost))
            break;
    }
    counts.Report(state);
}
// Process CPU time and wall time: the collector marks on threads of its own when asked to.
BENCHMARK(BM_AutoplaySampleLevel)
    ->ArgName("long")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The feature levels in turn, each from the seeds in turn: the board's feature steps run in every turn.
void BM_AutoplayFeatureLevels(benchmark::State& state)
{
    Games& games = Shared();
    static const char* const kFeatures[] = {"walkers",  "spread", "shooter", "switches", "wanderers",
                                            "actors",   "statuses", "portal", "emitters", "limited-spawner"};
    constexpr int32_t kFeatureCount = static_cast<int32_t>(sizeof(kFeatures) / sizeof(kFeatures[0]));
    TurnCounts counts;
    int32_t game = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Game::UnitStatsTable::SetInstance(games.sampleStats);
        const int64_t read = ProcessCpuNs();
        Game::LevelData* level = Games::Read(std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/features/" +
                                             kFeatures[game % kFeatureCount] + ".json");
        counts.AddRead(ProcessCpuNs() - read);
        state.ResumeTiming();
        const bool timed = TurnCounts::Timed(game);
        const TurnCounts::Collector collector;
        const int64_t start = ProcessCpuNs();
        const BoardRun run = BoardDriver::Autoplay(level, 1, 1 + (game / kFeatureCount) % kSeeds, kTurnCap);
        counts.Add(run, ProcessCpuNs() - start, timed);
        counts.AddCollector(collector);
        ++game;
        if (!Ended(state, run))
            break;
    }
    counts.Report(state);
}
BENCHMARK(BM_AutoplayFeatureLevels)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: each game of the kind once, untimed, then one FindMoves per turn it played on the board it
// ended on, a game an iteration in the order of the seeds.
void BM_MoveSearchPerTurn(benchmark::State& state)
{
    Games& games = Shared();
    const Kind kind = static_cast<Kind>(state.range(0));
    std::vector<Game::LevelData*> boards;
    std::vector<int32_t> turnsOf;
    for (int32_t seed = 1; seed <= kSeeds; ++seed)
    {
        Game::LevelData* level = games.Level(kind);
        const BoardRun run = BoardDriver::Autoplay(level, 1, seed, kTurnCap);
        games.keep->Add(level);
        boards.push_back(level);
        turnsOf.push_back(run.swapsRequested);
    }
    auto* moves = Tarvik::New<Tarvik::List<Game::PossibleMove>>();
    games.keep->Add(moves);
    int64_t turns = 0, found = 0, movesFound = 0;
    std::size_t g = 0;
    // One clock read around the whole loop: a game's search is short beside the read's system call.
    const int64_t start = ProcessCpuNs();
    for (auto _ : state)
    {
        for (int32_t t = 0; t < turnsOf[g]; ++t)
        {
            // Every turn's search reads a board that the turn changed: the kept grid is not reused.
            Game::BoardCell::MarkBoardChanged();
            found += Game::MoveFinder::FindMoves(Opaque(boards[g]), moves) ? 1 : 0;
            movesFound += moves->Count();
            ++turns;
        }
        g = (g + 1) % boards.size();
    }
    const int64_t cpuNs = ProcessCpuNs() - start;
    ReportTurns(state, turns);
    state.counters["searches that found a move"] = static_cast<double>(found);
    state.counters["moves found"] = static_cast<double>(movesFound);
    state.counters["turns per CPU s"] = cpuNs > 0 ? static_cast<double>(turns) * 1e9 / static_cast<double>(cpuNs) : 0;
    for (Game::LevelData* level : boards)
        games.keep->Remove(level);
    games.keep->Remove(moves);
}
BENCHMARK(BM_MoveSearchPerTurn)->ArgName("long")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_MoveSearchPerTurn", "BM_AutoplaySampleLevel", {{"turns", 0.0, "games"}}}},
                     .work = {"games", "turns", "moves found"},
                     .equal = {{"turns", "searches that found a move"}});
