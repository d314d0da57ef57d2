#include "Modules/ParticleSystem/Modules/ShapeEmitters.h"
#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Modules/ParticleSystem/Tests/ShapeTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstring>
#include <vector>

namespace
{
using particletest::StoredField;
using particletest::StoredRecord;

std::unique_ptr<ShapeModule> ReadShape(StoredRecord stored)
{
    auto shape = std::make_unique<ShapeModule>(kMemParticles);
    particletest::ReadStored(stored, *shape, "ShapeModule");
    return shape;
}

TEST(ShapeModuleDataTest, OlderStoredFormsReadAsTheirShapes)
{
    {
        const auto sp = ReadShape({3, {{"type", StoredField::kInt, 0}, {"radius", StoredField::kFloat, 0.0f},
                                             {"arc", StoredField::kFloat, 500.0f}}});
        const ShapeModule& s = *sp;
        EXPECT_FLOAT_EQ(0.0001f, s.radius.value);
        EXPECT_FLOAT_EQ(360.0f, s.arc.value);
        EXPECT_EQ(kMultiModeRandom, s.arc.mode);
    }
    {
        const auto sp = ReadShape({4, {{"type", StoredField::kInt, 1}}});
        const ShapeModule& s = *sp;
        EXPECT_EQ(kShapeSphere, s.type);
        EXPECT_EQ(0.0f, s.radiusThickness);
        EXPECT_EQ(360.0f, s.arc.value);
    }
    {
        const auto sp = ReadShape({4, {{"type", StoredField::kInt, 6}, {"m_MeshScale", StoredField::kFloat, 2}}});
        const ShapeModule& s = *sp;
        EXPECT_EQ(Vector3f(2.0f, 2.0f, 2.0f), s.scale);
        const auto boxp = ReadShape({4, {{"type", StoredField::kInt, 5}, {"boxY", StoredField::kFloat, 3}}});
        const ShapeModule& box = *boxp;
        EXPECT_EQ(Vector3f(1.0f, 3.0f, 1.0f), box.scale);
    }
    {
        const auto sp = ReadShape({2, {{"type", StoredField::kInt, 4},
                                             {"randomDirectionAmount", StoredField::kFloat, 0.25f},
                                             {"randomDirection", StoredField::kBool, 1}}});
        const ShapeModule& s = *sp;
        EXPECT_EQ(1.0f, s.randomDirectionAmount);
    }
    {
        const auto sp = ReadShape({6, {{"type", StoredField::kInt, 21}, {"placementMode", StoredField::kInt, -1},
                                             {"m_TextureUVChannel", StoredField::kInt, 9}}});
        const ShapeModule& s = *sp;
        EXPECT_EQ(kShapeSpriteRenderer, s.type);
        EXPECT_EQ(0, s.placementMode);
        EXPECT_EQ(7, s.textureUVChannel);
    }
    {
        // The rectangle-only form: no type, its scale, texture channel and threshold.
        const auto sp = ReadShape({1, {{"enabled", StoredField::kBool, 1},
                                             {"m_Scale", StoredField::kVector2, 600.0f, 1300.0f},
                                             {"m_TextureClipChannel", StoredField::kInt, 1},
                                             {"m_TextureClipThreshold", StoredField::kFloat, 0.25f}}});
        const ShapeModule& s = *sp;
        EXPECT_EQ(kShapeRectangle, s.type);
        EXPECT_TRUE(s.enabled);
        EXPECT_EQ(1, s.textureClipChannel);
        EXPECT_FLOAT_EQ(0.25f, s.textureClipThreshold);
    }
}

TEST(ShapeModuleDataTest, MeshSpawnHasNoValueNodeAndResetKeepsReferences)
{
    ShapeModule shape(kMemParticles);
    const TypeTree tree = transfertest::BuildTree(shape, "ShapeModule");
    EXPECT_TRUE(TypeTreeFindByPath(tree.Root(), "m_MeshSpawn.value").IsNull());
    EXPECT_FALSE(TypeTreeFindByPath(tree.Root(), "m_MeshSpawn.spread").IsNull());
    EXPECT_FALSE(TypeTreeFindByPath(tree.Root(), "radius.value").IsNull());
    EXPECT_FALSE(TypeTreeFindByPath(tree.Root(), "arc.value").IsNull());

    shape.texture = PPtr<Texture2D>::FromInstanceID(42);
    shape.type = kShapeBox;
    shape.Reset();
    EXPECT_EQ(42, shape.texture.GetInstanceID());
    EXPECT_EQ(kShapeCone, shape.type);
    EXPECT_TRUE(shape.enabled);
}

TEST(ShapeModuleDataTest, PhasesAdvanceBySpeedTimesStep)
{
    ShapeModule shape(kMemParticles);
    ParticleSystemReadOnlyState settings(kMemParticles);
    ParticleSystemState state(kMemParticles);
    shape.radius.speed.Reset(MinMaxCurveMode::Scalar, 2.0f);
    shape.UpdatePhases(settings, state, 0.25f);
    EXPECT_FLOAT_EQ(0.5f, shape.GetRadiusPhase());
    EXPECT_EQ(0.0f, shape.GetPreviousRadiusPhase());
}

TEST(ShapeModeTest, ParameterModesWalkTheirRange)
{
    const float turn = 2.0f * 3.14159265f;
    // Random with a spread of a quarter gives only quarter turns.
    for (float u : {0.0f, 0.2f, 0.3f, 0.6f, 0.99f})
    {
        const float a = ShapeEmitters::SampleRandomMode(u, turn, turn * 0.25f) / turn * 360.0f;
        EXPECT_NEAR(0.0f, std::fmod(a + 0.001f, 90.0f), 0.01f) << u;
    }
    EXPECT_NEAR(360.0f, ShapeEmitters::SampleRandomMode(1.0f, turn, turn * 0.25f) / turn * 360.0f, 0.01f);
    const float half = turn / 2.0f;
    const float phase[2] = {0.75f, 0.75f};
    EXPECT_NEAR(half * (0.5f - 0.000001f), ShapeEmitters::SamplePingPong(half, 0.0f, turn, phase, 0.0f), 1e-5f);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(90.0f * float(k), ShapeEmitters::SampleEvenSpread(360.0f, 0.0f, float(k), 4.0f), 1e-4f);
        EXPECT_NEAR(60.0f * float(k), ShapeEmitters::SampleEvenSpread(180.0f, 0.0f, float(k), 3.0f), 1e-4f);
    }
    // A range of 0 walks to 0 instead of dividing by it.
    const float walked[2] = {0.3f, 0.1f};
    EXPECT_EQ(0.0f, ShapeEmitters::SampleLoop(0.0f, 0.0f, turn, walked, 0.5f));
    EXPECT_EQ(0.0f, ShapeEmitters::SamplePingPong(0.0f, 0.0f, turn, walked, 0.5f));
}

class ShapeEmitTest : public ::testing::Test, public particletest::ShapeBench
{
};

TEST_F(ShapeEmitTest, GeometricShapesPlaceParticlesWithinTheirShape)
{
    shape.radius.value = 2.0f;
    shape.type = kShapeSphere;
    shape.radiusThickness = 0.0f;
    EmitBatch(64);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR(2.0f, Magnitude(Position(i)), 2e-3f) << i;
    shape.type = kShapeHemisphere;
    shape.radiusThickness = 1.0f;
    EmitBatch(64);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_GE(Position(i).z, 0.0f);
    shape.radiusThickness = 0.5f;
    for (auto [type, inner] : {std::pair{kShapeCircle, 1.0f}, std::pair{kShapeCone, 1.414f}})
    {
        shape.type = type;
        EmitBatch(128);
        float lo = 10.0f, hi = 0.0f;
        for (size_t i = 0; i < 128; ++i)
        {
            lo = std::min(lo, Magnitude(Position(i)));
            hi = std::max(hi, Magnitude(Position(i)));
        }
        EXPECT_GE(lo, inner - 2e-3f) << type;
        EXPECT_LE(hi, 2.0f + 2e-3f) << type;
        EXPECT_LT(lo, inner + 0.2f) << type;
    }
    shape.type = kShapeBox;
    shape.scale = Vector3f(2.0f, 4.0f, 6.0f);
    EmitBatch(256);
    Vector3f lo(9, 9, 9), hi(-9, -9, -9);
    for (size_t i = 0; i < 256; ++i)
        for (int a = 0; a < 3; ++a)
        {
            lo[a] = std::min(lo[a], Position(i)[a]);
            hi[a] = std::max(hi[a], Position(i)[a]);
        }
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_GE(lo[a], -shape.scale[a] / 2 - 1e-5f);
        EXPECT_LT(lo[a], -shape.scale[a] / 2 * 0.9f);
        EXPECT_LE(hi[a], shape.scale[a] / 2 + 1e-5f);
        EXPECT_GT(hi[a], shape.scale[a] / 2 * 0.9f);
    }
    // Box edges: two coordinates on a face each.
    shape.type = kShapeBoxEdge;
    shape.scale = Vector3f(1.0f, 1.0f, 1.0f);
    EmitBatch(64);
    for (size_t i = 0; i < 64; ++i)
    {
        int onFace = 0;
        for (int a = 0; a < 3; ++a)
            onFace += std::fabs(std::fabs(Position(i)[a]) - 0.5f) < 1e-6f ? 1 : 0;
        EXPECT_GE(onFace, 2) << i;
    }
}

TEST_F(ShapeEmitTest, AnEvenlySpreadLinePlacesItsBatchAtEqualSteps)
{
    shape.type = kShapeLine;
    shape.radius.value = 2.0f;
    shape.radius.mode = kMultiModeEvenSpread;
    EmitBatch(5);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(-2.0f + float(i), Position(i).x, 1e-5f);
        EXPECT_NEAR(1.0f, Velocity(i).y, 1e-6f);
    }
}

TEST_F(ShapeEmitTest, TheShapeRotationAndAmountsTurnTheDirection)
{
    shape.type = kShapeBox;
    shape.scale = Vector3f(0.0f, 0.0f, 0.0f);
    for (auto [rotation, expected] : {std::pair{Vector3f(0, 90, 0), Vector3f(1, 0, 0)},
                                      std::pair{Vector3f(90, 0, 0), Vector3f(0, -1, 0)},
                                      std::pair{Vector3f(0, 0, 0), Vector3f(0, 0, 1)}})
    {
        shape.rotation = rotation;
        shape.scale = Vector3f(1.0f, 1.0f, 1.0f);
        EmitBatch(4);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(expected[a], Velocity(0)[a], 1e-4f);
    }
    // A spherical amount of 1 points away from the centre.
    shape.rotation = Vector3f(0, 0, 0);
    shape.type = kShapeSphere;
    shape.sphericalDirectionAmount = 1.0f;
    shape.randomDirectionAmount = 0.0f;
    EmitBatch(16);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(1.0f, Dot(Normalize(Position(i)), Velocity(i)), 1e-3f);
    // A random direction amount of 0 draws nothing: two systems emit alike.
    shape.sphericalDirectionAmount = 0.0f;
    const RandomGenerator4 before = shape.GetRandom();
    shape.type = kShapeRectangle;
    EmitBatch(4);
    RandomGenerator4 expected = before;
    float skip[4];
    expected.GetFloat(skip);
    expected.GetFloat(skip);
    EXPECT_EQ(0, std::memcmp(&expected, &shape.GetRandom(), sizeof expected)) << "two steps per rectangle group";
}

TEST(ShapeSamplerTest, ThresholdAndColourMultiply)
{
    const uint32_t pixels[2] = {0x7F808080u, 0x80808080u};
    ShapeTextureSampler sampler;
    sampler.pixels = pixels;
    sampler.width = 2;
    sampler.height = 1;
    sampler.clipThreshold = int32_t(0.5f * 256.0f);
    const float u[4] = {0.0f, 0.9f, 0.0f, 0.9f}, v[4] = {0, 0, 0, 0};
    uint32_t out[4];
    sampler.Fetch4(u, v, out);
    EXPECT_EQ(0u, out[0] >> 24) << "127 clips at 0.5";
    EXPECT_EQ(0x80u, out[1] >> 24) << "128 stays";
    sampler.clipThreshold = 0;
    sampler.Fetch4(u, v, out);
    EXPECT_EQ(0x7Fu, out[0] >> 24);

    ParticleBuffer buffer(kMemParticles);
    buffer.SetCount(4);
    for (size_t i = 0; i < 4; ++i)
    {
        buffer.color.data()[i] = i < 2 ? 0xFFFFFFFFu : 0x80808080u;
        buffer.agePercent.data()[i] = 0.0f;
    }
    const float right[4] = {0.9f, 0.9f, 0.9f, 0.9f};
    sampler.Apply4(buffer, 0, right, v);
    EXPECT_EQ(0x80808080u, buffer.color[0]);
    EXPECT_EQ(0x40404040u, buffer.color[2]);
}

TEST(ShapeBoundsTest, SphereAndConeBoxes)
{
    ShapeModule shape(kMemParticles);
    shape.type = kShapeSphere;
    shape.radius.value = 2.0f;
    shape.position = Vector3f(1.0f, 0.0f, 0.0f);
    float box[6] = {};
    float travel[2] = {0.0f, 3.0f};
    shape.CalculateBounds(box, Vector3f(1, 1, 1), travel);
    const float sphere[6] = {-4, -5, -5, 6, 5, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(sphere[i], box[i], 1e-4f) << i;
    shape.type = kShapeCone;
    shape.angle = 0.0f;
    shape.radius.value = 1.0f;
    shape.position = Vector3f(0, 0, 0);
    float cone[6] = {};
    float far[2] = {0.0f, 10.0f};
    shape.CalculateBounds(cone, Vector3f(1, 1, 1), far);
    const float expected[6] = {-1, -1, 0, 1, 1, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(expected[i], cone[i], 1e-4f) << i;
}
} // namespace

namespace
{
TEST_F(ShapeEmitTest, AligningAddsTheTurnOfTheStartDirectionToTheRotation)
{
    // A line starts its particles straight up.
    shape.type = kShapeLine;
    shape.radius.value = 1.0f;
    shape.alignToDirection = true;
    buffer.SetCount(4);
    buffer.Ensure3DRotation();
    for (bool threeAxes : {true, false})
    {
        buffer.has3DRotation = true;
        for (size_t i = 0; i < 4; ++i)
            buffer.rotation[0].data()[i] = buffer.rotation[1].data()[i] = 0.25f;
        // The batch's slots start at rotation 0; without three rotation axes nothing is written to them.
        buffer.has3DRotation = threeAxes;
        EmitBatch(4);
        const float expected = threeAxes ? -1.5707964f : 0.25f;
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(1.0f, Velocity(i).y, 1e-5f) << i;
            EXPECT_NEAR(expected, buffer.rotation[0][i], 1e-5f) << threeAxes << " " << i;
            EXPECT_NEAR(expected, buffer.rotation[1][i], 1e-5f) << threeAxes << " " << i;
        }
    }
    buffer.has3DRotation = true;
}

TEST_F(ShapeEmitTest, ARandomDirectionAmountOfZeroDrawsNothingOnAnyShape)
{
    // The sequence is one stream: an amount above 0 takes exactly the two draws per group of a unit sphere
    // direction more, in whatever order, and 0 takes none.
    ParticleSystemReadOnlyState settings(kMemParticles);
    settings.randomSeed = 1234;
    const int32_t types[] = {kShapeSphere,     kShapeHemisphere, kShapeCone, kShapeConeVolume,
                             kShapeCircle,     kShapeDonut,      kShapeLine, kShapeBox,
                             kShapeBoxShell,   kShapeBoxEdge,    kShapeRectangle};
    shape.radius.value = 1.0f;
    shape.donutRadius = 0.2f;
    for (int32_t type : types)
    {
        shape.type = type;
        RandomGenerator4 ends[2];
        for (int run = 0; run < 2; ++run)
        {
            shape.randomDirectionAmount = run == 0 ? 0.0f : 0.5f;
            shape.Restart(settings);
            EmitBatch(10);
            ends[run] = shape.GetRandom();
        }
        float skip[4];
        for (int group = 0; group < 3; ++group)
        {
            ends[0].GetFloat(skip);
            ends[0].GetFloat(skip);
        }
        EXPECT_EQ(0, std::memcmp(&ends[0], &ends[1], sizeof ends[0])) << "type " << type;
    }
}

TEST_F(ShapeEmitTest, AnArcOfZeroWalkedInALoopPlacesFiniteParticles)
{
    for (int32_t type : {int32_t(kShapeCircle), int32_t(kShapeCone), int32_t(kShapeDonut), int32_t(kShapeSphere)})
        for (int32_t mode : {int32_t(kMultiModeLoop), int32_t(kMultiModePingPong)})
        {
            shape.type = type;
            shape.radius.value = 2.0f;
            shape.donutRadius = 0.2f;
            shape.arc.value = 0.0f;
            shape.arc.mode = mode;
            shape.arc.speed.Reset(MinMaxCurveMode::Scalar, 1.0f);
            ParticleSystemReadOnlyState settings(kMemParticles);
            shape.UpdatePhases(settings, state, 0.25f);
            EmitBatch(9);
            for (size_t i = 0; i < 9; ++i)
                for (int a = 0; a < 3; ++a)
                {
                    EXPECT_TRUE(std::isfinite(Position(i)[a])) << type << " mode " << mode << " particle " << i;
                    EXPECT_TRUE(std::isfinite(Velocity(i)[a])) << type << " mode " << mode << " particle " << i;
                }
        }
}
} // namespace
