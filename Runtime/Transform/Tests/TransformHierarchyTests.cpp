/*
 * Exercises how transform trees live in hierarchy blocks: reparenting, growth, reuse of released
 * elements, detaching for destruction, scale types and the split of blocks into job ranges. The
 * fixture registers recording systems with the change dispatch; their callback turns a block and
 * index back into a Transform pointer and appends it to the list of its kind, which the test
 * compares with the expected order. SetUp empties these file-wide lists and the shared journal, so
 * no test sees entries of an earlier one. Block layout is judged by CheckTreeInvariants, world
 * positions by a plain recursive computation.
 */
#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Tests/Support/EngineTestHarness.h"

namespace
{
// Hierarchy-change systems that record the transforms they are told about, one per event kind.
std::vector<Transform*> s_Reported[32];

// The kind is a template argument because the callback gets no user data: each kind needs a
// function of its own to find its list. Kind must stay below 32, the size of s_Reported. The
// pointer is looked up during the call, since an index may name another element after a later
// move.
template <int Kind> void RecordKind(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        s_Reported[Kind].push_back(accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index]);
}

class TransformHierarchyTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        for (auto& list : s_Reported)
            list.clear();
        TransformJournal().clear();
    }

    // Registers a recording system for one event kind and makes every given transform interested.
    template <int Kind> TransformHierarchyChangeSystemHandle Watch(std::initializer_list<GameObject*> objects)
    {
        TransformHierarchyChangeDispatch& dispatch = *TransformHierarchyChangeDispatch::Get();
        const TransformHierarchyChangeSystemHandle slot = dispatch.RegisterSystem("test", Kind, &RecordKind<Kind>);
        for (GameObject* go : objects)
        {
            // Interest is stored per block element, so the access is fetched here, for the place
            // the transform has now. Build the tree before calling Watch.
            const TransformAccess a = go->GetTransformPtr()->GetTransformAccess();
            TransformHierarchyChangeDispatch::SetSystemInterested(*a.hierarchy, a.index, slot, true);
        }
        // The caller keeps the handle and passes it to UnregisterSystem before the test ends.
        return slot;
    }

    static Transform& T(GameObject& go) { return *go.GetTransformPtr(); }
};

// Naive world matrix from the local values and the father links, by recursion.
Matrix4x4f NaiveWorld(Transform& t)
{
    Matrix4x4f local;
    local.SetTRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
    if (t.GetParent() == nullptr)
        return local;
    const Matrix4x4f parent = NaiveWorld(*t.GetParent());
    Matrix4x4f out;
    // Parent times local, so the child's offset is scaled and rotated by its ancestors. With a
    // parent at (1, 0, 0) of scale 2 and a child at local (1, 0, 0), the world x is 1 + 2 * 1 = 3.
    MultiplyAffineMatrices(parent, local, out);
    return out;
}

TEST_F(TransformHierarchyTest, RandomReparentReorderAndDestroyKeepBlocksValidAndWorldPositionsRight)
{
    // The constant seed makes a failing step number reproducible with the same build.
    std::mt19937 random(20261216u);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::uniform_real_distribution<float> scale(0.5f, 2.0f);
    std::vector<GameObject*> objects;
    int created = 0;
    auto make = [&]()
    {
        GameObject& go = NewGameObject(("t" + std::to_string(created++)).c_str());
        Transform& t = T(go);
        t.SetLocalPosition(Vector3f(value(random), value(random), value(random)));
        t.SetLocalRotation(Quaternionf(value(random), value(random), value(random), value(random)));
        // Uniform scales: a kept world pose is then exactly representable, so values stay in range over
        // thousands of moves (non-uniform and mirrored scales have tests of their own).
        const float s = scale(random);
        t.SetLocalScale(Vector3f(s, s, s));
        objects.push_back(&go);
    };
    for (int i = 0; i < 200; ++i)
        make();

    auto checkAll = [&](int step)
    {
        for (GameObject* go : objects)
        {
            Transform& t = T(*go);
            // Only roots start an invariant check; a transform lower down is covered by the check
            // of its root's tree.
            if (t.GetParent() == nullptr)
            {
                const std::string error = CheckTreeInvariants(t);
                // A failed ASSERT returns from this lambda only, so the stepping loop goes on
                // after the failure is recorded.
                ASSERT_TRUE(error.empty()) << "after operation " << step << ": " << error;
            }
            const Vector3f expected = NaiveWorld(t).GetPosition();
            const Vector3f actual = t.GetPosition();
            // The tolerance is relative for far positions and absolute near the origin: a length
            // of 50 allows 0.05, a length below 1 allows 0.001.
            const float tolerance = 1e-3f * std::max(1.0f, Magnitude(expected));
            int depth = 0;
            for (Transform* a = t.GetParent(); a != nullptr; a = a->GetParent())
                ++depth;
            ASSERT_TRUE(CompareApproximately(expected, actual, tolerance))
                << "after operation " << step << ": " << expected.x << " " << expected.y << " " << expected.z << " vs "
                << actual.x << " " << actual.y << " " << actual.z << " depth " << depth;
        }
    };

    for (int step = 0; step < 10000; ++step)
    {
        GameObject& go = *objects[random() % objects.size()];
        Transform& t = T(go);
        // Out of ten draws, 0 to 5 reparent, 6 to 8 change the sibling index to a value from -1 to
        // 4, and 9 destroys. The range takes in the negative index and ones beyond the last
        // sibling.
        const int op = random() % 10;
        if (op < 6)
        {
            // About one move in eight detaches to a root. The other draws may hit t itself, its
            // current parent or a descendant, so refused moves are exercised too.
            Transform* parent = random() % 8 == 0 ? nullptr : &T(*objects[random() % objects.size()]);
            // Keeping world poses keeps world values bounded; keeping local values would let world
            // scales drift without bound over thousands of moves until floats lose every digit.
            const Transform::SetParentOption option = Transform::kWorldPositionStays;
            // The walk starts at the new parent itself, so t as its own parent counts as a refusal
            // as well. A null parent leaves the flag false and the move must succeed.
            bool isDescendant = false;
            for (Transform* a = parent; a != nullptr; a = a->GetParent())
                isDescendant |= a == &t;
            EXPECT_EQ(!isDescendant, t.SetParent(parent, option));
        }
        else if (op < 9)
            t.SetSiblingIndex(static_cast<int>(random() % 6) - 1);
        else
        {
            // Destroy a small subtree and replace what it held so the pool stays at about 200.
            std::vector<GameObject*> doomed;
            // The subtree is gathered before anything is destroyed, as the child links can't be
            // followed afterwards.
            std::vector<Transform*> stack{&t};
            while (!stack.empty())
            {
                Transform* x = stack.back();
                stack.pop_back();
                doomed.push_back(&x->GetGameObject());
                for (int c = 0; c < x->GetChildrenCount(); ++c)
                    stack.push_back(x->GetChild(c));
            }
            if (doomed.size() > 8)
                continue;
            // The whole subtree leaves the pool before the destroy; a pointer left behind could be
            // drawn by a later step after its object is gone.
            for (GameObject* d : doomed)
                objects.erase(std::find(objects.begin(), objects.end(), d));
            DestroyGameObject(go);
            while (objects.size() < 200)
                make();
        }
        if (step % 500 == 0 || step == 9999)
            checkAll(step);
    }
    checkAll(10000);

    // Roots are collected in a pass of their own. Destroying while walking the pool would take
    // children along, and a later T(*go) would read a dead object.
    std::vector<GameObject*> roots;
    for (GameObject* go : objects)
        if (T(*go).GetParent() == nullptr)
            roots.push_back(go);
    for (GameObject* go : roots)
        DestroyGameObject(*go);
}

TEST_F(TransformHierarchyTest, CapacityGrowsToTwiceTheNeedAndReportsEveryMovedTransform)
{
    GameObject& root = NewGameObject("root");
    std::vector<GameObject*> children;
    for (int i = 0; i < 4; ++i)
    {
        children.push_back(&NewGameObject("child"));
        SetParent(*children.back(), &root);
    }
    // Five transforms in a block of five leave no free element, so the next request for room has
    // to grow it.
    T(root).SetHierarchyCapacity(5);
    ASSERT_EQ(5u, T(root).GetTransformAccess().hierarchy->capacity);
    TransformHierarchyChangeSystemHandle slot = Watch<1>({&root, children[0], children[1], children[2], children[3]});

    T(root).EnsureHierarchyCapacity(0);
    EXPECT_TRUE(s_Reported[1].empty()) << "a block with room is left alone";

    // Five in use plus three wanted makes a need of 8, and twice that is 16. All five transforms
    // are reported because each one's access now points into the new block.
    T(root).EnsureHierarchyCapacity(3);
    EXPECT_EQ(16u, T(root).GetTransformAccess().hierarchy->capacity);
    EXPECT_EQ(5u, s_Reported[1].size());
    EXPECT_EQ("", CheckTreeInvariants(T(root)));

    TransformHierarchyChangeDispatch::Get()->UnregisterSystem(slot);
    DestroyGameObject(root);
}

TEST_F(TransformHierarchyTest, ReleasedRunHeadsTheFreeListAndIsReusedFirst)
{
    GameObject& a = NewGameObject("a");
    GameObject& b = NewGameObject("b");
    GameObject& c = NewGameObject("c");
    GameObject& other = NewGameObject("other");
    SetParent(b, &a);
    SetParent(c, &b);
    T(a).SetHierarchyCapacity(8);
    // Both indices are noted before the move, since afterwards the transforms' accesses refer to
    // the other tree's block.
    const uint32_t bIndex = T(b).GetTransformAccess().index;
    const uint32_t cIndex = T(c).GetTransformAccess().index;

    // b and c move to another tree: their elements head a's free list.
    SetParent(b, &other);
    // The block of 8 already had five free elements. The released run goes in front of them,
    // linked in its old order: b's element first, then c's.
    const TransformHierarchy& h = *T(a).GetTransformAccess().hierarchy;
    EXPECT_EQ(static_cast<int32_t>(bIndex), h.firstFree);
    EXPECT_EQ(static_cast<int32_t>(cIndex), h.nextIndices[bIndex]);

    // Moving them back takes exactly those elements again.
    SetParent(b, &a);
    EXPECT_EQ(bIndex, T(b).GetTransformAccess().index);
    EXPECT_EQ(cIndex, T(c).GetTransformAccess().index);
    EXPECT_EQ("", CheckTreeInvariants(T(a)));
    EXPECT_EQ("", CheckTreeInvariants(T(other)));

    DestroyGameObject(a);
    DestroyGameObject(other);
}

TEST_F(TransformHierarchyTest, DetachingADestroyedSubtreeShrinksAncestorsAndReportsInOrder)
{
    GameObject& root = NewGameObject("root");
    GameObject& parent = NewGameObject("parent");
    GameObject& doomed = NewGameObject("doomed");
    GameObject& d1 = NewGameObject("d1");
    GameObject& d2 = NewGameObject("d2");
    AddComponent<TransformMessageRecorder>(parent);
    SetParent(parent, &root);
    SetParent(doomed, &parent);
    SetParent(d1, &doomed);
    SetParent(d2, &doomed);
    TransformHierarchyChangeSystemHandle destroyed = Watch<8>({&root, &parent, &doomed, &d1, &d2});
    TransformHierarchyChangeSystemHandle children = Watch<2>({&root, &parent, &doomed, &d1, &d2});
    // The recorder was on parent while the tree was built, so messages from that are dropped here.
    TransformJournal().clear();

    T(doomed).DetachForDestroy();
    // The destroyed subtree is reported from the top down, while the changed child counts are
    // reported from the nearest ancestor up to the root.
    EXPECT_EQ((std::vector<Transform*>{&T(doomed), &T(d1), &T(d2)}), s_Reported[8]);
    EXPECT_EQ((std::vector<Transform*>{&T(parent), &T(root)}), s_Reported[2]);
    EXPECT_EQ(std::vector<std::string>{"parent:children"}, TransformJournal());
    EXPECT_FALSE(T(doomed).HasHierarchy());
    EXPECT_FALSE(T(d2).HasHierarchy());
    EXPECT_EQ(0, T(parent).GetChildrenCount());
    const TransformHierarchy& h = *T(root).GetTransformAccess().hierarchy;
    // A deep child count includes the transform itself: root and parent make 2, parent alone makes
    // 1. Before the detach they were 5 and 4.
    EXPECT_EQ(2u, h.deepChildCount[0]);
    EXPECT_EQ(1u, h.deepChildCount[T(parent).GetTransformAccess().index]);
    EXPECT_EQ("", CheckTreeInvariants(T(root)));

    TransformHierarchyChangeDispatch::Get()->UnregisterSystem(destroyed);
    TransformHierarchyChangeDispatch::Get()->UnregisterSystem(children);
    // Once detached, doomed is no longer reached through root and needs a destroy call of its own.
    DestroyGameObject(doomed);
    DestroyGameObject(root);
}

TEST_F(TransformHierarchyTest, DestroyingARootReportsTheWholeBlockAndDetachesEveryTransform)
{
    GameObject& root = NewGameObject("root");
    GameObject& child = NewGameObject("child");
    SetParent(child, &root);
    TransformHierarchyChangeSystemHandle destroyed = Watch<8>({&root, &child});

    T(root).DetachForDestroy();
    EXPECT_EQ((std::vector<Transform*>{&T(root), &T(child)}), s_Reported[8]);
    EXPECT_FALSE(T(root).HasHierarchy());
    // The child loses its hierarchy although the call was made on the root, because the block goes
    // as a whole.
    EXPECT_FALSE(T(child).HasHierarchy());

    TransformHierarchyChangeDispatch::Get()->UnregisterSystem(destroyed);
    DestroyGameObject(root);
}

TEST_F(TransformHierarchyTest, TransformTypesClassifyTheLocalScale)
{
    // Type 0 is unit scale, 1 uniform, 2 non-uniform, and 4 is added for an odd number of negative
    // axes. So (-1, 1, 1) gives 2 + 4 = 6, while two negatives cancel and leave 2. A difference of
    // 0.00005 still counts as unit, and negative zero counts as negative.
    const struct
    {
        Vector3f scale;
        uint8_t type;
    } cases[] = {
        {Vector3f(1, 1, 1), 0},   {Vector3f(2, 2, 2), 1},        {Vector3f(1, 2, 1), 2},     {Vector3f(-1, 1, 1), 6},
        {Vector3f(-1, -1, 1), 2}, {Vector3f(1.00005f, 1, 1), 0}, {Vector3f(-0.0f, 1, 1), 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type, TransformHierarchy::ComputeTransformType(c.scale))
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;

    // Combined down a chain: odd negative flips by exclusive or, non-uniform wins over uniform.
    EXPECT_EQ(0, TransformHierarchy::CombineScaleFlags(6, 6) & 4);
    EXPECT_EQ(2, TransformHierarchy::CombineScaleFlags(1, 2));
    EXPECT_EQ(1, TransformHierarchy::CombineScaleFlags(1, 0));
    GameObject& parent = NewGameObject("parent");
    GameObject& child = NewGameObject("child");
    SetParent(child, &parent);
    T(parent).SetLocalScale(Vector3f(-1, 1, 1));
    T(child).SetLocalScale(Vector3f(1, -1, 1));
    // Each scale alone is type 6. The two flips cancel along the chain and the non-uniform bit
    // remains.
    EXPECT_EQ(2, T(child).GetTransformType());
    DestroyGameObject(parent);
}
} // namespace

namespace
{
TEST(TransformRangesByBlock, RangesNeverSplitABlockAndSkipLeadingNulls)
{
    // The addresses are made up and must not be dereferenced: the split may only compare the
    // pointers.
    TransformHierarchy* a = reinterpret_cast<TransformHierarchy*>(0x10);
    TransformHierarchy* b = reinterpret_cast<TransformHierarchy*>(0x20);
    TransformHierarchy* c = reinterpret_cast<TransformHierarchy*>(0x30);
    TransformHierarchy* const blocks[] = {nullptr, nullptr, a, a, a, b, c, c, c, c};
    JobRange ranges[kMaxJobRanges];
    // 8 entries in 3 wanted ranges of 3: the second range runs on to the end of c's entries.
    ASSERT_EQ(2, CalculateTransformRangesByBlock(blocks, 10, 3, ranges));
    // Pairs of start and count. Entries 2 to 4 are all of a. The second range starts at b and
    // would end after entry 7, inside c, so it runs on to entry 9 and nothing is left for a third.
    const size_t expected[][2] = {{2, 3}, {5, 5}};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(expected[i][0], ranges[i].startIndex) << i;
        EXPECT_EQ(expected[i][1], ranges[i].count) << i;
        // The total is the number of ranges made, not the three asked for.
        EXPECT_EQ(2u, ranges[i].totalJobCount);
    }
    // One wanted range per entry: a block's entries still stay together.
    ASSERT_EQ(3, CalculateTransformRangesByBlock(blocks, 10, 8, ranges));
    // With a target of one entry each, a still takes entries 2 to 4, b stands alone at 5 and c
    // takes the rest.
    EXPECT_EQ(5u, ranges[1].startIndex);
    EXPECT_EQ(1u, ranges[1].count);
    // The first two entries are both null, so there is no work and no range.
    EXPECT_EQ(0, CalculateTransformRangesByBlock(blocks, 2, 3, ranges));
}
} // namespace
