// Obstacle carving: one 64 x 64-cell tile (cell size one sixth, 16 x 16 square polygons with their detail
// triangles) cut by 8 box obstacles; then 16 such tiles (4 x 4) with 8 boxes each, carved by one job per tile
// on the job system as the carving scheduler runs them, against the same 16 carvings one after another on the
// main thread. Items are tiles; process CPU time and real time, since the jobs run on workers. Each side prints
// tiles, shapes per tile, polygons and vertices of the carved tiles per iteration and workers.

#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Modules/AI/Obstacles/CarveNavMeshTile.h"
#include "Modules/AI/Obstacles/NavMeshCarving.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"
#include "bench/BenchmarkMain.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int kTileCells = 64;
constexpr float kCellSize = 1.0f / 6.0f;
constexpr float kTileSize = kTileCells * kCellSize;
constexpr int kPolysPerSide = 16;
constexpr int kShapesPerTile = 8;
constexpr int kTiles = 16;
constexpr float kAgentRadius = 0.5f;
constexpr float kAgentHeight = 2.0f;

// Input and output of one carving. A job writes just the element of its own index, so jobs on
// different tiles share no output and need no lock.
struct TileWork
{
    NavMeshTileBlob blob{kMemAI};
    dynamic_array<ObstacleCarveShape> shapes{kMemAI};
    // Null, or the block the last carving gave out, which Collect releases through kMemAI.
    uint8_t* carved = nullptr;
    int32_t carvedSize = 0;
    int32_t code = 0;
};

// The axes are the world's, so the bounds are simply the centre plus and minus the half sizes; a
// turned box would need wider ones.
ObstacleCarveShape BoxAt(const Vector3f& center, const Vector3f& extents)
{
    ObstacleCarveShape s = {};
    s.shape = 1;
    s.center = center;
    s.extents = extents;
    s.xAxis = Vector3f(1, 0, 0);
    s.yAxis = Vector3f(0, 1, 0);
    s.zAxis = Vector3f(0, 0, 1);
    s.boundsMin = center - extents;
    s.boundsMax = center + extents;
    return s;
}

// Polygons and boxes are placed in world coordinates, tile (1, 0) starting at x = 10.67, which is
// why CarveOne can pass a zero position and no rotation.
TileWork MakeTile(int tx, int tz)
{
    TileWork work;
    const float x0 = float(tx) * kTileSize, z0 = float(tz) * kTileSize;
    navmeshtest::NavMeshTileBuilder builder(tx, tz, Vector3f(x0, -1, z0), Vector3f(x0 + kTileSize, 1, z0 + kTileSize));
    builder.SetBVTree(false);
    const float step = kTileSize / kPolysPerSide;
    for (int i = 0; i < kPolysPerSide; ++i)
        for (int j = 0; j < kPolysPerSide; ++j)
        {
            // The far edge of square i and the near edge of square i + 1 come from the same
            // expression, so neighbours get bit-identical corners.
            const float ax = x0 + float(i) * step, az = z0 + float(j) * step;
            const float bx = x0 + float(i + 1) * step, bz = z0 + float(j + 1) * step;
            builder.AddPolygon({Vector3f(ax, 0, az), Vector3f(ax, 0, bz), Vector3f(bx, 0, bz), Vector3f(bx, 0, az)});
        }
    work.blob = builder.Build();
    // Two rows of four boxes of various sizes, some turned sideways by their extents.
    for (int k = 0; k < kShapesPerTile; ++k)
    {
        // Columns stand at 0.14, 0.38, 0.62 and 0.86 of the tile, 2.56 units apart, with half
        // widths of 0.4 to 0.6. Even with the agent radius added all round, boxes neither touch
        // each other nor reach the border: k = 7 ends at 9.17 + 0.5 + 0.5 = 10.17 of 10.67.
        const float cx = x0 + kTileSize * (0.14f + 0.24f * float(k % 4));
        const float cz = z0 + kTileSize * (k < 4 ? 0.3f : 0.7f);
        work.shapes.push_back(BoxAt(Vector3f(cx, 0.5f, cz), Vector3f(0.4f + 0.1f * float(k % 3), 1, 0.6f)));
    }
    // Sorted once during set-up, so the sort stays out of the timings and both sides carve the
    // shapes in the same order.
    NavMeshCarving::SortShapes(work.shapes);
    return work;
}

struct Bench
{
    std::vector<TileWork> tiles;

    // The first caller pays for engine start-up and the tiles, before its timed loop begins; later
    // benchmarks reuse them. Tile t sits at (t % 4, t / 4), so t = 6 goes to (2, 1).
    static Bench& Get()
    {
        static Bench bench;
        if (bench.tiles.empty())
        {
            BringUpObjectModel();
            JobQueue::CreateGlobal("Job", "Worker", 3);
            for (int t = 0; t < kTiles; ++t)
                bench.tiles.push_back(MakeTile(t % 4, t / 4));
        }
        return bench;
    }
};

// Overwrites the output pointer without freeing the old block, so Collect has to run between two
// carvings of the same tile.
void CarveOne(TileWork& work)
{
    // The last argument is a sixty-fourth of a cell, about 0.0026 units.
    work.code = CarveNavMeshTile(&work.carved, &work.carvedSize, work.blob.data(), int32_t(work.blob.size()),
                                 work.shapes.data(), int32_t(work.shapes.size()), Vector3f(0, 0, 0),
                                 Quaternionf::identity(), kAgentHeight, kAgentRadius, kCellSize * 0.015625f);
}

void CarveJob(void* userData, unsigned index)
{
    CarveOne(static_cast<TileWork*>(userData)[index]);
}

// Frees the carved blobs; answers the polygons and vertices they held.
void Collect(std::vector<TileWork>& tiles, int64_t& polygons, int64_t& vertices, int64_t& carved)
{
    for (TileWork& work : tiles)
    {
        if (work.carved != nullptr)
        {
            // The blob is raw bytes, so its header is copied out rather than read through a cast
            // pointer, and before the block is freed.
            NavMeshTileHeader header;
            std::memcpy(&header, work.carved, sizeof(header));
            polygons += header.polyCount;
            vertices += header.vertCount;
            ++carved;
            ZORVA_FREE(kMemAI, work.carved);
        }
        // Cleared so that a carving that yields nothing cannot make the next Collect free this
        // block again.
        work.carved = nullptr;
        work.carvedSize = 0;
    }
}

void Report(benchmark::State& state, int tiles, int64_t polygons, int64_t vertices, int64_t carved)
{
    // The totals grew over all iterations; dividing gives per-iteration figures that compare even
    // when the two sides ran different numbers of iterations.
    const double n = double(state.iterations());
    state.counters["tiles"] = double(tiles);
    state.counters["shapes_per_tile"] = double(kShapesPerTile);
    state.counters["carved_tiles"] = double(carved) / n;
    state.counters["polygons"] = double(polygons) / n;
    state.counters["vertices"] = double(vertices) / n;
    state.counters["workers"] = double(GetJobQueueThreadCount());
    state.SetItemsProcessed(state.iterations() * tiles);
}

void BM_NavCarveOneTile(benchmark::State& state)
{
    Bench& bench = Bench::Get();
    std::vector<TileWork> one(1);
    // Works on copies of tile 0's blob and shapes, leaving the shared tile's output fields alone.
    one[0].blob = bench.tiles[0].blob;
    one[0].shapes = bench.tiles[0].shapes;
    int64_t polygons = 0, vertices = 0, carved = 0;
    for (auto _ : state)
    {
        CarveOne(one[0]);
        Collect(one, polygons, vertices, carved);
    }
    Report(state, 1, polygons, vertices, carved);
}
BENCHMARK(BM_NavCarveOneTile)->Unit(benchmark::kMicrosecond);

void BM_NavCarve16TilesJobs(benchmark::State& state)
{
    Bench& bench = Bench::Get();
    int64_t polygons = 0, vertices = 0, carved = 0;
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &CarveJob, bench.tiles.data(), unsigned(bench.tiles.size()));
        // Collect reads and frees what the jobs write, so they must all have finished first.
        CompleteFence(fence);
        Collect(bench.tiles, polygons, vertices, carved);
    }
    Report(state, kTiles, polygons, vertices, carved);
}
BENCHMARK(BM_NavCarve16TilesJobs)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_NavCarve16TilesMainThread(benchmark::State& state)
{
    Bench& bench = Bench::Get();
    int64_t polygons = 0, vertices = 0, carved = 0;
    for (auto _ : state)
    {
        for (TileWork& work : bench.tiles)
            CarveOne(work);
        Collect(bench.tiles, polygons, vertices, carved);
    }
    Report(state, kTiles, polygons, vertices, carved);
}
BENCHMARK(BM_NavCarve16TilesMainThread)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace

// The names under .same are the counter keys set in Report, so renaming one means changing both.
ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_NavCarve16TilesMainThread", "BM_NavCarve16TilesJobs"}},
                     .same = {"carved_tiles", "polygons", "shapes_per_tile", "tiles", "vertices", "items"});
