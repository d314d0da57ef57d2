// Light-probe interpolation: the walk through the tetrahedra, the outer cells' extrapolation, and the
// coefficient and occlusion blends.

#include "Runtime/Camera/ProbeSamplingContext.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LightProbeAssetBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// Follows a position on its way to probe weights, and those weights on their way to blended
// lighting values. WalkTetrahedra and FindProbeCoordinates turn a point and a starting hint into a
// cell index with four weights, and the blend functions apply these to the data in a
// ProbeSamplingContext. The tests initialise the context again after attaching real-time
// coefficients or adding occlusion records, before they read the new values. Probe sets come from
// LightProbeAssetBuilder and belong to the fixture, which destroys them in TearDown. Outer cells
// are also tested alone, with hand-made polynomials whose roots are known.
class LightProbeInterpolationTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (LightProbes* probes : m_Assets)
            DestroyObjectHighLevel(probes);
        EngineTest::TearDown();
    }
    // The fixture owns the asset. The returned reference stays valid when further assets are
    // built, because the vector holds pointers and its growth does not move the assets.
    LightProbes& Build(const LightProbeAssetBuilder& builder)
    {
        m_Assets.push_back(builder.Build());
        return *m_Assets.back();
    }
    std::vector<LightProbes*> m_Assets;
};

// Gives each of the 27 coefficients its own value, so that a swapped or skipped one shows:
// Filled(3) runs from 3.0 at index 0 to 3.026 at index 26.
SphericalHarmonicsL2 Filled(float base)
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < 27; ++i)
        sh.sh[i] = base + 0.001f * float(i);
    return sh;
}

// One inner tetrahedron over (0,0,0), (1,0,0), (0,1,0), (0,0,1) and its shell.
void AddUnitTetrahedronWithCoefficients(LightProbeAssetBuilder& builder)
{
    // Probe i gets the base i + 1, so the first coefficient identifies the probe: probe 1 reads
    // 2.0. The inner tetrahedron is cell 0 and the cells of the shell come after it.
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int i = 0; i < 4; ++i)
        builder.AddProbe(corners[i], Filled(float(i + 1)));
    builder.AddTetrahedron(0, 1, 2, 3);
}

// An outer cell over the triangle (0,0,0), (1,0,0), (0,1,0), whose outer side is z <= 0, with rays that spread
// out so that the moved triangle's shape depends on t.
struct OuterCellFixture
{
    Vector3f v[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    dynamic_array<Vector3f> rays{kMemTempAlloc};
    Tetrahedron cell;

    // The kind is stored in the fourth index, where an inner cell has its fourth probe. With -1
    // the constants mean t^3 + A t^2 + B t + C, with -2 or -3 they mean A t^2 + B t + C.
    OuterCellFixture(int32_t kind, float a, float b, float c)
    {
        rays.push_back(Vector3f(-1, -1, -1));
        rays.push_back(Vector3f(1, -1, -1));
        rays.push_back(Vector3f(0, 1, -1));
        cell.indices[0] = 0;
        cell.indices[1] = 1;
        cell.indices[2] = 2;
        cell.indices[3] = kind;
        // Only the constants: A, B and C whatever the position.
        cell.matrix.Get(0, 3) = a;
        cell.matrix.Get(1, 3) = b;
        cell.matrix.Get(2, 3) = c;
    }
    // Computes the weights independently of the polynomial: each corner moves t along its own ray,
    // and the point's barycentric coordinates are taken in the moved triangle. For t = 1 the
    // corners are (-1, -1, -1), (2, -1, -1) and (0, 2, -1).
    Vector3f Expected(const Vector3f& p, float t) const
    {
        return ComputeBarycentric(p, v[0] + t * rays[0], v[1] + t * rays[1], v[2] + t * rays[2]);
    }
    Vector3f Weights(const Vector3f& p, float& w3) const
    {
        // No expected weight is 9, so a slot that the call leaves unwritten makes the test fail.
        float w[4] = {9, 9, 9, 9};
        ExtrapolateOuterCell(v[0], v[1], v[2], rays, p, cell, w);
        w3 = w[3];
        return Vector3f(w[0], w[1], w[2]);
    }
};

TEST_F(LightProbeInterpolationTest, OuterCellsSolveTheirPolynomialForTheRootTheySpecify)
{
    const Vector3f p(0.2f, 0.3f, -0.5f);
    struct Case
    {
        const char* name;
        int32_t kind;
        float a, b, c, t;
    };
    // Each row ends with the root that must be chosen. The mixed row has the roots -3, 1 and 2 and
    // takes 1. The linear row has A = 0, so it must be solved as 2t - 4 = 0, giving 2, since the
    // quadratic formula would divide by zero. The quadratic row has the discriminant 16 + 48 = 64,
    // hence (8 + 4) / 4 = 3.
    const Case cases[] = {
        // (t + 1)(t + 2)(t + 3): every root negative, the largest is used.
        {"three negative roots", -1, 6, 11, 6, -1},
        // (t - 1)(t - 2)(t + 3): the smallest root not below zero.
        {"mixed roots", -1, 0, -7, 6, 1},
        // t^3 - 8 and t^3 + 8: the single real root whatever its sign.
        {"single positive root", -1, 0, 0, -8, 2},
        {"single negative root", -1, 0, 0, 8, -2},
        // A = 0 and |B| <= 1e-5: the surface triangle itself.
        {"flat quadratic", -2, 0, 0, 5, 0},
        {"linear quadratic", -3, 0, 2, -4, 2},
        // 2 t^2 - 4 t - 6 = 0 takes (sqrt(disc) - B) / 2A = 3; a negative discriminant takes 0.
        {"quadratic", -2, 2, -4, -6, 3},
        {"quadratic without roots", -2, 1, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OuterCellFixture fixture(c.kind, c.a, c.b, c.c);
        float w3 = -5;
        const Vector3f weights = fixture.Weights(p, w3);
        const Vector3f expected = fixture.Expected(p, c.t);
        EXPECT_NEAR(expected.x, weights.x, 1e-4f);
        EXPECT_NEAR(expected.y, weights.y, 1e-4f);
        EXPECT_NEAR(expected.z, weights.z, 1e-4f);
        // An outer cell has only three probes, so its fourth weight must be 0 and not the seed.
        EXPECT_EQ(0.0f, w3);
    }
    // The cases tell their roots apart.
    OuterCellFixture fixture(-1, 6, 11, 6);
    // Without this check the rows could pass with a wrong root. The first weight is 0.2 for t = -1
    // and 0.224 for t = -3, a gap far wider than the tolerance of 1e-4.
    EXPECT_GT(std::fabs(fixture.Expected(p, -1).x - fixture.Expected(p, -3).x), 0.01f);

    // A point on the inner side of the triangle steps back into the mesh.
    float w3 = 0;
    // The point has z = 0.1 while the cell covers z <= 0. The three zero weights leave the fourth,
    // -1, as the only negative one, which marks the point as outside this cell.
    const Vector3f inside = fixture.Weights(Vector3f(0.2f, 0.2f, 0.1f), w3);
    EXPECT_EQ(Vector3f(0, 0, 0), inside);
    EXPECT_EQ(-1.0f, w3);
}

TEST_F(LightProbeInterpolationTest, AWeightOfZeroIsInsideAndHintsOutsideStartAtZero)
{
    LightProbeAssetBuilder builder;
    // Without the hull there are exactly two cells, one above and one below the face they share,
    // so 0 and 1 are the only valid hints.
    builder.SetBuildHull(false);
    for (const Vector3f& p :
         {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)})
        builder.AddProbe(p);
    builder.AddTetrahedron(0, 1, 2, 3);
    builder.AddTetrahedron(0, 1, 2, 4);
    LightProbes& probes = Build(builder);
    const LightProbeData& data = probes.GetData();
    // Neighbour k lies across the face opposite corner k. Corner 3 is the one the two cells do not
    // share, so this link is the way from cell 0 to cell 1.
    ASSERT_EQ(1, data.m_Tetrahedralization.m_Tetrahedra[0].neighbors[3]);

    // The middle of edge 0-1 lies on the shared face: weights (0.5, 0.5, 0, 0) in both tetrahedra.
    const Vector3f onFace(0.5f, 0, 0);
    // The point belongs to both cells equally, so the walk must stay where it starts. If a weight
    // had to be above zero, neither cell would accept the point.
    for (int32_t start : {0, 1})
    {
        int32_t hint = start;
        float weights[4] = {};
        WalkTetrahedra(data, onFace, hint, weights);
        EXPECT_EQ(start, hint);
        EXPECT_FLOAT_EQ(0.5f, weights[0]);
        EXPECT_FLOAT_EQ(0.5f, weights[1]);
        EXPECT_FLOAT_EQ(0.0f, weights[2]);
        EXPECT_FLOAT_EQ(0.0f, weights[3]);
    }
    // Hints outside the tetrahedra start at 0.
    for (int32_t start : {-5, 2})
    {
        int32_t hint = start;
        float weights[4] = {};
        WalkTetrahedra(data, Vector3f(0.1f, 0.1f, 0.1f), hint, weights);
        EXPECT_EQ(0, hint) << start;
        // The walk writes the cell it ends in back to the hint, so the bad value has to be
        // restored. The next point lies below the shared face and makes the walk step from cell 0
        // to cell 1.
        hint = start;
        WalkTetrahedra(data, Vector3f(0.1f, 0.1f, -0.1f), hint, weights);
        EXPECT_EQ(1, hint) << start;
        EXPECT_GE(weights[3], 0.0f);
    }
}

TEST_F(LightProbeInterpolationTest, TheWalkFindsTheTetrahedronHoldingEveryPointFromAnyHint)
{
    LightProbeAssetBuilder builder;
    builder.AddLattice(3, 1.0f);
    LightProbes& probes = Build(builder);
    ProbeSamplingContext context;
    context.Init(nullptr, &probes);
    ASSERT_EQ(kProbeSamplingHasProbes | kProbeSamplingHasTetrahedra, context.flags);
    const LightProbeData& data = probes.GetData();
    // Three cubes along each axis with six tetrahedra per cube give 162 inner cells. The 108 cells
    // of the shell follow them, 270 in all, so an index below 162 means an inner cell.
    const int32_t inner = 3 * 3 * 3 * 6;
    const int32_t count = int32_t(data.m_Tetrahedralization.m_Tetrahedra.size());
    // Six faces of nine squares, two triangles each, make the shell.
    ASSERT_EQ(inner + 6 * 9 * 2, count);
    // The fixed seed repeats the same points and hints on every run.
    std::mt19937 random(7);
    // Points keep 0.01 away from the hull, so that rounding cannot put one into an outer cell.
    std::uniform_real_distribution<float> coordinate(0.01f, 2.99f);
    // The hints include outer cells and values past both ends, so walks also start in the shell or
    // from an invalid index.
    std::uniform_int_distribution<int32_t> hints(-3, count + 3);
    for (int i = 0; i < 300; ++i)
    {
        const Vector3f p(coordinate(random), coordinate(random), coordinate(random));
        ProbeBlendCoordinates found = {};
        ASSERT_TRUE(FindProbeCoordinates(context, p, hints(random), found));
        ASSERT_GE(found.index, 0);
        ASSERT_LT(found.index, inner) << "an inner point ends in an outer cell";
        EXPECT_EQ(1, found.tetrahedral);
        for (float w : found.weights)
            EXPECT_GE(w, 0.0f);
        // The weights put the corners back together at the point.
        const Tetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[size_t(found.index)];
        // Weights that are not negative could still belong to the wrong corners. Summing the
        // corner positions by weight gives the point back only if cell, corner order and weights
        // agree.
        Vector3f rebuilt(0, 0, 0);
        for (int k = 0; k < 4; ++k)
            rebuilt += found.weights[k] * data.m_Positions[size_t(cell.indices[k])];
        EXPECT_NEAR(p.x, rebuilt.x, 1e-4f);
        EXPECT_NEAR(p.y, rebuilt.y, 1e-4f);
        EXPECT_NEAR(p.z, rebuilt.z, 1e-4f);
    }
}

TEST_F(LightProbeInterpolationTest, APointOutsideTheMeshBlendsTheThreeProbesOfItsOuterCell)
{
    LightProbeAssetBuilder builder;
    AddUnitTetrahedronWithCoefficients(builder);
    LightProbes& probes = Build(builder);
    ProbeSamplingContext context;
    context.Init(nullptr, &probes);
    // The three points lie beyond different faces: the slanted one, the one at z = 0 and the one
    // at x = 0.
    for (const Vector3f& p : {Vector3f(2, 2, 2), Vector3f(0.2f, 0.2f, -1.5f), Vector3f(-0.5f, 0.3f, 0.3f)})
    {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
        ProbeBlendCoordinates found = {};
        ASSERT_TRUE(FindProbeCoordinates(context, p, 0, found));
        // Cell 0 is the only inner tetrahedron, so an index of 1 or more must be a cell of the
        // shell.
        ASSERT_GE(found.index, 1);
        const Tetrahedron& cell = probes.GetData().m_Tetrahedralization.m_Tetrahedra[size_t(found.index)];
        ASSERT_TRUE(cell.IsOuterCell());
        EXPECT_EQ(0.0f, found.weights[3]);
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(found.weights[k], 0.0f);
        // Together with the signs checked above, a sum of 1 makes the result a true mix of the
        // three probes, which cannot leave the range of their values.
        EXPECT_NEAR(1.0f, found.weights[0] + found.weights[1] + found.weights[2], 1e-4f);
        SphericalHarmonicsL2 blended, expected;
        BlendProbeCoefficients(context, found, kBakedProbes, blended);
        // AddWeighted accumulates, so the sum has to start from zero.
        expected.SetZero();
        for (int k = 0; k < 3; ++k)
            expected.AddWeighted(probes.GetBakedCoefficients()[size_t(cell.indices[k])], found.weights[k]);
        for (int i = 0; i < 27; ++i)
            EXPECT_FLOAT_EQ(expected.sh[i], blended.sh[i]) << i;
    }
}

TEST_F(LightProbeInterpolationTest, CoefficientSourcesPickBakedRealtimeOrBoth)
{
    LightProbeAssetBuilder builder;
    AddUnitTetrahedronWithCoefficients(builder);
    LightProbes& probes = Build(builder);
    dynamic_array<SphericalHarmonicsL2> realtime(4, kMemTempAlloc);
    // Real-time values are ten times the baked ones, so the two sources cannot be confused: probe
    // 1 has 2 baked and 20 real-time.
    for (int i = 0; i < 4; ++i)
        realtime[size_t(i)] = Filled(10.0f * float(i + 1));
    ProbeSamplingContext context;
    context.Init(nullptr, &probes, 0.5f);
    SphericalHarmonicsL2 out;
    // No real-time array attached: source 3 reads zeros.
    GetProbeCoefficients(context, 1, kRealtimeProbes, out);
    EXPECT_EQ(0.0f, out.sh[0]);
    ASSERT_TRUE(SetRealtimeCoefficients(probes, &realtime));
    // Initialises the context again now that the array is attached, with the same real-time scale
    // of 0.5.
    context.Init(nullptr, &probes, 0.5f);
    struct Case
    {
        uint32_t source;
        int32_t probe;
        float expected0;
    };
    // The scale applies to the real-time part only. Probe 1 gives 0.5 * 20 = 10 from real-time
    // alone and 2 + 10 = 12 from both; probe 3 gives 4 + 0.5 * 40 = 24. Probes 4 and -1 are
    // outside the four probes and source 7 is not a known one, so these rows read zero.
    const Case cases[] = {{kBakedProbes, 1, 2.0f},
                          {kBakedProbes, 4, 0.0f},
                          {kBakedProbes, -1, 0.0f},
                          {kRealtimeProbes, 1, 10.0f},
                          {kBakedAndRealtimeProbes, 1, 12.0f},
                          {kBakedAndRealtimeProbes, 3, 24.0f},
                          {7, 1, 0.0f}};
    for (const Case& c : cases)
    {
        GetProbeCoefficients(context, c.probe, c.source, out);
        EXPECT_FLOAT_EQ(c.expected0, out.sh[0]) << c.source << " " << c.probe;
    }
    // Coordinates naming a probe blend that probe alone; tetrahedral coordinates out of range give zeros.
    BlendProbeCoefficients(context, CoordinatesForProbeIndex(2), kBakedProbes, out);
    EXPECT_FLOAT_EQ(3.0f + 0.026f, out.sh[26]);
    const ProbeBlendCoordinates outside = {{0.25f, 0.25f, 0.25f, 0.25f}, 99, 1};
    BlendProbeCoefficients(context, outside, kBakedProbes, out);
    EXPECT_EQ(0.0f, out.sh[0]);
    const ProbeBlendCoordinates inner = {{0.25f, 0.25f, 0.25f, 0.25f}, 0, 1};
    BlendProbeCoefficients(context, inner, kBakedAndRealtimeProbes, out);
    // Equal weights average the four corners: 2.5 baked, plus half of the real-time average 25,
    // makes 15.
    EXPECT_FLOAT_EQ(2.5f + 0.5f * 25.0f, out.sh[0]);
    // The array is local to this test while the asset lives until TearDown, so it is detached
    // before it goes out of scope.
    ASSERT_TRUE(SetRealtimeCoefficients(probes, nullptr));
}

TEST_F(LightProbeInterpolationTest, OcclusionBlendsPerLightAndPerShadowMaskChannel)
{
    LightProbeAssetBuilder builder;
    AddUnitTetrahedronWithCoefficients(builder);
    LightProbes& probes = Build(builder);
    ProbeSamplingContext context;
    context.Init(nullptr, &probes);
    // The weights differ from each other and add up to 1, so a weight applied to the wrong corner
    // changes the blend.
    const ProbeBlendCoordinates coordinates = {{0.1f, 0.2f, 0.3f, 0.4f}, 0, 1};
    // No baked occlusion: full visibility.
    EXPECT_EQ(1.0f, BlendProbeOcclusionForLight(context, coordinates, 3));
    EXPECT_EQ(Vector4f(1, 1, 1, 1), BlendProbeOcclusionChannels(context, coordinates));

    const float occlusion[4] = {0.5f, 0.25f, 1.0f, 0.0f};
    // Adds one record per probe, in probe order. Slot 2 ties light 3 to channel 1 and carries the
    // value; slot 0 has occlusion 0 with channel 6, which would darken the result if it were not
    // skipped.
    for (float value : occlusion)
    {
        LightProbeOcclusion record;
        record.m_ProbeOcclusionLightIndex[2] = 3;
        record.m_Occlusion[2] = value;
        record.m_OcclusionMaskChannel[2] = 1;
        // A channel outside 0..3 is ignored.
        record.m_OcclusionMaskChannel[0] = 6;
        record.m_Occlusion[0] = 0.0f;
        probes.GetBakedLightOcclusion().push_back(record);
    }
    context.Init(nullptr, &probes);
    // The terms are 0.05, 0.05, 0.3 and 0, so the blend is 0.4.
    const float blended = 0.1f * 0.5f + 0.2f * 0.25f + 0.3f * 1.0f + 0.4f * 0.0f;
    EXPECT_FLOAT_EQ(blended, BlendProbeOcclusionForLight(context, coordinates, 3));
    // A light no corner lists gets the sum of the weights; a negative index full visibility.
    EXPECT_FLOAT_EQ(1.0f, BlendProbeOcclusionForLight(context, coordinates, 8));
    EXPECT_EQ(1.0f, BlendProbeOcclusionForLight(context, coordinates, -1));
    const Vector4f channels = BlendProbeOcclusionChannels(context, coordinates);
    // Only channel 1, the y component, is named by a valid slot; the other three keep full
    // visibility.
    EXPECT_EQ(1.0f, channels.x);
    EXPECT_FLOAT_EQ(blended, channels.y);
    EXPECT_EQ(1.0f, channels.z);
    EXPECT_EQ(1.0f, channels.w);
    // One probe by index, and an index past the records.
    EXPECT_EQ(0.25f, BlendProbeOcclusionForLight(context, CoordinatesForProbeIndex(1), 3));
    EXPECT_EQ(0.25f, BlendProbeOcclusionChannels(context, CoordinatesForProbeIndex(1)).y);
    EXPECT_EQ(1.0f, BlendProbeOcclusionForLight(context, CoordinatesForProbeIndex(9), 3));
    EXPECT_EQ(Vector4f(1, 1, 1, 1), BlendProbeOcclusionChannels(context, CoordinatesForProbeIndex(9)));
    // Cell 40 does not exist, and the lookup answers full visibility instead of reading past the
    // cells.
    const ProbeBlendCoordinates outOfRange = {{0.1f, 0.2f, 0.3f, 0.4f}, 40, 1};
    EXPECT_EQ(1.0f, BlendProbeOcclusionForLight(context, outOfRange, 3));
}

TEST_F(LightProbeInterpolationTest, AContextWithoutAnAssetHasNoProbesAndFindsNothing)
{
    ProbeSamplingContext context;
    // Init accepts a missing asset: no flag is set, but the real-time scale is still stored.
    context.Init(nullptr, nullptr, 2.0f);
    EXPECT_EQ(0, context.flags);
    EXPECT_EQ(2.0f, context.realtimeScale);
    // Without render settings the ambient probe is zero, and so are its shader constants but the last.
    EXPECT_EQ(0.0f, context.ambientCoefficients.sh[0]);
    EXPECT_EQ(1.0f, context.ambientShaderConstants[6].w);
    // Starts from recognisable values to show what a failed search changes. The index becomes -1
    // while the weight 2 stays in slot 1, so a caller has to look at the result or the index, not
    // at the weights.
    ProbeBlendCoordinates coordinates = {{1, 2, 3, 4}, 5, 0};
    EXPECT_FALSE(FindProbeCoordinates(context, Vector3f(0, 0, 0), 0, coordinates));
    EXPECT_EQ(-1, coordinates.index);
    EXPECT_EQ(2.0f, coordinates.weights[1]);
    EXPECT_EQ(0, coordinates.tetrahedral);
    SphericalHarmonicsL2 out;
    // Blending with a context that has no probes still writes its output, as zeros, even for a
    // valid-looking index.
    BlendProbeCoefficients(context, CoordinatesForProbeIndex(0), kBakedAndRealtimeProbes, out);
    EXPECT_EQ(0.0f, out.sh[0]);
}
} // namespace
