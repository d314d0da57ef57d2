/*
 * Exercises moving transforms between trees and among siblings, and what observers are told while
 * that happens. Two channels are compared with expected sequences: events from the change
 * dispatch, gathered in s_Events as kind and transform, and component messages, gathered in the
 * shared journal as name and message. After moves and refusals, CheckTreeInvariants confirms that
 * the blocks involved are still in order. The last test hooks the message recorder to destroy game
 * objects in the middle of a move and checks the result, the journal and the survivors.
 */
#include <map>
#include <string>
#include <vector>

#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// One list for all kinds, so that the order between events of different kinds can be checked too.
std::vector<std::pair<int, Transform*>> s_Events;

template <int Kind> void RecordEvent(const TransformAccess* a, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        s_Events.emplace_back(Kind, a[i].hierarchy->mainThreadOnlyTransformPointers[a[i].index]);
}

// Lets a test have a registered system whose events it does not look at.
void IgnoreEvent(const TransformAccess*, uint32_t) {}

class TransformParentingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_Events.clear();
        TransformJournal().clear();
    }
    static Transform& T(GameObject& go) { return *go.GetTransformPtr(); }

    // The recorder component writes the messages its object receives to the journal, prefixed with
    // the object's name. Objects made without it stay silent there.
    GameObject& Recorded(const char* name)
    {
        GameObject& go = NewGameObject(name);
        AddComponent<TransformMessageRecorder>(go);
        return go;
    }
    // Every listed transform becomes interested in the slot.
    static void Interest(TransformHierarchyChangeSystemHandle slot, std::initializer_list<GameObject*> objects)
    {
        for (GameObject* go : objects)
        {
            const TransformAccess a = go->GetTransformPtr()->GetTransformAccess();
            // Interest belongs to the block element the transform occupies now, so the access is
            // fetched for each object; the listed objects may sit in different blocks.
            TransformHierarchyChangeDispatch::SetSystemInterested(*a.hierarchy, a.index, slot, true);
        }
    }
};

TEST_F(TransformParentingTest, ARootJoiningAnotherTreeMovesAfterTheNewParentsLastDescendant)
{
    GameObject& host = NewGameObject("host");
    GameObject& hostChild = NewGameObject("hostChild");
    GameObject& hostLeaf = NewGameObject("hostLeaf");
    GameObject& tail = NewGameObject("tail");
    GameObject& mover = NewGameObject("mover");
    GameObject& moverChild = NewGameObject("moverChild");
    SetParent(hostChild, &host);
    SetParent(hostLeaf, &hostChild);
    SetParent(tail, &host);
    SetParent(moverChild, &mover);
    // Host's four transforms and the two that arrive fit in 16, so its block need not grow.
    // Otherwise access events for host's own transforms would join the expected list.
    T(host).SetHierarchyCapacity(16);
    TransformHierarchyChangeDispatch& dispatch = *TransformHierarchyChangeDispatch::Get();
    // The registration order differs from the order of the kind numbers, so the expected events
    // show that the slot decides who is told first.
    TransformHierarchyChangeSystemHandle parentSlot = dispatch.RegisterSystem("parent", 4, &RecordEvent<4>);
    TransformHierarchyChangeSystemHandle accessSlot = dispatch.RegisterSystem("access", 1, &RecordEvent<1>);
    TransformHierarchyChangeSystemHandle childSlot = dispatch.RegisterSystem("children", 2, &RecordEvent<2>);
    for (auto slot : {parentSlot, accessSlot, childSlot})
        Interest(slot, {&host, &hostChild, &hostLeaf, &tail, &mover, &moverChild});
    s_Events.clear();

    ASSERT_TRUE(T(mover).SetParent(&T(hostChild)));
    const TransformHierarchy& h = *T(host).GetTransformAccess().hierarchy;
    EXPECT_EQ(&h, T(mover).GetTransformAccess().hierarchy);
    EXPECT_EQ(&h, T(moverChild).GetTransformAccess().hierarchy);
    // In block order the mover comes right after hostLeaf, the last descendant of hostChild, and
    // so ahead of tail.
    EXPECT_EQ(static_cast<int32_t>(T(mover).GetTransformAccess().index),
              h.nextIndices[T(hostLeaf).GetTransformAccess().index]);
    // Counts include the transform itself: hostChild, hostLeaf, mover and moverChild make 4, and
    // the whole tree makes 6.
    EXPECT_EQ(4u, h.deepChildCount[T(hostChild).GetTransformAccess().index]);
    EXPECT_EQ(6u, h.deepChildCount[0]);
    EXPECT_EQ("", CheckTreeInvariants(T(host)));
    // Slots are walked in order: parent (4) and access (1) for the subtree, then children (2) up the chain.
    const std::vector<std::pair<int, Transform*>> expected{{4, &T(mover)},      {4, &T(moverChild)}, {1, &T(mover)},
                                                           {1, &T(moverChild)}, {2, &T(hostChild)},  {2, &T(host)}};
    EXPECT_EQ(expected, s_Events);

    // The loop goes over pointers so that UnregisterSystem gets the original handles; a braced
    // list of the handles themselves would hold copies.
    for (auto* slot : {&parentSlot, &accessSlot, &childSlot})
        dispatch.UnregisterSystem(*slot);
    DestroyGameObject(host);
}

TEST_F(TransformParentingTest, MessagesArriveInOrderAndRefusalsSendNothing)
{
    GameObject& oldParent = Recorded("old");
    GameObject& newParent = Recorded("new");
    GameObject& t = Recorded("t");
    GameObject& child = Recorded("child");
    SetParent(t, &oldParent);
    SetParent(child, &t);
    // Building the tree sent messages of its own, which are not part of what is tested.
    TransformJournal().clear();

    ASSERT_TRUE(T(t).SetParent(&T(newParent)));
    // The whole subtree hears of the coming move, top down, before anything else. Then the whole
    // subtree hears that it has happened, and last the old parent and the new one learn of their
    // changed children.
    const std::vector<std::string> expected{"t:before",     "child:before", "t:parent",
                                            "child:parent", "old:children", "new:children"};
    EXPECT_EQ(expected, TransformJournal());

    TransformJournal().clear();
    // Asking for the present parent succeeds without doing anything, whereas a descendant or the
    // transform itself would close a cycle and is refused.
    EXPECT_TRUE(T(t).SetParent(&T(newParent))) << "the current parent again";
    EXPECT_FALSE(T(t).SetParent(&T(child))) << "a descendant";
    EXPECT_FALSE(T(t).SetParent(&T(t))) << "itself";
    EXPECT_TRUE(TransformJournal().empty());
    EXPECT_EQ(&T(newParent), T(t).GetParent());

    {
        LogCapture log;
        // From here child counts as being destroyed, though it still hangs under t. It can then
        // neither be moved nor take a new child, and each refusal logs its own error once.
        child.WillDestroyGameObject();
        EXPECT_FALSE(T(child).SetParent(&T(oldParent)));
        EXPECT_EQ(1, log.Count("Cannot set the parent of the GameObject 'child' while it is being destroyed."));
        EXPECT_FALSE(T(oldParent).SetParent(&T(child)));
        EXPECT_EQ(1, log.Count("Cannot set the parent of the GameObject 'old' while its new parent 'child' is being "
                               "destroyed"));
    }
    EXPECT_TRUE(TransformJournal().empty());
    EXPECT_EQ("", CheckTreeInvariants(T(newParent)));

    DestroyGameObject(oldParent);
    DestroyGameObject(newParent);
}

TEST_F(TransformParentingTest, DetachingGivesTheSubtreeABlockOfExactlyItsSize)
{
    GameObject& root = NewGameObject("root");
    GameObject& t = NewGameObject("t");
    GameObject& a = NewGameObject("a");
    GameObject& b = NewGameObject("b");
    SetParent(t, &root);
    SetParent(a, &t);
    SetParent(b, &t);
    T(t).SetLocalPosition(Vector3f(1, 0, 0));

    ASSERT_TRUE(T(t).SetParent(nullptr, Transform::kLocalPositionStays));
    // t, a and b need three elements and the new block has no spare ones, unlike a block that grew
    // on demand.
    EXPECT_EQ(3u, T(t).GetTransformAccess().hierarchy->capacity);
    EXPECT_EQ(Vector3f(1, 0, 0), T(t).GetLocalPosition());
    EXPECT_EQ("", CheckTreeInvariants(T(t)));
    EXPECT_EQ("", CheckTreeInvariants(T(root)));
    EXPECT_EQ(1u, T(root).GetTransformCount());

    DestroyGameObject(root);
    DestroyGameObject(t);
}

TEST_F(TransformParentingTest, KeepingTheWorldPoseCompensatesTheOldParentsScale)
{
    GameObject& parent = NewGameObject("parent");
    GameObject& target = NewGameObject("target");
    GameObject& child = NewGameObject("child");
    T(parent).SetLocalPosition(Vector3f(1, 2, 3));
    T(parent).SetLocalScale(Vector3f(2, 2, 2));
    // A turn of 45 degrees about y: the sine and cosine of 22.5 degrees. Child's local (1, 1, 1)
    // is doubled, turned and shifted to about (3.83, 4, 3).
    T(parent).SetLocalRotation(Quaternionf(0, 0.3826834f, 0, 0.9238795f));
    SetParent(child, &parent);
    T(child).SetLocalPosition(Vector3f(1, 1, 1));
    T(child).SetLocalScale(Vector3f(1, 3, 1));
    // The world pose has to be read before the move, as it is what the move must preserve.
    const Vector3f world = T(child).GetPosition();
    const Quaternionf rotation = T(child).GetRotation();

    ASSERT_TRUE(T(child).SetParent(&T(target), Transform::kWorldPositionStays));
    EXPECT_TRUE(CompareApproximately(world, T(child).GetPosition(), 1e-4f));
    EXPECT_TRUE(CompareApproximately(rotation, T(child).GetRotation(), 1e-5f));
    // Target keeps its default scale, so the child has to take over the old parent's factor of 2:
    // (1, 3, 1) becomes (2, 6, 2). The old parent's scale is uniform, which lets a plain local
    // scale express this exactly.
    EXPECT_TRUE(CompareApproximately(Vector3f(2, 6, 2), T(child).GetLocalScale(), 1e-4f));

    // Keeping local values instead leaves them untouched.
    const Vector3f local = T(child).GetLocalPosition();
    ASSERT_TRUE(T(child).SetParent(&T(parent), Transform::kLocalPositionStays));
    // Compared without tolerance: with local values kept, nothing is recomputed, and the world
    // position changes instead.
    EXPECT_EQ(local, T(child).GetLocalPosition());

    DestroyGameObject(parent);
    DestroyGameObject(target);
}

TEST_F(TransformParentingTest, SiblingIndexClampsToTheLastPlaceAndKeepsTheBlockInOrder)
{
    GameObject& parent = Recorded("parent");
    std::vector<GameObject*> kids;
    for (const char* name : {"k0", "k1", "k2"})
    {
        kids.push_back(&NewGameObject(name));
        SetParent(*kids.back(), &parent);
    }
    GameObject& grandchild = NewGameObject("g");
    // With a child under the first kid, a reorder has to move a run of two elements, not a single
    // one.
    SetParent(grandchild, kids[0]);
    TransformHierarchyChangeDispatch& dispatch = *TransformHierarchyChangeDispatch::Get();
    TransformHierarchyChangeSystemHandle slot = dispatch.RegisterSystem("children", 2, &IgnoreEvent);
    TransformJournal().clear();

    // The cases build on each other. From place 0, -1 goes to the last place, 2; 7 is clamped to 2
    // as well; then come 0 and 1.
    const struct
    {
        int index;
        int expectedPosition;
    } cases[] = {{-1, 2}, {7, 2}, {0, 0}, {1, 1}};
    for (const auto& c : cases)
    {
        T(*kids[0]).SetSiblingIndex(c.index);
        EXPECT_EQ(c.expectedPosition, T(*kids[0]).GetSiblingIndex()) << c.index;
        EXPECT_EQ("", CheckTreeInvariants(T(parent))) << c.index;
    }
    // One message per call, including the one with 7, which leaves the kid in the place it already
    // had. Only a request that names the current index is silent, as checked next.
    EXPECT_EQ(4u, TransformJournal().size());

    TransformJournal().clear();
    T(*kids[0]).SetSiblingIndex(T(*kids[0]).GetSiblingIndex());
    // A root has no siblings to be ordered among, so the request is ignored and its index stays 0.
    T(parent).SetSiblingIndex(3);
    EXPECT_TRUE(TransformJournal().empty()) << "the current index and a root send nothing";
    EXPECT_EQ(0, T(parent).GetSiblingIndex());

    dispatch.UnregisterSystem(slot);
    DestroyGameObject(parent);
}
TEST_F(TransformParentingTest, TransformsMovedBeforeTheirFirstAwakeGetTheirBlocksThen)
{
    // The objects are produced bare, with no game object and no awake call, so neither has a block
    // yet.
    Transform* parent = static_cast<Transform*>(Object::Produce(TypeOf<Transform>(), TypeOf<Transform>(),
                                                                kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    Transform* child = static_cast<Transform*>(Object::Produce(TypeOf<Transform>(), TypeOf<Transform>(),
                                                               kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // The values go in by the serialized route, which works without a block; the next assertion
    // confirms that none was made.
    child->SetSerializedTRS(Vector3f(1, 2, 3), Quaternionf::identity(), Vector3f::one);
    ASSERT_FALSE(child->HasHierarchy());

    ASSERT_TRUE(child->SetParent(parent, Transform::kLocalPositionStays));
    EXPECT_EQ("", CheckTreeInvariants(*parent));
    // Parent was left at its defaults, so the child's world position equals its local one.
    EXPECT_EQ(Vector3f(1, 2, 3), child->GetPosition());

    // The child is deleted first, and the deletion has to take it out of the parent's child list
    // as well.
    DeleteObjectAndUnregister(child);
    EXPECT_EQ(0, parent->GetChildrenCount());
    EXPECT_EQ("", CheckTreeInvariants(*parent));
    DeleteObjectAndUnregister(parent);
}
} // namespace

namespace
{
// A handler of one reparenting message destroys a game object: the move goes on as far as it can, and
// nothing reads the destroyed objects. Tree: old > t > (a, b), and host; t moves under host.
TEST_F(TransformParentingTest, HandlersThatDestroyGameObjectsEndTheirPartOfTheMoveCleanly)
{
    struct Case
    {
        const char* trigger;   // journal entry whose handler destroys
        const char* doomed;    // the game object it destroys
        bool result;           // of the SetParent
        const char* journal;   // entries in order; destroying a child tells its parent
        const char* destroyed; // every game object gone by the end
    };
    // The result is false only where t dies before the move is made. Later losses leave it true,
    // even when host dies and takes t, a and b along. In the row where a:before destroys b, b gets
    // no message at all, and t hears of a changed child in between. Where old dies after the move,
    // t has already left it and survives, and old:children is missing.
    const Case cases[] = {
        {"t:before", "t", false, "t:before t:children t:children old:children", "t a b"},
        {"a:before", "b", true, "t:before a:before t:children t:parent a:parent old:children host:children", "b"},
        {"a:before", "a", true, "t:before a:before t:children b:before t:parent b:parent old:children host:children",
         "a"},
        {"t:parent", "t", true,
         "t:before a:before b:before t:parent t:children t:children host:children old:children host:children", "t a b"},
        {"t:parent", "old", true, "t:before a:before b:before t:parent a:parent b:parent host:children", "old"},
        {"t:parent", "host", true,
         "t:before a:before b:before t:parent t:children t:children host:children old:children", "t a b host"},
    };
    for (const Case& c : cases)
    {
        std::map<std::string, GameObject*> objects;
        for (const char* name : {"old", "t", "a", "b", "host"})
            objects[name] = &Recorded(name);
        SetParent(*objects["t"], objects["old"]);
        SetParent(*objects["a"], objects["t"]);
        SetParent(*objects["b"], objects["t"]);
        // Pointers in objects go stale once a handler destroys something. The ids stay usable:
        // IDToPointer gives null for a destroyed object, so they are consulted before any pointer
        // is followed.
        std::map<std::string, InstanceID> ids;
        for (auto& [name, go] : objects)
        {
            ids[name] = go->GetInstanceID();
            // The handlers are installed after the tree is built, so the set-up messages can't set
            // off a destroy. They refer to both maps, which outlive the final destroys of this
            // round.
            go->QueryComponent<TransformMessageRecorder>()->onMessage = [&, c](const std::string& entry)
            {
                // The id check keeps a trigger that arrives again from destroying the same object
                // twice.
                if (entry == c.trigger && Object::IDToPointer(ids[c.doomed]) != nullptr)
                    DestroyGameObject(*objects[c.doomed]);
            };
        }
        TransformJournal().clear();

        EXPECT_EQ(c.result, T(*objects["t"]).SetParent(&T(*objects["host"]))) << c.trigger << " / " << c.doomed;
        std::string journal, destroyed;
        for (const std::string& entry : TransformJournal())
            journal += (journal.empty() ? "" : " ") + entry;
        EXPECT_EQ(c.journal, journal) << c.trigger << " / " << c.doomed;
        // The fixed order of names matches the expected strings; walking the map would give
        // alphabetical order.
        for (const char* name : {"t", "a", "b", "old", "host"})
            if (Object::IDToPointer(ids[name]) == nullptr)
                destroyed += (destroyed.empty() ? "" : " ") + std::string(name);
        EXPECT_EQ(c.destroyed, destroyed) << c.trigger << " / " << c.doomed;
        // These two are the only roots left at this point. If t survived it hangs under host and
        // goes with it, so each case starts from an empty scene of its own objects.
        for (const char* root : {"old", "host"})
            if (Object::IDToPointer(ids[root]) != nullptr)
            {
                EXPECT_EQ("", CheckTreeInvariants(T(*objects[root]))) << root << " after " << c.trigger;
                DestroyGameObject(*objects[root]);
            }
    }
}
} // namespace
