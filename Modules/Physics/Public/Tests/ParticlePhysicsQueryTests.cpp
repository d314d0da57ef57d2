// The ray interface's particle questions on real colliders: where a swept particle touches a box and what it
// names, the nearest of several and one it starts in, the filters by layer, shape limit and dynamic bodies, the push on a body while the world plays, and
// trigger tests of resting, passing and distant particles.

#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysXRaycast.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Runtime/Interfaces/ParticleCollision2D.h"

#include <gtest/gtest.h>

#include <cstring>

namespace particlephysicsquerytest
{
using physicstest::PhysicsTest;

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

class ParticlePhysicsQueryTest : public PhysicsTest
{
protected:
    BoxCollider& BoxAt(const Vector3f& position, bool withBody = false)
    {
        Manager();
        GameObject& go = MakeObject("Box");
        go.QueryComponent<Transform>()->SetPosition(position);
        if (withBody)
            AddComponent<Rigidbody>(go).SetUseGravity(false);
        return AddComponent<BoxCollider>(go);
    }
    // One particle dropping from y = 1 to y = -0.2 over 0.1 s, radius 0.5, in the other columns nothing valid.
    struct Drop
    {
        ParticlePack2D pack;
        ParticleCollision2DQuery query;
        dynamic_array<ParticleCollision2D> hits{kMemTempAlloc};
        dynamic_array<ColliderForceRecord, 4> forces{kMemTempAlloc};

        Drop()
        {
            std::memset(&pack, 0, sizeof(pack));
            for (int c = 0; c < 4; ++c)
                pack.index[c] = c == 0 ? 0 : 1;
            pack.startY[0] = 1.0f;
            pack.endY[0] = -0.2f;
            pack.radius[0] = 0.5f;
            for (float& step : query.stepLength)
                step = 0.1f;
            query.packs = &pack;
            query.particleCount = 1;
            query.parameters = ParticleCollisionParameters2D{kAllLayers, 256, 0.0f, 1, 0, 0, 0};
            query.collisions = &hits;
            query.forces = &forces;
        }
    };
    void Run(Drop& drop)
    {
        Manager().SyncTransforms();
        m_Raycast.QueryParticleCollisions(GetPhysicsStatics().defaultHandle, drop.query);
    }

    PhysXRaycast m_Raycast;
};

TEST_F(ParticlePhysicsQueryTest, ASweptParticleStopsWhereItsSphereMeetsTheBoxAndNamesIt)
{
    BoxCollider& box = BoxAt(Vector3f(0.0f, -1.0f, 0.0f));
    Drop drop;
    Run(drop);
    ASSERT_EQ(1u, drop.hits.size());
    const ParticleCollision2D& hit = drop.hits[0];
    EXPECT_EQ(0, hit.particleIndex);
    EXPECT_NEAR(1.0f, hit.normal.y, 1e-3f);
    EXPECT_NEAR(-1.0f, hit.direction.y, 1e-6f);
    EXPECT_EQ(1.0f, hit.start.y);
    // The box's top is at -0.5: the particle's centre stops half its size above it.
    EXPECT_NEAR(0.0f, hit.resolved.y, 2e-3f);
    EXPECT_EQ(box.GetInstanceID(), hit.collider);
    EXPECT_EQ(box.GetInstanceID(), hit.body);
    EXPECT_TRUE(drop.forces.empty());
}

TEST_F(ParticlePhysicsQueryTest, TheNearestColliderOnThePathIsHitAndOneTheParticleStartsInPushesItOut)
{
    BoxCollider& near = BoxAt(Vector3f(0.0f, -1.0f, 0.0f));
    BoxAt(Vector3f(0.0f, -3.0f, 0.0f));
    Drop through;
    through.pack.endY[0] = -4.0f;
    Run(through);
    ASSERT_EQ(1u, through.hits.size());
    EXPECT_EQ(near.GetInstanceID(), through.hits[0].collider);
    EXPECT_NEAR(0.0f, through.hits[0].resolved.y, 2e-3f);

    // Starting 0.3 under the near box's top, the swept sphere (0.4245) is 0.7245 deep in it: the particle is put
    // that much and its back-off (0.0755) out along the way out, and the event's normal points back in.
    Drop inside;
    inside.pack.startY[0] = -0.8f;
    inside.pack.endY[0] = -1.2f;
    Run(inside);
    ASSERT_EQ(1u, inside.hits.size());
    EXPECT_EQ(near.GetInstanceID(), inside.hits[0].collider);
    EXPECT_NEAR(0.0f, inside.hits[0].resolved.y, 5e-3f);
    EXPECT_NEAR(-1.0f, inside.hits[0].normal.y, 1e-3f);
}

TEST_F(ParticlePhysicsQueryTest, LayersTheShapeLimitAndDynamicBodiesFilterTheColliders)
{
    struct Case
    {
        const char* name;
        bool body;
        uint32_t mask;
        int32_t maxShapes;
        bool dynamic;
        bool hits;
    };
    const Case cases[] = {{"another layer", false, ~1u, 256, true, false},
                          {"no shapes", false, kAllLayers, 0, true, false},
                          {"a body, static only", true, kAllLayers, 256, false, false},
                          {"a body, dynamic too", true, kAllLayers, 256, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoxAt(Vector3f(0.0f, -1.0f, 0.0f), c.body);
        Drop drop;
        drop.query.parameters.layerMask = c.mask;
        drop.query.parameters.maxCollisionShapes = c.maxShapes;
        drop.query.parameters.collideWithDynamic = c.dynamic;
        Run(drop);
        EXPECT_EQ(c.hits ? 1u : 0u, drop.hits.size());
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        m_Objects.clear();
    }
}

TEST_F(ParticlePhysicsQueryTest, AHitBodyIsPushedOnlyWhileTheWorldPlays)
{
    BoxCollider& box = BoxAt(Vector3f(0.0f, -1.0f, 0.0f), true);
    const int32_t body = box.GetGameObject().QueryComponent<Rigidbody>()->GetInstanceID();
    for (bool playing : {false, true})
    {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        SetIsWorldPlaying(playing);
        Drop drop;
        drop.query.parameters.colliderForce = 3.0f;
        Run(drop);
        ASSERT_EQ(1u, drop.hits.size());
        EXPECT_EQ(body, drop.hits[0].body);
        ASSERT_EQ(playing ? 1u : 0u, drop.forces.size());
        if (playing)
        {
            EXPECT_EQ(body, drop.forces[0].bodyInstanceID);
            EXPECT_NEAR(-3.0f, drop.forces[0].force.y, 1e-5f);
        }
    }
    SetIsWorldPlaying(false);
}

TEST_F(ParticlePhysicsQueryTest, TriggerTestsMarkRestingAndPassingParticlesAndClearDistantOnes)
{
    Manager();
    GameObject& go = MakeObject("Trigger");
    SphereCollider& sphere = AddComponent<SphereCollider>(go);
    Manager().SyncTransforms();
    // Columns: resting inside, passing through, far away, near but beside.
    const float ax[4] = {0.1f, -5.0f, 40.0f, 0.0f}, bx[4] = {0.1f, 5.0f, 40.0f, 0.0f};
    const float ay[4] = {0.0f, 0.0f, 0.0f, 2.0f};
    ParticleTriggerPack2D pack;
    std::memset(&pack, 0, sizeof(pack));
    auto put = [&](int at, float value) { std::memcpy(&pack.words[at], &value, sizeof(value)); };
    for (int c = 0; c < 4; ++c)
    {
        put(4 + c, ax[c]);
        put(8 + c, ay[c]);
        put(16 + c, bx[c]);
        put(20 + c, ay[c]);
        put(28 + c, 0.1f);
        pack.Flag(c) = 7;
    }
    Collider* listed[] = {&sphere};
    m_Raycast.TestParticleTriggers(&pack, 1, listed, 1);
    EXPECT_EQ(1u, pack.Flag(0));
    EXPECT_EQ(1u, pack.Flag(1));
    EXPECT_EQ(0u, pack.Flag(2));
    EXPECT_EQ(0u, pack.Flag(3));

    // A collider on an inactive game object leaves nothing to test: the flags stay.
    go.Deactivate(0);
    for (int c = 0; c < 4; ++c)
        pack.Flag(c) = 7;
    m_Raycast.TestParticleTriggers(&pack, 1, listed, 1);
    EXPECT_EQ(7u, pack.Flag(0));
}
} // namespace particlephysicsquerytest
