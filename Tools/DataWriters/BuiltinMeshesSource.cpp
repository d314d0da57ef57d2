/*
 * Builds the built-in meshes from formulas. Shape functions fill a Geometry, mostly through
 * AddGrid, which samples a position and a normal function over u and v; MakeMesh then copies the
 * result into a Mesh object. Front faces are clockwise seen from outside, which here means that
 * Cross(b - a, c - a) points outwards. Shapes made from flat triangles or index tables depend on
 * their corner order for this, while grids correct it themselves.
 */
#include "Tools/DataWriters/BuiltinMeshesSource.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Geometry as it is built: one vertex per (position, normal, texture coordinate).
struct Geometry
{
    // The first three arrays run in parallel: entry i of each belongs to vertex i. Vertices go in
    // through Add alone, which keeps their lengths equal.
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<uint32_t> indices;

    uint32_t Add(const Vector3f& position, const Vector3f& normal, const Vector2f& uv)
    {
        positions.push_back(position);
        normals.push_back(normal);
        uvs.push_back(uv);
        return uint32_t(positions.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    // Seen clockwise from the side its first corner's normal points to.
    void FacingTriangle(uint32_t a, uint32_t b, uint32_t c)
    {
        // A negative product means the cross product points away from the normal, so two corners
        // trade places. A triangle without area gives about zero and either order does for it, as
        // happens at a sphere's poles.
        if (Dot(Cross(positions[b] - positions[a], positions[c] - positions[a]), normals[a]) < 0)
            std::swap(b, c);
        Triangle(a, b, c);
    }
    // A flat face of three corners with its own normal.
    void FlatTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        const Vector3f normal = Normalize(Cross(b - a, c - a));
        // The three Add calls may run in any order, which changes only how the vertices are
        // numbered. Each returns its own index, so the corners still reach Triangle as a, b, c. No
        // vertex is shared with a neighbouring face, which keeps the edges hard.
        Triangle(Add(a, normal, Vector2f(0, 0)), Add(b, normal, Vector2f(0, 1)), Add(c, normal, Vector2f(1, 1)));
    }
};

// A grid of (columns + 1) x (rows + 1) vertices over u, v in 0..1, placed by `at`; triangles wound so that the
// side the normal points to sees them clockwise, whichever way u and v run.
void AddGrid(Geometry& geometry, int columns, int rows, const std::function<Vector3f(float, float)>& at,
             const std::function<Vector3f(float, float)>& normalAt)
{
    // Several grids can go into one geometry, so indices count from the vertices already there.
    const uint32_t first = uint32_t(geometry.positions.size());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
        {
            // Both counts must be at least 1, or this divides zero by zero. On closed shapes the
            // last column repeats the positions of the first, but with u = 1 instead of 0, so the
            // texture doesn't run backwards over the seam.
            const float u = float(c) / float(columns), v = float(r) / float(rows);
            geometry.Add(at(u, v), normalAt(u, v), Vector2f(u, v));
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            // a and b are neighbours in a row, d and e lie above them in the next. With one column
            // and one row they are 0, 1, 2 and 3, giving the triangles 0 2 3 and 0 3 1 when no
            // corners are swapped.
            const uint32_t a = first + uint32_t(r * (columns + 1) + c), b = a + 1;
            const uint32_t d = a + uint32_t(columns + 1), e = d + 1;
            geometry.FacingTriangle(a, d, e);
            geometry.FacingTriangle(a, e, b);
        }
}

Geometry Quad()
{
    Geometry g;
    AddGrid(
        g, 1, 1, [](float u, float v) { return Vector3f(u - 0.5f, v - 0.5f, 0); },
        [](float, float) { return Vector3f(0, 0, -1); });
    return g;
}

// Ten divisions give 11 x 11 = 121 vertices and 200 triangles over the same unit square.
Geometry PlaneGrid(int divisions)
{
    Geometry g;
    AddGrid(
        g, divisions, divisions, [](float u, float v) { return Vector3f(u - 0.5f, 0, v - 0.5f); },
        [](float, float) { return Vector3f(0, 1, 0); });
    return g;
}

Geometry Cube()
{
    // Each face has four vertices of its own, 24 in all, since a shared corner could hold only one
    // normal.
    Geometry g;
    // Each face: its normal and two axes along it, so that the face is seen clockwise from outside.
    const Vector3f faces[6][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& face : faces)
    {
        const Vector3f normal = face[0], right = face[1], up = face[2];
        AddGrid(
            g, 1, 1, [&](float u, float v) { return normal * 0.5f + right * (u - 0.5f) + up * (v - 0.5f); },
            [&](float, float) { return normal; });
    }
    return g;
}

// A point on the unit sphere, which is therefore also its own normal. v runs from the south pole
// (0) to the north pole (1); u = 0, v = 0.5 gives (0, 0, -1) and u = 0.25 gives (-1, 0, 0).
Vector3f OnSphere(float u, float v)
{
    const double longitude = 2.0 * kPi * u, latitude = kPi * (v - 0.5);
    return Vector3f(float(-std::cos(latitude) * std::sin(longitude)), float(std::sin(latitude)),
                    float(-std::cos(latitude) * std::cos(longitude)));
}

Geometry Sphere(int segments, int rings)
{
    Geometry g;
    AddGrid(
        g, segments, rings, [](float u, float v) { return OnSphere(u, v) * 0.5f; }, &OnSphere);
    return g;
}

// A disc of radius 0.5 at height y facing up or down.
void AddCap(Geometry& g, int segments, float y, bool up)
{
    const Vector3f normal(0, up ? 1.0f : -1.0f, 0);
    const uint32_t centre = g.Add(Vector3f(0, y, 0), normal, Vector2f(0.5f, 0.5f));
    const uint32_t first = uint32_t(g.positions.size());
    // The rim's last vertex repeats its first, so that i + 1 below needs no wrap-around.
    for (int i = 0; i <= segments; ++i)
    {
        const double angle = 2.0 * kPi * i / segments;
        const float x = float(-std::sin(angle)) * 0.5f, z = float(-std::cos(angle)) * 0.5f;
        g.Add(Vector3f(x, y, z), normal, Vector2f(0.5f + x, 0.5f + z));
    }
    for (int i = 0; i < segments; ++i)
    {
        const uint32_t a = first + uint32_t(i), b = a + 1;
        // The rim runs from -z towards -x, so centre, a, b has its cross product pointing up; the
        // lower cap needs the reverse. Triangle doesn't check the order.
        if (up)
            g.Triangle(centre, a, b);
        else
            g.Triangle(centre, b, a);
    }
}

// Radius 0.5 around the y axis, from y = bottom to y = top.
void AddTube(Geometry& g, int segments, float bottom, float top)
{
    AddGrid(
        g, segments, 1,
        [&](float u, float v)
        {
            const double angle = 2.0 * kPi * u;
            return Vector3f(float(-std::sin(angle)) * 0.5f, bottom + (top - bottom) * v,
                            float(-std::cos(angle)) * 0.5f);
        },
        [](float u, float)
        {
            const double angle = 2.0 * kPi * u;
            return Vector3f(float(-std::sin(angle)), 0, float(-std::cos(angle)));
        });
}

// The caps add their own rim vertices because their normals differ from the tube's. With 24
// segments that makes 50 + 2 x 26 = 102 vertices.
Geometry Cylinder(int segments)
{
    Geometry g;
    AddTube(g, segments, -0.5f, 0.5f);
    AddCap(g, segments, 0.5f, true);
    AddCap(g, segments, -0.5f, false);
    return g;
}

// Radius 0.5, two units tall: a tube of one unit between two half spheres.
Geometry Capsule(int segments, int rings)
{
    Geometry g;
    AddTube(g, segments, -0.5f, 0.5f);
    for (bool upper : {true, false})
        AddGrid(
            g, segments, rings / 2,
            [upper](float u, float v)
            {
                // The upper half maps v to 0.5..1 and the lower to 0..0.5, so both meet the tube
                // at the equator. Moved by 0.5, they reach y = 1 and y = -1.
                const float latitude = upper ? 0.5f + 0.5f * v : 0.5f * v;
                return OnSphere(u, latitude) * 0.5f + Vector3f(0, upper ? 0.5f : -0.5f, 0);
            },
            [upper](float u, float v) { return OnSphere(u, upper ? 0.5f + 0.5f * v : 0.5f * v); });
    return g;
}

// Twelve corners pushed out to radius 0.5 and twenty faces of three indices. The faces are listed
// so that their cross products point outwards; both callers rely on that order.
void Icosahedron(std::vector<Vector3f>& corners, std::vector<uint32_t>& faces)
{
    const float t = float((1.0 + std::sqrt(5.0)) / 2.0);
    corners = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
               {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3f& corner : corners)
        corner = Normalize(corner) * 0.5f;
    faces = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
             3, 9,  4, 3, 4, 2, 3, 2, 6, 3, 6, 8,  3, 8,  9,  4, 9, 5, 2, 4,  11, 6,  2,  10, 8,  6, 7, 9, 8, 1};
}

Geometry FlatIcosahedron()
{
    std::vector<Vector3f> corners;
    std::vector<uint32_t> faces;
    Icosahedron(corners, faces);
    Geometry g;
    for (size_t f = 0; f + 2 < faces.size(); f += 3)
        g.FlatTriangle(corners[faces[f]], corners[faces[f + 1]], corners[faces[f + 2]]);
    return g;
}

// The icosahedron with each face cut into four, `levels` times, on the sphere of radius 0.5.
Geometry Icosphere(int levels)
{
    std::vector<Vector3f> corners;
    std::vector<uint32_t> faces;
    Icosahedron(corners, faces);
    for (int level = 0; level < levels; ++level)
    {
        // Holds the vertex made for each edge of this level. The key is sorted because the two
        // faces at an edge walk it in opposite directions, yet must get the same middle; otherwise
        // the surface would split into separate vertices.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        const auto middle = [&](uint32_t a, uint32_t b)
        {
            const std::pair<uint32_t, uint32_t> key(std::min(a, b), std::max(a, b));
            auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            // The middle of an edge lies inside the sphere, so it is pushed back out to radius
            // 0.5.
            corners.push_back(Normalize(corners[a] + corners[b]) * 0.5f);
            return middles[key] = uint32_t(corners.size() - 1);
        };
        std::vector<uint32_t> finer;
        for (size_t f = 0; f + 2 < faces.size(); f += 3)
        {
            const uint32_t a = faces[f], b = faces[f + 1], c = faces[f + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the central one, all in the parent's winding. Two levels
            // take 20 faces to 80 and then 320, and 12 corners to 42 and then 162.
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        faces.swap(finer);
    }
    Geometry g;
    for (const Vector3f& corner : corners)
    {
        const Vector3f normal = Normalize(corner);
        g.Add(
            corner, normal,
            Vector2f(float(0.5 + std::atan2(normal.x, -normal.z) / (2 * kPi)), float(0.5 + std::asin(normal.y) / kPi)));
    }
    for (size_t f = 0; f + 2 < faces.size(); f += 3)
        g.Triangle(faces[f], faces[f + 1], faces[f + 2]);
    return g;
}

// A square base of one unit at y = -0.5 and the apex at y = 0.5.
Geometry Pyramid()
{
    Geometry g;
    const Vector3f apex(0, 0.5f, 0);
    const Vector3f base[4] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}};
    // The corners run round the base so that base, apex, next base faces outwards; the first
    // side's cross product is (0, 0.5, -1).
    for (int i = 0; i < 4; ++i)
        g.FlatTriangle(base[i], apex, base[(i + 1) % 4]);
    g.FlatTriangle(base[0], base[1], base[2]);
    g.FlatTriangle(base[0], base[2], base[3]);
    return g;
}

Mesh* MakeMesh(const char* name, const Geometry& geometry)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName(name);
    const uint32_t count = uint32_t(geometry.positions.size());
    mesh->SetVertices(geometry.positions.data(), count);
    mesh->SetNormals(geometry.normals.data(), count);
    // Takes the address of the first element, so the geometry must not be empty.
    mesh->SetUVs(0, &geometry.uvs[0].x, 2, count);
    mesh->SetIndices(geometry.indices.data(), uint32_t(geometry.indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

std::vector<std::pair<int64_t, Object*>> MakeBuiltinMeshes()
{
    struct Entry
    {
        int64_t fileID;
        const char* name;
        Geometry geometry;
    };
    // The largest entry, New-Capsule, has 66 + 2 x 429 = 924 vertices, so every index fits in 16
    // bits.
    const Entry entries[] = {
        {10200, "Sphere", Sphere(24, 16)},     {10202, "Cube", Cube()},
        {10203, "Cylinder", Cylinder(24)},     {10204, "Plane", PlaneGrid(10)},
        {10205, "Capsule", Capsule(24, 16)},   {10206, "New-Cylinder", Cylinder(32)},
        {10207, "New-Sphere", Sphere(32, 24)}, {10208, "New-Capsule", Capsule(32, 24)},
        {10209, "New-Plane", PlaneGrid(1)},    {10210, "Quad", Quad()},
        {10211, "icosphere", Icosphere(2)},    {10212, "icosahedron", FlatIcosahedron()},
        {10213, "pyramid", Pyramid()},
    };
    std::vector<std::pair<int64_t, Object*>> meshes;
    for (const Entry& entry : entries)
        meshes.emplace_back(entry.fileID, MakeMesh(entry.name, entry.geometry));
    return meshes;
}

void DestroyBuiltinMeshes(std::vector<std::pair<int64_t, Object*>>& meshes)
{
    for (auto& entry : meshes)
        DeleteObjectAndUnregister(entry.second);
    // Drops the pointers just deleted, so a second call does nothing.
    meshes.clear();
}
