// The billboard writers of the geometry job on known particles: size limits by view depth, dead particles,
// rotation, pivot, shadow offset, the Facing and Velocity axes, corner normals by the normal direction,
// flipped corner UVs, sprite frames, the camera roll; the drawing order of the sort modes and the sort
// routines; the vertex layouts of stream lists and the per-particle stream values.

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace ParticleGeometry;

// One particle of a writer fixture.
struct WriterParticle
{
    Vector3f position = Vector3f(0, 0, 0);
    float size = 1.0f;
    float sizeY = 1.0f;
    float rotation = 0.0f;
    float age = 0.0f;
    Vector3f velocity = Vector3f(0, 0, 0);
    uint32_t color = 0xFFFFFFFFu;
    uint32_t seed = 1;
};

// Particles in world simulation space before an unrotated view at the origin (view +z is world +z, so
// viewForward points along +z), without size limits unless set.
class BillboardJob
{
public:
    explicit BillboardJob(const std::vector<WriterParticle>& particles)
        : m_Buffer(std::make_unique<ParticleBuffer>(kMemParticles)),
          m_Modules(std::make_unique<ParticleSystemModuleSet>(kMemParticles))
    {
        ParticleBuffer& b = *m_Buffer;
        b.SetCount(particles.size());
        const bool separate = std::any_of(particles.begin(), particles.end(),
                                          [](const WriterParticle& p) { return p.sizeY != p.size; });
        if (separate)
            b.Ensure3DSize();
        for (size_t i = 0; i < particles.size(); ++i)
        {
            const WriterParticle& p = particles[i];
            for (int a = 0; a < 3; ++a)
            {
                b.position[a][i] = p.position[a];
                b.velocity[a][i] = p.velocity[a];
                b.animatedVelocity[a][i] = 0.0f;
            }
            b.startSize[0][i] = p.size;
            if (separate)
                b.startSize[1][i] = p.sizeY;
            b.rotation[2][i] = p.rotation;
            b.agePercent[i] = p.age;
            b.invStartLifetime[i] = 1.0f;
            b.color[i] = p.color;
            b.randomSeed[i] = p.seed;
        }
        b.FillSpareElements();
        std::memset(static_cast<void*>(&job), 0, sizeof(job));
        job.particles = m_Buffer.get();
        job.modules = m_Modules.get();
        job.label = kMemParticles;
        job.particleCount = uint32_t(particles.size());
        ComputeCameraTransforms(job.frame, Matrix4x4f::identity, Quaternionf::identity(), Matrix4x4f::identity,
                                Quaternionf::identity());
        job.frame.limits.orthoMax = -1.0f;
        job.frame.emitterScale = Vector3f(1, 1, 1);
        job.frame.flags = 1u | 1u << kFlagTilesYShift;
        job.frame.frameCount = 1.0f;
        job.settings.renderMode = ParticleSystemRenderer::kBillboard;
        job.settings.normalDirection = 1.0f;
        BuildVertexLayout(nullptr, 0, false, job.settings.layout);
    }

    ParticleBuffer& Buffer() { return *m_Buffer; }
    ParticleSystemModuleSet& Modules() { return *m_Modules; }

    // The vertices of every particle, four each, for the count rounded up to four.
    std::vector<ParticleBillboardVertex> Write()
    {
        std::vector<ParticleBillboardVertex> vertices(RoundUpToGroup(m_Buffer->GetCount()) * 4);
        GeometryJobData copy = job;
        GenerateParticleGeometry(copy, vertices.data());
        return vertices;
    }

    GeometryJobData job;

private:
    std::unique_ptr<ParticleBuffer> m_Buffer;
    std::unique_ptr<ParticleSystemModuleSet> m_Modules;
};

void ExpectCornerNear(const Vector3f& expected, const Vector3f& actual, const char* what, float tolerance = 1e-5f)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(expected[axis], actual[axis], tolerance) << what << " axis " << axis;
}

TEST(ParticleBillboardWriterTest, SizeLimitsActOnTheLargerSizeAndScaleBothHalfExtents)
{
    struct Case
    {
        const char* name;
        float sizeX, sizeY, minSize, maxSize;
        float halfX, halfY;
    };
    const Case cases[] = {
        {"minimum grows the quad", 0.1f, 0.4f, 1.0f, -1.0f, 0.125f, 0.5f},
        {"maximum shrinks it", 0.1f, 0.4f, 0.0f, 0.2f, 0.025f, 0.1f},
        {"no limits", 0.1f, 0.4f, 0.0f, -1.0f, 0.05f, 0.2f},
        {"a maximum below the minimum wins", 0.1f, 0.4f, 1.0f, 0.2f, 0.025f, 0.1f},
        {"a zero-sized particle stays empty", 0.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f},
        {"a negative minimum empties the quad", 0.5f, 0.5f, -0.1f, -1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        WriterParticle particle;
        particle.size = c.sizeX;
        particle.sizeY = c.sizeY;
        BillboardJob writer({particle});
        writer.job.frame.limits.orthoMin = c.minSize;
        writer.job.frame.limits.orthoMax = c.maxSize;
        const std::vector<ParticleBillboardVertex> v = writer.Write();
        // Corner 0 left top, 1 right top, 2 right bottom.
        EXPECT_NEAR(2.0f * c.halfX, v[1].position.x - v[0].position.x, 1e-6f) << c.name;
        EXPECT_NEAR(2.0f * c.halfY, v[1].position.y - v[2].position.y, 1e-6f) << c.name;
    }
}

TEST(ParticleBillboardWriterTest, PerspectiveLimitsGrowWithViewDepth)
{
    // A camera at the origin looking down -z with a far plane of 10 that is 20 wide there: a minimum of a
    // tenth of the view is 0.2 per unit of distance.
    Matrix4x4f identity;
    identity.SetIdentity();
    const SizeLimits limits = ComputeSizeLimits(0.1f, 0.5f, 1.0f, identity, identity, 20.0f, 10.0f, false);
    for (float distance : {1.0f, 5.0f})
    {
        WriterParticle particle;
        particle.position.z = -distance;
        particle.size = particle.sizeY = 0.01f;
        BillboardJob writer({particle});
        writer.job.frame.limits = limits;
        const std::vector<ParticleBillboardVertex> v = writer.Write();
        EXPECT_NEAR(0.2f * distance, v[1].position.x - v[0].position.x, 1e-5f) << distance;
    }
    // An emitter scale of 2 halves the limits; a far plane of 0 has no maximum and no minimum.
    const SizeLimits scaled = ComputeSizeLimits(0.1f, 0.5f, 2.0f, identity, identity, 20.0f, 10.0f, false);
    EXPECT_FLOAT_EQ(limits.perspMin * 0.5f, scaled.perspMin);
    const SizeLimits none = ComputeSizeLimits(0.1f, 0.5f, 1.0f, identity, identity, 0.0f, 0.0f, false);
    EXPECT_EQ(0.0f, none.perspMin);
    EXPECT_EQ(0.0f, none.perspMax);
    EXPECT_EQ(-1.0f, none.orthoMax);
    // Orthographic limits are fractions of the view width, whatever the depth.
    const SizeLimits ortho = ComputeSizeLimits(0.1f, 0.5f, 1.0f, identity, identity, 4.0f, 10.0f, true);
    EXPECT_FLOAT_EQ(0.4f, ortho.orthoMin);
    EXPECT_FLOAT_EQ(2.0f, ortho.orthoMax);
    EXPECT_EQ(0.0f, ortho.perspMax);
}

TEST(ParticleBillboardWriterTest, DeadParticlesKeepOnlyTheirPivotOffset)
{
    WriterParticle particle;
    particle.size = particle.sizeY = 2.0f;
    particle.age = 100.0f;
    BillboardJob writer({particle});
    writer.job.settings.pivot = Vector3f(0.5f, -0.25f, 1.0f);
    for (const ParticleBillboardVertex& vertex : writer.Write())
        ExpectCornerNear(Vector3f(1.0f, -0.5f, 2.0f), vertex.position, "dead corner");
    // Alive, the pivot moves the quad by whole sizes.
    writer.Buffer().agePercent[0] = 50.0f;
    writer.Buffer().FillSpareElements();
    const std::vector<ParticleBillboardVertex> v = writer.Write();
    ExpectCornerNear(Vector3f(0.0f, 0.5f, 2.0f), v[0].position, "left top");
    ExpectCornerNear(Vector3f(2.0f, -1.5f, 2.0f), v[2].position, "right bottom");
    // A pivot of squared length 1e-5 or less is none.
    writer.job.settings.pivot = Vector3f(0.003f, 0, 0);
    ExpectCornerNear(Vector3f(-1.0f, 1.0f, 0.0f), writer.Write()[0].position, "tiny pivot");
}

TEST(ParticleBillboardWriterTest, RotationShadowOffsetAndWorldPlacement)
{
    WriterParticle particle;
    particle.rotation = float(M_PI) * 0.5f;
    BillboardJob writer({particle});
    // A quarter turn: the right axis becomes -up and the up axis becomes right.
    std::vector<ParticleBillboardVertex> v = writer.Write();
    ExpectCornerNear(Vector3f(0.5f, 0.5f, 0.0f), v[0].position, "left top turned");
    ExpectCornerNear(Vector3f(-0.5f, 0.5f, 0.0f), v[3].position, "left bottom turned");
    // Shadow bias 0.5 at size 2 moves every corner by viewForward x 1 in shadow views, then the system places
    // it in the world.
    ParticleBuffer& b = writer.Buffer();
    b.rotation[2][0] = 0.0f;
    b.startSize[0][0] = 2.0f;
    b.FillSpareElements();
    writer.job.settings.shadowBias = 0.5f;
    writer.job.frame.simulationToWorld.SetTranslate(Vector3f(10, 0, 0));
    ExpectCornerNear(Vector3f(9.0f, 1.0f, 0.0f), writer.Write()[0].position, "not a shadow view");
    writer.job.frame.flags |= kFlagShadowPass;
    v = writer.Write();
    ExpectCornerNear(Vector3f(9.0f, 1.0f, 1.0f), v[0].position, "biased, placed");
    ExpectCornerNear(Vector3f(0, 0, 1), v[0].normal, "normal");
}

TEST(ParticleBillboardWriterTest, ThreeAnglesKeepTheAxesAtRightAnglesAndOfUnitLength)
{
    WriterParticle particle;
    BillboardJob writer({particle});
    ParticleBuffer& b = writer.Buffer();
    b.Ensure3DRotation();
    b.rotation[0][0] = 0.0f;
    b.rotation[1][0] = float(M_PI) * 0.5f;
    b.rotation[2][0] = float(M_PI) * 0.25f;
    b.FillSpareElements();
    const std::vector<ParticleBillboardVertex> v = writer.Write();
    // Corner 1 - corner 0 is 2 hx along R'', corner 0 - corner 3 is 2 hy along U''.
    const Vector3f right = v[1].position - v[0].position, up = v[0].position - v[3].position;
    EXPECT_NEAR(1.0f, Magnitude(right), 1e-5f);
    EXPECT_NEAR(1.0f, Magnitude(up), 1e-5f);
    EXPECT_NEAR(0.0f, Dot(right, up), 1e-5f);
    // A quarter turn about y lays the quad into the view direction.
    EXPECT_NEAR(0.0f, right.x, 1e-5f);
    EXPECT_NEAR(0.0f, up.x, 1e-5f);
}

TEST(ParticleBillboardWriterTest, FacingAndVelocityQuadsBuildTheirAxesPerParticle)
{
    struct Case
    {
        const char* name;
        int32_t alignment;
        Vector3f position, velocity;
        // Corner 1 - corner 0 (2 hx along the right axis) and corner 0 - corner 3 (2 hy along the up axis).
        Vector3f right, up;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        // From the camera at the origin straight ahead along +z: the view's own axes.
        {"facing ahead", ParticleSystemRenderer::kAlignFacing, {0, 0, 5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        // Off to the side the quad turns towards the camera position.
        {"facing aside", ParticleSystemRenderer::kAlignFacing, {5, 0, 5}, {0, 0, 0}, {h, 0, -h}, {0, 1, 0}},
        // At the camera position the direction falls back to +z.
        {"facing at the camera", ParticleSystemRenderer::kAlignFacing, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        // The quad's normal is the velocity: moving along z it lies in x and y.
        {"velocity along z", ParticleSystemRenderer::kAlignVelocity, {0, 0, 0}, {0, 0, 3}, {1, 0, 0}, {0, 1, 0}},
        // Moving along x it stands in y and z, edge-on to the view.
        {"velocity along x", ParticleSystemRenderer::kAlignVelocity, {0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // At rest the velocity falls back to +z.
        {"velocity at rest", ParticleSystemRenderer::kAlignVelocity, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        WriterParticle particle;
        particle.position = c.position;
        particle.velocity = c.velocity;
        BillboardJob writer({particle});
        writer.job.settings.renderAlignment = c.alignment;
        const std::vector<ParticleBillboardVertex> v = writer.Write();
        ExpectCornerNear(c.right, v[1].position - v[0].position, c.name);
        ExpectCornerNear(c.up, v[0].position - v[3].position, c.name);
        ExpectCornerNear(c.position, (v[0].position + v[2].position) * 0.5f, c.name);
    }
    // Velocity axes follow the simulation space, and the emitter scale stretches each axis as a whole.
    WriterParticle moving;
    moving.velocity = Vector3f(2, 0, 0);
    BillboardJob writer({moving});
    writer.job.settings.renderAlignment = ParticleSystemRenderer::kAlignVelocity;
    Matrix4x4f turn;
    turn.SetTR(Vector3f(0, 0, 0), Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    writer.job.frame.simulationToWorld = turn;
    writer.job.frame.emitterScale = Vector3f(1, 3, 1);
    const std::vector<ParticleBillboardVertex> v = writer.Write();
    // Moving along world +y: right = turn x (0, 0, 1) x (1, 0, 0) = world -x, up = y x (-x) = +z, three times.
    ExpectCornerNear(Vector3f(-1, 0, 0), v[1].position - v[0].position, "turned right");
    ExpectCornerNear(Vector3f(0, 0, 3), v[0].position - v[3].position, "scaled up");
}

TEST(ParticleBillboardWriterTest, TheNormalDirectionBendsTheCornerNormals)
{
    const float h = std::sqrt(0.5f);
    struct Case
    {
        float direction;
        // Normal of corner 0 (left top) and corner 2 (right bottom).
        Vector3f first, third;
    };
    const Case cases[] = {
        {1.0f, {0, 0, 1}, {0, 0, 1}},
        // 0: no base, the corner's own direction times 0.70710677.
        {0.0f, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}},
        // Half-way: sin and cos of 45 degrees.
        {0.5f, {-0.5f * h, 0.5f * h, h}, {0.5f * h, -0.5f * h, h}},
    };
    for (const Case& c : cases)
    {
        BillboardJob writer({WriterParticle()});
        writer.job.settings.normalDirection = c.direction;
        const std::vector<ParticleBillboardVertex> v = writer.Write();
        ExpectCornerNear(c.first, v[0].normal, "corner 0", 2e-5f);
        ExpectCornerNear(c.third, v[2].normal, "corner 2", 2e-5f);
    }
    // Horizontal quads face up, and bend by the whole direction; the view mirrors z as cameras do.
    BillboardJob flat({WriterParticle()});
    flat.job.settings.renderMode = ParticleSystemRenderer::kHorizontalBillboard;
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(1, 1, -1));
    ComputeCameraTransforms(flat.job.frame, mirror, Quaternionf::identity(), Matrix4x4f::identity,
                            Quaternionf::identity());
    ExpectCornerNear(Vector3f(0, 1, 0), flat.Write()[0].normal, "horizontal");
    flat.job.settings.normalDirection = 0.0f;
    const Vector3f bent = flat.Write()[0].normal;
    EXPECT_NEAR(1.0f, Magnitude(bent), 1e-5f);
    EXPECT_NEAR(0.0f, bent.y, 1e-5f);
}

// A view looking straight down world -y from the origin: view -z is world -y, view +y is world -z.
Matrix4x4f LookingDown()
{
    // Exact zeros: a view forward a rounding away from the vertical still gives vertical quads an axis.
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(1, 1) = 0.0f;
    view.Get(1, 2) = -1.0f;
    view.Get(2, 1) = 1.0f;
    view.Get(2, 2) = 0.0f;
    return view;
}

TEST(ParticleBillboardWriterTest, FlatQuadsPutTheirCornersOnTheDiagonalsOfTheFlatAxes)
{
    const float d = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        uint16_t mode;
        float angle;
        Vector3f pivot;
        // Corners 0 and 1 from the particle's centre.
        Vector3f first, second;
    };
    // Horizontal quads lie along world -x and +z; vertical ones under this camera along world x and y.
    const Case cases[] = {
        {"horizontal", ParticleSystemRenderer::kHorizontalBillboard, 0.0f, {0, 0, 0}, {-d, 0, d}, {d, 0, d}},
        {"horizontal turned an eighth",
         ParticleSystemRenderer::kHorizontalBillboard,
         float(M_PI) * 0.25f,
         {0, 0, 0},
         {0, 0, 1},
         {1, 0, 0}},
        {"vertical", ParticleSystemRenderer::kVerticalBillboard, 0.0f, {0, 0, 0}, {d, d, 0}, {-d, d, 0}},
        // A pivot lies in the camera's axes: x along view right by whole sizes.
        {"horizontal, pivot right",
         ParticleSystemRenderer::kHorizontalBillboard,
         0.0f,
         {0.5f, 0, 0},
         {1 - d, 0, d},
         {1 + d, 0, d}},
        // Its z part turns with the angle from view up towards view forward.
        {"horizontal, pivot forward turned",
         ParticleSystemRenderer::kHorizontalBillboard,
         float(M_PI) * 0.5f,
         {0, 0, 0.5f},
         {d, 0, 1 + d},
         {d, 0, 1 - d}},
    };
    for (const Case& c : cases)
    {
        WriterParticle particle;
        particle.position = Vector3f(3, 0, -2);
        particle.size = particle.sizeY = 2.0f;
        particle.rotation = c.angle;
        BillboardJob writer({particle});
        writer.job.settings.renderMode = c.mode;
        writer.job.settings.pivot = c.pivot;
        const std::vector<ParticleBillboardVertex> v = writer.Write();
        ExpectCornerNear(c.first, v[0].position - particle.position, c.name, 2e-5f);
        ExpectCornerNear(c.second, v[1].position - particle.position, c.name, 2e-5f);
        ExpectCornerNear(v[0].position + v[2].position, v[1].position + v[3].position, c.name, 2e-5f);
        // A square of side sqrt 2 whatever the angle.
        EXPECT_NEAR(std::sqrt(2.0f), Magnitude(v[1].position - v[0].position), 2e-5f) << c.name;
        EXPECT_NEAR(std::sqrt(2.0f), Magnitude(v[2].position - v[1].position), 2e-5f) << c.name;
    }
}

TEST(ParticleBillboardWriterTest, AVerticalQuadSeenFromStraightAboveCollapsesOntoALine)
{
    WriterParticle particle;
    particle.position = Vector3f(1, -5, 2);
    particle.size = particle.sizeY = 2.0f;
    particle.rotation = 0.3f;
    BillboardJob writer({particle});
    ComputeCameraTransforms(writer.job.frame, LookingDown(), Quaternionf::identity(), Matrix4x4f::identity,
                            Quaternionf::identity());
    writer.job.settings.renderMode = ParticleSystemRenderer::kVerticalBillboard;
    const std::vector<ParticleBillboardVertex> v = writer.Write();
    // Every corner lies on the upright line through the centre, which the camera sees as a point.
    float spread = 0.0f;
    for (int corner = 0; corner < 4; ++corner)
    {
        EXPECT_NEAR(1.0f, v[corner].position.x, 1e-5f) << corner;
        EXPECT_NEAR(2.0f, v[corner].position.z, 1e-5f) << corner;
        spread = std::max(spread, std::fabs(v[corner].position.y + 5.0f));
    }
    EXPECT_GT(spread, 0.1f);
    // A horizontal quad under the same camera shows whole.
    writer.job.settings.renderMode = ParticleSystemRenderer::kHorizontalBillboard;
    const std::vector<ParticleBillboardVertex> flat = writer.Write();
    EXPECT_NEAR(std::sqrt(2.0f), Magnitude(flat[1].position - flat[0].position), 2e-5f);
    EXPECT_NEAR(0.0f, flat[1].position.y - flat[0].position.y, 1e-5f);
}

TEST(ParticleBillboardWriterTest, StretchedQuadsRunFromTheHeadBackAlongTheViewVelocity)
{
    struct Case
    {
        const char* name;
        Vector3f velocity, cameraVelocity;
        float cameraVelocityScale, velocityScale, lengthScale, age;
        // Head to tail, and the width.
        Vector3f length;
        float width;
    };
    const Case cases[] = {
        // Without a length, head and tail are one point and the quad has no width either.
        {"at rest", {0, 0, 0}, {0, 0, 0}, 0.0f, 1.0f, 2.0f, 0.0f, {0, 0, 0}, 0.0f},
        {"by size", {5, 0, 0}, {0, 0, 0}, 0.0f, 0.0f, 2.0f, 0.0f, {-2, 0, 0}, 1.0f},
        {"by speed and size", {0, 3, 0}, {0, 0, 0}, 0.0f, 0.5f, 2.0f, 0.0f, {0, -3.5f, 0}, 1.0f},
        {"a camera moving with it", {5, 0, 0}, {5, 0, 0}, 1.0f, 1.0f, 2.0f, 0.0f, {0, 0, 0}, 0.0f},
        {"a camera moving at half its speed", {4, 0, 0}, {4, 0, 0}, 0.5f, 1.0f, 0.0f, 0.0f, {-2, 0, 0}, 1.0f},
        {"dead", {5, 0, 0}, {0, 0, 0}, 0.0f, 0.0f, 2.0f, 100.0f, {-2, 0, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        WriterParticle particle;
        particle.position = Vector3f(0.5f, -0.25f, -5.0f);
        particle.velocity = c.velocity;
        particle.age = c.age;
        // The angle plays no part.
        particle.rotation = 1.0f;
        BillboardJob writer({particle});
        writer.job.settings.renderMode = ParticleSystemRenderer::kStretchedBillboard;
        writer.job.settings.velocityScale = c.velocityScale;
        writer.job.settings.lengthScale = c.lengthScale;
        writer.job.settings.cameraVelocityScale = c.cameraVelocityScale;
        writer.job.frame.cameraVelocity = c.cameraVelocity;
        const std::vector<ParticleBillboardVertex> v = writer.Write();
        // Corners 0 and 3 hold the head, 1 and 2 the tail; the head is at the particle.
        ExpectCornerNear(particle.position, (v[0].position + v[3].position) * 0.5f, c.name, 1e-4f);
        // The length estimate is not refined: within a fraction of a percent.
        ExpectCornerNear(c.length, (v[1].position + v[2].position) * 0.5f - particle.position, c.name, 0.01f);
        EXPECT_NEAR(c.width, Magnitude(v[0].position - v[3].position), 1e-4f) << c.name;
        EXPECT_NEAR(c.width, Magnitude(v[1].position - v[2].position), 1e-4f) << c.name;
        for (const ParticleBillboardVertex& vertex : v)
            EXPECT_TRUE(std::isfinite(vertex.position.x + vertex.position.y + vertex.position.z)) << c.name;
        if (c.width > 0.0f && SqrMagnitude(c.length) > 0.0f)
        {
            EXPECT_NEAR(0.0f, Dot(v[0].position - v[3].position, c.length), 1e-4f) << c.name << ": across";
        }
    }
}

TEST(ParticleBillboardWriterTest, AStretchedTailLiesWhereTheBoundsPutIt)
{
    // Moving at (0, 0, 10) with velocity scale 0.5, length scale 2 and size 1: the measured bounds reach
    // 10 x (0.5 + 2 / 10) = 7 behind the particle, and so does the drawn tail.
    WriterParticle particle;
    particle.position = Vector3f(2, 0, -20);
    particle.velocity = Vector3f(0, 0, 10);
    BillboardJob writer({particle});
    writer.job.settings.renderMode = ParticleSystemRenderer::kStretchedBillboard;
    writer.job.settings.velocityScale = 0.5f;
    writer.job.settings.lengthScale = 2.0f;
    // With a pivot the full writer draws the same length; only the head moves along the velocity.
    for (const Vector3f pivot : {Vector3f(0, 0, 0), Vector3f(0, 0.5f, 0)})
    {
        writer.job.settings.pivot = pivot;
        const std::vector<ParticleBillboardVertex> v = writer.Write();
        const Vector3f head = (v[0].position + v[3].position) * 0.5f;
        const Vector3f tail = (v[1].position + v[2].position) * 0.5f;
        EXPECT_NEAR(-7.0f, tail.z - head.z, 0.02f);
        EXPECT_NEAR(-20.0f + 2.0f * pivot.y, head.z, 0.02f);
    }
    // A pivot across moves head and tail sideways by sizes.
    writer.job.settings.pivot = Vector3f(1.0f, 0, 0);
    const std::vector<ParticleBillboardVertex> v = writer.Write();
    EXPECT_NEAR(1.0f, Magnitude((v[0].position + v[3].position) * 0.5f - particle.position), 1e-3f);
}

TEST(ParticleBillboardWriterTest, FlipMirrorsTheCornerUVs)
{
    struct Case
    {
        float flipX, flipY;
        float u[4], v[4];
    };
    const Case cases[] = {
        {0.0f, 0.0f, {0, 1, 1, 0}, {1, 1, 0, 0}},
        {1.0f, 0.0f, {1, 0, 0, 1}, {1, 1, 0, 0}},
        {0.0f, 1.0f, {0, 1, 1, 0}, {0, 0, 1, 1}},
        {1.0f, 1.0f, {1, 0, 0, 1}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        WriterParticle particle;
        particle.seed = 12345;
        BillboardJob writer({particle});
        writer.job.settings.flip = Vector3f(c.flipX, c.flipY, 0);
        if (c.flipX != 0.0f || c.flipY != 0.0f)
            writer.job.frame.flags |= kFlagFlip;
        const std::vector<ParticleBillboardVertex> v = writer.Write();
        for (int corner = 0; corner < 4; ++corner)
        {
            EXPECT_EQ(c.u[corner], v[size_t(corner)].u) << c.flipX << "," << c.flipY << " corner " << corner;
            EXPECT_EQ(c.v[corner], v[size_t(corner)].v) << c.flipX << "," << c.flipY << " corner " << corner;
        }
    }
    // Half the particles flip at a chance of one half.
    int flipped = 0;
    for (uint32_t seed = 0; seed < 1000; ++seed)
    {
        int order[4];
        ComputeFlipCornerOrder(0.5f, 0.0f, seed * 2654435761u, order);
        flipped += order[0] == 1 ? 1 : 0;
    }
    EXPECT_NEAR(500, flipped, 60);
}

TEST(ParticleBillboardWriterTest, SheetFramesPickTheirTilesAndSpriteFramesStayInTheirTable)
{
    // Grid 4 x 2, frame value 5.5: row 1, column 1, u 0.25 to 0.5, v 0 to 0.5.
    {
        BillboardJob writer({WriterParticle()});
        UVModule& uv = writer.Modules().uv;
        uv.enabled = true;
        uv.tilesX = 4;
        uv.tilesY = 2;
        uv.frameOverTime.Reset(MinMaxCurveMode::Scalar, 5.5f / 8.0f);
        writer.job.frame.flags = 4u | 2u << kFlagTilesYShift | 1u << kFlagUVChannelShift | kFlagSheetUVs;
        writer.job.frame.frameCount = 8.0f;
        const std::vector<ParticleBillboardVertex> v = writer.Write();
        EXPECT_FLOAT_EQ(0.25f, v[0].u);
        EXPECT_FLOAT_EQ(0.5f, v[0].v);
        EXPECT_FLOAT_EQ(0.5f, v[2].u);
        EXPECT_FLOAT_EQ(0.0f, v[2].v);
    }
    // Two sprite frames: the left half of the texture at size 1, the right half twice as wide, pivot moved
    // right by a quarter of its scaled width.
    float frames[16] = {0, 0, 0.5f, 1, 0, 0, 1, 1, 0.5f, 0, 1, 1, 0.25f, 0, 2, 1};
    struct Case
    {
        float start;
        float u0, width, left;
    };
    const Case cases[] = {{0.25f, 0.0f, 1.0f, -0.5f}, {0.75f, 0.5f, 2.0f, -0.5f}};
    for (const Case& c : cases)
    {
        BillboardJob writer({WriterParticle()});
        UVModule& uv = writer.Modules().uv;
        uv.enabled = true;
        uv.mode = UVModule::kModeSprites;
        uv.frameOverTime.Reset(MinMaxCurveMode::Scalar, c.start);
        writer.job.frame.flags = 1u | 1u << kFlagTilesYShift | 1u << kFlagUVChannelShift | kFlagSheetUVs;
        writer.job.frame.frameCount = 2.0f;
        writer.job.spriteFrames = frames;
        writer.job.spriteFrameCount = 2;
        const std::vector<ParticleBillboardVertex> v = writer.Write();
        EXPECT_EQ(c.u0, v[0].u) << c.start;
        EXPECT_NEAR(c.width, v[1].position.x - v[0].position.x, 1e-6f) << c.start;
        EXPECT_NEAR(c.left, v[0].position.x, 1e-6f) << c.start;
        // A frame count past the table still reads its last entry.
        writer.job.frame.frameCount = 9.0f;
        EXPECT_EQ(0.5f, writer.Write()[0].u) << c.start;
    }
}

TEST(ParticleBillboardWriterTest, CameraRollIsTheTurnAboutTheForwardAxis)
{
    struct Case
    {
        const char* name;
        Quaternionf rotation;
        float roll;
    };
    const float h = 0.25f;
    const Case cases[] = {
        {"unrotated", Quaternionf(0, 0, 0, 1), 0.0f},
        {"turned +0.5 about z", Quaternionf(0, 0, std::sin(h), std::cos(h)), 0.5f},
        {"turned -0.5 about z", Quaternionf(0, 0, -std::sin(h), std::cos(h)), -0.5f},
        // Looking along -z the roll-free orientation is undefined: no roll rather than NaN.
        {"looking along -z", Quaternionf(0, 1, 0, 0), 0.0f},
        // Yaw alone is no roll.
        {"turned about y", Quaternionf(0, std::sin(0.4f), 0, std::cos(0.4f)), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.roll, ComputeCameraRoll(c.rotation), 1e-5f) << c.name;
}

TEST(ParticleBillboardWriterTest, GroupsOfFourFollowTheDrawingOrder)
{
    // Six particles along x, the last-born first; oldest in front draws the youngest first.
    std::vector<WriterParticle> particles(6);
    for (size_t i = 0; i < particles.size(); ++i)
    {
        particles[i].position = Vector3f(float(i), 0, -1);
        particles[i].age = 10.0f * float(i);
        particles[i].color = 0xFF000000u | uint32_t(i);
    }
    struct Case
    {
        uint16_t mode;
        uint32_t first, last;
    };
    // Older particles have less life left; equal lifetimes order by age.
    const Case cases[] = {{kSortNone, 0, 5}, {kSortOldestInFront, 0, 5}, {kSortYoungestInFront, 5, 0}};
    for (const Case& c : cases)
    {
        BillboardJob writer(particles);
        writer.job.settings.sortMode = c.mode;
        const std::vector<ParticleBillboardVertex> v = writer.Write();
        ASSERT_EQ(32u, v.size());
        EXPECT_EQ(0xFF000000u | c.first, v[0].color) << c.mode;
        EXPECT_EQ(0xFF000000u | c.last, v[20].color) << c.mode;
        EXPECT_NEAR(float(c.last), v[20].position.x + 0.5f, 1e-5f) << c.mode;
        if (c.mode != kSortNone)
        {
            // The spare entries repeat the last drawn particle.
            EXPECT_EQ(v[20].color, v[24].color) << c.mode;
            EXPECT_EQ(v[20].color, v[28].color) << c.mode;
        }
    }
    // By distance the farthest comes first; particles nearer than the near clip distance come last.
    particles[2].position.z = -9.0f;
    particles[4].position.z = 0.5f;
    BillboardJob writer(particles);
    writer.job.settings.sortMode = kSortByDistance;
    writer.job.frame.nearClip = 0.3f;
    const std::vector<ParticleBillboardVertex> v = writer.Write();
    EXPECT_EQ(0xFF000002u, v[0].color);
    EXPECT_EQ(0xFF000004u, v[20].color);
}

TEST(ParticleSortTest, TheSortRoutinesOrderByKeyBitsAndInsertionSortKeepsTies)
{
    std::vector<SortEntry> entries;
    uint32_t random = 7u;
    for (uint32_t i = 0; i < 500; ++i)
    {
        random = random * 1664525u + 1013904223u;
        entries.push_back(SortEntry{i, float(random >> 8) * 0.001f});
    }
    std::vector<SortEntry> descending = entries, ascending = entries;
    SortParticlesDescending(descending.data(), descending.data() + descending.size(), int64_t(descending.size()));
    SortParticlesAscending(ascending.data(), ascending.data() + ascending.size(), int64_t(ascending.size()));
    for (size_t i = 1; i < entries.size(); ++i)
    {
        EXPECT_GE(descending[i - 1].sortKey, descending[i].sortKey) << i;
        EXPECT_LE(ascending[i - 1].sortKey, ascending[i].sortKey) << i;
    }
    // No budget left: the heap sort still orders the range.
    std::vector<SortEntry> heap = entries;
    SortParticlesDescending(heap.data(), heap.data() + heap.size(), 0);
    for (size_t i = 1; i < heap.size(); ++i)
        EXPECT_GE(heap[i - 1].sortKey, heap[i].sortKey) << i;
    // Negative keys compare by their bits: the more negative (farther) first when descending.
    SortEntry negatives[3] = {{0, -1.0f}, {1, -5.0f}, {2, -2.0f}};
    SortParticlesDescending(negatives, negatives + 3, 3);
    EXPECT_EQ(1u, negatives[0].particleIndex);
    EXPECT_EQ(0u, negatives[2].particleIndex);
    // 31 equal keys go straight to insertion sort, which keeps their order.
    std::vector<SortEntry> ties(31);
    for (uint32_t i = 0; i < 31; ++i)
        ties[i] = SortEntry{i, 1.0f};
    SortParticlesDescending(ties.data(), ties.data() + ties.size(), 31);
    for (uint32_t i = 0; i < 31; ++i)
        EXPECT_EQ(i, ties[i].particleIndex);
}

TEST(ParticleRenderDataTest, ColoursConvertToLinearOnlyWhenTheFrameSaysSo)
{
    WriterParticle grey;
    grey.color = 0x80808080u;
    for (bool linear : {false, true})
    {
        BillboardJob writer({grey});
        if (linear)
            writer.job.frame.flags |= kFlagLinearColors;
        const uint32_t color = writer.Write()[0].color;
        // 128 decodes to 0.2158, 55 of 255; alpha stays.
        EXPECT_EQ(linear ? 0x80373737u : 0x80808080u, color) << linear;
    }
}

TEST(ParticleVertexStreamTest, StreamListsGiveTheirLayouts)
{
    struct Channel
    {
        int channel;
        uint8_t format, dimension, offset;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> streams;
        bool custom;
        uint16_t stride, streamDataSize;
        std::vector<Channel> channels;
    };
    const Case cases[] = {
        {"default billboard",
         {kStreamPosition, kStreamSizeX},
         false,
         36,
         8,
         {{kVertexChannelPosition, kVertexFormatFloat32, 3, 0},
          {kVertexChannelNormal, kVertexFormatFloat32, 3, 12},
          {kVertexChannelColor, kVertexFormatUNorm8, 4, 24},
          {kVertexChannelTexCoord0, kVertexFormatFloat32, 2, 28}}},
        {"custom data behind the UV",
         {kStreamPosition, kStreamColor, kStreamUV, kStreamCustom1X + 3},
         true,
         40,
         24,
         {{kVertexChannelPosition, kVertexFormatFloat32, 3, 0},
          {kVertexChannelColor, kVertexFormatUNorm8, 4, 12},
          {kVertexChannelTexCoord0, kVertexFormatFloat32, 4, 16},
          {kVertexChannelTexCoord1, kVertexFormatFloat32, 2, 32}}},
        {"centre and size share a channel",
         {kStreamPosition, kStreamCenter, kStreamSizeX},
         true,
         28,
         16,
         {{kVertexChannelPosition, kVertexFormatFloat32, 3, 0},
          {kVertexChannelTexCoord0, kVertexFormatFloat32, 4, 12}}},
    };
    for (const Case& c : cases)
    {
        ParticleVertexLayout layout;
        BuildVertexLayout(c.streams.data(), int(c.streams.size()), c.custom, layout);
        EXPECT_EQ(c.stride, layout.stride) << c.name;
        EXPECT_EQ(c.streamDataSize, layout.streamDataSize) << c.name;
        int valid = 0;
        for (const ChannelInfo& info : layout.channels.channels)
            valid += info.IsValid() ? 1 : 0;
        EXPECT_EQ(int(c.channels.size()), valid) << c.name;
        for (const Channel& expected : c.channels)
        {
            const ChannelInfo& info = layout.channels.channels[expected.channel];
            EXPECT_EQ(expected.format, info.format) << c.name << " channel " << expected.channel;
            EXPECT_EQ(expected.dimension, info.GetDimension()) << c.name << " channel " << expected.channel;
            EXPECT_EQ(expected.offset, info.offset) << c.name << " channel " << expected.channel;
        }
        EXPECT_NE(0u, layout.hash) << c.name;
    }
}

TEST(ParticleVertexStreamTest, AnUnknownStreamIsReportedAndLeftOut)
{
    LogCapture log;
    const uint8_t streams[] = {kStreamPosition, 50, kStreamColor};
    ParticleVertexLayout layout;
    BuildVertexLayout(streams, 3, true, layout);
    EXPECT_EQ(1, log.Count("Unexpected Particle System vertex stream (50)"));
    EXPECT_EQ(16, layout.stride);
    ParticleVertexLayout plain;
    const uint8_t known[] = {kStreamPosition, kStreamColor};
    BuildVertexLayout(known, 2, true, plain);
    EXPECT_NE(plain.hash, layout.hash) << "the hash names the list as stored";
    // The list ends at its terminator.
    const uint8_t ended[] = {kStreamPosition, kStreamEnd, kStreamColor};
    BuildVertexLayout(ended, 3, true, plain);
    EXPECT_EQ(12, plain.stride);
}

TEST(ParticleVertexStreamTest, StreamValuesFollowTheParticles)
{
    ParticleBuffer buffer(kMemParticles);
    buffer.SetCount(2);
    buffer.EnsureCustomData(0);
    for (size_t p = 0; p < 2; ++p)
    {
        buffer.startSize[0][p] = 0.5f + float(p);
        buffer.rotation[2][p] = 0.25f;
        buffer.agePercent[p] = p == 0 ? 0.0f : 40.0f;
        buffer.invStartLifetime[p] = 2.0f;
        buffer.randomSeed[p] = 1234u + uint32_t(p);
        for (int c = 0; c < 3; ++c)
        {
            buffer.velocity[c][p] = c == 0 ? 3.0f : 0.0f;
            buffer.animatedVelocity[c][p] = c == 1 ? 4.0f : 0.0f;
        }
        for (int c = 0; c < 4; ++c)
            buffer.customData[0][c][p] = float(c) + 10.0f * float(p);
    }
    const uint8_t streams[] = {kStreamSizeX,        kStreamNormalizedAge, kStreamSeedRandomX, kStreamAgeRandomX,
                               kStreamCustom1X + 3, kStreamSpeed,         kStreamUV};
    ParticleVertexLayout layout;
    BuildVertexLayout(streams, 7, true, layout);
    ASSERT_EQ(4 * (1 + 1 + 1 + 1 + 4 + 1 + 2), int(layout.streamDataSize));
    EXPECT_EQ(4 * 9, int(layout.uvSlot));
    // Record p for particle p, whatever the drawing order.
    std::vector<float> records(2 * layout.streamDataSize / 4, -1.0f);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    WriteParticleStreamData(layout, buffer, 2, nullptr, 1.0f, scale, reinterpret_cast<uint8_t*>(records.data()));
    const float* first = records.data();
    const float* second = records.data() + layout.streamDataSize / 4;
    EXPECT_EQ(0.5f, first[0]);
    EXPECT_EQ(0.0f, first[1]);
    EXPECT_EQ(1.5f, second[0]);
    EXPECT_FLOAT_EQ(0.4f, second[1]);
    // A newborn's age-random value is its seed-random value; an older particle's differs.
    EXPECT_EQ(first[2], first[3]);
    EXPECT_NE(second[2], second[3]);
    EXPECT_NE(first[2], second[2]);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(float(c) + 10.0f, second[4 + c]);
    // The speed of the world velocity: (3 + 0, 0 + 4) doubled.
    EXPECT_FLOAT_EQ(10.0f, second[8]);
    for (float value : {second[9], second[10]})
        EXPECT_EQ(0.0f, value) << "the corner's UV is the quad writer's";
}

TEST(ParticleVertexStreamTest, RotationStreamsOfFlatRotationReadOnlyTheAngleAboutZ)
{
    // Without 3D rotation the buffer has no x and y rotation or rotation-speed arrays.
    ParticleBuffer buffer(kMemParticles);
    buffer.SetCount(1);
    buffer.EnsureAngularVelocity();
    buffer.rotation[2][0] = 0.5f;
    buffer.angularVelocity[2][0] = 0.75f;
    const uint8_t streams[] = {kStreamRotation3D, kStreamRotationSpeed3D};
    ParticleVertexLayout layout;
    BuildVertexLayout(streams, 2, true, layout);
    float record[6] = {-1, -1, -1, -1, -1, -1};
    WriteParticleStreamData(layout, buffer, 1, nullptr, 1.0f, Matrix4x4f::identity,
                            reinterpret_cast<uint8_t*>(record));
    const float expected[6] = {0, 0, 0.5f, 0, 0, 0.75f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], record[i]) << i;
}

TEST(ParticleVertexStreamTest, CustomVerticesCarryTheRecordWithTheCornersSlots)
{
    WriterParticle particle;
    particle.position.x = 1.0f;
    particle.size = particle.sizeY = 7.5f;
    particle.color = 0x11223344u;
    BillboardJob writer({particle});
    const uint8_t streams[] = {kStreamPosition, kStreamColor, kStreamUV, kStreamCornerIndex, kStreamCenter,
                               kStreamSizeX};
    writer.job.settings.useCustomVertexStreams = true;
    BuildVertexLayout(streams, 6, true, writer.job.settings.layout);
    const uint32_t stride = writer.job.settings.layout.stride;
    ASSERT_EQ(16u + 4u * (2 + 1 + 3 + 1), stride);
    std::vector<uint8_t> bytes(4 * 4 * stride);
    GeometryJobData copy = writer.job;
    GenerateParticleGeometry(copy, bytes.data());
    static const float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
    for (int corner = 0; corner < 4; ++corner)
    {
        const uint8_t* vertex = bytes.data() + size_t(corner) * stride;
        float values[10];
        std::memcpy(values, vertex, 12);
        uint32_t color = 0;
        std::memcpy(&color, vertex + 12, 4);
        std::memcpy(values + 3, vertex + 16, 28);
        EXPECT_EQ(0x11223344u, color);
        EXPECT_EQ(kU[corner], values[3]) << corner;
        EXPECT_EQ(kV[corner], values[4]) << corner;
        EXPECT_EQ(float(corner), values[5]);
        EXPECT_EQ(1.0f, values[6]) << "the world centre";
        EXPECT_EQ(7.5f, values[9]) << "the record's own value";
    }
}
TEST(ParticleVertexStreamTest, AStoredListWithoutPositionStillLaysOutTheWrittenPosition)
{
    // Every writer writes a position first: a stored list without one gets it in front, so its vertices fit
    // the range the layout's stride reserves.
    const uint8_t streams[] = {kStreamColor, kStreamUV};
    ParticleVertexLayout layout;
    BuildVertexLayout(streams, 2, true, layout);
    EXPECT_EQ(kStreamPosition, layout.effective[0]);
    EXPECT_EQ(kStreamColor, layout.effective[1]);
    EXPECT_EQ(12u + 4u + 8u, layout.stride);
    WriterParticle particle;
    particle.color = 0x55667788u;
    BillboardJob writer({particle});
    writer.job.settings.useCustomVertexStreams = true;
    writer.job.settings.layout = layout;
    std::vector<uint8_t> bytes(4 * 4 * layout.stride + 1, 0xCD);
    GeometryJobData copy = writer.job;
    GenerateParticleGeometry(copy, bytes.data());
    EXPECT_EQ(0xCD, bytes.back()) << "nothing past the range";
    uint32_t color = 0;
    std::memcpy(&color, bytes.data() + layout.stride + 12, 4);
    EXPECT_EQ(0x55667788u, color);
}
} // namespace
