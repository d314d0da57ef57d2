// The trail writer on known particles before a camera at the origin looking down -z (view space is the
// world's): ribbons oldest first, split into every n-th particle, attached to the emitter; particle-mode trails
// through their recorded points with the oldest sliding towards its end of life; texture modes, the shadow
// offset, dead particles in world trails, trails of repeated points, lit vertices and the vertex counts.

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/Graphics/LineBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace trailgeometrytest
{
struct TrailParticleSpec
{
    Vector3f position;
    float age;
    // Recorded points, oldest first, with their times in w.
    std::vector<Vector4f> recorded;
};

class TrailJob
{
public:
    explicit TrailJob(const std::vector<TrailParticleSpec>& particles)
        : m_Buffer(std::make_unique<ParticleBuffer>(kMemParticles)),
          m_Modules(std::make_unique<ParticleSystemModuleSet>(kMemParticles))
    {
        ParticleBuffer& b = *m_Buffer;
        b.SetCount(particles.size());
        b.EnsureTrails(8);
        uint64_t vertices = 0;
        for (size_t i = 0; i < particles.size(); ++i)
        {
            const TrailParticleSpec& p = particles[i];
            for (int a = 0; a < 3; ++a)
            {
                b.position[a][i] = p.position[a];
                b.velocity[a][i] = 0.0f;
            }
            b.startSize[0][i] = 1.0f;
            b.agePercent[i] = p.age;
            b.invStartLifetime[i] = 1.0f;
            b.color[i] = 0xFFFFFFFFu;
            b.randomSeed[i] = uint32_t(i + 1);
            ParticleTrails& rings = b.trails;
            rings.ResetSlot(i);
            // Start the ring part-way, so reading it wraps.
            rings.start[i] = 6;
            for (size_t k = 0; k < p.recorded.size(); ++k)
                rings.Point(i, (6 + k) % rings.pointCapacity) = p.recorded[k];
            rings.count[i] = p.recorded.size();
            rings.head[i] = (6 + p.recorded.size() + rings.pointCapacity - 1) % rings.pointCapacity;
            vertices += p.recorded.empty() ? 0 : 2 * p.recorded.size() + 4;
        }
        b.trailVertexCount = vertices;
        b.FillSpareElements();
        TrailModule& trail = m_Modules->trail;
        trail.enabled = true;
        // Long-lived points that never slide unless a test says so.
        trail.lifetime.Reset(MinMaxCurveMode::Scalar, 100.0f);
        trail.trailClock = 10.0f;
        std::memset(static_cast<void*>(&job), 0, sizeof(job));
        job.label = kMemParticles;
        job.particles = m_Buffer.get();
        job.modules = m_Modules.get();
        job.intoView.SetIdentity();
        job.simulationToWorld.SetIdentity();
        job.viewRight = Vector3f(1, 0, 0);
        job.viewUp = Vector3f(0, 1, 0);
        job.viewForward = Vector3f(0, 0, 1);
        job.emitterScale = Vector3f(1, 1, 1);
    }

    ParticleBuffer& Buffer() { return *m_Buffer; }
    TrailModule& Trail() { return m_Modules->trail; }
    uint32_t Count() const { return ParticleGeometry::CountTrailVertices(m_Modules->trail, *m_Buffer); }

    // The vertices of the counted range; the range starts out filled with a marker, so unwritten bytes show.
    std::vector<LineVertex> Write()
    {
        std::vector<LineVertex> vertices(Count());
        std::memset(static_cast<void*>(vertices.data()), 0x7F, vertices.size() * sizeof(LineVertex));
        ParticleGeometry::WriteParticleTrails(job, vertices.data(), uint32_t(vertices.size()));
        return vertices;
    }

    ParticleGeometry::TrailJobData job;

private:
    std::unique_ptr<ParticleBuffer> m_Buffer;
    std::unique_ptr<ParticleSystemModuleSet> m_Modules;
};

Vector3f Middle(const LineVertex& a, const LineVertex& b)
{
    return (a.position + b.position) * 0.5f;
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what, float tolerance = 1e-4f)
{
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(expected[a], actual[a], tolerance) << what << " axis " << a;
}

bool IsZero(const LineVertex& v)
{
    static const LineVertex zero = {};
    return std::memcmp(&v, &zero, sizeof(v)) == 0;
}

// Particle x at (x, 0, -5), the larger x the older.
std::vector<TrailParticleSpec> InARow(int count)
{
    std::vector<TrailParticleSpec> particles;
    for (int i = 0; i < count; ++i)
        particles.push_back({Vector3f(float(i), 0.0f, -5.0f), 10.0f * float(i + 1), {}});
    return particles;
}

TEST(TrailGeometryTest, RibbonsJoinEveryNthParticleOldestFirst)
{
    TrailJob writer(InARow(5));
    writer.Trail().mode = TrailModule::kRibbons;
    writer.Trail().ribbonCount = 2;
    ASSERT_EQ(14u, writer.Count());
    const std::vector<LineVertex> v = writer.Write();
    // Ribbon 0: the 1st, 3rd and 5th oldest (x = 4, 2, 0) in vertices 0-7; ribbon 1: x = 3, 1 in 8-13.
    ExpectNear(Vector3f(4, 0, -5), Middle(v[1], v[2]), "ribbon 0, first");
    ExpectNear(Vector3f(2, 0, -5), Middle(v[3], v[4]), "ribbon 0, middle");
    ExpectNear(Vector3f(0, 0, -5), Middle(v[5], v[6]), "ribbon 0, last");
    ExpectNear(Vector3f(3, 0, -5), Middle(v[9], v[10]), "ribbon 1, first");
    ExpectNear(Vector3f(1, 0, -5), Middle(v[11], v[12]), "ribbon 1, last");
    // The doubled end vertices join the ribbons into one strip; the particles' unit size is the width.
    ExpectNear(v[0].position, v[1].position, "doubled start");
    ExpectNear(v[6].position, v[7].position, "doubled end");
    EXPECT_NEAR(1.0f, Magnitude(v[1].position - v[2].position), 1e-4f);
    // Texture mode 0 runs u from 0 to 1 along each ribbon, v across.
    EXPECT_FLOAT_EQ(0.0f, v[1].u);
    EXPECT_NEAR(0.5f, v[3].u, 1e-5f);
    EXPECT_FLOAT_EQ(1.0f, v[6].u);
    EXPECT_FLOAT_EQ(1.0f, v[1].v);
    EXPECT_FLOAT_EQ(0.0f, v[2].v);
}

TEST(TrailGeometryTest, RibbonCountsAttachmentAndRibbonsTooShortToDraw)
{
    struct Case
    {
        const char* name;
        int particles, ribbons;
        bool attach;
        uint32_t vertices;
        // Whether every vertex is zero.
        bool empty;
    };
    const Case cases[] = {
        {"one particle attached to the emitter", 1, 1, true, 6, false},
        {"two particles in four ribbons", 2, 4, false, 8, true},
        {"one particle alone", 1, 1, false, 4, true},
    };
    for (const Case& c : cases)
    {
        TrailJob writer(InARow(c.particles));
        writer.Trail().mode = TrailModule::kRibbons;
        writer.Trail().ribbonCount = c.ribbons;
        writer.Trail().attachRibbonsToTransform = c.attach;
        writer.job.attachPoint = Vector3f(0, 3, -5);
        ASSERT_EQ(c.vertices, writer.Count()) << c.name;
        const std::vector<LineVertex> v = writer.Write();
        bool allZero = true;
        for (const LineVertex& vertex : v)
            allZero = allZero && IsZero(vertex);
        EXPECT_EQ(c.empty, allZero) << c.name;
        if (c.attach)
        {
            ExpectNear(Vector3f(0, 0, -5), Middle(v[1], v[2]), c.name);
            ExpectNear(Vector3f(0, 3, -5), Middle(v[3], v[4]), c.name);
        }
    }
}

TEST(TrailGeometryTest, AParticleTrailRunsFromTheParticleBackThroughItsPoints)
{
    // Recorded oldest first at x = 3, 2, 1 (the ring wraps); the particle is at x = 0.
    TrailJob writer(
        {{Vector3f(0, 0, -5), 10.0f, {Vector4f(3, 0, -5, 7.0f), Vector4f(2, 0, -5, 8.0f), Vector4f(1, 0, -5, 9.0f)}}});
    writer.Trail().textureMode = 3;
    ASSERT_EQ(10u, writer.Count());
    std::vector<LineVertex> v = writer.Write();
    const float expectedX[4] = {0, 1, 2, 3};
    const int pairs[4][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    for (int point = 0; point < 4; ++point)
    {
        ExpectNear(Vector3f(expectedX[point], 0, -5), Middle(v[pairs[point][0]], v[pairs[point][1]]), "point");
        EXPECT_FLOAT_EQ(float(point), v[pairs[point][0]].u) << point;
        EXPECT_FLOAT_EQ(float(point), v[pairs[point][1]].u) << point;
    }
    // Texture modes 1 and 2: the distance travelled, and the point's share of the points.
    writer.Trail().textureMode = 1;
    v = writer.Write();
    EXPECT_NEAR(2.0f, v[5].u, 1e-4f);
    writer.Trail().textureMode = 2;
    v = writer.Write();
    EXPECT_NEAR(2.0f / 3.0f, v[5].u, 1e-5f);
    // The oldest point slides half-way to the next when the trail's life ended half-way between them: points
    // last 2 s, and the clock stands 2.5 s past the oldest.
    writer.Trail().lifetime.Reset(MinMaxCurveMode::Scalar, 2.0f);
    writer.Trail().trailClock = 9.5f;
    v = writer.Write();
    ExpectNear(Vector3f(2.5f, 0, -5), Middle(v[7], v[8]), "slid oldest");
    // Once the next point's time has passed too, the oldest lies on it.
    writer.Trail().trailClock = 12.0f;
    ExpectNear(Vector3f(2, 0, -5), Middle(writer.Write()[7], writer.Write()[8]), "slid all the way");
}

TEST(TrailGeometryTest, ShadowViewsMoveTrailsTowardsTheLightByTheirWidth)
{
    TrailJob writer({{Vector3f(0, 0, -5), 10.0f, {Vector4f(1, 0, -5, 9.0f)}}});
    writer.Buffer().startSize[0][0] = 2.0f;
    writer.Buffer().FillSpareElements();
    const std::vector<LineVertex> flat = writer.Write();
    writer.job.shadowBias = 0.5f;
    const std::vector<LineVertex> biased = writer.Write();
    ASSERT_EQ(flat.size(), biased.size());
    for (size_t i = 0; i < flat.size(); ++i)
        ExpectNear(flat[i].position + Vector3f(0, 0, 1), biased[i].position, "biased");
}

TEST(TrailGeometryTest, WorldTrailsPlaceTheHeadAndADeadParticleKeepsItsLastPoint)
{
    // The system sits at x = 10; its points were recorded in the world.
    for (const float age : {50.0f, 150.0f})
    {
        TrailJob writer({{Vector3f(0, 1, -5), age, {Vector4f(8, 0, -5, 8.0f), Vector4f(9, 0, -5, 9.0f)}}});
        writer.job.worldTrails = true;
        writer.job.simulationToWorld.SetTranslate(Vector3f(10, 0, 0));
        const std::vector<LineVertex> v = writer.Write();
        const Vector3f expected = age > 100.0f ? Vector3f(9, 0, -5) : Vector3f(10, 1, -5);
        ExpectNear(expected, Middle(v[1], v[2]), age > 100.0f ? "dead head" : "living head");
    }
}

TEST(TrailGeometryTest, ATrailOfOneRepeatedPointStaysFinite)
{
    for (int32_t textureMode = 0; textureMode < 4; ++textureMode)
    {
        TrailJob writer({{Vector3f(1, 1, -5), 10.0f, {Vector4f(1, 1, -5, 9.0f)}}});
        writer.Trail().textureMode = textureMode;
        const std::vector<LineVertex> v = writer.Write();
        ASSERT_EQ(6u, v.size());
        for (const LineVertex& vertex : v)
        {
            EXPECT_TRUE(std::isfinite(vertex.position.x) && std::isfinite(vertex.position.y) &&
                        std::isfinite(vertex.position.z) && std::isfinite(vertex.u))
                << textureMode;
            ExpectNear(Vector3f(1, 1, -5), vertex.position, "on the point", 0.51f);
        }
        // Without a length the first point's u is 0 in every mode, and modes 0 and 1 keep 0 at the end.
        EXPECT_EQ(0.0f, v[0].u) << textureMode;
        if (textureMode < 2)
        {
            EXPECT_EQ(0.0f, v[5].u) << textureMode;
        }
    }
}

TEST(TrailGeometryTest, TrailColoursFollowTheGradientAndLitVerticesFaceTheCamera)
{
    TrailJob writer({{Vector3f(0, 0, -5), 10.0f, {Vector4f(2, 0, -5, 8.0f), Vector4f(1, 0, -5, 9.0f)}}});
    writer.Trail().colorOverTrail.SetMode(MinMaxGradientMode::SingleGradient);
    Gradient& gradient = writer.Trail().colorOverTrail.GetMaxGradient();
    const GradientColorKey colors[2] = {GradientColorKey{ColorRGBAf(1, 0, 0, 1), 0.0f},
                                        GradientColorKey{ColorRGBAf(0, 0, 1, 1), 1.0f}};
    const GradientAlphaKey alphas[2] = {GradientAlphaKey{1.0f, 0.0f}, GradientAlphaKey{1.0f, 1.0f}};
    gradient.SetColorKeys(colors, 2);
    gradient.SetAlphaKeys(alphas, 2);
    // A particle tinted half grey halves every channel of the trail.
    writer.Buffer().color[0] = 0xFF808080u;
    writer.Buffer().FillSpareElements();
    const std::vector<LineVertex> v = writer.Write();
    auto channel = [](const LineVertex& vertex, int c) { return int((&vertex.color.r)[c]); };
    EXPECT_EQ(128, channel(v[1], 0));
    EXPECT_EQ(0, channel(v[1], 2));
    EXPECT_EQ(0, channel(v[6], 0));
    EXPECT_EQ(128, channel(v[6], 2));
    EXPECT_NEAR(64, channel(v[3], 0), 2);
    EXPECT_NEAR(64, channel(v[3], 2), 2);
    // Without the particle's colour the trail shows the gradient alone.
    writer.Trail().inheritParticleColor = false;
    EXPECT_EQ(255, channel(writer.Write()[1], 0));

    writer.Trail().generateLightingData = true;
    std::vector<LineVertexLit> lit(writer.Count());
    ParticleGeometry::WriteParticleTrails(writer.job, lit.data(), uint32_t(lit.size()));
    for (const LineVertexLit& vertex : lit)
    {
        ExpectNear(Vector3f(0, 0, 1), vertex.normal, "normal");
        EXPECT_EQ(1.0f, vertex.tangent.w);
    }
    // Along x, extruded along y: the tangent is viewRight x d.y - viewUp x d.x, +-x.
    EXPECT_NEAR(1.0f, std::fabs(lit[3].tangent.x), 1e-4f);
    ExpectNear(Vector3f(1, 0, -5), (lit[3].position + lit[4].position) * 0.5f, "lit middle");
}

TEST(TrailGeometryTest, AWriterNeverPassesItsRange)
{
    // The particle gained points since they were counted: the writer stops at the range and zeroes the rest.
    TrailJob writer({{Vector3f(0, 0, -5), 10.0f, {Vector4f(1, 0, -5, 9.0f)}},
                     {Vector3f(0, 2, -5), 10.0f, {Vector4f(1, 2, -5, 9.0f)}}});
    std::vector<LineVertex> v(8);
    const LineVertex guard = {Vector3f(7, 7, 7), ColorRGBA32{1, 2, 3, 4}, 7, 7};
    v.push_back(guard);
    ParticleGeometry::WriteParticleTrails(writer.job, v.data(), 8);
    ExpectNear(Vector3f(1, 0, -5), Middle(v[3], v[4]), "first trail");
    EXPECT_TRUE(IsZero(v[6]) && IsZero(v[7]));
    EXPECT_EQ(0, std::memcmp(&guard, &v[8], sizeof(guard)));
    // No enabled module, no vertices.
    writer.Trail().enabled = false;
    EXPECT_EQ(0u, writer.Count());
}
} // namespace trailgeometrytest
