#pragma once
// Small scenes of the 2D world tests: boxes, grounds and a test owner with the rigid body's mass fields.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2StepTasks.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"

#include "Runtime/Jobs/Internal/JobQueue.h"

#include <box2d/b2_polygon_shape.h>

namespace zorva2d
{
struct TestBodyOwner final : b2BodyOwner
{
    float mass = 1.0f;
    bool autoMass = false;
    bool hasInertia = false;
    float inertia = 0.0f;
    bool hasCentre = false;
    b2Vec2 centre = b2Vec2(0.0f, 0.0f);
    int massChanges = 0;

    float GetMass() const override { return mass; }
    void SetMassFromBody(float m) override { mass = m; }
    bool UsesAutoMass() const override { return autoMass; }
    bool HasExplicitInertia() const override { return hasInertia; }
    float GetExplicitInertia() const override { return inertia; }
    bool HasExplicitCenterOfMass() const override { return hasCentre; }
    b2Vec2 GetExplicitCenterOfMass() const override { return centre; }
    void OnMassDataChanged(b2Body*) override { ++massChanges; }
};

inline b2Body* AddBody(b2World& world, b2BodyType type, b2Vec2 position, bool awake = true,
                       b2BodyOwner* owner = nullptr)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.awake = awake;
    def.userData = owner;
    return world.CreateBody(&def);
}

inline b2Fixture* AddShape(b2Body* body, const b2Shape& shape, float density = 1.0f, bool sensor = false)
{
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.isSensor = sensor;
    def.friction = 0.6f;
    return body->CreateFixture(&def);
}

inline b2Fixture* AddBox(b2Body* body, float halfWidth, float halfHeight, float density = 1.0f, bool sensor = false)
{
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight);
    return AddShape(body, box, density, sensor);
}

inline b2Body* AddBoxBody(b2World& world, b2BodyType type, b2Vec2 position, float halfSize, bool awake = true)
{
    b2Body* body = AddBody(world, type, position, awake);
    AddBox(body, halfSize, halfSize);
    return body;
}

// Two bullets mirrored about the x axis, half a metre before a static wall, with their two contacts made.
inline void AddMirroredBulletsBeforeAWall(b2World& world, b2Body* bullets[2])
{
    b2Body* wall = AddBody(world, b2_staticBody, b2Vec2(10.0f, 0.0f));
    AddBox(wall, 0.1f, 5.0f);
    for (int side = 0; side < 2; ++side)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.bullet = true;
        def.position = b2Vec2(9.5f, side == 0 ? 1.0f : -1.0f);
        bullets[side] = world.CreateBody(&def);
        AddBox(bullets[side], 0.25f, 0.25f);
    }
    world.Step(0.0f, 8, 3);
}

// Counts listener calls; a contact callback can try a structural call.
struct RecordingListener : b2ContactListener
{
    int begins = 0, ends = 0, preSolves = 0, postSolves = 0;
    b2World* world = nullptr;
    b2Body* createdInCallback = reinterpret_cast<b2Body*>(1);
    void BeginContact(b2Contact*) override
    {
        ++begins;
        if (world)
        {
            b2BodyDef def;
            createdInCallback = world->CreateBody(&def);
        }
    }
    void EndContact(b2Contact*) override { ++ends; }
    void PreSolve(b2Contact*, const b2Manifold*) override { ++preSolves; }
    void PostSolve(b2Contact*, const b2ContactImpulse*) override { ++postSolves; }
};

// Replaces the global job queue by one of that many workers; none for 0.
// Tasks of several ranges go to the workers however short they ran before: the tests' scenes are small, and
// the step would run all of them on the stepping thread.
inline void UseTestJobQueue(int workers)
{
    if (GetJobQueue() != nullptr)
        JobQueue::DestroyGlobal();
    if (workers > 0)
        JobQueue::CreateGlobal("Job", "Worker", workers);
    SetStepTaskRunHereBar2D(0);
}

// The queue and the step's job options as they were before the test.
inline void ResetStepJobs()
{
    UseTestJobQueue(0);
    SetStepTaskRunHereBar2D(JobQueue::kWorthWakingNanoseconds);
    SetWorldTuning2D(WorldTuning2D());
}

inline void ExpectDenseBodyArrays(const b2World& world)
{
    for (size_t i = 0; i < world.m_nonStaticBodies.size(); ++i)
    {
        EXPECT_EQ(world.m_nonStaticBodies[i]->GetArrayIndex(), int32(i));
        EXPECT_NE(world.m_nonStaticBodies[i]->GetType(), b2_staticBody);
    }
    for (size_t i = 0; i < world.m_staticBodies.size(); ++i)
    {
        EXPECT_EQ(world.m_staticBodies[i]->GetArrayIndex(), int32(i));
        EXPECT_EQ(world.m_staticBodies[i]->GetType(), b2_staticBody);
    }
    EXPECT_EQ(int32(world.m_nonStaticBodies.size() + world.m_staticBodies.size()), world.GetBodyCount());
}
} // namespace zorva2d
