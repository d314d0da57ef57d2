// Finding the probe tetrahedron of 10,000 objects that move a little each frame: the walk from each object's
// previous answer against a brute-force test of every tetrahedron, which gives the same answers (counted as
// "mismatches" on the same frames before the runs).

#include "Runtime/Camera/ProbeSamplingContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/LightProbeAssetBuilder.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <random>
#include <vector>

namespace
{
// The lattice spans 8 * 2 = 16 units on each axis, so positions run from 0 to 16.
constexpr int32_t kCells = 8;
constexpr float kCellSize = 2.0f;
constexpr size_t kObjects = 10000;

// The probe set and the recorded starting motion that both benchmarks read. All the work is done
// in the constructor; afterwards the benchmarks copy start and velocity and leave the members
// unchanged.
struct Scene
{
    LightProbes* probes = nullptr;
    ProbeSamplingContext context;
    int32_t innerCount = 0;
    std::vector<Vector3f> start, velocity;
    int64_t mismatches = 0;

    Scene()
    {
        BringUpObjectModel();
        LightProbeAssetBuilder builder;
        builder.AddLattice(kCells, kCellSize);
        probes = builder.Build("Bench");
        context.Init(nullptr, probes);
        // Six tetrahedra per cube: 8 * 8 * 8 * 6 = 3072. BruteForce scans just this many entries
        // from the front of the array, so it relies on the inner tetrahedra being stored first.
        innerCount = kCells * kCells * kCells * 6;
        // The fixed seed gives the same objects on each run, so timings and mismatches can be
        // compared between runs.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> inside(0.05f, kCells * kCellSize - 0.05f), step(-0.02f, 0.02f);
        for (size_t i = 0; i < kObjects; ++i)
        {
            start.push_back(Vector3f(inside(random), inside(random), inside(random)));
            velocity.push_back(Vector3f(step(random), step(random), step(random)));
        }
        // The same answers on the first frames.
        std::vector<Vector3f> positions = start, velocities = velocity;
        // With no earlier answer, each object's first search starts from tetrahedron 0; later
        // frames start from the index found the frame before.
        std::vector<int32_t> hints(kObjects, 0);
        for (int frame = 0; frame < 4; ++frame)
        {
            Move(positions, velocities);
            for (size_t i = 0; i < kObjects; ++i)
            {
                ProbeBlendCoordinates found = {};
                FindProbeCoordinates(context, positions[i], hints[i], found);
                hints[i] = found.index;
                // The indices are compared, not the blend weights, so another tetrahedron that
                // touches the same point also counts as a mismatch.
                if (found.index != BruteForce(positions[i]))
                    ++mismatches;
            }
        }
    }

    // Every object moves by its velocity and turns back at the lattice's walls.
    static void Move(std::vector<Vector3f>& positions, std::vector<Vector3f>& velocities)
    {
        const float limit = kCells * kCellSize - 0.05f;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            Vector3f& p = positions[i];
            Vector3f& v = velocities[i];
            p += v;
            for (int axis = 0; axis < 3; ++axis)
                if (p[axis] < 0.05f || p[axis] > limit)
                {
                    // The velocity is flipped first, so adding it twice undoes the step and takes
                    // it the other way. From 0.06 with velocity -0.02 the object lands on 0.04,
                    // below the wall; velocity becomes 0.02 and the position 0.04 + 0.04 = 0.08.
                    // Steps of at most 0.02 keep the result inside.
                    v[axis] = -v[axis];
                    p[axis] += 2 * v[axis];
                }
        }
    }

    // The first inner tetrahedron whose weights are all at least 0.
    int32_t BruteForce(const Vector3f& p) const
    {
        const LightProbeData& data = probes->GetData();
        for (int32_t t = 0; t < innerCount; ++t)
        {
            const Tetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[size_t(t)];
            // The matrix turns the offset from the fourth corner into the weights of the other
            // three; the fourth weight is what remains of 1. Weights 0.2, 0.3 and 0.4 leave 0.1,
            // so the point is inside; 0.5, 0.4 and 0.3 leave -0.2, so it is outside.
            const Vector3f d = p - data.m_Positions[size_t(cell.indices[3])];
            const Matrix3x4f& m = cell.matrix;
            const float w0 = m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
            const float w1 = m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
            const float w2 = m.Get(2, 0) * d.x + m.Get(2, 1) * d.y + m.Get(2, 2) * d.z;
            if (w0 >= 0 && w1 >= 0 && w2 >= 0 && 1.0f - w0 - w1 - w2 >= 0)
                return t;
        }
        return -1;
    }
};

Scene& Shared()
{
    // Built on the first call, which both benchmarks make ahead of their timed loop, so neither
    // timing includes the build or the check.
    static Scene scene;
    return scene;
}

void FindFromPreviousHint(benchmark::State& state)
{
    Scene& scene = Shared();
    // Working on copies makes each run start from the same frame, whichever benchmark ran before.
    std::vector<Vector3f> positions = scene.start, velocities = scene.velocity;
    std::vector<int32_t> hints(kObjects, 0);
    for (auto _ : state)
    {
        // The move is timed in both benchmarks, adding the same work to each side.
        Scene::Move(positions, velocities);
        for (size_t i = 0; i < kObjects; ++i)
        {
            ProbeBlendCoordinates found = {};
            FindProbeCoordinates(scene.context, positions[i], hints[i], found);
            hints[i] = found.index;
        }
        Keep(hints.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kObjects));
    // This was counted while the scene was built, not in the loop above.
    state.counters["mismatches"] = double(scene.mismatches);
}
BENCHMARK(FindFromPreviousHint)->Unit(benchmark::kMillisecond);

void BruteForceBaseline(benchmark::State& state)
{
    Scene& scene = Shared();
    std::vector<Vector3f> positions = scene.start, velocities = scene.velocity;
    std::vector<int32_t> found(kObjects, 0);
    for (auto _ : state)
    {
        Scene::Move(positions, velocities);
        for (size_t i = 0; i < kObjects; ++i)
            found[i] = scene.BruteForce(positions[i]);
        Keep(found.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kObjects));
    state.counters["mismatches"] = double(scene.mismatches);
}
BENCHMARK(BruteForceBaseline)->Unit(benchmark::kMillisecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BruteForceBaseline", "FindFromPreviousHint"}}, .same = {"items"},
                     .zero = {"mismatches"})
