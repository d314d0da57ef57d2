// The board rules' hot path: every possible move of a full 9 x 9 stage of standard pieces in five colours,
// found by the move finder on the level's cells, against a plain scan of the same colours in a flat array
// that applies the same rule (first success of right, left, up, down per cell; a run of three through
// either swapped cell). Both must find the same moves. All in one run.

#include "bench/BenchmarkMain.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/MoveFinder.h"
#include "game/views/ColouredElement.h"

#include "Tarvik/Domain.h"
#include "Tarvik/GC.h"

#include <array>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kSide = 9;
constexpr int32_t kColours = 5;

struct Boards
{
    Boards()
    {
        Tarvik::DomainOptions options;
        options.name = "Board Bench Domain";
        Tarvik::CreateRootDomain(options);

        std::mt19937 random(20261218);
        std::uniform_int_distribution<int32_t> colour(1, kColours);
        for (int32_t& c : colours)
            c = colour(random);

        level = Tarvik::New<Game::LevelData>();
        level->set_Map(Tarvik::New<Game::BoardMap>(kSide, kSide));
        for (int32_t row = 0; row < kSide; ++row)
            for (int32_t column = 0; column < kSide; ++column)
            {
                auto* cell = Tarvik::New<Game::BoardCell>();
                cell->Position = ZorvaEngine::Vector2Int(column, row);
                auto* piece = Tarvik::New<Game::ColouredElement>();
                piece->ColorId = colours[row * kSide + column];
                cell->SetElement(piece);
                level->get_Map()->Set(row, column, cell);
            }
        level->Stages->Add(
            Tarvik::New<Game::LevelStage>(ZorvaEngine::Vector2Int(0, 0), ZorvaEngine::Vector2Int(kSide, kSide)));
        moves = Tarvik::New<Tarvik::List<Game::PossibleMove>>();
    }
    std::array<int32_t, kSide * kSide> colours{};
    // Static storage, which the collector scans.
    Game::LevelData* level = nullptr;
    Tarvik::List<Game::PossibleMove>* moves = nullptr;
};

Boards& Shared()
{
    static Boards boards;
    return boards;
}

// A run of three or more equal colours through (row, column) along the step.
bool RunThrough(const int32_t* c, int32_t row, int32_t column, int32_t dRow, int32_t dColumn)
{
    const int32_t colour = c[row * kSide + column];
    int32_t length = 1;
    for (int32_t r = row - dRow, k = column - dColumn; r >= 0 && k >= 0 && c[r * kSide + k] == colour;
         r -= dRow, k -= dColumn)
        ++length;
    for (int32_t r = row + dRow, k = column + dColumn; r < kSide && k < kSide && c[r * kSide + k] == colour;
         r += dRow, k += dColumn)
        ++length;
    return length >= 3;
}

bool SwapMakesRun(int32_t* c, int32_t row, int32_t column, int32_t nRow, int32_t nColumn)
{
    if (nRow < 0 || nRow >= kSide || nColumn < 0 || nColumn >= kSide)
        return false;
    std::swap(c[row * kSide + column], c[nRow * kSide + nColumn]);
    const bool run = RunThrough(c, row, column, 0, 1) || RunThrough(c, row, column, 1, 0) ||
                     RunThrough(c, nRow, nColumn, 0, 1) || RunThrough(c, nRow, nColumn, 1, 0);
    std::swap(c[row * kSide + column], c[nRow * kSide + nColumn]);
    return run;
}

__attribute__((noinline)) void FlatScan(int32_t* c, std::vector<std::pair<int32_t, int32_t>>& found)
{
    found.clear();
    for (int32_t row = 0; row < kSide; ++row)
        for (int32_t column = 0; column < kSide; ++column)
        {
            const int32_t cell = row * kSide + column;
            if (SwapMakesRun(c, row, column, row, column + 1))
                found.emplace_back(cell + 1, cell);
            else if (SwapMakesRun(c, row, column, row, column - 1))
                found.emplace_back(cell - 1, cell);
            else if (SwapMakesRun(c, row, column, row - 1, column))
                found.emplace_back(cell - kSide, cell);
            else if (SwapMakesRun(c, row, column, row + 1, column))
                found.emplace_back(cell + kSide, cell);
        }
}

void BM_MoveFinderOnAFullStage(benchmark::State& state)
{
    Boards& boards = Shared();
    for (auto _ : state)
    {
        // Each search reads the cells, as the game's searches do after a move: the kept grid is not reused.
        Game::BoardCell::MarkBoardChanged();
        Game::MoveFinder::FindMoves(Opaque(boards.level), boards.moves);
        Keep(boards.moves->Count());
    }
    std::vector<std::pair<int32_t, int32_t>> flat;
    std::array<int32_t, kSide* kSide> colours = boards.colours;
    FlatScan(colours.data(), flat);
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const Game::PossibleMove& move : *boards.moves)
        cells.emplace_back(move.first->Position.m_Y * kSide + move.first->Position.m_X,
                           move.second->Position.m_Y * kSide + move.second->Position.m_X);
    if (flat != cells || flat.empty())
        state.SkipWithError("the two searches disagree");
    state.counters["moves"] = static_cast<double>(boards.moves->Count());
    state.SetItemsProcessed(state.iterations());
}
// Process CPU time and wall time: the collector marks on threads of its own.
BENCHMARK(BM_MoveFinderOnAFullStage)->MeasureProcessCPUTime()->UseRealTime();

void BM_FlatColourScan(benchmark::State& state)
{
    Boards& boards = Shared();
    std::array<int32_t, kSide* kSide> colours = boards.colours;
    std::vector<std::pair<int32_t, int32_t>> found;
    found.reserve(kSide * kSide);
    for (auto _ : state)
    {
        FlatScan(Opaque(colours.data()), found);
        Keep(found.size());
    }
    state.counters["moves"] = static_cast<double>(found.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlatColourScan)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_FlatColourScan", "BM_MoveFinderOnAFullStage"}}, .same = {"moves", "items"})
