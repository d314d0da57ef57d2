// The checks every benchmark program runs after its benchmarks: real benchmarks registered here, run once, briefly,
// as CI runs bench/, with one side broken the way a benchmark rots.

#include "bench/BenchmarkMain.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kRays = 64;

// What one side of a pair does: every iteration casts the rays and counts its hits (a hit every other ray) and
// the sum of their distances; a broken side skips its work, or counts differently.
struct Side
{
    const char* name;
    int hitEvery = 2; // 0: the side skips its work
    double distanceScale = 1.0;
    bool printsExact = true; // prints the hits expected beside its own
    int exactHits = kRays / 2;
    const char* error = nullptr;
    bool countsItems = true;
    bool printsCounts = true; // false: the side prints no count at all
};

void Cast(benchmark::State& state, const Side& side)
{
    int hits = 0;
    double distance = 0.0;
    for (auto _ : state)
    {
        hits = 0;
        distance = 0.0;
        for (int ray = 0; side.hitEvery > 0 && ray < kRays; ++ray)
            if (ray % side.hitEvery == 0)
            {
                ++hits;
                distance += 0.1 * ray * side.distanceScale;
            }
        Keep(distance);
    }
    if (side.error != nullptr)
        state.SkipWithError(side.error);
    if (!side.printsCounts)
        return;
    if (side.countsItems)
        state.SetItemsProcessed(state.iterations() * (side.hitEvery > 0 ? kRays : 0));
    state.counters["hits"] = hits;
    state.counters["distanceSum"] = distance;
    if (side.printsExact)
        state.counters["exactHits"] = side.exactHits;
}

struct Outcome
{
    int status;
    std::string output;
};

// Registers the sides alone, runs them (under filter, when given) once, briefly, and checks them.
Outcome RunSides(const std::vector<Side>& sides, BenchChecks checks, const char* filter = nullptr)
{
    benchmark::ClearRegisteredBenchmarks();
    for (const Side& side : sides)
        benchmark::RegisterBenchmark(side.name, [side](benchmark::State& state) { Cast(state, side); });
    std::vector<std::string> arguments = {"BenchmarkChecksTest", "--benchmark_min_time=0",
                                          std::string("--benchmark_filter=") + (filter ? filter : ".")};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    int argc = int(argv.size());
    benchmark::Initialize(&argc, argv.data());
    std::ostringstream out;
    Outcome outcome;
    outcome.status = RunCheckedBenchmarks(std::move(checks), &out);
    outcome.output = out.str();
    benchmark::ClearRegisteredBenchmarks();
    return outcome;
}

// Runs the benchmarks registered by register (cleared before and after) once, briefly, and checks them.
Outcome RunRegistered(const std::function<void()>& registerBenchmarks, BenchChecks checks)
{
    benchmark::ClearRegisteredBenchmarks();
    registerBenchmarks();
    std::vector<std::string> arguments = {"BenchmarkChecksTest", "--benchmark_min_time=0", "--benchmark_filter=."};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    int argc = int(argv.size());
    benchmark::Initialize(&argc, argv.data());
    std::ostringstream out;
    Outcome outcome;
    outcome.status = RunCheckedBenchmarks(std::move(checks), &out);
    outcome.output = out.str();
    benchmark::ClearRegisteredBenchmarks();
    return outcome;
}

BenchChecks RayChecks()
{
    return BenchChecks{.pairs = {{"PlainRays", "EngineRays"}},
                       .same = {"hits", {"distanceSum", 1e-9}, "items"},
                       .equal = {{"hits", "exactHits"}}};
}

TEST(BenchmarkChecksTest, SidesThatDidTheSameWorkPassAndPrintTheirRatio)
{
    const Outcome outcome = RunSides({{"PlainRays"}, {"EngineRays"}}, RayChecks());
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("ratio: EngineRays runs "), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("check failed"), std::string::npos) << outcome.output;
}

// Sides that move bytes and count no items are compared by their bytes per second.
TEST(BenchmarkChecksTest, SidesThatCountBytesPrintTheRatioOfTheirBytes)
{
    const Outcome outcome = RunRegistered(
        []
        {
            for (const char* name : {"PlainCopy", "EngineCopy"})
                benchmark::RegisterBenchmark(name,
                                             [](benchmark::State& state)
                                             {
                                                 for (auto _ : state)
                                                     Keep(kRays);
                                                 state.SetBytesProcessed(state.iterations() * 4096);
                                                 state.counters["bytes read"] = 4096;
                                             });
        },
        BenchChecks{.pairs = {{"PlainCopy", "EngineCopy"}}, .same = {"bytes read"}});
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("ratio: EngineCopy runs "), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("x the bytes per second of PlainCopy"), std::string::npos) << outcome.output;
}

TEST(BenchmarkChecksTest, ABaselineThatSkipsItsWorkFailsNamingTheCountAndGivesNoRatio)
{
    Side broken{"PlainRays"};
    broken.hitEvery = 0;
    const Outcome outcome = RunSides({broken, {"EngineRays"}}, RayChecks());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("check failed: PlainRays counted 0 hits: the run did none of its work"),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("check failed: EngineRays counted 32 hits where PlainRays counted 0"),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("PlainRays counted 0 hits against 32 exactHits"), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("PlainRays processed 0 items"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("ratio: EngineRays runs"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("ratio: none for EngineRays against PlainRays: a check failed"), std::string::npos)
        << outcome.output;
}

// Each way the sides of a pair, or one run, can show work that is not what the benchmark claims.
TEST(BenchmarkChecksTest, EachBrokenSideFailsWithWhatItCounted)
{
    struct Case
    {
        const char* what;
        std::function<void(Side&)> breakSide;
        const char* message;
    };
    const Case cases[] = {
        {"different hits", [](Side& side) { side.hitEvery = 4; },
         "EngineRays counted 16 hits where PlainRays counted 32"},
        {"a sum beyond its tolerance", [](Side& side) { side.distanceScale = 1.001; },
         "EngineRays counted 99.2992 distanceSum where PlainRays counted 99.2"},
        {"hits against the hits expected", [](Side& side) { side.exactHits = 31; },
         "EngineRays counted 32 hits against 31 exactHits"},
        {"an error", [](Side& side) { side.error = "the scene is empty"; },
         "EngineRays stopped with an error: the scene is empty"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Side candidate{"EngineRays"};
        c.breakSide(candidate);
        const Outcome outcome = RunSides({{"PlainRays"}, candidate}, RayChecks());
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.output.find(std::string("check failed: ") + c.message), std::string::npos) << outcome.output;
    }
}

TEST(BenchmarkChecksTest, ASumWithinItsToleranceAgrees)
{
    Side candidate{"EngineRays"};
    candidate.distanceScale = 1.0 + 1e-12;
    Outcome outcome = RunSides({{"PlainRays"}, candidate}, RayChecks());
    EXPECT_EQ(outcome.status, 0) << outcome.output;

    // A side that prints no exact count (a library counting by its own rules) is held to the other side alone.
    Side library{"PlainRays"};
    library.printsExact = false;
    outcome = RunSides({library, {"EngineRays"}}, RayChecks());
    EXPECT_EQ(outcome.status, 0) << outcome.output;
}

// A program without a baseline (variants of one path) names the counts of the work each run did: they may differ
// from run to run, but none may be 0.
TEST(BenchmarkChecksTest, CountsThatMayDifferMustStillShowWorkAndZeroCountsMustStayZero)
{
    Side idle{"EngineRays"};
    idle.hitEvery = 0;
    idle.countsItems = false;
    Outcome outcome = RunSides({{"PlainRays"}, idle}, BenchChecks{.work = {"hits"}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("check failed: EngineRays counted 0 hits: the run did none of its work"),
              std::string::npos)
        << outcome.output;

    Side fewer{"EngineRays"};
    fewer.hitEvery = 4;
    outcome = RunSides({{"PlainRays"}, fewer}, BenchChecks{.work = {"hits"}});
    EXPECT_EQ(outcome.status, 0) << outcome.output;

    outcome = RunSides({{"PlainRays"}}, BenchChecks{.zero = {"hits"}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("check failed: PlainRays counted 32 hits, where there must be none"),
              std::string::npos)
        << outcome.output;
}

// A program must show the work of every run: one that names no count, a pair that compares none, or a run among
// counted ones that prints none of the named counts fails.
TEST(BenchmarkChecksTest, ARunOrPairThatShowsNothingOfItsWorkFails)
{
    Outcome outcome = RunSides({{"PlainRays"}, {"EngineRays"}}, BenchChecks{});
    EXPECT_EQ(outcome.status, 1);
    for (const char* run : {"PlainRays", "EngineRays"})
        EXPECT_NE(outcome.output.find(std::string("check failed: ") + run +
                                      " prints none of the counts the program names: nothing shows the work it did"),
                  std::string::npos)
            << outcome.output;

    outcome = RunSides({{"PlainRays"}, {"EngineRays"}},
                       BenchChecks{.pairs = {{"PlainRays", "EngineRays"}}, .work = {"hits"}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("check failed: the pair of PlainRays and EngineRays compares no count"),
              std::string::npos)
        << outcome.output;

    Side floor{"FloorRays"};
    floor.printsCounts = false;
    outcome = RunSides({{"PlainRays"}, {"EngineRays"}, floor}, RayChecks());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("check failed: FloorRays prints none of the counts the program names"),
              std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find("check failed: PlainRays"), std::string::npos) << outcome.output;
}

// A renamed benchmark or counter must not switch its check off: run whole, every pair's sides and every named
// count must show; a filtered run checks what it ran.
TEST(BenchmarkChecksTest, RunWholeEveryPairsSidesAndEveryNamedCountMustShow)
{
    Outcome outcome = RunSides({{"PlainRays"}, {"EngineRaysRenamed"}}, RayChecks());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("check failed: the pair of PlainRays and EngineRays: EngineRays never ran"),
              std::string::npos)
        << outcome.output;

    BenchChecks checks = RayChecks();
    checks.same.push_back("contacts");
    outcome = RunSides({{"PlainRays"}, {"EngineRays"}}, checks);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("check failed: no run printed the count contacts"), std::string::npos)
        << outcome.output;

    outcome = RunSides({{"PlainRays"}, {"EngineRaysRenamed"}}, RayChecks(), "^PlainRays$");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
}

TEST(BenchmarkChecksTest, SidesRunWithArgumentsAreMatchedArgumentByArgument)
{
    benchmark::ClearRegisteredBenchmarks();
    for (const char* name : {"PlainRays", "EngineRays"})
    {
        const bool engine = name[0] == 'E';
        benchmark::RegisterBenchmark(name,
                                     [engine](benchmark::State& state)
                                     {
                                         for (auto _ : state)
                                             Keep(state.range(0));
                                         // The engine side of the 8-ray run counts one hit short.
                                         state.counters["hits"] =
                                             double(state.range(0) - (engine && state.range(0) == 8 ? 1 : 0));
                                     })
            ->Arg(4)
            ->Arg(8);
    }
    std::vector<std::string> arguments = {"BenchmarkChecksTest", "--benchmark_min_time=0", "--benchmark_filter=."};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    int argc = int(argv.size());
    benchmark::Initialize(&argc, argv.data());
    std::ostringstream out;
    const int status =
        RunCheckedBenchmarks(BenchChecks{.pairs = {{"PlainRays", "EngineRays"}}, .same = {"hits"}}, &out);
    benchmark::ClearRegisteredBenchmarks();
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.str().find("check failed: EngineRays/8 counted 7 hits where PlainRays/8 counted 8"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("EngineRays/4 counted"), std::string::npos) << out.str();
}
} // namespace

// A candidate that takes an argument its baseline does not (a jobbed side's worker count, a builder's chunk size) is
// held, run by run, to the one plain loop that takes none.
TEST(BenchmarkChecksTest, EveryValueOfACandidatesOwnArgumentIsHeldToThePlainLoop)
{
    for (const char* argument : {"workers", "chunk"})
    {
        SCOPED_TRACE(argument);
        const Outcome outcome = RunRegistered(
            [argument]
            {
                benchmark::RegisterBenchmark("PlainRays",
                                             [](benchmark::State& state)
                                             {
                                                 for (auto _ : state)
                                                     Keep(kRays);
                                                 state.SetItemsProcessed(state.iterations() * kRays);
                                                 state.counters["hits"] = kRays / 2;
                                             });
                benchmark::RegisterBenchmark("EngineRays",
                                             [](benchmark::State& state)
                                             {
                                                 for (auto _ : state)
                                                     Keep(state.range(0));
                                                 state.SetItemsProcessed(state.iterations() * kRays);
                                                 // The run at 4 loses a hit.
                                                 state.counters["hits"] = kRays / 2 - (state.range(0) == 4 ? 1 : 0);
                                             })
                    ->ArgName(argument)
                    ->Arg(1)
                    ->Arg(4);
            },
            BenchChecks{.pairs = {{"PlainRays", "EngineRays"}}, .same = {"hits"}});
        const std::string at4 = std::string("EngineRays/") + argument + ":4";
        const std::string at1 = std::string("EngineRays/") + argument + ":1";
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.output.find("check failed: " + at4 + " counted 31 hits where PlainRays counted 32"),
                  std::string::npos)
            << outcome.output;
        EXPECT_EQ(outcome.output.find(at1 + " counted"), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("ratio: none for " + at4 + " against PlainRays"), std::string::npos)
            << outcome.output;
        // The plain loop disagrees with one of its candidates: no ratio against it holds.
        EXPECT_NE(outcome.output.find("ratio: none for " + at1 + " against PlainRays"), std::string::npos)
            << outcome.output;
    }
}

// A side run on four threads sums its counts and iterations over them: a total over the iterations is held to the
// single-threaded baseline's, and one thread that skips its work shows.
TEST(BenchmarkChecksTest, AThreadedSidesTotalsAreHeldPerIteration)
{
    for (const bool oneThreadIdle : {false, true})
    {
        SCOPED_TRACE(oneThreadIdle ? "one thread idle" : "every thread working");
        const Outcome outcome = RunRegistered(
            [oneThreadIdle]
            {
                const auto cast = [oneThreadIdle](benchmark::State& state)
                {
                    int64_t hits = 0;
                    for (auto _ : state)
                        hits += oneThreadIdle && state.thread_index() == 3 ? 0 : kRays / 2;
                    state.counters["hits"] = double(hits);
                };
                benchmark::RegisterBenchmark("PlainRays", cast);
                benchmark::RegisterBenchmark("EngineRays", cast)->Threads(4);
            },
            BenchChecks{.pairs = {{"PlainRays", "EngineRays"}}, .same = {"hits/iteration"}});
        EXPECT_EQ(outcome.status, oneThreadIdle ? 1 : 0) << outcome.output;
        if (oneThreadIdle)
        {
            EXPECT_NE(
                outcome.output.find("check failed: EngineRays/threads:4 counted 24 hits/iteration where PlainRays "
                                    "counted 32"),
                std::string::npos)
                << outcome.output;
        }
    }
}

// One benchmark at two sizes, as a pair: a count both sizes share (quads per character, within a tolerance) shows a
// longer run that drops what lies past a cap.
TEST(BenchmarkChecksTest, OneBenchmarkAtTwoSizesIsHeldToTheRateBothShare)
{
    for (const int64_t cap : {int64_t(1) << 30, int64_t(16383)})
    {
        SCOPED_TRACE(cap);
        const Outcome outcome = RunRegistered(
            [cap]
            {
                benchmark::RegisterBenchmark("Rebuild",
                                             [cap](benchmark::State& state)
                                             {
                                                 const int64_t characters = state.range(0);
                                                 for (auto _ : state)
                                                     Keep(characters);
                                                 // Four quads in five characters, up to the cap.
                                                 const int64_t quads = std::min(characters, cap) * 4 / 5;
                                                 state.counters["quads per character"] =
                                                     double(quads) / double(characters);
                                             })
                    ->Arg(4096)
                    ->Arg(24576);
            },
            BenchChecks{.pairs = {{"Rebuild/4096", "Rebuild/24576"}}, .same = {{"quads per character", 1e-3}}});
        const bool capped = cap < 24576;
        EXPECT_EQ(outcome.status, capped ? 1 : 0) << outcome.output;
        if (capped)
        {
            EXPECT_NE(outcome.output.find("check failed: Rebuild/24576 counted 0.5332845052 quads per character where "
                                          "Rebuild/4096 counted 0.7998046875"),
                      std::string::npos)
                << outcome.output;
        }
    }
}

// A count that depends on how long a side ran (the sum of its last block) is compared only when the count it waits
// on agrees: sides that made the same number of blocks must agree, sides that made different numbers need not.
TEST(BenchmarkChecksTest, ACountThatWaitsOnAnotherIsComparedOnlyWhenThatOneAgrees)
{
    struct Case
    {
        const char* what;
        int engineBlocks;
        int engineLastSum;
        int status;
    };
    const Case cases[] = {
        {"same blocks, same sum", 3, 30, 0},
        {"same blocks, another sum", 3, 29, 1},
        {"other blocks, another sum", 4, 40, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunRegistered(
            [c]
            {
                const auto side = [](int blocks, int lastSum)
                {
                    return [blocks, lastSum](benchmark::State& state)
                    {
                        for (auto _ : state)
                            Keep(blocks);
                        state.counters["blocks"] = blocks;
                        state.counters["last sum"] = lastSum;
                    };
                };
                benchmark::RegisterBenchmark("PlainRays", side(3, 30));
                benchmark::RegisterBenchmark("EngineRays", side(c.engineBlocks, c.engineLastSum));
            },
            BenchChecks{
                .pairs = {{"PlainRays", "EngineRays"}}, .same = {{"last sum", 0.0, "blocks"}}, .work = {"blocks"}});
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        if (c.status != 0)
        {
            EXPECT_NE(outcome.output.find("check failed: EngineRays counted 29 last sum where PlainRays counted 30"),
                      std::string::npos)
                << outcome.output;
        }
    }
}
