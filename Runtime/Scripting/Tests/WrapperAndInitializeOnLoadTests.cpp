// Script wrappers of engine objects, and the start-up methods called at the initialize-on-load points.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "ScriptAPI/Core/Transform.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"

#include "Tarvik/Registration.h"

#include <string>
#include <vector>

namespace InitializeOnLoadTests
{
// The shared record of which start-up methods ran, in call order. The script methods are static
// and get no context, so they reach it through this function; the test clears it before each run
// it checks.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

struct StartupMethods
{
    TARVIK_STRUCT(StartupMethods)
    static void First() { Calls().push_back("First"); }
    static void Second() { Calls().push_back("Second"); }
    // The name is recorded before the throw, so a test can tell a method that ran and failed from
    // one that was skipped.
    static void Fails()
    {
        Calls().push_back("Fails");
        Tarvik::Throw<Tarvik::InvalidOperationException>("start-up failed");
    }
    // The tables list this method by name, but its one parameter rules it out as a start-up
    // method; a "NeedsArgument" entry in Calls() would mean it was called anyway.
    static void NeedsArgument(int32_t) { Calls().push_back("NeedsArgument"); }
};
} // namespace InitializeOnLoadTests

// The strings must match the assembly, namespace and class names that InitializeOnLoadTest::SetUp
// enters in its tables. "Missing" is listed there but not registered here, which gives the test
// its missing method.
TARVIK_REGISTER(InitializeOnLoadTests::StartupMethods, "BridgeTests.dll", "Tests", "StartupMethods")
{
    r.Method("First", &InitializeOnLoadTests::StartupMethods::First);
    r.Method("Second", &InitializeOnLoadTests::StartupMethods::Second);
    r.Method("Fails", &InitializeOnLoadTests::StartupMethods::Fails);
    r.Method("NeedsArgument", &InitializeOnLoadTests::StartupMethods::NeedsArgument);
}

namespace
{
// Gives the script class record of T as the engine's opaque class handle, so it can be compared
// with what the wrapper functions return.
template <class T> ScriptingClassPtr WrapperTestClassOf()
{
    return reinterpret_cast<ScriptingClassPtr>(T::StaticClass());
}

using InitializeOnLoadTests::Calls;

class ScriptWrapperTest : public ScriptingBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptingBridgeTest::SetUp();
        // The wrapper tests look up script classes by engine type and back, so the maps are
        // rebuilt once the base set-up has run.
        m_Manager->RebuildEngineClassMaps();
    }
};

TEST_F(ScriptWrapperTest, OneWrapperPerObjectLinkedBothWays)
{
    GameObject& go = NewGameObject("Walker");
    Transform* transform = go.QueryComponent<Transform>();
    ASSERT_NE(nullptr, transform);
    ScriptingObjectPtr first = GetOrCreateScriptingWrapper(transform);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, GetOrCreateScriptingWrapper(transform));
    EXPECT_EQ(WrapperTestClassOf<ZorvaEngine::Transform>(), ScriptingObjectGetClass(first));
    EXPECT_EQ(transform, ScriptingObjectGetCachedPtr(first));
    EXPECT_EQ(transform->GetInstanceID(), GetInstanceIDFromScriptingWrapper(first));
    EXPECT_EQ(first, GetScriptingWrapperForInstanceID(transform->GetInstanceID()));
    EXPECT_EQ(nullptr, GetScriptingWrapperForInstanceID(kInstanceIDNone));
    EXPECT_EQ(WrapperTestClassOf<TestCore::ZGameObject>(), ScriptingObjectGetClass(GetOrCreateScriptingWrapper(&go)));

    // A second candidate is refused and stays unlinked.
    ScriptingObjectPtr other = ScriptingObjectNew(WrapperTestClassOf<TestCore::ZComponent>());
    // The call returns the wrapper already attached, not the candidate passed in, so a caller must
    // go on with the returned object.
    EXPECT_EQ(first, AttachScriptingWrapper(other, transform));
    EXPECT_EQ(nullptr, ScriptingObjectGetCachedPtr(other));

    DestroyGameObject(go);
    // The script object outlives its engine object here: the same wrapper is asked again and must
    // report no instance.
    EXPECT_EQ(kInstanceIDNone, GetInstanceIDFromScriptingWrapper(first));
    EXPECT_EQ(nullptr, GetOrCreateScriptingWrapper(nullptr));
}

TEST_F(ScriptWrapperTest, ClassesWithoutScriptSideGetNoWrapper)
{
    // Only the root of its ancestry has a script class, and the root's entry is never used.
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    EXPECT_EQ(nullptr, GetOrCreateScriptingWrapper(time));
    DeleteObjectAndUnregister(time);
    EXPECT_EQ(TypeOf<GameObject>(), FindNativeTypeForScriptingClass(WrapperTestClassOf<TestCore::ZGameObject>()));
    // A script class of no engine class maps to the engine class it derives from.
    EXPECT_EQ(TypeOf<Component>(), FindNativeTypeForScriptingClass(WrapperTestClassOf<TestCore::Walker>()));
    // System.String has no engine class among its ancestors, so there is nothing to map it to.
    EXPECT_EQ(nullptr, FindNativeTypeForScriptingClass(
                           ScriptingClassFromName(ScriptingCorlibImage(), "System", "String")));
}

// Builds the manager's tables by hand. Methods point to classes, and classes to assembly names, by
// index: methods 0 to 4 are First, Second, Fails, NeedsArgument and Missing, and method 5 is First
// in class 1, whose assembly is Elsewhere.dll. The index lists in the test cases refer to these
// positions, so the order of the pushes matters.
class InitializeOnLoadTest : public ScriptingBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptingBridgeTest::SetUp();
        Calls().clear();
        m_Loads = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
        m_Loads->m_AssemblyNames.push_back("BridgeTests.dll");
        m_Loads->m_AssemblyNames.push_back("Elsewhere.dll");
        m_Loads->m_NamespaceNames.push_back("Tests");
        RuntimeInitializeOnLoadManager::ClassInfo info;
        info.m_ClassName = "StartupMethods";
        m_Loads->m_ClassInfos.push_back(info);
        info.m_AssemblyNameIndex = 1;
        m_Loads->m_ClassInfos.push_back(info);
        const char* const methods[] = {"First", "Second", "Fails", "NeedsArgument", "Missing"};
        for (const char* name : methods)
        {
            RuntimeInitializeOnLoadManager::ClassMethodInfo method;
            method.m_MethodName = name;
            m_Loads->m_ClassMethodInfos.push_back(method);
        }
        RuntimeInitializeOnLoadManager::ClassMethodInfo elsewhere;
        elsewhere.m_ClassIndex = 1;
        elsewhere.m_MethodName = "First";
        m_Loads->m_ClassMethodInfos.push_back(elsewhere);
    }
    void TearDown() override
    {
        DeleteObjectAndUnregister(m_Loads);
        ScriptingBridgeTest::TearDown();
    }

    RuntimeInitializeOnLoadManager* m_Loads = nullptr;
};

TEST_F(InitializeOnLoadTest, PhasesRunTheEngineListThenTheGameList)
{
    // One row: the method indices put in each list, then the calls and log entries expected. In
    // the first row engine {1} and game {0, 1} give Second, then First and Second.
    struct Case
    {
        const char* what;
        std::vector<int32_t> engine;
        std::vector<int32_t> game;
        std::vector<std::string> calls;
        int errors;
        int warnings;
        int exceptions;
    };
    const Case cases[] = {
        {"listed in both lists: twice, engine list first", {1}, {0, 1}, {"Second", "First", "Second"}, 0, 0, 0},
        {"an exception is logged and the walk goes on", {2, 0}, {}, {"Fails", "First"}, 0, 0, 1},
        {"an index beyond the methods is one error", {}, {7, -1, 0}, {"First"}, 2, 0, 0},
        {"a method with parameters is never called", {3, 1}, {}, {"Second"}, 0, 1, 0},
        {"a missing method or an unlisted assembly is silent", {4, 5, 0}, {}, {"First"}, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        for (int phase = 0; phase < kInitializeOnLoadPhaseCount; ++phase)
        {
            // Both records are emptied per phase, otherwise the calls and log entries of the
            // previous phase would be counted again.
            Calls().clear();
            m_Log->Clear();
            m_Loads->EngineList(phase).assign(c.engine.data(), c.engine.data() + c.engine.size());
            m_Loads->GameList(phase).assign(c.game.data(), c.game.data() + c.game.size());
            m_Loads->ExecuteInitializeOnLoad(phase);
            EXPECT_EQ(c.calls, Calls()) << c.what << ", phase " << phase;
            int errors = 0, warnings = 0, exceptions = 0;
            for (const LogCapture::Entry& entry : m_Log->Entries())
            {
                errors += entry.type == kLogTypeError ? 1 : 0;
                warnings += entry.type == kLogTypeWarning ? 1 : 0;
                exceptions += entry.type == kLogTypeException ? 1 : 0;
            }
            EXPECT_EQ(c.errors, errors) << c.what;
            EXPECT_EQ(c.warnings, warnings) << c.what;
            EXPECT_EQ(c.exceptions, exceptions) << c.what;
            m_Loads->EngineList(phase).clear();
            m_Loads->GameList(phase).clear();
        }
    }
    Calls().clear();
    // Phase 0 has a method listed, so a phase number wrongly clamped to 0 would show up as a call
    // to First.
    m_Loads->EngineList(0).push_back(0);
    m_Loads->ExecuteInitializeOnLoad(4);
    m_Loads->ExecuteInitializeOnLoad(-1);
    EXPECT_TRUE(Calls().empty());
}
} // namespace
