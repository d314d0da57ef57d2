// The per-camera patch choice of a 2049 x 2049 terrain (7 levels, 21845 patches): the terrain renderer's
// level-of-detail walk, its neighbour constraint and the edge mask of every leaf written into one record per
// drawn patch, against a plain walk of the same quad tree that asks the heightmap for each patch's error and
// box as it goes, splits leaves two levels finer than a neighbour in repeated sweeps over a grid of leaf
// levels, and takes the masks from that grid. Both see the same camera over the same rolling hills; each run
// prints the patches it drew and the sum of their masks and levels, which agree.

#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kSize = 2049;
constexpr int kLevels = 7;
constexpr float kFactor = 300.0f;
const Vector3f kCamera(700.0f, 400.0f, 900.0f);

struct PatchRecord
{
    int x, y, level, mask;
};

TerrainData& Hills()
{
    static TerrainData* data = [] {
        BringUpObjectModel();
        TerrainData* made = TerrainData::CreateFromCode();
        Heightmap& map = made->GetHeightmap();
        map.SetResolution(kSize);
        map.SetScale(Vector3f(1.0f, 600.0f, 1.0f));
        for (int z = 0; z < kSize; ++z)
            for (int x = 0; x < kSize; ++x)
                map.SetRawHeight(x, z,
                                 int16_t(12000 + 8000 * std::sin(x * 0.013) * std::cos(z * 0.021) +
                                         700 * std::sin(x * 0.31 + z * 0.17)));
        map.RecomputePatches(0, 0, kSize, kSize, false);
        return made;
    }();
    return *data;
}

void Report(benchmark::State& state, const std::vector<PatchRecord>& records)
{
    double masks = 0, levels = 0;
    for (const PatchRecord& record : records)
    {
        masks += record.mask;
        levels += record.level;
    }
    state.counters["patches"] = double(records.size());
    state.counters["maskSum"] = masks;
    state.counters["levelSum"] = levels;
}

void RendererPatchChoice(benchmark::State& state)
{
    TerrainData& data = Hills();
    TerrainRenderer renderer(data.GetInstanceID(), Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<PatchRecord> records;
    for (auto _ : state)
    {
        renderer.SelectLevelOfDetail(kCamera, kFactor, 0, 1e6f);
        renderer.EnforceNeighborConstraint();
        records.clear();
        for (int i = 0; i < renderer.GetNodeCount(); ++i)
        {
            const QuadTreeNode& node = renderer.GetNodeAt(i);
            if (node.state == QuadTreeNode::kLeaf)
                records.push_back({node.x, node.y, node.level, renderer.ComputeEdgeMask(node)});
        }
        Keep(records.data());
        benchmark::ClobberMemory();
    }
    Report(state, records);
}

// The same choice from the definitions.
class PlainWalk
{
public:
    explicit PlainWalk(const Heightmap& heightmap) : m_Heightmap(heightmap), m_Grid(1 << kLevels) {}

    void Run(std::vector<PatchRecord>& records)
    {
        m_Leaves.assign(size_t(m_Grid) * m_Grid, -1);
        Walk(0, 0, kLevels);
        // Leaves two levels finer than a neighbour split the coarser one until none is left.
        for (bool changed = true; changed;)
        {
            changed = false;
            for (int y = 0; y < m_Grid; ++y)
                for (int x = 0; x < m_Grid; ++x)
                {
                    const int level = Leaf(x, y);
                    static const int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
                    for (const auto& step : kSteps)
                    {
                        const int nx = x + step[0], ny = y + step[1];
                        if (nx < 0 || ny < 0 || nx >= m_Grid || ny >= m_Grid || Leaf(nx, ny) < level + 2)
                            continue;
                        Split(nx, ny);
                        changed = true;
                    }
                }
        }
        records.clear();
        for (int level = 0; level <= kLevels; ++level)
        {
            const int cells = 1 << level, grid = m_Grid >> level;
            for (int py = 0; py < grid; ++py)
                for (int px = 0; px < grid; ++px)
                {
                    if (Leaf(px * cells, py * cells) != level)
                        continue;
                    records.push_back({px, py, level, Mask(px, py, level)});
                }
        }
    }

private:
    int& Leaf(int x, int y) { return m_Leaves[size_t(y) * m_Grid + x]; }

    void Mark(int x, int y, int level)
    {
        const int cells = 1 << level;
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
                Leaf(x * cells + i, y * cells + j) = level;
    }
    void Walk(int x, int y, int level)
    {
        const AABB box = m_Heightmap.GetPatchBounds(x, y, level);
        float distance = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float d = std::max(std::fabs(kCamera[axis] - box.m_Center[axis]) - box.m_Extent[axis], 0.0f);
            distance += d * d;
        }
        const float allowed = kFactor * m_Heightmap.GetPatchError(x, y, level);
        if (distance > allowed * allowed || level == 0)
        {
            Mark(x, y, level);
            return;
        }
        for (int c = 0; c < 4; ++c)
            Walk(2 * x + (c & 1), 2 * y + (c >> 1), level - 1);
    }
    // The leaf covering finest cell (x, y) becomes its four children.
    void Split(int x, int y)
    {
        const int level = Leaf(x, y);
        const int px = x >> level, py = y >> level;
        for (int c = 0; c < 4; ++c)
            Mark(2 * px + (c & 1), 2 * py + (c >> 1), level - 1);
    }
    // Full resolution on a side unless the leaf next to it there is coarser.
    int Mask(int px, int py, int level)
    {
        const int cells = 1 << level;
        const int x0 = px * cells, y0 = py * cells;
        int mask = 0;
        const int sides[4][2] = {{x0 - 1, y0}, {x0 + cells, y0}, {x0, y0 + cells}, {x0, y0 - 1}};
        for (int side = 0; side < 4; ++side)
        {
            const int nx = sides[side][0], ny = sides[side][1];
            if (nx < 0 || ny < 0 || nx >= m_Grid || ny >= m_Grid || Leaf(nx, ny) <= level)
                mask |= 1 << side;
        }
        return mask;
    }

    const Heightmap& m_Heightmap;
    int m_Grid;
    std::vector<int> m_Leaves;
};

void PlainPatchChoice(benchmark::State& state)
{
    PlainWalk walk(Hills().GetHeightmap());
    std::vector<PatchRecord> records;
    for (auto _ : state)
    {
        walk.Run(records);
        Keep(records.data());
        benchmark::ClobberMemory();
    }
    Report(state, records);
}
BENCHMARK(PlainPatchChoice)->Unit(benchmark::kMillisecond);
BENCHMARK(RendererPatchChoice)->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainPatchChoice", "RendererPatchChoice"}}, .same = {"levelSum", "maskSum", "patches"})
