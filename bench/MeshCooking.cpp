// Mesh cooking in the kit layer, in one run: a 10,000-triangle grid cooked into a triangle kit mesh (the
// layer's description read, the degenerate-triangle cleaning, the remap and Bullet's bounding-volume tree)
// against Bullet's own btBvhTriangleMeshShape built over the same arrays; a 2,000-point cloud cooked into a
// convex kit mesh (the volume check and Bullet's hull computer) against btConvexHullComputer and a
// btConvexHullShape over the same points; and the triangle mesh created from its cooked bytes (the checked
// reader, then the same tree) against cooking it. Every row prints the triangles, vertices or hull faces it
// made. Counts process CPU time; nothing runs on other threads.

#include "Modules/Physics/MemoryStream.h"
#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxCooking.h"
#include "PhysX/PxPhysics.h"
#include "bench/BenchmarkMain.h"

#include <LinearMath/btConvexHullComputer.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// 100 x 50 quads: 10,000 triangles.
constexpr int kQuadsX = 100;
// 100 x 50 quads of two triangles each give the 10,000.
constexpr int kQuadsZ = 50;
constexpr int kCloudPoints = 2000;

// The foundation, physics and cooking objects that the kit benchmarks share. Cooking and physics
// are created from the foundation, so it comes first and is released last.
struct Kit
{
    Kit()
    {
        foundation = PxCreateFoundation(physx::PX_FOUNDATION_VERSION, allocator, errors);
        physics = PxCreatePhysics(physx::PX_PHYSICS_VERSION, *foundation, physx::PxTolerancesScale());
        cooking = PxCreateCooking(physx::PX_PHYSICS_VERSION, *foundation,
                                  physx::PxCookingParams(physx::PxTolerancesScale()));
    }
    ~Kit()
    {
        cooking->release();
        physics->release();
        foundation->release();
    }
    // The foundation is given these two by reference. As members they exist before the
    // constructor's body runs and are destroyed only after the destructor's body has released the
    // foundation.
    NovodexAllocator allocator;
    ErrorStream errors;
    physx::PxFoundation* foundation;
    physx::PxPhysics* physics;
    physx::PxCooking* cooking;
};

Kit& TheKit()
{
    static Kit kit;
    return kit;
}

// A gently rolling grid, so that no triangle is degenerate and the tree has depth.
struct Grid
{
    Grid()
    {
        // The bounds are inclusive because a row of 100 quads has 101 points; the grid has 101 x
        // 51 = 5,151 points, stored row by row along x.
        for (int z = 0; z <= kQuadsZ; ++z)
            for (int x = 0; x <= kQuadsX; ++x)
                points.push_back(physx::PxVec3(float(x), 0.3f * std::sin(0.4f * float(x)) * std::cos(0.3f * float(z)),
                                               float(z)));
        for (int z = 0; z < kQuadsZ; ++z)
            for (int x = 0; x < kQuadsX; ++x)
            {
                // The corners of one quad: a and b on this row, c and d on the next. For x = 2 and
                // z = 1 they are 103, 104, 204 and 205, which gives the triangles 103, 204, 104
                // and 104, 204, 205. Both are wound the same way, so they face the same side.
                const int a = z * (kQuadsX + 1) + x, b = a + 1, c = a + kQuadsX + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    // The description only points into this grid's vectors, so the grid must outlive its use and
    // must not grow meanwhile.
    physx::PxTriangleMeshDesc Desc() const
    {
        physx::PxTriangleMeshDesc desc;
        desc.points.data = points.data();
        desc.points.count = physx::PxU32(points.size());
        desc.points.stride = sizeof(physx::PxVec3);
        desc.triangles.data = indices.data();
        // Counted in triangles, not indices: 30,000 indices are 10,000 triangles. The stride below
        // is likewise that of a whole triangle, three 32-bit indices.
        desc.triangles.count = physx::PxU32(indices.size() / 3);
        desc.triangles.stride = 3 * sizeof(int);
        return desc;
    }
    std::vector<physx::PxVec3> points;
    std::vector<int> indices;
};

std::vector<physx::PxVec3> Cloud()
{
    // The fixed seed gives the kit and the Bullet benchmark the same cloud. Their hull faces and
    // vertices are compared, so different points would break the check.
    std::mt19937 random(273);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<physx::PxVec3> cloud;
    // The points fill a box that reaches 1 along x, 0.5 along y and 2 along z to either side of
    // the origin, so most of them lie inside the hull.
    for (int i = 0; i < kCloudPoints; ++i)
        cloud.push_back(physx::PxVec3(unit(random), 0.5f * unit(random), 2.0f * unit(random)));
    return cloud;
}

void KitTriangleMeshCook(benchmark::State& state)
{
    Kit& kit = TheKit();
    const Grid grid;
    physx::PxU32 triangles = 0;
    for (auto _ : state)
    {
        physx::PxTriangleMesh* mesh =
            kit.cooking->createTriangleMesh(grid.Desc(), kit.physics->getPhysicsInsertionCallback());
        // A cook that fails counts as 0 triangles, which then differs from Bullet's count in the
        // comparison at the end. The mesh is released in the same iteration, so its release is
        // timed too.
        triangles = mesh != nullptr ? mesh->getNbTriangles() : 0;
        if (mesh != nullptr)
            mesh->release();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["triangles"] = double(triangles);
}

void BulletTriangleMeshBuild(benchmark::State& state)
{
    // Not const, unlike the grids of the kit benchmarks: Bullet's array takes pointers to mutable
    // indices and vertices.
    Grid grid;
    int triangles = 0;
    for (auto _ : state)
    {
        // Bullet's array refers to the grid's memory and copies nothing, so what is timed here is
        // mainly the tree built by the shape.
        btTriangleIndexVertexArray array(int(grid.indices.size() / 3), grid.indices.data(), 3 * int(sizeof(int)),
                                         int(grid.points.size()), &grid.points[0].x, int(sizeof(physx::PxVec3)));
        // The flags ask for quantized bounds and for the tree to be built at once. The shape keeps
        // a pointer to the array, which is declared first and so outlives it.
        btBvhTriangleMeshShape shape(&array, true, true);
        triangles = array.getIndexedMeshArray()[0].m_numTriangles;
        Keep(shape.getOptimizedBvh());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["triangles"] = double(triangles);
}

void KitConvexMeshCook(benchmark::State& state)
{
    Kit& kit = TheKit();
    const std::vector<physx::PxVec3> cloud = Cloud();
    physx::PxConvexMeshDesc desc;
    desc.points.data = cloud.data();
    desc.points.count = physx::PxU32(cloud.size());
    desc.points.stride = sizeof(physx::PxVec3);
    // The description holds bare points and no polygons, so the hull has to be computed from them;
    // this flag asks for that.
    desc.flags = physx::PxConvexFlags(physx::PxConvexFlag::eCOMPUTE_CONVEX);
    physx::PxU32 faces = 0, vertices = 0;
    for (auto _ : state)
    {
        physx::PxConvexMesh* mesh = kit.cooking->createConvexMesh(desc, kit.physics->getPhysicsInsertionCallback());
        // The mesh's polygons are the counterpart of the faces Bullet's hull computer reports, and
        // both go under the same counter name.
        faces = mesh != nullptr ? mesh->getNbPolygons() : 0;
        vertices = mesh != nullptr ? mesh->getNbVertices() : 0;
        if (mesh != nullptr)
            mesh->release();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hullFaces"] = double(faces);
    state.counters["hullVertices"] = double(vertices);
}

void BulletConvexHullBuild(benchmark::State& state)
{
    const std::vector<physx::PxVec3> cloud = Cloud();
    int faces = 0, vertices = 0;
    for (auto _ : state)
    {
        btConvexHullComputer hull;
        // The two zeros are the shrink amount and its clamp: the hull stays on the points and is
        // not drawn inwards.
        hull.compute(&cloud[0].x, int(sizeof(physx::PxVec3)), int(cloud.size()), 0.0f, 0.0f);
        // The shape is built from the hull's vertices, not from the cloud. These are btVector3,
        // which is wider than the PxVec3 of the input, hence the other stride.
        btConvexHullShape shape(&hull.vertices[0].x(), hull.vertices.size(), int(sizeof(btVector3)));
        faces = hull.faces.size();
        vertices = shape.getNumPoints();
        Keep(shape.getUnscaledPoints());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hullFaces"] = double(faces);
    state.counters["hullVertices"] = double(vertices);
}

void KitTriangleMeshFromBytes(benchmark::State& state)
{
    Kit& kit = TheKit();
    const Grid grid;
    // Cooked once before the loop, so the timed part only creates meshes from finished bytes.
    MemoryStream cooked(nullptr, 0, kMemTempAlloc);
    // No return is needed: after an error set here the loop below runs no iterations.
    if (!kit.cooking->cookTriangleMesh(grid.Desc(), cooked))
        state.SkipWithError("the grid does not cook");
    physx::PxU32 triangles = 0;
    for (auto _ : state)
    {
        // A new stream over the cooked bytes for each mesh, so every read starts at the first
        // byte.
        MemoryStream bytes(cooked.GetBuffer(), cooked.GetWrittenSize(), kMemTempAlloc);
        physx::PxTriangleMesh* mesh = kit.physics->createTriangleMesh(bytes);
        triangles = mesh != nullptr ? mesh->getNbTriangles() : 0;
        if (mesh != nullptr)
            mesh->release();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["triangles"] = double(triangles);
    state.counters["bytes"] = double(cooked.GetWrittenSize());
}
} // namespace

BENCHMARK(BulletTriangleMeshBuild)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(KitTriangleMeshCook)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BulletConvexHullBuild)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(KitConvexMeshCook)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(KitTriangleMeshFromBytes)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// KitTriangleMeshCook stands in two pairs: measured against Bullet's build, and as the baseline
// for loading from bytes. The byte count is listed as work and not among the values compared,
// since only the loading benchmark reports it.
ZORVA_BENCHMARK_MAIN(.pairs = {{"BulletTriangleMeshBuild", "KitTriangleMeshCook"},
                               {"BulletConvexHullBuild", "KitConvexMeshCook"},
                               {"KitTriangleMeshCook", "KitTriangleMeshFromBytes"}},
                     .same = {"triangles", "hullFaces", "hullVertices", "items"}, .work = {"bytes"});
