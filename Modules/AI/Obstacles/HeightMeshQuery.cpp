/*
 * Finds the ground height near a point among registered height meshes and terrains. AddSurface
 * keeps pointers to the meshes that pass IsValidHeightMesh, and the searches then index their
 * arrays without further checks. GetHeight runs SearchMeshes and SearchTerrains on the unchanged
 * position and takes the nearer answer. The mesh search walks each bounding volume tree as a flat
 * array and clips candidate triangles to a square around the point.
 */
#include "Modules/AI/Obstacles/HeightMeshQuery.h"

#include "Runtime/BaseClasses/Object.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A triangle clipped by four half-planes has at most seven corners.
constexpr int kMaxClipped = 8;

// Keeps the part of the polygon where sign * (v[axis] - limit) >= 0; a corner on the line counts as inside.
int ClipToHalfPlane(const Vector3f* in, int count, Vector3f* out, int axis, float limit, float sign)
{
    // Walks the edges, emitting each inside corner and a crossing wherever the side changes. A
    // change of side means da and db differ, so the division is never by zero; da = 1 and db = -3
    // put the crossing a quarter of the way along.
    int written = 0;
    for (int a = 0; a < count; ++a)
    {
        const Vector3f& va = in[a];
        const Vector3f& vb = in[(a + 1) % count];
        const float da = sign * (va[axis] - limit);
        const float db = sign * (vb[axis] - limit);
        const bool insideA = da >= 0.0f;
        const bool insideB = db >= 0.0f;
        if (insideA)
            out[written++] = va;
        if (insideA != insideB && written < kMaxClipped)
        {
            const float t = da / (da - db);
            out[written++] = va + (vb - va) * t;
        }
        if (written >= kMaxClipped)
            break;
    }
    return written;
}

// The highest point of the triangle within the square of half side r around p; false when none of it is.
bool HighestInSquare(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p, float r, float& top)
{
    // The two buffers take turns as input and output through the four clips, so the final polygon
    // is in polyA.
    Vector3f polyA[kMaxClipped] = {a, b, c};
    Vector3f polyB[kMaxClipped];
    int count = 3;
    count = ClipToHalfPlane(polyA, count, polyB, 0, p.x - r, 1.0f);
    if (count < 3)
        return false;
    count = ClipToHalfPlane(polyB, count, polyA, 0, p.x + r, -1.0f);
    if (count < 3)
        return false;
    count = ClipToHalfPlane(polyA, count, polyB, 2, p.z - r, 1.0f);
    if (count < 3)
        return false;
    count = ClipToHalfPlane(polyB, count, polyA, 2, p.z + r, -1.0f);
    if (count < 3)
        return false;
    // The clipped piece is flat, so its highest point is one of its corners.
    top = polyA[0].y;
    for (int i = 1; i < count; ++i)
        top = std::max(top, polyA[i].y);
    return true;
}

// A triangle whose highest point in the square reaches `top` is ignored whole, not cut off there.
// With p.y = 1 and a climb of 0.5, a height of 1.4 can win but 1.6 cannot.
void TestTriangle(const HeightMeshData& mesh, int64_t triangle, const Vector3f& p, float r, float top, float& best)
{
    const int32_t* idx = mesh.m_Indices.data() + triangle * 3;
    float candidate;
    if (HighestInSquare(mesh.m_Vertices[idx[0]], mesh.m_Vertices[idx[1]], mesh.m_Vertices[idx[2]], p, r, candidate) &&
        candidate > best && candidate < top)
        best = candidate;
}
} // namespace

bool HeightMeshQuery::IsValidHeightMesh(const HeightMeshData& mesh)
{
    const int64_t vertexCount = int64_t(mesh.m_Vertices.size());
    for (const int32_t index : mesh.m_Indices)
        if (index < 0 || index >= vertexCount)
            return false;
    // One or two leftover indices after the last full triangle are range-checked above but form no
    // triangle.
    const int64_t triangleCount = int64_t(mesh.m_Indices.size() / 3);
    const int64_t nodeCount = int64_t(mesh.m_Nodes.size());
    for (int64_t k = 0; k < nodeCount; ++k)
    {
        const HeightMeshBVNode& node = mesh.m_Nodes[k];
        // A non-negative i marks a leaf holding n triangles from i on. The sum is done in 64 bits
        // so that large values cannot wrap around and pass.
        if (node.i >= 0)
        {
            if (node.n < 0 || int64_t(node.i) + node.n > triangleCount)
                return false;
        }
        else if (k - int64_t(node.i) > nodeCount)
            return false;
    }
    return true;
}

void HeightMeshQuery::AddSurface(int32_t surfaceId, const dynamic_array<HeightMeshData>& heightMeshes,
                                 const dynamic_array<HeightmapData>& heightmaps, float cellSize, float agentClimb)
{
    if (heightMeshes.empty() && heightmaps.empty())
        return;
    // Registering an id again replaces its data. The surface is stored even if every mesh is
    // rejected.
    Surface& surface = m_Surfaces[surfaceId];
    surface.heightMeshes.clear();
    for (const HeightMeshData& mesh : heightMeshes)
        if (IsValidHeightMesh(mesh))
            surface.heightMeshes.push_back(&mesh);
    surface.heightmaps = &heightmaps;
    // The lower limit keeps the search square from shrinking to nothing; NaN also ends up as
    // 0.001.
    surface.radius = cellSize > 0.001f ? cellSize : 0.001f;
    surface.climb = agentClimb;
}

void HeightMeshQuery::RemoveSurface(int32_t surfaceId)
{
    m_Surfaces.erase(surfaceId);
}

bool HeightMeshQuery::SearchMeshes(const Vector3f& p, float& height) const
{
    // `best` carries over between meshes and surfaces, so a good height found early lets later
    // boxes lying entirely below it be skipped.
    float best = -std::numeric_limits<float>::infinity();
    for (const auto& [id, surface] : m_Surfaces)
    {
        const float r = surface.radius;
        const float top = p.y + surface.climb;
        for (const HeightMeshData* meshPointer : surface.heightMeshes)
        {
            const HeightMeshData& mesh = *meshPointer;
            const Vector3f min = mesh.m_Bounds.GetMin();
            const Vector3f max = mesh.m_Bounds.GetMax();
            if (p.z - r > max.z || p.z + r < min.z || p.x + r < min.x || p.x - r > max.x || top < min.y || best > max.y)
                continue;
            const int64_t nodeCount = int64_t(mesh.m_Nodes.size());
            // Without a tree, every triangle is tested.
            if (nodeCount == 0)
            {
                const int64_t triangles = int64_t(mesh.m_Indices.size() / 3);
                for (int64_t t = 0; t < triangles; ++t)
                    TestTriangle(mesh, t, p, r, top, best);
                continue;
            }
            int64_t k = 0;
            while (k < nodeCount)
            {
                const HeightMeshBVNode& node = mesh.m_Nodes[k];
                const bool matches = !(p.x - r > node.max.x || p.x + r < node.min.x || best > node.max.y ||
                                       top < node.min.y || p.z - r > node.max.z || p.z + r < node.min.z);
                const bool leaf = node.i >= 0;
                if (leaf && matches)
                    for (int64_t t = node.i; t < int64_t(node.i) + node.n; ++t)
                        TestTriangle(mesh, t, p, r, top, best);
                // Nodes are stored parent first. A leaf or a matching inner node moves on to the
                // next entry; an inner node that misses jumps over its subtree, so k = 2 with i =
                // -5 continues at 7.
                if (leaf || matches)
                    ++k;
                else
                    k -= node.i;
            }
        }
    }
    if (best == -std::numeric_limits<float>::infinity())
        return false;
    height = best;
    return true;
}

bool HeightMeshQuery::SearchTerrains(const Vector3f& p, float& height) const
{
    if (m_SampleTerrain == nullptr)
        return false;
    float best = -std::numeric_limits<float>::infinity();
    for (const auto& [id, surface] : m_Surfaces)
    {
        // The sampler is asked from climb height, yet only results below p.y itself are accepted.
        // With p.y = 1 and a climb of 0.5, the query is at 1.5, 0.9 can be taken and 1.2 is
        // refused.
        const Vector3f query(p.x, p.y + surface.climb, p.z);
        for (const HeightmapData& heightmap : *surface.heightmaps)
        {
            const InstanceID terrainId = heightmap.terrainData.GetInstanceID();
            // The object is looked up by id on each query instead of keeping a pointer; the
            // sampler is called even when the lookup gives null.
            Object* terrain = terrainId != kInstanceIDNone ? Object::IDToPointer(terrainId) : nullptr;
            float sampled = 0.0f;
            if (m_SampleTerrain(terrain, heightmap.position, query, sampled) && sampled < p.y && sampled > best)
                best = sampled;
        }
    }
    if (best == -std::numeric_limits<float>::infinity())
        return false;
    height = best;
    return true;
}

bool HeightMeshQuery::GetHeight(Vector3f& position) const
{
    if (m_Surfaces.empty())
        return false;
    float meshHeight = 0.0f;
    float terrainHeight = 0.0f;
    const bool fromMesh = SearchMeshes(position, meshHeight);
    const bool fromTerrain = SearchTerrains(position, terrainHeight);
    // The height nearer to the current one wins, and a tie goes to the terrain. From y = 2, a mesh
    // at 2.3 loses to terrain at 1.8.
    if (fromMesh && fromTerrain)
        position.y =
            std::fabs(meshHeight - position.y) < std::fabs(terrainHeight - position.y) ? meshHeight : terrainHeight;
    else if (fromMesh)
        position.y = meshHeight;
    else if (fromTerrain)
        position.y = terrainHeight;
    else
        return false;
    return true;
}
