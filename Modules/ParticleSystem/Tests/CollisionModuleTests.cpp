// The collision module: plane hits and the first plane that counts, the reflection by bounce and dampen, lives
// lost and speeds that kill, sub-emitters and events of particles alive when they hit, world hits through the
// test physics with their bodies, pushes and messages, stored data, and the query budget with its cache.

#include "Modules/ParticleSystem/Tests/ParticleCollisionSupport.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/StoredLayout.h"
#include "Tests/Support/TestParticlePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace particlecollisiontest
{
// This registers the listener's type in its own namespace, ahead of the tests below, which attach
// it by type with AddComponent.
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ParticleMessageListener, 916051, kTypeNoFlags,
                                      &ParticleMessageListener::InitializeClass, nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(ParticleMessageListener)
} // namespace particlecollisiontest

namespace collisionmoduletest
{
using particlecollisiontest::ParticleCollisionTest;
using particlecollisiontest::ParticleMessageListener;
using testphysics::TestShape;

constexpr float kNear = 1e-4f;
// This is π/2 radians. Turned about z by this angle, a plane's up axis (0, 1, 0) becomes (-1, 0,
// 0), which is how Planes makes its wall face -x.
const float kHalfTurn = 1.5707964f;

void ExpectNear(const Vector3f& want, const Vector3f& got)
{
    EXPECT_NEAR(want.x, got.x, kNear);
    EXPECT_NEAR(want.y, got.y, kNear);
    EXPECT_NEAR(want.z, got.z, kNear);
}

// Both helpers return the live module inside the system, so a test sets the remaining fields
// straight on it. They have to run before Job, because the job is built from the module as it
// stands at that moment. What a helper does not set stays at the module's defaults, and the
// expected values here rely on those: a hit reflects in full, with no dampening and no life lost.
class CollisionModuleTest : public ParticleCollisionTest
{
protected:
    // The floor (up through the origin) in slot 0, and a wall facing -x through x = 1 in slot 1.
    CollisionModule& Planes(ParticleSystem& system, bool wall = true)
    {
        CollisionModule& module = system.GetModules().collision;
        module.enabled = true;
        module.planes[0] = &PlaneAt(Vector3f(0.0f, 0.0f, 0.0f));
        if (wall)
            module.planes[1] = &PlaneAt(Vector3f(1.0f, 0.0f, 0.0f), EulerToQuaternion(Vector3f(0.0f, 0.0f, kHalfTurn)));
        return module;
    }
    // Quality 0 is the high setting, where every particle is queried. 1 is medium, fed by a shared
    // budget and a cache, and 2 is low, which queries on some frames only.
    CollisionModule& World(ParticleSystem& system, int quality = 0)
    {
        CollisionModule& module = system.GetModules().collision;
        module.enabled = true;
        module.type = CollisionModule::kWorld;
        module.quality = quality;
        return module;
    }
};

// The three particles separate two rules: a plane counts only if the velocity has a part going
// into it, and of those that count the lowest slot wins. Particle 0 moves parallel to the floor,
// so slot 0 is passed over although the particle overlaps it. Particle 1 qualifies for both
// planes, and (1, 1, 0) shows that the floor alone acted, since the wall would have given (-1, -1,
// 0).
TEST_F(CollisionModuleTest, PlanesAreTriedInSlotOrderAndOnlyAMotionTowardsThemHits)
{
    ParticleSystem& system = Particles(3);
    Planes(system);
    // Along the floor inside its radius, towards the wall: the wall turns it back.
    Place(system, 0, Vector3f(0.7f, 0.2f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
    // Touching both, moving into both: the floor counts.
    Place(system, 1, Vector3f(0.7f, 0.2f, 0.0f), Vector3f(1.0f, -1.0f, 0.0f));
    // Resting on the floor.
    Place(system, 2, Vector3f(-3.0f, 0.5f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    auto job = Job(system, 0.1f);
    size_t count = 0;
    const CollisionPlane* planes = CollisionModule::GetPlanes(*job, count);
    // The later lines index both planes, so a wrong count has to stop the test here. The unset
    // slots add nothing to the count.
    ASSERT_EQ(2u, count);
    ExpectNear(Vector3f(0.0f, 1.0f, 0.0f), planes[0].normal);
    ExpectNear(Vector3f(-1.0f, 0.0f, 0.0f), planes[1].normal);
    // The distance is the term that makes normal · point + distance zero on the plane: at x = 1
    // that is -1 + 1 = 0.
    EXPECT_NEAR(1.0f, planes[1].distance, kNear);
    Step(system, *job, 0.1f);
    ExpectNear(Vector3f(-1.0f, 0.0f, 0.0f), Velocity(system, 0));
    // The contact height is 0.5, the height at which particle 2 rests. Particle 1 was 0.3 below it
    // at 0.2, so it ends 0.3 above it, at 0.8.
    ExpectNear(Vector3f(1.0f, 1.0f, 0.0f), Velocity(system, 1));
    // Mirrored about where its surface touches the floor.
    EXPECT_NEAR(0.8f, Position(system, 1).y, kNear);
    ExpectNear(Vector3f(0.0f, 0.0f, 0.0f), Velocity(system, 2));
    ExpectNear(Vector3f(-3.0f, 0.5f, 0.0f), Position(system, 2));
}

// The order of the two factors matters. Bounce scales the reflected normal part alone, then dampen
// takes its share of the whole vector, sliding part included. For bounce 0.5 and dampen 0.5, (1,
// -2, 0) first becomes (1, 1, 0) and then (0.5, 0.5, 0). With bounce 0 the particle slides on
// along the floor at (1, 0, 0).
TEST_F(CollisionModuleTest, BounceKeepsAShareOfTheNormalPartAndDampenOfTheWhole)
{
    struct Case
    {
        float bounce, dampen;
        Vector3f want;
    };
    const Case cases[] = {{1.0f, 0.0f, Vector3f(1.0f, 2.0f, 0.0f)},
                          {0.0f, 0.0f, Vector3f(1.0f, 0.0f, 0.0f)},
                          {1.0f, 1.0f, Vector3f(0.0f, 0.0f, 0.0f)},
                          {0.5f, 0.5f, Vector3f(0.5f, 0.5f, 0.0f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bounce " << c.bounce << " dampen " << c.dampen);
        ParticleSystem& system = Particles(1);
        CollisionModule& module = Planes(system, false);
        module.bounce.Reset(MinMaxCurveMode::Scalar, c.bounce);
        module.dampen.Reset(MinMaxCurveMode::Scalar, c.dampen);
        Place(system, 0, Vector3f(0.0f, 0.2f, 0.0f), Vector3f(1.0f, -2.0f, 0.0f));
        auto job = Job(system, 0.1f);
        Step(system, *job, 0.1f);
        ExpectNear(c.want, Velocity(system, 0));
        // Each case builds its own system and plane, so they are removed here before the next case
        // begins.
        DestroyGameObjects();
    }
}

// Particle 0 is alive when it hits and dies of that hit, while particle 1 is past the end of its
// life before the step. Both are reflected and both end at kDeadAge, so velocity and age cannot
// tell them apart. The sub-emitter's count and the event list do: each shows one entry, from
// particle 0.
TEST_F(CollisionModuleTest, AHitThatEndsALifeStillFiresAndRecordsButADeadParticleOnlyBounces)
{
    ParticleSystem& system = Particles(2);
    CollisionModule& module = Planes(system, false);
    // The loss is a share of the whole life, so 0.3 adds 30 points of age: particle 0 goes from 80
    // to 110, past the end at 100.
    module.energyLossOnCollision.Reset(MinMaxCurveMode::Scalar, 0.3f);
    module.collisionMessages = true;
    ParticleSystem& sub = OneParticleSub();
    ParticleBuffer& buffer = system.GetParticles();
    Place(system, 0, Vector3f(0.0f, 0.2f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    Place(system, 1, Vector3f(5.0f, 0.2f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    buffer.agePercent[0] = 80.0f;
    buffer.agePercent[1] = 101.0f;
    auto job = Job(system, 0.1f);
    // The sub-emitter is tied to this job, so it has to be set after Job and before Step.
    FireInto(*job, kSubEmitterCollision, sub);
    Step(system, *job, 0.1f);
    EXPECT_EQ(ParticleBuffer::kDeadAge, buffer.agePercent[0]);
    EXPECT_EQ(ParticleBuffer::kDeadAge, buffer.agePercent[1]);
    ExpectNear(Vector3f(0.0f, 1.0f, 0.0f), Velocity(system, 0));
    ExpectNear(Vector3f(0.0f, 1.0f, 0.0f), Velocity(system, 1));
    EXPECT_EQ(1u, sub.GetParticleCount());
    ASSERT_EQ(1u, buffer.collisionEvents.size());
    const ParticleCollisionEvent& event = buffer.collisionEvents[0];
    // The event keeps the velocity from before the bounce, (0, -1, 0), while the particle itself
    // already moves at (0, 1, 0).
    ExpectNear(Vector3f(0.0f, -1.0f, 0.0f), event.velocity);
    ExpectNear(Vector3f(0.0f, 1.0f, 0.0f), event.normal);
    // A plane has no separate physics body, so its own ID fills both fields.
    EXPECT_EQ(module.planes[0].GetInstanceID(), event.colliderInstanceID);
    EXPECT_EQ(module.planes[0].GetInstanceID(), event.bodyInstanceID);
}

// Both comparisons are strict: with limits 2 and 3, speed 1 is below and 4 is above, so both die,
// while exactly 2 and exactly 3 live on. These values are exact in float, so the limit cases do
// not hang on rounding. The default reflection keeps the speed, so the speed in the table is also
// the speed after the hit.
TEST_F(CollisionModuleTest, HitsOutsideTheSpeedRangeKillAndTheLimitsThemselvesSpare)
{
    ParticleSystem& system = Particles(4);
    CollisionModule& module = Planes(system, false);
    module.minKillSpeed = 2.0f;
    module.maxKillSpeed = 3.0f;
    const float speeds[] = {1.0f, 2.0f, 3.0f, 4.0f};
    const bool dies[] = {true, false, false, true};
    for (size_t i = 0; i < 4; ++i)
        Place(system, i, Vector3f(float(i) * 3.0f, 0.2f, 0.0f), Vector3f(0.0f, -speeds[i], 0.0f));
    auto job = Job(system, 0.1f);
    Step(system, *job, 0.1f);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(dies[i] ? ParticleBuffer::kDeadAge : 0.0f, system.GetParticles().agePercent[i]) << "speed "
                                                                                                   << speeds[i];
}

TEST_F(CollisionModuleTest, WorldHitsNameTheirBodyOrTheColliderAndQueueTheBodysPush)
{
    testphysics::TestPhysicsWorld world;
    // The raycast object refers to the world, so it is declared after it and destroyed before it.
    testphysics::TestRaycast raycast(world);
    world.shapes.push_back(TestShape::Sphere(Vector3f(0.0f, -1.0f, 0.0f), 0.5f, 11));
    // The last two numbers are the collider's ID and its body's ID. The first sphere gives no
    // body, and the test turns on that difference.
    world.shapes.push_back(TestShape::Sphere(Vector3f(10.0f, -1.0f, 0.0f), 0.5f, 12, 21));
    ParticleSystem& system = Particles(2);
    CollisionModule& module = World(system);
    module.collisionMessages = true;
    module.colliderForce = 2.0f;
    // With the angle factor off, the push has the plain size of colliderForce.
    module.multiplyColliderForceByCollisionAngle = false;
    // Particle 0 hits the sphere whose body ID is the larger one, so unsorted events would come
    // out in the opposite order to the one expected below.
    Place(system, 0, Vector3f(10.0f, -0.2f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f));
    Place(system, 1, Vector3f(0.0f, -0.2f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f));
    auto job = Job(system, 0.1f);
    Step(system, *job, 0.1f);
    // Both particles travel in a single query, and at high quality that query includes dynamic
    // colliders.
    ASSERT_EQ(1u, world.queries.size());
    EXPECT_TRUE(world.queries[0].collideWithDynamic);
    const auto& events = system.GetParticles().collisionEvents;
    ASSERT_EQ(2u, events.size());
    // Sorted by body.
    EXPECT_EQ(11, events[0].colliderInstanceID);
    // Without a body the collider's ID stands in for it, so this event sorts under 11, ahead of
    // 21.
    EXPECT_EQ(11, events[0].bodyInstanceID);
    EXPECT_EQ(12, events[1].colliderInstanceID);
    EXPECT_EQ(21, events[1].bodyInstanceID);
    const auto& pushes = system.GetState().colliderForces;
    // There are two hits but one push: the sphere without a body has nothing to receive a force.
    ASSERT_EQ(1u, pushes.size());
    EXPECT_EQ(21, pushes[0].bodyInstanceID);
    // The size is colliderForce, 2, pointing down into the sphere. Multiplying by the particle's
    // speed, also 2, would have given 4.
    ExpectNear(Vector3f(0.0f, -2.0f, 0.0f), pushes[0].force);
}

// Particles 0 and 1 both hit A and particle 2 hits B, which makes three events but two colliders.
// Each listener on a collider therefore hears once from the system, and the system's own listener
// hears once for A and once for B. The second pass, with messages off, expects no calls and no
// recorded events either.
TEST_F(CollisionModuleTest, CollisionMessagesReachBothSidesOncePerColliderEachUpdate)
{
    for (bool messages : {true, false})
    {
        SCOPED_TRACE(messages ? "messages on" : "messages off");
        testphysics::TestPhysicsWorld world;
        testphysics::TestRaycast raycast(world);
        GameObject& a = NewGameObject("A");
        GameObject& b = NewGameObject("B");
        m_GameObjects.push_back(&a);
        m_GameObjects.push_back(&b);
        ParticleMessageListener& onA = AddComponent<ParticleMessageListener>(a);
        ParticleMessageListener& onB = AddComponent<ParticleMessageListener>(b);
        // The shape carries the listener component's ID as its collider ID, so that a hit can be
        // traced back to the component and its game object.
        world.shapes.push_back(TestShape::Sphere(Vector3f(0.0f, -1.0f, 0.0f), 0.5f, onA.GetInstanceID()));
        world.shapes.push_back(TestShape::Sphere(Vector3f(1.0f, 0.0f, 5.0f), 0.5f, onB.GetInstanceID()));
        ParticleSystem& system = Particles(3);
        ParticleMessageListener& self = AddComponent<ParticleMessageListener>(system.GetGameObject());
        World(system).collisionMessages = messages;
        Place(system, 0, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
        Place(system, 1, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
        Place(system, 2, Vector3f(0.0f, 0.0f, 5.0f), Vector3f(5.0f, 0.0f, 0.0f));
        // A full frame is run here, not a lone Step, because the messages go out after the
        // particle job has done its work.
        Frame(0.1);
        if (messages)
        {
            EXPECT_EQ((std::vector<GameObject*>{&system.GetGameObject()}), onA.collisions);
            EXPECT_EQ((std::vector<GameObject*>{&system.GetGameObject()}), onB.collisions);
            // In the events' order, by body.
            std::vector<GameObject*> both{&a, &b}, got = self.collisions;
            // The calls follow the order of body IDs, which the test does not choose, so both
            // lists are sorted and compared as sets.
            std::sort(both.begin(), both.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(both, got);
            EXPECT_EQ(3u, system.GetParticles().collisionEvents.size());
        }
        else
        {
            EXPECT_TRUE(self.collisions.empty());
            EXPECT_TRUE(onA.collisions.empty());
            EXPECT_TRUE(system.GetParticles().collisionEvents.empty());
        }
        DestroyGameObjects();
    }
}

// This writes the part of the module's stored form that the test varies. The field names are what
// the reader matches on, so they have to agree with the module's own. The version is a plain
// field, which lets a case pass itself off as older data.
struct StoredCollision
{
    int32_t version = 3;
    int32_t type = 1;
    int32_t collisionMode = 0;
    float radiusScale = 0.7f;
    int32_t quality = 0;
    static const char* GetTypeString() { return "CollisionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        bool enabled = true;
        transfer.Transfer(enabled, "enabled");
        // The bool takes one byte, so the padding is needed to bring the integers after it to
        // their aligned offset.
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(collisionMode, "collisionMode");
        transfer.Transfer(radiusScale, "radiusScale");
        transfer.Transfer(quality, "quality");
    }
};
struct StoredSystem
{
    StoredCollision collision;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The reader finds the module inside the system by this name.
        transfer.Transfer(collision, "CollisionModule");
    }
};

// The radius becomes 0.01 only if three things hold together: the version is 2, the type is world,
// and the mode is 0. Each of the other three cases breaks one of them and keeps the stored 0.7:
// mode 1, version 3, and type 0 for planes. Quality is limited to 0 to 2 in the same table, so 7
// reads as 2 and -1 as 0.
TEST_F(CollisionModuleTest, StoredDataIsLimitedAndOlder3DWorldRadiiBecomeSmall)
{
    struct Case
    {
        int32_t version, type, mode, quality;
        float wantRadius;
        int32_t wantQuality;
    };
    const Case cases[] = {{2, 1, 0, 7, 0.01f, 2}, {2, 1, 1, -1, 0.7f, 0}, {3, 1, 0, 1, 0.7f, 1}, {2, 0, 0, 2, 0.7f, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " type " << c.type << " mode " << c.mode);
        ParticleSystem& system = NewSystem();
        StoredSystem stored;
        stored.collision.version = c.version;
        stored.collision.type = c.type;
        stored.collision.collisionMode = c.mode;
        stored.collision.quality = c.quality;
        ReadFromStoredLayout(stored, system, "ParticleSystem");
        const CollisionModule& module = system.GetModules().collision;
        EXPECT_TRUE(module.enabled);
        EXPECT_NEAR(c.wantRadius, module.radiusScale, 1e-6f);
        EXPECT_EQ(c.wantQuality, module.quality);
        DestroyGameObjects();
    }
}

// These tests change the raycast budget in settings that outlive a single test. SetUp therefore
// saves the value, and adds a settings object if none is registered; TearDown undoes both.
// m_Quality stays null when the settings were already there, and that marks who has to delete
// them.
class CollisionBudgetTest : public CollisionModuleTest
{
protected:
    void SetUp() override
    {
        CollisionModuleTest::SetUp();
        if (GetQualitySettingsPtr() == nullptr)
        {
            m_Quality = CreateObjectFromCode<QualitySettings>();
            SetManagerInSlot(ManagerContext::kQualitySettings, m_Quality);
        }
        // The value can be read only once a settings object is sure to exist, so this comes after
        // the block above.
        m_Saved = GetQualitySettings().GetCurrent().particleRaycastBudget;
    }
    void TearDown() override
    {
        // The budget goes back first, while the settings object is still registered.
        GetQualitySettings().GetCurrent().particleRaycastBudget = m_Saved;
        if (m_Quality != nullptr)
        {
            // The slot is emptied before the object is deleted, so the manager table never holds a
            // pointer to a deleted object.
            SetManagerInSlot(ManagerContext::kQualitySettings, nullptr);
            DeleteObjectAndUnregister(m_Quality);
        }
        CollisionModuleTest::TearDown();
    }
    QualitySettings* m_Quality = nullptr;
    int32_t m_Saved = 0;
};

// No system gets more than it has particles, and the whole budget is spent: 2 + 5 + 3 = 10. An
// even share would be 3 each. The first system can use just 2 and the other two take 3, and the
// expected 5 shows the remaining 2 going to A. A budget of -5 has to give 0 to each, not a
// negative allotment.
TEST_F(CollisionBudgetTest, TheBudgetIsSharedAmongMediumSystemsAndANegativeOneGivesNothing)
{
    ParticleSystem* systems[] = {&Particles(2, "Two"), &Particles(100, "A"), &Particles(100, "B")};
    for (ParticleSystem* system : systems)
        World(*system, 1);
    for (int32_t budget : {10, -5})
    {
        SCOPED_TRACE(testing::Message() << "budget " << budget);
        GetQualitySettings().GetCurrent().particleRaycastBudget = budget;
        GetParticleSystemManagerPtr()->DistributeRaycastBudget();
        const int32_t want[3] = {budget > 0 ? 2 : 0, budget > 0 ? 5 : 0, budget > 0 ? 3 : 0};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(want[k], systems[k]->GetRaycastAllotment()) << k;
    }
}

TEST_F(CollisionBudgetTest, LowQualityQueriesOnOneFrameInFiveAndHighQualityEveryParticle)
{
    // 100 is far more than the 16 queries both systems could ask for, so the zeros below come from
    // the quality setting and not from a shortage.
    GetQualitySettings().GetCurrent().particleRaycastBudget = 100;
    ParticleSystem& low = Particles(8, "Low");
    ParticleSystem& high = Particles(8, "High");
    World(low, 2);
    World(high, 0);
    std::vector<int32_t> lows, highs;
    for (int frame = 0; frame < 10; ++frame)
    {
        // Each call counts as one frame. The low system gets its full 8 on the fifth and tenth
        // calls and 0 on the others.
        GetParticleSystemManagerPtr()->DistributeRaycastBudget();
        lows.push_back(low.GetRaycastAllotment());
        highs.push_back(high.GetRaycastAllotment());
    }
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 8, 0, 0, 0, 0, 8}), lows);
    EXPECT_EQ(std::vector<int32_t>(10, 8), highs);
}

// The cursor moves on by the full allotment, even when fewer particles are left. After eight
// updates it stands at 96, so the ninth queries the last 4 and still leaves 108. The tenth finds
// it past the 100 particles and starts again from 0, ending at 12. A change that wraps the cursor
// at once, or adds the true count, breaks the second list.
TEST_F(CollisionBudgetTest, AMediumAllotmentWalksACursorOverTheParticlesAndTheCacheAnswersTheRest)
{
    testphysics::TestPhysicsWorld world;
    testphysics::TestRaycast raycast(world);
    world.shapes.push_back(TestShape::Plane(Vector3f(0.0f, 1.0f, 0.0f), 0.0f, 11));
    ParticleSystem& system = Particles(100);
    World(system, 1);
    ParticleSystemState& state = system.GetState();
    std::vector<int32_t> counts;
    std::vector<int64_t> cursors;
    for (int update = 0; update < 10; ++update)
    {
        // The last step turned the velocities upward, so every particle is put back to move into
        // the plane again.
        for (size_t i = 0; i < 100; ++i)
            Place(system, i, Vector3f(0.0f, 0.4f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
        // An allotment of 10 rounded up to the group.
        state.collisionQueryBudget = 12;
        auto job = Job(system, 0.5f);
        Step(system, *job, 0.5f);
        // Each step adds its query at the end of the list, so the last one belongs to this update.
        counts.push_back(world.queries.back().particleCount);
        cursors.push_back(state.collisionQueryCursor);
        if (update == 0)
        {
            // Medium quality leaves dynamic colliders out, unlike the high quality query in the
            // world hits test.
            EXPECT_FALSE(world.queries[0].collideWithDynamic);
            ASSERT_NE(nullptr, system.GetModules().collision.GetCache());
            // All the particles share one position and one motion, so a single cache cell serves
            // them all.
            EXPECT_EQ(1u, system.GetModules().collision.GetCache()->GetCount());
            // Twelve queried, the other 88 answered by the cell the first ones filled.
            for (size_t i = 0; i < 100; ++i)
                ExpectNear(Vector3f(0.0f, 1.0f, 0.0f), Velocity(system, i));
        }
    }
    EXPECT_EQ((std::vector<int32_t>{12, 12, 12, 12, 12, 12, 12, 12, 4, 12}), counts);
    EXPECT_EQ((std::vector<int64_t>{12, 24, 36, 48, 60, 72, 84, 96, 108, 12}), cursors);
}
} // namespace collisionmoduletest
