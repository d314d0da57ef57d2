/*
 * Builds small scenes of game objects and checks them by their visible effects: entries that
 * recording components write to a shared journal, log lines caught by LogCapture, and state read
 * back. The journal carries over from one step to the next, so it is cleared after set-up and
 * before each step whose entries are compared as a whole. Objects are destroyed by hand at the end
 * of a test, a hierarchy through its root. A test that moves or detaches something therefore has
 * more than one thing to destroy.
 */
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tests/TestClasses.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class GameObjectTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the journal is emptied, so entries left by an earlier
        // test can't reach the first expectation.
        EngineTest::SetUp();
        Journal().clear();
    }

    // parent - child - grandchild, each with one recording component.
    struct Chain
    {
        // Plain pointers that own nothing. The test that asked for the chain destroys it, normally
        // through the parent.
        GameObject* parent;
        GameObject* child;
        GameObject* grandchild;
    };
    // Objects and components are made from the top down, so the deepest-first order the tests
    // expect can't come from creation order. The journal is cleared last, which leaves a test with
    // the entries of its own calls.
    Chain MakeChain()
    {
        Chain chain;
        chain.parent = &NewGameObject("parent");
        chain.child = &NewGameObject("child");
        chain.grandchild = &NewGameObject("grandchild");
        SetParent(*chain.child, chain.parent);
        SetParent(*chain.grandchild, chain.child);
        for (GameObject* go : {chain.parent, chain.child, chain.grandchild})
            AddComponent<RecordingComponent>(*go);
        Journal().clear();
        return chain;
    }

    // Compares by address. The walk stops at a null node as well as at the list's end marker, so
    // an empty list gives false whichever of the two front() returns.
    static bool InList(GameObjectList& list, GameObject* go)
    {
        for (const IntrusiveListNode<GameObject>* node = list.front(); node != nullptr && node != list.end();
             node = node->GetNext())
            if (node->GetData() == go)
                return true;
        return false;
    }
};

TEST_F(GameObjectTest, DeactivationReachesTheDeepestComponentsFirst)
{
    Chain chain = MakeChain();
    chain.parent->Deactivate(0);
    EXPECT_EQ((std::vector<std::string>{"grandchild:deactivate", "child:deactivate", "parent:deactivate"}), Journal());
    for (GameObject* go : {chain.parent, chain.child, chain.grandchild})
        EXPECT_FALSE(go->IsActive());
    // The child's own flag is untouched, because the call changed the parent's. That is why one
    // Activate on the parent wakes the whole chain below.
    EXPECT_TRUE(chain.child->IsSelfActive());

    // Activation queues components children first and awakes them after the walk.
    Journal().clear();
    chain.parent->Activate();
    EXPECT_EQ((std::vector<std::string>{"grandchild:awake", "child:awake", "parent:awake"}), Journal());
    EXPECT_TRUE(chain.grandchild->IsActive());
    DestroyGameObject(*chain.parent);
}

// Being active takes the object's own flag and those of its ancestors. With the child switched off
// itself, the grandchild stays asleep too, although its own flag was left on.
TEST_F(GameObjectTest, AnInactiveChildStaysAsleepThroughItsParentsChanges)
{
    Chain chain = MakeChain();
    chain.parent->Deactivate(0);
    chain.child->Deactivate(0);
    Journal().clear();

    chain.parent->Activate();
    EXPECT_EQ(std::vector<std::string>{"parent:awake"}, Journal());
    EXPECT_FALSE(chain.child->IsActive());
    EXPECT_FALSE(chain.grandchild->IsActive());

    // Child and grandchild are already inactive here, so a second deactivate entry from either
    // would mean they were told twice.
    Journal().clear();
    chain.parent->Deactivate(0);
    EXPECT_EQ(std::vector<std::string>{"parent:deactivate"}, Journal());

    // The answer that bypasses the cached state agrees: ancestors of the grandchild are switched
    // off.
    EXPECT_FALSE(chain.grandchild->IsActiveIgnoringCache());
    DestroyGameObject(*chain.parent);
}

TEST_F(GameObjectTest, ReparentingUnderAnInactiveParentDeactivates)
{
    Chain chain = MakeChain();
    GameObject& sleeping = NewGameObject("sleeping", false);
    Journal().clear();
    // The move itself has to deactivate the branch, deepest first. No Deactivate call is made, and
    // the old parent stays active and writes nothing.
    SetParent(*chain.child, &sleeping);
    EXPECT_EQ((std::vector<std::string>{"grandchild:deactivate", "child:deactivate"}), Journal());
    EXPECT_FALSE(chain.grandchild->IsActive());
    EXPECT_TRUE(chain.parent->IsActive());
    // The child and grandchild now hang under the new parent, so there are two roots to destroy.
    DestroyGameObject(sleeping);
    DestroyGameObject(*chain.parent);
}

// Activate still sets the object's own flag on a persistent object. IsActive stays false, while
// IsActiveIgnoringCache gives true, so the two queries can't be swapped for one another.
TEST_F(GameObjectTest, PersistentGameObjectsAreNeverActive)
{
    GameObject& go = NewGameObject("asset", false);
    go.SetIsPersistent(true);
    go.Activate();
    EXPECT_TRUE(go.IsSelfActive());
    EXPECT_FALSE(go.IsActive());
    EXPECT_TRUE(go.IsActiveIgnoringCache());
    // Persistence is taken back first, so the object is deactivated and destroyed as an ordinary
    // one.
    go.SetIsPersistent(false);
    go.Deactivate(0);
    DestroyGameObject(go);
}

TEST_F(GameObjectTest, ReentrantActivationAndActivatingWhileDestroyedAreRefused)
{
    GameObject& go = NewGameObject("go");
    RecordingComponent& recorder = AddComponent<RecordingComponent>(go);
    // Calls Activate from inside the running Deactivate. The inner call must be refused with one
    // log line, and the outer one must still finish, leaving the object inactive.
    recorder.onDeactivate = [](RecordingComponent& self) { self.GetGameObject().Activate(); };
    LogCapture log;
    go.Deactivate(0);
    EXPECT_EQ(1, log.Count("GameObject is already being activated or deactivated."));
    EXPECT_FALSE(go.IsActive());
    // Left in place, the callback would call Activate again on a later deactivation.
    recorder.onDeactivate = nullptr;

    // Marks the object as going away without freeing it, so Activate can still be called and its
    // refusal observed. DestroyGameObject is still needed afterwards.
    go.WillDestroyGameObject();
    go.Activate();
    EXPECT_EQ(1, log.Count("GameObjects can not be made active when they are being destroyed."));
    EXPECT_FALSE(go.IsActive());
    DestroyGameObject(go);
}

TEST_F(GameObjectTest, LayersOutsideTheRangeAreRefusedAndChangesAreAnnounced)
{
    GameObject& go = NewGameObject("go");
    AddComponent<RecordingComponent>(go);
    Journal().clear();
    LogCapture log;
    // 32 is the first value past the range and 31, used below, the last one in it. A refused value
    // leaves the layer at 0 and sends no message, so the journal stays empty.
    go.SetLayer(32);
    EXPECT_EQ(1, log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    EXPECT_EQ(0u, go.GetLayer());
    EXPECT_TRUE(Journal().empty());
    go.SetLayer(31);
    EXPECT_EQ(31u, go.GetLayer());
    EXPECT_EQ(std::vector<std::string>{"go:layers"}, Journal());
    DestroyGameObject(go);
}

TEST_F(GameObjectTest, RemovingAComponentTellsOnlyTheRemainingOnes)
{
    GameObject& go = NewGameObject("go");
    RecordingComponent& first = AddComponent<RecordingComponent>(go);
    RecordingComponent& second = AddComponent<RecordingComponent>(go);
    Journal().clear();
    // Removal detaches the component but does not delete it: the reference stays valid, its game
    // object pointer becomes null and its index is -1. The single journal entry shows that just
    // one of the two components was told.
    go.RemoveComponentAtIndex(go.GetComponentIndex(&first));
    EXPECT_EQ(nullptr, first.GetGameObjectPtr());
    EXPECT_EQ(std::vector<std::string>{"go:removed RecordingComponent"}, Journal());
    EXPECT_EQ(-1, go.GetComponentIndex(&first));
    EXPECT_EQ(&second, go.QueryComponentExactType(TypeOf<RecordingComponent>()));
    // Detached components are named after their class.
    EXPECT_STREQ("RecordingComponent", first.GetName());
    EXPECT_STREQ("go", second.GetName());
    // The detached component is no longer reached through the game object, so the test has to
    // delete it itself.
    DeleteObjectAndUnregister(&first);
    DestroyGameObject(go);
}

// A query by type accepts derived classes, so asking for the base finds the derived component. The
// exact query for the base finds nothing, as the object has no component of precisely that class.
TEST_F(GameObjectTest, ComponentQueriesUseTheClassRange)
{
    GameObject& go = NewGameObject("go");
    RecordingDerived& derived = AddComponent<RecordingDerived>(go);
    EXPECT_EQ(go.GetTransformPtr(), &go.GetComponentAtIndex(0));
    EXPECT_EQ(&derived, go.QueryComponentByType(TypeOf<RecordingComponent>()));
    EXPECT_EQ(nullptr, go.QueryComponentExactType(TypeOf<RecordingComponent>()));
    EXPECT_EQ(&derived, go.QueryComponent<RecordingDerived>());
    EXPECT_EQ(nullptr, go.QueryComponent<GenericReceiver>());
    DestroyGameObject(go);
}

// The transform is kept beside the list: after each change, by this class, by a caller that edits the list
// itself, by a clone or by the load repair, it is the one a scan of the list finds.
TEST_F(GameObjectTest, TheKeptTransformIsTheListsFirstAfterEveryChange)
{
    GameObject& go = NewGameObject("go");
    // Gives the expected answer independently of the kept pointer. The cast leaves null as null,
    // so it also holds for an object without a transform.
    const auto scanned = [](const GameObject& object)
    { return static_cast<Transform*>(object.QueryComponentByType(TypeOf<Transform>())); };
    Transform* first = go.GetTransformPtr();
    ASSERT_NE(nullptr, first);
    AddComponent<RecordingComponent>(go);
    EXPECT_EQ(first, go.GetTransformPtr());

    go.RemoveComponentAtIndex(go.GetComponentIndex(first));
    EXPECT_EQ(nullptr, go.GetTransformPtr());
    DeleteObjectAndUnregister(first);

    // The recording component is alone in the list at this point, yet the new transform must end
    // up at index 0, not behind it.
    Component* added = ::AddComponent(go, TypeOf<Transform>(), nullptr, nullptr);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(added, go.GetTransformPtr());
    EXPECT_EQ(0, go.GetComponentIndex(added));

    // An edit of the list in place is seen at once, and kept again once announced.
    GameObject::Container& list = go.GetComponentContainerInternal();
    std::swap(list[0], list[1]);
    EXPECT_EQ(added, go.GetTransformPtr());
    // Copied before the erase, because a reference into the list would no longer be valid after
    // it.
    const ComponentPair taken = list[1];
    list.erase(list.begin() + 1);
    EXPECT_EQ(nullptr, go.GetTransformPtr());
    list.insert(list.begin(), taken);
    go.ComponentListChanged();
    EXPECT_EQ(added, go.GetTransformPtr());

    // The clone needs a transform of its own that points back at the clone. Sharing the source's
    // pointer would tie two objects to one transform.
    GameObject& clone = *static_cast<GameObject*>(CloneObject(go));
    EXPECT_NE(go.GetTransformPtr(), clone.GetTransformPtr());
    EXPECT_EQ(scanned(clone), clone.GetTransformPtr());
    ASSERT_NE(nullptr, clone.GetTransformPtr());
    EXPECT_EQ(&clone, clone.GetTransformPtr()->GetGameObjectPtr());

    // The repair moves a transform found behind another component to the front.
    GameObject::Container& behind = clone.GetComponentContainerInternal();
    std::swap(behind[0], behind[1]);
    clone.CheckConsistency();
    EXPECT_EQ(0, clone.GetComponentIndex(clone.GetTransformPtr()));
    EXPECT_EQ(scanned(clone), clone.GetTransformPtr());
    DestroyGameObject(clone);
    DestroyGameObject(go);
}

TEST_F(GameObjectTest, ActiveGameObjectsAreListedByTag)
{
    GameObject& untagged = NewGameObject("untagged");
    GameObject& tagged = NewGameObject("tagged", false);
    // Tagged while inactive, so activation must file it straight into the tagged list. Setting the
    // tag to 0 later moves it to the untagged list while it is active.
    tagged.SetTag(5);
    tagged.Activate();
    EXPECT_TRUE(InList(GameObject::GetActiveUntaggedGameObjects(), &untagged));
    EXPECT_FALSE(InList(GameObject::GetActiveTaggedGameObjects(), &untagged));
    EXPECT_TRUE(InList(GameObject::GetActiveTaggedGameObjects(), &tagged));
    tagged.SetTag(0);
    EXPECT_TRUE(InList(GameObject::GetActiveUntaggedGameObjects(), &tagged));
    EXPECT_FALSE(InList(GameObject::GetActiveTaggedGameObjects(), &tagged));
    untagged.Deactivate(0);
    EXPECT_FALSE(InList(GameObject::GetActiveUntaggedGameObjects(), &untagged));
    DestroyGameObject(untagged);
    DestroyGameObject(tagged);
}

TEST_F(GameObjectTest, SupportedMessagesAreTheUnionOfTheComponents)
{
    GameObject& go = NewGameObject("go");
    RecordingComponent& first = AddComponent<RecordingComponent>(go);
    first.supportedMessages = 0x1;
    RecordingComponent& second = AddComponent<RecordingComponent>(go);
    second.supportedMessages = 0x4;
    // The masks were set directly on the components, so the object has to be asked to gather them
    // again: 0x1 | 0x4 = 0x5. Each component is then told the combined mask, not its own.
    go.UpdateSupportedMessages();
    EXPECT_EQ(0x5u, go.GetSupportedMessages());
    EXPECT_EQ(0x5u, first.lastMaskSeen);
    EXPECT_EQ(0x5u, second.lastMaskSeen);

    // Once destruction has begun the combined mask drops to 0, even though both components still
    // report theirs.
    go.WillDestroyGameObject();
    go.UpdateSupportedMessages();
    EXPECT_EQ(0u, go.GetSupportedMessages());
    DestroyGameObject(go);
}

TEST_F(GameObjectTest, HideFlagsAndClonedPropertiesReachWhereTheyBelong)
{
    GameObject& source = NewGameObject("source");
    source.SetLayer(3);
    source.SetTag(2);
    RecordingComponent& recorder = AddComponent<RecordingComponent>(source);
    source.SetHideFlags(kHideInHierarchy);
    EXPECT_EQ(static_cast<uint32_t>(kHideInHierarchy), recorder.GetHideFlags());

    GameObject& clone = NewGameObject("clone", false);
    // The target starts inactive and becomes active, so the active state is copied along with the
    // name, layer and tag.
    clone.CopyPropertiesForClone(source);
    EXPECT_STREQ("source", clone.GetName());
    EXPECT_EQ(3u, clone.GetLayer());
    EXPECT_EQ(2, clone.GetTag());
    EXPECT_TRUE(clone.IsActive());

    LogCapture log;
    // This component class has no enabled state to change: the call logs one line and GetEnabled
    // stays true.
    recorder.SetEnabled(false);
    EXPECT_EQ(1, log.Count("Component of class 'RecordingComponent' does not support SetEnabled calls."));
    EXPECT_TRUE(recorder.GetEnabled());
    DestroyGameObject(clone);
    DestroyGameObject(source);
}
} // namespace
