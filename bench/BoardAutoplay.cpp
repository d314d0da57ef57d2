// Whole sample levels played headless by the board's hint on the virtual task clock, from seeds 1 to 20 in
// turn: turns per second of wall time and board milliseconds per wall millisecond. Against it, in the same
// run, one possible-move search (MoveFinder::FindMoves) per turn of those games on their boards, the least
// any player of a turn must do. The enemy is given 60 health so that the games take moves. The feature levels
// (walkers, spreads, switches, portals, emitters and the others) are played the same way.

#include "bench/BenchmarkMain.h"

#include "game/board/model/LevelData.h"
#include "game/board/model/MoveFinder.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/BoardDriver.h"
#include "Tests/Support/ScriptFieldsBringUp.h"

#include "Tarvik/List.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kSeeds = 20;
constexpr int32_t kTurnCap = 500;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

std::string SamplePath()
{
    return std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json";
}

struct Games
{
    Games()
    {
        SetConsoleLogCallback(&Quiet);
        BringUpScriptFields("Board Autoplay Bench Domain", Game::kGameImage);
        RegisterAllInternalCalls();
        auto* stats = Tarvik::New<Game::UnitStatsTable>();
        stats->DefaultHealth->Add(60);
        for (int32_t colour = 1; colour <= 6; ++colour)
        {
            auto* damage = Tarvik::New<Tarvik::List<int32_t>>();
            damage->Add(3);
            stats->FriendlyDamage->Add(Game::FriendlyDamageData{0, colour, damage});
        }
        for (int32_t weight : {40, 30, 20, 10})
            stats->SpreadActionWeights->Add(weight);
        Game::UnitStatsTable::SetInstance(stats);
        // The level end pays into a profile; its file goes to a folder of the run's own.
        char name[] = "/tmp/zorva-autoplay-bench-XXXXXX";
        if (mkdtemp(name) == nullptr)
            std::abort();
        folder = name;
        std::filesystem::current_path(folder);
        Zorva::Kits::ProjectContext::Get()->get_Container()->Bind<Game::PlayerProfile>()->AsSingle();
    }
    ~Games()
    {
        std::error_code ignored;
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(folder, ignored);
    }
    static Game::LevelData* Read(const std::string& path = SamplePath())
    {
        std::string error;
        Game::LevelData* level = BoardDriver::ReadLevel(path, error);
        if (level == nullptr)
            std::abort();
        return level;
    }
    std::string folder;
};

Games& Shared()
{
    static Games games;
    return games;
}

void BM_AutoplaySampleLevel(benchmark::State& state)
{
    Shared();
    int64_t turns = 0;
    int64_t boardMs = 0;
    int32_t seed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Game::LevelData* level = Games::Read();
        state.ResumeTiming();
        const BoardRun run = BoardDriver::Autoplay(level, 1, 1 + seed++ % kSeeds, kTurnCap);
        if (!run.error.empty() || run.capped || run.won == run.lost)
        {
            state.SkipWithError(("a game did not end won or lost: " + run.error).c_str());
            break;
        }
        turns += run.swapsRequested;
        boardMs += run.boardMs;
    }
    state.counters["turns/s"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
    state.counters["board ms per ms"] =
        benchmark::Counter(static_cast<double>(boardMs) / 1000.0, benchmark::Counter::kIsRate);
}
// Process CPU time and wall time: the collector marks on threads of its own.
BENCHMARK(BM_AutoplaySampleLevel)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The feature levels in turn (walkers, spreads, switches, portals, emitters and the others), each from the
// seeds in turn: the board's feature steps run in every turn of these games.
void BM_AutoplayFeatureLevels(benchmark::State& state)
{
    Shared();
    static const char* const kFeatures[] = {"walkers",  "spread", "shooter", "switches", "wanderers",
                                            "actors",   "statuses", "portal", "emitters", "limited-spawner"};
    constexpr int32_t kFeatureCount = static_cast<int32_t>(sizeof(kFeatures) / sizeof(kFeatures[0]));
    int64_t turns = 0;
    int32_t game = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Game::LevelData* level = Games::Read(std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/features/" +
                                             kFeatures[game % kFeatureCount] + ".json");
        state.ResumeTiming();
        const BoardRun run = BoardDriver::Autoplay(level, 1, 1 + (game / kFeatureCount) % kSeeds, kTurnCap);
        ++game;
        if (!run.error.empty() || run.capped || run.won == run.lost)
        {
            state.SkipWithError(("a game did not end won or lost: " + run.error).c_str());
            break;
        }
        turns += run.swapsRequested;
    }
    state.counters["turns/s"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayFeatureLevels)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MoveSearchPerTurn(benchmark::State& state)
{
    Shared();
    // Each game once, untimed: its turns and the board it ended on.
    std::vector<Game::LevelData*>* boards = new std::vector<Game::LevelData*>();
    auto* keep = Tarvik::New<Tarvik::List<Game::LevelData*>>(); // seen by the collector
    std::vector<int32_t> turnsOf;
    for (int32_t seed = 1; seed <= kSeeds; ++seed)
    {
        Game::LevelData* level = Games::Read();
        const BoardRun run = BoardDriver::Autoplay(level, 1, seed, kTurnCap);
        keep->Add(level);
        boards->push_back(level);
        turnsOf.push_back(run.swapsRequested);
    }
    auto* moves = Tarvik::New<Tarvik::List<Game::PossibleMove>>();
    int64_t turns = 0;
    for (auto _ : state)
        for (std::size_t g = 0; g < boards->size(); ++g)
            for (int32_t t = 0; t < turnsOf[g]; ++t)
            {
                Keep(Game::MoveFinder::FindMoves(Opaque((*boards)[g]), moves));
                ++turns;
            }
    state.counters["turns/s"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
    Keep(keep->Count());
    delete boards;
}
BENCHMARK(BM_MoveSearchPerTurn)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN();
