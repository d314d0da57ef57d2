// Animation events delivered to scripts: the argument each parameter kind receives, the refused signatures
// and object classes, every behaviour of the object in component order, inactive objects, and the events a
// clip fires over a frame; and the clip a script makes.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Animation/AnimationBindings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace animationeventtest
{
constexpr const char* kTestImage = "AnimationEventTests.dll";

// One string for the whole process: handlers append to it and never clear it, so it shows both
// what was called and in which order. A test that compares it exactly must start from an empty
// journal.
std::string& Journal()
{
    static std::string journal;
    return journal;
}

// The values matter: Left is 0 and Right is 1, so an event whose int parameter is 1 arrives as
// Right.
enum class Foot : int32_t
{
    Left,
    Right,
};

// Stands in for the script API's event record, which delivery recognises by its name.
class EventRecord : public Tarvik::Object
{
    TARVIK_CLASS(EventRecord, Tarvik::Object)
public:
    float m_Time = 0;
    int32_t m_IntParameter = 0;
    Tarvik::String* m_StringParameter = nullptr;
    // Starts at -1 so that the "source 0" expected from OnRecord can only come from delivery
    // having written the field.
    int32_t m_Source = -1;
};

// One handler for each parameter kind under test. Each one leaves a distinct text, so the journal
// tells which handler ran and with what argument.
class Walker : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Walker, ZorvaEngine::MonoBehaviour)
public:
    void OnPlain() { Journal() += "walker plain;"; }
    // std::to_string prints six decimals, so 1.5 is journalled as "float 1.500000;".
    void OnFloat(float value) { Journal() += "float " + std::to_string(value) + ";"; }
    void OnInt(int32_t value) { Journal() += "int " + std::to_string(value) + ";"; }
    void OnText(Tarvik::String* text) { Journal() += "text " + (text != nullptr ? text->ToUtf8() : "null") + ";"; }
    void OnFoot(Foot foot) { Journal() += foot == Foot::Right ? "right;" : "left;"; }
    void OnObject(ZorvaEngine::Object* object) { Journal() += object == nullptr ? "object null;" : "object;"; }
    void OnTransform(ZorvaEngine::Transform* transform)
    {
        Journal() += transform == nullptr ? "transform null;" : "transform;";
    }
    // Reads the record and its string without a null check, so an event sent here must carry
    // string data.
    void OnRecord(EventRecord* record)
    {
        Journal() += "record " + std::to_string(record->m_IntParameter) + " " + record->m_StringParameter->ToUtf8() +
                     " source " + std::to_string(record->m_Source) + ";";
    }
    // Takes one parameter more than delivery accepts. If it were called after all, "two;" would
    // show up in the journal.
    void OnTwo(float, int32_t) { Journal() += "two;"; }
};
class Follower : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Follower, ZorvaEngine::MonoBehaviour)
public:
    // Shares its name with Walker's method but leaves another text, so one event shows which
    // behaviour was called first.
    void OnPlain() { Journal() += "follower plain;"; }
};
} // namespace animationeventtest

TARVIK_DECLARE_ENUM(animationeventtest::Foot)
TARVIK_REGISTER_ENUM(animationeventtest::Foot, animationeventtest::kTestImage, "Tests", "Foot");
// Registered under the namespace and name that delivery looks for, while the other types here go
// under "Tests".
TARVIK_REGISTER(animationeventtest::EventRecord, animationeventtest::kTestImage, "ZorvaEngine", "AnimationEvent")
{
    using animationeventtest::EventRecord;
    r.Field("m_Time", &EventRecord::m_Time);
    r.Field("m_IntParameter", &EventRecord::m_IntParameter);
    r.Field("m_StringParameter", &EventRecord::m_StringParameter);
    r.Field("m_Source", &EventRecord::m_Source);
}
// The strings given here are what an event's functionName is matched against. "OnMissing" is
// deliberately not among them, which makes it the case of a function nobody has.
TARVIK_REGISTER(animationeventtest::Walker, animationeventtest::kTestImage, "Tests", "Walker")
{
    using animationeventtest::Walker;
    r.Method("OnPlain", &Walker::OnPlain);
    r.Method("OnFloat", &Walker::OnFloat);
    r.Method("OnInt", &Walker::OnInt);
    r.Method("OnText", &Walker::OnText);
    r.Method("OnFoot", &Walker::OnFoot);
    r.Method("OnObject", &Walker::OnObject);
    r.Method("OnTransform", &Walker::OnTransform);
    r.Method("OnRecord", &Walker::OnRecord);
    r.Method("OnTwo", &Walker::OnTwo);
}
TARVIK_REGISTER(animationeventtest::Follower, animationeventtest::kTestImage, "Tests", "Follower")
{
    r.Method("OnPlain", &animationeventtest::Follower::OnPlain);
}

namespace
{
using namespace animationeventtest;

// Gives each test one active object in a script domain of its own. Scripts are added per test with
// AddScript, and events are sent through Target.
class AnimationEventTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Animation Event Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kAnimationModuleImage, kTestImage});
        // Made with nothing but a Transform, so that is component 0 and scripts added later follow
        // it in the order of the AddScript calls.
        m_Object = &CreateGameObjectWithHideFlags("Walker", true, 0, "Transform", nullptr);
        // The journal is static and would otherwise still hold the text of the test before.
        Journal().clear();
    }
    // Undoes the set-up from the inside out: the object with its behaviours goes first, then the
    // script assets those used, then the script domain, and the engine last.
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Object);
        for (InstanceID script : m_ScriptAssets)
            DestroyObjectByInstanceID(script, false);
        m_Scripts.reset();
        EngineTest::TearDown();
    }
    ::MonoBehaviour& AddScript(const char* className)
    {
        ScriptingClassPtr klass = ScriptingClassLookup(kTestImage, "Tests", className);
        // Makes a script asset only when the class has none yet, and records just the ones made
        // here, so TearDown does not destroy an asset that was found.
        if (FindScriptByClass(klass) == nullptr)
            if (MonoScript* script = CreateMonoScriptForClass(klass))
                m_ScriptAssets.push_back(script->GetInstanceID());
        core::string error;
        Component* added = ::AddComponent(*m_Object, TypeOf<::MonoBehaviour>(), klass, &error);
        EXPECT_NE(nullptr, added) << error.c_str();
        return *static_cast<::MonoBehaviour*>(added);
    }
    // This is the transform, not a script: FireEvent gets any component of the object and finds
    // the behaviours beside it.
    Component& Target() { return m_Object->GetComponentAtIndex(0); }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    GameObject* m_Object = nullptr;
    std::vector<InstanceID> m_ScriptAssets;
};

TEST_F(AnimationEventTest, EachParameterKindReceivesItsArgument)
{
    AddScript("Walker");
    struct Case
    {
        const char* function;
        bool withObject;
        const char* heard;
    };
    const Case cases[] = {
        {"OnPlain", false, "walker plain;"},
        {"OnFloat", false, "float 1.500000;"},
        {"OnInt", false, "int 7;"},
        {"OnText", false, "text stomp;"},
        {"OnFoot", false, "right;"},
        {"OnObject", false, "object null;"},
        {"OnObject", true, "object;"},
        {"OnTransform", false, "transform null;"},
        {"OnRecord", false, "record 1 stomp source 0;"},
        {"OnMissing", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.function) + (c.withObject ? " with an object" : ""));
        Journal().clear();
        AnimationEvent event;
        event.functionName = c.function;
        event.floatParameter = 1.5f;
        // OnInt gets 7 so its text is distinct. For the rest the value is 1, which OnFoot receives
        // as Foot::Right and OnRecord prints as "record 1".
        event.intParameter = c.function == std::string("OnInt") ? 7 : 1;
        event.data = "stomp";
        if (c.withObject)
            event.objectReferenceParameter = PPtr<Object>(m_Object);
        LogCapture log;
        // True also for "OnMissing", which calls nothing and logs no failure. The result therefore
        // does not tell whether a method ran; the journal does.
        EXPECT_TRUE(FireEvent(event, Target(), nullptr, nullptr, nullptr));
        EXPECT_EQ(c.heard, Journal());
        EXPECT_EQ(0, log.Count("Failed to call AnimationEvent"));
        EXPECT_EQ(nullptr, event.stateSender);
    }
}

TEST_F(AnimationEventTest, AnUnsupportedSignatureOrObjectClassIsReportedAndNotCalled)
{
    AddScript("Walker");
    struct Case
    {
        const char* function;
        const char* message;
    };
    // OnTwo fails by its signature whatever the event carries. OnTransform has a supported
    // signature and fails only because of the object sent, so its entry checks just the first line
    // of the message.
    const Case cases[] = {
        {"OnTwo", "Failed to call AnimationEvent OnTwo of class Walker.\nThe function must have either 0 or 1 "
                  "parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent."},
        {"OnTransform", "Failed to call AnimationEvent OnTransform of class Walker."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.function);
        Journal().clear();
        AnimationEvent event;
        event.functionName = c.function;
        // A game object is no transform.
        event.objectReferenceParameter = PPtr<Object>(m_Object);
        LogCapture log;
        // A refused call still returns true; the refusal shows in the empty journal and the single
        // log entry.
        EXPECT_TRUE(FireEvent(event, Target(), nullptr, nullptr, nullptr));
        EXPECT_EQ("", Journal());
        EXPECT_EQ(1, log.Count(c.message));
    }
}

TEST_F(AnimationEventTest, EveryBehaviourWithTheMethodIsCalledInComponentOrderUnlessTheObjectIsInactive)
{
    // Added in the reverse of the order in which the classes are declared and registered, so the
    // expected text can only come from component order.
    AddScript("Follower");
    AddScript("Walker");
    AnimationEvent event;
    event.functionName = "OnPlain";
    EXPECT_TRUE(FireEvent(event, Target(), nullptr, nullptr, nullptr));
    EXPECT_EQ("follower plain;walker plain;", Journal());

    Journal().clear();
    m_Object->SetActive(false);
    // An inactive object is where FireEvent returns false, unlike a missing or refused method.
    EXPECT_FALSE(FireEvent(event, Target(), nullptr, nullptr, nullptr));
    EXPECT_EQ("", Journal());
}

TEST_F(AnimationEventTest, AClipFiresTheEventsItsFramePassedOver)
{
    AddScript("Walker");
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    AnimationEvent early, late;
    early.time = 0.25f;
    early.functionName = "OnInt";
    early.intParameter = 1;
    late.time = 0.75f;
    late.functionName = "OnInt";
    late.intParameter = 2;
    clip->AddEvent(early);
    clip->AddEvent(late);
    // The first window runs from 0 to 0.5 and holds the event at 0.25 but not the one at 0.75.
    AnimationEventFiring firing;
    firing.previousTime = 0.0f;
    firing.time = 0.5f;
    clip->FireAnimationEvents(firing, Target());
    EXPECT_EQ("int 1;", Journal());
    // Starts where the last window ended, so 0.75 fires and 0.25 does not fire again. The journal
    // is not cleared in between, hence both marks in the second check.
    firing.previousTime = 0.5f;
    firing.time = 1.0f;
    clip->FireAnimationEvents(firing, Target());
    EXPECT_EQ("int 1;int 2;", Journal());
    // The clip was never attached to the fixture's object, so the test destroys it itself.
    DestroyObjectHighLevel(clip);
}

TEST_F(AnimationEventTest, AScriptsNewClipIsAResetClipAfterItsLoadStep)
{
    ScriptingClassPtr klass = ScriptingClassLookup(ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "AnimationClip");
    ASSERT_NE(nullptr, klass);
    ScriptingObjectPtr script = ScriptingObjectNew(klass);
    // The wrapper made above has no native clip until this call creates one and ties it to the
    // wrapper. The next line reaches that clip through the wrapper's instance ID.
    AnimationClip_CUSTOM_Internal_CreateAnimationClip(script);
    AnimationClip* clip = object_cast<AnimationClip>(Object::IDToPointer(GetInstanceIDFromScriptingWrapper(script)));
    ASSERT_NE(nullptr, clip);
    // With no curves the range still reads 0 to 1 while the length is 0, so one cannot be worked
    // out from the other here.
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), clip->GetRange());
    EXPECT_EQ(0.0f, clip->GetLength());
    EXPECT_EQ(60.0f, clip->GetSampleRate());
    EXPECT_EQ(0, clip->GetWrapMode());
    DestroyObjectHighLevel(clip);
}
} // namespace
