// The match shape finder on a 9 x 9 stage full of runs (3 x 3 blocks of one colour each, neighbouring blocks
// in other colours), against a plain scan of the same colours in a flat array that marks every cell of a
// row or column run of three or more. Every cell the finder groups must be one the scan marks, and no cell
// may stand in two groups. All in one run. The finder groups fewer cells than the scan marks (45 of the 81 on
// this board), so the two sides' cell counts differ on purpose and are not compared.

#include "bench/BenchmarkMain.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/views/ColouredElement.h"
#include "game/views/steps/MatchShapeStep.h"

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/GC.h"

#include <array>
#include <cstdint>

namespace
{
constexpr int32_t kSide = 9;

int32_t ColourAt(int32_t row, int32_t column)
{
    return 1 + (row / 3 + column / 3) % 3;
}

struct Board
{
    Board()
    {
        // A board step resolves its signal bus from the project context, which lives on a game object.
        enginetest::StartEngine();
        scriptingtest::StartScriptDomain("Match Shape Bench Domain");
        RegisterAllInternalCalls();
        // The pieces' power comes from this table, not from game data.
        Game::UnitStatsTable::SetInstance(Tarvik::New<Game::UnitStatsTable>());

        level = Tarvik::New<Game::LevelData>();
        level->set_Map(Tarvik::New<Game::BoardMap>(kSide, kSide));
        for (int32_t row = 0; row < kSide; ++row)
            for (int32_t column = 0; column < kSide; ++column)
            {
                auto* cell = Tarvik::New<Game::BoardCell>();
                cell->Position = ZorvaEngine::Vector2Int(column, row);
                auto* piece = Tarvik::New<Game::ColouredElement>();
                piece->ColorId = ColourAt(row, column);
                colours[row * kSide + column] = piece->ColorId;
                cell->SetElement(piece);
                level->get_Map()->Set(row, column, cell);
            }
        level->Stages->Add(
            Tarvik::New<Game::LevelStage>(ZorvaEngine::Vector2Int(0, 0), ZorvaEngine::Vector2Int(kSide, kSide)));
        finder = Tarvik::New<Game::MatchShapeStep>(level);
    }
    std::array<int32_t, kSide * kSide> colours{};
    // Static storage, which the collector scans.
    Game::LevelData* level = nullptr;
    Game::MatchShapeStep* finder = nullptr;
};

Board& Shared()
{
    static Board board;
    return board;
}

// Marks every cell of a row or column run of three or more equal colours; the number marked.
__attribute__((noinline)) int32_t ScanRuns(const int32_t* colours, bool* marked)
{
    for (int32_t i = 0; i < kSide * kSide; ++i)
        marked[i] = false;
    for (int32_t line = 0; line < kSide; ++line)
        for (int32_t pass = 0; pass < 2; ++pass)
        {
            // pass 0 walks the row, pass 1 the column.
            auto at = [&](int32_t i) { return pass == 0 ? line * kSide + i : i * kSide + line; };
            int32_t start = 0;
            for (int32_t i = 1; i <= kSide; ++i)
                if (i == kSide || colours[at(i)] != colours[at(start)])
                {
                    if (i - start >= 3)
                        for (int32_t k = start; k < i; ++k)
                            marked[at(k)] = true;
                    start = i;
                }
        }
    int32_t count = 0;
    for (int32_t i = 0; i < kSide * kSide; ++i)
        count += marked[i] ? 1 : 0;
    return count;
}

void BM_MatchShapeStepOnAFullBoard(benchmark::State& state)
{
    Board& board = Shared();
    Tarvik::List<Game::MatchGroup*>* groups = board.level->get_Runtime()->AttackGroups;
    for (auto _ : state)
    {
        groups->Clear();
        // Each scan reads the cells, as the game's scans do after a move: the kept grid is not reused.
        Game::BoardCell::MarkBoardChanged();
        Opaque(board.finder)->FindGroups();
        Keep(groups->Count());
    }
    std::array<bool, kSide * kSide> marked{};
    std::array<bool, kSide * kSide> taken{};
    ScanRuns(board.colours.data(), marked.data());
    int32_t grouped = 0;
    bool agree = groups->Count() > 0;
    for (Game::MatchGroup* group : *groups)
        for (Game::BoardCell* cell : *group->Cells)
        {
            const auto i = static_cast<std::size_t>(cell->Position.m_Y * kSide + cell->Position.m_X);
            ++grouped;
            agree = agree && marked[i] && !taken[i];
            taken[i] = true;
        }
    if (!agree)
        state.SkipWithError("the finder grouped a cell outside the scan's runs, or one cell twice");
    state.counters["groups"] = static_cast<double>(groups->Count());
    state.counters["cells"] = static_cast<double>(grouped);
    state.SetItemsProcessed(state.iterations());
}
// Process CPU time and wall time: the collector marks on threads of its own.
BENCHMARK(BM_MatchShapeStepOnAFullBoard)->MeasureProcessCPUTime()->UseRealTime();

void BM_PlainRunScan(benchmark::State& state)
{
    Board& board = Shared();
    std::array<int32_t, kSide* kSide> colours = board.colours;
    std::array<bool, kSide * kSide> marked{};
    int32_t count = 0;
    for (auto _ : state)
    {
        count = ScanRuns(Opaque(colours.data()), marked.data());
        Keep(count);
    }
    state.counters["cells"] = static_cast<double>(count);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainRunScan)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainRunScan", "BM_MatchShapeStepOnAFullBoard"}}, .same = {"items"},
                     .work = {"cells", "groups"})
