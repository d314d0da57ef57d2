/*
 * Exercises the two transform dispatchers: one queues hierarchies whose transforms were written
 * and reports them on request, the other calls back when parents change. Tests register temporary
 * systems, declare interest for chosen transforms, write to them and compare what is reported.
 * Reading a system's changes consumes them, so the Changed helper serves both as a check and as a
 * way to drain what the setup left behind. Temporary systems are unregistered again at the end,
 * since their slots are limited and shared with the systems already registered.
 */
#include <algorithm>
#include <atomic>
#include <bit>
#include <vector>

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
const uint32_t kT = TransformChangeDispatch::KindBit(TransformChangeDispatch::kTranslation);
const uint32_t kR = TransformChangeDispatch::KindBit(TransformChangeDispatch::kRotation);
const uint32_t kS = TransformChangeDispatch::KindBit(TransformChangeDispatch::kScale);

class TransformChangeDispatchTest : public EngineTest
{
protected:
    TransformChangeDispatch& Dispatch() { return *TransformChangeDispatch::Get(); }
    static Transform& T(GameObject& go) { return *go.GetTransformPtr(); }

    // Interest covers this one transform and not its descendants. The access is fetched at the
    // time of the call because a reparent can move a transform to another hierarchy and index, so
    // the tests set parents first.
    void Interest(GameObject& go, TransformChangeSystemHandle system)
    {
        const TransformAccess a = T(go).GetTransformAccess();
        Dispatch().SetSystemInterested(*a.hierarchy, a.index, system, true);
    }
    // Reading clears the pending bits of this system alone; a second call without a write in
    // between returns an empty list.
    std::vector<Transform*> Changed(TransformChangeSystemHandle system)
    {
        dynamic_array<TransformAccess> accesses(kMemTempAlloc);
        Dispatch().GetChangedTransforms(system, accesses);
        std::vector<Transform*> out;
        for (const TransformAccess& a : accesses)
            out.push_back(a.hierarchy->mainThreadOnlyTransformPointers[a.index]);
        return out;
    }
};

TEST_F(TransformChangeDispatchTest, RegistrationStopsAtSixtyFourSystemsAndReusesFreedBits)
{
    const uint64_t before = Dispatch().GetRegisteredMask();
    // Other systems already hold some of the 64 bits, so the number still to be filled is worked
    // out and not assumed.
    const int free = 64 - std::popcount(before);
    std::vector<TransformChangeSystemHandle> handles;
    for (int i = 0; i < free; ++i)
        handles.push_back(Dispatch().RegisterSystem("filler", kT));
    for (size_t i = 1; i < handles.size(); ++i)
        EXPECT_LT(handles[i - 1], handles[i]) << "lowest free bit first";
    // All 64 bits are taken now, which is what makes the next registration fail.
    EXPECT_EQ(~uint64_t(0), Dispatch().GetRegisteredMask());

    {
        LogCapture log;
        EXPECT_EQ(-1, Dispatch().RegisterSystem("one too many", kT));
        EXPECT_EQ(1, log.Count("Only up to 64 systems are supported in TransformChangeDispatch"));
    }

    // Unregistering writes -1 into the variable it is given, so the old number is copied first for
    // the comparison.
    TransformChangeSystemHandle freed = handles[handles.size() / 2];
    const TransformChangeSystemHandle value = freed;
    Dispatch().UnregisterSystem(freed);
    EXPECT_EQ(-1, freed);
    TransformChangeSystemHandle again = Dispatch().RegisterSystem("again", kT);
    // Only one bit is free at this point, so the new system must receive exactly that one.
    EXPECT_EQ(value, again);
    // The slot is put back into the list so that the loop below releases it with the rest.
    handles[handles.size() / 2] = again;

    for (TransformChangeSystemHandle& h : handles)
        Dispatch().UnregisterSystem(h);
    // Unregistering a handle of -1 must leave the mask as it is, which the comparison with the
    // starting mask confirms.
    TransformChangeSystemHandle none = -1;
    Dispatch().UnregisterSystem(none);
    EXPECT_EQ(before, Dispatch().GetRegisteredMask());
}

TEST_F(TransformChangeDispatchTest, AWriteIsReportedOnceAndTwoSystemsReadIndependently)
{
    TransformChangeSystemHandle first = Dispatch().RegisterSystem("first", kT);
    TransformChangeSystemHandle second = Dispatch().RegisterSystem("second", kT | kR);
    GameObject& go = NewGameObject("moved");
    GameObject& bystander = NewGameObject("bystander");
    Interest(go, first);
    Interest(go, second);

    T(go).SetPosition(Vector3f(1, 2, 3));
    T(bystander).SetPosition(Vector3f(4, 5, 6));
    // The second system reads first on purpose: its read must not use up the change still pending
    // for the first.
    EXPECT_EQ(std::vector<Transform*>{&T(go)}, Changed(second));
    EXPECT_EQ(std::vector<Transform*>{&T(go)}, Changed(first));
    EXPECT_TRUE(Changed(first).empty()) << "asking again without a write reports nothing";
    EXPECT_TRUE(Changed(second).empty());

    // Equal values mark nothing.
    T(go).SetPosition(Vector3f(1, 2, 3));
    // Writing the same position again marks nothing, so code may set a position repeatedly without
    // waking the systems.
    EXPECT_TRUE(Changed(first).empty());

    // Kinds: a rotation reaches only the system registered for rotations.
    T(go).SetLocalRotation(Quaternionf(0, 1, 0, 1));
    EXPECT_TRUE(Changed(first).empty());
    EXPECT_EQ(std::vector<Transform*>{&T(go)}, Changed(second));

    Dispatch().UnregisterSystem(first);
    Dispatch().UnregisterSystem(second);
    DestroyGameObject(go);
    DestroyGameObject(bystander);
}

// A write marks its own kind on the transform itself. Descendants are marked for translation as
// well, and a parent's scale or rotation also marks their rotation. The own-value kind stays with
// the transform that was written.
TEST_F(TransformChangeDispatchTest, WritesMarkTheirKindsOnTheTransformAndItsDescendants)
{
    TransformChangeSystemHandle own = Dispatch().RegisterSystem("own", 1u << TransformChangeDispatch::kOwnValue);
    TransformChangeSystemHandle t = Dispatch().RegisterSystem("t", kT);
    TransformChangeSystemHandle r = Dispatch().RegisterSystem("r", kR);
    TransformChangeSystemHandle s = Dispatch().RegisterSystem("s", kS);
    GameObject& parent = NewGameObject("parent");
    GameObject& child = NewGameObject("child");
    SetParent(child, &parent);
    for (GameObject* go : {&parent, &child})
        for (TransformChangeSystemHandle h : {own, t, r, s})
            Interest(*go, h);
    // Creating and parenting the objects may have left marks; draining them makes each list below
    // the result of a single write.
    for (TransformChangeSystemHandle h : {own, t, r, s})
        Changed(h);

    const std::vector<Transform*> both{&T(parent), &T(child)};
    const std::vector<Transform*> self{&T(parent)};
    const std::vector<Transform*> none;
    T(parent).SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(self, Changed(own));
    // The child sits at the parent's origin and does not really move, yet it is reported: marks
    // follow the kind of write, not a comparison of world positions. The parent is missing, as its
    // own translation was not written.
    EXPECT_EQ(std::vector<Transform*>{&T(child)}, Changed(t));
    EXPECT_EQ(std::vector<Transform*>{&T(child)}, Changed(r));
    EXPECT_EQ(both, Changed(s));
    EXPECT_EQ(Vector3f(0, 0, 0), T(child).GetLocalPosition()) << "descendants keep their local values";

    T(parent).SetLocalRotation(Quaternionf(0, 0, 1, 1));
    EXPECT_EQ(self, Changed(own));
    EXPECT_EQ(std::vector<Transform*>{&T(child)}, Changed(t));
    EXPECT_EQ(both, Changed(r));
    // A rotation leaves scale unmarked on both objects, whereas the scale write above marked
    // rotation on the child.
    EXPECT_EQ(none, Changed(s));

    for (TransformChangeSystemHandle* h : {&own, &t, &r, &s})
        Dispatch().UnregisterSystem(*h);
    DestroyGameObject(parent);
}

TEST_F(TransformChangeDispatchTest, HasChangedAloneDoesNotQueueAndUninterestedTransformsStaySilent)
{
    GameObject& go = NewGameObject("go");
    // The system is registered, but no interest is declared for the object yet; the first half of
    // the test depends on that.
    TransformChangeSystemHandle system = Dispatch().RegisterSystem("system", kT);
    Changed(system);
    const TransformAccess a = T(go).GetTransformAccess();
    // Drain whatever earlier writes left pending for every system.
    dynamic_array<TransformAccess> accesses(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    // A mask of all ones consumes the pending bits of every system at once, so the hierarchy
    // leaves the queue and its index falls to -1.
    Dispatch().GetChangedTransformsAndMasks(~uint64_t(0), accesses, masks);
    ASSERT_EQ(-1, a.hierarchy->changeDispatchIndex);

    T(go).SetHasChanged(false);
    T(go).SetLocalPosition(Vector3f(0, 7, 0));
    EXPECT_TRUE(T(go).GetHasChanged());
    // The has-changed flag is kept without any system waiting for it, so setting it must not put
    // the hierarchy into the queue.
    EXPECT_EQ(-1, a.hierarchy->changeDispatchIndex) << "only the has-changed bit is pending";
    EXPECT_TRUE(Changed(system).empty()) << "not interested, never reported";
    T(go).SetHasChanged(false);
    EXPECT_FALSE(T(go).GetHasChanged());

    // Interest switched off drops the pending bit.
    Interest(go, system);
    T(go).SetLocalPosition(Vector3f(0, 8, 0));
    // The write above is still unread here. Switching interest off has to discard it, or the
    // system would hear of a transform it no longer follows.
    Dispatch().SetSystemInterested(*a.hierarchy, a.index, system, false);
    EXPECT_TRUE(Changed(system).empty());

    Dispatch().UnregisterSystem(system);
    DestroyGameObject(go);
}

struct BatchLog
{
    std::vector<uint32_t> sizes;
    std::vector<uint64_t> masks;
};

// Adds one size per call and joins the masks of all calls, so the log shows both how the batches
// were cut and what every transform reported.
void RecordBatch(void* userData, uint32_t, const TransformAccess*, const uint64_t* masks, uint32_t count)
{
    BatchLog& log = *static_cast<BatchLog*>(userData);
    log.sizes.push_back(count);
    log.masks.insert(log.masks.end(), masks, masks + count);
}

// One write to the root marks it and its 69 children, 70 in all, which are delivered as 32 + 32 +
// 6.
TEST_F(TransformChangeDispatchTest, VisitsDeliverFullBatchesOfThirtyTwoThenTheRest)
{
    TransformChangeSystemHandle system = Dispatch().RegisterSystem("batches", kT);
    GameObject& root = NewGameObject("root");
    std::vector<GameObject*> children;
    for (int i = 0; i < 69; ++i)
    {
        children.push_back(&NewGameObject("child"));
        SetParent(*children.back(), &root);
        Interest(*children.back(), system);
    }
    // Interest is per transform, so the root needs its own call to be counted with the children.
    Interest(root, system);
    Changed(system);

    T(root).SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(70u, Dispatch().CountCandidateTransforms(uint64_t(1) << system));
    BatchLog log;
    Dispatch().VisitChangedTransforms(uint64_t(1) << system, &RecordBatch, &log);
    EXPECT_EQ((std::vector<uint32_t>{32, 32, 6}), log.sizes);
    // Each mask holds only the requested bit, although a transform may have others pending.
    for (uint64_t mask : log.masks)
        EXPECT_EQ(uint64_t(1) << system, mask);
    // The visit consumes the changes just as GetChangedTransforms does.
    EXPECT_FALSE(Dispatch().HasChanges(uint64_t(1) << system));

    Dispatch().UnregisterSystem(system);
    DestroyGameObject(root);
}

// A system registered for a component type gains interest in a transform when its game object
// receives such a component, derived types included, and loses it when the component is destroyed.
TEST_F(TransformChangeDispatchTest, ClassInterestFollowsComponentsAddedAndRemoved)
{
    TransformChangeSystemHandle system =
        Dispatch().RegisterSystemForType("probe", TypeOf<TransformInterestComponent>(), kT);
    GameObject& go = NewGameObject("go");
    const TransformAccess a = T(go).GetTransformAccess();
    EXPECT_FALSE(TransformChangeDispatch::IsSystemInterested(*a.hierarchy, a.index, system));

    // A subclass component joins after the block was built; the add path tells the transform.
    Component& probe = AddComponent<TransformInterestDerived>(go);
    // The helper adds the component without telling the transform, so the test sends the message
    // that updates the interest.
    MessageData data;
    data.SetData(&probe, TypeOf<Component>());
    go.SendMessage(kDidAddComponent, data);
    EXPECT_TRUE(TransformChangeDispatch::IsSystemInterested(*a.hierarchy, a.index, system));
    T(go).SetPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(std::vector<Transform*>{&T(go)}, Changed(system));

    DestroyComponent(probe);
    // The access taken at the start is still used here, as adding and removing a component does
    // not move the transform.
    EXPECT_FALSE(TransformChangeDispatch::IsSystemInterested(*a.hierarchy, a.index, system));

    Dispatch().UnregisterSystem(system);
    DestroyGameObject(go);
}

void IgnoreAccesses(const TransformAccess*, uint32_t) {}

// Registers until refused, because the number of slots already taken is not known beforehand. The
// capture is renewed on each round, so the single message counted belongs to the refused call.
TEST_F(TransformChangeDispatchTest, HierarchyDispatchHoldsThirtyOneSystems)
{
    TransformHierarchyChangeDispatch& dispatch = *TransformHierarchyChangeDispatch::Get();
    std::vector<TransformHierarchyChangeSystemHandle> handles;
    for (;;)
    {
        LogCapture log;
        const TransformHierarchyChangeSystemHandle h = dispatch.RegisterSystem("filler", 4, &IgnoreAccesses);
        if (h < 0)
        {
            EXPECT_EQ(1, log.Count("TransformHierarchyChangeDispatch only supports up to 31 systems"));
            break;
        }
        handles.push_back(h);
        // Ends the loop should the limit ever fail to take effect.
        ASSERT_LE(handles.size(), 31u);
    }
    ASSERT_FALSE(handles.empty());
    // Slots are handed out in rising order, so the last one granted is the highest.
    EXPECT_EQ(30, handles.back()) << "slots 0..30";
    TransformHierarchyChangeSystemHandle third = handles.front();
    const int value = third;
    dispatch.UnregisterSystem(third);
    // With all slots taken but the one just released, the new system has to get the same number.
    handles.front() = dispatch.RegisterSystem("again", 4, &IgnoreAccesses);
    EXPECT_EQ(value, handles.front());
    for (TransformHierarchyChangeSystemHandle& h : handles)
        dispatch.UnregisterSystem(h);
}

// The hierarchy callbacks receive no user pointer, so what they record goes into these shared
// lists, which the test empties before each step.
std::vector<Transform*> s_ParentEvents;
std::vector<Transform*> s_AccessEvents;
void RecordParent(const TransformAccess* a, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        s_ParentEvents.push_back(a[i].hierarchy->mainThreadOnlyTransformPointers[a[i].index]);
}
void RecordAccess(const TransformAccess* a, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        s_AccessEvents.push_back(a[i].hierarchy->mainThreadOnlyTransformPointers[a[i].index]);
}

// The parent kind is reported for every reparent, the access kind only when the transform lands in
// another hierarchy and its stored accesses no longer hold. Only transforms with the component are
// told, even when an ancestor is the one that moved.
TEST_F(TransformChangeDispatchTest, ReparentReportsParentKindAlwaysAndAccessKindAcrossBlocksOnly)
{
    TransformHierarchyChangeDispatch& dispatch = *TransformHierarchyChangeDispatch::Get();
    TransformHierarchyChangeSystemHandle parentSystem =
        dispatch.RegisterSystemForType("parent", TypeOf<TransformInterestComponent>(), 4, &RecordParent);
    TransformHierarchyChangeSystemHandle accessSystem =
        dispatch.RegisterSystemForType("access", TypeOf<TransformInterestComponent>(), 1, &RecordAccess);
    GameObject& root = NewGameObject("root");
    GameObject& a = NewGameObject("a");
    GameObject& b = NewGameObject("b");
    GameObject& c = NewGameObject("c");
    GameObject& other = NewGameObject("other");
    SetParent(a, &root);
    SetParent(b, &a);
    SetParent(c, &a);
    // Only c holds the interesting component (added after its block was built).
    Component& probe = AddComponent<TransformInterestComponent>(c);
    // Sent by hand so that both systems take an interest in c, whose hierarchy already existed
    // when the component was added.
    MessageData data;
    data.SetData(&probe, TypeOf<Component>());
    c.SendMessage(kDidAddComponent, data);
    s_ParentEvents.clear();
    s_AccessEvents.clear();

    // a's subtree changes blocks: c is told of both kinds, b (not interested) of nothing.
    EXPECT_TRUE(T(a).SetParent(&T(other)));
    EXPECT_EQ(std::vector<Transform*>{&T(c)}, s_ParentEvents);
    EXPECT_EQ(std::vector<Transform*>{&T(c)}, s_AccessEvents);

    // A grandchild directly under its grandparent stays in the block: parent kind only.
    s_ParentEvents.clear();
    s_AccessEvents.clear();
    // c leaves a for a's own parent, so both positions are in the hierarchy of other and only the
    // parent kind fires.
    EXPECT_TRUE(T(c).SetParent(&T(other)));
    EXPECT_EQ(std::vector<Transform*>{&T(c)}, s_ParentEvents);
    EXPECT_TRUE(s_AccessEvents.empty());

    s_ParentEvents.clear();
    // Moving from other to root crosses hierarchies again, so both kinds are expected, this time
    // with c itself as the moved transform.
    EXPECT_TRUE(T(c).SetParent(&T(root), Transform::kLocalPositionStays));
    EXPECT_EQ(std::vector<Transform*>{&T(c)}, s_ParentEvents);
    EXPECT_EQ(std::vector<Transform*>{&T(c)}, s_AccessEvents);

    dispatch.UnregisterSystem(parentSystem);
    dispatch.UnregisterSystem(accessSystem);
    DestroyGameObject(root);
    DestroyGameObject(other);
}
} // namespace

namespace
{
class TransformChangeVisitJobsTest : public TransformChangeDispatchTest
{
};

// Forty single-transform hierarchies are queued, the even-numbered ones for two systems. Reading
// the first system must release the 20 odd ones and close the gaps among the rest.
TEST_F(TransformChangeVisitJobsTest, RangesRunAsJobsAndKeptBlocksAreCompactedWithTheirSlots)
{
    JobQueue::CreateGlobal("Job", "Worker", 3);
    TransformChangeSystemHandle a = Dispatch().RegisterSystem("a", kT);
    TransformChangeSystemHandle b = Dispatch().RegisterSystem("b", kT);
    std::vector<GameObject*> roots;
    for (int i = 0; i < 40; ++i)
    {
        roots.push_back(&NewGameObject("root"));
        Interest(*roots.back(), a);
        if (i % 2 == 0)
            Interest(*roots.back(), b);
    }
    Changed(a);
    Changed(b);
    for (int i = 0; i < 40; ++i)
        T(*roots[i]).SetLocalPosition(Vector3f(float(i), 1, 1));
    ASSERT_GE(Dispatch().GetQueueSize(), 40u);

    std::vector<Transform*> seen = Changed(a);
    // Jobs may deliver in any order, so the pointers are sorted; equal neighbours would then
    // reveal a transform reported twice.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(40u, seen.size());
    EXPECT_EQ(seen.end(), std::adjacent_find(seen.begin(), seen.end()));

    // Blocks with b still pending stay queued, each at the slot it records.
    EXPECT_EQ(20u, Dispatch().GetQueueSize());
    std::vector<int32_t> slots;
    for (int i = 0; i < 40; ++i)
    {
        // The index is the hierarchy's place in the queue, and -1 means it is not queued.
        const int32_t slot = T(*roots[i]).GetTransformAccess().hierarchy->changeDispatchIndex;
        if (i % 2 == 1)
            EXPECT_EQ(-1, slot);
        else
            slots.push_back(slot);
    }
    std::sort(slots.begin(), slots.end());
    // Sorted, the slots must be exactly 0 to 19. A gap or a repeat would mean that a hierarchy
    // records a place it does not occupy.
    for (int32_t k = 0; k < 20; ++k)
        EXPECT_EQ(k, slots[k]);
    EXPECT_EQ(20u, Changed(b).size());
    EXPECT_EQ(0u, Dispatch().GetQueueSize());

    Dispatch().UnregisterSystem(a);
    Dispatch().UnregisterSystem(b);
    for (GameObject* go : roots)
        DestroyGameObject(*go);
    JobQueue::DestroyGlobal();
}

// A visit over few but large blocks is still spread over jobs, and the blocks kept in each range are compacted
// to the front with their slots; a visit over few small blocks is not worth a worker and runs as one range.
TEST_F(TransformChangeVisitJobsTest, LargeBlocksSpreadOverJobsAndSmallVisitsRunAsOne)
{
    JobQueue::CreateGlobal("Job", "Worker", 3);
    TransformChangeSystemHandle a = Dispatch().RegisterSystem("a", kT);
    TransformChangeSystemHandle b = Dispatch().RegisterSystem("b", kT);
    // Atomic, because several jobs may run the callback at once. Relaxed order is enough, as the
    // totals are read only after the visit has returned.
    struct Seen
    {
        std::atomic<uint32_t> jobs{0};
        std::atomic<uint32_t> transforms{0};
    };
    const auto visitA = [&](Seen& seen)
    {
        Dispatch().VisitChangedTransforms(
            uint64_t(1) << a,
            [](void* data, uint32_t jobIndex, const TransformAccess*, const uint64_t*, uint32_t count)
            {
                Seen& s = *static_cast<Seen*>(data);
                // One bit per job index: indices 0 and 2 give the mask 5, and its bit count is the
                // number of jobs that took part.
                s.jobs.fetch_or(1u << jobIndex, std::memory_order_relaxed);
                s.transforms.fetch_add(count, std::memory_order_relaxed);
            },
            &seen);
    };
    const auto run = [&](int rootCount, int childrenPerRoot, Seen& seen)
    {
        std::vector<GameObject*> roots;
        for (int i = 0; i < rootCount; ++i)
        {
            GameObject& root = NewGameObject("root");
            // Reserves room for the root and all its children up front, which also gives every
            // hierarchy a known size for the split.
            T(root).SetHierarchyCapacity(uint32_t(childrenPerRoot + 1));
            for (int k = 0; k < childrenPerRoot; ++k)
                EXPECT_TRUE(T(NewGameObject("child")).SetParent(&T(root)));
            roots.push_back(&root);
            // Only the roots are of interest, so a hierarchy of 1,024 transforms still reports
            // one, and the total equals the number of roots.
            Interest(root, a);
            if (i % 2 == 0)
                Interest(root, b);
        }
        // Drains both systems after the setup, so that only the root moves below are pending.
        Changed(a);
        Changed(b);
        for (int i = 0; i < rootCount; ++i)
            T(*roots[i]).SetLocalPosition(Vector3f(float(i), 2, 2));
        visitA(seen);
        EXPECT_EQ(uint32_t(rootCount), seen.transforms.load());
        std::vector<int32_t> slots;
        for (int i = 0; i < rootCount; i += 2)
            slots.push_back(T(*roots[i]).GetTransformAccess().hierarchy->changeDispatchIndex);
        std::sort(slots.begin(), slots.end());
        for (size_t k = 0; k < slots.size(); ++k)
            EXPECT_EQ(int32_t(k), slots[k]);
        // Every second root, starting with the first, is watched by b: for 16 roots that is 17 / 2
        // = 8 after rounding down.
        EXPECT_EQ(size_t(rootCount + 1) / 2, Changed(b).size());
        EXPECT_EQ(0u, Dispatch().GetQueueSize());
        for (GameObject* go : roots)
            DestroyGameObject(*go);
    };

    Seen large;
    run(16, 1023, large);
    EXPECT_GT(std::popcount(large.jobs.load()), 1) << "sixteen blocks of 1,024 transforms are split into ranges";
    Seen small;
    run(16, 3, small);
    // The mask 1 says more than that one job ran: the whole visit went through job index 0.
    EXPECT_EQ(1u, small.jobs.load()) << "sixteen blocks of four transforms are one range";

    Dispatch().UnregisterSystem(a);
    Dispatch().UnregisterSystem(b);
    JobQueue::DestroyGlobal();
}
} // namespace
