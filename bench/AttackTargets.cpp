// The attack's target search: every target of a full 9 x 9 stage with 20 enemies among standard pieces,
// found by the target finder from the middle cell, against a plain walk over the same cells in a flat array
// that computes the same distances, applies the same element bias and sorts by the same order. Both must
// list the same cells in the same order. All in one run.

#include "bench/BenchmarkMain.h"

#include "game/board/model/LevelData.h"
#include "game/board/model/TargetFinder.h"
#include "game/board/model/UnitElement.h"
#include "game/views/ColouredElement.h"

#include "ScriptAPI/Core/Mathf.h"

#include "Tarvik/Domain.h"
#include "Tarvik/GC.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kSide = 9;
constexpr int32_t kTargets = 20;
const ZorvaEngine::Vector2Int kAttacker{4, 4};

struct Boards
{
    Boards()
    {
        Tarvik::DomainOptions options;
        options.name = "Target Bench Domain";
        Tarvik::CreateRootDomain(options);

        std::vector<int32_t> cells(kSide * kSide);
        std::iota(cells.begin(), cells.end(), 0);
        std::mt19937 random(20261218);
        std::shuffle(cells.begin(), cells.end(), random);
        for (int32_t i = 0; i < kTargets; ++i)
            health[cells[i]] = 5;

        level = Tarvik::New<Game::LevelData>();
        level->set_Map(Tarvik::New<Game::BoardMap>(kSide, kSide));
        for (int32_t row = 0; row < kSide; ++row)
            for (int32_t column = 0; column < kSide; ++column)
            {
                auto* cell = Tarvik::New<Game::BoardCell>();
                cell->Position = ZorvaEngine::Vector2Int(column, row);
                if (health[row * kSide + column] > 0)
                {
                    auto* enemy = Tarvik::New<Game::ElementKind2>();
                    enemy->m_MaxHealth = enemy->m_Health = health[row * kSide + column];
                    cell->SetElement(enemy);
                }
                else
                    cell->SetElement(Tarvik::New<Game::ColouredElement>());
                level->get_Map()->Set(row, column, cell);
            }
        level->Stages->Add(
            Tarvik::New<Game::LevelStage>(ZorvaEngine::Vector2Int(0, 0), ZorvaEngine::Vector2Int(kSide, kSide)));
    }
    std::array<int32_t, kSide * kSide> health{};
    // Static storage, which the collector scans.
    Game::LevelData* level = nullptr;
};

Boards& Shared()
{
    static Boards boards;
    return boards;
}

struct FlatTarget
{
    float distance;
    int32_t cell;
};

// Every cell's distance from the attacker, the element bias on the living ones, then the distance order.
__attribute__((noinline)) void FlatWalk(const int32_t* health, std::vector<FlatTarget>& found)
{
    found.clear();
    for (int32_t row = 0; row < kSide; ++row)
        for (int32_t column = 0; column < kSide; ++column)
        {
            const float dx = static_cast<float>(kAttacker.m_X - column);
            const float dy = static_cast<float>(kAttacker.m_Y - row);
            const float d = std::sqrt(dx * dx + dy * dy);
            if (health[row * kSide + column] > 0)
                found.push_back({d - 0.02f, row * kSide + column});
        }
    std::stable_sort(found.begin(), found.end(),
                     [](const FlatTarget& a, const FlatTarget& b)
                     { return !ZorvaEngine::Mathf::Approximately(a.distance, b.distance) && a.distance < b.distance; });
}

void BM_TargetFinderOnAFullStage(benchmark::State& state)
{
    Boards& boards = Shared();
    Tarvik::List<Game::AttackTarget*>* targets = nullptr;
    for (auto _ : state)
    {
        targets = Game::TargetFinder::FindTargets(Opaque(boards.level), kAttacker, 1, true);
        Keep(targets->Count());
    }
    std::vector<FlatTarget> flat;
    FlatWalk(boards.health.data(), flat);
    std::vector<int32_t> expected;
    for (const FlatTarget& t : flat)
        expected.push_back(t.cell);
    std::vector<int32_t> found;
    for (Game::AttackTarget* t : *targets)
        found.push_back(t->Cell->Position.m_Y * kSide + t->Cell->Position.m_X);
    if (found != expected || found.size() != static_cast<size_t>(kTargets))
        state.SkipWithError("the two searches disagree");
    state.counters["targets"] = static_cast<double>(targets->Count());
    state.SetItemsProcessed(state.iterations());
}
// Process CPU time and wall time: the collector marks on threads of its own.
BENCHMARK(BM_TargetFinderOnAFullStage)->MeasureProcessCPUTime()->UseRealTime();

void BM_FlatDistanceWalk(benchmark::State& state)
{
    Boards& boards = Shared();
    std::array<int32_t, kSide* kSide> health = boards.health;
    std::vector<FlatTarget> found;
    found.reserve(kSide * kSide);
    for (auto _ : state)
    {
        FlatWalk(Opaque(health.data()), found);
        Keep(found.size());
    }
    state.counters["targets"] = static_cast<double>(found.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlatDistanceWalk)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_FlatDistanceWalk", "BM_TargetFinderOnAFullStage"}}, .same = {"targets", "items"})
