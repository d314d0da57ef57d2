// The contacts store over real fixtures: the report states a pair moves through, who the messages name, the
// 32-contact bound, sleeping bodies, reports while the world is not playing, rebuilds in place, the job split
// and the delivery order.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// A flat copy of one delivered message. Tests read it after the step has finished, so it keeps
// counts taken during delivery instead of the pointer to the collision.
struct SeenMessage
{
    std::string name;
    Collider2D* colliders[2];
    Rigidbody2D* rigidbodies[2];
    int trackedCount; // -1 for a trigger
    // Sum of the points over the tracked contacts. It is 0 for a trigger and for an exit alike;
    // trackedCount tells the two apart (-1 against 0).
    int pointCount;
    uint32_t restrictions; // the script-call restrictions while it is delivered
};

// Runs each test with freshly reset settings, a playing world and an observer on the default
// scene's contacts store. Record turns each delivery into an entry of m_Seen, and tests compare
// that log with the pairs left in the store.
class PhysicsContacts2DTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Read before the slot is overwritten below, because TearDown has to put this object back.
        m_SavedSettings = GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings);
        m_Settings = CreateObjectFromCode<Physics2DSettings>(kDefaultAwakeFromLoad);
        m_Settings->Reset();
        SetManagerInSlot(ManagerContext::kPhysics2DSettings, m_Settings);
        m_WasPlaying = IsWorldPlaying();
        // Messages are withheld while the world is not playing, so without this the log would stay
        // empty.
        SetIsWorldPlaying(true);
        // Record is static, so the fixture travels as the user data and is cast back there.
        Contacts().SetMessageObserver(&Record, this);
    }
    void TearDown() override
    {
        // The observer comes off first, so that a message raised by the destruction below does not
        // reach the fixture's log or a test's handler.
        Contacts().SetMessageObserver(nullptr, nullptr);
        // Reverse creation order: an object parented to an earlier one is destroyed before its
        // parent.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        SetIsWorldPlaying(m_WasPlaying);
        // The slot gets the saved settings back before the temporary ones are destroyed, so it
        // does not point at a dead object in between.
        SetManagerInSlot(ManagerContext::kPhysics2DSettings, m_SavedSettings);
        DestroyObjectHighLevel(m_Settings);
        EngineTest::TearDown();
    }
    static void Record(void* userData, const ContactMessage2D& message)
    {
        // Braces fill the members in declaration order, so a new member of SeenMessage needs its
        // value at the same place here. The restrictions are read now because they hold during
        // delivery and are given back after it.
        SeenMessage seen{message.message->name,
                         {message.colliders[0], message.colliders[1]},
                         {message.rigidbodies[0], message.rigidbodies[1]},
                         -1,
                         0,
                         GetScriptCallRestrictions()};
        // A trigger's message has no collision; the -1 and 0 set above then stand.
        if (message.collision != nullptr)
        {
            seen.trackedCount = message.collision->trackedCount;
            for (int i = 0; i < message.collision->trackedCount; ++i)
                seen.pointCount += message.collision->contacts[i].pointCount;
        }
        PhysicsContacts2DTest& test = *static_cast<PhysicsContacts2DTest*>(userData);
        // Logged before the handler runs, so messages that the handler itself causes land after
        // the one that caused them. The handler gets the local copy, since such nested entries can
        // reallocate m_Seen.
        test.m_Seen.push_back(seen);
        if (test.m_OnSeen)
            test.m_OnSeen(seen);
    }
    // Whatever is placed here is also listed in m_Objects and so destroyed by TearDown. A test
    // that destroys objects itself must take them off that list.
    GameObject& Place(const char* name, Vector3f position)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        go.QueryComponent<Transform>()->SetPosition(position);
        return go;
    }
    // A unit box without gravity on a body of the type, or on the ground (-1).
    BoxCollider2D& Box(const char* name, Vector3f position, int bodyType, bool trigger = false)
    {
        GameObject& go = Place(name, position);
        if (bodyType >= 0)
        {
            // The body is added before the collider, and gravity is off so that a box moves
            // through contacts or Move and does not fall between steps.
            Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
            body.SetBodyType(bodyType);
            body.SetGravityScale(0.0f);
        }
        BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
        box.SetIsTrigger(trigger);
        return box;
    }
    static PhysicsManager2D& Manager() { return *GetPhysicsManager2DPtr(); }
    static PhysicsScene2D& Scene() { return *Manager().GetPhysicsScene(Manager().GetDefaultPhysicsScene()); }
    static PhysicsContacts2D& Contacts() { return *Scene().GetContacts(); }
    // A failed assertion here leaves Step and not the calling test, which goes on with its own
    // checks.
    void Step() { ASSERT_TRUE(Manager().Simulate(Scene(), 0.02f)); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const SeenMessage& seen : m_Seen)
            names.push_back(seen.name);
        return names;
    }
    // Takes any component, so a test can pass a body or a collider. The contacts change at the
    // next Step, not here.
    static void Move(Component& component, Vector3f position)
    {
        component.GetGameObject().QueryComponent<Transform>()->SetPosition(position);
    }

    std::vector<GameObject*> m_Objects;
    std::vector<SeenMessage> m_Seen;
    // Runs inside the delivery, after each message is recorded.
    std::function<void(const SeenMessage&)> m_OnSeen;
    Physics2DSettings* m_Settings = nullptr;
    Object* m_SavedSettings = nullptr;
    bool m_WasPlaying = false;
};

TEST_F(PhysicsContacts2DTest, ATouchOfThreeStepsEntersStaysTwiceAndExitsNamingBothSidesAndTheirBodies)
{
    // The moving box's collider hangs below its body's object, so that object gets the messages too; the
    // ground box has no body.
    GameObject& holder = Place("holder", Vector3f(0, 0, 0));
    Rigidbody2D& body = AddComponent<Rigidbody2D>(holder);
    body.SetGravityScale(0.0f);
    GameObject& child = Place("child", Vector3f(0, 0, 0));
    SetParent(child, &holder);
    BoxCollider2D& moving = AddComponent<BoxCollider2D>(child);
    BoxCollider2D& ground = Box("ground", Vector3f(0.5f, 0, 0), -1);

    // The boxes overlap by half a unit from the start, so the first step gives the enter and the
    // next two a stay each.
    for (int i = 0; i < 3; ++i)
        Step();
    Move(body, Vector3f(10, 0, 0));
    Step();
    EXPECT_EQ((std::vector<std::string>{"OnCollisionEnter2D", "OnCollisionStay2D", "OnCollisionStay2D",
                                        "OnCollisionExit2D"}),
              Names());
    // A message lists the collider with the lower instance ID first, whichever was created or
    // moved first. The bodies follow the same order, so the ground's null sits at the ground's
    // index.
    const bool movingFirst = moving.GetInstanceID() < ground.GetInstanceID();
    for (const SeenMessage& seen : m_Seen)
    {
        EXPECT_EQ(movingFirst ? &moving : &ground, seen.colliders[0]);
        EXPECT_EQ(movingFirst ? &ground : &moving, seen.colliders[1]);
        EXPECT_EQ(&body, seen.rigidbodies[movingFirst ? 0 : 1]);
        EXPECT_EQ(nullptr, seen.rigidbodies[movingFirst ? 1 : 0]);
    }
    EXPECT_GT(m_Seen[0].pointCount, 0);
    // Once the exit is delivered the pair leaves the store.
    EXPECT_EQ(0u, Contacts().GetPairCount());
    // Delivery forbids immediate destruction and gives the restrictions back afterwards.
    for (const SeenMessage& seen : m_Seen)
        EXPECT_NE(0u, seen.restrictions & kForbidImmediateDestroy);
    EXPECT_EQ(0u, GetScriptCallRestrictions() & kForbidImmediateDestroy);

    // A body on its collider's own object is left out, so that the object is not told twice.
    m_Seen.clear();
    // The first box now stands at x 10, so this one meets the ground alone and a single message is
    // expected.
    BoxCollider2D& own = Box("own", Vector3f(0.5f, 0, 0), kRigidbodyDynamic);
    Step();
    ASSERT_EQ(1u, m_Seen.size());
    EXPECT_EQ(nullptr, m_Seen[0].rigidbodies[0]);
    EXPECT_EQ(nullptr, m_Seen[0].rigidbodies[1]);
    (void)own;
}

TEST_F(PhysicsContacts2DTest, ATouchBegunAndEndedInOneStepReportsEnterWithItsPointsThenExitWithNone)
{
    Box("a", Vector3f(0, 0, 0), kRigidbodyDynamic);
    Box("b", Vector3f(0.5f, 0, 0), -1);
    // Stepping the scene directly, in place of Simulate, lets the test end the contact by hand and
    // then ask for the report itself.
    Scene().Step(8, 3, 0.02f);
    // Two boxes are placed, so the head of the world's list is their contact.
    zorva2d::b2Contact* contact = Scene().GetWorld()->GetContactList();
    ASSERT_NE(nullptr, contact);
    ASSERT_TRUE(contact->IsTouching());
    Contacts().EndContact(contact);
    Contacts().ReportContacts(nullptr, true);
    ASSERT_EQ((std::vector<std::string>{"OnCollisionEnter2D", "OnCollisionExit2D"}), Names());
    // The enter still carries the contact that has already ended, with its points; the exit after
    // it has an empty list.
    EXPECT_EQ(1, m_Seen[0].trackedCount);
    EXPECT_GT(m_Seen[0].pointCount, 0);
    EXPECT_EQ(0, m_Seen[1].trackedCount);
    EXPECT_EQ(0u, Contacts().GetPairCount());
}

TEST_F(PhysicsContacts2DTest, AThirtyThirdContactOfAPairIsIgnoredAndItsEndChangesNothing)
{
    // Forty edges under one wide box: one world contact per edge.
    GameObject& floor = Place("floor", Vector3f(0, 0, 0));
    EdgeCollider2D& edges = AddComponent<EdgeCollider2D>(floor);
    std::vector<Vector2f> points;
    // 41 points from x -2 to 2 make 40 edges of 0.1 each.
    for (int i = 0; i <= 40; ++i)
        points.push_back(Vector2f(-2.0f + 0.1f * float(i), 0.0f));
    ASSERT_TRUE(edges.SetPoints(points.data(), points.size()));
    // The box's underside is at 0.45 - 0.5 = -0.05, just below the edges, and its width of 5
    // reaches past both ends, so each edge touches it.
    BoxCollider2D& box = Box("box", Vector3f(0, 0.45f, 0), kRigidbodyDynamic);
    box.SetSize(Vector2f(5.0f, 1.0f));
    Step();
    const Collision2DRecord* pair = Contacts().FindPair(&box, &edges);
    ASSERT_NE(nullptr, pair);
    EXPECT_EQ(32, pair->trackedCount);
    EXPECT_EQ(32, pair->touchingCount);
    int untracked = 0;
    zorva2d::b2Contact* spare = nullptr;
    // An index of -2 marks a touching contact that got no entry in its pair. Of 40 contacts 32 are
    // tracked, which leaves 8.
    for (zorva2d::b2Contact* c = Scene().GetWorld()->GetContactList(); c != nullptr; c = c->GetNext())
        if (c->IsTouching() && c->m_pairEntryIndex == -2)
        {
            ++untracked;
            spare = c;
        }
    EXPECT_EQ(8, untracked);
    ASSERT_NE(nullptr, spare);
    // Ending an untracked contact must lower neither count. If it did, the pair could exit while
    // tracked contacts still touch.
    Contacts().EndContact(spare);
    EXPECT_EQ(32, pair->trackedCount);
    EXPECT_EQ(32, pair->touchingCount);
    // The step has already delivered the enter, after which the state moves on to stay.
    EXPECT_EQ(kContactStay, pair->reportState);
}

TEST_F(PhysicsContacts2DTest, StaysStopWhileTheBodiesSleepAndResumeWhenOneWakes)
{
    BoxCollider2D& box = Box("box", Vector3f(0, 0, 0), kRigidbodyDynamic);
    Box("ground", Vector3f(0.9f, 0, 0), -1);
    Step();
    Step();
    // One enter and one stay; the counts below build on these two.
    ASSERT_EQ(2u, m_Seen.size());
    zorva2d::b2Body* body = box.GetAttachedRigidbody(false)->GetBody();
    // Put to sleep by hand, so the test does not wait for the solver to let the body rest.
    body->SetAwake(false);
    Step();
    Step();
    EXPECT_EQ(2u, m_Seen.size());
    ASSERT_EQ(1u, Contacts().GetPairCount());
    // The sleeping pair keeps its place and its state, which is why waking continues with a stay
    // and not with a second enter.
    EXPECT_EQ(kContactStay, Contacts().GetPair(0)->reportState);
    body->SetAwake(true);
    Step();
    ASSERT_EQ(3u, m_Seen.size());
    EXPECT_EQ("OnCollisionStay2D", m_Seen[2].name);
}

TEST_F(PhysicsContacts2DTest, WithTheWorldNotPlayingStatesAdvanceAndEndedPairsGoWithoutMessages)
{
    SetIsWorldPlaying(false);
    BoxCollider2D& box = Box("box", Vector3f(0, 0, 0), kRigidbodyDynamic);
    Box("ground", Vector3f(0.5f, 0, 0), -1);
    Step();
    ASSERT_EQ(1u, Contacts().GetPairCount());
    // The state moves from enter to stay without a message, just as it does when the enter is
    // delivered.
    EXPECT_EQ(kContactStay, Contacts().GetPair(0)->reportState);
    Move(box, Vector3f(10, 0, 0));
    Step();
    EXPECT_EQ(0u, Contacts().GetPairCount());
    EXPECT_TRUE(m_Seen.empty());
}

TEST_F(PhysicsContacts2DTest, AColliderRebuiltInPlaceWhileTouchingStaysWithoutExitOrEnter)
{
    BoxCollider2D& box = Box("box", Vector3f(0, 0, 0), kRigidbodyDynamic);
    Box("ground", Vector3f(0.5f, 0, 0), -1);
    Step();
    // The new size rebuilds the box's shape while it touches the ground. The pair must survive
    // that and give one stay per step.
    box.SetSize(Vector2f(1.2f, 1.2f));
    Step();
    Step();
    EXPECT_EQ((std::vector<std::string>{"OnCollisionEnter2D", "OnCollisionStay2D", "OnCollisionStay2D"}), Names());
    EXPECT_EQ(1u, Contacts().GetPairCount());
}

TEST_F(PhysicsContacts2DTest, DisablingAColliderReportsItsExitAtOnceWhenTheSettingsAskForIt)
{
    for (bool callbacks : {true, false})
    {
        // With callbacks on, the exit arrives inside SetEnabled and the count is 2 before the next
        // step. With them off it stays at 1 until that step reports the exit. Both ways end at 2,
        // so the exit is not repeated.
        m_Settings->SetCallbacksOnDisable(callbacks);
        m_Seen.clear();
        BoxCollider2D& box = Box("box", Vector3f(0, 0, 0), kRigidbodyDynamic);
        Box("ground", Vector3f(0.5f, 0, 0), -1);
        Step();
        box.SetEnabled(false);
        EXPECT_EQ(callbacks ? 2u : 1u, m_Seen.size()) << callbacks;
        Step();
        ASSERT_EQ(2u, m_Seen.size()) << callbacks;
        EXPECT_EQ("OnCollisionExit2D", m_Seen[1].name);
        EXPECT_EQ(0u, Contacts().GetPairCount());
        // The second pass places its boxes at the same positions, so the first pass's objects must
        // go. Clearing the list keeps TearDown from destroying them again.
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        m_Objects.clear();
    }
}

// A report begun from a handler (a collider disabled while the step's messages are delivered) delivers its
// own messages at once; the step's remaining messages, delivered after them, still carry their own copies of
// their pairs. Each box rests on two grounds, whichever pair is delivered first.
TEST_F(PhysicsContacts2DTest, AReportFromAHandlerLeavesTheStepsRemainingMessagesIntact)
{
    m_Settings->SetCallbacksOnDisable(true);
    BoxCollider2D* boxes[2];
    for (int i = 0; i < 2; ++i)
    {
        // Ten units keep the two groups apart. Each ground's top is at -0.99 + 0.5 = -0.49 and the
        // box's underside at -0.5, so each box touches both of its grounds: four pairs in all.
        const float x = 10.0f * float(i);
        boxes[i] = &Box("box", Vector3f(x, 0, 0), kRigidbodyDynamic);
        Box("ground", Vector3f(x + 0.5f, -0.99f, 0), -1);
        Box("ground", Vector3f(x - 0.5f, -0.99f, 0), -1);
    }
    auto owns = [](const SeenMessage& seen, const Collider2D* box) {
        return seen.colliders[0] == box || seen.colliders[1] == box;
    };
    bool disabled = false;
    m_OnSeen = [&](const SeenMessage& seen) {
        if (!disabled)
            boxes[owns(seen, boxes[0]) ? 1 : 0]->SetEnabled(false);
        disabled = true;
    };
    Step();
    // The handler holds references to locals of this test, so it is dropped before they go out of
    // scope.
    m_OnSeen = nullptr;
    // The first enter, the exits of the report from the handler delivered at once, then the step's other enters.
    ASSERT_GE(m_Seen.size(), 3u);
    EXPECT_EQ("OnCollisionEnter2D", m_Seen[0].name);
    // Walks over the run of exits that follows the first enter and stops at the first message of
    // another kind. At least two exits, one for each ground of a disabled box, put next at 3 or
    // more.
    size_t next = 1;
    for (; next < m_Seen.size() && m_Seen[next].name == "OnCollisionExit2D"; ++next)
        EXPECT_EQ(0, m_Seen[next].trackedCount) << next;
    EXPECT_GE(next, 3u);
    // Two boxes on two grounds each give four different pairs. Reaching 4 shows that pairs ended
    // by the handler still got their enter, with contacts and points.
    std::set<std::pair<Collider2D*, Collider2D*>> entered{{m_Seen[0].colliders[0], m_Seen[0].colliders[1]}};
    for (size_t i = next; i < m_Seen.size(); ++i)
    {
        EXPECT_EQ("OnCollisionEnter2D", m_Seen[i].name) << i;
        EXPECT_GT(m_Seen[i].trackedCount, 0) << i;
        EXPECT_GT(m_Seen[i].pointCount, 0) << i;
        entered.insert({m_Seen[i].colliders[0], m_Seen[i].colliders[1]});
    }
    EXPECT_EQ(4u, entered.size());
}

// Pairs lie in creation order, so jobs over consecutive ranges deliver in that order when each job's slice
// is delivered after the one before it; serially all triggers come before all collisions.
TEST_F(PhysicsContacts2DTest, JobsSplitThePairsByTheWorkerRuleAndDeliverInPairOrderTriggersFirstWhenSerial)
{
    const int kPairs = 250;
    std::vector<Collider2D*> firstOfPair;
    for (int i = 0; i < kPairs; ++i)
    {
        // A box and its ground span x - 0.5 to x + 1, so a spacing of 3 keeps neighbouring pairs
        // apart. Even indices are triggers: 125 of the 250.
        const float x = 3.0f * float(i);
        BoxCollider2D& box = Box("box", Vector3f(x, 0, 0), kRigidbodyDynamic, i % 2 == 0);
        Box("ground", Vector3f(x + 0.5f, 0, 0), -1);
        firstOfPair.push_back(&box);
    }
    m_Settings->SetUseMultithreading(true);
    // A job system that already runs is used as it is; one is created, and later torn down, when
    // there is none.
    const bool ownJobs = GetJobQueue() == nullptr;
    if (ownJobs)
    {
        SetJobQueueProcessorCountOverride(4);
        CreateJobSystem();
        SetJobQueueProcessorCountOverride(0);
    }
    Step();
    // Read before the job system may be destroyed, since the expected job count depends on it.
    const int workers = GetJobQueueThreadCount();
    if (ownJobs)
    {
        StopJobSystemWorkers();
        DestroyJobSystem();
    }
    ASSERT_EQ(size_t(kPairs), m_Seen.size());
    ASSERT_GT(workers, 0);
    // 250 pairs at up to 100 per job need (250 + 99) / 100 = 3 jobs. One worker already allows 2 *
    // 1 + 2 = 4, so 3 is the smallest of the three limits.
    EXPECT_EQ(std::min({2 * workers + 2, (kPairs + 99) / 100, 16}), Contacts().GetLastReportJobCount());
    EXPECT_GT(Contacts().GetLastReportJobCount(), 1);
    // Finds a message's place in the store by its two colliders in order. The pairs are still
    // there because nothing has exited.
    auto pairIndex = [&](const SeenMessage& seen) {
        for (size_t i = 0; i < Contacts().GetPairCount(); ++i)
            if (Contacts().GetPair(i)->colliders[0] == seen.colliders[0] &&
                Contacts().GetPair(i)->colliders[1] == seen.colliders[1])
                return int(i);
        return -1;
    };
    // Within each job's slice triggers come first, so the pair order holds job by job.
    const size_t perJob = (size_t(kPairs) + size_t(Contacts().GetLastReportJobCount()) - 1) /
                          size_t(Contacts().GetLastReportJobCount());
    int lastSlice = 0;
    for (const SeenMessage& seen : m_Seen)
    {
        const int slice = int(size_t(pairIndex(seen)) / perJob);
        // Equal slices are allowed because a slice delivers its triggers before its collisions,
        // which breaks the pair order inside it but not between slices.
        EXPECT_LE(lastSlice, slice);
        lastSlice = slice;
    }

    m_Settings->SetUseMultithreading(false);
    m_Seen.clear();
    Step();
    ASSERT_EQ(size_t(kPairs), m_Seen.size());
    EXPECT_EQ(1, Contacts().GetLastReportJobCount());
    const auto firstCollision = std::find_if(m_Seen.begin(), m_Seen.end(),
                                             [](const SeenMessage& s) { return s.name == "OnCollisionStay2D"; });
    // The 125 triggers come first, so the first collision is at index 125, and the check after it
    // shows that no trigger follows.
    EXPECT_EQ(size_t(kPairs / 2), size_t(firstCollision - m_Seen.begin()));
    EXPECT_TRUE(std::all_of(firstCollision, m_Seen.end(),
                            [](const SeenMessage& s) { return s.name == "OnCollisionStay2D"; }));
}

TEST_F(PhysicsContacts2DTest, PoolRecordsComeBackToTheirChunkAndANewChunkFollowsAFullOne)
{
    ContactPairPool2D pool(kMemPhysics2D);
    std::vector<Collision2DRecord*> records;
    // One record more than a chunk holds, so the second chunk starts with a single record in use.
    for (int i = 0; i < ContactPairPool2D::kRecordsPerChunk + 1; ++i)
        records.push_back(pool.Allocate());
    EXPECT_EQ(2u, pool.GetChunkCount());
    EXPECT_EQ(records.size(), std::set<Collision2DRecord*>(records.begin(), records.end()).size());
    // The chunk used last serves while it has room; then the first chunk with a free record.
    Collision2DRecord* freed = records[7];
    pool.Free(freed);
    // These fill the rest of the second chunk. The record freed in the first chunk must not come
    // back while the second, used last, has room.
    for (int i = 0; i < ContactPairPool2D::kRecordsPerChunk - 1; ++i)
    {
        records.push_back(pool.Allocate());
        ASSERT_NE(freed, records.back());
    }
    EXPECT_EQ(freed, pool.Allocate());
    EXPECT_EQ(2u, pool.GetChunkCount());
    // Both chunks are full again, so this allocation opens a third.
    records.push_back(pool.Allocate());
    EXPECT_EQ(3u, pool.GetChunkCount());
    // The freed record is listed once and was handed out again above, so each live record is freed
    // exactly once.
    for (Collision2DRecord* record : records)
        pool.Free(record);
}
} // namespace
