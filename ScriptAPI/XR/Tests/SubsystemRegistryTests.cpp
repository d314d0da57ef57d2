// The script registries of subsystem descriptors and instances as the engine fills, clears and trims them.

#include "Modules/XR/XRSubsystemBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/XR/Subsystems.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xrregistrytest
{
// Descriptors, the report recorder and the reload handlers all write to this one list, so a test
// can check the order of calls across them.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// A descriptor that records each pointer it is given, by its name.
class NamedDescriptor final : public ZorvaEngine::Experimental::IntegratedSubsystemDescriptor
{
    TARVIK_CLASS(NamedDescriptor, ZorvaEngine::Experimental::IntegratedSubsystemDescriptor)

public:
    Tarvik::String* name = nullptr;
    // The base call stores the pointer first, so m_Ptr is already set when the line is logged. The
    // name is read without a null check, so it must be set before any registry call reaches the
    // descriptor; Named does that.
    void SetPtr(intptr_t pointer) override
    {
        IntegratedSubsystemDescriptor::SetPtr(pointer);
        Heard().push_back(name->ToUtf8() + "=" + std::to_string(pointer));
    }
};

// SetUp does not reset this count, because the class map is asked for once in the whole process
// and not once per test.
int& ClassMapBuilds()
{
    static int builds = 0;
    return builds;
}

void RecordClassMapBuild()
{
    ++ClassMapBuilds();
}

// A null id is logged as "report null" instead of being dereferenced, so a report without an id
// would still show up in the list.
void RecordReport(ScriptingStringPtr id)
{
    auto* text = ZorvaEngine::FromScriptingObject<Tarvik::String>(id);
    Heard().push_back("report " + (text != nullptr ? text->ToUtf8() : std::string("null")));
}
} // namespace xrregistrytest

// The empty body registers the class alone, without fields or methods, which is enough for
// Tarvik::New to be used on it from C++.
TARVIK_REGISTER(xrregistrytest::NamedDescriptor, "XRRegistryTests.dll", "XRRegistryTests", "NamedDescriptor") {}

namespace
{
using namespace ZorvaEngine::Experimental;
using xrregistrytest::Heard;

class SubsystemRegistryTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The runtime starts first, then the calls are added by name. They have to be in place
        // before a test first uses SubsystemManager or adds a descriptor, since that is when they
        // are called.
        scriptingtest::StartScriptRuntime();
        Register_ZorvaEngine_Experimental_IntegratedSubsystem_SetHandle();
        // The report goes to this test's recorder instead of the analytics service.
        Tarvik::AddInternalCall("ZorvaEngine.Experimental.SubsystemManager::ReportSingleSubsystemAnalytics",
                                &xrregistrytest::RecordReport);
        Tarvik::AddInternalCall("ZorvaEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap",
                                &xrregistrytest::RecordClassMapBuild);
    }
    void SetUp() override
    {
        // The order matters. Clearing the integrated descriptors calls SetPtr(0) on those left by
        // the last test, and each NamedDescriptor logs that, so the list of lines is emptied last.
        // Standalone descriptors survive Internal_ClearManagedDescriptors and need a Clear of
        // their own.
        Internal_SubsystemInstances::Internal_ClearManagedInstances();
        Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors();
        Internal_SubsystemDescriptors::Standalone()->Clear();
        Heard().clear();
    }
    static xrregistrytest::NamedDescriptor* Named(const char* name)
    {
        auto* descriptor = Tarvik::New<xrregistrytest::NamedDescriptor>();
        descriptor->name = Tarvik::String::New(name);
        return descriptor;
    }
    // The instance goes straight into the list, without Internal_InitializeManagedInstance and its
    // handle binding, so small numbers can stand in for native pointers.
    static IntegratedSubsystem* Instance(intptr_t pointer)
    {
        auto* instance = Tarvik::New<IntegratedSubsystem>();
        instance->m_Ptr = pointer;
        Internal_SubsystemInstances::Integrated()->Add(instance);
        return instance;
    }
};

TEST_F(SubsystemRegistryTest, AStandaloneDescriptorIsAddedAndReportedOnce)
{
    auto* descriptor = Tarvik::New<StandaloneSubsystemDescriptor>();
    descriptor->m_Id = Tarvik::String::New("script-planes");
    EXPECT_TRUE(Internal_SubsystemDescriptors::Internal_AddDescriptor(descriptor));
    // The second add of the same object returns false, sends no second report and leaves the count
    // at 1.
    EXPECT_FALSE(Internal_SubsystemDescriptors::Internal_AddDescriptor(descriptor));
    EXPECT_EQ(std::vector<std::string>{"report script-planes"}, Heard());
    EXPECT_EQ(1, Internal_SubsystemDescriptors::Standalone()->Count());
}

TEST_F(SubsystemRegistryTest, IntegratedDescriptorsGetTheirPointerAndLoseItInOrderWhenCleared)
{
    try
    {
        // The pointer is not 0, so the null descriptor is the one thing wrong with this call.
        Internal_SubsystemDescriptors::Internal_InitializeManagedDescriptor(5, nullptr);
        ADD_FAILURE() << "no exception raised";
    }
    catch (const Tarvik::ThrownException& thrown)
    {
        EXPECT_NE(nullptr, thrown.As<Tarvik::NullReferenceException>());
    }
    // This standalone descriptor is here to show that the later clear leaves its list alone.
    // Adding it logs "report s", which is cleared so that the next check sees only the SetPtr
    // lines.
    auto* standalone = Tarvik::New<StandaloneSubsystemDescriptor>();
    standalone->m_Id = Tarvik::String::New("s");
    Internal_SubsystemDescriptors::Internal_AddDescriptor(standalone);
    Heard().clear();
    Internal_SubsystemDescriptors::Internal_InitializeManagedDescriptor(11, Named("a"));
    Internal_SubsystemDescriptors::Internal_InitializeManagedDescriptor(22, Named("b"));
    EXPECT_EQ((std::vector<std::string>{"a=11", "b=22"}), Heard());
    // The descriptor added second sits at index 1, and its own m_Ptr was set as well as the line
    // logged.
    EXPECT_EQ(22, (*Internal_SubsystemDescriptors::Integrated())[1]->m_Ptr);
    Heard().clear();
    Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors();
    // Clearing hands each descriptor a 0 through SetPtr, in the order they were added, before the
    // list ends up empty.
    EXPECT_EQ((std::vector<std::string>{"a=0", "b=0"}), Heard());
    EXPECT_EQ(0, Internal_SubsystemDescriptors::Integrated()->Count());
    ASSERT_EQ(1, Internal_SubsystemDescriptors::Standalone()->Count());
    EXPECT_EQ(standalone, (*Internal_SubsystemDescriptors::Standalone())[0]);
}

TEST_F(SubsystemRegistryTest, RemovingByPointerTakesEveryInstanceOfItAndKeepsTheRestInOrder)
{
    // The pointers are 1, 2, 1, 3. The two instances to remove are not neighbours, so taking 1 out
    // must close two gaps and leave 2 and 3 at indexes 0 and 1.
    IntegratedSubsystem* a = Instance(1);
    IntegratedSubsystem* b = Instance(2);
    IntegratedSubsystem* c = Instance(1);
    IntegratedSubsystem* d = Instance(3);
    Internal_SubsystemInstances::Internal_RemoveInstanceByPtr(1);
    Tarvik::List<IntegratedSubsystem*>* list = Internal_SubsystemInstances::Integrated();
    ASSERT_EQ(2, list->Count());
    EXPECT_EQ(b, (*list)[0]);
    EXPECT_EQ(d, (*list)[1]);
    EXPECT_EQ(0, a->m_Ptr);
    EXPECT_EQ(0, c->m_Ptr);
    EXPECT_EQ(2, b->m_Ptr);

    // The standalone list holds plain Objects, so a string serves as an entry.
    Internal_SubsystemInstances::Standalone()->Add(Tarvik::String::New("standalone"));
    Internal_SubsystemInstances::Internal_ClearManagedInstances();
    // The list pointer was fetched before the clear, so a count of 0 shows that the same list
    // object was emptied, not replaced by a new one.
    EXPECT_EQ(0, list->Count());
    EXPECT_EQ(0, Internal_SubsystemInstances::Standalone()->Count());
    EXPECT_EQ(0, b->m_Ptr);
    EXPECT_EQ(0, d->m_Ptr);
}

TEST_F(SubsystemRegistryTest, AnInstanceWithoutANativePointerIsRefusedByTheHandleBinding)
{
    try
    {
        // The object itself is valid and only its pointer is 0. The refusal comes from the
        // SetHandle binding registered in SetUpTestSuite, and the instance must not stay in the
        // list.
        Internal_SubsystemInstances::Internal_InitializeManagedInstance(0, Tarvik::New<IntegratedSubsystem>());
        ADD_FAILURE() << "no exception raised";
    }
    catch (const Tarvik::ThrownException& thrown)
    {
        auto* argument = thrown.As<Tarvik::ArgumentException>();
        ASSERT_NE(nullptr, argument);
        EXPECT_EQ("_zorva_self", argument->GetParamName()->ToUtf8());
    }
    EXPECT_EQ(0, Internal_SubsystemInstances::Integrated()->Count());
}
} // namespace

namespace
{
TEST_F(SubsystemRegistryTest, ReloadsAreAnnouncedToTheirOwnHandlersOnly)
{
    using ZorvaEngine::Experimental::SubsystemManager;
    SubsystemManager::Internal_ReloadSubsystemsStarted(); // no handler: nothing
    // The delegate is kept in a variable because the later removal has to name the same one.
    auto* started = Tarvik::Action<>::FromLambda<Tarvik::Action<>>([] { Heard().push_back("started"); });
    SubsystemManager::add_reloadSubsystemsStarted(started);
    SubsystemManager::add_reloadSubsystemsCompleted(
        Tarvik::Action<>::FromLambda<Tarvik::Action<>>([] { Heard().push_back("completed"); }));
    SubsystemManager::Internal_ReloadSubsystemsStarted();
    SubsystemManager::Internal_ReloadSubsystemsCompleted();
    SubsystemManager::remove_reloadSubsystemsStarted(started);
    // The started handler is gone by now, so this announcement adds no second "started".
    SubsystemManager::Internal_ReloadSubsystemsStarted();
    EXPECT_EQ((std::vector<std::string>{"started", "completed"}), Heard());
    // The event is static and its handler was never removed, so it is cleared here by hand; the
    // started event lost its only handler above.
    SubsystemManager::reloadSubsystemsCompleted = nullptr;
}

// Whichever test touched the manager first, its static initialiser asked the engine for the class map once.
TEST_F(SubsystemRegistryTest, AScriptsFirstUseOfTheManagerBuildsTheClassMapOnce)
{
    using ZorvaEngine::Experimental::SubsystemManager;
    auto* handler = Tarvik::Action<>::FromLambda<Tarvik::Action<>>([] {});
    // These accessor calls are themselves a first use if no other test ran before, so the count is
    // 1 in any test order and also when this test runs alone.
    SubsystemManager::add_reloadSubsystemsCompleted(handler);
    SubsystemManager::remove_reloadSubsystemsCompleted(handler);
    SubsystemManager::add_reloadSubsystemsStarted(handler);
    SubsystemManager::remove_reloadSubsystemsStarted(handler);
    EXPECT_EQ(1, xrregistrytest::ClassMapBuilds());
}
} // namespace
