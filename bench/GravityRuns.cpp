// The settle state's gravity: a 9 x 7 stage (the sample level's) of coloured pieces, one strike after another
// clearing a line of three to five cells, each followed by gravity runs with the top row refilled between them
// until a run moves nothing, as the settle state does. The gravity step's runs against the plain walk, which
// asks every cell of the map in every pass through the fall rules' public question. Both play the same strikes
// on the same boards and must leave the same boards behind, checked before the timed runs. The second board
// has walls, so that pieces slide round them.

#include "bench/BenchmarkMain.h"

#include "game/Tests/PlainGravityWalk.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"
#include "game/views/ColouredElement.h"
#include "game/views/steps/GravityStep.h"

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/GC.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kRows = 9;
constexpr int32_t kColumns = 7;
constexpr int32_t kColours = 6;
constexpr int32_t kStrikes = 512;

struct Strike
{
    int32_t row;
    int32_t column;
    bool across;
    int32_t length;
};

// One side's board and what it plays with. Static storage, which the collector scans.
struct Side
{
    Game::LevelData* level = nullptr;
    Tarvik::List<Game::ElementBase*>* pool = nullptr; // the struck pieces, put back in at the top
    Tarvik::List<Game::BoardCell*>* heavy = nullptr;
    Game::GravityStep* step = nullptr;
    std::mt19937 colours{7};
    int64_t runs = 0;
};

struct Shared
{
    Shared()
    {
        // A board step resolves its signal bus from the project context, which lives on a game object.
        enginetest::StartEngine();
        scriptingtest::StartScriptDomain("Gravity Bench Domain");
        RegisterAllInternalCalls();
        std::mt19937 random(20270102);
        for (Strike& strike : strikes)
        {
            strike.across = (random() & 1u) != 0;
            strike.length = 3 + static_cast<int32_t>(random() % 3);
            strike.row = static_cast<int32_t>(random() % (strike.across ? kRows : kRows - strike.length + 1));
            strike.column = static_cast<int32_t>(random() % (strike.across ? kColumns - strike.length + 1 : kColumns));
        }
    }
    Strike strikes[kStrikes];
};

Shared& Strikes()
{
    static Shared shared;
    return shared;
}

// A full board; with walls, two wall cells in each of rows 3 and 6.
void Build(Side& side, bool walls)
{
    side = Side{};
    side.level = Tarvik::New<Game::LevelData>();
    side.level->set_Map(Tarvik::New<Game::BoardMap>(kRows, kColumns));
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column)
        {
            const bool wall = walls && (row == 3 || row == 6) && (column == 1 + row % 2 || column == 4 + row % 2);
            Game::BoardCell* cell = wall ? Tarvik::New<Game::WallCell>() : Tarvik::New<Game::BoardCell>();
            cell->Position = ZorvaEngine::Vector2Int(column, row);
            side.level->get_Map()->Set(row, column, cell);
            if (wall)
                continue;
            auto* piece = Tarvik::New<Game::ColouredElement>();
            piece->ColorId = 1 + static_cast<int32_t>(side.colours() % kColours);
            cell->SetElement(piece);
        }
    side.level->Stages->Add(
        Tarvik::New<Game::LevelStage>(ZorvaEngine::Vector2Int(0, 0), ZorvaEngine::Vector2Int(kColumns, kRows)));
    side.pool = Tarvik::New<Tarvik::List<Game::ElementBase*>>();
    side.heavy = Tarvik::New<Tarvik::List<Game::BoardCell*>>();
    side.step = Tarvik::New<Game::GravityStep>(side.level);
}

// The strike's cells emptied into the pool (walls and empty cells stay as they are).
void Clear(Side& side, const Strike& strike)
{
    for (int32_t k = 0; k < strike.length; ++k)
    {
        Game::BoardCell* cell =
            side.level->GetCellAt(strike.row + (strike.across ? 0 : k), strike.column + (strike.across ? k : 0));
        if (cell->Element == nullptr)
            continue;
        side.pool->Add(cell->Element);
        cell->SetElement(nullptr);
    }
}

// The empty plain cells of the top row take a piece from the pool, in a colour of the side's own draws.
void Refill(Side& side)
{
    for (int32_t column = 0; column < kColumns; ++column)
    {
        Game::BoardCell* cell = side.level->GetCellAt(0, column);
        if (cell->Element != nullptr || cell->get_Kind() != Game::kCellPlain || side.pool->Count() == 0)
            continue;
        auto* piece = static_cast<Game::ColouredElement*>((*side.pool)[side.pool->Count() - 1]);
        side.pool->RemoveAt(side.pool->Count() - 1);
        piece->ColorId = 1 + static_cast<int32_t>(side.colours() % kColours);
        cell->SetElement(piece);
    }
}

// One strike and the settle after it, through the gravity step or the plain walk.
template <bool Plain> void Settle(Side& side, const Strike& strike)
{
    Clear(side, strike);
    side.step->Enter();
    gametest::PlainGravityWalk walk{side.level, side.heavy, 0};
    for (;;)
    {
        ++side.runs;
        bool moved;
        if constexpr (Plain)
            moved = walk.Run();
        else
        {
            side.step->Execute();
            moved = side.step->Moved;
        }
        const int32_t before = side.pool->Count();
        Refill(side);
        if (!moved && side.pool->Count() == before)
            break;
    }
}

std::string Print(const Side& side)
{
    std::string text;
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column)
        {
            Game::ElementBase* element = side.level->GetCellAt(row, column)->Element;
            text += element == nullptr ? '.' : static_cast<char>('0' + element->ColorId);
        }
    return text;
}

// Both sides play every strike on fresh boards and must agree after each.
bool SidesAgree(bool walls)
{
    static Side step;
    static Side plain;
    Build(step, walls);
    Build(plain, walls);
    for (const Strike& strike : Strikes().strikes)
    {
        Settle<false>(step, strike);
        Settle<true>(plain, strike);
        if (Print(step) != Print(plain))
            return false;
    }
    return step.runs == plain.runs;
}

template <bool Plain> void BM_Settles(benchmark::State& state)
{
    const bool walls = state.range(0) != 0;
    const Strike* strikes = Strikes().strikes; // the domain comes up with them
    if (!SidesAgree(walls))
    {
        state.SkipWithError("the step and the plain walk leave different boards");
        return;
    }
    static Side side;
    Build(side, walls);
    int64_t settles = 0;
    for (auto _ : state)
        Settle<Plain>(side, strikes[settles++ % kStrikes]);
    state.counters["settles"] = static_cast<double>(settles);
    state.counters["runs per settle"] = static_cast<double>(side.runs) / static_cast<double>(settles);
    int32_t pieces = 0;
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column)
            pieces += side.level->GetCellAt(row, column)->Element != nullptr ? 1 : 0;
    state.counters["pieces on the board"] = static_cast<double>(pieces);
    state.SetItemsProcessed(settles);
}
void BM_GravityStepSettles(benchmark::State& state)
{
    BM_Settles<false>(state);
}
void BM_PlainWalkSettles(benchmark::State& state)
{
    BM_Settles<true>(state);
}
// Process CPU time and wall time: the collector marks on threads of its own.
BENCHMARK(BM_GravityStepSettles)->ArgName("walls")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PlainWalkSettles)->ArgName("walls")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainWalkSettles", "BM_GravityStepSettles"}},
                     .same = {"settles/iteration",
                              {"runs per settle", 1e-9, "settles"},
                              {"pieces on the board", 0.0, "settles"},
                              "items"})
