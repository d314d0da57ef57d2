// What scripts ask of the engine by name and by type: messages sent to a game object's script components,
// destruction from scripts, finding objects of a script type, method timers and component queries.

#include "Runtime/Scripting/GetComponent.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/Tests/ScriptComponentTest.h"
#include "Runtime/Transform/Transform.h"

#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <functional>

namespace ObjectOperationTests
{
using scriptcomponenttest::Note;

// Native code a receiver runs inside its message call.
std::function<void(ZorvaEngine::MonoBehaviour*)>& OnReceive()
{
    // A function-local static is built on first use and shared by all receivers. Returning it by
    // reference lets a test install its hook by assignment.
    static std::function<void(ZorvaEngine::MonoBehaviour*)> hook;
    return hook;
}

// Native code a receiver runs inside its OnDisable.
std::function<void(ZorvaEngine::MonoBehaviour*)>& OnDisabled()
{
    static std::function<void(ZorvaEngine::MonoBehaviour*)> hook;
    return hook;
}

// Each call leaves a journal line made of the method and the tag, so the journal shows which
// instances were reached and in what order: "ping2" is Ping on the receiver with tag 2.
class Receiver : public TestCore::ZMonoBehaviour
{
    TARVIK_CLASS(Receiver, TestCore::ZMonoBehaviour)

public:
    int32_t tag = 0;
    void Ping()
    {
        // The line is written before the hook runs, so whatever the hook causes appears after it,
        // as in ping1 followed by disabled1.
        Note("ping" + std::to_string(tag));
        // An empty std::function tests as false; calling it would throw, and most tests install no
        // hook.
        if (OnReceive())
            OnReceive()(this);
    }
    // Reads value without a null check, so Echo must be sent with a string argument.
    void Echo(Tarvik::String* value) { Note("echo" + std::to_string(tag) + value->ToUtf8()); }
    void Tick() { Note("tick" + std::to_string(tag)); }
    void Tock() { Note("tock" + std::to_string(tag)); }
    void OnDisable()
    {
        Note("disabled" + std::to_string(tag));
        if (OnDisabled())
            OnDisabled()(this);
    }
};

// Has no methods and no fields. It stands between or beside receivers as a script component that
// messages and type queries must pass over.
class Other : public TestCore::ZMonoBehaviour
{
    TARVIK_CLASS(Other, TestCore::ZMonoBehaviour)
};
} // namespace ObjectOperationTests

// The runtime name is MessageReceiver, not the C++ class name, so Class and TypeOf must be given
// that one.
TARVIK_REGISTER(ObjectOperationTests::Receiver, TestCore::kTestImage, "Tests", "MessageReceiver")
{
    using ObjectOperationTests::Receiver;
    r.Field("tag", &Receiver::tag);
    r.Method("Ping", &Receiver::Ping);
    r.Method("Echo", &Receiver::Echo);
    r.Method("Tick", &Receiver::Tick);
    r.Method("Tock", &Receiver::Tock);
    r.Method("OnDisable", &Receiver::OnDisable);
}
TARVIK_REGISTER(ObjectOperationTests::Other, TestCore::kTestImage, "Tests", "Other") {}

namespace
{
using Lines = std::vector<std::string>;
using ObjectOperationTests::OnDisabled;
using ObjectOperationTests::OnReceive;
using ObjectOperationTests::Receiver;

// Starts and ends each test with both hooks empty, because they are statics that outlive a test
// while the lambdas put in them capture its locals by reference.
class ObjectOperationTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        OnReceive() = nullptr;
        OnDisabled() = nullptr;
    }
    void TearDown() override
    {
        // The hooks go before the base class tears down: an OnDisable run during that clean-up
        // would otherwise call a lambda whose captured locals no longer exist.
        OnReceive() = nullptr;
        OnDisabled() = nullptr;
        ScriptComponentTest::TearDown();
    }
    ::MonoBehaviour* AddReceiver(GameObject& gameObject, int32_t tag)
    {
        ::MonoBehaviour* behaviour = AddScript(gameObject, Class("MessageReceiver"));
        // The tag is written to the script instance once the component has been added, so any
        // script code that runs during AddScript still sees tag 0.
        reinterpret_cast<Receiver*>(behaviour->GetInstance())->tag = tag;
        return behaviour;
    }
    static ScriptingObjectPtr TypeOf(const char* name) { return ScriptingClassGetSystemType(Class(name)); }
};

// The send goes through the components in the order they were added. It returns true if at least
// one of them has the method, so Other in the middle neither stops it nor spoils the result.
TEST_F(ObjectOperationTest, SendMessageReachesEachScriptComponentOfAnActiveGameObject)
{
    GameObject& gameObject = MakeGameObject("Target");
    AddReceiver(gameObject, 1);
    AddScript(gameObject, Class("Other"));
    AddReceiver(gameObject, 2);
    EXPECT_TRUE(SendScriptingMessage(gameObject, "Ping", nullptr));
    EXPECT_TRUE(SendScriptingMessage(gameObject, core::string("Echo"), ScriptingStringNew("x")));
    EXPECT_FALSE(SendScriptingMessage(gameObject, "Missing", nullptr));
    EXPECT_EQ((Lines{"ping1@start", "ping2@start", "echo1x@start", "echo2x@start"}), Journal());

    gameObject.SetActive(false);
    // Drops anything the deactivation itself wrote, so that the empty journal below speaks for the
    // send alone.
    Journal().clear();
    EXPECT_FALSE(SendScriptingMessage(gameObject, "Ping", nullptr));
    EXPECT_TRUE(Journal().empty());
    gameObject.SetActive(true);
}

// The second receiver is disabled but never gets Ping, and the send still returns true because the
// first one was reached.
TEST_F(ObjectOperationTest, AReceiverDestroyingItsGameObjectEndsTheWalk)
{
    GameObject& gameObject = MakeGameObject("Target");
    AddReceiver(gameObject, 1);
    AddReceiver(gameObject, 2);
    // The game object is destroyed inside the send, so the reference dangles from then on and the
    // test must not use it again.
    OnReceive() = [&](ZorvaEngine::MonoBehaviour*) { DestroyObjectHighLevel(&gameObject); };
    EXPECT_TRUE(SendScriptingMessage(gameObject, "Ping", nullptr));
    EXPECT_EQ((Lines{"ping1@start", "disabled1@start", "disabled2@start"}), Journal());
}

// Components added during the walk get no message, and one removed before its turn is skipped,
// while those that were there and remain are still reached.
TEST_F(ObjectOperationTest, AReceiverAddingOrRemovingComponentsDoesNotDisturbTheWalk)
{
    GameObject& gameObject = MakeGameObject("Target");
    AddReceiver(gameObject, 1);
    ::MonoBehaviour* second = AddReceiver(gameObject, 2);
    AddReceiver(gameObject, 3);
    int added = 0;
    OnReceive() = [&](ZorvaEngine::MonoBehaviour* self)
    {
        // Only the first receiver makes the change. Without this test, Ping on receiver 3 would
        // add eight more and destroy the second one again.
        if (static_cast<Receiver*>(self)->tag != 1)
            return;
        // Grow the list past its capacity and drop the next receiver.
        for (int i = 0; i < 8; ++i, ++added)
            AddReceiver(gameObject, 10 + i);
        DestroyComponent(*second);
    };
    EXPECT_TRUE(SendScriptingMessage(gameObject, "Ping", nullptr));
    EXPECT_EQ(8, added);
    // Tags 10 to 17 are missing because their receivers joined during the walk. Receiver 2 shows
    // up only as disabled, and receiver 3 still gets its Ping although the list has grown and lost
    // an entry.
    EXPECT_EQ((Lines{"ping1@start", "disabled2@start", "ping3@start"}), Journal());
}

// With a delay of 0 the behaviours of the object and of its direct children are disabled before
// the call returns; the objects themselves live on until the frame runs the delayed calls.
TEST_F(ObjectOperationTest, DestroyWithNoDelayDisablesTheChildrenButNotTheGrandchildren)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& child = MakeGameObject("Child");
    GameObject& grandchild = MakeGameObject("Grandchild");
    SetParent(child, &parent);
    SetParent(grandchild, &child);
    ::MonoBehaviour* own = AddReceiver(parent, 1);
    ::MonoBehaviour* childs = AddReceiver(child, 2);
    ::MonoBehaviour* grandchilds = AddReceiver(grandchild, 3);

    // Taken while the object exists: after the frame the reference is dead, and only the ID can
    // still be asked about.
    const InstanceID parentID = parent.GetInstanceID();
    DestroyObjectFromScripting(parentID, 0.0f);
    EXPECT_FALSE(own->GetEnabled());
    EXPECT_FALSE(childs->GetEnabled());
    EXPECT_TRUE(grandchilds->GetEnabled());
    EXPECT_NE(nullptr, Object::IDToPointer(parentID)) << "destroyed by the delayed calls, not at once";

    Frame();
    EXPECT_EQ(nullptr, Object::IDToPointer(parentID));
}

// The first OnDisable changes the very object whose behaviours are being disabled. In each case
// every receiver must still be disabled exactly once, and nothing may be logged.
TEST_F(ObjectOperationTest, DestroyWithNoDelayWhoseOnDisableChangesTheObjectDisablesEachBehaviourOnce)
{
    // What the first receiver's OnDisable does to its game object while the destroy disables it.
    enum Change
    {
        kDestroyItsGameObject,
        kAddAComponent,
        kDestroyTheChild
    };
    struct Case
    {
        Change change;
        // Whether the target is already gone when DestroyObjectFromScripting returns. That holds
        // only when the hook destroys it immediately; otherwise it waits for the frame.
        bool goneAtOnce;
    };
    const Case cases[] = {{kDestroyItsGameObject, true}, {kAddAComponent, false}, {kDestroyTheChild, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Journal().clear();
        GameObject& target = MakeGameObject("Target");
        GameObject& child = MakeGameObject("Child");
        SetParent(child, &target);
        AddReceiver(target, 1);
        AddReceiver(target, 2);
        AddReceiver(target, 3);
        AddReceiver(child, 4);
        const InstanceID targetID = target.GetInstanceID();
        const InstanceID childID = child.GetInstanceID();
        bool changed = false;
        // The lambda captures this round's locals by reference, so it has to be taken out again
        // before the round ends.
        OnDisabled() = [&](ZorvaEngine::MonoBehaviour* self)
        {
            // Lets only the first OnDisable of receiver 1 make the change; other receivers just
            // write their line.
            if (changed || static_cast<Receiver*>(self)->tag != 1)
                return;
            // Set before the change, because an immediate destroy runs further OnDisable calls
            // inside this one, and those must return early.
            changed = true;
            if (c.change == kDestroyItsGameObject)
                DestroyObjectFromScriptingImmediate(Object::IDToPointer(targetID), false, nullptr);
            else if (c.change == kAddAComponent)
                AddReceiver(*static_cast<GameObject*>(Object::IDToPointer(targetID)), 10);
            else
                DestroyObjectFromScriptingImmediate(Object::IDToPointer(childID), false, nullptr);
        };
        m_Log->Clear();
        DestroyObjectFromScripting(targetID, 0.0f);
        EXPECT_TRUE(changed);
        EXPECT_EQ(c.goneAtOnce, Object::IDToPointer(targetID) == nullptr);
        Frame();
        EXPECT_EQ(nullptr, Object::IDToPointer(targetID));
        EXPECT_EQ(nullptr, Object::IDToPointer(childID));
        // Every receiver was disabled once: by the walk, by the immediate destroy, or (the one added during the
        // walk) by the delayed destroy.
        const auto disabled = [](int tag)
        {
            // The "@" ends the number, so "disabled1@" does not also match a line for tag 10,
            // which begins "disabled10@". Comparing rfind from position 0 with 0 makes it a prefix
            // test.
            const std::string line = "disabled" + std::to_string(tag) + "@";
            return std::count_if(Journal().begin(), Journal().end(),
                                 [&](const std::string& entry) { return entry.rfind(line, 0) == 0; });
        };
        for (int tag : {1, 2, 3, 4})
            EXPECT_EQ(1, disabled(tag)) << tag;
        // The receiver with tag 10 exists only in the case that adds one, so elsewhere its count
        // must be 0.
        EXPECT_EQ(c.change == kAddAComponent ? 1 : 0, disabled(10));
        EXPECT_EQ(0, m_Log->Count("Destroying object multiple times"));
        // The streamed part is evaluated only when the check fails, that is when there is at least
        // one entry, so front() is never called on an empty list.
        EXPECT_TRUE(m_Log->Entries().empty()) << m_Log->Entries().front().message;
        OnDisabled() = nullptr;
    }
}

// Mode 1 leaves out receivers that are inactive, persistent or given these hide flags; mode 2
// returns all four.
TEST_F(ObjectOperationTest, FindObjectsOfTypeModes)
{
    GameObject& active = MakeGameObject("Active");
    GameObject& inactive = MakeGameObject("Inactive", false);
    GameObject& hidden = MakeGameObject("Hidden");
    GameObject& asset = MakeGameObject("Asset");
    AddReceiver(active, 1);
    AddReceiver(inactive, 2);
    AddReceiver(hidden, 3)->SetHideFlags(4);
    ::MonoBehaviour* persistent = AddReceiver(asset, 4);
    // Marks only the component as persistent, not its game object. The flag is taken back once the
    // searches are done, so the component is an ordinary one again at teardown.
    persistent->SetIsPersistent(true);

    struct Case
    {
        int32_t mode;
        std::vector<int32_t> tags;
    };
    const Case cases[] = {{1, {1}}, {2, {1, 2, 3, 4}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ScriptingArrayPtr found = FindAllObjectsOfType(TypeOf("MessageReceiver"), c.mode);
        ASSERT_NE(nullptr, found);
        std::vector<int32_t> tags;
        for (int i = 0; i < ScriptingArrayLength(found); ++i)
            tags.push_back(reinterpret_cast<Receiver*>(ScriptingArrayGetRef(found, i))->tag);
        // Sorted so that the comparison depends on which receivers were found and not on their
        // order.
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(c.tags, tags);
    }
    persistent->SetIsPersistent(false);

    m_Log->Clear();
    // A bad type gives a null array and a log entry, unlike a search without matches. The second
    // error names the class without its namespace: String, not System.String.
    EXPECT_EQ(nullptr, FindAllObjectsOfType(nullptr, 1));
    EXPECT_EQ(1, m_Log->Count("FindAllObjectsOfType: Invalid Type"));
    ScriptingObjectPtr stringType =
        ScriptingClassGetSystemType(ScriptingClassFromName(ScriptingCorlibImage(), "System", "String"));
    EXPECT_EQ(nullptr, FindAllObjectsOfType(stringType, 1));
    EXPECT_EQ(1, m_Log->Count("FindAllObjectsOfType: The type has to be derived from ZorvaEngine.Object. Type is "
                              "String."));
}

TEST_F(ObjectOperationTest, ManyMatchesGiveTheSameResultsOffTheStack)
{
    // 249 matches fit the stack scratch list, 250 do not; both come back whole, by instance ID.
    GameObject& holder = MakeGameObject("Many");
    std::vector<std::pair<InstanceID, int32_t>> added;
    for (int count : {249, 250})
    {
        // Tops the list up to the count: the first round adds tags 0 to 248, the second only tag
        // 249.
        while (static_cast<int>(added.size()) < count)
        {
            const int32_t tag = static_cast<int32_t>(added.size());
            added.emplace_back(AddReceiver(holder, tag)->GetInstanceID(), tag);
        }
        // Pairs sort by instance ID first, so the tag at position i is the one the search must
        // return at i. This does not assume that IDs rise in the order of creation.
        std::vector<std::pair<InstanceID, int32_t>> sorted = added;
        std::sort(sorted.begin(), sorted.end());
        ScriptingArrayPtr found = FindAllObjectsOfType(TypeOf("MessageReceiver"), 1);
        // An assertion that ends the test, since the loop below reads count elements from the
        // array.
        ASSERT_EQ(count, ScriptingArrayLength(found));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(sorted[static_cast<size_t>(i)].second,
                      reinterpret_cast<Receiver*>(ScriptingArrayGetRef(found, i))->tag);
    }
}

TEST_F(ObjectOperationTest, MethodTimersRunByNameAndCancelByExactName)
{
    ::MonoBehaviour* behaviour = AddReceiver(MakeGameObject("Timer"), 1);
    // Due in the fixed-rate and per-frame runs; the first run that finds them due calls them.
    InvokeDelayed(*behaviour, "Tick", 0.15f, 0.0f);
    // The last argument is the repeat interval. Tick has 0 and runs once; Tock comes due again 0.3
    // after its first call, so it is still pending when Tick is gone.
    InvokeDelayed(*behaviour, "Tock", 0.05f, 0.3f);
    EXPECT_TRUE(IsInvoking(*behaviour, "Tick"));
    // Names must match in full: the prefix "Tic" neither finds Tick nor cancels it.
    EXPECT_FALSE(IsInvoking(*behaviour, "Tic"));
    CancelInvoke(*behaviour, "Tic");
    EXPECT_TRUE(IsInvoking(*behaviour, "Tick"));
    Frame();
    Frame();
    EXPECT_FALSE(IsInvoking(*behaviour, "Tick")) << "a single call is gone after its run";
    EXPECT_TRUE(IsInvokingAll(*behaviour));
    CancelInvokeAll(*behaviour);
    EXPECT_FALSE(IsInvokingAll(*behaviour));
    Frame();
    // Tock is due at 0.05 and runs in the first fixed step, Tick at 0.15 in the second. The frame
    // after the cancel adds no line.
    EXPECT_EQ((Lines{"tock1@f1.fixed", "tick1@f2.fixed"}), Journal());
}

// The leaf is active itself but has an inactive parent. The search upwards passes over the
// receiver with tag 2 on the middle object and goes on to the root, where it finds tag 1.
TEST_F(ObjectOperationTest, GetComponentInParentSkipsInactiveAncestorsButFindsAnActiveOneAboveThem)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& middle = MakeGameObject("Middle", false);
    GameObject& leaf = MakeGameObject("Leaf");
    SetParent(middle, &root);
    SetParent(leaf, &middle);
    AddReceiver(root, 1);
    AddReceiver(middle, 2);

    ScriptingGetComponentsArgs query;
    query.gameObject = &leaf;
    query.systemType = TypeOf("MessageReceiver");
    query.recursive = true;
    query.singleResult = true;
    query.direction = ScriptingGetComponentsArgs::kUp;
    query.typedResultArray = true;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr found = GetComponentsOfType(query, &exception);
    EXPECT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(1, reinterpret_cast<Receiver*>(found)->tag);

    // Down through the children: an inactive child and what lies below it are skipped, unless asked for.
    query.gameObject = &root;
    query.direction = ScriptingGetComponentsArgs::kDown;
    // From here the same query returns an array instead of one component. The start object counts
    // as well: the root's receiver alone gives 1, and the one on the inactive middle object makes
    // 2.
    query.singleResult = false;
    for (bool includeInactive : {false, true})
    {
        query.includeInactive = includeInactive;
        ScriptingObjectPtr all = GetComponentsOfType(query, &exception);
        EXPECT_EQ(includeInactive ? 2 : 1, ScriptingArrayLength(all));
    }
}

// The list begins with ten strings and three receivers match, so the fill must replace the first
// three items, set the count to 3 and null the other seven.
TEST_F(ObjectOperationTest, FillingAScriptListClearsTheRestAndBumpsTheVersion)
{
    GameObject& gameObject = MakeGameObject("Three");
    for (int i = 0; i < 3; ++i)
        AddReceiver(gameObject, i);
    AddScript(gameObject, Class("Other"));

    auto* list = Tarvik::New<Tarvik::List<Tarvik::Object*>>(10);
    for (int i = 0; i < 10; ++i)
        list->Add(Tarvik::String::New("old"));
    // Read after the ten Add calls, so the comparison below measures only what the query does to
    // the version.
    const int32_t version = *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + list->kVersionOffset);

    ScriptingGetComponentsArgs query;
    query.gameObject = &gameObject;
    query.systemType = TypeOf("MessageReceiver");
    query.resultList = reinterpret_cast<ScriptingObjectPtr>(static_cast<Tarvik::Object*>(list));
    query.includeInactive = true;
    ScriptingExceptionPtr exception = nullptr;
    // With resultList set the components go into the list and the return value is null even on
    // success; only the exception tells a failure apart.
    EXPECT_EQ(nullptr, GetComponentsOfType(query, &exception));
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(3, list->Count());
    // The version rises by one for the whole fill, not by one for each of the three components.
    EXPECT_EQ(version + 1, *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + list->kVersionOffset));
    // The loop reads the backing array beyond Count, up to index 9, so the capacity must still be
    // 10 before it starts.
    ASSERT_EQ(10, list->Capacity());
    for (int i = 0; i < 10; ++i)
    {
        Tarvik::Object* item = (*list->Items())[i];
        if (i < 3)
            EXPECT_EQ(i, Tarvik::Cast<Receiver>(item)->tag);
        else
            EXPECT_EQ(nullptr, item) << i;
    }

    // A missing type is reported through the exception argument here, not through the log as
    // FindAllObjectsOfType does.
    query.systemType = nullptr;
    EXPECT_EQ(nullptr, GetComponentsOfType(query, &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("Type cannot be null.",
              std::string(ScriptingStringToUtf8(ScriptingExceptionGetMessage(exception)).c_str()));
}

// Unlike the recursive search, this lookup needs no flag to accept an inactive object. It passes
// over Other to reach the receiver, and returns null for a type the object does not have.
TEST_F(ObjectOperationTest, TheFastPathFindsScriptComponentsOnInactiveObjects)
{
    GameObject& gameObject = MakeGameObject("Quiet", false);
    AddScript(gameObject, Class("Other"));
    AddReceiver(gameObject, 7);
    ScriptingObjectPtr found = GetComponentFastPath(gameObject, TypeOf("MessageReceiver"));
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(7, reinterpret_cast<Receiver*>(found)->tag);
    EXPECT_EQ(nullptr, GetComponentFastPath(gameObject, TypeOf("Stepper")));
}
} // namespace
