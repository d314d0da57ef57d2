// The trigger module: the collider each reference stands for, what each action does to the particles inside
// and outside, entering and leaving, the lists and the trigger sub-emitters, the test radius, stored data, the
// trigger message of each update, and a missing physics service.

#include "Modules/ParticleSystem/Tests/ParticleCollisionSupport.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/StoredLayout.h"
#include "Tests/Support/TestParticlePhysics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace triggermoduletest
{
using particlecollisiontest::ParticleCollisionTest;
using particlecollisiontest::ParticleMessageListener;
using testphysics::TestShape;

// Both physics services are built on one m_World, so a test sets up the shapes there and
// afterwards reads from the same object which queries were made. Most tests run the module
// directly through RunTrigger and then look at three results: ages, the four lists and the inside
// bits.
class TriggerModuleTest : public ParticleCollisionTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up before the services are created, and TearDown goes the other
        // way round, so the services are gone before the base takes down what it set up.
        ParticleCollisionTest::SetUp();
        m_Raycast = std::make_unique<testphysics::TestRaycast>(m_World);
        m_Physics2D = std::make_unique<testphysics::TestPhysics2D>(m_World);
    }
    void TearDown() override
    {
        m_Raycast.reset();
        m_Physics2D.reset();
        ParticleCollisionTest::TearDown();
    }
    // A game object with a sphere collider that the test physics answer as a sphere of radius 1 at the point.
    SphereCollider& SphereAt(const Vector3f& centre)
    {
        // The game object is not moved to the centre; the position the queries see lives in the
        // TestShape alone. The shape carries the collider's instance ID and pointer, which tie a
        // hit to this component. It stays in m_World.shapes until a test clears the list, even
        // after the game object is destroyed.
        GameObject& gameObject = NewGameObject("Sphere");
        m_GameObjects.push_back(&gameObject);
        SphereCollider& collider = AddComponent<SphereCollider>(gameObject);
        TestShape shape = TestShape::Sphere(centre, 1.0f, collider.GetInstanceID());
        shape.component = &collider;
        m_World.shapes.push_back(shape);
        return collider;
    }
    // Takes all four actions so that no test depends on a default. The references and the radius
    // scale are left as they are; the returned module lets the caller set them.
    TriggerModule& Trigger(ParticleSystem& system, int inside, int outside, int enter, int exit)
    {
        TriggerModule& module = system.GetModules().trigger;
        module.enabled = true;
        module.inside = inside;
        module.outside = outside;
        module.enter = enter;
        module.exit = exit;
        return module;
    }
    // Runs one update over the whole particle range without going through a frame, so the lists it
    // fills are still there to be read afterwards. Through Frame they are empty again by the time
    // the test can look.
    static void RunTrigger(ParticleSystem& system, ParticleSystemUpdateJobData& job, float dt = 0.1f)
    {
        system.GetModules().trigger.Update(job, system.GetParticles(), 0, system.GetParticleCount(),
                                           particletest::Steps(dt));
    }
    // Copies the list, so the result can be compared with a plain vector and does not change with
    // later runs.
    static std::vector<uint32_t> List(const ParticleSystem& system, int which)
    {
        const auto& list = system.GetParticles().triggerLists[which];
        return std::vector<uint32_t>(list.begin(), list.end());
    }
    // A kill shows as an age of 100 percent. The particle keeps its slot during the update, so the
    // indices in the lists and in the expectations still match after one.
    static float Age(const ParticleSystem& system, size_t i) { return system.GetParticles().agePercent[i]; }

    // Declared before the services built on it: members are destroyed in reverse order, so the
    // world outlives both.
    testphysics::TestPhysicsWorld m_World;
    std::unique_ptr<testphysics::TestRaycast> m_Raycast;
    std::unique_ptr<testphysics::TestPhysics2D> m_Physics2D;
};

// With nothing to do the update skips the query, but it must still clear the inside and outside
// lists, which describe the latest step. The enter list gathers over steps, so its entry has to
// survive, and so do the inside bits.
TEST_F(TriggerModuleTest, AllActionsIgnoredBuildNoQueryYetEmptyTheLatestLists)
{
    ParticleSystem& system = Particles(2);
    TriggerModule& module = Trigger(system, TriggerModule::kIgnore, TriggerModule::kIgnore, TriggerModule::kIgnore,
                                    TriggerModule::kIgnore);
    module.collisionShapes[0] = &SphereAt(Vector3f(0.0f, 0.0f, 0.0f));
    ParticleBuffer& buffer = system.GetParticles();
    buffer.SetTriggerBitsEnabled(true);
    buffer.triggerInside.Set(1, true);
    // The 7 is a marker, not an index of one of the two particles: a list that still holds it was
    // left alone, an empty one was cleared.
    for (dynamic_array<uint32_t>& list : buffer.triggerLists)
        list.push_back(7);
    auto job = Job(system, 0.1f);
    RunTrigger(system, *job);
    EXPECT_EQ(0, m_World.triggerTests3D);
    EXPECT_TRUE(List(system, TriggerModule::kInside).empty());
    EXPECT_TRUE(List(system, TriggerModule::kOutside).empty());
    EXPECT_EQ(std::vector<uint32_t>{7}, List(system, TriggerModule::kEnter));
    EXPECT_TRUE(buffer.hasTriggerBits);
    EXPECT_TRUE(buffer.triggerInside.Get(1));
    EXPECT_EQ(0.0f, Age(system, 0));
}

// With no collider to be inside of, a particle whose bit was set counts as having left. Particles
// 1 and 3 carry the bit, so they are killed or listed by the exit action, while 0 and 2 are
// untouched. The third case shows that an old bit does not make a particle count as inside now.
TEST_F(TriggerModuleTest, WithoutCollidersOnlyTheExitActionsTouchParticlesThatWereInside)
{
    struct Case
    {
        const char* name;
        int inside, exit;
        bool killed, listed;
    };
    const Case cases[] = {{"exit kill", TriggerModule::kIgnore, TriggerModule::kKill, true, false},
                          {"exit callback", TriggerModule::kIgnore, TriggerModule::kCallback, false, true},
                          {"inside kill", TriggerModule::kKill, TriggerModule::kIgnore, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = Particles(4);
        Trigger(system, c.inside, TriggerModule::kIgnore, TriggerModule::kIgnore, c.exit);
        // A reference whose game object has no collider.
        GameObject& empty = NewGameObject("Empty");
        m_GameObjects.push_back(&empty);
        system.GetModules().trigger.collisionShapes[0] = empty.GetTransformPtr();
        ParticleBuffer& buffer = system.GetParticles();
        buffer.SetTriggerBitsEnabled(true);
        buffer.triggerInside.Set(1, true);
        buffer.triggerInside.Set(3, true);
        ParticleSystem& sub = OneParticleSub();
        auto job = Job(system, 0.1f);
        FireInto(*job, kSubEmitterTrigger, sub);
        RunTrigger(system, *job);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(c.killed && (i == 1 || i == 3) ? 100.0f : 0.0f, Age(system, i)) << i;
            // The update may drop the bits altogether or keep them cleared; both mean that nobody
            // is inside, and the bits are read just when they exist.
            if (buffer.hasTriggerBits)
            {
                EXPECT_FALSE(buffer.triggerInside.Get(i)) << i;
            }
        }
        EXPECT_EQ(c.listed ? (std::vector<uint32_t>{1, 3}) : std::vector<uint32_t>{}, List(system, TriggerModule::kExit));
        // The sub-emitter is hooked up to the trigger event, yet leaving does not fire it, whether
        // the particle is killed or listed.
        EXPECT_EQ(0u, sub.GetParticleCount());
        EXPECT_EQ(0, m_World.triggerTests3D);
        DestroyGameObjects();
    }
}

TEST_F(TriggerModuleTest, EachReferenceStandsForTheFirstColliderOfItsGameObject)
{
    GameObject& mixed = NewGameObject("Mixed");
    m_GameObjects.push_back(&mixed);
    // The order of the two AddComponent calls matters: the circle comes first, so the mixed object
    // counts as a 2D collider and its sphere is ignored.
    CircleCollider2D& circle = AddComponent<CircleCollider2D>(mixed);
    AddComponent<SphereCollider>(mixed);
    SphereCollider& sphere = SphereAt(Vector3f(0.0f, 0.0f, 0.0f));
    ParticleSystem& system = Particles(1);
    TriggerModule& module = Trigger(system, TriggerModule::kKill, TriggerModule::kIgnore, TriggerModule::kIgnore,
                                    TriggerModule::kIgnore);
    // Any component of the game object: the reference is the mixed one's transform.
    module.collisionShapes[0] = mixed.GetTransformPtr();
    // Slots 1 and 3 stay unset, so the collected colliders must close up over the gaps. The same
    // sphere in two slots is collected twice, which gives the 3D count of 2.
    module.collisionShapes[2] = &sphere;
    module.collisionShapes[4] = &sphere;
    // A reference gives at most one collider, so kShapeCount entries are enough for either array
    // even if every reference is of the same kind.
    Collider* colliders3D[TriggerModule::kShapeCount];
    Collider2D* colliders2D[TriggerModule::kShapeCount];
    size_t count3D = 0, count2D = 0;
    module.CollectColliders(colliders3D, count3D, colliders2D, count2D);
    ASSERT_EQ(1u, count2D);
    EXPECT_EQ(&circle, colliders2D[0]);
    ASSERT_EQ(2u, count3D);
    EXPECT_EQ(static_cast<Collider*>(&sphere), colliders3D[0]);
    EXPECT_EQ(static_cast<Collider*>(&sphere), colliders3D[1]);
    auto job = Job(system, 0.1f);
    RunTrigger(system, *job);
    // The two 3D entries share one test: the counter goes up per query, not per collider.
    EXPECT_EQ(1, m_World.triggerTests3D);
    EXPECT_EQ(1, m_World.triggerTests2D);
    EXPECT_EQ(100.0f, Age(system, 0));
}

// Particle 0 tells the enter action's two forms apart. A callback needs the bits to leave out a
// particle that was already inside, so it lists 1 alone. A kill takes whatever is inside, so 0
// dies as well despite its set bit.
TEST_F(TriggerModuleTest, EnteringParticlesAreListedAndKilledAsTheActionsSay)
{
    struct Case
    {
        const char* name;
        int inside, enter;
        std::vector<uint32_t> entered;
        bool killsInside;
        size_t subParticles;
    };
    // Particle 0 was inside before, 1 is born inside (a cleared bit), 2 stays outside.
    const Case cases[] = {{"enter kill", TriggerModule::kIgnore, TriggerModule::kKill, {}, true, 2},
                          {"inside kill, enter callback", TriggerModule::kKill, TriggerModule::kCallback, {1}, true, 3},
                          {"enter callback", TriggerModule::kIgnore, TriggerModule::kCallback, {1}, false, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = Particles(3);
        TriggerModule& module = Trigger(system, c.inside, TriggerModule::kIgnore, c.enter, TriggerModule::kIgnore);
        module.collisionShapes[0] = &SphereAt(Vector3f(0.0f, 0.0f, 0.0f));
        Place(system, 2, Vector3f(5.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        ParticleBuffer& buffer = system.GetParticles();
        buffer.SetTriggerBitsEnabled(true);
        buffer.triggerInside.Set(0, true);
        ParticleSystem& sub = OneParticleSub();
        auto job = Job(system, 0.1f);
        FireInto(*job, kSubEmitterTrigger, sub);
        RunTrigger(system, *job);
        EXPECT_EQ(c.entered, List(system, TriggerModule::kEnter));
        EXPECT_EQ(c.killsInside ? 100.0f : 0.0f, Age(system, 0));
        EXPECT_EQ(c.killsInside ? 100.0f : 0.0f, Age(system, 1));
        EXPECT_EQ(0.0f, Age(system, 2));
        // Each report fires the trigger sub-emitters: an entering particle that is also killed fires twice.
        EXPECT_EQ(c.subParticles, sub.GetParticleCount());
        // If entering kills, nothing inside lives on to be remembered, so the bits are dropped.
        // Otherwise they must hold the new state for the next step: set for 1, clear for 2, which
        // stayed outside.
        if (c.enter == TriggerModule::kKill)
            EXPECT_FALSE(buffer.hasTriggerBits);
        else
        {
            EXPECT_TRUE(buffer.triggerInside.Get(1));
            EXPECT_FALSE(buffer.triggerInside.Get(2));
        }
        DestroyGameObjects();
        // The shapes do not go with the game objects. Without this the next case would still find
        // the sphere of a destroyed collider at the origin.
        m_World.shapes.clear();
    }
}

TEST_F(TriggerModuleTest, TheTestRadiusIsHalfTheLargestSizeTimesTheScale)
{
    ParticleSystem& system = Particles(2);
    TriggerModule& module = Trigger(system, TriggerModule::kKill, TriggerModule::kIgnore, TriggerModule::kIgnore,
                                    TriggerModule::kIgnore);
    module.radiusScale = 0.5f;
    // The sphere stands far off at x = 50; it is there so that a query takes place and its radii
    // are recorded.
    module.collisionShapes[0] = &SphereAt(Vector3f(50.0f, 0.0f, 0.0f));
    ParticleBuffer& buffer = system.GetParticles();
    buffer.startSize[0][0] = 2.0f;
    buffer.Ensure3DSize();
    const float sizes[3] = {1.0f, 4.0f, 2.0f};
    for (int a = 0; a < 3; ++a)
        buffer.startSize[a][1] = sizes[a];
    // Particle 0 gets its other two axes set to zero after Ensure3DSize, so that its x size of 2
    // is surely the largest.
    buffer.startSize[1][0] = buffer.startSize[2][0] = 0.0f;
    auto job = Job(system, 0.1f);
    RunTrigger(system, *job);
    // Two particles give four radii, since the query covers a whole group; the last two are spare.
    // Particle 0: 2 * 0.5 * 0.5 = 0.5. Particle 1 takes its largest axis, y: 4 * 0.5 * 0.5 = 1.
    ASSERT_EQ(4u, m_World.triggerRadii.size());
    EXPECT_EQ(0.5f, m_World.triggerRadii[0]);
    EXPECT_EQ(1.0f, m_World.triggerRadii[1]);
}

// Stands in for the module in stored data. Type string and field names have to match the module's,
// as the reader pairs fields by name. Outside, enter and the references are left out on purpose,
// so that the test covers absent fields too.
struct StoredTrigger
{
    int32_t inside = 0;
    int32_t exit = 0;
    float radiusScale = 1.0f;
    static const char* GetTypeString() { return "TriggerModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        bool enabled = true;
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(inside, "inside");
        transfer.Transfer(exit, "exit");
        transfer.Transfer(radiusScale, "radiusScale");
    }
};
// Wraps the trigger under the field name the particle system reads it from.
struct StoredSystem
{
    StoredTrigger trigger;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(trigger, "TriggerModule");
    }
};

TEST_F(TriggerModuleTest, StoredActionsAndRadiiAreBroughtIntoRange)
{
    ParticleSystem& system = NewSystem();
    StoredSystem stored;
    stored.trigger.inside = 5;
    stored.trigger.exit = -3;
    stored.trigger.radiusScale = 0.0f;
    // Set before reading and missing from the data, so finding it afterwards shows that the read
    // did not put a default in its place.
    system.GetModules().trigger.outside = TriggerModule::kCallback;
    ReadFromStoredLayout(stored, system, "ParticleSystem");
    const TriggerModule& module = system.GetModules().trigger;
    EXPECT_TRUE(module.enabled);
    // Values beyond either end go to the nearest valid action: 5 down to kCallback, -3 up to
    // kIgnore. A radius scale of 0 is raised to a small positive minimum.
    EXPECT_EQ(TriggerModule::kCallback, module.inside);
    EXPECT_EQ(TriggerModule::kIgnore, module.exit);
    // Absent from the data, kept.
    EXPECT_EQ(TriggerModule::kCallback, module.outside);
    EXPECT_EQ(0.0001f, module.radiusScale);
}

// Step one enters and lists 0. Step two adds 1 to the enter list, making {0, 1}, but rebuilds the
// inside list, which then holds 1 alone. Particle 0 leaving shows up nowhere, because the exit
// action is ignored.
TEST_F(TriggerModuleTest, EntriesGatherOverStepsWhileTheInsideListHoldsTheLastAndEachUpdateIsReported)
{
    ParticleSystem& system = Particles(2);
    TriggerModule& module = Trigger(system, TriggerModule::kCallback, TriggerModule::kIgnore, TriggerModule::kCallback,
                                    TriggerModule::kIgnore);
    module.collisionShapes[0] = &SphereAt(Vector3f(0.0f, 0.0f, 0.0f));
    Place(system, 1, Vector3f(5.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    auto job = Job(system, 0.1f);
    RunTrigger(system, *job);
    EXPECT_EQ(std::vector<uint32_t>{0}, List(system, TriggerModule::kInside));
    // The first leaves, the second comes in.
    Place(system, 0, Vector3f(5.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Place(system, 1, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    RunTrigger(system, *job);
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), List(system, TriggerModule::kEnter));
    EXPECT_EQ(std::vector<uint32_t>{1}, List(system, TriggerModule::kInside));

    // Through the frames: one message per update, and the lists end with it.
    ParticleMessageListener& listener = AddComponent<ParticleMessageListener>(system.GetGameObject());
    // The listener was added after the direct runs, so its count covers these two frames.
    Frame(0.1);
    Frame(0.1);
    EXPECT_EQ(2, listener.triggers);
    for (int which = 0; which < 4; ++which)
        EXPECT_TRUE(List(system, which).empty()) << which;
}

// Killing slot 0 moves the last particle into it, and the bit has to move along. The first kill
// brings in particle 3 with its set bit. The second, with the count now down to 3, brings in
// particle 2, whose clear bit must replace the set one.
TEST_F(TriggerModuleTest, TheInsideBitMovesWithTheParticleThatFillsAKilledOnesPlace)
{
    ParticleSystem& system = Particles(4);
    ParticleBuffer& buffer = system.GetParticles();
    buffer.SetTriggerBitsEnabled(true);
    buffer.triggerInside.Set(3, true);
    // A variable rather than a literal, because KillParticle lowers the count it is given and the
    // second call relies on that.
    size_t count = 4;
    buffer.KillParticle(nullptr, 0, count);
    EXPECT_TRUE(buffer.triggerInside.Get(0));
    buffer.KillParticle(nullptr, 0, count);
    EXPECT_FALSE(buffer.triggerInside.Get(0));
}

TEST_F(TriggerModuleTest, ARingBufferMakingRoomKeepsWhoWasInsideSoOnlyTheNewParticleEnters)
{
    // Pause until replaced overwrites the particle at the cursor; loop until replaced moves it to the end.
    for (int32_t mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        ParticleSystem& system = Particles(4);
        system.GetReadOnlyState().ringBufferMode = mode;
        // The limit equals the number of living particles, so the next emission has to make room.
        system.GetModules().initial.maxNumParticles = 4;
        Trigger(system, TriggerModule::kCallback, TriggerModule::kIgnore, TriggerModule::kCallback,
                TriggerModule::kIgnore)
            .collisionShapes[0] = &SphereAt(Vector3f(0.0f, 0.0f, 0.0f));
        Place(system, 2, Vector3f(5.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        Place(system, 3, Vector3f(5.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        auto job = Job(system, 0.1f);
        RunTrigger(system, *job);
        ASSERT_EQ((std::vector<uint32_t>{0, 1}), List(system, TriggerModule::kEnter));

        // The new particle takes the cursor's slot 0, inside the trigger.
        particletest::EmitNow(system, 1);
        // Mode 1 reuses the slot and stays at 4. Mode 2 keeps the old particle 0 as number 4, so
        // the count is 5, one above the limit.
        ASSERT_EQ(mode == 1 ? 4u : 5u, system.GetParticleCount());
        Place(system, 0, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        // The enter list gathers over steps; without emptying it the entries 0 and 1 of the first
        // run would still be in it.
        system.GetParticles().triggerLists[TriggerModule::kEnter].resize_uninitialized(0);
        RunTrigger(system, *job);
        EXPECT_EQ(std::vector<uint32_t>{0}, List(system, TriggerModule::kEnter))
            << "the new particle enters; the one moved to make room was inside already";
        // In mode 2 the moved particle 4 is still at the origin with its bit set, so it is listed
        // as inside but not as entering. Slot 0 must have lost the old particle's bit, or the new
        // one would not count as entering.
        const std::vector<uint32_t> inside = mode == 1 ? std::vector<uint32_t>{0, 1} : std::vector<uint32_t>{0, 1, 4};
        EXPECT_EQ(inside, List(system, TriggerModule::kInside));
        DestroyGameObjects();
        m_World.shapes.clear();
    }
}

TEST_F(TriggerModuleTest, AMissingServiceFindsNothingInsideItsColliders)
{
    // The collider and its shape exist and the action is kill, so the age stays 0 just because
    // there is no 3D service to ask. TearDown resets the pointer again, which does nothing on an
    // empty unique_ptr.
    m_Raycast.reset();
    ParticleSystem& system = Particles(1);
    Trigger(system, TriggerModule::kKill, TriggerModule::kIgnore, TriggerModule::kIgnore, TriggerModule::kIgnore)
        .collisionShapes[0] = &SphereAt(Vector3f(0.0f, 0.0f, 0.0f));
    auto job = Job(system, 0.1f);
    RunTrigger(system, *job);
    EXPECT_EQ(0.0f, Age(system, 0));
}
} // namespace triggermoduletest
