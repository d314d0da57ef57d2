/*
 * Runs small 2D scenes through the step's job tasks and compares the outcome with a run of the
 * same scene without workers. The scene functions return poses, listener events or contact orders
 * as plain vectors, so a test sets the options, runs the scene, changes the worker count and runs
 * it again. Other tests look at a single task's ranges and fence, at the deferred contact effects
 * and at the broad phase's move prediction. The job queue, the run-here bar and the tuning are
 * global, so the order in which a test sets them matters, and the fixture restores them
 * afterwards.
 */
#include "External/Box2D/Box2D/Jobs/Tests/World2DTestScenes.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2StepTasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorva2d
{
namespace
{
// Sets the job options for one test and puts the defaults back; owns the global queue it makes.
class StepJobsTest : public ::testing::Test
{
protected:
    // GoogleTest calls this after a failed ASSERT as well, so the global options cannot leak into
    // the next test.
    void TearDown() override { ResetStepJobs(); }
    // Each call also sets the run-here bar to 0, so a test that wants another bar must set it
    // after this call.
    static void UseQueue(int workers) { UseTestJobQueue(workers); }
    static void UseJobs(bool on, int32_t perJob)
    {
        // Starts from the defaults, so a value not named here is reset by the call, not kept from
        // an earlier one.
        WorldTuning2D tuning;
        tuning.useMultithreading = on;
        tuning.useConsistencySorting = true;
        tuning.m_CollideContactsPerJob = perJob;
        tuning.m_ClearBodyForcesPerJob = perJob;
        tuning.m_UpdateTriggerContactsPerJob = perJob;
        SetWorldTuning2D(tuning);
    }
};

// Logs each listener call with the two bodies' creation numbers.
struct EventLog : b2ContactListener
{
    std::vector<std::string> events;
    // Must hold every body before the first step: the lookup in Add gives an unknown body 0, which
    // is the ground's number.
    std::unordered_map<const b2Body*, int> ids;
    void Add(const char* kind, b2Contact* c)
    {
        // Numbers stand in for pointers because addresses differ from run to run. "begin 1 7" is
        // the first strip meeting the box with i = 4. Fixture A comes first, so a swapped pair
        // shows up as a difference too.
        events.push_back(std::string(kind) + " " + std::to_string(ids[c->GetFixtureA()->GetBody()]) + " " +
                         std::to_string(ids[c->GetFixtureB()->GetBody()]));
    }
    void BeginContact(b2Contact* c) override { Add("begin", c); }
    void EndContact(b2Contact* c) override { Add("end", c); }
    void PreSolve(b2Contact* c, const b2Manifold*) override { Add("pre", c); }
};

struct StepRecord
{
    // Seven floats per box, taken once after the last step: x, y, angle and the four bounds of its
    // fat box. Forty boxes give 280.
    std::vector<float> poses;
    // Covers the whole run in call order, so it also catches runs that end alike but got there
    // differently.
    std::vector<std::string> events;
};

// Boxes rain onto a ground through two sensor strips; some bounce apart again, so contacts are made and lost.
StepRecord StepSensorRain(int steps)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    EventLog log;
    world.SetContactListener(&log);
    b2BodyDef def;
    b2Body* ground = world.CreateBody(&def);
    log.ids[ground] = 0;
    AddBox(ground, 20.0f, 0.5f);
    for (int s = 0; s < 2; ++s)
    {
        // Gives x = -5 and x = 5. The def still has its static type here; the box loop below
        // changes it and reuses the same object.
        def.position = b2Vec2(-5.0f + 10.0f * float(s), 3.0f);
        b2Body* strip = world.CreateBody(&def);
        log.ids[strip] = 1 + s;
        AddBox(strip, 4.0f, 0.2f, 1.0f, true);
    }
    std::vector<b2Body*> bodies;
    for (int i = 0; i < 40; ++i)
    {
        def.type = b2_dynamicBody;
        // Five start heights from 1.0 to 3.8. Boxes with i % 5 == 3 start at 3.1, level with the
        // strips (2.8 to 3.2); those with 4 start above them and the rest below.
        def.position = b2Vec2(-9.0f + 0.45f * float(i), 1.0f + 0.7f * float(i % 5));
        def.angle = 0.1f * float(i);
        b2Body* body = world.CreateBody(&def);
        log.ids[body] = 3 + i;
        AddBox(body, 0.2f, 0.2f);
        bodies.push_back(body);
    }
    for (int i = 0; i < steps; ++i)
    {
        // One box per step gets a push of 400 * 0.02 = 8, which on a mass of 0.4 * 0.4 = 0.16 is
        // about 50 units per second upwards. Over 150 steps each box is thrown three or four
        // times, and the wake flag brings back sleeping ones.
        bodies[size_t(i) % bodies.size()]->ApplyForceToCenter(b2Vec2(0.0f, 400.0f), true);
        world.Step(0.02f, 8, 3);
    }
    StepRecord record;
    for (b2Body* b : bodies)
    {
        record.poses.push_back(b->GetPosition().x);
        record.poses.push_back(b->GetPosition().y);
        record.poses.push_back(b->GetAngle());
        // The tree's fat boxes show the fixture synchronisation's moves.
        const b2AABB& fat =
            world.m_contactManager.m_broadPhase.GetFatAABB(b->GetFixtureList()->GetProxies()[0].proxyId);
        record.poses.insert(record.poses.end(),
                            {fat.lowerBound.x, fat.lowerBound.y, fat.upperBound.x, fat.upperBound.y});
        // The box pushed before the last step would still hold 400 here if that step had not
        // cleared its forces.
        EXPECT_EQ(b->GetForce().y, 0.0f);
    }
    record.events = std::move(log.events);
    // The log is declared after the world and is destroyed first, so it has to be detached before
    // the world's destructor runs.
    world.SetContactListener(nullptr);
    return record;
}

// Builds a tower of eight unit boxes, each 0.01 above and 0.01 to the side of the one beneath, so
// it soon settles into one connected stack.
std::vector<float> StepStack(int steps)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    AddBoxBody(world, b2_staticBody, b2Vec2(0.0f, -0.5f), 0.5f);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < 8; ++i)
        bodies.push_back(AddBoxBody(world, b2_dynamicBody, b2Vec2(0.01f * float(i), 0.5f + 1.01f * float(i)), 0.5f));
    // Poses are taken after every step, so a difference that later evens out is still seen: 200
    // steps * 8 boxes * 3 values = 4800 floats.
    std::vector<float> poses;
    for (int i = 0; i < steps; ++i)
    {
        world.Step(0.02f, 8, 3);
        for (b2Body* b : bodies)
        {
            poses.push_back(b->GetPosition().x);
            poses.push_back(b->GetPosition().y);
            poses.push_back(b->GetAngle());
        }
    }
    return poses;
}

// Keeps the bodies of one pair apart once asked.
struct RejectingFilter : b2ContactFilter
{
    bool reject = false;
    // With reject off the stock filter decides, so a pair can first be made in the normal way and
    // be refused later.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return !reject && b2ContactFilter::ShouldCollide(a, b); }
};

// Plain counters without a lock: they are right only if the world makes its callbacks from one
// thread at a time.
struct Counts : b2ContactListener
{
    int begins = 0, ends = 0, preSolves = 0;
    void BeginContact(b2Contact*) override { ++begins; }
    void EndContact(b2Contact*) override { ++ends; }
    void PreSolve(b2Contact*, const b2Manifold*) override { ++preSolves; }
};
} // namespace

TEST_F(StepJobsTest, EmptyArraySchedulesNothingAndTenItemsSplitIntoFourRanges)
{
    UseQueue(4);
    b2World world(b2Vec2(0.0f, 0.0f));
    dynamic_array<b2Body*> none(kMemTempAlloc);
    // With no bodies there is not even an empty range, and Complete must still be callable on the
    // empty fence.
    b2ClearBodyForcesTask empty(&world, none);
    empty.Execute();
    EXPECT_EQ(empty.m_jobCount, 0);
    EXPECT_TRUE(empty.m_fence.IsEmpty());
    empty.Complete();
    EXPECT_TRUE(empty.m_fence.IsEmpty());

    for (int i = 0; i < 10; ++i)
        AddBoxBody(world, b2_dynamicBody, b2Vec2(3.0f * float(i), 0.0f), 0.5f)
            ->ApplyForceToCenter(b2Vec2(1.0f, 2.0f), true);
    // Set after the empty task and before the next one is executed. Ten bodies at three per job
    // make four ranges, the last one taking the remainder 10 - 9 = 1.
    UseJobs(true, 3);
    const std::pair<size_t, size_t> expected[] = {{0, 3}, {3, 3}, {6, 3}, {9, 1}};
    b2ClearBodyForcesTask task(&world, world.m_nonStaticBodies);
    task.Execute();
    // Has to be checked between Execute and Complete. A fence that is not empty means work was
    // handed to the queue, so the forces may be read only after Complete.
    EXPECT_FALSE(task.m_fence.IsEmpty());
    task.Complete();
    ASSERT_EQ(task.m_jobCount, 4);
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ(std::make_pair(task.m_ranges[j].startIndex, task.m_ranges[j].count), expected[j]);
        EXPECT_EQ(task.m_ranges[j].totalJobCount, 4u);
    }
    for (b2Body* b : world.m_nonStaticBodies)
        EXPECT_EQ(b->GetForce().x, 0.0f);

    // Without workers the task is one range, run at once.
    UseQueue(0);
    // The tuning still asks for jobs of three bodies; the absence of a queue alone turns the work
    // into one range of ten.
    b2ClearBodyForcesTask serial(&world, world.m_nonStaticBodies);
    serial.Execute();
    EXPECT_EQ(serial.m_jobCount, 1);
    EXPECT_EQ(serial.m_ranges[0].count, 10u);
    EXPECT_TRUE(serial.m_fence.IsEmpty());
}

TEST_F(StepJobsTest, TasksOfShortRunsRunHereInTheirRanges)
{
    UseQueue(4);
    // Must come after UseQueue, which sets the bar to 0 and would send these ranges to the
    // workers.
    SetStepTaskRunHereBar2D(JobQueue::kWorthWakingNanoseconds);
    UseJobs(true, 3);
    b2World world(b2Vec2(0.0f, 0.0f));
    for (int i = 0; i < 10; ++i)
        AddBoxBody(world, b2_dynamicBody, b2Vec2(3.0f * float(i), 0.0f), 0.5f);
    // The first run learns the type's cost here; ten bodies' forces are far below a wake-up's worth after it.
    for (int run = 0; run < 2; ++run)
    {
        // The forces are applied anew for each run, since the task of the run before has cleared
        // them.
        for (b2Body* b : world.m_nonStaticBodies)
            b->ApplyForceToCenter(b2Vec2(1.0f, 2.0f), true);
        b2ClearBodyForcesTask task(&world, world.m_nonStaticBodies);
        task.Execute();
        // Nothing was handed over, so the forces can be read below without a call to Complete.
        EXPECT_TRUE(task.m_fence.IsEmpty()) << run;
        // Running on this thread does not change the split: still 3, 3, 3 and 1.
        EXPECT_EQ(task.m_jobCount, 4) << run;
        for (b2Body* b : world.m_nonStaticBodies)
            EXPECT_EQ(b->GetForce().y, 0.0f) << run;
    }
}

TEST_F(StepJobsTest, CollideAndSensorResultsDoNotDependOnTheWorkerCount)
{
    UseJobs(true, 2);
    // UseQueue has not been called yet, so the reference run has the job options on but no
    // workers.
    const StepRecord alone = StepSensorRain(150);
    // The scene must lose contacts and touch the sensors, or it shows nothing of the deferred paths.
    ASSERT_NE(std::count_if(alone.events.begin(), alone.events.end(),
                            [](const std::string& e) { return e.rfind("end ", 0) == 0; }),
              0);
    ASSERT_NE(std::count_if(alone.events.begin(), alone.events.end(),
                            [](const std::string& e)
                            { return e.rfind("begin 1", 0) == 0 || e.rfind("begin 2", 0) == 0; }),
              0);
    for (int workers : {1, 3, 7})
    {
        UseQueue(workers);
        const StepRecord record = StepSensorRain(150);
        EXPECT_EQ(record.events, alone.events) << workers << " workers";
        // Stops the test on a mismatch, because memcmp reads the reference's length from both
        // arrays.
        ASSERT_EQ(record.poses.size(), alone.poses.size());
        // Compares bits, which is stricter than comparing floats: even 0.0 against -0.0 would
        // count as a difference.
        EXPECT_EQ(0, std::memcmp(record.poses.data(), alone.poses.data(), alone.poses.size() * sizeof(float)))
            << workers << " workers";
    }
}

TEST_F(StepJobsTest, OneIslandStepsToTheSamePosesWithJobsOffAndOn)
{
    // Must run before UseQueue and UseJobs, as this is the reference with default tuning and no
    // queue.
    const std::vector<float> serial = StepStack(200);
    UseQueue(3);
    UseJobs(true, 2);
    const std::vector<float> jobs = StepStack(200);
    ASSERT_EQ(jobs.size(), serial.size());
    EXPECT_EQ(0, std::memcmp(jobs.data(), serial.data(), serial.size() * sizeof(float)));
    // The same with the phases' own choice of running short tasks on the stepping thread.
    SetStepTaskRunHereBar2D(JobQueue::kWorthWakingNanoseconds);
    // Same queue and tuning as the run before; only the bar differs, so a mismatch here points at
    // the choice of thread.
    const std::vector<float> here = StepStack(200);
    ASSERT_EQ(here.size(), serial.size());
    EXPECT_EQ(0, std::memcmp(here.data(), serial.data(), serial.size() * sizeof(float)));
}

TEST_F(StepJobsTest, DeferredContactEffectsApplyOnTheSteppingThread)
{
    UseQueue(3);
    UseJobs(true, 1);
    b2World world(b2Vec2(0.0f, 0.0f));
    RejectingFilter filter;
    Counts counts;
    world.SetContactFilter(&filter);
    world.SetContactListener(&counts);

    // A rejected touching contact is destroyed by the apply step, with its EndContact.
    AddBoxBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 0.5f);
    // The centres are 0.9 apart and the half sizes add up to 1.0, so the boxes overlap by 0.1 and
    // touch in the first step.
    AddBoxBody(world, b2_dynamicBody, b2Vec2(0.9f, 0.0f), 0.5f);
    world.Step(0.02f, 8, 3);
    ASSERT_EQ(world.GetContactCount(), 1);
    ASSERT_TRUE(world.GetContactList()->IsTouching());
    filter.reject = true;
    // An existing contact is put to the filter again only when it is flagged, so switching reject
    // on would not be enough by itself.
    world.GetContactList()->FlagForFiltering();
    world.Step(0.02f, 8, 3);
    EXPECT_EQ(world.GetContactCount(), 0);
    EXPECT_EQ(counts.ends, 1);
    filter.reject = false;

    // A sensor contact wakes nothing and gets no PreSolve.
    b2World sensors(b2Vec2(0.0f, 0.0f));
    Counts sensorCounts;
    sensors.SetContactListener(&sensorCounts);
    // Created asleep. The probe passes through it, and any wake-up by the sensor contact would
    // show in IsAwake at the end.
    b2Body* sleeper = AddBoxBody(sensors, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 0.5f, false);
    b2Body* probe = AddBody(sensors, b2_dynamicBody, b2Vec2(3.0f, 0.0f));
    AddBox(probe, 0.5f, 0.5f, 1.0f, true);
    probe->SetSleepingAllowed(false);
    // Covers 20 * 0.02 = 0.4 a step, so ten steps take the probe from x = 3 to x = -1, across the
    // sleeper at 0.
    probe->SetLinearVelocity(b2Vec2(-20.0f, 0.0f));
    for (int i = 0; i < 10; ++i)
        sensors.Step(0.02f, 8, 3);
    EXPECT_GE(sensorCounts.begins, 1);
    EXPECT_EQ(sensorCounts.preSolves, 0);
    EXPECT_FALSE(sleeper->IsAwake());

    // A kept-disabled contact stays disabled while its touching state follows the bodies.
    b2World kept(b2Vec2(0.0f, 0.0f));
    Counts keptCounts;
    kept.SetContactListener(&keptCounts);
    AddBoxBody(kept, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 0.5f);
    b2Body* mover = AddBoxBody(kept, b2_dynamicBody, b2Vec2(0.9f, 0.0f), 0.5f);
    kept.Step(0.02f, 8, 3);
    ASSERT_EQ(kept.GetContactCount(), 1);
    // The pointer is used again after the next step, which is valid only while the contact lives;
    // the second count check guards that.
    b2Contact* contact = kept.GetContactList();
    contact->SetKeepDisabled(true);
    contact->SetEnabled(false);
    // Leaves a gap of 1.05 - 1.0 = 0.05: wide enough to end the touch, yet small enough for the
    // fat boxes to overlap and keep the contact.
    mover->SetTransform(b2Vec2(1.05f, 0.0f), 0.0f);
    mover->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    kept.Step(0.02f, 8, 3);
    ASSERT_EQ(kept.GetContactCount(), 1);
    EXPECT_FALSE(contact->IsEnabled());
    EXPECT_FALSE(contact->IsTouching());
    EXPECT_EQ(keptCounts.ends, 1);
    // The deferred bits are work notes for the apply step, so none may be left once the step is
    // over.
    EXPECT_EQ(contact->m_flags & b2Contact::e_deferredFlags, 0u);
}
} // namespace zorva2d

namespace zorva2d
{
namespace
{
// The order of the contacts array, as pairs of the bodies' creation numbers.
std::vector<std::pair<int, int>> ContactOrder(b2World& world, const std::vector<b2Body*>& bodies)
{
    std::vector<std::pair<int, int>> order;
    for (b2Contact* c : world.m_contactManager.m_contacts)
    {
        // The index in the vector is the creation number, which makes orders from different worlds
        // comparable. A body missing from the vector would give its size.
        const auto a = std::find(bodies.begin(), bodies.end(), c->GetFixtureA()->GetBody()) - bodies.begin();
        const auto b = std::find(bodies.begin(), bodies.end(), c->GetFixtureB()->GetBody()) - bodies.begin();
        order.emplace_back(int(a), int(b));
    }
    return order;
}

// A grid of overlapping boxes whose contacts are all made by the first search.
std::vector<std::pair<int, int>> FirstSearchOrder()
{
    b2World world(b2Vec2(0.0f, 0.0f));
    std::vector<b2Body*> bodies;
    for (int i = 0; i < 60; ++i)
        bodies.push_back(AddBoxBody(world, b2_dynamicBody, b2Vec2(0.8f * float(i % 10), 0.8f * float(i / 10)), 0.5f));
    // A step of zero length searches for contacts without moving the bodies, so the order depends
    // on the grid alone.
    world.Step(0.0f, 8, 3);
    EXPECT_EQ(world.m_contactManager.m_broadPhase.GetMoveCount(), 0);
    return ContactOrder(world, bodies);
}
} // namespace

TEST_F(StepJobsTest, NewContactSearchMakesEachPairOnceAndEmptiesTheMoveBuffer)
{
    UseQueue(3);
    for (bool sorting : {false, true})
    {
        WorldTuning2D tuning;
        tuning.useMultithreading = true;
        tuning.useConsistencySorting = sorting;
        // One moved proxy per job, so two boxes that meet are searched from different jobs.
        tuning.m_NewContactsPerJob = 1;
        SetWorldTuning2D(tuning);
        b2World world(b2Vec2(0.0f, 0.0f));
        // Far-off movers fill the move buffer, so the two boxes below fall into different jobs.
        for (int i = 0; i < 6; ++i)
            AddBoxBody(world, b2_dynamicBody, b2Vec2(100.0f + 5.0f * float(i), 0.0f), 0.5f)
                ->SetLinearVelocity(b2Vec2(0.0f, 5.0f));
        b2Body* left = AddBoxBody(world, b2_dynamicBody, b2Vec2(-3.0f, 0.0f), 0.5f);
        b2Body* right = AddBoxBody(world, b2_dynamicBody, b2Vec2(3.0f, 0.0f), 0.5f);
        // Each box covers 0.2 a step, so the gap of 5 between their faces closes by 0.4 and is
        // gone within 13 steps. The limit of 20 below leaves room.
        left->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
        right->SetLinearVelocity(b2Vec2(-10.0f, 0.0f));
        world.Step(0.02f, 8, 3);
        EXPECT_EQ(world.GetContactCount(), 0) << sorting;
        EXPECT_EQ(world.m_contactManager.m_broadPhase.GetMoveCount(), 0) << sorting;
        int firstContactStep = -1;
        for (int step = 0; step < 20 && firstContactStep < 0; ++step)
        {
            world.Step(0.02f, 8, 3);
            if (world.GetContactCount() > 0)
                firstContactStep = step;
        }
        ASSERT_GE(firstContactStep, 0) << sorting;
        // The loop stops in the step that made the contact. When both boxes are in the move
        // buffer, each one's search finds the other, and the pair must still become a single
        // contact.
        EXPECT_EQ(world.GetContactCount(), 1) << sorting;
        EXPECT_EQ(world.m_contactManager.m_broadPhase.GetMoveCount(), 0) << sorting;
    }
}

TEST_F(StepJobsTest, SortedNewContactsComeInTheSerialSearchOrder)
{
    // Taken with default tuning and no queue, before either is changed below.
    const std::vector<std::pair<int, int>> serial = FirstSearchOrder();
    // Neighbours in the 10 by 6 grid overlap side by side (54 pairs), one above the other (50) and
    // diagonally (90), 194 in all, so the order is a real test.
    ASSERT_GT(serial.size(), 100u);
    WorldTuning2D tuning;
    tuning.useMultithreading = true;
    tuning.useConsistencySorting = true;
    tuning.m_NewContactsPerJob = 2;
    SetWorldTuning2D(tuning);
    for (int workers : {0, 2, 7})
    {
        UseQueue(workers);
        EXPECT_EQ(FirstSearchOrder(), serial) << workers << " workers";
    }
}
} // namespace zorva2d

namespace zorva2d
{
namespace
{
// Keeps the raw pointers only to compare them with contacts fetched before the step.
struct PreSolveOrder : b2ContactListener
{
    std::vector<b2Contact*> order;
    void PreSolve(b2Contact* c, const b2Manifold*) override { order.push_back(c); }
};

// Bullets fired into a wall of loose boxes: sub-steps advance bodies to different start fractions.
std::vector<float> StepBulletsIntoBoxes(bool allowSleep = true)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, -0.5f));
    AddBox(ground, 30.0f, 0.5f);
    std::vector<b2Body*> bodies;
    // Three columns of ten boxes. Columns stand 0.3 apart, exactly a box width, and layers 0.31,
    // which leaves a gap of 0.01.
    for (int i = 0; i < 30; ++i)
        bodies.push_back(
            AddBoxBody(world, b2_dynamicBody, b2Vec2(5.0f + 0.3f * float(i % 3), 0.15f + 0.31f * float(i / 3)), 0.15f));
    for (int i = 0; i < 12; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.bullet = true;
        // Heights run from 0.3 to 3.05, within the wall's top at 3.09, and each bullet starts one
        // unit further back than the last, so the hits are spread out.
        def.position = b2Vec2(-5.0f - float(i), 0.3f + 0.25f * float(i));
        // Before any speed limit the first bullet covers 300 * 0.02 = 6 units a step, twenty times
        // a box's width, so it depends on the impact search to hit the wall.
        def.linearVelocity = b2Vec2(300.0f + 10.0f * float(i), 0.0f);
        b2Body* bullet = world.CreateBody(&def);
        AddBox(bullet, 0.05f, 0.05f);
        bodies.push_back(bullet);
    }
    for (b2Body* b : bodies)
        b->SetSleepingAllowed(allowSleep);
    std::vector<float> poses;
    for (int step = 0; step < 60; ++step)
    {
        world.Step(0.02f, 8, 3);
        for (b2Body* b : bodies)
            poses.insert(poses.end(), {b->GetPosition().x, b->GetPosition().y, b->GetAngle()});
    }
    return poses;
}
} // namespace

TEST_F(StepJobsTest, EarliestImpactSearchKeepsTheSerialOrderAndResults)
{
    // Each contact alone in a job: of equal times the earlier contact still wins.
    WorldTuning2D tuning;
    tuning.useMultithreading = true;
    tuning.useConsistencySorting = true;
    tuning.m_FindNearestContactsPerJob = 1;
    SetWorldTuning2D(tuning);
    UseQueue(3);
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* bullets[2];
    AddMirroredBulletsBeforeAWall(world, bullets);
    ASSERT_EQ(world.m_contactManager.m_continuousContacts.size(), 2u);
    // Equal speeds at mirrored places give both bullets the same impact time, the tie this part is
    // about. The speed is set only now, after the helper's zero step has made the contacts.
    for (b2Body* b : bullets)
        b->SetLinearVelocity(b2Vec2(1000.0f, 0.0f));
    PreSolveOrder listener;
    world.SetContactListener(&listener);
    // Fetched before the step, while the array still has the order that decides the tie.
    b2Contact* first = world.m_contactManager.m_continuousContacts[0];
    b2Contact* second = world.m_contactManager.m_continuousContacts[1];
    world.Step(0.02f, 8, 3);
    world.SetContactListener(nullptr);
    ASSERT_GE(listener.order.size(), 2u);
    // The bullets start 9.9 - 9.75 = 0.15 short of the wall and do not touch it in the ordinary
    // collide pass, so these calls come from the impact sub-steps.
    EXPECT_EQ(listener.order[0], first);
    EXPECT_EQ(listener.order[1], second);

    // The search's sweep advances give the same poses however the contacts are split. Each island is a group
    // of its own, so the discrete solve's job form matches the serial one too.
    SetWorldTuning2D(WorldTuning2D());
    UseQueue(0);
    const std::vector<float> serial = StepBulletsIntoBoxes();
    // Changes the tuning object from above, so multithreading and sorting stay on.
    tuning.m_FindNearestContactsPerJob = 2;
    tuning.m_IslandSolverCostThreshold = 1;
    SetWorldTuning2D(tuning);
    for (int workers : {0, 1, 3, 7})
    {
        UseQueue(workers);
        const std::vector<float> jobs = StepBulletsIntoBoxes();
        ASSERT_EQ(jobs.size(), serial.size());
        EXPECT_EQ(0, std::memcmp(jobs.data(), serial.data(), serial.size() * sizeof(float))) << workers << " workers";
    }

    // Every sub-step island split into one-body jobs for its integration and its broad-phase update. One-body
    // ranges also decide sleep body by body in the discrete solve, so nothing sleeps here.
    SetWorldTuning2D(WorldTuning2D());
    UseQueue(0);
    // Needs its own reference, because bodies that may not sleep can move differently from those
    // in the run above.
    const std::vector<float> awake = StepBulletsIntoBoxes(false);
    // The two contacts per job and the cost threshold of 1 from the part before stay in force.
    tuning.m_IslandSolverBodiesPerJob = 1;
    tuning.m_SyncContinuousFixturesPerJob = 1;
    SetWorldTuning2D(tuning);
    for (int workers : {0, 3})
    {
        UseQueue(workers);
        const std::vector<float> jobs = StepBulletsIntoBoxes(false);
        ASSERT_EQ(jobs.size(), awake.size());
        EXPECT_EQ(0, std::memcmp(jobs.data(), awake.data(), awake.size() * sizeof(float))) << workers << " workers";
    }
}

TEST(BroadPhase2D, ProxyNeedsMoveAnswersAsTheTreeMoves)
{
    // A small move stays in the fat box; a fast one leaves it and grows it along the move; at rest again the
    // grown box is too large and is fitted anew; then the fitted box holds.
    const struct
    {
        float shift;
        float displacement;
        bool moves;
    } cases[] = {{0.05f, 0.05f, false}, {0.5f, 0.45f, true}, {0.5f, 0.0f, true}, {0.5f, 0.0f, false}};
    b2BroadPhase broadPhase;
    b2AABB start;
    start.lowerBound = b2Vec2(0.0f, 0.0f);
    start.upperBound = b2Vec2(1.0f, 1.0f);
    const int32 proxy = broadPhase.CreateProxy(start, nullptr);
    // Creating the proxy puts it in the move buffer; clearing it means later entries come from the
    // moves under test.
    broadPhase.ClearMoveBuffer();
    // The cases share one proxy and must run in this order: each starts from the fat box the one
    // before left behind.
    for (const auto& test : cases)
    {
        // The shift counts from the start box, not from the last case, so the last three cases all
        // place it at x = 0.5 to 1.5 and differ only in displacement and fat box.
        b2AABB box = start;
        box.lowerBound.x += test.shift;
        box.upperBound.x += test.shift;
        const b2Vec2 displacement(test.displacement, 0.0f);
        // Asked before MoveProxy, which may replace the fat box the answer depends on.
        const bool predicted = broadPhase.ProxyNeedsMove(proxy, box, displacement);
        // The buffer is not emptied between cases, so only its growth tells whether this move was
        // recorded.
        const int32 before = broadPhase.GetMoveCount();
        broadPhase.MoveProxy(proxy, box, displacement);
        EXPECT_EQ(predicted, broadPhase.GetMoveCount() > before) << test.shift << " " << test.displacement;
        EXPECT_EQ(predicted, test.moves) << test.shift << " " << test.displacement;
    }
}
} // namespace zorva2d
