#include "External/Box2D/Box2D/Jobs/Tests/World2DTestScenes.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2IslandDiscreteSolver.h"
#include "External/Box2D/Box2D/Jobs/b2RevoluteJoint.h"
#include "External/Box2D/Box2D/Jobs/b2StepTasks.h"

#include <box2d/b2_circle_shape.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace zorva2d
{
namespace
{
class IslandGroupJobsTest : public ::testing::Test
{
protected:
    void TearDown() override { ResetStepJobs(); }
    static void UseQueue(int workers) { UseTestJobQueue(workers); }
    static void UseJobs(int32_t costThreshold = 100, int32_t solverItemsPerJob = 50)
    {
        WorldTuning2D tuning;
        tuning.useMultithreading = true;
        tuning.useConsistencySorting = true;
        tuning.m_IslandSolverCostThreshold = costThreshold;
        tuning.m_IslandSolverBodiesPerJob = solverItemsPerJob;
        tuning.m_IslandSolverContactsPerJob = solverItemsPerJob;
        SetWorldTuning2D(tuning);
    }
};

struct RecordedGroup
{
    std::vector<b2Body*> bodies;
    std::vector<b2Contact*> contacts;
    int32 cost;
    // Each contact's cached island indices, as the group's prepare step left them.
    std::vector<std::pair<int32, int32>> contactIndices;
};

// Keeps what the search hands over and clears the island indices as a solver would.
struct RecordingDispatcher final : b2IslandGroupSearch::Dispatcher
{
    b2World* world = nullptr;
    std::vector<RecordedGroup> groups;
    void Dispatch(const b2IslandGroup& group) override
    {
        b2PrepareDiscreteIslandContactIndexTask contacts(world, group.contacts, group.contactCount);
        contacts.Execute();
        contacts.Complete();
        b2PrepareDiscreteIslandBodyIndexTask bodies(world, group.bodies, group.bodyCount);
        bodies.Execute();
        RecordedGroup record;
        record.bodies.assign(group.bodies, group.bodies + group.bodyCount);
        record.contacts.assign(group.contacts, group.contacts + group.contactCount);
        record.cost = group.Cost();
        for (b2Contact* c : record.contacts)
            record.contactIndices.emplace_back(c->m_islandIndexA, c->m_islandIndexB);
        groups.push_back(record);
    }
};

std::vector<RecordedGroup> SearchGroups(b2World& world)
{
    world.ClearIslandFlagsJobs();
    RecordingDispatcher dispatcher;
    dispatcher.world = &world;
    b2IslandGroupSearch search(&world);
    search.Run(dispatcher);
    return dispatcher.groups;
}

b2Body* AddCircleBody(b2World& world, b2Vec2 position, float radius)
{
    b2Body* body = AddBody(world, b2_dynamicBody, position);
    b2CircleShape circle;
    circle.m_radius = radius;
    AddShape(body, circle);
    return body;
}

// Ten circles in a ring, each touching its two neighbours only: ten bodies, ten contacts.
std::vector<b2Body*> AddRing(b2World& world, b2Vec2 centre)
{
    std::vector<b2Body*> ring;
    const float radius = 0.49f / std::sin(3.14159265f / 10.0f);
    for (int i = 0; i < 10; ++i)
    {
        const float angle = 2.0f * 3.14159265f * float(i) / 10.0f;
        ring.push_back(AddCircleBody(world, centre + radius * b2Vec2(std::cos(angle), std::sin(angle)), 0.5f));
    }
    return ring;
}

int32 EntriesOf(const RecordedGroup& group, const b2Body* body)
{
    return int32(std::count(group.bodies.begin(), group.bodies.end(), body));
}
} // namespace

TEST_F(IslandGroupJobsTest, IslandsArePackedIntoGroupsByCost)
{
    UseQueue(3);
    UseJobs();
    {
        // Isolated bodies never reach the threshold: one group, handed over after the last seed.
        b2World world(b2Vec2(0.0f, 0.0f));
        for (int i = 0; i < 10; ++i)
            AddBoxBody(world, b2_dynamicBody, b2Vec2(3.0f * float(i), 0.0f), 0.5f);
        world.Step(0.0f, 8, 3);
        const std::vector<RecordedGroup> groups = SearchGroups(world);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].bodies.size(), 10u);
        EXPECT_EQ(groups[0].cost, 10);
    }
    {
        // The ring, searched first, reaches 110 alone; the bodies after it make the next group.
        b2World world(b2Vec2(0.0f, 0.0f));
        const std::vector<b2Body*> ring = AddRing(world, b2Vec2(0.0f, 0.0f));
        std::vector<b2Body*> loose;
        for (int i = 0; i < 3; ++i)
            loose.push_back(AddBoxBody(world, b2_dynamicBody, b2Vec2(20.0f + 3.0f * float(i), 0.0f), 0.5f));
        world.Step(0.0f, 8, 3);
        ASSERT_EQ(world.GetContactCount(), 10);
        const std::vector<RecordedGroup> groups = SearchGroups(world);
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(groups[0].bodies.size(), 10u);
        EXPECT_EQ(groups[0].contacts.size(), 10u);
        EXPECT_EQ(groups[0].cost, 110);
        for (b2Body* b : ring)
            EXPECT_EQ(EntriesOf(groups[0], b), 1);
        EXPECT_EQ(groups[1].bodies, loose);
        EXPECT_EQ(groups[1].cost, 3);
    }
    {
        // A kinematic body on the ground is an island of its own; its contact with the static ground is not.
        b2World world(b2Vec2(0.0f, 0.0f));
        b2Body* ground = AddBoxBody(world, b2_staticBody, b2Vec2(0.0f, -0.5f), 0.5f);
        b2Body* kinematic = AddBoxBody(world, b2_kinematicBody, b2Vec2(0.0f, 0.45f), 0.5f);
        kinematic->SetLinearVelocity(b2Vec2(1.0f, 0.0f));
        world.Step(0.0f, 8, 3);
        ASSERT_EQ(world.GetContactCount(), 1);
        const std::vector<RecordedGroup> groups = SearchGroups(world);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].bodies, std::vector<b2Body*>{kinematic});
        EXPECT_TRUE(groups[0].contacts.empty());
        EXPECT_EQ(EntriesOf(groups[0], ground), 0);
        world.Step(0.5f, 8, 3);
        EXPECT_EQ(kinematic->GetPosition().x, 0.5f);
    }
}

TEST_F(IslandGroupJobsTest, StaticBodyHasOneEntryInEachGroupItIsIn)
{
    UseQueue(3);
    // Two boxes resting apart on one ground: two islands of cost 12 that share the ground.
    const struct
    {
        int32 threshold;
        size_t groups;
    } cases[] = {{100, 1}, {10, 2}};
    for (const auto& test : cases)
    {
        UseJobs(test.threshold);
        b2World world(b2Vec2(0.0f, -10.0f));
        b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, -0.5f));
        AddBox(ground, 20.0f, 0.5f);
        AddBoxBody(world, b2_dynamicBody, b2Vec2(-5.0f, 0.49f), 0.5f);
        AddBoxBody(world, b2_dynamicBody, b2Vec2(5.0f, 0.49f), 0.5f);
        world.Step(0.0f, 8, 3);
        ASSERT_EQ(world.GetContactCount(), 2);
        const std::vector<RecordedGroup> groups = SearchGroups(world);
        ASSERT_EQ(groups.size(), test.groups) << test.threshold;
        for (const RecordedGroup& group : groups)
        {
            EXPECT_EQ(EntriesOf(group, ground), 1) << test.threshold;
            // Every contact's cached indices name its bodies' entries in its own group.
            const int32 groundIndex =
                int32(std::find(group.bodies.begin(), group.bodies.end(), ground) - group.bodies.begin());
            for (size_t i = 0; i < group.contacts.size(); ++i)
            {
                const b2Contact* c = group.contacts[i];
                const auto indexOf = [&group, groundIndex](const b2Body* b)
                { return int32(std::find(group.bodies.begin(), group.bodies.end(), b) - group.bodies.begin()); };
                EXPECT_EQ(group.contactIndices[i].first, indexOf(c->GetFixtureA()->GetBody()));
                EXPECT_EQ(group.contactIndices[i].second, indexOf(c->GetFixtureB()->GetBody()));
                EXPECT_TRUE(group.contactIndices[i].first == groundIndex ||
                            group.contactIndices[i].second == groundIndex);
            }
        }
        EXPECT_EQ(ground->m_islandIndex, -1);
    }
}

namespace
{
// At each post-solve: the contact, and whether every box had already been moved by this step.
struct PostSolveWatch : b2ContactListener
{
    std::vector<b2Body*> boxes;
    std::vector<float> startX;
    std::vector<b2Body*> order;
    bool allMovedEachTime = true;
    bool impulsesPushed = true;
    void PostSolve(b2Contact* c, const b2ContactImpulse* impulse) override
    {
        order.push_back(c->GetFixtureA()->GetBody()->GetType() == b2_staticBody ? c->GetFixtureB()->GetBody()
                                                                                : c->GetFixtureA()->GetBody());
        for (size_t i = 0; i < boxes.size(); ++i)
            allMovedEachTime = allMovedEachTime && boxes[i]->GetPosition().x != startX[i];
        impulsesPushed = impulsesPushed && impulse->count == 2 && impulse->normalImpulses[0] > 0.0f;
    }
};
} // namespace

TEST_F(IslandGroupJobsTest, PostSolveComesAfterEveryGroupGroupByGroup)
{
    // Four sliding boxes on one ground; two islands per group.
    UseQueue(3);
    UseJobs(20);
    b2World world(b2Vec2(0.0f, -10.0f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, -0.5f));
    AddBox(ground, 50.0f, 0.5f);
    PostSolveWatch watch;
    for (int i = 0; i < 4; ++i)
    {
        b2Body* box = AddBoxBody(world, b2_dynamicBody, b2Vec2(-15.0f + 10.0f * float(i), 0.49f), 0.5f);
        box->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
        watch.boxes.push_back(box);
    }
    world.Step(0.02f, 8, 3);
    ASSERT_EQ(SearchGroups(world).size(), 2u);
    world.SetContactListener(&watch);
    for (int step = 0; step < 5; ++step)
    {
        watch.startX.clear();
        for (b2Body* b : watch.boxes)
            watch.startX.push_back(b->GetPosition().x);
        watch.order.clear();
        world.Step(0.02f, 8, 3);
        EXPECT_EQ(watch.order, watch.boxes) << step;
    }
    world.SetContactListener(nullptr);
    EXPECT_TRUE(watch.allMovedEachTime);
    EXPECT_TRUE(watch.impulsesPushed);
}

TEST_F(IslandGroupJobsTest, SleepIsDecidedPerJobRange)
{
    // A quiet box on one that never sleeps: one island, so serially neither sleeps. With one body per job
    // range the quiet box falls asleep by itself.
    UseQueue(3);
    const struct
    {
        int32 bodiesPerJob;
        bool restsAlone;
    } cases[] = {{50, false}, {1, true}};
    for (const auto& test : cases)
    {
        WorldTuning2D tuning;
        tuning.useMultithreading = true;
        tuning.m_IslandSolverBodiesPerJob = test.bodiesPerJob;
        SetWorldTuning2D(tuning);
        b2World world(b2Vec2(0.0f, -10.0f));
        b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, -0.5f));
        AddBox(ground, 20.0f, 0.5f);
        b2Body* restless = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.5f), 0.5f);
        restless->SetSleepingAllowed(false);
        b2Body* quiet = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 1.5f), 0.5f);
        bool quietSlept = false;
        for (int step = 0; step < 120; ++step)
        {
            world.Step(0.02f, 8, 3);
            quietSlept = quietSlept || !quiet->IsAwake();
            EXPECT_TRUE(restless->IsAwake());
        }
        EXPECT_EQ(quietSlept, test.restsAlone) << test.bodiesPerJob;
    }
}

namespace
{
// Two chains of hinged boxes hanging from one static beam, swinging into each other's way: two islands that
// share the beam; poses of every step.
std::vector<float> StepChains(int steps)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2Body* beam = AddBody(world, b2_staticBody, b2Vec2(0.0f, 10.0f));
    AddBox(beam, 10.0f, 0.1f);
    std::vector<b2Body*> links;
    for (int chain = 0; chain < 2; ++chain)
    {
        b2Body* previous = beam;
        b2Vec2 anchor(-3.0f + 6.0f * float(chain), 0.0f);
        for (int i = 0; i < 5; ++i)
        {
            // Laid out sideways, so that the chains swing down.
            const float sideways = chain == 0 ? 1.0f : -1.0f;
            b2Body* link =
                AddBoxBody(world, b2_dynamicBody,
                           b2Vec2(-3.0f + 6.0f * float(chain) + sideways * (0.6f + 1.2f * float(i)), 10.0f), 0.4f);
            b2RevoluteJointDef def;
            def.bodyA = previous;
            def.bodyB = link;
            def.localAnchorA = anchor;
            def.localAnchorB = b2Vec2(-sideways * 0.6f, 0.0f);
            world.CreateJoint(&def);
            previous = link;
            anchor = b2Vec2(sideways * 0.6f, 0.0f);
            links.push_back(link);
        }
    }
    std::vector<float> poses;
    for (int step = 0; step < steps; ++step)
    {
        world.Step(0.02f, 8, 3);
        for (b2Body* b : links)
            poses.insert(poses.end(), {b->GetPosition().x, b->GetPosition().y, b->GetAngle()});
    }
    return poses;
}
} // namespace

TEST_F(IslandGroupJobsTest, JointedIslandsSolvedAsGroupsMatchTheSerialSolve)
{
    const std::vector<float> serial = StepChains(150);
    // Each island its own group: the stages must give the serial island solve, joints and shared beam included,
    // whether a group's stages run as one job or are chained over ranges of a single body or contact.
    struct Case
    {
        const char* name;
        int32_t costThreshold;
        int32_t solverItemsPerJob;
    };
    const Case cases[] = {
        {"each island a group of one job", 1, 50},
        {"each island a group of chained ranges", 1, 1},
    };
    UseQueue(3);
    for (const Case& c : cases)
    {
        UseJobs(c.costThreshold, c.solverItemsPerJob);
        const std::vector<float> jobs = StepChains(150);
        ASSERT_EQ(jobs.size(), serial.size()) << c.name;
        EXPECT_EQ(std::memcmp(jobs.data(), serial.data(), serial.size() * sizeof(float)), 0) << c.name;
        // The links hang below the beam by the end, still hinged: not fallen away, not flung up.
        const size_t last = serial.size() - 30;
        for (size_t i = last; i < serial.size(); i += 3)
        {
            EXPECT_LT(jobs[i + 1], 10.0f) << c.name;
            EXPECT_GT(jobs[i + 1], 3.0f) << c.name;
        }
    }
}

namespace
{
// A thousand boxes in staggered rows on a ground, never sleeping.
std::vector<float> StepPile(int steps)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, -1.0f));
    AddBox(ground, 40.0f, 1.0f);
    std::vector<b2Body*> boxes;
    for (int row = 0; row < 50; ++row)
        for (int column = 0; column < 20; ++column)
        {
            b2Body* box =
                AddBoxBody(world, b2_dynamicBody,
                           b2Vec2(-10.0f + 1.05f * float(column) + 0.25f * float(row % 2), 0.5f + float(row)), 0.5f);
            box->SetSleepingAllowed(false);
            boxes.push_back(box);
        }
    for (int i = 0; i < steps; ++i)
        world.Step(0.02f, 8, 3);
    std::vector<float> poses;
    for (b2Body* b : boxes)
        poses.insert(poses.end(), {b->GetPosition().x, b->GetPosition().y, b->GetAngle()});
    return poses;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
} // namespace

TEST_F(IslandGroupJobsTest, PileStepsToTheSameBitsWithAnyWorkerCount)
{
    constexpr int kSteps = 300;
    const std::vector<float> serial = StepPile(kSteps);
    EXPECT_TRUE(SameBits(StepPile(kSteps), serial));
    // Small job minimums, so that every ranged stage and phase splits.
    WorldTuning2D tuning;
    tuning.useMultithreading = true;
    tuning.useConsistencySorting = true;
    tuning.m_IslandSolverBodiesPerJob = 16;
    tuning.m_IslandSolverContactsPerJob = 16;
    tuning.m_CollideContactsPerJob = 32;
    tuning.m_NewContactsPerJob = 8;
    tuning.m_SyncDiscreteFixturesPerJob = 16;
    SetWorldTuning2D(tuning);
    UseQueue(0);
    const std::vector<float> alone = StepPile(kSteps);
    // The pile must have come to rest in a heap, not fallen through or flown apart.
    float top = 0.0f;
    for (size_t i = 1; i < alone.size(); i += 3)
        top = std::max(top, alone[i]);
    EXPECT_GT(top, 5.0f);
    EXPECT_LT(top, 60.0f);
    for (int workers : {1, 3, 7})
    {
        UseQueue(workers);
        EXPECT_TRUE(SameBits(StepPile(kSteps), alone)) << workers << " workers";
    }
}

namespace
{
struct StacksRecord
{
    std::vector<float> poses;
    int32 awake = 0;
};

// Sixty stacks of three boxes, each an island that makes a small group with its neighbour, beside a heap of
// eighty boxes whose group splits into ranges; the stacks may fall asleep.
StacksRecord StepStacksBesideAHeap(int steps)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, -1.0f));
    AddBox(ground, 200.0f, 1.0f);
    std::vector<b2Body*> boxes;
    for (int stack = 0; stack < 60; ++stack)
        for (int level = 0; level < 3; ++level)
            boxes.push_back(AddBoxBody(world, b2_dynamicBody,
                                       b2Vec2(-90.0f + 3.0f * float(stack), 0.5f + 1.0f * float(level)), 0.5f));
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 10; ++column)
        {
            b2Body* box =
                AddBoxBody(world, b2_dynamicBody,
                           b2Vec2(100.0f + 1.05f * float(column) + 0.25f * float(row % 2), 0.5f + float(row)), 0.5f);
            box->SetSleepingAllowed(false);
            boxes.push_back(box);
        }
    for (int i = 0; i < steps; ++i)
        world.Step(0.02f, 8, 3);
    StacksRecord record;
    for (b2Body* b : boxes)
    {
        record.poses.insert(record.poses.end(), {b->GetPosition().x, b->GetPosition().y, b->GetAngle()});
        record.awake += b->IsAwake() ? 1 : 0;
    }
    return record;
}
} // namespace

TEST_F(IslandGroupJobsTest, SmallGroupsInPacksStepToTheSameBitsWithAnyWorkerCount)
{
    constexpr int kSteps = 200;
    UseJobs(100, 16);
    UseQueue(0);
    const StacksRecord alone = StepStacksBesideAHeap(kSteps);
    // The stacks must have gone to sleep and the heap stayed awake, or the run shows neither.
    EXPECT_EQ(alone.awake, 80);
    for (bool runHere : {false, true})
        for (int workers : {1, 3, 7})
        {
            UseQueue(workers);
            if (runHere)
                SetStepTaskRunHereBar2D(JobQueue::kWorthWakingNanoseconds);
            const StacksRecord jobs = StepStacksBesideAHeap(kSteps);
            EXPECT_TRUE(SameBits(jobs.poses, alone.poses)) << workers << " workers, run here " << runHere;
            EXPECT_EQ(jobs.awake, alone.awake) << workers << " workers, run here " << runHere;
        }
}
} // namespace zorva2d
