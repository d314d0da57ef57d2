#pragma once
// The editable polygon mesh in which carving cuts obstacle prisms out of one tile's polygons: welded vertices
// and convex polygons of at most six vertices, each knowing the tile polygon it came from and whether cutting
// made it. Cut polygons are rebuilt from triangles around the hole and merged back into convex pieces; the
// clean-up drops slivers and vertices nothing uses, then links neighbours again. Lives for one carving call;
// all geometry is relative to the tile centre. Orientation: cross(a, b, c) > 0 at every corner.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>
#include <cstdint>

// (b.z - a.z)(c.x - a.x) - (b.x - a.x)(c.z - a.z): positive where a, b, c turn the mesh's way.
inline float NavCrossXZ(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

// The vertical plane through the edge p -> q (x, z) of an outline in the mesh's orientation, its inside inward;
// a zero normal for an edge of 1e-5 or less. `length` receives the edge's length.
inline Plane VerticalEdgePlane(float px, float pz, float qx, float qz, float& length)
{
    length = std::sqrt((qx - px) * (qx - px) + (qz - pz) * (qz - pz));
    const Vector3f normal = length > 1e-5f ? Vector3f(-(qz - pz) / length, 0.0f, (qx - px) / length) : Vector3f(0, 0, 0);
    return Plane(normal, -(normal.x * px + normal.z * pz));
}

// Finds vertices within the weld distance through a spatial hash of N buckets (a power of two) over cubes of
// ten weld distances, and appends to the vertex array it is given when none is near.
template <int N> class VertexWelder
{
public:
    VertexWelder(dynamic_array<Vector3f>& vertices, float weldDistance) : m_Vertices(&vertices), m_Weld(weldDistance)
    {
        static_assert((N & (N - 1)) == 0, "bucket count is a power of two");
        Reset(vertices);
    }
    // Empties the buckets and welds into `vertices` from now on (it should be empty or re-added).
    void Reset(dynamic_array<Vector3f>& vertices)
    {
        m_Vertices = &vertices;
        m_Next.clear();
        for (int32_t& head : m_Buckets)
            head = -1;
    }
    int32_t AddVertex(const Vector3f& p)
    {
        const int32_t index = int32_t(m_Vertices->size());
        m_Vertices->push_back(p);
        const uint32_t bucket = Bucket(Cell(p.x), Cell(p.y), Cell(p.z));
        m_Next.push_back(m_Buckets[bucket]);
        m_Buckets[bucket] = index;
        return index;
    }
    int32_t FindOrAddVertex(const Vector3f& p)
    {
        const int32_t x0 = Cell(p.x - m_Weld), x1 = Cell(p.x + m_Weld);
        const int32_t y0 = Cell(p.y - m_Weld), y1 = Cell(p.y + m_Weld);
        const int32_t z0 = Cell(p.z - m_Weld), z1 = Cell(p.z + m_Weld);
        float best = m_Weld * m_Weld;
        int32_t found = -1;
        for (int32_t z = z0; z <= z1; ++z)
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x)
                    for (int32_t i = m_Buckets[Bucket(x, y, z)]; i != -1; i = m_Next[size_t(i)])
                    {
                        const float d = SqrMagnitude((*m_Vertices)[size_t(i)] - p);
                        if (d < best)
                        {
                            best = d;
                            found = i;
                        }
                    }
        return found != -1 ? found : AddVertex(p);
    }
    float GetWeldDistance() const { return m_Weld; }

private:
    // Non-finite and far-off coordinates land in the outermost cells rather than overflowing.
    int32_t Cell(float coordinate) const
    {
        float q = coordinate / (10.0f * m_Weld);
        if (!(q == q))
            return 0;
        q = q < -1e9f ? -1e9f : (q > 1e9f ? 1e9f : q);
        return q >= 0.0f ? int32_t(q) : int32_t(q - 0.99999994f);
    }
    static uint32_t Bucket(int32_t x, int32_t y, int32_t z)
    {
        return (uint32_t(x) * 0x8DA6B343u + uint32_t(y) * 0xD8163841u + uint32_t(z) * 0xCB1AB31Fu) & uint32_t(N - 1);
    }

    dynamic_array<Vector3f>* m_Vertices;
    float m_Weld;
    dynamic_array<int32_t> m_Next{kMemTempAlloc};
    int32_t m_Buckets[N];
};

// Labels name, per vertex, the edge that ends in it: below 0x80 an edge of the original polygon, 0x80 | j
// plane j. Results: -1 wholly inside (unchanged), 1 wholly outside, 0 split (polygon and labels replaced).
int SplitPolygonByPlane(dynamic_array<Vector3f>& polygon, dynamic_array<uint8_t>* labels, const Plane& plane,
                        int planeIndex, float tolerance, dynamic_array<Vector3f>& scratch,
                        dynamic_array<uint8_t>& scratchLabels);

class DynamicMesh
{
public:
    struct Poly
    {
        // Per edge k (vertex k to k + 1): 0 none, else the neighbour's index + 1.
        uint16_t neighbours[6];
        uint16_t vertices[6];
        uint8_t vertexCount;
        uint8_t carved;
    };
    // One carve prism: a point is inside when it is inside every plane; it cuts only the listed sources.
    struct DetailHull
    {
        dynamic_array<Plane> planes{kMemTempAlloc};
        dynamic_array<int32_t> polygons{kMemTempAlloc};
    };
    // A plane number takes 7 bits of an edge label: prisms with more planes are left out.
    static constexpr int kMaxHullPlanes = 128;
    static constexpr int kMaxVertices = 6;
    // Vertex and polygon indices are 16-bit.
    static constexpr size_t kMaxIndices = 0xFFFF;
    // A convex piece by its positions.
    struct Piece
    {
        Vector3f v[kMaxVertices];
        int count;
    };

    DynamicMesh(float weldDistance, float tolerance);

    void Reserve(size_t vertexCount, size_t polygonCount);
    int32_t AddVertex(const Vector3f& position);
    int32_t FindOrAddVertex(const Vector3f& position);
    void AddPolygon(const uint16_t* vertexIndices, int count, int32_t source);
    void AddCarvedPolygon(const Piece& piece, int32_t source);
    // Cuts every polygon by the hulls naming its source; whether any was cut.
    bool ClipPolys(const dynamic_array<DetailHull>& hulls);
    void Finish();

    void RemoveDegeneratePolygons();
    void RemoveRepeatedVertices();
    void CompactVertices();
    void ConnectNeighbours();

    size_t GetPolygonCount() const { return m_Polygons.size(); }
    const Poly& GetPolygon(size_t i) const { return m_Polygons[i]; }
    int32_t GetSource(size_t i) const { return m_Sources[i]; }
    size_t GetVertexCount() const { return m_Vertices.size(); }
    const Vector3f& GetVertex(size_t i) const { return m_Vertices[i]; }
    Vector3f& GetVertexMutable(size_t i) { return m_Vertices[i]; }
    // More vertices or polygons than 16-bit indices can name were asked for; the mesh is not usable.
    bool Overflowed() const { return m_Overflow; }

    // Polygon merging of two position lists; false when they share no edge, turn the wrong way or exceed
    // six vertices.
    static bool MergePolygons(Piece& merged, const Piece& a, const Piece& b);
    // Triangles cut into as few convex pieces as merging allows, in place.
    static void MergeAll(dynamic_array<Piece>& pieces);

private:
    // The pieces of polygon k left outside the hull; false when the polygon does not meet it.
    bool CutPolygon(size_t k, const DetailHull& hull, dynamic_array<Piece>& pieces);
    void RemovePolygonSwap(size_t i);

    dynamic_array<Poly> m_Polygons{kMemTempAlloc};
    dynamic_array<Vector3f> m_Vertices{kMemTempAlloc};
    dynamic_array<int32_t> m_Sources{kMemTempAlloc};
    VertexWelder<2048> m_Welder;
    float m_Tolerance;
    bool m_Overflow = false;
    dynamic_array<Vector3f> m_Clip{kMemTempAlloc}, m_ClipScratch{kMemTempAlloc};
    dynamic_array<uint8_t> m_Labels{kMemTempAlloc}, m_LabelScratch{kMemTempAlloc};
};
