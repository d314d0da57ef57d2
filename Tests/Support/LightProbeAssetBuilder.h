#pragma once
// Light-probe assets for tests, made as an offline bake would make them: probes with coefficients, inner
// tetrahedra named by their corners, and a shell of outer cells built over every face that no second
// tetrahedron shares, oriented outward, with hull rays, polynomial matrices and neighbours filled in, so that
// the asset keeps the mesh's invariants.

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"

#include <array>
#include <vector>

class LightProbeAssetBuilder
{
public:
    // Answers the probe index.
    int32_t AddProbe(const Vector3f& position);
    int32_t AddProbe(const Vector3f& position, const SphericalHarmonicsL2& coefficients);
    // Answers the tetrahedron index; the corners must not be coplanar.
    int32_t AddTetrahedron(int32_t a, int32_t b, int32_t c, int32_t d);
    // A lattice of cells x cells x cells unit cubes of edge size starting at origin, six tetrahedra each.
    void AddLattice(int32_t cells, float size, const Vector3f& origin = Vector3f(0, 0, 0));
    // Outer cells over the open faces of the mesh (without this the asset has inner tetrahedra only).
    void SetBuildHull(bool buildHull) { m_BuildHull = buildHull; }

    // The asset (created from code, named), its data in the order added; inner tetrahedra first, then outer cells.
    LightProbes* Build(const char* name = "Light Probes") const;
    // The same data into an existing asset.
    void Fill(LightProbes& probes) const;

    // The matrix of an inner tetrahedron and of an outer cell, as the builder fills them.
    static Matrix3x4f InnerMatrix(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, const Vector3f& v3);
    // Sets cubic (indices[3] -1) or quadratic (-2) by the polynomial found.
    static void OuterMatrix(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, const Vector3f& r0,
                            const Vector3f& r1, const Vector3f& r2, Tetrahedron& cell);

private:
    std::vector<Vector3f> m_Positions;
    std::vector<SphericalHarmonicsL2> m_Coefficients;
    std::vector<std::array<int32_t, 4>> m_Tetrahedra;
    bool m_BuildHull = true;
};
