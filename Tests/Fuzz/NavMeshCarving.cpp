// Fuzzes obstacle carving the way the navigation manager runs it: carve shapes made from the input's bytes
// (boxes, capsules and unknown kinds, any size, turn and place, NaN and infinity included) are sorted as a carve
// job sorts them and cut into each baked tile of the test floor or the doorway floor, placed as a surface with
// a position and turn from the input; every carved blob must pass the mesh's tile checks (a refused blob traps),
// replaces its baked tile, and the mesh is then asked for nearest polygons and a path across the carved tiles.
// The baked tiles are put back at the end.
//
// Input: byte 0 picks the floor (bit 0), the surface turn (bits 1 to 3, eighths of a turn about y) and the
// agent radius (bits 4 to 7, tenths); byte 1 the surface offset; then 16 bytes per shape, at most 8 shapes.

#include "Modules/AI/Obstacles/NavMeshCarving.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/QueryFilter.h"
#include "Modules/AI/Obstacles/CarveNavMeshTile.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace
{
namespace navcarvefuzz
{
constexpr size_t kShapeBytes = 16;
constexpr size_t kMaxShapes = 8;

const navmeshtest::TestFloor& Floor(int which)
{
    static const navmeshtest::TestFloor floors[2] = {navmeshtest::BuildTestFloor(true),
                                                     navmeshtest::BuildDoorwayFloor()};
    return floors[which];
}

float Coordinate(uint8_t lo, uint8_t hi)
{
    const int16_t v = int16_t(uint16_t(lo) | uint16_t(hi) << 8);
    // A few raw patterns stand for values no transform should produce but a script can.
    if (v == 0x7fff)
        return std::numeric_limits<float>::quiet_NaN();
    if (v == -0x8000)
        return std::numeric_limits<float>::infinity();
    return float(v) / 1000.0f;
}

ObstacleCarveShape ShapeFrom(const uint8_t* b)
{
    ObstacleCarveShape s = {};
    s.shape = b[0] < 240 ? (b[0] & 1) : int32_t(b[0]);
    s.center = Vector3f(Coordinate(b[1], b[2]), Coordinate(b[3], b[4]) * 0.25f, Coordinate(b[5], b[6]));
    s.extents = Vector3f(float(b[7]) / 16.0f, float(b[8]) / 16.0f, float(b[9]) / 16.0f);
    const float ax = float(int8_t(b[10])) / 40.0f, ay = float(int8_t(b[11])) / 40.0f, az = float(int8_t(b[12])) / 40.0f;
    const Quaternionf q = Normalize(Quaternionf(std::sin(ax), std::sin(ay), std::sin(az), 1.0f));
    s.xAxis = RotateVectorByQuat(q, Vector3f(1, 0, 0));
    s.yAxis = RotateVectorByQuat(q, Vector3f(0, 1, 0));
    s.zAxis = RotateVectorByQuat(q, Vector3f(0, 0, 1));
    Vector3f h;
    for (int i = 0; i < 3; ++i)
        h[i] = std::fabs(s.xAxis[i]) * s.extents.x + std::fabs(s.yAxis[i]) * s.extents.y +
               std::fabs(s.zAxis[i]) * s.extents.z;
    // Bytes 13 to 15 widen or shrink the bounds, as a stale record's bounds may differ from its shape.
    const Vector3f slack(float(int8_t(b[13])) / 64.0f, float(int8_t(b[14])) / 64.0f, float(int8_t(b[15])) / 64.0f);
    s.boundsMin = s.center - h - slack;
    s.boundsMax = s.center + h + slack;
    return s;
}

void WriteSeeds(const std::string& folder)
{
    const uint8_t box[kShapeBytes] = {1, 0x88, 0x13, 0, 0, 0xd0, 0x07, 16, 16, 16, 0, 0, 0, 0, 0, 0};
    const uint8_t border[kShapeBytes] = {1, 0x10, 0x27, 0, 0, 0xd0, 0x07, 16, 16, 16, 0, 20, 0, 0, 0, 0};
    const uint8_t capsule[kShapeBytes] = {0, 0x88, 0x13, 0, 0, 0x10, 0x27, 12, 24, 12, 30, 0, 0, 0, 0, 0};
    const uint8_t tilted[kShapeBytes] = {1, 0x70, 0x17, 0, 0, 0x40, 0x1f, 2, 16, 2, 21, 0, 0, 0, 0, 0};
    const uint8_t whole[kShapeBytes] = {1, 0x88, 0x13, 0, 0, 0x88, 0x13, 96, 16, 96, 0, 0, 0, 0, 0, 0};
    const struct
    {
        const char* name;
        uint8_t options;
        std::vector<const uint8_t*> shapes;
    } seeds[] = {
        {"box", 0x50, {box}},
        {"border-and-capsule", 0x50, {border, capsule}},
        {"tilted-turned-surface", 0x53, {tilted, box}},
        {"doorway-whole-tile", 0x51, {whole, border}},
    };
    for (const auto& seed : seeds)
    {
        std::ofstream out(folder + "/" + seed.name, std::ios::binary | std::ios::trunc);
        out.put(char(seed.options));
        out.put(char(0));
        for (const uint8_t* shape : seed.shapes)
            out.write(reinterpret_cast<const char*>(shape), kShapeBytes);
    }
}

void Trap(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace navcarvefuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace navcarvefuzz;
    BringUpObjectModel();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace navcarvefuzz;
    if (size < 2)
        return 0;
    const navmeshtest::TestFloor& floor = Floor(data[0] & 1);
    const float turn = float((data[0] >> 1) & 7) * 0.125f * 3.14159265f * 2.0f;
    const Quaternionf rotation(0.0f, std::sin(turn * 0.5f), 0.0f, std::cos(turn * 0.5f));
    const Vector3f position(float(int8_t(data[1])) / 8.0f, 0.0f, float(int8_t(data[1])) / -16.0f);
    NavMeshBuildSettings settings = floor.settings;
    settings.agentRadius = float(data[0] >> 4) / 10.0f;

    dynamic_array<ObstacleCarveShape> shapes(kMemTempAlloc);
    for (size_t at = 2; at + kShapeBytes <= size && shapes.size() < kMaxShapes; at += kShapeBytes)
        shapes.push_back(ShapeFrom(data + at));
    NavMeshCarving::SortShapes(shapes);

    NavMesh mesh;
    const int32_t surface = mesh.CreateSurface(int32_t(floor.tiles.size()), settings, position, rotation);
    std::vector<NavMeshPolyRef> refs(floor.tiles.size(), 0);
    for (size_t i = 0; i < floor.tiles.size(); ++i)
        Trap(NavStatusSucceeded(
            mesh.AddTile(floor.tiles[i].data(), int32_t(floor.tiles[i].size()), 0, surface, &refs[i])));
    for (size_t i = 0; i < floor.tiles.size(); ++i)
    {
        uint8_t* carved = nullptr;
        int32_t carvedSize = 0;
        const int32_t code = CarveNavMeshTile(&carved, &carvedSize, floor.tiles[i].data(),
                                              int32_t(floor.tiles[i].size()), shapes.data(), int32_t(shapes.size()),
                                              position, rotation, settings.agentHeight, settings.agentRadius,
                                              settings.cellSize * 0.015625f);
        Trap(code == kCarveTileCarved || code == kCarveTileUnchanged);
        Trap((carved == nullptr) == (carvedSize == 0));
        Trap(code == kCarveTileCarved || carved == nullptr);
        if (code == kCarveTileUnchanged)
            continue;
        mesh.RemoveTile(refs[i], surface);
        refs[i] = 0;
        if (carved == nullptr)
            continue;
        // The mesh owns the blob from here and frees it with the tile.
        Trap(NavStatusSucceeded(mesh.AddTile(carved, carvedSize, kTileFreeData, surface, &refs[i])));
    }

    NavMeshQuery query(&mesh, 256);
    QueryFilter filter;
    NavMeshPolyRef ends[2] = {};
    Vector3f points[2];
    const Vector3f probes[2] = {Vector3f(2, 0, 2), Vector3f(18, 0, 18)};
    for (int k = 0; k < 2; ++k)
    {
        const Vector3f world = RotateVectorByQuat(rotation, probes[k]) + position;
        ends[k] = mesh.FindNearestPoly(-1, world, Vector3f(4, 2, 4), &points[k]);
    }
    if (ends[0] != 0 && ends[1] != 0 && query.BeginPathSearch(ends[0], ends[1], points[0], points[1], &filter) ==
                                            kNavStatusInProgress)
    {
        query.ContinuePathSearch(4096);
        int count = 0;
        if (NavStatusSucceeded(query.FinishPathSearch(&count)) && count > 0)
        {
            std::vector<NavMeshPolyRef> path(size_t(count) + 1);
            query.TakePath(path.data(), &count, count + 1);
            Vector3f corners[32];
            uint8_t flags[32];
            NavMeshPolyRef cornerRefs[32];
            int cornerCount = 0;
            query.StraightenPath(points[0], points[1], path.data(), count, corners, flags, cornerRefs, &cornerCount, 32);
        }
    }
    for (size_t i = 0; i < floor.tiles.size(); ++i)
        if (refs[i] != 0)
            mesh.RemoveTile(refs[i], surface);
    return 0;
}
