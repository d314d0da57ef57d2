#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/StandInComponents.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// An unknown name is recorded as a failure that does not stop the test, and the null type is still
// handed to the caller.
const RuntimeType* Named(const char* name)
{
    const RuntimeType* type = TypeManager::Get().FindTypeByName(name);
    EXPECT_NE(nullptr, type) << name;
    return type;
}

// Types are compared by address, so the set must hold the same descriptor that TypeManager or
// TypeOf returns.
bool Contains(const ComponentTypeSet& set, const RuntimeType* type)
{
    return std::find(set.begin(), set.end(), type) != set.end();
}

// Names come out in component index order, so comparing the whole list checks the order of adding
// as well as what was added.
std::vector<std::string> ClassNames(const GameObject& gameObject)
{
    std::vector<std::string> names;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        names.push_back(gameObject.GetComponentAtIndex(i).GetClassName());
    return names;
}

class ComponentRulesTest : public EngineTest
{
protected:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        UseStandInRequirements();
    }

    // The null ends the variable list of class names. The name "Box" is part of the expected
    // messages further down, so changing it breaks them. The caller has to destroy the object.
    GameObject& NewBox() { return CreateGameObject("Box", "Transform", nullptr); }
};

TEST_F(ComponentRulesTest, RequirementsAndConflictsHoldForDerivedClasses)
{
    // Inherited requirement: BoxCollider through Collider; a pair named twice is one entry.
    EXPECT_TRUE(Contains(GetRequiredComponents(Named("BoxCollider")), TypeOf<Transform>()));
    EXPECT_EQ(1u, GetRequiredComponents(Named("HingeJoint")).size());
    EXPECT_TRUE(Contains(GetRequiredComponents(Named("HingeJoint")), Named("Rigidbody")));

    const ComponentTypeSet& boxConflicts = GetConflictingComponents(Named("BoxCollider"));
    EXPECT_TRUE(Contains(boxConflicts, Named("Rigidbody2D")));
    EXPECT_TRUE(Contains(boxConflicts, Named("Collider2D")));
    // An effector class conflicts with its own base class, which is how two different effectors
    // are kept off one game object; the refusal of AreaEffector2D beside PointEffector2D below
    // shows the effect.
    EXPECT_TRUE(Contains(GetConflictingComponents(Named("AreaEffector2D")), Named("Effector2D")));
    // Classes absent from the program (MeshFilter, TextMesh) leave no trace.
    EXPECT_TRUE(GetConflictingComponents(TypeOf<Transform>()).empty());

    // The answer does not carry over between a base and its derived class: BoxCollider may repeat
    // while its base Collider gives false.
    EXPECT_TRUE(ComponentAllowsMultiple(Named("BoxCollider")));
    EXPECT_FALSE(ComponentAllowsMultiple(Named("Collider")));
    EXPECT_FALSE(ComponentAllowsMultiple(TypeOf<Transform>()));
}

TEST_F(ComponentRulesTest, RequiredComponentsAreAddedFirstRecursively)
{
    GameObject& box = NewBox();
    core::string error;
    Component* chain = ::AddComponent(box, TypeOf<TestChain>(), nullptr, &error);
    ASSERT_NE(nullptr, chain);
    EXPECT_TRUE(error.empty()) << error.c_str();
    EXPECT_EQ(TypeOf<TestChain>(), chain->GetType());
    // TestChain leads to TestNeedsRequired, which leads to TestRequired, and the deepest need is
    // added first. The list therefore reads from index 0: Transform, TestRequired,
    // TestNeedsRequired, TestChain. The call still returns the class that was asked for, not one
    // of its requirements.
    EXPECT_EQ((std::vector<std::string>{"Transform", "TestRequired", "TestNeedsRequired", "TestChain"}),
              ClassNames(box));

    // A requirement already present is not added again.
    Component* hinge = ::AddComponent(box, "ZorvaEngine.Rigidbody", &error);
    // A class name with its namespace in front is accepted just as the bare names used elsewhere
    // are.
    ASSERT_NE(nullptr, hinge);
    ASSERT_NE(nullptr, ::AddComponent(box, "HingeJoint", &error));
    // HingeJoint needs a Rigidbody and finds the one added just before, so the count stays at 1.
    EXPECT_EQ(1, CountComponentsDerivedFrom(box, Named("Rigidbody")));
    DestroyObjectHighLevel(&box);
}

// One addition that must fail: `existing` goes onto a fresh box first, then adding `added` has to
// return null and leave exactly `message` in the error string.
struct RefusalCase
{
    const char* existing; // null: only the Transform
    const char* added;
    const char* message;
};

TEST_F(ComponentRulesTest, RefusalsCarryTheirMessagesAndCreateNothing)
{
    // A conflict message names the class that is really on the object, such as CircleCollider2D,
    // not a base class. A second plain Transform has a wording of its own, while a second
    // TestRectTransform gets the general duplicate text. When a requirement is abstract, nothing
    // can be created for it, so the message lists the concrete classes to choose from.
    const RefusalCase cases[] = {
        {"Rigidbody", "Rigidbody2D",
         "Can't add component 'Rigidbody2D' to Box because it conflicts with the existing 'Rigidbody' derived "
         "component!"},
        {"CircleCollider2D", "HingeJoint",
         "Can't add component 'HingeJoint' to Box because it conflicts with the existing 'CircleCollider2D' derived "
         "component!"},
        {"PointEffector2D", "AreaEffector2D",
         "Can't add component 'AreaEffector2D' to Box because it conflicts with the existing 'PointEffector2D' "
         "derived component!"},
        {"TestRequired", "TestRequired",
         "Can't add component 'TestRequired' to Box because such a component is already added to the game object!"},
        {nullptr, "Transform", "Can't add a Transform component because one is already added."},
        {"TestRectTransform", "TestRectTransform",
         "Can't add component 'TestRectTransform' to Box because such a component is already added to the game "
         "object!"},
        {nullptr, "Collider",
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from "
         "'Collider' instead."},
        {nullptr, "TestNeedsAbstract",
         "Adding component failed. Add required component of type 'TestConcreteA' or 'TestConcreteB' to the game "
         "object 'Box' first."},
        {nullptr, "GameObject", "Can't add component because 'GameObject' is not derived from Component."},
        {nullptr, "NoSuchClass", "Can't add component because class 'NoSuchClass' doesn't exist!"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.added);
        GameObject& box = NewBox();
        core::string error;
        if (c.existing != nullptr)
        {
            // Without the existing component the refusal would prove nothing, so a failure here
            // ends the test.
            ASSERT_NE(nullptr, ::AddComponent(box, c.existing, &error)) << error.c_str();
        }
        // Counted after `existing` and whatever it brought along. A refused call that had already
        // added a requirement, say a Rigidbody for the HingeJoint, would raise the number and fail
        // the comparison below.
        const int before = box.GetComponentCount();
        EXPECT_EQ(nullptr, ::AddComponent(box, c.added, &error));
        EXPECT_STREQ(c.message, error.c_str());
        EXPECT_EQ(before, box.GetComponentCount());
        DestroyObjectHighLevel(&box);
    }
}

TEST_F(ComponentRulesTest, MultipleInstanceClassesMayRepeat)
{
    GameObject& box = NewBox();
    core::string error;
    ASSERT_NE(nullptr, ::AddComponent(box, "BoxCollider", &error));
    EXPECT_NE(nullptr, ::AddComponent(box, "BoxCollider", &error)) << error.c_str();
    // Counting by the base class Collider finds both boxes, since the count takes in derived
    // classes.
    EXPECT_EQ(2, CountComponentsDerivedFrom(box, Named("Collider")));
    DestroyObjectHighLevel(&box);
}

TEST_F(ComponentRulesTest, SecondTransformIsRefusedAndADerivedTransformReplacesIt)
{
    // Three levels are built so that the transform being replaced has a link upwards and a link
    // downwards, both of which must survive.
    GameObject& parent = NewBox();
    GameObject& box = NewBox();
    GameObject& child = NewBox();
    SetParent(box, &parent);
    SetParent(child, &box);
    // The old transform is destroyed by the replacement, so its ID is kept to ask later whether it
    // still exists.
    const InstanceID originalID = box.GetTransformPtr()->GetInstanceID();

    core::string error;
    // Even the unchecked way of adding refuses a second plain Transform, so this rule does not
    // depend on the checks in AddComponent.
    EXPECT_EQ(nullptr, AddComponentUnchecked(box, TypeOf<Transform>(), nullptr, &error));
    EXPECT_STREQ("Can't add a Transform component because one is already added.", error.c_str());

    // The replacement creates one transform and destroys one, so the number of loaded objects must
    // come out unchanged.
    const size_t objects = Object::GetLoadedObjectCount();
    Component* rect = ::AddComponent(box, TypeOf<TestRectTransform>(), nullptr, &error);
    ASSERT_NE(nullptr, rect);
    EXPECT_EQ(objects, Object::GetLoadedObjectCount());
    EXPECT_EQ(nullptr, Object::IDToPointer(originalID));
    EXPECT_EQ(rect, box.GetTransformPtr());
    // The new transform takes over index 0, the place of the old one, rather than being appended.
    EXPECT_EQ(0, box.GetComponentIndex(rect));
    EXPECT_EQ(parent.GetTransformPtr(), box.GetTransformPtr()->GetParent());
    EXPECT_EQ(box.GetTransformPtr(), child.GetTransformPtr()->GetParent());
    // Exactly one child: the link was moved over, neither lost nor entered twice.
    ASSERT_EQ(1, box.GetTransformPtr()->GetChildrenCount());
    EXPECT_TRUE(child.IsActive());

    // The box and the child hang below the parent and are destroyed with it.
    DestroyObjectHighLevel(&parent);
}

// Destroy rules ---------------------------------------------------------------------------------------------

enum class Target
{
    GameObject,
    Transform,
    // Adding a TestRectTransform replaces the box's Transform, so the target is the box's only
    // transform here too.
    RectTransform,
    // The Rigidbody that a HingeJoint brought along, so something on the box depends on it.
    Rigidbody,
    // A TestRequired that no other component on the box depends on.
    Plain,
};

// One call of DestroyObjectWithChecks: what it is aimed at, the state set up before it, and the
// single error it must log, or null when the object must really go.
struct DestroyCase
{
    const char* what;
    Target target;
    // Handed to SetScriptCallRestrictions for the duration of the destroy call alone.
    uint32_t restrictions;
    // Puts another Rigidbody on the box, so that the joint's need is still met once the target is
    // removed.
    bool secondRigidbody;
    bool markBeingDestroyed;
    const char* message; // null: destroyed
};

TEST_F(ComponentRulesTest, DestroyRules)
{
    const DestroyCase cases[] = {
        {"a game object", Target::GameObject, 0, false, false, nullptr},
        {"a plain component", Target::Plain, 0, false, false, nullptr},
        {"a game object inside a physics callback", Target::GameObject, kForbidImmediateDestroy, false, false,
         "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
         "callbacks or OnValidate. You must use Destroy instead."},
        {"a component inside a physics callback", Target::Plain, kForbidImmediateDestroy, false, false,
         "Destroying components immediately is not permitted during physics trigger/contact, animation event "
         "callbacks or OnValidate. You must use Destroy instead."},
        {"a game object being destroyed", Target::GameObject, 0, false, true,
         "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or "
         "OnDestroy."},
        {"a component of a game object being destroyed", Target::Plain, 0, false, true,
         "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or "
         "OnDestroy."},
        {"the transform", Target::Transform, 0, false, false,
         "Can't destroy Transform component of 'Box'. If you want to destroy the game object, please call 'Destroy' "
         "on the game object instead. Destroying the transform component is not allowed."},
        {"a derived transform", Target::RectTransform, 0, false, false,
         "Can't destroy TestRectTransform component of 'Box'. If you want to destroy the game object, please call "
         "'Destroy' on the game object instead. Destroying the TestRectTransform component is not allowed."},
        {"a rigidbody a joint needs", Target::Rigidbody, 0, false, false,
         "Can't remove Rigidbody because HingeJoint depends on it"},
        {"one of two rigidbodies a joint needs", Target::Rigidbody, 0, true, false, nullptr},
    };
    for (const DestroyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& box = NewBox();
        GameObject& child = NewBox();
        SetParent(child, &box);
        // A row may destroy the box itself, after which the reference must not be used. The
        // clean-up at the end of the loop asks by this ID first.
        const InstanceID boxID = box.GetInstanceID();
        core::string error;
        Object* target = &box;
        switch (c.target)
        {
        case Target::GameObject:
            break;
        case Target::Transform:
            target = box.GetTransformPtr();
            break;
        case Target::RectTransform:
            target = ::AddComponent(box, TypeOf<TestRectTransform>(), nullptr, &error);
            break;
        case Target::Rigidbody:
            // Adding the HingeJoint creates the Rigidbody it requires, and the query then fetches
            // that one as the target.
            target =
                ::AddComponent(box, "HingeJoint", &error)->GetGameObject().QueryComponentByType(Named("Rigidbody"));
            if (c.secondRigidbody)
                AddComponentNoChecks(box, Named("Rigidbody"));
            break;
        case Target::Plain:
            target = ::AddComponent(box, "TestRequired", &error);
            break;
        }
        ASSERT_NE(nullptr, target);
        // Read before the destroy call, since the pointer may be dead afterwards while both the
        // lookup and the log check still need the ID.
        const InstanceID targetID = target->GetInstanceID();
        // Puts the box into the state of being destroyed without destroying it, as if the call
        // came from a callback in the middle of its destruction.
        if (c.markBeingDestroyed)
            box.WillDestroyGameObject();

        // The capture starts after the set-up, so the entries hold only what the destroy call
        // logs.
        LogCapture log;
        // The old restrictions come back straight after the call, so neither the clean-up nor the
        // next row runs under those of this row.
        const uint32_t previous = SetScriptCallRestrictions(c.restrictions);
        const bool destroyed = DestroyObjectWithChecks(target, false);
        SetScriptCallRestrictions(previous);

        // Success is expected exactly where the row has no message, and the next check ties the
        // return value to reality: true means the target is gone, false means it still exists.
        EXPECT_EQ(c.message == nullptr, destroyed);
        EXPECT_EQ(destroyed, Object::IDToPointer(targetID) == nullptr);
        if (c.message != nullptr)
        {
            // Must stop the test on a mismatch, because the lines below index the first entry.
            ASSERT_EQ(1u, log.Entries().size());
            EXPECT_EQ(c.message, log.Entries()[0].message);
            // The error points at the object that was refused; for a component row that is the
            // component, not its game object.
            EXPECT_EQ(targetID, log.Entries()[0].instanceID);
            EXPECT_EQ(kLogTypeError, log.Entries()[0].type);
        }
        // The box is already gone in the first row, where it was the target and nothing forbade
        // destroying it.
        if (Object::IDToPointer(boxID) != nullptr)
            DestroyObjectHighLevel(&box);
    }
}

TEST_F(ComponentRulesTest, DestroyingAGameObjectTakesItsWholeTree)
{
    // Taken before anything is built. The four boxes with their transforms make 8 objects and the
    // chain on the leaf adds 3, which is 11. Destroying the middle removes itself, the leaf, their
    // transforms and the chain, 7 in total, and leaves the 4 expected below.
    const size_t before = Object::GetLoadedObjectCount();
    GameObject& root = NewBox();
    GameObject& middle = NewBox();
    GameObject& leaf = NewBox();
    GameObject& outside = NewBox();
    SetParent(middle, &root);
    SetParent(leaf, &middle);
    core::string error;
    ::AddComponent(leaf, "TestChain", &error);
    const InstanceID leafID = leaf.GetInstanceID();

    EXPECT_TRUE(DestroyObjectWithChecks(&middle, false));
    EXPECT_EQ(nullptr, Object::IDToPointer(leafID));
    // The destroyed branch must also leave the root's child list, or the root would keep a dead
    // pointer.
    EXPECT_EQ(0, root.GetTransformPtr()->GetChildrenCount());
    EXPECT_EQ(before + 4, Object::GetLoadedObjectCount()); // root and outside, each with its transform
    DestroyObjectHighLevel(&root);
    DestroyObjectHighLevel(&outside);
}

// A component that brings a new game object into the scene whenever it is deactivated.
int s_Spawned = 0;
// Switched off to destroy the last spawner; otherwise its deactivation would leave yet another one
// behind.
bool s_Spawning = true;
class TestSpawner : public Component
{
    ZORVA_DECLARE_OBJECT(TestSpawner, Component)
public:
    TestSpawner(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // The new object carries a TestSpawner as well, so destroying it brings the next one, and the
    // chain goes on for as long as s_Spawning is true.
    void Deactivate(int operation) override
    {
        (void)operation;
        if (!s_Spawning)
            return;
        ++s_Spawned;
        GameObject& spawned = CreateGameObject("Spawned", "Transform", nullptr);
        core::string error;
        ::AddComponent(spawned, TypeOf<TestSpawner>(), nullptr, &error);
    }
};
ZORVA_IMPLEMENT_OBJECT(TestSpawner, 910200, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(TestSpawner)

TEST_F(ComponentRulesTest, UnloadingTheSceneDestroysSceneObjectsButKeepsMarkedOnes)
{
    GameObject& root = NewBox();
    GameObject& child = NewBox();
    SetParent(child, &root);
    GameObject& kept = NewBox();
    // This flag is what exempts an object from the unload.
    kept.SetTemporaryFlag(true);
    const InstanceID rootID = root.GetInstanceID();

    LogCapture log;
    UnloadGameScene();
    EXPECT_EQ(nullptr, Object::IDToPointer(rootID));
    EXPECT_EQ(&kept, Object::IDToPointer(kept.GetInstanceID()));
    // The timing line goes to the console text only; the captured entries stay empty, so a normal
    // unload reports no problem.
    EXPECT_NE(std::string::npos, log.Console().find("UnloadTime: "));
    EXPECT_EQ(0u, log.Entries().size());
    // Turns the survivor back into an ordinary object before it is destroyed by hand.
    kept.SetTemporaryFlag(false);
    DestroyObjectHighLevel(&kept);
}

TEST_F(ComponentRulesTest, UnloadingTheSceneGivesUpOnObjectsThatKeepComingBack)
{
    GameObject& spawner = NewBox();
    core::string error;
    ASSERT_NE(nullptr, ::AddComponent(spawner, TypeOf<TestSpawner>(), nullptr, &error));
    // The counter is static and counts deactivations from other places too, so it is set to zero
    // just before the unload.
    s_Spawned = 0;

    LogCapture log;
    UnloadGameScene();
    // Each round destroys the one living spawner, whose deactivation creates its successor. After
    // 8 rounds 8 have been spawned and the last of them is still there, which is the 1 in the
    // message.
    EXPECT_EQ(8, s_Spawned);
    EXPECT_EQ(
        1, log.Count("Unloading the scene left 1 game objects alive after 8 rounds: Spawned (ZorvaEngine.GameObject)"));

    // What was left is an ordinary scene object; without the spawner it goes.
    dynamic_array<Object*> left;
    FindObjectsOfType(TypeOf<TestSpawner>(), left, false);
    ASSERT_EQ(1u, left.size());
    // Must be off before the survivor is destroyed and on again afterwards, so that the test can
    // be repeated in the same process.
    s_Spawning = false;
    DestroyObjectHighLevel(&static_cast<Component*>(left[0])->GetGameObject());
    s_Spawning = true;
}

TEST_F(ComponentRulesTest, QueriesWalkTheHierarchy)
{
    GameObject& root = NewBox();
    GameObject& child = NewBox();
    child.SetName("Child");
    root.SetName("Root");
    SetParent(child, &root);
    core::string error;
    Component* required = ::AddComponent(root, "TestRequired", &error);
    // Makes the child inactive. The upward search from it still finds the component on the root,
    // and the downward searches below differ by whether inactive objects count.
    child.Deactivate(0);

    EXPECT_EQ(required, GetComponentInParents(child, TypeOf<TestRequired>()));
    EXPECT_EQ("Root/Child", std::string(GetHierarchyPath(child.GetTransformPtr()).c_str()));
    EXPECT_EQ("Scene hierarchy path \"Root/Child\"", std::string(GetSceneHierarchyPathMessage(&child).c_str()));
    EXPECT_EQ("Root (ZorvaEngine.GameObject)", std::string(ObjectToString(&root).c_str()));
    EXPECT_EQ("null", std::string(ObjectToString(nullptr).c_str()));

    dynamic_array<Component*> found;
    // Without inactive objects only the root's own Transform is found; with them the child's is
    // found too, which gives 2.
    GetComponentsInChildren(root, false, TypeOf<Transform>(), found);
    EXPECT_EQ(1u, found.size());
    found.clear();
    GetComponentsInChildren(root, true, TypeOf<Transform>(), found);
    EXPECT_EQ(2u, found.size());
    DestroyObjectHighLevel(&root);
}
} // namespace

namespace
{
// Components whose own code destroys them in the middle of being added or destroyed.
class TestSelfDestroyOnReset : public Component
{
    ZORVA_DECLARE_OBJECT(TestSelfDestroyOnReset, Component)
public:
    TestSelfDestroyOnReset(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // Destroys the component while AddComponent is still working on it. The object is gone when
    // this returns, so the caller may not touch it again and has to report null.
    void ResetAfterAdd() override { DestroyObjectHighLevel(this); }
};
ZORVA_IMPLEMENT_OBJECT(TestSelfDestroyOnReset, 910201, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(TestSelfDestroyOnReset)

int s_SelfDestroyDeactivations = 0;
class TestSelfDestroyOnDeactivate : public Component
{
    ZORVA_DECLARE_OBJECT(TestSelfDestroyOnDeactivate, Component)
public:
    TestSelfDestroyOnDeactivate(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // The counter goes up before the destroy, so if that destroy deactivates the component again,
    // the nested call sees 2 and does nothing instead of recursing.
    void Deactivate(int operation) override
    {
        (void)operation;
        if (++s_SelfDestroyDeactivations == 1)
            DestroyObjectHighLevel(this);
    }
};
ZORVA_IMPLEMENT_OBJECT(TestSelfDestroyOnDeactivate, 910202, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(TestSelfDestroyOnDeactivate)

TEST_F(ComponentRulesTest, ComponentsDestroyedByTheirOwnCodeAreNotTouchedAgain)
{
    GameObject& box = NewBox();
    core::string error;
    // The box and its Transform are included, so coming back to this number means that the
    // component left nothing behind.
    const size_t before = Object::GetLoadedObjectCount();
    EXPECT_EQ(nullptr, ::AddComponent(box, TypeOf<TestSelfDestroyOnReset>(), nullptr, &error));
    EXPECT_EQ(before, Object::GetLoadedObjectCount());
    EXPECT_EQ(1, box.GetComponentCount());

    // Has to be zero before the component is destroyed; with an old count the first deactivation
    // would not destroy anything and the case would go untested.
    s_SelfDestroyDeactivations = 0;
    Component* component = ::AddComponent(box, TypeOf<TestSelfDestroyOnDeactivate>(), nullptr, &error);
    ASSERT_NE(nullptr, component);
    // The component vanishes inside its own Deactivate, and the call still counts as a success
    // because the target is gone.
    EXPECT_TRUE(DestroyObjectWithChecks(component, false));
    EXPECT_EQ(before, Object::GetLoadedObjectCount());
    EXPECT_EQ(1, box.GetComponentCount());
    DestroyObjectHighLevel(&box);
}

TEST_F(ComponentRulesTest, NothingIsAddedToAGameObjectBeingDestroyed)
{
    GameObject& box = NewBox();
    // Only marks the box. It still exists, can answer the refused addition, and is really
    // destroyed at the end.
    box.WillDestroyGameObject();
    core::string error;
    EXPECT_EQ(nullptr, ::AddComponent(box, "TestRequired", &error));
    EXPECT_STREQ("Can't add component to object that is being destroyed.", error.c_str());
    DestroyObjectHighLevel(&box);
}

TEST_F(ComponentRulesTest, CreatedGameObjectsGetTheirComponentsAndFlags)
{
    LogCapture log;
    // TestChain already brings TestRequired along, so naming it again at the end is a duplicate.
    // That accounts for the second error below and for the list having four entries.
    GameObject& made = CreateGameObject("Made", "Transform", "TestChain", "NoSuchClass", "TestRequired", nullptr);
    EXPECT_TRUE(made.IsActive());
    EXPECT_STREQ("Made", made.GetName());
    EXPECT_EQ((std::vector<std::string>{"Transform", "TestRequired", "TestNeedsRequired", "TestChain"}),
              ClassNames(made));
    // Each name that cannot be added is one error, and the next names are still tried.
    EXPECT_EQ(1, log.Count("Can't add component because class 'NoSuchClass' doesn't exist!"));
    EXPECT_EQ(1, log.Count("such a component is already added"));

    // The `false` creates the object inactive. The hide flags must land on the game object and on
    // its components alike.
    GameObject& hidden = CreateGameObjectWithHideFlags("Hidden", false, kHideInHierarchy, "Transform", nullptr);
    EXPECT_FALSE(hidden.IsActive());
    EXPECT_EQ(static_cast<uint32_t>(kHideInHierarchy), hidden.GetHideFlags());
    EXPECT_EQ(static_cast<uint32_t>(kHideInHierarchy), hidden.GetComponentAtIndex(0).GetHideFlags());
    DestroyObjectHighLevel(&made);
    DestroyObjectHighLevel(&hidden);
}

TEST_F(ComponentRulesTest, RulesAreFixedByTheFirstQuery)
{
    const RuntimeType* transform = TypeOf<Transform>();
    // If no earlier test has asked yet, this query is the one that fixes the rules, so the table
    // pushed below always comes too late.
    const size_t before = GetRequiredComponents(TypeOf<TestRequired>()).size();
    static const ComponentRequirement kLatePair[] = {{"TestRequired", "Transform"}};
    // The list holds pointers, so the table and its pair are static and stay valid while they are
    // registered.
    static const ComponentRequirementTable kLateTable = {kLatePair, 1};
    dynamic_array<const ComponentRequirementTable*>& tables = GetEngineEventCallbacks().requirementTables;
    tables.push_back(&kLateTable);
    EXPECT_EQ(before, GetRequiredComponents(TypeOf<TestRequired>()).size());
    EXPECT_FALSE(Contains(GetRequiredComponents(TypeOf<TestRequired>()), transform));
    // The list belongs to the whole process; the late table is the last entry and is taken off
    // again.
    tables.pop_back();
}
} // namespace
