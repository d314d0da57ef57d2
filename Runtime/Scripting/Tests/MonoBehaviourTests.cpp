// Script components through their lifecycle: awake, enable, the start step before the first update,
// disable and destroy, exceptions, and what a broken or refused script leaves behind.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace LifecycleTests
{
// The switches a test sets and the record the scripts write back. Assigning a fresh Script()
// resets both at once, so a new switch added here needs no reset code of its own.
struct Script
{
    // Lines in the order the methods ran. Tests mostly compare the whole list, so an extra,
    // missing or misplaced call fails them.
    std::vector<std::string> journal;
    // Read by Journal::Awake, which then disables its own component from inside the call.
    bool disableInAwake = false;
    bool throwInUpdate = false;
    // The lifecycle method in which a SelfDestroyer destroys its own game object.
    std::string destroyIn;
};
// Script instances have no pointer to the running test, so both sides meet in this one static
// object. It outlives each test, which is why the fixture has to reset it.
Script& Steer()
{
    static Script script;
    return script;
}

// Writes one line per lifecycle call, made of the method's name and the tag, so that two instances
// in one journal can be told apart.
class Journal : public TestCore::ZMonoBehaviour
{
    TARVIK_CLASS(Journal, TestCore::ZMonoBehaviour)

public:
    // Stays 0 unless a test writes it through the registered field, hence lines such as "Awake0".
    // With a tag of 2 the same call would read "Awake2".
    int32_t tag = 0;
    void Note(const char* what) { Steer().journal.push_back(std::string(what) + std::to_string(tag)); }
    void Awake();
    void OnEnable() { Note("OnEnable"); }
    void Main() { Note("Main"); }
    void Start() { Note("Start"); }
    void Update()
    {
        // Noted before the throw, so an update that fails still leaves its line and can be
        // counted.
        Note("Update");
        if (Steer().throwInUpdate)
            Tarvik::Throw<Tarvik::InvalidOperationException>("update failed");
    }
    void OnDisable() { Note("OnDisable"); }
    void OnDestroy() { Note("OnDestroy"); }
};

// A journal told when animated values were written into it.
class Animated : public Journal
{
    TARVIK_CLASS(Animated, Journal)

public:
    void OnDidApplyAnimationProperties() { Note("Applied"); }
};

// A journal with an OnGUI method.
class Painter : public Journal
{
    TARVIK_CLASS(Painter, Journal)

public:
    void OnGUI() { Note("OnGUI"); }
};

// A script class that is not a component, used to have a component refuse it. It is registered as
// "LifecycleSettings", and that is the name to look it up by.
class Settings : public TestCore::ZScriptableObject
{
    TARVIK_CLASS(Settings, TestCore::ZScriptableObject)
};

// Destroys its own game object immediately from the method Steer().destroyIn names.
class SelfDestroyer : public TestCore::ZMonoBehaviour
{
    TARVIK_CLASS(SelfDestroyer, TestCore::ZMonoBehaviour)

public:
    // Writes the bare method name without a tag. The line goes in before the object is destroyed,
    // because DestroyImmediate runs OnDisable and OnDestroy inside this call and their lines must
    // come after it.
    void Step(const char* what)
    {
        Steer().journal.push_back(what);
        if (Steer().destroyIn == what)
            DestroyImmediate(get_gameObject());
    }
    void Awake() { Step("Awake"); }
    void OnEnable() { Step("OnEnable"); }
    void Start() { Step("Start"); }
    void Update() { Step("Update"); }
    void OnDisable() { Step("OnDisable"); }
    void OnDestroy() { Step("OnDestroy"); }
};
} // namespace LifecycleTests

// The strings here are what the tests look up: Class("Journal") finds the class and
// ScriptingClassGetField finds "tag". A lifecycle method has to be listed by name as well as
// defined in the class.
TARVIK_REGISTER(LifecycleTests::Journal, TestCore::kTestImage, "Tests", "Journal")
{
    r.Field("tag", &LifecycleTests::Journal::tag);
    r.Method("Awake", &LifecycleTests::Journal::Awake);
    r.Method("OnEnable", &LifecycleTests::Journal::OnEnable);
    r.Method("Main", &LifecycleTests::Journal::Main);
    r.Method("Start", &LifecycleTests::Journal::Start);
    r.Method("Update", &LifecycleTests::Journal::Update);
    r.Method("OnDisable", &LifecycleTests::Journal::OnDisable);
    r.Method("OnDestroy", &LifecycleTests::Journal::OnDestroy);
}
TARVIK_REGISTER(LifecycleTests::Animated, TestCore::kTestImage, "Tests", "Animated")
{
    r.Method("OnDidApplyAnimationProperties", &LifecycleTests::Animated::OnDidApplyAnimationProperties);
}
TARVIK_REGISTER(LifecycleTests::Painter, TestCore::kTestImage, "Tests", "Painter")
{
    r.Method("OnGUI", &LifecycleTests::Painter::OnGUI);
}
TARVIK_REGISTER(LifecycleTests::Settings, TestCore::kTestImage, "Tests", "LifecycleSettings") {}
TARVIK_REGISTER(LifecycleTests::SelfDestroyer, TestCore::kTestImage, "Tests", "SelfDestroyer")
{
    r.Method("Awake", &LifecycleTests::SelfDestroyer::Awake);
    r.Method("OnEnable", &LifecycleTests::SelfDestroyer::OnEnable);
    r.Method("Start", &LifecycleTests::SelfDestroyer::Start);
    r.Method("Update", &LifecycleTests::SelfDestroyer::Update);
    r.Method("OnDisable", &LifecycleTests::SelfDestroyer::OnDisable);
    r.Method("OnDestroy", &LifecycleTests::SelfDestroyer::OnDestroy);
}

using LifecycleTests::Script;
using LifecycleTests::Steer;

namespace
{
// Owns what its helpers create: game objects by pointer, script assets by instance ID, and the
// delayed-call manager if it had to make one. TearDown releases them before the base fixture goes
// down.
class MonoBehaviourTest : public ScriptingBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptingBridgeTest::SetUp();
        InstallScriptFieldTransfer();
        // Clears the journal and switches left by the previous test, since the object behind
        // Steer() is static.
        Steer() = Script();
        // An engine that already runs may have filled the slot. A manager is made just for an
        // empty slot, and a non-null m_Calls then marks it as the fixture's to remove.
        if (GetManagerBySlot(ManagerContext::kDelayedCallManager) == nullptr)
        {
            m_Calls = CreateObjectFromCode<DelayedCallManager>();
            SetManagerInSlot(ManagerContext::kDelayedCallManager, m_Calls);
        }
    }
    void TearDown() override
    {
        // These are raw pointers, so a test that destroys one of its game objects must also take
        // it out of the list, or it would be destroyed twice here.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        for (InstanceID id : m_Assets)
            DestroyObjectByInstanceID(id, false);
        if (m_Calls != nullptr)
        {
            // The slot is emptied before the manager is deleted, so that it does not point at a
            // deleted object in between.
            SetManagerInSlot(ManagerContext::kDelayedCallManager, nullptr);
            DeleteObjectAndUnregister(m_Calls);
        }
        ScriptingBridgeTest::TearDown();
    }
    // Takes the registered name, which can differ from the C++ class name, and looks in the test
    // image under the "Tests" namespace.
    static ScriptingClassPtr Class(const char* name)
    {
        return ScriptingClassFromName(ScriptingImageFromFileName(TestCore::kTestImage), "Tests", name);
    }
    ::MonoBehaviour* AddScript(const char* objectName, ScriptingClassPtr klass, bool active = true)
    {
        GameObject& gameObject = CreateGameObjectWithHideFlags(objectName, active, 0, "Transform", nullptr);
        // Recorded before the component is added, so the game object is cleaned up even when
        // AddComponent returns null.
        m_GameObjects.push_back(&gameObject);
        core::string error;
        // Awake and OnEnable of an active object run inside this call, so their lines are in the
        // journal when it returns. The error text is dropped; a caller learns of a failure from
        // the null result.
        return static_cast<::MonoBehaviour*>(::AddComponent(gameObject, TypeOf<::MonoBehaviour>(), klass, &error));
    }
    // Makes a script asset for a class name that need not exist: "Vanished" is used for a class
    // that is gone. The asset lives until TearDown destroys it by its ID.
    MonoScript& MakeScript(const char* className)
    {
        MonoScript* script = CreateObjectFromCode<MonoScript>();
        script->Init("", className, "Tests", TestCore::kTestImage);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Assets.push_back(script->GetInstanceID());
        return *script;
    }
    static std::vector<std::string>& Calls() { return Steer().journal; }
    // One frame of behaviour updates. Delayed calls are not part of it; a test that wants them
    // calls DelayedCallManager::Update itself.
    static void Frame() { GetBehaviourManager().Update(); }

    // Null when the slot was already filled at SetUp, so code that needs the manager in either
    // case has to fetch it from the slot.
    DelayedCallManager* m_Calls = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<InstanceID> m_Assets;
};

using Lines = std::vector<std::string>;

TEST_F(MonoBehaviourTest, StartRunsBeforeTheFirstUpdateAndDestroyEndsIt)
{
    ::MonoBehaviour* behaviour = AddScript("A", Class("Journal"));
    ASSERT_NE(nullptr, behaviour);
    // Adding the component wakes and enables it at once, while Main and Start wait for the first
    // frame.
    EXPECT_EQ((Lines{"Awake0", "OnEnable0"}), Calls());
    Frame();
    Frame();
    // The first frame adds Main0, Start0 and Update0, the second just Update0: the start step runs
    // once.
    EXPECT_EQ((Lines{"Awake0", "OnEnable0", "Main0", "Start0", "Update0", "Update0"}), Calls());
    // The start step scheduled at enabling already ran: the delayed run does nothing more.
    if (m_Calls != nullptr)
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    Calls().clear();
    DestroyObjectHighLevel(m_GameObjects.back());
    // The game object is gone, so its pointer must leave the list before TearDown walks it.
    m_GameObjects.pop_back();
    EXPECT_EQ((Lines{"OnDisable0", "OnDestroy0"}), Calls());
}

// A behaviour destroyed alone ends as it would with its game object, which stays; one that never woke (its game
// object inactive from the start) gets no message.
TEST_F(MonoBehaviourTest, ABehaviourDestroyedAloneGetsItsDestroyMessageAndItsGameObjectStays)
{
    struct Case
    {
        const char* what;
        bool active;
        Lines calls;
    } const cases[] = {
        {"active", true, {"OnDisable0", "OnDestroy0"}},
        {"never woken", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ::MonoBehaviour* behaviour = AddScript("A", Class("Journal"), c.active);
        ASSERT_NE(nullptr, behaviour);
        GameObject& gameObject = behaviour->GetGameObject();
        // Taken while the behaviour is alive. Its pointer is of no use after the destroy, but the
        // ID can still be looked up and must then give null.
        const InstanceID id = behaviour->GetInstanceID();
        // Drops the Awake0 and OnEnable0 lines of the active case, leaving just what the destroy
        // sends.
        Calls().clear();
        DestroyObjectHighLevel(behaviour);
        EXPECT_EQ(c.calls, Calls());
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        // Queried through the reference taken earlier: the game object still answers and no longer
        // has the component.
        EXPECT_EQ(nullptr, gameObject.QueryComponent<::MonoBehaviour>());
    }
}

TEST_F(MonoBehaviourTest, DisablingInAwakeSuppressesOnEnableAndReEnablingRepeatsOnlyOnEnable)
{
    Steer().disableInAwake = true;
    ::MonoBehaviour* behaviour = AddScript("A", Class("Journal"));
    // Awake counts as done once it started, so the disable inside it reaches OnDisable.
    EXPECT_EQ((Lines{"Awake0", "OnDisable0"}), Calls());
    EXPECT_FALSE(behaviour->GetEnabled());
    // A frame passes without Main0 or Start0, because a disabled behaviour gets neither its start
    // step nor an update.
    Frame();
    EXPECT_EQ((Lines{"Awake0", "OnDisable0"}), Calls());

    Steer().disableInAwake = false;
    behaviour->SetEnabled(true);
    Frame();
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    // The first re-enable adds OnEnable0, and the frame then runs the start step that was still
    // due, followed by Update0. Switching off and on again adds one OnDisable0 and one OnEnable0,
    // with no second Awake or Start.
    EXPECT_EQ((Lines{"Awake0", "OnDisable0", "OnEnable0", "Main0", "Start0", "Update0", "OnDisable0", "OnEnable0"}),
              Calls());
}

TEST_F(MonoBehaviourTest, AnExceptionInUpdateIsLoggedAndTheNextBehaviourRuns)
{
    ::MonoBehaviour* first = AddScript("A", Class("Journal"));
    ::MonoBehaviour* second = AddScript("B", Class("Journal"));
    // The tag is written straight into the managed instance at the field's offset, so the second
    // behaviour notes "Update2" while the first notes "Update0".
    ScriptingFieldPtr tag = ScriptingClassGetField(Class("Journal"), "tag");
    *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(second->GetInstance()) + ScriptingFieldGetOffset(tag)) = 2;
    Steer().throwInUpdate = true;
    m_Log->Clear();
    Frame();
    int updates = 0;
    // rfind with position 0 matches at the start of the line or not at all, so "Update0" and
    // "Update2" count and "OnEnable0" does not.
    for (const std::string& line : Calls())
        updates += line.rfind("Update", 0) == 0 ? 1 : 0;
    EXPECT_EQ(2, updates);
    ASSERT_EQ(2, m_Log->Count("update failed"));
    // The instance IDs logged with the two exceptions. They must name the behaviour that threw, in
    // update order, so that each error leads to its own object.
    std::vector<int> contexts;
    for (const LogCapture::Entry& entry : m_Log->Entries())
        if (entry.message.find("update failed") != std::string::npos)
            contexts.push_back(entry.instanceID);
    EXPECT_EQ((std::vector<int>{first->GetInstanceID(), second->GetInstanceID()}), contexts);
}

TEST_F(MonoBehaviourTest, BrokenAndRefusedScriptsLeaveNoInstance)
{
    ::MonoBehaviour* behaviour = AddScript("Holder", Class("Journal"));
    Calls().clear();
    m_Log->Clear();

    // A scriptable-object script is refused by a component.
    MonoScript& settings = MakeScript("LifecycleSettings");
    ASSERT_EQ(kScriptClassScriptableObject, settings.GetScriptStatus());
    behaviour->GetManagedReference()->SetScriptByID(*behaviour, settings.GetInstanceID());
    // The refused script's ID is not kept either, so the component ends with neither a script nor
    // an instance.
    EXPECT_EQ(kInstanceIDNone, behaviour->GetManagedReference()->GetScriptInstanceID());
    EXPECT_EQ(nullptr, behaviour->GetInstance());
    EXPECT_EQ(1, m_Log->Count("The referenced script (Unknown) on this Behaviour is missing!"));
    EXPECT_EQ((Lines{"OnDisable0"}), Calls()); // the old instance left the managers

    // A script whose class is gone warns with the game object's name.
    MonoScript& gone = MakeScript("Vanished");
    behaviour->GetManagedReference()->SetScriptByID(*behaviour, gone.GetInstanceID());
    behaviour->GetManagedReference()->SetScriptByID(*behaviour, gone.GetInstanceID());
    // Setting the same missing script twice gives one warning, not two.
    EXPECT_EQ(1, m_Log->Count("The referenced script on this Behaviour (Game Object 'Holder') is missing!"));
    Frame();
    // Without an instance there is nothing to call, so the frame and the two failed assignments
    // add no line to the OnDisable0 from before.
    EXPECT_EQ((Lines{"OnDisable0"}), Calls());
}

TEST_F(MonoBehaviourTest, AScriptThatDestroysItsGameObjectInALifecycleMethodEndsItOnce)
{
    // How the method is reached after AddComponent: by the first Update, by the delayed start run, or by
    // disabling the component.
    enum Trigger
    {
        kAdd,
        kFirstUpdate,
        kDelayedStart,
        kDisable
    };
    // The script reaches its game object's wrapper.
    m_Manager->RebuildEngineClassMaps();
    struct Case
    {
        const char* destroyIn;
        Trigger trigger;
        Lines calls;
    };
    const Case cases[] = {
        {"Awake", kAdd, {"Awake", "OnDisable", "OnDestroy"}},
        {"OnEnable", kAdd, {"Awake", "OnEnable", "OnDisable", "OnDestroy"}},
        {"Start", kFirstUpdate, {"Awake", "OnEnable", "Start", "OnDisable", "OnDestroy"}},
        {"Start", kDelayedStart, {"Awake", "OnEnable", "Start", "OnDisable", "OnDestroy"}},
        {"OnDisable", kDisable, {"Awake", "OnEnable", "OnDisable", "OnDestroy"}},
    };
    for (const Case& c : cases)
    {
        // The trigger prints as its number: "Start trigger 1" is the row reached by the first
        // update, "Start trigger 2" the one reached by the delayed run.
        SCOPED_TRACE(std::string(c.destroyIn) + " trigger " + std::to_string(c.trigger));
        // SetUp ran once for the whole table, so each row has to clear the journal and switches
        // itself.
        Steer() = Script();
        Steer().destroyIn = c.destroyIn;
        m_Log->Clear();
        // Made directly and not through AddScript, which would leave a pointer to the destroyed
        // object in the list that TearDown walks.
        GameObject& gameObject = CreateGameObjectWithHideFlags("Doomed", true, 0, "Transform", nullptr);
        const InstanceID gameObjectID = gameObject.GetInstanceID();
        core::string error;
        Component* added = ::AddComponent(gameObject, TypeOf<::MonoBehaviour>(), Class("SelfDestroyer"), &error);
        // Stays none in the kAdd rows, where no component comes back, so the later check by
        // behaviour ID is skipped for them.
        const InstanceID behaviourID = added != nullptr ? added->GetInstanceID() : kInstanceIDNone;
        if (c.trigger == kAdd)
        {
            EXPECT_EQ(nullptr, added) << "the component is gone before AddComponent returns";
        }
        else
        {
            ASSERT_NE(nullptr, added);
            if (c.trigger == kFirstUpdate)
                Frame();
            else if (c.trigger == kDelayedStart)
                static_cast<DelayedCallManager*>(GetManagerBySlot(ManagerContext::kDelayedCallManager))
                    ->Update(DelayedCallManager::kRunDynamicFrameRate);
            else
                static_cast<::MonoBehaviour*>(added)->SetEnabled(false);
        }
        // Each message appears once, even when the destroy comes from within one. In the kDisable
        // row SetEnabled(false) starts OnDisable, the destroy inside it sends no second OnDisable,
        // and OnDestroy follows.
        EXPECT_EQ(c.calls, Calls());
        EXPECT_EQ(nullptr, Object::IDToPointer(gameObjectID));
        if (behaviourID != kInstanceIDNone)
        {
            EXPECT_EQ(nullptr, Object::IDToPointer(behaviourID));
        }
        // Nothing runs for it any more.
        Calls().clear();
        // A start step or update still queued could arrive through the behaviour manager or
        // through the delayed calls, so both are run.
        Frame();
        static_cast<DelayedCallManager*>(GetManagerBySlot(ManagerContext::kDelayedCallManager))
            ->Update(DelayedCallManager::kRunDynamicFrameRate);
        EXPECT_TRUE(Calls().empty());
        // The streamed message is evaluated just when the check fails, and then there is an entry,
        // so front() is not called on an empty list.
        EXPECT_TRUE(m_Log->Entries().empty()) << m_Log->Entries().front().message;
        // If a failed row left its game object alive, it is removed here so that it cannot write
        // into the next row's journal.
        if (Object* left = Object::IDToPointer(gameObjectID))
            DestroyObjectHighLevel(left);
    }
}

TEST_F(MonoBehaviourTest, RebuildingAnEnabledComponentMovesTheEnableToTheNewInstance)
{
    ::MonoBehaviour* behaviour = AddScript("A", Class("Journal"));
    ScriptingObjectPtr old = behaviour->GetInstance();
    // A second asset for the same class. The class stays Journal, but a different script asset
    // still makes the component build a new instance.
    MonoScript& script = MakeScript("Journal");
    Calls().clear();
    behaviour->GetManagedReference()->SetScriptByID(*behaviour, script.GetInstanceID());
    EXPECT_NE(old, behaviour->GetInstance());
    EXPECT_EQ(nullptr, ScriptingObjectGetCachedPtr(old)); // scripts see the old instance as destroyed
    // The swap disables the old instance and enables the new one, without another Awake and
    // without OnDestroy.
    EXPECT_EQ((Lines{"OnDisable0", "OnEnable0"}), Calls());
}
} // namespace

// Disables its own component while Awake is still running. SetEnabled calls OnDisable before it
// returns, so OnDisable0 directly follows Awake0 in the journal.
void LifecycleTests::Journal::Awake()
{
    Note("Awake");
    if (Steer().disableInAwake)
    {
        auto* behaviour = static_cast<::MonoBehaviour*>(m_CachedPtr);
        behaviour->SetEnabled(false);
    }
}

TEST_F(MonoBehaviourTest, AnOnGUIBehaviourWithoutTheGUIModuleSaysSo)
{
    const char* const kStripped = "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is "
                                  "stripped.";
    // The engine of the tests may run the module: it is hidden while the behaviours are made.
    IIMGUI* running = GetIIMGUI();
    // The module pointer is global, so it must be put back at the end. The checks in between are
    // EXPECTs, which do not leave the test early and skip that.
    SetIIMGUI(nullptr);
    ::MonoBehaviour* painter = AddScript("Painter", Class("Painter"));
    EXPECT_NE(std::string::npos, m_Log->Console().find(kStripped));
    EXPECT_FALSE(painter->IsGUIReceiver());
    // Forgets the Painter's message, so the next search covers just the behaviour without an OnGUI
    // method.
    m_Log->Clear();
    AddScript("Plain", Class("Journal"));
    EXPECT_EQ(std::string::npos, m_Log->Console().find(kStripped));
    SetIIMGUI(running);
}

TEST_F(MonoBehaviourTest, AnimatedValuesReachAScriptOnAnActiveObjectEnabledOrNot)
{
    // The load an Animator's writers give a component after changing its values.
    const AwakeFromLoadMode animated = AwakeFromLoadMode(16);
    ::MonoBehaviour* behaviour = AddScript("A", Class("Animated"));
    ASSERT_NE(nullptr, behaviour);
    // Drops the Awake0 and OnEnable0 lines, so the list holds just what the load sends.
    Calls().clear();
    behaviour->AwakeFromLoad(animated);
    EXPECT_EQ((Lines{"Applied0"}), Calls());
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ((Lines{"Applied0"}), Calls()) << "only the animated-values load";
    behaviour->SetEnabled(false);
    Calls().clear();
    behaviour->AwakeFromLoad(animated);
    EXPECT_EQ((Lines{"Applied0"}), Calls()) << "a disabled script hears it too";

    ::MonoBehaviour* asleep = AddScript("B", Class("Animated"), false);
    ASSERT_NE(nullptr, asleep);
    Calls().clear();
    asleep->AwakeFromLoad(animated);
    // Being disabled does not keep the message away, but an inactive game object does.
    EXPECT_EQ(Lines{}, Calls()) << "its game object is inactive";
}
