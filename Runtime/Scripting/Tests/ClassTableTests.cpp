// The core class table, the class proxies and the invokers around scripting start and shutdown.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/Application.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClassProxies.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/Registration.h"

#include <cstring>
#include <thread>

namespace ClassTableTests
{
// Takes scripting through start and shutdown by hand and checks what the class table, the proxies,
// the name lookups, the invokers and the player loop answer at each stage.
// CommonScriptingClasses::Initialize and Cleanup bracket the running state: proxies and field
// records resolve between the two and read as null, empty or -1 after Cleanup. The core table
// builds itself on the first Get() and stays until it is cleaned up, so a test that wants fresh
// lookups has to drop it first. Misses are judged by the messages in m_Log, which is why tests
// clear the log just before the step they measure. Outer and Inner exist only for the nested name
// lookups.
class Outer : public Tarvik::Object
{
    TARVIK_CLASS(Outer, Tarvik::Object)
};
class Inner : public Tarvik::Object
{
    TARVIK_CLASS(Inner, Tarvik::Object)

public:
    static int32_t Answer() { return 42; }
};
} // namespace ClassTableTests

TARVIK_REGISTER(ClassTableTests::Outer, "BridgeTests.dll", "Tests.Nesting", "Outer") {}
// The nested form takes the enclosing class where the plain one takes a namespace. Lookups then
// use Outer's namespace and a path: "Tests.Nesting" with "Outer/Inner".
TARVIK_REGISTER_NESTED(ClassTableTests::Inner, ClassTableTests::Outer, "BridgeTests.dll", "Inner")
{
    r.Method("Answer", &ClassTableTests::Inner::Answer);
}

namespace
{
const char* const kCore = "ZorvaEngine.CoreModule.dll";

class ScriptingClassTableTest : public ScriptingBridgeTest
{
protected:
    // Linear search by exact name. The result indexes the core list only: in the list of all
    // modules the core proxies begin at 118, so core index 0 is 118 there. An unknown name gives
    // -1, so callers assert >= 0 before using it.
    static int FindProxy(const char* name)
    {
        for (int i = 0; i < GetCoreScriptingClassProxyCount(); ++i)
        {
            if (std::strcmp(GetCoreScriptingClassProxy(i).name, name) == 0)
                return i;
        }
        return -1;
    }
};

TEST_F(ScriptingClassTableTest, WithoutTheCoreModuleEachRequiredMissIsLoggedOnceAndTheBuildGoesOn)
{
    // Get() hands back a table that is already built. Without this the lookups would not run
    // against the new assembly list and no miss would be logged.
    CoreScriptingClasses::Cleanup();
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back("ZorvaEngine.dll");
    names.push_back(TestCore::kTestImage);
    // Runs parallel to names: one entry for each assembly, so both arrays must grow together.
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    types.push_back(0);
    m_Manager->SetAssemblyList(names, types);
    m_Manager->OpenAssemblies();
    // Cleared after the assemblies are opened, so the counts below cover the table build alone.
    m_Log->Clear();
    CoreScriptingClasses& table = CoreScriptingClasses::Get();

    // The expected number is taken from the class list itself, so adding a required entry moves it
    // along. Each entry expands to one complete statement: a required class adds 1, an optional
    // method adds 0.
    int required = 0;
#define ZORVA_COUNT_CLASS(member, isRequired, nameSpace, className) required += (isRequired) ? 1 : 0;
#define ZORVA_COUNT_METHOD(member, isRequired, nameSpace, className, methodName) required += (isRequired) ? 1 : 0;
    ZORVA_CORE_SCRIPTING_CLASSES(ZORVA_COUNT_CLASS, ZORVA_COUNT_METHOD)
#undef ZORVA_COUNT_CLASS
#undef ZORVA_COUNT_METHOD
    EXPECT_EQ(required, m_Log->Count("Unable to find"));
    EXPECT_EQ(1, m_Log->Count("Unable to find type [ZorvaEngine.CoreModule.dll]ZorvaEngine.Object"));
    // The two literals join without a space, so the text sought ends in
    // "[ZorvaEngine.CoreModule.dll]ZorvaEngine.SetupCoroutine".
    EXPECT_EQ(1, m_Log->Count("Unable to find method InvokeMoveNext in [ZorvaEngine.CoreModule.dll]"
                              "ZorvaEngine.SetupCoroutine"));
    // The last entry was still looked up; optional entries miss silently.
    EXPECT_EQ(1, m_Log->Count("Unable to find method InitializeSynchronizationContext in "
                              "[ZorvaEngine.CoreModule.dll]ZorvaEngine.ZorvaSynchronizationContext"));
    EXPECT_EQ(0, m_Log->Count("AnimationCurve"));
    EXPECT_EQ(0, m_Log->Count("Gradient"));
    // A miss leaves its member null, for classes and methods alike, so users of the table can test
    // for it.
    EXPECT_EQ(nullptr, table.object);
    EXPECT_EQ(nullptr, table.zorvaSynchronizationContext_InitializeSynchronizationContext);
    // Built once: later uses find the table.
    m_Log->Clear();
    // The address alone would not reveal a rebuild in place. A rebuild would log the required
    // misses again, so the empty log below settles it.
    EXPECT_EQ(&table, &CoreScriptingClasses::Get());
    EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(ScriptingClassTableTest, ShutdownAndANewStartRebuildTheTableAndResolveEveryProxyAgain)
{
    CommonScriptingClasses& common = m_Manager->GetCommonClasses();
    CommonScriptingClasses::Initialize(common);
    // The indices are looked up by name once and used again after the restart: shutdown clears
    // what a proxy resolved, not its place in the list.
    const int objectProxy = FindProxy("::Scripting::ZorvaEngine::ObjectProxy");
    const int absentProxy = FindProxy("::Scripting::ZorvaEngine::DiagnosticSwitchProxy"); // no script class yet
    const int autoScopeProxy = FindProxy("::Scripting::Zorva::Profiling::ProfilerMarker::AutoScopeProxy");
    ASSERT_GE(objectProxy, 0);
    ASSERT_GE(absentProxy, 0);
    ASSERT_GE(autoScopeProxy, 0);
    ScriptingClassPtr engineObject = CoreScriptingClasses::Get().object;
    // The engine's core image must be the one that holds the table's Object class, so the two
    // can't come from different modules.
    EXPECT_EQ(ScriptingClassGetImage(engineObject), common.engineCoreImage);
    EXPECT_EQ(engineObject, GetCoreScriptingClassProxy(objectProxy).klass);
    EXPECT_EQ(16, GetZorvaObjectCachedPtrField().offset);
    ScriptingArrayPtr empty = GetCoreScriptingClassProxy(objectProxy).emptyArray.Resolve();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, ScriptingArrayLength(empty));
    // The empty array is typed: its class is the one-dimensional array of the proxy's own class,
    // not a shared array of some base type.
    EXPECT_EQ(ScriptingClassGetArrayClass(engineObject, 1), ScriptingObjectGetClass(empty));
    // A class that isn't there leaves its proxy without a class and without an array, even while
    // scripting runs.
    EXPECT_EQ(nullptr, GetCoreScriptingClassProxy(absentProxy).klass);
    EXPECT_TRUE(GetCoreScriptingClassProxy(absentProxy).emptyArray.IsEmpty());
    EXPECT_EQ(nullptr, GetCoreScriptingClassProxy(autoScopeProxy).klass);
    EXPECT_NE(nullptr, common.floatSingleArray);
    EXPECT_NE(nullptr, common.iDisposable_Dispose);
    EXPECT_NE(nullptr, common.hashtable);
    EXPECT_NE(nullptr, common.dateTime);

    CommonScriptingClasses::Cleanup(common);
    // IsBuilt() only asks. Calling Get() here would build the table again and defeat the check.
    EXPECT_FALSE(CoreScriptingClasses::IsBuilt());
    // This read comes after Cleanup and must not resolve the class anew, although the proxy is
    // still registered.
    EXPECT_EQ(nullptr, GetCoreScriptingClassProxy(objectProxy).klass);
    EXPECT_TRUE(GetCoreScriptingClassProxy(objectProxy).emptyArray.IsEmpty());
    // Not found is -1 rather than 0, because 0 could be a real offset.
    EXPECT_EQ(-1, GetZorvaObjectCachedPtrField().offset);
    // common refers to the manager's own block, so Cleanup has to null the members in place.
    EXPECT_EQ(nullptr, common.engineCoreImage);
    EXPECT_EQ(nullptr, common.string);

    // The next start rebuilds the core table through its registered initialiser before the corlib classes.
    m_Log->Clear();
    CommonScriptingClasses::Initialize(common);
    EXPECT_TRUE(CoreScriptingClasses::IsBuilt());
    // None of the required entries may miss on the second start, so the rebuild has to find them
    // all again.
    EXPECT_EQ(0, m_Log->Count("Unable to find"));
    EXPECT_EQ(ScriptingClassGetImage(CoreScriptingClasses::Get().object), common.engineCoreImage);
    // Compared with the rebuilt table, not with engineObject from the first run: nothing here
    // relies on class pointers surviving a restart.
    EXPECT_EQ(CoreScriptingClasses::Get().object, GetCoreScriptingClassProxy(objectProxy).klass);
    EXPECT_EQ(16, GetZorvaObjectCachedPtrField().offset);
    CommonScriptingClasses::Cleanup(common);
}

TEST_F(ScriptingClassTableTest, TheProxyRegistryHoldsEveryCoreProxyInOrder)
{
    ManagedProxyRegistry* registry = GetManagedProxyRegistry();
    ASSERT_NE(nullptr, registry);
    // Only a lower bound, because other modules register their proxies in the same list.
    ASSERT_GE(registry->records.size(), 317u);
    // next is the core proxy awaited. It moves on only at a match and passes over foreign records:
    // X, P0, Y, P1 takes it through 0, 1, 1, 2. Reaching 317 therefore proves that all are present
    // and in order.
    int next = 0;
    for (const ManagedProxyRecord& record : registry->records)
    {
        // The bound comes first: once the last core proxy is matched, next equals the count and
        // must not be used as an index.
        if (next < GetCoreScriptingClassProxyCount() && record.name == GetCoreScriptingClassProxy(next).name)
            ++next;
    }
    EXPECT_EQ(317, next);
    EXPECT_EQ(317, GetCoreScriptingClassProxyCount());
}

TEST_F(ScriptingClassTableTest, AllProxiesRegisterInSixGroupsAndAbsentModulesStayEmptySilently)
{
    ManagedProxyRegistry* registry = GetManagedProxyRegistry();
    ASSERT_NE(nullptr, registry);
    ASSERT_EQ(512, GetScriptingClassProxyCount());
    ASSERT_EQ(512u, registry->records.size());
    for (int i = 0; i < 512; ++i)
        EXPECT_STREQ(GetScriptingClassProxy(i).name, registry->records[i].name) << i;
    // Group 1 opens the list; the core module's proxies follow the audio module's inside group 5.
    EXPECT_STREQ("::Scripting::ZorvaEngine::AI::NavMeshProxy", GetScriptingClassProxy(0).name);
    EXPECT_STREQ("::Scripting::ZorvaEngine::Audio::AudioClipPlayableProxy", GetScriptingClassProxy(111).name);
    // Compares addresses: both accessors must reach the same state object, or a class resolved
    // through one would be missing from the other.
    EXPECT_EQ(&GetCoreScriptingClassProxy(0), &GetScriptingClassProxy(118));
    EXPECT_STREQ("::Scripting::ZorvaEngine::Analytics::AnalyticsSessionInfoProxy", GetScriptingClassProxy(435).name);
    EXPECT_STREQ("::Scripting::ZorvaEngine::Experimental::IntegratedSubsystem_1Proxy", GetScriptingClassProxy(442).name);
    // The proxy's name writes the generic arity as "_1", but the lookup needs the class name with
    // the backtick.
    EXPECT_STREQ("IntegratedSubsystem`1", GetScriptingClassProxy(442).className);
    EXPECT_STREQ("::Scripting::ZorvaEngine::UIVertexProxy", GetScriptingClassProxy(511).name);

    // A separate block instead of the manager's. Cleanup at the end must get this same one.
    CommonScriptingClasses common = {};
    m_Log->Clear();
    CommonScriptingClasses::Initialize(common);
    int feature = 0;
    for (int i = 0; i < 512; ++i)
    {
        const ScriptingClassProxyState& proxy = GetScriptingClassProxy(i);
        // Skips the core module's range, 118 to 434, whose classes can be found. What remains is
        // 512 - 317 = 195, the number checked after the loop.
        if (i >= 118 && i < 118 + 317)
            continue;
        ++feature;
        EXPECT_EQ(nullptr, proxy.klass) << proxy.name;
        EXPECT_TRUE(proxy.emptyArray.IsEmpty()) << proxy.name;
    }
    EXPECT_EQ(195, feature);
    // Absent feature modules say nothing.
    EXPECT_EQ(0, m_Log->Count("Unable to find"));
    EXPECT_EQ(-1, GetGUIContentFieldRecord(0).offset);
    // The record keeps its name even when its class is absent; only the offset shows that nothing
    // was found.
    EXPECT_STREQ("Tooltip", GetGUIContentFieldRecord(2).name);
    CommonScriptingClasses::Cleanup(common);
}

TEST_F(ScriptingClassTableTest, TheContextPairIsPerThread)
{
    int a = 0, b = 0;
    SetThreadContextPair(&a, &b);
    void* first = nullptr;
    void* second = nullptr;
    // This thread has set no pair of its own, so it must read nulls. The locals are captured by
    // reference, hence the join before they are checked.
    std::thread other([&] { GetThreadContextPair(&first, &second); });
    other.join();
    EXPECT_EQ(nullptr, first);
    EXPECT_EQ(nullptr, second);
    GetThreadContextPair(&first, &second);
    EXPECT_EQ(&a, first);
    EXPECT_EQ(&b, second);
    // a and b are locals: the thread must not keep their addresses once the test returns.
    SetThreadContextPair(nullptr, nullptr);
}

TEST_F(ScriptingClassTableTest, NestedNamesResolveLevelByLevel)
{
    ScriptingClassPtr inner = ScriptingClassLookupNested("BridgeTests.dll", "Tests.Nesting", "Outer/Inner");
    ASSERT_NE(nullptr, inner);
    EXPECT_STREQ("Inner", ScriptingClassGetName(inner));
    EXPECT_NE(nullptr, ScriptingMethodLookup("BridgeTests.dll", "Tests.Nesting", "Outer/Inner", "Answer"));

    // Outer is found and only the second level misses. The plain lookup keeps silent about it; the
    // required one below logs the whole path.
    EXPECT_EQ(nullptr, ScriptingClassLookupNested("BridgeTests.dll", "Tests.Nesting", "Outer/Missing"));
    EXPECT_TRUE(m_Log->Entries().empty());
    EXPECT_EQ(nullptr, ScriptingClassLookupRequired("BridgeTests.dll", "Tests.Nesting", "Outer/Missing"));
    EXPECT_EQ(1, m_Log->Count("Unable to find type [BridgeTests.dll]Tests.Nesting.Outer/Missing"));
    // Answer belongs to Inner. A method lookup on Outer doesn't descend into its nested classes,
    // so this is a miss.
    EXPECT_EQ(nullptr, ScriptingMethodLookupRequired("BridgeTests.dll", "Tests.Nesting", "Outer", "Answer"));
    EXPECT_EQ(1, m_Log->Count("Unable to find method Answer in [BridgeTests.dll]Tests.Nesting.Outer"));
}

TEST_F(ScriptingClassTableTest, InvokersCallTheirMethodsAndAnswerInTheCallersForm)
{
    using ZorvaEngine::Application;

    // The core module's own quit question: a refusal answers false; a throwing handler is logged by the script
    // side and counts as consent.
    struct QuitCase
    {
        int handler; // 1 consents, 0 refuses, -1 throws
        bool answer;
        // How many log entries the call may leave. The throwing handler gives true with one entry,
        // so consent by failure can be told from a real yes.
        int entries;
    };
    const QuitCase quitCases[] = {{1, true, 0}, {0, false, 0}, {-1, true, 1}};
    for (const QuitCase& c : quitCases)
    {
        m_Log->Clear();
        Application::wantsToQuit = Tarvik::Func<bool>::FromLambda(
            [answer = c.handler]
            {
                if (answer < 0)
                    Tarvik::Throw<Tarvik::InvalidOperationException>("quit question failed");
                return answer != 0;
            });
        EXPECT_EQ(c.answer, Invoke_Application_Internal_ApplicationWantsToQuit());
        EXPECT_EQ(c.entries, static_cast<int>(m_Log->Entries().size()));
    }
    // The handler is a static member and would outlive the test, so it is taken off again.
    Application::wantsToQuit = nullptr;

    int focusCalls = 0;
    bool lastFocus = false;
    // The handler holds the addresses of two locals, so it has to be removed before they go out of
    // scope.
    Application::focusChanged = Tarvik::Action<bool>::FromLambda(
        [calls = &focusCalls, last = &lastFocus](bool focus)
        {
            ++*calls;
            *last = focus;
            if (!focus)
                Tarvik::Throw<Tarvik::InvalidOperationException>("focus handler failed");
        });
    Invoke_Application_InvokeFocusChanged(true);
    EXPECT_EQ(1, focusCalls);
    EXPECT_TRUE(lastFocus);
    // With a slot the exception is the caller's and nothing is logged.
    m_Log->Clear();
    ScriptingExceptionPtr exception = nullptr;
    // The second argument receives the exception. The handler throws only for false, which is why
    // the earlier call with true needed no slot.
    Invoke_Application_InvokeFocusChanged(false, &exception);
    EXPECT_NE(nullptr, exception);
    EXPECT_TRUE(m_Log->Entries().empty());
    // Without one the invoker logs it.
    Invoke_Application_InvokeFocusChanged(false);
    EXPECT_EQ(1, static_cast<int>(m_Log->Entries().size()));
    m_Log->Clear();
    Application::focusChanged = nullptr;

    int quitCalls = 0;
    Application::quitting = Tarvik::Action<>::FromLambda([calls = &quitCalls] { ++*calls; });
    Invoke_Application_Internal_ApplicationQuit();
    EXPECT_EQ(1, quitCalls);
    Application::quitting = nullptr;

    // The synchronisation context's methods are called and log nothing.
    Invoke_ZorvaSynchronizationContext_ExecuteTasks();
    Invoke_ZorvaSynchronizationContext_InitializeSynchronizationContext();
    // The log was last cleared before the quit call, so this covers that call as well.
    EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(ScriptingClassTableTest, DefaultLoopNodesCarryTheTypeOfTheirPhaseAndSystemOnlyWhileScriptingRuns)
{
    NativePlayerLoop loop(kMemTempAlloc);
    BuildDefaultPlayerLoop(loop);
    ASSERT_EQ(size_t(kDefaultPlayerLoopNodeCount), loop.size());
    // Node 0 is the root and carries no type, so the walk starts at 1.
    EXPECT_EQ(nullptr, loop[0].type);
    ScriptingClassPtr phaseType = nullptr;
    int phases = 0;
    int systems = 0;
    for (size_t i = 1; i < loop.size(); ++i)
    {
        ScriptingClassPtr type = loop[i].type;
        ASSERT_NE(nullptr, type) << i;
        // A node without an update function is a phase; the nodes after it are its systems until
        // the next phase. The flat list can thus be checked with just the latest phase type and
        // two running indices.
        if (loop[i].updateFunction == nullptr)
        {
            phaseType = type;
            EXPECT_STREQ(GetPlayerLoopPhaseName(phases), ScriptingClassGetName(type));
            EXPECT_STREQ("ZorvaEngine.Experimental.PlayerLoop", ScriptingClassGetNamespace(type));
            ++phases;
            continue;
        }
        // A name standing in two phases ("ClearLines") is two types, each nested in its own phase's.
        EXPECT_STREQ(GetPlayerLoopSystemInfo(systems).baseName, ScriptingClassGetName(type)) << i;
        EXPECT_EQ(phaseType, ScriptingClassGetDeclaringType(type)) << GetPlayerLoopSystemInfo(systems).name;
        ++systems;
    }
    EXPECT_EQ(int(kPlayerLoopPhaseCount), phases);
    EXPECT_EQ(int(kPlayerLoopSystemCount), systems);
    EXPECT_TRUE(m_Log->Entries().empty());

    // Without a scripting manager the types are not filled: the block holds what it held (here, nothing).
    for (ScriptingClass*& type : GetPlayerLoopCallbacks().systemTypes)
        type = nullptr;
    // With the manager out of its slot the build has no source for the types. loop still holds the
    // typed nodes of the first build, so nulls throughout show that they were replaced.
    RemoveFromManagerContext(m_Manager);
    BuildDefaultPlayerLoop(loop);
    for (const NativePlayerLoopSystem& node : loop)
        EXPECT_EQ(nullptr, node.type);
    EXPECT_TRUE(m_Log->Entries().empty());
    // Puts the manager back, so the context is left as the test found it.
    SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
}
} // namespace
