/*
 * Collects probes and tetrahedra as plain lists and turns them into a light-probe asset. The Add
 * methods only append; the work happens in Fill, which Build runs on a new asset. Fill copies the
 * probes, makes a cell per tetrahedron, pairs cells through shared faces and then, if a hull is
 * wanted, covers the open faces with outer cells, linked to their inner tetrahedron and to one
 * another across edges. Both kinds of cell keep one rule: neighbors[i] is the cell across the face
 * opposite corner i, or the cell's own index where nothing was joined.
 */
#include "Tests/Support/LightProbeAssetBuilder.h"

#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
typedef std::array<int32_t, 3> Face;

// Sorting lets faces be compared by their corners alone: (7, 2, 5) and (5, 7, 2) both give {2, 5,
// 7}.
Face SortedFace(int32_t a, int32_t b, int32_t c)
{
    Face face = {a, b, c};
    std::sort(face.begin(), face.end());
    return face;
}

// Double precision for the cross products and determinants, which multiply differences of
// positions; results are narrowed to float only when stored.
struct DVec
{
    double x, y, z;
};
DVec D(const Vector3f& v)
{
    return DVec{v.x, v.y, v.z};
}
DVec Sub(const DVec& a, const DVec& b)
{
    return DVec{a.x - b.x, a.y - b.y, a.z - b.z};
}
DVec Add(const DVec& a, const DVec& b)
{
    return DVec{a.x + b.x, a.y + b.y, a.z + b.z};
}
DVec CrossD(const DVec& a, const DVec& b)
{
    return DVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double DotD(const DVec& a, const DVec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

int32_t LightProbeAssetBuilder::AddProbe(const Vector3f& position)
{
    SphericalHarmonicsL2 zero;
    zero.SetZero();
    return AddProbe(position, zero);
}

// Positions and coefficients grow together, so one index serves both lists.
int32_t LightProbeAssetBuilder::AddProbe(const Vector3f& position, const SphericalHarmonicsL2& coefficients)
{
    m_Positions.push_back(position);
    m_Coefficients.push_back(coefficients);
    return int32_t(m_Positions.size() - 1);
}

// The corners are not checked here. Fill indexes the probes with them, so each must name an added
// probe by the time Fill runs.
int32_t LightProbeAssetBuilder::AddTetrahedron(int32_t a, int32_t b, int32_t c, int32_t d)
{
    m_Tetrahedra.push_back({a, b, c, d});
    return int32_t(m_Tetrahedra.size() - 1);
}

void LightProbeAssetBuilder::AddLattice(int32_t cells, float size, const Vector3f& origin)
{
    const int32_t side = cells + 1;
    const int32_t first = int32_t(m_Positions.size());
    for (int32_t z = 0; z < side; ++z)
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                AddProbe(origin + Vector3f(float(x), float(y), float(z)) * size);
    // Matches the loop above, where x runs fastest: with cells = 2, side is 3 and corner (1, 2, 0)
    // is first + 7. Counting from first lets a lattice follow probes added earlier.
    const auto at = [&](int32_t x, int32_t y, int32_t z) { return first + x + side * (y + side * z); };
    // Six tetrahedra per cube along the paths from corner 000 to 111, one per order of the axes: the same split
    // in every cube, so that neighbouring cubes share whole faces.
    const int32_t orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int32_t z = 0; z < cells; ++z)
        for (int32_t y = 0; y < cells; ++y)
            for (int32_t x = 0; x < cells; ++x)
                for (const auto& order : orders)
                {
                    int32_t corner[3] = {x, y, z};
                    int32_t path[4];
                    path[0] = at(corner[0], corner[1], corner[2]);
                    for (int step = 0; step < 3; ++step)
                    {
                        // Each step moves along one axis. In a lattice of one cube, order {1, 0,
                        // 2} visits 000, 010, 110 and 111, which are probes first + 0, 2, 3 and 7.
                        ++corner[order[step]];
                        path[step + 1] = at(corner[0], corner[1], corner[2]);
                    }
                    AddTetrahedron(path[0], path[1], path[2], path[3]);
                }
}

// The result maps P - V3 to the weights of V0, V1 and V2; the weight of V3 is one minus their sum.
Matrix3x4f LightProbeAssetBuilder::InnerMatrix(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2,
                                               const Vector3f& v3)
{
    // Columns V0 - V3, V1 - V3, V2 - V3, inverted.
    const DVec c0 = Sub(D(v0), D(v3)), c1 = Sub(D(v1), D(v3)), c2 = Sub(D(v2), D(v3));
    // Each row of the inverse is the cross product of the other two columns over the determinant.
    // With V3 at the origin and V0, V1, V2 at distance 2 along x, y, z, r0 is (4, 0, 0), the
    // determinant 8 and the first row (0.5, 0, 0), so V0 itself gets weight 1. Coplanar corners
    // make the determinant zero.
    const DVec r0 = CrossD(c1, c2), r1 = CrossD(c2, c0), r2 = CrossD(c0, c1);
    const double determinant = DotD(c0, r0);
    Matrix3x4f matrix;
    const DVec rows[3] = {r0, r1, r2};
    for (int row = 0; row < 3; ++row)
    {
        matrix.Get(row, 0) = float(rows[row].x / determinant);
        matrix.Get(row, 1) = float(rows[row].y / determinant);
        matrix.Get(row, 2) = float(rows[row].z / determinant);
    }
    return matrix;
}

void LightProbeAssetBuilder::OuterMatrix(const Vector3f& v0f, const Vector3f& v1f, const Vector3f& v2f,
                                         const Vector3f& r0f, const Vector3f& r1f, const Vector3f& r2f,
                                         Tetrahedron& cell)
{
    // P lies in the plane of W_i = V_i + t R_i when (P - W0) . ((W1 - W0) x (W2 - W0)) = 0. With
    // (W1 - W0) x (W2 - W0) = A0 + t A1 + t^2 A2 this is a polynomial in t whose coefficients are affine in P.
    const DVec v0 = D(v0f), r0 = D(r0f);
    const DVec e1 = Sub(D(v1f), v0), e2 = Sub(D(v2f), v0);
    const DVec d1 = Sub(D(r1f), r0), d2 = Sub(D(r2f), r0);
    const DVec a0 = CrossD(e1, e2);
    const DVec a1 = Add(CrossD(e1, d2), CrossD(d1, e2));
    const DVec a2 = CrossD(d1, d2);
    // Coefficient of t^k as (vector . P + constant).
    struct Affine
    {
        DVec vector;
        double constant;
    };
    // The terms come from expanding (P - V0 - t R0) . (A0 + t A1 + t^2 A2). P does not occur in
    // the t^3 term, so that one is a plain number and can be divided out.
    const double cubic = -DotD(r0, a2);
    const Affine quadratic = {a2, -DotD(v0, a2) - DotD(r0, a1)};
    const Affine linear = {a1, -DotD(v0, a1) - DotD(r0, a0)};
    const Affine constant = {a0, -DotD(v0, a0)};
    const bool isCubic = std::fabs(cubic) > 1e-6;
    // A cubic is scaled to a leading coefficient of one, so three rows hold all of it. Otherwise
    // the rows stay unscaled: corners (0,0,0), (1,0,0), (0,1,0) with all rays (0,0,1) make A1 and
    // A2 vanish, and the rows then say P.z - t = 0.
    const double scale = isCubic ? 1.0 / cubic : 1.0;
    const Affine rows[3] = {quadratic, linear, constant};
    for (int row = 0; row < 3; ++row)
    {
        cell.matrix.Get(row, 0) = float(rows[row].vector.x * scale);
        cell.matrix.Get(row, 1) = float(rows[row].vector.y * scale);
        cell.matrix.Get(row, 2) = float(rows[row].vector.z * scale);
        cell.matrix.Get(row, 3) = float(rows[row].constant * scale);
    }
    // Records whether a t^3 term with coefficient one belongs to the rows, which the matrix alone
    // does not show.
    cell.indices[3] = isCubic ? -1 : -2;
}

LightProbes* LightProbeAssetBuilder::Build(const char* name) const
{
    LightProbes* probes = CreateObjectFromCode<LightProbes>();
    probes->SetName(name);
    Fill(*probes);
    return probes;
}

// Replaces the asset's positions, coefficients, cells and rays and leaves the builder unchanged,
// so one builder can fill several assets.
void LightProbeAssetBuilder::Fill(LightProbes& probes) const
{
    LightProbeData& data = probes.GetData();
    data.m_Positions.assign(m_Positions.data(), m_Positions.data() + m_Positions.size());
    probes.GetBakedCoefficients().assign(m_Coefficients.data(), m_Coefficients.data() + m_Coefficients.size());
    dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    cells.clear();

    // Inner faces by their sorted corners: (tetrahedron, corner opposite the face).
    std::map<Face, std::vector<std::pair<int32_t, int32_t>>> faces;
    for (size_t t = 0; t < m_Tetrahedra.size(); ++t)
    {
        const std::array<int32_t, 4>& corners = m_Tetrahedra[t];
        Tetrahedron cell;
        for (int i = 0; i < 4; ++i)
        {
            cell.indices[i] = corners[size_t(i)];
            // The own index stands until a shared face or an outer cell replaces it.
            cell.neighbors[i] = int32_t(t);
        }
        cell.matrix = InnerMatrix(m_Positions[size_t(corners[0])], m_Positions[size_t(corners[1])],
                                  m_Positions[size_t(corners[2])], m_Positions[size_t(corners[3])]);
        cells.push_back(cell);
        for (int i = 0; i < 4; ++i)
        {
            // Leaves out corner i: tetrahedron {5, 2, 9, 4} with i = 1 gives {5, 9, 4}, sorted to
            // {4, 5, 9}.
            Face face;
            for (int k = 0, n = 0; k < 4; ++k)
                if (k != i)
                    face[size_t(n++)] = corners[size_t(k)];
            std::sort(face.begin(), face.end());
            faces[face].push_back({int32_t(t), i});
        }
    }
    // Shared faces join their two tetrahedra.
    std::vector<std::pair<Face, std::pair<int32_t, int32_t>>> open;
    for (const auto& entry : faces)
    {
        // Only a face held by exactly two tetrahedra is joined, each side storing the other in the
        // slot of its corner opposite the face.
        if (entry.second.size() == 2)
        {
            const auto& a = entry.second[0];
            const auto& b = entry.second[1];
            cells[size_t(a.first)].neighbors[a.second] = b.first;
            cells[size_t(b.first)].neighbors[b.second] = a.first;
        }
        else
            open.push_back({entry.first, entry.second[0]});
    }
    dynamic_array<Vector3f>& rays = data.m_Tetrahedralization.m_HullRays;
    // One ray per probe, sized even when no hull follows. Probes that no open face touches keep
    // the zero ray.
    rays.resize_initialized(m_Positions.size(), Vector3f(0, 0, 0));
    if (!m_BuildHull || open.empty())
        return;

    // One outer cell per open face, oriented so that (V2 - V0) x (V1 - V0) points away from the mesh.
    struct Shell
    {
        int32_t corners[3];
        int32_t inner;
    };
    std::vector<Shell> shells;
    for (const auto& entry : open)
    {
        const int32_t inner = entry.second.first;
        const std::array<int32_t, 4>& tetra = m_Tetrahedra[size_t(inner)];
        const int32_t apex = tetra[size_t(entry.second.second)];
        Shell shell = {{entry.first[0], entry.first[1], entry.first[2]}, inner};
        const DVec v0 = D(m_Positions[size_t(shell.corners[0])]);
        const DVec outward = CrossD(Sub(D(m_Positions[size_t(shell.corners[2])]), v0),
                                    Sub(D(m_Positions[size_t(shell.corners[1])]), v0));
        // The apex must lie behind the face; swapping two corners flips the cross product. Corners
        // (0,0,0), (1,0,0), (0,1,0) give outward (0,0,-1): an apex at (0,0,1) is behind and they
        // stay, one at (0,0,-1) is in front and they swap.
        if (DotD(Sub(D(m_Positions[size_t(apex)]), v0), outward) > 0)
            std::swap(shell.corners[1], shell.corners[2]);
        shells.push_back(shell);
    }
    // Hull rays point away from the centre of the probes, so that the moved shells grow without crossing.
    DVec centre = {0, 0, 0};
    for (const Vector3f& p : m_Positions)
        centre = Add(centre, D(p));
    // At least one face is open here, so there are probes and the divisor is not zero.
    centre = DVec{centre.x / double(m_Positions.size()), centre.y / double(m_Positions.size()),
                  centre.z / double(m_Positions.size())};
    for (const Shell& shell : shells)
        for (int32_t corner : shell.corners)
        {
            const DVec away = Sub(D(m_Positions[size_t(corner)]), centre);
            const double length = std::sqrt(DotD(away, away));
            // A probe exactly at the centre has no direction and keeps its zero ray. A corner
            // shared by several shells gets the same ray each time.
            if (length > 0)
                rays[size_t(corner)] = Vector3f(float(away.x / length), float(away.y / length), float(away.z / length));
        }
    // Outer cells are pushed one per shell in order, so a cell's index is known before it is
    // pushed. A lattice of one cube has 6 inner cells and 12 open faces, so its outer cells are 6
    // to 17.
    const int32_t firstShell = int32_t(cells.size());
    std::map<std::pair<int32_t, int32_t>, std::vector<std::pair<int32_t, int32_t>>> edges;
    for (size_t s = 0; s < shells.size(); ++s)
    {
        const Shell& shell = shells[s];
        const int32_t index = firstShell + int32_t(s);
        Tetrahedron cell;
        for (int i = 0; i < 3; ++i)
            cell.indices[i] = shell.corners[i];
        OuterMatrix(m_Positions[size_t(shell.corners[0])], m_Positions[size_t(shell.corners[1])],
                    m_Positions[size_t(shell.corners[2])], rays[size_t(shell.corners[0])],
                    rays[size_t(shell.corners[1])], rays[size_t(shell.corners[2])], cell);
        // Slot 3 leads back inside; the other three hold the own index until the edges are joined
        // below.
        cell.neighbors[3] = shell.inner;
        for (int i = 0; i < 3; ++i)
            cell.neighbors[i] = index;
        cells.push_back(cell);
        // The inner tetrahedron's open face now leads here.
        const std::array<int32_t, 4>& tetra = m_Tetrahedra[size_t(shell.inner)];
        // The sorted corners are compared because the shell may have been turned round. Corner i
        // is the one left out: i = 2 compares corners 3, 0 and 1.
        for (int i = 0; i < 4; ++i)
            if (SortedFace(shell.corners[0], shell.corners[1], shell.corners[2]) ==
                SortedFace(tetra[size_t((i + 1) % 4)], tetra[size_t((i + 2) % 4)], tetra[size_t((i + 3) % 4)]))
                cells[size_t(shell.inner)].neighbors[i] = index;
        for (int i = 0; i < 3; ++i)
        {
            int32_t a = shell.corners[(i + 1) % 3], b = shell.corners[(i + 2) % 3];
            // Two shells may list their common edge in opposite directions; the ordered pair gives
            // both the same key.
            if (a > b)
                std::swap(a, b);
            edges[{a, b}].push_back({index, i});
        }
    }
    // Outer cells that share an edge are neighbours across the face opposite the third corner.
    for (const auto& entry : edges)
        if (entry.second.size() == 2)
        {
            cells[size_t(entry.second[0].first)].neighbors[entry.second[0].second] = entry.second[1].first;
            cells[size_t(entry.second[1].first)].neighbors[entry.second[1].second] = entry.second[0].first;
        }
}
