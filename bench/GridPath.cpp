// 1,000 searches on an open 64 x 64 grid with the game's A* path finder, against a plain breadth-first search
// of the same grid with unit steps (flat arrays made once, a ring-buffer queue, the path written into a
// vector). Both run the same start and goal pairs and return paths of the same length; the finder's bytes
// allocated per search are reported (only its result list).

#include "bench/BenchmarkMain.h"

#include "game/util/pathfinding/Array2D.h"
#include "game/util/pathfinding/GridPathFinder.h"
#include "game/util/pathfinding/IPassable.h"

#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <random>
#include <utility>
#include <vector>

namespace GridPathBench
{
// A grid cell that admits an agent whose number is at least its blocked value. With blocked at 0
// and the benchmark's agent 0, 0 <= 0 holds and every cell is open; a cell set to 1 would turn
// agent 0 away.
class Cell final : public Tarvik::Object, public Game::IPassable<int32_t>
{
    TARVIK_CLASS(Cell, Tarvik::Object)

public:
    bool IsPassableFor(int32_t agent) override { return blocked <= agent; }
    int32_t blocked = 0;
};
} // namespace GridPathBench

TARVIK_REGISTER(GridPathBench::Cell, "BenchGridPath.dll", "Bench", "Cell")
{
    r.Implements<Game::IPassable<int32_t>>();
}

namespace
{
using Finder = Game::GridPathFinder<GridPathBench::Cell*, int32_t>;
constexpr int32_t kSize = 64;
constexpr int kSearches = 1000;

// A cell is packed as x * 64 + y, so 130 means x = 2, y = 2. The fixed seed gives the same list on
// every run, and both searches walk it. Start and goal may coincide.
const std::vector<std::pair<int32_t, int32_t>>& Pairs()
{
    static const std::vector<std::pair<int32_t, int32_t>> pairs = []
    {
        std::mt19937 random(64);
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int i = 0; i < kSearches; ++i)
            out.emplace_back(static_cast<int32_t>(random() % (kSize * kSize)),
                             static_cast<int32_t>(random() % (kSize * kSize)));
        return out;
    }();
    return pairs;
}

Finder* MakeFinder()
{
    // The runtime has to be up before the first managed object is made.
    Tarvik::InitializeRuntime();
    auto* map = Tarvik::New<Game::Array2D<GridPathBench::Cell*>>(kSize, kSize);
    for (int32_t x = 0; x < kSize; ++x)
        for (int32_t y = 0; y < kSize; ++y)
            map->Set(x, y, Tarvik::New<GridPathBench::Cell>());
    return Tarvik::New<Finder>(map);
}

void BM_GridPathAStar(benchmark::State& state)
{
    // The map, its 4,096 cells and the finder are made before the loop, so neither the time nor
    // the byte count includes them.
    Finder* finder = MakeFinder();
    int64_t cells = 0;
    std::size_t allocated = 0;
    for (auto _ : state)
    {
        // The byte total is read before and after the whole batch of searches, and the difference
        // is averaged per search below.
        const std::size_t before = Tarvik::GC::TotalAllocatedBytes();
        for (const auto& [from, to] : Pairs())
        {
            Tarvik::List<GridPathBench::Cell*>* path = finder->FindPath(
                ZorvaEngine::Vector2(static_cast<float>(from / kSize), static_cast<float>(from % kSize)),
                ZorvaEngine::Vector2(static_cast<float>(to / kSize), static_cast<float>(to % kSize)), 0);
            cells += path->Count();
        }
        allocated += Tarvik::GC::TotalAllocatedBytes() - before;
    }
    Keep(cells);
    state.SetItemsProcessed(state.iterations() * kSearches);
    // An average per search does not depend on how many iterations ran, so the two sides can be
    // compared: 10 iterations that return 440,000 cells give 44.
    state.counters["path_cells"] = static_cast<double>(cells) / static_cast<double>(state.iterations() * kSearches);
    state.counters["bytes_per_search"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations() * kSearches);
}

// Plain breadth-first search over x * kSize + y, with what it needs made once.
class BreadthFirst
{
public:
    // Each cell enters the queue at most once, so 4,096 slots are enough and the indices need no
    // wrapping. The blocked flags stay 0, matching the open map.
    BreadthFirst() : m_parent(kSize * kSize), m_queue(kSize * kSize), m_blocked(kSize * kSize, 0) {}

    // Leaves the path from goal back to start, both ends included, or empty if the goal was not
    // reached. From 0 to 2 it is 2, 1, 0; with start equal to goal it is one cell.
    void FindPath(int32_t start, int32_t goal, std::vector<int32_t>& path)
    {
        path.clear();
        std::fill(m_parent.begin(), m_parent.end(), -1);
        int32_t head = 0;
        int32_t tail = 0;
        m_queue[static_cast<std::size_t>(tail++)] = start;
        // A parent of -1 means not yet seen, so the start is its own parent, which keeps it from
        // being queued again.
        m_parent[static_cast<std::size_t>(start)] = start;
        while (head < tail)
        {
            const int32_t at = m_queue[static_cast<std::size_t>(head++)];
            if (at == goal)
                break;
            const int32_t x = at / kSize;
            const int32_t y = at % kSize;
            // The edge tests stop a step from running into the next row of the packed index: cell
            // 63 is x = 0, y = 63, and 63 + 1 would be x = 1, y = 0. Its neighbours come out as
            // -1, 127, 62, -1.
            const int32_t next[4] = {x >= 1 ? at - kSize : -1, x < kSize - 1 ? at + kSize : -1, y >= 1 ? at - 1 : -1,
                                     y < kSize - 1 ? at + 1 : -1};
            for (int32_t n : next)
                if (n >= 0 && m_parent[static_cast<std::size_t>(n)] < 0 && m_blocked[static_cast<std::size_t>(n)] == 0)
                {
                    // Marked when queued, not when taken out; otherwise two neighbours could both
                    // queue the same cell and overrun the queue.
                    m_parent[static_cast<std::size_t>(n)] = at;
                    m_queue[static_cast<std::size_t>(tail++)] = n;
                }
        }
        if (m_parent[static_cast<std::size_t>(goal)] < 0)
            return;
        for (int32_t at = goal; at != start; at = m_parent[static_cast<std::size_t>(at)])
            path.push_back(at);
        path.push_back(start);
    }

private:
    std::vector<int32_t> m_parent;
    std::vector<int32_t> m_queue;
    std::vector<uint8_t> m_blocked;
};

void BM_GridPathBreadthFirst(benchmark::State& state)
{
    BreadthFirst search;
    std::vector<int32_t> path;
    // No path is longer than the grid has cells, and clear() keeps the capacity, so the searches
    // never make this vector grow.
    path.reserve(kSize * kSize);
    int64_t cells = 0;
    for (auto _ : state)
    {
        for (const auto& [from, to] : Pairs())
        {
            search.FindPath(Opaque(from), Opaque(to), path);
            cells += static_cast<int64_t>(path.size());
        }
        Keep(path.data());
    }
    Keep(cells);
    state.SetItemsProcessed(state.iterations() * kSearches);
    state.counters["path_cells"] = static_cast<double>(cells) / static_cast<double>(state.iterations() * kSearches);
}
} // namespace

BENCHMARK(BM_GridPathBreadthFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPathAStar)->Unit(benchmark::kMillisecond);

// Equal average path lengths show that both sides found equally short routes; the bytes per search
// are given for the finder alone.
ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_GridPathBreadthFirst", "BM_GridPathAStar"}}, .same = {"path_cells", "items"},
                     .work = {"bytes_per_search"})
