// Particles in packs of four against 2D colliders: the earliest touch with its normal and resolved position,
// the columns and particles that never collide, the push-out of a particle starting inside, the forces on
// dynamic bodies only while playing, and trigger tests that only ever set a column's flag.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/Interfaces/ParticleCollision2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace particlecollisions2d_test
{
// Runs particles, packed four to a pack, through the default physics scene's collision query and
// reads back the collision and force arrays it fills. A test places boxes with Box, adjusts the
// parameters, step and count held by the fixture, then calls Collide, which rebuilds the packs and
// empties both result arrays. The adjusted settings stay in force for later Collide calls in the
// same test, so each case has to set what it depends on. The trigger test bypasses Collide and
// writes its pack's words itself.
struct Particle
{
    // Both ends lie in the plane; Collide supplies the depth.
    float startX, startY, endX, endY, radius;
};

class ParticleCollisions2DTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // The newest object goes first, and all go before the base fixture is torn down. A test
        // that destroys one of these objects itself must also take it out of m_Objects, or it is
        // destroyed twice.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        EngineTest::TearDown();
    }
    // The default body type of -1 adds no Rigidbody2D, so the collider stands alone; zero and
    // above are taken as body types.
    BoxCollider2D& Box(const char* name, Vector3f position, Vector2f size, int bodyType = -1)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        go.QueryComponent<Transform>()->SetPosition(position);
        if (bodyType >= 0)
        {
            Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
            body.SetBodyType(bodyType);
            body.SetGravityScale(0);
        }
        BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
        box.SetSize(size);
        return box;
    }
    // The particles in packs, columns past them filled with indices at the count; every column's step 0.1 s.
    void Collide(const std::vector<Particle>& particles)
    {
        // Rounds up to whole packs: 2 particles give (2 + 3) / 4 = 1 pack, 5 give 2, none give 0.
        // Assigning fresh packs also drops the paths and radii of the previous call.
        m_Packs.assign((particles.size() + 3) / 4, ParticlePack2D{});
        // Runs over columns, not particles. With 2 particles the one pack gets indices 0 to 3, and
        // columns 2 and 3 keep a zero path and radius.
        for (size_t i = 0; i < m_Packs.size() * 4; ++i)
        {
            ParticlePack2D& pack = m_Packs[i / 4];
            const size_t c = i % 4;
            pack.index[c] = int32_t(i);
            // Equal depth at both ends keeps the motion in the plane.
            pack.startZ[c] = pack.endZ[c] = 0.5f;
            if (i < particles.size())
            {
                pack.startX[c] = particles[i].startX;
                pack.startY[c] = particles[i].startY;
                pack.endX[c] = particles[i].endX;
                pack.endY[c] = particles[i].endY;
                pack.radius[c] = particles[i].radius;
            }
        }
        ParticleCollision2DQuery query{};
        for (float& step : query.stepLength)
            step = m_Step;
        // The query only points at the fixture's packs and result arrays, so they must stay in
        // place until CollideParticles returns.
        query.packs = m_Packs.data();
        // A negative m_Count means the number of particles passed in; zero or more overrides it,
        // which lets a filled column lie past the count.
        query.particleCount = m_Count >= 0 ? m_Count : int32_t(particles.size());
        query.parameters = m_Parameters;
        m_Collisions.clear();
        m_Forces.clear();
        query.collisions = &m_Collisions;
        query.forces = &m_Forces;
        PhysicsManager2D& manager = *GetPhysicsManager2DPtr();
        manager.CollideParticles(manager.GetDefaultPhysicsScene(), query);
    }

    // Lives as long as the fixture object: made before SetUp runs and gone only after TearDown.
    physics2d_test::ProjectSettingsScope m_Settings;
    std::vector<GameObject*> m_Objects;
    std::vector<ParticlePack2D> m_Packs;
    // The values are matched to the struct's fields by position, so a change in the order of those
    // fields changes what is set here.
    ParticleCollisionParameters2D m_Parameters{0xffffffffu, 16, 0.0f, 1, 0, 0, 0};
    float m_Step = 0.1f;
    int32_t m_Count = -1;
    dynamic_array<ParticleCollision2D> m_Collisions{kMemTempAlloc};
    dynamic_array<ColliderForceRecord> m_Forces{kMemTempAlloc};
};

TEST_F(ParticleCollisions2DTest, AParticleMeetsAWallAtItsFaceAndSkipsWhatCannotCollide)
{
    // One unit wide around x 5, so its faces are at 4.5 and 5.5. The second particle's edge gets
    // only to 2 + 0.25 = 2.25.
    BoxCollider2D& wall = Box("wall", Vector3f(5, 0, 0), Vector2f(1, 10));
    const Particle across{0, 1, 10, 1, 0.25f};
    Collide({across, {0, 3, 2, 3, 0.25f}});
    // An assertion that ends the test here, because the next line reads element 0.
    ASSERT_EQ(1u, m_Collisions.size()) << "the short path stops before the wall";
    const ParticleCollision2D& hit = m_Collisions[0];
    EXPECT_EQ(0, hit.particleIndex);
    EXPECT_EQ(wall.GetInstanceID(), hit.collider);
    EXPECT_EQ(wall.GetInstanceID(), hit.body) << "a collider without a body stands for itself";
    EXPECT_NEAR(-1.0f, hit.normal.x, 1e-4f);
    EXPECT_NEAR(0.0f, hit.normal.y, 1e-4f);
    EXPECT_EQ(Vector3f(0, 1, 0.5f), hit.start);
    EXPECT_NEAR(1.0f, hit.direction.x, 1e-6f);
    // Its radius and the wall's skin before the face at x 4.5, at the start's depth.
    EXPECT_NEAR(4.25f, hit.resolved.x, 0.015f);
    EXPECT_NEAR(1.0f, hit.resolved.y, 1e-4f);
    EXPECT_EQ(0.5f, hit.resolved.z);
    EXPECT_TRUE(m_Forces.empty());

    // Each row spoils one condition of the crossing that has just been shown to hit and leaves the
    // others at their working values, so an empty result can be put down to that condition.
    const struct
    {
        const char* what;
        int32_t maxShapes;
        float radius;
        float step;
        int32_t count;
    } none[] = {
        {"no room for collision shapes", 0, 0.25f, 0.1f, -1},
        {"a radius of 0.0001", 16, 0.0001f, 0.1f, -1},
        {"a step too short", 16, 0.25f, 1e-7f, -1},
        {"a column past the particle count", 16, 0.25f, 0.1f, 1},
    };
    for (const auto& c : none)
    {
        // All three settings are written for each row, so nothing carries over from the row
        // before.
        m_Parameters.maxCollisionShapes = c.maxShapes;
        m_Step = c.step;
        m_Count = c.count;
        // With a count of 1 the crossing particle is the second, past the count.
        if (c.count == 1)
            Collide({{0, 3, 2, 3, 0.25f}, {0, 1, 10, 1, c.radius}});
        else
            Collide({{0, 1, 10, 1, c.radius}});
        EXPECT_TRUE(m_Collisions.empty()) << c.what;
    }
}

TEST_F(ParticleCollisions2DTest, AParticleStartingInsideIsPutOutAlongTheNormalByAtMostTheMaximumCorrection)
{
    // The thin wall spans x -0.5 to 0.5 and the thick one 15 to 25. The nearest face decides the
    // normal: 0.2 is closer to the right face, 19 is closer to the left one.
    Box("thin", Vector3f(0, 0, 0), Vector2f(1, 10));
    Box("thick", Vector3f(20, 0, 0), Vector2f(10, 10));
    // 0.3 inside the thin wall's right face, 4 inside the thick one's.
    Collide({{0.2f, 0, 0.3f, 0, 0.1f}, {19, 0, 19.1f, 0, 0.1f}});
    ASSERT_EQ(2u, m_Collisions.size());
    const ParticleCollision2D& thin = m_Collisions[0];
    // With a skin of 0.01 the separation is -0.41; (-0.41 + 0.005) * 0.2 = -0.081, a move of 0.081
    // along the normal, from 0.2 to 0.281.
    EXPECT_NEAR(1.0f, thin.normal.x, 1e-4f);
    // (separation + 0.005) * 0.2 with the separation -(0.3 + 0.1 + skin).
    EXPECT_NEAR(0.2f + 0.081f, thin.resolved.x, 0.003f);
    const ParticleCollision2D& thick = m_Collisions[1];
    EXPECT_NEAR(-1.0f, thick.normal.x, 1e-4f);
    // By the same sum the depth of 4 + 0.1 + 0.01 would give 4.105 * 0.2 = 0.821, so the limit of
    // 0.2 applies and the particle ends at 18.8.
    EXPECT_NEAR(19.0f - 0.2f, thick.resolved.x, 1e-4f) << "limited to the maximum linear correction";
}

TEST_F(ParticleCollisions2DTest, DynamicBodiesAreMetOnlyWhenAskedAndOnlyTheyArePushedWhilePlaying)
{
    // One box per row at y 0, 3 and 6, each crossed by the particle of the same row, so the order
    // of the hits tells which body was met.
    BoxCollider2D& dynamic = Box("dynamic", Vector3f(5, 0, 0), Vector2f(1, 1), kRigidbodyDynamic);
    BoxCollider2D& kinematic = Box("kinematic", Vector3f(5, 3, 0), Vector2f(1, 1), kRigidbodyKinematic);
    Box("static", Vector3f(5, 6, 0), Vector2f(1, 1), kRigidbodyStatic);
    const std::vector<Particle> three = {{0, 0, 10, 0, 0.1f}, {0, 3, 10, 3, 0.1f}, {0, 6, 10, 6, 0.1f}};
    m_Parameters.colliderForce = 2.0f;
    m_Parameters.collideWithDynamic = 0;
    Collide(three);
    ASSERT_EQ(2u, m_Collisions.size());
    // With the dynamic box skipped, the kinematic one in the second row comes first. Its collider
    // and body ids differ, unlike those of a collider without a body.
    EXPECT_EQ(kinematic.GetInstanceID(), m_Collisions[0].collider);
    EXPECT_EQ(kinematic.GetAttachedRigidbody(true)->GetInstanceID(), m_Collisions[0].body);
    EXPECT_TRUE(m_Forces.empty()) << "kinematic and static bodies take no push";

    m_Parameters.collideWithDynamic = 1;
    m_Parameters.multiplyForceBySize = 1;
    Collide(three);
    ASSERT_EQ(3u, m_Collisions.size());
    ASSERT_EQ(1u, m_Forces.size());
    Rigidbody2D& body = *dynamic.GetAttachedRigidbody(true);
    const ColliderForceRecord push = m_Forces[0];
    EXPECT_EQ(body.GetInstanceID(), push.bodyInstanceID);
    // The force of 2 is scaled by the particle's area, pi * 0.1 * 0.1, which gives about 0.0628
    // along the direction of travel.
    EXPECT_NEAR(2.0f * 3.14159265f * 0.01f, push.force.x, 1e-5f);
    EXPECT_NEAR(0.0f, push.force.y, 1e-6f);
    EXPECT_NEAR(4.5f, push.point.x, 0.015f) << "the particle's leading edge";

    // The push reaches only the dynamic body, and wakes it.
    body.GetBody()->SetAwake(false);
    ColliderForceRecord pushes[2] = {push, push};
    // The same push addressed to the kinematic body, so only the kind of body can account for the
    // different outcome.
    pushes[1].bodyInstanceID = kinematic.GetAttachedRigidbody(true)->GetInstanceID();
    GetPhysicsManager2DPtr()->ApplyParticleForces(pushes, 2);
    EXPECT_TRUE(body.GetBody()->IsAwake());
    EXPECT_NEAR(push.force.x, body.GetBody()->GetForce().x, 1e-6f);
    EXPECT_EQ(0.0f, kinematic.GetAttachedRigidbody(true)->GetBody()->GetForce().x);

    // The playing state is put back right after the query, before the checks, so it does not leak
    // into other tests.
    const bool playing = IsWorldPlaying();
    SetIsWorldPlaying(false);
    Collide(three);
    SetIsWorldPlaying(playing);
    EXPECT_EQ(3u, m_Collisions.size());
    EXPECT_TRUE(m_Forces.empty()) << "no push while the world is not playing";
}

TEST_F(ParticleCollisions2DTest, TriggerPacksMarkColumnsInsideOrCrossingAndNeverClearOne)
{
    // The box spans -1 to 1 on both axes, the trigger 9 to 11 in x.
    BoxCollider2D& box = Box("box", Vector3f(0, 0, 0), Vector2f(2, 2));
    BoxCollider2D& trigger = Box("trigger", Vector3f(10, 0, 0), Vector2f(2, 2));
    trigger.SetIsTrigger(true);
    ParticleTriggerPack2D pack;
    std::memset(&pack, 0, sizeof(pack));
    // Start x is at words 4 to 7, start y at 8 to 11, end x at 16 to 19 and end y at 20 to 23, one
    // word per column. memcpy stores the float's bits as they are, where an assignment could
    // convert the number.
    auto put = [&pack](int column, float ax, float ay, float bx, float by)
    {
        std::memcpy(&pack.words[4 + column], &ax, 4);
        std::memcpy(&pack.words[8 + column], &ay, 4);
        std::memcpy(&pack.words[16 + column], &bx, 4);
        std::memcpy(&pack.words[20 + column], &by, 4);
    };
    put(0, 0.5f, 0.5f, 0.6f, 0.5f);  // inside
    // Both ends are outside the box, so only a test of the whole path can mark this column.
    put(1, -3, 0, 3, 0);              // crossing
    put(2, 5, 5, 6, 6);               // away, already marked
    put(3, 10, 0, 10.2f, 0);          // inside the trigger only
    // Set beforehand on a column that touches neither collider: if it is still 1 afterwards, the
    // call does not reset flags it has no hit for.
    pack.Flag(2) = 1;
    Collider2D* colliders[2] = {&box, &trigger};
    GetPhysicsManager2DPtr()->TestParticleTriggers(&pack, 1, colliders, 2);
    EXPECT_EQ(1u, pack.Flag(0));
    EXPECT_EQ(1u, pack.Flag(1));
    EXPECT_EQ(1u, pack.Flag(2));
    EXPECT_EQ(0u, pack.Flag(3)) << "trigger colliders are not tested";
}
} // namespace particlecollisions2d_test
