// The billboard writer on known particles: size limits by view depth, dead particles, rotation about the quad
// normal, pivot, shadow offset, flipped corner UVs and the camera roll that quads held against roll add; the
// vertex layouts of stream lists and the per-particle stream values.

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// One particle at the origin of a View-aligned frame with the world axes; limits off unless given.
struct WriterParticle
{
    float position[3] = {0, 0, 0};
    float size = 1.0f;
    float sizeY = 1.0f;
    float rotation = 0.0f;
    float age = 0.0f;
    uint32_t color = 0xFFFFFFFFu;
    uint32_t seed = 1;
};

ParticleGeometry::BillboardInput WriterInput(WriterParticle& particle)
{
    ParticleGeometry::BillboardInput input;
    std::memset(static_cast<void*>(&input), 0, sizeof(input));
    input.frame.right = Vector3f(1, 0, 0);
    input.frame.up = Vector3f(0, 1, 0);
    input.frame.normal = Vector3f(0, 0, 1);
    input.frame.viewForward = Vector3f(0, 0, 1);
    input.frame.cameraUp = Vector3f(0, 1, 0);
    input.simulationToWorld.SetIdentity();
    input.limits.orthoMax = -1.0f;
    input.count = 1;
    input.tilesX = input.tilesY = 1;
    input.positions = particle.position;
    input.sizes = &particle.size;
    input.sizesY = &particle.sizeY;
    input.rotations = &particle.rotation;
    input.ages = &particle.age;
    input.colors = &particle.color;
    return input;
}

std::vector<ParticleBillboardVertex> Write(const ParticleGeometry::BillboardInput& input)
{
    std::vector<ParticleBillboardVertex> vertices(size_t(input.count) * 4);
    ParticleGeometry::WriteBillboards(vertices.data(), input);
    return vertices;
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(expected[axis], actual[axis], 1e-5f) << what << " axis " << axis;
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
        ParticleGeometry::BillboardInput input = WriterInput(particle);
        input.limits.orthoMin = c.minSize;
        input.limits.orthoMax = c.maxSize;
        const std::vector<ParticleBillboardVertex> v = Write(input);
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
    const ParticleGeometry::SizeLimits limits =
        ParticleGeometry::ComputeSizeLimits(0.1f, 0.5f, 1.0f, identity, identity, 20.0f, 10.0f, false);
    for (float distance : {1.0f, 5.0f})
    {
        WriterParticle particle;
        particle.position[2] = -distance;
        particle.size = particle.sizeY = 0.01f;
        ParticleGeometry::BillboardInput input = WriterInput(particle);
        input.limits = limits;
        const std::vector<ParticleBillboardVertex> v = Write(input);
        EXPECT_NEAR(0.2f * distance, v[1].position.x - v[0].position.x, 1e-5f) << distance;
    }
    // An emitter scale of 2 halves the limits; a far plane of 0 has no maximum and no minimum.
    const ParticleGeometry::SizeLimits scaled =
        ParticleGeometry::ComputeSizeLimits(0.1f, 0.5f, 2.0f, identity, identity, 20.0f, 10.0f, false);
    EXPECT_FLOAT_EQ(limits.perspMin * 0.5f, scaled.perspMin);
    const ParticleGeometry::SizeLimits none =
        ParticleGeometry::ComputeSizeLimits(0.1f, 0.5f, 1.0f, identity, identity, 0.0f, 0.0f, false);
    EXPECT_EQ(0.0f, none.perspMin);
    EXPECT_EQ(0.0f, none.perspMax);
    EXPECT_EQ(-1.0f, none.orthoMax);
    // Orthographic limits are fractions of the view width, whatever the depth.
    const ParticleGeometry::SizeLimits ortho =
        ParticleGeometry::ComputeSizeLimits(0.1f, 0.5f, 1.0f, identity, identity, 4.0f, 10.0f, true);
    EXPECT_FLOAT_EQ(0.4f, ortho.orthoMin);
    EXPECT_FLOAT_EQ(2.0f, ortho.orthoMax);
    EXPECT_EQ(0.0f, ortho.perspMax);
}

TEST(ParticleBillboardWriterTest, DeadParticlesKeepOnlyTheirPivotOffset)
{
    WriterParticle particle;
    particle.size = 2.0f;
    particle.sizeY = 2.0f;
    particle.age = 100.0f;
    ParticleGeometry::BillboardInput input = WriterInput(particle);
    input.pivot = Vector3f(0.5f, -0.25f, 1.0f);
    for (const ParticleBillboardVertex& vertex : Write(input))
        ExpectNear(Vector3f(1.0f, -0.5f, 2.0f), vertex.position, "dead corner");
    // Alive, the pivot moves the quad by whole sizes.
    particle.age = 50.0f;
    const std::vector<ParticleBillboardVertex> v = Write(input);
    ExpectNear(Vector3f(0.0f, 0.5f, 2.0f), v[0].position, "left top");
    ExpectNear(Vector3f(2.0f, -1.5f, 2.0f), v[2].position, "right bottom");
    // A pivot of squared length 1e-5 or less is none.
    input.pivot = Vector3f(0.003f, 0, 0);
    ExpectNear(Vector3f(-1.0f, 1.0f, 0.0f), Write(input)[0].position, "tiny pivot");
}

TEST(ParticleBillboardWriterTest, RotationShadowOffsetAndWorldPlacement)
{
    WriterParticle particle;
    particle.rotation = float(M_PI) * 0.5f;
    ParticleGeometry::BillboardInput input = WriterInput(particle);
    // A quarter turn: the right axis becomes -up and the up axis becomes right.
    std::vector<ParticleBillboardVertex> v = Write(input);
    ExpectNear(Vector3f(0.5f, 0.5f, 0.0f), v[0].position, "left top turned");
    ExpectNear(Vector3f(-0.5f, 0.5f, 0.0f), v[3].position, "left bottom turned");
    // Shadow bias 0.5 at size 2 moves every corner by viewForward x 1, then the system places it in the world.
    particle.rotation = 0.0f;
    particle.size = particle.sizeY = 2.0f;
    input.shadowBias = 0.5f;
    input.simulationToWorld.SetTranslate(Vector3f(10, 0, 0));
    v = Write(input);
    ExpectNear(Vector3f(9.0f, 1.0f, 1.0f), v[0].position, "biased, placed");
    ExpectNear(Vector3f(0, 0, 1), v[0].normal, "normal");
}

TEST(ParticleBillboardWriterTest, FacingQuadsTurnTowardsTheCamera)
{
    // The camera looks along +z from z = -5 (view +z points back at it); the particle sits on its axis.
    WriterParticle particle;
    ParticleGeometry::BillboardInput input = WriterInput(particle);
    input.frame.kind = 1;
    input.frame.cameraPosition = Vector3f(0, 0, -5);
    const std::vector<ParticleBillboardVertex> v = Write(input);
    ExpectNear(Vector3f(-0.5f, 0.5f, 0.0f), v[0].position, "left top");
    ExpectNear(Vector3f(0, 0, -1), v[0].normal, "normal towards the camera");
    // A particle at the camera position stays finite.
    input.frame.cameraPosition = Vector3f(0, 0, 0);
    for (const ParticleBillboardVertex& vertex : Write(input))
        EXPECT_TRUE(std::isfinite(vertex.position.x + vertex.position.y + vertex.position.z));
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
        ParticleGeometry::BillboardInput input = WriterInput(particle);
        input.seeds = &particle.seed;
        input.flipX = c.flipX;
        input.flipY = c.flipY;
        const std::vector<ParticleBillboardVertex> v = Write(input);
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
        ParticleGeometry::ComputeFlipCornerOrder(0.5f, 0.0f, seed * 2654435761u, order);
        flipped += order[0] == 1 ? 1 : 0;
    }
    EXPECT_NEAR(500, flipped, 60);
}

TEST(ParticleBillboardWriterTest, SpriteFramesStayInTheirTable)
{
    // Two frames: the left half of the texture at size 1, the right half twice as wide, pivot moved right.
    const float frames[16] = {0, 0, 0.5f, 1, 0, 0, 1, 1, 0.5f, 0, 1, 1, 0.25f, 0, 2, 1};
    struct Case
    {
        float frame;
        float u0, width;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{0.25f, 0.0f, 1.0f}, {0.75f, 0.5f, 2.0f}, {1.0f, 0.5f, 2.0f}, {nan, 0.0f, 1.0f}};
    for (const Case& c : cases)
    {
        WriterParticle particle;
        ParticleGeometry::BillboardInput input = WriterInput(particle);
        float frame = c.frame;
        input.frames = &frame;
        input.spriteFrames = frames;
        input.spriteFrameCount = 2;
        const std::vector<ParticleBillboardVertex> v = Write(input);
        EXPECT_EQ(c.u0, v[0].u) << c.frame;
        EXPECT_NEAR(c.width, v[1].position.x - v[0].position.x, 1e-6f) << c.frame;
    }
    // The second frame's pivot offset moves the quad by a quarter of its scaled width.
    WriterParticle particle;
    ParticleGeometry::BillboardInput input = WriterInput(particle);
    float frame = 0.75f;
    input.frames = &frame;
    input.spriteFrames = frames;
    input.spriteFrameCount = 2;
    EXPECT_NEAR(-0.5f, Write(input)[0].position.x, 1e-6f);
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
        EXPECT_NEAR(c.roll, ParticleGeometry::ComputeCameraRoll(c.rotation), 1e-5f) << c.name;
}

TEST(ParticleVertexStreamTest, StreamListsGiveTheirLayouts)
{
    using namespace ParticleGeometry;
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
    using namespace ParticleGeometry;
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
    using namespace ParticleGeometry;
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
    // Drawn far one first: the records follow the drawing order.
    const uint32_t order[2] = {1, 0};
    std::vector<float> records(2 * layout.streamDataSize / 4, -1.0f);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    WriteParticleStreamData(layout, buffer, order, 2, nullptr, 1.0f, scale, reinterpret_cast<uint8_t*>(records.data()));
    const float* first = records.data();
    const float* second = records.data() + layout.streamDataSize / 4;
    EXPECT_EQ(1.5f, first[0]);
    EXPECT_FLOAT_EQ(0.4f, first[1]);
    EXPECT_EQ(0.5f, second[0]);
    EXPECT_EQ(0.0f, second[1]);
    // A newborn's age-random value is its seed-random value; an older particle's differs.
    EXPECT_EQ(second[2], second[3]);
    EXPECT_NE(first[2], first[3]);
    EXPECT_NE(first[2], second[2]);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(float(c) + 10.0f, first[4 + c]);
    // The speed of the world velocity: (3 + 0, 0 + 4) doubled.
    EXPECT_FLOAT_EQ(10.0f, first[8]);
    for (float value : {first[9], first[10]})
        EXPECT_EQ(0.0f, value) << "the corner's UV is the quad writer's";
}

TEST(ParticleVertexStreamTest, RotationStreamsOfFlatRotationReadOnlyTheAngleAboutZ)
{
    // Without 3D rotation the buffer has no x and y rotation or rotation-speed arrays.
    using namespace ParticleGeometry;
    ParticleBuffer buffer(kMemParticles);
    buffer.SetCount(1);
    buffer.EnsureAngularVelocity();
    buffer.rotation[2][0] = 0.5f;
    buffer.angularVelocity[2][0] = 0.75f;
    const uint8_t streams[] = {kStreamRotation3D, kStreamRotationSpeed3D};
    ParticleVertexLayout layout;
    BuildVertexLayout(streams, 2, true, layout);
    const uint32_t order[1] = {0};
    float record[6] = {-1, -1, -1, -1, -1, -1};
    WriteParticleStreamData(layout, buffer, order, 1, nullptr, 1.0f, Matrix4x4f::identity,
                            reinterpret_cast<uint8_t*>(record));
    const float expected[6] = {0, 0, 0.5f, 0, 0, 0.75f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], record[i]) << i;
}

TEST(ParticleVertexStreamTest, CustomVerticesCarryTheRecordWithTheCornersSlots)
{
    using namespace ParticleGeometry;
    WriterParticle particle;
    particle.position[0] = 1.0f;
    particle.color = 0x11223344u;
    {
        ParticleGeometry::BillboardInput input = WriterInput(particle);
        const uint8_t streams[] = {kStreamPosition,    kStreamColor,  kStreamUV,
                                   kStreamCornerIndex, kStreamCenter, kStreamSizeX};
        input.custom = true;
        BuildVertexLayout(streams, 6, true, input.layout);
        ASSERT_EQ(16 + 4 * (2 + 1 + 3 + 1), int(input.layout.stride));
        float record[7] = {0, 0, 0, 0, 0, 0, 7.5f};
        input.records = reinterpret_cast<uint8_t*>(record);
        std::vector<uint8_t> bytes(4 * input.layout.stride);
        WriteBillboards(bytes.data(), input);
        static const float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
        for (int corner = 0; corner < 4; ++corner)
        {
            const uint8_t* vertex = bytes.data() + size_t(corner) * input.layout.stride;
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
}
} // namespace
