/*
 * Builds the same pseudo-random scene twice in separate worlds, steps both equally long and
 * requires the final poses to match bit for bit. Small differences in an early step tend to grow
 * through later collisions, so comparing only the end covers the whole run.
 */
#include "External/Box2D/Box2D/Jobs/Tests/World2DTestScenes.h"

#include "External/Box2D/Box2D/Jobs/b2CapsuleShape.h"

#include <box2d/b2_circle_shape.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zorva2d
{
namespace
{
// 200 bodies of mixed shapes and types, some bullets, on a ground box; fixed seed.
std::vector<float> StepMixedScene()
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, -1.0f));
    AddBox(ground, 30.0f, 1.0f);
    uint32_t seed = 12345u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1) and
        // never rounds up to 1. For example, 8388608 / 16777216 gives 0.5.
        return float(seed >> 8) / float(1u << 24);
    };
    std::vector<b2Body*> bodies;
    for (int i = 0; i < 200; ++i)
    {
        b2BodyDef def;
        def.type = i % 17 == 0 ? b2_kinematicBody : b2_dynamicBody;
        def.bullet = i % 11 == 0;
        def.position = b2Vec2(-15.0f + 30.0f * next(), 1.0f + 20.0f * next());
        def.angle = next() * 3.0f;
        // A kinematic body draws one number more than a dynamic one, so changing a body's type
        // also changes the layout of the bodies after it.
        def.linearVelocity = def.type == b2_kinematicBody ? b2Vec2(next() - 0.5f, 0.0f) : b2Vec2(0.0f, 0.0f);
        b2Body* body = world.CreateBody(&def);
        switch (i % 3)
        {
        case 0: AddBox(body, 0.2f + 0.3f * next(), 0.2f + 0.3f * next()); break;
        case 1: {
            b2CircleShape circle;
            circle.m_radius = 0.2f + 0.3f * next();
            AddShape(body, circle);
            break;
        }
        default: {
            b2CapsuleShape capsule;
            capsule.Set(b2Vec2(-0.3f, 0.0f), b2Vec2(0.3f, 0.0f), 0.2f);
            AddShape(body, capsule);
            break;
        }
        }
        bodies.push_back(body);
    }
    for (int step = 0; step < 600; ++step)
        world.Step(0.02f, 8, 3);
    // The world owns the bodies and dies with this function, so the poses are copied out as plain
    // floats.
    std::vector<float> poses;
    for (b2Body* b : bodies)
    {
        poses.push_back(b->GetPosition().x);
        poses.push_back(b->GetPosition().y);
        poses.push_back(b->GetAngle());
    }
    return poses;
}
} // namespace

TEST(World2DDeterminism, MixedSceneStepsToBitIdenticalPoses)
{
    const std::vector<float> first = StepMixedScene();
    const std::vector<float> second = StepMixedScene();
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different. The size
    // check above keeps the read within both arrays.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}
} // namespace zorva2d
