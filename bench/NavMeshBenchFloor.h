/*
 * Builds one navigation mesh on first use and hands it out as a constant, so that searches
 * compared with each other run on the same polygons. The constructor works in a fixed order: tile
 * blobs from the cells outside the wall, then the mesh from the blobs, then the list of polygon
 * references, and last the random pairs. Pairs hold indices into that list rather than references,
 * and Centre takes the same indices.
 */
#pragma once
// The test floor's plan scaled to 100 x 100 polygons (squares of 0.2 over 20 x 20 units in 2 x 2 tiles, the
// wall x 9..11, z 4..16 left out), shared by the navigation benchmarks, with 1,000 random polygon pairs.

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <random>
#include <utility>
#include <vector>

namespace navmeshbench
{
constexpr int kCells = 100;
constexpr float kCell = 0.2f;
constexpr int kSearches = 1000;

inline bool InWall(int x, int z)
{
    const float cx = (float(x) + 0.5f) * kCell, cz = (float(z) + 0.5f) * kCell;
    return cx > 9 && cx < 11 && cz > 4 && cz < 16;
}

struct Floor
{
    Floor()
    {
        NavMeshBuildSettings settings;
        settings.tileSize = 60;
        surface = mesh.CreateSurface(4, settings, Vector3f(0, 0, 0), Quaternionf::identity());
        for (int tx = 0; tx < 2; ++tx)
            for (int tz = 0; tz < 2; ++tz)
            {
                const float x0 = 10.0f * float(tx), z0 = 10.0f * float(tz);
                navmeshtest::NavMeshTileBuilder builder(tx, tz, Vector3f(x0, -1, z0), Vector3f(x0 + 10, 1, z0 + 10));
                // Cell numbers run across the whole floor, so corners match exactly over tile
                // borders too.
                for (int x = tx * 50; x < tx * 50 + 50; ++x)
                    for (int z = tz * 50; z < tz * 50 + 50; ++z)
                        if (!InWall(x, z))
                        {
                            // Corners computed one way only, so neighbours share them exactly.
                            const float ax = float(x) * kCell, az = float(z) * kCell;
                            const float bx = float(x + 1) * kCell, bz = float(z + 1) * kCell;
                            builder.AddPolygon(
                                {Vector3f(ax, 0, az), Vector3f(ax, 0, bz), Vector3f(bx, 0, bz), Vector3f(bx, 0, az)});
                        }
                blobs.push_back(builder.Build());
            }
        for (const NavMeshTileBlob& blob : blobs)
        {
            NavMeshPolyRef tile = 0;
            mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, &tile);
            const int count = mesh.GetTileByRef(tile)->header->polyCount;
            // A polygon's reference is its tile's reference with the polygon index in the low
            // bits.
            for (int i = 0; i < count; ++i)
                polys.push_back(tile | NavMeshPolyRef(i));
        }
        // The fixed seed repeats the pairs from run to run.
        std::mt19937 random(100);
        for (int i = 0; i < kSearches; ++i)
            pairs.emplace_back(int(random() % polys.size()), int(random() % polys.size()));
    }
    Vector3f Centre(int poly) const
    {
        Vector3f verts[kNavMeshMaxVertsPerPoly];
        const int n = mesh.GetPolyGeometry(polys[size_t(poly)], verts, nullptr, 0);
        Vector3f c(0, 0, 0);
        for (int k = 0; k < n; ++k)
            c += verts[k];
        return c / float(n);
    }

    // Declared before the mesh and so destroyed after it: the bytes handed to AddTile outlive the
    // mesh.
    std::vector<NavMeshTileBlob> blobs;
    NavMesh mesh;
    int32_t surface = 0;
    std::vector<NavMeshPolyRef> polys;
    std::vector<std::pair<int, int>> pairs;
};

inline const Floor& TheFloor()
{
    static const Floor floor;
    return floor;
}

} // namespace navmeshbench
