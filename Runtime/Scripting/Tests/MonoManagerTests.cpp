// The script assembly manager: class lookup through the assembly table, its stored form, scripting start
// and the after-load step; the thread-attach scope and the collector's time budget.
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/Domain.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Gets the expected class from its C++ type, without the name lookup under test, so a wrong lookup
// cannot also spoil the expected value.
template <class T> ScriptingClassPtr AssemblyTestClassOf()
{
    return reinterpret_cast<ScriptingClassPtr>(T::StaticClass());
}

class MonoManagerTest : public ScriptingBridgeTest
{
};

// Asks the core module's image directly and bypasses the manager's assembly table, which makes it
// a separate source for the expected classes.
ScriptingClassPtr CoreClass(const char* nameSpace, const char* name)
{
    return ScriptingClassFromName(ScriptingImageFromFileName(TestCore::kCoreModule), nameSpace, name);
}

// Index 0 is special: a class missing there is looked for in flagged assemblies, while a miss at
// another index, or in an assembly not in the table, ends the search.
TEST_F(MonoManagerTest, ClassLookupFollowsTheAssemblyTable)
{
    struct Case
    {
        const char* what;
        const char* assembly;
        const char* nameSpace;
        const char* name;
        ScriptingClassPtr expected;
    };
    const Case cases[] = {
        {"the core library by its fixed name", "mscorlib.dll", "System", "String",
         ScriptingClassFromName(ScriptingCorlibImage(), "System", "String")},
        {"an unlisted assembly finds nothing, even what others have", "ZorvaEngine.AudioModule.dll", "ZorvaEngine",
         "Object", nullptr},
        {"missing at index 2 is not searched elsewhere", TestCore::kTestImage, "ZorvaEngine", "Object", nullptr},
        {"missing at index 0 is found in the flagged core module", "ZorvaEngine.dll", "ZorvaEngine", "Object",
         CoreClass("ZorvaEngine", "Object")},
        {"the bare name of the first assembly falls back as well", "ZorvaEngine", "ZorvaEngine", "Object",
         CoreClass("ZorvaEngine", "Object")},
        {"unflagged assemblies are not searched", "ZorvaEngine.dll", "Tests", "Walker", nullptr},
        {"the listed name", TestCore::kTestImage, "Tests", "Walker", AssemblyTestClassOf<TestCore::Walker>()},
        {"the bare name", "BridgeTests", "Tests", "Walker", AssemblyTestClassOf<TestCore::Walker>()},
    };
    for (const Case& c : cases)
    {
        // The manager's method and the free function must agree on each row, so a change to one
        // path alone shows up here.
        EXPECT_EQ(c.expected, m_Manager->GetScriptingClass(c.assembly, c.nameSpace, c.name)) << c.what;
        EXPECT_EQ(c.expected, ScriptingClassLookup(c.assembly, c.nameSpace, c.name)) << c.what;
    }
    // Guards the table above: if the core class were missing, its rows would compare null with
    // null and pass without testing the fallback.
    EXPECT_NE(nullptr, CoreClass("ZorvaEngine", "Object"));
    EXPECT_EQ(m_Manager->GetAssemblyIndex("ZorvaEngine.CoreModule.dll"), m_Manager->GetAssemblyIndex("ZorvaEngine.CoreModule"));
    EXPECT_EQ(1, m_Manager->GetAssemblyIndex("ZorvaEngine.CoreModule"));
    EXPECT_EQ(1, m_Manager->GetAssemblyIndexFromImage(ScriptingImageFromFileName(TestCore::kCoreModule)));
    // An image that is not in the table gives -1, and null counts as one.
    EXPECT_EQ(-1, m_Manager->GetAssemblyIndexFromImage(nullptr));
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(3));
    // A lookup that finds nothing is an ordinary result here and logs no error, although several
    // rows miss on purpose.
    EXPECT_EQ(0, m_Log->Count("Unable to find"));
}

TEST_F(MonoManagerTest, EmptyAndMissingAssembliesKeepTheirIndicesWithoutNames)
{
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back("ZorvaEngine.dll");
    names.push_back("");
    names.push_back("Missing/Folder/Absent.dll");
    names.push_back(TestCore::kTestImage);
    dynamic_array<int32_t> types(kMemTempAlloc);
    // One type value for each of the four names; the two lists run in parallel by index.
    types.resize_initialized(4, 6);
    m_Manager->SetAssemblyList(names, types);
    // SetAssemblyList stores the names, and the images checked below are there once this call has
    // opened them.
    m_Manager->OpenAssemblies();

    EXPECT_NE(nullptr, m_Manager->GetAssemblyImage(0));
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(1));
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(2));
    // The two holes before it keep their places, so the test image stays at index 3 and does not
    // move up to 1.
    EXPECT_EQ(3, m_Manager->GetAssemblyIndex("BridgeTests"));
    EXPECT_EQ(-1, m_Manager->GetAssemblyIndex("Absent"));
    // The empty entry at index 1 must not be found by an empty name.
    EXPECT_EQ(-1, m_Manager->GetAssemblyIndex(""));
    // The fallback skips the holes and reaches the flagged test image.
    EXPECT_EQ(AssemblyTestClassOf<TestCore::Walker>(), m_Manager->GetScriptingClass("ZorvaEngine.dll", "Tests", "Walker"));
    // A name without an index finds nothing, even though the flagged test image has the class: the
    // fallback belongs to the first assembly.
    EXPECT_EQ(nullptr, m_Manager->GetScriptingClass("Absent.dll", "Tests", "Walker"));
}

TEST_F(MonoManagerTest, StoredFormSurvivesAWriteAndBothReads)
{
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back("ZorvaEngine.dll");
    names.push_back("Odd/Length.dll");
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    // A negative value shows that the types are stored and read back with their sign.
    types.push_back(-7);
    m_Manager->SetAssemblyList(names, types);

    const TypeTree tree = transfertest::BuildTree(*m_Manager, "MonoManager");
    // The names are 15 and 14 bytes long and both pad to 16, so each takes 20 bytes with its
    // length. The two type values take 8, and the whole comes to 60 bytes.
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*m_Manager);
    // Count, name bytes padded to four, count, values: nothing else.
    EXPECT_EQ(4u + 4u + (4u + 16u) + (4u + 16u) + 4u + 8u, bytes.size());

    // Pass 0 is the fast reader, which must consume exactly the bytes written. Pass 1 is the
    // tolerant reader, which is also given the type tree of the written form.
    for (int reader = 0; reader < 2; ++reader)
    {
        // A new manager for each pass, so values read by the first reader cannot make the second
        // one pass.
        MonoManager* read = CreateObjectFromCode<MonoManager>();
        if (reader == 0)
            EXPECT_EQ(bytes.size(), transfertest::ReadFast(*read, bytes));
        else
            transfertest::ReadTolerant(*read, "MonoManager", bytes, tree);
        ASSERT_EQ(2u, read->GetAssemblyNames().size()) << reader;
        EXPECT_STREQ("Odd/Length.dll", read->GetAssemblyNames()[1].c_str()) << reader;
        ASSERT_EQ(2u, read->GetAssemblyTypes().size()) << reader;
        EXPECT_EQ(-7, read->GetAssemblyTypes()[1]) << reader;
        DeleteObjectAndUnregister(read);
    }
}

// Registrations seen by the observer, with whether a root domain existed at that moment.
std::vector<std::pair<std::string, bool>>& SeenRegistrations()
{
    static std::vector<std::pair<std::string, bool>> seen;
    return seen;
}
// Kept outside the test so that running it again in the same process does not add the observer
// twice and record each call double.
bool s_ObserverAdded = false;

// Notes the domain's state at the moment of the call. Checking after the start would be too late,
// because the domain exists by then.
void RecordRegistration(const char* name, ScriptingApi::NativeFunction)
{
    SeenRegistrations().emplace_back(name, GetScriptingDomain() != nullptr);
}

// Sends the console log to standard error, the stream a death test matches its pattern against.
bool ConsoleToStandardError(LogType, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return false;
}

TEST_F(MonoManagerTest, EveryInternalCallIsRegisteredBeforeTheRootDomainExists)
{
    if (!s_ObserverAdded)
    {
        ScriptingApi::AddInternalCallObserver(&RecordRegistration);
        s_ObserverAdded = true;
    }
    SeenRegistrations().clear();
    // The domain the tests run in has to go first, because StartScripting refuses to start while a
    // root domain lives.
    ScriptingShutdownRootDomain(0);
    // Set to -1 so that the check after the start shows that StartScripting itself set the offset.
    ScriptingSetClassUserDataOffset(-1);
    const char* const arguments[] = {"zorva"};
    ASSERT_TRUE(MonoManager::StartScripting("/data/Managed", "/data/Managed", 1, arguments));
    EXPECT_EQ(ScriptingGetClassUserDataOffset(), ScriptingClassUserDataOffset());
    ASSERT_NE(nullptr, Tarvik::GetRootDomain());
    EXPECT_EQ("TARVIK Root Domain", Tarvik::GetRootDomain()->Name());
    EXPECT_EQ("/data/Managed", Tarvik::GetRootDomain()->Options().configDirectory);
    EXPECT_EQ("unused_application_configuration", Tarvik::GetRootDomain()->Options().applicationConfiguration);
    // An empty record would let the loop below pass without checking anything.
    ASSERT_FALSE(SeenRegistrations().empty());
    for (const auto& seen : SeenRegistrations())
        EXPECT_FALSE(seen.second) << seen.first;
    EXPECT_NE(std::find_if(SeenRegistrations().begin(), SeenRegistrations().end(),
                           [](const auto& seen) { return seen.first == "ZorvaEngine.Coroutine::ReleaseCoroutine"; }),
              SeenRegistrations().end());

    // A second start is refused while the domain lives, before it sets the class records' user-data offset;
    // without one no class carries an engine type.
    ScriptingClassPtr engineObject = CoreClass("ZorvaEngine", "Object");
    ASSERT_NE(nullptr, engineObject);
    // Saved because the steps below change the class record; it is put back once the offset is
    // valid again.
    const void* engineType = ScriptingClassGetEngineType(engineObject);
    // Back to -1, so that a refused start which still touched the offset would be noticed.
    ScriptingSetClassUserDataOffset(-1);
    EXPECT_FALSE(MonoManager::StartScripting("", "", 1, arguments));
    EXPECT_EQ(-1, ScriptingClassUserDataOffset());
    // The address is just some non-null value. With the offset at -1 it is not stored, and the
    // read that follows gives null.
    ScriptingClassSetEngineType(engineObject, &engineObject);
    EXPECT_EQ(nullptr, ScriptingClassGetEngineType(engineObject));
    // The offset is restored before the engine type, since setting the type has no effect without
    // it.
    ScriptingSetClassUserDataOffset(ScriptingGetClassUserDataOffset());
    ScriptingClassSetEngineType(engineObject, engineType);
    CleanupScripting();
    EXPECT_EQ(nullptr, GetScriptingDomain());
    ScriptingDomainSettings settings;
    settings.name = "Bridge Tests Domain";
    // Replaces the domain the test shut down, so that it ends with a living root domain.
    ASSERT_NE(nullptr, ScriptingCreateRootDomain(settings));
}

// EXPECT_EXIT runs its block in a child process, so neither the exit nor the changed log callback
// reaches the process running the other tests. Exit code 1 and the message at the start of
// standard error are both required.
TEST_F(MonoManagerTest, ARefusedDomainEndsThePlayer)
{
    // The tests' domain exists, so the runtime refuses a second root domain.
    EXPECT_EXIT(
        {
            SetConsoleLogCallback(&ConsoleToStandardError);
            ZorvaStartScriptingRuntime("/bundle");
        },
        testing::ExitedWithCode(1), "^   TARVIK initialization failed\n");
}

// Scripting-ready callbacks: how often they ran, and whether the log's script traces were in by then.
int s_ReadyCalls = 0;
bool s_ReadyAfterTraces = false;
// Logs one line with script-only traces on and checks that the trace count rose by exactly one.
// The earlier trace option is put back before the result is stored.
void RecordScriptingReady()
{
    ++s_ReadyCalls;
    const int before = TestCore::GetState().stackTraceCalls;
    const StackTraceLogType option = GetStackTraceLogType(kLogTypeLog);
    SetStackTraceLogType(kLogTypeLog, kStackTraceLogScriptOnly);
    LogString("ready");
    SetStackTraceLogType(kLogTypeLog, option);
    s_ReadyAfterTraces = TestCore::GetState().stackTraceCalls == before + 1;
}

TEST_F(MonoManagerTest, AfterLoadStepInstallsScriptTracesSkipsAMissingCatcherAndEndsWithTheReadyCallbacks)
{
    ScriptingThreadAttach(GetScriptingDomain());
    s_ReadyCalls = 0;
    // Registered just around the load, so that a later load in another test does not call it
    // again.
    GetScriptingReadyCallbacks().Register(&RecordScriptingReady);
    m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    GetScriptingReadyCallbacks().Unregister(&RecordScriptingReady);
    EXPECT_EQ(1, s_ReadyCalls);
    EXPECT_TRUE(s_ReadyAfterTraces);
    // The test core module has no exception catcher, which is no error.
    EXPECT_EQ(0, m_Log->Count("Unable to find"));
    EXPECT_EQ(0, m_Log->Count("UnhandledExceptionHandler"));
    // The load also links native classes to script classes: the native Component now leads to the
    // test module's ZComponent.
    EXPECT_EQ(AssemblyTestClassOf<TestCore::ZComponent>(),
              m_Manager->GetScriptClassOfEngineClass(TypeOf<Component>()->GetRuntimeTypeIndex()));
    m_Log->Clear();

    const int before = TestCore::GetState().stackTraceCalls;
    const StackTraceLogType option = GetStackTraceLogType(kLogTypeLog);
    SetStackTraceLogType(kLogTypeLog, kStackTraceLogScriptOnly);
    LogString("with a script trace");
    // One logged line asks for one script trace, which shows that the hook is still in place after
    // the load step.
    EXPECT_EQ(before + 1, TestCore::GetState().stackTraceCalls);

    DeleteObjectAndUnregister(m_Manager);
    // Cleared so that nothing later uses the deleted manager through this pointer.
    m_Manager = nullptr;
    SetStackTraceLogType(kLogTypeLog, kStackTraceLogScriptOnly);
    LogString("without");
    // The count has not moved since the manager was deleted: the trace hook went with it, and
    // logging still works without one.
    EXPECT_EQ(before + 1, TestCore::GetState().stackTraceCalls);
    SetStackTraceLogType(kLogTypeLog, option);
}

// Leaves the core module out of the assembly list and counts the messages for its missing entries.
// A second build would log each miss again and give 2.
TEST_F(MonoManagerTest, TheAfterLoadStepBuildsTheCoreTableOnce)
{
    // Without the core module every required entry misses: each miss is logged once per build.
    CoreScriptingClasses::Cleanup();
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back("ZorvaEngine.dll");
    names.push_back(TestCore::kTestImage);
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    types.push_back(0);
    m_Manager->SetAssemblyList(names, types);
    ScriptingThreadAttach(GetScriptingDomain());
    // Forgets anything logged during the setup, so the counts cover this one load.
    m_Log->Clear();
    m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1, m_Log->Count("Unable to find type [ZorvaEngine.CoreModule.dll]ZorvaEngine.Object"));
    EXPECT_EQ(1, m_Log->Count("Unable to find method InvokeMoveNext in [ZorvaEngine.CoreModule.dll]"
                              "ZorvaEngine.SetupCoroutine"));
}

TEST_F(MonoManagerTest, ThreadAttachScopeAttachesOtherThreadsAndFreesItsMemory)
{
    // Each flag starts as the opposite of what is expected, so a worker that did not set it would
    // fail the check.
    bool attachedBefore = true;
    bool attachedInside = false;
    bool openInside = false;
    bool openAfter = true;
    std::thread worker(
        [&]
        {
            attachedBefore = ScriptingIsThreadAttached();
            ScopedThreadAttach scope;
            ScopedThreadAttach::Begin(scope, GetScriptingDomain());
            attachedInside = ScriptingIsThreadAttached();
            // IsOpen is tested first, so the allocation counts just when the attach scope has
            // opened a temporary-memory scope on this thread.
            openInside = ManagedTempMemScope::IsOpen() && ManagedTempMemScope::Allocate(100) != nullptr;
            ScopedThreadAttach::End(scope);
            openAfter = ManagedTempMemScope::IsOpen();
        });
    // The flags are plain variables shared with the worker, so they may be read just after the
    // join.
    worker.join();
    EXPECT_FALSE(attachedBefore);
    EXPECT_TRUE(attachedInside);
    EXPECT_TRUE(openInside);
    EXPECT_FALSE(openAfter);
    // The worker's scope belonged to its own thread; this thread has none open, so its allocation
    // gives null.
    EXPECT_EQ(nullptr, ManagedTempMemScope::Allocate(16));
}

TEST_F(MonoManagerTest, IdleCollectionWithoutIncrementalCollectorLeavesTheSliceAlone)
{
    // The rest holds just for a collector that is not incremental, so the test stops here if that
    // is not so.
    ASSERT_FALSE(ScriptingGCIsIncremental());
    const int64_t slice = ScriptingGCGetTimeSlice();
    // A marker value: had the call below set a slice from its budget, 1234 would no longer be
    // there.
    ScriptingGCSetTimeSlice(1234);
    EXPECT_FALSE(CollectIncrementalForBudget(5000000));
    EXPECT_EQ(1234, ScriptingGCGetTimeSlice());
    // The slice is a setting of the whole collector, so the earlier value is put back for the
    // tests that follow.
    ScriptingGCSetTimeSlice(slice);
}
} // namespace
