#pragma once
// A small readable mesh for mesh collider tests and fuzzing: a 4 x 4 ground of quads on y = 0 facing up, x and z
// from -2 to 2, its middle vertex raised to 0.5 so that its hull has a volume; triangles 2 (x + 4 z) and
// 2 (x + 4 z) + 1 make the quad at (x, z).

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

namespace physicstest
{
// False when the mesh refused the triangles.
inline bool FillBumpyGround(Mesh& mesh)
{
    std::vector<Vector3f> points;
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x)
            points.push_back(Vector3f(float(x) - 2.0f, x == 2 && z == 2 ? 0.5f : 0.0f, float(z) - 2.0f));
    std::vector<uint32_t> indices;
    for (uint32_t z = 0; z < 4; ++z)
        for (uint32_t x = 0; x < 4; ++x)
        {
            const uint32_t a = z * 5 + x, b = a + 1, c = a + 5, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    mesh.SetVertices(points.data(), uint32_t(points.size()));
    return mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
}
} // namespace physicstest
