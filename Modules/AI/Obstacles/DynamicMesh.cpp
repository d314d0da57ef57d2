/*
 * Carves hulls out of the mesh polygons and relinks what remains. ClipPolys takes the hulls in
 * turn; for a polygon whose source the hull lists, CutPolygon clips a copy down to the part
 * inside, Subtract covers the rest with triangles, and MergeAll joins those into larger convex
 * pieces that go back in through the welder. The edge labels kept by SplitPolygonByPlane let
 * Subtract tell hole edges from original ones. m_Polygons and m_Sources are parallel arrays and
 * must change together. Finish belongs after the last addition, since it renumbers the vertices
 * and builds the neighbour links.
 */
#include "Modules/AI/Obstacles/DynamicMesh.h"

#include <algorithm>
#include <cmath>

// Positive distance is outside; the part at zero or below is kept. A polygon that only touches the
// plane from outside counts as split and shrinks to the touching corner or edge. An empty polygon
// counts as outside.
int SplitPolygonByPlane(dynamic_array<Vector3f>& polygon, dynamic_array<uint8_t>* labels, const Plane& plane,
                        int planeIndex, float tolerance, dynamic_array<Vector3f>& scratch,
                        dynamic_array<uint8_t>& scratchLabels)
{
    const size_t n = polygon.size();
    if (n == 0)
        return 1;
    float stackDistances[16];
    dynamic_array<float> heapDistances(kMemTempAlloc);
    float* d = stackDistances;
    if (n > 16)
    {
        heapDistances.resize_uninitialized(n);
        d = heapDistances.data();
    }
    float lowest = 0.0f, highest = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        float v = Dot(plane.normal, polygon[i]) + plane.distance;
        // Snapping to exactly zero makes the sign tests below see the corner as on the plane, so
        // no crossing is created a hair away from it.
        if (std::fabs(v) < tolerance)
            v = 0.0f;
        d[i] = v;
        lowest = i == 0 ? v : std::min(lowest, v);
        highest = i == 0 ? v : std::max(highest, v);
    }
    if (highest <= 0.0f)
        return -1;
    if (lowest > 0.0f)
        return 1;
    // The index has to fit in the low seven bits, which ClipPolys ensures by skipping hulls with
    // too many planes. Plane 5 becomes 0x85.
    const uint8_t planeLabel = uint8_t(0x80 | planeIndex);
    scratch.clear();
    scratchLabels.clear();
    for (size_t i = 0, prev = n - 1; i < n; prev = i++)
    {
        const float a = d[prev], b = d[i];
        const Vector3f& p0 = polygon[prev];
        const Vector3f& p1 = polygon[i];
        const uint8_t label = labels != nullptr ? (*labels)[i] : 0;
        // Coming in from outside: with a = 3 and b = -1 the crossing lies 3/4 of the way from p0
        // to p1. The clipped polygon reaches this point along the plane, hence the plane label,
        // while p1 keeps the original one.
        if (a > 0.0f && b < 0.0f)
        {
            scratch.push_back(p0 + (p1 - p0) * (a / (a - b)));
            scratchLabels.push_back(planeLabel);
        }
        else if (a < 0.0f && b > 0.0f)
        {
            // On the way out the crossing ends a remnant of the original edge, so it keeps that
            // edge's label.
            scratch.push_back(p0 + (p1 - p0) * (-a / (b - a)));
            scratchLabels.push_back(label);
        }
        if (b <= 0.0f)
        {
            scratch.push_back(p1);
            // A corner lying on the plane and reached from outside is where the new edge along the
            // plane ends, so it takes the plane label without any crossing being made.
            scratchLabels.push_back(a > 0.0f && b == 0.0f ? planeLabel : label);
        }
    }
    // Swapping leaves the old storage in the scratch arrays, to be reused for the next plane.
    polygon.swap(scratch);
    if (labels != nullptr)
        labels->swap(scratchLabels);
    return 0;
}

namespace
{
bool IsDegenerateTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return SqrMagnitude(Cross(b - a, c - a)) == 0.0f;
}

void EmitTriangle(dynamic_array<DynamicMesh::Piece>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    DynamicMesh::Piece piece;
    piece.v[0] = a;
    piece.v[1] = b;
    piece.v[2] = c;
    piece.count = 3;
    out.push_back(piece);
}

// The triangles covering polygon p minus its part s inside the hull, wound as p.
void Subtract(dynamic_array<DynamicMesh::Piece>& out, const Vector3f* p, int n, const dynamic_array<Vector3f>& s,
              const dynamic_array<uint8_t>& labels, const DynamicMesh::DetailHull& hull, float tolerance)
{
    // mark[k] says the original edge ending in p[k] is dealt with: the inside part still runs
    // along it, or a triangle has been emitted on it.
    bool mark[DynamicMesh::kMaxVertices] = {};
    const int m = int(s.size());
    for (int i = 0; i < m; ++i)
        if (labels[size_t(i)] < 0x80 && labels[size_t(i)] < n)
            mark[labels[size_t(i)]] = true;
    auto next = [n](int k) { return k + 1 == n ? 0 : k + 1; };
    if (m == 1)
    {
        // The hull touches at one point, so the polygon is fanned around that point. For a quad
        // touched at p[0], the two edges meeting there give zero area and are skipped, leaving p0
        // p1 p2 and p0 p2 p3.
        for (int k = 0; k < n; ++k)
            if (!mark[k] && !IsDegenerateTriangle(s[0], p[k], p[next(k)]))
                EmitTriangle(out, s[0], p[k], p[next(k)]);
        return;
    }
    // first[i] is the outer corner joined to the hole edge ending in s[i], last[i] the one joined
    // to the edge starting there; -1 where that edge is not on a hull plane or has no corner
    // beyond it.
    dynamic_array<int32_t> first(kMemTempAlloc), last(kMemTempAlloc);
    first.resize_initialized(size_t(m), -1);
    last.resize_initialized(size_t(m), -1);
    for (int i = 0, prev = m - 1; i < m; prev = i++)
    {
        const uint8_t label = labels[size_t(i)];
        if (label < 0x80)
            continue;
        const Plane& plane = hull.planes[label & 0x7f];
        int u = -1;
        // Takes the corner farthest outside this plane. Starting at the tolerance leaves out
        // corners that the clipping treated as lying on the plane.
        float best = tolerance;
        for (int k = 0; k < n; ++k)
        {
            const float v = plane.GetDistanceToPoint(p[k]);
            if (v > best)
            {
                best = v;
                u = k;
            }
        }
        if (u == -1)
            continue;
        first[size_t(i)] = u;
        last[size_t(prev)] = u;
        // s runs the same way round as p, so the hole edge is taken backwards to give the triangle
        // outside it the mesh's orientation.
        if (!IsDegenerateTriangle(s[size_t(i)], s[size_t(prev)], p[u]))
            EmitTriangle(out, s[size_t(i)], s[size_t(prev)], p[u]);
    }
    // The first pass left gaps between neighbouring triangles at each inner vertex. They are
    // filled by fanning from that vertex over the outer edges between its two corners, and marks
    // keep an outer edge from being covered twice.
    for (int i = 0; i < m; ++i)
    {
        const Vector3f& apex = s[size_t(i)];
        int k = first[size_t(i)];
        if (k != -1)
            while (k != last[size_t(i)])
            {
                const int k1 = next(k);
                if (mark[k1] || IsDegenerateTriangle(apex, p[k], p[k1]))
                    break;
                EmitTriangle(out, apex, p[k], p[k1]);
                mark[k1] = true;
                k = k1;
            }
        // Walks back from the other side. This does the work when first is -1, where the fan must
        // run until it meets an edge the inside part touches; after a complete forward walk the
        // corner is already marked and nothing happens.
        k = last[size_t(i)];
        if (k != -1)
            while (k != first[size_t(i)] && !mark[k])
            {
                const int k1 = k == 0 ? n - 1 : k - 1;
                if (IsDegenerateTriangle(apex, p[k1], p[k]))
                    break;
                EmitTriangle(out, apex, p[k1], p[k]);
                mark[k] = true;
                k = k1;
            }
    }
}
} // namespace

// The welder keeps a pointer to m_Vertices and appends to it, so vertices must enter through the
// welder for its chains to stay in step with the array.
DynamicMesh::DynamicMesh(float weldDistance, float tolerance)
    : m_Welder(m_Vertices, weldDistance), m_Tolerance(tolerance)
{
}

void DynamicMesh::Reserve(size_t vertexCount, size_t polygonCount)
{
    if (m_Polygons.capacity() < polygonCount)
        m_Polygons.reserve(polygonCount);
    if (m_Sources.capacity() < polygonCount)
        m_Sources.reserve(polygonCount);
    if (m_Vertices.capacity() < vertexCount)
        m_Vertices.reserve(vertexCount);
}

int32_t DynamicMesh::AddVertex(const Vector3f& position)
{
    // The last index without overflow is 65534. Adding carries on regardless, and callers learn of
    // it through Overflowed.
    if (m_Vertices.size() >= kMaxIndices)
        m_Overflow = true;
    return m_Welder.AddVertex(position);
}

int32_t DynamicMesh::FindOrAddVertex(const Vector3f& position)
{
    const size_t before = m_Vertices.size();
    const int32_t index = m_Welder.FindOrAddVertex(position);
    // Welding onto an existing vertex needs no new index, so only real growth past the limit
    // counts.
    if (m_Vertices.size() != before && before >= kMaxIndices)
        m_Overflow = true;
    return index;
}

void DynamicMesh::AddPolygon(const uint16_t* vertexIndices, int count, int32_t source)
{
    Poly poly = {};
    // Corners beyond the sixth are dropped.
    poly.vertexCount = uint8_t(std::min(count, kMaxVertices));
    std::copy(vertexIndices, vertexIndices + poly.vertexCount, poly.vertices);
    if (m_Polygons.size() >= kMaxIndices)
        m_Overflow = true;
    m_Polygons.push_back(poly);
    m_Sources.push_back(source);
}

void DynamicMesh::AddCarvedPolygon(const Piece& piece, int32_t source)
{
    Poly poly = {};
    poly.vertexCount = uint8_t(piece.count);
    poly.carved = 1;
    // Welding gives adjacent pieces the same indices, which ConnectNeighbours relies on. Two
    // corners of one piece may also weld together; RemoveRepeatedVertices tidies that up.
    for (int k = 0; k < piece.count; ++k)
        poly.vertices[k] = uint16_t(FindOrAddVertex(piece.v[k]));
    if (m_Polygons.size() >= kMaxIndices)
        m_Overflow = true;
    m_Polygons.push_back(poly);
    m_Sources.push_back(source);
}

bool DynamicMesh::MergePolygons(Piece& merged, const Piece& a, const Piece& b)
{
    const int na = a.count, nb = b.count;
    if (na < 3 || nb < 3 || na + nb - 2 > kMaxVertices)
        return false;
    int ia = -1, jb = -1;
    // A shared edge runs in opposite directions in the two pieces. Exact comparison works because
    // the pieces copy their corners from the same positions.
    for (int i = 0; i < na && ia == -1; ++i)
        for (int j = 0; j < nb; ++j)
            if (a.v[i] == b.v[(j + 1) % nb] && a.v[(i + 1) % na] == b.v[j])
            {
                ia = i;
                jb = j;
                break;
            }
    if (ia == -1)
        return false;
    auto at = [](const Piece& p, int k) -> const Vector3f& { return p.v[((k % p.count) + p.count) % p.count]; };
    // Both corners where the outlines join must stay convex. Writing the test as !(x > 0) also
    // rejects NaN.
    if (!(NavCrossXZ(at(a, ia - 1), at(a, ia), at(b, jb + 2)) > 0.0f) ||
        !(NavCrossXZ(at(a, ia + 1), at(a, ia + 2), at(b, jb - 1)) > 0.0f))
        return false;
    // Built aside because `merged` may be the same object as `a`, as it is in MergeAll, and must
    // stay unchanged on failure. Each outline leaves out one end of the shared edge, so two
    // triangles give 2 + 2 = 4 corners.
    Piece out;
    out.count = 0;
    for (int k = 1; k < na; ++k)
        out.v[out.count++] = at(a, ia + k);
    for (int k = 1; k < nb; ++k)
        out.v[out.count++] = at(b, jb + k);
    for (int k = 0; k < out.count; ++k)
        if (!(NavCrossXZ(at(out, k - 1), out.v[k], at(out, k + 1)) > 0.01f))
            return false;
    merged = out;
    return true;
}

void DynamicMesh::MergeAll(dynamic_array<Piece>& pieces)
{
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        Piece merged = pieces[i];
        // Going backwards, erasing j only shifts pieces that were already tried.
        for (size_t j = pieces.size(); j-- > i + 1;)
            if (MergePolygons(merged, merged, pieces[j]))
                pieces.erase(pieces.begin() + j);
        pieces[i] = merged;
    }
}

bool DynamicMesh::CutPolygon(size_t k, const DetailHull& hull, dynamic_array<Piece>& pieces)
{
    const Poly& poly = m_Polygons[k];
    Vector3f p[kMaxVertices];
    const int n = poly.vertexCount;
    m_Clip.clear();
    m_Labels.clear();
    for (int i = 0; i < n; ++i)
    {
        p[i] = m_Vertices[poly.vertices[i]];
        m_Clip.push_back(p[i]);
        m_Labels.push_back(uint8_t(i));
    }
    // Unless a plane rejects the polygon, m_Clip ends up as its part within all planes. The mesh
    // itself is not touched here, so returning false leaves the polygon as it was.
    for (size_t j = 0; j < hull.planes.size(); ++j)
        if (SplitPolygonByPlane(m_Clip, &m_Labels, hull.planes[j], int(j), m_Tolerance, m_ClipScratch,
                                m_LabelScratch) == 1)
            return false;
    if (m_Clip.empty())
        return false;
    pieces.clear();
    // For a polygon wholly inside, every original edge is marked and no hole edge exists, so
    // `pieces` stays empty and the caller removes the polygon without replacement.
    Subtract(pieces, p, n, m_Clip, m_Labels, hull, m_Tolerance);
    MergeAll(pieces);
    return true;
}

bool DynamicMesh::ClipPolys(const dynamic_array<DetailHull>& hulls)
{
    bool any = false;
    dynamic_array<Piece> pieces(kMemTempAlloc);
    for (const DetailHull& hull : hulls)
    {
        if (hull.polygons.empty() || hull.planes.size() >= size_t(kMaxHullPlanes))
            continue;
        const size_t n = m_Polygons.size();
        size_t cut = 0;
        // Slots below `cut` are dead. A cut polygon's slot is filled from the first live one,
        // which then dies too: with A B C D and B and D cut, the array becomes A A C A plus
        // pieces, and erasing two leaves C, A and the pieces. Pieces land past n, so this hull
        // does not revisit them, but later hulls do, as they inherit the source.
        for (size_t k = 0; k < n; ++k)
        {
            const int32_t source = m_Sources[k];
            if (std::find(hull.polygons.begin(), hull.polygons.end(), source) == hull.polygons.end())
                continue;
            if (!CutPolygon(k, hull, pieces))
                continue;
            m_Polygons[k] = m_Polygons[cut];
            m_Sources[k] = m_Sources[cut];
            for (const Piece& piece : pieces)
                AddCarvedPolygon(piece, source);
            ++cut;
        }
        if (cut != 0)
        {
            m_Polygons.erase(m_Polygons.begin(), m_Polygons.begin() + cut);
            m_Sources.erase(m_Sources.begin(), m_Sources.begin() + cut);
            any = true;
        }
    }
    return any;
}

// The last polygon moves into slot i, so a caller looping over the mesh must look at i again.
void DynamicMesh::RemovePolygonSwap(size_t i)
{
    m_Polygons[i] = m_Polygons.back();
    m_Sources[i] = m_Sources.back();
    m_Polygons.pop_back();
    m_Sources.pop_back();
}

void DynamicMesh::RemoveDegeneratePolygons()
{
    const float tolerance2 = m_Tolerance * m_Tolerance;
    const float sliver = 0.01f * m_Tolerance;
    for (size_t i = 0; i < m_Polygons.size();)
    {
        const Poly& poly = m_Polygons[i];
        const int n = poly.vertexCount;
        bool degenerate = n < 3;
        if (!degenerate)
        {
            const Vector3f& v0 = m_Vertices[poly.vertices[0]];
            float s = 0.0f, l2 = 0.0f;
            for (int k = 1; k < n; ++k)
            {
                l2 = std::max(l2, SqrMagnitude(m_Vertices[poly.vertices[k]] - v0));
                if (k + 1 < n)
                    s += NavCrossXZ(v0, m_Vertices[poly.vertices[k]], m_Vertices[poly.vertices[k + 1]]);
            }
            // s is twice the area and l2 the squared reach from v0, so this compares the width s /
            // l with the sliver limit. With a tolerance of 0.1 the limit is 0.001: a triangle 4
            // long and 0.0005 high has s = 0.002, a width of 0.0005, and goes. Flipped polygons
            // and NaN fail s > 0.
            degenerate = !(s > 0.0f) || s * s <= sliver * sliver * l2;
        }
        if (!degenerate)
        {
            ++i;
            continue;
        }
        // Short edges collapse across the whole mesh before the sliver goes.
        uint16_t v[kMaxVertices];
        float lengths[kMaxVertices];
        int count = n;
        for (int k = 0; k < n; ++k)
        {
            v[k] = poly.vertices[k];
            lengths[k] = SqrMagnitude(m_Vertices[poly.vertices[(k + 1) % n]] - m_Vertices[poly.vertices[k]]);
        }
        // Collapses the shortest edge first and works on the local copies, because the replacement
        // below also rewrites this polygon's own indices.
        while (count > 2)
        {
            int shortest = 0;
            for (int k = 1; k < count; ++k)
                if (lengths[k] < lengths[shortest])
                    shortest = k;
            if (lengths[shortest] > tolerance2)
                break;
            const uint16_t a = v[shortest], b = v[(shortest + 1) % count];
            // Moving every user of a to b keeps the surrounding polygons joined once the sliver is
            // gone. Polygons already passed may now repeat an index, which is why
            // RemoveRepeatedVertices runs afterwards.
            if (a != b)
                for (Poly& other : m_Polygons)
                    for (int k = 0; k < other.vertexCount; ++k)
                        if (other.vertices[k] == a)
                            other.vertices[k] = b;
            for (int k = shortest; k + 1 < count; ++k)
            {
                v[k] = v[k + 1];
                lengths[k] = lengths[k + 1];
            }
            --count;
        }
        RemovePolygonSwap(i);
    }
}

void DynamicMesh::RemoveRepeatedVertices()
{
    for (size_t i = 0; i < m_Polygons.size();)
    {
        Poly& poly = m_Polygons[i];
        // The comparison wraps around. 5 7 7 5 first loses the second 7, then its leading 5 as a
        // repeat of the last, and the remaining 7 5 is too short to keep.
        for (int l = 0; l < poly.vertexCount && poly.vertexCount > 1;)
        {
            const int l1 = (l + 1) % poly.vertexCount;
            if (poly.vertices[l] != poly.vertices[l1])
            {
                ++l;
                continue;
            }
            for (int k = l1; k + 1 < poly.vertexCount; ++k)
                poly.vertices[k] = poly.vertices[k + 1];
            --poly.vertexCount;
        }
        if (poly.vertexCount <= 2)
            RemovePolygonSwap(i);
        else
            ++i;
    }
}

// Renumbers vertices in order of first use and drops the rest. The welder's chains still hold the
// old numbers, so all welding has to be done before this.
void DynamicMesh::CompactVertices()
{
    dynamic_array<int32_t> remap(kMemTempAlloc);
    remap.resize_initialized(m_Vertices.size(), -1);
    dynamic_array<Vector3f> compacted(kMemTempAlloc);
    compacted.reserve(m_Vertices.size());
    for (Poly& poly : m_Polygons)
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            int32_t& to = remap[poly.vertices[k]];
            if (to == -1)
            {
                to = int32_t(compacted.size());
                compacted.push_back(m_Vertices[poly.vertices[k]]);
            }
            poly.vertices[k] = uint16_t(to);
        }
    m_Vertices.swap(compacted);
}

// Edges running from lower to higher index are listed per lower vertex, then each edge running the
// other way looks for its match. This depends on neighbours sharing indices and having the same
// orientation.
void DynamicMesh::ConnectNeighbours()
{
    struct Edge
    {
        uint16_t vertex[2];
        uint16_t poly[2];
        uint16_t edge[2];
        int32_t next;
        bool shared;
    };
    dynamic_array<Edge> edges(kMemTempAlloc);
    dynamic_array<int32_t> heads(kMemTempAlloc);
    heads.resize_initialized(m_Vertices.size(), -1);
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const Poly& poly = m_Polygons[p];
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            const uint16_t a = poly.vertices[k], b = poly.vertices[(k + 1) % poly.vertexCount];
            if (a < b)
            {
                edges.push_back(Edge{{a, b}, {uint16_t(p), 0}, {uint16_t(k), 0}, heads[a], false});
                heads[a] = int32_t(edges.size() - 1);
            }
        }
    }
    for (size_t q = 0; q < m_Polygons.size(); ++q)
    {
        const Poly& poly = m_Polygons[q];
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            const uint16_t a = poly.vertices[k], b = poly.vertices[(k + 1) % poly.vertexCount];
            if (a <= b)
                continue;
            // An edge a polygon runs both ways (a fold left by a collapse) links it to nothing.
            for (int32_t e = heads[b]; e != -1; e = edges[size_t(e)].next)
                if (edges[size_t(e)].vertex[1] == a && edges[size_t(e)].poly[0] != q)
                {
                    // If several polygons match the same edge, the last one replaces the others.
                    // Links are written only after the search, so they always come in mutual
                    // pairs.
                    edges[size_t(e)].poly[1] = uint16_t(q);
                    edges[size_t(e)].edge[1] = uint16_t(k);
                    edges[size_t(e)].shared = true;
                    break;
                }
        }
    }
    // Clears links left from before polygons were moved or cut.
    for (Poly& poly : m_Polygons)
        std::fill(poly.neighbours, poly.neighbours + kMaxVertices, uint16_t(0));
    for (const Edge& e : edges)
        if (e.shared)
        {
            // Stored as index + 1 because 0 means none: polygons 0 and 4 sharing an edge store 5
            // and 1.
            m_Polygons[e.poly[0]].neighbours[e.edge[0]] = uint16_t(e.poly[1] + 1);
            m_Polygons[e.poly[1]].neighbours[e.edge[1]] = uint16_t(e.poly[0] + 1);
        }
}

void DynamicMesh::Finish()
{
    // The order matters: collapsing edges creates repeated indices, removing those frees vertices,
    // and links need the final polygon positions.
    RemoveDegeneratePolygons();
    RemoveRepeatedVertices();
    CompactVertices();
    ConnectNeighbours();
}
